/*
 * Does the geometry and pixel work for 16-bit buffers: clipping of rectangle pairs and lines, line
 * points, inversion and filtered rescaling. The clippers widen 32-bit input to 64 bits, move the
 * edges there and saturate on the way back. Functions that take a buffer check their pointers,
 * read its size, lock it where pixels are touched and pass plain values or raw rows to a core.
 * Rescaling runs across and then down, with a 16-bit picture in between and one contribution list
 * per axis. No state is kept between calls.
 */
#include "graphics/buffers/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "foundation/com/com_director.h"
#include "foundation/com/com_library.h"

namespace {

// Clamps instead of wrapping: 2147483648 becomes 2147483647, so an edge pushed out of the 32-bit
// range stays on its own side and does not change sign.
int32_t Saturate32(int64_t v)
{
    if (v > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// Truncation toward zero, kept inside the 64-bit range.
int64_t TruncSaturating(double v)
{
    // NaN would fail both range tests below and reach the cast, which is undefined for it.
    if (std::isnan(v))
        return 0;
    // 9.2e18 lies just below 2^63, so whatever passes both limits fits the cast.
    if (v >= 9.2e18)
        return std::numeric_limits<int64_t>::max();
    if (v <= -9.2e18)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

// A rectangle pair in 64 bits, so no edge move can overflow.
struct Pair {
    int64_t sl, st, sr, sb;
    int64_t dl, dt, dr, db;

    explicit Pair(const cKXRect& s, const cKXRect& d)
        : sl(s.left), st(s.top), sr(s.right), sb(s.bottom), dl(d.left), dt(d.top), dr(d.right), db(d.bottom)
    {
    }
    void Store(cKXRect& s, cKXRect& d) const
    {
        s = {Saturate32(sl), Saturate32(st), Saturate32(sr), Saturate32(sb)};
        d = {Saturate32(dl), Saturate32(dt), Saturate32(dr), Saturate32(db)};
    }
    // Reversed edges count as empty too, not just equal ones.
    bool Empty() const { return dr <= dl || db <= dt; }

    // Right, left, bottom, top in that order; the source follows when moveSource.
    // With test, an emptied destination stops the clip (false).
    bool Clip(int64_t minX, int64_t minY, int64_t maxX, int64_t maxY, bool moveSource, bool test)
    {
        if (dr > maxX) {
            if (moveSource)
                sr -= dr - maxX;
            dr = maxX;
        }
        // Stopping here leaves the pair half clipped: edges already moved stay moved, and both
        // callers store them back like that.
        if (test && dr <= dl)
            return false;
        // With dl = -3, dr = 7, sl = 0, sr = 10 and minX = 0, dl becomes 0 and sl becomes 3, so
        // both sides keep 7 columns.
        if (dl < minX) {
            if (moveSource)
                sl += minX - dl;
            dl = minX;
        }
        if (test && dr <= dl)
            return false;
        if (db > maxY) {
            if (moveSource)
                sb -= db - maxY;
            db = maxY;
        }
        if (test && db <= dt)
            return false;
        if (dt < minY) {
            if (moveSource)
                st += minY - dt;
            dt = minY;
        }
        if (test && db <= dt)
            return false;
        return true;
    }
};

// Bit 1 is above the window, 2 below, 4 left and 8 right; a point left of and above it gives 5. A
// point on a border gives 0, because the window includes its borders.
int OutCode(int64_t x, int64_t y, int64_t xmin, int64_t ymin, int64_t xmax, int64_t ymax)
{
    int code = 0;
    if (x < xmin)
        code |= 4;
    else if (x > xmax)
        code |= 8;
    if (y < ymin)
        code |= 1;
    else if (y > ymax)
        code |= 2;
    return code;
}

// Integer intersection a1 + (boundary - b1)(a2 - a1) / (b2 - b1), truncated
// toward zero; the product may need more than 64 bits.
int64_t Intersect(int64_t a1, int64_t a2, int64_t b1, int64_t b2, int64_t boundary)
{
    // b1 and b2 must differ. ClipLine ensures this: it calls only when one end lies beyond the
    // boundary and the other does not share that side. For a from 0 to 10, b from 0 to 4 and
    // boundary 1 the result is 10 / 4, truncated to 2.
    const __int128 num = static_cast<__int128>(boundary - b1) * static_cast<__int128>(a2 - a1);
    return a1 + static_cast<int64_t>(num / static_cast<__int128>(b2 - b1));
}

// Positive values truncate to their floor. Others are first shifted up by 100000, so that for
// values down to -100000 truncation rounds downwards: -2.5 becomes 99997.5, then 99997, then -3.
int32_t LineFloor(double v)
{
    if (v > 0.0)
        return static_cast<int32_t>(v);
    return static_cast<int32_t>(static_cast<int64_t>(v + 100000.0) - 100000);
}

// An even curve that falls from 1 at distance 0 through 0.5 at 0.5 to 0 at 1. The weights at t and
// 1 - t add up to 1: 0.84375 at 0.25 and 0.15625 at 0.75.
double Hermite(double t)
{
    if (t < 0.0)
        t = -t;
    if (t < 1.0)
        return (2.0 * t - 3.0) * t * t + 1.0;
    return 0.0;
}

struct Contribution {
    uint32_t pixel;
    double weight;
};

// Contribution lists of every output position, flat: list i is
// all[first[i] .. first[i + 1]).
struct Contributions {
    std::vector<Contribution> all;
    std::vector<uint32_t> first;
};

// Lists, for each output position, the source pixels within the filter width and their weights.
// Going from 4 pixels to 2, scale is 0.5 and width 2; position 1 has its centre at 2 and visits
// pixels 0 to 4 with weights 0, 0.25, 0.5, 0.25 and 0. srcSize must not be 0, since it is a
// divisor here.
Contributions BuildContributions(uint32_t srcSize, uint32_t dstSize)
{
    Contributions c;
    const double scale = static_cast<double>(dstSize) / static_cast<double>(srcSize);
    // Shrinking widens the filter to 1 / scale and divides its weights by that.
    const double width = scale < 1.0 ? 1.0 / scale : 1.0;
    c.first.reserve(size_t{dstSize} + 1);
    // The span from centre - width to centre + width holds at most floor(2 x width) + 1 whole
    // numbers, so the list does not have to grow while it is filled.
    c.all.reserve(static_cast<size_t>(dstSize) * (static_cast<size_t>(2.0 * width) + 1));
    const int64_t last = static_cast<int64_t>(srcSize) - 1;
    for (uint32_t i = 0; i < dstSize; ++i) {
        c.first.push_back(static_cast<uint32_t>(c.all.size()));
        const double centre = static_cast<double>(i) / scale;
        const int64_t left = static_cast<int64_t>(std::ceil(centre - width));
        const int64_t right = static_cast<int64_t>(std::floor(centre + width));
        for (int64_t j = left; j <= right; ++j) {
            const double weight = Hermite((centre - static_cast<double>(j)) / width) / width;
            // The two edges mirror differently. With 4 source pixels, -1 reads pixel 1, so the
            // left edge pixel is not repeated, while 4 reads pixel 3 and 5 reads pixel 2, so the
            // right one is.
            int64_t n = j;
            if (j < 0)
                n = -j;
            else if (j > last)
                n = (static_cast<int64_t>(srcSize) - j) + static_cast<int64_t>(srcSize) - 1;
            // A source of one or two pixels mirrors past its other edge.
            n = std::clamp<int64_t>(n, 0, last);
            c.all.push_back({static_cast<uint32_t>(n), weight});
        }
    }
    // One entry more than there are output positions, so the last list finds its end at first[i +
    // 1] like the others.
    c.first.push_back(static_cast<uint32_t>(c.all.size()));
    return c;
}

// One line of unpacked channels and key marks.
struct Channels {
    std::vector<uint8_t> r, g, b, keyed;
    explicit Channels(size_t n) : r(n), g(n), b(n), keyed(n) {}
};

// Writes from index at onwards, which lets the horizontal pass reuse a single line while the
// vertical pass keeps the whole middle picture in one object. The caller sizes out for at least at
// + count entries.
void UnpackRow(const uint16_t* row, uint32_t count, KXUnpackFunction unpack, const uint16_t* key, Channels& out,
               size_t at)
{
    for (uint32_t x = 0; x < count; ++x) {
        const uint16_t v = row[x];
        unpack(v, out.r[at + x], out.g[at + x], out.b[at + x]);
        // The raw pixel is compared, not its channels, so just the exact key value is marked.
        out.keyed[at + x] = key != nullptr && v == *key;
    }
}

// Divides by the weight that really took part, so that skipped key pixels do not darken their
// neighbours: a lone pixel of value 200 with weight 0.75 sums to 150 and comes back as 200.
uint16_t Resolve(double r, double g, double b, double weight, uint16_t keyOut, KXPackFunction pack)
{
    // This also keeps a weight of 0 away from the division below.
    if (weight < 0.4)
        return keyOut;
    auto channel = [weight](double sum) -> uint8_t {
        double v = sum / weight;
        v = v < 0.0 ? 0.0 : v > 255.0 ? 255.0 : v;
        // Adding 0.5 rounds to the nearest value; the upper limit gives 255.5, which still
        // truncates to 255.
        return static_cast<uint8_t>(v + 0.5);
    };
    uint16_t out = 0;
    pack(out, channel(r), channel(g), channel(b));
    return out;
}

// The largest side a rescale makes.
constexpr double kMaxScaledSize = 65536.0;

}  // namespace

int32_t FixedMul(int32_t a, int32_t b)
{
    const int64_t product = static_cast<int64_t>(a) * static_cast<int64_t>(b);
    // The shift rounds towards minus infinity, so -1 times 1 gives -1 and not 0. In 16.16 terms
    // 0x18000 (1.5) times 0x20000 (2.0) gives 0x30000 (3.0).
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(product >> 16)));
}

// Only right and bottom of bounds are read, the lower limits being 0, so bounds has to start at
// (0, 0). With a 640 x 480 bounds, src {0, 0, 10, 10} and dst {-3, 2, 7, 12} become {3, 0, 10, 10}
// and {0, 2, 7, 12}.
bool KXClipRectPair(const cKXRect& bounds, cKXRect& src, cKXRect& dst, const cKXRect* clip)
{
    Pair p(src, dst);
    bool ok = p.Clip(0, 0, bounds.right, bounds.bottom, true, true);
    // Runs without the early stop, so all four edges are moved even when the clip leaves nothing;
    // Empty then decides the answer.
    if (ok && clip != nullptr)
        p.Clip(clip->left, clip->top, clip->right, clip->bottom, true, false);
    // The rectangles are written back on failure too, so a caller that needs the old values must
    // keep a copy.
    p.Store(src, dst);
    return ok && !p.Empty();
}

bool ClipRectsToBuffer(cKXBuffer* buffer, cKXRect* src, cKXRect* dst, const cKXRect* clip)
{
    if (buffer == nullptr || src == nullptr || dst == nullptr)
        return false;
    const cKXRect bounds{0, 0, static_cast<int32_t>(buffer->GetWidth()), static_cast<int32_t>(buffer->GetHeight())};
    return KXClipRectPair(bounds, *src, *dst, clip);
}

bool KXClipStretchRectPair(int32_t width, int32_t height, cKXRect& src, cKXRect& dst, const cKXRect* clip)
{
    Pair p(src, dst);
    // An empty destination has no ratio to keep.
    if (p.Empty())
        return false;
    // The ratios have to be taken before clipping, because they describe the sizes the caller
    // asked for.
    const float ratioX =
        static_cast<float>(static_cast<double>(p.sr - p.sl) / static_cast<double>(p.dr - p.dl));
    const float ratioY =
        static_cast<float>(static_cast<double>(p.sb - p.st) / static_cast<double>(p.db - p.dt));
    const int64_t left0 = p.dl, top0 = p.dt, right0 = p.dr, bottom0 = p.db;
    // The source is left alone here: moving it edge for edge would be right only at a ratio of 1.
    // It is worked out from the ratios afterwards.
    bool ok = p.Clip(0, 0, width, height, false, true);
    if (ok && clip != nullptr)
        ok = p.Clip(clip->left, clip->top, clip->right, clip->bottom, false, true);
    if (!ok) {
        p.Store(src, dst);
        return false;
    }
    // Nothing was cut, so both rectangles stay exactly as given and no rounding touches the
    // source.
    if (p.dl == left0 && p.dt == top0 && p.dr == right0 && p.db == bottom0)
        return true;
    // For a source 0..100 on a destination 0..50 the ratio is 2. Cutting the destination to 10..50
    // moves the source left edge by 20 and leaves w = 40, so the source becomes 20..100.
    const int64_t w = p.dr - p.dl, h = p.db - p.dt;
    if ((ratioX == 0.5f && w == 1) || (ratioY == 0.5f && h == 1)) {
        p.Store(src, dst);
        return false;
    }
    // Products in double precision: exact for these operand sizes.
    p.sl += TruncSaturating(static_cast<double>(p.dl - left0) * static_cast<double>(ratioX));
    p.st += TruncSaturating(static_cast<double>(p.dt - top0) * static_cast<double>(ratioY));
    p.sr = p.sl + TruncSaturating(static_cast<double>(w) * static_cast<double>(ratioX));
    p.sb = p.st + TruncSaturating(static_cast<double>(h) * static_cast<double>(ratioY));
    // A width truncated to 0 grows by one pixel, to the left where there is room: 5..5 becomes
    // 4..5. At 0 it grows to the right, 0..0 becoming 0..1, so the source does not start below 0.
    if (p.sr <= p.sl) {
        if (p.sl == 0)
            p.sr = p.sl + 1;
        else
            p.sl -= 1;
    }
    if (p.sb <= p.st) {
        if (p.st == 0)
            p.sb = p.st + 1;
        else
            p.st -= 1;
    }
    p.Store(src, dst);
    return true;
}

bool ClipStretchRectPair(cKXBuffer* buffer, cKXRect* src, cKXRect* dst, const cKXRect* clip)
{
    if (buffer == nullptr || src == nullptr || dst == nullptr)
        return false;
    return KXClipStretchRectPair(static_cast<int32_t>(buffer->GetWidth()), static_cast<int32_t>(buffer->GetHeight()),
                                 *src, *dst, clip);
}

// Moves one outside end at a time to a border it violates and classifies it again. For the window
// 2..5 on both axes, the line (0, 0) to (10, 10) first becomes (2, 2) to (10, 10) and then (2, 2)
// to (5, 5).
bool ClipLine(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2, int32_t xmin, int32_t ymin, int32_t xmax,
              int32_t ymax)
{
    if (x1 == nullptr || y1 == nullptr || x2 == nullptr || y2 == nullptr)
        return false;
    int64_t ax = *x1, ay = *y1, bx = *x2, by = *y2;
    int codeA = OutCode(ax, ay, xmin, ymin, xmax, ymax);
    int codeB = OutCode(bx, by, xmin, ymin, xmax, ymax);
    bool inside = false;
    // Every move puts one end on a border and the segment only shrinks, so a
    // handful of rounds always ends it; the bound only guards the loop.
    for (int round = 0; round < 64; ++round) {
        if ((codeA | codeB) == 0) {
            inside = true;
            break;
        }
        // Both ends lie beyond the same border, so no point between them can be inside.
        if ((codeA & codeB) != 0)
            break;
        const bool first = codeA != 0;
        const int code = first ? codeA : codeB;
        int64_t x, y;
        if (code & 1) {
            y = ymin;
            x = Intersect(ax, bx, ay, by, ymin);
        } else if (code & 2) {
            y = ymax;
            x = Intersect(ax, bx, ay, by, ymax);
        } else if (code & 8) {
            x = xmax;
            y = Intersect(ay, by, ax, bx, xmax);
        } else {
            x = xmin;
            y = Intersect(ay, by, ax, bx, xmin);
        }
        if (first) {
            ax = x;
            ay = y;
            codeA = OutCode(ax, ay, xmin, ymin, xmax, ymax);
        } else {
            bx = x;
            by = y;
            codeB = OutCode(bx, by, xmin, ymin, xmax, ymax);
        }
    }
    *x1 = Saturate32(ax);
    *y1 = Saturate32(ay);
    *x2 = Saturate32(bx);
    *y2 = Saturate32(by);
    // The ends are written back on rejection as well and may have been moved by then, so they are
    // no longer the caller's line.
    return inside;
}

uint32_t LinePoints(int32_t x1, int32_t y1, int32_t x2, int32_t y2, cKXPoint* out, uint32_t capacity)
{
    const int64_t dx = static_cast<int64_t>(x2) - x1;
    const int64_t dy = static_cast<int64_t>(y2) - y1;
    const int64_t adx = dx < 0 ? -dx : dx;
    const int64_t ady = dy < 0 ? -dy : dy;
    // The count needs 64 bits: a line across the full 32-bit range has 4294967296 points, one more
    // than the return type holds, and is capped below.
    const int64_t total = std::max(adx, ady) + 1;
    const uint32_t all = total > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                                       : static_cast<uint32_t>(total);
    // Capacity 0 asks for the count, whether or not out is given; a null out with any other
    // capacity gives 0.
    if (capacity == 0 || out == nullptr)
        return capacity == 0 ? all : 0;
    // A short array receives the points nearest (x1, y1); the rest of the line is dropped.
    const uint32_t count = std::min(all, capacity);
    double stepX, stepY;
    if (adx >= ady) {
        stepX = dx < 0 ? -1.0 : 1.0;
        // A single point has no length on either axis, so the slope is set to 0 instead of
        // dividing by 0.
        stepY = adx == 0 ? 0.0 : static_cast<double>(dy) / static_cast<double>(adx);
    } else {
        stepY = dy < 0 ? -1.0 : 1.0;
        stepX = static_cast<double>(dx) / static_cast<double>(ady);
    }
    // Starting at the pixel centre makes the floor act as rounding. From (0, 0) to (4, 2) the y
    // values run 0.5, 1.0, 1.5, 2.0, 2.5 and give rows 0, 1, 1, 2, 2.
    double px = static_cast<double>(x1) + 0.5;
    double py = static_cast<double>(y1) + 0.5;
    for (uint32_t i = 0; i < count; ++i) {
        out[i] = {LineFloor(px), LineFloor(py)};
        px += stepX;
        py += stepY;
    }
    return count;
}

void KXInvertRows16(void* bits, uint32_t pitch, uint32_t width, uint32_t height)
{
    for (uint32_t y = 0; y < height; ++y) {
        // pitch counts bytes and may exceed width x 2, so rows are found on a byte pointer and any
        // padding at their end is left alone.
        uint16_t* row = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(bits) + size_t{y} * pitch);
        for (uint32_t x = 0; x < width; ++x)
            row[x] = static_cast<uint16_t>(~row[x]);
    }
}

