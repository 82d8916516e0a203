// Weighted sprite draws: every drawn pixel is mixed with the destination by
// a weight from an alpha map, two maps, a constant opacity, the pixel's own
// blue channel, or over a fixed tint.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "graphics/blend/blend_tables.h"
#include "graphics/buffers/pixel_area.h"
#include "graphics/blend/pixel_blend.h"
#include "graphics/sprites/rle_draw.h"
#include "graphics/sprites/rle_image.h"
#include "graphics/sprites/rle_span_walk.h"

namespace {

using kxrle::cLayout;
using kxrle::eLayout;

// Upper end of the weight scale that the blend ops hand to KXMixPixel. Map tables, the two-map
// product and the constant are capped to it before blending, and a self weight fits because it is
// a five-bit field, so Put does no range check of its own.
constexpr uint32_t kMaxWeight = 31;
// The tinted draws mix the pixel about half into the tint.
constexpr uint32_t kTintWeight = 15;

// Saturates instead of wrapping: a map byte of 200 becomes 31, where masking to five bits would
// give 8.
constexpr uint32_t LimitWeight(uint32_t weight) { return weight > kMaxWeight ? kMaxWeight : weight; }

// Nearest integer, halves to even, of a finite value.
double RoundHalfEven(double value)
{
    // Working from floor and the remainder keeps the result independent of the floating-point
    // rounding mode.
    const double below = std::floor(value);
    const double fraction = value - below;
    if (fraction > 0.5)
        return below + 1.0;
    if (fraction < 0.5)
        return below;
    // An exact tie goes to the even neighbour: 2.5 has below = 2 and stays 2, while 3.5 has below
    // = 3 and becomes 4.
    return std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
}

// The simplest weigher. A weigher gives cBlendOp StartSpan, Skip and Next, and Next must return 0
// .. 31. This one returns its field unlimited, so whoever fills it has to cap the value first.
struct cConstantWeight {
    uint32_t weight;
    void StartSpan(int32_t, int32_t) {}
    void Skip() {}
    uint32_t Next(uint16_t) const { return weight; }
};

// The pixel's blue channel is its own weight.
struct cSelfWeight {
    void StartSpan(int32_t, int32_t) {}
    void Skip() {}
    // Blue is the low five bits in both 5:5:5 and 5:6:5, so this weigher needs no layout
    // parameter: 0x7C1F weighs 31 in either.
    uint32_t Next(uint16_t pixel) const { return pixel & 31u; }
};

// A running pointer into a map, one byte per source pixel.
struct cMapCursor {
    // Borrowed from the map view, so the map's buffer has to stay locked for as long as the cursor
    // is used.
    const uint8_t* bits = nullptr;
    ptrdiff_t pitch = 0;
    int64_t dx = 0;  // map column - image column
    int64_t dy = 0;  // map row - image row
    // Set by StartSpan and meaningful for that span alone; Skip and Next must advance it together
    // with the source pixel.
    const uint8_t* at = nullptr;

    cMapCursor() = default;
    cMapCursor(const cKXWeightMap& map, const cLayout& layout)
        : bits(map.bits), pitch(map.pitch), dx(int64_t{map.left} - layout.sx), dy(int64_t{map.top} - layout.st)
    {
    }
    // Places the cursor by image column, not by stored pixel index, so the transparent lead of a
    // row is passed over without stepping. With map.left 10 and layout.sx 4, dx is 6 and image
    // column 7 reads map column 13. The repeated last row of an odd-height zoom starts its span
    // afresh and so reads the same map row again.
    void StartSpan(int32_t x, int32_t y) { at = bits + (y + dy) * pitch + (x + dx); }
};

// A map byte through a table of 256 weights.
struct cMapWeight {
    cMapCursor map;
    // Points at 256 entries owned by the caller, which must outlive the walk.
    const uint8_t* table;
    void StartSpan(int32_t x, int32_t y) { map.StartSpan(x, y); }
    // The map also has a byte for each transparent pixel inside a span. Without this step, the
    // weights after a gap would shift onto the wrong pixels.
    void Skip() { ++map.at; }
    // Advances once per source pixel, whatever the zoom, because PutSpan calls Prepare once and
    // then repeats Put.
    uint32_t Next(uint16_t) { return table[*map.at++]; }
};

// Two cursors that step together but keep their own pitch and offsets, so the maps may differ in
// size and in where they lie over the image.
struct cTwoMapWeight {
    cMapCursor a;
    cMapCursor b;
    void StartSpan(int32_t x, int32_t y)
    {
        a.StartSpan(x, y);
        b.StartSpan(x, y);
    }
    void Skip()
    {
        ++a.at;
        ++b.at;
    }
    // The two increments touch different cursors, so the order in which the arguments are
    // evaluated does not matter.
    uint32_t Next(uint16_t) { return KXTwoMapWeight(*a.at++, *b.at++); }
};

// Each destination pixel of a drawn pixel's block is blended on its own,
// inline in the selected layout (weights are 0 .. 31 already).
template <uint32_t Code, class Weigher>
struct cBlendOp {
    // Carries the weight along with the pixel, so that Put can run for a whole zoomed block, and
    // again for the extra column, without touching the map cursors.
    struct Token {
        uint16_t pixel;
        uint32_t weight;
    };
    Weigher weigher;

