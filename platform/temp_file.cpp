/*
 * Makes empty, uniquely named files in the temporary folder and deletes them by path; failures
 * come back as an empty path or false.
 */
#include "platform/temp_file.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace plat {

std::string CreateUniqueTempFile(const char* prefix)
{
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
    if (error)
        return {};
    // The prefix goes in as text, never as a path: separators are refused.
    const std::string name = prefix != nullptr ? prefix : "";
    if (name.find('/') != std::string::npos)
        return {};
    std::string pattern = (folder / (name + "XXXXXX.tmp")).string();
    // Fills in the six X's in place and creates the file; 4 is the length of the ".tmp" suffix.
    const int fd = ::mkstemps(pattern.data(), 4);
    if (fd < 0)
        return {};
    ::close(fd);
    return pattern;
}

bool DeleteTempFile(const std::string& path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::remove(path, error);
}

}  // namespace plat
