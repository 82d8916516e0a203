#pragma once
// The process-wide 5-bit channel tables of 16-bit blending. They hold zeros
// until they are built for the display's layout, so every table blend
// answers black before then. They are written only by KXBuildBlendTables,
// which must not run while another thread blends.

#include <cstdint>

#include "graphics/buffers/pixel_format.h"

// Mix table [source channel a][destination channel b][level l], index
// (a x 32 + b) x 32 + l.
inline constexpr uint32_t kKXMixTableSize = 32 * 32 * 32;
extern uint8_t gKXMixTable[kKXMixTableSize];

// Scale table [channel v][light level l], index v x 32 + l.
inline constexpr uint32_t kKXScaleTableSize = 32 * 32;
extern uint8_t gKXScaleTable[kKXScaleTableSize];

// Fade table [map level m][intensity c], index m x 32 + c: the light level
// a map level has at an intensity (15 is neutral).
inline constexpr uint32_t kKXFadeTableSize = 32 * 32;
extern uint8_t gKXFadeTable[kKXFadeTableSize];

// Half and double tables: one entry for every 16-bit value. A 5:5:5 table
// ignores bit 15, so any pixel value is a valid index.
inline constexpr uint32_t kKXPixelTableSize = 65536;
extern uint16_t gKXHalfTable[kKXPixelTableSize];
extern uint16_t gKXDoubleTable[kKXPixelTableSize];

// Number of blend and light levels; every level is 0 .. kKXLevelCount - 1.
inline constexpr uint32_t kKXLevelCount = 32;
// The light level that leaves a pixel unchanged.
inline constexpr uint32_t kKXNeutralLightLevel = 15;
// Light factors of the 32 levels, single precision.
extern const float kKXLightFactors[kKXLevelCount];

// Builds the fade table for any format and, for 5:5:5 (code 5) and 5:6:5
// (code 7), the mix, scale, half and double tables of that layout (true).
// Any other code builds only the fade table and answers false.
bool KXBuildBlendTables(cKXPixelFormat format);

// A level from a byte of a level or light map: values above 31 count as 31.
constexpr uint32_t KXClampLevel(uint32_t level) { return level > 31 ? 31 : level; }
// The mix level of an alpha: alpha x 32 to the nearest integer (halves to
// even), limited to 0 .. 31 (so alpha 1.0 gives 31); NaN gives 0.
uint32_t KXAlphaToLevel(float alpha);
// The fade column of an intensity: intensity x 31 truncated toward zero;
// anything outside 0 .. 31 (and NaN) gives 31.
uint32_t KXIntensityToFade(float intensity);

// Channel positions of the two layouts the tables serve. 5:6:5 keeps only
// the upper five of its six green bits: green is read from bits 6 to 10 and
// written back there with bit 5 clear.
template <uint32_t Code>
struct cKXBlendLayout;
template <>
struct cKXBlendLayout<kKXPixelFormat555> {
    static constexpr uint32_t kRedShift = 10;
    static constexpr uint32_t kGreenShift = 5;
};
template <>
struct cKXBlendLayout<kKXPixelFormat565> {
    static constexpr uint32_t kRedShift = 11;
    static constexpr uint32_t kGreenShift = 6;
};

// Mix(a, b, level): each channel of source a and destination b through the
// mix table; level 0 .. 31.
template <uint32_t Code>
inline uint16_t KXMixPixel(uint32_t a, uint32_t b, uint32_t level)
{
    constexpr uint32_t R = cKXBlendLayout<Code>::kRedShift;
    constexpr uint32_t G = cKXBlendLayout<Code>::kGreenShift;
    const uint8_t* t = gKXMixTable + level;
    const uint32_t r = t[(((a >> R) & 31) << 10) | (((b >> R) & 31) << 5)];
    const uint32_t g = t[(((a >> G) & 31) << 10) | (((b >> G) & 31) << 5)];
    const uint32_t bl = t[((a & 31) << 10) | ((b & 31) << 5)];
    return static_cast<uint16_t>((r << R) | (g << G) | bl);
}

// Scale(p, level): each channel of p through the scale table; level 0 .. 31.
template <uint32_t Code>
inline uint16_t KXScalePixelLevel(uint32_t p, uint32_t level)
{
    constexpr uint32_t R = cKXBlendLayout<Code>::kRedShift;
    constexpr uint32_t G = cKXBlendLayout<Code>::kGreenShift;
    const uint8_t* t = gKXScaleTable + level;
    const uint32_t r = t[((p >> R) & 31) << 5];
    const uint32_t g = t[((p >> G) & 31) << 5];
    const uint32_t b = t[(p & 31) << 5];
    return static_cast<uint16_t>((r << R) | (g << G) | b);
}
