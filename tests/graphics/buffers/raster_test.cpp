/*
 * Tests the raster helpers: fixed-point multiplication, clipping of rects and lines, line points,
 * inverting, and filtered scaling. The clipping functions edit their arguments in place, so the
 * loops hand them copies of each case. Clipping and scaling are tried on bare numbers or rows of
 * pixels as well as on buffers held in memory. Those buffers count their locks and live instances,
 * which lets the tests check that locks are given back and buffers released, also after a failed
 * call.
 */
#include "graphics/buffers/raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/graphics/memory_buffer.h"

namespace {

using travonel_test::cMemoryBuffer;
using travonel_test::MakeMemoryBuffer;

// 0x10000 stands for 1.0. The product needs 64 bits before the shift by 16, and its low 32 bits
// are kept, so the largest value squared turns negative. The shift rounds down: -1 x 1 stays -1,
// where a division would give 0.
TEST(RasterFixedMul, SixteenSixteenProductShiftedArithmetically)
{
    struct Case {
        int32_t a, b, expected;
    };
    const Case cases[] = {
        {0x18000, 0x20000, 0x30000},                 // 1.5 x 2.0
        {-0x10000, 0x10000, -0x10000},               // -1 x 1
        {-1, 1, -1},                                 // the shift keeps the sign
        {0x8000, 0x8000, 0x4000},                    // 0.5 x 0.5
        {0x7FFFFFFF, 0x7FFFFFFF, int32_t(0xFFFF0000)},  // low 32 bits of 0x3FFFFFFF0000
        {0, 0x12345678, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FixedMul(c.a, c.b), c.expected) << c.a << " x " << c.b;
}

// The clip counts when useClip is set, and the two output rects are compared when result is true;
// rows that expect false leave them empty.
struct PairCase {
    const char* name;
    cKXRect src, dst;
    bool useClip;
    cKXRect clip;
    bool result;
    cKXRect srcOut, dstOut;
};

// Both rects have the same size here, so a source edge moves by as many pixels as the destination
// edge. In "top and bottom", -10 to 70 becomes 0 to 50, and the source goes from 3 + 10 = 13 to 83
// - 20 = 63.
TEST(RasterClipRectsToBuffer, DestinationClippedSourceMovesAlong)
{
    // A 100 x 50 buffer.
    const PairCase cases[] = {
        {"inside", {0, 0, 10, 10}, {5, 5, 15, 15}, false, {}, true, {0, 0, 10, 10}, {5, 5, 15, 15}},
        {"left -5", {0, 0, 20, 10}, {-5, 0, 15, 10}, false, {}, true, {5, 0, 20, 10}, {0, 0, 15, 10}},
        {"right", {0, 0, 20, 10}, {90, 0, 110, 10}, false, {}, true, {0, 0, 10, 10}, {90, 0, 100, 10}},
        {"top and bottom", {3, 3, 13, 83}, {0, -10, 10, 70}, false, {}, true, {3, 13, 13, 63}, {0, 0, 10, 50}},
        {"wholly right", {0, 0, 10, 10}, {100, 0, 110, 10}, false, {}, false, {}, {}},
        {"wholly below", {0, 0, 10, 10}, {0, 60, 10, 70}, false, {}, false, {}, {}},
        {"empty", {0, 0, 0, 10}, {10, 0, 10, 10}, false, {}, false, {}, {}},
        {"clip rect", {0, 0, 20, 20}, {10, 10, 30, 30}, true, {15, 12, 25, 40}, true, {5, 2, 15, 20},
         {15, 12, 25, 30}},
        {"clip rect leaves nothing", {0, 0, 20, 20}, {10, 10, 30, 30}, true, {40, 0, 50, 50}, false, {}, {}},
    };
    auto buffer = MakeMemoryBuffer(100, 50, kKXPixelFormat565);
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        cKXRect src = c.src, dst = c.dst;
        ASSERT_EQ(ClipRectsToBuffer(buffer.Get(), &src, &dst, c.useClip ? &c.clip : nullptr), c.result);
        if (c.result) {
            EXPECT_EQ(src, c.srcOut);
            EXPECT_EQ(dst, c.dstOut);
        }
    }
    cKXRect a{}, b{};
    EXPECT_FALSE(ClipRectsToBuffer(nullptr, &a, &b, nullptr));
}

TEST(RasterClipRectsToBuffer, ExtremeEdgesDoNotOverflow)
{
    const int32_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    cKXRect src{lo, lo, hi, hi}, dst{lo, lo, hi, hi};
    // The left edge moves by 2^31, one more than a signed 32-bit integer holds, so the moves need
    // 64 bits. The source's right edge loses 2^31 - 11 and lands on 10.
    ASSERT_TRUE(KXClipRectPair({0, 0, 10, 10}, src, dst, nullptr));
    EXPECT_EQ(dst, (cKXRect{0, 0, 10, 10}));
    // The source moved by the same amounts (kept within 32 bits).
    EXPECT_EQ(src.left, 0);
    EXPECT_EQ(src.right, 10);
}

// The ratio is source size over destination size, taken before clipping, and sizes are cut to
// whole pixels: 17 x 0.5 is 8.5, so the right edge becomes 1 + 8 = 9. A source cut to nothing is
// widened by one pixel, to the left if there is room, else to the right. A one-pixel destination
// at ratio 0.5 is refused instead.
TEST(RasterClipStretchRectPair, SourceFollowsByTheRatio)
{
    // A 100 x 50 buffer.
    const PairCase cases[] = {
        {"nothing clipped", {0, 0, 40, 20}, {10, 10, 30, 20}, false, {}, true, {0, 0, 40, 20}, {10, 10, 30, 20}},
        // Ratio 2: the left edge moves by 3, the source by 6; right = left + 17 x 2.
        {"left, ratio 2", {0, 0, 40, 20}, {-3, 0, 17, 10}, false, {}, true, {6, 0, 40, 20}, {0, 0, 17, 10}},
        // Ratio 0.5: moves of 3 take the source 1 (1.5 truncated).
        {"left, ratio 0.5", {0, 0, 10, 10}, {-3, 0, 17, 20}, false, {}, true, {1, 0, 9, 10}, {0, 0, 17, 20}},
        {"right and bottom", {0, 0, 20, 20}, {90, 40, 110, 60}, false, {}, true, {0, 0, 10, 10},
         {90, 40, 100, 50}},
        // Ratio 0.5 with a destination one pixel wide: false.
        {"half ratio one pixel", {0, 0, 5, 5}, {99, 0, 109, 10}, false, {}, false, {}, {}},
        // Ratio 1/3 with one pixel left: the emptied source widens by one.
        {"emptied source widens", {4, 0, 5, 3}, {-2, 0, 1, 9}, false, {}, true, {3, 0, 4, 3}, {0, 0, 1, 9}},
        {"emptied at 0 widens right", {0, 0, 1, 3}, {-2, 0, 1, 9}, false, {}, true, {0, 0, 1, 3}, {0, 0, 1, 9}},
        {"clip rect", {0, 0, 20, 20}, {0, 0, 20, 20}, true, {5, 5, 10, 10}, true, {5, 5, 10, 10}, {5, 5, 10, 10}},
        {"wholly outside", {0, 0, 20, 20}, {200, 0, 220, 20}, false, {}, false, {}, {}},
        {"empty destination", {0, 0, 20, 20}, {5, 5, 5, 9}, false, {}, false, {}, {}},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        cKXRect src = c.src, dst = c.dst;
        ASSERT_EQ(KXClipStretchRectPair(100, 50, src, dst, c.useClip ? &c.clip : nullptr), c.result);
        if (c.result) {
            EXPECT_EQ(src, c.srcOut);
            EXPECT_EQ(dst, c.dstOut);
        }
    }
}

// The window's last row and column belong to it. "Misses the corner" has no side that both ends
// lie beyond, so it takes a cut to refuse it: at x = 0 the line from (-5, 3) to (3, -5) has
// reached y = -2, above the window.
TEST(RasterClipLine, CohenSutherlandWithIntegerIntersections)
{
    struct Case {
        const char* name;
        int32_t x1, y1, x2, y2;
        bool result;
        int32_t ox1, oy1, ox2, oy2;
    };
    // Window [0, 9] x [0, 9].
    const Case cases[] = {
        {"inside", 1, 1, 8, 5, true, 1, 1, 8, 5},
        {"both above ymin", 0, -5, 9, -1, false, 0, 0, 0, 0},
        {"both left", -5, 0, -1, 9, false, 0, 0, 0, 0},
        {"crosses horizontally", -10, 5, 20, 5, true, 0, 5, 9, 5},
        {"crosses vertically", 3, -4, 3, 40, true, 3, 0, 3, 9},
        // (-5, -5) to (14, 14): cut to the diagonal ends.
        {"crosses diagonally", -5, -5, 14, 14, true, 0, 0, 9, 9},
        // Truncated toward zero: x = 0 + (0 - -3) x 10 / 7 = 4.28 -> 4.
        {"truncates", 0, -3, 10, 4, true, 4, 0, 9, 3},
        {"misses the corner", -5, 3, 3, -5, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        ASSERT_EQ(ClipLine(&x1, &y1, &x2, &y2, 0, 0, 9, 9), c.result);
        if (c.result) {
            EXPECT_EQ(x1, c.ox1);
            EXPECT_EQ(y1, c.oy1);
            EXPECT_EQ(x2, c.ox2);
            EXPECT_EQ(y2, c.oy2);
        }
    }
    const int32_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    // The ends are 2^32 - 1 apart, more than 32 bits of signed arithmetic can hold, so the
    // intersections have to be worked out in wider integers.
    int32_t x1 = lo, y1 = lo, x2 = hi, y2 = hi;
    EXPECT_TRUE(ClipLine(&x1, &y1, &x2, &y2, -100, -100, 100, 100));
    EXPECT_GE(x1, -100);
    EXPECT_LE(x2, 100);
}

// There is one point per step of the longer axis, both ends included. The other axis starts half a
// pixel in and is floored: in "shallow", x = 1 has y = 0.83, row 0, and x = 2 has 1.17, row 1. In
// "negative" the last point has y = -2 + 0.5 = -1.5, which floors to -2; cutting toward zero would
// give -1.
TEST(RasterLinePoints, MajorAxisStepsFromThePixelCentre)
{
    struct Case {
        const char* name;
        int32_t x1, y1, x2, y2;
        std::vector<cKXPoint> points;
    };
    const Case cases[] = {
        {"shallow", 0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {"single", 4, 4, 4, 4, {{4, 4}}},
        {"horizontal left", 2, 7, -1, 7, {{2, 7}, {1, 7}, {0, 7}, {-1, 7}}},
        {"vertical up", 1, 2, 1, -1, {{1, 2}, {1, 1}, {1, 0}, {1, -1}}},
        {"steep", 0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        // Negative positions floor through the offset rule.
        {"negative", -1, -1, -3, -2, {{-1, -1}, {-2, -1}, {-3, -2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without an array the answer is the number of points the line needs, so a caller can size
        // its array first.
        EXPECT_EQ(LinePoints(c.x1, c.y1, c.x2, c.y2, nullptr, 0), c.points.size());
        std::vector<cKXPoint> out(c.points.size() + 2, cKXPoint{99, 99});
        EXPECT_EQ(LinePoints(c.x1, c.y1, c.x2, c.y2, out.data(), uint32_t(out.size())), c.points.size());
        out.resize(c.points.size());
        EXPECT_EQ(out, c.points);
    }
    // The capacity limits what is written.
    cKXPoint two[3] = {{99, 99}, {99, 99}, {99, 99}};
    // With an array the answer is the number written, here 2 of 4, so it does not tell that the
    // line was cut short.
    EXPECT_EQ(LinePoints(0, 0, 3, 1, two, 2), 2u);
    EXPECT_EQ(two[1], (cKXPoint{1, 0}));
    EXPECT_EQ(two[2], (cKXPoint{99, 99}));
}

TEST(RasterInvertRect, ComplementsTheClippedSixteenBitRect)
{
    auto buffer = MakeMemoryBuffer(6, 4, kKXPixelFormat565);
    buffer->Fill16(0x1234);
    const cKXRect rect{-2, 1, 3, 10};
    ASSERT_TRUE(InvertRect(buffer.Get(), &rect, nullptr));
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 6; ++x)
            EXPECT_EQ(buffer->At16(x, y), (x < 3 && y >= 1) ? 0xEDCB : 0x1234) << x << "," << y;
    EXPECT_TRUE(buffer->GuardsIntact());
    EXPECT_EQ(buffer->mLocks, 0);

    const cKXRect clip{1, 0, 2, 4};
    // A second inversion restores a pixel, so column 1, the part inside the clip, returns to
    // 0x1234 while column 0 keeps its complement.
    ASSERT_TRUE(InvertRect(buffer.Get(), &rect, &clip));
    EXPECT_EQ(buffer->At16(1, 1), 0x1234);
    EXPECT_EQ(buffer->At16(0, 1), 0xEDCB);

    const cKXRect outside{10, 0, 12, 2};
    EXPECT_FALSE(InvertRect(buffer.Get(), &outside, nullptr));
    buffer->mFailLock = true;
    EXPECT_FALSE(InvertRect(buffer.Get(), &rect, nullptr));

    auto bytes = MakeMemoryBuffer(4, 4, kKXPixelFormat8Bit);
    bytes->Fill8(7);
    // The answer is true although nothing is written, so true does not mean that pixels have
    // changed.
    EXPECT_TRUE(InvertRect(bytes.Get(), &rect, nullptr));
    EXPECT_EQ(bytes->At8(0, 1), 7) << "8-bit buffers stay unchanged";
}

// Rows of 5:6:5 pixels in memory, for the rescale core.
std::vector<uint16_t> Scale565(const std::vector<uint16_t>& src, uint32_t w, uint32_t h, uint32_t nw, uint32_t nh,
                               const uint16_t* key = nullptr)
{
    std::vector<uint16_t> out(size_t{nw} * nh, 0xDEAD);
    EXPECT_TRUE(KXScaleRowsFiltered(src.data(), w * 2, w, h, out.data(), nw * 2, nw, nh,
                                    KXGetPackFunction(kKXPixelFormat565), KXGetUnpackFunction(kKXPixelFormat565),
                                    key));
    return out;
}

// Index -1 comes back as pixel 1, and index 2 of a two-pixel row as pixel 1 too, so the right end
// repeats its last pixel. Halving depends on the left rule: red gets 0.25 + 0.25 of 255, which
// rounds to 128 and packs as 0x8000. Repeating pixel 0 there would give 0x4000.
TEST(RasterScaleFiltered, HermiteContributionsWithMirroredEdges)
{
    // Doubling [black, red]: centres 0, 0.5, 1, 1.5 give the first pixel,
    // the half-way mix (127.5 + 0.5 -> 128 -> red 16), the second, and the
    // second again (its mirror takes the other half).
    EXPECT_EQ(Scale565({0x0000, 0xF800}, 2, 1, 4, 1), (std::vector<uint16_t>{0x0000, 0x8000, 0xF800, 0xF800}));
    // Scale 1 is the identity for every layout value.
    std::vector<uint16_t> all(256);
    for (uint32_t i = 0; i < 256; ++i)
        all[i] = uint16_t(i * 257);
    EXPECT_EQ(Scale565(all, 16, 16, 16, 16), all);
    // Halving a two-pixel row: width 2 around centre 0 reaches both pixels
    // and the mirror of the first (weights 0.5, 0.25, 0.25 for 0, 1, -1).
    EXPECT_EQ(Scale565({0x0000, 0xF800}, 2, 1, 1, 1), (std::vector<uint16_t>{0x8000}));
}

TEST(RasterScaleFiltered, ColourKeyedPixelsTakeNoPart)
{
    const uint16_t key = 0x001F;
    // The key between two reds does not darken them; a run of keys stays key.
    EXPECT_EQ(Scale565({0xF800, key, key, key}, 4, 1, 8, 1, &key)[0], 0xF800);
    const std::vector<uint16_t> out = Scale565({0xF800, key, key, key}, 4, 1, 8, 1, &key);
    // The weight of skipped keys has to be made up by the pixels that remain; with half the weight
    // missing, red would come out as 0x8000.
    EXPECT_EQ(out[1], 0xF800) << "only red takes part at 0.5";
    // Output 4 sits on source pixel 2, a key between keys. No colour takes part, so the key itself
    // is written.
    EXPECT_EQ(out[4], key);
    EXPECT_EQ(out[7], key);
    // Without the key the blue pixels mix in.
    EXPECT_NE(Scale565({0xF800, key, key, key}, 4, 1, 8, 1)[1], 0xF800);
}

TEST(RasterScaleFiltered, TinySourcesStayInsideWhenMirrored)
{
    // One pixel wide: the mirrors of -1 and 1 fall outside a naive mirror.
    const std::vector<uint16_t> out = Scale565({0x7BEF}, 1, 1, 5, 3);
    for (uint16_t v : out)
        EXPECT_EQ(v, 0x7BEF);
    // Strong shrink: many contributions per output pixel, all inside.
    std::vector<uint16_t> big(64 * 2, 0xFFFF);
    // The filter reaches past both ends of the row here. White stays white because the weights,
    // mirrored ones included, add up to the whole.
    EXPECT_EQ(Scale565(big, 64, 2, 1, 1), std::vector<uint16_t>{0xFFFF});
}

// Fractions round up: 10 x 0.33 is 3.3, so 4. Zero is also the answer for scales that cannot be
// used, so callers have to treat 0 as a refusal.
TEST(RasterScaledSize, CeilingOfTheScaledSize)
{
    EXPECT_EQ(KXScaledSize(10, 0.5f), 5u);
    EXPECT_EQ(KXScaledSize(10, 0.33f), 4u);
    EXPECT_EQ(KXScaledSize(3, 2.0f), 6u);
    EXPECT_EQ(KXScaledSize(10, 0.0f), 0u);
    EXPECT_EQ(KXScaledSize(10, -1.0f), 0u);
    EXPECT_EQ(KXScaledSize(10, std::nanf("")), 0u);
    EXPECT_EQ(KXScaledSize(10, std::numeric_limits<float>::infinity()), 0u);
    EXPECT_EQ(KXScaledSize(10, 1e9f), 0u) << "beyond the largest side";
}

TEST(RasterScaleBufferFiltered, NewBufferOfTheScaledRect)
{
    // The scaler makes the result buffer itself, and the cast to cMemoryBuffer further down relies
    // on this class being the one registered.
    travonel_test::RegisterMemoryBufferClass();
    const int live = cMemoryBuffer::sLive;
    auto source = MakeMemoryBuffer(4, 2, kKXPixelFormat565, "source");
    // Row 1 is green and lies outside the scaled rect, so reading beyond row 0 would tint the
    // result.
    for (uint32_t x = 0; x < 4; ++x) {
        source->At16(x, 0) = x < 2 ? 0x0000 : 0xF800;
        source->At16(x, 1) = 0x07E0;
    }
    // The rect reaches past the source: only its pixels take part.
    const cKXRect rect{1, 0, 9, 1};
    // The rect is cut to columns 1 to 3, and three pixels doubled make six. Output 0 sits on
    // column 1, black, and output 2 on column 2, red.
    cKXBuffer* scaled = ScaleBufferFiltered(source.Get(), 2.0f, 1.0f, &rect);
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->GetWidth(), 6u);
    EXPECT_EQ(scaled->GetHeight(), 1u);
    auto* out = static_cast<cMemoryBuffer*>(scaled);
    EXPECT_EQ(out->At16(0, 0), 0x0000);
    EXPECT_EQ(out->At16(2, 0), 0xF800);
    EXPECT_EQ(out->mLocks, 0);
    EXPECT_EQ(source->mLocks, 0);
    scaled->Release();

    const cKXRect empty{2, 0, 2, 1};
    EXPECT_EQ(ScaleBufferFiltered(source.Get(), 2.0f, 1.0f, &empty), nullptr);
    const cKXRect beyond{10, 0, 12, 1};
    EXPECT_EQ(ScaleBufferFiltered(source.Get(), 2.0f, 1.0f, &beyond), nullptr);
    EXPECT_EQ(ScaleBufferFiltered(source.Get(), 0.0f, 1.0f, nullptr), nullptr);
    EXPECT_EQ(ScaleBufferFiltered(nullptr, 1.0f, 1.0f, nullptr), nullptr);
    auto bytes = MakeMemoryBuffer(4, 4, kKXPixelFormat8Bit);
    EXPECT_EQ(ScaleBufferFiltered(bytes.Get(), 1.0f, 1.0f, nullptr), nullptr) << "no packing functions";
    source->mFailLock = true;
    EXPECT_EQ(ScaleBufferFiltered(source.Get(), 1.0f, 1.0f, nullptr), nullptr);
    // Both buffers go before the count is compared, so what is left over would come from the
    // scaling calls, refused ones included.
    source.Reset();
    bytes.Reset();
    EXPECT_EQ(cMemoryBuffer::sLive, live) << "every buffer made is given back";
}

}  // namespace
