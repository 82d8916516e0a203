#pragma once
// cKXGraphicsSystemW95: the display buffer. A pixel buffer into which the
// window manager paints every frame, with the surfaces that show it:
//
// - full screen with page flipping: the colour surface is a primary flip
//   chain; drawing goes to the back page and Present flips (or copies the
//   back page to the front while flips are suspended);
// - windowed (or full screen without flipping): an off-screen back buffer,
//   and a screen surface (the visible primary surface, clipped to the main
//   window) into whose screen rectangle Present blits it.
//
// The display system is its only owner (a member, never deleted by
// Release); the main window tells it where it is shown (SetScreenRect).

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/buffers/buffer_w95.h"

class cKXDisplaySystem;

inline constexpr KXIID kKXIIDGraphicsSystem{0xE3094DC8};  // cKXGraphicsSystem*

class cKXGraphicsSystem : public cKXInterface {
public:
    virtual cKXBuffer* GetBuffer() = 0;
    virtual bool Open(uint32_t width, uint32_t height, bool flipping, cKXPixelFormat format, cKXPalette* palette,
                      uint32_t depthBits, uint32_t bufferCount, uint32_t depthCount, uint32_t videoMemoryBudget) = 0;
    virtual bool Close() = 0;
    virtual bool Resume() = 0;
    virtual bool Suspend() = 0;
    virtual bool IsOpen() = 0;
    virtual cKXRect* GetScreenRect(cKXRect* out) = 0;
    virtual bool SetScreenRect(const cKXRect& rect) = 0;
    virtual bool IsFlipping() = 0;
    virtual bool Present() = 0;
    virtual int32_t AddFlipSuspend(int32_t delta) = 0;
    virtual int32_t AddFreeze(int32_t delta) = 0;
    virtual cKXBuffer* GetDisplayBuffer() = 0;
    virtual int32_t GetBufferIndex() = 0;
    virtual bool SelectBuffer(int32_t index) = 0;
    virtual uint32_t GetWidth() = 0;
    virtual uint32_t GetHeight() = 0;
    virtual bool UpdateMemoryChoice() = 0;
    virtual bool CheckReady() = 0;
    virtual bool ApplyPalette() = 0;
    virtual bool LockFront(uint32_t flags) = 0;
    virtual bool UnlockFront(uint32_t flags) = 0;
    // Buffer to screen coordinates.
    virtual void OffsetRect(cKXRect* rect) = 0;
    virtual void OffsetPoint(int32_t* point) = 0;
    virtual void ReservedCall1() {}
    virtual void ReservedCall2() {}
    virtual void ReservedCall3() {}
    virtual cKXDDrawSurfaceOffscreen* GetScreenSurface() = 0;
    virtual cKXDDrawSurfaceOffscreen* GetDrawSurface() = 0;
    virtual bool FlipToGDISurface() = 0;

protected:
    ~cKXGraphicsSystem() = default;
};

class cKXGraphicsSystemW95 : public cKXBufferW95, public cKXGraphicsSystem {
public:
    cKXGraphicsSystemW95();
    ~cKXGraphicsSystemW95() override;

    // kKXIIDGraphicsSystem gives the graphics-system interface; the rest as
    // the pixel buffer.
    bool QueryInterface(KXIID iid, void** out) override;
    // Only counts uses: the object is a member of the display system.
    uint32_t AddRef() override;
    uint32_t Release() override;

    bool Shutdown() override { return Close(); }
    bool RestoreContents() override { return Resume(); }
    bool Free() override { return Suspend(); }
    bool CheckReady() override;
    // The screen rectangle's size, but never more than the buffer's own:
    // nothing is drawn outside the surfaces when the screen rectangle is
    // larger (the picture is stretched into it instead).
    uint32_t GetWidth() override;
    uint32_t GetHeight() override;
    void SetRestoreMode(uint32_t mode) override;
    bool ApplyPalette() override;

    // Own operations.
    virtual bool AttachDisplay(cKXDisplaySystem* display);
    // The display's own CreateSurfaces (the pixel buffer's CreateSurfaces
    // is the one its Init runs, so the name differs here).
    virtual bool CreateDisplaySurfaces();
    virtual bool CreatePrimarySurface();
    virtual bool SetupPrimarySurface();
    virtual bool CreateAttachedSurface();
    virtual bool ApplyPaletteToSurface();
    virtual bool CreateWindowedSurfaces();
    virtual bool SetupWindowedSurfaces();
    virtual bool ReleaseDisplaySurfaces();
    // One page of a flip chain (front or back) in the colour wrapper; the
    // real format goes into format. Refuses a wrapper created already.
    virtual bool CreateSurface(cKXDDrawSurfaceOffscreen* surface, uint32_t width, uint32_t height,
                               cKXPixelFormat& format, uint32_t memoryMode, bool front);