    void StartSpan(int32_t x, int32_t y) { weigher.StartSpan(x, y); }
    void Skip() { weigher.Skip(); }
    // Moves the weigher on, so it must run exactly once for each drawn pixel; Skip does the same
    // for a transparent one.
    Token Prepare(uint16_t pixel) { return {pixel, weigher.Next(pixel)}; }
    void Put(uint16_t& destination, Token token) const
    {
        // Reads the destination as well as writing it. Putting the same destination pixel twice
        // would blend it twice, which is why the extra column and row lie beside the blocks and
        // not over them.
        destination = KXMixPixel<Code>(token.pixel, destination, token.weight);
    }
};

// Over a tint the result does not depend on the destination: one blend
// fills the block.
template <uint32_t Code>
struct cTintOp {
    using Token = uint16_t;
    // A raw 16-bit pixel, taken to be in the layout named by Code; nothing here converts it.
    uint16_t tint;

    void StartSpan(int32_t, int32_t) {}
    void Skip() {}
    // The tint stands where cBlendOp passes the destination, so the mix is done once per source
    // pixel and Put is a plain store.
    Token Prepare(uint16_t pixel) const { return KXMixPixel<Code>(pixel, tint, kTintWeight); }
    void Put(uint16_t& destination, Token token) const { destination = token; }
};

// Whether the map holds a byte for every image pixel the layout can draw.
bool MapCovers(const cKXWeightMap& map, const cLayout& layout, const cKXRLEHeader& header)
{
    // Cuts the layout to the image first. The walk ignores rows outside the image and checked
    // spans stay within its width, so map bytes beyond these bounds are not read and need not
    // exist.
    const int64_t x0 = std::max<int64_t>(layout.sx, 0);
    const int64_t x1 = std::min<int64_t>(layout.sr, header.width);
    const int64_t y0 = std::max<int64_t>(layout.st, 0);
    const int64_t y1 = std::min<int64_t>(int64_t{layout.st} + layout.rows, header.height);
    // With no image pixel in reach no map byte is read, so even a null map passes here.
    if (x0 >= x1 || y0 >= y1)
        return true;
    // A row step shorter than the width would make the per-row column check below meaningless for
    // the last rows of the map.
    if (map.bits == nullptr || map.pitch < map.width)
        return false;
    // The same offsets as in cMapCursor. The two must change together, or this check would approve
    // other bytes than the cursor reads.
    const int64_t dx = int64_t{map.left} - layout.sx;
    const int64_t dy = int64_t{map.top} - layout.st;
    // For a 20-pixel-wide image, sx 4, sr 24 and map.left 0, x0 is 4, x1 is 20 and dx is -4, so
    // map columns 0 up to 16 are needed and a 16-wide map is enough. The whole rectangle is
    // tested, not the single spans, so a map too small under transparent pixels is refused as
    // well.
    return x0 + dx >= 0 && x1 + dx <= map.width && y0 + dy >= 0 && y1 + dy <= map.height;
}

template <class Op>
void Walk(const cKXRLESpans& spans, const cLayout& layout, const cKXPixelRows16& target, uint16_t key, Op& op)
{
    // The key test is asked for on every weighted draw; PutRow still drops it for rows whose
    // record says that no stored pixel is transparent.
    kxrle::WalkRows(spans, layout, target, true, key, op);
}

// The weighted walk in one blend layout.
template <uint32_t Code>
bool BlendSpans(const cKXRLESpans& spans, uint16_t key, const cKXSpanWeights& weights, const cLayout& layout,
                const cKXPixelRows16& target)
{
    // The mode is settled here, once per draw. Each case builds its own op type, so the pixel loop
    // carries no test of the mode.
    switch (weights.mode) {
    case eKXSpanWeight::kMap:
    case eKXSpanWeight::kScaledMap: {
        // Coverage is checked before the walk, since the cursors do no bounds checks of their own
        // and a refusal must come before the first pixel is written.
        if (!MapCovers(weights.a, layout, spans.header))
            return false;
        // One weight per possible byte, so a pixel costs one lookup.
        uint8_t table[256];
        // For kMap, bytes 31 to 255 all give 31. For kScaledMap with factor 0.125, byte 100 gives
        // 12.5, which rounds to 12.
        for (uint32_t byte = 0; byte < 256; ++byte) {
            table[byte] = static_cast<uint8_t>(weights.mode == eKXSpanWeight::kMap
                                                   ? LimitWeight(byte)
                                                   : KXScaledMapWeight(static_cast<uint8_t>(byte), weights.factor));
        }
        // The op keeps a pointer to the local table, so the walk has to finish inside this block.
        cBlendOp<Code, cMapWeight> op{{cMapCursor(weights.a, layout), table}};
        Walk(spans, layout, target, key, op);
        return true;
    }
    case eKXSpanWeight::kTwoMaps: {
        // Both maps must cover the drawn area, because both cursors step on every pixel.
        if (!MapCovers(weights.a, layout, spans.header) || !MapCovers(weights.b, layout, spans.header))
            return false;
        cBlendOp<Code, cTwoMapWeight> op{{cMapCursor(weights.a, layout), cMapCursor(weights.b, layout)}};
        Walk(spans, layout, target, key, op);
        return true;
    }
    case eKXSpanWeight::kConstant: {
        // The value comes from the caller's weights and may exceed the scale, so it is capped
        // before cConstantWeight returns it unchanged.
        cBlendOp<Code, cConstantWeight> op{{LimitWeight(weights.value)}};
        Walk(spans, layout, target, key, op);
        return true;
    }
    case eKXSpanWeight::kSelf: {
        cBlendOp<Code, cSelfWeight> op{{}};
        Walk(spans, layout, target, key, op);
        return true;
    }
    case eKXSpanWeight::kTint: {
        cTintOp<Code> op{static_cast<uint16_t>(weights.value)};
        Walk(spans, layout, target, key, op);
        return true;
    }
    }
    // Reached for a mode value that matches no case: the draw is refused and nothing has been
    // written.
    return false;
}

}  // namespace

