/*
 * Tests 16-bit pixel blending done in three ways: float arithmetic on the packed fields, lookups
 * in the global mix and scale tables, and a fade over rows of pixels. KXSelectBlendFunctions
 * switches the global function pointers between a 5:5:5 and a 5:6:5 pair, so the selection and the
 * tables are state shared between tests. The first test depends on nothing having selected a pair
 * or filled the tables before it. Tests that fill the tables clear them again afterwards.
 */
#include "graphics/blend/pixel_blend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

#include "graphics/blend/blend_tables.h"

namespace {

// Runs first: the process starts with the 5:6:5 pair (with zero tables every
// blend is black, so the layout shows only once the tables hold values).
TEST(PixelBlendSelect, StartsWithThe565PairAndKeepsItForOtherCodes)
{
    // Copies the pointer before any selection is made, so the call below runs the function that
    // the process started with.
    uint16_t (*const start)(uint16_t, uint16_t, uint32_t) = KXBlendPixels;
    EXPECT_EQ(start(0xFFFF, 0xFFFF, 16), 0);  // zero tables: black

    // With 31 in each cell the operands and the level no longer matter, and the result shows just
    // where the channels are packed: 31 at bits 11, 6 and 0 gives 0xFFDF, 31 at bits 10, 5 and 0
    // gives 0x7FFF.
    std::fill(std::begin(gKXMixTable), std::end(gKXMixTable), uint8_t{31});
    EXPECT_EQ(KXBlendPixels(0, 0, 0), 0xFFDF);  // 5:6:5 leaves the lowest green bit 0
    // A refused code must return false and also leave the current pair in place, which the
    // repeated blend confirms. Code 14 is tried further down while 5:5:5 is active, so a refusal
    // that fell back to 5:6:5 would show.
    EXPECT_FALSE(KXSelectBlendFunctions(cKXPixelFormat(6)));
    EXPECT_FALSE(KXSelectBlendFunctions(cKXPixelFormat(8)));
    EXPECT_EQ(KXBlendPixels(0, 0, 0), 0xFFDF);
    EXPECT_TRUE(KXSelectBlendFunctions(cKXPixelFormat(5)));
    EXPECT_EQ(KXBlendPixels(0, 0, 0), 0x7FFF);
    EXPECT_FALSE(KXSelectBlendFunctions(cKXPixelFormat(14)));
    EXPECT_EQ(KXBlendPixels(0, 0, 0), 0x7FFF);
    // Ends with the 5:6:5 pair selected, as at the start, and the line after the check zeroes the
    // mix table for the tests that follow.
    EXPECT_TRUE(KXSelectBlendFunctions(cKXPixelFormat(7)));
    EXPECT_EQ(KXBlendPixels(0, 0, 0), 0xFFDF);
    std::fill(std::begin(gKXMixTable), std::end(gKXMixTable), uint8_t{0});
}

TEST(PixelBlendRound, NearestWithTiesToEven)
{
    // Ties go to the even neighbour, so 0.5 gives 0 but 1.5 gives 2, and 65535.5 goes past the
    // 16-bit range to 65536. Values too large for the result saturate at the int64_t limits, and
    // NaN gives 0.
    const std::pair<float, int64_t> cases[] = {
        {0.5f, 0},   {1.5f, 2},   {2.5f, 2},    {3.5f, 4},      {-0.5f, 0},  {-1.5f, -2}, {-2.5f, -2},
        {2.49f, 2},  {2.51f, 3},  {0.0f, 0},    {-0.0f, 0},     {31.5f, 32}, {32.5f, 32}, {-3.2f, -3},
        {65535.5f, 65536},        {1e30f, INT64_MAX},           {-1e30f, INT64_MIN},
        {std::numeric_limits<float>::quiet_NaN(), 0},           {std::numeric_limits<float>::infinity(), INT64_MAX},
    };
    for (auto [in, out] : cases)
        EXPECT_EQ(KXRoundHalfEven(in), out) << in;
}

// One weighted blend with its expected pixel; the weight is the share of colour, the rest comes
// from pixel.
struct BlendCase {
    uint16_t (*blend)(uint16_t, uint16_t, float);
    const char* name;
    uint16_t colour, pixel;
    float weight;
    uint16_t expected;
};

// These wrappers pick the overload that returns a value. It takes the colour first, whereas the
// in-place overload takes the pixel's address first and the colour second.
uint16_t Blend555(uint16_t c, uint16_t p, float w) { return KXBlend555(c, p, w); }
uint16_t Blend655(uint16_t c, uint16_t p, float w) { return KXBlend655(c, p, w); }
uint16_t Blend565(uint16_t c, uint16_t p, float w) { return KXBlend565(c, p, w); }
uint16_t Blend556(uint16_t c, uint16_t p, float w) { return KXBlend556(c, p, w); }

TEST(PixelBlendArithmetic, FieldsInPlaceRoundedTiesToEven)
{
    // Each field is weighted at its place in the word, rounded, then masked, so fractions of a
    // higher field fall into the bits below it and are cut off. White over black at 0.25 in 5:6:5:
    // red 0x3E00 masks to 0x3800, green 0x1F8 to 0x1E0, blue 7.75 rounds to 8, together 0x39E8.
    // Rounding thus shows in the lowest field.
    const BlendCase cases[] = {
        {Blend555, "555", 0x7C00, 0x0000, 0.5f, 0x3C00},   // red 15: 0x3E00 masked
        {Blend555, "555", 0x001F, 0x0000, 0.5f, 0x0010},   // 15.5 -> 16
        {Blend555, "555", 0x0001, 0x0000, 0.5f, 0x0000},   // 0.5 -> 0
        {Blend555, "555", 0x0003, 0x0000, 0.5f, 0x0002},   // 1.5 -> 2
        {Blend555, "555", 0x0005, 0x0000, 0.5f, 0x0002},   // 2.5 -> 2
        {Blend555, "555", 0x03E0, 0x0000, 0.5f, 0x01E0},   // green 496 masked to 480
        {Blend555, "555", 0x7FFF, 0x1234, 0.0f, 0x1234},   // weight 0: the pixel
        {Blend555, "555", 0x7FFF, 0x1234, 1.0f, 0x7FFF},   // weight 1: the colour
        {Blend555, "555", 0xFFFF, 0x0000, 1.0f, 0x7FFF},   // bit 15 is in no field
        {Blend565, "565", 0xFFFF, 0x0000, 0.25f, 0x39E8},  // 0x3E00, 0x1F8, 7.75
        {Blend565, "565", 0x0000, 0xFFFF, 0.25f, 0xBDF7},  // 0xBA00, 0x5E8, 23.25
        {Blend565, "565", 0xF81F, 0x07E0, 0.5f, 0x7BF0},   // 0x7C00, 0x3F0, 15.5
        {Blend655, "655", 0xFC00, 0x0000, 0.5f, 0x7C00},
        {Blend655, "655", 0x03E0, 0x0000, 0.75f, 0x02E0},  // 744 masked
        {Blend556, "556", 0x003F, 0x0000, 0.5f, 0x0020},   // 31.5 -> 32
        {Blend556, "556", 0x07C0, 0x0000, 0.5f, 0x03C0},   // 992 masked to 960
    };
    for (const BlendCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " colour 0x" << std::hex << c.colour << " pixel 0x"
                                        << c.pixel << " weight " << c.weight);
        EXPECT_EQ(c.blend(c.colour, c.pixel, c.weight), c.expected);
    }
}

