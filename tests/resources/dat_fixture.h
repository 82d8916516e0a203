#pragma once
// Builds indexed .DAT files straight from the format's description, so the
// reader is tested against files our writer did not make:
//   u32 magic 0x80C381D7; 20-byte entries (group, instance, type, offset,
//   size) and a zero terminator; zeros up to (n div 1024) x 0x5000 + 0x5004
//   for n entries; then each record's bytes in entry order.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/files/byte_order.h"
#include "resources/store/res_key.h"

namespace travonel_test {

struct cDatFixtureRecord {
    cKXResKey key;
    std::string data;
    bool deleted = false;  // an entry of twenty 0xFF bytes, no data
};

inline void AppendLE32(std::string& out, uint32_t v)
{
    uint8_t b[4];
    KXStoreLE32(b, v);
    out.append(reinterpret_cast<const char*>(b), 4);
}

inline uint32_t FixtureIndexAreaSize(uint32_t entries)
{
    return entries / 1024 * 0x5000 + 0x5004;
}

// dataStart 0: the index area size of the entry count.
inline std::string MakeDatFile(const std::vector<cDatFixtureRecord>& records, uint32_t dataStart = 0)
{
    const uint32_t n = static_cast<uint32_t>(records.size());
    uint32_t offset = dataStart != 0 ? dataStart : FixtureIndexAreaSize(n);
    std::string file;
    AppendLE32(file, 0x80C381D7);
    std::string data;
    for (const cDatFixtureRecord& r : records) {
        if (r.deleted) {
            file.append(20, '\xFF');
            continue;
        }
        AppendLE32(file, r.key.group);
        AppendLE32(file, r.key.instance);
        AppendLE32(file, r.key.type);
        AppendLE32(file, offset);
        AppendLE32(file, static_cast<uint32_t>(r.data.size()));
        offset += static_cast<uint32_t>(r.data.size());
        data += r.data;
    }
    file.append(20, '\0');
    const uint32_t start = dataStart != 0 ? dataStart : FixtureIndexAreaSize(n);
    if (file.size() < start)
        file.append(start - file.size(), '\0');
    return file + data;
}

// A record's bytes that tell records apart.
inline std::string FixtureData(uint32_t seed, uint32_t size)
{
    std::string out(size, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (uint32_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        out[i] = static_cast<char>(x >> 16);
    }
    return out;
}

}  // namespace travonel_test
