// The resource manager: search order, the cache, loaders, links, unique
// keys, purging, saving and shut-down.

#include <gtest/gtest.h>

#include <string>

#include "foundation/com/framework.h"
#include "resources/resource_manager.h"
#include "tests/resources/resource_support.h"
#include "tests/support/framework_fixture.h"

using namespace travonel_test;

namespace {

// The members are type, group and instance, so this is instance 9 in group 5.
constexpr cKXResKey kKey{kTestResType, 5, 9};

// A manager with the u32 loader registered and segments made on the heap
// (the manager's list holds one reference, the test another until the end).
class ResourceManager : public cResourceTest {
protected:
    // A constructor cannot use the ASSERT macros, so a failed registration is only recorded here.
    ResourceManager() { EXPECT_TRUE(mManager.RegisterLoader(kTestLoaderClass, kTestResType)); }
    ~ResourceManager() override
    {
        // The manager lets go of its segments first, while the test's references still keep them
        // alive.
        mManager.Shutdown();
        for (cTestSegment* segment : mSegments)
            segment->Release();
    }

    // Creates the segment without adding it to the manager, so each test chooses which segments
    // are listed and in what order.
    cTestSegment* NewSegment()
    {
        auto* segment = new cTestSegment;
        segment->AddRef();
        mSegments.push_back(segment);
        return segment;
    }

    // The value of the resource GetResource answers, or -1.
    int64_t Get(const cKXResKey& key)
    {
        // A successful call also leaves the resource in the cache. A second call for the same key
        // is answered from there, so a test that wants a fresh search has to discard the resource
        // first.
        cTestResource* resource = nullptr;
        if (!mManager.GetResource(&key, kKXIIDResource, reinterpret_cast<void**>(&resource)))
            return -1;
        const uint32_t value = resource->mValue;
        resource->Release();
        return value;
    }

    bool Cached(const cKXResKey& key)
    {
        // Looks only at the list of cached keys and therefore loads nothing. The list comes with a
        // reference that has to be released.
        cKXResKeyList* keys = nullptr;
        EXPECT_TRUE(mManager.GetCachedKeys(&keys));
        bool found = keys->Contains(&key);
        keys->Release();
        return found;
    }

