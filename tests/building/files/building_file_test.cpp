// The building file over files built from the formats: the info record and
// its five property records both ways, the preview picture, descriptions,
// enumeration in key order, custom textures in the version-10 and the old
// form, palette entries, and records that end early.

#include "building/files/building_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "building/model/image_library.h"
#include "building/model/pixel_convert.h"
#include "tests/building/building_fixture.h"
#include "tests/building/segment_support.h"
#include "tests/building/sprite_segment_support.h"
#include "tests/support/file_size_limit.h"

namespace {

using travonel_test::cDatFixtureRecord;
using travonel_test::cFieldBytes;
using travonel_test::cFileSizeLimit;
using travonel_test::CustomTextureRecord;
using travonel_test::EditorImageRecord;
using travonel_test::MakeDatFile;
using travonel_test::ReadWholeRecord;

constexpr uint32_t G = kBuildingRecordGroup;

// Holds one building file at a time. The opener and the creator below both close the previous one
// first, so a pointer returned by an earlier call must not be used after the next call.
class BuildingFileTest : public travonel_test::SpriteFileTest {
protected:
    // The building was constructed on the base fixture's mDisplay, so it is closed and released
    // before the base class tears down.
    void TearDown() override
    {
        CloseBuilding();
        SpriteFileTest::TearDown();
    }
    // The null check makes this harmless to repeat: a test may call it itself, and TearDown then
    // calls it again. The file is closed before its reference is dropped, and the pointer is
    // cleared so that the reference is not released twice.
    void CloseBuilding()
    {
        if (mBuilding == nullptr)
            return;
        mBuilding->Close();
        mBuilding->Release();
        mBuilding = nullptr;
    }
    // A building file of the records, opened for reading.
    cBuildingFile* OpenFixture(const std::vector<cDatFixtureRecord>& records)
    {
        // The same house.bld is written again for each fixture, so a building still open on it
        // from an earlier call has to be let go before the bytes are replaced.
        CloseBuilding();
        mFolder.Write("house.bld", MakeDatFile(records));
        mBuilding = new cBuildingFile(&mDisplay);
        mBuilding->AddRef();
        // An EXPECT, since the ASSERT macros cannot be used in a function that returns a value. If
        // the open fails the test is marked failed but still goes on with the object returned
        // here.
        EXPECT_TRUE(mBuilding->OpenExisting(Path("house.bld")));
        return mBuilding;
    }
    // Makes a new, empty building file for the write tests. The fixture keeps the reference, so
    // callers use the pointer without releasing it.
    cBuildingFile* CreateBuilding(const char* name = "new.bld")
    {
        CloseBuilding();
        mBuilding = new cBuildingFile(&mDisplay);
        mBuilding->AddRef();
        EXPECT_TRUE(mBuilding->Create(Path(name)));
        return mBuilding;
    }