// Maps opacity 0 .. 1 to weight 0 .. 31 by cutting off the fraction: 0.5 gives 15.5 and so 15, and
// 31 needs an opacity of at least 1.
uint32_t KXOpacityWeight(float opacity)
{
    const double weight = static_cast<double>(opacity) * 31.0;
    // Written as a negated comparison so that NaN fails it too and gives 0, along with negative
    // values and opacities below 1/31.
    if (!(weight >= 1.0))
        return 0;
    // Catches large and infinite values before the cast, which is undefined for a double that does
    // not fit the integer.
    if (weight >= kMaxWeight)
        return kMaxWeight;
    return static_cast<uint32_t>(weight);
}

uint32_t KXScaledMapWeight(uint8_t byte, float factor)
{
    // The product of a byte and a float is exact in double precision.
    const double product = static_cast<double>(byte) * static_cast<double>(factor);
    // Also takes negative factors and NaN, which includes byte 0 times an infinite factor.
    if (!(product > 0.0))
        return 0;
    // Tested before rounding, so 31.875 ends as 31 and cannot round up to 32.
    if (product >= kMaxWeight)
        return kMaxWeight;
    return static_cast<uint32_t>(RoundHalfEven(product));
}

// Divides the product by 32, not 31, so two bytes of 31 give 961 >> 5 = 30, while 31 and 32 give
// 31. Bytes above 31 are not capped beforehand; 255 with 255 gives 2032, which the limit brings
// down to 31.
uint32_t KXTwoMapWeight(uint8_t a, uint8_t b) { return LimitWeight((uint32_t{a} * b) >> 5); }

