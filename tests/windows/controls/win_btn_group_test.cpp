// The button group: radio selection and its note, adding and removing
// buttons, the column layout, colours and enabling, drawing and the style
// builder.
#include <gtest/gtest.h>

#include "graphics/text/font.h"
#include "graphics/text/scalable_font.h"
#include "tests/graphics/font_support.h"
#include "tests/support/table_slots.h"
#include "tests/windows/control_fixture.h"
#include "windows/controls/win_btn.h"
#include "windows/controls/win_btn_group.h"
#include "windows/core/win_style.h"
#include "windows/controls/win_text.h"

namespace travonel_test {
namespace {

// Fixture for the group tests. Make builds a group with id 7 inside the owner, and the tests then
// look at it from two sides: through its children, found by id, and through the notes that reach
// the owner.
class cBtnGroup : public cControlTest {
protected:
    // A group (id 7) in the owner, the test font as style font 2.
    cKXWinBtnGroup* Make(cKXRect area = {0, 0, 200, 128}, uint32_t mode = kKXBtnGroupColumns)
    {
        StartControls();
        // The font must be in the style before AddChild, because adding the group is what
        // initialises it, and InitNeedsTheGroupFont shows that this fails without one.
        mStyle->SetFont(kKXStyleFontGroup, mFont);
        cKXWinBtnGroup* g = new cKXWinBtnGroup();
        g->SetID(7);
        g->SetCaption(cWQString("Group"));
        // The column limit starts as the height of the area, 128 - 0 = 128 by default, so both
        // describe the same box.
        g->SetLayout(mode, area.bottom - area.top);
        g->SetAreaRect(area);
        EXPECT_TRUE(mOwner->AddChild(g));
        // This drops only the notes already recorded. Anything still posted arrives later, so
        // tests that count notes first call TakeNotesOfGroup once their buttons are in.
        mNotes.clear();
        return g;
    }
    static cKXWinBtn* Button(cKXWinBtnGroup* g, uint32_t id)
    {
        // The cast is unchecked, so id must name a button and not the title, which is a text
        // window. An unknown id gives null.
        return static_cast<cKXWinBtn*>(g->FindChild(id));
    }
    static bool Add(cKXWinBtnGroup* g, uint32_t id, const char* caption = "B")
    {
        // The result of AddButton is passed on, so that tests can assert refusals as well as
        // successes.
        return g->AddButton(id, cWQString(caption), 0, nullptr, nullptr);
    }
    // Delivers posted notes twice: a click reaches the group, whose select
    // note then reaches the owner.
    std::vector<cKXMessage> TakeNotesOfGroup()
    {
        mMgr->ProcessPostedMessages();
        mMgr->ProcessPostedMessages();
        std::vector<cKXMessage> notes;
        for (const cKXMessage& m : mNotes) {
            // Clicks send the owner's side other notes too; only the group's select note is
            // counted here.
            if (m.param1 == kKXWinNotifyGroupSelect)
                notes.push_back(m);
        }
        // Everything is cleared, including the notes filtered out above, so each call reports only
        // what came since the one before.
        mNotes.clear();
        return notes;
    }
};

TEST_F(cBtnGroup, InitNeedsTheGroupFont)
{
    StartControls();
    cKXWinBtnGroup* g = new cKXWinBtnGroup();
    // The test's own reference keeps the group alive after the refused AddChild, so that IsCreated
    // can still be asked. The Release at the end gives it back.
    g->AddRef();
    EXPECT_FALSE(mOwner->AddChild(g));
    EXPECT_FALSE(g->IsCreated());
    g->Release();
}

TEST_F(cBtnGroup, InitMakesTheTitleWithTheCaption)
{
    cKXWinBtnGroup* g = Make();
    cKXWin* title = g->FindChild(kKXIDBtnGroupTitle);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetCaption(), "Group");
    EXPECT_EQ(g->GetTitleFont(), mFont);
    EXPECT_EQ(g->GetButtonFont(), mFont);
    // The title sits 4 pixels in from the left and the top, the same 4 that the column layout uses
    // as its margin.
    EXPECT_EQ(title->GetLeft(), 4);
    EXPECT_EQ(title->GetTop(), 4);
    // A new caption reaches the title, which keeps its size.
    const int32_t width = title->GetWidth();
    g->SetCaption(cWQString("A much longer caption"));
    EXPECT_EQ(title->GetCaption(), "A much longer caption");
    EXPECT_EQ(title->GetWidth(), width);
    // Switching the title off destroys it; on makes it again.
    g->SetFlags(kKXBtnGroupTitle, false);
    EXPECT_EQ(g->FindChild(kKXIDBtnGroupTitle), nullptr);
    g->SetFlags(kKXBtnGroupTitle, true);
    EXPECT_NE(g->FindChild(kKXIDBtnGroupTitle), nullptr);
}

TEST_F(cBtnGroup, AddButtonRefusesZeroAndTakenIds)
{
    cKXWinBtnGroup* g = Make();
    // Counted after Make, so the title is already included. Of the four calls below only the first
    // one with id 10 may add a child.
    const uint32_t before = g->GetChildCount();
    // Zero is what GetSelection returns when nothing is selected, so a button with that id could
    // not be told from no selection.
    EXPECT_FALSE(Add(g, 0));
    EXPECT_TRUE(Add(g, 10));
    EXPECT_FALSE(Add(g, 10));
    // The title is a child like the buttons, so its id counts as taken.
    EXPECT_FALSE(Add(g, kKXIDBtnGroupTitle));
    EXPECT_EQ(g->GetChildCount(), before + 1);
    cKXWinBtn* b = Button(g, 10);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->IsOn());
    EXPECT_TRUE(b->TestState(kKXBtnCaptionShown));
    EXPECT_EQ(b->GetFontPtr(), mFont);
    EXPECT_EQ(b->GetDrawStyle(), 7u);
    EXPECT_EQ(g->GetSelection(), 0u);
    void* part = nullptr;
    EXPECT_TRUE(g->QueryButton(10, &part));
    // A successful query hands out a reference that the caller must release. The failed query for
    // 11 below leaves nothing to release.
    static_cast<cKXWinBtnInterface*>(part)->Release();
    EXPECT_FALSE(g->QueryButton(11, &part));
}

