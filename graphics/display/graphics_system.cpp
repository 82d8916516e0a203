/*
 * Opens the display, owns its surfaces and shows finished frames on it. Two layouts exist: in
 * exclusive mode with flipping requested the colour surface is itself a flip chain, otherwise the
 * colour surface is copied onto a separate screen surface. Open stores its arguments in members
 * and builds from those, which lets Resume build the same display again after Suspend. Failed
 * windowed setup, Suspend, Close and the destructor all tear down through ReleaseDisplaySurfaces.
 * Present saves a copy of each frame it takes and skips one that has not changed, while the freeze
 * and flip-suspend counts alter whether and how it shows.
 */
#include "graphics/display/graphics_system.h"

#include <algorithm>
#include <cstring>

#include "foundation/com/display_driver.h"
#include "graphics/display/display_system.h"
#include "platform/host/message_queue.h"
#include "platform/host/window.h"
#include "platform/surfaces/bmp_writer.h"

namespace {

// For these formats surface setup fails unless a palette was given to Open.
bool IsPaletteFormat(const cKXPixelFormat& format)
{
    return format.code == kKXPixelFormat4Bit || format.code == kKXPixelFormat8Bit;
}

cKXRect WholeOf(const cKXDDrawSurface& surface)
{
    const plat::SurfaceDesc& d = surface.GetDescription();
    return {0, 0, static_cast<int32_t>(d.width), static_cast<int32_t>(d.height)};
}

// The video-memory probe's surfaces: the first eight are 64 by 64 pixels,
// the rest 128 by 128.
constexpr uint32_t kProbeSmallCount = 8;
constexpr uint32_t kProbeSmall = 64;
constexpr uint32_t kProbeLarge = 128;

}  // namespace

cKXGraphicsSystemW95::cKXGraphicsSystemW95()
{
    mReady = false;
    mPalette = nullptr;
    mUseCount = 0;
}

cKXGraphicsSystemW95::~cKXGraphicsSystemW95()
{
    ReleaseDisplaySurfaces();
    // The driver is the display system that owns this object and is going
    // away with it: its reference is not given back from here.
    mDriver = nullptr;
    mDisplayBuffers.clear();
    mDisplayBuffers.shrink_to_fit();
}

bool cKXGraphicsSystemW95::QueryInterface(KXIID iid, void** out)
{
    if (out == nullptr)
        return false;
    if (iid == kKXIIDGraphicsSystem) {
        *out = static_cast<cKXGraphicsSystem*>(this);
        AddRef();
        return true;
    }
    return cKXBufferW95::QueryInterface(iid, out);
}

uint32_t cKXGraphicsSystemW95::AddRef()
{
    return ++mUseCount;
}

// Stops at zero and deletes nothing, so dropping the last reference does not end the object's
// life.
uint32_t cKXGraphicsSystemW95::Release()
{
    if (mUseCount > 0)
        --mUseCount;
    return mUseCount;
}

bool cKXGraphicsSystemW95::CheckReady()
{
    // A flip chain has no separate screen surface, so a null one is no failure and the base check
    // alone decides.
    if (mScreenSurface != nullptr && !mScreenSurface->IsCreated())
        return false;
    return cKXBufferW95::CheckReady();
}

// Gives the narrower of the screen rectangle and the buffer: a buffer 800 wide on a screen
// rectangle 640 wide gives 640. A buffer width of zero means not set, and the screen's width is
// used. The max with 0 keeps an inverted rectangle from becoming a huge unsigned number.
uint32_t cKXGraphicsSystemW95::GetWidth()
{
    const uint32_t screen = static_cast<uint32_t>(std::max(mScreenRect.right - mScreenRect.left, 0));
    const uint32_t own = static_cast<uint32_t>(std::max(mRect.right, 0));
    return own == 0 ? screen : std::min(screen, own);
}

