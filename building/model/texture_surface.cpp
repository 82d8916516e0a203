// cImageEntry's texture: built from a 32-bit picture, read back as a
// picture in the display's layout.

#include <algorithm>
#include <cstring>

#include "building/model/image_library.h"
#include "building/model/pixel_convert.h"
#include "graphics/display/display_system.h"

namespace {

// kNone covers a missing display and every other format; with it SetTextureImage builds no
// texture.
enum class eDisplayLayout { k565, k555, kNone };

// 4 and 7 are 5:6:5 displays, 5 and 10 5:5:5; textures need one of them.
eDisplayLayout TextureLayoutOf(cKXDisplayInterface* display)
{
    if (display == nullptr)
        return eDisplayLayout::kNone;
    cKXPixelFormat format;
    display->GetPixelFormat(&format);
    switch (format.code) {
    case kKXPixelFormatDisplay16:
    case kKXPixelFormat565:
        return eDisplayLayout::k565;
    case kKXPixelFormat555:
    case kKXPixelFormat1555:
        return eDisplayLayout::k555;
    default:
        return eDisplayLayout::kNone;
    }
}

// Copied bytewise, so a pixel row needs no 4-byte alignment; the value comes out in the machine's
// own byte order.
uint32_t Load32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// A new 32-bit picture of a 16-bit one: its magenta key (0xF81F or 0x7C1F)
// becomes opaque magenta 0xFFFF00FF, every other pixel is opaque. Null when
// the layout is not 5:6:5 or 5:5:5 or a buffer cannot be had.
cKXBuffer* Widen16To32(cKXBuffer* picture, cKXDisplayInterface* display)
{
    cKXPixelFormat format;
    picture->GetPixelFormat(&format);
    // The picture's format code settles 5:5:5 or 5:6:5, except for kKXPixelFormatDisplay16, where
    // the display is asked.
    bool is555;
    if (format.code == kKXPixelFormat555 || format.code == kKXPixelFormat1555)
        is555 = true;
    else if (format.code == kKXPixelFormat565)
        is555 = false;
    else if (format.code == kKXPixelFormatDisplay16 && TextureLayoutOf(display) != eDisplayLayout::kNone)
        is555 = TextureLayoutOf(display) == eDisplayLayout::k555;
    else
        return nullptr;
    cKXBuffer* wide = nullptr;
    if (!display->CreateBuffer(&wide) || wide == nullptr)
        return nullptr;
    const uint32_t width = picture->GetWidth(), height = picture->GetHeight();
    if (!wide->Init(width, height, cKXPixelFormat(kKXPixelFormat32, 32), nullptr, 0, 1, 0)) {
        wide->Release();
        return nullptr;
    }
    // From here each failure gives back what was taken so far: if the second lock fails, picture
    // must be unlocked as well as wide released, or the caller's picture stays locked.
    if (!picture->Lock(kKXLockPixels)) {
        wide->Release();
        return nullptr;
    }
    if (!wide->Lock(kKXLockPixels)) {
        picture->Unlock(kKXLockPixels);
        wide->Release();
        return nullptr;
    }
    const uint16_t key = is555 ? kTextureKey555 : kTextureKey565;
    const uint8_t* src = static_cast<const uint8_t*>(picture->GetBits());
    uint8_t* dst = static_cast<uint8_t*>(wide->GetBits());
    // Each row starts from its buffer's own pitch, as a row may be longer than its pixels; x
    // advances 2 bytes in the source and 4 in the target.
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* s = src + size_t{picture->GetPitch()} * y;
        uint8_t* d = dst + size_t{wide->GetPitch()} * y;
        for (uint32_t x = 0; x < width; ++x) {
            uint16_t v;
            std::memcpy(&v, s + 2 * size_t{x}, 2);
            // The key is tested on the raw 16-bit word, before widening, and written as
            // kImageKeyColor itself because SetTextureImage finds keyed pixels by exact comparison
            // with that value.
            const uint32_t c =
                v == key ? kImageKeyColor : 0xFF000000u | (is555 ? Expand555To888(v) : Expand565To888(v));
            std::memcpy(d + 4 * size_t{x}, &c, 4);
        }
    }
    wide->Unlock(kKXLockPixels);
    picture->Unlock(kKXLockPixels);
    return wide;
}

}  // namespace

