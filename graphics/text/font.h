#pragma once
// cKXFont: the interface through which text is measured and drawn into any
// cKXBuffer. Text is a run of bytes with an explicit length; a byte 0 ends it
// early. Colours are pixel values of the display's 16-bit layout.
//
// Two classes implement it: cKXScalableFont (glyphs cut from one sheet
// buffer and blitted) and cKXBitmapFont (one-bit glyphs set pixel by pixel,
// double-byte and Thai text), both on cKXFontBase. Line breaking and wrapped
// drawing are shared in graphics/text/line_break.h.

#include <cstdint>

#include "foundation/com/interface.h"
#include "foundation/text/string_object.h"
#include "graphics/buffers/rect.h"

class cKXBuffer;
class cKXPalette;
struct cKXWrapState;

inline constexpr KXIID kKXIIDFont{0x10673960};  // cKXFont*

// Style flags of a font request.
inline constexpr uint32_t kKXFontBold = 0x1;
inline constexpr uint32_t kKXFontItalic = 0x2;
inline constexpr uint32_t kKXFontUnderline = 0x4;
inline constexpr uint32_t kKXFontStrikeOut = 0x8;
inline constexpr uint32_t kKXFontShadow = 0x10;

// Source kinds.
inline constexpr int32_t kKXFontSourceFace = 1;   // rasterised from a system face
inline constexpr int32_t kKXFontSourceSheet = 2;  // loaded from a glyph-sheet file

// Alignments of DrawWrappedAligned.
inline constexpr uint32_t kKXAlignLeft = 0;
inline constexpr uint32_t kKXAlignCentre = 1;
inline constexpr uint32_t kKXAlignRight = 2;

// The clip that stands for "no clip".
inline constexpr int32_t kKXFontNoClip = 0x7FFFFFFF;
inline constexpr cKXRect kKXFontUnclipped{-kKXFontNoClip, -kKXFontNoClip, kKXFontNoClip, kKXFontNoClip};

class cKXFont : public cKXInterface {
public:
    // Ids 1 and kKXIIDFont give the font.
    bool QueryInterface(KXIID iid, void** out) override = 0;
    uint32_t AddRef() override = 0;
    // The last reference destroys the font.
    uint32_t Release() override = 0;

    // Makes the glyphs; false leaves nothing loaded.
    virtual bool Init() = 0;
    virtual bool Shutdown() = 0;
    // Lock and unlock the target for a run of drawing calls.
    virtual bool BeginDraw(cKXBuffer* target) = 0;
    virtual bool EndDraw(cKXBuffer* target) = 0;
    virtual bool IsEqual(cKXFont* other) = 0;
    virtual bool SetGlyphPalette(cKXPalette* palette) = 0;
    virtual int32_t GetFace() = 0;
    virtual int32_t GetSize() = 0;
    virtual uint32_t GetColor() = 0;
    virtual uint32_t GetBackColor() = 0;
    virtual bool SetColor(uint32_t colour) = 0;
    virtual bool SetColors(uint32_t foreground, uint32_t background) = 0;
    virtual uint32_t GetStyle() = 0;
    // Any flag of the mask set.
    virtual bool HasStyle(uint32_t mask);
    virtual int32_t GetSourceKind() = 0;
    // Space or hyphen.
    virtual bool IsBreakChar(uint32_t c);
    virtual bool IsNewLine(uint32_t c);
    virtual bool IsSpace(uint32_t c);
    virtual bool IsDrawable(uint32_t c) = 0;

    // Measuring.
    virtual void GetTextRect(const char* text, uint32_t length, cKXRect* out) = 0;
    virtual int32_t GetCharWidth(uint32_t c) = 0;
    virtual int32_t GetCharHeight(uint32_t c) = 0;
    virtual int32_t GetCharAdvance(uint32_t c) = 0;
    // The bytes that form the next line of at most width pixels. With wrap a
    // line takes at least one character, however wide.
    virtual uint32_t FitLine(const char* text, uint32_t length, int32_t width, bool wrap) = 0;
    virtual uint32_t CountFitChars(const char* text, uint32_t length, int32_t width) = 0;
    virtual uint32_t CountLines(const char* text, uint32_t length, int32_t width);
    // The narrowest width from 20 to 3990 (steps of 10) whose wrapped lines
    // fit the height; 1 when none does.
    virtual uint32_t GetWidthForHeight(const char* text, uint32_t length, int32_t height);
    virtual int32_t GetTextWidth(const char* text, uint32_t length) = 0;
    virtual int32_t GetTrimmedWidth(const char* text, uint32_t length, uint32_t* outLength) = 0;

