#pragma once
// A saved 800 x 600 display (a 24-bit BMP, rows bottom-up) read back for
// pixel checks against colours of the 16-bit display, widened.

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace travonel_test {

struct cDisplayShot {
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;
    std::vector<uint8_t> bytes;

    static cDisplayShot Load(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())};
    }
    bool IsWhole() const { return bytes.size() == 54u + size_t{kWidth} * kHeight * 3u; }
    // Within a few steps of the colour.
    bool Near(int x, int y, int r, int g, int b) const
    {
        const size_t at = 54 + (static_cast<size_t>(kHeight - 1 - y) * kWidth + static_cast<size_t>(x)) * 3;
        return std::abs(bytes[at + 2] - r) <= 8 && std::abs(bytes[at + 1] - g) <= 8 && std::abs(bytes[at] - b) <= 8;
    }
    // Pixels of the area (right and bottom exclusive) near the colour, or
    // not near it.
    int Count(int left, int top, int right, int bottom, int r, int g, int b, bool near = true) const
    {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                n += Near(x, y, r, g, b) == near;
        return n;
    }
};

}  // namespace travonel_test
