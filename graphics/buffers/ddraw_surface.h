#pragma once
// Wrappers that own one driver surface each: the choice of memory with its
// fall-backs, recovery from lost surfaces, nested locking, and the blit
// flags and effects used whenever the surface is a blit source.
//
//   cKXDDrawSurface               base
//     cKXDDrawSurfaceAttached     depth surface attached to a colour surface
//     cKXDDrawSurfaceOffscreen    off-screen colour surface
//       cKXDDrawSurfaceScreen     visible primary surface of windowed operation
//       cKXDDrawSurfacePrimary    full-screen flip chain (front and back)

#include <cstdint>

#include "graphics/buffers/buffer.h"
#include "graphics/buffers/pixel_format.h"
#include "graphics/buffers/rect.h"
#include "platform/surfaces/surfaces.h"

class cKXDisplayDriver;
class cKXPalette;

// Settings shared by every wrapper, written by the pixel buffer module's
// set-up before any wrapper is made.
struct cKXDDrawSettings {
    cKXDisplayDriver* driver = nullptr;  // no reference held
    bool systemMemoryOnly = false;
    bool noDepthBlits = true;
    bool windowsNT = true;
    bool secondaryDriver = false;
    // Shared by all colour and depth fills; each fill stores its value first.
    plat::BltFx fillEffects;
};
cKXDDrawSettings& KXDDrawSettings();

// The check made after a driver call that did not succeed; its report does
// nothing.
class cKXDXResult {
public:
    explicit cKXDXResult(int32_t result) : mResult(result) {}
    virtual ~cKXDXResult() = default;
    virtual void SetExpected(int32_t code) { mExpected = code; }
    virtual int32_t GetResult() { return mResult; }
    virtual bool IsExpected() { return mResult == mExpected; }
    virtual void Report() {}

private:
    int32_t mResult;
    int32_t mExpected = plat::kDDOk;
};

// Memory modes of the Create operations.
inline constexpr uint32_t kKXMemorySystem = 0;
inline constexpr uint32_t kKXMemoryVideo = 1;
inline constexpr uint32_t kKXMemoryVideo2 = 2;
inline constexpr uint32_t kKXMemoryVideoOnly = 3;
inline constexpr uint32_t kKXMemoryNonLocal = 4;

class cKXDDrawSurface {
public:
    cKXDDrawSurface();
    cKXDDrawSurface(const cKXDDrawSurface&) = delete;
    cKXDDrawSurface& operator=(const cKXDDrawSurface&) = delete;

    virtual ~cKXDDrawSurface();
    virtual bool ReleaseSurface();
    virtual bool Restore();
    virtual bool Lock();
    virtual bool Unlock();
    virtual bool SetBlitOptions(const cKXColorKeyRecord* record);
    virtual bool Fill(uint32_t value, const cKXRect* rect);
    // Unchecked 16-bit access to the locked surface.
    virtual uint16_t GetPixel(const int32_t* point);
    virtual uint16_t GetPixel(int32_t x, int32_t y);
    virtual void SetPixel(const int32_t* point, uint16_t value);
    virtual void SetPixel(int32_t x, int32_t y, uint16_t value);
    virtual bool BlitFrom(cKXDDrawSurface* source, const cKXRect* srcRect, const cKXRect* dstRect);
    virtual bool AddAttached(cKXDDrawSurface* surface);
    virtual bool DeleteAttached(cKXDDrawSurface* surface);
    virtual bool Flip();
    virtual bool FlipTo(cKXDDrawSurface* surface);

