// The packed segment: its directory record's bytes, packs stored in the
// inner .DAT file and found again, the write and read directions, malformed
// directories, and a failed pack that the directory does not name.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "resources/store/db_segment_packed.h"
#include "tests/resources/dat_fixture.h"
#include "tests/resources/store/memory_block_fixture.h"
#include "tests/support/fixture_file.h"
#include "tests/support/temp_folder.h"

using travonel_test::AppendLE32;
using travonel_test::Compress;
using travonel_test::FixtureData;
using travonel_test::MakeDatFile;
using travonel_test::MakeRecordBlock;
using travonel_test::MakeStoredBlock;

namespace {

// Serves as both the first and the second word of the directory's key and of the pack keys. Only
// the third word tells them apart: 0 for the directory, 1 and up for the packs.
constexpr uint32_t kDir = kKXResTypePackedDirectory;
const cKXResKey kDirectory{kDir, kDir, 0};
const cKXResKey kPack1{kDir, kDir, 1}, kPack2{kDir, kDir, 2};
const cKXResKey kString{0x2026960B, 1, 2};
// Differs from kString in the last word only. It is used for the record that is stored outside the
// packs.
const cKXResKey kLoose{0x2026960B, 1, 9};

// The returned pointer is borrowed and must not be used after the handle is closed, since the
// query's reference is dropped here.
cKXDBRecord* RecordOf(cKXInterface* handle)
{
    cKXDBRecord* record = nullptr;
    EXPECT_TRUE(KXQuery(handle, kKXIIDDBRecord, &record));
    record->Release();
    return record;
}

// Where the record goes depends on the segment's state: into the pack selected last, or straight
// into the inner file after SelectNoPack. The record is closed even if the write fails.
bool Put(cKXDBSegment& segment, const cKXResKey& key, const std::string& data)
{
    cKXInterface* handle = nullptr;
    if (!segment.CreateRecord(&key, &handle))
        return false;
    const bool written = RecordOf(handle)->Write(data.data(), static_cast<uint32_t>(data.size()));
    return segment.CloseRecord(&handle) && written;
}

// The whole record when the segment gives its size, else n bytes.
std::optional<std::string> Get(cKXDBSegment& segment, const cKXResKey& key, uint32_t n)
{
    cKXInterface* handle = nullptr;
    if (!segment.OpenRecord(&key, &handle))
        return std::nullopt;
    std::string bytes(n, '\0');
    const bool read = RecordOf(handle)->Read(bytes.data(), n);
    EXPECT_TRUE(segment.CloseRecord(&handle));
    // A failed read gives the same nullopt as a missing key, but only after the record has been
    // closed.
    return read ? std::optional<std::string>(bytes) : std::nullopt;
}

// Builds directory records: a version word, the number of packs, then three words for each pack's
// key.
std::string LE(std::initializer_list<uint32_t> words)
{
    std::string out;
    for (uint32_t w : words)
        AppendLE32(out, w);
    return out;
}

class PackedSegmentTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mFolder.Ok()); }
    // Writers, readers and Inner share the default name, so they work on the same file without
    // passing it around.
    cWQString Path(const char* name = "test.DAT") const { return cWQString(mFolder.Windows(name)); }
    // A new segment held by the test.
    cKXDBSegmentPacked& Make()
    {
        // The vector holds counted pointers, not the segments themselves, so a reference returned
        // earlier stays good when a later call makes the vector grow.
        mSegments.emplace_back(new cKXDBSegmentPacked());
        return *mSegments.back().Get();
    }
    // A record of the inner file read as it is stored.
    std::optional<std::string> Inner(const cKXResKey& key)
    {
        // Opens the file as a plain indexed file, which knows nothing of packs. A pack therefore
        // comes back as its compressed stored block.
        cKXCounted<cKXDBSegmentIndexedFile> inner(new cKXDBSegmentIndexedFile());
        EXPECT_TRUE(inner->Init(0, Path(), true));
        // A size of 0 ends in nullopt without a read, so an empty record cannot be told from a
        // missing one here.
        const uint32_t size = inner->GetRecordSize(&key);
        auto out = size != 0 ? Get(*inner.Get(), key, size) : std::nullopt;
        inner->Shutdown();
        return out;
    }

    // The folder is declared before the segments and so is destroyed after them, when they no
    // longer hold its files.
    cTestTempFolder mFolder;
    std::vector<cKXCounted<cKXDBSegmentPacked>> mSegments;
};

