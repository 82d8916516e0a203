#pragma once
// The info header of a device-independent bitmap (40 bytes, or one of its
// longer forms) and the length of its stored rows: the cursor files'
// entries and the program's own bitmaps start with it.

#include <cstddef>
#include <cstdint>

namespace plat {

inline constexpr uint32_t kBitmapInfoHeaderSize = 40;

struct BitmapInfoHeader {
    uint32_t headerSize = 0;  // the colour table follows it
    int32_t width = 0;
    int32_t height = 0;  // positive: the rows are stored from the bottom
    uint32_t bitsPerPixel = 0;
    uint32_t compression = 0;  // 0: plain rows
    uint32_t coloursUsed = 0;  // entries of the colour table; 0: the full one
};

// The header the bytes start with; false when they hold fewer than 40
// bytes, or the header's own size is below 40 or beyond the bytes.
bool ReadBitmapInfoHeader(const uint8_t* data, size_t size, BitmapInfoHeader* out);

// The bytes of a stored row: its pixels' bits, padded to four bytes.
inline uint64_t BitmapRowStride(uint32_t width, uint32_t bitsPerPixel)
{
    return (uint64_t(width) * bitsPerPixel + 31) / 32 * 4;
}

}  // namespace plat
