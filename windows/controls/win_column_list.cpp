/*
 * Shows items as a label and a value in two columns, wraps long texts, and handles scrolling,
 * selection and double clicks. Items live in mItems, and Layout turns them into mRows, the wrapped
 * lines that Draw paints from mFirstRow on. Item calls take item indexes, while scrolling and
 * selection count rows, and one item may cover several rows. Changes to the text or width must
 * therefore pass through Layout before the rows are right. The scroll bar is a child created and
 * removed as the row count demands; its position is written by UpdateScrollBar and read back by
 * Draw. The owner is told of a new selection and of an activation by Enter or double click.
 */
#include "windows/controls/win_column_list.h"

#include <algorithm>
#include <iterator>

#include "foundation/com/service_accessors.h"
#include "graphics/buffers/buffer.h"
#include "graphics/text/font.h"
#include "windows/core/repeat_clock.h"
#include "windows/core/text_fit.h"
#include "windows/controls/win_list_box.h"
#include "windows/controls/win_scroll_bar.h"
#include "windows/core/win_style.h"

namespace {

constexpr uint32_t kLockFrame = 0x8;  // frame rectangles
// These values equal the Windows virtual-key codes.
constexpr uint32_t kKeyEnter = 0x0D;
constexpr uint32_t kKeyPageUp = 0x21;
constexpr uint32_t kKeyPageDown = 0x22;
constexpr uint32_t kKeyUp = 0x26;
constexpr uint32_t kKeyDown = 0x28;

// Shared by every column list: the double-click clock, started on the first
// press, and the time of the last press (0 before the first).
cKXRepeatWatch gClickWatch;
// Zero doubles as the sign that the clock has not been started.
uint32_t gLastClickTime = 0;

}  // namespace

cKXWinColumnList::cKXWinColumnList()
{
    if (cKXWinStyle* style = KXGetWinStyle()) {
        SetBackColorNative(style->GetColorNative(kKXStyleColorPolygon));
        // Draw uses mBevelLight for the top and left edges and mBevelDark for the bottom and right
        // ones, so the style's dark edge colour ends up at the top left.
        mBevelLight = style->GetColorNative(kKXStyleColorDarkEdge);
        mBevelDark = style->GetColorNative(kKXStyleColorLightEdge);
    }
}

cKXWinColumnList::~cKXWinColumnList()
{
    // Repeating Shutdown finds the fonts already null, so an earlier call does no harm to the
    // reference counts.
    Shutdown();
}

bool cKXWinColumnList::QueryInterface(KXIID iid, void** out)
{
    if (out == nullptr)
        return false;
    if (iid == kKXIIDWinColumnList) {
        *out = static_cast<cKXWinColumnListInterface*>(this);
        AddRef();
        return true;
    }
    return cKXWin::QueryInterface(iid, out);
}

// Fills in what the caller has not set from the style, then builds the rows. Fonts and colours
// given before this call are kept, and without a style they stay as they are.
bool cKXWinColumnList::Init()
{
    if (IsCreated())
        return true;
    if (cKXWinStyle* style = KXGetWinStyle()) {
        if (mLabelFont == nullptr)
            KXAssignCounted(mLabelFont, style->GetFont(kKXStyleFontDefault));
        if (mValueFont == nullptr)
            KXAssignCounted(mValueFont, style->GetFont(kKXStyleFontDefault));
        // Replaces a colour only while it still holds the unset marker.
        auto fill = [style](uint32_t& colour, uint32_t id) {
            if (colour == kKXColorUnset)
                colour = style->GetColorNative(id);
        };
        fill(mFrameColour, kKXStyleColorDarkEdge);
        fill(mHighlight, kKXStyleColorHighlight);
        fill(mColors[0], kKXStyleColorColumnList);
        fill(mColors[1], kKXStyleColorDisabledText);
        fill(mColors[2], kKXStyleColorSelectedText);
    }
    cKXWin::Init();
    Layout();
    return true;
}

