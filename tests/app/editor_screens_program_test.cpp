// The construct editor's screens in the editor harness ("start": the start
// screen as the editor comes up) on an X server of the test's own, driven
// by real input (xdotool), their picture read from the server (xwd): the
// start screen's buttons light up under the pointer and lead to their
// screens, the preset dialog's and the file chooser's buttons show their
// hover looks, the chooser's labels are drawn, the centred screen closes
// when a key is let go, Control+V shows the version box. Where the windows lie the harness prints.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/editor/building_chooser.h"
#include "app/editor/preset_choice_screen.h"
#include "app/editor/start_screen.h"
#include "app/handler_dialog.h"
#include "tests/app/editor_harness_x_fixture.h"

namespace {

using namespace std::chrono_literals;
using travonel_test::cBox;
using travonel_test::cRgb;
using travonel_test::cXwdPicture;
using travonel_test::PrintedName;

// The sample installation's colours: a start button's rim, its lit rim
// (the screens' text colour), the letters of the dialogs' OK button, the
// file list and the construct view's background.
constexpr cRgb kButtonRim{168, 180, 255};
constexpr cRgb kLitRim{0xD4, 0x7A, 0x48};
constexpr cRgb kOKInk{49, 54, 124};
constexpr cRgb kListWhite{255, 255, 255};
constexpr cRgb kViewBackground{222, 214, 232};
// The rim of the centred screen's panels.
constexpr cRgb kPanelRim{97, 106, 181};

class EditorScreensXInput : public travonel_test::cEditorHarnessXInput {
protected:
    void SetUp() override
    {
        cEditorHarnessXInput::SetUp();
        if (Stopped())
            return;
        LaunchShown("start");
        if (HasFatalFailure())
            return;
        // The start screen as it comes up: the open button in its own look.
        const cBox open = Box(kStartOpenButtonID);
        ASSERT_TRUE(mX->WaitForShot([&](const cXwdPicture& p) { return p.Near(open.left + 1, open.top + 82, kButtonRim); },
                                    30s))
            << Log();
    }

    // A point of the start screen away from its buttons (and from the
    // dialogs over it).
    std::string Away() const { return std::to_string(mHostX + 400) + " " + std::to_string(mHostY + 40); }

    static std::vector<uint8_t> Look(const cXwdPicture& p, const cBox& b)
    {
        return p.Area(b.left, b.top, b.right, b.bottom);
    }
    template <class Pred>
    bool Follows(const std::string& what, const std::string& input, Pred&& pred) const
    {
        return mX->Follows(what.c_str(), input, pred, 15s);
    }

    struct cHover {
        std::string name;
        cBox box;
        // What else the lit look shows; null for nothing.
        std::function<bool(const cXwdPicture&)> lit;
    };
    // For each, the pointer onto the middle of the box lights it up; away
    // from it, the box looks as before.
    void ExpectHoverLooks(const std::vector<cHover>& hovers) const
    {
        ASSERT_TRUE(mX->Xdo("mousemove " + Away()));
        cXwdPicture shot;
        ASSERT_TRUE(Settled(&shot));
        for (const cHover& h : hovers) {
            SCOPED_TRACE(h.name);
            ASSERT_GT(h.box.right, h.box.left) << "not reported";
            const std::vector<uint8_t> plain = Look(shot, h.box);
            EXPECT_TRUE(Follows("the pointer onto " + h.name, "mousemove " + h.box.Middle(), [&](const cXwdPicture& p) {
                return Look(p, h.box) != plain && (!h.lit || h.lit(p));
            }));
            EXPECT_TRUE(Follows("the pointer off " + h.name, "mousemove " + Away(),
                                [&](const cXwdPicture& p) { return Look(p, h.box) == plain; }));
        }
    }

