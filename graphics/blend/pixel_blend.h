#pragma once
// Blending colours into 16-bit pixels: the arithmetic blends by a float
// weight, the table blends by a 5-bit level, and fades of whole areas.

#include <cstdint>

#include "graphics/buffers/pixel_format.h"

// Nearest integer, ties to even; NaN gives 0 and values beyond the 64-bit
// range are limited to it.
int64_t KXRoundHalfEven(float value);

// blend(colour, pixel, weight of the colour): per field with mask M,
// round((pixel & M) x (1 - w) + (colour & M) x w) & M. The fields stay in
// place, so the upper ones are in effect truncated and the lowest rounded.
uint16_t KXBlend555(uint16_t colour, uint16_t pixel, float weight);
uint16_t KXBlend655(uint16_t colour, uint16_t pixel, float weight);
uint16_t KXBlend565(uint16_t colour, uint16_t pixel, float weight);
uint16_t KXBlend556(uint16_t colour, uint16_t pixel, float weight);
// In-place forms: the result is stored into the pixel.
void KXBlend555(uint16_t* pixel, uint16_t colour, float weight);
void KXBlend655(uint16_t* pixel, uint16_t colour, float weight);
void KXBlend565(uint16_t* pixel, uint16_t colour, float weight);
void KXBlend556(uint16_t* pixel, uint16_t colour, float weight);

using KXPixelBlendFunction = void (*)(uint16_t* pixel, uint16_t colour, float weight);
// The in-place blend for a display layout: 6, 7 and 8 their own, any other
// code 5:5:5.
KXPixelBlendFunction KXGetBlendFunctionForFormat(uint32_t code);

// Table blends over 5-bit channels (see graphics/blend/blend_tables.h). Levels
// above 31 are taken as 31; channel values are masked to 5 bits, so a set
// bit 15 of a 5:5:5 pixel is ignored. 5:6:5 reads and writes the upper five
// green bits; the lowest green bit of the result is 0.
uint16_t KXBlendTable555(uint16_t a, uint16_t b, uint32_t level);
uint16_t KXBlendTable555(uint16_t a, uint32_t level);
uint16_t KXBlendTable565(uint16_t a, uint16_t b, uint32_t level);
uint16_t KXBlendTable565(uint16_t a, uint32_t level);

using KXBlendPixelsFunction = uint16_t (*)(uint16_t source, uint16_t destination, uint32_t level);
using KXScalePixelFunction = uint16_t (*)(uint16_t pixel, uint32_t level);
// The pair of table blends for the display's layout; initially 5:6:5.
extern KXBlendPixelsFunction KXBlendPixels;
extern KXScalePixelFunction KXScalePixel;
// Code 5 selects the 5:5:5 pair, code 7 the 5:6:5 pair (true); any other code
// answers false and keeps the pair.
bool KXSelectBlendFunctions(cKXPixelFormat format);
// The layout of the selected pair (5 or 7), so hot loops can blend inline
// (KXMixPixel of graphics/blend/blend_tables.h) instead of calling through the pointer.
uint32_t KXSelectedBlendCode();

// Fades every pixel of a width x height area of 16-bit pixels toward colour:
// each 8-bit channel becomes round(p x (1 - w)) + round(c x w), limited to
// 0 .. 255, and is packed again. Codes 5, 6 and 7 use their own layouts,
// every other code is taken as 5:5:6.
void KXFadeRows16(void* bits, uint32_t pitch, uint32_t width, uint32_t height, uint32_t code, uint16_t colour,
                  float weight);
