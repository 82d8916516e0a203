// The list box's items, selection, scrolling and input. Drawing is in
// win_list_box_draw.cpp.
#include "windows/controls/win_list_box.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

#include "foundation/text/locale_mgr.h"
#include "foundation/com/service_accessors.h"
#include "foundation/runtime/timers.h"
#include "graphics/buffers/buffer.h"
#include "graphics/text/font.h"
#include "windows/core/win_mgr.h"
#include "windows/controls/win_scroll_bar.h"
#include "windows/core/win_style.h"

namespace {

constexpr uint32_t kKeyEnter = 0x0D;
constexpr uint32_t kKeyEscape = 0x1B;
constexpr uint32_t kKeyPageUp = 0x21;
constexpr uint32_t kKeyPageDown = 0x22;
constexpr uint32_t kKeyUp = 0x26;
constexpr uint32_t kKeyDown = 0x28;

// One value in milliseconds for the whole process, so changing it affects every list box at once.
uint32_t gDoubleClickTime = 500;
// Shared by every list box: the clock of the double-click timing, made on
// the first press, and the time of the last press (0 before the first).
std::unique_ptr<cKXStopwatch> gClickClock;
// The time is shared but the last clicked item belongs to each box, so a press in another list box
// moves the time this one is compared with.
uint32_t gLastClickTime = 0;

// Puts a counted object into a field. The new reference is taken before the old one is released,
// so storing the object already held cannot destroy it. Passing null just empties the field, which
// is how Shutdown uses it.
template <class T>
void Hold(T*& field, T* object)
{
    if (object != nullptr)
        object->AddRef();
    if (field != nullptr)
        field->Release();
    field = object;
}

}  // namespace

uint32_t KXGetDoubleClickTime()
{
    return gDoubleClickTime;
}

void KXSetDoubleClickTime(uint32_t milliseconds)
{
    gDoubleClickTime = milliseconds;
}

cKXWinListBox::cKXWinListBox(bool popup) : mPopup(popup)
{
    if (cKXWinStyle* style = KXGetWinStyle())
        SetBackColorNative(style->GetColorNative(kKXStyleColorList));
    // Each border setter clears the other's flag, so a box starts with exactly one of the two
    // styles.
    if (popup)
        SetFlatBorder(true);
    else
        SetSunkenBorder(true);
}

cKXWinListBox::~cKXWinListBox()
{
    // Harmless after an earlier Shutdown as far as the images and font go: Hold left those fields
    // null, so nothing is released twice.
    Shutdown();
}

bool cKXWinListBox::QueryInterface(KXIID iid, void** out)
{
    if (iid == kKXIIDWinListBox) {
        if (out == nullptr)
            return false;
        *out = static_cast<cKXWinListBoxInterface*>(this);
        cKXWin::AddRef();
        return true;
    }
    return cKXWin::QueryInterface(iid, out);
}

// --- Life --------------------------------------------------------------------------

bool cKXWinListBox::Init()
{
    if (IsCreated())
        return true;
    // Fills in just what is still unset, so a font or colour given before Init wins over the
    // style's.
    if (cKXWinStyle* style = KXGetWinStyle()) {
        if (mFont == nullptr)
            SetFont(style->GetFont(kKXStyleFontDefault));
        if (mBorderDark == kKXColorUnset)
            mBorderDark = style->GetColorNative(kKXStyleColorDarkEdge);
        if (mBorderLight == kKXColorUnset)
            mBorderLight = style->GetColorNative(kKXStyleColorLightEdge);
        if (mTextColors[1] == kKXColorUnset)
            SetColor(1, style->GetColorNative(kKXStyleColorDisabledText));
        if (mTextColors[2] == kKXColorUnset)
            SetColor(2, style->GetColorNative(kKXStyleColorSelectedText));
        if (mHighlightColor == kKXColorUnset)
            SetHighlightColor(style->GetColorNative(kKXStyleColorHighlight));
    }
    if (mPopup) {
        // The order matters. The fits need the row height and row count from RecalcRows, and
        // EnsureVisible needs the row count that the height fit leaves behind. The capture lets
        // the popup receive presses outside itself, which close it.
        RecalcRows();
        if (mFitHeight)
            FitHeightToItems();
        if (mFitWidth)
            FitWidthToItems();
        SetTopIndex(0);
        EnsureVisible(mSelection);
        SetCapture();
        cKXWinStyle* style = KXGetWinStyle();
        if (mPopupSkin == nullptr && style != nullptr)
            SetPopupSkin(style->GetItem(kKXStyleItemPopupSkin));
    }
    cWQLocaleMgr* locale = KXGetLocaleManager();
    mLanguage = locale != nullptr ? static_cast<int32_t>(locale->GetLanguage()) : 1;
    LayoutScrollBar();
    UpdateScrollBarRange();
    RecalcRows();
    return cKXWin::Init();
}

