// The foundation's tables in the order the design gives them: for each, the
// pointer its id hands out and the operation at each entry (0 is
// QueryInterface). A table of pins per class, one test per table.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "foundation/files/byte_streams.h"
#include "foundation/com/com_director.h"
#include "foundation/com/com_library.h"
#include "foundation/files/command_line.h"
#include "foundation/compression/compressor.h"
#include "foundation/runtime/debug_stream_w95.h"
#include "foundation/com/dir_manager.h"
#include "foundation/runtime/exception_prompt.h"
#include "foundation/files/file.h"
#include "foundation/com/framework_w95.h"
#include "foundation/files/ini_file.h"
#include "foundation/runtime/keyboard_state.h"
#include "foundation/text/locale.h"
#include "foundation/text/locale_mgr.h"
#include "foundation/runtime/message_queue.h"
#include "foundation/runtime/message_server.h"
#include "foundation/runtime/threads.h"
#include "foundation/runtime/timers.h"
#include "foundation/com/unknown.h"
#include "foundation/files/url_registry.h"
#include "foundation/text/variant.h"
#include "tests/support/framework_fixture.h"
#include "tests/support/table_slots.h"
#include "tests/support/test_app_director.h"

namespace {

using travonel_test::CallEntry;
using travonel_test::ExpectIdTable;
using travonel_test::ExpectTable;
using travonel_test::Face;
using travonel_test::tHeld;
using travonel_test::TableEntry;
using travonel_test::tSlotPin;

// cWQEvent: its own operations first, the destructor last (no id).
const tSlotPin<cWQEvent> kEventSlots[] = {
    TRAVONEL_SLOT(cWQEvent, 0, Destroy), TRAVONEL_SLOT(cWQEvent, 1, Set),
    TRAVONEL_SLOT(cWQEvent, 2, Pulse),   TRAVONEL_SLOT(cWQEvent, 3, Wait),
    TRAVONEL_SLOT(cWQEvent, 4, IsValid), TRAVONEL_SLOT(cWQEvent, 5, Reset),
    TRAVONEL_SLOT(cWQEvent, 6, GetHandle),
};

// Compares the table with its pins first and then calls some entries by number, so an operation is
// seen to act as well as to stand at its index.
TEST(FoundationTableSlots, Event)
{
    cWQEvent event(true);
    ExpectTable(&event, &event, kEventSlots);
    CallEntry<void>(&event, 1);  // Set
    // The call names only a number and a return type, so nothing ties it to the declaration of
    // Wait. The suffix in 1500u gives the argument the unsigned type by hand.
    EXPECT_EQ(CallEntry<uint32_t>(&event, 3, 1500u), cWQEvent::kWaitSignalled) << "3 Wait";
    CallEntry<void>(&event, 5);  // Reset
    // After Reset nothing sets the event again, so this wait can end only by using up its whole
    // timeout.
    EXPECT_EQ(CallEntry<uint32_t>(&event, 3, 1500u), cWQEvent::kWaitTimedOut);
    EXPECT_TRUE(CallEntry<bool>(&event, 4)) << "4 IsValid";
    // Entry 0 deletes the object it is called on, so it gets an event of its own from the heap.
    // Called on the local one above, it would free memory that new never gave out.
    CallEntry<uint32_t>(new cWQEvent(false), 0);  // Destroy deletes (the leak checker sees it)
}

// cKXDebugStream's system table: the thirteen system entries, then its two.
using DebugSystem = cKXDebugStreamSystemInterface;
// The shared system entries take 0 to 12, so the first operation the console adds to that table
// stands at 13.
const tSlotPin<DebugSystem> kDebugStreamSystemSlots[] = {
    TRAVONEL_SYSTEM_SLOTS(DebugSystem),
    TRAVONEL_SLOT(DebugSystem, 13, ShowHelp),
    TRAVONEL_SLOT(DebugSystem, 14, SplitWords),
};

// The console's system table is longer than the plain one: it is compared with its own list, and
// both added entries are then called.
TEST(FoundationTableSlots, DebugStreamSystem)
{
    cKXDebugStreamW95 console;
    // Keeps what ShowHelp prints out of the test's own error output; the lines are read back from
    // the console instead.
    console.SetMirrorToStandardError(false);
    // The console has several interface parts, so the query goes in through its cKXSystem part.
    // The pointer that comes back carries a reference, which the Release at the end of the test
    // gives back.
    void* face = Face(static_cast<cKXSystem*>(&console), kKXIIDSystem);
    ExpectTable(face, static_cast<DebugSystem*>(&console), kDebugStreamSystemSlots);
    std::vector<cWQString> words;
    // The leading, doubled and trailing blanks must not yield empty words: only "font" and "12"
    // are counted.
    EXPECT_EQ(CallEntry<uint32_t>(face, 14, " font  12 ", &words), 2u) << "14 SplitWords";
    // A null name asks for the list of commands rather than for help on one. The cast gives the
    // argument the type const char*, where a bare nullptr would have a type of its own.
    CallEntry<void>(face, 13, static_cast<const char*>(nullptr));  // ShowHelp
    bool listed = false;
    // The heading may stand on any line, so once found it stays found whatever the later lines
    // hold.
    for (const cWQString& line : console.Lines())
        listed = listed || line.Std() == "Current Commands:";
    EXPECT_TRUE(listed) << "13 ShowHelp";
    // The void pointer must be cast back to the very type whose table was compared above; another
    // part's type would call through the wrong table.
    static_cast<DebugSystem*>(face)->Release();
}

// cWQVariant: the getter and setter pairs, the strings and the object, the
// typed value pointers, the array pairs, second entries, then after the
// destructor Assign and Clear.
template <class T>
using VariantGet = bool (cWQVariant::*)(T&) const;
// GetValue and SetValue have an overload for each type, so their names alone pick nothing;
// converting to one of these member pointer types does. The match has to be exact: the getter is
// const and takes a reference, the setter takes a value, and char, int8_t and uint8_t are three
// different types.
template <class T>
using VariantSet = bool (cWQVariant::*)(T);
// Pins the getter at the given entry and the setter right after it: VARIANT_PAIR(8, bool) covers 8
// and 9. Twelve of them, in steps of two, fill 8 to 31.
#define VARIANT_PAIR(entry, T)                                            \
    TRAVONEL_SLOT_OF(cWQVariant, entry, GetValue, VariantGet<T>),         \
        TRAVONEL_SLOT_OF(cWQVariant, entry + 1, SetValue, VariantSet<T>)
// Here the setter comes first, the other way round from the value pairs: VARIANT_ARRAY(49, U8)
// pins SetArrayU8 at 49 and GetArrayDataU8 at 50. Sixteen of them fill 49 to 80.
#define VARIANT_ARRAY(entry, Name) \
    TRAVONEL_SLOT(cWQVariant, entry, SetArray##Name), TRAVONEL_SLOT(cWQVariant, entry + 1, GetArrayData##Name)

// Entries 84 and 85 have no pin: the destructor takes them, between GetArrayData and Assign. Any
// operation added before them would move both of the last two numbers.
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
    // The new variant was given no reference of its own, so the one taken by Face is the last, and
    // this Release ends the object.
    variant->Release();
}

// Through the table as a plug-in calls it: each typed value pointer is the
// value field, each array setter stores its tag and its getter the block.
TEST(FoundationTableSlots, VariantValuePointersAndArrays)
{
    cWQVariant variant;
    // Gives the variant a held type that matches just one of the twelve typed pointers asked for
    // next.
    variant.SetValue(int32_t{-7});
    // Entries 37 to 48 must all give the same address although an int32_t is held, so a typed
    // pointer neither checks nor converts. A caller has to look at the type first.
    for (size_t entry = 37; entry <= 48; ++entry)
        EXPECT_EQ(CallEntry<void*>(&variant, entry), variant.GetValuePtr()) << "entry " << entry;

    // The bytes all differ, so a copy that is shifted or cut short shows up in the comparison.
    // Each setter gets this same block as raw memory, whatever its element type.
    const unsigned char data[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // The order must be that of the VARIANT_ARRAY pins, because the position in this list gives
    // the entry: position 3, the unsigned 64-bit tag, leads to 49 + 2 * 3 = 55.
    const uint32_t tags[16] = {kWQVarU8Array,    kWQVarU16Array,   kWQVarU32Array,    kWQVarU64Array,
                               kWQVarS8Array,    kWQVarS16Array,   kWQVarS32Array,    kWQVarS64Array,
                               kWQVarFloatArray, kWQVarDoubleArray, kWQVarBoolArray,  kWQVarString,
                               kWQVarBlock16,    kWQVarBlock8,     kWQVarBlock8B,     kWQVarByteArray};
    for (size_t i = 0; i < 16; ++i) {
        const size_t entry = 49 + 2 * i;
        const uint32_t tag = tags[i];
        // The three block setters take a pointer and no count, so they need a call of another
        // shape. They are found by tag range, which works as long as no other tag in the list
        // falls between the first and the last of them.
        const bool block = tag >= kWQVarBlock16 && tag <= kWQVarBlock8B;
        if (block)
            CallEntry<void>(&variant, entry, static_cast<const void*>(data));
        else
            CallEntry<void>(&variant, entry, static_cast<const void*>(data), 1u);
        EXPECT_EQ(variant.GetType(), tag) << "entry " << entry;
        // A block reports a count of 0 though it does hold data, so a count of 0 alone does not
        // mean an empty variant.
        EXPECT_EQ(variant.GetCount(), block ? 0u : 1u) << "entry " << entry;
        const void* held = CallEntry<void*>(&variant, entry + 1);
        // The typed getter and the plain one must hand out the same block, not a copy made for the
        // call.
        EXPECT_EQ(held, variant.GetArrayData()) << "entry " << entry + 1;
        // Compares just one element, as long as the tag says, since one element is what each
        // setter stored.
        EXPECT_EQ(std::memcmp(held, data, WQVariantElementSize(tag)), 0) << "entry " << entry;
    }

    cWQVariant* object = new cWQVariant;
    // The test's own hold. The variant takes another when it is given the object and QueryObject
    // hands out a third; each has its own release further down, the variant's being Clear.
    object->AddRef();
    cWQVariant other;
    EXPECT_TRUE(CallEntry<bool>(&other, 81, static_cast<cKXInterface*>(object))) << "81 SetObject";
    EXPECT_EQ(other.GetType(), kWQVarObject);
    void* out = nullptr;
    EXPECT_TRUE(CallEntry<bool>(&other, 82, kWQIIDVariant, &out)) << "82 QueryObject";
    // The variant hands out the object itself, not a duplicate.
    EXPECT_EQ(out, object);
    // Gives back the reference that came with the pointer from QueryObject; the object lives on
    // through the other two holds.
    object->Release();
    // For a held object the data pointer is the object's interface pointer, so the expected side
    // is cast to cKXInterface before the addresses are compared.
    EXPECT_EQ(CallEntry<void*>(&other, 83), static_cast<cKXInterface*>(object)) << "83 GetArrayData";
    CallEntry<void>(&other, 87);  // Clear
    EXPECT_EQ(other.GetType(), kWQVarEmpty);
    // The last hold goes only after Clear has dropped the variant's own. Were it released earlier,
    // the test would depend on the variant to keep the object alive.
    object->Release();

    // The source still holds what the last round of the loop stored, a byte array of one element,
    // and that is the type expected in the copy.
    CallEntry<void>(&other, 86, &variant);  // Assign
    EXPECT_EQ(other.GetType(), kWQVarByteArray);
    // Assign copies the data: the two variants must hold separate blocks with the same first byte,
    // so that one can be cleared without touching the other.
    EXPECT_NE(other.GetArrayData(), variant.GetArrayData());
    EXPECT_EQ(std::memcmp(other.GetArrayData(), data, 1), 0);
}

// Entries every system table starts with (0x6c), on the cKXSystem part:
// the framework's systems that add nothing to it share these.
const tSlotPin<cKXSystem> kSystemSlots[] = {TRAVONEL_SYSTEM_SLOTS(cKXSystem)};

// cKXUnknown (id 1): the three, the destructor (two entries), DecRef and
// GetRefCount; the cKXUnknown part of every system has the same table.
const tSlotPin<cKXUnknown> kUnknownSlots[] = {TRAVONEL_UNKNOWN_SLOTS(cKXUnknown)};

// The plain case of the base class: the object, its id and its one table all share an address, so
// no cast is needed.
TEST(FoundationTableSlots, Unknown)
{
    tHeld<cKXUnknown> unknown(new cKXUnknown);
    ExpectIdTable(unknown.get(), kKXIIDUnknown, unknown.get(), kUnknownSlots);
    // A count of 1 is the holder's own reference, so the table check before it must have given
    // back what it took.
    EXPECT_EQ(CallEntry<uint32_t>(unknown.get(), 6), 1u) << "6 GetRefCount";
}

// cKXSystem: the system table at the start, the cKXUnknown part under id 1.
TEST(FoundationTableSlots, System)
{
    tHeld<cKXSystem> system(new cKXSystem(KXSID{0x51}, 7));
    ExpectIdTable(system.get(), kKXIIDSystem, system.get(), kSystemSlots);
    // The cast moves the pointer to the cKXUnknown part inside the object, which has a table of
    // its own. The address of the system itself would lead to the system table instead.
    ExpectIdTable(system.get(), kKXIIDUnknown, static_cast<cKXUnknown*>(system.get()), kUnknownSlots);
    // The plain object pointer serves here because the system table is the one at the start of the
    // object. The 7 is the second constructor argument coming back.
    EXPECT_EQ(CallEntry<int32_t>(system.get(), 5), 7) << "5 GetPriority";
}

// cKXFrameWork (0x65): the framework's operations, the destructor (two
// entries), the band operations; cKXFrameWorkW95 adds OnFinalRelease. The
// Win32 interface (0x23EA70A1) is a table of its own.
const tSlotPin<cKXFrameWork> kFrameWorkSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cKXFrameWork),
    TRAVONEL_SLOT(cKXFrameWork, 3, AddSystem),
    TRAVONEL_SLOT(cKXFrameWork, 4, GetSystemService),
    TRAVONEL_SLOT(cKXFrameWork, 5, EnumSystems),
    TRAVONEL_SLOT(cKXFrameWork, 6, AddHook),
    TRAVONEL_SLOT(cKXFrameWork, 7, RemoveHook),
    TRAVONEL_SLOT(cKXFrameWork, 8, AddTickSystem),
    TRAVONEL_SLOT(cKXFrameWork, 9, RemoveTickSystem),
    TRAVONEL_SLOT(cKXFrameWork, 10, AddSlowTickSystem),
    TRAVONEL_SLOT(cKXFrameWork, 11, RemoveSlowTickSystem),
    TRAVONEL_SLOT(cKXFrameWork, 12, SetSlowTickDivider),
    TRAVONEL_SLOT(cKXFrameWork, 13, GetSlowTickDivider),
    TRAVONEL_SLOT(cKXFrameWork, 14, SendTick),
    TRAVONEL_SLOT(cKXFrameWork, 15, Tick),
    TRAVONEL_SLOT(cKXFrameWork, 16, Quit),
    TRAVONEL_SLOT(cKXFrameWork, 17, AbortiveQuit),
    TRAVONEL_SLOT(cKXFrameWork, 18, GetCommandLine),
    TRAVONEL_SLOT(cKXFrameWork, 19, IsInstalling),
    TRAVONEL_SLOT(cKXFrameWork, 20, GetCOMLibrary),
    TRAVONEL_SLOT(cKXFrameWork, 21, ReservedGet1),
    TRAVONEL_SLOT(cKXFrameWork, 22, ReservedGet2),
    TRAVONEL_SLOT(cKXFrameWork, 23, ReservedGet3),
    TRAVONEL_SLOT(cKXFrameWork, 24, SetDebugConsole),
    TRAVONEL_SLOT(cKXFrameWork, 25, GetOutStream0),
    TRAVONEL_SLOT(cKXFrameWork, 26, GetOutStream1),
    TRAVONEL_SLOT(cKXFrameWork, 27, GetInStream),
    TRAVONEL_SLOT(cKXFrameWork, 28, QueryStream),
    TRAVONEL_SLOT(cKXFrameWork, 29, SetStream),
    TRAVONEL_SLOT(cKXFrameWork, 30, SetApp),
    TRAVONEL_SLOT(cKXFrameWork, 31, GetApp),
    TRAVONEL_SLOT(cKXFrameWork, 32, ShowException),
    TRAVONEL_SLOT(cKXFrameWork, 33, GetExceptionPrompt),
    TRAVONEL_SLOT(cKXFrameWork, 36, StartBandA),
    TRAVONEL_SLOT(cKXFrameWork, 37, StartBandB),
    TRAVONEL_SLOT(cKXFrameWork, 38, StartBandC),
    TRAVONEL_SLOT(cKXFrameWork, 39, StopBandC),
    TRAVONEL_SLOT(cKXFrameWork, 40, StopBandB),
    TRAVONEL_SLOT(cKXFrameWork, 41, StopBandA),
    TRAVONEL_SLOT(cKXFrameWork, 42, InstallSystems),
    TRAVONEL_SLOT(cKXFrameWork, 43, UnregisterApp),
    TRAVONEL_SLOT(cKXFrameWork, 44, RunMessageLoop),
};

