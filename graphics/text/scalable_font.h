#pragma once
// cKXScalableFont: a font whose glyphs are rectangles of one glyph-sheet
// buffer, each drawn by one colour-keyed blit.
//
// The sheet comes from rasterising a system face (a face font, made by
// face index, size, style and colour) or from a glyph-sheet file (a sheet
// font). Glyph-sheet file, integers 32-bit little-endian:
//   0   4  not read
//   4   4  sheet width W
//   8   4  sheet height H
//   12  4  pixel kind: 1 = one byte per pixel (colour-table indices),
//          anything else = two bytes per pixel, 5:6:5
//   16     H rows of R bytes (R = W for kind 1, else 2W), top row first
//          kind 1 only: 512 bytes, 256 colour-table entries of 5:6:5
//          5120 bytes: 256 glyph records (left, top, right, bottom, advance)
// The loader refuses a file that is shorter than its header says, whose
// sizes are 0 or absurd, or whose glyph rectangles leave the sheet.

#include <cstdint>
#include <memory>

#include "foundation/text/string_object.h"
#include "graphics/text/font.h"

class cKXBuffer;
class cKXPalette;

// One glyph: its rectangle in the sheet (right and bottom exclusive) and
// the distance to the next glyph's origin.
struct cKXGlyphRecord {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t advance = 0;
};

inline constexpr uint32_t kKXGlyphSheetHeaderSize = 16;
inline constexpr uint32_t kKXGlyphSheetTableSize = 256 * 20;
inline constexpr uint32_t kKXGlyphSheetPaletteSize = 512;
inline constexpr uint32_t kKXGlyphSheetIndexed = 1;
// Larger sheets are refused (a face sheet is at most 512 wide).
inline constexpr uint32_t kKXGlyphSheetMaxSide = 16384;
// Face fonts lay their glyphs in rows of at most this many pixels.
inline constexpr int32_t kKXGlyphSheetRowWidth = 512;

class cKXScalableFont : public cKXFontBase {
public:
    // A face font; nothing is loaded until Init.
    cKXScalableFont(int32_t face, int32_t size, uint32_t style, uint32_t colour);
    // A sheet font (face 5, size 1, style 0, colour 0); with transparentCorner
    // the sheet's top-left pixel is its colour key.
    cKXScalableFont(const cWQStringInterface& fileName, bool transparentCorner);
    cKXScalableFont(const cKXScalableFont&) = delete;
    cKXScalableFont& operator=(const cKXScalableFont&) = delete;

    bool Init() override;
    bool Shutdown() override;
    bool SetGlyphPalette(cKXPalette* palette) override;
    uint32_t GetColor() override;
    uint32_t GetBackColor() override;
    bool SetColor(uint32_t colour) override;
    bool SetColors(uint32_t foreground, uint32_t background) override;
    int32_t GetSourceKind() override { return mSourceKind; }
    // 1 to 255.
    bool IsDrawable(uint32_t c) override;
    void GetTextRect(const char* text, uint32_t length, cKXRect* out) override;
    int32_t GetCharWidth(uint32_t c) override;
    // The line height, whatever the character.
    int32_t GetCharHeight(uint32_t c) override;
    int32_t GetCharAdvance(uint32_t c) override;
    uint32_t FitLine(const char* text, uint32_t length, int32_t width, bool wrap) override;
    uint32_t CountFitChars(const char* text, uint32_t length, int32_t width) override;
    int32_t GetTextWidth(const char* text, uint32_t length) override;
    int32_t GetTrimmedWidth(const char* text, uint32_t length, uint32_t* outLength) override;
    bool DrawGlyph(cKXBuffer* target, int32_t x, int32_t y, uint32_t c) override;
    bool DrawTextClipped(cKXBuffer* target, int32_t x, int32_t y, const char* text, uint32_t length,
                         const cKXRect* clip) override;
    bool DrawText(cKXBuffer* target, int32_t x, int32_t y, const char* text, uint32_t length) override;
    bool DrawTextMnemonic(cKXBuffer* target, int32_t x, int32_t y, const char* text, uint32_t length) override;
    bool DrawWrappedClipped(cKXBuffer* target, const cKXRect* rect, const char* text, uint32_t length,
                            const cKXRect* clip) override;
    bool DrawWrapped(cKXBuffer* target, const cKXRect* rect, const char* text, uint32_t length) override;
    bool GetFileName(cWQStringInterface& out) override;
    ~cKXScalableFont() override;

    // Own operations. With false they unload; with true they load when not
    // loaded yet.
    bool RasterizeGlyphs(bool load);
    bool LoadFromFile(bool load);
    bool LoadSheetFile(const cWQStringInterface& fileName);

    bool IsLoaded() const { return mLoaded; }
    int32_t GetLineHeight() const { return mLineHeight; }
    cKXBuffer* GetSheet() const { return mSheet; }
    cKXPalette* GetColorTable() const { return mColorTable; }
    const cKXGlyphRecord* GetGlyphs() const { return mGlyphs.get(); }
    bool HasTransparentCorner() const { return mTransparentCorner; }

private:
    void ReleaseSheet();
    void ReleaseColorTable();
    const cKXGlyphRecord& Glyph(uint32_t c) const { return mGlyphs[c & 0xFF]; }

    int32_t mSourceKind;
    std::unique_ptr<cKXGlyphRecord[]> mGlyphs;
    int32_t mLineHeight;
    cKXPalette* mColorTable = nullptr;  // one reference
    bool mLoaded = false;
    bool mTransparentCorner;
    uint32_t mFirstCode = 0;
    uint32_t mCodeCount = 256;
    cKXBuffer* mSheet = nullptr;  // one reference
    cWQString mFileName;
};
