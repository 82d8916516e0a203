// Lines, frames, bevels, circles and seed fills: the cores on raw 16-bit
// memory and the pixel buffer's operations over them.

#include "graphics/buffers/buffer_draw.h"

#include <algorithm>
#include <vector>

#include "graphics/buffers/buffer_w95.h"
#include "graphics/blend/pixel_blend.h"
#include "graphics/buffers/raster.h"

namespace {

using Wide = __int128;

// ---------------------------------------------------------------------------
// Pens: how a run of pixels is written.

struct StorePen {
    uint16_t colour;
    void Run(uint16_t* p, int64_t count) const { std::fill_n(p, count, colour); }
};

template <uint32_t Code>
inline void BlendOne(uint16_t* p, uint16_t colour, float weight)
{
    if constexpr (Code == kKXPixelFormat655)
        KXBlend655(p, colour, weight);
    else if constexpr (Code == kKXPixelFormat565)
        KXBlend565(p, colour, weight);
    else if constexpr (Code == kKXPixelFormat556)
        KXBlend556(p, colour, weight);
    else
        KXBlend555(p, colour, weight);
}

template <uint32_t Code>
struct BlendPen {
    uint16_t colour;
    float weight;
    void Run(uint16_t* p, int64_t count) const
    {
        for (int64_t i = 0; i < count; ++i)
            BlendOne<Code>(p + i, colour, weight);
    }
};

// The block [xa, xb] x [ya, yb] (inclusive), cut to the area, row by row.
template <class Pen>
void Block(const cKXPixelArea& a, int64_t xa, int64_t xb, int64_t ya, int64_t yb, const Pen& pen)
{
    if (a.bits == nullptr)
        return;
    xa = std::max<int64_t>(xa, 0);
    xb = std::min<int64_t>(xb, int64_t{a.width} - 1);
    ya = std::max<int64_t>(ya, 0);
    yb = std::min<int64_t>(yb, int64_t{a.height} - 1);
    if (xa > xb || ya > yb)
        return;
    for (int64_t y = ya; y <= yb; ++y)
        pen.Run(a.Row16(y) + xa, xb - xa + 1);
}

// ---------------------------------------------------------------------------
// Lines.

// Minor steps taken before point k of a walk with major delta a and minor
// delta b: the walk's error test (e := 2b - a; e < 0: e += 2b; else step the
// minor axis, e += 2(b - a)) steps it exactly floor((2bk + a) / 2a) times.
int64_t MinorSteps(int64_t k, int64_t a, int64_t b)
{
    return static_cast<int64_t>((Wide{2} * b * k + a) / (Wide{2} * a));
}

// A Bresenham walk, in major / minor terms: point k (0 .. a) lies at major
// start + sMajor k, minor start + sMinor MinorSteps(k).
struct Walk {
    bool xMajor = true;
    int64_t major0 = 0, minor0 = 0;
    int64_t sMajor = 1, sMinor = 1;
    int64_t a = 1, b = 0;
    int64_t majorSize = 0;  // the area's size along the major axis
};

// The cells a t-wide square at c covers along an axis it reaches toward s.
inline void Reach(int64_t c, int64_t s, int64_t t, int64_t& lo, int64_t& hi)
{
    lo = s > 0 ? c : c - t + 1;
    hi = s > 0 ? c + t - 1 : c;
}

template <class Pen>
void WalkBlock(const cKXPixelArea& area, const Walk& w, int64_t majLo, int64_t majHi, int64_t minLo, int64_t minHi,
               const Pen& pen)
{
    if (w.xMajor)
        Block(area, majLo, majHi, minLo, minHi, pen);
    else
        Block(area, minLo, minHi, majLo, majHi, pen);
}

// Stored lines: the union of the squares, one span per major coordinate.
// The squares of consecutive points overlap or touch, so what they cover at
// a major coordinate is one run from the first covering point's square to
// the last one's; every pixel is written once.
void UnionWalk(const cKXPixelArea& area, const Walk& w, int64_t t, const StorePen& pen)
{
    int64_t lo, hi;
    if (w.sMajor > 0) {
        lo = w.major0;
        hi = w.major0 + w.a + t - 1;
    } else {
        lo = w.major0 - w.a - t + 1;
        hi = w.major0;
    }
    lo = std::max<int64_t>(lo, 0);
    hi = std::min<int64_t>(hi, w.majorSize - 1);
    for (int64_t c = lo; c <= hi; ++c) {
        // The points whose squares cover major coordinate c.
        const int64_t kc = w.sMajor * (c - w.major0);
        const int64_t ka = std::max<int64_t>(kc - t + 1, 0);
        const int64_t kb = std::min<int64_t>(kc, w.a);
        if (ka > kb)
            continue;
        const int64_t ma = w.minor0 + w.sMinor * MinorSteps(ka, w.a, w.b);
        const int64_t mb = w.minor0 + w.sMinor * MinorSteps(kb, w.a, w.b);
        const int64_t minLo = w.sMinor > 0 ? ma : mb - t + 1;
        const int64_t minHi = w.sMinor > 0 ? mb + t - 1 : ma;
        WalkBlock(area, w, c, c, minLo, minHi, pen);
    }
}

// Blended lines: square by square, so overlaps blend once per square. Only
// the points whose squares reach the area along the major axis are walked.
template <class Pen>
void SquareWalk(const cKXPixelArea& area, const Walk& w, int64_t t, const Pen& pen)
{
    int64_t k0, k1;
    if (w.sMajor > 0) {
        k0 = -w.major0 - t + 1;
        k1 = w.majorSize - 1 - w.major0;
    } else {
        k0 = w.major0 - t + 2 - w.majorSize;
        k1 = w.major0;
    }
    k0 = std::max<int64_t>(k0, 0);
    k1 = std::min<int64_t>(k1, w.a);
    if (k0 > k1)
        return;
    int64_t steps = MinorSteps(k0, w.a, w.b);
    // The walk's error at point k0; it stays within -2a .. 2b from here on.
    int64_t e = static_cast<int64_t>(Wide{2} * w.b * (k0 + 1) - w.a - Wide{2} * w.a * steps);
    for (int64_t k = k0; k <= k1; ++k) {
        int64_t majLo, majHi, minLo, minHi;
        Reach(w.major0 + w.sMajor * k, w.sMajor, t, majLo, majHi);
        Reach(w.minor0 + w.sMinor * steps, w.sMinor, t, minLo, minHi);
        WalkBlock(area, w, majLo, majHi, minLo, minHi, pen);
        if (e < 0) {
            e += 2 * w.b;
        } else {
            ++steps;
            e += 2 * (w.b - w.a);
        }
    }
}

template <class Pen, bool Stored>
void Line(const cKXPixelArea& area, int64_t x1, int64_t y1, int64_t x2, int64_t y2, int64_t t, const Pen& pen)
{
    if (area.bits == nullptr || t < 1)
        return;
    if (y1 == y2) {
        Block(area, std::min(x1, x2), std::max(x1, x2), y1, y1 + t - 1, pen);
        return;
    }
    if (x1 == x2) {
        Block(area, x1, x1 + t - 1, std::min(y1, y2), std::max(y1, y2), pen);
        return;
    }
    const int64_t dx = x2 > x1 ? x2 - x1 : x1 - x2;
    const int64_t dy = y2 > y1 ? y2 - y1 : y1 - y2;
    Walk w;
    w.xMajor = !(dx < dy);
    const int64_t sx = x2 > x1 ? 1 : -1;
    const int64_t sy = y2 > y1 ? 1 : -1;
    if (w.xMajor) {
        w = {true, x1, y1, sx, sy, dx, dy, area.width};
    } else {
        w = {false, y1, x1, sy, sx, dy, dx, area.height};
    }
    if constexpr (Stored)
        UnionWalk(area, w, t, pen);
    else
        SquareWalk(area, w, t, pen);
}

// ---------------------------------------------------------------------------
// Circles.

constexpr int32_t kCircleLimit = 4096;

void Point(const cKXPixelArea& a, int64_t x, int64_t y, const StorePen& pen)
{
    Block(a, x, x, y, y, pen);
}

// The midpoint walk of the outline of radius r through one octant:
// visit(x, y) for each point after (0, r), x growing, until y <= x.
template <class Visit>
void WalkOutlineOctant(int64_t r, Visit visit)
{
    if (r <= 0)
        return;
    int64_t x = 0, y = r, p = 1 - r, dE = 3, dSE = 5 - 2 * r;
    do {
        ++x;
        if (p < 0) {
            p += dE;
            dE += 2;
            dSE += 2;
        } else {
            p += dSE;
            dE += 2;
            dSE += 4;
            --y;
        }
        visit(x, y);
    } while (y > x);
}

// The outline walk of radius r: ext[row] := the largest column offset of an
// outline point in that row offset, for rows 0 .. r.
void OutlineExtents(int64_t r, int32_t* ext)
{
    for (int64_t i = 0; i <= r; ++i)
        ext[i] = -1;
    auto note = [&](int64_t x, int64_t y) {
        if (y >= 0 && y <= r && x > ext[y])
            ext[y] = static_cast<int32_t>(x);
    };
    note(r, 0);
    note(0, r);
    WalkOutlineOctant(r, [&](int64_t x, int64_t y) {
        note(x, y);
        note(y, x);
    });
    // Every row has a point; carried down only as a guard.
    for (int64_t i = 1; i <= r; ++i) {
        if (ext[i] < 0)
            ext[i] = ext[i - 1];
    }
}

// ---------------------------------------------------------------------------
// Seed fills.

struct SeedPoint {
    int32_t x;
    int32_t y;
};

// Pending seeds; kept between fills, so a fill allocates only while the
// stack grows past anything an earlier fill needed.
std::vector<SeedPoint>& SeedStack()
{
    static thread_local std::vector<SeedPoint> stack;
    return stack;
}

template <class Fillable>
void SeedFill(const cKXPixelArea& a, int32_t x, int32_t y, uint16_t colour, Fillable fillable)
{
    std::vector<SeedPoint>& stack = SeedStack();
    stack.clear();
    stack.push_back({x, y});
    const int32_t last = a.width - 1;
    while (!stack.empty()) {
        const SeedPoint s = stack.back();
        stack.pop_back();
        uint16_t* row = a.Row16(s.y);
        if (!fillable(row[s.x]))
            continue;
        int32_t left = s.x;
        while (left > 0 && fillable(row[left - 1]))
            --left;
        int32_t right = s.x;
        while (right < last && fillable(row[right + 1]))
            ++right;
        std::fill(row + left, row + right + 1, colour);
        // One seed for each run of fillable pixels above and below the span.
        for (const int32_t ny : {s.y - 1, s.y + 1}) {
            if (ny < 0 || ny >= a.height)
                continue;
            const uint16_t* next = a.Row16(ny);
            int32_t i = left;
            while (i <= right) {
                if (!fillable(next[i])) {
                    ++i;
                    continue;
                }
                stack.push_back({i, ny});
                while (i <= right && fillable(next[i]))
                    ++i;
            }
        }
    }
}

bool SeedInside(const cKXPixelArea& a, int32_t x, int32_t y)
{
    return a.Valid() && a.bytesPerPixel == 2 && x >= 0 && y >= 0 && x < a.width && y < a.height;
}

}  // namespace

