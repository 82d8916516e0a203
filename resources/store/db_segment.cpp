/*
 * Supplies what the segment classes share: identity, reference counting and the locked public
 * operations. Each record operation takes the segment's lock, calls its Do body in the derived
 * class and holds the lock until that body's answer is known. The count changes through
 * WQLockedAdd, outside that lock.
 */
#include "resources/store/db_segment.h"

#include "resources/store/lock_guard.h"

namespace {

int32_t* LockedWord(uint32_t* count)
{
    return reinterpret_cast<int32_t*>(count);
}

}  // namespace

bool cKXDBSegment::QueryInterface(KXIID iid, void** out)
{
    if (iid != kKXIIDDBSegment && iid != kKXIIDUnknown)
        return false;
    // Both ids give the segment; its cKXInterface is the segment's own table.
    *out = static_cast<cKXDBSegment*>(this);
    AddRef();
    return true;
}

uint32_t cKXDBSegment::AddRef()
{
    WQLockedAdd(LockedWord(&mRefCount), 1);
    return mRefCount;
}

uint32_t cKXDBSegment::Release()
{
    // A segment starts at 0, so a Release without an earlier AddRef destroys it too. Nothing may
    // touch a member after the destructor call, hence the literal 0.
    if (mRefCount <= 1) {
        DeletingDestructor(1);
        return 0;
    }
    WQLockedAdd(LockedWord(&mRefCount), -1);
    return mRefCount;
}

bool cKXDBSegment::OpenRecord(const cKXResKey* key, cKXInterface** out)
{
    cKXLockGuard guard(this);
    return DoOpenRecord(key, out);
}

bool cKXDBSegment::CloseRecord(cKXInterface** record)
{
    cKXLockGuard guard(this);
    return DoCloseRecord(record);
}

bool cKXDBSegment::AbortRecord(cKXInterface** record)
{
    cKXLockGuard guard(this);
    return DoAbortRecord(record);
}

bool cKXDBSegment::RecordExists(const cKXResKey* key)
{
    cKXLockGuard guard(this);
    return DoRecordExists(key);
}

bool cKXDBSegment::CreateRecord(const cKXResKey* key, cKXInterface** out)
{
    cKXLockGuard guard(this);
    return DoCreateRecord(key, out);
}

bool cKXDBSegment::OpenRecordForUpdate(const cKXResKey* key, cKXInterface** out)
{
    cKXLockGuard guard(this);
    return DoOpenRecordForUpdate(key, out);
}

bool cKXDBSegment::DeleteRecord(const cKXResKey* key)
{
    cKXLockGuard guard(this);
    return DoDeleteRecord(key);
}
