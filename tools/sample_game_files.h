#pragma once
// The game's own files of the sample installation, the ones the converter
// reads at start-up: the six user-interface files (the interface pictures
// in the frame layouts the controls cut them by), the four string tables
// with our own wording of the game strings the converter shows, the seven
// sheet fonts of the English text folder (rasterised from installed faces
// through the font code), the cursors and the game's settings file.
// Everything is the same on every run; the fonts depend only on the font
// files of the faces named below, which are checked.

#include <cstdint>
#include <string>
#include <vector>

// The faces the sheet fonts are cut from (the fonts-liberation2 package).
inline constexpr const char kSampleSansFace[] = "Liberation Sans";
inline constexpr const char kSampleSerifFace[] = "Liberation Serif";

struct SampleGameFileCounts {
    int interfaceFiles = 0;
    int images = 0;
    int stringTables = 0;
    int strings = 0;
    int fonts = 0;
    int cursors = 0;
};

const std::vector<std::string>& SampleInterfaceFilePaths();
const std::vector<std::string>& SampleStringTablePaths();
const std::vector<std::string>& SampleFontPaths();
const std::vector<std::string>& SampleCursorPaths();

// The game strings written: (group, instance, text).
struct SampleGameString {
    uint32_t group;
    uint32_t instance;
    const char* text;
};
const std::vector<SampleGameString>& SampleGameStrings();

// The interface pictures written (the construct editor's screens' among
// them): group, instance and size.
struct SampleInterfaceImage {
    uint32_t group;
    uint32_t instance;
    int32_t width;
    int32_t height;
};
const std::vector<SampleInterfaceImage>& SampleInterfaceImages();
// The pixels of one of them as written: 0xRRGGBB, top row first, the colour
// key 0xFF00FF where it is see-through; empty when none has that key.
std::vector<uint32_t> SampleInterfacePixels(uint32_t group, uint32_t instance);

// The pictures that lead list items of each kind code, s rows tall: pixels
// 0 (clear), 1 (ink) or 2 (the ink's light shade), top row first.
struct SampleKindPicture {
    uint8_t code;
    int32_t width;
    int32_t height;
    std::vector<uint8_t> pixels;
};
std::vector<SampleKindPicture> SampleKindPictures(int32_t s);

// Writes every file below gameFolder (a host path, made when missing). The
// pictures need a display and the fonts the font manager: without a running
// framework the writer runs a small one of its own (a memory display and
// the font manager). False with a message in error when a file could not
// be written or a face is not installed.
bool WriteSampleGameFiles(const std::string& gameFolder, std::string* error,
                          SampleGameFileCounts* counts = nullptr);
