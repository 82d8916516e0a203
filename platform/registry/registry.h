#pragma once
// Registry values, kept in a text file of sections and typed values:
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Maker\Product]
//   InstalledPath = REG_SZ:C:\Games\Product
//   Language = REG_DWORD:3
//
// Hive names match exactly; key paths and value names case-insensitively.
// Blanks around a line and around "=" are not part of names or texts.
// The file is TRAVONEL_REGISTRY, else $XDG_CONFIG_HOME/travonel/registry.ini
// (~/.config when XDG_CONFIG_HOME is unset). It is read afresh on every
// query, so tests may rewrite it between calls.

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

enum class RegistryType { kString, kDword };

struct RegistryValue {
    RegistryType type = RegistryType::kString;
    std::string text;    // kString: the text, at most kRegistryMaxString bytes
    uint32_t number = 0; // kDword
};

// REG_SZ texts longer than this are cut to it.
inline constexpr size_t kRegistryMaxString = 1024;

// The registry file's path as configured now.
std::string RegistryFilePath();

// One value; false when the file, the key or the value is not there (a
// malformed line is skipped with a warning on the debug output).
bool ReadRegistryValue(std::string_view hive, std::string_view key_path, std::string_view name,
                       RegistryValue *out);

} // namespace plat
