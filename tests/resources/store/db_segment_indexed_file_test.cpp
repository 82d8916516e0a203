// The indexed .DAT segment: file layout byte by byte against files built
// from the format's description, growth of the index, both kinds of
// deletion, replacement, reloads, path expansion, sharing and failures.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "foundation/com/dir_manager.h"
#include "foundation/files/file.h"
#include "foundation/text/locale_mgr.h"
#include "platform/fs/held_folders.h"
#include "resources/store/db_segment_indexed_file.h"
#include "resources/store/db_segment_indexed_file_testing.h"
#include "tests/resources/dat_fixture.h"
#include "tests/support/framework_fixture.h"
#include "tests/support/temp_folder.h"

using travonel_test::cDatFixtureRecord;
using travonel_test::FixtureData;
using travonel_test::MakeDatFile;

namespace {

// Writes one record and commits it; the close's answer.
bool Put(cKXDBSegment& segment, const cKXResKey& key, const std::string& data)
{
    // Returns true only if both the write and the commit succeed. Once the record is open each
    // path ends it: AbortRecord when the interface is lacking, CloseRecord otherwise. CloseRecord
    // also runs after a failed Write, so that no handle stays open in the segment.
    cKXInterface* handle = nullptr;
    if (!segment.CreateRecord(&key, &handle))
        return false;
    cKXDBRecord* record = nullptr;
    if (!KXQuery(handle, kKXIIDDBRecord, &record)) {
        segment.AbortRecord(&handle);
        return false;
    }
    const bool written = record->Write(data.data(), static_cast<uint32_t>(data.size()));
    // The reference KXQuery gave is dropped before the close, which leaves the handle as the one
    // way to the record.
    record->Release();
    const bool closed = segment.CloseRecord(&handle);
    return written && closed;
}

// The whole record, or nothing when it does not open or read.
std::optional<std::string> Get(cKXDBSegment& segment, const cKXResKey& key)
{
    // An empty record comes back as an empty string and a missing one as nullopt, so tests can
    // tell the two apart.
    cKXInterface* handle = nullptr;
    if (!segment.OpenRecord(&key, &handle))
        return std::nullopt;
    cKXDBRecord* record = nullptr;
    std::optional<std::string> out;
    if (KXQuery(handle, kKXIIDDBRecord, &record)) {
        uint32_t size = 0;
        record->GetSize(&size);
        std::string bytes(size, '\0');
        if (record->Read(bytes.data(), size))
            out = bytes;
        record->Release();
    }
    // The close's answer is not part of the result: what was read is already copied into out.
    segment.CloseRecord(&handle);
    return out;
}

// Keys of distinct instances over three types, kept so their address can be
// passed.
const cKXResKey& Key(uint32_t i)
{
    // Built once and never changed, so a reference or address taken from it stays good for the
    // whole run. Key(0) is {0x1000, 0x55, 1} and Key(4) is {0x1001, 0x55, 5}. An index past 2047
    // throws from at().
    static const std::vector<cKXResKey> keys = [] {
        std::vector<cKXResKey> out;
        for (uint32_t n = 0; n < 2048; ++n)
            out.push_back(cKXResKey{0x1000 + n % 3, 0x55, n + 1});
        return out;
    }();
    return keys.at(i);
}

// Gives each test its own temporary folder and keeps alive the segments that Open makes. Open only
// binds a segment to a path. The file is made by CreateFile, by OpenStorage for writing or by the
// first committed record, and many tests depend on whether the file is then held open or is closed
// between records.
class IndexedFileTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(mFolder.Ok()); }

    cWQString Path(const char* name = "test.DAT") const { return cWQString(mFolder.Windows(name)); }
    // A new segment bound to the file (the path used as it is).
    cKXDBSegmentIndexedFile* Open(const char* name = "test.DAT")
    {
        // Each segment stays in mSegments until the fixture goes, so the raw pointer handed out
        // remains valid for the whole test, even after Shutdown.
        auto* segment = new cKXDBSegmentIndexedFile();
        segment->AddRef();
        mSegments.emplace_back(cKXCounted<cKXDBSegmentIndexedFile>::Adopt(segment));
        // The id 7 is looked for again by the test of the interfaces. A file that does not exist
        // yet is no error here, since most tests start without one.
        EXPECT_TRUE(segment->Init(7, Path(name), true));
        return segment;
    }
    // Goes on with a new object, not the old one initialised again, so whatever the test reads
    // afterwards must have come from the disk. The caller's pointer is changed to the new segment.
    void Reload(cKXDBSegmentIndexedFile*& segment, const char* name = "test.DAT")
    {
        segment->Shutdown();
        segment = Open(name);
    }
    std::string Bytes(const char* name = "test.DAT") const { return mFolder.Read(name); }

    // Declared before mSegments and so destroyed after it: the segments are released while their
    // folder still exists.
    cTestTempFolder mFolder;
    std::vector<cKXCounted<cKXDBSegmentIndexedFile>> mSegments;
};

TEST_F(IndexedFileTest, ANewFileIsTheMagicAndReopensEmpty)
{
    cKXDBSegmentIndexedFile segment;
    ASSERT_TRUE(segment.CreateFile(Path()));
    // The index area is not there yet. It appears with the first committed record, which is why
    // the file is 4 bytes here and more than 0x5000 once a record is in it.
    EXPECT_EQ(Bytes(), std::string("\xD7\x81\xC3\x80", 4));
    EXPECT_TRUE(segment.Shutdown());
    EXPECT_EQ(Bytes().size(), 4u);

    // Only the magic, missing, empty: each an empty segment.
    mFolder.Write("empty.DAT", "");
    for (const char* name : {"test.DAT", "missing.DAT", "empty.DAT"}) {
        SCOPED_TRACE(name);
        cKXDBSegmentIndexedFile reader;
        EXPECT_TRUE(reader.Init(1, Path(name), true));
        cKXResKeyList keys;
        EXPECT_TRUE(reader.GetRecordKeys(&keys));
        EXPECT_EQ(keys.GetCount(), 0u);
        EXPECT_EQ(Get(reader, Key(0)), std::nullopt);
    }
}

