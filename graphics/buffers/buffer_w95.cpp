/*
 * Gives a pixel buffer its life cycle, locks, colour key and restore store, on top of a colour
 * surface and an optional attached depth surface. A constructor that finds the module not set up
 * runs the set-up, which fetches the display driver and fills the state and settings shared by the
 * buffers. Init records what was asked for and builds the surfaces from it; Shutdown drops
 * surfaces, locks and restore store, after which Init can run again. The restore mode and the
 * surfaces depend on each other, so the order of calls in SetupSurfaces, SetRestoreMode and
 * Shutdown matters.
 */
#include "graphics/buffers/buffer_w95.h"

#include "foundation/com/display_driver.h"
#include "graphics/display/display_system.h"
#include "foundation/com/service_accessors.h"
#include "foundation/text/string_object.h"
#include "graphics/blend/palette.h"
#include "platform/temp_file.h"

namespace {

// The state is built at the first call, so a buffer constructed during another file's static
// initialisation still finds it. This is the writable access; KXBufferModuleState gives the same
// object as const.
cKXBufferModuleState& ModuleState()
{
    static cKXBufferModuleState state;
    return state;
}

// Rounds up to a multiple of 4: 13 becomes 16, and 16 stays 16.
uint32_t RoundedWidth(uint32_t width)
{
    return (width + 3u) & ~3u;
}

}  // namespace

const cKXBufferModuleState& KXBufferModuleState()
{
    return ModuleState();
}

void KXBufferStaticSetup(cKXInterface* display)
{
    cKXBufferModuleState& state = ModuleState();
    cKXDDrawSettings& settings = KXDDrawSettings();
    void* p = nullptr;
    bool found;
    if (display != nullptr)
        found = display->QueryInterface(kKXIIDDisplayDriver, &p);
    else
        found = KXGetSystemService(kKXSIDDisplaySystem, kKXIIDDisplayDriver, &p);
    if (!found || p == nullptr)
        return;
    cKXDisplayDriver* driver = static_cast<cKXDisplayDriver*>(p);
    // Kept without a reference: the display system outlives the buffers.
    driver->Release();
    settings.driver = driver;
    // Must be set before the probe below is made: its constructor calls this function again while
    // setupDone is false, and that would recurse without end.
    state.setupDone = true;

    // The display interface holds the option (its switch "v" with "SysRAM").
    cKXDisplayInterface* displaySystem = driver->GetDisplaySystem();
    state.systemMemoryOption = displaySystem != nullptr && displaySystem->GetSystemMemory();
    settings.systemMemoryOnly = state.systemMemoryOption;

    // A small buffer in the display's own layout tells which layout that is.
    cKXBufferW95* probe = new cKXBufferW95();
    // This value stands if the probe's Init fails, and the switch below then takes its default
    // branch with 555.
    cKXPixelFormat format(kKXPixelFormat555, 16);
    if (probe->Init(16, 16, cKXPixelFormat(kKXPixelFormatDisplay16), nullptr, 0, kKXMemoryVideo, 0))
        probe->GetPixelFormat(&format);
    // No reference was added here, and Release deletes an uncounted buffer at once.
    probe->Release();
    switch (format.code) {
    case kKXPixelFormat655:
    case kKXPixelFormat565:
    case kKXPixelFormat556:
        state.blendFormat = format.code;
        break;
    default:
        state.blendFormat = kKXPixelFormat555;
        break;
    }

    settings.fillEffects = plat::BltFx();
    settings.fillEffects.size = 100;

    const plat::DriverCaps* caps = driver->GetDriverCaps();
    // Missing caps count as no depth blits. SetBlitFlags and ClearBlitFlags then change the key
    // record alone and leave the surfaces as they are.
    settings.noDepthBlits = caps == nullptr || (caps->caps & plat::kDCapsZBlts) == 0;
    // Locks here always take the plain waiting form.
    settings.windowsNT = true;
    settings.secondaryDriver = driver->IsSecondaryDriver();
}

// Puts setupDone back to false along with the rest, so the next buffer constructed runs the whole
// set-up again.
void KXBufferResetStaticSetup()
{
    ModuleState() = cKXBufferModuleState();
    KXDDrawSettings() = cKXDDrawSettings();
}

