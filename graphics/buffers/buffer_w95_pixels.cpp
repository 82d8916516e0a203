// cKXBufferW95: single pixels, colours of the buffer's layout, conversion
// between layouts, fades and pixel comparisons.
#include "graphics/buffers/buffer_pixels.h"
#include "graphics/buffers/buffer_w95.h"
#include "graphics/blend/pixel_blend.h"
#include "graphics/buffers/pixel_format.h"

// Pixel addresses come from the caller; positions outside the buffer, or any
// access without a pixel-memory lock, read 0 and write nothing, so a stray
// position never reaches memory outside the surface.

uint32_t cKXBufferW95::GetPixel(int32_t x, int32_t y)
{
    const void* bits = GetBits();
    // The cast to unsigned folds two tests into one: x = -1 becomes 4294967295, which is not below
    // the width.
    if (bits == nullptr || static_cast<uint32_t>(x) >= GetWidth() || static_cast<uint32_t>(y) >= GetHeight())
        return 0;
    return KXGetPixelAt(bits, GetPitch(), mFormat.bitsPerPixel, x, y);
}

void cKXBufferW95::SetPixel(int32_t x, int32_t y, uint32_t value)
{
    void* bits = GetBits();
    if (bits == nullptr || static_cast<uint32_t>(x) >= GetWidth() || static_cast<uint32_t>(y) >= GetHeight())
        return;
    KXSetPixelAt(bits, GetPitch(), mFormat.bitsPerPixel, x, y, value);
}

void cKXBufferW95::BlendPixel(int32_t x, int32_t y, uint32_t colour, float weight)
{
    uint8_t* bits = static_cast<uint8_t*>(GetBits());
    if (bits == nullptr || mFormat.bitsPerPixel != 16 || static_cast<uint32_t>(x) >= GetWidth() ||
        static_cast<uint32_t>(y) >= GetHeight())
        return;
    uint16_t pixel = static_cast<uint16_t>(KXGetPixelAt(bits, GetPitch(), 16, x, y));
    // The blend function follows the module-wide blendFormat and not mFormat, so the two have to
    // name the same layout for the channels to mix correctly.
    KXGetBlendFunctionForFormat(KXBufferModuleState().blendFormat)(&pixel, static_cast<uint16_t>(colour), weight);
    KXSetPixelAt(bits, GetPitch(), 16, x, y, pixel);
}

uint32_t cKXBufferW95::GetSecondPixel(int32_t x, int32_t y)
{
    const void* bits = GetSecondBits();
    // Depth pixels have their own memory, pitch and depth, but share the bounds of the colour
    // buffer.
    if (bits == nullptr || static_cast<uint32_t>(x) >= GetWidth() || static_cast<uint32_t>(y) >= GetHeight())
        return 0;
    return KXGetPixelAt(bits, GetSecondPitch(), mSecondDepth, x, y);
}

void cKXBufferW95::SetSecondPixel(int32_t x, int32_t y, uint32_t value)
{
    void* bits = GetSecondBits();
    if (bits == nullptr || static_cast<uint32_t>(x) >= GetWidth() || static_cast<uint32_t>(y) >= GetHeight())
        return;
    KXSetPixelAt(bits, GetSecondPitch(), mSecondDepth, x, y, value);
}

bool cKXBufferW95::IsTransparentAt(int32_t x, int32_t y) { return KXBufferIsTransparentAt(*this, x, y); }

bool cKXBufferW95::FadeRectChecked(uint32_t colour, const cKXRect* rect, float weight, const cKXRect* clip)
{
    if (rect == nullptr)
        return false;
    return KXBufferFadeRectChecked(*this, colour, *rect, weight, clip);
}

bool cKXBufferW95::FadeRect(uint32_t colour, const cKXRect* rect, float weight)
{
    if (rect == nullptr)
        return false;
    return KXBufferFadeRect(*this, colour, *rect, weight);
}

uint32_t cKXBufferW95::RGBToPixel(uint8_t r, uint8_t g, uint8_t b) { return KXPackRGB(mFormat.code, r, g, b); }

bool cKXBufferW95::RGBToPixelOut(uint16_t* out, uint8_t r, uint8_t g, uint8_t b)
{
    return out != nullptr && KXPackRGBOut(mFormat.code, *out, r, g, b);
}

bool cKXBufferW95::PixelToRGB(uint16_t pixel, uint8_t* r, uint8_t* g, uint8_t* b)
{
    // The null tests come first, so a missing output answers false before it is dereferenced.
    return r != nullptr && g != nullptr && b != nullptr && KXUnpackPixel(mFormat.code, pixel, *r, *g, *b);
}

bool cKXBufferW95::ConvertPixel(uint16_t* pixel, uint32_t from, uint32_t to)
{
    if (pixel == nullptr)
        return false;
    // 1 stands for the buffer's own layout: from 1 to kKXPixelFormat565 on a 555 buffer turns a
    // 555 pixel into 565.
    return KXConvertPixel(*pixel, from == 1 ? mFormat.code : from, to == 1 ? mFormat.code : to);
}

// Changes the buffer's layout in three steps: the code, the key, then the pixels. The bit depth in
// mFormat is not touched, so pixel addressing stays the same.
bool cKXBufferW95::ConvertFormat(uint32_t from, uint32_t to)
{
    // The meaning of 1 is resolved here, before mFormat.code is overwritten below; later it would
    // name the new layout.
    from = from == 1 ? mFormat.code : from;
    to = to == 1 ? mFormat.code : to;
    if (from == to)
        return true;
    // The pixels are taken to be in the new layout from now on, and so is
    // the key; the surfaces are given the new key so keyed blits match.
    mFormat.code = to;
    // Just the low 16 bits of the key are converted; the flags and the high field are copied from
    // mKey, so the depth and mirror options survive.
    uint16_t key = static_cast<uint16_t>(mKey.low);
    KXConvertPixel(key, from, to);
    cKXColorKeyRecord record = mKey;
    record.low = key;
    SetColorKeyRecord(&record);
    // from and to are passed on explicitly because mFormat.code already holds the new layout at
    // this point.
    return KXBufferConvertPixels(*this, from, to);
}

KXPackFunction cKXBufferW95::GetPackFunction() { return KXGetPackFunction(mFormat.code); }

KXUnpackFunction cKXBufferW95::GetUnpackFunction() { return KXGetUnpackFunction(mFormat.code); }

int32_t cKXBufferW95::CountDifferentPixels(cKXBuffer* other)
{
    // -1 marks a missing buffer and so stays apart from 0, no differences.
    return other == nullptr ? -1 : KXBufferCountDifferentPixels(*this, *other);
}

int32_t cKXBufferW95::CountDifferentSecondPixels(cKXBuffer* other)
{
    return other == nullptr ? -1 : KXBufferCountDifferentSecondPixels(*this, *other);
}
