#pragma once
// A face file's characters by Unicode code point, for pictures of text
// beyond code page 1252 (the sample installation's language fonts are cut
// from them). Drawn as the FreeType glyph source draws: monochrome and
// unhinted at an em size in whole pixels, so one font file gives the same
// pictures on every machine. A glyph can be drawn narrower or wider than
// its design, to fit a cell of a fixed width.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/glyphs/glyphs.h"

namespace plat {

struct CodePointGlyph {
    int32_t advance = 0;  // pixels
    int32_t left = 0;     // first inked column's distance right of the origin
    int32_t top = 0;      // rows of the picture above the baseline
    GlyphCell ink;        // the picture, top row first; empty for a blank glyph
};

// Widths as factors of the design's in 1/65536: as designed, and the
// widest drawn.
inline constexpr uint32_t kCodePointUnsqueezed = 0x10000;
inline constexpr uint32_t kCodePointWidest = 0x40000;

class CodePointFace {
public:
    ~CodePointFace();
    CodePointFace(const CodePointFace&) = delete;
    CodePointFace& operator=(const CodePointFace&) = delete;

    // The face at index of the file, at an em of emPixels; null when the
    // file is no scalable face with a Unicode map.
    static std::unique_ptr<CodePointFace> Open(const std::string& path, int32_t index, int32_t emPixels);

    int32_t EmPixels() const { return mEm; }
    // Whether the face draws the character itself (its map holds it).
    bool Has(uint32_t codePoint) const;
    // Draws the character; squeeze is the width it is drawn at in 1/65536
    // of its design, up to kCodePointWidest (kCodePointUnsqueezed keeps
    // it). False for a character the face lacks or cannot draw.
    bool Draw(uint32_t codePoint, CodePointGlyph& out, uint32_t squeeze = kCodePointUnsqueezed) const;

private:
    CodePointFace() = default;
    struct Face;
    Face* mFace = nullptr;
    int32_t mEm = 0;
};

}  // namespace plat
