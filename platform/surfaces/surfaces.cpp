/*
 * Implements an in-memory imitation of the DirectDraw surface interfaces, in which video memory,
 * display modes and page flips are plain heap buffers and counters. A single Machine record holds
 * the configuration, the current mode, the exclusive owner, the set of live surfaces and the bytes
 * used per memory pool. DirectDrawCreate yields a DirectDraw, its CreateSurface checks a
 * description against that record and charges the pool, and the Surface destructor gives the
 * charge back. Locks, blits and flips then work directly on the pixel buffers and raise a
 * generation counter when the visible picture may have changed. A mode change marks video-memory
 * surfaces lost, and they refuse locks, blits and flips until Restore is called.
 */
#include "platform/surfaces/surfaces.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <thread>

#include "platform/host/message_queue.h"
#include "platform/surfaces/surface_data.h"

namespace plat {
namespace {

struct DisplayModeEntry {
    uint32_t width;
    uint32_t height;
    uint32_t bits;
};
// The modes that EnumDisplayModes lists and SetDisplayMode accepts. The desktop mode comes from
// the configuration instead and need not appear here.
constexpr DisplayModeEntry kModes[] = {
    {640, 480, 16}, {640, 480, 32}, {800, 600, 16}, {800, 600, 32}, {1024, 768, 16}, {1024, 768, 32},
};

// Bounds the size arithmetic in CreateSurface: at 32 bits the largest pitch is 16384 * 4 = 65536
// bytes, and 16384 such rows make 1 GiB, so the pitch stays well within 32 bits.
constexpr uint32_t kMaxSide = 16384;
// What a lost surface's pixels become.
constexpr uint8_t kLostPattern = 0xA5;

// State shared by every DirectDraw object in the process. The pointers in it carry no references:
// ~Surface removes itself from the live set, and ~DirectDraw clears exclusiveOwner if it is the
// one named there.
struct Machine {
    SurfaceMachine config;
    DisplayModeEntry mode{1024, 768, 16};
    DirectDraw* exclusiveOwner = nullptr;
    uintptr_t exclusiveWindow = 0;
    bool restoreRefused = false;
    // True while a front or single primary surface lives. The back page of a chain has its own
    // primary flag set but does not count here.
    bool primaryExists = false;
    uint64_t usedLocal = 0;
    uint64_t usedNonLocal = 0;
    uint64_t usedSystem = 0;
    std::set<Surface*> live;
    // Raised on each change to the visible page. It may wrap, so a reader should compare it for
    // inequality with the value it saw last, not for order.
    uint32_t primaryGeneration = 0;
};

// Built on first use, so that code running during static initialisation of other units still finds
// it constructed.
Machine& TheMachine()
{
    static Machine machine;
    return machine;
}

// Guards the live set and the memory counts, which surfaces made or released
// on other threads change. Recursive: releasing a surface releases the
// surfaces attached to it.
std::recursive_mutex& LiveLock()
{
    static std::recursive_mutex lock;
    return lock;
}

bool IsZeroGuid(const Guid& guid)
{
    for (uint8_t b : guid.bytes)
        if (b != 0)
            return false;
    return true;
}

// True for a non-empty rectangle that lies wholly within the surface. The sign tests come first
// because the casts to unsigned would turn a negative edge into a huge value; right and bottom are
// exclusive, so they may equal the width and height.
bool InsideSurface(const Rect& r, const SurfaceData& d)
{
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
           static_cast<uint32_t>(r.right) <= d.width && static_cast<uint32_t>(r.bottom) <= d.height;
}

// Writes the overlap to out and tells whether it has any area. Rectangles that only touch do not
// overlap: 0..10 and 10..20 give left 10 and right 10, hence false. On false, out holds an empty
// or inverted rectangle that must not be drawn.
bool Intersect(Rect& out, const Rect& a, const Rect& b)
{
    out = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    return out.left < out.right && out.top < out.bottom;
}

Rect Whole(const SurfaceData& d)
{
    return {0, 0, static_cast<int32_t>(d.width), static_cast<int32_t>(d.height)};
}

// Replaces the whole format, so flags or an alpha mask the caller wants to keep must be put back
// afterwards. Masks are set for 16 and 32 bits only; the 16-bit ones follow the configuration, the
// 32-bit ones are fixed.
void FillRgbFormat(PixelFormatDesc& pf, uint32_t bits)
{
    const SurfaceMachine& m = TheMachine().config;
    pf = PixelFormatDesc();
    pf.flags = kPfRgb;
    pf.rgbBitCount = bits;
    if (bits == 16) {
        pf.redMask = m.redMask16;
        pf.greenMask = m.greenMask16;
        pf.blueMask = m.blueMask16;
    } else if (bits == 32) {
        pf.redMask = 0xFF0000;
        pf.greenMask = 0xFF00;
        pf.blueMask = 0xFF;
    }
}

// Returns a reference, so callers add to and subtract from the counter in place. They must hold
// LiveLock while they do.
uint64_t& UsedBytes(SurfaceMemory memory)
{
    Machine& m = TheMachine();
    switch (memory) {
    case SurfaceMemory::LocalVideo:
        return m.usedLocal;
    case SurfaceMemory::NonLocalVideo:
        return m.usedNonLocal;
    default:
        return m.usedSystem;
    }
}

uint64_t Capacity(SurfaceMemory memory)
{
    const SurfaceMachine& c = TheMachine().config;
    switch (memory) {
    case SurfaceMemory::LocalVideo:
        return c.localVideoBytes;
    case SurfaceMemory::NonLocalVideo:
        return c.nonLocalVideoBytes;
    default:
        return c.systemBytes;
    }
}

// The caps bits that report where a surface really ended up, as opposed to where it was asked for.
uint32_t MemoryCaps(SurfaceMemory memory)
{
    switch (memory) {
    case SurfaceMemory::LocalVideo:
        return kCapsVideoMemory | kCapsLocalVidMem;
    case SurfaceMemory::NonLocalVideo:
        return kCapsVideoMemory | kCapsNonLocalVidMem;
    default:
        return kCapsSystemMemory;
    }
}

void Scribble(SurfaceData& d)
{
    if (d.pixels)
        std::memset(d.pixels.get(), kLostPattern, d.bytes);
}

void PrimaryChanged()
{
    ++TheMachine().primaryGeneration;
}

// Writes into a primary surface change the screen, except those into the
// back page of a flip chain: that page shows only after a flip.
void WrittenTo(const SurfaceData& d)
{
    if (d.primary && !(d.caps & kCapsBackBuffer))
        PrimaryChanged();
}

// Overwrites the pixels as well as setting the flag, so a program that goes on without redrawing
// shows the pattern, not its old picture. A lock in progress is left standing, and Unlock still
// accepts it.
void MarkLost(Surface* surface)
{
    SurfaceData& d = SurfaceData::Of(surface);
    d.lost = true;
    Scribble(d);
    if (d.primary)
        PrimaryChanged();
}

}  // namespace

uint32_t RefCounted::Release()
{
    // The count is kept in a local because the member is gone once the object has deleted itself.
    const uint32_t left = --mRefs;
    if (left == 0)
        delete this;
    return left;
}

// --- Palette ---------------------------------------------------------------

Palette::Palette(uint32_t count, const PaletteEntry* entries) : mCount(count)
{
    // Count must not exceed 256, the size of the table; CreatePalette passes only 16 or 256. The
    // unused tail is filled so that every slot has a defined colour.
    std::copy(entries, entries + count, mEntries);
    std::fill(mEntries + count, mEntries + 256, PaletteEntry());
}

DDResult Palette::GetEntries(uint32_t start, uint32_t count, PaletteEntry* out) const
{
    // Testing start first keeps mCount - start from wrapping, and comparing count with the
    // remainder avoids the overflow that start + count could have. With 256 entries and start 250,
    // a count of 6 passes and 7 is refused.
    if (out == nullptr || start > mCount || count > mCount - start)
        return kDDErrInvalidParams;
    std::copy(mEntries + start, mEntries + start + count, out);
    return kDDOk;
}

DDResult Palette::SetEntries(uint32_t start, uint32_t count, const PaletteEntry* entries)
{
    if (entries == nullptr || start > mCount || count > mCount - start)
        return kDDErrInvalidParams;
    std::copy(entries, entries + count, mEntries + start);
    return kDDOk;
}

// --- Clipper ---------------------------------------------------------------

DDResult Clipper::SetHWnd(uint32_t flags, uintptr_t window)
{
    if (flags != 0)
        return kDDErrInvalidParams;
    mWindow = window;
    return kDDOk;
}

DDResult Clipper::GetHWnd(uintptr_t* window) const
{
    if (window == nullptr)
        return kDDErrInvalidParams;
    *window = mWindow;
    return kDDOk;
}

// Copies the rectangles in. A count of zero removes the list, after which Blt falls back to the
// bounds of the surface instead of drawing nothing.
DDResult Clipper::SetClipList(const Rect* rects, uint32_t count)
{
    if (count > kMaxRects || (count > 0 && rects == nullptr))
        return kDDErrInvalidParams;
    std::copy(rects, rects + count, mRects);
    mCount = count;
    mHasList = count > 0;
    return kDDOk;
}

// Works in two steps: with out null it only reports how many rectangles there are, then the caller
// passes a buffer with its capacity in count. Too small a capacity is refused, with nothing copied
// and count left as it was.
DDResult Clipper::GetClipList(Rect* out, uint32_t* count) const
{
    if (count == nullptr)
        return kDDErrInvalidParams;
    if (!mHasList)
        return kDDErrNoClipList;
    if (out == nullptr) {
        *count = mCount;
        return kDDOk;
    }
    if (*count < mCount)
        return kDDErrInvalidParams;
    std::copy(mRects, mRects + mCount, out);
    *count = mCount;
    return kDDOk;
}

// --- Surface ---------------------------------------------------------------

Surface::Surface(SurfaceData* data) : mData(data)
{
    // The surface takes ownership of data and deletes it in its destructor. The live set is
    // changed here without taking LiveLock, so the creator must already hold it, as CreateSurface
    // does.
    mData->self = this;
    TheMachine().live.insert(this);
    if (mData->primary)
        PrimaryChanged();
}

Surface::~Surface()
{
    // Held to the end because the releases below can destroy attached surfaces and the owner,
    // whose destructors take the same lock again.
    const std::lock_guard<std::recursive_mutex> guard(LiveLock());
    SurfaceData& d = *mData;
    Machine& m = TheMachine();
    // The back links are cleared before the release, because a child that someone else still
    // references lives on and must not point at this surface.
    for (Surface* child : d.attached) {
        if (child->mData->parent == this)
            child->mData->parent = nullptr;
        if (child->mData->chainFront == this)
            child->mData->chainFront = nullptr;
        child->Release();
    }
    d.attached.clear();
    // Reached when a back page dies while its front still names it; the front then can no longer
    // flip.
    if (d.chainFront != nullptr) {
        d.chainFront->mData->chainBack = nullptr;
        d.chainFront = nullptr;
    }
    if (d.primary && !(d.caps & kCapsBackBuffer))
        m.primaryExists = false;
    if (d.primary)
        PrimaryChanged();
    if (d.clipper != nullptr)
        d.clipper->Release();
    if (d.palette != nullptr)
        d.palette->Release();
    // Each page of a chain is charged for its own bytes. Flips swap only the buffers, which are of
    // equal size, so the amount given back stays right whichever buffer this page holds now.
    UsedBytes(d.memory) -= d.bytes;
    m.live.erase(this);
    // The owner is released last and from a local copy, since mData is gone by then. If this was
    // the final reference, ~DirectDraw may change the mode and walk the live set, so this surface
    // must already have been taken out of it.
    DirectDraw* owner = d.owner;
    delete mData;
    if (owner != nullptr)
        owner->Release();
}

// Gives direct access to the pixels and fills desc as GetSurfaceDesc does. One lock at a time is
// allowed per surface, whatever the rectangle. The checks come before any state changes, so a
// refused call leaves the surface unlocked.
DDResult Surface::Lock(const Rect* rect, SurfaceDesc* desc, uint32_t flags)
{
    SurfaceData& d = *mData;
    if (desc == nullptr || desc->size != SurfaceDesc::kSize)
        return kDDErrInvalidParams;
    if ((flags & ~(kLockWait | kLockReadOnly | kLockWriteOnly | kLockNoSysLock)) != 0)
        return kDDErrInvalidParams;
    if (d.lost)
        return kDDErrSurfaceLost;
    if (d.locked)
        return kDDErrSurfaceBusy;
    Rect r = rect != nullptr ? *rect : Whole(d);
    if (!InsideSurface(r, d))
        return kDDErrInvalidRect;
    const DDResult result = GetSurfaceDesc(desc);
    if (result != kDDOk)
        return result;
    d.locked = true;
    // Remembered so that Unlock knows whether the picture may have changed. The read-only promise
    // is not enforced on the pointer handed out.
    d.lockedReadOnly = (flags & kLockReadOnly) != 0;
    // Address of the rectangle's top left pixel. On a 640 wide 16-bit surface the pitch is 1280,
    // so left 10 and top 2 give 2 * 1280 + 10 * 2 = 2580 bytes from the start. The caller steps
    // down by the full pitch, not by the rectangle's width.
    d.lockedPointer = d.Row(static_cast<uint32_t>(r.top)) + static_cast<size_t>(r.left) * d.bytesPerPixel;
    desc->flags |= kSdLpSurface;
    desc->surface = d.lockedPointer;
    return kDDOk;
}

DDResult Surface::Unlock(void* bits)
{
    SurfaceData& d = *mData;
    if (!d.locked)
        return kDDErrNotLocked;
    // Null ends whatever lock is held; any other pointer must be the one Lock returned. A mismatch
    // leaves the surface locked.
    if (bits != nullptr && bits != d.lockedPointer)
        return kDDErrInvalidParams;
    d.locked = false;
    d.lockedPointer = nullptr;
    if (!d.lockedReadOnly)
        WrittenTo(d);
    d.lockedReadOnly = false;
    return kDDOk;
}

// Fills the destination, or copies and stretches a source onto it. The steps run from flag checks
// to the state of the destination, then the list of writable parts, and finally one RunFill or
// RunBlit for each part that meets the target rectangle. All checks precede the first write, so a
// refused blit leaves the pixels untouched.
DDResult Surface::Blt(const Rect* dstRect, Surface* src, const Rect* srcRect, uint32_t flags, const BltFx* fx)
{
    SurfaceData& d = *mData;
    constexpr uint32_t kKnown = kBltColorFill | kBltDDFX | kBltKeySrc | kBltKeySrcOverride | kBltRop | kBltZBuffer |
                                kBltZBufferDestConstOverride | kBltWait | kBltDepthFill;
    if ((flags & ~kKnown) != 0)
        return kDDErrInvalidParams;
    // These flags read a value from fx or modify how it is read, so fx must be present and of the
    // expected size; the code below then uses it without testing for null again.
    const bool needsFx = (flags & (kBltColorFill | kBltDepthFill | kBltDDFX | kBltKeySrcOverride | kBltRop |
                                   kBltZBuffer | kBltZBufferDestConstOverride)) != 0;
    if (needsFx && (fx == nullptr || fx->size != BltFx::kSize))
        return kDDErrInvalidParams;
    if ((flags & kBltColorFill) && (flags & kBltDepthFill))
        return kDDErrInvalidParams;
    // Depth-compared blits are not offered by this driver.
    if (flags & (kBltZBuffer | kBltZBufferDestConstOverride))
        return kDDErrUnsupported;
    if (d.lost)
        return kDDErrSurfaceLost;
    if (d.locked)
        return kDDErrSurfaceBusy;

    const Rect R = dstRect != nullptr ? *dstRect : Whole(d);
    if (R.left >= R.right || R.top >= R.bottom)
        return kDDErrInvalidRect;
    // The parts of the destination that may be written.
    Rect parts[Clipper::kMaxRects];
    // The array cannot overflow, because SetClipList refuses more than kMaxRects rectangles and
    // each contributes one part at most.
    uint32_t partCount = 0;
    if (d.clipper != nullptr) {
        const Rect bounds = Whole(d);
        if (d.clipper->HasClipList()) {
            for (uint32_t i = 0; i < d.clipper->ClipRectCount(); ++i) {
                Rect clipped;
                if (Intersect(clipped, d.clipper->ClipRects()[i], bounds))
                    parts[partCount++] = clipped;
            }
        } else {
            // A clipper without a list allows the whole surface; the window given to SetHWnd plays
            // no part here.
            parts[partCount++] = bounds;
        }
    } else {
        // Without a clipper the target must lie inside the surface. With one it may stick out,
        // since each part was already cut to the bounds.
        if (!InsideSurface(R, d))
            return kDDErrInvalidRect;
        parts[partCount++] = R;
    }

    if (flags & (kBltColorFill | kBltDepthFill)) {
        const bool depth = (d.caps & kCapsZBuffer) != 0;
        // Depth surfaces take only depth fills and other surfaces only colour fills, so a mismatch
        // in either direction is refused.
        if (depth != ((flags & kBltDepthFill) != 0))
            return kDDErrInvalidParams;
        // Drops bits the pixel cannot hold: on a 16-bit surface 0x12345678 becomes 0x5678.
        const uint32_t value = (depth ? fx->fillDepth : fx->fillColor) & d.ValueMask();
        for (uint32_t i = 0; i < partCount; ++i) {
            Rect c;
            if (Intersect(c, R, parts[i]))
                RunFill(d.pixels.get(), d.pitch, d.bytesPerPixel, c, value);
        }
        WrittenTo(d);
        return kDDOk;
    }

    if (src == nullptr)
        return kDDErrInvalidParams;
    SurfaceData& s = *src->mData;
    if (s.lost)
        return kDDErrSurfaceLost;
    if (s.locked)
        return kDDErrSurfaceBusy;
    const Rect S = srcRect != nullptr ? *srcRect : Whole(s);
    if (!InsideSurface(S, s))
        return kDDErrInvalidRect;
    // Pixels are copied as raw values, so only their byte size has to agree; differing channel
    // masks are not converted. The exclusive or is non-zero when exactly one of the two is a depth
    // surface.
    if (s.bytesPerPixel != d.bytesPerPixel || ((s.caps ^ d.caps) & kCapsZBuffer) != 0)
        return kDDErrInvalidPixelFormat;
    if ((flags & kBltRop) && fx->rop != kRopSrcCopy)
        return kDDErrUnsupported;
    BlitJob job;
    job.bytesPerPixel = d.bytesPerPixel;
    // The key in fx wins over the surface's own when both flags are given, and then the source
    // needs no key at all. Only the low end of the key range is used, masked to the pixel size so
    // that stray high bits cannot stop it from matching.
    if (flags & kBltKeySrcOverride) {
        job.keyed = true;
        job.key = fx->srcColorKey.low & s.ValueMask();
    } else if (flags & kBltKeySrc) {
        if (!s.hasKey)
            return kDDErrNoColorKey;
        job.keyed = true;
        job.key = s.key.low & s.ValueMask();
    }
    if (flags & kBltDDFX) {
        if ((fx->ddfx & ~(kFxMirrorLeftRight | kFxMirrorUpDown)) != 0)
            return kDDErrUnsupported;
        job.mirrorX = (fx->ddfx & kFxMirrorLeftRight) != 0;
        job.mirrorY = (fx->ddfx & kFxMirrorUpDown) != 0;
    }
    job.dstBits = d.pixels.get();
    job.dstPitch = d.pitch;
    // R stays uncut even when only a part is drawn, because the mapping from source to destination
    // is defined over the whole rectangle. If R were clipped here, a partly covered picture would
    // be squeezed instead of cut off.
    job.R = R;
    // A surface copied onto itself is read from a copy of the source area.
    static thread_local std::vector<uint8_t> scratch;
    // Without the copy, overlapping areas would read pixels this blit had already overwritten. For
    // S from (10, 20) to (74, 52) at 16 bits, rowBytes is 128 and rows is 32, and job.S becomes
    // (0, 0) to (64, 32) since the copy starts at its own origin. The buffer is kept per thread
    // and only grows.
    if (&s == &d) {
        const uint32_t rowBytes = static_cast<uint32_t>(S.right - S.left) * s.bytesPerPixel;
        const uint32_t rows = static_cast<uint32_t>(S.bottom - S.top);
        if (scratch.size() < static_cast<size_t>(rowBytes) * rows)
            scratch.resize(static_cast<size_t>(rowBytes) * rows);
        for (uint32_t y = 0; y < rows; ++y)
            std::memcpy(scratch.data() + static_cast<size_t>(y) * rowBytes,
                        s.Row(static_cast<uint32_t>(S.top) + y) + static_cast<size_t>(S.left) * s.bytesPerPixel,
                        rowBytes);
        job.srcBits = scratch.data();
        job.srcPitch = rowBytes;
        job.S = {0, 0, S.right - S.left, S.bottom - S.top};
    } else {
        job.srcBits = s.pixels.get();
        job.srcPitch = s.pitch;
        job.S = S;
    }
    for (uint32_t i = 0; i < partCount; ++i) {
        // Parts outside R are skipped. If none meets it the call still succeeds, having drawn
        // nothing.
        if (Intersect(job.C, R, parts[i]))
            RunBlit(job);
    }
    WrittenTo(d);
    return kDDOk;
}

// Swaps the pixel buffers, not the surfaces, so callers keep their front and back pointers and
// each keeps its caps. Only the front has chainBack set, so flipping the back page or a surface
// without a chain is refused. Locked pages are refused because the pointer handed out by Lock
// would end up belonging to the other page.
DDResult Surface::Flip(Surface* target, uint32_t flags)
{
    SurfaceData& d = *mData;
    if ((flags & ~kFlipWait) != 0)
        return kDDErrInvalidParams;
    if (d.chainBack == nullptr)
        return kDDErrNotFlippable;
    SurfaceData& b = *d.chainBack->mData;
    if (target != nullptr && target != d.chainBack)
        return kDDErrInvalidParams;
    if (d.lost || b.lost)
        return kDDErrSurfaceLost;
    if (d.locked || b.locked)
        return kDDErrSurfaceBusy;
    std::swap(d.pixels, b.pixels);
    // One means the two buffers are exchanged compared with when the chain was made;
    // FlipToGDISurface uses this to undo an odd number of flips.
    d.flipParity ^= 1;
    PrimaryChanged();
    return kDDOk;
}

DDResult Surface::IsLost() const
{
    return mData->lost ? kDDErrSurfaceLost : kDDOk;
}

// Clears the lost state but does not bring back the picture: the pixels keep the loss pattern
// until redrawn. Calling it on a surface that is not lost is accepted too.
DDResult Surface::Restore()
{
    Machine& m = TheMachine();
    if (m.restoreRefused)
        return kDDErrGeneric;
    // A chain is restored as a whole.
    Surface* front = mData->chainFront != nullptr ? mData->chainFront : this;
    SurfaceData& f = *front->mData;
    // A primary keeps the size and depth of the mode it was made in. If the mode is now another,
    // it cannot be restored until that mode returns; otherwise it has to be released and created
    // anew.
    if (f.primary && (f.width != m.mode.width || f.height != m.mode.height || f.bitsPerPixel != m.mode.bits))
        return kDDErrWrongMode;
    f.lost = false;
    if (f.chainBack != nullptr)
        f.chainBack->mData->lost = false;
    mData->lost = false;
    if (f.primary)
        PrimaryChanged();
    return kDDOk;
}

DDResult Surface::GetSurfaceDesc(SurfaceDesc* out) const
{
    // The size is tested before the record is overwritten, so the caller must set it on every
    // call.
    if (out == nullptr || out->size != SurfaceDesc::kSize)
        return kDDErrInvalidParams;
    const SurfaceData& d = *mData;
    *out = SurfaceDesc();
    out->flags = kSdCaps | kSdHeight | kSdWidth | kSdPitch | kSdPixelFormat;
    out->width = d.width;
    out->height = d.height;
    out->pitch = static_cast<int32_t>(d.pitch);
    out->pixelFormat = d.pixelFormat;
    out->caps = d.caps;
    if (d.chainBack != nullptr) {
        out->flags |= kSdBackBufferCount;
        out->backBufferCount = 1;
    }
    if (d.caps & kCapsZBuffer) {
        out->flags |= kSdZBufferBitDepth;
        out->zBufferBitDepth = d.bitsPerPixel;
    }
    if (d.hasKey)
        out->srcBltKey = d.key;
    return kDDOk;
}

DDResult Surface::GetPixelFormat(PixelFormatDesc* out) const
{
    if (out == nullptr || out->size != PixelFormatDesc::kSize)
        return kDDErrInvalidParams;
    *out = mData->pixelFormat;
    return kDDOk;
}

DDResult Surface::GetCaps(uint32_t* caps) const
{
    if (caps == nullptr)
        return kDDErrInvalidParams;
    *caps = mData->caps;
    return kDDOk;
}

// Finds the first attached surface that has all the requested bits, in order of attachment; a caps
// of zero matches whichever comes first. The result carries a reference the caller must release.
DDResult Surface::GetAttachedSurface(uint32_t caps, Surface** out)
{
    if (out == nullptr)
        return kDDErrInvalidParams;
    for (Surface* child : mData->attached) {
        if ((child->mData->caps & caps) == caps) {
            child->AddRef();
            *out = child;
            return kDDOk;
        }
    }
    return kDDErrNotFound;
}

// Takes a reference on the surface, held until it is detached or this one is destroyed. A surface
// can have one parent at a time, must match in size, and cannot be a page of a primary.
DDResult Surface::AddAttachedSurface(Surface* surface)
{
    if (surface == nullptr || surface == this)
        return kDDErrInvalidParams;
    SurfaceData& c = *surface->mData;
    if (c.parent != nullptr || c.chainFront != nullptr)
        return kDDErrAlreadyAttached;
    if (c.primary || c.width != mData->width || c.height != mData->height)
        return kDDErrCannotAttach;
    surface->AddRef();
    c.parent = this;
    mData->attached.push_back(surface);
    return kDDOk;
}

DDResult Surface::DeleteAttachedSurface(uint32_t flags, Surface* surface)
{
    if (flags != 0)
        return kDDErrInvalidParams;
    auto& list = mData->attached;
    if (surface == nullptr) {
        // Every surface attached with AddAttachedSurface; the chain stays.
        for (auto it = list.begin(); it != list.end();) {
            // The back page of a chain sits in the same list but has no parent set, which is how
            // it is told apart and kept.
            if ((*it)->mData->parent == this) {
                Surface* child = *it;
                it = list.erase(it);
                // Cleared before the release, which may destroy the child.
                child->mData->parent = nullptr;
                child->Release();
            } else {
                ++it;
            }
        }
        return kDDOk;
    }
    auto it = std::find(list.begin(), list.end(), surface);
    if (it == list.end())
        return kDDErrNotAttached;
    if (surface->mData->chainFront == this)
        return kDDErrUnsupported;
    list.erase(it);
    surface->mData->parent = nullptr;
    surface->Release();
    return kDDOk;
}

// The new clipper is referenced before the old one is released, so setting the same clipper again
// cannot drop its last reference in between. Null removes it.
DDResult Surface::SetClipper(Clipper* clipper)
{
    if (clipper != nullptr)
        clipper->AddRef();
    if (mData->clipper != nullptr)
        mData->clipper->Release();
    mData->clipper = clipper;
    return kDDOk;
}

DDResult Surface::GetClipper(Clipper** out)
{
    if (out == nullptr)
        return kDDErrInvalidParams;
    if (mData->clipper == nullptr)
        return kDDErrNotFound;
    mData->clipper->AddRef();
    *out = mData->clipper;
    return kDDOk;
}

DDResult Surface::SetPalette(Palette* palette)
{
    SurfaceData& d = *mData;
    if (palette != nullptr) {
        const bool indexed8 = (d.pixelFormat.flags & kPfPaletteIndexed8) != 0;
        const bool indexed4 = (d.pixelFormat.flags & kPfPaletteIndexed4) != 0;
        if (!indexed8 && !indexed4)
            return kDDErrInvalidPixelFormat;
        // The palette must have exactly as many entries as the surface has indices: 256 for 8
        // bits, 16 for 4 bits.
        if (palette->GetCount() != (indexed8 ? 256u : 16u))
            return kDDErrInvalidParams;
        palette->AddRef();
    }
    if (d.palette != nullptr)
        d.palette->Release();
    d.palette = palette;
    return kDDOk;
}

DDResult Surface::GetPalette(Palette** out)
{
    if (out == nullptr)
        return kDDErrInvalidParams;
    if (mData->palette == nullptr)
        return kDDErrNotFound;
    mData->palette->AddRef();
    *out = mData->palette;
    return kDDOk;
}

DDResult Surface::SetColorKey(uint32_t flags, const ColorKey* key)
{
    if (flags != kCKeySrcBlt)
        return kDDErrUnsupported;
    mData->hasKey = key != nullptr;
    mData->key = key != nullptr ? *key : ColorKey();
    return kDDOk;
}

DDResult Surface::GetColorKey(uint32_t flags, ColorKey* out) const
{
    if (flags != kCKeySrcBlt)
        return kDDErrUnsupported;
    if (out == nullptr)
        return kDDErrInvalidParams;
    if (!mData->hasKey)
        return kDDErrNoColorKey;
    *out = mData->key;
    return kDDOk;
}

// --- DirectDraw ------------------------------------------------------------

DirectDraw::~DirectDraw()
{
    // Each surface holds a reference to its maker, so by now all surfaces made through this object
    // are gone. Restoring the desktop can still lose surfaces made through other DirectDraw
    // objects.
    const std::lock_guard<std::recursive_mutex> guard(LiveLock());
    Machine& m = TheMachine();
    if (m.exclusiveOwner == this) {
        m.exclusiveOwner = nullptr;
        m.exclusiveWindow = 0;
        RestoreDisplayMode();
    }
}

DDResult DirectDraw::GetCaps(DriverCaps* driverCaps) const
{
    const std::lock_guard<std::recursive_mutex> guard(LiveLock());
    if (driverCaps == nullptr || driverCaps->size != DriverCaps::kSize)
        return kDDErrInvalidParams;
    const Machine& m = TheMachine();
    *driverCaps = DriverCaps();
    driverCaps->caps = kDCapsBlt | kDCapsBltColorFill | kDCapsBltStretch | kDCapsColorKey;
    if (m.config.depthBlitCaps)
        driverCaps->caps |= kDCapsZBlts;
    driverCaps->zBufferBitDepths = kZDepth16 | kZDepth24 | kZDepth32;
    driverCaps->vidMemTotal = m.config.localVideoBytes;
    // The minimum keeps the subtraction from wrapping when the configuration was replaced by one
    // with less memory than live surfaces already use.
    driverCaps->vidMemFree = static_cast<uint32_t>(m.config.localVideoBytes - std::min<uint64_t>(m.usedLocal, m.config.localVideoBytes));
    return kDDOk;
}

DDResult DirectDraw::GetDeviceIdentifier(DeviceIdentifier* out) const
{
    if (out == nullptr)
        return kDDErrInvalidParams;
    const bool second = !IsZeroGuid(mGuid);
    out->driver = second ? "memdisp2" : "memdisp";
    out->description = second ? TheMachine().config.secondDriverDescription : "Memory display";
    out->versionHigh = 0x00010000;
    out->versionLow = 0x00000001;
    return kDDOk;
}

// Reports each mode that passes the filter, comparing only the fields whose flags the filter sets.
// The callback ends the listing by returning false, which still counts as success.
DDResult DirectDraw::EnumDisplayModes(uint32_t flags, const SurfaceDesc* filter, uintptr_t context,
                                      bool (*callback)(const SurfaceDesc* mode, uintptr_t context)) const
{
    if (flags != 0 || callback == nullptr)
        return kDDErrInvalidParams;
    for (const DisplayModeEntry& mode : kModes) {
        if (filter != nullptr) {
            if ((filter->flags & kSdWidth) && filter->width != mode.width)
                continue;
            if ((filter->flags & kSdHeight) && filter->height != mode.height)
                continue;
            if ((filter->flags & kSdPixelFormat) && filter->pixelFormat.rgbBitCount != mode.bits)
                continue;
        }
        SurfaceDesc desc;
        desc.flags = kSdWidth | kSdHeight | kSdPitch | kSdPixelFormat;
        desc.width = mode.width;
        desc.height = mode.height;
        desc.pitch = static_cast<int32_t>(mode.width * mode.bits / 8);
        FillRgbFormat(desc.pixelFormat, mode.bits);
        if (!callback(&desc, context))
            break;
    }
    return kDDOk;
}

DDResult DirectDraw::GetDisplayMode(SurfaceDesc* out) const
{
    if (out == nullptr || out->size != SurfaceDesc::kSize)
        return kDDErrInvalidParams;
    const Machine& m = TheMachine();
    *out = SurfaceDesc();
    out->flags = kSdWidth | kSdHeight | kSdPitch | kSdPixelFormat;
    out->width = m.mode.width;
    out->height = m.mode.height;
    out->pitch = static_cast<int32_t>(m.mode.width * m.mode.bits / 8);
    FillRgbFormat(out->pixelFormat, m.mode.bits);
    return kDDOk;
}

// Claims or gives up the single exclusive slot shared by all DirectDraw objects. Giving it up
// leaves the display mode as it is, and a normal request from an object that is not the owner
// changes nothing.
DDResult DirectDraw::SetCooperativeLevel(uintptr_t window, uint32_t flags)
{
    Machine& m = TheMachine();
    if (flags == kSclNormal) {
        if (m.exclusiveOwner == this) {
            m.exclusiveOwner = nullptr;
            m.exclusiveWindow = 0;
        }
        return kDDOk;
    }
    if (flags != (kSclExclusive | kSclFullScreen) || window == 0)
        return kDDErrInvalidParams;
    if (m.exclusiveOwner != nullptr && m.exclusiveOwner != this)
        return kDDErrNoExclusiveMode;
    m.exclusiveOwner = this;
    m.exclusiveWindow = window;
    return kDDOk;
}

DDResult DirectDraw::SetDisplayMode(uint32_t width, uint32_t height, uint32_t bitsPerPixel)
{
    Machine& m = TheMachine();
    // Exclusive mode is not required to change the display, only that no other object holds it.
    if (m.exclusiveOwner != nullptr && m.exclusiveOwner != this)
        return kDDErrNoExclusiveMode;
    const DisplayModeEntry* found = nullptr;
    for (const DisplayModeEntry& mode : kModes)
        if (mode.width == width && mode.height == height && mode.bits == bitsPerPixel)
            found = &mode;
    if (found == nullptr)
        return kDDErrUnsupported;
    // Asking for the mode already shown does nothing, so no surfaces are lost. The new mode is
    // stored before they are marked, and Restore compares primaries against it.
    if (m.mode.width != width || m.mode.height != height || m.mode.bits != bitsPerPixel) {
        m.mode = *found;
        LoseSurfaces();
        PrimaryChanged();
    }
    return kDDOk;
}

DDResult DirectDraw::RestoreDisplayMode()
{
    Machine& m = TheMachine();
    const DisplayModeEntry desktop{m.config.desktopWidth, m.config.desktopHeight, m.config.desktopBits};
    if (m.mode.width != desktop.width || m.mode.height != desktop.height || m.mode.bits != desktop.bits) {
        m.mode = desktop;
        LoseSurfaces();
        PrimaryChanged();
    }
    return kDDOk;
}

// Checks the request, works out format, pitch and placement, allocates the pixels, and only then
// touches the shared state. Until that point everything belongs to local unique pointers, so an
// early return frees it and leaves counts and live set unchanged. A flip chain is made in one
// call, with the front returned and the back reachable through GetAttachedSurface.
DDResult DirectDraw::CreateSurface(SurfaceDesc* desc, Surface** out)
{
    const std::lock_guard<std::recursive_mutex> guard(LiveLock());
    if (desc == nullptr || out == nullptr || desc->size != SurfaceDesc::kSize)
        return kDDErrInvalidParams;
    Machine& m = TheMachine();
    const uint32_t caps = (desc->flags & kSdCaps) ? desc->caps : 0;
    const bool primary = (caps & kCapsPrimarySurface) != 0;
    const bool zbuffer = (caps & kCapsZBuffer) != 0;
    const bool chain = (caps & (kCapsFlip | kCapsComplex)) != 0;
    if ((caps & kCapsSystemMemory) && (caps & kCapsVideoMemory))
        return kDDErrInvalidCaps;
    if (primary && zbuffer)
        return kDDErrInvalidCaps;

    auto data = std::make_unique<SurfaceData>();
    SurfaceData& d = *data;
    if (primary) {
        // A primary takes its size and format from the current mode, so a description that names
        // its own is refused.
        if (desc->flags & (kSdWidth | kSdHeight | kSdPixelFormat))
            return kDDErrInvalidParams;
        if (m.primaryExists)
            return kDDErrPrimaryExists;
        if (chain) {
            // A chain needs both the flip and the complex bit as well as a back buffer count;
            // exactly one back buffer is supported.
            if ((caps & (kCapsFlip | kCapsComplex)) != (kCapsFlip | kCapsComplex) ||
                !(desc->flags & kSdBackBufferCount) || desc->backBufferCount == 0)
                return kDDErrInvalidCaps;
            if (desc->backBufferCount != 1)
                return kDDErrUnsupported;
            if (m.exclusiveOwner != this)
                return kDDErrNoExclusiveMode;
        }
        d.width = m.mode.width;
        d.height = m.mode.height;
        FillRgbFormat(d.pixelFormat, m.mode.bits);
        d.primary = true;
    } else {
        if (chain)
            return kDDErrUnsupported;
        if ((desc->flags & (kSdWidth | kSdHeight)) != (kSdWidth | kSdHeight))
            return kDDErrInvalidParams;
        if (desc->width == 0 || desc->height == 0 || desc->width > kMaxSide || desc->height > kMaxSide)
            return kDDErrInvalidParams;
        d.width = desc->width;
        d.height = desc->height;
        if (zbuffer) {
            uint32_t bits = 0;
            if (desc->flags & kSdZBufferBitDepth)
                bits = desc->zBufferBitDepth;
            else if ((desc->flags & kSdPixelFormat) && (desc->pixelFormat.flags & kPfZBuffer))
                bits = desc->pixelFormat.rgbBitCount;
            if (bits != 16 && bits != 24 && bits != 32)
                return kDDErrInvalidPixelFormat;
            d.pixelFormat = PixelFormatDesc();
            d.pixelFormat.flags = kPfZBuffer;
            d.pixelFormat.rgbBitCount = bits;
        } else if (desc->flags & kSdPixelFormat) {
            const PixelFormatDesc& pf = desc->pixelFormat;
            if (pf.size != PixelFormatDesc::kSize || (pf.flags & kPfZBuffer))
                return kDDErrInvalidPixelFormat;
            d.pixelFormat = pf;
            switch (pf.rgbBitCount) {
            case 4:
                d.pixelFormat.flags |= kPfPaletteIndexed4;
                break;
            case 8:
                if (!(pf.flags & (kPfPaletteIndexed8 | kPfRgb)))
                    return kDDErrInvalidPixelFormat;
                // Eight bits are always palette indices here.
                d.pixelFormat.flags |= kPfPaletteIndexed8;
                break;
            case 16:
            case 24:
            case 32:
                if (!(pf.flags & kPfRgb))
                    return kDDErrInvalidPixelFormat;
                if (pf.redMask == 0 && pf.greenMask == 0 && pf.blueMask == 0) {
                    // FillRgbFormat knows no 24-bit masks, so 24 bits borrow the 32-bit ones. It
                    // also resets the whole format, which is why bit count, flags and alpha mask
                    // are put back from the request.
                    FillRgbFormat(d.pixelFormat, pf.rgbBitCount == 24 ? 32 : pf.rgbBitCount);
                    d.pixelFormat.rgbBitCount = pf.rgbBitCount;
                    d.pixelFormat.flags = pf.flags;
                    d.pixelFormat.alphaMask = pf.alphaMask;
                }
                break;
            default:
                return kDDErrInvalidPixelFormat;
            }
        } else {
            // The display's own format.
            FillRgbFormat(d.pixelFormat, m.mode.bits);
        }
    }
    d.bitsPerPixel = d.pixelFormat.rgbBitCount;
    // 4-bit surfaces use a whole byte per pixel. With rows rounded to four pixels, a width of 10
    // gives a pitch of 12 bytes at 4 or 8 bits and 12 * 3 = 36 at 24 bits.
    d.bytesPerPixel = d.bitsPerPixel <= 8 ? 1 : d.bitsPerPixel / 8;
    // Rows hold a multiple of four pixels.
    d.pitch = ((d.width + 3u) & ~3u) * d.bytesPerPixel;
    d.bytes = static_cast<size_t>(d.pitch) * d.height;
    // Both pages must fit before either is made. At 1024 x 768 and 16 bits a page takes 2048 * 768
    // = 1572864 bytes, so a chain needs 3145728.
    const size_t chainBytes = d.bytes * (primary && chain ? 2 : 1);

    // Placement: as asked, else video memory first, then system memory.
    SurfaceMemory placement;
    bool fallBack = false;
    if (primary) {
        placement = SurfaceMemory::LocalVideo;
    } else if (caps & kCapsSystemMemory) {
        placement = SurfaceMemory::System;
    } else if (caps & kCapsVideoMemory) {
        placement = (caps & kCapsNonLocalVidMem) ? SurfaceMemory::NonLocalVideo : SurfaceMemory::LocalVideo;
    } else {
        placement = SurfaceMemory::LocalVideo;
        // Only a request that names no memory kind may move to system memory; one that asks for
        // video memory fails when its pool is full.
        fallBack = true;
    }
    if (UsedBytes(placement) + chainBytes > Capacity(placement)) {
        if (!fallBack)
            return placement == SurfaceMemory::System ? kDDErrOutOfMemory : kDDErrOutOfVideoMemory;
        placement = SurfaceMemory::System;
        if (UsedBytes(placement) + chainBytes > Capacity(placement))
            return kDDErrOutOfMemory;
    }
    d.memory = placement;
    // The requested memory bits are replaced by the real placement, so GetCaps shows when a
    // surface fell back to system memory.
    d.caps = (caps & ~(kCapsSystemMemory | kCapsVideoMemory | kCapsLocalVidMem | kCapsNonLocalVidMem)) |
             MemoryCaps(placement);
    if (primary && chain)
        d.caps |= kCapsFrontBuffer;
    // Zero-filled, so a new surface starts out with every pixel value 0. The no-throw form turns a
    // failed allocation into an error code.
    d.pixels.reset(new (std::nothrow) uint8_t[d.bytes]());
    if (!d.pixels)
        return kDDErrOutOfMemory;

    std::unique_ptr<SurfaceData> backData;
    if (primary && chain) {
        // The back page is prepared before anything is counted, so that a failed allocation cannot
        // leave a front without its back.
        backData = std::make_unique<SurfaceData>();
        SurfaceData& b = *backData;
        b.width = d.width;
        b.height = d.height;
        b.bitsPerPixel = d.bitsPerPixel;
        b.bytesPerPixel = d.bytesPerPixel;
        b.pitch = d.pitch;
        b.bytes = d.bytes;
        b.pixelFormat = d.pixelFormat;
        b.memory = placement;
        // Keeps the front's remaining bits, such as flip and memory kind. The back buffer bit is
        // what WrittenTo, ~Surface and GetVisiblePrimary use to tell this page from the visible
        // one, since both have primary set.
        b.caps = (d.caps & ~(kCapsFrontBuffer | kCapsPrimarySurface)) | kCapsBackBuffer;
        b.primary = true;
        b.pixels.reset(new (std::nothrow) uint8_t[b.bytes]());
        if (!b.pixels)
            return kDDErrOutOfMemory;
    }

    UsedBytes(placement) += d.bytes;
    // The surface's reference to this object, given back at the end of ~Surface.
    AddRef();
    d.owner = this;
    Surface* surface = new Surface(data.release());
    if (primary)
        m.primaryExists = true;
    if (backData) {
        // The size is read before release() empties the pointer.
        UsedBytes(placement) += backData->bytes;
        AddRef();
        backData->owner = this;
        Surface* back = new Surface(backData.release());
        back->mData->chainFront = surface;
        surface->mData->chainBack = back;
        surface->mData->attached.push_back(back);  // the front holds the back's reference
    }
    *out = surface;
    return kDDOk;
}

DDResult DirectDraw::CreateClipper(uint32_t flags, Clipper** out)
{
    if (flags != 0 || out == nullptr)
        return kDDErrInvalidParams;
    *out = new Clipper();
    return kDDOk;
}

DDResult DirectDraw::CreatePalette(uint32_t flags, const PaletteEntry* entries, Palette** out)
{
    if (entries == nullptr || out == nullptr)
        return kDDErrInvalidParams;
    uint32_t count;
    if (flags == kPal8Bit)
        count = 256;
    else if (flags == kPal4Bit)
        count = 16;
    else
        return kDDErrInvalidParams;
    *out = new Palette(count, entries);
    return kDDOk;
}

// Reports the non-local pool if its bit is set and the local one in all other cases. Either output
// may be null when the caller does not need it.
DDResult DirectDraw::GetAvailableVidMem(uint32_t caps, uint32_t* total, uint32_t* free) const
{
    const std::lock_guard<std::recursive_mutex> guard(LiveLock());
    const Machine& m = TheMachine();
    const bool nonLocal = (caps & kCapsNonLocalVidMem) != 0;
    const uint64_t capacity = nonLocal ? m.config.nonLocalVideoBytes : m.config.localVideoBytes;
    const uint64_t used = std::min(nonLocal ? m.usedNonLocal : m.usedLocal, capacity);
    if (total != nullptr)
        *total = static_cast<uint32_t>(capacity);
    if (free != nullptr)
        *free = static_cast<uint32_t>(capacity - used);
    return kDDOk;
}

DDResult DirectDraw::FlipToGDISurface()
{
    const std::lock_guard<std::recursive_mutex> guard(LiveLock());
    // Shows the page that was the front when the chain was made.
    for (Surface* surface : TheMachine().live) {
        SurfaceData& d = *surface->mData;
        // An odd parity means the original front buffer is now at the back, so one swap restores
        // it. Lost or locked chains are passed over with their parity kept, so a later call can
        // still swap them.
        if (d.chainBack != nullptr && d.flipParity != 0 && !d.lost && !d.locked &&
            !d.chainBack->mData->locked) {
            std::swap(d.pixels, d.chainBack->mData->pixels);
            d.flipParity = 0;
            PrimaryChanged();
        }
    }
    return kDDOk;
}

DDResult DirectDraw::GetVerticalBlankStatus(bool* inBlank) const
{
    if (inBlank == nullptr)
        return kDDErrInvalidParams;
    *inBlank = true;
    return kDDOk;
}

// Simulates the blank by sleeping to the next tick of a fixed grid at the idle frame rate. A rate
// of zero means no waiting.
DDResult DirectDraw::WaitForVerticalBlank(uint32_t flags, uintptr_t) const
{
    if (flags > 2)
        return kDDErrInvalidParams;
    const uint32_t hz = GetIdleFrameRate();
    if (hz == 0)
        return kDDOk;
    using Clock = std::chrono::steady_clock;
    const auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hz));
    const auto now = Clock::now().time_since_epoch();
    // The integer division counts whole frames since the clock's epoch. At 50 Hz a frame is 20 ms,
    // so at 1005 ms the result is (50 + 1) * 20 = 1020 ms. Ticks depend on the clock alone, so
    // time spent between calls does not add up to drift.
    std::this_thread::sleep_until(Clock::time_point((now / frame + 1) * frame));
    return kDDOk;
}

