#pragma once
// Shared by the sprite drawing tests: a guarded memory target that clips,
// fills and compares as a pixel buffer does, sprite blocks made from pixel
// grids, random keyed sprites, and slow references that work out every
// destination pixel on its own from the rules of the draws.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "graphics/blend/blend_tables.h"
#include "graphics/buffers/buffer_pixels.h"
#include "graphics/blend/pixel_blend.h"
#include "graphics/buffers/raster.h"
#include "graphics/sprites/rle_image.h"
#include "tests/graphics/memory_buffer.h"

namespace travonel_test {

// A 16- or 8-bit memory buffer with a pixel buffer's clippers, fill and
// comparison. The fill only counts calls when told to refuse.
class cSpriteTarget : public cMemoryBuffer {
public:
    using cMemoryBuffer::cMemoryBuffer;

    bool ClipBlitRects(cKXBuffer* target, cKXRect* src, cKXRect* dst, const cKXRect* clip) override
    {
        return KXClipRectPair(*target->GetRectPtr(), *src, *dst, clip);
    }

    // The pixel buffer's stretch clipper: the destination is cut, the source
    // follows by the ratio (moves rounded, halves to even; far edges
    // truncated), and an emptied source is widened by one.
    bool ClipStretchRects(cKXBuffer* target, cKXRect* src, cKXRect* dst, const cKXRect* clip, float* scaleX,
                          float* scaleY) override
    {
        const float sx = float(src->right - src->left) / float(dst->right - dst->left);
        const float sy = float(src->bottom - src->top) / float(dst->bottom - dst->top);
        const cKXRect before = *dst;
        const cKXRect r = *target->GetRectPtr();
        if (dst->right > r.right && (dst->right = r.right) <= dst->left)
            return false;
        if (dst->left < 0 && (dst->left = 0) >= dst->right)
            return false;
        if (dst->bottom > r.bottom && (dst->bottom = r.bottom) <= dst->top)
            return false;
        if (dst->top < 0 && (dst->top = 0) >= dst->bottom)
            return false;
        if (clip != nullptr) {
            dst->right = std::min(dst->right, clip->right);
            dst->left = std::max(dst->left, clip->left);
            dst->bottom = std::min(dst->bottom, clip->bottom);
            dst->top = std::max(dst->top, clip->top);
        }
        if (dst->right <= dst->left || dst->bottom <= dst->top)
            return false;
        if (!(*dst == before)) {
            const int32_t w = dst->right - dst->left, h = dst->bottom - dst->top;
            if ((sx == 0.5f && w == 1) || (sy == 0.5f && h == 1))
                return false;
            src->left += int32_t(std::nearbyint(float(dst->left - before.left) * sx));
            src->top += int32_t(std::nearbyint(float(dst->top - before.top) * sy));
            src->right = int32_t(float(src->left) + float(w) * sx);
            src->bottom = int32_t(float(src->top) + float(h) * sy);
            if (src->left == src->right)
                src->left == 0 ? ++src->right : --src->left;
            if (src->top == src->bottom)
                src->top == 0 ? ++src->bottom : --src->top;
        }
        if (scaleX != nullptr)
            *scaleX = sx;
        if (scaleY != nullptr)
            *scaleY = sy;
        return true;
    }

    bool ClearToColor(uint32_t colour, const cKXRect*) override
    {
        ++mClears;
        if (mRefuseClear)
            return false;
        FillAll(colour);
        return true;
    }

    // The record encoding reads the key from.
    void SetColorKey(uint32_t value) override
    {
        cMemoryBuffer::SetColorKey(value);
        mRecord.low = value;
        mRecord.flags |= kKXColorKeyKeyed;
    }
    cKXColorKeyRecord* GetColorKeyPtr() override { return &mRecord; }
    void GetColorKeyRecord(cKXColorKeyRecord* out) override { *out = mRecord; }

    int32_t CountDifferentPixels(cKXBuffer* other) override
    {
        return other == nullptr ? -1 : KXBufferCountDifferentPixels(*this, *other);
    }

    void FillAll(uint32_t colour)
    {
        for (uint32_t y = 0; y < GetHeight(); ++y)
            for (uint32_t x = 0; x < GetWidth(); ++x) {
                if (GetBitsPerPixel() == 16)
                    At16(x, y) = uint16_t(colour);
                else
                    At8(x, y) = uint8_t(colour);
            }
    }

