// Sprite images drawn into 16-bit buffers: plain copies with and without
// edge blending, 2x and 4x zooms with their odd-size rules, clipping, the
// refusals that keep every write inside the target, and decoding blocks
// back into buffers.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "foundation/com/com_director.h"
#include "graphics/buffers/buffer_w95.h"
#include "graphics/sprites/rle_draw.h"
#include "graphics/sprites/rle_image.h"
#include "tests/graphics/driver_fixture.h"
#include "tests/graphics/sprites/sprite_test_support.h"
#include "tests/support/test_display_driver.h"

namespace {

using travonel_test::cBlock;
using travonel_test::cGrid;
using travonel_test::cSpriteTarget;
using travonel_test::EncodeGrid;
using travonel_test::Hold;
using travonel_test::MakeTarget;
using travonel_test::RandomGrid;
using travonel_test::RefBlend;
using travonel_test::RefDraw;
using travonel_test::RefZoom;

constexpr uint16_t K = 0xF81F;     // the key of the hand-made sprites
constexpr uint16_t F = 0x1111;     // what targets hold before a draw
// All differ from one another and from K and F, so a pixel that is misplaced, skipped or drawn by
// mistake changes the expected row.
constexpr uint16_t A = 0x1234, B = 0x2345, C = 0x3456, D = 0x4567, E = 0x5678, G = 0x6789;

// Registered while statics are initialised, because gtest wants environments before the tests run.
// gtest owns the object; the constant exists just to make the call happen.
const testing::Environment* const kTables = testing::AddGlobalTestEnvironment(new travonel_test::cBlendTablesEnvironment);

// A target filled with F and locked for pixel work.
cKXCounted<cSpriteTarget> LockedTarget(uint32_t width, uint32_t height)
{
    // Comes back locked because the draws refuse an unlocked target. Tests of that refusal, or of
    // code that takes the lock itself, use MakeTarget instead.
    return travonel_test::MakeLockedTarget(width, height, F);
}

std::vector<uint16_t> Filled(uint32_t width, uint32_t height, uint16_t value = F)
{
    // With the default value this is what a target must still look like when a draw wrote nothing.
    return travonel_test::FilledPixels(width, height, value);
}

// ---------------------------------------------------------------------------
// Unscaled draws.

TEST(RleDrawTest, WorkedExampleLeavesTransparentPixels)
{
    // Row 0 = (K, A, K, B), row 1 all K: the inner K is stored and skipped.
    cBlock block = EncodeGrid({4, 2, {K, A, K, B, K, K, K, K}}, K);
    // 16 bytes of header, 8 for each of the two rows and three stored pixels A, K, B of 2 bytes:
    // 16 + 16 + 6 = 38. The leading K and the whole of row 1 take no pixel bytes.
    ASSERT_EQ(block.bytes.size(), 38u);
    cKXRLEImage image;
    Hold(image, block);
    auto target = LockedTarget(4, 2);
    const cKXRect whole{0, 0, 4, 2};
    // A null clip leaves the target's own bounds as the limit.
    EXPECT_TRUE(image.BlitTo(target.Get(), &whole, &whole, nullptr));
    EXPECT_EQ(target->Pixels(), (std::vector<uint16_t>{F, A, F, B, F, F, F, F}));
    EXPECT_TRUE(target->GuardsIntact());
}

// One source rectangle drawn at column x of an eight-pixel target; row is the full target
// afterwards. The destination takes its width from src, so no case scales.
struct SpanCase {
    const char* name;
    cKXRect src;
    int32_t x;  // destination column
    std::vector<uint16_t> row;
};

TEST(RleDrawTest, SpansAreCutToTheSourceColumns)
{
    // One row: two transparent, then A B C D, then two transparent.
    cBlock block = EncodeGrid({8, 1, {K, K, A, B, C, D, K, K}}, K);
    cKXRLEImage image;
    Hold(image, block);
    // A cut on the left has to skip stored pixels as well as columns. In "cut on both sides" the
    // source columns 3 and 4 hold B and C, the second and third pixels of the span, and they land
    // at target columns 1 and 2.
    const SpanCase cases[] = {
        {"whole", {0, 0, 8, 1}, 0, {F, F, A, B, C, D, F, F}},
        {"cut on the left", {3, 0, 8, 1}, 0, {B, C, D, F, F, F, F, F}},
        {"cut on the right", {0, 0, 4, 1}, 0, {F, F, A, B, F, F, F, F}},
        {"cut on both sides", {3, 0, 5, 1}, 1, {F, B, C, F, F, F, F, F}},
        {"span wholly right", {0, 0, 2, 1}, 0, {F, F, F, F, F, F, F, F}},
        {"span wholly left", {6, 0, 8, 1}, 0, {F, F, F, F, F, F, F, F}},
        {"starts at the edge", {2, 0, 6, 1}, 4, {F, F, F, F, A, B, C, D}},
    };
    for (const SpanCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto target = LockedTarget(8, 1);
        const cKXRect dst{c.x, 0, c.x + c.src.Width(), 1};
        // True is expected even where the span lies wholly outside the source rectangle: a draw
        // that has only transparent pixels is done, not refused.
        EXPECT_TRUE(image.BlitToUnclipped(target.Get(), &c.src, &dst));
        EXPECT_EQ(target->Pixels(), c.row);
        EXPECT_TRUE(target->GuardsIntact());
    }
}

TEST(RleDrawTest, FullyTransparentRowsAreNeverDrawn)
{
    // Row 2 has to find its own pixels although the row before it has no span, and row 1 must
    // leave the target's F.
    cBlock block = EncodeGrid({3, 3, {A, B, C, K, K, K, D, E, G}}, K);
    cKXRLEImage image;
    Hold(image, block);
    auto target = LockedTarget(3, 3);
    const cKXRect whole{0, 0, 3, 3};
    EXPECT_TRUE(image.BlitTo(target.Get(), &whole, &whole, nullptr));
    EXPECT_EQ(target->Pixels(), (std::vector<uint16_t>{A, B, C, F, F, F, D, E, G}));
}

TEST(RleDrawTest, KeyValueAboveSixteenBitsMatchesNoPixel)
{
    cBlock block = EncodeGrid({3, 1, {A, K, B}}, K);
    cKXRLEImage image;
    Hold(image, block);
    // The low 16 bits equal K, so a comparison cut to 16 bits would still skip the middle pixel.
    // Compared in full, no pixel can match, and the K stored inside the span is drawn as a colour.
    image.SetColorKey(0x1F81F);
    auto target = LockedTarget(3, 1);
    const cKXRect whole{0, 0, 3, 1};
    EXPECT_TRUE(image.BlitToUnclipped(target.Get(), &whole, &whole));
    EXPECT_EQ(target->Pixels(), (std::vector<uint16_t>{A, K, B}));
}

TEST(RleDrawTest, AKeyOfExactly0xFFFFIsTransparentEverywhere)
{
    // White as the key: the top of the 16-bit range is still a pixel value.
    constexpr uint16_t W = 0xFFFF;
    // The outer whites fall outside the span while the middle one is stored inside it, so both
    // ways of being transparent are covered with this key.
    cBlock block = EncodeGrid({5, 1, {W, A, W, B, W}}, W);
    const cKXRLEHeader header = KXReadRLEHeader(block.bytes.data());
    EXPECT_EQ(header.transparent, W);
    cKXRLEImage image;
    Hold(image, block);
    EXPECT_EQ(image.GetKeyValue(), 0xFFFFu);
    EXPECT_EQ(image.GetPixel(0, 0), 0xFFFFu) << "left of the span: the key";
    // Column 2 is stored in the span and transparent through its value, unlike column 0, which has
    // no stored pixel.
    EXPECT_TRUE(image.IsTransparentAt(2, 0));
    EXPECT_FALSE(image.IsTransparentAt(1, 0));

    const cKXRect src{0, 0, 5, 1};
    auto plain = LockedTarget(5, 1);
    EXPECT_TRUE(image.BlitToUnclipped(plain.Get(), &src, &src));
    EXPECT_EQ(plain->Pixels(), (std::vector<uint16_t>{F, A, F, B, F}));

    auto zoomed = LockedTarget(10, 2);
    const cKXRect doubled{0, 0, 10, 2};
    EXPECT_TRUE(image.StretchBlitToUnclipped(zoomed.Get(), &src, &doubled));
    // Five columns become ten and one row becomes two, so the same row is expected twice.
    const std::vector<uint16_t> row = {F, F, A, A, F, F, B, B, F, F};
    std::vector<uint16_t> both = row;
    both.insert(both.end(), row.begin(), row.end());
    EXPECT_EQ(zoomed->Pixels(), both);

    auto weighted = LockedTarget(5, 1);
    const int32_t point[2] = {0, 0};
    // Opacity 1.0 is expected as blend weight 31. The drawn pixels are therefore compared with
    // what RefBlend gives and not with A and B themselves, while the whites still leave F alone.
    EXPECT_TRUE(image.BlitTranslucent(weighted.Get(), 1.0f, &src, point, nullptr));
    EXPECT_EQ(weighted->Pixels(), (std::vector<uint16_t>{F, RefBlend(A, F, 31), F, RefBlend(B, F, 31), F}));
}

// A one-row image, the piece of it that is drawn and which of the drawn columns are mixed with the
// background. blended has one entry per column of src, not per column of row.
struct EdgeCase {
    const char* name;
    std::vector<uint16_t> row;  // the image row, K transparent
    cKXRect src;
    std::vector<bool> blended;  // per drawn column: mixed half and half
};

TEST(RleDrawTest, EdgeBlendMixesTheEndsOfEachSpan)
{
    // An end of a span is mixed where the span really ends; an end made by the source rectangle is
    // copied plain. From K A B C, columns 1 to 3 give A and C mixed and B plain, while columns 0
    // to 2 give A mixed and B plain. A single pixel left over from a cut on the left stays plain
    // although it is the span's true last one. A transparent pixel inside a span makes no new
    // ends.
    const EdgeCase cases[] = {
        {"one pixel inside the clip", {K, A, K, K}, {0, 0, 4, 1}, {false, true, false, false}},
        {"two pixels", {K, A, B, K}, {0, 0, 4, 1}, {false, true, true, false}},
        {"starting at the clip edge", {K, A, B, C}, {1, 0, 4, 1}, {true, false, true}},
        {"cut on both sides", {A, B, C, D}, {1, 0, 3, 1}, {false, false}},
        {"cut on the left", {A, B, C, K}, {1, 0, 4, 1}, {false, true, false}},
        {"cut on the right", {K, A, B, C}, {0, 0, 3, 1}, {false, true, false}},
        {"one drawn pixel of a span cut on the left", {A, B, K, K}, {1, 0, 4, 1}, {false, false, false}},
        {"inner transparent pixel", {A, K, B, K}, {0, 0, 4, 1}, {true, false, true, false}},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t width = uint32_t(c.row.size());
        cBlock block = EncodeGrid({width, 1, c.row}, K);
        cKXRLEImage image;
        Hold(image, block);
        // Flag 1 switches the edge blending on; with 0 the same draw copies its pixels plain.
        EXPECT_EQ(image.SetFlag(1), 1);
        // Read as 5:6:5 this is 16, 32, 16, the middle of each channel, so mixing shifts dark and
        // bright colours alike.
        const uint16_t under = 0x8410;
        // Exactly as wide as the drawn piece, so the cut edges of the source are also the edges of
        // the target.
        auto target = MakeTarget(uint32_t(c.src.Width()), 1);
        target->FillAll(under);
        ASSERT_TRUE(target->Lock(kKXLockPixels));
        const cKXRect dst{0, 0, c.src.Width(), 1};
        EXPECT_TRUE(image.BlitToUnclipped(target.Get(), &c.src, &dst));
        for (int32_t i = 0; i < c.src.Width(); ++i) {
            const uint16_t p = c.row[size_t(c.src.left + i)];
            // A mixed column takes weight 16, half and half; otherwise the key shows the
            // background and any other pixel is copied.
            const uint16_t expected = c.blended[size_t(i)] ? RefBlend(p, under, 16) : p == K ? under : p;
            EXPECT_EQ(target->At16(uint32_t(i), 0), expected) << "column " << i;
        }
    }
}

TEST(RleDrawTest, UnscaledDrawsMatchTheReference)
{
    // The fixed seed gives the same 300 cases on every run, so the round number in a failure is
    // enough to find its case again.
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const uint32_t w = 1 + random() % 20, h = 1 + random() % 12;
        // Any 16-bit value may be the key, 0 and 0xFFFF included.
        const uint16_t key = uint16_t(random());
        const cGrid grid = RandomGrid(random, w, h, key);
        cBlock block = EncodeGrid(grid, key);
        cKXRLEImage image;
        Hold(image, block);
        const bool edge = round % 2 == 1;
        image.SetFlag(edge ? 1 : 0);
        // Source rectangles may reach past the image: what lies outside is transparent.
        const int32_t sx = int32_t(random() % (w + 2)) - 1, st = int32_t(random() % (h + 2)) - 1;
        // The start runs from -1 to the image size and the length from 1 to one more than the
        // size. For a width of 4, start -1 and length 5 take columns -1 to 3, while start 4 lies
        // wholly to the right and draws nothing.
        const int32_t sw = 1 + int32_t(random() % (w + 1)), sh = 1 + int32_t(random() % (h + 1));
        const cKXRect src{sx, st, sx + sw, st + sh};
        // The three spare columns and two spare rows match the largest dx and dy, so the
        // destination is inside the target in every round. The unclipped draw would refuse it
        // otherwise.
        const uint32_t tw = uint32_t(sw) + 3, th = uint32_t(sh) + 2;
        const int32_t dx = int32_t(random() % 4), dy = int32_t(random() % 3);
        const cKXRect dst{dx, dy, dx + sw, dy + sh};
        auto target = LockedTarget(tw, th);
        std::vector<uint16_t> expected = Filled(tw, th);
        // A random background shows a transparent pixel that was written by mistake wherever it
        // lands.
        for (uint16_t& p : expected)
            p = uint16_t(random());
        // Has to come before RefDraw, which changes expected in place. The other way round the
        // target would start out holding the answer.
        target->SetPixels(expected);
        RefDraw(block, key, edge, src, dst, expected, tw);
        EXPECT_TRUE(image.BlitToUnclipped(target.Get(), &src, &dst));
        EXPECT_EQ(target->Pixels(), expected);
        EXPECT_TRUE(target->GuardsIntact());
    }
}

