/*
 * Runs the free pixel functions for transparency, conversion, fading and comparison against a fake
 * buffer, so no display is needed. A test paints pixels straight into the fake's memory, calls a
 * function, then reads the pixels back or looks at the lock counters. A counter back at zero means
 * the function returned what it locked, and a refusal mask set beforehand sends it down its
 * failure path. Depth values take the same route through a second block of memory with its own
 * counter and mask.
 */
#include "graphics/buffers/buffer_pixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/buffers/pixel_format.h"

namespace {

// A buffer in plain memory with an optional depth surface; counts its locks
// and can refuse them.
class MemoryBuffer : public cKXBuffer {
public:
    MemoryBuffer(uint32_t width, uint32_t height, cKXPixelFormat format, uint32_t secondDepth = 0)
        : mWidth(width), mHeight(height), mFormat(format), mSecondDepth(secondDepth)
    {
        // Adding 5 before rounding down to a multiple of 4 leaves at least 2 spare bytes after the
        // pixels of a row. Four 16-bit pixels take 8 bytes and get a pitch of (8 + 5) & ~3 = 12,
        // so code that treats the pitch as the row width gives itself away.
        mPitch = (width * (format.bitsPerPixel < 8 ? 1 : format.bitsPerPixel / 8) + 5) & ~3u;
        mPixels.assign(size_t{mPitch} * height, 0);
        // With no depth surface the row size is 0, which still gives (0 + 5) & ~3 = 4 bytes, so
        // HasSecondSurface goes by the depth and not by the size of mSecond.
        mSecondPitch = (width * (secondDepth / 8) + 5) & ~3u;
        mSecond.assign(size_t{mSecondPitch} * height, 0);
    }

    bool QueryInterface(KXIID, void**) override { return false; }
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }

    bool Lock(uint32_t flags) override
    {
        // One shared bit is enough to refuse, and a refusal leaves the counter alone, so a caller
        // must not unlock after it.
        if (mRefuse & flags)
            return false;
        ++mLocks;
        return true;
    }
    bool Unlock(uint32_t) override
    {
        --mLocks;
        return true;
    }
    bool LockSecond(uint32_t flags) override
    {
        if (mRefuseSecond & flags)
            return false;
        ++mSecondLocks;
        return true;
    }
    bool UnlockSecond(uint32_t) override
    {
        --mSecondLocks;
        return true;
    }
    uint32_t GetWidth() override { return mWidth; }
    uint32_t GetHeight() override { return mHeight; }
    cKXPixelFormat* GetPixelFormatOut(cKXPixelFormat* out) override
    {
        *out = mFormat;
        return out;
    }
    uint32_t GetBitsPerPixel() override { return mFormat.bitsPerPixel; }
    void* GetBits() override { return mLocks > 0 ? mPixels.data() : nullptr; }
    uint32_t GetPitch() override { return mPitch; }
    void* GetSecondBits() override { return mSecondLocks > 0 ? mSecond.data() : nullptr; }
    uint32_t GetSecondPitch() override { return mSecondPitch; }
    uint32_t* GetSecondDepth(uint32_t* out) override
    {
        *out = mSecondDepth;
        return out;
    }
    bool HasSecondSurface() override { return mSecondDepth > 0; }
    uint32_t GetPixel(int32_t x, int32_t y) override
    {
        // Needs no lock and leaves the counters alone, so a test can check pixels without
        // upsetting the balance it measures.
        return KXGetPixelAt(mPixels.data(), mPitch, mFormat.bitsPerPixel, x, y);
    }
    void SetPixel(int32_t x, int32_t y, uint32_t v) override
    {
        KXSetPixelAt(mPixels.data(), mPitch, mFormat.bitsPerPixel, x, y, v);
    }
    void SetSecondPixel(int32_t x, int32_t y, uint32_t v) override
    {
        KXSetPixelAt(mSecond.data(), mSecondPitch, mSecondDepth, x, y, v);
    }
    cKXColorKeyRecord* GetColorKeyPtr() override { return &mKey; }
    bool FadeRect(uint32_t colour, const cKXRect* rect, float weight) override
    {
        mFaded = *rect;
        return KXBufferFadeRect(*this, colour, *rect, weight);
    }

    uint32_t mWidth, mHeight;
    cKXPixelFormat mFormat;
    uint32_t mSecondDepth;
    uint32_t mPitch = 0, mSecondPitch = 0;
    std::vector<uint8_t> mPixels, mSecond;
    cKXColorKeyRecord mKey;
    uint32_t mRefuse = 0, mRefuseSecond = 0;
    int mLocks = 0, mSecondLocks = 0;
    cKXRect mFaded{-1, -1, -1, -1};
};