bool KXBlendRLESpans(const cKXRLESpans& spans, uint16_t key, const cKXSpanWeights& weights, eKXSpanZoom zoom,
                     const cKXRect& src, const cKXRect& dst, const cKXPixelRows16& target)
{
    // The target is checked before the layout is made, because the layout's bounds test relies on
    // the target's width and height.
    if (spans.block == nullptr || !KXCheckPixelRows16(target))
        return false;
    cLayout layout;
    // Only kOddSizes lets ZoomLayout set aside an odd destination column or row; with the other
    // zoom value the width must be exactly 2 or 4 times the source width.
    const eLayout found = zoom == eKXSpanZoom::kNone
                              ? kxrle::UnscaledLayout(src, dst, target, layout)
                              : kxrle::ZoomLayout(src, dst, zoom == eKXSpanZoom::kOddSizes, target, layout);
    // An empty rectangle or a width ratio other than 2 or 4 counts as success with nothing drawn;
    // a destination reaching outside the target is a failure.
    if (found != eLayout::kDraw)
        return found == eLayout::kNothing;

    // The layout code is read once per draw and becomes a template argument, so one draw cannot
    // mix two layouts. Any code other than 5:5:5 takes the 5:6:5 path.
    return KXSelectedBlendCode() == kKXPixelFormat555
               ? BlendSpans<kKXPixelFormat555>(spans, key, weights, layout, target)
               : BlendSpans<kKXPixelFormat565>(spans, key, weights, layout, target);
}

// ---------------------------------------------------------------------------
// cKXRLEImage: the weighted draws.

