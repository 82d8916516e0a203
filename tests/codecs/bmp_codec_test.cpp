/*
 * Checks the BMP codec by building small files in memory, decoding them and comparing the
 * description and pixels with values worked out by hand. Damaged and oversized files must be
 * refused, and the count of live codec blocks must then be back at zero. The writing tests look at
 * single header fields and pixel bytes, and a round trip feeds encoded files back to the decoder.
 * In these tests decoded pixels are palette indices, one byte each, or four bytes in the order
 * blue, green, red, alpha, with the top row first.
 */
#include "codecs/bmp_codec.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "tests/codecs/codec_support.h"
#include "tests/support/fixture_file.h"

namespace travonel_test {
namespace {

// n palette entries blue i, green 2i, red 3i, fourth byte given.
cBytes Palette(uint32_t n, uint8_t fourth = 0, uint32_t bytesPerEntry = 4)
{
    // The values wrap at a byte: entry 100 has red 300 - 256 = 44.
    cBytes p;
    for (uint32_t i = 0; i < n; ++i) {
        p.push_back(static_cast<uint8_t>(i));
        p.push_back(static_cast<uint8_t>(2 * i));
        p.push_back(static_cast<uint8_t>(3 * i));
        // The 12-byte OS/2 header goes with three-byte entries, which have no fourth byte to give.
        if (bytesPerEntry == 4)
            p.push_back(fourth);
    }
    return p;
}

// Only fills in the fields; the bytes come from Build. The data must already hold its row padding,
// with the bottom row first unless the height is negative. With colorsUsed at 0 the reader takes
// the full palette for the depth, so a shorter palette needs its count given.
cBmpFile File(uint32_t headerSize, int32_t w, int32_t h, uint16_t bits, cBytes data, cBytes palette = {},
              uint32_t compression = 0, std::vector<uint32_t> masks = {}, uint32_t colorsUsed = 0)
{
    cBmpFile f;
    f.headerSize = headerSize;
    f.width = w;
    f.height = h;
    f.bits = bits;
    f.data = std::move(data);
    f.palette = std::move(palette);
    f.compression = compression;
    f.masks = std::move(masks);
    f.colorsUsed = colorsUsed;
    return f;
}

// A file and what the reader must report for it. The depth is that of the decoded pixels, 8 or 32,
// while fileDepth is the one found in the file, where 5-5-5 without masks counts as 15. The name
// is a bare pointer, so its text must outlive the case.
struct cReadCase {
    const char* name;
    cBmpFile file;
    uint32_t depth, fileDepth, headerKind, paletteCount;
    uint32_t alphaBits, redBits, greenBits, blueBits;
    uint32_t runLength;
    cBytes pixels;  // top row first
};

// Run-length data of whole rows, bottom row first, each row ended by the
// end-of-line code or, without it, by filling up; then the end of the bitmap.
cBytes RunRows(const std::vector<cBytes>& rows, bool endOfLine)
{
    cBytes data;
    for (const cBytes& row : rows) {
        Append(data, row);
        if (endOfLine)
            Append(data, {0, 0});
    }
    // This code is added even when the last row had no end of line, so both forms finish the same
    // way.
    Append(data, {0, 1});
    return data;
}

// Rows that fill up in runs and absolute runs at 1, 4, 8 and 24 bits, read
// the same with and without their end-of-line codes.
std::vector<cReadCase> FullRowRunCases()
{
    // Each picture is made twice from the same rows and must give the same pixels. A reader that
    // moves up when a row fills, and again at the end-of-line code behind it, would leave an empty
    // row in the first form.
    std::vector<cReadCase> cases;
    for (bool eol : {true, false}) {
        const char* ended = eol ? " with end of line" : " filled without end of line";
        // Header kind 0, no alpha, 8-8-8 channels and the run-length flag are the same for these
        // cases, so the lambda fixes them.
        auto add = [&](const std::string& name, cBmpFile file, uint32_t depth, uint32_t palette, cBytes pixels) {
            // A deque does not move its strings when it grows at the end, so the c_str pointers
            // taken earlier stay good; in a vector, short strings would move with their text.
            // Being static, it also outlives the function.
            static std::deque<std::string> names;  // the case keeps a pointer
            names.push_back(name + ended);
            // Read before the braces below move the file, as their items are evaluated from left
            // to right.
            const uint32_t fileDepth = file.bits;
            cases.push_back({names.back().c_str(), std::move(file), depth, fileDepth, 0, palette, 0, 8, 8, 8, 1,
                             std::move(pixels)});
        };
        // Ten pixels: a run of 0xA5's bits, then an absolute run of ones.
        add("RLE 1-bit", File(40, 10, 2, 1, RunRows({{10, 0xA5}, {0, 10, 0xFF, 0xC0}}, eol), Palette(2), 1, {}, 2), 8,
            2, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 1, 0, 1, 1, 0});
        // A 4-bit run alternates the two halves of its value byte: 3 pixels of 0x12 give 1, 2, 1.
        // That row is first in the data, so it comes last in the expected pixels.
        add("RLE4", File(40, 3, 2, 4, RunRows({{3, 0x12}, {3, 0x34}}, eol), Palette(16), 2), 8, 16,
            {3, 4, 3, 1, 2, 1});
        // The middle row takes two runs, and the top row is an absolute run of four literal
        // values, which needs no pad byte as four is even.
        add("RLE8", File(40, 4, 3, 8, RunRows({{4, 7}, {2, 8, 2, 9}, {0, 4, 1, 2, 3, 4}}, eol), Palette(256), 1), 8,
            256, {1, 2, 3, 4, 8, 8, 9, 9, 7, 7, 7, 7});
        // The count is in pixels, not bytes: the absolute run of 3 holds 9 value bytes and a zero
        // that pads them to an even 10. Decoding adds an alpha of 255 to each pixel.
        add("RLE 24-bit", File(40, 3, 2, 24, RunRows({{3, 10, 20, 30}, {0, 3, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0}}, eol), {}, 1),
            32, 0, {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 10, 20, 30, 255, 10, 20, 30, 255, 10, 20, 30, 255});
    }
    return cases;
}

std::vector<cReadCase> ReadCases()
{
    // With the offset field at 0 the reader has to work out the start itself: 14 + 40 = 54, as
    // there are no masks and no palette.
    cBmpFile offsetZero = File(40, 1, 2, 24, {1, 2, 3, 0, 4, 5, 6, 0});
    offsetZero.dataOffset = 0;
    std::vector<cReadCase> cases = FullRowRunCases();
    // Two values worked out: the 5-5-5 pixel 0x4210 has 16 in each channel, and 16 * 255 / 31
    // rounds to 132. In the RLE8 case the delta moves two to the right and none up, so the run of
    // 9s starts at column 2 and the skipped pixels stay 0. In the empty-row case the first end of
    // line belongs to the row that just filled up, the second passes over the middle row, and the
    // run of 3s lands in the top one.
    std::vector<cReadCase> more = {
        {"1-bit", File(40, 3, 2, 1, {0xA0, 0, 0, 0, 0x40, 0, 0, 0}, Palette(2), 0, {}, 2), 8, 1, 0, 2, 0, 8, 8, 8, 0,
         {0, 1, 0, 1, 0, 1}},
        {"4-bit, colours used 0 gives 16", File(40, 3, 2, 4, {0x12, 0x30, 0, 0, 0x45, 0x60, 0, 0}, Palette(16)), 8,
         4, 0, 16, 0, 8, 8, 8, 0, {4, 5, 6, 1, 2, 3}},
        {"8-bit OS/2", File(12, 3, 2, 8, {7, 8, 9, 0, 10, 11, 12, 0}, Palette(256, 0, 3)), 8, 8, 1, 256, 0, 8, 8, 8,
         0, {10, 11, 12, 7, 8, 9}},
        {"8-bit palette with alpha", File(40, 1, 1, 8, {1, 0, 0, 0}, Palette(3, 0x80), 0, {}, 3), 8, 8, 0, 3, 8, 8,
         8, 8, 0, {1}},
        {"16-bit 5-5-5", File(40, 2, 1, 16, {0xFF, 0x7F, 0x10, 0x42}), 32, 15, 0, 0, 0, 5, 5, 5, 0,
         {255, 255, 255, 255, 132, 132, 132, 255}},
        {"16-bit bit fields 5-6-5",
         File(40, 3, 1, 16, {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0, 0}, {}, 3, {0xF800, 0x07E0, 0x001F}), 32, 16,
         3, 0, 0, 5, 6, 5, 0, {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255}},
        {"24-bit", File(40, 1, 2, 24, {1, 2, 3, 0, 4, 5, 6, 0}), 32, 24, 0, 0, 0, 8, 8, 8, 0,
         {4, 5, 6, 255, 1, 2, 3, 255}},
        {"32-bit 40-byte header has opaque alpha", File(40, 1, 1, 32, {10, 20, 30, 40}), 32, 32, 0, 0, 0, 8, 8, 8,
         0, {10, 20, 30, 255}},
        {"32-bit 108-byte header with alpha mask",
         File(108, 1, 1, 32, {10, 20, 30, 40}, {}, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}), 32, 32, 2, 0, 8, 8, 8,
         8, 0, {10, 20, 30, 40}},
        {"124-byte header reads its known fields",
         File(124, 1, 1, 32, {10, 20, 30, 40}, {}, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}), 32, 32, 2, 0, 8, 8, 8,
         8, 0, {10, 20, 30, 40}},
        {"52-byte header with masks inside", File(52, 1, 1, 16, {0x00, 0x7C, 0, 0}, {}, 3, {0x7C00, 0x03E0, 0x1F}),
         32, 16, 0, 0, 0, 5, 5, 5, 0, {0, 0, 255, 255}},
        {"zero red mask gives 0", File(40, 1, 1, 16, {0xFF, 0xFF, 0, 0}, {}, 3, {0, 0x07E0, 0x001F}), 32, 16, 3, 0,
         0, 0, 6, 5, 0, {255, 255, 0, 255}},
        {"top-down rows in order", File(40, 1, -2, 24, {1, 2, 3, 0, 4, 5, 6, 0}), 32, 24, 0, 0, 0, 8, 8, 8, 0,
         {1, 2, 3, 255, 4, 5, 6, 255}},
        {"data offset 0 means right behind the header", offsetZero, 32, 24, 0, 0, 0, 8, 8, 8, 0,
         {4, 5, 6, 255, 1, 2, 3, 255}},
        // Run, end of line; absolute run padded to a word, end of line; delta,
        // run, end of bitmap.
        {"RLE8", File(40, 4, 3, 8, {3, 5, 0, 0, 0, 3, 1, 2, 3, 0, 0, 0, 0, 2, 2, 0, 2, 9, 0, 1}, Palette(256), 1),
         8, 8, 0, 256, 0, 8, 8, 8, 1, {0, 0, 9, 9, 1, 2, 3, 0, 5, 5, 5, 0}},
        {"RLE4", File(40, 5, 2, 4, {5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 2, 0x67, 0, 1}, Palette(16), 2), 8, 4, 0, 16, 0,
         8, 8, 8, 1, {3, 4, 5, 6, 7, 1, 2, 1, 2, 1}},
        {"RLE delta past the last row ends the image", File(40, 2, 2, 8, {2, 1, 0, 2, 0, 5}, Palette(256), 1), 8, 8,
         0, 256, 0, 8, 8, 8, 1, {0, 0, 1, 1}},
        // An end of line at the start of a row that did not just fill up
        // still passes over a row.
        {"RLE end of line on an empty row", File(40, 2, 3, 8, {2, 1, 0, 0, 0, 0, 2, 3, 0, 1}, Palette(256), 1), 8, 8,
         0, 256, 0, 8, 8, 8, 1, {3, 3, 0, 0, 1, 1}},
    };
    cases.insert(cases.end(), more.begin(), more.end());
    return cases;
}