TEST(BufferPixels, TransparencyByKeyAndAlpha)
{
    MemoryBuffer b(4, 3, cKXPixelFormat(7));
    b.SetPixel(1, 1, 0xF81F);
    EXPECT_FALSE(KXBufferIsTransparentAt(b, 1, 1)) << "not keyed";
    b.mKey = {0xF81F, 0, kKXColorKeyKeyed};
    EXPECT_TRUE(KXBufferIsTransparentAt(b, 1, 1));
    EXPECT_FALSE(KXBufferIsTransparentAt(b, 0, 0));
    // Just outside each edge of the 4 x 3 buffer the answer is false rather than a read out of
    // bounds. INT32_MIN covers coordinate arithmetic that could wrap.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {4, 0}, {0, 3}, {INT32_MIN, 0}})
        EXPECT_FALSE(KXBufferIsTransparentAt(b, x, y)) << x << "," << y;

    MemoryBuffer wide(2, 1, cKXPixelFormat(14));
    // Alpha decides on its own in 32 bits: full white with alpha 0 is transparent, black with
    // alpha 0x80 is not, until a key equal to its whole value makes it so.
    wide.SetPixel(0, 0, 0x00FFFFFF);
    wide.SetPixel(1, 0, 0x80000000);
    EXPECT_TRUE(KXBufferIsTransparentAt(wide, 0, 0)) << "alpha 0";
    EXPECT_FALSE(KXBufferIsTransparentAt(wide, 1, 0));
    wide.mKey = {0x80000000, 0, kKXColorKeyKeyed};
    EXPECT_TRUE(KXBufferIsTransparentAt(wide, 1, 0));
}

TEST(BufferPixels, WholeBufferConversionUnderItsOwnLock)
{
    MemoryBuffer b(3, 2, cKXPixelFormat(5));
    // Each expected value is the source shifted left by one bit: 0x7FFF becomes 0xFFFE and 0x0001
    // becomes 0x0002.
    b.SetPixel(0, 0, 0x7FFF);
    b.SetPixel(2, 1, 0x0001);
    ASSERT_TRUE(KXBufferConvertPixels(b, 5, 9));
    EXPECT_EQ(b.GetPixel(0, 0), 0xFFFEu);
    EXPECT_EQ(b.GetPixel(2, 1), 0x0002u);
    EXPECT_EQ(b.mLocks, 0);
    EXPECT_FALSE(KXBufferConvertPixels(b, 9, 5)) << "no whole-area rule";
    EXPECT_EQ(b.GetPixel(0, 0), 0xFFFEu);
    b.mRefuse = kKXLockPixels;
    EXPECT_FALSE(KXBufferConvertPixels(b, 5, 7));
    EXPECT_EQ(b.GetPixel(2, 1), 0x0002u);
    MemoryBuffer bytes(3, 2, cKXPixelFormat(3));
    EXPECT_FALSE(KXBufferConvertPixels(bytes, 5, 7)) << "8-bit memory is not converted";
}

TEST(BufferPixels, FadesOnlyInsideTheBuffer)
{
    MemoryBuffer b(4, 3, cKXPixelFormat(7));
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            b.SetPixel(x, y, 0xFFFF);
    // A rectangle reaching past the right and bottom edges.
    ASSERT_TRUE(KXBufferFadeRect(b, 0x0000, cKXRect{2, 1, 10, 10}, 0.5f));
    // Only columns 2 and 3 of rows 1 and 2 fade. Halving 31, 63 and 31 towards black rounds to 16,
    // 32 and 16, which packs to 0x8410.
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            EXPECT_EQ(b.GetPixel(x, y), x >= 2 && y >= 1 ? 0x8410u : 0xFFFFu) << x << "," << y;
    // The padding after each row's pixels is untouched.
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t i = 8; i < b.mPitch; ++i)
            EXPECT_EQ(b.mPixels[y * b.mPitch + i], 0);
    EXPECT_EQ(b.mLocks, 0);

    // An area that is empty after clipping still counts as success here, whereas
    // KXBufferFadeRectChecked reports false for it.
    EXPECT_TRUE(KXBufferFadeRect(b, 0, cKXRect{-5, -5, -1, -1}, 0.5f)) << "16-bit, nothing inside";
    MemoryBuffer bytes(4, 3, cKXPixelFormat(3));
    EXPECT_FALSE(KXBufferFadeRect(bytes, 0, cKXRect{0, 0, 4, 3}, 0.5f));
    b.mRefuse = kKXLockPixels;
    EXPECT_FALSE(KXBufferFadeRect(b, 0, cKXRect{0, 0, 4, 3}, 0.5f));
}

