/*
 * Runs the blend utility over small buffers and compares the result pixel by pixel with values
 * worked out from the table functions. A typical test fills the buffers with a repeatable pattern,
 * keeps a copy of the destination, makes one call and checks both the changed and the unchanged
 * pixels. The blend tables and the lock log are shared by the whole process, so the fixture resets
 * them before each of its tests. Later tests push random rectangles past the buffer edges, load
 * BMP level maps from disk and repeat a blend on cKXBufferW95 surfaces.
 */
#include "graphics/blend/blend_util.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/com/com_director.h"
#include "graphics/sprites/bmp_level_map.h"
#include "graphics/buffers/buffer_w95.h"
#include "tests/graphics/memory_buffer.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_display_driver.h"

namespace {

using travonel_test::BufferLockLog;
using travonel_test::cMemoryBuffer;
using travonel_test::MakeMemoryBuffer;
using Buffer = cKXCounted<cMemoryBuffer>;

// A distinct value for every pixel position, within a layout's bits.
uint16_t Pattern(uint32_t x, uint32_t y, uint32_t seed, uint32_t code)
{
    // The value depends on the arguments alone. Tests rely on this: filling a buffer again with
    // the same seed brings back the pixels of an earlier snapshot.
    const uint32_t v = ((x * 73856093u) ^ (y * 19349663u) ^ (seed * 83492791u)) >> 7;
    return static_cast<uint16_t>(code == kKXPixelFormat555 ? v & 0x7FFF : v & 0xFFFF);
}

void FillPattern(cMemoryBuffer& b, uint32_t seed, uint32_t code)
{
    for (uint32_t y = 0; y < b.GetHeight(); ++y)
        for (uint32_t x = 0; x < b.GetWidth(); ++x)
            b.At16(x, y) = Pattern(x, y, seed, code);
}

void FillMap(cMemoryBuffer& b, uint32_t seed)
{
    for (uint32_t y = 0; y < b.GetHeight(); ++y)
        for (uint32_t x = 0; x < b.GetWidth(); ++x)
            b.At8(x, y) = static_cast<uint8_t>((x * 7 + y * 13 + seed) % 40);  // some above 31
}

std::vector<uint16_t> Pixels(cMemoryBuffer& b)
{
    // Rows follow each other without gaps, so pixel (x, y) of the copy is at y x width + x. The
    // tests index their snapshots this way.
    std::vector<uint16_t> out;
    for (uint32_t y = 0; y < b.GetHeight(); ++y)
        for (uint32_t x = 0; x < b.GetWidth(); ++x)
            out.push_back(b.At16(x, y));
    return out;
}

class BlendUtil : public testing::Test {
protected:
    void SetUp() override
    {
        // The log outlives a test, and the lock checks compare it whole, so entries left by an
        // earlier test would make them fail.
        BufferLockLog().clear();
        // The tables may still hold the layout of whichever test ran before. Tests that use 5:5:5
        // buffers have to build their own tables after this.
        ASSERT_TRUE(KXBuildBlendTables(cKXPixelFormat(kKXPixelFormat565)));
    }

    cKXBlendUtil mUtil;
    // Calls go through the interface, so the tests exercise the virtual methods that a client
    // would use.
    cKXBlendInterface& mBlend = mUtil;
};

TEST_F(BlendUtil, ServiceIdsAndInterfaces)
{
    EXPECT_EQ(KXValue(kKXSIDBlendUtil), 0x44136FDCu);
    EXPECT_EQ(KXValue(kKXIIDBlendUtil), 0xE3260321u);
    EXPECT_EQ(KXValue(kKXCLSIDBlendUtil), 0x63260361u);
    const uint32_t lockBefore = GetAppCOMDirector()->GetRefCount();
    // The object comes back with no reference counted for this pointer. The three queries below
    // take one each, and the three Release calls bring the count to 0, so made needs no Release of
    // its own.
    cKXInterface* made = KXCreateBlendUtil();
    ASSERT_NE(made, nullptr);
    cKXSystemInterface* system = nullptr;
    ASSERT_TRUE(KXQuery(made, kKXIIDSystem, &system));
    EXPECT_EQ(system->GetServiceID(), kKXSIDBlendUtil);
    EXPECT_EQ(system->GetPriority(), -1000000);
    EXPECT_TRUE(system->Init());
    cKXBlendInterface* blend = nullptr;
    ASSERT_TRUE(KXQuery(system, kKXIIDBlendUtil, &blend));
    EXPECT_EQ(blend->GetLevelCount(), 32u);
    cKXSystemInterface* back = nullptr;
    ASSERT_TRUE(KXQuery(blend, kKXIIDSystem, &back));
    // Going from one interface to the other and back has to end at the same pointer.
    EXPECT_EQ(back, system);
    back->Release();
    void* untouched = nullptr;
    EXPECT_FALSE(blend->QueryInterface(KXIID{0x42}, &untouched));
    EXPECT_EQ(untouched, nullptr);
    blend->Release();
    EXPECT_EQ(system->Release(), 0u);
    // A reference left on the object would keep the director's count above its starting value.
    EXPECT_EQ(GetAppCOMDirector()->GetRefCount(), lockBefore);

    // The tables by layout.
    EXPECT_TRUE(mBlend.BuildBlendTables(cKXPixelFormat(kKXPixelFormat555)));
    EXPECT_TRUE(mBlend.BuildBlendTables(cKXPixelFormat(kKXPixelFormat565)));
    EXPECT_FALSE(mBlend.BuildBlendTables(cKXPixelFormat(6)));
    EXPECT_FALSE(mBlend.BuildBlendTables(cKXPixelFormat(8)));

    // ClipRects is the pair clipper.
    auto dst = MakeMemoryBuffer(10, 10, kKXPixelFormat565);
    // The destination starts 5 pixels left of the buffer, so 5 columns are cut from it and the
    // same 5 from the source. Both rectangles stay 3 wide and still line up.
    cKXRect s{0, 0, 8, 8}, d{-5, 0, 3, 8};
    ASSERT_TRUE(mBlend.ClipRects(dst.Get(), &s, &d, nullptr));
    EXPECT_EQ(s, (cKXRect{5, 0, 8, 8}));
    EXPECT_EQ(d, (cKXRect{0, 0, 3, 8}));
}

TEST_F(BlendUtil, BlendByAlphaLevel)
{
    struct Case {
        uint32_t code;
        float alpha;
        uint16_t src, dst, expected;
    };
    // Alpha first becomes a level of at most 31 and then weights each five-bit channel. In the
    // last row 0.25 gives level 8, and 31 x 8 / 32 = 7.75 is cut to 7.
    const Case cases[] = {
        {kKXPixelFormat565, 0.5f, 0xFFFF, 0x0000, (15 << 11) | (15 << 6) | 15},  // level 16
        {kKXPixelFormat565, 1.0f, 0xFFFF, 0x0000, (30 << 11) | (30 << 6) | 30},  // 31: never the source
        {kKXPixelFormat565, 0.0f, 0xFFFF, 0x1214, 0x1214},                       // green bit 5 clear
        {kKXPixelFormat565, 0.0f, 0xFFFF, 0x0020, 0x0000},                       // bit 5 dropped
        {kKXPixelFormat555, 0.0f, 0x7FFF, 0x1234, 0x1234},                       // unchanged
        {kKXPixelFormat555, 0.5f, 0x7C00, 0x001F, (15 << 10) | 15},              // 31 x 16 / 32 each way
        {kKXPixelFormat555, 0.25f, 0x7C00, 0x0000, (7 << 10)},                   // level 8: 7.75
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alpha);
        // The tables hold one layout at a time and the cases alternate, so they are built again
        // for each case.
        ASSERT_TRUE(KXBuildBlendTables(cKXPixelFormat(c.code)));
        auto src = MakeMemoryBuffer(3, 2, c.code, "src");
        auto dst = MakeMemoryBuffer(3, 2, c.code, "dst");
        src->Fill16(c.src);
        dst->Fill16(c.dst);
        const cKXRect rect{0, 0, 3, 2};
        ASSERT_TRUE(mBlend.BlendRect(src.Get(), dst.Get(), c.alpha, &rect, &rect));
        EXPECT_EQ(dst->At16(0, 0), c.expected);
        // Together with (0, 0) this covers the first and last pixel of the 3 x 2 rectangle, so a
        // walk that stops a row or column early is caught.
        EXPECT_EQ(dst->At16(2, 1), c.expected);
    }
}

