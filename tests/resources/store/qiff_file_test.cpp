// The QIFF chunk file: its bytes against files built from the format's
// description, the walk's limits, damage, deletion and compaction.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "resources/store/qiff_file.h"
#include "tests/resources/store/qiff_fixture.h"
#include "tests/support/fixture_file.h"
#include "tests/support/temp_folder.h"

using travonel_test::cQIFFFixtureChunk;
using travonel_test::FixtureData;
using travonel_test::MakeQIFFFile;

namespace {

// Checks the chunk file class directly, without a segment above it. Each test writes a file from
// the format's description or lets the class make one, runs a few operations, and compares bytes
// or walk results. Everything rests on the walk: it starts at the first chunk and uses each size
// word to reach the next, so a bad size decides what can be found, appended or compacted. The
// fixture's folder is new for each test, and file objects often close and reopen the same path
// between steps.
class QIFFFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mFolder.Ok()); }
    cWQString Path(const char* name = "test.qif") const { return cWQString(mFolder.Windows(name)); }
    std::string Bytes(const char* name = "test.qif") const { return mFolder.Read(name); }
    // Taken before and after a compaction, this shows whether a temporary file was left in the
    // folder.
    size_t FileCount() const
    {
        size_t n = 0;
        for (auto& entry : std::filesystem::directory_iterator(mFolder.Host())) {
            (void)entry;
            ++n;
        }
        return n;
    }

    cTestTempFolder mFolder;
};

// Spells out expected header and chunk words as the little-endian bytes the file holds.
std::string LE(std::initializer_list<uint32_t> words)
{
    std::string out;
    for (uint32_t w : words)
        travonel_test::AppendLE32(out, w);
    return out;
}

TEST_F(QIFFFileTest, OpenForWriteOnMissingPathWritesTheHeader)
{
    cKXQIFFFile file(Path());
    ASSERT_TRUE(file.OpenForWrite(0, 0, 0));
    EXPECT_EQ(file.GetMode(), cKXQIFFFile::kModeWrite);
    EXPECT_TRUE(file.Close());
    // The total length 0x1C is 28, the header alone; the three zeros before it are the words given
    // to OpenForWrite.
    EXPECT_EQ(Bytes(), std::string("QIFF") + LE({3, 0, 0, 0, 0x1C, 1}));
}

TEST_F(QIFFFileTest, BegunChunkGetsItsSizeAndTheHeaderTheLength)
{
    cKXQIFFFile file(Path());
    ASSERT_TRUE(file.OpenForWrite(0, 0, 0));
    const uint32_t id[3] = {1, 2, 3};
    ASSERT_TRUE(file.BeginChunk(id));
    ASSERT_TRUE(file.Write("hello", 5));
    ASSERT_TRUE(file.EndChunk());
    file.Close();
    const std::string bytes = Bytes();
    ASSERT_EQ(bytes.size(), 28u + 21u);
    // The size word counts the 16-byte chunk header as well: 16 + 5 = 0x15.
    EXPECT_EQ(bytes.substr(28), LE({1, 2, 3, 0x15}) + "hello");
    // The total length sits at offset 20, behind the magic, the version word and three header
    // words, and is now 28 + 21 = 49.
    EXPECT_EQ(bytes.substr(20, 4), LE({49}));
    EXPECT_TRUE(file.IsComplete());
}

