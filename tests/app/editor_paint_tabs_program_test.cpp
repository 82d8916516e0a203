// The props tab of the construct editor in the editor harness ("start") on
// an X server of the test's own, driven by real input (xdotool), its
// picture read from the server (xwd), on a new building's base plate: a
// prop placed with the region tool shows its picture once, in one piece.
// Where the dialogs' windows lie the harness prints; the tab panel's
// buttons and lists lie where the editor puts them.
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

// In the editor's window: the construct view, the middle of a new
// building's base plate and a point of the view's background.
constexpr int kViewRight = 598, kViewBottom = 598;
constexpr int kPlate[2] = {300, 357};
constexpr int kBackground[2] = {20, 20};

// The props tab, a point of their page's frame in the page's
// colour, the first item of the page's first list.
struct cPaintTab {
    int tab[2];
    cRgb page;
    int item[2];
};
constexpr int kPagePoint[2] = {605, 300};
constexpr cPaintTab kPropsTab{{774, 147}, {0xBE, 0x93, 0xB3}, {628, 269}};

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

class EditorPaintTabsXInput : public travonel_test::cEditorHarnessXInput {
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
    }

    // The tab opened; the view at rest before, and after its first item
    // was put on the plate's middle.
    void PutFirstItem(const cPaintTab& tab, cXwdPicture* before, cXwdPicture* after)
    {
        ASSERT_TRUE(mX->Xdo("mousemove " + At(tab.tab) + " click 1"));
        ASSERT_TRUE(mX->WaitForShot(
            [&](const cXwdPicture& p) { return p.Near(mHostX + kPagePoint[0], mHostY + kPagePoint[1], tab.page); },
            30s))
            << Log();
        *before = ViewAtRest();
        ASSERT_TRUE(mX->Xdo("mousemove " + At(tab.item) + " click 1 sleep 0.3 mousemove " + At(kPlate) +
                            " sleep 0.3 click 1 sleep 0.3 mousemove " + At(kBackground)));
        ASSERT_TRUE(mX->WaitForShot([&](const cXwdPicture& p) { return View(p) != View(*before); }, 15s)) << Log();
        *after = ViewAtRest();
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

TEST_F(EditorPaintTabsXInput, APropPlacedWithTheRegionToolShowsItsPictureOnce)
{
    cXwdPicture before, after;
    PutFirstItem(kPropsTab, &before, &after);
    if (HasFatalFailure())
        return;
    const std::vector<cPiece> pieces = Pieces(Changed(before, after));
    ASSERT_FALSE(pieces.empty());
    testing::Message drawn;
    for (const cPiece& p : pieces)
        drawn << " (" << p.left << ", " << p.top << ")-(" << p.right << ", " << p.bottom << ") " << p.size;
    EXPECT_EQ(pieces.size(), 1u) << "what the placing drew:" << drawn;
}

}  // namespace
