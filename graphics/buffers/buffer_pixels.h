#pragma once
// Pixel operations of buffers that need only the buffer interface: each asks
// the buffer for its memory once (lock, bits, pitch, format) and hands whole
// rows to the cores of graphics/buffers/pixel_format.h and graphics/blend/pixel_blend.h,
// so no virtual call is made per pixel. Pixel buffers implement their
// operations of the same names through these.

#include <cstdint>

#include "graphics/buffers/buffer.h"

// Whether (x, y) is transparent: false outside the buffer (compared unsigned,
// so negative values are outside); else the pixel equals the key's low value
// while keyed, or, for a 32-bit buffer that is not so, has alpha 0. Needs a
// pixel-memory lock held by the caller.
bool KXBufferIsTransparentAt(cKXBuffer& buffer, int32_t x, int32_t y);

// Converts every pixel of the buffer from one 16-bit layout to another under
// its own pixel lock; false when the lock is refused or the pair has no
// whole-area rule (nothing converted).
bool KXBufferConvertPixels(cKXBuffer& buffer, uint32_t from, uint32_t to);

// Fades the pixels of rect toward colour (a pixel of the buffer's layout)
// under the buffer's own pixel lock. Only the part of rect inside the buffer
// is touched. True after a 16-bit fade; false for other depths or a refused
// lock.
bool KXBufferFadeRect(cKXBuffer& buffer, uint32_t colour, const cKXRect& rect, float weight);
// The same after cutting rect to the buffer and the clip rectangle (null for
// none); false when nothing is left.
bool KXBufferFadeRectChecked(cKXBuffer& buffer, uint32_t colour, const cKXRect& rect, float weight,
                             const cKXRect* clip);

// Number of differing pixels over the common area of two buffers, each
// locked for comparison; -1 when a lock is refused or this buffer is neither
// 8- nor 16-bit. 16-bit buffers compare the low 16 bits of each pixel, 8-bit
// buffers the bytes of each row.
int32_t KXBufferCountDifferentPixels(cKXBuffer& buffer, cKXBuffer& other);
// The same over the depth surfaces; -1 unless this buffer is 16-bit and both
// have a depth surface.
int32_t KXBufferCountDifferentSecondPixels(cKXBuffer& buffer, cKXBuffer& other);
