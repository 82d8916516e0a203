// The sprite writer and the tools over whole sprite files: the kinds the
// size rules pick, round trips through the segment's decoders and the
// writer's own, header bytes, write back, statistics, scans over damaged
// files, the conversion to palette indices and the folder import.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/files/byte_order.h"
#include "foundation/com/com_director.h"
#include "foundation/com/com_library.h"
#include "foundation/compression/lz_codec.h"
#include "graphics/display/display_system.h"
#include "graphics/display/graphics_director.h"
#include "graphics/sprites/rle_image.h"
#include "resources/store/db_record.h"
#include "resources/kinds/image_buffer_loader.h"
#include "resources/kinds/image_resource.h"
#include "resources/kinds/sprite_segment.h"
#include "resources/kinds/sprite_tools.h"
#include "tests/graphics/memory_buffer.h"
#include "tests/graphics/pixel_buffer_fixture.h"
#include "tests/resources/dat_fixture.h"
#include "tests/support/fixture_file.h"
#include "tests/support/temp_folder.h"

namespace {

using travonel_test::cDatFixtureRecord;
using travonel_test::cHeldBuffer;
using travonel_test::MakeDatFile;
using cBytes = std::vector<uint8_t>;
using cPixelRule = uint32_t (*)(uint32_t x, uint32_t y);

// Full red and blue with no green. A pixel of this value has to come back as transparent from a
// packed sprite.
constexpr uint16_t kMagenta565 = 0xF81F;

// Reports 5:6:5 whatever the machine's real screen uses, so the expected pixel values below hold
// everywhere.
class cTestDisplay : public cKXDisplaySystem {
public:
    cKXPixelFormat* GetPixelFormat(cKXPixelFormat* out) override
    {
        *out = cKXPixelFormat(kKXPixelFormat565);
        return out;
    }
    bool RGBToPixelOut(uint16_t* out, uint8_t r, uint8_t g, uint8_t b) override
    {
        return KXPackRGBOut(kKXPixelFormat565, *out, r, g, b);
    }
};

// Pictures the size rules tell apart.
uint32_t Noise(uint32_t x, uint32_t y);
// Neighbours vary as in noise, yet the palette has three entries. At 40 x 30 a palette block is 1
// + 3 x 2 + 1200 = 1207 bytes before compression, against 2400 bytes of pixels.
uint32_t FewColours(uint32_t x, uint32_t y)
{
    static constexpr uint32_t kColours[] = {0x1234, 0x0F0F, 0x7001};
    return kColours[Noise(x, y) % 3];
}
// Depends on the position alone, so the same picture can be painted twice and failures repeat. The
// products wrap at 32 bits, which is defined for unsigned values, and the mask keeps one 16-bit
// pixel.
uint32_t Noise(uint32_t x, uint32_t y)
{
    uint32_t v = (x * 7919u + y * 104729u) ^ 0x9E3779B9u;
    v ^= v >> 15;
    v *= 0x2C1B3C6Du;
    v ^= v >> 12;
    v *= 0x297A2D39u;
    return (v ^ (v >> 15)) & 0xFFFF;
}
// Many colours in repeated rows: packs well but has no small palette.
uint32_t RepeatedRows(uint32_t x, uint32_t) { return x * 3 + 1; }

const cKXResKey kImage{kORBSpriteImageType, 0x51, 1};

// Gives each test a temporary folder and a segment, mSegment, open on a new out.DAT. Further
// segments come from Bind, and the fixture owns them all until TearDown.
class SpriteWriterTest : public travonel_test::PixelBufferTest {
protected:
    void SetUp() override
    {
        PixelBufferTest::SetUp();
        ASSERT_TRUE(mFolder.Ok());
        // The classes are registered before a segment is made, so that buffers, run-length images
        // and the image loader can be created by class id during the tests.
        GetAppCOMDirector()->InitializeCOM(&mLibrary, cWQString(""));
        GetAppCOMDirector()->AddClass(kKXCLSIDBuffer, KXCreateBuffer, 0);
        GetAppCOMDirector()->AddClass(kKXCLSIDRLEImage, KXCreateRLEImageBuffer, 0);
        GetAppCOMDirector()->AddClass(kKXCLSIDImageBufferLoader, KXCreateImageBufferLoader, 0);
        // This reference is not given back: the display is a member of the fixture, so it ends
        // with the fixture and not when a count reaches zero.
        mDisplay.AddRef();
        mSegment = Bind("out.DAT");
        ASSERT_TRUE(mSegment->CreateFile(cWQString(mFolder.Windows("out.DAT"))));
    }
    void TearDown() override
    {
        // Segments are released first, while the library and the base fixture they were made under
        // are still in place.
        for (cORBDBSegmentSprite* s : mSegments)
            s->Release();
        GetAppCOMDirector()->ForgetCOMLibrary(&mLibrary);
        PixelBufferTest::TearDown();
    }

    // The pointer returned is borrowed: mSegments holds the reference and TearDown drops it, so
    // callers must not release it. The file need not exist yet, as SetUp creates out.DAT only
    // after binding it.
    cORBDBSegmentSprite* Bind(const std::string& name)
    {
        auto* segment = new cORBDBSegmentSprite(&mDisplay);
        segment->AddRef();
        mSegments.push_back(segment);
        // EXPECT and not ASSERT, because a fatal ASSERT returns without a value and does not
        // compile in a function that has one to return.
        EXPECT_TRUE(segment->Init(3, cWQString(mFolder.Windows(name)), true));
        return segment;
    }

    // The tests pass the result straight to a cHeldBuffer, which looks after its reference.
    static cKXBufferW95* Picture(uint32_t width, uint32_t height, uint32_t code, cPixelRule rule)
    {
        cKXBufferW95* b = Make(width, height, code);
        Paint(b, rule);
        return b;
    }