TEST(RleDrawTest, ClippedDrawsCutTheDestinationAndMoveTheSource)
{
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const uint32_t w = 1 + random() % 16, h = 1 + random() % 12;
        const uint16_t key = uint16_t(random());
        cBlock block = EncodeGrid(RandomGrid(random, w, h, key), key);
        cKXRLEImage image;
        Hold(image, block);
        const bool edge = round % 3 == 0;
        image.SetFlag(edge ? 1 : 0);
        const uint32_t tw = 4 + random() % 12, th = 4 + random() % 10;
        // From one visible column at the left edge to past the right one. With a target 10 wide
        // and an image 4 wide, dx runs from -3 to 12, and from 10 on nothing is visible, so draws
        // that must return false occur too.
        const int32_t dx = int32_t(random() % (tw + 6)) - int32_t(w) + 1;
        const int32_t dy = int32_t(random() % (th + 6)) - int32_t(h) + 1;
        const cKXRect src{0, 0, int32_t(w), int32_t(h)};
        const cKXRect dst{dx, dy, dx + int32_t(w), dy + int32_t(h)};
        cKXRect clip{int32_t(random() % tw), int32_t(random() % th), 0, 0};
        // The clip starts inside the target but may end beyond it, so the target's bounds have to
        // limit it as well.
        clip.right = clip.left + 1 + int32_t(random() % tw);
        clip.bottom = clip.top + 1 + int32_t(random() % th);
        // Every fourth round has no clip and is cut by the target alone.
        const cKXRect* clipArg = round % 4 == 0 ? nullptr : &clip;

        auto target = LockedTarget(tw, th);
        std::vector<uint16_t> expected = target->Pixels();
        cKXRect s = src, d = dst;
        // Cuts copies of the two rectangles together, as the draw must: a destination hanging 3
        // columns off the left moves the source's left edge by 3. RefDraw gets the cut source, so
        // with edge blending a span end lost to the clip counts as cut. If nothing is left,
        // expected stays untouched and BlitTo has to return false.
        const bool left = KXClipRectPair({0, 0, int32_t(tw), int32_t(th)}, s, d, clipArg);
        if (left)
            RefDraw(block, key, edge, s, d, expected, tw);
        EXPECT_EQ(image.BlitTo(target.Get(), &src, &dst, clipArg), left);
        EXPECT_EQ(target->Pixels(), expected);
        EXPECT_TRUE(target->GuardsIntact());
    }
}