bool cKXWinColumnList::Shutdown()
{
    KXAssignCounted(mLabelFont, static_cast<cKXFont*>(nullptr));
    KXAssignCounted(mValueFont, static_cast<cKXFont*>(nullptr));
    return cKXWin::Shutdown();
}

bool cKXWinColumnList::SetArea(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    const bool result = cKXWin::SetArea(left, top, right, bottom);
    // Column widths depend on the window's width and the visible row count on its height, so the
    // rows are built again after each change of area.
    Layout();
    return result;
}

uint32_t cKXWinColumnList::SetFlag(uint32_t mask, bool on)
{
    if (mask == kKXWinFlagEnabled) {
        // The scroll bars follow the enabled state of the list. A bar that does not exist at the
        // moment is passed over.
        for (uint32_t id : {kKXIDColumnListScrollBar, kKXIDColumnListScrollBar2}) {
            if (cKXWin* child = FindChild(id))
                child->SetFlag(kKXWinFlagEnabled, on);
        }
    }
    return cKXWin::SetFlag(mask, on);
}

// On success the caller holds one reference to the bar and must release it; null means there is no
// bar.
cKXWinScrollBarInterface* cKXWinColumnList::QueryScrollBar()
{
    void* part = nullptr;
    return QueryChild(kKXIDColumnListScrollBar, kKXIIDWinScrollBar, &part)
               ? static_cast<cKXWinScrollBarInterface*>(part)
               : nullptr;
}

// Finds an item by walking the list, so the cost grows with the index.
std::list<cKXWinColumnList::cItem>::iterator cKXWinColumnList::ItemAt(int32_t index)
{
    // The cast turns a negative index into a very large number, so -1 fails the same test as an
    // index past the end.
    if (static_cast<uint32_t>(index) >= mItems.size())
        return mItems.end();
    return std::next(mItems.begin(), index);
}

void cKXWinColumnList::Notify(uint32_t code)
{
    SendWindowMessage(GetOwner(), kKXWinMsgNotify, code, GetID(), 0);
}

// The index counts items; a negative one or one past the end appends. Both texts are copied.
bool cKXWinColumnList::AddItem(const cWQStringInterface& label, const cWQStringInterface& value,
                               uint32_t labelColour, uint32_t valueColour, int32_t index)
{
    InsertItem(index, cWQString(label), cWQString(value), labelColour, valueColour);
    Invalidate();
    // Before creation the item is just stored, and Init builds the rows later.
    if (IsCreated())
        Layout();
    return true;
}

bool cKXWinColumnList::InsertItem(int32_t index, const cWQString& label, const cWQString& value,
                                  uint32_t labelColour, uint32_t valueColour)
{
    cItem item{label, value, labelColour, valueColour};
    if (index == 0)
        mItems.push_front(std::move(item));
    else
        mItems.insert(ItemAt(index), std::move(item));  // out of range: at the end
    return true;
}

// The value -1 asks for two equal halves; other values place the value column at that distance
// from the left edge.
void cKXWinColumnList::SetColumnX(int32_t x)
{
    mColumnX = x;
    Layout();
}

// Shrinks the list to a whole number of rows. With a height of 105, a padding of 2 and rows of 16,
// 101 / 16 gives 6 rows and a height of 6 * 16 + 4 = 100.
bool cKXWinColumnList::FitHeightToRows()
{
    if (mRowHeight <= 0)
        return false;
    const int32_t h = GetHeight();
    const int32_t rows = (h - 2 * mPadV) / mRowHeight;
    const int32_t fitted = rows * mRowHeight + 2 * mPadV;
    if (fitted != h) {
        SetHeight(fitted);
        // Set after SetHeight so that the padded count stands, whatever the resizing did to
        // mVisibleRows; Layout leaves the padding out of its count.
        mVisibleRows = rows;
    }
    PlaceScrollBar();
    UpdateScrollBar();
    Invalidate();
    return true;
}

