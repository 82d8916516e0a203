#pragma once
// Calls an operation through an interface's table by its slot number (1 is
// QueryInterface), the way code built apart from ours (a plug-in library)
// reaches it: the table pointer sits at the start of the interface, one
// plain function pointer per virtual operation, taking the interface pointer
// first. This is the Itanium C++ ABI of GCC and Clang; references travel as
// pointers. A virtual destructor takes two slots (complete and deleting).
//
// The pin tables below count as the design's tables do instead: entry 0 is
// QueryInterface.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#if !defined(__GNUC__)
#error "table slots are read the Itanium C++ ABI way"
#endif

namespace travonel_test {

template <class R, class... Args>
R CallSlot(void* face, size_t slot, Args... args)
{
    using Entry = R (*)(void*, Args...);
    Entry const* table = *static_cast<Entry const* const*>(face);
    return table[slot - 1](face, args...);
}

// CallSlot counted from 0 (QueryInterface), as the design's tables are.
template <class R, class... Args>
R CallEntry(void* face, size_t entry, Args... args)
{
    return CallSlot<R>(face, entry + 1, args...);
}

// The interface an object gives for an id, as a raw pointer (one reference
// added; null when the id is not answered).
template <class Object, class Id>
void* Face(Object* object, Id iid)
{
    void* out = nullptr;
    return object->QueryInterface(iid, &out) ? out : nullptr;
}

// Entry `entry` (0 is QueryInterface) of the table of face.
inline const void* TableEntry(const void* face, size_t entry)
{
    const void* const* table = *static_cast<const void* const* const*>(face);
    return table[entry];
}

// The table entry a call of the virtual operation `op` on `object` goes
// through, whatever its slot (null for a plain function). Read from the
// member pointer: the table offset + 1 and the this adjustment (ARM keeps
// the virtual flag in the adjustment instead).
template <class Object, class Class, class Member>
const void* EntryOf(Object* object, Member Class::*op)
{
    Class* declaring = object;
    struct {
        uintptr_t ptr;
        ptrdiff_t adj;
    } raw;
    static_assert(sizeof raw == sizeof op, "a member function pointer");
    std::memcpy(&raw, &op, sizeof raw);
#if defined(__arm__) || defined(__aarch64__)
    const bool isVirtual = (raw.adj & 1) != 0;
    const ptrdiff_t adjust = raw.adj >> 1;
    const uintptr_t offset = raw.ptr;
#else
    const bool isVirtual = (raw.ptr & 1) != 0;
    const ptrdiff_t adjust = raw.adj;
    const uintptr_t offset = raw.ptr - 1;
#endif
    if (!isVirtual)
        return nullptr;
    const char* self = reinterpret_cast<const char*>(declaring) + adjust;
    return TableEntry(self, offset / sizeof(void*));
}

// One pinned entry of an interface's table: where the design puts the
// operation and the entry the compiler gives the operation's name in the
// interface's class. Write them with TRAVONEL_SLOT.
template <class Interface>
struct tSlotPin {
    size_t entry;
    const char* operation;
    const void* (*reached)(Interface* face);
};

// The pin of operation `op` of `Interface` at `entry`.
#define TRAVONEL_SLOT(Interface, entry, op) \
    TRAVONEL_SLOT_OF(Interface, entry, op, decltype(&Interface::op))
// The same for an overloaded name: Type is the member pointer's type.
#define TRAVONEL_SLOT_OF(Interface, entry, op, Type)                                    \
    travonel_test::tSlotPin<Interface>                                                  \
    {                                                                                   \
        entry, #op, [](Interface* face) {                                               \
            return travonel_test::EntryOf(face, static_cast<Type>(&Interface::op));     \
        }                                                                               \
    }

// The three entries every interface starts with, on Face.
#define TRAVONEL_INTERFACE_SLOTS(Face) \
    TRAVONEL_SLOT(Face, 0, QueryInterface), TRAVONEL_SLOT(Face, 1, AddRef), TRAVONEL_SLOT(Face, 2, Release)
// The thirteen entries a system table starts with (0x6c), on Face.
#define TRAVONEL_SYSTEM_SLOTS(Face)                                                                         \
    TRAVONEL_INTERFACE_SLOTS(Face), TRAVONEL_SLOT(Face, 3, GetServiceID), TRAVONEL_SLOT(Face, 4, SetServiceID), \
        TRAVONEL_SLOT(Face, 5, GetPriority), TRAVONEL_SLOT(Face, 6, IsRunning),                             \
        TRAVONEL_SLOT(Face, 7, SetRunning), TRAVONEL_SLOT(Face, 8, Init), TRAVONEL_SLOT(Face, 9, Shutdown),      \
        TRAVONEL_SLOT(Face, 10, OnSlowTick), TRAVONEL_SLOT(Face, 11, OnTick), TRAVONEL_SLOT(Face, 12, Install)