TEST_F(cBtnGroup, SelectTurnsOneButtonOnAndPostsTheNote)
{
    cKXWinBtnGroup* g = Make();
    ASSERT_TRUE(Add(g, 10));
    ASSERT_TRUE(Add(g, 11));
    // Empties the queue of whatever adding the buttons posted, so that the counts below belong to
    // Select alone.
    TakeNotesOfGroup();
    EXPECT_TRUE(g->Select(10));
    EXPECT_TRUE(Button(g, 10)->IsOn());
    std::vector<cKXMessage> notes = TakeNotesOfGroup();
    ASSERT_EQ(notes.size(), 1u);
    // The third field is the group's id, 7, and not that of the chosen button. A receiver has to
    // ask GetSelection which button it was.
    EXPECT_EQ(notes[0], (cKXMessage{kKXWinMsgNotify, kKXWinNotifyGroupSelect, 7, 0}));

    EXPECT_TRUE(g->Select(11));
    EXPECT_FALSE(Button(g, 10)->IsOn());
    EXPECT_TRUE(Button(g, 11)->IsOn());
    EXPECT_EQ(g->GetSelection(), 11u);
    // Two buttons changed state, 10 off and 11 on, yet the owner hears of it once.
    EXPECT_EQ(TakeNotesOfGroup().size(), 1u);

    // An id without a button: the selected one goes off, its id stays.
    EXPECT_FALSE(g->Select(99));
    EXPECT_FALSE(Button(g, 11)->IsOn());
    EXPECT_EQ(g->GetSelection(), 11u);
    EXPECT_TRUE(TakeNotesOfGroup().empty());
}

