/*
 * Stacks entries of image and text in one column and shows the part of it that the scroll offset
 * selects. Layout gives each entry a top and bottom in content pixels, counted from the start of
 * the column, and Draw subtracts mScrollOffset to place them in the window. Adding, removing or
 * editing entries, resizing and changing the image gap run Layout, which also adds the scroll bar
 * child when the content outgrows the window and destroys it when the content fits again. The
 * offset is shared: paging and ScrollToEntry set it, and the bar's own moves arrive through
 * OnNotify.
 */
#include "windows/controls/win_text_view.h"

#include <algorithm>
#include <iterator>

#include "foundation/com/service_accessors.h"
#include "graphics/buffers/buffer.h"
#include "graphics/text/font.h"
#include "windows/core/text_fit.h"
#include "windows/controls/win_scroll_bar.h"
#include "windows/core/win_style.h"

namespace {

constexpr uint32_t kKeyPageUp = 0x21;
constexpr uint32_t kKeyPageDown = 0x22;
constexpr int32_t kMargin = 5;  // above the first entry and below each one
constexpr int32_t kEdge = 3;    // left of the images and right of the text

}  // namespace

cKXWinTextView::cKXWinTextView()
{
    if (cKXWinStyle* style = KXGetWinStyle()) {
        SetBackColorNative(style->GetColorNative(kKXStyleColorPolygon));
        mBevelLight = style->GetColorNative(kKXStyleColorDarkEdge);
        mBevelDark = style->GetColorNative(kKXStyleColorLightEdge);
    }
}

cKXWinTextView::~cKXWinTextView()
{
    Shutdown();
}

bool cKXWinTextView::QueryInterface(KXIID iid, void** out)
{
    if (out == nullptr)
        return false;
    if (iid == kKXIIDWinTextView) {
        *out = static_cast<cKXWinTextViewInterface*>(this);
        // The caller receives a reference of its own and must release it.
        AddRef();
        return true;
    }
    return cKXWin::QueryInterface(iid, out);
}

bool cKXWinTextView::Init()
{
    if (IsCreated())
        return true;
    // A font set before Init is kept; the style's default fills in for a missing one.
    if (mFont == nullptr) {
        if (cKXWinStyle* style = KXGetWinStyle())
            KXAssignCounted(mFont, style->GetFont(kKXStyleFontDefault));
    }
    cKXWin::Init();
    Layout();
    return true;
}

// The destructor runs this again after an explicit call: by then the font is null and the list
// empty, so no reference is dropped twice.
bool cKXWinTextView::Shutdown()
{
    KXAssignCounted(mFont, static_cast<cKXFont*>(nullptr));
    ReleaseEntries();
    return cKXWin::Shutdown();
}

// cEntry has no destructor that drops its image, so the references must go before the list is
// cleared.
void cKXWinTextView::ReleaseEntries()
{
    for (cEntry& e : mEntries) {
        if (e.image != nullptr)
            e.image->Release();
    }
    mEntries.clear();
}

bool cKXWinTextView::SetArea(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    const bool result = cKXWin::SetArea(left, top, right, bottom);
    // Must follow the base call, because Layout wraps to the new width and compares the content
    // with the new height.
    Layout();
    return result;
}

bool cKXWinTextView::OnKeyDown(uint32_t key, uint32_t modifiers)
{
    // While the window has the capture, keys neither scroll nor reach the owner.
    if (HasCapture())
        return false;
    if (key == kKeyPageUp)
        return PageUp();
    if (key == kKeyPageDown)
        return PageDown();
    return SendWindowMessage(GetOwner(), kKXWinMsgKeyDown, key, modifiers, 0);
}

bool cKXWinTextView::OnKeyUp(uint32_t key, uint32_t modifiers)
{
    return SendWindowMessage(GetOwner(), kKXWinMsgKeyUp, key, modifiers, 0);
}

bool cKXWinTextView::OnNotify(uint32_t code, uintptr_t data)
{
    // The data is the sending child's id, so notices from other children are left unhandled.
    if (code != kKXWinNotifySliderMoved || data != kKXIDTextViewScrollBar)
        return false;
    cKXWinScrollBarInterface* bar = QueryScrollBar();
    if (bar == nullptr)
        return false;
    mScrollOffset = bar->GetPosition();
    bar->Release();
    return true;
}

