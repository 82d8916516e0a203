// String resources through a running resource manager: texts of segments in
// search order, shared cached strings, references that find nothing, and
// the loader's reads and writes of the stored form.

#include "resources/kinds/string_resource.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/com/com_director.h"
#include "foundation/com/framework.h"
#include "resources/resource_accessors.h"
#include "resources/resource_manager.h"
#include "tests/resources/resource_support.h"
#include "tests/support/framework_fixture.h"

namespace {

using travonel_test::cTestSegment;

// Each key made by StringKey carries this group, so two string records differ by their instance
// alone.
constexpr uint32_t kGroup = 0x209E6378;

// Builds the stored form by hand, as a 32-bit length and then the raw text with no terminator.
// "abc" becomes 3, 0, 0, 0, 'a', 'b', 'c'.
std::vector<uint8_t> Stored(const std::string& text)
{
    std::vector<uint8_t> b;
    const uint32_t n = static_cast<uint32_t>(text.size());
    // Shifting the low byte out first gives the same little-endian length whatever the byte order
    // of the machine running the test.
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(n >> (8 * i)));
    b.insert(b.end(), text.begin(), text.end());
    return b;
}

cKXResKey StringKey(uint32_t instance) { return {kKXResTypeString, kGroup, instance}; }

// Runs body inside a framework whose resource manager serves strings from
// two test segments: "back" added first, "front" added last (searched first).
void WithStrings(const std::function<void(cKXResourceManagerInterface*, cTestSegment*, cTestSegment*)>& body)
{
    // The loader class has to be known to the director first, because RegisterLoader below names
    // the loader only by its class id.
    GetAppCOMDirector()->AddClass(kKXCLSIDStringLoader, KXCreateStringLoader, 0);
    auto* manager = new cKXResourceManager;
    // Everything interesting happens in a callback. Without this flag a framework that never
    // reached mRun, or that offered no resource manager, could skip body without the test
    // noticing. A failed ASSERT inside body leaves only body, so the flag is still set then.
    bool ran = false;
    travonel_test::cFrameworkTest test([&](travonel_test::cTestApp& app) {
        app.mAddSystems = [&](travonel_test::cTestApp& a) { EXPECT_TRUE(a.AddSystem(manager)); };
        app.mRun = [&] {
            cKXResourceManagerInterface* face = GetResourceManager();
            EXPECT_NE(face, nullptr);
            // EXPECT does not stop the lambda, and ASSERT cannot be used in one that returns bool,
            // so the null case has to leave by hand.
            if (face == nullptr)
                return true;
            EXPECT_TRUE(face->RegisterLoader(kKXCLSIDStringLoader, kKXResTypeString));
            auto* back = new cTestSegment;
            auto* front = new cTestSegment;
            back->Put(StringKey(1), Stored("from the back"));
            back->Put(StringKey(2), Stored("only in the back"));
            // Instance 1 is in both segments with different texts, so the text that comes back
            // shows which segment was asked first.
            front->Put(StringKey(1), Stored("from the front"));
            // The explicit length of 9 is needed: built from the literal alone, the string would
            // end at the zero byte and hold just "two".
            front->Put(StringKey(3), Stored(std::string("two\0bytes", 9)));
            // Group and instance look like those of a string key, but the type differs, so a
            // string reference to instance 4 must find nothing.
            front->Put({0x600, kGroup, 4}, Stored("another type"));
            EXPECT_TRUE(face->AddSegment(back));
            EXPECT_TRUE(face->AddSegment(front));
            body(face, back, front);
            ran = true;
            return true;
        };
    });
    EXPECT_EQ(test.Run(""), 0);
    EXPECT_TRUE(ran);
    // Deleted only after Run has returned, since the callbacks above use the manager while the
    // framework runs.
    delete manager;
}

TEST(StringResources, TextsComeFromTheFirstSegmentInSearchOrder)
{
    WithStrings([](cKXResourceManagerInterface*, cTestSegment*, cTestSegment*) {
        const struct {
            uint32_t instance;
            std::string text;
        } cases[] = {{1, "from the front"}, {2, "only in the back"}, {3, std::string("two\0bytes", 9)}};
        for (const auto& c : cases) {
            cKXStringResRef ref(c.instance, kGroup);
            EXPECT_TRUE(ref.IsLoaded()) << c.instance;
            EXPECT_EQ(ref.GetText().Std(), c.text);
            EXPECT_TRUE(ref.IsEqual(cWQString(c.text)));
            // One extra character must make the comparison fail, so a match on the common
            // beginning is not enough.
            EXPECT_FALSE(ref.IsEqual(cWQString(c.text + "x")));
            cKXResKey key;
            // The reference was built from instance and group alone, so both ways of asking for
            // the key must show the string type filled in.
            ref.GetKey(&key);
            EXPECT_EQ(key, StringKey(c.instance));
            EXPECT_EQ(*ref.GetKeyPtr(), StringKey(c.instance));
        }
    });
}

