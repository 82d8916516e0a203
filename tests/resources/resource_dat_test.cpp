// Resources over real indexed .DAT files: the occupant record written
// through a token resource, and the resource manager searching, following
// links into and saving to .DAT files.

#include <gtest/gtest.h>

#include <string>

#include "resources/store/db_segment_indexed_file.h"
#include "resources/resource_manager.h"
#include "resources/kinds/token_resource.h"
#include "tests/resources/dat_fixture.h"
#include "tests/resources/resource_support.h"
#include "tests/support/temp_folder.h"

using namespace travonel_test;

namespace {

constexpr uint32_t kOccupantType = 0x207EDC0E;

// Adds the .DAT segment class to the class directory and gives each test a temporary folder for
// its files.
class ResourceDat : public cResourceTest {
protected:
    ResourceDat()
    {
        // A link record names its segment by class id, so the manager can follow it into a .DAT
        // file only if this class can be created from the id.
        GetAppCOMDirector()->AddClass(kKXCLSIDDBSegmentIndexedFile, [] {
            return static_cast<cKXInterface*>(static_cast<cKXMainInterface*>(new cKXDBSegmentIndexedFile));
        }, 0);
    }
    // A fatal failure here makes the test body be skipped, so no test runs without its folder.
    void SetUp() override { ASSERT_TRUE(mFolder.Ok()); }

    cWQString Path(const char* name) const { return cWQString(mFolder.Windows(name)); }
    // A segment bound to the file, its path used as it is.
    cKXDBSegmentIndexedFile* Open(const char* name)
    {
        // The caller gets a segment with one reference of its own and has to give it back through
        // Done. A failed Init is only recorded, because a function that returns a value cannot use
        // the ASSERT macros.
        auto* segment = new cKXDBSegmentIndexedFile;
        segment->AddRef();
        EXPECT_TRUE(segment->Init(1, Path(name), true));
        return segment;
    }
    void Done(cKXDBSegmentIndexedFile* segment)
    {
        // Shuts the segment down while our reference still keeps it alive.
        segment->Shutdown();
        segment->Release();
    }

