/*
 * Turns presses on the arrows, the page areas and the thumb into positions of the slider it
 * extends, and draws the result. HitTest sorts a press into mPressed and StepPart moves by a line
 * or a page at once; while the capture is held and mArmed is true, Draw repeats that step. Thumb
 * drags go through the slider's PointToValue instead. Both ways end in the slider's SetPosition,
 * which clamps and notifies. Steps are the range divided by the stored counts mLines and mPages,
 * so the range has to be set before line or page sizes are given.
 */
#include "windows/controls/win_scroll_bar.h"

#include <algorithm>
#include <cmath>

#include "graphics/buffers/buffer.h"
#include "windows/controls/range_math.h"

namespace {

// One page, (maximum - minimum + 1) / pages in unsigned 32-bit arithmetic
// (the whole signed range wraps to a page of 0); pages is not 0.
uint32_t PageStep(int32_t minimum, int32_t maximum, uint32_t pages)
{
    return (KXRangeSpanUnsigned(minimum, maximum) + 1u) / pages;
}

}  // namespace

// mPages copies mLines, so mLines must stay declared before it. The slider's default range of 0 to
// 32 gives 32 lines and 32 pages, and both steps are then 1 (32 / 32, and 33 / 32 cut down).
cKXWinScrollBar::cKXWinScrollBar() : mLines(KXRangeSpanUnsigned(GetMinimum(), GetMaximum())), mPages(mLines)
{
}

bool cKXWinScrollBar::QueryInterface(KXIID iid, void** out)
{
    // The cast picks the address of the scroll-bar part inside the object. Nothing converts the
    // pointer after it has passed through void**, so a cast to another base would give the caller
    // the wrong address.
    if (iid == kKXIIDWinScrollBar) {
        *out = static_cast<cKXWinScrollBarInterface*>(this);
        AddRef();
        return true;
    }
    return cKXWinSlider::QueryInterface(iid, out);
}

// The track holds coordinates of the thumb's leading edge, between the arrows. On a bar 20 wide
// and 200 high it runs from 20 to 160, because the far arrow starts at 180 and the thumb needs 20
// before it. The start is the minimum in both orientations, unlike the vertical slider, whose
// minimum is at the bottom.
void cKXWinScrollBar::UpdateTrack()
{
    const int32_t tw = GetThumbWidth();
    SetTrack(tw, AxisLength() - tw - tw);
    PlaceThumb();
}

bool cKXWinScrollBar::HitTest(uint32_t* part, int32_t x, int32_t y)
{
    if (!ContainsLocalPoint(x, y)) {
        *part = kKXScrollNone;
        return false;
    }
    const int32_t tw = GetThumbWidth();
    const int32_t s = IsHorizontal() ? x : y;
    const int32_t c = GetThumbCoord();
    // Each test relies on the ones before it having failed, so their order matters. On a vertical
    // bar 20 by 200 with the thumb at 90, 0 to 19 is the minimum arrow, 20 to 89 a page area, 90
    // to 109 the thumb, 110 to 179 a page area and 180 on the maximum arrow.
    if (s < tw)
        *part = kKXScrollArrowMin;
    else if (s < c)
        *part = kKXScrollPageMin;
    else if (s < c + tw)
        *part = kKXScrollThumb;
    else if (s >= AxisLength() - tw)
        *part = kKXScrollArrowMax;
    else
        *part = kKXScrollPageMax;
    return true;
}

void cKXWinScrollBar::LineUp()
{
    // SetLineSize stores 0 lines when the size exceeds the range; line steps are then off and the
    // division below is avoided.
    if (mLines == 0)
        return;
    const int64_t step = KXRangeSpanUnsigned(GetMinimum(), GetMaximum()) / mLines;
    // The 64-bit step keeps the subtraction from wrapping near the 32-bit limits. Over 0 to 100
    // with 30 lines the step is 3, and from position 2 the bar stops at 0.
    if (GetPosition() > GetMinimum())
        cKXWinSlider::SetPosition(static_cast<int32_t>(std::max<int64_t>(GetPosition() - step, GetMinimum())));
}

void cKXWinScrollBar::LineDown()
{
    if (mLines == 0)
        return;
    const int64_t step = KXRangeSpanUnsigned(GetMinimum(), GetMaximum()) / mLines;
    if (GetPosition() < GetMaximum())
        cKXWinSlider::SetPosition(static_cast<int32_t>(std::min<int64_t>(GetPosition() + step, GetMaximum())));
}

