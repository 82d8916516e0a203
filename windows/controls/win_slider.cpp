/*
 * Maps an integer position to a thumb coordinate and mouse points back to positions, and draws the
 * slider. UpdateTrack derives mTrackStart and mTrackEnd from the window size and must run after a
 * change of size or range; PlaceThumb and PointToValue then convert in opposite directions over
 * that same track. Mouse handlers pass their value to SetPosition, which clamps it, places the
 * thumb and notifies the owner. A derived class can override UpdateTrack to give another track and
 * keep the conversions.
 */
#include "windows/controls/win_slider.h"

#include <algorithm>
#include <cmath>

#include "graphics/buffers/buffer.h"
#include "windows/controls/range_math.h"
#include "windows/core/win_messages.h"

namespace {

// Farther off the track than any window reaches, with room for the thumb.
constexpr int32_t kFarCoordinate = 1 << 24;

}  // namespace

cKXWinSlider::cKXWinSlider()
{
    // The base call leaves the track unset. Init computes it later, when the virtual UpdateTrack
    // can reach a derived class's version, which it could not from this constructor.
    cKXWin::SetArea(0, 0, 32, 96);
}

cKXWinSlider::~cKXWinSlider()
{
    if (mSkin != nullptr)
        mSkin->Release();
}

bool cKXWinSlider::QueryInterface(KXIID iid, void** out)
{
    if (iid == kKXIIDWinSlider) {
        *out = static_cast<cKXWinSliderInterface*>(this);
        AddRef();
        return true;
    }
    return cKXWin::QueryInterface(iid, out);
}

bool cKXWinSlider::Init()
{
    if (!IsCreated())
        UpdateTrack();
    return cKXWin::Init();
}

bool cKXWinSlider::Shutdown()
{
    // HoldSkin also clears the pointer, so the destructor does not release the image a second
    // time.
    HoldSkin(nullptr);
    return cKXWin::Shutdown();
}

bool cKXWinSlider::SetArea(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    bool ok = true;
    // A skin fixes the breadth, so the right edge of a vertical slider or the bottom of a
    // horizontal one is ignored: with a frame 16 wide, a request for 0, 0, 50, 200 on a vertical
    // slider becomes 0, 0, 16, 200.
    if (mSkin == nullptr) {
        ok = cKXWin::SetArea(left, top, right, bottom);
    } else if (mOrientation == kKXOrientVertical) {
        ok = cKXWin::SetArea(left, top, left + mSkinFrame.Width(), bottom);
    } else if (mOrientation == kKXOrientHorizontal) {
        ok = cKXWin::SetArea(left, top, right, top + mSkinFrame.Height());
    }
    UpdateTrack();
    return ok;
}

// The thumb is square and its side is the slider's breadth, taken from the skin frame when there
// is one. A plain vertical slider of 32 by 96 has a thumb of 32.
int32_t cKXWinSlider::GetThumbWidth()
{
    if (mSkin != nullptr)
        return IsHorizontal() ? mSkinFrame.Height() : mSkinFrame.Width();
    return IsHorizontal() ? GetHeight() : GetWidth();
}

int32_t cKXWinSlider::GetThumbHeight()
{
    return GetThumbWidth();
}

void cKXWinSlider::UpdateTrack()
{
    const int32_t tw = GetThumbWidth();
    if (IsHorizontal())
        SetTrack(0, GetWidth() - tw);
    else
        SetTrack(GetHeight() - tw, 0);
    PlaceThumb();
    Invalidate();
}

void cKXWinSlider::PlaceThumb()
{
    // An empty range leaves the thumb at the track start and avoids a division by zero. Otherwise
    // the offset is scaled with its sign: on a track from 64 to 0 with a range of 0 to 32,
    // position 8 gives 64 + (-64 * 8 / 32) = 48.
    const int64_t span = KXRangeSpan(mMinimum, mMaximum);
    int32_t c = mTrackStart;
    if (span != 0) {
        const double along = static_cast<double>(mTrackEnd - mTrackStart) *
                             static_cast<double>(KXRangeSpan(mMinimum, mPosition)) / static_cast<double>(span);
        // A position far outside the range puts the thumb far off the track,
        // but never so far that the thumb's edges leave 32 bits.
        c = KXTruncateInto(mTrackStart + std::trunc(along), -kFarCoordinate, kFarCoordinate);
    }
    mThumbCoord = c;
    const int32_t tw = GetThumbWidth();
    if (IsHorizontal()) {
        const int32_t y0 = GetHeight() / 2 - tw / 2;
        mThumb = {c, y0, c + tw, y0 + tw};
    } else {
        const int32_t x0 = GetWidth() / 2 - tw / 2;
        mThumb = {x0, c, x0 + tw, c + tw};
    }
}