    // Owned through the one reference taken by AddRef right after construction; null while no
    // building is held.
    cBuildingFile* mBuilding = nullptr;
};

// Places the info record at index 0 and property record n at index n, an order other tests index
// into: records[4] is the flags record. The values all differ, so two fields read from each
// other's record would be noticed.
std::vector<cDatFixtureRecord> FullInfo(uint32_t instance)
{
    const auto key = [&](int n) { return cBuildingFile::PropertyKey({kBuildingInfoRecordType, G, instance}, n); };
    return {
        {{kBuildingInfoRecordType, G, instance}, cFieldBytes().U8(4).ShortStr("Mill").ShortStr("By the river")},
        {key(1), cFieldBytes().ShortStr("Third")},
        {key(2), cFieldBytes().U32(0xA1)},
        {key(3), cFieldBytes().U32(1033)},
        {key(4), cFieldBytes().U8(9).U8(8).U8(7).U8(6)},
        {key(5), cFieldBytes().Str("REG-42").U32(0xB00D)},
    };
}

// Runs once with the building's own info instance and once with instance 7. The property records
// lie under different instances in the two cases, so ReadInfo has to derive their keys from the
// key it was given.
TEST_F(BuildingFileTest, TheInfoAndItsPropertyRecordsAreRead)
{
    for (uint32_t instance : {kBuildingInfoInstance, 7u}) {
        cBuildingFile* file = OpenFixture(FullInfo(instance));
        cBuildingInfo info;
        ASSERT_TRUE(file->ReadInfo({kBuildingInfoRecordType, G, instance}, &info));
        EXPECT_EQ(info.GetLotSize(), 4);
        EXPECT_EQ(info.Text1(), "Mill");
        EXPECT_EQ(info.Text2(), "By the river");
        EXPECT_EQ(info.Text3(), "Third");
        EXPECT_EQ(info.GetNumberA(), 0xA1u);
        uint32_t v = 0;
        info.GetNumberB(&v);
        EXPECT_EQ(v, 1033u);
        uint8_t f[4];
        info.GetFlags(&f[0], &f[1], &f[2], &f[3]);
        EXPECT_EQ((std::vector<int>{f[0], f[1], f[2], f[3]}), (std::vector<int>{9, 8, 7, 6}));
        EXPECT_EQ(info.RegistrationCode(), "REG-42");
        info.GetBuildingID(&v);
        EXPECT_EQ(v, 0xB00Du);
    }
}

TEST_F(BuildingFileTest, PropertyKeysUseTheFixedInstancesOnlyForTheBuildingsOwnInfo)
{
    const cKXResKey own = kBuildingInfoKey;
    // Spelled out as numbers, so the test fails if the keys PropertyKey makes ever drift from
    // these values. Index n - 1 belongs to property n in both tables.
    const uint32_t fixed[5] = {0xA44D71AA, 0xA44D71AB, 0x99EC9601, 0xB9F88BD2, 0x63FBE1CC};
    const uint32_t types[5] = {0x644D7178, 0x644D7179, 0xB9EC8F72, 0x99F88B9E, 0xDA6DC9A9};
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(cBuildingFile::PropertyKey(own, n), (cKXResKey{types[n - 1], G, fixed[n - 1]}));
        // For other info records just the type changes and the group and instance carry over:
        // {info type, 3, 7} with n = 1 gives {0x644D7178, 3, 7}.
        EXPECT_EQ(cBuildingFile::PropertyKey({kBuildingInfoRecordType, 3, 7}, n), (cKXResKey{types[n - 1], 3, 7}));
    }
}

TEST_F(BuildingFileTest, MissingOrShortPropertyRecordsGiveTheirDefaults)
{
    // The replacement list below copies records[0] and the key of records[4] before the assignment
    // drops the old contents, so reading from the vector being replaced is fine.
    auto records = FullInfo(kBuildingInfoInstance);
    // Without the third text, number A, number B and registration record;
    // the flags record holds two bytes.
    records = {records[0], {records[4].key, cFieldBytes().U8(5).U8(6)}};
    cBuildingFile* file = OpenFixture(records);
    cBuildingInfo info;
    // Old values are put in first, so the empty text and the 0 expected below can only come from
    // ReadInfo overwriting them for the missing records.
    const cWQString old("old third");
    info.SetString3(&old);
    info.SetNumberA(77);
    ASSERT_TRUE(file->ReadInfo(kBuildingInfoKey, &info));
    EXPECT_EQ(info.Text3(), "");
    EXPECT_EQ(info.GetNumberA(), 0u);
    uint32_t v = 99;
    info.GetNumberB(&v);
    EXPECT_EQ(v, 1u);  // the language of a program without a locale service
    uint8_t f[4];
    info.GetFlags(&f[0], &f[1], &f[2], &f[3]);
    // The two stored bytes, 5 and 6, fill the first two flags; the third falls back to 28 and the
    // fourth to 0. A flags record that is absent altogether gives 1, 0, 0, 0 instead, as the end
    // of this test shows.
    EXPECT_EQ((std::vector<int>{f[0], f[1], f[2], f[3]}), (std::vector<int>{5, 6, 28, 0}));
    EXPECT_EQ(info.RegistrationCode(), "");

    // Nothing at all: false, flags 1, 0, 0, 0, the info record's fields kept.
    file = OpenFixture({});
    cBuildingInfo none;
    none.SetLotSize(3);
    // Without the info record the answer is false, yet the property defaults are still applied:
    // the flags change although the read failed.
    EXPECT_FALSE(file->ReadInfo(kBuildingInfoKey, &none));
    EXPECT_EQ(none.GetLotSize(), 3);
    none.GetFlags(&f[0], &f[1], &f[2], &f[3]);
    EXPECT_EQ((std::vector<int>{f[0], f[1], f[2], f[3]}), (std::vector<int>{1, 0, 0, 0}));
}

