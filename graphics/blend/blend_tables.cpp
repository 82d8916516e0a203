/*
 * Fills the lookup tables used by the row blends and converts float alpha and intensity into table
 * levels. KXBuildBlendTables has to run before blending, and again if the layout changes, because
 * the half and double tables hold whole pixels of one layout. The mix and scale tables hold
 * five-bit channel values and come out the same for both layouts.
 */
#include "graphics/blend/blend_tables.h"

#include <cmath>

#include "graphics/blend/pixel_blend.h"

uint8_t gKXMixTable[kKXMixTableSize] = {};
uint8_t gKXScaleTable[kKXScaleTableSize] = {};
uint8_t gKXFadeTable[kKXFadeTableSize] = {};
uint16_t gKXHalfTable[kKXPixelTableSize] = {};
uint16_t gKXDoubleTable[kKXPixelTableSize] = {};

const float kKXLightFactors[kKXLevelCount] = {
    0.25f, 0.282f, 0.313f, 0.344f, 0.375f, 0.406f, 0.438f, 0.469f, 0.5f,  0.563f, 0.625f,
    0.688f, 0.75f, 0.875f, 0.9375f, 1.0f,  1.0f,   1.125f, 1.25f,  1.375f, 1.5f, 1.625f,
    1.75f, 1.87f,  2.0f,   2.25f,  2.5f,   2.75f,  3.0f,   3.33f,  3.67f,  4.0f,
};

namespace {

void BuildFadeTable()
{
    // Integer division truncates toward zero, so dark levels are pulled slightly toward neutral: m
    // = 0, c = 16 gives 15 + (-240 / 31) = 15 - 7 = 8.
    for (int32_t m = 0; m < 32; ++m) {
        for (int32_t c = 0; c < 32; ++c)
            gKXFadeTable[m * 32 + c] = static_cast<uint8_t>(15 + (c * (m - 15)) / 31);
    }
}

void BuildMixTable()
{
    // The destination's weight 32 - l never reaches 0, so a = 31, b = 0 at level 31 gives 961 / 32
    // = 30.
    for (uint32_t a = 0; a < 32; ++a) {
        for (uint32_t b = 0; b < 32; ++b) {
            for (uint32_t l = 0; l < 32; ++l)
                gKXMixTable[(a * 32 + b) * 32 + l] = static_cast<uint8_t>((b * (32 - l) + a * l) / 32);
        }
    }
}

void BuildScaleTable()
{
    for (uint32_t v = 0; v < 32; ++v) {
        for (uint32_t l = 0; l < 32; ++l) {
            // The product of a small integer and a float is exact in double.
            const double product = static_cast<double>(v) * static_cast<double>(kKXLightFactors[l]);
            const uint32_t scaled = static_cast<uint32_t>(product);
            gKXScaleTable[v * 32 + l] = static_cast<uint8_t>(scaled > 31 ? 31 : scaled);
        }
    }
}

constexpr uint32_t Double(uint32_t v, uint32_t maximum) { return v * 2 > maximum ? maximum : v * 2; }

void BuildPixelTables555()
{
    for (uint32_t x = 0; x < kKXPixelTableSize; ++x) {
        // One shift halves all channels; the mask clears bits 14, 9 and 4, where bit 15 and the
        // low bits of red and green land.
        gKXHalfTable[x] = static_cast<uint16_t>((x >> 1) & 0xBDEF);
        const uint32_t r = Double((x >> 10) & 31, 31), g = Double((x >> 5) & 31, 31), b = Double(x & 31, 31);
        gKXDoubleTable[x] = static_cast<uint16_t>((r << 10) | (g << 5) | b);
    }
}

void BuildPixelTables565()
{
    for (uint32_t x = 0; x < kKXPixelTableSize; ++x) {
        gKXHalfTable[x] = static_cast<uint16_t>((x >> 1) & 0x7BEF);
        const uint32_t r = Double(x >> 11, 31), g = Double((x >> 5) & 63, 63), b = Double(x & 31, 31);
        gKXDoubleTable[x] = static_cast<uint16_t>((r << 11) | (g << 5) | b);
    }
}

}  // namespace

bool KXBuildBlendTables(cKXPixelFormat format)
{
    BuildFadeTable();
    // On this exit the other tables keep their earlier contents.
    if (format.code != kKXPixelFormat555 && format.code != kKXPixelFormat565)
        return false;
    BuildMixTable();
    if (format.code == kKXPixelFormat555)
        BuildPixelTables555();
    else
        BuildPixelTables565();
    BuildScaleTable();
    return true;
}

uint32_t KXAlphaToLevel(float alpha)
{
    const int64_t level = KXRoundHalfEven(alpha * 32.0f);
    return level < 0 ? 0 : level > 31 ? 31 : static_cast<uint32_t>(level);
}

uint32_t KXIntensityToFade(float intensity)
{
    // The exact product, as the light factors are applied.
    const double c = std::trunc(static_cast<double>(intensity) * 31.0);
    // Written as a negated range test so that NaN, which fails both comparisons, also gives 31.
    if (!(c >= 0.0 && c <= 31.0))
        return 31;
    return static_cast<uint32_t>(c);
}
