// Copies between pixel buffers: same depths go to the surfaces' blitter,
// different depths to the software loops here.

#include <algorithm>
#include <cstring>

#include "graphics/buffers/buffer_w95.h"
#include "graphics/blend/palette.h"

namespace {

// Palette indices to 16-bit pixels; indices at or past count and the key
// byte are skipped.
void IndexedRows(const uint8_t* src, uint32_t srcPitch, uint8_t* dst, uint32_t dstPitch, int32_t width,
                 int32_t height, const uint16_t* table, uint32_t count, uint8_t key)
{
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* s = src + static_cast<size_t>(y) * srcPitch;
        uint16_t* d = reinterpret_cast<uint16_t*>(dst + static_cast<size_t>(y) * dstPitch);
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t index = s[x];
            // A skipped pixel leaves the destination as it was, which is what makes the key
            // see-through. With count 16, index 15 is drawn and index 16 is not, so the table is
            // not read past its end.
            if (index != key && index < count)
                d[x] = table[index];
        }
    }
}

// Cuts 8-bit channels down by dropping their low bits; the layout is fixed at compile time, so the
// row loop carries no test for it. 0xFF8040 gives 0xF800 | 0x0400 | 0x0008 = 0xFC08 in 565 and
// 0x7C00 | 0x0200 | 0x0008 = 0x7E08 in the other branch.
template <uint32_t Code>
uint16_t PackTrueColor(uint32_t v)
{
    const uint32_t r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
    if constexpr (Code == kKXPixelFormat565)
        return static_cast<uint16_t>((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3);
    else
        return static_cast<uint16_t>((r & 0xF8) << 7 | (g & 0xF8) << 2 | b >> 3);
}

// Unlike IndexedRows this writes the full width: no key is tested, and the top byte of the source
// word is ignored.
template <uint32_t Code>
void TrueColorRows(const uint8_t* src, uint32_t srcPitch, uint8_t* dst, uint32_t dstPitch, int32_t width,
                   int32_t height)
{
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* s = reinterpret_cast<const uint32_t*>(src + static_cast<size_t>(y) * srcPitch);
        uint16_t* d = reinterpret_cast<uint16_t*>(dst + static_cast<size_t>(y) * dstPitch);
        for (int32_t x = 0; x < width; ++x)
            d[x] = PackTrueColor<Code>(s[x]);
    }
}

}  // namespace

// Cuts dst to the target and then to clip, moving the matching src edge by the same number of
// pixels, so the mapping stays one to one. The target is taken to start at 0,0: just its right and
// bottom edges are read. Both rectangles are written back at the very end, so a false result
// leaves the caller's values unchanged.
bool cKXBufferW95::ClipBlitRects(cKXBuffer* target, cKXRect* src, cKXRect* dst, const cKXRect* clip)
{
    if (target == nullptr || src == nullptr || dst == nullptr)
        return false;
    const cKXRect R = *target->GetRectPtr();
    // Edges in 64 bits: no cut overflows for any pair of 32-bit rectangles.
    int64_t dl = dst->left, dt = dst->top, dr = dst->right, db = dst->bottom;
    int64_t sl = src->left, st = src->top, sr = src->right, sb = src->bottom;
    // With a target 640 wide, dst 600..700 and src 0..100, d is 60: dst becomes 600..640 and src
    // 0..40.
    int64_t d = dr - R.right;
    if (d > 0) {
        dr -= d;
        sr -= d;
        if (dr <= dl)
            return false;
    }
    d = -dl;
    if (d > 0) {
        dl += d;
        sl += d;
        if (dl >= dr)
            return false;
    }
    d = db - R.bottom;
    if (d > 0) {
        db -= d;
        sb -= d;
        if (db <= dt)
            return false;
    }
    d = -dt;
    if (d > 0) {
        dt += d;
        st += d;
        if (dt >= db)
            return false;
    }
    // clip is in the target's coordinates. These cuts have no exits of their own; a clip that
    // misses the rectangle leaves crossed edges, which the test after the block turns into false.
    if (clip != nullptr) {
        d = dr - clip->right;
        if (d > 0) {
            dr -= d;
            sr -= d;
        }
        d = clip->left - dl;
        if (d > 0) {
            dl += d;
            sl += d;
        }
        d = db - clip->bottom;
        if (d > 0) {
            db -= d;
            sb -= d;
        }
        d = clip->top - dt;
        if (d > 0) {
            dt += d;
            st += d;
        }
    }
    if (dl >= dr || dt >= db)
        return false;
    // A source moved past the 32-bit range cannot be drawn from.
    cKXRect s, t;
    if (!KXRectFromEdges(sl, st, sr, sb, s) || !KXRectFromEdges(dl, dt, dr, db, t))
        return false;
    *src = s;
    *dst = t;
    return true;
}

