// The drive list, the current folder, the program's own file and the
// temporary folder and file names.

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/fs/file_errors.h"
#include "platform/fs/file_system.h"
#include "platform/fs/path_resolution.h"
#include "platform/fs/path_text.h"

namespace plat {
namespace {

// Takes null, "c:" and "c:\" in either case. The tests run left to right and stop at the first
// mismatch, so a short string is not read past its zero.
bool IsDriveRoot(const char* root)
{
    if (root == nullptr)
        return true;  // the current drive
    if (!(root[0] == 'c' || root[0] == 'C') || root[1] != ':')
        return false;
    return root[2] == 0 || (IsSeparator(root[2]) && root[3] == 0);
}

// Returns the length without the zero when the text was copied, else the size needed with it and
// writes nothing. For "c:\tmp" a buffer of 7 gives 6 and a buffer of 6 gives 7.
size_t CopyOut(const std::string& text, char* buffer, uint32_t size)
{
    if (buffer == nullptr || size < text.size() + 1)
        return text.size() + 1;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return text.size();
}

}  // namespace

uint32_t GetLogicalDriveStrings(uint32_t size, char* buffer)
{
    static constexpr char kList[] = "c:\\\0";  // with the array's own zero: two
    // The array holds five bytes, the root, its zero and the zero that ends the list; the length
    // returned is 4 and the buffer must hold 5.
    constexpr uint32_t kLength = sizeof kList - 1;  // without the last zero
    if (buffer == nullptr || size < kLength + 1)
        return kLength + 1;
    std::memcpy(buffer, kList, kLength + 1);
    return kLength;
}

uint32_t GetDriveType(const char* root)
{
    return IsDriveRoot(root) ? kDriveFixed : kDriveNoRootDir;
}

bool GetVolumeInformation(const char* root, std::string* label)
{
    // Null is refused here, although IsDriveRoot accepts it as the current drive.
    if (root == nullptr || !IsDriveRoot(root))
        return Fail(kErrorPathNotFound);
    if (label != nullptr)
        label->clear();
    return true;
}

uint32_t GetCurrentDirectory(uint32_t size, char* buffer)
{
    char host[4096];
    if (::getcwd(host, sizeof host) == nullptr) {
        FailErrno();
        return 0;
    }
    return static_cast<uint32_t>(CopyOut(HostToWindowsPath(host), buffer, size));
}

bool SetCurrentDirectory(const char* path)
{
    std::string host;
    if (path == nullptr || !MapPath(path, &host))
        return false;
    if (::chdir(host.c_str()) != 0) {
        if (errno == ENOENT)
            return FailMissing(host);
        return FailErrno();
    }
    return true;
}

uint32_t GetModuleFileName(char* buffer, uint32_t size)
{
    char host[4096];
    // readlink adds no zero, so one byte is held back for it.
    const ssize_t n = ::readlink("/proc/self/exe", host, sizeof host - 1);
    if (n <= 0) {
        FailErrno();
        return 0;
    }
    host[n] = 0;
    const std::string text = HostToWindowsPath(host);
    if (buffer == nullptr || size == 0) {
        Fail(kErrorInsufficientBuffer);
        return 0;
    }
    // Unlike CopyOut, this cuts the text to fit. Returning the full size marks the cut, since a
    // complete name returns at most size - 1.
    if (text.size() + 1 > size) {
        std::memcpy(buffer, text.data(), size - 1);
        buffer[size - 1] = 0;
        Fail(kErrorInsufficientBuffer);
        return size;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<uint32_t>(text.size());
}

uint32_t GetTempPath(uint32_t size, char* buffer)
{
    const char* tmp = std::getenv("TMPDIR");
    // A relative or empty TMPDIR is passed over for /tmp.
    std::string host = (tmp != nullptr && tmp[0] == '/') ? tmp : "/tmp";
    std::string text = HostToWindowsPath(host);
    if (text.back() != '\\')
        text.push_back('\\');
    return static_cast<uint32_t>(CopyOut(text, buffer, size));
}

uint32_t GetTempFileName(const char* folder, const char* prefix, uint32_t unique, char* out)
{
    if (folder == nullptr || out == nullptr) {
        Fail(kErrorInvalidParameter);
        return 0;
    }
    std::string base = folder;
    if (!base.empty() && !IsSeparator(base.back()))
        base.push_back('\\');
    if (prefix != nullptr)
        base.append(prefix, strnlen(prefix, 3));
    auto nameFor = [&](uint32_t n) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%X.TMP", n);
        return base + hex;
    };
    // Four hex digits are the longest number, so this one test covers all the names tried below.
    // The caller's buffer must hold kMaxPath bytes for any accepted name.
    if (nameFor(0xFFFF).size() >= kMaxPath) {
        Fail(kErrorFilenameTooLong);
        return 0;
    }
    // With a number given the name is just formed; no file is created or looked for.
    if (unique != 0) {
        const uint32_t n = unique & 0xFFFF;
        const std::string name = nameFor(n);
        std::memcpy(out, name.c_str(), name.size() + 1);
        return n;
    }
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch();
    uint32_t n = static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(ticks).count()) & 0xFFFF;
    // Zero is skipped because it is the failure result. From any start, 0xFFFF tries visit each
    // number from 1 to 0xFFFF once, wrapping at the end.
    for (uint32_t tries = 0; tries < 0xFFFF; ++tries) {
        if (n == 0)
            n = 1;
        const std::string name = nameFor(n);
        // Creating the file tests and claims the name in one step. It is left in place, empty, so
        // that the name stays taken.
        FileHandle file = CreateFile(name.c_str(), kAccessWrite, 0, kCreateNew, 0);
        if (file != kInvalidFileHandle) {
            CloseHandle(file);
            std::memcpy(out, name.c_str(), name.size() + 1);
            return n;
        }
        // Just a taken name is worth another number; other errors end the search and stay as the
        // last error.
        if (GetLastError() != kErrorFileExists)
            return 0;
        n = (n + 1) & 0xFFFF;
    }
    Fail(kErrorFileExists);
    return 0;
}

}  // namespace plat
