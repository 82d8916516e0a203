#pragma once
// Image tools of the snapshot: cropping a rendered canvas to what was
// drawn, copying a rectangle, packing 32-bit pictures into the 16-bit
// layouts, and the haze that tints the smaller sprite copies. New pictures
// are made through `display` (the display system when null).

#include <cstdint>

#include "graphics/rect.h"

struct SpriteSet;

class cKXBuffer;
class cKXDisplayInterface;

// The background and colour key of every rendered canvas (opaque magenta).
inline constexpr uint32_t kCanvasBackground = 0xFFFF00FF;

// Under a pixel lock the caller holds: nonzero when the `count` pixels of
// column x from row `firstY` down (or of row y from column `firstX` on) are
// all transparent (the colour key, or alpha 0 in 32-bit pictures). Pixels
// outside the picture count as transparent; a count of 0 is true.
bool IsColumnTransparent(cKXBuffer* image, int32_t x, int32_t firstY, int32_t count);
bool IsRowTransparent(cKXBuffer* image, int32_t y, int32_t firstX, int32_t count);
// The smallest rectangle outside which every pixel is transparent; the
// whole picture when none is visible or the picture cannot be locked.
void CropToContent(cKXBuffer* image, cKXRect* out);
// A new picture of the rectangle in the source's format (32-bit sources
// only) holding its pixels and the source's colour key; null on failure or
// for a rectangle not inside the source.
void CopyImageRect(cKXBuffer* image, const cKXRect& rect, cKXBuffer** out, cKXDisplayInterface* display = nullptr);
// New 16-bit pictures (format codes 7 and 5) from a 32-bit one; a keyed
// source gives a keyed copy with the packed key. Null on failure.
void ConvertTo565(cKXBuffer* image, cKXBuffer** out, cKXDisplayInterface* display = nullptr);
void ConvertTo555(cKXBuffer* image, cKXBuffer** out, cKXDisplayInterface* display = nullptr);
// In place, 32-bit pictures only: each channel becomes trunc(v x factor)
// plus its offset, limited to 255; key pixels and alpha stay.
void ScaleImageColours(cKXBuffer* image, float factor, uint8_t redOffset, uint8_t greenOffset, uint8_t blueOffset);

// The sprites of a rendered, keyed canvas: cropped, scaled to 1/2, 1/4,
// 1/8 and 1/16, the three smaller copies hazed, packed into 565 or 555 and
// placed against the anchor row `anchorY`; stored from 1/16 up. False, and
// the set untouched, when any step fails.
bool MakeViewSprites(cKXBuffer* canvas, int32_t anchorY, bool is565, SpriteSet* out,
                     cKXDisplayInterface* display = nullptr);

// MakeViewSprites in its two steps, so that the four scales can be made
// apart: the canvas cropped (a copy of what was drawn and where it lay),
// then each scale's sprite from the crop.
struct CroppedView {
    CroppedView() = default;
    CroppedView(const CroppedView&) = delete;
    CroppedView& operator=(const CroppedView&) = delete;
    ~CroppedView() { Reset(); }
    void Reset();

    cKXBuffer* picture = nullptr;  // one reference, its pixels locked
    int32_t top = 0;               // the canvas row of its first row
    int32_t anchorY = 0;
    bool is565 = true;
};
// False, with no picture held, when the copy cannot be made.
bool CropViewSprites(cKXBuffer* canvas, int32_t anchorY, bool is565, CroppedView* out,
                     cKXDisplayInterface* display = nullptr);
// The sprite of scale 0 to 3 (1/2 to 1/16), one reference for the caller,
// and its placement; false, with *sprite null, when it cannot be made.
// Reads the crop only, so the four may be made on four threads.
bool MakeViewSprite(const CroppedView& view, int32_t scale, cKXBuffer** sprite, int32_t (&placement)[4],
                    cKXDisplayInterface* display = nullptr);
