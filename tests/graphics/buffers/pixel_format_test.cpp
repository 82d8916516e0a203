/*
 * Tests the pixel format code: packing 8-bit channels into 16-bit pixels, unpacking them,
 * converting between layouts, and the row and single-pixel access built on top. Codes 5 to 10 have
 * a channel layout; other codes are refused, and the tests check that a refusal leaves the
 * caller's data as it was. The single-pixel functions are checked against tables of worked values
 * first, and then serve as the reference for the row functions. Pitches are in bytes throughout,
 * widths and heights in pixels.
 */
#include "graphics/buffers/pixel_format.h"

#include <gtest/gtest.h>

#include <iterator>

#include <cstring>
#include <vector>

namespace {

struct PackCase {
    uint32_t code;
    uint8_t r, g, b;
    uint32_t expected;
};

TEST(PixelFormatPack, TruncatesEachChannelIntoItsLayout)
{
    // The codes differ in who gets the sixteenth bit: red for 6, green for 7, blue for 8. Code 9
    // leaves bit 0 spare, while 5 and 10 pack with bit 15 clear.
    const PackCase cases[] = {
        {7, 255, 255, 255, 0xFFFF}, {5, 255, 255, 255, 0x7FFF}, {10, 255, 255, 255, 0x7FFF},
        {6, 255, 255, 255, 0xFFFF}, {8, 255, 255, 255, 0xFFFF}, {9, 255, 255, 255, 0xFFFE},
        // r 0x12, g 0x34, b 0x56: five-bit 2, 6, 10; six-bit 4, 13, 21.
        {5, 0x12, 0x34, 0x56, 0x08CA}, {10, 0x12, 0x34, 0x56, 0x08CA}, {6, 0x12, 0x34, 0x56, 0x10CA},
        {7, 0x12, 0x34, 0x56, 0x11AA}, {8, 0x12, 0x34, 0x56, 0x1195}, {9, 0x12, 0x34, 0x56, 0x1194},
        // Only the top bits count: 7 is below one step of five bits.
        {5, 7, 7, 7, 0x0000}, {7, 8, 4, 8, 0x0821},
        // Codes without a layout.
        {3, 255, 255, 255, 0}, {4, 255, 255, 255, 0}, {14, 255, 255, 255, 0}, {0, 1, 2, 3, 0}, {11, 255, 0, 0, 0},
    };
    for (const PackCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " rgb " << int(c.r) << "," << int(c.g) << ","
                                        << int(c.b));
        EXPECT_EQ(KXPackRGB(c.code, c.r, c.g, c.b), c.expected);
        // Black packs to 0 as well, so a 0 from KXPackRGB does not reveal an unknown code. The
        // variant with an output does, by its return value and by leaving 0xBEEF in place.
        uint16_t out = 0xBEEF;
        const bool known = c.code >= 5 && c.code <= 10;
        EXPECT_EQ(KXPackRGBOut(c.code, out, c.r, c.g, c.b), known);
        EXPECT_EQ(out, known ? c.expected : 0xBEEF);
        EXPECT_EQ(KXGetPackFunction(c.code) != nullptr, known);
    }
    // Both codes put red at bit 10 and pack bit 15 as 0, so one function serves them.
    EXPECT_EQ(KXGetPackFunction(5), KXGetPackFunction(10));
}

struct UnpackCase {
    uint32_t code;
    uint16_t pixel;
    uint8_t r, g, b;
};

