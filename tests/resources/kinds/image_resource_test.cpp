// The image resource: its four stored forms read from hand-laid records,
// its two written forms (golden header bytes, a round trip, and the codec
// library's BMP reader on what it wrote), and records that lie.

#include "resources/kinds/image_resource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codecs/imavex.h"
#include "foundation/files/byte_order.h"
#include "foundation/com/com_director.h"
#include "foundation/com/com_library.h"
#include "foundation/compression/lz_codec.h"
#include "graphics/display/graphics_director.h"
#include "resources/kinds/image_buffer_loader.h"
#include "tests/codecs/codec_support.h"
#include "tests/graphics/pixel_buffer_fixture.h"
#include "tests/resources/memory_record.h"
#include "tests/support/fixture_file.h"

namespace {

using travonel_test::cBmpFile;
using travonel_test::cBytes;
using travonel_test::cMemoryRecord;
using travonel_test::Put16;
using travonel_test::Put32;
using cGrid = std::vector<std::vector<uint32_t>>;

// Keeps one image resource alive per test, with the COM library and the buffer class registered
// before the image is made. That order matters because the image is expected to answer with a
// buffer before anything has been read into it.
class ImageResourceTest : public travonel_test::PixelBufferTest {
protected:
    void SetUp() override
    {
        PixelBufferTest::SetUp();
        GetAppCOMDirector()->InitializeCOM(&mLibrary, cWQString(""));
        GetAppCOMDirector()->AddClass(kKXCLSIDBuffer, KXCreateBuffer, 0);
        mImage = new cKXImageResource;
        mImage->AddRef();
    }
    void TearDown() override
    {
        // The image goes first, while the COM library and the base fixture are still in place.
        mImage->Release();
        GetAppCOMDirector()->ForgetCOMLibrary(&mLibrary);
        PixelBufferTest::TearDown();
    }
    // Reads the bytes as one record into the shared image, so a second call in the same test
    // replaces the picture of the first. The code is the pixel format asked for; it decides
    // whether a BMP ends up as 16-bit pixels, 32-bit pixels or plain indices.
    bool ReadBytes(const cBytes& bytes, uint32_t code = kKXPixelFormatDisplay16)
    {
        cMemoryRecord record(bytes);
        const cKXPixelFormat format(code);
        return mImage->Read(&record, &format, 0);
    }
    // Gives the rows from the top, each pixel as the raw number in the buffer's own format. Going
    // through GetPixel keeps row padding out of the comparison. Pixels are read only between Lock
    // and Unlock.
    static cGrid Grid(cKXBuffer* b)
    {
        cGrid rows(b->GetHeight());
        EXPECT_TRUE(b->Lock(kKXLockPixels));
        for (uint32_t y = 0; y < b->GetHeight(); ++y)
            for (uint32_t x = 0; x < b->GetWidth(); ++x)
                rows[y].push_back(b->GetPixel(int32_t(x), int32_t(y)));
        b->Unlock(kKXLockPixels);
        return rows;
    }
    cGrid Pixels() { return Grid(mImage->Buffer()); }
    uint32_t Code()
    {
        cKXPixelFormat f;
        mImage->Buffer()->GetPixelFormatOut(&f);
        return f.code;
    }