// Made new or not at all: whatever is there already (another segment's
// file, a text, a folder) is neither bound, read nor written.
TEST_F(IndexedFileTest, ANewFileIsMadeOnlyWhereNothingIsAndTakesRecords)
{
    {
        cKXDBSegmentIndexedFile writer;
        ASSERT_TRUE(writer.CreateFile(Path("other.DAT")));
        ASSERT_TRUE(Put(writer, Key(0), "another's record"));
    }
    const std::string other = Bytes("other.DAT");
    mFolder.Write("text.DAT", "a text");
    mFolder.MakeFolder("folder.DAT");
    for (const char* name : {"other.DAT", "text.DAT", "folder.DAT"}) {
        SCOPED_TRACE(name);
        cKXDBSegmentIndexedFile segment;
        // Starts as true, so that the check below shows the refusal itself setting it to false.
        bool made = true;
        EXPECT_FALSE(segment.CreateNewFile(Path(name), &made));
        // Asked directly after the refused call, before another call can change the last error.
        EXPECT_EQ(plat::GetLastError(), plat::kErrorFileExists);
        EXPECT_FALSE(made);
        // The refused creation must not have bound the segment to the path, or this record would
        // land in somebody else's file.
        EXPECT_FALSE(Put(segment, Key(1), "mine"));
        EXPECT_TRUE(segment.Shutdown());
    }
    // Compared inside EXPECT_TRUE, as whole files are elsewhere in these tests: a mismatch then
    // does not print more than 20,000 bytes.
    EXPECT_TRUE(Bytes("other.DAT") == other);
    EXPECT_EQ(Bytes("text.DAT"), "a text");

    cKXDBSegmentIndexedFile segment;
    bool made = false;
    ASSERT_TRUE(segment.CreateNewFile(Path(), &made));
    EXPECT_TRUE(made);
    EXPECT_EQ(Bytes(), std::string("\xD7\x81\xC3\x80", 4));
    ASSERT_TRUE(Put(segment, Key(2), "record"));
    EXPECT_EQ(Get(segment, Key(2)), "record");
    // Bound now: a second creation is refused.
    EXPECT_FALSE(segment.CreateNewFile(Path("second.DAT"), &made));
    EXPECT_FALSE(made);
    EXPECT_TRUE(segment.Shutdown());
    EXPECT_TRUE(Bytes() == MakeDatFile({{Key(2), "record"}}));
}

// The same in a held folder: made there new, whatever becomes of the
// folder's name, and never over an entry that is there.
TEST_F(IndexedFileTest, ANewFileInAHeldFolderIsMadeThereAndOnlyWhereNothingIs)
{
    plat::HeldFolder folder = plat::CreateHeldFolder(mFolder.Windows("Made").c_str());
    ASSERT_NE(folder, plat::kNoHeldFolder);
    mFolder.Write("Made/text.DAT", "a text");
    {
        cKXDBSegmentIndexedFile segment;
        bool made = true;
        // The entry there is text.DAT and the name asked for is TEXT.dat: names that differ only
        // in case count as the same entry.
        EXPECT_FALSE(segment.CreateNewFileIn(folder, Path("Made\\TEXT.dat"), "TEXT.dat", &made));
        EXPECT_EQ(plat::GetLastError(), plat::kErrorFileExists);
        EXPECT_FALSE(made);
        EXPECT_TRUE(segment.Shutdown());
    }
    EXPECT_EQ(Bytes("Made/text.DAT"), "a text");
    // From here on the path passed below names a folder that no longer exists. The creation can
    // only succeed by going through the held folder, and the file then shows up under Moved.
    std::filesystem::rename(mFolder.Host("Made"), mFolder.Host("Moved"));
    cKXDBSegmentIndexedFile segment;
    bool made = false;
    ASSERT_TRUE(segment.CreateNewFileIn(folder, Path("Made\\new.DAT"), "new.DAT", &made));
    EXPECT_TRUE(made);
    ASSERT_TRUE(Put(segment, Key(3), "record"));
    EXPECT_TRUE(segment.Shutdown());
    EXPECT_TRUE(Bytes("Moved/new.DAT") == MakeDatFile({{Key(3), "record"}}));
    EXPECT_TRUE(plat::IsMadeFileIn(folder, "new.DAT"));
    plat::ReleaseHeldFolder(folder);
}

// Another file put in the place of the one whose index was read, of the
// very same size: the index is the new file's when the file is held open.
TEST_F(IndexedFileTest, AnotherFileOfTheNameAndSizeHasItsOwnIndexReadWhenOpened)
{
    // Both records hold 10 bytes, so both files are 0x5004 + 10 bytes long and their size cannot
    // tell them apart.
    mFolder.Write("test.DAT", MakeDatFile({{Key(0), "first file"}}));
    mFolder.Write("other.DAT", MakeDatFile({{Key(1), "other file"}}));
    ASSERT_EQ(Bytes("test.DAT").size(), Bytes("other.DAT").size());
    cKXDBSegmentIndexedFile segment;
    ASSERT_TRUE(segment.Init(0, Path(), true));
    // The rename puts a different file under the name after Init has read the index of the first
    // one.
    std::filesystem::rename(mFolder.Host("other.DAT"), mFolder.Host("test.DAT"));
    ASSERT_TRUE(segment.OpenExistingFile(Path()));
    EXPECT_EQ(Get(segment, Key(1)), "other file");
    // The old index must be dropped, not merged with the new one: Key(0) would otherwise still be
    // found and point into the other file's data.
    EXPECT_EQ(Get(segment, Key(0)), std::nullopt);
    EXPECT_TRUE(segment.Shutdown());
}

