#pragma once
// cKXDestroyAs: the deleting destructor of an object as one entry of a
// part's table, for objects whose classes have no virtual destructor.
//
// The compiler gives a class two destructor entries in its first table as
// soon as any base has a virtual destructor; where derived classes go on
// with that table (the segment and record tables), those entries would sit
// between the base's slots and theirs. So the part that carries the
// deleting destructor (a segment's lock, a record's base) keeps this
// instead, and each class of the object names its own type in its
// constructor (the most derived one runs last): the entry then destroys the
// object as what it is.

#include <cstdint>
#include <cstdlib>
#include <typeinfo>

template <class Part>
class cKXDestroyAs {
public:
    // Bit 0 of flags frees the memory too. An object whose class did not
    // name itself is a fault of the program, which stops rather than
    // destroying it as something else.
    void Destroy(Part* part, uint32_t flags) const
    {
        if (mFunction == nullptr || typeid(*part) != *mType)
            std::abort();
        mFunction(part, flags);
    }
    template <class Object>
    void Set()
    {
        mFunction = &DestroyObject<Object>;
        mType = &typeid(Object);
    }

private:
    template <class Object>
    static void DestroyObject(Part* part, uint32_t flags)
    {
        Object* object = static_cast<Object*>(part);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdelete-non-virtual-dtor"
        if (flags & 1)
            delete object;
        else
            object->~Object();
#pragma GCC diagnostic pop
    }

    void (*mFunction)(Part*, uint32_t) = nullptr;
    const std::type_info* mType = nullptr;
};