TEST_F(cBtnGroup, ClickingSelectsAgainEvenTheSelectedButton)
{
    cKXWinBtnGroup* g = Make();
    ASSERT_TRUE(Add(g, 10));
    ASSERT_TRUE(Add(g, 11));
    TakeNotesOfGroup();
    Button(g, 11)->Click(0);
    EXPECT_EQ(TakeNotesOfGroup().size(), 1u);
    EXPECT_EQ(g->GetSelection(), 11u);
    // The selection does not change this time, but the note is posted again and button 11 must
    // still be on afterwards, so a click in a group never leaves its button off.
    Button(g, 11)->Click(0);
    EXPECT_EQ(TakeNotesOfGroup().size(), 1u);
    EXPECT_TRUE(Button(g, 11)->IsOn());
    // The group leaves the toggled note unhandled and says so with false.
    EXPECT_FALSE(g->OnNotify(kKXWinNotifyBtnToggled, 10));
}

TEST_F(cBtnGroup, RemovingTheSelectionClearsIt)
{
    cKXWinBtnGroup* g = Make();
    ASSERT_TRUE(Add(g, 10));
    ASSERT_TRUE(Add(g, 11));
    // With 10 selected, removing 11 must leave the selection alone and removing 10 must set it
    // back to 0.
    g->Select(10);
    EXPECT_FALSE(g->RemoveButton(12));
    EXPECT_TRUE(g->RemoveButton(11));
    EXPECT_EQ(g->GetSelection(), 10u);
    EXPECT_TRUE(g->RemoveButton(10));
    EXPECT_EQ(g->GetSelection(), 0u);
    EXPECT_EQ(g->FindChild(10), nullptr);
    // RemoveButton works on the title as well, through its id.
    EXPECT_TRUE(g->RemoveButton(kKXIDBtnGroupTitle));
    EXPECT_EQ(g->FindChild(kKXIDBtnGroupTitle), nullptr);
    // Moving or sizing an id that is gone reports false and does nothing else.
    EXPECT_FALSE(g->MoveButton(10, 1, 1));
    EXPECT_FALSE(g->SizeButton(10, 1, 1));
}

TEST_F(cBtnGroup, ColumnsFillToTheLimitThenStartAgainAtTheTop)
{
    cKXWinBtnGroup* g = Make();
    // All captions are the same, so the size of button 10 measured below holds for the other five.
    for (uint32_t id = 10; id < 16; ++id)
        ASSERT_TRUE(Add(g, id, "Choice"));
    const int32_t th = g->FindChild(kKXIDBtnGroupTitle)->GetHeight();
    const int32_t bh = Button(g, 10)->GetHeight();
    const int32_t bw = Button(g, 10)->GetWidth();
    // The first button starts below a margin of 4, the title and a gap of 4.
    const int32_t y0 = 2 * 4 + th;
    // Five buttons end exactly at the limit (height - 4); the sixth opens a column.
    const int32_t height = y0 + 5 * bh + 4;
    // With a title 12 high and buttons 16 high, for example, y0 is 20 and height is 20 + 80 + 4 =
    // 104. The fifth button ends at 100, exactly the limit, while a sixth would end at 116.
    g->SetArea(0, 0, 400, height);
    // Resizing replaces the column limit of 128 that Make gave to SetLayout.
    EXPECT_EQ(g->GetColumnHeight(), height);
    EXPECT_EQ(g->GetHeight(), height);
    for (uint32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Button(g, 10 + i)->GetLeft(), 4);
        EXPECT_EQ(Button(g, 10 + i)->GetTop(), y0 + static_cast<int32_t>(i) * bh);
    }
    // The second column starts after the left margin, the width of the first column and a gap of
    // 4.
    EXPECT_EQ(Button(g, 15)->GetLeft(), 4 + 4 + bw);
    EXPECT_EQ(Button(g, 15)->GetTop(), y0);

    cKXRect range;
    ASSERT_TRUE(g->GetSizeRange(&range));
    // The range keeps the smallest size in left and top and the largest in right and bottom. The
    // smallest width holds two columns with 4 pixels before, between and after them.
    EXPECT_EQ(range, (cKXRect{4 + bw + 4 + bw + 4, y0 + 5 * bh + 4, 0xffff, 0xffff}));
    // Narrower than the range: the width is clamped to its minimum.
    g->SetArea(0, 0, 10, height);
    EXPECT_EQ(g->GetWidth(), range.left);
}

