// The foundation's tables in the order the design gives them: for each, the
// pointer its id hands out and the operation at each entry (0 is
// QueryInterface). A table of pins per class, one test per table.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/debug_stream_w95.h"
#include "foundation/threads.h"
#include "foundation/variant.h"
#include "tests/support/table_slots.h"

namespace {

using travonel_test::CallEntry;
using travonel_test::ExpectTable;
using travonel_test::Face;
using travonel_test::tSlotPin;

// cWQEvent: its own operations first, the destructor last (no id).
const tSlotPin<cWQEvent> kEventSlots[] = {
    TRAVONEL_SLOT(cWQEvent, 0, Destroy), TRAVONEL_SLOT(cWQEvent, 1, Set),
    TRAVONEL_SLOT(cWQEvent, 2, Pulse),   TRAVONEL_SLOT(cWQEvent, 3, Wait),
    TRAVONEL_SLOT(cWQEvent, 4, IsValid), TRAVONEL_SLOT(cWQEvent, 5, Reset),
    TRAVONEL_SLOT(cWQEvent, 6, GetHandle),
};

TEST(FoundationTableSlots, Event)
{
    cWQEvent event(true);
    ExpectTable(&event, &event, kEventSlots);
    CallEntry<void>(&event, 1);  // Set
    EXPECT_EQ(CallEntry<uint32_t>(&event, 3, 1500u), cWQEvent::kWaitSignalled) << "3 Wait";
    CallEntry<void>(&event, 5);  // Reset
    EXPECT_EQ(CallEntry<uint32_t>(&event, 3, 1500u), cWQEvent::kWaitTimedOut);
    EXPECT_TRUE(CallEntry<bool>(&event, 4)) << "4 IsValid";
    CallEntry<uint32_t>(new cWQEvent(false), 0);  // Destroy deletes (the leak checker sees it)
}

// cKXDebugStream's system table: the thirteen system entries, then its two.
using DebugSystem = cKXDebugStreamSystemInterface;
const tSlotPin<DebugSystem> kDebugStreamSystemSlots[] = {
    TRAVONEL_SYSTEM_SLOTS(DebugSystem),
    TRAVONEL_SLOT(DebugSystem, 13, ShowHelp),
    TRAVONEL_SLOT(DebugSystem, 14, SplitWords),
};

TEST(FoundationTableSlots, DebugStreamSystem)
{
    cKXDebugStreamW95 console;
    console.SetMirrorToStandardError(false);
    void* face = Face(static_cast<cKXSystem*>(&console), kKXIIDSystem);
    ExpectTable(face, static_cast<DebugSystem*>(&console), kDebugStreamSystemSlots);
    std::vector<cWQString> words;
    EXPECT_EQ(CallEntry<uint32_t>(face, 14, " font  12 ", &words), 2u) << "14 SplitWords";
    CallEntry<void>(face, 13, static_cast<const char*>(nullptr));  // ShowHelp
    bool listed = false;
    for (const cWQString& line : console.Lines())
        listed = listed || line.Std() == "Current Commands:";
    EXPECT_TRUE(listed) << "13 ShowHelp";
    static_cast<DebugSystem*>(face)->Release();
}

// cWQVariant: the getter and setter pairs, the strings and the object, the
// typed value pointers, the array pairs, second entries, then after the
// destructor Assign and Clear.
template <class T>
using VariantGet = bool (cWQVariant::*)(T&) const;
template <class T>
using VariantSet = bool (cWQVariant::*)(T);
#define VARIANT_PAIR(entry, T)                                            \
    TRAVONEL_SLOT_OF(cWQVariant, entry, GetValue, VariantGet<T>),         \
        TRAVONEL_SLOT_OF(cWQVariant, entry + 1, SetValue, VariantSet<T>)
#define VARIANT_ARRAY(entry, Name) \
    TRAVONEL_SLOT(cWQVariant, entry, SetArray##Name), TRAVONEL_SLOT(cWQVariant, entry + 1, GetArrayData##Name)

const tSlotPin<cWQVariant> kVariantSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cWQVariant),
    TRAVONEL_SLOT(cWQVariant, 3, GetType),
    TRAVONEL_SLOT(cWQVariant, 4, GetCount),
    TRAVONEL_SLOT(cWQVariant, 5, Reset),
    TRAVONEL_SLOT(cWQVariant, 6, CopyFrom),
    TRAVONEL_SLOT(cWQVariant, 7, Clone),
    VARIANT_PAIR(8, bool),
    VARIANT_PAIR(10, int8_t),
    VARIANT_PAIR(12, uint8_t),
    VARIANT_PAIR(14, int16_t),
    VARIANT_PAIR(16, uint16_t),
    VARIANT_PAIR(18, int32_t),
    VARIANT_PAIR(20, uint32_t),
    VARIANT_PAIR(22, int64_t),
    VARIANT_PAIR(24, uint64_t),
    VARIANT_PAIR(26, float),
    VARIANT_PAIR(28, double),
    VARIANT_PAIR(30, char),
    TRAVONEL_SLOT_OF(cWQVariant, 32, GetString, bool (cWQVariant::*)(cWQStringInterface**) const),
    TRAVONEL_SLOT_OF(cWQVariant, 33, GetString, bool (cWQVariant::*)(cWQStringInterface&) const),
    TRAVONEL_SLOT(cWQVariant, 34, SetString),
    TRAVONEL_SLOT(cWQVariant, 35, QueryObject),
    TRAVONEL_SLOT(cWQVariant, 36, SetObject),
    TRAVONEL_SLOT(cWQVariant, 37, GetValuePtrBool),
    TRAVONEL_SLOT(cWQVariant, 38, GetValuePtrS8),
    TRAVONEL_SLOT(cWQVariant, 39, GetValuePtrU8),
    TRAVONEL_SLOT(cWQVariant, 40, GetValuePtrS16),
    TRAVONEL_SLOT(cWQVariant, 41, GetValuePtrU16),
    TRAVONEL_SLOT(cWQVariant, 42, GetValuePtrS32),
    TRAVONEL_SLOT(cWQVariant, 43, GetValuePtrU32),
    TRAVONEL_SLOT(cWQVariant, 44, GetValuePtrS64),
    TRAVONEL_SLOT(cWQVariant, 45, GetValuePtrU64),
    TRAVONEL_SLOT(cWQVariant, 46, GetValuePtrFloat),
    TRAVONEL_SLOT(cWQVariant, 47, GetValuePtrDouble),
    TRAVONEL_SLOT(cWQVariant, 48, GetValuePtrChar),
    VARIANT_ARRAY(49, U8),
    VARIANT_ARRAY(51, U16),
    VARIANT_ARRAY(53, U32),
    VARIANT_ARRAY(55, U64),
    VARIANT_ARRAY(57, S8),
    VARIANT_ARRAY(59, S16),
    VARIANT_ARRAY(61, S32),
    VARIANT_ARRAY(63, S64),
    VARIANT_ARRAY(65, Float),
    VARIANT_ARRAY(67, Double),
    VARIANT_ARRAY(69, Bool),
    VARIANT_ARRAY(71, String),
    VARIANT_ARRAY(73, Block16),
    VARIANT_ARRAY(75, Block8),
    VARIANT_ARRAY(77, Block8B),
    VARIANT_ARRAY(79, Bytes),
    TRAVONEL_SLOT(cWQVariant, 81, SetObjectAgain),
    TRAVONEL_SLOT(cWQVariant, 82, QueryObjectAgain),
    TRAVONEL_SLOT(cWQVariant, 83, GetArrayData),
    TRAVONEL_SLOT(cWQVariant, 86, Assign),
    TRAVONEL_SLOT(cWQVariant, 87, Clear),
};
#undef VARIANT_PAIR
#undef VARIANT_ARRAY