bool cKXWinSlider::PointToValue(int32_t* out, int32_t x, int32_t y)
{
    const int32_t tw = GetThumbWidth();
    // Half a thumb is taken off so that the thumb centres on the pointer. The inner max keeps the
    // upper bound from going below 0, since std::clamp is undefined when its bounds cross.
    const int32_t p = IsHorizontal() ? std::clamp(x - tw / 2, 0, std::max(0, GetWidth()))
                                     : std::clamp(y - tw / 2, 0, std::max(0, GetHeight()));
    const int32_t track = mTrackEnd - mTrackStart;
    // A thumb as long as the slider leaves no track: every point is the minimum.
    if (track == 0) {
        *out = mMinimum;
        return true;
    }
    // Reverses PlaceThumb: on the track from 64 to 0 with a range of 0 to 32 and a thumb of 32, a
    // point at y = 64 gives p = 48 and (48 - 64) * 32 / -64 = 8. The negative track length cancels
    // the negative offset.
    const double v = static_cast<double>(p - mTrackStart) * static_cast<double>(KXRangeSpan(mMinimum, mMaximum)) / track;
    // Past the ends of the track the value stops at the 32-bit limits;
    // SetPosition clamps it to the range.
    *out = KXTruncateInto(std::trunc(v) + mMinimum);
    return true;
}

void cKXWinSlider::NotifyMoved()
{
    cKXWin* owner = GetOwner();
    // The inner cast fixes which base address is sent. The number loses its type on the way, so
    // the receiver has to turn it back into a cKXWin pointer and not into another base.
    SendWindowMessage(owner, kKXWinMsgNotify, kKXWinNotifySliderTrack,
                      reinterpret_cast<uintptr_t>(static_cast<cKXWin*>(this)), 0);
    SendWindowMessage(owner, kKXWinMsgNotify, kKXWinNotifySliderMoved, GetID(), 0);
}

bool cKXWinSlider::SetSliderPosition(int32_t value)
{
    // A change asked for from inside our own notification is refused.
    if (mBusy)
        return false;
    // The flag stays set until the owner has been told, so a handler that sets the position again
    // gets false instead of recursing. Each path out must clear it, or later moves would be
    // refused.
    mBusy = true;
    if (value == mPosition) {
        mBusy = false;
        return false;
    }
    // If the range is upside down, as it can be between setting a new minimum and a new maximum,
    // this order yields the minimum; std::clamp would be undefined there.
    value = std::max(std::min(value, mMaximum), mMinimum);
    // Position and thumb are updated before the notice, so an owner that reads them in its handler
    // sees the new state.
    mPosition = value;
    PlaceThumb();
    NotifyMoved();
    mBusy = false;
    Invalidate();
    return true;
}

// Only the limit and the layout change: the position is neither clamped nor notified, so it may
// lie outside the range until the next SetPosition, and PlaceThumb has to cope with that.
void cKXWinSlider::SetSliderMinimum(int32_t value)
{
    mMinimum = value;
    UpdateTrack();
    Invalidate();
}

void cKXWinSlider::SetSliderMaximum(int32_t value)
{
    mMaximum = value;
    UpdateTrack();
    Invalidate();
}

void cKXWinSlider::HoldSkin(cKXBuffer* image)
{
    // Taking the new reference first matters when the same image is set again: releasing first
    // could drop its last reference.
    if (image != nullptr)
        image->AddRef();
    if (mSkin != nullptr)
        mSkin->Release();
    mSkin = image;
}

bool cKXWinSlider::SetSliderSkin(cKXBuffer* image, const cKXRect* frame)
{
    HoldSkin(image);
    if (image != nullptr) {
        cKXRect r;
        if (frame != nullptr)
            r = *frame;
        else
            image->GetRect(&r);
        // The four frames lie along the slider's axis, so a horizontal strip of 64 by 16 gives
        // frames of 16 by 16. The orientation must be set before the skin, because it decides how
        // the strip is cut.
        if (IsHorizontal())
            mSkinFrame = {r.left, r.top, r.left + r.Width() / 4, r.bottom};
        else
            mSkinFrame = {r.left, r.top, r.right, r.top + r.Height() / 4};
    } else {
        mSkinFrame = {0, 0, 16, 16};
    }
    if (mOrientation == kKXOrientHorizontal)
        return SetHeight(mSkinFrame.Height());
    if (mOrientation == kKXOrientVertical)
        return SetWidth(mSkinFrame.Width());
    return false;
}

bool cKXWinSlider::Draw()
{
    cKXBuffer* buffer = GetDrawBuffer();
    if (buffer == nullptr)
        return true;
    const cKXRect draw = GetDrawRectRef();
    if (mSkin != nullptr)
        DrawSkin(buffer, draw);
    else
        DrawPlain(buffer, draw);
    return true;
}

