#pragma once
// The bitmap font files of the sample's languages of two-byte and Thai code
// pages, in the program's own format (one-bit glyphs, a trailer naming the
// code page): cut from the Debian face of the language's script
// (languages.h names face and package) at the line heights the style
// set-up loads; in the two-byte fonts the Latin letters come from the
// sample's sans, one narrow cell each. Every character of the code page that the format's glyph
// index reaches and the face has gets its glyph; the kind codes of the
// list items get the sheet fonts' kind pictures (kind_pictures.h) and the
// text field's caret code a bar.

#include <cstdint>
#include <string>
#include <vector>

struct SampleBitmapFont {
    const char* file;
    int32_t cell;  // line height in pixels
    bool list;     // the font of the lists and the location box
};
// The bitmap fonts the style set-up loads for the language (none for a
// single-byte one).
std::vector<SampleBitmapFont> SampleBitmapFonts(uint32_t id);

// Cuts one bitmap font file for the language at the cell height: its
// bytes, or empty with a message in error (a face not installed names the
// package that installs it).
std::vector<uint8_t> MakeSampleBitmapFont(uint32_t id, int32_t cell, std::string* error);

// The baseline of a bitmap font file's Latin letters as a line of it is
// drawn: the row below the ink of its H, from the top of the line; 0 when
// it has none.
int32_t SampleBitmapFontBaseline(const std::vector<uint8_t>& bytes);