bool cKXWinListBox::Shutdown()
{
    Hide();
    Hold<cKXBuffer>(mPopupSkin, nullptr);
    Hold<cKXBuffer>(mBackground, nullptr);
    Hold<cKXFont>(mFont, nullptr);
    return cKXWin::Shutdown();
}

// --- Items -------------------------------------------------------------------------

bool cKXWinListBox::GetItemPtr(int32_t index, cWQString** out)
{
    // The pointer handed out leads into the vector, so it is good only until the items are next
    // inserted, erased or sorted.
    if (index < 0 || index >= GetCount() || out == nullptr)
        return false;
    *out = &mItems[static_cast<size_t>(index)];
    return true;
}

bool cKXWinListBox::EraseItem(int32_t index)
{
    if (mItems.empty())
        return false;
    ForgetFits();
    // An index of -2 or one past the end takes the last item. Other negative indexes erase
    // nothing, yet the answer is still true.
    if (index == -2 || index >= GetCount())
        mItems.pop_back();
    else if (index >= 0)
        mItems.erase(mItems.begin() + index);
    return true;
}

bool cKXWinListBox::InsertItemRaw(int32_t index, const cWQString& text)
{
    const int32_t count = GetCount();
    // Out-of-range positions are pulled in. With 3 items, -2 and 7 both append at 3, while -1
    // inserts at 0.
    const size_t at = (index == -2 || index >= count) ? mItems.size() : static_cast<size_t>(std::max(index, 0));
    mItems.insert(mItems.begin() + static_cast<std::ptrdiff_t>(at), text);
    ForgetFits();
    return true;
}

void cKXWinListBox::ApplyPopupFits()
{
    if (!mPopup)
        return;
    if (mFitHeight)
        FitHeightToItems();
    if (mFitWidth)
        FitWidthToItems();
}

bool cKXWinListBox::InsertItem(const cWQString& text, int32_t index)
{
    const int32_t count = GetCount();
    int32_t p = index;
    if (index == -2 || index > count)
        p = count;
    else if (index < 0)
        p = 0;
    InsertItemRaw(p, text);
    // Keeps the selection on the same item when one is put at or before it: with B selected at 1
    // in A, B, C, an insert at 1 moves the selection to 2, which is still B. An owner of a box
    // that is not a popup is notified of the new index.
    if (mSelection != -1 && p <= mSelection)
        SetSelection(mSelection + 1, true);
    // The fits come before the scroll bar test because they can change the number of visible rows.
    ApplyPopupFits();
    if (GetVScrollBar() == nullptr && GetCount() > mVisibleRows) {
        ShowScrollBars(true, false);
    } else {
        LayoutScrollBar();
        UpdateScrollBarRange();
    }
    Invalidate();
    return true;
}

bool cKXWinListBox::InsertString(const cWQStringInterface& text, int32_t index)
{
    return InsertItem(cWQString(text), index);
}

bool cKXWinListBox::RemoveItemAt(int32_t index)
{
    const int32_t count = GetCount();
    // Indexes below 0 remove nothing: the last item is never taken by mistake.
    if (index < 0 || index > count - 1)
        return false;
    EraseItem(index);
    // Removing an item above the view moves the top back by one, so the same items stay on screen.
    SetTopIndex(index < mTopIndex ? mTopIndex - 1 : mTopIndex);
    const int32_t s = mSelection;
    // The index stays when nothing is selected, when the removed item lies after the selection, or
    // when the selected item goes and another follows it; the follower then takes over the
    // selection without a notification. Otherwise the index steps back: with 4 items and 3
    // selected, removing 1 or 3 gives 2. Removing the sole item while it is selected gives -1.
    const bool keep = s == -1 || index > s || (index == s && index != count - 1);
    if (!keep)
        SetSelection(s - 1, true);
    ApplyPopupFits();
    // Once the items fit, the bar goes and the view returns to the top, since SetTopIndex sets no
    // upper limit for a list that fits.
    if (GetVScrollBar() != nullptr && GetCount() <= mVisibleRows) {
        RemoveScrollBars(true, false);
        SetTopIndex(0);
    } else {
        LayoutScrollBar();
        UpdateScrollBarRange();
    }
    Invalidate();
    return true;
}

bool cKXWinListBox::RemoveItemByText(const cWQString& text)
{
    int32_t index = -1;
    if (!FindItem(&index, text))
        return false;
    return RemoveItemAt(index);
}

bool cKXWinListBox::RemoveString(const cWQStringInterface& text)
{
    return RemoveItemByText(cWQString(text));
}

