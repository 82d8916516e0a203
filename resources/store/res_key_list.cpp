/*
 * Keeps the keys in a std::set and reads them by position through one cursor that successive
 * GetKeyAt calls share. An insert or removal that changes the set, and each Clear, marks the
 * cursor stale, so the next positional read starts again at the smallest key. Pointers given to
 * callbacks or returned by GetKeyAt refer to keys inside the set and become invalid once that key
 * is erased.
 */
#include "resources/store/res_key_list.h"

#include <cassert>

bool cKXResKeyList::QueryInterface(KXIID iid, void** out)
{
    if (iid == kKXIIDResKeyList) {
        *out = this;
        AddRef();
        return true;
    }
    return cKXUnknown::QueryInterface(iid, out);
}

uint32_t cKXResKeyList::AddRef()
{
    return cKXUnknown::AddRef();
}

uint32_t cKXResKeyList::Release()
{
    return cKXUnknown::Release();
}

bool cKXResKeyList::AddKeys(cKXResKeyList* other)
{
    if (other == nullptr || other == this)
        return true;
    other->ForEach([](const cKXResKey* key, void* context) { static_cast<cKXResKeyList*>(context)->AddKey(key); },
                   this);
    return true;
}

bool cKXResKeyList::AddKey(const cKXResKey* key)
{
    // A duplicate changes nothing in the set, so the cursor stays valid.
    if (key != nullptr && mKeys.insert(*key).second)
        Changed();
    return true;
}

bool cKXResKeyList::RemoveKey(const cKXResKey* key)
{
    if (key != nullptr && mKeys.erase(*key) != 0)
        Changed();
    return true;
}

bool cKXResKeyList::Clear()
{
    mKeys.clear();
    Changed();
    return true;
}

void cKXResKeyList::ForEach(Callback callback, void* context)
{
    if (callback == nullptr)
        return;
    for (const cKXResKey& key : mKeys)
        callback(&key, context);
}

bool cKXResKeyList::Contains(const cKXResKey* key)
{
    return key != nullptr && mKeys.count(*key) != 0;
}

uint32_t cKXResKeyList::GetCount()
{
    return static_cast<uint32_t>(mKeys.size());
}

const cKXResKey* cKXResKeyList::GetKeyAt(uint32_t index)
{
    // Out of range is the caller's fault; answer null rather than walk off.
    if (index >= mKeys.size())
        return nullptr;
    // The cursor only moves forward: from 5, a request for 7 takes two steps, while one for 3
    // restarts at the first key and takes three.
    if (!mCursorValid || index < mCursorIndex) {
        mCursor = mKeys.begin();
        mCursorIndex = 0;
        mCursorValid = true;
    }
    while (mCursorIndex < index) {
        ++mCursor;
        ++mCursorIndex;
    }
    assert(mCursor != mKeys.end());
    return &*mCursor;
}
