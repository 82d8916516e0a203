// The combo box on a running program: its text field and button, the
// selection rules and keys, the drop-down list through the modal loop, the
// size limits and the button strip.
#include <string>
#include <vector>

#include "graphics/buffers/buffer.h"
#include "tests/graphics/font_support.h"
#include "tests/windows/controls/list_fixture.h"
#include "windows/controls/win_combo_box.h"
#include "windows/core/win_style.h"

namespace travonel_test {
namespace {

constexpr uint32_t kComboId = 88;
const std::string kChosen = "w500 notify 11 88";

class cComboBox : public cListTest {
protected:
    cKXWinComboBox* MakeCombo(std::vector<const char*> items = {"one", " two ", "three"})
    {
        cKXWinComboBox* combo = new cKXWinComboBox(true);
        combo->SetID(kComboId);
        combo->SetFont(mFont);
        combo->SetAreaRect({50, 40, 250, 60});
        for (const char* s : items)
            combo->InsertString(cWQString(s), -2);
        EXPECT_TRUE(mOwner->AddChild(combo));
        mLog.clear();
        return combo;
    }
    std::string FieldText(cKXWinComboBox* combo)
    {
        cWQString text;
        cKXWinTextFieldInterface* field = combo->GetTextFieldWindow();
        if (field == nullptr)
            return "<no field>";
        field->GetText(text);
        return text.Std();
    }
    void Key(cKXWin* w, uint32_t key, uint32_t modifiers = 0) { w->DoMessage({kKXWinMsgKeyDown, key, modifiers, 0}); }
    // Opens the list with Alt+Down; act runs on the first tick of the loop
    // with the open list.
    void OpenAndAct(cKXWinComboBox* combo, const std::function<void(cKXWinListBox*)>& act)
    {
        bool done = false;
        OnEachTick([&] {
            if (done)
                return;
            done = true;
            cKXWinListBox* list = static_cast<cKXWinListBox*>(Root()->FindChild(kKXIDComboList));
            ASSERT_NE(list, nullptr);
            act(list);
        });
        Key(combo, 0x28, kKXWinModAlt);
        OnEachTick(nullptr);
        EXPECT_TRUE(done);
    }
};

TEST_F(cComboBox, HasAFieldAndAButtonAndKeepsItsMinimumSize)
{
    cKXWinComboBox* combo = MakeCombo();
    cKXWin* field = combo->FindChild(kKXIDComboTextField);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(*field->GetAreaRect(), (cKXRect{0, 0, 183, 20}));
    EXPECT_EQ(combo->GetButtonRect(), (cKXRect{184, 0, 200, 20}));
    int32_t w = 0, h = 0;
    combo->GetSizeLimits(&w, &h, nullptr, nullptr);
    // Button 16, gap 1, the field's margins 3 + 3 and its border 1 + 1; the
    // field's line of 10 plus its border.
    EXPECT_EQ(w, 25);
    EXPECT_EQ(h, 12);
    combo->SetSize(5, 5);
    EXPECT_EQ(combo->GetWidth(), 25);
    EXPECT_EQ(combo->GetHeight(), 12);
    EXPECT_EQ(combo->GetButtonRect(), (cKXRect{9, 0, 25, 12}));
    EXPECT_EQ(field->GetWidth(), 8);
}

TEST_F(cComboBox, SelectionFillsTheFieldAndNotifies)
{
    cKXWinComboBox* combo = MakeCombo();
    EXPECT_TRUE(combo->SetSelection(1, true));
    EXPECT_EQ(FieldText(combo), "two");
    EXPECT_EQ(TakeLog(), std::vector<std::string>{kChosen});
    EXPECT_TRUE(combo->SetSelection(1, true));  // again: notified again
    EXPECT_EQ(TakeLog(), std::vector<std::string>{kChosen});
    for (int32_t bad : {-1, 3, -7}) {
        EXPECT_FALSE(combo->SetSelection(bad, true)) << bad;
        EXPECT_EQ(combo->GetSelection(), 1);
    }
    EXPECT_TRUE(TakeLog().empty());

    // Removing and clearing leave the index and the field alone.
    EXPECT_TRUE(combo->RemoveItemAt(0));
    EXPECT_EQ(combo->GetSelection(), 1);
    EXPECT_FALSE(combo->RemoveItemAt(2));
    EXPECT_FALSE(combo->RemoveItemAt(-1));
    EXPECT_FALSE(combo->InsertString(cWQString("x"), -3));
    combo->Clear();
    EXPECT_EQ(combo->GetSelection(), -1);
    EXPECT_EQ(FieldText(combo), "two");
}

TEST_F(cComboBox, UpAndDownStepAndStopAtTheEnds)
{
    cKXWinComboBox* combo = MakeCombo();
    Key(combo, 0x26);  // no selection: Up refuses
    EXPECT_EQ(combo->GetSelection(), -1);
    combo->SetSelection(0, false);
    Key(combo, 0x26);
    EXPECT_EQ(combo->GetSelection(), 0);
    EXPECT_TRUE(TakeLog().empty());
    Key(combo, 0x28);
    Key(combo, 0x28);
    EXPECT_EQ(combo->GetSelection(), 2);
    EXPECT_EQ(FieldText(combo), "three");
    Key(combo, 0x28);
    EXPECT_EQ(combo->GetSelection(), 2);
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{kChosen, kChosen}));
    Key(combo, 0x1B);  // other keys go to the owner
    EXPECT_EQ(TakeLog(), std::vector<std::string>{"w500 keydown 27 0"});
    // Enter in the field: the owner hears 0xB, the selection stays.
    combo->DoMessage({kKXWinMsgNotify, kKXWinNotifyTextEnter, 0, 0});
    EXPECT_EQ(TakeLog(), std::vector<std::string>{kChosen});
    EXPECT_EQ(combo->GetSelection(), 2);
}

