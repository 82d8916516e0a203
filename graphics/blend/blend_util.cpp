/*
 * Connects buffer objects to the raw row functions. An operation checks its pointers, reads the
 * destination's format code and the source's colour key where it needs them, and then runs a frame
 * that locks the buffers, checks depths, narrows the area and passes row pointers on. Most
 * operations have two forms: one clips a source rectangle placed at a point and forwards to the
 * same code as the Rect form, which takes both rectangles directly. A result of true does not
 * promise that pixels changed, since a wrong depth or an empty area also gives true.
 */
#include "graphics/blend/blend_util.h"

#include <algorithm>
#include <limits>
#include <new>

#include "graphics/sprites/bmp_level_map.h"
#include "graphics/buffers/pixel_area.h"
#include "graphics/buffers/raster.h"

namespace {

// ---------------------------------------------------------------------------
// The frame the buffer operations share.

// One buffer of an operation and where its walk starts in it.
struct Operand {
    cKXBuffer* buffer;
    // Can be negative or beyond the buffer's edge; RunFrame narrows the walk to suit. Kept in 64
    // bits so that sums with walk offsets do not overflow for 32-bit rectangle values.
    int64_t left, top;
    uint32_t bitsPerPixel;  // the depth the operation reads or writes
    cKXRowsOut rows{};      // filled at the walk's first drawn pixel
};

// The walk of an operation: offsets [x0, x1) x [y0, y1) from each operand's start.
struct Walk {
    int64_t x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    // Valid only when Empty() is false: narrowing can leave x1 below x0, and the cast would turn
    // that into a huge width.
    uint32_t Width() const { return static_cast<uint32_t>(x1 - x0); }
    uint32_t Height() const { return static_cast<uint32_t>(y1 - y0); }
};

// Locks the operands (the destination first), checks their depths and
// narrows the walk so every operand stays inside its buffer, then draws.
// False only when a lock fails; a wrong depth or an empty walk draws nothing.
template <size_t N, class Draw>
bool RunFrame(Operand (&ops)[N], int64_t width, int64_t height, Draw draw)
{
    // All pointers are checked before the first lock, so a null buffer returns with nothing
    // locked. Callers rely on this for the map and mask buffers, which they do not test
    // themselves.
    for (Operand& op : ops) {
        if (op.buffer == nullptr)
            return false;
    }
    cKXPixelLocks<N> locks;
    for (Operand& op : ops) {
        if (!locks.Lock(op.buffer))
            return false;
    }
    Walk walk{0, width, 0, height};
    for (Operand& op : ops) {
        if (op.buffer->GetBitsPerPixel() != op.bitsPerPixel)
            return true;
        // All operands share one walk, so a cut forced by one buffer moves the others equally and
        // pixels stay paired. A start of left = -3 raises x0 to 3; left = 630 in a buffer 640 wide
        // lowers x1 to at most 10.
        walk.x0 = std::max(walk.x0, -op.left);
        walk.y0 = std::max(walk.y0, -op.top);
        walk.x1 = std::min(walk.x1, int64_t{op.buffer->GetWidth()} - op.left);
        walk.y1 = std::min(walk.y1, int64_t{op.buffer->GetHeight()} - op.top);
    }
    if (walk.Empty())
        return true;
    // Row pointers are computed only now, with the locks held and the walk final, because they
    // depend on the narrowed x0 and y0.
    for (Operand& op : ops) {
        uint8_t* bits = static_cast<uint8_t*>(op.buffer->GetBits());
        if (bits == nullptr)
            return true;
        op.rows.pitch = op.buffer->GetPitch();
        // After narrowing, top + y0 and left + x0 are not negative, so the casts to size_t keep
        // their values. The horizontal offset is in pixels and is scaled to bytes by the depth:
        // pixel 10 is byte 20 at 16 bits and byte 10 at 8 bits.
        op.rows.bits = bits + static_cast<size_t>(op.top + walk.y0) * op.rows.pitch +
                       static_cast<size_t>(op.left + walk.x0) * (op.bitsPerPixel / 8);
    }
    // Only the size is passed. The callers' lambdas take the row pointers from their own ops
    // array, which this function has filled through the reference, so they must capture that array
    // by reference.
    draw(walk.Width(), walk.Height());
    return true;
}

// Operands hold writable rows whatever their role; this gives the read-only view that sources,
// maps and masks are passed as.
cKXRowsIn In(const Operand& op)
{
    return {op.rows.bits, op.rows.pitch};
}

// Answers 0 when the buffer gives no format, and the row functions that take a code draw nothing
// for 0. The buffer must not be null, so callers test the destination before asking.
uint32_t FormatCode(cKXBuffer* buffer)
{
    cKXPixelFormat format;
    const cKXPixelFormat* got = buffer->GetPixelFormat(&format);
    return got != nullptr ? got->code : 0;
}

// The source's key (low 16 bits) when it is colour-keyed.
const uint16_t* KeyOf(cKXBuffer* src, uint16_t& storage)
{
    uint32_t value = 0;
    if (!src->IsColorKeyed() || !src->GetColorKeyValue(&value))
        return nullptr;
    // The returned pointer refers to the caller's storage, which therefore has to live until
    // drawing ends. Null means unkeyed, and storage is then left unset.
    storage = static_cast<uint16_t>(value);
    return &storage;
}

// Keeps a far edge inside the rectangle's 32-bit fields: a point at 2147483000 with width 1000
// ends at 2147483647 instead of wrapping to a negative edge.
int32_t Saturate32(int64_t v)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Widens before subtracting, so edges at -2000000000 and 2000000000 give 4000000000. A reversed
// rectangle gives a negative width, which later makes the walk empty.
int64_t RectWidth(const cKXRect& r)
{
    return int64_t{r.right} - r.left;
}

int64_t RectHeight(const cKXRect& r)
{
    return int64_t{r.bottom} - r.top;
}

// The clipped forms' pair: the destination from the point and the source
// size, clipped against the destination buffer and the clip rectangle.
bool ClipAtPoint(cKXBuffer* dst, const cKXRect* srcRect, const int32_t* point, const cKXRect* clip, cKXRect& src,
                 cKXRect& out)
{
    if (dst == nullptr || srcRect == nullptr || point == nullptr)
        return false;
    src = *srcRect;
    // The destination starts at the source's size, so there is no stretching. Both rectangles are
    // local to the caller, and clipping never alters the rectangle the user passed in.
    out = {point[0], point[1], Saturate32(int64_t{point[0]} + RectWidth(src)),
           Saturate32(int64_t{point[1]} + RectHeight(src))};
    return ClipRectsToBuffer(dst, &src, &out, clip);
}

bool MaskedRect(cKXBuffer* dst, cKXBuffer* mask, const cKXRect* maskRect, const cKXRect* dstRect,
                const uint16_t* table)
{
    if (maskRect == nullptr || dstRect == nullptr || table == nullptr)
        return false;
    // The walk's size comes from the mask rectangle; of dstRect only the left and top are used.
    // The table must match the destination's layout, as no format code is consulted here.
    Operand ops[] = {{dst, dstRect->left, dstRect->top, 16}, {mask, maskRect->left, maskRect->top, 8}};
    return RunFrame(ops, RectWidth(*maskRect), RectHeight(*maskRect), [&](uint32_t w, uint32_t h) {
        KXRemapMaskedRows(ops[0].rows, In(ops[1]), w, h, table);
    });
}

// Range of walk offsets [lo, hi) along one axis of a double-resolution
// walk whose block index is min(offset / 2, blocks - 1), so that the
// destination offset stays in [0, dstSize - dstStart) and the block in
// [0, mapSize - mapStart).
void Narrow2x(int64_t& lo, int64_t& hi, int64_t dstStart, int64_t dstSize, int64_t mapStart, int64_t mapSize,
              int64_t blocks)
{
    lo = std::max(lo, -dstStart);
    hi = std::min(hi, dstSize - dstStart);
    // No block of the map rectangle lies inside the map, so the range is made empty.
    if (mapStart + blocks - 1 < 0 || mapStart >= mapSize) {
        hi = lo;
        return;
    }
    // Each block covers two offsets: with mapStart = -2 the blocks 0 and 1 lie outside the map, so
    // drawing starts at offset 4.
    if (mapStart < 0)
        lo = std::max(lo, -2 * mapStart);
    // Only needed when the last block is outside: mapStart = 6 and mapSize = 8 leave two blocks,
    // so hi is at most 4. When the last block is inside, offsets past 2 x blocks repeat it and
    // need no limit.
    if (mapStart + blocks - 1 >= mapSize)
        hi = std::min(hi, 2 * (mapSize - mapStart));
}

// The double-resolution worker: the walk is width x height destination
// pixels from the destination rectangle's top-left.
bool LightMap2xFrame(cKXBuffer* dst, cKXBuffer* map, const cKXRect& mapRect, const cKXRect& dstRect, bool faded,
                     uint32_t fade)
{
    // Keeps its own frame instead of using RunFrame, because the map advances one block for two
    // destination pixels and so cannot share a single walk with equal offsets.
    if (dst == nullptr || map == nullptr)
        return false;
    cKXPixelLocks<2> locks;
    if (!locks.Lock(dst) || !locks.Lock(map))
        return false;
    if (dst->GetBitsPerPixel() != 16 || map->GetBitsPerPixel() != 8)
        return true;
    const uint32_t code = FormatCode(dst);
    if (code != kKXPixelFormat555 && code != kKXPixelFormat565)
        return true;
    // Sizes are taken before narrowing, because the check of the 2:1 ratio and the clamp to the
    // last block refer to the full rectangles, not to the part that is visible.
    const int64_t mapW = RectWidth(mapRect), mapH = RectHeight(mapRect);
    const int64_t dstW = RectWidth(dstRect), dstH = RectHeight(dstRect);
    if (mapW <= 0 || mapH <= 0 || dstW <= 0 || dstH <= 0)
        return true;
    int64_t width, height;
    if (faded) {
        // An odd last column and row repeat the last block's level.
        if (dstW / 2 != mapW)
            return true;
        width = dstW;
        // With mapW = 5 a destination width of 10 or 11 is accepted. In height, mapH = 5 and dstH
        // = 11 draw 11 rows, the last repeating block 4, while dstH = 20 draws only 10.
        height = std::min(dstH, 2 * mapH + (dstH & 1));
    } else {
        // Here the width must be exactly double, so mapW = 5 accepts only 10. An odd height loses
        // its last row: dstH = 11 becomes 10.
        if (dstW != 2 * mapW)
            return true;
        width = dstW;
        height = std::min(dstH & ~int64_t{1}, 2 * mapH);
    }
    Walk walk{0, width, 0, height};
    Narrow2x(walk.x0, walk.x1, dstRect.left, dst->GetWidth(), mapRect.left, map->GetWidth(), mapW);
    Narrow2x(walk.y0, walk.y1, dstRect.top, dst->GetHeight(), mapRect.top, map->GetHeight(), mapH);
    if (walk.Empty())
        return true;
    uint8_t* dstBits = static_cast<uint8_t*>(dst->GetBits());
    const uint8_t* mapBits = static_cast<const uint8_t*>(map->GetBits());
    if (dstBits == nullptr || mapBits == nullptr)
        return true;
    const uint32_t dstPitch = dst->GetPitch(), mapPitch = map->GetPitch();
    // Has to match the first block that the row function computes from the same offsets, as it
    // subtracts that block from its map indices. The clamp matters when the walk starts in the
    // repeated column: x0 = 10 with mapW = 5 gives block 4, not 5.
    const int64_t blockX = std::min(walk.x0 >> 1, mapW - 1), blockY = std::min(walk.y0 >> 1, mapH - 1);
    cKXRowsOut d{dstBits + static_cast<size_t>(dstRect.top + walk.y0) * dstPitch +
                     static_cast<size_t>(dstRect.left + walk.x0) * 2,
                 dstPitch};
    cKXRowsIn m{mapBits + static_cast<size_t>(mapRect.top + blockY) * mapPitch + static_cast<size_t>(mapRect.left + blockX),
                mapPitch};
    // Passes walk offsets instead of a width and height, so that the row function can tell whether
    // the first pixel is the first or second one of its block.
    KXLightMap2xRows(code, d, m, static_cast<uint32_t>(mapW), static_cast<uint32_t>(mapH),
                     static_cast<uint32_t>(walk.x0), static_cast<uint32_t>(walk.x1), static_cast<uint32_t>(walk.y0),
                     static_cast<uint32_t>(walk.y1), faded, fade);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// cKXBlendUtil.

cKXBlendUtil::cKXBlendUtil() : cKXSystem(kKXSIDBlendUtil, kKXBlendUtilPriority) {}

bool cKXBlendUtil::QueryInterface(KXIID iid, void** out)
{
    // The pointer stored is the cKXBlendInterface base, so the caller must treat the void pointer
    // as exactly that type. The added reference belongs to the caller.
    if (iid == kKXIIDBlendUtil) {
        *out = static_cast<cKXBlendInterface*>(this);
        AddRef();
        return true;
    }
    return cKXSystem::QueryInterface(iid, out);
}

bool cKXBlendUtil::ClipRects(cKXBuffer* buffer, cKXRect* src, cKXRect* dst, const cKXRect* clip)
{
    return ClipRectsToBuffer(buffer, src, dst, clip);
}

// Writes the process-wide tables, so the change reaches all users of the blend functions and not
// just this object.
bool cKXBlendUtil::BuildBlendTables(cKXPixelFormat format)
{
    return KXBuildBlendTables(format);
}

cKXBuffer* cKXBlendUtil::LoadLevelMapBMP(const char* path, uint32_t levels)
{
    // Zero is refused because LoadBMP8 passes 0 to the same loader for its plain load.
    if (levels == 0 || levels > 256)
        return nullptr;
    return KXLoadBMP8Buffer(path, levels);
}

cKXBuffer* cKXBlendUtil::LoadBMP8(const char* path)
{
    return KXLoadBMP8Buffer(path, 0);
}

bool cKXBlendUtil::BlendMapped(cKXBuffer* src, cKXBuffer* dst, cKXBuffer* map, const cKXRect* srcRect,
                               const int32_t* point, const cKXRect* clip)
{
    cKXRect s, d;
    // The qualified call stays with this class's Rect form even if a derived class overrides it.
    // The && makes sure that drawing starts only after clipping succeeded and filled s and d.
    return ClipAtPoint(dst, srcRect, point, clip, s, d) && cKXBlendUtil::BlendMappedRect(src, dst, map, &s, &d);
}

bool cKXBlendUtil::BlendMappedRect(cKXBuffer* src, cKXBuffer* dst, cKXBuffer* map, const cKXRect* srcRect,
                                   const cKXRect* dstRect)
{
    // Source and destination are tested here because their format and key are read before RunFrame
    // makes its own null check; the map is left to RunFrame.
    if (srcRect == nullptr || dstRect == nullptr || dst == nullptr || src == nullptr)
        return false;
    const uint32_t code = FormatCode(dst);
    uint16_t keyValue;
    const uint16_t* key = KeyOf(src, keyValue);
    // The map is read at the source rectangle's position, so map byte (x, y) belongs to source
    // pixel (x, y), and clipping the source moves the map with it.
    Operand ops[] = {{dst, dstRect->left, dstRect->top, 16},
                     {src, srcRect->left, srcRect->top, 16},
                     {map, srcRect->left, srcRect->top, 8}};
    return RunFrame(ops, RectWidth(*srcRect), RectHeight(*srcRect), [&](uint32_t w, uint32_t h) {
        KXBlendMappedRows(code, In(ops[1]), ops[0].rows, In(ops[2]), w, h, key);
    });
}

bool cKXBlendUtil::Blend(cKXBuffer* src, cKXBuffer* dst, float alpha, const cKXRect* srcRect, const int32_t* point,
                         const cKXRect* clip)
{
    cKXRect s, d;
    return ClipAtPoint(dst, srcRect, point, clip, s, d) && cKXBlendUtil::BlendRect(src, dst, alpha, &s, &d);
}

bool cKXBlendUtil::BlendRect(cKXBuffer* src, cKXBuffer* dst, float alpha, const cKXRect* srcRect,
                             const cKXRect* dstRect)
{
    if (srcRect == nullptr || dstRect == nullptr || dst == nullptr || src == nullptr)
        return false;
    const uint32_t code = FormatCode(dst);
    // One level serves the whole call: alpha 0.5 gives 16, an even mix, and alpha 1.0 gives 31,
    // which still keeps 1/32 of the destination.
    const uint32_t level = KXAlphaToLevel(alpha);
    uint16_t keyValue;
    const uint16_t* key = KeyOf(src, keyValue);
    Operand ops[] = {{dst, dstRect->left, dstRect->top, 16}, {src, srcRect->left, srcRect->top, 16}};
    return RunFrame(ops, RectWidth(*srcRect), RectHeight(*srcRect), [&](uint32_t w, uint32_t h) {
        KXBlendRows(code, In(ops[1]), ops[0].rows, w, h, level, key);
    });
}

bool cKXBlendUtil::BlendColourMapped(uint32_t colour, cKXBuffer* dst, cKXBuffer* map, const cKXRect* mapRect,
                                     const int32_t* point, const cKXRect* clip)
{
    cKXRect m, d;
    return ClipAtPoint(dst, mapRect, point, clip, m, d) &&
           cKXBlendUtil::BlendColourMappedRect(colour, dst, map, &m, &d);
}

bool cKXBlendUtil::BlendColourMappedRect(uint32_t colour, cKXBuffer* dst, cKXBuffer* map, const cKXRect* mapRect,
                                         const cKXRect* dstRect)
{
    if (mapRect == nullptr || dstRect == nullptr || dst == nullptr)
        return false;
    // The colour gets no conversion: its low 16 bits must already be a pixel in the destination's
    // layout.
    const uint32_t code = FormatCode(dst);
    Operand ops[] = {{dst, dstRect->left, dstRect->top, 16}, {map, mapRect->left, mapRect->top, 8}};
    return RunFrame(ops, RectWidth(*mapRect), RectHeight(*mapRect), [&](uint32_t w, uint32_t h) {
        KXBlendColourMappedRows(code, static_cast<uint16_t>(colour), ops[0].rows, In(ops[1]), w, h);
    });
}

bool cKXBlendUtil::RemapMasked(cKXBuffer* dst, cKXBuffer* mask, const cKXRect* maskRect, const int32_t* point,
                               const uint16_t* table, const cKXRect* clip)
{
    cKXRect m, d;
    return table != nullptr && ClipAtPoint(dst, maskRect, point, clip, m, d) &&
           MaskedRect(dst, mask, &m, &d, table);
}

bool cKXBlendUtil::RemapMaskedRect(cKXBuffer* dst, cKXBuffer* mask, const cKXRect* maskRect,
                                   const cKXRect* dstRect, const uint16_t* table)
{
    return MaskedRect(dst, mask, maskRect, dstRect, table);
}

bool cKXBlendUtil::HalveMasked(cKXBuffer* dst, cKXBuffer* mask, const cKXRect* maskRect, const int32_t* point,
                               const cKXRect* clip)
{
    cKXRect m, d;
    // The half table holds zeros until the tables are built, and masked pixels would turn black
    // before that.
    return ClipAtPoint(dst, maskRect, point, clip, m, d) && MaskedRect(dst, mask, &m, &d, gKXHalfTable);
}

bool cKXBlendUtil::HalveMaskedRect(cKXBuffer* dst, cKXBuffer* mask, const cKXRect* maskRect,
                                   const cKXRect* dstRect)
{
    return MaskedRect(dst, mask, maskRect, dstRect, gKXHalfTable);
}

// Doubling saturates each channel separately: a five-bit red of 20 becomes 31 rather than spilling
// into the neighbouring channel.
bool cKXBlendUtil::DoubleMasked(cKXBuffer* dst, cKXBuffer* mask, const cKXRect* maskRect, const int32_t* point,
                                const cKXRect* clip)
{
    cKXRect m, d;
    return ClipAtPoint(dst, maskRect, point, clip, m, d) && MaskedRect(dst, mask, &m, &d, gKXDoubleTable);
}

bool cKXBlendUtil::DoubleMaskedRect(cKXBuffer* dst, cKXBuffer* mask, const cKXRect* maskRect,
                                    const cKXRect* dstRect)
{
    return MaskedRect(dst, mask, maskRect, dstRect, gKXDoubleTable);
}

bool cKXBlendUtil::LightMap(cKXBuffer* dst, cKXBuffer* map, const cKXRect* mapRect, const int32_t* point,
                            const cKXRect* clip)
{
    cKXRect m, d;
    return ClipAtPoint(dst, mapRect, point, clip, m, d) && cKXBlendUtil::LightMapRect(dst, map, &m, &d);
}

bool cKXBlendUtil::LightMapRect(cKXBuffer* dst, cKXBuffer* map, const cKXRect* mapRect, const cKXRect* dstRect)
{
    if (mapRect == nullptr || dstRect == nullptr || dst == nullptr)
        return false;
    // The map byte selects a brightness factor: 8 halves the channels, 15 leaves the pixel alone,
    // and 24 doubles them up to the channel maximum.
    const uint32_t code = FormatCode(dst);
    Operand ops[] = {{dst, dstRect->left, dstRect->top, 16}, {map, mapRect->left, mapRect->top, 8}};
    return RunFrame(ops, RectWidth(*mapRect), RectHeight(*mapRect),
                    [&](uint32_t w, uint32_t h) { KXLightMapRows(code, ops[0].rows, In(ops[1]), w, h); });
}

bool cKXBlendUtil::LightMap2x(cKXBuffer* dst, cKXBuffer* map, const cKXRect* mapRect, const cKXRect* dstRect,
                              const cKXRect* clip)
{
    if (dst == nullptr || mapRect == nullptr || dstRect == nullptr)
        return false;
    // Works on copies, since clipping and the trimming below change both rectangles.
    cKXRect m = *mapRect, d = *dstRect;
    if (!dst->ClipStretchRects(dst, &m, &d, clip, nullptr, nullptr))
        return false;
    // Whole blocks only: an odd last column or row is dropped.
    d.right -= (d.right - d.left) & 1;
    d.bottom -= (d.bottom - d.top) & 1;
    // After trimming, the frame still demands a width of exactly twice the map's; any other width
    // draws nothing and returns true.
    return LightMap2xFrame(dst, map, m, d, false, 0);
}

bool cKXBlendUtil::LightMap2xRect(cKXBuffer* dst, cKXBuffer* map, const cKXRect* mapRect, const cKXRect* dstRect)
{
    if (mapRect == nullptr || dstRect == nullptr)
        return false;
    return LightMap2xFrame(dst, map, *mapRect, *dstRect, false, 0);
}

bool cKXBlendUtil::LightMapFaded(cKXBuffer* dst, cKXBuffer* map, float intensity, const cKXRect* mapRect,
                                 const int32_t* point, const cKXRect* clip)
{
    cKXRect m, d;
    return ClipAtPoint(dst, mapRect, point, clip, m, d) &&
           cKXBlendUtil::LightMapFadedRect(dst, map, intensity, &m, &d);
}

bool cKXBlendUtil::LightMapFadedRect(cKXBuffer* dst, cKXBuffer* map, float intensity, const cKXRect* mapRect,
                                     const cKXRect* dstRect)
{
    if (mapRect == nullptr || dstRect == nullptr || dst == nullptr)
        return false;
    const uint32_t code = FormatCode(dst);
    // Intensity 1.0 gives column 31, where each map level stands for itself; 0 gives column 0,
    // where all levels are neutral; 0.5 gives 15.5, truncated to 15.
    const uint32_t fade = KXIntensityToFade(intensity);
    Operand ops[] = {{dst, dstRect->left, dstRect->top, 16}, {map, mapRect->left, mapRect->top, 8}};
    return RunFrame(ops, RectWidth(*mapRect), RectHeight(*mapRect),
                    [&](uint32_t w, uint32_t h) { KXLightMapFadedRows(code, ops[0].rows, In(ops[1]), w, h, fade); });
}

bool cKXBlendUtil::LightMap2xFaded(cKXBuffer* dst, cKXBuffer* map, float intensity, const cKXRect* mapRect,
                                   const cKXRect* dstRect, const cKXRect* clip)
{
    if (dst == nullptr || mapRect == nullptr || dstRect == nullptr)
        return false;
    cKXRect m = *mapRect, d = *dstRect;
    if (!dst->ClipStretchRects(dst, &m, &d, clip, nullptr, nullptr))
        return false;
    // Odd sizes are not trimmed here, because the faded frame accepts one extra column and row and
    // lights them from the last block.
    return LightMap2xFrame(dst, map, m, d, true, KXIntensityToFade(intensity));
}

bool cKXBlendUtil::LightMap2xFadedRect(cKXBuffer* dst, cKXBuffer* map, float intensity, const cKXRect* mapRect,
                                       const cKXRect* dstRect)
{
    if (mapRect == nullptr || dstRect == nullptr)
        return false;
    return LightMap2xFrame(dst, map, *mapRect, *dstRect, true, KXIntensityToFade(intensity));
}

bool cKXBlendUtil::BlendByBlue(cKXBuffer* src, cKXBuffer* dst, const cKXRect* srcRect, const int32_t* point,
                               const cKXRect* clip)
{
    cKXRect s, d;
    return ClipAtPoint(dst, srcRect, point, clip, s, d) && cKXBlendUtil::BlendByBlueRect(src, dst, &s, &d);
}

// Needs no map: each source pixel's own blue value sets how strongly that pixel covers the
// destination.
bool cKXBlendUtil::BlendByBlueRect(cKXBuffer* src, cKXBuffer* dst, const cKXRect* srcRect, const cKXRect* dstRect)
{
    if (srcRect == nullptr || dstRect == nullptr || dst == nullptr || src == nullptr)
        return false;
    const uint32_t code = FormatCode(dst);
    uint16_t keyValue;
    const uint16_t* key = KeyOf(src, keyValue);
    Operand ops[] = {{dst, dstRect->left, dstRect->top, 16}, {src, srcRect->left, srcRect->top, 16}};
    return RunFrame(ops, RectWidth(*srcRect), RectHeight(*srcRect), [&](uint32_t w, uint32_t h) {
        KXBlendByBlueRows(code, In(ops[1]), ops[0].rows, w, h, key);
    });
}

bool cKXBlendUtil::Silhouette(cKXBuffer* src, cKXBuffer* dst, uint32_t value, const cKXRect* srcRect,
                              const int32_t* point, const cKXRect* clip)
{
    cKXRect s, d;
    return ClipAtPoint(dst, srcRect, point, clip, s, d) && cKXBlendUtil::SilhouetteRect(src, dst, value, &s, &d);
}

bool cKXBlendUtil::SilhouetteRect(cKXBuffer* src, cKXBuffer* dst, uint32_t, const cKXRect* srcRect,
                                  const cKXRect* dstRect)
{
    if (srcRect == nullptr || dstRect == nullptr || dst == nullptr || src == nullptr)
        return false;
    // An unkeyed source makes the whole rectangle 0; with a key, destination pixels under
    // key-coloured source pixels stay. Writing 0 needs no format code, so any 16-bit layout is
    // drawn.
    uint16_t keyValue;
    const uint16_t* key = KeyOf(src, keyValue);
    Operand ops[] = {{dst, dstRect->left, dstRect->top, 16}, {src, srcRect->left, srcRect->top, 16}};
    return RunFrame(ops, RectWidth(*srcRect), RectHeight(*srcRect),
                    [&](uint32_t w, uint32_t h) { KXSilhouetteRows(In(ops[1]), ops[0].rows, w, h, key); });
}

cKXInterface* KXCreateBlendUtil()
{
    // The non-throwing new turns an allocation failure into a null result, which the caller has to
    // test.
    cKXBlendUtil* util = new (std::nothrow) cKXBlendUtil();
    return util != nullptr ? static_cast<cKXSystem*>(util) : nullptr;
}
