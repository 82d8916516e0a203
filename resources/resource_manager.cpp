/*
 * Resolves a resource key to a live object by way of three shared containers: the cache, the
 * loaders and the ordered segment list. On a cache miss, the type part of the key picks a loader,
 * the first segment that holds the key opens the record, and the loader turns that record into an
 * object, through link records if need be. Saving runs the other way, from the object through its
 * loader into a segment the caller names. The containers own references, so objects live until
 * they are discarded, purged or shut down. Loaders must be registered before resources of their
 * type can be loaded, created or saved.
 */
#include "resources/resource_manager.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <iterator>
#include <vector>

#include "foundation/com/com_director.h"
#include "foundation/com/com_library.h"
#include "platform/debug_output.h"
#include "resources/store/db_record.h"
#include "resources/store/lock_guard.h"

// Moves only while purging is enabled, and goes back to 0 when a sweep falls due in OnSlowTick.
int32_t cKXResourceManager::sSlowTickCount = 0;

// FollowLink asks this before it makes an object, because the class id it holds was read from
// record data.
bool KXIsLinkSegmentClass(uint32_t clsid)
{
    // The QIFF, indexed-file, directory and packed segment classes.
    for (uint32_t known : {0x00199925u, 0x80C381D7u, 0xA079CE1Bu, 0x835F62CFu})
        if (known == clsid)
            return true;
    return false;
}

namespace {

// Ends a record that was opened but is not to be kept.
void Abort(cKXDBSegment* segment, cKXInterface*& record)
{
    // Callers come here after failed opens as well as failed closes, so there may be no record to
    // end.
    if (record != nullptr)
        segment->AbortRecord(&record);
    // Cleared whatever AbortRecord did to the pointer, so that the caller's variable can't lead to
    // the ended record.
    record = nullptr;
}

}  // namespace

cKXResourceManager::cKXResourceManager() : cKXSystem(kKXSIDResourceManager, kKXResourceManagerPriority) {}

// After an earlier Shutdown the three containers are empty and nothing is left to do. Called from
// a destructor, Shutdown resolves to this class's version, even for a derived object.
cKXResourceManager::~cKXResourceManager()
{
    // An owner that never stopped the manager still gets every reference
    // it holds released.
    if (!mCache.empty() || !mLoaders.empty() || !mSegments.empty())
        Shutdown();
}

bool cKXResourceManager::QueryInterface(KXIID iid, void** out)
{
    // The cast matters: the manager interface is a second base with its own address inside the
    // object, and a caller reading the void pointer back needs exactly that address.
    if (iid == kKXIIDResourceManager) {
        *out = static_cast<cKXResourceManagerInterface*>(this);
        AddRef();
        return true;
    }
    return cKXSystem::QueryInterface(iid, out);
}

// ---- lookups and loads -----------------------------------------------------------

bool cKXResourceManager::GetResource(const cKXResKey* key, KXIID iid, void** out)
{
    if (key == nullptr || out == nullptr)
        return false;
    // Held across the load as well as the lookup, so two threads that miss on the same key can't
    // both load it and end up with two objects. The lock is re-entrant, so a loader may ask for
    // further resources on the same thread.
    cKXLockGuard cache(&mCacheLock);
    cKXResource* resource = nullptr;
    if (auto it = mCache.find(*key); it != mCache.end() && it->second != nullptr) {
        resource = it->second;
    } else {
        if (!LoadFromSegments(key, kKXIIDResource, reinterpret_cast<void**>(&resource)))
            return false;
        // Stored before the interface is asked for, so the object stays cached even if it turns
        // out not to have the wanted one and the call returns false.
        mCache[*key] = resource;  // keeps the load's reference
    }
    return resource->QueryInterface(iid, out);
}

// Needs a loader for the type before it looks at segments at all. Only the first segment that
// holds the key is tried: if the load fails there, later segments with the same key are not
// consulted.
bool cKXResourceManager::LoadFromSegments(const cKXResKey* key, KXIID iid, void** out)
{
    cKXResourceLoader* loader = nullptr;
    if (!GetLoaderForKey(key, &loader))
        return false;
    cKXDBSegment* segment = nullptr;
    bool ok = false;
    // The segment comes back with a reference of its own, so it outlives a RemoveSegment on
    // another thread while the load runs without the segment lock.
    if (FindSegmentForKey(key, &segment)) {
        ok = LoadFromSegment(key, loader, segment, iid, out, 0);
        segment->Release();
    }
    loader->Release();
    return ok;
}