TEST_F(BuildingFileTest, InfoRecordsThatEndEarlyKeepWhatCouldNotBeRead)
{
    // Each text is replaced only when its length and all its characters are there. In "first text
    // cut" the length byte says 10 but three characters follow, so the plot size 2 is taken and
    // the first text stays "keep1". In the last case both lengths are 0, and here that does empty
    // the texts.
    const struct {
        const char* what;
        std::string bytes;
        uint8_t plotSize;
        const char* text1;
        const char* text2;
    } cases[] = {
        {"empty", "", 0, "keep1", "keep2"},
        {"plot size only", cFieldBytes().U8(2), 2, "keep1", "keep2"},
        {"first text cut", cFieldBytes().U8(2).U8(10).Raw("abc"), 2, "keep1", "keep2"},
        {"second length missing", cFieldBytes().U8(2).ShortStr("abc"), 2, "abc", "keep2"},
        {"second text cut", cFieldBytes().U8(2).ShortStr("abc").U8(200).Raw("x"), 2, "abc", "keep2"},
        {"third text zero length", cFieldBytes().U8(2).ShortStr("").ShortStr(""), 2, "", ""},
    };
    for (const auto& c : cases) {
        cBuildingFile* file = OpenFixture({{kBuildingInfoKey, c.bytes}});
        cBuildingInfo info;
        const cWQString k1("keep1"), k2("keep2");
        info.SetString1(&k1);
        info.SetString2(&k2);
        // True even for the empty record: it is the record's presence that decides the answer, not
        // how much of it could be read.
        EXPECT_TRUE(file->ReadInfo(kBuildingInfoKey, &info)) << c.what;
        EXPECT_EQ(info.GetLotSize(), c.plotSize) << c.what;
        EXPECT_EQ(info.Text1(), c.text1) << c.what;
        EXPECT_EQ(info.Text2(), c.text2) << c.what;
    }
}

// Compares the stored bytes of all six records and then reads them back, so an error made alike by
// the writer and the reader would still be caught by the byte comparison.
TEST_F(BuildingFileTest, WrittenInfoHasTheFormatsBytesAndReadsBack)
{
    cBuildingFile* file = CreateBuilding();
    cBuildingInfo info;
    info.SetLotSize(5);
    const cWQString t1("One"), t2(std::string(300, 'x')), code("C0DE");
    info.SetString1(&t1);
    info.SetString2(&t2);  // 300 characters: written as 44
    info.SetNumberA(0x01020304);
    info.SetNumberB(7);
    info.SetFlags(2, 0, 28, 1);
    info.SetRegistrationCode(&code);
    const uint32_t id = 0xCAFE;
    info.SetBuildingID(&id);
    ASSERT_TRUE(file->WriteInfo(kBuildingInfoKey, &info));

    // The length is a single byte, so 300 is stored as 300 - 256 = 44. Just 44 characters follow
    // it, which keeps the length and the text in step for the reader.
    EXPECT_EQ(ReadWholeRecord(*file, kBuildingInfoKey),
              std::string(cFieldBytes().U8(5).ShortStr("One").U8(44).Raw(std::string(44, 'x'))));
    // The third text was never set on this info, yet its record is written, as a lone zero length
    // byte.
    EXPECT_EQ(ReadWholeRecord(*file, {0x644D7178, G, 0xA44D71AA}), std::string(1, '\0'));
    EXPECT_EQ(ReadWholeRecord(*file, {0x644D7179, G, 0xA44D71AB}), std::string(cFieldBytes().U32(0x01020304)));
    EXPECT_EQ(ReadWholeRecord(*file, {0xB9EC8F72, G, 0x99EC9601}), std::string(cFieldBytes().U32(7)));
    // The length 4 is passed because the second byte is zero; without it the string would end
    // after the first byte.
    EXPECT_EQ(ReadWholeRecord(*file, {0x99F88B9E, G, 0xB9F88BD2}), std::string("\x02\x00\x1C\x01", 4));
    EXPECT_EQ(ReadWholeRecord(*file, {0xDA6DC9A9, G, 0x63FBE1CC}),
              std::string(cFieldBytes().Str("C0DE").U32(0xCAFE)));

    cBuildingInfo back;
    const cWQString stale("stale");
    back.SetString3(&stale);
    ASSERT_TRUE(file->ReadInfo(kBuildingInfoKey, &back));
    EXPECT_EQ(back.Text1(), "One");
    EXPECT_EQ(back.Text2(), std::string(44, 'x'));
    // An empty third text is written as length 0; the missing-text default
    // is then not applied, so a stale text would survive: the record exists,
    // and a zero length leaves the field as it was.
    EXPECT_EQ(back.Text3(), "stale");
    // The same record read into a new info gives an empty text, since that is what the field held
    // beforehand.
    cBuildingInfo fresh;
    ASSERT_TRUE(file->ReadInfo(kBuildingInfoKey, &fresh));
    EXPECT_EQ(fresh.Text3(), "");

    // From here on `file` must not be used, as the fixture has released it. The object below was
    // neither created nor opened on a path, and writing to it has to fail.
    CloseBuilding();
    cBuildingFile closed(&mDisplay);
    EXPECT_FALSE(closed.WriteInfo(kBuildingInfoKey, &info));
}