// Stores the fonts without wrapping the rows again, which waits for the next Layout. A null font
// is replaced there by the style's default.
void cKXWinColumnList::SetFonts(cKXFont* label, cKXFont* value)
{
    KXAssignCounted(mLabelFont, label);
    KXAssignCounted(mValueFont, value);
}

// Draw uses colour 0 for texts without a colour of their own and colour 2 for the selected row.
bool cKXWinColumnList::SetColor(uint32_t index, uint32_t colour)
{
    if (index > 2)
        return false;
    if (mColors[index] != colour) {
        mColors[index] = colour;
        Invalidate();
    }
    return true;
}

bool cKXWinColumnList::GetColor(uint32_t index, uint32_t* out)
{
    if (index > 2)
        return false;
    if (out != nullptr)
        *out = mColors[index];
    return true;
}

void cKXWinColumnList::SetHighlightColor(uint32_t colour)
{
    if (mHighlight != colour) {
        mHighlight = colour;
        Invalidate();
    }
}

void cKXWinColumnList::SetHighlightOpacity(float opacity)
{
    if (opacity == mOpacity)
        return;
    // Values outside 0 to 1 are brought to the nearer end, so 2.0 is stored as 1.0, which Draw
    // paints as a solid fill.
    mOpacity = std::clamp(opacity, 0.0f, 1.0f);
    Invalidate();
}

bool cKXWinColumnList::LineUp()
{
    // The row above the first is out of view by definition, so this moves up by one; at the top
    // SetFirstRow turns -1 back into 0.
    ScrollToRow(mFirstRow - 1);
    return true;
}

bool cKXWinColumnList::LineDown()
{
    // The last useful first row is the row count less the visible rows: 10 rows with 4 visible
    // stop at 6. The outer limit of 0 covers a list whose rows all fit.
    mFirstRow = std::max(std::min(mFirstRow + 1, GetRowCount() - mVisibleRows), 0);
    UpdateScrollBar();
    Invalidate();
    return true;
}

bool cKXWinColumnList::ScrollHome()
{
    if (mRows.empty())
        return false;
    SetFirstRow(0);
    return true;
}

bool cKXWinColumnList::ScrollEnd()
{
    if (!mRows.empty())
        SetFirstRow(mVisibleRows >= GetRowCount() ? 0 : GetRowCount() - mVisibleRows);
    return true;
}

bool cKXWinColumnList::PageUp()
{
    // A page is one row less than what is visible, so one row stays in view as a guide.
    if (!mRows.empty())
        SetFirstRow(std::max(0, mFirstRow - (mVisibleRows - 1)));
    return true;
}

bool cKXWinColumnList::PageDown()
{
    // With 10 rows and 4 visible, paging from 0 leads to 3; from 5 it would be 8, which
    // SetFirstRow limits to 6.
    if (!mRows.empty() && mFirstRow < GetRowCount() - mVisibleRows)
        SetFirstRow(mFirstRow + mVisibleRows - 1);
    return true;
}

// Scrolls just far enough to show the row. With first row 0 and 4 visible, row 6 makes 3 the first
// row, so rows 3 to 6 show; a row already in view causes no scrolling.
void cKXWinColumnList::ScrollToRow(int32_t row)
{
    if (row < mFirstRow)
        SetFirstRow(row);
    else if (row > mFirstRow + mVisibleRows - 1)
        SetFirstRow(row - mVisibleRows + 1);
    UpdateScrollBar();
    Invalidate();
}

// Changes to the first row need to reach the bar, because Draw takes the bar's position as the
// first row and would otherwise undo them.
void cKXWinColumnList::SetFirstRow(int32_t row)
{
    mFirstRow = row;
    const int32_t count = GetRowCount();
    if (count > mVisibleRows && mFirstRow > count - mVisibleRows)
        mFirstRow = count - mVisibleRows;
    if (mFirstRow < 0)
        mFirstRow = 0;
    UpdateScrollBar();
    Invalidate();
}

