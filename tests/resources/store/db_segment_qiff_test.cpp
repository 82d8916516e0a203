// The QIFF segment: record bytes against the chunk format, replacement that
// keeps the older chunk until the new one stands, aborts, deletion, the
// record size limit, bounded reads and compaction.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "resources/store/db_segment_qiff.h"
#include "tests/resources/store/qiff_fixture.h"
#include "tests/support/fixture_file.h"
#include "tests/support/temp_folder.h"

using travonel_test::cQIFFFixtureChunk;
using travonel_test::FixtureData;
using travonel_test::MakeQIFFFile;

namespace {

// Drives a QIFF-backed segment through its record calls and compares the file on disk with files
// built separately from the format. The tests share a temporary folder and one segment. Put and
// Get wrap the usual cycle: create or open, query the handle for the record interface, transfer,
// release, then close or abort. Init has to come first, because a segment without it has no file
// to open. A replaced or deleted record keeps its place under an id of three zero words until
// compaction drops it. The later tests run further segments over cut, oversized or foreign files.
const cKXResKey kString{0x2026960B, 1, 2};
// Differs from kString only in the last word, so a lookup that ignored the instance would mix the
// two up.
const cKXResKey kOther{0x2026960B, 1, 3};

class QIFFSegmentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.Ok());
        mSegment.AddRef();  // held by the test, never destroyed through Release
    }
    cWQString Path(const char* name = "test.qif") const { return cWQString(mFolder.Windows(name)); }
    std::string Bytes(const char* name = "test.qif") const { return mFolder.Read(name); }

    // Writes data raw under key; the close's answer. abort ends it instead.
    bool Put(const cKXResKey& key, const std::string& data, bool abort = false)
    {
        // A refused create returns before there is any handle to close. The record interface
        // obtained below is a reference of its own and is released before the handle goes back to
        // the segment.
        cKXInterface* handle = nullptr;
        if (!mSegment.CreateRecord(&key, &handle))
            return false;
        cKXDBRecord* record = nullptr;
        EXPECT_TRUE(KXQuery(handle, kKXIIDDBRecord, &record));
        const bool written = record->Write(data.data(), static_cast<uint32_t>(data.size()));
        record->Release();
        if (abort)
            return mSegment.AbortRecord(&handle);
        // CloseRecord stands first so that it runs even after a failed write. With the operands
        // swapped, a failed write would skip the close and leave the record open, and the next
        // create would be refused.
        return mSegment.CloseRecord(&handle) && written;
    }
    // n bytes of the record.
    std::optional<std::string> Get(const cKXResKey& key, uint32_t n)
    {
        // Gives nullopt both when the key cannot be opened and when the read fails. Asking for
        // fewer bytes than the record holds compares only its beginning.
        cKXInterface* handle = nullptr;
        if (!mSegment.OpenRecord(&key, &handle))
            return std::nullopt;
        cKXDBRecord* record = nullptr;
        EXPECT_TRUE(KXQuery(handle, kKXIIDDBRecord, &record));
        std::string bytes(n, '\0');
        std::optional<std::string> out;
        if (record->Read(bytes.data(), n))
            out = bytes;
        record->Release();
        EXPECT_TRUE(mSegment.CloseRecord(&handle));
        return out;
    }
    // Chunks with a zeroed id are not listed, so a key that was rewritten counts once however many
    // older chunks the file still carries.
    uint32_t LiveKeys()
    {
        cKXResKeyList keys;
        EXPECT_TRUE(mSegment.GetRecordKeys(&keys));
        return keys.GetCount();
    }

    // Declared before the segment, so the folder outlives it: members are destroyed in reverse
    // order.
    cTestTempFolder mFolder;
    cKXDBSegmentQIFF mSegment;
};