// On failure out keeps its old value.
bool MakeBufferTempFileName(cWQString& out)
{
    const std::string path = plat::CreateUniqueTempFile("KXB_");
    if (path.empty())
        return false;
    out = cWQString(path);
    return true;
}

// --- Life ----------------------------------------------------------------------

cKXBufferW95::cKXBufferW95()
{
    if (!ModuleState().setupDone)
        KXBufferStaticSetup(nullptr);
}

// Inside a destructor virtual calls stop at this class, so Shutdown runs the ReleaseSurfaces of
// this class even if a derived class overrides it.
cKXBufferW95::~cKXBufferW95()
{
    Shutdown();
}

// The casts matter: with two base classes, the surfaces interface lies at another address than the
// buffer. An unknown id returns false, leaves *out alone and adds no reference.
bool cKXBufferW95::QueryInterface(KXIID iid, void** out)
{
    if (out == nullptr)
        return false;
    if (iid == kKXIIDUnknown)
        *out = static_cast<cKXInterface*>(static_cast<cKXBuffer*>(this));
    else if (iid == kKXIIDBuffer)
        *out = static_cast<cKXBuffer*>(this);
    else if (iid == kKXIIDBufferSurfaces)
        *out = static_cast<cKXBufferSurfaces*>(this);
    else
        return false;
    AddRef();
    return true;
}

uint32_t cKXBufferW95::AddRef()
{
    mCounted = true;
    return ++mUseCount;
}

// The count starts at 0 and the creator's own hold is not in it. After new and one AddRef the
// count is 1, so a single Release deletes the buffer; after two AddRefs the first Release returns
// 1 and the second deletes.
uint32_t cKXBufferW95::Release()
{
    if (!mCounted || mUseCount <= 1) {
        mUseCount = 0;
        delete this;
        return 0;
    }
    return --mUseCount;
}

