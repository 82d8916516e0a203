// The editor harness under a virtual X server: the whole program on a
// sample installation shows the tab panel beside a construct view of a
// sample building, its first tab open on the block shapes; the areas it
// reports and the saved display are checked.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <string>
#include <vector>

#include "tests/support/bmp_shot.h"
#include "tests/support/temp_folder.h"
#include "tests/support/virtual_x.h"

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
    // Tab 1 open: its page from below the (empty) tab column down to the
    // preview page, in the tab's colour; the panel's background shows only
    // in the row above it.
    EXPECT_EQ(areas["page:"], (std::vector<int>{598, 1, 800, 400}));
    EXPECT_TRUE(picture.Near(700, 0, 0xC0, 0xC0, 0xFA));
    EXPECT_TRUE(picture.Near(600, 200, 0xBF, 0x9F, 0x7F));
    EXPECT_TRUE(picture.Near(790, 390, 0xBF, 0x9F, 0x7F));
    // Its list of block shapes: icons 37 pixels apart on the list's colour,
    // each a block drawn in the middle of a 3-pixel border.
    const int listLeft = 598 + 15, listTop = 1 + 17;
    EXPECT_TRUE(picture.Near(listLeft + 1, listTop + 1, 0x5F, 0x5F, 0x7F));
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 9; ++row) {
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
    // The preview shows the building too, on its black picture.
    EXPECT_GT(picture.Count(617, 416, 788, 587, 0, 0, 0, false), 1000);
    EXPECT_TRUE(picture.Near(620, 420, 0, 0, 0));
#endif
}

}  // namespace
