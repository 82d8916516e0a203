// The column list: column widths, rows of wrapped labels and values, the
// scroll bar that comes and goes, scrolling, selection, keys and the double
// click under a hand-stepped clock.
#include <gtest/gtest.h>

#include "graphics/text/font.h"
#include "tests/graphics/font_support.h"
#include "tests/support/table_slots.h"
#include "tests/windows/controls/slider_fixture.h"
#include "windows/controls/win_column_list.h"
#include "windows/controls/win_list_box.h"
#include "windows/controls/win_scroll_bar.h"
#include "windows/core/win_style.h"

namespace travonel_test {
namespace {

// Fixture for the column list. Row height depends on the test font, so the tests give window
// heights in rows, through RowsHigh, and work out points from mLineHeight instead of fixed pixels.
// The list has id 4, the number that its notes carry.
class cColumnList : public cSliderTest {
protected:
    void TearDown() override
    {
        // The double-click time is shared by the whole process, so it is put back to 500 for the
        // tests that follow.
        KXSetDoubleClickTime(500);
        cSliderTest::TearDown();
    }
    cKXWinColumnList* Make(cKXRect area = {0, 0, 200, 100})
    {
        StartControls();
        // The font goes into the style before the list is placed, because the list takes its font
        // from there.
        mStyle->SetFont(kKXStyleFontDefault, mFont);
        // One row is as high as one line of this font; GetRowHeight confirms it in the first test.
        mLineHeight = mFont->GetCharHeight(0);
        cKXWinColumnList* list = Place(new cKXWinColumnList(), 4, area);
        return list;
    }
    // n items of one short row each.
    static void AddRows(cKXWinColumnList* list, int n)
    {
        // Both texts are short enough to stay on one row, so in these lists the item index and the
        // row index are equal. An index of -1 appends.
        for (int i = 0; i < n; ++i)
            list->AddItemDefault(cWQString("L" + std::to_string(i)), cWQString("v"), -1);
    }
    static cKXWin* Bar(cKXWinColumnList* list) { return list->FindChild(kKXIDColumnListScrollBar); }
    // Null when the list has no bar at the moment, so callers check Bar first.
    static cKXWinScrollBar* BarOf(cKXWinColumnList* list) { return static_cast<cKXWinScrollBar*>(Bar(list)); }
    // A height that shows exactly n rows.
    int32_t RowsHigh(int n) const { return n * mLineHeight; }

