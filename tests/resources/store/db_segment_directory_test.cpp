// The directory segment over a folder of record files, with its types
// registered as "dbdfseg" entries of the URL registry: which files are
// records, reads, rewrites under a backup, new files, deletion, unique keys.

#include "resources/store/db_segment_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "foundation/com/framework.h"
#include "foundation/files/url_registry.h"
#include "resources/store/res_key_list.h"
#include "tests/support/framework_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

// 0x5E2 is 1506 in decimal; the registry entries below use both spellings.
constexpr uint32_t kPal = 0x5E2;
constexpr uint32_t kText = 0x77;
constexpr uint32_t kGroup = 0x1234;

// Takes the instance first because the tests vary it most, but fills the key in its own order of
// type, group, instance.
cKXResKey Key(uint32_t instance, uint32_t type = kPal, uint32_t group = kGroup) { return {type, group, instance}; }

// Runs body in a framework whose URL registry holds the entries.
void WithRegistry(const std::vector<std::string>& urls, const std::function<void()>& body)
{
    // Without this flag, a framework that never reached mRun would skip every check in body and
    // the test would still pass. An ASSERT that fails in body leaves only body, so ran is still
    // set and the failure is recorded separately.
    bool ran = false;
    travonel_test::cFrameworkTest test([&](travonel_test::cTestApp& app) {
        // The registry is added as a system before body runs, because a segment's Init takes its
        // types from it.
        app.mAddSystems = [&](travonel_test::cTestApp& a) {
            auto* registry = new cKXURLRegistry();
            for (const std::string& url : urls)
                EXPECT_TRUE(registry->AddURL(cWQString(url)));
            a.AddSystem(registry);
        };
        app.mRun = [&] {
            body();
            ran = true;
            return true;
        };
    });
    EXPECT_EQ(test.Run(""), 0);
    EXPECT_TRUE(ran);
}

// 0x5E2, 5E2 and 1506 all name the same type, so kPal gets three extensions spread over two
// entries, and kText gets one.
const std::vector<std::string> kURLs = {"dbdfseg://a/0x5E2:pal", "dbdfseg://b/5E2:pcx,1506:bmp,0x77:txt"};

// Gives the record's text, or a marker in brackets when it cannot be opened or read, so that
// callers can compare with one string. It also checks that closing clears the handle.
std::string ReadRecord(cKXDBSegment& segment, const cKXResKey& key)
{
    cKXInterface* handle = nullptr;
    if (!segment.OpenRecord(&key, &handle))
        return "(none)";
    cKXDBRecord* record = nullptr;
    std::string text;
    if (KXQuery(handle, kKXIIDDBRecord, &record)) {
        uint32_t size = 0;
        record->GetSize(&size);
        text.resize(size);
        if (!record->Read(text.data(), size))
            text = "(unread)";
        // The queried reference is given back before the close, leaving only the handle's.
        record->Release();
    }
    EXPECT_TRUE(segment.CloseRecord(&handle));
    EXPECT_EQ(handle, nullptr);
    return text;
}

std::vector<cKXResKey> Keys(cKXDBSegment& segment)
{
    cKXResKeyList list;
    list.AddRef();
    EXPECT_TRUE(segment.GetRecordKeys(&list));
    std::vector<cKXResKey> keys;
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        keys.push_back(*list.GetKeyAt(i));
    // A directory lists its files in no fixed order, so the keys are sorted before callers compare
    // them.
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Files whose names begin "WQ_": backups left behind.
int Leftovers(const cTestTempFolder& folder)
{
    int n = 0;
    // Searching backwards from position 0 can match only at the start of the name, which makes
    // this a prefix test; each match adds 1.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Host()))
        n += entry.path().filename().string().rfind("WQ_", 0) == 0;
    return n;
}

class DirectorySegmentTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its folder.
        ASSERT_TRUE(mFolder.Ok());
        mFolder.MakeFolder("recs");
        // Nine files covering upper and lower case, extensions shorter and longer than a
        // registered one, no extension and a short name. The first pair spells out its type
        // because the element type cannot be deduced from the bare braces after it.
        for (auto [name, bytes] : {std::pair<const char*, const char*>{"000000FF.PAL", "palette ff"},
                                   {"000000ee.pa", "short extension"},
                                   {"000000dd.palx", "longer extension"},
                                   {"000000cc", "no extension"},
                                   {"ab.pal", "short name"},
                                   {"00000001.bmp", "one"},
                                   {"00000002.pcx", "two"},
                                   {"00000003.PAL", "three"},
                                   {"00000009.txt", "text nine"}})
            mFolder.Write(std::string("recs/") + name, bytes);
    }
    // The trailing backslash matters: a record's file path is this text with the file name put
    // straight after it.
    cWQString Path() const { return cWQString(mFolder.Windows("recs\\")); }

    cTestTempFolder mFolder;
};

