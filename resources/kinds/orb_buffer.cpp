/*
 * Moves one counted reference to a pixel buffer between handles. Both loading paths ask a resource
 * manager for the buffer by type, group and instance, and keep the reference that GetResource
 * hands out. Copying adds a reference; ReleaseBuffer drops it for the destructor, a reload and an
 * assignment.
 */
#include "resources/kinds/orb_buffer.h"

#include "resources/kinds/image_buffer_loader.h"
#include "resources/kinds/image_resource.h"
#include "resources/resource_accessors.h"
#include "resources/resource_manager.h"

cORBBuffer::cORBBuffer(const cORBBuffer& other) : mBuffer(other.mBuffer)
{
    if (mBuffer != nullptr)
        mBuffer->AddRef();
}

cORBBuffer::cORBBuffer(uint32_t instance, uint32_t group, uint32_t loadFlag, const cKXPixelFormat* format)
{
    cKXResourceManagerInterface* manager = GetResourceManager();
    cKXResourceLoader* loader = nullptr;
    if (manager == nullptr || !manager->GetLoader(kORBResTypeBuffer, &loader) || loader == nullptr)
        return;
    cORBBufferLoaderInterface* settings = nullptr;
    if (KXQuery(loader, kORBIIDBufferLoader, &settings)) {
        // Flag and format are set on the loader, not passed with the request, so both must be in
        // place before GetResource.
        settings->SetLoadFlag(loadFlag);
        settings->SetPixelFormat(format);
        const cKXResKey key{kORBResTypeBuffer, group, instance};
        void* out = nullptr;
        if (manager->GetResource(&key, kKXIIDBuffer, &out))
            mBuffer = static_cast<cKXBuffer*>(out);
        settings->Release();
    }
    loader->Release();
}

cORBBuffer::~cORBBuffer() { ReleaseBuffer(); }

void cORBBuffer::ReleaseBuffer()
{
    if (mBuffer != nullptr)
        mBuffer->Release();
    mBuffer = nullptr;
}

bool cORBBuffer::LoadFrom(cKXResourceManagerInterface* manager, uint32_t group, uint32_t instance)
{
    // Released first, so a failed load leaves the handle empty.
    ReleaseBuffer();
    const cKXResKey key{kORBResTypeBuffer, group, instance};
    void* out = nullptr;
    if (manager == nullptr || !manager->GetResource(&key, kKXIIDBuffer, &out))
        return false;
    mBuffer = static_cast<cKXBuffer*>(out);
    return mBuffer != nullptr;
}

cORBBuffer& cORBBuffer::Assign(const cORBBuffer& other)
{
    if (&other == this)
        return *this;
    // Taken before the old reference is dropped, so a buffer shared by both handles cannot reach a
    // count of zero in between.
    if (other.mBuffer != nullptr)
        other.mBuffer->AddRef();
    ReleaseBuffer();
    mBuffer = other.mBuffer;
    return *this;
}
