// The self-serialising loader: a resource made by class id that reads and
// writes itself, and the cases the loader refuses.

#include <gtest/gtest.h>

#include "resources/serial_loader.h"
#include "tests/resources/resource_support.h"

using namespace travonel_test;

namespace {

// Serves both as the registered class id and, through KXValue, as the type in the record keys; the
// loader finds the class by that type.
constexpr KXCLSID kSelfClass{0x7E570201};

// A resource whose two bases share one count: AddRef and Release both forward to cKXResource. Only
// the self-serialising interface is answered here, and other ids pass on to the base.
class cSelfResource : public cKXResource, public cKXSelfSerializing {
public:
    bool QueryInterface(KXIID iid, void** out) override
    {
        // The cast must come before the store, since a void* cannot be adjusted to the right base
        // afterwards.
        if (iid == kKXIIDSelfSerializing) {
            *out = static_cast<cKXSelfSerializing*>(this);
            AddRef();
            return true;
        }
        return cKXResource::QueryInterface(iid, out);
    }
    uint32_t AddRef() override { return cKXResource::AddRef(); }
    uint32_t Release() override { return cKXResource::Release(); }
    // Reads in the order WriteToRecord writes, value then name; the && stops at the first failure,
    // leaving the name unread.
    bool ReadFromRecord(cKXDBRecord* record) override { return record->ReadU32(&mValue) && record->ReadString(mName); }
    bool WriteToRecord(cKXDBRecord* record) override { return record->WriteU32(mValue) && record->WriteString(mName); }

    uint32_t mValue = 0;
    cWQString mName;
};

class SerialLoader : public cResourceTest {
protected:
    SerialLoader()
    {
        // Registered before any test body runs, because loading makes the object through this
        // factory. The cast names cKXResource to fix which base the interface pointer is taken
        // from.
        GetAppCOMDirector()->AddClass(kSelfClass, [] {
            return static_cast<cKXInterface*>(static_cast<cKXResource*>(new cSelfResource));
        }, 0);
        mLoader.AddRef();
    }
    cKXSerialLoader mLoader;
};

TEST_F(SerialLoader, SavesAndLoadsAResourceThatSerialisesItself)
{
    cSelfResource source;
    source.AddRef();
    source.mValue = 0xDEADBEEF;
    source.mName = cWQString("tower");
    cTestSegmentRecord written({KXValue(kSelfClass), 1, 2}, {}, true);
    written.AddRef();
    ASSERT_TRUE(mLoader.WriteResource(&source, static_cast<cKXMainInterface*>(&written)));
    // Four value bytes, low byte first, then the length 5 as four bytes, then the text with no
    // terminator.
    EXPECT_EQ(written.mBytes, Bytes({0xEF, 0xBE, 0xAD, 0xDE, 5, 0, 0, 0, 't', 'o', 'w', 'e', 'r'}));

    // A second record over the same bytes, so the load depends only on what was stored and on the
    // key's type.
    cTestSegmentRecord stored({KXValue(kSelfClass), 1, 2}, written.mBytes, false);
    stored.AddRef();
    cKXResource* loaded = nullptr;
    ASSERT_TRUE(mLoader.LoadResource(static_cast<cKXMainInterface*>(&stored), kKXIIDResource,
                                     reinterpret_cast<void**>(&loaded)));
    // The downcast holds because the factory registered for this type makes a cSelfResource.
    auto* self = static_cast<cSelfResource*>(loaded);
    EXPECT_EQ(self->mValue, 0xDEADBEEFu);
    EXPECT_EQ(self->mName, "tower");
    loaded->Release();
}

TEST_F(SerialLoader, RefusesWhatItCannotServe)
{
    // A resource without the self-serialising interface.
    cTestResource plain;
    plain.AddRef();
    cTestSegmentRecord record({kTestResType, 0, 0}, {}, true);
    record.AddRef();
    EXPECT_FALSE(mLoader.WriteResource(&plain, static_cast<cKXMainInterface*>(&record)));
    EXPECT_FALSE(mLoader.ReadResource(&plain, static_cast<cKXMainInterface*>(&record)));
    // The refusal must come before any byte is written.
    EXPECT_TRUE(record.mBytes.empty());
    // A type that is no known class id.
    void* out = nullptr;
    EXPECT_FALSE(mLoader.CreateResourceObject(0x7E57FFFF, kKXIIDResource, &out));
    // A record too short for the resource.
    cTestSegmentRecord shortRecord({KXValue(kSelfClass), 0, 0}, Bytes({1, 0}), false);
    // Two bytes cannot fill the four-byte value, so ReadFromRecord fails at its first read and no
    // object is handed out.
    shortRecord.AddRef();
    cKXResource* loaded = nullptr;
    EXPECT_FALSE(mLoader.LoadResource(static_cast<cKXMainInterface*>(&shortRecord), kKXIIDResource,
                                      reinterpret_cast<void**>(&loaded)));
    EXPECT_EQ(loaded, nullptr);
    EXPECT_FALSE(mLoader.ReservedCall7(0));
}

}  // namespace
