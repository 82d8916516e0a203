#pragma once
// Little-endian fields of a byte block, read and written byte by byte (never
// by copying structs), the same on every machine. The loads are the
// platform's (platform/little_endian.h), so both libraries read alike.

#include <cstdint>

#include "platform/little_endian.h"

inline uint16_t KXLoadLE16(const uint8_t* p) { return static_cast<uint16_t>(plat::LoadLittle16(p)); }
inline uint32_t KXLoadLE32(const uint8_t* p) { return plat::LoadLittle32(p); }
inline uint64_t KXLoadLE64(const uint8_t* p) { return uint64_t{KXLoadLE32(p)} | (uint64_t{KXLoadLE32(p + 4)} << 32); }
// A signed field: the two's-complement value of its 32 bits.
inline int32_t KXLoadLE32Signed(const uint8_t* p) { return static_cast<int32_t>(KXLoadLE32(p)); }
inline void KXStoreLE16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void KXStoreLE32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}
inline void KXStoreLE64(uint8_t* p, uint64_t v)
{
    KXStoreLE32(p, static_cast<uint32_t>(v));
    KXStoreLE32(p + 4, static_cast<uint32_t>(v >> 32));
}
