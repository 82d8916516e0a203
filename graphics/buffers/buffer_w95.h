#pragma once
// cKXBufferW95: the pixel buffer, a cKXBuffer whose pixels live in an
// off-screen colour surface, optionally with a depth surface attached.
//
// Fills, stretched, keyed and reversed blits, tiling, frames, rotations and
// alpha blits are in graphics/buffers/buffer_blit.cpp; lines, frames, bevels,
// circles and seed fills in graphics/buffers/buffer_draw.cpp.

#include <cstdint>

#include "graphics/buffers/buffer.h"
#include "graphics/buffers/ddraw_surface.h"

class cWQString;
struct cKXCircle;

// Module state, one set per program, written by KXBufferStaticSetup.
struct cKXBufferModuleState {
    bool setupDone = false;
    bool systemMemoryOption = false;
    // The display's 16-bit layout found by the set-up (5, 6, 7 or 8; 5 when
    // none was found): the 16-bit blend of the module follows it.
    uint32_t blendFormat = kKXPixelFormat555;
};
const cKXBufferModuleState& KXBufferModuleState();

// The module set-up: display is the display system (or anything that answers
// kKXIIDDisplayDriver); null asks the framework for the display system.
// Without a driver the set-up stays undone and the next buffer tries again.
void KXBufferStaticSetup(cKXInterface* display);
// Forgets the set-up and the driver (the display system is going away).
void KXBufferResetStaticSetup();
// Creates a new empty temporary file with the prefix "KXB_" and gives its name.
bool MakeBufferTempFileName(cWQString& out);

// The surfaces interface's part of the pixel buffer. Its two operations are
// declared here, not in cKXBufferW95, so they take no entries of the
// buffer's own table, which the graphics system goes on with.
class cKXBufferSurfacesPart : public cKXBufferSurfaces {
public:
    cKXDDrawSurfaceOffscreen* GetColorSurface() override { return mColorSurface; }
    cKXDDrawSurfaceAttached* GetDepthSurface() override { return mDepthSurface; }

protected:
    ~cKXBufferSurfacesPart() = default;

    cKXDDrawSurfaceOffscreen* mColorSurface = nullptr;
    cKXDDrawSurfaceAttached* mDepthSurface = nullptr;
};

class cKXBufferW95 : public cKXBuffer, public cKXBufferSurfacesPart {
public:
    cKXBufferW95();
    cKXBufferW95(const cKXBufferW95&) = delete;
    cKXBufferW95& operator=(const cKXBufferW95&) = delete;

    // Ids 1 and kKXIIDBuffer give the buffer, kKXIIDBufferSurfaces the
    // surfaces interface.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    // Destroys the buffer at the last reference, or at the first Release of
    // a buffer nobody added a reference to.
    uint32_t Release() override;

    bool Init(uint32_t width, uint32_t height, cKXPixelFormat format, cKXPalette* palette, uint32_t secondDepth,
              uint32_t memoryKind, uint8_t texture) override;
    bool Shutdown() override;
    bool RestoreContents() override;
    bool Free() override;
    bool Lock(uint32_t flags) override;
    bool Unlock(uint32_t flags) override;
    bool IsLocked() override;
    bool LockSecond(uint32_t flags) override;
    bool UnlockSecond(uint32_t flags) override;
    bool IsSecondLocked() override;
    bool CheckReady() override;
    uint32_t GetWidth() override;
    uint32_t GetHeight() override;
    void GetRect(cKXRect* out) override;
    const cKXRect* GetRectPtr() override;
    uint32_t GetMemorySize() override;
    cKXPixelFormat* GetPixelFormat(cKXPixelFormat* out) override;
    cKXPixelFormat* GetPixelFormatOut(cKXPixelFormat* out) override;
    cKXPalette* GetPalette() override;
    cKXPalette* SetPalette(cKXPalette* palette) override;
    uint32_t GetBitsPerPixel() override;
    uint32_t GetBytesPerPixel() override;
    bool GetSurfaceMemoryFlag() override;
    uint8_t IsTextureSurface() override;
    uint32_t* GetSecondDepth(uint32_t* out) override;
    bool HasSecondSurface() override;

    bool ClipBlitRects(cKXBuffer* target, cKXRect* src, cKXRect* dst, const cKXRect* clip) override;
    // Mirror flags of this buffer's record turn a cut source rectangle over
    // within this buffer's width or height.
    bool ClipStretchRects(cKXBuffer* target, cKXRect* src, cKXRect* dst, const cKXRect* clip, float* scaleX,
                          float* scaleY) override;

