/*
 * Draws lines and flat, shaded or textured triangles into a pixel buffer in memory. The setters
 * only store state, which a triangle reads when it is drawn, so state must be set before the draw
 * it is meant for. DrawTriangle maps and snaps the vertices, culls, and resolves the stages into a
 * Primitive, then bounds each row with three stepped edge bounds and hands the row to a Span
 * chosen once by PickSpan. Span fetches texels, runs them through Combine, blends and stores.
 * Lookup tables for simple textured triangles are kept between draws in mTables.
 */
#include "platform/raster3d/raster3d.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace plat {

namespace {

// Positions are snapped to 1/256 pixel and kept inside +-2^20 pixels, so the
// edge products fit comfortably in 64 bits.
constexpr int kSubBits = 8;
constexpr int64_t kSub = int64_t{1} << kSubBits;
// At this limit a snapped coordinate is 2^28, the difference of two is at most 2^29 and a product
// of differences at most 2^58. Raising the limit or kSubBits uses up that headroom quickly, since
// both factors grow.
constexpr float kMaxCoord = 1048576.0f;

// Channels run from 0 to 255 but are held as signed 32-bit numbers, so products and sums that pass
// below 0 or above 255 can be formed before they are scaled or clamped.
struct Colour {
    int32_t r, g, b, a;
};

// Rounds to the nearest for x >= 0: 100 * 50 = 5000 gives 5127 / 255 = 20. A factor of 255 returns
// the other factor exactly, so full intensity changes nothing.
inline int32_t Div255(int32_t x) { return (x + 127) / 255; }
inline int32_t Clamp255(int32_t x) { return x < 0 ? 0 : (x > 255 ? 255 : x); }

inline Colour FromArgb(uint32_t c)
{
    return {int32_t((c >> 16) & 0xFF), int32_t((c >> 8) & 0xFF), int32_t(c & 0xFF), int32_t(c >> 24)};
}

// Scales each channel to 0..255 so that its largest value becomes exactly 255; five-bit 16 gives
// 4080 / 31 = 131. Formats without alpha report 255, which the alpha operations then treat as
// opaque.
inline Colour Expand(uint16_t t, RasterTexelFormat format)
{
    switch (format) {
    case RasterTexelFormat::Rgb565:
        return {int32_t((t >> 11) & 31) * 255 / 31, int32_t((t >> 5) & 63) * 255 / 63, int32_t(t & 31) * 255 / 31, 255};
    case RasterTexelFormat::Rgb555:
        return {int32_t((t >> 10) & 31) * 255 / 31, int32_t((t >> 5) & 31) * 255 / 31, int32_t(t & 31) * 255 / 31, 255};
    case RasterTexelFormat::Argb4444:
        break;
    }
    return {int32_t((t >> 8) & 15) * 17, int32_t((t >> 4) & 15) * 17, int32_t(t & 15) * 17, int32_t(t >> 12) * 17};
}

// floor() to an int that is safe for any float; absurd values give 0.
inline int32_t FloorToInt(float f)
{
    // Negating the whole range test makes NaN return here too, since both comparisons are false
    // for it. Converting such a value to int would be undefined.
    if (!(f > -1.0e9f && f < 1.0e9f)) return 0;
    int32_t i = static_cast<int32_t>(f);
    // The cast drops the fraction towards zero, which is one too high for negative fractions:
    // -1.25 becomes -1 and is corrected to -2, while -3.0 stays -3.
    return i - (f < static_cast<float>(i) ? 1 : 0);
}

inline int64_t FloorDiv(int64_t n, int64_t d)  // d > 0
{
    // Integer division also truncates towards zero: -7 / 4 is -1 with remainder -3, so 1 is taken
    // off to give -2. Callers get a ceiling from it as -FloorDiv(-n, d).
    int64_t q = n / d;
    return (n % d != 0 && n < 0) ? q - 1 : q;
}

// One edge's bound on a row's span: the columns i with a i + m >= 0, where m
// grows by step from one row to the next. For a > 0 they start at
// ceil(-m / a) = -floor(m / a), for a < 0 they end at floor(m / -a), for
// a = 0 there are all or none. floor(m / |a|) is kept as a quotient and a
// remainder that each row moves on without a division.
class EdgeBound {
public:
    // m is the value at the first row. Taking floors leaves both remainders in 0 .. mDivisor - 1,
    // which Step relies on. For a = 3, m = -7 the quotient is -3 and the remainder 2, so Limit
    // starts the span at column 3: 3 * 3 - 7 = 2 passes, 3 * 2 - 7 = -1 does not.
    void Start(int64_t a, int64_t m, int64_t step)
    {
        mKind = a > 0 ? kFirst : a < 0 ? kLast : kFlat;
        if (mKind == kFlat) {
            mValue = m;
            mStep = step;
            return;
        }
        mDivisor = a > 0 ? a : -a;
        mQuotient = FloorDiv(m, mDivisor);
        mRemainder = m - mQuotient * mDivisor;
        mStepQuotient = FloorDiv(step, mDivisor);
        mStepRemainder = step - mStepQuotient * mDivisor;
    }

    void Limit(int64_t& lo, int64_t& hi) const
    {
        switch (mKind) {
        case kFirst: lo = std::max(lo, -mQuotient); break;
        case kLast: hi = std::min(hi, mQuotient); break;
        case kFlat:
            // Marks the row as empty. Limits from the other edges only raise lo or lower hi, so
            // they cannot make it non-empty again.
            if (mValue < 0) hi = lo - 1;
            break;
        }
    }