// Runs each case through the decoder and compares the whole description, then the pixels.
TEST(BmpCodecTest, ReadsEveryHeaderDepthAndCompression)
{
    for (const cReadCase& c : ReadCases()) {
        SCOPED_TRACE(c.name);
        const cBytes bytes = c.file.Build();
        const cDecoded d = Decode(kImavexCodecBmp, bytes);
        // A case that fails here ends the whole test, so the cases behind it are not tried.
        ASSERT_TRUE(d.Ok());
        EXPECT_EQ(d.info.tag, kImavexTagBmp);
        EXPECT_EQ(d.info.size, kImavexInfoSize);
        EXPECT_EQ(d.info.width, c.file.width);
        // The sign of the height gives only the row order: a file with -2 reports 2, and its rows
        // come out in the order they are stored.
        EXPECT_EQ(d.info.height, std::abs(c.file.height));
        EXPECT_EQ(d.info.depth, c.depth);
        EXPECT_EQ(d.info.fileDepth, c.fileDepth);
        EXPECT_EQ(d.info.headerKind, c.headerKind);
        EXPECT_EQ(d.info.paletteCount, c.paletteCount);
        EXPECT_EQ(d.info.alphaBits, c.alphaBits);
        EXPECT_EQ(d.info.redBits, c.redBits);
        EXPECT_EQ(d.info.greenBits, c.greenBits);
        EXPECT_EQ(d.info.blueBits, c.blueBits);
        EXPECT_EQ(d.info.runLength, c.runLength);
        EXPECT_EQ(d.pixels, c.pixels);
    }
}

