// Weighted sprite draws: the weights of every mode, maps over the image and
// over rectangles of their own, the zooms and their odd-size rules, the
// clipping entries, and what happens when maps cannot be used.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "graphics/sprites/rle_draw.h"
#include "graphics/sprites/rle_image.h"
#include "tests/graphics/sprites/sprite_test_support.h"

namespace {

using travonel_test::BufferLockLog;
using travonel_test::cBlock;
using travonel_test::cGrid;
using travonel_test::cSpriteTarget;
using travonel_test::EncodeGrid;
using travonel_test::Hold;
using travonel_test::MakeMap;
using travonel_test::MakeTarget;
using travonel_test::RandomGrid;
using travonel_test::RefBlend;
using travonel_test::RefDraw;
using travonel_test::RefPut;
using travonel_test::RefZoom;

// Full red and blue with no green in the 5-6-5 layout. It is the key colour of the hand-written
// images, so a pixel of this value must leave the target as it was.
constexpr uint16_t K = 0xF81F;
// The usual background: red 16, green 32, blue 16. Each channel lies mid-range, so mixing in a
// channel at 0 or at full visibly moves it. The green value is even, which matters because blends
// clear the lowest green bit.
constexpr uint16_t F = 0x8410;
// Red, green, blue and white at full strength. A, B and C fill one channel each, so a weight or
// map byte taken from the wrong pixel shows up in a different channel.
constexpr uint16_t A = 0xF800, B = 0x07E0, C = 0x001F, D = 0xFFFF;

// The initialiser runs before main, so the environment is registered before the first test starts.
// GoogleTest takes ownership of the pointer, so it must not be deleted here.
const testing::Environment* const kTables = testing::AddGlobalTestEnvironment(new travonel_test::cBlendTablesEnvironment);

// A target filled with F (or fill) and locked for pixel work.
cKXCounted<cSpriteTarget> LockedTarget(uint32_t width, uint32_t height, uint16_t fill = F)
{
    return travonel_test::MakeLockedTarget(width, height, fill);
}

// The expected picture of a target that no draw has touched. Its default value must stay the same
// as that of LockedTarget, since the failure tests compare the two.
std::vector<uint16_t> Filled(uint32_t width, uint32_t height, uint16_t value = F)
{
    return travonel_test::FilledPixels(width, height, value);
}

// ---------------------------------------------------------------------------
// Weights.

TEST(RleWeightTest, OpacityIsTruncatedThirtyFirsts)
{
    // The product with 31 is cut, not rounded: 0.99 gives 30.69 and so 30, 0.03 gives 0.93 and so
    // 0. The 1e-6 keeps the product for 2/31 from landing just under 2 through float error.
    // Negative values and NAN end at 0, large values and infinity at 31.
    const std::pair<float, uint32_t> cases[] = {
        {1.0f, 31}, {0.5f, 15}, {0.0f, 0}, {0.99f, 30}, {0.03f, 0}, {2.0f / 31.0f + 1e-6f, 2},
        {-0.5f, 0}, {7.0f, 31}, {NAN, 0}, {INFINITY, 31},
    };
    for (const auto& [opacity, weight] : cases)
        EXPECT_EQ(KXOpacityWeight(opacity), weight) << opacity;
}

TEST(RleWeightTest, ScaledMapBytesRoundHalfToEven)
{
    // This factor spreads the whole byte range over the weights: 255 becomes 31 and 128 becomes
    // 15.56, rounded to 16. The rows with 0.5 test the ties: 1.5 and 2.5 both give 2, 3.5 gives 4,
    // and 30.5 gives 30. 63 x 0.5 would round to 32 and is held at 31.
    const float f = 31.0f / 255.0f;
    struct Case {
        uint8_t byte;
        float factor;
        uint32_t weight;
    } cases[] = {
        {255, f, 31}, {128, f, 16}, {0, f, 0}, {1, 0.5f, 0}, {3, 0.5f, 2}, {5, 0.5f, 2}, {7, 0.5f, 4},
        {255, 1.0f, 31}, {200, -1.0f, 0}, {10, NAN, 0}, {31, 1.0f, 31}, {61, 0.5f, 30}, {63, 0.5f, 31},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KXScaledMapWeight(c.byte, c.factor), c.weight) << int(c.byte) << " x " << c.factor;
    // Against the nearest-integer rule of the machine.
    for (uint32_t byte = 0; byte < 256; ++byte) {
        // nearbyint follows the current rounding mode, which by default is to nearest with ties to
        // even. The product is formed in double, so the expected value does not repeat the float
        // arithmetic under test.
        const double exact = std::nearbyint(double(byte) * double(f));
        EXPECT_EQ(KXScaledMapWeight(uint8_t(byte), f), uint32_t(std::min(exact, 31.0)));
    }
}

TEST(RleWeightTest, TwoMapsMultiplyInThirtySeconds)
{
    // The product is shifted right by five: 31 x 31 = 961 gives 30, so two full maps never reach
    // weight 31.
    EXPECT_EQ(KXTwoMapWeight(31, 31), 30u);
    EXPECT_EQ(KXTwoMapWeight(0, 31), 0u);
    EXPECT_EQ(KXTwoMapWeight(31, 0), 0u);
    // 256 >> 5 is 8, a quarter of the scale for two maps at about half.
    EXPECT_EQ(KXTwoMapWeight(16, 16), 8u);
    // 255 x 255 = 65025, and shifting by five leaves 2032. Without the limit this would index far
    // past the last weight.
    EXPECT_EQ(KXTwoMapWeight(255, 255), 31u);  // limited: the table has 32 weights
}

// ---------------------------------------------------------------------------
// Single pixels of each mode.

// A 1 x 1 image of pixel p drawn over one destination pixel d.
struct cOnePixel {
    // Members are destroyed in reverse order, so the image goes before the block it was given.
    // Keep the block declared first; the constructor also needs it encoded before Hold runs.
    cBlock block;
    cKXRLEImage image;
    cKXCounted<cSpriteTarget> target;
    // Right and bottom are exclusive, so this covers the single pixel. The point form of the
    // entries takes a top-left corner instead of a second rectangle.
    const cKXRect src{0, 0, 1, 1};
    const int32_t point[2] = {0, 0};

