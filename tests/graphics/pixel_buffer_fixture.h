#pragma once
// Pixel buffers on memory surfaces for the blit and drawing tests: creation,
// whole-memory snapshots (row padding included, so writes past a row show),
// pixel access and expected grids written as text.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/buffers/buffer_w95.h"
#include "tests/graphics/driver_fixture.h"
#include "tests/support/test_display_driver.h"

namespace travonel_test {

// Holds one reference to a buffer.
class cHeldBuffer {
public:
    explicit cHeldBuffer(cKXBufferW95* b) : mBuffer(b)
    {
        if (mBuffer != nullptr)
            mBuffer->AddRef();
    }
    ~cHeldBuffer()
    {
        if (mBuffer != nullptr)
            mBuffer->Release();
    }
    cHeldBuffer(const cHeldBuffer&) = delete;
    cHeldBuffer& operator=(const cHeldBuffer&) = delete;
    cKXBufferW95* operator->() const { return mBuffer; }
    cKXBufferW95* get() const { return mBuffer; }

private:
    cKXBufferW95* mBuffer;
};

// The surface memory of a buffer: height rows of pitch bytes.
struct cMemoryImage {
    uint32_t width = 0, height = 0, pitch = 0, bytesPerPixel = 0;
    std::vector<uint8_t> bytes;

    uint16_t At16(int64_t x, int64_t y) const
    {
        uint16_t v;
        std::memcpy(&v, bytes.data() + y * pitch + x * 2, 2);
        return v;
    }
    void Set16(int64_t x, int64_t y, uint16_t v) { std::memcpy(bytes.data() + y * pitch + x * 2, &v, 2); }
    bool Inside(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

class PixelBufferTest : public cDriverTest {
protected:
    static cKXBufferW95* Make(uint32_t width, uint32_t height, uint32_t code = kKXPixelFormatDisplay16)
    {
        cKXBufferW95* b = new cKXBufferW95();
        EXPECT_TRUE(b->Init(width, height, cKXPixelFormat(code), nullptr, 0, 1, 0));
        return b;
    }

    static cMemoryImage Snapshot(cKXBuffer* b)
    {
        cMemoryImage image;
        if (!b->Lock(kKXLockPixels))
            return image;
        image.width = b->GetWidth();
        image.height = b->GetHeight();
        image.pitch = b->GetPitch();
        image.bytesPerPixel = b->GetBytesPerPixel();
        const uint8_t* bits = static_cast<const uint8_t*>(b->GetBits());
        image.bytes.assign(bits, bits + size_t{image.pitch} * image.height);
        b->Unlock(kKXLockPixels);
        return image;
    }
    // Writes the whole memory back, padding included.
    static void Restore(cKXBuffer* b, const cMemoryImage& image)
    {
        ASSERT_TRUE(b->Lock(kKXLockPixels));
        std::memcpy(b->GetBits(), image.bytes.data(), image.bytes.size());
        b->Unlock(kKXLockPixels);
    }
    // Every pixel (x, y) of a 16-bit buffer := f(x, y); the row padding gets
    // a pattern of its own.
    template <class F>
    static void Paint(cKXBuffer* b, F f)
    {
        ASSERT_TRUE(b->Lock(kKXLockPixels));
        uint8_t* bits = static_cast<uint8_t*>(b->GetBits());
        const uint32_t pitch = b->GetPitch();
        for (uint32_t y = 0; y < b->GetHeight(); ++y) {
            for (uint32_t i = b->GetWidth() * 2; i < pitch; ++i)
                bits[y * pitch + i] = static_cast<uint8_t>(0xC3 ^ i ^ y);
            for (uint32_t x = 0; x < b->GetWidth(); ++x) {
                const uint16_t v = static_cast<uint16_t>(f(x, y));
                std::memcpy(bits + y * pitch + x * 2, &v, 2);
            }
        }
        b->Unlock(kKXLockPixels);
    }
    static void Fill(cKXBuffer* b, uint16_t v)
    {
        Paint(b, [v](uint32_t, uint32_t) { return v; });
    }
    static uint16_t At(cKXBuffer* b, uint32_t x, uint32_t y) { return Snapshot(b).At16(x, y); }

    // The buffer as text: each pixel the character its value has in legend,
    // '?' for any other value.
    static std::vector<std::string> Grid(cKXBuffer* b, const std::map<char, uint16_t>& legend)
    {
        const cMemoryImage image = Snapshot(b);
        std::vector<std::string> rows;
        for (uint32_t y = 0; y < image.height; ++y) {
            std::string row;
            for (uint32_t x = 0; x < image.width; ++x) {
                char c = '?';
                for (const auto& [ch, value] : legend) {
                    if (image.At16(x, y) == value) {
                        c = ch;
                        break;
                    }
                }
                row += c;
            }
            rows.push_back(row);
        }
        return rows;
    }
};

}  // namespace travonel_test
