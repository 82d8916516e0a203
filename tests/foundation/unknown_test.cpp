/*
 * Pins down the counting rules behind cKXUnknown by comparing the object's own count with the one
 * GetAppCOMDirector keeps, which moves by the same steps. A new object starts at 0, so it is the
 * first AddRef, query or counted slot that takes ownership. Deletion shows up through a flag that
 * the destructor of cCounted sets. The same counts are then followed through KXQuery,
 * KXAssignCounted and cKXCounted.
 */
#include "foundation/unknown.h"

#include <gtest/gtest.h>

#include "foundation/com_director.h"
#include "foundation/system.h"

namespace {

class cCounted : public cKXUnknown {
public:
    explicit cCounted(bool* deleted) : mDeleted(deleted) {}
    // Writes through the caller's pointer, so the bool has to outlive the object.
    ~cCounted() override { *mDeleted = true; }
    bool* mDeleted;
};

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
    // A non-null marker, so that a failed query which cleared the output would be noticed.
    void* out = reinterpret_cast<void*>(5);
    EXPECT_FALSE(object.QueryInterface(KXIID{0x6c}, &out));
    EXPECT_EQ(out, reinterpret_cast<void*>(5));
    // The successful query left the count at 1. Release would reach 0 and delete an object that
    // lives on the stack, so DecRef gives the reference back.
    object.DecRef();
}

TEST(System, InterfacesAndDefaults)
{
    cKXSystem* system = new cKXSystem(KXSID{0x1234}, -5);
    system->AddRef();
    cKXSystem* asSystem = nullptr;
    ASSERT_TRUE(KXQuery(system, kKXIIDSystem, &asSystem));
    EXPECT_EQ(asSystem, system);
    cKXInterface* base = nullptr;
    ASSERT_TRUE(KXQuery(system, kKXIIDUnknown, &base));
    // One reference from AddRef and one from each successful query.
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

TEST(Counted, AssignmentReferencesNewBeforeReleasingOld)
{
    bool deletedA = false, deletedB = false;
    cCounted* a = new cCounted(&deletedA);
    cCounted* b = new cCounted(&deletedB);
    cKXUnknown* slot = nullptr;
    KXAssignCounted<cKXUnknown>(slot, a);
    KXAssignCounted<cKXUnknown>(slot, a);
    EXPECT_FALSE(deletedA) << "self-assignment is safe";
    EXPECT_EQ(a->GetRefCount(), 1u);
    KXAssignCounted<cKXUnknown>(slot, b);
    EXPECT_TRUE(deletedA);
    {
        cKXCounted<cKXUnknown> holder(b);
        EXPECT_EQ(b->GetRefCount(), 2u);
        cKXCounted<cKXUnknown> copy = holder;
        EXPECT_EQ(b->GetRefCount(), 3u);
    }
    // Leaving the block dropped the references of holder and copy, and slot still owns the last
    // one.
    EXPECT_EQ(b->GetRefCount(), 1u);
    KXAssignCounted<cKXUnknown>(slot, nullptr);
    EXPECT_TRUE(deletedB);
}

}  // namespace
