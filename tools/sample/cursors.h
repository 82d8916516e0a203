#pragma once
// The sample's five cursors, each as the system cursor (.cur) and as the
// software cursor's picture (.bmp) in the cursor folder.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/cursor_file.h"

struct SampleGameFileCounts;

// The cursor files, paths below the game folder.
const std::vector<std::string>& SampleCursorPaths();

namespace sample {

bool WriteCursors(const std::filesystem::path& root, SampleGameFileCounts& n, std::string* error);

// The cursor of the stem ("wait cursor") as its files hold it (opaque
// pixels only); false for a stem the sample has no cursor of.
bool DrawSampleCursor(const std::string& stem, plat::CursorPicture* out);

}  // namespace sample
