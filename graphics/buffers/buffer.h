#pragma once
// cKXBuffer: the drawing-surface interface every picture implements (pixel
// buffers, sprite images, the display buffer).
//
// Rectangles are {left, top, right, bottom} with right and bottom exclusive;
// the bounding rectangle of a buffer is {0, 0, width, height}. Points are two
// int32_t (x, y); a cKXRect may stand for a point (its top-left corner).
// Pixel values travel as uint32_t: a 16-bit buffer uses the low 16 bits, an
// 8-bit one the low 8 bits.
//
// Every operation has a body that answers "not offered here" (false, 0 or
// null, nothing changed), so a kind of buffer overrides only what it can do.

#include <cstdint>

#include "foundation/com/interface.h"
#include "graphics/buffers/pixel_format.h"
#include "graphics/buffers/rect.h"

class cKXPalette;
class cKXDDrawSurfaceOffscreen;
class cKXDDrawSurfaceAttached;

inline constexpr KXCLSID kKXCLSIDBuffer{0xC470D325};       // creates a cKXBufferW95
inline constexpr KXIID kKXIIDBuffer{0x20732180};           // cKXBuffer*
inline constexpr KXIID kKXIIDBufferSurfaces{0x6474E384};   // cKXBufferSurfaces*

// Lock flags. Bits under kKXLockPixelMemoryMask need the pixel memory (the
// surface is locked and GetBits / GetPitch are valid); the others only mark
// a fill or blit in progress and are refused while a pixel-memory bit is held.
inline constexpr uint32_t kKXLockColorFill = 0x1;     // colour fills
inline constexpr uint32_t kKXLockLines = 0x4;         // line drawing
inline constexpr uint32_t kKXLockBlit = 0x10;         // surface blits
inline constexpr uint32_t kKXLockPixels = 0x40;       // software pixel work
inline constexpr uint32_t kKXLockCompare = 0x80;      // pixel comparisons
inline constexpr uint32_t kKXLockCircle = 0x100;      // circle drawing
inline constexpr uint32_t kKXLockPixelMemoryMask = 0x7EC;

// Colour-key record flags.
inline constexpr uint32_t kKXColorKeyKeyed = 0x2;            // source pixels equal to low are skipped
inline constexpr uint32_t kKXColorKeyMirrorLeftRight = 0x4;  // as a blit source
inline constexpr uint32_t kKXColorKeyMirrorUpDown = 0x8;     // as a blit source
inline constexpr uint32_t kKXColorKeyAutoDepth = 0x10;       // key changes switch on 0x200 with high 0
inline constexpr uint32_t kKXColorKeyDepthBlit = 0x20;       // depth-buffered, no compare code
inline constexpr uint32_t kKXColorKeyDepthCompare2 = 0x40;
inline constexpr uint32_t kKXColorKeyDepthCompare4 = 0x80;   // wins over 0x40
inline constexpr uint32_t kKXColorKeyDepthCompare8 = 0x100;
inline constexpr uint32_t kKXColorKeyDepthConstant = 0x200;  // against the constant depth high
inline constexpr uint32_t kKXColorKeyDepthMask = 0x3E0;

// Governs blits from the buffer that owns it.
struct cKXColorKeyRecord {
    uint32_t low = 0;    // the transparent colour
    uint32_t high = 0;   // constant depth of mode 0x200
    uint32_t flags = 0;

    constexpr bool operator==(const cKXColorKeyRecord&) const = default;
};

// CreateCompatible's memory kind for "the same as this buffer".
inline constexpr uint32_t kKXBufferMemoryKindSame = 0xFFFFFFFF;
// SetRestoreMode's -1, taken as 0.
inline constexpr uint32_t kKXRestoreModeDefault = 0xFFFFFFFF;

// Restore mode 1's callback: (context, value) -> nonzero when the pixels
// were put back.
using KXBufferRestoreCallback = uint8_t (*)(uintptr_t context, uint32_t value);

class cKXBuffer : public cKXMainInterface {
public:
    // Ids 1 and kKXIIDBuffer give this buffer.
    bool QueryInterface(KXIID iid, void** out) override = 0;
    uint32_t AddRef() override = 0;
    uint32_t Release() override = 0;

