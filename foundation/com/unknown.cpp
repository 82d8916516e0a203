/*
 * Keeps an object's reference count and moves the COM director's count along with it.
 */
#include "foundation/com/unknown.h"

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
    KXCOMDirectorRelease();
    // Kept in a local because the member is gone once the object is deleted.
    const uint32_t count = --mRefCount;
    if (count == 0)
        delete this;
    return count;
}

uint32_t cKXUnknown::DecRef()
{
    uint32_t count = mRefCount.load();
    while (count > 0) {
        // A failed exchange reloads count, so the loop retries with the current value and stops at
        // zero instead of wrapping.
        if (mRefCount.compare_exchange_weak(count, count - 1)) {
            KXCOMDirectorRelease();
            return count - 1;
        }
    }
    return 0;
}

uint32_t cKXUnknown::GetRefCount()
{
    return mRefCount;
}
