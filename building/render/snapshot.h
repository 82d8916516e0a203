#pragma once
// Image tools of the snapshot: cropping a rendered canvas to what was
// drawn, copying a rectangle, packing 32-bit pictures into the 16-bit
// layouts, and the haze that tints the smaller sprite copies. New pictures
// are made through `display` (the display system when null).

#include <atomic>
#include <cstdint>

#include "graphics/buffers/rect.h"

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

// MakeViewSprites in two steps: the canvas cropped (a copy of what was
// drawn and where it lay) with the four sprite pictures made for it, then
// the sprites in kViewSpriteParts parts, each a band of rows of all four
// scales made in one pass over the crop; the parts may be made on threads
// of their own.
inline constexpr int32_t kViewSpriteParts = 4;

struct CroppedView {
    CroppedView() = default;
    CroppedView(const CroppedView&) = delete;
    CroppedView& operator=(const CroppedView&) = delete;
    ~CroppedView() { Reset(); }
    void Reset();

    cKXBuffer* picture = nullptr;     // one reference, its pixels locked
    cKXBuffer* sprites[4] = {};       // 1/2 to 1/16: one reference each, pixels locked until handed over
    int32_t top = 0;                  // the canvas row of its first row
    int32_t anchorY = 0;
    bool is565 = true;
    std::atomic<int32_t> partsLeft{0};
    std::atomic<bool> failed{false};
};
// False, with nothing held, when the copy or a sprite picture cannot be made.
bool CropViewSprites(cKXBuffer* canvas, int32_t anchorY, bool is565, CroppedView* out,
                     cKXDisplayInterface* display = nullptr);
// Part 0 to kViewSpriteParts - 1 of the sprites; reads the crop and writes
// the part's rows only. The part that ends last puts the four sprites (one
// reference each) and their placements into `out` (images from 1/16 up),
// unless any part failed; false when this part failed.
bool MakeViewSpritePart(CroppedView& view, int32_t part, SpriteSet* out);