    // The image is encoded with K as its key, so p must differ from K or nothing is drawn and
    // Result returns d.
    cOnePixel(uint16_t p, uint16_t d) : block(EncodeGrid({1, 1, {p}}, K)), target(LockedTarget(1, 1, d))
    {
        Hold(image, block);
    }
    uint16_t Result() { return target->At16(0, 0); }
};

TEST(RleWeightedTest, OpacityMixesByItsWeight)
{
    // Cyan has no red and A has only red, so the red of the result comes from the image alone and
    // green and blue from the target alone. At weight 31 red becomes 31 x 31 / 32, cut to 30,
    // which is 0xF000.
    const uint16_t cyan = 0x07FF;
    const std::pair<float, uint16_t> cases[] = {
        {1.0f, 0xF000},  // 30/32 of red: the source is never reached exactly
        {0.5f, RefBlend(A, cyan, 15)},
        {0.0f, 0x07DF},  // the destination, with its lowest green bit 0
    };
    for (const auto& [opacity, expected] : cases) {
        cOnePixel one(A, cyan);
        EXPECT_TRUE(one.image.BlitTranslucent(one.target.Get(), opacity, &one.src, one.point, nullptr));
        EXPECT_EQ(one.Result(), expected) << opacity;
    }
}

TEST(RleWeightedTest, HalfWeightOfWhiteOverBlackIsFifteenPerChannel)
{
    cOnePixel one(D, 0x0000);
    // Weight 16 of 32 on a full channel gives 31 x 16 / 32 = 15.5, which is cut to 15.
    auto map = MakeMap(1, 1, {16});
    EXPECT_TRUE(one.image.BlitAlphaMap(one.target.Get(), map.Get(), &one.src, one.point, nullptr));
    // Green is expected as a five-bit 15 shifted by 6 instead of 5, which reads as 30 in the
    // six-bit field: the lowest green bit stays 0 after a blend.
    EXPECT_EQ(one.Result(), (15 << 11) | (15 << 6) | 15);
}

TEST(RleWeightedTest, MapBytesAboveThirtyOneCountAsThirtyOne)
{
    // The bytes are limited, not masked or scaled. Keeping just the low five bits would turn 32
    // into weight 0 and 100 into weight 4, so those two values tell the rules apart; 255 would
    // give 31 either way.
    for (const uint8_t byte : {uint8_t(32), uint8_t(100), uint8_t(255)}) {
        cOnePixel one(A, B);
        auto map = MakeMap(1, 1, {byte});
        EXPECT_TRUE(one.image.BlitAlphaMap(one.target.Get(), map.Get(), &one.src, one.point, nullptr));
        EXPECT_EQ(one.Result(), RefBlend(A, B, 31)) << int(byte);
    }
}

TEST(RleWeightedTest, ScaledMapByteGivesItsRoundedWeight)
{
    const float f = 31.0f / 255.0f;
    // With this factor 128 stands for about half: 128 x 31 / 255 = 15.56, so weight 16. The plain
    // map draw would take the same byte as 31.
    for (const auto& [byte, weight] : {std::pair<uint8_t, uint32_t>{255, 31}, {128, 16}, {0, 0}}) {
        cOnePixel one(A, B);
        auto map = MakeMap(1, 1, {byte});
        EXPECT_TRUE(one.image.BlitAlphaMapScaled(one.target.Get(), map.Get(), f, &one.src, one.point, nullptr));
        EXPECT_EQ(one.Result(), RefBlend(A, B, weight)) << int(byte);
    }
}

TEST(RleWeightedTest, SelfBlendWeighsByTheBlueChannel)
{
    // Blue 0: weight 0, the destination keeps its channels.
    cOnePixel none(A, 0x07DF);
    EXPECT_TRUE(none.image.BlitSelfBlend(none.target.Get(), &none.src, none.point, nullptr));
    EXPECT_EQ(none.Result(), 0x07DF);
    // The low five bits of the image pixel serve as its weight, so no map is passed: 0xF80A & 31
    // is 10.
    const uint16_t pixel = 0xF80A;  // blue 10
    cOnePixel some(pixel, B);
    EXPECT_TRUE(some.image.BlitSelfBlend(some.target.Get(), &some.src, some.point, nullptr));
    EXPECT_EQ(some.Result(), RefBlend(pixel, B, 10));
}

TEST(RleWeightedTest, TwoMapBytesOfThirtyOneGiveThirty)
{
    cOnePixel one(A, B);
    auto a = MakeMap(1, 1, {31}, "mapA");
    auto b = MakeMap(1, 1, {31}, "mapB");
    // The first rectangle picks the image pixels and also the place in map A; the second one picks
    // the place in map B. Both are the same single pixel here. The weight is (31 x 31) >> 5 = 30.
    EXPECT_TRUE(one.image.BlitTwoMaps(one.target.Get(), a.Get(), b.Get(), &one.src, &one.src, one.point, nullptr));
    EXPECT_EQ(one.Result(), RefBlend(A, B, 30));
    cOnePixel zero(A, 0x07DF);
    // One zero byte is enough to bring the weight to 0, whatever the other map holds.
    auto nothing = MakeMap(1, 1, {0}, "mapB");
    EXPECT_TRUE(zero.image.BlitTwoMaps(zero.target.Get(), a.Get(), nothing.Get(), &zero.src, &zero.src, zero.point,
                                       nullptr));
    EXPECT_EQ(zero.Result(), 0x07DF);
}

TEST(RleWeightedTest, TintedDrawIgnoresWhatTheTargetHeld)
{
    const cGrid grid{3, 1, {A, K, C}};
    cBlock block = EncodeGrid(grid, K);
    cKXRLEImage image;
    Hold(image, block);
    const cKXRect src{0, 0, 3, 1};
    const int32_t point[2] = {0, 0};
    const uint16_t tint = 0x39E7;
    // The drawn pixels must come out the same over all three fills, because the tint takes the
    // destination's place in the blend. The keyed middle pixel is the exception and keeps the
    // fill.
    for (const uint16_t under : {uint16_t(0x0000), uint16_t(0xFFFF), uint16_t(0x1234)}) {
        auto target = LockedTarget(3, 1, under);
        // The tint's upper sixteen bits are set to show that they have no effect; the expected
        // colours use the low half alone, at the fixed weight 15.
        EXPECT_TRUE(image.BlitTinted(target.Get(), 0xABCD0000u | tint, &src, point, nullptr));
        EXPECT_EQ(target->Pixels(), (std::vector<uint16_t>{RefBlend(A, tint, 15), under, RefBlend(C, tint, 15)}));
    }
}

TEST(RleWeightedTest, TransparentPixelStillStepsOverItsMapByte)
{
    // A keyed span A K B over map bytes 5, 31, 20: B takes 20, not 31.
    cBlock block = EncodeGrid({3, 1, {A, K, B}}, K);
    cKXRLEImage image;
    Hold(image, block);
    auto map = MakeMap(3, 1, {5, 31, 20});
    auto target = LockedTarget(3, 1);
    const cKXRect src{0, 0, 3, 1};
    const int32_t point[2] = {0, 0};
    EXPECT_TRUE(image.BlitAlphaMap(target.Get(), map.Get(), &src, point, nullptr));
    EXPECT_EQ(target->Pixels(), (std::vector<uint16_t>{RefBlend(A, F, 5), F, RefBlend(B, F, 20)}));
}

TEST(RleWeightedTest, ZoomBlendsEveryDestinationPixelOnItsOwn)
{
    cBlock block = EncodeGrid({1, 1, {A}}, K);
    cKXRLEImage image;
    Hold(image, block);
    auto target = LockedTarget(2, 2);
    // The four destination pixels differ, so blending once and copying the result over the 2 x 2
    // block would fail. All four share one image pixel and one map byte, so they must share weight
    // 12 as well.
    const std::vector<uint16_t> under = {0x0000, 0xFFFF, 0x07E0, 0x001F};
    target->SetPixels(under);
    auto map = MakeMap(1, 1, {12});
    const cKXRect src{0, 0, 1, 1};
    const cKXRect dst{0, 0, 2, 2};
    EXPECT_TRUE(image.ZoomAlphaMapUnclipped(target.Get(), map.Get(), &src, &dst));
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(target->Pixels()[i], RefBlend(A, under[i], 12));
}

TEST(RleWeightedTest, KeyTestUsesTheLowSixteenBitsOfTheKeyValue)
{
    cBlock block = EncodeGrid({3, 1, {A, K, B}}, K);
    cKXRLEImage image;
    Hold(image, block);
    // The key now has a bit above the pixel range. Comparing it whole with a 16-bit pixel would
    // find no match, and the middle pixel would be drawn in K instead of staying F.
    image.SetColorKey(0x10000u | K);
    auto target = LockedTarget(3, 1);
    const cKXRect src{0, 0, 3, 1};
    const int32_t point[2] = {0, 0};
    EXPECT_TRUE(image.BlitTranslucent(target.Get(), 1.0f, &src, point, nullptr));
    EXPECT_EQ(target->Pixels(), (std::vector<uint16_t>{RefBlend(A, F, 31), F, RefBlend(B, F, 31)}));
}

TEST(RleWeightedTest, FiveFiveFiveBlendWhenThatLayoutIsChosen)
{
    // The tables and the chosen blend functions are state shared by the whole test program. Both
    // must be switched before the draw: the tables and the functions have to agree on the layout.
    ASSERT_TRUE(KXBuildBlendTables(cKXPixelFormat(kKXPixelFormat555)));
    ASSERT_TRUE(KXSelectBlendFunctions(cKXPixelFormat(kKXPixelFormat555)));
    // Full red and full green in 5-5-5. Read as 5-6-5, 0x7C00 would be red 15 with green 32, so a
    // blend in the wrong layout gives another result.
    const uint16_t red = 0x7C00, green = 0x03E0;
    cOnePixel one(red, green);
    EXPECT_TRUE(one.image.BlitTranslucent(one.target.Get(), 0.5f, &one.src, one.point, nullptr));
    const uint16_t result = one.Result();
    // Goes back to 5-6-5 as soon as the pixel is read, since the other tests expect values in that
    // layout. The comparison below works on the saved result and does not depend on the active
    // tables.
    ASSERT_TRUE(KXBuildBlendTables(cKXPixelFormat(kKXPixelFormat565)));
    ASSERT_TRUE(KXSelectBlendFunctions(cKXPixelFormat(kKXPixelFormat565)));
    // Opacity 0.5 gives 15.5, cut to weight 15. The last argument asks the reference for the 5-5-5
    // blend.
    EXPECT_EQ(result, RefBlend(red, green, 15, true));
}

// ---------------------------------------------------------------------------
// Every mode against the reference.

struct cMaps {
    // Map A is addressed by image coordinates or through aRect, depending on the mode; map B goes
    // through bRect in every mode that uses it.
    cKXCounted<cSpriteTarget> a, b;
    cKXRect aRect, bRect;  // where the maps lie for a map rectangle
    // The same bytes the map buffers were made from, row by row. The expected weights are read
    // from here, so working them out adds no locks to the maps.
    std::vector<uint8_t> aBytes, bBytes;
    uint32_t aWidth = 0, bWidth = 0;
};

using DrawCall = std::function<bool(cKXRLEImage&, cKXBuffer*, cMaps&, const cKXRect&, const cKXRect&)>;

// One row of the table in Modes. It pairs the draw under test with a separate rule for its
// weights, so the expected picture is worked out without the code being tested.
struct cMode {
    std::string name;
    bool zoom;
    bool oddSizes;  // the unclipped zoom follows the odd-size rules
    DrawCall call;
    // The weight of image pixel (x, y) of value p, for a source rectangle at (sx, st).
    std::function<uint32_t(const cMaps&, uint16_t p, int64_t x, int64_t y, int64_t sx, int64_t st)> weight;
    // When set, the fixed tint replaces the destination pixel as the second colour of the blend.
    bool tint = false;
};

// There is no bounds check: callers must pass coordinates inside the map. The test keeps to this
// by making the maps larger than the image by the greatest rectangle offset.
uint8_t MapByte(const std::vector<uint8_t>& bytes, uint32_t width, int64_t x, int64_t y)
{
    return bytes[size_t(y) * width + size_t(x)];
}

std::vector<cMode> Modes()
{
    // Map bytes go up to 40 in the reference test, and 40 x 0.37 = 14.8 rounds to 15, so these
    // rounds exercise the rounding and not the limit at 31.
    const float factor = 0.37f;
    // Works out at weight 18: 0.61 x 31 is 18.91, and the fraction is cut.
    const float opacity = 0.61f;
    // Must be the same value as kTint in the reference test, which works out the expected colours
    // from its own constant.
    const uint32_t tint = 0x5AC3;
    // The map lies over the whole image, so its byte is found by the image pixel itself, even when
    // the source rectangle starts further in.
    auto overImage = [](const cMaps& m, uint16_t, int64_t x, int64_t y, int64_t, int64_t) {
        return std::min<uint32_t>(31, MapByte(m.aBytes, m.aWidth, x, y));
    };
    // The offset within the source rectangle is added to the map rectangle's corner. With sx = 2
    // and aRect.left = 3, image column 4 reads map column 5.
    auto overRect = [](const cMaps& m, uint16_t, int64_t x, int64_t y, int64_t sx, int64_t st) {
        return std::min<uint32_t>(31, MapByte(m.aBytes, m.aWidth, m.aRect.left + x - sx, m.aRect.top + y - st));
    };
    auto scaled = [factor](const cMaps& m, uint16_t, int64_t x, int64_t y, int64_t, int64_t) {
        return uint32_t(std::min(31.0, std::nearbyint(double(MapByte(m.aBytes, m.aWidth, x, y)) * double(factor))));
    };
    // Cuts the fraction, where the scaled map above rounds it. The two rules must not be merged.
    auto constant = [opacity](const cMaps&, uint16_t, int64_t, int64_t, int64_t, int64_t) {
        return uint32_t(double(opacity) * 31.0);
    };
    auto self = [](const cMaps&, uint16_t p, int64_t, int64_t, int64_t, int64_t) { return uint32_t(p & 31); };
    // The raw bytes are multiplied and the limit comes last. For 40 and 20 this gives 800 >> 5 =
    // 25; limiting 40 to 31 first would give 620 >> 5 = 19.
    auto two = [](const cMaps& m, uint16_t, int64_t x, int64_t y, int64_t sx, int64_t st) {
        const uint32_t a = MapByte(m.aBytes, m.aWidth, x, y);
        const uint32_t b = MapByte(m.bBytes, m.bWidth, m.bRect.left + x - sx, m.bRect.top + y - st);
        return std::min<uint32_t>(31, (a * b) >> 5);
    };
    auto fifteen = [](const cMaps&, uint16_t, int64_t, int64_t, int64_t, int64_t) { return 15u; };
    // The lambdas capture factor, opacity and tint by value because they outlive this function.
    // The two zooms without a map have oddSizes false: an odd destination size gives their
    // unclipped forms no ratio, so the test must hand them exact multiples.
    return {
        {"alpha map", false, false,
         [](cKXRLEImage& i, cKXBuffer* t, cMaps& m, const cKXRect& s, const cKXRect& d) {
             return i.BlitAlphaMapUnclipped(t, m.a.Get(), &s, &d);
         },
         overImage},
        {"zoomed alpha map", true, true,
         [](cKXRLEImage& i, cKXBuffer* t, cMaps& m, const cKXRect& s, const cKXRect& d) {
             return i.ZoomAlphaMapUnclipped(t, m.a.Get(), &s, &d);
         },
         overImage},
        {"alpha map rectangle", false, false,
         [](cKXRLEImage& i, cKXBuffer* t, cMaps& m, const cKXRect& s, const cKXRect& d) {
             return i.BlitAlphaMapRectUnclipped(t, m.a.Get(), &s, &m.aRect, &d);
         },
         overRect},
        {"zoomed alpha map rectangle", true, true,
         [](cKXRLEImage& i, cKXBuffer* t, cMaps& m, const cKXRect& s, const cKXRect& d) {
             return i.ZoomAlphaMapRectUnclipped(t, m.a.Get(), &s, &m.aRect, &d);
         },
         overRect},
        {"translucent", false, false,
         [opacity](cKXRLEImage& i, cKXBuffer* t, cMaps&, const cKXRect& s, const cKXRect& d) {
             return i.BlitTranslucentUnclipped(t, opacity, &s, &d);
         },
         constant},
        {"zoomed translucent", true, false,
         [opacity](cKXRLEImage& i, cKXBuffer* t, cMaps&, const cKXRect& s, const cKXRect& d) {
             return i.ZoomTranslucentUnclipped(t, opacity, &s, &d);
         },
         constant},
        {"scaled alpha map", false, false,
         [factor](cKXRLEImage& i, cKXBuffer* t, cMaps& m, const cKXRect& s, const cKXRect& d) {
             return i.BlitAlphaMapScaledUnclipped(t, m.a.Get(), factor, &s, &d);
         },
         scaled},
        {"zoomed scaled alpha map", true, true,
         [factor](cKXRLEImage& i, cKXBuffer* t, cMaps& m, const cKXRect& s, const cKXRect& d) {
             return i.ZoomAlphaMapScaledUnclipped(t, m.a.Get(), factor, &s, &d);
         },
         scaled},
        {"self blend", false, false,
         [](cKXRLEImage& i, cKXBuffer* t, cMaps&, const cKXRect& s, const cKXRect& d) {
             return i.BlitSelfBlendUnclipped(t, &s, &d);
         },
         self},
        {"tinted", false, false,
         [tint](cKXRLEImage& i, cKXBuffer* t, cMaps&, const cKXRect& s, const cKXRect& d) {
             return i.BlitTintedUnclipped(t, tint, &s, &d);
         },
         fifteen, true},
        {"zoomed tinted", true, false,
         [tint](cKXRLEImage& i, cKXBuffer* t, cMaps&, const cKXRect& s, const cKXRect& d) {
             return i.ZoomTintedUnclipped(t, tint, &s, &d);
         },
         fifteen, true},
        {"two maps", false, false,
         [](cKXRLEImage& i, cKXBuffer* t, cMaps& m, const cKXRect& s, const cKXRect& d) {
             return i.BlitTwoMapsUnclipped(t, m.a.Get(), m.b.Get(), &s, &m.bRect, &d);
         },
         two},
        {"zoomed two maps", true, true,
         [](cKXRLEImage& i, cKXBuffer* t, cMaps& m, const cKXRect& s, const cKXRect& d) {
             return i.ZoomTwoMapsUnclipped(t, m.a.Get(), m.b.Get(), &s, &m.bRect, &d);
         },
         two},
    };
}

TEST(RleWeightedTest, EveryModeMatchesTheReference)
{
    // Repeats the tint in Modes; changing one without the other makes both tinted modes fail.
    constexpr uint32_t kTint = 0x5AC3;
    // The seed is fixed and values are reduced with %, not with a distribution, so the rounds
    // repeat on every platform. One generator serves all modes in turn: an added or removed call
    // changes every later round.
    std::mt19937 random(41);
    for (const cMode& mode : Modes()) {
        for (int round = 0; round < 120; ++round) {
            SCOPED_TRACE(testing::Message() << mode.name << ", round " << round);
            const uint32_t w = 1 + random() % 12, h = 1 + random() % 9;
            // Any 16-bit value may be the key, so the draws cannot rely on the usual K.
            const uint16_t key = uint16_t(random());
            cBlock block = EncodeGrid(RandomGrid(random, w, h, key), key);
            cKXRLEImage image;
            Hold(image, block);

            // Maps: A over the image, or (for a map rectangle) larger with the
            // rectangle somewhere inside; B always over a rectangle of its own.
            // Bytes up to 40, so some lie above 31.
            cMaps maps;
            auto bytes = [&](uint32_t count) {
                std::vector<uint8_t> out(count);
                for (uint8_t& b : out)
                    b = uint8_t(random() % 41);
                return out;
            };
            // The extra columns and rows are the room for the rectangle to move: ax is at most 4
            // and ay at most 3, so aRect still fits when the source is the whole image. Map B has
            // 3 and 4 to match bx and by. These sizes and the offsets below must change together.
            maps.aWidth = w + 4;
            const uint32_t aHeight = h + 3;
            maps.aBytes = bytes(maps.aWidth * aHeight);
            maps.a = travonel_test::MakeMap(maps.aWidth, aHeight, maps.aBytes, "mapA");
            maps.bWidth = w + 3;
            const uint32_t bHeight = h + 4;
            maps.bBytes = bytes(maps.bWidth * bHeight);
            maps.b = travonel_test::MakeMap(maps.bWidth, bHeight, maps.bBytes, "mapB");

            // The corner lies inside the image and the size is taken from what remains, at least
            // 1, so the source is neither empty nor over the edge. For w = 5 and sx = 3 the width
            // is 1 or 2.
            const int32_t sx = int32_t(random() % w), st = int32_t(random() % h);
            const int32_t sw = 1 + int32_t(random() % (w - uint32_t(sx))), sh = 1 + int32_t(random() % (h - uint32_t(st)));
            const cKXRect src{sx, st, sx + sw, st + sh};
            const int32_t ax = int32_t(random() % 5), ay = int32_t(random() % 4);
            maps.aRect = {ax, ay, ax + sw, ay + sh};
            const int32_t bx = int32_t(random() % 4), by = int32_t(random() % 5);
            maps.bRect = {bx, by, bx + sw, by + sh};

            int32_t dw = sw, dh = sh;
            if (mode.zoom) {
                // Every third round zooms by 4 and the others by 2.
                const int32_t z = round % 3 == 0 ? 4 : 2;
                // The multiple is even, so adding 1 gives an odd size. Three source columns at 1:2
                // become 6 or 7 columns. Width and height get their extra pixel independently,
                // which covers all four combinations.
                dw = z * sw + (mode.oddSizes ? int32_t(random() % 2) : 0);
                dh = z * sh + (mode.oddSizes ? int32_t(random() % 2) : 0);
            }
            // Leaves room for the largest offsets, dx = 3 and dy = 2, so the destination lies
            // within the target as the unclipped forms require. The spare pixels around it catch
            // writes outside the rectangle.
            const uint32_t tw = uint32_t(dw) + 3, th = uint32_t(dh) + 2;
            const int32_t dx = int32_t(random() % 4), dy = int32_t(random() % 3);
            const cKXRect dst{dx, dy, dx + dw, dy + dh};

            auto target = LockedTarget(tw, th);
            // Copied from the target to get the right number of pixels. Random values then replace
            // the fill in both, so a wrong read of the destination shows and both pictures start
            // equal.
            std::vector<uint16_t> expected = target->Pixels();
            for (uint16_t& p : expected)
                p = uint16_t(random());
            target->SetPixels(expected);

            // The reference calls this for a pixel it draws, with the image value, its image
            // coordinates and the colour underneath. The coordinates are those of the image and
            // not of the source rectangle, hence the corner passed along to weight.
            const RefPut put = [&](uint16_t p, int64_t x, int64_t y, uint16_t d) {
                const uint32_t weight = mode.weight(maps, p, x, y, src.left, src.top);
                return RefBlend(p, mode.tint ? uint16_t(kTint) : d, weight);
            };
            if (mode.zoom)
                RefZoom(block, key, src, dst, expected, tw, put, true, mode.oddSizes);
            else
                RefDraw(block, key, false, src, dst, expected, tw, put, true);

            EXPECT_TRUE(mode.call(image, target.Get(), maps, src, dst));
            EXPECT_EQ(target->Pixels(), expected);
            EXPECT_TRUE(target->GuardsIntact());
            // The draw locks the maps itself, so both counts must be back at 0 afterwards.
            EXPECT_EQ(maps.a->mLocks, 0);
            EXPECT_EQ(maps.b->mLocks, 0);
        }
    }
}

// ---------------------------------------------------------------------------
// Entries.

TEST(RleWeightedTest, PointEntryClipsAndTheMapRectangleFollows)
{
    // The image drawn at x = -k: the clip moves the source's left edge and
    // the map rectangle's by k, so every drawn pixel keeps its map byte.
    const cGrid grid{4, 2, {A, B, C, D, D, C, B, A}};
    cBlock block = EncodeGrid(grid, K);
    cKXRLEImage image;
    Hold(image, block);
    // The rectangle's eight bytes all differ and a border of zeros surrounds them. A shift by one
    // column or row therefore gives another weight, or weight 0 at the edge.
    const std::vector<uint8_t> bytes = {0, 0, 0, 0, 0, 0,  //
                                        0, 3, 7, 11, 15, 0,  //
                                        0, 19, 23, 27, 31, 0};
    auto map = MakeMap(6, 3, bytes);
    const cKXRect src{0, 0, 4, 2};
    const cKXRect mapRect{1, 1, 5, 3};
    for (int32_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        auto target = LockedTarget(4, 2);
        const int32_t point[2] = {-k, 0};
        EXPECT_TRUE(image.BlitAlphaMapRect(target.Get(), map.Get(), &src, &mapRect, point, nullptr));
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 4; ++x) {
                // With k = 1, target column 0 shows image column 1, whose byte in the first row is
                // bytes[6 + 2] = 7, as it would be without clipping. The last k columns have no
                // image pixel and keep F.
                const int32_t ix = x + k;  // image column at target column x
                const uint16_t expected = ix < 4 ? RefBlend(grid.At(uint32_t(ix), uint32_t(y)), F,
                                                            bytes[size_t(1 + y) * 6 + size_t(1 + ix)])
                                                 : F;
                EXPECT_EQ(target->At16(uint32_t(x), uint32_t(y)), expected) << x << ", " << y;
            }
    }
}