bool cKXResourceManager::LoadFromSegment(const cKXResKey* key, cKXResourceLoader* loader, cKXDBSegment* segment,
                                         KXIID iid, void** out, uint32_t linkDepth)
{
    cKXInterface* record = nullptr;
    if (!segment->OpenRecord(key, &record) || record == nullptr) {
        Abort(segment, record);
        return false;
    }
    // A second reference to the same record, seen through its record interface. It is dropped on
    // both branches below before the record is closed or aborted.
    cKXDBRecord* typed = nullptr;
    if (!KXQuery(record, kKXIIDDBRecord, &typed)) {
        Abort(segment, record);
        return false;
    }
    // A copy, since the key is still needed after the typed reference is gone and the record has
    // been handed on.
    const cKXResKey recordKey = *typed->GetKey();
    if (recordKey.type == kKXResTypeSegmentLink) {
        uint32_t segmentClass = 0;
        cWQString path;
        // The order is the record's layout: class id first, then path. The result is checked only
        // after the release, so a short or bad record doesn't keep the reference.
        bool read = typed->ReadU32(&segmentClass) && typed->ReadString(path);
        typed->Release();
        if (!read) {
            Abort(segment, record);
            return false;
        }
        return FollowLink(key, loader, segment, record, segmentClass, path, iid, out, linkDepth);
    }
    typed->Release();

    cKXResource* resource = nullptr;
    if (!loader->LoadResource(record, kKXIIDResource, reinterpret_cast<void**>(&resource))) {
        Abort(segment, record);
        return false;
    }
    *resource->GetKey() = recordKey;
    // Closed before the caller's reference is made, so a failed close hands
    // out nothing; a segment that kept the record after a failed close gets
    // it aborted.
    bool ok = segment->CloseRecord(&record);
    if (!ok)
        Abort(segment, record);
    ok = ok && resource->QueryInterface(iid, out);
    // Gives up the load's reference. On success the caller's one from QueryInterface remains;
    // after a failed close or an interface the object lacks, nothing was handed out.
    resource->Release();
    return ok;
}

bool cKXResourceManager::FollowLink(const cKXResKey* key, cKXResourceLoader* loader, cKXDBSegment* linkSegment,
                                    cKXInterface* linkRecord, uint32_t segmentClass, const cWQString& path, KXIID iid,
                                    void** out, uint32_t linkDepth)
{
    // Only segment classes, and never an endless chain: a link to itself or
    // a ring of links stops here.
    cKXCOMLibrary* library = KXGetCOMLibrary();
    cKXDBSegment* target = nullptr;
    // The depth is 0 for the segment found by key and grows by one per link. The eighth link is
    // followed at depth 7 and its target read at depth 8; a link found there is refused. The tests
    // run left to right, so no object is made for a refused class or depth.
    if (linkDepth >= kKXMaxSegmentLinkDepth || !KXIsLinkSegmentClass(segmentClass) || library == nullptr ||
        !library->GetClassObject(KXCLSID{segmentClass}, kKXIIDDBSegment, reinterpret_cast<void**>(&target)) ||
        target == nullptr) {
        Abort(linkSegment, linkRecord);
        return false;
    }
    // The target is set up with the group of the wanted key and the path from the link record.
    if (!target->Init(key->group, path, false)) {
        target->Release();
        Abort(linkSegment, linkRecord);
        return false;
    }
    // The link has served its purpose once the target is set up, so its record is closed first and
    // doesn't stay open during the nested load.
    bool ok = linkSegment->CloseRecord(&linkRecord);
    if (!ok)
        Abort(linkSegment, linkRecord);
    // The same key and loader are used again: a link changes where the record is looked for, not
    // which record is wanted.
    ok = ok && LoadFromSegment(key, loader, target, iid, out, linkDepth + 1);
    // The target belongs to this call and never joins mSegments, so it is shut down here whether
    // or not the load worked. A loader must therefore have taken what it needs from the record by
    // the time it returns.
    target->Shutdown();
    target->Release();
    return ok;
}