TEST_F(QIFFSegmentTest, StringRecordGivesTheChunkBytes)
{
    ASSERT_TRUE(mSegment.Init(4, Path(), true));
    EXPECT_EQ(mSegment.GetSegmentID(), 4u);
    cKXInterface* handle = nullptr;
    ASSERT_TRUE(mSegment.CreateRecord(&kString, &handle));
    cKXDBRecord* record = nullptr;
    ASSERT_TRUE(KXQuery(handle, kKXIIDDBRecord, &record));
    ASSERT_TRUE(record->WriteString(cWQString("abc")));
    record->Release();
    ASSERT_TRUE(mSegment.CloseRecord(&handle));
    EXPECT_EQ(handle, nullptr);
    const std::string bytes = Bytes();
    // 28 bytes of file header, 16 of chunk header and 7 of data make 51. The data is a four-byte
    // length, 3, followed by the three characters.
    ASSERT_EQ(bytes.size(), 51u);
    // The explicit length 7 is needed because the literal contains zero bytes, at which a plain C
    // string would end.
    EXPECT_EQ(bytes, MakeQIFFFile({{{0x2026960B, 1, 2}, std::string("\x03\0\0\0abc", 7)}}));
    EXPECT_TRUE(mSegment.RecordExists(&kString));

    ASSERT_TRUE(mSegment.OpenRecord(&kString, &handle));
    ASSERT_TRUE(KXQuery(handle, kKXIIDDBRecord, &record));
    // Starts at a value other than 0, so the check below proves that the failing GetSize resets
    // it.
    uint32_t size = 7;
    EXPECT_FALSE(record->GetSize(&size));
    EXPECT_EQ(size, 0u);
    cWQString text;
    EXPECT_TRUE(record->ReadString(text));
    EXPECT_EQ(text, "abc");
    uint8_t more;
    EXPECT_FALSE(record->ReadU8(&more));  // the chunk's end, not the next chunk
    record->Release();
    EXPECT_TRUE(mSegment.CloseRecord(&handle));
}

TEST_F(QIFFSegmentTest, RewriteDeletesTheOlderChunkOnlyWhenCommitted)
{
    ASSERT_TRUE(mSegment.Init(1, Path(), true));
    ASSERT_TRUE(Put(kString, "first"));
    ASSERT_TRUE(Put(kOther, "other"));
    ASSERT_TRUE(Put(kString, "second"));
    // The first chunk stays in place with its five data bytes and loses only its id. The
    // replacement goes behind "other", so file order is the order of writing, not of keys.
    EXPECT_EQ(Bytes(), MakeQIFFFile({{{0, 0, 0}, "first"},
                                     {{0x2026960B, 1, 3}, "other"},
                                     {{0x2026960B, 1, 2}, "second"}}));
    EXPECT_EQ(Get(kString, 6), "second");
    EXPECT_EQ(LiveKeys(), 2u);

    // An aborted rewrite leaves the committed chunk live.
    ASSERT_TRUE(Put(kString, "third", true));
    // Six bytes are asked for, the length of "second". The aborted "third" must neither be found
    // in its place nor have cost the older chunk its id.
    EXPECT_EQ(Get(kString, 6), "second");
    EXPECT_TRUE(mSegment.RecordExists(&kString));
    // An aborted new key is not there.
    const cKXResKey fresh{7, 7, 7};
    ASSERT_TRUE(Put(fresh, "x", true));
    EXPECT_FALSE(mSegment.RecordExists(&fresh));
    EXPECT_FALSE(Get(fresh, 1).has_value());

    // A reload sees the same.
    cKXDBSegmentQIFF reloaded;
    // This segment lives on the stack too, so it needs the same extra reference as the fixture's.
    reloaded.AddRef();
    ASSERT_TRUE(reloaded.Init(1, Path(), true));
    EXPECT_TRUE(reloaded.RecordExists(&kString));
    EXPECT_TRUE(reloaded.RecordExists(&kOther));
    EXPECT_FALSE(reloaded.RecordExists(&fresh));
}

TEST_F(QIFFSegmentTest, OversizedRecordIsRefusedAndHidesNothing)
{
    ASSERT_TRUE(mSegment.Init(1, Path(), true));
    ASSERT_TRUE(Put(kString, "keep"));
    EXPECT_TRUE(Put(kOther, std::string(kKXQIFFMaxRecordData, 'm')));  // the largest that fits
    // One byte over the limit has to fail as a whole. Had the older chunk been zeroed before the
    // refusal, "keep" would be gone.
    EXPECT_FALSE(Put(kString, std::string(kKXQIFFMaxRecordData + 1, 'x')));
    // A chunk too large to be stepped over ends the walk, so leftovers of the refused record would
    // hide this one, which is written after it.
    const cKXResKey behind{9, 9, 9};
    ASSERT_TRUE(Put(behind, "behind"));
    EXPECT_EQ(Get(kString, 4), "keep");
    EXPECT_EQ(Get(behind, 6), "behind");
    // kString, kOther and behind; the refused rewrite adds nothing.
    EXPECT_EQ(LiveKeys(), 3u);
}

TEST_F(QIFFSegmentTest, DeleteNeedsTheFileOpenForWriting)
{
    ASSERT_TRUE(mSegment.Init(1, Path(), true));
    ASSERT_TRUE(Put(kString, "abc"));
    EXPECT_FALSE(mSegment.DeleteRecord(&kString));  // closed
    ASSERT_TRUE(mSegment.OpenStorage(false, true));
    EXPECT_TRUE(mSegment.DeleteRecord(&kString));
    // The first delete zeroed the id, so the key no longer matches any chunk.
    EXPECT_FALSE(mSegment.DeleteRecord(&kString));
    mSegment.GetChunkFile()->Close();
    // Offset 28 is the first chunk, straight after the file header, and its three id words take 12
    // bytes.
    EXPECT_EQ(Bytes().substr(28, 12), std::string(12, '\0'));
    EXPECT_FALSE(mSegment.RecordExists(&kString));
    EXPECT_FALSE(Get(kString, 3).has_value());
}

