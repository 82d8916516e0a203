/*
 * Exercises the TGA codec in both directions on files built in memory from cTgaFile values. The
 * reading tests decode a shared table of small pictures and compare header details, pixels and
 * palette; the same table feeds the test that overwrites each byte in turn. Damaged files are made
 * by copying a working file and patching header bytes at fixed offsets. The writing tests compare
 * exact output bytes, then pass encoded pictures back through the decoder. Decoded pixels take
 * four bytes each, blue first, except in 8-bit pictures, where they are one-byte indices.
 */
#include "codecs/tga_codec.h"

#include <gtest/gtest.h>

#include "tests/codecs/codec_support.h"

namespace travonel_test {
namespace {

// Fields without a parameter keep cTgaFile's defaults, so a test that needs an origin or an
// identification text sets it on the result. Descriptor 0 means rows stored bottom-up and pixels
// left to right; bit 0x20 makes the rows top-down and bit 0x10 mirrors each row.
cTgaFile File(uint8_t type, uint16_t w, uint16_t h, uint8_t depth, cBytes data, uint8_t descriptor = 0)
{
    cTgaFile f;
    f.imageType = type;
    f.width = w;
    f.height = h;
    f.depth = depth;
    f.data = std::move(data);
    f.descriptor = descriptor;
    return f;
}

// The pixels of these files are 8-bit indices, and first is the index that the first stored map
// entry stands for. Pixel values therefore count from first: with first 2, the index 3 picks the
// second entry.
cTgaFile Mapped(uint8_t type, uint16_t w, uint16_t h, uint16_t first, uint8_t entryBits, cBytes map, cBytes data)
{
    cTgaFile f = File(type, w, h, 8, std::move(data));
    f.mapType = 1;
    f.mapFirst = first;
    f.mapEntryBits = entryBits;
    // The header counts entries, not bytes, and an entry takes whole bytes: 6 bytes at 24 bits
    // give 6 / 3 = 2 entries, and 4 bytes at 16 bits give 2 as well. The size must be read before
    // the map is moved away below.
    f.mapLength = static_cast<uint16_t>(map.size() / ((entryBits + 7) / 8));
    f.map = std::move(map);
    return f;
}

// One file with everything its decoding should report. The depth is that of the decoded picture
// and fileDepth that of the stored pixels, so a 24-bit file expects 32 and 24, and a 16-bit file
// 32 and 15.
struct cReadCase {
    const char* name;
    cTgaFile file;
    uint32_t depth, fileDepth, paletteCount, alphaBits;
    cBytes pixels;                // top row first
    cBytes paletteEntries = {};   // the first entries from the first index on
    uint32_t firstIndex = 0;
};

std::vector<cReadCase> ReadCases()
{
    cTgaFile withId = File(2, 1, 1, 24, {1, 2, 3});
    withId.id = "an identification field";
    // The map holds only 9s and the pixel is 1, 2, 3, so a reader that took map bytes for pixel
    // data would give itself away in the result.
    cTgaFile trueColourMap = File(2, 1, 1, 24, {1, 2, 3});
    trueColourMap.mapType = 1;
    trueColourMap.mapLength = 2;
    trueColourMap.mapEntryBits = 24;
    trueColourMap.map = {9, 9, 9, 9, 9, 9};
    // Expected pixels start with the top row, so a bottom-up file shows its last stored row first.
    // Five-bit channels widen by v * 255 / 31: 0x0421 holds 1 in each channel, which becomes 8. In
    // the clamped map, 30 bytes make 10 entries starting at 250, but only 250 to 255 fit, hence a
    // count of 6.
    return {
        {"24-bit bottom-up", File(2, 2, 2, 24, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}), 32, 24, 0, 0,
         {7, 8, 9, 255, 10, 11, 12, 255, 1, 2, 3, 255, 4, 5, 6, 255}},
        {"32-bit keeps alpha", File(2, 1, 1, 32, {1, 2, 3, 4}), 32, 32, 0, 8, {1, 2, 3, 4}},
        {"16-bit", File(2, 2, 1, 16, {0xFF, 0x7F, 0x21, 0x04}), 32, 15, 0, 0, {255, 255, 255, 255, 8, 8, 8, 255}},
        {"15-bit", File(2, 1, 1, 15, {0x1F, 0x00}), 32, 15, 0, 0, {255, 0, 0, 255}},
        {"top-down keeps the stored order", File(2, 1, 2, 24, {1, 2, 3, 4, 5, 6}, 0x20), 32, 24, 0, 0,
         {1, 2, 3, 255, 4, 5, 6, 255}},
        {"mirrored rows are reversed", File(2, 2, 1, 24, {1, 2, 3, 4, 5, 6}, 0x10), 32, 24, 0, 0,
         {4, 5, 6, 255, 1, 2, 3, 255}},
        {"identification field skipped", withId, 32, 24, 0, 0, {1, 2, 3, 255}},
        {"true colour with a colour map skips it", trueColourMap, 32, 24, 0, 0, {1, 2, 3, 255}},
        {"colour map of 24 bits", Mapped(1, 2, 1, 0, 24, {1, 2, 3, 4, 5, 6}, {1, 0}), 8, 8, 2, 0, {1, 0},
         {1, 2, 3, 255, 4, 5, 6, 255}},
        {"colour map of 16 bits from index 2", Mapped(1, 1, 1, 2, 16, {0x1F, 0x00, 0x00, 0x7C}, {3}), 8, 8, 2, 0,
         {3}, {255, 0, 0, 255, 0, 0, 255, 255}, 2},
        {"colour map of 32 bits", Mapped(1, 1, 1, 0, 32, {1, 2, 3, 4}, {0}), 8, 8, 1, 8, {0}, {1, 2, 3, 4}},
        {"colour map clamped at 256 entries", Mapped(1, 1, 1, 250, 24, cBytes(30, 7), {255}), 8, 8, 6, 0, {255},
         {7, 7, 7, 255}, 250},
        {"grey without a colour map", File(3, 2, 1, 8, {0, 200}), 8, 8, 256, 0, {0, 200}, {0, 0, 0, 255, 1, 1, 1, 255}},
        // Run of 3, raw of 1; the second row's run goes on from the first row.
        {"run-length 32-bit", File(10, 2, 2, 32, {0x82, 1, 2, 3, 4, 0x00, 5, 6, 7, 8}), 32, 32, 0, 8,
         {1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 1, 2, 3, 4}},
        {"run-length 24-bit raw packet over two rows", File(10, 1, 2, 24, {0x01, 1, 2, 3, 4, 5, 6}), 32, 24, 0, 0,
         {4, 5, 6, 255, 1, 2, 3, 255}},
        {"run-length colour-mapped", Mapped(9, 4, 1, 0, 24, {1, 2, 3, 4, 5, 6}, {0x83, 1}), 8, 8, 2, 0,
         {1, 1, 1, 1}, {1, 2, 3, 255, 4, 5, 6, 255}},
        {"run-length grey", File(11, 3, 1, 8, {0x81, 9, 0x00, 10}), 8, 8, 256, 0, {9, 9, 10}},
        {"top-down and mirrored", File(2, 2, 2, 8 + 16, {1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4}, 0x30), 32, 24, 0, 0,
         {2, 2, 2, 255, 1, 1, 1, 255, 4, 4, 4, 255, 3, 3, 3, 255}},
    };
}

TEST(TgaCodecTest, ReadsEveryTypeDepthAndOrientation)
{
    for (const cReadCase& c : ReadCases()) {
        SCOPED_TRACE(c.name);
        const cBytes bytes = c.file.Build();
        const cDecoded d = Decode(kImavexCodecTga, bytes);
        // A failed decode ends the whole test here, so the cases after it are not run.
        ASSERT_TRUE(d.Ok());
        EXPECT_EQ(d.info.tag, kImavexTagTga);
        EXPECT_EQ(d.info.width, c.file.width);
        EXPECT_EQ(d.info.height, c.file.height);
        EXPECT_EQ(d.info.depth, c.depth);
        EXPECT_EQ(d.info.fileDepth, c.fileDepth);
        EXPECT_EQ(d.info.paletteCount, c.paletteCount);
        EXPECT_EQ(d.info.alphaBits, c.alphaBits);
        EXPECT_EQ(d.info.firstIndex, c.firstIndex);
        EXPECT_EQ(d.info.fileSize, bytes.size());
        // Types 9, 10 and 11 are types 1, 2 and 3 with bit 8 added for run-length packets, so this
        // one bit gives the expected flag.
        EXPECT_EQ(d.info.runLength, (c.file.imageType & 8) ? 1u : 0u);
        EXPECT_EQ(d.pixels, c.pixels);
        // The decoded palette is addressed by pixel index, four bytes an entry, so a map starting
        // at 250 is compared from byte 1000 on. A case that lists no entries compares two empty
        // ranges and passes.
        EXPECT_EQ(cBytes(d.info.palette + 4 * c.firstIndex, d.info.palette + 4 * c.firstIndex + c.paletteEntries.size()),
                  c.paletteEntries);
    }
}

// The sign of an origin carries the direction of storage: x turns negative for mirrored rows and y
// for bottom-up ones, while the file itself holds plain positive numbers.
TEST(TgaCodecTest, OriginsComeBackSigned)
{
    cTgaFile f = File(2, 1, 1, 24, {1, 2, 3});
    f.xOrigin = 5;
    f.yOrigin = 7;
    cDecoded d = Decode(kImavexCodecTga, f.Build());
    ASSERT_TRUE(d.Ok());
    EXPECT_EQ(d.info.xOrigin, 5);
    EXPECT_EQ(d.info.yOrigin, -7);  // bottom-up stores it negated
    // Both direction bits change at once, so both signs flip: x goes from 5 to -5 and y from -7 to
    // 7.
    f.descriptor = 0x30;
    d = Decode(kImavexCodecTga, f.Build());
    EXPECT_EQ(d.info.xOrigin, -5);
    EXPECT_EQ(d.info.yOrigin, 7);
}

// The probe grades a file instead of just accepting it: 100 for an ordinary header, 60 when a size
// or an origin is unusually large, 0 when a field rules TGA out or the header is incomplete. The
// BMP bytes fail as a TGA header because 'M' lands on the colour-map type and 0 on the image type.
TEST(TgaCodecTest, ProbeScores)
{
    const struct {
        const char* name;
        cBytes bytes;
        int32_t score;
    } cases[] = {
        {"plain", File(2, 4, 4, 24, cBytes(48, 0)).Build(), 100},
        {"wide", File(2, 4096, 1, 24, cBytes(4096 * 3, 0)).Build(), 60},
        {"origin far out", [] {
             cTgaFile f = File(2, 1, 1, 24, {0, 0, 0});
             f.xOrigin = 2000;
             return f.Build();
         }(), 60},
        {"image type 4", File(4, 1, 1, 24, {0, 0, 0}).Build(), 0},
        {"depth 20", File(2, 1, 1, 20, {0, 0, 0}).Build(), 0},
        {"a BMP", {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0}, 0},
        {"short", {0, 0, 2, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ImavexStream* s = ImavexStreamOpenMemory(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(TgaIs(s), c.score);
        ImavexStreamClose(s);
    }
    // A width of 4096 scores 60 and is still read.
    EXPECT_TRUE(Decode(kImavexCodecTga, cases[1].bytes).Ok());
}

// Takes its bytes by value, so the file passed in stays intact for the next case. The values go to
// consecutive offsets, low byte first for 16-bit fields, and at() throws if a patch would run past
// the end.
cBytes Patched(cBytes b, size_t at, std::initializer_list<uint8_t> values)
{
    for (uint8_t v : values)
        b.at(at++) = v;
    return b;
}

// Each bad file differs from a working one in a single field or in its length, so a refusal can be
// put down to that change. The offsets are those of the 18-byte header: 0 identification length, 1
// colour-map type, 2 image type, 3 first index, 5 map length, 12 width, 14 height, 16 depth.
TEST(TgaCodecTest, MalformedFilesGiveCleanErrors)
{
    const cBytes good = File(2, 2, 2, 24, cBytes(12, 5)).Build();
    // One packet covers the whole picture: 0x83 is a run of 4 pixels, and 2 x 2 needs exactly 4.
    const cBytes rle = File(10, 2, 2, 24, {0x83, 1, 2, 3}).Build();
    const cBytes mapped = Mapped(1, 1, 1, 0, 24, {1, 2, 3, 4, 5, 6}, {0}).Build();
    // The files the bad ones are made from are good.
    for (const cBytes* base : {&good, &rle, &mapped})
        EXPECT_TRUE(Decode(kImavexCodecTga, *base).Ok());
    const struct {
        const char* name;
        cBytes bytes;
    } cases[] = {
        {"header cut", cBytes(good.begin(), good.begin() + 10)},
        {"colour-map type 2", Patched(good, 1, {2})},
        {"image type 0", Patched(good, 2, {0})},
        {"image type 4", Patched(good, 2, {4})},
        {"image type 12", Patched(good, 2, {12})},
        {"image type 0x82", Patched(good, 2, {0x82})},
        {"depth 7", Patched(good, 16, {7})},
        {"depth 64", Patched(good, 16, {64})},
        {"true colour at 8 bits", Patched(good, 16, {8})},
        {"colour-mapped at 24 bits", Patched(mapped, 16, {24})},
        {"width 0", Patched(good, 12, {0, 0})},
        {"height 0", Patched(good, 14, {0, 0})},
        {"height beyond the data", Patched(good, 14, {0xFF, 0xFF})},
        {"identification longer than the file", Patched(good, 0, {255})},
        {"colour map longer than the file", Patched(mapped, 5, {0xFF, 0x7F})},
        {"colour map first index 256", Patched(mapped, 3, {0, 1})},
        {"pixel data cut", cBytes(good.begin(), good.end() - 1)},
        {"run-length packets end early", cBytes(rle.begin(), rle.end() - 1)},
        {"run-length packets missing", cBytes(rle.begin(), rle.begin() + 18)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Decode(kImavexCodecTga, c.bytes).Ok());
    }
    // Sizes the data cannot fill are refused with the header, before a
    // picture is made for them: raw pixels short of the picture, and fewer
    // packets than 128 pixels each would need.
    const cBytes wideRuns = Patched(rle, 12, {0x00, 0x20});  // 8192 x 2 from one packet
    // 0xFF is a run of 128, the longest a packet can hold, so this file is just long enough.
    // Raising the width to 129 calls for a second packet, which the file lacks.
    const cBytes longRuns = File(10, 128, 1, 24, {0xFF, 1, 2, 3}).Build();
    // The check is on infoRead and not on Ok(), because a refusal that came only while reading
    // pixels would fail Ok() as well.
    EXPECT_FALSE(Decode(kImavexCodecTga, Patched(good, 14, {0xFF, 0xFF})).infoRead);
    EXPECT_FALSE(Decode(kImavexCodecTga, wideRuns).infoRead);
    EXPECT_TRUE(Decode(kImavexCodecTga, longRuns).Ok());
    EXPECT_FALSE(Decode(kImavexCodecTga, Patched(longRuns, 12, {129})).infoRead);
    // The failed decodes must also have given back each block they allocated on the way.
    EXPECT_EQ(ImavexLiveBlockCount(), 0);
}

TEST(TgaCodecTest, EveryChangedByteStaysInsideTheData)
{
    // Whatever comes out, nothing is read or written outside the buffers
    // (the sanitizer run checks).
    for (const cReadCase& c : ReadCases()) {
        const cBytes bytes = c.file.Build();
        for (size_t i = 0; i < bytes.size(); ++i) {
            // As a packet header, 0x7F asks for 128 raw pixels and 0xFF for a run of 128, far more
            // than these small pictures hold. The decode result is ignored, since some changes
            // still leave a readable file.
            for (uint8_t v : {uint8_t{0}, uint8_t{0x7F}, uint8_t{0xFF}}) {
                cBytes changed = bytes;
                changed[i] = v;
                Decode(kImavexCodecTga, changed);
            }
        }
    }
    EXPECT_EQ(ImavexLiveBlockCount(), 0);
}

// ---- Writing ------------------------------------------------------------------------

TEST(TgaCodecTest, EncodesRunsAndRawPackets)
{
    const cBytes row = Pixels32({0x01020304, 0x01020304, 0x01020304, 0x01020304, 0x01020304, 0x0A0B0C0D, 0x11121314});
    // The output buffer is sized for the longest possible row before encoding, and is cut to the
    // returned length afterwards.
    cBytes out(TgaEncodedRowLimit(7, 32));
    uint8_t table[256] = {};
    const int32_t n = TgaEncodeRow(row.data(), 7, 32, true, table, out.data());
    out.resize(n);
    // Five equal pixels become 0x80 + 4 and one copy of the pixel; the two different ones become a
    // raw packet with header 2 - 1 = 1. Pixels32 lays 0x01020304 out as 4, 3, 2, 1.
    EXPECT_EQ(out, (cBytes{0x84, 4, 3, 2, 1, 0x01, 0x0D, 0x0C, 0x0B, 0x0A, 0x14, 0x13, 0x12, 0x11}));

    // Two equal pixels are not a run; a raw packet stops where three equal begin.
    const cBytes mixed = {1, 1, 2, 3, 3, 3, 3};
    // At 8 bits each pixel goes through the table, so an identity table leaves the values as they
    // are. The 32-bit row above came out unchanged with a table of zeros.
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<uint8_t>(i);
    out.assign(TgaEncodedRowLimit(7, 8), 0);
    out.resize(TgaEncodeRow(mixed.data(), 7, 8, true, table, out.data()));
    EXPECT_EQ(out, (cBytes{0x02, 1, 1, 2, 0x83, 3}));

    // A run is at most 128 pixels.
    const cBytes long_(300, 9);
    out.assign(TgaEncodedRowLimit(300, 8), 0);
    out.resize(TgaEncodeRow(long_.data(), 300, 8, true, table, out.data()));
    // 300 splits into 128 + 128 + 44, and the last header is 0x80 + 43 = 0xAB.
    EXPECT_EQ(out, (cBytes{0xFF, 9, 0xFF, 9, 0xAB, 9}));
}

// A palette is grey when blue, green and red agree in each entry used. The table then maps an
// index to its grey level; otherwise it is the identity, so indices are written unchanged.
TEST(TgaCodecTest, GreyPalettes)
{
    uint8_t palette[1024] = {};
    uint8_t table[256] = {};
    for (int i = 0; i < 4; ++i)
        palette[4 * i] = palette[4 * i + 1] = palette[4 * i + 2] = static_cast<uint8_t>(10 * i);
    EXPECT_EQ(TgaIsGreyPalette(4, palette, table), 1);
    EXPECT_EQ(table[3], 30);
    // Entry 2 becomes 20, 1, 20 and is no longer grey. The table is refilled even so: index 3 goes
    // from level 30 back to 3.
    palette[4 * 2 + 1] = 1;
    EXPECT_EQ(TgaIsGreyPalette(4, palette, table), 0);
    EXPECT_EQ(table[3], 3);
    // With no entries to disagree, the palette counts as grey, although entry 2 still holds a
    // colour.
    EXPECT_EQ(TgaIsGreyPalette(0, palette, table), 1);
}

TEST(TgaCodecTest, WritesBottomUpHeaders)
{
    ImavexInfo info = MakeInfo(2, 1, 32, 8, 8, 8, 8);
    info.runLength = 1;
    info.xOrigin = 3;
    info.yOrigin = -4;
    const cBytes out = Encode(kImavexCodecTga, info, Pixels32({0x80FF0000, 0x80FF0000}));
    // The y origin -4 is stored as 4, and the descriptor byte 8 gives the alpha bits with both
    // direction bits clear. Two equal pixels are too few for a run, so they follow as a raw packet
    // with header 1.
    EXPECT_EQ(out, (cBytes{0, 0, 10, 0, 0, 0, 0, 32, 3, 0, 4, 0, 2, 0, 1, 0, 32, 8, 0x01, 0, 0, 0xFF, 0x80, 0, 0, 0xFF, 0x80}));

    // 8-bit with a grey palette: type 3, no colour map, pixels as grey levels.
    ImavexInfo grey = MakeInfo(2, 1, 8);
    grey.paletteCount = 2;
    grey.palette[4] = grey.palette[5] = grey.palette[6] = 77;
    const cBytes g = Encode(kImavexCodecTga, grey, {0, 1});
    // Index 1 is written as 77, the grey level of its entry, not as 1.
    EXPECT_EQ(g, (cBytes{0, 0, 3, 0, 0, 0, 0, 32, 0, 0, 0, 0, 2, 0, 1, 0, 8, 0, 0, 77}));

    // 8-bit with colours: type 1 and a 24-bit colour map.
    ImavexInfo colours = MakeInfo(1, 1, 8);
    colours.paletteCount = 1;
    colours.palette[0] = 1, colours.palette[1] = 2, colours.palette[2] = 3;
    const cBytes c = Encode(kImavexCodecTga, colours, {0});
    EXPECT_EQ(c, (cBytes{0, 1, 1, 0, 0, 1, 0, 24, 0, 0, 0, 0, 1, 0, 1, 0, 8, 0, 1, 2, 3, 0}));

    // 16 bits with 6 green bits are written at 24.
    const cBytes wide = Encode(kImavexCodecTga, MakeInfo(1, 1, 16, 5, 6, 5), Pixels32({0x00010203}));
    // The 18-byte header is followed by one pixel of three bytes; a 16-bit pixel with five bits a
    // channel would lose the sixth green bit.
    ASSERT_EQ(wide.size(), 18u + 3);
    EXPECT_EQ(wide[16], 24);
}

TEST(TgaCodecTest, RoundTripsDepthsAndOrigins)
{
    const int32_t width = 150, height = 3;  // rows longer than one packet
    cBytes pixels;
    for (int32_t i = 0; i < width * height; ++i) {
        // Below 200 the value changes every 7 pixels, which gives runs; from there on it changes
        // at each pixel, which gives raw packets.
        const uint8_t v = static_cast<uint8_t>(i < 200 ? i / 7 : i);  // runs and raw stretches
        const uint8_t px[4] = {v, static_cast<uint8_t>(v * 3), static_cast<uint8_t>(255 - v), static_cast<uint8_t>(v ^ 0x5A)};
        pixels.insert(pixels.end(), px, px + 4);
    }
    for (uint32_t depth : {32u, 24u, 16u}) {
        for (uint32_t runLength : {0u, 1u}) {
            SCOPED_TRACE(testing::Message() << depth << " bits, run-length " << runLength);
            ImavexInfo info = MakeInfo(width, height, depth, depth == 16 ? 5 : 8, depth == 16 ? 5 : 8,
                                       depth == 16 ? 5 : 8, depth == 32 ? 8 : 0);
            info.runLength = runLength;
            info.xOrigin = 12;
            info.yOrigin = -34;
            const cDecoded back = Decode(kImavexCodecTga, Encode(kImavexCodecTga, info, pixels));
            ASSERT_TRUE(back.Ok());
            EXPECT_EQ(back.info.xOrigin, 12);
            EXPECT_EQ(back.info.yOrigin, -34);
            cBytes expected = pixels;
            // Works out what each depth must lose. At 16 bits a channel keeps its top five bits,
            // so 200 becomes 25 and comes back as 25 * 255 / 31 = 205. Only 32 bits carry alpha;
            // the other depths read back as opaque.
            for (size_t i = 0; i < expected.size(); i += 4) {
                if (depth == 16) {
                    for (int k = 0; k < 3; ++k)
                        expected[i + k] = static_cast<uint8_t>((expected[i + k] >> 3) * 255 / 31);
                }
                if (depth != 32)
                    expected[i + 3] = 255;
            }
            EXPECT_EQ(back.pixels, expected);
        }
    }
    // 8 bits with a palette of colours.
    ImavexInfo mapped = MakeInfo(width, height, 8);
    mapped.paletteCount = 200;
    mapped.runLength = 1;
    for (int i = 0; i < 200; ++i) {
        mapped.palette[4 * i] = static_cast<uint8_t>(i);
        mapped.palette[4 * i + 1] = static_cast<uint8_t>(2 * i);
        // Blue, green and red never agree in an entry, so the palette is not taken for grey and
        // the picture keeps its colour map. The alpha must be 255, because a 24-bit map does not
        // store it and the reader fills in that value.
        mapped.palette[4 * i + 2] = 9;
        mapped.palette[4 * i + 3] = 255;
    }
    cBytes indices;
    for (int32_t i = 0; i < width * height; ++i)
        indices.push_back(static_cast<uint8_t>((i / 5) % 200));
    const cDecoded back = Decode(kImavexCodecTga, Encode(kImavexCodecTga, mapped, indices));
    ASSERT_TRUE(back.Ok());
    EXPECT_EQ(back.pixels, indices);
    EXPECT_EQ(back.info.paletteCount, 200u);
    EXPECT_EQ(0, std::memcmp(back.info.palette, mapped.palette, 800));
}

}  // namespace
}  // namespace travonel_test
