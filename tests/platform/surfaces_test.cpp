// The memory surfaces: descriptions, locks, every Blt mode, the flip chain,
// attachments, clippers, palettes, colour keys and the lost state.

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "platform/surfaces/surfaces.h"

namespace {

using namespace plat;

// Runs the surface layer through its public calls and checks result codes, pixels and memory
// counters. The fixture resets the machine and creates one DirectDraw before each test; tests
// build surfaces with Make or Numbered, move pixels in and out through locks, and compare them
// with values worked out by hand. Surfaces listed in made are released at the end, before dd, and
// the live count must then be zero, so a lost reference fails the test that lost it. A test that
// drops a listed reference itself must first take the entry out of made.
class SurfacesTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The machine state is global, so it is reset before the driver object is created;
        // otherwise a test could begin with settings left by an earlier one.
        ResetSurfaceMachine();
        ASSERT_EQ(DirectDrawCreate(nullptr, &dd), kDDOk);
    }
    void TearDown() override
    {
        // One Release per entry: made holds references, not distinct surfaces, so a back buffer
        // obtained from GetAttachedSurface is listed beside its front buffer.
        for (Surface* s : made)
            s->Release();
        dd->Release();
        // Checked only after both the surfaces and dd are gone, so a surface kept alive by a stray
        // reference or attachment shows up here.
        EXPECT_EQ(GetLiveSurfaceCount(), 0u);
        // Undoes what a test changed globally, such as the 16-bit masks or the video memory
        // budget.
        ResetSurfaceMachine();
    }

    // The fixture keeps the returned reference, so callers must not release it. A failed creation
    // is recorded as a test failure and gives null, which callers that go on to use the pointer do
    // not check.
    Surface* Make(uint32_t width, uint32_t height, uint32_t bits = 16, uint32_t caps = kCapsOffscreenPlain)
    {
        SurfaceDesc desc;
        desc.flags = kSdCaps | kSdWidth | kSdHeight;
        desc.width = width;
        desc.height = height;
        desc.caps = caps;
        // At 16 bits the pixel format is left out, so the surface takes the display's layout.
        // Other depths are named explicitly but without masks, which creation has to fill in.
        if (bits != 16) {
            desc.flags |= kSdPixelFormat;
            desc.pixelFormat.flags = kPfRgb | (bits == 8 ? kPfPaletteIndexed8 : 0);
            desc.pixelFormat.rgbBitCount = bits;
        }
        Surface* s = nullptr;
        EXPECT_EQ(dd->CreateSurface(&desc, &s), kDDOk);
        // Null is kept out of the list because TearDown calls Release on each entry without a
        // check.
        if (s != nullptr)
            made.push_back(s);
        return s;
    }

    // Reads the 16-bit pixels of a surface row by row.
    std::vector<uint16_t> Pixels16(Surface* s)
    {
        SurfaceDesc desc;
        // EXPECT is used because ASSERT returns without a value and so cannot stand in a function
        // that returns one. The lock is not read-only, so on a primary surface this counts as a
        // write and moves the primary generation.
        EXPECT_EQ(s->Lock(nullptr, &desc, kLockWait), kDDOk);
        std::vector<uint16_t> out;
        for (uint32_t y = 0; y < desc.height; ++y) {
            // The pitch is in bytes and can exceed the pixels: a 30-pixel row holds 60 bytes but
            // has a pitch of 64. The step is therefore made on a byte pointer before the cast.
            const uint16_t* row = reinterpret_cast<const uint16_t*>(static_cast<uint8_t*>(desc.surface) + y * desc.pitch);
            // Takes width pixels only, so the padding at the end of a row never reaches the
            // comparison.
            out.insert(out.end(), row, row + desc.width);
        }
        s->Unlock(desc.surface);
        return out;
    }

    // The input is packed without padding and must hold width * height pixels, since each row
    // copies width * 2 bytes from it unchecked. A failing ASSERT leaves only this helper; the
    // calling test goes on.
    void Write16(Surface* s, const std::vector<uint16_t>& pixels)
    {
        SurfaceDesc desc;
        ASSERT_EQ(s->Lock(nullptr, &desc, kLockWait), kDDOk);
        for (uint32_t y = 0; y < desc.height; ++y)
            std::memcpy(static_cast<uint8_t*>(desc.surface) + y * desc.pitch, pixels.data() + y * desc.width,
                        desc.width * 2);
        s->Unlock(desc.surface);
    }

    // A surface whose pixel at (x, y) is y * 16 + x + 1.
    Surface* Numbered(uint32_t width, uint32_t height)
    {
        // Values are unique up to a width of 16 and start at 1, so a zero in a fresh destination
        // means the pixel was not written. Pixel (2, 2) is 2 * 16 + 2 + 1 = 35.
        Surface* s = Make(width, height);
        std::vector<uint16_t> px(width * height);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                px[y * width + x] = static_cast<uint16_t>(y * 16 + x + 1);
        Write16(s, px);
        return s;
    }

    DirectDraw* dd = nullptr;
    // Each entry stands for one reference that TearDown gives back.
    std::vector<Surface*> made;
};