// The fourth palette byte counts as alpha only if some entry has it set. With all of them 0,
// taking them as they are would make the whole picture transparent, so the entries become 255.
TEST(BmpCodecTest, PalettesTakeAlphaOnlyWhenStored)
{
    const cDecoded plain = Decode(kImavexCodecBmp, File(40, 1, 1, 8, {2, 0, 0, 0}, Palette(256)).Build());
    ASSERT_TRUE(plain.Ok());
    EXPECT_EQ(plain.info.paletteCount, 256u);
    // Entry 2 is blue 2, green 4, red 6; the fourth bytes were all 0.
    EXPECT_EQ(cBytes(plain.info.palette + 8, plain.info.palette + 12), (cBytes{2, 4, 6, 255}));
    // The fourth byte is 7 here, so it is kept as stored. Entry 2 starts at byte 2 * 4 = 8 of the
    // decoded palette.
    const cDecoded withAlpha = Decode(kImavexCodecBmp, File(40, 1, 1, 8, {2, 0, 0, 0}, Palette(3, 7), 0, {}, 3).Build());
    ASSERT_TRUE(withAlpha.Ok());
    EXPECT_EQ(cBytes(withAlpha.info.palette + 8, withAlpha.info.palette + 12), (cBytes{2, 4, 6, 7}));
    // The three-byte entries are widened to four, so entry 1 is at byte 4. The top bit of 0x80 is
    // the leftmost pixel, hence index 1.
    const cDecoded os2 = Decode(kImavexCodecBmp, File(12, 1, 1, 1, {0x80, 0, 0, 0}, Palette(2, 0, 3)).Build());
    ASSERT_TRUE(os2.Ok());
    EXPECT_EQ(cBytes(os2.info.palette + 4, os2.info.palette + 8), (cBytes{1, 2, 3, 255}));
    EXPECT_EQ(os2.pixels, cBytes{1});
}