void cKXWinScrollBar::PageUp()
{
    if (mPages == 0)
        return;
    // A page step counts both ends of the range and a line step does not: over 0 to 99, 10 pages
    // step by 100 / 10 = 10 but 10 lines by 99 / 10 = 9. A step of 0 asks for the current
    // position, which the slider refuses without a notice.
    const int64_t step = PageStep(GetMinimum(), GetMaximum(), mPages);
    if (GetPosition() > GetMinimum())
        cKXWinSlider::SetPosition(static_cast<int32_t>(std::max<int64_t>(GetPosition() - step, GetMinimum())));
}

void cKXWinScrollBar::PageDown()
{
    if (mPages == 0)
        return;
    const int64_t step = PageStep(GetMinimum(), GetMaximum(), mPages);
    if (GetPosition() < GetMaximum())
        cKXWinSlider::SetPosition(static_cast<int32_t>(std::min<int64_t>(GetPosition() + step, GetMaximum())));
}

void cKXWinScrollBar::StepPart(uint32_t part)
{
    switch (part) {
    case kKXScrollArrowMin: LineUp(); break;
    case kKXScrollArrowMax: LineDown(); break;
    case kKXScrollPageMin: PageUp(); break;
    case kKXScrollPageMax: PageDown(); break;
    default: break;
    }
}

// Scales the offset from the minimum onto 0 to count - 1 and cuts the fraction: over 0 to 100 with
// 5 lines, position 50 gives 50 * 4 / 100 = 2 and 49 gives 1. The product is made in doubles
// because it can outgrow a signed 64-bit integer.
int32_t cKXWinScrollBar::IndexOf(int32_t position, int32_t minimum, int32_t maximum, uint32_t count)
{
    if (count == 1 || maximum == minimum)
        return 0;
    return KXTruncateInto(static_cast<double>(KXRangeSpan(minimum, position)) * static_cast<double>(count - 1u) /
                          static_cast<double>(KXRangeSpan(minimum, maximum)));
}

int32_t cKXWinScrollBar::PositionOf(int32_t index, int32_t minimum, int32_t maximum, uint32_t count)
{
    if (count == 1)
        return minimum;
    const double along =
        static_cast<double>(KXRangeSpan(minimum, maximum)) * index / static_cast<double>(count - 1u);
    // The offset is cut before the minimum is added, so rounding goes toward the minimum even when
    // that is negative. Index 1 of 4 over -10 to 0 is -10 + 3 = -7, where cutting the sum of -6.67
    // would give -6.
    return KXTruncateInto(std::trunc(along) + minimum);
}

int32_t cKXWinScrollBar::GetLine()
{
    return IndexOf(GetPosition(), GetMinimum(), GetMaximum(), mLines);
}

int32_t cKXWinScrollBar::LineToPosition(int32_t line)
{
    return PositionOf(line, GetMinimum(), GetMaximum(), mLines);
}

int32_t cKXWinScrollBar::GetPage()
{
    return IndexOf(GetPosition(), GetMinimum(), GetMaximum(), mPages);
}

int32_t cKXWinScrollBar::PageToPosition(int32_t page)
{
    return PositionOf(page, GetMinimum(), GetMaximum(), mPages);
}

bool cKXWinScrollBar::SetRange(int32_t minimum, int32_t maximum)
{
    // Each setter lays out the track again, so between the two calls the range can be upside down,
    // as 100 to 32 when 0 to 32 becomes 100 to 200. The counts stay as they are, so the steps
    // change with the range, and the position is not clamped until the next move.
    SetMinimum(minimum);
    SetMaximum(maximum);
    return true;
}

bool cKXWinScrollBar::GetRange(int32_t* minimum, int32_t* maximum)
{
    *minimum = GetMinimum();
    *maximum = GetMaximum();
    return true;
}

bool cKXWinScrollBar::SetBarOrientation(uint32_t orientation)
{
    // Layout and drawing ask only IsHorizontal, so a stored 0 behaves as vertical there, while
    // GetSizeRange and SetSkin answer false for it.
    cKXWinSlider::SetOrientation(orientation == kKXOrientHorizontal || orientation == kKXOrientVertical ? orientation
                                                                                                        : 0);
    return true;
}

bool cKXWinScrollBar::SetPageSize(int32_t size)
{
    if (size == 0)
        return false;
    // Only the whole count is kept, so GetPageSize can answer with another size: over 0 to 100 a
    // size of 30 gives 100 / 30 = 3 pages, read back as 101 / 3 = 33. A size above the range
    // stores 0, which turns paging off.
    mPages = static_cast<uint32_t>(KXRangeSpan(GetMinimum(), GetMaximum()) / size);
    UpdateTrack();
    return true;
}

uint32_t cKXWinScrollBar::GetPageSize()
{
    return mPages == 0 ? 0 : PageStep(GetMinimum(), GetMaximum(), mPages);
}

