// The sprite segment over .DAT files built from the record format: pictures
// of every raw kind, the 8-bit kind and the packed kind in the display's
// layout with the magenta key, ReadImage into existing pictures, image
// infos, and records that lie.

#include "resources/kinds/sprite_segment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/files/byte_order.h"
#include "foundation/com/com_director.h"
#include "foundation/com/com_library.h"
#include "foundation/compression/lz_codec.h"
#include "graphics/display/display_system.h"
#include "graphics/display/graphics_director.h"
#include "graphics/sprites/rle_image.h"
#include "tests/graphics/pixel_buffer_fixture.h"
#include "tests/resources/dat_fixture.h"
#include "tests/support/fixture_file.h"
#include "tests/support/temp_folder.h"

namespace {

using travonel_test::cDatFixtureRecord;
using travonel_test::MakeDatFile;
using cGrid = std::vector<std::vector<uint32_t>>;
using cBytes = std::vector<uint8_t>;

constexpr uint16_t kMagenta565 = 0xF81F;

// A display of the 5:6:5 layout, as the segment asks it at Init.
class cTestDisplay : public cKXDisplaySystem {
public:
    // Fills the caller's object and returns the same pointer, so both ways of taking the answer
    // agree.
    cKXPixelFormat* GetPixelFormat(cKXPixelFormat* out) override
    {
        *out = cKXPixelFormat(kKXPixelFormat565);
        return out;
    }
    // Packs in the layout GetPixelFormat reports. Full red and blue without green then give
    // 0xF81F, the key colour the tests expect.
    bool RGBToPixelOut(uint16_t* out, uint8_t r, uint8_t g, uint8_t b) override
    {
        return KXPackRGBOut(kKXPixelFormat565, *out, r, g, b);
    }
};

void Put16(std::string& b, uint16_t v)
{
    b.push_back(static_cast<char>(v));
    b.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& b, uint32_t v)
{
    Put16(b, static_cast<uint16_t>(v));
    Put16(b, static_cast<uint16_t>(v >> 16));
}

// Puts the 16-byte header before the payload and checks nothing, so a test can state a size, kind
// or encoding that the payload contradicts.
std::string Record(uint8_t code, uint8_t encoding, uint32_t kind, uint32_t width, uint32_t height,
                   const std::string& payload)
{
    std::string r = {static_cast<char>(code), static_cast<char>(encoding), 0, 0};
    Put32(r, kind);
    Put32(r, width);
    Put32(r, height);
    return r + payload;
}

std::string Pixels(std::initializer_list<uint16_t> values)
{
    std::string b;
    for (uint16_t v : values)
        Put16(b, v);
    return b;
}

// Prefixes the compressed stream with a total that includes the field's own four bytes. The input
// is taken as plain bytes, which serves both 8-bit indices and whole run-length blocks.
std::string Packed(const void* data, size_t size)
{
    std::string stream(size * 10 / 9 + 1000, '\0');
    const int32_t n = WQLZCompress(data, static_cast<int32_t>(size), stream.data(), nullptr);
    stream.resize(static_cast<size_t>(n));
    std::string payload;
    Put32(payload, static_cast<uint32_t>(stream.size() + 4));
    return payload + stream;
}

// A run-length block of a grid of 16-bit pixels.
cBytes Block(const cGrid& grid, uint32_t code, uint16_t key)
{
    std::vector<uint16_t> pixels;
    for (const auto& row : grid)
        for (uint32_t v : row)
            pixels.push_back(static_cast<uint16_t>(v));
    // The first row sets the width, so the grid must have at least one row and all its rows must
    // be equally long.
    const uint32_t width = static_cast<uint32_t>(grid[0].size());
    // The pixels were flattened without padding, so the pitch is simply two bytes per pixel.
    cKXRLESource source{pixels.data(), width * 2, width, static_cast<uint32_t>(grid.size()), 16, code, key};
    cKXRLEImageData* data = nullptr;
    uint32_t size = 0;
    EXPECT_TRUE(KXEncodeRLEImageData(source, &data, &size));
    // The block is copied out before the encoder's allocation is given back, so callers hold plain
    // bytes and have nothing to free.
    cBytes out(KXRLEBytes(data), KXRLEBytes(data) + size);
    KXFreeRLEImageData(data);
    return out;
}

// Two layers: the grid is first encoded as a run-length block and the block is then compressed. A
// record with encoding 1 and the packed kind carries this form.
std::string PackedBlock(const cGrid& grid, uint32_t code, uint16_t key)
{
    const cBytes block = Block(grid, code, key);
    return Packed(block.data(), block.size());
}

// Keys of group 0x51, kept so their addresses can be passed.
const cKXResKey* ImageKey(uint32_t instance)
{
    static cKXResKey keys[16];
    keys[instance] = {kORBSpriteImageType, 0x51, instance};
    return &keys[instance];
}
const cKXResKey* InfoKey(uint32_t instance)
{
    // A separate array from the image keys, so an image and an info key of the same instance can
    // be in use together.
    static cKXResKey keys[16];
    keys[instance] = {kORBSpriteInfoType, 0x51, instance};
    return &keys[instance];
}

// Holds one segment at a time over a file in a temporary folder. A test calls Open or OpenOne,
// which replace the former segment, and the last one is released in TearDown.
class SpriteSegmentTest : public travonel_test::PixelBufferTest {
protected:
    void SetUp() override
    {
        PixelBufferTest::SetUp();
        ASSERT_TRUE(mFolder.Ok());
        // The library is set up before the two classes are added. They are the kinds of picture
        // the tests get back: plain buffers and run-length images.
        GetAppCOMDirector()->InitializeCOM(&mLibrary, cWQString(""));
        GetAppCOMDirector()->AddClass(kKXCLSIDBuffer, KXCreateBuffer, 0);
        GetAppCOMDirector()->AddClass(kKXCLSIDRLEImage, KXCreateRLEImageBuffer, 0);
        // The display is a member and not a heap object. This reference, held by the fixture,
        // keeps its count above zero when others release theirs.
        mDisplay.AddRef();
    }
    void TearDown() override
    {
        // The segment goes first, while the library and the base fixture it was used with still
        // exist. It is null when a test opened nothing or SetUp stopped early.
        if (mSegment != nullptr)
            mSegment->Release();
        GetAppCOMDirector()->ForgetCOMLibrary(&mLibrary);
        PixelBufferTest::TearDown();
    }

