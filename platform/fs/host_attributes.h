#pragma once
// The Windows attributes and the identity of a host entry (platform/fs
// internal).

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "platform/fs/file_system.h"
#include "platform/fs/path_text.h"

namespace plat {

// Read-only is the absence of the owner write bit.
inline bool IsReadOnlyMode(mode_t mode)
{
    return (mode & S_IWUSR) == 0;
}

// What stat says of the entry (of its target, for a link) as attributes;
// hidden is a name that begins with a dot.
inline uint32_t AttributesOf(const std::string& host, const struct stat& target, bool isLink)
{
    uint32_t attributes = 0;
    if (S_ISDIR(target.st_mode))
        attributes |= kAttributeDirectory;
    if (IsReadOnlyMode(target.st_mode))
        attributes |= kAttributeReadOnly;
    const std::string name = HostName(host);
    if (name.size() > 1 && name[0] == '.' && name != "..")
        attributes |= kAttributeHidden;
    if (isLink)
        attributes |= kAttributeReparsePoint;
    if (attributes == 0)
        attributes = kAttributeNormal;
    return attributes;
}

// Nanoseconds since 1970 (or since the clock's start) of a host time.
inline int64_t HostNanoseconds(const timespec& t)
{
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Which entry stat describes and how it stands.
inline FileIdentity IdentityOf(const struct stat& st)
{
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_size),
            HostNanoseconds(st.st_mtim), HostNanoseconds(st.st_ctim)};
}

}  // namespace plat
