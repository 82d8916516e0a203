#pragma once
// Paths bound to host entries (platform/fs internal): what BindPath keeps.

#include <string>
#include <vector>

namespace plat {

// The host path bound to exactly these components (the worked-out path).
bool FindBoundPath(const std::vector<std::string>& components, std::string* host);

}  // namespace plat