TEST_F(BlendUtil, ClippedBlendAtAPointSkipsTheKey)
{
    auto src = MakeMemoryBuffer(4, 3, kKXPixelFormat565, "src");
    auto dst = MakeMemoryBuffer(5, 5, kKXPixelFormat565, "dst");
    FillPattern(*src.Get(), 1, kKXPixelFormat565);
    FillPattern(*dst.Get(), 2, kKXPixelFormat565);
    // This pixel survives the clipping below, and the blend would put it at destination (1, 4).
    // That one pixel must keep its old value inside an otherwise blended area.
    src->At16(2, 1) = 0xF81F;
    src->SetColorKey(0xABCDF81F);  // the low 16 bits are the key
    const std::vector<uint16_t> before = Pixels(*dst.Get());
    const cKXRect rect{0, 0, 4, 3};
    // The 4 x 3 rectangle would cover columns -1 to 2 and rows 3 to 5 of a 5 x 5 buffer. One
    // column on the left and one row at the bottom are lost.
    const int32_t point[2] = {-1, 3};
    ASSERT_TRUE(mBlend.Blend(src.Get(), dst.Get(), 0.5f, &rect, point, nullptr));
    for (uint32_t y = 0; y < 5; ++y) {
        for (uint32_t x = 0; x < 5; ++x) {
            // Outside the clipped area, and at the key pixel, the snapshot value is what must
            // remain.
            uint16_t want = before[y * 5 + x];
            // Destination (0..2, 3..4) takes source (1..3, 0..1).
            if (x < 3 && y >= 3 && !(x + 1 == 2 && y - 3 == 1))
                want = KXMixPixel<kKXPixelFormat565>(src->At16(x + 1, y - 3), want, 16);
            EXPECT_EQ(dst->At16(x, y), want) << x << "," << y;
        }
    }
    // The destination is locked first and unlocked last. Comparing the whole log also shows that
    // one call takes each lock once, not once per row.
    EXPECT_EQ(BufferLockLog(), (std::vector<std::string>{"lock dst 64", "lock src 64", "unlock src 64",
                                                         "unlock dst 64"}));

    BufferLockLog().clear();
    // Column 5 is the first one past the buffer, as right edges are exclusive, so the clipped
    // width is 0.
    const int32_t away[2] = {5, 0};
    EXPECT_FALSE(mBlend.Blend(src.Get(), dst.Get(), 0.5f, &rect, away, nullptr)) << "nothing left";
    const cKXRect clip{0, 0, 1, 1};
    // The point lies inside the buffer but outside the 1 x 1 clip rectangle, so here the clip
    // alone empties the area.
    const int32_t origin[2] = {2, 2};
    EXPECT_FALSE(mBlend.Blend(src.Get(), dst.Get(), 0.5f, &rect, origin, &clip));
    EXPECT_TRUE(BufferLockLog().empty()) << "no lock when clipping leaves nothing";
}

TEST_F(BlendUtil, MappedBlendsReadTheirMaps)
{
    auto src = MakeMemoryBuffer(6, 4, kKXPixelFormat565, "src");
    auto dst = MakeMemoryBuffer(6, 4, kKXPixelFormat565, "dst");
    auto map = MakeMemoryBuffer(6, 4, kKXPixelFormat8Bit, "map");
    FillPattern(*src.Get(), 3, kKXPixelFormat565);
    FillPattern(*dst.Get(), 4, kKXPixelFormat565);
    FillMap(*map.Get(), 5);
    // Taken before the first call. The later parts of this test fill dst with seed 4 again and so
    // can compare with the same copy.
    const std::vector<uint16_t> before = Pixels(*dst.Get());
    // The level map is read at the source rectangle's positions.
    const cKXRect srcRect{2, 1, 6, 4};
    const int32_t point[2] = {0, 0};
    ASSERT_TRUE(mBlend.BlendMapped(src.Get(), dst.Get(), map.Get(), &srcRect, point, nullptr));
    // The 4 x 3 source area starts at (2, 1), so destination (0, 0) takes both its colour and its
    // level from position (2, 1). A map read from its own corner would give other levels.
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            EXPECT_EQ(dst->At16(x, y), KXMixPixel<kKXPixelFormat565>(src->At16(x + 2, y + 1), before[y * 6 + x],
                                                                      KXClampLevel(map->At8(x + 2, y + 1))));
    EXPECT_EQ(BufferLockLog(), (std::vector<std::string>{"lock dst 64", "lock src 64", "lock map 64",
                                                         "unlock map 64", "unlock src 64", "unlock dst 64"}));

    // The colour through a map rectangle of its own.
    FillPattern(*dst.Get(), 4, kKXPixelFormat565);
    // Three columns and two rows, placed at (3, 2), exactly fill the lower right corner of the 6 x
    // 4 destination.
    const cKXRect mapRect{1, 0, 4, 2};
    const int32_t at[2] = {3, 2};
    ASSERT_TRUE(mBlend.BlendColourMapped(0x07E0, dst.Get(), map.Get(), &mapRect, at, nullptr));
    for (uint32_t y = 0; y < 4; ++y) {
        for (uint32_t x = 0; x < 6; ++x) {
            uint16_t want = before[y * 6 + x];
            // The map position is x - 3 + 1 and y - 2 + 0, so destination (3, 2) reads map byte
            // (1, 0). Bytes above 31 count as 31.
            if (x >= 3 && y >= 2)
                want = KXMixPixel<kKXPixelFormat565>(0x07E0, want, KXClampLevel(map->At8(x - 2, y - 2)));
            EXPECT_EQ(dst->At16(x, y), want) << x << "," << y;
        }
    }

    // By the source's own blue channel.
    FillPattern(*dst.Get(), 4, kKXPixelFormat565);
    const cKXRect whole{0, 0, 6, 4};
    ASSERT_TRUE(mBlend.BlendByBlueRect(src.Get(), dst.Get(), &whole, &whole));
    for (uint32_t i = 0; i < 24; ++i) {
        // Blue is the low five bits of a 5:6:5 pixel and therefore already a valid level from 0 to
        // 31. It needs no clamp.
        const uint16_t s = src->At16(i % 6, i / 6);
        EXPECT_EQ(dst->At16(i % 6, i / 6), KXMixPixel<kKXPixelFormat565>(s, before[i], s & 31));
    }
    // With weight 0 the destination colour wins, but the pixel is still written, so it loses green
    // bit 5. A skipped pixel would have kept that bit.
    src->Fill16(0xFFE0);  // blue 0: weight 0
    FillPattern(*dst.Get(), 4, kKXPixelFormat565);
    ASSERT_TRUE(mBlend.BlendByBlue(src.Get(), dst.Get(), &whole, point, nullptr));
    for (uint32_t i = 0; i < 24; ++i)
        EXPECT_EQ(dst->At16(i % 6, i / 6), before[i] & ~0x20);
}