bool InvertRect(cKXBuffer* buffer, const cKXRect* rect, const cKXRect* clip)
{
    if (buffer == nullptr || rect == nullptr)
        return false;
    cKXRect dst = *rect;
    // The clipper works on pairs, so a source of equal size is supplied; its clipped value is not
    // used.
    cKXRect src{0, 0, rect->right - rect->left, rect->bottom - rect->top};
    if (!ClipRectsToBuffer(buffer, &src, &dst, clip))
        return false;
    if (!buffer->Lock(kKXLockPixels))
        return false;
    uint8_t* bits = static_cast<uint8_t*>(buffer->GetBits());
    if (buffer->GetBitsPerPixel() == 16 && bits != nullptr) {
        const uint32_t pitch = buffer->GetPitch();
        // After clipping, left and top are at least 0, so the conversions to size_t are exact.
        KXInvertRows16(bits + size_t(dst.top) * pitch + size_t(dst.left) * 2, pitch, uint32_t(dst.right - dst.left),
                       uint32_t(dst.bottom - dst.top));
    }
    buffer->Unlock(kKXLockPixels);
    return true;
}

bool KXScaleRowsFiltered(const void* src, uint32_t srcPitch, uint32_t srcWidth, uint32_t srcHeight, void* dst,
                         uint32_t dstPitch, uint32_t dstWidth, uint32_t dstHeight, KXPackFunction pack,
                         KXUnpackFunction unpack, const uint16_t* key)
{
    // A size of 0 would become a divisor in BuildContributions.
    if (srcWidth == 0 || srcHeight == 0 || dstWidth == 0 || dstHeight == 0 || pack == nullptr || unpack == nullptr)
        return false;
    // The key as the output writes it, so the second pass knows it again.
    uint16_t keyOut = 0;
    if (key != nullptr) {
        uint8_t r, g, b;
        unpack(*key, r, g, b);
        pack(keyOut, r, g, b);
    }

    // Horizontal pass: srcWidth -> dstWidth, every source row.
    const Contributions across = BuildContributions(srcWidth, dstWidth);
    // The middle picture has the new width but still the old height: going from 4 x 4 to 2 x 2 it
    // is 2 wide and 4 high.
    std::vector<uint16_t> middle(size_t{dstWidth} * srcHeight);
    Channels line(srcWidth);
    for (uint32_t y = 0; y < srcHeight; ++y) {
        const uint16_t* row =
            reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(src) + size_t{y} * srcPitch);
        UnpackRow(row, srcWidth, unpack, key, line, 0);
        uint16_t* out = middle.data() + size_t{y} * dstWidth;
        for (uint32_t i = 0; i < dstWidth; ++i) {
            double r = 0.0, g = 0.0, b = 0.0, weight = 0.0;
            for (uint32_t k = across.first[i]; k < across.first[i + 1]; ++k) {
                const Contribution& c = across.all[k];
                // A key pixel drops out together with its weight, so the key colour does not bleed
                // into the edges of the picture.
                if (line.keyed[c.pixel])
                    continue;
                r += c.weight * line.r[c.pixel];
                g += c.weight * line.g[c.pixel];
                b += c.weight * line.b[c.pixel];
                weight += c.weight;
            }
            out[i] = Resolve(r, g, b, weight, keyOut, pack);
        }
    }

    // Vertical pass: srcHeight -> dstHeight, summed a row at a time in the
    // same order per pixel as a column walk.
    const Contributions down = BuildContributions(srcHeight, dstHeight);
    // The middle picture is unpacked once as a whole, because neighbouring output rows draw on the
    // same middle rows.
    Channels rows(size_t{dstWidth} * srcHeight);
    for (uint32_t y = 0; y < srcHeight; ++y)
        UnpackRow(middle.data() + size_t{y} * dstWidth, dstWidth, unpack, key != nullptr ? &keyOut : nullptr, rows,
                  size_t{y} * dstWidth);
    std::vector<double> sumR(dstWidth), sumG(dstWidth), sumB(dstWidth), sumW(dstWidth);
    for (uint32_t i = 0; i < dstHeight; ++i) {
        // The sums belong to one output row and have to be cleared before the next.
        std::fill(sumR.begin(), sumR.end(), 0.0);
        std::fill(sumG.begin(), sumG.end(), 0.0);
        std::fill(sumB.begin(), sumB.end(), 0.0);
        std::fill(sumW.begin(), sumW.end(), 0.0);
        for (uint32_t k = down.first[i]; k < down.first[i + 1]; ++k) {
            const Contribution& c = down.all[k];
            const size_t at = size_t{c.pixel} * dstWidth;
            for (uint32_t x = 0; x < dstWidth; ++x) {
                if (rows.keyed[at + x])
                    continue;
                sumR[x] += c.weight * rows.r[at + x];
                sumG[x] += c.weight * rows.g[at + x];
                sumB[x] += c.weight * rows.b[at + x];
                sumW[x] += c.weight;
            }
        }
        uint16_t* out = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(dst) + size_t{i} * dstPitch);
        for (uint32_t x = 0; x < dstWidth; ++x)
            out[x] = Resolve(sumR[x], sumG[x], sumB[x], sumW[x], keyOut, pack);
    }
    return true;
}