bool cKXWinColumnList::SetScrollBarOptions(uint8_t allowed, uint8_t second)
{
    // The permission is checked when a bar is about to be created; a bar already there is left
    // alone.
    mScrollBarAllowed = allowed != 0;
    mScrollBarSecond = second != 0;
    return true;
}

// The single frame and the bevel exclude each other, so either setter switches the other kind off,
// even when its own flag is 0.
void cKXWinColumnList::SetFrameSingle(uint8_t flag)
{
    mFrameSingle = flag != 0;
    mFrameBevel = false;
    Invalidate();
}

void cKXWinColumnList::SetFrameBevel(uint8_t flag)
{
    mFrameBevel = flag != 0;
    mFrameSingle = false;
    Invalidate();
}

void cKXWinColumnList::SetBevelColors(uint32_t light, uint32_t dark)
{
    mBevelLight = light;
    mBevelDark = dark;
}

bool cKXWinColumnList::RemoveItem(int32_t index)
{
    auto it = ItemAt(index);
    if (it == mItems.end())
        return false;
    mItems.erase(it);
    // Rows hold copies of the item's texts, so they must be rebuilt before the removed item
    // disappears from view.
    Layout();
    Invalidate();
    return true;
}

bool cKXWinColumnList::Clear()
{
    mItems.clear();
    // The rows are copies and would go on being drawn if just the items were cleared.
    mRows.clear();
    Invalidate();
    return true;
}

// When the index is out of range, both output strings are left unchanged.
bool cKXWinColumnList::GetItem(cWQStringInterface& label, cWQStringInterface& value, int32_t index)
{
    auto it = ItemAt(index);
    if (it == mItems.end())
        return false;
    label.AssignString(it->label);
    value.AssignString(it->value);
    return true;
}

bool cKXWinColumnList::SetItemText(const cWQStringInterface& text, int32_t index, uint8_t label)
{
    auto it = ItemAt(index);
    if (it == mItems.end())
        return false;
    (label ? it->label : it->value).AssignString(text);
    // A new text may wrap into a different number of rows, which shifts the rows of the items
    // after it.
    Layout();
    Invalidate();
    return true;
}

bool cKXWinColumnList::SetItemColor(uint32_t colour, int32_t index, uint8_t label)
{
    auto it = ItemAt(index);
    if (it == mItems.end())
        return false;
    (label ? it->labelColour : it->valueColour) = colour;
    // Colours are copied into the rows by LayoutItem, so a change shows after the rows are
    // rebuilt.
    Layout();
    Invalidate();
    return true;
}

// Takes a row number, with -1 for no selection. Other values are brought into range, so -5 selects
// row 0 and a number past the end selects the last row. In an empty list a row of 0 or more
// becomes 0 - 1 = -1, which is again no selection.
bool cKXWinColumnList::SetSelection(int32_t row, uint8_t notify)
{
    if (row != -1) {
        if (row < 0)
            row = 0;
        else if (row >= GetRowCount())
            row = GetRowCount() - 1;
    }
    // An unchanged selection returns before the note, so the owner hears of real changes.
    if (row == mSelection)
        return true;
    mSelection = row;
    if (row >= 0 && !IsRowVisible(row))
        ScrollToRow(row);
    if (notify)
        Notify(kKXWinNotifyListSelect);
    Invalidate();
    return true;
}

// Gives the row under a height within the window, or -1 if there is none. With clamp set, points
// above or below the list count as its edges, and the space under the last row counts as that row.
int32_t cKXWinColumnList::RowFromPoint(int32_t x, int32_t y, uint8_t clamp)
{
    (void)x;
    if (mRows.empty() || mRowHeight <= 0)
        return -1;
    if (clamp)
        y = std::clamp(y, 0, std::max(GetHeight() - 1, 0));
    // With padding 2, rows of 16 and first row 3, y 40 gives 38 / 16 = 2 and so row 5. Division
    // rounds toward zero, so a y of 1 inside the top padding still gives the first visible row.
    const int32_t row = (y - mPadV) / mRowHeight + mFirstRow;
    if (row >= GetRowCount())
        return clamp ? GetRowCount() - 1 : -1;
    return row;
}