// ---------------------------------------------------------------------------
// Free functions and cores.

bool KXClipLine(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2, int32_t xmin, int32_t ymin, int32_t xmax,
                int32_t ymax)
{
    return ClipLine(x1, y1, x2, y2, xmin, ymin, xmax, ymax);
}

uint32_t KXBufferShadeRGB(cKXBuffer* buffer, uint8_t r, uint8_t g, uint8_t b, int32_t delta)
{
    if (buffer == nullptr)
        return 0;
    auto shade = [delta](uint8_t v) { return static_cast<uint8_t>(std::clamp<int32_t>(v + delta, 0, 255)); };
    return buffer->RGBToPixel(shade(r), shade(g), shade(b));
}

void KXDrawLineRows(const cKXPixelArea& area, int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint16_t colour,
                    int64_t thickness)
{
    Line<StorePen, true>(area, x1, y1, x2, y2, thickness, StorePen{colour});
}

void KXDrawBlendLineRows(const cKXPixelArea& area, int64_t x1, int64_t y1, int64_t x2, int64_t y2,
                         uint16_t colour, int64_t thickness, float weight, uint32_t blendCode)
{
    switch (blendCode) {
    case kKXPixelFormat655:
        Line<BlendPen<kKXPixelFormat655>, false>(area, x1, y1, x2, y2, thickness, {colour, weight});
        break;
    case kKXPixelFormat565:
        Line<BlendPen<kKXPixelFormat565>, false>(area, x1, y1, x2, y2, thickness, {colour, weight});
        break;
    case kKXPixelFormat556:
        Line<BlendPen<kKXPixelFormat556>, false>(area, x1, y1, x2, y2, thickness, {colour, weight});
        break;
    default:
        Line<BlendPen<kKXPixelFormat555>, false>(area, x1, y1, x2, y2, thickness, {colour, weight});
        break;
    }
}

