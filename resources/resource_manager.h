#pragma once
// cKXResourceManager: hands out resources by key. Keeps an ordered list of
// DB segments (the front searched first), a cache with one object per key,
// and the loaders registered per resource type. Four re-entrant locks, taken
// in the order cache, loaders, segments; loads run inside the cache lock.

#include <cstdint>
#include <deque>
#include <map>

#include "foundation/com/service_accessors.h"
#include "foundation/com/system.h"
#include "foundation/runtime/threads.h"
#include "resources/store/db_segment.h"
#include "resources/store/res_key.h"
#include "resources/store/res_key_list.h"
#include "resources/resource.h"

inline constexpr KXCLSID kKXCLSIDResourceManager{0x801998E4};
// The service id kKXSIDResourceManager (0x801998E4) is the framework's.
inline constexpr KXIID kKXIIDResourceManager{0x001995E7};  // cKXResourceManagerInterface*
inline constexpr int32_t kKXResourceManagerPriority = 1000000;

// A record of this type stands for a record kept in another segment: a u32
// segment class id and a string path.
inline constexpr uint32_t kKXResTypeSegmentLink = 0x605A0ADC;

// Whether a link record may name the class: only the segment classes (the
// chunk file, indexed .DAT, directory and packed segments) qualify.
bool KXIsLinkSegmentClass(uint32_t clsid);

// How many links one load follows before it gives up (a link to itself or a
// ring of links would never end otherwise).
inline constexpr uint32_t kKXMaxSegmentLinkDepth = 8;

// Unique keys: (type, 0, instance) with instances from here up.
inline constexpr uint32_t kKXFirstUniqueInstance = 70000;

class cKXResourceManagerInterface : public cKXInterface {
public:
    virtual bool Init() = 0;
    virtual bool Shutdown() = 0;
    // Cached lookup, loading on a miss; a failed load caches nothing and
    // leaves out alone.
    virtual bool GetResource(const cKXResKey* key, KXIID iid, void** out) = 0;
    // A fresh object from the segments; the caller holds its only reference.
    virtual bool LoadResourceUncached(const cKXResKey* key, KXIID iid, void** out) = 0;
    // A new empty resource under (type, 0, next unique instance), cached.
    virtual bool CreateUniqueResource(uint32_t type, KXIID iid, void** out) = 0;
    // A new empty resource under the key, cached; false when it is cached.
    virtual bool CreateResource(const cKXResKey* key, KXIID iid, void** out) = 0;
    // Drops the cache's reference; always true.
    virtual bool DiscardResource(const cKXResKey* key) = 0;
    // SaveResource for every key, going on after a failure.
    virtual bool SaveResources(cKXResKeyList* keys, cKXDBSegment* segment) = 0;
    virtual bool SaveResource(const cKXResKey* key, cKXDBSegment* segment) = 0;
    virtual bool RecordExists(const cKXResKey* key) = 0;
    virtual bool GetCachedKeys(cKXResKeyList** out) = 0;
    virtual bool GetCachedKeysOfType(cKXResKeyList** out, uint32_t type) = 0;
    virtual bool GetRecordKeys(cKXResKeyList** out, uint32_t type) = 0;
    virtual bool RegisterLoader(KXCLSID loaderClass, uint32_t type) = 0;
    virtual bool UnregisterLoader(KXCLSID loaderClass) = 0;
    virtual bool GetLoader(uint32_t type, cKXResourceLoader** out) = 0;
    virtual bool GetLoaderForKey(const cKXResKey* key, cKXResourceLoader** out) = 0;
    virtual bool GetLoaderForResource(cKXResource* resource, cKXResourceLoader** out) = 0;
    virtual uint32_t GetLoaderCount() = 0;
    // Borrowed; null when index is not below the count.
    virtual cKXResourceLoader* GetLoaderAt(uint32_t index) = 0;
    virtual bool AddSegment(cKXDBSegment* segment) = 0;
    virtual bool AddSegmentFirst(cKXDBSegment* segment) = 0;
    virtual bool AddSegmentLast(cKXDBSegment* segment) = 0;
    virtual bool RemoveSegment(cKXDBSegment* segment) = 0;
    virtual bool HasSegment(cKXDBSegment* segment) = 0;
    virtual bool GetSegmentByID(uint32_t segmentId, cKXDBSegment** out) = 0;
    virtual bool FindSegmentForKey(const cKXResKey* key, cKXDBSegment** out) = 0;
    virtual uint32_t GetSegmentCount() = 0;
    // Borrowed; null past the end.
    virtual cKXDBSegment* GetSegmentAt(uint32_t index) = 0;
    // The key's record in the first segment that holds it: replaced by a new
    // empty one for writing, else opened for reading.
    virtual bool OpenRecord(const cKXResKey* key, cKXInterface** out, bool write) = 0;
    virtual bool CloseRecord(const cKXResKey* key, cKXInterface** record) = 0;
    virtual bool GetPurgeEnabled() = 0;
    virtual void SetPurgeEnabled(bool enabled) = 0;
    // Up to 8 purge passes; true when one freed something.
    virtual bool PurgeUnused() = 0;

protected:
    ~cKXResourceManagerInterface() = default;
};