// The cast turns a negative index into a huge one, so -1 is out of range like any index past the
// end and gives end(). AddEntry appends in that case, the other callers return false.
std::list<cKXWinTextView::cEntry>::iterator cKXWinTextView::EntryAt(int32_t index)
{
    if (static_cast<uint32_t>(index) >= mEntries.size())
        return mEntries.end();
    return std::next(mEntries.begin(), index);
}

bool cKXWinTextView::AddEntry(cKXBuffer* image, const cWQStringInterface& text, uint32_t colour, int32_t index)
{
    cEntry entry;
    // The entry takes its own reference, which goes into the list with the pointer and is given
    // back by RemoveEntry or ReleaseEntries.
    KXAssignCounted(entry.image, image);
    entry.text = cWQString(text);
    entry.colour = colour;
    if (index == 0)
        mEntries.push_front(std::move(entry));
    else
        mEntries.insert(EntryAt(index), std::move(entry));  // out of range: at the end
    Layout();
    Invalidate();
    return true;
}

bool cKXWinTextView::RemoveEntry(int32_t index)
{
    auto it = EntryAt(index);
    if (it == mEntries.end())
        return false;
    if (it->image != nullptr)
        it->image->Release();
    mEntries.erase(it);
    Layout();
    Invalidate();
    return true;
}

bool cKXWinTextView::Clear()
{
    ReleaseEntries();
    Layout();
    Invalidate();
    return true;
}

bool cKXWinTextView::SetEntryText(const cWQStringInterface& text, int32_t index)
{
    auto it = EntryAt(index);
    if (it == mEntries.end())
        return false;
    it->text.AssignString(text);
    Layout();
    Invalidate();
    return true;
}

bool cKXWinTextView::SetEntryColor(uint32_t colour, int32_t index)
{
    auto it = EntryAt(index);
    if (it == mEntries.end())
        return false;
    it->colour = colour;
    Layout();
    Invalidate();
    return true;
}

void cKXWinTextView::SetFont(cKXFont* font)
{
    // The new reference first: the same font set again stays alive.
    KXAssignCounted(mFont, font);
}

void cKXWinTextView::SetImageGap(int32_t gap)
{
    mImageGap = gap;
    Layout();
}

// Brings the entry's top to the window's top edge. For index 0 the offset becomes 5, not 0, since
// the first entry starts below the margin.
bool cKXWinTextView::ScrollToEntry(int32_t index)
{
    auto it = EntryAt(index);
    if (it == mEntries.end())
        return false;
    mScrollOffset = it->top;
    UpdateScrollBar();
    return true;
}

// With a window 100 high and content of 250 the offset goes 0, 100, 200, 250 and then stays.
bool cKXWinTextView::PageDown()
{
    if (mScrollOffset < mContentHeight)
        mScrollOffset = std::min(mScrollOffset + GetHeight(), mContentHeight);
    Invalidate();
    return true;
}

// The way back from 250 in a window 100 high is 150, 50, 0.
bool cKXWinTextView::PageUp()
{
    if (mScrollOffset > 0)
        mScrollOffset = std::max(mScrollOffset - GetHeight(), 0);
    Invalidate();
    return true;
}

// Takes effect when a later Layout finds the content too tall. A bar already shown is not removed
// by disallowing it, as the flag is read in ShowScrollBar alone.
bool cKXWinTextView::SetScrollBarOptions(uint8_t allowed, uint8_t second)
{
    mScrollBarAllowed = allowed != 0;
    mScrollBarSecond = second != 0;
    return true;
}

void cKXWinTextView::SetBevelColors(uint32_t light, uint32_t dark)
{
    mBevelLight = light;
    mBevelDark = dark;
}

// Returns null without a bar; otherwise the caller must release the result.
cKXWinScrollBarInterface* cKXWinTextView::QueryScrollBar()
{
    void* part = nullptr;
    return QueryChild(kKXIDTextViewScrollBar, kKXIIDWinScrollBar, &part)
               ? static_cast<cKXWinScrollBarInterface*>(part)
               : nullptr;
}