    // Colour and depth fills by the surfaces (graphics/buffers/buffer_blit.cpp).
    bool ClearToColor(uint32_t colour, const cKXRect* clip) override;
    bool FillRectLTRB(uint32_t colour, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      const cKXRect* clip) override;
    bool FillRect(uint32_t colour, const cKXRect* rect, const cKXRect* clip) override;
    bool ClearDirect(uint32_t colour) override;
    bool FillRectDirectLTRB(uint32_t colour, int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    bool FillRectDirect(uint32_t colour, const cKXRect* rect) override;
    bool ClearSecond(uint32_t value) override;
    bool FillSecondRect(uint32_t value, const cKXRect* rect) override;

    // Drawing into the locked colour surface (graphics/buffers/buffer_draw.cpp).
    // Every form cuts what it draws to the buffer; the unclipped and
    // unbounded forms give the same pixels inside it as the whole figure.
    void FrameRect(const cKXRect* rect, uint32_t colour, int32_t thickness) override;
    void FrameRectInclusive(const cKXRect* rect, uint32_t colour, int32_t thickness) override;
    bool FloodFill(int32_t x, int32_t y, uint32_t colour) override;
    bool FloodFillUnbounded(int32_t x, int32_t y, uint32_t colour) override;
    bool BoundaryFill(int32_t x, int32_t y, uint32_t fill, uint32_t boundary) override;
    bool BoundaryFillUnbounded(int32_t x, int32_t y, uint32_t fill, uint32_t boundary) override;
    bool DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, int32_t thickness) override;
    bool DrawLineUnclipped(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour,
                           int32_t thickness) override;
    bool DrawBlendLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, int32_t thickness,
                       float weight) override;
    bool DrawBlendLineUnclipped(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, int32_t thickness,
                                float weight) override;
    bool DrawCircleClipped(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour,
                           int32_t thickness) override;
    bool DrawCircle(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour,
                    int32_t thickness) override;
    bool FillCircleClipped(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour) override;
    bool FillCircle(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour) override;
    bool DrawBevel(const cKXRect* rect, uint32_t pixel, uint8_t raised, uint8_t fill) override;
    bool DrawBevelRGB(const cKXRect* rect, uint8_t r, uint8_t g, uint8_t b, uint8_t raised, uint8_t fill) override;

    void SetColorKey(uint32_t value) override;
    bool IsColorKeyed() override;
    bool GetColorKeyValue(uint32_t* out) override;
    void ClearColorKey() override;
    void SetBlitFlags(uint32_t flags) override;
    void ClearBlitFlags() override;
    void SetColorKeyRecord(const cKXColorKeyRecord* record) override;
    cKXColorKeyRecord* GetColorKeyPtr() override;
    void GetColorKeyRecord(cKXColorKeyRecord* out) override;

    bool CreateCompatible(cKXBuffer** out, uint32_t memoryKind) override;
    bool Blit(cKXBuffer* src, const cKXRect* srcRect, const cKXRect* dstRect, const cKXRect* clip) override;
    bool BlitUnclipped(cKXBuffer* src, const cKXRect* srcRect, const cKXRect* dstRect) override;
    bool CopySecondSurface(cKXBuffer* src, uint32_t flags) override;
    bool CopyFrom(cKXBuffer* src) override;
    bool CopySecondFrom(cKXBuffer* src) override;
    bool ReservedCall(uint32_t a, uint32_t b) override;

    // Keyed, stretched and reversed blits, tiles, frames, rotations and alpha
    // blits (graphics/buffers/buffer_blit.cpp). The keyed forms set the record on
    // this buffer first. Rotations need this buffer's pixel lock held by the
    // caller and leave out every pixel that would be read from outside the
    // source rectangle (within the source) or written outside this buffer.
    bool BlitKeyed(cKXBuffer* src, const cKXRect* srcRect, const cKXRect* dstRect,
                   const cKXColorKeyRecord* record) override;
    bool BlitUnclippedKeyed(cKXBuffer* src, const cKXRect* srcRect, const cKXRect* dstRect,
                            const cKXColorKeyRecord* record) override;
    bool StretchBlitKeyed(cKXBuffer* src, const cKXRect* srcRect, const cKXRect* dstRect,
                          const cKXColorKeyRecord* record) override;
    bool StretchBlit(cKXBuffer* src, const cKXRect* srcRect, const cKXRect* dstRect, const cKXRect* clip) override;
    bool StretchBlitUnclippedKeyed(cKXBuffer* src, const cKXRect* srcRect, const cKXRect* dstRect,
                                   const cKXColorKeyRecord* record) override;
    bool StretchBlitUnclipped(cKXBuffer* src, const cKXRect* srcRect, const cKXRect* dstRect) override;
    bool BlitTo(cKXBuffer* dest, const cKXRect* srcRect, const cKXRect* dstRect, const cKXRect* clip) override;
    bool BlitToUnclipped(cKXBuffer* dest, const cKXRect* srcRect, const cKXRect* dstRect) override;
    bool StretchBlitTo(cKXBuffer* dest, const cKXRect* srcRect, const cKXRect* dstRect, const cKXRect* clip) override;
    bool StretchBlitToUnclipped(cKXBuffer* dest, const cKXRect* srcRect, const cKXRect* dstRect) override;
    bool TileBlit(cKXBuffer* src, const cKXRect* tile, const cKXRect* area, int32_t originX, int32_t originY,
                  const cKXRect* clip) override;
    bool TileBlitUnclipped(cKXBuffer* src, const cKXRect* tile, const cKXRect* area, int32_t originX,
                           int32_t originY) override;
    bool FrameBlit(cKXBuffer* src, const cKXRect* cell, const cKXRect* dstRect, uint8_t fillCentre) override;
    bool BlitRotated90(cKXBuffer* src, const cKXRect* srcRect, const int32_t* point, uint32_t degrees,
                       uint32_t unused) override;
    bool BlitRotated(cKXBuffer* src, const cKXRect* srcRect, const cKXRect* dstRect, float angle,
                     const cKXRect* clip) override;
    bool BlitRotatedScaled(cKXBuffer* src, const cKXRect* srcRect, const cKXRect* dstRect, float angle, float scale,
                           const cKXRect* clip) override;
    bool AlphaBlit(cKXBuffer* src, const cKXRect* srcRect, const int32_t* point, float alpha,
                   const cKXRect* clip) override;
    bool AlphaBlitUnclipped(cKXBuffer* src, const cKXRect* srcRect, const cKXRect* dstRect, float alpha) override;
    bool AlphaBlitAt(cKXBuffer* src, const cKXRect* srcRect, const int32_t* point, float alpha,
                     const cKXRect* clip) override;
    bool AlphaBlitUnclippedAt(cKXBuffer* src, const cKXRect* srcRect, const cKXRect* dstRect, float alpha) override;

    // Single pixels (graphics/buffers/buffer_w95_pixels.cpp). Positions outside the
    // buffer, or access without a pixel-memory lock, read 0 and write nothing.
    uint32_t GetPixel(int32_t x, int32_t y) override;
    void SetPixel(int32_t x, int32_t y, uint32_t value) override;
    // Blends into a 16-bit pixel with the module's blend of the display layout.
    void BlendPixel(int32_t x, int32_t y, uint32_t colour, float weight) override;
    uint32_t GetSecondPixel(int32_t x, int32_t y) override;
    void SetSecondPixel(int32_t x, int32_t y, uint32_t value) override;
    bool IsTransparentAt(int32_t x, int32_t y) override;
    // Fades, colours of the buffer's layout, conversion between layouts and
    // pixel comparisons (graphics/buffers/buffer_w95_pixels.cpp).
    bool FadeRectChecked(uint32_t colour, const cKXRect* rect, float weight, const cKXRect* clip) override;
    bool FadeRect(uint32_t colour, const cKXRect* rect, float weight) override;
    uint32_t RGBToPixel(uint8_t r, uint8_t g, uint8_t b) override;
    bool RGBToPixelOut(uint16_t* out, uint8_t r, uint8_t g, uint8_t b) override;
    bool PixelToRGB(uint16_t pixel, uint8_t* r, uint8_t* g, uint8_t* b) override;
    bool ConvertPixel(uint16_t* pixel, uint32_t from, uint32_t to) override;
    // Takes the pixels (and the key) as being of layout from and converts
    // them to layout to; the buffer's code becomes to even when the pixels
    // cannot be converted (false).
    bool ConvertFormat(uint32_t from, uint32_t to) override;
    KXPackFunction GetPackFunction() override;
    KXUnpackFunction GetUnpackFunction() override;
    int32_t CountDifferentPixels(cKXBuffer* other) override;
    int32_t CountDifferentSecondPixels(cKXBuffer* other) override;

    void* GetBits() override;
    uint32_t GetPitch() override;
    void* GetSecondBits() override;
    uint32_t GetSecondPitch() override;

    void SetRestoreMode(uint32_t mode) override;
    void SetRestoreCallback(KXBufferRestoreCallback function, uintptr_t context, uint32_t value) override;
    bool SaveContents() override;

    ~cKXBufferW95() override;

    // Own operations.
    virtual bool ApplyPalette();
    virtual bool SoftwareBlit(cKXBuffer* src, const cKXRect* srcRect, const cKXRect* dstRect,
                              const uint16_t* table);
    virtual bool SoftwareStretchBlit(cKXBuffer* src, const cKXRect* srcRect, const cKXRect* dstRect,
                                     const uint16_t* table);
    virtual bool CreateSurfaces();
    virtual bool SetupSurfaces();
    virtual bool CreateSecondSurface();
    virtual bool ReleaseSurfaces();

    uint32_t GetRestoreMode() const { return mRestoreMode; }
    // The store of restore modes 2 and 3 (null when none).
    cKXBuffer* GetRestoreCopy() const { return mRestoreCopy; }
    const cWQString* GetRestoreFileName() const { return mRestoreFile; }
    uint32_t GetLockFlags() const { return mColorLockFlags; }
    uint32_t GetSecondLockFlags() const { return mDepthLockFlags; }
    uint32_t GetLockCount() const { return mLockCount; }
    uint32_t GetMemoryKind() const { return mMemoryKind; }