// Goes on from the base list, whose last pin is 44, in the same table. The base list itself leaves
// out 34 and 35, which are the destructor's.
const tSlotPin<cKXFrameWorkW95> kFrameWorkW95Slots[] = {
    TRAVONEL_SLOT(cKXFrameWorkW95, 45, OnFinalRelease),
};

// A separate table, so the numbering begins again with the three interface entries and its own
// operations start at 3.
const tSlotPin<cKXFrameWorkWin32> kFrameWorkWin32Slots[] = {
    TRAVONEL_INTERFACE_SLOTS(cKXFrameWorkWin32),
    TRAVONEL_SLOT(cKXFrameWorkWin32, 3, GetFrameWork),
    TRAVONEL_SLOT(cKXFrameWorkWin32, 4, GetInstance),
    TRAVONEL_SLOT(cKXFrameWorkWin32, 5, GetMainWindow),
    TRAVONEL_SLOT(cKXFrameWorkWin32, 6, SetMainWindow),
};

// One object is checked through two ids and three lists: the framework table, the entry the
// derived class adds to its end, and the Win32 table.
TEST(FoundationTableSlots, FrameWork)
{
    cKXFrameWorkW95 framework;
    ExpectIdTable(&framework, kKXIIDFrameWork, static_cast<cKXFrameWork*>(&framework), kFrameWorkSlots);
    // Uses the same address as the check before it, since the added entry belongs to the framework
    // table and not to a part of its own.
    ExpectTable(&framework, &framework, kFrameWorkW95Slots);
    ExpectIdTable(&framework, kKXIIDFrameWorkW95, static_cast<cKXFrameWorkWin32*>(&framework), kFrameWorkWin32Slots);
    // A divider of -5 is not kept: the getter, called through the next entry, reads back 1.
    CallEntry<void>(&framework, 12, -5);  // SetSlowTickDivider
    EXPECT_EQ(CallEntry<int32_t>(&framework, 13), 1) << "13 GetSlowTickDivider";
    framework.ReleaseAll();
}

