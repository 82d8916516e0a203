/*
 * Mixes colours into 16-bit pixels in three ways: float arithmetic on the masked fields, lookups
 * in the shared 5-bit channel tables, and an area fade that builds its own tables for each call.
 * The lookups give useful colours only after the shared tables have been filled. The two function
 * pointers and the selected layout code form one shared state, which KXSelectBlendFunctions
 * changes together so that callers through the pointers and callers that go by the code agree.
 */
#include "graphics/blend/pixel_blend.h"

#include <cmath>

#include "graphics/blend/blend_tables.h"

namespace {

// Each field is blended at its place in the word, without shifting down. At weight 0.5, 5:6:5 red
// fields 1 and 2 are 2048 and 4096; the mean 3072 masks to 2048, so red is 1. Blue 10 and 21 give
// 15.5, which rounds to 16.
template <uint32_t M0, uint32_t M1, uint32_t M2>
uint16_t BlendFields(uint16_t colour, uint16_t pixel, float weight)
{
    const float keep = 1.0f - weight;
    auto field = [&](uint32_t mask) -> uint32_t {
        const float p = static_cast<float>(pixel & mask);
        const float c = static_cast<float>(colour & mask);
        // The mask must follow the rounding, because the fraction of an upper field lands in the
        // bits of the fields below it.
        return static_cast<uint32_t>(KXRoundHalfEven(p * keep + c * weight)) & mask;
    };
    return static_cast<uint16_t>(field(M0) | field(M1) | field(M2));
}

constexpr uint32_t Clamp31(uint32_t level) { return level > 31 ? 31 : level; }

// One table serves all three channels, since each is first shifted down to a plain 0 to 31 value.
// Channels 1 and 2 at level 3 read index (1 * 32 + 2) * 32 + 3 = 1091. The limited level and
// masked channels keep the index inside the table.
template <uint32_t RedShift, uint32_t GreenShift>
uint16_t Table3(uint16_t a, uint16_t b, uint32_t level)
{
    const uint32_t l = Clamp31(level);
    auto channel = [&](uint32_t shift) -> uint32_t {
        const uint32_t ca = (a >> shift) & 31;
        const uint32_t cb = (b >> shift) & 31;
        return (gKXMixTable[(ca * 32 + cb) * 32 + l] & 31u) << shift;
    };
    return static_cast<uint16_t>(channel(RedShift) | channel(GreenShift) | channel(0));
}

// The same scheme with a single channel: value 2 at level 3 reads index 67.
template <uint32_t RedShift, uint32_t GreenShift>
uint16_t Table2(uint16_t a, uint32_t level)
{
    const uint32_t l = Clamp31(level);
    auto channel = [&](uint32_t shift) -> uint32_t {
        const uint32_t ca = (a >> shift) & 31;
        return (gKXScaleTable[ca * 32 + l] & 31u) << shift;
    };
    return static_cast<uint16_t>(channel(RedShift) | channel(GreenShift) | channel(0));
}

uint16_t Table3For555(uint16_t a, uint16_t b, uint32_t level) { return KXBlendTable555(a, b, level); }
uint16_t Table2For555(uint16_t a, uint32_t level) { return KXBlendTable555(a, level); }
uint16_t Table3For565(uint16_t a, uint16_t b, uint32_t level) { return KXBlendTable565(a, b, level); }
uint16_t Table2For565(uint16_t a, uint32_t level) { return KXBlendTable565(a, level); }

// Channel field shift and width of the fade layouts.
struct FadeLayout {
    // Blue needs no shift because it starts at bit 0 in each layout.
    uint32_t redShift, redBits, greenShift, greenBits, blueBits;
};

constexpr FadeLayout FadeLayoutOf(uint32_t code)
{
    switch (code) {
    case 5:
        return {10, 5, 5, 5, 5};
    case 6:
        return {10, 6, 5, 5, 5};
    case 7:
        return {11, 5, 5, 6, 5};
    default:
        return {11, 5, 6, 5, 6};
    }
}

// The float work is done once per possible field value, so the pixel loop only looks up and packs.
template <uint32_t Code>
void FadeRows(void* bits, uint32_t pitch, uint32_t width, uint32_t height, uint16_t colour, float weight)
{
    constexpr FadeLayout l = FadeLayoutOf(Code);
    const KXUnpackFunction unpack = KXGetUnpackFunction(Code);
    uint8_t cr, cg, cb;
    unpack(colour, cr, cg, cb);
    const float keep = 1.0f - weight;
    auto part = [](float channel, float factor) -> int32_t {
        const int64_t v = KXRoundHalfEven(channel * factor);
        // The limit keeps the sum of two parts well inside 32 bits, even for extreme weights.
        return v < -512 ? -512 : v > 512 ? 512 : static_cast<int32_t>(v);
    };
    // Each channel's new field for every old field value, made once per call.
    auto makeTable = [&](uint8_t colourChannel, uint32_t fieldBits, uint8_t* table) {
        const uint32_t maximum = (1u << fieldBits) - 1;
        const int32_t add = part(colourChannel, weight);
        for (uint32_t field = 0; field <= maximum; ++field) {
            // Scaling by 255 / maximum spreads the field over the full byte range: 5-bit 16
            // becomes 131 and 31 becomes 255. At weight 0 the shift back below returns the same
            // field, as 131 >> 3 is 16.
            const uint32_t p = field * 255 / maximum;
            int32_t v = part(static_cast<float>(p), keep) + add;
            // The parts are rounded separately and can exceed a byte together: 255 faded toward
            // 255 at weight 0.5 gives 128 + 128 = 256, limited to 255.
            v = v < 0 ? 0 : v > 255 ? 255 : v;
            table[field] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 - fieldBits));
        }
    };
    // 64 entries hold the widest field, six bits; five-bit fields fill the first 32.
    uint8_t red[64], green[64], blue[64];
    makeTable(cr, l.redBits, red);
    makeTable(cg, l.greenBits, green);
    makeTable(cb, l.blueBits, blue);
    for (uint32_t y = 0; y < height; ++y) {
        // The pitch counts bytes, so the row is found on a byte pointer before the cast to pixels.
        uint16_t* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(bits) + size_t{y} * pitch);
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t v = row[x];
            const uint32_t r = red[(v >> l.redShift) & ((1u << l.redBits) - 1)];
            const uint32_t g = green[(v >> l.greenShift) & ((1u << l.greenBits) - 1)];
            const uint32_t b = blue[v & ((1u << l.blueBits) - 1)];
            // In the 5:5:5 layout bit 15 belongs to no field and comes out 0.
            row[x] = static_cast<uint16_t>((r << l.redShift) | (g << l.greenShift) | b);
        }
    }
}

}  // namespace

