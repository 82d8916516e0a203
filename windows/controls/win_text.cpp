/*
 * Shows a caption as a text label, filled or see-through, and hands input on to its parent. The
 * text rectangle is kept relative to the window: LayoutText computes it from the size, margins,
 * alignment and font, and Draw shifts it to the draw position. Whatever changes one of those
 * inputs must therefore call LayoutText again. Colours start from the font, and a flag records
 * whether they still match it, which decides the draw call used.
 */
#include "windows/controls/win_text.h"

#include <algorithm>

#include "foundation/runtime/message.h"
#include "foundation/com/service_accessors.h"
#include "graphics/buffers/buffer.h"
#include "graphics/text/font.h"
#include "windows/core/win_style.h"

cKXWinText::~cKXWinText()
{
    Shutdown();
}

bool cKXWinText::QueryInterface(KXIID iid, void** out)
{
    if (out == nullptr)
        return false;
    if (iid == kKXIIDWinText) {
        *out = static_cast<cKXWinTextInterface*>(this);
        AddRef();
        return true;
    }
    return cKXWin::QueryInterface(iid, out);
}

bool cKXWinText::DoMessage(const cKXMessage& message)
{
    // Keys take the base class route whatever the flags say; other messages reach the parent if
    // pass-through is on.
    if (message.type == kKXWinMsgKeyDown || message.type == kKXWinMsgKeyUp)
        return cKXWin::DoMessage(message);
    cKXWin* parent = GetParent();
    if ((mTextFlags & kKXWinTextPassThrough) == 0 || parent == nullptr)
        return false;
    cKXMessage moved = message;
    if (message.type >= kKXWinMsgLeftButtonDown && message.type <= kKXWinMsgMouseWheel) {
        // Mouse positions are moved into the parent's coordinates: (5, 3) in a label at (100, 40)
        // becomes (105, 43). Going through intptr_t keeps the sign, so a left of -10 turns 15 into
        // 5 by unsigned wrap-around.
        moved.param1 += static_cast<uintptr_t>(static_cast<intptr_t>(GetLeft()));
        moved.param2 += static_cast<uintptr_t>(static_cast<intptr_t>(GetTop()));
    }
    return parent->DoMessage(moved);
}

bool cKXWinText::Init()
{
    if (IsCreated())
        return true;
    // A font set before Init is kept; the style's default just fills the gap.
    if (mFont == nullptr) {
        if (cKXWinStyle* style = KXGetWinStyle())
            SetFont(style->GetFont(kKXStyleFontDefault));
    }
    return cKXWin::Init();
}

bool cKXWinText::Shutdown()
{
    Hide();
    if (mFont != nullptr) {
        mFont->Release();
        mFont = nullptr;
    }
    return cKXWin::Shutdown();
}

bool cKXWinText::SetArea(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    const int32_t width = std::max(right - left, 0);
    const int32_t height = std::max(bottom - top, 0);
    // The comparison must come before the base call, which changes the size. A plain move needs no
    // new layout because the rectangle is relative to the window.
    const bool resized = width != GetWidth() || height != GetHeight();
    const bool result = cKXWin::SetArea(left, top, right, bottom);
    if (resized)
        LayoutText();
    return result;
}

void cKXWinText::SetCaption(const cWQStringInterface& caption)
{
    cKXWin::SetCaption(caption);
    LayoutText();
    Invalidate();
}

void cKXWinText::SetBackColorNative(uint16_t pixel)
{
    cKXWin::SetBackColorNative(pixel);
    Invalidate();
}

bool cKXWinText::OnKeyDown(uint32_t key, uint32_t modifiers)
{
    // The label uses no keys itself; without a parent the key counts as not handled.
    cKXWin* parent = GetParent();
    return parent != nullptr && SendWindowMessage(parent, kKXWinMsgKeyDown, key, modifiers, 0);
}

bool cKXWinText::OnKeyUp(uint32_t key, uint32_t modifiers)
{
    cKXWin* parent = GetParent();
    return parent != nullptr && SendWindowMessage(parent, kKXWinMsgKeyUp, key, modifiers, 0);
}

cKXRect cKXWinText::MeasureText()
{
    if (mFont == nullptr)
        return {0, 0, 1, 1};
    const cWQString& caption = GetCaption();
    if (mTextFlags & kKXWinTextMultiLine) {
        // Wrapped text takes the full width between the margins, and its height follows from the
        // line count: width 100 with margins of 4 wraps at 92, and three lines of 12 make 36. The
        // floor of 1 keeps a narrow window from giving a zero or negative wrap width.
        const int32_t width = std::max(GetWidth() - 2 * mMarginH, 1);
        const uint32_t lines = mFont->CountLines(caption.Data(), caption.Length(), width);
        return {0, 0, width, static_cast<int32_t>(lines) * mFont->GetCharHeight(0)};
    }
    cKXRect r;
    mFont->GetTextRect(caption.Data(), caption.Length(), &r);
    return r;
}

void cKXWinText::LayoutText()
{
    // An empty caption leaves the old rectangle in place, which Draw does not use in that case.
    if (GetCaption().Length() == 0)
        return;
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    // The remainder picks the vertical place: 0 top, 1 middle, 2 bottom. Alignment 7 is thus the
    // middle, with 7 / 3 = 2 as its justification.
    switch (mAlignment % 3) {
    case 0:
        mTextRect = {mMarginH, mMarginV, w - mMarginH, h - mMarginV};
        break;
    case 1: {
        const cKXRect m = MeasureText();
        const int32_t th = m.bottom - m.top;
        // Height 40 and text height 12 give a top of 14. Text taller than the window gets a
        // negative top and sticks out equally above and below.
        const int32_t top = (h - th) / 2;
        mTextRect = {mMarginH, top, w - mMarginH, top + th};
        break;
    }
    default: {
        const cKXRect m = MeasureText();
        const int32_t th = m.bottom - m.top;
        const int32_t top = h - mMarginV - th;
        mTextRect = {mMarginH, top, w - mMarginH, top + th};
        break;
    }
    }
}

