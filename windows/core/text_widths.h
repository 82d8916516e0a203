#pragma once
// Text widths for the controls' hot paths (caret positions, hit tests, list
// rows): one font's glyph advances cached in a table, and the widths of a
// text's prefixes as running sums, so a width is two lookups instead of a
// walk over the glyphs. The sums follow cKXFont::GetTextWidth for fonts
// whose width of a text is the sum of its bytes' advances up to the first
// byte the font does not draw.

#include <array>
#include <cstdint>
#include <vector>

class cKXFont;

class cKXGlyphAdvances {
public:
    // Reads the font's 256 advances (nothing with a null font).
    void Reset(cKXFont* font);
    cKXFont* GetFont() const { return mFont; }
    int32_t Advance(uint8_t c) const { return mAdvance[c]; }
    bool IsDrawable(uint8_t c) const { return mDrawable[c]; }
    // As the font's GetTextWidth.
    int32_t Width(const char* text, uint32_t length) const;

private:
    cKXFont* mFont = nullptr;  // not held: the owner holds it
    std::array<int32_t, 256> mAdvance{};
    std::array<bool, 256> mDrawable{};
};

// Running sums of one text: Width(a, b) is the width of bytes a .. b - 1.
class cKXTextPrefix {
public:
    void Build(const cKXGlyphAdvances& advances, const char* text, uint32_t length);
    uint32_t Length() const { return static_cast<uint32_t>(mSums.size()) - 1; }
    int32_t Width(uint32_t from, uint32_t to) const;

private:
    std::vector<int32_t> mSums{0};
    std::vector<uint32_t> mStop{0};  // per index: the first undrawn byte at or after it
};