TEST_F(QIFFSegmentTest, OpenStorageTakesExactlyOneDirection)
{
    EXPECT_FALSE(mSegment.OpenStorage(true, false));  // no chunk file yet
    ASSERT_TRUE(mSegment.Init(1, Path(), true));
    EXPECT_FALSE(mSegment.OpenStorage(true, true));
    EXPECT_FALSE(mSegment.OpenStorage(false, false));
    // Opening for reading does not create the file, while opening for writing, in the next line,
    // does.
    EXPECT_FALSE(mSegment.OpenStorage(true, false));  // missing file
    EXPECT_TRUE(mSegment.OpenStorage(false, true));
}

TEST_F(QIFFSegmentTest, OneRecordAtATime)
{
    ASSERT_TRUE(mSegment.Init(1, Path(), true));
    ASSERT_TRUE(Put(kString, "abc"));
    cKXInterface* first = nullptr;
    cKXInterface* second = nullptr;
    ASSERT_TRUE(mSegment.OpenRecord(&kString, &first));
    EXPECT_FALSE(mSegment.CreateRecord(&kOther, &second));
    EXPECT_FALSE(mSegment.OpenRecord(&kString, &second));
    // Neither refused call may hand out a handle, or a caller could close a record it never got.
    EXPECT_EQ(second, nullptr);
    EXPECT_TRUE(mSegment.CloseRecord(&first));
    // The zero key marks dead chunks, so a record stored under it could not be told from a deleted
    // one. The first record is closed by now, which leaves the key as the only ground for refusal.
    const cKXResKey zero{0, 0, 0};
    EXPECT_FALSE(mSegment.CreateRecord(&zero, &second));
}

TEST_F(QIFFSegmentTest, CompactionThroughItsInterface)
{
    ASSERT_TRUE(mSegment.Init(1, Path(), true));
    // Leaves two dead chunks and one live one, each 116 bytes long.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Put(kString, FixtureData(i, 100)));
    ASSERT_TRUE(Put(kOther, "o"));
    cKXDBCompactable* compactable = nullptr;
    ASSERT_TRUE(KXQuery(static_cast<cKXDBSegment*>(&mSegment), kKXIIDDBCompactable, &compactable));
    EXPECT_TRUE(compactable->Compact());
    compactable->Release();
    // The file shrinks from 28 + 3 * 116 + 17 = 393 bytes to 28 + 116 + 17 = 161, and the live
    // chunks keep their order.
    EXPECT_EQ(Bytes(), MakeQIFFFile({{{0x2026960B, 1, 2}, FixtureData(2, 100)}, {{0x2026960B, 1, 3}, "o"}}));
    EXPECT_EQ(Get(kString, 100), FixtureData(2, 100));
}