// cKXFrameWorkHook (0x3FA40BF): the eight hook operations, as every COM
// director and the display system give them.
const tSlotPin<cKXFrameWorkHook> kFrameWorkHookSlots[] = {TRAVONEL_FRAMEWORK_HOOK_SLOTS(cKXFrameWorkHook)};

// cKXCOMDirector (0xA21EE941): the director's operations, the destructor
// (two entries), RegisterURLs and AddDirector.
const tSlotPin<cKXCOMDirector> kDirectorSlots[] = {TRAVONEL_COM_DIRECTOR_SLOTS(cKXCOMDirector)};

// The director has two faces with separate tables, and the id decides which one a caller gets.
// Entry 13 therefore means GetDirectorID only through the director's own face.
TEST(FoundationTableSlots, COMDirector)
{
    cTestAppCOMDirector director;
    ExpectIdTable(&director, kKXIIDCOMDirector, static_cast<cKXCOMDirector*>(&director), kDirectorSlots);
    ExpectIdTable(&director, kKXIIDFrameWorkHook, static_cast<cKXFrameWorkHook*>(&director), kFrameWorkHookSlots);
    // Called on the object's plain address, which works because the director table comes first in
    // it.
    EXPECT_EQ(CallEntry<uint32_t>(&director, 13), kTestAppDirectorID) << "13 GetDirectorID";
}

// cKXAppInterface (0x66), the application's own table; its system table
// (0x6c) is the plain one.
const tSlotPin<cKXAppInterface> kAppSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cKXAppInterface),
    TRAVONEL_SLOT(cKXAppInterface, 3, GetObjectStart),
    TRAVONEL_SLOT(cKXAppInterface, 4, AddSystem),
    TRAVONEL_SLOT(cKXAppInterface, 5, GetAppName),
    TRAVONEL_SLOT(cKXAppInterface, 6, PreFrameWorkStart),
    TRAVONEL_SLOT(cKXAppInterface, 7, PostFrameWorkStart),
    TRAVONEL_SLOT(cKXAppInterface, 8, Run),
    TRAVONEL_SLOT(cKXAppInterface, 9, PreFrameWorkShutdown),
    TRAVONEL_SLOT(cKXAppInterface, 10, GetFrameWork),
    TRAVONEL_SLOT(cKXAppInterface, 11, AddLibraries),
    TRAVONEL_SLOT(cKXAppInterface, 12, AddCOMDirectors),
    TRAVONEL_SLOT(cKXAppInterface, 13, AddSystems),
    TRAVONEL_SLOT(cKXAppInterface, 14, ReservedCall14),
};

// The application adds nothing to its system table, so that part is checked against the shared
// list and only its own interface needs pins here.
TEST(FoundationTableSlots, App)
{
    travonel_test::cTestApp app;
    ExpectIdTable(&app, kKXIIDApp, static_cast<cKXAppInterface*>(&app), kAppSlots);
    ExpectIdTable(&app, kKXIIDSystem, static_cast<cKXSystem*>(&app), kSystemSlots);
}

// cKXCOMLibrary (0x4241330D) first, its system part (0x6c) second.
const tSlotPin<cKXCOMLibrary> kCOMLibrarySlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cKXCOMLibrary),
    TRAVONEL_SLOT(cKXCOMLibrary, 3, GetClassObject),
    TRAVONEL_SLOT(cKXCOMLibrary, 4, GetFrameWork),
    TRAVONEL_SLOT(cKXCOMLibrary, 5, AddLibrary),
    TRAVONEL_SLOT(cKXCOMLibrary, 6, UnloadIdleLibraries),
    TRAVONEL_SLOT(cKXCOMLibrary, 7, MakeUniqueID),
    TRAVONEL_SLOT(cKXCOMLibrary, 8, RegisterApp),
    TRAVONEL_SLOT(cKXCOMLibrary, 9, UnregisterApp),
    TRAVONEL_SLOT(cKXCOMLibrary, 10, SetRunning),
};

TEST(FoundationTableSlots, COMLibrary)
{
    // No cast is needed for the library's own id because its own table comes first; the system
    // part lies further in and does need one.
    cKXCOMLibrary library;
    ExpectIdTable(&library, kKXIIDCOMLibrary, &library, kCOMLibrarySlots);
    ExpectIdTable(&library, kKXIIDSystem, static_cast<cKXSystem*>(&library), kSystemSlots);
}

// The message server's interface (0xC1085722) beside its system table.
const tSlotPin<cKXMessageServerInterface> kMessageServerSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cKXMessageServerInterface),
    TRAVONEL_SLOT(cKXMessageServerInterface, 3, SendMessage),
    TRAVONEL_SLOT(cKXMessageServerInterface, 4, QueueMessage),
    TRAVONEL_SLOT(cKXMessageServerInterface, 5, AddTarget),
    TRAVONEL_SLOT(cKXMessageServerInterface, 6, RemoveTarget),
    TRAVONEL_SLOT(cKXMessageServerInterface, 7, ReservedCall7),
    TRAVONEL_SLOT(cKXMessageServerInterface, 8, ReservedCall8),
    TRAVONEL_SLOT(cKXMessageServerInterface, 9, ReservedGet9),
    TRAVONEL_SLOT(cKXMessageServerInterface, 10, PostMessage),
    TRAVONEL_SLOT(cKXMessageServerInterface, 11, CancelPosted),
    TRAVONEL_SLOT(cKXMessageServerInterface, 12, ProcessMessages),
    TRAVONEL_SLOT(cKXMessageServerInterface, 13, GetQueuedCount),
};

TEST(FoundationTableSlots, MessageServer)
{
    // The holder gets cKXSystem as its second type, as it does for the other systems here that
    // have an interface of their own beside the system part.
    tHeld<cKXMessageServer, cKXSystem> server(new cKXMessageServer);
    // The query starts from the server while the expected pointer is its interface part, so the id
    // must lead to that part and not just to any table of the object.
    ExpectIdTable(server.get(), kKXIIDMessageServer, static_cast<cKXMessageServerInterface*>(server.get()),
                  kMessageServerSlots);
    ExpectIdTable(server.get(), kKXIIDSystem, static_cast<cKXSystem*>(server.get()), kSystemSlots);
}

// The message target system: the composite target (0x20685AA3, its
// destructor between AddChild and OnUnhandled) and the 0x24B5E543 face
// whose fourth entry gives the composite.
const tSlotPin<cKXCompositeMessageTarget> kCompositeSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cKXCompositeMessageTarget),
    TRAVONEL_SLOT(cKXCompositeMessageTarget, 3, HandleRequest),
    TRAVONEL_SLOT(cKXCompositeMessageTarget, 4, AddChild),
    TRAVONEL_SLOT(cKXCompositeMessageTarget, 7, OnUnhandled),
};

// A table with one operation after the three; its entry 3 has nothing to do with entry 3 of the
// composite's table, which is HandleRequest.
const tSlotPin<cKXMessageTargetSystemInterface> kMessageTargetSystemSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cKXMessageTargetSystemInterface),
    TRAVONEL_SLOT(cKXMessageTargetSystemInterface, 3, GetCompositeTarget),
};