TEST(PixelBlendArithmetic, InPlaceFormsAndTheChoiceByLayout)
{
    const uint16_t colours[] = {0x0000, 0xFFFF, 0x1234, 0xF81F, 0x07E0};
    const float weights[] = {0.0f, 0.1f, 0.5f, 0.77f, 1.0f};
    for (uint16_t colour : colours) {
        for (uint16_t pixel : colours) {
            for (float w : weights) {
                // The in-place form overwrites its operand, so p is reloaded from pixel before
                // each layout.
                uint16_t p = pixel;
                KXBlend555(&p, colour, w);
                EXPECT_EQ(p, KXBlend555(colour, pixel, w));
                p = pixel;
                KXBlend655(&p, colour, w);
                EXPECT_EQ(p, KXBlend655(colour, pixel, w));
                p = pixel;
                KXBlend565(&p, colour, w);
                EXPECT_EQ(p, KXBlend565(colour, pixel, w));
                p = pixel;
                KXBlend556(&p, colour, w);
                EXPECT_EQ(p, KXBlend556(colour, pixel, w));
            }
        }
    }
    // The names are overloaded; the declared pointer type selects which form is meant.
    const KXPixelBlendFunction f555 = KXBlend555, f655 = KXBlend655, f565 = KXBlend565, f556 = KXBlend556;
    EXPECT_EQ(KXGetBlendFunctionForFormat(6), f655);
    EXPECT_EQ(KXGetBlendFunctionForFormat(7), f565);
    EXPECT_EQ(KXGetBlendFunctionForFormat(8), f556);
    // Unlike KXSelectBlendFunctions, which refuses 14, this lookup gives the 5:5:5 function for
    // the other codes tried.
    for (uint32_t code : {0u, 4u, 5u, 9u, 10u, 14u})
        EXPECT_EQ(KXGetBlendFunctionForFormat(code), f555) << code;
}