TEST_F(SurfacesTest, OneDriverWithItsModes)
{
    int drivers = 0;
    // The callback captures nothing; the counter's address travels through the integer context and
    // is cast back inside.
    DirectDrawEnumerate(
        [](const Guid* guid, const char*, const char* name, uintptr_t context) {
            EXPECT_EQ(guid, nullptr);
            EXPECT_STREQ(name, "display");
            ++*reinterpret_cast<int*>(context);
            return true;
        },
        reinterpret_cast<uintptr_t>(&drivers));
    EXPECT_EQ(drivers, 1);

    std::vector<std::array<uint32_t, 3>> modes;
    dd->EnumDisplayModes(0, nullptr, reinterpret_cast<uintptr_t>(&modes), [](const SurfaceDesc* m, uintptr_t c) {
        reinterpret_cast<std::vector<std::array<uint32_t, 3>>*>(c)->push_back(
            {m->width, m->height, m->pixelFormat.rgbBitCount});
        return true;
    });
    // The vectors are compared in order, so the modes must come by rising size, with 16 bits
    // before 32 at each size.
    const std::vector<std::array<uint32_t, 3>> expected = {{640, 480, 16}, {640, 480, 32}, {800, 600, 16},
                                                           {800, 600, 32}, {1024, 768, 16}, {1024, 768, 32}};
    EXPECT_EQ(modes, expected);

    Guid other;
    // One changed byte makes an identifier that matches no driver, and creation must report that
    // instead of falling back to the display.
    other.bytes[3] = 1;
    DirectDraw* none = nullptr;
    EXPECT_EQ(DirectDrawCreate(&other, &none), kDDErrNotFound);
}

