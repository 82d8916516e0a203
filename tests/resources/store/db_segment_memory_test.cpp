// The memory segment: the block's layout after Save, placement of records
// written in turn or side by side, growth, reading a stored block built
// from the format's description, and a malformed-block table for Load.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "foundation/files/byte_order.h"
#include "foundation/compression/compressor.h"
#include "foundation/compression/lz_codec.h"
#include "resources/store/db_segment_memory.h"
#include "tests/resources/store/memory_block_fixture.h"
#include "tests/resources/memory_record.h"

using travonel_test::cMemoryRecord;
using travonel_test::Compress;
using travonel_test::FixtureData;
using travonel_test::MakeRecordBlock;
using travonel_test::MakeStoredBlock;

namespace {

// The third word doubles as the segment's ID: after BeginWrite with this key, GetSegmentID is
// expected to give 3.
const cKXResKey kBlockKey{0x035F62A4, 0x035F62A4, 3};
// kA sorts first of the three. The placement test writes kC before it, so that the order of the
// data and the order of the directory differ.
const cKXResKey kA{1, 1, 1}, kB{1, 1, 2}, kC{2, 1, 1};

// Copies by the string's length, so zero bytes inside the binary fixtures are kept and do not end
// the data.
std::vector<uint8_t> ToBytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// A segment held by the test (never destroyed through Release).
struct Segment {
    // The segment is a plain member and must not be deleted by its own reference count. The
    // reference taken here is never given back, so paired AddRef and Release calls made during a
    // test cannot bring the count to zero.
    explicit Segment(uint32_t kind = kKXMemoryKindCompressor) : segment(kind) { segment.AddRef(); }
    cKXDBSegmentMemory segment;
};

// Gives a borrowed pointer: the reference gained by the query is dropped at once, so the record
// may be used only while its handle is open, and callers must not release it.
cKXDBRecord* AsRecord(cKXInterface* handle)
{
    cKXDBRecord* record = nullptr;
    EXPECT_TRUE(KXQuery(handle, kKXIIDDBRecord, &record));
    record->Release();  // the segment's reference keeps it
    return record;
}

// Runs one record through create, write and close. The write's result is kept aside and the close
// stands before the &&, so the record is closed even when the write failed and does not stay open.
bool Put(cKXDBSegment& segment, const cKXResKey& key, const std::string& data)
{
    cKXInterface* handle = nullptr;
    if (!segment.CreateRecord(&key, &handle))
        return false;
    const bool written = AsRecord(handle)->Write(data.data(), static_cast<uint32_t>(data.size()));
    return segment.CloseRecord(&handle) && written;
}

// Reads exactly n bytes from the record's start. The caller passes the length because GetSize can
// give more than was written: the last record's size takes in the directory. nullopt covers both a
// key that is not found and a refused read, while an empty record read with n = 0 gives an empty
// string.
std::optional<std::string> Get(cKXDBSegment& segment, const cKXResKey& key, uint32_t n)
{
    cKXInterface* handle = nullptr;
    if (!segment.OpenRecord(&key, &handle))
        return std::nullopt;
    std::string bytes(n, '\0');
    const bool read = AsRecord(handle)->Read(bytes.data(), n);
    EXPECT_TRUE(segment.CloseRecord(&handle));
    return read ? std::optional<std::string>(bytes) : std::nullopt;
}

// The stored block's fields and its uncompressed bytes.
struct Stored {
    uint32_t kind = 0;
    std::string version;
    uint32_t c = 0;
    uint32_t u = 0;
    std::string raw;
};

// Takes a saved block apart without going through the segment's Load, so a mistake that Save and
// Load share still shows. The fields come in the order kind, version string, C, U, followed by the
// compressed data.
Stored Parse(const std::vector<uint8_t>& bytes)
{
    Stored out;
    cMemoryRecord record(bytes);
    cWQString version;
    EXPECT_TRUE(record.ReadU32(&out.kind) && record.ReadString(version) && record.ReadU32(&out.c) &&
                record.ReadU32(&out.u));
    out.version = version.Std();
    // C must account for the whole rest of the record: no data may be missing and nothing may
    // trail after it.
    EXPECT_EQ(bytes.size() - record.mPosition, out.c);
    const uint8_t* block = bytes.data() + record.mPosition;
    // The buffer gets its full size first, because both decoders write straight into it and take U
    // as its limit.
    out.raw.assign(out.u, '\0');
    // The LZ kind begins with a size word that repeats C and counts itself, so the stream proper
    // is the C - 4 bytes from offset 4. For the other kind the whole C bytes go to the compressor.
    if (out.kind == kKXMemoryKindLZ) {
        EXPECT_EQ(KXLoadLE32(block), out.c);
        EXPECT_EQ(WQLZDecompress(block + 4, out.c - 4, nullptr, out.raw.data(), out.u), out.u);
    } else {
        cWQCompressor compressor;
        uint32_t produced = 0;
        EXPECT_TRUE(compressor.Decompress(block, out.c, out.raw.data(), out.u, &produced));
        EXPECT_EQ(produced, out.u);
    }
    return out;
}

TEST(MemorySegment, EmptyBlockSavesHeaderOnlyInBothKinds)
{
    for (uint32_t kind : {kKXMemoryKindLZ, kKXMemoryKindCompressor}) {
        SCOPED_TRACE(kind);
        Segment s(kind);
        ASSERT_TRUE(s.segment.BeginWrite(kBlockKey, 64, 64));
        EXPECT_EQ(s.segment.GetSegmentID(), 3u);
        // A block already begun is not replaced by a second BeginWrite, even with the same key and
        // sizes.
        EXPECT_FALSE(s.segment.BeginWrite(kBlockKey, 64, 64));
        cMemoryRecord out;
        ASSERT_TRUE(s.segment.Save(&out));
        const Stored stored = Parse(out.mBytes);
        EXPECT_EQ(stored.kind, kind);
        EXPECT_EQ(stored.version, "0.90");
        // Just the two header words are left, the record count and the directory's offset: 4 + 4 =
        // 8 bytes. With no records the directory would start right behind them, hence T 8.
        EXPECT_EQ(stored.u, 8u);
        EXPECT_EQ(stored.raw, MakeRecordBlock({}));  // N 0, T 8
        EXPECT_FALSE(s.segment.IsLoaded());
    }
}

TEST(MemorySegment, RecordsInTurnLieBackToBackInKeyOrderedDirectory)
{
    Segment s;
    ASSERT_TRUE(s.segment.BeginWrite(kBlockKey, 1024, 1024));
    ASSERT_TRUE(Put(s.segment, kC, "ccc"));
    ASSERT_TRUE(Put(s.segment, kA, "a"));
    ASSERT_TRUE(Put(s.segment, kB, "bbbbb"));
    EXPECT_TRUE(s.segment.RecordExists(&kA));
    cMemoryRecord out;
    ASSERT_TRUE(s.segment.Save(&out));
    // The data lies in the order of writing: "ccc" at 8, "a" at 11, "bbbbb" at 12. The directory
    // follows at 17 with three entries of 16 bytes, so the block is 65 bytes long.
    EXPECT_EQ(Parse(out.mBytes).raw, MakeRecordBlock({{kC, "ccc"}, {kA, "a"}, {kB, "bbbbb"}}));

    Segment reader;
    cMemoryRecord in(out.mBytes);
    ASSERT_TRUE(reader.segment.Load(kBlockKey, &in));
    EXPECT_EQ(Get(reader.segment, kA, 1), "a");
    EXPECT_EQ(Get(reader.segment, kC, 3), "ccc");
    cKXResKeyList keys;
    ASSERT_TRUE(reader.segment.GetRecordKeys(&keys));
    ASSERT_EQ(keys.GetCount(), 3u);
    // kC was written first, yet kA heads the list, so the keys follow the directory's order and
    // not that of the data.
    EXPECT_EQ(*keys.GetKeyAt(0), kA);
    // The last record reads up to the block's end: its bytes and the
    // directory; one byte more fails.
    cKXInterface* handle = nullptr;
    ASSERT_TRUE(reader.segment.OpenRecord(&kB, &handle));
    uint32_t size = 0;
    cKXDBRecord* record = AsRecord(handle);
    ASSERT_TRUE(record->GetSize(&size));
    // kB starts at 12 in a block of 65 bytes, which leaves 53: its own 5 and the 48 of the
    // directory.
    EXPECT_EQ(size, 5u + 3 * 16);
    // The spare byte keeps the oversized read inside the buffer if it should ever succeed.
    std::string bytes(size + 1, '\0');
    EXPECT_FALSE(record->Read(bytes.data(), size + 1));
    EXPECT_TRUE(record->Read(bytes.data(), size));
    EXPECT_TRUE(reader.segment.CloseRecord(&handle));
    // A loaded block is only read.
    EXPECT_FALSE(reader.segment.CreateRecord(&kBlockKey, &handle));
}

TEST(MemorySegment, RecordCreatedBesideTheWriterIsPlacedAfterIt)
{
    Segment s;
    ASSERT_TRUE(s.segment.BeginWrite(kBlockKey, 16, 8));
    cKXInterface* first = nullptr;
    cKXInterface* second = nullptr;
    ASSERT_TRUE(s.segment.CreateRecord(&kB, &first));
    // The first record is still open, so its length is unknown and the second has no place in the
    // block yet.
    ASSERT_TRUE(s.segment.CreateRecord(&kA, &second));
    const std::string one = FixtureData(1, 50), two = FixtureData(2, 70);
    // The second record is written before the first and again after it. Its two parts must still
    // end up joined, behind the first record's 50 bytes.
    ASSERT_TRUE(AsRecord(second)->Write(two.data(), 30));
    ASSERT_TRUE(AsRecord(first)->Write(one.data(), 50));
    ASSERT_TRUE(AsRecord(second)->Write(two.data() + 30, 40));
    ASSERT_TRUE(s.segment.CloseRecord(&first));
    ASSERT_TRUE(s.segment.CloseRecord(&second));
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);
    cMemoryRecord out;
    ASSERT_TRUE(s.segment.Save(&out));
    // The order of creation decides the places: kB at 8, kA at 8 + 50 = 58 and the directory at
    // 128. No byte of one record may land inside the other.
    EXPECT_EQ(Parse(out.mBytes).raw, MakeRecordBlock({{kB, one}, {kA, two}}));
}