bool cKXWinListBox::Clear()
{
    mItems.clear();
    ForgetFits();
    // Set directly and not through SetSelection, so emptying the list sends the owner no
    // notification.
    mSelection = -1;
    mTopIndex = 0;
    RecalcRows();
    RemoveScrollBars(true, true);
    Invalidate();
    return true;
}

bool cKXWinListBox::SetItemText(const cWQStringInterface& text, int32_t index)
{
    if (mItems.empty())
        return false;
    size_t at = 0;
    // Replaces text without ever adding an item: -2 or an index past the end means the last item,
    // and any other negative index means the first.
    if (index == -2 || index >= GetCount())
        at = mItems.size() - 1;
    else if (index > 0)
        at = static_cast<size_t>(index);
    mItems[at].AssignString(text);
    ForgetFits();
    ApplyPopupFits();
    Invalidate();
    return true;
}

bool cKXWinListBox::GetItemString(int32_t index, cWQString* out)
{
    cWQString* item = nullptr;
    if (out == nullptr || !GetItemPtr(index, &item))
        return false;
    *out = *item;
    return true;
}

bool cKXWinListBox::GetItemText(int32_t index, cWQStringInterface& out)
{
    cWQString* item = nullptr;
    if (!GetItemPtr(index, &item))
        return false;
    out.AssignString(*item);
    return true;
}

bool cKXWinListBox::FindItem(int32_t* outIndex, const cWQString& text)
{
    for (size_t i = 0; i < mItems.size(); ++i) {
        // Compares the stored bytes exactly and stops at the first match, so of two equal items
        // the earlier one is found.
        if (mItems[i].Std() == text.Std()) {
            if (outIndex != nullptr)
                *outIndex = static_cast<int32_t>(i);
            return true;
        }
    }
    return false;
}

bool cKXWinListBox::FindString(int32_t* outIndex, const cWQStringInterface& text)
{
    for (size_t i = 0; i < mItems.size(); ++i) {
        // Equality is decided by the caller's string object here, not by the byte comparison of
        // FindItem.
        if (text.IsEqual(mItems[i])) {
            if (outIndex != nullptr)
                *outIndex = static_cast<int32_t>(i);
            return true;
        }
    }
    return false;
}

bool cKXWinListBox::SortOnce()
{
    if (mSorted)
        return true;
    // Set before sorting, so calls made while the flag stays set return without sorting again.
    mSorted = true;
    return Sort();
}

bool cKXWinListBox::Sort()
{
    const bool hadSelection = mSelection >= 0 && mSelection < GetCount();
    // A copy is needed because sorting moves the items, after which the old index means another
    // one. The selection is found again by its text, so among equal items it lands on the first.
    const cWQString selected = hadSelection ? mItems[static_cast<size_t>(mSelection)] : cWQString();
    // std::string compares its bytes as unsigned char: a prefix comes first.
    std::stable_sort(mItems.begin(), mItems.end(),
                     [](const cWQString& a, const cWQString& b) { return a.Std() < b.Std(); });
    ForgetFits();
    if (hadSelection) {
        int32_t found = -1;
        FindItem(&found, selected);
        SetSelection(found, true);
    }
    Invalidate();
    return true;
}

bool cKXWinListBox::SelectByFirstChar(uint8_t character)
{
    for (size_t i = 0; i < mItems.size(); ++i) {
        // The length test keeps an empty item from being read at position 0. The match is on one
        // exact byte, so upper and lower case differ.
        if (mItems[i].Length() > 0 && static_cast<uint8_t>(mItems[i].Data()[0]) == character) {
            SetSelection(static_cast<int32_t>(i), true);
            return true;
        }
    }
    return false;
}

bool cKXWinListBox::TypeAheadChar(uint8_t character)
{
    // A box that holds the capture ignores typed characters. The answer is false with or without a
    // match, so it does not tell whether the selection moved.
    if (!HasCapture())
        SelectByFirstChar(character);
    return false;
}

// --- Selection and scrolling ----------------------------------------------------------

bool cKXWinListBox::SetSelection(int32_t index, bool notify)
{
    const int32_t count = GetCount();
    // -1 passes through as no selection, and other values are pulled into the list. In an empty
    // list each of them ends as -1: 3 becomes 0 - 1, and -5 becomes 0 and then -1.
    if (index != -1) {
        if (index < 0)
            index = 0;
        if (index >= count)
            index = count - 1;
    }
    if (index != mSelection) {
        mSelection = index;
        if (index >= 0 && !IsItemVisible(index))
            EnsureVisible(index);
    }
    // Sent even if the index did not change, which the Enter key relies on. A popup stays silent
    // here and reports its choice through EndPopup.
    if (notify && !mPopup)
        NotifySelect();
    Invalidate();
    return true;
}

