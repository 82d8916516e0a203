// The editor harness's walk under a virtual X server: the whole program on
// a sample installation goes from the start screen through the preset
// choice to the editor and opens a sample building through the file
// chooser with real host input; the areas it reports and the display saved
// at each stop are checked. Where xdotool is installed the walk goes on
// with real key presses: a layer copied and pasted, undone and redone.
#include <gtest/gtest.h>

#include <sys/wait.h>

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
    cTestTempFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string prefix = folder.Host("shot-");
    const std::string out = folder.Host("out.txt");
    const bool keys = travonel_test::OnPath("xdotool");
    const int status = travonel_test::RunUnderVirtualX(
        std::string("'") + TRAVONEL_EDITOR_HARNESS + "' '" + folder.Host() + "' walk '" + prefix + "'", out,
        keys ? "TRAVONEL_WALK_KEYS=1" : "");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    auto areas = travonel_test::ReadPrintedNumbers(out);
    EXPECT_EQ(areas["walked:"], (std::vector<int>{1}));
    EXPECT_EQ(areas["mode:"], (std::vector<int>{2}));  // the editor
    EXPECT_EQ(areas["start:"], (std::vector<int>{0, 0, 800, 600}));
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
    const cDisplayShot preset = cDisplayShot::Load(prefix + "preset.bmp");
    const cDisplayShot editor = cDisplayShot::Load(prefix + "editor.bmp");
    const cDisplayShot chooser = cDisplayShot::Load(prefix + "chooser.bmp");
    const cDisplayShot opened = cDisplayShot::Load(prefix + "opened.bmp");
    for (const cDisplayShot* shot : {&start, &preset, &editor, &chooser, &opened})
        ASSERT_TRUE(shot->IsWhole());
    constexpr int kViewR = 222, kViewG = 214, kViewB = 232;  // the sample colour file's view background

    // The start window covers the screen; the editor is hidden under it
    // (the sample installation has no pictures for it: it is black).
    EXPECT_EQ(start.Count(0, 0, 800, 600, 0, 0, 0), 800 * 600);
    // The preset dialog's frame over the start window.
    const std::vector<int>& p = areas["preset:"];
    EXPECT_TRUE(preset.Near(p[0] + 6, (p[1] + p[3]) / 2, 123, 145, 255));
    EXPECT_TRUE(preset.Near(p[0] - 2, (p[1] + p[3]) / 2, 0, 0, 0));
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
    EXPECT_TRUE(chooser.Near(c[0] + 8, c[1] + 11, 0, 0, 0));
    EXPECT_GT(chooser.Count(c[0] + 252, c[1] + 70, c[0] + 466, c[1] + 270, 255, 255, 255), 20000);
    EXPECT_GT(chooser.Count(c[0] + 252, c[1] + 70, c[0] + 466, c[1] + 270, 0, 0, 255), 1000);
    // The opened building (the chooser leaves the face-texture tab open: the
    // whole model) stands on its ground: its walls rise above the view's
    // middle, where a new building's ground lies below.
    EXPECT_TRUE(opened.Near(20, 20, kViewR, kViewG, kViewB));
    const int walls = opened.Count(100, 150, 500, 290, kViewR, kViewG, kViewB, false);
    EXPECT_GT(walls, 5000);
    EXPECT_GT(walls, 2 * editor.Count(100, 150, 500, 290, kViewR, kViewG, kViewB, false));

    if (!keys)
        GTEST_SKIP() << "xdotool is not installed: the walk's key presses (layer copy and paste, undo, redo) "
                        "are left out";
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