// A field becomes value x 255 / 31, or / 63 for six bits, with the fraction dropped: 16 x 255 / 31
// is 131.6, so 131. Repeating the field's high bits in the low ones would give 132 and fail here.
TEST(PixelFormatUnpack, ScalesEachFieldTo255Truncating)
{
    const UnpackCase cases[] = {
        {7, 0xFFFF, 255, 255, 255},
        {7, 0x8410, 131, 129, 131},  // 16 -> 131, 32 -> 129
        {7, 0x0821, 8, 4, 8},        // 1 -> 8 (five bits), 1 -> 4 (six bits)
        {7, 0xF7DE, 246, 250, 246},  // 30 -> 246, 62 -> 250
        {5, 0x7FFF, 255, 255, 255}, {5, 0xFFFF, 255, 255, 255},  // bit 15 is ignored
        {10, 0x8000, 0, 0, 0},       {10, 0x5553, 172, 82, 156},  // 21, 10, 19
        {6, 0x8000, 129, 0, 0},      {6, 0xFC00, 255, 0, 0},
        {8, 0x0001, 0, 0, 4},        {8, 0x003F, 0, 0, 255},      {8, 0x0040, 0, 8, 0},
        {9, 0x0001, 0, 0, 0},  // the spare bit
        {9, 0x0002, 0, 0, 8},        {9, 0xFFFF, 255, 255, 255},
    };
    for (const UnpackCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " pixel 0x" << std::hex << c.pixel);
        // The start values occur in no expected result, so an output left unwritten shows.
        uint8_t r = 1, g = 2, b = 3;
        ASSERT_TRUE(KXUnpackPixel(c.code, c.pixel, r, g, b));
        EXPECT_EQ(r, c.r);
        EXPECT_EQ(g, c.g);
        EXPECT_EQ(b, c.b);
    }
    for (uint32_t code : {0u, 2u, 3u, 4u, 11u, 12u, 13u, 14u}) {
        uint8_t r = 1, g = 2, b = 3;
        EXPECT_FALSE(KXUnpackPixel(code, 0xFFFF, r, g, b)) << code;
        EXPECT_EQ(r, 1);
        EXPECT_EQ(g, 2);
        EXPECT_EQ(b, 3);
        EXPECT_EQ(KXGetUnpackFunction(code), nullptr);
    }
    EXPECT_EQ(KXGetUnpackFunction(5), KXGetUnpackFunction(10));
}

// Every pixel of every layout survives unpacking and packing (apart from the
// bits the layout does not use).
TEST(PixelFormatUnpack, PackingUndoesUnpackingForEveryPixel)
{
    // The round trip holds because scaling stays within one packing step: 255 / 31 is 8.23, and
    // the excess over 8 adds up to just 7 at field value 31. So 16 becomes 131, and 131 >> 3 is 16
    // again.
    for (uint32_t code = 5; code <= 10; ++code) {
        const uint32_t unused = code == 5 || code == 10 ? 0x8000 : code == 9 ? 0x0001 : 0;
        for (uint32_t v = 0; v <= 0xFFFF; ++v) {
            uint8_t r, g, b;
            ASSERT_TRUE(KXUnpackPixel(code, static_cast<uint16_t>(v), r, g, b));
            ASSERT_EQ(KXPackRGB(code, r, g, b), v & ~unused) << "code " << code << " pixel " << v;
        }
    }
}

// The conversion works in place, so for a refused pair the expected output equals the input.
struct ConvertCase {
    uint32_t from, to;
    uint16_t in;
    bool ok;
    uint16_t out;
};

