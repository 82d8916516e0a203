#pragma once
// The pixel buffer's software blits that DirectDraw does not do: quarter
// turns, turns by any angle (also scaled) and the point rotations they use,
// as cores on raw pixel memory. Every core checks its reads against the
// source rectangle within the source and its writes against the
// destination, so no rectangle, point or angle reaches memory outside
// either. The buffer operations (cKXBufferW95, graphics/buffers/buffer_blit.cpp)
// lock the buffers and hand the cores their memory.

#include <cstdint>

#include "graphics/buffers/pixel_area.h"
#include "graphics/buffers/raster.h"
#include "graphics/buffers/rect.h"

struct cKXPointF {
    float x = 0.0f;
    float y = 0.0f;
};

// p turned by angle (radians) about c: (c.x + cos a (p.x - c.x) - sin a (p.y - c.y),
// c.y + sin a (p.x - c.x) + cos a (p.y - c.y)).
void KXRotatePointFloat(cKXPointF& p, const cKXPointF& c, float angle);
// The same in 16.16 fixed point: p in 16.16, c in pixels; the centre and the
// cosine and sine are taken to 16.16 by truncation and multiplied with FixedMul.
void KXRotatePointFixed(cKXPoint& p, const cKXPointF& c, float angle);

// Source pixel (sx, sy) of sr (relative to its top-left, w x h its size)
// goes to 90: (x + sy, y + w - 1 - sx); 180: (x + w - 1 - sx, y + h - 1 - sy);
// 270: (x + h - 1 - sy, y + sx); any other number of degrees (after taking
// it modulo 360): (x + sx, y + sy). Pixels outside the source area or whose
// place lies outside the destination are left out; with key, source pixels
// equal to *key are not copied. Both areas must have the same pixel size,
// 1 or 2 bytes (else nothing is copied and the answer is false).
bool KXBlitRotated90Rows(const cKXPixelArea& dst, const cKXPixelArea& src, const cKXRect& sr, int32_t x,
                         int32_t y, uint32_t degrees, const uint32_t* key);

// sr of the 16-bit source turned by angle (and scaled by *scale when given)
// about its centre and centred on dr's centre, drawn into the part of dr
// inside the destination (and clip). Each destination pixel takes the
// source pixel its 16.16 walk lands on; pixels whose source position leaves
// sr or the source are left out; with key, key pixels are not copied. False
// for a non-finite angle or scale, a scale too small for the 16.16 step,
// coordinates beyond +-2^24, or areas that are not 16-bit.
bool KXBlitRotatedRows(const cKXPixelArea& dst, const cKXPixelArea& src, const cKXRect& sr, const cKXRect& dr,
                       const cKXRect* clip, float angle, const float* scale, const uint16_t* key);
