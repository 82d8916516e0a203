#include "foundation/files/url_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/com/service_accessors.h"
#include "tests/support/table_slots.h"

namespace {

using Entries = std::vector<std::string>;

// The callback is a plain function pointer and cannot capture anything, so the context carries the
// address of the list to fill.
void Collect(const cWQString& host, const cWQString& path, uintptr_t context)
{
    reinterpret_cast<Entries*>(context)->push_back(host.Std() + "|" + path.Std());
}

// Every entry of a scheme as "host|path", in the order the registry keeps.
Entries Enumerate(cKXURLRegistry& registry, const char* scheme)
{
    // The list is a local whose address is handed out, so the callbacks have to run before
    // EnumURLs returns.
    Entries out;
    EXPECT_TRUE(registry.EnumURLs(scheme, &Collect, reinterpret_cast<uintptr_t>(&out)));
    return out;
}

class URLRegistry : public testing::Test {
protected:
    // A new registry starts with a count of 0, and this reference is the fixture's own. TearDown
    // gives it back and expects 0, so a reference that a test forgets to release fails that test.
    void SetUp() override { mRegistry->AddRef(); }
    void TearDown() override { EXPECT_EQ(mRegistry->Release(), 0u); }

    cKXURLRegistry* mRegistry = new cKXURLRegistry();
};

TEST_F(URLRegistry, AddSplitsSchemeHostAndTheFirstPathPart)
{
    // Entries pile up in one registry during the loop, so each case has its own scheme; otherwise
    // the comparison with a single entry would fail. Incomplete text is accepted too and leaves
    // the absent parts empty.
    const struct {
        const char* url;
        const char* scheme;
        const char* entry;
    } cases[] = {
        {"KXRegWin://Button/cKXButton", "KXRegWin", "Button|cKXButton"},
        {"dbdfseg://host/first/second", "dbdfseg", "host|first"},  // the path is the first part alone
        {"cogamecmd://host/", "cogamecmd", "host|"},
        {"cogamecmd2://host", "cogamecmd2", "host|"},  // no "/" after the host: all host
        {"noscheme", "noscheme", "|"},                 // no "://": all scheme
        {"://host/path", "", "host|path"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(mRegistry->AddURL(cWQString(c.url)));
        EXPECT_EQ(Enumerate(*mRegistry, c.scheme), Entries{c.entry}) << c.url;
    }
}

TEST_F(URLRegistry, FindTakesTheFirstEntryOfTheSchemeWithThatHost)
{
    mRegistry->AddURL(cWQString("a://h/one"));
    mRegistry->AddURL(cWQString("b://h/two"));
    mRegistry->AddURL(cWQString("a://h/three"));
    mRegistry->AddURL(cWQString("A://h/four"));
    const struct {
        const char* scheme;
        const char* host;
        bool found;
        const char* path;
    } cases[] = {
        {"a", "h", true, "one"},
        {"b", "h", true, "two"},
        {"A", "h", true, "four"},  // schemes are compared exactly
        {"a", "H", false, "untouched"},
        {"c", "h", false, "untouched"},
    };
    for (const auto& c : cases) {
        // Set anew for each case, the marker shows that a failed search leaves the output as it
        // was.
        cWQString path("untouched");
        EXPECT_EQ(mRegistry->FindURL(c.scheme, cWQString(c.host), path), c.found) << c.scheme << " " << c.host;
        EXPECT_EQ(path, c.path) << c.scheme << " " << c.host;
    }
    cWQString path("untouched");
    EXPECT_FALSE(mRegistry->FindURL(nullptr, cWQString("h"), path));
    EXPECT_EQ(path, "untouched");
    EXPECT_EQ(Enumerate(*mRegistry, "a"), (Entries{"h|one", "h|three"})) << "entries keep the order added";
}

TEST_F(URLRegistry, MakeJoinsThePartsAndChangesNothing)
{
    cWQString url("old");
    EXPECT_TRUE(mRegistry->MakeURL("KXMsgBoxCMDID", cWQString("host"), cWQString("path"), url));
    EXPECT_EQ(url, "KXMsgBoxCMDID://host/path");
    EXPECT_TRUE(mRegistry->MakeURL("s", cWQString(""), cWQString(""), url));
    EXPECT_EQ(url, "s:///");
    EXPECT_FALSE(mRegistry->MakeURL(nullptr, cWQString("host"), cWQString("path"), url));
    EXPECT_EQ(url, "s:///");
    EXPECT_TRUE(Enumerate(*mRegistry, "s").empty());
}

TEST_F(URLRegistry, EnumerationNeedsACallbackAndAContext)
{
    Entries out;
    EXPECT_TRUE(mRegistry->EnumURLs("a", &Collect, reinterpret_cast<uintptr_t>(&out))) << "empty registry";
    EXPECT_TRUE(out.empty());
    // The entry is added so that a refused call would have something to report; the list staying
    // empty then proves that the callback did not run.
    mRegistry->AddURL(cWQString("a://h/p"));
    EXPECT_FALSE(mRegistry->EnumURLs("a", &Collect, 0));
    EXPECT_FALSE(mRegistry->EnumURLs("a", nullptr, reinterpret_cast<uintptr_t>(&out)));
    EXPECT_TRUE(out.empty());
}

TEST_F(URLRegistry, RemoveTakesOutWhatTheSameTextAdded)
{
    mRegistry->AddURL(cWQString("a://h/p"));
    mRegistry->AddURL(cWQString("a://h/q"));
    mRegistry->AddURL(cWQString("a://h/p"));
    // The text is split as in AddURL, so "/more" drops out and h|p is looked for. Just the first
    // match goes: p, q, p becomes q, p. Removing something that was not there also returns true.
    EXPECT_TRUE(mRegistry->RemoveURL(cWQString("a://h/p/more")));
    EXPECT_EQ(Enumerate(*mRegistry, "a"), (Entries{"h|q", "h|p"}));
    EXPECT_TRUE(mRegistry->RemoveURL(cWQString("a://nothing/p")));
    EXPECT_EQ(Enumerate(*mRegistry, "a").size(), 2u);
}

TEST_F(URLRegistry, RegistryTableFollowsTheSystemTable)
{
    using travonel_test::CallSlot;
    // The object has two bases, and the cast names the one from which both interfaces are asked
    // for.
    void* face = travonel_test::Face(static_cast<cKXSystem*>(mRegistry), kKXIIDURLRegistry);
    void* system = travonel_test::Face(static_cast<cKXSystem*>(mRegistry), kKXIIDSystem);
    ASSERT_TRUE(face != nullptr && system != nullptr);
    EXPECT_NE(face, system) << "a second table, not slots after the system's";

    const cWQString url("KXRegWin://Button/cKXButton"), other("KXRegWin://Edit/cKXEdit");
    // The slot number is the method's place in the table, so a virtual method inserted before
    // another shifts the numbers behind it. References travel as addresses, hence &url.
    EXPECT_TRUE(CallSlot<bool>(face, 4, &url)) << "4 AddURL";
    EXPECT_TRUE(CallSlot<bool>(face, 4, &other));
    EXPECT_TRUE(CallSlot<bool>(face, 5, &other)) << "5 RemoveURL";
    const cWQString host("Button");
    cWQString path;
    EXPECT_TRUE(CallSlot<bool>(face, 6, "KXRegWin", &host, &path)) << "6 FindURL";
    EXPECT_EQ(path, "cKXButton");
    cWQString made;
    EXPECT_TRUE(CallSlot<bool>(face, 7, "a", &host, &path, &made)) << "7 MakeURL";
    EXPECT_EQ(made, "a://Button/cKXButton");
    Entries entries;
    cKXURLRegistryInterface::EnumCallback collect = &Collect;
    EXPECT_TRUE(CallSlot<bool>(face, 8, "KXRegWin", collect, reinterpret_cast<uintptr_t>(&entries))) << "8 EnumURLs";
    EXPECT_EQ(entries, Entries{"Button|cKXButton"});

    // Slot 4 is the service ID here and AddURL in the other table, as each table counts for
    // itself.
    EXPECT_EQ(CallSlot<KXSID>(system, 4), KXSID{0x25076B9E});
    // One reference is the fixture's and two came with the interfaces fetched above. The next two
    // releases leave the one that TearDown expects.
    EXPECT_EQ(mRegistry->GetRefCount(), 3u);
    EXPECT_EQ(CallSlot<uint32_t>(face, 3), 2u) << "one count behind both tables";
    EXPECT_EQ(CallSlot<uint32_t>(system, 3), 1u);
}

TEST_F(URLRegistry, ServiceAndInterface)
{
    EXPECT_EQ(mRegistry->GetServiceID(), KXSID{0x25076B9E});
    EXPECT_EQ(mRegistry->GetPriority(), 10000010);
    cKXURLRegistryInterface* same = nullptr;
    ASSERT_TRUE(KXQuery(static_cast<cKXSystem*>(mRegistry), kKXIIDURLRegistry, &same));
    EXPECT_EQ(same, static_cast<cKXURLRegistryInterface*>(mRegistry));
    // Gives back the reference that the query added; without this TearDown would see 1.
    same->Release();
    EXPECT_TRUE(mRegistry->Init() && mRegistry->Shutdown() && mRegistry->Install());
}

}  // namespace
