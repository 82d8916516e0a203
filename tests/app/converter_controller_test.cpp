// The converter controller as the dialog's handler: its counting, the
// routing of the dialog's messages, the Enter rule, the dialog window it
// makes and the end of the dialog's modal run.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/converter_controller.h"
#include "app/handler_dialog.h"
#include "graphics/buffers/buffer.h"
#include "tests/app/converter_fixture.h"
#include "windows/core/script_win.h"
#include "windows/core/win_messages.h"
#include "windows/controls/win_text_field.h"

namespace {

using travonel_test::cConverterBuildTest;

// Follows the count through a whole life: AddRef takes it from 0 to 1, the two successful queries
// to 3, and three releases bring it back to 0.
TEST(ConverterControllerObject, AnswersItsTwoIdsAndCountsFromTheOldValue)
{
    auto* controller = new cConverterController();
    EXPECT_EQ(controller->AddRef(), 0u);
    for (KXIID iid : {kKXIIDWinLoader, KXIID{1}}) {
        void* out = nullptr;
        ASSERT_TRUE(controller->QueryInterface(iid, &out));
        EXPECT_EQ(out, static_cast<cHandlerDialogLoader*>(controller));
    }
    EXPECT_EQ(controller->GetRefCount(), 3u);
    // A marker value in the out pointer shows that a refused query leaves it untouched.
    void* out = reinterpret_cast<void*>(0x5);
    EXPECT_FALSE(controller->QueryInterface(kIIDHandlerDialog, &out));
    EXPECT_EQ(out, reinterpret_cast<void*>(0x5));
    EXPECT_FALSE(controller->QueryInterface(kKXIIDWinLoader, nullptr));

    // Release answers the count from before its decrement, so 3 and then 2 while the count drops
    // to 1. The last call departs from this and answers 0, not 1.
    EXPECT_EQ(controller->Release(), 3u);
    EXPECT_EQ(controller->Release(), 2u);
    EXPECT_EQ(controller->GetRefCount(), 1u);
    // The last reference destroys it.
    EXPECT_EQ(controller->Release(), 0u);
}

TEST(ConverterControllerObject, StartsEmpty)
{
    // Lives on the stack and takes no reference, because a Release down to zero would delete it.
    cConverterController controller;
    EXPECT_EQ(controller.GetRefCount(), 0u);
    EXPECT_EQ(controller.GetNoticePopup(), nullptr);
    EXPECT_FALSE(controller.IsTextEdited());
    EXPECT_TRUE(controller.GetBuildingPath() == "");
    EXPECT_TRUE(controller.GetFileKinds().empty());
    EXPECT_TRUE(controller.GetEntries().empty());
}

TEST(ConverterControllerObject, AnswersTheSizeLimitsOnlyIntoARecord)
{
    cConverterController controller;
    // Filled with values that differ from the expected ones, so each of the four must really be
    // written. The record's address travels in the first message parameter, and 0 there is
    // refused.
    int32_t limits[4] = {1, 2, 3, 4};
    EXPECT_TRUE(controller.DoMessage(nullptr, kMsgHandlerDialogGetSizeLimits, reinterpret_cast<uintptr_t>(limits), 0, 0));
    EXPECT_EQ((std::vector<int32_t>(limits, limits + 4)), (std::vector<int32_t>{595, 440, 595, 531}));
    EXPECT_FALSE(controller.DoMessage(nullptr, kMsgHandlerDialogGetSizeLimits, 0, 0, 0));
}

TEST(ConverterControllerObject, RoutesTheDialogsMessages)
{
    // No building is set and each message comes with a null window, so the handlers must cope with
    // having neither.
    cConverterController controller;
    struct Case {
        const char* what;
        uint32_t type;
        uintptr_t p1, p2;
        bool answer;
    };
    // The answer tells whether the controller claims the message, not whether it could act on it:
    // Enter is claimed although there is no building to save, and so is the combo selection that
    // is refused.
    const Case cases[] = {
        {"destroy", kMsgHandlerDialogDestroy, 0, 0, true},
        {"layout", kMsgHandlerDialogLayout, 0, 0, false},
        {"hit test", kMsgHandlerDialogHitTest, 0, 0, false},
        {"relayout", kMsgHandlerDialogRelayout, 0, 0, false},
        {"unknown type", 0x1234, 0, 0, false},
        {"key A", kKXWinMsgKeyDown, 'A', 0, false},
        {"Escape", kKXWinMsgKeyDown, 0x1B, 0, false},
        {"Enter without a building", kKXWinMsgKeyDown, 13, 0, true},
        // Notifications: code, sender id.
        {"click of no button of ours", kKXWinMsgNotify, kKXWinNotifyBtnClick, 0x77, false},
        {"toggle", kKXWinMsgNotify, kKXWinNotifyBtnToggled, 0, false},
        {"group select", kKXWinMsgNotify, kKXWinNotifyGroupSelect, 0, false},
        {"list select without a list", kKXWinMsgNotify, kKXWinNotifyListSelect, kBuildingListID, false},
        {"plain list activate", kKXWinMsgNotify, kKXWinNotifyListActivate, kBuildingListID, false},
        {"text changed elsewhere", kKXWinMsgNotify, kKXWinNotifyTextChanged, 0x77, false},
        {"second text changed", kKXWinMsgNotify, kKXWinNotifyTextChanged, kSecondTextFieldID, true},
        {"name changed", kKXWinMsgNotify, kKXWinNotifyTextChanged, kLandmarkNameFieldID, true},
        {"Enter elsewhere", kKXWinMsgNotify, kKXWinNotifyTextEnter, 0x77, false},
        {"Enter in the second field", kKXWinMsgNotify, kKXWinNotifyTextEnter, kSecondTextFieldID, true},
        {"code 10", kKXWinMsgNotify, 10, 0, false},
        {"combo refused still true", kKXWinMsgNotify, kKXWinNotifyComboSelect, kLocationComboID, true},
        {"slider", kKXWinMsgNotify, kKXWinNotifySliderMoved, 0, false},
        {"code 14", kKXWinMsgNotify, kKXWinNotifySliderTrack, 0, false},
        {"activate without a list", kKXWinMsgNotify, kKXWinNotifyListActivateIndex, 0, false},
        {"click by window", kKXWinMsgNotify, kKXWinNotifyBtnClickWindow, 0, false},
        {"code 0x11", kKXWinMsgNotify, kKXWinNotifyBtnPressed, 0, false},
    };
    // One controller takes all the rows in turn, so state set by a row lasts until the check after
    // the loop.
    for (const Case& c : cases)
        EXPECT_EQ(controller.DoMessage(nullptr, c.type, c.p1, c.p2, 0), c.answer) << c.what;
    // The text handlers ran for the two fields they know.
    EXPECT_TRUE(controller.IsTextEdited());
}

using ConverterControllerTest = cConverterBuildTest;

TEST_F(ConverterControllerTest, MakesTheDialogWindow)
{
    EXPECT_FALSE(mController->CreateDialogWindow(nullptr));
    // Read after the refused call, so the difference of one below belongs to the successful
    // creation alone.
    const uint32_t before = mController->GetRefCount();
    ASSERT_TRUE(mController->CreateDialogWindow(&mDialog));
    ASSERT_NE(mDialog, nullptr);
    EXPECT_EQ(mDialog->GetID(), kConverterDialogID);
    EXPECT_TRUE(mDialog->IsFlagSet(kKXWinFlagBuffered));
    // The dialog holds the controller as its handler.
    EXPECT_EQ(mController->GetRefCount(), before + 1);

    cHandlerDialogInterface* dialog = nullptr;
    // The query hands over a reference, which the Release at the end of the test gives back. The
    // handler and the background picture are only looked at and are not released.
    ASSERT_TRUE(KXQuery(mDialog, kIIDHandlerDialog, &dialog));
    cHandlerDialogLoader* handler = nullptr;
    ASSERT_TRUE(dialog->GetHandler(&handler));
    EXPECT_EQ(handler, static_cast<cHandlerDialogLoader*>(mController));  // borrowed
    struct Flag {
        uint32_t mask;
        bool on;
    };
    // Each flag is asked about by itself, so a failure prints the mask concerned.
    for (const Flag& f : {Flag{kDialogMovable, true}, Flag{kDialogResizable, false}, Flag{kDialogSideStrip, false},
                          Flag{kDialogSecondButton, false}, Flag{kDialogThirdButton, false},
                          Flag{kDialogNoFramePanel, true}, Flag{kDialogEscapeCloses, true}})
        EXPECT_EQ(dialog->IsStyleFlagSet(f.mask), f.on) << std::hex << f.mask;
    // The program's background picture, an image.
    uint32_t kind = 0;
    cKXBuffer* background = nullptr;
    ASSERT_TRUE(dialog->GetBackground(&kind, &background));
    EXPECT_EQ(kind, 1u);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->GetWidth(), 603u);
    EXPECT_EQ(background->GetHeight(), 448u);
    dialog->Release();
}