// Damaged or cut files: nothing is listed past the damage and opens behind it
// fail; nothing reads outside the file.
TEST_F(QIFFSegmentTest, MalformedFiles)
{
    // listOk is the expected answer of GetRecordKeys, firstFound whether key 1, 1, 1 can still be
    // reached.
    struct Case {
        const char* name;
        std::string bytes;
        bool listOk;
        bool firstFound;
    };
    // 68 bytes: the header and two chunks of 20. Cutting two bytes damages the second chunk and
    // leaves the first one whole.
    const std::string good = MakeQIFFFile({{{1, 1, 1}, "aaaa"}, {{2, 2, 2}, "bbbb"}});
    const std::vector<Case> cases = {
        {"whole", good, true, true},
        {"last chunk cut", good.substr(0, good.size() - 2), false, true},
        {"first chunk past the end", MakeQIFFFile({{{1, 1, 1}, "aaaa", 900u}}), false, false},
        {"oversized first chunk", MakeQIFFFile({{{1, 1, 1}, "aaaa", 0x9000u}, {{2, 2, 2}, "b"}}), false, false},
        {"header only", good.substr(0, 28), true, false},
        {"not even a header", "QIF", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mFolder.Write("bad.qif", c.bytes);
        cKXDBSegmentQIFF segment;
        segment.AddRef();
        // Init succeeds for every case, damaged or not; the damage shows only in the calls that
        // walk the chunks.
        ASSERT_TRUE(segment.Init(1, Path("bad.qif"), true));
        cKXResKeyList keys;
        EXPECT_EQ(segment.GetRecordKeys(&keys), c.listOk);
        const cKXResKey first{1, 1, 1};
        EXPECT_EQ(segment.RecordExists(&first), c.firstFound);
        const cKXResKey second{2, 2, 2};
        cKXInterface* handle = nullptr;
        // The second key may open only where the listing succeeded as well. A file with no chunks
        // lists without error and simply does not have the key.
        if (segment.OpenRecord(&second, &handle)) {
            EXPECT_TRUE(c.listOk);
            segment.CloseRecord(&handle);
        }
    }
}

// A committed record reads back after a reload, beside every record the file
// held; a file whose chunks do not run to its end takes no record and keeps
// its bytes.
TEST_F(QIFFSegmentTest, WritesOnlyWhereTheWalkReachesTheEnd)
{
    const std::string good = MakeQIFFFile({{{0x2026960B, 1, 2}, "old"}, {{2, 2, 2}, "bbbb"}});
    const std::string stray = travonel_test::FixtureFileBytes("malformed/qiff_good_file_then_5_stray_bytes.qif");
    const std::string foreign = travonel_test::FixtureFileBytes("malformed/qiff_not_qiff_29_bytes.bin");
    // Checks that the stored fixtures are the expected ones, since other bytes could turn the
    // cases below into different ones.
    ASSERT_EQ(stray.size(), 61u);
    ASSERT_EQ(foreign.size(), 29u);
    struct Case {
        const char* name;
        std::string bytes;
        bool writable;
    };
    // Only a walk that ends exactly at the end of the file allows writing. The oversized chunk has
    // 0x8000 data bytes, so its size of 0x8010 is above the walk's limit. An empty file is
    // writable, but 14 bytes of a header are not.
    const std::vector<Case> cases = {
        {"good file, stray bytes behind", stray, false},
        {"not a chunk file", foreign, false},
        {"last chunk cut", good.substr(0, good.size() - 2), false},
        {"oversized last chunk", MakeQIFFFile({{{1, 1, 1}, "a"}, {{2, 2, 2}, std::string(0x8000, 'o')}}), false},
        {"half a header", good.substr(0, 14), false},
        {"whole", good, true},
        {"header only", good.substr(0, 28), true},
        {"empty", "", true},
    };
    const cKXResKey fresh{7, 7, 7};
    // The first three bytes of each record the segment's file holds.
    auto contents = [&](std::map<cKXResKey, std::string>& out) {
        cKXDBSegmentQIFF segment;
        segment.AddRef();
        ASSERT_TRUE(segment.Init(1, Path("w.qif"), true));
        cKXResKeyList keys;
        // The answer is ignored because damaged files give false here; the keys found before the
        // damage are still compared.
        segment.GetRecordKeys(&keys);
        for (uint32_t i = 0; i < keys.GetCount(); ++i) {
            const cKXResKey key = *keys.GetKeyAt(i);
            cKXInterface* handle = nullptr;
            std::string bytes(3, '\0');
            if (segment.OpenRecord(&key, &handle)) {
                cKXDBRecord* record = nullptr;
                ASSERT_TRUE(KXQuery(handle, kKXIIDDBRecord, &record));
                record->Read(bytes.data(), 3);
                record->Release();
                segment.CloseRecord(&handle);
            }
            out[key] = bytes;
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mFolder.Write("w.qif", c.bytes);
        std::map<cKXResKey, std::string> expected;
        contents(expected);
        {
            cKXDBSegmentQIFF segment;
            segment.AddRef();
            ASSERT_TRUE(segment.Init(1, Path("w.qif"), true));
            // One key that replaces a record in the "whole" case and one that is new in every
            // case.
            for (const cKXResKey* key : {&kString, &fresh}) {
                cKXInterface* handle = nullptr;
                // Creating succeeds even on a file that takes no record. The refusal comes with
                // the write and again with the close.
                ASSERT_TRUE(segment.CreateRecord(key, &handle));
                cKXDBRecord* record = nullptr;
                ASSERT_TRUE(KXQuery(handle, kKXIIDDBRecord, &record));
                EXPECT_EQ(record->Write("new", 3), c.writable);
                record->Release();
                EXPECT_EQ(segment.CloseRecord(&handle), c.writable);
                // For "whole" this turns "old" into "new", adds 7, 7, 7 and leaves 2, 2, 2 with
                // "bbb".
                if (c.writable)
                    expected[*key] = "new";
            }
        }
        if (!c.writable) {
            EXPECT_EQ(Bytes("w.qif"), c.bytes);
        }
        std::map<cKXResKey, std::string> after;
        contents(after);
        EXPECT_EQ(after, expected);
    }
}

}  // namespace