// Red 21, green 10, blue 19 in each layout (six-bit fields twice the value):
// 5:5:5 0x5553, 6:5:5 0xA953, 5:6:5 0xAA93, 5:5:6 0xAAA6, 5:5:5:1 0xAAA6,
// 1:5:5:5 0xD553.
const ConvertCase kConvertCases[] = {
    {5, 6, 0x5553, true, 0xA953},   {5, 7, 0x5553, true, 0xAA93},   {5, 8, 0x5553, true, 0xAAA6},
    {5, 9, 0x5553, true, 0xAAA6},   {5, 10, 0x5553, true, 0xD553},  {6, 5, 0xA953, true, 0x5553},
    {6, 7, 0xA953, true, 0xAA93},   {6, 8, 0xA953, true, 0xAAA6},   {7, 5, 0xAA93, true, 0x5553},
    {7, 6, 0xAA93, true, 0xA953},   {7, 8, 0xAA93, true, 0xAAA6},   {7, 9, 0xAA93, true, 0xAAA6},
    {7, 10, 0xAA93, true, 0xD553},  {8, 5, 0xAAA6, true, 0x5553},   {8, 6, 0xAAA6, true, 0xA953},
    {8, 7, 0xAAA6, true, 0xAA93},   {9, 5, 0xAAA6, true, 0x5553},   {9, 7, 0xAAA6, true, 0xAA93},
    {9, 10, 0xAAA6, true, 0x5553},  {10, 5, 0xD553, true, 0xD553},  {10, 7, 0xD553, true, 0xAA93},
    {10, 9, 0xD553, true, 0xAAA7},  // the top bit comes round into bit 0
    {5, 7, 0x7FFF, true, 0xFFDF},   // green's new low bit is 0
    {7, 5, 0xFFFF, true, 0x7FFF},   // green's low bit is dropped
    {5, 6, 0xFFFF, true, 0xFBFF},   // kept to 16 bits
    {5, 5, 0x1234, true, 0x1234},   {3, 3, 0x1234, true, 0x1234},   {14, 14, 0x1234, true, 0x1234},
    // Pairs without a rule leave the pixel.
    {6, 9, 0x1234, false, 0x1234},  {6, 10, 0x1234, false, 0x1234}, {8, 9, 0x1234, false, 0x1234},
    {8, 10, 0x1234, false, 0x1234}, {9, 6, 0x1234, false, 0x1234},  {9, 8, 0x1234, false, 0x1234},
    {10, 6, 0x1234, false, 0x1234}, {10, 8, 0x1234, false, 0x1234}, {4, 5, 0x1234, false, 0x1234},
    {3, 7, 0x1234, false, 0x1234},  {5, 14, 0x1234, false, 0x1234}, {5, 4, 0x1234, false, 0x1234},
};

// Conversion moves bits and does not pass through 8-bit channels: white goes from 5 to 7 as
// 0xFFDF, where unpacking and packing would give 0xFFFF. Equal codes succeed even when the code
// has no layout, as 3 to 3 does.
TEST(PixelFormatConvert, OnePixelByTheRuleOfEachPair)
{
    for (const ConvertCase& c : kConvertCases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " 0x" << std::hex << c.in);
        uint16_t v = c.in;
        EXPECT_EQ(KXConvertPixel(v, c.from, c.to), c.ok);
        EXPECT_EQ(v, c.out);
    }
}

// The whole-area conversion takes the same rules, for the pairs from 5 to 8.
TEST(PixelFormatConvert, RowsAgreeWithSinglePixelsForEveryValue)
{
    std::vector<uint16_t> row(0x10000);
    for (uint32_t from = 3; from <= 11; ++from) {
        for (uint32_t to = 3; to <= 11; ++to) {
            const KXConvertRowFunction convert = KXGetConvertRowFunction(from, to);
            uint16_t probe = 0;
            // Equal codes succeed for a single pixel but have no row function, hence the separate
            // test. The probe is there for the answer alone; its value is not used.
            const bool pairHasRule = from != to && KXConvertPixel(probe, from, to);
            // The limit applies to the source code: 5 to 9 has a row function, while 9 to 5 has
            // none although a single pixel converts.
            const bool rowsExpected = pairHasRule && from <= 8;
            ASSERT_EQ(convert != nullptr, rowsExpected) << from << " -> " << to;
            if (convert == nullptr)
                continue;
            // The rows are converted in place, so the full run of values has to be laid down again
            // for each pair.
            for (uint32_t v = 0; v <= 0xFFFF; ++v)
                row[v] = static_cast<uint16_t>(v);
            convert(row.data(), 0x10000);
            for (uint32_t v = 0; v <= 0xFFFF; ++v) {
                uint16_t single = static_cast<uint16_t>(v);
                KXConvertPixel(single, from, to);
                ASSERT_EQ(row[v], single) << from << " -> " << to << " pixel " << v;
            }
        }
    }
}