uint32_t KXScaledSize(uint32_t size, float scale)
{
    const double v = std::ceil(static_cast<double>(size) * static_cast<double>(scale));
    // The negated test also catches NaN, for which any ordered comparison is false. A size of 5 at
    // scale 0.5 gives 2.5 and is rounded up to 3.
    if (!(v >= 1.0) || v > kMaxScaledSize)
        return 0;
    return static_cast<uint32_t>(v);
}

cKXBuffer* KXCreateBufferObject()
{
    void* p = nullptr;
    cKXCOMLibrary* library = KXGetCOMLibrary();
    const bool made = library != nullptr ? library->GetClassObject(kKXCLSIDBuffer, kKXIIDBuffer, &p)
                                         : GetAppCOMDirector()->GetClassObject(kKXCLSIDBuffer, kKXIIDBuffer, &p);
    // The pointer comes back as void*, so kKXIIDBuffer has to answer with exactly a cKXBuffer
    // pointer for this cast to hold.
    return made ? static_cast<cKXBuffer*>(p) : nullptr;
}

cKXBuffer* ScaleBufferFiltered(cKXBuffer* source, float scaleX, float scaleY, const cKXRect* sourceRect)
{
    if (source == nullptr)
        return nullptr;
    const cKXRect whole{0, 0, static_cast<int32_t>(source->GetWidth()), static_cast<int32_t>(source->GetHeight())};
    cKXRect area = whole;
    // An empty or reversed rectangle is refused first; one that reaches past the source is then
    // cut to the part that overlaps it.
    if (sourceRect != nullptr) {
        if (sourceRect->right <= sourceRect->left || sourceRect->bottom <= sourceRect->top)
            return nullptr;
        // Only pixels of the source take part.
        if (!KXRectIntersect(area, *sourceRect, whole))
            return nullptr;
    }
    const KXPackFunction pack = source->GetPackFunction();
    const KXUnpackFunction unpack = source->GetUnpackFunction();
    if (pack == nullptr || unpack == nullptr || source->GetBitsPerPixel() != 16)
        return nullptr;
    uint16_t key = 0;
    bool keyed = false;
    if (source->IsColorKeyed()) {
        uint32_t value = 0;
        // If the key value cannot be read, the picture is rescaled as if it had no key.
        keyed = source->GetColorKeyValue(&value);
        key = static_cast<uint16_t>(value);
    }
    const uint32_t width = static_cast<uint32_t>(area.right - area.left);
    const uint32_t height = static_cast<uint32_t>(area.bottom - area.top);
    const uint32_t newWidth = KXScaledSize(width, scaleX);
    const uint32_t newHeight = KXScaledSize(height, scaleY);
    if (newWidth == 0 || newHeight == 0)
        return nullptr;

    cKXBuffer* result = KXCreateBufferObject();
    if (result == nullptr)
        return nullptr;
    // From here on each failure has to release result, which nobody else holds yet.
    if (!result->Init(newWidth, newHeight, cKXPixelFormat(kKXPixelFormatDisplay16), nullptr, 0, 0, 0) ||
        result->GetBitsPerPixel() != 16) {
        result->Release();
        return nullptr;
    }
    if (!source->Lock(kKXLockPixels)) {
        result->Release();
        return nullptr;
    }
    if (!result->Lock(kKXLockPixels)) {
        source->Unlock(kKXLockPixels);
        result->Release();
        return nullptr;
    }
    const uint8_t* srcBits = static_cast<const uint8_t*>(source->GetBits());
    void* dstBits = result->GetBits();
    bool done = false;
    if (srcBits != nullptr && dstBits != nullptr) {
        const uint32_t srcPitch = source->GetPitch();
        done = KXScaleRowsFiltered(srcBits + size_t(area.top) * srcPitch + size_t(area.left) * 2, srcPitch, width,
                                   height, dstBits, result->GetPitch(), newWidth, newHeight, pack, unpack,
                                   keyed ? &key : nullptr);
    }
    // Both locks are given back before done is looked at, so success and failure leave the source
    // in the same state.
    result->Unlock(kKXLockPixels);
    source->Unlock(kKXLockPixels);
    if (!done) {
        result->Release();
        return nullptr;
    }
    return result;
}
