/*
 * Makes string resources, fills them from records, writes them back, and implements the references
 * that fetch one by key. One loader call creates the empty object; the read and write calls find
 * its string part and pass that to the record. A reference gets the string part from the resource
 * manager, owns it through mString until Unload, and treats null there as nothing held. Since Load
 * does nothing while a string is held, a changed key takes effect only after Unload.
 */
#include "resources/kinds/string_resource.h"

#include <new>
#include <utility>

#include "resources/store/db_record.h"
#include "resources/resource_accessors.h"
#include "resources/resource_manager.h"

bool cKXStringResource::QueryInterface(KXIID iid, void** out)
{
    if (out == nullptr)
        return false;
    // The two bases are separate parts of the object, so the pointer stored as void must come from
    // the cast that matches iid.
    if (iid == KXIID{1} || iid == kWQIIDString) {
        *out = static_cast<cWQStringInterface*>(this);
        AddRef();
        return true;
    }
    if (iid == kKXIIDResource) {
        *out = static_cast<cKXResource*>(this);
        AddRef();
        return true;
    }
    return false;
}

bool cKXStringLoader::CreateResourceObject(uint32_t type, KXIID iid, void** out)
{
    if (type != kKXResTypeString || out == nullptr)
        return false;
    auto* resource = new (std::nothrow) cKXStringResource;
    if (resource == nullptr)
        return false;
    resource->AddRef();
    const bool ok = resource->QueryInterface(iid, out);
    // Takes back the AddRef above. On success the caller keeps the reference that QueryInterface
    // added.
    resource->Release();
    return ok;
}

namespace {

// The string part of a resource of the string type, with one reference.
cWQStringInterface* StringOf(cKXResource* resource)
{
    if (resource == nullptr || *resource->GetType() != kKXResTypeString)
        return nullptr;
    cWQStringInterface* text = nullptr;
    return KXQuery(resource, kWQIIDString, &text) ? text : nullptr;
}

}  // namespace

bool cKXStringLoader::DoReadResource(cKXResource* resource, cKXDBRecord* record)
{
    cWQStringInterface* text = StringOf(resource);
    if (text == nullptr || record == nullptr) {
        // When only the record is missing, StringOf has already handed over a reference.
        if (text != nullptr)
            text->Release();
        return false;
    }
    const bool ok = record->ReadString(*text);
    text->Release();
    return ok;
}

bool cKXStringLoader::DoWriteResource(cKXResource* resource, cKXDBRecord* record)
{
    cWQStringInterface* text = StringOf(resource);
    if (text == nullptr || record == nullptr) {
        if (text != nullptr)
            text->Release();
        return false;
    }
    const bool ok = record->WriteString(*text);
    text->Release();
    return ok;
}

cKXInterface* KXCreateStringLoader()
{
    auto* loader = new (std::nothrow) cKXStringLoader;
    return loader != nullptr ? static_cast<cKXMainInterface*>(loader) : nullptr;
}

cKXStringResRef::cKXStringResRef(uint32_t instance, uint32_t group) : mKey{kKXResTypeString, group, instance}
{
    Load();
}

cKXStringResRef::cKXStringResRef(const cKXStringResRef& other) : mKey(other.mKey)
{
    // mString starts null in the copy, so Load fetches instead of returning early.
    Load();
}

cKXStringResRef::~cKXStringResRef() { Unload(); }

void cKXStringResRef::Assign(const cKXStringResRef& other)
{
    if (&other == this)
        return;
    Unload();
    mKey = {kKXResTypeString, other.mKey.group, other.mKey.instance};
    Load();
}

cWQString cKXStringResRef::GetText() const
{
    return mString != nullptr ? cWQString(mString->Data(), mString->Length()) : cWQString();
}

bool cKXStringResRef::IsEqual(const cWQStringInterface& text) const
{
    // With no string held the answer is false, even for an empty text.
    return mString != nullptr && mString->IsEqual(text);
}

void cKXStringResRef::GetKey(cKXResKey* out) const
{
    if (out != nullptr)
        *out = {kKXResTypeString, mKey.group, mKey.instance};
}

void cKXStringResRef::Load()
{
    if (mString != nullptr)
        return;
    cKXResourceManagerInterface* manager = GetResourceManager();
    void* p = nullptr;
    if (manager != nullptr && manager->GetResource(&mKey, kWQIIDString, &p) && p != nullptr)
        mString = static_cast<cWQStringInterface*>(p);
}

void cKXStringResRef::Unload()
{
    if (mString != nullptr)
        std::exchange(mString, nullptr)->Release();
}