TEST_F(BlendUtil, MaskedRemapsInAnySixteenBitLayout)
{
    std::vector<uint16_t> table(65536);
    // XOR with a non-zero constant changes every value, so a pixel that was remapped can't be
    // mistaken for one that was left alone.
    for (uint32_t v = 0; v < 65536; ++v)
        table[v] = static_cast<uint16_t>(v ^ 0x5555);
    // A remap uses the whole 16-bit pixel as an index and needs no knowledge of its channels. That
    // is why layout 6, for which KXBuildBlendTables returns false, works here as well.
    for (uint32_t code : {kKXPixelFormat565, 6u}) {
        SCOPED_TRACE(code);
        auto dst = MakeMemoryBuffer(4, 3, code, "dst");
        auto mask = MakeMemoryBuffer(4, 3, kKXPixelFormat8Bit, "mask");
        FillPattern(*dst.Get(), 6, kKXPixelFormat565);
        for (uint32_t y = 0; y < 3; ++y)
            for (uint32_t x = 0; x < 4; ++x)
                mask->At8(x, y) = (x + y) % 2 ? 200 : 0;
        const std::vector<uint16_t> before = Pixels(*dst.Get());
        const cKXRect rect{0, 0, 4, 3};
        const int32_t point[2] = {0, 0};
        ASSERT_TRUE(mBlend.RemapMasked(dst.Get(), mask.Get(), &rect, point, table.data(), nullptr));
        for (uint32_t i = 0; i < 12; ++i) {
            const bool on = (i % 4 + i / 4) % 2;
            EXPECT_EQ(dst->At16(i % 4, i / 4), on ? before[i] ^ 0x5555 : before[i]);
        }
        FillPattern(*dst.Get(), 6, kKXPixelFormat565);
        ASSERT_TRUE(mBlend.HalveMaskedRect(dst.Get(), mask.Get(), &rect, &rect));
        for (uint32_t i = 0; i < 12; ++i) {
            const bool on = (i % 4 + i / 4) % 2;
            // The half and double tables are still those that the fixture built for 5:6:5, and the
            // layout 6 buffer goes through the same ones.
            EXPECT_EQ(dst->At16(i % 4, i / 4), on ? gKXHalfTable[before[i]] : before[i]);
        }
        FillPattern(*dst.Get(), 6, kKXPixelFormat565);
        ASSERT_TRUE(mBlend.DoubleMasked(dst.Get(), mask.Get(), &rect, point, nullptr));
        for (uint32_t i = 0; i < 12; ++i) {
            const bool on = (i % 4 + i / 4) % 2;
            EXPECT_EQ(dst->At16(i % 4, i / 4), on ? gKXDoubleTable[before[i]] : before[i]);
        }
        // Without a table there is nothing to look pixels up in, so the call reports failure
        // instead of succeeding with no effect.
        EXPECT_FALSE(mBlend.RemapMaskedRect(dst.Get(), mask.Get(), &rect, &rect, nullptr)) << "no table";
    }
}

TEST_F(BlendUtil, LightMapsScaleByLevel)
{
    struct Case {
        uint8_t byte;
        uint16_t pixel, expected;
    };
    // Levels 15 and 16 both stand for factor 1, yet they differ. Level 15 leaves the pixel alone,
    // while 16 puts it back together from five-bit channels and turns 0xFFFF into 0xFFDF.
    const Case cases[] = {
        {15, 0xFFFF, 0xFFFF},                                  // untouched, bit 5 kept
        {0, (20 << 11) | (8 << 6) | 31, (5 << 11) | (2 << 6) | 7},  // quartered
        {31, (5 << 11) | (8 << 6) | 3, (20 << 11) | (31 << 6) | 12},  // quadrupled up to 31
        {40, (5 << 11) | (8 << 6) | 3, (20 << 11) | (31 << 6) | 12},  // above 31 acts as 31
        {16, 0xFFFF, 0xFFDF},                                  // factor 1, but green bit 5 clear
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.byte));
        auto dst = MakeMemoryBuffer(2, 2, kKXPixelFormat565, "dst");
        auto map = MakeMemoryBuffer(2, 2, kKXPixelFormat8Bit, "map");
        dst->Fill16(c.pixel);
        map->Fill8(c.byte);
        const cKXRect rect{0, 0, 2, 2};
        const int32_t point[2] = {0, 0};
        ASSERT_TRUE(mBlend.LightMap(dst.Get(), map.Get(), &rect, point, nullptr));
        EXPECT_EQ(dst->At16(1, 1), c.expected);
        // Fully faded in, the faded map is the same map.
        dst->Fill16(c.pixel);
        // Intensity 1.0 becomes column 31 of the fade table, where each entry equals its own map
        // level.
        ASSERT_TRUE(mBlend.LightMapFadedRect(dst.Get(), map.Get(), 1.0f, &rect, &rect));
        EXPECT_EQ(dst->At16(1, 1), c.expected);
        // Intensity 0 changes no light.
        dst->Fill16(c.pixel);
        // Intensity 0 turns every map byte into level 15, the one that skips the pixel, so even
        // green bit 5 survives.
        ASSERT_TRUE(mBlend.LightMapFaded(dst.Get(), map.Get(), 0.0f, &rect, point, nullptr));
        EXPECT_EQ(dst->At16(1, 1), c.pixel);
    }
    // Half faded: byte 0 becomes level 15 + 15 x -15 / 31 = 8 (factor 0.5).
    auto dst = MakeMemoryBuffer(1, 1, kKXPixelFormat565);
    auto map = MakeMemoryBuffer(1, 1, kKXPixelFormat8Bit);
    dst->Fill16((20 << 11) | (8 << 6) | 31);
    map->Fill8(0);
    const cKXRect one{0, 0, 1, 1};
    ASSERT_TRUE(mBlend.LightMapFadedRect(dst.Get(), map.Get(), 0.5f, &one, &one));
    // Intensity 0.5 becomes fade column 15, and level 8 halves each channel: 20 to 10, 8 to 4, and
    // 31 to 15 after truncation.
    EXPECT_EQ(dst->At16(0, 0), (10 << 11) | (4 << 6) | 15);
}