// Returns true just when a new bar became a child. A bar that is already there gives false, which
// keeps Layout from running again for nothing.
bool cKXWinTextView::ShowScrollBar()
{
    cKXWinStyle* style = KXGetWinStyle();
    if (style == nullptr || !mScrollBarAllowed || FindChild(kKXIDTextViewScrollBar) != nullptr)
        return false;
    KXStyleControl* made = style->CreateScrollBar(kKXIDTextViewScrollBar, kKXOrientVertical, 0, 0, 0);
    if (made == nullptr)
        return false;
    auto* bar = static_cast<cKXWinScrollBarInterface*>(made);
    const bool added = AddChild(bar->GetWindow());
    // Drops the reference that came with creation; from here on the bar is found by its id among
    // the children.
    bar->Release();
    // A new bar starts at the top, so an offset reached by paging without a bar is lost here.
    mScrollOffset = 0;
    PlaceScrollBar();
    UpdateScrollBar();
    return added;
}

void cKXWinTextView::PlaceScrollBar()
{
    cKXWin* bar = FindChild(kKXIDTextViewScrollBar);
    if (bar == nullptr)
        return;
    // One pixel past the right edge at the bar's own width (a bar taken to
    // end at the edge would narrow by a pixel at every layout).
    const int32_t sw = bar->GetWidth();
    // In a window 200 wide a bar of 16 spans 185 to 201 and keeps its width of 16.
    bar->SetArea(GetWidth() - sw + 1, 0, GetWidth() + 1, GetHeight());
}

void cKXWinTextView::UpdateScrollBar()
{
    cKXWinScrollBarInterface* bar = QueryScrollBar();
    if (bar == nullptr)
        return;
    bar->SetRange(0, mContentHeight);
    bar->SetPosition(mScrollOffset);
    bar->Release();
}

// Measures the whole column from top to bottom in one pass and then settles whether a bar is
// needed. It can run before Init, through SetArea or AddEntry, and so looks for a default font
// itself.
void cKXWinTextView::Layout()
{
    if (mFont == nullptr) {
        if (cKXWinStyle* style = KXGetWinStyle())
            KXAssignCounted(mFont, style->GetFont(kKXStyleFontDefault));
    }
    const int32_t lineH = mFont != nullptr ? mFont->GetCharHeight(0) : 0;
    cKXWin* bar = FindChild(kKXIDTextViewScrollBar);
    const int32_t sbw = bar != nullptr ? bar->GetWidth() : 0;
    mImageColumn = 0;
    for (const cEntry& e : mEntries) {
        if (e.image != nullptr)
            mImageColumn = std::max(mImageColumn, static_cast<int32_t>(e.image->GetWidth()));
    }
    // The widest image sets the column for all entries. With a window of 200, gap 5, bar 16 and
    // image column 32 this gives 200 - 6 - 5 - 16 - 32 = 141, the same width Draw gets between
    // textLeft and textRight. The two sums must change together.
    mTextWidth = std::max(GetWidth() - 2 * kEdge - mImageGap - sbw - mImageColumn, 0);
    int32_t y = kMargin;
    for (cEntry& e : mEntries) {
        e.top = y;
        int32_t imageBottom = y;
        int32_t textTop = y;
        if (e.image != nullptr) {
            const int32_t h = static_cast<int32_t>(e.image->GetHeight());
            imageBottom = y + h;
            // Centres the first line on the image, but never above the entry's top. With y 5,
            // image height 40 and line height 12 it is 25 - 6 = 19; with an image 8 high it would
            // be 3 and is raised to 5.
            textTop = std::max((h + 2 * y) / 2 - lineH / 2, y);
        }
        int32_t lines = 0;
        const char* rest = e.text.Data();
        uint32_t left = e.text.Length();
        // Each call must take at least one byte and no more than are left, or the count would not
        // come down to zero.
        while (left != 0) {
            const uint32_t n = KXNextLineLength(mFont, rest, left, mTextWidth);
            rest += n;
            left -= n;
            ++lines;
        }
        // The taller of image and text decides. With the image ending at 45 and three lines of 12
        // from 19, the text ends at 55 and the entry at 60, where the next one starts.
        e.bottom = std::max(imageBottom, textTop + lines * lineH) + kMargin;
        y = e.bottom;
    }
    mContentHeight = y;
    if (mContentHeight > GetHeight()) {
        if (bar != nullptr) {
            PlaceScrollBar();
            UpdateScrollBar();
        } else if (ShowScrollBar()) {
            // The new bar takes width from the text, so the lines must be wrapped again. The
            // second pass finds the bar and does not create another.
            Layout();
        }
        return;
    }
    if (bar != nullptr) {
        DestroyWindow(bar);
        // While the manager is locked the bar goes later: lay out again only
        // once it is gone, so the two layouts cannot call each other forever.
        if (FindChild(kKXIDTextViewScrollBar) == nullptr)
            Layout();
    }
}

