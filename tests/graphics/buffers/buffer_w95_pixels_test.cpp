/*
 * Checks the pixel-level calls of cKXBufferW95 against a test display driver: single pixels, the
 * colour key, layout conversion, blending, fading and counting differences. The fixture ties the
 * buffers' static state to its own driver before a test body runs and resets it afterwards. Tests
 * get buffers from Make, normally hold a lock around direct pixel access, and unlock before
 * whole-area calls such as ConvertFormat, FadeRect and CountDifferentPixels, which leave the lock
 * count at zero. A second fixture repeats the blend on a display with 5:5:5 masks.
 */
#include <gtest/gtest.h>

#include <memory>

#include "graphics/buffers/buffer_w95.h"
#include "graphics/blend/pixel_blend.h"
#include "platform/surfaces/surfaces.h"
#include "tests/support/test_display_driver.h"

namespace {

// Buffers are let go through Release and not delete. Make adds no reference after new, so this one
// Release balances it.
struct BufferDeleter {
    void operator()(cKXBufferW95* b) const { b->Release(); }
};
using BufferPtr = std::unique_ptr<cKXBufferW95, BufferDeleter>;

class BufferW95Pixels : public testing::Test {
protected:
    explicit BufferW95Pixels(plat::SurfaceMachine machine = plat::SurfaceMachine()) : mDriver(machine)
    {
        KXBufferResetStaticSetup();
        KXBufferStaticSetup(&mDriver);
    }
    // The body runs while mDriver still exists; resetting any later would leave the static setup
    // pointing at a destroyed driver.
    ~BufferW95Pixels() override { KXBufferResetStaticSetup(); }

    BufferPtr Make(uint32_t width, uint32_t height, cKXPixelFormat format, uint32_t secondDepth = 0)
    {
        BufferPtr b(new cKXBufferW95());
        // EXPECT and not ASSERT, because ASSERT needs a void function. A failed Init is reported
        // and the buffer is still returned.
        EXPECT_TRUE(b->Init(width, height, format, nullptr, secondDepth, 0, 0));
        return b;
    }