TEST(BmpCodecTest, ProbeLooksAtTheMagicOnly)
{
    // The empty and one-byte inputs must score 0 without a read past their end. For the empty one,
    // data() may be null, with a size of 0.
    for (const auto& [bytes, score] : std::vector<std::pair<cBytes, int32_t>>{
             {{'B', 'M'}, 100}, {{'B', 'A'}, 0}, {{'B'}, 0}, {{}, 0}, {File(40, 1, 1, 24, {0, 0, 0, 0}).Build(), 100}}) {
        ImavexStream* s = ImavexStreamOpenMemory(bytes.data(), bytes.size());
        EXPECT_EQ(BmpIs(s), score);
        ImavexStreamClose(s);
    }
    // "BM" alone scores but describes nothing.
    EXPECT_FALSE(Decode(kImavexCodecBmp, {'B', 'M'}).infoRead);
}

// The shift is the position of the lowest set bit, the width the length of the run from there:
// 0xF800 has bits 11 to 15 set, so 11 and 5.
TEST(BmpCodecTest, MaskWidthAndShift)
{
    EXPECT_EQ(BmpMaskWidth(0xF800), 5u);
    EXPECT_EQ(BmpMaskShift(0xF800), 11u);
    EXPECT_EQ(BmpMaskWidth(0x07E0), 6u);
    EXPECT_EQ(BmpMaskShift(0x07E0), 5u);
    // A mask of zero has no lowest set bit, so a search for one must not run on; both answers are
    // 0.
    EXPECT_EQ(BmpMaskWidth(0), 0u);
    EXPECT_EQ(BmpMaskShift(0), 0u);
    // Only the run from the lowest set bit counts.
    EXPECT_EQ(BmpMaskWidth(0x0F0F), 4u);
    // The count has to end at the top bit, with no clear bit to stop it.
    EXPECT_EQ(BmpMaskWidth(0xFFFFFFFF), 32u);
}

// ---- Malformed files ----------------------------------------------------------------

struct cBadCase {
    const char* name;
    cBytes bytes;
};

// Overwrites bytes from an offset on and never makes the file longer; values that fall behind the
// end are dropped. Numbers are given low byte first: 0x70, 0x11, 0x01, 0 is 70000.
cBytes Patched(cBytes b, size_t at, std::initializer_list<uint8_t> values)
{
    for (uint8_t v : values) {
        if (at < b.size())
            b[at] = v;
        ++at;
    }
    return b;
}

cBytes Cut(cBytes b, size_t size)
{
    // The minimum keeps resize from growing a short file with zero bytes.
    b.resize(std::min(b.size(), size));
    return b;
}