TEST_F(DirectorySegmentTest, TypesComeFromTheRegistryEntries)
{
    WithRegistry(kURLs, [&] {
        cKXDBSegmentDirectory segment;
        // The segment is a local object; holding one reference keeps matched queries and releases
        // from taking its count to 0.
        segment.AddRef();
        ASSERT_TRUE(segment.Init(kGroup, Path(), true));
        cKXDBTypeExtensionMap* types = segment.GetTypeMap();
        EXPECT_EQ(types->GetCount(), 4u);
        const struct {
            const char* extension;
            bool found;
            // Matching ignores case and accepts a shortened extension: PA finds pal and t finds
            // txt. A longer one, palx, finds nothing and leaves the type at 0.
            uint32_t type;
        } cases[] = {{"pal", true, kPal}, {"PA", true, kPal}, {"palx", false, 0}, {"BMP", true, kPal},
                     {"pcx", true, kPal}, {"t", true, kText}, {"doc", false, 0}};
        for (const auto& c : cases) {
            uint32_t type = 0;
            EXPECT_EQ(types->FindTypeByExtension(cWQString(c.extension), &type), c.found) << c.extension;
            EXPECT_EQ(type, c.type) << c.extension;
        }
        cWQString first;
        const cKXResKey pal = Key(1);
        // Three extensions lead to kPal; the one registered first is answered, and it names the
        // files of new records.
        ASSERT_TRUE(types->FindExtensionByType(&pal, first));
        EXPECT_EQ(first.Std(), "pal");
        // The table inside the segment is asked for itself like any other;
        // giving that reference back never frees it.
        cKXDBTypeExtensionMap* asked = nullptr;
        ASSERT_TRUE(KXQuery(types, kKXIIDDBTypeExtensionMap, &asked));
        EXPECT_EQ(asked, types);
        asked->Release();
        EXPECT_EQ(types->GetCount(), 4u);
        cKXDBTypeExtensionMap* copy = nullptr;
        // The copy is an object of its own with one reference, so its Release ends at 0, unlike
        // the table inside the segment.
        ASSERT_TRUE(segment.CopyTypeMap(&copy));
        EXPECT_EQ(copy->GetCount(), 4u);
        EXPECT_EQ(copy->Release(), 0u);
        cKXDBDirectorySegment* own = nullptr;
        ASSERT_TRUE(KXQuery(static_cast<cKXDBSegment*>(&segment), kKXIIDDBDirectorySegment, &own));
        EXPECT_EQ(own->GetSegment(), static_cast<cKXDBSegment*>(&segment));
        EXPECT_EQ(own->GetPath()->Std(), Path().Std());
        own->Release();
    });
}

// Guards the answer, not the lookup: this standard library's multimap find
// answers the first of equal keys as lower_bound does, so only a library
// whose find answers another of them tells the two apart.
TEST(TypeExtensionMapTest, TheFirstExtensionAddedForATypeIsAnsweredAfterTheTableRebalanced)
{
    // Many pairs of one type among others, added in an order that rebalances
    // the table: the first extension added for a type stays its first.
    auto* map = new cKXDBTypeExtensionMap;
    map->AddRef();
    // Type 7 gets 64 extensions, while 6 and 8 share another 64 in turn, so pairs keep arriving on
    // both sides of the 7s.
    for (uint32_t i = 0; i < 64; ++i) {
        map->Add(7, cWQString(i == 0 ? "first" : "later" + std::to_string(i)));
        map->Add(i % 2 == 0 ? 6 : 8, cWQString("other"));
    }
    for (uint32_t type : {7u, 6u, 8u}) {
        cWQString extension;
        const cKXResKey key{type, kGroup, 1};
        ASSERT_TRUE(map->FindExtensionByType(&key, extension));
        EXPECT_EQ(extension.Std(), type == 7 ? "first" : "other");
    }
    // Type 5 was never added and sorts below all the others, so a lookup that took the nearest
    // pair would wrongly answer with a 6.
    cWQString none;
    const cKXResKey missing{5, kGroup, 1};
    EXPECT_FALSE(map->FindExtensionByType(&missing, none));
    EXPECT_EQ(map->Release(), 0u);
}