bool cKXBufferW95::Blit(cKXBuffer* src, const cKXRect* srcRect, const cKXRect* dstRect, const cKXRect* clip)
{
    if (src == nullptr || srcRect == nullptr || dstRect == nullptr)
        return false;
    // Clipping works on copies, so the caller's rectangles stay as given. A blit that is clipped
    // away entirely answers false, just like a failed one.
    cKXRect s = *srcRect;
    cKXRect d = *dstRect;
    if (!ClipBlitRects(this, &s, &d, clip))
        return false;
    return BlitUnclipped(src, &s, &d);
}

bool cKXBufferW95::BlitUnclipped(cKXBuffer* src, const cKXRect* srcRect, const cKXRect* dstRect)
{
    if (src == nullptr || srcRect == nullptr || dstRect == nullptr)
        return false;
    // Bit depth alone picks the path, not the format code. The null table makes SoftwareBlit look
    // for the source's own palette.
    if (src->GetBitsPerPixel() != GetBitsPerPixel())
        return SoftwareBlit(src, srcRect, dstRect, nullptr);
    cKXDDrawSurfaceOffscreen* source = KXColorSurfaceOf(src);
    if (mColorSurface == nullptr || source == nullptr)
        return false;
    // The surfaces refuse rectangles that leave either of them.
    return mColorSurface->BlitFrom(source, srcRect, dstRect);
}

// Converts by hand while both buffers are locked, one source pixel to one destination pixel.
// Handled are 8 to 16 bits through a table and 32 to 16 bits by packing; other pairs answer false.
// dstRect gives just the top left corner, its right and bottom are not read.
bool cKXBufferW95::SoftwareBlit(cKXBuffer* src, const cKXRect* srcRect, const cKXRect* dstRect,
                                const uint16_t* table)
{
    if (src == nullptr || srcRect == nullptr || dstRect == nullptr)
        return false;
    if (!src->Lock(kKXLockPixels))
        return false;
    if (!Lock(kKXLockPixels)) {
        src->Unlock(kKXLockPixels);
        return false;
    }

    // Nothing outside either buffer is read or written: the source rectangle
    // is cut to the source, the destination to this buffer, each moving the
    // other by the same amount.
    cKXRect s = *srcRect;
    int32_t dx = dstRect->left;
    int32_t dy = dstRect->top;
    const cKXRect sourceBounds = *src->GetRectPtr();
    // s.left = -5 with dx = 10 becomes s.left = 0 and dx = 15, so the pixels that remain still
    // land where they would have.
    if (s.left < 0) {
        dx -= s.left;
        s.left = 0;
    }
    if (s.top < 0) {
        dy -= s.top;
        s.top = 0;
    }
    s.right = std::min(s.right, sourceBounds.right);
    s.bottom = std::min(s.bottom, sourceBounds.bottom);
    // The mirror case: dx = -8 with s.left = 0 becomes dx = 0 and s.left = 8. It follows the
    // source cut because that cut can change dx.
    if (dx < 0) {
        s.left -= dx;
        dx = 0;
    }
    if (dy < 0) {
        s.top -= dy;
        dy = 0;
    }
    // The room left in this buffer limits the width: with s 10..100, dx 600 and mRect.right 640,
    // s.right becomes 10 + 640 - 600 = 50, a width of 40. The sum is in 64 bits because s.left may
    // lie near the 32-bit limit.
    s.right = static_cast<int32_t>(std::min<int64_t>(s.right, static_cast<int64_t>(s.left) + mRect.right - dx));
    s.bottom = static_cast<int32_t>(std::min<int64_t>(s.bottom, static_cast<int64_t>(s.top) + mRect.bottom - dy));

    bool result = true;
    const uint32_t srcBits = src->GetBitsPerPixel();
    const uint32_t dstBits = GetBitsPerPixel();
    const bool toSixteen = dstBits == 16;
    const uint8_t* srcMemory = static_cast<const uint8_t*>(src->GetBits());
    uint8_t* dstMemory = static_cast<uint8_t*>(GetBits());
    const uint32_t srcPitch = src->GetPitch();
    const uint32_t dstPitch = GetPitch();
    const int32_t width = s.right - s.left;
    const int32_t height = s.bottom - s.top;
    // An empty area is not a failure in itself: the depth and palette checks below still decide
    // the result, and the pointers stay null so that no offset is formed from a negative
    // coordinate.
    const bool empty = width <= 0 || height <= 0 || srcMemory == nullptr || dstMemory == nullptr;
    const uint8_t* from = empty ? nullptr : srcMemory + static_cast<size_t>(s.top) * srcPitch;
    uint8_t* to = empty ? nullptr : dstMemory + static_cast<size_t>(dy) * dstPitch + static_cast<size_t>(dx) * 2;

    if (srcBits == 8 && toSixteen) {
        // A table passed in wins over the palette and is taken to hold 256 entries. A palette is
        // used just when its entries are 16-bit, as they are stored unconverted.
        const uint16_t* colours = table;
        uint32_t count = 256;
        cKXPalette* palette = src->GetPalette();
        if (colours == nullptr && palette != nullptr && palette->GetBits() == 16 && palette->GetData() != nullptr) {
            colours = reinterpret_cast<const uint16_t*>(palette->GetData());
            count = static_cast<uint32_t>(std::clamp(palette->GetCount(), 0, 256));
        }
        if (colours == nullptr) {
            result = false;
        } else if (!empty) {
            // The key is compared with the palette index, not with the colour, so its low byte
            // suffices.
            const uint8_t key = static_cast<uint8_t>(src->GetColorKeyPtr()->low);
            IndexedRows(from + s.left, srcPitch, to, dstPitch, width, height, colours, count, key);
        }
    } else if (srcBits == 32 && toSixteen) {
        if (!empty) {
            if (mFormat.code == kKXPixelFormat565)
                TrueColorRows<kKXPixelFormat565>(from + static_cast<size_t>(s.left) * 4, srcPitch, to, dstPitch,
                                                 width, height);
            else if (mFormat.code == kKXPixelFormat555)
                TrueColorRows<kKXPixelFormat555>(from + static_cast<size_t>(s.left) * 4, srcPitch, to, dstPitch,
                                                 width, height);
        }
    } else {
        result = false;
    }

    Unlock(kKXLockPixels);
    src->Unlock(kKXLockPixels);
    return result;
}