// A 5 x 3 area inside rows of 8 pixels: only the area changes.
TEST(PixelFormatConvert, AreaConversionKeepsToTheAreaAndRefusesOtherPairs)
{
    constexpr uint32_t kPitchPixels = 8;
    std::vector<uint16_t> pixels(kPitchPixels * 3);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint16_t>(0x1111 * (i % 7) + i);
    const std::vector<uint16_t> before = pixels;

    // The pitch is 16 bytes for 8 pixels. Going from 5 to 9 shifts each pixel left by one, which
    // makes room for the spare bit 0.
    ASSERT_TRUE(KXConvertPixelRows(pixels.data(), kPitchPixels * 2, 5, 3, 5, 9));
    for (uint32_t y = 0; y < 3; ++y) {
        for (uint32_t x = 0; x < kPitchPixels; ++x) {
            const uint16_t old = before[y * kPitchPixels + x];
            const uint16_t expected = x < 5 ? static_cast<uint16_t>(old << 1) : old;
            EXPECT_EQ(pixels[y * kPitchPixels + x], expected) << x << "," << y;
        }
    }

    pixels = before;
    // 9 and 10 convert single pixels only; the whole-area conversion refuses them.
    for (auto [from, to] : {std::pair{9u, 5u}, {10u, 7u}, {6u, 9u}, {5u, 5u}, {3u, 7u}}) {
        // Besides 9 and 10 as sources, the list holds a pair without a rule (6 to 9), equal codes,
        // and a source without a layout (3). The area stays whole, so callers may go on using the
        // old pixels after a refusal.
        EXPECT_FALSE(KXConvertPixelRows(pixels.data(), kPitchPixels * 2, 5, 3, from, to)) << from << to;
        EXPECT_EQ(pixels, before);
    }
}

TEST(PixelFormatRows, SixteenToThirtyTwoBitsAndBack)
{
    constexpr uint32_t kWidth = 7, kHeight = 3;
    std::vector<uint16_t> src(kWidth * kHeight);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = static_cast<uint16_t>(i * 0x2F1B + 0x0421);
    for (uint32_t code = 5; code <= 10; ++code) {
        SCOPED_TRACE(code);
        // 32-bit rows with two spare pixels that must stay untouched.
        std::vector<uint32_t> wide((kWidth + 2) * kHeight, 0xDEADBEEF);
        // The 16-bit rows are 14 bytes apart and the wide ones 36, of which 28 carry pixels.
        ASSERT_TRUE(KXUnpackPixelRows(src.data(), kWidth * 2, wide.data(), (kWidth + 2) * 4, kWidth, kHeight, code));
        for (uint32_t y = 0; y < kHeight; ++y) {
            for (uint32_t x = 0; x < kWidth; ++x) {
                uint8_t r, g, b;
                KXUnpackPixel(code, src[y * kWidth + x], r, g, b);
                // Red lands in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. The top byte is
                // written as 0, not left at its former 0xDE.
                EXPECT_EQ(wide[y * (kWidth + 2) + x], (uint32_t{r} << 16) | (uint32_t{g} << 8) | b);
            }
            EXPECT_EQ(wide[y * (kWidth + 2) + kWidth], 0xDEADBEEF);
            EXPECT_EQ(wide[y * (kWidth + 2) + kWidth + 1], 0xDEADBEEF);
        }
        std::vector<uint16_t> back(kWidth * kHeight, 0);
        ASSERT_TRUE(KXPackPixelRows(wide.data(), (kWidth + 2) * 4, back.data(), kWidth * 2, kWidth, kHeight, code));
        // These bits are lost in unpacking and come back as 0, so they are left out of the
        // comparison.
        const uint16_t unused = code == 5 || code == 10 ? 0x8000 : code == 9 ? 0x0001 : 0;
        for (size_t i = 0; i < src.size(); ++i)
            EXPECT_EQ(back[i], src[i] & ~unused) << i;
    }
    uint32_t one = 0x00FFFFFF;
    uint16_t out = 0;
    ASSERT_TRUE(KXPackPixelRows(&one, 4, &out, 2, 1, 1, 7));
    EXPECT_EQ(out, 0xFFFF);
    // The top byte (alpha or unused) does not reach the pixel.
    one = 0xFF000000;
    ASSERT_TRUE(KXPackPixelRows(&one, 4, &out, 2, 1, 1, 5));
    EXPECT_EQ(out, 0);
    EXPECT_FALSE(KXPackPixelRows(&one, 4, &out, 2, 1, 1, 4));
    EXPECT_FALSE(KXUnpackPixelRows(&out, 2, &one, 4, 1, 1, 14));
}

