#pragma once
// What an X server shows, read from an xwd dump (the tests of the whole
// program under a virtual X server): a header of big-endian 32-bit words
// and the window name, the colour table, then rows of 24- or 32-bit
// TrueColor pixels in the header's byte order. Anything else, or a file
// shorter than its header says, reads as an empty picture.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace travonel_test {

struct cRgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const cRgb&) const = default;
};

class cXwdPicture {
public:
    static cXwdPicture Load(const std::string& path)
    {
        // Read whole: a byte at a time is slow in the unoptimised tests.
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
        std::vector<uint8_t> bytes(size > 0 ? static_cast<size_t>(size) : 0);
        in.seekg(0);
        if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
            bytes.clear();
        cXwdPicture picture;
        picture.Parse(bytes);
        return picture;
    }

    bool Empty() const { return mWidth == 0; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }

    // Black outside the picture.
    cRgb At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
            return {};
        const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(x)) * 3;
        return {mRgb[at], mRgb[at + 1], mRgb[at + 2]};
    }
    // Within a few steps of the colour (a 16-bit display widened).
    bool Near(int x, int y, cRgb c) const
    {
        const cRgb p = At(x, y);
        return std::abs(p.r - c.r) <= 8 && std::abs(p.g - c.g) <= 8 && std::abs(p.b - c.b) <= 8;
    }
    // The pixels of the area (right and bottom exclusive), row by row.
    std::vector<uint8_t> Area(int left, int top, int right, int bottom) const
    {
        std::vector<uint8_t> out;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const cRgb p = At(x, y);
                out.insert(out.end(), {static_cast<uint8_t>(p.r), static_cast<uint8_t>(p.g), static_cast<uint8_t>(p.b)});
            }
        return out;
    }

    // Whether the area (right and bottom exclusive, inside both pictures)
    // is alike in both.
    bool SameArea(const cXwdPicture& other, int left, int top, int right, int bottom) const
    {
        if (left < 0 || top < 0 || right > std::min(mWidth, other.mWidth) || bottom > std::min(mHeight, other.mHeight) ||
            left >= right || top >= bottom)
            return false;
        const size_t bytes = static_cast<size_t>(right - left) * 3;
        for (int y = top; y < bottom; ++y) {
            const size_t a = (static_cast<size_t>(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(left)) * 3;
            const size_t b = (static_cast<size_t>(y) * static_cast<size_t>(other.mWidth) + static_cast<size_t>(left)) * 3;
            if (std::memcmp(mRgb.data() + a, other.mRgb.data() + b, bytes) != 0)
                return false;
        }
        return true;
    }

private:
    static uint32_t Be32(const std::vector<uint8_t>& b, size_t at)
    {
        return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
    }
    static int Shift(uint32_t mask)
    {
        int shift = 0;
        while (shift < 32 && ((mask >> shift) & 1u) == 0)
            ++shift;
        return shift;
    }

    void Parse(const std::vector<uint8_t>& b)
    {
        constexpr size_t kWords = 25;
        if (b.size() < kWords * 4)
            return;
        const uint32_t headerSize = Be32(b, 0);
        const uint32_t format = Be32(b, 8);
        const uint32_t width = Be32(b, 16);
        const uint32_t height = Be32(b, 20);
        const uint32_t byteOrder = Be32(b, 28);
        const uint32_t bitsPerPixel = Be32(b, 44);
        const uint32_t bytesPerLine = Be32(b, 48);
        const uint32_t masks[3] = {Be32(b, 56), Be32(b, 60), Be32(b, 64)};
        const uint32_t colours = Be32(b, 76);
        // ZPixmap rows of packed 3- or 4-byte pixels, each row padded.
        if (format != 2 || width == 0 || height == 0 || width > 16384 || height > 16384 || headerSize < kWords * 4 ||
            colours > 65536 || (bitsPerPixel != 24 && bitsPerPixel != 32))
            return;
        const uint32_t stride = bitsPerPixel / 8;
        if (uint64_t{width} * stride > bytesPerLine)
            return;
        const uint64_t start = uint64_t{headerSize} + uint64_t{colours} * 12;
        if (start + uint64_t{bytesPerLine} * height > b.size())
            return;
        int shifts[3];
        uint32_t tops[3];
        for (int c = 0; c < 3; ++c) {
            shifts[c] = Shift(masks[c]);
            tops[c] = shifts[c] < 32 ? masks[c] >> shifts[c] : 0;
        }
        mRgb.resize(size_t{width} * height * 3);
        // The usual server: bytes of blue, green and red in each pixel,
        // least significant first; copied straight (the tests take many
        // shots, unoptimised).
        const bool plain = byteOrder == 0 && masks[0] == 0xFF0000u && masks[1] == 0xFF00u && masks[2] == 0xFFu;
        for (uint32_t y = 0; plain && y < height; ++y) {
            const uint8_t* row = b.data() + start + size_t{y} * bytesPerLine;
            uint8_t* out = mRgb.data() + size_t{y} * width * 3;
            for (uint32_t x = 0; x < width; ++x, row += stride, out += 3) {
                out[0] = row[2];
                out[1] = row[1];
                out[2] = row[0];
            }
        }
        for (uint32_t y = 0; !plain && y < height; ++y) {
            const uint8_t* row = b.data() + start + size_t{y} * bytesPerLine;
            for (uint32_t x = 0; x < width; ++x) {
                const uint8_t* p = row + size_t{x} * stride;
                uint32_t value = 0;
                for (uint32_t i = 0; i < stride; ++i)
                    value |= uint32_t{p[byteOrder == 0 ? i : stride - 1 - i]} << (8 * i);
                for (int c = 0; c < 3; ++c)
                    mRgb[(size_t{y} * width + x) * 3 + static_cast<size_t>(c)] = static_cast<uint8_t>(
                        tops[c] == 0 ? 0 : ((value & masks[c]) >> shifts[c]) * 255u / tops[c]);
            }
        }
        mWidth = static_cast<int>(width);
        mHeight = static_cast<int>(height);
    }

    int mWidth = 0;
    int mHeight = 0;
    std::vector<uint8_t> mRgb;
};

}  // namespace travonel_test