// Works in two passes over a 32-bit picture: the first takes its CRC, its opaque box and whether
// it has transparent pixels, the second converts it into the layout chosen from that. The caller
// keeps its own reference to the picture.
void cImageEntry::SetTextureImage(cKXBuffer* picture)
{
    if (picture == nullptr) {
        // Null empties the entry of picture and texture; size, flags, ID and box stay as they
        // were.
        if (mPicture != nullptr)
            mPicture->Release();
        if (mTexture != nullptr)
            mTexture->Release();
        mPicture = nullptr;
        mTexture = nullptr;
        return;
    }
    if (picture->GetBitsPerPixel() == 16) {
        // Pictures stored in building files may be 16-bit; the texture is
        // built from 32 bits, their key becoming the keyed flag.
        cKXBuffer* wide = Widen16To32(picture, mDisplay);
        if (wide == nullptr)
            return;
        // Set before the nested call, whose scan reads the flag to choose between the key and the
        // alpha test. The widened picture has 32 bits, so the nesting ends after one level;
        // releasing wide then drops just the reference taken at its creation.
        mFlags |= kImageFlagKeyed;
        SetTextureImage(wide);
        wide->Release();
        return;
    }
    if (picture->GetBitsPerPixel() != 32)
        return;
    const uint32_t width = picture->GetWidth(), height = picture->GetHeight();
    if (width == 0 || height == 0)
        return;
    mWidth = static_cast<float>(width);
    mHeight = static_cast<float>(height);
    mInvWidth = 1.0f / mWidth;
    mInvHeight = 1.0f / mHeight;
    const eDisplayLayout layout = TextureLayoutOf(mDisplay);
    if (layout == eDisplayLayout::kNone)
        return;

    const bool keyed = (mFlags & kImageFlagKeyed) != 0;
    bool partial = false;
    if (picture->Lock(kKXLockPixels)) {
        const uint8_t* bits = static_cast<const uint8_t*>(picture->GetBits());
        const int32_t pitch = static_cast<int32_t>(picture->GetPitch());
        mID = ComputeImageCRC(bits, width, height, pitch);
        // An inclusive box: one opaque pixel at (1, 2) gives {1, 2, 1, 2}. With no opaque pixel
        // the start values remain, so left and top are then the full width and height while right
        // and bottom are 0.
        int32_t left = static_cast<int32_t>(width), top = static_cast<int32_t>(height), right = 0, bottom = 0;
        bool anyOpaque = false, anyTransparent = false;
        for (uint32_t y = 0; y < height; ++y) {
            const uint8_t* row = bits + int64_t{pitch} * y;
            for (uint32_t x = 0; x < width; ++x) {
                const uint32_t p = Load32(row + 4 * size_t{x});
                // A keyed picture is tested against the whole key colour, so 0x00123456 counts as
                // opaque there; without a key, alpha 254 is already transparent.
                const bool transparent = keyed ? p == kImageKeyColor : (p >> 24) < 255;
                if (transparent) {
                    anyTransparent = true;
                    continue;
                }
                const int32_t ix = static_cast<int32_t>(x), iy = static_cast<int32_t>(y);
                if (!anyOpaque) {
                    left = right = ix;
                    top = bottom = iy;
                    anyOpaque = true;
                } else {
                    left = std::min(left, ix);
                    right = std::max(right, ix);
                    top = std::min(top, iy);
                    bottom = std::max(bottom, iy);
                }
            }
        }
        // Alpha bits are needed just for an unkeyed picture with transparent pixels; a keyed one
        // keeps the display's layout and shows its holes by the colour key.
        partial = anyTransparent && !keyed;
        mOpaqueBox = {left, top, right, bottom};
        if (!anyTransparent)
            mFlags |= kImageFlagOpaque;
        picture->Unlock(kKXLockPixels);
    } else {
        mOpaqueBox = {0, static_cast<int32_t>(width), 0, static_cast<int32_t>(height)};
    }

    const eTextureFormat format = partial                          ? eTextureFormat::k4444
                                  : layout == eDisplayLayout::k565 ? eTextureFormat::k565
                                                                   : eTextureFormat::k555;
    // Created before the old texture is released, so a refused side, such as 8193, leaves the old
    // one in place.
    cTexture* texture = cTexture::Create(width, height, format);
    if (texture == nullptr)
        return;
    if (mTexture != nullptr)
        mTexture->Release();
    mTexture = texture;

    if (picture->Lock(kKXLockPixels)) {
        const void* bits = picture->GetBits();
        const int32_t pitch = static_cast<int32_t>(picture->GetPitch());
        switch (format) {
        case eTextureFormat::k4444:
            CopyPixels32To4444(texture->GetBits(), bits, texture->GetPitch(), pitch, width, height);
            break;
        case eTextureFormat::k565:
            CopyPixels32To565(texture->GetBits(), bits, texture->GetPitch(), pitch, width, height);
            if (keyed)
                texture->SetColorKey(kTextureKey565);
            break;
        case eTextureFormat::k555:
            CopyPixels32To555(texture->GetBits(), bits, texture->GetPitch(), pitch, width, height);
            if (keyed)
                texture->SetColorKey(kTextureKey555);
            break;
        }
        picture->Unlock(kKXLockPixels);
    }

    if (IsCustomKind()) {
        // Taken before the old picture is let go: if both are the same object, releasing first
        // could destroy it.
        picture->AddRef();
        if (mPicture != nullptr)
            mPicture->Release();
        mPicture = picture;
    }
}

