/*
 * Turns a surface, or a part of it, into an uncompressed 24-bit BMP image, in memory or in a file.
 * The encoder checks and clips the request, writes the headers, then converts one row at a time
 * through a palette or through channel masks and appends it. Saving runs the encoder into a buffer
 * first and touches the disk only once that has succeeded.
 */
#include "platform/surfaces/bmp_writer.h"

#include <algorithm>
#include <fstream>

#include "platform/surfaces/surface_data.h"

namespace plat {
namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// A channel of a pixel widened to 8 bits: field times 255 / field maximum.
struct Channel {
    // The mask is taken as one unbroken run of bits. Mask 0xF800 gives shift 11 and max 31, so a
    // field of 31 widens to 255 and one of 16 to 4080 / 31 = 131. An empty mask returns early,
    // since the loop would never find a set bit, and its channel reads as 0.
    explicit Channel(uint32_t m) : mask(m)
    {
        if (mask == 0)
            return;
        while (((mask >> shift) & 1u) == 0)
            ++shift;
        max = mask >> shift;
    }
    uint8_t operator()(uint32_t pixel) const
    {
        return mask == 0 ? 0 : static_cast<uint8_t>(((pixel & mask) >> shift) * 255u / max);
    }
    uint32_t mask;
    uint32_t shift = 0;
    uint32_t max = 1;
};

}  // namespace

// A null area means the whole surface. On every false return out is empty, since it is cleared
// before the first check.
bool EncodeSurfaceBmp(Surface* surface, const Rect* area, std::vector<uint8_t>& out)
{
    out.clear();
    if (surface == nullptr)
        return false;
    const SurfaceData& d = SurfaceData::Of(surface);
    if ((d.caps & kCapsZBuffer) || !d.pixels)
        return false;
    Rect r{0, 0, static_cast<int32_t>(d.width), static_cast<int32_t>(d.height)};
    // The area is clipped to the surface, so the row reads below stay inside it; an area that
    // misses the surface ends up empty and is refused.
    if (area != nullptr) {
        r.left = std::max(r.left, area->left);
        r.top = std::max(r.top, area->top);
        r.right = std::min(r.right, area->right);
        r.bottom = std::min(r.bottom, area->bottom);
    }
    if (r.left >= r.right || r.top >= r.bottom)
        return false;
    const uint32_t bits = d.bitsPerPixel;
    if (bits != 8 && bits != 16 && bits != 32)
        return false;

    // Colours of the 256 palette indices of an 8-bit surface.
    PaletteEntry palette[256];
    if (bits == 8) {
        // The grey ramp stands when the surface has no palette.
        for (uint32_t i = 0; i < 256; ++i)
            palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0};
        if (d.palette != nullptr)
            d.palette->GetEntries(0, d.palette->GetCount(), palette);
    }
    const Channel red(d.pixelFormat.redMask), green(d.pixelFormat.greenMask), blue(d.pixelFormat.blueMask);

    const uint32_t width = static_cast<uint32_t>(r.right - r.left);
    const uint32_t height = static_cast<uint32_t>(r.bottom - r.top);
    // BMP rows are padded to a multiple of four bytes: width 5 needs 15 and takes 16, width 4
    // needs 12 and stays at 12.
    const uint32_t rowBytes = (width * 3 + 3) & ~3u;
    const uint32_t imageBytes = rowBytes * height;
    out.reserve(54 + imageBytes);
    out.push_back('B');
    out.push_back('M');
    // The 54 bytes before the pixels are the 14-byte file header and the 40-byte info header.
    Put32(out, 54 + imageBytes);
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, width);
    // A positive height tells readers that the bottom row comes first, which the row loop below
    // must match.
    Put32(out, height);
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);
    Put32(out, imageBytes);
    Put32(out, 2835);  // 72 dots per inch
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);

    // Reused for every row; the loops write only width * 3 bytes, so the padding keeps its zeros.
    std::vector<uint8_t> row(rowBytes, 0);
    // The test comes before the decrement takes effect in the body, so y runs from height - 1 down
    // to 0 and the unsigned counter is not used after wrapping.
    for (uint32_t y = height; y-- > 0;) {
        const uint8_t* src = d.Row(static_cast<uint32_t>(r.top) + y) + static_cast<size_t>(r.left) * d.bytesPerPixel;
        uint8_t* dst = row.data();
        if (bits == 8) {
            for (uint32_t x = 0; x < width; ++x, dst += 3) {
                const PaletteEntry& e = palette[src[x]];
                dst[0] = e.blue;
                dst[1] = e.green;
                dst[2] = e.red;
            }
        } else if (bits == 16) {
            for (uint32_t x = 0; x < width; ++x, dst += 3) {
                // Built byte by byte, lowest first, so the pixel value does not depend on the
                // host's byte order.
                const uint32_t p = static_cast<uint32_t>(src[2 * x]) | static_cast<uint32_t>(src[2 * x + 1]) << 8;
                dst[0] = blue(p);
                dst[1] = green(p);
                dst[2] = red(p);
            }
        } else {
            for (uint32_t x = 0; x < width; ++x, dst += 3) {
                const uint8_t* s = src + 4 * x;
                const uint32_t p = static_cast<uint32_t>(s[0]) | static_cast<uint32_t>(s[1]) << 8 |
                                   static_cast<uint32_t>(s[2]) << 16 | static_cast<uint32_t>(s[3]) << 24;
                dst[0] = blue(p);
                dst[1] = green(p);
                dst[2] = red(p);
            }
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return true;
}

bool SaveSurfaceAsBmp(Surface* surface, const std::string& path, const Rect* area)
{
    std::vector<uint8_t> bytes;
    // Encoding comes before the open, which truncates: a refused surface leaves an existing file
    // as it was.
    if (!EncodeSurfaceBmp(surface, area, bytes))
        return false;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open sets the stream's fail state, write then does nothing, and the result is
    // false.
    return static_cast<bool>(file);
}

}  // namespace plat