    // Drawing.
    virtual bool DrawGlyph(cKXBuffer* target, int32_t x, int32_t y, uint32_t c) = 0;
    virtual bool DrawTextColors(cKXBuffer* target, int32_t x, int32_t y, const char* text, uint32_t length,
                                uint32_t foreground, uint32_t background);
    virtual bool DrawTextColor(cKXBuffer* target, int32_t x, int32_t y, const char* text, uint32_t length,
                               uint32_t colour);
    virtual bool DrawTextClipped(cKXBuffer* target, int32_t x, int32_t y, const char* text, uint32_t length,
                                 const cKXRect* clip) = 0;
    virtual bool DrawText(cKXBuffer* target, int32_t x, int32_t y, const char* text, uint32_t length) = 0;
    // Ampersands mark the next character with an underscore; "&&" is one
    // ampersand. Takes no lock: the caller holds it.
    virtual bool DrawTextMnemonic(cKXBuffer* target, int32_t x, int32_t y, const char* text, uint32_t length) = 0;
    virtual bool DrawWrappedAlignedColors(cKXBuffer* target, const cKXRect* rect, const char* text,
                                          uint32_t length, uint32_t foreground, uint32_t background,
                                          uint32_t alignment);
    virtual bool DrawWrappedAlignedColor(cKXBuffer* target, const cKXRect* rect, const char* text, uint32_t length,
                                         uint32_t colour, uint32_t alignment);
    // The first line starts indent pixels in; clip may be null.
    virtual bool DrawWrappedIndent(cKXBuffer* target, const cKXRect* rect, int32_t indent, const char* text,
                                   uint32_t length, const cKXRect* clip) = 0;
    // Continues from the pen, which it moves; out receives the area used.
    virtual bool DrawTextFlow(cKXBuffer* target, int32_t* penX, int32_t* penY, const cKXRect* rect, cKXRect* out,
                              const char* text, uint32_t length) = 0;
    virtual bool DrawWrappedAligned(cKXBuffer* target, const cKXRect* rect, const char* text, uint32_t length,
                                    uint32_t alignment) = 0;
    virtual bool DrawWrappedClipped(cKXBuffer* target, const cKXRect* rect, const char* text, uint32_t length,
                                    const cKXRect* clip) = 0;
    virtual bool DrawWrapped(cKXBuffer* target, const cKXRect* rect, const char* text, uint32_t length) = 0;
    // The file the font was loaded from; false (and empty) for a face font.
    virtual bool GetFileName(cWQStringInterface& out) = 0;
    virtual ~cKXFont() = default;
};

// What the font classes share: the reference count, the request (face, size,
// style, colour) that IsEqual compares, the lock their drawing takes on the
// target, and the wrapped drawing that needs nothing of their own. It adds no
// virtual operation, so the fonts' table keeps the order above.
class cKXFontBase : public cKXFont {
public:
    cKXFontBase(const cKXFontBase&) = delete;
    cKXFontBase& operator=(const cKXFontBase&) = delete;

    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    bool BeginDraw(cKXBuffer* target) override;
    bool EndDraw(cKXBuffer* target) override;
    // Face, size, style and the colour the font was made with.
    bool IsEqual(cKXFont* other) override;
    int32_t GetFace() override { return mFace; }
    int32_t GetSize() override { return mSize; }
    uint32_t GetStyle() override { return mStyle; }
    bool DrawWrappedIndent(cKXBuffer* target, const cKXRect* rect, int32_t indent, const char* text,
                           uint32_t length, const cKXRect* clip) override;
    bool DrawTextFlow(cKXBuffer* target, int32_t* penX, int32_t* penY, const cKXRect* rect, cKXRect* out,
                      const char* text, uint32_t length) override;
    bool DrawWrappedAligned(cKXBuffer* target, const cKXRect* rect, const char* text, uint32_t length,
                            uint32_t alignment) override;

protected:
    // drawLock: the lock flag the font's drawing takes on the target;
    // stopAtZero: wrapped lines end at a byte 0.
    cKXFontBase(int32_t face, int32_t size, uint32_t style, uint32_t colour, uint32_t drawLock, bool stopAtZero);
    // How the font takes part in the shared drawing frame.
    cKXWrapState WrapState();

    int32_t mFace;
    int32_t mSize;
    uint32_t mStyle;
    uint32_t mColor;
    bool mDrawLockHeld = false;

private:
    uint32_t mRefCount = 0;
    uint32_t mDrawLock;
    bool mStopAtZero;
};

// The display's 16-bit layout (5 to 10), in which font colours are given.
uint32_t KXFontDisplayFormat();
// Colour conversions in that layout.
uint32_t KXFontRGBToPixel(uint8_t r, uint8_t g, uint8_t b);
void KXFontPixelToRGB(uint32_t pixel, uint8_t& r, uint8_t& g, uint8_t& b);
