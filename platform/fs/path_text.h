#pragma once
// Path text as the file layer takes it apart (platform/fs internal):
// components of Windows text, and host paths.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

bool IsSeparator(char c);
// Components between separators; a trail byte that looks like a separator
// belongs to its double-byte character.
std::vector<std::string> SplitComponents(std::string_view text);
// Position just after the last separator, 0 without one.
size_t AfterLastSeparator(std::string_view text);

// A host folder and a name in it.
std::string JoinHost(const std::string& folder, std::string_view name);
// The folder of a host path ("/" for the root and what lies in it).
std::string HostParent(const std::string& host);
// The last name of a host path.
std::string HostName(const std::string& host);

}  // namespace plat