    // Writes the picture (the writer takes a reference of its own).
    bool Write(cKXBuffer* picture, uint32_t target = 1, bool eightBit = false, const cKXResKey& key = kImage)
    {
        // WriteImage uses up the reference it is passed, on a refusal too. The extra one keeps the
        // picture alive for comparing afterwards. With the default target a 5:6:5 picture is
        // stored as 5:6:5.
        picture->AddRef();
        return mSegment->WriteImage(picture, mSegment, &key, target, eightBit);
    }

    // Reads the stored bytes past the image decoders, header included. A record that cannot be
    // opened or measured gives an empty vector, so a byte comparison fails in the test itself.
    cBytes RecordBytes(const cKXResKey& key = kImage)
    {
        cKXInterface* handle = nullptr;
        cBytes bytes;
        if (!mSegment->OpenRecord(&key, &handle))
            return bytes;
        cKXDBRecordRaw* raw = nullptr;
        uint32_t size = 0;
        if (KXQuery(handle, kKXIIDDBRecordRaw, &raw) && raw->GetSize(&size)) {
            bytes.resize(size);
            // An empty record is not read, since data() of an empty vector may be null.
            EXPECT_TRUE(size == 0 || raw->Read(bytes.data(), size));
        }
        // The raw interface is a second reference on the open record, so it goes before the handle
        // is closed.
        if (raw != nullptr)
            raw->Release();
        mSegment->CloseRecord(&handle);
        return bytes;
    }

    // A record whose header cannot be read fails the test here, but the test runs on, as EXPECT
    // does not stop it.
    static cORBSpriteHeader HeaderOf(const cBytes& record)
    {
        cORBSpriteHeader header;
        EXPECT_TRUE(ORBReadSpriteHeader(record.data(), record.size(), &header));
        return header;
    }

    // Every pixel of two 16-bit pictures of one size.
    static std::vector<uint16_t> Pixels(cKXBuffer* b)
    {
        // Rows are joined without the padding of the pitch, so buffers with different pitches
        // compare equal when their pixels do. One-byte pixels are widened to 16 bits to share the
        // vector type.
        const auto image = Snapshot(b);
        std::vector<uint16_t> out;
        for (int64_t y = 0; y < image.height; ++y)
            for (int64_t x = 0; x < image.width; ++x)
                out.push_back(image.bytesPerPixel == 2 ? image.At16(x, y)
                                                       : image.bytes[static_cast<size_t>(y * image.pitch + x)]);
        return out;
    }

