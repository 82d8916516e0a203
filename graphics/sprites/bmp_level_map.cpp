/*
 * Turns an 8-bit BMP file into an 8-bit buffer with its rows running top first. KXLoadBMP8Buffer
 * reads the whole file into memory, KXDecodeBMP8 checks it, flips the rows, drops their padding
 * and divides each byte, and the loader then copies that tightly packed result into the buffer
 * under the pixel lock. The decoder uses no file or buffer object, so it works on bytes from
 * elsewhere too.
 */
#include "graphics/sprites/bmp_level_map.h"

#include <algorithm>
#include <cstring>

#include "foundation/files/byte_order.h"
#include "graphics/buffers/raster.h"
#include "platform/fs/file_system.h"

namespace {

// Reads the whole file through the file layer (Windows path text), at most
// what a 32-bit size can hold.
bool ReadWholeFile(const char* path, std::vector<uint8_t>& out)
{
    plat::FileHandle file =
        plat::CreateFile(path, plat::kAccessRead, plat::kShareRead | plat::kShareWrite, plat::kOpenExisting, 0);
    if (file == plat::kInvalidFileHandle)
        return false;
    uint64_t size = 0;
    bool ok = plat::GetFileSize(file, &size) && size <= 0xFFFFFFFFu;
    if (ok) {
        out.resize(static_cast<size_t>(size));
        size_t at = 0;
        // Reads at most 1 MiB at a time. A read that succeeds with 0 bytes counts as a failure, or
        // a file cut short after its size was taken would loop forever.
        while (ok && at < out.size()) {
            uint32_t done = 0;
            const uint32_t chunk = static_cast<uint32_t>(std::min<size_t>(out.size() - at, 1u << 20));
            ok = plat::ReadFile(file, out.data() + at, chunk, &done) && done > 0;
            at += done;
        }
    }
    plat::CloseHandle(file);
    return ok;
}

}  // namespace

bool KXDecodeBMP8(const uint8_t* data, size_t size, uint32_t divisor, std::vector<uint8_t>& pixels,
                  uint32_t& width, uint32_t& height)
{
    // The size test keeps the header reads inside the data and the subtraction below from
    // wrapping; it also refuses an empty file.
    if (data == nullptr || divisor == 0 || size < kKXBMP8PixelOffset)
        return false;
    const int32_t w = KXLoadLE32Signed(data + 14 + 4);
    const int32_t h = KXLoadLE32Signed(data + 14 + 8);
    if (w <= 0 || h <= 0)
        return false;
    // Width 5 gives rows of 8 bytes, so height 3 needs 2 x 8 + 5 = 21 bytes after the colour
    // table.
    const uint64_t row = (uint64_t(w) + 3) & ~uint64_t{3};
    // Every row must be there; only the last row's padding may be missing.
    const uint64_t needed = uint64_t(h - 1) * row + uint64_t(w);
    if (needed > size - kKXBMP8PixelOffset)
        return false;
    width = static_cast<uint32_t>(w);
    height = static_cast<uint32_t>(h);
    pixels.resize(size_t{width} * height);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* in = data + kKXBMP8PixelOffset + size_t(height - 1 - y) * row;
        uint8_t* out = pixels.data() + size_t{y} * width;
        if (divisor == 1) {
            std::memcpy(out, in, width);
        } else {
            for (uint32_t x = 0; x < width; ++x)
                out[x] = static_cast<uint8_t>(in[x] / divisor);
        }
    }
    return true;
}

cKXBuffer* KXLoadBMP8Buffer(const char* path, uint32_t levels)
{
    if (path == nullptr || levels > 256)
        return nullptr;
    // 8 levels give divisor 32, so byte 255 becomes 7.
    const uint32_t divisor = levels == 0 ? 1 : 256 / levels;
    std::vector<uint8_t> file;
    if (!ReadWholeFile(path, file))
        return nullptr;
    std::vector<uint8_t> pixels;
    uint32_t width = 0, height = 0;
    if (!KXDecodeBMP8(file.data(), file.size(), divisor, pixels, width, height))
        return nullptr;
    cKXBuffer* buffer = KXCreateBufferObject();
    if (buffer == nullptr)
        return nullptr;
    // The row copy below writes one byte a pixel, so a buffer that ends up with another depth is
    // given back.
    if (!buffer->Init(width, height, cKXPixelFormat(kKXPixelFormat8Bit), nullptr, 0, 0, 0) ||
        buffer->GetBitsPerPixel() != 8) {
        buffer->Release();
        return nullptr;
    }
    // A refused lock leaves the buffer without the pixels, as it was made.
    if (buffer->Lock(kKXLockPixels)) {
        uint8_t* bits = static_cast<uint8_t*>(buffer->GetBits());
        const uint32_t pitch = buffer->GetPitch();
        if (bits != nullptr && pitch >= width) {
            for (uint32_t y = 0; y < height; ++y)
                std::memcpy(bits + size_t{y} * pitch, pixels.data() + size_t{y} * width, width);
        }
        buffer->Unlock(kKXLockPixels);
    }
    return buffer;
}
