// The surface wrappers: creation and memory fall-backs, format recognition,
// nested locks, restoring lost surfaces, blit options, fills, palettes, the
// flip chain and the windowed screen.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "graphics/buffers/buffer_w95.h"
#include "graphics/buffers/ddraw_surface.h"
#include "graphics/blend/palette.h"
#include "tests/graphics/driver_fixture.h"
#include "tests/support/test_display_driver.h"

namespace {

using travonel_test::cTestDisplayDriver;

// Counts the restore calls a surface makes to its owner.
class cOwner : public cKXBuffer {
public:
    // The reference calls are stubs that keep no count: owners live on the stack in these tests,
    // so a Release must not delete them.
    bool QueryInterface(KXIID, void**) override { return false; }
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    // Reports success without painting anything, so a restored surface still reads as zeros in the
    // tests below.
    bool RestoreContents() override
    {
        ++restores;
        return true;
    }
    int restores = 0;
};

// Adds two pixel helpers to the driver fixture, so that tests can compare a whole surface with one
// expected vector. Tests that need another machine or driver option call Start again before they
// create surfaces.
class DDrawSurfaceTest : public travonel_test::cDriverTest {
protected:
    // Returns the pixels row by row, so (x, y) is at y * width + x. If the lock fails the result
    // is empty and the caller's comparison fails. The Lock also restores a lost surface, which
    // some tests rely on.
    static std::vector<uint16_t> Read(cKXDDrawSurface& s, uint32_t width, uint32_t height)
    {
        std::vector<uint16_t> out;
        if (!s.Lock())
            return out;
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                out.push_back(s.GetPixel(static_cast<int32_t>(x), static_cast<int32_t>(y)));
        s.Unlock();
        return out;
    }
    // Gives each pixel its own value for widths up to 16: with base 100, (3, 2) holds 100 + 32 + 3
    // = 135. A failed ASSERT leaves only this helper; the calling test goes on.
    static void Paint(cKXDDrawSurface& s, uint32_t width, uint32_t height, uint16_t base)
    {
        ASSERT_TRUE(s.Lock());
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                s.SetPixel(static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<uint16_t>(base + y * 16 + x));
        s.Unlock();
    }
};

TEST_F(DDrawSurfaceTest, FormatsAreRecognisedByMasks)
{
    struct Case {
        uint32_t red, green, blue;
        cKXPixelFormat expected;
        uint32_t depth;
    };
    // The green mask alone does not settle the layout: 0x3E0 appears with red 0x7C00 as code 5 and
    // with red 0xFC00 as code 6. All three masks have to match.
    const Case cases[] = {
        {0x7C00, 0x3E0, 0x1F, {5, 16}, 16},
        {0xF800, 0x7E0, 0x1F, {7, 16}, 16},
        {0xFC00, 0x3E0, 0x1F, {6, 16}, 16},
        {0xF800, 0x7C0, 0x3F, {8, 16}, 16},
        {0xF000, 0x0F00, 0x00F0, {0, 0}, 0},  // unknown layout: code 0, still created
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.code);
        // The masks must be set before Create, which asks for the display's layout and writes the
        // recognised code and depth back into format.
        plat::SetDisplay16BitMasks(c.red, c.green, c.blue);
        cKXDDrawSurfaceOffscreen s;
        cKXPixelFormat format(kKXPixelFormatDisplay16);
        ASSERT_TRUE(s.Create(8, 8, format, kKXMemoryVideo, 0));
        EXPECT_EQ(format, c.expected);
        EXPECT_EQ(s.GetDepth(), c.depth);
    }
    const struct {
        cKXPixelFormat asked;
        cKXPixelFormat expected;
    } others[] = {{cKXPixelFormat(kKXPixelFormat8Bit), {3, 8}},
                  {cKXPixelFormat(kKXPixelFormat4Bit), {2, 4}},
                  {cKXPixelFormat(kKXPixelFormat32), {14, 32}}};
    // Create overwrites its format argument, so each case works on a copy and the table stays
    // constant.
    for (const auto& c : others) {
        cKXDDrawSurfaceOffscreen s;
        cKXPixelFormat format = c.asked;
        ASSERT_TRUE(s.Create(8, 8, format, kKXMemoryVideo, 0));
        EXPECT_EQ(format, c.expected);
    }
}