// The level a 2x walk gives destination offset (i, j).
uint32_t Block(cMemoryBuffer& map, const cKXRect& m, int32_t i, int32_t j)
{
    // Halving the offset finds the map cell, and the limit repeats the last cell for an odd column
    // or row. With a map 4 wide, offset 8 would give cell 4 and is held at 3. Offsets must not be
    // negative.
    const int32_t bx = std::min(i / 2, m.right - m.left - 1), by = std::min(j / 2, m.bottom - m.top - 1);
    return map.At8(uint32_t(m.left + bx), uint32_t(m.top + by));
}

TEST_F(BlendUtil, DoubleResolutionLightMaps)
{
    auto dst = MakeMemoryBuffer(9, 7, kKXPixelFormat565, "dst");
    auto map = MakeMemoryBuffer(4, 3, kKXPixelFormat8Bit, "map");
    // Several cells hold 15, so the expected picture mixes untouched blocks with darkened and
    // brightened ones.
    const uint8_t levels[3][4] = {{0, 15, 31, 8}, {15, 20, 3, 15}, {31, 0, 15, 24}};
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            map->At8(x, y) = levels[y][x];
    const cKXRect mapRect{0, 0, 4, 3};

    // Each byte covers a 2 x 2 block; 15 leaves its block as it is.
    FillPattern(*dst.Get(), 7, kKXPixelFormat565);
    std::vector<uint16_t> before = Pixels(*dst.Get());
    // 8 x 6 pixels, exactly twice the 4 x 3 map. The left edge at 1 shows that blocks are counted
    // from the rectangle and not from even buffer columns.
    const cKXRect exact{1, 0, 9, 6};
    ASSERT_TRUE(mBlend.LightMap2xRect(dst.Get(), map.Get(), &mapRect, &exact));
    for (int32_t y = 0; y < 7; ++y) {
        for (int32_t x = 0; x < 9; ++x) {
            uint16_t want = before[y * 9 + x];
            const int32_t i = x - 1, j = y;
            if (i >= 0 && i < 8 && j < 6) {
                const uint32_t l = Block(*map.Get(), mapRect, i, j);
                if (l != 15)
                    want = KXScalePixelLevel<kKXPixelFormat565>(want, l);
            }
            EXPECT_EQ(dst->At16(x, y), want) << x << "," << y;
        }
    }

    // A destination not twice the map wide draws nothing and succeeds.
    FillPattern(*dst.Get(), 7, kKXPixelFormat565);
    // The map is 4 wide and needs 8 columns, and this rectangle has 7.
    const cKXRect narrow{0, 0, 7, 6};
    ASSERT_TRUE(mBlend.LightMap2xRect(dst.Get(), map.Get(), &mapRect, &narrow));
    EXPECT_EQ(Pixels(*dst.Get()), before);

    // Clipped on the right to 9 x 7: the map follows the clip (4 x 3) and
    // the plain form drops the odd last column and row.
    const cKXRect wide{0, 0, 10, 7};  // 10 x 7 for a 5 x 3 map
    auto map5 = MakeMemoryBuffer(5, 3, kKXPixelFormat8Bit, "map5");
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 5; ++x)
            map5->At8(x, y) = x < 4 ? levels[y][x] : 31;
    const cKXRect map5Rect{0, 0, 5, 3};
    FillPattern(*dst.Get(), 7, kKXPixelFormat565);
    ASSERT_TRUE(mBlend.LightMap2x(dst.Get(), map5.Get(), &map5Rect, &wide, nullptr));
    for (int32_t y = 0; y < 7; ++y) {
        for (int32_t x = 0; x < 9; ++x) {
            uint16_t want = before[y * 9 + x];
            // After clipping, 9 x 7 pixels are left for a 4 x 3 map. Column 8 and row 6 have no
            // full block, so they must keep their old values.
            if (x < 8 && y < 6) {
                const uint32_t l = Block(*map5.Get(), {0, 0, 4, 3}, x, y);
                if (l != 15)
                    want = KXScalePixelLevel<kKXPixelFormat565>(want, l);
            }
            EXPECT_EQ(dst->At16(x, y), want) << x << "," << y;
        }
    }

    // The faded form draws an odd last column with the last block's level
    // and an odd last row with the last map row.
    FillPattern(*dst.Get(), 7, kKXPixelFormat565);
    // Column 8 belongs to cell 4, which is held at 3, and row 6 to cell 3, which is held at 2.
    // This form therefore fills the whole 9 x 7 area.
    const cKXRect odd{0, 0, 9, 7};  // 9 x 7 for a 4 x 3 map: odd column and row
    ASSERT_TRUE(mBlend.LightMap2xFadedRect(dst.Get(), map.Get(), 1.0f, &mapRect, &odd));
    for (int32_t y = 0; y < 7; ++y) {
        for (int32_t x = 0; x < 9; ++x) {
            uint16_t want = before[y * 9 + x];
            const uint32_t l = Block(*map.Get(), mapRect, x, y);
            if (l != 15)
                want = KXScalePixelLevel<kKXPixelFormat565>(want, KXClampLevel(l));
            EXPECT_EQ(dst->At16(x, y), want) << x << "," << y;
        }
    }
    FillPattern(*dst.Get(), 7, kKXPixelFormat565);
    ASSERT_TRUE(mBlend.LightMap2xFaded(dst.Get(), map.Get(), 0.0f, &mapRect, &odd, nullptr));
    EXPECT_EQ(Pixels(*dst.Get()), before) << "intensity 0 leaves every block";
    // Here clipping leaves nothing and the call returns false. The narrow rectangle above also
    // drew nothing, but it returned true.
    const cKXRect outside{20, 0, 28, 6};
    EXPECT_FALSE(mBlend.LightMap2x(dst.Get(), map.Get(), &mapRect, &outside, nullptr));
}

TEST_F(BlendUtil, SilhouetteBlacksOutTheShape)
{
    auto src = MakeMemoryBuffer(3, 2, kKXPixelFormat565, "src");
    auto dst = MakeMemoryBuffer(3, 2, kKXPixelFormat565, "dst");
    src->Fill16(0x1111);
    src->At16(1, 0) = 0xF81F;
    dst->Fill16(0x7777);
    const cKXRect rect{0, 0, 3, 2};
    const int32_t point[2] = {0, 0};
    ASSERT_TRUE(mBlend.SilhouetteRect(src.Get(), dst.Get(), 12345, &rect, &rect));
    // A source pixel only decides whether its destination pixel turns black, and its colour is not
    // copied. Without a key, 0xF81F counts as part of the shape like any other value.
    EXPECT_EQ(Pixels(*dst.Get()), std::vector<uint16_t>(6, 0)) << "no key: the whole rect";
    dst->Fill16(0x7777);
    src->SetColorKey(0xF81F);
    ASSERT_TRUE(mBlend.Silhouette(src.Get(), dst.Get(), 0, &rect, point, nullptr));
    // Only position (1, 0) holds the key, so it is the single destination pixel that keeps 0x7777.
    EXPECT_EQ(Pixels(*dst.Get()), (std::vector<uint16_t>{0, 0x7777, 0, 0, 0, 0}));
}

