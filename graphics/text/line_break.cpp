/*
 * Breaks text into lines that fit a width and draws them under one another, leaving measuring and
 * glyph drawing to the font passed in. NextLine asks the font where a line ends, and both counting
 * and drawing step through the text with it. The rectangle drawers share WrapFrame, which checks
 * arguments, holds the drawing lock and walks down the rectangle while a lambda places each line.
 * KXDrawTextFlow has its own loop, as it starts at a pen position and hands the pen back. The
 * character rules are separate lookups in the constant tables.
 */
#include "graphics/text/line_break.h"

#include <algorithm>

#include "graphics/buffers/buffer.h"

namespace {

// Kinsoku tables: lead and trail byte pairs, ended by a zero lead byte.
// May not start a line.
// 57 codes.
constexpr uint8_t kCannotStart932[] = {
    0x81, 0x91, 0x81, 0x8B, 0x81, 0x66, 0x81, 0x68, 0x81, 0xF1, 0x81, 0x8C, 0x81, 0x8D, 0x81, 0x8E,
    0x81, 0x41, 0x81, 0x42, 0x81, 0x58, 0x81, 0x72, 0x81, 0x74, 0x81, 0x76, 0x81, 0x78, 0x81, 0x7A,
    0x81, 0x6C, 0x82, 0x9F, 0x82, 0xA1, 0x82, 0xA3, 0x82, 0xA5, 0x82, 0xA7, 0x82, 0xC1, 0x82, 0xE1,
    0x82, 0xE3, 0x82, 0xE5, 0x82, 0xEC, 0x81, 0x4A, 0x81, 0x4B, 0x81, 0x54, 0x81, 0x55, 0x83, 0x40,
    0x83, 0x42, 0x83, 0x44, 0x83, 0x46, 0x83, 0x48, 0x83, 0x62, 0x83, 0x83, 0x83, 0x85, 0x83, 0x87,
    0x83, 0x8E, 0x83, 0x95, 0x83, 0x96, 0x81, 0x45, 0x81, 0x5B, 0x81, 0x52, 0x81, 0x53, 0x81, 0x49,
    0x81, 0x93, 0x81, 0x6A, 0x81, 0x43, 0x81, 0x44, 0x81, 0x46, 0x81, 0x47, 0x81, 0x48, 0x81, 0x6E,
    0x81, 0x70,
    0};
// 33 codes.
constexpr uint8_t kCannotStart936[] = {
    0xA1, 0xA2, 0xA1, 0xA3, 0xA1, 0xA4, 0xA1, 0xA5, 0xA1, 0xA6, 0xA1, 0xA7, 0xA1, 0xA8, 0xA1, 0xA9,
    0xA1, 0xAC, 0xA1, 0xAD, 0xA1, 0xAF, 0xA1, 0xB1, 0xA1, 0xB3, 0xA1, 0xB5, 0xA1, 0xB7, 0xA1, 0xB9,
    0xA1, 0xBB, 0xA1, 0xBD, 0xA1, 0xBF, 0xA1, 0xC3, 0xA3, 0xA1, 0xA3, 0xA2, 0xA3, 0xA7, 0xA3, 0xA9,
    0xA3, 0xAC, 0xA3, 0xAE, 0xA3, 0xBA, 0xA3, 0xBB, 0xA3, 0xBF, 0xA3, 0xDD, 0xA3, 0xE0, 0xA3, 0xFC,
    0xA8, 0x44,
    0};
// 23 codes.
constexpr uint8_t kCannotStart949[] = {
    0xA1, 0xA2, 0xA1, 0xA3, 0xA1, 0xA4, 0xA1, 0xA5, 0xA1, 0xA6, 0xA1, 0xA7, 0xA1, 0xA8, 0xA1, 0xAF,
    0xA1, 0xB1, 0xA1, 0xB3, 0xA1, 0xB5, 0xA1, 0xB7, 0xA1, 0xB9, 0xA1, 0xBB, 0xA1, 0xBD, 0xA3, 0xA9,
    0xA3, 0xDD, 0xA3, 0xFD, 0xBA, 0xA3, 0xBD, 0xBA, 0xC0, 0xCC, 0xC6, 0xAE, 0xC6, 0xF9,
    0};
// 144 codes.
constexpr uint8_t kCannotStart950[] = {
    0xA1, 0xE3, 0xA1, 0xCA, 0xA1, 0x5B, 0xA2, 0x4E, 0xA2, 0xB1, 0xA1, 0xCC, 0xA2, 0xB2, 0xA2, 0x43,
    0xA2, 0x4C, 0xA1, 0xEC, 0xA2, 0x4D, 0xA2, 0xB4, 0xA1, 0x73, 0xA1, 0x6F, 0xA3, 0x4E, 0xF9, 0xDE,
    0xA2, 0x73, 0xF9, 0xF0, 0xA2, 0xB5, 0xA1, 0xCD, 0xA2, 0xB6, 0xA1, 0xB0, 0xA1, 0xB8, 0xA2, 0xB7,
    0xA1, 0x5D, 0xA1, 0x5F, 0xA1, 0xB3, 0xA1, 0xB4, 0xA2, 0xB8, 0xA1, 0x5E, 0xA1, 0x60, 0xA2, 0xAF,
    0xA1, 0xC5, 0xA1, 0xDE, 0xA1, 0xF0, 0xA1, 0xF1, 0xA1, 0xF2, 0xA1, 0xD3, 0xA2, 0x71, 0xA2, 0xA6,
    0xF9, 0xE1, 0xF9, 0xEA, 0xF9, 0xF3, 0xA1, 0x57, 0xA1, 0x59, 0xA2, 0x78, 0xF9, 0xF8, 0xA2, 0x79,
    0xA1, 0x49, 0xA2, 0x49, 0xA1, 0xAD, 0xA2, 0x43, 0xA2, 0x48, 0xA1, 0xF4, 0xA1, 0xAE, 0xA1, 0xAF,
    0xA1, 0x7D, 0xA1, 0x7E, 0xA1, 0xC4, 0xA1, 0xCF, 0xA1, 0xFC, 0xA1, 0x61, 0xA1, 0x63, 0xA1, 0xA1,
    0xA1, 0x62, 0xA1, 0x64, 0xA1, 0xA2, 0xA1, 0xA7, 0xA1, 0xA8, 0xA1, 0xA9, 0xA1, 0xB2, 0xA1, 0x46,
    0xA1, 0x51, 0xA3, 0xB5, 0xA1, 0x41, 0xA1, 0x4D, 0xA1, 0x42, 0xA1, 0x4E, 0xA3, 0xAE, 0xA1, 0xD5,
    0xA1, 0xE0, 0xA1, 0x71, 0xA1, 0xD8, 0xA1, 0xF6, 0xA1, 0xE7, 0xA1, 0x6D, 0xA1, 0x6F, 0xA1, 0x73,
    0xA1, 0xF8, 0xA2, 0xA9, 0xA2, 0xAB, 0xA3, 0x47, 0xA2, 0x7A, 0xA2, 0x7E, 0xF9, 0xDD, 0xF9, 0xE6,
    0xF9, 0xEF, 0xF9, 0xFA, 0xA1, 0xE8, 0xA1, 0xFA, 0xA2, 0x7C, 0xA2, 0xA2, 0xF9, 0xE3, 0xF9, 0xEC,
    0xF9, 0xF5, 0xF9, 0xFC, 0xA1, 0x44, 0xA1, 0x43, 0xA1, 0x4F, 0xA1, 0x45, 0xA1, 0x50, 0xA3, 0xB2,
    0xA1, 0xD2, 0xA1, 0xDC, 0xA1, 0xEE, 0xA1, 0xEF, 0xA1, 0xF3, 0xA1, 0x4B, 0xA1, 0x4C, 0xA1, 0xD6,
    0xA1, 0xE1, 0xA1, 0x72, 0xA1, 0xD9, 0xA1, 0xF7, 0xA1, 0x6E, 0xA1, 0x70, 0xA2, 0x7D, 0xA2, 0xA3,
    0xF9, 0xE5, 0xF9, 0xEE, 0xF9, 0xF7, 0xA1, 0xFB, 0xA1, 0xF9, 0xA1, 0x74, 0xA1, 0xE9, 0xA2, 0x74,
    0xA2, 0xA7, 0xF9, 0xE2, 0xF9, 0xEB, 0xF9, 0xF4, 0xA2, 0xA8, 0xA2, 0xAA, 0xA1, 0x48, 0xA1, 0x53,
    0};
// May not end a line.
// 15 codes.
constexpr uint8_t kCannotEnd932[] = {
    0x81, 0x92, 0x81, 0x65, 0x81, 0x67, 0x81, 0x71, 0x81, 0x73, 0x81, 0x75, 0x81, 0x77, 0x81, 0x79,
    0x81, 0x6B, 0x81, 0x90, 0x81, 0x69, 0x81, 0x6D, 0x81, 0x6F, 0x81, 0x92, 0x81, 0x8F,
    0};
// 11 codes.
constexpr uint8_t kCannotEnd936[] = {
    0xA1, 0xAE, 0xA1, 0xB0, 0xA1, 0xB2, 0xA1, 0xB4, 0xA1, 0xB6, 0xA1, 0xB8, 0xA1, 0xBA, 0xA1, 0xBC,
    0xA1, 0xBE, 0xA3, 0xA8, 0xA3, 0xDA,
    0};
// 11 codes.
constexpr uint8_t kCannotEnd949[] = {
    0xA1, 0xAE, 0xA1, 0xB0, 0xA1, 0xB2, 0xA1, 0xB4, 0xA1, 0xB6, 0xA1, 0xB8, 0xA1, 0xBA, 0xA1, 0xBC,
    0xA3, 0xA8, 0xA3, 0xDB, 0xA3, 0xFB,
    0};
// 6 codes.
constexpr uint8_t kCannotEnd950[] = {
    0xA1, 0xA1, 0xA1, 0xA3, 0xA1, 0xA5, 0xA1, 0xA7, 0xA1, 0xA9, 0xA1, 0xAB,
    0};

// The closing zero of the string ends the search, so code 0 matches neither of these sets.
constexpr char kCannotStartSingle[] = ",.:;?!)]}";
constexpr char kCannotEndSingle[] = "($";

// Splits the code into lead and trail byte: 0x8141 becomes 0x81 and 0x41, a pair the 932 start
// table holds. A null table, given for a code page without rules, matches nothing.
bool InPairs(const uint8_t* table, uint32_t code)
{
    if (table == nullptr)
        return false;
    const uint8_t lead = static_cast<uint8_t>(code >> 8);
    const uint8_t trail = static_cast<uint8_t>(code);
    // Only the lead byte is tested for the end, since a table closes with a single zero byte and
    // has no trail byte after it.
    for (const uint8_t* p = table; p[0] != 0; p += 2) {
        if (p[0] == lead && p[1] == trail)
            return true;
    }
    return false;
}

bool InSingles(const char* set, uint32_t code)
{
    for (const char* p = set; *p != 0; ++p) {
        if (static_cast<uint8_t>(*p) == code)
            return true;
    }
    return false;
}

const uint8_t* StartTable(uint32_t codePage)
{
    switch (codePage) {
    case 932: return kCannotStart932;
    case 936: return kCannotStart936;
    case 949: return kCannotStart949;
    case 950: return kCannotStart950;
    default: return nullptr;
    }
}

const uint8_t* EndTable(uint32_t codePage)
{
    switch (codePage) {
    case 932: return kCannotEnd932;
    case 936: return kCannotEnd936;
    case 949: return kCannotEnd949;
    case 950: return kCannotEnd950;
    default: return nullptr;
    }
}

// The next line's bytes: at least one, at most what remains.
uint32_t NextLine(cKXFont& font, const char* text, uint32_t remaining, int32_t width)
{
    // A step of 0 would keep the callers' loops in place for ever. remaining must be at least 1,
    // because std::clamp needs its lower bound not above its upper one; the callers test pos
    // against length first.
    const uint32_t n = font.FitLine(text, remaining, width, true);
    return std::clamp<uint32_t>(n, 1, remaining);
}

bool Ended(const cKXWrapState& state, const char* text, uint32_t pos, uint32_t length)
{
    // The length is tested first, so text[pos] is read only inside the text.
    return pos >= length || (state.stopAtZero && text[pos] == 0);
}

// The shared frame: lines from the rectangle's top, one line height apart,
// while a line's top is above the bottom and bytes remain. drawLine draws
// one line and answers the bytes it took.
template <class DrawLine>
bool WrapFrame(cKXFont& font, const cKXWrapState& state, cKXBuffer* target, const cKXRect* rect, const char* text,
               uint32_t length, DrawLine drawLine)
{
    // Empty text succeeds before the pointers are looked at, so even a null target gives true
    // here.
    if (length == 0)
        return true;
    if (target == nullptr || rect == nullptr || text == nullptr || state.lockHeld == nullptr)
        return false;
    if (state.stopAtZero && text[0] == 0)
        return true;
    // Held until the function returns, so a font that tests the same flag in its own drawing calls
    // need not lock again for each line.
    cKXFontDrawLock lock(state, target);
    if (!lock.Ok())
        return false;
    const int32_t lineHeight = font.GetCharHeight(0);
    uint32_t pos = 0;
    int32_t top = rect->top;
    // Only a line's top is tested, so the last line may reach below the rectangle: with top 0,
    // bottom 40 and a line height of 16, lines start at 0, 16 and 32, and the third ends at 48.
    for (uint32_t line = 0; top < rect->bottom && !Ended(state, text, pos, length); ++line) {
        pos += drawLine(line, top, text + pos, length - pos);
        top += lineHeight;
    }
    return true;
}

}  // namespace

