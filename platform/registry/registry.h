#pragma once
// Registry values, kept in a text file of sections and typed values:
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Maker\Product]
//   InstalledPath = REG_SZ:C:\Games\Product
//   Language = REG_DWORD:3
//
// Hive names match exactly; key paths and value names case-insensitively.
// Blanks around a line and around "=" are not part of names or texts.
// A byte-order mark at the start is skipped. The file is TRAVONEL_REGISTRY,
// else $XDG_CONFIG_HOME/travonel/registry.ini (~/.config when
// XDG_CONFIG_HOME is unset; none at all without HOME). It is read afresh on
// every query, so tests may rewrite it between calls. A file longer than
// kRegistryMaxFileBytes, or with a line longer than kRegistryMaxLineBytes,
// is refused whole: it holds no values. So is anything but a regular file
// (a FIFO, a device, a folder), without waiting for it.
//
// Users write the file as host text, UTF-8; older files hold code-page
// text. The texts are handed out as the file holds them; the two
// conversions below make program text of them.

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
inline constexpr size_t kRegistryMaxFileBytes = 1 << 20;
inline constexpr size_t kRegistryMaxLineBytes = 4096;

// The registry file's path as configured now; empty when there is none.
std::string RegistryFilePath();

// One value; false when the file, the key or the value is not there (a
// malformed line is skipped with a warning on the debug output).
bool ReadRegistryValue(std::string_view hive, std::string_view key_path, std::string_view name,
                       RegistryValue *out);

// A REG_SZ text in the process code page. Valid UTF-8 is host text: each
// character in the page, '?' for one the page has no character for. Any
// other text is code-page text already and stays as it is.
std::string RegistryTextToCodePage(std::string_view text);
// The same for a path ('/' and '\' separate names): a name the page cannot
// hold becomes the alias a listing of its folder gives it, which finds the
// host entry again (platform/fs/host_names.h). A Linux path ("/home/x")
// becomes the program's path text on drive C: ("C:\home\x"). Where valid
// UTF-8 reaches no folder and the same bytes read as code-page text do,
// the path is the code page's (a file written in the page before).
std::string RegistryPathToCodePage(std::string_view text);

} // namespace plat