std::vector<cBadCase> BadCases()
{
    // Two 24-bit pixels take 6 bytes, padded to 8, so two rows are 16 bytes and the file is 54 +
    // 16 = 70.
    const cBytes good = File(40, 2, 2, 24, cBytes(16, 9)).Build();
    // Four palette entries take 16 bytes, so a cut 6 bytes behind the header ends inside the
    // second entry.
    const cBytes indexed = File(40, 2, 2, 8, cBytes(8, 1), Palette(4), 0, {}, 4).Build();
    // Cutting the last 4 bytes takes away the second row's run and the end of the bitmap, leaving
    // one of the two rows.
    const cBytes rle = File(40, 4, 2, 8, {4, 1, 0, 0, 4, 2, 0, 1}, Palette(2), 1, {}, 2).Build();
    // The offsets patched below are those of the file's fields: 10 data offset, 14 header size, 18
    // width, 22 height, 28 bits per pixel, 30 compression. Where a good file is patched or cut,
    // the rest of it stays as it was, so the refusal comes from that one change.
    return {
        {"wrong magic", Patched(good, 1, {'X'})},
        {"only the magic", {'B', 'M'}},
        {"file header cut", Cut(good, 16)},
        {"header size 11", Patched(good, 14, {11, 0, 0, 0})},
        {"header size 125", Patched(good, 14, {125, 0, 0, 0})},
        {"header size 0xFFFFFFFF", Patched(good, 14, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"header cut", Cut(good, 40)},
        {"width 0", Patched(good, 18, {0, 0, 0, 0})},
        {"negative width", Patched(good, 18, {0xFE, 0xFF, 0xFF, 0xFF})},
        {"width 70000", Patched(good, 18, {0x70, 0x11, 0x01, 0})},
        {"height 0", Patched(good, 22, {0, 0, 0, 0})},
        {"height INT32_MIN", Patched(good, 22, {0, 0, 0, 0x80})},
        {"height beyond the data", Patched(good, 22, {0x00, 0x10, 0, 0})},
        {"width times height too large", Patched(Patched(good, 18, {0xFF, 0xFF, 0, 0}), 22, {0xFF, 0xFF, 0, 0})},
        {"7 bits per pixel", Patched(good, 28, {7, 0})},
        {"64 bits per pixel", Patched(good, 28, {64, 0})},
        {"compression 4", Patched(good, 30, {4, 0, 0, 0})},
        {"compression 0x80000001", Patched(good, 30, {1, 0, 0, 0x80})},
        {"bit fields at 24 bits", Patched(good, 30, {3, 0, 0, 0})},
        {"run-length at 32 bits", File(40, 1, 1, 32, {1, 2, 3, 4}, {}, 1).Build()},
        {"run-length top-down", File(40, 4, -2, 8, {4, 1, 0, 0, 4, 2, 0, 1}, Palette(2), 1, {}, 2).Build()},
        {"bit fields in a header too short for masks", File(44, 1, 1, 16, {0, 0, 0, 0}, {}, 3).Build()},
        {"masks cut", Cut(File(40, 1, 1, 16, {0, 0, 0, 0}, {}, 3, {0xF800, 0x07E0, 0x1F}).Build(), 60)},
        {"palette cut", Cut(indexed, 14 + 40 + 6)},
        {"data offset beyond the file", Patched(good, 10, {0xFF, 0xFF, 0, 0})},
        {"pixel data cut", Cut(good, good.size() - 1)},
        {"run-length data ends before the last row", Cut(rle, rle.size() - 4)},
        {"run-length absolute run cut", File(40, 8, 1, 8, {0, 6, 1, 2}, Palette(2), 1, {}, 2).Build()},
        {"run-length delta cut", File(40, 8, 2, 8, {0, 2, 1}, Palette(2), 1, {}, 2).Build()},
        {"4-bit run-length data ends before the last row", File(40, 4, 2, 4, {4, 0x12, 0, 0}, Palette(16), 2).Build()},
        {"4-bit run-length absolute run cut", File(40, 8, 1, 4, {0, 6, 0x12, 0x34, 0x56}, Palette(16), 2).Build()},
        {"4-bit run-length run without its value", File(40, 8, 1, 4, {4}, Palette(16), 2).Build()},
    };
}

TEST(BmpCodecTest, MalformedFilesGiveCleanErrors)
{
    // The files the bad ones are made from are good.
    EXPECT_TRUE(Decode(kImavexCodecBmp, File(40, 2, 2, 24, cBytes(16, 9)).Build()).Ok());
    // If a base file were refused itself, the cases made from it would pass without testing
    // anything.
    EXPECT_TRUE(Decode(kImavexCodecBmp, File(40, 2, 2, 8, cBytes(8, 1), Palette(4), 0, {}, 4).Build()).Ok());
    EXPECT_TRUE(Decode(kImavexCodecBmp, File(40, 4, 2, 8, {4, 1, 0, 0, 4, 2, 0, 1}, Palette(2), 1, {}, 2).Build()).Ok());
    for (const cBadCase& c : BadCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Decode(kImavexCodecBmp, c.bytes).Ok());
    }
    // Counted after all the refusals, so a block left behind on any of these error paths shows up
    // here.
    EXPECT_EQ(ImavexLiveBlockCount(), 0);
}

// The flag stands for both results: whether the header is accepted and whether the picture
// decodes.
struct cRunLengthSize {
    const char* name;
    cBmpFile file;
    bool read;
};

// The limits follow from the runs: two runs reach 2 * 255 = 510 pixels, so a width of 511 cannot
// be filled. For rows one pixel wide a run counts as one pixel, whatever its count byte could say,
// so six data bytes cover three rows and not four.
TEST(BmpCodecTest, RunLengthSizesTheirRunsCannotFillAreRefusedBeforeAPictureIsMade)
{
    // A run is the densest code: 255 pixels of one row for a count and a
    // value byte (three value bytes at 24 bits). Sizes at that limit read;
    // one pixel more is refused with the header.
    const cRunLengthSize cases[] = {
        {"8-bit, two full runs", File(40, 510, 1, 8, {255, 1, 255, 2}, Palette(4), 1, {}, 4), true},
        {"8-bit, one pixel more", File(40, 511, 1, 8, {255, 1, 255, 2}, Palette(4), 1, {}, 4), false},
        {"4-bit, one full run", File(40, 255, 1, 4, {255, 0x12}, Palette(16), 2), true},
        {"4-bit, one pixel more", File(40, 256, 1, 4, {255, 0x12}, Palette(16), 2), false},
        {"24-bit, one full run", File(40, 255, 1, 24, {255, 1, 2, 3}, {}, 1), true},
        {"24-bit, one pixel more", File(40, 256, 1, 24, {255, 1, 2, 3}, {}, 1), false},
        // A run gives no more than its row holds.
        {"one-pixel rows, a run each", File(40, 1, 3, 8, {1, 5, 1, 6, 1, 7}, Palette(8), 1, {}, 8), true},
        {"one-pixel rows, a row more", File(40, 1, 4, 8, {1, 5, 1, 6, 1, 7}, Palette(8), 1, {}, 8), false},
        // Only the end of the bitmap: nothing fills its pixels.
        {"end of bitmap alone", File(40, 16, 16, 8, {0, 1}, Palette(2), 1, {}, 2), false},
    };
    for (const cRunLengthSize& c : cases) {
        SCOPED_TRACE(c.name);
        const cDecoded d = Decode(kImavexCodecBmp, c.file.Build());
        // Looking at infoRead shows that the refusal comes with the header; a decoder that failed
        // only while reading pixels would pass the next check but not this one.
        EXPECT_EQ(d.infoRead, c.read);
        EXPECT_EQ(d.Ok(), c.read);
    }
    // 16384 x 16384 at 8 bits from the end-of-bitmap escape alone: 60 bytes
    // that asked for a 256 MiB picture.
    const std::string huge = FixtureFileBytes("malformed/bmp_rle8_16384x16384_end_at_once.bmp");
    // A missing or different fixture would most likely fail to decode as well, so the size is
    // checked first to keep the refusal below meaningful.
    ASSERT_EQ(huge.size(), 60u);
    EXPECT_FALSE(Decode(kImavexCodecBmp, cBytes(huge.begin(), huge.end())).infoRead);
    EXPECT_EQ(ImavexLiveBlockCount(), 0);
}

