// Drawing into pixel buffers: lines of any thickness and direction (stored
// and blended, clipped and not), frames, bevels, circles, rings, filled
// circles and seed fills; and that nothing outside the buffer (row padding
// included) or outside the figure is ever written.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "graphics/buffers/buffer_draw.h"
#include "graphics/blend/pixel_blend.h"
#include "graphics/buffers/raster.h"
#include "tests/graphics/pixel_buffer_fixture.h"

namespace {

using travonel_test::cHeldBuffer;
using travonel_test::cMemoryImage;

using Rows = std::vector<std::string>;

class DrawTest : public travonel_test::PixelBufferTest {};

constexpr uint16_t kInk = 0x1234;

// The line as the walk describes it, point by point and square by square,
// calling put for every pixel of every square.
template <class Put>
void ReferenceLine(int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t t, Put put)
{
    if (t < 1)
        return;
    if (y1 == y2) {
        for (int64_t y = y1; y < y1 + t; ++y)
            for (int64_t x = std::min(x1, x2); x <= std::max(x1, x2); ++x)
                put(x, y);
        return;
    }
    if (x1 == x2) {
        for (int64_t y = std::min(y1, y2); y <= std::max(y1, y2); ++y)
            for (int64_t x = x1; x < x1 + t; ++x)
                put(x, y);
        return;
    }
    const int64_t dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    const int64_t sx = x2 > x1 ? 1 : -1, sy = y2 > y1 ? 1 : -1;
    const bool xMajor = !(dx < dy);
    const int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    int64_t e = 2 * minor - major;
    int64_t x = x1, y = y1;
    for (int64_t i = 0; i <= major; ++i) {
        const int64_t xa = sx > 0 ? x : x - t + 1;
        const int64_t ya = sy > 0 ? y : y - t + 1;
        for (int64_t yy = ya; yy < ya + t; ++yy)
            for (int64_t xx = xa; xx < xa + t; ++xx)
                put(xx, yy);
        if (e < 0) {
            (xMajor ? x : y) += xMajor ? sx : sy;
            e += 2 * minor;
        } else {
            x += sx;
            y += sy;
            e += 2 * (minor - major);
        }
    }
}

// ---------------------------------------------------------------------------
// Lines.

struct LineCase {
    const char* name;
    int32_t x1, y1, x2, y2, thickness;
    uint32_t width, height;
    Rows expected;
};

TEST_F(DrawTest, LinesOfTheWorkedExamplesAndEveryDirection)
{
    const LineCase cases[] = {
        {"horizontal right to left, thickness 3", 10, 5, 2, 5, 3, 12, 9,
         {"............", "............", "............", "............", "............", "..#########.",
          "..#########.", "..#########.", "............"}},
        {"clipped at a negative origin", -10, -10, 5, 5, 1, 4, 4, {"#...", ".#..", "..#.", "...#"}},
        {"shallow, leftward and down, squares to the left", 6, 1, 1, 4, 2, 8, 7,
         {"........", ".....##.", "...####.", ".#####..", "####....", "##......", "........"}},
        {"steep, rightward and up", 1, 6, 3, 0, 1, 5, 7, {"...#.", "...#.", "..#..", "..#..", "..#..", ".#...", ".#..."}},
        {"vertical upward, thickness 2", 3, 6, 3, 2, 2, 6, 8,
         {"......", "......", "...##.", "...##.", "...##.", "...##.", "...##.", "......"}},
        {"a single point is a column of t pixels", 2, 1, 2, 1, 3, 4, 5, {"....", "..#.", "..#.", "..#.", "...."}},
        {"thickness 0 draws nothing", 0, 0, 3, 3, 0, 4, 4, {"....", "....", "....", "...."}},
        {"squares cut at the far edges", 1, 1, 4, 4, 3, 5, 5, {".....", ".###.", ".####", ".####", "..###"}},
        {"wholly outside", -5, -1, 10, -3, 1, 4, 3, {"....", "....", "...."}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        cHeldBuffer b(Make(c.width, c.height));
        Fill(b.get(), 0);
        ASSERT_TRUE(b->Lock(kKXLockLines));
        EXPECT_TRUE(b->DrawLine(c.x1, c.y1, c.x2, c.y2, kInk, c.thickness));
        b->Unlock(kKXLockLines);
        EXPECT_EQ(Grid(b.get(), {{'.', 0}, {'#', kInk}}), c.expected);
    }
}

TEST_F(DrawTest, LinesMatchTheWalkAndStayInsideTheBuffer)
{
    // 37 x 29: rows have padding, which must stay as it is.
    cHeldBuffer b(Make(37, 29));
    std::mt19937 random(20240607);
    auto coordinate = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
    const KXPixelBlendFunction blend = KXGetBlendFunctionForFormat(KXBufferModuleState().blendFormat);
    for (int round = 0; round < 1500; ++round) {
        const int mode = round % 4;  // stored / blended, clipped / unclipped
        const bool blended = mode >= 2;
        const bool clipped = (mode & 1) != 0;
        int32_t x1 = coordinate(-70, 110), y1 = coordinate(-70, 100);
        int32_t x2 = coordinate(-70, 110), y2 = coordinate(-70, 100);
        if (round % 7 == 0)
            y2 = y1;
        if (round % 11 == 0)
            x2 = x1;
        const int32_t t = round % 13 == 0 ? coordinate(20, 60) : coordinate(0, 6);
        const float weight = 0.375f;
        Paint(b.get(), [](uint32_t x, uint32_t y) { return 0x4000 + y * 64 + x; });
        cMemoryImage expected = Snapshot(b.get());
        int32_t cx1 = x1, cy1 = y1, cx2 = x2, cy2 = y2;
        const bool visible = !clipped || ClipLine(&cx1, &cy1, &cx2, &cy2, 0, 0, 36, 28);
        if (visible) {
            ReferenceLine(cx1, cy1, cx2, cy2, t, [&](int64_t x, int64_t y) {
                if (!expected.Inside(x, y))
                    return;
                uint16_t v = expected.At16(x, y);
                if (blended)
                    blend(&v, kInk, weight);
                else
                    v = kInk;
                expected.Set16(x, y, v);
            });
        }
        ASSERT_TRUE(b->Lock(kKXLockLines));
        bool result;
        if (blended)
            result = clipped ? b->DrawBlendLine(x1, y1, x2, y2, kInk, t, weight)
                             : b->DrawBlendLineUnclipped(x1, y1, x2, y2, kInk, t, weight);
        else
            result = clipped ? b->DrawLine(x1, y1, x2, y2, kInk, t) : b->DrawLineUnclipped(x1, y1, x2, y2, kInk, t);
        b->Unlock(kKXLockLines);
        EXPECT_TRUE(result);
        ASSERT_EQ(Snapshot(b.get()).bytes, expected.bytes)
            << "mode " << mode << " line " << x1 << "," << y1 << " - " << x2 << "," << y2 << " thickness " << t;
    }
}

TEST_F(DrawTest, LinesWithFarEndsAndHugeThicknessStayBounded)
{
    cHeldBuffer b(Make(13, 7));
    Fill(b.get(), 0);
    const cMemoryImage before = Snapshot(b.get());
    ASSERT_TRUE(b->Lock(kKXLockLines));
    // The walk between far ends is not stepped outside the buffer.
    EXPECT_TRUE(b->DrawLineUnclipped(-2000000000, -1000000000, 2000000000, 1000000001, kInk, 1));
    EXPECT_TRUE(b->DrawLineUnclipped(INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, kInk, 2));
    EXPECT_TRUE(b->DrawLine(3, 3, 100000, 3, kInk, INT32_MAX));
    b->Unlock(kKXLockLines);
    const cMemoryImage after = Snapshot(b.get());
    // Only pixels changed, never the row padding.
    for (uint32_t y = 0; y < after.height; ++y)
        for (uint32_t i = after.width * 2; i < after.pitch; ++i)
            EXPECT_EQ(after.bytes[y * after.pitch + i], before.bytes[y * before.pitch + i]);
    // The huge horizontal one covers rows 3 .. 6 from column 3 on.
    EXPECT_EQ(after.At16(12, 6), kInk);
    EXPECT_EQ(after.At16(3, 3), kInk);

    // Without a pixel lock nothing is drawn, and the answer stays true.
    Fill(b.get(), 0);
    EXPECT_TRUE(b->DrawLine(0, 0, 12, 0, kInk, 1));
    EXPECT_EQ(At(b.get(), 5, 0), 0);
}

// ---------------------------------------------------------------------------
// Frames and bevels.

TEST_F(DrawTest, FramesLieInsideOrOnTheirRectangle)
{
    cHeldBuffer b(Make(10, 10));
    Fill(b.get(), 0);
    const cKXRect square{0, 0, 10, 10};
    ASSERT_TRUE(b->Lock(kKXLockLines));
    b->FrameRect(&square, kInk, 1);
    b->Unlock(kKXLockLines);
    EXPECT_EQ(Grid(b.get(), {{'.', 0}, {'#', kInk}}),
              (Rows{"##########", "#........#", "#........#", "#........#", "#........#", "#........#",
                    "#........#", "#........#", "#........#", "##########"}));

    cHeldBuffer c(Make(8, 7));
    Fill(c.get(), 0);
    const cKXRect inner{1, 1, 7, 6};
    ASSERT_TRUE(c->Lock(kKXLockLines));
    c->FrameRect(&inner, kInk, 2);
    c->Unlock(kKXLockLines);
    EXPECT_EQ(Grid(c.get(), {{'.', 0}, {'#', kInk}}),
              (Rows{"........", ".######.", ".######.", ".##..##.", ".######.", ".######.", "........"}));

    // Inclusive: right and bottom are pixels of the frame.
    Fill(c.get(), 0);
    const cKXRect inclusive{1, 1, 5, 4};
    ASSERT_TRUE(c->Lock(kKXLockLines));
    c->FrameRectInclusive(&inclusive, kInk, 1);
    c->Unlock(kKXLockLines);
    EXPECT_EQ(Grid(c.get(), {{'.', 0}, {'#', kInk}}),
              (Rows{"........", ".#####..", ".#...#..", ".#...#..", ".#####..", "........", "........"}));
    // An inclusive frame past the buffer is cut, not written past it.
    Fill(c.get(), 0);
    const cMemoryImage before = Snapshot(c.get());
    const cKXRect past{-10, -10, 20, 20};
    ASSERT_TRUE(c->Lock(kKXLockLines));
    c->FrameRectInclusive(&past, kInk, 4);
    c->Unlock(kKXLockLines);
    EXPECT_EQ(Snapshot(c.get()).bytes, before.bytes);
}

TEST_F(DrawTest, BevelsShadeTheirEdges)
{
    // 5:6:5: face 200 packs to 0xCE59; 200 + 56 is limited to 255, 200 - 56 is 144.
    constexpr uint16_t kFace = 0xCE59, kLight = 0xFFFF, kDark = 0x9492;
    cHeldBuffer b(Make(7, 6));
    Fill(b.get(), 0);
    const cKXRect rect{0, 0, 6, 5};
    EXPECT_TRUE(b->DrawBevelRGB(&rect, 200, 200, 200, 1, 1));
    const std::map<char, uint16_t> legend{{'.', 0}, {'F', kFace}, {'L', kLight}, {'D', kDark}};
    EXPECT_EQ(Grid(b.get(), legend), (Rows{"LLLLLD.", "LFFFFD.", "LFFFFD.", "LFFFFD.", "DDDDDD.", "......."}));
    EXPECT_FALSE(b->IsLocked());

    // Sunken: the light and dark edges change places; without fill the face stays.
    Fill(b.get(), 0);
    EXPECT_TRUE(b->DrawBevelRGB(&rect, 200, 200, 200, 0, 0));
    EXPECT_EQ(Grid(b.get(), legend), (Rows{"DDDDDL.", "D....L.", "D....L.", "D....L.", "LLLLLL.", "......."}));

    // A pixel lock held by the caller refuses the fill lock: the face is skipped.
    Fill(b.get(), 0);
    ASSERT_TRUE(b->Lock(kKXLockPixels));
    EXPECT_TRUE(b->DrawBevelRGB(&rect, 200, 200, 200, 1, 1));
    b->Unlock(kKXLockPixels);
    EXPECT_EQ(Grid(b.get(), legend), (Rows{"LLLLLD.", "L....D.", "L....D.", "L....D.", "DDDDDD.", "......."}));

    // An empty rectangle fails its fill.
    const cKXRect empty{2, 2, 2, 4};
    EXPECT_FALSE(b->DrawBevelRGB(&empty, 200, 200, 200, 1, 1));

    // DrawBevel unpacks its pixel first: 0xCE59 is 205, 202, 205.
    cHeldBuffer one(Make(7, 6));
    cHeldBuffer two(Make(7, 6));
    Fill(one.get(), 0);
    Fill(two.get(), 0);
    EXPECT_TRUE(one->DrawBevel(&rect, kFace, 1, 1));
    EXPECT_TRUE(two->DrawBevelRGB(&rect, 205, 202, 205, 1, 1));
    EXPECT_EQ(Snapshot(one.get()).bytes, Snapshot(two.get()).bytes);
    EXPECT_EQ(KXBufferShadeRGB(one.get(), 205, 202, 205, 56), 0xFFFFu);
    EXPECT_EQ(KXBufferShadeRGB(one.get(), 10, 100, 40, -56), one->RGBToPixel(0, 44, 0));
}

// ---------------------------------------------------------------------------
// Circles.

TEST_F(DrawTest, FilledCircleOfTheWorkedExample)
{
    // The square 0 .. 10 (the bottom argument is ignored): r 5, centre (5, 5).
    // Its runs are 2 x pixels long, so opposite runs are offset by one.
    cHeldBuffer b(Make(12, 12));
    Fill(b.get(), 0);
    ASSERT_TRUE(b->Lock(kKXLockCircle));
    EXPECT_TRUE(b->FillCircle(0, 0, 10, 99, kInk));
    // The circle lock is given back as it was.
    EXPECT_EQ(b->GetLockFlags(), kKXLockCircle);
    b->Unlock(kKXLockCircle);
    EXPECT_FALSE(b->IsLocked());
    EXPECT_EQ(Grid(b.get(), {{'.', 0}, {'#', kInk}}),
              (Rows{".....#......", "..######....", "..########..", ".#########..", ".#########..", "###########.",
                    ".#########..", ".#########..", ".########...", "...######...", ".....#......",
                    "............"}));

    // Another pixel flag held: the centre square's fill lock is refused.
    Fill(b.get(), 0);
    ASSERT_TRUE(b->Lock(kKXLockCircle));
    ASSERT_TRUE(b->Lock(kKXLockPixels));
    EXPECT_TRUE(b->FillCircle(0, 0, 10, 0, kInk));
    b->Unlock(kKXLockPixels);
    b->Unlock(kKXLockCircle);
    EXPECT_EQ(At(b.get(), 5, 5), 0);
    EXPECT_EQ(At(b.get(), 2, 1), kInk);

    // Limits and order of the square.
    ASSERT_TRUE(b->Lock(kKXLockCircle));
    EXPECT_FALSE(b->FillCircle(-5000, 0, 10, 0, kInk));
    EXPECT_FALSE(b->FillCircleClipped(0, 0, 5000, 0, kInk));
    EXPECT_FALSE(b->FillCircle(0, 4000, 200, 0, kInk));  // bottom 4200
    EXPECT_FALSE(b->FillCircle(6, 0, 5, 0, kInk));
    EXPECT_FALSE(b->DrawCircle(-4097, 0, 0, 0, kInk, 1));
    b->Unlock(kKXLockCircle);
}

TEST_F(DrawTest, CircleOutlineAndRings)
{
    cHeldBuffer b(Make(11, 11));
    Fill(b.get(), 0);
    ASSERT_TRUE(b->Lock(kKXLockCircle));
    EXPECT_TRUE(b->DrawCircle(0, 0, 10, 10, kInk, 1));
    EXPECT_FALSE(b->DrawCircle(0, 0, 10, 10, kInk, 0));
    b->Unlock(kKXLockCircle);
    EXPECT_EQ(Grid(b.get(), {{'.', 0}, {'#', kInk}}),
              (Rows{"...#####...", "..#.....#..", ".#.......#.", "#.........#", "#.........#", "#.........#",
                    "#.........#", "#.........#", ".#.......#.", "..#.....#..", "...#####..."}));

    // A ring of thickness 3 about (12, 12), radius 12.
    cHeldBuffer outline(Make(25, 25));
    cHeldBuffer ring(Make(25, 25));
    Fill(outline.get(), 0);
    Fill(ring.get(), 0);
    ASSERT_TRUE(outline->Lock(kKXLockCircle));
    ASSERT_TRUE(ring->Lock(kKXLockCircle));
    EXPECT_TRUE(outline->DrawCircle(0, 0, 24, 24, kInk, 1));
    EXPECT_TRUE(ring->DrawCircle(0, 0, 24, 24, kInk, 3));
    outline->Unlock(kKXLockCircle);
    ring->Unlock(kKXLockCircle);
    const cMemoryImage o = Snapshot(outline.get());
    const cMemoryImage r = Snapshot(ring.get());
    for (int y = 0; y < 25; ++y) {
        for (int x = 0; x < 25; ++x) {
            // Symmetric about both axes and the diagonal.
            EXPECT_EQ(r.At16(x, y), r.At16(24 - x, y));
            EXPECT_EQ(r.At16(x, y), r.At16(x, 24 - y));
            EXPECT_EQ(r.At16(x, y), r.At16(y, x));
            // The ring holds the outline and nothing within radius 8.
            if (o.At16(x, y) == kInk) {
                EXPECT_EQ(r.At16(x, y), kInk) << x << "," << y;
            }
            if ((x - 12) * (x - 12) + (y - 12) * (y - 12) < 64) {
                EXPECT_EQ(r.At16(x, y), 0) << x << "," << y;
            }
        }
    }
    // Three pixels wide on the axes.
    for (int x = 0; x < 25; ++x)
        EXPECT_EQ(r.At16(x, 12), (x <= 2 || x >= 22) ? kInk : 0) << x;

    // As thick as the radius: a whole disc.
    Fill(ring.get(), 0);
    ASSERT_TRUE(ring->Lock(kKXLockCircle));
    EXPECT_TRUE(ring->DrawCircle(0, 0, 24, 24, kInk, 12));
    ring->Unlock(kKXLockCircle);
    const cMemoryImage disc = Snapshot(ring.get());
    for (int y = 0; y < 25; ++y) {
        for (int x = 0; x < 25; ++x) {
            if ((x - 12) * (x - 12) + (y - 12) * (y - 12) <= 121) {
                EXPECT_EQ(disc.At16(x, y), kInk) << x << "," << y;
            }
        }
    }
}

TEST_F(DrawTest, CirclesCutAtTheEdgesAreTheWholeCirclesCropped)
{
    // Each circle drawn partly outside a 15 x 12 buffer equals the same
    // circle drawn 40 pixels in from the edges of a large buffer, cropped.
    // Sizes are even: the centre's division truncates toward zero, so an
    // odd size would put it elsewhere for negative squares.
    constexpr int32_t kPad = 40;
    cHeldBuffer small(Make(15, 12));
    cHeldBuffer large(Make(15 + 2 * kPad, 12 + 2 * kPad));
    std::mt19937 random(77);
    auto pick = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
    for (int round = 0; round < 300; ++round) {
        const int32_t left = pick(-30, 20), top = pick(-30, 16), size = 2 * pick(0, 17);
        const int kind = round % 3;  // fill, outline, ring
        const int32_t thickness = kind == 1 ? 1 : pick(2, 9);
        Fill(small.get(), 0);
        Fill(large.get(), 0);
        for (cKXBufferW95* b : {small.get(), large.get()}) {
            const int32_t shift = b == large.get() ? kPad : 0;
            ASSERT_TRUE(b->Lock(kKXLockCircle));
            if (kind == 0)
                EXPECT_TRUE(b->FillCircleClipped(left + shift, top + shift, left + shift + size, 0, kInk));
            else
                EXPECT_TRUE(b->DrawCircle(left + shift, top + shift, left + shift + size, 0, kInk, thickness));
            b->Unlock(kKXLockCircle);
        }
        const cMemoryImage s = Snapshot(small.get());
        const cMemoryImage l = Snapshot(large.get());
        for (uint32_t y = 0; y < 12; ++y)
            for (uint32_t x = 0; x < 15; ++x)
                ASSERT_EQ(s.At16(x, y), l.At16(x + kPad, y + kPad))
                    << "kind " << kind << " square " << left << "," << top << " size " << size << " at " << x << ","
                    << y;
        // Row padding untouched.
        for (uint32_t y = 0; y < 12; ++y)
            for (uint32_t i = 30; i < s.pitch; ++i)
                ASSERT_EQ(s.bytes[y * s.pitch + i], static_cast<uint8_t>(0xC3 ^ i ^ y));
    }
}

// ---------------------------------------------------------------------------
// Seed fills.

TEST_F(DrawTest, SeedFillsOfSmallGrids)
{
    const std::map<char, uint16_t> legend{{'.', 0}, {'#', 0x0F0F}, {'o', 0x00AA}, {'F', kInk}};
    const Rows start{"#.....#.", "#.##..#.", "#.#o#.#.", "###.#.#.", "..#..#..", "..####..", "o......#", "......#."};
    auto load = [&](cKXBuffer* b, const Rows& grid) {
        Paint(b, [&](uint32_t x, uint32_t y) { return legend.at(grid[y][x]); });
    };
    struct Case {
        const char* name;
        bool boundary;
        int32_t x, y;
        uint16_t fill, edge;  // edge: the boundary colour
        bool result;
        Rows expected;
    };
    const Case cases[] = {
        {"flood from an open pixel", false, 1, 0, kInk, 0, true,
         {"#FFFFF#.", "#F##FF#.", "#F#o#F#.", "###.#F#.", "..#..#..", "..####..", "o......#", "......#."}},
        {"flood stops at other colours", false, 7, 0, kInk, 0, true,
         {"#.....#F", "#.##..#F", "#.#o#.#F", "###.#.#F", "FF#..#FF", "FF####FF", "oFFFFFF#", "FFFFFF#."}},
        {"flood of the enclosed pocket", false, 3, 3, kInk, 0, true,
         {"#.....#.", "#.##..#.", "#.#o#.#.", "###F#.#.", "..#FF#..", "..####..", "o......#", "......#."}},
        {"flood of the wall colour", false, 0, 0, kInk, 0, true,
         {"F.....#.", "F.FF..#.", "F.Fo#.#.", "FFF.#.#.", "..F..F..", "..FFFF..", "o......#", "......#."}},
        {"flood with the seed's own colour", false, 1, 0, 0, 0, false, start},
        {"boundary fill stops at walls and at the fill colour", true, 3, 3, 0x00AA, 0x0F0F, true,
         {"#.....#.", "#.##..#.", "#.#o#.#.", "###o#.#.", "..#oo#..", "..####..", "o......#", "......#."}},
        {"boundary fill crosses other colours", true, 7, 0, kInk, 0x0F0F, true,
         {"#.....#F", "#.##..#F", "#.#o#.#F", "###.#.#F", "FF#..#FF", "FF####FF", "FFFFFFF#", "FFFFFF#."}},
        {"boundary fill with the boundary colour", true, 1, 0, 0x0F0F, 0x0F0F, false, start},
        {"seed outside the buffer", false, 8, 0, kInk, 0, false, start},
        {"seed at a negative position", true, -1, 3, kInk, 0x0F0F, false, start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cHeldBuffer b(Make(8, 8));
        load(b.get(), start);
        ASSERT_TRUE(b->Lock(kKXLockPixels));
        const bool result = c.boundary ? b->BoundaryFill(c.x, c.y, c.fill, c.edge) : b->FloodFill(c.x, c.y, c.fill);
        const bool unbounded = c.boundary ? b->BoundaryFillUnbounded(c.x, c.y, c.fill, c.edge)
                                          : b->FloodFillUnbounded(c.x, c.y, c.fill);
        b->Unlock(kKXLockPixels);
        EXPECT_EQ(result, c.result);
        // The second fill finds its work done (or refuses as the first did).
        EXPECT_EQ(unbounded, c.result && !c.boundary ? false : c.result);
        EXPECT_EQ(Grid(b.get(), legend), c.expected);
    }
}

TEST_F(DrawTest, SeedFillsRefuseWhatTheyCannotFill)
{
    // Only 16-bit buffers.
    cHeldBuffer eight(Make(4, 4, kKXPixelFormat8Bit));
    ASSERT_TRUE(eight->Lock(kKXLockPixels));
    EXPECT_FALSE(eight->FloodFill(0, 0, 7));
    EXPECT_FALSE(eight->BoundaryFill(0, 0, 7, 9));
    eight->Unlock(kKXLockPixels);
    // Colours compare as 16-bit pixels: 0x1FFFF is the seed's 0xFFFF.
    cHeldBuffer b(Make(4, 4));
    Fill(b.get(), 0xFFFF);
    ASSERT_TRUE(b->Lock(kKXLockPixels));
    EXPECT_FALSE(b->FloodFill(1, 1, 0x1FFFF));
    EXPECT_FALSE(b->BoundaryFill(1, 1, 0x10005, 0x5));
    b->Unlock(kKXLockPixels);
    // No pixel lock: nothing to fill.
    EXPECT_FALSE(b->FloodFill(1, 1, 0));
    EXPECT_EQ(At(b.get(), 1, 1), 0xFFFF);
}

TEST_F(DrawTest, SeedFillsOfLargeRegions)
{
    // The whole display-sized buffer, which a recursive fill could not reach.
    cHeldBuffer b(Make(800, 600));
    Fill(b.get(), 0x0101);
    ASSERT_TRUE(b->Lock(kKXLockPixels));
    EXPECT_TRUE(b->FloodFillUnbounded(400, 300, kInk));
    b->Unlock(kKXLockPixels);
    const cMemoryImage whole = Snapshot(b.get());
    EXPECT_EQ(std::count(reinterpret_cast<const uint16_t*>(whole.bytes.data()),
                         reinterpret_cast<const uint16_t*>(whole.bytes.data() + whole.bytes.size()), kInk),
              800 * 600);

    // A serpentine path one pixel wide: every turn is a new span.
    cHeldBuffer maze(Make(255, 255));
    Paint(maze.get(), [](uint32_t x, uint32_t y) {
        if (y % 2 == 0)
            return uint32_t{0};
        // Odd rows are walls with a gap at alternating ends.
        const bool gapRight = (y / 2) % 2 == 0;
        return (gapRight ? x == 254 : x == 0) ? 0u : 0x0F0Fu;
    });
    ASSERT_TRUE(maze->Lock(kKXLockPixels));
    EXPECT_TRUE(maze->BoundaryFill(0, 0, kInk, 0x0F0F));
    maze->Unlock(kKXLockPixels);
    const cMemoryImage m = Snapshot(maze.get());
    for (uint32_t y = 0; y < 255; ++y) {
        for (uint32_t x = 0; x < 255; ++x) {
            const bool path = y % 2 == 0 || (((y / 2) % 2 == 0) ? x == 254 : x == 0);
            ASSERT_EQ(m.At16(x, y), path ? kInk : 0x0F0F) << x << "," << y;
        }
    }
}

TEST_F(DrawTest, UnboundedFillsStopAtTheBuffer)
{
    // A region that is not enclosed reaches the edges and stops there; the
    // row padding stays as it was.
    cHeldBuffer b(Make(13, 5));
    Paint(b.get(), [](uint32_t x, uint32_t) { return x == 6 ? 0x0F0Fu : 0u; });
    const cMemoryImage before = Snapshot(b.get());
    ASSERT_TRUE(b->Lock(kKXLockPixels));
    EXPECT_TRUE(b->FloodFillUnbounded(0, 0, kInk));
    EXPECT_TRUE(b->BoundaryFillUnbounded(12, 4, 0x00AA, 0x0F0F));
    b->Unlock(kKXLockPixels);
    const cMemoryImage after = Snapshot(b.get());
    for (uint32_t y = 0; y < 5; ++y) {
        for (uint32_t x = 0; x < 13; ++x)
            EXPECT_EQ(after.At16(x, y), x < 6 ? kInk : x == 6 ? 0x0F0F : 0x00AA);
        for (uint32_t i = 26; i < after.pitch; ++i)
            EXPECT_EQ(after.bytes[y * after.pitch + i], before.bytes[y * before.pitch + i]);
    }
}

}  // namespace
