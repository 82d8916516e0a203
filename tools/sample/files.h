#pragma once
// The sample's plain files: bytes and text written whole, their folders
// made first, and the little-endian fields of the binary ones.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sample {

// Makes the folder a file goes into (nothing for a bare name). False with
// a message in error when it cannot be made.
bool MakeParent(const std::filesystem::path& file, std::string* error);

// Writes the file whole, an older one replaced. False with a message in
// error when it cannot be written.
bool WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string* error);
bool WriteText(const std::filesystem::path& path, const std::string& text, std::string* error);

void PutLE16(std::vector<uint8_t>& out, uint16_t v);
void PutLE32(std::vector<uint8_t>& out, uint32_t v);

// The paths a table of plans names, in its order.
template <class T, size_t N>
std::vector<std::string> Paths(const T (&plans)[N], std::string (*path)(const T&))
{
    std::vector<std::string> out;
    for (const T& plan : plans)
        out.push_back(path(plan));
    return out;
}

}  // namespace sample