TEST_F(DDrawSurfaceTest, TwentyFourBitSurfacesAreRefused)
{
    cKXDDrawSurfaceOffscreen s;
    cKXPixelFormat format(kKXPixelFormat32, 24);
    // Taken before the attempt, so that the comparison at the end shows that a refused surface is
    // not left alive. The refusal also clears the caller's format to code 0 and depth 0.
    const uint32_t live = plat::GetLiveSurfaceCount();
    EXPECT_FALSE(s.Create(8, 8, format, kKXMemoryVideo, 0));
    EXPECT_EQ(format, cKXPixelFormat(0, 0));
    EXPECT_FALSE(s.IsCreated());
    EXPECT_EQ(s.GetSurface(), nullptr);
    EXPECT_EQ(plat::GetLiveSurfaceCount(), live);
}

TEST_F(DDrawSurfaceTest, CreateTwiceKeepsTheFirstSurface)
{
    cKXDDrawSurfaceOffscreen s;
    cKXPixelFormat format(kKXPixelFormatDisplay16);
    ASSERT_TRUE(s.Create(8, 8, format, kKXMemoryVideo, 0));
    plat::Surface* first = s.GetSurface();
    // The other size makes a silent replacement visible: the width would read 16 instead of 8.
    EXPECT_FALSE(s.Create(16, 16, format, kKXMemoryVideo, 0));
    EXPECT_EQ(s.GetSurface(), first);
    EXPECT_EQ(s.GetDescription().width, 8u);
}

