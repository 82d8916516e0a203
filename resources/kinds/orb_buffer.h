#pragma once
// cORBBuffer: a counted handle to one of the game's pictures, a pixel
// buffer that the resource manager loads and caches under (type
// kORBResTypeBuffer, group, instance). The handle holds one reference to
// the buffer; the resource stays cached after the handle lets go.

#include <cstdint>

#include "graphics/buffers/buffer.h"
#include "graphics/buffers/pixel_format.h"

class cKXResourceManagerInterface;

class cORBBuffer {
public:
    cORBBuffer() = default;
    cORBBuffer(const cORBBuffer& other);
    // Loads the picture through the manager's loader for the picture type,
    // with the load flag and pixel format as its settings; the handle stays
    // empty when anything fails.
    cORBBuffer(uint32_t instance, uint32_t group, uint32_t loadFlag, const cKXPixelFormat* format);
    cORBBuffer& operator=(const cORBBuffer& other) { return Assign(other); }
    virtual ~cORBBuffer();

    // Loads from the given manager without load settings; false when nothing
    // was loaded.
    bool LoadFrom(cKXResourceManagerInterface* manager, uint32_t group, uint32_t instance);
    cORBBuffer& Assign(const cORBBuffer& other);
    // Borrowed; null when nothing was loaded.
    cKXBuffer* GetBuffer() const { return mBuffer; }
    bool IsValid() const { return mBuffer != nullptr; }

private:
    void ReleaseBuffer();

    cKXBuffer* mBuffer = nullptr;
};