bool cKXWinListBox::SelectPrevious()
{
    if (mItems.empty() || mSelection <= 0)
        return false;
    SetSelection(mSelection - 1, false);
    return true;
}

bool cKXWinListBox::SelectNext()
{
    // With nothing selected the index is -1, so the first step down selects item 0.
    if (mItems.empty() || mSelection >= GetCount() - 1)
        return false;
    SetSelection(mSelection + 1, false);
    return true;
}

bool cKXWinListBox::IsItemVisible(int32_t index)
{
    return mTopIndex <= index && index < mTopIndex + mVisibleRows;
}

bool cKXWinListBox::EnsureVisible(int32_t index)
{
    // Scrolls as little as possible. With 5 rows and top 0, item 7 gives top 3, so rows 3 to 7
    // show. An index of -1 ends at the top, because SetTopIndex raises negative values to 0.
    if (index < mTopIndex)
        SetTopIndex(index);
    else if (index > mTopIndex + mVisibleRows - 1)
        SetTopIndex(index - mVisibleRows + 1);
    UpdateScrollBarRange();
    Invalidate();
    return true;
}

bool cKXWinListBox::SetTopIndex(int32_t index)
{
    const int32_t count = GetCount();
    mTopIndex = index;
    // Stops the view at the last full page: with 20 items and 5 rows, 18 becomes 15. When all
    // items fit this limit does not apply, so callers then pass 0 themselves.
    if (count > mVisibleRows && index > count - mVisibleRows)
        mTopIndex = count - mVisibleRows;
    if (mTopIndex < 0)
        mTopIndex = 0;
    UpdateScrollBarRange();
    Invalidate();
    return true;
}

bool cKXWinListBox::ScrollToTop()
{
    if (mItems.empty())
        return false;
    return SetTopIndex(0);
}

bool cKXWinListBox::ScrollToBottom()
{
    const int32_t count = GetCount();
    if (count > 0)
        SetTopIndex(count > mVisibleRows ? count - mVisibleRows : 0);
    return true;
}

bool cKXWinListBox::PageUp()
{
    if (!mItems.empty()) {
        // Moves by one row less than a page, so the old top row stays in view as the last: from
        // top 10 with 5 rows the new top is 6.
        const int32_t t = std::max(mTopIndex - mVisibleRows + 1, 0);
        SetTopIndex(t);
        SetSelection(t, false);
    }
    return true;
}

bool cKXWinListBox::PageDown()
{
    const int32_t count = GetCount();
    // Does nothing once the last page is showing. Before that, both calls may overshoot and rely
    // on clamping: with 20 items, 5 rows and top 14, t is 18, the top is cut to 15 and the
    // selection of 23 to 19.
    if (count > 0 && mTopIndex < count - mVisibleRows) {
        const int32_t t = mTopIndex + mVisibleRows - 1;
        SetTopIndex(t);
        SetSelection(t + mVisibleRows, false);
    }
    return true;
}

int32_t cKXWinListBox::ItemFromPoint(int32_t, int32_t y, bool clamp)
{
    const int32_t count = GetCount();
    if (count == 0)
        return -1;
    if (clamp) {
        if (y < 0)
            y = 0;
        if (y >= GetHeight())
            y = GetHeight() - 1;
    }
    // A row height of 0 has no rows: every point lies past the items.
    const int32_t index = mRowHeight != 0 ? (y - mMarginY) / mRowHeight + mTopIndex : INT32_MAX;
    // With margin 2, row height 16 and top 3, y 40 gives 38 / 16 + 3 = 5. Points below the last
    // item give that item when clamping and -1 when not.
    if (index < count)
        return index;
    return clamp ? count - 1 : -1;
}

// --- Geometry ----------------------------------------------------------------------

bool cKXWinListBox::RecalcRows()
{
    // A row is as tall as the largest of the minimum, the background image and the font. Only
    // whole rows count as visible: height 100 with margin 2 and rows of 16 gives 96 / 16 = 6.
    int32_t height = mMinRowHeight;
    if (mBackground != nullptr)
        height = std::max(height, static_cast<int32_t>(mBackground->GetHeight()));
    if (mFont != nullptr)
        height = std::max(height, mFont->GetCharHeight(0));
    mRowHeight = height;
    mVisibleRows = height != 0 ? (GetHeight() - 2 * mMarginY) / height : 0;
    return true;
}

bool cKXWinListBox::GetItemsRect(cKXRect* out)
{
    if (out == nullptr)
        return false;
    *out = {mMarginX, mMarginY, GetWidth() - mMarginX, GetHeight() - mMarginY};
    // The items give up the bar's width plus the gap, so text does not run beneath it.
    if (cKXWin* bar = ScrollBarWindow())
        out->right -= bar->GetWidth() + mScrollBarGap;
    return true;
}

