/*
 * Runs a spinner control: keys, clicks and the held-arrow repeat all end in SetValue, which clamps
 * the number, refreshes the caption and tells the owner of a change. The mouse handlers record the
 * arrow under the pointer and the arrow pressed; Draw reads both to pick the arrows' look and to
 * run the repeat. SetArea works out the smallest area and the arrow size, and Layout turns them
 * into rectangles. Setters that affect size store their fields first, then hand the current area
 * to SetAreaRect again. Set the range before the value, since both limits start at 0.
 */
#include "windows/controls/win_spinner.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "foundation/text/locale.h"
#include "foundation/text/locale_mgr.h"
#include "foundation/com/service_accessors.h"
#include "graphics/buffers/buffer.h"
#include "graphics/text/font.h"
#include "windows/core/win_messages.h"
#include "windows/core/win_style.h"

namespace {

// Windows virtual-key codes, matched in OnKeyDown.
constexpr uint32_t kKeyEnd = 0x23;
constexpr uint32_t kKeyHome = 0x24;
constexpr uint32_t kKeyUp = 0x26;
constexpr uint32_t kKeyDown = 0x28;

// value + delta kept inside 32 bits, so a step near the ends cannot wrap.
int32_t AddSaturated(int32_t value, int64_t delta)
{
    // The sum is formed in 64 bits before the clamp: 2147483647 + 1 gives 2147483648, which comes
    // back as 2147483647.
    return static_cast<int32_t>(std::clamp<int64_t>(value + delta, INT32_MIN, INT32_MAX));
}

}  // namespace

cKXWinSpinner::~cKXWinSpinner()
{
    // Shutdown nulls both pointers after releasing them, so a reference dropped there is not
    // dropped a second time here.
    if (mArrows != nullptr)
        std::exchange(mArrows, nullptr)->Release();
    if (mFont != nullptr)
        std::exchange(mFont, nullptr)->Release();
}

bool cKXWinSpinner::QueryInterface(KXIID iid, void** out)
{
    // The cast matters: with two base classes the interface part has a different address from the
    // window part, and a void pointer cannot correct that later. The added reference belongs to
    // the caller.
    if (iid == kKXIIDWinSpinner) {
        *out = static_cast<cKXWinSpinnerInterface*>(this);
        AddRef();
        return true;
    }
    return cKXWin::QueryInterface(iid, out);
}

bool cKXWinSpinner::Init()
{
    if (mStyle > 2)
        return false;
    cKXWinStyle* style = KXGetWinStyle();
    if (style != nullptr) {
        // An image set before Init is kept. If there is no style service and no image,
        // DrawPlainArrows draws the arrows, and a boxed style shows no text while it has no font.
        if (mArrows == nullptr)
            SetArrowImage(style->GetItem(9), nullptr);
        if (mStyle == 1 || mStyle == 2)
            SetFont(style->GetFont(kKXStyleFontDefault));
    }
    if (GetWidth() < 1)
        SetWidth(1);
    if (GetHeight() < 1)
        SetHeight(1);
    UpdateText();
    // SetValue reports changes alone, so the starting value has to be announced here.
    PostWindowMessage(GetOwner(), kKXWinMsgValue, GetID(), static_cast<uint32_t>(mValue), 0);
    return cKXWin::Init();
}

bool cKXWinSpinner::Shutdown()
{
    Hide();
    if (mArrows != nullptr)
        std::exchange(mArrows, nullptr)->Release();
    if (mFont != nullptr)
        std::exchange(mFont, nullptr)->Release();
    mLineHeight = 0;
    return cKXWin::Shutdown();
}

bool cKXWinSpinner::SetArea(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // A request that is too small grows to the right and downwards; left and top stay put. With an
    // image the arrow size is given and the area must hold two arrows, one above the other.
    // Without one, the arrow size is derived from the area.
    int32_t w = right - left;
    int32_t h = bottom - top;
    const int32_t mh = mMarginH;
    const int32_t mv = mMarginV;
    if (mArrows != nullptr) {
        if (mStyle == 0) {
            w = std::max(w, mArrowWidth);
            h = std::max(h, 2 * mArrowHeight);
        } else {
            w = std::max(w, mArrowWidth + 2 * mh);
            h = std::max(h, std::max(mLineHeight + 2 * mv, 2 * mArrowHeight));
        }
    } else if (mStyle == 0) {
        w = std::max(w, kKXSpinMinArrow);
        h = std::max(h, kKXSpinMinArrow);
        mArrowWidth = w;
        mArrowHeight = h / 2;
    } else {
        h = std::max(h, mLineHeight + 2 * mv);
        w = std::max(w, kKXSpinMinArrow + 2 * mh);
        mArrowHeight = h / 2;
        // A height of 24 gives arrows 12 wide. A height of 50 would give 25 and is held at 16; a
        // height of 12 would give 6 and is raised to 8.
        mArrowWidth = std::clamp(h / 2, kKXSpinMinArrow, kKXSpinMaxArrowWidth);
    }
    const bool ok = cKXWin::SetArea(left, top, left + w, top + h);
    Invalidate();
    return ok;
}