TEST_F(SurfacesTest, DescriptionsByFormat)
{
    struct Case {
        uint32_t bits;
        uint32_t pitch;  // of a 30-pixel row
        uint32_t red, green, blue;
        uint32_t flags;
    };
    // The pitches fit rows rounded up to 16 bytes: 60 becomes 64, 120 becomes 128 and 90 becomes
    // 96. The 4-bit row has the same pitch as the 8-bit one, 32, where two pixels to a byte would
    // need only 16. Its palette flag is added by creation, as Make asks for kPfRgb alone.
    const Case cases[] = {
        {16, 64, 0xF800, 0x7E0, 0x1F, kPfRgb},
        {8, 32, 0, 0, 0, kPfRgb | kPfPaletteIndexed8},
        {32, 128, 0xFF0000, 0xFF00, 0xFF, kPfRgb},
        {24, 96, 0xFF0000, 0xFF00, 0xFF, kPfRgb},
        {4, 32, 0, 0, 0, kPfRgb | kPfPaletteIndexed4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        Surface* s = Make(30, 10, c.bits);
        ASSERT_NE(s, nullptr);
        SurfaceDesc desc;
        ASSERT_EQ(s->GetSurfaceDesc(&desc), kDDOk);
        EXPECT_EQ(desc.width, 30u);
        EXPECT_EQ(desc.height, 10u);
        EXPECT_EQ(static_cast<uint32_t>(desc.pitch), c.pitch);
        EXPECT_EQ(desc.pixelFormat.rgbBitCount, c.bits);
        EXPECT_EQ(desc.pixelFormat.redMask, c.red);
        EXPECT_EQ(desc.pixelFormat.greenMask, c.green);
        EXPECT_EQ(desc.pixelFormat.blueMask, c.blue);
        EXPECT_EQ(desc.pixelFormat.flags, c.flags);
    }
    // The display's 16-bit layout is what a 16-bit surface gets.
    SetDisplay16BitMasks(0x7C00, 0x3E0, 0x1F);
    PixelFormatDesc pf;
    // Make names no pixel format at 16 bits, so this surface follows the masks just set and not
    // the 0xF800 and 0x7E0 in the table.
    ASSERT_EQ(Make(4, 4)->GetPixelFormat(&pf), kDDOk);
    EXPECT_EQ(pf.redMask, 0x7C00u);
    EXPECT_EQ(pf.greenMask, 0x3E0u);
}

TEST_F(SurfacesTest, CreationRefusesBadDescriptions)
{
    // Stays null through all the refusals, which is checked at the end; there is then nothing to
    // release.
    Surface* s = nullptr;
    SurfaceDesc desc;
    desc.flags = kSdCaps | kSdWidth | kSdHeight;
    desc.caps = kCapsOffscreenPlain;
    desc.width = 0;
    desc.height = 4;
    EXPECT_EQ(dd->CreateSurface(&desc, &s), kDDErrInvalidParams);
    desc.width = 20000;
    EXPECT_EQ(dd->CreateSurface(&desc, &s), kDDErrInvalidParams);
    // The width is made valid again before the size is spoiled, so that each refusal has its own
    // cause.
    desc.width = 4;
    desc.size = 100;
    EXPECT_EQ(dd->CreateSurface(&desc, &s), kDDErrInvalidParams);
    desc.size = SurfaceDesc::kSize;
    desc.caps = kCapsZBuffer;
    desc.flags |= kSdZBufferBitDepth;
    desc.zBufferBitDepth = 12;
    EXPECT_EQ(dd->CreateSurface(&desc, &s), kDDErrInvalidPixelFormat);
    // The depth of 12 and its flag are still set here, yet the answer is about the two memory
    // kinds that exclude each other.
    desc.caps = kCapsSystemMemory | kCapsVideoMemory;
    EXPECT_EQ(dd->CreateSurface(&desc, &s), kDDErrInvalidCaps);
    EXPECT_EQ(s, nullptr);
}

TEST_F(SurfacesTest, PlacementAndItsFallBacks)
{
    SurfaceMachine machine;
    // Each budget is 8192 bytes, exactly one 64x64 surface at 16 bits, so a second one cannot fit.
    machine.localVideoBytes = 64 * 64 * 2;
    machine.nonLocalVideoBytes = 64 * 64 * 2;
    ResetSurfaceMachine(machine);
    uint32_t caps = 0;
    Surface* local = Make(64, 64, 16, kCapsOffscreenPlain | kCapsVideoMemory);
    local->GetCaps(&caps);
    EXPECT_TRUE(caps & kCapsLocalVidMem);
    EXPECT_EQ(GetLocalVideoBytesUsed(), 64u * 64 * 2);

    // Explicit video memory without room fails; no placement falls back.
    SurfaceDesc desc;
    desc.flags = kSdCaps | kSdWidth | kSdHeight;
    desc.width = desc.height = 64;
    desc.caps = kCapsOffscreenPlain | kCapsVideoMemory;
    Surface* s = nullptr;
    EXPECT_EQ(dd->CreateSurface(&desc, &s), kDDErrOutOfVideoMemory);
    // Without a placement the surface goes to system memory, although the non-local budget is
    // still unused at this point; the explicit request further down takes it.
    desc.caps = kCapsOffscreenPlain;
    ASSERT_EQ(dd->CreateSurface(&desc, &s), kDDOk);
    // Made without Make, so it has to be listed by hand for TearDown.
    made.push_back(s);
    s->GetCaps(&caps);
    EXPECT_TRUE(caps & kCapsSystemMemory);

    Surface* nonLocal = Make(64, 64, 16, kCapsOffscreenPlain | kCapsVideoMemory | kCapsNonLocalVidMem);
    nonLocal->GetCaps(&caps);
    EXPECT_TRUE(caps & kCapsNonLocalVidMem);
    // free starts at 1 so that the expected 0 proves the call wrote it.
    uint32_t total = 0, free = 1;
    dd->GetAvailableVidMem(kCapsTexture, &total, &free);
    // The total is 8192, one budget, and not the 16384 of both together.
    EXPECT_EQ(total, 64u * 64 * 2);
    EXPECT_EQ(free, 0u);

    // Released surfaces give their memory back.
    made.erase(std::find(made.begin(), made.end(), local));
    // The entry left made first; otherwise TearDown would release the same reference again.
    local->Release();
    EXPECT_EQ(GetLocalVideoBytesUsed(), 0u);
}

TEST_F(SurfacesTest, SurfacesMadeAndReleasedOnManyThreadsKeepTheCountsRight)
{
    // Little video memory: the threads also race for the fall-back.
    SurfaceMachine machine;
    machine.localVideoBytes = 8 * 32 * 32 * 2;
    ResetSurfaceMachine(machine);
    constexpr int kThreads = 4;
    constexpr int kRounds = 3000;
    // Each thread writes only its own slot and the slots are read after the joins, so no lock is
    // needed.
    int failures[kThreads] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // The description is local to the thread, and t is captured by value because the loop
            // variable moves on while threads start.
            SurfaceDesc desc;
            desc.flags = kSdCaps | kSdWidth | kSdHeight;
            desc.width = desc.height = 32;
            desc.caps = kCapsOffscreenPlain;
            for (int i = 0; i < kRounds; ++i) {
                // Two surfaces are held at once so that creations and releases from different
                // threads interleave. They start as null, so a failed creation is counted and then
                // skipped on release.
                Surface* s[2] = {};
                for (Surface*& one : s)
                    failures[t] += dd->CreateSurface(&desc, &one) != kDDOk;
                for (Surface* one : s)
                    if (one != nullptr)
                        one->Release();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int f : failures)
        EXPECT_EQ(f, 0);
    // After 4 * 3000 * 2 = 24000 creations, an update lost between threads would leave a counter
    // off zero.
    EXPECT_EQ(GetLiveSurfaceCount(), 0u);
    EXPECT_EQ(GetLocalVideoBytesUsed(), 0u);
    EXPECT_EQ(GetSystemBytesUsed(), 0u);
}

TEST_F(SurfacesTest, LockRules)
{
    Surface* s = Make(8, 4);
    SurfaceDesc desc;
    ASSERT_EQ(s->Lock(nullptr, &desc, kLockWait | kLockNoSysLock), kDDOk);
    EXPECT_NE(desc.surface, nullptr);
    EXPECT_EQ(desc.pitch, 16);
    SurfaceDesc again;
    // Waiting does not help against a lock that is still open: the second one is refused at once,
    // and so is a blit into the surface.
    EXPECT_EQ(s->Lock(nullptr, &again, kLockWait), kDDErrSurfaceBusy);
    EXPECT_EQ(s->Blt(nullptr, Make(8, 4), nullptr, kBltWait, nullptr), kDDErrSurfaceBusy);
    int dummy = 0;
    // A pointer that is not the locked one is refused and the lock stays in place, which is why
    // the next Unlock still succeeds.
    EXPECT_EQ(s->Unlock(&dummy), kDDErrInvalidParams);
    EXPECT_EQ(s->Unlock(desc.surface), kDDOk);
    EXPECT_EQ(s->Unlock(nullptr), kDDErrNotLocked);

    // A part of the surface.
    const Rect part{2, 1, 6, 3};
    ASSERT_EQ(s->Lock(&part, &desc, kLockWait), kDDOk);
    SurfaceDesc whole;
    s->Unlock(nullptr);
    s->Lock(nullptr, &whole, kLockWait);
    // Right and bottom are exclusive, and a partial lock points at its own top left pixel: one row
    // of 16 bytes plus two pixels of 2 bytes. The first address is only compared after its unlock,
    // never read.
    EXPECT_EQ(static_cast<uint8_t*>(desc.surface), static_cast<uint8_t*>(whole.surface) + 16 + 4);
    s->Unlock(nullptr);
    const Rect outside{4, 0, 9, 4};
    EXPECT_EQ(s->Lock(&outside, &desc, kLockWait), kDDErrInvalidRect);
}

TEST_F(SurfacesTest, FillsAreMaskedAndStayInTheirRectangle)
{
    Surface* s = Make(4, 3);
    BltFx fx;
    // Only the low 16 bits fit a pixel, so 0x5678 is expected in columns 1 and 2 of rows 1 and 2;
    // the other pixels keep the zero of a new surface.
    fx.fillColor = 0x12345678;
    const Rect r{1, 1, 3, 3};
    ASSERT_EQ(s->Blt(&r, nullptr, nullptr, kBltWait | kBltColorFill, &fx), kDDOk);
    EXPECT_EQ(Pixels16(s), (std::vector<uint16_t>{0, 0, 0, 0, 0, 0x5678, 0x5678, 0, 0, 0x5678, 0x5678, 0}));

    // A depth fill needs a depth surface; a colour fill a colour one.
    EXPECT_EQ(s->Blt(&r, nullptr, nullptr, kBltWait | kBltDepthFill, &fx), kDDErrInvalidParams);
    SurfaceDesc desc;
    desc.flags = kSdCaps | kSdWidth | kSdHeight | kSdZBufferBitDepth;
    desc.width = 4;
    desc.height = 3;
    desc.zBufferBitDepth = 32;
    desc.caps = kCapsZBuffer;
    Surface* z = nullptr;
    ASSERT_EQ(dd->CreateSurface(&desc, &z), kDDOk);
    made.push_back(z);
    fx.fillDepth = 0xCAFEBABE;
    ASSERT_EQ(z->Blt(nullptr, nullptr, nullptr, kBltWait | kBltDepthFill, &fx), kDDOk);
    ASSERT_EQ(z->Lock(nullptr, &desc, kLockWait), kDDOk);
    // At 4 bytes a pixel the pitch is 16, so index 5 is row 1, column 1. All 32 bits of the depth
    // value are kept.
    EXPECT_EQ(static_cast<uint32_t*>(desc.surface)[5], 0xCAFEBABEu);
    z->Unlock(nullptr);
    EXPECT_EQ(z->Blt(nullptr, nullptr, nullptr, kBltWait | kBltColorFill, &fx), kDDErrInvalidParams);

    // Effects of the wrong size and out-of-surface rectangles are refused.
    BltFx bad;
    bad.size = 12;
    EXPECT_EQ(s->Blt(nullptr, nullptr, nullptr, kBltColorFill, &bad), kDDErrInvalidParams);
    // The right edge is 5 on a surface 4 wide. Without a clipper such a rectangle is refused, not
    // cut.
    const Rect off{2, 2, 5, 3};
    EXPECT_EQ(s->Blt(&off, nullptr, nullptr, kBltColorFill, &fx), kDDErrInvalidRect);
}

TEST_F(SurfacesTest, CopyModes)
{
    Surface* src = Numbered(4, 2);
    struct Case {
        const char* name;
        uint32_t flags;
        uint32_t ddfx;
        bool overrideKey;
        std::vector<uint16_t> expected;
    };
    // Source rows: 1 2 3 4 / 17 18 19 20; the destination starts at 0xEEEE.
    const uint16_t E = 0xEEEE;
    // The source key is 2 and the override key is 3. "source key" leaves the background where the
    // 2 would land, and "key override" ignores the source's own key, so 2 is copied and 3 is left
    // out. With a mirror the key is tested on the source pixel, so the gap moves from column 1 to
    // column 2.
    const Case cases[] = {
        {"plain", kBltWait, 0, false, {1, 2, 3, 4, 17, 18, 19, 20}},
        {"mirror left-right", kBltWait | kBltDDFX, kFxMirrorLeftRight, false, {4, 3, 2, 1, 20, 19, 18, 17}},
        {"mirror up-down", kBltWait | kBltDDFX, kFxMirrorUpDown, false, {17, 18, 19, 20, 1, 2, 3, 4}},
        {"both mirrors", kBltWait | kBltDDFX, kFxMirrorLeftRight | kFxMirrorUpDown, false,
         {20, 19, 18, 17, 4, 3, 2, 1}},
        {"source key", kBltWait | kBltKeySrc, 0, false, {1, E, 3, 4, 17, 18, 19, 20}},
        {"key override", kBltWait | kBltKeySrcOverride, 0, true, {1, 2, E, 4, 17, 18, 19, 20}},
        {"key and mirror", kBltWait | kBltKeySrc | kBltDDFX, kFxMirrorLeftRight, false, {4, 3, E, 1, 20, 19, 18, 17}},
        {"rop srccopy", kBltWait | kBltRop, 0, false, {1, 2, 3, 4, 17, 18, 19, 20}},
    };
    // The key is set once for the whole table, so the plain case also proves that a key does
    // nothing until its flag asks for it.
    const ColorKey key{2, 2};
    src->SetColorKey(kCKeySrcBlt, &key);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface* dst = Make(4, 2);
        // 0xEEEE does not occur in the source, so a pixel skipped by a key can be told from a
        // copied one.
        Write16(dst, std::vector<uint16_t>(8, E));
        BltFx fx;
        fx.ddfx = c.ddfx;
        // The raster operation and the override key are filled in for each case; without their
        // flags they must have no effect.
        fx.rop = kRopSrcCopy;
        fx.srcColorKey = {3, 3};
        ASSERT_EQ(dst->Blt(nullptr, src, nullptr, c.flags, &fx), kDDOk);
        EXPECT_EQ(Pixels16(dst), c.expected);
    }
}