TEST(MemorySegment, WritesGrowTheBlockInWholeStepsKeepingEarlierBytes)
{
    Segment s;
    ASSERT_TRUE(s.segment.BeginWrite(kBlockKey, 16, 32));
    cKXInterface* handle = nullptr;
    ASSERT_TRUE(s.segment.CreateRecord(&kA, &handle));
    const std::string data = FixtureData(7, 100);
    ASSERT_TRUE(AsRecord(handle)->Write(data.data(), 4));
    ASSERT_TRUE(AsRecord(handle)->Write(data.data() + 4, 96));  // 8 + 100 > 16: grows by 96
    // The first write leaves 12 bytes used, so the second needs 108. That is 92 more than the 16
    // at hand, and three steps of 32 are the fewest that cover it.
    EXPECT_EQ(s.segment.GetCapacity(), 16u + 96u);
    ASSERT_TRUE(s.segment.CloseRecord(&handle));
    // A record kept aside until the writer closes grows the block again.
    ASSERT_TRUE(Put(s.segment, kB, std::string(200, 'b')));
    // Only the whole steps are checked here, not their number, so the size may differ as long as
    // it is 16 plus a multiple of 32.
    EXPECT_EQ((s.segment.GetCapacity() - 16) % 32, 0u);
    cMemoryRecord out;
    ASSERT_TRUE(s.segment.Save(&out));
    EXPECT_EQ(Parse(out.mBytes).raw, MakeRecordBlock({{kA, data}, {kB, std::string(200, 'b')}}));
}