TEST(RleWeightedTest, TwoMapEntryMovesMapB)
{
    const cGrid grid{3, 1, {A, B, C}};
    cBlock block = EncodeGrid(grid, K);
    cKXRLEImage image;
    Hold(image, block);
    auto a = MakeMap(3, 1, {31, 31, 31}, "mapA");
    auto b = MakeMap(5, 1, {1, 9, 17, 25, 31}, "mapB");
    const cKXRect src{0, 0, 3, 1};
    const cKXRect bRect{2, 0, 5, 1};
    // The clip cuts one column off the left, so map B's rectangle must start at column 3 instead
    // of 2. B then takes byte 25 and C byte 31; without the move they would take 17 and 25.
    const cKXRect clip{1, 0, 3, 1};
    auto target = LockedTarget(3, 1);
    const int32_t point[2] = {0, 0};
    EXPECT_TRUE(image.BlitTwoMaps(target.Get(), a.Get(), b.Get(), &src, &bRect, point, &clip));
    // The weight for B is 775 >> 5 = 24. Column 0 lies outside the clip and stays F.
    EXPECT_EQ(target->Pixels(), (std::vector<uint16_t>{F, RefBlend(B, F, (31 * 25) >> 5), RefBlend(C, F, 30)}));
}

TEST(RleWeightedTest, EvenZoomsLeaveAnOddLastColumnAndRow)
{
    cBlock block = EncodeGrid({2, 2, {A, B, C, D}}, K);
    cKXRLEImage image;
    Hold(image, block);
    const cKXRect src{0, 0, 2, 2};
    // Five is one more than twice the source size. These entries draw the even 4 x 4 part at 1:2
    // and leave the fifth column and row alone.
    const cKXRect dst{0, 0, 5, 5};
    using Call = std::function<bool(cKXBuffer*)>;
    const std::pair<const char*, Call> entries[] = {
        {"translucent", [&](cKXBuffer* t) { return image.ZoomTranslucent(t, 1.0f, &src, &dst, nullptr); }},
        {"tinted", [&](cKXBuffer* t) { return image.ZoomTinted(t, 0x1234, &src, &dst, nullptr); }},
    };
    for (const auto& [name, call] : entries) {
        SCOPED_TRACE(name);
        auto target = LockedTarget(6, 6);
        EXPECT_TRUE(call(target.Get()));
        // Compares two truths: a pixel equals F exactly when it lies outside the 4 x 4 part. This
        // needs colours whose blends do not happen to give F, so keep that in mind when changing
        // the image or the tint.
        for (uint32_t y = 0; y < 6; ++y)
            for (uint32_t x = 0; x < 6; ++x)
                EXPECT_EQ(target->At16(x, y) == F, x >= 4 || y >= 4) << x << ", " << y;
        // The unclipped forms find no ratio in an odd width.
        auto odd = LockedTarget(6, 6);
        // The height still has the ratio 1:2; the width 5 over 2 alone stops the draw. The result
        // is true all the same, so true does not mean that pixels changed.
        const cKXRect oddDst{0, 0, 5, 4};
        EXPECT_TRUE(image.ZoomTranslucentUnclipped(odd.Get(), 1.0f, &src, &oddDst));
        EXPECT_EQ(odd->Pixels(), Filled(6, 6));
    }
}