DDResult DirectDrawEnumerate(bool (*callback)(const Guid* guid, const char* description, const char* name,
                                              uintptr_t context),
                             uintptr_t context)
{
    if (callback == nullptr)
        return kDDErrInvalidParams;
    const SurfaceMachine& config = TheMachine().config;
    // The default display is reported with a null GUID. The second follows only if the callback
    // asked to go on and a description for it is configured.
    if (callback(nullptr, "Memory display", "display", context) && !config.secondDriverDescription.empty())
        callback(&config.secondDriverGuid, config.secondDriverDescription.c_str(), "display2", context);
    return kDDOk;
}

DDResult DirectDrawCreate(const Guid* guid, DirectDraw** out)
{
    if (out == nullptr)
        return kDDErrInvalidParams;
    const SurfaceMachine& config = TheMachine().config;
    // A null GUID and one of all zero bytes both select the default display; any other must equal
    // the configured second GUID.
    const bool second = guid != nullptr && !IsZeroGuid(*guid);
    if (second && (config.secondDriverDescription.empty() ||
                   std::memcmp(guid->bytes, config.secondDriverGuid.bytes, sizeof guid->bytes) != 0))
        return kDDErrNotFound;
    DirectDraw* created = new DirectDraw();
    if (second)
        created->mGuid = *guid;
    *out = created;
    return kDDOk;
}

