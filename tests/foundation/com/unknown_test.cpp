/*
 * Checks the reference counting that other objects inherit: the plain counted base, the system
 * class with its two interface faces, and the helpers that hold counted pointers. Small subclasses
 * make the effects visible, one by setting a flag when it is destroyed and one by recording which
 * operation ran. Some tests call through numbered table slots instead of by name, so they fix the
 * order of the virtual functions as well as their behaviour. A successful query adds a reference,
 * which the test must give back. Objects on the stack are brought to 0 with DecRef, because
 * Release would delete them.
 */
#include "foundation/com/unknown.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/com/com_director.h"
#include "foundation/com/system.h"
#include "tests/support/table_slots.h"

namespace {

// The flag belongs to the test, so it can still be read after the object is gone.
class cCounted : public cKXUnknown {
public:
    explicit cCounted(bool* deleted) : mDeleted(deleted) {}
    ~cCounted() override { *mDeleted = true; }
    bool* mDeleted;
};

// The director's count also covers references from elsewhere, so tests compare it with a value
// taken at their start and not with a fixed number.
uint32_t ModuleLock()
{
    return GetAppCOMDirector()->GetRefCount();
}

TEST(Unknown, CountsAndMovesTheModuleLock)
{
    bool deleted = false;
    cCounted* object = new cCounted(&deleted);
    const uint32_t lock = ModuleLock();
    EXPECT_EQ(object->GetRefCount(), 0u);
    // DecRef at 0 stays at 0 and does not wrap round. The lock must not move either, or it would
    // drop below the references really held.
    EXPECT_EQ(object->DecRef(), 0u);
    EXPECT_EQ(ModuleLock(), lock) << "DecRef at 0 leaves the module lock alone";
    EXPECT_EQ(object->AddRef(), 1u);
    EXPECT_EQ(object->AddRef(), 2u);
    EXPECT_EQ(ModuleLock(), lock + 2);
    EXPECT_EQ(object->DecRef(), 1u);
    EXPECT_EQ(ModuleLock(), lock + 1);
    EXPECT_FALSE(deleted) << "DecRef never deletes";
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(ModuleLock(), lock);
}

TEST(Unknown, QueryInterface)
{
    bool deleted = false;
    cCounted object(&deleted);
    cKXInterface* base = nullptr;
    ASSERT_TRUE(KXQuery(&object, kKXIIDUnknown, &base));
    EXPECT_EQ(base, static_cast<cKXInterface*>(&object));
    void* out = reinterpret_cast<void*>(5);
    EXPECT_FALSE(object.QueryInterface(KXIID{0x6c}, &out));
    EXPECT_EQ(out, reinterpret_cast<void*>(5));
    // Gives back the reference taken by the successful query; the refused one took none. Release
    // would delete an object that lives on the stack.
    object.DecRef();
}

TEST(System, InterfacesAndDefaults)
{
    cKXSystem* system = new cKXSystem(KXSID{0x1234}, -5);
    system->AddRef();
    cKXSystemInterface* asSystem = nullptr;
    ASSERT_TRUE(KXQuery(system, kKXIIDSystem, &asSystem));
    EXPECT_EQ(asSystem, static_cast<cKXSystemInterface*>(system));
    cKXInterface* base = nullptr;
    ASSERT_TRUE(KXQuery(system, kKXIIDUnknown, &base));
    EXPECT_EQ(base, static_cast<cKXInterface*>(system)) << "id 1 gives the cKXUnknown part";
    // The two bases lie at different addresses, so a face passed through void* must be cast back
    // to the same interface type it came from.
    EXPECT_NE(static_cast<void*>(base), static_cast<void*>(asSystem)) << "two faces, two tables";
    // One reference from AddRef and one from each of the two queries. The two releases below leave
    // 1, and the last Release deletes the object.
    EXPECT_EQ(system->GetRefCount(), 3u);
    base->Release();
    asSystem->Release();
    EXPECT_EQ(system->GetServiceID(), KXSID{0x1234});
    EXPECT_EQ(system->GetPriority(), -5);
    EXPECT_FALSE(system->IsRunning());
    EXPECT_TRUE(system->Init() && system->Shutdown() && system->OnTick(0) && system->OnSlowTick(1) &&
                system->Install());
    system->SetServiceID(KXSID{9});
    EXPECT_EQ(system->GetServiceID(), KXSID{9});
    EXPECT_EQ(system->Release(), 0u);
}

// A system that overrides the framework's operations by their names, as the
// services do; each override says which one ran.
class cNamedSystem : public cKXSystem {
public:
    cNamedSystem() : cKXSystem(KXSID{0x4321}, 77) {}
    bool Init() override { return Ran("Init"); }
    bool Shutdown() override { return Ran("Shutdown"); }
    bool OnSlowTick(uint32_t n) override { return Ran("OnSlowTick", n); }
    bool OnTick(uint32_t n) override { return Ran("OnTick", n); }
    bool Install() override { return Ran("Install"); }