// The decoder's answer is ignored on purpose, since many changed files still read. A file of 60
// bytes gives 180 decodes, so each case added to ReadCases also lengthens this test.
TEST(BmpCodecTest, EveryChangedByteStaysInsideTheData)
{
    // Each byte of each readable file set to a few values: whatever comes out,
    // nothing is read or written outside the buffers (the sanitizer run checks).
    for (const cReadCase& c : ReadCases()) {
        const cBytes bytes = c.file.Build();
        for (size_t i = 0; i < bytes.size(); ++i) {
            for (uint8_t v : {uint8_t{0}, uint8_t{0x7F}, uint8_t{0xFF}}) {
                // A fresh copy each time, so only one byte differs from the good file.
                cBytes changed = bytes;
                changed[i] = v;
                Decode(kImavexCodecBmp, changed);
            }
        }
    }
    // Covers changed files that decoded as well as those that were refused.
    EXPECT_EQ(ImavexLiveBlockCount(), 0);
}

// ---- Writing ------------------------------------------------------------------------

TEST(BmpCodecTest, Writes24BitRowsPaddedToFourBytes)
{
    const cBytes out = Encode(kImavexCodecBmp, MakeInfo(3, 1, 24), Pixels32({0x11223344, 0x55667788, 0x99AABBCC}));
    // The size has to be right before the fields are indexed: 3 pixels of 3 bytes are 9, padded to
    // 12, behind 14 + 40 bytes of headers.
    ASSERT_EQ(out.size(), 54u + 12);
    EXPECT_EQ(KXLoadLE32(&out[2]), 66u);
    EXPECT_EQ(KXLoadLE32(&out[10]), 54u);
    EXPECT_EQ(KXLoadLE32(&out[14]), 40u);
    EXPECT_EQ(KXLoadLE32(&out[18]), 3u);
    EXPECT_EQ(KXLoadLE32(&out[22]), 1u);
    EXPECT_EQ(KXLoadLE16(&out[26]), 1u);
    EXPECT_EQ(KXLoadLE16(&out[28]), 24u);
    EXPECT_EQ(KXLoadLE32(&out[30]), 0u);
    EXPECT_EQ(KXLoadLE32(&out[34]), 12u);
    // The pixel 0x11223344 is stored as blue 0x44, green 0x33, red 0x22; its top byte, the alpha,
    // is dropped. Three zero bytes fill up the row.
    EXPECT_EQ(cBytes(out.begin() + 54, out.end()), (cBytes{0x44, 0x33, 0x22, 0x88, 0x77, 0x66, 0xCC, 0xBB, 0xAA, 0, 0, 0}));
}

