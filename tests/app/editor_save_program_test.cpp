// A building saved by the editor and opened again is drawn as it was: the
// editor harness ("start") on an X server of the test's own, driven by real
// input (xdotool), its picture read from the server (xwd). A sample building
// opened through the file chooser, or a new one of the preset dialog, saved
// under another name without an edit, that file opened: the construct view
// on the block shapes' tab shows the same picture both times. Where the
// dialogs' windows lie the harness prints; the tab panel's buttons lie where
// the editor puts them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/editor/building_chooser.h"
#include "app/editor/preset_choice_screen.h"
#include "app/editor/start_screen.h"
#include "tests/app/editor_harness_x_fixture.h"

namespace {

using namespace std::chrono_literals;
using travonel_test::cRgb;
using travonel_test::cXwdPicture;

// In the editor's window: the construct view, and the tab panel's buttons
// (block shapes' tab, file tab; on the file strip Save As and Open).
constexpr int kViewRight = 598, kViewBottom = 598;
constexpr int kBlocksTab[2] = {774, 22}, kFileTab[2] = {774, 189};
constexpr int kSaveAsButton[2] = {733, 262}, kOpenButton[2] = {733, 297};
// A point of the tab panel's page, away from every dialog: the block
// palette's list on the block shapes' tab, the page's own colour on the
// file tab.
constexpr int kPagePoint[2] = {618, 307};
constexpr cRgb kPaletteList{0x5F, 0x5F, 0x7F};
constexpr cRgb kFilePage{197, 194, 255};

class EditorSaveXInput : public travonel_test::cEditorHarnessXInput {
protected:
    void SetUp() override
    {
        cEditorHarnessXInput::SetUp();
        if (!Stopped())
            LaunchShown("start");
    }

    // Waits until the tab panel's page shows the colour at its point: no
    // dialog over it, the tab open.
    bool PageShows(const cRgb& colour, std::chrono::milliseconds within = 30s) const
    {
        return mX->WaitForShot(
            [&](const cXwdPicture& p) { return p.Near(mHostX + kPagePoint[0], mHostY + kPagePoint[1], colour); },
            within);
    }
    // The chooser that the click brought up (the nth screen): the name typed
    // into its file name field, then OK.
    void Choose(const std::string& click, int shown, const std::string& name)
    {
        ASSERT_TRUE(mX->Xdo(click));
        ASSERT_TRUE(WaitShown(shown, 15s)) << Log();
        std::this_thread::sleep_for(500ms);
        ASSERT_TRUE(mX->Xdo("mousemove " + Middle(kChooserFileNameFieldID) + " click 1 key End" +
                            " key --repeat 24 --delay 20 BackSpace type --delay 40 " + name));
        std::this_thread::sleep_for(300ms);
        Confirm(kChooserOKButtonID);
    }
    // The construct view on the block shapes' tab, the pointer on the tab.
    std::vector<uint8_t> View()
    {
        // A click on the open tab would close it: only when it is not open.
        EXPECT_TRUE(mX->Xdo("mousemove " + At(kBlocksTab)));
        bool open = PageShows(kPaletteList, 3s);
        for (int tries = 0; tries < 3 && !open; ++tries) {
            EXPECT_TRUE(mX->Xdo("mousemove " + At(kBlocksTab) + " click 1"));
            open = PageShows(kPaletteList, 10s);
        }
        EXPECT_TRUE(open) << Log();
        // Four shots a while apart alike.
        cXwdPicture shot;
        EXPECT_TRUE(Settled(&shot, 3, 20s));
        return shot.Area(mHostX, mHostY, mHostX + kViewRight, mHostY + kViewBottom);
    }

    // Saved as "name" from the file strip and opened again from it: the
    // view's picture before and after, byte for byte.
    void ExpectSavedAndOpenedAlike(const std::string& name, int shown)
    {
        const std::vector<uint8_t> opened = View();
        ASSERT_FALSE(opened.empty());
        // Something of the building stands on the view's background.
        const std::vector<uint8_t> corner(opened.begin(), opened.begin() + 4);
        bool drawn = false;
        for (size_t i = 0; i + 4 <= opened.size() && !drawn; i += 4)
            drawn = !std::equal(corner.begin(), corner.end(), opened.begin() + static_cast<std::ptrdiff_t>(i));
        ASSERT_TRUE(drawn);

        ASSERT_TRUE(mX->Xdo("mousemove " + At(kFileTab) + " click 1"));
        ASSERT_TRUE(PageShows(kFilePage)) << Log();
        Choose("mousemove " + At(kSaveAsButton) + " click 1", ++shown, name);
        const std::string saved = mFolder.Host("Buildings/" + name + ".bld");
        const auto end = Clock::now() + 15s;
        while (!std::ifstream(saved) && Clock::now() < end)
            std::this_thread::sleep_for(100ms);
        ASSERT_TRUE(std::ifstream(saved).good()) << Log();
        ASSERT_TRUE(PageShows(kFilePage)) << Log();
        Choose("mousemove " + At(kOpenButton) + " click 1", ++shown, name);
        const std::vector<uint8_t> again = View();
        ASSERT_EQ(again.size(), opened.size());
        size_t differ = 0;
        for (size_t i = 0; i < again.size(); ++i)
            differ += again[i] != opened[i] ? 1 : 0;
        EXPECT_EQ(differ, 0u) << "bytes of the view's picture that differ after the save; " << Log();
    }
};

TEST_F(EditorSaveXInput, ASampleBuildingSavedUnchangedOpensAsItWasDrawn)
{
    Choose("mousemove " + Middle(kStartOpenButtonID) + " click 1", 2, "plain_class1");
    ExpectSavedAndOpenedAlike("s0", 2);
}

// A new building's base layer, every face as placing left it, is drawn as
// the saved one whose outer base faces are hidden.
TEST_F(EditorSaveXInput, ANewBuildingSavedUnchangedOpensAsItWasDrawn)
{
    ASSERT_TRUE(mX->Xdo("mousemove " + Middle(kStartNewButtonID) + " click 1"));
    ASSERT_TRUE(WaitShown(2, 15s)) << Log();
    std::this_thread::sleep_for(500ms);
    Confirm(kPresetOKButtonID);
    ExpectSavedAndOpenedAlike("s1", 2);
}

}  // namespace