// --- The machine -------------------------------------------------------------

void ResetSurfaceMachine(const SurfaceMachine& machine)
{
    // Live surfaces, byte counts and the primary flag carry over: surfaces that still exist
    // subtract their bytes when destroyed, and zeroed counters would wrap.
    Machine& m = TheMachine();
    m.config = machine;
    m.mode = {machine.desktopWidth, machine.desktopHeight, machine.desktopBits};
    m.exclusiveOwner = nullptr;
    m.exclusiveWindow = 0;
    m.restoreRefused = false;
}

const SurfaceMachine& GetSurfaceMachine()
{
    return TheMachine().config;
}

// Affects formats filled in from now on. Existing surfaces hold their own copy of the format and
// keep the old masks.
void SetDisplay16BitMasks(uint32_t red, uint32_t green, uint32_t blue)
{
    SurfaceMachine& c = TheMachine().config;
    c.redMask16 = red;
    c.greenMask16 = green;
    c.blueMask16 = blue;
}

void LoseSurfaces()
{
    const std::lock_guard<std::recursive_mutex> guard(LiveLock());
    for (Surface* surface : TheMachine().live) {
        const SurfaceData& d = *surface->mData;
        // System memory surfaces survive a mode change with their contents.
        if (d.primary || d.memory != SurfaceMemory::System)
            MarkLost(surface);
    }
}