bool cKXWinText::Draw()
{
    cKXBuffer* buffer = GetDrawBuffer();
    if (buffer == nullptr)
        return true;
    const cKXRect& rect = GetDrawRectRef();
    // If the lock fails, just the fill is skipped and the text is still drawn.
    if ((mTextFlags & kKXWinTextFill) && buffer->Lock(kKXLockColorFill)) {
        buffer->FillRect(GetBackColorNative(), &rect, nullptr);
        buffer->Unlock(kKXLockColorFill);
    }
    const cWQString& caption = GetCaption();
    if (mFont != nullptr && caption.Length() != 0) {
        const cKXRect dest{mTextRect.left + rect.left, mTextRect.top + rect.top, mTextRect.right + rect.left,
                           mTextRect.bottom + rect.top};
        if (mTextFlags & kKXWinTextFontColors)
            mFont->DrawWrappedAligned(buffer, &dest, caption.Data(), caption.Length(), mJustification);
        else
            mFont->DrawWrappedAlignedColors(buffer, &dest, caption.Data(), caption.Length(), mColors[0], mColors[1],
                                            mJustification);
    }
    return true;
}

bool cKXWinText::SizeToText()
{
    const cKXRect m = MeasureText();
    // Multi-line text keeps its wrap width, so there mainly the height adapts; a single line
    // changes both.
    SetSize(m.right - m.left + 2 * mMarginH, m.bottom - m.top + 2 * mMarginV);
    return true;
}

bool cKXWinText::SetFlags(uint32_t mask, bool on)
{
    if (on)
        mTextFlags |= mask;
    else
        mTextFlags &= ~mask;
    // The mask is compared as a whole, so a combined mask changes the bits without these
    // follow-ups.
    if (mask == kKXWinTextMultiLine) {
        LayoutText();
        Invalidate();
    } else if (mask == kKXWinTextFill) {
        // Without a fill the window's own picture shows through its key colour.
        const bool keyed = (mTextFlags & kKXWinTextFill) == 0;
        SetFlag(kKXWinFlagColorKey, keyed);
        SetFlag(kKXWinFlagEraseBackground, keyed);
        Invalidate();
    }
    return true;
}

bool cKXWinText::SetColor(uint32_t index, uint32_t colour)
{
    if (index > 1)
        return false;
    mColors[index] = colour;
    // Both colours must equal the font's for the flag to be set; one differing colour makes Draw
    // pass both explicitly.
    const bool own = mFont != nullptr && mColors[0] == mFont->GetColor() && mColors[1] == mFont->GetBackColor();
    if (own)
        mTextFlags |= kKXWinTextFontColors;
    else
        mTextFlags &= ~kKXWinTextFontColors;
    Invalidate();
    return true;
}

bool cKXWinText::GetColor(uint32_t index, uint32_t* out)
{
    if (index > 1 || out == nullptr)
        return false;
    *out = mColors[index];
    return true;
}

bool cKXWinText::ResetColor(uint32_t index)
{
    // Without a font there is no colour to go back to: the colour becomes
    // unset again, so the next font fills it.
    if (index > 1)
        return false;
    if (mFont == nullptr)
        return SetColor(index, kKXWinTextColorUnset);
    return SetColor(index, index == 0 ? mFont->GetColor() : mFont->GetBackColor());
}

bool cKXWinText::SetFont(cKXFont* font)
{
    // Taking the new reference first keeps the font alive when the same one is set again.
    if (font != nullptr)
        font->AddRef();
    if (mFont != nullptr)
        mFont->Release();
    mFont = font;
    if (mFont != nullptr) {
        if (mColors[0] == kKXWinTextColorUnset)
            SetColor(0, mFont->GetColor());
        if (mColors[1] == kKXWinTextColorUnset)
            SetColor(1, mFont->GetBackColor());
    }
    // Storing the same colours again is not idle: SetColor compares them with the new font and
    // updates the flag. Colours taken from an earlier font are kept, not replaced.
    SetColor(0, mColors[0]);
    SetColor(1, mColors[1]);
    LayoutText();
    Invalidate();
    return true;
}

bool cKXWinText::SetAlignment(uint32_t alignment)
{
    if (alignment == mAlignment)
        return true;
    if (alignment > 8)
        return false;
    // The nine alignments pack two choices: the quotient is the justification given to the font,
    // the remainder is read in LayoutText.
    mJustification = alignment / 3;
    mAlignment = alignment;
    LayoutText();
    Invalidate();
    return true;
}

bool cKXWinText::SetMargins(int8_t horizontal, int8_t vertical)
{
    // Margins are signed; a negative one lets the text rectangle reach past the window's edge.
    mMarginH = horizontal;
    mMarginV = vertical;
    LayoutText();
    return true;
}

bool cKXWinText::GetMargins(int8_t* horizontal, int8_t* vertical)
{
    // Either pointer may be null when just one margin is wanted.
    if (horizontal != nullptr)
        *horizontal = mMarginH;
    if (vertical != nullptr)
        *vertical = mMarginV;
    return true;
}

bool cKXWinText::SetMargins2(int8_t first, int8_t second)
{
    mMargins2[0] = first;
    mMargins2[1] = second;
    return true;
}

bool cKXWinText::GetMargins2(int8_t* first, int8_t* second)
{
    if (first != nullptr)
        *first = mMargins2[0];
    if (second != nullptr)
        *second = mMargins2[1];
    return true;
}
