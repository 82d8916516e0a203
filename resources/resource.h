#pragma once
// cKXResource: an object made from one record, cached by key and shared by
// reference count. cKXResourceLoader: makes, reads and writes the resources
// of one type. One global lock, the resource lock, guards every count change
// of a resource and every load, read and write of a loader.

#include <cstdint>

#include "foundation/runtime/threads.h"
#include "foundation/com/unknown.h"
#include "resources/store/res_key.h"

class cKXDBRecord;

inline constexpr KXIID kKXIIDResource{0x80199683};        // cKXResource*
inline constexpr KXIID kKXIIDResourceLoader{0x8019966F};  // cKXResourceLoader*

// The resource lock; re-entrant for the thread that holds it (a load calls a
// read).
cWQCriticalSection& KXGetResourceLock();

class cKXResource : public cKXInterface {
public:
    cKXResource() = default;
    cKXResource(const cKXResource&) = delete;
    cKXResource& operator=(const cKXResource&) = delete;

    // 1 and kKXIIDResource give the resource itself.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    // The last reference destroys the object (outside the lock). A count of
    // 0 stays 0: releasing what nobody holds changes nothing.
    uint32_t Release() override;
    // Three slots of one operation; the pointers give write access (the
    // loader fills the key through them).
    virtual cKXResKey* GetKey() { return &mKey; }
    virtual cKXResKey* GetKeyAlias() { return &mKey; }
    virtual cKXResKey* GetKeyAlias2() { return &mKey; }
    // The type word stands first, so this is the key's address.
    virtual uint32_t* GetType() { return &mKey.type; }
    virtual uint32_t* GetGroup() { return &mKey.group; }
    virtual uint32_t* GetGroupAlias() { return &mKey.group; }
    virtual uint32_t* GetInstance() { return &mKey.instance; }
    virtual uint32_t* GetInstanceAlias() { return &mKey.instance; }
    virtual uint32_t GetRefCount();
    virtual bool ReservedCall12(uintptr_t) { return false; }
    virtual bool ReservedCall13(uintptr_t) { return false; }
    virtual bool ReservedCall14(uintptr_t) { return false; }
    virtual ~cKXResource() = default;

private:
    cKXResKey mKey;
    uint32_t mRefCount = 0;  // changed under the resource lock only
};

class cKXResourceLoader : public cKXMainInterface, public cKXUnknown {
public:
    // kKXIIDResourceLoader gives the loader; 1 the unknown part.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXUnknown::AddRef(); }
    uint32_t Release() override { return cKXUnknown::Release(); }

    // A new resource of the record's type filled from the record, handed out
    // as the interface iid with the caller's one reference; a failed read
    // destroys the new object and leaves out alone.
    virtual bool LoadResource(cKXInterface* record, KXIID iid, void** out);
    // A new empty resource of the type, answering iid.
    virtual bool CreateResourceObject(uint32_t type, KXIID iid, void** out) = 0;
    // The record as a segment hands it out; the typed stream is asked for.
    virtual bool ReadResource(cKXResource* resource, cKXInterface* record);
    virtual bool WriteResource(cKXResource* resource, cKXInterface* record);
    virtual bool ReservedCall7(uintptr_t) { return false; }
    virtual bool DoReadResource(cKXResource* resource, cKXDBRecord* record) = 0;
    virtual bool DoWriteResource(cKXResource* resource, cKXDBRecord* record) = 0;
    // The first slot a loader adds (before the destructor, which would take
    // its place): the format tag a loader's records start with (the token
    // loader's); 0 for a loader whose records have none.
    virtual uint32_t GetRecordFormat(cKXDBRecord*) { return 0; }

    ~cKXResourceLoader() override = default;
};
