// The program's bitmaps into 16-bit buffers: orientation, row padding, and
// every malformed header refused.

#include <gtest/gtest.h>

#include <vector>

#include "app/bitmap_image.h"
#include "foundation/files/byte_order.h"
#include "graphics/buffers/buffer_w95.h"
#include "tests/graphics/pixel_buffer_fixture.h"

namespace {

constexpr cKXPixelFormat kDisplay16{4, 16};

// A bitmap resource: the 40-byte header and rows of (b, g, r) padded to four
// bytes, bottom row first; the padding holds 0xEE so a read of it shows.
std::vector<uint8_t> Bitmap(int32_t width, int32_t height, const std::vector<uint8_t>& rowsBottomUp,
                            uint16_t bits = 24, uint32_t compression = 0)
{
    // Zero-filled, so header fields not stored below read as 0, among them the colour count at
    // offset 32 that a malformed case overwrites.
    std::vector<uint8_t> out(40, 0);
    KXStoreLE32(out.data(), 40);
    // Negative sizes keep their two's complement bits: a height of -1 is stored as 0xFFFFFFFF,
    // which is how the top-down case is built.
    KXStoreLE32(out.data() + 4, static_cast<uint32_t>(width));
    KXStoreLE32(out.data() + 8, static_cast<uint32_t>(height));
    KXStoreLE16(out.data() + 12, 1);
    KXStoreLE16(out.data() + 14, bits);
    KXStoreLE32(out.data() + 16, compression);
    out.insert(out.end(), rowsBottomUp.begin(), rowsBottomUp.end());
    return out;
}

class BitmapImageTest : public travonel_test::PixelBufferTest {
protected:
    // Reads one 16-bit pixel while the buffer is locked, and copies it out before the unlock
    // because the bits pointer is only used under the lock. A refused lock answers 0.
    static uint16_t PixelAt(cKXBuffer* b, uint32_t x, uint32_t y)
    {
        if (!b->Lock(kKXLockPixels))
            return 0;
        const uint8_t* bits = static_cast<const uint8_t*>(b->GetBits());
        // Rows are a pitch apart, which need not equal the width in bytes; y is widened first so
        // the product is formed in size_t.
        const uint16_t p = KXLoadLE16(bits + size_t{y} * b->GetPitch() + x * 2);
        b->Unlock(kKXLockPixels);
        return p;
    }
};

TEST_F(BitmapImageTest, TheProgramsBitmapsLoadAtTheirSizes)
{
    struct Case {
        uint32_t id;
        uint32_t width;
        uint32_t height;
    };
    const Case cases[] = {{kBitmapExitButton, 432, 33}, {kBitmapSaveButton, 768, 33},
                          {kBitmapDialogBackground, 603, 448}};
    for (const Case& c : cases) {
        cKXBufferW95* buffer = LoadBitmapImage(c.id, false, kDisplay16);
        ASSERT_NE(buffer, nullptr) << c.id;
        EXPECT_EQ(buffer->GetWidth(), c.width);
        EXPECT_EQ(buffer->GetHeight(), c.height);
        buffer->Release();
    }
    // The id's low 16 bits name the resource.
    cKXBufferW95* high = LoadBitmapImage(0x10000 + kBitmapExitButton, false, kDisplay16);
    ASSERT_NE(high, nullptr);
    high->Release();
    // An id with no bitmap behind it answers null.
    EXPECT_EQ(LoadBitmapImage(19010, false, kDisplay16), nullptr);
}

TEST_F(BitmapImageTest, TheLastStoredRowIsTheTopAndPaddingIsSkipped)
{
    // 3 x 2: each stored row is 9 bytes of pixels and 3 of padding.
    const std::vector<uint8_t> rows = {
        // bottom row: red, green, blue
        0, 0, 255, 0, 255, 0, 255, 0, 0, 0xEE, 0xEE, 0xEE,
        // top row: white, black, grey
        255, 255, 255, 0, 0, 0, 128, 128, 128, 0xEE, 0xEE, 0xEE,
    };
    const std::vector<uint8_t> bitmap = Bitmap(3, 2, rows);
    cKXBufferW95* buffer = MakeBitmapImage(bitmap.data(), uint32_t(bitmap.size()), false, kDisplay16);
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->GetWidth(), 3u);
    ASSERT_EQ(buffer->GetHeight(), 2u);
    // Indexed from the top row, the reverse of the stored order, so y = 0 expects the second
    // stored row: white, black, grey. The colours go through the buffer's own RGBToPixel, so the
    // test assumes no channel layout; only black is written directly, as 0.
    const uint16_t expected[2][3] = {
        {uint16_t(buffer->RGBToPixel(255, 255, 255)), 0, uint16_t(buffer->RGBToPixel(128, 128, 128))},
        {uint16_t(buffer->RGBToPixel(255, 0, 0)), uint16_t(buffer->RGBToPixel(0, 255, 0)),
         uint16_t(buffer->RGBToPixel(0, 0, 255))},
    };
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x)
            EXPECT_EQ(PixelAt(buffer, x, y), expected[y][x]) << x << "," << y;
    buffer->Release();
}

