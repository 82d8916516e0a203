// Row loops of the memory blitter: one template instance per pixel size,
// keying and column mapping, so the inner loops carry no mode tests.

#include <cstring>
#include <vector>

#include "platform/surfaces/surface_data.h"

namespace plat {
namespace {

template <uint32_t N>
struct Pixel;

// The primary template has no body, so a pixel size without a specialisation below stops the build
// instead of picking a wrong access.
template <>
struct Pixel<1> {
    using Value = uint8_t;
    static Value Load(const uint8_t* p) { return *p; }
    static void Store(uint8_t* p, Value v) { *p = v; }
};

template <>
struct Pixel<2> {
    using Value = uint16_t;
    static Value Load(const uint8_t* p)
    {
        // Copying the bytes lets p have any alignment and keeps the access clear of the aliasing
        // rules; the value comes out in the host's byte order.
        Value v;
        std::memcpy(&v, p, 2);
        return v;
    }
    static void Store(uint8_t* p, Value v) { std::memcpy(p, &v, 2); }
};

template <>
struct Pixel<3> {
    using Value = uint32_t;
    // Bytes 0x11, 0x22, 0x33 load as 0x332211. Bits 24 to 31 are always zero, so a key with one of
    // those bits set matches no three-byte pixel.
    static Value Load(const uint8_t* p) { return p[0] | (p[1] << 8) | (static_cast<uint32_t>(p[2]) << 16); }
    static void Store(uint8_t* p, Value v)
    {
        // Exactly three bytes are written; a four-byte store would spill into the next pixel.
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v >> 16);
    }
};

template <>
struct Pixel<4> {
    using Value = uint32_t;
    static Value Load(const uint8_t* p)
    {
        Value v;
        std::memcpy(&v, p, 4);
        return v;
    }
    static void Store(uint8_t* p, Value v) { std::memcpy(p, &v, 4); }
};

// Pixel words that may alias the byte rows they live in.
typedef uint16_t __attribute__((may_alias)) Word16;
typedef uint32_t __attribute__((may_alias)) Word32;

// Whole words: a select rather than a branch (the key pattern is data), in
// blocks of a fixed count so the compiler turns each block into vector code.
template <class W>
void KeyedWords(W* __restrict d, const W* __restrict s, int32_t width, W key)
{
    constexpr int32_t kBlock = 16;
    int32_t x = 0;
    // Width 37 runs two blocks, at x = 0 and 16, and leaves columns 32 to 36 to the loop below; a
    // width under 16 goes there whole.
    for (; x + kBlock <= width; x += kBlock) {
        for (int32_t i = 0; i < kBlock; ++i) {
            const W v = s[x + i];
            // On a key match the destination word is written back unchanged, so every word of the
            // row is stored. __restrict requires that the two rows do not overlap.
            d[x + i] = v == key ? d[x + i] : v;
        }
    }
    for (; x < width; ++x) {
        const W v = s[x];
        d[x] = v == key ? d[x] : v;
    }
}

template <uint32_t N>
void KeyedRow(uint8_t* dst, const uint8_t* src, int32_t width, typename Pixel<N>::Value key)
{
    // Two- and four-byte pixels go through the word loops; the other sizes take the plain loop,
    // which skips the store on a key match instead of writing the old value back.
    if constexpr (N == 2) {
        KeyedWords<Word16>(reinterpret_cast<Word16*>(dst), reinterpret_cast<const Word16*>(src), width, key);
    } else if constexpr (N == 4) {
        KeyedWords<Word32>(reinterpret_cast<Word32*>(dst), reinterpret_cast<const Word32*>(src), width, key);
    } else {
        using P = Pixel<N>;
        for (int32_t x = 0; x < width; ++x) {
            const typename P::Value v = P::Load(src + static_cast<size_t>(x) * N);
            if (v != key)
                P::Store(dst + static_cast<size_t>(x) * N, v);
        }
    }
}

// Source row of destination row y.
inline int32_t SourceRow(const BlitJob& job, int32_t y, bool stretch)
{
    const int64_t rh = job.R.bottom - job.R.top;
    const int64_t sh = job.S.bottom - job.S.top;
    // Counted from R.top although the callers run y from C.top, so a smaller C leaves the source
    // row chosen for each remaining y unchanged. With rh 4 and sh 2, oy 0 to 3 gives 2/8, 6/8,
    // 10/8 and 14/8, that is rows 0, 0, 1, 1; for oy from 0 to rh - 1 the result stays within 0 to
    // sh - 1.
    const int64_t oy = y - job.R.top;
    // Nearest sample: the source pixel under the centre of the destination pixel.
    int64_t sy = stretch ? (2 * oy + 1) * sh / (2 * rh) : oy;
    // Mirroring follows scaling and keeps the same range: with sh 6, row 0 becomes 5 and row 5
    // becomes 0.
    if (job.mirrorY)
        sy = sh - 1 - sy;
    return job.S.top + static_cast<int32_t>(sy);
}

// Columns mapped one by one (stretching or mirroring).
template <uint32_t N, bool Keyed>
void CopyMapped(const BlitJob& job, const int32_t* columns, bool stretch)
{
    using P = Pixel<N>;
    const int32_t width = job.C.right - job.C.left;
    // The cast drops key bits above a one- or two-byte pixel: key 0x1234 is compared as 0x34 when
    // N is 1.
    const typename P::Value key = static_cast<typename P::Value>(job.key);
    for (int32_t y = job.C.top; y < job.C.bottom; ++y) {
        // src is the start of the whole row, not of S.left, because the entries of columns already
        // include S.left.
        const uint8_t* src = job.srcBits + static_cast<size_t>(SourceRow(job, y, stretch)) * job.srcPitch;
        uint8_t* dst = job.dstBits + static_cast<size_t>(y) * job.dstPitch + static_cast<size_t>(job.C.left) * N;
        for (int32_t x = 0; x < width; ++x) {
            const typename P::Value v = P::Load(src + static_cast<size_t>(columns[x]) * N);
            if constexpr (Keyed) {
                uint8_t* d = dst + static_cast<size_t>(x) * N;
                P::Store(d, v == key ? P::Load(d) : v);
            } else {
                P::Store(dst + static_cast<size_t>(x) * N, v);
            }
        }
    }
}

// Columns one to one.
template <uint32_t N, bool Keyed>
void CopyStraight(const BlitJob& job)
{
    using P = Pixel<N>;
    const int32_t width = job.C.right - job.C.left;
    // With S.left 10, R.left 100 and C.left 104, copying starts at source column 14.
    const int32_t sx = job.S.left + (job.C.left - job.R.left);
    const typename P::Value key = static_cast<typename P::Value>(job.key);
    for (int32_t y = job.C.top; y < job.C.bottom; ++y) {
        // Rows are copied whole, so mirrorY needs no path of its own: SourceRow hands the rows out
        // in reverse.
        const uint8_t* src = job.srcBits + static_cast<size_t>(SourceRow(job, y, false)) * job.srcPitch +
                             static_cast<size_t>(sx) * N;
        uint8_t* dst = job.dstBits + static_cast<size_t>(y) * job.dstPitch + static_cast<size_t>(job.C.left) * N;
        if constexpr (Keyed) {
            KeyedRow<N>(dst, src, width, key);
        } else {
            std::memcpy(dst, src, static_cast<size_t>(width) * N);
        }
    }
}

template <uint32_t N>
void Copy(const BlitJob& job)
{
    // One flag serves both axes. If only the widths differ, the rows are scaled too, but with sh
    // equal to rh the formula gives oy back.
    const bool stretch =
        job.R.right - job.R.left != job.S.right - job.S.left || job.R.bottom - job.R.top != job.S.bottom - job.S.top;
    if (!stretch && !job.mirrorX) {
        if (job.keyed)
            CopyStraight<N, true>(job);
        else
            CopyStraight<N, false>(job);
        return;
    }
    // Reused between calls: no allocation per blit once it has grown.
    static thread_local std::vector<int32_t> columns;
    const int32_t width = job.C.right - job.C.left;
    // The vector grows but never shrinks, so entries past width may be left from an earlier blit;
    // CopyMapped reads only the first width.
    if (columns.size() < static_cast<size_t>(width))
        columns.resize(static_cast<size_t>(width));
    const int64_t rw = job.R.right - job.R.left;
    const int64_t sw = job.S.right - job.S.left;
    // The column mapping is the same for every row, so it is worked out once per blit. With rw 4,
    // sw 2, S.left 10 and C equal to R, the columns are 10, 10, 11, 11, or 11, 11, 10, 10 under
    // mirrorX.
    for (int32_t x = 0; x < width; ++x) {
        const int64_t ox = job.C.left + x - job.R.left;
        int64_t sx = stretch ? (2 * ox + 1) * sw / (2 * rw) : ox;
        if (job.mirrorX)
            sx = sw - 1 - sx;
        columns[static_cast<size_t>(x)] = job.S.left + static_cast<int32_t>(sx);
    }
    if (job.keyed)
        CopyMapped<N, true>(job, columns.data(), stretch);
    else
        CopyMapped<N, false>(job, columns.data(), stretch);
}

template <uint32_t N>
void Fill(uint8_t* bits, uint32_t pitch, const Rect& C, uint32_t value)
{
    using P = Pixel<N>;
    // C must hold at least one row: the row at C.top is written before the loop below tests
    // C.bottom.
    const int32_t width = C.right - C.left;
    // One row is built, the others copied from it.
    uint8_t* first = bits + static_cast<size_t>(C.top) * pitch + static_cast<size_t>(C.left) * N;
    for (int32_t x = 0; x < width; ++x)
        P::Store(first + static_cast<size_t>(x) * N, static_cast<typename P::Value>(value));
    for (int32_t y = C.top + 1; y < C.bottom; ++y)
        std::memcpy(bits + static_cast<size_t>(y) * pitch + static_cast<size_t>(C.left) * N, first,
                    static_cast<size_t>(width) * N);
}

}  // namespace

// The pixel size is tested once here, and Copy then picks keying and mapping once per blit. A size
// outside 1 to 4 copies nothing and reports nothing.
void RunBlit(const BlitJob& job)
{
    switch (job.bytesPerPixel) {
    case 1:
        Copy<1>(job);
        break;
    case 2:
        Copy<2>(job);
        break;
    case 3:
        Copy<3>(job);
        break;
    case 4:
        Copy<4>(job);
        break;
    default:
        break;
    }
}

// Only the low bytes of value that fit the pixel are stored: 0x12345678 fills two-byte pixels with
// 0x5678. Other pixel sizes leave the memory untouched.
void RunFill(uint8_t* bits, uint32_t pitch, uint32_t bytesPerPixel, const Rect& C, uint32_t value)
{
    switch (bytesPerPixel) {
    case 1:
        Fill<1>(bits, pitch, C, value);
        break;
    case 2:
        Fill<2>(bits, pitch, C, value);
        break;
    case 3:
        Fill<3>(bits, pitch, C, value);
        break;
    case 4:
        Fill<4>(bits, pitch, C, value);
        break;
    default:
        break;
    }
}

}  // namespace plat