namespace {

// How an entry turns its arguments into the rectangles of its unclipped form.
enum class eEntry {
    kPoint,          // destination at the point, the source's size; blit clipper
    kZoom,           // stretch clipper
    kZoomOddHeight,  // and the odd-height rule when 2 x source width = destination width
    kZoomOddRows,    // and the odd-height rule whatever the widths
    kZoomEven,       // and an odd clipped width or height lowered by one
};

// An edge moved by what the clip moved another (now - before), kept to 32 bits.
int32_t Moved(int32_t edge, int32_t now, int32_t before)
{
    // The difference of two 32-bit edges can need 33 bits, hence the 64-bit sum. If the clip moves
    // the source's left from 10 to 14, a map edge at 100 moves to 104.
    const int64_t moved = int64_t{edge} + (int64_t{now} - before);
    return static_cast<int32_t>(std::clamp<int64_t>(moved, INT32_MIN, INT32_MAX));
}

// Copies and clips an entry's rectangles; a map rectangle moves each edge by
// what the clip moved the same edge of the source.
bool ClipEntry(eEntry entry, cKXBuffer* target, const cKXRect* srcRect, const int32_t* point, const cKXRect* dstRect,
               const cKXRect* clip, cKXRect& src, cKXRect& dst, const cKXRect* mapRect, cKXRect& map)
{
    if (target == nullptr || srcRect == nullptr)
        return false;
    // The clippers change the rectangles they are given, so they work on copies; srcRect keeps the
    // unclipped edges needed for moving the map at the end.
    src = *srcRect;
    if (mapRect != nullptr)
        map = *mapRect;
    if (entry == eEntry::kPoint) {
        if (point == nullptr)
            return false;
        // Summed in 64 bits, because a point near the 32-bit limit plus the source size could
        // overflow; such a destination is refused instead of wrapping round.
        const int64_t right = int64_t{point[0]} + (int64_t{src.right} - src.left);
        const int64_t bottom = int64_t{point[1]} + (int64_t{src.bottom} - src.top);
        if (right > INT32_MAX || right < INT32_MIN || bottom > INT32_MAX || bottom < INT32_MIN)
            return false;
        dst = {point[0], point[1], static_cast<int32_t>(right), static_cast<int32_t>(bottom)};
        if (!target->ClipBlitRects(target, &src, &dst, clip))
            return false;
    } else {
        if (dstRect == nullptr)
            return false;
        dst = *dstRect;
        const int64_t srcWidth = int64_t{src.right} - src.left;
        const int64_t srcHeight = int64_t{src.bottom} - src.top;
        const int64_t dstWidth = int64_t{dst.right} - dst.left;
        const int64_t dstHeight = int64_t{dst.bottom} - dst.top;
        // A 20 x 15 source into 40 x 31 has matching widths but 30 != 31, so the last row is held
        // back and the clipper sees an exact 1:2 ratio. ClipZoomRects then restores the row if it
        // can, and ZoomLayout turns the odd height into its extra row. kZoomOddRows does the same
        // for a 41-wide destination too.
        const bool lowerRow = (entry == eEntry::kZoomOddHeight && 2 * srcWidth == dstWidth && 2 * srcHeight != dstHeight) ||
                              (entry == eEntry::kZoomOddRows && 2 * srcHeight != dstHeight);
        if (!kxrle::ClipZoomRects(target, src, dst, clip, lowerRow))
            return false;
        // Done after the clip, since clipping can itself leave an odd size. These entries draw
        // with kExact: a 20-wide source into 41 columns would match neither 40 nor 80 and draw
        // nothing, while 40 draws at 2x.
        if (entry == eEntry::kZoomEven) {
            if (((int64_t{dst.right} - dst.left) & 1) != 0)
                --dst.right;
            if (((int64_t{dst.bottom} - dst.top) & 1) != 0)
                --dst.bottom;
        }
    }
    // Must follow the clip, as it compares the clipped source with the caller's. The map thus
    // stays pinned to the same image pixels however much is cut away.
    if (mapRect != nullptr) {
        map.left = Moved(map.left, src.left, srcRect->left);
        map.top = Moved(map.top, src.top, srcRect->top);
        map.right = Moved(map.right, src.right, srcRect->right);
        map.bottom = Moved(map.bottom, src.bottom, srcRect->bottom);
    }
    return true;
}

bool ClipEntry(eEntry entry, cKXBuffer* target, const cKXRect* srcRect, const int32_t* point, const cKXRect* dstRect,
               const cKXRect* clip, cKXRect& src, cKXRect& dst)
{
    // Serves only to bind the reference; with a null mapRect it is neither filled nor read.
    cKXRect unused;
    return ClipEntry(entry, target, srcRect, point, dstRect, clip, src, dst, nullptr, unused);
}

// A map argument of an unclipped form: over the image (rect null) or over
// a rectangle of its own.
struct cMapArg {
    // Null marks an unused slot: DrawWeighted passes over it and leaves that weight map as it was.
    cKXBuffer* buffer = nullptr;
    const cKXRect* rect = nullptr;
};

// The frame of every unclipped form: checks the image and the target, locks
// the maps (a before b), draws and unlocks them again.
bool DrawWeighted(const cKXRLEImage& image, cKXBuffer* target, cKXSpanWeights weights, eKXSpanZoom zoom,
                  const cKXRect* srcRect, const cKXRect* dstRect, cMapArg mapA = {}, cMapArg mapB = {})
{
    cKXRLESpans spans;
    cKXPixelRows16 rows;
    // The rectangles are tested first because they are dereferenced below, for the map origin and
    // in the call that draws.
    if (srcRect == nullptr || dstRect == nullptr ||
        !KXOpenRLEDraw(image.GetData(), image.GetDataSize(), target, &spans, &rows))
        return false;

    cMapArg* maps[2] = {&mapA, &mapB};
    // These point into the by-value weights parameter, so filling in the maps does not touch the
    // caller's object.
    cKXWeightMap* views[2] = {&weights.a, &weights.b};
    // Both depths are tested before either lock is taken. The cursors step one byte per pixel, so
    // any depth but 8 would misread the map.
    for (cMapArg* map : maps) {
        if (map->buffer != nullptr && map->buffer->GetBitsPerPixel() != 8)
            return false;
    }
    // Declared at function scope so that it outlives the draw in the return statement; the views
    // hold raw pointers into the locked buffers.
    cKXPixelLocks<2> locks;
    bool ready = true;
    for (int i = 0; i < 2 && ready; ++i) {
        cKXBuffer* buffer = maps[i]->buffer;
        if (buffer == nullptr)
            continue;
        if (!locks.Lock(buffer)) {
            ready = false;
            break;
        }
        cKXWeightMap& view = *views[i];
        // Taken after the lock has succeeded. A null pointer here is left for MapCovers to refuse.
        view.bits = static_cast<const uint8_t*>(buffer->GetBits());
        view.pitch = buffer->GetPitch();
        view.width = buffer->GetWidth();
        view.height = buffer->GetHeight();
        // Without a rectangle of its own, the map takes the source's corner, which makes dx and dy
        // zero: image pixel (x, y) uses map byte (x, y). With one, its corner is matched to the
        // source's corner. Its right and bottom are not used; coverage is judged by the buffer's
        // real size.
        const cKXRect& at = maps[i]->rect != nullptr ? *maps[i]->rect : *srcRect;
        view.left = at.left;
        view.top = at.top;
    }
    // A failed lock stops here, before any pixel is drawn.
    return ready &&
           KXBlendRLESpans(spans, static_cast<uint16_t>(image.GetKeyValue()), weights, zoom, *srcRect, *dstRect, rows);
}

cKXSpanWeights Weights(eKXSpanWeight mode, uint32_t value = 0, float factor = 0.0f)
{
    // Leaves both maps at their defaults; DrawWeighted fills them once the buffers are locked.
    cKXSpanWeights weights;
    weights.mode = mode;
    weights.value = value;
    weights.factor = factor;
    return weights;
}

}  // namespace