// True means a new bar was added. It is false when a bar already exists, when bars are not allowed
// or when the style cannot make one, so Layout repeats itself only after a real change.
bool cKXWinColumnList::ShowScrollBar(uint8_t show, uint8_t unused)
{
    (void)unused;
    cKXWinStyle* style = KXGetWinStyle();
    if (!show || style == nullptr || !mScrollBarAllowed || FindChild(kKXIDColumnListScrollBar) != nullptr)
        return false;
    KXStyleControl* made = style->CreateScrollBar(kKXIDColumnListScrollBar, kKXOrientVertical, 0, 0, 0);
    if (made == nullptr)
        return false;
    auto* bar = static_cast<cKXWinScrollBarInterface*>(made);
    const bool added = AddChild(bar->GetWindow());
    bar->Release();
    PlaceScrollBar();
    // This leads back into UpdateScrollBar, which now finds the bar and sets its values instead of
    // creating another.
    UpdateScrollBar();
    return added;
}

void cKXWinColumnList::RemoveScrollBar(uint8_t remove, uint8_t unused)
{
    (void)unused;
    if (!remove)
        return;
    if (cKXWin* bar = FindChild(kKXIDColumnListScrollBar))
        DestroyWindow(bar);
}

void cKXWinColumnList::PlaceScrollBar()
{
    cKXWin* bar = FindChild(kKXIDColumnListScrollBar);
    if (bar == nullptr)
        return;
    // One pixel past the right edge, at the bar's own width: a bar taken
    // to end at the edge would lose a pixel of width at every layout.
    const int32_t sw = bar->GetWidth();
    // For a list 200 wide and a bar 16 wide this runs from 185 to 201, which keeps the width at
    // 16.
    bar->SetArea(GetWidth() - sw + 1, 0, GetWidth() + 1, GetHeight());
}

// Creates the bar when rows overflow, removes it when they all fit, and otherwise passes on the
// current range and position.
void cKXWinColumnList::UpdateScrollBar()
{
    // The page count below divides by the visible rows, so a list too low for a single row stops
    // here.
    if (mVisibleRows == 0)
        return;
    const int32_t excess = GetRowCount() - mVisibleRows;
    if (excess <= 0) {
        RemoveScrollBar(true, false);
        return;
    }
    cKXWinScrollBarInterface* bar = QueryScrollBar();
    if (bar == nullptr) {
        if (!ShowScrollBar(true, false))
            return;
        bar = QueryScrollBar();
        if (bar == nullptr)
            return;
    }
    // The range ends at the largest useful first row. With 10 rows and 4 visible the range is 0 to
    // 6, the line count 6 and the page count 10 / 4 + 1 = 3.
    bar->SetRange(0, excess);
    bar->SetLineAndPageCounts(static_cast<uint32_t>(excess), static_cast<uint32_t>(GetRowCount() / mVisibleRows + 1));
    bar->SetPosition(mFirstRow);
    bar->Release();
}

