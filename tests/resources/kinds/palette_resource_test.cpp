// Palette records and files: 768 bytes into 256 pixels of the display's
// 16-bit format and back, the parts of the resource, and short input.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resources/kinds/palette_resource.h"
#include "tests/resources/memory_record.h"
#include "tests/support/display_fixture.h"
#include "tests/support/temp_folder.h"

using travonel_test::cMemoryRecord;

namespace {

// 768 bytes whose components all survive a 5-6-5 pixel: each component is
// a 5- or 6-bit level scaled to 0 .. 255 as the display gives it back.
std::vector<uint8_t> ExactRGB()
{
    // Scales a level up with the fraction cut off: a 6-bit level of 25 gives 25 * 255 / 63 = 101,
    // and the top level gives 255 in either width.
    auto expand5 = [](uint32_t v) { return static_cast<uint8_t>(v * 255 / 31); };
    auto expand6 = [](uint32_t v) { return static_cast<uint8_t>(v * 255 / 63); };
    std::vector<uint8_t> rgb;
    for (uint32_t i = 0; i < 256; ++i) {
        rgb.push_back(expand5(i % 32));
        // Stepping by 7 visits all 64 green levels, as 7 and 64 share no factor. Blue runs against
        // red, so exchanged channels would not go unnoticed.
        rgb.push_back(expand6((i * 7) % 64));
        rgb.push_back(expand5((31 - i % 32)));
    }
    return rgb;
}

// Starts the display before any palette is loaded, because the pixels are made in the display's
// format. The loader is a plain member; its reference is taken once and never released.
class PaletteResource : public travonel_test::cDisplayTest {
protected:
    void SetUp() override
    {
        cDisplayTest::SetUp();
        ASSERT_TRUE(Start());
        mLoader.AddRef();
    }
    // Creates a palette through the loader and fills it from the bytes. On success the caller owns
    // the one reference and has to release it; on failure the object is released here and null is
    // returned. Creation and reading are separate steps, so a refused record still leaves an
    // object to clean up.
    cKXPaletteResource* Load(const std::vector<uint8_t>& bytes)
    {
        cKXPalette* part = nullptr;
        EXPECT_TRUE(
            mLoader.CreateResourceObject(kKXResTypePalette, kKXIIDPalette, reinterpret_cast<void**>(&part)));
        auto* resource = static_cast<cKXPaletteResource*>(part);
        cMemoryRecord record(bytes);
        if (!mLoader.DoReadResource(static_cast<cKXResource*>(resource), &record)) {
            static_cast<cKXResource*>(resource)->Release();
            return nullptr;
        }
        return resource;
    }

    cKXPaletteLoader mLoader;
};

TEST_F(PaletteResource, ZeroRecordLoadsAsBlackPixels)
{
    cKXPaletteResource* palette = Load(std::vector<uint8_t>(768, 0));
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->GetCount(), 256);
    EXPECT_EQ(palette->GetBits(), 16);
    for (int32_t i = 0; i < 256; ++i) {
        // Starts at 1 so that a GetEntry that leaves it untouched would fail the check for 0.
        uint32_t entry = 1;
        ASSERT_TRUE(palette->GetEntry(i, &entry));
        EXPECT_EQ(entry, 0u);
    }
    palette->cKXResource::Release();
}

TEST_F(PaletteResource, RoundTripsWhatTheFormatHolds)
{
    const std::vector<uint8_t> rgb = ExactRGB();
    cKXPaletteResource* palette = Load(rgb);
    ASSERT_NE(palette, nullptr);
    uint32_t entry = 0;
    ASSERT_TRUE(palette->GetEntry(31, &entry));
    // Entry 31: red 31, green (31 x 7) mod 64 = 25, blue 0 in 5-6-5.
    EXPECT_EQ(entry, (31u << 11) | (25u << 5) | 0u);
    // Equality of all 768 bytes is possible only because ExactRGB uses levels that 5-6-5 can hold;
    // other input would come back rounded.
    cMemoryRecord written;
    ASSERT_TRUE(mLoader.DoWriteResource(static_cast<cKXResource*>(palette), &written));
    EXPECT_EQ(written.mBytes, rgb);
    // Another layout is not saved.
    ASSERT_TRUE(palette->Alloc(16, 16));
    // The refusal has to come before the first byte is written, so the record stays empty.
    cMemoryRecord refused;
    EXPECT_FALSE(mLoader.DoWriteResource(static_cast<cKXResource*>(palette), &refused));
    EXPECT_TRUE(refused.mBytes.empty());
    palette->cKXResource::Release();
}

