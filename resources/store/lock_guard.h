#pragma once
// cKXLockGuard: enters a lock for one scope and leaves it on every way out,
// an exception included.

#include "foundation/runtime/threads.h"

class cKXLockGuard {
public:
    explicit cKXLockGuard(cWQCriticalSection* section) : mSection(section) { mSection->Enter(); }
    explicit cKXLockGuard(cWQLock* lock) : cKXLockGuard(&lock->mCriticalSection) {}
    ~cKXLockGuard() { mSection->Leave(); }
    cKXLockGuard(const cKXLockGuard&) = delete;
    cKXLockGuard& operator=(const cKXLockGuard&) = delete;

private:
    cWQCriticalSection* mSection;
};