TEST_F(SurfacesTest, StretchSamplesTheNearestPixel)
{
    Surface* src = Numbered(4, 2);
    Surface* wide = Make(8, 4);
    // Sampling at pixel centres gives column (2x + 1) * 4 / 16 rounded down, so x = 0 and 1 read
    // column 0 and x = 2 reads column 1. Rows double in the same way.
    ASSERT_EQ(wide->Blt(nullptr, src, nullptr, kBltWait, nullptr), kDDOk);
    EXPECT_EQ(Pixels16(wide), (std::vector<uint16_t>{1,  1,  2,  2,  3,  3,  4,  4,  1,  1,  2,  2,  3,  3,  4,  4,
                                                     17, 17, 18, 18, 19, 19, 20, 20, 17, 17, 18, 18, 19, 19, 20, 20}));
    Surface* narrow = Make(2, 1);
    ASSERT_EQ(narrow->Blt(nullptr, src, nullptr, kBltWait, nullptr), kDDOk);
    // Centres of 2x2 blocks: columns 1 and 3 of row 1.
    EXPECT_EQ(Pixels16(narrow), (std::vector<uint16_t>{18, 20}));
    // Stretch and mirror together.
    Surface* mirrored = Make(8, 1);
    BltFx fx;
    fx.ddfx = kFxMirrorLeftRight;
    const Rect row{0, 0, 4, 1};
    // The row stretches to 1 1 2 2 3 3 4 4, and the mirror then turns the whole result round.
    ASSERT_EQ(mirrored->Blt(nullptr, src, &row, kBltWait | kBltDDFX, &fx), kDDOk);
    EXPECT_EQ(Pixels16(mirrored), (std::vector<uint16_t>{4, 4, 3, 3, 2, 2, 1, 1}));
}