TEST_F(BlendUtil, UnsupportedDestinationsDrawNothingAndSucceed)
{
    const cKXRect rect{0, 0, 2, 2};
    auto map = MakeMemoryBuffer(2, 2, kKXPixelFormat8Bit, "map");
    // Level 0 would cut every channel to a quarter, so an unchanged pixel shows that the light map
    // wrote nothing.
    map->Fill8(0);
    {
        auto dst = MakeMemoryBuffer(2, 2, kKXPixelFormat32, "dst");
        auto src = MakeMemoryBuffer(2, 2, kKXPixelFormat565, "src");
        dst->At32(1, 1) = 0x00123456;
        EXPECT_TRUE(mBlend.BlendRect(src.Get(), dst.Get(), 0.5f, &rect, &rect));
        EXPECT_TRUE(mBlend.LightMapRect(dst.Get(), map.Get(), &rect, &rect));
        EXPECT_EQ(dst->At32(1, 1), 0x00123456u);
        // A 32-bit pixel handled with the wrong size could run past the end of the rows, so the
        // guard areas are checked along with the pixel.
        EXPECT_TRUE(dst->GuardsIntact());
    }
    {
        // 16 bits but neither 5:5:5 nor 5:6:5: no Mix or Scale.
        auto dst = MakeMemoryBuffer(2, 2, 8, "dst");
        auto src = MakeMemoryBuffer(2, 2, 8, "src");
        dst->Fill16(0x1234);
        // White over 0x1234 at half strength would give a clearly different value if the blend
        // ran.
        src->Fill16(0xFFFF);
        EXPECT_TRUE(mBlend.BlendRect(src.Get(), dst.Get(), 0.5f, &rect, &rect));
        EXPECT_TRUE(mBlend.LightMapRect(dst.Get(), map.Get(), &rect, &rect));
        EXPECT_TRUE(mBlend.LightMap2xRect(dst.Get(), map.Get(), &rect, &rect));
        EXPECT_EQ(Pixels(*dst.Get()), std::vector<uint16_t>(4, 0x1234));
    }
    {
        // A source of another depth is not read as 16-bit pixels.
        auto dst = MakeMemoryBuffer(2, 2, kKXPixelFormat565, "dst");
        // The rows of this buffer hold one byte per pixel. Reading them as 16-bit pixels would
        // take twice as many bytes as a row has.
        auto bytes = MakeMemoryBuffer(2, 2, kKXPixelFormat8Bit, "bytes");
        dst->Fill16(0x1234);
        EXPECT_TRUE(mBlend.BlendRect(bytes.Get(), dst.Get(), 0.5f, &rect, &rect));
        EXPECT_EQ(Pixels(*dst.Get()), std::vector<uint16_t>(4, 0x1234));
    }
}

TEST_F(BlendUtil, RefusedLockUnlocksTheOthersInReverse)
{
    auto src = MakeMemoryBuffer(2, 2, kKXPixelFormat565, "src");
    auto dst = MakeMemoryBuffer(2, 2, kKXPixelFormat565, "dst");
    auto map = MakeMemoryBuffer(2, 2, kKXPixelFormat8Bit, "map");
    dst->Fill16(0x1234);
    // The map is locked last, so its refusal comes when two locks are already held and both have
    // to be given back.
    map->mFailLock = true;
    const cKXRect rect{0, 0, 2, 2};
    EXPECT_FALSE(mBlend.BlendMappedRect(src.Get(), dst.Get(), map.Get(), &rect, &rect));
    EXPECT_EQ(BufferLockLog(), (std::vector<std::string>{"lock dst 64", "lock src 64", "refuse map",
                                                         "unlock src 64", "unlock dst 64"}));
    EXPECT_EQ(Pixels(*dst.Get()), std::vector<uint16_t>(4, 0x1234));
    BufferLockLog().clear();
    EXPECT_FALSE(mBlend.LightMap2xFadedRect(dst.Get(), map.Get(), 1.0f, &rect, &rect));
    // This form has no source, so the map is the second lock, and the destination is the only one
    // to undo.
    EXPECT_EQ(BufferLockLog(), (std::vector<std::string>{"lock dst 64", "refuse map", "unlock dst 64"}));
    dst->mFailLock = true;
    EXPECT_FALSE(mBlend.BlendRect(src.Get(), dst.Get(), 0.5f, &rect, &rect));
    // A null destination is reported as a failure.
    EXPECT_FALSE(mBlend.BlendRect(src.Get(), nullptr, 0.5f, &rect, &rect));
    EXPECT_FALSE(mBlend.BlendRect(src.Get(), dst.Get(), 0.5f, nullptr, &rect));
}

