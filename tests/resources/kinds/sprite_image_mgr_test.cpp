/*
 * Runs the sprite image manager against a fake segment and small info files in a temporary folder.
 * Info records come from the listed files and, failing that, from the segments; pictures come from
 * the segments, are shared through the record's use count and go with the last user. The usual
 * order is to list the files, call Init, which reads them, and then ask for records or buffers.
 * The manager's calls take the instance first and the group second, while the files and the fake's
 * maps put the group first.
 */
#include "resources/kinds/sprite_image_mgr.h"

#include <gtest/gtest.h>

#include <map>

#include "tests/graphics/memory_buffer.h"
#include "tests/support/temp_folder.h"

namespace {

using travonel_test::cMemoryBuffer;

// A sprite segment whose images and infos are set by the test; counts the
// pictures it hands out.
class cFakeSpriteSegment : public cORBDBSegmentSprite {
public:
    cFakeSpriteSegment() { DestroyAs<cFakeSpriteSegment>(); }

    struct Image {
        uint32_t width;
        uint32_t height;
    };

    // Hands out a new buffer with one reference that passes to the caller. A wrong type or an
    // unknown key answers false and leaves the output alone.
    bool AcquireBuffer(cKXBuffer** out, const cKXResKey* key) override
    {
        // Counted before the lookup, so failed requests count as well.
        ++loads;
        auto it = images.find({key->group, key->instance});
        if (key->type != kORBSpriteImageType || it == images.end())
            return false;
        auto* buffer = new cMemoryBuffer(it->second.width, it->second.height, 4);
        buffer->AddRef();
        *out = buffer;
        return true;
    }
    // Copies the stored info to the caller. Group and instance are whatever the test put there,
    // which lets a test see what the manager fills in itself.
    bool GetImageInfo(cORBImageInfo* out, const cKXResKey* key) override
    {
        auto it = infos.find({key->group, key->instance});
        if (key->type != kORBSpriteInfoType || it == infos.end())
            return false;
        *out = it->second;
        return true;
    }

    // Keyed by group, then instance: an image stored under {3, 9} is asked for as (9, 3).
    std::map<std::pair<uint32_t, uint32_t>, Image> images;
    std::map<std::pair<uint32_t, uint32_t>, cORBImageInfo> infos;
    int loads = 0;
};

class SpriteImageMgrTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.Ok());
        // A fixed key colour, set before Init. The tests expect the same 0xF81F from GetKeyColor
        // and as the colour key of a loaded picture.
        manager.SetKeyColorSource([](uint16_t* out) {
            *out = 0xF81F;
            return true;
        });
        segment = new cFakeSpriteSegment;
        ASSERT_TRUE(manager.AddSegment(segment, true));
    }

    // Writes an info file and puts it on the manager's list. AddSpriteFile answers false even when
    // the file is listed, so its result says nothing about success; the tests look at the file
    // count or at the records instead.
    void AddInfoFile(const std::string& name, const std::string& text, bool front = false)
    {
        folder.Write(name, text);
        EXPECT_FALSE(manager.AddSpriteFile(cWQString(folder.Windows(name).c_str()), front));
    }

    cTestTempFolder folder;
    cORBCitySpriteImageMgr manager;
    cFakeSpriteSegment* segment = nullptr;  // owned by the manager from Init on
};

}  // namespace

TEST_F(SpriteImageMgrTest, InfosComeFromFilesInListOrderThenFromSegments)
{
    // Both files describe group 1, instance 5. The one listed first wins, so values[0] is 1 and
    // not 9, while instance 6 is found only in the second file.
    AddInfoFile("A.SII", "Version: 1\rRecord Count: 1\r00000001, 00000005, 1, 2, 3, 4");
    AddInfoFile("B.SII", "Version: 1\rRecord Count: 2\r00000001, 00000005, 9, 9, 9, 9\r00000001, 00000006, 5, 6, 7, 8");
    // A listed path is not added again.
    EXPECT_FALSE(manager.AddSpriteFile(cWQString(folder.Windows("A.SII").c_str()), true));
    // Still two, although the repeated path asked for the front of the list.
    EXPECT_EQ(manager.SpriteFileCount(), 2u);
    ASSERT_TRUE(manager.Init());
    EXPECT_TRUE(manager.IsInitialised());
    EXPECT_EQ(manager.GetKeyColor(), 0xF81F);

    ASSERT_NE(manager.GetImageInfo(5, 1), nullptr);
    EXPECT_EQ(manager.GetImageInfo(5, 1)->values[0], 1);
    EXPECT_EQ(manager.GetImageInfo(6, 1)->values[3], 8);

    cORBImageInfo fromSegment;
    // Only a value is set here. The group 2 and instance 7 checked below are expected from the
    // request, not from the segment.
    fromSegment.values[0] = 42;
    segment->infos[{2, 7}] = fromSegment;
    cORBImageInfo* record = manager.GetImageInfo(7, 2);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->values[0], 42);
    EXPECT_EQ(record->group, 2u);
    EXPECT_EQ(record->instance, 7u);
    // Kept in the first file's map: the same record answers again.
    segment->infos.clear();
    EXPECT_EQ(manager.GetImageInfo(7, 2), record);
    EXPECT_EQ(manager.GetImageInfo(8, 2), nullptr);
}

