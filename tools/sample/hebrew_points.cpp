#include "tools/sample/hebrew_points.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/glyphs/code_point_face.h"
#include "platform/glyphs/glyphs.h"

namespace sample {

namespace {

constexpr uint32_t kHebrewCodePage = 1255;
constexpr uint32_t kShinDot = 0x05C1, kSinDot = 0x05C2;

// The face at the em whose capital H is as tall as the sheet's: the em
// the font code drew the sheet at, in whole pixels.
std::unique_ptr<plat::CodePointFace> FaceLikeSheet(const std::string& path, int32_t index, int32_t line,
                                                   int32_t capital)
{
    std::unique_ptr<plat::CodePointFace> best;
    int32_t bestMiss = 0;
    for (int32_t em = line; em >= line / 2 && em > 0; --em) {
        std::unique_ptr<plat::CodePointFace> face = plat::CodePointFace::Open(path, index, em);
        plat::CodePointGlyph h;
        if (face == nullptr || !face->Draw('H', h))
            continue;
        const int32_t miss = std::abs(h.ink.Height() - capital);
        if (best == nullptr || miss < bestMiss) {
            best = std::move(face);
            bestMiss = miss;
        }
    }
    return best;
}

}  // namespace

bool IsHebrewPoint(uint32_t c)
{
    // Of the points and marks, maqaf, paseq, sof pasuq and nun hafukha
    // stand on their own.
    return c >= 0x05B0 && c <= 0x05C7 && c != 0x05BE && c != 0x05C0 && c != 0x05C3 && c != 0x05C6;
}

void AddHebrewPoints(IndexSheet& sheet, const std::string& facePath, int32_t faceIndex, uint32_t codePage)
{
    if (codePage != kHebrewCodePage)
        return;
    const int32_t line = sheet.glyphs[0].bottom - sheet.glyphs[0].top;
    int32_t capitalTop = 0, baseline = 0;
    CapitalRows(sheet, &capitalTop, &baseline);
    const std::unique_ptr<plat::CodePointFace> face =
        FaceLikeSheet(facePath, faceIndex, line, baseline - capitalTop);
    if (face == nullptr)
        return;
    // A point is set over the middle of a letter of the commonest width,
    // the shin dot over its right end and the sin dot over its left.
    std::vector<int32_t> advances;
    for (uint32_t code = 0xE0; code <= 0xFA; ++code)
        if (plat::GlyphCodeToUnicode(uint8_t(code), codePage) != 0 && sheet.glyphs[code].advance > 0)
            advances.push_back(sheet.glyphs[code].advance);
    if (advances.empty())
        return;
    std::nth_element(advances.begin(), advances.begin() + ptrdiff_t(advances.size() / 2), advances.end());
    const int32_t cell = advances[advances.size() / 2];

    struct Point {
        uint8_t code;
        plat::CodePointGlyph glyph;
    };
    std::vector<Point> points;
    for (uint32_t code = 0x80; code < 0x100; ++code) {
        const uint32_t c = plat::GlyphCodeToUnicode(uint8_t(code), codePage);
        const cKXGlyphRecord& g = sheet.glyphs[code];
        Point p{uint8_t(code), {}};
        if (IsHebrewPoint(c) && g.right == g.left && face->Draw(c, p.glyph) && p.glyph.ink.Width() > 0)
            points.push_back(std::move(p));
    }
    if (points.empty())
        return;
    const int32_t rowTop = AddSheetRow(sheet, int32_t(points.size()) * cell);
    int32_t x = 0;
    for (const Point& p : points) {
        const plat::GlyphCell& ink = p.glyph.ink;
        const int32_t room = std::max(0, cell - 1 - ink.Width());
        const uint32_t c = plat::GlyphCodeToUnicode(p.code, codePage);
        const int32_t left = x + (c == kShinDot ? room : c == kSinDot ? 1 : (room + 1) / 2);
        // Its rows inside the line, whose last row stays blank.
        const int32_t top = std::clamp(baseline - p.glyph.top, 0, std::max(0, line - 1 - ink.Height()));
        for (int32_t r = 0; r < ink.Height() && top + r < line - 1; ++r)
            for (int32_t c = 0; c < ink.Width() && c < cell; ++c)
                if (ink.IsInked(c, r))
                    sheet.index[size_t(rowTop + top + r) * size_t(sheet.width) + size_t(left + c)] = 1;
        sheet.glyphs[p.code] = {x, rowTop, x + cell, rowTop + line, 0};
        x += cell;
    }
}

}  // namespace sample
