/*
 * Creates and counts textures: Create refuses bad sides before it allocates, and a texture starts
 * with one reference and deletes itself when Release brings the count to 0.
 */
#include "building/model/texture.h"

cTexture* cTexture::Create(uint32_t width, uint32_t height, eTextureFormat format)
{
    if (width == 0 || height == 0 || width > kTextureMaxSide || height > kTextureMaxSide)
        return nullptr;
    return new cTexture(width, height, format);
}

cTexture::cTexture(uint32_t width, uint32_t height, eTextureFormat format)
    : mWidth(width), mHeight(height), mFormat(format), mPixels(uint64_t{width} * height, 0)
{
}

uint32_t cTexture::Release()
{
    const uint32_t count = --mRefCount;
    if (count == 0)
        delete this;
    return count;
}

uint16_t cTexture::GetGreenMask() const
{
    switch (mFormat) {
    case eTextureFormat::k565:
        return 0x07E0;
    case eTextureFormat::k555:
        return 0x03E0;
    case eTextureFormat::k4444:
        break;
    }
    // 4:4:4:4 leaves the switch and ends here, its green in bits 4 to 7.
    return 0x00F0;
}
