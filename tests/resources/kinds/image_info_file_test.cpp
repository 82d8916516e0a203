/*
 * Feeds small image-info texts, from string literals or from files in a temporary folder, to the
 * parser and checks the records that land in a map keyed by group and instance. The parser takes
 * each entry from a pool and the map holds plain pointers to them, so whoever owns a map has to
 * hand its entries back while the pool is alive. The result and the map's content are checked
 * separately, because a parse that fails halfway keeps the records it had already read.
 */
#include "resources/kinds/image_info_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

class ImageInfoFileTest : public testing::Test {
protected:
    ~ImageInfoFileTest() override
    {
        // Member objects are destroyed only after this body, so the pool can still take its
        // entries back here.
        for (auto& [key, info] : map)
            pool.GiveBack(info);
    }

    const cORBImageInfo* Find(uint32_t group, uint32_t instance) const
    {
        auto it = map.find({group, instance});
        return it == map.end() ? nullptr : it->second;
    }

    cORBImageInfoPool pool{sizeof(cORBImageInfo)};
    cORBImageInfoMap map;
};

}  // namespace

TEST_F(ImageInfoFileTest, VersionOneRecordsCarryGroupInstanceAndValues)
{
    // One text covers comment lines ahead of the version line, CR LF line ends and a last record
    // with no line end at all.
    ASSERT_TRUE(cORBImageInfoFile::Parse(
        "; sprites\r\n; more\r\nVersion: 1\r\nRecord Count: 2\r\n"
        "0A000001, 0000BEEF, 1, 2, 3, 4\r\n0A000001, 0000BEF0, -1, 70000, 0, 65535",
        map, pool));
    ASSERT_EQ(map.size(), 2u);
    const cORBImageInfo* first = Find(0x0A000001, 0xBEEF);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->useCount, 0u);
    EXPECT_EQ(first->buffer, nullptr);
    EXPECT_EQ(first->group, 0x0A000001u);
    EXPECT_EQ(first->instance, 0xBEEFu);
    EXPECT_EQ(std::vector<uint16_t>(first->values, first->values + 4), (std::vector<uint16_t>{1, 2, 3, 4}));
    const cORBImageInfo* second = Find(0x0A000001, 0xBEF0);
    ASSERT_NE(second, nullptr);
    // Low 16 bits: 70000 is kept as 4464, -1 as 0xFFFF.
    EXPECT_EQ(std::vector<uint16_t>(second->values, second->values + 4), (std::vector<uint16_t>{0xFFFF, 4464, 0, 65535}));
}

TEST_F(ImageInfoFileTest, WithoutVersionLineRecordsHoldNoGroup)
{
    // Without a version line a record has five fields, not six: a hexadecimal instance and four
    // decimal values. The group in the map key is then 0.
    ASSERT_TRUE(cORBImageInfoFile::Parse("Record Count: 1\rFFFFFFFF, 5, 6, 7, 8\r", map, pool));
    const cORBImageInfo* info = Find(0, 0xFFFFFFFF);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->values[0], 5);
    EXPECT_EQ(info->values[3], 8);
}

TEST_F(ImageInfoFileTest, FirstDuplicateWinsAndLaterRecordsStillCount)
{
    // The second record repeats instance 1 and is dropped, yet it uses up one of the three counted
    // lines. Instance 2 is therefore still reached and the map ends with two entries.
    ASSERT_TRUE(cORBImageInfoFile::Parse(
        "Version: 0\rRecord Count: 3\r00000001, 1, 1, 1, 1\r00000001, 2, 2, 2, 2\r00000002, 3, 3, 3, 3", map, pool));
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(Find(0, 1)->values[0], 1);
    EXPECT_EQ(Find(0, 2)->values[0], 3);
}