    cTestTempFolder mFolder;
};

TEST_F(ResourceDat, TheOccupantRecordIsWrittenThroughABinaryTokenResource)
{
    const cKXResKey key{kOccupantType, 0x4A000001, 0x80};
    const cKXTokenKey valueKey{101, kKXTokenU32, 1};
    {
        // The conversion's road: create, open for update, tokens, close.
        cKXDBSegmentIndexedFile segment;
        ASSERT_TRUE(segment.CreateFile(Path("plugin.DAT")));
        cKXInterface* handle = nullptr;
        // The file is new and has no such record, so opening for update also has to create it.
        ASSERT_TRUE(segment.OpenRecordForUpdate(&key, &handle));
        cKXDBRecord* record = nullptr;
        ASSERT_TRUE(KXQuery(handle, kKXIIDDBRecord, &record));
        auto* tokens = new cKXTokenResource;
        tokens->AddRef();
        ASSERT_TRUE(tokens->CreateBinary(record));
        const uint32_t v = 18000;
        EXPECT_TRUE(tokens->SetU32(valueKey, &v, 0));
        // The tokens write through the record, so they are closed before it. Then our reference
        // goes, the segment closes the record, and the file is compared only after the segment is
        // shut down.
        EXPECT_TRUE(tokens->Close());
        tokens->Release();
        record->Release();
        ASSERT_TRUE(segment.CloseRecord(&handle));
        EXPECT_TRUE(segment.Shutdown());
    }
    // The file as the format describes it, holding the 28-byte record.
    const std::string golden("TKB1\x65\0\0\0\x03\0\x01\0\x50\x46\0\0\x01\0\0\0\x03\0\x01\0\0\0\0\0", 28);
    EXPECT_TRUE(mFolder.Read("plugin.DAT") == MakeDatFile({{key, golden}}));

    // A new segment reads the record back, so the value comes from the file and not from anything
    // the writer still had in memory.
    cKXDBSegmentIndexedFile* reader = Open("plugin.DAT");
    cKXInterface* handle = nullptr;
    ASSERT_TRUE(reader->OpenRecord(&key, &handle));
    cKXDBRecord* record = nullptr;
    ASSERT_TRUE(KXQuery(handle, kKXIIDDBRecord, &record));
    cKXTokenResource tokens;
    // The object is on the stack; with a reference of its own, a balanced AddRef and Release
    // elsewhere cannot bring its count to zero.
    tokens.AddRef();
    ASSERT_TRUE(tokens.Open(record));
    uint32_t v = 0;
    EXPECT_TRUE(tokens.GetU32(valueKey, &v, 0));
    EXPECT_EQ(v, 18000u);
    tokens.Close();
    record->Release();
    EXPECT_TRUE(reader->CloseRecord(&handle));
    Done(reader);
}

TEST_F(ResourceDat, TheManagerSearchesFollowsLinksAndSavesInDatFiles)
{
    const cKXResKey base{kTestResType, 3, 1};
    const cKXResKey patched{kTestResType, 3, 2};
    const cKXResKey linked{kTestResType, 3, 3};
    // Each record is one little-endian 32-bit number, which the test loader reads as the
    // resource's value.
    std::string one, two, three;
    AppendLE32(one, 1);
    AppendLE32(two, 2);
    AppendLE32(three, 3);
    // The patched key is in both files with different values, so reading 2 proves that patch.DAT
    // was asked before game.DAT.
    mFolder.Write("game.DAT", MakeDatFile({{base, one}, {patched, one}}));
    mFolder.Write("patch.DAT", MakeDatFile({{patched, two}}));
    mFolder.Write("linked.DAT", MakeDatFile({{linked, three}}));

    cKXResourceManager manager;
    ASSERT_TRUE(manager.RegisterLoader(kTestLoaderClass, kTestResType));
    cKXDBSegmentIndexedFile* game = Open("game.DAT");
    cKXDBSegmentIndexedFile* patch = Open("patch.DAT");
    // A segment whose record for the key is a link into a .DAT file named
    // by class id and a path with a placeholder.
    auto* links = new cTestSegment;
    links->PutLink(linked, KXValue(kKXCLSIDDBSegmentIndexedFile), "%DataDirectory%linked.DAT");
    manager.AddSegment(links);
    manager.AddSegment(game);
    manager.AddSegment(patch);  // added last: searched first
    // Returns 64 bits so that -1 for a failure cannot be confused with a 32-bit value.
    auto value = [&](const cKXResKey& key) -> int64_t {
        cTestResource* r = nullptr;
        if (!manager.GetResource(&key, kKXIIDResource, reinterpret_cast<void**>(&r)))
            return -1;
        const uint32_t v = r->mValue;
        r->Release();
        return v;
    };
    EXPECT_EQ(value(base), 1);
    EXPECT_EQ(value(patched), 2);
    EXPECT_EQ(value(linked), 3);
    // The segment opened for the link does not join the list, and the link record has been closed
    // again.
    EXPECT_EQ(manager.GetSegmentCount(), 3u);
    EXPECT_EQ(links->OpenRecords(), 0);

    cKXDBSegmentIndexedFile saved;
    ASSERT_TRUE(saved.CreateFile(Path("saved.DAT")));
    cKXResKeyList keys;
    keys.AddRef();
    keys.AddKey(&base);
    keys.AddKey(&patched);
    keys.AddKey(&linked);
    // Saving writes what the manager resolves for each key: the patched value 2, and the linked
    // resource as an ordinary record holding 3 rather than as a link.
    EXPECT_TRUE(manager.SaveResources(&keys, &saved));
    EXPECT_TRUE(saved.Shutdown());
    EXPECT_TRUE(mFolder.Read("saved.DAT") == MakeDatFile({{base, one}, {patched, two}, {linked, three}}));

    // The manager gives up its references first; after that Done can shut down and release the two
    // segments it only shared.
    manager.Shutdown();
    Done(game);
    Done(patch);
}

}  // namespace