TEST_F(cBtnGroup, PressedButtonsGoLastInTheNextLayout)
{
    cKXWinBtnGroup* g = Make();
    ASSERT_TRUE(Add(g, 10, "A"));
    ASSERT_TRUE(Add(g, 11, "B"));
    ASSERT_TRUE(Add(g, 12, "C"));
    g->SetArea(0, 0, 200, 200);
    const int32_t top = Button(g, 10)->GetTop();
    EXPECT_LT(top, Button(g, 11)->GetTop());
    EXPECT_LT(Button(g, 11)->GetTop(), Button(g, 12)->GetTop());
    // As a press raises a button that takes part in the z-order.
    Button(g, 11)->SetFlag(kKXWinFlagZOrder, true);
    ASSERT_TRUE(g->BringChildToFront(Button(g, 11)));
    // One pixel taller than before, so that the area really changes and the buttons are laid out
    // again, now in the order 10, 12, 11.
    g->SetArea(0, 0, 200, 201);
    EXPECT_EQ(Button(g, 10)->GetTop(), top);
    EXPECT_LT(Button(g, 10)->GetTop(), Button(g, 12)->GetTop());
    EXPECT_LT(Button(g, 12)->GetTop(), Button(g, 11)->GetTop());
}

TEST_F(cBtnGroup, FreeLayoutLeavesButtonsAndTakesTheExtent)
{
    cKXWinBtnGroup* g = Make({0, 0, 50, 50}, kKXBtnGroupFree);
    ASSERT_TRUE(Add(g, 10));
    EXPECT_TRUE(g->MoveButton(10, 30, 40));
    EXPECT_TRUE(g->SizeButton(10, 20, 20));
    // In the free mode a new area must not move the buttons, which is what the two position checks
    // after it show.
    g->SetArea(0, 0, 300, 300);
    EXPECT_EQ(Button(g, 10)->GetLeft(), 30);
    EXPECT_EQ(Button(g, 10)->GetTop(), 40);
    cKXRect range;
    ASSERT_TRUE(g->GetSizeRange(&range));
    // The width is read back instead of being taken as 20, because a button may hold the size it
    // is given to its own limits. At 20 wide the minimum would be 30 + 20 + 4 = 54.
    EXPECT_EQ(range.left, 30 + Button(g, 10)->GetWidth() + 4);
    EXPECT_EQ(range.top, 40 + Button(g, 10)->GetHeight() + 4);
}

TEST_F(cBtnGroup, SettersAndTheirBounds)
{
    cKXWinBtnGroup* g = Make();
    EXPECT_FALSE(g->SetColor(5, 1));
    EXPECT_TRUE(g->SetLayout(0, -3));
    // A height of -3 is accepted but raised to 1, so the limit stays positive.
    EXPECT_EQ(g->GetColumnHeight(), 1);
    EXPECT_TRUE(g->SetSpacing(2, 3));
    uint32_t h = 0, v = 0;
    EXPECT_TRUE(g->GetSpacing(&h, &v));
    EXPECT_EQ(h, 2u);
    EXPECT_EQ(v, 3u);
    // TestFlags is true when at least one of the given bits is set: the title is on and the fill
    // is off, so the pair passes and the fill alone does not.
    EXPECT_TRUE(g->TestFlags(kKXBtnGroupTitle | kKXBtnGroupFill));
    EXPECT_FALSE(g->TestFlags(kKXBtnGroupFill));
    // A reset takes the font's first colour.
    EXPECT_TRUE(g->SetColor(2, 0x1234));
    // Setting colour 2 also raises a flag that marks it as chosen, and the reset has to clear that
    // flag along with the value.
    EXPECT_TRUE(g->TestFlags(kKXBtnGroupNormalColor));
    EXPECT_TRUE(g->ResetColor(2));
    EXPECT_EQ(g->GetColor(2), mFont->GetColor());
    EXPECT_FALSE(g->TestFlags(kKXBtnGroupNormalColor));
    EXPECT_FALSE(g->ResetColor(5));
}