    cTestTempFolder mFolder;
    cKXCOMLibrary mLibrary;
    cTestDisplay mDisplay;
    std::vector<cORBDBSegmentSprite*> mSegments;
    cORBDBSegmentSprite* mSegment = nullptr;
};

TEST_F(SpriteWriterTest, SizeRulesPickTheKind)
{
    const struct {
        const char* name;
        cPixelRule rule;
        uint32_t width;
        uint32_t height;
        uint32_t kind;
    } cases[] = {
        {"few colours", FewColours, 40, 30, kORBSpriteKindPackedPalette},
        {"noise", Noise, 16, 16, kORBSpriteKindPixels},
        {"many colours in repeated rows", RepeatedRows, 300, 8, kORBSpriteKindPacked16},
        {"too small to pay for a palette", FewColours, 2, 2, kORBSpriteKindPixels},
    };
    // Pack is on after construction and would turn these pictures into packed sprite blocks; with
    // it off the sizes decide.
    mSegment->SetPack(false);
    for (const auto& c : cases) {
        cHeldBuffer picture(Picture(c.width, c.height, kKXPixelFormat565, c.rule));
        ASSERT_TRUE(Write(picture.get())) << c.name;
        const cBytes record = RecordBytes();
        const cORBSpriteHeader header = HeaderOf(record);
        EXPECT_EQ(header.kind, c.kind) << c.name;
        EXPECT_EQ(header.encoding, kORBSpriteEncodingRaw) << c.name;
        EXPECT_EQ(header.formatCode, kKXPixelFormat565) << c.name;
        EXPECT_EQ(header.width, c.width);
        EXPECT_EQ(header.height, c.height);
        // Each kind reads back through its own decoder.
        cHeldBuffer back(Make(c.width, c.height, kKXPixelFormat565));
        const uint8_t* payload = record.data() + kORBSpriteHeaderSize;
        const size_t size = record.size() - kORBSpriteHeaderSize;
        // ReadImage succeeds on the palette and packed 16-bit kinds without storing a pixel, so
        // these two go to their decoders directly. Only plain pixels can be checked through the
        // segment.
        if (c.kind == kORBSpriteKindPackedPalette)
            EXPECT_TRUE(ORBDecodeSpritePackedPalette(header, payload, size, back.get())) << c.name;
        else if (c.kind == kORBSpriteKindPacked16)
            EXPECT_TRUE(ORBDecodeSpritePacked16(header, payload, size, back.get())) << c.name;
        else
            EXPECT_TRUE(mSegment->ReadImage(back.get(), &kImage)) << c.name;
        EXPECT_EQ(Pixels(back.get()), Pixels(picture.get())) << c.name;
        // The passes share one key, so the record is removed before the next picture is written.
        ASSERT_TRUE(mSegment->DeleteRecord(&kImage));
    }
}

// Fixes how ReadImage treats the two kinds that the size rules add: it reports success and leaves
// the destination alone.
TEST_F(SpriteWriterTest, TheDispatchDecodesNothingOfTheWritersOwnKinds)
{
    mSegment->SetPack(false);
    for (cPixelRule rule : {FewColours, RepeatedRows}) {
        cHeldBuffer picture(Picture(300, 8, kKXPixelFormat565, rule));
        ASSERT_TRUE(Write(picture.get()));
        const uint32_t kind = HeaderOf(RecordBytes()).kind;
        EXPECT_TRUE(kind == kORBSpriteKindPackedPalette || kind == kORBSpriteKindPacked16) << kind;
        // Filled with noise beforehand, because a stray write could go unnoticed in a blank
        // picture.
        cHeldBuffer destination(Picture(300, 8, kKXPixelFormat565, Noise));
        const auto before = Pixels(destination.get());
        // Success here does not mean that pixels were stored, so the picture itself is compared
        // next.
        EXPECT_TRUE(mSegment->ReadImage(destination.get(), &kImage));
        EXPECT_EQ(Pixels(destination.get()), before);
        ASSERT_TRUE(mSegment->DeleteRecord(&kImage));
    }
}

TEST_F(SpriteWriterTest, PackedAndEightBitPicturesReadBackThroughTheDispatch)
{
    // Pack is set from construction: a 16-bit picture becomes a packed
    // sprite block with encoding byte 1.
    EXPECT_TRUE(mSegment->GetPack());
    // The mask 0xF7DE clears the lowest bit of red, green and blue. Magenta has the lowest red and
    // blue bits set, so no noise pixel can turn transparent by chance.
    cHeldBuffer picture(Picture(9, 5, kKXPixelFormat565, [](uint32_t x, uint32_t y) {
        return (x + y) % 4 == 0 ? uint32_t{kMagenta565} : Noise(x, y) & 0xF7DE;
    }));
    ASSERT_TRUE(Write(picture.get()));
    const cBytes record = RecordBytes();
    const cORBSpriteHeader header = HeaderOf(record);
    EXPECT_EQ(header.kind, kORBSpriteKindPacked);
    EXPECT_EQ(header.encoding, kORBSpriteEncodingPacked);
    // The payload opens with its own length, and that length counts its four bytes too.
    EXPECT_EQ(KXLoadLE32(record.data() + kORBSpriteHeaderSize), record.size() - kORBSpriteHeaderSize);
    cKXBuffer* image = nullptr;
    ASSERT_TRUE(mSegment->AcquireBuffer(&image, &kImage));
    // A packed record comes back as a run-length image and not as a plain buffer, so transparency
    // can be asked for by position.
    ASSERT_NE(dynamic_cast<cKXRLEImage*>(image), nullptr);
    const auto source = Pixels(picture.get());
    ASSERT_TRUE(image->Lock(kKXLockPixels));
    // Walks the 9-wide picture by a flat index: 12 is x = 3, y = 1, whose sum 4 makes it magenta,
    // while 13 is x = 4, y = 1 and opaque.
    for (uint32_t i = 0; i < source.size(); ++i) {
        const int32_t x = static_cast<int32_t>(i % 9);
        const int32_t y = static_cast<int32_t>(i / 9);
        EXPECT_EQ(image->IsTransparentAt(x, y), source[i] == kMagenta565) << i;
        // The colour is compared for opaque pixels only; for the others transparency is the whole
        // result.
        if (source[i] != kMagenta565) {
            EXPECT_EQ(image->GetPixel(x, y), source[i]) << i;
        }
    }
    image->Unlock(kKXLockPixels);
    image->Release();

    cHeldBuffer indices(Make(7, 3, kKXPixelFormat8Bit));
    ASSERT_TRUE(indices->Lock(kKXLockPixels));
    // The values reach 6 x 31 + 2 = 188, so they fit a byte, and all 21 differ. A shifted or
    // swapped row would show.
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 7; ++x)
            static_cast<uint8_t*>(indices->GetBits())[y * indices->GetPitch() + x] = static_cast<uint8_t>(x * 31 + y);
    indices->Unlock(kKXLockPixels);
    // A second instance, because the 16-bit record stays in the file under kImage.
    const cKXResKey eightKey{kORBSpriteImageType, 0x51, 2};
    ASSERT_TRUE(Write(indices.get(), 1, true, eightKey));
    const cORBSpriteHeader eight = HeaderOf(RecordBytes(eightKey));
    EXPECT_EQ(eight.kind, kORBSpriteKind8BitPacked);
    // For 8-bit pictures the packing shows in the kind alone: the encoding byte stays raw although
    // pack is still set.
    EXPECT_EQ(eight.encoding, kORBSpriteEncodingRaw);
    EXPECT_EQ(eight.formatCode, kKXPixelFormat8Bit);
    cKXBuffer* back = nullptr;
    ASSERT_TRUE(mSegment->AcquireBuffer(&back, &eightKey));
    EXPECT_EQ(Pixels(back), Pixels(indices.get()));
    back->Release();

    // A picture of the wrong depth for the flag is refused (and released).
    EXPECT_FALSE(Write(indices.get(), 1, false, eightKey));
    EXPECT_FALSE(Write(picture.get(), 1, true, eightKey));
    // Calls the segment directly, because Write would add a reference through the null pointer.
    EXPECT_FALSE(mSegment->WriteImage(nullptr, mSegment, &kImage, 1, false));
}

