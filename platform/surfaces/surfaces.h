#pragma once
// Memory surfaces in the shape the graphics layer expects of its display
// driver: one driver with a few display modes, a cooperative level, surfaces
// with a description, Lock/Unlock, Blt (colour and depth fills, copies with a
// source colour key, mirroring and nearest-sample stretching), a flip chain
// with one back buffer, attached surfaces, clippers, palettes and colour keys.
//
// Surfaces placed in video memory (and the primary surfaces) can be "lost",
// as after a mode change; tests provoke it with LoseSurfaces. A lost surface
// answers kDDErrSurfaceLost to Lock, Blt and Flip until it is restored;
// restoring leaves its pixels undefined (they are scribbled over, not kept).
//
// Every rectangle a Blt reads or writes must lie inside its surface (with a
// clipper, the destination is clipped instead); nothing outside a surface is
// ever touched. Objects are reference counted; a Create gives one reference.
// Surfaces can be made, used and released on any thread, each surface by one
// thread at a time; modes, the cooperative level and losing or restoring
// surfaces belong to one thread.

#include <atomic>
#include <cstdint>
#include <string>

namespace plat {

using DDResult = int32_t;

inline constexpr DDResult kDDOk = 0;
inline constexpr DDResult kDDErrSurfaceLost = static_cast<int32_t>(0x887601C2);
// The other failures, in the same family.
inline constexpr DDResult kDDErrGeneric = static_cast<int32_t>(0x88760001);
inline constexpr DDResult kDDErrInvalidParams = static_cast<int32_t>(0x88760002);
inline constexpr DDResult kDDErrInvalidRect = static_cast<int32_t>(0x88760003);
inline constexpr DDResult kDDErrInvalidCaps = static_cast<int32_t>(0x88760004);
inline constexpr DDResult kDDErrInvalidPixelFormat = static_cast<int32_t>(0x88760005);
inline constexpr DDResult kDDErrOutOfVideoMemory = static_cast<int32_t>(0x88760006);
inline constexpr DDResult kDDErrOutOfMemory = static_cast<int32_t>(0x88760007);
inline constexpr DDResult kDDErrSurfaceBusy = static_cast<int32_t>(0x88760008);
inline constexpr DDResult kDDErrNotLocked = static_cast<int32_t>(0x88760009);
inline constexpr DDResult kDDErrNoColorKey = static_cast<int32_t>(0x8876000A);
inline constexpr DDResult kDDErrNotFlippable = static_cast<int32_t>(0x8876000B);
inline constexpr DDResult kDDErrNoExclusiveMode = static_cast<int32_t>(0x8876000C);
inline constexpr DDResult kDDErrPrimaryExists = static_cast<int32_t>(0x8876000D);
inline constexpr DDResult kDDErrCannotAttach = static_cast<int32_t>(0x8876000E);
inline constexpr DDResult kDDErrAlreadyAttached = static_cast<int32_t>(0x8876000F);
inline constexpr DDResult kDDErrNotAttached = static_cast<int32_t>(0x88760010);
inline constexpr DDResult kDDErrNotFound = static_cast<int32_t>(0x88760011);
inline constexpr DDResult kDDErrUnsupported = static_cast<int32_t>(0x88760012);
inline constexpr DDResult kDDErrWrongMode = static_cast<int32_t>(0x88760013);
inline constexpr DDResult kDDErrNoClipList = static_cast<int32_t>(0x88760014);

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct Guid {
    uint8_t bytes[16] = {};
};

struct ColorKey {
    uint32_t low = 0;
    uint32_t high = 0;
};

// Pixel format flags.
inline constexpr uint32_t kPfAlphaPixels = 0x1;
inline constexpr uint32_t kPfPaletteIndexed4 = 0x8;
inline constexpr uint32_t kPfPaletteIndexed8 = 0x20;
inline constexpr uint32_t kPfRgb = 0x40;
inline constexpr uint32_t kPfZBuffer = 0x400;

struct PixelFormatDesc {
    static constexpr uint32_t kSize = 32;
    uint32_t size = kSize;
    uint32_t flags = 0;
    uint32_t rgbBitCount = 0;  // bits per pixel; of depth values for a depth buffer
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
    uint32_t alphaMask = 0;
};

// Surface description flags: which fields of SurfaceDesc are meant.
inline constexpr uint32_t kSdCaps = 0x1;
inline constexpr uint32_t kSdHeight = 0x2;
inline constexpr uint32_t kSdWidth = 0x4;
inline constexpr uint32_t kSdPitch = 0x8;
inline constexpr uint32_t kSdBackBufferCount = 0x20;
inline constexpr uint32_t kSdZBufferBitDepth = 0x40;
inline constexpr uint32_t kSdLpSurface = 0x800;
inline constexpr uint32_t kSdPixelFormat = 0x1000;

// Surface capabilities.
inline constexpr uint32_t kCapsBackBuffer = 0x4;
inline constexpr uint32_t kCapsComplex = 0x8;
inline constexpr uint32_t kCapsFlip = 0x10;
inline constexpr uint32_t kCapsFrontBuffer = 0x20;
inline constexpr uint32_t kCapsOffscreenPlain = 0x40;
inline constexpr uint32_t kCapsPrimarySurface = 0x200;
inline constexpr uint32_t kCapsSystemMemory = 0x800;
inline constexpr uint32_t kCapsTexture = 0x1000;
inline constexpr uint32_t kCaps3DDevice = 0x2000;
inline constexpr uint32_t kCapsVideoMemory = 0x4000;
inline constexpr uint32_t kCapsZBuffer = 0x20000;
inline constexpr uint32_t kCapsNonLocalVidMem = 0x400000;
inline constexpr uint32_t kCapsLocalVidMem = 0x800000;

struct SurfaceDesc {
    static constexpr uint32_t kSize = 108;
    uint32_t size = kSize;
    uint32_t flags = 0;
    uint32_t height = 0;
    uint32_t width = 0;
    int32_t pitch = 0;
    uint32_t backBufferCount = 0;
    uint32_t zBufferBitDepth = 0;
    void* surface = nullptr;  // first pixel while locked
    ColorKey srcBltKey;
    PixelFormatDesc pixelFormat;
    uint32_t caps = 0;
};

// Blt flags.
inline constexpr uint32_t kBltColorFill = 0x400;
inline constexpr uint32_t kBltDDFX = 0x800;
inline constexpr uint32_t kBltKeySrc = 0x8000;
inline constexpr uint32_t kBltKeySrcOverride = 0x10000;
inline constexpr uint32_t kBltRop = 0x20000;
inline constexpr uint32_t kBltZBuffer = 0x80000;
inline constexpr uint32_t kBltZBufferDestConstOverride = 0x100000;
inline constexpr uint32_t kBltWait = 0x1000000;
inline constexpr uint32_t kBltDepthFill = 0x2000000;

// BltFx effects (with kBltDDFX).
inline constexpr uint32_t kFxMirrorLeftRight = 0x2;
inline constexpr uint32_t kFxMirrorUpDown = 0x4;

inline constexpr uint32_t kRopSrcCopy = 0xCC0020;

struct BltFx {
    static constexpr uint32_t kSize = 100;
    uint32_t size = kSize;
    uint32_t ddfx = 0;
    uint32_t rop = 0;
    uint32_t zBufferOpCode = 0;
    uint32_t zDestConst = 0;
    uint32_t fillColor = 0;
    uint32_t fillDepth = 0;
    ColorKey srcColorKey;
};

// Lock flags.
inline constexpr uint32_t kLockWait = 0x1;
inline constexpr uint32_t kLockReadOnly = 0x10;
inline constexpr uint32_t kLockWriteOnly = 0x20;
inline constexpr uint32_t kLockNoSysLock = 0x800;

inline constexpr uint32_t kFlipWait = 0x1;

// Colour key kinds.
inline constexpr uint32_t kCKeySrcBlt = 0x8;

// Cooperative levels.
inline constexpr uint32_t kSclFullScreen = 0x1;
inline constexpr uint32_t kSclNormal = 0x8;
inline constexpr uint32_t kSclExclusive = 0x10;

// Driver capability bits.
inline constexpr uint32_t kDCapsBlt = 0x40;
inline constexpr uint32_t kDCapsBltColorFill = 0x4000000;
inline constexpr uint32_t kDCapsBltStretch = 0x200;
inline constexpr uint32_t kDCapsColorKey = 0x400000;
inline constexpr uint32_t kDCapsZBlts = 0x00100000;

struct DriverCaps {
    static constexpr uint32_t kSize = 380;
    uint32_t size = kSize;
    uint32_t caps = 0;
    uint32_t ckeyCaps = 0;
    uint32_t fxCaps = 0;
    uint32_t paletteCaps = 0;
    uint32_t zBufferBitDepths = 0;  // kZDepth16 | ...
    uint32_t vidMemTotal = 0;
    uint32_t vidMemFree = 0;
};
inline constexpr uint32_t kZDepth16 = 0x400;
inline constexpr uint32_t kZDepth24 = 0x200;
inline constexpr uint32_t kZDepth32 = 0x100;

struct DeviceIdentifier {
    std::string driver;
    std::string description;
    uint32_t versionLow = 0;
    uint32_t versionHigh = 0;
};

struct PaletteEntry {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t flags = 0;
};

// Palette kinds.
inline constexpr uint32_t kPal4Bit = 0x1;
inline constexpr uint32_t kPal8Bit = 0x4;

class RefCounted {
public:
    RefCounted() = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;
    uint32_t AddRef() { return ++mRefs; }
    uint32_t Release();

protected:
    virtual ~RefCounted() = default;

private:
    std::atomic<uint32_t> mRefs = 1;
};

class DirectDraw;
struct SurfaceData;

class Palette final : public RefCounted {
public:
    DDResult GetEntries(uint32_t start, uint32_t count, PaletteEntry* out) const;
    DDResult SetEntries(uint32_t start, uint32_t count, const PaletteEntry* entries);
    uint32_t GetCount() const { return mCount; }

private:
    friend class DirectDraw;
    Palette(uint32_t count, const PaletteEntry* entries);
    uint32_t mCount;
    PaletteEntry mEntries[256];
};

class Clipper final : public RefCounted {
public:
    DDResult SetHWnd(uint32_t flags, uintptr_t window);
    DDResult GetHWnd(uintptr_t* window) const;
    // Blits into a surface with this clipper touch only these rectangles
    // (in surface coordinates); count 0 removes the list.
    DDResult SetClipList(const Rect* rects, uint32_t count);
    // *count in: room of out; out: number of rectangles. Null out asks the count.
    DDResult GetClipList(Rect* out, uint32_t* count) const;