bool cKXRLEImage::BlitAlphaMap(cKXBuffer* target, cKXBuffer* map, const cKXRect* srcRect, const int32_t* point,
                               const cKXRect* clip)
{
    cKXRect src, dst;
    if (!ClipEntry(eEntry::kPoint, target, srcRect, point, nullptr, clip, src, dst))
        return false;
    // The map lies over the image, so the clipped source rectangle alone keeps it aligned and no
    // map rectangle has to be moved.
    return BlitAlphaMapUnclipped(target, map, &src, &dst);
}

bool cKXRLEImage::BlitAlphaMapUnclipped(cKXBuffer* target, cKXBuffer* map, const cKXRect* srcRect,
                                        const cKXRect* dstRect)
{
    // Has to be refused here, because DrawWeighted would take a null buffer for an unused slot and
    // not for an error.
    if (map == nullptr)
        return false;
    return DrawWeighted(*this, target, Weights(eKXSpanWeight::kMap), eKXSpanZoom::kNone, srcRect, dstRect, {map});
}

bool cKXRLEImage::ZoomAlphaMap(cKXBuffer* target, cKXBuffer* map, const cKXRect* srcRect, const cKXRect* dstRect,
                               const cKXRect* clip)
{
    cKXRect src, dst;
    // Belongs with kOddSizes in the unclipped form: the clip preserves the odd bottom row that the
    // draw then fills.
    if (!ClipEntry(eEntry::kZoomOddHeight, target, srcRect, nullptr, dstRect, clip, src, dst))
        return false;
    return ZoomAlphaMapUnclipped(target, map, &src, &dst);
}

bool cKXRLEImage::ZoomAlphaMapUnclipped(cKXBuffer* target, cKXBuffer* map, const cKXRect* srcRect,
                                        const cKXRect* dstRect)
{
    if (map == nullptr)
        return false;
    return DrawWeighted(*this, target, Weights(eKXSpanWeight::kMap), eKXSpanZoom::kOddSizes, srcRect, dstRect, {map});
}

bool cKXRLEImage::BlitAlphaMapRect(cKXBuffer* target, cKXBuffer* map, const cKXRect* srcRect, const cKXRect* mapRect,
                                   const int32_t* point, const cKXRect* clip)
{
    cKXRect src, dst, mapped;
    // Tested before ClipEntry, which reads a null map rectangle as "no map to move" and would
    // leave mapped unset.
    if (mapRect == nullptr ||
        !ClipEntry(eEntry::kPoint, target, srcRect, point, nullptr, clip, src, dst, mapRect, mapped))
        return false;
    return BlitAlphaMapRectUnclipped(target, map, &src, &mapped, &dst);
}

bool cKXRLEImage::BlitAlphaMapRectUnclipped(cKXBuffer* target, cKXBuffer* map, const cKXRect* srcRect,
                                            const cKXRect* mapRect, const cKXRect* dstRect)
{
    if (map == nullptr || mapRect == nullptr)
        return false;
    return DrawWeighted(*this, target, Weights(eKXSpanWeight::kMap), eKXSpanZoom::kNone, srcRect, dstRect,
                        {map, mapRect});
}

bool cKXRLEImage::ZoomAlphaMapRect(cKXBuffer* target, cKXBuffer* map, const cKXRect* srcRect, const cKXRect* mapRect,
                                   const cKXRect* dstRect, const cKXRect* clip)
{
    cKXRect src, dst, mapped;
    if (mapRect == nullptr ||
        !ClipEntry(eEntry::kZoomOddHeight, target, srcRect, nullptr, dstRect, clip, src, dst, mapRect, mapped))
        return false;
    return ZoomAlphaMapRectUnclipped(target, map, &src, &mapped, &dst);
}

bool cKXRLEImage::ZoomAlphaMapRectUnclipped(cKXBuffer* target, cKXBuffer* map, const cKXRect* srcRect,
                                            const cKXRect* mapRect, const cKXRect* dstRect)
{
    if (map == nullptr || mapRect == nullptr)
        return false;
    return DrawWeighted(*this, target, Weights(eKXSpanWeight::kMap), eKXSpanZoom::kOddSizes, srcRect, dstRect,
                        {map, mapRect});
}

