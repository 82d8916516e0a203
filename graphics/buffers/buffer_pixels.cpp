/*
 * Reads, converts, fades and compares the pixels of cKXBuffer objects. Apart from the transparency
 * test, the functions that touch memory follow one path: lock, read address, pitch and depth, run
 * a row core, then unlock. The address is fetched only while the lock is held, and once a lock is
 * granted every exit gives it back. The comparisons count in 64 bits and narrow the result at the
 * very end.
 */
#include "graphics/buffers/buffer_pixels.h"

#include <algorithm>
#include <climits>

#include "graphics/blend/pixel_blend.h"
#include "graphics/buffers/pixel_format.h"

namespace {

uint32_t BitsPerPixelOf(cKXBuffer& buffer)
{
    cKXPixelFormat format;
    buffer.GetPixelFormatOut(&format);
    return format.bitsPerPixel;
}

uint32_t CodeOf(cKXBuffer& buffer)
{
    cKXPixelFormat format;
    buffer.GetPixelFormatOut(&format);
    return format.code;
}

// Pixels of two memories compared by their low 16 bits, each read at its
// own depth.
int64_t CountDifferentLow16(const void* a, uint32_t pitchA, uint32_t bitsA, const void* b, uint32_t pitchB,
                            uint32_t bitsB, uint32_t width, uint32_t height)
{
    // Equal 16-bit depths need no masking, so whole rows go to the faster core at 2 bytes a pixel.
    if (bitsA == 16 && bitsB == 16)
        return KXCountDifferentRows(a, pitchA, b, pitchB, width, height, 2);
    // With mixed depths each pixel is widened and masked: 0x00051234 at 32 bits equals 0x1234 at
    // 16 bits, because only 0x1234 is compared.
    int64_t count = 0;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            count += (KXGetPixelAt(a, pitchA, bitsA, x, y) & 0xFFFF) != (KXGetPixelAt(b, pitchB, bitsB, x, y) & 0xFFFF);
    return count;
}

// A count above INT32_MAX is capped, since a plain cast could turn it negative and look like the
// failure value; -1 passes through unchanged.
int32_t ToResult(int64_t count) { return count > INT32_MAX ? INT32_MAX : static_cast<int32_t>(count); }

}  // namespace

bool KXBufferIsTransparentAt(cKXBuffer& buffer, int32_t x, int32_t y)
{
    if (static_cast<uint32_t>(x) >= buffer.GetWidth() || static_cast<uint32_t>(y) >= buffer.GetHeight())
        return false;
    const uint32_t v = buffer.GetPixel(x, y);
    const cKXColorKeyRecord* key = buffer.GetColorKeyPtr();
    const bool keyed = key != nullptr && (key->flags & kKXColorKeyKeyed) != 0;
    // The whole pixel value is compared, not a range. A keyed 32-bit pixel that misses here still
    // gets the alpha test below.
    if (keyed && v == key->low)
        return true;
    // Alpha is the top byte: 0x00FF0000 is transparent, 0x01FF0000 is not.
    return BitsPerPixelOf(buffer) == 32 && (v & 0xFF000000) == 0;
}

bool KXBufferConvertPixels(cKXBuffer& buffer, uint32_t from, uint32_t to)
{
    if (!buffer.Lock(kKXLockPixels))
        return false;
    // The conversion runs last in the chain, so another depth or null memory skips it and still
    // reaches the unlock.
    const bool converted = BitsPerPixelOf(buffer) == 16 && buffer.GetBits() != nullptr &&
                           KXConvertPixelRows(buffer.GetBits(), buffer.GetPitch(), buffer.GetWidth(),
                                              buffer.GetHeight(), from, to);
    buffer.Unlock(kKXLockPixels);
    return converted;
}

bool KXBufferFadeRect(cKXBuffer& buffer, uint32_t colour, const cKXRect& rect, float weight)
{
    if (!buffer.Lock(kKXLockPixels))
        return false;
    const bool sixteen = BitsPerPixelOf(buffer) == 16;
    // Callers keep the rectangle inside the buffer; a part outside is left
    // out rather than written past the pixels.
    const cKXRect bounds{0, 0, static_cast<int32_t>(buffer.GetWidth()), static_cast<int32_t>(buffer.GetHeight())};
    cKXRect area;
    uint8_t* bits = static_cast<uint8_t*>(buffer.GetBits());
    // The sizes are tested for being positive because they are cast to unsigned below, where a
    // negative width would become an enormous row length.
    const bool inside = KXRectIntersect(area, rect, bounds) && area.Width() > 0 && area.Height() > 0;
    if (sixteen && bits != nullptr && inside) {
        const uint32_t pitch = buffer.GetPitch();
        // The offset is in bytes and widened to size_t before multiplying: top 2, left 3 and pitch
        // 64 give 2 * 64 + 3 * 2 = 134.
        KXFadeRows16(bits + size_t(area.top) * pitch + size_t(area.left) * 2, pitch,
                     static_cast<uint32_t>(area.Width()), static_cast<uint32_t>(area.Height()), CodeOf(buffer),
                     static_cast<uint16_t>(colour), weight);
    }
    buffer.Unlock(kKXLockPixels);
    // A rectangle wholly outside the buffer changes nothing yet still returns true; the result
    // reports depth and memory only.
    return sixteen && bits != nullptr;
}