// Neither reads nor fills the cache, so two calls with one key load twice, even while a cached
// object exists for it.
bool cKXResourceManager::LoadResourceUncached(const cKXResKey* key, KXIID iid, void** out)
{
    if (key == nullptr || out == nullptr)
        return false;
    cKXResource* resource = nullptr;
    if (!LoadFromSegments(key, kKXIIDResource, reinterpret_cast<void**>(&resource)))
        return false;
    bool ok = resource->QueryInterface(iid, out);
    resource->Release();
    return ok;
}

// ---- creation and discarding -----------------------------------------------------

bool cKXResourceManager::CreateResource(const cKXResKey* key, KXIID iid, void** out)
{
    if (key == nullptr || out == nullptr)
        return false;
    cKXResourceLoader* loader = nullptr;
    if (!GetLoaderForKey(key, &loader))
        return false;
    cKXResource* resource = nullptr;
    bool made = loader->CreateResourceObject(key->type, kKXIIDResource, reinterpret_cast<void**>(&resource)) &&
                resource != nullptr;
    loader->Release();
    if (!made)
        return false;
    *resource->GetKey() = *key;
    bool ok = false;
    {
        cKXLockGuard cache(&mCacheLock);
        auto it = mCache.find(*key);
        if (it == mCache.end() || it->second == nullptr) {
            ok = resource->QueryInterface(iid, out);
            if (ok) {
                // One reference for the cache. With the caller's from QueryInterface and the one
                // from creation that makes three, and the Release below takes back the last of
                // these.
                resource->AddRef();
                mCache[*key] = resource;
            }
        }
    }
    resource->Release();
    return ok;
}

bool cKXResourceManager::CreateUniqueResource(uint32_t type, KXIID iid, void** out)
{
    cKXResKey key;
    key.type = type;
    {
        cKXLockGuard counter(&mCounterLock);
        // The first call gets 70000, the next 70001. A number is spent even if the creation then
        // fails, so gaps can occur. The counter lock ends with this block and is not held while
        // CreateResource takes the cache lock.
        key.instance = mNextUniqueInstance++;
        key.group = mUniqueGroup;
    }
    return CreateResource(&key, iid, out);
}

// Holders of the old object keep it, but the next GetResource for the key loads a new one, so two
// objects for one key can exist for a while.
bool cKXResourceManager::DiscardResource(const cKXResKey* key)
{
    if (key == nullptr)
        return true;
    cKXLockGuard cache(&mCacheLock);
    auto it = mCache.find(*key);
    if (it == mCache.end())
        return true;
    cKXResource* resource = it->second;
    // The entry goes before the release, so a destructor that calls back into the manager doesn't
    // find a pointer to the dying object.
    mCache.erase(it);
    if (resource != nullptr)
        resource->Release();
    return true;
}

// ---- saving ------------------------------------------------------------------------

bool cKXResourceManager::SaveResource(const cKXResKey* key, cKXDBSegment* segment)
{
    if (key == nullptr || segment == nullptr)
        return false;
    cKXResource* resource = nullptr;
    // A key that isn't cached is first loaded from the listed segments and stays cached
    // afterwards, so saving can also copy a record from a listed segment to the given one.
    if (!GetResource(key, kKXIIDResource, reinterpret_cast<void**>(&resource)))
        return false;
    bool ok = false;
    cKXInterface* record = nullptr;
    bool opened = segment->RecordExists(key) ? segment->CreateRecord(key, &record)
                                             : segment->OpenRecordForUpdate(key, &record);
    if (!opened || record == nullptr) {
        Abort(segment, record);
    } else {
        cKXResourceLoader* loader = nullptr;
        if (!GetLoaderForResource(resource, &loader)) {
            Abort(segment, record);
        } else {
            // The record is closed only after a complete write; if either step fails it is aborted
            // instead.
            ok = loader->WriteResource(resource, record) && segment->CloseRecord(&record);
            if (!ok)
                Abort(segment, record);
            loader->Release();
        }
    }
    resource->Release();
    return ok;
}

// The result is true only if every key was saved, which includes an empty list. Keys saved before
// or after a failure stay saved.
bool cKXResourceManager::SaveResources(cKXResKeyList* keys, cKXDBSegment* segment)
{
    if (keys == nullptr)
        return false;
    bool all = true;
    const uint32_t count = keys->GetCount();
    for (uint32_t i = 0; i < count; ++i) {
        const cKXResKey key = *keys->GetKeyAt(i);
        if (!SaveResource(&key, segment))
            all = false;
    }
    return all;
}

// ---- key queries -----------------------------------------------------------------

