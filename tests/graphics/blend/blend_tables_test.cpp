/*
 * Checks the shared blend tables and the pixel functions that read them against plain arithmetic
 * written out in the Ref helpers. The tables are process-wide and belong to the layout last built,
 * so a test calls KXBuildBlendTables for its layout before it reads them. The first test is the
 * exception, as it needs them still zero. Later tests go from single table entries to whole
 * pixels, and finally to the conversions that turn floats and map bytes into table levels.
 */
#include "graphics/blend/blend_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

#include "graphics/blend/pixel_blend.h"

namespace {

// Literal forms of the channel rules, without tables.
uint32_t RefMix(uint32_t a, uint32_t b, uint32_t l)
{
    // The weights add up to 32 and the division truncates, so with a = 31, b = 0 and l = 16 the
    // result is 496 / 32 = 15. Since l stops at 31, b keeps at least 1/32 of the weight.
    return (b * (32 - l) + a * l) / 32;
}

uint32_t RefScale(uint32_t v, uint32_t l)
{
    // The factor stays in single precision until it is widened here. The cast then truncates, so 9
    // x 3.33 = 29.97 gives 29, not 30.
    const uint32_t scaled = static_cast<uint32_t>(static_cast<double>(v) * static_cast<double>(kKXLightFactors[l]));
    return std::min(scaled, 31u);
}

// Positions of the five-bit channels that Mix and Scale work on. In 5:6:5 green starts at bit 6,
// not 5, so its lowest bit takes no part and comes out as 0.
struct Layout {
    uint32_t code, redShift, greenShift;
};
constexpr Layout k555{kKXPixelFormat555, 10, 5};
constexpr Layout k565{kKXPixelFormat565, 11, 6};

uint16_t RefMixPixel(const Layout& l, uint32_t a, uint32_t b, uint32_t level)
{
    auto ch = [&](uint32_t shift) { return RefMix((a >> shift) & 31, (b >> shift) & 31, level) << shift; };
    return static_cast<uint16_t>(ch(l.redShift) | ch(l.greenShift) | ch(0));
}

uint16_t RefScalePixel(const Layout& l, uint32_t p, uint32_t level)
{
    auto ch = [&](uint32_t shift) { return RefScale((p >> shift) & 31, level) << shift; };
    return static_cast<uint16_t>(ch(l.redShift) | ch(l.greenShift) | ch(0));
}

// Runs first: nothing is built when the process starts.
TEST(BlendTablesStart, ZeroUntilBuilt)
{
    // These checks hold only while nothing in the process has built the tables, so this test
    // depends on running before the others.
    EXPECT_TRUE(std::all_of(std::begin(gKXFadeTable), std::end(gKXFadeTable), [](uint8_t v) { return v == 0; }));
    EXPECT_TRUE(std::all_of(std::begin(gKXMixTable), std::end(gKXMixTable), [](uint8_t v) { return v == 0; }));
    EXPECT_TRUE(std::all_of(std::begin(gKXHalfTable), std::end(gKXHalfTable), [](uint16_t v) { return v == 0; }));
    EXPECT_EQ(KXMixPixel<kKXPixelFormat565>(0xFFFF, 0xFFFF, 16), 0) << "zero tables blend to black";

    // Other layouts build only the fade table.
    for (uint32_t code : {6u, 8u, 14u, 3u, 0u}) {
        SCOPED_TRACE(code);
        EXPECT_FALSE(KXBuildBlendTables(cKXPixelFormat(code)));
    }
    EXPECT_EQ(gKXFadeTable[31 * 32 + 31], 31);
    EXPECT_TRUE(std::all_of(std::begin(gKXMixTable), std::end(gKXMixTable), [](uint8_t v) { return v == 0; }));
    EXPECT_TRUE(std::all_of(std::begin(gKXScaleTable), std::end(gKXScaleTable), [](uint8_t v) { return v == 0; }));
}

TEST(BlendTablesFade, FifteenPlusTruncatedShare)
{
    ASSERT_TRUE(KXBuildBlendTables(cKXPixelFormat(kKXPixelFormat565)));
    for (int32_t m = 0; m < 32; ++m) {
        EXPECT_EQ(gKXFadeTable[m * 32 + 0], 15) << "intensity 0 changes no light";
        EXPECT_EQ(gKXFadeTable[m * 32 + 31], m) << "intensity 31 is the map level";
        for (int32_t c = 0; c < 32; ++c) {
            // Truncated toward zero on both sides of 15.
            const double exact = 15.0 + double(c) * double(m - 15) / 31.0;
            // The offset from 15 is truncated, not the sum. For m = 0 and c = 16 the sum is 7.26,
            // which would truncate to 7, while the offset -7.74 truncates to -7 and gives 8.
            EXPECT_EQ(gKXFadeTable[m * 32 + c], static_cast<int32_t>(15 + std::trunc(exact - 15.0)));
        }
    }
    EXPECT_EQ(gKXFadeTable[0 * 32 + 16], 8) << "15 + 16 x -15 / 31 = 15 - 7.7";
    EXPECT_EQ(gKXFadeTable[31 * 32 + 16], 23) << "15 + 16 x 16 / 31 = 15 + 8.3";
}

TEST(BlendTablesMix, EveryEntryAndTheWeightedForm)
{
    ASSERT_TRUE(KXBuildBlendTables(cKXPixelFormat(kKXPixelFormat555)));
    for (uint32_t a = 0; a < 32; ++a) {
        for (uint32_t b = 0; b < 32; ++b) {
            for (uint32_t l = 0; l < 32; ++l) {
                // The first operand varies slowest and the level fastest, so a = 31, b = 0, level
                // 16 is entry (31 x 32 + 0) x 32 + 16 = 31760.
                const uint8_t entry = gKXMixTable[(a * 32 + b) * 32 + l];
                ASSERT_EQ(entry, RefMix(a, b, l));
                // The same table read as source s, destination d, weight w.
                const int32_t s = int32_t(a), d = int32_t(b), w = int32_t(l);
                // s - d can be negative, which is why the operands are signed here. The sum still
                // stays at or above 0: s = 0, d = 31, w = 31 gives 992 - 961 = 31, and the shift
                // makes that 0.
                ASSERT_EQ(entry, std::min(31, (32 * d + w * (s - d)) >> 5));
            }
            EXPECT_EQ(gKXMixTable[(a * 32 + b) * 32], b) << "level 0 is the destination";
        }
    }
    EXPECT_EQ(gKXMixTable[(31 * 32 + 0) * 32 + 31], 30) << "level 31 stops at 31/32 of the source";
    EXPECT_EQ(gKXMixTable[(31 * 32 + 0) * 32 + 16], 15);
}

TEST(BlendTablesScale, SinglePrecisionLightFactors)
{
    ASSERT_TRUE(KXBuildBlendTables(cKXPixelFormat(kKXPixelFormat565)));
    struct Case {
        uint32_t v, level, expected;
    };
    const Case cases[] = {
        {31, 0, 7},    // a quarter of 31
        {3, 0, 0},     // 0.75
        {8, 31, 31},   // quadrupled up to 31
        {7, 31, 28},
        {31, 15, 31},  // neutral
        {17, 16, 17},  // neutral too
        {10, 1, 2},    // 10 x 0.282
        {16, 9, 9},    // 16 x 0.563 = 9.008
        {9, 29, 29},   // 9 x 3.33f = 29.97
        {3, 29, 9},    // 3 x 3.33f = 9.99
        {7, 23, 13},   // 7 x 1.87 = 13.09
        {31, 13, 27},  // 31 x 0.875
        {20, 8, 10},   // 20 x 0.5
        {5, 30, 18},   // 5 x 3.67 = 18.35
    };
    for (const Case& c : cases)
        EXPECT_EQ(gKXScaleTable[c.v * 32 + c.level], c.expected) << c.v << " at level " << c.level;
    for (uint32_t v = 0; v < 32; ++v)
        for (uint32_t l = 0; l < 32; ++l)
            ASSERT_EQ(gKXScaleTable[v * 32 + l], RefScale(v, l)) << v << ", " << l;
}

TEST(BlendTablesPixel, HalfAndDoubleOnEveryValue)
{
    // Half and Double treat 5:6:5 green as a full six-bit channel, unlike Mix and Scale, so this
    // test carries channel widths of its own.
    struct Run {
        Layout layout;
        uint32_t redBits, greenBits;
    };
    for (const Run& run : {Run{k555, 5, 5}, Run{k565, 5, 6}}) {
        SCOPED_TRACE(run.layout.code);
        ASSERT_TRUE(KXBuildBlendTables(cKXPixelFormat(run.layout.code)));
        const uint32_t greenShift = 5, redShift = 5 + run.greenBits;
        const uint32_t redMax = 31, greenMax = (1u << run.greenBits) - 1;
        for (uint32_t x = 0; x < kKXPixelTableSize; ++x) {
            const uint32_t r = (x >> redShift) & redMax, g = (x >> greenShift) & greenMax, b = x & 31;
            const uint32_t half = (r >> 1) << redShift | (g >> 1) << greenShift | (b >> 1);
            // Each channel stops at its own maximum and does not carry into its neighbour: a
            // six-bit green of 40 doubles to 80 and is held at 63.
            const uint32_t twice = std::min(r * 2, redMax) << redShift | std::min(g * 2, greenMax) << greenShift |
                                   std::min(b * 2, 31u);
            ASSERT_EQ(gKXHalfTable[x], half) << x;
            ASSERT_EQ(gKXDoubleTable[x], twice) << x;
        }
    }
    // The stated half masks.
    EXPECT_EQ(gKXHalfTable[0xFFFF], (0xFFFF >> 1) & 0x7BEF);
    ASSERT_TRUE(KXBuildBlendTables(cKXPixelFormat(kKXPixelFormat555)));
    EXPECT_EQ(gKXHalfTable[0x7FFF], (0x7FFF >> 1) & 0xBDEF);
    EXPECT_EQ(gKXHalfTable[0xFFFF], gKXHalfTable[0x7FFF]) << "bit 15 of a 5:5:5 pixel is ignored";
}

// The table path against the literal channel rules, every 16-bit value as
// source and as destination.
TEST(BlendTablesPrimitives, MixAndScaleMatchTheLiteralRules)
{
    for (const Layout& l : {k555, k565}) {
        SCOPED_TRACE(l.code);
        ASSERT_TRUE(KXBuildBlendTables(cKXPixelFormat(l.code)));
        for (uint32_t v = 0; v < 65536; ++v) {
            // The multiplier is odd, so as v runs through all 16-bit values this does too, in
            // another order. The level below goes through all 32 values in every 32 steps of v.
            const uint32_t other = (v * 40503u + 12345u) & 0xFFFF;
            const uint32_t level = (v * 7u) & 31;
            // 5:5:5 pixels have bit 15 clear.
            const uint32_t a = l.code == kKXPixelFormat555 ? v & 0x7FFF : v;
            const uint32_t b = l.code == kKXPixelFormat555 ? other & 0x7FFF : other;
            uint16_t got, want;
            // The layout is a template argument and has to be a constant, hence one branch for
            // each layout instead of a single call.
            if (l.code == kKXPixelFormat555) {
                got = KXMixPixel<kKXPixelFormat555>(a, b, level);
                want = RefMixPixel(l, a, b, level);
                ASSERT_EQ(got, want) << a << " over " << b;
                ASSERT_EQ(KXMixPixel<kKXPixelFormat555>(b, a, level), RefMixPixel(l, b, a, level));
                ASSERT_EQ(KXScalePixelLevel<kKXPixelFormat555>(a, level), RefScalePixel(l, a, level));
                // The process-wide table blend gives the same.
                ASSERT_EQ(KXBlendTable555(uint16_t(a), uint16_t(b), level), got);
            } else {
                got = KXMixPixel<kKXPixelFormat565>(a, b, level);
                want = RefMixPixel(l, a, b, level);
                ASSERT_EQ(got, want) << a << " over " << b;
                ASSERT_EQ(got & 0x20, 0) << "green bit 5 is clear";
                ASSERT_EQ(KXMixPixel<kKXPixelFormat565>(b, a, level), RefMixPixel(l, b, a, level));
                const uint16_t scaled = KXScalePixelLevel<kKXPixelFormat565>(a, level);
                ASSERT_EQ(scaled, RefScalePixel(l, a, level));
                ASSERT_EQ(scaled & 0x20, 0);
                ASSERT_EQ(KXBlendTable565(uint16_t(a), uint16_t(b), level), got);
            }
        }
    }
}

TEST(BlendTablesPrimitives, MixLevelsZeroAndThirtyOne)
{
    ASSERT_TRUE(KXBuildBlendTables(cKXPixelFormat(kKXPixelFormat555)));
    EXPECT_EQ(KXMixPixel<kKXPixelFormat555>(0x7FFF, 0x1234, 0), 0x1234);
    EXPECT_EQ(KXMixPixel<kKXPixelFormat555>(0x7FFF, 0x0000, 31), (30 << 10) | (30 << 5) | 30);
    // A set bit 15 reads no channel beyond 31.
    EXPECT_EQ(KXMixPixel<kKXPixelFormat555>(0xFFFF, 0x0000, 31), (30 << 10) | (30 << 5) | 30);
    ASSERT_TRUE(KXBuildBlendTables(cKXPixelFormat(kKXPixelFormat565)));
    // Bit 5 is set in 0x1234, so even at level 0 the destination changes, to 0x1214. The 5:5:5
    // case above returns it whole.
    EXPECT_EQ(KXMixPixel<kKXPixelFormat565>(0xFFFF, 0x1234, 0), 0x1234 & ~0x20);
}

TEST(BlendTablesLevels, AlphaIntensityAndMapBytes)
{
    // The level is alpha x 32 rounded to nearest, with ties to even, and held to 0..31. Thus
    // 0.984375 gives 31.5, rounds to 32 and ends at 31. NaN counts as 0.
    const std::pair<float, uint32_t> alphas[] = {
        {0.5f, 16},   {0.0f, 0},        {1.0f, 31},      {0.96875f, 31}, {0.984375f, 31},
        {0.515625f, 16} /* 16.5 -> even */, {0.546875f, 18} /* 17.5 */,   {0.25f, 8},
        {-0.1f, 0},   {2.0f, 31},       {std::nanf(""), 0}, {std::numeric_limits<float>::infinity(), 31},
    };
    for (auto [alpha, level] : alphas)
        EXPECT_EQ(KXAlphaToLevel(alpha), level) << alpha;

    // Intensity is scaled by 31 and truncated, so 0.5 gives 15.5 and then 15. Whatever falls
    // outside 0..31 after truncation becomes 31, even below zero: -0.05 gives -1.55, then -1, then
    // 31. NaN also ends at 31, unlike for alpha.
    const std::pair<float, uint32_t> intensities[] = {
        {0.0f, 0},   {1.0f, 31},   {0.5f, 15},  {0.999f, 30}, {-0.01f, 0} /* -0.31 truncates to 0 */,
        {-0.05f, 31}, {1.01f, 31}, {2.0f, 31},  {std::nanf(""), 31},
    };
    for (auto [intensity, fade] : intensities)
        EXPECT_EQ(KXIntensityToFade(intensity), fade) << intensity;

    EXPECT_EQ(KXClampLevel(15), 15u);
    EXPECT_EQ(KXClampLevel(31), 31u);
    EXPECT_EQ(KXClampLevel(32), 31u);
    EXPECT_EQ(KXClampLevel(255), 31u);
}

}  // namespace