// Loses a single surface or, given either page of a chain, both pages, matching Restore, which
// also treats the chain as a whole.
void LoseSurface(Surface* surface)
{
    if (surface == nullptr)
        return;
    SurfaceData& d = *surface->mData;
    Surface* front = d.chainFront != nullptr ? d.chainFront : surface;
    MarkLost(front);
    if (front->mData->chainBack != nullptr)
        MarkLost(front->mData->chainBack);
}

void SetRestoreRefused(bool refused)
{
    TheMachine().restoreRefused = refused;
}

void GetCurrentDisplayMode(uint32_t* width, uint32_t* height, uint32_t* bitsPerPixel)
{
    const Machine& m = TheMachine();
    if (width != nullptr)
        *width = m.mode.width;
    if (height != nullptr)
        *height = m.mode.height;
    if (bitsPerPixel != nullptr)
        *bitsPerPixel = m.mode.bits;
}

void SetDesktopSize(uint32_t width, uint32_t height)
{
    Machine& m = TheMachine();
    // Must be worked out before the configured size is overwritten below.
    const bool showingDesktop = m.mode.width == m.config.desktopWidth && m.mode.height == m.config.desktopHeight &&
                                m.mode.bits == m.config.desktopBits;
    m.config.desktopWidth = width;
    m.config.desktopHeight = height;
    // The display follows the desktop only while it shows the desktop mode. If a program has set
    // 800 x 600 on a 1024 x 768 desktop, only the stored size changes, and RestoreDisplayMode
    // applies it later.
    if (showingDesktop && (m.mode.width != width || m.mode.height != height)) {
        m.mode = {width, height, m.config.desktopBits};
        LoseSurfaces();
    }
}