// Pins the layout on disk: format code in byte 0, encoding in byte 1, then kind, width and height
// as little-endian 32-bit values at 4, 8 and 12. A change here makes existing files unreadable.
TEST_F(SpriteWriterTest, HeaderBytesAreFixed)
{
    mSegment->SetPack(false);
    // Two pixels, 0xA1B2 and 0xA1B3. Their unequal bytes show the order: each is stored low byte
    // first, as B2 A1 and B3 A1.
    cHeldBuffer picture(Picture(2, 1, kKXPixelFormat565, [](uint32_t x, uint32_t) { return 0xA1B2u + x; }));
    ASSERT_TRUE(Write(picture.get()));
    const cBytes plain = {7, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0xB2, 0xA1, 0xB3, 0xA1};
    EXPECT_EQ(RecordBytes(), plain);

    mSegment->SetPack(true);
    const cKXResKey packedKey{kORBSpriteImageType, 0x51, 2};
    ASSERT_TRUE(Write(picture.get(), 1, false, packedKey));
    const cBytes packed = RecordBytes(packedKey);
    ASSERT_GT(packed.size(), 20u);
    // Only the first 16 bytes are compared as a block. The kind reads 0, 0, 8, 0, that is
    // 0x00080000, and the encoding byte is now 1.
    EXPECT_EQ(cBytes(packed.begin(), packed.begin() + 16),
              (cBytes{7, 1, 0, 0, 0, 0, 8, 0, 2, 0, 0, 0, 1, 0, 0, 0}));
    // Bytes 16 to 19 hold the payload length, which depends on the compressed size and is left
    // out. The stream starts at byte 20, and its first two bytes are fixed.
    EXPECT_EQ(packed[20], 0x10);
    EXPECT_EQ(packed[21], 0xFB);
}

// The format code in the header must name the layout the pixels were converted to, not the one
// they came from; a reader relies on it to choose the conversion.
TEST_F(SpriteWriterTest, ConvertedPixelsAreLabelledWithTheirLayout)
{
    mSegment->SetPack(false);
    // A 5:5:5 source on plain memory (the display's buffers are 5:6:5).
    auto* picture = new travonel_test::cMemoryBuffer(16, 16, kKXPixelFormat555);
    picture->AddRef();
    // 5:5:5 uses 15 bits, so the top bit of the noise is cleared.
    Paint(picture, [](uint32_t x, uint32_t y) { return Noise(x, y) & 0x7FFF; });
    // Copied before the write, since the picture is released before the comparison.
    const auto source = Pixels(picture);
    ASSERT_TRUE(Write(picture, kKXPixelFormat565));
    picture->Release();
    const cBytes record = RecordBytes();
    const cORBSpriteHeader header = HeaderOf(record);
    ASSERT_EQ(header.kind, kORBSpriteKindPixels);
    EXPECT_EQ(header.formatCode, kKXPixelFormat565);
    for (size_t i = 0; i < source.size(); ++i) {
        uint16_t expected = source[i];
        // Converts in place, so expected starts as the source pixel and ends as the stored one.
        KXConvertPixel(expected, kKXPixelFormat555, kKXPixelFormat565);
        EXPECT_EQ(KXLoadLE16(record.data() + kORBSpriteHeaderSize + 2 * i), expected) << i;
    }
    // Read into a 5:6:5 picture they need no conversion.
    cHeldBuffer back(Make(16, 16, kKXPixelFormat565));
    ASSERT_TRUE(mSegment->ReadImage(back.get(), &kImage));
    const auto read = Pixels(back.get());
    for (size_t i = 0; i < read.size(); ++i)
        ASSERT_EQ(read[i], KXLoadLE16(record.data() + kORBSpriteHeaderSize + 2 * i)) << i;
}

// With write back on and pack off, the source picture takes on what can be read from the record
// just written. Callers must then expect the pixels they passed in to change.
TEST_F(SpriteWriterTest, WriteBackCopiesOnlyWhatDecoded)
{
    mSegment->SetPack(false);
    mSegment->SetWriteBack(true);
    // Plain rows stored as 5:5:5: the 5:6:5 source afterwards shows what
    // the record keeps of it (the lowest green bit is gone).
    cHeldBuffer noise(Picture(16, 16, kKXPixelFormat565, Noise));
    const auto source = Pixels(noise.get());
    ASSERT_TRUE(Write(noise.get(), kKXPixelFormat555));
    const cORBSpriteHeader header = HeaderOf(RecordBytes());
    ASSERT_EQ(header.kind, kORBSpriteKindPixels);
    EXPECT_EQ(header.formatCode, kKXPixelFormat555);
    const auto after = Pixels(noise.get());
    size_t changed = 0;
    for (size_t i = 0; i < after.size(); ++i) {
        uint16_t expected = source[i];
        // Follows one pixel out and back: 5:6:5 to 5:5:5 as it is stored, then to 5:6:5 again as
        // it is read. A pixel of 0x0020, with just the lowest green bit set, comes back as 0.
        KXConvertPixel(expected, kKXPixelFormat565, kKXPixelFormat555);
        KXConvertPixel(expected, kKXPixelFormat555, kKXPixelFormat565);
        ASSERT_EQ(after[i], expected) << i;
        changed += after[i] != source[i];
    }
    // Guards against an empty proof: if no pixel had lost a bit, the loop above would pass without
    // any write back.
    EXPECT_GT(changed, 0u);

    // A palette record the dispatch cannot decode leaves the source alone.
    ASSERT_TRUE(mSegment->DeleteRecord(&kImage));
    cHeldBuffer few(Picture(40, 30, kKXPixelFormat565, FewColours));
    const auto before = Pixels(few.get());
    ASSERT_TRUE(Write(few.get()));
    ASSERT_EQ(HeaderOf(RecordBytes()).kind, kORBSpriteKindPackedPalette);
    EXPECT_EQ(Pixels(few.get()), before);

    // With pack set nothing is written back.
    ASSERT_TRUE(mSegment->DeleteRecord(&kImage));
    mSegment->SetPack(true);
    cHeldBuffer packed(Picture(16, 16, kKXPixelFormat565, Noise));
    const auto packedBefore = Pixels(packed.get());
    // Uses the 5:5:5 target again, so that a write back would drop green bits and be seen.
    ASSERT_TRUE(Write(packed.get(), kKXPixelFormat555));
    EXPECT_EQ(Pixels(packed.get()), packedBefore);
}