TEST(MemorySegment, KeysInUseAndWrongDirectionsAreRefused)
{
    Segment s;
    cKXInterface* handle = nullptr;
    EXPECT_FALSE(s.segment.CreateRecord(&kA, &handle));  // no block
    ASSERT_TRUE(s.segment.BeginWrite(kBlockKey, 64, 64));
    ASSERT_TRUE(Put(s.segment, kA, "a"));
    cKXInterface* current = nullptr;
    cKXInterface* pending = nullptr;
    ASSERT_TRUE(s.segment.CreateRecord(&kB, &current));
    ASSERT_TRUE(s.segment.CreateRecord(&kC, &pending));
    // The three keys stand for three states: kA is finished, kB is being written and kC waits
    // behind it. A key counts as taken in each of them.
    for (const cKXResKey* key : {&kA, &kB, &kC}) {
        EXPECT_FALSE(s.segment.CreateRecord(key, &handle));
        EXPECT_FALSE(s.segment.OpenRecordForUpdate(key, &handle));
    }
    EXPECT_FALSE(s.segment.OpenRecord(&kA, &handle));  // begun for writing
    EXPECT_FALSE(s.segment.DeleteRecord(&kA));
    EXPECT_FALSE(s.segment.Init(1, cWQString("x"), true));
    EXPECT_FALSE(s.segment.OpenStorage(true, false));
    // Shutdown is refused here while a block is begun and two records are open; the calls after it
    // show that the block is still usable.
    EXPECT_FALSE(s.segment.Shutdown());
    // An aborted record leaves nothing.
    ASSERT_TRUE(s.segment.AbortRecord(&current));
    // With the writer gone, the waiting record can be placed when it closes, although nothing was
    // written to it.
    ASSERT_TRUE(s.segment.CloseRecord(&pending));
    EXPECT_TRUE(s.segment.RecordExists(&kC));
    cMemoryRecord out;
    ASSERT_TRUE(s.segment.Save(&out));
    // "a" takes byte 8, so the empty kC gets offset 9, which is also where the directory starts.
    // Load must accept a record offset equal to T.
    EXPECT_EQ(Parse(out.mBytes).raw, MakeRecordBlock({{kA, "a"}, {kC, ""}}));
    // The empty record placed last survives a reload.
    Segment reader;
    cMemoryRecord in(out.mBytes);
    ASSERT_TRUE(reader.segment.Load(kBlockKey, &in));
    EXPECT_EQ(Get(reader.segment, kC, 0), "");
    // With n = 0 no bytes are compared, so only has_value tells the missing kB from the empty kC.
    EXPECT_FALSE(Get(reader.segment, kB, 0).has_value());
}