bool cKXWinListBox::FitHeightToRows()
{
    if (mRowHeight == 0)
        return false;
    // Trims the box so that no row is cut off: height 100, margin 2 and rows of 18 give 5 rows and
    // a new height of 94.
    const int32_t rows = (GetHeight() - 2 * mMarginY) / mRowHeight;
    const int32_t height = rows * mRowHeight + 2 * mMarginY;
    if (height != GetHeight()) {
        SetHeight(height);
        mVisibleRows = rows;
    }
    LayoutScrollBar();
    UpdateScrollBarRange();
    Invalidate();
    return true;
}

bool cKXWinListBox::FitHeightToItems()
{
    if (!mPopup)
        return false;
    // Recorded before the early exits, so a call on a popup that is still empty makes Init and
    // later item changes fit the height again.
    mFitHeight = true;
    const int32_t count = GetCount();
    if (count < mVisibleRows || count == 0)
        return false;
    const int32_t want = count * mRowHeight + 2 * mMarginY;
    cKXWin* parent = GetParent();
    // The popup must end 2 above the parent's bottom edge: in a parent 200 high, a popup at top
    // 150 may be 48 high. Without a parent the height is practically unlimited.
    const int32_t parentHeight = parent != nullptr ? parent->GetHeight() : INT32_MAX;
    const int32_t limit = parentHeight - GetTop() - 2;
    if (want <= limit) {
        SetSize(GetWidth(), want);
        mVisibleRows = count;
        SetTopIndex(0);
        RemoveScrollBars(true, false);
    } else {
        // Too many items: take the height there is, add a bar, then trim to whole rows. With rows
        // of 16, margin 1 and a limit of 48, 2 rows fit and the final height is 34.
        SetSize(GetWidth(), limit);
        mVisibleRows = mRowHeight != 0 ? (limit - 2 * mMarginY) / mRowHeight : 0;
        ShowScrollBars(true, false);
        FitHeightToRows();
    }
    LayoutScrollBar();
    UpdateScrollBarRange();
    Invalidate();
    return true;
}

bool cKXWinListBox::FitWidthToItems()
{
    if (!mPopup)
        return false;
    mFitWidth = true;
    if (!mItems.empty() && mFont == nullptr) {
        if (cKXWinStyle* style = KXGetWinStyle())
            SetFont(style->GetFont(kKXStyleFontDefault));
    }
    // Starts at 1, so a popup without items or font still has some width.
    uint32_t widest = 1;
    if (mFont != nullptr) {
        for (const cWQString& item : mItems) {
            const uint32_t w = static_cast<uint32_t>(mFont->GetTrimmedWidth(item.Data(), item.Length(), nullptr));
            widest = std::max(widest, w);
        }
    }
    SetWidth(static_cast<int32_t>(widest) + 2 * mMarginX);
    return true;
}

bool cKXWinListBox::SetArea(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // Must be worked out before the base call, which replaces the size being compared with.
    const bool resized = right - left != GetWidth() || bottom - top != GetHeight();
    const bool done = cKXWin::SetArea(left, top, right, bottom);
    RecalcRows();
    if (resized) {
        LayoutScrollBar();
        UpdateScrollBarRange();
    }
    Invalidate();
    return done;
}

uint32_t cKXWinListBox::SetFlag(uint32_t mask, bool on)
{
    // The scroll bars are separate windows, so enabling or disabling the list has to be passed on
    // to them. A mask that combines this flag with others is not passed on.
    if (mask == kKXWinFlagEnabled) {
        if (cKXWinScrollBarInterface* bar = GetVScrollBar())
            bar->GetWindow()->SetFlag(mask, on);
        if (cKXWinScrollBarInterface* bar = GetHScrollBar())
            bar->GetWindow()->SetFlag(mask, on);
    }
    return cKXWin::SetFlag(mask, on);
}

// --- Settings ----------------------------------------------------------------------

bool cKXWinListBox::SetPopup(bool on)
{
    // Stores the mode and nothing else. The border was chosen in the constructor and the popup's
    // fitting and capture happen in Init, so call this before Init.
    mPopup = on;
    return true;
}

bool cKXWinListBox::SetScrollBarFlags(bool vertical, bool)
{
    // Consulted when a bar is about to be made; one that already exists stays.
    mVScrollAllowed = vertical;
    return true;
}

bool cKXWinListBox::SetBackgroundImage(cKXBuffer* image)
{
    Hold(mBackground, image);
    return true;
}