// Hands the caller a reference to release. A held picture is given as it is for a white
// background; otherwise a new 16-bit buffer is filled from the texture by one of three routes:
// blending, key replacement or plain copy.
cKXBuffer* cImageEntry::GetImage(const cKXRect* rect, uint32_t background)
{
    if (mPicture != nullptr && background == 0xFFFFFF) {
        mPicture->AddRef();
        return mPicture;
    }
    if (mTexture == nullptr || mDisplay == nullptr)
        return nullptr;
    cKXPixelFormat displayFormat;
    mDisplay->GetPixelFormat(&displayFormat);
    const bool out555 = displayFormat.code == kKXPixelFormat555 || displayFormat.code == kKXPixelFormat1555;
    const uint32_t tw = mTexture->GetWidth(), th = mTexture->GetHeight();
    uint32_t width = tw, height = th;
    if (rect != nullptr) {
        if (rect->right <= rect->left || rect->bottom <= rect->top)
            return nullptr;
        // The subtraction is done in 64 bits, so a left of -1 with the largest right does not
        // overflow. The rect gives just the size; copying starts at the texture's top left.
        width = static_cast<uint32_t>(int64_t{rect->right} - rect->left);
        height = static_cast<uint32_t>(int64_t{rect->bottom} - rect->top);
    }
    cKXBuffer* buffer = nullptr;
    if (!mDisplay->CreateBuffer(&buffer) || buffer == nullptr)
        return nullptr;
    // The lock comes last in the test, so a failure here leaves nothing to unlock. The 16-bit
    // check guards the loops below, which write two bytes per pixel.
    if (!buffer->Init(width, height, displayFormat, nullptr, 0, 1, 0) || buffer->GetBitsPerPixel() != 16 ||
        !buffer->Lock(kKXLockPixels)) {
        buffer->Release();
        return nullptr;
    }
    auto pack = out555 ? Pack888To555 : Pack888To565;
    const uint32_t copyWidth = std::min(width, tw), copyHeight = std::min(height, th);
    uint8_t* bits = static_cast<uint8_t*>(buffer->GetBits());
    const size_t pitch = buffer->GetPitch();
    const uint32_t bgR = (background >> 16) & 0xFF, bgG = (background >> 8) & 0xFF, bgB = background & 0xFF;
    const bool blend = (mFlags & kImageFlagOpaque) == 0 && mTexture->HasAlpha();
    const bool keyed = (mFlags & kImageFlagKeyed) != 0;
    const bool src565 = mTexture->GetGreenMask() == 0x07E0;
    const uint16_t key = src565 ? kTextureKey565 : kTextureKey555;
    const float inv255 = 1.0f / 255.0f;
    for (uint32_t y = 0; y < height; ++y) {
        uint16_t* out = reinterpret_cast<uint16_t*>(bits + pitch * y);
        // Outside the texture the picture stays zero, the same on every machine.
        if (y >= copyHeight) {
            std::memset(out, 0, size_t{width} * 2);
            continue;
        }
        const uint16_t* in = mTexture->Row(y);
        for (uint32_t x = 0; x < copyWidth; ++x) {
            const uint16_t v = in[x];
            if (blend) {
                const uint32_t c = Expand4444To8888(v);
                const uint32_t a = c >> 24;
                const float fa = static_cast<float>(a), fb = static_cast<float>(255 - a);
                // Alpha 136 with channel 255 over background 0 gives 255 * 136 / 255 = 136; the
                // cast drops fractions.
                auto mix = [&](uint32_t channel, uint32_t bg) {
                    return static_cast<uint32_t>(static_cast<float>(channel) * fa * inv255 +
                                                 static_cast<float>(bg) * fb * inv255);
                };
                const uint32_t r = mix((c >> 16) & 0xFF, bgR), g = mix((c >> 8) & 0xFF, bgG), b = mix(c & 0xFF, bgB);
                out[x] = pack(r << 16 | g << 8 | b);
            } else if (keyed) {
                const uint32_t c = v == key ? background : (src565 ? Expand565To888(v) : Expand555To888(v));
                out[x] = pack(c);
            } else {
                // Copied without conversion: this relies on texture and buffer sharing a layout,
                // both being taken from the display.
                out[x] = v;
            }
        }
        std::memset(out + copyWidth, 0, size_t{width - copyWidth} * 2);
    }
    buffer->Unlock(kKXLockPixels);
    return buffer;
}