// One clipped zoom with its target size and the number of rows it should reach. The two buffers
// passed to call are the target and the map, in that order.
struct OddRuleCase {
    const char* name;
    cKXRect dst;
    uint32_t targetWidth, targetHeight;
    std::function<bool(cKXRLEImage&, cKXBuffer*, cKXBuffer*, const cKXRect&, const cKXRect&)> call;
    uint32_t rowsDrawn;  // destination rows that changed
};

TEST(RleWeightedTest, ZoomEntriesApplyTheirOddHeightRules)
{
    // Clipping the bottom of a 3 x 2 source zoomed to five rows: a rule that
    // clips with four rows keeps the 1:2 ratio and both source rows; without
    // it the ratio 2/5 leaves one source row.
    cBlock block = EncodeGrid({3, 2, {A, B, C, D, A, B}}, K);
    const cKXRect src{0, 0, 3, 2};
    const cKXRect twoRect{0, 0, 3, 2};
    auto alphaMap = [](cKXRLEImage& i, cKXBuffer* t, cKXBuffer* m, const cKXRect& s, const cKXRect& d) {
        return i.ZoomAlphaMap(t, m, &s, &d, nullptr);
    };
    auto alphaRect = [&](cKXRLEImage& i, cKXBuffer* t, cKXBuffer* m, const cKXRect& s, const cKXRect& d) {
        return i.ZoomAlphaMapRect(t, m, &s, &twoRect, &d, nullptr);
    };
    auto scaled = [](cKXRLEImage& i, cKXBuffer* t, cKXBuffer* m, const cKXRect& s, const cKXRect& d) {
        return i.ZoomAlphaMapScaled(t, m, 1.0f, &s, &d, nullptr);
    };
    // The one map serves as both A and B, so each pixel has weight (31 x 31) >> 5 = 30.
    auto two = [&](cKXRLEImage& i, cKXBuffer* t, cKXBuffer* m, const cKXRect& s, const cKXRect& d) {
        return i.ZoomTwoMaps(t, m, m, &s, &twoRect, &d, nullptr);
    };
    // Where four rows are visible, two source rows at 1:2 fill all four and a single one fills
    // two. The plain map needs an even width for its rule, while the two-map zoom also applies it
    // at width 7. In the last case the target is tall enough, nothing is clipped, and the odd
    // fifth row is drawn too.
    const OddRuleCase cases[] = {
        {"alpha map, even width", {0, 0, 6, 5}, 6, 4, alphaMap, 4},
        {"alpha map, odd width", {0, 0, 7, 5}, 8, 4, alphaMap, 2},
        {"alpha map rectangle, even width", {0, 0, 6, 5}, 6, 4, alphaRect, 4},
        {"scaled alpha map: no rule", {0, 0, 6, 5}, 6, 4, scaled, 2},
        {"two maps, odd width", {0, 0, 7, 5}, 8, 4, two, 4},
        {"alpha map, row kept", {0, 0, 6, 5}, 6, 6, alphaMap, 5},
    };
    for (const OddRuleCase& c : cases) {
        SCOPED_TRACE(c.name);
        cKXRLEImage image;
        Hold(image, block);
        auto map = MakeMap(3, 2, {31, 31, 31, 31, 31, 31});
        // Filled with 0 so that any drawn pixel stands out. Column 0 of the image holds A and D,
        // which stay above 0 at weights 30 and 31, so that column alone tells which rows were
        // reached.
        auto target = LockedTarget(c.targetWidth, c.targetHeight, 0);
        EXPECT_TRUE(c.call(image, target.Get(), map.Get(), src, c.dst));
        for (uint32_t y = 0; y < c.targetHeight; ++y)
            EXPECT_EQ(target->At16(0, y) != 0, y < c.rowsDrawn) << "row " << y;
        EXPECT_TRUE(target->GuardsIntact());
    }
}

