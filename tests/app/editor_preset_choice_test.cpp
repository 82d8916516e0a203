// The preset choice dialog: what RunChoice answers for OK, the close
// button, Escape and the second cancel id; its size limits and layout.

#include "app/editor/preset_choice_screen.h"

#include "app/editor/construct_messages.h"
#include "tests/app/editor_screen_fixture.h"
#include "windows/controls/win_btn_group.h"

namespace {

using travonel_test::cEditorScreenTest;

// Drives the preset choice handler in two ways: through RunChoice, whose modal loop is steered
// from a tick callback, and through Shown, which puts the same dialog on the root without a loop
// so that messages can be passed to DoMessage directly. The fixture owns one reference to the
// handler and one to the window of Shown. TearDown gives the window back first, since it then
// expects the handler's count to fall to zero.
class PresetChoiceTest : public cEditorScreenTest {
protected:
    void SetUp() override
    {
        cEditorScreenTest::SetUp();
        PutSolidImage(0x82B9B75B, 0xA2DEFD9A, 30, 20, 0x07E0);
        for (uint32_t instance : {0x190u, 0x191u, 0x192u, 0x193u})
            PutString(kEditorStringGroup, instance, "8 x 8");
        PutString(kTitleStringGroup, 9, "40 x 40");
        mHandler = new cPresetChoiceScreen();
        mHandler->AddRef();
    }
    void TearDown() override
    {
        if (mWindow != nullptr) {
            Root()->DestroyChild(mWindow);
            mWindow->Release();
        }
        EXPECT_EQ(mHandler->Release(), 0u);
        cEditorScreenTest::TearDown();
    }
    // The modal dialog among the root's children.
    cKXWin* Dialog()
    {
        // The modal dialog is known by its preset group, as RunChoice hands out no window. Null
        // means that it is not up yet or already gone, and the tests use both meanings.
        for (cKXWin* child : Root()->GetChildren())
            if (child->FindChild(kPresetGroupID) != nullptr)
                return child;
        return nullptr;
    }
    // Answers the selection found on entry, or 0 without a group, and afterwards changes it to
    // mSelect. The old selection is read first, so the caller learns what the dialog showed by
    // itself.
    uint32_t Selected(cKXWin* dialog)
    {
        cKXWinBtnGroupInterface* group = nullptr;
        if (!dialog->QueryChild(kPresetGroupID, kKXIIDWinBtnGroup, reinterpret_cast<void**>(&group)))
            return 0;
        const uint32_t id = group->GetSelection();
        // A selection outside the five presets: a sixth button to hold it.
        if (mSelect > kPresetLast)
            group->AddButton(mSelect, cWQString("other"), 0, nullptr, nullptr);
        // With mSelect at 0 the same button is selected again, which leaves the choice as it was.
        group->Select(mSelect != 0 ? mSelect : id);
        group->Release();
        return id;
    }
    // A dialog shown without a modal loop, its user data the preset.
    cKXWin* Shown(uint32_t preset)
    {
        EXPECT_TRUE(mHandler->CreateWindow(&mWindow));
        cHandlerDialogInterface* dialog = nullptr;
        EXPECT_TRUE(KXQuery(mWindow, kIIDHandlerDialog, &dialog));
        // The preset is set before the window joins the root; the layout test below then expects
        // it as the group's selection.
        dialog->SetUserData(preset);
        dialog->Release();
        EXPECT_TRUE(Root()->AddChild(mWindow));
        return mWindow;
    }

