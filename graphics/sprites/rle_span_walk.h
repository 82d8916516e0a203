#pragma once
// The row-span walk that every sprite draw shares (graphics/sprites/rle_draw.cpp,
// graphics/sprites/rle_weighted.cpp); not for other callers.
//
// A draw fixes its layout once (source columns, rows, zoom, the odd-size
// extras, the destination origin), then walks the source rows: each row's
// stored span is cut to the source columns and handed to a kernel that is a
// template on the zoom, the rows it writes, whether the span needs the key
// test, and the operation that turns a pixel into destination values.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "graphics/buffers/buffer.h"
#include "graphics/sprites/rle_draw.h"

namespace kxrle {

// A stored pixel: little-endian, possibly unaligned.
inline uint16_t LoadPixel(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    if constexpr (std::endian::native == std::endian::big)
        v = static_cast<uint16_t>((v >> 8) | (v << 8));
    return v;
}

// One row's stored span cut to the source columns [sx, sr).
struct cSpan {
    int32_t column = 0;  // first drawn pixel, in source pixels right of the destination origin
    int32_t imageX = 0;  // image column of the first drawn pixel
    uint32_t count = 0;  // drawn pixels, at least 1
    const uint8_t* pixels = nullptr;
    bool noKey = false;
    bool startsInside = false;  // the span starts at or right of sx
    bool endsInside = false;    // the span ends at or left of sr
};

// False when nothing of row y's span lies in [sx, sr). The block has been
// checked, so the span lies inside its pixel area.
inline bool ClipSpan(const cKXRLESpans& spans, uint32_t y, int32_t sx, int32_t sr, cSpan& out)
{
    const cKXRLERow row = KXReadRLERow(spans.block, y);
    const int64_t lead = row.lead;
    const int64_t count = row.count;
    const int64_t left = sx;
    const int64_t right = sr;
    if (!(left < lead + count && lead < right))
        return false;
    int64_t n;
    int64_t index;
    if (lead > left) {
        out.column = static_cast<int32_t>(lead - left);
        out.imageX = static_cast<int32_t>(lead);
        n = std::min(right - lead, count);
        index = row.first;
    } else {
        const int64_t skip = left - lead;
        out.column = 0;
        out.imageX = sx;
        n = std::min(right - left, count - skip);
        index = int64_t{row.first} + skip;
    }
    if (n <= 0)
        return false;
    out.count = static_cast<uint32_t>(n);
    out.pixels = spans.pixels + index * 2;
    out.noKey = row.noKey;
    out.startsInside = lead >= left;
    out.endsInside = lead + count <= right;
    return true;
}

// What a draw walks and where it writes.
struct cLayout {
    int32_t sx = 0;  // source columns [sx, sr)
    int32_t sr = 0;
    int32_t st = 0;    // first source row
    int32_t rows = 0;  // source rows walked
    int32_t zoom = 1;
    bool extraColumn = false;  // 2x, odd width: each span's last pixel once more
    bool extraRow = false;     // 2x, odd height: the last row once more, below the last pair
    int32_t left = 0;          // destination origin
    int32_t top = 0;
};

enum class eLayout { kRefuse, kNothing, kDraw };

inline bool InsideTarget(int64_t left, int64_t top, int64_t width, int64_t height, const cKXPixelRows16& target)
{
    return left >= 0 && top >= 0 && left + width <= target.width && top + height <= target.height;
}

// Unscaled: the common size of the two rectangles.
inline eLayout UnscaledLayout(const cKXRect& src, const cKXRect& dst, const cKXPixelRows16& target, cLayout& out)
{
    const int64_t width = std::min(int64_t{src.right} - src.left, int64_t{dst.right} - dst.left);
    const int64_t height = std::min(int64_t{src.bottom} - src.top, int64_t{dst.bottom} - dst.top);
    if (width <= 0 || height <= 0)
        return eLayout::kNothing;
    if (!InsideTarget(dst.left, dst.top, width, height, target))
        return eLayout::kRefuse;
    out = {};
    out.sx = src.left;
    out.sr = static_cast<int32_t>(src.left + width);
    out.st = src.top;
    out.rows = static_cast<int32_t>(height);
    out.left = dst.left;
    out.top = dst.top;
    return eLayout::kDraw;
}

// Zoomed: the destination width (less one when odd, with oddSizes) must be
// 2 or 4 times the source width; rows stop where the destination height
// runs out, so every write stays inside the destination rectangle.
inline eLayout ZoomLayout(const cKXRect& src, const cKXRect& dst, bool oddSizes, const cKXPixelRows16& target,
                          cLayout& out)
{
    int64_t width = int64_t{dst.right} - dst.left;
    int64_t height = int64_t{dst.bottom} - dst.top;
    const int64_t srcWidth = int64_t{src.right} - src.left;
    const int64_t srcHeight = int64_t{src.bottom} - src.top;
    if (width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0)
        return eLayout::kNothing;
    const bool oddWidth = oddSizes && (width & 1) != 0;
    const bool oddHeight = oddSizes && (height & 1) != 0;
    if (oddWidth)
        --width;
    if (oddHeight)
        --height;
    int32_t zoom;
    if (width == 2 * srcWidth)
        zoom = 2;
    else if (width == 4 * srcWidth)
        zoom = 4;
    else
        return eLayout::kNothing;
    const int64_t rows = std::min(srcHeight, height / zoom);
    if (rows <= 0)
        return eLayout::kNothing;
    out = {};
    out.extraColumn = zoom == 2 && oddWidth;
    out.extraRow = zoom == 2 && oddHeight;
    const int64_t columnsOut = zoom * srcWidth + (out.extraColumn ? 1 : 0);
    const int64_t rowsOut = zoom * rows + (out.extraRow ? 1 : 0);
    if (!InsideTarget(dst.left, dst.top, columnsOut, rowsOut, target))
        return eLayout::kRefuse;
    out.sx = src.left;
    out.sr = src.right;
    out.st = src.top;
    out.rows = static_cast<int32_t>(rows);
    out.zoom = zoom;
    out.left = dst.left;
    out.top = dst.top;
    return eLayout::kDraw;
}

// Writes one cut span: every pixel fills Z columns of Rows rows; with
// extraColumn the span's last pixel fills one more column. An Op gives
//   StartSpan(imageX, y)  at the span's first drawn pixel,
//   Skip()                for a transparent pixel,
//   Prepare(pixel)        a token for a drawn pixel,
//   Put(destination, token).
template <int Z, int Rows, bool Keyed, class Op>
inline void PutSpan(uint16_t* row, ptrdiff_t pitch, const cSpan& span, uint16_t key, bool extraColumn, Op& op)
{
    uint16_t* d = row + ptrdiff_t{span.column} * Z;
    const uint8_t* s = span.pixels;
    typename Op::Token last{};
    bool lastDrawn = false;
    for (uint32_t i = 0; i < span.count; ++i, s += 2, d += Z) {
        const uint16_t pixel = LoadPixel(s);
        if (Keyed && pixel == key) {
            op.Skip();
            lastDrawn = false;
            continue;
        }
        last = op.Prepare(pixel);
        lastDrawn = true;
        for (int r = 0; r < Rows; ++r) {
            for (int c = 0; c < Z; ++c)
                op.Put(d[r * pitch + c], last);
        }
    }
    if (extraColumn && lastDrawn) {
        for (int r = 0; r < Rows; ++r)
            op.Put(d[r * pitch], last);
    }
}

template <int Z, int Rows, class Op>
inline void PutRow(const cKXRLESpans& spans, int32_t y, const cLayout& layout, uint16_t* row, ptrdiff_t pitch,
                   bool keyed, uint16_t key, Op& op)
{
    // Rows outside the image are transparent.
    if (y < 0 || y >= int32_t{spans.header.height})
        return;
    cSpan span;
    if (!ClipSpan(spans, static_cast<uint32_t>(y), layout.sx, layout.sr, span))
        return;
    op.StartSpan(span.imageX, y);
    if (keyed && !span.noKey)
        PutSpan<Z, Rows, true>(row, pitch, span, key, layout.extraColumn, op);
    else
        PutSpan<Z, Rows, false>(row, pitch, span, key, layout.extraColumn, op);
}

// Walks every source row of the layout into the target.
template <class Op>
void WalkRows(const cKXRLESpans& spans, const cLayout& layout, const cKXPixelRows16& target, bool keyed, uint16_t key,
              Op& op)
{
    const ptrdiff_t pitch = target.pitch / 2;
    uint16_t* row = reinterpret_cast<uint16_t*>(target.bits + size_t(layout.top) * target.pitch) + layout.left;
    switch (layout.zoom) {
    case 1:
        for (int32_t k = 0; k < layout.rows; ++k, row += pitch)
            PutRow<1, 1>(spans, layout.st + k, layout, row, pitch, keyed, key, op);
        break;
    case 2:
        for (int32_t k = 0; k < layout.rows; ++k, row += 2 * pitch)
            PutRow<2, 2>(spans, layout.st + k, layout, row, pitch, keyed, key, op);
        // The row below the last pair, at the same columns as the pairs.
        if (layout.extraRow)
            PutRow<2, 1>(spans, layout.st + layout.rows - 1, layout, row, pitch, keyed, key, op);
        break;
    case 4:
        for (int32_t k = 0; k < layout.rows; ++k, row += 4 * pitch)
            PutRow<4, 4>(spans, layout.st + k, layout, row, pitch, keyed, key, op);
        break;
    default:
        break;
    }
}

// Clips a zoom's rectangles through the target's stretch clipper. With
// lowerRow the destination is clipped one row shorter, so that a 1:2 row
// ratio survives the clip, and the row is given back when the clip kept
// the shortened bottom, the clip rectangle (if any) holds the row, and the
// row lies inside the target.
inline bool ClipZoomRects(cKXBuffer* target, cKXRect& src, cKXRect& dst, const cKXRect* clip, bool lowerRow)
{
    const int32_t bottom = dst.bottom;
    const bool lowered = lowerRow && bottom != INT32_MIN;
    if (lowered)
        dst.bottom = bottom - 1;
    if (!target->ClipStretchRects(target, &src, &dst, clip, nullptr, nullptr))
        return false;
    if (lowered && dst.bottom == bottom - 1 && (clip == nullptr || (clip->top <= bottom && bottom <= clip->bottom)) &&
        int64_t{bottom} <= int64_t{target->GetHeight()})
        dst.bottom = bottom;
    return true;
}

// Copies the pixel into every destination pixel of its block.
struct cCopyOp {
    using Token = uint16_t;
    void StartSpan(int32_t, int32_t) {}
    void Skip() {}
    Token Prepare(uint16_t pixel) const { return pixel; }
    void Put(uint16_t& destination, Token token) const { destination = token; }
};

}  // namespace kxrle
