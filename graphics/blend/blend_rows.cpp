/*
 * Walks rows of 16-bit pixels and rewrites them through lookup tables, with the level coming from
 * a constant, a map byte or the source pixel itself. The public functions at the end turn the
 * run-time format code and the optional colour key into template arguments once, so the inner
 * loops carry no layout decision. Nothing here clips, locks or checks pointers; callers pass areas
 * already narrowed to valid memory. Functions that take a format code draw nothing for codes other
 * than 5:5:5 and 5:6:5.
 */
#include "graphics/blend/blend_rows.h"

#include <algorithm>

namespace {

// The pitch counts bytes, so the address is stepped as bytes before the cast to the pixel type:
// row 3 at pitch 1280 starts at byte 3840, which is 16-bit pixel 1920. Widening y to size_t first
// makes the product a size_t one.
template <class T>
T* RowAt(cKXRowsOut rows, uint32_t y)
{
    return reinterpret_cast<T*>(static_cast<uint8_t*>(rows.bits) + size_t{y} * rows.pitch);
}

template <class T>
const T* RowAt(cKXRowsIn rows, uint32_t y)
{
    return reinterpret_cast<const T*>(static_cast<const uint8_t*>(rows.bits) + size_t{y} * rows.pitch);
}

// ---------------------------------------------------------------------------
// Row cores, one instance per layout and key mode.

template <uint32_t Code, bool Keyed>
void BlendRowsT(cKXRowsIn src, cKXRowsOut dst, uint32_t width, uint32_t height, uint32_t level, uint16_t key)
{
    for (uint32_t y = 0; y < height; ++y) {
        const uint16_t* s = RowAt<uint16_t>(src, y);
        uint16_t* d = RowAt<uint16_t>(dst, y);
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t v = s[x];
            // Keyed is a compile-time constant, so the unkeyed instance has no test. The
            // comparison covers all 16 bits, so in 5:5:5 a pixel that differs from the key only in
            // bit 15 is still drawn.
            if (Keyed && v == key)
                continue;
            // The level is added to the table's base address, so it must already be 0 to 31; a
            // larger one would read the entries of another channel pair.
            d[x] = KXMixPixel<Code>(v, d[x], level);
        }
    }
}

template <uint32_t Code, bool Keyed>
void BlendMappedRowsT(cKXRowsIn src, cKXRowsOut dst, cKXRowsIn map, uint32_t width, uint32_t height, uint16_t key)
{
    for (uint32_t y = 0; y < height; ++y) {
        const uint16_t* s = RowAt<uint16_t>(src, y);
        uint16_t* d = RowAt<uint16_t>(dst, y);
        const uint8_t* m = RowAt<uint8_t>(map, y);
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t v = s[x];
            if (Keyed && v == key)
                continue;
            // Source, destination and map advance together, one map byte per pixel. The clamp
            // keeps the table index in range: a byte of 200 acts as level 31.
            d[x] = KXMixPixel<Code>(v, d[x], KXClampLevel(m[x]));
        }
    }
}

// There is no key here, so each pixel is written back, even at level 0, where the channels keep
// their values but the bit outside the five-bit channels (bit 15 in 5:5:5, bit 5 in 5:6:5) is
// cleared.
template <uint32_t Code>
void BlendColourMappedRowsT(uint16_t colour, cKXRowsOut dst, cKXRowsIn map, uint32_t width, uint32_t height)
{
    for (uint32_t y = 0; y < height; ++y) {
        uint16_t* d = RowAt<uint16_t>(dst, y);
        const uint8_t* m = RowAt<uint8_t>(map, y);
        for (uint32_t x = 0; x < width; ++x)
            d[x] = KXMixPixel<Code>(colour, d[x], KXClampLevel(m[x]));
    }
}

template <uint32_t Code, bool Keyed>
void BlendByBlueRowsT(cKXRowsIn src, cKXRowsOut dst, uint32_t width, uint32_t height, uint16_t key)
{
    for (uint32_t y = 0; y < height; ++y) {
        const uint16_t* s = RowAt<uint16_t>(src, y);
        uint16_t* d = RowAt<uint16_t>(dst, y);
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t v = s[x];
            if (Keyed && v == key)
                continue;
            // Blue sits in the low five bits in both layouts, so the level is 0 to 31 without a
            // clamp. A source pixel with no blue leaves the destination's channels as they were;
            // 0x001F mixes at level 31.
            d[x] = KXMixPixel<Code>(v, d[x], v & 31);
        }
    }
}