// ---------------------------------------------------------------------------
// Failures.

TEST(RleWeightedTest, NothingLeftAfterClippingLocksNoMap)
{
    cBlock block = EncodeGrid({2, 2, {A, B, C, D}}, K);
    cKXRLEImage image;
    Hold(image, block);
    auto map = MakeMap(2, 2, {1, 2, 3, 4}, "mapA");
    auto target = LockedTarget(4, 4);
    const cKXRect src{0, 0, 2, 2};
    const int32_t away[2] = {9, 9};
    const cKXRect awayRect{9, 9, 13, 13};
    // The log is shared between buffers and tests. It is cleared after the buffers are set up, so
    // it holds nothing but what the draws below add.
    BufferLockLog().clear();
    // False here means that nothing was left to draw. Clipping has to come before the map is
    // locked, or the log would not stay empty.
    EXPECT_FALSE(image.BlitAlphaMap(target.Get(), map.Get(), &src, away, nullptr));
    EXPECT_FALSE(image.ZoomAlphaMap(target.Get(), map.Get(), &src, &awayRect, nullptr));
    EXPECT_FALSE(image.BlitAlphaMapRect(target.Get(), map.Get(), &src, &src, away, nullptr));
    EXPECT_FALSE(image.BlitTranslucent(target.Get(), 0.5f, &src, away, nullptr));
    EXPECT_FALSE(image.ZoomTinted(target.Get(), 0, &src, &awayRect, nullptr));
    EXPECT_TRUE(BufferLockLog().empty());
    EXPECT_EQ(target->Pixels(), Filled(4, 4));
}