    bool HasClipList() const { return mHasList; }
    const Rect* ClipRects() const { return mRects; }
    uint32_t ClipRectCount() const { return mCount; }

    static constexpr uint32_t kMaxRects = 64;

private:
    friend class DirectDraw;
    Clipper() = default;
    uintptr_t mWindow = 0;
    bool mHasList = false;
    uint32_t mCount = 0;
    Rect mRects[kMaxRects];
};

class Surface final : public RefCounted {
public:
    // Locks the whole surface (rect null) or a part; desc receives the
    // description with surface and pitch. A locked surface refuses blits,
    // flips and a second lock.
    DDResult Lock(const Rect* rect, SurfaceDesc* desc, uint32_t flags);
    // bits: the pointer the lock gave, or null.
    DDResult Unlock(void* bits);
    DDResult Blt(const Rect* dstRect, Surface* src, const Rect* srcRect, uint32_t flags, const BltFx* fx);
    // On the front of a flip chain: shows the next surface of the chain
    // (target null) or the given one.
    DDResult Flip(Surface* target, uint32_t flags);
    // kDDOk or kDDErrSurfaceLost.
    DDResult IsLost() const;
    DDResult Restore();
    DDResult GetSurfaceDesc(SurfaceDesc* out) const;
    DDResult GetPixelFormat(PixelFormatDesc* out) const;
    DDResult GetCaps(uint32_t* caps) const;
    // The first attached surface having all the caps bits; one reference.
    DDResult GetAttachedSurface(uint32_t caps, Surface** out);
    DDResult AddAttachedSurface(Surface* surface);
    DDResult DeleteAttachedSurface(uint32_t flags, Surface* surface);
    DDResult SetClipper(Clipper* clipper);
    DDResult GetClipper(Clipper** out);
    DDResult SetPalette(Palette* palette);
    DDResult GetPalette(Palette** out);
    DDResult SetColorKey(uint32_t flags, const ColorKey* key);
    DDResult GetColorKey(uint32_t flags, ColorKey* out) const;

private:
    friend class DirectDraw;
    friend struct SurfaceData;
    friend void LoseSurfaces();
    friend void LoseSurface(Surface* surface);
    explicit Surface(SurfaceData* data);
    ~Surface() override;
    SurfaceData* mData;
};

class DirectDraw final : public RefCounted {
public:
    DDResult GetCaps(DriverCaps* driverCaps) const;
    DDResult GetDeviceIdentifier(DeviceIdentifier* out) const;
    // callback(mode description, context) answers whether to go on.
    DDResult EnumDisplayModes(uint32_t flags, const SurfaceDesc* filter, uintptr_t context,
                              bool (*callback)(const SurfaceDesc* mode, uintptr_t context)) const;
    DDResult GetDisplayMode(SurfaceDesc* out) const;
    // kSclNormal, or kSclExclusive | kSclFullScreen.
    DDResult SetCooperativeLevel(uintptr_t window, uint32_t flags);
    // Changing the mode loses every surface in video memory.
    DDResult SetDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel);
    DDResult RestoreDisplayMode();
    DDResult CreateSurface(SurfaceDesc* desc, Surface** out);
    DDResult CreateClipper(uint32_t flags, Clipper** out);
    DDResult CreatePalette(uint32_t flags, const PaletteEntry* entries, Palette** out);
    DDResult GetAvailableVidMem(uint32_t caps, uint32_t* total, uint32_t* free) const;
    DDResult FlipToGDISurface();
    DDResult GetVerticalBlankStatus(bool* inBlank) const;
    // Blocks (without spinning) until the next vertical blank of the memory
    // display: the next frame boundary of the host's frame rate
    // (SetIdleFrameRate); at rate 0 it returns at once.
    DDResult WaitForVerticalBlank(uint32_t flags, uintptr_t event) const;

private:
    friend DDResult DirectDrawCreate(const Guid* guid, DirectDraw** out);
    DirectDraw() = default;
    ~DirectDraw() override;