TEST_F(SpriteImageMgrTest, WithoutAnyImageInfoFileAnImageIsAbsent)
{
    ASSERT_TRUE(manager.Init());
    // The segment knows both the info and the picture, yet nothing is found: records are kept in
    // the first file's map, and no file is listed.
    segment->infos[{1, 1}] = cORBImageInfo{};
    segment->images[{1, 1}] = {4, 4};
    EXPECT_EQ(manager.GetImageInfo(1, 1), nullptr);
    cORBImageInfo* out = nullptr;
    EXPECT_FALSE(manager.default_buffer_acquire(1, 1, &out));
    EXPECT_EQ(out, nullptr);
}

TEST_F(SpriteImageMgrTest, BuffersAreCountedAndReleasedWithTheLastUser)
{
    AddInfoFile("A.SII", "Version: 1\rRecord Count: 1\r00000001, 00000005, 1, 2, 3, 4");
    ASSERT_TRUE(manager.Init());
    segment->images[{1, 5}] = {10, 6};
    // Taken before the first acquire, so the comparison at the end covers just the picture loaded
    // in between.
    const int liveBefore = cMemoryBuffer::sLive;

    EXPECT_EQ(manager.ReleaseBuffer(5, 1), 0u);  // never acquired
    cORBImageInfo* first = nullptr;
    cORBImageInfo* second = nullptr;
    // The second acquire returns the same record and raises its use count to 2 without asking the
    // segment again, hence a single load.
    ASSERT_TRUE(manager.default_buffer_acquire(5, 1, &first));
    ASSERT_TRUE(manager.default_buffer_acquire(5, 1, &second));
    EXPECT_EQ(first, second);
    EXPECT_EQ(segment->loads, 1);
    EXPECT_EQ(first->useCount, 2u);
    ASSERT_NE(first->buffer, nullptr);
    uint32_t key = 0;
    ASSERT_TRUE(first->buffer->GetColorKeyValue(&key));
    EXPECT_EQ(key, 0xF81Fu);
    EXPECT_EQ(first->values[0], 1);  // the file's values stay

    // The result is the number of users left. At 0 the buffer is destroyed and its pointer
    // cleared, but the record itself stays. One more release answers 0 again and does not wrap
    // below it.
    EXPECT_EQ(manager.ReleaseBuffer(5, 1), 1u);
    EXPECT_NE(first->buffer, nullptr);
    EXPECT_EQ(manager.ReleaseBuffer(5, 1), 0u);
    EXPECT_EQ(first->buffer, nullptr);
    EXPECT_EQ(cMemoryBuffer::sLive, liveBefore);
    EXPECT_EQ(manager.ReleaseBuffer(5, 1), 0u);
}

TEST_F(SpriteImageMgrTest, AnImageWithoutInfoGetsValuesFromItsPicture)
{
    // A file without records is enough to provide the map in which new records are kept.
    AddInfoFile("A.SII", "Record Count: 0");
    ASSERT_TRUE(manager.Init());
    segment->images[{3, 9}] = {7, 5};
    cORBImageInfo* out = nullptr;
    ASSERT_TRUE(manager.default_buffer_acquire(9, 3, &out));
    EXPECT_EQ(out->useCount, 1u);
    // The values follow from the 7 x 5 picture: the first and third add up to the width (3 + 4),
    // the second and fourth to the height (4 + 1).
    EXPECT_EQ(std::vector<uint16_t>(out->values, out->values + 4), (std::vector<uint16_t>{3, 4, 4, 1}));
    EXPECT_EQ(manager.GetImageInfo(9, 3), out);

    // An image no segment has leaves a record that a later call loads.
    EXPECT_FALSE(manager.default_buffer_acquire(2, 3, &out));
    // The failed acquire leaves an entry without a buffer. Once the segment has the image, the
    // same call loads it, and a use count of 1 shows that the failure was not counted as a user.
    ASSERT_NE(manager.GetImageInfo(2, 3), nullptr);
    EXPECT_EQ(manager.GetImageInfo(2, 3)->buffer, nullptr);
    segment->images[{3, 2}] = {1, 1};
    ASSERT_TRUE(manager.default_buffer_acquire(2, 3, &out));
    EXPECT_EQ(out->useCount, 1u);
    EXPECT_NE(out->buffer, nullptr);
}