bool cKXWinScrollBar::SetLineSize(int32_t size)
{
    if (size == 0)
        return false;
    mLines = static_cast<uint32_t>(KXRangeSpan(GetMinimum(), GetMaximum()) / size);
    UpdateTrack();
    return true;
}

uint32_t cKXWinScrollBar::GetLineSize()
{
    return mLines == 0 ? 0 : KXRangeSpanUnsigned(GetMinimum(), GetMaximum()) / mLines;
}

void cKXWinScrollBar::SetLineAndPageCounts(uint32_t lines, uint32_t pages)
{
    mLines = lines != 0 ? lines : KXRangeSpanUnsigned(GetMinimum(), GetMaximum());
    // A page count of 0 takes the line count just stored, so mLines has to be set first.
    mPages = pages != 0 ? pages : mLines;
    UpdateTrack();
}

bool cKXWinScrollBar::GetSizeRange(cKXSizeRange* out)
{
    // The least length is two arrows and a thumb with no free track, so a breadth of 16 needs 48.
    // The breadth is fixed: its minimum equals its maximum.
    const int32_t tw = GetThumbWidth();
    if (GetOrientation() == kKXOrientHorizontal)
        *out = {3 * tw, tw, 0xffff, tw};
    else if (GetOrientation() == kKXOrientVertical)
        *out = {tw, 3 * tw, tw, 0xffff};
    else
        return false;
    return true;
}

void cKXWinScrollBar::SetSkin(uintptr_t, cKXBuffer* image, uintptr_t)
{
    SetSkin(image, nullptr);
}

bool cKXWinScrollBar::SetSkin(cKXBuffer* image, const cKXRect* frame)
{
    HoldSkin(image);
    if (image == nullptr)
        return true;
    cKXRect r;
    if (frame != nullptr)
        r = *frame;
    else
        r = *image->GetRectPtr();
    // Each orientation uses six of the twelve frames: on a strip 240 wide a frame is 20, the
    // horizontal bar takes the first 120 and the vertical bar the rest. The choice is made here
    // and not while drawing, so the orientation must be set before the skin.
    const int32_t fw = r.Width() / 12;
    cKXRect skin{r.left, r.top, r.left + fw, r.bottom};
    if (GetOrientation() == kKXOrientVertical) {
        skin.left += 6 * fw;
        skin.right += 6 * fw;
        SetSkinFrame(skin);
        SetWidth(fw);
    } else if (GetOrientation() == kKXOrientHorizontal) {
        SetSkinFrame(skin);
        SetHeight(r.Height());
    } else {
        SetSkinFrame(skin);
        return false;
    }
    return true;
}

bool cKXWinScrollBar::OnLeftButtonDown(int32_t x, int32_t y, uint32_t)
{
    // HitTest writes mPressed on a miss too, so a press outside leaves kKXScrollNone and starts
    // nothing.
    HitTest(&mPressed, x, y);
    if (mPressed == kKXScrollNone)
        return true;
    mArmed = true;
    SetCapture();
    // The clock starts with the press, so the first repeat comes a full interval after the step
    // made below.
    mRepeat.Restart();
    Invalidate();
    if (mPressed == kKXScrollThumb)
        return true;  // the drag follows in the moves
    StepPart(mPressed);
    return true;
}

bool cKXWinScrollBar::OnLeftButtonUp(int32_t x, int32_t y, uint32_t)
{
    if (HasCapture()) {
        ReleaseCapture();
        if (mPressed == kKXScrollThumb) {
            int32_t v = 0;
            PointToValue(&v, x, y);
            cKXWinSlider::SetPosition(v);
        }
        mPressed = kKXScrollNone;
        Invalidate();
    }
    return true;
}

bool cKXWinScrollBar::OnMouseMove(int32_t x, int32_t y, uint32_t)
{
    if (!HasCapture())
        return true;
    if (mPressed == kKXScrollThumb) {
        int32_t v = 0;
        PointToValue(&v, x, y);
        cKXWinSlider::SetPosition(v);
    } else {
        uint32_t part = kKXScrollNone;
        // Leaving the pressed part pauses the repeat but keeps the capture; coming back arms it
        // again for the next Draw.
        mArmed = HitTest(&part, x, y) && part == mPressed;
    }
    return true;
}