    travonel_test::cTestDisplayDriver mDriver;
};

TEST_F(BufferW95Pixels, PixelsByDepthOnlyUnderALockAndInside)
{
    // One code for each pixel size. 0x12345678 reads back as 0x78, 0x5678 and 0x12345678, cut to
    // 8, 16 and 32 bits.
    for (uint32_t code : {3u, 7u, 14u}) {
        SCOPED_TRACE(code);
        BufferPtr b = Make(5, 4, cKXPixelFormat(code));
        b->SetPixel(1, 1, 0x12345678);  // no lock: nothing is written
        ASSERT_TRUE(b->Lock(kKXLockPixels));
        EXPECT_EQ(b->GetPixel(1, 1), 0u);
        b->SetPixel(1, 1, 0x12345678);
        b->SetPixel(4, 3, 0xFFFFFFFF);
        const uint32_t mask = code == 3 ? 0xFF : code == 7 ? 0xFFFF : 0xFFFFFFFF;
        EXPECT_EQ(b->GetPixel(1, 1), 0x12345678 & mask);
        EXPECT_EQ(b->GetPixel(4, 3), mask);
        // Outside the buffer: 0 and no store.
        for (auto [x, y] : {std::pair{5, 0}, {0, 4}, {-1, 0}, {0, -1}}) {
            // All four sides are tried. In rows packed without padding, (5, 0) would land on (0,
            // 1), which is why that pixel is read afterwards.
            b->SetPixel(x, y, 0xAB);
            EXPECT_EQ(b->GetPixel(x, y), 0u);
        }
        EXPECT_EQ(b->GetPixel(0, 1), 0u) << "row 1 column 0 is untouched";
        EXPECT_FALSE(b->IsTransparentAt(-1, 0));
        EXPECT_TRUE(b->Unlock(kKXLockPixels));
        EXPECT_EQ(b->GetPixel(1, 1), 0u) << "no lock: 0";
    }
}

TEST_F(BufferW95Pixels, DepthSurfacePixels)
{
    BufferPtr b = Make(4, 3, cKXPixelFormat(7), 16);
    ASSERT_TRUE(b->LockSecond(kKXLockPixels));
    b->SetSecondPixel(3, 2, 0xBEEF);
    EXPECT_EQ(b->GetSecondPixel(3, 2), 0xBEEFu);
    EXPECT_EQ(b->GetSecondPixel(4, 2), 0u);
    ASSERT_TRUE(b->UnlockSecond(kKXLockPixels));
}

TEST_F(BufferW95Pixels, TransparencyUsesTheKey)
{
    BufferPtr b = Make(3, 1, cKXPixelFormat(7));
    ASSERT_TRUE(b->Lock(kKXLockPixels));
    b->SetPixel(2, 0, 0xF81F);
    // The pixel already holds 0xF81F but is transparent only once that value is the key. Column 1
    // holds 0 and column 3 is past the width, so neither matches.
    EXPECT_FALSE(b->IsTransparentAt(2, 0));
    b->SetColorKey(0xF81F);
    EXPECT_TRUE(b->IsTransparentAt(2, 0));
    EXPECT_FALSE(b->IsTransparentAt(1, 0));
    EXPECT_FALSE(b->IsTransparentAt(3, 0));
    b->Unlock(kKXLockPixels);
}

TEST_F(BufferW95Pixels, ColoursOfTheBuffersLayout)
{
    BufferPtr b = Make(2, 2, cKXPixelFormat(7));
    EXPECT_EQ(b->RGBToPixel(255, 255, 255), 0xFFFFu);
    uint8_t r = 0, g = 0, bl = 0;
    // 0x8410 holds red 16, green 32 and blue 16. Scaling to 0..255 drops the fraction: 16 * 255 /
    // 31 gives 131 and 32 * 255 / 63 gives 129.
    ASSERT_TRUE(b->PixelToRGB(0x8410, &r, &g, &bl));
    EXPECT_EQ(r, 131);
    EXPECT_EQ(g, 129);
    EXPECT_EQ(bl, 131);
    uint16_t out = 0;
    ASSERT_TRUE(b->RGBToPixelOut(&out, 0, 255, 0));
    EXPECT_EQ(out, 0x07E0);
    EXPECT_EQ(b->GetPackFunction(), KXGetPackFunction(7));
    EXPECT_EQ(b->GetUnpackFunction(), KXGetUnpackFunction(7));
    EXPECT_FALSE(b->PixelToRGB(0, nullptr, &g, &bl));

    BufferPtr bytes = Make(2, 2, cKXPixelFormat(3));
    // An 8-bit buffer has no RGB layout to pack into: the value form answers 0, and the out form
    // fails without touching its target.
    EXPECT_EQ(bytes->RGBToPixel(255, 255, 255), 0u);
    out = 0x1234;
    EXPECT_FALSE(bytes->RGBToPixelOut(&out, 255, 255, 255));
    EXPECT_EQ(out, 0x1234);
    EXPECT_EQ(bytes->GetPackFunction(), nullptr);
    EXPECT_EQ(bytes->GetUnpackFunction(), nullptr);

    // The display layout becomes the real one.
    BufferPtr display = Make(2, 2, cKXPixelFormat(4));
    cKXPixelFormat format;
    display->GetPixelFormat(&format);
    EXPECT_EQ(format.code, 7u);
}

TEST_F(BufferW95Pixels, ConvertsPixelsAndTheWholeBuffer)
{
    // 16-bit surfaces take the display's layout, here 5:6:5.
    BufferPtr b = Make(3, 2, cKXPixelFormat(5));
    cKXPixelFormat format;
    b->GetPixelFormat(&format);
    ASSERT_EQ(format.code, 7u);
    uint16_t pixel = 0x7FFF;
    // Five green bits become six by a shift that leaves the new low bit at 0, so 0x7FFF becomes
    // 0xFFDF and not 0xFFFF. The way back is exact.
    ASSERT_TRUE(b->ConvertPixel(&pixel, 5, 1)) << "1 is the buffer's own code";
    EXPECT_EQ(pixel, 0xFFDF);
    ASSERT_TRUE(b->ConvertPixel(&pixel, 1, 5));
    EXPECT_EQ(pixel, 0x7FFF);
    pixel = 0x1234;
    EXPECT_FALSE(b->ConvertPixel(&pixel, 6, 9));
    EXPECT_EQ(pixel, 0x1234);

    ASSERT_TRUE(b->Lock(kKXLockPixels));
    const uint16_t values[] = {0x0001, 0x7FFF, 0x1234, 0x4321, 0x0000, 0x7C1F};
    for (int i = 0; i < 6; ++i)
        b->SetPixel(i % 3, i / 3, values[i]);
    ASSERT_TRUE(b->Unlock(kKXLockPixels));
    b->SetColorKey(0x7C1F);

    // The pixels are taken as 5:5:5 whatever the buffer's code was.
    ASSERT_TRUE(b->ConvertFormat(5, 9));
    b->GetPixelFormat(&format);
    EXPECT_EQ(format, cKXPixelFormat(9, 16));
    uint32_t key = 0;
    ASSERT_TRUE(b->GetColorKeyValue(&key));
    // The key moves with the pixels: 0x7C1F shifted left by one is 0xF83E. Otherwise the keyed
    // pixel at (2, 1) would stop matching.
    EXPECT_EQ(key, 0xF83Eu);
    ASSERT_TRUE(b->Lock(kKXLockPixels));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(b->GetPixel(i % 3, i / 3), static_cast<uint16_t>(values[i] << 1)) << i;
    ASSERT_TRUE(b->Unlock(kKXLockPixels));

    // 9 has no whole-area rule: the code and the key change, the pixels stay.
    EXPECT_FALSE(b->ConvertFormat(1, 5));
    b->GetPixelFormat(&format);
    EXPECT_EQ(format.code, 5u);
    ASSERT_TRUE(b->GetColorKeyValue(&key));
    EXPECT_EQ(key, 0x7C1Fu);
    ASSERT_TRUE(b->Lock(kKXLockPixels));
    EXPECT_EQ(b->GetPixel(1, 0), 0xFFFEu);
    ASSERT_TRUE(b->Unlock(kKXLockPixels));
    EXPECT_TRUE(b->ConvertFormat(5, 1)) << "to its own code: nothing to do";
    EXPECT_EQ(b->GetLockCount(), 0u);
}

TEST_F(BufferW95Pixels, BlendsWithTheDisplaysLayout)
{
    ASSERT_EQ(KXBufferModuleState().blendFormat, 7u);
    BufferPtr b = Make(2, 1, cKXPixelFormat(7));
    ASSERT_TRUE(b->Lock(kKXLockPixels));
    b->BlendPixel(0, 0, 0xFFFF, 0.25f);
    // A quarter of white over black is 7.75, 15.75 and 7.75. The stored value is red 7, green 15
    // and blue 8, so the channels do not all round alike.
    EXPECT_EQ(b->GetPixel(0, 0), 0x39E8u);
    b->BlendPixel(2, 0, 0xFFFF, 0.25f);  // outside: nothing
    EXPECT_EQ(b->GetPixel(1, 0), 0u);
    b->Unlock(kKXLockPixels);
}

class BufferW95Pixels555 : public BufferW95Pixels {
protected:
    // Static because it supplies the base class's argument before any part of the fixture exists.
    static plat::SurfaceMachine Machine555()
    {
        plat::SurfaceMachine m;
        m.redMask16 = 0x7C00;
        m.greenMask16 = 0x03E0;
        m.blueMask16 = 0x001F;
        return m;
    }
    BufferW95Pixels555() : BufferW95Pixels(Machine555()) {}
};

TEST_F(BufferW95Pixels555, BlendsWithTheDisplaysLayout)
{
    ASSERT_EQ(KXBufferModuleState().blendFormat, 5u);
    BufferPtr b = Make(1, 1, cKXPixelFormat(4));
    ASSERT_TRUE(b->Lock(kKXLockPixels));
    b->BlendPixel(0, 0, 0x7C00, 0.5f);
    EXPECT_EQ(b->GetPixel(0, 0), 0x3C00u);
    b->Unlock(kKXLockPixels);
}

TEST_F(BufferW95Pixels, FadesSixteenBitBuffersOnly)
{
    BufferPtr b = Make(4, 4, cKXPixelFormat(7));
    const cKXRect all{0, 0, 4, 4};
    ASSERT_TRUE(b->FadeRect(0xFFFF, &all, 0.5f));
    ASSERT_TRUE(b->Lock(kKXLockPixels));
    // Halfway from black to white is stored as 16, 32 and 16, so 15.5 goes up here, where
    // BlendPixel on 5:5:5 turned it into 15.
    EXPECT_EQ(b->GetPixel(3, 3), 0x8410u);
    ASSERT_TRUE(b->Unlock(kKXLockPixels));

    const cKXRect clip{0, 0, 1, 1};
    const cKXRect wide{-3, -3, 10, 10};
    // The clip cuts the oversized rectangle down to (0, 0), and strength 1.0 replaces that pixel
    // by the colour. Its neighbour keeps the earlier fade.
    ASSERT_TRUE(b->FadeRectChecked(0x0000, &wide, 1.0f, &clip));
    ASSERT_TRUE(b->Lock(kKXLockPixels));
    EXPECT_EQ(b->GetPixel(0, 0), 0u);
    EXPECT_EQ(b->GetPixel(1, 0), 0x8410u);
    ASSERT_TRUE(b->Unlock(kKXLockPixels));
    const cKXRect outside{4, 0, 8, 4};
    EXPECT_FALSE(b->FadeRectChecked(0, &outside, 0.5f, nullptr));
    EXPECT_EQ(b->GetLockCount(), 0u);

    BufferPtr bytes = Make(4, 4, cKXPixelFormat(3));
    EXPECT_FALSE(bytes->FadeRect(0, &all, 0.5f));
    EXPECT_EQ(bytes->GetLockCount(), 0u);
}

TEST_F(BufferW95Pixels, CountsDifferentPixelsOverTheCommonArea)
{
    // The sizes cross, so only 20x20 pixels are compared. Each buffer gets one change inside that
    // area and one outside, hence the 2 below.
    BufferPtr a = Make(30, 20, cKXPixelFormat(7), 16);
    BufferPtr b = Make(20, 30, cKXPixelFormat(7), 16);
    EXPECT_EQ(a->CountDifferentPixels(b.get()), 0);
    ASSERT_TRUE(a->Lock(kKXLockPixels));
    a->SetPixel(19, 19, 1);
    a->SetPixel(25, 5, 1);  // outside b
    ASSERT_TRUE(a->Unlock(kKXLockPixels));
    ASSERT_TRUE(b->Lock(kKXLockPixels));
    b->SetPixel(0, 0, 2);
    b->SetPixel(5, 25, 2);  // outside a
    ASSERT_TRUE(b->Unlock(kKXLockPixels));
    EXPECT_EQ(a->CountDifferentPixels(b.get()), 2);
    EXPECT_EQ(a->GetLockCount(), 0u);
    EXPECT_EQ(b->GetLockCount(), 0u);

    ASSERT_TRUE(a->LockSecond(kKXLockPixels));
    a->SetSecondPixel(10, 10, 9);
    ASSERT_TRUE(a->UnlockSecond(kKXLockPixels));
    EXPECT_EQ(a->CountDifferentSecondPixels(b.get()), 1);
    BufferPtr plain = Make(20, 20, cKXPixelFormat(7));
    // -1 means that no comparison was made, while 0 means no difference. Here one buffer has no
    // second surface; below, the pixels are 32 bits wide.
    EXPECT_EQ(a->CountDifferentSecondPixels(plain.get()), -1);

    BufferPtr c = Make(4, 4, cKXPixelFormat(3)), d = Make(4, 4, cKXPixelFormat(3));
    ASSERT_TRUE(d->Lock(kKXLockPixels));
    d->SetPixel(3, 3, 7);
    ASSERT_TRUE(d->Unlock(kKXLockPixels));
    EXPECT_EQ(c->CountDifferentPixels(d.get()), 1);
    BufferPtr w1 = Make(4, 4, cKXPixelFormat(14)), w2 = Make(4, 4, cKXPixelFormat(14));
    EXPECT_EQ(w1->CountDifferentPixels(w2.get()), -1);
    EXPECT_EQ(w1->GetLockCount(), 0u);
}

}  // namespace