void cKXWinSlider::DrawSkin(cKXBuffer* buffer, const cKXRect& d)
{
    if (!buffer->Lock(kKXLockBlit))
        return;
    const cKXRect& f = mSkinFrame;
    const int32_t fw = f.Width();
    const int32_t fh = f.Height();
    const bool horizontal = IsHorizontal();
    // The stored rectangle is frame 0, and the others follow by whole frames: the start cap, the
    // track, the end cap and the thumb.
    auto frameAt = [&](int32_t i) {
        return horizontal ? cKXRect{f.left + i * fw, f.top, f.right + i * fw, f.bottom}
                          : cKXRect{f.left, f.top + i * fh, f.right, f.bottom + i * fh};
    };
    const cKXRect start = frameAt(0);
    const cKXRect startDst{f.left + d.left, f.top + d.top, f.right + d.left, f.bottom + d.top};
    buffer->Blit(mSkin, &start, &startDst, nullptr);
    const cKXRect track = frameAt(1);
    const cKXRect end = frameAt(2);
    if (horizontal) {
        const cKXRect area{f.left + d.left + fw, f.top + d.top, d.right - fw, f.bottom + d.top};
        buffer->TileBlit(mSkin, &track, &area, 0, 0, nullptr);
        const cKXRect endDst{d.right - fw, f.top + d.top, d.right, f.bottom + d.top};
        buffer->Blit(mSkin, &end, &endDst, nullptr);
    } else {
        const cKXRect area{f.left + d.left, f.bottom + d.top, f.right + d.left, d.bottom - fh};
        buffer->TileBlit(mSkin, &track, &area, 0, 0, nullptr);
        const cKXRect endDst{f.left + d.left, d.bottom - fh, f.right + d.left, d.bottom};
        buffer->Blit(mSkin, &end, &endDst, nullptr);
    }
    const cKXRect thumb = frameAt(3);
    const cKXRect thumbDst{startDst.left + mThumb.left, startDst.top + mThumb.top, startDst.right + mThumb.left,
                           startDst.bottom + mThumb.top};
    // The thumb comes last so that it lies over the track and the caps.
    buffer->Blit(mSkin, &thumb, &thumbDst, nullptr);
    buffer->Unlock(kKXLockBlit);
}

void cKXWinSlider::DrawPlain(cKXBuffer* buffer, const cKXRect& d)
{
    const uint32_t back = GetBackColorNative();
    const uint32_t fore = static_cast<uint16_t>(~back);
    const int32_t w = GetWidth();
    const int32_t h = GetHeight();
    // Fills and lines each take their own lock, and a lock that fails skips just its own step. The
    // order is background, line, thumb, so the thumb covers the line.
    if (buffer->Lock(kKXLockColorFill)) {
        buffer->FillRect(back, &d, nullptr);
        buffer->Unlock(kKXLockColorFill);
    }
    if (buffer->Lock(kKXLockLines)) {
        if (IsHorizontal())
            buffer->DrawLine(d.left, d.top + h / 2, d.right, d.top + h / 2, fore, 1);
        else
            buffer->DrawLine(d.left + w / 2, d.top, d.right - w / 2, d.bottom - 1, fore, 1);
        buffer->Unlock(kKXLockLines);
    }
    if (buffer->Lock(kKXLockColorFill)) {
        const cKXRect thumb{d.left + mThumb.left, d.top + mThumb.top, d.left + mThumb.right, d.top + mThumb.bottom};
        buffer->FillRect(fore, &thumb, nullptr);
        buffer->Unlock(kKXLockColorFill);
    }
}

bool cKXWinSlider::OnKeyDown(uint32_t key, uint32_t modifiers)
{
    // The slider does not move on keys; the parent gets them and its answer is returned.
    return SendWindowMessage(GetParent(), kKXWinMsgKeyDown, key, modifiers, 0);
}

bool cKXWinSlider::OnKeyUp(uint32_t key, uint32_t modifiers)
{
    return SendWindowMessage(GetParent(), kKXWinMsgKeyUp, key, modifiers, 0);
}

bool cKXWinSlider::OnLeftButtonDown(int32_t x, int32_t y, uint32_t)
{
    // The capture marks a drag in progress: moves and the release are ignored without it. The
    // press itself already brings the thumb to the pointer.
    SetCapture();
    int32_t v = 0;
    PointToValue(&v, x, y);
    SetPosition(v);
    return true;
}

bool cKXWinSlider::OnLeftButtonUp(int32_t x, int32_t y, uint32_t)
{
    if (!HasCapture())
        return false;
    ReleaseCapture();
    int32_t v = 0;
    PointToValue(&v, x, y);
    SetPosition(v);
    // Sent after the last SetPosition, so the owner has the final position when it hears of the
    // release, and sent even if that call changed nothing.
    SendWindowMessage(GetOwner(), kKXWinMsgNotify, kKXWinNotifySliderReleased, GetID(), 0);
    return true;
}

bool cKXWinSlider::OnMouseMove(int32_t x, int32_t y, uint32_t)
{
    if (!HasCapture())
        return false;
    int32_t v = 0;
    PointToValue(&v, x, y);
    SetPosition(v);
    return true;
}
