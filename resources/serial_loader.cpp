/*
 * Makes a resource from its type through the component library, and leaves reading and writing the
 * record to the resource's own kKXIIDSelfSerializing interface.
 */
#include "resources/serial_loader.h"

#include "foundation/com/com_library.h"
#include "foundation/com/com_director.h"

bool cKXSerialLoader::CreateResourceObject(uint32_t type, KXIID iid, void** out)
{
    cKXCOMLibrary* library = KXGetCOMLibrary();
    // With no library the answer is false and out is not touched.
    return library != nullptr && library->GetClassObject(KXCLSID{type}, iid, out);
}

bool cKXSerialLoader::DoReadResource(cKXResource* resource, cKXDBRecord* record)
{
    cKXSelfSerializing* self = nullptr;
    if (!KXQuery(resource, kKXIIDSelfSerializing, &self))
        return false;
    const bool ok = self->ReadFromRecord(record);
    // The query's reference is given back whether or not the read succeeded.
    self->Release();
    return ok;
}

bool cKXSerialLoader::DoWriteResource(cKXResource* resource, cKXDBRecord* record)
{
    cKXSelfSerializing* self = nullptr;
    if (!KXQuery(resource, kKXIIDSelfSerializing, &self))
        return false;
    const bool ok = self->WriteToRecord(record);
    self->Release();
    return ok;
}
