#pragma once
// The sample's seven sheet fonts of the English text folder, rasterised
// from installed faces through the font code, each with the kind pictures
// the lists draw. They depend only on the font files of the faces named
// below, which are checked.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct SampleGameFileCounts;

// The faces the sheet fonts are cut from (the fonts-liberation2 package).
inline constexpr const char kSampleSansFace[] = "Liberation Sans";
inline constexpr const char kSampleSerifFace[] = "Liberation Serif";

// The page of the English game's sheet fonts.
inline constexpr uint32_t kSampleEnglishCodePage = 1252;

// The sheet fonts, paths below the game folder.
const std::vector<std::string>& SampleFontPaths();

namespace sample {

// Needs the font manager; its faces are put back as they were.
bool WriteFonts(const std::filesystem::path& root, SampleGameFileCounts& n, std::string* error);

// The same sheet fonts drawn in another code page (a language's game's),
// into the folder; the process code page is put back after. Needs the
// font manager; counts the files written.
bool WriteSheetFonts(const std::filesystem::path& folder, uint32_t codePage, int* written, std::string* error);

// The sheet font that the lists of a language of bitmap fonts draw their
// items' kind codes and leading blanks with (the style set-up loads it
// beside the bitmap fonts): the English one's letters and pictures, its
// line lowered so that its baseline is the row given (the baseline of the
// list's bitmap font, whose line the list lays its rows out by), its
// pictures in colours of their own that show on the list's white rows and
// on its selection bar alike. Needs the font manager.
inline constexpr char kBesideSheetFont[] = "systemloadsave.fbf";
bool WriteBesideSheetFont(const std::filesystem::path& path, int32_t baseline, std::string* error);

}  // namespace sample