// ---------------------------------------------------------------------------
// Zooms.

TEST(RleDrawTest, DoubledOddSizeRepeatsTheLastColumnAndRow)
{
    // The 3 x 2 opaque source into 7 x 5: 2 x 2 blocks, the seventh column
    // repeats each row's last pixel, the fifth row the second source row.
    cBlock block = EncodeGrid({3, 2, {A, B, C, D, E, G}}, K);
    cKXRLEImage image;
    Hold(image, block);
    auto target = LockedTarget(9, 7);
    const cKXRect src{0, 0, 3, 2};
    // 7 x 5 at (1, 1) in a 9 x 7 target leaves a border of one pixel on every side, where a second
    // extra column or row would show.
    const cKXRect dst{1, 1, 8, 6};
    EXPECT_TRUE(image.StretchBlitTo(target.Get(), &src, &dst, nullptr));
    const std::vector<uint16_t> expected = {
        F, F, F, F, F, F, F, F, F,  //
        F, A, A, B, B, C, C, C, F,  //
        F, A, A, B, B, C, C, C, F,  //
        F, D, D, E, E, G, G, G, F,  //
        F, D, D, E, E, G, G, G, F,  //
        F, D, D, E, E, G, G, G, F,  //
        F, F, F, F, F, F, F, F, F,  //
    };
    EXPECT_EQ(target->Pixels(), expected);
    EXPECT_TRUE(target->GuardsIntact());
}

TEST(RleDrawTest, RepeatedColumnFollowsASpanThatEndsEarly)
{
    // Row 0's span ends before the right edge; row 1 has a transparent last
    // pixel inside a keyed span cut by the source rectangle.
    cBlock block = EncodeGrid({3, 2, {A, B, K, C, K, D}}, K);
    cKXRLEImage image;
    Hold(image, block);
    auto target = LockedTarget(7, 4);
    const cKXRect src{0, 0, 3, 2};
    const cKXRect dst{0, 0, 7, 4};
    EXPECT_TRUE(image.StretchBlitToUnclipped(target.Get(), &src, &dst));
    // The extra pixel goes right behind the last drawn one, not into the last column of the
    // destination. Row 0 ends with B, so B fills columns 2 to 4 and columns 5 and 6 stay; row 1
    // ends with D, which reaches column 6.
    const std::vector<uint16_t> expected = {
        A, A, B, B, B, F, F,  //
        A, A, B, B, B, F, F,  //
        C, C, F, F, D, D, D,  //
        C, C, F, F, D, D, D,  //
    };
    EXPECT_EQ(target->Pixels(), expected);

    // Cut after the transparent pixel: the repeated column repeats it, so stays.
    auto cut = LockedTarget(5, 4);
    // Two source columns into five: row 0 is A B and gives A A B B B, row 1 is C K and gives C C
    // followed by three untouched pixels.
    const cKXRect src2{0, 0, 2, 2};
    const cKXRect dst2{0, 0, 5, 4};
    EXPECT_TRUE(image.StretchBlitToUnclipped(cut.Get(), &src2, &dst2));
    EXPECT_EQ(cut->Pixels(), (std::vector<uint16_t>{A, A, B, B, B, A, A, B, B, B, C, C, F, F, F, C, C, F, F, F}));
}

