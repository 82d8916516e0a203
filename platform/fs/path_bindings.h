#pragma once
// Paths bound to host entries (platform/fs internal): what BindPath keeps.

#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The host path bound to exactly these components (the worked-out path).
bool FindBoundPath(const std::vector<std::string>& components, std::string* host);
// The host path bound to path text, worked out as every call on a path
// does; false, with the error code as it was, for text not bound.
bool FindBoundText(std::string_view path, std::string* host);

}  // namespace plat