TEST(RleWeightedTest, MapThatCannotBeLockedDrawsNothing)
{
    cBlock block = EncodeGrid({2, 1, {A, B}}, K);
    cKXRLEImage image;
    Hold(image, block);
    auto a = MakeMap(2, 1, {31, 31}, "mapA");
    auto b = MakeMap(2, 1, {31, 31}, "mapB");
    auto target = LockedTarget(2, 1);
    const cKXRect src{0, 0, 2, 1};
    const int32_t point[2] = {0, 0};

    // Map A is locked first, so when B refuses, the draw already holds a lock that it must give
    // back. The log shows this order.
    b->mFailLock = true;
    BufferLockLog().clear();
    EXPECT_FALSE(image.BlitTwoMaps(target.Get(), a.Get(), b.Get(), &src, &src, point, nullptr));
    EXPECT_EQ(BufferLockLog(), (std::vector<std::string>{"lock mapA 64", "refuse mapB", "unlock mapA 64"}));

    b->mFailLock = false;
    // When A refuses, B is not tried and there is nothing to unlock. Each of the two calls
    // therefore leaves a single entry.
    a->mFailLock = true;
    BufferLockLog().clear();
    EXPECT_FALSE(image.BlitTwoMaps(target.Get(), a.Get(), b.Get(), &src, &src, point, nullptr));
    EXPECT_FALSE(image.BlitAlphaMap(target.Get(), a.Get(), &src, point, nullptr));
    EXPECT_EQ(BufferLockLog(), (std::vector<std::string>{"refuse mapA", "refuse mapA"}));
    EXPECT_EQ(target->Pixels(), Filled(2, 1));
}

