#pragma once
// Software drawing of the pixel buffer: lines of any thickness, stored or
// blended; circle outlines, rings and filled circles; seed fills. The cores
// work on raw 16-bit pixel memory and cut everything they draw to the area
// they are given, so no coordinate, thickness or region can reach memory
// outside it; the buffer operations (cKXBufferW95, graphics/buffers/buffer_draw.cpp)
// hand them the locked colour surface.

#include <cstdint>

#include "graphics/buffers/buffer.h"
#include "graphics/buffers/pixel_area.h"
#include "graphics/buffers/rect.h"

// Cohen-Sutherland against the inclusive window [xmin, xmax] x [ymin, ymax]
// (integer intersections truncated toward zero); false when the line lies
// wholly outside.
bool KXClipLine(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2, int32_t xmin, int32_t ymin, int32_t xmax,
                int32_t ymax);

// Each channel plus delta, limited to 0 .. 255, packed in the buffer's layout.
uint32_t KXBufferShadeRGB(cKXBuffer* buffer, uint8_t r, uint8_t g, uint8_t b, int32_t delta);

// ---------------------------------------------------------------------------
// Lines. Horizontal lines cover the rows y1 .. y1 + t - 1, vertical ones the
// columns x1 .. x1 + t - 1; any other line is a Bresenham walk from (x1, y1)
// to (x2, y2) whose points are t x t squares reaching toward x2 and y2.
// A thickness below 1 draws nothing.

void KXDrawLineRows(const cKXPixelArea& area, int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint16_t colour,
                    int64_t thickness);
// The same pixels, each blended with the in-place blend of the layout code
// (6, 7 and 8 their own, any other 5:5:5); where squares overlap a pixel is
// blended once per square.
void KXDrawBlendLineRows(const cKXPixelArea& area, int64_t x1, int64_t y1, int64_t x2, int64_t y2,
                         uint16_t colour, int64_t thickness, float weight, uint32_t blendCode);

// ---------------------------------------------------------------------------
// Circles, given by the square from left, top and right.

struct cKXCircle {
    int32_t cx = 0;
    int32_t cy = 0;
    int32_t r = 0;
    cKXRect square;  // left, top, right, bottom, all inclusive
};
// r := (right - left) / 2 and cx := (left + right) / 2, both truncating
// toward zero, cy := top + r, bottom := top + right - left. False when a
// coordinate (that bottom included) leaves -4096 .. 4096 or left > right.
bool KXCircleGeometry(int32_t left, int32_t top, int32_t right, cKXCircle& out);
// The square lies wholly inside a buffer of that size.
bool KXCircleInside(const cKXCircle& circle, int32_t width, int32_t height);

// The filled circle's axis points and spans; the centre square is left to a
// colour fill and returned (right and bottom exclusive).
cKXRect KXFillCircleRows(const cKXPixelArea& area, const cKXCircle& circle, uint16_t colour);
// The outline (thickness 1) or the ring between the outlines of radius r and
// r - thickness (thickness > 1, the inner outline's own pixels left out; an
// inner radius below 0 fills the whole disc). Thickness below 1 draws nothing.
void KXDrawCircleRows(const cKXPixelArea& area, const cKXCircle& circle, uint16_t colour, int64_t thickness);

// ---------------------------------------------------------------------------
// Seed fills of 16-bit areas, by spans with an explicit stack, so regions as
// large as the area are filled without deep recursion. The seed must lie
// inside the area (false otherwise).

// Every pixel 4-connected to the seed through pixels of the seed's colour
// becomes colour; false when colour is the seed's colour.
bool KXFloodFillRows(const cKXPixelArea& area, int32_t x, int32_t y, uint16_t colour);
// Every pixel 4-connected to the seed without crossing the boundary colour
// becomes fill; pixels already of the fill colour stop the spread too.
// False when fill equals boundary.
bool KXBoundaryFillRows(const cKXPixelArea& area, int32_t x, int32_t y, uint16_t fill, uint16_t boundary);