// Reaches the composite in two ways, by its id and by an entry of the system's own interface, and
// expects the same pointer from both.
TEST(FoundationTableSlots, MessageTargetSystem)
{
    tHeld<cKXMessageTargetSystem, cKXSystem> targets(new cKXMessageTargetSystem);
    void* composite = Face(targets.get(), kKXIIDCompositeMessageTarget);
    // The void pointer came from the composite's id, so it can be cast straight to that type; a
    // cast from the system would have to move the pointer.
    ExpectTable(composite, static_cast<cKXCompositeMessageTarget*>(composite), kCompositeSlots);
    // The pointer is used again further down without this reference, which holds only because the
    // holder above keeps the system alive to the end of the test.
    static_cast<cKXCompositeMessageTarget*>(composite)->Release();
    ExpectIdTable(targets.get(), kKXIIDMessageTargetSystem,
                  static_cast<cKXMessageTargetSystemInterface*>(targets.get()), kMessageTargetSystemSlots);
    void* face = Face(targets.get(), kKXIIDMessageTargetSystem);
    EXPECT_EQ(CallEntry<void*>(face, 3), composite) << "3 GetCompositeTarget";
    // False is the answer for a message nobody took. The number is 7 because the destructor has 5
    // and 6, and the arguments are spelled as uintptr_t so that they go over at full width.
    EXPECT_FALSE(CallEntry<bool>(composite, 7, uintptr_t{1}, uintptr_t{2}, uintptr_t{3})) << "7 OnUnhandled";
    // Gives back the reference taken for the direct call; the id check before it had used one of
    // its own.
    static_cast<cKXMessageTargetSystemInterface*>(face)->Release();
    ExpectIdTable(targets.get(), kKXIIDSystem, static_cast<cKXSystem*>(targets.get()), kSystemSlots);
}

// cKXMessageQueue (0x5A1).
const tSlotPin<cKXMessageQueue> kMessageQueueSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cKXMessageQueue),
    TRAVONEL_SLOT(cKXMessageQueue, 3, PushBack),
    TRAVONEL_SLOT(cKXMessageQueue, 4, PushFront),
    TRAVONEL_SLOT(cKXMessageQueue, 5, RemoveFirstOfType),
    TRAVONEL_SLOT(cKXMessageQueue, 6, RemoveFirst),
    TRAVONEL_SLOT(cKXMessageQueue, 7, RemoveLastOfType),
    TRAVONEL_SLOT(cKXMessageQueue, 8, RemoveLast),
    TRAVONEL_SLOT(cKXMessageQueue, 9, RemoveAllOfType),
    TRAVONEL_SLOT(cKXMessageQueue, 10, RemoveAll),
    TRAVONEL_SLOT(cKXMessageQueue, 11, Clear),
    TRAVONEL_SLOT(cKXMessageQueue, 12, GetFrontType),
    TRAVONEL_SLOT(cKXMessageQueue, 13, GetBackType),
    TRAVONEL_SLOT(cKXMessageQueue, 14, ContainsType),
    TRAVONEL_SLOT(cKXMessageQueue, 15, GetFront),
    TRAVONEL_SLOT(cKXMessageQueue, 16, GetBack),
    TRAVONEL_SLOT(cKXMessageQueue, 17, Contains),
    TRAVONEL_SLOT(cKXMessageQueue, 18, PopFrontType),
    TRAVONEL_SLOT(cKXMessageQueue, 19, PopBackType),
    TRAVONEL_SLOT(cKXMessageQueue, 20, RemoveType),
    TRAVONEL_SLOT(cKXMessageQueue, 21, PopFront),
    TRAVONEL_SLOT(cKXMessageQueue, 22, PopBack),
    TRAVONEL_SLOT(cKXMessageQueue, 23, RemoveRecord),
    TRAVONEL_SLOT(cKXMessageQueue, 24, WaitPopFrontType),
    TRAVONEL_SLOT(cKXMessageQueue, 25, WaitPopBackType),
    TRAVONEL_SLOT(cKXMessageQueue, 26, WaitPopFront),
    TRAVONEL_SLOT(cKXMessageQueue, 27, WaitPopBack),
    TRAVONEL_SLOT(cKXMessageQueue, 28, GetCount),
};

// Checks the layout alone and runs no queue operation. The pins run from 3 to 28 without a gap, so
// inserting an operation anywhere shifts all the later ones.
TEST(FoundationTableSlots, MessageQueue)
{
    tHeld<cKXMessageQueue> queue(new cKXMessageQueue);
    ExpectIdTable(queue.get(), kKXIIDMessageQueue, queue.get(), kMessageQueueSlots);
}

// The URL registry's interface (0xA237613C) beside its system table.
const tSlotPin<cKXURLRegistryInterface> kURLRegistrySlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cKXURLRegistryInterface),
    TRAVONEL_SLOT(cKXURLRegistryInterface, 3, AddURL),
    TRAVONEL_SLOT(cKXURLRegistryInterface, 4, RemoveURL),
    TRAVONEL_SLOT(cKXURLRegistryInterface, 5, FindURL),
    TRAVONEL_SLOT(cKXURLRegistryInterface, 6, MakeURL),
    TRAVONEL_SLOT(cKXURLRegistryInterface, 7, EnumURLs),
};

// The registry is checked through both of its faces, and no URL is added: what the operations do
// is not looked at here.
TEST(FoundationTableSlots, URLRegistry)
{
    tHeld<cKXURLRegistry, cKXSystem> registry(new cKXURLRegistry);
    ExpectIdTable(registry.get(), kKXIIDURLRegistry, static_cast<cKXURLRegistryInterface*>(registry.get()),
                  kURLRegistrySlots);
    ExpectIdTable(registry.get(), kKXIIDSystem, static_cast<cKXSystem*>(registry.get()), kSystemSlots);
}

// The thread, the critical section and the lock (no ids): each destructor
// where the design puts it.
const tSlotPin<cWQThread> kThreadSlots[] = {
    TRAVONEL_SLOT(cWQThread, 0, Run),
    TRAVONEL_SLOT(cWQThread, 1, Start),
    TRAVONEL_SLOT(cWQThread, 2, StartFunction),
    TRAVONEL_SLOT(cWQThread, 3, Exit),
    TRAVONEL_SLOT(cWQThread, 4, Suspend),
    TRAVONEL_SLOT(cWQThread, 5, Resume),
    TRAVONEL_SLOT(cWQThread, 6, Sleep),
    TRAVONEL_SLOT(cWQThread, 7, Wake),
    TRAVONEL_SLOT(cWQThread, 8, Join),
    TRAVONEL_SLOT(cWQThread, 9, GetPriority),
    TRAVONEL_SLOT(cWQThread, 10, SetPriority),
    TRAVONEL_SLOT(cWQThread, 11, IsRunning),
    TRAVONEL_SLOT(cWQThread, 14, GetExitCode),
    TRAVONEL_SLOT(cWQThread, 15, GetThreadID),
    TRAVONEL_SLOT(cWQThread, 16, GetHandle),
};

// The numbers jump from 5 to 8 for the destructor, which is separate from Destroy at entry 0.
// There is no QueryInterface in front, so the class's own operations begin at 0.
const tSlotPin<cWQCriticalSection> kCriticalSectionSlots[] = {
    TRAVONEL_SLOT(cWQCriticalSection, 0, Destroy),
    TRAVONEL_SLOT(cWQCriticalSection, 1, Enter),
    TRAVONEL_SLOT(cWQCriticalSection, 2, Leave),
    TRAVONEL_SLOT(cWQCriticalSection, 3, TryEnter),
    TRAVONEL_SLOT(cWQCriticalSection, 4, IsValid),
    TRAVONEL_SLOT(cWQCriticalSection, 5, GetEntryCount),
    TRAVONEL_SLOT(cWQCriticalSection, 8, CopyNative),
};

// None of these classes answers an id, so their tables are read straight from the objects. In the
// thread's list the gap at 12 and 13 is the destructor's.
TEST(FoundationTableSlots, ThreadsAndLocks)
{
    cWQThread thread;
    ExpectTable(&thread, &thread, kThreadSlots);
    // The thread object is built but never started, so it must report that it is not running.
    EXPECT_FALSE(CallEntry<bool>(&thread, 11)) << "11 IsRunning";
    cWQCriticalSection section;
    ExpectTable(&section, &section, kCriticalSectionSlots);
    // Enter and Leave are both called on this thread and must stay paired: the count is 1 between
    // them and has to be back at 0 before the section is destroyed.
    CallEntry<void>(&section, 1);  // Enter
    EXPECT_EQ(CallEntry<int32_t>(&section, 5), 1) << "5 GetEntryCount";
    CallEntry<bool>(&section, 2);  // Leave
    EXPECT_EQ(section.GetEntryCount(), 0);
    // With a single entry there is nothing to list, so the entry read from the table is compared
    // directly with the one that the member stands for.
    cWQLock lock;
    EXPECT_EQ(TableEntry(&lock, 0), travonel_test::EntryOf(&lock, &cWQLock::DeletingDestructor))
        << "the lock's one entry is its deleting destructor";
}

// cKXTimer: the destructor first, then its operations.
const tSlotPin<cKXTimer> kTimerSlots[] = {
    TRAVONEL_SLOT(cKXTimer, 2, SetResolution),
    TRAVONEL_SLOT(cKXTimer, 3, GetResolution),
    TRAVONEL_SLOT(cKXTimer, 4, SetPeriod),
    TRAVONEL_SLOT(cKXTimer, 5, GetPeriod),
    TRAVONEL_SLOT(cKXTimer, 6, StartPeriodic),
    TRAVONEL_SLOT(cKXTimer, 7, StartOnce),
    TRAVONEL_SLOT(cKXTimer, 8, Stop),
    TRAVONEL_SLOT(cKXTimer, 9, IsRunning),
    TRAVONEL_SLOT(cKXTimer, 10, SetCallback),
};