// The index is of the file as it stood when the index was read: a write in
// place while the index is read, or while the file is held open for
// reading, makes the file another, whose index is read again at the next
// open.
TEST_F(IndexedFileTest, TheIndexIsOfTheFileAsItStoodWhenItWasRead)
{
    const std::string first = MakeDatFile({{Key(0), "first file"}});
    const std::string other = MakeDatFile({{Key(1), "other file"}});
    // In place, with bytes after the records so that every write has a
    // size of its own.
    int writes = 0;
    // Truncates and rewrites the same file, unlike the rename in the test before. The first call
    // adds one x, the second two, and so on. The added bytes lie behind the data that the entries
    // name and so do not disturb the reading of the records.
    const auto write = [&](const std::string& bytes) {
        std::ofstream(mFolder.Host("test.DAT"), std::ios::binary | std::ios::trunc)
            << bytes << std::string(static_cast<size_t>(++writes), 'x');
    };
    write(first);
    {
        cKXDBSegmentIndexedFile segment;
        ASSERT_TRUE(segment.Init(0, Path(), true));
        // Written before the open, whose read of the index is written over.
        write(other);
        // The file's identity after the second write and before the open. The index must turn out
        // to belong to exactly this state.
        plat::FileIdentity read;
        ASSERT_TRUE(WQGetFileIdentity(Path(), &read));
        // Runs while OpenExistingFile reads the index. It takes itself out first, so that only one
        // read is written over, then changes the file under the reader.
        KXSetIndexReadingHook([&] {
            KXSetIndexReadingHook(nullptr);
            write(other);
        });
        ASSERT_TRUE(segment.OpenExistingFile(Path()));
        // Clears the hook even if it never ran, since it refers to local variables that end with
        // this test.
        KXSetIndexReadingHook(nullptr);
        plat::FileIdentity index, open;
        ASSERT_TRUE(segment.GetIndexIdentity(&index));
        ASSERT_TRUE(segment.GetOpenFileIdentity(&open));
        // The index counts as that of the file before the hook's write, while the open file is
        // already in the state after it. The two differ, and by that difference a later open can
        // tell that the index is out of date.
        EXPECT_TRUE(index == read);
        EXPECT_FALSE(index == open);
        // Still found, because the hook wrote the same records again and only the number of
        // trailing bytes changed.
        EXPECT_EQ(Get(segment, Key(1)), "other file");
        EXPECT_TRUE(segment.Shutdown());
        EXPECT_FALSE(segment.GetIndexIdentity(&index)) << "no file held";
    }
    // Written while held open for reading.
    write(first);
    cKXDBSegmentIndexedFile segment;
    ASSERT_TRUE(segment.OpenExistingFile(Path()));
    EXPECT_EQ(Get(segment, Key(0)), "first file");
    write(other);
    // The same segment closes and opens the file again, with no Shutdown between. The index it
    // kept from the first open must not be used for the second.
    EXPECT_TRUE(segment.CloseFile());
    ASSERT_TRUE(segment.OpenExistingFile(Path()));
    EXPECT_EQ(Get(segment, Key(1)), "other file");
    EXPECT_EQ(Get(segment, Key(0)), std::nullopt);
    EXPECT_TRUE(segment.Shutdown());
}

// Checks the layout after one commit and after three. The magic takes 4 bytes, then come 1024
// slots of 20 bytes, so data starts at 4 + 1024 * 20 = 0x5004. Within a slot the key takes 12
// bytes, the data offset stands at 12 and the size at 16.
TEST_F(IndexedFileTest, CommitsLayTheFileOutAsTheFormatDescribes)
{
    auto* segment = Open();
    const std::vector<cDatFixtureRecord> records = {
        {Key(0), "first record"}, {Key(1), ""}, {Key(2), FixtureData(2, 3000)}};
    ASSERT_TRUE(Put(*segment, records[0].key, records[0].data));
    // First entry at 4, its data at 0x5004.
    const std::string one = Bytes();
    ASSERT_EQ(one.size(), 0x5004u + 12);
    EXPECT_TRUE(one == MakeDatFile({records[0]}));
    // Byte 16 of the file is the magic's 4 bytes plus 12, which is the offset field of the first
    // slot.
    EXPECT_EQ(KXLoadLE32(reinterpret_cast<const uint8_t*>(one.data()) + 16), 0x5004u);

    ASSERT_TRUE(Put(*segment, records[1].key, records[1].data));
    ASSERT_TRUE(Put(*segment, records[2].key, records[2].data));
    // The empty record takes a slot but no data, so the third record's 3000 bytes follow directly
    // on the first one's 12.
    EXPECT_TRUE(Bytes() == MakeDatFile(records));

    Reload(segment);
    EXPECT_EQ(segment->GetSlotCount(), 3u);
    for (const auto& r : records)
        EXPECT_EQ(Get(*segment, r.key), r.data);
    EXPECT_EQ(segment->GetRecordSize(&records[2].key), 3000u);
    // A size of 0 belongs to a record that exists, as the Get above has shown with an empty
    // string.
    EXPECT_EQ(segment->GetRecordSize(&records[1].key), 0u);
}

TEST_F(IndexedFileTest, ReadsFilesBuiltFromTheDescription)
{
    const cKXResKey a{1, 2, 3}, b{4, 5, 6}, c{7, 8, 9};
    mFolder.Write("test.DAT",
                  MakeDatFile({{a, "alpha"}, {b, "", true}, {c, "gamma"}, {a, "second copy of a"}, {b, "beta"}}));
    auto* segment = Open();
    // Slots are counted, not records: the deleted b and the second a are among the five.
    EXPECT_EQ(segment->GetSlotCount(), 5u);
    // The earlier of two entries with one key wins; deleted slots hide nothing.
    EXPECT_EQ(Get(*segment, a), "alpha");
    EXPECT_EQ(Get(*segment, b), "beta");
    EXPECT_EQ(Get(*segment, c), "gamma");
    cKXResKeyList keys;
    segment->GetRecordKeys(&keys);
    ASSERT_EQ(keys.GetCount(), 3u);
    EXPECT_EQ(*keys.GetKeyAt(0), a);
    // The live b stands in slot 4, behind c in slot 2, and yet c is last in the list. The keys
    // therefore do not come in the order of the slots.
    EXPECT_EQ(*keys.GetKeyAt(2), c);

    // A record appended to it goes into the slot after the last used one.
    ASSERT_TRUE(Put(*segment, cKXResKey{9, 9, 9}, "new"));
    Reload(segment);
    EXPECT_EQ(segment->GetSlotCount(), 6u);
    EXPECT_EQ(Get(*segment, a), "alpha");
    EXPECT_EQ(Get(*segment, cKXResKey{9, 9, 9}), "new");
}