bool cKXRLEImage::BlitTranslucent(cKXBuffer* target, float opacity, const cKXRect* srcRect, const int32_t* point,
                                  const cKXRect* clip)
{
    cKXRect src, dst;
    if (!ClipEntry(eEntry::kPoint, target, srcRect, point, nullptr, clip, src, dst))
        return false;
    return BlitTranslucentUnclipped(target, opacity, &src, &dst);
}

bool cKXRLEImage::BlitTranslucentUnclipped(cKXBuffer* target, float opacity, const cKXRect* srcRect,
                                           const cKXRect* dstRect)
{
    // The opacity becomes a whole weight once, so the same 0 .. 31 value applies to all drawn
    // pixels.
    return DrawWeighted(*this, target, Weights(eKXSpanWeight::kConstant, KXOpacityWeight(opacity)),
                        eKXSpanZoom::kNone, srcRect, dstRect);
}

bool cKXRLEImage::ZoomTranslucent(cKXBuffer* target, float opacity, const cKXRect* srcRect, const cKXRect* dstRect,
                                  const cKXRect* clip)
{
    cKXRect src, dst;
    // kZoomEven goes with the kExact zoom of the unclipped form, which has no odd-size rule of its
    // own.
    if (!ClipEntry(eEntry::kZoomEven, target, srcRect, nullptr, dstRect, clip, src, dst))
        return false;
    return ZoomTranslucentUnclipped(target, opacity, &src, &dst);
}

bool cKXRLEImage::ZoomTranslucentUnclipped(cKXBuffer* target, float opacity, const cKXRect* srcRect,
                                           const cKXRect* dstRect)
{
    return DrawWeighted(*this, target, Weights(eKXSpanWeight::kConstant, KXOpacityWeight(opacity)),
                        eKXSpanZoom::kExact, srcRect, dstRect);
}

bool cKXRLEImage::BlitAlphaMapScaled(cKXBuffer* target, cKXBuffer* map, float factor, const cKXRect* srcRect,
                                     const int32_t* point, const cKXRect* clip)
{
    cKXRect src, dst;
    if (!ClipEntry(eEntry::kPoint, target, srcRect, point, nullptr, clip, src, dst))
        return false;
    return BlitAlphaMapScaledUnclipped(target, map, factor, &src, &dst);
}

bool cKXRLEImage::BlitAlphaMapScaledUnclipped(cKXBuffer* target, cKXBuffer* map, float factor,
                                              const cKXRect* srcRect, const cKXRect* dstRect)
{
    if (map == nullptr)
        return false;
    // The 0 fills the value slot, which kScaledMap does not read; the factor is what builds the
    // weight table.
    return DrawWeighted(*this, target, Weights(eKXSpanWeight::kScaledMap, 0, factor), eKXSpanZoom::kNone, srcRect,
                        dstRect, {map});
}

bool cKXRLEImage::ZoomAlphaMapScaled(cKXBuffer* target, cKXBuffer* map, float factor, const cKXRect* srcRect,
                                     const cKXRect* dstRect, const cKXRect* clip)
{
    cKXRect src, dst;
    // Plain stretch clipping: no bottom row is held back here, unlike in ZoomAlphaMap, though the
    // draw still applies the odd-size rule to the clipped rectangle.
    if (!ClipEntry(eEntry::kZoom, target, srcRect, nullptr, dstRect, clip, src, dst))
        return false;
    return ZoomAlphaMapScaledUnclipped(target, map, factor, &src, &dst);
}

bool cKXRLEImage::ZoomAlphaMapScaledUnclipped(cKXBuffer* target, cKXBuffer* map, float factor,
                                              const cKXRect* srcRect, const cKXRect* dstRect)
{
    if (map == nullptr)
        return false;
    return DrawWeighted(*this, target, Weights(eKXSpanWeight::kScaledMap, 0, factor), eKXSpanZoom::kOddSizes,
                        srcRect, dstRect, {map});
}

bool cKXRLEImage::BlitSelfBlend(cKXBuffer* target, const cKXRect* srcRect, const int32_t* point, const cKXRect* clip)
{
    cKXRect src, dst;
    if (!ClipEntry(eEntry::kPoint, target, srcRect, point, nullptr, clip, src, dst))
        return false;
    return BlitSelfBlendUnclipped(target, &src, &dst);
}