    int32_t mLineHeight = 0;
};

TEST_F(cColumnList, HalvesTheWidthIntoTwoColumns)
{
    cKXWinColumnList* list = Make({0, 0, 200, 100});
    // With the column at the middle, x = 100, the label gets 100 - 5 - 3 = 92 and the value 200 -
    // 3 - 100 = 97.
    EXPECT_EQ(list->GetLabelWidth(), 92);
    EXPECT_EQ(list->GetValueWidth(), 97);
    EXPECT_EQ(list->GetValueX(), list->GetDrawRectRef().left + 100);
    list->SetColumnX(60);
    EXPECT_EQ(list->GetLabelWidth(), 60 - 5 - 3);
    EXPECT_EQ(list->GetValueWidth(), 200 - 3 - 60);
    EXPECT_EQ(list->GetValueX(), list->GetDrawRectRef().left + 60);
    list->SetColumnX(2);  // no room for a label
    // 2 - 5 - 3 would be -6; the width is held at 0 instead of going negative.
    EXPECT_EQ(list->GetLabelWidth(), 0);
    EXPECT_EQ(list->GetRowHeight(), mLineHeight);
}

TEST_F(cColumnList, ValuesLineUpWithTheLastLabelRow)
{
    cKXWinColumnList* list = Make({0, 0, 200, 100});
    // Makes the label column 6 * 4 = 24 pixels wide, since 5 and 3 are taken off, so that a few
    // characters are enough to wrap.
    list->SetColumnX(3 + 5 + 6 * 4);
    const std::string many(40, 'x');
    // k is the number of x that fit on one label row. Using it for A and B as well relies on the
    // test font giving them the same width as x.
    const uint32_t k = mFont->FitLine(many.data(), 40, list->GetLabelWidth(), true);
    // At least two characters must fit, or the closing CC would itself be split and the label
    // would take four rows.
    ASSERT_GT(k, 1u);
    // A label of three rows with a one-line value: the value is in row 3.
    const std::string label = std::string(k, 'A') + std::string(k, 'B') + "CC";
    list->AddItemDefault(cWQString(label), cWQString("v"), -1);
    // A one-row label with a value of three lines.
    const int32_t valueChars = static_cast<int32_t>(mFont->FitLine(many.data(), 40, list->GetValueWidth(), true));
    // Two and a half lines of text need three rows: if 20 characters fit, the value has 20 * 2 +
    // 10 = 50.
    const std::string longValue(static_cast<size_t>(valueChars * 2 + valueChars / 2), 'x');
    list->AddItemDefault(cWQString("L"), cWQString(longValue), -1);
    const auto& rows = list->GetRows();
    // Three rows for each item. The number is asserted because the lines below index up to 5.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0].label, std::string(k, 'A'));
    EXPECT_EQ(rows[0].value, "");
    EXPECT_EQ(rows[1].label, std::string(k, 'B'));
    EXPECT_EQ(rows[1].value, "");
    EXPECT_EQ(rows[2].label, "CC");
    EXPECT_EQ(rows[2].value, "v");
    // A one-row label is its own last row, so the value starts beside it and runs on under empty
    // labels.
    EXPECT_EQ(rows[3].label, "L");
    EXPECT_EQ(rows[4].label, "");
    EXPECT_EQ(rows[5].label, "");
    uint32_t total = 0;
    // The exact break points are left open; what counts is that each row has some text and that
    // the lengths add up to the whole.
    for (size_t i = 3; i < 6; ++i) {
        EXPECT_NE(rows[i].value.Length(), 0u);
        total += rows[i].value.Length();
    }
    EXPECT_EQ(total, longValue.size());  // every byte on a row, none twice
}

TEST_F(cColumnList, EmptyTextsStillTakeARow)
{
    cKXWinColumnList* list = Make();
    list->AddItemDefault(cWQString(""), cWQString(""), -1);
    // An item without text keeps one row, so it is still drawn and can be selected.
    ASSERT_EQ(list->GetRowCount(), 1);
    EXPECT_EQ(list->GetRows()[0].label, "");
    EXPECT_EQ(list->GetRows()[0].value, "");
}

TEST_F(cColumnList, ItemsInsertAtIndexOrAppend)
{
    cKXWinColumnList* list = Make();
    // The calls are out of order on purpose: b, then a before it, c at the end and x before item 1
    // give a, x, b, c.
    list->AddItemDefault(cWQString("b"), cWQString("1"), 5);   // past the end: appended
    list->AddItemDefault(cWQString("a"), cWQString("0"), 0);   // the front
    list->AddItemDefault(cWQString("c"), cWQString("2"), -1);  // the end
    list->AddItemDefault(cWQString("x"), cWQString("9"), 1);   // before item 1
    cWQString label, value;
    const char* labels[] = {"a", "x", "b", "c"};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(list->GetItem(label, value, i));
        EXPECT_EQ(label, labels[i]);
    }
    EXPECT_FALSE(list->GetItem(label, value, 4));
    EXPECT_FALSE(list->GetItem(label, value, -1));
    EXPECT_FALSE(list->SetItemText(cWQString("z"), 4, 1));
    EXPECT_FALSE(list->SetItemColor(1, -1, 0));
    // The last argument picks the column: 1 is the label here, and 0 in the next call is the
    // value, as the two row checks show.
    EXPECT_TRUE(list->SetItemText(cWQString("z"), 1, 1));
    EXPECT_TRUE(list->SetItemColor(0x1234, 1, 0));
    EXPECT_EQ(list->GetRows()[1].label, "z");
    EXPECT_EQ(list->GetRows()[1].valueColour, 0x1234u);
    EXPECT_FALSE(list->RemoveItem(4));
    EXPECT_FALSE(list->RemoveItem(-1));
    EXPECT_TRUE(list->RemoveItem(0));
    EXPECT_EQ(list->GetItemCount(), 3);
    // Each item has one row, so both counts fall together.
    EXPECT_EQ(list->GetRowCount(), 3);
    EXPECT_TRUE(list->Clear());
    EXPECT_EQ(list->GetRowCount(), 0);
    // Even with clamping on there is no row to fall back to, so the answer is -1.
    EXPECT_EQ(list->RowFromPoint(0, 5, 1), -1);
}

TEST_F(cColumnList, ScrollsAndPagesWithinTheRows)
{
    cKXWinColumnList* list = Make({0, 0, 200, 100});
    // Both options at 0 forbid the scroll bar, so scrolling is tested without it and the width
    // stays the same.
    list->SetScrollBarOptions(0, 0);
    list->SetArea(0, 0, 200, RowsHigh(10));
    ASSERT_EQ(list->GetVisibleRows(), 10);
    AddRows(list, 3);
    // Three rows fit into ten, so the call succeeds but the first row cannot move from 0.
    EXPECT_TRUE(list->LineDown());
    EXPECT_EQ(list->GetFirstRow(), 0);
    EXPECT_TRUE(list->ScrollEnd());
    EXPECT_EQ(list->GetFirstRow(), 0);
    EXPECT_EQ(Bar(list), nullptr);  // not allowed
    AddRows(list, 22);
    ASSERT_EQ(list->GetRowCount(), 25);
    EXPECT_EQ(Bar(list), nullptr);
    EXPECT_TRUE(list->PageDown());
    // A page is one row less than the window shows, 10 - 1 = 9, so the last row of the old page
    // becomes the first of the new one.
    EXPECT_EQ(list->GetFirstRow(), 9);
    // From row 9 the ten visible rows are 9 to 18.
    EXPECT_TRUE(list->IsRowVisible(18));
    EXPECT_FALSE(list->IsRowVisible(19));
    EXPECT_TRUE(list->PageDown());
    // 9 + 9 would be 18, but the last possible first row is 25 - 10 = 15.
    EXPECT_EQ(list->GetFirstRow(), 15);  // no further than count - visible
    EXPECT_TRUE(list->LineDown());
    EXPECT_EQ(list->GetFirstRow(), 15);
    EXPECT_TRUE(list->PageUp());
    // Going back is also a step of nine: 15 - 9 = 6.
    EXPECT_EQ(list->GetFirstRow(), 6);
    EXPECT_TRUE(list->LineUp());
    EXPECT_EQ(list->GetFirstRow(), 5);
    EXPECT_TRUE(list->ScrollHome());
    EXPECT_EQ(list->GetFirstRow(), 0);
    EXPECT_TRUE(list->LineUp());
    EXPECT_EQ(list->GetFirstRow(), 0);
    list->SetFirstRow(100);
    EXPECT_EQ(list->GetFirstRow(), 15);
    list->SetFirstRow(-4);
    EXPECT_EQ(list->GetFirstRow(), 0);
    list->Clear();
    // With no rows at all the scroll calls report false, unlike a scroll that is already at its
    // end.
    EXPECT_FALSE(list->ScrollHome());
}

TEST_F(cColumnList, ScrollBarComesWithTheEleventhRowAndTracksTheFirstRow)
{
    cKXWinColumnList* list = Make({0, 0, 200, 100});
    // Ten rows fit exactly, so the eleventh is the first that needs the bar.
    list->SetArea(0, 0, 200, RowsHigh(10));
    AddRows(list, 10);
    EXPECT_EQ(Bar(list), nullptr);
    const int32_t wide = list->GetValueWidth();
    AddRows(list, 1);
    ASSERT_NE(Bar(list), nullptr);
    const int32_t sbw = Bar(list)->GetWidth();
    // The bar takes its width from the inside before the columns are halved. With a bar 16 wide
    // the value column shrinks from 97 to (200 - 6 - 16) / 2 = 89.
    EXPECT_EQ(list->GetValueWidth(), (200 - 6 - sbw) / 2);
    EXPECT_LT(list->GetValueWidth(), wide);
    // One pixel past the edge; the width stays through further layouts.
    EXPECT_EQ(*Bar(list)->GetAreaRect(), (cKXRect{200 - sbw + 1, 0, 201, RowsHigh(10)}));
    // Laid out twice more to show that the result is stable and the bar does not shrink or grow
    // with each pass.
    list->Layout();
    list->Layout();
    EXPECT_EQ(Bar(list)->GetWidth(), sbw);

    AddRows(list, 14);
    ASSERT_EQ(list->GetRowCount(), 25);
    list->PageDown();
    cKXWinScrollBar* bar = BarOf(list);
    int32_t lo = -1, hi = -1;
    bar->GetRange(&lo, &hi);
    EXPECT_EQ(lo, 0);
    // The range ends at the last possible first row, 25 - 10 = 15, and not at the number of rows.
    EXPECT_EQ(hi, 15);
    EXPECT_EQ(bar->GetLineCount(), 15u);
    EXPECT_EQ(bar->GetPageCount(), 3u);
    EXPECT_EQ(bar->GetPosition(), 9);
    // Moving the bar scrolls the list at its next drawing.
    bar->SetPosition(12);
    // Moving the bar does not touch the list by itself. The list reads the position when it draws,
    // so the first row is checked only after Draw.
    list->Draw();
    EXPECT_EQ(list->GetFirstRow(), 12);

    // Fewer rows than fit again: the bar goes.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(list->RemoveItem(0));
    EXPECT_EQ(Bar(list), nullptr);
}

TEST_F(cColumnList, SelectionIsBoundedAndNotifies)
{
    cKXWinColumnList* list = Make({0, 0, 200, 100});
    list->SetArea(0, 0, 200, RowsHigh(10));
    list->SetScrollBarOptions(0, 0);
    AddRows(list, 25);
    EXPECT_EQ(list->GetSelection(), -1);
    // The second argument asks for a note. An index past the end is held to the last row, 24.
    EXPECT_TRUE(list->SetSelection(40, 1));
    EXPECT_EQ(list->GetSelection(), 24);
    // Row 24 becomes the bottom one of the ten visible rows, which makes 24 - 9 = 15 the first.
    EXPECT_EQ(list->GetFirstRow(), 15);  // scrolled into view
    EXPECT_EQ(TakeNotes(), (std::vector<std::pair<uint32_t, uintptr_t>>{{kKXWinNotifyListSelect, 4}}));
    EXPECT_TRUE(list->SetSelection(24, 1));  // unchanged: no note
    EXPECT_TRUE(TakeNotes().empty());
    // Negative values other than -1 are held to row 0; -1 itself means no selection, as the call
    // further down shows.
    EXPECT_TRUE(list->SetSelection(-7, 0));
    EXPECT_EQ(list->GetSelection(), 0);
    EXPECT_EQ(list->GetFirstRow(), 0);
    EXPECT_TRUE(TakeNotes().empty());
    EXPECT_TRUE(list->SetSelection(-1, 1));
    EXPECT_EQ(list->GetSelection(), -1);
    list->Clear();
    // An index that would be valid in a longer list gives no selection here, yet the call still
    // succeeds.
    EXPECT_TRUE(list->SetSelection(3, 0));  // no rows: none
    EXPECT_EQ(list->GetSelection(), -1);
}

TEST_F(cColumnList, RowFromPoint)
{
    cKXWinColumnList* list = Make({0, 0, 200, 100});
    list->SetScrollBarOptions(0, 0);
    AddRows(list, 30);
    const int32_t h = mLineHeight;
    struct Case {
        int32_t y;
        uint8_t clamp;
        int32_t row;
    };
    // Rows start one pixel below the top, so a point is in row (y - 1) / h. The point 1 + 2 * h -
    // 1 is therefore the last pixel of row 1. With clamping, 250 is held to the bottom pixel of
    // the inside, y = 99, which gives 98 / h.
    const Case cases[] = {
        {1, 0, 0}, {1 + h, 0, 1}, {1 + 2 * h - 1, 0, 1}, {250, 1, 98 / h}, {-50, 1, 0}, {h * 40, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(list->RowFromPoint(0, c.y, c.clamp), c.row);
    }
    list->SetFirstRow(3);
    // The first visible row is added to the position, so the top pixel now belongs to row 3.
    EXPECT_EQ(list->RowFromPoint(0, 1, 0), 3);
    // Below the last of few rows: the last row with clamping, else none.
    list->Clear();
    AddRows(list, 3);
    // Three rows end well above y = 90, so the point is inside the list but below its rows.
    EXPECT_EQ(list->RowFromPoint(0, 90, 0), -1);
    EXPECT_EQ(list->RowFromPoint(0, 90, 1), 2);
}

TEST_F(cColumnList, KeysScrollActivateOrGoToTheOwner)
{
    cKXWinColumnList* list = Make({0, 0, 200, 100});
    list->SetArea(0, 0, 200, RowsHigh(10));
    list->SetScrollBarOptions(0, 0);
    AddRows(list, 25);
    std::vector<cKXMessage> keys;
    // This replaces the hook of the fixture, so it has to go on recording notifications itself;
    // otherwise TakeNotes would find nothing.
    mOwner->mOnMessage = [&](const cKXMessage& m) {
        if (m.type == kKXWinMsgNotify)
            mNotes.push_back(m);
        if (m.type == kKXWinMsgKeyDown || m.type == kKXWinMsgKeyUp)
            keys.push_back(m);
    };
    struct Case {
        uint32_t key;
        int32_t first;
    };
    // The keys are Page Down, Down, Up and Page Up. Each case continues from the row the last one
    // reached, 0 to 9, 10, 9 and back to 0, so their order matters.
    for (const Case c : {Case{0x22, 9}, Case{0x28, 10}, Case{0x26, 9}, Case{0x21, 0}}) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(list->DoMessage({kKXWinMsgKeyDown, c.key, 0, 0}));
        EXPECT_EQ(list->GetFirstRow(), c.first);
    }
    // The keys scroll the rows but do not select any.
    EXPECT_EQ(list->GetSelection(), -1);
    EXPECT_TRUE(list->DoMessage({kKXWinMsgKeyDown, 0x0D, 0, 0}));
    // Enter sends the activate note even though nothing is selected, so a receiver has to be ready
    // for a selection of -1.
    EXPECT_EQ(TakeNotes(), (std::vector<std::pair<uint32_t, uintptr_t>>{{kKXWinNotifyListActivate, 4}}));
    list->DoMessage({kKXWinMsgKeyDown, 0x41, 2, 0});
    list->DoMessage({kKXWinMsgKeyUp, 0x41, 0x40000000, 0});
    ASSERT_EQ(keys.size(), 2u);
    // Keys the list has no use for reach the owner with their parameters unchanged.
    EXPECT_EQ(keys[0], (cKXMessage{kKXWinMsgKeyDown, 0x41, 2, 0}));
    EXPECT_EQ(keys[1], (cKXMessage{kKXWinMsgKeyUp, 0x41, 0x40000000, 0}));
    // While the list holds the capture, keys are not taken.
    list->SetCapture();
    EXPECT_FALSE(list->DoMessage({kKXWinMsgKeyDown, 0x28, 0, 0}));
    list->ReleaseCapture();
}

TEST_F(cColumnList, TwoQuickClicksOnOneRowActivateOnce)
{
    cKXWinColumnList* list = Make({0, 0, 200, 100});
    AddRows(list, 5);
    TakeNotes();
    // One pixel of margin, the whole of row 0 and two pixels more.
    const int32_t y = 1 + mLineHeight + 2;  // row 1
    // Clicks far apart first: whatever an earlier test left in the shared
    // clock, the first pair cannot be a double click.
    KXSetDoubleClickTime(500);
    EXPECT_TRUE(Mouse(list, kKXWinMsgLeftButtonDown, 5, y));
    EXPECT_TRUE(list->HasCapture());
    EXPECT_TRUE(Mouse(list, kKXWinMsgLeftButtonUp, 5, y));
    EXPECT_FALSE(list->HasCapture());
    EXPECT_EQ(list->GetSelection(), 1);
    // The clock moves only when a test steps it. 5000 is well over the limit of 500, so this pair
    // counts as a new single click.
    mNow += 5000;
    EXPECT_TRUE(Mouse(list, kKXWinMsgLeftButtonDown, 5, y));
    EXPECT_TRUE(Mouse(list, kKXWinMsgLeftButtonUp, 5, y));
    // Two clicks on row 1 but one note: the second finds the row selected already.
    EXPECT_EQ(TakeNotes(), (std::vector<std::pair<uint32_t, uintptr_t>>{{kKXWinNotifyListSelect, 4}}));
    // 100 is inside the limit of 500, so the next click on the same row completes a double click.
    mNow += 100;
    // A right-button click counts like a left one.
    EXPECT_TRUE(list->DoMessage({kKXWinMsgRightButtonDown, KXWinPointWord(5), KXWinPointWord(y), kKXWinBtnRight}));
    EXPECT_TRUE(list->DoMessage({kKXWinMsgRightButtonUp, KXWinPointWord(5), KXWinPointWord(y), kKXWinBtnRight}));
    EXPECT_EQ(TakeNotes(), (std::vector<std::pair<uint32_t, uintptr_t>>{{kKXWinNotifyListActivate, 4}}));
    // A quick click on another row selects it and does not activate.
    mNow += 100;
    EXPECT_TRUE(Mouse(list, kKXWinMsgLeftButtonDown, 5, 2));
    EXPECT_TRUE(Mouse(list, kKXWinMsgLeftButtonUp, 5, 2));
    // y = 2 lies in row 0. The time would allow a double click, but the row differs, so only the
    // selection changes.
    EXPECT_EQ(TakeNotes(), (std::vector<std::pair<uint32_t, uintptr_t>>{{kKXWinNotifyListSelect, 4}}));
    // Without the capture a release does nothing.
    EXPECT_TRUE(Mouse(list, kKXWinMsgLeftButtonUp, 5, 2));
    EXPECT_TRUE(TakeNotes().empty());
}

TEST_F(cColumnList, SettersKeepTheirBounds)
{
    cKXWinColumnList* list = Make();
    list->SetHighlightOpacity(1.7f);
    // Opacity is held to the range 0 to 1 at both ends.
    EXPECT_EQ(list->GetHighlightOpacity(), 1.0f);
    list->SetHighlightOpacity(-2.0f);
    EXPECT_EQ(list->GetHighlightOpacity(), 0.0f);
    // The colours have the indices 0 to 2; 3 is refused for setting as well as for reading.
    EXPECT_FALSE(list->SetColor(3, 1));
    uint32_t c = 0;
    EXPECT_FALSE(list->GetColor(3, &c));
    EXPECT_TRUE(list->SetColor(1, 0x4321));
    EXPECT_TRUE(list->GetColor(1, &c));
    EXPECT_EQ(c, 0x4321u);
    EXPECT_TRUE(list->ResetColor(1));
    EXPECT_TRUE(list->GetColor(1, &c));
    // A reset leaves the colour unset and does not bring the style's colour back by itself.
    EXPECT_EQ(c, kKXColorUnset);
    // Init filled the unset colours from the style.
    EXPECT_TRUE(list->GetColor(2, &c));
    EXPECT_EQ(c, mStyle->GetColorNative(kKXStyleColorSelectedText));
}

TEST_F(cColumnList, FitHeightToRowsCutsToWholeRows)
{
    cKXWinColumnList* list = Make({0, 0, 200, 100});
    EXPECT_TRUE(list->FitHeightToRows());
    const int32_t rows = (100 - 2) / mLineHeight;
    EXPECT_EQ(list->GetHeight(), rows * mLineHeight + 2);
}

TEST_F(cColumnList, DrawsTheSelectedRowOverTheHighlight)
{
    cKXWinColumnList* list = Make({0, 0, 120, 60});
    list->SetFillBackground(1);
    list->SetBackColorNative(0x0101);
    list->SetHighlightColor(0x07E0);
    list->SetColor(2, 0xF800);
    list->AddItemDefault(cWQString("A"), cWQString("B"), -1);
    list->AddItemDefault(cWQString("C"), cWQString("D"), -1);
    list->SetSelection(1, 0);
    // Drawing into its own buffer lets the test read back what the list painted.
    ASSERT_TRUE(list->SetBuffered(true));
    ASSERT_TRUE(list->Draw());
    const std::vector<uint32_t> px = ReadPixels(list->GetOwnBuffer());
    // The buffer holds rows of 120 pixels, the width given to Make.
    auto at = [&](int32_t x, int32_t y) { return px[static_cast<size_t>(y * 120 + x)]; };
    const int32_t row1 = 1 + mLineHeight;
    // The value is a single letter near the middle of the list, so x = 100 shows the bare
    // highlight with no text over it.
    EXPECT_EQ(at(100, row1 + 1), 0x07E0u);  // highlight right of the value
    EXPECT_EQ(at(1, row1 + 1), 0x0101u);    // outside the inner margin
    EXPECT_EQ(at(100, 1), 0x0101u);         // row 0 is not highlighted
    // No fill at opacity 0: the back colour shows.
    list->SetHighlightOpacity(0.0f);
    ASSERT_TRUE(list->Draw());
    // ReadPixels returned a copy, so the buffer has to be read again after the second Draw; px
    // still holds the first picture.
    EXPECT_EQ(ReadPixels(list->GetOwnBuffer())[static_cast<size_t>((row1 + 1) * 120 + 100)], 0x0101u);
}

TEST_F(cColumnList, BevelFrameLiesInsideTheWindow)
{
    ExpectBevelInside(Make({0, 0, 120, 60}));
}

TEST_F(cColumnList, TheInterfacePartComesFirstInSlotOrder)
{
    cKXWinColumnList* list = Make();
    AddRows(list, 3);
    void* face = Face(list, kKXIIDWinColumnList);
    // Here the interface shares the address of the list, while that of the button group lies at
    // another address.
    ASSERT_EQ(face, static_cast<void*>(list));
    EXPECT_EQ(CallSlot<cKXWin*>(face, 4), static_cast<cKXWin*>(list));
    // Slot 27 pins the place of GetRowCount in the function table, so a virtual method inserted
    // ahead of it makes this call reach the wrong one.
    EXPECT_EQ(CallSlot<int32_t>(face, 27), 3);  // GetRowCount
    list->Release();
}

TEST_F(cColumnList, EnablingReachesTheScrollBar)
{
    cKXWinColumnList* list = Make({0, 0, 200, 100});
    // Eight rows in a window for five make sure that there is a bar to pass the state on to.
    list->SetArea(0, 0, 200, RowsHigh(5));
    AddRows(list, 8);
    ASSERT_NE(Bar(list), nullptr);
    list->SetFlag(kKXWinFlagEnabled, false);
    EXPECT_FALSE(list->IsEnabled());
    EXPECT_FALSE(Bar(list)->IsEnabled());
    list->SetFlag(kKXWinFlagEnabled, true);
    EXPECT_TRUE(Bar(list)->IsEnabled());
}

}  // namespace
}  // namespace travonel_test