    // A segment over a file of the records.
    cORBDBSegmentSprite* Open(const std::vector<cDatFixtureRecord>& records)
    {
        // The former segment is released before its file is overwritten under the same name. A
        // pointer from an earlier call must not be used after this.
        if (mSegment != nullptr)
            mSegment->Release();
        mFolder.Write("sprites.DAT", MakeDatFile(records));
        mSegment = new cORBDBSegmentSprite(&mDisplay);
        // This is the fixture's only reference, so the count is 1 when a test gets the pointer.
        // The caller borrows it and does not release it.
        mSegment->AddRef();
        // The file has to be written by now, as Init is given its path. The 3 is the segment's ID,
        // which a test reads back.
        EXPECT_TRUE(mSegment->Init(3, cWQString(mFolder.Windows("sprites.DAT")), true));
        return mSegment;
    }
    cORBDBSegmentSprite* OpenOne(const std::string& record) { return Open({{*ImageKey(1), record}}); }

    // The pixels of a picture (a sprite image answers its key outside spans).
    static cGrid Grid(cKXBuffer* b)
    {
        // The size is taken from the picture and not from the record, so a picture of the wrong
        // size fails the comparison with the expected grid. Pixels are read only between Lock and
        // Unlock.
        cGrid rows(b->GetHeight());
        EXPECT_TRUE(b->Lock(kKXLockPixels));
        for (uint32_t y = 0; y < b->GetHeight(); ++y)
            for (uint32_t x = 0; x < b->GetWidth(); ++x)
                rows[y].push_back(b->GetPixel(static_cast<int32_t>(x), static_cast<int32_t>(y)));
        b->Unlock(kKXLockPixels);
        return rows;
    }
    static uint32_t Code(cKXBuffer* b)
    {
        cKXPixelFormat f;
        b->GetPixelFormatOut(&f);
        return f.code;
    }