// cWQKeyboardState: its nine operations.
const tSlotPin<cWQKeyboardState> kKeyboardStateSlots[] = {
    TRAVONEL_SLOT(cWQKeyboardState, 0, ResetKeys),
    TRAVONEL_SLOT(cWQKeyboardState, 1, IsComboDown),
    TRAVONEL_SLOT(cWQKeyboardState, 2, IsKeyDown),
    TRAVONEL_SLOT(cWQKeyboardState, 3, IsKeyDownAsync),
    TRAVONEL_SLOT(cWQKeyboardState, 4, IsModifier),
    TRAVONEL_SLOT(cWQKeyboardState, 5, GetModifiers),
    TRAVONEL_SLOT(cWQKeyboardState, 6, IsToggled),
    TRAVONEL_SLOT(cWQKeyboardState, 7, SetKeyDown),
    TRAVONEL_SLOT(cWQKeyboardState, 8, SetKeyUp),
};

// Neither class has an id, so both tables are read from the objects. The timer's pins start at 2
// because its destructor takes the first two entries.
TEST(FoundationTableSlots, TimerAndKeyboard)
{
    cKXTimer timer;
    ExpectTable(&timer, &timer, kTimerSlots);
    // The value goes in through one entry and comes out through the next, so swapping the setter
    // and the getter would show here even if their pins were swapped along with them.
    EXPECT_TRUE(CallEntry<bool>(&timer, 4, 250u)) << "4 SetPeriod";
    uint32_t period = 0;
    EXPECT_TRUE(CallEntry<bool>(&timer, 5, &period)) << "5 GetPeriod";
    EXPECT_EQ(period, 250u);
    cWQKeyboardState keys;
    ExpectTable(&keys, &keys, kKeyboardStateSlots);
    // No real key is pressed, so the true answer from entry 2 shows that it reads the state kept
    // in the object, which entry 7 has just changed.
    CallEntry<void>(&keys, 7, 0x41u);  // SetKeyDown
    EXPECT_TRUE(CallEntry<bool>(&keys, 2, 0x41u)) << "2 IsKeyDown";
}

// cWQExceptionPrompt (0xA4B30150): AskThrow, then the destructor.
const tSlotPin<cWQExceptionPrompt> kExceptionPromptSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cWQExceptionPrompt),
    TRAVONEL_SLOT(cWQExceptionPrompt, 3, AskThrow),
};

// Only the layout is checked; AskThrow is not run. The destructor comes after the last pin, so
// here it leaves no gap in the numbers.
TEST(FoundationTableSlots, ExceptionPrompt)
{
    tHeld<cWQExceptionPrompt> prompt(new cWQExceptionPrompt);
    ExpectIdTable(prompt.get(), kWQIIDExceptionPrompt, prompt.get(), kExceptionPromptSlots);
}

// cWQStringInterface (0x69), as cWQString gives it.
const tSlotPin<cWQStringInterface> kStringSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cWQStringInterface),
    TRAVONEL_SLOT(cWQStringInterface, 3, Assign),
    TRAVONEL_SLOT(cWQStringInterface, 4, AssignCString),
    TRAVONEL_SLOT(cWQStringInterface, 5, CStr),
    TRAVONEL_SLOT(cWQStringInterface, 6, Data),
    TRAVONEL_SLOT(cWQStringInterface, 7, Length),
    TRAVONEL_SLOT(cWQStringInterface, 8, IsEqual),
    TRAVONEL_SLOT(cWQStringInterface, 9, AssignString),
    TRAVONEL_SLOT(cWQStringInterface, 10, AppendCString),
};

// The pins belong to the interface and not to cWQString, since a caller that has only the id sees
// nothing else of the string.
TEST(FoundationTableSlots, String)
{
    tHeld<cWQString> text(new cWQString("abc"));
    ExpectIdTable(text.get(), kWQIIDString, static_cast<cWQStringInterface*>(text.get()), kStringSlots);
    // The call uses the string's plain address, so the interface table must come first in the
    // object. The length of "abc" is 3, without the closing zero.
    EXPECT_EQ(CallEntry<uint32_t>(text.get(), 7), 3u) << "7 Length";
}

// The byte streams (0xC51B11CB out, 0x051B11BD in): ten typed Put or Get,
// the strings, the object, the sink or source, the operators from the
// object down to signed 8, the destructor, the byte order.
#define OUT_PUT(entry, T) TRAVONEL_SLOT_OF(cWQOutStream, entry, Put, void (cWQOutStream::*)(T))
// The operators are overloaded by argument, so each pin spells out the full member type, including
// the stream reference that lets calls be chained. The argument type is used just as written: a
// reference has to be part of what is passed in.
#define OUT_OPERATOR(entry, T) \
    TRAVONEL_SLOT_OF(cWQOutStream, entry, operator<<, cWQOutStream& (cWQOutStream::*)(T))
// Adds the reference itself, because Get fills a variable of the caller's. The pins therefore name
// the bare type, unlike those of the out stream.
#define IN_GET(entry, T) TRAVONEL_SLOT_OF(cWQInStream, entry, Get, void (cWQInStream::*)(T&))
// Adds the reference as well: the in stream's list says cWQStreamable where the out stream's says
// cWQStreamable&.
#define IN_OPERATOR(entry, T) \
    TRAVONEL_SLOT_OF(cWQInStream, entry, operator>>, cWQInStream& (cWQInStream::*)(T&))
// Takes the name of one of the pin macros and applies it to ten number types in rising order. With
// OUT_PUT and 4 it covers 4 (int8_t) to 13 (double), so the C string comes next at 14.
#define STREAM_NUMBERS(Make, first)                                                                   \
    Make(first, int8_t), Make(first + 1, uint8_t), Make(first + 2, int16_t), Make(first + 3, uint16_t),   \
        Make(first + 4, int32_t), Make(first + 5, uint32_t), Make(first + 6, int64_t),                    \
        Make(first + 7, uint64_t), Make(first + 8, float), Make(first + 9, double)
// The same ten types in exactly the reverse order, as the operators stand in the table: from 21 it
// runs from double down to int8_t at 30. Using the rising list here would pin nearly every
// operator to the wrong type.
#define STREAM_OPERATORS_FROM_DOUBLE(Make, first)                                                     \
    Make(first, double), Make(first + 1, float), Make(first + 2, uint64_t), Make(first + 3, int64_t),     \
        Make(first + 4, uint32_t), Make(first + 5, int32_t), Make(first + 6, uint16_t),                   \
        Make(first + 7, int16_t), Make(first + 8, uint8_t), Make(first + 9, int8_t)

// After the operators end at 30, the destructor takes 31 and 32, which is why the byte order
// starts at 33.
const tSlotPin<cWQOutStream> kOutStreamSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cWQOutStream),
    TRAVONEL_SLOT(cWQOutStream, 3, ReservedCall),
    STREAM_NUMBERS(OUT_PUT, 4),
    TRAVONEL_SLOT(cWQOutStream, 14, PutCString),
    TRAVONEL_SLOT(cWQOutStream, 15, PutString),
    TRAVONEL_SLOT(cWQOutStream, 16, PutObject),
    TRAVONEL_SLOT(cWQOutStream, 17, Write),
    OUT_OPERATOR(18, cWQStreamable&),
    OUT_OPERATOR(19, const cWQStringInterface&),
    OUT_OPERATOR(20, const char*),
    STREAM_OPERATORS_FROM_DOUBLE(OUT_OPERATOR, 21),
    TRAVONEL_SLOT(cWQOutStream, 33, SetByteOrder),
    TRAVONEL_SLOT(cWQOutStream, 34, ResetByteOrder),
};

// Not a mirror of the out stream throughout: IsFailed takes 18, and there is no operator for a C
// string. The two differences cancel out, so the number operators start at 21 in both tables.
const tSlotPin<cWQInStream> kInStreamSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cWQInStream),
    TRAVONEL_SLOT(cWQInStream, 3, ReservedCall),
    STREAM_NUMBERS(IN_GET, 4),
    TRAVONEL_SLOT(cWQInStream, 14, GetCString),
    TRAVONEL_SLOT(cWQInStream, 15, GetString),
    TRAVONEL_SLOT(cWQInStream, 16, GetObject),
    TRAVONEL_SLOT(cWQInStream, 17, Read),
    TRAVONEL_SLOT(cWQInStream, 18, IsFailed),
    IN_OPERATOR(19, cWQStreamable),
    IN_OPERATOR(20, cWQStringInterface),
    STREAM_OPERATORS_FROM_DOUBLE(IN_OPERATOR, 21),
    TRAVONEL_SLOT(cWQInStream, 33, SetByteOrder),
    TRAVONEL_SLOT(cWQInStream, 34, ResetByteOrder),
};
#undef OUT_PUT
#undef OUT_OPERATOR
#undef IN_GET
#undef IN_OPERATOR
#undef STREAM_NUMBERS
#undef STREAM_OPERATORS_FROM_DOUBLE

