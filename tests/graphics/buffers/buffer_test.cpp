// The pixel buffer: creation in a format, locks, colour key, memory size,
// restore modes after an injected loss, the module set-up, and the copies
// the buffer makes of itself.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "foundation/text/string_object.h"
#include "graphics/buffers/buffer_w95.h"
#include "graphics/blend/palette.h"
#include "tests/graphics/driver_fixture.h"
#include "tests/support/test_display_driver.h"

namespace {

using travonel_test::cTestDisplayDriver;

// Holds one reference to a buffer.
struct cHeld {
    // New buffers start with a count of 0, so this reference is what keeps one alive until the
    // holder goes; a bare Release would destroy it. A null pointer is accepted and ignored.
    explicit cHeld(cKXBufferW95* b) : buffer(b)
    {
        if (buffer != nullptr)
            buffer->AddRef();
    }
    ~cHeld()
    {
        if (buffer != nullptr)
            buffer->Release();
    }
    cHeld(const cHeld&) = delete;
    cHeld& operator=(const cHeld&) = delete;
    cKXBufferW95* operator->() const { return buffer; }
    cKXBufferW95* buffer;
};

// Paint and Read share one view of a 16-bit buffer: lock for pixels, step rows by the pitch and
// columns by two bytes, unlock. A test that paints, does something and reads back can therefore
// compare plain vectors without padding. Buffers from Make carry no reference and go straight into
// a cHeld in most tests.
class BufferTest : public travonel_test::cDriverTest {
protected:
    void Start(const plat::SurfaceMachine& machine, bool systemMemory = false)
    {
        cDriverTest::Start(machine, false, systemMemory);
    }

    static cKXBufferW95* Make(uint32_t width, uint32_t height, cKXPixelFormat format = cKXPixelFormat(4),
                              uint32_t depth = 0, uint32_t kind = 1)
    {
        cKXBufferW95* b = new cKXBufferW95();
        // EXPECT rather than ASSERT, because a fatal assertion cannot return from a function with
        // a result. After a failed Init the caller still gets the buffer.
        EXPECT_TRUE(b->Init(width, height, format, nullptr, depth, kind, 0));
        return b;
    }

