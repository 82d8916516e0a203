// Fills, stretched and reversed blits, tiling, nine-cell frames, rotations
// and alpha blits of the pixel buffer. Same-depth copies and fills go to the
// colour surfaces; rotations and alpha blits run the software cores here.

#include "graphics/buffers/buffer_blit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "graphics/blend/blend_rows.h"
#include "graphics/buffers/buffer_w95.h"
#include "graphics/blend/pixel_blend.h"

namespace {

using Wide = __int128;

// ---------------------------------------------------------------------------
// Small helpers.

// A copy between two colour surfaces; false when either is missing. The
// surfaces refuse rectangles that leave either of them.
bool SurfaceCopy(cKXDDrawSurfaceOffscreen* to, cKXDDrawSurfaceOffscreen* from, const cKXRect* srcRect,
                 const cKXRect* dstRect)
{
    return to != nullptr && from != nullptr && to->BlitFrom(from, srcRect, dstRect);
}

// The colour surface of a buffer of the given depth; null for a buffer
// without surfaces or of another depth.
cKXDDrawSurfaceOffscreen* SameDepthSurfaceOf(cKXBuffer* buffer, uint32_t bitsPerPixel)
{
    cKXBufferSurfaces* surfaces = KXSurfacesOf(buffer);
    // Both misses give null, which SurfaceCopy turns into false, so the unclipped stretches fail
    // on a depth mismatch instead of converting pixels.
    if (surfaces == nullptr || buffer->GetBitsPerPixel() != bitsPerPixel)
        return nullptr;
    return surfaces->GetColorSurface();
}

int64_t Width(const cKXRect& r)
{
    // Widened before the subtraction: a left of -2147483648 and a right of 2147483647 give
    // 4294967295, which would overflow an int32_t. A reversed rectangle gives a negative width,
    // which callers test for.
    return int64_t{r.right} - r.left;
}

int64_t Height(const cKXRect& r)
{
    return int64_t{r.bottom} - r.top;
}

bool Fits32(int64_t v)
{
    return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

bool ToRect(int64_t l, int64_t t, int64_t r, int64_t b, cKXRect& out)
{
    // Callers read out after a true, or overwrite it after a false as FillRect does.
    return KXRectFromEdges(l, t, r, b, out);
}

int64_t FloorDiv(int64_t a, int64_t b)  // b > 0
{
    const int64_t q = a / b;
    // C++ division cuts toward zero, so a negative quotient with a remainder needs one less: -7 /
    // 3 is -2 with remainder -1, and the floor is -3. The grid and step calculations rely on this
    // for positions left of or above their start.
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

int64_t CeilDiv(int64_t a, int64_t b)  // b > 0
{
    // Rounding up is rounding the negated value down: for 7 and 3, FloorDiv(-7, 3) is -3, so the
    // result is 3.
    return -FloorDiv(-a, b);
}

// Float to integer toward zero, limited to +-limit (NaN to the lower limit).
int64_t TruncLimited(float v, float limit = 1073741824.0f)
{
    // The comparison is negated so that NaN, which fails every ordering test, is caught here.
    // Limiting has to come before the cast, because converting a float that does not fit the
    // integer type is undefined.
    if (!(v > -limit))
        return -static_cast<int64_t>(limit);
    if (!(v < limit))
        return static_cast<int64_t>(limit);
    return static_cast<int64_t>(v);
}

// 16.16 positions: the coordinate limits keep them far inside 2^62.
int64_t TruncFixed(float v)
{
    return TruncLimited(v, 4611686018427387904.0f);
}

// To a 32-bit value as the 16.16 originals hold it (limited, not wrapped).
int32_t TruncInt32(float v)
{
    if (!(v > -2147483648.0f))
        return std::numeric_limits<int32_t>::min();
    // The bound is 2147483648 because a float cannot hold 2147483647. The largest float below the
    // bound is 2147483520, which still fits an int32_t.
    if (!(v < 2147483648.0f))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

// 16.16 product on 64-bit values (the 32-bit FixedMul where that fits).
int64_t FixedMul64(int64_t a, int64_t b)
{
    // The 128-bit product keeps the high bits that a 64-bit one could lose before the shift. In
    // 16.16, 1.5 times 2 is 98304 * 131072 >> 16 = 196608, which is 3. The shift rounds toward
    // minus infinity, so small negative products become -1 and not 0.
    return static_cast<int64_t>((Wide{a} * b) >> 16);
}

// The source's key value when it is colour-keyed.
bool KeyOf(cKXBuffer* src, uint32_t& key)
{
    // When either call answers false the key must not be used, so callers start it at 0 and pass a
    // key on only when this returned true.
    return src->IsColorKeyed() && src->GetColorKeyValue(&key);
}

// ---------------------------------------------------------------------------
// Quarter turns.

template <class P, bool Keyed>
void TurnRow(P* d, const uint8_t* s, ptrdiff_t step, int64_t count, P key)
{
    for (int64_t i = 0; i < count; ++i) {
        P v;
        // Copied bytewise because s is a byte pointer that moves by an arbitrary step. With Keyed
        // false the comparison drops out at compile time and the key value is irrelevant.
        std::memcpy(&v, s, sizeof(P));
        if (!Keyed || v != key)
            d[i] = v;
        // The step is taken for skipped pixels too, which keeps source and destination in line. It
        // is a pixel size or a whole pitch, and negative when the source is read backwards.
        s += step;
    }
}

// Expects X0..X1 and Y0..Y1 to be cut so that both the destination pixels and the source pixels
// they map to exist; nothing is tested here. Each destination row finds its first source pixel and
// then moves by one constant byte step, along a source row for 0 and 180 degrees and down or up a
// source column for 90 and 270.
template <class P, bool Keyed>
void TurnRows(const cKXPixelArea& dst, const cKXPixelArea& src, const cKXRect& sr, int64_t x, int64_t y, int quarter,
              int64_t X0, int64_t X1, int64_t Y0, int64_t Y1, P key)
{
    const int64_t w = Width(sr), h = Height(sr);
    const ptrdiff_t pixel = sizeof(P);
    const ptrdiff_t pitch = static_cast<ptrdiff_t>(src.pitch);
    const int64_t count = X1 - X0;
    for (int64_t Y = Y0; Y < Y1; ++Y) {
        // The source pixel of (X0, Y), relative to sr, and the step along the row.
        int64_t sx, sy;
        ptrdiff_t step;
        // Quarter 1 turns the picture counterclockwise: the right source column, read downwards,
        // becomes the top row. For a 3 x 2 source at x = y = 0, destination (0, 0) reads source
        // (2, 0) and (1, 0) reads (2, 1). Quarter 3 is the clockwise turn, where (0, 0) reads (0,
        // 1) and (1, 0) reads (0, 0).
        switch (quarter) {
        case 1:
            sx = w - 1 - (Y - y);
            sy = X0 - x;
            step = pitch;
            break;
        case 2:
            sx = w - 1 - (X0 - x);
            sy = h - 1 - (Y - y);
            step = -pixel;
            break;
        case 3:
            sx = Y - y;
            sy = h - 1 - (X0 - x);
            step = -pitch;
            break;
        default:
            sx = X0 - x;
            sy = Y - y;
            step = pixel;
            break;
        }
        // The casts to an unsigned offset need sr.left + sx to be non-negative, which the caller's
        // cut to the source ensures even when sr.left itself is negative.
        const uint8_t* s = src.Row(sr.top + sy) + static_cast<size_t>(sr.left + sx) * sizeof(P);
        P* d = reinterpret_cast<P*>(dst.Row(Y)) + X0;
        TurnRow<P, Keyed>(d, s, step, count, key);
    }
}

template <class P>
void TurnRowsKeyed(const cKXPixelArea& dst, const cKXPixelArea& src, const cKXRect& sr, int64_t x, int64_t y,
                   int quarter, int64_t X0, int64_t X1, int64_t Y0, int64_t Y1, const uint32_t* key)
{
    // The choice between keyed and plain copying is made once here, so the pixel loop has no
    // pointer to test. The key is narrowed to the pixel type, because an unmasked wider value
    // could not equal a pixel.
    if (key != nullptr)
        TurnRows<P, true>(dst, src, sr, x, y, quarter, X0, X1, Y0, Y1, static_cast<P>(*key));
    else
        TurnRows<P, false>(dst, src, sr, x, y, quarter, X0, X1, Y0, Y1, P{0});
}

// ---------------------------------------------------------------------------
// Turns by any angle.

// The steps i of [i0, i1) for which lo <= (start + i step) >> 16 < hi.
void KeepInside(int64_t start, int64_t step, int64_t lo, int64_t hi, int64_t& i0, int64_t& i1)
{
    // Since >> 16 rounds down, a position has a whole part of at least lo exactly when it is at
    // least lo * 65536, and one below hi exactly when it is below hi * 65536. The bounds can
    // therefore be compared in 16.16.
    const int64_t L = lo * 65536;
    const int64_t H = hi * 65536;
    int64_t a, b;
    // A coordinate that does not move is inside for the whole run or not at all. In the second
    // case a = b = 0 leaves an empty range.
    if (step == 0) {
        if (start >= L && start < H)
            return;
        a = 0;
        b = 0;
    } else if (step > 0) {
        // The first step that reaches L starts the range and the first that reaches H ends it.
        // With start 0, step 65536, lo 2 and hi 5, the steps kept are 2, 3 and 4.
        a = CeilDiv(L - start, step);
        b = CeilDiv(H - start, step);
    } else {
        const int64_t q = -step;
        // Going down, a step must first fall strictly below H, and the last good one is still at
        // or above L, hence the floor plus one on both ends. From 5.0 with step -1.0, lo 2 and hi
        // 5, a is 1 and b is 4: steps 1 to 3 read 4, 3 and 2.
        a = FloorDiv(start - H, q) + 1;
        b = FloorDiv(start - L, q) + 1;
    }
    // The range is narrowed, not replaced, so calling this for u and then for v leaves the steps
    // that suit both axes.
    i0 = std::max(i0, a);
    i1 = std::min(i1, b);
}

template <bool Keyed>
void RotatedRow(uint16_t* d, const cKXPixelArea& src, int64_t u, int64_t v, int64_t du, int64_t dv, int64_t count,
                uint16_t key)
{
    for (int64_t i = 0; i < count; ++i) {
        // There is no bounds test in this loop; KXBlitRotatedRows has cut count with KeepInside so
        // that v names an existing row and u a column in it.
        const uint16_t p = src.Row16(v >> 16)[u >> 16];
        if (!Keyed || p != key)
            d[i] = p;
        u += du;
        v += dv;
    }
}

// Up to 2^24 a float holds every integer exactly, so rectangle edges within this limit lose
// nothing when they become floats.
constexpr int64_t kRotateLimit = int64_t{1} << 24;

bool WithinRotateLimit(const cKXRect& r)
{
    auto ok = [](int64_t v) { return v >= -kRotateLimit && v <= kRotateLimit; };
    return ok(r.left) && ok(r.top) && ok(r.right) && ok(r.bottom);
}

// ---------------------------------------------------------------------------
// Tiling.

// Where the tile grid starts on one axis: at the area's edge plus (origin
// rem size), in (-size, 0] of it (size > 0).
int64_t GridStart(int64_t edge, int32_t origin, int64_t size)
{
    // The remainder takes the sign of origin. With size 8, origin 11 gives 3 and then -5, origin
    // -3 stays -3, and origin 16 gives 0. The first tile thus starts at or before the edge and
    // leaves no gap there.
    int64_t offset = origin % size;
    if (offset > 0)
        offset -= size;
    return edge + offset;
}

// Repeats tile over area from a grid through (gridX, gridY): every tile cut
// to area and drawn with the colour surfaces' blit. Only the tiles that meet
// walk are visited (walk lies inside area).
void DrawTiles(cKXDDrawSurfaceOffscreen* to, cKXDDrawSurface* from, const cKXRect& tile, int64_t gridX,
               int64_t gridY, int64_t areaL, int64_t areaT, int64_t areaR, int64_t areaB, int64_t walkL, int64_t walkT,
               int64_t walkR, int64_t walkB)
{
    // The tile must have a positive width and height, since both are divisors and loop steps
    // below; TileBlit and TileBlitUnclipped test this before calling.
    const int64_t w = Width(tile), h = Height(tile);
    if (walkL >= walkR || walkT >= walkB)
        return;
    // Moves to the last grid line at or before the walk's edge. With gridX -5, a tile width of 8
    // and walkL 10, FloorDiv(15, 8) is 1 and the start is 3, so the tile 3..11 covers column 10.
    const int64_t startX = gridX + FloorDiv(walkL - gridX, w) * w;
    const int64_t startY = gridY + FloorDiv(walkT - gridY, h) * h;
    for (int64_t ty = startY; ty < walkB; ty += h) {
        for (int64_t tx = startX; tx < walkR; tx += w) {
            // The cut is made against area and not against walk. In TileBlitUnclipped the two
            // differ, and a tile that crosses the buffer's edge goes to the surface with that part
            // still on it.
            const int64_t dl = std::max(tx, areaL), dt = std::max(ty, areaT);
            const int64_t dr = std::min(tx + w, areaR), db = std::min(ty + h, areaB);
            if (dl >= dr || dt >= db)
                continue;
            cKXRect d, s;
            // What was cut from the destination's left and top is cut from the source as well, so
            // the pattern does not slide. A tile at -5 in an area starting at 0 is read from its
            // column 5.
            const int64_t sl = tile.left + (dl - tx), st = tile.top + (dt - ty);
            if (!ToRect(dl, dt, dr, db, d) || !ToRect(sl, st, sl + (dr - dl), st + (db - dt), s))
                continue;
            // The result is not looked at: one refused tile does not stop the others, and the
            // tiling methods still return true.
            to->BlitFrom(from, &s, &d);
        }
    }
}

// ---------------------------------------------------------------------------
// Alpha blits.

// The walk of a pair: width x height from (sx, sy) in the source and (dx, dy)
// in the destination, narrowed so both stay inside their buffers.
struct PairWalk {
    int64_t sx, sy, dx, dy, width, height;
};

bool NarrowPair(PairWalk& p, int64_t srcW, int64_t srcH, int64_t dstW, int64_t dstH)
{
    // x0 and x1 are offsets within the pair, so one range serves both buffers. With sx -2, dx -5,
    // width 10, srcW 20 and dstW 4, x0 is 5 and x1 is min(10, 22, 9) = 9.
    const int64_t x0 = std::max({int64_t{0}, -p.sx, -p.dx});
    const int64_t y0 = std::max({int64_t{0}, -p.sy, -p.dy});
    const int64_t x1 = std::min({p.width, srcW - p.sx, dstW - p.dx});
    const int64_t y1 = std::min({p.height, srcH - p.sy, dstH - p.dy});
    // An empty overlap leaves p as it was.
    if (x0 >= x1 || y0 >= y1)
        return false;
    // Both starts move by the same amount, which keeps source pixels with their destination
    // partners. The example above ends with sx 3, dx 0 and width 4.
    p.sx += x0;
    p.dx += x0;
    p.sy += y0;
    p.dy += y0;
    p.width = x1 - x0;
    p.height = y1 - y0;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Free functions and cores.

void KXRotatePointFloat(cKXPointF& p, const cKXPointF& c, float angle)
{
    const float co = std::cos(angle);
    const float si = std::sin(angle);
    // The offsets are taken before p is overwritten, since both new coordinates need both old
    // ones. The angle is in radians, and with y pointing down a positive one turns clockwise:
    // offset (1, 0) goes to (0, 1) at a quarter turn.
    const float dx = p.x - c.x;
    const float dy = p.y - c.y;
    p = {c.x + co * dx - si * dy, c.y + si * dx + co * dy};
}

// The same turn as KXRotatePointFloat, but p is in 16.16 while the centre c is in whole units and
// is scaled here. Passing p in pixels would mix the two scales.
void KXRotatePointFixed(cKXPoint& p, const cKXPointF& c, float angle)
{
    const int32_t cx = TruncInt32(c.x * 65536.0f);
    const int32_t cy = TruncInt32(c.y * 65536.0f);
    const int32_t co = TruncInt32(std::cos(angle) * 65536.0f);
    const int32_t si = TruncInt32(std::sin(angle) * 65536.0f);
    // Subtracting as unsigned makes an overflow wrap, where a signed subtraction would be
    // undefined.
    const int32_t dx = static_cast<int32_t>(static_cast<uint32_t>(p.x) - static_cast<uint32_t>(cx));
    const int32_t dy = static_cast<int32_t>(static_cast<uint32_t>(p.y) - static_cast<uint32_t>(cy));
    // Sums wrap as the 32-bit originals do.
    p.x = static_cast<int32_t>(static_cast<uint32_t>(FixedMul(dx, co)) + static_cast<uint32_t>(cx) -
                               static_cast<uint32_t>(FixedMul(dy, si)));
    // Uses dx and dy from before p.x was stored, so the new x does not leak into y.
    p.y = static_cast<int32_t>(static_cast<uint32_t>(FixedMul(dx, si)) + static_cast<uint32_t>(cy) +
                               static_cast<uint32_t>(FixedMul(dy, co)));
}

// Copies sr turned by quarter turns, with (x, y) as the top-left of the turned box: w x h for 0
// and 180 degrees, h x w for 90 and 270. It works out which part of sr exists, where that part
// lands, and cuts the landing area to the destination before TurnRows copies. An empty result is a
// success; false is returned for unusable areas or unsuited pixel sizes.
bool KXBlitRotated90Rows(const cKXPixelArea& dst, const cKXPixelArea& src, const cKXRect& sr, int32_t x,
                         int32_t y, uint32_t degrees, const uint32_t* key)
{
    if (!dst.Valid() || !src.Valid() || dst.bytesPerPixel != src.bytesPerPixel ||
        (dst.bytesPerPixel != 1 && dst.bytesPerPixel != 2))
        return false;
    degrees %= 360;
    // Other angles fall to quarter 0 and are copied unturned: 45 gives 0, while 450 has already
    // become 90.
    const int quarter = degrees == 90 ? 1 : degrees == 180 ? 2 : degrees == 270 ? 3 : 0;
    const int64_t w = Width(sr), h = Height(sr);
    if (w <= 0 || h <= 0)
        return true;
    // The part of sr inside the source, relative to sr.
    const int64_t vx0 = std::max<int64_t>(0, -int64_t{sr.left});
    const int64_t vy0 = std::max<int64_t>(0, -int64_t{sr.top});
    const int64_t vx1 = std::min<int64_t>(w, int64_t{src.width} - sr.left);
    const int64_t vy1 = std::min<int64_t>(h, int64_t{src.height} - sr.top);
    if (vx0 >= vx1 || vy0 >= vy1)
        return true;
    // Where that part lands, cut to the destination.
    int64_t X0, X1, Y0, Y1;
    // Solves TurnRows' source formulas for the destination. In quarter 1, sx = w - 1 - (Y - y), so
    // columns vx0..vx1 land on rows y + w - vx1 up to y + w - vx0. With w 4, columns 1..4 and y
    // 10, that is rows 10..13. A change to one switch needs the matching change in the other.
    switch (quarter) {
    case 1:
        X0 = x + vy0, X1 = x + vy1, Y0 = y + w - vx1, Y1 = y + w - vx0;
        break;
    case 2:
        X0 = x + w - vx1, X1 = x + w - vx0, Y0 = y + h - vy1, Y1 = y + h - vy0;
        break;
    case 3:
        X0 = x + h - vy1, X1 = x + h - vy0, Y0 = y + vx0, Y1 = y + vx1;
        break;
    default:
        X0 = x + vx0, X1 = x + vx1, Y0 = y + vy0, Y1 = y + vy1;
        break;
    }
    // Cutting here does not move the picture, because TurnRows derives its source position from X0
    // - x and Y - y.
    X0 = std::max<int64_t>(X0, 0);
    Y0 = std::max<int64_t>(Y0, 0);
    X1 = std::min<int64_t>(X1, dst.width);
    Y1 = std::min<int64_t>(Y1, dst.height);
    if (X0 >= X1 || Y0 >= Y1)
        return true;
    if (dst.bytesPerPixel == 2)
        TurnRowsKeyed<uint16_t>(dst, src, sr, x, y, quarter, X0, X1, Y0, Y1, key);
    else
        TurnRowsKeyed<uint8_t>(dst, src, sr, x, y, quarter, X0, X1, Y0, Y1, key);
    return true;
}

// Draws sr turned about its centre onto the centre of dr, limited to dr, the destination and clip.
// The turned corners of sr give the span of each destination row; the span is then walked pixel by
// pixel while a 16.16 position moves through the source, so there are no holes at any scale.
// Corners turn by -angle and source positions by +angle, as one maps source to destination and the
// other back. A positive angle therefore shows the picture turned counterclockwise.
bool KXBlitRotatedRows(const cKXPixelArea& dst, const cKXPixelArea& src, const cKXRect& sr, const cKXRect& dr,
                       const cKXRect* clip, float angle, const float* scale, const uint16_t* key)
{
    if (!dst.Valid() || !src.Valid() || dst.bytesPerPixel != 2 || src.bytesPerPixel != 2)
        return false;
    if (!std::isfinite(angle) || !WithinRotateLimit(sr) || !WithinRotateLimit(dr) ||
        (clip != nullptr && !WithinRotateLimit(*clip)) || dst.width > kRotateLimit || dst.height > kRotateLimit ||
        src.width > kRotateLimit || src.height > kRotateLimit)
        return false;
    // The 16.16 length of one destination step in the source.
    int64_t stepLength = 65536;
    float factor = 1.0f;
    if (scale != nullptr) {
        // Enlarging shortens the source step: factor 2 gives 32768, half a source pixel per
        // destination pixel. A zero factor would divide by zero, and a tiny one such as 0.00001
        // gives a step beyond the 2^31 limit; both are refused.
        factor = *scale;
        if (!std::isfinite(factor) || factor == 0.0f)
            return false;
        const float q = 65536.0f / factor;
        if (!(std::fabs(q) < 2147483648.0f))
            return false;
        stepLength = static_cast<int64_t>(q);
    }

    cKXRect area;
    const cKXRect bounds{0, 0, dst.width, dst.height};
    // Having nothing to draw counts as success. The centres below come from dr and sr, not from
    // area, so clipping does not shift the picture.
    if (!KXRectIntersect(area, bounds, dr))
        return true;
    if (clip != nullptr && !KXRectIntersect(area, area, *clip))
        return true;

    const cKXPointF sc{static_cast<float>(sr.left) + static_cast<float>(Width(sr)) / 2.0f,
                       static_cast<float>(sr.top) + static_cast<float>(Height(sr)) / 2.0f};
    const float halfW = static_cast<float>(Width(dr)) / 2.0f;
    const float halfH = static_cast<float>(Height(dr)) / 2.0f;
    const cKXPointF dc{static_cast<float>(dr.left) + halfW, static_cast<float>(dr.top) + halfH};

    // The corners of sr, scaled and turned back onto the destination,
    // relative to the area's top-left.
    cKXPointF corner[4] = {{static_cast<float>(sr.left), static_cast<float>(sr.top)},
                           {static_cast<float>(sr.right), static_cast<float>(sr.top)},
                           {static_cast<float>(sr.right), static_cast<float>(sr.bottom)},
                           {static_cast<float>(sr.left), static_cast<float>(sr.bottom)}};
    for (cKXPointF& c : corner) {
        // Scaling and turning both happen about the source centre, and then the point moves to the
        // destination centre. With sr {0, 0, 4, 2}, dr {10, 10, 14, 12}, no turn and no clipping,
        // corner (0, 0) becomes 0 - 2 + 12 - 10 = 0, the area's left edge.
        if (scale != nullptr)
            c = {sc.x + (c.x - sc.x) * factor, sc.y + (c.y - sc.y) * factor};
        KXRotatePointFloat(c, sc, -angle);
        c = {c.x - sc.x + dc.x - static_cast<float>(area.left), c.y - sc.y + dc.y - static_cast<float>(area.top)};
    }

    // The source walk: centre and turn in 16.16.
    const int64_t Cx = TruncFixed(sc.x * 65536.0f);
    const int64_t Cy = TruncFixed(sc.y * 65536.0f);
    const int64_t co = TruncLimited(std::cos(angle) * 65536.0f);
    const int64_t si = TruncLimited(std::sin(angle) * 65536.0f);
    // One destination pixel to the right moves the source by the step length along (cos, sin).
    // Unturned and unscaled, that is 65536 in u and 0 in v.
    const int64_t du = FixedMul64(stepLength, co);
    const int64_t dv = FixedMul64(stepLength, si);
    // Source reads stay in sr and in the source.
    const int64_t keepL = std::max<int64_t>(sr.left, 0), keepR = std::min<int64_t>(sr.right, src.width);
    const int64_t keepT = std::max<int64_t>(sr.top, 0), keepB = std::min<int64_t>(sr.bottom, src.height);
    if (keepL >= keepR || keepT >= keepB)
        return true;

    const int64_t areaW = Width(area), areaH = Height(area);
    for (int64_t y = 0; y < areaH; ++y) {
        const float fy = static_cast<float>(y);
        // The span starts inside out, so a row that no edge crosses stays empty and is skipped
        // below.
        int64_t left = 0x7FFFFFFF, right = -0x7FFFFFFF;
        for (int e = 0; e < 4; ++e) {
            const cKXPointF& p = corner[e];
            const cKXPointF& q = corner[(e + 1) & 3];
            const float lo = std::min(p.y, q.y), hi = std::max(p.y, q.y);
            // The half-open test gives a corner shared by two stacked edges to one of them. It
            // also rejects horizontal edges, whose lo equals hi, so the division below has no zero
            // divisor.
            if (!(lo <= fy && fy < hi))
                continue;
            // The crossing is interpolated along the edge: from (4, 0) to (8, 8), row 2 gives 4 +
            // 2 * 4 / 8 = 5.
            const int64_t x = TruncLimited(p.x + (fy - p.y) * (q.x - p.x) / (q.y - p.y));
            left = std::min(left, x);
            right = std::max(right, x);
        }
        left = std::max<int64_t>(left, 0);
        right = std::min<int64_t>(right, areaW);
        if (left >= right)
            continue;
        const int64_t X = area.left + left;
        const int64_t Y = area.top + y;
        // The pixel's offset from the centre of dr is placed around the source centre, which lets
        // the turn below use one centre for both.
        const float fx = static_cast<float>(X - dr.left) - halfW + sc.x;
        const float fv = static_cast<float>(Y - dr.top) - halfH + sc.y;
        int64_t u = TruncFixed(fx * 65536.0f);
        int64_t v = TruncFixed(fv * 65536.0f);
        const int64_t ox = u - Cx, oy = v - Cy;
        u = FixedMul64(ox, co) + Cx - FixedMul64(oy, si);
        v = FixedMul64(ox, si) + Cy + FixedMul64(oy, co);
        if (scale != nullptr) {
            // Scaling after the turn gives the same point as scaling before it, because the factor
            // is equal on both axes.
            u = Cx + FixedMul64(u - Cx, stepLength);
            v = Cy + FixedMul64(v - Cy, stepLength);
        }
        // A little over 1/1000 of a pixel, so exact positions do not fall short.
        u += 98;
        v += 98;
        // The corner spans come from floats, while the walk uses truncated 16.16 steps, so the two
        // can disagree at the borders. KeepInside drops the steps whose source pixel would lie
        // outside sr or the source.
        int64_t i0 = 0, i1 = right - left;
        KeepInside(u, du, keepL, keepR, i0, i1);
        KeepInside(v, dv, keepT, keepB, i0, i1);
        if (i0 >= i1)
            continue;
        // The destination pointer and the source position skip the same i0 steps, so the remaining
        // pixels keep their places.
        uint16_t* d = dst.Row16(Y) + X + i0;
        const int64_t u0 = u + i0 * du, v0 = v + i0 * dv;
        if (key != nullptr)
            RotatedRow<true>(d, src, u0, v0, du, dv, i1 - i0, *key);
        else
            RotatedRow<false>(d, src, u0, v0, du, dv, i1 - i0, 0);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Clipping of stretched pairs.

bool cKXBufferW95::ClipStretchRects(cKXBuffer* target, cKXRect* src, cKXRect* dst, const cKXRect* clip,
                                    float* scaleX, float* scaleY)
{
    if (target == nullptr || src == nullptr || dst == nullptr)
        return false;
    // The ratios are taken from the rectangles as passed in, before any cut, so clipping leaves
    // the scale alone. A source 100 wide on a destination 50 wide gives 2.0. A zero extent gets
    // ratio 0, and the pair is refused further down.
    const int64_t dw = Width(*dst), dh = Height(*dst);
    const float sx = dw != 0 ? static_cast<float>(Width(*src)) / static_cast<float>(dw) : 0.0f;
    const float sy = dh != 0 ? static_cast<float>(Height(*src)) / static_cast<float>(dh) : 0.0f;
    const cKXRect R = *target->GetRectPtr();
    const cKXRect before = *dst;
    // The destination is cut in place, so after a false *dst may already be changed. StretchBlit
    // and StretchBlitTo pass copies for this reason of their const arguments.
    if (dst->right > R.right) {
        dst->right = R.right;
        if (dst->right <= dst->left)
            return false;
    }
    if (dst->left < 0) {
        dst->left = 0;
        if (dst->left >= dst->right)
            return false;
    }
    if (dst->bottom > R.bottom) {
        dst->bottom = R.bottom;
        if (dst->bottom <= dst->top)
            return false;
    }
    if (dst->top < 0) {
        dst->top = 0;
        if (dst->top >= dst->bottom)
            return false;
    }
    if (clip != nullptr) {
        // A clip rectangle that misses the destination turns it inside out, which the next test
        // catches.
        dst->right = std::min(dst->right, clip->right);
        dst->left = std::max(dst->left, clip->left);
        dst->bottom = std::min(dst->bottom, clip->bottom);
        dst->top = std::max(dst->top, clip->top);
    }
    if (dst->left >= dst->right || dst->top >= dst->bottom)
        return false;
    // An uncut destination leaves *src exactly as given, with no rounding and no mirroring of its
    // edges.
    if (!(*dst == before)) {
        const int64_t w = Width(*dst), h = Height(*dst);
        // At a ratio of exactly 0.5, one remaining pixel covers half a source pixel, and such a
        // pair is refused instead of being widened.
        if ((sx == 0.5f && w == 1) || (sy == 0.5f && h == 1))
            return false;
        // The source start moves by the cut pixels times the ratio. For a source 0..100 on a
        // destination -10..40 the ratio is 2, the cut to 0..40 removes 10 pixels, and l becomes
        // 20.
        int64_t l = src->left, t = src->top;
        if (dst->left != before.left)
            l += KXRoundHalfEven(static_cast<float>(int64_t{dst->left} - before.left) * sx);
        if (dst->top != before.top)
            t += KXRoundHalfEven(static_cast<float>(int64_t{dst->top} - before.top) * sy);
        // The far edges are rebuilt from the new start and the new size, so they follow the
        // rounding of l and t. In the example r is 20 + 40 * 2 = 100.
        int64_t r = TruncLimited(static_cast<float>(l) + static_cast<float>(w) * sx);
        int64_t b = TruncLimited(static_cast<float>(t) + static_cast<float>(h) * sy);
        // Strong enlargement can truncate the source to nothing: ratio 0.25 with 3 pixels is 0.75.
        // One pixel is restored, to the left where there is room and to the right when l is 0,
        // since l - 1 would leave the buffer.
        if (l == r) {
            if (l == 0)
                r += 1;
            else
                l -= 1;
        }
        if (t == b) {
            if (t == 0)
                b += 1;
            else
                t -= 1;
        }
        // The mirrored blitter reads the source from the other side.
        if (mKey.flags & kKXColorKeyMirrorLeftRight) {
            // Reflects the range in this buffer's width: with width 100, 20..30 becomes 70..80.
            // The old l is saved because l is overwritten before r needs it.
            const int64_t width = mRect.right;
            const int64_t oldL = l;
            l = width - r;
            r = width - oldL;
        }
        if (mKey.flags & kKXColorKeyMirrorUpDown) {
            const int64_t height = mRect.bottom;
            const int64_t oldT = t;
            t = height - b;
            b = height - oldT;
        }
        // The surfaces refuse a source that leaves the source buffer.
        if (!ToRect(l, t, r, b, *src))
            return false;
    }
    // The ratios are stored on success alone, and they describe the rectangles before clipping.
    if (scaleX != nullptr)
        *scaleX = sx;
    if (scaleY != nullptr)
        *scaleY = sy;
    return true;
}

// ---------------------------------------------------------------------------
// Fills.

bool cKXBufferW95::FillRect(uint32_t colour, const cKXRect* rect, const cKXRect* clip)
{
    if (rect == nullptr)
        return false;
    cKXRect d = *rect;
    cKXRect dummy;
    if (!ToRect(0, 0, Width(d), Height(d), dummy))
        dummy = {0, 0, 0, 0};
    // When nothing is left after clipping, the fill returns false.
    if (!ClipBlitRects(this, &dummy, &d, clip))
        return false;
    return mColorSurface != nullptr && mColorSurface->Fill(colour, &d);
}

bool cKXBufferW95::FillRectLTRB(uint32_t colour, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                const cKXRect* clip)
{
    const cKXRect rect{left, top, right, bottom};
    return FillRect(colour, &rect, clip);
}

bool cKXBufferW95::ClearToColor(uint32_t colour, const cKXRect* clip)
{
    const cKXRect whole = mRect;
    return FillRect(colour, &whole, clip);
}

// Unlike FillRect this does no cutting, so a rectangle that sticks out by one pixel fills nothing
// at all.
bool cKXBufferW95::FillRectDirect(uint32_t colour, const cKXRect* rect)
{
    // The surface refuses a rectangle that leaves it.
    return rect != nullptr && mColorSurface != nullptr && mColorSurface->Fill(colour, rect);
}

bool cKXBufferW95::FillRectDirectLTRB(uint32_t colour, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    const cKXRect rect{left, top, right, bottom};
    return FillRectDirect(colour, &rect);
}

bool cKXBufferW95::ClearDirect(uint32_t colour)
{
    const cKXRect whole = mRect;
    return FillRectDirect(colour, &whole);
}

bool cKXBufferW95::FillSecondRect(uint32_t value, const cKXRect* rect)
{
    // The value goes to the depth surface as it is. A buffer without that surface gives false.
    return rect != nullptr && mDepthSurface != nullptr && mDepthSurface->Fill(value, rect);
}

bool cKXBufferW95::ClearSecond(uint32_t value)
{
    const cKXRect whole = mRect;
    return FillSecondRect(value, &whole);
}

// ---------------------------------------------------------------------------
// The blit family.

bool cKXBufferW95::BlitKeyed(cKXBuffer* src, const cKXRect* srcRect, const cKXRect* dstRect,
                             const cKXColorKeyRecord* record)
{
    // The record is set on this buffer, and nothing here puts the earlier one back, so it stays in
    // force for later calls.
    SetColorKeyRecord(record);
    return Blit(src, srcRect, dstRect, nullptr);
}

bool cKXBufferW95::BlitUnclippedKeyed(cKXBuffer* src, const cKXRect* srcRect, const cKXRect* dstRect,
                                      const cKXColorKeyRecord* record)
{
    SetColorKeyRecord(record);
    return BlitUnclipped(src, srcRect, dstRect);
}

bool cKXBufferW95::StretchBlitKeyed(cKXBuffer* src, const cKXRect* srcRect, const cKXRect* dstRect,
                                    const cKXColorKeyRecord* record)
{
    // It has to be set before StretchBlit, because ClipStretchRects reads the mirror flags from
    // this buffer's key.
    SetColorKeyRecord(record);
    return StretchBlit(src, srcRect, dstRect, nullptr);
}

bool cKXBufferW95::StretchBlitUnclippedKeyed(cKXBuffer* src, const cKXRect* srcRect, const cKXRect* dstRect,
                                             const cKXColorKeyRecord* record)
{
    SetColorKeyRecord(record);
    return StretchBlitUnclipped(src, srcRect, dstRect);
}

bool cKXBufferW95::StretchBlit(cKXBuffer* src, const cKXRect* srcRect, const cKXRect* dstRect, const cKXRect* clip)
{
    if (src == nullptr || srcRect == nullptr || dstRect == nullptr)
        return false;
    cKXRect s = *srcRect;
    cKXRect d = *dstRect;
    if (!ClipStretchRects(this, &s, &d, clip, nullptr, nullptr))
        return false;
    // Surfaces copy between equal depths; other pairs go to the software stretch. The rectangles
    // are already clipped by then, so no clip rectangle is passed on.
    if (src->GetBitsPerPixel() != GetBitsPerPixel())
        return SoftwareStretchBlit(src, &s, &d, nullptr);
    return SurfaceCopy(mColorSurface, KXColorSurfaceOf(src), &s, &d);
}

bool cKXBufferW95::StretchBlitUnclipped(cKXBuffer* src, const cKXRect* srcRect, const cKXRect* dstRect)
{
    if (src == nullptr || srcRect == nullptr || dstRect == nullptr)
        return false;
    // There is no software path here: a depth mismatch yields a null surface and so false.
    return SurfaceCopy(mColorSurface, SameDepthSurfaceOf(src, GetBitsPerPixel()), srcRect, dstRect);
}

bool cKXBufferW95::BlitTo(cKXBuffer* dest, const cKXRect* srcRect, const cKXRect* dstRect, const cKXRect* clip)
{
    if (dest == nullptr || srcRect == nullptr || dstRect == nullptr)
        return false;
    cKXRect s = *srcRect;
    cKXRect d = *dstRect;
    // This buffer is the source, so the pair is clipped against dest and not against this buffer's
    // own rectangle.
    if (!ClipBlitRects(dest, &s, &d, clip))
        return false;
    return BlitToUnclipped(dest, &s, &d);
}

bool cKXBufferW95::BlitToUnclipped(cKXBuffer* dest, const cKXRect* srcRect, const cKXRect* dstRect)
{
    if (dest == nullptr || srcRect == nullptr || dstRect == nullptr)
        return false;
    if (dest->GetBitsPerPixel() != GetBitsPerPixel()) {
        // The converting copy is a method of the destination's class, so dest must be a
        // cKXBufferW95. Other kinds of buffer with a different depth get false.
        cKXBufferW95* pixels = dynamic_cast<cKXBufferW95*>(dest);
        return pixels != nullptr && pixels->SoftwareBlit(this, srcRect, dstRect, nullptr);
    }
    return SurfaceCopy(KXColorSurfaceOf(dest), mColorSurface, srcRect, dstRect);
}

bool cKXBufferW95::StretchBlitTo(cKXBuffer* dest, const cKXRect* srcRect, const cKXRect* dstRect,
                                 const cKXRect* clip)
{
    if (dest == nullptr || srcRect == nullptr || dstRect == nullptr)
        return false;
    cKXRect s = *srcRect;
    cKXRect d = *dstRect;
    if (!ClipStretchRects(dest, &s, &d, clip, nullptr, nullptr))
        return false;
    // Unlike BlitTo, a depth mismatch is not converted here but refused.
    if (dest->GetBitsPerPixel() != GetBitsPerPixel())
        return false;
    return SurfaceCopy(KXColorSurfaceOf(dest), mColorSurface, &s, &d);
}

bool cKXBufferW95::StretchBlitToUnclipped(cKXBuffer* dest, const cKXRect* srcRect, const cKXRect* dstRect)
{
    if (dest == nullptr || srcRect == nullptr || dstRect == nullptr)
        return false;
    return SurfaceCopy(SameDepthSurfaceOf(dest, GetBitsPerPixel()), mColorSurface, srcRect, dstRect);
}

// ---------------------------------------------------------------------------
// Tiling and frames.

bool cKXBufferW95::TileBlit(cKXBuffer* src, const cKXRect* tile, const cKXRect* area, int32_t originX,
                            int32_t originY, const cKXRect* clip)
{
    if (src == nullptr || tile == nullptr || area == nullptr)
        return false;
    const int64_t w = Width(*tile), h = Height(*tile);
    cKXDDrawSurfaceOffscreen* source = KXColorSurfaceOf(src);
    if (w <= 0 || h <= 0 || source == nullptr || mColorSurface == nullptr)
        return false;
    // The grid comes from the uncut area, so a clip rectangle or the buffer's edge hides part of
    // the pattern without shifting it.
    const int64_t gridX = GridStart(area->left, originX, w), gridY = GridStart(area->top, originY, h);
    // Narrowed to the buffer and the clip rectangle; the grid stays put.
    int64_t l = std::max<int64_t>(area->left, 0), t = std::max<int64_t>(area->top, 0);
    int64_t r = std::min<int64_t>(area->right, mRect.right), b = std::min<int64_t>(area->bottom, mRect.bottom);
    if (clip != nullptr) {
        l = std::max<int64_t>(l, clip->left);
        t = std::max<int64_t>(t, clip->top);
        r = std::min<int64_t>(r, clip->right);
        b = std::min<int64_t>(b, clip->bottom);
    }
    // After narrowing, area and walk are the same rectangle. An empty one draws nothing and the
    // method still returns true.
    DrawTiles(mColorSurface, source, *tile, gridX, gridY, l, t, r, b, l, t, r, b);
    return true;
}

bool cKXBufferW95::TileBlitUnclipped(cKXBuffer* src, const cKXRect* tile, const cKXRect* area, int32_t originX,
                                     int32_t originY)
{
    if (src == nullptr || tile == nullptr || area == nullptr)
        return false;
    const int64_t w = Width(*tile), h = Height(*tile);
    cKXDDrawSurfaceOffscreen* source = KXColorSurfaceOf(src);
    if (w <= 0 || h <= 0 || source == nullptr || mColorSurface == nullptr)
        return false;
    // Tiles are cut to the area only; those that leave the buffer are
    // refused by the surface, and those wholly outside it are not visited.
    DrawTiles(mColorSurface, source, *tile, GridStart(area->left, originX, w), GridStart(area->top, originY, h),
              area->left, area->top, area->right, area->bottom, std::max<int64_t>(area->left, 0),
              std::max<int64_t>(area->top, 0), std::min<int64_t>(area->right, mRect.right),
              std::min<int64_t>(area->bottom, mRect.bottom));
    return true;
}

bool cKXBufferW95::FrameBlit(cKXBuffer* src, const cKXRect* cell, const cKXRect* dstRect, uint8_t fillCentre)
{
    if (src == nullptr || cell == nullptr || dstRect == nullptr)
        return false;
    cKXDDrawSurfaceOffscreen* source = KXColorSurfaceOf(src);
    const int64_t w = Width(*cell), h = Height(*cell);
    if (source == nullptr || mColorSurface == nullptr || w <= 0 || h <= 0)
        return false;
    const int64_t L = dstRect->left, T = dstRect->top, R = dstRect->right, B = dstRect->bottom;
    // Cell (column, row) of the 3 x 3 grid.
    auto cellAt = [&](int64_t column, int64_t row, cKXRect& out) {
        out = *cell;
        // cell is the top-left of the nine, and the others follow at whole cell distances. From
        // {10, 20, 18, 28}, column 2 and row 1 give {26, 28, 34, 36}.
        const int64_t x = cell->left + column * w, y = cell->top + row * h;
        if (!Fits32(x) || !Fits32(y) || !Fits32(x + w) || !Fits32(y + h))
            return false;
        KXRectMoveTo(out, static_cast<int32_t>(x), static_cast<int32_t>(y));
        return true;
    };
    // Corners are drawn at their own size and not clipped: one that leaves the buffer is refused
    // whole by the surface, while the strips below are cut by TileBlit.
    auto put = [&](int64_t column, int64_t row, int64_t x, int64_t y) {
        cKXRect s, d;
        if (cellAt(column, row, s) && ToRect(x, y, x + w, y + h, d))
            mColorSurface->BlitFrom(source, &s, &d);
    };
    auto tileOver = [&](int64_t column, int64_t row, int64_t l, int64_t t, int64_t r, int64_t b) {
        // A frame narrower or lower than two cells has no room for a strip, so l >= r or t >= b is
        // skipped. Origin 0 starts the pattern at the strip's own top-left.
        cKXRect s, a;
        if (l < r && t < b && cellAt(column, row, s) && ToRect(l, t, r, b, a))
            TileBlit(src, &s, &a, 0, 0, nullptr);
    };
    // With a frame 100 wide and cells 8 wide, the top strip runs from 8 to 92. In a frame smaller
    // than two cells the corners overlap, and the later ones end up on top.
    put(0, 0, L, T);
    tileOver(1, 0, L + w, T, R - w, T + h);
    put(2, 0, R - w, T);
    tileOver(0, 1, L, T + h, L + w, B - h);
    if (fillCentre)
        tileOver(1, 1, L + w, T + h, R - w, B - h);
    tileOver(2, 1, R - w, T + h, R, B - h);
    put(0, 2, L, B - h);
    tileOver(1, 2, L + w, B - h, R - w, B);
    put(2, 2, R - w, B - h);
    return true;
}

// ---------------------------------------------------------------------------
// Rotations.

bool cKXBufferW95::BlitRotated90(cKXBuffer* src, const cKXRect* srcRect, const int32_t* point, uint32_t degrees,
                                 uint32_t)
{
    if (src == nullptr || srcRect == nullptr || point == nullptr)
        return false;
    // This buffer's pixel lock is the caller's.
    const cKXPixelArea to = KXPixelAreaOf(*this);
    if (to.bits == nullptr)
        return false;
    if (!src->Lock(kKXLockPixels))
        return false;
    const uint32_t bits = GetBitsPerPixel();
    // Other depths, or two that differ, draw nothing but still return true.
    if ((bits == 8 || bits == 16) && src->GetBitsPerPixel() == bits) {
        uint32_t keyValue = 0;
        const bool keyed = KeyOf(src, keyValue);
        // The key is cut to the pixel width, since high bits left in it would keep it from
        // matching.
        keyValue &= bits == 8 ? 0xFFu : 0xFFFFu;
        KXBlitRotated90Rows(to, KXPixelAreaOf(*src), *srcRect, point[0], point[1], degrees,
                            keyed ? &keyValue : nullptr);
    }
    // Reached on both branches above, so the source lock taken here is given back whether or not
    // anything was drawn.
    src->Unlock(kKXLockPixels);
    return true;
}

bool cKXBufferW95::RotateCore(cKXBuffer* src, const cKXRect* srcRect, const cKXRect* dstRect, float angle,
                              const float* scale, const cKXRect* clip)
{
    if (src == nullptr || srcRect == nullptr || dstRect == nullptr)
        return false;
    // The rotation core handles 16-bit pixels. Other depths return true undrawn, before any lock
    // is taken.
    if (GetBitsPerPixel() != 16 || src->GetBitsPerPixel() != 16)
        return true;
    // As in BlitRotated90, the caller must hold this buffer's pixel lock; the source is locked
    // here.
    const cKXPixelArea to = KXPixelAreaOf(*this);
    if (to.bits == nullptr)
        return false;
    if (!src->Lock(kKXLockPixels))
        return false;
    uint32_t keyValue = 0;
    const bool keyed = KeyOf(src, keyValue);
    const uint16_t key = static_cast<uint16_t>(keyValue);
    const bool result =
        KXBlitRotatedRows(to, KXPixelAreaOf(*src), *srcRect, *dstRect, clip, angle, scale, keyed ? &key : nullptr);
    // The result is kept in a variable so that the unlock also runs when the core refuses the
    // angle, the scale or the rectangles.
    src->Unlock(kKXLockPixels);
    return result;
}

bool cKXBufferW95::BlitRotated(cKXBuffer* src, const cKXRect* srcRect, const cKXRect* dstRect, float angle,
                               const cKXRect* clip)
{
    return RotateCore(src, srcRect, dstRect, angle, nullptr, clip);
}

bool cKXBufferW95::BlitRotatedScaled(cKXBuffer* src, const cKXRect* srcRect, const cKXRect* dstRect, float angle,
                                     float scale, const cKXRect* clip)
{
    // A pointer is passed so that null can mean unscaled; even a scale of 1 takes the scaling
    // path.
    return RotateCore(src, srcRect, dstRect, angle, &scale, clip);
}

// ---------------------------------------------------------------------------
// Alpha blits.

bool cKXBufferW95::AlphaBlit(cKXBuffer* src, const cKXRect* srcRect, const int32_t* point, float alpha,
                             const cKXRect* clip)
{
    if (src == nullptr || srcRect == nullptr || point == nullptr)
        return false;
    // The destination takes its size from the source, so this blit does not stretch. The sums are
    // 64-bit, so a point near the 32-bit limit does not overflow before ToRect sees it.
    cKXRect s = *srcRect;
    cKXRect d;
    if (!ToRect(point[0], point[1], point[0] + Width(s), point[1] + Height(s), d))
        return false;
    if (!ClipBlitRects(this, &s, &d, clip))
        return false;
    return AlphaBlitUnclipped(src, &s, &d, alpha);
}

bool cKXBufferW95::AlphaBlitUnclipped(cKXBuffer* src, const cKXRect* srcRect, const cKXRect* dstRect, float alpha)
{
    // The size comes from srcRect; of dstRect the left and top edges are used, and its right and
    // bottom are ignored.
    if (src == nullptr || srcRect == nullptr || dstRect == nullptr)
        return false;
    cKXPixelLocks<2> locks;
    // If the second lock fails, the first is already held. The returns in this method have no
    // Unlock of their own, so giving locks back is left to the locks object.
    if (!locks.Lock(this) || !locks.Lock(src))
        return false;
    if (GetBitsPerPixel() != 16 || src->GetBitsPerPixel() != 16)
        return true;
    // Both rectangles are kept inside their buffers.
    PairWalk walk{srcRect->left, srcRect->top, dstRect->left, dstRect->top, Width(*srcRect), Height(*srcRect)};
    // The areas are fetched after locking, because the pixel pointers are valid only while the
    // locks are held.
    const cKXPixelArea to = KXPixelAreaOf(*this);
    const cKXPixelArea from = KXPixelAreaOf(*src);
    if (!to.Valid() || !from.Valid() || !NarrowPair(walk, from.width, from.height, to.width, to.height))
        return true;
    uint32_t keyValue = 0;
    const bool keyed = KeyOf(src, keyValue);
    const uint16_t key = static_cast<uint16_t>(keyValue);
    // Row gives a byte address, so columns are multiplied by 2 for 16-bit pixels.
    const cKXRowsIn in{from.Row(walk.sy) + walk.sx * 2, from.pitch};
    const cKXRowsOut out{to.Row(walk.dy) + walk.dx * 2, to.pitch};
    // The blend is picked by this buffer's format code, and walk has been narrowed, so the rows
    // stay inside both buffers.
    KXBlendRows(mFormat.code, in, out, static_cast<uint32_t>(walk.width), static_cast<uint32_t>(walk.height),
                KXAlphaToLevel(alpha), keyed ? &key : nullptr);
    return true;
}

bool cKXBufferW95::AlphaBlitAt(cKXBuffer* src, const cKXRect* srcRect, const int32_t* point, float alpha,
                               const cKXRect* clip)
{
    // A second virtual entry with the same result; a change to AlphaBlit applies here as well.
    return AlphaBlit(src, srcRect, point, alpha, clip);
}

bool cKXBufferW95::AlphaBlitUnclippedAt(cKXBuffer* src, const cKXRect* srcRect, const cKXRect* dstRect, float alpha)
{
    return AlphaBlitUnclipped(src, srcRect, dstRect, alpha);
}