// WriteInfo goes on to the property records after the info record fails, and must still report the
// failure at the end.
TEST_F(BuildingFileTest, WritesThatDoNotAllFitAreFailures)
{
    cBuildingFile* file = CreateBuilding();
    // Two texts of 255 characters make the info record 1 + 256 + 256 = 513 bytes, far beyond the
    // 64 bytes left after the index area, while the property records take a few bytes each. The
    // description carries the same two texts and cannot fit either.
    const cWQString longText(std::string(255, 'x')), code("R");
    cBuildingInfo info;
    info.SetString1(&longText);
    info.SetString2(&longText);
    info.SetRegistrationCode(&code);
    // Both start as true, so the false checked below has to come from the calls. They live outside
    // the block because the checks run after the limit has gone out of scope.
    bool infoWritten = true, descriptionWritten = true;
    {
        // Room for the index area and the small property records only.
        cFileSizeLimit limit(0x5004 + 64);
        // Without a limit in force the writes would fit and the checks below would mean nothing,
        // so the test stops here.
        ASSERT_TRUE(limit.Active());
        infoWritten = file->WriteInfo(kBuildingInfoKey, &info);
        descriptionWritten = file->WriteDescription(5, 9, &info);
    }
    // The first record failed and the later ones were written: still false.
    EXPECT_FALSE(infoWritten);
    // A record whose data could not be written must not be listed in the file either, or a later
    // read would find it.
    EXPECT_FALSE(file->RecordExists(&kBuildingInfoKey));
    const cKXResKey flags = cBuildingFile::PropertyKey(kBuildingInfoKey, 4);
    EXPECT_TRUE(file->RecordExists(&flags));
    EXPECT_FALSE(descriptionWritten);
    const cKXResKey description{kBuildingDescriptionRecordType, 5, 9};
    EXPECT_FALSE(file->RecordExists(&description));
}

TEST_F(BuildingFileTest, ThePreviewIsAnEditorImageRecord)
{
    const std::string pixels = cFieldBytes().U16(0xF800).U16(0x07E0).U16(0x001F).U16(0xFFFF).U16(0).U16(0xF81F);
    cBuildingFile* file = OpenFixture({{kBuildingPreviewKey, EditorImageRecord(0xF0, 3, 2, pixels)},
                                       {{kBuildingPreviewRecordType, G, 1}, EditorImageRecord(0xF0, 3, 3, pixels)}});
    cKXBuffer* preview = nullptr;
    ASSERT_TRUE(file->ReadPreview(kBuildingPreviewKey, &preview));
    EXPECT_EQ(preview->GetWidth(), 3u);
    EXPECT_EQ(At(preview, 0, 0), 0xF800);
    EXPECT_EQ(At(preview, 2, 0), 0x001F);
    EXPECT_EQ(At(preview, 2, 1), 0xF81F);
    uint32_t key = 0;
    // The colour key comes with the picture: magenta, 0xF81F in 16 bits, which is also the last of
    // the six pixels.
    EXPECT_TRUE(preview->GetColorKeyValue(&key));
    EXPECT_EQ(key, 0xF81Fu);
    // ReadPreview hands out a reference that the caller has to release.
    preview->Release();

    // 3 x 3 pixels claimed, 3 x 2 stored: refused, out untouched.
    cKXBuffer* untouched = reinterpret_cast<cKXBuffer*>(0x8);
    // The address 0x8 is a marker that is compared and never dereferenced. ReadCustomTexture
    // behaves differently on failure: it sets its out pointer to null.
    EXPECT_FALSE(file->ReadPreview({kBuildingPreviewRecordType, G, 1}, &untouched));
    // No record with instance 2 was put in the fixture, so this is the missing record rather than
    // the short one.
    EXPECT_FALSE(file->ReadPreview({kBuildingPreviewRecordType, G, 2}, &untouched));
    EXPECT_EQ(untouched, reinterpret_cast<cKXBuffer*>(0x8));
}