bool cKXWinTextView::Draw()
{
    cKXBuffer* buffer = GetDrawBuffer();
    if (buffer == nullptr)
        return true;
    const cKXRect& r = GetDrawRectRef();
    const int32_t visibleBottom = mScrollOffset + GetHeight();
    if (mFillBackground && buffer->Lock(kKXLockColorFill)) {
        buffer->FillRect(GetBackColorNative(), &r, nullptr);
        buffer->Unlock(kKXLockColorFill);
    }
    if (mFrameBevel && buffer->Lock(kKXLockLines)) {
        // Right and bottom are exclusive: the dark edges lie on the last pixels.
        const int32_t right = r.right - 1, bottom = r.bottom - 1;
        buffer->DrawLine(r.left, r.top, right, r.top, mBevelLight, 1);
        buffer->DrawLine(r.left, r.top, r.left, bottom, mBevelLight, 1);
        buffer->DrawLine(r.left, bottom, right, bottom, mBevelDark, 1);
        buffer->DrawLine(right, r.top, right, bottom, mBevelDark, 1);
        buffer->Unlock(kKXLockLines);
    }
    cKXWin* bar = FindChild(kKXIDTextViewScrollBar);
    const int32_t sbw = bar != nullptr ? bar->GetWidth() : 0;
    const int32_t imageX = r.left + kEdge;
    const int32_t textLeft = imageX + mImageColumn + mImageGap;
    const int32_t textRight = r.right - sbw - kEdge;
    // Without room for text or without a font the images are left out too.
    if (textRight < textLeft || mFont == nullptr)
        return true;
    const int32_t lineH = mFont->GetCharHeight(0);
    // The font is shared with other users, so its colour is put back after the loop.
    const uint32_t firstColour = mFont->GetColor();
    for (const cEntry& e : mEntries) {
        if (e.top > visibleBottom || e.bottom < mScrollOffset)
            continue;
        // From content to window coordinates: top 120 at offset 100 in a window drawn at 50 gives
        // 70.
        const int32_t y = r.top - mScrollOffset + e.top;
        // An entry wholly in view is drawn without clipping; one cut by the top or bottom edge is
        // clipped to the draw rectangle.
        const bool whole = e.top >= mScrollOffset && e.bottom < visibleBottom;
        int32_t textTop = y;
        if (e.image != nullptr) {
            const uint32_t h = e.image->GetHeight();
            cKXRect source;
            e.image->GetRect(&source);
            const cKXRect dest{imageX, y, imageX + static_cast<int32_t>(e.image->GetWidth()),
                               y + static_cast<int32_t>(h)};
            if (buffer->Lock(kKXLockBlit)) {
                buffer->Blit(e.image, &source, &dest, whole ? nullptr : &r);
                buffer->Unlock(kKXLockBlit);
            }
            textTop = y + static_cast<int32_t>(h / 2) - lineH / 2;
        }
        if (e.text.Length() == 0)
            continue;
        if (mFont->GetColor() != e.colour)
            mFont->SetColor(e.colour);
        const cKXRect box{textLeft, textTop, textRight, r.bottom};
        if (whole)
            mFont->DrawWrapped(buffer, &box, e.text.Data(), e.text.Length());
        else
            mFont->DrawWrappedClipped(buffer, &box, e.text.Data(), e.text.Length(), &r);
    }
    if (mFont->GetColor() != firstColour)
        mFont->SetColor(firstColour);
    return true;
}
