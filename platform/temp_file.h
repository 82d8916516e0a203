#pragma once
// Unique temporary files in the system's temporary folder.

#include <string>

namespace plat {

// Creates a new empty file named prefix + a unique part + ".tmp" in the
// temporary folder and gives its full path; empty when none could be made.
std::string CreateUniqueTempFile(const char* prefix);
// Deletes a file; false when it could not be deleted (or did not exist).
bool DeleteTempFile(const std::string& path);

}  // namespace plat