TEST_F(SurfacesTest, RectanglesOutsideASurfaceAreRefusedAndNothingIsTouched)
{
    Surface* src = Numbered(4, 4);
    Surface* dst = Make(4, 4);
    Write16(dst, std::vector<uint16_t>(16, 7));
    const struct {
        Rect dst, src;
    } cases[] = {
        {{0, 0, 2, 2}, {3, 3, 5, 5}},   // source leaves its surface
        {{-1, 0, 1, 2}, {0, 0, 2, 2}},  // destination leaves its surface
        {{0, 0, 2, 2}, {2, 2, 2, 4}},   // empty source
        {{3, 0, 1, 2}, {0, 0, 2, 2}},   // reversed destination
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dst->Blt(&c.dst, src, &c.src, kBltWait, nullptr), kDDErrInvalidRect);
    }
    // One check after the loop covers the four refusals: none of them may have written even the
    // part that lay inside.
    EXPECT_EQ(Pixels16(dst), std::vector<uint16_t>(16, 7));
    // Different depths are not converted.
    EXPECT_EQ(dst->Blt(nullptr, Make(4, 4, 32), nullptr, kBltWait, nullptr), kDDErrInvalidPixelFormat);
    // Depth-compared blits are not offered; a key the source lacks is an error.
    BltFx fx;
    EXPECT_EQ(dst->Blt(nullptr, src, nullptr, kBltWait | kBltZBuffer, &fx), kDDErrUnsupported);
    EXPECT_EQ(dst->Blt(nullptr, src, nullptr, kBltWait | kBltKeySrc, nullptr), kDDErrNoColorKey);
    fx.rop = 0x00EE0086;
    EXPECT_EQ(dst->Blt(nullptr, src, nullptr, kBltWait | kBltRop, &fx), kDDErrUnsupported);
}

TEST_F(SurfacesTest, OverlappingCopyOnOneSurface)
{
    Surface* s = Numbered(4, 1);
    const Rect from{0, 0, 3, 1};
    const Rect to{1, 0, 4, 1};
    // Columns 0 to 2 move one to the right over themselves. A plain left-to-right copy would read
    // pixels it had just written and give 1 1 1 1.
    ASSERT_EQ(s->Blt(&to, s, &from, kBltWait, nullptr), kDDOk);
    EXPECT_EQ(Pixels16(s), (std::vector<uint16_t>{1, 1, 2, 3}));
}

