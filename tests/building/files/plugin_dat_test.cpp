// A whole plug-in as the converter writes it: occupant and string records,
// the sprite set and its sixteen sprites in a new .DAT made through the
// sprite segment file, the .PIN beside it; the .DAT read back by a plain
// indexed segment holds exactly those records.

#include <gtest/gtest.h>

#include <vector>

#include "building/conversion/conversion_job.h"
#include "building/files/plugin_records.h"
#include "building/files/sprite_segment_file.h"
#include "foundation/files/path.h"
#include "resources/store/res_key_list.h"
#include "tests/building/sprite_segment_support.h"

namespace {

using travonel_test::SpriteFileTest;

using PluginDatTest = SpriteFileTest;

TEST_F(PluginDatTest, TheDatHoldsTheRecordsOfOneLandmark)
{
    ConversionJob job;
    job.info.SetLotSize(2);
    job.height = 9;
    job.groupID = 0x0ABC0001;
    job.instanceID = 0xFFFFFFFF;
    job.spriteGroup = job.instanceID;
    job.nameGroup = job.textGroup = job.groupID;
    job.nameInstance = job.instanceID;
    job.textInstance = job.instanceID + 1;  // wraps to 0
    job.name = "Tower";

    cSpriteSegmentFile* file = CreateFile("Tower.DAT");
    cKXDBSegment* segment = nullptr;
    ASSERT_TRUE(KXQuery(static_cast<cKXDBSegment*>(file), kKXIIDDBSegment, &segment));
    ASSERT_TRUE(WriteOccupantRecord(job, segment));
    ASSERT_TRUE(WriteStringRecords(job, segment));
    SpriteSetTable set;
    std::vector<cKXBufferW95*> images;
    for (uint32_t i = 0; i < kSpriteSetImageCount; ++i) {
        images.push_back(Make(8, 8));
        images.back()->AddRef();
        Fill(images.back(), 0x1234);
        set.images[i] = images.back();
    }
    ASSERT_TRUE(file->WriteSpriteSet(job.spriteGroup, job.spriteBase, set));
    segment->Release();
    for (cKXBufferW95* b : images)
        b->Release();
    CloseFile();
    ASSERT_TRUE(WritePinFile(cWQString(mFolder.Windows("Tower.PIN")), job));

    auto* reader = new cKXDBSegmentIndexedFile();
    reader->AddRef();
    ASSERT_TRUE(reader->OpenExistingFile(Path("Tower.DAT")));
    cKXResKeyList keys;
    reader->GetRecordKeys(&keys);
    std::vector<cKXResKey> expected = {
        {0x207EDC0E, 0x0ABC0001, 0xFFFFFFFF},
        {0x2026960B, 0x0ABC0001, 0xFFFFFFFF},
        {0x2026960B, 0x0ABC0001, 0},
        // The sprite set is instance 0 of the sprite group, its sprites 0 to 15.
        {0x6300, 0xFFFFFFFF, 0},
    };
    for (uint32_t i = 0; i < 16; ++i) {
        expected.push_back({0, 0xFFFFFFFF, i});
        expected.push_back({1, 0xFFFFFFFF, i});
    }
    ASSERT_EQ(keys.GetCount(), expected.size());
    for (const cKXResKey& key : expected)
        EXPECT_TRUE(keys.Contains(&key)) << key.type << " " << key.group << " " << key.instance;
    reader->Shutdown();
    reader->Release();
    EXPECT_TRUE(WQFileExists(cWQString(mFolder.Windows("Tower.PIN"))));
}

}  // namespace