TEST_F(PackedSegmentTest, WritesTheDirectoryAndPackAndReadsThemBack)
{
    cKXDBSegmentPacked& writer = Make();
    ASSERT_TRUE(writer.CreatePackFile(Path()));
    cKXResKey pack{};
    ASSERT_TRUE(writer.CreatePack(&pack, 1024, 1024));
    EXPECT_EQ(pack, kPack1);
    ASSERT_TRUE(Put(writer, kString, "hello"));
    // The file is inspected only after Shutdown, which has to have stored the pack and the
    // directory by then.
    ASSERT_TRUE(writer.Shutdown());

    // The directory is 20 bytes here: version 0x67, one pack, and the three words of that pack's
    // key.
    EXPECT_EQ(Inner(kDirectory), LE({0x67, 1, kDir, kDir, 1}));
    const std::optional<std::string> stored = Inner(kPack1);
    ASSERT_TRUE(stored.has_value());
    // The pack begins like a block saved by the memory segment: the kind, the version's length 4
    // and its text. The compressed bytes after that are not compared.
    EXPECT_EQ(stored->substr(0, 12), LE({0x67, 4}) + "0.90");

    cKXDBSegmentPacked& reader = Make();
    ASSERT_TRUE(reader.OpenPackFile(Path()));
    // The version is known once the file is open; the packed records are looked up only after
    // Load.
    EXPECT_EQ(reader.GetVersion(), 0x67u);
    ASSERT_TRUE(reader.Load());
    EXPECT_TRUE(reader.RecordExists(&kString));
    EXPECT_EQ(Get(reader, kString, 5), "hello");
    cKXResKeyList keys;
    ASSERT_TRUE(reader.GetRecordKeys(&keys));
    // The directory and the pack are records of the inner file and are listed beside the packed
    // one, which makes three.
    EXPECT_EQ(keys.GetCount(), 3u);
    EXPECT_TRUE(keys.Contains(&kDirectory) && keys.Contains(&kPack1) && keys.Contains(&kString));
    cKXInterface* handle = nullptr;
    EXPECT_FALSE(reader.CreateRecord(&kLoose, &handle));  // read direction
    EXPECT_FALSE(reader.DeleteRecord(&kString));
}

TEST_F(PackedSegmentTest, SecondPackAndRecordsStraightIntoTheInnerFile)
{
    cKXDBSegmentPacked& writer = Make();
    ASSERT_TRUE(writer.CreatePackFile(Path()));
    cKXResKey first{}, second{};
    ASSERT_TRUE(writer.CreatePack(&first, 64, 64));
    ASSERT_TRUE(Put(writer, kString, "in one"));
    // The new pack takes over as the target for records, while the first is kept so that it can be
    // selected again below.
    ASSERT_TRUE(writer.CreatePack(&second, 64, 64));
    EXPECT_EQ(second, kPack2);
    // Far larger than the 64 bytes the pack starts with, so the pack has to grow while the record
    // is written.
    const std::string big = FixtureData(5, 5000);
    ASSERT_TRUE(Put(writer, cKXResKey{3, 3, 3}, big));
    ASSERT_TRUE(writer.SelectNoPack());
    // No pack is selected any more, so there is nothing left to deselect and the call fails.
    EXPECT_FALSE(writer.SelectNoPack());
    ASSERT_TRUE(Put(writer, kLoose, "loose"));
    ASSERT_TRUE(writer.SelectPack(&first));
    // kString names a record inside a pack and not a pack, so it cannot be selected.
    EXPECT_FALSE(writer.SelectPack(&kString));
    ASSERT_TRUE(Put(writer, cKXResKey{4, 4, 4}, "back in one"));
    ASSERT_TRUE(writer.Shutdown());

    // The loose record is found in the inner file uncompressed, exactly as written.
    EXPECT_EQ(Inner(kLoose), "loose");
    // Two packs make eight words: the version, the count and two keys of three words, in the order
    // the packs were created.
    EXPECT_EQ(Inner(kDirectory), LE({0x67, 2, kDir, kDir, 1, kDir, kDir, 2}));
    cKXDBSegmentPacked& reader = Make();
    ASSERT_TRUE(reader.OpenPackFile(Path()));
    ASSERT_TRUE(reader.Load());
    EXPECT_EQ(reader.GetPackCount(), 2u);
    EXPECT_EQ(Get(reader, kString, 6), "in one");
    EXPECT_EQ(Get(reader, cKXResKey{3, 3, 3}, 5000), big);
    EXPECT_EQ(Get(reader, cKXResKey{4, 4, 4}, 11), "back in one");
    EXPECT_EQ(Get(reader, kLoose, 5), "loose");
}