TEST_F(IndexedFileTest, ReadsStopAtTheRecordsEnd)
{
    const cKXResKey a{1, 1, 1}, b{2, 2, 2};
    // Record a is 6 bytes: a four-byte little-endian length of 3, then only two characters. b's
    // data lies directly behind it, so a read checked against the file's end alone would take the
    // c as the third character.
    mFolder.Write("test.DAT", MakeDatFile({{a, std::string("\x03\0\0\0ab", 6)}, {b, "cdefgh"}}));
    auto* segment = Open();
    cKXInterface* handle = nullptr;
    ASSERT_TRUE(segment->OpenRecord(&a, &handle));
    cKXDBRecord* record = nullptr;
    ASSERT_TRUE(KXQuery(handle, kKXIIDDBRecord, &record));
    // The string claims 3 bytes, the record holds 2; b's bytes follow in the
    // file but are not a's.
    cWQString text("kept");
    EXPECT_FALSE(record->ReadString(text));
    // A failed ReadString leaves the caller's string as it was.
    EXPECT_EQ(text, "kept");
    record->Release();
    segment->CloseRecord(&handle);

    ASSERT_TRUE(segment->OpenRecord(&a, &handle));
    ASSERT_TRUE(KXQuery(handle, kKXIIDDBRecord, &record));
    char bytes[8];
    // Opened anew, the record is read from its start again. Four of its 6 bytes are passed over
    // and 2 are left, so the read of 3 below must fail although the file has more bytes there.
    EXPECT_TRUE(record->Seek(4));
    uint32_t left = 0;
    EXPECT_TRUE(record->GetBytesLeft(&left));
    EXPECT_EQ(left, 2u);
    EXPECT_FALSE(record->Read(bytes, 3));
    EXPECT_FALSE(record->Seek(1));
    record->Release();
    segment->CloseRecord(&handle);
}

TEST_F(IndexedFileTest, MalformedFilesAreErrors)
{
    const cKXResKey a{1, 2, 3};
    const std::string good = MakeDatFile({{a, "data"}});
    std::string badMagic = good;
    badMagic[0] = 'X';
    std::string pastEnd = good;
    // The offset field is little-endian and was 0x5004. With its two low bytes replaced it reads
    // 0xFFF0, or 65520, in a file of 20488 bytes.
    pastEnd[4 + 12] = '\xF0';  // data offset far past the end
    pastEnd[4 + 13] = '\xFF';
    std::string hugeSize = good;
    // Byte 18 of the slot is the third byte of the size field, so the size becomes 0x100000 + 4.
    hugeSize[4 + 18] = '\x10';  // size 1 MiB past the end
    struct Case {
        const char* name;
        std::string bytes;
        bool initOk;
    };
    // Damage to the magic or to the chain of entries makes Init fail. An entry that is whole but
    // names bytes outside the file lets Init succeed and only its record cannot be read. The cuts
    // fall at 4 + 10 bytes, at 4 + 20 and at 4 + 20 + 16, so the last one lacks 4 bytes of the
    // terminator.
    const Case cases[] = {
        {"other magic", badMagic, false},
        {"three bytes", good.substr(0, 3), false},
        {"magic and half an entry", good.substr(0, 14), false},
        {"entry without terminator", good.substr(0, 24), false},
        {"terminator cut short", good.substr(0, 40), false},
        {"data offset past the end", pastEnd, true},
        {"size past the end", hugeSize, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mFolder.Write("bad.DAT", c.bytes);
        cKXDBSegmentIndexedFile segment;
        EXPECT_EQ(segment.Init(1, Path("bad.DAT"), true), c.initOk);
        // Holds for each case: either there is no usable index or the entry's bytes are not within
        // the file.
        EXPECT_EQ(Get(segment, a), std::nullopt);
        if (!c.initOk) {
            // Never written into: a file that is not ours stays as it was.
            EXPECT_FALSE(segment.CreateFile(Path("bad.DAT")));
            EXPECT_FALSE(Put(segment, cKXResKey{5, 5, 5}, "x"));
            EXPECT_TRUE(mFolder.Read("bad.DAT") == c.bytes);
        }
    }
}

// An index area of 1024 slots holds at most 1023 entries, as the terminator needs a slot too.
// Entry 1024 would push the terminator to 4 + 1024 * 20 = 0x5004, on top of the first record's
// data.
TEST_F(IndexedFileTest, TheCommitThatFillsTheAreaGrowsItAndMovesTheData)
{
    auto* segment = Open();
    // Keeps the file open over all the commits that follow, so the growth happens in a file that
    // is held.
    ASSERT_TRUE(segment->CreateFile(Path()));
    std::vector<cDatFixtureRecord> records;
    for (uint32_t i = 0; i < 1023; ++i) {
        // The sizes run through 0, 5, 10 and so on to 30 bytes, so every seventh record is empty
        // and the move has to cope with entries that have no data.
        records.push_back({Key(i), FixtureData(i, i % 7 * 5)});
        ASSERT_TRUE(Put(*segment, records.back().key, records.back().data));
    }
    EXPECT_TRUE(Bytes() == MakeDatFile(records));
    // Slot count 1023: this append would put the terminator outside.
    records.push_back({Key(1023), "the 1024th"});
    ASSERT_TRUE(Put(*segment, records.back().key, records.back().data));
    EXPECT_TRUE(Bytes() == MakeDatFile(records));
    // The first record's data now starts 0x5000 further on.
    const std::string grown = Bytes();
    // The area is now 2048 slots, and 4 + 2048 * 20 = 0xA004.
    EXPECT_EQ(KXLoadLE32(reinterpret_cast<const uint8_t*>(grown.data()) + 16), 0xA004u);
    // Read first through the segment that did the growing, whose index in memory must carry the
    // new offsets, and after the reload from what is on disk.
    for (const auto& r : records)
        ASSERT_EQ(Get(*segment, r.key), r.data);

    Reload(segment);
    EXPECT_EQ(segment->GetSlotCount(), 1024u);
    for (const auto& r : records)
        ASSERT_EQ(Get(*segment, r.key), r.data);
}

TEST_F(IndexedFileTest, GrowthDropsMarkedSlots)
{
    auto* segment = Open();
    ASSERT_TRUE(segment->CreateFile(Path()));
    for (uint32_t i = 0; i < 1023; ++i)
        ASSERT_TRUE(Put(*segment, Key(i), FixtureData(i, 8)));
    // The first slot, one in the middle and the last one in use. The file is held open, so the
    // slots are marked and not removed.
    for (uint32_t i : {0u, 500u, 1022u})
        ASSERT_TRUE(segment->DeleteRecord(&Key(i)));
    // The marked slots still count, even the one at the end. The area is therefore still full and
    // the next record has to grow it.
    ASSERT_EQ(segment->GetSlotCount(), 1023u);
    ASSERT_TRUE(Put(*segment, Key(1023), "after growth"));
    // The rewritten index holds the 1020 live entries and the new one.
    EXPECT_EQ(segment->GetSlotCount(), 1021u);
    Reload(segment);
    EXPECT_EQ(segment->GetSlotCount(), 1021u);
    // Keys 1 to 1021 without 500 are the 1020 that were never deleted.
    for (uint32_t i = 1; i < 1022; ++i) {
        if (i != 500) {
            ASSERT_EQ(Get(*segment, Key(i)), FixtureData(i, 8)) << i;
        }
    }
    EXPECT_EQ(Get(*segment, Key(500)), std::nullopt);
    EXPECT_EQ(Get(*segment, Key(1023)), "after growth");
}

// With the file held open a deletion overwrites only the index slot with 0xFF bytes. Neither the
// data nor the other slots move, so the offsets of the other records stay right.
TEST_F(IndexedFileTest, DeletingWhileOpenMarksTheEntryAndKeepsTheSlot)
{
    auto* segment = Open();
    ASSERT_TRUE(segment->CreateFile(Path()));
    for (uint32_t i = 0; i < 3; ++i)
        ASSERT_TRUE(Put(*segment, Key(i), FixtureData(i, 10)));
    ASSERT_TRUE(segment->DeleteRecord(&Key(1)));
    EXPECT_FALSE(segment->RecordExists(&Key(1)));
    // A marked entry is as good as absent: deleting it again is refused.
    EXPECT_FALSE(segment->DeleteRecord(&Key(1)));
    const std::string bytes = Bytes();
    // Slot 1 starts at 4 + 20 = 24 and is overwritten whole, key, offset and size.
    EXPECT_EQ(bytes.substr(24, 20), std::string(20, '\xFF'));
    // All three records' 10 bytes are still there, the deleted one's included.
    EXPECT_EQ(bytes.size(), 0x5004u + 30);

    Reload(segment);
    EXPECT_EQ(segment->GetSlotCount(), 3u);
    EXPECT_EQ(Get(*segment, Key(1)), std::nullopt);
    EXPECT_EQ(Get(*segment, Key(2)), FixtureData(2, 10));
    // The next record takes slot 3, never a live one.
    ASSERT_TRUE(Put(*segment, Key(5), "five"));
    // The slot starts with 0x55, the second number of the key as Key writes it, so the file does
    // not store a key's three numbers in that order.
    EXPECT_EQ(Bytes().substr(4 + 3 * 20, 4), std::string("\x55\0\0\0", 4));
    Reload(segment);
    EXPECT_EQ(segment->GetSlotCount(), 4u);
    EXPECT_EQ(Get(*segment, Key(0)), FixtureData(0, 10));
    EXPECT_EQ(Get(*segment, Key(5)), "five");
}

// With no file held open a deletion writes the file anew without the record, its slot or its data.
// The tests of replacement and of failed compaction build on the same behaviour.
TEST_F(IndexedFileTest, DeletingWithTheFileClosedCompacts)
{
    auto* segment = Open();
    std::vector<cDatFixtureRecord> records;
    for (uint32_t i = 0; i < 4; ++i) {
        records.push_back({Key(i), FixtureData(i, 100 + i)});
        ASSERT_TRUE(Put(*segment, records.back().key, records.back().data));
    }
    // Open only bound the segment and each Put closed the file after itself. Without this the
    // deletion would mark the slot instead.
    ASSERT_EQ(segment->GetOpenCount(), 0u);
    ASSERT_TRUE(segment->DeleteRecord(&Key(1)));
    records.erase(records.begin() + 1);
    // The same file as one that never held the record.
    EXPECT_TRUE(Bytes() == MakeDatFile(records));
    EXPECT_EQ(segment->GetSlotCount(), 3u);
    for (const auto& r : records)
        EXPECT_EQ(Get(*segment, r.key), r.data);
    Reload(segment);
    for (const auto& r : records)
        EXPECT_EQ(Get(*segment, r.key), r.data);

    // Deletes down to nothing, so the last round has to write a file that has no records left.
    for (const auto& r : records)
        ASSERT_TRUE(segment->DeleteRecord(&r.key));
    // The magic and a terminator.
    EXPECT_EQ(Bytes(), std::string("\xD7\x81\xC3\x80", 4) + std::string(20, '\0'));
    Reload(segment);
    EXPECT_EQ(segment->GetSlotCount(), 0u);
    ASSERT_TRUE(Put(*segment, Key(9), "again"));
    EXPECT_TRUE(Bytes() == MakeDatFile({{Key(9), "again"}}));
    // No temporary file is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(mFolder.Host())) {
        EXPECT_EQ(entry.path().extension(), ".DAT") << entry.path();
    }
}

