#pragma once
// The sample's four string tables: our own wording of the game strings the
// converter and the construct editor show, in the English text folder.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct SampleGameFileCounts;

// The string tables, paths below the game folder.
const std::vector<std::string>& SampleStringTablePaths();

// The game strings written: (group, instance, text).
struct SampleGameString {
    uint32_t group;
    uint32_t instance;
    const char* text;
};
const std::vector<SampleGameString>& SampleGameStrings();

namespace sample {

// The English text folder below the game folder: the string tables and the
// sheet fonts.
inline constexpr const char kTextFolder[] = "Res/Text/English/";

bool WriteStringTables(const std::filesystem::path& root, SampleGameFileCounts& n, std::string* error);

}  // namespace sample
