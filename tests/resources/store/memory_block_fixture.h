#pragma once
// Builds stored blocks of memory segments straight from the format's
// description, so the loader is tested against blocks its writer did not
// make:
//   u32 kind, u32 length + version text, u32 C, u32 U, C bytes; kind 0x65:
//   u32 C then the LZ stream of the U bytes; kind 0x67: the compressor's
//   block. The U bytes: u32 N, u32 T, record bytes, N entries of type,
//   group, instance, offset.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/compression/compressor.h"
#include "foundation/compression/lz_codec.h"
#include "resources/store/res_key.h"
#include "tests/resources/dat_fixture.h"

namespace travonel_test {

// The uncompressed block of records laid back to back in the given order.
inline std::string MakeRecordBlock(const std::vector<std::pair<cKXResKey, std::string>>& records)
{
    std::string data;
    std::vector<std::pair<cKXResKey, uint32_t>> entries;
    for (const auto& [key, bytes] : records) {
        entries.emplace_back(key, 8 + static_cast<uint32_t>(data.size()));
        data += bytes;
    }
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string block;
    AppendLE32(block, static_cast<uint32_t>(entries.size()));
    AppendLE32(block, 8 + static_cast<uint32_t>(data.size()));
    block += data;
    for (const auto& [key, offset] : entries) {
        AppendLE32(block, key.type);
        AppendLE32(block, key.group);
        AppendLE32(block, key.instance);
        AppendLE32(block, offset);
    }
    return block;
}

// The compressed form of kind 0x65 or 0x67.
inline std::string Compress(uint32_t kind, const std::string& raw)
{
    std::string out(raw.size() * 10 / 9 + 1000 + 4, '\0');
    if (kind == 0x65) {
        const uint32_t options = 1;
        const int32_t n = WQLZCompress(raw.data(), static_cast<int32_t>(raw.size()), out.data() + 4, &options);
        out.resize(static_cast<size_t>(n) + 4);
        std::string size;
        AppendLE32(size, static_cast<uint32_t>(out.size()));
        out.replace(0, 4, size);
        return out;
    }
    cWQCompressor compressor;
    uint32_t n = 0;
    compressor.Compress(raw.data(), static_cast<uint32_t>(raw.size()), out.data(), &n);
    out.resize(n);
    return out;
}

// The stored block; c and u 0: the real sizes.
inline std::string MakeStoredBlock(uint32_t kind, const std::string& compressed, uint32_t u, uint32_t c = 0,
                                   const std::string& version = "0.90")
{
    std::string out;
    AppendLE32(out, kind);
    AppendLE32(out, static_cast<uint32_t>(version.size()));
    out += version;
    AppendLE32(out, c != 0 ? c : static_cast<uint32_t>(compressed.size()));
    AppendLE32(out, u);
    return out + compressed;
}

}  // namespace travonel_test