TEST_F(BuildingFileTest, DescriptionsNameTheirSpriteSet)
{
    cBuildingFile* file = CreateBuilding();
    cBuildingInfo model;
    model.SetLotSize(2);
    const cWQString a("A"), b("Bb"), code("R");
    model.SetString1(&a);
    model.SetString2(&b);
    model.SetRegistrationCode(&code);
    const uint32_t id = 0x11223344;
    model.SetBuildingID(&id);
    ASSERT_TRUE(file->WriteDescription(5, 9, &model));
    // The sprite set's key is type 0x6300 with the description's own group and instance, here 5
    // and 9. The empty string between "Bb" and "R" is the third text, which was not set.
    EXPECT_EQ(ReadWholeRecord(*file, {kBuildingDescriptionRecordType, 5, 9}),
              std::string(cFieldBytes().U8(2).Key(0x6300, 5, 9).Str("A").Str("Bb").Str("").Str("R").U32(id)));
    cKXResKey setKey;
    ASSERT_TRUE(file->ReadDescriptionSetKey({kBuildingDescriptionRecordType, 5, 9}, &setKey));
    EXPECT_EQ(setKey, (cKXResKey{0x6300, 5, 9}));
    EXPECT_FALSE(file->ReadDescriptionSetKey({kBuildingDescriptionRecordType, 5, 10}, &setKey));
}

// The callback for the ForEach calls; the context is the vector to fill. Keys are copied, so the
// list does not depend on how long the pointer passed in stays valid.
void Collect(const cKXResKey* key, void* context)
{
    static_cast<std::vector<cKXResKey>*>(context)->push_back(*key);
}

TEST_F(BuildingFileTest, EnumerationVisitsOneTypeInKeyOrder)
{
    // Stored out of order and mixed with two other types, so both the sorting and the filtering by
    // type are put to the test.
    cBuildingFile* file = OpenFixture({
        {{kCustomTextureRecordType, G, 2}, "b"},
        {{kCustomTextureImageRecordType, G, 0}, "i"},
        {{kCustomTextureRecordType, G, 0}, "a"},
        {{kCustomTextureRecordType, 1, 5}, "c"},
        {kBuildingInfoKey, "x"},
    });
    std::vector<cKXResKey> seen;
    EXPECT_TRUE(file->ForEachCustomTextureRecord(Collect, &seen));
    // The group is compared before the instance: group 1 with instance 5 comes ahead of group G
    // with instance 0.
    EXPECT_EQ(seen, (std::vector<cKXResKey>{
                        {kCustomTextureRecordType, 1, 5}, {kCustomTextureRecordType, G, 0}, {kCustomTextureRecordType, G, 2}}));
    seen.clear();
    // Visiting no record at all still counts as success, so the result does not tell whether the
    // file holds any of that type.
    EXPECT_TRUE(file->ForEachModelRecord(Collect, &seen));
    EXPECT_TRUE(file->ForEachDescriptionRecord(Collect, &seen));
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(file->ForEachInfoRecord(Collect, &seen));
    EXPECT_EQ(seen.size(), 1u);
    // Unreadable textures are read once and dropped.
    file->SortRecordKeys();
}

// The picture rectangle followed by the swatch rectangle, each from left to bottom. The -5 is the
// swatch's left edge and shows that the coordinates are read as signed.
const int32_t kRects[8] = {1, 2, 3, 4, -5, 6, 7, 8};

std::string Picture32(uint32_t width, uint32_t height, uint32_t pixel)
{
    cFieldBytes b;
    for (uint32_t i = 0; i < width * height; ++i)
        b.U32(pixel);
    return b;
}

