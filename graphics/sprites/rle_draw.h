#pragma once
// Drawing of run-length sprite blocks (graphics/sprites/rle_image_data.h) into rows
// of 16-bit pixels: plain copies (optionally blending both ends of every
// span), 2x and 4x zooms, and the weighted draws that mix every drawn pixel
// with the destination through KXBlendPixels.
//
// The cores work on the block's bytes and on raw destination rows, so they
// need no buffer object; cKXRLEImage's drawing operations lock and clip,
// then hand their rows to these. Every core walks the clipped source one
// row at a time over the row's stored span, with the mode fixed outside
// the loop; nothing is allocated.
//
// Rectangles are in image coordinates (source) and target coordinates
// (destination). Image rows outside the image are transparent; the area a
// core would write must lie inside the target, or it refuses (false,
// nothing written).

#include <cstddef>
#include <cstdint>

#include "graphics/buffers/rect.h"
#include "graphics/sprites/rle_image_data.h"

// A locked area of 16-bit pixels: first pixel, bytes per row, size. Rows
// are 2-byte aligned.
struct cKXPixelRows16 {
    uint8_t* bits = nullptr;
    uint32_t pitch = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

// A block that holds together, ready to be drawn.
struct cKXRLESpans {
    const uint8_t* block = nullptr;
    cKXRLEHeader header;
    const uint8_t* pixels = nullptr;
};

// Checks a block of 16-bit pixels against the size it was given (see
// KXCheckRLEImageData); false for an 8-bit block or one that does not hold
// together.
bool KXOpenRLESpans(const void* block, size_t size, cKXRLESpans* out);

// Whether rows describe memory a core can write: bits set, aligned, the
// pitch even and at least the width.
bool KXCheckPixelRows16(const cKXPixelRows16& rows);

class cKXBuffer;

// A draw of a sprite block into a buffer made ready for the cores: the
// block's spans (as KXOpenRLESpans) and the rows of the target, a 16-bit
// buffer whose pixel lock is held. False when either cannot be had.
bool KXOpenRLEDraw(const void* block, size_t size, cKXBuffer* target, cKXRLESpans* spans, cKXPixelRows16* rows);

// The plain draw: source [src.left, src.right) x [src.top, src.bottom) at
// the destination's top-left corner, over the common size of the two
// rectangles. Pixels equal to key (all 32 bits, so a key above 0xFFFF
// matches none) are left out in spans with the no-key bit clear. With
// edgeBlend, a span's first pixel (when the span starts at or right of
// src.left) and its last (when it ends at or left of src.right and is not
// the first drawn) become KXBlendPixels(pixel, destination, 16).
bool KXDrawRLESpans(const cKXRLESpans& spans, uint32_t key, bool edgeBlend, const cKXRect& src, const cKXRect& dst,
                    const cKXPixelRows16& target);

// The zoom: the destination width, less one when odd, chooses 2x or 4x of
// the source width (any other ratio draws nothing: true). Every drawn pixel
// fills a Z x Z block. At 2x an odd destination width repeats each span's
// last pixel in one more column, and an odd height repeats the last source
// row once, doubled across, in the row below the last pair, each span at
// the columns it has in the rows above.
bool KXZoomRLESpans(const cKXRLESpans& spans, uint32_t key, const cKXRect& src, const cKXRect& dst,
                    const cKXPixelRows16& target);

// ---------------------------------------------------------------------------
// Weighted draws.

// An 8-bit map of weights, locked: weight of image pixel (x, y) is the byte
// at (x - sx + left, y - st + top), where (sx, st) is the source
// rectangle's top-left corner. A map over the image has left = sx and
// top = st.
struct cKXWeightMap {
    const uint8_t* bits = nullptr;
    uint32_t pitch = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t left = 0;
    int32_t top = 0;
};

enum class eKXSpanWeight : uint8_t {
    kMap,        // the map byte
    kScaledMap,  // the map byte x factor
    kTwoMaps,    // (byte of a x byte of b) >> 5
    kConstant,   // value
    kSelf,       // the pixel's low five bits
    kTint,       // 15 over the tint colour value; the destination is not read
};

struct cKXSpanWeights {
    eKXSpanWeight mode = eKXSpanWeight::kConstant;
    cKXWeightMap a;
    cKXWeightMap b;
    float factor = 0.0f;
    uint32_t value = 0;
};

// How a weighted draw scales: not at all, by the zoom's odd-size rules, or
// by the destination size as given (an odd size then finds no ratio).
enum class eKXSpanZoom : uint8_t { kNone, kOddSizes, kExact };

// Weights outside 0 .. 31 (map bytes above 31, products, opacities outside
// 0.0 .. 1.0) are limited to that range; NaN gives 0.
// Opacity x 31.0, truncated toward zero.
uint32_t KXOpacityWeight(float opacity);
// byte x factor to the nearest integer, halves to even.
uint32_t KXScaledMapWeight(uint8_t byte, float factor);
uint32_t KXTwoMapWeight(uint8_t a, uint8_t b);

// The weighted draw of every mode. Pixels equal to key are left out in spans
// with the no-key bit clear, their map bytes still stepped over. A map
// whose bytes for the drawn area would lie outside it is refused (false).
bool KXBlendRLESpans(const cKXRLESpans& spans, uint16_t key, const cKXSpanWeights& weights, eKXSpanZoom zoom,
                     const cKXRect& src, const cKXRect& dst, const cKXPixelRows16& target);
