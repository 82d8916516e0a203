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
// The same for 16-bit pictures of format codes 5, 7 and 10; pictures the
// caller gave stay the caller's.
cKXBuffer* ScaleImage(float factor, cKXBuffer* source, const cKXRect* rect, cKXBuffer* intermediate,
                      cKXBuffer* destination, cKXDisplayInterface* display = nullptr);

// ScaleImage32's new width and height for a source of width x height at a
// factor; false when it refuses the factor.
bool ScaledImageSize(uint32_t width, uint32_t height, float factor, uint32_t* newWidth, uint32_t* newHeight);
// Gets each finished row of one copy: copy index, row, its pixels (the
// sink may change them: they are not read again).
using ScaledRowSink = void (*)(void* context, uint32_t copy, uint32_t y, uint32_t* row, uint32_t width);
// ScaleImage32 of a whole picture whose pixel lock the caller holds at
// `count` factors in one pass: each source row is unpacked once for all the
// copies, rows that are all the key are not resampled, and only the few
// intermediate rows each copy still reads are kept. The rows are
// ScaleImage32's, byte for byte. Band b of n makes the rows
// [b x height / n, (b + 1) x height / n) of each copy (height the copy's),
// so that the bands of one picture may be made on threads of their own
// (the source is only read, and nothing else may lock or change it).
// False, before any row is made, for a refused factor or picture.
bool ScaleLockedImage32Rows(const float* factors, uint32_t count, cKXBuffer* source, uint32_t band, uint32_t bands,
                            ScaledRowSink sink, void* context);
// The same into new pictures, out[i] holding one reference for the caller;
// false with every out[i] null when any cannot be made.
bool ScaleLockedImage32Copies(const float* factors, uint32_t count, cKXBuffer* source, cKXBuffer** out,
                              cKXDisplayInterface* display = nullptr);