class cKXResourceManager : public cKXSystem, public cKXResourceManagerInterface {
public:
    cKXResourceManager();
    ~cKXResourceManager() override;

    // kKXIIDResourceManager gives the manager interface; the rest as the
    // system.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXSystem::AddRef(); }
    // Counts down only: the owner of the manager destroys it.
    uint32_t Release() override { return KXStaticRelease(); }
    bool Init() override { return true; }
    // Releases the cache's references (objects still held elsewhere stay
    // valid and are reported on the debug output), every loader and every
    // segment.
    bool Shutdown() override;
    // With purging on, every 101st slow tick runs a purge pass.
    bool OnSlowTick(uint32_t slowTickCount) override;

    bool GetResource(const cKXResKey* key, KXIID iid, void** out) override;
    bool LoadResourceUncached(const cKXResKey* key, KXIID iid, void** out) override;
    bool CreateUniqueResource(uint32_t type, KXIID iid, void** out) override;
    bool CreateResource(const cKXResKey* key, KXIID iid, void** out) override;
    bool DiscardResource(const cKXResKey* key) override;
    bool SaveResources(cKXResKeyList* keys, cKXDBSegment* segment) override;
    bool SaveResource(const cKXResKey* key, cKXDBSegment* segment) override;
    bool RecordExists(const cKXResKey* key) override;
    bool GetCachedKeys(cKXResKeyList** out) override;
    bool GetCachedKeysOfType(cKXResKeyList** out, uint32_t type) override;
    bool GetRecordKeys(cKXResKeyList** out, uint32_t type) override;
    bool RegisterLoader(KXCLSID loaderClass, uint32_t type) override;
    bool UnregisterLoader(KXCLSID loaderClass) override;
    bool GetLoader(uint32_t type, cKXResourceLoader** out) override;
    bool GetLoaderForKey(const cKXResKey* key, cKXResourceLoader** out) override;
    bool GetLoaderForResource(cKXResource* resource, cKXResourceLoader** out) override;
    uint32_t GetLoaderCount() override;
    cKXResourceLoader* GetLoaderAt(uint32_t index) override;
    bool AddSegment(cKXDBSegment* segment) override;
    bool AddSegmentFirst(cKXDBSegment* segment) override;
    bool AddSegmentLast(cKXDBSegment* segment) override;
    bool RemoveSegment(cKXDBSegment* segment) override;
    bool HasSegment(cKXDBSegment* segment) override;
    bool GetSegmentByID(uint32_t segmentId, cKXDBSegment** out) override;
    bool FindSegmentForKey(const cKXResKey* key, cKXDBSegment** out) override;
    uint32_t GetSegmentCount() override;
    cKXDBSegment* GetSegmentAt(uint32_t index) override;
    bool OpenRecord(const cKXResKey* key, cKXInterface** out, bool write) override;
    bool CloseRecord(const cKXResKey* key, cKXInterface** record) override;
    bool GetPurgeEnabled() override;
    void SetPurgeEnabled(bool enabled) override;
    bool PurgeUnused() override;

private:
    bool LoadFromSegments(const cKXResKey* key, KXIID iid, void** out);
    bool LoadFromSegment(const cKXResKey* key, cKXResourceLoader* loader, cKXDBSegment* segment, KXIID iid,
                         void** out, uint32_t linkDepth);
    // Loads the key from the segment a link record names; the link record is
    // closed or aborted in its segment on every way out.
    bool FollowLink(const cKXResKey* key, cKXResourceLoader* loader, cKXDBSegment* linkSegment,
                    cKXInterface* linkRecord, uint32_t segmentClass, const cWQString& path, KXIID iid, void** out,
                    uint32_t linkDepth);
    bool PurgePass();
    bool AddSegmentAt(cKXDBSegment* segment, bool front);
    static bool NewKeyList(cKXResKeyList** out);

    cWQCriticalSection mLoaderLock;
    std::multimap<uint32_t, cKXResourceLoader*> mLoaders;
    std::multimap<uint32_t, uint32_t> mLoaderClasses;
    cWQCriticalSection mSegmentLock;
    std::deque<cKXDBSegment*> mSegments;
    cWQCriticalSection mCacheLock;
    std::map<cKXResKey, cKXResource*> mCache;
    cWQCriticalSection mCounterLock;
    uint32_t mNextUniqueInstance = kKXFirstUniqueInstance;
    uint32_t mUniqueGroup = 0;
    bool mPurgeEnabled = false;

    // Shared by every resource manager of the process.
    static int32_t sSlowTickCount;
};