// The totals cover all four writes, while the slots per kind cover only those that the size rules
// chose. Each size is followed both before encoding and as stored.
TEST_F(SpriteWriterTest, StatisticsSumEveryRecordByKind)
{
    mSegment->SetPack(false);
    const struct {
        cPixelRule rule;
        uint32_t width;
        uint32_t height;
        bool pack;
    } writes[] = {{Noise, 16, 16, false}, {FewColours, 40, 30, false}, {FewColours, 40, 30, false},
                  {Noise, 8, 8, true}};
    // Expected payload bytes: plain pixels in 0, palette records in 1, packed sprites in 2.
    uint64_t stored[3] = {0, 0, 0};
    uint32_t instance = 10;
    for (const auto& w : writes) {
        mSegment->SetPack(w.pack);
        cHeldBuffer picture(Picture(w.width, w.height, kKXPixelFormat565, w.rule));
        // A new instance for each write keeps all four records in the file at once.
        const cKXResKey key{kORBSpriteImageType, 0x51, instance++};
        ASSERT_TRUE(Write(picture.get(), 1, false, key));
        const cBytes record = RecordBytes(key);
        // Pack is looked at first because a packed sprite has no slot, and its -1 would otherwise
        // count as a palette record.
        const int slot = w.pack ? 2 : ORBSpriteWriterKindSlot(HeaderOf(record).kind) == 0 ? 0 : 1;
        // The 16-byte header is not part of the stored figure.
        stored[slot] += record.size() - kORBSpriteHeaderSize;
    }
    const cORBSpriteWriterStats& stats = mSegment->GetWriterStats();
    EXPECT_EQ(stats.kinds[0].records, 1u);
    EXPECT_EQ(stats.kinds[0].unencoded, 16u * 16 * 2);
    EXPECT_EQ(stats.kinds[0].stored, stored[0]);
    EXPECT_EQ(stats.kinds[8].records, 2u);
    EXPECT_EQ(stats.kinds[8].unencoded, 2u * 40 * 30 * 2);
    EXPECT_EQ(stats.kinds[8].stored, stored[1]);
    EXPECT_EQ(stats.kinds[7].records, 0u);
    EXPECT_EQ(stats.total.records, 4u);
    // 512 for the noise, twice 2400 for the palette pictures and 128 for the packed one make 5440.
    // The packed picture appears in this total only.
    EXPECT_EQ(stats.total.unencoded, 16u * 16 * 2 + 2u * 40 * 30 * 2 + 8u * 8 * 2);
    EXPECT_EQ(stats.total.stored, stored[0] + stored[1] + stored[2]);

    // The slot number indexes kinds, so -1 has to be caught before it is used as an index.
    EXPECT_EQ(ORBSpriteWriterKindSlot(0x100), 6);
    EXPECT_EQ(ORBSpriteWriterKindSlot(0x8001), 7);
    EXPECT_EQ(ORBSpriteWriterKindSlot(0xC002), 8);
    EXPECT_EQ(ORBSpriteWriterKindSlot(kORBSpriteKindPacked), -1);
}

// Builds a payload as the two decoders expect it: a little-endian length that counts itself, then
// the compressed stream. A stream of 20 bytes is stored behind the value 24.
std::string PackedString(const cBytes& data)
{
    // Leaves room for data that grows when compressed: 9 bytes of input get a 1010-byte buffer.
    cBytes stream(data.size() * 10 / 9 + 1000);
    const int32_t n = WQLZCompress(data.data(), static_cast<int32_t>(data.size()), stream.data(), nullptr);
    std::string out(4, '\0');
    KXStoreLE32(reinterpret_cast<uint8_t*>(out.data()), static_cast<uint32_t>(n + 4));
    out.append(reinterpret_cast<const char*>(stream.data()), static_cast<size_t>(n));
    return out;
}