// Takes the lock only when the shared flag is clear; a nested object finds it set, reports success
// and leaves flag and target alone. The state is copied, so a caller may pass a temporary, but the
// flag it points to must outlive this object.
cKXFontDrawLock::cKXFontDrawLock(const cKXWrapState& state, cKXBuffer* target) : mState(state), mTarget(target)
{
    if (*mState.lockHeld) {
        mOk = true;
        return;
    }
    mOk = mTarget->Lock(mState.lockFlag);
    if (mOk) {
        *mState.lockHeld = true;
        mTaken = true;
    }
}

cKXFontDrawLock::~cKXFontDrawLock()
{
    // Only the object that took the lock gives it back; an inner one must not unlock while the
    // outer call is still drawing.
    if (mTaken) {
        *mState.lockHeld = false;
        mTarget->Unlock(mState.lockFlag);
    }
}

// Counts over all length bytes; unlike the drawing loops it does not end at a zero byte.
uint32_t KXCountLines(cKXFont& font, const char* text, uint32_t length, int32_t width)
{
    if (text == nullptr)
        return 0;
    uint32_t lines = 0;
    for (uint32_t pos = 0; pos < length; ++lines)
        pos += NextLine(font, text + pos, length - pos, width);
    return lines;
}

// Tries widths from 20 to 3990 in steps of 10 and returns the first at which the text needs no
// more lines than the height holds; a height of 50 with lines of 16 allows 3. A result of 1 means
// that no width was enough or that the line height is not positive. Each try wraps the whole text
// again.
uint32_t KXGetWidthForHeight(cKXFont& font, const char* text, uint32_t length, int32_t height)
{
    const int32_t lineHeight = font.GetCharHeight(0);
    if (lineHeight <= 0)
        return 1;
    const int64_t allowed = height / lineHeight;
    for (int32_t width = 20; width <= 3990; width += 10) {
        if (static_cast<int64_t>(KXCountLines(font, text, length, width)) <= allowed)
            return static_cast<uint32_t>(width);
    }
    return 1;
}