// Rebuilds all rows from the items in a fixed order: fonts, row height, column widths, rows, then
// the scroll bar. It fetches missing fonts itself because several setters call it before Init has
// run.
void cKXWinColumnList::Layout()
{
    if (cKXWinStyle* style = KXGetWinStyle()) {
        if (mLabelFont == nullptr)
            KXAssignCounted(mLabelFont, style->GetFont(kKXStyleFontDefault));
        if (mValueFont == nullptr)
            KXAssignCounted(mValueFont, style->GetFont(kKXStyleFontDefault));
    }
    mRows.clear();
    if (mValueFont != nullptr)
        mRowHeight = mValueFont->GetCharHeight(0);
    // A font without height shows no rows rather than dividing by zero.
    const cKXRect& dr = GetDrawRectRef();
    mVisibleRows = mRowHeight > 0 ? (dr.bottom - dr.top) / mRowHeight : 0;
    cKXWin* bar = FindChild(kKXIDColumnListScrollBar);
    const int32_t sbw = bar != nullptr ? bar->GetWidth() : 0;
    const int32_t w = GetWidth();
    // With width 200, side padding 4, gap 4 and a bar of 16, equal halves give (200 - 8 - 16) / 2
    // = 88 for the value and 84 for the label. A fixed column at 80 gives 72 for the label and 100
    // for the value.
    if (mColumnX == -1) {
        const int32_t half = (w - 2 * mPadH - sbw) / 2;
        mLabelWidth = half - mColumnGap;
        mValueWidth = half;
    } else {
        mLabelWidth = mColumnX - mColumnGap - mPadH;
        mValueWidth = w - mPadH - mColumnX - sbw;
    }
    // A narrow window can make the widths negative, so they stop at 0 before they are used for
    // wrapping.
    mLabelWidth = std::max(mLabelWidth, 0);
    mValueWidth = std::max(mValueWidth, 0);
    for (const cItem& item : mItems)
        LayoutItem(item);
    // A new bar narrows the columns, so the texts must be wrapped again. The repeated run finds
    // the bar and passes this branch, which limits the repetition to one.
    if (bar == nullptr && GetRowCount() > mVisibleRows) {
        if (ShowScrollBar(true, false))
            Layout();
        return;
    }
    PlaceScrollBar();
    UpdateScrollBar();
}

// Adds the rows of one item, label first. A label of 3 rows with a value of 2 lines puts the value
// beside the second and third rows. A label of 1 row with a value of 3 lines shares the first row
// and adds two rows with an empty label.
void cKXWinColumnList::LayoutItem(const cItem& item)
{
    const size_t start = mRows.size();
    // Each row carries the item's colours, so Draw does not need to know which item a row came
    // from.
    auto addRow = [&](cWQString label, cWQString value) {
        mRows.push_back({std::move(label), std::move(value), item.labelColour, item.valueColour});
    };
    // The label, one row a line; an empty label still takes one row.
    const char* rest = item.label.Data();
    uint32_t left = item.label.Length();
    uint32_t n = KXNextLineLength(mLabelFont, rest, left, mLabelWidth);
    while (n < left) {
        addRow(cWQString(rest, n), cWQString());
        rest += n;
        left -= n;
        n = KXNextLineLength(mLabelFont, rest, left, mLabelWidth);
    }
    addRow(cWQString(rest, left), cWQString());
    const size_t labelRows = mRows.size() - start;

    // The value's lines line up with the last label rows.
    rest = item.value.Data();
    left = item.value.Length();
    const size_t valueLines =
        mValueFont != nullptr && left != 0 ? mValueFont->CountLines(rest, left, mValueWidth) : 0;
    n = KXNextLineLength(mValueFont, rest, left, mValueWidth);
    // Skips the label rows that stay without a value. When the value has as many lines as the
    // label or more, it starts at the first label row.
    size_t next = start + (labelRows > valueLines ? labelRows - valueLines : 0);
    const size_t end = start + labelRows;
    // The loop goes on while full lines remain or label rows are still open. The second condition
    // lets the value's last line land beside a label row instead of below it.
    while (n < left || next < end) {
        cWQString line(rest, n);
        if (next < end)
            mRows[next++].value = std::move(line);
        else
            addRow(cWQString(), std::move(line));
        rest += n;
        left -= n;
        n = KXNextLineLength(mValueFont, rest, left, mValueWidth);
    }
    // The last line is still waiting here if the label rows ran out before it, so it gets a row of
    // its own.
    if (left != 0)
        addRow(cWQString(), cWQString(rest, left));
}

