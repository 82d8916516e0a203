// A bounded reader of shell-link (.lnk) files: enough to find the local
// path a shortcut points at. Anything else in the file is skipped over by
// its stored sizes; network targets and links without link information are
// refused.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/fs/file_system.h"
#include "platform/little_endian.h"

namespace plat {
namespace {

constexpr uint32_t kHeaderSize = 0x4C;
// The shell-link class id 00021401-0000-0000-C000-000000000046 as stored.
constexpr uint8_t kLinkClassId[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                      0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
constexpr uint32_t kHasTargetIdList = 0x1;
constexpr uint32_t kHasLinkInfo = 0x2;
constexpr uint32_t kForceNoLinkInfo = 0x100;
constexpr uint32_t kVolumeIdAndLocalBasePath = 0x1;
constexpr size_t kMaxLinkFile = 1 << 20;

// The zero-ended text at offset within [base, base + size); false when it
// does not end inside.
bool TextAt(const uint8_t* base, size_t size, size_t offset, std::string* out)
{
    if (offset >= size)
        return false;
    const void* end = std::memchr(base + offset, 0, size - offset);
    if (end == nullptr)
        return false;
    out->assign(reinterpret_cast<const char*>(base + offset),
                static_cast<const uint8_t*>(end) - (base + offset));
    return true;
}

}  // namespace

bool ParseShellLink(const uint8_t* data, size_t size, std::string* target)
{
    if (data == nullptr || size < kHeaderSize)
        return false;
    if (LoadLittle32(data) != kHeaderSize || std::memcmp(data + 4, kLinkClassId, 16) != 0)
        return false;
    const uint32_t flags = LoadLittle32(data + 20);
    if ((flags & kHasLinkInfo) == 0 || (flags & kForceNoLinkInfo) != 0)
        return false;

    size_t pos = kHeaderSize;
    if (flags & kHasTargetIdList) {
        if (size - pos < 2)
            return false;
        const size_t listSize = LoadLittle16(data + pos);
        pos += 2;
        if (size - pos < listSize)
            return false;
        pos += listSize;
    }

    // Link information: size, header size, flags, then offsets from its start.
    if (size - pos < 28)
        return false;
    const uint8_t* info = data + pos;
    const size_t infoSize = LoadLittle32(info);
    const uint32_t infoHeaderSize = LoadLittle32(info + 4);
    const uint32_t infoFlags = LoadLittle32(info + 8);
    if (infoSize < 28 || infoSize > size - pos || infoHeaderSize < 28 || infoHeaderSize > infoSize)
        return false;
    if ((infoFlags & kVolumeIdAndLocalBasePath) == 0)
        return false;
    const uint32_t basePathOffset = LoadLittle32(info + 16);
    const uint32_t suffixOffset = LoadLittle32(info + 24);
    if (basePathOffset < infoHeaderSize || suffixOffset < infoHeaderSize)
        return false;

    std::string basePath;
    std::string suffix;
    if (!TextAt(info, infoSize, basePathOffset, &basePath) || !TextAt(info, infoSize, suffixOffset, &suffix))
        return false;
    if (basePath.empty())
        return false;
    if (basePath.size() + suffix.size() >= kMaxPath)
        return false;
    *target = basePath + suffix;
    return true;
}

bool ResolveShellLink(const char* path, std::string* target)
{
    std::string host;
    if (path == nullptr || !MapPath(path, &host))
        return false;
    const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    std::vector<uint8_t> bytes;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0 &&
              static_cast<size_t>(st.st_size) <= kMaxLinkFile;
    if (ok) {
        bytes.resize(static_cast<size_t>(st.st_size));
        size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t r = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                break;
            got += static_cast<size_t>(r);
        }
        bytes.resize(got);
    }
    ::close(fd);
    std::string found;
    if (!ok || !ParseShellLink(bytes.data(), bytes.size(), &found))
        return false;
    // A shortcut resolves only to something that is there.
    if (GetFileAttributes(found.c_str()) == kInvalidFileAttributes)
        return false;
    *target = found;
    return true;
}

}  // namespace plat