TEST_F(SurfacesTest, ClipperLimitsTheDestination)
{
    Surface* src = Numbered(4, 4);
    Surface* dst = Make(4, 4);
    Clipper* clipper = nullptr;
    ASSERT_EQ(dd->CreateClipper(0, &clipper), kDDOk);
    ASSERT_EQ(clipper->SetHWnd(0, 0x55), kDDOk);
    ASSERT_EQ(dst->SetClipper(clipper), kDDOk);
    // Without a list, the surface bounds: a destination hanging off the left is cut.
    const Rect left{-2, 0, 2, 1};
    // The rectangle is 4 wide, so columns map one to one, and cutting it must not rescale the
    // source. Row (2 * 0 + 1) * 4 / 2 = 2 gives 2 * 16 + 2 + 1 = 35 at x = 0.
    ASSERT_EQ(dst->Blt(&left, src, nullptr, kBltWait, nullptr), kDDOk);
    // Source 4x4 onto 4x1: rows sampled at source row 2, columns 2 and 3 land on x = 0, 1.
    std::vector<uint16_t> px = Pixels16(dst);
    EXPECT_EQ(px[0], 35);
    EXPECT_EQ(px[1], 36);
    EXPECT_EQ(px[2], 0);

    const Rect list[] = {{0, 2, 1, 3}, {3, 3, 9, 9}};
    // The list is set on a clipper that is already attached, and the next blit must follow it.
    ASSERT_EQ(clipper->SetClipList(list, 2), kDDOk);
    uint32_t count = 0;
    // A null list asks for the count alone.
    ASSERT_EQ(clipper->GetClipList(nullptr, &count), kDDOk);
    EXPECT_EQ(count, 2u);
    ASSERT_EQ(dst->Blt(nullptr, src, nullptr, kBltWait, nullptr), kDDOk);
    px = Pixels16(dst);
    EXPECT_EQ(px[2 * 4 + 0], 33);  // inside the first rectangle
    // Still zero, because the earlier blit wrote only row 0.
    EXPECT_EQ(px[2 * 4 + 1], 0);   // outside both
    EXPECT_EQ(px[3 * 4 + 3], 52);  // inside the second, cut to the surface
    EXPECT_EQ(px[3 * 4 + 2], 0);
    Clipper* back = nullptr;
    ASSERT_EQ(dst->GetClipper(&back), kDDOk);
    EXPECT_EQ(back, clipper);
    // GetClipper handed out a reference of its own, which must be given back.
    back->Release();
    dst->SetClipper(nullptr);
    clipper->Release();
}

TEST_F(SurfacesTest, FlipChainWithOneBackBuffer)
{
    SurfaceDesc desc;
    // No width or height is given; the primary takes them from the display mode, as the 640 below
    // shows.
    desc.flags = kSdCaps | kSdBackBufferCount;
    desc.backBufferCount = 1;
    desc.caps = kCaps3DDevice | kCapsPrimarySurface | kCapsFlip | kCapsComplex;
    Surface* front = nullptr;
    // A flipping primary needs exclusive mode, so the same description fails here and succeeds
    // once the level and mode are set.
    EXPECT_EQ(dd->CreateSurface(&desc, &front), kDDErrNoExclusiveMode);
    ASSERT_EQ(dd->SetCooperativeLevel(0x77, kSclExclusive | kSclFullScreen), kDDOk);
    ASSERT_EQ(dd->SetDisplayMode(640, 480, 16), kDDOk);
    ASSERT_EQ(dd->CreateSurface(&desc, &front), kDDOk);
    made.push_back(front);
    Surface* second = nullptr;
    EXPECT_EQ(dd->CreateSurface(&desc, &second), kDDErrPrimaryExists);

    Surface* back = nullptr;
    ASSERT_EQ(front->GetAttachedSurface(kCapsBackBuffer, &back), kDDOk);
    // GetAttachedSurface returned a new reference, so the back buffer is listed for release as
    // well.
    made.push_back(back);
    SurfaceDesc fd;
    front->GetSurfaceDesc(&fd);
    EXPECT_EQ(fd.width, 640u);
    EXPECT_EQ(fd.backBufferCount, 1u);

    // Writing into the back page changes nothing on the screen (a host
    // uploads nothing); the flip does. A lock to read changes nothing.
    uint32_t generation = GetPrimaryGeneration();
    BltFx fx;
    fx.fillColor = 0x1234;
    ASSERT_EQ(back->Blt(nullptr, nullptr, nullptr, kBltColorFill, &fx), kDDOk);
    SurfaceDesc locked;
    ASSERT_EQ(back->Lock(nullptr, &locked, kLockWait), kDDOk);
    ASSERT_EQ(back->Unlock(nullptr), kDDOk);
    EXPECT_EQ(GetPrimaryGeneration(), generation);
    ASSERT_EQ(front->Lock(nullptr, &locked, kLockWait | kLockReadOnly), kDDOk);
    ASSERT_EQ(front->Unlock(nullptr), kDDOk);
    EXPECT_EQ(GetPrimaryGeneration(), generation);
    ASSERT_EQ(front->Flip(nullptr, kFlipWait), kDDOk);
    EXPECT_NE(GetPrimaryGeneration(), generation);
    // Taken again so that the write lock is judged apart from the flip.
    generation = GetPrimaryGeneration();
    ASSERT_EQ(front->Lock(nullptr, &locked, kLockWait), kDDOk);
    ASSERT_EQ(front->Unlock(nullptr), kDDOk);
    EXPECT_NE(GetPrimaryGeneration(), generation) << "a lock to write";
    // The flip exchanges pixels, not objects: front now shows the fill, and back holds the zeros
    // shown before. These reads lock for writing, so they come after the generation checks.
    EXPECT_EQ(Pixels16(front)[0], 0x1234);
    EXPECT_EQ(Pixels16(back)[0], 0);
    // Only the front surface can flip, and a target named for the flip must belong to its chain.
    EXPECT_EQ(back->Flip(nullptr, kFlipWait), kDDErrNotFlippable);
    EXPECT_EQ(front->Flip(Make(4, 4), kFlipWait), kDDErrInvalidParams);
    // The page shown before the first flip comes back.
    ASSERT_EQ(dd->FlipToGDISurface(), kDDOk);
    EXPECT_EQ(Pixels16(front)[0], 0);
    // A back buffer created with its front cannot be taken out of the chain.
    EXPECT_EQ(front->DeleteAttachedSurface(0, back), kDDErrUnsupported);
}