    // Pixel (x, y) of a 16-bit buffer becomes base + y * 16 + x.
    static void Paint(cKXBuffer* b, uint16_t base)
    {
        // A refused lock ends only Paint; the calling test runs on with the old pixels.
        ASSERT_TRUE(b->Lock(kKXLockPixels));
        uint8_t* bits = static_cast<uint8_t*>(b->GetBits());
        for (uint32_t y = 0; y < b->GetHeight(); ++y)
            for (uint32_t x = 0; x < b->GetWidth(); ++x) {
                // With base 0x100, pixel (7, 1) becomes 0x100 + 16 + 7 = 0x117. Values are unique
                // only up to 16 columns, since (16, 0) and (0, 1) are both base + 16.
                const uint16_t v = static_cast<uint16_t>(base + y * 16 + x);
                std::memcpy(bits + y * b->GetPitch() + x * 2, &v, 2);
            }
        b->Unlock(kKXLockPixels);
    }
    static std::vector<uint16_t> Read(cKXBuffer* b)
    {
        std::vector<uint16_t> out;
        // A refused lock gives an empty vector, which fails a comparison with any expected pixels
        // instead of touching null memory.
        if (!b->Lock(kKXLockPixels))
            return out;
        const uint8_t* bits = static_cast<const uint8_t*>(b->GetBits());
        for (uint32_t y = 0; y < b->GetHeight(); ++y)
            for (uint32_t x = 0; x < b->GetWidth(); ++x) {
                uint16_t v;
                std::memcpy(&v, bits + y * b->GetPitch() + x * 2, 2);
                out.push_back(v);
            }
        b->Unlock(kKXLockPixels);
        return out;
    }
    // Needs a buffer that can be locked and a pixel inside it, since the index goes unchecked into
    // the vector from Read.
    static uint16_t At(cKXBuffer* b, uint32_t x, uint32_t y) { return Read(b)[y * b->GetWidth() + x]; }
};

TEST_F(BufferTest, InitRefusesZeroSizesAndASecondInit)
{
    cHeld b(new cKXBufferW95());
    // A zero width or height fails without using up the one Init allowed: the same buffer accepts
    // 10 x 10 next.
    EXPECT_FALSE(b->Init(0, 10, cKXPixelFormat(4), nullptr, 0, 1, 0));
    EXPECT_FALSE(b->Init(10, 0, cKXPixelFormat(4), nullptr, 0, 1, 0));
    EXPECT_FALSE(b->CheckReady());  // no surface yet: not ready
    ASSERT_TRUE(b->Init(10, 10, cKXPixelFormat(4), nullptr, 0, 1, 0));
    EXPECT_TRUE(b->CheckReady());
    // A buffer with a surface turns down another Init, even with equal arguments; Shutdown has to
    // come first, and a new size is then accepted.
    EXPECT_FALSE(b->Init(10, 10, cKXPixelFormat(4), nullptr, 0, 1, 0));
    ASSERT_TRUE(b->Shutdown());
    EXPECT_EQ(b->GetColorSurface(), nullptr);
    EXPECT_TRUE(b->Init(12, 6, cKXPixelFormat(4), nullptr, 0, 1, 0));
    EXPECT_EQ(b->GetWidth(), 12u);
    EXPECT_EQ(b->GetHeight(), 6u);
    const cKXRect expected{0, 0, 12, 6};
    EXPECT_EQ(*b->GetRectPtr(), expected);
    cKXRect r;
    b->GetRect(&r);
    EXPECT_EQ(r, expected);
}

TEST_F(BufferTest, TheDisplayCodeBecomesTheRealLayout)
{
    // The channel widths follow from the masks: 5:6:5 is code 7, 5:5:5 is 5, 6:5:5 with red 0xFC00
    // is 6, and 5:5:6 with blue 0x3F is 8.
    const struct {
        uint32_t red, green, blue;
        uint32_t code;
    } cases[] = {
        {0xF800, 0x7E0, 0x1F, 7}, {0x7C00, 0x3E0, 0x1F, 5}, {0xFC00, 0x3E0, 0x1F, 6}, {0xF800, 0x7C0, 0x3F, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        plat::SurfaceMachine machine;
        machine.redMask16 = c.red;
        machine.greenMask16 = c.green;
        machine.blueMask16 = c.blue;
        Start(machine);
        // The module set-up found the same layout for its blend.
        EXPECT_EQ(KXBufferModuleState().blendFormat, c.code);
        cHeld b(Make(4, 4));
        cKXPixelFormat format;
        EXPECT_EQ(b->GetPixelFormat(&format), &format);
        // Make asks for code 4, yet the buffer reports the layout found on the display in place of
        // 4.
        EXPECT_EQ(format, cKXPixelFormat(c.code, 16));
        EXPECT_EQ(b->GetBitsPerPixel(), 16u);
        EXPECT_EQ(b->GetBytesPerPixel(), 2u);
    }
    // An unknown 16-bit layout leaves the blend on 5:5:5.
    plat::SurfaceMachine odd;
    odd.redMask16 = 0xF000;
    odd.greenMask16 = 0xF00;
    odd.blueMask16 = 0xF0;
    Start(odd);
    EXPECT_EQ(KXBufferModuleState().blendFormat, 5u);
}

TEST_F(BufferTest, OtherFormats)
{
    cHeld eight(Make(5, 3, cKXPixelFormat(kKXPixelFormat8Bit)));
    cKXPixelFormat format;
    EXPECT_EQ(*eight->GetPixelFormatOut(&format), cKXPixelFormat(3, 8));
    cHeld wide(Make(5, 3, cKXPixelFormat(kKXPixelFormat32)));
    EXPECT_EQ(*wide->GetPixelFormat(&format), cKXPixelFormat(14, 32));
    EXPECT_EQ(wide->GetBytesPerPixel(), 4u);
    // Five 32-bit pixels need 20 bytes, but the row is padded to 8 pixels or 32 bytes, and three
    // rows make 96.
    EXPECT_EQ(wide->GetMemorySize(), 8u * 4 * 3);

    // A 24-bit surface is refused, not taken for 32 bits.
    cHeld three(new cKXBufferW95());
    EXPECT_FALSE(three->Init(5, 3, cKXPixelFormat(kKXPixelFormat32, 24), nullptr, 0, 1, 0));
    EXPECT_EQ(three->GetColorSurface(), nullptr);
    EXPECT_FALSE(three->CheckReady());
    EXPECT_EQ(three->GetMemorySize(), 0u);
}

TEST_F(BufferTest, MemorySizeCountsPaddedRowsOfBothSurfaces)
{
    cHeld b(Make(30, 10, cKXPixelFormat(4), 16));
    ASSERT_NE(b->GetDepthSurface(), nullptr);
    // Thirty 16-bit pixels take 60 bytes, padded to 64. Ten rows are 640 bytes, and the depth
    // surface adds the same again.
    EXPECT_EQ(b->GetMemorySize(), 1280u);
    uint32_t depth = 0;
    EXPECT_EQ(*b->GetSecondDepth(&depth), 16u);
    EXPECT_TRUE(b->HasSecondSurface());
    cHeld plain(Make(30, 10));
    EXPECT_EQ(plain->GetMemorySize(), 640u);
    EXPECT_FALSE(plain->HasSecondSurface());
}

TEST_F(BufferTest, ReferencesAndInterfaces)
{
    // A buffer nobody added a reference to goes with its first Release.
    const uint32_t live = plat::GetLiveSurfaceCount();
    cKXBufferW95* b = Make(4, 4);
    // One surface more, since this buffer has no depth. Comparing with the count taken before
    // keeps surfaces owned elsewhere out of the check.
    EXPECT_EQ(plat::GetLiveSurfaceCount(), live + 1);
    EXPECT_EQ(b->Release(), 0u);
    EXPECT_EQ(plat::GetLiveSurfaceCount(), live);

    b = Make(4, 4);
    void* out = nullptr;
    ASSERT_TRUE(b->QueryInterface(kKXIIDBuffer, &out));  // count 1
    EXPECT_EQ(out, static_cast<cKXBuffer*>(b));
    // The void pointer must be cast to the very interface requested, as each base may sit at
    // another address in the object.
    ASSERT_TRUE(b->QueryInterface(kKXIIDBufferSurfaces, &out));  // count 2
    EXPECT_EQ(static_cast<cKXBufferSurfaces*>(out)->GetColorSurface(), b->GetColorSurface());
    EXPECT_EQ(static_cast<cKXBufferSurfaces*>(out)->GetDepthSurface(), nullptr);
    ASSERT_TRUE(b->QueryInterface(kKXIIDUnknown, &out));  // count 3
    EXPECT_FALSE(b->QueryInterface(KXIID{0x1234}, &out));
    // The interfaces share one count: releasing through this one takes 3 to 2. It also shows that
    // the unknown id just above added no reference.
    EXPECT_EQ(static_cast<cKXBufferSurfaces*>(b)->Release(), 2u);
    EXPECT_EQ(b->Release(), 1u);
    EXPECT_EQ(b->Release(), 0u);
    EXPECT_EQ(plat::GetLiveSurfaceCount(), live);
}

TEST_F(BufferTest, LockRules)
{
    // One buffer serves all the cases, so whatever a case leaves locked would spoil the next.
    cHeld b(Make(8, 8, cKXPixelFormat(4), 16));
    struct Step {
        enum Kind { kLock, kUnlock, kLockSecond, kUnlockSecond } kind;
        uint32_t flags;
        bool granted;
    };
    // The order of locks matters. A pixel lock (0x40, 0x4 or 0x100) blocks a later blit lock
    // (0x10), while a pixel lock after a blit lock is granted. In that case only the pixel lock is
    // given back, so the buffer still counts as locked at the end. A pixel lock on the colour
    // surface blocks a blit lock on the depth surface as well.
    const struct {
        const char* name;
        std::vector<Step> steps;
        bool lockedAfter;
    } cases[] = {
        {"pixels twice", {{Step::kLock, 0x40, true}, {Step::kLock, 0x40, true}, {Step::kUnlock, 0x40, true},
                          {Step::kUnlock, 0x40, true}},
         false},
        {"blit refused under pixels",
         {{Step::kLock, 0x40, true}, {Step::kLock, 0x10, false}, {Step::kLock, 0x1, false}, {Step::kUnlock, 0x40, true}},
         false},
        {"pixels under a blit", {{Step::kLock, 0x10, true}, {Step::kLock, 0x40, true}, {Step::kUnlock, 0x40, true}},
         true},
        {"depth blit refused under colour pixels",
         {{Step::kLock, 0x40, true}, {Step::kLockSecond, 0x10, false}, {Step::kUnlock, 0x40, true}}, false},
        {"depth pixels", {{Step::kLockSecond, 0x40, true}, {Step::kLockSecond, 0x10, false},
                          {Step::kUnlockSecond, 0x40, true}},
         false},
        {"other pixel bits", {{Step::kLock, 0x4, true}, {Step::kLock, 0x100, true}, {Step::kLock, 0x10, false},
                              {Step::kUnlock, 0x4, true}, {Step::kUnlock, 0x100, true}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Step& s : c.steps) {
            bool granted = false;
            switch (s.kind) {
            case Step::kLock:
                granted = b->Lock(s.flags);
                break;
            case Step::kUnlock:
                granted = b->Unlock(s.flags);
                break;
            case Step::kLockSecond:
                granted = b->LockSecond(s.flags);
                break;
            case Step::kUnlockSecond:
                granted = b->UnlockSecond(s.flags);
                break;
            }
            EXPECT_EQ(granted, s.granted) << s.flags;
        }
        EXPECT_EQ(b->IsLocked(), c.lockedAfter);
        // Undo what the case left.
        while (b->GetLockCount() > 0)
            b->Unlock(b->GetLockFlags() != 0 ? b->GetLockFlags() : 0);
        // The loop unlocks with the flags still set, or with 0 if none are, until the count is 0.
        // Flags and the surface's own count must then be clear too, or the next case starts from a
        // false state.
        EXPECT_EQ(b->GetLockFlags(), 0u);
        EXPECT_EQ(b->GetColorSurface()->GetLockCount(), 0u);
    }
    // Pixel memory is there only under a pixel-memory lock.
    EXPECT_EQ(b->GetBits(), nullptr);
    ASSERT_TRUE(b->Lock(0x40));
    EXPECT_NE(b->GetBits(), nullptr);
    EXPECT_EQ(b->GetPitch(), 16u);
    b->Unlock(0x40);
    ASSERT_TRUE(b->LockSecond(0x40));
    EXPECT_TRUE(b->IsSecondLocked());
    EXPECT_NE(b->GetSecondBits(), nullptr);
    EXPECT_EQ(b->GetSecondPitch(), 16u);
    b->UnlockSecond(0x40);
    EXPECT_FALSE(b->IsSecondLocked());
    // A refused lock changes nothing.
    cHeld none(new cKXBufferW95());
    EXPECT_FALSE(none->Lock(0x40));
    EXPECT_FALSE(none->IsLocked());
}

TEST_F(BufferTest, ColourKeyRecord)
{
    cHeld src(Make(4, 1));
    cHeld dst(Make(4, 1));
    Paint(src.buffer, 1);  // 1 2 3 4
    EXPECT_FALSE(src->IsColorKeyed());
    uint32_t key = 0;
    EXPECT_FALSE(src->GetColorKeyValue(&key));
    src->SetColorKey(2);
    EXPECT_TRUE(src->IsColorKeyed());
    ASSERT_TRUE(src->GetColorKeyValue(&key));
    EXPECT_EQ(key, 2u);
    // The surface takes the key: a blit from the buffer skips it.
    Paint(dst.buffer, 0x100);
    const cKXRect all{0, 0, 4, 1};
    ASSERT_TRUE(dst->Blit(src.buffer, &all, &all, nullptr));
    // The source is 1 2 3 4; its 2 matches the key, so the second pixel keeps the target's 0x101.
    EXPECT_EQ(Read(dst.buffer), (std::vector<uint16_t>{1, 0x101, 3, 4}));
    src->ClearColorKey();
    EXPECT_FALSE(src->IsColorKeyed());
    ASSERT_TRUE(dst->Blit(src.buffer, &all, &all, nullptr));
    EXPECT_EQ(Read(dst.buffer), (std::vector<uint16_t>{1, 2, 3, 4}));

    // Mirroring from the record.
    const cKXColorKeyRecord mirror{0, 0, kKXColorKeyMirrorLeftRight};
    src->SetColorKeyRecord(&mirror);
    ASSERT_TRUE(dst->Blit(src.buffer, &all, &all, nullptr));
    EXPECT_EQ(Read(dst.buffer), (std::vector<uint16_t>{4, 3, 2, 1}));
    cKXColorKeyRecord copy;
    src->GetColorKeyRecord(&copy);
    EXPECT_EQ(copy, mirror);
    EXPECT_EQ(*src->GetColorKeyPtr(), mirror);

    // Flag 0x10: setting or clearing the key switches on 0x200 with high 0.
    const cKXColorKeyRecord automatic{0, 55, kKXColorKeyAutoDepth};
    src->SetColorKeyRecord(&automatic);
    src->SetColorKey(9);
    // High drops from 55 to 0, and the flags gain 0x2 for the key and 0x200 next to the 0x10 that
    // was set.
    EXPECT_EQ(*src->GetColorKeyPtr(), (cKXColorKeyRecord{9, 0, 0x10 | 0x2 | 0x200}));
    src->ClearBlitFlags();
    // Written through the pointer into the live record, so the reset by ClearColorKey shows. The
    // clear drops 0x2 but keeps the low value 9.
    src->GetColorKeyPtr()->high = 3;
    src->ClearColorKey();
    EXPECT_EQ(*src->GetColorKeyPtr(), (cKXColorKeyRecord{9, 0, 0x10 | 0x200}));
}

TEST_F(BufferTest, DepthBlitFlagsNeedTheCapability)
{
    cHeld b(Make(4, 4, cKXPixelFormat(4), 16));
    // Without the capability the flag is only noted in the record; the colour surface's blits do
    // not get the z-buffer flag.
    b->SetBlitFlags(kKXColorKeyDepthCompare2);
    EXPECT_EQ(b->GetColorKeyPtr()->flags, 0x40u);
    EXPECT_EQ(b->GetColorSurface()->GetBlitFlags() & plat::kBltZBuffer, 0u);

    plat::SurfaceMachine machine;
    machine.depthBlitCaps = true;
    Start(machine);
    EXPECT_FALSE(KXDDrawSettings().noDepthBlits);
    cHeld z(Make(4, 4, cKXPixelFormat(4), 16));
    // When 0x80 and 0x40 are both set, 0x80 wins: 0xC0 gives code 4 just like 0x80 alone, where
    // 0x40 alone gives 2. Both 0x100 and 0x20 give 8.
    const struct {
        uint32_t flags, code;
    } cases[] = {{0x80, 4}, {0x40, 2}, {0xC0, 4}, {0x100, 8}, {0x20, 8}};
    for (const auto& c : cases) {
        z->SetBlitFlags(c.flags);
        for (cKXDDrawSurface* s : {static_cast<cKXDDrawSurface*>(z->GetColorSurface()),
                                   static_cast<cKXDDrawSurface*>(z->GetDepthSurface())}) {
            EXPECT_NE(s->GetBlitFlags() & plat::kBltZBuffer, 0u);
            EXPECT_EQ(s->GetBlitEffects().zBufferOpCode, c.code);
        }
        z->ClearBlitFlags();
        EXPECT_EQ(z->GetColorKeyPtr()->flags & kKXColorKeyDepthMask, 0u);
        EXPECT_EQ(z->GetColorSurface()->GetBlitFlags() & plat::kBltZBuffer, 0u);
        EXPECT_EQ(z->GetDepthSurface()->GetBlitEffects().zBufferOpCode, 0u);
    }
}

TEST_F(BufferTest, MemoryKindAndTheSurfaceMemoryFlag)
{
    cHeld video(Make(4, 4));
    EXPECT_TRUE(video->GetSurfaceMemoryFlag());
    EXPECT_EQ(video->GetColorSurface()->GetOwner(), video.buffer);
    cHeld system(Make(4, 4, cKXPixelFormat(4), 0, 0));
    EXPECT_FALSE(system->GetSurfaceMemoryFlag());
    EXPECT_EQ(system->GetColorSurface()->GetOwner(), nullptr);
    // A buffer in system memory cannot be lost: mode 2 becomes 0.
    system->SetRestoreMode(2);
    EXPECT_EQ(system->GetRestoreMode(), 0u);
    EXPECT_EQ(system->GetRestoreCopy(), nullptr);
    // The depth surface follows the colour surface into system memory.
    cHeld withDepth(Make(4, 4, cKXPixelFormat(4), 16, 0));
    EXPECT_EQ(withDepth->GetDepthSurface()->GetMemoryMode(), 0u);
    // The display's system-memory option puts everything there.
    Start(plat::SurfaceMachine(), true);
    EXPECT_TRUE(KXBufferModuleState().systemMemoryOption);
    cHeld forced(Make(4, 4, cKXPixelFormat(4), 16, 3));
    EXPECT_FALSE(forced->GetSurfaceMemoryFlag());
    EXPECT_EQ(forced->GetColorSurface()->GetMemoryMode(), 0u);
}

TEST_F(BufferTest, RestoreModeTwoBringsThePixelsBack)
{
    cHeld b(Make(6, 3));
    Paint(b.buffer, 0x10);
    b->SetRestoreMode(2);
    ASSERT_EQ(b->GetRestoreMode(), 2u);
    ASSERT_NE(b->GetRestoreCopy(), nullptr);
    EXPECT_FALSE(b->GetRestoreCopy()->GetSurfaceMemoryFlag());  // the copy lies in system memory
    const std::vector<uint16_t> first = Read(b.buffer);
    // The copy was made when the mode was set; later pixels need SaveContents.
    Paint(b.buffer, 0x200);
    plat::LoseSurfaces();
    EXPECT_EQ(Read(b.buffer), first);  // the lock met the loss and restored

    Paint(b.buffer, 0x300);
    // Refreshes the copy, so this time the later pixels, from base 0x300, survive the loss.
    ASSERT_TRUE(b->SaveContents());
    const std::vector<uint16_t> saved = Read(b.buffer);
    plat::LoseSurfaces();
    const cKXRect all{0, 0, 6, 3};
    // Made after the loss, so only the blit's source is a lost surface.
    cHeld other(Make(6, 3));
    ASSERT_TRUE(other->Blit(b.buffer, &all, &all, nullptr));  // the blit met the loss this time
    EXPECT_EQ(Read(other.buffer), saved);
    EXPECT_EQ(Read(b.buffer), saved);
    EXPECT_GE(driver->mRestoredNotices, 2);
}

TEST_F(BufferTest, RestoreModeTwoKeepsDepthValues)
{
    cHeld b(Make(4, 2, cKXPixelFormat(4), 16));
    ASSERT_TRUE(b->LockSecond(0x40));
    uint8_t* z = static_cast<uint8_t*>(b->GetSecondBits());
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            reinterpret_cast<uint16_t*>(z + y * b->GetSecondPitch())[x] = static_cast<uint16_t>(1000 + y * 4 + x);
    b->UnlockSecond(0x40);
    // The depth values have to be in place first, because the copy is made at this call.
    b->SetRestoreMode(2);
    cKXBuffer* copy = b->GetRestoreCopy();
    ASSERT_NE(copy, nullptr);
    ASSERT_TRUE(copy->LockSecond(0x40));
    const uint8_t* cz = static_cast<const uint8_t*>(copy->GetSecondBits());
    // Second row, fourth value: 1000 + 1 * 4 + 3 = 1007. The pitch is in bytes and is added before
    // the cast.
    EXPECT_EQ(reinterpret_cast<const uint16_t*>(cz + copy->GetSecondPitch())[3], 1007);
    copy->UnlockSecond(0x40);
}

TEST_F(BufferTest, RestoreModeZeroLeavesZeros)
{
    cHeld b(Make(5, 2));
    Paint(b.buffer, 0x77);
    ASSERT_EQ(b->GetRestoreMode(), 0u);
    // Mode 0 keeps nothing, yet saving and restoring both report success; the 5 x 2 pixels simply
    // read 0 after the loss.
    EXPECT_TRUE(b->SaveContents());
    plat::LoseSurfaces();
    EXPECT_EQ(Read(b.buffer), std::vector<uint16_t>(10, 0));
    EXPECT_TRUE(b->RestoreContents());
    // -1 is mode 0.
    b->SetRestoreMode(2);
    // Mode 2 comes first, so there is a copy whose removal can be seen.
    b->SetRestoreMode(kKXRestoreModeDefault);
    EXPECT_EQ(b->GetRestoreMode(), 0u);
    EXPECT_EQ(b->GetRestoreCopy(), nullptr);
}

struct cCallbackLog {
    int calls = 0;
    uint32_t value = 0;
    uint8_t answer = 1;
};

// The context is the address of a cCallbackLog, passed as an integer. The log must stay alive
// while the callback is set, since nothing here checks the pointer.
uint8_t RestoreCallback(uintptr_t context, uint32_t value)
{
    cCallbackLog* log = reinterpret_cast<cCallbackLog*>(context);
    ++log->calls;
    log->value = value;
    return log->answer;
}

TEST_F(BufferTest, RestoreModeOneCallsBack)
{
    cHeld b(Make(4, 4));
    cCallbackLog log;
    b->SetRestoreCallback(RestoreCallback, reinterpret_cast<uintptr_t>(&log), 42);
    EXPECT_EQ(b->GetRestoreMode(), 1u);
    EXPECT_TRUE(b->SaveContents());
    plat::LoseSurfaces();
    ASSERT_TRUE(b->Lock(0x40));
    b->Unlock(0x40);
    // One call in all: the lock met the loss, and the earlier SaveContents did not call back.
    EXPECT_EQ(log.calls, 1);
    EXPECT_EQ(log.value, 42u);
    // An answer of 0 turns into a failed restore, while having no callback at all, as below,
    // counts as success.
    log.answer = 0;
    EXPECT_FALSE(b->RestoreContents());
    b->SetRestoreCallback(nullptr, 0, 0);
    EXPECT_TRUE(b->RestoreContents());
}

TEST_F(BufferTest, RestoreModeThreeOwnsItsTemporaryFile)
{
    std::string name;
    {
        cHeld b(Make(4, 4));
        b->SetRestoreMode(3);
        ASSERT_EQ(b->GetRestoreMode(), 3u);
        ASSERT_NE(b->GetRestoreFileName(), nullptr);
        name = b->GetRestoreFileName()->Std();
        const std::filesystem::path path(name);
        EXPECT_TRUE(std::filesystem::exists(path));
        EXPECT_EQ(path.parent_path(), std::filesystem::temp_directory_path());
        EXPECT_EQ(path.filename().string().rfind("KXB_", 0), 0u);
        // This mode owns a file but neither stores nor restores pixels, and both calls say so.
        EXPECT_FALSE(b->SaveContents());
        EXPECT_FALSE(b->RestoreContents());
        // Leaving the mode deletes the file with its name.
        b->SetRestoreMode(0);
        EXPECT_FALSE(std::filesystem::exists(path));
        b->SetRestoreMode(3);
        name = b->GetRestoreFileName()->Std();
        EXPECT_TRUE(std::filesystem::exists(name));
    }
    // So does destroying the buffer.
    EXPECT_FALSE(std::filesystem::exists(name));

    cWQString made;
    ASSERT_TRUE(MakeBufferTempFileName(made));
    cWQString second;
    ASSERT_TRUE(MakeBufferTempFileName(second));
    EXPECT_NE(made.Std(), second.Std());
    // No buffer owns these two names, so the test clears them itself; remove only returns false if
    // a file is not there.
    std::filesystem::remove(made.Std());
    std::filesystem::remove(second.Std());
}

TEST_F(BufferTest, RestoreModeSetBeforeInitGetsItsStoreWithTheSurface)
{
    cHeld b(new cKXBufferW95());
    b->SetRestoreMode(2);
    // The mode is remembered although there is nothing to copy yet; Init creates the copy once the
    // surface exists.
    EXPECT_EQ(b->GetRestoreMode(), 2u);
    EXPECT_EQ(b->GetRestoreCopy(), nullptr);
    ASSERT_TRUE(b->Init(4, 4, cKXPixelFormat(4), nullptr, 0, 1, 0));
    EXPECT_NE(b->GetRestoreCopy(), nullptr);
    // Shutdown takes the mode and its store away.
    b->Shutdown();
    EXPECT_EQ(b->GetRestoreMode(), 0u);
}

TEST_F(BufferTest, ModuleSetUpWithoutADisplayStaysUndone)
{
    KXBufferResetStaticSetup();
    // No framework runs in this test: nothing answers for the display.
    cHeld b(new cKXBufferW95());
    EXPECT_FALSE(KXBufferModuleState().setupDone);
    EXPECT_FALSE(b->Init(4, 4, cKXPixelFormat(4), nullptr, 0, 1, 0));
    // Something that is no display leaves it undone too.
    cKXPalette notADisplay;
    KXBufferStaticSetup(&notADisplay);
    EXPECT_FALSE(KXBufferModuleState().setupDone);
    KXBufferStaticSetup(driver.get());
    EXPECT_TRUE(KXBufferModuleState().setupDone);
    EXPECT_EQ(KXDDrawSettings().fillEffects.size, 100u);
    EXPECT_TRUE(KXDDrawSettings().noDepthBlits);
    EXPECT_EQ(driver->mRefCount, 0u);  // no reference kept
    // This Init failed above for want of the set-up; the same buffer succeeds once it is done, so
    // the failure was not final.
    EXPECT_TRUE(b->Init(4, 4, cKXPixelFormat(4), nullptr, 0, 1, 0));
}

TEST_F(BufferTest, CreateCompatibleCopiesEverything)
{
    cKXPalette* palette = new cKXPalette();
    palette->AddRef();
    palette->Alloc(256, 24);
    cHeld b(new cKXBufferW95());
    // The last argument 1 is what IsTextureSurface reports on the copy; 16 asks for a depth
    // surface, and the 1 before the last is the memory kind that kKXBufferMemoryKindSame carries
    // over.
    ASSERT_TRUE(b->Init(5, 4, cKXPixelFormat(4), palette, 16, 1, 1));
    Paint(b.buffer, 0x40);
    cKXBuffer* out = nullptr;
    ASSERT_TRUE(b->CreateCompatible(&out, kKXBufferMemoryKindSame));
    cHeld copy(static_cast<cKXBufferW95*>(out));
    EXPECT_EQ(copy->GetWidth(), 5u);
    EXPECT_EQ(copy->GetPalette(), palette);
    EXPECT_EQ(copy->IsTextureSurface(), 1);
    EXPECT_EQ(copy->GetMemoryKind(), 1u);
    EXPECT_TRUE(copy->HasSecondSurface());
    EXPECT_EQ(Read(copy.buffer), Read(b.buffer));
    // A non-null start value makes it visible that the failing call writes null.
    cKXBuffer* none = reinterpret_cast<cKXBuffer*>(1);
    cHeld empty(new cKXBufferW95());
    EXPECT_FALSE(empty->CreateCompatible(&none, 0));
    EXPECT_EQ(none, nullptr);
    palette->Release();
}

TEST_F(BufferTest, CopiesStayInsideBothBuffers)
{
    // 30 x 20 into 20 x 30: the common 20 x 20.
    cHeld wide(Make(30, 20));
    cHeld tall(Make(20, 30));
    Paint(wide.buffer, 0);
    ASSERT_TRUE(tall->CopyFrom(wide.buffer));
    // The last common pixel holds 19 * 16 + 19 = 323; row 20 lies below the source and stays 0.
    EXPECT_EQ(At(tall.buffer, 19, 19), 19 * 16 + 19);
    EXPECT_EQ(At(tall.buffer, 0, 20), 0);

    // A destination starting at x = -5 copies from source x + 5.
    cHeld dst(Make(8, 2));
    cHeld src(Make(8, 2));
    Paint(src.buffer, 0x100);
    const cKXRect s{0, 0, 8, 2};
    // Cutting five columns off the left must shift the source by five too: target (2, 1) takes
    // source (7, 1), which is 0x117. Column 3 is past the right edge.
    const cKXRect d{-5, 0, 3, 2};
    ASSERT_TRUE(dst->Blit(src.buffer, &s, &d, nullptr));
    EXPECT_EQ(At(dst.buffer, 0, 0), 0x105);
    EXPECT_EQ(At(dst.buffer, 2, 1), 0x117);
    EXPECT_EQ(At(dst.buffer, 3, 0), 0);
    // A clip rectangle narrows the copy.
    const cKXRect clip{1, 0, 2, 1};
    Paint(dst.buffer, 0);
    ASSERT_TRUE(dst->Blit(src.buffer, &s, &s, &clip));
    EXPECT_EQ(Read(dst.buffer)[0], 0);
    EXPECT_EQ(Read(dst.buffer)[1], 0x101);
    EXPECT_EQ(Read(dst.buffer)[2], 2);
    // Empty rectangles copy nothing.
    const cKXRect empty{3, 0, 3, 2};
    EXPECT_FALSE(dst->Blit(src.buffer, &empty, &empty, nullptr));
    // A source rectangle past the source is refused, nothing written.
    Paint(dst.buffer, 0);
    // Columns 4 to 12 reach past the 8 of the source. BlitUnclipped does not trim here, so the
    // whole blit fails instead of copying the part that fits.
    const cKXRect past{4, 0, 12, 2};
    EXPECT_FALSE(dst->BlitUnclipped(src.buffer, &past, &s));
    EXPECT_EQ(At(dst.buffer, 0, 0), 0);
    // Copying needs no pixel lock held.
    ASSERT_TRUE(dst->Lock(0x40));
    EXPECT_FALSE(dst->CopyFrom(src.buffer));
    dst->Unlock(0x40);
}

TEST_F(BufferTest, SoftwareBlitsBetweenDepths)
{
    // 32 bits into 5:6:5 and 5:5:5.
    cHeld wide(Make(3, 1, cKXPixelFormat(kKXPixelFormat32)));
    ASSERT_TRUE(wide->Lock(0x40));
    uint32_t* w = static_cast<uint32_t*>(wide->GetBits());
    // Red sits in bits 16 to 23 and blue in 0 to 7, so the three pixels become full white, full
    // red and full blue in 5:6:5.
    w[0] = 0x00FFFFFF;
    w[1] = 0x00FF0000;
    w[2] = 0x000000FF;
    wide->Unlock(0x40);
    cHeld six(Make(3, 1));
    const cKXRect all{0, 0, 3, 1};
    ASSERT_TRUE(six->Blit(wide.buffer, &all, &all, nullptr));
    EXPECT_EQ(Read(six.buffer), (std::vector<uint16_t>{0xFFFF, 0xF800, 0x001F}));
    EXPECT_FALSE(six->IsLocked());
    EXPECT_FALSE(wide->IsLocked());

    plat::SurfaceMachine machine;
    // Blue keeps its default mask. White then packs as 31 in each of three channels: 0x7C00 +
    // 0x3E0 + 0x1F = 0x7FFF.
    machine.redMask16 = 0x7C00;
    machine.greenMask16 = 0x3E0;
    Start(machine);
    cHeld wide5(Make(1, 1, cKXPixelFormat(kKXPixelFormat32)));
    ASSERT_TRUE(wide5->Lock(0x40));
    *static_cast<uint32_t*>(wide5->GetBits()) = 0x00FFFFFF;
    wide5->Unlock(0x40);
    cHeld five(Make(1, 1));
    const cKXRect one{0, 0, 1, 1};
    ASSERT_TRUE(five->Blit(wide5.buffer, &one, &one, nullptr));
    EXPECT_EQ(Read(five.buffer)[0], 0x7FFF);

    // 8 bits through the source's palette; the key byte is skipped.
    cKXPalette* palette = new cKXPalette();
    palette->AddRef();
    palette->Alloc(4, 16);
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t v = 0x1000 + i;
        palette->SetEntry(static_cast<int32_t>(i), &v);
    }
    cHeld indexed(new cKXBufferW95());
    ASSERT_TRUE(indexed->Init(6, 1, cKXPixelFormat(kKXPixelFormat8Bit), palette, 0, 1, 0));
    ASSERT_TRUE(indexed->Lock(0x40));
    const uint8_t idx[6] = {1, 2, 3, 0, 200, 1};
    std::memcpy(indexed->GetBits(), idx, 6);
    indexed->Unlock(0x40);
    // For an 8-bit source the key is compared with the index byte, not with the palette colour
    // 0x1001 behind it.
    indexed->SetColorKey(1);
    cHeld target(Make(6, 1));
    Paint(target.buffer, 0x500);
    const cKXRect row{0, 0, 6, 1};
    ASSERT_TRUE(target->Blit(indexed.buffer, &row, &row, nullptr));
    // 1 is the key, 200 lies past the four entries: both leave the target.
    EXPECT_EQ(Read(target.buffer), (std::vector<uint16_t>{0x500, 0x1002, 0x1003, 0x1000, 0x504, 0x505}));

    // The software path cuts a source rectangle that leaves the source.
    Paint(target.buffer, 0x500);
    // Source columns 4 and 5 hold 200, which has no entry, and the key 1; columns 6 to 9 do not
    // exist. So nothing is written although the call succeeds.
    const cKXRect leaving{4, 0, 10, 1};
    const cKXRect at{0, 0, 6, 1};
    ASSERT_TRUE(target->BlitUnclipped(indexed.buffer, &leaving, &at));
    EXPECT_EQ(Read(target.buffer), (std::vector<uint16_t>{0x500, 0x501, 0x502, 0x503, 0x504, 0x505}));
    // Source column -2 maps to target 0, so the offset is 2. The cut drops columns -2 and -1,
    // column 0 holds the key, and column 1 holds index 2, which puts 0x1002 at target 3.
    const cKXRect before{-2, 0, 2, 1};
    ASSERT_TRUE(target->BlitUnclipped(indexed.buffer, &before, &at));
    EXPECT_EQ(Read(target.buffer), (std::vector<uint16_t>{0x500, 0x501, 0x502, 0x1002, 0x504, 0x505}));
    // And the destination to the target.
    const cKXRect off{4, 0, 10, 1};
    ASSERT_TRUE(target->BlitUnclipped(indexed.buffer, &row, &off));
    EXPECT_EQ(Read(target.buffer)[5], 0x1002);

    // Pairs without a rule are refused; stretching between depths too.
    cHeld eight(new cKXBufferW95());
    ASSERT_TRUE(eight->Init(6, 1, cKXPixelFormat(kKXPixelFormat8Bit), nullptr, 0, 1, 0));
    EXPECT_FALSE(target->Blit(eight.buffer, &row, &row, nullptr));  // no palette
    EXPECT_FALSE(wide->Blit(target.buffer, &all, &all, nullptr));   // 16 into 32
    EXPECT_FALSE(target->SoftwareStretchBlit(indexed.buffer, &row, &row, nullptr));
    palette->Release();
}

TEST_F(BufferTest, DepthCopiesTakeTheCommonArea)
{
    cHeld big(Make(8, 4, cKXPixelFormat(4), 16));
    cHeld small(Make(4, 2, cKXPixelFormat(4), 16));
    ASSERT_TRUE(small->LockSecond(0x40));
    uint8_t* z = static_cast<uint8_t*>(small->GetSecondBits());
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            reinterpret_cast<uint16_t*>(z + y * small->GetSecondPitch())[x] = 0xABCD;
    small->UnlockSecond(0x40);
    // The copy covers 4 x 2, so in row 1 value 3 is the last one written; value 4 and the start of
    // row 2 must not carry 0xABCD.
    ASSERT_TRUE(big->CopySecondFrom(small.buffer));
    ASSERT_TRUE(big->LockSecond(0x40));
    const uint8_t* bz = static_cast<const uint8_t*>(big->GetSecondBits());
    EXPECT_EQ(reinterpret_cast<const uint16_t*>(bz + big->GetSecondPitch())[3], 0xABCD);
    EXPECT_NE(reinterpret_cast<const uint16_t*>(bz + big->GetSecondPitch())[4], 0xABCD);
    EXPECT_NE(reinterpret_cast<const uint16_t*>(bz + 2 * big->GetSecondPitch())[0], 0xABCD);
    big->UnlockSecond(0x40);
    cHeld flat(Make(4, 2));
    EXPECT_FALSE(flat->CopySecondFrom(small.buffer));
    EXPECT_FALSE(small->CopySecondFrom(flat.buffer));
}

TEST_F(BufferTest, PaletteOfIndexedBuffers)
{
    cKXPalette* palette = new cKXPalette();
    palette->AddRef();
    palette->Alloc(256, 24);
    const uint32_t red = 0xFF0000;
    palette->SetEntry(5, &red);
    cHeld b(new cKXBufferW95());
    ASSERT_TRUE(b->Init(4, 4, cKXPixelFormat(kKXPixelFormat8Bit), palette, 0, 1, 0));
    plat::Palette* p = nullptr;
    // Fetches the palette from the surface itself, to show that Init attached it. This takes a
    // reference, given back by the Release below.
    ASSERT_EQ(b->GetColorSurface()->GetSurface()->GetPalette(&p), plat::kDDOk);
    plat::PaletteEntry e;
    p->GetEntries(5, 1, &e);
    EXPECT_EQ(e.red, 255);
    p->Release();
    // SetPalette returns the palette it replaces, so the first call yields this one and the next
    // yields null.
    EXPECT_EQ(b->SetPalette(nullptr), palette);
    EXPECT_FALSE(b->ApplyPalette());
    EXPECT_EQ(b->SetPalette(palette), nullptr);
    EXPECT_TRUE(b->ApplyPalette());
    cHeld sixteen(Make(4, 4));
    sixteen->SetPalette(palette);
    // Setting a palette on a 16-bit buffer does not make it apply; that needs indexed pixels.
    EXPECT_FALSE(sixteen->ApplyPalette());
    EXPECT_TRUE(sixteen->ReservedCall(1, 2));
    palette->Release();
}

}  // namespace
