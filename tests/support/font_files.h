#pragma once
// Writers of the two font file formats, for tests (and the fixtures they
// need): glyph-sheet files (.fbf) and bitmap font files (.fon).

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace travonel_test {

struct cSheetGlyph {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t advance = 0;
};

struct cSheetFile {
    uint32_t word0 = 0;  // not read by the loader
    int32_t width = 0;
    int32_t height = 0;
    uint32_t kind = 2;  // 1: 8-bit indices with a colour table; else 16-bit 5:6:5
    // Row bytes as stored: width bytes (kind 1) or width 5:6:5 pixels, low
    // byte first (other kinds), height rows.
    std::vector<uint8_t> pixels;
    std::array<uint16_t, 256> palette{};  // kind 1, 5:6:5
    std::array<cSheetGlyph, 256> glyphs{};

    // The pixel store for a 16-bit sheet.
    void SetPixel16(int32_t x, int32_t y, uint16_t value);
    void SetIndex(int32_t x, int32_t y, uint8_t index);
};
std::string WriteGlyphSheetFile(const cSheetFile& file);

// A sheet of fixed-size cells, one per byte in rows of 16: glyph c covers
// cell (c % 16, c / 16) of cellWidth x cellHeight, its width cellWidth and
// its advance given. Pixels are the key colour except where inked(c, x, y).
cSheetFile MakeCellSheet(int32_t cellWidth, int32_t cellHeight, int32_t advance, uint16_t key, uint16_t ink,
                         bool (*inked)(uint32_t c, int32_t x, int32_t y));

struct cBitmapFontFile {
    uint32_t word0 = 0;  // not read by the loader
    uint32_t codePage = 932;
    uint32_t present = 1;
    int32_t singleWidth = 8;
    int32_t singleHeight = 12;
    int32_t singleSpacing = 0;
    int32_t doubleWidth = 16;
    int32_t doubleHeight = 12;
    int32_t doubleSpacing = 0;
    int32_t singleSize = 12;  // bytes per single-byte glyph
    int32_t doubleSize = 24;  // bytes per double-byte glyph
    int32_t doubleCount = 0;
    int32_t topRows = 0;
    int32_t bottomRows = 0;
    std::vector<uint8_t> singles;  // 256 x singleSize
    std::vector<uint8_t> doubles;  // doubleCount x doubleSize

    // Sizes the glyph stores for the fields above.
    void Allocate();
    // Sets the pixel (x, y) of a glyph's picture.
    void InkSingle(uint32_t code, int32_t x, int32_t y);
    void InkDouble(uint32_t index, int32_t x, int32_t y);
};
std::string WriteBitmapFontFile(const cBitmapFontFile& file);

}  // namespace travonel_test
