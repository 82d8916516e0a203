#pragma once
// Builds QIFF chunk files straight from the format's description:
//   "QIFF", u32 3, three header words, u32 total length, u32 1 (28 bytes),
//   then chunks end to end: three id words, u32 size (16 + data), the data.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/resources/dat_fixture.h"

namespace travonel_test {

struct cQIFFFixtureChunk {
    uint32_t id[3];
    std::string data;
    // Stored instead of 16 + data size, for damaged files.
    std::optional<uint32_t> size = std::nullopt;
};

// total 0: the file's real length.
inline std::string MakeQIFFFile(const std::vector<cQIFFFixtureChunk>& chunks, uint32_t words[3] = nullptr,
                                uint32_t total = 0)
{
    std::string body;
    for (const cQIFFFixtureChunk& c : chunks) {
        for (uint32_t w : c.id)
            AppendLE32(body, w);
        AppendLE32(body, c.size.value_or(16 + static_cast<uint32_t>(c.data.size())));
        body += c.data;
    }
    std::string file = "QIFF";
    AppendLE32(file, 3);
    for (int i = 0; i < 3; ++i)
        AppendLE32(file, words != nullptr ? words[i] : 0);
    AppendLE32(file, total != 0 ? total : 28 + static_cast<uint32_t>(body.size()));
    AppendLE32(file, 1);
    return file + body;
}

}  // namespace travonel_test