TEST_F(ImageInfoFileTest, CountOfZeroOrBelowAddsNothing)
{
    // The record line after a count of 0 is left unread, and that is a success.
    EXPECT_TRUE(cORBImageInfoFile::Parse("Record Count: 0\r00000001, 1, 1, 1, 1", map, pool));
    EXPECT_TRUE(cORBImageInfoFile::Parse("Record Count: -5", map, pool));
    EXPECT_TRUE(map.empty());
}

TEST_F(ImageInfoFileTest, MalformedTextIsFalseAndKeepsEarlierRecords)
{
    struct Case {
        const char* name;
        const char* text;
        // Records that stay in the map although Parse answers false.
        size_t kept;
    };
    // The huge count keeps one record and then fails for want of lines. Had 4000000000 been taken
    // as a negative number, Parse would have answered true with nothing added, as it does for -5.
    const Case cases[] = {
        {"empty", "", 0},
        {"version 2", "Version: 2\rRecord Count: 1\r00000001, 1, 1, 1, 1", 0},
        {"negative version", "Version: -1\rRecord Count: 0", 0},
        {"version not at line start", " Version: 1\rRecord Count: 0", 0},
        {"version without number", "Version: x\rRecord Count: 0", 0},
        {"comment after version", "Version: 1\r; note\rRecord Count: 0", 0},
        {"bad count line", "Record count: 1\r00000001, 1, 1, 1, 1", 0},
        {"count beyond the lines", "Record Count: 3\r00000001, 1, 1, 1, 1\r00000002, 1, 1, 1, 1", 2},
        {"huge count", "Record Count: 4000000000\r00000001, 1, 1, 1, 1", 1},
        {"short record", "Record Count: 2\r00000001, 1, 1, 1, 1\r00000002, 1, 1, 1", 1},
        {"version 1 record without group", "Version: 1\rRecord Count: 1\r00000001, 1, 1, 1, 1", 0},
        {"not hexadecimal", "Record Count: 1\rZZ, 1, 1, 1, 1", 0},
        {"comment as record", "Record Count: 1\r; 00000001, 1, 1, 1, 1", 0},
    };
    for (const Case& c : cases) {
        // Each case gets its own map so that the counts do not mix. The fixture's destructor
        // covers only its member map, hence the loop that returns these entries by hand.
        cORBImageInfoMap local;
        EXPECT_FALSE(cORBImageInfoFile::Parse(c.text, local, pool)) << c.name;
        EXPECT_EQ(local.size(), c.kept) << c.name;
        for (auto& [key, info] : local)
            pool.GiveBack(info);
    }
}

TEST_F(ImageInfoFileTest, FailedRecordLineGivesItsEntryBack)
{
    // This works because the pool hands out again the element given back last. If the failed line
    // kept its entry, the later Take would yield a different address.
    void* element = pool.Take();
    pool.GiveBack(element);
    EXPECT_FALSE(cORBImageInfoFile::Parse("Record Count: 1\rbad", map, pool));
    EXPECT_EQ(pool.Take(), element);
    pool.GiveBack(element);
}

TEST_F(ImageInfoFileTest, ReadsAFileAndFailsOnAMissingOne)
{
    cTestTempFolder folder;
    ASSERT_TRUE(folder.Ok());
    folder.Write("A.SII", "Version: 1\r\nRecord Count: 1\r\n00000007, 00000009, 10, 20, 30, 40\r\n");
    EXPECT_TRUE(cORBImageInfoFile::Read(cWQString(folder.Windows("A.SII").c_str()), map, pool));
    ASSERT_NE(Find(7, 9), nullptr);
    EXPECT_EQ(Find(7, 9)->values[2], 30);
    EXPECT_FALSE(cORBImageInfoFile::Read(cWQString(folder.Windows("missing.SII").c_str()), map, pool));
    // An empty file exists but has no count line, so it fails like the empty text above.
    folder.Write("empty.SII", "");
    EXPECT_FALSE(cORBImageInfoFile::Read(cWQString(folder.Windows("empty.SII").c_str()), map, pool));
}