// Refuses a buffer that is already ready and an empty size. The fields are stored first because
// SetupSurfaces and CreateSecondSurface read them rather than taking arguments. The palette is
// kept as a plain pointer with no reference added, so the caller must keep it alive.
bool cKXBufferW95::Init(uint32_t width, uint32_t height, cKXPixelFormat format, cKXPalette* palette,
                        uint32_t secondDepth, uint32_t memoryKind, uint8_t texture)
{
    if (mReady || width == 0 || height == 0)
        return false;
    mRect = {0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
    mFormat = format;
    mPalette = palette;
    mSecondDepth = secondDepth;
    mMemoryKind = memoryKind;
    mTexture = texture;
    if (!CreateSurfaces()) {
        // The restore-mode set-up may have asked CheckReady on the way.
        mReady = false;
        return false;
    }
    mReady = true;
    return true;
}

bool cKXBufferW95::CreateSurfaces()
{
    // The member is set before the set-up because SetRestoreMode and CreateSecondSurface, both
    // called from there, work through mColorSurface.
    mColorSurface = new cKXDDrawSurfaceOffscreen();
    if (!SetupSurfaces()) {
        delete mColorSurface;
        mColorSurface = nullptr;
        return false;
    }
    return true;
}

bool cKXBufferW95::SetupSurfaces()
{
    const uint32_t width = static_cast<uint32_t>(mRect.right);
    const uint32_t height = static_cast<uint32_t>(mRect.bottom);
    if (!mColorSurface->Create(width, height, mFormat, mMemoryKind, mTexture))
        return false;
    mColorSurface->SetBlitOptions(&mKey);
    // Goes by the mode the surface reports, not by the requested mMemoryKind.
    if (mColorSurface->GetMemoryMode() != kKXMemorySystem) {
        if (mRestoreMode != 0) {
            // The store must match the new surface.
            const uint32_t mode = mRestoreMode;
            // SetRestoreMode returns early when the mode does not change, so going through 0 is
            // what forces the old store out and a new one to be made.
            SetRestoreMode(0);
            SetRestoreMode(mode);
        }
        mColorSurface->SetOwner(this);
    } else {
        SetRestoreMode(0);
        // Has to follow SetRestoreMode, which makes this buffer the owner whenever it changes the
        // mode.
        mColorSurface->SetOwner(nullptr);
    }
    // Only the 4-bit and 8-bit formats hand the palette on; with other formats it is just
    // remembered.
    if ((mFormat.code == kKXPixelFormat4Bit || mFormat.code == kKXPixelFormat8Bit) && mPalette != nullptr)
        mColorSurface->SetPalette(mPalette);
    if (mSecondDepth > 0) {
        // A failed depth surface fails the whole set-up, and CreateSurfaces then deletes the
        // colour surface too.
        if (!MakeSecondSurface())
            return false;
        mDepthSurface->SetBlitOptions(&mKey);
        mDepthSurface->SetOwner(this);
    }
    return true;
}

bool cKXBufferW95::MakeSecondSurface()
{
    mDepthSurface = new cKXDDrawSurfaceAttached();
    if (!CreateSecondSurface()) {
        delete mDepthSurface;
        mDepthSurface = nullptr;
        return false;
    }
    return true;
}

// The depth surface follows the place the colour surface really got: local video memory asks for
// video only, anything else for system memory. If attaching fails, MakeSecondSurface deletes the
// new surface.
bool cKXBufferW95::CreateSecondSurface()
{
    const uint32_t mode = mColorSurface->IsInLocalVideoMemory() ? kKXMemoryVideoOnly : kKXMemorySystem;
    if (!mDepthSurface->Create(static_cast<uint32_t>(mRect.right), static_cast<uint32_t>(mRect.bottom),
                               &mSecondDepth, mode))
        return false;
    return mColorSurface->AddAttached(mDepthSurface);
}

// The depth surface is attached to the colour surface, so it goes first. Both pointers end up
// null, and a second call finds nothing to do.
bool cKXBufferW95::ReleaseSurfaces()
{
    if (mDepthSurface != nullptr) {
        mDepthSurface->ReleaseSurface();
        delete mDepthSurface;
        mDepthSurface = nullptr;
    }
    if (mColorSurface != nullptr) {
        mColorSurface->ReleaseSurface();
        delete mColorSurface;
        mColorSurface = nullptr;
    }
    return true;
}

bool cKXBufferW95::Shutdown()
{
    ReleaseSurfaces();
    // With the colour surface gone, CheckReady fails inside this call, so the old store is
    // released and no new one is made.
    SetRestoreMode(0);
    mReady = false;
    // The locks went with the surfaces.
    mColorLockFlags = 0;
    mDepthLockFlags = 0;
    mLockCount = 0;
    return true;
}

bool cKXBufferW95::Free()
{
    return Shutdown();
}

// --- Locks ---------------------------------------------------------------------

bool cKXBufferW95::Lock(uint32_t flags)
{
    // Without a colour surface a pixel-memory lock fails, while other locks need no surface and
    // are only recorded.
    return TakeLock(mColorLockFlags, mColorLockFlags, flags,
                    [&] { return mColorSurface != nullptr && mColorSurface->Lock(); });
}

bool cKXBufferW95::Unlock(uint32_t flags)
{
    // Flags are a set, not counted one by one: after two locks with the same flag, one unlock
    // clears the flag but leaves the count at 1.
    return GiveLock(mColorLockFlags, flags, [&] { return mColorSurface != nullptr && mColorSurface->Unlock(); });
}

// The count is shared by both surfaces, so a depth lock also makes this true. IsSecondLocked looks
// at the depth flags alone.
bool cKXBufferW95::IsLocked()
{
    return mLockCount != 0;
}

bool cKXBufferW95::LockSecond(uint32_t flags)
{
    // Passing both flag sets as held means a lock without pixel memory is refused while the pixel
    // memory of either surface is locked. Lock tests the colour flags only.
    return TakeLock(mDepthLockFlags, mDepthLockFlags | mColorLockFlags, flags,
                    [&] { return mDepthSurface != nullptr && mDepthSurface->Lock(); });
}

bool cKXBufferW95::UnlockSecond(uint32_t flags)
{
    return GiveLock(mDepthLockFlags, flags, [&] { return mDepthSurface != nullptr && mDepthSurface->Unlock(); });
}

bool cKXBufferW95::IsSecondLocked()
{
    return mDepthLockFlags != 0;
}

// Also rewrites mReady, so asking can change whether Init accepts the buffer. A missing depth
// surface does not count against it; one that exists but is not created does.
bool cKXBufferW95::CheckReady()
{
    // A buffer without a colour surface is not ready.
    bool ready = mColorSurface != nullptr && mColorSurface->IsCreated();
    if (mDepthSurface != nullptr && !mDepthSurface->IsCreated())
        ready = false;
    mReady = ready;
    return ready;
}

// --- Size and format -------------------------------------------------------------

uint32_t cKXBufferW95::GetWidth()
{
    return static_cast<uint32_t>(mRect.right);
}

uint32_t cKXBufferW95::GetHeight()
{
    return static_cast<uint32_t>(mRect.bottom);
}

void cKXBufferW95::GetRect(cKXRect* out)
{
    if (out != nullptr)
        *out = mRect;
}

const cKXRect* cKXBufferW95::GetRectPtr()
{
    return &mRect;
}

// Computed from the size, not from the surface pitch. A 13 x 10 buffer with 16-bit colour and
// 16-bit depth counts 16 * 2 * 10 = 320 bytes for each surface, 640 together.
uint32_t cKXBufferW95::GetMemorySize()
{
    const uint32_t width = RoundedWidth(GetWidth());
    const uint32_t height = GetHeight();
    uint32_t size = 0;
    if (mColorSurface != nullptr)
        size += width * (mFormat.bitsPerPixel / 8) * height;
    if (mDepthSurface != nullptr)
        size += width * (mSecondDepth / 8) * height;
    return size;
}

cKXPixelFormat* cKXBufferW95::GetPixelFormat(cKXPixelFormat* out)
{
    if (out != nullptr)
        *out = mFormat;
    return out;
}

cKXPixelFormat* cKXBufferW95::GetPixelFormatOut(cKXPixelFormat* out)
{
    return GetPixelFormat(out);
}

cKXPalette* cKXBufferW95::GetPalette()
{
    return mPalette;
}

// Only swaps the pointer and touches no reference counts. The surface sees the new palette once
// ApplyPalette is called.
cKXPalette* cKXBufferW95::SetPalette(cKXPalette* palette)
{
    cKXPalette* previous = mPalette;
    mPalette = palette;
    return previous;
}

uint32_t cKXBufferW95::GetBitsPerPixel()
{
    return mFormat.bitsPerPixel;
}

uint32_t cKXBufferW95::GetBytesPerPixel()
{
    return mFormat.bitsPerPixel / 8;
}

// A missing surface does not count against the answer, so a buffer with no surfaces gives true.
bool cKXBufferW95::GetSurfaceMemoryFlag()
{
    if (mColorSurface != nullptr && !mColorSurface->IsInLocalVideoMemory())
        return false;
    if (mDepthSurface != nullptr && !mDepthSurface->IsInLocalVideoMemory())
        return false;
    return true;
}

uint8_t cKXBufferW95::IsTextureSurface()
{
    return mTexture;
}

uint32_t* cKXBufferW95::GetSecondDepth(uint32_t* out)
{
    if (out != nullptr)
        *out = mSecondDepth;
    return out;
}

// Answers from the depth given to Init, not from the surface itself, so it stays true after
// Shutdown.
bool cKXBufferW95::HasSecondSurface()
{
    return mSecondDepth > 0;
}

bool cKXBufferW95::ApplyPalette()
{
    if ((mFormat.code != kKXPixelFormat4Bit && mFormat.code != kKXPixelFormat8Bit) || mPalette == nullptr ||
        mColorSurface == nullptr)
        return false;
    return mColorSurface->SetPalette(mPalette);
}

// --- Colour key ------------------------------------------------------------------

void cKXBufferW95::SetColorKey(uint32_t value)
{
    mKey.low = value;
    mKey.flags |= kKXColorKeyKeyed;
    // With automatic depth, changing the key also resets the depth constant to 0.
    if (mKey.flags & kKXColorKeyAutoDepth) {
        mKey.flags |= kKXColorKeyDepthConstant;
        mKey.high = 0;
    }
    // Goes through SetColorKeyRecord because that passes the record to both surfaces. The copy
    // keeps its source apart from mKey, which it overwrites.
    const cKXColorKeyRecord record = mKey;
    SetColorKeyRecord(&record);
}

bool cKXBufferW95::IsColorKeyed()
{
    return (mKey.flags & kKXColorKeyKeyed) != 0;
}

bool cKXBufferW95::GetColorKeyValue(uint32_t* out)
{
    if (!IsColorKeyed() || out == nullptr)
        return false;
    *out = mKey.low;
    return true;
}

// The low value stays in the record; GetColorKeyValue refuses it because the keyed flag is gone.
void cKXBufferW95::ClearColorKey()
{
    mKey.flags &= ~kKXColorKeyKeyed;
    if (mKey.flags & kKXColorKeyAutoDepth) {
        mKey.flags |= kKXColorKeyDepthConstant;
        mKey.high = 0;
    }
    const cKXColorKeyRecord record = mKey;
    SetColorKeyRecord(&record);
}

// Replaces the whole record, flags included, so flags added earlier by SetBlitFlags are lost
// unless the new record carries them.
void cKXBufferW95::SetColorKeyRecord(const cKXColorKeyRecord* record)
{
    if (record == nullptr)
        return;
    mKey = *record;
    if (mColorSurface != nullptr)
        mColorSurface->SetBlitOptions(&mKey);
    if (mDepthSurface != nullptr)
        mDepthSurface->SetBlitOptions(&mKey);
}

void cKXBufferW95::SetBlitFlags(uint32_t flags)
{
    mKey.flags |= flags;
    if (KXDDrawSettings().noDepthBlits)
        return;
    // If both compare bits are set, 4 wins over 2; with neither, the code is 8.
    const uint32_t code = (flags & kKXColorKeyDepthCompare4) ? 4 : (flags & kKXColorKeyDepthCompare2) ? 2 : 8;
    // The casts give both pointers one common type, which the braced list needs.
    for (cKXDDrawSurface* surface : {static_cast<cKXDDrawSurface*>(mColorSurface),
                                     static_cast<cKXDDrawSurface*>(mDepthSurface)}) {
        if (surface == nullptr)
            continue;
        surface->SetBlitFlags(surface->GetBlitFlags() | plat::kBltZBuffer);
        surface->GetBlitEffects().zBufferOpCode = code;
    }
}

// Undoes SetBlitFlags: removes all depth bits from the record and, where depth blits exist, the
// depth flag and compare code from each surface.
void cKXBufferW95::ClearBlitFlags()
{
    mKey.flags &= ~kKXColorKeyDepthMask;
    if (KXDDrawSettings().noDepthBlits)
        return;
    for (cKXDDrawSurface* surface : {static_cast<cKXDDrawSurface*>(mColorSurface),
                                     static_cast<cKXDDrawSurface*>(mDepthSurface)}) {
        if (surface == nullptr)
            continue;
        surface->SetBlitFlags(surface->GetBlitFlags() & ~plat::kBltZBuffer);
        surface->GetBlitEffects().zBufferOpCode = 0;
    }
}

// Gives the live record, not a copy. Changes made through it do not call SetBlitOptions on the
// surfaces, as SetColorKeyRecord does.
cKXColorKeyRecord* cKXBufferW95::GetColorKeyPtr()
{
    return &mKey;
}

void cKXBufferW95::GetColorKeyRecord(cKXColorKeyRecord* out)
{
    if (out != nullptr)
        *out = mKey;
}

// --- Pixel memory ----------------------------------------------------------------

void* cKXBufferW95::GetBits()
{
    return mColorSurface != nullptr ? mColorSurface->GetBits() : nullptr;
}

uint32_t cKXBufferW95::GetPitch()
{
    return mColorSurface != nullptr ? static_cast<uint32_t>(mColorSurface->GetPitch()) : 0;
}

void* cKXBufferW95::GetSecondBits()
{
    return mDepthSurface != nullptr ? mDepthSurface->GetBits() : nullptr;
}

uint32_t cKXBufferW95::GetSecondPitch()
{
    return mDepthSurface != nullptr ? static_cast<uint32_t>(mDepthSurface->GetPitch()) : 0;
}

// --- Restore modes ---------------------------------------------------------------

void cKXBufferW95::ReleaseRestoreStore()
{
    // The mode tells which store is owned, so mRestoreMode must still hold the old mode here.
    if (mRestoreMode == 2 && mRestoreCopy != nullptr)
        mRestoreCopy->Release();
    if (mRestoreMode == 3 && mRestoreFile != nullptr) {
        // The file is ours: it goes with its name.
        plat::DeleteTempFile(mRestoreFile->Std());
        delete mRestoreFile;
    }
    mRestoreFunction = nullptr;
    mRestoreContext = 0;
    mRestoreCopy = nullptr;
    mRestoreFile = nullptr;
    mRestoreValue = 0;
}

void cKXBufferW95::SetRestoreMode(uint32_t mode)
{
    if (mode == kKXRestoreModeDefault)
        mode = 0;
    // A surface in system memory is never lost.
    if (mode != 0 && mColorSurface != nullptr && mColorSurface->IsCreated() &&
        mColorSurface->GetMemoryMode() == kKXMemorySystem)
        mode = 0;
    // Asking for the current mode keeps the existing store and callback.
    if (mode == mRestoreMode)
        return;
    ReleaseRestoreStore();
    // A buffer that is not ready only records the mode. SetupSurfaces makes the store later, once
    // there is a surface to match.
    if (CheckReady()) {
        if (mode == 2) {
            cKXBuffer* copy = nullptr;
            // A store that cannot be made is not reported: the mode is set all the same, and in
            // mode 2 CopyViaRestoreBuffer then returns false for lack of a copy.
            if (CreateCompatible(&copy, kKXMemorySystem))
                mRestoreCopy = copy;
        } else if (mode == 3) {
            cWQString* name = new cWQString();
            if (MakeBufferTempFileName(*name))
                mRestoreFile = name;
            else
                delete name;
        }
    }
    mRestoreMode = mode;
    if (mColorSurface != nullptr)
        mColorSurface->SetOwner(this);
}

void cKXBufferW95::SetRestoreCallback(KXBufferRestoreCallback function, uintptr_t context, uint32_t value)
{
    // The mode comes first because changing it clears the function, context and value. For a
    // surface in system memory the mode ends up as 0, so the callback is stored but
    // RestoreContents does not call it.
    if (mRestoreMode != 1)
        SetRestoreMode(1);
    mRestoreFunction = function;
    mRestoreContext = context;
    mRestoreValue = value;
}

bool cKXBufferW95::CopyViaRestoreBuffer(bool save)
{
    cKXBuffer* copy = mRestoreCopy;
    if (copy == nullptr)
        return false;
    // Saving writes this buffer into the copy, and restoring goes the other way. Only the buffer
    // written to is locked here, and mRect serves both sides because the copy has the same size.
    cKXBuffer* target = save ? copy : static_cast<cKXBuffer*>(this);
    cKXBuffer* source = save ? static_cast<cKXBuffer*>(this) : copy;
    if (!target->Lock(kKXLockBlit))
        return false;
    const bool result = target->BlitUnclipped(source, &mRect, &mRect);
    target->Unlock(kKXLockBlit);
    return result;
}

bool cKXBufferW95::SaveContents()
{
    switch (mRestoreMode) {
    case 2:
        return CopyViaRestoreBuffer(true);
    case 3:
        return false;
    // Modes 0 and 1 keep no pixels, so there is nothing to save and that counts as success.
    default:
        return true;
    }
}

bool cKXBufferW95::RestoreContents()
{
    switch (mRestoreMode) {
    case 1:
        // Mode 1 without a function counts as success; otherwise any result but 0 from the
        // callback does.
        return mRestoreFunction != nullptr ? mRestoreFunction(mRestoreContext, mRestoreValue) != 0 : true;
    case 2:
        return CopyViaRestoreBuffer(false);
    case 3:
        return false;
    default:
        return true;
    }
}