// Each bad payload breaks one rule and must be refused with the destination untouched. Good
// payloads follow, to show that the same headers and buffers do work.
TEST_F(SpriteWriterTest, WritersOwnDecodersRefuseMalformedPayloads)
{
    const cORBSpriteHeader header{kKXPixelFormat565, 0, kORBSpriteKindPackedPalette, 2, 2};
    // Two colours, 0x1111 and 0x2222, behind their count, then one index for each of the four
    // pixels: 9 bytes.
    const cBytes palette = {2, 0x11, 0x11, 0x22, 0x22, 0, 1, 1, 0};
    cBytes badIndex = palette;
    // The bad index belongs to the last pixel. A decoder that stored pixels while still checking
    // would have changed three by then, and the comparison below would catch it.
    badIndex[8] = 2;
    cBytes shortBlock(palette.begin(), palette.end() - 1);
    cBytes countTooLarge = palette;
    // Three colours and four indices would need 1 + 6 + 4 = 11 bytes, but the block has 9.
    countTooLarge[0] = 3;
    std::string lyingSize = PackedString(palette);
    // Claims one byte more than the payload has; the stream itself is left whole.
    KXStoreLE32(reinterpret_cast<uint8_t*>(lyingSize.data()), static_cast<uint32_t>(lyingSize.size() + 1));
    std::string truncated = PackedString(palette);
    truncated.resize(truncated.size() - 2);
    // The length is corrected after the cut, so that the broken stream is what gets refused and
    // not a wrong length.
    KXStoreLE32(reinterpret_cast<uint8_t*>(truncated.data()), static_cast<uint32_t>(truncated.size()));
    const struct {
        const char* name;
        std::string payload;
    } palettes[] = {
        {"index beyond the palette", PackedString(badIndex)},
        {"block shorter than the picture", PackedString(shortBlock)},
        {"palette count beyond the block", PackedString(countTooLarge)},
        {"total size beyond the payload", lyingSize},
        {"stream cut short", truncated},
        {"no total size", std::string("\x02\x00", 2)},
        {"empty", std::string()},
    };
    cHeldBuffer destination(Picture(2, 2, kKXPixelFormat565, Noise));
    const auto before = Pixels(destination.get());
    for (const auto& c : palettes) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.payload.data());
        EXPECT_FALSE(ORBDecodeSpritePackedPalette(header, bytes, c.payload.size(), destination.get())) << c.name;
        EXPECT_EQ(Pixels(destination.get()), before) << c.name;
    }
    const std::string good = PackedString(palette);
    const auto* goodBytes = reinterpret_cast<const uint8_t*>(good.data());
    // One column wider than the header says. Both decoders refuse a destination of another size,
    // even with a good payload.
    cHeldBuffer wrongSize(Make(3, 2, kKXPixelFormat565));
    EXPECT_FALSE(ORBDecodeSpritePackedPalette(header, goodBytes, good.size(), wrongSize.get()));
    ASSERT_TRUE(ORBDecodeSpritePackedPalette(header, goodBytes, good.size(), destination.get()));
    EXPECT_EQ(Pixels(destination.get()), (std::vector<uint16_t>{0x1111, 0x2222, 0x2222, 0x1111}));

    // Kind 0x8000: exactly width x height x 2 bytes, or nothing.
    const cORBSpriteHeader rowsHeader{kKXPixelFormat565, 0, kORBSpriteKindPacked16, 2, 2};
    const cBytes rows = {1, 0, 2, 0, 3, 0, 4, 0};
    const struct {
        const char* name;
        std::string payload;
    } packed[] = {
        {"one pixel short", PackedString(cBytes(rows.begin(), rows.end() - 2))},
        {"one byte long", PackedString([&] { cBytes r = rows; r.push_back(9); return r; }())},
        {"total size beyond the payload", [&] {
             // The rows are good and only the length is wrong, 4 bytes beyond the end.
             std::string s = PackedString(rows);
             KXStoreLE32(reinterpret_cast<uint8_t*>(s.data()), static_cast<uint32_t>(s.size() + 4));
             return s;
         }()},
        {"three bytes", std::string("\x03\x00\x00", 3)},
    };
    // The picture now holds the decoded palette colours, so this is the new state that refusals
    // must keep.
    const auto decoded = Pixels(destination.get());
    for (const auto& c : packed) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.payload.data());
        EXPECT_FALSE(ORBDecodeSpritePacked16(rowsHeader, bytes, c.payload.size(), destination.get())) << c.name;
        EXPECT_EQ(Pixels(destination.get()), decoded) << c.name;
    }
    // 40 x 30, a stream promising 2400 bytes that breaks off: rows of a
    // destination as wide as the picture stay as they were too.
    const std::string broken = travonel_test::FixtureFileBytes("malformed/sprite_packed16_stream_breaks_off.bin");
    cORBSpriteHeader brokenHeader;
    ASSERT_TRUE(ORBReadSpriteHeader(reinterpret_cast<const uint8_t*>(broken.data()), broken.size(), &brokenHeader));
    ASSERT_EQ(brokenHeader.kind, kORBSpriteKindPacked16);
    cHeldBuffer wide(Picture(brokenHeader.width, brokenHeader.height, kKXPixelFormat565, Noise));
    // Rows of 40 x 2 = 80 bytes without padding are what this case needs; if the buffers ever get
    // a wider pitch, it no longer tests what it is meant to.
    ASSERT_EQ(wide->GetPitch(), brokenHeader.width * 2);
    const auto wideBefore = Pixels(wide.get());
    EXPECT_FALSE(ORBDecodeSpritePacked16(brokenHeader,
                                         reinterpret_cast<const uint8_t*>(broken.data()) + kORBSpriteHeaderSize,
                                         broken.size() - kORBSpriteHeaderSize, wide.get()));
    EXPECT_EQ(Pixels(wide.get()), wideBefore);
    const std::string goodRows = PackedString(rows);
    EXPECT_FALSE(ORBDecodeSpritePacked16(rowsHeader, reinterpret_cast<const uint8_t*>(goodRows.data()),
                                         goodRows.size(), wrongSize.get()));
    ASSERT_TRUE(ORBDecodeSpritePacked16(rowsHeader, reinterpret_cast<const uint8_t*>(goodRows.data()),
                                        goodRows.size(), destination.get()));
    EXPECT_EQ(Pixels(destination.get()), (std::vector<uint16_t>{1, 2, 3, 4}));
    // Stored in 5:5:5, read into 5:6:5: converted.
    const cORBSpriteHeader rows555{kKXPixelFormat555, 0, kORBSpriteKindPacked16, 2, 2};
    // Two white pixels of 0x7FFF, a blue one of 0x001F and a red one of 0x7C00.
    const cBytes white = {0xFF, 0x7F, 0xFF, 0x7F, 0x1F, 0x00, 0x00, 0x7C};
    const std::string white555 = PackedString(white);
    ASSERT_TRUE(ORBDecodeSpritePacked16(rows555, reinterpret_cast<const uint8_t*>(white555.data()), white555.size(),
                                        destination.get()));
    std::vector<uint16_t> expected;
    for (size_t i = 0; i < white.size(); i += 2) {
        uint16_t v = KXLoadLE16(white.data() + i);
        KXConvertPixel(v, kKXPixelFormat555, kKXPixelFormat565);
        expected.push_back(v);
    }
    // Blue sits in the low five bits of both layouts, so it must come through unchanged. This
    // checks the expected values apart from the conversion that made them.
    EXPECT_EQ(expected[2], 0x001F);
    EXPECT_EQ(Pixels(destination.get()), expected);
}