TEST_F(SurfacesTest, AttachedSurfaces)
{
    Surface* colour = Make(8, 8);
    SurfaceDesc desc;
    desc.flags = kSdCaps | kSdWidth | kSdHeight | kSdZBufferBitDepth;
    desc.width = desc.height = 8;
    desc.zBufferBitDepth = 16;
    desc.caps = kCapsZBuffer;
    Surface* z = nullptr;
    // z is not put in made, because this test gives up its own reference partway through.
    ASSERT_EQ(dd->CreateSurface(&desc, &z), kDDOk);
    EXPECT_EQ(colour->DeleteAttachedSurface(0, z), kDDErrNotAttached);
    ASSERT_EQ(colour->AddAttachedSurface(z), kDDOk);
    // A depth surface can belong to one surface at a time. The next two lines show that the sizes
    // must match and that a surface cannot be attached to itself.
    EXPECT_EQ(Make(8, 8)->AddAttachedSurface(z), kDDErrAlreadyAttached);
    EXPECT_EQ(colour->AddAttachedSurface(Make(4, 8)), kDDErrCannotAttach);
    EXPECT_EQ(colour->AddAttachedSurface(colour), kDDErrInvalidParams);
    Surface* found = nullptr;
    ASSERT_EQ(colour->GetAttachedSurface(kCapsZBuffer, &found), kDDOk);
    EXPECT_EQ(found, z);
    found->Release();
    // The colour surface keeps the attached one alive.
    z->Release();
    // Counted while only the attachment keeps z alive, so detaching it must lower the count by
    // exactly one.
    const uint32_t live = GetLiveSurfaceCount();
    ASSERT_EQ(colour->DeleteAttachedSurface(0, z), kDDOk);
    EXPECT_EQ(GetLiveSurfaceCount(), live - 1);
}

TEST_F(SurfacesTest, PalettesAndColourKeys)
{
    PaletteEntry entries[256];
    for (int i = 0; i < 256; ++i)
        entries[i] = {static_cast<uint8_t>(i), 0, static_cast<uint8_t>(255 - i), 0};
    Palette* palette = nullptr;
    ASSERT_EQ(dd->CreatePalette(kPal8Bit, entries, &palette), kDDOk);
    // The refused call must leave palette alone, since the lines below still use it.
    EXPECT_EQ(dd->CreatePalette(0x99, entries, &palette), kDDErrInvalidParams);
    Surface* indexed = Make(4, 4, 8);
    ASSERT_EQ(indexed->SetPalette(palette), kDDOk);
    EXPECT_EQ(Make(4, 4)->SetPalette(palette), kDDErrInvalidPixelFormat);
    Palette* got = nullptr;
    ASSERT_EQ(indexed->GetPalette(&got), kDDOk);
    PaletteEntry e;
    ASSERT_EQ(got->GetEntries(200, 1, &e), kDDOk);
    // Red is the index and blue is 255 minus it, so entry 200 must give 200 and 55.
    EXPECT_EQ(e.red, 200);
    EXPECT_EQ(e.blue, 55);
    // Entries 255 and 256 are asked for, one past the end, so the whole request is refused.
    EXPECT_EQ(got->GetEntries(255, 2, &e), kDDErrInvalidParams);
    got->Release();
    palette->Release();
    EXPECT_EQ(indexed->SetPalette(nullptr), kDDOk);

    Surface* s = Make(2, 2);
    ColorKey key;
    EXPECT_EQ(s->GetColorKey(kCKeySrcBlt, &key), kDDErrNoColorKey);
    const ColorKey set{5, 5};
    ASSERT_EQ(s->SetColorKey(kCKeySrcBlt, &set), kDDOk);
    ASSERT_EQ(s->GetColorKey(kCKeySrcBlt, &key), kDDOk);
    EXPECT_EQ(key.low, 5u);
    // A null key removes the one that was set, after which reading it fails as it did at first.
    ASSERT_EQ(s->SetColorKey(kCKeySrcBlt, nullptr), kDDOk);
    EXPECT_EQ(s->GetColorKey(kCKeySrcBlt, &key), kDDErrNoColorKey);
}

