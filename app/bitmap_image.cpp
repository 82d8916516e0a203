/*
 * Turns 24-bit bitmaps compiled into the program into 16-bit pixel buffers. LoadBitmapImage finds
 * the resource and passes its bytes to MakeBitmapImage, which checks header and size before it
 * makes a buffer; CopyBitmapRows then converts the pixels and flips the row order. A failure at
 * any of these steps gives null, and a buffer already made is released.
 */
#include "app/bitmap_image.h"

#include <new>

#include "graphics/buffers/buffer_w95.h"
#include "platform/bitmap_header.h"
#include "platform/modules/modules.h"

bool CopyBitmapRows(cKXBuffer* buffer, const uint8_t* rows, uint32_t width, uint32_t height)
{
    if (buffer == nullptr || !buffer->Lock(kKXLockPixels))
        return false;
    // Rows of 3-byte pixels are filled up to a multiple of four bytes, and the filling equals the
    // width modulo 4: 603 pixels take 1809 bytes, 603 % 4 is 3, and the row is 1812 bytes long.
    const uint32_t pad = width % 4;
    // The pitch comes in bytes, while the target is addressed in 16-bit pixels.
    const uint32_t pitch = buffer->GetPitch() / 2;
    uint16_t* base = static_cast<uint16_t*>(buffer->GetBits());
    const uint8_t* source = rows;
    for (uint32_t r = 0; r < height; ++r) {
        // With a height of 448, source row 0 lands in target row 447.
        uint16_t* target = base + static_cast<size_t>(height - 1 - r) * pitch;
        for (uint32_t x = 0; x < width; ++x, source += 3)
            target[x] = static_cast<uint16_t>(buffer->RGBToPixel(source[2], source[1], source[0]));
        source += pad;
    }
    buffer->Unlock(kKXLockPixels);
    return true;
}

cKXBufferW95* MakeBitmapImage(const uint8_t* bytes, uint32_t size, bool surfaceFlag, cKXPixelFormat format)
{
    plat::BitmapInfoHeader header;
    if (!plat::ReadBitmapInfoHeader(bytes, size, &header))
        return nullptr;
    const int32_t width = header.width;
    const int32_t height = header.height;
    // Only bottom-up, uncompressed 24-bit pictures are the program's.
    if (width <= 0 || height <= 0 || header.bitsPerPixel != 24 || header.compression != 0 || format.bitsPerPixel != 16)
        return nullptr;
    const uint64_t offset = uint64_t{header.headerSize} + uint64_t{header.coloursUsed} * 4;
    const uint64_t stride = plat::BitmapRowStride(uint32_t(width), 24);
    // The offset is compared first, so size - offset cannot wrap around in the second test.
    if (offset > size || stride * uint64_t(height) > size - offset)
        return nullptr;
    cKXBufferW95* buffer = new (std::nothrow) cKXBufferW95();
    if (buffer == nullptr)
        return nullptr;
    buffer->AddRef();
    if (!buffer->Init(uint32_t(width), uint32_t(height), format, nullptr, 0, surfaceFlag ? 2 : 0, 0) ||
        !CopyBitmapRows(buffer, bytes + offset, uint32_t(width), uint32_t(height))) {
        buffer->Release();
        return nullptr;
    }
    // The buffer keeps a copy, so the picture survives lost surfaces.
    buffer->SetRestoreMode(2);
    return buffer;
}

cKXBufferW95* LoadBitmapImage(uint32_t id, bool surfaceFlag, cKXPixelFormat format)
{
    plat::ModuleResource resource;
    if (!plat::FindModuleResource(plat::GetModuleInstance(), plat::kResourceTypeBitmap, id & 0xFFFF, &resource))
        return nullptr;
    return MakeBitmapImage(resource.data, resource.size, surfaceFlag, format);
}