bool cKXWinListBox::SetPopupSkin(cKXBuffer* image)
{
    Hold(mPopupSkin, image);
    return true;
}

bool cKXWinListBox::SetFont(cKXFont* font)
{
    Hold(mFont, font);
    ForgetFits();  // a new font may take the old one's address
    return RecalcRows();
}

bool cKXWinListBox::SetColor(int32_t index, uint32_t colour)
{
    if (index < 0 || index > 2)
        return false;
    if (mTextColors[index] != colour) {
        mTextColors[index] = colour;
        Invalidate();
    }
    return true;
}

bool cKXWinListBox::GetColor(int32_t index, uint32_t* out)
{
    if (index < 0 || index > 2 || out == nullptr)
        return false;
    *out = mTextColors[index];
    return true;
}

bool cKXWinListBox::SetHighlightColor(uint32_t colour)
{
    mHighlightColor = colour;
    Invalidate();
    return true;
}

bool cKXWinListBox::SetHighlightOpacity(float opacity)
{
    // Not a number counts as 0: no highlight.
    mHighlightOpacity = opacity >= 0.0f ? std::min(opacity, 1.0f) : 0.0f;
    Invalidate();
    return true;
}

bool cKXWinListBox::SetFlatBorder(bool on)
{
    // The two border styles exclude each other, so even switching this one off clears the sunken
    // border.
    mFlatBorder = on;
    mSunkenBorder = false;
    Invalidate();
    return true;
}

bool cKXWinListBox::SetSunkenBorder(bool on)
{
    mSunkenBorder = on;
    mFlatBorder = false;
    Invalidate();
    return true;
}

bool cKXWinListBox::SetBorderColors(uint32_t dark, uint32_t light)
{
    mBorderDark = dark;
    mBorderLight = light;
    Invalidate();
    return true;
}

bool cKXWinListBox::SetScrollBarGap(int8_t gap, int8_t)
{
    mScrollBarGap = gap;
    RecalcRows();
    Invalidate();
    return true;
}

bool cKXWinListBox::SetTextMargins(int8_t horizontal, int8_t vertical)
{
    mMarginX = horizontal;
    mMarginY = vertical;
    RecalcRows();
    Invalidate();
    return true;
}

bool cKXWinListBox::SetMinRowHeight(uint8_t height)
{
    mMinRowHeight = height;
    RecalcRows();
    Invalidate();
    return true;
}

// --- Scroll bar --------------------------------------------------------------------

cKXWinScrollBarInterface* cKXWinListBox::GetVScrollBar()
{
    // The query adds a reference that is given back before returning. Callers therefore get a
    // borrowed pointer: they must not release it, nor use it after RemoveScrollBars.
    cKXWinScrollBarInterface* bar = nullptr;
    if (!QueryChild(kKXIDListBoxVScrollBar, kKXIIDWinScrollBar, reinterpret_cast<void**>(&bar)) || bar == nullptr)
        return nullptr;
    bar->Release();  // the child list keeps the window alive
    return bar;
}

cKXWinScrollBarInterface* cKXWinListBox::GetHScrollBar()
{
    cKXWinScrollBarInterface* bar = nullptr;
    if (!QueryChild(kKXIDListBoxHScrollBar, kKXIIDWinScrollBar, reinterpret_cast<void**>(&bar)) || bar == nullptr)
        return nullptr;
    bar->Release();
    return bar;
}

cKXWin* cKXWinListBox::ScrollBarWindow()
{
    cKXWinScrollBarInterface* bar = GetVScrollBar();
    return bar != nullptr ? bar->GetWindow() : nullptr;
}

bool cKXWinListBox::LayoutScrollBar()
{
    // Keeps the bar's own width and pins it to the right edge: in a list 200 wide, a bar of 16
    // spans 184 to 200.
    if (cKXWin* bar = ScrollBarWindow())
        bar->SetArea(GetWidth() - bar->GetWidth(), 0, GetWidth(), GetHeight());
    return true;
}

bool cKXWinListBox::UpdateScrollBarRange()
{
    cKXWinScrollBarInterface* bar = GetVScrollBar();
    // The zero test also guards the division below. With 20 items and 5 rows the range is 0 to 15
    // and the page count 20 / 5 + 1 = 5.
    if (bar == nullptr || mVisibleRows == 0)
        return true;
    const int32_t count = GetCount();
    const int32_t max = std::max(count - mVisibleRows, 0);
    bar->SetRange(0, max);
    bar->SetLineAndPageCounts(static_cast<uint32_t>(max), static_cast<uint32_t>(count / mVisibleRows + 1));
    bar->SetPosition(mTopIndex);
    return true;
}

