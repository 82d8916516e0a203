/*
 * Reads a cursor file's directory, picks one entry and turns its bitmap into ARGB pixels.
 * ReadCursorFile fetches the directory and then only the chosen entry's bytes through
 * ReadCursorBytes, and hands them to DecodeCursorBitmap. Counts, sizes and offsets from the file
 * are checked against its length before they size a buffer or place a read. The hot spot comes
 * from the directory entry, not from the bitmap.
 */
#include "platform/host/cursor_file.h"

#include <utility>

#include "platform/bitmap_header.h"
#include "platform/fs/file_system.h"
#include "platform/little_endian.h"

namespace plat::host {
namespace {

// The header, a full palette, 32-bit rows and the mask of the largest entry.
constexpr uint64_t kCursorEntryLimit =
    124 + 256 * 4 + uint64_t(kCursorSideLimit) * kCursorSideLimit * 4 + uint64_t(kCursorSideLimit) * 32;

// Repeats short reads until count bytes have arrived; a read of 0 bytes means the file ended early
// and fails.
bool ReadCursorBytes(FileHandle file, uint64_t offset, uint8_t* out, uint32_t count)
{
    if (!SetFilePointer(file, static_cast<int64_t>(offset), kFileBegin, nullptr))
        return false;
    while (count > 0) {
        uint32_t got = 0;
        if (!ReadFile(file, out, count, &got) || got == 0)
            return false;
        out += got;
        count -= got;
    }
    return true;
}

}  // namespace

// Works in two passes, because whether alpha or the mask decides transparency is known only once
// every pixel's alpha byte has been seen. The result is built locally and moved to out at the end,
// so a refusal leaves out alone.
bool DecodeCursorBitmap(const uint8_t* data, size_t size, CursorPicture* out)
{
    BitmapInfoHeader header;
    if (!ReadBitmapInfoHeader(data, size, &header) || header.compression != 0)
        return false;
    const uint32_t headerSize = header.headerSize;
    const int32_t width = header.width;
    const uint32_t bits = header.bitsPerPixel;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return false;
    // The height counts the colour rows and the mask's.
    const int32_t height = header.height / 2;
    // A stored height of 64 means 32 picture rows. Negative heights, which mark top-down bitmaps,
    // are refused here too.
    if (width <= 0 || height <= 0 || static_cast<uint32_t>(width) > kCursorSideLimit ||
        static_cast<uint32_t>(height) > kCursorSideLimit)
        return false;
    const uint32_t w = static_cast<uint32_t>(width);
    const uint32_t h = static_cast<uint32_t>(height);
    // A count of 0 or one too large means the full palette, 16 colours for 4 bits. Deeper pictures
    // do not look colours up, but a palette they carry still pushes the colour rows back.
    uint32_t paletteCount = header.coloursUsed;
    if (bits <= 8) {
        const uint32_t full = 1u << bits;
        if (paletteCount == 0 || paletteCount > full)
            paletteCount = full;
    } else if (paletteCount > 256) {
        return false;
    }
    const uint64_t colourStride = BitmapRowStride(w, bits);
    const uint64_t maskStride = BitmapRowStride(w, 1);
    // Summed in 64 bits, so a huge header size from the file cannot wrap round and pass the length
    // check below.
    const uint64_t colourRows = uint64_t(headerSize) + uint64_t(paletteCount) * 4;
    const uint64_t maskRows = colourRows + colourStride * h;
    // A 32-bit picture may leave its mask out: its alpha says it all.
    const bool hasMask = maskRows + maskStride * h <= size;
    if (maskRows > size || (!hasMask && bits != 32))
        return false;

    const uint8_t* palette = data + headerSize;
    std::vector<uint32_t> pixels(size_t(w) * h);
    bool anyAlpha = false;
    for (uint32_t y = 0; y < h; ++y) {
        // Rows are stored from the bottom.
        const uint8_t* colour = data + colourRows + colourStride * (h - 1 - y);
        uint32_t* row = pixels.data() + size_t(y) * w;
        for (uint32_t x = 0; x < w; ++x) {
            uint32_t argb = 0;
            if (bits <= 8) {
                const uint32_t perByte = 8 / bits;
                // The leftmost pixel is in the highest bits: with 4 bits a pixel, x = 0 shifts by
                // 4 and x = 1 by 0.
                const uint32_t shift = 8 - bits * (x % perByte + 1);
                const uint32_t index = (colour[x / perByte] >> shift) & ((1u << bits) - 1);
                // An index beyond a short palette stays black.
                if (index < paletteCount) {
                    const uint8_t* e = palette + size_t(index) * 4;
                    argb = uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
                }
            } else {
                const uint8_t* p = colour + size_t(x) * (bits / 8);
                argb = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
                if (bits == 32) {
                    argb |= uint32_t(p[3]) << 24;
                    // One non-zero alpha byte is enough to make alpha decide for the whole
                    // picture; if all are 0, the mask decides.
                    anyAlpha = anyAlpha || p[3] != 0;
                }
            }
            row[x] = argb;
        }
    }
    // Without alpha or a mask nothing tells which pixels are opaque. This also ensures that the
    // mask pointer below is set whenever it is read.
    if (!anyAlpha && !hasMask)
        return false;
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* mask = hasMask ? data + maskRows + maskStride * (h - 1 - y) : nullptr;
        uint32_t* row = pixels.data() + size_t(y) * w;
        for (uint32_t x = 0; x < w; ++x) {
            uint32_t& p = row[x];
            if (anyAlpha) {
                // Straight alpha; the colour of a clear pixel means nothing.
                if ((p >> 24) == 0)
                    p = 0;
                continue;
            }
            // A set mask bit lets the screen show through. A black pixel under a set bit stays 0,
            // which is fully transparent.
            const bool clear = ((mask[x / 8] >> (7 - x % 8)) & 1) != 0;
            // A masked pixel of colour inverts the screen: the host has no
            // such pixel, it shows black.
            if (!clear)
                p |= 0xFF000000u;
            else if (p != 0)
                p = 0xFF000000u;
        }
    }
    out->width = w;
    out->height = h;
    out->pixels = std::move(pixels);
    return true;
}