// Tables as they are built: mix T[s][d][w] = (32 d + w (s - d)) >> 5, and a
// scale table that marks channel and level.
class PixelBlendTables : public testing::Test {
protected:
    void SetUp() override
    {
        // The sum equals (32 - w) d + w s, so it never goes negative before the shift. Level 31 is
        // not quite full weight: s = 31 over d = 0 gives 961 >> 5 = 30.
        for (int s = 0; s < 32; ++s)
            for (int d = 0; d < 32; ++d)
                for (int w = 0; w < 32; ++w)
                    gKXMixTable[(s * 32 + d) * 32 + w] =
                        static_cast<uint8_t>(std::min(31, (32 * d + w * (s - d)) >> 5));
        // A sum wrapped to five bits, not a real brightness scale: value 3 at level 4 gives 7, so
        // expected results can be worked out by hand.
        for (int v = 0; v < 32; ++v)
            for (int l = 0; l < 32; ++l)
                gKXScaleTable[v * 32 + l] = static_cast<uint8_t>((v + l) & 31);
    }
    // Both tables are global and outlive the fixture, so without this its values would leak into
    // later tests.
    void TearDown() override
    {
        std::fill(std::begin(gKXMixTable), std::end(gKXMixTable), uint8_t{0});
        std::fill(std::begin(gKXScaleTable), std::end(gKXScaleTable), uint8_t{0});
    }
};

// Expected values follow from the mix formula. At level 16, 31 over 0 is 496 >> 5 = 15. At level
// 31, red 31 over 0 gives 30, while blue 0 over 31 gives (992 - 961) >> 5 = 0.
TEST_F(PixelBlendTables, ThreeOperandBlendsChannelByChannel)
{
    // Weight 0 keeps the destination; 5:6:5 drops the lowest green bit.
    EXPECT_EQ(KXBlendTable565(0xFFFF, 0x1234, 0), 0x1234 & 0xFFDF);
    EXPECT_EQ(KXBlendTable555(0x7FFF, 0x1234, 0), 0x1234);
    // Weight 16, white over black: 15 in every channel.
    EXPECT_EQ(KXBlendTable565(0xFFFF, 0x0000, 16), (15 << 11) | (15 << 6) | 15);
    EXPECT_EQ(KXBlendTable555(0x7FFF, 0x0000, 16), (15 << 10) | (15 << 5) | 15);
    // Channels stay apart: red source 31 over blue destination 31, weight 31.
    EXPECT_EQ(KXBlendTable555(0x7C00, 0x001F, 31), (30 << 10) | 0 | 0);
    // Levels above 31 act as 31.
    EXPECT_EQ(KXBlendTable565(0xFFFF, 0x0000, 200), KXBlendTable565(0xFFFF, 0x0000, 31));
    // A set bit 15 of a 5:5:5 pixel does not reach the table.
    EXPECT_EQ(KXBlendTable555(0xFFFF, 0x8000, 31), KXBlendTable555(0x7FFF, 0x0000, 31));
}

