#pragma once
// One glyph's outline in one bit, as FreeType's mono rasteriser draws it,
// with the small parts it would lose kept: an outer contour (the dots of
// ü, the dot of ż, a háček, a ring) none of whose well-covered pixels is
// inked gets the pixel it covers most, so every mark of a letter shows at
// the small sizes too. Integer work throughout: the same outline gives the
// same picture on every machine.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <utility>
#include <vector>

namespace plat {

// Rows top to bottom, the leftmost pixel in the top bit; left is the first
// column right of the origin, top the rows above the baseline.
struct MonoGlyphPicture {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t rows = 0;
    uint32_t stride = 0;
    std::vector<uint8_t> bits;
};

struct MonoMark {
    int32_t x = 0;  // pixel of the greatest coverage, y up from the baseline
    int32_t y = 0;
    size_t firstShown = 0;  // its well-covered pixels in the scratch
    size_t endShown = 0;
    bool lost = false;
};

// Buffers kept from glyph to glyph.
struct MonoRenderScratch {
    std::vector<uint8_t> grey;
    std::vector<MonoMark> marks;
    std::vector<std::pair<int32_t, int32_t>> wellCovered;
};

// Renders the slot (loaded, outline or bitmap) into out. False when
// FreeType cannot render it.
bool RenderMonoKeepingMarks(FT_Library library, FT_GlyphSlot slot, MonoGlyphPicture& out, MonoRenderScratch& scratch);

}  // namespace plat