TEST_F(PaletteResource, BothPartsShareOneCount)
{
    // Creation gives the first reference, and each query adds one to the same count whichever part
    // it is asked through: 2 after the resource part, 3 after asking back for the palette part.
    // The releases bring it down to 1 before the last one.
    cKXPalette* part = nullptr;
    ASSERT_TRUE(mLoader.CreateResourceObject(kKXResTypePalette, kKXIIDPalette, reinterpret_cast<void**>(&part)));
    cKXResource* resource = nullptr;
    ASSERT_TRUE(KXQuery(part, kKXIIDResource, &resource));
    EXPECT_EQ(resource->GetRefCount(), 2u);
    cKXPalette* again = nullptr;
    ASSERT_TRUE(KXQuery(resource, kKXIIDPalette, &again));
    EXPECT_EQ(again, part);
    EXPECT_EQ(resource->GetRefCount(), 3u);
    again->Release();
    resource->Release();
    EXPECT_EQ(static_cast<cKXPaletteResource*>(part)->GetRefCount(), 1u);
    part->Release();
    void* out = nullptr;
    EXPECT_FALSE(mLoader.CreateResourceObject(kKXResTypePalette + 1, kKXIIDPalette, &out));
    cKXPaletteFileInterface* file = nullptr;
    // The loader also serves as the palette file reader, reached through its main interface.
    ASSERT_TRUE(KXQuery(static_cast<cKXMainInterface*>(&mLoader), kKXIIDPaletteFile, &file));
    file->Release();
}

// Short or missing input loads nothing.
TEST_F(PaletteResource, MalformedRecordsAndFiles)
{
    // 767 is one byte short of 256 entries of three bytes.
    for (size_t size : {0u, 1u, 767u}) {
        SCOPED_TRACE(size);
        EXPECT_EQ(Load(std::vector<uint8_t>(size, 0x40)), nullptr);
    }
    cTestTempFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::vector<uint8_t> rgb = ExactRGB();
    // Files follow the same limit as records at the lower end only: 767 bytes are too few, while
    // 100 extra bytes of 0xFF are allowed and must not reach the palette.
    const std::vector<std::pair<const char*, std::string>> files = {
        {"short.pal", std::string(rgb.begin(), rgb.begin() + 767)},
        {"empty.pal", ""},
        {"long.pal", std::string(rgb.begin(), rgb.end()) + std::string(100, '\xFF')},
    };
    for (const auto& [name, bytes] : files)
        folder.Write(name, bytes);
    // Starts as a non-null value, so the null afterwards shows that a failed load clears it.
    cKXPalette* palette = reinterpret_cast<cKXPalette*>(1);
    EXPECT_FALSE(mLoader.LoadPaletteFile(cWQString(folder.Windows("short.pal")), &palette));
    EXPECT_EQ(palette, nullptr);
    EXPECT_FALSE(mLoader.LoadPaletteFile(cWQString(folder.Windows("empty.pal")), &palette));
    EXPECT_FALSE(mLoader.LoadPaletteFile(cWQString(folder.Windows("missing.pal")), &palette));
    // A longer file loads from its first 768 bytes.
    ASSERT_TRUE(mLoader.LoadPaletteFile(cWQString(folder.Windows("long.pal")), &palette));
    // Entry 255 has red 255 mod 32 = 31, green 1785 mod 64 = 57 and blue 0. Had the trailing 0xFF
    // bytes been used, blue would be full.
    uint32_t entry = 0;
    ASSERT_TRUE(palette->GetEntry(255, &entry));
    EXPECT_EQ(entry, (31u << 11) | (((255u * 7) % 64) << 5) | 0u);
    palette->Release();
}

}  // namespace
