#pragma once
// The indexed files the sample's interface files and string tables are.

#include <filesystem>
#include <functional>
#include <string>

class cKXDBSegmentIndexedFile;

namespace sample {

// Makes a fresh indexed file at the path (an older one is replaced), has
// fill write its records and closes it. False with a message in error when
// the file cannot be made or fill fails.
bool WriteIndexedFile(const std::filesystem::path& path, std::string* error,
                      const std::function<bool(cKXDBSegmentIndexedFile* file)>& fill);

}  // namespace sample
