#pragma once
// Line breaking and wrapped drawing shared by the font classes: counting
// lines, the width for a height, and the wrapped-drawing family, all built
// on the font's own FitLine and drawing operations.

#include <cstdint>

#include "graphics/text/font.h"

// How a font class takes part in the shared drawing frame.
struct cKXWrapState {
    uint32_t lockFlag = 0;      // the lock the font's drawing takes on the target
    bool stopAtZero = false;    // lines end at a byte 0 (and a text starting with one draws nothing)
    bool* lockHeld = nullptr;   // the font's drawing-lock-held flag
};

// Holds the font's drawing lock on the target for one call, unless the font
// holds it already (the caller checks for a null target).
class cKXFontDrawLock {
public:
    cKXFontDrawLock(const cKXWrapState& state, cKXBuffer* target);
    ~cKXFontDrawLock();
    cKXFontDrawLock(const cKXFontDrawLock&) = delete;
    cKXFontDrawLock& operator=(const cKXFontDrawLock&) = delete;
    bool Ok() const { return mOk; }

private:
    const cKXWrapState mState;
    cKXBuffer* mTarget;
    bool mOk = false;
    bool mTaken = false;
};

// Lines after wrapping; each line takes at least one byte, so a text of
// length bytes never counts more than length lines.
uint32_t KXCountLines(cKXFont& font, const char* text, uint32_t length, int32_t width);
uint32_t KXGetWidthForHeight(cKXFont& font, const char* text, uint32_t length, int32_t height);

// Each line at the rectangle's left with DrawText.
bool KXDrawWrapped(cKXFont& font, const cKXWrapState& state, cKXBuffer* target, const cKXRect* rect,
                   const char* text, uint32_t length);
// Each line with DrawTextClipped and the clip.
bool KXDrawWrappedClipped(cKXFont& font, const cKXWrapState& state, cKXBuffer* target, const cKXRect* rect,
                          const char* text, uint32_t length, const cKXRect* clip);
// Each line left, centred or right in the rectangle.
bool KXDrawWrappedAligned(cKXFont& font, const cKXWrapState& state, cKXBuffer* target, const cKXRect* rect,
                          const char* text, uint32_t length, uint32_t alignment);
// The first line indent pixels in and fitted to the rest of the width.
bool KXDrawWrappedIndent(cKXFont& font, const cKXWrapState& state, cKXBuffer* target, const cKXRect* rect,
                         int32_t indent, const char* text, uint32_t length, const cKXRect* clip);
// From the pen on, moving it; out is the area the text took.
bool KXDrawTextFlow(cKXFont& font, const cKXWrapState& state, cKXBuffer* target, int32_t* penX, int32_t* penY,
                    const cKXRect* rect, cKXRect* out, const char* text, uint32_t length);

// Kinsoku: characters that may not start and may not end a line. Codes
// below 0x100 are single-byte characters (the same in every code page);
// larger codes are lead byte x 256 + trail byte, looked up in the table of
// the code page (932, 936, 949, 950; every other page has none).
bool KXCannotStartLine(uint32_t code, uint32_t codePage);
bool KXCannotEndLine(uint32_t code, uint32_t codePage);