bool cKXWinSpinner::HitTest(uint32_t* part, int32_t x, int32_t y)
{
    *part = kKXSpinNone;
    if (!ContainsLocalPoint(x, y))
        return false;
    // Style 0 is all arrows; style 1 has them at the right edge, style 2 at the left. A point on
    // the value box still returns true, but with no part. The halves split at height / 2, so in a
    // window 21 high row 10 already belongs to the lower arrow.
    bool inArrows = true;
    if (mStyle == 1)
        inArrows = x >= GetWidth() - mArrowWidth;
    else if (mStyle == 2)
        inArrows = x <= mArrowWidth;
    if (inArrows)
        *part = y >= GetHeight() / 2 ? kKXSpinDown : kKXSpinUp;
    return true;
}

void cKXWinSpinner::Layout(const cKXRect& d, cKXRect* box, cKXRect* text, int32_t* x0)
{
    const int32_t w = GetWidth();
    // The text line is centred: height 20 and line height 12 put it 4 below the top. With width
    // 100, arrow width 16 and margin 4, style 1 gives a box from 0 to 80, text from 4 to 76 and
    // arrows from 84; style 2 gives arrows from 0, a box from 20 to 100 and text from 24 to 96.
    // Style 0 leaves both rectangles empty.
    const int32_t t0 = d.top + (GetHeight() - mLineHeight) / 2;
    *x0 = d.left;
    *box = {0, 0, 0, 0};
    *text = {0, 0, 0, 0};
    if (mStyle == 1) {
        *box = {d.left, d.top, d.left + w - mArrowWidth - mMarginH, d.bottom};
        *text = {d.left + mMarginH, t0, box->right - mMarginH, t0 + mLineHeight};
        *x0 = d.left + w - mArrowWidth;
    } else if (mStyle == 2) {
        *box = {d.left + mArrowWidth + mMarginH, d.top, d.right, d.bottom};
        *text = {box->left + mMarginH, t0, d.right - mMarginH, t0 + mLineHeight};
    }
}

void cKXWinSpinner::GetBoxes(cKXRect* box, cKXRect* text)
{
    int32_t x0 = 0;
    Layout({0, 0, GetWidth(), GetHeight()}, box, text, &x0);
}