bool KXCircleGeometry(int32_t left, int32_t top, int32_t right, cKXCircle& out)
{
    const int64_t bottom = int64_t{top} + right - left;
    auto within = [](int64_t v) { return v >= -kCircleLimit && v <= kCircleLimit; };
    if (!within(left) || !within(top) || !within(right) || !within(bottom) || left > right)
        return false;
    out.r = (right - left) / 2;
    out.cx = (left + right) / 2;
    out.cy = top + out.r;
    out.square = {left, top, right, static_cast<int32_t>(bottom)};
    return true;
}

bool KXCircleInside(const cKXCircle& c, int32_t width, int32_t height)
{
    return c.square.left >= 0 && c.square.top >= 0 && c.square.right < width && c.square.bottom < height;
}

cKXRect KXFillCircleRows(const cKXPixelArea& area, const cKXCircle& c, uint16_t colour)
{
    const StorePen pen{colour};
    const int64_t cx = c.cx, cy = c.cy, r = c.r;
    Point(area, cx + r, cy, pen);
    Point(area, cx - r, cy, pen);
    Point(area, cx, cy - r, pen);
    Point(area, cx, cy + r, pen);
    int64_t x = 0, y = r, p = 1 - r, dE = 3, dSE = 5 - 2 * r;
    if (r > 1) {
        do {
            const int64_t next = x + 1;
            if (p < 0) {
                p += dE;
                dSE += 2;
            } else {
                --y;
                // Each run is 2 x next pixels, so opposite runs are offset by one.
                Block(area, cx - next, cx + next - 1, cy - y, cy - y, pen);
                Block(area, cx - next + 1, cx + next, cy + y, cy + y, pen);
                Block(area, cx - y, cx - y, cy - next + 1, cy + next, pen);
                Block(area, cx + y, cx + y, cy - next, cy + next - 1, pen);
                p += dSE;
                dSE += 4;
            }
            dE += 2;
            x = next;
        } while (x + 1 < y);
    }
    return {static_cast<int32_t>(cx - x), static_cast<int32_t>(cy - x), static_cast<int32_t>(cx + x + 1),
            static_cast<int32_t>(cy + x + 1)};
}

