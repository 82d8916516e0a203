// The editor harness's walk under a virtual X server: the whole program on
// a sample installation goes from the start screen to the centred screen
// and back, through the preset choice to the editor and opens a sample
// building through the file chooser, all by real input (the X server's
// pointer and keys through xdotool, the host's for the chooser); the areas
// it reports and the display saved at each stop are checked. Then it goes
// on with real key presses: a layer copied and pasted, undone and redone.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/bmp_shot.h"
#include "tests/support/temp_folder.h"
#include "tests/support/virtual_x.h"

namespace {

using travonel_test::cDisplayShot;

TEST(EditorWalkProgram, StartPresetEditorChooserAndTheOpenedBuilding)
{
#if !defined(TRAVONEL_HAVE_SDL2) || !defined(TRAVONEL_EDITOR_HARNESS)
    GTEST_SKIP() << "built without SDL2";
#else
    if (!travonel_test::HaveVirtualX())
        GTEST_SKIP() << "xvfb-run is not installed";
    if (!travonel_test::OnPath("xdotool"))
        GTEST_SKIP() << "xdotool is not installed: the walk's input is the X server's";
    cTestTempFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string prefix = folder.Host("shot-");
    const std::string out = folder.Host("out.txt");
    const int status = travonel_test::RunUnderVirtualX(
        std::string("'") + TRAVONEL_EDITOR_HARNESS + "' '" + folder.Host() + "' walk '" + prefix + "'", out,
        "TRAVONEL_WALK_KEYS=1");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    auto areas = travonel_test::ReadPrintedNumbers(out);
    EXPECT_EQ(areas["walked:"], (std::vector<int>{1}));
    EXPECT_EQ(areas["mode:"], (std::vector<int>{2}));  // the editor
    EXPECT_EQ(areas["start:"], (std::vector<int>{0, 0, 800, 600}));
    EXPECT_EQ(areas["centred:"], (std::vector<int>{0, 0, 800, 600}));
    EXPECT_EQ(areas["editor:"], (std::vector<int>{0, 0, 598, 600}));
    EXPECT_EQ(areas["opened:"], (std::vector<int>{0, 0, 598, 600}));
    // The two dialogs centred on the display (to a pixel).
    for (const char* dialog : {"preset:", "chooser:"}) {
        const std::vector<int>& a = areas[dialog];
        ASSERT_EQ(a.size(), 4u) << dialog;
        EXPECT_LE(std::abs(a[0] + a[2] - 800), 1) << dialog;
        EXPECT_LE(std::abs(a[1] + a[3] - 600), 1) << dialog;
        EXPECT_GT(a[2] - a[0], 200) << dialog;
    }

    const cDisplayShot start = cDisplayShot::Load(prefix + "start.bmp");
    const cDisplayShot centred = cDisplayShot::Load(prefix + "centred.bmp");
    const cDisplayShot preset = cDisplayShot::Load(prefix + "preset.bmp");
    const cDisplayShot editor = cDisplayShot::Load(prefix + "editor.bmp");
    const cDisplayShot chooser = cDisplayShot::Load(prefix + "chooser.bmp");
    const cDisplayShot opened = cDisplayShot::Load(prefix + "opened.bmp");
    for (const cDisplayShot* shot : {&start, &centred, &preset, &editor, &chooser, &opened})
        ASSERT_TRUE(shot->IsWhole());
    constexpr int kViewR = 222, kViewG = 214, kViewB = 232;  // the sample colour file's view background

    // The start window covers the screen, the editor hidden under it: its
    // picture with the four buttons in their own look (a rim of the
    // interface's light blue) and the title over it in the screens' text
    // colour.
    constexpr int kRimR = 168, kRimG = 180, kRimB = 255;
    constexpr int kTextR = 0xD4, kTextG = 0x7A, kTextB = 0x48;
    for (const auto& [x, y, h] : {std::array{56, 163, 165}, std::array{291, 295, 130}, std::array{576, 190, 132},
                                  std::array{0, 483, 90}})
        EXPECT_TRUE(start.Near(x + 1, y + h / 2, kRimR, kRimG, kRimB)) << x << ", " << y;
    EXPECT_GT(start.Count(150, 92, 650, 146, kTextR, kTextG, kTextB), 100);
    // The centred screen: the editor's emblem with its lit rim at its place,
    // the entries' texts in the two columns at the right.
    EXPECT_TRUE(centred.Near(21, 72, kTextR, kTextG, kTextB));
    EXPECT_GT(centred.Count(305, 126, 538, 400, kTextR, kTextG, kTextB), 300);
    EXPECT_GT(centred.Count(538, 126, 792, 450, kTextR, kTextG, kTextB), 300);
    // The preset dialog's frame over the start window, its OK button's
    // picture at the bottom right, 4 pixels inside the client area: the
    // letters in the interface's dark blue inside the button's edges.
    const std::vector<int>& p = areas["preset:"];
    EXPECT_TRUE(preset.Near(p[0] + 6, (p[1] + p[3]) / 2, 123, 145, 255));
    EXPECT_GT(preset.Count(p[2] - 8 - 39 + 3, p[3] - 8 - 22 + 3, p[2] - 8 - 3, p[3] - 8 - 3, 49, 54, 124), 40);
    // The editor: the view's background and the new model's ground left of
    // the tab panel.
    EXPECT_TRUE(editor.Near(20, 20, kViewR, kViewG, kViewB));
    EXPECT_FALSE(editor.Near(700, 200, kViewR, kViewG, kViewB));
    const int ground = editor.Count(100, 100, 500, 500, kViewR, kViewG, kViewB, false);
    EXPECT_GT(ground, 5000);
    // The chooser over the editor: its file list, the first building's row
    // selected.
    const std::vector<int>& c = areas["chooser:"];
    EXPECT_TRUE(chooser.Near(20, 20, kViewR, kViewG, kViewB));
    EXPECT_TRUE(chooser.Near(c[2] - 40, c[1] + 11, 123, 145, 255));  // the frame panel
    EXPECT_GT(chooser.Count(c[0] + 252, c[1] + 70, c[0] + 466, c[1] + 270, 255, 255, 255), 20000);
    EXPECT_GT(chooser.Count(c[0] + 252, c[1] + 70, c[0] + 466, c[1] + 270, 0, 0, 255), 1000);
    // The opened building (the chooser leaves the face-texture tab open: the
    // whole model) stands on its ground: its walls rise above the view's
    // middle, where a new building's ground lies below.
    EXPECT_TRUE(opened.Near(20, 20, kViewR, kViewG, kViewB));
    const int walls = opened.Count(100, 150, 500, 290, kViewR, kViewG, kViewB, false);
    EXPECT_GT(walls, 5000);
    EXPECT_GT(walls, 2 * editor.Count(100, 150, 500, 290, kViewR, kViewG, kViewB, false));

    // In the construct mode, the cursor six levels up from the base of the
    // view, above the building: the layer copied at the bottom is pasted
    // there, undone, redone.
    EXPECT_EQ(areas["viewmode:"], (std::vector<int>{0}));
    EXPECT_EQ(areas["cursor:"], (std::vector<int>{7}));
    const std::vector<int>& layer = areas["layer:"];
    ASSERT_EQ(layer.size(), 4u);
    EXPECT_EQ(layer[0], 0);
    EXPECT_GT(layer[1], 0);
    EXPECT_EQ(layer[2], 0);
    EXPECT_EQ(layer[3], layer[1]);
    const cDisplayShot pasted = cDisplayShot::Load(prefix + "pasted.bmp");
    ASSERT_TRUE(pasted.IsWhole());
#endif
}

}  // namespace