TEST_F(BuildingFileTest, CustomTexturesReadInBothForms)
{
    // Instances 0, 1 and 5 are readable, while 2, 3 and 4 each fail in their own way. Instances 1
    // and 3 name the image record of instance 0 as their picture, so a failure of 3 is not due to
    // a missing picture.
    const std::string picture = Picture32(4, 2, 0xFF336699);
    cBuildingFile* file = OpenFixture({
        {{kCustomTextureRecordType, G, 0},
         CustomTextureRecord(10, kRects, 0x1234, 0x8 | 0x4, 2, 4, "brick.bmp |0a1b2c3d", G, 0, 6)},
        {{kCustomTextureImageRecordType, G, 0}, EditorImageRecord(0xF1, 4, 2, picture)},
        {{kCustomTextureRecordType, G, 1},
         CustomTextureRecord(9, kRects, 0x10000000, 0, 2, 4, "old |xyz", G, 0, 0)},
        {{kCustomTextureRecordType, G, 2}, CustomTextureRecord(10, kRects, 1, 0, 2, 4, "no picture", G, 2, 6)},
        {{kCustomTextureRecordType, G, 3}, CustomTextureRecord(10, kRects, 1, 0, 2, 4, "cut", G, 0, 6).substr(0, 60)},
        {{kCustomTextureRecordType, G, 5}, CustomTextureRecord(10, kRects, 1, 0, 1, 2, "sixteen.bmp", G, 5, 6)},
        {{kCustomTextureImageRecordType, G, 5}, EditorImageRecord(0xF0, 2, 1, cFieldBytes().U16(0xF81F).U16(0x07E0))},
    });
    cImageEntry* entry = nullptr;
    ASSERT_TRUE(file->ReadCustomTexture({kCustomTextureRecordType, G, 0}, &entry, 0));
    // The bar, the space before it and the hexadecimal number after it are cut from the stored
    // name.
    EXPECT_EQ(entry->mName, "brick.bmp");
    EXPECT_EQ(entry->mKind, 6);
    // The record was stored with both 0x8 and 0x4; reading clears the first and keeps the second.
    EXPECT_EQ(entry->mFlags & 0x8u, 0u);
    EXPECT_EQ(entry->mFlags & 0x4u, 0x4u);
    EXPECT_EQ(entry->mPictureRect.left, 1);
    EXPECT_EQ(entry->mSwatchRect.left, -5);
    EXPECT_EQ(entry->mSwatchRect.bottom, 8);
    // The picture gives the id and the size.
    EXPECT_EQ(entry->mID, ComputeImageCRC(picture.data(), 4, 2, 16));
    EXPECT_EQ(entry->mWidth, 4.0f);
    EXPECT_NE(entry->PeekTexture(), nullptr);
    // A texture entry read from the file belongs to the caller and is deleted, whereas palette
    // entries are released.
    delete entry;

    // The old form: the kind in the id word's top byte, no id; the name is
    // kept whole when no hexadecimal number follows the bar.
    ASSERT_TRUE(file->ReadCustomTexture({kCustomTextureRecordType, G, 1}, &entry, 0));
    // The id word is 0x10000000, whose top byte 0x10 is 16.
    EXPECT_EQ(entry->mKind, 16);
    EXPECT_EQ(entry->mName, "old |xyz");
    delete entry;

    // A 16-bit picture is widened to 32 bits, its magenta key becoming the
    // keyed flag.
    ASSERT_TRUE(file->ReadCustomTexture({kCustomTextureRecordType, G, 5}, &entry, 0));
    EXPECT_EQ(entry->mFlags & kImageFlagKeyed, kImageFlagKeyed);
    ASSERT_NE(entry->mPicture, nullptr);
    EXPECT_EQ(entry->mPicture->GetBitsPerPixel(), 32u);
    EXPECT_NE(entry->PeekTexture(), nullptr);
    delete entry;

    // Instance 2 names an image record that is not there, instance 3 is cut after 60 bytes, and
    // instance 4 has no record.
    for (uint32_t instance : {2u, 3u, 4u}) {
        // Starts from a non-null marker, so the null checked below must have been set by the
        // failing call. Callers therefore have nothing to delete after a failure.
        entry = reinterpret_cast<cImageEntry*>(0x10);
        EXPECT_FALSE(file->ReadCustomTexture({kCustomTextureRecordType, G, instance}, &entry, 0)) << instance;
        EXPECT_EQ(entry, nullptr);
    }
}

