#include "building/model/pixel_convert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct PixelCase {
    uint32_t argb;
    uint16_t p555, p565, p4444;
};

// Row converters against the layouts' formulas, corner values included.
TEST(PixelConvertTest, RowConvertersPlaceEachField)
{
    const PixelCase cases[] = {
        {0x00000000u, 0x0000, 0x0000, 0x0000},
        {0xFFFFFFFFu, 0x7FFF, 0xFFFF, 0xFFFF},
        {0xFFFF00FFu, 0x7C1F, 0xF81F, 0xFF0F},
        {0x80123456u, 0x08CA, 0x11AA, 0x8135},
        {0x7F08F8C4u, 0x07F8, 0x0FD8, 0x70FC},
    };
    // Two rows, three pixels each, with padding on both sides to check pitches.
    const uint32_t width = 3, height = 2;
    for (const PixelCase& c : cases) {
        std::vector<uint8_t> src(height * 16, 0xAB);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                std::memcpy(&src[y * 16 + x * 4], &c.argb, 4);
        using Converter = void (*)(void*, const void*, int32_t, int32_t, uint32_t, uint32_t);
        const std::pair<Converter, uint16_t> converters[] = {
            {CopyPixels32To555, c.p555}, {CopyPixels32To565, c.p565}, {CopyPixels32To4444, c.p4444}};
        for (const auto& [convert, expected] : converters) {
            std::vector<uint16_t> dst(height * 5, 0xEEEE);
            convert(dst.data(), src.data(), 10, 16, width, height);
            for (uint32_t y = 0; y < height; ++y) {
                for (uint32_t x = 0; x < width; ++x)
                    EXPECT_EQ(dst[y * 5 + x], expected) << std::hex << c.argb;
                EXPECT_EQ(dst[y * 5 + 3], 0xEEEE) << "wrote past the row";
            }
        }
    }
}

TEST(PixelConvertTest, SinglePixelExamples)
{
    EXPECT_EQ(Pack888To565(0x00FFFFFF), 0xFFFF);
    EXPECT_EQ(Pack888To555(0x00FFFFFF), 0x7FFF);
    EXPECT_EQ(Expand565To888(0xF81F), 0x00FF00FFu);
    EXPECT_EQ(Expand555To888(0x7C1F), 0x00FF00FFu);
    // Alpha 15, red 0, green 15, blue 0: each field shifted up by four.
    EXPECT_EQ(Expand4444To8888(0xF0F0), 0xF000F000u);
    // The top bit of a 555 value reaches red through the masked product.
    EXPECT_EQ(Expand555To888(0x8000), 0x00070000u);
    EXPECT_EQ(Expand555To888(0x18000), 0x00070000u);
    EXPECT_EQ(Expand565To888(0x0841), 0x00080808u);
    EXPECT_EQ(Pack888To565(0x00123456), 0x11AA);
}

TEST(PixelConvertTest, ExpandThenPackRoundTrips)
{
    for (uint32_t v = 0; v < 0x10000; ++v) {
        EXPECT_EQ(Pack888To565(Expand565To888(v)), v);
        if (v < 0x8000) {
            EXPECT_EQ(Pack888To555(Expand555To888(v)), v);
        }
    }
}

TEST(PixelConvertTest, CRCIsMpeg2OverWidthTimesFourBytesARow)
{
    const auto& table = GetCRCTable();
    EXPECT_EQ(table[0], 0u);
    EXPECT_EQ(table[1], 0x04C11DB7u);
    EXPECT_EQ(table[255], 0xB1F740B4u);

    // The MPEG-2 value of four zero bytes.
    const uint32_t zero = 0;
    EXPECT_EQ(ComputeImageCRC(&zero, 1, 1, 4), 0xC704DD7Bu);
    EXPECT_EQ(ComputeImageCRC(&zero, 1, 0, 4), 0xFFFFFFFFu);

    // Two rows of one pixel with four bytes of padding between them: the
    // padding is skipped.
    const uint8_t rows[] = {0x10, 0x20, 0x30, 0x40, 0xEE, 0xEE, 0xEE, 0xEE, 0x11, 0x21, 0x31, 0x41};
    EXPECT_EQ(ComputeImageCRC(rows, 1, 2, 8), 0x17292457u);
    const uint8_t packed[] = {0x10, 0x20, 0x30, 0x40, 0x11, 0x21, 0x31, 0x41};
    EXPECT_EQ(ComputeImageCRC(packed, 2, 1, 8), 0x17292457u);
}

}  // namespace