    cPresetChoiceScreen* mHandler = nullptr;
    cKXWin* mWindow = nullptr;
    // What Selected chooses in the group; 0 keeps the dialog's own selection.
    uint32_t mSelect = 0;
    cKXWin* mModal = nullptr;
};

TEST_F(PresetChoiceTest, RunChoiceAnswersTheChoiceOrCancel)
{
    struct Case {
        // The preset handed to RunChoice, the one expected to be selected at first, and the one to
        // select before the end. A current value of 0 or one past the last preset is expected to
        // show the first.
        uint32_t current, shown, select;
        uint32_t type, p1, p2;  // what ends the dialog
        uint32_t result, choice;
    };
    const Case cases[] = {
        {0, kPresetFirst, 0, kKXWinMsgNotify, kKXWinNotifyBtnClick, kPresetOKButtonID, kPresetChoiceOK, kPresetFirst},
        {0x75C408CC, 0x75C408CC, kPresetLast, kKXWinMsgNotify, kKXWinNotifyBtnClick, kPresetOKButtonID,
         kPresetChoiceOK, kPresetLast},
        {0x75C408CA, 0x75C408CA, 0, kKXWinMsgNotify, kKXWinNotifyBtnClick, kFrameCloseButtonID, kPresetChoiceCancel,
         0},
        {0x75C408CA, 0x75C408CA, 0, kKXWinMsgNotify, kKXWinNotifyBtnClick, kPresetCancelID, kPresetChoiceCancel, 0},
        {kPresetLast + 1, kPresetFirst, 0, kKXWinMsgKeyDown, 0x1B, 0, kPresetChoiceCancel, 0},
        // OK answers the group's selection even when it is none of the five.
        {0x75C408CB, 0x75C408CB, kPresetLast + 1, kKXWinMsgNotify, kKXWinNotifyBtnClick, kPresetOKButtonID,
         kPresetChoiceOK, kPresetLast + 1},
    };
    for (const Case& c : cases) {
        mSelect = c.select;
        bool sent = false;
        uint32_t shown = 0;
        int ticks = 0;
        // RunChoice does not return until the dialog ends, so the callback has to find the dialog,
        // read it and end it from inside the loop.
        OnEachTick([&] {
            cKXWin* dialog = Dialog();
            if (dialog != nullptr)
                mModal = dialog;
            // A dialog that never shows must not hang the test.
            if (++ticks > 50 && mModal != nullptr)
                mMgr->PostOSMessage(kKXWinMsgModalDone, reinterpret_cast<uintptr_t>(mModal), 1);
            if (sent || dialog == nullptr)
                return;
            // Set before the message goes out, so that a tick during its handling could not send a
            // second one.
            sent = true;
            shown = Selected(dialog);
            mMgr->SendWindowMessage(dialog, c.type, c.p1, c.p2, 0);
        });
        // A start value that no case expects: the cancelling cases must overwrite it with 0, not
        // leave it alone.
        uint32_t choice = 0x1234;
        EXPECT_EQ(mHandler->RunChoice(c.current, &choice), c.result) << std::hex << c.current;
        // The callback holds references to this round's locals and must be gone before they are.
        OnEachTick(nullptr);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(choice, c.choice);
        EXPECT_EQ(Dialog(), nullptr);
    }
    // Each run has to give back the references it took; only the fixture's own is left.
    EXPECT_EQ(mHandler->GetRefCount(), 1u);
}

TEST_F(PresetChoiceTest, ItIsBuiltCentredWithItsParts)
{
    // Both strings are put before the dialog is made. The first has 13 letters and blanks, which
    // sets the text width expected below.
    PutString(kEditorStringGroup, 0x1E0, "Choose a size");
    PutString(kEditorStringGroup, 0x1A8, "New building");
    cKXWin* window = Shown(0x75C408CB);
    EXPECT_STREQ(window->GetCaption().CStr(), "New building");
    for (uint32_t id : {kPresetOKButtonID, kPresetGroupID, kPresetTextID, kPresetStripID})
        EXPECT_NE(window->FindChild(id), nullptr) << std::hex << id;
    EXPECT_EQ(Selected(window), 0x75C408CBu);
    // The text's own margins of 2 on each side.
    EXPECT_EQ(window->FindChild(kPresetTextID)->GetWidth(), 13 * kAdvance + 4);
    // Centred on the root.
    EXPECT_EQ(window->GetLeft(), (800 - window->GetWidth()) / 2);
    EXPECT_EQ(window->GetTop(), (600 - window->GetHeight()) / 2);
}

TEST_F(PresetChoiceTest, LimitsFollowTheChildrenAndStopAt640By480)
{
    // The round without text comes first, because the string, once put, stays for the rest of the
    // test.
    for (bool withText : {false, true}) {
        if (withText)
            PutString(kEditorStringGroup, 0x1E0, std::string(200, 'w'));  // 1200 wide
        cKXWin* window = Shown(kPresetFirst);
        cKXWin* text = window->FindChild(kPresetTextID);
        cKXWin* group = window->FindChild(kPresetGroupID);
        ASSERT_EQ(text != nullptr, withText);
        ASSERT_NE(group, nullptr);
        // The array holds minimum width and height, then maximum width and height. The handler
        // raises the first two and lowers the last two.
        int32_t limits[4] = {0, 0, 65535, 65535};
        EXPECT_TRUE(mHandler->DoMessage(window, kMsgHandlerDialogGetSizeLimits, reinterpret_cast<uintptr_t>(limits),
                                        0, 0));
        const int32_t th = withText ? text->GetHeight() + 4 : 0;
        cKXWin* ok = window->FindChild(kPresetOKButtonID);
        ASSERT_NE(ok, nullptr);
        // The widest child plus 4 on each side. The long text of 1200 with its margins is 1204, so
        // the minimum is at least 1212, above the maximum of 640, and is not cut down to it.
        EXPECT_EQ(limits[0], std::max({withText ? text->GetWidth() : 0, group->GetWidth(), ok->GetWidth()}) + 8);
        EXPECT_EQ(limits[1], th + 4 + group->GetHeight() + 12 + 20 + 4);
        EXPECT_EQ(limits[2], 640);
        EXPECT_EQ(limits[3], 480);
        // A minimum already larger stays.
        int32_t larger[4] = {2000, 900, 65535, 65535};
        mHandler->DoMessage(window, kMsgHandlerDialogGetSizeLimits, reinterpret_cast<uintptr_t>(larger), 0, 0);
        EXPECT_EQ(larger[0], 2000);
        EXPECT_EQ(larger[1], 900);
        EXPECT_FALSE(mHandler->DoMessage(window, kMsgHandlerDialogGetSizeLimits, 0, 0, 0));

        // A client area away from the origin, so that offsets left out would show. The button ends
        // 4 inside the right and bottom edges: 310 - 4 = 306, 220 - 4 = 216, and its height of 20
        // puts the top at 196.
        const cKXRect client{10, 20, 310, 220};
        EXPECT_TRUE(mHandler->DoMessage(window, kMsgHandlerDialogLayout, reinterpret_cast<uintptr_t>(&client), 0, 0));
        if (withText) {
            EXPECT_EQ(text->GetLeft(), 10);
            EXPECT_EQ(text->GetTop(), 24);
        }
        EXPECT_EQ(group->GetLeft(), 10 + (300 - group->GetWidth()) / 2);
        EXPECT_EQ(group->GetTop(), 24 + th);
        EXPECT_EQ(*ok->GetAreaRect(), (cKXRect{306 - ok->GetWidth(), 196, 306, 216}));
        EXPECT_EQ(*window->FindChild(kPresetStripID)->GetAreaRect(), (cKXRect{5, 192, 310, 220}));
        // Shown overwrites mWindow in the next round, so this window is let go here, and the null
        // keeps TearDown from releasing it again.
        Root()->DestroyChild(mWindow);
        mWindow->Release();
        mWindow = nullptr;
    }
}

TEST_F(PresetChoiceTest, OtherMessagesAndIdsAreNotItsOwn)
{
    cKXWin* window = Shown(kPresetFirst);
    // An unknown sender, a wrong code from the OK button and a layout without a rectangle are each
    // declined.
    EXPECT_FALSE(mHandler->DoMessage(window, kKXWinMsgNotify, kKXWinNotifyBtnClick, 0x77, 0));
    EXPECT_FALSE(mHandler->DoMessage(window, kKXWinMsgNotify, kKXWinNotifyGroupSelect, kPresetOKButtonID, 0));
    EXPECT_FALSE(mHandler->DoMessage(window, kMsgHandlerDialogLayout, 0, 0, 0));
    EXPECT_TRUE(mHandler->DoMessage(window, kMsgHandlerDialogDestroy, 0, 0, 0));
    EXPECT_FALSE(mHandler->CreateWindow(nullptr));
}

}  // namespace