TEST_F(BuildingFileTest, ACustomTextureRoundTripsWithItsPicture)
{
    cBuildingFile* file = CreateBuilding();
    cImageEntry source(&mDisplay);
    source.mKind = 6;
    source.mName = "my paint.bmp";
    source.mFlags = 0x8;
    source.mPictureRect = {0, 0, 4, 4};
    source.mSwatchRect = {1, 1, 2, 2};
    // Opaque pixels with x * 40 in the green byte and y in the blue one: x = 3, y = 2 gives
    // 0xFF007802. The largest product is 120, so it stays within its byte, and no two pixels are
    // alike.
    travonel_test::cHeldBuffer picture(Make32(4, 4, [](uint32_t x, uint32_t y) { return 0xFF000000u | (x * 40) << 8 | y; }));
    source.SetTextureImage(picture.get());
    ASSERT_NE(source.mPicture, nullptr);

    ASSERT_TRUE(file->WriteCustomTexture({kCustomTextureRecordType, G, 2}, &source));
    const auto record = ReadWholeRecord(*file, {kCustomTextureRecordType, G, 2});
    ASSERT_TRUE(record.has_value());
    // 77 bytes of fixed size plus the 12 characters of the name, 89 in all; the first byte is the
    // version.
    EXPECT_EQ(record->size(), 77u + source.mName.Length());
    EXPECT_EQ((*record)[0], 10);

    cImageEntry* back = nullptr;
    ASSERT_TRUE(file->ReadCustomTexture({kCustomTextureRecordType, G, 2}, &back, 0));
    EXPECT_EQ(back->mName, "my paint.bmp");
    EXPECT_EQ(back->mKind, 6);
    EXPECT_EQ(back->mFlags & 0x8u, 0u);
    EXPECT_EQ(back->mSwatchRect.right, 2);
    // The reader computes the id from the picture, so equal ids also show that the pixels came
    // back unchanged.
    EXPECT_EQ(back->mID, source.mID);
    EXPECT_EQ(back->mOpaqueBox.right, source.mOpaqueBox.right);
    delete back;

    EXPECT_FALSE(file->WriteCustomTexture({kCustomTextureRecordType, G, 3}, nullptr));
}

// ReadPaletteEntry hands out an entry even when it answers false, so callers have to release it on
// both outcomes.
TEST_F(BuildingFileTest, PaletteEntriesRoundTripAndAMissingOneIsStillHandedOut)
{
    cBuildingFile* file = OpenFixture({{{kCustomTextureDataRecordType, G, 1},
                                        cFieldBytes().U8(10).Str("bench").Str("a.bmp").Str("").Str("c.tga").U32(3).U32(4).U32(5)},
                                       {{kCustomTextureDataRecordType, G, 2}, cFieldBytes().U8(10).Str("cut")}});
    cPaletteEntry* entry = nullptr;
    ASSERT_TRUE(file->ReadPaletteEntry({kCustomTextureDataRecordType, G, 1}, &entry));
    EXPECT_EQ(entry->mName, "bench");
    EXPECT_EQ(entry->mPictureNames[2], "c.tga");
    EXPECT_EQ(entry->mLayer, 5u);
    // Instance 2 ends after its name and instance 3 does not exist; both give false together with
    // an entry.
    for (uint32_t instance : {2u, 3u}) {
        cPaletteEntry* other = nullptr;
        EXPECT_FALSE(file->ReadPaletteEntry({kCustomTextureDataRecordType, G, instance}, &other));
        ASSERT_NE(other, nullptr);
        other->Release();
    }

    // This closes the fixture file the entry was read from. The entry has its own reference and
    // stays usable for the write until it is released at the end.
    cBuildingFile* made = CreateBuilding();
    ASSERT_TRUE(made->WritePaletteEntry({kCustomTextureDataRecordType, G, 1}, entry));
    EXPECT_EQ(ReadWholeRecord(*made, {kCustomTextureDataRecordType, G, 1}),
              std::string(cFieldBytes().U8(10).Str("bench").Str("a.bmp").Str("").Str("c.tga").U32(3).U32(4).U32(5)));
    EXPECT_FALSE(made->WritePaletteEntry({kCustomTextureDataRecordType, G, 2}, nullptr));
    entry->Release();
}

}  // namespace
