#include "platform/registry/registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/debug_output.h"
#include "platform/fs/file_system.h"
#include "platform/fs/host_names.h"
#include "platform/locale/code_page.h"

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

// The file's bytes, at most kRegistryMaxFileBytes of them, without a
// leading byte-order mark; false for a missing file, anything but a
// regular file (a FIFO that nobody writes would hold the open and every
// read; a device need not end), a longer one or a line longer than
// kRegistryMaxLineBytes.
bool ReadBoundedFile(const std::string &path, std::string *text)
{
    // Opened without waiting, so the kind of entry is known before any read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        OutputDebugString(("registry: " + path + ": not a regular file; not read\n").c_str());
        return false;
    }
    std::string bytes;
    char chunk[16 * 1024];
    bool readAll = true;
    while (bytes.size() <= kRegistryMaxFileBytes) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            readAll = false;
        if (got <= 0)
            break;
        bytes.append(chunk, static_cast<size_t>(got));
    }
    ::close(fd);
    if (!readAll)
        return false;
    const size_t got = bytes.size();
    if (got > kRegistryMaxFileBytes) {
        OutputDebugString(("registry: " + path + ": longer than " + std::to_string(kRegistryMaxFileBytes) +
                           " bytes; not read\n")
                              .c_str());
        return false;
    }
    std::string_view all(bytes);
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (all.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        all.remove_prefix(kByteOrderMark.size());
    int line_no = 0;
    for (size_t start = 0; start < all.size();) {
        ++line_no;
        size_t end = all.find('\n', start);
        if (end == std::string_view::npos)
            end = all.size();
        if (end - start > kRegistryMaxLineBytes) {
            OutputDebugString(("registry: " + path + ":" + std::to_string(line_no) + ": longer than " +
                               std::to_string(kRegistryMaxLineBytes) + " bytes; file not read\n")
                                  .c_str());
            return false;
        }
        start = end + 1;
    }
    text->assign(all);
    return true;
}

// Valid UTF-8 holding a character past ASCII: text in the host's encoding.
bool IsHostText(std::string_view text)
{
    bool beyondAscii = false;
    for (size_t i = 0, n = 0; i < text.size(); i += n) {
        n = Utf8SequenceAt(text, i);
        if (n == 0)
            return false;
        beyondAscii = beyondAscii || n > 1;
    }
    return beyondAscii;
}

} // namespace

std::string RegistryFilePath()
{
    if (const char *path = std::getenv("TRAVONEL_REGISTRY"); path && *path)
        return path;
    if (const char *xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return std::string(xdg) + "/travonel/registry.ini";
    // Without a home there is no registry file: never one of the current
    // folder, which anybody may have written.
    if (const char *home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config/travonel/registry.ini";
    return {};
}

bool ReadRegistryValue(std::string_view hive, std::string_view key_path, std::string_view name,
                       RegistryValue *out)
{
    if (!out)
        return false;
    const std::string path = RegistryFilePath();
    std::string all;
    if (path.empty() || !ReadBoundedFile(path, &all))
        return false;
    const std::string_view wanted_key = TrimSeparators(key_path);
    bool in_key = false; // inside the wanted section
    int line_no = 0;
    for (size_t start = 0; start < all.size();) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos)
            end = all.size();
        const std::string_view raw = std::string_view(all).substr(start, end - start);
        start = end + 1;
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

std::string RegistryTextToCodePage(std::string_view text)
{
    if (!IsHostText(text))
        return std::string(text);
    std::string converted;
    for (size_t i = 0; i < text.size();) {
        const size_t n = Utf8SequenceAt(text, i);
        std::string character;
        if (Utf8ToCodePageExact(text.substr(i, n), &character))
            converted += character;
        else
            converted.push_back('?');
        i += n;
    }
    return converted;
}

namespace {

// A path's text read as code-page text: the bytes as they stand, a Linux
// path as the program's path text on drive C:.
std::string RegistryPagePath(std::string_view text)
{
    if (text.empty() || text.front() != '/')
        return std::string(text);
    std::string converted = "C:" + std::string(text);
    for (char& c : converted)
        if (c == '/')
            c = '\\';  // no trail byte of a two-byte page is a slash
    return converted;
}

// A path's text read as host text (valid UTF-8).
std::string RegistryHostPath(std::string_view text)
{
    // A Linux path: the program's path text on drive C:.
    if (text.front() == '/')
        return HostToWindowsPath(text);
    const bool onDriveC =
        text.size() >= 3 && (text[0] == 'C' || text[0] == 'c') && text[1] == ':' && (text[2] == '\\' || text[2] == '/');
    if (onDriveC) {
        // A path on drive C: is a host path: each name as its folder lists
        // it, since a name alone may list under a told-apart alias there.
        std::string host(text.substr(2));
        for (char& c : host)
            if (c == '\\')
                c = '/';
        std::string converted = HostToWindowsPath(host);
        // Host text holds a name, so the path is more than its root.
        if (host.back() == '/')
            converted.push_back('\\');
        return converted;
    }
    // Elsewhere there is no folder to list: each name alone.
    std::string converted;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view name = text.substr(start, end - start);
        converted += IsHostText(name) ? HostNameToProgramName(name) : std::string(name);
        if (end < text.size())
            converted.push_back(text[end]);
        start = end + 1;
    }
    return converted;
}

// Whether program path text names a folder; the thread's last error as it
// was.
bool RegistryNamesFolder(const std::string& path)
{
    const uint32_t error = GetLastError();
    const uint32_t attributes = GetFileAttributes(path.c_str());
    SetLastError(error);
    return attributes != kInvalidFileAttributes && (attributes & kAttributeDirectory) != 0;
}

} // namespace

std::string RegistryPathToCodePage(std::string_view text)
{
    if (!IsHostText(text))
        return RegistryPagePath(text);
    std::string host = RegistryHostPath(text);
    // Code-page bytes may be valid UTF-8 as well (D3 A3, two letters in
    // 1250, is one Cyrillic letter in UTF-8): an older file written in the
    // page names its folder only by the page's reading.
    if (!RegistryNamesFolder(host)) {
        std::string page = RegistryPagePath(text);
        if (RegistryNamesFolder(page))
            return page;
    }
    return host;
}

} // namespace plat
