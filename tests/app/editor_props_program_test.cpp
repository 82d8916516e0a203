// The props tab of the construct editor in the editor harness ("start") on
// an X server of the test's own, driven by real input (xdotool), its
// picture read from the server (xwd): each prop of the sample's part
// library, placed with the region tool on a new building's base plate,
// shows its picture once, in one piece. Where the dialogs' windows lie the
// harness prints; the tab panel's buttons and lists lie where the editor
// puts them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/editor/preset_choice_screen.h"
#include "app/editor/start_screen.h"
#include "tests/app/editor_harness_x_fixture.h"

namespace {

using namespace std::chrono_literals;
using travonel_test::cRgb;
using travonel_test::cXwdPicture;

// In the editor's window: the construct view, the props tab, the first
// item of the props page's first list, the middle of a new building's
// base plate and a point of the view's background.
constexpr int kViewRight = 598, kViewBottom = 598;
constexpr int kPropsTab[2] = {774, 147};
constexpr int kFirstProp[2] = {628, 269};
constexpr int kPlate[2] = {300, 357};
constexpr int kBackground[2] = {20, 20};
// A point of the props page's frame in the page's colour.
constexpr int kPropsPagePoint[2] = {605, 300};
constexpr cRgb kPropsPage{0xBE, 0x93, 0xB3};

// The pieces of the set of points: groups of points that touch (also at a
// corner), each by its box (left, top, right, bottom, inclusive) and size.
struct cPiece {
    int left, top, right, bottom, size;
};
std::vector<cPiece> Pieces(std::vector<std::pair<int, int>> points)
{
    std::sort(points.begin(), points.end());
    std::vector<bool> taken(points.size(), false);
    std::vector<cPiece> pieces;
    for (size_t i = 0; i < points.size(); ++i) {
        if (taken[i])
            continue;
        taken[i] = true;
        std::vector<size_t> walk{i};
        cPiece piece{points[i].first, points[i].second, points[i].first, points[i].second, 0};
        while (!walk.empty()) {
            const std::pair<int, int> p = points[walk.back()];
            walk.pop_back();
            ++piece.size;
            piece.left = std::min(piece.left, p.first);
            piece.right = std::max(piece.right, p.first);
            piece.top = std::min(piece.top, p.second);
            piece.bottom = std::max(piece.bottom, p.second);
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) {
                    const auto at = std::lower_bound(points.begin(), points.end(),
                                                     std::make_pair(p.first + dx, p.second + dy));
                    const size_t k = static_cast<size_t>(at - points.begin());
                    if (at != points.end() && *at == std::make_pair(p.first + dx, p.second + dy) && !taken[k]) {
                        taken[k] = true;
                        walk.push_back(k);
                    }
                }
        }
        pieces.push_back(piece);
    }
    return pieces;
}

class EditorPropsXInput : public travonel_test::cEditorHarnessXInput {
protected:
    void SetUp() override
    {
        cEditorHarnessXInput::SetUp();
        if (Stopped())
            return;
        LaunchShown("start");
        if (HasFatalFailure())
            return;
        // A new building of the default preset, the props tab open.
        ASSERT_TRUE(mX->Xdo("mousemove " + Middle(kStartNewButtonID) + " click 1"));
        ASSERT_TRUE(WaitShown(2, 15s)) << Log();
        std::this_thread::sleep_for(500ms);
        Confirm(kPresetOKButtonID);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(mX->Xdo("mousemove " + At(kPropsTab) + " click 1"));
        ASSERT_TRUE(mX->WaitForShot(
            [&](const cXwdPicture& p) {
                return p.Near(mHostX + kPropsPagePoint[0], mHostY + kPropsPagePoint[1], kPropsPage);
            },
            30s))
            << Log();
    }

    std::vector<uint8_t> View(const cXwdPicture& p) const
    {
        return p.Area(mHostX, mHostY, mHostX + kViewRight, mHostY + kViewBottom);
    }
    // The view at rest with the pointer on its background.
    cXwdPicture ViewAtRest()
    {
        EXPECT_TRUE(mX->Xdo("mousemove " + At(kBackground)));
        cXwdPicture shot;
        EXPECT_TRUE(Settled(&shot));
        return shot;
    }
    // The points of the view whose colour differs between the two shots.
    std::vector<std::pair<int, int>> Changed(const cXwdPicture& a, const cXwdPicture& b) const
    {
        std::vector<std::pair<int, int>> points;
        for (int y = 0; y < kViewBottom; ++y)
            for (int x = 0; x < kViewRight; ++x)
                if (!(a.At(mHostX + x, mHostY + y) == b.At(mHostX + x, mHostY + y)))
                    points.push_back({x, y});
        return points;
    }
};

TEST_F(EditorPropsXInput, APropPlacedWithTheRegionToolShowsItsPictureOnce)
{
    const cXwdPicture before = ViewAtRest();
    ASSERT_TRUE(mX->Xdo("mousemove " + At(kFirstProp) + " click 1 sleep 0.3 mousemove " + At(kPlate) +
                        " sleep 0.3 click 1 sleep 0.3 mousemove " + At(kBackground)));
    ASSERT_TRUE(mX->WaitForShot([&](const cXwdPicture& p) { return View(p) != View(before); }, 15s)) << Log();
    const cXwdPicture after = ViewAtRest();
    const std::vector<cPiece> pieces = Pieces(Changed(before, after));
    ASSERT_FALSE(pieces.empty());
    testing::Message drawn;
    for (const cPiece& p : pieces)
        drawn << " (" << p.left << ", " << p.top << ")-(" << p.right << ", " << p.bottom << ") " << p.size;
    EXPECT_EQ(pieces.size(), 1u) << "what the placing drew:" << drawn;
}

}  // namespace
