/*
 * Holds one counted reference to an image and paints it from the window's top-left corner. The
 * source rectangle is the state the methods share: setting the area, setting the image and
 * creating the window each recompute it, and drawing reads it as it stands. Input either goes to
 * the parent or is left unhandled, depending on the flags.
 */
#include "windows/controls/win_image.h"

#include <algorithm>
#include <utility>

#include "graphics/buffers/buffer.h"
#include "windows/core/win_messages.h"

cKXWinImage::~cKXWinImage()
{
    if (mImage != nullptr)
        std::exchange(mImage, nullptr)->Release();
}

bool cKXWinImage::QueryInterface(KXIID iid, void** out)
{
    if (iid == kKXIIDWinImage) {
        *out = static_cast<cKXWinImageInterface*>(this);
        AddRef();
        return true;
    }
    return cKXWin::QueryInterface(iid, out);
}

bool cKXWinImage::DoMessage(const cKXMessage& message)
{
    // Keys take the ordinary dispatch even without pass-through, because the key handlers below
    // send them to the parent themselves.
    if (message.type == kKXWinMsgKeyDown || message.type == kKXWinMsgKeyUp)
        return cKXWin::DoMessage(message);
    // As the static text: without pass-through nothing but keys is handled.
    if ((mImageFlags & kKXImagePassThrough) == 0 || GetParent() == nullptr)
        return false;
    cKXMessage passed = message;
    // Pointer positions are relative to this window, so its offset is added: x 5 in an image whose
    // left edge is 100 reaches the parent as 105.
    if (KXIsWinMouseMessage(message.type)) {
        passed.param1 = KXWinPointWord(KXWinPointCoord(message.param1) + GetLeft());
        passed.param2 = KXWinPointWord(KXWinPointCoord(message.param2) + GetTop());
    }
    return ForwardMessage(GetParent(), passed);
}

bool cKXWinImage::Init()
{
    if (IsCreated())
        return true;
    UpdateSourceRect({0, 0, GetWidth(), GetHeight()});
    return cKXWin::Init();
}

bool cKXWinImage::Shutdown()
{
    // The field is emptied as the reference is dropped, so the destructor does not release it a
    // second time.
    if (mImage != nullptr)
        std::exchange(mImage, nullptr)->Release();
    return cKXWin::Shutdown();
}

bool cKXWinImage::SetArea(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // The base call has to come first, since the next line reads the stored area back.
    const bool ok = cKXWin::SetArea(left, top, right, bottom);
    UpdateSourceRect(*GetAreaRect());
    return ok;
}

bool cKXWinImage::ContainsScreenPoint(int32_t x, int32_t y)
{
    if ((mImageFlags & kKXImageNotHit) != 0)
        return false;
    return cKXWin::ContainsScreenPoint(x, y);
}

void cKXWinImage::UpdateSourceRect(const cKXRect& r)
{
    // Cuts the source to the smaller of window and image, so a blit does not read past the image:
    // a 100 x 50 window with a 64 x 80 image gives {0, 0, 64, 50}.
    mSource = {0, 0, r.Width(), r.Height()};
    if (mImage != nullptr) {
        mSource.right = std::min<int32_t>(mSource.right, static_cast<int32_t>(mImage->GetWidth()));
        mSource.bottom = std::min<int32_t>(mSource.bottom, static_cast<int32_t>(mImage->GetHeight()));
    }
}

void cKXWinImage::SetImage(cKXBuffer* image)
{
    // The new reference is taken before the old one is dropped; setting the same image again could
    // otherwise destroy it in between.
    if (image != nullptr)
        image->AddRef();
    if (mImage != nullptr)
        mImage->Release();
    mImage = image;
    UpdateSourceRect(*GetAreaRect());
    Invalidate();
}

void cKXWinImage::SetBlend(bool on, float weight)
{
    mBlend = on;
    mWeight = weight;
    Invalidate();
}

void cKXWinImage::SetFlags(uint32_t mask, bool on)
{
    if (on)
        mImageFlags |= mask;
    else
        mImageFlags &= ~mask;
}

bool cKXWinImage::Draw()
{
    cKXBuffer* buffer = GetDrawBuffer();
    if (buffer == nullptr)
        return true;
    const cKXRect d = GetDrawRectRef();
    if ((mImageFlags & kKXImageTransparent) == 0 && buffer->Lock(kKXLockColorFill)) {
        buffer->FillRect(GetBackColorNative(), &d, nullptr);
        buffer->Unlock(kKXLockColorFill);
    }
    if (mImage != nullptr && buffer->Lock(kKXLockBlit)) {
        if (mBlend) {
            const int32_t point[2] = {d.left, d.top};
            buffer->AlphaBlit(mImage, &mSource, point, mWeight, nullptr);
        } else {
            // The target has the size of the source, so the image is copied without stretching.
            const cKXRect dst{d.left, d.top, d.left + mSource.right, d.top + mSource.bottom};
            buffer->Blit(mImage, &mSource, &dst, nullptr);
        }
        buffer->Unlock(kKXLockBlit);
    }
    return true;
}

bool cKXWinImage::OnKeyDown(uint32_t key, uint32_t modifiers)
{
    return SendWindowMessage(GetParent(), kKXWinMsgKeyDown, key, modifiers, 0);
}

bool cKXWinImage::OnKeyUp(uint32_t key, uint32_t modifiers)
{
    return SendWindowMessage(GetParent(), kKXWinMsgKeyUp, key, modifiers, 0);
}
