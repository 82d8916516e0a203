#pragma once
// cKXBitmapFont: a font of one-bit glyphs read from a bitmap font file and
// set pixel by pixel into the target. Understands double-byte text in code
// pages 932, 936, 949 and 950 and composes Thai clusters in code page 874.
//
// Bitmap font file, integers 32-bit little-endian:
//   0          256 x S  single-byte glyphs for the bytes 0 to 255
//   256 x S    N x D    double-byte glyphs in glyph-index order
//   size - 56  56       trailer: (not read), code page, glyphs present,
//                       single-byte width, height, spacing, double-byte
//                       width, height, spacing, S, D, N, top rows, bottom rows
// A glyph is width x height bits, rows top to bottom, each row ceil(width / 8)
// bytes, the leftmost pixel in the top bit. The loader refuses a file whose
// glyphs do not fit in it, whose glyphs are larger than their stored size, or
// whose sizes are negative or absurd.

#include <cstdint>
#include <vector>

#include "foundation/text/string_object.h"
#include "graphics/text/font.h"

struct cKXThaiCluster;

inline constexpr uint32_t kKXBitmapFontTrailerSize = 56;
// Larger glyph sides, spacings and empty rows are refused.
inline constexpr int32_t kKXBitmapFontMaxSide = 1024;

class cKXBitmapFont : public cKXFontBase {
public:
    // A face request; it has no file, so its Init fails.
    cKXBitmapFont(int32_t face, int32_t size, uint32_t style, uint32_t colour);
    // A font file (face 5, size 12, style 0, colour 0); the flag is not kept.
    cKXBitmapFont(const cWQStringInterface& fileName, bool flag);
    cKXBitmapFont(const cKXBitmapFont&) = delete;
    cKXBitmapFont& operator=(const cKXBitmapFont&) = delete;

    bool Init() override;
    bool Shutdown() override;
    bool SetGlyphPalette(cKXPalette* palette) override;
    uint32_t GetColor() override { return mColor; }
    uint32_t GetBackColor() override { return mColor; }
    bool SetColor(uint32_t colour) override;
    // The background is ignored.
    bool SetColors(uint32_t foreground, uint32_t background) override;
    int32_t GetSourceKind() override { return kKXFontSourceFace; }
    // 0x0A and every value from 0x20.
    bool IsDrawable(uint32_t c) override;
    void GetTextRect(const char* text, uint32_t length, cKXRect* out) override;
    int32_t GetCharWidth(uint32_t c) override;
    int32_t GetCharHeight(uint32_t c) override;
    int32_t GetCharAdvance(uint32_t c) override;
    uint32_t FitLine(const char* text, uint32_t length, int32_t width, bool wrap) override;
    uint32_t CountFitChars(const char* text, uint32_t length, int32_t width) override;
    int32_t GetTextWidth(const char* text, uint32_t length) override;
    int32_t GetTrimmedWidth(const char* text, uint32_t length, uint32_t* outLength) override;
    // Byte by byte: a lead byte is kept until its trail byte comes, across
    // calls and fonts.
    bool DrawGlyph(cKXBuffer* target, int32_t x, int32_t y, uint32_t c) override;
    bool DrawTextClipped(cKXBuffer* target, int32_t x, int32_t y, const char* text, uint32_t length,
                         const cKXRect* clip) override;
    bool DrawText(cKXBuffer* target, int32_t x, int32_t y, const char* text, uint32_t length) override;
    bool DrawTextMnemonic(cKXBuffer* target, int32_t x, int32_t y, const char* text, uint32_t length) override;
    bool DrawWrappedClipped(cKXBuffer* target, const cKXRect* rect, const char* text, uint32_t length,
                            const cKXRect* clip) override;
    bool DrawWrapped(cKXBuffer* target, const cKXRect* rect, const char* text, uint32_t length) override;
    bool GetFileName(cWQStringInterface& out) override;
    ~cKXBitmapFont() override;

    // Own operations.
    bool LoadFile(const cWQStringInterface& fileName);
    bool IsLeadByte(uint32_t value) const;
    // The lead bytes of a code page's fonts (a value above 0xFF by its high
    // byte): what IsLeadByte answers for a font of that page.
    static bool IsLeadByteOf(uint32_t codePage, uint32_t value);
    static uint32_t GlyphIndexDBCS(uint32_t code, uint32_t codePage);
    // Whether the page's glyph table has the two-byte code (lead byte <<
    // 8 | trail byte); GlyphIndexDBCS gives every other code glyph 0.
    static bool IsGlyphCodeOf(uint32_t codePage, uint32_t code);
    // Null when there are no glyphs.
    const uint8_t* GlyphPointer(uint32_t code, bool doubleByte) const;
    bool GlyphPixel(const uint8_t* glyph, bool doubleByte, int32_t column, int32_t row) const;
    // Bytes of the character at the start of the text (at most length):
    // 0 for a byte 0, 2 for a lead byte, else 1; Thai: the break unit, at
    // most 3 bytes.
    uint32_t CharLength(const char* text, uint32_t length);
    // Draws a whole code; answers its width (0 for a Thai mark).
    int32_t DrawGlyphAt(cKXBuffer* target, int32_t x, int32_t y, uint32_t code);
    // Answers the pen advance.
    int32_t DrawCluster(cKXBuffer* target, int32_t x, int32_t y, const cKXThaiCluster& cluster);
    // The bytes of the next unit that must not be broken.
    uint32_t NextBreakUnit(const char* text, uint32_t length);
    bool CannotStartLine(uint32_t code);
    bool CannotEndLine(uint32_t code);

    uint32_t GetCodePage() const { return mCodePage; }
    bool IsLoaded() const { return mLoaded; }
    int32_t GetLineHeight() const { return mLineHeight; }

    // The process-wide drawing state (pending lead byte, last Thai base widths).
    static void ResetDrawingState();

private:
    bool IsThai() const { return mCodePage == 874; }
    int32_t ThaiTextWidth(const char* text, uint32_t length);
    // Pixels of one glyph (single- or double-byte by the code).
    void PaintGlyph(cKXBuffer* target, int32_t x, int32_t y, uint32_t code, bool thaiMark);
    // Code and byte count of the character at the text.
    uint32_t CodeAt(const uint8_t* text, uint32_t length, uint32_t& bytes);

    int32_t mLineHeight = 0;
    bool mLoaded = false;
    cWQString mFileName;
    uint32_t mCodePage = 0;
    uint32_t mGlyphsPresent = 0;
    std::vector<uint8_t> mData;
    int32_t mSingleWidth = 0;
    int32_t mSingleHeight = 0;
    int32_t mSingleSpacing = 0;
    int32_t mDoubleWidth = 0;
    int32_t mDoubleHeight = 0;
    int32_t mDoubleSpacing = 0;
    int32_t mSingleSize = 0;
    int32_t mDoubleSize = 0;
    uint32_t mDoubleCount = 0;
    int32_t mTopRows = 0;
    int32_t mBottomRows = 0;
};
