#pragma once
// cKXResKeyList: a counted, ordered set of resource keys through which
// segments and the resource manager hand out what they hold.

#include <cstdint>
#include <set>

#include "foundation/com/unknown.h"
#include "resources/store/res_key.h"

class cKXResKeyList;

inline constexpr KXCLSID kKXCLSIDResKeyList{0x801ED267};
inline constexpr KXIID kKXIIDResKeyList{0x00199656};  // cKXResKeyList*

// The key-list interface is the class's own table; the cKXUnknown part
// after it holds the reference count.
class cKXResKeyList : public cKXMainInterface, public cKXUnknown {
public:
    using Callback = void (*)(const cKXResKey* key, void* context);

    cKXResKeyList() = default;

    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    // Destroys the list at a count of 1.
    uint32_t Release() override;
    virtual bool AddKeys(cKXResKeyList* other);
    // A key already present is not added again.
    virtual bool AddKey(const cKXResKey* key);
    // True whether or not the key was there.
    virtual bool RemoveKey(const cKXResKey* key);
    virtual bool Clear();
    // Ascending key order.
    virtual void ForEach(Callback callback, void* context);
    virtual bool Contains(const cKXResKey* key);
    virtual uint32_t GetCount();
    // The index-th key in ascending order; index must stay below GetCount.
    virtual const cKXResKey* GetKeyAt(uint32_t index);
    // After the list's operations: the table has no destructor before them.
    ~cKXResKeyList() override = default;

private:
    void Changed() { mCursorValid = false; }

    std::set<cKXResKey> mKeys;
    // GetKeyAt walks from the last answer, so a loop over the indexes walks
    // the set once.
    std::set<cKXResKey>::const_iterator mCursor;
    uint32_t mCursorIndex = 0;
    bool mCursorValid = false;
};
