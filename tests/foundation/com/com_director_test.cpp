/*
 * Tests the class registry of cKXCOMDirector, its tree of child directors and the count that
 * decides whether it may unload. Numbered factories make cThing objects, so a test can tell which
 * registration answered a lookup. MakerOf and Enumerate turn lookups and listings into plain
 * values to compare. The directors are local variables, so releasing one down to a count of 0 must
 * not delete it.
 */
#include "foundation/com/com_director.h"

#include <gtest/gtest.h>

#include "foundation/com/unknown.h"

namespace {

constexpr KXCLSID kClassX{0x1000};
constexpr KXCLSID kClassY{0x2000};
constexpr KXIID kIIDThing{0x3000};

// An object that answers kIIDThing and records which factory made it.
class cThing : public cKXUnknown {
public:
    explicit cThing(int maker) : mMaker(maker) { ++sLive; }
    ~cThing() override { --sLive; }
    bool QueryInterface(KXIID iid, void** out) override
    {
        // The pointer handed out is that of a cThing, so a caller must cast the void pointer back
        // to exactly that type. The reference added here belongs to the caller, who has to release
        // it.
        if (iid == kIIDThing) {
            *out = this;
            AddRef();
            return true;
        }
        return cKXUnknown::QueryInterface(iid, out);
    }
    int mMaker;
    // Counts the objects now alive, so a test can see whether a lookup left one behind.
    static int sLive;
};
int cThing::sLive = 0;

cKXInterface* MakeThing1() { return static_cast<cKXUnknown*>(new cThing(1)); }
cKXInterface* MakeThing2() { return static_cast<cKXUnknown*>(new cThing(2)); }
cKXInterface* MakeNothing() { return nullptr; }

class cDirector : public cKXCOMDirector {
public:
    explicit cDirector(uint32_t id) : mID(id) {}
    uint32_t GetDirectorID() override { return mID; }
    uint32_t mID;
};

struct Enumerated {
    uint32_t clsid;
    uint32_t version;
    bool operator==(const Enumerated&) const = default;
};

// The context is the address of Enumerate's local vector, so it is valid only while
// EnumClassObjects is running.
void Collect(KXCLSID clsid, uint32_t version, uintptr_t context)
{
    reinterpret_cast<std::vector<Enumerated>*>(context)->push_back({KXValue(clsid), version});
}

std::vector<Enumerated> Enumerate(cKXCOMDirector& director)
{
    std::vector<Enumerated> out;
    director.EnumClassObjects(&Collect, reinterpret_cast<uintptr_t>(&out));
    return out;
}

// Returns 0 when the lookup fails, which is why the factories number their objects from 1.
int MakerOf(cKXCOMDirector& director, KXCLSID clsid)
{
    void* out = nullptr;
    if (!director.GetClassObject(clsid, kIIDThing, &out))
        return 0;
    cThing* thing = static_cast<cThing*>(out);
    // The number is copied before Release, which drops the last reference and destroys the object.
    const int maker = thing->mMaker;
    thing->Release();
    return maker;
}

TEST(COMDirector, ChildClassesComeFirst)
{
    cDirector parent(1), child(2);
    child.AddClass(kClassX, &MakeThing1, 0);
    parent.AddClass(kClassY, &MakeThing2, 0);
    // From here on a lookup in the parent also reaches the child's classes, and the listing shows
    // them ahead of the parent's own.
    parent.AddDirector(&child);
    EXPECT_EQ(MakerOf(parent, kClassX), 1);
    EXPECT_EQ(MakerOf(parent, kClassY), 2);
    EXPECT_EQ(Enumerate(parent), (std::vector<Enumerated>{{0x1000, 0}, {0x2000, 0}}));
    EXPECT_EQ(cThing::sLive, 0);
}

TEST(COMDirector, LowestVersionIsMadeAndBothAreListed)
{
    cDirector director(1);
    // Version 2 is registered first, so neither the lookup nor the listing can be following the
    // order of registration.
    director.AddClass(kClassX, &MakeThing2, 2);
    director.AddClass(kClassX, &MakeThing1, 1);
    EXPECT_EQ(MakerOf(director, kClassX), 1);
    EXPECT_EQ(Enumerate(director), (std::vector<Enumerated>{{0x1000, 1}, {0x1000, 2}}));
}

TEST(COMDirector, SecondRegistrationOfAKeyIsIgnored)
{
    cDirector director(1);
    director.AddClass(kClassX, &MakeThing1, 0);
    // The key is class id and version together; with both the same, the first factory stays and
    // the listing keeps one entry.
    director.AddClass(kClassX, &MakeThing2, 0);
    EXPECT_EQ(MakerOf(director, kClassX), 1);
    EXPECT_EQ(Enumerate(director).size(), 1u);
}

TEST(COMDirector, UnknownClassNullFactoryAndRefusedInterface)
{
    cDirector director(1);
    director.AddClass(kClassX, &MakeThing1, 0);
    director.AddClass(kClassY, &MakeNothing, 0);
    // A value other than null makes even a write of null to out visible. The pointer is only
    // compared, never followed.
    void* out = reinterpret_cast<void*>(7);
    EXPECT_FALSE(director.GetClassObject(KXCLSID{0x9999}, kIIDThing, &out));
    EXPECT_FALSE(director.GetClassObject(kClassY, kIIDThing, &out)) << "a factory that makes nothing";
    // Here the factory does make an object, which then refuses the interface, so the director has
    // to release it itself.
    EXPECT_FALSE(director.GetClassObject(kClassX, KXIID{0x4444}, &out));
    EXPECT_EQ(out, reinterpret_cast<void*>(7)) << "out is never written on failure";
    EXPECT_EQ(cThing::sLive, 0) << "a refused object is destroyed at once";
}

TEST(COMDirector, LockCountAndUnloading)
{
    cDirector parent(1), child(2);
    parent.AddDirector(&child);
    for (int i = 0; i < 3; ++i)
        parent.AddRef();
    EXPECT_FALSE(parent.CanUnloadNow());
    for (int i = 0; i < 3; ++i)
        parent.DecRef();
    EXPECT_TRUE(parent.CanUnloadNow());
    // The count stays at 0 instead of wrapping round to the largest unsigned value.
    EXPECT_EQ(parent.DecRef(), 0u) << "never below 0";
    child.AddRef();
    EXPECT_FALSE(parent.CanUnloadNow()) << "a busy child keeps the parent";
    EXPECT_EQ(child.Release(), 0u);
    EXPECT_TRUE(parent.CanUnloadNow());
}

TEST(COMDirector, GrandchildrenJoinBeforeTheChild)
{
    cDirector parent(1), child(2), grandA(3), grandB(4);
    child.AddDirector(&grandA);
    child.AddDirector(&grandB);
    parent.AddDirector(&child);
    std::vector<uint32_t> ids;
    for (cKXCOMDirector* d : parent.Children())
        ids.push_back(d->GetDirectorID());
    // Children() is one flat list: adding the child brings in its own children first, then the
    // child itself. Removing the child's tree takes all three out again.
    EXPECT_EQ(ids, (std::vector<uint32_t>{3, 4, 2}));

    parent.RemoveDirectorTree(&child);
    EXPECT_TRUE(parent.Children().empty());
}

TEST(COMDirector, InterfacesAndInitialisation)
{
    cDirector director(5);
    cKXFrameWorkHook* hook = nullptr;
    // A successful query adds a reference to the director, so each one is paired with a Release
    // and the count ends at 0.
    ASSERT_TRUE(KXQuery(&director, kKXIIDFrameWorkHook, &hook));
    EXPECT_TRUE(hook->OnStartBegin());
    EXPECT_TRUE(hook->OnInstallDone());
    hook->Release();
    cKXCOMDirector* self = nullptr;
    ASSERT_TRUE(KXQuery(&director, kKXIIDCOMDirector, &self));
    EXPECT_EQ(self, &director);
    self->Release();
    EXPECT_EQ(director.GetRefCount(), 0u);
    void* out = nullptr;
    EXPECT_FALSE(director.QueryInterface(KXIID{0x77}, &out));

    EXPECT_FALSE(director.InitializeCOM(nullptr, cWQString("x")));
    // Starts with some text so that the test can see GetPath replace it with an empty path.
    cWQString path("unchanged");
    EXPECT_TRUE(director.GetPath(path));
    EXPECT_EQ(path, "");
    EXPECT_EQ(director.GetCOMLibrary(), nullptr);
    EXPECT_TRUE(director.ReservedCall8());
}

}  // namespace