TEST_F(cComboBox, AltDownOpensTheListBelowAndTakesTheChoice)
{
    cKXWinComboBox* combo = MakeCombo();
    combo->SetSelection(0, false);
    cKXRect area;
    int32_t listSelection = -5;
    bool captured = false, refused = false, frameOpen = false;
    OpenAndAct(combo, [&](cKXWinListBox* list) {
        list->GetScreenArea(&area);
        listSelection = list->GetSelection();
        captured = list->HasCapture();
        frameOpen = combo->IsDroppedDown() && combo->GetFrameX() == 32;
        refused = combo->SetFlag(kKXWinFlagEnabled, false) == 0 && combo->IsEnabled();
        Key(list, 0x28);
        Key(list, 0x0D);
    });
    // Just below the combo box, as wide, three rows of 10 plus the margins.
    EXPECT_EQ(area, (cKXRect{50, 60, 250, 60 + 30}));
    EXPECT_EQ(listSelection, 0);
    EXPECT_TRUE(captured);
    EXPECT_TRUE(frameOpen);
    EXPECT_TRUE(refused);
    EXPECT_EQ(combo->GetSelection(), 1);
    EXPECT_EQ(FieldText(combo), "two");
    EXPECT_EQ(TakeLog(), std::vector<std::string>{kChosen});
    EXPECT_FALSE(combo->IsDroppedDown());
    EXPECT_EQ(combo->GetFrameX(), 16);
    EXPECT_EQ(Root()->FindChild(kKXIDComboList), nullptr);

    // A press outside the list changes nothing and tells nobody.
    OpenAndAct(combo, [](cKXWinListBox* list) {
        list->DoMessage({kKXWinMsgLeftButtonDown, KXWinPointWord(-10), KXWinPointWord(5), kKXWinBtnLeft});
    });
    EXPECT_EQ(combo->GetSelection(), 1);
    EXPECT_TRUE(TakeLog().empty());
    // Choosing the selected item notifies once more.
    OpenAndAct(combo, [](cKXWinListBox* list) {
        list->DoMessage({kKXWinMsgLeftButtonDown, KXWinPointWord(10), KXWinPointWord(15), kKXWinBtnLeft});
    });
    EXPECT_EQ(TakeLog(), std::vector<std::string>{kChosen});
}

TEST_F(cComboBox, DestroyedWhileTheListIsOpenItEndsTheLoopSafely)
{
    // A handler inside the loop destroys the combo box itself, or the window
    // that holds it; the choice made afterwards reaches no freed memory.
    for (bool whole : {false, true}) {
        SCOPED_TRACE(whole ? "its owner" : "the combo box");
        cKXWin* parent = mOwner;
        if (whole) {
            auto* dialog = new cRecordingWin(mMgr, &mLog, 600);
            dialog->SetAreaRect({0, 0, 400, 300});
            ASSERT_TRUE(Root()->AddChild(dialog));
            parent = dialog;
        }
        cKXWinComboBox* combo = new cKXWinComboBox(true);
        combo->SetID(kComboId);
        combo->SetFont(mFont);
        combo->SetAreaRect({50, 40, 250, 60});
        combo->InsertString(cWQString("one"), -2);
        combo->InsertString(cWQString("two"), -2);
        ASSERT_TRUE(parent->AddChild(combo));
        OpenAndAct(combo, [&](cKXWinListBox* list) {
            mMgr->DestroyWindow(whole ? parent : combo);
            Key(list, 0x28);
            Key(list, 0x0D);
        });
        EXPECT_FALSE(mMgr->IsWindow(combo));
        EXPECT_EQ(Root()->FindChild(kKXIDComboList), nullptr);
        mLog.clear();
    }
}

TEST_F(cComboBox, ButtonStripFramesFollowTheState)
{
    cKXWinComboBox* combo = MakeCombo();
    cBufferPtr strip = MakeTarget(64, 14, 0);
    ASSERT_NE(strip, nullptr);
    combo->SetButtonImage(strip.get(), nullptr);
    EXPECT_EQ(combo->GetButtonRect().right - combo->GetButtonRect().left, 16);
    EXPECT_EQ(combo->GetButtonRect().bottom - combo->GetButtonRect().top, 14);
    EXPECT_EQ(combo->GetFrameX(), 16);
    combo->SetFlag(kKXWinFlagEnabled, false);
    EXPECT_EQ(combo->GetFrameX(), 0);
    EXPECT_FALSE(combo->FindChild(kKXIDComboTextField)->IsEnabled());
    const cKXRect part{8, 0, 40, 10};
    combo->SetButtonImage(strip.get(), &part);
    EXPECT_EQ(combo->GetButtonRect().right - combo->GetButtonRect().left, 8);
    combo->SetFlag(kKXWinFlagEnabled, true);
    EXPECT_EQ(combo->GetFrameX(), 16);
    combo->Shutdown();  // gives the strip back before it goes
}

TEST_F(cComboBox, ButtonWithoutImageIsARaisedBox)
{
    cKXWinComboBox* combo = MakeCombo();
    const uint32_t face = KXGetWinStyle()->GetColorNative(kKXStyleColorFace);
    Paint(0);
    EXPECT_EQ(Pixel(50 + 192, 40 + 10), face);
    EXPECT_NE(Pixel(50 + 184, 40), face);  // the lit edge
    EXPECT_NE(Pixel(50 + 199, 59), face);  // the shaded edge
    (void)combo;
}

}  // namespace
}  // namespace travonel_test