    // The ink in the box: pixels far from the colour most of it has (by
    // their green, which tells the interface's blues apart).
    static int Ink(const cXwdPicture& p, const cBox& b)
    {
        int counts[256] = {};
        for (int y = b.top; y < b.bottom; ++y)
            for (int x = b.left; x < b.right; ++x)
                ++counts[p.At(x, y).g];
        int mode = 0;
        for (int g = 1; g < 256; ++g)
            mode = counts[g] > counts[mode] ? g : mode;
        int ink = 0;
        for (int g = 0; g < 256; ++g)
            ink += std::abs(g - mode) > 48 ? counts[g] : 0;
        return ink;
    }
    // Each label's box holds ink: from the left edge moved right by skip,
    // over the given width (0: to the right edge).
    struct cLabel {
        const char* name;
        uint32_t id;
        int skip;
        int width;
    };
    void ExpectInk(const cXwdPicture& shot, const std::vector<cLabel>& labels) const
    {
        for (const cLabel& l : labels) {
            cBox box = Box(l.id);
            box.left += l.skip;
            if (l.width > 0)
                box.right = std::min(box.right, box.left + l.width);
            EXPECT_GT(box.right, box.left) << l.name << " not reported or empty";
            EXPECT_GE(Ink(shot, box), 20) << l.name;
        }
    }
    // The OK picture's letters in the box, inside the button's edges.
    static bool OKLetters(const cXwdPicture& p, const cBox& b)
    {
        int n = 0;
        for (int y = b.top + 3; y < b.bottom - 3; ++y)
            for (int x = b.left + 3; x < b.right - 3; ++x)
                n += p.Near(x, y, kOKInk) ? 1 : 0;
        return n >= 40;
    }

    // The start screen is back: the open button in its own look.
    bool StartShown(const cXwdPicture& p) const
    {
        const cBox open = Box(kStartOpenButtonID);
        return p.Near(open.left + 1, open.top + 82, kButtonRim);
    }
};

TEST_F(EditorScreensXInput, TheStartScreensButtonsLightUpUnderThePointer)
{
    const struct {
        const char* name;
        uint32_t id;
    } kButtons[] = {
        {"the open button", kStartOpenButtonID},
        {"the new building button", kStartNewButtonID},
        {"the exit button", kStartExitButtonID},
        {"the centred screen's button", kStartCenteredButtonID},
    };
    std::vector<cHover> hovers;
    for (const auto& b : kButtons) {
        // Lit, the rim takes the screens' text colour.
        const cBox box = Box(b.id);
        hovers.push_back({b.name, box, [box](const cXwdPicture& p) {
                              return p.Near(box.left + 1, (box.top + box.bottom) / 2, kLitRim);
                          }});
    }
    ExpectHoverLooks(hovers);

    // The picture's keyed corner is not the button: the pointer there
    // lights nothing.
    const cBox open = Box(kStartOpenButtonID);
    cXwdPicture shot;
    ASSERT_TRUE(Settled(&shot));
    const std::vector<uint8_t> plain = Look(shot, open);
    ASSERT_TRUE(mX->Xdo("mousemove " + open.At(2, 2)));
    EXPECT_FALSE(mX->WaitForShot([&](const cXwdPicture& p) { return Look(p, open) != plain; }, 1500ms))
        << "the open button lit up with the pointer on its keyed corner";
}

TEST_F(EditorScreensXInput, AClickOnAStartButtonBringsItsScreen)
{
    // Each screen shows a picture of its own at a place of one of its
    // windows (as the harness reports it once the screen came up); a click
    // on the window named last takes it away and the start screen is shown
    // (an empty name: a click where the pointer is).
    const auto at = [](int dx, int dy, cRgb colour) {
        return [=](const cXwdPicture& p, const cBox& b) { return p.Near(b.left + dx, b.top + dy, colour); };
    };
    const struct {
        const char* name;
        uint32_t button;
        std::string window;
        std::function<bool(const cXwdPicture&, const cBox&)> shows;
        std::string back;
    } kCases[] = {
        // The editor's emblem, its rim lit.
        {"the centred screen", kStartCenteredButtonID, "modal:", at(21, 72, kLitRim), ""},
        // The OK button's picture, the close button of the frame to go back.
        {"the preset dialog", kStartNewButtonID, PrintedName(kPresetOKButtonID), &OKLetters,
         PrintedName(kFrameCloseButtonID)},
        // The file list below its rows.
        {"the file chooser", kStartOpenButtonID, PrintedName(kChooserFileListID), at(100, 190, kListWhite),
         PrintedName(kFrameCloseButtonID)},
    };
    int shown = 1;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(mX->Xdo("mousemove " + Box(c.button).Middle() + " click 1"));
        ASSERT_TRUE(WaitShown(++shown, 15s)) << Log();
        const cBox window = Box(c.window);
        ASSERT_GT(window.right, window.left) << Log();
        const auto shows = [&](const cXwdPicture& p) { return c.shows(p, window); };
        EXPECT_TRUE(mX->WaitForShot(shows, 15s));
        const std::string input = c.back.empty() ? "click 1" : "mousemove " + Box(c.back).Middle() + " click 1";
        EXPECT_TRUE(Follows("a click back from " + std::string(c.name), input,
                            [&](const cXwdPicture& p) { return !shows(p) && StartShown(p); }));
    }