bool cKXResourceManager::NewKeyList(cKXResKeyList** out)
{
    if (out == nullptr)
        return false;
    cKXCOMLibrary* library = KXGetCOMLibrary();
    if (library != nullptr && library->GetClassObject(kKXCLSIDResKeyList, kKXIIDResKeyList, reinterpret_cast<void**>(out)))
        return true;
    // No module registers the class: the list is a plain object.
    cKXResKeyList* list = new cKXResKeyList;
    list->AddRef();
    *out = list;
    return true;
}

// Asks the segments, not the cache: a resource that was only created in memory and never saved
// gives false.
bool cKXResourceManager::RecordExists(const cKXResKey* key)
{
    if (key == nullptr)
        return false;
    cKXLockGuard segments(&mSegmentLock);
    return std::any_of(mSegments.begin(), mSegments.end(),
                       [key](cKXDBSegment* segment) { return segment->RecordExists(key); });
}

// A snapshot in the map's key order; later changes to the cache don't reach the list.
bool cKXResourceManager::GetCachedKeys(cKXResKeyList** out)
{
    if (!NewKeyList(out))
        return false;
    cKXLockGuard cache(&mCacheLock);
    for (const auto& entry : mCache)
        (*out)->AddKey(&entry.first);
    return true;
}

bool cKXResourceManager::GetCachedKeysOfType(cKXResKeyList** out, uint32_t type)
{
    if (!NewKeyList(out))
        return false;
    cKXLockGuard cache(&mCacheLock);
    for (const auto& entry : mCache)
        if (entry.first.type == type)
            (*out)->AddKey(&entry.first);
    return true;
}

// Each segment fills a scratch list with its keys and the type is filtered here. A key present in
// two segments is passed to AddKey twice.
bool cKXResourceManager::GetRecordKeys(cKXResKeyList** out, uint32_t type)
{
    if (!NewKeyList(out))
        return false;
    cKXLockGuard segments(&mSegmentLock);
    for (cKXDBSegment* segment : mSegments) {
        cKXResKeyList* keys = nullptr;
        if (!NewKeyList(&keys))
            return false;
        segment->GetRecordKeys(keys);
        const uint32_t count = keys->GetCount();
        for (uint32_t i = 0; i < count; ++i) {
            const cKXResKey* key = keys->GetKeyAt(i);
            if (key->type == type)
                (*out)->AddKey(key);
        }
        keys->Release();
    }
    return true;
}

// ---- loaders ---------------------------------------------------------------------

bool cKXResourceManager::RegisterLoader(KXCLSID loaderClass, uint32_t type)
{
    cKXCOMLibrary* library = KXGetCOMLibrary();
    cKXResourceLoader* loader = nullptr;
    if (library == nullptr ||
        !library->GetClassObject(loaderClass, kKXIIDResourceLoader, reinterpret_cast<void**>(&loader)) ||
        loader == nullptr)
        return false;
    cKXLockGuard loaders(&mLoaderLock);
    // Equal keys go after the earlier ones, so the earliest stays first.
    mLoaders.emplace(KXValue(loaderClass), loader);
    mLoaderClasses.emplace(type, KXValue(loaderClass));
    return true;
}

bool cKXResourceManager::UnregisterLoader(KXCLSID loaderClass)
{
    cKXLockGuard loaders(&mLoaderLock);
    // Finds the earliest loader of the class, where find could return any of several equal keys.
    // One call removes one registration, and a second loader of the same class then takes its
    // place.
    auto it = mLoaders.lower_bound(KXValue(loaderClass));
    if (it == mLoaders.end() || it->first != KXValue(loaderClass))
        return false;
    cKXResourceLoader* loader = it->second;
    mLoaders.erase(it);
    loader->Release();
    return true;
}

// Goes in two steps, from type to class id and from class id to loader. If a type was registered
// with class A and later with class B, A is used. On failure out is left untouched.
bool cKXResourceManager::GetLoader(uint32_t type, cKXResourceLoader** out)
{
    if (out == nullptr)
        return false;
    cKXLockGuard loaders(&mLoaderLock);
    auto entry = mLoaderClasses.lower_bound(type);
    if (entry == mLoaderClasses.end() || entry->first != type)
        return false;
    auto it = mLoaders.lower_bound(entry->second);
    if (it == mLoaders.end() || it->first != entry->second)
        return false;
    it->second->AddRef();
    *out = it->second;
    return true;
}