// The numbers go in as given, plausible or not, so one builder serves good and damaged records.
// The kind is plain pixels and the payload is filled with the byte 5.
std::string SpriteRecord(uint8_t code, uint32_t width, uint32_t height, size_t payload)
{
    std::string r(kORBSpriteHeaderSize + payload, '\x05');
    r[0] = static_cast<char>(code);
    r[1] = r[2] = r[3] = 0;
    KXStoreLE32(reinterpret_cast<uint8_t*>(&r[4]), kORBSpriteKindPixels);
    KXStoreLE32(reinterpret_cast<uint8_t*>(&r[8]), width);
    KXStoreLE32(reinterpret_cast<uint8_t*>(&r[12]), height);
    return r;
}

// A damaged record is counted and passed over, while one over a million bytes ends the scan.
// ScanAllRecords returns true only in the cases where the scan reaches the end and counts no
// damage.
TEST_F(SpriteWriterTest, ScansGoOnPastDamagedRecordsAndStopAtHugeOnes)
{
    const auto key = [](uint32_t instance) { return cKXResKey{kORBSpriteImageType, 0x51, instance}; };
    const struct {
        const char* name;
        std::vector<cDatFixtureRecord> records;
        bool scan;
        uint32_t damaged;
        bool headers;
    } cases[] = {
        {"sound records", {{key(1), SpriteRecord(7, 2, 2, 8)}, {key(2), SpriteRecord(5, 1, 1, 2)}}, true, 0, true},
        {"two damaged between sound ones",
         {{key(1), SpriteRecord(7, 2, 2, 8)},
          {key(2), SpriteRecord(3, 2, 2, 4)},
          {key(3), SpriteRecord(7, 2, 2, 9)},
          {key(4), SpriteRecord(7, 2, 2, 8)}},
         false,
         2,
         true},
        {"a record over a million bytes ends the scan",
         {{key(1), SpriteRecord(7, 1000, 1000, 1000001)}, {key(2), SpriteRecord(3, 2, 2, 4)}},
         false,
         0,
         true},
        {"a record shorter than a header", {{key(1), std::string(8, '\0')}, {key(2), SpriteRecord(7, 2, 2, 8)}},
         false,
         1,
         false},
        {"no records", {}, true, 0, true},
    };
    uint32_t file = 0;
    for (const auto& c : cases) {
        // Each case gets a file of its own, since the segments of earlier cases stay bound until
        // TearDown.
        const std::string name = "scan" + std::to_string(file++) + ".DAT";
        mFolder.Write(name, MakeDatFile(c.records));
        cORBDBSegmentSprite* segment = Bind(name);
        // Starts at a value no case expects, to show that the scan sets the count even when it is
        // 0.
        uint32_t damaged = 99;
        EXPECT_EQ(segment->ScanAllRecords(&damaged), c.scan) << c.name;
        EXPECT_EQ(damaged, c.damaged) << c.name;
        EXPECT_EQ(segment->ReadAllHeaders(), c.headers) << c.name;
        // Scans must close each record they open, also when they meet damage or stop early.
        EXPECT_EQ(segment->GetOpenCount(), 0u) << c.name;
    }
}

TEST_F(SpriteWriterTest, ConvertTo8BitAt255And256Colours)
{
    for (uint32_t colours : {255u, 256u}) {
        // The first row gives each column its own colour, and the second repeats colours of the
        // first in another order. With 256 columns the last one adds 255 x 5 + 3 = 1278, the one
        // colour too many.
        cHeldBuffer picture(Picture(colours, 2, kKXPixelFormat565, [](uint32_t x, uint32_t y) {
            return y == 0 ? x * 5 + 3 : (x * 7) % 255 * 5 + 3;
        }));
        cORBSpritePicture8 out;
        std::vector<uint16_t> palette;
        const bool ok = ORBConvertTo8Bit(picture.get(), &out, palette);
        EXPECT_EQ(ok, colours == 255) << colours;
        if (!ok) {
            // A refusal leaves no half-built palette or indices behind.
            EXPECT_TRUE(palette.empty());
            EXPECT_TRUE(out.indices.empty());
            continue;
        }
        ASSERT_EQ(palette.size(), 255u);
        EXPECT_EQ(out.width, 255u);
        EXPECT_EQ(out.height, 2u);
        const auto pixels = Pixels(picture.get());
        ASSERT_EQ(out.indices.size(), pixels.size());
        // Looks each index up again, which proves the round trip whatever order the palette has.
        for (size_t i = 0; i < pixels.size(); ++i)
            ASSERT_EQ(palette[out.indices[i]], pixels[i]) << i;
        // Entry 256 is column 1 of the second row. Its colour is that of column 7 in the first
        // row, and first-seen order puts that at palette index 7.
        EXPECT_EQ(out.indices[255 + 1], 7);
    }
}

TEST(SpriteImportNames, InstancesComeFromTheBaseName)
{
    const struct {
        const char* name;
        uint32_t instance;
        bool alpha;
    } cases[] = {
        {"0000002A", 0x2A, false},    {"alpha0000002A", 0x2A, true}, {"1234ABCDextra", 0x1234ABCD, false},
        {"FFFFFFFF", 0xFFFFFFFF, false}, {"zz", 0, false},           {"alpha", 0, true},
        {"", 0, false},
    };
    for (const auto& c : cases) {
        // Set to the opposite of the expected value, so a call that left the flag alone would
        // fail.
        bool alpha = !c.alpha;
        EXPECT_EQ(ORBImportInstanceOf(c.name, &alpha), c.instance) << c.name;
        EXPECT_EQ(alpha, c.alpha) << c.name;
    }
}

