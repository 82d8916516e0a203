/*
 * Checks the sprite helpers one at a time: the header plausibility test, the collecting and
 * looking up of palette colours, and the writing of info records. The first two work on bytes and
 * buffers built in memory by the two functions below. The last creates a segment file in a
 * temporary folder, writes a record and reads it back through the general record interface.
 */
#include "resources/kinds/sprite_tools.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "resources/store/db_record.h"
#include "resources/store/db_segment_indexed_file.h"
#include "resources/kinds/sprite_record.h"
#include "resources/kinds/sprite_segment.h"
#include "tests/graphics/memory_buffer.h"
#include "tests/support/temp_folder.h"

using travonel_test::cMemoryBuffer;

namespace {

// Bytes 1 to 7 and the payload stay zero, so the cases differ only in code, sides and total
// length.
std::vector<uint8_t> Header(uint8_t code, uint32_t width, uint32_t height, size_t payload)
{
    std::vector<uint8_t> r(kORBSpriteHeaderSize + payload, 0);
    r[0] = code;
    std::memcpy(&r[8], &width, 4);
    std::memcpy(&r[12], &height, 4);
    return r;
}

// Pixel i goes to column i % width of row i / width, and rows lie a pitch apart. A failed ASSERT
// leaves only this helper, not the test that called it.
void Fill(cMemoryBuffer& buffer, const std::vector<uint16_t>& pixels)
{
    ASSERT_TRUE(buffer.Lock(kKXLockPixels));
    auto* bits = static_cast<uint8_t*>(buffer.GetBits());
    for (size_t i = 0; i < pixels.size(); ++i) {
        const size_t x = i % buffer.GetWidth();
        const size_t y = i / buffer.GetWidth();
        std::memcpy(bits + y * buffer.GetPitch() + x * 2, &pixels[i], 2);
    }
    buffer.Unlock(kKXLockPixels);
}

}  // namespace

TEST(SpriteTools, HeaderCheckAcceptsPlausible16BitRecordsOnly)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> record;
        bool ok;
    };
    // Codes 4 and 12 are the accepted ends, 3 and 13 their refused neighbours. A 2 x 2 picture has
    // 8 bytes of pixels: a payload of 8 passes, 9 does not, and fewer is allowed.
    const Case cases[] = {
        {"code 4 with a small payload", Header(4, 2, 2, 8), true},
        {"code 12", Header(12, 1, 1, 1), true},
        {"payload larger than the pixels", Header(4, 2, 2, 9), false},
        {"header only", Header(4, 2, 2, 0), false},
        {"code 3", Header(3, 2, 2, 4), false},
        {"code 13", Header(13, 2, 2, 4), false},
        {"code 0", Header(0, 2, 2, 4), false},
        {"code 200", Header(200, 2, 2, 4), false},
        {"width beyond a million", Header(4, 1000001, 1, 4), false},
        {"sides a million each", Header(4, 1000000, 1000000, 4), true},
        {"short", std::vector<uint8_t>(10, 4), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ORBCheckSpriteHeader(c.record.data(), c.record.size()), c.ok) << c.name;
    EXPECT_FALSE(ORBCheckSpriteHeader(nullptr, 40));
}

TEST(SpriteTools, PaletteKeepsFirstSeenOrderAndStopsAt256Values)
{
    cMemoryBuffer small(3, 2, 4);
    Fill(small, {7, 9, 7, 1, 9, 7});
    std::vector<uint16_t> palette;
    ASSERT_TRUE(ORBCollectPalette(&small, palette));
    EXPECT_EQ(palette, (std::vector<uint16_t>{7, 9, 1}));
    uint8_t index = 99;
    EXPECT_TRUE(ORBFindPaletteIndex(palette.data(), palette.size(), 1, &index));
    EXPECT_EQ(index, 2);
    // A miss resets the index from 2 to 0, so only the return value tells it from a hit on entry
    // 0.
    EXPECT_FALSE(ORBFindPaletteIndex(palette.data(), palette.size(), 5, &index));
    EXPECT_EQ(index, 0);

    for (uint16_t distinct : {uint16_t{255}, uint16_t{256}}) {
        cMemoryBuffer wide(distinct, 1, 4);
        std::vector<uint16_t> pixels(distinct);
        for (uint16_t i = 0; i < distinct; ++i)
            pixels[i] = static_cast<uint16_t>(i * 3);
        Fill(wide, pixels);
        // On the second pass the palette still holds 255 colours from the first; the refusal must
        // empty it.
        EXPECT_EQ(ORBCollectPalette(&wide, palette), distinct == 255) << distinct;
        EXPECT_EQ(palette.size(), distinct == 255 ? 255u : 0u);
    }
    cMemoryBuffer eight(2, 2, 3);
    EXPECT_FALSE(ORBCollectPalette(&eight, palette));
}

TEST(SpriteTools, InfoRecordIsTheEightBytesRaw)
{
    cTestTempFolder folder;
    ASSERT_TRUE(folder.Ok());
    cKXDBSegmentIndexedFile segment;
    ASSERT_TRUE(segment.CreateFile(cWQString(folder.Windows("S.DAT").c_str())));
    const cKXResKey key{kORBSpriteInfoType, 3, 4};
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(ORBWriteSpriteInfoRecord(&segment, &key, bytes));

    cKXInterface* handle = nullptr;
    ASSERT_TRUE(segment.OpenRecord(&key, &handle));
    cKXDBRecord* record = nullptr;
    ASSERT_TRUE(KXQuery(handle, kKXIIDDBRecord, &record));
    uint32_t size = 0;
    ASSERT_TRUE(record->GetSize(&size));
    EXPECT_EQ(size, 8u);
    uint8_t back[8] = {};
    EXPECT_TRUE(record->Read(back, 8));
    EXPECT_EQ(std::memcmp(back, bytes, 8), 0);
    record->Release();
    segment.CloseRecord(&handle);
    EXPECT_FALSE(ORBWriteSpriteInfoRecord(nullptr, &key, bytes));
    EXPECT_TRUE(segment.Shutdown());
}