TEST_F(IndexedFileTest, CompactionKeepsBytesAnotherEntryStillUses)
{
    // A file not of our making: b's entry names the last four bytes of a's.
    const cKXResKey a{1, 1, 1}, b{2, 2, 2}, c{3, 3, 3};
    std::string file = MakeDatFile({{a, "AAAABBBB"}, {b, ""}, {c, "CCCC"}});
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(file.data());
    uint8_t* bEntry = reinterpret_cast<uint8_t*>(file.data()) + 4 + 20;
    // Moves b's offset on to a's offset + 4, from 0x5004 to 0x5008, and the next line gives it 4
    // bytes. b thereby reads as BBBB, the second half of a's data.
    KXStoreLE32(bEntry + 12, KXLoadLE32(bytes + 4 + 12) + 4);
    KXStoreLE32(bEntry + 16, 4);
    // Deleting a may free only its first four bytes, deleting b none at all. Taking out the whole
    // range of the deleted entry would destroy the record that remains.
    for (const cKXResKey& gone : {a, b}) {
        SCOPED_TRACE(gone == a ? "outer record deleted" : "inner record deleted");
        mFolder.Write("test.DAT", file);
        auto* segment = Open();
        ASSERT_EQ(Get(*segment, b), "BBBB");
        ASSERT_TRUE(segment->DeleteRecord(&gone));
        // The first pass reads through the index in memory, the second through one read back from
        // the rewritten file.
        for (int pass = 0; pass < 2; ++pass) {
            if (gone == a) {
                EXPECT_EQ(Get(*segment, b), "BBBB");
            } else {
                EXPECT_EQ(Get(*segment, a), "AAAABBBB");
            }
            EXPECT_EQ(Get(*segment, c), "CCCC");
            Reload(segment);
        }
        // Lets go of the file before the next round writes the original bytes over it.
        segment->Shutdown();
    }
}

