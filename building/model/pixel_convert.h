#pragma once
// Pixel tools of the image library: row converters from 32-bit pictures
// (0xAARRGGBB, bytes B, G, R, A in memory) to the 16-bit texture layouts,
// single-pixel expanders and packers, and the CRC-32 that names a picture.

#include <array>
#include <cstdint>

// 16-bit layouts, from the high bit down:
//   555  0 rrrrr ggggg bbbbb      565  rrrrr gggggg bbbbb      4444  aaaa rrrr gggg bbbb
// Pitches are in bytes, widths in pixels; width pixels of each of the height
// rows are converted.
void CopyPixels32To555(void* dst, const void* src, int32_t dstPitch, int32_t srcPitch, uint32_t width,
                       uint32_t height);
void CopyPixels32To565(void* dst, const void* src, int32_t dstPitch, int32_t srcPitch, uint32_t width,
                       uint32_t height);
void CopyPixels32To4444(void* dst, const void* src, int32_t dstPitch, int32_t srcPitch, uint32_t width,
                        uint32_t height);

// Colours here are 0x00RRGGBB (alpha 0) unless said.
// Each 4-bit field becomes the high half of its byte: 0xAARRGGBB with low halves 0.
constexpr uint32_t Expand4444To8888(uint32_t v)
{
    return (v & 0xF000u) << 16 | (v & 0x0F00u) << 12 | (v & 0x00F0u) << 8 | (v & 0x000Fu) << 4;
}
constexpr uint32_t Expand555To888(uint32_t v)
{
    v &= 0xFFFFu;
    const uint32_t r = ((v >> 10) * 255 / 31) & 255;
    const uint32_t g = ((v >> 5) & 31) * 255 / 31;
    const uint32_t b = (v & 31) * 255 / 31;
    return r << 16 | g << 8 | b;
}
constexpr uint32_t Expand565To888(uint32_t v)
{
    v &= 0xFFFFu;
    const uint32_t r = (v >> 11) * 255 / 31;
    const uint32_t g = ((v >> 5) & 63) * 255 / 63;
    const uint32_t b = (v & 31) * 255 / 31;
    return r << 16 | g << 8 | b;
}
constexpr uint16_t Pack888To555(uint32_t c)
{
    const uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return static_cast<uint16_t>((r & 0xF8) << 7 | (g & 0xF8) << 2 | b >> 3);
}
constexpr uint16_t Pack888To565(uint32_t c)
{
    const uint32_t r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
    return static_cast<uint16_t>((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3);
}

// The CRC-32 table of polynomial 0x04C11DB7, most significant bit first.
// Built by the compiler, so it is ready before any picture is named.
const std::array<uint32_t, 256>& GetCRCTable();

// CRC-32/MPEG-2 (start 0xFFFFFFFF, no reflection, no final inversion) over
// width x 4 bytes of each row, rows pitch bytes apart. Height 0 gives 0xFFFFFFFF.
uint32_t ComputeImageCRC(const void* pixels, uint32_t width, uint32_t height, int32_t pitch);