// A chunk is begun only where the walk from the first chunk will find it.
TEST_F(QIFFFileTest, BeginChunkNeedsAWalkToTheEnd)
{
    const std::string one = MakeQIFFFile({{{1, 2, 3}, "abcdefgh"}});
    const std::string stray = travonel_test::FixtureFileBytes("malformed/qiff_good_file_then_5_stray_bytes.qif");
    ASSERT_EQ(stray.size(), 61u);
    // The stray and one-byte tails leave a remainder that is no chunk, and a size of 0x8001 stops
    // the walk at the first chunk. A file with only its header has nothing to step over and may be
    // appended to.
    const std::vector<std::pair<std::string, bool>> cases = {
        {stray, false},
        {one + "\x01", false},
        {MakeQIFFFile({{{1, 2, 3}, "abcdefgh", 0x8001u}}), false},
        {one, true},
        {one.substr(0, 28), true},
    };
    for (const auto& [bytes, begins] : cases) {
        SCOPED_TRACE(bytes.size());
        mFolder.Write("test.qif", bytes);
        cKXQIFFFile file(Path());
        ASSERT_TRUE(file.OpenForAppend());
        const uint32_t id[3] = {4, 5, 6};
        EXPECT_EQ(file.BeginChunk(id), begins);
        // There is no EndChunk here, so Close alone must leave an empty chunk that the walk finds
        // after reopening.
        file.Close();
        ASSERT_TRUE(file.OpenForRead());
        EXPECT_EQ(file.Find(id), begins);
        file.Close();
        if (!begins) {
            // A refused BeginChunk must not have left part of a chunk header at the end.
            EXPECT_EQ(Bytes().size(), bytes.size());
        }
    }
}

TEST_F(QIFFFileTest, CloseAfterOpenForWriteKeepsTheChunks)
{
    uint32_t words[3] = {7, 8, 9};
    mFolder.Write("test.qif", MakeQIFFFile({{{1, 1, 1}, "abc"}, {{2, 2, 2}, "defg"}}, words));
    cKXQIFFFile file(Path());
    ASSERT_TRUE(file.OpenForWrite(0, 0, 0));
    file.Close();
    // The words 7, 8, 9 have become the 0, 0, 0 given to OpenForWrite, while both chunks are
    // untouched.
    EXPECT_EQ(Bytes(), MakeQIFFFile({{{1, 1, 1}, "abc"}, {{2, 2, 2}, "defg"}}));
    ASSERT_TRUE(file.OpenForRead());
    const uint32_t id[3] = {2, 2, 2};
    ASSERT_TRUE(file.Find(id));
    char data[4];
    ASSERT_TRUE(file.ReadChunkData(data, 4));
    EXPECT_EQ(std::string(data, 4), "defg");
}

TEST_F(QIFFFileTest, HeaderWordsAndCompleteness)
{
    // A word counts as present when it is not zero, so only the second does.
    uint32_t words[3] = {0, 5, 0};
    mFolder.Write("test.qif", MakeQIFFFile({{{1, 1, 1}, "abc"}}, words, 99));
    cKXQIFFFile file(Path());
    EXPECT_FALSE(file.HasHeaderWord1());
    EXPECT_TRUE(file.HasHeaderWord2());
    EXPECT_FALSE(file.HasHeaderWord3());
    // The header questions above were answered without an open call and leave the file closed.
    EXPECT_FALSE(file.IsOpen());
    EXPECT_FALSE(file.IsComplete());  // total length 99 is not the size
}