TEST(PixelFormatAccess, PixelsByDepthWithPitch)
{
    alignas(4) uint8_t memory[3 * 12] = {};
    // Column 2, row 1 lies at byte 12 + 2 x 2 = 16, and the upper half of the value is dropped.
    // Reading the two bytes directly below proves the place, which a matching set and get could
    // both miss.
    KXSetPixelAt(memory, 12, 16, 2, 1, 0xABCD1234);
    EXPECT_EQ(KXGetPixelAt(memory, 12, 16, 2, 1), 0x1234u);
    uint16_t stored;
    std::memcpy(&stored, memory + 12 + 4, 2);
    EXPECT_EQ(stored, 0x1234);

    KXSetPixelAt(memory, 12, 32, 2, 2, 0x00C0FFEE);
    EXPECT_EQ(KXGetPixelAt(memory, 12, 32, 2, 2), 0x00C0FFEEu);

    // Every other depth is one byte per pixel.
    for (uint32_t bits : {8u, 4u, 24u}) {
        // 0x1FF is cut to 0xFF, and column 11 is byte 11: 4-bit pixels are not packed in pairs,
        // and 24-bit pixels do not take three bytes.
        KXSetPixelAt(memory, 12, bits, 11, 0, 0x1FF);
        EXPECT_EQ(KXGetPixelAt(memory, 12, bits, 11, 0), 0xFFu);
        EXPECT_EQ(memory[11], 0xFF);
        // Cleared so that the next depth cannot pass on this byte.
        memory[11] = 0;
    }
}

TEST(PixelFormatRows, CountsDifferentPixelsOverTheCommonArea)
{
    std::vector<uint16_t> a(6 * 4, 7), b(5 * 4, 7);
    b[0] = 8;            // (0, 0)
    b[5 * 2 + 3] = 0;    // (3, 2)
    a[6 * 3 + 5] = 9;    // (5, 3): outside a 5-wide comparison
    // The rows of a are 12 bytes apart and those of b 10, so each side has to step by its own
    // pitch. The last argument is the number of bytes per pixel.
    EXPECT_EQ(KXCountDifferentRows(a.data(), 12, b.data(), 10, 5, 4, 2), 2);
    EXPECT_EQ(KXCountDifferentRows(a.data(), 12, a.data(), 12, 6, 4, 2), 0);

    const uint8_t c[] = {1, 2, 3, 4, 5, 6};
    const uint8_t d[] = {1, 0, 3, 4, 0, 0};
    EXPECT_EQ(KXCountDifferentRows(c, 3, d, 3, 2, 2, 1), 2);  // (1, 0) and (1, 1); column 2 is outside
    // Three bytes per pixel is refused with -1, which cannot be taken for a count; 0 means that
    // the areas are equal.
    EXPECT_EQ(KXCountDifferentRows(c, 3, d, 3, 2, 2, 3), -1);
}

TEST(PixelFormatValue, BitsPerPixelFollowTheCode)
{
    // The whole code table, with the codes around it: 4, 11 and 12 are 16
    // bits though no channel layout is fixed for them.
    const uint32_t expected[] = {0, 0, 4, 8, 16, 16, 16, 16, 16, 16, 16, 16, 16, 32, 32, 0, 0};
    for (uint32_t code = 0; code < std::size(expected); ++code) {
        EXPECT_EQ(cKXPixelFormat(code).bitsPerPixel, expected[code]) << code;
        EXPECT_EQ(cKXPixelFormat(code).code, code);
    }
    // Codes beyond the table answer 0 too, so a lookup by code has to check its range first.
    EXPECT_EQ(cKXPixelFormat(0xFFFFFFFF).bitsPerPixel, 0u);
    // Sameness is by the code.
    EXPECT_EQ(cKXPixelFormat(7), cKXPixelFormat(7, 16));
}

}  // namespace
