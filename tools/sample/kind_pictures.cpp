#include "tools/sample/kind_pictures.h"

#include <algorithm>

namespace sample {

namespace {

constexpr uint8_t kInkIndex = 1;
constexpr uint8_t kShadeIndex = 11;  // the ink ten sixteenths of the way to the background

// Colour-table indices, top row first; 0 is the key.
struct GlyphPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> index;

    GlyphPicture(int32_t w, int32_t h) : width(w), height(h), index(size_t(w) * size_t(h), 0) {}
    void Put(int32_t x, int32_t y, uint8_t v)
    {
        if (x >= 0 && y >= 0 && x < width && y < height)
            index[size_t(y) * size_t(width) + size_t(x)] = v;
    }
    void Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t v)
    {
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x)
                Put(x, y, v);
    }
    // A one-pixel outline of the rectangle, right and bottom exclusive.
    void Frame(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t v)
    {
        Fill(x0, y0, x1, y0 + 1, v);
        Fill(x0, y1 - 1, x1, y1, v);
        Fill(x0, y0, x0 + 1, y1, v);
        Fill(x1 - 1, y0, x1, y1, v);
    }
    // Another picture laid over this one at (x, y); its key pixels let this
    // one show.
    void Lay(const GlyphPicture& p, int32_t x, int32_t y)
    {
        for (int32_t py = 0; py < p.height; ++py)
            for (int32_t px = 0; px < p.width; ++px)
                if (uint8_t v = p.index[size_t(py) * size_t(p.width) + size_t(px)])
                    Put(x + px, y + py, v);
    }
};

// Each picture is s rows tall (the font's capitals and one row more) and
// as wide as it needs.

// A folder: a tab at the top left over a shaded body, wider than tall.
GlyphPicture FolderPicture(int32_t s)
{
    GlyphPicture p(s + s / 3, s);
    const int32_t tab = std::max(2, s / 4);
    const int32_t tabWidth = p.width * 2 / 5;
    p.Fill(1, 1, tabWidth, tab, kShadeIndex);
    p.Frame(0, 0, tabWidth + 1, tab + 1, kInkIndex);
    p.Fill(1, tab + 1, p.width - 1, s - 1, kShadeIndex);
    p.Frame(0, tab, p.width, s, kInkIndex);
    return p;
}

// The parent folder: an arrow pointing up whose tail turns to the right.
GlyphPicture ParentPicture(int32_t s)
{
    const int32_t shaft = s >= 18 ? 3 : s >= 10 ? 2 : 1;
    const int32_t head = s * 2 / 5 + 1;  // rows of the arrowhead
    const int32_t x0 = head - 1;         // the shaft's left column
    GlyphPicture p(2 * (head - 1) + shaft + s / 4, s);
    for (int32_t r = 0; r < head; ++r)
        p.Fill(x0 - r, r, x0 + shaft + r, r + 1, kInkIndex);
    p.Fill(x0, head, x0 + shaft, s, kInkIndex);
    p.Fill(x0, s - shaft, p.width, s, kInkIndex);
    return p;
}

enum class DriveLook { kFixed, kRemovable };

// A drive: a low shaded box, with a lamp (fixed) or a slot (removable).
GlyphPicture DrivePicture(int32_t s, DriveLook look)
{
    GlyphPicture p(s + s / 3 + 1, s);
    const int32_t top = s / 3;
    p.Fill(1, top + 1, p.width - 1, s - 1, kShadeIndex);
    p.Frame(0, top, p.width, s, kInkIndex);
    if (look == DriveLook::kFixed) {
        p.Fill(p.width - 4, s - 3, p.width - 2, s - 2, kInkIndex);
    } else {
        const int32_t slot = (top + s) / 2;
        p.Fill(2, slot, p.width - 2, slot + 1, kInkIndex);
    }
    return p;
}

// A compact disc: a shaded ring with an inked rim and a hole in the middle,
// inked round too where there is room for it.
GlyphPicture DiscPicture(int32_t s)
{
    const int32_t d = s;
    GlyphPicture p(d, s);
    const int64_t outer = int64_t(d) * d, rim = int64_t(d - 3) * (d - 3);
    const int64_t hole = int64_t(d / 3) * (d / 3);
    const int64_t hub = d >= 14 ? int64_t(d / 3 + 2) * (d / 3 + 2) : hole;
    for (int32_t y = 0; y < s; ++y)
        for (int32_t x = 0; x < d; ++x) {
            // Twice the distance from the middle, squared.
            const int64_t dx = 2 * x + 1 - d, dy = 2 * y + 1 - d;
            const int64_t r = dx * dx + dy * dy;
            if (r > outer || r <= hole)
                continue;
            p.Put(x, y, r > rim || r <= hub ? kInkIndex : kShadeIndex);
        }
    return p;
}

