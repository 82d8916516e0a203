/*
 * Manages DirectDraw surfaces for the pixel buffers: it creates them in a chosen kind of memory,
 * counts nested locks, fills, blits and flips, and brings lost surfaces back. A derived class
 * fills mDesc and creates the surface; after that Lock supplies mBits, which holds until the last
 * Unlock. SetBlitOptions stores flags and effects in a surface, and BlitFrom later reads them from
 * the source. Calls that recover from a lost surface go through CallRestoring, whose recovery
 * clears the pixels and tells the driver. KXDDrawSettings holds the driver, switches and fill
 * effects shared by the surfaces.
 */
#include "graphics/buffers/ddraw_surface.h"

#include <cassert>

#include "foundation/com/display_driver.h"
#include "graphics/blend/palette.h"

namespace {

void Report(plat::DDResult result)
{
    cKXDXResult check(result);
    check.Report();
}

// A driver call's result: a failure is reported and answers false.
bool Succeeded(plat::DDResult result)
{
    if (result == plat::kDDOk)
        return true;
    Report(result);
    return false;
}

// Makes the driver call; when it meets a lost surface, recover restores
// what was lost and, if that worked, the call is made once more. A failure
// is reported and answers false.
template <class Call, class Recover>
bool CallRestoring(Call call, Recover recover)
{
    plat::DDResult result = call();
    // One retry and no more: a surface lost again during the second call is reported like other
    // failures, so this cannot loop. A failed recovery returns without a further report here.
    if (result == plat::kDDErrSurfaceLost) {
        if (!recover())
            return false;
        result = call();
    }
    return Succeeded(result);
}

plat::Rect ToPlat(const cKXRect& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

// A null rectangle stays null: the whole surface.
struct cPlatRect {
    explicit cPlatRect(const cKXRect* r) : valid(r != nullptr)
    {
        if (valid)
            rect = ToPlat(*r);
    }
    // The pointer leads into this object, so callers keep the cPlatRect in a local that outlives
    // the blit and its possible retry.
    const plat::Rect* Get() const { return valid ? &rect : nullptr; }
    plat::Rect rect;
    bool valid;
};

plat::DirectDraw* TheDirectDraw()
{
    cKXDisplayDriver* driver = KXDDrawSettings().driver;
    return driver != nullptr ? driver->GetDirectDraw() : nullptr;
}

// The depth-blit part of the blit options, shared by both variants.
void ApplyDepthOptions(const cKXColorKeyRecord& record, uint32_t& flags, plat::BltFx& fx)
{
    if (KXDDrawSettings().noDepthBlits || (record.flags & kKXColorKeyDepthMask) == 0)
        return;
    // The first match wins, in the order 4, 2, 8, constant: a record with both the 4 and the 8
    // flag compares with 4.
    if (record.flags & kKXColorKeyDepthCompare4) {
        flags |= plat::kBltZBuffer;
        fx.zBufferOpCode = 4;
    } else if (record.flags & kKXColorKeyDepthCompare2) {
        flags |= plat::kBltZBuffer;
        fx.zBufferOpCode = 2;
    } else if (record.flags & kKXColorKeyDepthCompare8) {
        flags |= plat::kBltZBuffer;
        fx.zBufferOpCode = 8;
    } else if (record.flags & kKXColorKeyDepthConstant) {
        flags |= plat::kBltZBuffer | plat::kBltZBufferDestConstOverride;
        // The record's high field carries the depth here, not the upper end of a colour key.
        fx.zDestConst = record.high;
    } else {
        flags |= plat::kBltZBuffer;  // 0x20 alone: no compare code
    }
}

void ApplyMirrorOptions(const cKXColorKeyRecord& record, uint32_t& flags, plat::BltFx& fx)
{
    if (record.flags & kKXColorKeyMirrorLeftRight) {
        flags |= plat::kBltDDFX;
        fx.ddfx |= plat::kFxMirrorLeftRight;
    }
    if (record.flags & kKXColorKeyMirrorUpDown) {
        flags |= plat::kBltDDFX;
        fx.ddfx |= plat::kFxMirrorUpDown;
    }
}

// Channel of a 16-bit entry widened to 8 bits by its mask.
uint8_t ExpandChannel(uint32_t value, uint32_t mask)
{
    // Without this a zero mask would keep the loop below from ending, and there would be nothing
    // to divide by.
    if (mask == 0)
        return 0;
    uint32_t shift = 0;
    while (((mask >> shift) & 1u) == 0)
        ++shift;
    const uint32_t max = mask >> shift;
    // Scaling by max instead of shifting makes a full channel exactly 255. Value 0x0400 under mask
    // 0x07E0 has shift 5 and max 63: 32 * 255 / 63 gives 129.
    return static_cast<uint8_t>(((value & mask) >> shift) * 255u / max);
}

}  // namespace

cKXDDrawSettings& KXDDrawSettings()
{
    static cKXDDrawSettings settings;
    return settings;
}

// --- cKXDDrawSurface ---------------------------------------------------------

cKXDDrawSurface::cKXDDrawSurface() = default;

cKXDDrawSurface::~cKXDDrawSurface()
{
    if (mSurface != nullptr)
        mSurface->Release();
    mSurface = nullptr;
    mCreated = false;
}

bool cKXDDrawSurface::ReleaseSurface()
{
    if (mSurface != nullptr)
        mSurface->Release();
    mSurface = nullptr;
    mCreated = false;
    // The locks are forgotten, not undone: their memory goes away with the surface. Clearing
    // mCreated is what lets a create method run again on this object.
    mLockCount = 0;
    mBits = nullptr;
    mPitch = 0;
    return true;
}

// Takes off the nested locks and returns how many there were, for RedoLocks to take again.
uint32_t cKXDDrawSurface::UndoLocks()
{
    const uint32_t count = mLockCount;
    while (mLockCount > 0) {
        // A failing driver unlock leaves mLockCount at 1, so without the break this would spin
        // forever.
        if (!Unlock())
            break;
    }
    return count;
}

void cKXDDrawSurface::RedoLocks(uint32_t count)
{
    // The first Lock goes to the driver and may yield another address, so pixel pointers fetched
    // before a restore must be fetched again.
    for (uint32_t i = 0; i < count; ++i) {
        if (!Lock())
            break;
    }
}

bool cKXDDrawSurface::FillWhole()
{
    const cKXRect whole{0, 0, static_cast<int32_t>(mDesc.width), static_cast<int32_t>(mDesc.height)};
    return Fill(0, &whole);
}

bool cKXDDrawSurface::Restore()
{
    // The fill, the locks and the owner's repainting below can meet a lost surface themselves and
    // ask for a restore; mRestoring makes that inner call answer false instead of recursing. It is
    // cleared on both ways out.
    if (mRestoring || mSurface == nullptr)
        return false;
    mRestoring = true;
    if (!Succeeded(mSurface->Restore())) {
        mRestoring = false;
        return false;
    }
    // The pixels are undefined now: clear them under no lock, then lock again
    // as deep as before.
    const uint32_t locks = UndoLocks();
    FillWhole();
    RedoLocks(locks);
    // The owner repaints after the clear, or its work would be wiped; the driver is told last,
    // once this surface is usable again.
    if (mOwner != nullptr)
        mOwner->RestoreContents();
    if (KXDDrawSettings().driver != nullptr)
        KXDDrawSettings().driver->OnSurfacesRestored();
    mRestoring = false;
    return true;
}

bool cKXDDrawSurface::Lock()
{
    // A nested lock just counts: it keeps the address of the first one and does not go to the
    // driver.
    if (mLockCount > 0) {
        ++mLockCount;
        return true;
    }
    if (mSurface == nullptr)
        return false;
    const uint32_t flags = KXDDrawSettings().windowsNT ? plat::kLockWait : plat::kLockWait | plat::kLockNoSysLock;
    mDesc.size = plat::SurfaceDesc::kSize;
    if (!CallRestoring([&] { return mSurface->Lock(nullptr, &mDesc, flags); }, [&] { return Restore(); }))
        return false;
    mLockCount = 1;
    mBits = mDesc.surface;
    mPitch = mDesc.pitch;
    return true;
}

bool cKXDDrawSurface::Unlock()
{
    if (mLockCount == 0)
        return true;
    if (mLockCount > 1) {
        --mLockCount;
        return true;
    }
    if (mSurface == nullptr)
        return false;
    // On failure the count stays 1 and mBits stays set, so the caller can try again.
    if (!Succeeded(mSurface->Unlock(mBits)))
        return false;
    mLockCount = 0;
    mBits = nullptr;
    return true;
}

bool cKXDDrawSurface::SetBlitOptions(const cKXColorKeyRecord* record)
{
    const cKXColorKeyRecord r = record != nullptr ? *record : cKXColorKeyRecord();
    mBlitFx = plat::BltFx();
    mBlitFlags = 0;
    ApplyDepthOptions(r, mBlitFlags, mBlitFx);
    // kBltKeySrc uses the key stored on the surface itself, so the record's colour is not read
    // here; the offscreen variant passes the colour along with the blit instead.
    if (r.flags & kKXColorKeyKeyed)
        mBlitFlags |= plat::kBltKeySrc;
    ApplyMirrorOptions(r, mBlitFlags, mBlitFx);
    mBlitFlags |= plat::kBltWait | plat::kBltRop;
    mBlitFx.rop = plat::kRopSrcCopy;
    return true;
}

bool cKXDDrawSurface::Fill(uint32_t, const cKXRect*)
{
    return false;
}

uint16_t cKXDDrawSurface::GetPixel(const int32_t* point)
{
    return GetPixel(point[0], point[1]);
}

uint16_t cKXDDrawSurface::GetPixel(int32_t x, int32_t y)
{
    assert(mBits != nullptr && "pixel access needs a lock");
    // The pitch is in bytes and the index in 16-bit pixels: with pitch 1280, x 3 and y 2 give 2 *
    // 640 + 3 = 1283. The position is not tested, so it must lie inside the surface.
    return static_cast<const uint16_t*>(mBits)[y * (mPitch / 2) + x];
}

void cKXDDrawSurface::SetPixel(const int32_t* point, uint16_t value)
{
    SetPixel(point[0], point[1], value);
}

void cKXDDrawSurface::SetPixel(int32_t x, int32_t y, uint16_t value)
{
    assert(mBits != nullptr && "pixel access needs a lock");
    static_cast<uint16_t*>(mBits)[y * (mPitch / 2) + x] = value;
}

bool cKXDDrawSurface::BlitFrom(cKXDDrawSurface* source, const cKXRect* srcRect, const cKXRect* dstRect)
{
    if (source == nullptr || mSurface == nullptr || source->mSurface == nullptr)
        return false;
    const cPlatRect src(srcRect);
    const cPlatRect dst(dstRect);
    // Whichever of the two was lost is restored.
    return CallRestoring(
        [&] { return mSurface->Blt(dst.Get(), source->mSurface, src.Get(), source->mBlitFlags, &source->mBlitFx); },
        [&] {
            // The destination is brought back first, and the source is tried just if that worked.
            // A restored source has been cleared, so the repeated blit copies what its owner has
            // painted since.
            return (mSurface->IsLost() == plat::kDDOk || Restore()) &&
                   (source->mSurface->IsLost() == plat::kDDOk || source->Restore());
        });
}

bool cKXDDrawSurface::AddAttached(cKXDDrawSurface* surface)
{
    if (surface == nullptr || mSurface == nullptr)
        return false;
    return Succeeded(mSurface->AddAttachedSurface(surface->mSurface));
}

bool cKXDDrawSurface::DeleteAttached(cKXDDrawSurface* surface)
{
    if (surface == nullptr || mSurface == nullptr)
        return false;
    return Succeeded(mSurface->DeleteAttachedSurface(0, surface->mSurface));
}

bool cKXDDrawSurface::Flip()
{
    if (mSurface == nullptr)
        return false;
    return Succeeded(mSurface->Flip(nullptr, plat::kFlipWait));
}

bool cKXDDrawSurface::FlipTo(cKXDDrawSurface* surface)
{
    if (surface == nullptr || mSurface == nullptr)
        return false;
    return Succeeded(mSurface->Flip(surface->mSurface, plat::kFlipWait));
}

// Tries local video memory, then non-local video memory, then system memory, and records in
// mMemoryMode where the surface ended up. The caller must have filled mDesc first; a mode outside
// the video range, or systemMemoryOnly, goes straight to system memory.
bool cKXDDrawSurface::CreateInMemory(uint32_t memoryMode, bool reportVideoFailures)
{
    plat::DirectDraw* dd = TheDirectDraw();
    if (dd == nullptr)
        return false;
    // Each attempt builds its caps from this copy; otherwise a failed video attempt would leave
    // its flag in the next request.
    const uint32_t baseCaps = mDesc.caps;
    uint32_t mode = memoryMode;
    plat::DDResult result = plat::kDDErrGeneric;
    if (!KXDDrawSettings().systemMemoryOnly && mode >= kKXMemoryVideo && mode <= kKXMemoryNonLocal) {
        if (mode != kKXMemoryNonLocal) {
            mDesc.caps = baseCaps | plat::kCapsVideoMemory;
            mLocalVideo = true;
            result = dd->CreateSurface(&mDesc, &mSurface);
            if (result == plat::kDDOk) {
                mMemoryMode = mode;
                return true;
            }
            mSurface = nullptr;
            if (reportVideoFailures)
                Report(result);
            // This mode accepts no substitute, so mDesc and mLocalVideo are put back and the call
            // gives up.
            if (mode == kKXMemoryVideoOnly) {
                mDesc.caps = baseCaps;
                mLocalVideo = false;
                return false;
            }
            // A kKXMemoryVideo request that succeeds in the second attempt is therefore recorded
            // as kKXMemoryNonLocal.
            mode = kKXMemoryNonLocal;
        }
        mDesc.caps = baseCaps | plat::kCapsVideoMemory | plat::kCapsNonLocalVidMem;
        mLocalVideo = false;
        result = dd->CreateSurface(&mDesc, &mSurface);
        if (result == plat::kDDOk) {
            mMemoryMode = mode;
            return true;
        }
        mSurface = nullptr;
        if (reportVideoFailures)
            Report(result);
    }
    mDesc.caps = baseCaps | plat::kCapsSystemMemory;
    mLocalVideo = false;
    result = dd->CreateSurface(&mDesc, &mSurface);
    // A system memory failure is reported whatever reportVideoFailures says, since there is
    // nowhere left to go.
    if (!Succeeded(result)) {
        mSurface = nullptr;
        return false;
    }
    mMemoryMode = kKXMemorySystem;
    return true;
}

// --- cKXDDrawSurfaceAttached -------------------------------------------------

bool cKXDDrawSurfaceAttached::ReleaseSurface()
{
    // Detaching needs mSurface, so it has to come before the base class lets go of it.
    SetParent(nullptr);
    return cKXDDrawSurface::ReleaseSurface();
}

bool cKXDDrawSurfaceAttached::Fill(uint32_t value, const cKXRect* rect)
{
    if (mSurface == nullptr)
        return false;
    const cPlatRect r(rect);
    const uint32_t flags = plat::kBltWait | plat::kBltDepthFill;
    // The effects are shared: a restore's own fill may have changed them.
    plat::BltFx& fx = KXDDrawSettings().fillEffects;
    return CallRestoring(
        [&] {
            // Set inside the call so that the retry sets it again: filling with 5 on a lost
            // surface runs Restore, whose fill can leave 0 here, and the second attempt writes 5
            // once more.
            fx.fillDepth = value;
            return mSurface->Blt(r.Get(), nullptr, nullptr, flags, &fx);
        },
        [&] { return Restore(); });
}

// Makes a depth surface; a missing or zero depth is refused, and so is a second create before
// ReleaseSurface. Failed video attempts are reported, unlike for offscreen surfaces.
bool cKXDDrawSurfaceAttached::Create(uint32_t width, uint32_t height, const uint32_t* depth, uint32_t memoryMode)
{
    if (mCreated || depth == nullptr || *depth == 0)
        return false;
    SetBlitOptions(nullptr);
    mDesc = plat::SurfaceDesc();
    mDesc.width = width;
    mDesc.height = height;
    mDesc.zBufferBitDepth = *depth;
    mDepth = *depth;
    mDesc.flags = plat::kSdCaps | plat::kSdHeight | plat::kSdWidth | plat::kSdZBufferBitDepth;
    mDesc.pixelFormat.flags = plat::kPfZBuffer;
    mDesc.caps = plat::kCapsZBuffer;
    if (!CreateInMemory(memoryMode, true))
        return false;
    mCreated = true;
    return true;
}

bool cKXDDrawSurfaceAttached::Detach()
{
    if (mParent == nullptr || mParent->GetSurface() == nullptr || mSurface == nullptr)
        return false;
    return Succeeded(mParent->GetSurface()->DeleteAttachedSurface(0, mSurface));
}

// Undoes the driver's attachment to the old parent, then just notes the new one; the attachment
// itself is made through AddAttached. No reference is taken on the parent.
bool cKXDDrawSurfaceAttached::SetParent(cKXDDrawSurface* parent)
{
    if (mParent != nullptr)
        Detach();
    mParent = parent;
    return true;
}

// --- cKXDDrawSurfaceOffscreen ------------------------------------------------

cKXDDrawSurfaceOffscreen::~cKXDDrawSurfaceOffscreen()
{
    if (mClipper != nullptr)
        mClipper->Release();
    mClipper = nullptr;
}

bool cKXDDrawSurfaceOffscreen::ReleaseSurface()
{
    // The clipper is taken off while the surface still exists; the base release then drops the
    // surface itself.
    if (mClipper != nullptr) {
        if (mSurface != nullptr) {
            Succeeded(mSurface->SetClipper(nullptr));  // a failure is reported; the release goes on
        }
        mClipper->Release();
        mClipper = nullptr;
    }
    return cKXDDrawSurface::ReleaseSurface();
}

bool cKXDDrawSurfaceOffscreen::SetBlitOptions(const cKXColorKeyRecord* record)
{
    const cKXColorKeyRecord r = record != nullptr ? *record : cKXColorKeyRecord();
    mBlitFx = plat::BltFx();
    mBlitFlags = plat::kBltWait;
    ApplyDepthOptions(r, mBlitFlags, mBlitFx);
    if (r.flags & kKXColorKeyKeyed) {
        mBlitFlags |= plat::kBltKeySrcOverride;
        mBlitFx.srcColorKey.low = r.low;
        // Both ends take low, so exactly one colour is keyed out; high may hold a depth constant
        // for ApplyDepthOptions.
        mBlitFx.srcColorKey.high = r.low;
    }
    ApplyMirrorOptions(r, mBlitFlags, mBlitFx);
    return true;
}

bool cKXDDrawSurfaceOffscreen::Fill(uint32_t value, const cKXRect* rect)
{
    if (mSurface == nullptr)
        return false;
    const cPlatRect r(rect);
    const uint32_t flags = plat::kBltWait | plat::kBltColorFill;
    // The effects are shared: a restore's own fill may have changed them.
    plat::BltFx& fx = KXDDrawSettings().fillEffects;
    return CallRestoring(
        [&] {
            fx.fillColor = value;
            return mSurface->Blt(r.Get(), nullptr, nullptr, flags, &fx);
        },
        [&] { return Restore(); });
}

// format goes in as a request and comes back as what the driver gave: a 16-bit request may return
// as 565 or 555, depending on the display.
bool cKXDDrawSurfaceOffscreen::Create(uint32_t width, uint32_t height, cKXPixelFormat& format, uint32_t memoryMode,
                                      uint8_t texture)
{
    if (mCreated)
        return false;
    // With the secondary driver a video-only request becomes a texture, while other modes are
    // moved to system memory.
    if (KXDDrawSettings().secondaryDriver) {
        if (memoryMode == kKXMemoryVideoOnly)
            texture = 1;
        else
            memoryMode = kKXMemorySystem;
    }
    plat::SurfaceDesc desc;
    desc.width = width;
    desc.height = height;
    desc.flags = plat::kSdCaps | plat::kSdHeight | plat::kSdWidth;
    if (format.bitsPerPixel == 32) {
        desc.flags |= plat::kSdPixelFormat;
        desc.pixelFormat.flags = plat::kPfRgb | plat::kPfAlphaPixels;
        desc.pixelFormat.rgbBitCount = 32;
        desc.pixelFormat.redMask = 0xFF0000;
        desc.pixelFormat.greenMask = 0xFF00;
        desc.pixelFormat.blueMask = 0xFF;
        desc.pixelFormat.alphaMask = 0xFF000000;
    } else if (format.bitsPerPixel != 16) {
        // 16 bits take the display's own layout.
        desc.flags |= plat::kSdPixelFormat;
        desc.pixelFormat.flags = plat::kPfRgb;
        desc.pixelFormat.rgbBitCount = format.bitsPerPixel;
        if (format.bitsPerPixel == 8)
            desc.pixelFormat.flags |= plat::kPfPaletteIndexed8;
    }
    desc.caps =
        texture ? (plat::kCaps3DDevice | plat::kCapsTexture) : (plat::kCaps3DDevice | plat::kCapsOffscreenPlain);
    return CreateDescribed(desc, format, memoryMode);
}

bool cKXDDrawSurfaceOffscreen::CreateDescribed(const plat::SurfaceDesc& desc, cKXPixelFormat& format,
                                              uint32_t memoryMode)
{
    if (mCreated)
        return false;
    SetBlitOptions(nullptr);
    mDesc = desc;
    if (!CreateInMemory(memoryMode, false))
        return false;
    plat::PixelFormatDesc pf;
    // Reading the format back also sets mDepth and overwrites the caller's format.
    if (!GetPixelFormat(format, pf)) {
        // A surface whose format the buffers cannot work with is not kept.
        mSurface->Release();
        mSurface = nullptr;
        mLocalVideo = false;
        return false;
    }
    mCreated = true;
    return true;
}

bool cKXDDrawSurfaceOffscreen::SetPalette(cKXPalette* palette)
{
    plat::DirectDraw* dd = TheDirectDraw();
    if (palette == nullptr || mSurface == nullptr || dd == nullptr)
        return false;
    // The surface's palette is made from the entries as they are now: 24 and
    // 32 bits as 0x00RRGGBB, 16 bits as pixels of the display's layout.
    const bool four = mDepth == 4;
    const int32_t size = four ? 16 : 256;
    plat::PaletteEntry entries[256];
    const int32_t bits = palette->GetBits();
    // These 565 masks serve when the display mode cannot be read or is not 16 bits deep.
    uint32_t red = 0xF800, green = 0x07E0, blue = 0x001F;
    if (bits == 16) {
        plat::SurfaceDesc mode;
        if (dd->GetDisplayMode(&mode) == plat::kDDOk && mode.pixelFormat.rgbBitCount == 16) {
            red = mode.pixelFormat.redMask;
            green = mode.pixelFormat.greenMask;
            blue = mode.pixelFormat.blueMask;
        }
    }
    for (int32_t i = 0; i < size; ++i) {
        uint32_t value = 0;
        if (!palette->GetEntry(i, &value))
            continue;
        if (bits == 16) {
            entries[i].red = ExpandChannel(value, red);
            entries[i].green = ExpandChannel(value, green);
            entries[i].blue = ExpandChannel(value, blue);
        } else {
            entries[i].red = static_cast<uint8_t>(value >> 16);
            entries[i].green = static_cast<uint8_t>(value >> 8);
            entries[i].blue = static_cast<uint8_t>(value);
        }
    }
    plat::Palette* surfacePalette = nullptr;
    plat::DDResult result = dd->CreatePalette(four ? plat::kPal4Bit : plat::kPal8Bit, entries, &surfacePalette);
    if (!Succeeded(result))
        return false;
    result = mSurface->SetPalette(surfacePalette);
    // SetPalette gave the surface its own reference, so this one is dropped at once, before the
    // result is tested, and nothing leaks on failure.
    surfacePalette->Release();
    return Succeeded(result);
}

bool cKXDDrawSurfaceOffscreen::RemovePalette()
{
    if (mSurface == nullptr)
        return false;
    return Succeeded(mSurface->SetPalette(nullptr));
}

bool cKXDDrawSurfaceOffscreen::SetColorKey(uint32_t value)
{
    if (mSurface == nullptr)
        return false;
    // A range from value to value keys exactly one colour.
    const plat::ColorKey key{value, value};
    return Succeeded(mSurface->SetColorKey(plat::kCKeySrcBlt, &key));
}

bool cKXDDrawSurfaceOffscreen::AttachClipper(uintptr_t window)
{
    plat::DirectDraw* dd = TheDirectDraw();
    if (dd == nullptr || mSurface == nullptr)
        return false;
    if (mClipper != nullptr) {
        mClipper->Release();
        mClipper = nullptr;
    }
    plat::DDResult result = dd->CreateClipper(0, &mClipper);
    if (!Succeeded(result)) {
        mClipper = nullptr;
        return false;
    }
    // The window is set before the surface gets the clipper. If either step fails the clipper
    // stays in mClipper, and ReleaseSurface or the destructor frees it.
    result = mClipper->SetHWnd(0, window);
    if (result == plat::kDDOk)
        result = mSurface->SetClipper(mClipper);
    return Succeeded(result);
}

bool cKXDDrawSurfaceOffscreen::GetPixelFormat(cKXPixelFormat& out, plat::PixelFormatDesc& pixelFormat)
{
    pixelFormat = plat::PixelFormatDesc();
    if (mSurface == nullptr)
        return false;
    if (!Succeeded(mSurface->GetPixelFormat(&pixelFormat)))
        return false;
    mDepth = pixelFormat.rgbBitCount;
    switch (pixelFormat.rgbBitCount) {
    case 4:
        out = cKXPixelFormat(kKXPixelFormat4Bit, 4);
        return true;
    case 8:
        out = cKXPixelFormat(kKXPixelFormat8Bit, 8);
        return true;
    case 32:
        out = cKXPixelFormat(kKXPixelFormat32, 32);
        return true;
    case 16: {
        const uint32_t r = pixelFormat.redMask, g = pixelFormat.greenMask, b = pixelFormat.blueMask;
        // The channel masks tell layouts of equal depth apart: 0xF800, 0x7E0 and 0x1F have 5, 6
        // and 5 bits, hence 565.
        if (r == 0x7C00 && g == 0x3E0 && b == 0x1F)
            out = cKXPixelFormat(kKXPixelFormat555, 16);
        else if (r == 0xF800 && g == 0x7E0 && b == 0x1F)
            out = cKXPixelFormat(kKXPixelFormat565, 16);
        else if (r == 0xFC00 && g == 0x3E0 && b == 0x1F)
            out = cKXPixelFormat(kKXPixelFormat655, 16);
        else if (r == 0xF800 && g == 0x7C0 && b == 0x3F)
            out = cKXPixelFormat(kKXPixelFormat556, 16);
        else {
            out = cKXPixelFormat(0, 0);
            mDepth = 0;
        }
        return true;
    }
    default:
        // 24 bits included: three-byte pixels are not a layout the buffers
        // can read as 32-bit words.
        out = cKXPixelFormat(0, 0);
        mDepth = 0;
        return false;
    }
}

// --- cKXDDrawSurfaceScreen ---------------------------------------------------

bool cKXDDrawSurfaceScreen::CreateScreen(const cKXPixelFormat& format)
{
    plat::DirectDraw* dd = TheDirectDraw();
    if (mCreated || dd == nullptr)
        return false;
    mLocalVideo = true;
    mDepth = format.bitsPerPixel;
    SetBlitOptions(nullptr);
    mDesc = plat::SurfaceDesc();
    // A primary surface takes its size from the display mode, so just the caps are given;
    // GetSurfaceDesc below fills in the width and height that FillWhole relies on.
    mDesc.flags = plat::kSdCaps;
    mDesc.caps = plat::kCaps3DDevice | plat::kCapsPrimarySurface;
    const plat::DDResult result = dd->CreateSurface(&mDesc, &mSurface);
    if (!Succeeded(result)) {
        mSurface = nullptr;
        return false;
    }
    mSurface->GetSurfaceDesc(&mDesc);
    mCreated = true;
    return true;
}

// --- cKXDDrawSurfacePrimary --------------------------------------------------

cKXDDrawSurfacePrimary::~cKXDDrawSurfacePrimary()
{
    if (mFront != nullptr)
        mFront->Release();
    mFront = nullptr;
}

bool cKXDDrawSurfacePrimary::ReleaseSurface()
{
    // The back page goes first, through the base class, then the front that it is attached to.
    const bool result = cKXDDrawSurfaceOffscreen::ReleaseSurface();
    if (mFront != nullptr)
        mFront->Release();
    mFront = nullptr;
    return result;
}

// Makes a flipping pair: mFront is the visible page and mSurface its back buffer, so the inherited
// lock, fill and blit methods work on the back page.
bool cKXDDrawSurfacePrimary::CreateChain(const cKXPixelFormat& format)
{
    plat::DirectDraw* dd = TheDirectDraw();
    if (mCreated || dd == nullptr)
        return false;
    mLocalVideo = true;
    mDepth = format.bitsPerPixel;
    SetBlitOptions(nullptr);
    mDesc = plat::SurfaceDesc();
    mDesc.flags = plat::kSdCaps | plat::kSdBackBufferCount;
    mDesc.backBufferCount = 1;
    mDesc.caps = plat::kCaps3DDevice | plat::kCapsPrimarySurface | plat::kCapsFlip | plat::kCapsComplex;
    plat::DDResult result = dd->CreateSurface(&mDesc, &mFront);
    if (!Succeeded(result)) {
        mFront = nullptr;
        return false;
    }
    mFront->GetSurfaceDesc(&mDesc);
    result = mFront->GetAttachedSurface(plat::kCapsBackBuffer, &mSurface);
    if (!Succeeded(result)) {
        mSurface = nullptr;
        return false;
    }
    mCreated = true;
    return true;
}

bool cKXDDrawSurfacePrimary::Restore()
{
    if (mFront == nullptr)
        return false;
    // Just the front is restored: for a flipping chain DirectDraw brings the attached back buffer
    // back with it.
    if (!Succeeded(mFront->Restore()))
        return false;
    const uint32_t locks = UndoLocks();
    FillWhole();
    RedoLocks(locks);
    // Both pages are blank now: whoever paints the display must paint it all
    // again, as after any other restore.
    if (KXDDrawSettings().driver != nullptr)
        KXDDrawSettings().driver->OnSurfacesRestored();
    return true;
}

bool cKXDDrawSurfacePrimary::Flip()
{
    if (mFront == nullptr)
        return false;
    // After a loss Restore has cleared the back page, so the repeated flip does not show the
    // picture drawn before.
    return CallRestoring([&] { return mFront->Flip(nullptr, plat::kFlipWait); }, [&] { return Restore(); });
}

bool cKXDDrawSurfacePrimary::LockFront()
{
    // Swapping lets the base Lock work on the front page. mLockCount and mBits are shared by both
    // pages, so start with no lock held: a nested call would just raise the count and keep the
    // back page's address.
    std::swap(mSurface, mFront);
    const bool result = cKXDDrawSurface::Lock();
    std::swap(mSurface, mFront);
    return result;
}

bool cKXDDrawSurfacePrimary::UnlockFront()
{
    // The same swap, so the driver unlocks the page that LockFront locked; a plain Unlock would go
    // to the back page.
    std::swap(mSurface, mFront);
    const bool result = cKXDDrawSurface::Unlock();
    std::swap(mSurface, mFront);
    return result;
}

bool cKXDDrawSurfacePrimary::BlitFront(const cKXRect* srcRect, const cKXRect* dstRect, bool toFront)
{
    if (mFront == nullptr || mSurface == nullptr)
        return false;
    const cPlatRect src(srcRect);
    const cPlatRect dst(dstRect);
    auto blit = [&] {
        return toFront ? mFront->Blt(dst.Get(), mSurface, src.Get(), mBlitFlags, &mBlitFx)
                       : mSurface->Blt(dst.Get(), mFront, src.Get(), mBlitFlags, &mBlitFx);
    };
    // Restore handles the pair as one, so the front's state alone decides.
    return CallRestoring(blit, [&] { return mFront->IsLost() == plat::kDDOk || Restore(); });
}