// The unclipped forms take rectangles as given: whatever they are, only
// pixels whose every operand lies inside its buffer change, each to the
// literal per-pixel result, and nothing outside any buffer is touched.
TEST_F(BlendUtil, UnclippedFormsStayInsideEveryBuffer)
{
    // One blend form together with its expected effect on a single pixel. run makes the call on
    // whole rectangles, while pixel gives the same rule as a plain function. One loop can then
    // check every form without knowing what it does.
    struct Op {
        const char* name;
        bool hasSource;
        bool hasMap;
        bool mapAtSource;  // the map is read at the source rectangle
        std::function<bool(cKXBlendInterface&, cMemoryBuffer*, cMemoryBuffer*, cMemoryBuffer*, const cKXRect*,
                           const cKXRect*)>
            run;
        // Receives the old destination value and returns the new one. Returning d means that the
        // pixel is left alone. Operands that the form does not have are passed as 0.
        std::function<uint16_t(uint16_t src, uint16_t dst, uint8_t map)> pixel;
    };
    const uint16_t key = 0x1234;
    // Constants in the pixel rules follow from the arguments in run: alpha 0.75 is level 24, and
    // intensity 0.5 is fade column 15. Both lambdas of an entry have to change together. The key
    // is tested in the forms that read a source, since the map-only forms have no source pixel to
    // compare.
    const Op ops[] = {
        {"BlendRect", true, false, false,
         [](cKXBlendInterface& b, cMemoryBuffer* s, cMemoryBuffer* d, cMemoryBuffer*, const cKXRect* sr,
            const cKXRect* dr) { return b.BlendRect(s, d, 0.75f, sr, dr); },
         [&](uint16_t s, uint16_t d, uint8_t) { return s == key ? d : KXMixPixel<kKXPixelFormat565>(s, d, 24); }},
        {"BlendMappedRect", true, true, true,
         [](cKXBlendInterface& b, cMemoryBuffer* s, cMemoryBuffer* d, cMemoryBuffer* m, const cKXRect* sr,
            const cKXRect* dr) { return b.BlendMappedRect(s, d, m, sr, dr); },
         [&](uint16_t s, uint16_t d, uint8_t m) {
             return s == key ? d : KXMixPixel<kKXPixelFormat565>(s, d, KXClampLevel(m));
         }},
        {"BlendColourMappedRect", false, true, false,
         [](cKXBlendInterface& b, cMemoryBuffer*, cMemoryBuffer* d, cMemoryBuffer* m, const cKXRect* mr,
            const cKXRect* dr) { return b.BlendColourMappedRect(0xF800, d, m, mr, dr); },
         [](uint16_t, uint16_t d, uint8_t m) { return KXMixPixel<kKXPixelFormat565>(0xF800, d, KXClampLevel(m)); }},
        {"HalveMaskedRect", false, true, false,
         [](cKXBlendInterface& b, cMemoryBuffer*, cMemoryBuffer* d, cMemoryBuffer* m, const cKXRect* mr,
            const cKXRect* dr) { return b.HalveMaskedRect(d, m, mr, dr); },
         [](uint16_t, uint16_t d, uint8_t m) { return m != 0 ? gKXHalfTable[d] : d; }},
        {"LightMapRect", false, true, false,
         [](cKXBlendInterface& b, cMemoryBuffer*, cMemoryBuffer* d, cMemoryBuffer* m, const cKXRect* mr,
            const cKXRect* dr) { return b.LightMapRect(d, m, mr, dr); },
         [](uint16_t, uint16_t d, uint8_t m) {
             return m == 15 ? d : KXScalePixelLevel<kKXPixelFormat565>(d, KXClampLevel(m));
         }},
        {"LightMapFadedRect", false, true, false,
         [](cKXBlendInterface& b, cMemoryBuffer*, cMemoryBuffer* d, cMemoryBuffer* m, const cKXRect* mr,
            const cKXRect* dr) { return b.LightMapFadedRect(d, m, 0.5f, mr, dr); },
         [](uint16_t, uint16_t d, uint8_t m) {
             // The map byte is limited to 31 first, because it selects a row of the 32 x 32 fade
             // table. The test for 15 comes after fading, so a byte other than 15 can also leave
             // the pixel alone.
             const uint32_t l = gKXFadeTable[KXClampLevel(m) * 32 + 15];
             return l == 15 ? d : KXScalePixelLevel<kKXPixelFormat565>(d, l);
         }},
        {"BlendByBlueRect", true, false, false,
         [](cKXBlendInterface& b, cMemoryBuffer* s, cMemoryBuffer* d, cMemoryBuffer*, const cKXRect* sr,
            const cKXRect* dr) { return b.BlendByBlueRect(s, d, sr, dr); },
         [&](uint16_t s, uint16_t d, uint8_t) { return s == key ? d : KXMixPixel<kKXPixelFormat565>(s, d, s & 31); }},
        {"SilhouetteRect", true, false, false,
         [](cKXBlendInterface& b, cMemoryBuffer* s, cMemoryBuffer* d, cMemoryBuffer*, const cKXRect* sr,
            const cKXRect* dr) { return b.SilhouetteRect(s, d, 0, sr, dr); },
         [&](uint16_t s, uint16_t d, uint8_t) { return s == key ? d : uint16_t{0}; }},
    };
    // A fixed seed makes each run use the same sequence of values, so a reported failure can be
    // repeated.
    uint32_t seed = 99;
    auto next = [&seed](int32_t lo, int32_t hi) {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after a short period, so the lowest eight are
        // dropped before the remainder is taken. Both limits are included: next(1, 9) can return 1
        // and 9.
        return lo + int32_t((seed >> 8) % uint32_t(hi - lo + 1));
    };
    for (const Op& op : ops) {
        SCOPED_TRACE(op.name);
        for (int round = 0; round < 60; ++round) {
            auto src = MakeMemoryBuffer(uint32_t(next(1, 9)), uint32_t(next(1, 9)), kKXPixelFormat565, "src");
            auto dst = MakeMemoryBuffer(uint32_t(next(1, 9)), uint32_t(next(1, 9)), kKXPixelFormat565, "dst");
            auto map = MakeMemoryBuffer(uint32_t(next(1, 9)), uint32_t(next(1, 9)), kKXPixelFormat8Bit, "map");
            FillPattern(*src.Get(), uint32_t(round), kKXPixelFormat565);
            // A seed far from the source's keeps the two patterns different, so a pixel copied
            // from the wrong buffer is noticed.
            FillPattern(*dst.Get(), uint32_t(round) + 1000, kKXPixelFormat565);
            FillMap(*map.Get(), uint32_t(round));
            // The pattern alone may never produce the key. Planting it at (0, 0) gives each round
            // one keyed pixel, even when the source is 1 x 1.
            src->At16(0, 0) = key;
            src->SetColorKey(key);
            const std::vector<uint16_t> before = Pixels(*dst.Get());
            // The first rect is the source's, or the map's when there is no source.
            const int32_t l = next(-6, 8), t = next(-6, 8);
            // Widths and heights run from -1 to 12, so some rectangles are inverted or empty and
            // others reach well past a buffer of at most 9 x 9.
            const cKXRect first{l, t, l + next(-1, 12), t + next(-1, 12)};
            const int32_t dl = next(-6, 8), dt = next(-6, 8);
            // Its size is drawn separately from the first one's. The expected result below uses
            // the left and top edges of this rectangle only, as the first rectangle sets the
            // extent.
            const cKXRect second{dl, dt, dl + next(-2, 12), dt + next(-2, 12)};
            // These forms must return true even when no pixel is drawn. The clipped forms return
            // false in that case.
            ASSERT_TRUE(op.run(mBlend, src.Get(), dst.Get(), map.Get(), &first, &second));
            EXPECT_TRUE(dst->GuardsIntact());
            EXPECT_EQ(dst->mLocks + src->mLocks + map->mLocks, 0);
            // The first rectangle applies to the source if the form has one, and otherwise to the
            // map. A form with both, such as BlendMappedRect, has to find the position inside both
            // buffers.
            cMemoryBuffer* reader = op.hasSource ? src.Get() : map.Get();
            for (int32_t y = 0; y < int32_t(dst->GetHeight()); ++y) {
                for (int32_t x = 0; x < int32_t(dst->GetWidth()); ++x) {
                    const int32_t i = x - dl, j = y - dt;
                    // Going back from the destination: with dl = -2 and first.left = 1,
                    // destination column 0 has offset 2 and reads column 3.
                    const int32_t sx = first.left + i, sy = first.top + j;
                    uint16_t want = before[size_t(y) * dst->GetWidth() + size_t(x)];
                    auto inside = [](cMemoryBuffer* b, int32_t px, int32_t py) {
                        return px >= 0 && py >= 0 && px < int32_t(b->GetWidth()) && py < int32_t(b->GetHeight());
                    };
                    // An inverted or empty first rectangle makes this false for every pixel, so
                    // the whole snapshot is expected back.
                    const bool walked = i >= 0 && j >= 0 && i < first.right - first.left && j < first.bottom - first.top;
                    const bool readable = inside(reader, sx, sy) && (!op.hasMap || inside(map.Get(), sx, sy));
                    // A pixel whose source or map position lies outside its buffer keeps its old
                    // value. It is not blended with a substitute.
                    if (walked && readable)
                        want = op.pixel(op.hasSource ? src->At16(uint32_t(sx), uint32_t(sy)) : 0, want,
                                        op.hasMap ? map->At8(uint32_t(sx), uint32_t(sy)) : 0);
                    ASSERT_EQ(dst->At16(uint32_t(x), uint32_t(y)), want)
                        << x << "," << y << " first " << first.left << "," << first.top << "," << first.right << ","
                        << first.bottom << " at " << dl << "," << dt;
                }
            }
        }
    }
}

