/*
 * Keeps a position inside a range and turns the two into a thumb that is drawn and tested against
 * presses. Steps are computed from the range held at that moment, so SetStepCounts belongs after
 * SetRange. Draw and OnLeftButtonDown both take the thumb from GetThumb, so the picture and the
 * press areas agree. Presses move the position through SetPosition, which tells the owner;
 * SetRange can shift it without a notice.
 */
#include "windows/win_scroll_bar.h"

#include <algorithm>

#include "foundation/service_accessors.h"
#include "graphics/buffer.h"
#include "windows/win_style.h"

cKXWinScrollBar::cKXWinScrollBar(uint32_t orientation) : mOrientation(orientation)
{
    if (cKXWinStyle* style = KXGetWinStyle())
        SetBackColorNative(style->GetColorNative(kKXStyleColorFace));
}

bool cKXWinScrollBar::QueryInterface(KXIID iid, void** out)
{
    if (iid == kKXIIDWinScrollBar) {
        if (out == nullptr)
            return false;
        *out = static_cast<cKXWinScrollBarInterface*>(this);
        // The caller gets its own reference, counted by the window base.
        cKXWin::AddRef();
        return true;
    }
    return cKXWin::QueryInterface(iid, out);
}

bool cKXWinScrollBar::SetPosition(int32_t position)
{
    if (position == mPosition)
        return false;
    mPosition = std::clamp(position, mMinimum, std::max(mMinimum, mMaximum));
    cKXWin* owner = GetOwner();
    // The new position is already stored, so an owner calling GetPosition while handling these
    // messages reads it.
    SendWindowMessage(owner, kKXWinMsgNotify, kKXWinNotifySliderTrack, GetID(), 0);
    SendWindowMessage(owner, kKXWinMsgNotify, kKXWinNotifySliderMoved, GetID(), 0);
    Invalidate();
    return true;
}

bool cKXWinScrollBar::SetRange(int32_t minimum, int32_t maximum)
{
    mMinimum = minimum;
    // A maximum below the minimum collapses the range to one value: 5 and 2 give 5 to 5.
    mMaximum = std::max(minimum, maximum);
    mPosition = std::clamp(mPosition, mMinimum, mMaximum);
    Invalidate();
    return true;
}

bool cKXWinScrollBar::SetStepCounts(int32_t lines, int32_t pages)
{
    const int32_t span = mMaximum - mMinimum;
    // Integer division: for 0 to 99, 10 lines give a step of 9 and 4 pages give 25.
    mLineStep = lines != 0 ? span / lines : span;
    mPageStep = pages != 0 ? (span + 1) / pages : mLineStep;
    return true;
}

void cKXWinScrollBar::GetThumb(int32_t* start, int32_t* end)
{
    const int32_t length = mOrientation == 1 ? GetWidth() : GetHeight();
    const int32_t range = mMaximum - mMinimum + 1;
    // The thumb stands for one page of the range plus one.
    const int32_t page = std::max(mPageStep, 1);
    // Length 100, range 100 and page 25 give 100 * 25 / 125 = 20; the product is 64-bit to avoid
    // overflow.
    int32_t thumb = static_cast<int32_t>(static_cast<int64_t>(length) * page / (range + page));
    // At least 8 long, or the whole bar when that is shorter.
    thumb = std::clamp(thumb, std::min(length, 8), length);
    const int32_t travel = length - thumb;
    // At position 50 of 0 to 99, a travel of 80 gives offset 40. A single-value range would divide
    // by zero, hence the test.
    const int32_t offset =
        range > 1 ? static_cast<int32_t>(static_cast<int64_t>(travel) * (mPosition - mMinimum) / (range - 1)) : 0;
    *start = offset;
    *end = offset + thumb;
}

bool cKXWinScrollBar::Draw()
{
    cKXBuffer* buffer = GetDrawBuffer();
    if (buffer == nullptr || !buffer->Lock(kKXLockColorFill))
        return true;
    const cKXRect& r = GetDrawRectRef();
    buffer->FillRect(GetBackColorNative(), &r, nullptr);
    int32_t start = 0, end = 0;
    GetThumb(&start, &end);
    cKXRect thumb = r;
    if (mOrientation == 1) {
        thumb.left = r.left + start;
        thumb.right = r.left + end;
    } else {
        thumb.top = r.top + start;
        thumb.bottom = r.top + end;
    }
    uint16_t colour = 0;
    if (cKXWinStyle* style = KXGetWinStyle())
        colour = style->GetColorNative(kKXStyleColorDarkEdge);
    buffer->FillRect(colour, &thumb, nullptr);
    buffer->Unlock(kKXLockColorFill);
    return true;
}

bool cKXWinScrollBar::OnLeftButtonDown(int32_t x, int32_t y, uint32_t)
{
    int32_t start = 0, end = 0;
    GetThumb(&start, &end);
    // The end is exclusive, so a press exactly there pages forward, while one on the thumb moves
    // nothing.
    const int32_t at = mOrientation == 1 ? x : y;
    if (at < start)
        SetPosition(std::max(mMinimum, mPosition - mPageStep));
    else if (at >= end)
        SetPosition(std::min(mMaximum, mPosition + mPageStep));
    return true;
}