// Calls EndDialog from inside a modal run for four ids. The exit and close ids end the run; the
// others, the save button's included, leave it going until Escape is sent.
TEST_F(ConverterControllerTest, TheExitIdEndsTheModalRunWithZero)
{
    struct Case {
        uint32_t id;
        bool ends;
    };
    for (const Case& c : {Case{kConverterExitButtonID, true}, Case{kConverterCloseID, true}, Case{0x77, false},
                          Case{kConverterSaveButtonID, false}}) {
        // Each id gets a dialog of its own, since every pass ends by shutting its dialog down.
        ASSERT_TRUE(mController->CreateDialogWindow(&mDialog));
        bool answered = false;
        bool hidden = false;
        int ticks = 0;
        // RunModal does not return until the run is over, so the steps are driven from the tick
        // callback: the first tick tries the id, and the third sends Escape if the run is still
        // going.
        OnEachTick([&] {
            if (++ticks == 1) {
                answered = mController->EndDialog(mDialog, c.id);
                hidden = !mDialog->IsVisible();
            } else if (ticks == 3) {
                // Still running: Escape ends it through the dialog's rule.
                KXGetWinMgr()->SendWindowMessage(mDialog, kKXWinMsgKeyDown, 0x1B, 0, 0);
            }
        });
        const int32_t result = KXGetWinMgr()->RunModal(mDialog);
        // The callback refers to locals of this pass, so it must be removed before they go out of
        // scope.
        OnEachTick(nullptr);
        EXPECT_EQ(answered, c.ends) << std::hex << c.id;
        // Hiding does not depend on the id: the dialog disappears even when the run goes on.
        EXPECT_TRUE(hidden) << std::hex << c.id;
        // The result tells the two endings apart: 0 comes from EndDialog, the frame's close button
        // id from Escape.
        EXPECT_EQ(result, c.ends ? 0 : int32_t(kFrameCloseButtonID)) << std::hex << c.id;
        mDialog->Shutdown();
        // The member is cleared before the release, so it never points at a dialog already given
        // back; the next pass fills it again.
        std::exchange(mDialog, nullptr)->Release();
    }
}