    // Set-up and life.
    virtual bool Init(uint32_t width, uint32_t height, cKXPixelFormat format, cKXPalette* palette,
                      uint32_t secondDepth, uint32_t memoryKind, uint8_t texture);
    virtual bool Shutdown();
    virtual bool RestoreContents();
    virtual bool Free();

    // Locks (flags as above); every Lock is paired with an Unlock of the same flags.
    virtual bool Lock(uint32_t flags);
    virtual bool Unlock(uint32_t flags);
    virtual bool IsLocked();
    virtual bool LockSecond(uint32_t flags);
    virtual bool UnlockSecond(uint32_t flags);
    virtual bool IsSecondLocked();
    virtual bool CheckReady();

    // Size and format.
    virtual uint32_t GetWidth();
    virtual uint32_t GetHeight();
    virtual void GetRect(cKXRect* out);
    virtual const cKXRect* GetRectPtr();
    virtual uint32_t GetMemorySize();
    virtual cKXPixelFormat* GetPixelFormat(cKXPixelFormat* out);
    virtual cKXPixelFormat* GetPixelFormatOut(cKXPixelFormat* out);
    virtual cKXPalette* GetPalette();
    // Takes no reference; returns the previous palette.
    virtual cKXPalette* SetPalette(cKXPalette* palette);
    virtual uint32_t GetBitsPerPixel();
    virtual uint32_t GetBytesPerPixel();
    virtual bool GetSurfaceMemoryFlag();
    virtual uint8_t IsTextureSurface();
    virtual uint32_t* GetSecondDepth(uint32_t* out);
    virtual bool HasSecondSurface();

    // Fills.
    virtual bool ClearToColor(uint32_t colour, const cKXRect* clip);
    virtual bool FillRectLTRB(uint32_t colour, int32_t left, int32_t top, int32_t right, int32_t bottom,
                              const cKXRect* clip);
    virtual bool FillRect(uint32_t colour, const cKXRect* rect, const cKXRect* clip);
    virtual bool ClearDirect(uint32_t colour);
    virtual bool FillRectDirectLTRB(uint32_t colour, int32_t left, int32_t top, int32_t right, int32_t bottom);
    virtual bool FillRectDirect(uint32_t colour, const cKXRect* rect);
    virtual bool ClearSecond(uint32_t value);
    virtual bool FillSecondRect(uint32_t value, const cKXRect* rect);
    virtual void FrameRect(const cKXRect* rect, uint32_t colour, int32_t thickness);
    virtual void FrameRectInclusive(const cKXRect* rect, uint32_t colour, int32_t thickness);
    virtual bool FloodFill(int32_t x, int32_t y, uint32_t colour);
    virtual bool FloodFillUnbounded(int32_t x, int32_t y, uint32_t colour);
    virtual bool BoundaryFill(int32_t x, int32_t y, uint32_t fill, uint32_t boundary);
    virtual bool BoundaryFillUnbounded(int32_t x, int32_t y, uint32_t fill, uint32_t boundary);

    // Clipping of rectangle pairs against a target buffer (and a clip rectangle).
    virtual bool ClipBlitRects(cKXBuffer* target, cKXRect* src, cKXRect* dst, const cKXRect* clip);
    virtual bool ClipStretchRects(cKXBuffer* target, cKXRect* src, cKXRect* dst, const cKXRect* clip,
                                  float* scaleX, float* scaleY);

    // Single pixels (under a pixel-memory lock).
    virtual uint32_t GetPixel(int32_t x, int32_t y);
    virtual void SetPixel(int32_t x, int32_t y, uint32_t value);
    virtual void BlendPixel(int32_t x, int32_t y, uint32_t colour, float weight);
    virtual uint32_t GetSecondPixel(int32_t x, int32_t y);
    virtual void SetSecondPixel(int32_t x, int32_t y, uint32_t value);