enum class HouseLook { kPlain, kSolidRoof };

// A building: a roof over a shaded house with a door.
GlyphPicture HousePicture(int32_t s, HouseLook look)
{
    GlyphPicture p(s | 1, s);
    const int32_t mid = p.width / 2;
    const int32_t eaves = mid;  // the roof's bottom row
    for (int32_t r = 0; r <= eaves; ++r) {
        if (look == HouseLook::kSolidRoof || r == eaves) {
            p.Fill(mid - r, r, mid + r + 1, r + 1, kInkIndex);
        } else {
            p.Fill(mid - r + 1, r, mid + r, r + 1, kShadeIndex);
            p.Put(mid - r, r, kInkIndex);
            p.Put(mid + r, r, kInkIndex);
        }
    }
    p.Fill(2, eaves + 1, p.width - 2, s - 1, kShadeIndex);
    p.Frame(1, eaves, p.width - 1, s, kInkIndex);
    const int32_t door = std::max(2, s / 3);
    p.Fill(mid - 1, s - 1 - door, mid + 2, s - 1, kInkIndex);
    return p;
}

// A building set: two houses, one before the other.
GlyphPicture HouseSetPicture(int32_t s)
{
    const GlyphPicture house = HousePicture(s - 2, HouseLook::kPlain);
    GlyphPicture p(house.width + 3, s);
    p.Lay(house, 0, 0);
    p.Lay(house, 3, 2);
    return p;
}

struct KindPicture {
    uint8_t code;
    GlyphPicture picture;
};

std::vector<KindPicture> KindPictures(int32_t s)
{
    std::vector<KindPicture> pictures;
    pictures.push_back({kKindFolderCode, FolderPicture(s)});
    pictures.push_back({12, ParentPicture(s)});
    pictures.push_back({14, DrivePicture(s, DriveLook::kFixed)});
    pictures.push_back({15, DrivePicture(s, DriveLook::kRemovable)});
    pictures.push_back({17, DiscPicture(s)});
    pictures.push_back({18, HousePicture(s, HouseLook::kPlain)});
    pictures.push_back({19, HousePicture(s, HouseLook::kSolidRoof)});
    pictures.push_back({30, HouseSetPicture(s)});
    return pictures;
}

// One blank column before and after a picture: the blank the lists put
// after the code keeps the name clear of it.
constexpr int32_t kPictureBearing = 1;

}  // namespace

void CapitalRows(const IndexSheet& sheet, int32_t* top, int32_t* baseline)
{
    const cKXGlyphRecord& g = sheet.glyphs['H'];
    *top = -1;
    *baseline = -1;
    for (int32_t y = g.top; y < g.bottom; ++y)
        for (int32_t x = g.left; x < g.right; ++x)
            if (sheet.At(x, y) != 0) {
                if (*top < 0)
                    *top = y - g.top;
                *baseline = y - g.top + 1;
            }
    if (*top < 0) {
        const int32_t line = g.bottom - g.top;
        *top = line / 5;
        *baseline = line * 4 / 5;
    }
}

namespace {

// The picture with its shade in the fixed white and a ring of that white
// round it: a row and a column larger on each side.
GlyphPicture Ringed(const GlyphPicture& picture)
{
    GlyphPicture ringed(picture.width + 2, picture.height + 2);
    for (int32_t y = 0; y < picture.height; ++y)
        for (int32_t x = 0; x < picture.width; ++x) {
            const uint8_t v = picture.index[size_t(y) * size_t(picture.width) + size_t(x)];
            if (v == 0)
                continue;
            for (int32_t dy = 0; dy < 3; ++dy)
                for (int32_t dx = 0; dx < 3; ++dx)
                    if (ringed.index[size_t(y + dy) * size_t(ringed.width) + size_t(x + dx)] == 0)
                        ringed.Put(x + dx, y + dy, kFixedWhiteIndex);
        }
    for (int32_t y = 0; y < picture.height; ++y)
        for (int32_t x = 0; x < picture.width; ++x) {
            const uint8_t v = picture.index[size_t(y) * size_t(picture.width) + size_t(x)];
            if (v != 0)
                ringed.Put(x + 1, y + 1, v == kShadeIndex ? kFixedWhiteIndex : v);
        }
    return ringed;
}

}  // namespace