TEST_F(BlendUtil, DoubleResolutionStaysInsideEveryBuffer)
{
    uint32_t seed = 7;
    auto next = [&seed](int32_t lo, int32_t hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + int32_t((seed >> 8) % uint32_t(hi - lo + 1));
    };
    for (int round = 0; round < 200; ++round) {
        // Even rounds test the plain form and odd rounds the faded one, as the two treat odd sizes
        // differently.
        const bool faded = round % 2 == 1;
        auto dst = MakeMemoryBuffer(uint32_t(next(1, 12)), uint32_t(next(1, 12)), kKXPixelFormat565, "dst");
        auto map = MakeMemoryBuffer(uint32_t(next(1, 6)), uint32_t(next(1, 6)), kKXPixelFormat8Bit, "map");
        FillPattern(*dst.Get(), uint32_t(round), kKXPixelFormat565);
        FillMap(*map.Get(), uint32_t(round));
        const std::vector<uint16_t> before = Pixels(*dst.Get());
        const int32_t ml = next(-4, 6), mt = next(-4, 6), mw = next(1, 6), mh = next(1, 6);
        const cKXRect m{ml, mt, ml + mw, mt + mh};
        const int32_t dl = next(-8, 10), dt = next(-8, 10);
        // The plain form draws only at exactly twice the map width, so its width is not varied,
        // while the faded form may get one column more. The height goes up to two rows beyond the
        // doubled map, to show where each form stops.
        const int32_t dw = 2 * mw + (faded ? next(0, 1) : 0), dh = next(1, 2 * mh + 2);
        const cKXRect d{dl, dt, dl + dw, dt + dh};
        // Intensity 1.0 leaves the levels as they are, so both forms can share one expected
        // result.
        ASSERT_TRUE(faded ? mBlend.LightMap2xFadedRect(dst.Get(), map.Get(), 1.0f, &m, &d)
                          : mBlend.LightMap2xRect(dst.Get(), map.Get(), &m, &d));
        EXPECT_TRUE(dst->GuardsIntact());
        const int32_t walkW = dw;
        // For a map 2 rows high, the faded form walks 5 rows of a height of 5 but only 4 rows of a
        // height of 6, since the extra row exists for odd heights alone. The plain form first
        // rounds the height down to even, so both 5 and 6 give 4.
        const int32_t walkH = faded ? std::min(dh, 2 * mh + (dh & 1)) : std::min(dh & ~1, 2 * mh);
        for (int32_t y = 0; y < int32_t(dst->GetHeight()); ++y) {
            for (int32_t x = 0; x < int32_t(dst->GetWidth()); ++x) {
                const int32_t i = x - dl, j = y - dt;
                uint16_t want = before[size_t(y) * dst->GetWidth() + size_t(x)];
                if (i >= 0 && j >= 0 && i < walkW && j < walkH) {
                    // The limits use the size of the map rectangle, not of the buffer, so an extra
                    // column or row repeats the last cell of the rectangle.
                    const int32_t bx = m.left + std::min(i / 2, mw - 1), by = m.top + std::min(j / 2, mh - 1);
                    // The rectangle itself may hang over the edges of the map buffer. Blocks whose
                    // cell lies outside leave their pixels unchanged.
                    if (bx >= 0 && by >= 0 && bx < int32_t(map->GetWidth()) && by < int32_t(map->GetHeight())) {
                        const uint32_t l = map->At8(uint32_t(bx), uint32_t(by));
                        if (l != 15)
                            want = KXScalePixelLevel<kKXPixelFormat565>(want, KXClampLevel(l));
                    }
                }
                ASSERT_EQ(dst->At16(uint32_t(x), uint32_t(y)), want) << "round " << round << " at " << x << "," << y;
            }
        }
    }
}

// An 8-bit BMP file image: header, 256-entry colour table, padded rows
// bottom row first.
std::string MakeBMP8(int32_t width, int32_t height, const std::vector<uint8_t>& topDownPixels, bool dropPadding = false)
{
    // Everything up to the pixel offset starts as zero, including the colour table. Only the
    // signature, the header size, the width and the height are filled in.
    std::string file(kKXBMP8PixelOffset, '\0');
    file[0] = 'B';
    file[1] = 'M';
    auto put32 = [&file](size_t at, int32_t v) {
        for (int i = 0; i < 4; ++i)
            file[at + size_t(i)] = char((uint32_t(v) >> (8 * i)) & 0xFF);
    };
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    // BMP rows are padded to a multiple of 4 bytes, so a width of 3 takes 4 and a width of 4 stays
    // 4.
    const size_t row = (size_t(width) + 3) & ~size_t{3};
    for (int32_t y = height - 1; y >= 0; --y) {
        // Padding is 0xEE instead of 0, so a reader that takes it for pixels produces values that
        // stand out.
        std::string line(row, char(0xEE));
        for (int32_t x = 0; x < width; ++x)
            line[size_t(x)] = char(topDownPixels[size_t(y) * size_t(width) + size_t(x)]);
        // Rows are written from the bottom up, so y == 0 is the end of the file, the one place
        // where bytes can be left out without moving other rows.
        if (dropPadding && y == 0)
            line.resize(size_t(width));
        file += line;
    }
    return file;
}