    cTestTempFolder mFolder;
    cKXCOMLibrary mLibrary;
    cTestDisplay mDisplay;
    cORBDBSegmentSprite* mSegment = nullptr;
};

// Converts its own copy, so constants can be passed and the argument stays as it was.
uint16_t To565(uint16_t p555)
{
    KXConvertPixel(p555, kKXPixelFormat555, kKXPixelFormat565);
    return p555;
}

TEST_F(SpriteSegmentTest, OneObjectBehindBothInterfaces)
{
    cORBDBSegmentSprite* segment = Open({});
    EXPECT_EQ(segment->GetKeyColor(), kMagenta565);
    EXPECT_EQ(segment->GetDisplayFormatCode(), 7);
    cORBDBSegmentSpriteInterface* sprite = nullptr;
    ASSERT_TRUE(KXQuery(static_cast<cKXDBSegment*>(segment), kORBIIDDBSegmentSprite, &sprite));
    // The sprite interface lies at the very start of the object, so the addresses are equal even
    // without a cast that adjusts them. The base below is compared through static_cast, which
    // allows for an offset.
    EXPECT_EQ(static_cast<void*>(sprite), static_cast<void*>(segment));
    // A successful query adds a reference, and both interfaces share one count: 1 from Open, 2
    // after the first query, 3 after the second, and back to 1 after the two releases.
    EXPECT_EQ(segment->GetRefCount(), 2u);
    cKXDBSegment* base = nullptr;
    ASSERT_TRUE(KXQuery(sprite, kKXIIDDBSegment, &base));
    EXPECT_EQ(base, static_cast<cKXDBSegment*>(segment));
    EXPECT_EQ(segment->GetRefCount(), 3u);
    base->Release();
    sprite->Release();
    EXPECT_EQ(segment->GetRefCount(), 1u);
    // The segment still reads files as an indexed file does.
    EXPECT_EQ(segment->GetSegmentID(), 3u);
}

// The expected values are in the display's layout, so for a record of code 5 they are already
// converted.
struct cRawCase {
    const char* name;
    uint8_t code;
    uint32_t kind;
    uint32_t width, height;
    std::string payload;
    cGrid expected;
};

TEST_F(SpriteSegmentTest, RawKindsBecomeKeyedSpriteImagesInTheDisplayLayout)
{
    constexpr uint32_t K = kMagenta565;
    std::string runs;
    // The counts add up to 6 pixels, which fills both 3 x 2 by rows and 2 x 3 by columns without a
    // run crossing a line's end. That lets the row and column cases share one payload.
    for (auto [count, pixel] : {std::pair<int, uint16_t>{2, 0x1234}, {1, 0x4321}, {3, 0x0FF0}}) {
        runs.push_back(static_cast<char>(count));
        Put16(runs, pixel);
    }
    // Again six pixels: 0x1111, two of key, 0x2222, 0x3333, one of key. By rows of 3 that is
    // {0x1111, K, K} and {0x2222, 0x3333, K}; by columns of 3 the same lines stand upright.
    std::string keyRuns = Pixels({0x1111, kORBSpriteKeyEscape});
    keyRuns.push_back(2);
    keyRuns += Pixels({0x2222, 0x3333, kORBSpriteKeyEscape});
    keyRuns.push_back(1);
    // Two entries with 9 as the escape. The items 0, 9 2, 1, 1, 0 decode to 0x5555, two of key,
    // 0x6666 twice and 0x5555.
    std::string palette = {2, 9};
    palette += Pixels({0x5555, 0x6666});
    // Built from a list of characters, because a string literal taken as a C string would end at
    // the leading zero byte.
    palette += std::string{0, 9, 2, 1, 1, 0};
    // Cases of code 5 expect each stored pixel converted but the key as it is: the 5:5:5 palette
    // case still has plain K, since a key run writes the display's key and stores no pixel.
    const cRawCase cases[] = {
        {"pixels", 7, kORBSpriteKindPixels, 2, 2, Pixels({1, 2, 3, 4}), {{1, 2}, {3, 4}}},
        {"5:5:5 pixels converted after the copy", 5, kORBSpriteKindPixels, 2, 1, Pixels({0x7FFF, 0x0421}),
         {{To565(0x7FFF), To565(0x0421)}}},
        {"row runs", 7, kORBSpriteKindRowRuns, 3, 2, runs, {{0x1234, 0x1234, 0x4321}, {0x0FF0, 0x0FF0, 0x0FF0}}},
        {"column runs", 7, kORBSpriteKindColumnRuns, 2, 3, runs, {{0x1234, 0x0FF0}, {0x1234, 0x0FF0}, {0x4321, 0x0FF0}}},
        {"5:5:5 runs converted pixel by pixel", 5, kORBSpriteKindRowRuns, 3, 2, runs,
         {{To565(0x1234), To565(0x1234), To565(0x4321)}, {To565(0x0FF0), To565(0x0FF0), To565(0x0FF0)}}},
        {"row key runs", 7, kORBSpriteKindRowKeyRuns, 3, 2, keyRuns, {{0x1111, K, K}, {0x2222, 0x3333, K}}},
        {"column key runs", 7, kORBSpriteKindColumnKeyRuns, 2, 3, keyRuns, {{0x1111, 0x2222}, {K, 0x3333}, {K, K}}},
        {"palette rows", 7, kORBSpriteKindRowPalette, 3, 2, palette, {{0x5555, K, K}, {0x6666, 0x6666, 0x5555}}},
        {"palette columns", 5, kORBSpriteKindColumnPalette, 2, 3, palette,
         {{To565(0x5555), To565(0x6666)}, {K, To565(0x6666)}, {K, To565(0x5555)}}},
    };
    for (const cRawCase& c : cases) {
        SCOPED_TRACE(c.name);
        cORBDBSegmentSprite* segment = OpenOne(Record(c.code, 0, c.kind, c.width, c.height, c.payload));
        cKXBuffer* picture = nullptr;
        ASSERT_TRUE(segment->AcquireBuffer(&picture, ImageKey(1)));
        ASSERT_NE(picture, nullptr);
        // The record holds plain pixels or runs, yet the picture handed out is a run-length image
        // and not the buffer one might expect from decoding.
        EXPECT_NE(dynamic_cast<cKXRLEImage*>(picture), nullptr);
        EXPECT_EQ(Code(picture), 7u);
        uint32_t key = 0;
        EXPECT_TRUE(picture->GetColorKeyValue(&key));
        EXPECT_EQ(key, kMagenta565);
        EXPECT_EQ(Grid(picture), c.expected);
        // A successful AcquireBuffer leaves the caller with a reference, given back here before
        // the next round replaces the segment.
        picture->Release();
    }
}

TEST_F(SpriteSegmentTest, EightBitKindGivesAnEightBitBuffer)
{
    // One byte per pixel, row after row without padding, so 3 x 2 needs exactly 6 bytes once
    // unpacked.
    const std::string indices = "\x01\x02\x03\x04\x05\x06";
    cORBDBSegmentSprite* segment =
        OpenOne(Record(3, 0, kORBSpriteKind8Bit | kORBSpriteKindPacked, 3, 2, Packed(indices.data(), 6)));
    cKXBuffer* picture = nullptr;
    ASSERT_TRUE(segment->AcquireBuffer(&picture, ImageKey(1)));
    // Unlike the 16-bit kinds, this one yields a plain buffer, and the indices come back
    // unconverted.
    EXPECT_EQ(dynamic_cast<cKXRLEImage*>(picture), nullptr);
    EXPECT_EQ(picture->GetBitsPerPixel(), 8u);
    EXPECT_EQ(Grid(picture), (cGrid{{1, 2, 3}, {4, 5, 6}}));
    picture->Release();
}

TEST_F(SpriteSegmentTest, PackedRecordsBecomeSpriteImagesInTheDisplayLayout)
{
    // 0x7C1F is the block's key in 5:5:5. The grid starts with a pixel in one row and with the key
    // in the other, so spans at the edge and in the middle both occur.
    const cGrid pixels555 = {{0x7FFF, 0x7C1F, 0x0421}, {0x7C1F, 0x1234, 0x7C1F}};
    cORBDBSegmentSprite* segment =
        OpenOne(Record(5, 1, kORBSpriteKindPacked, 3, 2, PackedBlock(pixels555, 5, 0x7C1F)));
    cKXBuffer* picture = nullptr;
    ASSERT_TRUE(segment->AcquireBuffer(&picture, ImageKey(1)));
    auto* image = dynamic_cast<cKXRLEImage*>(picture);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Code(picture), 7u);
    const cGrid grid = Grid(picture);
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x)
            if (pixels555[y][x] != 0x7C1F) {
                // The expected value comes from KXConvertRLEPixel, the conversion for run-length
                // images, and not from To565. Key pixels are left out of the comparison because
                // the block stores no value for them.
                EXPECT_EQ(grid[y][x], KXConvertRLEPixel(static_cast<uint16_t>(pixels555[y][x]), 5)) << x << "," << y;
            }
    picture->Release();
}