void KXDrawCircleRows(const cKXPixelArea& area, const cKXCircle& c, uint16_t colour, int64_t thickness)
{
    if (thickness < 1 || area.bits == nullptr)
        return;
    const StorePen pen{colour};
    const int64_t cx = c.cx, cy = c.cy, r = c.r;
    if (thickness == 1) {
        Point(area, cx + r, cy, pen);
        Point(area, cx - r, cy, pen);
        Point(area, cx, cy - r, pen);
        Point(area, cx, cy + r, pen);
        WalkOutlineOctant(r, [&](int64_t x, int64_t y) {
            for (const int64_t sx : {-1, 1}) {
                for (const int64_t sy : {-1, 1}) {
                    Point(area, cx + sx * x, cy + sy * y, pen);
                    Point(area, cx + sx * y, cy + sy * x, pen);
                }
            }
        });
        return;
    }
    // A ring: per row offset, the span from the inner outline to the outer
    // one on each side; rows the inner circle does not reach are whole.
    // The coordinate limits keep r within 4096.
    int32_t outer[kCircleLimit + 1];
    int32_t inner[kCircleLimit + 1];
    const int64_t ri = r - thickness;
    OutlineExtents(r, outer);
    if (ri >= 0)
        OutlineExtents(ri, inner);
    for (int64_t dy = 0; dy <= r; ++dy) {
        const int64_t xo = outer[dy];
        for (const int64_t row : {cy - dy, cy + dy}) {
            if (ri < 0 || dy > ri) {
                Block(area, cx - xo, cx + xo, row, row, pen);
            } else {
                const int64_t xi = inner[dy];
                Block(area, cx - xo, cx - xi - 1, row, row, pen);
                Block(area, cx + xi + 1, cx + xo, row, row, pen);
            }
            if (dy == 0)
                break;
        }
    }
}

bool KXFloodFillRows(const cKXPixelArea& area, int32_t x, int32_t y, uint16_t colour)
{
    if (!SeedInside(area, x, y))
        return false;
    const uint16_t seed = area.Row16(y)[x];
    if (seed == colour)
        return false;
    SeedFill(area, x, y, colour, [seed](uint16_t v) { return v == seed; });
    return true;
}