    Guid mGuid;  // all zero: the primary driver
};

// callback(guid or null for the primary driver, description, name, context)
// answers whether to go on.
DDResult DirectDrawEnumerate(bool (*callback)(const Guid* guid, const char* description, const char* name,
                                              uintptr_t context),
                             uintptr_t context);
// guid null or all zero: the primary display driver; the second driver's
// GUID when the machine has one; any other GUID is not found.
DDResult DirectDrawCreate(const Guid* guid, DirectDraw** out);

// --- The machine behind the driver, set by tests --------------------------

struct SurfaceMachine {
    uint32_t localVideoBytes = 16u << 20;
    uint32_t nonLocalVideoBytes = 32u << 20;
    uint64_t systemBytes = 1ull << 30;
    // Masks of the 16-bit display modes (5:6:5 unless changed).
    uint32_t redMask16 = 0xF800;
    uint32_t greenMask16 = 0x07E0;
    uint32_t blueMask16 = 0x001F;
    // The capability word offers depth-compared blits (they are still refused).
    bool depthBlitCaps = false;
    uint32_t desktopWidth = 1024;
    uint32_t desktopHeight = 768;
    uint32_t desktopBits = 16;
    // A second display driver (a second card) on the same memory display,
    // enumerated after the primary one when its description is not empty.
    std::string secondDriverDescription;
    Guid secondDriverGuid{{0x5E, 0xC0, 0x4D, 0x01, 0x7A, 0x11, 0x4B, 0x2C, 0x9D, 0x31, 0x02, 0x55, 0x66, 0x77, 0x88, 0x99}};
};