// Where a walk over chunks of the given sizes stops and whether it found the
// file damaged.
TEST_F(QIFFFileTest, WalkStopsAtOversizedChunksAndDamage)
{
    struct Case {
        const char* name;
        std::vector<cQIFFFixtureChunk> chunks;
        uint32_t steps;  // successful Next calls
        bool damaged;
    };
    // The 16 bytes taken off are the chunk header, so the stored sizes come to exactly 0x8000, the
    // largest the walk steps over, and 0x8001.
    const std::string big(0x8000 - 16, 'x');
    const std::string over(0x8001 - 16, 'y');
    const std::vector<Case> cases = {
        {"exactly 0x8000 is stepped over", {{{1, 0, 0}, big}, {{2, 0, 0}, "a"}}, 1, false},
        {"0x8001 ends the walk", {{{1, 0, 0}, over}, {{2, 0, 0}, "a"}}, 0, false},
        {"size 0 ends the walk", {{{1, 0, 0}, "abcd", 0u}, {{2, 0, 0}, "a"}}, 0, false},
        {"past the end is damage", {{{1, 0, 0}, "a"}, {{2, 0, 0}, "abc", 200u}}, 0, true},
        {"first chunk past the end", {{{1, 0, 0}, "abc", 0x7000u}}, 0, true},
        {"three chunks", {{{1, 0, 0}, "a"}, {{2, 0, 0}, ""}, {{3, 0, 0}, "ccc"}}, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mFolder.Write("walk.qif", MakeQIFFFile(c.chunks));
        cKXQIFFFile file(Path("walk.qif"));
        // Asked before the file is opened, and must agree with the walk made by hand below.
        EXPECT_EQ(file.CountSteps(), c.steps);
        ASSERT_TRUE(file.OpenForRead());
        uint32_t steps = 0;
        // Opening already stands on the first chunk, so three chunks give two successful steps.
        while (file.Next())
            ++steps;
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(file.IsDamaged(), c.damaged);
        const uint32_t last[3] = {c.chunks.back().id[0], 0, 0};
        // The last chunk is found only if the walk reached it: steps + 1 equals the number of
        // chunks. With 0x8001 in front, 0 + 1 is not 2, so the chunk behind stays hidden although
        // nothing is damaged.
        EXPECT_EQ(file.Find(last), !c.damaged && c.steps + 1 == c.chunks.size());
        if (c.damaged) {
            EXPECT_FALSE(file.First());  // refused for the life of the object
        }
    }
}

// Files that are not whole chunk files: every operation answers, none reads
// outside the file.
TEST_F(QIFFFileTest, MalformedFilesAreRefusedBounded)
{
    // 52 bytes: 28 of header, 16 of chunk header and 8 of data. Cutting at 36 therefore leaves
    // half a chunk header.
    const std::string good = MakeQIFFFile({{{1, 2, 3}, "abcdefgh"}});
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"half a header", good.substr(0, 14)},
        {"header only", good.substr(0, 28)},
        {"half a chunk header", good.substr(0, 36)},
        {"chunk cut short", good.substr(0, good.size() - 3)},
        {"size below the header", MakeQIFFFile({{{1, 2, 3}, "abcdefgh", 4u}})},
        {"size 0xFFFFFFFF", MakeQIFFFile({{{1, 2, 3}, "abcdefgh", 0xFFFFFFFFu}})},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        mFolder.Write("bad.qif", bytes);
        cKXQIFFFile file(Path("bad.qif"));
        ASSERT_TRUE(file.OpenForRead());
        const uint32_t id[3] = {1, 2, 3};
        uint8_t buffer[64] = {};
        // The sum below is taken in 64 bits because 28 + 0xFFFFFFFF would wrap to 27 in 32 bits
        // and pass as inside the file.
        if (file.Find(id)) {
            // Only a chunk wholly inside the file is found.
            EXPECT_LE(uint64_t{file.GetChunkOffset()} + file.GetChunkSize(), bytes.size());
            EXPECT_TRUE(file.ReadChunk(buffer, sizeof buffer));
        }
        while (file.Next()) {
        }
        // Compact refuses an open file, so without this the check below would prove nothing.
        file.Close();
        // Compaction may succeed or fail on these files, but it must not report success for one it
        // found damaged.
        EXPECT_FALSE(file.Compact() && file.IsDamaged());
    }
}

TEST_F(QIFFFileTest, ReadChunkFillsHeaderThenDataAndRefusesSmallBuffers)
{
    mFolder.Write("test.qif", MakeQIFFFile({{{1, 2, 3}, "ABCDEFGH"}}));
    cKXQIFFFile file(Path());
    ASSERT_TRUE(file.OpenForRead());
    uint8_t buffer[20];
    ASSERT_TRUE(file.ReadChunk(buffer, 20));
    // A 20-byte buffer takes the 16 header bytes and the first 4 of 8 data bytes. The size word
    // still says 24, the whole chunk.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 20), LE({1, 2, 3, 24}) + "ABCD");
    // 15 bytes cannot hold even the chunk header.
    EXPECT_FALSE(file.ReadChunk(buffer, 15));
    char data[32] = {};
    // A buffer larger than the data is accepted, and its zero fill ends the string compared next.
    ASSERT_TRUE(file.ReadChunkData(data, sizeof data));
    EXPECT_EQ(std::string(data), "ABCDEFGH");
    // Reading leaves the position at the start of the chunk, so the same chunk can be read again.
    EXPECT_EQ(file.Tell(), 28);
}