    cKXCOMLibrary mLibrary;
    cKXImageResource* mImage = nullptr;
};

// Lays out five 32-bit words and then the data: form at offset 0, data size at 4, width at 8,
// height at 12, pixel code at 16, data from 20. The size is taken from the data and not from width
// and height, so a test can make the two disagree. A 2 x 2 image of 16-bit pixels has a size field
// of 8 and a record of 28 bytes.
cBytes RawRecord(uint32_t form, uint32_t width, uint32_t height, uint32_t code, const cBytes& data)
{
    cBytes b;
    Put32(b, form);
    Put32(b, static_cast<uint32_t>(data.size()));
    Put32(b, width);
    Put32(b, height);
    Put32(b, code);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

cBytes Words16(std::initializer_list<uint16_t> values)
{
    cBytes b;
    for (uint16_t v : values)
        Put16(b, v);
    return b;
}

// Builds the data part of a compressed record: a length word followed by the LZ stream. The length
// counts its own four bytes, so a stream of n bytes is announced as n + 4. The output buffer is
// larger than the input because small or irregular input can grow; 12 bytes of rows get 12 * 10 /
// 9 + 1000 = 1013 bytes of room.
cBytes Block(const cBytes& rows)
{
    cBytes stream(rows.size() * 10 / 9 + 1000);
    const int32_t n = WQLZCompress(rows.data(), int32_t(rows.size()), stream.data(), nullptr);
    stream.resize(size_t(n));
    cBytes block;
    Put32(block, uint32_t(n) + 4);
    block.insert(block.end(), stream.begin(), stream.end());
    return block;
}

// Expected pixel for a colour given in 8-bit components; pure red (255, 0, 0) becomes 31 << 11, or
// 0xF800.
uint32_t Pack565(uint8_t r, uint8_t g, uint8_t b) { return KXPackRGB(kKXPixelFormat565, r, g, b); }

TEST_F(ImageResourceTest, AnswersAsItsBufferAndAsItself)
{
    cKXBuffer* buffer = nullptr;
    // The buffer is an object of its own behind the image: the query returns the very pointer that
    // Buffer() gives, and the reference it adds is released on the buffer.
    ASSERT_TRUE(KXQuery(static_cast<cKXResource*>(mImage), kKXIIDBuffer, &buffer));
    EXPECT_EQ(buffer, mImage->Buffer());
    buffer->Release();
    cKXImageResourceInterface* face = nullptr;
    ASSERT_TRUE(KXQuery(static_cast<cKXResource*>(mImage), kKXIIDImageResource, &face));
    // One count is the fixture's and one belongs to the interface just obtained.
    EXPECT_EQ(mImage->GetRefCount(), 2u);
    cKXResource* resource = nullptr;
    ASSERT_TRUE(KXQuery(face, kKXIIDResource, &resource));
    EXPECT_EQ(resource, static_cast<cKXResource*>(mImage));
    resource->Release();
    face->Release();
    EXPECT_EQ(mImage->GetRefCount(), 1u);
    // Without a buffer only its own ids answer.
    mImage->SetBuffer(nullptr);
    EXPECT_FALSE(mImage->GetBuffer(&buffer));
    void* out = nullptr;
    EXPECT_FALSE(mImage->QueryInterface(kKXIIDBuffer, &out));
    // A well-formed 1 x 1 record with its two bytes of data, so the missing buffer is what makes
    // Read fail.
    cMemoryRecord record(RawRecord(1, 1, 1, 7, Words16({1})));
    EXPECT_FALSE(mImage->Read(&record, nullptr, 0));
}

TEST_F(ImageResourceTest, RawCompressedAndPixelWordFormsRead)
{
    ASSERT_TRUE(ReadBytes(RawRecord(1, 2, 2, 7, Words16({1, 2, 3, 4}))));
    EXPECT_EQ(Pixels(), (cGrid{{1, 2}, {3, 4}}));
    EXPECT_EQ(Code(), 7u);

    // 5:5:5 pixels are converted into the buffer's layout.
    ASSERT_TRUE(ReadBytes(RawRecord(1, 2, 1, 5, Words16({0x7FFF, 0x7C00}))));
    // The expected values go through the library's own conversion, in place, instead of being
    // written by hand: a 5-bit green of 31 has to widen to 6 bits, and the result depends on how
    // that is rounded.
    uint16_t white = 0x7FFF, red = 0x7C00;
    KXConvertPixel(white, kKXPixelFormat555, kKXPixelFormat565);
    KXConvertPixel(red, kKXPixelFormat555, kKXPixelFormat565);
    EXPECT_EQ(Pixels(), (cGrid{{white, red}}));

    // 8-bit and 32-bit rows; the buffer's rows may be padded.
    ASSERT_TRUE(ReadBytes(RawRecord(1, 3, 2, 3, cBytes{1, 2, 3, 4, 5, 6})));
    EXPECT_EQ(Pixels(), (cGrid{{1, 2, 3}, {4, 5, 6}}));
    cBytes words;
    Put32(words, 0x00112233);
    Put32(words, 0x00445566);
    ASSERT_TRUE(ReadBytes(RawRecord(1, 1, 2, 14, words)));
    EXPECT_EQ(Pixels(), (cGrid{{0x00112233}, {0x00445566}}));

    // The stream unpacks to 3 x 2 pixels of two bytes, 12 bytes in all, with no padding between
    // the rows.
    const cBytes rows = Words16({9, 8, 7, 6, 5, 4});
    ASSERT_TRUE(ReadBytes(RawRecord(2, 3, 2, 7, Block(rows))));
    EXPECT_EQ(Pixels(), (cGrid{{9, 8, 7}, {6, 5, 4}}));

    // This form has neither a size nor a pixel code: after form, width and height comes one 32-bit
    // word for each pixel, whose value lands in the 16-bit buffer.
    cBytes pixelWords;
    Put32(pixelWords, kKXImageFormPixelWords);
    Put32(pixelWords, 2);
    Put32(pixelWords, 1);
    Put32(pixelWords, 0x1234);
    Put32(pixelWords, 0xABCD);
    ASSERT_TRUE(ReadBytes(pixelWords));
    EXPECT_EQ(Pixels(), (cGrid{{0x1234, 0xABCD}}));
}

TEST_F(ImageResourceTest, BmpFormsReadBottomUpThroughTheColourTable)
{
    // 24 bits, 2 x 2: rows bottom-up, padded to 4 bytes.
    cBmpFile bmp24;
    bmp24.width = 2;
    bmp24.height = 2;
    // Components are stored blue, green, red. The first 8 bytes are the bottom row, a red and a
    // green pixel (6 bytes) and 2 bytes of padding; blue and white follow as the top row, which is
    // why they come first in the expected grid.
    bmp24.data = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
    ASSERT_TRUE(ReadBytes(bmp24.Build()));
    EXPECT_EQ(Pixels(), (cGrid{{Pack565(0, 0, 255), Pack565(255, 255, 255)}, {Pack565(255, 0, 0), Pack565(0, 255, 0)}}));

    // 4 bits of odd width: the last byte gives only its high half.
    cBmpFile bmp4;
    bmp4.bits = 4;
    bmp4.width = 3;
    bmp4.height = 1;
    bmp4.colorsUsed = 2;
    bmp4.palette = {0, 0, 0, 0, 255, 255, 255, 0};
    // Three pixels take three half bytes: 0x10 gives 1 and 0, 0x1F gives 1. The leftover F must be
    // ignored, as it would point outside the table of two entries. The row is padded to 4 bytes.
    bmp4.data = {0x10, 0x1F, 0, 0};
    ASSERT_TRUE(ReadBytes(bmp4.Build()));
    EXPECT_EQ(Pixels(), (cGrid{{0xFFFF, 0, 0xFFFF}}));

    // 8 bits with a count of 0 reads 256 entries; with 2, two.
    for (uint32_t used : {0u, 2u}) {
        SCOPED_TRACE(used);
        cBmpFile bmp8;
        bmp8.bits = 8;
        bmp8.width = 2;
        bmp8.height = 1;
        bmp8.colorsUsed = used;
        // Table entries are four bytes, blue first, so a count of 0 means 1024 bytes here and a
        // count of 2 means 8. A reader that took 0 literally would find no blue in entry 1.
        bmp8.palette.assign((used == 0 ? 256 : used) * 4, 0);
        bmp8.palette[4] = 255;  // entry 1 is blue
        bmp8.data = {1, 0, 0, 0};
        ASSERT_TRUE(ReadBytes(bmp8.Build()));
        EXPECT_EQ(Pixels(), (cGrid{{Pack565(0, 0, 255), 0}}));
    }
    // Into an 8-bit buffer the indices stay indices.
    cBmpFile indices;
    indices.bits = 8;
    indices.width = 2;
    indices.colorsUsed = 1;
    indices.palette = {1, 2, 3, 0};
    // Indices 7 and 9 lie beyond the one-entry table, which shows that the table is not consulted
    // for an 8-bit buffer.
    indices.data = {7, 9, 0, 0};
    ASSERT_TRUE(ReadBytes(indices.Build(), kKXPixelFormat8Bit));
    EXPECT_EQ(Pixels(), (cGrid{{7, 9}}));
    // Into a 32-bit buffer: blue, green, red and 0xFF.
    bmp24.height = 1;
    // Width stays 2 from above, so the single row is 6 bytes plus 2 of padding. Bytes 1, 2, 3
    // become 0xFF030201, with blue in the lowest byte.
    bmp24.data = {1, 2, 3, 4, 5, 6, 0, 0};
    ASSERT_TRUE(ReadBytes(bmp24.Build(), kKXPixelFormat32));
    EXPECT_EQ(Pixels(), (cGrid{{0xFF030201, 0xFF060504}}));
}

// The BMP form finds the pixels where the codec library does: at the file
// header's offset, behind larger headers and behind a table of colours used.
TEST_F(ImageResourceTest, BmpFormReadsAsTheCodecReadsIt)
{
    // Builds a file two pixels wide in which header size, colour count and table bytes are set
    // independently, so the table may be longer than the count says.
    auto bmp = [](uint16_t bits, uint32_t headerSize, uint32_t used, cBytes palette, cBytes data) {
        cBmpFile b;
        b.bits = bits;
        b.width = 2;
        b.headerSize = headerSize;
        b.colorsUsed = used;
        b.palette = std::move(palette);
        b.data = std::move(data);
        return b.Build();
    };
    // A packed bitmap as a module stores it, behind the file header a module
    // bitmap record puts before it.
    auto moduleBitmap = [](const std::string& name) {
        const std::string dib = travonel_test::FixtureFileBytes(name);
        // The file header is 14 bytes: the two letters, the total size, a zero word and the offset
        // of the pixels. The offset is worked out by KXBitmapPixelOffset from the bitmap's own
        // header, since the stored bitmap carries none.
        cBytes b = {'B', 'M'};
        Put32(b, static_cast<uint32_t>(dib.size() + kKXBmpFileHeaderSize));
        Put32(b, 0);
        Put32(b, KXBitmapPixelOffset(reinterpret_cast<const uint8_t*>(dib.data()), uint32_t(dib.size())));
        b.insert(b.end(), dib.begin(), dib.end());
        return b;
    };
    // Two pixels as blue, green, red and 2 bytes of padding; 10, 20, 30 is therefore expected as
    // Pack565(30, 20, 10).
    const cBytes pixels24 = {10, 20, 30, 40, 50, 60, 0, 0};
    // Each case puts something between a 40-byte header and the pixels, or changes the header's
    // length. With 24 bits and two colours used, 8 bytes of 0xEE come first and would show up as
    // pixels if the offset were ignored. In the 8-bit gap case the count is 2 but 12 table bytes
    // are present, so computing the position from the count would land on the 9s.
    const struct {
        const char* name;
        cBytes file;
        cGrid expected;
    } cases[] = {
        {"24 bits behind colours used", bmp(24, 40, 2, cBytes(8, 0xEE), pixels24),
         {{Pack565(30, 20, 10), Pack565(60, 50, 40)}}},
        {"header of 108 bytes", bmp(24, 108, 0, {}, pixels24), {{Pack565(30, 20, 10), Pack565(60, 50, 40)}}},
        {"header of 124 bytes", bmp(24, 124, 0, {}, pixels24), {{Pack565(30, 20, 10), Pack565(60, 50, 40)}}},
        {"8 bits, a gap behind the table", bmp(8, 40, 2, {0, 0, 0, 0, 255, 0, 0, 0, 9, 9, 9, 9}, {1, 0, 0, 0}),
         {{Pack565(0, 0, 255), 0}}},
        {"module bitmap, 24 bits behind colours used", moduleBitmap("bitmap_24bit_with_colours_used.bin"),
         {{Pack565(0, 0, 0x18)}}},
        {"module bitmap, header of 41 bytes", moduleBitmap("bitmap_header_41_bytes.bin"), {{Pack565(0, 0, 8)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ReadBytes(c.file));
        EXPECT_EQ(Pixels(), c.expected);
        const travonel_test::cDecoded decoded = travonel_test::Decode(kImavexCodecBmp, c.file);
        ASSERT_TRUE(decoded.Ok());
        cGrid codec(decoded.info.height);
        // Bytes for each decoded pixel: 1 means an index into the decoder's palette, more means
        // the colour itself.
        const uint32_t step = decoded.info.depth / 8;
        for (int32_t y = 0; y < decoded.info.height; ++y) {
            for (int32_t x = 0; x < decoded.info.width; ++x) {
                // The decoded rows are packed without padding and run from the top, so a pixel's
                // position is y * width + x, times the step.
                const uint8_t* p = decoded.pixels.data() + (size_t(y) * decoded.info.width + x) * step;
                if (step == 1)
                    p = decoded.info.palette + 4 * *p;
                // Both kinds end as blue, green, red bytes and are packed to 16 bits, which makes
                // them comparable with what the resource read.
                codec[y].push_back(Pack565(p[2], p[1], p[0]));
            }
        }
        EXPECT_EQ(codec, c.expected);
    }
}

TEST_F(ImageResourceTest, MalformedRecordsAreRefused)
{
    // Two templates, this record and the one-pixel BMP below, are acceptable as they stand. Most
    // cases change one thing in a copy, so a refusal can be traced to that change.
    const cBytes good = RawRecord(1, 2, 2, 7, Words16({1, 2, 3, 4}));
    cBmpFile bmp;
    bmp.width = 1;
    bmp.data = {1, 2, 3, 0};
    // Works on a copy, so no case sees the change of another.
    auto bmpWith = [&](auto change) {
        cBmpFile b = bmp;
        change(b);
        return b.Build();
    };
    // Some cases sit right at a limit. The good record holds 8 bytes of pixels: a size field of
    // 100 runs past the record and one of 6 is below 2 * 2 * 2. For the huge image 0x10000 *
    // 0x10000 is 2^32, which is 0 in 32 bits, so a product computed that narrowly would seem to
    // fit. A compressed block of 2 bytes cannot even hold its length word.
    const struct {
        const char* name;
        // Header sizes 39 and 125 lie just outside the 40 and 124 read elsewhere in these tests.
        // The offset 56 falls inside the colour table: file header and info header end at 14 + 40
        // = 54, and one entry reaches to 58.
        cBytes record;
    } cases[] = {
        {"shorter than a form", cBytes{1, 0, 0}},
        {"unknown form", RawRecord(3, 2, 2, 7, Words16({1, 2, 3, 4}))},
        {"raw size field past the record", [&] { cBytes b = good; KXStoreLE32(b.data() + 4, 100); return b; }()},
        {"raw size below the image", [&] { cBytes b = good; KXStoreLE32(b.data() + 4, 6); return b; }()},
        {"raw rows cut short", cBytes(good.begin(), good.end() - 1)},
        {"4-bit code", RawRecord(1, 2, 2, 2, Words16({1, 2, 3, 4}))},
        {"unknown code", RawRecord(1, 2, 2, 20, Words16({1, 2, 3, 4}))},
        {"zero height", RawRecord(1, 2, 0, 7, Words16({1, 2}))},
        {"huge image", RawRecord(1, 0x10000, 0x10000, 7, Words16({1}))},
        {"compressed stream short of the image", RawRecord(2, 2, 2, 7, Block(Words16({1, 2, 3})))},
        {"compressed block cut", [&] { cBytes b = RawRecord(2, 2, 2, 7, Block(Words16({1, 2, 3, 4}))); b.pop_back(); return b; }()},
        {"compressed block of 2 bytes", RawRecord(2, 1, 1, 7, cBytes{1, 2})},
        {"pixel words short", [] { cBytes b; Put32(b, kKXImageFormPixelWords); Put32(b, 2); Put32(b, 2); Put32(b, 1); return b; }()},
        {"BMP compression 1", bmpWith([](cBmpFile& b) { b.compression = 1; })},
        {"BMP 1 bit", bmpWith([](cBmpFile& b) { b.bits = 1; })},
        {"BMP 16 bits", bmpWith([](cBmpFile& b) { b.bits = 16; })},
        {"BMP 32 bits", bmpWith([](cBmpFile& b) { b.bits = 32; b.data = {1, 2, 3, 4}; })},
        {"BMP colour count above 256", bmpWith([](cBmpFile& b) { b.bits = 8; b.colorsUsed = 300; })},
        {"BMP top-down", bmpWith([](cBmpFile& b) { b.height = -1; })},
        {"BMP rows cut short", [&] { cBytes b = bmp.Build(); b.pop_back(); return b; }()},
        {"BMP info header cut", cBytes{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0}},
        {"BMP header of 39 bytes", bmpWith([](cBmpFile& b) { b.headerSize = 39; })},
        {"BMP header of 125 bytes", bmpWith([](cBmpFile& b) { b.headerSize = 125; })},
        {"BMP pixels inside the colour table",
         bmpWith([](cBmpFile& b) { b.bits = 8; b.colorsUsed = 1; b.palette = {0, 0, 0, 0}; b.dataOffset = 56; })},
        {"BMP pixels past the record", bmpWith([](cBmpFile& b) { b.dataOffset = 0x10000; })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ReadBytes(c.record));
    }
    // The unchanged templates still read, also after all those failures on the same image.
    EXPECT_TRUE(ReadBytes(good));
    EXPECT_TRUE(ReadBytes(bmp.Build()));
    // An LZ block far too short for its 4096 x 4096 image makes no picture:
    // the buffer keeps the last one.
    ASSERT_TRUE(ReadBytes(good));
    // The header announces 4096 * 4096 * 2 bytes, 32 MiB, against a stream that unpacks to 8. The
    // width of 2 afterwards shows that the buffer was not resized before the failure was known.
    EXPECT_FALSE(ReadBytes(RawRecord(2, 4096, 4096, 7, Block(Words16({1, 2, 3, 4})))));
    EXPECT_EQ(mImage->Buffer()->GetWidth(), 2u);
}

TEST_F(ImageResourceTest, CompressedFormRoundTripsWithItsHeader)
{
    ASSERT_TRUE(ReadBytes(RawRecord(1, 3, 2, 7, Words16({0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666}))));
    cMemoryRecord written;
    ASSERT_TRUE(mImage->Write(&written, kKXImageFormCompressed));
    const cBytes& b = written.mBytes;
    ASSERT_GE(b.size(), 20u);
    EXPECT_EQ(KXLoadLE32(b.data()), 2u);
    // The size field and the block's own length word at offset 20 hold the same number, because
    // the block is all that follows the 20-byte header and its length counts itself.
    EXPECT_EQ(KXLoadLE32(b.data() + 4), b.size() - 20);
    EXPECT_EQ(KXLoadLE32(b.data() + 8), 3u);
    EXPECT_EQ(KXLoadLE32(b.data() + 12), 2u);
    EXPECT_EQ(KXLoadLE32(b.data() + 16), 7u);
    EXPECT_EQ(KXLoadLE32(b.data() + 20), b.size() - 20);
    // A fresh resource is used so that no pixels left in mImage can pass for a successful read. No
    // format is given, so the read depends on the code in the record.
    cKXImageResource* copy = new cKXImageResource;
    copy->AddRef();
    cMemoryRecord again(b);
    ASSERT_TRUE(copy->Read(&again, nullptr, 0));
    EXPECT_EQ(Grid(copy->Buffer()), (cGrid{{0x1111, 0x2222, 0x3333}, {0x4444, 0x5555, 0x6666}}));
    copy->Release();
    cMemoryRecord refused;
    // 7 is not one of the forms Write knows.
    EXPECT_FALSE(mImage->Write(&refused, 7));
}

TEST_F(ImageResourceTest, Bmp24FormIsAFileTheBmpReaderReads)
{
    // Pure red, 0xF800, comes back as 255, 0, 0 without rounding, so the bytes below can be exact.
    const uint16_t red = static_cast<uint16_t>(Pack565(255, 0, 0));
    ASSERT_TRUE(ReadBytes(RawRecord(1, 1, 1, 7, Words16({red}))));
    cMemoryRecord one;
    ASSERT_TRUE(mImage->Write(&one, kKXImageFormBMP24));
    // Total size 58 is 14 + 40 + 4: one pixel of 3 bytes is padded to a row of 4. The pixels start
    // at 54, and red is stored as 0, 0, 255.
    const cBytes expected = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
                             40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 4, 0, 0, 0,
                             0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                             0, 0, 255, 0};
    EXPECT_EQ(one.mBytes, expected);

    // The components are either zero or at their maximum, so they survive the way from 16 to 24
    // bits and back. Rows of three pixels are 9 bytes and need 3 more of padding, which tests the
    // writer's row length and, with two different rows, their order.
    ASSERT_TRUE(ReadBytes(RawRecord(1, 3, 2, 7, Words16({red, 0xFFFF, 0, 0x07E0, 0x001F, red}))));
    cMemoryRecord six;
    ASSERT_TRUE(mImage->Write(&six, kKXImageFormBMP24));
    const travonel_test::cDecoded decoded = travonel_test::Decode(kImavexCodecBmp, six.mBytes);
    ASSERT_TRUE(decoded.Ok());
    EXPECT_EQ(decoded.info.width, 3);
    EXPECT_EQ(decoded.info.height, 2);
    // Top row first, blue, green, red and the reader's opaque alpha.
    const cBytes pixels = {0, 0, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255,
                           0, 255, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255};
    EXPECT_EQ(decoded.pixels, pixels);
    // Read back through the BMP form.
    ASSERT_TRUE(ReadBytes(six.mBytes));
    EXPECT_EQ(Pixels(), (cGrid{{red, 0xFFFF, 0}, {0x07E0, 0x001F, red}}));
    // Only 16-bit buffers are written as BMP.
    ASSERT_TRUE(ReadBytes(RawRecord(1, 1, 1, 3, cBytes{5})));
    cMemoryRecord refused;
    EXPECT_FALSE(mImage->Write(&refused, kKXImageFormBMP24));
}

}  // namespace
