/*
 * Implements the reference count behind framework objects, pairing each count change with a
 * KXCOMDirector call; Release deletes the object when the last reference goes, while DecRef only
 * lowers the count, stops at zero and never deletes.
 */
#include "foundation/unknown.h"

#include <cassert>

bool cKXUnknown::QueryInterface(KXIID iid, void** out)
{
    if (iid != kKXIIDUnknown)
        return false;
    *out = static_cast<cKXInterface*>(this);
    AddRef();
    return true;
}

uint32_t cKXUnknown::AddRef()
{
    KXCOMDirectorAddRef();
    return ++mRefCount;
}

uint32_t cKXUnknown::Release()
{
    assert(mRefCount > 0 && "Release on an object nobody holds");
    if (mRefCount == 1) {
        KXCOMDirectorRelease();
        delete this;
        return 0;
    }
    KXCOMDirectorRelease();
    return --mRefCount;
}

uint32_t cKXUnknown::DecRef()
{
    if (mRefCount > 0) {
        KXCOMDirectorRelease();
        --mRefCount;
    }
    return mRefCount;
}

uint32_t cKXUnknown::GetRefCount()
{
    return mRefCount;
}