// cWQStreamable: what an object gives the streams after the three.
class cPoint : public cWQStreamable {
public:
    // Answers no id, and the two calls below count nothing: the point is a local object of the
    // test, so no Release may delete it.
    bool QueryInterface(KXIID, void**) override { return false; }
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    // Writes the one field and reports success. Reading has to take the fields in the same order
    // and with the same types, since nothing in the stream here names them.
    bool WriteToStream(cWQOutStream& stream) override
    {
        stream.Put(mValue);
        return true;
    }
    bool ReadFromStream(cWQInStream& stream) override
    {
        // The type of the field picks the Get overload, the one for int32_t, just as it picks Put
        // on the writing side. Changing it on its own changes the stored size.
        stream.Get(mValue);
        return true;
    }
    int32_t mValue = 0;
};

// The three interface entries come first here too, so a class that can be streamed must supply
// them even if, like the point, it does no counting.
const tSlotPin<cWQStreamable> kStreamableSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cWQStreamable),
    TRAVONEL_SLOT(cWQStreamable, 3, WriteToStream),
    TRAVONEL_SLOT(cWQStreamable, 4, ReadFromStream),
};

// Uses the two base streams, which have no sink or source of their own, so what is checked is the
// layout and the answers the bases give.
TEST(FoundationTableSlots, Streams)
{
    tHeld<cWQOutStream> out(new cWQOutStream);
    ExpectIdTable(out.get(), kWQIIDOutStream, out.get(), kOutStreamSlots);
    tHeld<cWQInStream> in(new cWQInStream);
    ExpectIdTable(in.get(), kWQIIDInStream, in.get(), kInStreamSlots);
    // Has to come before the read below, after which the stream counts as failed.
    EXPECT_FALSE(CallEntry<bool>(in.get(), 18)) << "18 IsFailed";
    // Even a read of no bytes fails on the base stream, so a zero length is no way to probe it.
    // The typed null and 0u match the pointer and the size that Read takes.
    CallEntry<void>(in.get(), 17, static_cast<void*>(nullptr), 0u);  // Read: the base reads nothing
    EXPECT_TRUE(in->IsFailed());

    cPoint point;
    // The pins name the base's operations while the table belongs to the point, so the numbers are
    // checked on a class that overrides them.
    ExpectTable(&point, static_cast<cWQStreamable*>(&point), kStreamableSlots);
    // The point's WriteToStream returns true, and that is the answer expected back from PutObject.
    EXPECT_TRUE(CallEntry<bool>(out.get(), 16, static_cast<cWQStreamable*>(&point))) << "16 PutObject";
}

// The debug console's command interface (0x6D), its command registry
// (0x05401541), its text stream (0xC51B11CB, the out stream's table) and
// the console commands.
const tSlotPin<cKXDebugConsole> kDebugConsoleSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cKXDebugConsole),
    TRAVONEL_SLOT(cKXDebugConsole, 3, WriteString),
    TRAVONEL_SLOT(cKXDebugConsole, 4, WriteText),
    TRAVONEL_SLOT(cKXDebugConsole, 5, PrintString),
    TRAVONEL_SLOT(cKXDebugConsole, 6, PrintText),
    TRAVONEL_SLOT(cKXDebugConsole, 7, AddCommand),
    TRAVONEL_SLOT(cKXDebugConsole, 8, RemoveCommand),
    TRAVONEL_SLOT(cKXDebugConsole, 9, ExecuteLine),
    TRAVONEL_SLOT(cKXDebugConsole, 10, SaveToFile),
};

// These three share their names with operations of the console interface but not their numbers:
// ExecuteLine is 5 here and 9 there. The number to call depends on which id the pointer came from.
const tSlotPin<cKXDebugCommandRegistry> kDebugCommandRegistrySlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cKXDebugCommandRegistry),
    TRAVONEL_SLOT(cKXDebugCommandRegistry, 3, AddCommand),
    TRAVONEL_SLOT(cKXDebugCommandRegistry, 4, RemoveCommand),
    TRAVONEL_SLOT(cKXDebugCommandRegistry, 5, ExecuteLine),
};

// A command is no interface with an id: no QueryInterface stands in front, and GetName is entry 0.
const tSlotPin<cKXDebugCommand> kDebugCommandSlots[] = {
    TRAVONEL_SLOT(cKXDebugCommand, 0, GetName),
    TRAVONEL_SLOT(cKXDebugCommand, 1, GetUsage),
    TRAVONEL_SLOT(cKXDebugCommand, 2, Execute),
};

// Asks one console object for its command interface, its registry and its text stream, each with a
// table of its own, and then checks the table of the commands.
TEST(FoundationTableSlots, DebugConsole)
{
    cKXDebugStreamW95 console;
    console.SetMirrorToStandardError(false);
    // The queries go in through the system part, while the expected pointers are cast from the
    // console itself, because a sideways cast from one part to another would not compile.
    cKXSystem* system = &console;
    ExpectIdTable(system, kKXIIDDebugConsole, static_cast<cKXDebugConsole*>(&console), kDebugConsoleSlots);
    ExpectIdTable(system, kKXIIDDebugCommandRegistry, static_cast<cKXDebugCommandRegistry*>(&console),
                  kDebugCommandRegistrySlots);
    void* text = Face(system, kWQIIDOutStream);
    // The list made for the plain out stream is used again, so the console's stream must keep
    // every entry where the base has it.
    ExpectTable(text, static_cast<cWQOutStream*>(text), kOutStreamSlots);
    // Text put into the stream must become the console's latest line, though nothing here ends the
    // line or flushes it.
    CallEntry<void>(text, 14, "from the table");  // PutCString
    EXPECT_EQ(console.Lines().back().Std(), "from the table");
    static_cast<cWQOutStream*>(text)->Release();

    cKXDebugCommand command("name", "usage");
    ExpectTable(&command, &command, kDebugCommandSlots);
    // The console's own command is checked beside the plain one, as both are called through the
    // same entries.
    cKXDebugCommand* font = &console.FontCommand();
    ExpectTable(font, font, kDebugCommandSlots);
    cWQString usage;
    // The text comes back through a string of the caller's, passed by address, and not as a return
    // value.
    CallEntry<void>(&command, 1, &usage);  // GetUsage
    EXPECT_EQ(usage.Std(), "usage");
}

// cWQIniFile (no id): the destructor first.
const tSlotPin<cWQIniFile> kIniFileSlots[] = {
    TRAVONEL_SLOT(cWQIniFile, 2, GetPath),
    TRAVONEL_SLOT(cWQIniFile, 3, SetPath),
    TRAVONEL_SLOT(cWQIniFile, 4, Close),
    TRAVONEL_SLOT(cWQIniFile, 5, SetString),
    TRAVONEL_SLOT(cWQIniFile, 6, GetString),
    TRAVONEL_SLOT(cWQIniFile, 7, SetInt),
    TRAVONEL_SLOT(cWQIniFile, 8, SetBinary),
    TRAVONEL_SLOT(cWQIniFile, 9, GetInt),
    TRAVONEL_SLOT(cWQIniFile, 10, GetBinary),
    TRAVONEL_SLOT(cWQIniFile, 11, GetBinaryAlloc),
    TRAVONEL_SLOT(cWQIniFile, 12, EnumKeys),
    TRAVONEL_SLOT(cWQIniFile, 13, EnumSections),
    TRAVONEL_SLOT(cWQIniFile, 14, HasSection),
    TRAVONEL_SLOT(cWQIniFile, 15, SetKeepOpen),
    TRAVONEL_SLOT(cWQIniFile, 16, BuildIndex),
    TRAVONEL_SLOT(cWQIniFile, 17, ReadLine),
    TRAVONEL_SLOT(cWQIniFile, 18, OpenFile),
};

// The class has no id, so the table is read from the object. The destructor stands first, with
// entries 0 and 1, and the pins begin at 2.
TEST(FoundationTableSlots, IniFile)
{
    cWQIniFile ini(cWQString("slots.ini"));
    ExpectTable(&ini, &ini, kIniFileSlots);
    // The result is taken as a pointer to a cWQString and read on the spot, while the ini object
    // that gave it is still alive.
    EXPECT_EQ(CallEntry<cWQString*>(&ini, 2)->Std(), "slots.ini") << "2 GetPath";
}

// cWQCommandLine (0xA31E539C): the destructor before GetArgument.
const tSlotPin<cWQCommandLine> kCommandLineSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cWQCommandLine),
    TRAVONEL_SLOT(cWQCommandLine, 3, GetArgumentCount),
    TRAVONEL_SLOT(cWQCommandLine, 4, GetArgumentText),
    TRAVONEL_SLOT(cWQCommandLine, 5, FindArgument),
    TRAVONEL_SLOT(cWQCommandLine, 6, FindArgumentContaining),
    TRAVONEL_SLOT(cWQCommandLine, 7, GetOptionValue),
    TRAVONEL_SLOT(cWQCommandLine, 8, GetSwitchValue),
    TRAVONEL_SLOT(cWQCommandLine, 9, FindOption),
    TRAVONEL_SLOT(cWQCommandLine, 10, FindSwitch),
    TRAVONEL_SLOT(cWQCommandLine, 11, InsertArgument),
    TRAVONEL_SLOT(cWQCommandLine, 12, RemoveArgument),
    TRAVONEL_SLOT(cWQCommandLine, 13, GetCommandLineText),
    TRAVONEL_SLOT(cWQCommandLine, 16, GetArgument),
};