    // Colour key and blit flags.
    virtual void SetColorKey(uint32_t value);
    virtual bool IsColorKeyed();
    virtual bool IsTransparentAt(int32_t x, int32_t y);
    virtual bool GetColorKeyValue(uint32_t* out);
    virtual void ClearColorKey();
    virtual void SetBlitFlags(uint32_t flags);
    virtual void ClearBlitFlags();
    virtual void SetColorKeyRecord(const cKXColorKeyRecord* record);
    virtual cKXColorKeyRecord* GetColorKeyPtr();
    virtual void GetColorKeyRecord(cKXColorKeyRecord* out);

    // Lines and circles.
    virtual bool DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, int32_t thickness);
    virtual bool DrawLineUnclipped(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour,
                                   int32_t thickness);
    virtual bool DrawBlendLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, int32_t thickness,
                               float weight);
    virtual bool DrawBlendLineUnclipped(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour,
                                        int32_t thickness, float weight);
    virtual bool DrawCircleClipped(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour,
                                   int32_t thickness);
    virtual bool DrawCircle(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour,
                            int32_t thickness);
    virtual bool FillCircleClipped(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour);
    virtual bool FillCircle(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour);

    // A new buffer of the same size, formats, palette and texture flag holding
    // a copy of the pixels; the caller owns the reference stored in out.
    virtual bool CreateCompatible(cKXBuffer** out, uint32_t memoryKind);

    // Blits into this buffer from src.
    virtual bool BlitKeyed(cKXBuffer* src, const cKXRect* srcRect, const cKXRect* dstRect,
                           const cKXColorKeyRecord* record);
    virtual bool Blit(cKXBuffer* src, const cKXRect* srcRect, const cKXRect* dstRect, const cKXRect* clip);
    virtual bool BlitUnclippedKeyed(cKXBuffer* src, const cKXRect* srcRect, const cKXRect* dstRect,
                                    const cKXColorKeyRecord* record);
    virtual bool BlitUnclipped(cKXBuffer* src, const cKXRect* srcRect, const cKXRect* dstRect);
    virtual bool StretchBlitKeyed(cKXBuffer* src, const cKXRect* srcRect, const cKXRect* dstRect,
                                  const cKXColorKeyRecord* record);
    virtual bool StretchBlit(cKXBuffer* src, const cKXRect* srcRect, const cKXRect* dstRect, const cKXRect* clip);
    virtual bool StretchBlitUnclippedKeyed(cKXBuffer* src, const cKXRect* srcRect, const cKXRect* dstRect,
                                           const cKXColorKeyRecord* record);
    virtual bool StretchBlitUnclipped(cKXBuffer* src, const cKXRect* srcRect, const cKXRect* dstRect);
    virtual bool CopySecondSurface(cKXBuffer* src, uint32_t flags);

    // Blits from this buffer into dest.
    virtual bool BlitTo(cKXBuffer* dest, const cKXRect* srcRect, const cKXRect* dstRect, const cKXRect* clip);
    virtual bool BlitToUnclipped(cKXBuffer* dest, const cKXRect* srcRect, const cKXRect* dstRect);
    virtual bool StretchBlitTo(cKXBuffer* dest, const cKXRect* srcRect, const cKXRect* dstRect,
                               const cKXRect* clip);
    virtual bool StretchBlitToUnclipped(cKXBuffer* dest, const cKXRect* srcRect, const cKXRect* dstRect);

    virtual bool CopyFrom(cKXBuffer* src);
    virtual bool CopySecondFrom(cKXBuffer* src);
    virtual bool TileBlit(cKXBuffer* src, const cKXRect* tile, const cKXRect* area, int32_t originX,
                          int32_t originY, const cKXRect* clip);
    virtual bool TileBlitUnclipped(cKXBuffer* src, const cKXRect* tile, const cKXRect* area, int32_t originX,
                                   int32_t originY);
    virtual bool FrameBlit(cKXBuffer* src, const cKXRect* cell, const cKXRect* dstRect, uint8_t fillCentre);
    virtual bool BlitRotated90(cKXBuffer* src, const cKXRect* srcRect, const int32_t* point, uint32_t degrees,
                               uint32_t unused);
    virtual bool BlitRotated(cKXBuffer* src, const cKXRect* srcRect, const cKXRect* dstRect, float angle,
                             const cKXRect* clip);
    virtual bool BlitRotatedScaled(cKXBuffer* src, const cKXRect* srcRect, const cKXRect* dstRect, float angle,
                                   float scale, const cKXRect* clip);
    virtual bool AlphaBlit(cKXBuffer* src, const cKXRect* srcRect, const int32_t* point, float alpha,
                           const cKXRect* clip);
    virtual bool AlphaBlitUnclipped(cKXBuffer* src, const cKXRect* srcRect, const cKXRect* dstRect, float alpha);
    virtual bool ReservedCall(uint32_t a, uint32_t b);
    virtual bool AlphaBlitAt(cKXBuffer* src, const cKXRect* srcRect, const int32_t* point, float alpha,
                             const cKXRect* clip);
    virtual bool AlphaBlitUnclippedAt(cKXBuffer* src, const cKXRect* srcRect, const cKXRect* dstRect, float alpha);
    virtual bool FadeRectChecked(uint32_t colour, const cKXRect* rect, float weight, const cKXRect* clip);
    virtual bool FadeRect(uint32_t colour, const cKXRect* rect, float weight);
    virtual bool DrawBevel(const cKXRect* rect, uint32_t pixel, uint8_t raised, uint8_t fill);
    virtual bool DrawBevelRGB(const cKXRect* rect, uint8_t r, uint8_t g, uint8_t b, uint8_t raised, uint8_t fill);

    // Colours of the buffer's format.
    virtual uint32_t RGBToPixel(uint8_t r, uint8_t g, uint8_t b);
    virtual bool RGBToPixelOut(uint16_t* out, uint8_t r, uint8_t g, uint8_t b);
    virtual bool PixelToRGB(uint16_t pixel, uint8_t* r, uint8_t* g, uint8_t* b);
    // Code 1 for from or to means this buffer's own code.
    virtual bool ConvertPixel(uint16_t* pixel, uint32_t from, uint32_t to);
    virtual bool ConvertFormat(uint32_t from, uint32_t to);
    virtual KXPackFunction GetPackFunction();
    virtual KXUnpackFunction GetUnpackFunction();

    // Pixel memory, valid while a pixel-memory lock is held.
    virtual void* GetBits();
    virtual uint32_t GetPitch();
    virtual void* GetSecondBits();
    virtual uint32_t GetSecondPitch();

    // Survival of the pixels when the surfaces are lost.
    virtual void SetRestoreMode(uint32_t mode);
    virtual void SetRestoreCallback(KXBufferRestoreCallback function, uintptr_t context, uint32_t value);
    virtual bool SaveContents();

    // Pixel comparisons over the common area; -1 on failure.
    virtual int32_t CountDifferentPixels(cKXBuffer* other);
    virtual int32_t CountDifferentSecondPixels(cKXBuffer* other);

    virtual ~cKXBuffer() = default;
};

// The second interface of a pixel buffer: its two surface objects.
class cKXBufferSurfaces : public cKXInterface {
public:
    // Either may be null.
    virtual cKXDDrawSurfaceOffscreen* GetColorSurface() = 0;
    virtual cKXDDrawSurfaceAttached* GetDepthSurface() = 0;

protected:
    ~cKXBufferSurfaces() = default;
};

// A buffer's surfaces, null for a buffer without them. No reference is
// taken: a buffer nobody holds a reference to would be destroyed by the
// Release that a query needs.
inline cKXBufferSurfaces* KXSurfacesOf(cKXBuffer* buffer)
{
    return dynamic_cast<cKXBufferSurfaces*>(buffer);
}
inline cKXDDrawSurfaceOffscreen* KXColorSurfaceOf(cKXBuffer* buffer)
{
    cKXBufferSurfaces* surfaces = KXSurfacesOf(buffer);
    return surfaces != nullptr ? surfaces->GetColorSurface() : nullptr;
}
inline cKXDDrawSurfaceAttached* KXDepthSurfaceOf(cKXBuffer* buffer)
{
    cKXBufferSurfaces* surfaces = KXSurfacesOf(buffer);
    return surfaces != nullptr ? surfaces->GetDepthSurface() : nullptr;
}