TEST(FoundationTableSlots, Variant)
{
    cWQVariant* variant = new cWQVariant;
    ExpectTable(Face(variant, kWQIIDVariant), variant, kVariantSlots);
    variant->Release();
}

// Through the table as a plug-in calls it: each typed value pointer is the
// value field, each array setter stores its tag and its getter the block.
TEST(FoundationTableSlots, VariantValuePointersAndArrays)
{
    cWQVariant variant;
    variant.SetValue(int32_t{-7});
    for (size_t entry = 37; entry <= 48; ++entry)
        EXPECT_EQ(CallEntry<void*>(&variant, entry), variant.GetValuePtr()) << "entry " << entry;

    const unsigned char data[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const uint32_t tags[16] = {kWQVarU8Array,    kWQVarU16Array,   kWQVarU32Array,    kWQVarU64Array,
                               kWQVarS8Array,    kWQVarS16Array,   kWQVarS32Array,    kWQVarS64Array,
                               kWQVarFloatArray, kWQVarDoubleArray, kWQVarBoolArray,  kWQVarString,
                               kWQVarBlock16,    kWQVarBlock8,     kWQVarBlock8B,     kWQVarByteArray};
    for (size_t i = 0; i < 16; ++i) {
        const size_t entry = 49 + 2 * i;
        const uint32_t tag = tags[i];
        const bool block = tag >= kWQVarBlock16 && tag <= kWQVarBlock8B;
        if (block)
            CallEntry<void>(&variant, entry, static_cast<const void*>(data));
        else
            CallEntry<void>(&variant, entry, static_cast<const void*>(data), 1u);
        EXPECT_EQ(variant.GetType(), tag) << "entry " << entry;
        EXPECT_EQ(variant.GetCount(), block ? 0u : 1u) << "entry " << entry;
        const void* held = CallEntry<void*>(&variant, entry + 1);
        EXPECT_EQ(held, variant.GetArrayData()) << "entry " << entry + 1;
        EXPECT_EQ(std::memcmp(held, data, WQVariantElementSize(tag)), 0) << "entry " << entry;
    }

    cWQVariant* object = new cWQVariant;
    object->AddRef();
    cWQVariant other;
    EXPECT_TRUE(CallEntry<bool>(&other, 81, static_cast<cKXInterface*>(object))) << "81 SetObject";
    EXPECT_EQ(other.GetType(), kWQVarObject);
    void* out = nullptr;
    EXPECT_TRUE(CallEntry<bool>(&other, 82, kWQIIDVariant, &out)) << "82 QueryObject";
    EXPECT_EQ(out, object);
    object->Release();
    EXPECT_EQ(CallEntry<void*>(&other, 83), static_cast<cKXInterface*>(object)) << "83 GetArrayData";
    CallEntry<void>(&other, 87);  // Clear
    EXPECT_EQ(other.GetType(), kWQVarEmpty);
    object->Release();

    CallEntry<void>(&other, 86, &variant);  // Assign
    EXPECT_EQ(other.GetType(), kWQVarByteArray);
    EXPECT_NE(other.GetArrayData(), variant.GetArrayData());
    EXPECT_EQ(std::memcmp(other.GetArrayData(), data, 1), 0);
}

}  // namespace