// cWQCompressor (0x8359908E).
const tSlotPin<cWQCompressor> kCompressorSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cWQCompressor),
    TRAVONEL_SLOT(cWQCompressor, 3, Compress),
    TRAVONEL_SLOT(cWQCompressor, 4, Decompress),
    TRAVONEL_SLOT(cWQCompressor, 5, GetMaxCompressedSize),
    TRAVONEL_SLOT(cWQCompressor, 6, GetCompressedSize),
    TRAVONEL_SLOT(cWQCompressor, 7, GetUncompressedSize),
    TRAVONEL_SLOT(cWQCompressor, 8, GetVersion),
};

// cWQFile (0xE0203645).
const tSlotPin<cWQFile> kFileSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cWQFile),
    TRAVONEL_SLOT(cWQFile, 3, Open),
    TRAVONEL_SLOT(cWQFile, 4, IsOpen),
    TRAVONEL_SLOT(cWQFile, 5, Close),
    TRAVONEL_SLOT(cWQFile, 6, Tell),
    TRAVONEL_SLOT(cWQFile, 7, GetSize),
    TRAVONEL_SLOT(cWQFile, 8, SetLength),
    TRAVONEL_SLOT(cWQFile, 9, SeekToBegin),
    TRAVONEL_SLOT(cWQFile, 10, SeekToEnd),
    TRAVONEL_SLOT(cWQFile, 11, SeekRelative),
    TRAVONEL_SLOT(cWQFile, 12, SeekTo),
    TRAVONEL_SLOT(cWQFile, 13, Seek),
    TRAVONEL_SLOT(cWQFile, 14, Read),
    TRAVONEL_SLOT(cWQFile, 15, ReadSome),
    TRAVONEL_SLOT(cWQFile, 16, Write),
    TRAVONEL_SLOT(cWQFile, 17, WriteSome),
    TRAVONEL_SLOT(cWQFile, 18, Flush),
    TRAVONEL_SLOT(cWQFile, 19, Delete),
    TRAVONEL_SLOT(cWQFile, 20, Rename),
    TRAVONEL_SLOT(cWQFile, 21, Exists),
    TRAVONEL_SLOT_OF(cWQFile, 22, CopyFrom, bool (cWQFile::*)(cWQFile&, bool)),
    TRAVONEL_SLOT_OF(cWQFile, 23, CopyFrom, bool (cWQFile::*)(const cWQStringInterface&, bool)),
    TRAVONEL_SLOT(cWQFile, 24, GetPathString),
    TRAVONEL_SLOT(cWQFile, 25, GetPath),
    TRAVONEL_SLOT(cWQFile, 26, GetPathText),
    TRAVONEL_SLOT_OF(cWQFile, 27, SetPath, void (cWQFile::*)(const char*)),
    TRAVONEL_SLOT_OF(cWQFile, 28, SetPath, void (cWQFile::*)(const cWQStringInterface&)),
};

// Three classes with a single table each, so every holder, id and list goes with the same plain
// pointer.
TEST(FoundationTableSlots, CommandLineCompressorAndFile)
{
    tHeld<cWQCommandLine> line(new cWQCommandLine("prog -a b"));
    ExpectIdTable(line.get(), kWQIIDCommandLine, line.get(), kCommandLineSlots);
    // The program name counts as an argument: "prog -a b" gives 3, and index 1 is therefore "-a".
    EXPECT_EQ(CallEntry<uint32_t>(line.get(), 3), 3u) << "3 GetArgumentCount";
    // GetArgument stands at 16 and not at 14 because the destructor takes the two entries after
    // GetCommandLineText. Its result is a string object, where GetArgumentText at entry 4 is an
    // operation of its own.
    EXPECT_EQ(CallEntry<cWQString*>(line.get(), 16, 1u)->Std(), "-a") << "16 GetArgument";
    tHeld<cWQCompressor> compressor(new cWQCompressor);
    ExpectIdTable(compressor.get(), kWQIIDCompressor, compressor.get(), kCompressorSlots);
    // For 900 bytes the limit is 2000, far above the input, so a buffer for Compress must be sized
    // by this call and not by the input's length.
    EXPECT_EQ(CallEntry<uint32_t>(compressor.get(), 5, 900u), 2000u) << "5 GetMaxCompressedSize";
    tHeld<cWQFile> file(new cWQFile("slots.bin"));
    // CopyFrom and SetPath each fill two entries, 22 and 23, 27 and 28, told apart by the argument
    // type alone. Their pins have to name the overload, or the two could be exchanged unnoticed.
    ExpectIdTable(file.get(), kWQIIDFile, file.get(), kFileSlots);
    // Compares the characters and not the addresses, as the text belongs to the file object.
    EXPECT_STREQ(CallEntry<const char*>(file.get(), 26), "slots.bin") << "26 GetPathText";
}

// cWQDirManager: its system table (0x6c) goes on with three operations; the
// cKXUnknown face (1) and the directory-manager interface (0xE0203660).
const tSlotPin<cWQDirManagerSystemInterface> kDirManagerSystemSlots[] = {
    TRAVONEL_SYSTEM_SLOTS(cWQDirManagerSystemInterface),
    TRAVONEL_SLOT(cWQDirManagerSystemInterface, 13, SetDataDirectory),
    TRAVONEL_SLOT(cWQDirManagerSystemInterface, 14, ResolveModulePaths),
    TRAVONEL_SLOT(cWQDirManagerSystemInterface, 15, CheckMediaDrive),
};

// A separate table beside the system one, so the numbers start again: 13 is ScanMediaDrives here
// and SetDataDirectory in the system table.
const tSlotPin<cWQDirManagerInterface> kDirManagerSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cWQDirManagerInterface),
    TRAVONEL_SLOT(cWQDirManagerInterface, 3, GetModuleDrive),
    TRAVONEL_SLOT(cWQDirManagerInterface, 4, GetModuleDirectory),
    TRAVONEL_SLOT(cWQDirManagerInterface, 5, GetModuleName),
    TRAVONEL_SLOT(cWQDirManagerInterface, 6, GetModuleExtension),
    TRAVONEL_SLOT(cWQDirManagerInterface, 7, GetDataDirectory),
    TRAVONEL_SLOT(cWQDirManagerInterface, 8, GetPlugInDirectory),
    TRAVONEL_SLOT(cWQDirManagerInterface, 9, GetMediaDrive),
    TRAVONEL_SLOT(cWQDirManagerInterface, 10, GetMediaAppDirectory),
    TRAVONEL_SLOT(cWQDirManagerInterface, 11, GetMediaDataDirectory),
    TRAVONEL_SLOT(cWQDirManagerInterface, 12, GetMediaPlugInDirectory),
    TRAVONEL_SLOT(cWQDirManagerInterface, 13, ScanMediaDrives),
    TRAVONEL_SLOT(cWQDirManagerInterface, 14, SetUseMediaSettings),
    TRAVONEL_SLOT(cWQDirManagerInterface, 15, SetMediaVolumeLabel),
    TRAVONEL_SLOT(cWQDirManagerInterface, 16, SetMediaMarkerFile),
};

// Asks for all three faces of the manager by id, including the cKXUnknown part, which not every
// system gives out.
TEST(FoundationTableSlots, DirManager)
{
    tHeld<cWQDirManager, cKXSystem> manager(new cWQDirManager);
    // The plain system id leads to the longer table here, so the manager's own list is used in
    // place of the shared one. Its first thirteen entries are the shared ones, so a caller that
    // knows only cKXSystem still finds them in place.
    ExpectIdTable(manager.get(), kKXIIDSystem, static_cast<cWQDirManagerSystemInterface*>(manager.get()),
                  kDirManagerSystemSlots);
    ExpectIdTable(manager.get(), kKXIIDUnknown, static_cast<cKXUnknown*>(manager.get()), kUnknownSlots);
    ExpectIdTable(manager.get(), kWQIIDDirManager, static_cast<cWQDirManagerInterface*>(manager.get()),
                  kDirManagerSlots);
}

