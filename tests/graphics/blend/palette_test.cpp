// The palette: data sizes, entry encodings by width, index checks, counting.

#include <gtest/gtest.h>

#include "graphics/blend/palette.h"

namespace {

// Counts destructions so the tests see the last Release destroy.
class cCountedPalette : public cKXPalette {
public:
    explicit cCountedPalette(int* destroyed) : mDestroyed(destroyed) {}
    ~cCountedPalette() override { ++*mDestroyed; }
    int* mDestroyed;
};

TEST(PaletteTest, AllocSizesRoundOddCountsUp)
{
    const struct {
        int32_t count, bits;
        int64_t bytes;
    } cases[] = {
        {1, 24, 6}, {3, 24, 12}, {256, 16, 512}, {256, 32, 1024}, {2, 16, 4}, {0, 16, 0}, {-4, 16, 0}, {5, 7, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        cKXPalette palette;
        ASSERT_TRUE(palette.Alloc(c.count, c.bits));
        EXPECT_EQ(palette.GetDataSize(), c.bytes);
        EXPECT_EQ(palette.GetCount(), c.count);
        EXPECT_EQ(palette.GetBits(), c.bits);
        EXPECT_EQ(palette.GetData() != nullptr, c.bytes > 0);
    }
}

TEST(PaletteTest, EntriesByWidth)
{
    cKXPalette rgb;
    rgb.Alloc(3, 24);
    const uint32_t value = 0x00123456;
    ASSERT_TRUE(rgb.SetEntry(2, &value));
    uint32_t out = 0;
    ASSERT_TRUE(rgb.GetEntry(2, &out));
    EXPECT_EQ(out, 0x123456u);
    EXPECT_EQ(rgb.GetData()[6], 0x12);
    EXPECT_EQ(rgb.GetData()[7], 0x34);
    EXPECT_EQ(rgb.GetData()[8], 0x56);
    // The data has room for a fourth entry, the count does not.
    EXPECT_FALSE(rgb.SetEntry(3, &value));
    EXPECT_FALSE(rgb.GetEntry(3, &out));
    EXPECT_FALSE(rgb.GetEntry(-1, &out));

    cKXPalette sixteen;
    sixteen.Alloc(4, 16);
    const uint32_t wide = 0x12345678;
    ASSERT_TRUE(sixteen.SetEntry(1, &wide));
    ASSERT_TRUE(sixteen.GetEntry(1, &out));
    EXPECT_EQ(out, 0x5678u);

    cKXPalette full;
    full.Alloc(2, 32);
    EXPECT_TRUE(full.SetEntry(1, &wide));
    ASSERT_TRUE(full.GetEntry(1, &out));
    EXPECT_EQ(out, 0x12345678u);

    // Other widths are kept but neither read nor written.
    cKXPalette odd;
    odd.Alloc(4, 8);
    EXPECT_FALSE(odd.SetEntry(0, &wide));
    EXPECT_FALSE(odd.GetEntry(0, &out));
    odd.Touch(0);

    // Before Alloc nothing is there.
    cKXPalette empty;
    EXPECT_EQ(empty.GetCount(), 0);
    EXPECT_FALSE(empty.GetEntry(0, &out));
    EXPECT_EQ(empty.GetData(), nullptr);
    EXPECT_TRUE(empty.Init());
    EXPECT_TRUE(empty.Shutdown());
    EXPECT_FALSE(empty.Reserved1());
    EXPECT_FALSE(empty.Reserved2(0));
}

TEST(PaletteTest, AllocReplacesTheData)
{
    cKXPalette palette;
    palette.Alloc(4, 32);
    const uint32_t v = 0xFFFFFFFF;
    palette.SetEntry(0, &v);
    palette.Alloc(4, 32);
    uint32_t out = 1;
    ASSERT_TRUE(palette.GetEntry(0, &out));
    EXPECT_EQ(out, 0u);  // new data starts cleared
}

TEST(PaletteTest, InterfaceAndReferences)
{
    int destroyed = 0;
    cKXPalette* palette = new cCountedPalette(&destroyed);
    void* out = nullptr;
    ASSERT_TRUE(palette->QueryInterface(kKXIIDPalette, &out));
    EXPECT_EQ(out, palette);
    ASSERT_TRUE(palette->QueryInterface(kKXIIDUnknown, &out));
    EXPECT_FALSE(palette->QueryInterface(KXIID{0x5DF}, &out));
    EXPECT_EQ(palette->Release(), 1u);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(palette->Release(), 0u);
    EXPECT_EQ(destroyed, 1);

    // One that nobody added a reference to goes with its first Release.
    palette = new cCountedPalette(&destroyed);
    EXPECT_EQ(palette->Release(), 0u);
    EXPECT_EQ(destroyed, 2);
}

}  // namespace
