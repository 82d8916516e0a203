// The cached-resource base and the loader base: counting under the resource
// lock, key access, and loads that never leave a half-made object.

#include <gtest/gtest.h>

#include "resources/resource.h"
#include "tests/resources/resource_support.h"

using namespace travonel_test;

namespace {

// Walks one object's count from 0 up to 2 and back to 0, checking key access and interface queries
// on the way; each expected number depends on the calls before it.
TEST(ResourceTest, CountsAndKeyAccess)
{
    // Made on the heap because the last Release destroys it. sLive counts live objects, so it must
    // read 1 after the early Release and 0 at the end.
    auto* resource = new cTestResource;
    EXPECT_EQ(resource->Release(), 0u);  // count 0: nothing changes, nothing destroyed
    EXPECT_EQ(cTestResource::sLive, 1);
    EXPECT_EQ(resource->AddRef(), 1u);
    EXPECT_EQ(resource->AddRef(), 2u);
    EXPECT_EQ(resource->Release(), 1u);
    *resource->GetKey() = cKXResKey{5, 6, 7};
    // The part getters point into the key itself, with the type first, so both addresses are
    // equal. The void casts let two different pointer types be compared.
    EXPECT_EQ(static_cast<void*>(resource->GetType()), static_cast<void*>(resource->GetKey()));
    EXPECT_EQ(*resource->GetType(), 5u);
    EXPECT_EQ(*resource->GetGroup(), 6u);
    EXPECT_EQ(*resource->GetInstance(), 7u);
    EXPECT_EQ(resource->GetKeyAlias(), resource->GetKey());
    EXPECT_EQ(resource->GetGroupAlias(), resource->GetGroup());
    EXPECT_FALSE(resource->ReservedCall12(0));
    void* out = nullptr;
    EXPECT_FALSE(resource->QueryInterface(KXIID{0x55}, &out));
    EXPECT_EQ(out, nullptr);
    // A successful query adds a reference, taking the count from 1 to 2, so two Releases must
    // follow.
    EXPECT_TRUE(resource->QueryInterface(kKXIIDUnknown, &out));
    EXPECT_EQ(resource->Release(), 1u);
    EXPECT_EQ(resource->Release(), 0u);
    EXPECT_EQ(cTestResource::sLive, 0);
}

class ResourceLoader : public cResourceTest {
protected:
    // The loader is a plain member, not a heap object. This reference keeps a matched
    // QueryInterface and Release from bringing its count to 0.
    ResourceLoader() { mLoader.AddRef(); }

    cTestLoader mLoader;
};

TEST_F(ResourceLoader, LoadMakesTheObjectFillsItsKeyAndHandsOutOneReference)
{
    // The value is stored low byte first, so 2A 00 00 00 reads as 42.
    cTestSegmentRecord record({kTestResType, 3, 4}, Bytes({0x2A, 0, 0, 0}), false);
    record.AddRef();
    cTestResource* resource = nullptr;
    ASSERT_TRUE(mLoader.LoadResource(static_cast<cKXMainInterface*>(&record), kKXIIDResource,
                                     reinterpret_cast<void**>(&resource)));
    EXPECT_EQ(resource->mValue, 42u);
    EXPECT_EQ(*resource->GetKey(), (cKXResKey{kTestResType, 3, 4}));
    EXPECT_EQ(resource->GetRefCount(), 1u);
    resource->Release();
    EXPECT_EQ(KXGetResourceLock().GetEntryCount(), 0);
}

TEST_F(ResourceLoader, FailedLoadsLeaveNothingBehind)
{
    struct Case {
        const char* name;
        cKXResKey key;
        std::vector<uint8_t> bytes;
        KXIID iid;
    } cases[] = {
        {"a type the loader cannot make", {0x99, 0, 0}, Bytes({1, 0, 0, 0}), kKXIIDResource},
        {"a record too short", {kTestResType, 0, 0}, Bytes({1}), kKXIIDResource},
        {"an interface the resource does not answer", {kTestResType, 0, 0}, Bytes({1, 0, 0, 0}), KXIID{0x1234}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cTestSegmentRecord record(c.key, c.bytes, false);
        record.AddRef();
        // A non-null marker: finding it unchanged shows that a failed load does not even clear the
        // out pointer.
        void* out = &mLoader;
        EXPECT_FALSE(mLoader.LoadResource(static_cast<cKXMainInterface*>(&record), c.iid, &out));
        EXPECT_EQ(out, &mLoader);
        // Wherever the load gave up, an object made on the way must already be destroyed.
        EXPECT_EQ(cTestResource::sLive, 0);
    }
    EXPECT_FALSE(mLoader.LoadResource(nullptr, kKXIIDResource, nullptr));
    EXPECT_EQ(KXGetResourceLock().GetEntryCount(), 0);
}

TEST_F(ResourceLoader, WriteGoesThroughTheTypedRecord)
{
    cTestResource resource;
    resource.AddRef();
    resource.mValue = 0x11223344;
    cTestSegmentRecord record({kTestResType, 0, 0}, {}, true);
    record.AddRef();
    EXPECT_TRUE(mLoader.WriteResource(&resource, static_cast<cKXMainInterface*>(&record)));
    EXPECT_EQ(record.mBytes, Bytes({0x44, 0x33, 0x22, 0x11}));
    EXPECT_FALSE(mLoader.WriteResource(nullptr, static_cast<cKXMainInterface*>(&record)));
    void* out = nullptr;
    ASSERT_TRUE(mLoader.QueryInterface(kKXIIDResourceLoader, &out));
    // Compared through the cast because a base's address may differ from that of the whole object.
    EXPECT_EQ(out, static_cast<cKXResourceLoader*>(&mLoader));
    mLoader.Release();
    EXPECT_FALSE(mLoader.ReservedCall7(0));
}

}  // namespace
