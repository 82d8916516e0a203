// The plug-in's records: the occupant record's bytes, the two string
// records, the .PIN key file line by line, and every write failure answered
// as one.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "building/files/plugin_records.h"
#include "foundation/files/byte_order.h"
#include "foundation/files/path.h"
#include "tests/building/segment_support.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_folder.h"

using travonel_test::cFileSizeLimit;
using travonel_test::cNewDatFile;
using travonel_test::ReadWholeRecord;

namespace {

// Checks the writers that turn a ConversionJob into occupant and string records in a .DAT and into
// the text of a .PIN. SampleJob supplies a filled-in job, and tests that need other values change
// its fields before handing it on. cTokenBytes assembles the bytes expected of an occupant record,
// while ReadWholeRecord fetches what the segment really stored. The failure tests cap the file
// size around the write, then look at what the failed call left behind.
ConversionJob SampleJob()
{
    ConversionJob job;
    job.info.SetLotSize(3);
    job.height = 17;
    job.groupID = 0x1234ABCD;
    job.instanceID = 0x80000001;
    job.spriteGroup = job.instanceID;
    job.nameGroup = job.groupID;
    job.nameInstance = job.instanceID;
    job.textGroup = job.groupID;
    job.textInstance = job.instanceID + 1;
    job.name = "Tower";
    job.text = "A tall one";
    return job;
}

// The token record as the format lays it out, built here by hand.
class cTokenBytes {
public:
    cTokenBytes() { U32(0x31424B54); }  // "TKB1"
    // Writes only the eight-byte entry header: id, type and count. The caller must append the
    // matching values itself, as nothing here checks them against the count. In this record type 3
    // takes four-byte values, type 8 twelve-byte keys and type 1 a single byte.
    cTokenBytes& Entry(uint32_t id, uint16_t type, uint16_t count)
    {
        U32(id);
        U16(type);
        U16(count);
        return *this;
    }
    cTokenBytes& U32(uint32_t v)
    {
        uint8_t b[4];
        KXStoreLE32(b, v);
        mBytes.append(reinterpret_cast<char*>(b), 4);
        return *this;
    }
    // Low byte first, to match KXStoreLE32 in U32: 0x0102 is appended as 02 01.
    cTokenBytes& U16(uint16_t v)
    {
        mBytes.push_back(static_cast<char>(v & 0xFF));
        mBytes.push_back(static_cast<char>(v >> 8));
        return *this;
    }
    cTokenBytes& U8(uint8_t v)
    {
        mBytes.push_back(static_cast<char>(v));
        return *this;
    }
    cTokenBytes& Key(uint32_t type, uint32_t group, uint32_t instance) { return U32(type).U32(group).U32(instance); }
    const std::string& Bytes() const { return mBytes; }

private:
    std::string mBytes;
};

class PluginRecordsTest : public ::testing::Test {
protected:
    // A fatal assertion in SetUp keeps the test body from running, so no test works in a folder
    // that could not be made.
    void SetUp() override { ASSERT_TRUE(mFolder.Ok()); }
    cTestTempFolder mFolder;
};

TEST_F(PluginRecordsTest, TheOccupantRecordHoldsTheTwelvePropertiesInIdOrder)
{
    cNewDatFile dat(mFolder);
    ASSERT_TRUE(dat.Created());
    const ConversionJob job = SampleJob();
    ASSERT_TRUE(WriteOccupantRecord(job, dat.Segment()));
    // The writer may take references while it works but must give them all back, leaving just the
    // one held by the fixture.
    EXPECT_EQ(dat.Segment()->GetRefCount(), 1u);

    cTokenBytes expected;
    expected.Entry(0x65, 3, 1).U32(18000);
    // The lot size stands on both sides of the height: lot 3 and height 17 give 3, 17, 3.
    expected.Entry(0x66, 3, 3).U32(3).U32(17).U32(3);
    expected.Entry(0x67, 8, 1).Key(0x6300, 0x80000001, 0);
    expected.Entry(0x6D, 8, 1).Key(0x2026960B, 0x1234ABCD, 0x80000001);
    expected.Entry(0x6E, 1, 1).U8(0x33);
    expected.Entry(0x6F, 8, 1).Key(0, 0, 0x110);
    expected.Entry(0x70, 8, 1).Key(0, 0, 0x110);
    expected.Entry(0x71, 3, 1).U32(0);
    expected.Entry(0x72, 3, 2).U32(0x50000).U32(0);
    expected.Entry(0x73, 3, 1).U32(0xE312750E);
    expected.Entry(0x7B, 8, 1).Key(0, 0, 0x22E4357E);
    // Same type and group as the name key under 0x6D; only the instance tells them apart,
    // 0x80000002 being textInstance.
    expected.Entry(0x7C, 8, 1).Key(0x2026960B, 0x1234ABCD, 0x80000002);
    expected.Entry(1, 3, 1).U32(0);  // the end entry
    // Guards the expectation itself: 4 bytes of magic, 13 entry headers of 8 bytes (104) and 109
    // bytes of values make 217.
    ASSERT_EQ(expected.Bytes().size(), 217u);

    const auto stored = ReadWholeRecord(*dat.Segment(), {0x207EDC0E, 0x1234ABCD, 0x80000001});
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(*stored == expected.Bytes());
}

TEST_F(PluginRecordsTest, StringRecordsAreALengthAndTheBytes)
{
    // The expected bytes hold zeros, so each string is built with an explicit size; a plain
    // literal would stop at the first zero. "Tall one" takes 4 length bytes plus 8 characters, 12
    // in all, with no terminator stored.
    const struct {
        const char* text;
        std::string bytes;
    } cases[] = {
        {"", std::string(4, '\0')},
        {"Tall one", std::string("\x08\0\0\0Tall one", 12)},
    };
    for (const auto& c : cases) {
        // Each case gets its own file name because both files are made in the same folder.
        cNewDatFile dat(mFolder, c.text[0] == '\0' ? "empty.DAT" : "text.DAT");
        ASSERT_TRUE(dat.Created());
        ConversionJob job = SampleJob();
        job.text = c.text;
        ASSERT_TRUE(WriteStringRecords(job, dat.Segment()));
        // Name and text differ only in the instance: nameInstance + 1.
        EXPECT_EQ(ReadWholeRecord(*dat.Segment(), {0x2026960B, 0x1234ABCD, 0x80000001}),
                  std::string("\x05\0\0\0Tower", 9));
        EXPECT_EQ(ReadWholeRecord(*dat.Segment(), {0x2026960B, 0x1234ABCD, 0x80000002}), c.bytes);
    }
}

TEST_F(PluginRecordsTest, WritersAnswerFalseWhenNothingCanBeStored)
{
    // A segment bound to no file hands out no record.
    auto* unbound = new cKXDBSegmentIndexedFile();
    // The test holds its own reference, so the count of 1 checked at the end shows that the
    // failing writers kept none and released none too many.
    unbound->AddRef();
    const ConversionJob job = SampleJob();
    EXPECT_FALSE(WriteOccupantRecord(job, unbound));
    EXPECT_FALSE(WriteStringRecords(job, unbound));
    EXPECT_FALSE(WriteOccupantRecord(job, nullptr));
    EXPECT_EQ(unbound->GetRefCount(), 1u);
    unbound->Release();
}

TEST_F(PluginRecordsTest, ACommitThatFailsOnDiskIsAFailure)
{
    cNewDatFile dat(mFolder);
    ASSERT_TRUE(dat.Created());
    const ConversionJob job = SampleJob();
    // Both flags start out true, so the checks below can pass only if the writers really answered
    // false.
    bool occupant = true;
    bool strings = true;
    {
        // The new file holds its magic; no record may follow.
        cFileSizeLimit limit(8);
        ASSERT_TRUE(limit.Active());
        occupant = WriteOccupantRecord(job, dat.Segment());
        strings = WriteStringRecords(job, dat.Segment());
    }
    // Checked after the block, when the size limit is gone and the results have been carried out
    // in the flags.
    EXPECT_FALSE(occupant);
    EXPECT_FALSE(strings);
    const cKXResKey key{0x207EDC0E, 0x1234ABCD, 0x80000001};
    // A failed commit must not leave the key listed in the segment, or a later reader would be
    // sent to bytes that never reached the disk.
    EXPECT_FALSE(dat.Segment()->RecordExists(&key));
}

// The segment line carries 0x80C381D7, the same value as the four magic bytes of a new .DAT read
// low byte first. In the last line the group 31 is written as 0x1f, and the instance appears
// twice: in hex and as a signed decimal, so 0x80000001 becomes -2147483647.
const char* const kTowerPin =
    "[Admin]\r\n"
    "Enabled = ON\r\n"
    "\r\n"
    "[DBSegments]\r\n"
    "0x00000001 = 0x80C381D7;%PluginDirectory%Tower\\Tower.DAT\r\n"
    "\r\n"
    "[SpriteSegments]\r\n"
    "Tower = addon-enabled\r\n"
    "\r\n"
    "[OccupantKeys]\r\n"
    "0x207edc0e,0x1f,0x80000001 = -2147483647 Tower\r\n";

TEST_F(PluginRecordsTest, TheKeyFileIsElevenLinesAndIsNeverOverwritten)
{
    ConversionJob job = SampleJob();
    job.groupID = 31;
    const cWQString path(mFolder.Windows("Tower.PIN"));
    ASSERT_TRUE(WritePinFile(path, job));
    EXPECT_EQ(mFolder.Read("Tower.PIN"), kTowerPin);

    // Group and name both change, so any rewriting of the file would show up in its text.
    job.groupID = 32;
    job.name = "Other";
    EXPECT_FALSE(WritePinFile(path, job));
    EXPECT_EQ(mFolder.Read("Tower.PIN"), kTowerPin);
}

TEST_F(PluginRecordsTest, NamesWithBlanksAndSmallIdsAreWrittenAsTheyAre)
{
    ConversionJob job = SampleJob();
    job.name = "Old Mill";
    job.groupID = 0x1;
    // Below 0x80000000 the signed decimal stays positive: 0x7F is written as 127. The hex ids
    // carry no leading zeros.
    job.instanceID = 0x7F;
    ASSERT_TRUE(WritePinFile(cWQString(mFolder.Windows("Old Mill.PIN")), job));
    const std::string text = mFolder.Read("Old Mill.PIN");
    EXPECT_NE(text.find("0x00000001 = 0x80C381D7;%PluginDirectory%Old Mill\\Old Mill.DAT\r\n"), std::string::npos);
    EXPECT_NE(text.find("Old Mill = addon-enabled\r\n"), std::string::npos);
    EXPECT_NE(text.find("0x207edc0e,0x1,0x7f = 127 Old Mill\r\n"), std::string::npos);
}

TEST_F(PluginRecordsTest, AKeyFileCutShortIsAFailureAndIsRemoved)
{
    // The first section with its blank line is 9 + 14 + 2 = 25 bytes, so a limit of 30 breaks off
    // inside the next heading. The half-written file has to go, since WritePinFile refuses an
    // existing name and the retry at the end would fail.
    const ConversionJob job = SampleJob();
    const cWQString path(mFolder.Windows("Tower.PIN"));
    bool written = true;
    {
        // Room for the first section only.
        cFileSizeLimit limit(30);
        ASSERT_TRUE(limit.Active());
        written = WritePinFile(path, job);
    }
    EXPECT_FALSE(written);
    EXPECT_FALSE(WQFileExists(path));
    // Once there is room again the file is written whole.
    EXPECT_TRUE(WritePinFile(path, job));
}

// In a held folder the key file is made new through the folder, wherever
// its name has moved: never over an entry that is there (a link to
// nothing, the name in other capitals), and cut short it goes again.
TEST_F(PluginRecordsTest, TheKeyFileInAHeldFolderIsMadeThereAndNeverOverAnEntryThatIsThere)
{
    ConversionJob job = SampleJob();
    job.groupID = 31;
    plat::HeldFolder folder = plat::CreateHeldFolder(mFolder.Windows("Tower").c_str());
    ASSERT_NE(folder, plat::kNoHeldFolder);
    // The link's target does not exist, so a check that follows links would take the name for
    // free. The link must count as an entry in its own right and stay unchanged.
    std::filesystem::create_symlink("gone.PIN", mFolder.Host("Tower/Linked.PIN"));
    mFolder.Write("Tower/lower.pin", "their key file");
    EXPECT_FALSE(WritePinFile(folder, "Linked.PIN", job));
    EXPECT_FALSE(WritePinFile(folder, "LOWER.PIN", job));
    EXPECT_EQ(mFolder.Read("Tower/lower.pin"), "their key file");
    EXPECT_EQ(std::filesystem::read_symlink(mFolder.Host("Tower/Linked.PIN")), "gone.PIN");
    // From here on the old path is gone. Both the cut-short write and the full one must reach the
    // folder through the handle, so their effects are looked for under Moved.
    std::filesystem::rename(mFolder.Host("Tower"), mFolder.Host("Moved"));
    {
        cFileSizeLimit limit(30);
        ASSERT_TRUE(limit.Active());
        EXPECT_FALSE(WritePinFile(folder, "Tower.PIN", job));
    }
    EXPECT_FALSE(mFolder.HostExists("Moved/Tower.PIN"));
    ASSERT_TRUE(WritePinFile(folder, "Tower.PIN", job));
    EXPECT_EQ(mFolder.Read("Moved/Tower.PIN"), kTowerPin);
    EXPECT_TRUE(plat::IsMadeFileIn(folder, "Tower.PIN"));
    // The handle is released last, as the writes and IsMadeFileIn all go through it.
    plat::ReleaseHeldFolder(folder);
}

}  // namespace