// The light level of a map byte: the byte itself, or its fade level.
struct PlainLevel {
    // May return up to 255; the row loops compare it with the neutral level first and clamp it
    // only when indexing the scale table.
    uint32_t operator()(uint8_t byte) const { return byte; }
};
// Fixes the intensity once by pointing at its column, then steps whole rows of 32 by map level:
// with column 31 and byte 20 it reads entry 20 x 32 + 31 = 671. The clamp is needed here because
// bytes above 31 would index past the table's 32 rows.
struct FadedLevel {
    const uint8_t* column;  // the fade table at the intensity's column
    uint32_t operator()(uint8_t byte) const { return column[KXClampLevel(byte) * 32]; }
};

template <uint32_t Code, class Level>
void LightMapRowsT(cKXRowsOut dst, cKXRowsIn map, uint32_t width, uint32_t height, Level level)
{
    for (uint32_t y = 0; y < height; ++y) {
        uint16_t* d = RowAt<uint16_t>(dst, y);
        const uint8_t* m = RowAt<uint8_t>(map, y);
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t l = level(m[x]);
            // Skipping the neutral level also preserves the bit the channels do not cover. Level
            // 16 has factor 1.0 too, but goes through the table and loses that bit.
            if (l == kKXNeutralLightLevel)
                continue;
            d[x] = KXScalePixelLevel<Code>(d[x], KXClampLevel(l));
        }
    }
}

// Works in walk offsets rather than from zero, because the parity of x0 and y0 decides which half
// of a block comes first. Both pointers are rebased to the first drawn pixel and its block. With
// mapWidth 4 and x from 3 to 8, the blocks are 1, 2, 2, 3, 3, 3, read at m[0], m[1], m[1], m[2],
// m[2], m[2]. The map sizes must not be 0, or the last index would wrap around.
template <uint32_t Code, class Level>
void LightMap2xRowsT(cKXRowsOut dst, cKXRowsIn map, uint32_t mapWidth, uint32_t mapHeight, uint32_t x0, uint32_t x1,
                     uint32_t y0, uint32_t y1, Level level)
{
    const uint32_t lastX = mapWidth - 1, lastY = mapHeight - 1;
    const uint32_t firstBlockX = std::min(x0 >> 1, lastX), firstBlockY = std::min(y0 >> 1, lastY);
    for (uint32_t y = y0; y < y1; ++y) {
        uint16_t* d = RowAt<uint16_t>(dst, y - y0);
        const uint8_t* m = RowAt<uint8_t>(map, std::min(y >> 1, lastY) - firstBlockY);
        for (uint32_t x = x0; x < x1; ++x) {
            const uint32_t l = level(m[std::min(x >> 1, lastX) - firstBlockX]);
            if (l == kKXNeutralLightLevel)
                continue;
            d[x - x0] = KXScalePixelLevel<Code>(d[x - x0], KXClampLevel(l));
        }
    }
}

// Chooses one of four instances from the code and from whether a key pointer was given. Operations
// come as structs because a function template cannot be a template argument. Run receives the key
// last; without a key it gets 0, which the unkeyed instance never compares.
template <template <uint32_t, bool> class Op, class... Args>
void ForCodeAndKey(uint32_t code, const uint16_t* key, Args... args)
{
    const uint16_t k = key != nullptr ? *key : 0;
    if (code == kKXPixelFormat555) {
        if (key != nullptr)
            Op<kKXPixelFormat555, true>::Run(args..., k);
        else
            Op<kKXPixelFormat555, false>::Run(args..., k);
    } else if (code == kKXPixelFormat565) {
        if (key != nullptr)
            Op<kKXPixelFormat565, true>::Run(args..., k);
        else
            Op<kKXPixelFormat565, false>::Run(args..., k);
    }
}

template <uint32_t Code, bool Keyed>
struct BlendOp {
    static void Run(cKXRowsIn s, cKXRowsOut d, uint32_t w, uint32_t h, uint32_t level, uint16_t key)
    {
        BlendRowsT<Code, Keyed>(s, d, w, h, level, key);
    }
};
template <uint32_t Code, bool Keyed>
struct BlendMappedOp {
    static void Run(cKXRowsIn s, cKXRowsOut d, cKXRowsIn m, uint32_t w, uint32_t h, uint16_t key)
    {
        BlendMappedRowsT<Code, Keyed>(s, d, m, w, h, key);
    }
};
template <uint32_t Code, bool Keyed>
struct BlendByBlueOp {
    static void Run(cKXRowsIn s, cKXRowsOut d, uint32_t w, uint32_t h, uint16_t key)
    {
        BlendByBlueRowsT<Code, Keyed>(s, d, w, h, key);
    }
};

}  // namespace

void KXBlendRows(uint32_t code, cKXRowsIn src, cKXRowsOut dst, uint32_t width, uint32_t height, uint32_t level,
                 const uint16_t* key)
{
    ForCodeAndKey<BlendOp>(code, key, src, dst, width, height, KXClampLevel(level));
}