bool cKXWinListBox::ShowScrollBars(bool vertical, bool)
{
    if (!vertical || !mVScrollAllowed || HasChildID(kKXIDListBoxVScrollBar))
        return true;
    cKXWinStyle* style = KXGetWinStyle();
    KXStyleControl* made = style != nullptr ? style->CreateScrollBar(kKXIDListBoxVScrollBar, 2, 0, 0, 0) : nullptr;
    cKXWinScrollBarInterface* bar = nullptr;
    if (made != nullptr) {
        made->QueryInterface(kKXIIDWinScrollBar, reinterpret_cast<void**>(&bar));
        // The query took its own reference on the bar, so the one that came with the created
        // control is dropped.
        made->Release();
    }
    if (bar == nullptr) {
        // Without a builder that makes one, the list makes its own.
        cKXWinScrollBar* own = new cKXWinScrollBar();
        own->SetBarOrientation(2);
        own->SetID(kKXIDListBoxVScrollBar);
        bar = own;
        // Gives this path the same reference the query gives the other, so the single Release at
        // the end balances both.
        bar->AddRef();
    }
    cKXWin* window = bar->GetWindow();
    window->SetWidth(16);
    // The bar must be a child with its width set before the layout runs, because the layout finds
    // it through the child list and reads its width.
    AddChild(window);
    BringChildToFront(window);
    LayoutScrollBar();
    UpdateScrollBarRange();
    bar->Release();
    return true;
}

bool cKXWinListBox::RemoveScrollBars(bool vertical, bool horizontal)
{
    if (vertical) {
        if (cKXWin* bar = FindChild(kKXIDListBoxVScrollBar))
            DestroyWindow(bar);
    }
    if (horizontal) {
        if (cKXWin* bar = FindChild(kKXIDListBoxHScrollBar))
            DestroyWindow(bar);
    }
    return true;
}

// --- Notifications -----------------------------------------------------------------

bool cKXWinListBox::NotifySelect()
{
    // Carries the list's ID and not the index, so the owner has to ask the list for its selection.
    SendWindowMessage(GetOwner(), kKXWinMsgNotify, kKXWinNotifyListSelect, GetID(), 0);
    return true;
}

bool cKXWinListBox::NotifyActivate()
{
    // Two messages go out, the index first and then the ID. The cast through intptr_t extends the
    // sign, so a selection of -1 can be turned back into -1 by the receiver.
    SendWindowMessage(GetOwner(), kKXWinMsgNotify, kKXWinNotifyListActivateIndex,
                      static_cast<uintptr_t>(static_cast<intptr_t>(mSelection)), 0);
    SendWindowMessage(GetOwner(), kKXWinMsgNotify, kKXWinNotifyListActivate, GetID(), 0);
    return true;
}

bool cKXWinListBox::EndPopup(int32_t index)
{
    if (mPopup) {
        // Posted rather than sent, so the current input handler finishes before the modal loop
        // sees the result. An index of -1 means the popup was closed without a choice.
        if (cKXWinMgr* manager = GetWindowManager())
            manager->PostOSMessage(kKXWinMsgModalDone, reinterpret_cast<uintptr_t>(static_cast<cKXWin*>(this)),
                                   static_cast<intptr_t>(index));
    }
    return mPopup;
}

// --- Input -------------------------------------------------------------------------

bool cKXWinListBox::OnKeyDown(uint32_t key, uint32_t modifiers)
{
    // The page and arrow keys move the selection silently; comparing with this value afterwards
    // sends at most one notification per key, and none when the selection was already at the end.
    const int32_t before = mSelection;
    switch (key) {
    case kKeyEnter:
        // Repeats the select notification even for an unchanged selection, so the owner of an
        // ordinary list hears select first and activate second.
        SetSelection(mSelection, true);
        if (!mPopup)
            return NotifyActivate();
        EndPopup(mSelection);
        return true;
    case kKeyEscape:
        if (mPopup) {
            EndPopup(-1);
            return true;
        }
        return SendWindowMessage(GetOwner(), kKXWinMsgKeyDown, key, modifiers, 0);
    case kKeyPageUp:
        PageUp();
        break;
    case kKeyPageDown:
        PageDown();
        break;
    case kKeyUp:
        SelectPrevious();
        break;
    case kKeyDown:
        SelectNext();
        break;
    default:
        // A popup swallows keys it does not use, so they do not reach the owner while it is open;
        // an ordinary list hands them on.
        if (mPopup)
            return true;
        return SendWindowMessage(GetOwner(), kKXWinMsgKeyDown, key, modifiers, 0);
    }
    if (mSelection != before)
        SetSelection(mSelection, true);
    return true;
}