bool ReadCursorFile(const std::string& path, CursorPicture* out, bool* hasPicture)
{
    *hasPicture = false;
    FileHandle file = CreateFile(path.c_str(), kAccessRead, kShareRead, kOpenExisting, 0);
    if (file == kInvalidFileHandle)
        return false;
    // The icon directory: reserved 0, type 2 (cursor), the entry count, then
    // 16 bytes per entry.
    uint64_t size = 0;
    uint8_t head[6];
    bool ok = GetFileSize(file, &size) && ReadCursorBytes(file, 0, head, sizeof head) && LoadLittle16(head) == 0 &&
              LoadLittle16(head + 2) == 2;
    const uint32_t count = ok ? LoadLittle16(head + 4) : 0;
    // Two entries need at least 6 + 32 = 38 bytes. Checking this first keeps the directory buffer
    // no larger than the file.
    if (!ok || count == 0 || size < 6 + 16 * uint64_t(count)) {
        CloseHandle(file);
        return false;
    }
    std::vector<uint8_t> directory(size_t(count) * 16);
    ok = ReadCursorBytes(file, 6, directory.data(), static_cast<uint32_t>(directory.size()));
    const uint8_t* best = nullptr;
    uint32_t bestDistance = 0;
    for (uint32_t i = 0; ok && i < count; ++i) {
        const uint8_t* entry = directory.data() + size_t(i) * 16;
        const uint32_t side = entry[0] == 0 ? 256 : entry[0];
        // Sides 16 and 48 are both 16 away from 32; the strict comparison below keeps whichever
        // comes first.
        const uint32_t distance = side > 32 ? side - 32 : 32 - side;
        if (best == nullptr || distance < bestDistance) {
            best = entry;
            bestDistance = distance;
        }
    }
    std::vector<uint8_t> bitmap;
    if (best != nullptr) {
        const uint32_t bytes = LoadLittle32(best + 8);
        const uint32_t offset = LoadLittle32(best + 12);
        // The limit comes before the buffer is sized, and the 64-bit sum keeps an offset near the
        // top of 32 bits from wrapping. If this entry fails, no other is tried.
        ok = bytes > 0 && bytes <= kCursorEntryLimit && uint64_t(offset) + bytes <= size;
        if (ok) {
            bitmap.resize(bytes);
            ok = ReadCursorBytes(file, offset, bitmap.data(), bytes);
        }
    }
    CloseHandle(file);
    CursorPicture picture;
    // The file was a cursor, so the answer is still true; *hasPicture stays false and *out is not
    // touched.
    if (best == nullptr || !ok || !DecodeCursorBitmap(bitmap.data(), bitmap.size(), &picture))
        return true;
    // In a cursor's directory entry these two fields hold the hot spot. Each axis is checked
    // alone: (40, 5) in a 32 by 32 picture becomes (0, 5).
    const int32_t hotX = static_cast<int32_t>(LoadLittle16(best + 4));
    const int32_t hotY = static_cast<int32_t>(LoadLittle16(best + 6));
    // A hot spot outside the picture takes its corner.
    picture.hotX = hotX < static_cast<int32_t>(picture.width) ? hotX : 0;
    picture.hotY = hotY < static_cast<int32_t>(picture.height) ? hotY : 0;
    *out = std::move(picture);
    *hasPicture = true;
    return true;
}

}  // namespace plat::host