TEST(RleWeightedTest, OtherRatioDrawsNothingButLocksTheMaps)
{
    cBlock block = EncodeGrid({2, 1, {A, B}}, K);
    cKXRLEImage image;
    Hold(image, block);
    auto map = MakeMap(2, 1, {31, 31}, "mapA");
    auto target = LockedTarget(6, 3);
    const cKXRect src{0, 0, 2, 1};
    // Three times the source size in both directions, a ratio the zoom does not draw. It is
    // noticed after the map is locked, so the map must be unlocked on this path as well, and the
    // call still returns true.
    const cKXRect dst{0, 0, 6, 3};
    BufferLockLog().clear();
    EXPECT_TRUE(image.ZoomAlphaMapUnclipped(target.Get(), map.Get(), &src, &dst));
    EXPECT_EQ(BufferLockLog(), (std::vector<std::string>{"lock mapA 64", "unlock mapA 64"}));
    EXPECT_EQ(target->Pixels(), Filled(6, 3));
}

TEST(RleWeightedTest, MapsMustCoverTheDrawnPixels)
{
    cBlock block = EncodeGrid({4, 2, std::vector<uint16_t>(8, A)}, K);
    cKXRLEImage image;
    Hold(image, block);
    // One column narrower than the image. Drawing all four columns would read past the end of each
    // map row, so the draw is refused as a whole and not cut to three columns.
    auto small = MakeMap(3, 2, {1, 2, 3, 4, 5, 6}, "mapA");
    auto target = LockedTarget(4, 2);
    const cKXRect src{0, 0, 4, 2};
    const cKXRect left{0, 0, 3, 2};
    EXPECT_FALSE(image.BlitAlphaMapUnclipped(target.Get(), small.Get(), &src, &src));
    EXPECT_EQ(small->mLocks, 0);
    // A map rectangle reaching past the map, or starting before it.
    const cKXRect past{1, 0, 5, 2};
    EXPECT_FALSE(image.BlitAlphaMapRectUnclipped(target.Get(), small.Get(), &src, &past, &src));
    const cKXRect before{-1, 0, 3, 2};
    EXPECT_FALSE(image.BlitAlphaMapRectUnclipped(target.Get(), small.Get(), &left, &before, &left));
    EXPECT_EQ(target->Pixels(), Filled(4, 2));
    // Inside it, the draw goes ahead.
    EXPECT_TRUE(image.BlitAlphaMapUnclipped(target.Get(), small.Get(), &left, &left));
    EXPECT_EQ(target->At16(0, 0), RefBlend(A, F, 1));
}