bool KXBoundaryFillRows(const cKXPixelArea& area, int32_t x, int32_t y, uint16_t fill, uint16_t boundary)
{
    if (!SeedInside(area, x, y) || fill == boundary)
        return false;
    SeedFill(area, x, y, fill, [fill, boundary](uint16_t v) { return v != boundary && v != fill; });
    return true;
}

// ---------------------------------------------------------------------------
// The pixel buffer's operations. They draw into the colour surface the
// caller has locked; without a pixel lock (or on a buffer that is not
// 16-bit) the software part draws nothing.

bool cKXBufferW95::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, int32_t thickness)
{
    if (!KXClipLine(&x1, &y1, &x2, &y2, 0, 0, mRect.right - 1, mRect.bottom - 1))
        return true;
    if (mFormat.bitsPerPixel == 16)
        KXDrawLineRows(KXPixelAreaOf(*this), x1, y1, x2, y2, static_cast<uint16_t>(colour), thickness);
    return true;
}

bool cKXBufferW95::DrawLineUnclipped(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour,
                                     int32_t thickness)
{
    // Cut to the buffer all the same: the pixels inside are those of the
    // whole line, nothing outside is written.
    if (mFormat.bitsPerPixel == 16)
        KXDrawLineRows(KXPixelAreaOf(*this), x1, y1, x2, y2, static_cast<uint16_t>(colour), thickness);
    return true;
}

bool cKXBufferW95::DrawBlendLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, int32_t thickness,
                                 float weight)
{
    if (!KXClipLine(&x1, &y1, &x2, &y2, 0, 0, mRect.right - 1, mRect.bottom - 1))
        return true;
    if (mFormat.bitsPerPixel == 16)
        KXDrawBlendLineRows(KXPixelAreaOf(*this), x1, y1, x2, y2, static_cast<uint16_t>(colour), thickness, weight,
                            KXBufferModuleState().blendFormat);
    return true;
}

bool cKXBufferW95::DrawBlendLineUnclipped(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour,
                                          int32_t thickness, float weight)
{
    if (mFormat.bitsPerPixel == 16)
        KXDrawBlendLineRows(KXPixelAreaOf(*this), x1, y1, x2, y2, static_cast<uint16_t>(colour), thickness, weight,
                            KXBufferModuleState().blendFormat);
    return true;
}

void cKXBufferW95::FrameRect(const cKXRect* rect, uint32_t colour, int32_t thickness)
{
    if (rect == nullptr)
        return;
    const int32_t L = rect->left, T = rect->top, R = rect->right, B = rect->bottom, t = thickness;
    DrawLine(L, T, R - 1, T, colour, t);
    DrawLine(L, B - t, R - 1, B - t, colour, t);
    DrawLine(R - t, T, R - t, B - 1, colour, t);
    DrawLine(L, T, L, B - 1, colour, t);
}

void cKXBufferW95::FrameRectInclusive(const cKXRect* rect, uint32_t colour, int32_t thickness)
{
    if (rect == nullptr)
        return;
    const int32_t L = rect->left, T = rect->top, R = rect->right, B = rect->bottom, t = thickness;
    DrawLineUnclipped(L, T, R, T, colour, t);
    DrawLineUnclipped(L, B - t + 1, R, B - t + 1, colour, t);
    DrawLineUnclipped(R - t + 1, T, R - t + 1, B, colour, t);
    DrawLineUnclipped(L, T, L, B, colour, t);
}

bool cKXBufferW95::DrawBevelRGB(const cKXRect* rect, uint8_t r, uint8_t g, uint8_t b, uint8_t raised, uint8_t fill)
{
    if (rect == nullptr)
        return false;
    const uint32_t face = RGBToPixel(r, g, b);
    const int32_t delta = raised ? 56 : -56;
    const uint32_t light = KXBufferShadeRGB(this, r, g, b, delta);
    const uint32_t dark = KXBufferShadeRGB(this, r, g, b, -delta);
    bool result = true;
    // A refused lock skips its part without failing the call.
    if (fill && Lock(kKXLockColorFill)) {
        if (!FillRect(face, rect, nullptr))
            result = false;
        Unlock(kKXLockColorFill);
    }
    if (Lock(kKXLockLines)) {
        const int32_t L = rect->left, T = rect->top, R = rect->right, B = rect->bottom;
        result = DrawLine(L, T, R - 1, T, light, 1) && result;
        result = DrawLine(L, T, L, B - 1, light, 1) && result;
        result = DrawLine(R - 1, T, R - 1, B - 1, dark, 1) && result;
        result = DrawLine(L, B - 1, R - 1, B - 1, dark, 1) && result;
        Unlock(kKXLockLines);
    }
    return result;
}

