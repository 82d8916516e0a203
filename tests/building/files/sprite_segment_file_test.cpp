// The sprite segment file: creating and opening, the sprite-set record byte
// by byte, sprite images with their info records (read back through the
// game's sprite reader), the editor's image records in every layout, and
// records that lie.

#include "building/files/sprite_segment_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/files/byte_order.h"
#include "foundation/compression/lz_codec.h"
#include "foundation/files/path.h"
#include "tests/building/segment_support.h"
#include "tests/building/sprite_segment_support.h"
#include "tests/resources/dat_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/table_slots.h"

namespace {

using travonel_test::cDatFixtureRecord;
using travonel_test::cFileSizeLimit;
using travonel_test::cHeldBuffer;
using travonel_test::MakeDatFile;
using travonel_test::ReadWholeRecord;
using travonel_test::SpriteFileTest;

// Exercises cSpriteSegmentFile on real files: sprite sets, single sprites and editor images are
// written, then checked both as raw bytes and through the file's own readers. The helpers at the
// top spell out the expected layout, and cSixteen supplies the pictures and placements of a full
// sprite set. CreateFile starts an empty .DAT, whereas NewFile gives an unopened object that must
// open or create a file before it can be used. Damaged records are put into a .DAT by MakeDatFile,
// so the readers meet data the writer would not produce.
std::string LE16(uint16_t v)
{
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}
// Low half first, each half low byte first: 0x7300 becomes 00 73 00 00.
std::string LE32(uint32_t v)
{
    return LE16(static_cast<uint16_t>(v)) + LE16(static_cast<uint16_t>(v >> 16));
}

// These 24 bytes are followed by the entries; the closing 20 is the entry count.
std::string SpriteSetHeader()
{
    return std::string("BIN\r", 4) + LE32(1) + LE32(0x7300) + std::string("\x05\x04\x04\x14\x01\x00", 6) + LE32(0) +
           LE16(20);
}

// Each entry is 15 bytes: index 2, group 4, instance 4, kind 1 and two 16-bit zeros. Twenty of
// them after the 24-byte header give the 324 bytes checked below.
std::string SpriteSetEntryBytes(uint16_t index, uint32_t group, uint32_t instance, int8_t kind)
{
    return LE16(index) + LE32(group) + LE32(instance) + std::string(1, static_cast<char>(kind)) + LE16(0) + LE16(0);
}

// Sixteen small pictures, image i filled with 0x100 + i.
class cSixteen {
public:
    explicit cSixteen(SpriteFileTest* test)
    {
        for (uint32_t i = 0; i < kSpriteSetImageCount; ++i) {
            // Width and fill value both grow with i, so a picture stored under the wrong instance
            // is noticed on reading back: image 5 is 9 wide and filled with 0x105.
            cKXBufferW95* b = Make(4 + i, 3);
            Fill(b, static_cast<uint16_t>(0x100 + i));
            mTable.images[i] = b;
            mTable.placements[i][0] = 0;
            mTable.placements[i][1] = static_cast<int32_t>(i);
            mTable.placements[i][2] = static_cast<int32_t>(4 + i);
            // Goes below zero from i = 4 on, reaching -12 for image 15, so the set includes
            // negative placements too.
            mTable.placements[i][3] = 3 - static_cast<int32_t>(i);
        }
        (void)test;
    }
    // Releases whatever the table holds at the end, so a test that swaps a picture must release
    // the old one itself. Null slots are skipped.
    ~cSixteen()
    {
        for (cKXBuffer* b : mTable.images)
            if (b != nullptr)
                b->Release();
    }
    static cKXBufferW95* Make(uint32_t w, uint32_t h) { return Access::Make(w, h, kKXPixelFormat565); }
    static void Fill(cKXBuffer* b, uint16_t v) { Access::Fill(b, v); }
    SpriteSetTable mTable;

private:
    // Make and Fill are protected in the fixture; deriving from it and naming them in using
    // declarations opens them to cSixteen. They can be called without an object, so no second
    // fixture is created.
    struct Access : SpriteFileTest {
        using SpriteFileTest::Fill;
        using SpriteFileTest::Make;
    };
};

TEST_F(SpriteFileTest, CreateReplacesAFileAndOpenExistingNeedsOne)
{
    mFolder.Write("sprites.DAT", "old bytes that are no segment");
    cSpriteSegmentFile* file = CreateFile();
    CloseFile();
    // Nothing of the old text may remain: a new, empty segment is just its four magic bytes.
    EXPECT_EQ(mFolder.Read("sprites.DAT"), std::string("\xD7\x81\xC3\x80", 4));

    // One object is used for both attempts, which shows that a failed open leaves it ready for
    // another.
    file = NewFile();
    EXPECT_FALSE(file->OpenExisting(Path("missing.DAT")));
    ASSERT_TRUE(file->OpenExisting(Path()));
    std::vector<cKXResKey> info, images;
    // A set that is not in the file is no error: the call answers true and gives two empty lists.
    EXPECT_TRUE(file->GetSpriteSetKeys({kSpriteSetRecordType, 1, 0}, &info, &images));
    EXPECT_TRUE(info.empty());
    EXPECT_TRUE(images.empty());
}

TEST_F(SpriteFileTest, TheSpriteSetRecordAndItsSixteenSprites)
{
    // Base 0 alone could not show whether the base enters the sprite numbers. With base 3 the
    // sprites start at 3 * 32 = 96.
    for (uint32_t base : {0u, 3u}) {
        cSpriteSegmentFile* file = CreateFile();
        cSixteen set(this);
        ASSERT_TRUE(file->WriteSpriteSet(0x5A5A0001, base, set.mTable));

        std::string expected = SpriteSetHeader();
        for (uint16_t i = 0; i < 20; ++i) {
            // Twenty entries share sixteen sprites: entries 16 to 19 point again at sprites 12 to
            // 15, this time with kind 2 instead of 0.
            const uint32_t sprite = i < 16 ? i : i - 4;
            expected += SpriteSetEntryBytes(i, 0x5A5A0001, base * 32 + sprite, i < 16 ? 0 : 2);
        }
        ASSERT_EQ(expected.size(), 324u);
        EXPECT_EQ(ReadWholeRecord(*file, {kSpriteSetRecordType, 0x5A5A0001, base}), expected);

        for (uint32_t i = 0; i < 16; ++i) {
            const cKXResKey image{kSpriteImageRecordType, 0x5A5A0001, base * 32 + i};
            cKXBuffer* read = nullptr;
            ASSERT_TRUE(file->AcquireBuffer(&read, &image)) << i;
            EXPECT_EQ(read->GetWidth(), 4 + i);
            // Pixel (1, 1) lies inside even the smallest picture, which is 4 by 3.
            EXPECT_EQ(read->GetPixel(1, 1), 0x100 + i);
            read->Release();
        }

        std::vector<cKXResKey> info, images;
        EXPECT_TRUE(file->GetSpriteSetKeys({kSpriteSetRecordType, 0x5A5A0001, base}, &info, &images));
        ASSERT_EQ(info.size(), 20u);
        ASSERT_EQ(images.size(), 20u);
        // The lists follow the entries, not the distinct sprites, so sprites 12 to 15 appear
        // twice. For base 3 the last entry, 19, gives 96 + 15 = 111.
        for (uint32_t i = 0; i < 20; ++i) {
            const uint32_t sprite = base * 32 + (i < 16 ? i : i - 4);
            EXPECT_EQ(info[i], (cKXResKey{kSpriteImageInfoRecordType, 0x5A5A0001, sprite}));
            EXPECT_EQ(images[i], (cKXResKey{kSpriteImageRecordType, 0x5A5A0001, sprite}));
        }
    }
}

TEST_F(SpriteFileTest, WriteSpriteLaysOutItsHeaderAndInfo)
{
    cSpriteSegmentFile* file = CreateFile();
    cHeldBuffer image(Make(120, 40));
    Fill(image.get(), 0x1234);
    const int32_t placement[] = {0, 37, 120, -5};
    const struct {
        const int32_t* placement;
        std::string info;
    } cases[] = {
        // The last value is -5 cut to 16 bits.
        {placement, LE16(0) + LE16(37) + LE16(120) + LE16(0xFFFB)},
        // No placement: {0, height - width / 4, width, width / 4}.
        {nullptr, LE16(0) + LE16(static_cast<uint16_t>(40 - 30)) + LE16(120) + LE16(30)},
    };
    // Each case writes under its own instance, so the second cannot pass by reading the record of
    // the first.
    uint32_t instance = 7;
    for (const auto& c : cases) {
        ASSERT_TRUE(file->WriteSprite({kSpriteImageRecordType, 9, instance}, image.get(), c.placement));
        EXPECT_EQ(ReadWholeRecord(*file, {kSpriteImageInfoRecordType, 9, instance}), c.info);
        const auto record = ReadWholeRecord(*file, {kSpriteImageRecordType, 9, instance});
        ASSERT_TRUE(record.has_value());
        ASSERT_GT(record->size(), 20u);
        // The header is 16 bytes: four fixed bytes, a flag word, then width and height.
        EXPECT_EQ(record->substr(0, 16), std::string("\x07\x01\0\0", 4) + LE32(0x80000) + LE32(120) + LE32(40));
        const auto* bytes = reinterpret_cast<const uint8_t*>(record->data());
        // The size at offset 16 counts its own four bytes as well as the packed stream, hence the
        // record's size less 16. The stream itself starts at 20 with the bytes 0x10 0xFB.
        EXPECT_EQ(KXLoadLE32(bytes + 16), record->size() - 16);
        EXPECT_EQ(bytes[20], 0x10);
        EXPECT_EQ(bytes[21], 0xFB);
        cORBImageInfo info;
        // The info record shares group and instance with its image and differs only in type.
        const cKXResKey infoKey{kSpriteImageInfoRecordType, 9, instance};
        ASSERT_TRUE(file->GetImageInfo(&info, &infoKey));
        ++instance;
    }
}

TEST_F(SpriteFileTest, EditorImagesRoundTripInEveryLayout)
{
    // Red shows the conversion, as full red is 0x7C00 in 5:5:5 but 0xF800 in 5:6:5; blue keeps the
    // value 0x001F in both. The marker is 0xF0 in every row, whichever layout the picture had. The
    // expected key is magenta in the display's layout: 0xF81F or 0x7C1F.
    const struct {
        uint32_t display;
        uint32_t written;
        uint16_t pixel;  // in the written layout
        uint8_t marker;
        uint32_t readCode;
        uint16_t readPixel;
        uint16_t readKey;
    } cases[] = {
        {kKXPixelFormat565, kKXPixelFormat565, 0xF800, 0xF0, kKXPixelFormat565, 0xF800, 0xF81F},
        // 5:5:5 is stored as 5:6:5 and comes back in the display's layout.
        {kKXPixelFormat565, kKXPixelFormat555, 0x7C00, 0xF0, kKXPixelFormat565, 0xF800, 0xF81F},
        {kKXPixelFormat555, kKXPixelFormat555, 0x03E0, 0xF0, kKXPixelFormat555, 0x03E0, 0x7C1F},
        {kKXPixelFormat555, kKXPixelFormat565, 0x001F, 0xF0, kKXPixelFormat555, 0x001F, 0x7C1F},
    };
    for (const auto& c : cases) {
        // The surfaces' 16-bit layout is the display's.
        CloseFile();
        plat::SurfaceMachine machine;
        // Only red and green need new masks, because blue is the low five bits in both layouts.
        // The masks must be set before Start receives the machine.
        if (c.display == kKXPixelFormat555) {
            machine.redMask16 = 0x7C00;
            machine.greenMask16 = 0x03E0;
        }
        Start(machine);
        mDisplay.mCode = c.display;
        cSpriteSegmentFile* file = CreateFile();
        cHeldBuffer image(Make(5, 3, c.display));
        // A picture of the other layout is converted into it.
        if (c.written != c.display) {
            ASSERT_TRUE(image->ConvertFormat(c.display, c.written));
        }
        ASSERT_EQ(Code(image.get()), c.written);
        // Only the first column is coloured, so the checks below look at one coloured pixel, (0,
        // 2), and one black one, (4, 1).
        Paint(image.get(), [&](uint32_t x, uint32_t) { return x == 0 ? c.pixel : 0; });
        ASSERT_TRUE(file->WriteImageRecord({0xE3F87B0E, 2, 3}, image.get()));
        const auto record = ReadWholeRecord(*file, {0xE3F87B0E, 2, 3});
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(record->substr(0, 6), std::string(1, static_cast<char>(c.marker)) + "\x07" + LE16(5) + LE16(3));

        cKXBuffer* read = nullptr;
        ASSERT_TRUE(file->ReadImageRecord({0xE3F87B0E, 2, 3}, &read));
        EXPECT_EQ(Code(read), c.readCode);
        EXPECT_EQ(read->GetWidth(), 5u);
        EXPECT_EQ(read->GetHeight(), 3u);
        EXPECT_EQ(At(read, 0, 2), c.readPixel);
        EXPECT_EQ(At(read, 4, 1), 0);
        uint32_t key = 0;
        ASSERT_TRUE(read->GetColorKeyValue(&key));
        EXPECT_EQ(key, c.readKey);
        read->Release();
    }
}

TEST_F(SpriteFileTest, ThirtyTwoBitImagesRoundTripWithoutAKey)
{
    cSpriteSegmentFile* file = CreateFile();
    // Every pixel encodes its own position, so swapped rows or columns and a lost top byte all
    // show: (6, 4) holds 0x80060433.
    cHeldBuffer image(Make32(7, 5, [](uint32_t x, uint32_t y) { return 0x80000000u | (x << 16) | (y << 8) | 0x33; }));
    ASSERT_TRUE(file->WriteImageRecord({5, 6, 7}, image.get()));
    EXPECT_EQ(ReadWholeRecord(*file, {5, 6, 7})->substr(0, 2), "\xF1\x0E");
    cKXBuffer* read = nullptr;
    ASSERT_TRUE(file->ReadImageRecord({5, 6, 7}, &read));
    EXPECT_EQ(Code(read), kKXPixelFormat32);
    EXPECT_FALSE(read->IsColorKeyed());
    for (uint32_t y = 0; y < 5; ++y)
        for (uint32_t x = 0; x < 7; ++x)
            EXPECT_EQ(At32(read, x, y), 0x80000000u | (x << 16) | (y << 8) | 0x33);
    read->Release();

    // An 8-bit picture has no layout in these records. It must be refused before anything is
    // stored, so its key stays absent.
    cHeldBuffer eightBit(Make(4, 4, kKXPixelFormat8Bit));
    EXPECT_FALSE(file->WriteImageRecord({5, 6, 8}, eightBit.get()));
    const cKXResKey missing{5, 6, 8};
    EXPECT_FALSE(file->RecordExists(&missing));
}

// An editor image record with the header given and a block of the pixels.
std::string ImageRecord(uint8_t marker, uint16_t width, uint16_t height, const std::string& pixels)
{
    // Packing can make short input longer, so the buffer gets spare room: 8 bytes of pixels are
    // given 1008. It is cut to the length the packer returns before it goes into the record.
    std::string stream(pixels.size() * 10 / 9 + 1000, '\0');
    const int32_t n = WQLZCompress(pixels.data(), static_cast<int32_t>(pixels.size()), stream.data(), nullptr);
    stream.resize(static_cast<size_t>(n));
    // The size field counts itself, which is why 4 is added to the stream's length.
    return std::string(1, static_cast<char>(marker)) + "\x07" + LE16(width) + LE16(height) +
           LE32(static_cast<uint32_t>(stream.size() + 4)) + stream;
}

TEST_F(SpriteFileTest, MalformedImageRecordsAreRefused)
{
    // A 2 by 2 picture at 16 bits needs 8 bytes; the cases below vary that amount, the marker or
    // the length of the record.
    const std::string good = ImageRecord(0xF0, 2, 2, std::string(8, '\x11'));
    ASSERT_EQ(good.size() > 12, true);
    // The stream begins at offset 10, after 6 header bytes and 4 size bytes. Overwriting 12 and 13
    // leaves its two opening bytes intact, so the damage is met inside the stream and not at its
    // start.
    std::string corrupt = good;
    corrupt[12] = '\xFF';
    corrupt[13] = '\xFF';
    const struct {
        const char* what;
        std::string record;
    } cases[] = {
        {"empty", ""},
        {"header cut", good.substr(0, 5)},
        {"unknown marker", ImageRecord(0xF2, 2, 2, std::string(8, '\x11'))},
        {"block missing", good.substr(0, 6)},
        {"block cut", good.substr(0, good.size() - 2)},
        {"fewer pixels than the size", ImageRecord(0xF0, 2, 2, std::string(6, '\x11'))},
        {"more pixels than the size", ImageRecord(0xF0, 2, 2, std::string(10, '\x11'))},
        {"32-bit marker, 16-bit pixels", ImageRecord(0xF1, 2, 2, std::string(8, '\x11'))},
        {"corrupt stream", corrupt},
    };
    std::vector<cDatFixtureRecord> records;
    uint32_t i = 0;
    for (const auto& c : cases)
        records.push_back({{0xE3F87B0E, 1, i++}, c.record});
    // A sound record in the same file shows that the refusals come from the damage and not from
    // the way the fixture is built.
    records.push_back({{0xE3F87B0E, 1, 100}, good});
    mFolder.Write("bad.DAT", MakeDatFile(records));
    cSpriteSegmentFile* file = NewFile();
    ASSERT_TRUE(file->OpenExisting(Path("bad.DAT")));
    // The counter restarts so that each case meets the instance it was stored under.
    i = 0;
    for (const auto& c : cases) {
        // A marker value that is never dereferenced; it must still be there afterwards, as a
        // refused read may not touch the caller's pointer.
        cKXBuffer* out = reinterpret_cast<cKXBuffer*>(0x1);
        EXPECT_FALSE(file->ReadImageRecord({0xE3F87B0E, 1, i++}, &out)) << c.what;
        EXPECT_EQ(out, reinterpret_cast<cKXBuffer*>(0x1)) << c.what;
    }
    cKXBuffer* out = nullptr;
    ASSERT_TRUE(file->ReadImageRecord({0xE3F87B0E, 1, 100}, &out));
    EXPECT_EQ(At(out, 1, 1), 0x1111);
    out->Release();
}

TEST_F(SpriteFileTest, ASpriteSetWithAnyFailedWriteIsAFailure)
{
    {
        // A picture the run-length image cannot hold.
        cSpriteSegmentFile* file = CreateFile();
        cSixteen set(this);
        // The picture taken out is released here, because the destructor of cSixteen will release
        // only its 32-bit replacement.
        set.mTable.images[5]->Release();
        set.mTable.images[5] = Make32(2, 2, [](uint32_t, uint32_t) { return 0u; });
        EXPECT_FALSE(file->WriteSpriteSet(1, 0, set.mTable));
        // The other sprites are still written.
        const cKXResKey other{kSpriteImageRecordType, 1, 6};
        // Sprite 6 comes after the failing sprite 5, so one bad picture spoils the answer but does
        // not stop the writing.
        EXPECT_TRUE(file->RecordExists(&other));
    }
    {
        cSpriteSegmentFile* file = CreateFile("full.DAT");
        cSixteen set(this);
        // Starts out true, so only the answer of WriteSpriteSet can make the check after the block
        // pass.
        bool written = true;
        {
            // Room for the set record and a few sprites.
            cFileSizeLimit limit(0x5004 + 324 + 150);
            ASSERT_TRUE(limit.Active());
            written = file->WriteSpriteSet(1, 0, set.mTable);
        }
        EXPECT_FALSE(written);
    }
    {
        cSpriteSegmentFile* file = NewFile();  // not open
        cSixteen set(this);
        EXPECT_FALSE(file->WriteSpriteSet(1, 0, set.mTable));
    }
}

TEST_F(SpriteFileTest, SetRecordsFromACallersTable)
{
    cSpriteSegmentFile* file = CreateFile();
    // The table holds no index; the writer takes it from the position, as the expected bytes show.
    // The kinds run 0, 1, 2, 0 and so on, so each entry's kind has to come from the table.
    SpriteSetEntry table[20];
    for (uint32_t i = 0; i < 20; ++i)
        table[i] = {0x100 + i, 0x200 + i, static_cast<int8_t>(i % 3), 0, 0};
    EXPECT_TRUE(file->WriteSpriteSetRecord({kSpriteSetRecordType, 4, 1}, table));
    EXPECT_TRUE(file->WriteSpriteSetRecordWithTrailer({kSpriteSetRecordType, 4, 2}, table));
    std::string expected = SpriteSetHeader();
    for (uint16_t i = 0; i < 20; ++i)
        expected += SpriteSetEntryBytes(i, 0x100 + i, 0x200 + i, static_cast<int8_t>(i % 3));
    EXPECT_EQ(ReadWholeRecord(*file, {kSpriteSetRecordType, 4, 1}), expected);
    // The trailer adds 12 bytes after the last entry, the four header letters again and two zero
    // words; the rest of the record is the same.
    EXPECT_EQ(ReadWholeRecord(*file, {kSpriteSetRecordType, 4, 2}), expected + std::string("BIN\r", 4) + LE32(0) + LE32(0));

    // A set record cut inside entry 3 gives the keys of entries 0 to 2.
    mFolder.Write("cut.DAT", MakeDatFile({{{kSpriteSetRecordType, 4, 1}, expected.substr(0, 24 + 15 * 3 + 6)}}));
    file = NewFile();
    ASSERT_TRUE(file->OpenExisting(Path("cut.DAT")));
    std::vector<cKXResKey> info, images;
    // The record was cut at 24 + 45 + 6 = 75 bytes, while its header still promises 20 entries.
    // Three whole entries end at byte 69, so the reader must go by the bytes at hand and still
    // answer true.
    EXPECT_TRUE(file->GetSpriteSetKeys({kSpriteSetRecordType, 4, 1}, &info, &images));
    EXPECT_EQ(info.size(), 3u);
    EXPECT_EQ(images.size(), 3u);
}

// The eight slots of the sprite interface, then the file's own operations.
TEST_F(SpriteFileTest, ItsOperationsFollowTheSpriteInterface)
{
    using travonel_test::CallSlot;
    using travonel_test::Face;
    cSpriteSegmentFile* file = NewFile();
    void* face = Face(file, kORBIIDDBSegmentSprite);
    // The sprite interface has to be the base part of this very object, since the slot numbers
    // below count from that part's table.
    ASSERT_EQ(face, static_cast<void*>(static_cast<cORBDBSegmentSpriteInterface*>(file)));
    const cWQString missing = Path("missing.DAT");
    const cWQString path = Path();
    // Calls go by position in the function table, so a method moved or inserted in the interface
    // breaks this test even though ordinary calls would still compile. The casts matter too,
    // because CallSlot takes its argument types from what is passed.
    EXPECT_FALSE(CallSlot<bool>(face, 9, static_cast<const cWQStringInterface*>(&missing)));  // OpenExisting
    EXPECT_TRUE(CallSlot<bool>(face, 10, static_cast<const cWQStringInterface*>(&path)));    // Create
    cHeldBuffer image(Make32(2, 2, [](uint32_t, uint32_t) { return 0xFF123456u; }));
    const cKXResKey key{3, 4, 5};
    // Written and read back through slots 17 and 18 while the file made through slot 10 is still
    // open; Close comes only after both.
    EXPECT_TRUE(CallSlot<bool>(face, 17, &key, static_cast<cKXBuffer*>(image.get())));  // WriteImageRecord
    cKXBuffer* read = nullptr;
    EXPECT_TRUE(CallSlot<bool>(face, 18, &key, &read));  // ReadImageRecord
    ASSERT_NE(read, nullptr);
    read->Release();
    EXPECT_TRUE(CallSlot<bool>(face, 11));  // Close
    static_cast<cKXInterface*>(face)->Release();
}

}  // namespace