    cKXResourceManager mManager;
    std::vector<cTestSegment*> mSegments;
};

TEST_F(ResourceManager, AnswersItsInterfaceAndReleaseNeverDestroys)
{
    cKXResourceManagerInterface* face = nullptr;
    ASSERT_TRUE(KXQuery(&mManager, kKXIIDResourceManager, &face));
    EXPECT_EQ(face, static_cast<cKXResourceManagerInterface*>(&mManager));
    // The manager is a member of the fixture, so a Release that deleted it at zero would destroy
    // it twice.
    EXPECT_EQ(face->Release(), 0u);
    EXPECT_EQ(face->Release(), 0u);  // never below 0, never deleted
    cKXSystemInterface* system = nullptr;
    ASSERT_TRUE(KXQuery(&mManager, kKXIIDSystem, &system));
    EXPECT_EQ(system, static_cast<cKXSystemInterface*>(&mManager));
    system->Release();
    EXPECT_EQ(mManager.GetServiceID(), kKXSIDResourceManager);
    EXPECT_EQ(mManager.GetPriority(), kKXResourceManagerPriority);
}

TEST_F(ResourceManager, TheSegmentNearerTheFrontWins)
{
    cTestSegment* a = NewSegment();
    cTestSegment* b = NewSegment();
    a->PutU32(kKey, 1);
    b->PutU32(kKey, 2);
    EXPECT_TRUE(mManager.AddSegment(a));
    EXPECT_TRUE(mManager.AddSegment(b));  // added last: searched first
    EXPECT_EQ(Get(kKey), 2);
    // Without this the next Get would answer the cached 2, whatever the order of the segments.
    EXPECT_TRUE(mManager.DiscardResource(&kKey));
    // The segment is already listed, so this moves it to the back; the count stays 2 and a, now at
    // index 0, is searched first.
    EXPECT_TRUE(mManager.AddSegmentLast(b));
    EXPECT_EQ(Get(kKey), 1);
    EXPECT_EQ(mManager.GetSegmentCount(), 2u);
    EXPECT_EQ(mManager.GetSegmentAt(0), a);
    EXPECT_EQ(mManager.GetSegmentAt(1), b);
    EXPECT_EQ(mManager.GetSegmentAt(2), nullptr);
}

TEST_F(ResourceManager, AddingAListedSegmentKeepsItOnceWithOneReference)
{
    // Made without NewSegment, so that the test holds no reference of its own.
    auto* segment = new cTestSegment;
    EXPECT_TRUE(mManager.AddSegmentFirst(segment));
    // The list's reference is the only one: moving it must not destroy it.
    EXPECT_TRUE(mManager.AddSegmentLast(segment));
    EXPECT_TRUE(mManager.AddSegmentFirst(segment));
    EXPECT_EQ(mManager.GetSegmentCount(), 1u);
    EXPECT_EQ(segment->GetRefCount(), 1u);
    EXPECT_TRUE(mManager.HasSegment(segment));
    // Removing the segment drops its last reference and destroys it, so the proof has to come from
    // the counter of live segments.
    const int live = cTestSegment::sLive;
    EXPECT_TRUE(mManager.RemoveSegment(segment));
    EXPECT_EQ(cTestSegment::sLive, live - 1);
    EXPECT_FALSE(mManager.RemoveSegment(segment));
    EXPECT_FALSE(mManager.AddSegment(nullptr));
}

TEST_F(ResourceManager, ACacheHitReturnsTheSameObjectWithoutTouchingSegments)
{
    cTestSegment* segment = NewSegment();
    segment->PutU32(kKey, 77);
    mManager.AddSegment(segment);
    cKXResource* first = nullptr;
    cKXResource* second = nullptr;
    ASSERT_TRUE(mManager.GetResource(&kKey, kKXIIDResource, reinterpret_cast<void**>(&first)));
    EXPECT_EQ(first->GetRefCount(), 2u);  // the cache's and ours
    EXPECT_EQ(*first->GetKey(), kKey);
    EXPECT_EQ(segment->OpenRecords(), 0);
    // The segment counts the calls made to it; an unchanged count proves that the second lookup
    // never reached it.
    const int calls = segment->Calls();
    ASSERT_TRUE(mManager.GetResource(&kKey, kKXIIDResource, reinterpret_cast<void**>(&second)));
    EXPECT_EQ(first, second);
    EXPECT_EQ(segment->Calls(), calls);
    first->Release();
    second->Release();
}

TEST_F(ResourceManager, FailedLookupsLeaveTheCallerAndTheCacheAlone)
{
    cTestSegment* segment = NewSegment();
    const cKXResKey noLoader{0x12345678, 5, 9};
    const cKXResKey badRecord{kTestResType, 5, 10};
    segment->PutU32(noLoader, 1);
    segment->Put(badRecord, Bytes({1, 2}));  // too short for its u32
    mManager.AddSegment(segment);
    struct Case {
        const char* name;
        cKXResKey key;
    } cases[] = {{"no segment holds it", {kTestResType, 1, 1}},
                 {"no loader for its type", noLoader},
                 {"the loader cannot read it", badRecord}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A marker that is not null: these failures must leave the caller's pointer exactly as it
        // was.
        void* out = &mManager;
        EXPECT_FALSE(mManager.GetResource(&c.key, kKXIIDResource, &out));
        EXPECT_EQ(out, &mManager);
        EXPECT_FALSE(Cached(c.key));
        // A record that was opened before the load failed has to be closed again.
        EXPECT_EQ(segment->OpenRecords(), 0);
    }
    // In the last case the load fails while reading; no half-loaded object may stay behind.
    EXPECT_EQ(cTestResource::sLive, 0);
}

TEST_F(ResourceManager, ALoadWhoseRecordDoesNotCloseHandsOutNothing)
{
    cTestSegment* segment = NewSegment();
    segment->PutU32(kKey, 8);
    // The record reads well and only closing it fails, so a complete resource exists by then and
    // has to be thrown away.
    segment->mFailClose = true;
    mManager.AddSegment(segment);
    void* out = nullptr;
    EXPECT_FALSE(mManager.GetResource(&kKey, kKXIIDResource, &out));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(segment->OpenRecords(), 0);  // aborted after the failed close
    EXPECT_FALSE(Cached(kKey));
    EXPECT_EQ(cTestResource::sLive, 0);
}

TEST_F(ResourceManager, AnUnansweredInterfaceLeavesTheResourceCached)
{
    cTestSegment* segment = NewSegment();
    segment->PutU32(kKey, 3);
    mManager.AddSegment(segment);
    void* out = nullptr;
    // The load itself succeeds and only the query for the unknown interface fails, so the work is
    // kept for a later caller.
    EXPECT_FALSE(mManager.GetResource(&kKey, KXIID{0x999}, &out));
    EXPECT_TRUE(Cached(kKey));
}

TEST_F(ResourceManager, UncachedLoadsGiveTheCallerTheOnlyReference)
{
    cTestSegment* segment = NewSegment();
    segment->PutU32(kKey, 4);
    mManager.AddSegment(segment);
    cTestResource* resource = nullptr;
    // Goes past the cache altogether: releasing the caller's single reference destroys the
    // resource.
    ASSERT_TRUE(mManager.LoadResourceUncached(&kKey, kKXIIDResource, reinterpret_cast<void**>(&resource)));
    EXPECT_EQ(resource->GetRefCount(), 1u);
    EXPECT_EQ(resource->mValue, 4u);
    EXPECT_FALSE(Cached(kKey));
    resource->Release();
    EXPECT_EQ(cTestResource::sLive, 0);
}

TEST_F(ResourceManager, CreatedResourcesAreCachedOncePerKey)
{
    cKXResource* made = nullptr;
    // No segment is listed, so creating a resource needs only a loader for its type. One of the
    // two references is the cache's.
    ASSERT_TRUE(mManager.CreateResource(&kKey, kKXIIDResource, reinterpret_cast<void**>(&made)));
    EXPECT_EQ(made->GetRefCount(), 2u);
    EXPECT_EQ(*made->GetKey(), kKey);
    void* again = nullptr;
    // The key is taken, so the second call fails. The unchanged reference count and the single
    // live object show that it neither shares the first resource nor leaves a new one behind.
    EXPECT_FALSE(mManager.CreateResource(&kKey, kKXIIDResource, &again));
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(made->GetRefCount(), 2u);
    EXPECT_EQ(cTestResource::sLive, 1);
    made->Release();
}

TEST_F(ResourceManager, UniqueKeysCountFrom70000InGroupZeroAcrossTypes)
{
    EXPECT_TRUE(mManager.RegisterLoader(kTestLoaderClass, 0x600));  // creates only kTestResType
    const struct {
        uint32_t type;
        bool made;
        // The number the step uses up. The failed step still takes 70001, which shows only in the
        // next success getting 70002 instead of 70001.
        uint32_t instance;
    } steps[] = {{kTestResType, true, 70000}, {0x600, false, 70001}, {kTestResType, true, 70002}};
    for (const auto& step : steps) {
        cKXResource* made = nullptr;
        EXPECT_EQ(mManager.CreateUniqueResource(step.type, kKXIIDResource, reinterpret_cast<void**>(&made)),
                  step.made);
        if (made != nullptr) {
            EXPECT_EQ(*made->GetKey(), (cKXResKey{step.type, 0, step.instance}));
            made->Release();
        }
    }
}

TEST_F(ResourceManager, DiscardDropsOnlyTheCachesReference)
{
    EXPECT_TRUE(mManager.DiscardResource(&kKey));  // not cached: still true
    cKXResource* made = nullptr;
    ASSERT_TRUE(mManager.CreateResource(&kKey, kKXIIDResource, reinterpret_cast<void**>(&made)));
    EXPECT_TRUE(mManager.DiscardResource(&kKey));
    EXPECT_FALSE(Cached(kKey));
    // Two references before, the cache's and ours; only ours is left, and the object stays usable
    // until we release it.
    EXPECT_EQ(made->GetRefCount(), 1u);
    EXPECT_EQ(made->Release(), 0u);
    EXPECT_EQ(cTestResource::sLive, 0);
}

TEST_F(ResourceManager, PurgeFreesWhatOnlyTheCacheHolds)
{
    cKXResource* held = nullptr;
    ASSERT_TRUE(mManager.CreateResource(&kKey, kKXIIDResource, reinterpret_cast<void**>(&held)));
    // The count is 2 because we still hold the resource, so the pass frees nothing and answers
    // false. Once we let go only the cache's reference is left, and the next pass frees the
    // resource and answers true.
    EXPECT_FALSE(mManager.PurgeUnused());
    EXPECT_TRUE(Cached(kKey));
    held->Release();
    EXPECT_TRUE(mManager.PurgeUnused());
    EXPECT_FALSE(Cached(kKey));
    EXPECT_EQ(cTestResource::sLive, 0);
    EXPECT_FALSE(mManager.PurgeUnused());
}

TEST_F(ResourceManager, WithPurgingOnEvery101stSlowTickRunsAPass)
{
    // Leaves a resource that only the cache holds, which is exactly what a purge pass may free.
    auto cacheOne = [&](uint32_t instance) {
        const cKXResKey key{kTestResType, 0, instance};
        cKXResource* made = nullptr;
        EXPECT_TRUE(mManager.CreateResource(&key, kKXIIDResource, reinterpret_cast<void**>(&made)));
        made->Release();
        return key;
    };
    cKXResKey first = cacheOne(1);
    // Far more than 101 ticks, so the resource survives only because purging is off.
    for (int i = 0; i < 300; ++i)
        EXPECT_TRUE(mManager.OnSlowTick(i));
    EXPECT_TRUE(Cached(first));  // purging is off
    mManager.SetPurgeEnabled(true);
    EXPECT_TRUE(mManager.GetPurgeEnabled());
    // The shared count may stand anywhere: tick until the first pass.
    int ticks = 0;
    // The limit of 200 keeps the loop from running forever if no pass ever comes.
    while (Cached(first) && ticks < 200) {
        mManager.OnSlowTick(0);
        ++ticks;
    }
    EXPECT_LE(ticks, 101);
    cKXResKey second = cacheOne(2);
    // The loop above ended right on a pass, so the count starts afresh: 100 ticks leave the
    // resource alone and the next one, the 101st, frees it.
    for (int i = 0; i < 100; ++i)
        mManager.OnSlowTick(0);
    EXPECT_TRUE(Cached(second));
    mManager.OnSlowTick(0);
    EXPECT_FALSE(Cached(second));
    mManager.SetPurgeEnabled(false);
}

TEST_F(ResourceManager, SaveResourceWritesIntoTheTargetSegment)
{
    cTestSegment* source = NewSegment();
    cTestSegment* target = NewSegment();
    // The four bytes differ, so the saved record also shows the byte order: 0x01020304 becomes 4,
    // 3, 2, 1.
    source->PutU32(kKey, 0x01020304);
    mManager.AddSegment(source);
    // Not in the target yet: opened for update. Already there: replaced.
    EXPECT_TRUE(mManager.SaveResource(&kKey, target));
    EXPECT_EQ(target->mUpdates, 1);
    EXPECT_EQ(target->mRecords[kKey].bytes, Bytes({4, 3, 2, 1}));
    // The key is now in the target, so this time the segment counts a create instead of another
    // update.
    EXPECT_TRUE(mManager.SaveResource(&kKey, target));
    EXPECT_EQ(target->mCreates, 1);
    EXPECT_EQ(target->OpenRecords(), 0);
    EXPECT_FALSE(mManager.SaveResource(&kKey, nullptr));
}

TEST_F(ResourceManager, SaveResourcesGoesOnAfterAFailure)
{
    cTestSegment* source = NewSegment();
    cTestSegment* target = NewSegment();
    const cKXResKey other{kTestResType, 5, 10};
    const cKXResKey missing{kTestResType, 5, 11};
    source->PutU32(kKey, 1);
    source->PutU32(other, 2);
    mManager.AddSegment(source);
    cKXResKeyList empty;
    empty.AddRef();
    // Nothing to save counts as success.
    EXPECT_TRUE(mManager.SaveResources(&empty, target));
    cKXResKeyList keys;
    keys.AddRef();
    keys.AddKey(&kKey);
    // The missing key stands in the middle, so finding the last one in the target proves that the
    // loop went on, while the overall answer still reports the failure.
    keys.AddKey(&missing);
    keys.AddKey(&other);
    EXPECT_FALSE(mManager.SaveResources(&keys, target));
    EXPECT_EQ(target->mRecords.size(), 2u);
    EXPECT_EQ(target->mRecords.count(missing), 0u);
}

TEST_F(ResourceManager, AFailedCloseAbortsTheRecord)
{
    cTestSegment* source = NewSegment();
    cTestSegment* target = NewSegment();
    source->PutU32(kKey, 1);
    mManager.AddSegment(source);
    // Only the target refuses to close, so the resource loads normally and the save fails at its
    // last step. The aborted record must leave nothing in the target.
    target->mFailClose = true;
    EXPECT_FALSE(mManager.SaveResource(&kKey, target));
    EXPECT_EQ(target->mAborts, 1);
    EXPECT_TRUE(target->mRecords.empty());
}

TEST_F(ResourceManager, KeyQueries)
{
    cKXResKeyList* keys = nullptr;
    // Having no segments is not a failure: the caller still gets a list, an empty one, and has to
    // release it.
    ASSERT_TRUE(mManager.GetRecordKeys(&keys, kTestResType));  // no segments
    EXPECT_EQ(keys->GetCount(), 0u);
    keys->Release();

    cTestSegment* a = NewSegment();
    cTestSegment* b = NewSegment();
    a->PutU32({kTestResType, 1, 1}, 0);
    a->PutU32({0x77, 1, 2}, 0);
    b->PutU32({kTestResType, 1, 1}, 0);
    b->PutU32({kTestResType, 0, 3}, 0);
    mManager.AddSegment(a);
    mManager.AddSegment(b);
    // The key in both segments is listed once and the one of type 0x77 is left out. The key of
    // group 0 comes before the key of group 1.
    ASSERT_TRUE(mManager.GetRecordKeys(&keys, kTestResType));
    ASSERT_EQ(keys->GetCount(), 2u);
    EXPECT_EQ(*keys->GetKeyAt(0), (cKXResKey{kTestResType, 0, 3}));
    EXPECT_EQ(*keys->GetKeyAt(1), (cKXResKey{kTestResType, 1, 1}));
    keys->Release();

    EXPECT_TRUE(mManager.RecordExists(&kKey) == false);
    const cKXResKey held{0x77, 1, 2};
    EXPECT_TRUE(mManager.RecordExists(&held));
    cKXDBSegment* found = nullptr;
    // The segment comes with a reference for the caller to release.
    EXPECT_TRUE(mManager.FindSegmentForKey(&held, &found));
    EXPECT_EQ(found, a);
    found->Release();
    // found still holds the old address here; a failed search has to overwrite it with null,
    // unlike GetResource, which leaves the caller's pointer alone.
    EXPECT_FALSE(mManager.FindSegmentForKey(&kKey, &found));
    EXPECT_EQ(found, nullptr);

    // Caches one resource loaded from a record; the next one is created without any record. Both
    // count as cached keys of the type.
    Get({kTestResType, 1, 1});
    cKXResource* made = nullptr;
    mManager.CreateResource(&kKey, kKXIIDResource, reinterpret_cast<void**>(&made));
    made->Release();
    ASSERT_TRUE(mManager.GetCachedKeysOfType(&keys, kTestResType));
    EXPECT_EQ(keys->GetCount(), 2u);
    keys->Release();
    // The 0x77 record exists in a segment but was never loaded, so it does not count as cached.
    ASSERT_TRUE(mManager.GetCachedKeysOfType(&keys, 0x77));
    EXPECT_EQ(keys->GetCount(), 0u);
    keys->Release();
}

TEST_F(ResourceManager, SegmentsById)
{
    cTestSegment* a = NewSegment();
    a->mID = 42;
    mManager.AddSegment(a);
    cKXDBSegment* out = nullptr;
    EXPECT_TRUE(mManager.GetSegmentByID(42, &out));
    EXPECT_EQ(out, a);
    out->Release();
    // As with the search by key, a miss sets the caller's pointer to null and adds no reference.
    EXPECT_FALSE(mManager.GetSegmentByID(43, &out));
    EXPECT_EQ(out, nullptr);
}

TEST_F(ResourceManager, LoadersAreKeptPerClassInRegistrationOrder)
{
    // The fixture registered one loader of kTestLoaderClass for kTestResType.
    EXPECT_EQ(mManager.GetLoaderCount(), 1u);
    // A class nobody can create is refused and leaves no entry: the count is 2, not 3, after the
    // next registration.
    EXPECT_FALSE(mManager.RegisterLoader(KXCLSID{0xBAD}, 1));
    // Loaders fetched by index are not released in this test, while those from GetLoader and
    // GetLoaderForKey come with a reference and are.
    cKXResourceLoader* first = mManager.GetLoaderAt(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(mManager.GetLoaderAt(1), nullptr);
    EXPECT_TRUE(mManager.RegisterLoader(kTestLoaderClass, kTestResType));
    EXPECT_EQ(mManager.GetLoaderCount(), 2u);
    cKXResourceLoader* second = mManager.GetLoaderAt(1);
    EXPECT_NE(first, second);

    cKXResourceLoader* out = nullptr;
    ASSERT_TRUE(mManager.GetLoader(kTestResType, &out));
    EXPECT_EQ(out, first);  // the earliest
    out->Release();
    // Takes out one loader per call, the earliest of the class, so the second one answers for the
    // type from now on.
    EXPECT_TRUE(mManager.UnregisterLoader(kTestLoaderClass));
    ASSERT_TRUE(mManager.GetLoaderForKey(&kKey, &out));
    EXPECT_EQ(out, second);
    out->Release();
    EXPECT_TRUE(mManager.UnregisterLoader(kTestLoaderClass));
    out = nullptr;
    EXPECT_FALSE(mManager.GetLoader(kTestResType, &out));
    EXPECT_EQ(out, nullptr);
    EXPECT_FALSE(mManager.UnregisterLoader(kTestLoaderClass));
    EXPECT_EQ(mManager.GetLoaderCount(), 0u);
}

TEST_F(ResourceManager, LinkRecordsAreFollowedIntoTheSegmentTheyName)
{
    cTestSegment* front = NewSegment();
    front->PutLink(kKey, KXValue(kLinkTargetClass), "%DataDirectory%Other.dat");
    // Contents maps a path to the records a test segment holds once it is initialised with that
    // path, so this is what the link leads to.
    cTestSegment::Contents()["%DataDirectory%Other.dat"][kKey] = {kKey, Bytes({9, 0, 0, 0})};
    mManager.AddSegment(front);
    // Counted before the lookup, which creates the linked segment and has to destroy it again.
    const int live = cTestSegment::sLive;
    EXPECT_EQ(Get(kKey), 9);
    EXPECT_EQ(cTestSegment::sInits, 1);
    // The linked segment gets the key's group, here 5, as its id.
    EXPECT_EQ(cTestSegment::sLastInitID, kKey.group);
    // The path arrives with its placeholder still in it, and the flag checked next is false.
    EXPECT_EQ(cTestSegment::sLastInitPath, "%DataDirectory%Other.dat");
    EXPECT_FALSE(cTestSegment::sLastInitFinal);
    EXPECT_EQ(cTestSegment::sLive, live);  // the linked segment is gone again
    EXPECT_EQ(mManager.GetSegmentCount(), 1u);
    EXPECT_EQ(front->OpenRecords(), 0);
}

TEST_F(ResourceManager, BadLinksFailWithoutHangingOrLeavingRecordsOpen)
{
    const std::string self = "self.dat";
    // Same group and instance, but the link type. The record is found under kKey and says through
    // its own key that it is a link and not the resource.
    cKXResKey linkKey = kKey;
    linkKey.type = kKXResTypeSegmentLink;
    // A link record is the segment's class id followed by the path as a string, written with the
    // same stream calls that tests use for other records.
    auto linkBytes = [](uint32_t segmentClass, const std::string& path) {
        cMemoryRecord data;
        data.WriteU32(segmentClass);
        data.WriteString(cWQString(path));
        return data.mBytes;
    };
    // A linked segment whose record links to the same place again.
    cTestSegment::Contents()[self][kKey] = {linkKey, linkBytes(KXValue(kLinkTargetClass), self)};
    struct Case {
        const char* name;
        uint32_t segmentClass;
        std::string path;
        std::vector<uint8_t> raw;  // used when not empty
    } cases[] = {
        {"a class that is no segment class", kTestResType, "x.dat", {}},
        {"a segment class nobody makes", KXValue(kUnmadeSegmentClass), "x.dat", {}},
        {"a segment whose Init fails", KXValue(kLinkTargetClass), "nowhere.dat", {}},
        {"a chain back to itself", KXValue(kLinkTargetClass), self, {}},
        {"a link record cut short", 0, "", Bytes({0xD7, 0x81})},
        {"a path longer than the record", 0, "", Bytes({0x25, 0x99, 0x19, 0, 0xFF, 0xFF, 0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a segment of its own as the only one listed, so no fallback can hide the
        // failure.
        cTestSegment* front = NewSegment();
        if (c.raw.empty())
            front->PutLink(kKey, c.segmentClass, c.path);
        else
            front->mRecords[kKey] = {linkKey, c.raw};
        mManager.AddSegment(front);
        // Taken after the front segment was made, so a difference can only come from segments
        // opened for the link.
        const int live = cTestSegment::sLive;
        EXPECT_EQ(Get(kKey), -1);
        EXPECT_EQ(front->OpenRecords(), 0);
        EXPECT_EQ(cTestSegment::sLive, live);
        EXPECT_FALSE(Cached(kKey));
        // Otherwise the next case would search this segment too.
        mManager.RemoveSegment(front);
    }
}

TEST_F(ResourceManager, RecordsThroughTheManagerUseTheFirstSegmentThatHoldsTheKey)
{
    cTestSegment* a = NewSegment();
    cTestSegment* b = NewSegment();
    a->PutU32(kKey, 1);
    mManager.AddSegment(a);
    // Added last, so b is asked first; it lacks the key, and the search goes on to a.
    mManager.AddSegment(b);
    cKXInterface* record = nullptr;
    ASSERT_TRUE(mManager.OpenRecord(&kKey, &record, true));
    cKXDBRecord* typed = nullptr;
    ASSERT_TRUE(KXQuery(record, kKXIIDDBRecord, &typed));
    // Written through the record's typed interface, the number replaces the stored 1 in a, low
    // byte first.
    typed->WriteU32(0xAABBCCDD);
    typed->Release();
    EXPECT_TRUE(mManager.CloseRecord(&kKey, &record));
    EXPECT_EQ(a->mRecords[kKey].bytes, Bytes({0xDD, 0xCC, 0xBB, 0xAA}));
    EXPECT_TRUE(b->mRecords.empty());
    const cKXResKey missing{1, 2, 3};
    EXPECT_FALSE(mManager.OpenRecord(&missing, &record, false));
}

TEST_F(ResourceManager, ShutdownReleasesOnlyItsOwnReferences)
{
    auto* segment = new cTestSegment;  // held by the list only
    segment->PutU32(kKey, 55);
    mManager.AddSegment(segment);
    cTestResource* held = nullptr;
    // Held by the cache and by us, so it has to survive the shutdown, while the resource made next
    // belongs to the cache alone.
    ASSERT_TRUE(mManager.GetResource(&kKey, kKXIIDResource, reinterpret_cast<void**>(&held)));
    cKXResource* unused = nullptr;
    const cKXResKey other{kTestResType, 7, 7};
    ASSERT_TRUE(mManager.CreateResource(&other, kKXIIDResource, reinterpret_cast<void**>(&unused)));
    unused->Release();
    const int liveSegments = cTestSegment::sLive;

    // Shutdown reports to stderr the resources that others still hold. Instance 9, which we hold,
    // has to be named; instance 7, which only the cache held, must not be.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(mManager.Shutdown());
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("type 0x7E5700A1, group 0x00000005, instance 9"), std::string::npos) << report;
    EXPECT_EQ(report.find("instance 7"), std::string::npos) << report;

    // What we hold is still whole; the rest is gone.
    EXPECT_EQ(held->GetRefCount(), 1u);
    // Still readable although its cache entry, its loader and its segment are gone, so the
    // resource depends on none of them.
    EXPECT_EQ(held->mValue, 55u);
    EXPECT_EQ(cTestResource::sLive, 1);
    EXPECT_EQ(cTestSegment::sLive, liveSegments - 1);
    EXPECT_EQ(mManager.GetSegmentCount(), 0u);
    EXPECT_EQ(mManager.GetLoaderCount(), 0u);
    EXPECT_FALSE(Cached(kKey));
    EXPECT_EQ(held->Release(), 0u);
    EXPECT_EQ(cTestResource::sLive, 0);
}

// As a framework system: found by its service id with the manager's
// interface, and stopped with the framework.
TEST(ResourceManagerSystem, RunsAsAFrameworkService)
{
    // This test does not use the fixture, so it adds the loader class itself.
    GetAppCOMDirector()->AddClass(kTestLoaderClass, [] {
        return static_cast<cKXInterface*>(static_cast<cKXMainInterface*>(new cTestLoader));
    }, 0);
    // Created and deleted by the test, so its state can still be looked at after the framework has
    // stopped.
    auto* manager = new cKXResourceManager;
    bool served = false;
    cFrameworkTest test([&](cTestApp& app) {
        app.mAddSystems = [&](cTestApp& a) { EXPECT_TRUE(a.AddSystem(manager)); };
        app.mRun = [&] {
            cKXResourceManagerInterface* face = nullptr;
            if (!KXGetFrameWork()->GetSystemService(kKXSIDResourceManager, kKXIIDResourceManager,
                                                    reinterpret_cast<void**>(&face)))
                return true;
            cKXResource* made = nullptr;
            // The order matters: without a loader for the type there would be nothing to create
            // the resource with.
            served = face->RegisterLoader(kTestLoaderClass, kTestResType) &&
                     face->CreateResource(&kKey, kKXIIDResource, reinterpret_cast<void**>(&made));
            if (made != nullptr)
                made->Release();
            // The service pointer came with a reference, given back before the run ends.
            face->Release();
            return true;
        };
    });
    EXPECT_EQ(test.Run(""), 0);
    EXPECT_TRUE(served);
    // The framework's stop shut the manager down: nothing is left in it.
    EXPECT_EQ(manager->GetLoaderCount(), 0u);
    // The created resource was still in the cache when the run ended, so zero live objects means
    // the stop emptied the cache as well.
    EXPECT_EQ(cTestResource::sLive, 0);
    delete manager;
}

}  // namespace