TEST(RleDrawTest, ExtraRowKeepsTheColumnsOfTheRowsAbove)
{
    // A span starting inside the source rectangle (lead 1 > sx 0): the row
    // below the last pair has it where the pairs have it.
    cBlock block = EncodeGrid({3, 1, {K, A, B}}, K);
    cKXRLEImage image;
    Hold(image, block);
    auto target = LockedTarget(6, 3);
    const cKXRect src{0, 0, 3, 1};
    // Three rows from one: the pair fills rows 0 and 1, row 2 is the extra one. The leading K
    // shifts the span by two columns, and starting the extra row at the destination's left edge
    // would put A in column 0.
    const cKXRect dst{0, 0, 6, 3};
    EXPECT_TRUE(image.StretchBlitTo(target.Get(), &src, &dst, nullptr));
    EXPECT_EQ(target->Pixels(), (std::vector<uint16_t>{F, F, A, A, B, B,  //
                                                       F, F, A, A, B, B,  //
                                                       F, F, A, A, B, B}));
}

TEST(RleDrawTest, TransparentPixelsStayInTheRepeatedColumnAndRow)
{
    // Keyed span A K B K... cut so that the last drawn pixel is transparent.
    cBlock block = EncodeGrid({4, 1, {A, K, B, C}}, K);
    cKXRLEImage image;
    Hold(image, block);
    auto target = LockedTarget(5, 3);
    const cKXRect src{0, 0, 2, 1};
    // 2 x 1 into 5 x 3 asks for both an extra column and an extra row. The last source pixel is K,
    // so columns 2 to 4 stay F in all three rows, and the extra row must not copy anything over
    // them.
    const cKXRect dst{0, 0, 5, 3};
    EXPECT_TRUE(image.StretchBlitToUnclipped(target.Get(), &src, &dst));
    EXPECT_EQ(target->Pixels(), (std::vector<uint16_t>{A, A, F, F, F, A, A, F, F, F, A, A, F, F, F}));
}

TEST(RleDrawTest, QuadrupleFillsFourByFourBlocksWithoutExtras)
{
    cBlock block = EncodeGrid({2, 1, {A, B}}, K);
    cKXRLEImage image;
    Hold(image, block);
    auto target = LockedTarget(9, 5);
    const cKXRect src{0, 0, 2, 1};
    const cKXRect dst{0, 0, 9, 5};  // odd sizes: the last column and row stay
    EXPECT_TRUE(image.StretchBlitToUnclipped(target.Get(), &src, &dst));
    // Just the 8 x 4 area of the two blocks changes. Column 8 and row 4, which a doubling would
    // have filled by repetition, keep F.
    std::vector<uint16_t> expected = Filled(9, 5);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            expected[y * 9 + x] = x < 4 ? A : B;
    EXPECT_EQ(target->Pixels(), expected);
}

TEST(RleDrawTest, OtherRatiosDrawNothing)
{
    cBlock block = EncodeGrid({2, 2, {A, B, C, D}}, K);
    cKXRLEImage image;
    Hold(image, block);
    const cKXRect src{0, 0, 2, 2};
    // From a source 2 wide the zooms take widths of 4 or 5 and 8 or 9; these are 6, 2, 3 and 10.
    // The last two are exactly twice as high, which is not enough by itself.
    const cKXRect rects[] = {{0, 0, 6, 6}, {0, 0, 2, 2}, {0, 0, 3, 4}, {0, 0, 10, 4}};
    for (const cKXRect& dst : rects) {
        auto target = LockedTarget(12, 8);
        // A ratio that is not supported still returns true, so a caller cannot tell it from a
        // finished draw by the result.
        EXPECT_TRUE(image.StretchBlitToUnclipped(target.Get(), &src, &dst));
        EXPECT_EQ(target->Pixels(), Filled(12, 8));
    }
}

TEST(RleDrawTest, ZoomsMatchTheReference)
{
    std::mt19937 random(23);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        const uint32_t w = 1 + random() % 12, h = 1 + random() % 9;
        const uint16_t key = uint16_t(random());
        cBlock block = EncodeGrid(RandomGrid(random, w, h, key), key);
        cKXRLEImage image;
        Hold(image, block);
        const int32_t sx = int32_t(random() % (w + 2)) - 1, st = int32_t(random() % (h + 2)) - 1;
        const int32_t sw = 1 + int32_t(random() % w), sh = 1 + int32_t(random() % h);
        const cKXRect src{sx, st, sx + sw, st + sh};
        // A third of the rounds quadruple, the others double.
        const int32_t z = round % 3 == 0 ? 4 : 2;
        // Odd sizes, and now and then a height that is not Z times the source's.
        int32_t dw = z * sw + int32_t(random() % 2), dh = z * sh + int32_t(random() % 2);
        // Every fifth round replaces the height by any value from 1 to z * sh + 3, so rows run out
        // before the source does, or are left over.
        if (round % 5 == 0)
            dh = int32_t(random() % (z * sh + 3)) + 1;
        // Four spare columns and three spare rows hold the largest dx and dy, so no round is
        // refused for its position.
        const uint32_t tw = uint32_t(dw) + 4, th = uint32_t(dh) + 3;
        const int32_t dx = int32_t(random() % 5), dy = int32_t(random() % 4);
        const cKXRect dst{dx, dy, dx + dw, dy + dh};
        auto target = LockedTarget(tw, th);
        std::vector<uint16_t> expected = target->Pixels();
        for (uint16_t& p : expected)
            p = uint16_t(random());
        target->SetPixels(expected);
        // Draws over the same random background the target has just received, so untouched pixels
        // are compared as well.
        RefZoom(block, key, src, dst, expected, tw);
        EXPECT_TRUE(image.StretchBlitToUnclipped(target.Get(), &src, &dst));
        EXPECT_EQ(target->Pixels(), expected);
        EXPECT_TRUE(target->GuardsIntact());
    }
}

