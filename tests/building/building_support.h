/*
 * Builds small pictures from pixel values and reads single pixels back, on a display created with
 * the 565 format. The picture helpers get their buffers from that display, so they work only
 * between SetUp and TearDown. The encoding functions at the end need no display and turn
 * 0xAARRGGBB values straight into file bytes.
 */
#pragma once
// Shared pieces of the building tests: a display of a chosen pixel format
// on the memory surfaces, 32-bit and 16-bit test pictures, and BMP and
// Targa files written by the codec rows.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/display/display_system.h"
#include "tests/building/format_display.h"
#include "tests/codecs/codec_support.h"
#include "tests/graphics/pixel_buffer_fixture.h"

namespace travonel_test {

class cBuildingPictureTest : public PixelBufferTest {
protected:
    void SetUp() override
    {
        // The base is set up first and torn down last, so the fixture holds its display reference
        // only while the base is ready.
        PixelBufferTest::SetUp();
        mDisplay = new cFormatDisplay(kKXPixelFormat565);
        mDisplay->AddRef();
    }
    void TearDown() override
    {
        mDisplay->Release();
        PixelBufferTest::TearDown();
    }

    // A 32-bit picture of width x height pixels given row by row (0xAARRGGBB).
    cKXBuffer* Picture32(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb)
    {
        cKXBuffer* b = nullptr;
        EXPECT_TRUE(mDisplay->CreateBuffer(&b));
        EXPECT_TRUE(b->Init(width, height, cKXPixelFormat(kKXPixelFormat32, 32), nullptr, 0, 1, 0));
        EXPECT_TRUE(b->Lock(kKXLockPixels));
        // Rows are copied one by one because the pitch may exceed the row's bytes: at width 3, row
        // 1 takes 12 bytes from argb[3] and lands one pitch down. argb must hold width * height
        // values.
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(static_cast<uint8_t*>(b->GetBits()) + size_t{b->GetPitch()} * y, &argb[size_t{y} * width],
                        size_t{width} * 4);
        b->Unlock(kKXLockPixels);
        return b;
    }
    // The caller releases the returned picture.
    cKXBuffer* Filled32(uint32_t width, uint32_t height, uint32_t argb)
    {
        return Picture32(width, height, std::vector<uint32_t>(size_t{width} * height, argb));
    }
    // The words are copied unconverted, so they must already be packed in the layout that code
    // names.
    cKXBuffer* Picture16(uint32_t width, uint32_t height, uint32_t code, const std::vector<uint16_t>& pixels)
    {
        cKXBuffer* b = nullptr;
        EXPECT_TRUE(mDisplay->CreateBuffer(&b));
        EXPECT_TRUE(b->Init(width, height, cKXPixelFormat(code), nullptr, 0, 1, 0));
        EXPECT_TRUE(b->Lock(kKXLockPixels));
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(static_cast<uint8_t*>(b->GetBits()) + size_t{b->GetPitch()} * y, &pixels[size_t{y} * width],
                        size_t{width} * 2);
        b->Unlock(kKXLockPixels);
        return b;
    }
    // A failed lock also gives 0, the same as a zero pixel. With a pitch of 64, pixel (3, 2) is
    // read at byte 64 * 2 + 2 * 3 = 134.
    static uint16_t Pixel16(cKXBuffer* b, uint32_t x, uint32_t y)
    {
        uint16_t v = 0;
        if (b->Lock(kKXLockPixels)) {
            std::memcpy(&v, static_cast<uint8_t*>(b->GetBits()) + size_t{b->GetPitch()} * y + 2 * x, 2);
            b->Unlock(kKXLockPixels);
        }
        return v;
    }
    static uint32_t Pixel32(cKXBuffer* b, uint32_t x, uint32_t y)
    {
        uint32_t v = 0;
        if (b->Lock(kKXLockPixels)) {
            std::memcpy(&v, static_cast<uint8_t*>(b->GetBits()) + size_t{b->GetPitch()} * y + 4 * x, 4);
            b->Unlock(kKXLockPixels);
        }
        return v;
    }

    cFormatDisplay* mDisplay = nullptr;
};

// Picture file bytes: a 24-bit BMP or a 32-bit Targa with alpha.
inline std::string BmpBytes(int32_t width, int32_t height, const std::vector<uint32_t>& argb)
{
    // At 24 bits the alpha byte of each value is not stored.
    const cBytes b = Encode(kImavexCodecBmp, MakeInfo(width, height, 24), Pixels32(argb));
    return std::string(b.begin(), b.end());
}
inline std::string TgaBytes(int32_t width, int32_t height, const std::vector<uint32_t>& argb)
{
    const cBytes b = Encode(kImavexCodecTga, MakeInfo(width, height, 32, 8, 8, 8, 8), Pixels32(argb));
    return std::string(b.begin(), b.end());
}

}  // namespace travonel_test
