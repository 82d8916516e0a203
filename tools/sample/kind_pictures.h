#pragma once
// The kind pictures of the sample's sheet fonts. The converter's building
// list and location box (and the editor's file chooser) lead every item
// with a one-byte kind code and draw it in their fonts: each sheet font
// gets a small picture at those codes (folder, parent folder, drives,
// disc, buildings, building set), in its ink and a light shade of it, so
// that the colour a control gives the font holds.

#include <cstdint>
#include <vector>

#include "graphics/text/scalable_font.h"

namespace sample {

// A sheet of colour-table indices (0 the key, 1 the ink) and its glyph
// records.
struct IndexSheet {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> index;
    std::vector<cKXGlyphRecord> glyphs;

    uint8_t At(int32_t x, int32_t y) const { return index[size_t(y) * size_t(width) + size_t(x)]; }
};

// The rows of the capital H: its first inked row and the row below its
// last (the baseline), from the glyph's top; a fifth and four fifths of
// the line for a font without one.
void CapitalRows(const IndexSheet& sheet, int32_t* top, int32_t* baseline);

// The colour-table index of a white that no colour given to the font
// changes (the recolouring fades only the entries up to 16).
inline constexpr uint8_t kFixedWhiteIndex = 17;

// How the pictures are coloured: in the ink and its light shade, which
// follow the colour a control gives the font; or for a font drawn in its
// own colours on light rows and dark bars alike, the shade a white of its
// own and each picture ringed in that white.
enum class KindColours { kInk, kOnAnyRow };

// Adds a row below the sheet's glyphs and draws the kind pictures into it,
// sized to the font's capitals; their glyph records point there, one line
// tall like every other glyph.
void AddKindPictures(IndexSheet& sheet, KindColours colours = KindColours::kInk);

// Moves every glyph down the given rows in a line as many rows taller:
// each glyph gets a cell of its own in a new sheet, blank above.
void LowerLine(IndexSheet& sheet, int32_t rows);

// Adds a blank row of the sheet's line height below its glyphs, the sheet
// at least as wide as given; the row's top.
int32_t AddSheetRow(IndexSheet& sheet, int32_t width);

// The pictures s rows tall as dots, for fonts of one-bit glyphs (the
// languages' bitmap fonts): 0 clear, 1 ink, 2 the ink's light shade, top
// row first.
struct KindDots {
    uint8_t code;
    int32_t width;
    int32_t height;
    std::vector<uint8_t> pixels;
};
std::vector<KindDots> KindPictureDots(int32_t s);
// The folder's kind code, and the folder for a cell too narrow for its
// usual shape: as tall as it is wide, its tab a bump of one row on the
// body's top left, the body a frame.
inline constexpr uint8_t kKindFolderCode = 6;
KindDots NarrowFolderDots(int32_t width);

}  // namespace sample