TEST_F(SurfacesTest, LostSurfaces)
{
    Surface* video = Make(4, 4, 16, kCapsOffscreenPlain | kCapsVideoMemory);
    Surface* system = Make(4, 4, 16, kCapsOffscreenPlain | kCapsSystemMemory);
    Write16(video, std::vector<uint16_t>(16, 9));
    LoseSurfaces();
    EXPECT_EQ(video->IsLost(), kDDErrSurfaceLost);
    // The general loss takes video memory only; the system surface keeps working.
    EXPECT_EQ(system->IsLost(), kDDOk);
    SurfaceDesc desc;
    EXPECT_EQ(video->Lock(nullptr, &desc, kLockWait), kDDErrSurfaceLost);
    // A lost surface stops a blit from either side, as source or as destination.
    EXPECT_EQ(system->Blt(nullptr, video, nullptr, kBltWait, nullptr), kDDErrSurfaceLost);
    EXPECT_EQ(video->Blt(nullptr, system, nullptr, kBltWait, nullptr), kDDErrSurfaceLost);
    BltFx fx;
    EXPECT_EQ(video->Blt(nullptr, nullptr, nullptr, kBltColorFill, &fx), kDDErrSurfaceLost);

    SetRestoreRefused(true);
    // While restoring is refused the call fails, and it can be tried again later.
    EXPECT_EQ(video->Restore(), kDDErrGeneric);
    SetRestoreRefused(false);
    ASSERT_EQ(video->Restore(), kDDOk);
    EXPECT_EQ(video->IsLost(), kDDOk);
    // The pixels did not survive.
    EXPECT_NE(Pixels16(video), std::vector<uint16_t>(16, 9));

    // A mode change loses video surfaces; a primary made for the old mode
    // cannot be restored in the new one.
    SurfaceDesc pd;
    pd.flags = kSdCaps;
    pd.caps = kCapsPrimarySurface;
    Surface* primary = nullptr;
    ASSERT_EQ(dd->CreateSurface(&pd, &primary), kDDOk);
    made.push_back(primary);
    ASSERT_EQ(dd->SetCooperativeLevel(0x77, kSclExclusive | kSclFullScreen), kDDOk);
    ASSERT_EQ(dd->SetDisplayMode(800, 600, 32), kDDOk);
    // Restored above, then lost again: each mode change makes a new Restore necessary.
    EXPECT_EQ(video->IsLost(), kDDErrSurfaceLost);
    EXPECT_EQ(primary->Restore(), kDDErrWrongMode);
    // 801x600 is not among the listed modes; no nearby mode is chosen instead.
    EXPECT_EQ(dd->SetDisplayMode(801, 600, 16), kDDErrUnsupported);
    ASSERT_EQ(dd->RestoreDisplayMode(), kDDOk);
    // The primary fits again once the old display mode is back, so the same surface can now be
    // restored.
    EXPECT_EQ(primary->Restore(), kDDOk);

    // One surface can be lost on its own, system memory too.
    LoseSurface(system);
    EXPECT_EQ(system->IsLost(), kDDErrSurfaceLost);
}

TEST_F(SurfacesTest, CooperativeLevel)
{
    // Exclusive mode needs a window, and it also needs the full-screen flag beside it.
    EXPECT_EQ(dd->SetCooperativeLevel(0, kSclExclusive | kSclFullScreen), kDDErrInvalidParams);
    EXPECT_EQ(dd->SetCooperativeLevel(1, kSclExclusive), kDDErrInvalidParams);
    ASSERT_EQ(dd->SetCooperativeLevel(1, kSclExclusive | kSclFullScreen), kDDOk);
    DirectDraw* other = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &other), kDDOk);
    // Exclusive mode belongs to one DirectDraw object at a time, and while dd holds it the other
    // cannot change the display mode either. Going back to the normal level frees it.
    EXPECT_EQ(other->SetCooperativeLevel(2, kSclExclusive | kSclFullScreen), kDDErrNoExclusiveMode);
    EXPECT_EQ(other->SetDisplayMode(640, 480, 16), kDDErrNoExclusiveMode);
    ASSERT_EQ(dd->SetCooperativeLevel(1, kSclNormal), kDDOk);
    EXPECT_EQ(other->SetCooperativeLevel(2, kSclExclusive | kSclFullScreen), kDDOk);
    other->Release();
    DriverCaps caps;
    ASSERT_EQ(dd->GetCaps(&caps), kDDOk);
    EXPECT_EQ(caps.caps & kDCapsZBlts, 0u);
    SurfaceMachine machine;
    machine.depthBlitCaps = true;
    ResetSurfaceMachine(machine);
    // dd was created before this reset yet reports the new ability, so the capabilities follow the
    // current machine and not the one present at creation.
    ASSERT_EQ(dd->GetCaps(&caps), kDDOk);
    EXPECT_NE(caps.caps & kDCapsZBlts, 0u);
}

}  // namespace