    bool IsCreated() const { return mCreated; }
    bool IsInLocalVideoMemory() const { return mLocalVideo; }
    uint32_t GetMemoryMode() const { return mMemoryMode; }
    uint32_t GetLockCount() const { return mLockCount; }
    void* GetBits() const { return mBits; }
    int32_t GetPitch() const { return mPitch; }
    uint32_t GetDepth() const { return mDepth; }
    cKXBuffer* GetOwner() const { return mOwner; }
    void SetOwner(cKXBuffer* owner) { mOwner = owner; }
    plat::Surface* GetSurface() const { return mSurface; }
    const plat::SurfaceDesc& GetDescription() const { return mDesc; }
    uint32_t GetBlitFlags() const { return mBlitFlags; }
    void SetBlitFlags(uint32_t flags) { mBlitFlags = flags; }
    plat::BltFx& GetBlitEffects() { return mBlitFx; }

protected:
    // Creates mSurface from mDesc in the memory the mode asks for, with the
    // fall-backs; sets the local-video flag and the memory mode used.
    bool CreateInMemory(uint32_t memoryMode, bool reportVideoFailures);
    // Unlocks to 0 and gives the number of locks that were held.
    uint32_t UndoLocks();
    void RedoLocks(uint32_t count);
    bool FillWhole();

    plat::Surface* mSurface = nullptr;  // the drawing surface
    plat::Surface* mFront = nullptr;    // the flip chain's front
    plat::SurfaceDesc mDesc;
    plat::BltFx mBlitFx;
    uint32_t mBlitFlags = 0;
    bool mCreated = false;
    bool mRestoring = false;
    bool mLocalVideo = false;
    uint32_t mLockCount = 0;
    cKXBuffer* mOwner = nullptr;
    uint32_t mMemoryMode = 0;
    void* mBits = nullptr;
    int32_t mPitch = 0;
    uint32_t mDepth = 0;
};

class cKXDDrawSurfaceOffscreen;

class cKXDDrawSurfaceAttached : public cKXDDrawSurface {
public:
    bool ReleaseSurface() override;
    bool Fill(uint32_t value, const cKXRect* rect) override;
    virtual bool Create(uint32_t width, uint32_t height, const uint32_t* depth, uint32_t memoryMode);
    virtual bool Detach();
    virtual bool SetParent(cKXDDrawSurface* parent);

    cKXDDrawSurface* GetParent() const { return mParent; }

private:
    cKXDDrawSurface* mParent = nullptr;
};

class cKXDDrawSurfaceOffscreen : public cKXDDrawSurface {
public:
    // Gives the clipper back too.
    ~cKXDDrawSurfaceOffscreen() override;
    bool ReleaseSurface() override;
    bool SetBlitOptions(const cKXColorKeyRecord* record) override;
    bool Fill(uint32_t value, const cKXRect* rect) override;
    // Overwrites format with the surface's real one.
    virtual bool Create(uint32_t width, uint32_t height, cKXPixelFormat& format, uint32_t memoryMode,
                        uint8_t texture);
    virtual bool SetPalette(cKXPalette* palette);
    virtual bool RemovePalette();
    virtual bool SetColorKey(uint32_t value);
    virtual bool AttachClipper(uintptr_t window);
    virtual bool GetPixelFormat(cKXPixelFormat& out, plat::PixelFormatDesc& pixelFormat);

    // Create with the caller's description (size, caps, format when given):
    // refused when created already; reads the real format into format.
    bool CreateDescribed(const plat::SurfaceDesc& desc, cKXPixelFormat& format, uint32_t memoryMode);

    plat::Clipper* GetClipper() const { return mClipper; }

protected:
    plat::Clipper* mClipper = nullptr;
};

class cKXDDrawSurfaceScreen : public cKXDDrawSurfaceOffscreen {
public:
    virtual bool CreateScreen(const cKXPixelFormat& format);
};

class cKXDDrawSurfacePrimary : public cKXDDrawSurfaceOffscreen {
public:
    ~cKXDDrawSurfacePrimary() override;
    // Releases the back buffer and the front.
    bool ReleaseSurface() override;
    bool Restore() override;
    bool Flip() override;
    virtual bool LockFront();
    virtual bool UnlockFront();
    virtual bool BlitFront(const cKXRect* srcRect, const cKXRect* dstRect, bool toFront);
    virtual bool CreateChain(const cKXPixelFormat& format);

    plat::Surface* GetFront() const { return mFront; }
};