TEST(MemorySegment, LoadsBlocksBuiltFromTheFormat)
{
    const std::string raw = MakeRecordBlock({{kB, "second"}, {kA, "first"}});
    for (uint32_t kind : {kKXMemoryKindLZ, kKXMemoryKindCompressor}) {
        SCOPED_TRACE(kind);
        // The segment is made for the compressor kind in both passes. Load must take the kind from
        // the stored block instead, as the check on GetCompressionKind shows.
        Segment s(kKXMemoryKindCompressor);
        cMemoryRecord in(ToBytes(MakeStoredBlock(kind, Compress(kind, raw), static_cast<uint32_t>(raw.size()))));
        ASSERT_TRUE(s.segment.Load(kBlockKey, &in));
        EXPECT_EQ(s.segment.GetCompressionKind(), kind);
        EXPECT_EQ(Get(s.segment, kA, 5), "first");
        EXPECT_EQ(Get(s.segment, kB, 6), "second");
        EXPECT_FALSE(s.segment.Load(kBlockKey, &in));  // already loaded
        cMemoryRecord none;
        EXPECT_TRUE(s.segment.Save(&none));  // only drops the block
        EXPECT_TRUE(none.mBytes.empty());
        EXPECT_FALSE(s.segment.IsLoaded());
    }
}

