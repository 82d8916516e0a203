/*
 * Finds and creates objects by class id through a tree of directors. Each director has its own
 * factory map and asks its children before it, so a child's class hides one of its parent with the
 * same id. The library, framework and path are handed down the tree, and unloading needs a zero
 * lock count in every director. The free functions at the end work on the application's own
 * director.
 */
#include "foundation/com/com_director.h"

#include <algorithm>

#include "foundation/com/com_library.h"
#include "foundation/com/service_accessors.h"
#include "foundation/files/url_registry.h"

bool cKXCOMDirector::QueryInterface(KXIID iid, void** out)
{
    if (iid == kKXIIDUnknown || iid == kKXIIDCOMDirector) {
        *out = static_cast<cKXCOMDirector*>(this);
    } else if (iid == kKXIIDFrameWorkHook) {
        *out = static_cast<cKXFrameWorkHook*>(this);
    } else {
        return false;
    }
    AddRef();
    return true;
}

uint32_t cKXCOMDirector::AddRef()
{
    return ++mLockCount;
}

uint32_t cKXCOMDirector::Release()
{
    return DecRef();
}

// Stops at zero instead of wrapping, and does not delete the director. A failed exchange reloads
// count, so the loop tests the latest value again.
uint32_t cKXCOMDirector::DecRef()
{
    uint32_t count = mLockCount.load();
    while (count > 0 && !mLockCount.compare_exchange_weak(count, count - 1)) {
    }
    return count > 0 ? count - 1 : 0;
}

bool cKXCOMDirector::InitializeCOM(cKXCOMLibrary* library, const cWQStringInterface& path)
{
    if (library == nullptr)
        return false;
    mCOMLibrary = library;
    mFrameWork = library->GetFrameWork();
    mPath.AssignString(path);
    for (cKXCOMDirector* child : mChildren)
        child->InitializeCOM(library, path);
    return true;
}

bool cKXCOMDirector::InitModule(cKXCOMLibrary*)
{
    cKXURLRegistryPtr registry;
    return RegisterURLs(registry.Get());
}

bool cKXCOMDirector::RegisterURLs(cKXURLRegistryInterface* registry)
{
    bool all = true;
    // The call stands before && so that every child registers even after one has failed.
    for (cKXCOMDirector* child : mChildren)
        all = child->RegisterURLs(registry) && all;
    return all;
}

// Descendants enter this director's own list too, ahead of child, so lookups here reach the
// deepest ones first.
void cKXCOMDirector::AddDirector(cKXCOMDirector* child)
{
    child->InitializeCOM(GetCOMLibrary(), mPath);
    // Copy: adding a grandchild must not disturb the walk over the child's list.
    const std::vector<cKXCOMDirector*> grandchildren = child->Children();
    for (cKXCOMDirector* grandchild : grandchildren)
        AddDirector(grandchild);
    mChildren.push_back(child);
}

namespace {
void CollectTree(cKXCOMDirector* director, std::vector<cKXCOMDirector*>& out)
{
    out.push_back(director);
    for (cKXCOMDirector* child : director->Children())
        CollectTree(child, out);
}
}  // namespace

// The whole subtree has to go, because AddDirector also put the descendants into the lists above.
// Only pointers are dropped; no director is deleted.
void cKXCOMDirector::RemoveDirectorTree(cKXCOMDirector* director)
{
    if (director == nullptr)
        return;
    std::vector<cKXCOMDirector*> gone;
    CollectTree(director, gone);
    std::erase_if(mChildren, [&gone](cKXCOMDirector* child) {
        return std::find(gone.begin(), gone.end(), child) != gone.end();
    });
    for (cKXCOMDirector* child : mChildren)
        child->RemoveDirectorTree(director);
}

// A director that has since been given another library keeps it.
void cKXCOMDirector::ForgetCOMLibrary(cKXCOMLibrary* library)
{
    if (mCOMLibrary == library) {
        mCOMLibrary = nullptr;
        mFrameWork = nullptr;
    }
    for (cKXCOMDirector* child : mChildren)
        child->ForgetCOMLibrary(library);
}

void cKXCOMDirector::EnumClassObjects(KXClassEnumCallback callback, uintptr_t context)
{
    for (cKXCOMDirector* child : mChildren)
        child->EnumClassObjects(callback, context);
    for (const auto& [key, factory] : mClasses)
        callback(KXCLSID{key.first}, key.second, context);
}

bool cKXCOMDirector::GetClassObject(KXCLSID clsid, KXIID iid, void** out)
{
    for (cKXCOMDirector* child : mChildren) {
        if (child->GetClassObject(clsid, iid, out))
            return true;
    }
    // The lowest version of the class id comes first in key order.
    auto it = mClasses.lower_bound({KXValue(clsid), 0});
    if (it == mClasses.end() || it->first.first != KXValue(clsid))
        return false;
    cKXInterface* object = it->second();
    if (object == nullptr)
        return false;
    if (object->QueryInterface(iid, out))
        return true;
    // Refused: one reference and its release destroy the new object.
    object->AddRef();
    object->Release();
    return false;
}

bool cKXCOMDirector::CanUnloadNow()
{
    for (cKXCOMDirector* child : mChildren) {
        if (!child->CanUnloadNow())
            return false;
    }
    return mLockCount == 0;
}

bool cKXCOMDirector::GetPath(cWQStringInterface& out)
{
    out.AssignString(mPath);
    return true;
}

// emplace keeps an existing entry, so the first factory registered for an id and version stays.
void cKXCOMDirector::AddClass(KXCLSID clsid, KXClassFactory factory, uint32_t version)
{
    mClasses.emplace(std::make_pair(KXValue(clsid), version), factory);
}

uint32_t KXCOMDirectorAddRef()
{
    return GetAppCOMDirector()->AddRef();
}

uint32_t KXCOMDirectorRelease()
{
    return GetAppCOMDirector()->DecRef();
}

cKXCOMLibrary* KXGetCOMLibrary()
{
    return GetAppCOMDirector()->GetCOMLibrary();
}