TEST_F(DirectorySegmentTest, RecordsAreTheFilesWithARegisteredExtension)
{
    WithRegistry(kURLs, [&] {
        cKXDBSegmentDirectory segment;
        segment.AddRef();
        ASSERT_TRUE(segment.Init(kGroup, Path(), true));
        // Seven of the nine files count; palx and the one without an extension do not. The text
        // key stands between 3 and 0xAB because keys sort by instance before type: by type, 0x77
        // would come first.
        EXPECT_EQ(Keys(segment), (std::vector<cKXResKey>{Key(1), Key(2), Key(3), Key(9, kText), Key(0xAB), Key(0xEE),
                                                         Key(0xFF)}));
        EXPECT_EQ(ReadRecord(segment, Key(0xFF)), "palette ff");
        EXPECT_EQ(ReadRecord(segment, Key(0xEE)), "short extension");
        EXPECT_EQ(ReadRecord(segment, Key(2)), "two");
        EXPECT_EQ(ReadRecord(segment, Key(9, kText)), "text nine");
        // Listed, but its name does not begin with the eight digits.
        EXPECT_EQ(ReadRecord(segment, Key(0xAB)), "(none)");
        cWQString path;
        const cKXResKey ffKey = Key(0xFF);
        ASSERT_TRUE(segment.GetRecordFilePath(&ffKey, path));
        // The path carries the name as it is on disk, upper-case extension included, not one
        // rebuilt from the key and the registered pal.
        EXPECT_EQ(path.Std(), Path().Std() + "000000FF.PAL");
        // Another group is not served.
        const cKXResKey other = Key(0xFF, kPal, 7);
        cKXInterface* handle = nullptr;
        EXPECT_FALSE(segment.OpenRecord(&other, &handle));
        EXPECT_FALSE(segment.RecordExists(&other));
        // One open at a time.
        const cKXResKey ff = Key(0xFF);
        ASSERT_TRUE(segment.OpenRecord(&ff, &handle));
        cKXInterface* second = nullptr;
        EXPECT_FALSE(segment.OpenRecord(&ff, &second));
        cKXDBRecordCommit* file = nullptr;
        ASSERT_TRUE(KXQuery(handle, kKXIIDDBRecordCommit, &file));
        cWQStringInterface* text = nullptr;
        ASSERT_TRUE(file->GetFileName(&text));
        EXPECT_EQ(text->View(), "000000FF.PAL");
        text->Release();
        ASSERT_TRUE(file->GetExtension(&text));
        EXPECT_EQ(text->View(), ".PAL");
        text->Release();
        // The record holds 10 bytes, so 11 is past the end. From 8 two bytes remain, and asking
        // for 5 returns 2.
        EXPECT_FALSE(file->Seek(11, 0));
        EXPECT_TRUE(file->Seek(8, 0));
        char tail[2];
        EXPECT_EQ(file->ReadSome(tail, 5), 2u);
        // OpenRecord gives a stream for reading only; writing needs CreateRecord or
        // OpenRecordForUpdate.
        EXPECT_FALSE(file->Write("x", 1));
        file->Release();
        EXPECT_TRUE(segment.CloseRecord(&handle));
        EXPECT_EQ(handle, nullptr);
        // The first close set the handle to null, so there is nothing left to close.
        EXPECT_FALSE(segment.CloseRecord(&handle));
    });
}

TEST_F(DirectorySegmentTest, RewritesKeepTheOldBytesUntilClosed)
{
    WithRegistry(kURLs, [&] {
        cKXDBSegmentDirectory segment;
        segment.AddRef();
        ASSERT_TRUE(segment.Init(kGroup, Path(), true));
        const cKXResKey three = Key(3);
        // The abort round must come first, while the file still holds its original text; the
        // second round then replaces it. Neither may leave a backup.
        for (bool keep : {false, true}) {
            cKXInterface* handle = nullptr;
            ASSERT_TRUE(segment.CreateRecord(&three, &handle));
            cKXDBRecord* record = nullptr;
            ASSERT_TRUE(KXQuery(handle, kKXIIDDBRecord, &record));
            EXPECT_TRUE(record->Write("rewritten", 9));
            record->Release();
            EXPECT_TRUE(keep ? segment.CloseRecord(&handle) : segment.AbortRecord(&handle));
            EXPECT_EQ(mFolder.Read("recs/00000003.PAL"), keep ? "rewritten" : "three");
            EXPECT_EQ(Leftovers(mFolder), 0);
        }
        // A key without a file cannot be rewritten.
        const cKXResKey missing = Key(0x40);
        cKXInterface* handle = nullptr;
        EXPECT_FALSE(segment.CreateRecord(&missing, &handle));
    });
}

