/*
 * Counts the references of shared resources and drives a loader from a record to a finished
 * resource. A load reads the key from the record, has the subclass create an object for its type,
 * stores the key, fills the object and hands out the requested interface. Count changes, loads,
 * reads and writes all take the same re-entrant lock, so these steps can nest on one thread.
 */
#include "resources/resource.h"

#include "resources/store/db_record.h"
#include "resources/store/lock_guard.h"

cWQCriticalSection& KXGetResourceLock()
{
    // Built on the first call, so it is ready whenever the first resource needs it.
    static cWQCriticalSection lock;
    return lock;
}

bool cKXResource::QueryInterface(KXIID iid, void** out)
{
    if (iid != kKXIIDUnknown && iid != kKXIIDResource)
        return false;
    *out = this;
    // The caller receives a counted reference and must release it.
    AddRef();
    return true;
}

uint32_t cKXResource::AddRef()
{
    cKXLockGuard guard(&KXGetResourceLock());
    return ++mRefCount;
}

uint32_t cKXResource::Release()
{
    {
        cKXLockGuard guard(&KXGetResourceLock());
        if (mRefCount == 0)
            return 0;
        // The new count is returned while the guard still holds, and the block ends before the
        // delete so that this guard is gone by then.
        if (--mRefCount != 0)
            return mRefCount;
    }
    delete this;
    return 0;
}

uint32_t cKXResource::GetRefCount()
{
    cKXLockGuard guard(&KXGetResourceLock());
    return mRefCount;
}

bool cKXResourceLoader::QueryInterface(KXIID iid, void** out)
{
    if (iid == kKXIIDResourceLoader) {
        *out = this;
        AddRef();
        return true;
    }
    return cKXUnknown::QueryInterface(iid, out);
}

bool cKXResourceLoader::LoadResource(cKXInterface* record, KXIID iid, void** out)
{
    cKXLockGuard guard(&KXGetResourceLock());
    cKXDBRecord* typed = nullptr;
    if (!KXQuery(record, kKXIIDDBRecord, &typed))
        return false;
    // Copied by value because the key is reached through the record, whose reference is given back
    // on the next line.
    const cKXResKey key = *typed->GetKey();
    typed->Release();
    cKXResource* resource = nullptr;
    if (!CreateResourceObject(key.type, kKXIIDResource, reinterpret_cast<void**>(&resource)) || resource == nullptr)
        return false;
    *resource->GetKey() = key;
    // The key is set before the read, so DoReadResource can consult it. On success the count goes
    // from 1 to 2 with the query and back to 1 below; after a failure the release takes it from 1
    // to 0 and destroys the object.
    bool ok = ReadResource(resource, record) && resource->QueryInterface(iid, out);
    // The creation reference: on success the caller keeps the query's one.
    resource->Release();
    return ok;
}

bool cKXResourceLoader::ReadResource(cKXResource* resource, cKXInterface* record)
{
    cKXLockGuard guard(&KXGetResourceLock());
    cKXDBRecord* typed = nullptr;
    if (resource == nullptr || !KXQuery(record, kKXIIDDBRecord, &typed))
        return false;
    bool ok = DoReadResource(resource, typed);
    // The typed reference lasts only for the call above.
    typed->Release();
    return ok;
}

bool cKXResourceLoader::WriteResource(cKXResource* resource, cKXInterface* record)
{
    cKXLockGuard guard(&KXGetResourceLock());
    cKXDBRecord* typed = nullptr;
    if (resource == nullptr || !KXQuery(record, kKXIIDDBRecord, &typed))
        return false;
    bool ok = DoWriteResource(resource, typed);
    typed->Release();
    return ok;
}