// Runs the same replacement in both modes. With the file closed between records the old entry is
// compacted away. With the file held open it is marked and the new one appended.
TEST_F(IndexedFileTest, CreatingAnExistingKeyReplacesIt)
{
    for (bool heldOpen : {false, true}) {
        SCOPED_TRACE(heldOpen ? "file held open" : "file closed between records");
        const char* name = heldOpen ? "open.DAT" : "closed.DAT";
        auto* segment = Open(name);
        if (heldOpen) {
            ASSERT_TRUE(segment->CreateFile(Path(name)));
        }
        ASSERT_TRUE(Put(*segment, Key(0), "zero"));
        ASSERT_TRUE(Put(*segment, Key(1), "old one"));
        ASSERT_TRUE(Put(*segment, Key(2), "two"));

        // An aborted replacement keeps the old record.
        cKXInterface* handle = nullptr;
        ASSERT_TRUE(segment->CreateRecord(&Key(1), &handle));
        // The new record is open but not committed, and until its close the key still leads to the
        // old data.
        EXPECT_EQ(Get(*segment, Key(1)), "old one");
        ASSERT_TRUE(segment->AbortRecord(&handle));
        EXPECT_EQ(Get(*segment, Key(1)), "old one");

        ASSERT_TRUE(Put(*segment, Key(1), "new one"));
        EXPECT_EQ(Get(*segment, Key(1)), "new one");
        Reload(segment, name);
        EXPECT_EQ(Get(*segment, Key(0)), "zero");
        EXPECT_EQ(Get(*segment, Key(1)), "new one");
        EXPECT_EQ(Get(*segment, Key(2)), "two");
        if (!heldOpen) {
            // The replaced record moves to the end: the order is 0, 2, 1, as if the old entry had
            // never been there.
            EXPECT_TRUE(mFolder.Read(name) == MakeDatFile({{Key(0), "zero"}, {Key(2), "two"}, {Key(1), "new one"}}));
        } else {
            // Exactly one live entry holds the key.
            const std::string bytes = mFolder.Read(name);
            // Slot 1, at 4 + 20 = 24, held the old record. The new one went to slot 3, which makes
            // four slots for three live records.
            EXPECT_EQ(bytes.substr(24, 20), std::string(20, '\xFF'));
            EXPECT_EQ(segment->GetSlotCount(), 4u);
        }
    }
}

TEST_F(IndexedFileTest, RecordsInTheMakingAndEmptyRecords)
{
    auto* segment = Open();
    cKXInterface* handle = nullptr;
    // A created record is invisible to lookups until CloseRecord commits it. Nothing is written
    // here, so what gets committed is an empty record.
    ASSERT_TRUE(segment->CreateRecord(&Key(0), &handle));
    EXPECT_FALSE(segment->RecordExists(&Key(0)));
    EXPECT_EQ(Get(*segment, Key(0)), std::nullopt);
    ASSERT_TRUE(segment->CloseRecord(&handle));
    EXPECT_EQ(Get(*segment, Key(0)), "");
    // A pointer the segment did not hand out (or no longer holds) is refused.
    EXPECT_FALSE(segment->CloseRecord(&handle));
    EXPECT_FALSE(segment->AbortRecord(&handle));
    // The terminator's key cannot be stored.
    const cKXResKey zero{0, 0, 0};
    EXPECT_FALSE(segment->CreateRecord(&zero, &handle));
}

TEST_F(IndexedFileTest, ARecordReleasedInsteadOfClosedIsForgotten)
{
    auto* segment = Open();
    ASSERT_TRUE(Put(*segment, Key(0), "data"));
    cKXInterface* handle = nullptr;
    ASSERT_TRUE(segment->OpenRecord(&Key(0), &handle));
    EXPECT_EQ(segment->GetOpenCount(), 1u);
    handle->Release();  // wrong, but must not break the segment
    // The last Release has to tell the segment, or the open count would stay at 1 and the file
    // would never count as closed.
    EXPECT_EQ(segment->GetOpenCount(), 0u);
    EXPECT_FALSE(segment->CloseRecord(&handle));

    // A record still held when its segment goes fails its reads.
    auto* doomed = new cKXDBSegmentIndexedFile();
    ASSERT_TRUE(doomed->Init(1, Path(), true));
    ASSERT_TRUE(doomed->OpenRecord(&Key(0), &handle));
    cKXDBRecord* record = nullptr;
    // This reference keeps the record alive beyond its segment. A read must then fail and not
    // reach for the segment that is gone.
    ASSERT_TRUE(KXQuery(handle, kKXIIDDBRecord, &record));
    doomed->Release();  // nobody holds it: destroyed
    char byte;
    EXPECT_FALSE(record->Read(&byte, 1));
    record->Release();
}

TEST_F(IndexedFileTest, InterfacesAndTheEmbeddedRecord)
{
    auto* segment = Open();
    cKXDBFileSegment* file = nullptr;
    ASSERT_TRUE(KXQuery(static_cast<cKXDBSegment*>(segment), kKXIIDDBFileSegment, &file));
    cWQString name;
    EXPECT_TRUE(file->GetFileName(name));
    EXPECT_EQ(name, Path());
    // Answers true though it changes nothing. The id stays 7, as the next check shows, and not 9.
    EXPECT_TRUE(file->Init(9, Path("other.DAT"), true));  // already bound: nothing changes
    EXPECT_EQ(segment->GetSegmentID(), 7u);
    file->Release();

    segment->SetReuseRecordObject(true);
    ASSERT_TRUE(Put(*segment, Key(0), "embedded"));
    cKXInterface* first = nullptr;
    cKXInterface* second = nullptr;
    ASSERT_TRUE(segment->OpenRecord(&Key(0), &first));
    ASSERT_TRUE(segment->OpenRecord(&Key(0), &second));
    // The segment has just one embedded record, and the first open has it. A second open at the
    // same time must get an object of its own, or the two would share one read position.
    EXPECT_NE(first, second);
    cKXDBRecordRaw* raw = nullptr;
    ASSERT_TRUE(KXQuery(first, kKXIIDDBRecordRaw, &raw));
    EXPECT_FALSE(raw->IsWriting());
    uint32_t size = 0;
    EXPECT_TRUE(raw->GetSize(&size));
    EXPECT_EQ(size, 8u);
    // A stray Release does not take the embedded record from its segment.
    raw->Release();
    raw->Release();
    EXPECT_TRUE(segment->CloseRecord(&first));
    EXPECT_TRUE(segment->CloseRecord(&second));
    EXPECT_EQ(Get(*segment, Key(0)), "embedded");
}