TEST_F(SpriteImageMgrTest, ListsRefuseRepeatsAndShutdownEmptiesThem)
{
    // The fixture has already added this segment, so a second attempt is refused and the count
    // stays at 1.
    EXPECT_FALSE(manager.AddSegment(segment, false));
    EXPECT_EQ(manager.SegmentCount(), 1u);
    EXPECT_FALSE(manager.AddSegmentFile(cWQString(folder.Windows("missing.DAT").c_str()), true));
    EXPECT_EQ(manager.SegmentCount(), 1u);
    AddInfoFile("A.SII", "Version: 1\rRecord Count: 1\r00000001, 00000005, 1, 2, 3, 4");
    EXPECT_FALSE(manager.RemoveSpriteFile(cWQString("nothing")));
    ASSERT_TRUE(manager.Init());
    segment->images[{1, 5}] = {2, 2};
    cORBImageInfo* out = nullptr;
    ASSERT_TRUE(manager.default_buffer_acquire(5, 1, &out));
    // Taken while the picture is in use. It is never released by its user, so the drop by one
    // below is the work of Shutdown.
    const int liveWithPicture = cMemoryBuffer::sLive;

    // The manager has two parts with a Shutdown of their own, and the cast selects the one that
    // empties the lists and drops the pictures. The system part's Shutdown leaves everything as it
    // is.
    auto* interface = static_cast<cORBCitySpriteImageMgrInterface*>(&manager);
    EXPECT_TRUE(interface->Shutdown());
    EXPECT_FALSE(manager.IsInitialised());
    EXPECT_EQ(manager.SpriteFileCount(), 0u);
    EXPECT_EQ(manager.SegmentCount(), 0u);
    EXPECT_EQ(cMemoryBuffer::sLive, liveWithPicture - 1);
}

TEST_F(SpriteImageMgrTest, ServedThroughItsInterfaceAndTheSystemPartsShutdownDoesNothing)
{
    void* out = nullptr;
    ASSERT_TRUE(manager.QueryInterface(kORBIIDCitySpriteImageMgr, &out));
    EXPECT_EQ(out, static_cast<cORBCitySpriteImageMgrInterface*>(&manager));
    // Gives back the reference that the query added; the manager itself is a plain member of the
    // fixture.
    manager.Release();
    EXPECT_EQ(manager.GetServiceID(), kORBCLSIDCitySpriteImageMgr);
    EXPECT_EQ(manager.GetPriority(), -3000000);
    AddInfoFile("A.SII", "Record Count: 0");
    ASSERT_TRUE(manager.Init());
    // Answers true but changes nothing: the manager stays initialised and keeps its file.
    EXPECT_TRUE(static_cast<cKXSystem&>(manager).Shutdown());
    EXPECT_TRUE(manager.IsInitialised());
    EXPECT_EQ(manager.SpriteFileCount(), 1u);
}

TEST_F(SpriteImageMgrTest, InitListsTheSpriteFolder)
{
    // Without a directory manager the folder is "Res\\Sprites" of the current folder.
    folder.MakeFolder("Res/Sprites");
    // Files written here are found only if the temporary folder is the current one, because Init
    // searches a relative path.
    folder.Write("Res/Sprites/ONE.SII", "Version: 1\rRecord Count: 1\r00000004, 00000002, 1, 1, 1, 1");
    folder.Write("Res/Sprites/BAD.DAT", "not an indexed file");
    ASSERT_TRUE(manager.Init());
    EXPECT_EQ(manager.SpriteFileCount(), 1u);
    // The one segment is the fixture's fake.
    EXPECT_EQ(manager.SegmentCount(), 1u);  // the unreadable .DAT is not listed
    EXPECT_NE(manager.GetImageInfo(2, 4), nullptr);
}

TEST_F(SpriteImageMgrTest, FilesAddedAfterInitAreReadAtOnce)
{
    ASSERT_TRUE(manager.Init());
    // Nothing was listed when Init ran, so this record can only come from reading the file at the
    // moment it is added.
    AddInfoFile("LATE.SII", "Version: 1\rRecord Count: 1\r00000001, 00000003, 1, 1, 1, 1", true);
    EXPECT_NE(manager.GetImageInfo(3, 1), nullptr);
    EXPECT_TRUE(manager.RemoveSpriteFile(cWQString(folder.Windows("LATE.SII").c_str())));
    // Removing the file takes its records along, and the fake segment has no info to offer in
    // their place.
    EXPECT_EQ(manager.GetImageInfo(3, 1), nullptr);
}
