#pragma once
// cKXUnknown: the reference-counted base of framework objects.

#include <atomic>

#include "foundation/com/interface.h"

// The program's own module lock (the lock count of its COM director).
uint32_t KXCOMDirectorAddRef();
uint32_t KXCOMDirectorRelease();

class cKXUnknown : public cKXInterface {
public:
    cKXUnknown() = default;
    cKXUnknown(const cKXUnknown&) = delete;
    cKXUnknown& operator=(const cKXUnknown&) = delete;

    // Id 1 gives the object itself (a cKXInterface*).
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    // The last reference deletes the object.
    uint32_t Release() override;
    virtual ~cKXUnknown() = default;
    // Counts down without ever deleting.
    virtual uint32_t DecRef();
    virtual uint32_t GetRefCount();

protected:
    // Atomic: timer callbacks hold and drop references on the timer thread.
    std::atomic<uint32_t> mRefCount{0};
};