uint32_t cKXGraphicsSystemW95::GetHeight()
{
    const uint32_t screen = static_cast<uint32_t>(std::max(mScreenRect.bottom - mScreenRect.top, 0));
    const uint32_t own = static_cast<uint32_t>(std::max(mRect.bottom, 0));
    return own == 0 ? screen : std::min(screen, own);
}

// Modes other than 1 are ignored here; Close goes to the base method directly to set 0.
void cKXGraphicsSystemW95::SetRestoreMode(uint32_t mode)
{
    if (mode == 1)
        cKXBufferW95::SetRestoreMode(mode);
}

bool cKXGraphicsSystemW95::ApplyPalette()
{
    if (!IsPaletteFormat(mFormat))
        return false;
    // Marking the saved frame invalid below matters because TakeFrame compares stored pixel bytes,
    // which a new palette leaves as they were; Present would otherwise skip the frame.
    if (GetScreenSurface() == nullptr || mPalette == nullptr || mColorSurface == nullptr)
        return false;
    // The same pixels show other colours now.
    mShown.valid = false;
    return mColorSurface->SetPalette(mPalette);
}

// --- Attaching and opening ---------------------------------------------------------

bool cKXGraphicsSystemW95::AttachDisplay(cKXDisplaySystem* display)
{
    mDisplay = display;
    // The old driver reference is given back before the new display is looked at, so passing null
    // detaches the display and returns false.
    if (mDriver != nullptr) {
        mDriver->Release();
        mDriver = nullptr;
    }
    if (display == nullptr)
        return false;
    KXQuery(display, kKXIIDDisplayDriver, &mDriver);
    KXBufferStaticSetup(static_cast<cKXSystem*>(display));
    return mDriver != nullptr;
}

bool cKXGraphicsSystemW95::InExclusiveMode()
{
    return mDisplay != nullptr && mDisplay->IsFullScreen();
}