    // cKXGraphicsSystem
    cKXBuffer* GetBuffer() override { return this; }
    bool Open(uint32_t width, uint32_t height, bool flipping, cKXPixelFormat format, cKXPalette* palette,
              uint32_t depthBits, uint32_t bufferCount, uint32_t depthCount, uint32_t videoMemoryBudget) override;
    bool Close() override;
    // Sets ready again; surfaces that Suspend released are made anew, and
    // the display's hooks are told so that everything is painted again.
    bool Resume() override;
    bool Suspend() override;
    bool IsOpen() override { return mOpened; }
    cKXRect* GetScreenRect(cKXRect* out) override;
    bool SetScreenRect(const cKXRect& rect) override;
    bool IsFlipping() override { return mFlippingActive; }
    bool Present() override;
    int32_t AddFlipSuspend(int32_t delta) override;
    int32_t AddFreeze(int32_t delta) override;
    cKXBuffer* GetDisplayBuffer() override { return this; }
    int32_t GetBufferIndex() override { return mBufferIndex; }
    bool SelectBuffer(int32_t index) override;
    bool UpdateMemoryChoice() override;
    bool LockFront(uint32_t flags) override;
    bool UnlockFront(uint32_t flags) override;
    void OffsetRect(cKXRect* rect) override;
    void OffsetPoint(int32_t* point) override;
    cKXDDrawSurfaceOffscreen* GetScreenSurface() override;
    cKXDDrawSurfaceOffscreen* GetDrawSurface() override { return mColorSurface; }
    bool FlipToGDISurface() override;

    // What is shown now, as a 24-bit BMP file: the front page of the chain,
    // else the back buffer (the picture the last Present put on the screen).
    bool SaveScreenshot(const std::string& hostPath);

    // State for tests.
    bool IsFlippingRequested() const { return mFlippingRequested; }
    bool UsesVideoMemory() const { return mUseVideoMemory; }
    int32_t GetFlipSuspendCount() const { return mFlipSuspendCount; }
    int32_t GetFreezeCount() const { return mFreezeCount; }
    cKXDDrawSurfaceScreen* GetScreenSurfaceObject() const { return mScreenSurface; }
    bool IsDepthAttached() const { return mDepthAttached != 0; }
    size_t GetDisplayBufferEntryCount() const { return mDisplayBuffers.size(); }

private:
    struct DisplayBufferEntry {
        uint32_t index = 0;
        cKXDDrawSurfaceOffscreen* colour = nullptr;
        cKXDDrawSurfaceAttached* depth = nullptr;
        bool owned = false;  // the extra buffers' wrappers belong to the list
    };

    bool InExclusiveMode();
    // Whether the frame about to be presented differs from the one on the
    // screen (its pixels, or where and how it is shown); keeps a copy of it.
    bool TakeFrame();
    void ProbeVideoMemory(bool& enough);
    // The surfaces are a primary flip chain (made by CreatePrimarySurface).
    bool UsesChain() const { return mChain; }

    cKXRect mScreenRect;
    // The size Open was given: the display buffer keeps it whatever the
    // screen rectangle becomes.
    uint32_t mOpenWidth = 0;
    uint32_t mOpenHeight = 0;
    bool mOpened = false;
    bool mFlippingActive = false;
    int32_t mFlipSuspendCount = 0;
    int32_t mFreezeCount = 0;
    bool mUseVideoMemory = true;
    bool mFlippingRequested = false;
    uint32_t mVideoMemoryBudget = 0;
    uint32_t mDisplayBufferCount = 0;
    uint32_t mDepthCount = 0;
    int32_t mBufferIndex = -1;
    uint32_t mDepthAttached = 0;
    cKXDisplaySystem* mDisplay = nullptr;
    cKXDisplayDriver* mDriver = nullptr;  // one reference until Close
    cKXDDrawSurfaceScreen* mScreenSurface = nullptr;
    cKXDDrawSurfaceOffscreen* mPresented = nullptr;
    std::vector<DisplayBufferEntry> mDisplayBuffers;
    bool mChain = false;

    // The frame on the screen, and how it got there.
    struct ShownFrame {
        bool valid = false;
        std::vector<uint8_t> pixels;  // the rows of mRect, packed
        cKXRect rect;
        cKXRect screenRect;
        cKXDDrawSurfaceOffscreen* presented = nullptr;
        bool flipping = false;
        bool flipSuspended = false;
        // The primary surfaces' change count after it was shown: anything
        // else that changed the screen (a restore, a loss, the desktop's
        // page) has the next frame shown whatever it holds.
        uint32_t generation = 0;
    };
    ShownFrame mShown;
};