TEST_F(cBtnGroup, ButtonCaptionColoursFollowTheGroup)
{
    cKXWinBtnGroup* g = Make();
    ASSERT_TRUE(Add(g, 10));
    cKXWinBtn* b = Button(g, 10);
    EXPECT_EQ(b->GetColor(0), kKXColorUnset);  // the font's own colours
    // Colour 3 of the group feeds colours 2 and 3 of each button and leaves colour 0 unset.
    g->SetColor(3, 0x07E0);
    EXPECT_EQ(b->GetColor(0), kKXColorUnset);
    EXPECT_EQ(b->GetColor(2), 0x07E0u);
    EXPECT_EQ(b->GetColor(3), 0x07E0u);
    // Giving the group the font's own colour counts as having none, so the button goes back to
    // unset and draws with the colours of the font.
    g->SetColor(3, mFont->GetColor());
    EXPECT_EQ(b->GetColor(2), kKXColorUnset);
}

TEST_F(cBtnGroup, DisablingReachesButtonsAndSwitchesTheTitleColourWhenItDiffers)
{
    cKXWinBtnGroup* g = Make();
    ASSERT_TRUE(Add(g, 10));
    auto* title = static_cast<cKXWinText*>(g->FindChild(kKXIDBtnGroupTitle));
    uint32_t colour = 0;
    title->GetTextColor(&colour);
    const uint32_t own = colour;
    EXPECT_EQ(own, mFont->GetColor());
    // Colour 1 the font's own: the title keeps its colour.
    g->SetFlag(kKXWinFlagEnabled, false);
    EXPECT_FALSE(Button(g, 10)->IsEnabled());
    title->GetTextColor(&colour);
    EXPECT_EQ(colour, own);
    // Set while the group is disabled, the colour has to reach the title at once, without another
    // change of state.
    g->SetColor(1, 0x001F);
    title->GetTextColor(&colour);
    EXPECT_EQ(colour, 0x001Fu);
    g->SetFlag(kKXWinFlagEnabled, true);
    EXPECT_TRUE(Button(g, 10)->IsEnabled());
    title->GetTextColor(&colour);
    EXPECT_EQ(colour, 0x001Fu);  // colour 0 is the font's: kept
}

TEST_F(cBtnGroup, DrawsTheFillAndTheFourFrameEdges)
{
    cKXWinBtnGroup* g = Make({0, 0, 40, 30}, kKXBtnGroupFree);
    g->SetFlags(kKXBtnGroupTitle, false);
    g->SetArea(0, 0, 40, 30);
    g->SetFlags(kKXBtnGroupFill, true);
    g->SetBackColorNative(0x0101);
    g->SetFrameColors(0x1000, 0x2000, 0x3000, 0x4000);
    // The group draws into a buffer of its own, which is what makes its pixels readable below.
    ASSERT_TRUE(g->SetBuffered(true));
    ASSERT_TRUE(g->Draw());
    const std::vector<uint32_t> px = ReadPixels(g->GetOwnBuffer());
    // The size is read back because it is also the row length of px, and the group's size range
    // may hold it above what was asked.
    const int32_t w = g->GetWidth();
    const int32_t h = g->GetHeight();
    // Pixels lie row by row: in a group 40 wide, (39, 15) is entry 15 * 40 + 39 = 639.
    auto at = [&](int32_t x, int32_t y) { return px[static_cast<size_t>(y * w + x)]; };
    EXPECT_EQ(at(w / 2, h / 2), 0x0101u);
    // Each edge is sampled at its middle, away from the corners where two edges meet. The colours
    // were given in the order left, top, right, bottom.
    EXPECT_EQ(at(0, h / 2), 0x1000u);
    EXPECT_EQ(at(w / 2, 0), 0x2000u);
    EXPECT_EQ(at(w - 1, h / 2), 0x3000u);
    EXPECT_EQ(at(w / 2, h - 1), 0x4000u);
}