bool cKXGraphicsSystemW95::Open(uint32_t width, uint32_t height, bool flipping, cKXPixelFormat format,
                                cKXPalette* palette, uint32_t depthBits, uint32_t bufferCount, uint32_t depthCount,
                                uint32_t videoMemoryBudget)
{
    // A second Open succeeds without looking at its arguments; Close must come first for new ones
    // to count.
    if (mOpened)
        return true;
    if (mReady || width == 0 || height == 0)
        return false;
    // This can only turn video memory off. A false left by an earlier fallback stays until
    // UpdateMemoryChoice is called.
    if (mDisplay != nullptr && mDisplay->GetSystemMemory())
        mUseVideoMemory = false;
    mRect = {0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
    mScreenRect = mRect;
    mOpenWidth = width;
    mOpenHeight = height;
    mFormat = format;
    mPalette = palette;
    mFlippingRequested = flipping;
    mDisplayBufferCount = bufferCount;
    mDepthCount = depthCount;
    mVideoMemoryBudget = videoMemoryBudget;
    // Without depth buffers the depth is stored as 0, which makes SetupPrimarySurface skip the
    // attached surface. All these members must be set before CreateDisplaySurfaces, which takes no
    // arguments and reads them.
    mSecondDepth = depthCount != 0 ? depthBits : 0;
    if (!CreateDisplaySurfaces())
        return false;
    plat::PixelFormatDesc pf;
    if (!mColorSurface->GetPixelFormat(mFormat, pf))
        return false;
    mReady = true;
    mOpened = true;
    mFlippingActive = mFlippingRequested && UsesChain();
    mPresented = GetScreenSurface();
    return true;
}

bool cKXGraphicsSystemW95::Close()
{
    ReleaseDisplaySurfaces();
    // With the driver gone, AttachDisplay has to be called again before a windowed Open, because
    // the clipper needs the driver's window.
    if (mDriver != nullptr) {
        mDriver->Release();
        mDriver = nullptr;
    }
    cKXBufferW95::SetRestoreMode(0);
    mReady = false;
    mOpened = false;
    return true;
}

bool cKXGraphicsSystemW95::Resume()
{
    if (!mOpened)
        return false;
    if (mColorSurface == nullptr) {
        // Suspend gave the surfaces back (a change between full screen and a
        // window): the display needs new ones in the mode it is in now.
        if (!CreateDisplaySurfaces())
            return false;
        plat::PixelFormatDesc pf;
        if (!mColorSurface->GetPixelFormat(mFormat, pf)) {
            ReleaseDisplaySurfaces();
            return false;
        }
        // The suspend count outlives Suspend, so a display rebuilt while flipping is held off does
        // not start to flip.
        mFlippingActive = mFlippingRequested && UsesChain() && mFlipSuspendCount == 0;
        mPresented = GetScreenSurface();
        mReady = true;
        // The driver is told last, when mReady and mPresented are already set, so it finds a
        // usable display if it calls back.
        if (mDriver != nullptr)
            mDriver->OnSurfacesRestored();
        return true;
    }
    mReady = true;
    return true;
}

// mOpened and the stored opening values are left alone; Resume depends on both to rebuild the
// surfaces.
bool cKXGraphicsSystemW95::Suspend()
{
    if (!mOpened || !ReleaseDisplaySurfaces())
        return false;
    mReady = false;
    return true;
}

// --- Surfaces ----------------------------------------------------------------------

bool cKXGraphicsSystemW95::CreateDisplaySurfaces()
{
    // Both conditions are needed for the chain: full screen without flipping still uses the
    // windowed layout, only without a clipper.
    if (InExclusiveMode() && mFlippingRequested)
        return CreatePrimarySurface();
    return CreateWindowedSurfaces();
}

bool cKXGraphicsSystemW95::CreatePrimarySurface()
{
    mFlippingActive = true;
    mChain = true;
    mColorSurface = new cKXDDrawSurfacePrimary();
    if (!SetupPrimarySurface()) {
        ReleaseSurfaces();
        mChain = false;
        mFlippingActive = false;
        return false;
    }
    return true;
}

bool cKXGraphicsSystemW95::SetupPrimarySurface()
{
    cKXDDrawSurfacePrimary* chain = static_cast<cKXDDrawSurfacePrimary*>(mColorSurface);
    if (!chain->CreateChain(mFormat))
        return false;
    const cKXRect whole = WholeOf(*chain);
    // Filling on both sides of a flip clears the surface shown and the one behind it, so neither
    // starts with leftover memory.
    chain->Fill(0, &whole);
    chain->Flip();
    chain->Fill(0, &whole);
    if (mSecondDepth > 0 && !CreateAttachedSurface())
        return false;
    if (IsPaletteFormat(mFormat) && !ApplyPaletteToSurface())
        return false;
    return true;
}

bool cKXGraphicsSystemW95::CreateAttachedSurface()
{
    return MakeSecondSurface();
}

bool cKXGraphicsSystemW95::ApplyPaletteToSurface()
{
    if (mPalette == nullptr)
        return false;
    // Having no colour surface yet counts as success. Windowed setup calls this before Init has
    // made one, where it amounts to a check that a palette exists.
    if (mColorSurface == nullptr)
        return true;
    return mColorSurface->SetPalette(mPalette);
}

bool cKXGraphicsSystemW95::CreateWindowedSurfaces()
{
    mFlippingActive = false;
    mChain = false;
    return SetupWindowedSurfaces();
}

// Finds out whether the budget is free by really allocating surfaces until their sizes reach it or
// a creation fails. At 16 bits a small probe counts 8192 bytes and a large one 32768: for a budget
// of 100000 the eight small ones give 65536, and two large ones bring the sum to 131072, which is
// enough. A budget of 0 makes no probe and reports enough.
void cKXGraphicsSystemW95::ProbeVideoMemory(bool& enough)
{
    std::vector<cKXDDrawSurfaceOffscreen*> probes;
    uint64_t sum = 0;
    // A 4-bit format would divide to 0 and the sum would never grow, so at least one byte is
    // counted.
    const uint32_t bytesPerPixel = std::max<uint32_t>(mFormat.bitsPerPixel / 8, 1);
    while (sum < mVideoMemoryBudget) {
        const uint32_t side = probes.size() < kProbeSmallCount ? kProbeSmall : kProbeLarge;
        cKXDDrawSurfaceOffscreen* probe = new cKXDDrawSurfaceOffscreen();
        cKXPixelFormat format = mFormat;
        if (!probe->Create(side, side, format, kKXMemoryVideoOnly, 1)) {
            delete probe;
            break;
        }
        probes.push_back(probe);
        sum += static_cast<uint64_t>(bytesPerPixel) * side * side;
    }
    // The probes are held until the counting is over; freeing each one at once would let the same
    // memory be counted again and again.
    for (cKXDDrawSurfaceOffscreen* probe : probes) {
        probe->ReleaseSurface();
        delete probe;
    }
    enough = sum >= mVideoMemoryBudget;
}

bool cKXGraphicsSystemW95::SetupWindowedSurfaces()
{
    // Each pass that runs out of video memory starts again in system memory;
    // the second pass can no longer fall back.
    for (;;) {
        const uint32_t mode = mUseVideoMemory ? kKXMemoryVideoOnly : kKXMemorySystem;
        bool retryInSystemMemory = false;
        bool ok = false;
        // The loop body runs once; it exists so that any failed step can break out to the shared
        // cleanup below. Only steps that set retryInSystemMemory lead to another pass, and they
        // set it only when this pass asked for video memory.
        do {
            mScreenSurface = new cKXDDrawSurfaceScreen();
            if (!mScreenSurface->CreateScreen(mFormat))
                break;
            if (IsPaletteFormat(mFormat) && !ApplyPaletteToSurface())
                break;
            // In a window the clipper keeps copies inside the window's visible part; in exclusive
            // mode there is nothing to clip against.
            if (!InExclusiveMode()) {
                if (mDriver == nullptr || !mScreenSurface->AttachClipper(mDriver->GetWindow()))
                    break;
            }
            const cKXRect whole = WholeOf(*mScreenSurface);
            mScreenSurface->Fill(0, &whole);
            // Positions in this list have meaning: 0 is the screen, 1 the buffer's own surfaces, 2
            // and up the extra buffers. The last field marks who deletes: only the extras are
            // owned by the list, since the first two are freed through their own members.
            mDisplayBuffers.push_back({0, mScreenSurface, nullptr, false});

            // The buffer's own surfaces; Init takes no palette and no depth,
            // both are kept for the display.
            const uint32_t depthBits = mSecondDepth;
            cKXPalette* palette = mPalette;
            const uint32_t width = mOpenWidth;
            const uint32_t height = mOpenHeight;
            bool made = cKXBufferW95::Init(width, height, mFormat, nullptr, 0, mode, 0);
            if (!made && mode == kKXMemoryVideoOnly)
                made = cKXBufferW95::Init(width, height, mFormat, nullptr, 0, kKXMemorySystem, 0);
            mSecondDepth = depthBits;
            mPalette = palette;
            // Init marks the buffer ready; the display is ready only once open.
            mReady = false;
            if (!made)
                break;
            // If Init had to fall back to system memory, the depth and extra surfaces follow it
            // there, so that they are not asked for in video memory beside a colour surface that
            // is not.
            const uint32_t surfaceMode = mColorSurface->GetMemoryMode() == kKXMemorySystem ? kKXMemorySystem : mode;
            if (Lock(kKXLockColorFill)) {
                const cKXRect all = WholeOf(*mColorSurface);
                mColorSurface->Fill(0, &all);
                Unlock(kKXLockColorFill);
            }
            if (mDepthCount >= 1) {
                mDepthSurface = new cKXDDrawSurfaceAttached();
                if (!mDepthSurface->Create(width, height, &mSecondDepth, surfaceMode)) {
                    retryInSystemMemory = mode == kKXMemoryVideoOnly;
                    break;
                }
                mDepthSurface->SetBlitOptions(&mKey);
                mDepthSurface->SetOwner(this);
            }
            mDisplayBuffers.push_back({1, mColorSurface, mDepthSurface, false});
            bool extrasMade = true;
            for (uint32_t i = 2; i <= mDisplayBufferCount; ++i) {
                // Numbering starts at 2 because buffer 1 is the colour surface: a count of 3 makes
                // two extras and a list of four entries.
                DisplayBufferEntry entry{i, new cKXDDrawSurfaceOffscreen(), nullptr, true};
                // The entry goes into the list before its surface is created, so the cleanup also
                // finds and deletes one whose creation failed.
                mDisplayBuffers.push_back(entry);
                cKXPixelFormat format = mFormat;
                if (!entry.colour->Create(width, height, format, surfaceMode, 0)) {
                    extrasMade = false;
                    break;
                }
                const cKXRect all = WholeOf(*entry.colour);
                entry.colour->Fill(0, &all);
                if (mDepthCount >= 2) {
                    // The depth surface is stored through back() because entry is only a copy of
                    // what the list holds.
                    mDisplayBuffers.back().depth = new cKXDDrawSurfaceAttached();
                    if (!mDisplayBuffers.back().depth->Create(width, height, &mSecondDepth, surfaceMode)) {
                        extrasMade = false;
                        break;
                    }
                }
            }
            if (!extrasMade) {
                retryInSystemMemory = mode == kKXMemoryVideoOnly;
                break;
            }
            // The probe runs after the display's own surfaces exist, so the budget must be free on
            // top of them.
            if (mode == kKXMemoryVideoOnly) {
                bool enough = true;
                ProbeVideoMemory(enough);
                if (!enough) {
                    retryInSystemMemory = true;
                    break;
                }
            }
            // This reference stays valid because nothing is added to the list after this point.
            DisplayBufferEntry& first = mDisplayBuffers[1];
            if (first.colour != nullptr && first.depth != nullptr) {
                // A depth surface that cannot be attached does not fail the setup; mDepthAttached
                // stays 0 and the release then skips detaching it.
                if (first.colour->AddAttached(first.depth))
                    mDepthAttached = 1;
            }
            bool attached = true;
            for (size_t i = 2; i < mDisplayBuffers.size() && attached; ++i)
                attached = first.colour->AddAttached(mDisplayBuffers[i].colour);
            if (!attached)
                break;
            for (int32_t index = static_cast<int32_t>(mDisplayBufferCount); index >= 1; --index)
                SelectBuffer(index);
            ok = true;
        } while (false);
        if (ok)
            return true;
        // Everything the pass made is dropped and the list emptied, so the next pass can count on
        // the fixed positions again.
        ReleaseDisplaySurfaces();
        if (!retryInSystemMemory)
            return false;
        // The choice lasts beyond this call: a later Resume goes straight to system memory.
        mUseVideoMemory = false;
    }
}

// Works on a half-built display too, which the failure paths rely on. Attached surfaces are
// detached from buffer 1 while it still exists, then the extras are deleted, then the buffer's own
// surfaces, and the screen surface last.
bool cKXGraphicsSystemW95::ReleaseDisplaySurfaces()
{
    mReady = false;
    bool result = true;
    if (mDisplayBuffers.size() > 1) {
        DisplayBufferEntry& first = mDisplayBuffers[1];
        if (mDepthAttached != 0 && first.colour != nullptr && first.depth != nullptr)
            first.colour->DeleteAttached(first.depth);
        // Walks from the last entry down to 2 and leaves out 0 and 1: with four entries it visits
        // 3 and then 2.
        for (size_t i = mDisplayBuffers.size(); i-- > 2;) {
            DisplayBufferEntry& entry = mDisplayBuffers[i];
            if (first.colour != nullptr && entry.colour != nullptr && entry.colour->IsCreated())
                first.colour->DeleteAttached(entry.colour);
            if (entry.owned) {
                if (entry.colour != nullptr) {
                    entry.colour->ReleaseSurface();
                    delete entry.colour;
                }
                if (entry.depth != nullptr) {
                    entry.depth->ReleaseSurface();
                    delete entry.depth;
                }
            }
        }
    }
    mDepthAttached = 0;
    // The list still points at the colour and screen surfaces, so it is emptied before they are
    // freed.
    mDisplayBuffers.clear();
    ReleaseSurfaces();
    mColorLockFlags = 0;
    mDepthLockFlags = 0;
    mLockCount = 0;
    if (mScreenSurface != nullptr) {
        // Only the screen surface's release decides the return value; a flip chain has none and
        // gives true.
        result = mScreenSurface->ReleaseSurface() && result;
        delete mScreenSurface;
        mScreenSurface = nullptr;
    }
    mPresented = nullptr;
    mChain = false;
    mFlippingActive = false;
    // An empty record is not valid, so the first Present after a rebuild shows its frame whatever
    // the pixels are.
    mShown = ShownFrame();
    return result;
}

bool cKXGraphicsSystemW95::CreateSurface(cKXDDrawSurfaceOffscreen* surface, uint32_t width, uint32_t height,
                                         cKXPixelFormat& format, uint32_t memoryMode, bool front)
{
    if (surface == nullptr)
        return false;
    plat::SurfaceDesc desc;
    desc.width = width;
    desc.height = height;
    // The flags name the description fields that are filled in; the pixel format goes to
    // CreateDescribed separately.
    desc.flags = plat::kSdCaps | plat::kSdHeight | plat::kSdWidth;
    desc.caps = plat::kCaps3DDevice | plat::kCapsFlip | (front ? plat::kCapsFrontBuffer : plat::kCapsBackBuffer);
    return surface->CreateDescribed(desc, format, memoryMode);
}

// --- Showing frames ------------------------------------------------------------------

bool cKXGraphicsSystemW95::Present()
{
    // A frozen display reports success without showing. TakeFrame is not reached, so changes made
    // meanwhile are still noticed once the count is back at 0.
    if (mFreezeCount > 0)
        return true;
    if (mPresented == nullptr || mColorSurface == nullptr)
        return false;
    // A frame like the one on the screen is not shown again: an idle
    // program then neither copies nor uploads, and its loop may sleep.
    if (!TakeFrame()) {
        plat::NoteFrameShown(false);
        return true;
    }
    bool shown;
    // While flipping is suspended the chain stays in place but its content is copied to the front,
    // so the surfaces do not trade roles. Without a chain the colour surface is copied onto the
    // screen surface.
    if (mFlippingActive)
        shown = mPresented->Flip();
    else if (UsesChain() && mFlipSuspendCount > 0)
        shown = static_cast<cKXDDrawSurfacePrimary*>(mPresented)->BlitFront(&mRect, &mScreenRect, true);
    else
        shown = mPresented->BlitFrom(mColorSurface, &mRect, &mScreenRect);
    // A failed show leaves the record invalid, so the next Present tries again even with the same
    // pixels.
    mShown.valid = shown;
    // TakeFrame only compares the generation, so it has to be recorded here; otherwise every later
    // frame would count as changed after the first difference.
    mShown.generation = plat::GetPrimaryGeneration();
    // The window system shows the new frame now, not at the next input.
    plat::NoteFrameShown(true);
    return shown;
}

// Tells whether the frame must be shown and brings the saved copy up to date in the same pass.
// When the surface cannot be read it answers true, leaving Present to try.
bool cKXGraphicsSystemW95::TakeFrame()
{
    // This must be worked out before the fields below are overwritten. Comparing the rectangles
    // also catches a change of shape that keeps the byte count, such as 320 by 200 to 200 by 320.
    bool changed = !mShown.valid || mShown.generation != plat::GetPrimaryGeneration() ||
                   mShown.presented != mPresented || mShown.flipping != mFlippingActive ||
                   mShown.flipSuspended != (mFlipSuspendCount > 0) || mShown.rect != mRect ||
                   mShown.screenRect != mScreenRect;
    mShown.presented = mPresented;
    mShown.flipping = mFlippingActive;
    mShown.flipSuspended = mFlipSuspendCount > 0;
    mShown.rect = mRect;
    mShown.screenRect = mScreenRect;
    plat::Surface* surface = mColorSurface->GetSurface();
    plat::SurfaceDesc desc;
    const int32_t width = mRect.right - mRect.left;
    const int32_t height = mRect.bottom - mRect.top;
    if (surface == nullptr || width <= 0 || height <= 0) {
        mShown.valid = false;
        return true;
    }
    const plat::Rect area{mRect.left, mRect.top, mRect.right, mRect.bottom};
    if (surface->Lock(&area, &desc, plat::kLockReadOnly | plat::kLockWait) != plat::kDDOk) {
        // Busy or lost: showing it finds out what is wrong.
        mShown.valid = false;
        return true;
    }
    // Rounds up to whole bytes for formats under 8 bits: 5 pixels of 4 bits are 20 bits and take 3
    // bytes.
    const size_t rowBytes = (static_cast<size_t>(width) * desc.pixelFormat.rgbBitCount + 7) / 8;
    if (rowBytes == 0) {
        surface->Unlock(nullptr);
        mShown.valid = false;
        return true;
    }
    const size_t bytes = rowBytes * static_cast<size_t>(height);
    if (mShown.pixels.size() != bytes) {
        mShown.pixels.assign(bytes, 0);
        changed = true;
    }
    const uint8_t* row = static_cast<const uint8_t*>(desc.surface);
    uint8_t* copy = mShown.pixels.data();
    // The surface advances by its pitch and the copy by rowBytes, so padding at the end of a row
    // is neither compared nor stored.
    for (int32_t y = 0; y < height; ++y, row += desc.pitch, copy += rowBytes) {
        // After the first differing row the rest are copied without comparing. If row 10 of 480
        // differs, rows 0 to 9 are already equal and 10 to 479 are copied, so the saved frame is
        // complete.
        if (changed || std::memcmp(copy, row, rowBytes) != 0) {
            std::memcpy(copy, row, rowBytes);
            changed = true;
        }
    }
    surface->Unlock(nullptr);
    return changed;
}

// Counts nested requests to hold off flipping, which resumes only at 0. A surplus release is
// clamped, so it cannot cancel a later suspend. Before the display is ready the call changes
// nothing and returns the present count.
int32_t cKXGraphicsSystemW95::AddFlipSuspend(int32_t delta)
{
    if (!mReady)
        return mFlipSuspendCount;
    mFlipSuspendCount = std::max(mFlipSuspendCount + delta, 0);
    mFlippingActive = mFlippingRequested && UsesChain() && mFlipSuspendCount == 0;
    mPresented = GetScreenSurface();
    return mFlipSuspendCount;
}

int32_t cKXGraphicsSystemW95::AddFreeze(int32_t delta)
{
    // Freezes nest: after +1, +1 and -1 the count is 1 and Present still shows nothing.
    mFreezeCount = std::max(mFreezeCount + delta, 0);
    return mFreezeCount;
}

bool cKXGraphicsSystemW95::SelectBuffer(int32_t)
{
    // One display buffer is drawn and shown; extra buffers are kept for
    // callers that draw into them directly.
    return true;
}

// Can allow video memory again after a fallback turned it off. Existing surfaces stay where they
// are; the choice is read the next time the windowed surfaces are made.
bool cKXGraphicsSystemW95::UpdateMemoryChoice()
{
    mUseVideoMemory = !(mDisplay != nullptr && mDisplay->GetSystemMemory());
    return mUseVideoMemory;
}

bool cKXGraphicsSystemW95::LockFront(uint32_t flags)
{
    if (!UsesChain())
        return Lock(flags);
    cKXDDrawSurfacePrimary* chain = static_cast<cKXDDrawSurfacePrimary*>(mColorSurface);
    // The front lock is booked in mColorLockFlags, the same flags UnlockFront gives back from, so
    // each successful LockFront needs its UnlockFront before the display changes layout.
    return TakeLock(mColorLockFlags, mColorLockFlags, flags, [&] { return chain->LockFront(); });
}

bool cKXGraphicsSystemW95::UnlockFront(uint32_t flags)
{
    if (!UsesChain())
        return Unlock(flags);
    cKXDDrawSurfacePrimary* chain = static_cast<cKXDDrawSurfacePrimary*>(mColorSurface);
    return GiveLock(mColorLockFlags, flags, [&] { return chain->UnlockFront(); });
}

cKXRect* cKXGraphicsSystemW95::GetScreenRect(cKXRect* out)
{
    if (out != nullptr)
        *out = mScreenRect;
    return out;
}

// Nothing is redrawn here; the next Present sees that the rectangle differs from the recorded one
// and shows the frame even if its pixels are the same.
bool cKXGraphicsSystemW95::SetScreenRect(const cKXRect& rect)
{
    mScreenRect = rect;
    return true;
}

// Moves a rectangle from buffer to screen coordinates in place: with the screen rectangle at left
// 100, top 50, a rectangle of 0, 0, 10, 10 becomes 100, 50, 110, 60.
void cKXGraphicsSystemW95::OffsetRect(cKXRect* rect)
{
    if (rect == nullptr)
        return;
    rect->left += mScreenRect.left;
    rect->right += mScreenRect.left;
    rect->top += mScreenRect.top;
    rect->bottom += mScreenRect.top;
}

// The point is two consecutive integers, x and then y.
void cKXGraphicsSystemW95::OffsetPoint(int32_t* point)
{
    if (point == nullptr)
        return;
    point[0] += mScreenRect.left;
    point[1] += mScreenRect.top;
}

cKXDDrawSurfaceOffscreen* cKXGraphicsSystemW95::GetScreenSurface()
{
    // The flip chain is its own screen; without one the screen surface is.
    if (UsesChain())
        return mColorSurface;
    return mScreenSurface;
}

bool cKXGraphicsSystemW95::FlipToGDISurface()
{
    plat::DirectDraw* dd = mDriver != nullptr ? mDriver->GetDirectDraw() : nullptr;
    // With no driver or no DirectDraw object there is nothing to flip, and that counts as success.
    if (dd != nullptr) {
        const plat::DDResult result = dd->FlipToGDISurface();
        if (result != plat::kDDOk) {
            cKXDXResult check(result);
            check.Report();
            return false;
        }
        plat::InvalidateRect(0, nullptr, false);
    }
    return true;
}

bool cKXGraphicsSystemW95::SaveScreenshot(const std::string& hostPath)
{
    if (mColorSurface == nullptr)
        return false;
    // With a chain the picture comes from the front surface, the one on show. Otherwise it comes
    // from the colour surface, which may hold drawing that Present has not yet copied to the
    // screen.
    plat::Surface* surface = UsesChain() ? static_cast<cKXDDrawSurfacePrimary*>(mColorSurface)->GetFront()
                                         : mColorSurface->GetSurface();
    const plat::Rect area{mRect.left, mRect.top, mRect.right, mRect.bottom};
    return plat::SaveSurfaceAsBmp(surface, hostPath, &area);
}