bool cKXWinSpinner::Draw()
{
    cKXBuffer* buffer = GetDrawBuffer();
    if (buffer != nullptr) {
        const cKXRect d = GetDrawRectRef();
        cKXRect box, text;
        int32_t x0 = 0;
        Layout(d, &box, &text, &x0);
        const bool boxed = mStyle == 1 || mStyle == 2;
        if (boxed && (mFlags & kKXSpinFrame) != 0) {
            if (!buffer->Lock(kKXLockLines))
                return false;
            // Right and bottom are exclusive edges, hence the - 1: a box from 0 to 80 has its
            // right line at 79.
            buffer->DrawLine(box.left, box.top, box.left, box.bottom - 1, mFrame[0], 1);
            buffer->DrawLine(box.left, box.top, box.right - 1, box.top, mFrame[1], 1);
            buffer->DrawLine(box.right - 1, box.top, box.right - 1, box.bottom - 1, mFrame[2], 1);
            buffer->DrawLine(box.left, box.bottom - 1, box.right - 1, box.bottom - 1, mFrame[3], 1);
            buffer->Unlock(kKXLockLines);
            // Shrinking the box by one on each side keeps the fill that follows from painting over
            // the frame.
            box = {box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
        }
        if (boxed && (mFlags & kKXSpinFill) != 0) {
            if (!buffer->Lock(kKXLockColorFill))
                return false;
            buffer->FillRect(GetBackColorNative(), &box, nullptr);
            buffer->Unlock(kKXLockColorFill);
        }
        if (mArrows != nullptr)
            DrawImageArrows(buffer, x0, d);
        else
            DrawPlainArrows(buffer, x0, d);
        if (boxed && mFont != nullptr) {
            // Colour 0 is for idle, 1 for the pointer on an arrow, 2 for disabled. The marker
            // 0xDEADBEEF, which ResetColor stores, selects the draw call that takes no colour.
            const uint32_t colour = !IsEnabled() ? mColors[2] : mHover == kKXSpinNone ? mColors[0] : mColors[1];
            const cWQString& caption = GetCaption();
            if (colour == 0xDEADBEEF)
                mFont->DrawWrappedAligned(buffer, &text, caption.Data(), caption.Length(), mAlignment);
            else
                mFont->DrawWrappedAlignedColor(buffer, &text, caption.Data(), caption.Length(), colour, mAlignment);
        }
    }
    // Accelerating repeat while the pressed arrow is under the pointer.
    int32_t direction = 0;
    if (mPressed == kKXSpinUp && mHover == kKXSpinUp)
        direction = 1;
    else if (mPressed == kKXSpinDown && mHover == kKXSpinDown)
        direction = -1;
    if (direction == 0)
        return true;
    // At most one step is taken per Draw, however much time has passed. The waits run 400, 350,
    // 300 and so on down to 50 ms, where the test below stops the shrinking.
    if (mRepeat.GetElapsed() > mRepeatInterval) {
        SetValue(AddSaturated(mValue, direction * static_cast<int64_t>(mStep)));
        if (mRepeatInterval > kKXSpinRepeatShrinkMs)
            mRepeatInterval -= kKXSpinRepeatShrinkMs;
        mRepeat.Restart();
    }
    // The repeat has no timer of its own, so another frame must be requested for as long as the
    // arrow is held, even when no step was due this time.
    Invalidate();
    KXRequestNextFrame();
    return true;
}

void cKXWinSpinner::DrawPlainArrows(cKXBuffer* buffer, int32_t x0, const cKXRect& d)
{
    if (!buffer->Lock(kKXLockColorFill))
        return;
    const cKXRect upper{x0, d.top, x0 + mArrowWidth, d.top + mArrowHeight};
    // The lower arrow reaches to the bottom edge rather than using mArrowHeight, so an odd height
    // leaves no gap: 21 splits into 10 and 11.
    const cKXRect lower{x0, d.top + mArrowHeight, x0 + mArrowWidth, d.bottom};
    const bool upSunk = mPressed == kKXSpinUp && mHover == kKXSpinUp;
    const bool downSunk = mPressed == kKXSpinDown && mHover == kKXSpinDown;
    buffer->DrawBevel(&upper, mPlainArrowColor, upSunk ? 0 : 1, 1);
    buffer->DrawBevel(&lower, mPlainArrowColor, downSunk ? 0 : 1, 1);
    buffer->Unlock(kKXLockColorFill);
}

void cKXWinSpinner::DrawImageArrows(cKXBuffer* buffer, int32_t x0, const cKXRect& d)
{
    if (!buffer->Lock(kKXLockBlit))
        return;
    const int32_t half = GetHeight() / 2;
    // Each arrow is centred in its half of the window: with height 40 and arrows 16 high, the rows
    // start at 2 and 22.
    const int32_t top = d.top + (half - mArrowHeight) / 2;
    for (uint32_t row = 0; row < 2; ++row) {
        const uint32_t part = row == 0 ? kKXSpinUp : kKXSpinDown;
        // The image columns are 0 disabled, 1 normal, 2 pressed and 3 hovered. A pressed arrow
        // goes back to normal while the pointer is off it, and the other arrow does not light up
        // while one is pressed.
        int32_t column = 1;
        if (!IsEnabled())
            column = 0;
        else if (mPressed == kKXSpinNone && mHover == part)
            column = 3;
        else if (mPressed == part && mHover == part)
            column = 2;
        const int32_t y = top + static_cast<int32_t>(row) * half;
        const cKXRect dst{x0, y, x0 + mArrowWidth, y + mArrowHeight};
        const int32_t sx = mImageX + column * mArrowWidth;
        const int32_t sy = mImageY + static_cast<int32_t>(row) * mArrowHeight;
        const cKXRect src{sx, sy, sx + mArrowWidth, sy + mArrowHeight};
        buffer->Blit(mArrows, &src, &dst, nullptr);
    }
    buffer->Unlock(kKXLockBlit);
}

void cKXWinSpinner::UpdateText()
{
    // With the flag off, the caption is left alone and can hold text from elsewhere. Grouping wins
    // over money if both are set, and plain digits are used when there is no locale.
    if ((mFlags & kKXSpinShowValue) != 0) {
        cWQLocaleMgr* locales = KXGetLocaleManager();
        cWQLocale* locale = locales != nullptr ? locales->GetLocale(0) : nullptr;
        cWQString& caption = GetCaption();
        if ((mFlags & kKXSpinGrouped) != 0 && locale != nullptr)
            locale->FormatNumber(mValue, caption);
        else if ((mFlags & kKXSpinMoney) != 0 && locale != nullptr)
            locale->FormatCurrency(mValue, caption);
        else
            caption.Sprintf("%ld", static_cast<long>(mValue));
    }
    Invalidate();
}

void cKXWinSpinner::SendValue()
{
    SendWindowMessage(GetOwner(), kKXWinMsgValue, GetID(), static_cast<uint32_t>(mValue), 0);
}

bool cKXWinSpinner::SetValue(int32_t value)
{
    // The upper limit is applied last and so wins if the limits are crossed: for a range of 10 to
    // 5, a value of 7 becomes 10 and then 5.
    value = std::min(std::max(value, mMinimum), mMaximum);
    const int32_t old = std::exchange(mValue, value);
    if (value != old) {
        // The caption is refreshed before the owner is told, so an owner that reads it while
        // handling the message finds the new text.
        UpdateText();
        SendValue();
    }
    return true;
}

bool cKXWinSpinner::SetStyle(uint32_t style)
{
    if (style > 2)
        return false;
    // Init fetches no font for style 0, so one may be needed when a box first appears.
    if ((style == 1 || style == 2) && mFont == nullptr) {
        cKXWinStyle* service = KXGetWinStyle();
        if (service != nullptr)
            SetFont(service->GetFont(kKXStyleFontDefault));
    }
    mStyle = style;
    SetAreaRect(*GetAreaRect());
    return true;
}

bool cKXWinSpinner::GetStyle(uint32_t* out)
{
    *out = mStyle;
    return true;
}

bool cKXWinSpinner::SetFlags(uint32_t mask, bool on)
{
    if (on)
        mFlags |= mask;
    else
        mFlags &= ~mask;
    // The mask is compared as a whole: these follow-ups run for a single flag, while a combined
    // mask just changes the bits.
    if (mask == kKXSpinFrame || mask == kKXSpinFill) {
        Invalidate();
    } else if (mask == kKXSpinGrouped || mask == kKXSpinMoney) {
        // Grouping and money exclude each other. Turning one off does not bring the other back.
        if (on)
            mFlags &= ~(mask == kKXSpinGrouped ? kKXSpinMoney : kKXSpinGrouped);
        UpdateText();
    }
    return true;
}

bool cKXWinSpinner::SetRange(int32_t minimum, int32_t maximum)
{
    // The current value is not clamped here; the new limits apply from the next SetValue.
    mMinimum = minimum;
    mMaximum = maximum;
    return true;
}

bool cKXWinSpinner::GetRange(int32_t* minimum, int32_t* maximum)
{
    *minimum = mMinimum;
    *maximum = mMaximum;
    return true;
}

bool cKXWinSpinner::SetStep(int32_t step)
{
    mStep = step;
    return true;
}

bool cKXWinSpinner::GetStep(int32_t* out)
{
    *out = mStep;
    return true;
}

bool cKXWinSpinner::SetArrowImage(cKXBuffer* image, const cKXRect* rect)
{
    // The new reference is taken before the old one is dropped, so passing the image already held
    // cannot destroy it in between.
    if (image != nullptr)
        image->AddRef();
    if (mArrows != nullptr)
        mArrows->Release();
    mArrows = image;
    if (image != nullptr) {
        cKXRect r;
        if (rect != nullptr)
            r = *rect;
        else
            image->GetRect(&r);
        // The image is a grid of four states across and two arrows down: 64 by 32 gives arrows of
        // 16 by 16. The origin is kept so that the grid can be part of a larger image.
        mArrowWidth = r.Width() / 4;
        mArrowHeight = r.Height() / 2;
        mImageX = static_cast<uint16_t>(r.left);
        mImageY = static_cast<uint16_t>(r.top);
    }
    SetAreaRect(*GetAreaRect());
    return true;
}

bool cKXWinSpinner::SetFont(cKXFont* font)
{
    if (font != nullptr)
        font->AddRef();
    if (mFont != nullptr)
        mFont->Release();
    mFont = font;
    // The line height is cached for SetArea and Layout, so it must be set before the area is
    // applied again.
    mLineHeight = static_cast<int16_t>(font != nullptr ? font->GetCharHeight(0) : 0);
    SetAreaRect(*GetAreaRect());
    return true;
}

bool cKXWinSpinner::SetColor(uint32_t index, uint32_t colour)
{
    if (index < 3 && mColors[index] != colour) {
        mColors[index] = colour;
        Invalidate();
    }
    return true;
}

bool cKXWinSpinner::ResetColor(uint32_t index)
{
    return SetColor(index, 0xDEADBEEF);
}

bool cKXWinSpinner::SetTextAlignment(uint32_t alignment)
{
    if (alignment > 2)
        return false;
    mAlignment = static_cast<uint8_t>(alignment);
    Invalidate();
    return true;
}

bool cKXWinSpinner::GetTextAlignment(uint32_t* out)
{
    *out = mAlignment;
    return true;
}

bool cKXWinSpinner::SetMargins(uint8_t horizontal, uint8_t vertical)
{
    // The horizontal margin also separates the box from the arrows. The vertical one counts just
    // towards the smallest height of a boxed style.
    mMarginH = horizontal;
    mMarginV = vertical;
    SetAreaRect(*GetAreaRect());
    return true;
}

bool cKXWinSpinner::GetMargins(uint8_t* horizontal, uint8_t* vertical)
{
    *horizontal = mMarginH;
    *vertical = mMarginV;
    return true;
}

bool cKXWinSpinner::SetFrameColors(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom)
{
    mFrame[0] = left;
    mFrame[1] = top;
    mFrame[2] = right;
    mFrame[3] = bottom;
    Invalidate();
    return true;
}

bool cKXWinSpinner::GetFrameColors(uint32_t* left, uint32_t* top, uint32_t* right, uint32_t* bottom)
{
    *left = mFrame[0];
    *top = mFrame[1];
    *right = mFrame[2];
    *bottom = mFrame[3];
    return true;
}

bool cKXWinSpinner::OnKeyDown(uint32_t key, uint32_t modifiers)
{
    switch (key) {
    case kKeyEnd: return SetValue(mMaximum);
    case kKeyHome: return SetValue(mMinimum);
    case kKeyUp: return SetValue(AddSaturated(mValue, mStep));
    // The step is widened before it is negated, since the lowest 32-bit number has no positive
    // counterpart in 32 bits.
    case kKeyDown: return SetValue(AddSaturated(mValue, -static_cast<int64_t>(mStep)));
    default: return SendWindowMessage(GetOwner(), kKXWinMsgKeyDown, key, modifiers, 0);
    }
}

bool cKXWinSpinner::OnKeyUp(uint32_t key, uint32_t modifiers)
{
    return SendWindowMessage(GetParent(), kKXWinMsgKeyUp, key, modifiers, 0);
}

bool cKXWinSpinner::OnLeftButtonDown(int32_t x, int32_t y, uint32_t)
{
    // The hit part goes straight into mPressed, so a press on the value box leaves no arrow
    // pressed. An arrow steps once at once; Draw takes over after the first wait.
    HitTest(&mPressed, x, y);
    mRepeatInterval = kKXSpinRepeatStartMs;
    mRepeat.Restart();
    if (mPressed == kKXSpinUp)
        SetValue(AddSaturated(mValue, mStep));
    else if (mPressed == kKXSpinDown)
        SetValue(AddSaturated(mValue, -static_cast<int64_t>(mStep)));
    Invalidate();
    return true;
}

bool cKXWinSpinner::OnLeftButtonUp(int32_t, int32_t, uint32_t)
{
    mRepeatInterval = kKXSpinRepeatStartMs;
    // Over an arrow the capture is kept, since hovering needs it; OnMouseMove gives it up when the
    // pointer leaves.
    if (mHover == kKXSpinNone)
        ReleaseCapture();
    mPressed = kKXSpinNone;
    Invalidate();
    return true;
}

bool cKXWinSpinner::OnMouseMove(int32_t x, int32_t y, uint32_t)
{
    uint32_t hover = kKXSpinNone;
    HitTest(&hover, x, y);
    const bool changed = std::exchange(mHover, hover) != hover;
    if (!changed)
        return true;
    // During a press the capture stays as it is, and crossing an arrow's edge just resets the wait
    // to 400 ms. The repeat clock runs on, so coming back after a longer absence steps at the next
    // Draw.
    if (mPressed != kKXSpinNone) {
        mRepeatInterval = kKXSpinRepeatStartMs;
    } else if (hover == kKXSpinNone) {
        ReleaseCapture();
    } else {
        SetCapture();
    }
    Invalidate();
    return true;
}

bool cKXWinSpinner::OnCaptureChanged(cKXWin* capture)
{
    if (capture == this)
        return true;
    // Losing the capture ends the press, which also stops the repeat in Draw.
    mPressed = kKXSpinNone;
    Invalidate();
    return false;
}
