#pragma once
// The sample's seven sheet fonts of the English text folder, rasterised
// from installed faces through the font code, each with the kind pictures
// the lists draw. They depend only on the font files of the faces named
// below, which are checked.

#include <filesystem>
#include <string>
#include <vector>

struct SampleGameFileCounts;

// The faces the sheet fonts are cut from (the fonts-liberation2 package).
inline constexpr const char kSampleSansFace[] = "Liberation Sans";
inline constexpr const char kSampleSerifFace[] = "Liberation Serif";

// The sheet fonts, paths below the game folder.
const std::vector<std::string>& SampleFontPaths();

namespace sample {

// Needs the font manager; its faces are put back as they were.
bool WriteFonts(const std::filesystem::path& root, SampleGameFileCounts& n, std::string* error);

}  // namespace sample