TEST_F(cBtnGroup, StyleBuilderMakesAFramedTitledGroup)
{
    StartControls();
    mStyle->SetFont(kKXStyleFontGroup, mFont);
    const cKXRect area{10, 20, 110, 70};
    KXStyleControl* made = mStyle->CreateButtonGroup(5, "Size", &area);
    ASSERT_NE(made, nullptr);
    // The builder returns the control part, so the window is reached through the group's interface
    // and then cast down.
    auto* g = static_cast<cKXWinBtnGroup*>(static_cast<cKXWinBtnGroupInterface*>(made)->GetWindow());
    EXPECT_EQ(g->GetID(), 5u);
    EXPECT_EQ(g->GetCaption(), "Size");
    EXPECT_EQ(g->GetLeft(), 10);
    EXPECT_EQ(g->GetTop(), 20);
    EXPECT_TRUE(g->TestFlags(kKXBtnGroupTitle));
    EXPECT_FALSE(g->TestFlags(kKXBtnGroupFill));
    EXPECT_TRUE(g->TestFlags(kKXBtnGroupFrame));
    EXPECT_EQ(g->GetLayoutMode(), kKXBtnGroupColumns);
    // The limit comes from the height of the area, 70 - 20 = 50.
    EXPECT_EQ(g->GetColumnHeight(), 50);
    const uint16_t dark = mStyle->GetColorNative(kKXStyleColorDarkEdge);
    const uint16_t light = mStyle->GetColorNative(kKXStyleColorLightEdge);
    const uint16_t* frame = g->GetFrameColors();
    EXPECT_EQ(frame[0], dark);
    EXPECT_EQ(frame[1], dark);
    EXPECT_EQ(frame[2], light);
    EXPECT_EQ(frame[3], dark);
    EXPECT_TRUE(mOwner->AddChild(g));
    // The builder's reference belongs to the caller. It is dropped only after the owner has taken
    // the group.
    made->Release();

    KXStyleControl* plain = mStyle->CreateButtonGroup(6, nullptr, nullptr);
    ASSERT_NE(plain, nullptr);
    auto* p = static_cast<cKXWinBtnGroup*>(static_cast<cKXWinBtnGroupInterface*>(plain)->GetWindow());
    // Without an area the builder falls back to a column limit of 128.
    EXPECT_EQ(p->GetColumnHeight(), 128);
    plain->Release();
}

TEST_F(cBtnGroup, TheInterfacePartFollowsTheWindowInSlotOrder)
{
    cKXWinBtnGroup* g = Make();
    ASSERT_TRUE(Add(g, 10));
    ASSERT_TRUE(g->Select(10));
    void* face = Face(g, kKXIIDWinBtnGroup);
    // The interface is a separate part inside the group, so its address differs from that of the
    // window.
    ASSERT_NE(face, static_cast<void*>(g));
    // CallSlot calls by position in the function table, so these numbers pin the order of the
    // virtual methods. Inserting or moving one ahead of them breaks callers that rely on the
    // slots.
    EXPECT_EQ(CallSlot<cKXWin*>(face, 4), static_cast<cKXWin*>(g));
    EXPECT_EQ(CallSlot<uint32_t>(face, 13), 10u);  // GetSelection
    g->Release();
}

}  // namespace
}  // namespace travonel_test