TEST_F(ConverterControllerTest, EnterSavesOnlyWhenAllFourConditionsHold)
{
    ASSERT_NE(Build(), nullptr);
    AnswerBoxes();
    // A readable building under a name without the extension: the save's
    // first step appends ".bld", which tells that the save ran.
    const std::string copy = SamplePath("copy");
    std::filesystem::copy_file(mFolder.Host("Buildings/" + SampleBuildingList().front().file),
                               mFolder.Host("Buildings/copy"));
    // Without a landmark name the save stops at its first box.
    cKXWinTextFieldInterface* name = nullptr;
    // QueryChild hands over a reference, released as soon as the name is emptied.
    ASSERT_TRUE(mDialog->QueryChild(kLandmarkNameFieldID, kKXIIDWinTextField, reinterpret_cast<void**>(&name)));
    name->SetTextChars("");
    name->Release();
    struct Case {
        const char* what;
        std::string path;
        cKXWin* window;
        bool enabled;
        bool saves;
    };
    // Each of the first four rows differs from the last in one field, so a save that fails to run
    // can be put down to that condition.
    const Case cases[] = {
        {"no building", "", mDialog, true, false},
        {"no save button", copy, mRoot, true, false},
        {"save button disabled", copy, mDialog, false, false},
        {"not a building", SamplePath("missing"), mDialog, true, false},
        {"all hold", copy, mDialog, true, true},
    };
    for (const Case& c : cases) {
        // Path and button state are set afresh for each row, so nothing carries over from the one
        // before.
        mController->SetBuildingPath(cWQString(c.path));
        // The button is always set on the dialog, even in the row that sends Enter to the root
        // window; there only the window passed with the message differs.
        cConverterController::SetChildEnabled(mDialog, kConverterSaveButtonID, c.enabled);
        const int boxes = mBoxCount;
        // Enter is answered with true whether or not a save runs, so the outcome has to be read
        // from the path and the box count.
        EXPECT_TRUE(mController->DoMessage(c.window, kKXWinMsgKeyDown, 13, 0, 0)) << c.what;
        // For the saving row the path ends as the copy's name plus ".bld"; in the others it must
        // stay as set.
        const bool saved = mController->GetBuildingPath().Std() == c.path + ".bld";
        EXPECT_EQ(saved, c.saves) << c.what;
        // A save with no landmark name reports it; nothing else shows a box.
        EXPECT_EQ(mBoxCount > boxes, c.saves) << c.what;
    }
}

}  // namespace
