#pragma once
// The sample's five cursors, each as the system cursor (.cur) and as the
// software cursor's picture (.bmp) in the cursor folder.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct SampleGameFileCounts;

// The cursor files, paths below the game folder.
const std::vector<std::string>& SampleCursorPaths();

namespace sample {

bool WriteCursors(const std::filesystem::path& root, SampleGameFileCounts& n, std::string* error);

// A cursor as drawn: rows from the top, 0xAARRGGBB, transparent pixels 0.
struct SampleCursorPicture {
    int32_t width = 0;
    int32_t height = 0;
    int32_t hotX = 0;
    int32_t hotY = 0;
    std::vector<uint32_t> argb;
};
// The cursor of the stem ("wait cursor") as its files hold it; false for
// a stem the sample has no cursor of.
bool DrawSampleCursor(const std::string& stem, SampleCursorPicture* out);

}  // namespace sample
