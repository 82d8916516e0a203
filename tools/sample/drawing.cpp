/*
 * Paints shapes, control parts and letters into a Picture with integer arithmetic. The pixels go
 * through Picture::Put, directly or by way of Fill, so shapes that reach past the picture are
 * clipped there. Larger shapes build on smaller ones: IsoBlock on FillPolygon and its test
 * InsidePolygon, Plate on InRoundBox, and the shading on Mix. The functions keep no state between
 * calls, so later drawing simply covers earlier drawing.
 */
#include "tools/sample/drawing.h"

#include <algorithm>
#include <string>

namespace sample {

namespace {

uint32_t FaceOf(Look look)
{
    switch (look) {
    case Look::kDisabled: return kGrey;
    case Look::kPressed: return Rgb(96, 112, 214);
    case Look::kHover: return Rgb(150, 166, 255);
    // The normal look leaves the switch and shares the return below.
    case Look::kNormal: break;
    }
    return kFace;
}

// The letters' rows, a string a row; null for a letter the pictures do
// not use.
const char* const* LetterRows(char letter)
{
    struct Glyph {
        char letter;
        const char* rows[7];
    };
    static const Glyph kGlyphs[] = {
        {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
        {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
        {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
        {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
        {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
        {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
        {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
        {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
        {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
        {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
        {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
        {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
        {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
        {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
        {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
        {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
        {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
        {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
        {'i', {"..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."}},
    };
    for (const Glyph& g : kGlyphs)
        if (g.letter == letter)
            return g.rows;
    return nullptr;
}

}  // namespace

// Step 0 gives a and step = steps gives b; steps must not be 0, and a step outside that range can
// push a channel out of its 8 bits.
uint32_t Mix(uint32_t a, uint32_t b, int32_t step, int32_t steps)
{
    auto ch = [&](int shift) {
        // Signed, so that a falling channel works too. The division drops the fraction: from 49 to
        // 255, step 1 of 16 adds 206 / 16 = 12 and gives 61; the way back gives 243.
        const int32_t x = int32_t((a >> shift) & 255), y = int32_t((b >> shift) & 255);
        return uint32_t(x + (y - x) * step / steps);
    };
    return ch(16) << 16 | ch(8) << 8 | ch(0);
}

uint32_t InkOf(Look look)
{
    return look == Look::kDisabled ? kGreyDark : kDark;
}

void Bevel(Picture& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, Look look)
{
    // Pressed swaps the light and the shaded edges, which makes the box look sunk.
    const bool sunk = look == Look::kPressed;
    const uint32_t light = look == Look::kDisabled ? Rgb(200, 200, 200) : kLight;
    const uint32_t shade = look == Look::kDisabled ? kGreyDark : kDark;
    p.Fill(x0, y0, x1, y1, FaceOf(look));
    for (int32_t x = x0; x < x1; ++x) {
        p.Put(x, y0, kBlack);
        p.Put(x, y1 - 1, kBlack);
        p.Put(x, y0 + 1, sunk ? shade : light);
        p.Put(x, y1 - 2, sunk ? light : shade);
    }
    // Runs after the rows and settles the corners: the black sides cover the ends of the light and
    // shaded rows, and the inner corners take the colour of their column.
    for (int32_t y = y0; y < y1; ++y) {
        p.Put(x0, y, kBlack);
        p.Put(x1 - 1, y, kBlack);
        // Leaves the top and bottom border rows black.
        if (y > y0 && y < y1 - 1) {
            p.Put(x0 + 1, y, sunk ? shade : light);
            p.Put(x1 - 2, y, sunk ? light : shade);
        }
    }
}

void DrawArrow(Picture& p, int32_t x0, int32_t y0, int32_t w, int32_t h, Arrow arrow, uint32_t c)
{
    // The triangle's depth, a quarter of the shorter side but at least one pixel. In a 16 x 16 box
    // it is 4, and an upward arrow runs from its tip in row 6 to row 9, counted from y0.
    const int32_t half = std::max(1, std::min(w, h) / 4);
    const int32_t cx = x0 + w / 2, cy = y0 + h / 2;
    for (int32_t i = 0; i < half; ++i) {
        // Line i from the tip is 2 * i + 1 pixels wide.
        for (int32_t k = -i; k <= i; ++k) {
            switch (arrow) {
            case Arrow::kUp: p.Put(cx + k, cy - half / 2 + i, c); break;
            case Arrow::kDown: p.Put(cx + k, cy + half / 2 - i, c); break;
            case Arrow::kLeft: p.Put(cx - half / 2 + i, cy + k, c); break;
            case Arrow::kRight: p.Put(cx + half / 2 - i, cy + k, c); break;
            }
        }
    }
}

Picture ScrollBarFrames(void (*frame)(Picture& p, const ScrollFrame& f))
{
    constexpr int32_t side = kScrollFrameSide;
    Picture p(12 * side, side, kMagenta);
    for (int32_t bar = 0; bar < 2; ++bar) {
        const bool horizontal = bar == 0;
        const Arrow first = horizontal ? Arrow::kLeft : Arrow::kUp;
        const Arrow last = horizontal ? Arrow::kRight : Arrow::kDown;
        for (int32_t i = 0; i < 6; ++i) {
            const ScrollFrame::Part part =
                i == 2 ? ScrollFrame::kThumb : i == 3 ? ScrollFrame::kTrack : ScrollFrame::kArrow;
            const Look look = (i == 1 || i == 5) ? Look::kPressed : Look::kNormal;
            // Frame 3 of the vertical bar starts at column (6 + 3) * 16 = 144. Put clips to the
            // whole picture only, so the callback must keep within its own 16 columns. Thumb and
            // track frames also carry an arrow direction, which has no meaning for them.
            frame(p, {(bar * 6 + i) * side, part, horizontal, i < 2 ? first : last, look});
        }
    }
    return p;
}

bool InsidePolygon(const Points& poly, int32_t x, int32_t y)
{
    bool inside = false;
    // Doubled coordinates put pixel centres on odd numbers and corners on even ones, so a centre
    // never lies level with a corner and no tie needs deciding.
    const int64_t px = 2 * x + 1, py = 2 * y + 1;
    // j trails i and starts at the last corner, which closes the outline. An empty polygon never
    // enters the loop and contains nothing.
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const int64_t xi = 2 * poly[i].first, yi = 2 * poly[i].second;
        const int64_t xj = 2 * poly[j].first, yj = 2 * poly[j].second;
        // Left of the edge's crossing, with the comparison turned for an
        // edge that runs upwards.
        const int64_t left = (px - xi) * (yj - yi), right = (xj - xi) * (py - yi);
        // Only edges with ends above and below the centre's row count, so level edges drop out.
        // For a square from 0 to 4, pixel (3, 1) crosses the right edge alone and is inside; pixel
        // (4, 1) crosses none.
        if ((yi > py) != (yj > py) && (yj > yi ? left < right : left > right))
            inside = !inside;
    }
    return inside;
}

void FillPolygon(Picture& p, const Points& poly, uint32_t c)
{
    // The box starts inside out, so a polygon without corners draws nothing.
    int32_t x0 = p.width, y0 = p.height, x1 = 0, y1 = 0;
    for (const auto& [x, y] : poly) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    for (int32_t y = std::max(0, y0); y <= std::min(p.height - 1, y1); ++y)
        for (int32_t x = std::max(0, x0); x <= std::min(p.width - 1, x1); ++x)
            if (InsidePolygon(poly, x, y))
                p.Put(x, y, c);
}

void FillCircle(Picture& p, int32_t cx, int32_t cy, int32_t r, uint32_t c)
{
    for (int32_t y = cy - r; y <= cy + r; ++y)
        for (int32_t x = cx - r; x <= cx + r; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                p.Put(x, y, c);
}

bool InRoundBox(int32_t x, int32_t y, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t r)
{
    if (x < x0 || y < y0 || x >= x1 || y >= y1)
        return false;
    // The nearest point of the box shrunk by r; the pixel is in when it lies within r of it. With
    // a 10 x 10 box and r = 3, the corner (0, 0) is 18 > 9 and falls out, while (1, 1) is 8 and
    // stays. A box with pixels needs sides of at least 2 * r + 1, as std::clamp requires ordered
    // limits.
    const int32_t cx = std::clamp(x, x0 + r, x1 - 1 - r), cy = std::clamp(y, y0 + r, y1 - 1 - r);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

void Plate(Picture& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t r, int32_t rim, uint32_t rimColour,
           uint32_t faceTop, uint32_t faceBottom)
{
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            if (!InRoundBox(x, y, x0, y0, x1, y1, r))
                continue;
            // The inner radius shrinks with the rim, down to square corners when the rim is as
            // wide as the radius or wider.
            const bool face = InRoundBox(x, y, x0 + rim, y0 + rim, x1 - rim, y1 - rim, std::max(0, r - rim));
            p.Put(x, y, face ? Mix(faceTop, faceBottom, y - y0, y1 - y0) : rimColour);
        }
}

void Blueprint(Picture& p, uint32_t top, uint32_t bottom, int32_t step)
{
    for (int32_t y = 0; y < p.height; ++y)
        for (int32_t x = 0; x < p.width; ++x) {
            const uint32_t base = Mix(top, bottom, y, p.height);
            // Grid lines lie a fifth of the way towards kFace; step must not be 0.
            p.Put(x, y, (x % step == 0 || y % step == 0) ? Mix(base, kFace, 1, 5) : base);
        }
}

void IsoBlock(Picture& p, int32_t cx, int32_t cy, int32_t side, int32_t height, uint32_t colour)
{
    // Half the side up and down makes the top face twice as wide as it is high.
    const int32_t half = side / 2;
    FillPolygon(p, {{cx - side, cy}, {cx, cy + half}, {cx, cy + half + height}, {cx - side, cy + height}},
                Mix(colour, kBlack, 1, 4));
    FillPolygon(p, {{cx, cy + half}, {cx + side, cy}, {cx + side, cy + height}, {cx, cy + half + height}},
                Mix(colour, kBlack, 2, 4));
    FillPolygon(p, {{cx - side, cy}, {cx, cy - half}, {cx + side, cy}, {cx, cy + half}}, colour);
}

int32_t TextWidth(const char* text, int32_t scale)
{
    const int32_t n = int32_t(std::char_traits<char>::length(text));
    // Five dots and a blank per letter, without the last blank: two letters at scale 2 take 22
    // pixels.
    return n == 0 ? 0 : (6 * n - 1) * scale;
}

void Text(Picture& p, int32_t x0, int32_t y0, const char* text, int32_t scale, uint32_t c)
{
    for (; *text != '\0'; ++text, x0 += 6 * scale) {
        const char* const* rows = LetterRows(*text);
        // A character without a picture, such as a space, draws nothing but still takes its width.
        for (int32_t y = 0; rows != nullptr && y < 7; ++y)
            for (int32_t x = 0; x < 5; ++x)
                if (rows[y][x] == '#')
                    p.Fill(x0 + x * scale, y0 + y * scale, x0 + (x + 1) * scale, y0 + (y + 1) * scale, c);
    }
}

}  // namespace sample
