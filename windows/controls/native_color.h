#pragma once
// Conversions between 0x00RRGGBB colours and the display's native 16-bit
// pixels, as controls keep and hand out their colours. Without a display
// system both give 0.

#include <cstdint>

#include "foundation/com/service_accessors.h"
#include "graphics/display/display_system.h"

inline constexpr uint32_t KXPackRGB(uint8_t r, uint8_t g, uint8_t b)
{
    return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
}

inline void KXUnpackRGB(uint32_t rgb, uint8_t* r, uint8_t* g, uint8_t* b)
{
    *r = static_cast<uint8_t>(rgb >> 16);
    *g = static_cast<uint8_t>(rgb >> 8);
    *b = static_cast<uint8_t>(rgb);
}

inline uint32_t KXNativeToPackedRGB(uint16_t pixel)
{
    uint8_t r = 0, g = 0, b = 0;
    cKXDisplayInterface* display = KXGetDisplaySystem();
    if (display == nullptr || !display->PixelToRGB(pixel, &r, &g, &b))
        return 0;
    return KXPackRGB(r, g, b);
}

inline uint16_t KXPackedRGBToNative(uint32_t rgb)
{
    cKXDisplayInterface* display = KXGetDisplaySystem();
    if (display == nullptr)
        return 0;
    return static_cast<uint16_t>(
        display->RGBToPixel(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb)));
}