bool KXDrawWrapped(cKXFont& font, const cKXWrapState& state, cKXBuffer* target, const cKXRect* rect,
                   const char* text, uint32_t length)
{
    return WrapFrame(font, state, target, rect, text, length, [&](uint32_t, int32_t top, const char* line, uint32_t rest) {
        // rect can be read without a test, since WrapFrame refuses a null one before it calls
        // drawLine.
        const uint32_t n = NextLine(font, line, rest, rect->right - rect->left);
        font.DrawText(target, rect->left, top, line, n);
        return n;
    });
}

bool KXDrawWrappedClipped(cKXFont& font, const cKXWrapState& state, cKXBuffer* target, const cKXRect* rect,
                          const char* text, uint32_t length, const cKXRect* clip)
{
    // Lines break by the width of rect, not of clip, so the clip does not change where they end.
    return WrapFrame(font, state, target, rect, text, length, [&](uint32_t, int32_t top, const char* line, uint32_t rest) {
        const uint32_t n = NextLine(font, line, rest, rect->right - rect->left);
        font.DrawTextClipped(target, rect->left, top, line, n, clip);
        return n;
    });
}

bool KXDrawWrappedAligned(cKXFont& font, const cKXWrapState& state, cKXBuffer* target, const cKXRect* rect,
                          const char* text, uint32_t length, uint32_t alignment)
{
    return WrapFrame(font, state, target, rect, text, length, [&](uint32_t, int32_t top, const char* line, uint32_t rest) {
        const int32_t width = rect->right - rect->left;
        const uint32_t n = NextLine(font, line, rest, width);
        int32_t x = rect->left;
        if (alignment == kKXAlignCentre)
            x = rect->left + width / 2 - font.GetTextWidth(line, n) / 2;
        else if (alignment == kKXAlignRight)
            x = rect->right - font.GetTextWidth(line, n);
        font.DrawText(target, x, top, line, n);
        return n;
    });
}

