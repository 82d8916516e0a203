#pragma once
// The Windows BMP codec (row 1 of the codec table): OS/2 and Windows
// headers of 12 to 124 bytes, 1 to 32 bits per pixel, bit fields, RLE4 and
// RLE8 (delta, end of line, end of bitmap), bottom-up and top-down rows.

#include <cstdint>

#include "codecs/imavex.h"

ImavexAboutRecord* BmpAbout();
int32_t BmpIs(ImavexStream* stream);
int32_t BmpOpen(ImavexHandle** out, ImavexStream* stream, const char* name);
ImavexInfo* BmpReadInfo(ImavexHandle* handle, int32_t index);
int32_t BmpRead(ImavexHandle* handle, ImavexInfo* info, uint8_t* pixels, int32_t stride);
int32_t BmpWrite(ImavexHandle* handle, ImavexInfo* info, const uint8_t* pixels, int32_t stride);

// The length of the run of one bits from the mask's lowest set bit, and the
// number of zero bits below it (0 for a zero mask).
uint32_t BmpMaskWidth(uint32_t mask);
uint32_t BmpMaskShift(uint32_t mask);
