#pragma once
// cKXPixelFormat: a pixel format as (format code, bits per pixel).

#include <cstdint>

// Format codes.
inline constexpr uint32_t kKXPixelFormat4Bit = 2;       // palette indices
inline constexpr uint32_t kKXPixelFormat8Bit = 3;       // palette indices
inline constexpr uint32_t kKXPixelFormatDisplay16 = 4;  // the display's own 16-bit layout
inline constexpr uint32_t kKXPixelFormat555 = 5;        // red 0x7C00, green 0x03E0, blue 0x001F
inline constexpr uint32_t kKXPixelFormat655 = 6;        // red 0xFC00, green 0x03E0, blue 0x001F
inline constexpr uint32_t kKXPixelFormat565 = 7;        // red 0xF800, green 0x07E0, blue 0x001F
inline constexpr uint32_t kKXPixelFormat556 = 8;        // red 0xF800, green 0x07C0, blue 0x003F
inline constexpr uint32_t kKXPixelFormat5551 = 9;
inline constexpr uint32_t kKXPixelFormat1555 = 10;
inline constexpr uint32_t kKXPixelFormat32 = 14;        // 0x00RRGGBB

// Bits per pixel of a format code: 2 gives 4, 3 gives 8, 4 to 12 give 16,
// 13 and 14 give 32, anything else 0.
constexpr uint32_t GetPixelFormatBitsPerPixel(uint32_t code)
{
    if (code == 2)
        return 4;
    if (code == 3)
        return 8;
    if (code >= 4 && code <= 12)
        return 16;
    if (code == 13 || code == 14)
        return 32;
    return 0;
}

struct cKXPixelFormat {
    uint32_t code = 0;
    uint32_t bitsPerPixel = 0;

    constexpr cKXPixelFormat() = default;
    constexpr explicit cKXPixelFormat(uint32_t formatCode)
        : code(formatCode), bitsPerPixel(GetPixelFormatBitsPerPixel(formatCode)) {}
    constexpr cKXPixelFormat(uint32_t formatCode, uint32_t bits) : code(formatCode), bitsPerPixel(bits) {}

    constexpr bool operator==(const cKXPixelFormat&) const = default;
};