TEST_F(SpriteSegmentTest, PackedRecordsThatDoNotHoldTogetherAreRefused)
{
    const cGrid grid = {{1, 2}, {3, 4}};
    const std::string good = PackedBlock(grid, 7, kMagenta565);
    cBytes block = Block(grid, 7, kMagenta565);
    // The size field at the start is raised by 8 and 8 zero bytes are added, so field and length
    // agree. Only a limit worked out from the image's dimensions can turn this block away.
    cBytes lyingSize = block;
    KXStoreLE32(lyingSize.data(), static_cast<uint32_t>(block.size() + 8));
    lyingSize.resize(block.size() + 8, 0);
    // The first three fail on kind or encoding with an intact payload. The width and height cases
    // pair a good 2 x 2 block with a header that says otherwise. The 36 characters unpack properly
    // but are no block. The last string is given its length of 8, since it contains zero bytes.
    const struct {
        const char* name;
        std::string record;
    } cases[] = {
        {"0x8000 set", Record(7, 1, 0x88000, 2, 2, good)},
        {"no packed flag", Record(7, 1, kORBSpriteKindRowRuns, 2, 2, good)},
        {"encoding 2", Record(7, 2, kORBSpriteKindPacked, 2, 2, good)},
        {"block of another width", Record(7, 1, kORBSpriteKindPacked, 3, 2, good)},
        {"block of another height", Record(7, 1, kORBSpriteKindPacked, 2, 1, good)},
        {"stream cut short", Record(7, 1, kORBSpriteKindPacked, 2, 2, good.substr(0, good.size() - 3))},
        {"block larger than its image can need", Record(7, 1, kORBSpriteKindPacked, 2, 2, Packed(lyingSize.data(), lyingSize.size()))},
        {"not a block", Record(7, 1, kORBSpriteKindPacked, 2, 2, Packed("0123456789abcdefghijklmnopqrstuvwxyz", 36))},
        {"header only", Record(7, 1, kORBSpriteKindPacked, 2, 2, "")},
        {"shorter than a header", std::string("\x07\x01\0\0\0\0\x08\0", 8)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cORBDBSegmentSprite* segment = OpenOne(c.record);
        // Starting from an address that is not null shows that a failed call clears the pointer
        // and does not just leave it as it was.
        cKXBuffer* picture = reinterpret_cast<cKXBuffer*>(0x1);
        EXPECT_FALSE(segment->AcquireBuffer(&picture, ImageKey(1)));
        EXPECT_EQ(picture, nullptr);
        // A destination sprite image keeps what it holds.
        cKXRLEImage destination;
        destination.AddRef();
        const cBytes kept = Block({{9}}, 7, kMagenta565);
        cBytes copy = kept;
        ASSERT_TRUE(destination.SetData(reinterpret_cast<cKXRLEImageData*>(copy.data()), false));
        // ReadImage answers true once a full header of 16 bytes could be read, even when the
        // payload is then refused. A caller can't take that as proof of a new image, so the old
        // contents are checked as well. Only the 8-byte record gives false.
        const bool readable = c.record.size() >= kORBSpriteHeaderSize;
        EXPECT_EQ(segment->ReadImage(&destination, ImageKey(1)), readable);
        EXPECT_EQ(destination.GetDataSize(), kept.size());
        EXPECT_EQ(destination.GetPixel(0, 0), 9u);
    }
}

TEST_F(SpriteSegmentTest, ReadImageDecodesIntoTheDestinationItIsGiven)
{
    std::string runs;
    runs.push_back(4);
    Put16(runs, 0x0ABC);
    const cGrid grid = {{1, 2}, {3, 4}};
    cORBDBSegmentSprite* segment = Open({{*ImageKey(1), Record(7, 0, kORBSpriteKindRowRuns, 2, 2, runs)},
                                         {*ImageKey(2), Record(7, 1, kORBSpriteKindPacked, 2, 2, PackedBlock(grid, 7, kMagenta565))},
                                         {*ImageKey(3), Record(7, 0, 0x40, 2, 2, runs)}});
    // The destination's size governs: four pixels of runs fill its first row.
    travonel_test::cHeldBuffer plain(Make(4, 2));
    Fill(plain.get(), 0x0001);
    EXPECT_TRUE(segment->ReadImage(plain.get(), ImageKey(1)));
    EXPECT_EQ(Grid(plain.get()), (cGrid{{0xABC, 0xABC, 0xABC, 0xABC}, {1, 1, 1, 1}}));
    // An unknown kind decodes nothing and still answers true.
    EXPECT_TRUE(segment->ReadImage(plain.get(), ImageKey(3)));
    EXPECT_EQ(Grid(plain.get())[1], (std::vector<uint32_t>{1, 1, 1, 1}));
    // A packed record needs a sprite image.
    EXPECT_FALSE(segment->ReadImage(plain.get(), ImageKey(2)));
    cKXRLEImage image;
    image.AddRef();
    EXPECT_TRUE(segment->ReadImage(&image, ImageKey(2)));
    // The image was empty before and has its 2 x 2 size from the block, unlike the plain buffer,
    // whose own size was kept.
    EXPECT_EQ(Grid(&image), grid);
    // No record, no read.
    EXPECT_FALSE(segment->ReadImage(plain.get(), ImageKey(9)));
    cKXBuffer* picture = reinterpret_cast<cKXBuffer*>(0x1);
    EXPECT_FALSE(segment->AcquireBuffer(&picture, ImageKey(9)));
    EXPECT_EQ(picture, nullptr);
}

TEST_F(SpriteSegmentTest, LargeRecordsReadWholeAndSmallOnesAfterThem)
{
    std::string big;
    // 30000 pixels, 60000 bytes of payload. The values step by 3 and wrap at 16 bits, so a part
    // read from the wrong place would give other numbers.
    for (uint32_t i = 0; i < 200 * 150; ++i)
        Put16(big, static_cast<uint16_t>(i * 3 + 1));
    cORBDBSegmentSprite* segment = Open({{*ImageKey(1), Record(7, 0, kORBSpriteKindPixels, 200, 150, big)},
                                         {*ImageKey(2), Record(7, 0, kORBSpriteKindPixels, 1, 1, Pixels({77}))}});
    // The second round reads the large record again after the small one, so both orders are
    // covered: small after large and large after small.
    for (int round = 0; round < 2; ++round) {
        cKXBuffer* picture = nullptr;
        ASSERT_TRUE(segment->AcquireBuffer(&picture, ImageKey(1)));
        const cGrid grid = Grid(picture);
        EXPECT_EQ(grid[0][0], 1u);
        // The last pixel has index 29999, which gives 89998, stored as 24462. Finding it shows the
        // record was read to its end.
        EXPECT_EQ(grid[149][199], static_cast<uint16_t>((149 * 200 + 199) * 3 + 1));
        picture->Release();
        ASSERT_TRUE(segment->AcquireBuffer(&picture, ImageKey(2)));
        EXPECT_EQ(Grid(picture), (cGrid{{77}}));
        picture->Release();
    }
}

TEST_F(SpriteSegmentTest, ImageInfosComeFromTheInfoRecord)
{
    // An info record is four 16-bit values, 8 bytes. The other record, "short", has 5 and is
    // refused below.
    std::string info = Pixels({3, 0xFFFF, 40, 7});
    cORBDBSegmentSprite* segment = Open({{*InfoKey(5), info}, {*InfoKey(6), "short"}});
    cORBImageInfo out;
    // Set to something other than 0 so that the check after the call shows the count being reset.
    out.useCount = 9;
    ASSERT_TRUE(segment->GetImageInfo(&out, InfoKey(5)));
    EXPECT_EQ(out.useCount, 0u);
    // Group and instance are taken from the key asked for, as the record holds only the four
    // values.
    EXPECT_EQ(out.group, 0x51u);
    EXPECT_EQ(out.instance, 5u);
    EXPECT_EQ(out.buffer, nullptr);
    EXPECT_EQ(out.values[0], 3);
    EXPECT_EQ(out.values[1], 0xFFFF);
    EXPECT_EQ(out.values[2], 40);
    EXPECT_EQ(out.values[3], 7);
    EXPECT_FALSE(segment->GetImageInfo(&out, InfoKey(6)));
    EXPECT_FALSE(segment->GetImageInfo(&out, InfoKey(7)));
}

// A picture is made only as large as its payload can describe, and the
// decoders never read past the payload.
TEST_F(SpriteSegmentTest, MalformedRawRecordsNeverReachPastTheirData)
{
    // One run of 255, the longest a count byte allows, in three bytes. The cases below turn on
    // that limit.
    const std::string oneRun = std::string("\xFF", 1) + Pixels({0x1234});
    const std::string twoRuns = oneRun + oneRun;
    // 19 bytes: one run for 8192 x 8192 pixels.
    const std::string hugeRuns = travonel_test::FixtureFileBytes("malformed/sprite_kind2_8192x8192_one_run.bin");
    // That is 16 bytes of header and 3 of one run. A row of 8192 needs at least 33 runs of 255, so
    // the image would need 270336 of them.
    ASSERT_EQ(hugeRuns.size(), 19u);
    // Six bytes of stream claiming 4096.
    const std::string shortStream("\x0A\0\0\0\x10\xFB\x00\x10\x00\xFC", 10);
    // What counts is how many runs a line needs at least, not what the counts say. A row of 256
    // needs two runs, so one is too few, while 255 fits. Runs stop at a line's end, so three
    // columns need three runs even though two could hold 510 pixels. Twelve bytes of 01 are four
    // runs for four rows and are accepted, although they write only 4 of the 16 pixels.
    const struct {
        const char* name;
        std::string record;
        bool acquired;
    } cases[] = {
        {"zero width", Record(7, 0, kORBSpriteKindPixels, 0, 4, Pixels({1})), false},
        {"huge image", Record(7, 0, kORBSpriteKindPixels, 0xFFFF, 0xFFFF, Pixels({1})), false},
        {"one run for 8192 x 8192", hugeRuns, false},
        {"pixels short of the image", Record(7, 0, kORBSpriteKindPixels, 4, 4, Pixels({1, 2, 3})), false},
        {"runs short of the image", Record(7, 0, kORBSpriteKindRowRuns, 4, 4, std::string("\x05\x01", 2)), false},
        {"one run for a row of 256", Record(7, 0, kORBSpriteKindRowRuns, 256, 1, oneRun), false},
        {"one run for a row of 255", Record(7, 0, kORBSpriteKindRowRuns, 255, 1, oneRun), true},
        {"two runs for two rows of 255", Record(7, 0, kORBSpriteKindRowRuns, 255, 2, twoRuns), true},
        {"two runs for three columns of 2", Record(7, 0, kORBSpriteKindColumnRuns, 3, 2, twoRuns), false},
        {"four runs that may fill four rows", Record(7, 0, kORBSpriteKindRowRuns, 4, 4, std::string(12, '\x01')), true},
        {"palette count past the data", Record(7, 0, kORBSpriteKindRowPalette, 4, 4, std::string("\xFF\x00\x01", 3)), false},
        {"unknown kind", Record(7, 0, 0x40, 2, 2, Pixels({1, 2, 3, 4})), false},
        {"8-bit stream of another size", Record(3, 0, kORBSpriteKind8Bit | kORBSpriteKindPacked, 2, 2, Packed("abc", 3)), false},
        {"8-bit size field past the data", Record(3, 0, kORBSpriteKind8Bit | kORBSpriteKindPacked, 2, 2, std::string("\x40\0\0\0", 4)), false},
        {"8-bit stream too short for its size", Record(3, 0, kORBSpriteKind8Bit | kORBSpriteKindPacked, 64, 64, shortStream),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cORBDBSegmentSprite* segment = OpenOne(c.record);
        cKXBuffer* picture = nullptr;
        EXPECT_EQ(segment->AcquireBuffer(&picture, ImageKey(1)), c.acquired);
        // The pointer has to agree with the answer in both directions: a picture when accepted,
        // and null when refused.
        EXPECT_EQ(picture != nullptr, c.acquired);
        if (picture != nullptr)
            picture->Release();
    }
}

}  // namespace
