/*
 * Links each service cache into one list as it is constructed, so a single pass can null every
 * kept pointer.
 */
#include "foundation/com/service_accessors.h"

#include "foundation/com/framework.h"

namespace {
cKXServiceCache*& CacheList()
{
    // A local static with a constant initialiser is ready before any cache's constructor runs,
    // whatever the order of static construction.
    static cKXServiceCache* head = nullptr;
    return head;
}
}  // namespace

cKXServiceCache::cKXServiceCache() : mNext(CacheList())
{
    CacheList() = this;
}

void KXResetServiceAccessors()
{
    for (cKXServiceCache* c = CacheList(); c != nullptr; c = c->mNext)
        c->mPointer = nullptr;
}

bool KXGetSystemService(KXSID sid, KXIID iid, void** out)
{
    cKXFrameWork* framework = KXGetFrameWork();
    return framework != nullptr && framework->GetSystemService(sid, iid, out);
}

cKXInterface* KXGetTextRenderer()
{
    cKXServiceHolder<cKXInterface, kKXSIDTextRenderer, kKXIIDTextRenderer> holder;
    return holder.Get();
}