bool cKXBufferW95::SoftwareStretchBlit(cKXBuffer*, const cKXRect*, const cKXRect*, const uint16_t*)
{
    // Stretching between different depths is not offered.
    return false;
}

bool cKXBufferW95::CopyFrom(cKXBuffer* src)
{
    if (src == nullptr)
        return false;
    // The overlap of both sizes from the top left corner: a 640 by 480 source and a 320 by 200
    // buffer copy 320 by 200, without stretching.
    const cKXRect area{0, 0, static_cast<int32_t>(std::min(GetWidth(), src->GetWidth())),
                       static_cast<int32_t>(std::min(GetHeight(), src->GetHeight()))};
    if (!Lock(kKXLockBlit))
        return false;
    const bool result = Blit(src, &area, &area, nullptr);
    Unlock(kKXLockBlit);
    return result;
}

bool cKXBufferW95::CopySecondFrom(cKXBuffer* src)
{
    if (src == nullptr || mDepthSurface == nullptr || KXDepthSurfaceOf(src) == nullptr)
        return false;
    return CopySecondSurface(src, 0x100);
}

// Copies depth values in memory under locks on both surfaces, not through the blitter. Both locks
// come before the pointers and pitches are read, because locking is what sets them.
bool cKXBufferW95::CopySecondSurface(cKXBuffer* src, uint32_t)
{
    cKXDDrawSurfaceAttached* source = KXDepthSurfaceOf(src);
    if (mDepthSurface == nullptr || source == nullptr)
        return false;
    if (!mDepthSurface->Lock())
        return false;
    if (!source->Lock()) {
        mDepthSurface->Unlock();
        return false;
    }
    // Only the area both depth surfaces have is copied.
    const plat::SurfaceDesc& mine = mDepthSurface->GetDescription();
    const plat::SurfaceDesc& theirs = source->GetDescription();
    const uint32_t rows = std::min(mine.height, theirs.height);
    // Bytes per row are the smaller of the two: at 16 bits, widths 640 and 512 give min(1280,
    // 1024) = 1024. Rows are copied one by one since the pitches may differ.
    const size_t bytes = std::min(static_cast<size_t>(mDepthSurface->GetDepth() / 8) * mine.width,
                                  static_cast<size_t>(source->GetDepth() / 8) * theirs.width);
    const uint8_t* from = static_cast<const uint8_t*>(source->GetBits());
    uint8_t* to = static_cast<uint8_t*>(mDepthSurface->GetBits());
    for (uint32_t y = 0; y < rows; ++y)
        std::memcpy(to + static_cast<size_t>(y) * static_cast<uint32_t>(mDepthSurface->GetPitch()),
                    from + static_cast<size_t>(y) * static_cast<uint32_t>(source->GetPitch()), bytes);
    source->Unlock();
    mDepthSurface->Unlock();
    return true;
}

// On success the caller receives the new buffer and has to release it. True means that the buffer
// was made; the results of the two content copies are not part of the answer.
bool cKXBufferW95::CreateCompatible(cKXBuffer** out, uint32_t memoryKind)
{
    if (out == nullptr)
        return false;
    if (memoryKind == kKXBufferMemoryKindSame)
        memoryKind = mMemoryKind;
    cKXBufferW95* copy = new cKXBufferW95();
    if (!copy->Init(GetWidth(), GetHeight(), mFormat, mPalette, mSecondDepth, memoryKind, mTexture)) {
        copy->Release();
        *out = nullptr;
        return false;
    }
    copy->CopyFrom(this);
    if (mDepthSurface != nullptr)
        copy->CopySecondFrom(this);
    *out = copy;
    return true;
}

bool cKXBufferW95::ReservedCall(uint32_t, uint32_t)
{
    return true;
}
