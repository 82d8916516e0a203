#pragma once
// Calls an operation through an interface's table by its slot number (1 is
// QueryInterface), the way code built apart from ours (a plug-in library)
// reaches it: the table pointer sits at the start of the interface, one
// plain function pointer per virtual operation, taking the interface pointer
// first. This is the Itanium C++ ABI of GCC and Clang; references travel as
// pointers. A virtual destructor takes two slots (complete and deleting).

#include <cstddef>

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

// The interface an object gives for an id, as a raw pointer (one reference
// added; null when the id is not answered).
template <class Object, class Id>
void* Face(Object* object, Id iid)
{
    void* out = nullptr;
    return object->QueryInterface(iid, &out) ? out : nullptr;
}

}  // namespace travonel_test