TEST_F(IndexedFileTest, StorageOpensForReadingOrWritingOnly)
{
    auto* segment = Open();
    // Of the two flags, for reading and for writing, exactly one must be set.
    EXPECT_FALSE(segment->OpenStorage(true, true));
    EXPECT_FALSE(segment->OpenStorage(false, false));
    EXPECT_FALSE(segment->OpenStorage(true, false));  // no file yet
    // Opening for writing makes the file that opening for reading has just missed.
    ASSERT_TRUE(segment->OpenStorage(false, true));
    EXPECT_EQ(segment->GetOpenCount(), 1u);
    ASSERT_TRUE(Put(*segment, Key(0), "held"));
    // The record's own use of the file ended with its close, while the hold that OpenStorage took
    // is still there.
    EXPECT_EQ(segment->GetOpenCount(), 1u);
    Reload(segment);
    ASSERT_TRUE(segment->OpenStorage(true, false));
    // Held for reading, then written: the commit still lands.
    ASSERT_TRUE(Put(*segment, Key(1), "written while held"));
    Reload(segment);
    EXPECT_EQ(Get(*segment, Key(0)), "held");
    EXPECT_EQ(Get(*segment, Key(1)), "written while held");
    cKXDBSegmentIndexedFile unbound;
    // The failed open must leave the segment free to take another path, which the next line does
    // without any Init.
    EXPECT_FALSE(unbound.OpenExistingFile(Path("missing.DAT")));
    EXPECT_TRUE(unbound.OpenExistingFile(Path()));
    EXPECT_EQ(Get(unbound, Key(1)), "written while held");
}

TEST_F(IndexedFileTest, TwoSegmentsOnOnePathCannotBothWrite)
{
    auto* writer = Open();
    // CreateFile keeps the file held for writing, which is what shuts the other segment out.
    // Segments that only write record by record can take turns, as the next test shows.
    ASSERT_TRUE(writer->CreateFile(Path()));
    ASSERT_TRUE(Put(*writer, Key(0), "mine"));
    cKXDBSegmentIndexedFile other;
    EXPECT_FALSE(other.CreateFile(Path()));
    EXPECT_FALSE(Put(other, Key(1), "theirs"));
    writer->Shutdown();
    // Once the writer let go, the other reads what it wrote.
    cKXDBSegmentIndexedFile reader;
    ASSERT_TRUE(reader.Init(1, Path(), true));
    EXPECT_EQ(Get(reader, Key(0)), "mine");
}

// Both segments are bound before there is a file, so each starts with an empty index. Were b to
// commit by that index, its record would take slot 0 and a's would be lost.
TEST_F(IndexedFileTest, SegmentsTakingTurnsOnOneFileSeeEachOthersRecords)
{
    auto* a = Open();
    auto* b = Open();
    ASSERT_TRUE(Put(*a, Key(0), "from a"));
    ASSERT_TRUE(Put(*b, Key(1), "from b"));
    // An empty record changes only a slot inside the index area, so the file keeps its length. b
    // must notice the change all the same before it writes Key(3).
    ASSERT_TRUE(Put(*a, Key(2), ""));
    ASSERT_TRUE(Put(*b, Key(3), "b again"));
    // b has read the file again before writing: nothing was overwritten.
    EXPECT_EQ(Get(*b, Key(0)), "from a");
    Reload(a);
    EXPECT_EQ(a->GetSlotCount(), 4u);
    EXPECT_EQ(Get(*a, Key(0)), "from a");
    EXPECT_EQ(Get(*a, Key(1)), "from b");
    EXPECT_EQ(Get(*a, Key(2)), "");
    EXPECT_EQ(Get(*a, Key(3)), "b again");
}

// Uses the process's file size limit to make the write of the data fail partway, and expects the
// file to be byte for byte what it was.
TEST_F(IndexedFileTest, AFailedDataWriteLeavesNoEntry)
{
    auto* segment = Open();
    ASSERT_TRUE(Put(*segment, Key(0), "kept"));
    const std::string before = Bytes();
    // The file may not grow past its present size.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going over the limit raises SIGXFSZ, which by default ends the process. Ignored, it leaves
    // the write to fail with an error.
    auto* oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = old;
    // Only the soft limit is lowered, so it can be raised again afterwards. 100 of the 5000 bytes
    // still fit, so the file may grow before the write fails and has to be cut back.
    limit.rlim_cur = before.size() + 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    const bool committed = Put(*segment, Key(1), FixtureData(1, 5000));
    // Limit and handler are restored before the first check, so that nothing else the process
    // writes runs into them.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(committed);
    EXPECT_FALSE(segment->RecordExists(&Key(1)));
    EXPECT_TRUE(Bytes() == before);
    Reload(segment);
    EXPECT_EQ(Get(*segment, Key(0)), "kept");
    EXPECT_FALSE(segment->RecordExists(&Key(1)));
    // The failure must not leave the segment unusable: the same key can be written once there is
    // room.
    EXPECT_TRUE(Put(*segment, Key(1), "fits now"));
}

TEST_F(IndexedFileTest, AFailedCompactionLeavesTheOriginal)
{
    auto* segment = Open();
    ASSERT_TRUE(Put(*segment, Key(0), "zero"));
    ASSERT_TRUE(Put(*segment, Key(1), "one"));
    const std::string before = Bytes();
    {
        // Another reader holds the file without letting it be replaced.
        cWQFile holder(Path());
        // Shares the file for reading only, so compaction can read it but cannot put the new one
        // in its place.
        ASSERT_TRUE(holder.Open(kWQFileRead, kWQFileOpenExisting, kWQFileShareRead));
        EXPECT_FALSE(segment->DeleteRecord(&Key(0)));
    }
    EXPECT_TRUE(Bytes() == before);
    // The index in memory must be that of the untouched file too. Had the deletion already changed
    // it, this record would be missing or read from a wrong offset.
    EXPECT_EQ(Get(*segment, Key(0)), "zero");
    for (const auto& entry : std::filesystem::directory_iterator(mFolder.Host())) {
        EXPECT_EQ(entry.path().filename(), "test.DAT");
    }
    // With the holder gone the same deletion goes through, so the failed attempt left nothing
    // behind that blocks it.
    EXPECT_TRUE(segment->DeleteRecord(&Key(0)));
    EXPECT_TRUE(Bytes() == MakeDatFile({{Key(1), "one"}}));
}