bool cKXRLEImage::BlitSelfBlendUnclipped(cKXBuffer* target, const cKXRect* srcRect, const cKXRect* dstRect)
{
    return DrawWeighted(*this, target, Weights(eKXSpanWeight::kSelf), eKXSpanZoom::kNone, srcRect, dstRect);
}

bool cKXRLEImage::BlitTinted(cKXBuffer* target, uint32_t tint, const cKXRect* srcRect, const int32_t* point,
                             const cKXRect* clip)
{
    cKXRect src, dst;
    if (!ClipEntry(eEntry::kPoint, target, srcRect, point, nullptr, clip, src, dst))
        return false;
    return BlitTintedUnclipped(target, tint, &src, &dst);
}

bool cKXRLEImage::BlitTintedUnclipped(cKXBuffer* target, uint32_t tint, const cKXRect* srcRect, const cKXRect* dstRect)
{
    // Keeps the low 16 bits, the size of one destination pixel; higher bits of the argument have
    // no effect.
    return DrawWeighted(*this, target, Weights(eKXSpanWeight::kTint, tint & 0xFFFF), eKXSpanZoom::kNone, srcRect,
                        dstRect);
}

bool cKXRLEImage::ZoomTinted(cKXBuffer* target, uint32_t tint, const cKXRect* srcRect, const cKXRect* dstRect,
                             const cKXRect* clip)
{
    cKXRect src, dst;
    if (!ClipEntry(eEntry::kZoomEven, target, srcRect, nullptr, dstRect, clip, src, dst))
        return false;
    return ZoomTintedUnclipped(target, tint, &src, &dst);
}

bool cKXRLEImage::ZoomTintedUnclipped(cKXBuffer* target, uint32_t tint, const cKXRect* srcRect, const cKXRect* dstRect)
{
    return DrawWeighted(*this, target, Weights(eKXSpanWeight::kTint, tint & 0xFFFF), eKXSpanZoom::kExact, srcRect,
                        dstRect);
}

bool cKXRLEImage::BlitTwoMaps(cKXBuffer* target, cKXBuffer* mapA, cKXBuffer* mapB, const cKXRect* srcRect,
                              const cKXRect* mapBRect, const int32_t* point, const cKXRect* clip)
{
    cKXRect src, dst, mapped;
    // Only map B has a rectangle to be moved by the clip; map A lies over the image and follows
    // the source rectangle.
    if (mapBRect == nullptr ||
        !ClipEntry(eEntry::kPoint, target, srcRect, point, nullptr, clip, src, dst, mapBRect, mapped))
        return false;
    return BlitTwoMapsUnclipped(target, mapA, mapB, &src, &mapped, &dst);
}

bool cKXRLEImage::BlitTwoMapsUnclipped(cKXBuffer* target, cKXBuffer* mapA, cKXBuffer* mapB, const cKXRect* srcRect,
                                       const cKXRect* mapBRect, const cKXRect* dstRect)
{
    if (mapA == nullptr || mapB == nullptr || mapBRect == nullptr)
        return false;
    return DrawWeighted(*this, target, Weights(eKXSpanWeight::kTwoMaps), eKXSpanZoom::kNone, srcRect, dstRect, {mapA},
                        {mapB, mapBRect});
}

bool cKXRLEImage::ZoomTwoMaps(cKXBuffer* target, cKXBuffer* mapA, cKXBuffer* mapB, const cKXRect* srcRect,
                              const cKXRect* mapBRect, const cKXRect* dstRect, const cKXRect* clip)
{
    cKXRect src, dst, mapped;
    if (mapBRect == nullptr ||
        !ClipEntry(eEntry::kZoomOddRows, target, srcRect, nullptr, dstRect, clip, src, dst, mapBRect, mapped))
        return false;
    return ZoomTwoMapsUnclipped(target, mapA, mapB, &src, &mapped, &dst);
}

bool cKXRLEImage::ZoomTwoMapsUnclipped(cKXBuffer* target, cKXBuffer* mapA, cKXBuffer* mapB, const cKXRect* srcRect,
                                       const cKXRect* mapBRect, const cKXRect* dstRect)
{
    if (mapA == nullptr || mapB == nullptr || mapBRect == nullptr)
        return false;
    return DrawWeighted(*this, target, Weights(eKXSpanWeight::kTwoMaps), eKXSpanZoom::kOddSizes, srcRect, dstRect,
                        {mapA}, {mapB, mapBRect});
}
