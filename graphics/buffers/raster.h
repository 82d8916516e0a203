#pragma once
// The raster unit: 16.16 fixed-point multiply, rectangle-pair clippers, a
// line clipper and point generator, rectangle inversion and a filtered
// rescale of whole buffers.
//
// Each buffer operation has a core on plain values or raw pixel rows
// (first pixel, bytes per row, width, height) so it works without surfaces.

#include <cstdint>

#include "graphics/buffers/buffer.h"
#include "graphics/buffers/pixel_format.h"
#include "graphics/buffers/rect.h"

struct cKXPoint {
    int32_t x = 0;
    int32_t y = 0;

    constexpr bool operator==(const cKXPoint&) const = default;
};

// (a x b) >> 16 on the 64-bit product (arithmetic shift), low 32 bits.
int32_t FixedMul(int32_t a, int32_t b);

// Clips dst against bounds and then against clip (when given); src moves
// edge for edge with dst. True when dst keeps left < right and top < bottom.
bool KXClipRectPair(const cKXRect& bounds, cKXRect& src, cKXRect& dst, const cKXRect* clip);
// The same against the buffer's bounding rectangle {0, 0, width, height}.
bool ClipRectsToBuffer(cKXBuffer* buffer, cKXRect* src, cKXRect* dst, const cKXRect* clip);

// Clips dst against {0, 0, width, height} and clip; src follows by the
// ratio of the unclipped sizes (source / destination), truncated, and an
// emptied source is widened by one. False when dst is or becomes empty, or
// when a ratio of exactly 0.5 meets a destination one pixel wide or high.
bool KXClipStretchRectPair(int32_t width, int32_t height, cKXRect& src, cKXRect& dst, const cKXRect* clip);
bool ClipStretchRectPair(cKXBuffer* buffer, cKXRect* src, cKXRect* dst, const cKXRect* clip);

// Cohen-Sutherland against the inclusive window [xmin, xmax] x [ymin, ymax],
// integer intersections truncated toward zero. False when the line lies
// wholly outside.
bool ClipLine(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2, int32_t xmin, int32_t ymin, int32_t xmax,
              int32_t ymax);

// The points of a line from (x1, y1) to (x2, y2): max(|dx|, |dy|) + 1 of
// them, stepping the major axis by 1 from the pixel centre. Writes at most
// capacity points; capacity 0 only counts them.
uint32_t LinePoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2, cKXPoint* out, uint32_t capacity);

// Replaces every 16-bit pixel of a width x height area by its complement.
void KXInvertRows16(void* bits, uint32_t pitch, uint32_t width, uint32_t height);
// Inverts the rectangle after clipping it to the buffer and clip: false when
// nothing is left or the lock fails. Buffers of other depths stay unchanged.
bool InvertRect(cKXBuffer* buffer, const cKXRect* rect, const cKXRect* clip);

// Filtered resize of 16-bit pixels (Hermite filter, support 1, separable
// contribution lists, mirrored edges) from srcWidth x srcHeight into
// dstWidth x dstHeight, unpacking and packing through the layout's
// functions. With key, pixels equal to *key take no part; an output pixel
// whose remaining weight is below 0.4 becomes the key colour. False when a
// size is 0 or a function is missing.
bool KXScaleRowsFiltered(const void* src, uint32_t srcPitch, uint32_t srcWidth, uint32_t srcHeight, void* dst,
                         uint32_t dstPitch, uint32_t dstWidth, uint32_t dstHeight, KXPackFunction pack,
                         KXUnpackFunction unpack, const uint16_t* key);
// The size a rescale by scale gives: ceil(size x scale), or 0 when that is
// not a usable size (scale not above 0, not finite, or the result too big).
uint32_t KXScaledSize(uint32_t size, float scale);
// A new 16-bit buffer (created by class id, one reference for the caller)
// holding the source rectangle (or the whole source) rescaled by the two
// factors; null when the rectangle is empty, the source has no packing
// functions, a scale gives size 0 or a buffer cannot be made.
cKXBuffer* ScaleBufferFiltered(cKXBuffer* source, float scaleX, float scaleY, const cKXRect* sourceRect);

// A new buffer of kKXCLSIDBuffer through the component library (or the
// program's director when there is no library); null when none is made.
cKXBuffer* KXCreateBufferObject();