// Writes one record of 200004 bytes through many small typed writes and one large one, then reads
// it back in the same order, in other portions than it was written.
TEST_F(IndexedFileTest, TypedValuesCrossPieceAndReadAheadBoundaries)
{
    auto* segment = Open();
    const cKXResKey key{3, 4, 5};
    const std::string big = FixtureData(9, 70000);
    {
        cKXInterface* handle = nullptr;
        ASSERT_TRUE(segment->CreateRecord(&key, &handle));
        cKXDBRecord* record = nullptr;
        ASSERT_TRUE(KXQuery(handle, kKXIIDDBRecord, &record));
        // Small writes fill blocks; one large write gets its own.
        for (uint32_t i = 0; i < 30000; ++i)
            ASSERT_TRUE(record->WriteU32(i * 2654435761u));
        ASSERT_TRUE(record->WriteString(cWQString(big)));
        for (uint32_t i = 0; i < 5000; ++i)
            ASSERT_TRUE(record->WriteU16(static_cast<uint16_t>(i)));
        uint32_t size = 0;
        record->GetSize(&size);
        // 120000 bytes of 32-bit values, 4 for the string's length, 70000 of text and 10000 of
        // 16-bit values.
        EXPECT_EQ(size, 30000u * 4 + 4 + 70000 + 10000);
        record->Release();
        ASSERT_TRUE(segment->CloseRecord(&handle));
    }
    Reload(segment);
    cKXInterface* handle = nullptr;
    ASSERT_TRUE(segment->OpenRecord(&key, &handle));
    cKXDBRecord* record = nullptr;
    ASSERT_TRUE(KXQuery(handle, kKXIIDDBRecord, &record));
    bool same = true;
    for (uint32_t i = 0; i < 30000; ++i) {
        uint32_t v = 0;
        // Stops reading at the first wrong value and gives a single failure instead of up to
        // 30000.
        same = same && record->ReadU32(&v) && v == i * 2654435761u;
    }
    EXPECT_TRUE(same);
    cWQString text;
    EXPECT_TRUE(record->ReadString(text));
    EXPECT_TRUE(text.Std() == big);
    uint16_t values[5000];
    // Values written one by one are read back in one call, so an array has no header of its own in
    // the record.
    EXPECT_TRUE(record->ReadU16Array(values, 5000));
    EXPECT_EQ(values[4999], 4999);
    uint8_t beyond;
    // All 200004 bytes are used up, so not even one more can be read.
    EXPECT_FALSE(record->ReadU8(&beyond));
    record->Release();
    segment->CloseRecord(&handle);
}

// ---- Path placeholders ----

class cPresetDirManager : public cWQDirManager {
public:
    // Fixed folders make the expected paths below the same on every machine. They need not exist,
    // as the test looks only at the names.
    cPresetDirManager()
    {
        PresetDataDirectory(cWQString("C:\\game\\data\\"));
        PresetPlugInDirectory(cWQString("C:\\game\\"));
    }
};

TEST(IndexedFilePathTest, PlaceholdersExpandToTheProgramsFolders)
{
    struct Case {
        const char* location;
        const char* expanded;
    };
    // Text in front of a folder placeholder is dropped, as with the x of the second case. A path
    // without such a placeholder goes under the data folder. Only the first %Language% is
    // replaced, so the one in the file name stays. Placeholders are matched with their exact case:
    // %datadirectory% is taken for an ordinary name and put under the data folder.
    const Case cases[] = {
        {"%PluginDirectory%Foo\\bar.DAT", "C:\\game\\PlugIn\\Foo\\bar.DAT"},
        {"x%DataDirectory%a.DAT", "C:\\game\\data\\a.DAT"},
        {"Res\\plain.DAT", "C:\\game\\data\\Res\\plain.DAT"},
        {"%DataDirectory%%Language%\\text.DAT", "C:\\game\\data\\German\\text.DAT"},
        {"%DataDirectory%%Language%\\%Language%.DAT", "C:\\game\\data\\German\\%Language%.DAT"},
        {"%datadirectory%b.DAT", "C:\\game\\data\\%datadirectory%b.DAT"},
    };
    // Filled while the framework runs, since expansion needs its directory and locale managers,
    // and checked after the run has ended.
    std::vector<std::string> got;
    travonel_test::cFrameworkTest test([&](travonel_test::cTestApp& app) {
        app.mAddSystems = [&](travonel_test::cTestApp& a) {
            a.AddSystem(new cPresetDirManager());
            auto* locale = new cWQLocaleMgr();
            a.AddSystem(locale);
        };
        app.mRun = [&] {
            cWQLocaleMgr* locale = KXGetLocaleManager();
            uint32_t german = 0;
            // If the language is not found nothing is applied, and the two cases with %Language%
            // then fail in the comparison at the end.
            if (locale != nullptr && locale->FindLanguageByEnglishName(cWQString("German"), german)) {
                locale->AddLanguage(german);
                locale->ApplyLanguage(german);
            }
            for (const Case& c : cases) {
                cKXDBSegmentIndexedFile segment;
                segment.Init(1, cWQString(c.location), false);
                cWQString name;
                segment.GetFileName(name);
                got.push_back(name.Std());
            }
            // A final path is used as it is.
            cKXDBSegmentIndexedFile segment;
            segment.Init(1, cWQString("%DataDirectory%x.DAT"), true);
            cWQString name;
            segment.GetFileName(name);
            got.push_back(name.Std());
            return true;
        };
    });
    EXPECT_EQ(test.Run(""), 0);
    // One more than the cases, for the final path. It is fatal because the loop below indexes got
    // by the number of cases.
    ASSERT_EQ(got.size(), std::size(cases) + 1);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(got[i], cases[i].expanded) << cases[i].location;
    EXPECT_EQ(got.back(), "%DataDirectory%x.DAT");
}

}  // namespace