TEST(RleDrawTest, ClippedZoomIsTheUnclippedZoomCut)
{
    // Clip edges on the zoom's grid: the clipped draw is the unclipped one
    // inside the clip and leaves everything else.
    std::mt19937 random(31);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        const uint32_t w = 1 + random() % 10, h = 1 + random() % 8;
        const uint16_t key = uint16_t(random());
        cBlock block = EncodeGrid(RandomGrid(random, w, h, key), key);
        cKXRLEImage image;
        Hold(image, block);
        const int32_t z = round % 2 == 0 ? 2 : 4;
        const cKXRect src{0, 0, int32_t(w), int32_t(h)};
        // One zoomed pixel in from the corner, in a target with room for one more on the far
        // sides. For z = 2 and a width of 3 the destination is columns 2 to 7 of 10.
        const cKXRect dst{z * 1, z * 1, z * int32_t(w + 1), z * int32_t(h + 1)};
        const uint32_t tw = uint32_t(z) * (w + 2), th = uint32_t(z) * (h + 2);
        auto whole = LockedTarget(tw, th);
        ASSERT_TRUE(image.StretchBlitTo(whole.Get(), &src, &dst, nullptr));
        // Multiples of z, so a clip edge drops whole source columns and rows. With z = 2 and the
        // destination starting at 2, a clip from 4 removes exactly source column 0.
        const int32_t cl = z * int32_t(random() % (w + 1)), ct = z * int32_t(random() % (h + 1));
        const cKXRect clip{cl, ct, cl + z * (1 + int32_t(random() % (w + 1))), ct + z * (1 + int32_t(random() % (h + 1)))};
        auto cut = LockedTarget(tw, th);
        cKXRect overlap;
        // The expected result: true if clip, destination and target have a pixel in common. The
        // clip may reach past the target.
        const bool any = KXRectIntersect(overlap, clip, dst) && KXRectIntersect(overlap, overlap, {0, 0, int32_t(tw), int32_t(th)});
        EXPECT_EQ(image.StretchBlitTo(cut.Get(), &src, &dst, &clip), any);
        for (uint32_t y = 0; y < th; ++y)
            for (uint32_t x = 0; x < tw; ++x) {
                const bool inside = int32_t(x) >= clip.left && int32_t(x) < clip.right && int32_t(y) >= clip.top &&
                                    int32_t(y) < clip.bottom;
                // The reference is the image's own unclipped picture, so this checks that the clip
                // moves the source in step with the destination; the zoom itself is compared
                // elsewhere.
                ASSERT_EQ(cut->At16(x, y), inside ? whole->At16(x, y) : F) << x << ", " << y;
            }
        EXPECT_TRUE(cut->GuardsIntact());
    }
}

// One 2x draw with an odd height. hasClip tells a missing clip from an empty rectangle, as clip is
// held by value.
struct OddRowCase {
    const char* name;
    cKXRect dst;
    bool hasClip;
    cKXRect clip;
    uint32_t targetHeight;
    bool extraRow;  // the row below the pairs is drawn
};

TEST(RleDrawTest, OddRowSurvivesTheClipOnlyWhereItMayBeWritten)
{
    cBlock block = EncodeGrid({3, 2, {A, B, C, D, E, G}}, K);
    cKXRLEImage image;
    Hold(image, block);
    const cKXRect src{0, 0, 3, 2};
    // The 7 x 5 destination has pairs in rows 0 to 3 and the extra row at 4. It may appear if both
    // the clip and the target reach row 4; a clip down to 9 does not help a target that is 4 high.
    const OddRowCase cases[] = {
        {"no clip", {0, 0, 7, 5}, false, {}, 6, true},
        {"clip holds the row", {0, 0, 7, 5}, true, {0, 0, 7, 5}, 6, true},
        {"clip above the row", {0, 0, 7, 5}, true, {0, 0, 7, 4}, 6, false},
        {"row below the target", {0, 0, 7, 5}, false, {}, 4, false},
        {"row below the target, clip below too", {0, 0, 7, 5}, true, {0, 0, 7, 9}, 4, false},
    };
    for (const OddRowCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto target = LockedTarget(8, c.targetHeight);
        EXPECT_TRUE(image.StretchBlitTo(target.Get(), &src, &c.dst, c.hasClip ? &c.clip : nullptr));
        for (uint32_t x = 0; x < 7; ++x) {
            // Row 3 is the second copy of source row 1, so it is drawn in every case: D D E E G G,
            // then G again in the extra column.
            EXPECT_EQ(target->At16(x, 3), x < 2 ? D : x < 4 ? E : G);
            // Targets of height 4 have no row 4 to read; there the guard check below covers a
            // stray row.
            if (c.targetHeight > 4) {
                EXPECT_EQ(target->At16(x, 4), c.extraRow ? target->At16(x, 3) : F);
            }
        }
        EXPECT_TRUE(target->GuardsIntact());
    }
}

// ---------------------------------------------------------------------------
// Refusals: nothing is ever written outside the target or read outside the block.

TEST(RleDrawTest, UnclippedDrawsRefuseAreasOutsideTheTarget)
{
    cBlock block = EncodeGrid({4, 4, std::vector<uint16_t>(16, A)}, K);
    cKXRLEImage image;
    Hold(image, block);
    const cKXRect src{0, 0, 4, 4};
    // Each rectangle passes a different side of the 6 x 6 target by one pixel: left, top, right,
    // bottom.
    const cKXRect outside[] = {{-1, 0, 3, 4}, {0, -1, 4, 3}, {3, 0, 7, 4}, {0, 3, 4, 7}};
    for (const cKXRect& dst : outside) {
        auto target = LockedTarget(6, 6);
        // The whole draw is refused, not cut to the part that would fit.
        EXPECT_FALSE(image.BlitToUnclipped(target.Get(), &src, &dst));
        // The zoom is 8 x 8, larger than the target itself, so it fits at none of the four
        // positions.
        const cKXRect zoomed{dst.left * 2, dst.top * 2, dst.left * 2 + 8, dst.top * 2 + 8};
        EXPECT_FALSE(image.StretchBlitToUnclipped(target.Get(), &src, &zoomed));
        EXPECT_EQ(target->Pixels(), Filled(6, 6));
        EXPECT_TRUE(target->GuardsIntact());
    }
}

