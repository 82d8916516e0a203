// The editor harness under a virtual X server: the whole program on a
// sample installation shows the tab panel beside a construct view of a
// sample building, its first tab open on the block shapes; the areas it
// reports and the saved display are checked. Then the harness running until
// closed on an X server of the test's own, driven by real X input
// (xdotool), its picture read from the server (xwd).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/app/editor_harness_x_fixture.h"
#include "tests/support/bmp_shot.h"
#include "tests/support/temp_folder.h"
#include "tests/support/virtual_x.h"
#include "tests/support/x_session.h"

namespace {

using travonel_test::cDisplayShot;

TEST(EditorHarnessProgram, TheTabPanelStandsBesideAConstructViewOfASampleBuilding)
{
#if !defined(TRAVONEL_HAVE_SDL2) || !defined(TRAVONEL_EDITOR_HARNESS)
    GTEST_SKIP() << "built without SDL2";
#else
    if (!travonel_test::HaveVirtualX())
        GTEST_SKIP() << "xvfb-run is not installed";
    cTestTempFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string shot = folder.Host("shot.bmp");
    const std::string out = folder.Host("out.txt");
    const int status = travonel_test::RunUnderVirtualX(
        std::string("'") + TRAVONEL_EDITOR_HARNESS + "' '" + folder.Host() + "' '" + shot + "'", out);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    auto areas = travonel_test::ReadPrintedNumbers(out);
    // The view left of the panel, the panel 202 wide at the right edge, the
    // 171 x 171 building preview in its bottom right corner.
    EXPECT_EQ(areas["view:"], (std::vector<int>{0, 0, 598, 600}));
    EXPECT_EQ(areas["panel:"], (std::vector<int>{598, 0, 800, 600}));
    EXPECT_EQ(areas["preview:"], (std::vector<int>{617, 416, 788, 587}));

    const cDisplayShot picture = cDisplayShot::Load(shot);
    ASSERT_TRUE(picture.IsWhole());
    // Tab 1 open: its page from below the tab column (five tabs 42 pixels
    // apart, each 40 high, from y 1) down to the preview page, in the tab's
    // colour under the frame picture (its dark rim along the edges); the
    // panel's background above it.
    EXPECT_EQ(areas["page:"], (std::vector<int>{598, 209, 800, 400}));
    EXPECT_TRUE(picture.Near(700, 0, 0xC0, 0xC0, 0xFA));
    EXPECT_TRUE(picture.Near(700, 200, 0xC0, 0xC0, 0xFA));
    EXPECT_TRUE(picture.Near(650, 209, 0x60, 0x50, 0x40));
    EXPECT_TRUE(picture.Near(799, 300, 0x60, 0x50, 0x40));
    EXPECT_GT(picture.Count(600, 376, 640, 398, 0xBF, 0x9F, 0x7F), 200);
    // Its list of block shapes: icons 37 pixels apart on the list's colour,
    // each a block drawn in the middle of a 3-pixel border.
    const int listLeft = 598 + 15, listTop = 209 + 17;
    EXPECT_TRUE(picture.Near(listLeft + 1, listTop + 1, 0x5F, 0x5F, 0x7F));
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row) {
            SCOPED_TRACE(testing::Message() << "icon " << column << ", " << row);
            const int x = listLeft + 5 + 37 * column, y = listTop + 5 + 37 * row;
            EXPECT_TRUE(picture.Near(x + 1, y + 1, 0x5F, 0x5F, 0x7F));
            EXPECT_GT(picture.Count(x + 3, y + 3, x + 29, y + 29, 0x5F, 0x5F, 0x7F, false), 20);
        }
    // The view's background (the sample colour file's) beside it, and the
    // building drawn in its middle.
    EXPECT_TRUE(picture.Near(20, 20, 222, 214, 232));
    EXPECT_TRUE(picture.Near(590, 300, 222, 214, 232));
    EXPECT_GT(picture.Count(100, 100, 500, 500, 222, 214, 232, false), 5000);
    // The preview shows the building too (its lit walls white), on its
    // ground.
    EXPECT_GT(picture.Count(617, 416, 788, 587, 255, 255, 255), 1000);
    EXPECT_TRUE(picture.Near(620, 420, 30, 36, 111));
    EXPECT_EQ(picture.Count(617, 416, 788, 587, 0, 0, 0), 0);
#endif
}

}  // namespace