// Runs an import from picture files on disk to records in a new segment: numbers from file names,
// transparency from a companion picture, values from the text file beside the target, and
// subfolders.
TEST_F(SpriteWriterTest, ImportFolderBuildsASpriteFile)
{
    cKXImageBufferLoader* loader = new cKXImageBufferLoader();
    loader->AddRef();
    // Saved as 24-bit pictures, so the 5:6:5 colours pass through 8 bits per channel and back.
    // Full and zero channels survive that exactly.
    ASSERT_TRUE(loader->PushSaveFormat(kKXImageFormBMP24));
    const auto red = KXPackRGB(kKXPixelFormat565, 255, 0, 0);
    const auto blue = KXPackRGB(kKXPixelFormat565, 0, 0, 255);
    const auto white = KXPackRGB(kKXPixelFormat565, 255, 255, 255);
    mFolder.MakeFolder("art/sub");
    const auto save = [&](const std::string& name, cPixelRule rule) {
        cHeldBuffer picture(Picture(4, 3, kKXPixelFormatDisplay16, rule));
        EXPECT_TRUE(loader->SaveImageFile(cWQString(mFolder.Windows(name)), picture.get())) << name;
    };
    // Columns 0 and 1 are red and the other two black. The black ones must stay opaque, because
    // only black in the companion means transparent.
    save("art/0000002A.bmp", [](uint32_t x, uint32_t) { return x < 2 ? KXPackRGB(kKXPixelFormat565, 255, 0, 0) : 0u; });
    // Black in the companion: transparent.
    save("art/alpha0000002A.bmp", [](uint32_t x, uint32_t y) { return x == y ? 0u : 0xFFFFu; });
    // The text after the eight digits does not count, so this is instance 7, found one folder
    // down.
    save("art/sub/00000007 roof.bmp", [](uint32_t, uint32_t) { return KXPackRGB(kKXPixelFormat565, 0, 0, 255); });
    save("art/notes.txt.bmp", [](uint32_t, uint32_t) { return 0xFFFFu; });
    loader->Release();
    mFolder.Write("art/readme.txt", "not a picture");
    // Each line holds group, instance and four values. The first matches a picture, the second
    // names an instance with no picture, and the third has group 0 instead of the import group.
    mFolder.Write("lm.sii", ";infos\r\nVersion: 1\r\nRecord Count: 3\r\n00000051, 0000002A, 1, 2, 3, 70000\r\n"
                            "00000051, 00000009, 5, 6, 7, 8\r\n00000000, 00000007, 5, 6, 7, 8\r\n");
    // The target exists already with contents that are no segment; the import has to replace it.
    mFolder.Write("lm.DAT", "stale contents");

    // Group 0 would give instance 0 the key of the index terminator.
    mSegment->SetImportGroup(0x51);
    ASSERT_TRUE(mSegment->ImportFolder(cWQString(mFolder.Windows("art")), cWQString(mFolder.Windows("lm.DAT"))));

    // Bound only after the import, so the checks read the finished file and not the state of the
    // importing segment.
    cORBDBSegmentSprite* built = Bind("lm.DAT");
    const uint32_t g = 0x51;
    const cKXResKey image0{kORBSpriteImageType, g, 0}, image7{kORBSpriteImageType, g, 7},
        image9{kORBSpriteImageType, g, 9}, image2A{kORBSpriteImageType, g, 0x2A}, image2B{kORBSpriteImageType, g, 0x2B};
    const cKXResKey info7{kORBSpriteInfoType, g, 7}, info9{kORBSpriteInfoType, g, 9},
        info2A{kORBSpriteInfoType, g, 0x2A};
    cORBImageInfo values;
    ASSERT_TRUE(built->GetImageInfo(&values, &info2A));
    EXPECT_EQ(values.values[0], 1);
    // The values are kept in 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(values.values[3], 4464);
    EXPECT_FALSE(built->RecordExists(&info7));
    // An info line without a picture leaves neither an info record nor an image record.
    EXPECT_FALSE(built->RecordExists(&info9));
    EXPECT_FALSE(built->RecordExists(&image9));
    // "notes.txt" holds no number: instance 0.
    EXPECT_TRUE(built->RecordExists(&image0));

    cKXBuffer* picture = nullptr;
    ASSERT_TRUE(built->AcquireBuffer(&picture, &image2A));
    ASSERT_TRUE(picture->Lock(kKXLockPixels));
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x) {
            // The diagonal (0,0), (1,1), (2,2) was black in the companion. At (3,0) the picture is
            // black but opaque, so its colour is compared as 0.
            EXPECT_EQ(picture->IsTransparentAt(x, y), x == y) << x << "," << y;
            if (x != y) {
                EXPECT_EQ(picture->GetPixel(x, y), x < 2 ? red : 0u) << x << "," << y;
            }
        }
    picture->Unlock(kKXLockPixels);
    picture->Release();
    ASSERT_TRUE(built->AcquireBuffer(&picture, &image7));
    ASSERT_TRUE(picture->Lock(kKXLockPixels));
    // The far corner of the 4 x 3 picture, which a wrong size or row order would miss.
    EXPECT_EQ(picture->GetPixel(3, 2), blue);
    picture->Unlock(kKXLockPixels);
    picture->Release();
    ASSERT_TRUE(built->AcquireBuffer(&picture, &image0));
    ASSERT_TRUE(picture->Lock(kKXLockPixels));
    EXPECT_EQ(picture->GetPixel(1, 1), white);
    picture->Unlock(kKXLockPixels);
    picture->Release();
    // The companion took part in image 2A and left no record of its own under the next number.
    EXPECT_FALSE(built->RecordExists(&image2B));
}

}  // namespace
