/*
 * Renders one glyph slot in one bit and puts back the small contours that the mono rasteriser
 * drops. While the slot still holds its outline, each outer contour is rendered alone in grey, and
 * its strongest pixel and well-covered pixels go into the scratch. FT_Render_Glyph then turns the
 * slot into a mono bitmap, which the recorded pixels are tested against. The box grows around each
 * lost mark, and the bits are either copied whole or redrawn into the larger box. The grey pass
 * has to come first because the mono render replaces the slot's outline form.
 */
#include "platform/glyphs/mono_render.h"

#include FT_OUTLINE_H

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace plat {

namespace {

// Twice the signed area of a contour's polygon of points, control points
// included: its sign tells which way it runs.
int64_t MonoContourArea(const FT_Vector* points, int32_t count)
{
    // Sums cross products in 64 bits. The square (0,0), (0,64), (64,64), (64,0) runs clockwise
    // with y up and gives -8192, twice its area of 4096 with a minus sign.
    int64_t area = 0;
    for (int32_t i = 0; i < count; ++i) {
        const FT_Vector& a = points[i];
        // The modulo joins the last point to the first, which closes the polygon; count must not
        // be 0, and the caller passes at least 3.
        const FT_Vector& b = points[(i + 1) % count];
        area += static_cast<int64_t>(a.x) * b.y - static_cast<int64_t>(b.x) * a.y;
    }
    return area;
}

// The index types differ between FreeType versions.
using MonoContourEnd = std::remove_pointer_t<decltype(FT_Outline::contours)>;
using MonoPointCount = decltype(FT_Outline::n_points);

// A coverage of at least this (of 255) on an inked pixel shows a contour.
constexpr uint8_t kShownCoverage = 128;

}  // namespace

// False comes only from a failed mono render, and out is then empty. A contour whose grey render
// fails merely gets no mark, so the picture stays as FreeType drew it there.
bool RenderMonoKeepingMarks(FT_Library library, FT_GlyphSlot slot, MonoGlyphPicture& out, MonoRenderScratch& scratch)
{
    out.left = out.top = out.width = out.rows = 0;
    out.stride = 0;
    out.bits.clear();
    // Marks hold index ranges into wellCovered, so the two lists have to be emptied together.
    scratch.marks.clear();
    scratch.wellCovered.clear();

    // Outer contours the mono picture may lose, each with the pixel of its
    // greatest coverage and whether one of its well-covered pixels is inked
    // (found after the mono rendering).
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE && library != nullptr) {
        FT_Outline& outline = slot->outline;
        const FT_Orientation orientation = FT_Outline_Get_Orientation(&outline);
        int32_t start = 0;
        for (int32_t k = 0; k < outline.n_contours; ++k) {
            // FreeType stores the index of a contour's last point: with start 3 and end 10 the
            // contour has 8 points. Each path that skips a contour must still move start past end,
            // or the following contours would begin at the wrong point.
            const int32_t end = outline.contours[k];
            const int32_t count = end - start + 1;
            if (count < 3) {
                start = end + 1;
                continue;
            }
            const int64_t area = MonoContourArea(outline.points + start, count);
            // TrueType's outer contours run clockwise (a negative area), the
            // other convention's counter-clockwise; holes are left alone.
            const bool outer = orientation == FT_ORIENTATION_POSTSCRIPT ? area > 0 : area < 0;
            if (!outer) {
                start = end + 1;
                continue;
            }
            // The single-contour outline borrows the slot's points from start onwards, so its end
            // index is counted from 0 again.
            MonoContourEnd last = static_cast<MonoContourEnd>(count - 1);
            FT_Outline one{};
            one.n_contours = 1;
            one.n_points = static_cast<MonoPointCount>(count);
            one.points = outline.points + start;
            one.tags = outline.tags + start;
            one.contours = &last;
            one.flags = outline.flags;
            FT_BBox box;
            FT_Outline_Get_CBox(&one, &box);
            // Coordinates are in 1/64 pixel, and the box is widened to whole pixels. From xMin 70
            // and xMax 130 come x0 = 1 and x1 = 3, so w = 2; an xMin of -10 gives -1, not 0.
            const FT_Pos x0 = box.xMin >> 6;  // floor
            const FT_Pos y0 = box.yMin >> 6;
            const FT_Pos x1 = (box.xMax + 63) >> 6;
            const FT_Pos y1 = (box.yMax + 63) >> 6;
            const int32_t w = static_cast<int32_t>(x1 - x0);
            const int32_t h = static_cast<int32_t>(y1 - y0);
            // Bounds the grey buffer to 4096 * 4096 bytes. A contour skipped here gets no mark.
            if (w <= 0 || h <= 0 || w > 4096 || h > 4096) {
                start = end + 1;
                continue;
            }
            scratch.grey.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
            FT_Bitmap target{};
            target.rows = static_cast<unsigned>(h);
            target.width = static_cast<unsigned>(w);
            target.pitch = w;
            target.buffer = scratch.grey.data();
            target.num_grays = 256;
            target.pixel_mode = FT_PIXEL_MODE_GRAY;
            FT_Raster_Params params{};
            params.target = &target;
            params.source = &one;
            params.flags = FT_RASTER_FLAG_AA;
            // Moves the box's lower left corner to (0, 0), where the target bitmap begins. The
            // points belong to the slot, so the opposite shift below must run even when rendering
            // failed, or the mono picture would be drawn from displaced points.
            FT_Outline_Translate(&one, -x0 * 64, -y0 * 64);
            const FT_Error rendered = FT_Outline_Render(library, &one, &params);
            FT_Outline_Translate(&one, x0 * 64, y0 * 64);
            if (rendered == 0) {
                MonoMark mark;
                // Kept as indices, not pointers, because wellCovered may reallocate while it
                // grows; endShown is one past the last.
                mark.firstShown = scratch.wellCovered.size();
                uint8_t best = 0;
                for (int32_t r = 0; r < h; ++r)
                    for (int32_t c = 0; c < w; ++c) {
                        const uint8_t v = scratch.grey[static_cast<size_t>(r) * static_cast<size_t>(w) + c];
                        // Pixel (x, y): x from the origin rightwards, y the
                        // row below the baseline's y pixels up.
                        const int32_t x = static_cast<int32_t>(x0) + c;
                        const int32_t y = static_cast<int32_t>(y1) - 1 - r;
                        // Strictly greater, so among equal coverages the first one wins, scanning
                        // from the top row and from the left. A contour that covers nothing leaves
                        // best at 0 and adds no mark.
                        if (v > best) {
                            best = v;
                            mark.x = x;
                            mark.y = y;
                        }
                        if (v >= kShownCoverage)
                            scratch.wellCovered.push_back({x, y});
                    }
                mark.endShown = scratch.wellCovered.size();
                if (best > 0)
                    scratch.marks.push_back(mark);
            }
            start = end + 1;
        }
    }

    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0)
        return false;
    const FT_Bitmap& bitmap = slot->bitmap;
    int32_t left = slot->bitmap_left;
    int32_t top = slot->bitmap_top;
    // A bitmap in another pixel mode counts as 0 by 0, since its bytes do not hold one bit per
    // pixel.
    const int32_t monoWidth = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? static_cast<int32_t>(bitmap.width) : 0;
    const int32_t monoRows = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? static_cast<int32_t>(bitmap.rows) : 0;
    int32_t width = monoWidth;
    int32_t rows = monoRows;
    // Tests a pixel against FreeType's own bitmap. It uses the slot's left and top, not the local
    // copies, because those move as the box grows.
    const auto inkedInMono = [&](int32_t x, int32_t y) {
        const int32_t c = x - slot->bitmap_left;
        const int32_t r = slot->bitmap_top - 1 - y;
        if (c < 0 || r < 0 || c >= monoWidth || r >= monoRows)
            return false;
        // A negative pitch lists the rows bottom first.
        const int64_t offset = bitmap.pitch >= 0 ? static_cast<int64_t>(r) * bitmap.pitch
                                                 : static_cast<int64_t>(monoRows - 1 - r) * -bitmap.pitch;
        // Column 10 is in byte 1, shifted right by 5.
        return ((bitmap.buffer[offset + c / 8] >> (7 - c % 8)) & 1) != 0;
    };
    // The marks the mono picture shows nothing of; the box grows to hold them.
    size_t lost = 0;
    for (MonoMark& mark : scratch.marks) {
        bool shown = false;
        for (size_t i = mark.firstShown; i < mark.endShown && !shown; ++i)
            shown = inkedInMono(scratch.wellCovered[i].first, scratch.wellCovered[i].second);
        // The strongest pixel is tested as well because a thin mark may have no pixel reaching
        // kShownCoverage, which leaves its range empty.
        mark.lost = !shown && !inkedInMono(mark.x, mark.y);
        if (!mark.lost)
            continue;
        ++lost;
        // An empty box has no meaningful position, so it becomes this one pixel and is not
        // stretched from wherever it lay.
        if (width == 0 || rows == 0) {
            left = mark.x;
            top = mark.y + 1;
            width = rows = 1;
            continue;
        }
        // The right and bottom edges are taken before left and top move. A box with left 2, width
        // 5, top 7, rows 7 and a mark at (3, 9) keeps right 7 and bottom 0, then gets top 10 and
        // rows 10.
        const int32_t right = std::max(left + width, mark.x + 1);
        const int32_t bottom = std::min(top - rows, mark.y);  // y of the lowest row
        left = std::min(left, mark.x);
        top = std::max(top, mark.y + 1);
        width = right - left;
        rows = top - bottom;
    }

    out.left = left;
    out.top = top;
    out.width = width;
    out.rows = rows;
    out.stride = (static_cast<uint32_t>(width) + 7) / 8;
    out.bits.assign(static_cast<size_t>(out.stride) * static_cast<size_t>(rows), 0);
    if (width == 0 || rows == 0)
        return true;
    // With nothing lost the box is still FreeType's, so whole rows can be copied and only the row
    // order and stride may differ.
    if (lost == 0 && bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
        for (int32_t r = 0; r < rows; ++r) {
            // A negative pitch lists the rows bottom first.
            const int64_t offset = bitmap.pitch >= 0 ? static_cast<int64_t>(r) * bitmap.pitch
                                                     : static_cast<int64_t>(rows - 1 - r) * -bitmap.pitch;
            std::memcpy(out.bits.data() + static_cast<size_t>(r) * out.stride, bitmap.buffer + offset, out.stride);
        }
        return true;
    }
    // Inks relative to the grown box. Its left edge may have moved by a number of columns that is
    // not a multiple of 8, so the old rows cannot be copied as bytes.
    const auto ink = [&](int32_t x, int32_t y) {
        const int32_t c = x - left;
        const int32_t r = top - 1 - y;
        if (c >= 0 && r >= 0 && c < width && r < rows)
            out.bits[static_cast<size_t>(r) * out.stride + static_cast<uint32_t>(c) / 8] |=
                static_cast<uint8_t>(0x80 >> (c % 8));
    };
    for (int32_t r = 0; r < monoRows; ++r)
        for (int32_t c = 0; c < monoWidth; ++c) {
            const int32_t x = slot->bitmap_left + c;
            const int32_t y = slot->bitmap_top - 1 - r;
            if (inkedInMono(x, y))
                ink(x, y);
        }
    for (const MonoMark& mark : scratch.marks)
        if (mark.lost)
            ink(mark.x, mark.y);
    return true;
}

}  // namespace plat
