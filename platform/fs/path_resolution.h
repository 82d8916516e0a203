#pragma once
// Windows path text to host paths and back (platform/fs internal): the
// calls on paths share these.

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/file_system.h"

namespace plat {

// Windows text to an absolute component list on C: ("." and ".." worked
// out by text); with wildcardLast, the last component may hold wildcards.
bool Normalize(std::string_view path, std::vector<std::string>* out, bool wildcardLast);
// The host path of a component list: a bound path's entry; else each
// component as the host spells it, or the entry it answers in its folder's
// listing; from the first missing one on, the host spelling of the rest.
// False (kErrorInvalidName) for a missing component that has no host
// spelling, and (kErrorAccessDenied) for one that several entries answer.
// lastReach, when given, tells how the last component found its entry.
bool Resolve(const std::vector<std::string>& components, std::string* hostPath, eNameReach* lastReach = nullptr);
// The error for a path that is not there: file-not-found when its folder
// exists, else path-not-found.
bool FailMissing(const std::string& host);
// The host path of a path argument and what is there (with ofLink, the
// link itself rather than what it points to); false with the missing-path
// error when nothing is.
bool StatPath(const char* path, std::string* host, struct stat* st, bool ofLink);
// The target text's host path for a new name: its folder found as usual,
// its last component as spelled (so a rename may change only the case).
bool MapNewName(const char* path, std::string* host);

}  // namespace plat
