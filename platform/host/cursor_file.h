#pragma once
// The picture of a cursor file: an icon directory of type 2 whose entries
// are device-independent bitmaps (colour rows, then a one-bit mask), as
// the system cursor shows it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// A cursor's picture: rows from the top, 0xAARRGGBB with straight alpha;
// transparent pixels are 0.
struct CursorPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t hotX = 0;
    int32_t hotY = 0;
    std::vector<uint32_t> pixels;
};

namespace host {

// The largest side of a cursor entry (a directory byte of 0 is 256).
inline constexpr uint32_t kCursorSideLimit = 256;

// One entry's bitmap (its header, palette, colour rows and mask); false and
// the picture untouched when it is not one this reader takes: a header
// other than an uncompressed one of 1, 4, 8, 24 or 32 bits, sides beyond
// kCursorSideLimit, or rows beyond the data.
bool DecodeCursorBitmap(const uint8_t* data, size_t size, CursorPicture* out);

// A cursor file, opened and read once: false when it is none (it does not
// open, or its directory does not read: reserved 0, type 2, at least one
// entry, every entry within the file). Otherwise true, and *hasPicture
// tells whether *out now holds the picture of the entry nearest 32 pixels
// wide (the first of equals) with the hot spot its directory gives.
bool ReadCursorFile(const std::string& path, CursorPicture* out, bool* hasPicture);

}  // namespace host
}  // namespace plat