protected:
    bool CopyViaRestoreBuffer(bool save);
    // A new depth surface set up by CreateSecondSurface; none is kept when
    // that fails.
    bool MakeSecondSurface();
    // The bookkeeping of the lock operations: a lock that needs the pixel
    // memory takes the surface's own lock first (lockSurface); any other is
    // refused while held shows pixel memory locked. Its flags go into
    // lockFlags and the lock count.
    template <class LockSurface>
    bool TakeLock(uint32_t& lockFlags, uint32_t held, uint32_t flags, LockSurface lockSurface)
    {
        if (flags & kKXLockPixelMemoryMask) {
            if (!lockSurface())
                return false;
        } else if (held & kKXLockPixelMemoryMask) {
            return false;
        }
        lockFlags |= flags;
        ++mLockCount;
        return true;
    }
    // The unlock: the surface's own unlock for pixel-memory flags, then the
    // flags leave lockFlags and the count goes down.
    template <class UnlockSurface>
    bool GiveLock(uint32_t& lockFlags, uint32_t flags, UnlockSurface unlockSurface)
    {
        if ((flags & kKXLockPixelMemoryMask) && !unlockSurface())
            return false;
        lockFlags &= ~flags;
        if (mLockCount > 0)
            --mLockCount;
        return true;
    }
    // Shared parts of the drawing and rotation forms.
    bool FillCircleCore(const cKXCircle& circle, uint32_t colour, bool clipped);
    bool DrawCircleCore(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour, int32_t thickness);
    bool RotateCore(cKXBuffer* src, const cKXRect* srcRect, const cKXRect* dstRect, float angle, const float* scale,
                    const cKXRect* clip);
    void ReleaseRestoreStore();

    bool mReady = false;
    cKXPixelFormat mFormat{kKXPixelFormatDisplay16, 16};
    cKXPalette* mPalette = nullptr;
    uint32_t mSecondDepth = 0;
    cKXRect mRect;
    cKXColorKeyRecord mKey;
    uint32_t mLockCount = 0;
    uint32_t mMemoryKind = 1;
    uint8_t mTexture = 0;
    uint32_t mColorLockFlags = 0;
    uint32_t mDepthLockFlags = 0;
    bool mCounted = false;
    uint32_t mUseCount = 0;
    uint32_t mRestoreMode = 0;
    KXBufferRestoreCallback mRestoreFunction = nullptr;
    uintptr_t mRestoreContext = 0;        // mode 1
    cKXBuffer* mRestoreCopy = nullptr;    // mode 2, owned
    cWQString* mRestoreFile = nullptr;    // mode 3, owned
    uint32_t mRestoreValue = 0;
};