    // The pixels, row after row.
    std::vector<uint16_t> Pixels()
    {
        std::vector<uint16_t> out;
        for (uint32_t y = 0; y < GetHeight(); ++y)
            for (uint32_t x = 0; x < GetWidth(); ++x)
                out.push_back(At16(x, y));
        return out;
    }
    void SetPixels(const std::vector<uint16_t>& pixels)
    {
        size_t i = 0;
        for (uint32_t y = 0; y < GetHeight(); ++y)
            for (uint32_t x = 0; x < GetWidth(); ++x)
                At16(x, y) = pixels[i++];
    }

    int mClears = 0;
    bool mRefuseClear = false;
    cKXColorKeyRecord mRecord;
};

inline cKXCounted<cSpriteTarget> MakeTarget(uint32_t width, uint32_t height, uint32_t code = kKXPixelFormat565,
                                            std::string name = "target")
{
    return cKXCounted<cSpriteTarget>(new cSpriteTarget(width, height, code, std::move(name)));
}

// A target filled with one value and locked for pixel work.
inline cKXCounted<cSpriteTarget> MakeLockedTarget(uint32_t width, uint32_t height, uint16_t fill)
{
    cKXCounted<cSpriteTarget> target = MakeTarget(width, height);
    target->FillAll(fill);
    EXPECT_TRUE(target->Lock(kKXLockPixels));
    return target;
}

// The pixels of a width x height target that holds one value.
inline std::vector<uint16_t> FilledPixels(uint32_t width, uint32_t height, uint16_t value)
{
    return std::vector<uint16_t>(size_t{width} * height, value);
}

// An 8-bit map whose bytes are given row after row.
inline cKXCounted<cSpriteTarget> MakeMap(uint32_t width, uint32_t height, const std::vector<uint8_t>& bytes,
                                         std::string name = "map")
{
    cKXCounted<cSpriteTarget> map(new cSpriteTarget(width, height, kKXPixelFormat8Bit, std::move(name)));
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            map->At8(x, y) = bytes[size_t{y} * width + x];
    return map;
}

// A grid of 16-bit pixels.
struct cGrid {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint16_t> pixels;