    void Step()
    {
        if (mKind == kFlat) {
            mValue += mStep;
            return;
        }
        mQuotient += mStepQuotient;
        mRemainder += mStepRemainder;
        // Both remainders are below the divisor, so their sum is below twice it and one
        // subtraction is enough. Continuing a = 3, m = -7 with a step of 4: the quotient goes from
        // -3 to -2, the remainder reaches 3 and carries, leaving -1 and 0, which matches m = -3.
        if (mRemainder >= mDivisor) {
            mRemainder -= mDivisor;
            ++mQuotient;
        }
    }

private:
    enum Kind : uint8_t { kFirst, kLast, kFlat };
    Kind mKind = kFlat;
    int64_t mDivisor = 1, mQuotient = 0, mRemainder = 0, mStepQuotient = 0, mStepRemainder = 0;
    int64_t mValue = 0, mStep = 0;
};

// A bound stage, resolved once per primitive.
struct StageSetup {
    const uint16_t* texels;
    // pitch counts texels, not bytes, because it is multiplied into an index of the uint16_t
    // array.
    int32_t width, height, pitch;
    int32_t maskW, maskH;  // width - 1 for powers of two, else -1 (wrap by modulo)
    RasterTexelFormat format;
    bool keyed;
    bool linear;
    uint16_t key;
    StageOp colourOp, alphaOp;
    StageArg colourArg1, colourArg2, alphaArg1, alphaArg2;
};

// Repeats the texture in both directions. With size 8 and mask 7, -1 & 7 gives 7; with size 6
// there is no mask, and -1 % 6 = -1 is lifted to 5.
inline int32_t Wrap(int32_t i, int32_t size, int32_t mask)
{
    if (mask >= 0) return i & mask;
    int32_t m = i % size;
    return m < 0 ? m + size : m;
}

// Fetches the texel at (u, v) into out; false when it is the colour key.
[[gnu::always_inline]] inline bool Fetch(const StageSetup& s, float u, float v, Colour& out)
{
    if (!s.linear) {
        int32_t x = Wrap(FloorToInt(u * static_cast<float>(s.width)), s.width, s.maskW);
        int32_t y = Wrap(FloorToInt(v * static_cast<float>(s.height)), s.height, s.maskH);
        uint16_t t = s.texels[static_cast<size_t>(y) * s.pitch + x];
        // out is filled in even when the key matches. Span depends on this for stage 1, where it
        // replaces only the alpha and still combines the colours.
        out = Expand(t, s.format);
        return !(s.keyed && t == s.key);
    }
    // Texel centres lie at half-integers, hence the shift. With u = 0.5 and width 4, fx is 1.5, so
    // texels 1 and 2 are mixed with equal weight.
    float fx = u * static_cast<float>(s.width) - 0.5f;
    float fy = v * static_cast<float>(s.height) - 0.5f;
    int32_t ix = FloorToInt(fx), iy = FloorToInt(fy);
    float wx = fx - static_cast<float>(ix), wy = fy - static_cast<float>(iy);
    // When FloorToInt gave up and returned 0, the difference is NaN or far outside 0..1. Resetting
    // the weight keeps the mix within the range of real texel values.
    if (!(wx >= 0.0f && wx < 1.0f)) wx = 0.0f;
    if (!(wy >= 0.0f && wy < 1.0f)) wy = 0.0f;
    // The right and lower neighbours are wrapped on their own, so the last column blends with
    // column 0 and the last row with row 0.
    int32_t x0 = Wrap(ix, s.width, s.maskW), x1 = Wrap(ix + 1, s.width, s.maskW);
    int32_t y0 = Wrap(iy, s.height, s.maskH), y1 = Wrap(iy + 1, s.height, s.maskH);
    const uint16_t* r0 = s.texels + static_cast<size_t>(y0) * s.pitch;
    const uint16_t* r1 = s.texels + static_cast<size_t>(y1) * s.pitch;
    Colour c00 = Expand(r0[x0], s.format), c10 = Expand(r0[x1], s.format);
    Colour c01 = Expand(r1[x0], s.format), c11 = Expand(r1[x1], s.format);
    float w00 = (1.0f - wx) * (1.0f - wy), w10 = wx * (1.0f - wy);
    float w01 = (1.0f - wx) * wy, w11 = wx * wy;
    auto mix = [&](int32_t a, int32_t b, int32_t c, int32_t d) {
        float sum = static_cast<float>(a) * w00;
        sum = sum + static_cast<float>(b) * w10;
        sum = sum + static_cast<float>(c) * w01;
        sum = sum + static_cast<float>(d) * w11;
        return Clamp255(static_cast<int32_t>(sum + 0.5f));
    };
    out = {mix(c00.r, c10.r, c01.r, c11.r), mix(c00.g, c10.g, c01.g, c11.g),
           mix(c00.b, c10.b, c01.b, c11.b), mix(c00.a, c10.a, c01.a, c11.a)};
    // This path never tests the key; DrawTriangle leaves linear off whenever a stage is keyed.
    return true;
}

inline const Colour& Argument(StageArg arg, const Colour& texture, const Colour& diffuse, const Colour& current)
{
    return arg == StageArg::Texture ? texture : (arg == StageArg::Diffuse ? diffuse : current);
}

// One operation on the colour channels (alpha false) or the alpha channel.
template <bool Alpha>
inline void Operate(StageOp op, const Colour& a, const Colour& b, int32_t textureAlpha, int32_t diffuseAlpha,
                    Colour& out)
{
    // Runs one per-channel function on either the three colours or the alpha alone. The other
    // fields of out are left untouched, so Combine has to fill them in itself.
    auto apply = [&](auto f) {
        if constexpr (Alpha) {
            out.a = f(a.a, b.a);
        } else {
            out.r = f(a.r, b.r);
            out.g = f(a.g, b.g);
            out.b = f(a.b, b.b);
        }
    };
    switch (op) {
    case StageOp::Disable:
    case StageOp::SelectArg1: apply([](int32_t x, int32_t) { return x; }); break;
    case StageOp::Modulate: apply([](int32_t x, int32_t y) { return Div255(x * y); }); break;
    // 127 acts as the neutral value: 127 + 127 - 127 stays 127, 200 + 200 - 127 = 273 is clamped
    // to 255 and 50 + 50 - 127 = -27 to 0.
    case StageOp::AddSigned: apply([](int32_t x, int32_t y) { return Clamp255(x + y - 127); }); break;
    case StageOp::BlendTextureAlpha: {
        // The two weights add up to 255, so the result needs no clamp: x = 200, y = 100, t = 51
        // gives (10200 + 20400) / 255 = 120.
        const int32_t t = textureAlpha;
        apply([t](int32_t x, int32_t y) { return Div255(x * t + y * (255 - t)); });
        break;
    }
    case StageOp::BlendDiffuseAlpha: {
        const int32_t d = diffuseAlpha;
        apply([d](int32_t x, int32_t y) { return Div255(x * d + y * (255 - d)); });
        break;
    }
    }
}

inline void Combine(const StageSetup& s, const Colour& texture, const Colour& diffuse, Colour& current)
{
    Colour out;
    // The blend weights are passed separately from the arguments, so a blend by texture or diffuse
    // alpha uses that alpha whichever arguments the operation selects.
    Operate<false>(s.colourOp, Argument(s.colourArg1, texture, diffuse, current),
                   Argument(s.colourArg2, texture, diffuse, current), texture.a, diffuse.a, out);
    // A disabled alpha operation does not keep the previous alpha: the texture's alpha replaces
    // it.
    if (s.alphaOp == StageOp::Disable) {
        out.a = texture.a;
    } else {
        Operate<true>(s.alphaOp, Argument(s.alphaArg1, texture, diffuse, current),
                      Argument(s.alphaArg2, texture, diffuse, current), texture.a, diffuse.a, out);
    }
    // Assigned last because Argument may have returned a reference to current itself. Writing
    // channels into it earlier would feed the new colour into the alpha operation's weights or
    // arguments' object.
    current = out;
}

// Target pixel formats: load to 8-bit channels, store by truncation.
struct Fmt32 {
    using Pixel = uint32_t;
    static Colour Load(const uint8_t* p)
    {
        uint32_t v;
        // The pixel is copied through memcpy because p is a plain byte pointer, so no alignment is
        // required and no aliasing rule is broken.
        std::memcpy(&v, p, 4);
        return FromArgb(v);
    }
    static uint32_t Pack(const Colour& c)
    {
        // No channel is masked, so each must already be within 0..255; a larger value would spill
        // into its neighbour.
        return (uint32_t(c.a) << 24) | (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | uint32_t(c.b);
    }
    static void Put(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
};
struct Fmt565 {
    using Pixel = uint16_t;
    static Colour Load(const uint8_t* p)
    {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return Expand(v, RasterTexelFormat::Rgb565);
    }
    // Truncation undoes Expand exactly: five-bit 16 loads as 131, and 131 >> 3 is 16 again. A
    // pixel loaded and stored unchanged therefore keeps its bits. Alpha is dropped.
    static uint16_t Pack(const Colour& c) { return uint16_t(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3)); }
    static void Put(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }
};
struct Fmt555 {
    using Pixel = uint16_t;
    static Colour Load(const uint8_t* p)
    {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return Expand(v, RasterTexelFormat::Rgb555);
    }
    // The top bit is always left at 0, as the format has no alpha here.
    static uint16_t Pack(const Colour& c) { return uint16_t(((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3)); }
    static void Put(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }
};

template <class F>
inline Colour Blend(const Colour& s, const uint8_t* p)
{
    // Alpha is blended with the same weights as the colours. Source alpha 255 yields the source
    // exactly and 0 yields the destination, because Div255 is exact for multiples of 255.
    Colour d = F::Load(p);
    int32_t a = s.a, ia = 255 - s.a;
    return {Div255(s.r * a + d.r * ia), Div255(s.g * a + d.g * ia), Div255(s.b * a + d.b * ia),
            Div255(s.a * a + d.a * ia)};
}

// What one stage of 5:6:5 or 5:5:5 texels makes of each texel under one
// diffuse colour that does not change over the primitive: every operation
// then works channel by channel, the texture's alpha is 255 and the
// diffuse alpha fixed, so each channel of the result (packed for the
// target) depends only on the same channel of the texel.
struct TexelTable {
    uint64_t tag = 0;  // what it was made for; 0 for nothing
    // Six-bit green needs all 64 entries; red and blue are looked up with a five-bit index and use
    // the first 32. Entries are already packed for the target, in bits that do not overlap, so a
    // pixel is just the OR of its parts.
    uint32_t red[64], green[64], blue[64];
    uint32_t alpha;
    uint32_t redShift, greenMask;  // 11 and 63 for 5:6:5, 10 and 31 for 5:5:5
};

// Everything a table depends on, as one number that is never 0.
inline uint64_t TexelTableTag(const StageSetup& s, uint32_t argb, RasterTargetFormat target)
{
    // Formats and arguments get two bits each and operations four. An enumerator that outgrows its
    // field would give two different states the same tag and so the wrong table. Texture size,
    // address and key are absent because they do not change what a given texel value becomes.
    return uint64_t{argb} | uint64_t{static_cast<uint8_t>(s.format)} << 32 |
           uint64_t{static_cast<uint8_t>(target)} << 34 | uint64_t{static_cast<uint8_t>(s.colourOp)} << 36 |
           uint64_t{static_cast<uint8_t>(s.colourArg1)} << 40 | uint64_t{static_cast<uint8_t>(s.colourArg2)} << 42 |
           uint64_t{static_cast<uint8_t>(s.alphaOp)} << 44 | uint64_t{static_cast<uint8_t>(s.alphaArg1)} << 48 |
           uint64_t{static_cast<uint8_t>(s.alphaArg2)} << 50 | uint64_t{1} << 63;
}

// Fills the table by running the stage on texels whose three channels all
// hold the same number i: entry i of each channel is that channel's result.
template <class F>
void FillTexelTable(TexelTable& table, const StageSetup& s, uint32_t argb, uint64_t tag)
{
    const Colour diffuse = FromArgb(argb);
    const bool is565 = s.format == RasterTexelFormat::Rgb565;
    for (int32_t i = 0; i < 64; ++i) {
        // Indexes above 31 repeat the result for 31, as five-bit channels never reach them.
        const int32_t five = std::min(i, 31) * 255 / 31;
        const Colour texel{five, is565 ? i * 255 / 63 : five, five, 255};
        // The stage starts with current equal to the diffuse colour, just as in Span; the two must
        // agree or the shortcut would draw different pixels.
        Colour out = diffuse;
        Combine(s, texel, diffuse, out);
        table.red[i] = F::Pack({out.r, 0, 0, 0});
        table.green[i] = F::Pack({0, out.g, 0, 0});
        table.blue[i] = F::Pack({0, 0, out.b, 0});
        // With the texel's alpha always 255 and the diffuse fixed, the resulting alpha is the same
        // for every i, so one entry is enough.
        if (i == 0) table.alpha = F::Pack({0, 0, 0, out.a});
    }
    table.redShift = is565 ? 11 : 10;
    table.greenMask = is565 ? 63 : 31;
    table.tag = tag;
}

}  // namespace

// The texel tables made so far, by their tags' hash.
struct RasterTexelTables {
    static constexpr uint32_t kBits = 6;
    TexelTable entries[1u << kBits];
};

namespace {

const TexelTable& TexelTableFor(std::unique_ptr<RasterTexelTables>& tables, const StageSetup& stage, uint32_t argb,
                                RasterTargetFormat target)
{
    // Allocated on first use, so a rasteriser that never meets the shortcut does not pay for the
    // tables. New entries have tag 0, which no real tag equals.
    if (!tables) tables = std::make_unique<RasterTexelTables>();
    const uint64_t tag = TexelTableTag(stage, argb, target);
    // The top six bits of the product choose one of 64 slots, and each tag has just that one slot.
    // A colliding tag overwrites it, so the returned reference is good only until the next call;
    // DrawTriangle uses it within the same draw.
    TexelTable& table = tables->entries[(tag * 0x9E3779B97F4A7C15ull) >> (64 - RasterTexelTables::kBits)];
    if (table.tag != tag) {
        switch (target) {
        case RasterTargetFormat::Argb8888: FillTexelTable<Fmt32>(table, stage, argb, tag); break;
        case RasterTargetFormat::Rgb565: FillTexelTable<Fmt565>(table, stage, argb, tag); break;
        case RasterTargetFormat::Rgb555: FillTexelTable<Fmt555>(table, stage, argb, tag); break;
        }
    }
    return table;
}

// Interpolated attributes: diffuse r, g, b, a, then u0, v0, u1, v1.
constexpr int kAttrs = 8;

struct Primitive {
    bool blend;
    // Counts usable stages from stage 0 without gaps, 0 to 2; it also selects the Span instance.
    int stages;
    bool constantColour;
    Colour colour;
    StageSetup stage[2];
    const TexelTable* table = nullptr;  // the one-stage shortcut, when it applies
};

inline Colour DiffuseAt(const float* attr)
{
    // Interpolation can land slightly outside 0..255 at a triangle's rim, so each channel is
    // rounded and then clamped: 127.6 gives 128 and 255.7 gives 255.
    return {Clamp255(static_cast<int32_t>(attr[0] + 0.5f)), Clamp255(static_cast<int32_t>(attr[1] + 0.5f)),
            Clamp255(static_cast<int32_t>(attr[2] + 0.5f)), Clamp255(static_cast<int32_t>(attr[3] + 0.5f))};
}

// One span of one row, specialised by target format, blending and stage count.
template <class F, bool B, int S>
void Span(const Primitive& prim, uint8_t* row, int32_t x0, int32_t x1, float* attr, const float* step)
{
    // Both x0 and x1 are drawn. attr holds the values at x0 on entry and is advanced in place, so
    // the caller must set it again for every row.
    constexpr int bpp = sizeof(typename F::Pixel);
    uint8_t* p = row + static_cast<size_t>(x0) * bpp;
    if constexpr (S == 0) {
        if (prim.constantColour) {
            if constexpr (!B) {
                const typename F::Pixel v = F::Pack(prim.colour);
                for (int32_t x = x0; x <= x1; ++x, p += bpp) F::Put(p, v);
            } else {
                for (int32_t x = x0; x <= x1; ++x, p += bpp) F::Put(p, F::Pack(Blend<F>(prim.colour, p)));
            }
            return;
        }
    }
    if constexpr (S == 1 && !B) {
        if (prim.table != nullptr) {
            // Point-sampled power-of-two texels through the primitive's table:
            // the same texel and the same result as the steps below.
            const TexelTable& table = *prim.table;
            const StageSetup& s = prim.stage[0];
            const float width = static_cast<float>(s.width), height = static_cast<float>(s.height);
            for (int32_t x = x0; x <= x1; ++x, p += bpp) {
                // Masking stands in for Wrap and is right only for power-of-two sizes, where
                // neither mask is -1; DrawTriangle checks this before it sets the table.
                const int32_t tx = FloorToInt(attr[4] * width) & s.maskW;
                const int32_t ty = FloorToInt(attr[5] * height) & s.maskH;
                const uint32_t t = s.texels[static_cast<size_t>(ty) * s.pitch + tx];
                // A keyed texel skips only the store. For 5:6:5 the texel 0xF81F picks red[31],
                // green[0] and blue[31].
                if (!(s.keyed && t == s.key))
                    F::Put(p, static_cast<typename F::Pixel>(table.red[(t >> table.redShift) & 31] |
                                                              table.green[(t >> 5) & table.greenMask] |
                                                              table.blue[t & 31] | table.alpha));
                attr[4] += step[4];
                attr[5] += step[5];
            }
            return;
        }
    }
    for (int32_t x = x0; x <= x1; ++x, p += bpp) {
        Colour diffuse = prim.constantColour ? prim.colour : DiffuseAt(attr);
        // With no stages this is the final colour; otherwise it is what a stage 0 argument of
        // Current reads.
        Colour current = diffuse;
        bool write = true;
        if constexpr (S >= 1) {
            Colour t;
            if (Fetch(prim.stage[0], attr[4], attr[5], t)) {
                Combine(prim.stage[0], t, diffuse, current);
            } else {
                // A keyed texel in stage 0 discards the pixel altogether, unlike one in stage 1.
                write = false;
            }
            if constexpr (S == 2) {
                if (write) {
                    Colour t1;
                    // A keyed stage-1 texel counts as alpha 0.
                    if (!Fetch(prim.stage[1], attr[6], attr[7], t1)) t1.a = 0;
                    Combine(prim.stage[1], t1, diffuse, current);
                }
            }
        }
        // The attributes below still advance when nothing is written; otherwise the rest of the
        // row would be shifted.
        if (write) F::Put(p, F::Pack(B ? Blend<F>(current, p) : current));
        if (!prim.constantColour)
            for (int k = 0; k < 4; ++k) attr[k] += step[k];
        if constexpr (S >= 1) {
            attr[4] += step[4];
            attr[5] += step[5];
        }
        if constexpr (S == 2) {
            attr[6] += step[6];
            attr[7] += step[7];
        }
    }
}

using SpanFn = void (*)(const Primitive&, uint8_t*, int32_t, int32_t, float*, const float*);

template <class F>
SpanFn PickSpan(bool blend, int stages)
{
    // Turns the run-time choices into template arguments once per primitive, so they cost no
    // branches per pixel. stages must be 0, 1 or 2, as it indexes the table unchecked.
    static constexpr SpanFn table[2][3] = {{Span<F, false, 0>, Span<F, false, 1>, Span<F, false, 2>},
                                           {Span<F, true, 0>, Span<F, true, 1>, Span<F, true, 2>}};
    return table[blend ? 1 : 0][stages];
}

int64_t ToFixed(float f)
{
    if (!(f > -kMaxCoord)) f = -kMaxCoord;  // NaN lands here too; callers reject NaN first
    if (f > kMaxCoord) f = kMaxCoord;
    // Rounds to the nearest 1/256: 2.3 becomes floor(588.8 + 0.5) = 589. The sum is done in double
    // because a float near 2^28 cannot hold the added half.
    return static_cast<int64_t>(std::floor(static_cast<double>(f) * double(kSub) + 0.5));
}

}  // namespace

// These are defaulted below the definition of RasterTexelTables because the std::unique_ptr to it
// needs the complete type to delete it.
Raster3D::~Raster3D() = default;
Raster3D::Raster3D(Raster3D&&) noexcept = default;
Raster3D& Raster3D::operator=(Raster3D&&) noexcept = default;

Raster3D::Raster3D(const RasterTarget& target, int32_t originX, int32_t originY)
    : mTarget(target), mOriginX(static_cast<float>(originX)), mOriginY(static_cast<float>(originY))
{
    // The fixed-function defaults: stage 0 modulates its texture by the diffuse
    // colour and takes the texture's alpha; stage 1 is off.
    mStages[0].colourOp = StageOp::Modulate;
    mStages[0].alphaOp = StageOp::SelectArg1;
}

// Keeps only the pointer, so the texture must stay alive until the last draw that uses it. Null
// ends the stage chain here, and other stage numbers are ignored.
void Raster3D::SetTexture(int stage, const RasterTexture* texture)
{
    if (stage < 0 || stage > 1) return;
    mStages[stage].texture = texture;
}

// A colour operation of Disable ends the chain at this stage: disabling stage 0 gives plain
// diffuse triangles even when stage 1 is set up.
void Raster3D::SetColourOp(int stage, StageOp op, StageArg arg1, StageArg arg2)
{
    if (stage < 0 || stage > 1) return;
    mStages[stage].colourOp = op;
    mStages[stage].colourArg1 = arg1;
    mStages[stage].colourArg2 = arg2;
}

void Raster3D::SetAlphaOp(int stage, StageOp op, StageArg arg1, StageArg arg2)
{
    if (stage < 0 || stage > 1) return;
    mStages[stage].alphaOp = op;
    mStages[stage].alphaArg1 = arg1;
    mStages[stage].alphaArg2 = arg2;
}

// A linear filter has no effect while the stage is colour-keyed; DrawTriangle then samples single
// texels.
void Raster3D::SetFilter(int stage, TextureFilter filter)
{
    if (stage < 0 || stage > 1) return;
    mStages[stage].filter = filter;
}

Raster3D::Point Raster3D::Map(const RasterVertex& v) const
{
    float halfW = static_cast<float>(mTarget.width) / 2.0f;
    float halfH = static_cast<float>(mTarget.height) / 2.0f;
    // Here coordinates are relative to the target's centre, with y still growing downwards: on a
    // 640-wide target x = 0 maps to 320. Otherwise the origin and 0.375 come off first, so x =
    // 110.375 with origin 100 maps to 330.
    if (mIdentityWorld) return {v.x + halfW, v.y + halfH};
    return {((v.x - mOriginX) - 0.375f) + halfW, ((v.y - mOriginY) - 0.375f) + halfH};
}

void Raster3D::DrawLineList(const RasterVertex* vertices, uint32_t count)
{
    if (!vertices) return;
    // A vertex left without a partner is ignored: 5 vertices draw two lines.
    for (uint32_t i = 0; i + 1 < count; i += 2) DrawLine(vertices[i], vertices[i + 1]);
}

void Raster3D::DrawTriangleList(const RasterVertex* vertices, uint32_t count)
{
    if (!vertices) return;
    for (uint32_t i = 0; i + 2 < count; i += 3) DrawTriangle(vertices[i], vertices[i + 1], vertices[i + 2]);
}

void Raster3D::DrawTriangleFan(const RasterVertex* vertices, uint32_t count)
{
    if (!vertices) return;
    // Five vertices draw (0,1,2), (0,2,3) and (0,3,4). Each triangle is culled by its own winding.
    for (uint32_t i = 1; i + 1 < count; ++i) DrawTriangle(vertices[0], vertices[i], vertices[i + 1]);
}

void Raster3D::Clear(uint32_t argb)
{
    if (!mTarget.pixels) return;
    Primitive prim{};
    prim.constantColour = true;
    prim.colour = FromArgb(argb);
    SpanFn span = nullptr;
    switch (mTarget.format) {
    case RasterTargetFormat::Argb8888: span = PickSpan<Fmt32>(false, 0); break;
    case RasterTargetFormat::Rgb565: span = PickSpan<Fmt565>(false, 0); break;
    case RasterTargetFormat::Rgb555: span = PickSpan<Fmt555>(false, 0); break;
    }
    float attr[kAttrs] = {}, step[kAttrs] = {};
    // Uses the stage-free, unblended span, so blend and texture state do not affect a clear. The
    // target's pitch counts bytes, unlike a texture's. A width of 0 makes the last column -1 and
    // draws nothing.
    for (uint32_t y = 0; y < mTarget.height; ++y)
        span(prim, mTarget.pixels + static_cast<size_t>(y) * mTarget.pitch, 0, int32_t(mTarget.width) - 1, attr, step);
}

void Raster3D::DrawLine(const RasterVertex& a, const RasterVertex& b)
{
    if (!mTarget.pixels || mTarget.width == 0 || mTarget.height == 0) return;
    Point pa = Map(a), pb = Map(b);
    if (std::isnan(pa.x) || std::isnan(pa.y) || std::isnan(pb.x) || std::isnan(pb.y)) return;
    auto round = [](float f) {
        if (f < -kMaxCoord) f = -kMaxCoord;
        if (f > kMaxCoord) f = kMaxCoord;
        // Pixel centres lie at whole coordinates, as for triangles, so 2.4 belongs to pixel 2 and
        // 2.5 to pixel 3.
        return static_cast<int32_t>(std::floor(f + 0.5f));
    };
    int32_t x0 = round(pa.x), y0 = round(pa.y), x1 = round(pb.x), y1 = round(pb.y);
    const int32_t w = static_cast<int32_t>(mTarget.width), h = static_cast<int32_t>(mTarget.height);
    // Drops only lines wholly beyond one side. Others are walked from end to end, with each pixel
    // tested against the target below.
    if ((x0 < 0 && x1 < 0) || (y0 < 0 && y1 < 0) || (x0 >= w && x1 >= w) || (y0 >= h && y1 >= h)) return;
    Colour c = FromArgb(a.argb);
    int32_t dx = x1 > x0 ? x1 - x0 : x0 - x1, dy = y1 > y0 ? y1 - y0 : y0 - y1;
    int32_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int32_t err = dx - dy;
    int32_t x = x0, y = y0;
    while (x != x1 || y != y1) {  // the last pixel is not drawn
        if (x >= 0 && y >= 0 && x < w && y < h) {
            uint8_t* p = mTarget.pixels + static_cast<size_t>(y) * mTarget.pitch;
            switch (mTarget.format) {
            case RasterTargetFormat::Argb8888: Fmt32::Put(p + x * 4, Fmt32::Pack(c)); break;
            case RasterTargetFormat::Rgb565: Fmt565::Put(p + x * 2, Fmt565::Pack(c)); break;
            case RasterTargetFormat::Rgb555: Fmt555::Put(p + x * 2, Fmt555::Pack(c)); break;
            }
        }
        // Both tests use the same e2, taken before err changes, which allows a diagonal step. From
        // (0,0) to (4,2), err starts at 2 and the pixels are (0,0), (1,0), (2,1) and (3,1).
        int32_t e2 = 2 * err;
        if (e2 > -dy) { err -= dy; x += sx; }
        if (e2 < dx) { err += dx; y += sy; }
    }
}

void Raster3D::DrawTriangle(const RasterVertex& va, const RasterVertex& vb, const RasterVertex& vc)
{
    if (!mTarget.pixels || mTarget.width == 0 || mTarget.height == 0) return;
    const RasterVertex* v[3] = {&va, &vb, &vc};
    int64_t X[3], Y[3];
    for (int i = 0; i < 3; ++i) {
        Point p = Map(*v[i]);
        if (std::isnan(p.x) || std::isnan(p.y)) return;
        X[i] = ToFixed(p.x);
        Y[i] = ToFixed(p.y);
    }
    // Screen-clockwise (y down) is front-facing; counter-clockwise and empty ones are culled.
    int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
    // Twice the area in subpixel units: (0,0), (1,0), (0,1) in pixels gives 65536, and swapping
    // the last two gives -65536. Being positive also puts the inside on the non-negative side of
    // all three edges, as the bounds below assume.
    if (area <= 0) return;

    // Rows and columns of pixel centres the triangle can reach, clipped to the target.
    int64_t minX = std::min({X[0], X[1], X[2]}), maxX = std::max({X[0], X[1], X[2]});
    int64_t minY = std::min({Y[0], Y[1], Y[2]}), maxY = std::max({Y[0], Y[1], Y[2]});
    // The first row is a ceiling and the last a floor: minY = 576, or 2.25 pixels, gives
    // -FloorDiv(-576, 256) = 3, the first centre at or below it.
    int64_t rowFirst = std::max<int64_t>(0, -FloorDiv(-minY, kSub));
    int64_t rowLast = std::min<int64_t>(int64_t(mTarget.height) - 1, FloorDiv(maxY, kSub));
    int64_t colFirst = std::max<int64_t>(0, -FloorDiv(-minX, kSub));
    int64_t colLast = std::min<int64_t>(int64_t(mTarget.width) - 1, FloorDiv(maxX, kSub));
    if (rowFirst > rowLast || colFirst > colLast) return;

    // States resolved once for the primitive.
    Primitive prim;
    // Blending happens only for this one pair of factors; with any other pair pixels are stored
    // unblended.
    prim.blend = mBlendEnable && mSrcBlend == BlendFactor::SrcAlpha && mDstBlend == BlendFactor::InvSrcAlpha;
    prim.stages = 0;
    // Stops at the first unusable stage, so stage 1 never runs without stage 0.
    for (int s = 0; s < 2; ++s) {
        const Stage& st = mStages[s];
        const RasterTexture* t = st.texture;
        if (!t || !t->texels || t->width == 0 || t->height == 0 || t->pitch < t->width ||
            st.colourOp == StageOp::Disable || t->width > 0x8000 || t->height > 0x8000)
            break;
        StageSetup& ss = prim.stage[s];
        ss.texels = t->texels;
        ss.width = int32_t(t->width);
        ss.height = int32_t(t->height);
        ss.pitch = int32_t(t->pitch);
        // Width 8 has 8 & 7 = 0 and gets mask 7; width 6 has 6 & 5 = 4 and gets -1.
        ss.maskW = (t->width & (t->width - 1)) == 0 ? ss.width - 1 : -1;
        ss.maskH = (t->height & (t->height - 1)) == 0 ? ss.height - 1 : -1;
        ss.format = t->format;
        ss.keyed = mColourKeyEnable && t->hasKey;
        // The key is compared with a raw texel, which a mix of four no longer has, so keying
        // overrides filtering.
        ss.linear = st.filter == TextureFilter::Linear && !ss.keyed;
        ss.key = t->key;
        ss.colourOp = st.colourOp;
        ss.alphaOp = st.alphaOp;
        ss.colourArg1 = st.colourArg1;
        ss.colourArg2 = st.colourArg2;
        ss.alphaArg1 = st.alphaArg1;
        ss.alphaArg2 = st.alphaArg2;
        prim.stages = s + 1;
    }
    prim.constantColour = va.argb == vb.argb && va.argb == vc.argb;
    prim.colour = FromArgb(va.argb);
    const StageSetup& first = prim.stage[0];
    // The table holds only when a pixel depends on one texel and a fixed diffuse colour, not on
    // the target's old content. Argb4444 is left out because its alpha varies per texel.
    if (prim.stages == 1 && !prim.blend && prim.constantColour && !first.linear && first.maskW >= 0 &&
        first.maskH >= 0 &&
        (first.format == RasterTexelFormat::Rgb565 || first.format == RasterTexelFormat::Rgb555))
        prim.table = &TexelTableFor(mTables, first, va.argb, mTarget.format);

    // Attribute planes in float32 over the snapped positions.
    float fx[3], fy[3];
    for (int i = 0; i < 3; ++i) {
        fx[i] = static_cast<float>(static_cast<double>(X[i]) / double(kSub));
        fy[i] = static_cast<float>(static_cast<double>(Y[i]) / double(kSub));
    }
    float e1x = fx[1] - fx[0], e1y = fy[1] - fy[0], e2x = fx[2] - fx[0], e2y = fy[2] - fy[0];
    float farea = e1x * e2y - e2x * e1y;
    // Only the attributes the span reads: the colour unless it is constant,
    // and the coordinates of the stages in use.
    const int firstAttr = prim.constantColour ? 4 : 0;
    const int endAttr = 4 + 2 * prim.stages;
    float base[kAttrs] = {}, ddx[kAttrs] = {}, ddy[kAttrs] = {};
    for (int k = firstAttr; k < endAttr; ++k) {
        float f[3];
        for (int i = 0; i < 3; ++i) {
            const RasterVertex& w = *v[i];
            switch (k) {
            case 0: f[i] = float((w.argb >> 16) & 0xFF); break;
            case 1: f[i] = float((w.argb >> 8) & 0xFF); break;
            case 2: f[i] = float(w.argb & 0xFF); break;
            case 3: f[i] = float(w.argb >> 24); break;
            case 4: f[i] = w.u0; break;
            case 5: f[i] = w.v0; break;
            case 6: f[i] = w.u1; break;
            default: f[i] = w.v1; break;
            }
        }
        float d1 = f[1] - f[0], d2 = f[2] - f[0];
        if (d1 == 0.0f && d2 == 0.0f) {  // constant: kept exact
            ddx[k] = 0.0f;
            ddy[k] = 0.0f;
        } else {
            // Solves the plane through the three values. For corners (0,0), (4,0), (0,4) with
            // values 0, 8, 0, farea is 16, ddx is 8 * 4 / 16 = 2 and ddy is 0.
            ddx[k] = (d1 * e2y - d2 * e1y) / farea;
            ddy[k] = (d2 * e1x - d1 * e2x) / farea;
        }
        base[k] = f[0];
    }

    SpanFn span = nullptr;
    switch (mTarget.format) {
    case RasterTargetFormat::Argb8888: span = PickSpan<Fmt32>(prim.blend, prim.stages); break;
    case RasterTargetFormat::Rgb565: span = PickSpan<Fmt565>(prim.blend, prim.stages); break;
    case RasterTargetFormat::Rgb555: span = PickSpan<Fmt555>(prim.blend, prim.stages); break;
    }

    // Edge e runs from vertex e to e + 1; a centre exactly on a top or left
    // edge is inside, on any other edge outside. Column i of row j is inside
    // edge e where A i + c(j) >= bias, c growing by DX kSub a row: each edge
    // bounds the row's span by a quotient stepped from row to row.
    EdgeBound bound[3];
    for (int e = 0; e < 3; ++e) {
        int n = (e + 1) % 3;
        int64_t dx = X[n] - X[e], dy = Y[n] - Y[e];
        // Triangles sharing an edge walk it in opposite directions, so exactly one of them sees it
        // as top or left and draws the centres on it.
        bool topLeft = (dy == 0 && dx > 0) || dy < 0;
        // The edge values are integers, so asking for at least 1 is the same as asking for more
        // than 0.
        const int64_t bias = topLeft ? 0 : 1;
        const int64_t a = -dy * kSub;  // change per pixel step in x
        // c is the edge's value at column 0 of the first row, and a is what one column to the
        // right adds, both in squared subpixel units.
        const int64_t c = dx * (rowFirst * kSub - Y[e]) + dy * X[e];
        bound[e].Start(a, c - bias, dx * kSub);
    }
    float attr[kAttrs] = {};
    for (int64_t j = rowFirst; j <= rowLast; ++j) {
        int64_t lo = colFirst, hi = colLast;
        for (int e = 0; e < 3; ++e) {
            bound[e].Limit(lo, hi);
            bound[e].Step();
        }
        // Skipped only after all three bounds have been stepped; leaving the row sooner would put
        // them one row behind.
        if (lo > hi) continue;
        float px = static_cast<float>(lo) - fx[0], py = static_cast<float>(j) - fy[0];
        // Computed afresh from the first vertex for each row, so rounding errors from the
        // per-pixel steps build up only along one span.
        for (int k = firstAttr; k < endAttr; ++k) attr[k] = base[k] + ddx[k] * px + ddy[k] * py;
        uint8_t* row = mTarget.pixels + static_cast<size_t>(j) * mTarget.pitch;
        span(prim, row, int32_t(lo), int32_t(hi), attr, ddx);
    }
}

}  // namespace plat