// A fixed column counts from the left of the draw area. Otherwise the value starts in the middle
// of the space left of the scroll bar: an area from 0 to 200 without a bar gives 100.
int32_t cKXWinColumnList::GetValueX()
{
    const cKXRect& dr = GetDrawRectRef();
    if (mColumnX != -1)
        return dr.left + mColumnX;
    cKXRect r = dr;
    if (cKXWin* bar = FindChild(kKXIDColumnListScrollBar))
        r.right -= bar->GetWidth() + mScrollGap;
    return (r.left + mPadH + r.right - mPadH) / 2;
}

bool cKXWinColumnList::Draw()
{
    cKXBuffer* buffer = GetDrawBuffer();
    if (buffer == nullptr)
        return true;
    cKXRect r = GetDrawRectRef();
    if (cKXWinScrollBarInterface* bar = QueryScrollBar()) {
        // The background, rows and frame all use this narrowed rectangle, so they end before the
        // bar and its gap.
        r.right -= bar->GetWindow()->GetWidth() + mScrollGap;
        // The scroll bar scrolls the list at the next drawing.
        mFirstRow = bar->GetPosition();
        bar->Release();
    }
    if (mFillBackground && buffer->Lock(kKXLockColorFill)) {
        buffer->FillRect(GetBackColorNative(), &r, nullptr);
        buffer->Unlock(kKXLockColorFill);
    }
    const int32_t innerLeft = r.left + mPadH;
    const int32_t innerRight = r.right - mPadH;
    const int32_t x2 = GetValueX();
    const int32_t count = GetRowCount();
    // Stops at the visible count or at the last row, whichever comes first, so a short list leaves
    // the rest as background.
    for (int32_t i = 0; i < mVisibleRows && mFirstRow + i < count; ++i) {
        const int32_t index = mFirstRow + i;
        if (index < 0)
            continue;
        const cRow& row = mRows[static_cast<size_t>(index)];
        const int32_t top = r.top + mPadV + i * mRowHeight;
        // The last row is cut off at the bottom padding, which keeps the highlight from running
        // into it.
        const int32_t bottom = std::min(top + mRowHeight, r.bottom - mPadV);
        // A row's own colour wins over the list's text colour, and the selected row overrides
        // both.
        uint32_t labelColour = row.labelColour != kKXColorUnset ? row.labelColour : mColors[0];
        uint32_t valueColour = row.valueColour != kKXColorUnset ? row.valueColour : mColors[0];
        if (index == mSelection) {
            labelColour = valueColour = mColors[2];
            const cKXRect box{innerLeft, top, innerRight, bottom};
            // Full opacity uses a plain fill, zero draws no highlight, and values between blend,
            // which needs the pixel lock instead of the fill lock.
            if (mOpacity == 1.0f) {
                if (buffer->Lock(kKXLockColorFill)) {
                    buffer->FillRect(mHighlight, &box, nullptr);
                    buffer->Unlock(kKXLockColorFill);
                }
            } else if (mOpacity != 0.0f && buffer->Lock(kKXLockPixels)) {
                buffer->FadeRectChecked(mHighlight, &box, mOpacity, nullptr);
                buffer->Unlock(kKXLockPixels);
            }
        }
        if (mLabelFont != nullptr && row.label.Length() != 0)
            mLabelFont->DrawTextColor(buffer, innerLeft, top, row.label.Data(), row.label.Length(), labelColour);
        if (mValueFont != nullptr && row.value.Length() != 0) {
            int32_t x = x2;
            // A right-aligned value does not start left of its column, so one that is too wide
            // begins at x2 and does not cover the label.
            if (mValueRight)
                x = std::max(x2, innerRight - mValueFont->GetTextWidth(row.value.Data(), row.value.Length()));
            mValueFont->DrawTextColor(buffer, x, top, row.value.Data(), row.value.Length(), valueColour);
        }
    }
    if (mFrameBevel) {
        if (buffer->Lock(kKXLockLines)) {
            // Right and bottom are exclusive: the dark edges lie on the last pixels.
            const int32_t right = r.right - 1, bottom = r.bottom - 1;
            buffer->DrawLine(r.left, r.top, right, r.top, mBevelLight, 1);
            buffer->DrawLine(r.left, r.top, r.left, bottom, mBevelLight, 1);
            buffer->DrawLine(r.left, bottom, right, bottom, mBevelDark, 1);
            buffer->DrawLine(right, r.top, right, bottom, mBevelDark, 1);
            buffer->Unlock(kKXLockLines);
        }
    } else if (mFrameSingle && buffer->Lock(kLockFrame)) {
        buffer->FrameRect(&r, mFrameColour, 1);
        buffer->Unlock(kLockFrame);
    }
    return true;
}