bool cKXResourceManager::GetLoaderForKey(const cKXResKey* key, cKXResourceLoader** out)
{
    return key != nullptr && GetLoader(key->type, out);
}

bool cKXResourceManager::GetLoaderForResource(cKXResource* resource, cKXResourceLoader** out)
{
    return resource != nullptr && GetLoader(*resource->GetType(), out);
}

// Counts loader objects, not classes or types: a class registered twice counts as 2.
uint32_t cKXResourceManager::GetLoaderCount()
{
    cKXLockGuard loaders(&mLoaderLock);
    return static_cast<uint32_t>(mLoaders.size());
}

// The index follows ascending class ids rather than the order of registration, so registering or
// unregistering a loader can shift it.
cKXResourceLoader* cKXResourceManager::GetLoaderAt(uint32_t index)
{
    cKXLockGuard loaders(&mLoaderLock);
    if (index >= mLoaders.size())
        return nullptr;
    return std::next(mLoaders.begin(), index)->second;
}

// ---- segments --------------------------------------------------------------------

bool cKXResourceManager::AddSegmentAt(cKXDBSegment* segment, bool front)
{
    if (segment == nullptr)
        return false;
    cKXLockGuard segments(&mSegmentLock);
    // The new reference first: the list's old one may be the last.
    segment->AddRef();
    RemoveSegment(segment);
    if (front)
        mSegments.push_front(segment);
    else
        mSegments.push_back(segment);
    return true;
}

bool cKXResourceManager::AddSegment(cKXDBSegment* segment) { return AddSegmentFirst(segment); }
bool cKXResourceManager::AddSegmentFirst(cKXDBSegment* segment) { return AddSegmentAt(segment, true); }
bool cKXResourceManager::AddSegmentLast(cKXDBSegment* segment) { return AddSegmentAt(segment, false); }

bool cKXResourceManager::RemoveSegment(cKXDBSegment* segment)
{
    cKXLockGuard segments(&mSegmentLock);
    auto it = std::find(mSegments.begin(), mSegments.end(), segment);
    if (it == mSegments.end())
        return false;
    mSegments.erase(it);
    segment->Release();
    return true;
}

bool cKXResourceManager::HasSegment(cKXDBSegment* segment)
{
    cKXLockGuard segments(&mSegmentLock);
    return std::find(mSegments.begin(), mSegments.end(), segment) != mSegments.end();
}

bool cKXResourceManager::GetSegmentByID(uint32_t segmentId, cKXDBSegment** out)
{
    if (out == nullptr)
        return false;
    cKXLockGuard segments(&mSegmentLock);
    for (cKXDBSegment* segment : mSegments) {
        if (segment->GetSegmentID() == segmentId) {
            segment->AddRef();
            *out = segment;
            return true;
        }
    }
    *out = nullptr;
    return false;
}

// List order decides which record wins: if two segments hold the key, the one nearer the front
// hides the other. A segment added with AddSegmentFirst therefore overrides those already listed.
bool cKXResourceManager::FindSegmentForKey(const cKXResKey* key, cKXDBSegment** out)
{
    if (out == nullptr)
        return false;
    *out = nullptr;
    if (key == nullptr)
        return false;
    cKXLockGuard segments(&mSegmentLock);
    for (cKXDBSegment* segment : mSegments) {
        if (segment->RecordExists(key)) {
            segment->AddRef();
            *out = segment;
            return true;
        }
    }
    return false;
}

uint32_t cKXResourceManager::GetSegmentCount()
{
    cKXLockGuard segments(&mSegmentLock);
    return static_cast<uint32_t>(mSegments.size());
}

cKXDBSegment* cKXResourceManager::GetSegmentAt(uint32_t index)
{
    cKXLockGuard segments(&mSegmentLock);
    return index < mSegments.size() ? mSegments[index] : nullptr;
}

bool cKXResourceManager::OpenRecord(const cKXResKey* key, cKXInterface** out, bool write)
{
    cKXDBSegment* segment = nullptr;
    if (out == nullptr || !FindSegmentForKey(key, &segment))
        return false;
    bool ok = write ? segment->CreateRecord(key, out) : segment->OpenRecord(key, out);
    // Only the search's reference goes here; the record stays open. The segment should remain
    // listed until the record is closed.
    segment->Release();
    return ok;
}