TEST_F(PackedSegmentTest, InitAloneFindsOnlyTheInnerFilesRecords)
{
    cKXDBSegmentPacked& writer = Make();
    ASSERT_TRUE(writer.CreatePackFile(Path()));
    cKXResKey pack{};
    ASSERT_TRUE(writer.CreatePack(&pack, 64, 64));
    ASSERT_TRUE(Put(writer, kString, "packed"));
    ASSERT_TRUE(writer.Shutdown());
    cKXDBSegmentPacked& reader = Make();
    ASSERT_TRUE(reader.Init(5, Path(), true));
    EXPECT_EQ(reader.GetSegmentID(), 5u);
    // Without Load the packs stay closed. The pack itself is found because it is an ordinary
    // record of the inner file, but not what lies inside it.
    EXPECT_FALSE(reader.RecordExists(&kString));
    EXPECT_TRUE(reader.RecordExists(&kPack1));
    cKXInterface* handle = nullptr;
    EXPECT_FALSE(reader.CreateRecord(&kLoose, &handle));
    EXPECT_FALSE(reader.CreatePack(&pack, 64, 64));
    // Load works after a plain Init too, so the directory does not have to be read through
    // OpenPackFile first.
    ASSERT_TRUE(reader.Load());
    EXPECT_TRUE(reader.RecordExists(&kString));
}

TEST_F(PackedSegmentTest, FileWithoutDirectoryDoesNotOpen)
{
    mFolder.Write("test.DAT", MakeDatFile({{kString, "plain"}}));
    cKXDBSegmentPacked& segment = Make();
    EXPECT_FALSE(segment.OpenPackFile(Path()));
    // A failed open must leave no trace: no ID, no file name, no version, and nothing for Load to
    // work on.
    EXPECT_EQ(segment.GetSegmentID(), 0u);
    cWQString name;
    EXPECT_FALSE(segment.GetFileName(name));
    EXPECT_EQ(segment.GetVersion(), 0u);
    EXPECT_FALSE(segment.Load());
}

