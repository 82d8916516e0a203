// The building info object: defaults, interface ids, counting and the copies
// its text getters hand out.

#include <gtest/gtest.h>

#include "building/files/building_info.h"

namespace {

// A new info is usable without any set call: the number, id and flag getters succeed and write the
// defaults through their out pointers.
TEST(BuildingInfoTest, ANewInfoHoldsTheDefaults)
{
    cBuildingInfo info;
    EXPECT_EQ(info.GetLotSize(), 0);
    EXPECT_EQ(info.GetNumberA(), 0u);
    // Starts at 99, so a GetNumberB that returned true without writing would fail the check for 0.
    uint32_t value = 99;
    EXPECT_TRUE(info.GetNumberB(&value));
    EXPECT_EQ(value, 0u);
    EXPECT_TRUE(info.GetBuildingID(&value));
    EXPECT_EQ(value, 0u);
    uint8_t f[4] = {};
    EXPECT_TRUE(info.GetFlags(&f[0], &f[1], &f[2], &f[3]));
    EXPECT_EQ(f[0], 2);
    EXPECT_EQ(f[1], 0);
    EXPECT_EQ(f[2], 28);
    EXPECT_EQ(f[3], 0);
    // Construction takes no reference, so whoever creates the object on the heap must call AddRef
    // before the first Release.
    EXPECT_EQ(info.GetRefCount(), 0u);
}

TEST(BuildingInfoTest, QueryInterfaceAnswersItsTwoIdsOnly)
{
    auto* info = new cBuildingInfo;
    // Raises the count from 0 to 1. The two successful queries below add one each, which gives the
    // 3 checked after the loop.
    info->AddRef();
    for (KXIID iid : {kKXIIDUnknown, kIIDBuildingInfo}) {
        void* out = nullptr;
        EXPECT_TRUE(info->QueryInterface(iid, &out));
        EXPECT_EQ(out, static_cast<void*>(info));
    }
    EXPECT_EQ(info->GetRefCount(), 3u);
    // A marker that is never dereferenced: a refused query must leave the caller's pointer alone,
    // not set it to null.
    void* untouched = reinterpret_cast<void*>(0x1234);
    EXPECT_FALSE(info->QueryInterface(KXIID{0x255969CD}, &untouched));
    EXPECT_EQ(untouched, reinterpret_cast<void*>(0x1234));
    // A known id with nowhere to put the answer is refused and takes no reference, so the first
    // Release below goes from 3 to 2.
    EXPECT_FALSE(info->QueryInterface(kIIDBuildingInfo, nullptr));
    EXPECT_EQ(info->Release(), 2u);
    EXPECT_EQ(info->Release(), 1u);
    // From 1 the object goes (ASan sees a double free or leak otherwise).
    EXPECT_EQ(info->Release(), 0u);
}

using Getter = bool (cBuildingInfo::*)(cWQStringInterface**);
using Setter = bool (cBuildingInfo::*)(const cWQStringInterface*);

// Runs the same steps on three getter and setter pairs through member pointers. A further text
// field of the same shape needs only a row in the table.
TEST(BuildingInfoTest, TextsCopiedOutStayAsTheyWere)
{
    const struct {
        Getter get;
        Setter set;
    } texts[] = {
        {&cBuildingInfo::GetString1, &cBuildingInfo::SetString1},
        {&cBuildingInfo::GetString2, &cBuildingInfo::SetString2},
        {&cBuildingInfo::GetString3, &cBuildingInfo::SetString3},
    };
    for (const auto& t : texts) {
        cBuildingInfo info;
        const cWQString first("first");
        EXPECT_TRUE((info.*t.set)(&first));
        cWQStringInterface* copy = nullptr;
        ASSERT_TRUE((info.*t.get)(&copy));
        const cWQString second("second text");
        EXPECT_TRUE((info.*t.set)(&second));
        // Would read "second text" if the getter handed out the info's own string instead of a
        // separate one.
        EXPECT_EQ(copy->View(), "first");
        // A successful get gives the caller a reference to drop, so each one here is paired with a
        // Release.
        copy->Release();
        // Null in, null out: false and nothing changed.
        EXPECT_FALSE((info.*t.set)(nullptr));
        EXPECT_FALSE((info.*t.get)(nullptr));
        ASSERT_TRUE((info.*t.get)(&copy));
        EXPECT_EQ(copy->View(), "second text");
        copy->Release();
    }
}

TEST(BuildingInfoTest, TheOtherFieldsReadBackWhatWasSet)
{
    cBuildingInfo info;
    info.SetLotSize(5);
    info.SetNumberA(0xA1);
    info.SetNumberB(1033);
    const uint32_t id = 0x0BADF00D;
    info.SetBuildingID(&id);
    info.SetFlags(1, 2, 3, 4);
    const cWQString code("REG-123");
    info.SetRegistrationCode(&code);
    info.SetRegistrationCode(nullptr);  // leaves the text

    // The loop reads both objects with the same checks, so a field that the copy constructor
    // dropped would fail on the second pass.
    cBuildingInfo copy(info);
    for (cBuildingInfo* i : {&info, &copy}) {
        EXPECT_EQ(i->GetLotSize(), 5);
        EXPECT_EQ(i->GetNumberA(), 0xA1u);
        uint32_t v = 0;
        i->GetNumberB(&v);
        EXPECT_EQ(v, 1033u);
        i->GetBuildingID(&v);
        EXPECT_EQ(v, id);
        uint8_t f[4] = {};
        i->GetFlags(&f[0], &f[1], &f[2], &f[3]);
        EXPECT_EQ(f[3], 4);
        // Junk that must be overwritten: the getter may not read or release what the out pointer
        // held before.
        cWQStringInterface* text = reinterpret_cast<cWQStringInterface*>(0x1);
        ASSERT_TRUE(i->GetRegistrationCode(&text));
        EXPECT_EQ(text->View(), "REG-123");
        text->Release();
    }
    EXPECT_EQ(copy.GetRefCount(), 0u);
}

}  // namespace