bool cKXBufferW95::DrawBevel(const cKXRect* rect, uint32_t pixel, uint8_t raised, uint8_t fill)
{
    uint8_t r = 0, g = 0, b = 0;
    PixelToRGB(static_cast<uint16_t>(pixel), &r, &g, &b);
    return DrawBevelRGB(rect, r, g, b, raised, fill);
}

bool cKXBufferW95::FillCircleCore(const cKXCircle& circle, uint32_t colour, bool clipped)
{
    cKXRect centre{circle.cx, circle.cy, circle.cx + 1, circle.cy + 1};
    if (mFormat.bitsPerPixel != 16)
        return true;
    centre = KXFillCircleRows(KXPixelAreaOf(*this), circle, static_cast<uint16_t>(colour));
    // The centre square is a colour fill, which needs the circle lock given
    // up for it; without the circle lock held nothing is given up or taken.
    const bool held = (mColorLockFlags & kKXLockCircle) != 0;
    if (held)
        Unlock(kKXLockCircle);
    if (Lock(kKXLockColorFill)) {
        if (clipped)
            FillRect(colour, &centre, nullptr);
        else
            FillRectDirect(colour, &centre);
        Unlock(kKXLockColorFill);
    }
    if (held)
        Lock(kKXLockCircle);
    return true;
}

bool cKXBufferW95::FillCircle(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour)
{
    cKXCircle circle;
    if (!KXCircleGeometry(left, top, right, circle))
        return false;
    if (!KXCircleInside(circle, mRect.right, mRect.bottom))
        return FillCircleClipped(left, top, right, bottom, colour);
    return FillCircleCore(circle, colour, false);
}

bool cKXBufferW95::FillCircleClipped(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour)
{
    cKXCircle circle;
    if (!KXCircleGeometry(left, top, right, circle))
        return false;
    if (KXCircleInside(circle, mRect.right, mRect.bottom))
        return FillCircle(left, top, right, bottom, colour);
    return FillCircleCore(circle, colour, true);
}

bool cKXBufferW95::DrawCircleCore(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour,
                                  int32_t thickness)
{
    cKXCircle circle;
    if (thickness == 0 || !KXCircleGeometry(left, top, right, circle))
        return false;
    // Thicknesses compare unsigned: a negative one is at least the radius.
    const uint32_t t = static_cast<uint32_t>(thickness);
    if (static_cast<uint32_t>(circle.r) <= t)
        FillCircleClipped(left, top, right, bottom, colour);
    if (mFormat.bitsPerPixel == 16)
        KXDrawCircleRows(KXPixelAreaOf(*this), circle, static_cast<uint16_t>(colour), int64_t{t});
    return true;
}

bool cKXBufferW95::DrawCircle(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour,
                              int32_t thickness)
{
    return DrawCircleCore(left, top, right, bottom, colour, thickness);
}

bool cKXBufferW95::DrawCircleClipped(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t colour,
                                     int32_t thickness)
{
    // Both forms cut every pixel to the buffer.
    return DrawCircleCore(left, top, right, bottom, colour, thickness);
}

bool cKXBufferW95::FloodFill(int32_t x, int32_t y, uint32_t colour)
{
    if (mFormat.bitsPerPixel != 16)
        return false;
    return KXFloodFillRows(KXPixelAreaOf(*this), x, y, static_cast<uint16_t>(colour));
}

bool cKXBufferW95::FloodFillUnbounded(int32_t x, int32_t y, uint32_t colour)
{
    // Bounded by the buffer all the same: a region that is not enclosed
    // stops at the buffer's edges.
    return FloodFill(x, y, colour);
}

bool cKXBufferW95::BoundaryFill(int32_t x, int32_t y, uint32_t fill, uint32_t boundary)
{
    if (mFormat.bitsPerPixel != 16)
        return false;
    return KXBoundaryFillRows(KXPixelAreaOf(*this), x, y, static_cast<uint16_t>(fill),
                              static_cast<uint16_t>(boundary));
}

bool cKXBufferW95::BoundaryFillUnbounded(int32_t x, int32_t y, uint32_t fill, uint32_t boundary)
{
    return BoundaryFill(x, y, fill, boundary);
}