bool cKXWinScrollBar::Draw()
{
    // Auto-repeat: while a held part is under the pointer the bar redraws
    // every frame and steps when the repeat interval has passed.
    if (HasCapture() && mArmed && mPressed >= kKXScrollArrowMin && mPressed <= kKXScrollPageMax) {
        // At most one step is made per drawn frame. Restarting the clock drops any time past the
        // interval, so a slow frame is not made up for with extra steps.
        if (mRepeat.GetElapsed() > kKXScrollRepeatMs) {
            StepPart(mPressed);
            mRepeat.Restart();
        }
        // The repeat is driven by drawing alone, so without asking for another frame it would
        // stall.
        Invalidate();
        KXRequestNextFrame();
    }
    cKXBuffer* buffer = GetDrawBuffer();
    if (buffer == nullptr)
        return true;
    const cKXRect draw = GetDrawRectRef();
    if (GetSkin() != nullptr)
        DrawSkin(buffer, draw);
    else
        DrawPlain(buffer, draw);
    return true;
}

void cKXWinScrollBar::DrawSkin(cKXBuffer* buffer, const cKXRect& d)
{
    if (!buffer->Lock(kKXLockBlit))
        return;
    cKXBuffer* skin = GetSkin();
    const cKXRect& s = GetSkinFrame();
    const int32_t fw = s.Width();
    const int32_t fh = s.Height();
    // From the stored frame on, the strip holds the minimum arrow, the same pressed, the thumb,
    // the track, the maximum arrow and the same pressed. SetSkin has already moved the stored
    // frame by six for a vertical bar.
    auto frame = [&](int32_t k) { return cKXRect{s.left + k * fw, s.top, s.right + k * fw, s.bottom}; };
    const cKXRect minArrow = frame(mPressed == kKXScrollArrowMin ? 1 : 0);
    const cKXRect thumb = frame(2);
    const cKXRect track = frame(3);
    const cKXRect maxArrow = frame(mPressed == kKXScrollArrowMax ? 5 : 4);
    const cKXRect& t = GetThumbRect();
    if (IsHorizontal()) {
        const cKXRect a{d.left, d.top, d.left + fw, d.top + fh};
        const cKXRect area{d.left + fw, d.top, d.right - fw, d.top + fh};
        const cKXRect b{d.right - fw, d.top, d.right, d.top + fh};
        const cKXRect th{d.left + t.left, d.top, d.left + t.left + fw, d.top + fh};
        buffer->Blit(skin, &minArrow, &a, nullptr);
        buffer->TileBlit(skin, &track, &area, 0, 0, nullptr);
        buffer->Blit(skin, &maxArrow, &b, nullptr);
        // The thumb is drawn last to cover the tiled track.
        buffer->Blit(skin, &thumb, &th, nullptr);
    } else {
        const cKXRect a{d.left, d.top, d.left + fw, d.top + fh};
        const cKXRect area{d.left, d.top + fh, d.left + fw, d.bottom - fh};
        const cKXRect b{d.left, d.bottom - fh, d.left + fw, d.bottom};
        const cKXRect th{d.left, d.top + t.top, d.left + fw, d.top + t.top + fh};
        buffer->Blit(skin, &minArrow, &a, nullptr);
        buffer->TileBlit(skin, &track, &area, 0, 0, nullptr);
        buffer->Blit(skin, &maxArrow, &b, nullptr);
        buffer->Blit(skin, &thumb, &th, nullptr);
    }
    buffer->Unlock(kKXLockBlit);
}

void cKXWinScrollBar::DrawPlain(cKXBuffer* buffer, const cKXRect& d)
{
    if (!buffer->Lock(kKXLockColorFill))
        return;
    const uint32_t back = GetBackColorNative();
    // The complement is cut to 16 bits: 0x001f gives 0xffe0.
    const uint32_t fore = static_cast<uint16_t>(~back);
    const int32_t tw = GetThumbWidth();
    const cKXRect& t = GetThumbRect();
    cKXRect boxes[4];
    if (IsHorizontal()) {
        boxes[0] = {d.left, d.top, d.left + tw, d.top + tw};
        boxes[1] = {d.left + tw, d.top, d.right - tw, d.top + tw};
        boxes[2] = {d.right - tw, d.top, d.right, d.top + tw};
        boxes[3] = {d.left + t.left, d.top, d.left + t.left + tw, d.top + tw};
    } else {
        boxes[0] = {d.left, d.top, d.left + tw, d.top + tw};
        boxes[1] = {d.left, d.top + tw, d.left + tw, d.bottom - tw};
        boxes[2] = {d.left, d.bottom - tw, d.left + tw, d.bottom};
        boxes[3] = {d.left, d.top + t.top, d.left + tw, d.top + t.top + tw};
    }
    // Box 1 is the track and alone takes the complement; the thumb is box 3 so that it is painted
    // over the track.
    for (int i = 0; i < 4; ++i)
        buffer->FillRect(i == 1 ? fore : back, &boxes[i], nullptr);
    buffer->Unlock(kKXLockColorFill);
}
