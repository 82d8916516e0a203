#pragma once
// The raw pixel memory of a locked buffer: first pixel, bytes per row and
// size in pixels. The software cores of blits and drawing work on it, so
// they need no buffer and make no call per pixel; every core keeps what it
// reads and writes inside the area it is given.

#include <cassert>
#include <cstddef>
#include <cstdint>

#include "graphics/buffers/buffer.h"

struct cKXPixelArea {
    uint8_t* bits = nullptr;
    uint32_t pitch = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t bytesPerPixel = 0;

    bool Valid() const { return bits != nullptr && width > 0 && height > 0; }
    uint8_t* Row(int64_t y) const { return bits + static_cast<size_t>(y) * pitch; }
    uint16_t* Row16(int64_t y) const { return reinterpret_cast<uint16_t*>(Row(y)); }
};

// The colour memory of a buffer while a pixel lock is held; bits null
// without one (or for a size that does not fit 31 bits).
inline cKXPixelArea KXPixelAreaOf(cKXBuffer& buffer)
{
    cKXPixelArea area;
    const uint32_t width = buffer.GetWidth();
    const uint32_t height = buffer.GetHeight();
    if (width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
        return area;
    area.bits = static_cast<uint8_t*>(buffer.GetBits());
    area.pitch = area.bits != nullptr ? buffer.GetPitch() : 0;
    area.width = static_cast<int32_t>(width);
    area.height = static_cast<int32_t>(height);
    area.bytesPerPixel = buffer.GetBitsPerPixel() / 8;
    return area;
}

// Takes pixel locks on up to N buffers in order and gives them back in
// reverse when it goes.
template <size_t N>
class cKXPixelLocks {
public:
    cKXPixelLocks() = default;
    cKXPixelLocks(const cKXPixelLocks&) = delete;
    cKXPixelLocks& operator=(const cKXPixelLocks&) = delete;
    ~cKXPixelLocks()
    {
        while (mCount > 0)
            mBuffers[--mCount]->Unlock(kKXLockPixels);
    }
    bool Lock(cKXBuffer* buffer)
    {
        assert(mCount < N);
        if (!buffer->Lock(kKXLockPixels))
            return false;
        mBuffers[mCount++] = buffer;
        return true;
    }

private:
    cKXBuffer* mBuffers[N] = {};
    size_t mCount = 0;
};