// Sets the machine and the display back to its desktop mode. Surfaces that
// still live keep what they have.
void ResetSurfaceMachine(const SurfaceMachine& machine = SurfaceMachine());
const SurfaceMachine& GetSurfaceMachine();
// 16-bit layouts by masks, for the display modes of 16 bits.
void SetDisplay16BitMasks(uint32_t red, uint32_t green, uint32_t blue);
// Loses every surface in video memory and every primary surface.
void LoseSurfaces();
// Loses one surface (with its flip chain); system-memory surfaces too.
void LoseSurface(Surface* surface);
// While set, Restore answers kDDErrGeneric.
void SetRestoreRefused(bool refused);
uint32_t GetLiveSurfaceCount();

// --- The screen, for the host that shows it --------------------------------

// The display mode now: the desktop, or the mode an exclusive owner set.
void GetCurrentDisplayMode(uint32_t* width, uint32_t* height, uint32_t* bitsPerPixel);
// The desktop's size (the host's real screen); its depth stays. When the
// display shows the desktop, it follows.
void SetDesktopSize(uint32_t width, uint32_t height);
// The window that holds exclusive (full-screen) mode; 0 when none.
uintptr_t GetExclusiveWindow();
// The primary surface that is shown: the front of a flip chain or the plain
// primary surface; null when none lives. No reference is added.
Surface* GetVisiblePrimary();
// Counts the changes of what the primary surfaces show (blits into them,
// flips, unlocks after a lock for writing, restores, losses, mode changes;
// not writes into the back page of a flip chain, which shows only after a
// flip): a host uploads the screen when the count moved.
uint32_t GetPrimaryGeneration();
// Bytes in use: local video, non-local video, system memory.
uint64_t GetLocalVideoBytesUsed();
uint64_t GetNonLocalVideoBytesUsed();
uint64_t GetSystemBytesUsed();

}  // namespace plat
