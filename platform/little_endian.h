#pragma once
// Little-endian numbers in the bytes of a file, read byte by byte (never by
// copying structs), the same on every machine. The platform's own readers
// and foundation's byte order (foundation/files/byte_order.h) both use these.

#include <cstdint>

namespace plat {

inline uint32_t LoadLittle16(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
}

inline uint32_t LoadLittle32(const uint8_t* p)
{
    return LoadLittle16(p) | LoadLittle16(p + 2) << 16;
}

}  // namespace plat
