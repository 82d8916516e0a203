#pragma once
// The sample's five cursors, each as the system cursor (.cur) and as the
// software cursor's picture (.bmp) in the cursor folder.

#include <filesystem>
#include <string>
#include <vector>

struct SampleGameFileCounts;

// The cursor files, paths below the game folder.
const std::vector<std::string>& SampleCursorPaths();

namespace sample {

bool WriteCursors(const std::filesystem::path& root, SampleGameFileCounts& n, std::string* error);

}  // namespace sample
