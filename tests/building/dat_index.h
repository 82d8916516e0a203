#pragma once
// A reader of an indexed .DAT written from the file's layout (the index of
// 20-byte entries after the magic, each entry's data checked against the
// file's end), and a building file's texture list damaged in place.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "building/files/building_file.h"
#include "foundation/files/byte_order.h"

namespace travonel_test {

// One entry of a .DAT's index, in file order, with its data.
struct DatEntry {
    uint32_t group = 0, instance = 0, type = 0, offset = 0, size = 0;
    std::string data;
};

// The index read straight from the bytes: magic, 20-byte entries up to the
// zero terminator, each entry's data checked against the file's end.
inline std::optional<std::vector<DatEntry>> ReadDatIndex(const std::string& file)
{
    const auto* p = reinterpret_cast<const uint8_t*>(file.data());
    if (file.size() < 4 || KXLoadLE32(p) != 0x80C381D7)
        return std::nullopt;
    std::vector<DatEntry> entries;
    for (size_t at = 4;; at += 20) {
        if (at + 20 > file.size())
            return std::nullopt;
        DatEntry e{KXLoadLE32(p + at), KXLoadLE32(p + at + 4), KXLoadLE32(p + at + 8), KXLoadLE32(p + at + 12),
                   KXLoadLE32(p + at + 16), {}};
        if (e.group == 0 && e.instance == 0 && e.type == 0)
            break;
        if (uint64_t{e.offset} + e.size > file.size())
            return std::nullopt;
        e.data = file.substr(e.offset, e.size);
        entries.push_back(e);
    }
    return entries;
}

inline std::string ReadHostFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A building file's bytes with its model record's texture list changed in
// place: entry 0's name length, or the entry count, set to 0xFFFFFFF0, or
// nothing; the record marked as of `version` (7 lays it out as 8 does).
// False when the file holds no version-8 model record.
enum class eListDamage { kNone, kEntry0NameLength, kEntryCount };
inline bool DamageTextureList(std::string& file, eListDamage damage, uint8_t version = 8)
{
    const auto entries = ReadDatIndex(file);
    if (!entries.has_value())
        return false;
    for (const DatEntry& e : *entries) {
        if (e.type != kBuildingModelRecordType || e.instance != kBuildingModelInstance || e.data.size() < 41 ||
            e.data[0] != 8)
            continue;
        // The column table, a spare, the packed blocks with their size, a
        // spare, the count, the entries.
        const size_t side = static_cast<uint8_t>(e.data[2]);
        const size_t sizeAt = 37 + 4 * side * side;
        if (e.data.size() < sizeAt + 4)
            return false;
        const size_t countAt = sizeAt + 4 + KXLoadLE32(reinterpret_cast<const uint8_t*>(e.data.data()) + sizeAt) + 4;
        const size_t at = damage == eListDamage::kEntryCount ? countAt : countAt + 4;
        if (e.data.size() < at + 4)
            return false;
        if (damage != eListDamage::kNone)
            KXStoreLE32(reinterpret_cast<uint8_t*>(file.data()) + e.offset + at, 0xFFFFFFF0u);
        file[e.offset] = static_cast<char>(version);
        return true;
    }
    return false;
}

}  // namespace travonel_test
