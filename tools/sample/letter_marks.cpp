#include "tools/sample/letter_marks.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/glyphs/glyphs.h"

namespace sample {

namespace {

// Ordered by letter.
const MarkedLetter kMarkedLetters[] = {
    {0x00C0, 0x0041, 0x0300}, {0x00C1, 0x0041, 0x0301}, {0x00C2, 0x0041, 0x0302}, {0x00C3, 0x0041, 0x0303},
    {0x00C4, 0x0041, 0x0308}, {0x00C5, 0x0041, 0x030A}, {0x00C7, 0x0043, 0x0327}, {0x00C8, 0x0045, 0x0300},
    {0x00C9, 0x0045, 0x0301}, {0x00CA, 0x0045, 0x0302}, {0x00CB, 0x0045, 0x0308}, {0x00CC, 0x0049, 0x0300},
    {0x00CD, 0x0049, 0x0301}, {0x00CE, 0x0049, 0x0302}, {0x00CF, 0x0049, 0x0308}, {0x00D1, 0x004E, 0x0303},
    {0x00D2, 0x004F, 0x0300}, {0x00D3, 0x004F, 0x0301}, {0x00D4, 0x004F, 0x0302}, {0x00D5, 0x004F, 0x0303},
    {0x00D6, 0x004F, 0x0308}, {0x00D9, 0x0055, 0x0300}, {0x00DA, 0x0055, 0x0301}, {0x00DB, 0x0055, 0x0302},
    {0x00DC, 0x0055, 0x0308}, {0x00DD, 0x0059, 0x0301}, {0x00E0, 0x0061, 0x0300}, {0x00E1, 0x0061, 0x0301},
    {0x00E2, 0x0061, 0x0302}, {0x00E3, 0x0061, 0x0303}, {0x00E4, 0x0061, 0x0308}, {0x00E5, 0x0061, 0x030A},
    {0x00E7, 0x0063, 0x0327}, {0x00E8, 0x0065, 0x0300}, {0x00E9, 0x0065, 0x0301}, {0x00EA, 0x0065, 0x0302},
    {0x00EB, 0x0065, 0x0308}, {0x00EC, 0x0069, 0x0300}, {0x00ED, 0x0069, 0x0301}, {0x00EE, 0x0069, 0x0302},
    {0x00EF, 0x0069, 0x0308}, {0x00F1, 0x006E, 0x0303}, {0x00F2, 0x006F, 0x0300}, {0x00F3, 0x006F, 0x0301},
    {0x00F4, 0x006F, 0x0302}, {0x00F5, 0x006F, 0x0303}, {0x00F6, 0x006F, 0x0308}, {0x00F9, 0x0075, 0x0300},
    {0x00FA, 0x0075, 0x0301}, {0x00FB, 0x0075, 0x0302}, {0x00FC, 0x0075, 0x0308}, {0x00FD, 0x0079, 0x0301},
    {0x00FF, 0x0079, 0x0308}, {0x0102, 0x0041, 0x0306}, {0x0103, 0x0061, 0x0306}, {0x0104, 0x0041, 0x0328},
    {0x0105, 0x0061, 0x0328}, {0x0106, 0x0043, 0x0301}, {0x0107, 0x0063, 0x0301}, {0x010C, 0x0043, 0x030C},
    {0x010D, 0x0063, 0x030C}, {0x010E, 0x0044, 0x030C}, {0x010F, 0x0064, 0x030C}, {0x0118, 0x0045, 0x0328},
    {0x0119, 0x0065, 0x0328}, {0x011A, 0x0045, 0x030C}, {0x011B, 0x0065, 0x030C}, {0x0139, 0x004C, 0x0301},
    {0x013A, 0x006C, 0x0301}, {0x013D, 0x004C, 0x030C}, {0x013E, 0x006C, 0x030C}, {0x0143, 0x004E, 0x0301},
    {0x0144, 0x006E, 0x0301}, {0x0147, 0x004E, 0x030C}, {0x0148, 0x006E, 0x030C}, {0x0150, 0x004F, 0x030B},
    {0x0151, 0x006F, 0x030B}, {0x0154, 0x0052, 0x0301}, {0x0155, 0x0072, 0x0301}, {0x0158, 0x0052, 0x030C},
    {0x0159, 0x0072, 0x030C}, {0x015A, 0x0053, 0x0301}, {0x015B, 0x0073, 0x0301}, {0x015E, 0x0053, 0x0327},
    {0x015F, 0x0073, 0x0327}, {0x0160, 0x0053, 0x030C}, {0x0161, 0x0073, 0x030C}, {0x0162, 0x0054, 0x0327},
    {0x0163, 0x0074, 0x0327}, {0x0164, 0x0054, 0x030C}, {0x0165, 0x0074, 0x030C}, {0x016E, 0x0055, 0x030A},
    {0x016F, 0x0075, 0x030A}, {0x0170, 0x0055, 0x030B}, {0x0171, 0x0075, 0x030B}, {0x0178, 0x0059, 0x0308},
    {0x0179, 0x005A, 0x0301}, {0x017A, 0x007A, 0x0301}, {0x017B, 0x005A, 0x0307}, {0x017C, 0x007A, 0x0307},
    {0x017D, 0x005A, 0x030C}, {0x017E, 0x007A, 0x030C}, {0x0401, 0x0415, 0x0308}, {0x0403, 0x0413, 0x0301},
    {0x0407, 0x0406, 0x0308}, {0x040C, 0x041A, 0x0301}, {0x040E, 0x0423, 0x0306}, {0x0419, 0x0418, 0x0306},
    {0x0439, 0x0438, 0x0306}, {0x0451, 0x0435, 0x0308}, {0x0453, 0x0433, 0x0301}, {0x0457, 0x0456, 0x0308},
    {0x045C, 0x043A, 0x0301}, {0x045E, 0x0443, 0x0306},
};

struct Pixel {
    int32_t x, y;
    uint8_t value;
};

// The glyph's rows that hold its letter's body: the run of inked rows that
// ends with its lowest ink, so the dot of an i is left out (the base of í
// is the dotless letter). First and last row; false for a blank glyph.
bool BodyRows(const IndexSheet& sheet, const cKXGlyphRecord& g, int32_t* first, int32_t* last)
{
    const auto inkedRow = [&](int32_t y) {
        for (int32_t x = g.left; x < g.right; ++x)
            if (sheet.At(x, g.top + y) != 0)
                return true;
        return false;
    };
    int32_t y = g.bottom - g.top - 1;
    while (y >= 0 && !inkedRow(y))
        --y;
    if (y < 0)
        return false;
    *last = y;
    while (y > 0 && inkedRow(y - 1))
        --y;
    *first = y;
    return true;
}

enum class MarkPlace { kAbove, kBelow, kBeside };

// Cedilla and ogonek hang below their letters; a caron beside the
// ascender of d, t and l; every other mark sits above.
MarkPlace PlaceOf(const MarkedLetter& letter)
{
    if (letter.mark == 0x0327 || letter.mark == 0x0328)
        return MarkPlace::kBelow;
    if (letter.mark == 0x030C && (letter.base == 'd' || letter.base == 't' || letter.base == 'l' || letter.base == 'L'))
        return MarkPlace::kBeside;
    return MarkPlace::kAbove;
}

void SetMarkApart(IndexSheet& sheet, const cKXGlyphRecord& marked, const cKXGlyphRecord& base, MarkPlace place)
{
    if (place == MarkPlace::kBeside)
        return;
    int32_t top = 0, bottom = 0;
    if (!BodyRows(sheet, base, &top, &bottom))
        return;
    const int32_t width = marked.right - marked.left, height = marked.bottom - marked.top;
    const auto inked = [&](int32_t x, int32_t y) {
        return x >= 0 && y >= 0 && x < width && y < height && sheet.At(marked.left + x, marked.top + y) != 0;
    };
    const auto inBase = [&](int32_t x, int32_t y) {
        return x < base.right - base.left && sheet.At(base.left + x, base.top + y) != 0;
    };
    // The mark: the letter's ink on its side of the base's body. Below, the
    // letter's ink on the body's rows that its base lacks is where a mark
    // grows from the letter (an ogonek); above, it is only the letter drawn
    // a pixel otherwise than its base, as a composite glyph can be.
    const bool above = place == MarkPlace::kAbove;
    std::vector<uint8_t> part(size_t(width) * size_t(height), 0);  // 1 the mark, 2 beside the base
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            if (!inked(x, y))
                continue;
            if (above ? y < top : y > bottom)
                part[size_t(y) * size_t(width) + size_t(x)] = 1;
            else if (!above && y >= top && y <= bottom && !inBase(x, y))
                part[size_t(y) * size_t(width) + size_t(x)] = 2;
        }
    // A mark joined to its letter stays where the face put it.
    std::vector<std::pair<int32_t, int32_t>> todo;
    std::vector<uint8_t> seen(part.size(), 0);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (part[size_t(y) * size_t(width) + size_t(x)] == 1) {
                todo.push_back({x, y});
                seen[size_t(y) * size_t(width) + size_t(x)] = 1;
            }
    std::vector<Pixel> mark;
    while (!todo.empty()) {
        const auto [x, y] = todo.back();
        todo.pop_back();
        const uint8_t kind = part[size_t(y) * size_t(width) + size_t(x)];
        if (kind == 2)
            return;
        mark.push_back({x, y, sheet.At(marked.left + x, marked.top + y)});
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx) {
                const int32_t nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= width || ny >= height)
                    continue;
                const size_t at = size_t(ny) * size_t(width) + size_t(nx);
                if (part[at] != 0 && seen[at] == 0) {
                    seen[at] = 1;
                    todo.push_back({nx, ny});
                }
            }
    }
    if (mark.empty())
        return;
    const auto [low, high] = std::minmax_element(mark.begin(), mark.end(),
                                                 [](const Pixel& a, const Pixel& b) { return a.y < b.y; });
    // Rows to move by (up is negative), and whether the line has them: the
    // glyph's last row stays blank, between one line and the next.
    const int32_t lastRow = height - 2;
    const int32_t shift = above ? std::min(0, top - 2 - high->y) : std::max(0, bottom + 2 - low->y);
    if (shift == 0 || low->y + shift < 0 || high->y + shift > lastRow)
        return;
    const auto put = [&](int32_t x, int32_t y, uint8_t v) {
        sheet.index[size_t(marked.top + y) * size_t(sheet.width) + size_t(marked.left + x)] = v;
    };
    for (const Pixel& p : mark)
        put(p.x, p.y, 0);
    for (const Pixel& p : mark)
        put(p.x, p.y + shift, p.value);
}

}  // namespace

const MarkedLetter* FindMarkedLetter(uint32_t codePoint)
{
    const auto it = std::lower_bound(std::begin(kMarkedLetters), std::end(kMarkedLetters), codePoint,
                                     [](const MarkedLetter& l, uint32_t c) { return l.letter < c; });
    return it != std::end(kMarkedLetters) && it->letter == codePoint ? it : nullptr;
}

void SetMarksApart(IndexSheet& sheet, uint32_t codePage)
{
    for (uint32_t code = 0x80; code < 0x100; ++code) {
        const MarkedLetter* letter = FindMarkedLetter(plat::GlyphCodeToUnicode(uint8_t(code), codePage));
        if (letter == nullptr)
            continue;
        for (uint32_t base = 0x20; base < 0x100; ++base)
            if (plat::GlyphCodeToUnicode(uint8_t(base), codePage) == letter->base) {
                SetMarkApart(sheet, sheet.glyphs[code], sheet.glyphs[base], PlaceOf(*letter));
                break;
            }
    }
}

}  // namespace sample
