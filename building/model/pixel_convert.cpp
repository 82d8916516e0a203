/*
 * Converts 32-bit pictures to three 16-bit layouts and computes a checksum over their pixels. The
 * three copy functions differ in the packer they hand to ConvertRow, which loads, packs and stores
 * one pixel at a time. Channels are cut to their top bits without rounding, and 555 and 565 drop
 * alpha.
 */
#include "building/model/pixel_convert.h"

#include <cstring>

namespace {

// Entry i is i shifted into its field, one table read per field and pixel.
template <uint32_t Count, uint32_t Shift>
constexpr std::array<uint16_t, Count> MakeShiftTable()
{
    std::array<uint16_t, Count> t{};
    for (uint32_t i = 0; i < Count; ++i)
        t[i] = static_cast<uint16_t>(i << Shift);
    return t;
}

// Table sizes match the index masks in the packers: 32 entries for & 31, 64 for & 63, 16 for & 15.
// Blue sits in the lowest bits and needs no table.
constexpr auto kRed555 = MakeShiftTable<32, 10>();
constexpr auto kGreen555 = MakeShiftTable<32, 5>();
constexpr auto kRed565 = MakeShiftTable<32, 11>();
constexpr auto kGreen565 = MakeShiftTable<64, 5>();
constexpr auto kAlpha4444 = MakeShiftTable<16, 12>();
constexpr auto kRed4444 = MakeShiftTable<16, 8>();
constexpr auto kGreen4444 = MakeShiftTable<16, 4>();

constexpr std::array<uint32_t, 256> MakeCRCTable()
{
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        // The byte enters at the top and leaves bit by bit; each 1 shifted out folds in the
        // polynomial. Entry 1 shifts out its only 1 on the eighth step and becomes 0x04C11DB7.
        uint32_t c = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 0x80000000u) != 0 ? (c << 1) ^ 0x04C11DB7u : c << 1;
        t[i] = c;
    }
    return t;
}

constexpr std::array<uint32_t, 256> kCRCTable = MakeCRCTable();

inline uint32_t Load32(const uint8_t* p)
{
    // Copying bytes lets rows start at any address, with no alignment needed.
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void Store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

// Pixel p = 0xAARRGGBB in the host's order, which is the bytes B, G, R, A.
inline uint16_t To555(uint32_t p)
{
    // For 0xFF8040C0 the fields are 16, 8 and 24, giving 0x4118; To565 gives 0x8218 and To4444
    // gives 0xF84C.
    return static_cast<uint16_t>(kRed555[(p >> 19) & 31] | kGreen555[(p >> 11) & 31] | ((p & 0xFF) >> 3));
}
inline uint16_t To565(uint32_t p)
{
    return static_cast<uint16_t>(kRed565[(p >> 19) & 31] | kGreen565[(p >> 10) & 63] | ((p & 0xFF) >> 3));
}
inline uint16_t To4444(uint32_t p)
{
    return static_cast<uint16_t>(kAlpha4444[p >> 28] | kRed4444[(p >> 20) & 15] | kGreen4444[(p >> 12) & 15] |
                                 ((p & 0xFF) >> 4));
}

template <uint16_t (*Convert)(uint32_t)>
void ConvertRow(uint8_t* dst, const uint8_t* src, uint32_t width)
{
    for (uint32_t x = 0; x < width; ++x)
        Store16(dst + 2 * size_t{x}, Convert(Load32(src + 4 * size_t{x})));
}

}  // namespace

void CopyPixels32To555(void* dst, const void* src, int32_t dstPitch, int32_t srcPitch, uint32_t width,
                       uint32_t height)
{
    // Last row first; the result is the same as walking down.
    for (uint32_t y = height; y-- > 0;)
        ConvertRow<To555>(static_cast<uint8_t*>(dst) + int64_t{dstPitch} * y,
                          static_cast<const uint8_t*>(src) + int64_t{srcPitch} * y, width);
}

void CopyPixels32To565(void* dst, const void* src, int32_t dstPitch, int32_t srcPitch, uint32_t width,
                       uint32_t height)
{
    // The signed 64-bit row offset allows a negative pitch, with the pointer at the first row.
    for (uint32_t y = 0; y < height; ++y)
        ConvertRow<To565>(static_cast<uint8_t*>(dst) + int64_t{dstPitch} * y,
                          static_cast<const uint8_t*>(src) + int64_t{srcPitch} * y, width);
}

void CopyPixels32To4444(void* dst, const void* src, int32_t dstPitch, int32_t srcPitch, uint32_t width,
                        uint32_t height)
{
    for (uint32_t y = 0; y < height; ++y)
        ConvertRow<To4444>(static_cast<uint8_t*>(dst) + int64_t{dstPitch} * y,
                           static_cast<const uint8_t*>(src) + int64_t{srcPitch} * y, width);
}

const std::array<uint32_t, 256>& GetCRCTable() { return kCRCTable; }

// Padding between rows is left out, but alpha bytes count. The size is not mixed in, so the same
// bytes as 2 x 8 or 4 x 4 give one value.
uint32_t ComputeImageCRC(const void* pixels, uint32_t width, uint32_t height, int32_t pitch)
{
    uint32_t crc = 0xFFFFFFFFu;
    const size_t rowBytes = size_t{width} * 4;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(pixels) + int64_t{pitch} * y;
        // The top byte of crc and the next pixel byte choose the entry. A first byte of 0xFF picks
        // entry 0, which is 0, and leaves 0xFFFFFF00.
        for (size_t i = 0; i < rowBytes; ++i)
            crc = (crc << 8) ^ kCRCTable[(crc >> 24) ^ row[i]];
    }
    return crc;
}
