#pragma once
// A glyph source for tests of the face rasteriser: chosen metrics, widths,
// ABC widths and pictures instead of an installed face, installed as the
// platform's source for the life of the object.

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/glyphs/glyphs.h"

namespace travonel_test {

struct cSyntheticFace {
    plat::GlyphTextMetrics metrics{12, 10, 2, 6, 8};
    std::array<int32_t, 256> widths{};
    std::array<plat::GlyphABCWidth, 256> abc{};
    // Inked pixels of a character's cell; null: none.
    std::function<bool(uint8_t code, int32_t x, int32_t y)> inked;
    bool failCreate = false;
    bool failDraw = false;
    // Every request that reached the source.
    std::vector<plat::GlyphFontSpec> requests;

    // Every width w and ABC {0, w, 0}.
    void SetAllWidths(int32_t w);
};

class cSyntheticGlyphs {
public:
    explicit cSyntheticGlyphs(cSyntheticFace& face);
    ~cSyntheticGlyphs();
    cSyntheticGlyphs(const cSyntheticGlyphs&) = delete;
    cSyntheticGlyphs& operator=(const cSyntheticGlyphs&) = delete;
};

}  // namespace travonel_test