// cWQLocaleMgr: its own table first (0x0054B7D5), the system part (0x6c)
// and the cKXUnknown part.
const tSlotPin<cWQLocaleMgr> kLocaleMgrSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cWQLocaleMgr),
    TRAVONEL_SLOT(cWQLocaleMgr, 3, Prepare),
    TRAVONEL_SLOT(cWQLocaleMgr, 4, Finish),
    TRAVONEL_SLOT(cWQLocaleMgr, 5, AddLanguage),
    TRAVONEL_SLOT(cWQLocaleMgr, 6, RemoveLanguage),
    TRAVONEL_SLOT(cWQLocaleMgr, 7, GetSystemLanguage),
    TRAVONEL_SLOT(cWQLocaleMgr, 8, GetLanguage),
    TRAVONEL_SLOT(cWQLocaleMgr, 9, ApplyLanguage),
    TRAVONEL_SLOT(cWQLocaleMgr, 10, IsLanguageAvailable),
    TRAVONEL_SLOT(cWQLocaleMgr, 11, GetUserLanguage),
    TRAVONEL_SLOT(cWQLocaleMgr, 12, GetLanguageName),
    TRAVONEL_SLOT(cWQLocaleMgr, 13, NextLanguage),
    TRAVONEL_SLOT(cWQLocaleMgr, 14, GetLanguageFolderName),
    TRAVONEL_SLOT(cWQLocaleMgr, 15, GetEnglishLanguageName),
    TRAVONEL_SLOT(cWQLocaleMgr, 16, GetNativeLanguageName),
    TRAVONEL_SLOT(cWQLocaleMgr, 17, FindLanguageByEnglishName),
    TRAVONEL_SLOT(cWQLocaleMgr, 18, FindLanguageByNativeName),
    TRAVONEL_SLOT(cWQLocaleMgr, 19, GetLanguageFolderName2),
    TRAVONEL_SLOT(cWQLocaleMgr, 20, GetEnglishLanguageName2),
    TRAVONEL_SLOT(cWQLocaleMgr, 21, GetNativeLanguageName2),
    TRAVONEL_SLOT(cWQLocaleMgr, 22, GetBaseLanguage),
    TRAVONEL_SLOT(cWQLocaleMgr, 23, GetLanguageCode),
    TRAVONEL_SLOT(cWQLocaleMgr, 24, FindLanguageByCode),
    TRAVONEL_SLOT(cWQLocaleMgr, 25, GetCountryCode),
    TRAVONEL_SLOT(cWQLocaleMgr, 26, FindCountryByCode),
    TRAVONEL_SLOT(cWQLocaleMgr, 27, GetCountry),
    TRAVONEL_SLOT(cWQLocaleMgr, 28, SetCountry),
    TRAVONEL_SLOT(cWQLocaleMgr, 29, GetCountryLanguage),
    TRAVONEL_SLOT(cWQLocaleMgr, 30, GetLanguageCountry),
    TRAVONEL_SLOT(cWQLocaleMgr, 31, ReservedA),
    TRAVONEL_SLOT(cWQLocaleMgr, 32, ReservedB),
    TRAVONEL_SLOT(cWQLocaleMgr, 33, GetCountryName),
    TRAVONEL_SLOT(cWQLocaleMgr, 34, GetCountryName2),
    TRAVONEL_SLOT(cWQLocaleMgr, 35, FindCountryByName),
    TRAVONEL_SLOT(cWQLocaleMgr, 36, FindCountryByName2),
    TRAVONEL_SLOT(cWQLocaleMgr, 37, GetLocale),
    TRAVONEL_SLOT(cWQLocaleMgr, 38, CreateLocale),
    TRAVONEL_SLOT(cWQLocaleMgr, 39, GetFactor),
    TRAVONEL_SLOT(cWQLocaleMgr, 40, ReservedC),
    TRAVONEL_SLOT(cWQLocaleMgr, 41, ConvertTwo),
    TRAVONEL_SLOT(cWQLocaleMgr, 42, ConvertOne),
    TRAVONEL_SLOT(cWQLocaleMgr, 43, ConvertTwoEx),
    TRAVONEL_SLOT(cWQLocaleMgr, 44, ConvertOneEx),
    TRAVONEL_SLOT(cWQLocaleMgr, 45, ListLanguageNames),
    TRAVONEL_SLOT(cWQLocaleMgr, 46, ListLanguages),
};

// cWQLocale (0x1054B7D5): the destructor before SetLanguage and SetCountry.
const tSlotPin<cWQLocale> kLocaleSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cWQLocale),
    TRAVONEL_SLOT(cWQLocale, 3, Prepare),
    TRAVONEL_SLOT(cWQLocale, 4, Finish),
    TRAVONEL_SLOT(cWQLocale, 5, GetDayName),
    TRAVONEL_SLOT(cWQLocale, 6, GetShortDayName),
    TRAVONEL_SLOT(cWQLocale, 7, GetMonthName),
    TRAVONEL_SLOT(cWQLocale, 8, GetShortMonthName),
    TRAVONEL_SLOT(cWQLocale, 9, FormatTime),
    TRAVONEL_SLOT(cWQLocale, 10, FormatDate),
    TRAVONEL_SLOT(cWQLocale, 11, GetCurrencySymbol),
    TRAVONEL_SLOT(cWQLocale, 12, IsCurrencySymbolFirst),
    TRAVONEL_SLOT(cWQLocale, 13, IsCurrencySymbolSpaced),
    TRAVONEL_SLOT(cWQLocale, 14, GetThousandsSeparator),
    TRAVONEL_SLOT(cWQLocale, 15, FormatCurrency),
    TRAVONEL_SLOT(cWQLocale, 16, FormatNumber),
    TRAVONEL_SLOT(cWQLocale, 17, ToLower),
    TRAVONEL_SLOT(cWQLocale, 18, LowerString),
    TRAVONEL_SLOT(cWQLocale, 19, ToUpper),
    TRAVONEL_SLOT(cWQLocale, 20, UpperString),
    TRAVONEL_SLOT(cWQLocale, 21, IsLower),
    TRAVONEL_SLOT(cWQLocale, 22, IsUpper),
    TRAVONEL_SLOT(cWQLocale, 23, IsAlpha),
    TRAVONEL_SLOT(cWQLocale, 24, IsDigit),
    TRAVONEL_SLOT(cWQLocale, 25, IsAlnum),
    TRAVONEL_SLOT(cWQLocale, 26, IsPrint),
    TRAVONEL_SLOT(cWQLocale, 27, ReservedA),
    TRAVONEL_SLOT(cWQLocale, 28, ReservedB),
    TRAVONEL_SLOT(cWQLocale, 29, IsPunct),
    TRAVONEL_SLOT(cWQLocale, 30, GetCodePage),
    TRAVONEL_SLOT(cWQLocale, 31, UsesCodePage),
    TRAVONEL_SLOT(cWQLocale, 32, IsNotEnglishUKOrJapanese),
    TRAVONEL_SLOT(cWQLocale, 33, HasCountry),
    TRAVONEL_SLOT(cWQLocale, 34, IsDoubleByteLanguage),
    TRAVONEL_SLOT(cWQLocale, 35, DoubleByteLanguageFlag),
    TRAVONEL_SLOT(cWQLocale, 36, IsCJKOrThai),
    TRAVONEL_SLOT(cWQLocale, 39, SetLanguage),
    TRAVONEL_SLOT(cWQLocale, 40, SetCountry),
};

// The manager's own table is at the start of the object, so its own id is checked without a cast.
// The locale is then tried by changing its language through the table.
TEST(FoundationTableSlots, LocaleMgrAndLocale)
{
    tHeld<cWQLocaleMgr, cKXSystem> manager(new cWQLocaleMgr);
    ExpectIdTable(manager.get(), kWQIIDLocaleMgr, manager.get(), kLocaleMgrSlots);
    ExpectIdTable(manager.get(), kKXIIDSystem, static_cast<cKXSystem*>(manager.get()), kSystemSlots);
    // No id gives the cKXUnknown part (1 is refused).
    EXPECT_EQ(Face(manager.get(), kKXIIDUnknown), nullptr);
    // The conversion to the base class is the one way left to reach this part, so its table is
    // checked from that pointer and not through an id.
    cKXUnknown* unknown = manager.get();
    ExpectTable(unknown, unknown, kUnknownSlots);
    // The reserved entry gives a value with all 32 bits set, not 0, and callers must not take it
    // for a usable number.
    EXPECT_EQ(CallEntry<uint32_t>(manager.get(), 31), 0xFFFFFFFFu) << "31 ReservedA";
    tHeld<cWQLocale> locale(new cWQLocale);
    ExpectIdTable(locale.get(), kWQIIDLocale, locale.get(), kLocaleSlots);
    // Entry 39 follows the destructor's 37 and 38. The next check depends on this call, since it
    // asks for an answer that belongs to language 3.
    CallEntry<void>(locale.get(), 39, 3u);  // SetLanguage
    EXPECT_FALSE(CallEntry<bool>(locale.get(), 12)) << "12 IsCurrencySymbolFirst, language 3";
}

// cKXMessageTarget (0x58D, what windows and handlers answer): DoMessage
// after the three, where the message server calls it.
class cTarget : public cKXMessageTarget {
public:
    // As with the point above, no id is answered and nothing is counted: the target lives on the
    // test's stack, so a Release must not delete it.
    bool QueryInterface(KXIID, void**) override { return false; }
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    // Returning true tells the caller that the message was taken. Only the type is copied out, so
    // nothing refers to the message after the call.
    bool DoMessage(const cKXMessage& message) override
    {
        mLastType = message.type;
        return true;
    }
    uint32_t mLastType = 0;
};

// Entry 3 is the one that matters to a sender, which has only this interface; an operation put in
// front of DoMessage would move it.
const tSlotPin<cKXMessageTarget> kMessageTargetSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cKXMessageTarget),
    TRAVONEL_SLOT(cKXMessageTarget, 3, DoMessage),
};

// Reads the table of the target through its interface part. No message is sent, so only the
// position of DoMessage is checked.
TEST(FoundationTableSlots, MessageTarget)
{
    cTarget target;
    ExpectTable(&target, static_cast<cKXMessageTarget*>(&target), kMessageTargetSlots);
}

}  // namespace