bool cKXWinListBox::OnKeyUp(uint32_t key, uint32_t modifiers)
{
    if (mPopup)
        return true;
    return SendWindowMessage(GetOwner(), kKXWinMsgKeyUp, key, modifiers, 0);
}

cKXWin* cKXWinListBox::ScrollBarAt(int32_t* x, int32_t* y)
{
    cKXWin* bar = ScrollBarWindow();
    // While the list holds the capture, pointer input over the bar arrives here, so the bar must
    // be looked up by position. The caller's coordinates change to the bar's own only on a hit.
    if (bar == nullptr || !ContainsLocalPoint(*x, *y))
        return nullptr;
    int32_t bx = *x, by = *y;
    if (!LocalToWindow(bar, &bx, &by))
        return nullptr;
    if (bx < 0 || bx >= bar->GetWidth() || by < 0 || by >= bar->GetHeight())
        return nullptr;
    *x = bx;
    *y = by;
    return bar;
}

bool cKXWinListBox::ForwardToScrollBar(cKXWin* bar, uint32_t type, int32_t x, int32_t y, uint32_t buttons)
{
    const bool answer = bar->DoMessage({type, KXWinPointWord(x), KXWinPointWord(y), buttons});
    // Taken again because the bar may have claimed or released the capture while handling the
    // message; the list needs it to see the next pointer input.
    SetCapture();
    return answer;
}

bool cKXWinListBox::OnLeftButtonDown(int32_t x, int32_t y, uint32_t buttons)
{
    if (!gClickClock)
        gClickClock = std::make_unique<cKXStopwatch>(kKXUnitMilliseconds);
    const int32_t idx = ItemFromPoint(x, y, true);
    // Without the capture this is the first press on an ordinary list: it selects the item and
    // times the double click. A popup took the capture in Init, so its presses go on to the code
    // below.
    if (!HasCapture()) {
        SetCapture();
        if (idx < GetCount() && idx != mSelection)
            SetSelection(idx, true);
        if (gLastClickTime == 0) {
            gClickClock->Restart();
            gLastClickTime = 1;
            mLastClicked = idx;
        } else {
            const uint32_t now = gClickClock->GetElapsed();
            // The first press marks its time as 1 on a clock started at 0: a
            // second press in that first millisecond is 0 apart, not 2^32 - 1.
            const uint32_t apart = now >= gLastClickTime ? now - gLastClickTime : 0;
            // Two presses on the same item at 1000 and 1300 are 300 apart, under the default of
            // 500, so the double click is noted. The activation itself waits for the button to
            // come up.
            if (idx == mLastClicked && apart < KXGetDoubleClickTime())
                mDoubleClickPending = true;
            mLastClicked = idx;
            gLastClickTime = now;
        }
        return true;
    }
    int32_t bx = x, by = y;
    if (cKXWin* bar = ScrollBarAt(&bx, &by))
        return ForwardToScrollBar(bar, kKXWinMsgLeftButtonDown, bx, by, buttons);
    // A press on the popup chooses the item beneath it, and one outside closes it with -1. For an
    // ordinary list EndPopup does nothing.
    EndPopup(ContainsLocalPoint(x, y) ? idx : -1);
    return true;
}

bool cKXWinListBox::OnLeftButtonUp(int32_t x, int32_t y, uint32_t buttons)
{
    if (!HasCapture())
        return true;
    int32_t bx = x, by = y;
    if (cKXWin* bar = ScrollBarAt(&bx, &by))
        return ForwardToScrollBar(bar, kKXWinMsgLeftButtonUp, bx, by, buttons);
    // A popup keeps the capture after the release, as it still has to notice a press outside
    // itself.
    if (!mPopup)
        ReleaseCapture();
    if (mDoubleClickPending) {
        NotifyActivate();
        // Forgetting the item keeps a quick third press from counting as another double click.
        mLastClicked = -1;
        mDoubleClickPending = false;
    }
    return true;
}

bool cKXWinListBox::OnMouseMove(int32_t x, int32_t y, uint32_t buttons)
{
    if (!mPopup || !HasCapture() || !ContainsLocalPoint(x, y))
        return true;
    int32_t bx = x, by = y;
    if (cKXWin* bar = ScrollBarAt(&bx, &by))
        return ForwardToScrollBar(bar, kKXWinMsgMouseMove, bx, by, buttons);
    if (mRowHeight == 0)
        return true;
    // Inside the top margin the division rounds toward zero, so margin 3, row height 16 and y 1
    // give -2 / 16 = 0, the top row. Blank space below the last item leaves the selection alone,
    // and the owner is not told about hovering.
    const int32_t idx = (y - mMarginY) / mRowHeight + mTopIndex;
    if (idx != mSelection && idx < GetCount())
        SetSelection(idx, false);
    return true;
}
