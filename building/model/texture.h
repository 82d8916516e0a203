#pragma once
// cTexture: a 16-bit texture picture for the block renderer's software
// rasteriser. It stands for both the texture surface and its texture of the
// design: one counted object holding the layout, the optional colour key and
// the pixels. Its memory is ours and never busy, so reading or writing it
// needs no lock and no retry.

#include <cstddef>
#include <cstdint>
#include <vector>

enum class eTextureFormat : uint8_t {
    k565,   // red 0xF800, green 0x07E0, blue 0x001F
    k555,   // red 0x7C00, green 0x03E0, blue 0x001F
    k4444,  // alpha 0xF000, red 0x0F00, green 0x00F0, blue 0x000F
};

// Colour-key values of magenta in the two opaque layouts.
inline constexpr uint16_t kTextureKey565 = 0xF81F;
inline constexpr uint16_t kTextureKey555 = 0x7C1F;

// Larger sides are refused: no picture of the part library comes near it.
inline constexpr uint32_t kTextureMaxSide = 8192;

class cTexture {
public:
    // A zeroed texture with one reference, or null for a side of 0 or above
    // kTextureMaxSide.
    static cTexture* Create(uint32_t width, uint32_t height, eTextureFormat format);
    cTexture(const cTexture&) = delete;
    cTexture& operator=(const cTexture&) = delete;

    uint32_t AddRef() { return ++mRefCount; }
    uint32_t Release();

    uint32_t GetWidth() const { return mWidth; }
    uint32_t GetHeight() const { return mHeight; }
    // Bytes from one row to the next.
    int32_t GetPitch() const { return static_cast<int32_t>(mWidth * 2); }
    eTextureFormat GetFormat() const { return mFormat; }
    bool HasAlpha() const { return mFormat == eTextureFormat::k4444; }
    uint16_t GetGreenMask() const;

    // The source colour key: pixels equal to it are not drawn.
    void SetColorKey(uint16_t key)
    {
        mKeyed = true;
        mKey = key;
    }
    bool IsColorKeyed() const { return mKeyed; }
    uint16_t GetColorKey() const { return mKey; }

    uint16_t* GetBits() { return mPixels.data(); }
    const uint16_t* GetBits() const { return mPixels.data(); }
    const uint16_t* Row(uint32_t y) const { return mPixels.data() + size_t{y} * mWidth; }

private:
    cTexture(uint32_t width, uint32_t height, eTextureFormat format);
    ~cTexture() = default;

    uint32_t mRefCount = 1;
    uint32_t mWidth, mHeight;
    eTextureFormat mFormat;
    bool mKeyed = false;
    uint16_t mKey = 0;
    std::vector<uint16_t> mPixels;
};
