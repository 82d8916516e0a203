#pragma once
// What a memory surface holds, shared by the surface calls and the blitter.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/surfaces/surfaces.h"

namespace plat {

enum class SurfaceMemory : uint8_t { System, LocalVideo, NonLocalVideo };

struct SurfaceData {
    Surface* self = nullptr;
    DirectDraw* owner = nullptr;  // one reference
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitsPerPixel = 0;
    uint32_t bytesPerPixel = 0;   // 1 for 4- and 8-bit surfaces (one byte per pixel)
    uint32_t pitch = 0;
    uint32_t caps = 0;
    PixelFormatDesc pixelFormat;
    SurfaceMemory memory = SurfaceMemory::System;
    std::unique_ptr<uint8_t[]> pixels;
    size_t bytes = 0;

    bool lost = false;
    bool locked = false;
    bool lockedReadOnly = false;  // an unlock then changes nothing
    uint8_t* lockedPointer = nullptr;

    bool hasKey = false;
    ColorKey key;
    Clipper* clipper = nullptr;  // one reference
    Palette* palette = nullptr;  // one reference

    std::vector<Surface*> attached;  // one reference each
    Surface* parent = nullptr;       // the surface this one is attached to

    bool primary = false;
    Surface* chainFront = nullptr;   // back buffer of a flip chain: its front
    Surface* chainBack = nullptr;    // front of a flip chain: its back buffer
    uint32_t flipParity = 0;

    static SurfaceData& Of(Surface* surface) { return *surface->mData; }

    uint8_t* Row(uint32_t y) const { return pixels.get() + static_cast<size_t>(y) * pitch; }
    uint32_t ValueMask() const
    {
        return bitsPerPixel >= 32 ? 0xFFFFFFFFu : ((1u << (bytesPerPixel * 8)) - 1u);
    }
};

// Copies (or fills) rows; the rectangles were checked against both surfaces.
// R is the whole destination rectangle the source rectangle S maps onto, C
// the part of R to draw (inside the destination surface).
struct BlitJob {
    uint8_t* dstBits = nullptr;
    uint32_t dstPitch = 0;
    const uint8_t* srcBits = nullptr;
    uint32_t srcPitch = 0;
    uint32_t bytesPerPixel = 0;
    Rect R;
    Rect S;
    Rect C;
    bool keyed = false;
    uint32_t key = 0;
    bool mirrorX = false;
    bool mirrorY = false;
};
void RunBlit(const BlitJob& job);
void RunFill(uint8_t* bits, uint32_t pitch, uint32_t bytesPerPixel, const Rect& C, uint32_t value);

}  // namespace plat