TEST(RleDrawTest, OddSizedZoomsAtTheRightAndBottomEdgesStayInsideTheTarget)
{
    // 3 x 2 opaque. At 2x an odd width adds a column and an odd height a
    // row; at 4x the odd column and row are dropped, not drawn.
    cBlock block = EncodeGrid({3, 2, {A, B, C, D, E, G}}, K);
    cKXRLEImage image;
    Hold(image, block);
    const cKXRect src{0, 0, 3, 2};
    struct Case {
        const char* name;
        uint32_t width, height;  // of the target
        cKXRect dst;
        bool drawn;              // the unclipped form draws (else refuses, writing nothing)
    };
    // At 4x the blocks of a 3 x 2 source are 12 x 8. Placed at (1, 1) they end exactly at the
    // corner of the 13 x 9 target although the rectangle ends one further, so the draw goes ahead.
    // Moved by one more column or row the blocks themselves stick out, and it is refused. At 2x
    // the extra column and row count as drawn and must fit too.
    const Case cases[] = {
        {"2x, 7 x 5 filling the target", 7, 5, {0, 0, 7, 5}, true},
        {"2x, the extra column past the right edge", 7, 5, {1, 0, 8, 5}, false},
        {"2x, the extra row past the bottom edge", 7, 5, {0, 1, 7, 6}, false},
        {"2x, odd width only, past the right edge", 7, 4, {1, 0, 8, 4}, false},
        {"2x, odd height only, past the bottom edge", 6, 5, {0, 1, 6, 6}, false},
        {"4x, 13 x 9 ending one past the corner", 13, 9, {1, 1, 14, 10}, true},
        {"4x, the blocks past the right edge", 13, 9, {2, 1, 15, 10}, false},
        {"4x, the blocks past the bottom edge", 13, 9, {1, 2, 14, 11}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto target = LockedTarget(c.width, c.height);
        EXPECT_EQ(image.StretchBlitToUnclipped(target.Get(), &src, &c.dst), c.drawn);
        EXPECT_TRUE(target->GuardsIntact());
        if (!c.drawn)
            EXPECT_EQ(target->Pixels(), Filled(c.width, c.height));
        else
            EXPECT_EQ(target->At16(c.width - 1, c.height - 1), G) << "drawn to the last pixel";

        // The clipping entry cuts the same draw to the target instead.
        auto clipped = LockedTarget(c.width, c.height);
        // The result is ignored; what matters here is that no byte outside the target changes.
        image.StretchBlitTo(clipped.Get(), &src, &c.dst, nullptr);
        EXPECT_TRUE(clipped->GuardsIntact());
    }
}

TEST(RleDrawTest, DrawsNeedALockedSixteenBitTargetAndSixteenBitData)
{
    cBlock block = EncodeGrid({2, 1, {A, B}}, K);
    const cKXRect src{0, 0, 2, 1};
    cKXRLEImage image;
    Hold(image, block);

    // MakeTarget does not lock, and that is the sole reason these two draws are refused.
    auto unlocked = MakeTarget(2, 1);
    EXPECT_FALSE(image.BlitToUnclipped(unlocked.Get(), &src, &src));
    EXPECT_FALSE(image.BlitTo(unlocked.Get(), &src, &src, nullptr));

    auto eight = MakeTarget(2, 1, kKXPixelFormat8Bit);
    ASSERT_TRUE(eight->Lock(kKXLockPixels));
    EXPECT_FALSE(image.BlitToUnclipped(eight.Get(), &src, &src));

    // An 8-bit block is refused.
    const uint8_t pixels[2] = {1, 2};
    cKXRLESource source{pixels, 2, 2, 1, 8, kKXPixelFormat8Bit, 0};
    cKXRLEImageData* data = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(KXEncodeRLEImageData(source, &data, &size));
    cKXRLEImage eightBit;
    ASSERT_TRUE(eightBit.SetData(data, true));
    auto target = LockedTarget(2, 1);
    EXPECT_FALSE(eightBit.BlitToUnclipped(target.Get(), &src, &src));
    // The sizes are equal, a ratio for which a 16-bit block returns true without drawing. False
    // therefore comes from the depth of the data, which has to be checked before the ratio.
    EXPECT_FALSE(eightBit.StretchBlitToUnclipped(target.Get(), &src, &src));

    cKXRLEImage empty;
    // An image without a block has nothing to draw and says so.
    EXPECT_FALSE(empty.BlitToUnclipped(target.Get(), &src, &src));
    // An image can be passed as a buffer but cannot be drawn into, not even by itself.
    EXPECT_FALSE(image.BlitTo(&image, &src, &src, nullptr));
    EXPECT_EQ(target->Pixels(), Filled(2, 1));
}

TEST(RleDrawTest, CorruptBlockDrawsNothing)
{
    cBlock block = EncodeGrid({3, 2, {A, B, C, D, E, G}}, K);
    cKXRLEImage image;
    ASSERT_TRUE(image.SetData(block.Data(), true));  // lent: the test keeps the bytes
    // Row 1 now claims pixels beyond the pixel area.
    KXStoreLE32(block.bytes.data() + 16 + 8, 1000);
    auto target = LockedTarget(6, 4);
    const cKXRect src{0, 0, 3, 2};
    // Row 0 is still intact, yet A B C must not appear. The rows have to be checked before the
    // first pixel is written, not one by one during the draw.
    EXPECT_FALSE(image.BlitToUnclipped(target.Get(), &src, &src));
    const cKXRect zoomed{0, 0, 6, 4};
    EXPECT_FALSE(image.StretchBlitToUnclipped(target.Get(), &src, &zoomed));
    EXPECT_EQ(target->Pixels(), Filled(6, 4));
    // Detaches the bytes before the image is destroyed; they belong to block.
    image.SetData(nullptr, true);
}

TEST(RleDrawTest, NothingLeftAfterClippingIsFalse)
{
    cBlock block = EncodeGrid({2, 2, {A, B, C, D}}, K);
    cKXRLEImage image;
    Hold(image, block);
    auto target = LockedTarget(4, 4);
    const cKXRect src{0, 0, 2, 2};
    // Wholly beyond the 4 x 4 target. The result is false here, while a visible rectangle with
    // only transparent pixels gives true.
    const cKXRect away{10, 10, 12, 12};
    EXPECT_FALSE(image.BlitTo(target.Get(), &src, &away, nullptr));
    const cKXRect awayZoom{10, 10, 14, 14};
    EXPECT_FALSE(image.StretchBlitTo(target.Get(), &src, &awayZoom, nullptr));
    // Right equals left, so the clip has no width and nothing can remain.
    const cKXRect clip{3, 3, 3, 4};
    EXPECT_FALSE(image.BlitTo(target.Get(), &src, &src, &clip));
    EXPECT_EQ(target->Pixels(), Filled(4, 4));
}

// ---------------------------------------------------------------------------
// The buffer view.

TEST(RleDrawTest, ViewOperationsOfAnImage)
{
    cKXRLEImage image;
    EXPECT_TRUE(image.Init(4, 4, cKXPixelFormat(7), nullptr, 0, 0, 0));
    EXPECT_TRUE(image.Lock(kKXLockPixels));
    EXPECT_TRUE(image.Unlock(kKXLockPixels));
    // Still locked after the Unlock above: the image answers these calls without keeping a lock
    // state.
    EXPECT_TRUE(image.IsLocked());
    EXPECT_TRUE(image.LockSecond(kKXLockPixels));
    EXPECT_TRUE(image.UnlockSecond(kKXLockPixels));
    EXPECT_TRUE(image.IsSecondLocked());
    // Preset to a value other than 0, so the check shows that the call writes it. The returned
    // pointer is the one passed in.
    uint32_t depth = 99;
    EXPECT_EQ(image.GetSecondDepth(&depth), &depth);
    EXPECT_EQ(depth, 0u);

    // The clippers are the target's.
    auto target = MakeTarget(4, 4);
    // The destination hangs two columns off the left of the 4 x 4 target, so both rectangles lose
    // two columns on that side and stay equally wide.
    cKXRect src{0, 0, 4, 4}, dst{-2, 0, 2, 4};
    EXPECT_TRUE(image.ClipBlitRects(target.Get(), &src, &dst, nullptr));
    EXPECT_EQ(src, (cKXRect{2, 0, 4, 4}));
    EXPECT_EQ(dst, (cKXRect{0, 0, 2, 4}));
    // Two source columns over eight destination columns make 2 / 8 = 0.25 source pixels per step.
    // The scale is that of the full rectangles, although the destination is cut to four columns.
    cKXRect ssrc{0, 0, 2, 2}, sdst{0, 0, 8, 4};
    float sx = 0, sy = 0;
    EXPECT_TRUE(image.ClipStretchRects(target.Get(), &ssrc, &sdst, nullptr, &sx, &sy));
    EXPECT_EQ(sdst, (cKXRect{0, 0, 4, 4}));
    EXPECT_FLOAT_EQ(sx, 0.25f);
    EXPECT_FALSE(image.ClipBlitRects(&image, &src, &dst, nullptr));
    EXPECT_FALSE(image.ClipStretchRects(&image, &src, &dst, nullptr, nullptr, nullptr));
}

// ---------------------------------------------------------------------------
// Round trips and decoding.

TEST(RleDrawTest, EncodedBufferDrawsBackIntoAClearedBuffer)
{
    std::mt19937 random(5);
    // Single pixels, single rows and columns, odd sizes and a width of 64.
    const std::pair<uint32_t, uint32_t> sizes[] = {{1, 1}, {1, 9}, {9, 1}, {2, 2}, {7, 5}, {33, 17}, {64, 3}};
    for (const auto& [w, h] : sizes) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        const uint16_t key = uint16_t(random());
        const cGrid grid = RandomGrid(random, w, h, key);
        auto source = MakeTarget(w, h);
        source->SetPixels(grid.pixels);
        // EncodeRect is given no key, so it has to find it on the buffer; set the key before
        // encoding.
        source->SetColorKey(key);
        cKXRLEImage image;
        ASSERT_TRUE(image.EncodeRect(source.Get()));
        // Flipping some bits makes this differ from the key whatever the key is, so a transparent
        // pixel that was drawn shows as the key instead of clear.
        const uint16_t clear = uint16_t(key ^ 0x5A5A);
        auto target = MakeTarget(w, h);
        target->FillAll(clear);
        ASSERT_TRUE(target->Lock(kKXLockPixels));
        const cKXRect whole{0, 0, int32_t(w), int32_t(h)};
        EXPECT_TRUE(image.BlitTo(target.Get(), &whole, &whole, nullptr));
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                ASSERT_EQ(target->At16(x, y), grid.At(x, y) == key ? clear : grid.At(x, y)) << x << ", " << y;
    }
}