TEST(BufferPixels, CheckedFadeClipsToBufferAndClip)
{
    MemoryBuffer b(10, 10, cKXPixelFormat(5));
    const cKXRect clip{3, 0, 6, 4};
    // Clipping to the buffer gives {0, 0, 8, 8}, and the clip then leaves {3, 0, 6, 4}.
    ASSERT_TRUE(KXBufferFadeRectChecked(b, 0x7FFF, cKXRect{-2, -2, 8, 8}, 0.5f, &clip));
    EXPECT_EQ(b.mFaded, (cKXRect{3, 0, 6, 4}));
    ASSERT_TRUE(KXBufferFadeRectChecked(b, 0x7FFF, cKXRect{8, 8, 20, 20}, 0.5f, nullptr));
    EXPECT_EQ(b.mFaded, (cKXRect{8, 8, 10, 10}));
    b.mFaded = {};
    // Right and bottom edges are exclusive, so a rectangle starting at x = 10 lies wholly outside
    // a buffer 10 wide.
    EXPECT_FALSE(KXBufferFadeRectChecked(b, 0x7FFF, cKXRect{10, 0, 12, 5}, 0.5f, nullptr));
    ASSERT_TRUE(KXBufferFadeRectChecked(b, 0x7FFF, cKXRect{0, 0, 5, 5}, 0.5f, &clip));
    EXPECT_EQ(b.mFaded, (cKXRect{3, 0, 5, 4}));
    b.mFaded = {};
    const cKXRect away{7, 7, 9, 9};
    EXPECT_FALSE(KXBufferFadeRectChecked(b, 0x7FFF, cKXRect{0, 0, 5, 5}, 0.5f, &away));
    EXPECT_FALSE(KXBufferFadeRectChecked(b, 0x7FFF, cKXRect{4, 4, 4, 9}, 0.5f, nullptr)) << "empty";
    EXPECT_EQ(b.mFaded, cKXRect{}) << "nothing reached FadeRect";
}

TEST(BufferPixels, CountsDifferencesOverTheCommonArea)
{
    MemoryBuffer a(5, 4, cKXPixelFormat(7));
    MemoryBuffer b(6, 3, cKXPixelFormat(7));
    a.SetPixel(1, 1, 0x1234);
    a.SetPixel(4, 3, 0x1234);  // row 3 is outside b
    b.SetPixel(5, 0, 0x1234);  // column 5 is outside a
    b.SetPixel(2, 2, 0x0001);
    // The common area is 5 x 3, and the differences inside it are (1, 1) and (2, 2).
    EXPECT_EQ(KXBufferCountDifferentPixels(a, b), 2);
    EXPECT_EQ(a.mLocks, 0);
    EXPECT_EQ(b.mLocks, 0);

    // 16-bit against 32-bit: the low 16 bits of each.
    MemoryBuffer wide(5, 4, cKXPixelFormat(14));
    // The low half 0x1234 equals the pixel in a, and row 3 is common to both this time, so (4, 3)
    // is the single difference.
    wide.SetPixel(1, 1, 0xFFFF1234);
    EXPECT_EQ(KXBufferCountDifferentPixels(a, wide), 1) << "(4, 3) differs";

    MemoryBuffer c(3, 2, cKXPixelFormat(3)), d(3, 2, cKXPixelFormat(3));
    d.SetPixel(2, 1, 9);
    EXPECT_EQ(KXBufferCountDifferentPixels(c, d), 1);

    MemoryBuffer w1(2, 2, cKXPixelFormat(14)), w2(2, 2, cKXPixelFormat(14));
    EXPECT_EQ(KXBufferCountDifferentPixels(w1, w2), -1) << "32-bit buffers are not compared";
    EXPECT_EQ(w1.mLocks, 0);

    b.mRefuse = kKXLockCompare;
    EXPECT_EQ(KXBufferCountDifferentPixels(a, b), -1);
    EXPECT_EQ(a.mLocks, 0) << "the first lock is given back";
    EXPECT_EQ(KXBufferCountDifferentPixels(b, a), -1);
    EXPECT_EQ(a.mLocks, 0);
}

TEST(BufferPixels, CountsDepthDifferences)
{
    MemoryBuffer a(4, 4, cKXPixelFormat(7), 16), b(3, 5, cKXPixelFormat(7), 16);
    a.SetSecondPixel(0, 0, 5);
    a.SetSecondPixel(3, 3, 5);  // outside b
    b.SetSecondPixel(2, 3, 7);
    EXPECT_EQ(KXBufferCountDifferentSecondPixels(a, b), 2);
    EXPECT_EQ(a.mSecondLocks, 0);
    EXPECT_EQ(b.mSecondLocks, 0);

    MemoryBuffer none(4, 4, cKXPixelFormat(7));
    EXPECT_EQ(KXBufferCountDifferentSecondPixels(a, none), -1);
    // Both buffers have 16-bit depth here, so the refusal comes from the 8-bit colour format of
    // the first.
    MemoryBuffer bytes(4, 4, cKXPixelFormat(3), 16);
    EXPECT_EQ(KXBufferCountDifferentSecondPixels(bytes, a), -1) << "only from a 16-bit buffer";
    b.mRefuseSecond = kKXLockCompare;
    EXPECT_EQ(KXBufferCountDifferentSecondPixels(a, b), -1);
    EXPECT_EQ(a.mSecondLocks, 0);
}

}  // namespace