    // The exit button ends the program.
    ASSERT_TRUE(mX->Xdo("mousemove " + Box(kStartExitButtonID).Middle() + " click 1"));
    const int status = mX->WaitForExit(mProgram, 15s);
    ASSERT_TRUE(WIFEXITED(status)) << Log();
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(EditorScreensXInput, ThePresetDialogsButtonsShowTheirLooksAndOKMakesTheBuilding)
{
    ASSERT_TRUE(mX->Xdo("mousemove " + Box(kStartNewButtonID).Middle() + " click 1"));
    ASSERT_TRUE(WaitShown(2, 15s)) << Log();
    const cBox ok = Box(kPresetOKButtonID);
    cXwdPicture shot;
    ASSERT_TRUE(mX->WaitForShot([&](const cXwdPicture& p) { return OKLetters(p, ok); }, 15s));
    ASSERT_TRUE(Settled(&shot));
    // The question and the presets' names (right of their marks) are
    // drawn on the dialog.
    ExpectInk(shot, {{"the question", 0x15EE566F, 0, 0},
                     {"the first preset", 0x75C408C9, 20, 0},
                     {"the second preset", 0x75C408CA, 20, 0},
                     {"the third preset", 0x75C408CB, 20, 0},
                     {"the fourth preset", 0x75C408CC, 20, 0},
                     {"the fifth preset", 0x75C408CD, 20, 0}});
    const struct {
        const char* name;
        uint32_t id;
    } kButtons[] = {
        {"the OK button", kPresetOKButtonID},
        {"the frame's close button", kFrameCloseButtonID},
        {"the first preset", 0x75C408C9},
    };
    std::vector<cHover> hovers;
    for (const auto& b : kButtons)
        hovers.push_back({b.name, Box(b.id), nullptr});
    ExpectHoverLooks(hovers);

    // OK: the new building in the editor, the dialog and the start screen
    // gone.
    EXPECT_TRUE(Follows("a click on OK", "mousemove " + ok.Middle() + " click 1", [&](const cXwdPicture& p) {
        return p.Near(mHostX + 20, mHostY + 20, kViewBackground) && !OKLetters(p, ok);
    }));
}

TEST_F(EditorScreensXInput, TheFileChooserShowsItsLabelsAndItsButtonsLooks)
{
    ASSERT_TRUE(mX->Xdo("mousemove " + Box(kStartOpenButtonID).Middle() + " click 1"));
    ASSERT_TRUE(WaitShown(2, 15s)) << Log();
    const cBox list = Box(kChooserFileListID);
    cXwdPicture shot;
    ASSERT_TRUE(mX->WaitForShot([&](const cXwdPicture& p) { return p.Near(list.left + 100, list.top + 190, kListWhite); },
                                15s));
    ASSERT_TRUE(Settled(&shot));

    // Each label's window holds ink, the title the left of the frame panel
    // (its close button at the right).
    ExpectInk(shot, {{"the location label", kChooserLocationLabelID, 0, 0},
                     {"the file name label", kChooserFileNameLabelID, 0, 0},
                     {"the author label", kChooserInfoLabel1ID, 0, 0},
                     {"the category label", kChooserCategoryLabelID, 0, 0},
                     {"the notes label", kChooserInfoLabel3ID, 0, 0},
                     {"the lot size label", kChooserLotSizeLabelID, 0, 0},
                     {"the title", kFramePanelID, 0, 150}});

    const cBox ok = Box(kChooserOKButtonID);
    const struct {
        const char* name;
        uint32_t id;
    } kButtons[] = {
        {"the OK button", kChooserOKButtonID},
        {"the frame's close button", kFrameCloseButtonID},
    };
    std::vector<cHover> hovers;
    for (const auto& b : kButtons)
        hovers.push_back({b.name, Box(b.id), nullptr});
    ExpectHoverLooks(hovers);

    // OK opens the first building in the editor.
    EXPECT_TRUE(Follows("a click on OK", "mousemove " + ok.Middle() + " click 1", [&](const cXwdPicture& p) {
        return p.Near(mHostX + 20, mHostY + 20, kViewBackground) && !p.Near(list.left + 100, list.top + 190, kListWhite);
    }));
}

TEST_F(EditorScreensXInput, TheCentredScreensTitlePictureLiesInsideItsPanel)
{
    // The picture with the editor's title stands in the left panel: the
    // panel's right rim runs unbroken beside it, from below the panel's
    // rounded corner down to half the screen's height.
    ASSERT_TRUE(mX->Xdo("mousemove " + Box(kStartCenteredButtonID).Middle() + " click 1"));
    ASSERT_TRUE(WaitShown(2, 15s)) << Log();
    const cBox screen = Box("modal:");
    ASSERT_TRUE(mX->WaitForShot([&](const cXwdPicture& p) { return p.Near(screen.left + 21, screen.top + 72, kLitRim); },
                                15s));
    ASSERT_TRUE(mX->Xdo("mousemove " + screen.At(400, 590)));
    cXwdPicture shot;
    ASSERT_TRUE(Settled(&shot));
    // The rim where the panel's edge is plain, below the picture and its
    // title.
    const int middle = screen.top + (screen.bottom - screen.top) / 2;
    int rim = screen.left + 200;
    while (rim < screen.left + 300 && !shot.Near(rim, middle, kPanelRim))
        ++rim;
    ASSERT_LT(rim, screen.left + 300) << "no panel rim";
    int covered = 0;
    for (int y = screen.top + 30; y < middle; ++y)
        covered += shot.Near(rim, y, kPanelRim) ? 0 : 1;
    EXPECT_EQ(covered, 0) << "rows of the panel's rim hidden at x " << rim - screen.left;
}

TEST_F(EditorScreensXInput, TheCentredScreenClosesWhenAKeyIsLetGo)
{
    ASSERT_TRUE(mX->Xdo("mousemove " + Box(kStartCenteredButtonID).Middle() + " click 1"));
    ASSERT_TRUE(WaitShown(2, 15s)) << Log();
    const cBox screen = Box("modal:");
    const auto centred = [&](const cXwdPicture& p) { return p.Near(screen.left + 21, screen.top + 72, kLitRim); };
    ASSERT_TRUE(mX->WaitForShot(centred, 15s));
    // The key held: the screen stays; let go, the start screen is back.
    ASSERT_TRUE(mX->Xdo("keydown space"));
    EXPECT_FALSE(mX->WaitForShot([&](const cXwdPicture& p) { return !centred(p); }, 1500ms));
    EXPECT_TRUE(Follows("the key let go", "keyup space", [&](const cXwdPicture& p) { return StartShown(p); }));
}

TEST_F(EditorScreensXInput, ControlAndVShowTheVersionBoxWhenTheKeysComeAtOnce)
{
    // One click gives the start screen the keyboard.
    ASSERT_TRUE(mX->Xdo("mousemove " + Away() + " click 1"));
    cXwdPicture before;
    ASSERT_TRUE(Settled(&before));
    // Control down, V down and up, Control up, with no pause: all four may
    // wait in the queue before the program takes the first.
    ASSERT_TRUE(mX->Xdo("keydown --delay 0 ctrl keydown --delay 0 v keyup --delay 0 v keyup --delay 0 ctrl"));
    ASSERT_TRUE(WaitShown(2, 15s)) << "no dialog; " << Log();
    const cBox box = Box("modal:");
    ASSERT_FALSE(box.Empty()) << Log();
    EXPECT_TRUE(mX->WaitForShot([&](const cXwdPicture& p) { return Look(p, box) != Look(before, box) && Ink(p, box) > 0; },
                                15s))
        << "the box is not on the screen; " << Log();
}

}  // namespace