// Each picture below is taken after the input stopped: nothing but the
// shots follows it, and reading the screen sends the program no event. A
// frame held back until a later event never shows.
namespace {

using namespace std::chrono_literals;
using travonel_test::cRgb;
using travonel_test::cXSession;
using travonel_test::cXwdPicture;

constexpr cRgb kPaletteList{0x5F, 0x5F, 0x7F};
constexpr int kIconPitch = 37;

// The top left pixel of the block palette's list (its colour in the right
// half of the screen, at the corner of a 3 x 3 square of it); -1, -1
// without one.
std::pair<int, int> PaletteCorner(const cXwdPicture& p)
{
    for (int y = 0; y + 2 < p.Height(); ++y)
        for (int x = p.Width() / 2; x + 2 < p.Width(); ++x) {
            bool square = true;
            for (int i = 0; i < 9 && square; ++i)
                square = p.Near(x + i % 3, y + i / 3, kPaletteList);
            if (square)
                return {x, y};
        }
    return {-1, -1};
}

// The picture of an icon of the palette's first row and its frame.
std::vector<uint8_t> Icon(const cXwdPicture& p, std::pair<int, int> corner, int column)
{
    const int left = corner.first + kIconPitch * column, top = corner.second;
    return p.Area(left, top, left + kIconPitch + 4, top + kIconPitch + 4);
}

class EditorHarnessXInput : public travonel_test::cEditorHarnessXInput {
protected:
    template <class Pred>
    bool Follows(const char* what, const std::string& input, Pred&& pred, cXwdPicture* last = nullptr)
    {
        return mX->Follows(what, input, pred, 15s, last);
    }
    // The processor time the program used so far (user and system).
    double ProcessorSeconds() const
    {
        std::ifstream in("/proc/" + std::to_string(mProgram) + "/stat");
        const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t name = stat.rfind(')');
        if (name == std::string::npos)
            return -1;
        // After the name: state, then fields 4 .. 13, utime and stime.
        unsigned long long user = 0, system = 0;
        if (std::sscanf(stat.c_str() + name + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &user,
                        &system) != 2)
            return -1;
        return static_cast<double>(user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }
};

TEST_F(EditorHarnessXInput, TheEditorFollowsHoverClicksAndKeysAndIdles)
{
    const cXwdPicture empty = mX->Shot();
    ASSERT_FALSE(empty.Empty());
    const Clock::time_point started = Clock::now();
    Launch({}, {"TRAVONEL_WINDOWED=1"});
    if (HasFatalFailure())
        return;

    // The editor comes up without any input: the palette's list at the
    // right, its first row of icons on it, and stays so.
    cXwdPicture shot;
    ASSERT_TRUE(mX->WaitForShot([](const cXwdPicture& p) { return PaletteCorner(p).first >= 0; }, 60s, &shot))
        << Log();
    std::printf("editor on the screen %lld ms after the start\n", cXSession::Ms(Clock::now() - started));
    ASSERT_TRUE(Settled(&shot)) << "the picture does not settle";
    const std::pair<int, int> corner = PaletteCorner(shot);
    EXPECT_NE(shot.Area(0, 0, shot.Width(), shot.Height()), empty.Area(0, 0, empty.Width(), empty.Height()));
    // The view left of the palette is not the list's colour.
    EXPECT_FALSE(shot.Near(corner.first - 100, corner.second + 100, kPaletteList));
    const std::vector<uint8_t> plain = Icon(shot, corner, 1);
    const auto point = [&](int column) {
        return std::to_string(corner.first + 5 + 16 + kIconPitch * column) + " " +
               std::to_string(corner.second + 5 + 16);
    };
    const std::string offPalette =
        std::to_string(corner.first - 200) + " " + std::to_string(corner.second + 200);

    // The pointer on the second icon frames it, without a press; off it,
    // the icon looks as before.
    ASSERT_TRUE(Follows("the pointer onto a palette block", "mousemove " + point(1),
                        [&](const cXwdPicture& p) { return Icon(p, corner, 1) != plain; }))
        << Log();
    EXPECT_TRUE(Follows("the pointer off the palette block", "mousemove " + offPalette,
                        [&](const cXwdPicture& p) { return Icon(p, corner, 1) == plain; }));

    // A click on it selects it: its frame stays once the pointer left
    // (the hover frame alone goes, as above).
    EXPECT_TRUE(Follows("a click on a palette block", "mousemove " + point(1) + " click 1 mousemove " + offPalette,
                        [&](const cXwdPicture& p) { return Icon(p, corner, 1) != plain; }));

    // Keys of the harness's key map over the view: the cursor's layer
    // copied, Page Up six levels (the flat plane's handles go up with the
    // cursor's level), the layer pasted there shows above the building;
    // undone, the view is as before the paste.
    ASSERT_TRUE(Settled(&shot));
    const auto view = [&](const cXwdPicture& p) { return p.Area(0, 0, corner.first - 20, p.Height()); };
    const std::vector<uint8_t> low = view(shot);
    EXPECT_TRUE(Follows("Page Up six times", "key ctrl+c key --repeat 6 --delay 30 Prior",
                        [&](const cXwdPicture& p) { return view(p) != low; }));
    ASSERT_TRUE(Settled(&shot));
    const std::vector<uint8_t> before = view(shot);
    EXPECT_TRUE(Follows("Control+P (the layer pasted)", "key ctrl+p",
                        [&](const cXwdPicture& p) { return view(p) != before; }));
    EXPECT_TRUE(Follows("Control+Z (the paste undone)", "key ctrl+z",
                        [&](const cXwdPicture& p) { return view(p) == before; }));

    // Idle once the picture settled: little processor time over two seconds.
    ASSERT_TRUE(Settled(&shot));
    const double from = ProcessorSeconds();
    std::this_thread::sleep_for(2s);
    const double to = ProcessorSeconds();
    ASSERT_GE(from, 0);
    const double share = (to - from) / 2.0;
    std::printf("idle processor share over 2 s: %.1f%%\n", share * 100.0);
    EXPECT_LT(share, 0.5);
}

}  // namespace