TEST_F(QIFFFileTest, DeleteThenCompactDropsTheChunkBesideTheOriginal)
{
    const std::string a = FixtureData(1, 40), b = FixtureData(2, 300), c = FixtureData(3, 7);
    uint32_t words[3] = {4, 5, 6};
    mFolder.Write("test.qif", MakeQIFFFile({{{1, 0, 0}, a}, {{2, 0, 0}, b}, {{3, 0, 0}, c}}, words));
    const size_t files = FileCount();
    cKXQIFFFile file(Path());
    ASSERT_TRUE(file.OpenForWrite(4, 5, 6));
    const uint32_t id[3] = {2, 0, 0};
    ASSERT_TRUE(file.DeleteChunk(id));
    // The first chunk takes 16 + 40 = 56 bytes, so the deleted one begins at 84. Its id is already
    // zero on disk while the file is still open.
    EXPECT_EQ(Bytes().substr(28 + 56, 12), std::string(12, '\0'));
    EXPECT_FALSE(file.Find(id));
    // Zero ids belong to deleted chunks, so this must not match the one just deleted.
    const uint32_t zero[3] = {0, 0, 0};
    EXPECT_FALSE(file.DeleteChunk(zero));
    EXPECT_FALSE(file.Compact());  // open
    file.Close();
    const size_t before = Bytes().size();
    ASSERT_TRUE(file.Compact());
    // The dropped chunk is 316 bytes, which takes the file from 423 to 107.
    EXPECT_EQ(Bytes().size(), before - (16 + b.size()));
    // The compacted file has zeros as its header words, not the 4, 5, 6 of the original.
    EXPECT_EQ(Bytes(), MakeQIFFFile({{{1, 0, 0}, a}, {{3, 0, 0}, c}}));
    EXPECT_EQ(FileCount(), files);  // no temporary file left behind
}

TEST_F(QIFFFileTest, CompactingADamagedFileFailsAndKeepsIt)
{
    // The middle chunk is already dead, so there is something to drop, but the third claims 500
    // bytes in a file of 84. The original must survive the failure unchanged.
    const std::string bytes = MakeQIFFFile({{{1, 0, 0}, "abc"}, {{0, 0, 0}, "zz"}, {{2, 0, 0}, "abc", 500u}});
    mFolder.Write("test.qif", bytes);
    const size_t files = FileCount();
    cKXQIFFFile file(Path());
    EXPECT_FALSE(file.Compact());
    EXPECT_EQ(Bytes(), bytes);
    EXPECT_EQ(FileCount(), files);
    cKXQIFFFile missing(Path("missing.qif"));
    EXPECT_FALSE(missing.Compact());
}

TEST_F(QIFFFileTest, AppendKeepsChunksAndWholeChunksWrite)
{
    cKXQIFFFile file(Path());
    ASSERT_TRUE(file.OpenForAppend());  // a new file gets the header 1, 1, 1
    // WriteChunk takes a buffer with room for the header in front. The size word is left 0 here
    // and is stored as 16 + 3, worked out from the length passed.
    uint8_t buffer[16 + 3] = {9, 0, 0, 0, 8, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 'x', 'y', 'z'};
    ASSERT_TRUE(file.WriteChunk(buffer, 3));
    const uint32_t id[3] = {5, 5, 5};
    // The id and the data come separately here, so the caller builds no header.
    ASSERT_TRUE(file.WriteChunkParts(id, "qq", 2));
    file.Close();
    uint32_t words[3] = {1, 1, 1};
    EXPECT_EQ(Bytes(), MakeQIFFFile({{{9, 8, 7}, "xyz"}, {{5, 5, 5}, "qq"}}, words));
    ASSERT_TRUE(file.OpenForRead());
    // Chunk indexes start at 0, so this is the "qq" chunk, and stepping back gives index 0 with
    // the id word 9.
    EXPECT_TRUE(file.GoTo(1));
    EXPECT_EQ(file.GetChunkIndex(), 1u);
    EXPECT_EQ(file.GetChunkDataSize(), 2u);
    EXPECT_EQ(file.Previous(), 0u);
    uint32_t got[3];
    file.GetChunkID(got);
    EXPECT_EQ(got[0], 9u);
}

}  // namespace
