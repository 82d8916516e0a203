/*
 * Draws a picture under the mouse, decides by its pixels whether the mouse is on it, and turns a
 * press and release there into a click for the parent. Mouse moves take the capture and set the
 * hovered flag, which Draw tests; losing the capture clears it. The hit tests go from local to
 * screen coordinates and then into the image. The bits in mRegionFlags tie the mouse handlers, the
 * hit test and the drawing together.
 */
#include "app/editor/image_region_window.h"

#include "graphics/buffers/buffer.h"
#include "windows/core/win_messages.h"

cImageRegionWindow::~cImageRegionWindow()
{
    if (mImage != nullptr)
        mImage->Release();
    mImage = nullptr;
    mSource = {};
}

bool cImageRegionWindow::SetImage(cKXBuffer* image)
{
    // The new image is counted before the old one is released, so setting the image already held
    // cannot destroy it in between.
    if (image != nullptr)
        image->AddRef();
    if (mImage != nullptr)
        mImage->Release();
    mImage = image;
    mSource = {};
    if (image != nullptr)
        image->GetRect(&mSource);
    return true;
}

bool cImageRegionWindow::SizeToImage()
{
    if (mImage == nullptr)
        return false;
    SetSize(static_cast<int32_t>(mImage->GetWidth()), static_cast<int32_t>(mImage->GetHeight()));
    return true;
}

bool cImageRegionWindow::SetFlags(uint32_t mask, bool on)
{
    mRegionFlags = on ? (mRegionFlags | mask) : (mRegionFlags & ~mask);
    return true;
}

bool cImageRegionWindow::Draw()
{
    if (mImage == nullptr || !TestFlags(kImageRegionHovered))
        return true;
    cKXBuffer* target = GetDrawBuffer();
    if (target == nullptr || !target->Lock(kKXLockBlit))
        return true;
    const cKXRect& draw = GetDrawRectRef();
    const int32_t x = draw.left + mOffsetX;
    const int32_t y = draw.top + mOffsetY;
    // The destination has the source's size, so the picture is moved but not scaled: with
    // draw.left 100, offset 0 and a source 32 wide it runs from 100 to 132.
    const cKXRect dest{x, y, x + mSource.Width(), y + mSource.Height()};
    target->Blit(mImage, &mSource, &dest, &draw);
    target->Unlock(kKXLockBlit);
    return true;
}

bool cImageRegionWindow::IsTransparentAtLocal(int32_t x, int32_t y)
{
    if (mImage == nullptr)
        return true;
    if (x < mOffsetX || y < mOffsetY)
        return true;
    // A point just on the far edge is not outside here; the image itself
    // answers it as not transparent.
    if (x > mOffsetX + static_cast<int32_t>(mImage->GetWidth()) ||
        y > mOffsetY + static_cast<int32_t>(mImage->GetHeight()))
        return true;
    // Pixels that cannot be read count as covered, so the button still answers the mouse by its
    // area.
    if (!mImage->Lock(kKXLockCompare))
        return false;
    const bool transparent = mImage->IsTransparentAt(x - mOffsetX, y - mOffsetY);
    mImage->Unlock(kKXLockCompare);
    return transparent;
}

bool cImageRegionWindow::ContainsScreenPoint(int32_t x, int32_t y)
{
    const cKXRect& screen = *GetScreenAreaRect();
    // Both the right and the bottom edge count as inside.
    if (x < screen.left || x > screen.right || y < screen.top || y > screen.bottom)
        return false;
    if (!TestFlags(kImageRegionPixelHitTest))
        return true;
    return !IsTransparentAtLocal(x - screen.left, y - screen.top);
}

bool cImageRegionWindow::ContainsLocalPoint(int32_t x, int32_t y)
{
    const cKXRect& screen = *GetScreenAreaRect();
    return ContainsScreenPoint(screen.left + x, screen.top + y);
}

bool cImageRegionWindow::OnLeftButtonDown(int32_t, int32_t, uint32_t)
{
    SetFlags(kImageRegionPressed, true);
    return true;
}

bool cImageRegionWindow::OnLeftButtonUp(int32_t x, int32_t y, uint32_t)
{
    // Tested before the pressed flag is cleared, since the test reads it; a release off the
    // picture or without a press sends no click.
    const bool inside = TestFlags(kImageRegionPressed) && ContainsLocalPoint(x, y);
    SetFlags(kImageRegionPressed, false);
    if (inside)
        SendWindowMessage(GetParent(), kKXWinMsgNotify, kKXWinNotifyBtnClick, GetID(), 0);
    return true;
}

bool cImageRegionWindow::OnMouseMove(int32_t x, int32_t y, uint32_t)
{
    // A pressed button keeps the capture until the release.
    if (TestFlags(kImageRegionPressed))
        return true;
    if (!HasCapture()) {
        // With the capture held, moves off the picture still arrive here, which is how leaving is
        // noticed.
        SetCapture();
        SetFlags(kImageRegionHovered, true);
    } else if (!ContainsLocalPoint(x, y)) {
        // The flags are left to OnCaptureChanged, which clears the hovered and pressed flags and
        // invalidates the window when the capture goes elsewhere.
        ReleaseCapture();
    }
    return true;
}

bool cImageRegionWindow::OnCaptureChanged(cKXWin* capture)
{
    const bool ours = capture == this;
    SetFlags(kImageRegionHovered, ours);
    if (!ours)
        SetFlags(kImageRegionPressed, false);
    Invalidate();
    return true;
}

bool cImageRegionWindow::DoMessage(const cKXMessage& message)
{
    if (message.type != kKXWinMsgKeyDown && message.type != kKXWinMsgKeyUp)
        return cKXWin::DoMessage(message);
    if (cKXWin::DoMessage(message))
        return true;
    // Keys the button does not take go on to the screen it lies on.
    cKXWin* parent = GetParent();
    return parent != nullptr && parent->DoMessage(message);
}