// The arrow and page keys scroll the view and leave the selection as it is. Keys not handled here
// go to the owner, whose answer is returned.
bool cKXWinColumnList::OnKeyDown(uint32_t key, uint32_t modifiers)
{
    // While the mouse is captured by a press, keys are refused so that the rows do not move under
    // it.
    if (HasCapture())
        return false;
    switch (key) {
    case kKeyEnter: Notify(kKXWinNotifyListActivate); return true;
    case kKeyPageUp: PageUp(); return true;
    case kKeyPageDown: PageDown(); return true;
    case kKeyUp: LineUp(); return true;
    case kKeyDown: LineDown(); return true;
    default: return SendWindowMessage(GetOwner(), kKXWinMsgKeyDown, key, modifiers, 0);
    }
}

bool cKXWinColumnList::OnKeyUp(uint32_t key, uint32_t modifiers)
{
    return SendWindowMessage(GetOwner(), kKXWinMsgKeyUp, key, modifiers, 0);
}

bool cKXWinColumnList::OnLeftButtonDown(int32_t x, int32_t y, uint32_t buttons)
{
    (void)buttons;
    // Clamping makes a press below the last row select that row; an empty list gives -1.
    const int32_t row = RowFromPoint(x, y, true);
    SetCapture();
    if (row < GetRowCount() && row != mSelection)
        SetSelection(row, true);
    // The very first press starts the clock and has no earlier press to be measured against.
    // Storing 1 instead of 0 marks the clock as running.
    if (gLastClickTime == 0) {
        gClickWatch.Restart();
        gLastClickTime = 1;
        mLastClickedRow = row;
        return true;
    }
    const uint32_t now = gClickWatch.GetElapsed();
    // The first press counts as time 1: a second press within that first
    // millisecond is 0 apart, not 2^32 - 1.
    const uint32_t apart = now >= gLastClickTime ? now - gLastClickTime : 0;
    // Two presses on the same row at 500 and 700 are 200 apart, so with a double-click time of 500
    // they form a pair. The activation itself waits for the button to be released.
    if (row == mLastClickedRow && apart < KXGetDoubleClickTime())
        mDoubleClickPending = true;
    mLastClickedRow = row;
    gLastClickTime = now;
    return true;
}

// Finishes a press that began on the list; without the capture there is nothing to finish.
bool cKXWinColumnList::OnLeftButtonUp(int32_t x, int32_t y, uint32_t buttons)
{
    if (!HasCapture())
        return true;
    cKXWin* bar = FindChild(kKXIDColumnListScrollBar);
    if (bar != nullptr && ContainsLocalPoint(x, y)) {
        int32_t bx = x, by = y;
        // The captured release comes here even when the pointer is over the bar, so it is passed
        // on in the bar's own coordinates.
        LocalToWindow(bar, &bx, &by);
        if (bar->ContainsLocalPoint(bx, by)) {
            const bool answer = bar->DoMessage({kKXWinMsgLeftButtonUp, KXWinPointWord(bx), KXWinPointWord(by), buttons});
            SetCapture();
            return answer;
        }
    }
    // The capture is given back before the owner is told, so the owner's handler does not run
    // while the list holds the mouse.
    ReleaseCapture();
    if (mDoubleClickPending) {
        Notify(kKXWinNotifyListActivate);
        // Forgetting the row keeps a third quick press from pairing with the second and activating
        // again.
        mLastClickedRow = -1;
        mDoubleClickPending = false;
    }
    return true;
}