uintptr_t GetExclusiveWindow()
{
    const Machine& m = TheMachine();
    return m.exclusiveOwner != nullptr ? m.exclusiveWindow : 0;
}

// Finds the front or single primary, of which primaryExists allows one at a time, or null when
// there is none. No reference is added, so the caller must not release the result or keep it
// beyond the surface's life.
Surface* GetVisiblePrimary()
{
    const std::lock_guard<std::recursive_mutex> guard(LiveLock());
    for (Surface* surface : TheMachine().live) {
        const SurfaceData& d = SurfaceData::Of(surface);
        if (d.primary && !(d.caps & kCapsBackBuffer))
            return surface;
    }
    return nullptr;
}

uint32_t GetPrimaryGeneration()
{
    return TheMachine().primaryGeneration;
}

uint32_t GetLiveSurfaceCount()
{
    const std::lock_guard<std::recursive_mutex> guard(LiveLock());
    return static_cast<uint32_t>(TheMachine().live.size());
}

uint64_t GetLocalVideoBytesUsed()
{
    const std::lock_guard<std::recursive_mutex> guard(LiveLock());
    return TheMachine().usedLocal;
}

uint64_t GetNonLocalVideoBytesUsed()
{
    const std::lock_guard<std::recursive_mutex> guard(LiveLock());
    return TheMachine().usedNonLocal;
}

uint64_t GetSystemBytesUsed()
{
    const std::lock_guard<std::recursive_mutex> guard(LiveLock());
    return TheMachine().usedSystem;
}

}  // namespace plat