void KXBlendMappedRows(uint32_t code, cKXRowsIn src, cKXRowsOut dst, cKXRowsIn map, uint32_t width,
                       uint32_t height, const uint16_t* key)
{
    ForCodeAndKey<BlendMappedOp>(code, key, src, dst, map, width, height);
}

void KXBlendColourMappedRows(uint32_t code, uint16_t colour, cKXRowsOut dst, cKXRowsIn map, uint32_t width,
                             uint32_t height)
{
    if (code == kKXPixelFormat555)
        BlendColourMappedRowsT<kKXPixelFormat555>(colour, dst, map, width, height);
    else if (code == kKXPixelFormat565)
        BlendColourMappedRowsT<kKXPixelFormat565>(colour, dst, map, width, height);
}

void KXBlendByBlueRows(uint32_t code, cKXRowsIn src, cKXRowsOut dst, uint32_t width, uint32_t height,
                       const uint16_t* key)
{
    ForCodeAndKey<BlendByBlueOp>(code, key, src, dst, width, height);
}

// Any 16-bit pixel is a valid index into the table. The layout is built into the table's contents,
// so no format code is needed. The change is made in place, so a second call remaps the result of
// the first.
void KXRemapMaskedRows(cKXRowsOut dst, cKXRowsIn mask, uint32_t width, uint32_t height, const uint16_t* table)
{
    for (uint32_t y = 0; y < height; ++y) {
        uint16_t* d = RowAt<uint16_t>(dst, y);
        const uint8_t* m = RowAt<uint8_t>(mask, y);
        for (uint32_t x = 0; x < width; ++x) {
            if (m[x] != 0)
                d[x] = table[d[x]];
        }
    }
}

void KXLightMapRows(uint32_t code, cKXRowsOut dst, cKXRowsIn map, uint32_t width, uint32_t height)
{
    if (code == kKXPixelFormat555)
        LightMapRowsT<kKXPixelFormat555>(dst, map, width, height, PlainLevel{});
    else if (code == kKXPixelFormat565)
        LightMapRowsT<kKXPixelFormat565>(dst, map, width, height, PlainLevel{});
}

void KXLightMapFadedRows(uint32_t code, cKXRowsOut dst, cKXRowsIn map, uint32_t width, uint32_t height,
                         uint32_t fade)
{
    // At column 0 the fade table holds 15 for each map level, so the whole walk is neutral and
    // nothing is written.
    const FadedLevel level{gKXFadeTable + KXClampLevel(fade)};
    if (code == kKXPixelFormat555)
        LightMapRowsT<kKXPixelFormat555>(dst, map, width, height, level);
    else if (code == kKXPixelFormat565)
        LightMapRowsT<kKXPixelFormat565>(dst, map, width, height, level);
}

void KXLightMap2xRows(uint32_t code, cKXRowsOut dst, cKXRowsIn map, uint32_t mapWidth, uint32_t mapHeight,
                      uint32_t x0, uint32_t x1, uint32_t y0, uint32_t y1, bool faded, uint32_t fade)
{
    // An empty map has no last block to repeat, and the size minus one would wrap in unsigned
    // arithmetic.
    if (mapWidth == 0 || mapHeight == 0)
        return;
    const FadedLevel level{gKXFadeTable + KXClampLevel(fade)};
    if (code == kKXPixelFormat555) {
        if (faded)
            LightMap2xRowsT<kKXPixelFormat555>(dst, map, mapWidth, mapHeight, x0, x1, y0, y1, level);
        else
            LightMap2xRowsT<kKXPixelFormat555>(dst, map, mapWidth, mapHeight, x0, x1, y0, y1, PlainLevel{});
    } else if (code == kKXPixelFormat565) {
        if (faded)
            LightMap2xRowsT<kKXPixelFormat565>(dst, map, mapWidth, mapHeight, x0, x1, y0, y1, level);
        else
            LightMap2xRowsT<kKXPixelFormat565>(dst, map, mapWidth, mapHeight, x0, x1, y0, y1, PlainLevel{});
    }
}

void KXSilhouetteRows(cKXRowsIn src, cKXRowsOut dst, uint32_t width, uint32_t height, const uint16_t* key)
{
    for (uint32_t y = 0; y < height; ++y) {
        uint16_t* d = RowAt<uint16_t>(dst, y);
        // Without a key the source rows are never read; the whole width is cleared.
        if (key == nullptr) {
            std::fill(d, d + width, uint16_t{0});
            continue;
        }
        const uint16_t* s = RowAt<uint16_t>(src, y);
        const uint16_t k = *key;
        for (uint32_t x = 0; x < width; ++x) {
            if (s[x] != k)
                d[x] = 0;
        }
    }
}
