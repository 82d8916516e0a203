#include "platform/registry/registry.h"

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/debug_output.h"

namespace plat {
namespace {

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// "a\b\" and "a\b" name one key.
std::string_view TrimSeparators(std::string_view s)
{
    while (!s.empty() && s.back() == '\\')
        s.remove_suffix(1);
    while (!s.empty() && s.front() == '\\')
        s.remove_prefix(1);
    return s;
}

void Warn(const std::string &file, int line, const char *what)
{
    std::string text =
        "registry: " + file + ":" + std::to_string(line) + ": " + what + "; line skipped\n";
    OutputDebugString(text.c_str());
}

// Decimal or 0x-prefixed hexadecimal, at most 32 bits; false otherwise.
bool ParseDword(std::string_view s, uint32_t *out)
{
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    if (s.empty())
        return false;
    uint64_t value = 0;
    for (char c : s) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && LowerAscii(c) >= 'a' && LowerAscii(c) <= 'f')
            digit = LowerAscii(c) - 'a' + 10;
        else
            return false;
        value = value * base + digit;
        if (value > 0xFFFFFFFFull)
            return false;
    }
    *out = uint32_t(value);
    return true;
}

// Parses "REG_SZ:text" or "REG_DWORD:n"; false when it is neither.
bool ParseValue(std::string_view s, RegistryValue *out)
{
    constexpr std::string_view kSz = "REG_SZ:";
    constexpr std::string_view kDword = "REG_DWORD:";
    if (s.substr(0, kSz.size()) == kSz) {
        std::string_view text = s.substr(kSz.size());
        if (text.size() > kRegistryMaxString)
            text = text.substr(0, kRegistryMaxString);
        out->type = RegistryType::kString;
        out->text.assign(text);
        out->number = 0;
        return true;
    }
    if (s.substr(0, kDword.size()) == kDword) {
        uint32_t n = 0;
        if (!ParseDword(Trim(s.substr(kDword.size())), &n))
            return false;
        out->type = RegistryType::kDword;
        out->text.clear();
        out->number = n;
        return true;
    }
    return false;
}

} // namespace

std::string RegistryFilePath()
{
    if (const char *path = std::getenv("TRAVONEL_REGISTRY"); path && *path)
        return path;
    if (const char *xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return std::string(xdg) + "/travonel/registry.ini";
    const char *home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/travonel/registry.ini";
}

bool ReadRegistryValue(std::string_view hive, std::string_view key_path, std::string_view name,
                       RegistryValue *out)
{
    if (!out)
        return false;
    const std::string path = RegistryFilePath();
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    const std::string_view wanted_key = TrimSeparators(key_path);
    bool in_key = false; // inside the wanted section
    std::string raw;
    int line_no = 0;
    while (std::getline(file, raw)) {
        ++line_no;
        std::string_view line = Trim(raw);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[') {
            in_key = false; // a broken header never lets its values join the last key
            if (line.back() != ']') {
                Warn(path, line_no, "section without a closing bracket");
                continue;
            }
            std::string_view section = line.substr(1, line.size() - 2);
            size_t slash = section.find('\\');
            std::string_view section_hive = section.substr(0, slash);
            std::string_view section_key =
                slash == std::string_view::npos ? std::string_view() : section.substr(slash + 1);
            in_key = section_hive == hive && EqualNoCase(TrimSeparators(section_key), wanted_key);
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            Warn(path, line_no, "no '=' in a value line");
            continue;
        }
        RegistryValue value;
        std::string_view value_name = Trim(line.substr(0, eq));
        if (!ParseValue(Trim(line.substr(eq + 1)), &value)) {
            Warn(path, line_no, "value is neither REG_SZ:text nor REG_DWORD:number");
            continue;
        }
        if (in_key && EqualNoCase(value_name, name)) {
            *out = std::move(value);
            return true;
        }
    }
    return false;
}

} // namespace plat
