#pragma once
// Two-pass filtered resampling of pictures with a cubic kernel: rows to the
// new width into an intermediate, then its columns to the new height.
// Colour-keyed pixels take no part in the averages; samples that see less
// than kScaleMinWeight of non-key weight become the key.

#include <cstdint>

class cKXBuffer;
class cKXDisplayInterface;
struct cKXRect;

inline constexpr float kScaleMinWeight = 0.4f;

// |t| < 1: (2|t| - 3) t^2 + 1, else 0.
float FilterCubic(float t);

uint32_t Unpack555(uint16_t p);
uint16_t Pack555(uint32_t r, uint32_t g, uint32_t b);
uint32_t Unpack565(uint16_t p);
uint16_t Pack565(uint32_t r, uint32_t g, uint32_t b);

// A scaled copy of a 32-bit picture, holding one reference for the caller,
// or null. `rect` (right and bottom exclusive) limits the source; a given
// intermediate must be new width x source height and a given destination
// new width x new height. The intermediate always passes to the function;
// the destination too when the answer is null. Missing pictures are made
// through `display` (the display system when null).
cKXBuffer* ScaleImage32(float factor, cKXBuffer* source, const cKXRect* rect, cKXBuffer* intermediate,
                        cKXBuffer* destination, cKXDisplayInterface* display = nullptr);
// ScaleImage32 of a whole picture whose pixel lock the caller holds: the
// source is only read, so several threads may scale one picture at once
// while nothing else locks or changes it.
cKXBuffer* ScaleLockedImage32(float factor, cKXBuffer* source, cKXDisplayInterface* display = nullptr);
// The same for 16-bit pictures of format codes 5, 7 and 10; pictures the
// caller gave stay the caller's.
cKXBuffer* ScaleImage(float factor, cKXBuffer* source, const cKXRect* rect, cKXBuffer* intermediate,
                      cKXBuffer* destination, cKXDisplayInterface* display = nullptr);