    std::string mLast;
    uint32_t mArgument = 0;

private:
    // Both fields are overwritten on each call, so a value from an earlier operation cannot pass
    // for this one. Operations without an argument record 0.
    bool Ran(const char* name, uint32_t argument = 0)
    {
        mLast = name;
        mArgument = argument;
        return true;
    }
};

TEST(System, SystemTableFollowsTheSystemOrder)
{
    using travonel_test::CallSlot;
    cNamedSystem system;
    system.AddRef();
    void* face = travonel_test::Face(&system, kKXIIDSystem);
    ASSERT_NE(face, nullptr);
    // AddRef gave 1 and Face added a second reference, so the call through slot 2 returns 3 and
    // slot 3 brings it back to 2.
    EXPECT_EQ(CallSlot<uint32_t>(face, 2), 3u) << "slot 2 AddRef";
    EXPECT_EQ(CallSlot<uint32_t>(face, 3), 2u) << "slot 3 Release";
    EXPECT_EQ(CallSlot<KXSID>(face, 4), KXSID{0x4321}) << "slot 4 GetServiceID";
    CallSlot<void>(face, 5, KXSID{0x99});
    EXPECT_EQ(system.GetServiceID(), KXSID{0x99}) << "slot 5 SetServiceID";
    EXPECT_EQ(CallSlot<int32_t>(face, 6), 77) << "slot 6 GetPriority";
    EXPECT_FALSE(CallSlot<bool>(face, 7)) << "slot 7 IsRunning";
    CallSlot<void>(face, 8, true);
    EXPECT_TRUE(system.IsRunning()) << "slot 8 SetRunning";
    EXPECT_TRUE(CallSlot<bool>(face, 7));

    // These slots differ only in which override they reach, so the recorded name is what proves
    // the order; OnSlowTick comes before OnTick. The arguments 4 and 5 also show that the
    // parameter arrives.
    const struct {
        size_t slot;
        const char* name;
        uint32_t argument;
    } operations[] = {{9, "Init", 0}, {10, "Shutdown", 0}, {11, "OnSlowTick", 4}, {12, "OnTick", 5}, {13, "Install", 0}};
    for (const auto& op : operations) {
        EXPECT_TRUE(CallSlot<bool>(face, op.slot, op.argument));
        EXPECT_EQ(system.mLast, op.name) << "slot " << op.slot;
        EXPECT_EQ(system.mArgument, op.argument) << "slot " << op.slot;
    }

    void* other = nullptr;
    EXPECT_TRUE(CallSlot<bool>(face, 1, kKXIIDUnknown, &other)) << "slot 1 QueryInterface";
    EXPECT_EQ(other, static_cast<void*>(static_cast<cKXInterface*>(&system)));
    // The query through slot 1 raised the count from 2 to 3. This release and the two DecRef calls
    // below take it to 0 without deleting the stack object.
    static_cast<cKXInterface*>(other)->Release();
    system.DecRef();
    EXPECT_EQ(system.GetRefCount(), 1u);
    system.DecRef();
}

TEST(System, BothFacesShareOneCount)
{
    using travonel_test::CallSlot;
    cNamedSystem system;
    system.AddRef();
    void* systemFace = travonel_test::Face(&system, kKXIIDSystem);
    void* unknownFace = travonel_test::Face(&system, kKXIIDUnknown);
    ASSERT_TRUE(systemFace != nullptr && unknownFace != nullptr);
    // The count then runs 4 after AddRef, 3 after Release, 2 after DecRef and 3 after the query,
    // whichever face is used. Three DecRef calls are therefore needed at the end.
    EXPECT_EQ(system.GetRefCount(), 3u);
    // The cKXUnknown part: QueryInterface, AddRef, Release, the two
    // destructor slots of the ABI, DecRef, GetRefCount.
    EXPECT_EQ(CallSlot<uint32_t>(unknownFace, 2), 4u) << "AddRef through the cKXUnknown part";
    EXPECT_EQ(CallSlot<uint32_t>(unknownFace, 7), 4u) << "slot 7 GetRefCount";
    EXPECT_EQ(CallSlot<uint32_t>(systemFace, 3), 3u) << "Release through the system face counts the same";
    EXPECT_EQ(CallSlot<uint32_t>(unknownFace, 6), 2u) << "slot 6 DecRef";
    void* again = nullptr;
    EXPECT_TRUE(CallSlot<bool>(unknownFace, 1, kKXIIDSystem, &again)) << "the cKXUnknown part answers 0x6c";
    EXPECT_EQ(again, systemFace);
    EXPECT_EQ(CallSlot<uint32_t>(unknownFace, 7), 3u);
    system.DecRef();
    system.DecRef();
    system.DecRef();
    EXPECT_EQ(system.GetRefCount(), 0u);
}

TEST(System, LastReleaseThroughTheSystemFaceDeletesTheObject)
{
    // Static because a local class cannot use the automatic variables of the function around it.
    static bool deleted = false;
    class cMortal : public cKXSystem {
    public:
        cMortal() : cKXSystem(KXSID{1}, 0) {}
        ~cMortal() override { deleted = true; }
    };
    cKXSystemInterface* face = nullptr;
    cMortal* object = new cMortal();
    ASSERT_TRUE(KXQuery(object, kKXIIDSystem, &face));
    // The query holds the only reference, so this call reaches 0. The whole object must be
    // destroyed even though the call starts from its second face.
    EXPECT_EQ(travonel_test::CallSlot<uint32_t>(face, 3), 0u);
    EXPECT_TRUE(deleted);
}

TEST(Counted, AssignmentReferencesNewBeforeReleasingOld)
{
    bool deletedA = false, deletedB = false;
    cCounted* a = new cCounted(&deletedA);
    cCounted* b = new cCounted(&deletedB);
    cKXUnknown* slot = nullptr;
    KXAssignCounted<cKXUnknown>(slot, a);
    // The count goes from 1 to 2 and back to 1. Releasing first would reach 0 and delete the
    // object before it was referenced again.
    KXAssignCounted<cKXUnknown>(slot, a);
    EXPECT_FALSE(deletedA) << "self-assignment is safe";
    EXPECT_EQ(a->GetRefCount(), 1u);
    // The slot held the only reference to a, so replacing it deletes a and leaves b with a count
    // of 1.
    KXAssignCounted<cKXUnknown>(slot, b);
    EXPECT_TRUE(deletedA);
    {
        // The holder adds a reference and its copy adds another; both are given back at the end of
        // the block, leaving the slot's own.
        cKXCounted<cKXUnknown> holder(b);
        EXPECT_EQ(b->GetRefCount(), 2u);
        cKXCounted<cKXUnknown> copy = holder;
        EXPECT_EQ(b->GetRefCount(), 3u);
    }
    EXPECT_EQ(b->GetRefCount(), 1u);
    // Assigning null only releases the old object, here its last reference.
    KXAssignCounted<cKXUnknown>(slot, nullptr);
    EXPECT_TRUE(deletedB);
}

}  // namespace