TEST(BmpCodecTest, WritesHeaderKindsAndMasks)
{
    // Kind 0 at 32 bits: 40-byte header, no compression, alpha in the top byte.
    const cBytes plain = Encode(kImavexCodecBmp, MakeInfo(1, 1, 32), Pixels32({0x40302010}));
    ASSERT_EQ(plain.size(), 58u);
    EXPECT_EQ(KXLoadLE32(&plain[30]), 0u);
    // The alpha is written although the header does not announce it; the reader gives 255 for such
    // a file.
    EXPECT_EQ(KXLoadLE32(&plain[54]), 0x40302010u);

    // Kind 2: 108-byte header, bit fields, the four masks and colour space 1.
    ImavexInfo v4 = MakeInfo(1, 1, 32);
    v4.headerKind = kBmpHeaderV4;
    const cBytes big = Encode(kImavexCodecBmp, v4, Pixels32({0x40302010}));
    ASSERT_EQ(big.size(), 14u + 108 + 4);
    // The pixels start at 14 + 108 = 122, because the masks lie inside this header and add nothing
    // behind it.
    EXPECT_EQ(KXLoadLE32(&big[10]), 122u);
    EXPECT_EQ(KXLoadLE32(&big[14]), 108u);
    EXPECT_EQ(KXLoadLE32(&big[30]), 3u);
    // Red, green, blue and alpha masks, in that order, from byte 40 of the header.
    EXPECT_EQ(KXLoadLE32(&big[54]), 0x00FF0000u);
    EXPECT_EQ(KXLoadLE32(&big[58]), 0x0000FF00u);
    EXPECT_EQ(KXLoadLE32(&big[62]), 0x000000FFu);
    EXPECT_EQ(KXLoadLE32(&big[66]), 0xFF000000u);
    EXPECT_EQ(KXLoadLE32(&big[70]), 1u);
    EXPECT_EQ(KXLoadLE32(&big[122]), 0x40302010u);

    // Kind 4: 5-6-5 pixels carry their masks (16-bit pixels without them are 5-5-5).
    ImavexInfo six = MakeInfo(2, 1, 16, 5, 6, 5);
    six.headerKind = kBmpHeader565;
    const cBytes packed = Encode(kImavexCodecBmp, six, Pixels32({0xFFFF0000, 0xFF00FF00}));
    // Here the three masks stand between the header and the pixels, 12 bytes that move the pixel
    // data from 54 to 66.
    ASSERT_EQ(packed.size(), 14u + 40 + 12 + 4);
    EXPECT_EQ(KXLoadLE32(&packed[30]), 3u);
    EXPECT_EQ(KXLoadLE32(&packed[54]), 0xF800u);
    EXPECT_EQ(KXLoadLE32(&packed[58]), 0x07E0u);
    EXPECT_EQ(KXLoadLE32(&packed[62]), 0x001Fu);
    // Full red, 0xFF, becomes the five top bits, and full green the six in the middle.
    EXPECT_EQ(KXLoadLE16(&packed[66]), 0xF800u);
    EXPECT_EQ(KXLoadLE16(&packed[68]), 0x07E0u);

    // Kind 0 at 16 bits: 1-5-5-5, the top bit from the alpha.
    const cBytes low = Encode(kImavexCodecBmp, MakeInfo(2, 1, 16, 5, 5, 5), Pixels32({0xFFFFFFFF, 0x00FFFFFF}));
    ASSERT_EQ(low.size(), 54u + 4);
    // The two pixels differ only in alpha: 0xFF sets bit 15, 0 leaves it clear.
    EXPECT_EQ(KXLoadLE16(&low[54]), 0xFFFFu);
    EXPECT_EQ(KXLoadLE16(&low[56]), 0x7FFFu);

    // A 16-bit image whose channels need more than 16 bits is written at 32.
    ImavexInfo wide = MakeInfo(1, 1, 16, 8, 8, 8);
    // 8 + 8 + 8 = 24 bits do not fit in 16, so the file must say 32 and carry masks for whole
    // bytes.
    wide.headerKind = kBmpHeaderBitFields;
    const cBytes widened = Encode(kImavexCodecBmp, wide, Pixels32({0x00332211}));
    ASSERT_EQ(widened.size(), 14u + 40 + 12 + 4);
    EXPECT_EQ(KXLoadLE16(&widened[28]), 32u);
    EXPECT_EQ(KXLoadLE32(&widened[54]), 0xFF0000u);
    EXPECT_EQ(KXLoadLE32(&widened[66]), 0x332211u);
}

TEST(BmpCodecTest, WritesOneBitRowsMostSignificantFirst)
{
    ImavexInfo info = MakeInfo(9, 1, 1);
    info.paletteCount = 2;
    const cBytes out = Encode(kImavexCodecBmp, info, {1, 0, 0, 0, 0, 0, 0, 1, 1});
    ASSERT_EQ(out.size(), 14u + 40 + 8 + 4);
    // Eight pixels fill a byte from the top bit down: 1, 0, 0, 0, 0, 0, 0, 1 is 0x81. The ninth
    // starts a second byte as 0x80, and two zeros pad the row to four. The pixels begin at 14 + 40
    // + 8 = 62, behind a palette of two entries.
    EXPECT_EQ(cBytes(out.begin() + 62, out.end()), (cBytes{0x81, 0x80, 0, 0}));
}

// An empty result means the codec refused. The cases are pixels of the wrong depth for a 24-bit
// file, a width of 0, and a negative height, which is accepted when reading but not when writing.
TEST(BmpCodecTest, RefusesDescriptionsItCannotWrite)
{
    ImavexInfo wrongDepth = MakeInfo(2, 2, 24);
    wrongDepth.depth = 8;
    EXPECT_TRUE(Encode(kImavexCodecBmp, wrongDepth, cBytes(4, 0)).empty());
    EXPECT_TRUE(Encode(kImavexCodecBmp, MakeInfo(0, 2, 24), cBytes(4, 0)).empty());
    EXPECT_TRUE(Encode(kImavexCodecBmp, MakeInfo(2, -2, 24), cBytes(16, 0)).empty());
}