// Stored blocks that must not load: each leaves the segment empty.
TEST(MemorySegment, MalformedStoredBlocksFailAndLeaveItEmpty)
{
    // The sound block has 8 + 5 + 16 = 29 bytes, with its directory at 13. The broken variants
    // below are made from it.
    const std::string raw = MakeRecordBlock({{kA, "first"}});
    const uint32_t u = static_cast<uint32_t>(raw.size());
    const std::string lz = Compress(0x65, raw), comp = Compress(0x67, raw);
    std::string huge = raw;  // N so large the table passes the block's end
    huge.replace(0, 4, std::string("\xFF\xFF\xFF\x0F", 4));
    // A directory offset of 4 would lay the table over the header's second word; the lowest
    // possible value is 8.
    std::string lowTable = raw;
    lowTable.replace(4, 4, std::string("\x04\0\0\0", 4));
    std::string corrupt = comp;
    // The first nine bytes stay as they were, so the damage is met inside the stream and not at
    // its very start.
    for (size_t i = 9; i < corrupt.size(); ++i)
        corrupt[i] = static_cast<char>(0xFF);
    // The stored header takes 20 bytes: kind, version length, the four characters "0.90", C and U.
    // A cut at 14 thus ends in the middle of C, and 20 plus half the stream cuts the data itself.
    // In the case with U = 3 the stream decodes correctly, but three bytes cannot hold the 8-byte
    // header.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty record", ""},
        {"kind only", MakeStoredBlock(0x67, comp, u).substr(0, 4)},
        {"cut in the sizes", MakeStoredBlock(0x67, comp, u).substr(0, 14)},
        {"kind 0x66", MakeStoredBlock(0x66, comp, u)},
        {"C beyond the record", MakeStoredBlock(0x67, comp, u, 0x7FFFFFF0)},
        {"cut data", MakeStoredBlock(0x67, comp, u).substr(0, 20 + comp.size() / 2)},
        {"U above the codec's limit", MakeStoredBlock(0x67, comp, 0xFFFFFFFF)},
        {"U too small for the header", MakeStoredBlock(0x67, Compress(0x67, "abc"), 3)},
        {"U not the decoded size", MakeStoredBlock(0x67, comp, u + 1)},
        {"LZ stream shorter than its size word", MakeStoredBlock(0x65, "\x02\0", u)},
        {"LZ U not the decoded size", MakeStoredBlock(0x65, lz, u - 1)},
        {"corrupt stream", MakeStoredBlock(0x67, corrupt, u)},
        {"directory past the block", MakeStoredBlock(0x67, Compress(0x67, huge), u)},
        {"directory inside the header", MakeStoredBlock(0x67, Compress(0x67, lowTable), u)},
        {"version longer than the record", std::string("\x67\0\0\0\xFF\xFF\0\0", 8)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        Segment s;
        cMemoryRecord in(ToBytes(bytes));
        EXPECT_FALSE(s.segment.Load(kBlockKey, &in));
        EXPECT_FALSE(s.segment.IsLoaded());
        EXPECT_EQ(s.segment.GetUsed(), 0u);
        cKXInterface* handle = nullptr;
        EXPECT_FALSE(s.segment.OpenRecord(&kA, &handle));
        cKXResKeyList keys;
        // The call's own result is left open; what counts is that no key of the failed block is
        // listed.
        s.segment.GetRecordKeys(&keys);
        EXPECT_EQ(keys.GetCount(), 0u);
    }
    // A size no stream of the stored length can give is refused before the
    // block is read or anything is made for it.
    for (uint32_t kind : {kKXMemoryKindLZ, kKXMemoryKindCompressor}) {
        SCOPED_TRACE(kind);
        const std::string stream = Compress(kind, raw);
        const uint32_t most = static_cast<uint32_t>(WQLZMostDecodedSize(static_cast<uint32_t>(stream.size())));
        Segment s;
        // One byte above the bound is enough for a refusal, so the limit is tested at its edge.
        cMemoryRecord in(ToBytes(MakeStoredBlock(kind, stream, most + 1)));
        EXPECT_FALSE(s.segment.Load(kBlockKey, &in));
        // What is left unread equals the whole stream: Load stopped right after the header fields.
        EXPECT_EQ(in.mBytes.size() - in.mPosition, stream.size());
    }
}

}  // namespace