TEST(RleDrawTest, DecodeFillsWithTheTransparentValueThenDraws)
{
    cBlock block = EncodeGrid({3, 2, {K, A, K, B, C, K}}, K);
    cKXRLEImage image;
    for (const bool refuseClear : {false, true}) {
        SCOPED_TRACE(refuseClear ? "the target cannot fill itself" : "the target fills itself");
        auto target = MakeTarget(3, 2);
        // In the second pass the target refuses to clear itself and the decoder has to fill it
        // another way. mClears is 1 in both, so the target's own clear is tried first.
        target->mRefuseClear = refuseClear;
        EXPECT_TRUE(image.DecodeTo(target.Get(), block.Data()));
        EXPECT_EQ(target->mClears, 1);
        EXPECT_EQ(target->Pixels(), (std::vector<uint16_t>{K, A, K, B, C, K}));
        // DecodeTo takes the lock for its draw itself and gives it back.
        EXPECT_FALSE(target->IsLocked());
    }
    // The block was only lent for the draw.
    EXPECT_EQ(image.GetData(), nullptr);
    // A fresh encoding of the same grid serves as the copy from before, so any change to the lent
    // bytes shows.
    EXPECT_EQ(block.bytes, EncodeGrid({3, 2, {K, A, K, B, C, K}}, K).bytes);

    // Null decodes the held block.
    Hold(image, block);
    auto held = MakeTarget(3, 2);
    EXPECT_TRUE(image.DecodeTo(held.Get(), nullptr));
    EXPECT_EQ(held->Pixels(), (std::vector<uint16_t>{K, A, K, B, C, K}));
    // Decoding with null leaves the held block in place.
    ASSERT_NE(image.GetData(), nullptr);

    // A target that cannot be locked is filled, then the draw is skipped.
    auto refusing = MakeTarget(3, 2);
    // With locking refused the pixels can come just from the target's own clear, so K everywhere
    // shows that the fill precedes the lock. The result is still false.
    refusing->mFailLock = true;
    EXPECT_FALSE(image.DecodeTo(refusing.Get(), block.Data()));
    EXPECT_EQ(refusing->Pixels(), std::vector<uint16_t>(6, K));

    cKXRLEImage empty;
    EXPECT_FALSE(empty.DecodeTo(held.Get(), nullptr));
    std::vector<uint8_t> corrupt = block.bytes;
    // Row 0's entry follows the 16-byte header. The image still holds a good block, so the false
    // below also shows that the block passed in is used and not the held one.
    KXStoreLE32(corrupt.data() + 16, 77);
    EXPECT_FALSE(image.DecodeTo(held.Get(), reinterpret_cast<cKXRLEImageData*>(corrupt.data())));
}

// Decoding into new buffers uses real pixel buffers on memory surfaces.
class RleDecodeTest : public travonel_test::cDriverTest {
protected:
    // The base class starts the display driver, which the surfaces of the pixel buffers need. The
    // class is added once per process, while the driver is new for each test.
    void SetUp() override
    {
        cDriverTest::SetUp();
        static const bool registered = [] {
            GetAppCOMDirector()->AddClass(
                kKXCLSIDBuffer, [] { return static_cast<cKXInterface*>(static_cast<cKXBuffer*>(new cKXBufferW95())); },
                0);
            return true;
        }();
        (void)registered;
    }