TEST_F(DirectorySegmentTest, NewRecordsGetNewFilesAndUniqueKeys)
{
    WithRegistry(kURLs, [&] {
        cKXDBSegmentDirectory segment;
        segment.AddRef();
        ASSERT_TRUE(segment.Init(kGroup, Path(), true));
        const cKXResKey fresh = Key(0x20);
        cKXInterface* handle = nullptr;
        // The key has no file yet, so this call makes one, named with eight hex digits and the
        // type's first extension: 00000020.pal.
        ASSERT_TRUE(segment.OpenRecordForUpdate(&fresh, &handle));
        cKXDBRecord* record = nullptr;
        ASSERT_TRUE(KXQuery(handle, kKXIIDDBRecord, &record));
        EXPECT_TRUE(record->WriteU32(0x01020304));
        record->Release();
        ASSERT_TRUE(segment.CloseRecord(&handle));
        EXPECT_EQ(mFolder.Read("recs/00000020.pal"), std::string("\x04\x03\x02\x01", 4));
        EXPECT_TRUE(segment.RecordExists(&fresh));
        EXPECT_EQ(ReadRecord(segment, fresh), std::string("\x04\x03\x02\x01", 4));
        // Its file exists now: it cannot be made again.
        EXPECT_FALSE(segment.OpenRecordForUpdate(&fresh, &handle));

        cKXResKey unique;
        ASSERT_TRUE(segment.CreateUniqueKey(kPal, &unique));
        // Instances 1 to 3 are taken by files, so 4 is the first free one. The next call gives 5
        // although no file was made for 4, so keys handed out are remembered.
        EXPECT_EQ(unique, Key(4));
        ASSERT_TRUE(segment.CreateUniqueKey(kPal, &unique));
        EXPECT_EQ(unique, Key(5));
        ASSERT_TRUE(segment.CreateUniqueKey(kText, &unique));
        // The search runs on across types: the text key gets 6, although no text record uses a
        // lower number.
        EXPECT_EQ(unique, Key(6, kText));

        // Deleted files stay listed until the next Init.
        EXPECT_TRUE(segment.DeleteRecord(&fresh));
        EXPECT_FALSE(mFolder.HostExists("recs/00000020.pal"));
        EXPECT_TRUE(segment.RecordExists(&fresh));
        // The key is still listed, but the file is gone, so there is nothing to delete.
        EXPECT_FALSE(segment.DeleteRecord(&fresh));

        // Shutdown aborts what is still open and forgets everything.
        const cKXResKey three = Key(3);
        ASSERT_TRUE(segment.CreateRecord(&three, &handle));
        cKXDBRecordCommit* file = nullptr;
        ASSERT_TRUE(KXQuery(handle, kKXIIDDBRecordCommit, &file));
        // Left uncommitted on purpose: the shutdown below must put the old bytes back. Both file
        // and handle hold references across it.
        EXPECT_TRUE(file->Write("rewritten", 9));
        EXPECT_TRUE(segment.Shutdown());
        EXPECT_EQ(mFolder.Read("recs/00000003.PAL"), "three");
        EXPECT_EQ(Leftovers(mFolder), 0);
        EXPECT_FALSE(segment.RecordExists(&three));
        EXPECT_FALSE(segment.CreateUniqueKey(kPal, &unique));
        // Its holders still have the stream, closed: it writes nothing more
        // and goes with their last reference.
        EXPECT_FALSE(file->Write("late", 4));
        char byte = 0;
        EXPECT_EQ(file->ReadSome(&byte, 1), 0u);
        // One reference remains, the caller's handle; Shutdown gave up the segment's side, so
        // nothing closes the stream for the caller.
        EXPECT_EQ(file->Release(), 1u);
        EXPECT_EQ(handle->AddRef(), 2u);
        EXPECT_EQ(handle->Release(), 1u);
        // With the segment shut down, the caller ends the handle by a plain Release, and the count
        // reaches 0.
        EXPECT_EQ(handle->Release(), 0u);
        EXPECT_EQ(mFolder.Read("recs/00000003.PAL"), "three");
    });
}

TEST_F(DirectorySegmentTest, WithoutRegisteredTypesNothingIsARecord)
{
    // The same entry as the first in kURLs but under another scheme, so no type is registered and
    // Init fails, though the folder holds files.
    WithRegistry({"other://a/0x5E2:pal"}, [&] {
        cKXDBSegmentDirectory segment;
        segment.AddRef();
        EXPECT_FALSE(segment.Init(kGroup, Path(), true));
        EXPECT_TRUE(Keys(segment).empty());
        // This file exists and opens in the other tests; only the missing type keeps it from being
        // a record here.
        const cKXResKey ff = Key(0xFF);
        cKXInterface* handle = nullptr;
        EXPECT_FALSE(segment.OpenRecord(&ff, &handle));
    });
}

}  // namespace