// Finds the segment again by key instead of remembering it from OpenRecord. Between the two calls
// the first segment holding the key must stay the same one, or the record is handed to a different
// segment.
bool cKXResourceManager::CloseRecord(const cKXResKey* key, cKXInterface** record)
{
    cKXDBSegment* segment = nullptr;
    if (record == nullptr || !FindSegmentForKey(key, &segment))
        return false;
    bool ok = segment->CloseRecord(record);
    segment->Release();
    return ok;
}

// ---- purging and shut-down -------------------------------------------------------

bool cKXResourceManager::GetPurgeEnabled()
{
    cKXLockGuard counter(&mCounterLock);
    return mPurgeEnabled;
}

// Governs only the automatic sweep in OnSlowTick, which is off until this is called with true.
// PurgeUnused works regardless of it.
void cKXResourceManager::SetPurgeEnabled(bool enabled)
{
    cKXLockGuard counter(&mCounterLock);
    mPurgeEnabled = enabled;
}

bool cKXResourceManager::PurgePass()
{
    cKXLockGuard cache(&mCacheLock);
    // The entries go before the releases: a destructor that calls back into
    // the manager finds the cache consistent.
    std::vector<cKXResource*> unused;
    for (auto it = mCache.begin(); it != mCache.end();) {
        cKXResource* resource = it->second;
        // A count of 1 is the cache's own reference, so anything above it means that someone else
        // still holds the object.
        if (resource != nullptr && resource->GetRefCount() > 1) {
            ++it;
            continue;
        }
        if (resource != nullptr)
            unused.push_back(resource);
        it = mCache.erase(it);
    }
    for (cKXResource* resource : unused)
        resource->Release();
    // Null entries are erased too but don't count as something freed.
    return !unused.empty();
}

bool cKXResourceManager::PurgeUnused()
{
    bool freed = false;
    // Releasing one object can drop the last outside reference to another. If A holds B and only
    // the cache holds A, pass 1 frees A, pass 2 frees B, and pass 3 finds nothing and ends the
    // loop. Longer chains than eight are left for a later call.
    for (int pass = 0; pass < 8 && PurgePass(); ++pass)
        freed = true;
    return freed;
}

bool cKXResourceManager::OnSlowTick(uint32_t)
{
    // The flag is tested first, so ticks with purging off don't advance the count. A sweep is a
    // single pass, so a chain of resources holding each other takes several sweeps to go.
    if (GetPurgeEnabled() && ++sSlowTickCount > 100) {
        sSlowTickCount = 0;
        PurgePass();
    }
    return true;
}

bool cKXResourceManager::Shutdown()
{
    // All three locks are taken up front in the class's fixed order and held to the end;
    // PurgeUnused and callbacks from destructors on this thread can take them again.
    cKXLockGuard cache(&mCacheLock);
    cKXLockGuard loaders(&mLoaderLock);
    cKXLockGuard segments(&mSegmentLock);
    PurgeUnused();
    // Only the cache's own reference goes: an object someone still holds
    // stays valid for them, and is reported.
    std::map<cKXResKey, cKXResource*> left;
    // The cache is emptied before anything is released, so a destructor that calls back finds no
    // entry whose object is on its way out.
    left.swap(mCache);
    for (auto& [key, resource] : left) {
        if (resource == nullptr)
            continue;
        char line[160];
        // The count is read before the cache lets go, so a resource with one outside holder is
        // reported with 2 references. The longest line is 144 characters, which fits the buffer.
        std::snprintf(line, sizeof line,
                      "cKXResourceManager::Shutdown(): resource (type 0x%08" PRIX32 ", group 0x%08" PRIX32
                      ", instance %" PRIu32 ") still held elsewhere (%" PRIu32 " references).\n",
                      key.type, key.group, key.instance, resource->GetRefCount());
        plat::OutputDebugString(line);
        std::exchange(resource, nullptr)->Release();
    }
    std::multimap<uint32_t, cKXResourceLoader*> oldLoaders;
    // As with the cache, loaders and then segments are moved to a local container first, so calls
    // made during the releases see empty lists. A second Shutdown finds nothing to release.
    oldLoaders.swap(mLoaders);
    mLoaderClasses.clear();
    for (auto& entry : oldLoaders)
        entry.second->Release();
    std::deque<cKXDBSegment*> oldSegments;
    oldSegments.swap(mSegments);
    for (cKXDBSegment* segment : oldSegments)
        segment->Release();
    return true;
}