bool KXBufferFadeRectChecked(cKXBuffer& buffer, uint32_t colour, const cKXRect& rect, float weight,
                             const cKXRect* clip)
{
    const cKXRect bounds{0, 0, static_cast<int32_t>(buffer.GetWidth()), static_cast<int32_t>(buffer.GetHeight())};
    cKXRect area;
    if (!KXRectIntersect(area, rect, bounds))
        return false;
    // area is both input and output here, so KXRectIntersect has to allow its result to alias an
    // operand.
    if (clip != nullptr && !KXRectIntersect(area, area, *clip))
        return false;
    if (area.Width() <= 0 || area.Height() <= 0)
        return false;
    // No lock is held at this point; the fade goes through the buffer's own FadeRect with the
    // rectangle already cut.
    return buffer.FadeRect(colour, &area, weight);
}

int32_t KXBufferCountDifferentPixels(cKXBuffer& buffer, cKXBuffer& other)
{
    if (!buffer.Lock(kKXLockCompare))
        return -1;
    if (!other.Lock(kKXLockCompare)) {
        // The first lock is already held, so it must be released before giving up.
        buffer.Unlock(kKXLockCompare);
        return -1;
    }
    const uint32_t width = std::min(buffer.GetWidth(), other.GetWidth());
    const uint32_t height = std::min(buffer.GetHeight(), other.GetHeight());
    const uint32_t bits = BitsPerPixelOf(buffer);
    const void* a = buffer.GetBits();
    const void* b = other.GetBits();
    int64_t count = -1;
    // An empty common area counts as 0 differences even when the memory is null, but an
    // unsupported depth still gives -1.
    if ((bits == 16 || bits == 8) && (width == 0 || height == 0)) {
        count = 0;
    } else if (a != nullptr && b != nullptr) {
        if (bits == 16)
            count = CountDifferentLow16(a, buffer.GetPitch(), 16, b, other.GetPitch(), BitsPerPixelOf(other), width,
                                        height);
        else if (bits == 8)
            count = KXCountDifferentRows(a, buffer.GetPitch(), b, other.GetPitch(), width, height, 1);
    }
    other.Unlock(kKXLockCompare);
    buffer.Unlock(kKXLockCompare);
    return ToResult(count);
}

int32_t KXBufferCountDifferentSecondPixels(cKXBuffer& buffer, cKXBuffer& other)
{
    // Tested before any lock is taken, so this return has nothing to release.
    if (BitsPerPixelOf(buffer) != 16 || !buffer.HasSecondSurface() || !other.HasSecondSurface())
        return -1;
    // The area comes from the buffers' own sizes, so each second surface must be at least as large
    // as its buffer.
    const uint32_t width = std::min(buffer.GetWidth(), other.GetWidth());
    const uint32_t height = std::min(buffer.GetHeight(), other.GetHeight());
    if (!buffer.LockSecond(kKXLockCompare))
        return -1;
    if (!other.LockSecond(kKXLockCompare)) {
        buffer.UnlockSecond(kKXLockCompare);
        return -1;
    }
    // Each second surface is read at its own depth, which may differ from the 16 bits required of
    // the colour pixels.
    uint32_t depthA = 0, depthB = 0;
    buffer.GetSecondDepth(&depthA);
    other.GetSecondDepth(&depthB);
    const void* a = buffer.GetSecondBits();
    const void* b = other.GetSecondBits();
    int64_t count = -1;
    if (width == 0 || height == 0)
        count = 0;
    else if (a != nullptr && b != nullptr)
        count = CountDifferentLow16(a, buffer.GetSecondPitch(), depthA, b, other.GetSecondPitch(), depthB, width,
                                    height);
    other.UnlockSecond(kKXLockCompare);
    buffer.UnlockSecond(kKXLockCompare);
    return ToResult(count);
}