// Checks that the pointer an id handed out is the interface `face` and that
// each pinned entry of its table holds the operation pinned there.
template <class Interface, size_t N>
void ExpectTable(const void* handedOut, Interface* face, const tSlotPin<Interface> (&pins)[N])
{
    ASSERT_EQ(handedOut, static_cast<const void*>(face)) << "the id hands out another object";
    for (const tSlotPin<Interface>& pin : pins)
        EXPECT_EQ(TableEntry(handedOut, pin.entry), pin.reached(face))
            << "entry " << pin.entry << " is not " << pin.operation;
}

// ExpectTable on the face the id gives object; the reference the query
// added is given back, the face returned for calls through it.
template <class Object, class Id, class Interface, size_t N>
void* ExpectFaceTable(Object* object, Id iid, Interface* face, const tSlotPin<Interface> (&pins)[N])
{
    void* handedOut = Face(object, iid);
    ExpectTable(handedOut, face, pins);
    if (handedOut != nullptr)
        object->Release();
    return handedOut;
}

}  // namespace travonel_test

// Tables more than one library's objects give, on Face: cKXUnknown's (id 1;
// its destructor takes 3 and 4), cKXFrameWorkHook's (0x3FA40BF) and
// cKXCOMDirector's (0xA21EE941; its destructor takes 15 and 16).
#define TRAVONEL_UNKNOWN_SLOTS(Face) \
    TRAVONEL_INTERFACE_SLOTS(Face), TRAVONEL_SLOT(Face, 5, DecRef), TRAVONEL_SLOT(Face, 6, GetRefCount)
#define TRAVONEL_FRAMEWORK_HOOK_SLOTS(Face)                                                                   \
    TRAVONEL_INTERFACE_SLOTS(Face), TRAVONEL_SLOT(Face, 3, OnStartBegin), TRAVONEL_SLOT(Face, 4, OnCoreStarted), \
        TRAVONEL_SLOT(Face, 5, OnStartDone), TRAVONEL_SLOT(Face, 6, OnShutdownBegin),                          \
        TRAVONEL_SLOT(Face, 7, OnCoreStopping), TRAVONEL_SLOT(Face, 8, OnShutdownDone),                         \
        TRAVONEL_SLOT(Face, 9, AbortiveQuit), TRAVONEL_SLOT(Face, 10, OnInstallDone)
#define TRAVONEL_COM_DIRECTOR_SLOTS(Face)                                                                       \
    TRAVONEL_INTERFACE_SLOTS(Face), TRAVONEL_SLOT(Face, 3, InitializeCOM), TRAVONEL_SLOT(Face, 4, InitModule),     \
        TRAVONEL_SLOT(Face, 5, EnumClassObjects), TRAVONEL_SLOT(Face, 6, GetClassObject),                        \
        TRAVONEL_SLOT(Face, 7, CanUnloadNow), TRAVONEL_SLOT(Face, 8, ReservedCall8),                             \
        TRAVONEL_SLOT(Face, 9, GetRefCount), TRAVONEL_SLOT(Face, 10, DecRef), TRAVONEL_SLOT(Face, 11, GetFrameWork), \
        TRAVONEL_SLOT(Face, 12, GetCOMLibrary), TRAVONEL_SLOT(Face, 13, GetDirectorID),                          \
        TRAVONEL_SLOT(Face, 14, GetPath), TRAVONEL_SLOT(Face, 17, RegisterURLs), TRAVONEL_SLOT(Face, 18, AddDirector)

namespace travonel_test {

// An object with one reference held for the holder's life; Counted names
// the base whose AddRef and Release count it.
template <class Object, class Counted = Object>
class tHeld {
public:
    explicit tHeld(Object* object) : mObject(object) { static_cast<Counted*>(mObject)->AddRef(); }
    ~tHeld() { static_cast<Counted*>(mObject)->Release(); }
    tHeld(const tHeld&) = delete;
    tHeld& operator=(const tHeld&) = delete;
    Object* get() const { return mObject; }
    Object* operator->() const { return mObject; }

private:
    Object* mObject;
};

// ExpectTable on the face iid gives object, the reference the query added
// given back through that face (for objects whose Release has several bases).
template <class Object, class Id, class Interface, size_t N>
void ExpectIdTable(Object* object, Id iid, Interface* face, const tSlotPin<Interface> (&pins)[N])
{
    void* handedOut = Face(object, iid);
    ExpectTable(handedOut, face, pins);
    if (handedOut != nullptr)
        static_cast<Interface*>(handedOut)->Release();
}

}  // namespace travonel_test
