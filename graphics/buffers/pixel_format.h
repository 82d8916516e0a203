#pragma once
// cKXPixelFormat: a pixel format as (format code, bits per pixel), and the
// packing, unpacking and conversion rules of the 16-bit layouts.
//
// The row routines work on raw pixel memory (first pixel, bytes per row,
// width, height) so buffers and images share them; rows must be aligned for
// their pixel size. Where the layout is known outside a row, the inner loop
// is a template on it.

#include <cstdint>

// Format codes.
inline constexpr uint32_t kKXPixelFormat4Bit = 2;       // palette indices
inline constexpr uint32_t kKXPixelFormat8Bit = 3;       // palette indices
inline constexpr uint32_t kKXPixelFormatDisplay16 = 4;  // the display's own 16-bit layout
inline constexpr uint32_t kKXPixelFormat555 = 5;        // red 0x7C00, green 0x03E0, blue 0x001F
inline constexpr uint32_t kKXPixelFormat655 = 6;        // red 0xFC00, green 0x03E0, blue 0x001F
inline constexpr uint32_t kKXPixelFormat565 = 7;        // red 0xF800, green 0x07E0, blue 0x001F
inline constexpr uint32_t kKXPixelFormat556 = 8;        // red 0xF800, green 0x07C0, blue 0x003F
inline constexpr uint32_t kKXPixelFormat5551 = 9;       // red 0xF800, green 0x07C0, blue 0x003E, bit 0 spare
inline constexpr uint32_t kKXPixelFormat1555 = 10;      // as 5:5:5, bit 15 set by conversions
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

// ---------------------------------------------------------------------------
// Single pixels.

// Packing and unpacking functions of one layout, as buffers hand them out.
using KXPackFunction = void (*)(uint16_t& out, uint8_t r, uint8_t g, uint8_t b);
using KXUnpackFunction = void (*)(uint16_t pixel, uint8_t& r, uint8_t& g, uint8_t& b);

// Packs 8-bit channels into the layout of code (5 to 10), each channel keeping
// its top bits; 0 for codes without a layout. Codes 5 and 10 pack alike.
uint32_t KXPackRGB(uint32_t code, uint8_t r, uint8_t g, uint8_t b);
// The same into out; false and out untouched for codes without a layout.
bool KXPackRGBOut(uint32_t code, uint16_t& out, uint8_t r, uint8_t g, uint8_t b);
// Unpacks a pixel of code 5 to 10 into 8-bit channels (field x 255 / field
// maximum, truncated); false and the outputs untouched for other codes.
bool KXUnpackPixel(uint32_t code, uint16_t pixel, uint8_t& r, uint8_t& g, uint8_t& b);
// The packing / unpacking function of a code, or null.
KXPackFunction KXGetPackFunction(uint32_t code);
KXUnpackFunction KXGetUnpackFunction(uint32_t code);

// Converts one 16-bit pixel between layouts in place. from = to leaves it and
// answers true; a pair without a rule answers false and leaves it.
bool KXConvertPixel(uint16_t& pixel, uint32_t from, uint32_t to);

// Pixel at (x, y) of raw memory by bits per pixel: 16 and 32 read that many
// bits, every other depth one byte. No bounds tests.
uint32_t KXGetPixelAt(const void* bits, uint32_t pitch, uint32_t bitsPerPixel, uint32_t x, uint32_t y);
void KXSetPixelAt(void* bits, uint32_t pitch, uint32_t bitsPerPixel, uint32_t x, uint32_t y, uint32_t value);

// ---------------------------------------------------------------------------
// Rows.

// Converts count pixels of one row in place.
using KXConvertRowFunction = void (*)(uint16_t* row, uint32_t count);
// The row converter of a whole-area conversion, for the pairs 5 -> 6, 7, 8,
// 9, 10; 6 -> 5, 7, 8; 7 -> 5, 6, 8, 9, 10; 8 -> 5, 6, 7; null for any other.
KXConvertRowFunction KXGetConvertRowFunction(uint32_t from, uint32_t to);
// Converts every pixel of a width x height area in place; false (nothing
// changed) for a pair without a row converter.
bool KXConvertPixelRows(void* bits, uint32_t pitch, uint32_t width, uint32_t height, uint32_t from, uint32_t to);

// 16-bit pixels of code 5 to 10 to 32-bit 0x00RRGGBB by the unpacking rule;
// false (nothing written) for other codes.
bool KXUnpackPixelRows(const void* src, uint32_t srcPitch, void* dst, uint32_t dstPitch, uint32_t width,
                       uint32_t height, uint32_t code);
// 32-bit 0x00RRGGBB pixels to 16 bits of code 5 to 10 by the packing rule;
// false (nothing written) for other codes.
bool KXPackPixelRows(const void* src, uint32_t srcPitch, void* dst, uint32_t dstPitch, uint32_t width,
                     uint32_t height, uint32_t code);

// Number of positions of a width x height area whose pixels differ between
// two areas of the same bytes per pixel (1, 2 or 4); -1 for other sizes.
int64_t KXCountDifferentRows(const void* a, uint32_t pitchA, const void* b, uint32_t pitchB, uint32_t width,
                             uint32_t height, uint32_t bytesPerPixel);