int64_t KXRoundHalfEven(float value)
{
    // NaN and huge values are settled first, because converting them to an integer is undefined.
    if (std::isnan(value))
        return 0;
    if (value >= 9.2e18f)
        return INT64_MAX;
    if (value <= -9.2e18f)
        return INT64_MIN;
    const float below = std::floor(value);
    const float fraction = value - below;
    int64_t result = static_cast<int64_t>(below);
    // A tie moves up only from an odd floor: 2.5 gives 2, 3.5 gives 4, and -2.5 has floor -3 and
    // gives -2.
    if (fraction > 0.5f || (fraction == 0.5f && (result & 1) != 0))
        ++result;
    return result;
}

uint16_t KXBlend555(uint16_t colour, uint16_t pixel, float weight)
{
    return BlendFields<0x7C00, 0x3E0, 0x1F>(colour, pixel, weight);
}

uint16_t KXBlend655(uint16_t colour, uint16_t pixel, float weight)
{
    return BlendFields<0xFC00, 0x3E0, 0x1F>(colour, pixel, weight);
}

uint16_t KXBlend565(uint16_t colour, uint16_t pixel, float weight)
{
    return BlendFields<0xF800, 0x7E0, 0x1F>(colour, pixel, weight);
}

uint16_t KXBlend556(uint16_t colour, uint16_t pixel, float weight)
{
    return BlendFields<0xF800, 0x7C0, 0x3F>(colour, pixel, weight);
}

// These take the pixel first, while the value forms take the colour first.
void KXBlend555(uint16_t* pixel, uint16_t colour, float weight) { *pixel = KXBlend555(colour, *pixel, weight); }
void KXBlend655(uint16_t* pixel, uint16_t colour, float weight) { *pixel = KXBlend655(colour, *pixel, weight); }
void KXBlend565(uint16_t* pixel, uint16_t colour, float weight) { *pixel = KXBlend565(colour, *pixel, weight); }
void KXBlend556(uint16_t* pixel, uint16_t colour, float weight) { *pixel = KXBlend556(colour, *pixel, weight); }

// The return type selects the in-place overload of each name.
KXPixelBlendFunction KXGetBlendFunctionForFormat(uint32_t code)
{
    switch (code) {
    case 6:
        return KXBlend655;
    case 7:
        return KXBlend565;
    case 8:
        return KXBlend556;
    default:
        return KXBlend555;
    }
}

uint16_t KXBlendTable555(uint16_t a, uint16_t b, uint32_t level) { return Table3<10, 5>(a, b, level); }
uint16_t KXBlendTable555(uint16_t a, uint32_t level) { return Table2<10, 5>(a, level); }
uint16_t KXBlendTable565(uint16_t a, uint16_t b, uint32_t level) { return Table3<11, 6>(a, b, level); }
uint16_t KXBlendTable565(uint16_t a, uint32_t level) { return Table2<11, 6>(a, level); }

// These initial targets have to match the initial layout code below.
KXBlendPixelsFunction KXBlendPixels = Table3For565;
KXScalePixelFunction KXScalePixel = Table2For565;
namespace {
uint32_t gSelectedBlendCode = kKXPixelFormat565;
}

uint32_t KXSelectedBlendCode()
{
    return gSelectedBlendCode;
}

bool KXSelectBlendFunctions(cKXPixelFormat format)
{
    if (format.code == kKXPixelFormat555) {
        KXBlendPixels = Table3For555;
        KXScalePixel = Table2For555;
        gSelectedBlendCode = kKXPixelFormat555;
        return true;
    }
    if (format.code == kKXPixelFormat565) {
        KXBlendPixels = Table3For565;
        KXScalePixel = Table2For565;
        gSelectedBlendCode = kKXPixelFormat565;
        return true;
    }
    return false;
}

void KXFadeRows16(void* bits, uint32_t pitch, uint32_t width, uint32_t height, uint32_t code, uint16_t colour,
                  float weight)
{
    // The switch turns the run-time code into a template argument, so shifts and widths are
    // constants in the pixel loop.
    switch (code) {
    case 5:
        FadeRows<5>(bits, pitch, width, height, colour, weight);
        break;
    case 6:
        FadeRows<6>(bits, pitch, width, height, colour, weight);
        break;
    case 7:
        FadeRows<7>(bits, pitch, width, height, colour, weight);
        break;
    default:
        FadeRows<8>(bits, pitch, width, height, colour, weight);
        break;
    }
}
