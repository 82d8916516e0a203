/*
 * Reads the fields at fixed offsets through little-endian loads instead of casting the bytes to a
 * struct; a refused header leaves the output untouched.
 */
#include "platform/bitmap_header.h"

#include "platform/little_endian.h"

namespace plat {

bool ReadBitmapInfoHeader(const uint8_t* data, size_t size, BitmapInfoHeader* out)
{
    if (data == nullptr || size < kBitmapInfoHeaderSize)
        return false;
    const uint32_t headerSize = LoadLittle32(data);
    // Longer forms pass, but must lie wholly inside the bytes.
    if (headerSize < kBitmapInfoHeaderSize || headerSize > size)
        return false;
    out->headerSize = headerSize;
    out->width = static_cast<int32_t>(LoadLittle32(data + 4));
    out->height = static_cast<int32_t>(LoadLittle32(data + 8));
    out->bitsPerPixel = LoadLittle16(data + 14);
    out->compression = LoadLittle32(data + 16);
    out->coloursUsed = LoadLittle32(data + 32);
    return true;
}

}  // namespace plat