    // A pixel buffer of the display's layout holding the pixels.
    static cKXBuffer* Buffer(const cGrid& grid, uint16_t key)
    {
        cKXBufferW95* b = new cKXBufferW95();
        // The one reference passes to the caller, who has to release it before TearDown checks
        // that no surface is left.
        b->AddRef();
        EXPECT_TRUE(b->Init(grid.width, grid.height, cKXPixelFormat(kKXPixelFormatDisplay16), nullptr, 0, 0, 0));
        EXPECT_TRUE(b->Lock(kKXLockPixels));
        // Copied row by row because the surface's pitch may be larger than the row's width * 2
        // bytes.
        for (uint32_t y = 0; y < grid.height; ++y)
            std::memcpy(static_cast<uint8_t*>(b->GetBits()) + size_t{y} * b->GetPitch(), &grid.pixels[y * grid.width],
                        grid.width * 2);
        b->Unlock(kKXLockPixels);
        b->SetColorKey(key);
        return b;
    }
};

TEST_F(RleDecodeTest, EncodedBufferComparesEqualAfterDecoding)
{
    std::mt19937 random(99);
    const std::pair<uint32_t, uint32_t> sizes[] = {{1, 1}, {5, 3}, {40, 21}};
    for (const auto& [w, h] : sizes) {
        SCOPED_TRACE(testing::Message() << w << " x " << h);
        const uint16_t key = uint16_t(random());
        const cGrid grid = RandomGrid(random, w, h, key);
        cKXBuffer* source = Buffer(grid, key);
        cKXRLEImage image;
        ASSERT_TRUE(image.EncodeRect(source));
        EXPECT_TRUE(image.CompareHeldWithBuffer(source));

        cKXBuffer* decoded = nullptr;
        // The new buffer arrives with a reference for the caller, released below.
        ASSERT_TRUE(image.DecodeToNewBuffer(&decoded, image.GetData()));
        ASSERT_NE(decoded, nullptr);
        EXPECT_EQ(decoded->GetWidth(), w);
        EXPECT_EQ(decoded->CountDifferentPixels(source), 0);
        decoded->Release();

        // One changed pixel, and the comparison fails.
        ASSERT_TRUE(source->Lock(kKXLockPixels));
        // Flipping one bit changes the pixel whatever it held, even a transparent one.
        uint16_t* first = static_cast<uint16_t*>(source->GetBits());
        *first = uint16_t(*first ^ 0x0800);
        source->Unlock(kKXLockPixels);
        EXPECT_FALSE(image.CompareHeldWithBuffer(source));
        source->Release();
    }
}

TEST_F(RleDecodeTest, ComparisonNeedsTheBlockSize)
{
    cBlock block = EncodeGrid({3, 2, {A, B, C, D, E, G}}, K);
    cKXRLEImage image;
    // The same six pixels in the same order, but 2 x 3 instead of 3 x 2, so a comparison that
    // ignored the shape would pass.
    cKXBuffer* other = Buffer({2, 3, {A, B, C, D, E, G}}, K);
    EXPECT_FALSE(image.CompareWithBuffer(other, block.Data()));
    // The image holds no block, so null and the held form have nothing to compare with.
    EXPECT_FALSE(image.CompareWithBuffer(other, nullptr));
    EXPECT_FALSE(image.CompareHeldWithBuffer(other));
    other->Release();
    // Starts as a non-null value that is never followed, to show that a failed decode sets the
    // pointer to null.
    cKXBuffer* out = reinterpret_cast<cKXBuffer*>(1);
    EXPECT_FALSE(image.DecodeToNewBuffer(&out, nullptr));
    EXPECT_EQ(out, nullptr);
}

TEST_F(RleDecodeTest, BlockOfAnotherLayoutIsConvertedToTheDisplays)
{
    // A 5:5:5 block decoded into the 5:6:5 display layout.
    const uint16_t white555 = 0x7FFF, red555 = 0x7C00, key555 = 0x001F;
    cBlock block = EncodeGrid({3, 1, {white555, key555, red555}}, key555, kKXPixelFormat555);
    cKXRLEImage image;
    cKXBuffer* decoded = nullptr;
    ASSERT_TRUE(image.DecodeToNewBuffer(&decoded, block.Data()));
    cKXPixelFormat format;
    decoded->GetPixelFormatOut(&format);
    EXPECT_EQ(format.code, kKXPixelFormat565);
    ASSERT_TRUE(decoded->Lock(kKXLockPixels));
    const uint16_t* row = static_cast<const uint16_t*>(decoded->GetBits());
    // Green grows from five bits to six with a 0 as the new low bit: 31 becomes 62, and white
    // turns into 0xFFDF instead of 0xFFFF. Red keeps its five bits and moves up by one, from
    // 0x7C00 to 0xF800.
    EXPECT_EQ(row[0], 0xFFDF);
    EXPECT_EQ(row[1], 0x001F);  // the transparent value, converted with the rest
    EXPECT_EQ(row[2], 0xF800);
    decoded->Unlock(kKXLockPixels);
    decoded->Release();
}

}  // namespace

TEST_F(RleDecodeTest, ZoomedDrawsIntoPixelBuffersMatchTheReference)
{
    std::mt19937 random(5);
    for (int32_t z : {2, 4}) {
        SCOPED_TRACE(z);
        const uint32_t w = 7, h = 5;
        const uint16_t key = 0xF81F;
        cBlock block = EncodeGrid(RandomGrid(random, w, h, key), key);
        cKXRLEImage image;
        Hold(image, block);
        const cKXRect src{0, 0, int32_t(w), int32_t(h)};
        // One more than the exact zoom in both directions: 15 x 11 at 2x, where the extra column
        // and row are drawn, and 29 x 21 at 4x, where they are left alone.
        const int32_t dw = z * int32_t(w) + 1, dh = z * int32_t(h) + 1;
        // With the destination at (3, 2) this leaves three columns on the left and right and two
        // rows above and below, all compared with the background.
        const uint32_t tw = uint32_t(dw) + 6, th = uint32_t(dh) + 4;
        const cKXRect dst{3, 2, 3 + dw, 2 + dh};

        std::vector<uint16_t> expected(size_t{tw} * th);
        for (uint16_t& p : expected)
            p = uint16_t(random());
        // Copies the random background before RefZoom turns expected into the result; the order
        // must stay.
        cKXBuffer* target = Buffer({tw, th, expected}, 0);
        RefZoom(block, key, src, dst, expected, tw);
        ASSERT_TRUE(target->Lock(kKXLockPixels));
        EXPECT_TRUE(image.StretchBlitTo(target, &src, &dst, nullptr));
        for (uint32_t y = 0; y < th; ++y) {
            // Rows are found through the surface's pitch, while expected is packed with tw pixels
            // per row.
            const uint16_t* row = reinterpret_cast<const uint16_t*>(static_cast<uint8_t*>(target->GetBits()) +
                                                                    size_t{y} * target->GetPitch());
            for (uint32_t x = 0; x < tw; ++x)
                ASSERT_EQ(row[x], expected[y * tw + x]) << x << "," << y;
        }
        target->Unlock(kKXLockPixels);
        target->Release();
    }
}
