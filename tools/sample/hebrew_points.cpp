#include "tools/sample/hebrew_points.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/glyphs/code_point_face.h"
#include "platform/glyphs/glyphs.h"

namespace sample {

namespace {

constexpr uint32_t kHebrewCodePage = 1255;
constexpr uint32_t kShinDot = 0x05C1, kSinDot = 0x05C2;

// The points as a bitmap font draws them at the size of these lines: the
// face's own pictures come out a pixel or two each there, patah as qamats
// and hiriq as meteg. Rows top first; below the letter, or above it at the
// row the face gives; set in the middle of the letter, or at its left or
// right end.
struct PointPicture {
    uint32_t codePoint;
    bool below;
    int32_t align;  // -1 left, 0 middle, 1 right
    const char* rows[2];
};
constexpr PointPicture kPointPictures[] = {
    {0x05B0, true, 0, {".#.", ".#."}},        // sheva
    {0x05B1, true, 0, {"#.#.#", ".#..#"}},    // hataf segol
    {0x05B2, true, 0, {"###.#", "....#"}},    // hataf patah
    {0x05B3, true, 0, {"###.#", ".#..#"}},    // hataf qamats
    {0x05B4, true, 0, {".#.", "..."}},        // hiriq
    {0x05B5, true, 0, {"#.#", "..."}},        // tsere
    {0x05B6, true, 0, {"#.#", ".#."}},        // segol
    {0x05B7, true, 0, {"###", "..."}},        // patah
    {0x05B8, true, 0, {"###", ".#."}},        // qamats
    {0x05BB, true, 0, {"#..", ".#."}},        // qubuts
    {0x05BD, true, -1, {"#", "#"}},           // meteg
    {0x05B9, false, 0, {"#", nullptr}},       // holam
    {0x05BF, false, 0, {"###", nullptr}},     // rafe
    {kShinDot, false, 1, {"#", nullptr}},
    {kSinDot, false, -1, {"#", nullptr}},
};

const PointPicture* FindPointPicture(uint32_t c)
{
    for (const PointPicture& p : kPointPictures)
        if (p.codePoint == c)
            return &p;
    return nullptr;
}

// The picture's ink; its top row in the face's terms (rows above the
// baseline): right under the letter, or where the face sets the point.
plat::CodePointGlyph DrawPointPicture(const PointPicture& picture, int32_t faceTop)
{
    const int32_t rows = picture.rows[1] != nullptr ? 2 : 1;
    const int32_t width = int32_t(std::strlen(picture.rows[0]));
    plat::CodePointGlyph glyph;
    glyph.top = picture.below ? 0 : faceTop;
    glyph.ink = plat::GlyphCell(width, rows);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < width; ++c)
            if (picture.rows[r][c] == '#')
                glyph.ink.Ink(c, r);
    return glyph;
}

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
        if (!IsHebrewPoint(c) || g.right != g.left || !face->Draw(c, p.glyph) || p.glyph.ink.Width() == 0)
            continue;
        if (const PointPicture* picture = FindPointPicture(c))
            p.glyph = DrawPointPicture(*picture, p.glyph.top);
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
        const PointPicture* picture = FindPointPicture(c);
        const int32_t align = picture != nullptr ? picture->align : 0;
        const int32_t left = x + (align > 0 ? room : align < 0 ? 0 : (room + 1) / 2);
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