// One way of writing a picture. Where keepsAlpha is false, the alpha is expected back as 255,
// whatever went in.
struct cRoundTrip {
    const char* name;
    uint32_t fileDepth, kind, r, g, b, a;
    bool keepsAlpha;
};

// Channel levels a channel of n bits can carry exactly.
uint8_t Level(uint32_t i, uint32_t bits)
{
    // Bits must be at least 1: with 0 the maximum would be 0 and the division below would fail.
    const uint32_t maximum = (1u << bits) - 1;
    const uint32_t x = i % (maximum + 1);
    // Scales to 0..255 and rounds to the nearest: for 5 bits, level 16 gives (4080 + 16) / 31 =
    // 132. At 8 bits the level comes back unchanged.
    return static_cast<uint8_t>((x * 255 + (maximum + 1) / 2) / maximum);
}

// Pixels are chosen so that the file can hold them exactly, which lets the test ask for equality
// instead of closeness.
TEST(BmpCodecTest, RoundTripsEveryDepthAndKind)
{
    const std::vector<cRoundTrip> cases = {
        {"1-bit", 1, 0, 8, 8, 8, 0, false},
        {"4-bit", 4, 0, 8, 8, 8, 0, false},
        {"8-bit", 8, 0, 8, 8, 8, 0, false},
        {"16-bit 5-5-5", 16, kBmpHeaderWindows, 5, 5, 5, 0, false},
        {"16-bit 5-6-5", 16, kBmpHeader565, 5, 6, 5, 0, false},
        {"16-bit 108-byte 5-6-5", 16, kBmpHeaderV4, 5, 6, 5, 0, false},
        {"16-bit bit fields 4-4-4", 16, kBmpHeaderBitFields, 4, 4, 4, 0, false},
        {"24-bit", 24, kBmpHeaderWindows, 8, 8, 8, 0, false},
        {"32-bit", 32, kBmpHeaderWindows, 8, 8, 8, 0, false},
        {"32-bit 108-byte with alpha", 32, kBmpHeaderV4, 8, 8, 8, 8, true},
        {"32-bit bit fields", 32, kBmpHeaderBitFields, 8, 8, 8, 0, false},
    };
    // An odd width makes the rows need padding at the depths below 32: 37 pixels at 24 bits are
    // 111 bytes, padded to 112, and at 1 bit 5 bytes, padded to 8.
    const int32_t width = 37, height = 5;
    for (const cRoundTrip& c : cases) {
        SCOPED_TRACE(c.name);
        ImavexInfo info = MakeInfo(width, height, c.fileDepth, c.r, c.g, c.b, c.a);
        info.headerKind = c.kind;
        cBytes pixels;
        cBytes expected;
        if (c.fileDepth <= 8) {
            const uint32_t colours = 1u << c.fileDepth;
            info.paletteCount = colours;
            for (uint32_t i = 0; i < colours; ++i) {
                // The three factors differ, so channels that change places are noticed; larger
                // products wrap at a byte.
                info.palette[4 * i] = static_cast<uint8_t>(i * 3);
                info.palette[4 * i + 1] = static_cast<uint8_t>(i * 5);
                info.palette[4 * i + 2] = static_cast<uint8_t>(i * 7);
                info.palette[4 * i + 3] = 255;
            }
            // Adding i / width shifts the pattern by one more in each row, so rows in the wrong
            // order do not match. The remainder keeps the index inside the palette.
            for (int32_t i = 0; i < width * height; ++i)
                pixels.push_back(static_cast<uint8_t>((i * 7 + i / width) % colours));
            expected = pixels;
        } else {
            for (int32_t i = 0; i < width * height; ++i) {
                // The bytes are blue, green, red, alpha. Level keeps each colour to a value its
                // channel can store, while the alpha runs freely, as it is either kept in 8 bits
                // or replaced.
                const uint8_t px[4] = {Level(i, c.b), Level(i * 3 + 1, c.g), Level(i * 5 + 2, c.r),
                                       static_cast<uint8_t>(i * 11)};
                pixels.insert(pixels.end(), px, px + 4);
                expected.insert(expected.end(), px, px + 3);
                expected.push_back(c.keepsAlpha ? px[3] : 255);
            }
        }
        const cBytes file = Encode(kImavexCodecBmp, info, pixels);
        // An empty result is a refusal to write; stopping here keeps it apart from a failure to
        // read.
        ASSERT_FALSE(file.empty());
        const cDecoded back = Decode(kImavexCodecBmp, file);
        ASSERT_TRUE(back.Ok());
        EXPECT_EQ(back.info.width, width);
        EXPECT_EQ(back.info.height, height);
        EXPECT_EQ(back.pixels, expected);
        if (c.fileDepth <= 8) {
            // Compares only the entries in use, four bytes each, so 8 bytes for the 1-bit picture.
            EXPECT_EQ(0, std::memcmp(back.info.palette, info.palette, 4 * info.paletteCount));
        }
    }
}

}  // namespace
}  // namespace travonel_test
