#pragma once
// Rasterised system faces: a face name is matched to an installed font file,
// the face is set to a cell height, measured, and one character at a time is
// drawn into a 1-bit cell, inked where the face's unsmoothed picture is black.
//
// Characters are bytes of the process code page as it stands when the font
// is made (the game's, set from its language). The FreeType rasteriser renders
// monochrome and unhinted at a fixed 72 dpi, keeping the small marks of
// letters (mono_render.h), with sizes and metrics in whole pixels from
// integer arithmetic and FreeType's properties set in code, so one font file
// gives the same pictures on every machine. Tests may install a synthetic
// source instead.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

inline constexpr int32_t kGlyphWeightNormal = 400;
inline constexpr int32_t kGlyphWeightBold = 700;
// A cell height of 0 asks for this one.
inline constexpr int32_t kGlyphDefaultHeight = 16;

struct GlyphFontSpec {
    std::string face;     // empty: the default face
    int32_t height = 0;   // > 0: cell height (ascent + descent); < 0: em height; 0: the default
    int32_t weight = kGlyphWeightNormal;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

struct GlyphTextMetrics {
    int32_t height = 0;  // cell height, ascent + descent
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t averageCharWidth = 0;
    int32_t maxCharWidth = 0;
};

// Left bearing, black-box width and right bearing; their sum is the advance.
struct GlyphABCWidth {
    int32_t a = 0;
    uint32_t b = 0;
    int32_t c = 0;
};

// A 1-bit picture, rows top to bottom, the leftmost pixel in the top bit of
// each row's first byte. Positions outside read as not inked.
class GlyphCell {
public:
    GlyphCell() = default;
    GlyphCell(int32_t width, int32_t height);

    int32_t Width() const { return mWidth; }
    int32_t Height() const { return mHeight; }
    uint32_t Stride() const { return mStride; }
    bool IsInked(int32_t x, int32_t y) const
    {
        if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
            return false;
        return (mBits[static_cast<size_t>(y) * mStride + static_cast<uint32_t>(x) / 8] >> (7 - x % 8)) & 1;
    }
    // Positions outside are ignored.
    void Ink(int32_t x, int32_t y);
    void InkRow(int32_t y, int32_t fromX, int32_t toX);
    void Clear();
    const uint8_t* Row(int32_t y) const { return mBits.data() + static_cast<size_t>(y) * mStride; }

private:
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    uint32_t mStride = 0;
    std::vector<uint8_t> mBits;
};

// A face selected at one size.
class GlyphFont {
public:
    virtual ~GlyphFont() = default;
    virtual const GlyphTextMetrics& GetTextMetrics() const = 0;
    // Advance widths of the codes first to last (inclusive) into out.
    virtual bool GetCharWidths(uint32_t first, uint32_t last, int32_t* out) = 0;
    virtual bool GetCharABCWidths(uint32_t first, uint32_t last, GlyphABCWidth* out) = 0;
    // Clears the cell, then draws the character with its cell's top-left
    // corner at the cell's (0, 0); what falls outside the cell is lost.
    virtual bool DrawChar(uint8_t code, GlyphCell& cell) = 0;
};

// Where fonts come from; null (the default) is the FreeType source.
using GlyphFontFactory = std::unique_ptr<GlyphFont> (*)(const GlyphFontSpec& spec);
void SetGlyphFontFactory(GlyphFontFactory factory);
// Null when no face could be opened.
std::unique_ptr<GlyphFont> CreateGlyphFont(const GlyphFontSpec& spec);
std::unique_ptr<GlyphFont> CreateFreeTypeGlyphFont(const GlyphFontSpec& spec);

// The installed file a face name stands for. Tried in turn: the name as a
// family (and the families the font configuration puts in its place, up to
// the generic ones), as a full name ("Liberation Sans Bold"), as a family
// followed by style words ("Arial Bold"), then the default face.
struct GlyphFaceFile {
    std::string path;
    int32_t index = 0;
    std::string family;
    bool bold = false;    // the file itself is bold
    bool italic = false;  // the file itself is italic or oblique
};
inline constexpr const char kGlyphDefaultFace[] = "DejaVu Sans";
bool FindFaceFile(const std::string& face, int32_t weight, bool italic, GlyphFaceFile& out);

// The Unicode character a face font draws for a byte of the code page; 0
// for a byte the page leaves undefined (the five of 1252 among them). The
// double-byte pages, and pages without a converter, draw a byte on its own
// as 1252 does.
uint32_t GlyphCodeToUnicode(uint8_t code, uint32_t codePage);
// Of the process code page.
uint32_t GlyphCodeToUnicode(uint8_t code);

}  // namespace plat
