#pragma once
// The Windows attributes of a host entry (platform/fs internal).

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

}  // namespace plat