// Directories and packs built from the format's description.
TEST_F(PackedSegmentTest, MalformedDirectoriesAndPacks)
{
    const std::string raw = MakeRecordBlock({{kString, "in pack"}});
    const std::string pack = MakeStoredBlock(0x67, Compress(0x67, raw), static_cast<uint32_t>(raw.size()));
    const std::string pack65 = MakeStoredBlock(0x65, Compress(0x65, raw), static_cast<uint32_t>(raw.size()));
    // The directory entry of this file points at the file's own magic.
    const std::string magic = travonel_test::FixtureFileBytes("malformed/packed_version_word_is_the_magic.DAT");
    // Stops the test if the fixture's size has changed, since its case relies on the exact layout.
    ASSERT_EQ(magic.size(), 44u);
    // The three results are kept apart because a file may open and still fail to load, and a
    // failed Load may still leave records to be found.
    struct Case {
        const char* name;
        std::string file;
        bool opens;
        bool loads;
        bool found;  // kString after Load
    };
    // A bad version, a count larger than the record can hold or a cut key stops the open. With one
    // pack the record needs 8 + 12 = 20 bytes, and the cut one has 17. A count of 0 opens but does
    // not load. Where pack 2 is missing and named first, Load reports failure yet must go on to
    // pack 1, so kString is found.
    const std::vector<Case> cases = {
        {"good", MakeDatFile({{kDirectory, LE({0x67, 1, kDir, kDir, 1})}, {kPack1, pack}}), true, true, true},
        {"LZ packs", MakeDatFile({{kDirectory, LE({0x65, 1, kDir, kDir, 1})}, {kPack1, pack65}}), true, true, true},
        {"version 0x66", MakeDatFile({{kDirectory, LE({0x66, 1, kDir, kDir, 1})}, {kPack1, pack}}), false, false,
         false},
        {"version word is the file's magic", magic, false, false, false},
        {"empty directory", MakeDatFile({{kDirectory, ""}, {kPack1, pack}}), false, false, false},
        {"version only", MakeDatFile({{kDirectory, LE({0x67})}}), false, false, false},
        {"count past the record",
         MakeDatFile({{kDirectory, LE({0x67, 0x10000000, kDir, kDir, 1})}, {kPack1, pack}}), false, false, false},
        {"key cut short", MakeDatFile({{kDirectory, LE({0x67, 1, kDir, kDir}) + "\x01"}, {kPack1, pack}}), false,
         false, false},
        {"no packs", MakeDatFile({{kDirectory, LE({0x67, 0})}}), true, false, false},
        {"missing pack beside a good one",
         MakeDatFile({{kDirectory, LE({0x67, 2, kDir, kDir, 2, kDir, kDir, 1})}, {kPack1, pack}}), true, false, true},
        {"garbage pack", MakeDatFile({{kDirectory, LE({0x67, 1, kDir, kDir, 1})}, {kPack1, "\x67\0\0\0garbage"}}),
         true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass writes over the same file, so the segment of the pass before must have let go
        // of it: by the Shutdown below, or by being unbound after a failed open.
        mFolder.Write("test.DAT", c.file);
        cKXDBSegmentPacked& segment = Make();
        ASSERT_EQ(segment.OpenPackFile(Path()), c.opens);
        if (!c.opens) {
            // Unbound, as without a directory.
            cWQString name;
            EXPECT_FALSE(segment.GetFileName(name));
            EXPECT_EQ(segment.GetVersion(), 0u);
            EXPECT_FALSE(segment.Load());
            continue;
        }
        EXPECT_EQ(segment.Load(), c.loads);
        EXPECT_EQ(segment.RecordExists(&kString), c.found);
        // Seven is the length of "in pack". The read has to agree with RecordExists, also when
        // Load has failed.
        EXPECT_EQ(Get(segment, kString, 7).has_value(), c.found);
        EXPECT_TRUE(segment.Shutdown());
    }
}

// A pack that cannot be stored is left out of the directory; the packs
// that were stored are found.
TEST_F(PackedSegmentTest, FailedPackIsNotNamedByTheDirectory)
{
    cKXDBSegmentPacked& writer = Make();
    ASSERT_TRUE(writer.CreatePackFile(Path()));
    cKXResKey pack{};
    ASSERT_TRUE(writer.CreatePack(&pack, 64, 64));
    ASSERT_TRUE(Put(writer, kString, "kept"));
    // A block filled to the codecs' limit has no room for its directory.
    ASSERT_TRUE(writer.CreatePack(&pack, 0xFFFFFF, 64));
    // 8 header bytes and 0xFFFFFF - 8 of data fill the block to its last byte. The write itself
    // succeeds; the 16 bytes of the directory entry come only when the pack is stored.
    ASSERT_TRUE(Put(writer, kLoose, std::string(0xFFFFFF - 8, 'f')));
    // One failed pack makes the whole result false, although the other pack and the directory are
    // still written.
    EXPECT_FALSE(writer.Shutdown());
    EXPECT_EQ(Inner(kDirectory), LE({0x67, 1, kDir, kDir, 1}));
    EXPECT_FALSE(Inner(kPack2).has_value());
    cKXDBSegmentPacked& reader = Make();
    ASSERT_TRUE(reader.OpenPackFile(Path()));
    // Load succeeds since the directory names only what was stored; an entry for pack 2 would make
    // it fail, as in the missing pack case above.
    ASSERT_TRUE(reader.Load());
    EXPECT_EQ(Get(reader, kString, 4), "kept");
}

}  // namespace