bool KXDrawWrappedIndent(cKXFont& font, const cKXWrapState& state, cKXBuffer* target, const cKXRect* rect,
                         int32_t indent, const char* text, uint32_t length, const cKXRect* clip)
{
    return WrapFrame(font, state, target, rect, text, length, [&](uint32_t index, int32_t top, const char* line, uint32_t rest) {
        // The fitting width shrinks by the same shift, so the right edge stays put: a rectangle
        // 200 wide with an indent of 30 leaves 170 for the first line.
        const int32_t shift = index == 0 ? indent : 0;
        const uint32_t n = NextLine(font, line, rest, rect->right - rect->left - shift);
        if (clip != nullptr)
            font.DrawTextClipped(target, rect->left + shift, top, line, n, clip);
        else
            font.DrawText(target, rect->left + shift, top, line, n);
        return n;
    });
}

// Moves the caller's pen while drawing, so that a following call can go on where this one stopped.
// The first line gets only the room between the pen and the right edge, later ones the full width.
bool KXDrawTextFlow(cKXFont& font, const cKXWrapState& state, cKXBuffer* target, int32_t* penX, int32_t* penY,
                    const cKXRect* rect, cKXRect* out, const char* text, uint32_t length)
{
    if (penX == nullptr || penY == nullptr || rect == nullptr || out == nullptr)
        return false;
    *out = *rect;
    const int32_t lineHeight = font.GetCharHeight(0);
    uint32_t lines = 0;
    // out keeps the left and top of rect. Text that stayed on one line ends at the pen; once a
    // second line was tried, the area reaches to the right edge.
    auto finish = [&] {
        out->right = lines > 1 ? rect->right : *penX;
        out->bottom = *penY + lineHeight;
        return true;
    };
    if (length == 0 || (text != nullptr && state.stopAtZero && text[0] == 0))
        return finish();
    if (target == nullptr || text == nullptr || state.lockHeld == nullptr)
        return false;
    cKXFontDrawLock lock(state, target);
    if (!lock.Ok())
        return false;
    const cKXRect bounds = *target->GetRectPtr();
    uint32_t pos = 0;
    while (*penY < rect->bottom && !Ended(state, text, pos, length)) {
        const int32_t available = rect->right - *penX;
        const uint32_t n = NextLine(font, text + pos, length - pos, available);
        const int32_t width = font.GetTextWidth(text + pos, n);
        ++lines;
        // A line can come back wider than the room, for example a whole word that did not fit
        // behind the pen. It is fitted again at the left edge, where the test on penX lets it be
        // drawn however wide; without that test it would move down again and again undrawn.
        if (width > available && *penX != rect->left) {
            // The line goes to the start of the next one.
            *penX = rect->left;
            *penY += lineHeight;
            continue;
        }
        font.DrawTextClipped(target, *penX, *penY, text + pos, n, &bounds);
        pos += n;
        // The pen moves to a new line only when more text follows; after the last piece it rests
        // right behind it.
        if (!Ended(state, text, pos, length)) {
            *penX = rect->left;
            *penY += lineHeight;
        } else {
            *penX += width;
        }
    }
    return finish();
}

// For example ',' is refused at a line start in every code page, 0x8141 only in page 932.
bool KXCannotStartLine(uint32_t code, uint32_t codePage)
{
    if (code < 0x100)
        return InSingles(kCannotStartSingle, code);
    return InPairs(StartTable(codePage), code);
}

bool KXCannotEndLine(uint32_t code, uint32_t codePage)
{
    if (code < 0x100)
        return InSingles(kCannotEndSingle, code);
    return InPairs(EndTable(codePage), code);
}