void AddKindPictures(IndexSheet& sheet, KindColours colours)
{
    const int32_t line = sheet.glyphs[0].bottom - sheet.glyphs[0].top;
    int32_t capTop = 0, baseline = 0;
    CapitalRows(sheet, &capTop, &baseline);
    const int32_t s = std::max(7, baseline - capTop + 1);
    const int32_t top = std::max(0, baseline - s);
    std::vector<KindPicture> pictures = KindPictures(std::min(s, line - top));
    // A ringed picture's ring takes the blank columns round it and the
    // rows above and below it.
    int32_t bearing = kPictureBearing, rise = 0;
    if (colours == KindColours::kOnAnyRow) {
        for (KindPicture& k : pictures)
            k.picture = Ringed(k.picture);
        bearing = 0;
        rise = 1;
    }

    int32_t needed = 0;
    for (const KindPicture& k : pictures)
        needed += k.picture.width + 2 * bearing;
    const int32_t rowTop = AddSheetRow(sheet, needed);
    int32_t x = 0;
    for (const KindPicture& k : pictures) {
        const int32_t cell = k.picture.width + 2 * bearing;
        for (int32_t py = 0; py < k.picture.height; ++py) {
            const int32_t y = top - rise + py;
            if (y < 0 || y >= line)
                continue;
            for (int32_t px = 0; px < k.picture.width; ++px)
                sheet.index[size_t(rowTop + y) * size_t(sheet.width) + size_t(x + bearing + px)] =
                    k.picture.index[size_t(py) * size_t(k.picture.width) + size_t(px)];
        }
        sheet.glyphs[k.code] = {x, rowTop, x + cell, rowTop + line, cell};
        x += cell;
    }
}

void LowerLine(IndexSheet& sheet, int32_t rows)
{
    if (rows <= 0)
        return;
    const int32_t line = sheet.glyphs[0].bottom - sheet.glyphs[0].top;
    const int32_t tall = line + rows;
    // The glyphs side by side in rows of the sheet's width.
    const int32_t width = std::max(sheet.width, 1);
    std::vector<cKXGlyphRecord> placed(sheet.glyphs.size());
    int32_t x = 0, top = 0;
    for (size_t c = 0; c < sheet.glyphs.size(); ++c) {
        const cKXGlyphRecord& g = sheet.glyphs[c];
        const int32_t w = std::max(0, g.right - g.left);
        if (x > 0 && x + w > width) {
            x = 0;
            top += tall;
        }
        placed[c] = {x, top, x + w, top + tall, g.advance};
        x += w;
    }
    IndexSheet lowered;
    lowered.width = width;
    lowered.height = top + tall;
    lowered.index.assign(size_t(lowered.width) * size_t(lowered.height), 0);
    for (size_t c = 0; c < sheet.glyphs.size(); ++c) {
        const cKXGlyphRecord& g = sheet.glyphs[c];
        for (int32_t y = g.top; y < std::min(g.bottom, g.top + line); ++y)
            for (int32_t gx = g.left; gx < g.right; ++gx)
                lowered.index[size_t(placed[c].top + rows + y - g.top) * size_t(lowered.width) +
                              size_t(placed[c].left + gx - g.left)] = sheet.At(gx, y);
    }
    lowered.glyphs = std::move(placed);
    sheet = std::move(lowered);
}

int32_t AddSheetRow(IndexSheet& sheet, int32_t width)
{
    const int32_t line = sheet.glyphs[0].bottom - sheet.glyphs[0].top;
    IndexSheet grown;
    grown.width = std::max(sheet.width, width);
    grown.height = sheet.height + line;
    grown.index.assign(size_t(grown.width) * size_t(grown.height), 0);
    for (int32_t y = 0; y < sheet.height; ++y)
        std::copy_n(sheet.index.begin() + ptrdiff_t(y) * sheet.width, sheet.width,
                    grown.index.begin() + ptrdiff_t(y) * grown.width);
    grown.glyphs = std::move(sheet.glyphs);
    const int32_t rowTop = sheet.height;
    sheet = std::move(grown);
    return rowTop;
}

namespace {

KindDots Dots(uint8_t code, GlyphPicture& picture)
{
    for (uint8_t& v : picture.index)
        v = v == kInkIndex ? 1 : v == kShadeIndex ? 2 : 0;
    return {code, picture.width, picture.height, std::move(picture.index)};
}

}  // namespace

KindDots NarrowFolderDots(int32_t width)
{
    const int32_t w = std::max(4, width);
    GlyphPicture p(w, w);
    p.Fill(0, 0, w / 2, 1, kInkIndex);
    p.Frame(0, 1, w, w, kInkIndex);
    return Dots(kKindFolderCode, p);
}

std::vector<KindDots> KindPictureDots(int32_t s)
{
    std::vector<KindDots> out;
    for (KindPicture& k : KindPictures(s))
        out.push_back(Dots(k.code, k.picture));
    return out;
}

}  // namespace sample