TEST_F(DDrawSurfaceTest, MemoryModesAndTheirFallBacks)
{
    struct Case {
        const char* name;
        uint32_t localBytes, nonLocalBytes;
        uint32_t mode;
        bool created;
        uint32_t storedMode;
        bool local;
        uint32_t memoryCaps;
    };
    // Exactly one 64x64 surface at two bytes a pixel, 8192 bytes. Each pool therefore holds this
    // surface or, at 0, nothing.
    const uint32_t room = 64 * 64 * 2;
    // Modes 1 and 2 may leave video memory, mode 3 may not. The order is local video, then
    // non-local, then system, and the stored mode names the place where the surface ended up:
    // asking for 1 with no local bytes stores 4, and asking for 4 with no non-local bytes stores
    // 0.
    const Case cases[] = {
        {"video with room", room, room, 1, true, 1, true, plat::kCapsLocalVidMem},
        {"video only with room", room, room, 3, true, 3, true, plat::kCapsLocalVidMem},
        {"video only without room: no fall back", 0, room, 3, false, 0, false, 0},
        {"video falls back to non-local", 0, room, 1, true, 4, false, plat::kCapsNonLocalVidMem},
        {"video falls back to system", 0, 0, 2, true, 0, false, plat::kCapsSystemMemory},
        {"non-local", room, room, 4, true, 4, false, plat::kCapsNonLocalVidMem},
        {"non-local falls back to system", room, 0, 4, true, 0, false, plat::kCapsSystemMemory},
        {"system", room, room, 0, true, 0, false, plat::kCapsSystemMemory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::SurfaceMachine machine;
        machine.localVideoBytes = c.localBytes;
        machine.nonLocalVideoBytes = c.nonLocalBytes;
        // The byte limits decide the outcome, so the machine has to be running before Create. The
        // wrapper is declared after this call and is gone before the next row starts another
        // machine.
        Start(machine);
        cKXDDrawSurfaceOffscreen s;
        cKXPixelFormat format(kKXPixelFormatDisplay16);
        EXPECT_EQ(s.Create(64, 64, format, c.mode, 0), c.created);
        if (!c.created)
            continue;
        EXPECT_EQ(s.GetMemoryMode(), c.storedMode);
        EXPECT_EQ(s.IsInLocalVideoMemory(), c.local);
        uint32_t caps = 0;
        s.GetSurface()->GetCaps(&caps);
        EXPECT_NE(caps & c.memoryCaps, 0u);
        EXPECT_NE(caps & plat::kCapsOffscreenPlain, 0u);
    }
}

TEST_F(DDrawSurfaceTest, SystemMemoryOptionAndSecondaryDriver)
{
    // With this option even the video-only mode, which otherwise fails rather than fall back, is
    // turned into system memory. The depth surface follows the same rule.
    Start(plat::SurfaceMachine(), false, true);
    cKXDDrawSurfaceOffscreen s;
    cKXPixelFormat format(kKXPixelFormatDisplay16);
    ASSERT_TRUE(s.Create(8, 8, format, kKXMemoryVideoOnly, 0));
    EXPECT_EQ(s.GetMemoryMode(), kKXMemorySystem);
    cKXDDrawSurfaceAttached z;
    const uint32_t depth = 16;
    ASSERT_TRUE(z.Create(8, 8, &depth, kKXMemoryVideo));
    EXPECT_EQ(z.GetMemoryMode(), kKXMemorySystem);

    // A secondary driver keeps mode 3 as a texture and puts the rest in system memory.
    Start(plat::SurfaceMachine(), true, false);
    cKXDDrawSurfaceOffscreen texture;
    ASSERT_TRUE(texture.Create(8, 8, format, kKXMemoryVideoOnly, 0));
    uint32_t caps = 0;
    texture.GetSurface()->GetCaps(&caps);
    EXPECT_NE(caps & plat::kCapsTexture, 0u);
    EXPECT_EQ(texture.GetMemoryMode(), kKXMemoryVideoOnly);
    cKXDDrawSurfaceOffscreen plain;
    ASSERT_TRUE(plain.Create(8, 8, format, kKXMemoryVideo, 0));
    EXPECT_EQ(plain.GetMemoryMode(), kKXMemorySystem);
}

TEST_F(DDrawSurfaceTest, NestedLocks)
{
    cKXDDrawSurfaceOffscreen s;
    cKXPixelFormat format(kKXPixelFormatDisplay16);
    ASSERT_TRUE(s.Create(8, 4, format, kKXMemoryVideo, 0));
    EXPECT_TRUE(s.Unlock());  // nothing held: does nothing
    ASSERT_TRUE(s.Lock());
    // Kept to show that the inner lock hands out the same memory. Only the count changes; the
    // pitch is 8 pixels of 2 bytes, 16.
    void* bits = s.GetBits();
    ASSERT_TRUE(s.Lock());
    EXPECT_EQ(s.GetLockCount(), 2u);
    EXPECT_EQ(s.GetBits(), bits);
    EXPECT_EQ(s.GetPitch(), 16);
    ASSERT_TRUE(s.Unlock());
    // Still locked underneath: the surface refuses another lock.
    plat::SurfaceDesc desc;
    EXPECT_EQ(s.GetSurface()->Lock(nullptr, &desc, 0), plat::kDDErrSurfaceBusy);
    ASSERT_TRUE(s.Unlock());
    EXPECT_EQ(s.GetLockCount(), 0u);
    // The last Unlock has freed the surface itself, so a direct lock now works. It went round the
    // wrapper's count and must be undone on the surface too.
    ASSERT_EQ(s.GetSurface()->Lock(nullptr, &desc, 0), plat::kDDOk);
    s.GetSurface()->Unlock(nullptr);
    // A released wrapper cannot be locked.
    s.ReleaseSurface();
    EXPECT_FALSE(s.Lock());
}

TEST_F(DDrawSurfaceTest, RestoringALockedWrapperKeepsItsDepthAndClearsThePixels)
{
    cKXDDrawSurfaceOffscreen s;
    cOwner owner;
    s.SetOwner(&owner);
    cKXPixelFormat format(kKXPixelFormatDisplay16);
    ASSERT_TRUE(s.Create(8, 4, format, kKXMemoryVideo, 0));
    Paint(s, 8, 4, 100);
    // Two levels are held when the surface is lost. Restore has to lock the new memory again and
    // keep the count at 2, because the holders will still read pixels and unlock twice.
    ASSERT_TRUE(s.Lock());
    ASSERT_TRUE(s.Lock());
    plat::LoseSurface(s.GetSurface());
    ASSERT_TRUE(s.Restore());
    EXPECT_EQ(s.GetLockCount(), 2u);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(s.GetPixel(x, y), 0);
    // One Restore means one call to the owner and one notice to the driver, whatever the lock
    // depth.
    EXPECT_EQ(owner.restores, 1);
    EXPECT_EQ(driver->mRestoredNotices, 1);
    s.Unlock();
    s.Unlock();
}

TEST_F(DDrawSurfaceTest, LostSurfacesAreRestoredByTheCallThatMeetsThem)
{
    cKXPixelFormat format(kKXPixelFormatDisplay16);
    cOwner owner;
    cKXDDrawSurfaceOffscreen s;
    ASSERT_TRUE(s.Create(8, 4, format, kKXMemoryVideo, 0));
    s.SetOwner(&owner);

    // Lock.
    Paint(s, 8, 4, 100);
    plat::LoseSurfaces();
    // The Lock inside Read finds the surface lost, restores it and goes on, so the painted values
    // from 100 upwards have become zeros.
    EXPECT_EQ(Read(s, 8, 4), std::vector<uint16_t>(32, 0));
    EXPECT_EQ(owner.restores, 1);

    // Fill.
    plat::LoseSurfaces();
    const cKXRect part{0, 0, 2, 1};
    ASSERT_TRUE(s.Fill(0x0505, &part));
    EXPECT_EQ(owner.restores, 2);
    std::vector<uint16_t> expected(32, 0);
    // The rectangle is two pixels wide and one high, so only the first two entries carry the fill.
    // The rest are zeros from the restore.
    expected[0] = expected[1] = 0x0505;
    EXPECT_EQ(Read(s, 8, 4), expected);

    // A blit whose destination and source are both lost restores both before
    // its one retry.
    cKXDDrawSurfaceOffscreen src;
    cOwner srcOwner;
    ASSERT_TRUE(src.Create(8, 4, format, kKXMemoryVideo, 0));
    src.SetOwner(&srcOwner);
    src.SetBlitOptions(nullptr);
    Paint(src, 8, 4, 7);
    // The owner puts the source's pixels back, as a restore mode would.
    plat::LoseSurfaces();
    // One call brings both surfaces back. The destination's owner goes from 2 calls to 3 and the
    // source's from 0 to 1. Neither owner paints, so zeros are copied and not the pattern that
    // started at 7.
    ASSERT_TRUE(s.BlitFrom(&src, nullptr, nullptr));
    EXPECT_EQ(owner.restores, 3);
    EXPECT_EQ(srcOwner.restores, 1);
    EXPECT_EQ(Read(s, 8, 4), std::vector<uint16_t>(32, 0));  // the source came back cleared

    // A restore that cannot be made fails the call.
    plat::LoseSurfaces();
    plat::SetRestoreRefused(true);
    EXPECT_FALSE(s.Lock());
    EXPECT_FALSE(s.Fill(0, nullptr));
    EXPECT_FALSE(s.BlitFrom(&src, nullptr, nullptr));
    plat::SetRestoreRefused(false);
    // The failed calls left the wrapper usable: once restoring is allowed again, this Lock does
    // the restore that was refused before.
    EXPECT_TRUE(s.Lock());
    s.Unlock();
}

TEST_F(DDrawSurfaceTest, BlitOptionsFromTheColourKeyRecord)
{
    // The record holds the colour key, the constant depth and the flag bits, in that order. In the
    // flags, 0x2 turns the key on, 0x4 and 0x8 mirror, 0x40, 0x80 and 0x100 choose the depth
    // comparison, and 0x200 uses the constant depth.
    struct Case {
        const char* name;
        cKXColorKeyRecord record;
        bool depthBlits;
        uint32_t baseFlags;       // base and depth classes
        uint32_t colourFlags;     // colour surfaces
        uint32_t opCode;
        uint32_t ddfx;
    };
    using namespace plat;
    // The base class always adds the raster operation. Colour surfaces leave it out, which is why
    // their column starts from kBltWait alone and their rop stays 0.
    const uint32_t base = kBltWait | kBltRop;
    const Case cases[] = {
        {"nothing", {0, 0, 0}, false, base, kBltWait, 0, 0},
        {"keyed", {9, 0, 0x2}, false, base | kBltKeySrc, kBltWait | kBltKeySrcOverride, 0, 0},
        {"mirrors", {0, 0, 0xC}, false, base | kBltDDFX, kBltWait | kBltDDFX, 0, kFxMirrorLeftRight | kFxMirrorUpDown},
        {"depth without the capability", {0, 0, 0x80}, false, base, kBltWait, 0, 0},
        {"compare 4 wins", {0, 0, 0xC0}, true, base | kBltZBuffer, kBltWait | kBltZBuffer, 4, 0},
        {"compare 2", {0, 0, 0x40}, true, base | kBltZBuffer, kBltWait | kBltZBuffer, 2, 0},
        {"compare 8", {0, 0, 0x100}, true, base | kBltZBuffer, kBltWait | kBltZBuffer, 8, 0},
        {"constant depth", {0, 77, 0x200}, true, base | kBltZBuffer | kBltZBufferDestConstOverride,
         kBltWait | kBltZBuffer | kBltZBufferDestConstOverride, 0, 0},
        {"0x20 alone", {0, 0, 0x20}, true, base | kBltZBuffer, kBltWait | kBltZBuffer, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before SetBlitOptions, since the depth bits of the record count only when depth
        // blits are allowed. The same 0x80 gives no depth flag in one row and comparison 4 in
        // another.
        KXDDrawSettings().noDepthBlits = !c.depthBlits;
        // Neither wrapper is created in this loop: the options are kept in the wrapper and need no
        // surface.
        cKXDDrawSurfaceAttached depth;
        depth.SetBlitOptions(&c.record);
        EXPECT_EQ(depth.GetBlitFlags(), c.baseFlags);
        EXPECT_EQ(depth.GetBlitEffects().rop, kRopSrcCopy);
        EXPECT_EQ(depth.GetBlitEffects().zBufferOpCode, c.opCode);
        EXPECT_EQ(depth.GetBlitEffects().ddfx, c.ddfx);
        cKXDDrawSurfaceOffscreen colour;
        colour.SetBlitOptions(&c.record);
        EXPECT_EQ(colour.GetBlitFlags(), c.colourFlags);
        EXPECT_EQ(colour.GetBlitEffects().rop, 0u);
        EXPECT_EQ(colour.GetBlitEffects().ddfx, c.ddfx);
        if (c.record.flags & 0x2) {
            // The override key is a range, so a single colour is stored as both its low and its
            // high end.
            EXPECT_EQ(colour.GetBlitEffects().srcColorKey.low, 9u);
            EXPECT_EQ(colour.GetBlitEffects().srcColorKey.high, 9u);
        }
        if (c.record.flags == 0x200) {
            EXPECT_EQ(colour.GetBlitEffects().zDestConst, 77u);
        }
    }
}

TEST_F(DDrawSurfaceTest, KeyedAndMirroredBlitsFromTheSourcesOptions)
{
    cKXPixelFormat format(kKXPixelFormatDisplay16);
    cKXDDrawSurfaceOffscreen src, dst;
    ASSERT_TRUE(src.Create(4, 1, format, kKXMemoryVideo, 0));
    ASSERT_TRUE(dst.Create(4, 1, format, kKXMemoryVideo, 0));
    Paint(src, 4, 1, 1);  // 1 2 3 4
    // The options belong to the source, although the blit is called on the destination.
    const cKXColorKeyRecord record{3, 0, 0x2 | 0x4};
    src.SetBlitOptions(&record);
    ASSERT_TRUE(dst.Fill(0xEE, nullptr));
    ASSERT_TRUE(dst.BlitFrom(&src, nullptr, nullptr));
    // Mirrored, the row is 4 3 2 1. The 3 matches the key and is skipped, so the 0xEE filled in
    // beforehand shows through at index 1.
    EXPECT_EQ(Read(dst, 4, 1), (std::vector<uint16_t>{4, 0xEE, 2, 1}));
    // A source rectangle outside the source is refused; nothing changes.
    const cKXRect outside{2, 0, 6, 1};
    // Four pixels wide like the source rectangle and inside the destination, so the right edge of
    // 6 in a source of width 4 is the only reason to refuse.
    const cKXRect to{0, 0, 4, 1};
    EXPECT_FALSE(dst.BlitFrom(&src, &outside, &to));
    EXPECT_EQ(Read(dst, 4, 1), (std::vector<uint16_t>{4, 0xEE, 2, 1}));
}

TEST_F(DDrawSurfaceTest, DepthSurfaceAttachesAndFills)
{
    cKXPixelFormat format(kKXPixelFormatDisplay16);
    cKXDDrawSurfaceOffscreen colour;
    ASSERT_TRUE(colour.Create(8, 8, format, kKXMemoryVideo, 0));
    cKXDDrawSurfaceAttached z;
    // A depth of 0 and a null pointer are both refused, and neither uses up the wrapper: the valid
    // Create below still succeeds.
    const uint32_t none = 0;
    EXPECT_FALSE(z.Create(8, 8, &none, kKXMemoryVideo));
    EXPECT_FALSE(z.Create(8, 8, nullptr, kKXMemoryVideo));
    const uint32_t depth = 16;
    ASSERT_TRUE(z.Create(8, 8, &depth, kKXMemoryVideo));
    EXPECT_FALSE(z.Create(8, 8, &depth, kKXMemoryVideo));
    EXPECT_EQ(z.GetDepth(), 16u);
    EXPECT_FALSE(z.Detach());  // no parent
    ASSERT_TRUE(colour.AddAttached(&z));
    EXPECT_FALSE(colour.AddAttached(&z));
    ASSERT_TRUE(z.Fill(0xBEEF, nullptr));
    EXPECT_EQ(Read(z, 8, 8), std::vector<uint16_t>(64, 0xBEEF));
    // Released with its parent set, it detaches itself.
    z.SetParent(&colour);
    // Releasing has to undo both sides of the link: the wrapper forgets its parent, and the
    // parent's surface no longer finds a depth buffer.
    ASSERT_TRUE(z.ReleaseSurface());
    EXPECT_EQ(z.GetParent(), nullptr);
    plat::Surface* found = nullptr;
    EXPECT_EQ(colour.GetSurface()->GetAttachedSurface(plat::kCapsZBuffer, &found), plat::kDDErrNotFound);
    EXPECT_FALSE(colour.DeleteAttached(&colour));
}

TEST_F(DDrawSurfaceTest, PalettesGoToIndexedSurfaces)
{
    cKXPixelFormat format(kKXPixelFormat8Bit);
    cKXDDrawSurfaceOffscreen s;
    ASSERT_TRUE(s.Create(8, 8, format, kKXMemoryVideo, 0));
    cKXPalette* rgb = new cKXPalette();
    // The test holds its own reference, so the palette outlives every surface call and is given
    // back at the end, after the refusal on the 16-bit surface.
    rgb->AddRef();
    rgb->Alloc(256, 24);
    const uint32_t colour = 0x123456;
    rgb->SetEntry(7, &colour);
    ASSERT_TRUE(s.SetPalette(rgb));
    plat::Palette* p = nullptr;
    ASSERT_EQ(s.GetSurface()->GetPalette(&p), plat::kDDOk);
    plat::PaletteEntry e;
    p->GetEntries(7, 1, &e);
    // A 24-bit entry is read with red in the top byte: 0x123456 gives 0x12, 0x34 and 0x56.
    EXPECT_EQ(e.red, 0x12);
    EXPECT_EQ(e.green, 0x34);
    EXPECT_EQ(e.blue, 0x56);
    // GetPalette hands out a reference of its own, which the caller has to release.
    p->Release();

    // 16-bit entries are pixels of the display's layout.
    cKXPalette* pixels = new cKXPalette();
    pixels->AddRef();
    pixels->Alloc(256, 16);
    // With the 5:6:5 display, 0xFFFF expands to 255 in each channel, and 0x07E0 has only the green
    // bits set, so it gives green 255 and red 0.
    const uint32_t white = 0xFFFF, green = 0x07E0;
    pixels->SetEntry(1, &white);
    pixels->SetEntry(2, &green);
    ASSERT_TRUE(s.SetPalette(pixels));
    ASSERT_EQ(s.GetSurface()->GetPalette(&p), plat::kDDOk);
    plat::PaletteEntry two[2];
    p->GetEntries(1, 2, two);
    EXPECT_EQ(two[0].red, 255);
    EXPECT_EQ(two[0].blue, 255);
    EXPECT_EQ(two[1].red, 0);
    EXPECT_EQ(two[1].green, 255);
    p->Release();
    EXPECT_TRUE(s.RemovePalette());
    EXPECT_NE(s.GetSurface()->GetPalette(&p), plat::kDDOk);

    cKXDDrawSurfaceOffscreen direct;
    cKXPixelFormat sixteen(kKXPixelFormatDisplay16);
    ASSERT_TRUE(direct.Create(8, 8, sixteen, kKXMemoryVideo, 0));
    // Only indexed surfaces take a palette; 16-bit pixels carry their colour themselves.
    EXPECT_FALSE(direct.SetPalette(rgb));
    rgb->Release();
    pixels->Release();
}

TEST_F(DDrawSurfaceTest, ColourKeyAndClipper)
{
    cKXPixelFormat format(kKXPixelFormatDisplay16);
    cKXDDrawSurfaceOffscreen s;
    // Both calls need a surface to act on and fail before Create.
    EXPECT_FALSE(s.SetColorKey(1));
    EXPECT_FALSE(s.AttachClipper(0x99));
    ASSERT_TRUE(s.Create(8, 8, format, kKXMemoryVideo, 0));
    ASSERT_TRUE(s.SetColorKey(0x1F));
    plat::ColorKey key;
    ASSERT_EQ(s.GetSurface()->GetColorKey(plat::kCKeySrcBlt, &key), plat::kDDOk);
    EXPECT_EQ(key.low, 0x1Fu);
    EXPECT_EQ(key.high, 0x1Fu);
    ASSERT_TRUE(s.AttachClipper(0x99));
    ASSERT_NE(s.GetClipper(), nullptr);
    uintptr_t window = 0;
    s.GetClipper()->GetHWnd(&window);
    EXPECT_EQ(window, 0x99u);
    // The clipper goes with the surface, so a wrapper used again starts without one.
    ASSERT_TRUE(s.ReleaseSurface());
    EXPECT_EQ(s.GetClipper(), nullptr);
}

TEST_F(DDrawSurfaceTest, FlipChain)
{
    cKXPixelFormat format(kKXPixelFormat565, 16);
    cKXDDrawSurfacePrimary chain;
    EXPECT_FALSE(chain.CreateChain(format));  // needs the exclusive level
    ASSERT_TRUE(driver->SetCooperativeLevel(true));
    // The chain takes its size from the display mode, so the mode is set first; the width of 640
    // checked below comes from here.
    ASSERT_EQ(driver->GetDirectDraw()->SetDisplayMode(640, 480, 16), plat::kDDOk);
    ASSERT_TRUE(chain.CreateChain(format));
    EXPECT_TRUE(chain.IsCreated());
    EXPECT_TRUE(chain.IsInLocalVideoMemory());
    EXPECT_EQ(chain.GetDescription().width, 640u);

    // Drawing goes to the back buffer; a flip shows it.
    const cKXRect corner{0, 0, 2, 2};
    ASSERT_TRUE(chain.Fill(0x1111, &corner));
    ASSERT_TRUE(chain.Flip());
    ASSERT_TRUE(chain.LockFront());
    // GetPixel reads whichever page is locked: the front after LockFront, the drawing page after
    // Lock.
    EXPECT_EQ(chain.GetPixel(1, 1), 0x1111);
    ASSERT_TRUE(chain.UnlockFront());
    ASSERT_TRUE(chain.Lock());
    // The flip exchanged the pages and did not copy them. The page now drawn to was never filled,
    // so it holds 0 where the front has 0x1111.
    EXPECT_EQ(chain.GetPixel(1, 1), 0);
    chain.Unlock();

    // Copies between the pages.
    const cKXRect from{0, 0, 2, 2};
    const cKXRect to{4, 0, 6, 2};
    // With false, the copy runs from the front to the drawing page. The rectangle moves four
    // columns right, so (1, 1) arrives at (5, 1).
    ASSERT_TRUE(chain.BlitFront(&from, &to, false));
    ASSERT_TRUE(chain.Lock());
    EXPECT_EQ(chain.GetPixel(5, 1), 0x1111);
    chain.Unlock();

    // A lost chain is restored by the flip that meets it: the drawing page is
    // cleared and then shown.
    plat::LoseSurfaces();
    ASSERT_TRUE(chain.Flip());
    ASSERT_TRUE(chain.LockFront());
    EXPECT_EQ(chain.GetPixel(1, 1), 0);
    chain.UnlockFront();
    plat::LoseSurfaces();
    // A copy between the pages restores a lost chain as well, without a flip or a lock before it.
    ASSERT_TRUE(chain.BlitFront(&from, &to, true));

    // The chain is released while the exclusive level it was created under still holds; only then
    // is the level lowered.
    ASSERT_TRUE(chain.ReleaseSurface());
    EXPECT_EQ(chain.GetFront(), nullptr);
    driver->SetCooperativeLevel(false);
}

TEST_F(DDrawSurfaceTest, WindowedScreen)
{
    cKXDDrawSurfaceScreen screen;
    const cKXPixelFormat format(kKXPixelFormat565, 16);
    ASSERT_TRUE(screen.CreateScreen(format));
    EXPECT_FALSE(screen.CreateScreen(format));
    EXPECT_EQ(screen.GetDepth(), 16u);
    EXPECT_EQ(screen.GetDescription().width, 1024u);
    // The first wrapper is still alive here and holds the primary surface, which is what makes
    // this creation fail.
    cKXDDrawSurfaceScreen second;
    EXPECT_FALSE(second.CreateScreen(format));  // one primary surface at a time

    // The back buffer is shown stretched into a part of the screen.
    cKXDDrawSurfaceOffscreen back;
    cKXPixelFormat backFormat(kKXPixelFormatDisplay16);
    ASSERT_TRUE(back.Create(2, 1, backFormat, kKXMemoryVideo, 0));
    Paint(back, 2, 1, 0x40);
    ASSERT_TRUE(screen.AttachClipper(0x1234));
    // Two source pixels stretch over four columns: 10 and 11 show 0x40, 12 and 13 show 0x41. The
    // right edge is exclusive, so column 14 stays 0.
    const cKXRect shown{10, 10, 14, 11};
    ASSERT_TRUE(screen.BlitFrom(&back, nullptr, &shown));
    ASSERT_TRUE(screen.Lock());
    EXPECT_EQ(screen.GetPixel(10, 10), 0x40);
    EXPECT_EQ(screen.GetPixel(11, 10), 0x40);
    EXPECT_EQ(screen.GetPixel(12, 10), 0x41);
    EXPECT_EQ(screen.GetPixel(14, 10), 0);
    screen.Unlock();
    // Lost and restored: no owner call for the screen, but the driver is told.
    plat::LoseSurfaces();
    // Compared as a difference, so earlier notices do not matter. The back buffer is lost too, but
    // nothing touches it afterwards, so exactly one notice is added.
    const int notices = driver->mRestoredNotices;
    ASSERT_TRUE(screen.Lock());
    screen.Unlock();
    EXPECT_EQ(driver->mRestoredNotices, notices + 1);
}

TEST_F(DDrawSurfaceTest, ResultCheck)
{
    cKXDXResult check(plat::kDDErrSurfaceLost);
    EXPECT_EQ(check.GetResult(), plat::kDDErrSurfaceLost);
    // An error code is unexpected until it has been named through SetExpected.
    EXPECT_FALSE(check.IsExpected());
    check.SetExpected(plat::kDDErrSurfaceLost);
    EXPECT_TRUE(check.IsExpected());
    check.Report();
}

}  // namespace