TEST_F(PixelBlendTables, TwoOperandLooksUpChannelAndLevel)
{
    // red 1, green 2, blue 3 at level 4: (v + 4) & 31.
    EXPECT_EQ(KXBlendTable555((1 << 10) | (2 << 5) | 3, 4), (5 << 10) | (6 << 5) | 7);
    EXPECT_EQ(KXBlendTable565((1 << 11) | (2 << 6) | 3, 4), (5 << 11) | (6 << 6) | 7);
    // Same input with bit 5, the lowest green bit, also set: the result does not change, since
    // green is looked up by its upper five bits.
    EXPECT_EQ(KXBlendTable565((1 << 11) | (2 << 6) | (1 << 5) | 3, 4), (5 << 11) | (6 << 6) | 7);
    // Level 99 is held at 31, which keeps the index inside the row of 32 levels.
    EXPECT_EQ(KXBlendTable555(0, 99), KXBlendTable555(0, 31));

    // The selection also switches KXScalePixel, so the two-operand blend follows the same layout
    // as KXBlendPixels.
    ASSERT_TRUE(KXSelectBlendFunctions(cKXPixelFormat(5)));
    EXPECT_EQ(KXScalePixel((1 << 10) | (2 << 5) | 3, 4), (5 << 10) | (6 << 5) | 7);
    ASSERT_TRUE(KXSelectBlendFunctions(cKXPixelFormat(7)));
    EXPECT_EQ(KXScalePixel((1 << 11) | (2 << 6) | 3, 4), (5 << 11) | (6 << 6) | 7);
}

// The pixel comes before the colour here, the reverse of BlendCase.
struct FadeCase {
    uint32_t code;
    uint16_t pixel, colour;
    float weight;
    uint16_t expected;
};

TEST(PixelBlendFade, ChannelsRoundedSeparatelyAndPackedAgain)
{
    // Channels are weighted on a 0..255 scale and then cut to their field width. For black faded
    // halfway to white each channel is 128, which packs as 16, 32 and 16 in 5:6:5, or 0x8410. Both
    // products are rounded before they are added, so white on white reaches 256 and needs the
    // limit at 255.
    const FadeCase cases[] = {
        {7, 0x0000, 0xFFFF, 0.5f, 0x8410},   // 0 + round(127.5) = 128
        {7, 0xFFFF, 0x0000, 0.5f, 0x8410},   // round(127.5) + 0 = 128
        {7, 0xFFFF, 0xFFFF, 0.5f, 0xFFFF},   // 128 + 128 is held at 255
        {7, 0x1234, 0x0000, 0.0f, 0x1234},   // weight 0 keeps the pixel
        {7, 0x1234, 0xABCD, 1.0f, 0xABCD},   // weight 1 gives the colour
        {5, 0x7FFF, 0x0000, 0.25f, 0x5EF7},  // round(191.25) = 191 -> 23
        {5, 0xFFFF, 0x0000, 0.0f, 0x7FFF},   // bit 15 is not kept
        {6, 0xFC00, 0x0000, 0.5f, 0x8000},   // 128 -> 32 of six bits
        {8, 0x003F, 0x0000, 0.5f, 0x0020},
        {9, 0x0001, 0x0000, 0.0f, 0x0001},   // taken as 5:5:6: bit 0 is blue
        {10, 0x8000, 0x0000, 0.0f, 0x8000},  // taken as 5:5:6: bit 15 is red
        {7, 0x0000, 0xFFFF, 2.0f, 0xFFFF},   // out-of-range weights stay within a channel
        {7, 0x0000, 0xFFFF, -1.0f, 0x0000},
    };
    for (const FadeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " pixel 0x" << std::hex << c.pixel << " colour 0x"
                                        << c.colour << " weight " << c.weight);
        uint16_t p = c.pixel;
        // A single pixel is passed as an area of one by one with a row step of 2 bytes.
        KXFadeRows16(&p, 2, 1, 1, c.code, c.colour, c.weight);
        EXPECT_EQ(p, c.expected);
    }
}

TEST(PixelBlendFade, OnlyTheAreaChanges)
{
    std::vector<uint16_t> pixels(4 * 3, 0xFFFF);
    // The row step is in bytes: 8 is one row of four 16-bit pixels. Starting at column 1, a two by
    // two area covers indices 1, 2, 5 and 6; the columns on both sides and the last row must stay
    // white.
    KXFadeRows16(pixels.data() + 1, 8, 2, 2, 7, 0x0000, 0.5f);
    const std::vector<uint16_t> expected = {0xFFFF, 0x8410, 0x8410, 0xFFFF, 0xFFFF, 0x8410,
                                            0x8410, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
    EXPECT_EQ(pixels, expected);
}

}  // namespace