TEST(BlendUtilLevelMaps, BMPFilesIntoEightBitBuffers)
{
    // The results are cast to cMemoryBuffer below, which depends on this class being registered
    // before anything is loaded.
    travonel_test::RegisterMemoryBufferClass();
    cTestTempFolder folder;
    ASSERT_TRUE(folder.Ok());
    // 3 wide: rows of 4 bytes, copied 3 a row; the last stored row is row 0.
    folder.Write("map.bmp", MakeBMP8(3, 2, {255, 7, 8, 100, 31, 0}));
    cKXBlendUtil util;
    // The file was written as map.bmp, so the lookup also has to ignore letter case.
    cKXBuffer* levels = util.LoadLevelMapBMP(folder.Windows("MAP.BMP").c_str(), 32);
    ASSERT_NE(levels, nullptr);
    auto* m = static_cast<cMemoryBuffer*>(levels);
    EXPECT_EQ(m->GetWidth(), 3u);
    EXPECT_EQ(m->GetHeight(), 2u);
    EXPECT_EQ(m->GetBitsPerPixel(), 8u);
    // With 32 levels each byte is divided by 256 / 32 = 8, rounding down: 255 gives 31, 7 gives 0
    // and 100 gives 12.
    const uint8_t want[6] = {31, 0, 1, 12, 3, 0};
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_EQ(m->At8(i % 3, i / 3), want[i]) << i;
    EXPECT_TRUE(m->GuardsIntact());
    EXPECT_EQ(m->mLocks, 0);
    // The caller owns the returned buffer and gives it up with Release.
    levels->Release();

    cKXBuffer* raw = util.LoadBMP8(folder.Windows("map.bmp").c_str());
    ASSERT_NE(raw, nullptr);
    // The same byte came out as 12 in the level map. The raw loader keeps the 100 from the file.
    EXPECT_EQ(static_cast<cMemoryBuffer*>(raw)->At8(0, 1), 100);
    raw->Release();
    cKXBuffer* one = util.LoadLevelMapBMP(folder.Windows("map.bmp").c_str(), 1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(static_cast<cMemoryBuffer*>(one)->At8(0, 0), 0) << "one level: every byte / 256";
    one->Release();

    // The last row's padding may be missing.
    folder.Write("short-pad.bmp", MakeBMP8(3, 2, {1, 2, 3, 4, 5, 6}, true));
    cKXBuffer* padless = util.LoadBMP8(folder.Windows("short-pad.bmp").c_str());
    ASSERT_NE(padless, nullptr);
    EXPECT_EQ(static_cast<cMemoryBuffer*>(padless)->At8(2, 1), 6);
    padless->Release();
}

TEST(BlendUtilLevelMaps, BadFilesAndCountsGiveNull)
{
    travonel_test::RegisterMemoryBufferClass();
    cTestTempFolder folder;
    ASSERT_TRUE(folder.Ok());
    // Buffers alive before any load. The later comparison shows that a failed load leaves none
    // behind.
    const int live = cMemoryBuffer::sLive;
    std::string good = MakeBMP8(4, 3, std::vector<uint8_t>(12, 9));
    folder.Write("good.bmp", good);
    // The rows are 4 wide and have no padding, so the 5 missing bytes are real pixels. That sets
    // this file apart from one that merely lacks its last padding.
    folder.Write("truncated.bmp", good.substr(0, good.size() - 5));
    folder.Write("header-only.bmp", good.substr(0, 100));
    // Offset 22 holds the height, and these bytes are -3 with the low byte first. The explicit
    // length of 4 sets how many bytes are taken.
    folder.Write("negative.bmp", MakeBMP8(4, 3, std::vector<uint8_t>(12, 9)).replace(22, 4, "\xFD\xFF\xFF\xFF", 4));
    // Offset 18 holds the width, here 0x7FFFFFFF. The size it implies has to be compared with the
    // file without overflowing.
    folder.Write("huge.bmp", MakeBMP8(4, 3, std::vector<uint8_t>(12, 9)).replace(18, 4, "\xFF\xFF\xFF\x7F", 4));
    cKXBlendUtil util;
    for (const char* name : {"truncated.bmp", "header-only.bmp", "negative.bmp", "huge.bmp", "missing.bmp"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(util.LoadBMP8(folder.Windows(name).c_str()), nullptr);
        EXPECT_EQ(util.LoadLevelMapBMP(folder.Windows(name).c_str(), 32), nullptr);
    }
    EXPECT_EQ(util.LoadLevelMapBMP(folder.Windows("good.bmp").c_str(), 0), nullptr) << "no levels";
    EXPECT_EQ(util.LoadLevelMapBMP(folder.Windows("good.bmp").c_str(), 257), nullptr) << "256 / 257 would be 0";
    EXPECT_EQ(util.LoadBMP8(nullptr), nullptr);
    EXPECT_EQ(cMemoryBuffer::sLive, live);

    std::vector<uint8_t> pixels;
    uint32_t w = 0, h = 0;
    const std::vector<uint8_t> bytes(good.begin(), good.end());
    // The decoder takes the divisor itself, not a level count: 9 / 8 = 1 for each of the 12
    // pixels.
    EXPECT_TRUE(KXDecodeBMP8(bytes.data(), bytes.size(), 8, pixels, w, h));
    EXPECT_EQ(pixels, std::vector<uint8_t>(12, 1));
    EXPECT_FALSE(KXDecodeBMP8(bytes.data(), bytes.size(), 0, pixels, w, h));
    // One byte short of where the pixels start, so the header area is incomplete whatever the
    // image size.
    EXPECT_FALSE(KXDecodeBMP8(bytes.data(), kKXBMP8PixelOffset - 1, 1, pixels, w, h));
}

// The utility over the real pixel buffer.
TEST(BlendUtilOnPixelBuffers, BlendAndLightMapOnSurfaces)
{
    travonel_test::cTestDisplayDriver driver;
    KXBufferResetStaticSetup();
    // The buffers below are set up after the driver is registered, and the driver is a local
    // object, so the registration has to be undone before this test returns.
    KXBufferStaticSetup(&driver);
    ASSERT_TRUE(KXBuildBlendTables(cKXPixelFormat(kKXPixelFormat565)));
    cKXCounted<cKXBufferW95> src(new cKXBufferW95()), dst(new cKXBufferW95()), map(new cKXBufferW95());
    ASSERT_TRUE(src->Init(4, 4, cKXPixelFormat(kKXPixelFormat565), nullptr, 0, 0, 0));
    ASSERT_TRUE(dst->Init(4, 4, cKXPixelFormat(kKXPixelFormat565), nullptr, 0, 0, 0));
    ASSERT_TRUE(map->Init(4, 4, cKXPixelFormat(kKXPixelFormat8Bit), nullptr, 0, 0, 0));
    // Pixels are set between Lock and Unlock. The locks are given back before the utility runs, as
    // it takes its own.
    ASSERT_TRUE(src->Lock(kKXLockPixels) && dst->Lock(kKXLockPixels) && map->Lock(kKXLockPixels));
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
            src->SetPixel(x, y, 0xFFFF);
            dst->SetPixel(x, y, 0x0000);
            map->SetPixel(x, y, x == 0 ? 15 : 0);
        }
    }
    src->Unlock(kKXLockPixels);
    dst->Unlock(kKXLockPixels);
    map->Unlock(kKXLockPixels);

    cKXBlendUtil util;
    const cKXRect rect{0, 0, 4, 4};
    // Two columns are cut off at the left, so source columns 2 and 3 land on 0 and 1, and
    // destination columns 2 and 3 stay black.
    const int32_t point[2] = {-2, 0};
    ASSERT_TRUE(util.Blend(src.Get(), dst.Get(), 0.5f, &rect, point, nullptr));
    ASSERT_TRUE(dst->Lock(kKXLockPixels));
    EXPECT_EQ(dst->GetPixel(0, 0), uint32_t((15 << 11) | (15 << 6) | 15));
    EXPECT_EQ(dst->GetPixel(1, 3), uint32_t((15 << 11) | (15 << 6) | 15));
    EXPECT_EQ(dst->GetPixel(2, 0), 0u);
    dst->Unlock(kKXLockPixels);
    // The test has returned its own lock by now, so a lock still held would be one that the blend
    // left behind.
    EXPECT_FALSE(dst->IsLocked());
    EXPECT_FALSE(src->IsLocked());

    // src now serves as the destination. The blend only read it, so it is still all 0xFFFF.
    ASSERT_TRUE(util.LightMapRect(src.Get(), map.Get(), &rect, &rect));
    ASSERT_TRUE(src->Lock(kKXLockPixels));
    EXPECT_EQ(src->GetPixel(0, 2), 0xFFFFu) << "level 15";
    // Map byte 0 cuts each channel from 31 to 7, while column 0 keeps all its bits, green bit 5
    // included.
    EXPECT_EQ(src->GetPixel(1, 2), uint32_t((7 << 11) | (7 << 6) | 7)) << "a quarter";
    src->Unlock(kKXLockPixels);
    // The buffers are dropped while the driver is still registered. Left to the end of the scope,
    // they would be destroyed after the reset below.
    src.Reset();
    dst.Reset();
    map.Reset();
    KXBufferResetStaticSetup();
}

}  // namespace
