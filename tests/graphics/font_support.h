#pragma once
// What the font tests share: a display for the buffers, 16-bit targets and
// a way to read them back.

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/buffers/buffer_w95.h"
#include "tests/support/test_display_driver.h"

namespace travonel_test {

struct cBufferRelease {
    void operator()(cKXBuffer* b) const
    {
        if (b != nullptr)
            b->Release();
    }
};
using cBufferPtr = std::unique_ptr<cKXBuffer, cBufferRelease>;

// A 16-bit buffer in the display's layout, every pixel the fill value.
inline cBufferPtr MakeTarget(uint32_t width, uint32_t height, uint16_t fill)
{
    cKXBufferW95* buffer = new cKXBufferW95();
    buffer->AddRef();
    cBufferPtr result(buffer);
    if (!buffer->Init(width, height, cKXPixelFormat(kKXPixelFormatDisplay16), nullptr, 0, 0, 0))
        return nullptr;
    if (buffer->Lock(kKXLockPixels)) {
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                buffer->SetPixel(static_cast<int32_t>(x), static_cast<int32_t>(y), fill);
        buffer->Unlock(kKXLockPixels);
    }
    return result;
}

// The pixels of a buffer, row after row.
inline std::vector<uint32_t> ReadPixels(cKXBuffer* buffer)
{
    std::vector<uint32_t> pixels;
    if (buffer == nullptr || !buffer->Lock(kKXLockPixels))
        return pixels;
    for (uint32_t y = 0; y < buffer->GetHeight(); ++y)
        for (uint32_t x = 0; x < buffer->GetWidth(); ++x)
            pixels.push_back(buffer->GetPixel(static_cast<int32_t>(x), static_cast<int32_t>(y)));
    buffer->Unlock(kKXLockPixels);
    return pixels;
}

// Sets up the buffer module on a memory display (5:6:5 unless changed).
class cFontTestDisplay {
public:
    explicit cFontTestDisplay(const plat::SurfaceMachine& machine = plat::SurfaceMachine()) : mDriver(machine)
    {
        KXBufferResetStaticSetup();
        KXBufferStaticSetup(&mDriver);
    }
    ~cFontTestDisplay() { KXBufferResetStaticSetup(); }
    cFontTestDisplay(const cFontTestDisplay&) = delete;
    cFontTestDisplay& operator=(const cFontTestDisplay&) = delete;

private:
    cTestDisplayDriver mDriver;
};

}  // namespace travonel_test