    uint16_t At(uint32_t x, uint32_t y) const { return pixels[size_t{y} * width + x]; }
};

// The block of a grid whose key pixels are transparent.
struct cBlock {
    std::vector<uint8_t> bytes;
    cKXRLEImageData* Data() { return reinterpret_cast<cKXRLEImageData*>(bytes.data()); }
};

inline cBlock EncodeGrid(const cGrid& grid, uint16_t key, uint32_t formatCode = kKXPixelFormat565)
{
    cKXRLESource source;
    source.bits = grid.pixels.data();
    source.pitch = grid.width * 2;
    source.width = grid.width;
    source.height = grid.height;
    source.bitsPerPixel = 16;
    source.formatCode = formatCode;
    source.key = key;
    cKXRLEImageData* data = nullptr;
    uint32_t size = 0;
    EXPECT_TRUE(KXEncodeRLEImageData(source, &data, &size));
    cBlock block;
    block.bytes.assign(KXRLEBytes(data), KXRLEBytes(data) + size);
    KXFreeRLEImageData(data);
    return block;
}

// An image holding its own copy of a block.
inline void Hold(cKXRLEImage& image, cBlock& block) { ASSERT_TRUE(image.SetData(block.Data(), false)); }

// Random pixels of which about keyShare are the key, in runs, with the
// other values never equal to it.
inline cGrid RandomGrid(std::mt19937& random, uint32_t width, uint32_t height, uint16_t key, double keyShare = 0.4)
{
    cGrid grid{width, height, std::vector<uint16_t>(size_t{width} * height)};
    std::uniform_real_distribution<double> coin(0.0, 1.0);
    std::uniform_int_distribution<uint32_t> value(0, 0xFFFF);
    bool keyRun = false;
    for (uint16_t& p : grid.pixels) {
        if (coin(random) < 0.3)
            keyRun = coin(random) < keyShare;
        uint16_t v = uint16_t(value(random));
        if (v == key)
            v ^= 1;
        p = keyRun ? key : v;
    }
    // Some rows entirely transparent.
    for (uint32_t y = 0; y < height; ++y) {
        if (coin(random) < 0.1)
            for (uint32_t x = 0; x < width; ++x)
                grid.pixels[size_t{y} * width + x] = key;
    }
    return grid;
}

// ---------------------------------------------------------------------------
// References, one destination pixel at a time.

// Row y of a block as the format gives it.
struct cRefRow {
    int64_t first = 0, lead = 0, count = 0;
    bool noKey = false;
};
inline cRefRow RefRow(const cBlock& block, int64_t y)
{
    const uint8_t* p = block.bytes.data() + 16 + 8 * y;
    const uint16_t count = uint16_t(p[6] | (p[7] << 8));
    return {int64_t(p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24)), int64_t(p[4] | (p[5] << 8)),
            count & 0x7FFF, (count & 0x8000) != 0};
}
inline uint16_t RefStored(const cBlock& block, int64_t index)
{
    const uint32_t height = uint32_t(block.bytes[6] | (block.bytes[7] << 8));
    const uint8_t* p = block.bytes.data() + 16 + 8 * height + 2 * index;
    return uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t RefHeight(const cBlock& block) { return uint32_t(block.bytes[6] | (block.bytes[7] << 8)); }

// The blend of the table rule, per 5-bit channel: min(31, (32d + w(s - d)) >> 5).
inline uint16_t RefBlend(uint16_t s, uint16_t d, uint32_t w, bool layout555 = false)
{
    const int rs = layout555 ? 10 : 11, gs = layout555 ? 5 : 6;
    auto channel = [&](int shift) {
        const int a = (s >> shift) & 31, b = (d >> shift) & 31;
        return std::min(31, (32 * b + int(w) * (a - b)) >> 5);
    };
    return uint16_t((channel(rs) << rs) | (channel(gs) << gs) | channel(0));
}

// What one drawn pixel does to its destination pixels: (pixel, image x,
// image y, destination) -> new destination.
using RefPut = std::function<uint16_t(uint16_t pixel, int64_t x, int64_t y, uint16_t destination)>;

inline RefPut RefCopy()
{
    return [](uint16_t p, int64_t, int64_t, uint16_t) { return p; };
}

// The image pixel at (x, y) when a stored span holds it and x lies in
// [sx, sr), with what the draws need to know about its place.
struct cRefPixel {
    bool stored = false;
    bool transparent = false;   // equal to the key in a keyed span
    uint16_t pixel = 0;
    bool isFirstDrawn = false;  // the first of the span's pixels inside [sx, sr)
    bool isSpanStart = false;   // the span's first stored pixel
    bool isSpanEnd = false;     // its last stored pixel
    int64_t lead = 0, count = 0;
};
inline cRefPixel RefPixelAt(const cBlock& block, int64_t x, int64_t y, int64_t sx, int64_t sr, bool keyed, uint32_t key)
{
    cRefPixel out;
    if (y < 0 || y >= RefHeight(block) || x < sx || x >= sr)
        return out;
    const cRefRow row = RefRow(block, y);
    if (x < row.lead || x >= row.lead + row.count)
        return out;
    out.stored = true;
    out.pixel = RefStored(block, row.first + x - row.lead);
    out.transparent = keyed && !row.noKey && out.pixel == key;
    out.isFirstDrawn = x == std::max(row.lead, sx);
    out.isSpanStart = x == row.lead;
    out.isSpanEnd = x == row.lead + row.count - 1;
    out.lead = row.lead;
    out.count = row.count;
    return out;
}

// The reference of the unscaled draw into pixels (targetWidth per row):
// the common size of the rectangles; with edgeBlend a span's stored first
// pixel (when the span starts at or right of sx) and its stored last pixel
// (when it ends at or left of sr and is not the first drawn) are mixed
// half and half, whatever they hold.
inline void RefDraw(const cBlock& block, uint32_t key, bool edgeBlend, cKXRect src, cKXRect dst,
                    std::vector<uint16_t>& target, uint32_t targetWidth, const RefPut& put = RefCopy(),
                    bool keyLow16 = false)
{
    const int64_t w = std::min(src.right - src.left, dst.right - dst.left);
    const int64_t h = std::min(src.bottom - src.top, dst.bottom - dst.top);
    const bool keyed = keyLow16 || key <= 0xFFFF;
    const uint32_t k = keyLow16 ? (key & 0xFFFF) : key;
    const int64_t sr = src.left + w;
    for (int64_t Y = 0; Y < h; ++Y)
        for (int64_t X = 0; X < w; ++X) {
            const int64_t x = src.left + X, y = src.top + Y;
            const cRefPixel p = RefPixelAt(block, x, y, src.left, sr, keyed, k);
            if (!p.stored)
                continue;
            uint16_t& d = target[size_t(dst.top + Y) * targetWidth + size_t(dst.left + X)];
            const bool first = p.isSpanStart && p.lead >= src.left;
            const bool last = p.isSpanEnd && p.lead + p.count <= sr && !p.isFirstDrawn;
            if (edgeBlend && (first || last))
                d = RefBlend(p.pixel, d, 16);
            else if (!p.transparent)
                d = put(p.pixel, x, y, d);
        }
}

// The reference of the zoom: widths and heights lowered when odd (with
// oddSizes), Z = 2 or 4 from the width; at 2x the extra column after each
// span's last drawn pixel and the extra row below the last pair.
inline void RefZoom(const cBlock& block, uint32_t key, cKXRect src, cKXRect dst, std::vector<uint16_t>& target,
                    uint32_t targetWidth, const RefPut& put = RefCopy(), bool keyLow16 = false, bool oddSizes = true)
{
    int64_t W = dst.right - dst.left, H = dst.bottom - dst.top;
    const int64_t sw = src.right - src.left, sh = src.bottom - src.top;
    if (W <= 0 || H <= 0 || sw <= 0 || sh <= 0)
        return;
    const bool oddW = oddSizes && (W & 1), oddH = oddSizes && (H & 1);
    W -= oddW;
    H -= oddH;
    const int64_t Z = W == 2 * sw ? 2 : W == 4 * sw ? 4 : 0;
    if (Z == 0)
        return;
    const int64_t rows = std::min(sh, H / Z);
    const bool keyed = keyLow16 || key <= 0xFFFF;
    const uint32_t k = keyLow16 ? (key & 0xFFFF) : key;
    auto at = [&](int64_t X, int64_t Y) -> uint16_t& {
        return target[size_t(dst.top + Y) * targetWidth + size_t(dst.left + X)];
    };
    for (int64_t Y = 0; Y < Z * rows; ++Y)
        for (int64_t X = 0; X < Z * sw; ++X) {
            const int64_t x = src.left + X / Z, y = src.top + Y / Z;
            const cRefPixel p = RefPixelAt(block, x, y, src.left, src.right, keyed, k);
            if (p.stored && !p.transparent)
                at(X, Y) = put(p.pixel, x, y, at(X, Y));
        }
    if (Z != 2)
        return;
    auto lastDrawn = [&](int64_t y, int64_t& column) -> bool {
        if (y < 0 || y >= RefHeight(block))
            return false;
        const cRefRow row = RefRow(block, y);
        const int64_t a = std::max(row.lead, int64_t(src.left)), b = std::min(row.lead + row.count, int64_t(src.right));
        if (a >= b)
            return false;
        column = b - 1;
        return true;
    };
    if (oddW) {
        for (int64_t r = 0; r < rows; ++r) {
            int64_t x;
            if (!lastDrawn(src.top + r, x))
                continue;
            const cRefPixel p = RefPixelAt(block, x, src.top + r, src.left, src.right, keyed, k);
            if (p.transparent)
                continue;
            for (int64_t Y = 2 * r; Y < 2 * r + 2; ++Y)
                at(2 * (x - src.left + 1), Y) = put(p.pixel, x, src.top + r, at(2 * (x - src.left + 1), Y));
        }
    }
    if (oddH && rows > 0) {
        const int64_t y = src.top + rows - 1, Y = 2 * rows;
        for (int64_t X = 0; X < 2 * sw; ++X) {
            const int64_t x = src.left + X / 2;
            const cRefPixel p = RefPixelAt(block, x, y, src.left, src.right, keyed, k);
            if (p.stored && !p.transparent)
                at(X, Y) = put(p.pixel, x, y, at(X, Y));
        }
        int64_t x;
        if (oddW && lastDrawn(y, x)) {
            const cRefPixel p = RefPixelAt(block, x, y, src.left, src.right, keyed, k);
            if (!p.transparent)
                at(2 * (x - src.left + 1), Y) = put(p.pixel, x, y, at(2 * (x - src.left + 1), Y));
        }
    }
}

// Blend tables of 5:6:5 and that layout's blend, for every test program.
class cBlendTablesEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(KXBuildBlendTables(cKXPixelFormat(kKXPixelFormat565)));
        ASSERT_TRUE(KXSelectBlendFunctions(cKXPixelFormat(kKXPixelFormat565)));
    }
};

}  // namespace travonel_test
