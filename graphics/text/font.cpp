/*
 * Supplies the font behaviour that needs no glyphs: colour conversion in the display's 16-bit
 * layout, drawing in a temporary colour, reference counting and the lock around drawing. The
 * defaults of cKXFont are built on its own virtual methods, so a derived font brings the
 * measuring, drawing and colour changes they call. cKXFontBase keeps the request's fields and
 * hands wrapped drawing to the shared line-break functions, passing itself and a cKXWrapState made
 * afresh for each call.
 */
#include "graphics/text/font.h"

#include "graphics/buffers/buffer.h"
#include "graphics/buffers/buffer_w95.h"
#include "graphics/text/line_break.h"
#include "graphics/buffers/pixel_format.h"

uint32_t KXFontDisplayFormat()
{
    // The layout the buffer module found for the display's 16-bit surfaces.
    return KXBufferModuleState().blendFormat;
}

uint32_t KXFontRGBToPixel(uint8_t r, uint8_t g, uint8_t b)
{
    return KXPackRGB(KXFontDisplayFormat(), r, g, b);
}

void KXFontPixelToRGB(uint32_t pixel, uint8_t& r, uint8_t& g, uint8_t& b)
{
    // Cleared first, so the outputs are defined even if the unpacking leaves one unwritten. Only
    // the low 16 bits of the pixel count: 0x12345678 is read as 0x5678.
    r = g = b = 0;
    KXUnpackPixel(KXFontDisplayFormat(), static_cast<uint16_t>(pixel), r, g, b);
}

bool cKXFont::HasStyle(uint32_t mask)
{
    // One common bit is enough: style 0x5 with mask 0x6 shares 0x4 and gives true, with mask 0x2
    // false. A mask of 0 is always false.
    return (GetStyle() & mask) != 0;
}

bool cKXFont::IsBreakChar(uint32_t c)
{
    return c == ' ' || c == '-';
}

bool cKXFont::IsNewLine(uint32_t c)
{
    return c == 0x0A;
}

bool cKXFont::IsSpace(uint32_t c)
{
    return c == ' ';
}

uint32_t cKXFont::CountLines(const char* text, uint32_t length, int32_t width)
{
    return KXCountLines(*this, text, length, width);
}

uint32_t cKXFont::GetWidthForHeight(const char* text, uint32_t length, int32_t height)
{
    return KXGetWidthForHeight(*this, text, length, height);
}

bool cKXFont::DrawTextColors(cKXBuffer* target, int32_t x, int32_t y, const char* text, uint32_t length,
                             uint32_t foreground, uint32_t background)
{
    // Both colours must be read before SetColors replaces them. They live in the font, not in the
    // call, so whoever else uses this font sees the temporary pair until it is put back.
    const uint32_t keptFore = GetColor();
    const uint32_t keptBack = GetBackColor();
    if (!SetColors(foreground, background))
        return false;
    const bool result = DrawText(target, x, y, text, length);
    // Put back whether or not the drawing succeeded; the caller gets the result of the drawing,
    // not of this call.
    SetColors(keptFore, keptBack);
    return result;
}

bool cKXFont::DrawTextColor(cKXBuffer* target, int32_t x, int32_t y, const char* text, uint32_t length,
                            uint32_t colour)
{
    const uint32_t kept = GetColor();
    if (!SetColor(colour))
        return false;
    const bool result = DrawText(target, x, y, text, length);
    SetColor(kept);
    return result;
}

bool cKXFont::DrawWrappedAlignedColors(cKXBuffer* target, const cKXRect* rect, const char* text, uint32_t length,
                                       uint32_t foreground, uint32_t background, uint32_t alignment)
{
    // Same save, draw and restore order as DrawTextColors, around the aligned wrapped drawing.
    const uint32_t keptFore = GetColor();
    const uint32_t keptBack = GetBackColor();
    if (!SetColors(foreground, background))
        return false;
    const bool result = DrawWrappedAligned(target, rect, text, length, alignment);
    SetColors(keptFore, keptBack);
    return result;
}

bool cKXFont::DrawWrappedAlignedColor(cKXBuffer* target, const cKXRect* rect, const char* text, uint32_t length,
                                      uint32_t colour, uint32_t alignment)
{
    const uint32_t kept = GetColor();
    if (!SetColor(colour))
        return false;
    const bool result = DrawWrappedAligned(target, rect, text, length, alignment);
    SetColor(kept);
    return result;
}

cKXFontBase::cKXFontBase(int32_t face, int32_t size, uint32_t style, uint32_t colour, uint32_t drawLock,
                         bool stopAtZero)
    : mFace(face), mSize(size), mStyle(style), mColor(colour), mDrawLock(drawLock), mStopAtZero(stopAtZero)
{
}

bool cKXFontBase::QueryInterface(KXIID iid, void** out)
{
    if (out == nullptr)
        return false;
    if (iid == kKXIIDUnknown)
        *out = static_cast<cKXInterface*>(this);
    else if (iid == kKXIIDFont)
        *out = static_cast<cKXFont*>(this);
    else
        return false;
    // The caller now owns one reference and must Release it. An unknown id returns earlier, with
    // the count and *out untouched.
    AddRef();
    return true;
}

uint32_t cKXFontBase::AddRef()
{
    return ++mRefCount;
}

uint32_t cKXFontBase::Release()
{
    // A new font starts at 0, so its first Release destroys it just as the last of several does.
    // The literal 0 is returned because no member may be read after the delete.
    if (mRefCount <= 1) {
        mRefCount = 0;
        delete this;
        return 0;
    }
    return --mRefCount;
}

bool cKXFontBase::BeginDraw(cKXBuffer* target)
{
    // EndDraw must pass the same flag, so both take it from mDrawLock, which the constructor sets.
    return target != nullptr && target->Lock(mDrawLock);
}

bool cKXFontBase::EndDraw(cKXBuffer* target)
{
    return target != nullptr && target->Unlock(mDrawLock);
}

bool cKXFontBase::IsEqual(cKXFont* other)
{
    return other != nullptr && mFace == other->GetFace() && mSize == other->GetSize() &&
           mStyle == other->GetStyle() && mColor == other->GetColor();
}

cKXWrapState cKXFontBase::WrapState()
{
    // The state holds the address of mDrawLockHeld, not a copy, so the drawing functions share one
    // flag per font across calls. It must not outlive the font.
    return {mDrawLock, mStopAtZero, &mDrawLockHeld};
}

bool cKXFontBase::DrawWrappedIndent(cKXBuffer* target, const cKXRect* rect, int32_t indent, const char* text,
                                    uint32_t length, const cKXRect* clip)
{
    return KXDrawWrappedIndent(*this, WrapState(), target, rect, indent, text, length, clip);
}

bool cKXFontBase::DrawTextFlow(cKXBuffer* target, int32_t* penX, int32_t* penY, const cKXRect* rect,
                               cKXRect* out, const char* text, uint32_t length)
{
    return KXDrawTextFlow(*this, WrapState(), target, penX, penY, rect, out, text, length);
}

bool cKXFontBase::DrawWrappedAligned(cKXBuffer* target, const cKXRect* rect, const char* text, uint32_t length,
                                     uint32_t alignment)
{
    return KXDrawWrappedAligned(*this, WrapState(), target, rect, text, length, alignment);
}
