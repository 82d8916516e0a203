#pragma once
// 8-bit BMP files read straight into 8-bit buffers, as raw palette indices
// or reduced to a number of levels for level and light maps.
//
// The layout read: a 14-byte file header (skipped), the 40-byte info header
// (only its width at offset 4 and height at offset 8 are used) and a
// 256-entry colour table, then from byte 1078 the rows, bottom row first,
// one byte a pixel, each padded to a multiple of 4 bytes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/buffers/buffer.h"

inline constexpr size_t kKXBMP8PixelOffset = 14 + 1064;

// Decodes such a file held in memory into width x height bytes, top row
// first, each divided by divisor (1 keeps them). The data must hold every
// row (the padding of the last may be missing); false for a width or height
// not above 0, a zero divisor or rows beyond the data.
bool KXDecodeBMP8(const uint8_t* data, size_t size, uint32_t divisor, std::vector<uint8_t>& pixels,
                  uint32_t& width, uint32_t& height);

// Reads the file at path into a new 8-bit buffer (made by class id, one
// reference for the caller). levels 1 .. 256 divides every byte by
// 256 / levels; 0 keeps the bytes. Null when the file cannot be read or
// decoded, levels is above 256, or no buffer can be made.
cKXBuffer* KXLoadBMP8Buffer(const char* path, uint32_t levels);
