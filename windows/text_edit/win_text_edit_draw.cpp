// The text edit's text area, scrolling, scroll bars and drawing.
#include <algorithm>

#include "graphics/buffers/buffer.h"
#include "graphics/text/font.h"
#include "windows/core/win_mgr.h"
#include "windows/controls/win_scroll_bar.h"
#include "windows/core/win_style.h"
#include "windows/text_edit/win_text_edit.h"

namespace {

constexpr uint32_t kLockFrame = 0x8;
constexpr uint32_t kVerticalBarId = 0;
constexpr uint32_t kHorizontalBarId = 1;
constexpr uint32_t kOrientHorizontal = 1;
constexpr uint32_t kOrientVertical = 2;

// Font colours are pixels of the display's layout; the edit keeps 0x00RRGGBB.
uint32_t FontPixel(uint32_t rgb)
{
    // The casts keep the low eight bits of each shift: 0x00FF8040 gives 255, 128 and 64. The top
    // byte is lost, so kKXEditColorSame would come out as black and must be resolved before the
    // call.
    return KXFontRGBToPixel(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
}

// Where the two do not overlap the result is turned inside out rather than empty: left 50 to right
// 60 clipped to 0 to 40 gives left 50 and right 40. Callers check that right exceeds left and
// bottom exceeds top before filling.
cKXRect Clipped(const cKXRect& r, const cKXRect& clip)
{
    return {std::max(r.left, clip.left), std::max(r.top, clip.top), std::min(r.right, clip.right),
            std::min(r.bottom, clip.bottom)};
}

// Gives a bar a skin, the whole image being its strip; no image takes the
// bar's skin away.
void GiveSkin(cKXWinScrollBarInterface* bar, cKXBuffer* image)
{
    // A skin may be set while there is no bar. It is then only remembered by the edit, and nothing
    // needs doing here.
    if (bar == nullptr)
        return;
    if (image == nullptr) {
        bar->SetSkin(0, nullptr, 0);
        return;
    }
    // The bar receives the address of this local copy as a number, so the address is good only
    // during the SetSkin call.
    const cKXRect whole = *image->GetRectPtr();
    bar->SetSkin(reinterpret_cast<uintptr_t>(&whole), image, 0);
}

}  // namespace

// --- Measuring -------------------------------------------------------------------

int32_t cKXWinTextEdit::Width(uint32_t offset, uint32_t count)
{
    // This test also protects the subtraction below, which would wrap for an offset past the end.
    // With 12 bytes of text, offset 8 and count 10 measure the last 4 bytes.
    if (mFont == nullptr || offset >= Length())
        return 0;
    return mFont->GetTextWidth(mText.data() + offset, std::min(count, Length() - offset));
}

// Measures like Width but leaves trailing blanks out, so spaces at the end of a line do not by
// themselves call for a horizontal bar.
int32_t cKXWinTextEdit::TrimmedWidth(uint32_t offset, uint32_t count)
{
    if (mFont == nullptr || offset >= Length())
        return 0;
    return mFont->GetTrimmedWidth(mText.data() + offset, std::min(count, Length() - offset), nullptr);
}

// The margins count on both sides and an existing bar takes its thickness: a width of 300 with
// margins of 5 and a bar 16 wide leaves 274. Run this after any change to the window's size, the
// margins or the bars and before the lines are wrapped. In a very small window the results can be
// negative.
void cKXWinTextEdit::ComputeTextSize()
{
    mTextWidth = GetWidth() - 2 * mHMargin - (mVBar != nullptr ? mVBar->GetWindow()->GetWidth() : 0);
    mTextHeight = GetHeight() - 2 * mVMargin - (mHBar != nullptr ? mHBar->GetWindow()->GetHeight() : 0);
}

void cKXWinTextEdit::GetTextRect(cKXRect* out)
{
    if (out != nullptr)
        *out = {mHMargin, mVMargin, mHMargin + mTextWidth, mVMargin + mTextHeight};
}

void cKXWinTextEdit::LineColToPoint(uint32_t line, uint32_t column, int32_t* x, int32_t* y)
{
    if (mLineStarts.empty()) {
        *x = mHMargin;
        *y = mVMargin;
        return;
    }
    line = std::min<uint32_t>(line, static_cast<uint32_t>(mLineStarts.size() - 1));
    column = std::min(column, LineLength(line));
    *x = mHMargin + Width(LineStart(line), column);
    *y = mVMargin + (static_cast<int32_t>(line) - static_cast<int32_t>(mTopLine)) * mLineHeight;
}

void cKXWinTextEdit::PointToLineCol(int32_t x, int32_t y, uint32_t* line, uint32_t* column)
{
    // A point above the window counts as the start of the top line: x becomes 0, which falls left
    // of the first character once the margin is taken off.
    if (y < 0)
        x = y = 0;
    x = std::max(x, 0) - mHMargin;
    *line = 0;
    *column = 0;
    if (mText.empty() || mLineStarts.empty())
        return;
    // Added in 64 bits so that a far-off y cannot wrap past the top line. A row below the text
    // ends up on the last line.
    const uint64_t l = uint64_t{mTopLine} + static_cast<uint32_t>(y / std::max(mLineHeight, 1));
    *line = static_cast<uint32_t>(std::min<uint64_t>(l, mLineStarts.size() - 1));
    const uint32_t start = LineStart(*line);
    const uint32_t length = LineLength(*line);
    int32_t left = 0;
    for (uint32_t c = 0; c < length;) {
        // Moves by whole characters, so the column never falls between the two bytes of one. The
        // minimum of 1 keeps the loop advancing whatever length is reported.
        const uint32_t n = std::max<uint32_t>(CharLengthAt(start + c), 1);
        const int32_t right = Width(start, c + n);
        // The nearer edge wins. For a character from 10 to 18, x = 14 gives 3 >= 4, which is
        // false, so the column stays before it; x = 15 gives 4 >= 3 and the column goes behind it.
        if (right > x) {
            *column = x - left - 1 >= right - x ? c + n : c;
            return;
        }
        left = right;
        c += n;
    }
    *column = length;
}

// Finds the character that contains x, without the rounding to the nearer edge that PointToLineCol
// does. The x includes the margin: with margin 5 and characters 8 wide, x = 12 gives column 0 and
// x = 13, the first boundary, gives column 1.
uint32_t cKXWinTextEdit::ColumnAtX(uint32_t line, int32_t x)
{
    if (mLineStarts.empty() || x <= mHMargin)
        return 0;
    line = std::min<uint32_t>(line, static_cast<uint32_t>(mLineStarts.size() - 1));
    const uint32_t start = LineStart(line);
    const uint32_t length = LineLength(line);
    for (uint32_t c = 0; c < length;) {
        const uint32_t n = std::max<uint32_t>(CharLengthAt(start + c), 1);
        // Strictly beyond: an x on a boundary (the caret's own) keeps its column.
        if (Width(start, c + n) + mHMargin > x)
            return c;
        c += n;
    }
    return length;
}

// --- Area and margins ------------------------------------------------------------

bool cKXWinTextEdit::SetArea(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // The order matters. The base class takes the new size first because the text size is computed
    // from it, the lines are wrapped to that text size, and the bar's range is set last from the
    // resulting line count.
    const bool ok = cKXWin::SetArea(left, top, right, bottom);
    ComputeTextSize();
    Relayout();
    LayoutScrollBars();
    UpdateVScrollBar(true);
    Redraw();
    return ok;
}

void cKXWinTextEdit::SetHorizontalMargin(int32_t margin)
{
    if (margin == mHMargin)
        return;
    mHMargin = margin;
    ComputeTextSize();
    // The margin changes the width that lines wrap to, so the line starts are rebuilt even before
    // the window is created; only the redraw has to wait for that.
    Relayout();
    if (IsCreated())
        Redraw();
}

void cKXWinTextEdit::SetVerticalMargin(int32_t margin)
{
    if (margin == mVMargin)
        return;
    mVMargin = margin;
    if (IsCreated())
        Redraw();
}

bool cKXWinTextEdit::FitHeightToLines()
{
    const int32_t h = GetHeight() - 2 * mVMargin;
    const uint32_t lh = static_cast<uint32_t>(std::max(mLineHeight, 1));
    // Rounds down to whole lines. With height 205, margin 2 and line height 16, h is 201, which
    // holds 12 lines, so the height becomes 4 + 192 = 196. The test for h > 0 comes first because
    // a negative h would turn into a huge unsigned number.
    if (h > 0 && static_cast<uint32_t>(h) % lh != 0)
        cKXWin::SetHeight(2 * mVMargin + static_cast<int32_t>(static_cast<uint32_t>(h) / lh * lh));
    LayoutScrollBars();
    UpdateVScrollBar(true);
    Redraw();
    return true;
}

// --- Scrolling -------------------------------------------------------------------

bool cKXWinTextEdit::SetTopLine(uint32_t line)
{
    if (line == mTopLine)
        return false;
    mTopLine = line;
    // The bar moves before the redraw because Draw reads the top line back from it; in the other
    // order the old position could win. The line is not checked for range here, which is left to
    // the callers.
    UpdateVScrollBar(false);
    Redraw();
    return true;
}

bool cKXWinTextEdit::ScrollUp()
{
    // The comparison comes first so that subtracting from an unsigned zero is never reached.
    return mTopLine > 0 && SetTopLine(mTopLine - 1);
}

bool cKXWinTextEdit::ScrollDown()
{
    // The lines still hidden below the page, in signed arithmetic so that a short text gives a
    // negative number and not a huge one: 3 lines on a page of 4 give -1, and nothing scrolls.
    const int64_t below = static_cast<int64_t>(mLineStarts.size()) - mLinesPerPage - mTopLine;
    return below > 0 && SetTopLine(mTopLine + 1);
}

bool cKXWinTextEdit::ScrollToTop()
{
    return mTopLine != 0 && SetTopLine(0);
}

bool cKXWinTextEdit::ScrollToBottom()
{
    // A positive result also proves that there are more lines than fit on a page, so the unsigned
    // subtraction below cannot wrap. With 10 lines and a page of 4 the new top line is 6.
    const int64_t below = static_cast<int64_t>(mLineStarts.size()) - mLinesPerPage - mTopLine;
    return below > 0 && SetTopLine(static_cast<uint32_t>(mLineStarts.size() - mLinesPerPage));
}

bool cKXWinTextEdit::PageUp()
{
    if (mTopLine == 0)
        return false;
    return SetTopLine(mTopLine < mLinesPerPage ? 0 : mTopLine - mLinesPerPage);
}

bool cKXWinTextEdit::PageDown()
{
    const int64_t below = static_cast<int64_t>(mLineStarts.size()) - mLinesPerPage - mTopLine;
    return below > 0 && SetTopLine(mTopLine + mLinesPerPage);
}

// --- Scroll bars -----------------------------------------------------------------

void cKXWinTextEdit::UpdateVScrollBar(bool newRange)
{
    if (mVBar == nullptr)
        return;
    const uint32_t count = static_cast<uint32_t>(mLineStarts.size());
    // The range ends at the last top line that still fills the page: 10 lines on a page of 4 give
    // a maximum of 6 and 10 / 4 + 1 = 3 pages. It is set before the position, so the position
    // meets the new range. Callers that only scroll pass false and leave the range alone.
    if (newRange && mLinesPerPage != 0) {
        const int32_t max = count > mLinesPerPage ? static_cast<int32_t>(count - mLinesPerPage) : 0;
        mVBar->SetRange(0, max);
        mVBar->SetLineAndPageCounts(static_cast<uint32_t>(max), count / mLinesPerPage + 1);
    }
    mVBar->SetPosition(static_cast<int32_t>(mTopLine));
}

void cKXWinTextEdit::UpdateScrollBars()
{
    // Making or removing a bar relayouts, which comes back here: the outer
    // call settles both bars, a few rounds at most.
    if (mUpdatingBars)
        return;
    mUpdatingBars = true;
    // One bar can bring on the other: a vertical bar narrows the text area until a line no longer
    // fits, and the horizontal bar then costs height and so rows. The loop repeats until a round
    // changes nothing, and the cap stops two bars that keep undoing each other.
    for (int round = 0; round < 4; ++round) {
        bool changed = false;
        // A bar whose option went is removed with it.
        {
            // A text that fills the page exactly needs no bar, hence the strict comparison.
            const bool need = (mOptions & kKXEditVScrollBar) != 0 && mLineStarts.size() > mLinesPerPage;
            if (need && mVBar == nullptr) {
                CreateScrollBars(true, false);
                changed = true;
            } else if (!need && mVBar != nullptr) {
                DestroyScrollBars(true, false);
                changed = true;
            }
        }
        {
            // The width test stands last because it measures every line of the text; the cheap
            // option tests spare that work whenever a horizontal bar is ruled out.
            const bool need = (mOptions & kKXEditHScrollBar) != 0 && (mOptions & kKXEditWordWrap) == 0 &&
                              GetMaxLineWidth(true) > mTextWidth;
            if (need && mHBar == nullptr) {
                CreateScrollBars(false, true);
                changed = true;
            } else if (!need && mHBar != nullptr) {
                DestroyScrollBars(false, true);
                changed = true;
            }
        }
        if (!changed)
            break;
    }
    mUpdatingBars = false;
}

// With all false only the lines on the current page are measured. The first line is held to the
// line count, so a top line left beyond a shortened text gives an empty range and a width of 0.
int32_t cKXWinTextEdit::GetMaxLineWidth(bool all)
{
    const uint32_t count = static_cast<uint32_t>(mLineStarts.size());
    const uint32_t first = all ? 0 : std::min(mTopLine, count);
    const uint32_t last = all ? count : static_cast<uint32_t>(std::min<uint64_t>(uint64_t{first} + mLinesPerPage, count));
    int32_t widest = 0;
    for (uint32_t line = first; line < last; ++line)
        widest = std::max(widest, TrimmedWidth(LineStart(line), LineLength(line)));
    return widest;
}

void cKXWinTextEdit::CreateScrollBars(bool vertical, bool horizontal)
{
    cKXWinStyle* style = KXGetWinStyle();
    bool tried = false;
    for (int pass = 0; pass < 2; ++pass) {
        const bool isVertical = pass == 0;
        if (isVertical ? !vertical : !horizontal)
            continue;
        const uint32_t option = isVertical ? kKXEditVScrollBar : kKXEditHScrollBar;
        // A reference to the member pointer, so the assignment further down stores the new bar in
        // mVBar or mHBar itself.
        cKXWinScrollBarInterface*& bar = isVertical ? mVBar : mHBar;
        if ((mOptions & option) == 0 || bar != nullptr)
            continue;
        // Set before the attempt, so the layout is also brought up to date when the style fails
        // and the option is cleared.
        tried = true;
        KXStyleControl* made =
            style != nullptr ? style->CreateScrollBar(isVertical ? kVerticalBarId : kHorizontalBarId,
                                                      isVertical ? kOrientVertical : kOrientHorizontal, 0, 100, 0)
                             : nullptr;
        if (made == nullptr) {
            // Not tried again: the option goes.
            ClearOptionBits(option);
            continue;
        }
        // No AddRef here: the reference that comes with the new bar is the one the member holds,
        // and DestroyScrollBars releases it.
        bar = static_cast<cKXWinScrollBarInterface*>(made);
        if (cKXBuffer* skin = isVertical ? mVSkin : mHSkin)
            GiveSkin(bar, skin);
        // Read before AddChild, which may move the focus, so that the check below can compare the
        // states before and after.
        cKXWin* focus = GetFocus();
        AddChild(bar->GetWindow());
        // The bar never keeps the keyboard from the edit.
        if (focus == this || (focus != nullptr && GetFocus() == bar->GetWindow()))
            SetFocus();
    }
    if (tried) {
        // The new bar has already narrowed or lowered the text area, so the lines are rebuilt
        // first; the bar's range depends on their number.
        Relayout();
        LayoutScrollBars();
        UpdateVScrollBar(true);
    }
}

void cKXWinTextEdit::DestroyScrollBars(bool vertical, bool horizontal)
{
    bool removed = false;
    for (cKXWinScrollBarInterface** bar : {vertical ? &mVBar : nullptr, horizontal ? &mHBar : nullptr}) {
        if (bar == nullptr || *bar == nullptr)
            continue;
        // The member is cleared before the window is destroyed, so whatever runs during that, and
        // the relayout afterwards, finds no bar. The reference in gone keeps the object alive
        // until DestroyWindow is done.
        cKXWinScrollBarInterface* gone = std::exchange(*bar, nullptr);
        DestroyWindow(gone->GetWindow());
        gone->Release();
        removed = true;
    }
    if (removed)
        Relayout();
}

void cKXWinTextEdit::LayoutScrollBars()
{
    // Each bar keeps its own thickness and is moved to its edge: in a window 300 wide, a vertical
    // bar 16 wide gets left 284 and right 300.
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    if (mVBar != nullptr) {
        cKXWin* bar = mVBar->GetWindow();
        bar->SetArea(w - bar->GetWidth(), 0, w, h);
    }
    if (mHBar != nullptr) {
        cKXWin* bar = mHBar->GetWindow();
        bar->SetArea(0, h - bar->GetHeight(), w, h);
    }
}

bool cKXWinTextEdit::SetVScrollSkin(cKXBuffer* image, uintptr_t)
{
    KXAssignCounted(mVSkin, image);
    GiveSkin(mVBar, image);
    return true;
}

bool cKXWinTextEdit::SetHScrollSkin(cKXBuffer* image, uintptr_t)
{
    KXAssignCounted(mHSkin, image);
    GiveSkin(mHBar, image);
    return true;
}

// --- Drawing ---------------------------------------------------------------------

void cKXWinTextEdit::GetVisibleRange(uint32_t line, int32_t scroll, uint32_t* first, uint32_t* count, int32_t* x)
{
    const uint32_t start = LineStart(line);
    const uint32_t length = LineLength(line);
    uint32_t k = 0;
    *x = mHMargin;
    if (scroll != 0) {
        // The hidden bytes only grow: trimming trailing blanks never sets k back.
        k = 1;
        // Counts bytes until their width covers the scroll. With 8-pixel characters, scroll 20 and
        // margin 5, the widths run 8, 16, 24, so k stops at 3 and the fourth byte starts at 24 + 5
        // - 20 = 9, which is its place in the full line moved left by 20.
        int32_t hidden = TrimmedWidth(start, k);
        while (k < length && hidden < scroll)
            hidden = TrimmedWidth(start, ++k);
        // For an empty line k began at 1, beyond its length; bringing it back keeps the
        // subtraction for visible from wrapping.
        k = std::min(k, length);
        *x = hidden + mHMargin - scroll;
    }
    *first = start + k;
    const uint32_t visible = length - k;
    // Starts at 1, so a visible part yields at least one byte even when that byte alone is too
    // wide. The loop ends at the first count that reaches the right edge, and the draw rectangle
    // clips what sticks out.
    uint32_t m = 1;
    while (m < visible && TrimmedWidth(*first, m) < mTextWidth - *x)
        ++m;
    *count = visible == 0 ? 0 : m;
}

void cKXWinTextEdit::DrawLineText(cKXBuffer* buffer, const cKXRect& draw, int32_t x, int32_t y, uint32_t first,
                                  uint32_t count)
{
    // Needs a count of at least 1, because 0 would make last wrap; Draw skips such lines. Note
    // that last is inclusive while selHi is exclusive.
    const uint32_t last = first + count - 1;
    const char* bytes = mText.data() + first;
    const uint32_t selLo = std::min(mCaret.anchor, mCaret.end);
    const uint32_t selHi = std::max(mCaret.anchor, mCaret.end);
    const uint32_t selected4 = mColors[4];
    const uint32_t selected5 = mColors[5] == kKXEditColorSame ? mColors[4] : mColors[5];
    const uint32_t normal0 = mColors[0];
    const uint32_t normal1 = mColors[1] == kKXEditColorSame ? mColors[0] : mColors[1];
    // Nothing of the selection touches this line. For bytes 10 to 19, a selection from 5 to 10
    // ends just before the line, and one from 20 starts just after it.
    if (selLo == selHi || selHi <= first || selLo > last) {
        mFont->DrawTextClipped(buffer, x, y, bytes, count, &draw);
        return;
    }
    auto fill = [&](int32_t from, int32_t width) {
        const cKXRect r = Clipped({from, y, from + width, y + mLineHeight}, draw);
        if (r.right > r.left && r.bottom > r.top && buffer->Lock(kKXLockColorFill)) {
            buffer->FillRect(mSelectionColor, &r, nullptr);
            buffer->Unlock(kKXLockColorFill);
        }
    };
    // With the whole line selected the text is drawn once, in the selected colours, instead of
    // being drawn in normal colours and painted over.
    if (selLo <= first && selHi > last) {
        fill(x, mFont->GetTextWidth(bytes, count));
        mFont->SetColors(FontPixel(selected4), FontPixel(selected5));
        mFont->DrawTextClipped(buffer, x, y, bytes, count, &draw);
        mFont->SetColors(FontPixel(normal0), FontPixel(normal1));
        return;
    }
    // For a partial selection the whole line is drawn normally first, and then the selected
    // stretch is filled and drawn again on top. With a line from 10 to 19 and a selection from 13
    // to 16, x1 is the width of the first 3 bytes and w2 that of the next 3.
    mFont->DrawTextClipped(buffer, x, y, bytes, count, &draw);
    const uint32_t lo = std::max(selLo, first);
    const uint32_t hi = std::min(selHi, last + 1);
    const int32_t x1 = lo > first ? mFont->GetTextWidth(bytes, lo - first) : 0;
    const int32_t w2 = mFont->GetTextWidth(mText.data() + lo, hi - lo);
    fill(x + x1, w2);
    mFont->SetColors(FontPixel(selected4), FontPixel(selected5));
    mFont->DrawTextClipped(buffer, x + x1, y, mText.data() + lo, hi - lo, &draw);
    // Draw sets the normal colours once before its loop, so they must be put back here or the
    // following lines would come out in the selected colours.
    mFont->SetColors(FontPixel(normal0), FontPixel(normal1));
}

bool cKXWinTextEdit::Draw()
{
    cKXBuffer* buffer = GetDrawBuffer();
    // Without a buffer there is nothing to draw on, and that still counts as success.
    if (buffer == nullptr)
        return true;
    const cKXRect& draw = GetDrawRectRef();
    const uint32_t count = static_cast<uint32_t>(mLineStarts.size());
    // The bar's position replaces mTopLine and is held to the existing lines. The case for an
    // empty text is needed because count - 1 would wrap.
    if (mVBar != nullptr)
        mTopLine = static_cast<uint32_t>(std::clamp<int32_t>(mVBar->GetPosition(), 0, count == 0 ? 0 : count - 1));
    const int32_t scroll = mHBar != nullptr ? mHBar->GetPosition() : 0;
    if ((mOptions & kKXEditFillBackground) != 0 && buffer->Lock(kKXLockColorFill)) {
        buffer->FillRect(GetBackColorNative(), &draw, nullptr);
        buffer->Unlock(kKXLockColorFill);
    }
    cKXWinMgr* manager = GetWindowManager();
    const bool focused = manager != nullptr && manager->GetFocus() == this;
    // Without a font there is no text to show; the frame still marks the focus.
    if (mFont != nullptr) {
        // The font object is counted and may be shared, so its colours are saved and put back
        // after the text. They are already pixels and go back without FontPixel.
        const uint32_t savedColor = mFont->GetColor();
        const uint32_t savedBack = mFont->GetBackColor();
        mFont->SetColors(FontPixel(mColors[0]),
                         FontPixel(mColors[1] == kKXEditColorSame ? mColors[0] : mColors[1]));
        const uint32_t end = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{mTopLine} + mLinesPerPage, count));
        int32_t y = draw.top + mVMargin;
        for (uint32_t line = mTopLine; line < end; ++line) {
            uint32_t first = 0;
            uint32_t n = 0;
            int32_t x = draw.left;
            // Wrapped lines fit the width and are drawn whole from the margin. Others are cut to
            // the bytes in view, starting at an x that allows for the scroll.
            if (mHBar == nullptr && (mOptions & kKXEditWordWrap) != 0) {
                first = LineStart(line);
                n = LineLength(line);
                x += mHMargin;
            } else {
                int32_t vx = 0;
                GetVisibleRange(line, scroll, &first, &n, &vx);
                x += vx;
            }
            // A line scrolled out to the left hides only itself, not the
            // lines below it.
            if (n == 0) {
                y += mLineHeight;
                continue;
            }
            // A final newline is not drawn.
            if (mText[first + n - 1] == '\n')
                --n;
            // A line holding nothing but its newline is down to zero bytes here, and DrawLineText
            // must not be called with that; the row still takes up its height.
            if (n != 0)
                DrawLineText(buffer, draw, x, y, first, n);
            y += mLineHeight;
        }
        mFont->SetColors(savedColor, savedBack);
        // Besides its blink state the caret needs the focus and a line on the current page. The
        // test against the top line comes before the subtraction for cy, so that cannot wrap.
        if (mCaretShown && (mOptions & kKXEditBlink) != 0 && focused && mCaret.line >= mTopLine &&
            uint64_t{mCaret.line} < uint64_t{mTopLine} + mLinesPerPage) {
            const int32_t width = mLineHeight < 24 ? 1 : 2;
            int32_t x = draw.left + mHMargin + Width(LineStart(mCaret.line), mCaret.column);
            // A caret at or past the right edge, as can happen behind trailing blanks, is drawn
            // just inside it so that it stays visible.
            if (x >= draw.right)
                x = draw.right - width;
            const int32_t cy = draw.top + mVMargin + static_cast<int32_t>(mCaret.line - mTopLine) * mLineHeight;
            if (buffer->Lock(kKXLockLines)) {
                buffer->DrawLine(x, cy, x, cy + mLineHeight, mCaretColor, width);
                buffer->Unlock(kKXLockLines);
            }
        }
    }
    // Drawn last, so neither the background nor the text covers the frame. As with the other
    // locks, the unlock follows only a successful lock and names the same kind.
    if ((mOptions & kKXEditFocusFrame) != 0 && focused && buffer->Lock(kLockFrame)) {
        buffer->FrameRect(&draw, mFocusFrameColor, 1);
        buffer->Unlock(kLockFrame);
    }
    return true;
}