TEST(RleWeightedTest, DrawsRefuseWhatTheyCannotHandle)
{
    cBlock block = EncodeGrid({2, 1, {A, B}}, K);
    cKXRLEImage image;
    Hold(image, block);
    const cKXRect src{0, 0, 2, 1};
    auto map = MakeMap(2, 1, {31, 31});
    auto target = LockedTarget(2, 1);

    // A map that is not 8-bit.
    auto wide = MakeTarget(2, 1);
    // Locked beforehand so that the depth is the reason for the refusal and not a missing lock.
    // The 8-bit target below is locked for the same reason.
    ASSERT_TRUE(wide->Lock(kKXLockPixels));
    EXPECT_FALSE(image.BlitAlphaMapUnclipped(target.Get(), wide.Get(), &src, &src));
    EXPECT_FALSE(image.BlitAlphaMapUnclipped(target.Get(), nullptr, &src, &src));
    // A target that is not 16-bit, or not locked.
    auto eight = MakeMap(2, 1, {0, 0});
    ASSERT_TRUE(eight->Lock(kKXLockPixels));
    EXPECT_FALSE(image.BlitTranslucentUnclipped(eight.Get(), 1.0f, &src, &src));
    auto unlocked = MakeTarget(2, 1);
    EXPECT_FALSE(image.BlitTranslucentUnclipped(unlocked.Get(), 1.0f, &src, &src));
    // The area outside the target.
    const cKXRect outside{1, 0, 3, 1};
    EXPECT_FALSE(image.BlitTranslucentUnclipped(target.Get(), 1.0f, &src, &outside));
    EXPECT_FALSE(image.BlitAlphaMapUnclipped(target.Get(), map.Get(), &src, &outside));
    EXPECT_EQ(map->mLocks, 0);
    // No block, or a corrupt one.
    cKXRLEImage empty;
    EXPECT_FALSE(empty.BlitTranslucentUnclipped(target.Get(), 1.0f, &src, &src));
    // A copy, because its bytes are damaged below while the first image still holds the original
    // block.
    cBlock lent = block;
    cKXRLEImage corrupt;
    // The block is accepted while it is still intact. The image reads the lent bytes in place, so
    // the damage done next is seen by the draws, which must check the counts themselves.
    ASSERT_TRUE(corrupt.SetData(lent.Data(), true));
    KXStoreLE16(lent.bytes.data() + 16 + 6, 0x7FFF);  // a count far past the pixels
    EXPECT_FALSE(corrupt.BlitTranslucentUnclipped(target.Get(), 1.0f, &src, &src));
    EXPECT_FALSE(corrupt.ZoomTintedUnclipped(target.Get(), 0, &src, &src));
    corrupt.SetData(nullptr, true);
    EXPECT_EQ(target->Pixels(), Filled(2, 1));
}

}  // namespace