TEST_F(BitmapImageTest, MalformedBitmapsAreRefused)
{
    // A complete row for an image one pixel wide: three colour bytes and one of padding.
    const std::vector<uint8_t> onePixel = {1, 2, 3, 0};
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Two rows sit right at a limit. The short header is 39 bytes, one less than the 40 required.
    // The 2 x 2 image needs rows of 6 bytes padded to 8, so 16 in all, and gets 15.
    std::vector<Case> cases = {
        {"empty", {}},
        {"short header", std::vector<uint8_t>(39, 0)},
        {"zero width", Bitmap(0, 1, onePixel)},
        {"zero height", Bitmap(1, 0, onePixel)},
        {"negative width", Bitmap(-1, 1, onePixel)},
        {"top-down", Bitmap(1, -1, onePixel)},
        {"8 bits", Bitmap(1, 1, onePixel, 8)},
        {"32 bits", Bitmap(1, 1, onePixel, 32)},
        {"compressed", Bitmap(1, 1, onePixel, 24, 1)},
        {"rows cut short", Bitmap(2, 2, std::vector<uint8_t>(15, 0))},
        {"size past 32 bits", Bitmap(0x7FFFFFFF, 0x7FFFFFFF, onePixel)},
    };
    std::vector<uint8_t> badHeader = Bitmap(1, 1, onePixel);
    // The first header field is the header's own size; everything else in this bitmap stays valid.
    KXStoreLE32(badHeader.data(), 12);
    cases.push_back({"header size 12", badHeader});
    std::vector<uint8_t> bigTable = Bitmap(1, 1, onePixel);
    // Offset 32 counts the colour table's entries. With 0xFFFFFFFF of them the pixel rows would
    // begin far beyond the 44 bytes supplied.
    KXStoreLE32(bigTable.data() + 32, 0xFFFFFFFF);
    cases.push_back({"colour table past the end", bigTable});
    for (const Case& c : cases) {
        cKXBufferW95* buffer = MakeBitmapImage(c.bytes.data(), uint32_t(c.bytes.size()), false, kDisplay16);
        // An expectation rather than an assertion, so one accepted case does not hide the rest;
        // the buffer is then released.
        EXPECT_EQ(buffer, nullptr) << c.what;
        if (buffer != nullptr)
            buffer->Release();
    }
    // A 16-bit format only.
    const std::vector<uint8_t> good = Bitmap(1, 1, onePixel);
    EXPECT_EQ(MakeBitmapImage(good.data(), uint32_t(good.size()), false, cKXPixelFormat{13, 32}), nullptr);
    EXPECT_EQ(MakeBitmapImage(nullptr, 100, false, kDisplay16), nullptr);
}

TEST_F(BitmapImageTest, NoRowsCopyNothing)
{
    cKXBufferW95* buffer = Make(4, 2);
    const uint8_t none = 0;
    // With no rows to copy the call succeeds on a one-byte source, yet a null buffer is still
    // refused.
    EXPECT_TRUE(CopyBitmapRows(buffer, &none, 4, 0));
    EXPECT_FALSE(CopyBitmapRows(nullptr, &none, 4, 0));
    buffer->Release();
}

}  // namespace
