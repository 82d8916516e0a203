// Fills, stretched, keyed and reversed blits, tiling, nine-cell frames,
// rotations and alpha blits of the pixel buffer; and that no rectangle,
// point or angle makes them read or write outside either buffer.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

#include "graphics/blend/blend_tables.h"
#include "graphics/buffers/buffer_blit.h"
#include "tests/graphics/memory_buffer.h"
#include "tests/graphics/pixel_buffer_fixture.h"

namespace {

using travonel_test::cHeldBuffer;
using travonel_test::cMemoryImage;

using Rows = std::vector<std::string>;

// Draws into small surfaces and compares every pixel, or the whole byte image, with a result
// worked out by hand. A test makes its buffers, fills or paints them, takes a snapshot where it
// needs one, runs a form of blit and then reads the destination back with Row, At16, At or Grid.
// Fixed tables pin down clipping, scaling, tiling, turning and mixing, and two random tests check
// that nothing lands outside the permitted area. The fills, plain blits and alpha blits are called
// on unlocked buffers, while the rotations need the destination locked by the caller first.
class BlitTest : public travonel_test::PixelBufferTest {};

// Background for destinations. It differs from every value Pattern gives for the small sources
// here, so an untouched pixel cannot be mistaken for a copied one.
constexpr uint16_t kBack = 0xEEEE;

// Pixel values of a source: 0x100 + y * 16 + x.
uint32_t Pattern(uint32_t x, uint32_t y)
{
    // Each pixel has its own value as long as x stays below 16, and the hex digits can be read as
    // coordinates: 0x111 is column 1 of row 1. A source wider than 16 would repeat values between
    // rows.
    return 0x100 + y * 16 + x;
}

// Row y of a buffer.
std::vector<uint16_t> Row(const cMemoryImage& image, uint32_t y)
{
    // Only the visible width is read. The padding at the end of a row is checked by
    // ExpectUnchangedOutside instead.
    std::vector<uint16_t> row;
    for (uint32_t x = 0; x < image.width; ++x)
        row.push_back(image.At16(x, y));
    return row;
}

// Every byte outside [l, r) x [t, b) (row padding included) is as before.
void ExpectUnchangedOutside(const cMemoryImage& before, const cMemoryImage& after, int64_t l, int64_t t, int64_t r,
                            int64_t b)
{
    // Equal sizes keep the indexing below within both images. A failed ASSERT leaves only this
    // helper, so a caller that must stop has to ask for the failure itself.
    ASSERT_EQ(before.bytes.size(), after.bytes.size());
    for (uint32_t y = 0; y < after.height; ++y) {
        // Runs over the pitch rather than the width, so that a write running on into the row
        // padding is caught too.
        for (uint32_t i = 0; i < after.pitch; ++i) {
            // Two bytes make one pixel, so the helper fits 16-bit buffers only. The signed 64-bit
            // type matters in the next comparison: a 32-bit unsigned column compared with a 32-bit
            // left edge of -3 would turn that edge into a huge number.
            const int64_t x = i / 2;
            // The first condition keeps padding outside whatever the rectangle says. In a buffer 7
            // pixels wide, byte 14 would count as column 7 and pass as inside for a right edge of
            // 20. An empty rectangle makes every byte count as outside.
            const bool inside = i < after.width * 2 && x >= l && x < r && y >= t && y < b;
            if (!inside) {
                ASSERT_EQ(after.bytes[y * after.pitch + i], before.bytes[y * before.pitch + i])
                    << "byte " << i << " of row " << y;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Fills.

TEST_F(BlitTest, FillsAreCutToTheBufferAndTheClipRectangle)
{
    struct Case {
        const char* name;
        cKXRect rect;
        bool clipped;
        cKXRect clip;
        bool result;
        cKXRect filled;  // what changes
    };
    // Right and bottom edges are exclusive. With the clip rectangle, {-3, -2, 20, 20} is cut to
    // the buffer {0, 0, 7, 5} and then to {2, 1, 5, 9}, which leaves {2, 1, 5, 5}. The far edges
    // are 2^32 - 2 apart, more than a signed 32-bit width can hold, so clipping must not depend on
    // such a width.
    const Case cases[] = {
        {"inside", {1, 1, 4, 3}, false, {}, true, {1, 1, 4, 3}},
        {"past every edge", {-3, -2, 20, 20}, false, {}, true, {0, 0, 7, 5}},
        {"with a clip rectangle", {-3, -2, 20, 20}, true, {2, 1, 5, 9}, true, {2, 1, 5, 5}},
        {"clip rectangle elsewhere", {0, 0, 3, 3}, true, {4, 0, 6, 5}, false, {}},
        {"empty", {2, 2, 2, 4}, false, {}, false, {}},
        {"wholly outside", {8, 0, 12, 5}, false, {}, false, {}},
        {"far edges", {INT32_MIN + 1, -5, INT32_MAX, 2}, false, {}, true, {0, 0, 7, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cHeldBuffer b(Make(7, 5));
        Fill(b.get(), kBack);
        const cMemoryImage before = Snapshot(b.get());
        EXPECT_EQ(b->FillRect(0x5555, &c.rect, c.clipped ? &c.clip : nullptr), c.result);
        const cMemoryImage after = Snapshot(b.get());
        // For a refused fill the expected rectangle is empty, so this call demands that the whole
        // buffer is unchanged and the loop below has nothing to visit.
        ExpectUnchangedOutside(before, after, c.filled.left, c.filled.top, c.filled.right, c.filled.bottom);
        for (int32_t y = c.filled.top; y < c.filled.bottom; ++y)
            for (int32_t x = c.filled.left; x < c.filled.right; ++x)
                EXPECT_EQ(after.At16(x, y), 0x5555);
    }
}

// The fills are laid over one another without a reset, so each expected value depends on the calls
// before it. Moving or removing one changes what later lines should read.
TEST_F(BlitTest, FillForms)
{
    cHeldBuffer b(Make(6, 4, kKXPixelFormatDisplay16));
    Fill(b.get(), kBack);
    EXPECT_TRUE(b->ClearToColor(0x1111, nullptr));
    EXPECT_EQ(At(b.get(), 5, 3), 0x1111);
    const cKXRect clip{0, 0, 2, 2};
    EXPECT_TRUE(b->ClearToColor(0x2222, &clip));
    // The clip ends before column 2, so (1, 1) is the last pixel to change and its neighbour (2,
    // 1) still has the colour of the unclipped clear.
    EXPECT_EQ(At(b.get(), 1, 1), 0x2222);
    EXPECT_EQ(At(b.get(), 2, 1), 0x1111);
    // This form is cut to the buffer: {4, -1, 9, 1} becomes {4, 0, 6, 1}, which puts (5, 0)
    // inside.
    EXPECT_TRUE(b->FillRectLTRB(0x3333, 4, -1, 9, 1, nullptr));
    EXPECT_EQ(At(b.get(), 5, 0), 0x3333);
    EXPECT_TRUE(b->ClearDirect(0x4444));
    EXPECT_EQ(At(b.get(), 0, 0), 0x4444);
    // The direct forms are not cut: a rectangle leaving the buffer is refused.
    EXPECT_FALSE(b->FillRectDirectLTRB(0x5555, 4, 0, 7, 1));
    EXPECT_EQ(At(b.get(), 4, 0), 0x4444);
    EXPECT_TRUE(b->FillRectDirectLTRB(0x5555, 4, 0, 6, 1));
    EXPECT_EQ(At(b.get(), 4, 0), 0x5555);
    const cKXRect empty{1, 1, 1, 2};
    EXPECT_FALSE(b->FillRectDirect(0x6666, &empty));
    // A surface locked for pixels is not filled.
    ASSERT_TRUE(b->Lock(kKXLockPixels));
    EXPECT_FALSE(b->ClearDirect(0x7777));
    b->Unlock(kKXLockPixels);
    // Still the colour of the earlier ClearDirect, since the direct fill of {4, 0, 6, 1} did not
    // reach column 0 and the two refused calls wrote nothing.
    EXPECT_EQ(At(b.get(), 0, 0), 0x4444);
    // Depth fills need a depth surface.
    EXPECT_FALSE(b->ClearSecond(0));
    cHeldBuffer z(new cKXBufferW95());
    ASSERT_TRUE(z->Init(6, 4, cKXPixelFormat(kKXPixelFormatDisplay16), nullptr, 16, 1, 0));
    EXPECT_TRUE(z->ClearSecond(0xABCD));
    const cKXRect part{2, 1, 4, 3};
    EXPECT_TRUE(z->FillSecondRect(0x1234, &part));
    // Depth pixels are read under the second surface's own lock. (0, 0) lies outside the part
    // filled last and shows the clear, and (3, 2) is the last pixel inside {2, 1, 4, 3}.
    ASSERT_TRUE(z->LockSecond(kKXLockPixels));
    EXPECT_EQ(z->GetSecondPixel(0, 0), 0xABCDu);
    EXPECT_EQ(z->GetSecondPixel(3, 2), 0x1234u);
    z->UnlockSecond(kKXLockPixels);
}

// ---------------------------------------------------------------------------
// Stretched pairs.

TEST_F(BlitTest, StretchClippingKeepsTheScale)
{
    // sx and sy are source pixels per destination pixel, taken from the uncut rectangles: 8
    // columns onto 4 give 2.0. Cutting one destination column at that scale moves the source edge
    // by 2. At scale 0.5, a left cut of 1 gives 0.5 and the source starts at 0, while a left cut
    // of 3 gives 1.5 and it starts at 2.
    struct Case {
        const char* name;
        cKXRect src, dst;
        bool clipped;
        cKXRect clip;
        bool result;
        cKXRect outSrc, outDst;
        float sx, sy;
    };
    // The target is 4 x 3.
    const Case cases[] = {
        {"uncut", {0, 0, 8, 6}, {0, 0, 4, 3}, false, {}, true, {0, 0, 8, 6}, {0, 0, 4, 3}, 2.0f, 2.0f},
        {"cut left by one at scale 2", {0, 0, 10, 2}, {-1, 0, 4, 1}, false, {}, true, {2, 0, 10, 2}, {0, 0, 4, 1},
         2.0f, 2.0f},
        {"a half step rounds to even", {0, 0, 4, 1}, {-1, 0, 7, 1}, false, {}, true, {0, 0, 2, 1}, {0, 0, 4, 1},
         0.5f, 1.0f},
        {"one and a half rounds to two", {0, 0, 4, 1}, {-3, 0, 5, 1}, false, {}, true, {2, 0, 4, 1}, {0, 0, 4, 1},
         0.5f, 1.0f},
        {"2 pixels onto 4 cut to 1", {0, 0, 2, 1}, {-3, 0, 1, 1}, false, {}, false, {}, {}, 0.0f, 0.0f},
        {"an emptied source is widened", {5, 0, 6, 1}, {-2, 0, 8, 1}, false, {}, true, {4, 0, 5, 1}, {0, 0, 4, 1},
         0.1f, 1.0f},
        {"widened at zero", {0, 0, 1, 3}, {0, -2, 4, 8}, false, {}, true, {0, 0, 1, 1}, {0, 0, 4, 3}, 0.25f, 0.3f},
        {"clip rectangle", {0, 0, 8, 6}, {0, 0, 4, 3}, true, {1, 1, 3, 9}, true, {2, 2, 6, 6}, {1, 1, 3, 3}, 2.0f,
         2.0f},
        {"wholly outside", {0, 0, 2, 2}, {4, 0, 6, 2}, false, {}, false, {}, {}, 0.0f, 0.0f},
        {"empty destination", {0, 0, 2, 2}, {1, 1, 1, 2}, false, {}, false, {}, {}, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cHeldBuffer b(Make(4, 3));
        // ClipStretchRects changes both rectangles in place, so each case works on copies of its
        // table entry.
        cKXRect s = c.src, d = c.dst;
        // No case expects a negative scale, so a scale the call failed to write would show up in
        // the comparison.
        float sx = -1.0f, sy = -1.0f;
        EXPECT_EQ(b->ClipStretchRects(b.get(), &s, &d, c.clipped ? &c.clip : nullptr, &sx, &sy), c.result);
        // After a refusal the rectangles and scales are not compared, so the empty values in those
        // table rows make no claim about what the call leaves behind.
        if (!c.result)
            continue;
        EXPECT_EQ(s, c.outSrc);
        EXPECT_EQ(d, c.outDst);
        EXPECT_FLOAT_EQ(sx, c.sx);
        EXPECT_FLOAT_EQ(sy, c.sy);
    }
    // Mirror flags of this buffer turn a cut source over within its width.
    cHeldBuffer m(Make(10, 3));
    cKXColorKeyRecord record{0, 0, kKXColorKeyMirrorLeftRight | kKXColorKeyMirrorUpDown};
    m->SetColorKeyRecord(&record);
    // The scale is 1, so cutting 2 columns and 1 row gives the source {2, 1, 10, 3}. Mirrored
    // within a width of 10 and a height of 3, the columns become 10 - 10 = 0 to 10 - 2 = 8 and the
    // rows 3 - 3 = 0 to 3 - 1 = 2.
    cKXRect s{0, 0, 10, 3}, d{-2, -1, 8, 2};
    // Null is accepted for both scale results.
    ASSERT_TRUE(m->ClipStretchRects(m.get(), &s, &d, nullptr, nullptr, nullptr));
    EXPECT_EQ(d, (cKXRect{0, 0, 8, 2}));
    EXPECT_EQ(s, (cKXRect{0, 0, 8, 2}));  // {2, 1, 10, 3} turned over
}

// Without scaling, each edge of the source moves by exactly as much as the matching edge of the
// destination. In the case cut on every side, {-2, -1, 6, 5} loses 2 columns on the left, 1 row on
// top, 2 columns on the right and 2 rows below, so {10, 20, 18, 26} becomes {12, 21, 16, 24}.
TEST_F(BlitTest, BlitClippingMovesTheSourceInStepForAnyEdges)
{
    struct Case {
        const char* name;
        cKXRect src, dst;
        bool clipped;
        cKXRect clip;
        bool result;
        cKXRect outSrc, outDst;
    };
    // With these edges a cut no longer fits in 32 signed bits. Moving a left edge from kMin to 0
    // is a step of 2^31, and a source starting at kMax - 3 that is cut by 8 would have to start at
    // kMax + 5. A moved source edge that leaves the range must be refused, not wrapped round.
    constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;
    // The target is 4 x 3.
    const Case cases[] = {
        {"inside", {1, 1, 3, 2}, {0, 0, 2, 1}, false, {}, true, {1, 1, 3, 2}, {0, 0, 2, 1}},
        {"cut on every side", {10, 20, 18, 26}, {-2, -1, 6, 5}, false, {}, true, {12, 21, 16, 24}, {0, 0, 4, 3}},
        {"clip rectangle", {0, 0, 4, 3}, {0, 0, 4, 3}, true, {1, 1, 3, 9}, true, {1, 1, 3, 3}, {1, 1, 3, 3}},
        {"wholly outside", {0, 0, 2, 2}, {4, 0, 6, 2}, false, {}, false, {}, {}},
        // Edges at the ends of the 32-bit range: every cut is 2^31 or more.
        {"the widest destination", {kMin, kMin, kMax, kMax}, {kMin, kMin, kMax, kMax}, false, {}, true,
         {0, 0, 4, 3}, {0, 0, 4, 3}},
        {"the widest clip", {0, 0, 4, 3}, {0, 0, 4, 3}, true, {kMin, kMin, kMax, kMax}, true, {0, 0, 4, 3},
         {0, 0, 4, 3}},
        {"far left of the target", {0, 0, 4, 3}, {kMin, 0, kMin + 4, 3}, false, {}, false, {}, {}},
        {"a source pushed past the range", {kMax - 3, 0, kMax, 3}, {-8, 0, 4, 3}, false, {}, false, {}, {}},
        {"a source pulled below the range", {kMin, 0, kMin + 1, 3}, {0, 0, kMax, 3}, false, {}, false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cHeldBuffer b(Make(4, 3));
        cKXRect s = c.src, d = c.dst;
        EXPECT_EQ(b->ClipBlitRects(b.get(), &s, &d, c.clipped ? &c.clip : nullptr), c.result);
        if (!c.result)
            continue;
        EXPECT_EQ(s, c.outSrc);
        EXPECT_EQ(d, c.outDst);
    }
}

// One doubled image serves as the reference for several entry points: the clipped and unclipped
// stretches and the To forms, where source and destination swap roles, must give the same bytes.
// The destination is refilled before each drawing so that an earlier result cannot stand in for a
// missing one.
TEST_F(BlitTest, StretchedAndReversedBlits)
{
    cHeldBuffer src(Make(2, 2));
    Paint(src.get(), Pattern);
    // One column wider than the doubled image, so column 4 must keep the background and shows a
    // stretch that runs too far.
    cHeldBuffer dst(Make(5, 4));
    Fill(dst.get(), kBack);
    const cKXRect two{0, 0, 2, 2};
    const cKXRect four{0, 0, 4, 4};
    ASSERT_TRUE(dst->StretchBlit(src.get(), &two, &four, nullptr));
    const cMemoryImage doubled = Snapshot(dst.get());
    EXPECT_EQ(Row(doubled, 0), (std::vector<uint16_t>{0x100, 0x100, 0x101, 0x101, kBack}));
    EXPECT_EQ(Row(doubled, 3), (std::vector<uint16_t>{0x110, 0x110, 0x111, 0x111, kBack}));
    Fill(dst.get(), kBack);
    const cKXRect shifted{2, 0, 6, 4};
    // Cut by the buffer on the right: the source follows the scale, its
    // half pixel truncated.
    ASSERT_TRUE(dst->StretchBlit(src.get(), &two, &shifted, nullptr));
    EXPECT_EQ(Row(Snapshot(dst.get()), 0), (std::vector<uint16_t>{kBack, kBack, 0x100, 0x100, 0x100}));
    Fill(dst.get(), kBack);
    ASSERT_TRUE(dst->StretchBlitUnclipped(src.get(), &two, &four));
    EXPECT_EQ(Snapshot(dst.get()).bytes, doubled.bytes);
    // Not cut: a destination past the buffer is refused whole.
    EXPECT_FALSE(dst->StretchBlitUnclipped(src.get(), &two, &shifted));
    // A source without the surfaces interface, or of another depth.
    travonel_test::cMemoryBuffer plain(2, 2, kKXPixelFormat565);
    EXPECT_FALSE(dst->StretchBlitUnclipped(&plain, &two, &four));
    cHeldBuffer wide(Make(2, 2, kKXPixelFormat32));
    EXPECT_FALSE(dst->StretchBlit(wide.get(), &two, &four, nullptr));
    EXPECT_FALSE(dst->StretchBlitUnclipped(wide.get(), &two, &four));

    // The To forms copy this buffer into the destination.
    Fill(dst.get(), kBack);
    ASSERT_TRUE(src->StretchBlitTo(dst.get(), &two, &four, nullptr));
    EXPECT_EQ(Snapshot(dst.get()).bytes, doubled.bytes);
    Fill(dst.get(), kBack);
    ASSERT_TRUE(src->StretchBlitToUnclipped(dst.get(), &two, &four));
    EXPECT_EQ(Snapshot(dst.get()).bytes, doubled.bytes);
    EXPECT_FALSE(src->StretchBlitToUnclipped(&plain, &two, &four));
    EXPECT_FALSE(src->StretchBlitTo(wide.get(), &two, &four, nullptr));

    Fill(dst.get(), kBack);
    // The buffer cuts one column on the left and one row below, so only the source pixel (1, 0),
    // with value 0x101, is left to land at (0, 3).
    const cKXRect at{-1, 3, 1, 5};
    ASSERT_TRUE(src->BlitTo(dst.get(), &two, &at, nullptr));
    const cMemoryImage put = Snapshot(dst.get());
    EXPECT_EQ(Row(put, 3), (std::vector<uint16_t>{0x101, kBack, kBack, kBack, kBack}));
    // An empty clip rectangle allows nothing and the call reports false. It is not treated like a
    // null clip, which means no clip at all.
    const cKXRect clip{0, 0, 0, 0};
    EXPECT_FALSE(src->BlitTo(dst.get(), &two, &at, &clip));
    EXPECT_FALSE(src->BlitToUnclipped(dst.get(), &two, &at));  // not cut: refused
    // Ends exactly at the right edge of the buffer, which the unclipped form accepts because right
    // edges are exclusive. The source pixel (1, 1) lands at (4, 2).
    const cKXRect inside{3, 1, 5, 3};
    ASSERT_TRUE(src->BlitToUnclipped(dst.get(), &two, &inside));
    EXPECT_EQ(At(dst.get(), 4, 2), 0x111);
    // Between depths the destination converts: 32 bits into 5:6:5.
    ASSERT_TRUE(wide->Lock(kKXLockPixels));
    // Only the first two pixels of row 0 are written, so the pitch is not needed here. Pure green,
    // 0x0000FF00, must fill the six green bits of 5:6:5, which is 0x07E0.
    auto* w = static_cast<uint32_t*>(wide->GetBits());
    w[0] = 0x00FFFFFF;
    w[1] = 0x0000FF00;
    wide->Unlock(kKXLockPixels);
    const cKXRect pair{0, 0, 2, 1};
    ASSERT_TRUE(wide->BlitTo(dst.get(), &pair, &pair, nullptr));
    EXPECT_EQ(Row(Snapshot(dst.get()), 0)[0], 0xFFFF);
    EXPECT_EQ(Row(Snapshot(dst.get()), 0)[1], 0x07E0);
    EXPECT_FALSE(wide->BlitTo(&plain, &pair, &pair, nullptr));
}

// The record passed to a keyed form is stored in the destination, while the pixels to be skipped
// are chosen by the source's own record. The middle source pixel equals the colour in the record,
// so it would be missing if the destination's key took part.
TEST_F(BlitTest, KeyedFormsSetTheRecordFirst)
{
    cHeldBuffer src(Make(3, 1));
    Paint(src.get(), Pattern);
    cHeldBuffer dst(Make(3, 1));
    const cKXRect all{0, 0, 3, 1};
    const cKXColorKeyRecord record{0x101, 7, kKXColorKeyKeyed};
    for (int form = 0; form < 4; ++form) {
        SCOPED_TRACE(form);
        Fill(dst.get(), kBack);
        // Each form starts without a record, so the comparison below cannot succeed on what the
        // form before it left behind.
        dst->ClearColorKey();
        bool result = false;
        switch (form) {
        case 0:
            result = dst->BlitKeyed(src.get(), &all, &all, &record);
            break;
        case 1:
            result = dst->BlitUnclippedKeyed(src.get(), &all, &all, &record);
            break;
        case 2:
            result = dst->StretchBlitKeyed(src.get(), &all, &all, &record);
            break;
        default:
            result = dst->StretchBlitUnclippedKeyed(src.get(), &all, &all, &record);
            break;
        }
        EXPECT_TRUE(result);
        EXPECT_EQ(*dst->GetColorKeyPtr(), record);
        // The blit itself follows the source's record, which has no key.
        EXPECT_EQ(Row(Snapshot(dst.get()), 0), (std::vector<uint16_t>{0x100, 0x101, 0x102}));
    }
    // A keyed source skips its key.
    src->SetColorKey(0x101);
    Fill(dst.get(), kBack);
    ASSERT_TRUE(dst->Blit(src.get(), &all, &all, nullptr));
    EXPECT_EQ(Row(Snapshot(dst.get()), 0), (std::vector<uint16_t>{0x100, kBack, 0x102}));
}

// ---------------------------------------------------------------------------
// Tiles and frames.

TEST_F(BlitTest, TilesFollowTheirGrid)
{
    // A 10 x 2 source: row 0 holds 0 .. 9, row 1 holds 10 .. 19.
    cHeldBuffer src(Make(10, 2));
    // With ten columns per row, the expected rows can be read as source columns: 7 is column 7 of
    // row 0 and 17 the same column of row 1.
    Paint(src.get(), [](uint32_t x, uint32_t y) { return y * 10 + x; });
    const uint16_t B = kBack;
    // The grid starts at the area's corner plus ox and oy and repeats both ways by the tile size.
    // For width 10 and ox 3 a tile starts at -7, so pixel 0 shows source column 7. For height 2
    // and oy -1, row 0 shows source row 1. A clip rectangle hides pixels but does not move the
    // grid.
    struct Case {
        const char* name;
        cKXRect tile, area;
        int32_t ox, oy;
        bool clipped;
        cKXRect clip;
        std::vector<uint16_t> row0, row1;
    };
    const std::vector<uint16_t> untouched(25, B);
    const Case cases[] = {
        {"origin 3: tiles at -7, 3, 13 and 23", {0, 0, 10, 1}, {0, 0, 25, 1}, 3, 0, false, {},
         {7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1}, untouched},
        {"a clip rectangle from 5 leaves the grid alone", {0, 0, 10, 1}, {0, 0, 25, 1}, 3, 0, true, {5, 0, 25, 2},
         {B, B, B, B, B, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1}, untouched},
        {"negative origins keep their remainder", {0, 0, 10, 2}, {0, 0, 25, 2}, 3, -1, false, {},
         {17, 18, 19, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 10, 11},
         {7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1}},
        {"an area starting left of the buffer", {0, 0, 10, 1}, {-4, 0, 12, 1}, 0, 0, false, {},
         {4, 5, 6, 7, 8, 9, 0, 1, 2, 3, 4, 5, B, B, B, B, B, B, B, B, B, B, B, B, B}, untouched},
        {"a tile from the middle of the source", {2, 1, 5, 2}, {20, 1, 40, 2}, 0, 0, false, {}, untouched,
         {B, B, B, B, B, B, B, B, B, B, B, B, B, B, B, B, B, B, B, B, 12, 13, 14, 12, 13}},
        {"an empty area", {0, 0, 10, 1}, {5, 0, 5, 1}, 0, 0, false, {}, untouched, untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cHeldBuffer dst(Make(25, 2));
        Fill(dst.get(), B);
        EXPECT_TRUE(dst->TileBlit(src.get(), &c.tile, &c.area, c.ox, c.oy, c.clipped ? &c.clip : nullptr));
        const cMemoryImage image = Snapshot(dst.get());
        EXPECT_EQ(Row(image, 0), c.row0);
        EXPECT_EQ(Row(image, 1), c.row1);
        // The unclipped form is compared only where the area's columns lie within the buffer.
        // Elsewhere the two forms differ by design, as the block after the loop shows.
        if (!c.clipped && c.area.left >= 0 && c.area.right <= 25) {
            // Inside the buffer the unclipped form draws the same.
            Fill(dst.get(), B);
            EXPECT_TRUE(dst->TileBlitUnclipped(src.get(), &c.tile, &c.area, c.ox, c.oy));
            EXPECT_EQ(Snapshot(dst.get()).bytes, image.bytes);
        }
    }
    // Unclipped, a tile that leaves the buffer is refused whole, and nothing
    // outside is written; tiles wholly inside are drawn.
    cHeldBuffer dst(Make(25, 2));
    Fill(dst.get(), B);
    const cKXRect tile{0, 0, 10, 1};
    // Tiles start at -4, 6, 16, 26 and 36. Only the one covering 6 to 15 fits within 25 columns,
    // and the call returns true although the others are refused.
    const cKXRect area{-4, 0, 40, 1};
    EXPECT_TRUE(dst->TileBlitUnclipped(src.get(), &tile, &area, 0, 0));
    EXPECT_EQ(Row(Snapshot(dst.get()), 0),
              (std::vector<uint16_t>{B, B, B, B, B, B, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, B, B, B, B, B, B, B, B, B}));
    // A tile without size, or a source without surfaces, draws nothing.
    const cKXRect flat{0, 0, 0, 1};
    EXPECT_FALSE(dst->TileBlit(src.get(), &flat, &area, 0, 0, nullptr));
    travonel_test::cMemoryBuffer plain(10, 2, kKXPixelFormat565);
    EXPECT_FALSE(dst->TileBlit(&plain, &tile, &area, 0, 0, nullptr));
}

// The cell given is the top left one of a 3 x 3 grid, and the other eight are taken from the
// source next to it. Corners are drawn once; edges and middle are repeated and cut to fill what
// remains between the corners.
TEST_F(BlitTest, FramesOfNineCells)
{
    // A 9 x 9 source of 3 x 3 cells; the frame fills {1, 1, 11, 9}.
    cHeldBuffer src(Make(9, 9));
    Paint(src.get(), Pattern);
    const cKXRect cell{0, 0, 3, 3};
    const cKXRect frame{1, 1, 11, 9};
    for (const bool centre : {true, false}) {
        SCOPED_TRACE(centre);
        // One pixel larger than the frame on each side, so that a border of background shows any
        // cell drawn too far.
        cHeldBuffer dst(Make(12, 10));
        Fill(dst.get(), kBack);
        EXPECT_TRUE(dst->FrameBlit(src.get(), &cell, &frame, centre));
        const cMemoryImage image = Snapshot(dst.get());
        for (int32_t y = 0; y < 10; ++y) {
            for (int32_t x = 0; x < 12; ++x) {
                // Position relative to the frame's corner. The frame is 10 x 8, so with corners of
                // 3 the middle column covers X 3 to 6 and the middle row Y 3 to 4.
                const int32_t X = x - 1, Y = y - 1;
                uint16_t expected = kBack;
                if (X >= 0 && X < 10 && Y >= 0 && Y < 8) {
                    // Corners and edges by column and row of the grid; the
                    // middle ones repeat from their own start.
                    const int32_t column = X < 3 ? 0 : X < 7 ? 1 : 2;
                    const int32_t row = Y < 3 ? 0 : Y < 5 ? 1 : 2;
                    // The middle column is 4 wide and its cell 3, so the repeat is cut short: X =
                    // 6 gives (6 - 3) % 3 = 0 and shows source column 3 again. The right column
                    // counts from 7, so it starts with its own first pixel.
                    const int32_t cx = column == 0 ? X : column == 1 ? (X - 3) % 3 : X - 7;
                    const int32_t cy = row == 0 ? Y : row == 1 ? (Y - 3) % 3 : Y - 5;
                    // Without the centre, the middle cell of the grid keeps the background while
                    // the eight cells around it are still drawn.
                    if (centre || column != 1 || row != 1)
                        expected = static_cast<uint16_t>(Pattern(column * 3 + cx, row * 3 + cy));
                }
                EXPECT_EQ(image.At16(x, y), expected) << x << "," << y;
            }
        }
    }
    // A cell without size draws nothing.
    cHeldBuffer dst(Make(12, 10));
    const cKXRect flat{0, 0, 3, 0};
    EXPECT_FALSE(dst->FrameBlit(src.get(), &flat, &frame, 1));
}

// ---------------------------------------------------------------------------
// Rotations.

TEST_F(BlitTest, QuarterTurns)
{
    // Source 3 x 2: 1 2 3 / 4 5 6.
    cHeldBuffer src(Make(3, 2));
    Paint(src.get(), [](uint32_t x, uint32_t y) { return 1 + y * 3 + x; });
    // Grid turns pixel values into these characters. 0 stands for an untouched pixel, which is why
    // the source values start at 1 and the destinations are cleared to 0.
    const std::map<char, uint16_t> legend{{'.', 0}, {'1', 1}, {'2', 2}, {'3', 3}, {'4', 4}, {'5', 5}, {'6', 6}};
    struct Case {
        const char* name;
        cKXRect sr;
        int32_t x, y;
        uint32_t degrees;
        uint32_t key;  // 0: none
        Rows expected;
    };
    // 90 degrees turns counterclockwise: the right source column 3 6 becomes the top row, and the
    // 3 x 2 source covers 2 x 3 pixels from the given point. Source pixels that do not exist keep
    // their place in the turned rectangle: {1, 0, 5, 2} is 4 wide, so after a half turn its two
    // missing columns come first and 6 5 starts at column 2.
    const Case cases[] = {
        {"0", {0, 0, 3, 2}, 1, 1, 0, 0, {"......", ".123..", ".456..", "......", "......", "......"}},
        {"90", {0, 0, 3, 2}, 1, 1, 90, 0, {"......", ".36...", ".25...", ".14...", "......", "......"}},
        {"180", {0, 0, 3, 2}, 1, 1, 180, 0, {"......", ".654..", ".321..", "......", "......", "......"}},
        {"270", {0, 0, 3, 2}, 1, 1, 270, 0, {"......", ".41...", ".52...", ".63...", "......", "......"}},
        {"450 is 90", {0, 0, 3, 2}, 1, 1, 450, 0, {"......", ".36...", ".25...", ".14...", "......", "......"}},
        {"630 is 270", {0, 0, 3, 2}, 1, 1, 630, 0, {"......", ".41...", ".52...", ".63...", "......", "......"}},
        {"45 copies unturned", {0, 0, 3, 2}, 1, 1, 45, 0,
         {"......", ".123..", ".456..", "......", "......", "......"}},
        {"keyed source", {0, 0, 3, 2}, 1, 1, 90, 5, {"......", ".36...", ".2....", ".14...", "......", "......"}},
        {"cut at the destination's edges", {0, 0, 3, 2}, -1, 4, 90, 0,
         {"......", "......", "......", "......", "6.....", "5....."}},
        {"a source rectangle leaving the source", {1, 0, 5, 2}, 0, 0, 0, 0,
         {"23....", "56....", "......", "......", "......", "......"}},
        {"the same turned half way", {1, 0, 5, 2}, 0, 0, 180, 0,
         {"..65..", "..32..", "......", "......", "......", "......"}},
        {"a source rectangle before the source", {-2, -1, 1, 1}, 2, 2, 0, 0,
         {"......", "......", "......", "....1.", "......", "......"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one source, so the key must be set or removed each time. Otherwise the
        // keyed case would leave holes in those after it.
        if (c.key != 0)
            src->SetColorKey(c.key);
        else
            src->ClearColorKey();
        cHeldBuffer dst(Make(6, 6));
        Fill(dst.get(), 0);
        const int32_t point[2] = {c.x, c.y};
        ASSERT_TRUE(dst->Lock(kKXLockPixels));
        EXPECT_TRUE(dst->BlitRotated90(src.get(), &c.sr, point, c.degrees, 0));
        dst->Unlock(kKXLockPixels);
        // The call locks the source itself and must release it again, unlike the destination,
        // whose lock belongs to the caller.
        EXPECT_FALSE(src->IsLocked());
        EXPECT_EQ(Grid(dst.get(), legend), c.expected);
    }
    src->ClearColorKey();
    // This buffer's lock is the caller's; without it nothing is drawn.
    cHeldBuffer dst(Make(6, 6));
    const cKXRect sr{0, 0, 3, 2};
    const int32_t point[2] = {0, 0};
    EXPECT_FALSE(dst->BlitRotated90(src.get(), &sr, point, 90, 0));
    // Other depths copy nothing.
    cHeldBuffer wide(Make(6, 6, kKXPixelFormat32));
    ASSERT_TRUE(wide->Lock(kKXLockPixels));
    EXPECT_TRUE(wide->BlitRotated90(src.get(), &sr, point, 90, 0));
    EXPECT_EQ(wide->GetPixel(0, 0), 0u);
    wide->Unlock(kKXLockPixels);
    // 8-bit buffers turn too.
    cHeldBuffer bytes(Make(3, 2, kKXPixelFormat8Bit));
    ASSERT_TRUE(bytes->Lock(kKXLockPixels));
    for (uint32_t i = 0; i < 6; ++i)
        bytes->SetPixel(i % 3, i / 3, i + 1);
    bytes->Unlock(kKXLockPixels);
    // Three columns by two rows need two by three after a quarter turn. At 270 degrees the rows
    // read 4 1, 5 2 and 6 3, so the first pixel is 4 and the last is 3.
    cHeldBuffer bytesOut(Make(2, 3, kKXPixelFormat8Bit));
    ASSERT_TRUE(bytesOut->Lock(kKXLockPixels));
    EXPECT_TRUE(bytesOut->BlitRotated90(bytes.get(), &sr, point, 270, 0));
    EXPECT_EQ(bytesOut->GetPixel(0, 0), 4u);
    EXPECT_EQ(bytesOut->GetPixel(1, 2), 3u);
    bytesOut->Unlock(kKXLockPixels);
}

// The source is centred in the destination rectangle and turned about that centre, so a 3 x 2
// source in a 5 x 4 rectangle starts at (1, 1). Parts of the rectangle that no source pixel
// reaches are left as they were.
TEST_F(BlitTest, TurnsByAnyAngle)
{
    cHeldBuffer src(Make(3, 2));
    Paint(src.get(), [](uint32_t x, uint32_t y) { return 1 + y * 3 + x; });
    const std::map<char, uint16_t> legend{{'.', 0}, {'1', 1}, {'2', 2}, {'3', 3}, {'4', 4}, {'5', 5}, {'6', 6}};
    const cKXRect sr{0, 0, 3, 2};
    struct Case {
        const char* name;
        cKXRect dr;
        float angle;
        float scale;  // 0: unscaled
        bool clipped;
        cKXRect clip;
        Rows expected;
    };
    const Case cases[] = {
        {"angle 0 is a copy", {1, 1, 4, 3}, 0.0f, 0.0f, false, {}, {"......", ".123..", ".456..", "......"}},
        {"centred in a larger rectangle", {0, 0, 5, 4}, 0.0f, 0.0f, false, {}, {"......", ".123..", ".456..", "......"}},
        {"clipped", {1, 1, 4, 3}, 0.0f, 0.0f, true, {2, 0, 9, 9}, {"......", "..23..", "..56..", "......"}},
        // The walk starts on pixel corners, so a half turn lands one past
        // the far edges: those reads are left out.
        {"a half turn", {1, 1, 4, 3}, 3.14159265f, 0.0f, false, {}, {"......", "......", "..65..", "......"}},
        {"scaled by 2", {0, 0, 6, 4}, 0.0f, 2.0f, false, {}, {"112233", "112233", "445566", "445566"}},
        {"scaled by 1 is unscaled", {1, 1, 4, 3}, 0.0f, 1.0f, false, {}, {"......", ".123..", ".456..", "......"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cHeldBuffer dst(Make(6, 4));
        Fill(dst.get(), 0);
        ASSERT_TRUE(dst->Lock(kKXLockPixels));
        const cKXRect* clip = c.clipped ? &c.clip : nullptr;
        // A scale of 0 in the table only selects the unscaled call; as a real argument it is
        // refused, as checked further down.
        EXPECT_TRUE(c.scale != 0.0f ? dst->BlitRotatedScaled(src.get(), &sr, &c.dr, c.angle, c.scale, clip)
                                    : dst->BlitRotated(src.get(), &sr, &c.dr, c.angle, clip));
        dst->Unlock(kKXLockPixels);
        EXPECT_EQ(Grid(dst.get(), legend), c.expected);
    }

    cHeldBuffer dst(Make(6, 4));
    const cKXRect dr{0, 0, 6, 4};
    // Keyed sources skip their key.
    Fill(dst.get(), 0);
    src->SetColorKey(2);
    const cKXRect exact{1, 1, 4, 3};
    ASSERT_TRUE(dst->Lock(kKXLockPixels));
    EXPECT_TRUE(dst->BlitRotated(src.get(), &sr, &exact, 0.0f, nullptr));
    dst->Unlock(kKXLockPixels);
    EXPECT_EQ(Grid(dst.get(), legend), (Rows{"......", ".1.3..", ".456..", "......"}));
    src->ClearColorKey();
    // Refusals: no lock held here, angles and scales without a value.
    EXPECT_FALSE(dst->BlitRotated(src.get(), &sr, &dr, 0.5f, nullptr));
    ASSERT_TRUE(dst->Lock(kKXLockPixels));
    EXPECT_FALSE(dst->BlitRotated(src.get(), &sr, &dr, NAN, nullptr));
    EXPECT_FALSE(dst->BlitRotated(src.get(), &sr, &dr, INFINITY, nullptr));
    EXPECT_FALSE(dst->BlitRotatedScaled(src.get(), &sr, &dr, 0.0f, 0.0f, nullptr));
    // Not zero, but refused like zero: its inverse, 1e9 source pixels per step, is far beyond the
    // 32767 that a signed 16.16 number can hold.
    EXPECT_FALSE(dst->BlitRotatedScaled(src.get(), &sr, &dr, 0.0f, 1e-9f, nullptr));
    EXPECT_FALSE(dst->BlitRotatedScaled(src.get(), &sr, &dr, 0.0f, NAN, nullptr));
    // A source rectangle may leave the source, but not by any amount: 1 << 25 columns cannot be
    // expressed in signed 16.16 coordinates, so the call is refused.
    const cKXRect far{0, 0, 1 << 25, 2};
    EXPECT_FALSE(dst->BlitRotated(src.get(), &far, &dr, 0.0f, nullptr));
    dst->Unlock(kKXLockPixels);
    // Other depths copy nothing and report true.
    cHeldBuffer wide(Make(6, 4, kKXPixelFormat32));
    ASSERT_TRUE(wide->Lock(kKXLockPixels));
    EXPECT_TRUE(wide->BlitRotated(src.get(), &sr, &dr, 0.0f, nullptr));
    EXPECT_EQ(wide->GetPixel(2, 1), 0u);
    wide->Unlock(kKXLockPixels);
    // A source whose lock is refused.
    plat::LoseSurface(src->GetColorSurface()->GetSurface());
    plat::SetRestoreRefused(true);
    ASSERT_TRUE(dst->Lock(kKXLockPixels));
    EXPECT_FALSE(dst->BlitRotated(src.get(), &sr, &dr, 0.0f, nullptr));
    // The point is an array of two integers, and &dr.left passes the rectangle's left and top as
    // that array. This relies on the two fields lying next to each other in that order.
    EXPECT_FALSE(dst->BlitRotated90(src.get(), &sr, &dr.left, 90, 0));
    dst->Unlock(kKXLockPixels);
    // The refusal is set through a free function and belongs to neither buffer, so it is switched
    // off again here.
    plat::SetRestoreRefused(false);
}

TEST_F(BlitTest, RotationsNeverLeaveEitherBuffer)
{
    // The source holds values 1 .. 99 inside sr and 0xBAD outside it; no
    // turned copy may show 0xBAD, and nothing outside dr (cut to the buffer
    // and the clip rectangle) may change, row padding included.
    std::mt19937 random(4242);
    // Both bounds are included. The generators are seeded with constants, so the round number
    // printed by a failure leads back to the same rectangles when run with the same standard
    // library.
    auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
    cHeldBuffer src(Make(11, 9));
    cHeldBuffer dst(Make(13, 10));
    for (int round = 0; round < 600; ++round) {
        // Only left and top are used. They are drawn first because the right and bottom edges
        // below are built from them, which gives the source a size of at least 1 x 1, though it
        // may lie wholly outside the buffer.
        const cKXRect sr{pick(-6, 8), pick(-6, 7), 0, 0};
        const cKXRect srcRect{sr.left, sr.top, sr.left + pick(1, 14), sr.top + pick(1, 12)};
        Paint(src.get(), [&](uint32_t x, uint32_t y) {
            const bool in = int32_t(x) >= srcRect.left && int32_t(x) < srcRect.right && int32_t(y) >= srcRect.top &&
                            int32_t(y) < srcRect.bottom;
            return in ? 1 + (x * 7 + y * 3) % 99 : 0xBADu;
        });
        Paint(dst.get(), [](uint32_t, uint32_t) { return 0xEEEEu; });
        const cMemoryImage before = Snapshot(dst.get());
        const cKXRect dr{pick(-10, 12), pick(-10, 9), 0, 0};
        // A size of 0 is possible here, and so is a clip rectangle whose left edge lies beyond its
        // right one. The calls must still return true in these rounds and simply draw nothing.
        const cKXRect dstRect{dr.left, dr.top, dr.left + pick(0, 20), dr.top + pick(0, 20)};
        const bool clipped = round % 3 == 0;
        const cKXRect clip{pick(-2, 6), pick(-2, 6), pick(4, 15), pick(4, 12)};
        // Four values of kind against a clip in every third round: 3 and 4 share no factor, so
        // each kind meets rounds with and without the clip. Kinds 2 and 3 both take the scaled
        // form, and kind 0 takes no clip at all.
        const int kind = round % 4;
        const float angle = static_cast<float>(pick(-720, 720)) * 0.0174533f;
        const float scale = static_cast<float>(pick(1, 40)) / 10.0f;
        const int32_t point[2] = {pick(-14, 14), pick(-14, 14)};
        ASSERT_TRUE(dst->Lock(kKXLockPixels));
        bool result;
        if (kind == 0)
            result = dst->BlitRotated90(src.get(), &srcRect, point, static_cast<uint32_t>(pick(0, 800)), 0);
        else if (kind == 1)
            result = dst->BlitRotated(src.get(), &srcRect, &dstRect, angle, clipped ? &clip : nullptr);
        else
            result = dst->BlitRotatedScaled(src.get(), &srcRect, &dstRect, angle, scale, clipped ? &clip : nullptr);
        dst->Unlock(kKXLockPixels);
        EXPECT_TRUE(result);
        const cMemoryImage after = Snapshot(dst.get());
        if (kind == 0) {
            // A quarter turn has no destination rectangle, so the whole visible buffer is allowed
            // and this call checks the row padding alone. Wrong source pixels are still found by
            // the search for 0xBAD below.
            ExpectUnchangedOutside(before, after, 0, 0, 13, 10);
        } else {
            cKXRect area;
            KXRectIntersect(area, cKXRect{0, 0, 13, 10}, dstRect);
            if (clipped)
                KXRectIntersect(area, area, clip);
            ExpectUnchangedOutside(before, after, area.left, area.top, area.right, area.bottom);
        }
        for (uint32_t y = 0; y < 10; ++y)
            for (uint32_t x = 0; x < 13; ++x)
                ASSERT_NE(after.At16(x, y), 0xBAD) << "round " << round << " at " << x << "," << y;
    }
}

// Turning (3, 1) about (1, 1) takes the offset (2, 0) to (0, 2), which gives (1, 3). The float
// form needs a tolerance because the cosine of the nearest float to a quarter turn is not exactly
// 0.
TEST_F(BlitTest, RotationPoints)
{
    cKXPointF p{3.0f, 1.0f};
    KXRotatePointFloat(p, cKXPointF{1.0f, 1.0f}, 1.5707964f);
    EXPECT_NEAR(p.x, 1.0f, 1e-6f);
    EXPECT_NEAR(p.y, 3.0f, 1e-6f);
    // 16.16: (3, 1) about (1, 1) by a quarter turn: cos truncates to 0, sin is 1.
    cKXPoint q{3 << 16, 1 << 16};
    KXRotatePointFixed(q, cKXPointF{1.0f, 1.0f}, 1.5707964f);
    EXPECT_EQ(q, (cKXPoint{1 << 16, 3 << 16}));
    // The unit step (1, 0) turned by the angle is (cos, sin) in 16.16.
    cKXPoint step{65536, 0};
    KXRotatePointFixed(step, cKXPointF{}, 0.5f);
    // The products are cut, not rounded, and must match exactly. The sine of 0.5 times 65536 is
    // about 31419.6 and has to come out as 31419.
    EXPECT_EQ(step.x, static_cast<int32_t>(std::cos(0.5f) * 65536.0f));
    EXPECT_EQ(step.y, static_cast<int32_t>(std::sin(0.5f) * 65536.0f));
}

// ---------------------------------------------------------------------------
// Alpha blits.

TEST_F(BlitTest, AlphaBlitsMixAtTheLevelOfTheAlpha)
{
    // The blend tables depend on the pixel layout and must be built for it before anything is
    // mixed.
    ASSERT_TRUE(KXBuildBlendTables(cKXPixelFormat(kKXPixelFormat565)));
    cHeldBuffer src(Make(3, 2));
    Fill(src.get(), 0xF800);  // red 31
    cHeldBuffer dst(Make(4, 3));
    const cKXRect sr{0, 0, 3, 2};
    struct Case {
        const char* name;
        int32_t x, y;
        float alpha;
        bool clipped;
        cKXRect clip;
        bool result;
        Rows expected;  // 'm' mixed half way, 'q' a quarter, '.' untouched
    };
    // Levels run to 32, so alpha 0.5 is level 16: 31 * 16 / 32 = 15.5 is cut to 15. At level 8 the
    // blue keeps 31 * 24 / 32 = 23.25, cut to 23. At the point (-2, -1) only the source's last
    // pixel reaches the buffer. Alpha 0 still returns true, whereas a blit wholly outside returns
    // false.
    const Case cases[] = {
        {"half", 1, 1, 0.5f, false, {}, true, {"....", ".mmm", ".mmm"}},
        {"a quarter", 0, 0, 0.25f, false, {}, true, {"qqq.", "qqq.", "...."}},
        {"alpha 0 leaves the destination", 0, 0, 0.0f, false, {}, true, {"....", "....", "...."}},
        {"at a negative point", -2, -1, 0.5f, false, {}, true, {"m...", "....", "...."}},
        {"clipped", 0, 0, 0.5f, true, {1, 1, 9, 9}, true, {"....", ".mm.", "...."}},
        {"wholly outside", 4, 0, 0.5f, false, {}, false, {"....", "....", "...."}},
    };
    // Blue 31 under red 31: level 16 gives 15 of each, level 8 gives 7 red, 23 blue.
    const std::map<char, uint16_t> legend{{'.', 0x001F}, {'m', (15 << 11) | 15}, {'q', (7 << 11) | 23}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fill(dst.get(), 0x001F);
        const int32_t point[2] = {c.x, c.y};
        EXPECT_EQ(dst->AlphaBlit(src.get(), &sr, point, c.alpha, c.clipped ? &c.clip : nullptr), c.result);
        EXPECT_EQ(Grid(dst.get(), legend), c.expected);
        Fill(dst.get(), 0x001F);
        EXPECT_EQ(dst->AlphaBlitAt(src.get(), &sr, point, c.alpha, c.clipped ? &c.clip : nullptr), c.result);
        EXPECT_EQ(Grid(dst.get(), legend), c.expected);
        // Alpha blits take and release both locks themselves, also when they refuse, so the caller
        // must not be left with a locked buffer.
        EXPECT_FALSE(dst->IsLocked());
        EXPECT_FALSE(src->IsLocked());
    }
    // Unclipped: both rectangles are still kept inside their buffers.
    Fill(dst.get(), 0x001F);
    // Both rectangles are 5 x 4. From (1, 1) the source has only 2 columns and 1 row left, and
    // they land on (2, 1) and (3, 1), the last two columns of the destination.
    const cKXRect leaving{1, 1, 6, 5};
    const cKXRect at{2, 1, 7, 5};
    const cMemoryImage before = Snapshot(dst.get());
    EXPECT_TRUE(dst->AlphaBlitUnclipped(src.get(), &leaving, &at, 0.5f));
    // At alpha 0 this second call must leave the pixels of the first as they are, so the single
    // grid below checks both.
    EXPECT_TRUE(dst->AlphaBlitUnclippedAt(src.get(), &leaving, &at, 0.0f));
    EXPECT_EQ(Grid(dst.get(), legend), (Rows{"....", "..mm", "...."}));
    ExpectUnchangedOutside(before, Snapshot(dst.get()), 2, 1, 4, 2);
    // A keyed source skips its key.
    Paint(src.get(), [](uint32_t x, uint32_t) { return x == 1 ? 0x0001u : 0xF800u; });
    src->SetColorKey(0x0001);
    Fill(dst.get(), 0x001F);
    const int32_t origin[2] = {0, 0};
    EXPECT_TRUE(dst->AlphaBlit(src.get(), &sr, origin, 0.5f, nullptr));
    EXPECT_EQ(Grid(dst.get(), legend), (Rows{"m.m.", "m.m.", "...."}));
    // Layouts other than 5:5:5 and 5:6:5 draw nothing; other depths neither.
    cHeldBuffer wide(Make(3, 2, kKXPixelFormat32));
    EXPECT_TRUE(dst->AlphaBlit(wide.get(), &sr, origin, 0.5f, nullptr));
    EXPECT_EQ(Grid(dst.get(), legend), (Rows{"m.m.", "m.m.", "...."}));
    plat::SurfaceMachine machine;
    // These masks give red six bits and green five, which is neither of the two layouts that are
    // mixed. The call returns true and the blue background stays.
    machine.redMask16 = 0xFC00;
    machine.greenMask16 = 0x03E0;
    Start(machine);
    cHeldBuffer odd(Make(3, 2));
    cHeldBuffer oddSrc(Make(3, 2));
    Fill(odd.get(), 0x001F);
    Fill(oddSrc.get(), 0xFC00);
    EXPECT_TRUE(odd->AlphaBlit(oddSrc.get(), &sr, origin, 0.5f, nullptr));
    EXPECT_EQ(At(odd.get(), 1, 1), 0x001F);
}

// Red and green have five bits each here, so half of 31 is again 15, placed at bits 10 and 5.
// Tables and surfaces must agree on the layout, which is why the machine is started with these
// masks before the tables and the buffers are made.
TEST_F(BlitTest, FiveFiveFiveAlphaBlits)
{
    plat::SurfaceMachine machine;
    machine.redMask16 = 0x7C00;
    machine.greenMask16 = 0x03E0;
    Start(machine);
    ASSERT_TRUE(KXBuildBlendTables(cKXPixelFormat(kKXPixelFormat555)));
    cHeldBuffer src(Make(2, 1));
    cHeldBuffer dst(Make(2, 1));
    Fill(src.get(), 0x7C00);
    Fill(dst.get(), 0x03E0);
    const cKXRect sr{0, 0, 2, 1};
    const int32_t origin[2] = {0, 0};
    EXPECT_TRUE(dst->AlphaBlit(src.get(), &sr, origin, 0.5f, nullptr));
    EXPECT_EQ(At(dst.get(), 1, 0), (15 << 10) | (15 << 5));
    // The tables are shared and not tied to a buffer, so they are put back to 5:6:5, the layout
    // the other alpha tests use.
    ASSERT_TRUE(KXBuildBlendTables(cKXPixelFormat(kKXPixelFormat565)));
}

// ---------------------------------------------------------------------------
// Every blit form with random rectangles stays inside both buffers.

TEST_F(BlitTest, BlitsNeverLeaveEitherBuffer)
{
    ASSERT_TRUE(KXBuildBlendTables(cKXPixelFormat(kKXPixelFormat565)));
    std::mt19937 random(99);
    auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
    cHeldBuffer src(Make(9, 7));
    cHeldBuffer dst(Make(11, 8));
    Paint(src.get(), Pattern);
    for (int round = 0; round < 1200; ++round) {
        Fill(dst.get(), kBack);
        const cMemoryImage before = Snapshot(dst.get());
        // Edges are drawn independently, so rectangles may be empty, reversed or wholly outside.
        // Such blits may rightly be refused, so no return value is checked, only what was written.
        const cKXRect s{pick(-5, 8), pick(-5, 6), pick(-2, 14), pick(-2, 12)};
        const cKXRect d{pick(-6, 10), pick(-6, 8), pick(-2, 16), pick(-2, 14)};
        const cKXRect clip{pick(-3, 5), pick(-3, 5), pick(3, 14), pick(3, 12)};
        const bool withClip = round % 2 == 0;
        const int32_t point[2] = {d.left, d.top};
        // Where each form may write: its destination rectangle (for the
        // point forms, the point and the source size), cut to the buffer
        // and the clip rectangle where the form takes one.
        cKXRect allowed = d;
        // Seven forms against a clip in every second round: 7 is odd, so each form is run both
        // with and without a clip.
        const int form = round % 7;
        switch (form) {
        case 0:
            dst->Blit(src.get(), &s, &d, withClip ? &clip : nullptr);
            break;
        case 1:
            dst->BlitUnclipped(src.get(), &s, &d);
            break;
        case 2:
            dst->StretchBlit(src.get(), &s, &d, withClip ? &clip : nullptr);
            break;
        case 3:
            src->BlitTo(dst.get(), &s, &d, withClip ? &clip : nullptr);
            break;
        case 4:
            dst->TileBlit(src.get(), &s, &d, pick(-9, 9), pick(-9, 9), withClip ? &clip : nullptr);
            break;
        case 5:
            dst->TileBlitUnclipped(src.get(), &s, &d, pick(-9, 9), pick(-9, 9));
            break;
        default:
            dst->AlphaBlit(src.get(), &s, point, 0.5f, withClip ? &clip : nullptr);
            allowed = {d.left, d.top, d.left + s.right - s.left, d.top + s.bottom - s.top};
            break;
        }
        // When nothing overlaps, the area is set to an empty rectangle, which means that not one
        // byte may change.
        cKXRect cut;
        if (!KXRectIntersect(cut, cKXRect{0, 0, 11, 8}, allowed))
            cut = {};
        // Forms 1 and 5 take no clip rectangle, so their permitted area must not be narrowed even
        // in rounds where one was drawn.
        if (withClip && form != 1 && form != 5 && !KXRectIntersect(cut, cut, clip))
            cut = {};
        ExpectUnchangedOutside(before, Snapshot(dst.get()), cut.left, cut.top, cut.right, cut.bottom);
        // A fatal failure in the helper does not end this test. Asking here adds the form and
        // round to the message and stops before later rounds repeat the same fault.
        if (HasFatalFailure() || HasFailure()) {
            ADD_FAILURE() << "form " << form << " round " << round;
            return;
        }
    }
}

}  // namespace