TEST(StringResources, ReferencesShareTheCachedString)
{
    WithStrings([](cKXResourceManagerInterface*, cTestSegment*, cTestSegment* front) {
        // Declared outside the inner block so that the string can still be counted after the three
        // references are gone.
        cKXResource* resource = nullptr;
        {
            cKXStringResRef a(1, kGroup);
            cKXStringResRef b(a);
            cKXStringResRef c;
            c = a;
            ASSERT_NE(a.GetInterface(), nullptr);
            EXPECT_EQ(a.GetInterface(), b.GetInterface());
            EXPECT_EQ(a.GetInterface(), c.GetInterface());
            // Three references and one cached string mean that the segment's record was opened
            // once.
            EXPECT_EQ(front->mOpens, 1);
            // The query adds a reference of its own, which the Release at the end of the test
            // gives back.
            ASSERT_TRUE(KXQuery(a.GetInterface(), kKXIIDResource, &resource));
            // The cache, three references and this one.
            EXPECT_EQ(resource->GetRefCount(), 5u);
            // Assigning to itself changes nothing.
            c.Assign(c);
            EXPECT_EQ(resource->GetRefCount(), 5u);
            // Unload drops one count, from 5 to 4, but c keeps its key. That is why Load can find
            // the string again without being told what to load.
            c.Unload();
            EXPECT_FALSE(c.IsLoaded());
            EXPECT_EQ(resource->GetRefCount(), 4u);
            c.Load();
            EXPECT_EQ(resource->GetRefCount(), 5u);
        }
        // Only the cache and this test hold it now.
        EXPECT_EQ(resource->GetRefCount(), 2u);
        resource->Release();
    });
}

TEST(StringResources, ReferencesThatFindNothingStayEmpty)
{
    WithStrings([](cKXResourceManagerInterface*, cTestSegment*, cTestSegment*) {
        // No such key, a key of another type's record, and a default reference.
        const cKXStringResRef refs[] = {cKXStringResRef(99, kGroup), cKXStringResRef(4, kGroup), cKXStringResRef()};
        for (const cKXStringResRef& ref : refs) {
            EXPECT_FALSE(ref.IsLoaded());
            EXPECT_EQ(ref.GetInterface(), nullptr);
            EXPECT_EQ(ref.GetText().Length(), 0u);
            // An empty reference has a text of length 0, yet it does not equal the empty string:
            // with nothing loaded, the comparison fails whatever the text is.
            EXPECT_FALSE(ref.IsEqual(cWQString("")));
        }
        // Filled with other values first, so the check below proves that GetKey overwrites all
        // three fields, even for a default reference.
        cKXResKey key{1, 2, 3};
        refs[2].GetKey(&key);
        EXPECT_EQ(key, (cKXResKey{kKXResTypeString, 0, 0}));
    });
}

TEST(StringResources, WrittenStringsAreOneStoredString)
{
    WithStrings([](cKXResourceManagerInterface* face, cTestSegment* back, cTestSegment*) {
        const cKXResKey key = StringKey(50);
        cWQStringInterface* text = nullptr;
        ASSERT_TRUE(face->CreateResource(&key, kWQIIDString, reinterpret_cast<void**>(&text)));
        text->AssignCString("Landmark");
        // The caller's reference is given up before saving. SaveResource receives only the key, so
        // the manager must still hold the string itself.
        text->Release();
        ASSERT_TRUE(face->SaveResource(&key, back));
        // Checked before the lookup below, because operator[] on a map would insert an empty
        // record for a missing key.
        ASSERT_EQ(back->mRecords.count(key), 1u);
        EXPECT_EQ(back->mRecords[key].bytes, Stored("Landmark"));
    });
}

TEST(StringLoader, ServesOnlyStringResources)
{
    cKXStringLoader loader;
    loader.AddRef();
    void* out = nullptr;
    EXPECT_FALSE(loader.CreateResourceObject(0x600, kWQIIDString, &out));
    EXPECT_EQ(out, nullptr);
    cKXResource* resource = nullptr;
    ASSERT_TRUE(loader.CreateResourceObject(kKXResTypeString, kKXIIDResource, reinterpret_cast<void**>(&resource)));
    // The new resource starts with one reference, the caller's. The last line of the test expects
    // 0 from Release, so none of the reads in between may keep a reference.
    EXPECT_EQ(resource->GetRefCount(), 1u);
    travonel_test::cMemoryRecord record(Stored("abc"));
    // The key's type decides: another type is not read.
    *resource->GetType() = 0x600;
    EXPECT_FALSE(loader.DoReadResource(resource, &record));
    *resource->GetType() = kKXResTypeString;
    // The record is the one the refused read was given, so that attempt must have left it
    // readable.
    ASSERT_TRUE(loader.DoReadResource(resource, &record));
    cWQStringInterface* text = nullptr;
    ASSERT_TRUE(KXQuery(resource, kWQIIDString, &text));
    EXPECT_EQ(text->View(), "abc");
    text->Release();
    // A length past the record's end fails.
    travonel_test::cMemoryRecord cut(travonel_test::Bytes({9, 0, 0, 0, 'a'}));
    EXPECT_FALSE(loader.DoReadResource(resource, &cut));
    // A resource that is no string resource.
    travonel_test::cTestResource other;
    // Its type field says string, so the refusals below come from the object lacking the string
    // interface and not from the type check.
    other.AddRef();
    *other.GetType() = kKXResTypeString;
    EXPECT_FALSE(loader.DoReadResource(&other, &record));
    EXPECT_FALSE(loader.DoWriteResource(&other, &record));
    EXPECT_EQ(resource->Release(), 0u);
}

}  // namespace
