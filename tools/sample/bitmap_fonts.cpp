#include "tools/sample/bitmap_fonts.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "foundation/files/byte_order.h"
#include "graphics/text/bitmap_font.h"
#include "graphics/text/thai_text.h"
#include "platform/glyphs/code_point_face.h"
#include "platform/glyphs/glyphs.h"
#include "platform/locale/code_page.h"
#include "tools/sample/files.h"
#include "tools/sample/fonts.h"
#include "tools/sample/kind_pictures.h"
#include "tools/sample/languages.h"

namespace {

struct BitmapFontPlan {
    uint32_t language;
    SampleBitmapFont font;
};
// A text field grows to hold its font's line: the Thai font's line is the
// 15 rows inside the dialog's text fields. The list font is the one the
// style gives the lists and the location box.
const BitmapFontPlan kBitmapFonts[] = {
    {15, {"font12j.fon", 12, false}}, {15, {"font16j.fon", 16, true}},  {17, {"font16gh.fon", 16, true}},
    {18, {"font16b5.fon", 16, true}}, {19, {"font20th.fon", 15, true}}, {20, {"font12k.fon", 12, false}},
    {20, {"font16k.fon", 16, true}},
};

// --- Glyph pictures ----------------------------------------------------------------------

// Glyphs of one size as the font file stores them: rows top to bottom,
// ceil(width / 8) bytes each, the leftmost pixel in the top bit.
class GlyphStore {
public:
    GlyphStore(int32_t width, int32_t height, size_t count)
        : mWidth(width), mHeight(height), mStride(size_t(width + 7) / 8), mBytes(count * mStride * size_t(height), 0)
    {
    }
    int32_t Width() const { return mWidth; }
    int32_t Height() const { return mHeight; }
    size_t GlyphSize() const { return mStride * size_t(mHeight); }
    const std::vector<uint8_t>& Bytes() const { return mBytes; }
    // Positions outside the glyph are ignored.
    void Ink(size_t glyph, int32_t x, int32_t y)
    {
        if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
            return;
        mBytes[glyph * GlyphSize() + size_t(y) * mStride + size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
    }

private:
    int32_t mWidth;
    int32_t mHeight;
    size_t mStride;
    std::vector<uint8_t> mBytes;
};

// Sets the drawn glyph's ink with its first inked column at x and its
// baseline on the row given.
void Lay(const plat::CodePointGlyph& g, int32_t x, int32_t baseline, GlyphStore& store, size_t glyph)
{
    for (int32_t r = 0; r < g.ink.Height(); ++r)
        for (int32_t c = 0; c < g.ink.Width(); ++c)
            if (g.ink.IsInked(c, r))
                store.Ink(glyph, x + c, baseline - g.top + r);
}

// Draws the character no wider than the columns given, squeezed across
// when its design is wider; with fill, as wide as them. False when the
// face lacks it.
bool DrawWithin(const plat::CodePointFace& face, uint32_t codePoint, int32_t columns, plat::CodePointGlyph& g,
                bool fill = false)
{
    if (!face.Draw(codePoint, g))
        return false;
    if (columns <= 0 || g.ink.Width() == 0 || g.ink.Width() == columns || (!fill && g.ink.Width() < columns))
        return true;
    // An outline drawn to a width can still cover a column more or less
    // than asked: a few tries settle it, the widest that fits kept, and
    // what is left over is cut.
    uint32_t factor = plat::kCodePointUnsqueezed;
    plat::CodePointGlyph best = g;
    for (int tries = 0; tries < 6 && g.ink.Width() != columns; ++tries) {
        factor = uint32_t(std::clamp<uint64_t>(uint64_t(factor) * uint64_t(columns) / uint64_t(g.ink.Width()), 1,
                                               plat::kCodePointWidest));
        if (!face.Draw(codePoint, g, factor))
            return false;
        if (g.ink.Width() <= columns && (best.ink.Width() > columns || g.ink.Width() > best.ink.Width()))
            best = g;
        if (g.ink.Width() > columns)
            factor = factor - factor / 16;
    }
    if (g.ink.Width() > columns && best.ink.Width() <= columns)
        g = best;
    return true;
}

// The baseline that keeps the glyph's rows inside the cell: the one given
// where they fit, else moved just as far as they overhang (a glyph taller
// than the cell keeps its top).
int32_t BaselineWithin(const plat::CodePointGlyph& g, int32_t baseline, int32_t cell)
{
    const int32_t bottom = baseline - g.top + g.ink.Height();
    if (bottom > cell)
        baseline -= bottom - cell;
    return std::max(baseline, g.top);
}

// A character in a cell of a fixed width: where the face's own bearings
// keep it inside, there; else squeezed to leave the last column blank
// and set in the middle. Its rows stay inside the cell.
void LayInCell(const plat::CodePointFace& face, uint32_t codePoint, int32_t baseline, GlyphStore& store, size_t glyph)
{
    plat::CodePointGlyph g;
    if (!face.Draw(codePoint, g) || g.ink.Width() == 0)
        return;
    const int32_t width = store.Width();
    if (g.advance <= width && g.left >= 0 && g.left + g.ink.Width() <= width) {
        Lay(g, g.left, BaselineWithin(g, baseline, store.Height()), store, glyph);
        return;
    }
    if (!DrawWithin(face, codePoint, std::max(1, width - 1), g))
        return;
    Lay(g, (width - g.ink.Width()) / 2, BaselineWithin(g, baseline, store.Height()), store, glyph);
}

// The baseline row that sets the characters' ink in the middle of the
// cell (rows from the top).
int32_t MiddleBaseline(const plat::CodePointFace& face, const std::vector<uint32_t>& characters, int32_t cell)
{
    int32_t above = 0, below = 0;
    bool any = false;
    for (uint32_t c : characters) {
        plat::CodePointGlyph g;
        if (!face.Draw(c, g) || g.ink.Height() == 0)
            continue;
        above = any ? std::max(above, g.top) : g.top;
        below = any ? std::max(below, g.ink.Height() - g.top) : g.ink.Height() - g.top;
        any = true;
    }
    if (!any)
        return cell * 4 / 5;
    return above + (cell - (above + below)) / 2;
}

// The Unicode character of a code-page character; 0 for none.
uint32_t CodePoint(uint32_t codePage, std::string_view bytes)
{
    std::string utf8;
    if (!plat::CodePageToUtf8In(codePage, bytes, &utf8) || utf8.empty() ||
        plat::Utf8SequenceAt(utf8, 0) != utf8.size())
        return 0;
    const auto b = [&](size_t i) { return uint32_t(uint8_t(utf8[i])); };
    switch (utf8.size()) {
    case 1: return b(0);
    case 2: return (b(0) & 0x1F) << 6 | (b(1) & 0x3F);
    case 3: return (b(0) & 0x0F) << 12 | (b(1) & 0x3F) << 6 | (b(2) & 0x3F);
    default: return (b(0) & 0x07) << 18 | (b(1) & 0x3F) << 12 | (b(2) & 0x3F) << 6 | (b(3) & 0x3F);
    }
}

// The caret of the text field in double-byte mode (code 0x1F): a bar one
// column in, clear of the character before it.
constexpr uint8_t kCaretCode = 0x1F;

void LayCaret(GlyphStore& singles, int32_t width)
{
    const int32_t column = std::min(1, width - 1);
    for (int32_t y = 1; y + 1 < singles.Height(); ++y)
        singles.Ink(kCaretCode, column, y);
}

// The list items' kind codes: each picture standing on the baseline, as
// tall as the capitals where its glyph has the room, else smaller, down to
// three pixels, and only then narrowed by leaving columns out (its first
// and last kept); shaded parts stay clear. A folder too wide for its glyph
// is drawn across the whole glyph instead (the items put a blank after the
// code), in the shape of a narrow folder: as tall as wide, its tab a bump
// of one row, so that it still reads as a folder and not as a letter.
void LayKindPictures(GlyphStore& singles, int32_t capital, int32_t baseline,
                     const std::function<int32_t(uint8_t code)>& columns)
{
    const int32_t lowest = 3;
    for (const sample::KindDots& k : sample::KindPictureDots(capital)) {
        const int32_t room = columns(k.code) - 1;
        if (room < 1)
            continue;
        const bool folder = k.code == sample::kKindFolderCode;
        sample::KindDots picture = k;
        if (folder && picture.width > room) {
            picture = sample::NarrowFolderDots(room + 1);
        } else {
            for (int32_t s = capital; s >= lowest && picture.width > room; --s)
                for (sample::KindDots& p : sample::KindPictureDots(s))
                    if (p.code == k.code)
                        picture = std::move(p);
        }
        const int32_t width = std::min(picture.width, folder ? room + 1 : room);
        const int32_t top = baseline - picture.height;
        for (int32_t y = 0; y < picture.height; ++y)
            for (int32_t x = 0; x < width; ++x) {
                const int32_t from = width > 1 ? x * (picture.width - 1) / (width - 1) : 0;
                if (picture.pixels[size_t(y) * size_t(picture.width) + size_t(from)] == 1)
                    singles.Ink(k.code, x, top + y);
            }
    }
}

struct FontFile {
    uint32_t codePage = 0;
    int32_t singleWidth = 0, singleHeight = 0, doubleWidth = 0, doubleHeight = 0;
    uint32_t doubleCount = 0;
    const GlyphStore* singles = nullptr;
    const GlyphStore* doubles = nullptr;
};

// The glyphs, then the trailer: a word not read, the code page, glyphs
// present, the two kinds' width, height and spacing, their stored sizes,
// the number of double-byte glyphs and the empty rows above and below.
std::vector<uint8_t> FontBytes(const FontFile& f)
{
    std::vector<uint8_t> out = f.singles->Bytes();
    if (f.doubles != nullptr)
        out.insert(out.end(), f.doubles->Bytes().begin(), f.doubles->Bytes().end());
    const size_t doubleSize = f.doubles != nullptr ? f.doubles->GlyphSize() : f.singles->GlyphSize();
    for (uint32_t v : {0u, f.codePage, 1u, uint32_t(f.singleWidth), uint32_t(f.singleHeight), 0u,
                       uint32_t(f.doubleWidth), uint32_t(f.doubleHeight), 0u, uint32_t(f.singles->GlyphSize()),
                       uint32_t(doubleSize), f.doubleCount, 0u, 0u})
        sample::PutLE32(out, v);
    return out;
}

// --- Two-byte code pages -----------------------------------------------------------------

// Characters of these scripts whose ink sets the cell's baseline, and the
// tallest ones, which the em is chosen to fit.
const std::vector<uint32_t> kIdeographs = {0x6771, 0x56FD, 0x570B, 0x4E2D, 0x6F22, 0xD55C, 0xAE00, 0x3042};
const std::vector<uint32_t> kTallest = {0x6771, 0x570B, 0x9F8D, 0x9B31, 0xD55C, 0xC6CC, 0xBDC1, 0xB620, 0xC950, 0x3042};

// Rows above and below the baseline that the characters' ink takes; false
// when the face draws none of them.
bool InkRows(const plat::CodePointFace& face, const std::vector<uint32_t>& characters, int32_t& above,
             int32_t& below)
{
    above = below = 0;
    bool any = false;
    for (uint32_t c : characters) {
        plat::CodePointGlyph g;
        if (!face.Draw(c, g) || g.ink.Height() == 0)
            continue;
        above = std::max(above, g.top);
        below = std::max(below, g.ink.Height() - g.top);
        any = true;
    }
    return any;
}

// The script's face at the largest em whose tallest characters leave the
// cell's last row blank, between one line and the next.
std::unique_ptr<plat::CodePointFace> ScriptFace(const std::string& path, int32_t index, int32_t cell)
{
    std::unique_ptr<plat::CodePointFace> last;
    for (int32_t em = cell; em >= cell * 3 / 4; --em) {
        last = plat::CodePointFace::Open(path, index, em);
        if (last == nullptr)
            return nullptr;
        int32_t above = 0, below = 0;
        if (!InkRows(*last, kTallest, above, below) || above + below <= cell - 1)
            return last;
    }
    return last;
}

// Latin letters as the fonts of these scripts have them: a narrow cell of
// one width for every letter (the base texts of the dialog are English and
// must fit its labels as the sheet fonts' letters do), each letter from
// the sample's sans, set in the middle of the cell with a blank column
// after it, on a baseline that keeps the descenders and the underscore
// inside the line.
constexpr int32_t kLatinColumns = 6;
const std::vector<uint32_t> kDescenders = {'g', 'j', 'p', 'q', 'y', '_'};

struct LatinLetters {
    std::unique_ptr<plat::CodePointFace> face;
    int32_t columns = 0;
    int32_t baseline = 0;
};

// The em of the sample's label sheet font: its letters' size.
constexpr int32_t kLatinEm = 11;

// The sans at the label font's em, or smaller where its capitals and
// descenders do not fit the line; on the script's baseline or as far
// above it as its descenders ask.
LatinLetters OpenLatinLetters(const std::string& path, int32_t index, int32_t cell, int32_t scriptBaseline)
{
    LatinLetters out;
    out.columns = std::min(cell / 2, kLatinColumns);
    for (int32_t em = std::min(cell, kLatinEm); em >= 6; --em) {
        out.face = plat::CodePointFace::Open(path, index, em);
        if (out.face == nullptr)
            return out;
        plat::CodePointGlyph h;
        int32_t above = 0, descent = 0;
        if (!out.face->Draw('H', h) || !InkRows(*out.face, kDescenders, above, descent) ||
            h.top + descent > cell - 1)
            continue;
        out.baseline = std::clamp(scriptBaseline, h.top + 1, cell - descent);
        return out;
    }
    out.face = nullptr;
    return out;
}

void LayLatin(const LatinLetters& latin, uint32_t codePoint, GlyphStore& store, size_t glyph)
{
    plat::CodePointGlyph g;
    const int32_t room = latin.columns - 1;
    // The underscore runs across the whole cell, so that several join.
    const bool across = codePoint == '_';
    if (!DrawWithin(*latin.face, codePoint, across ? latin.columns : room, g, across) || g.ink.Width() == 0)
        return;
    const int32_t x = across ? 0 : (room - g.ink.Width()) / 2;
    Lay(g, x, BaselineWithin(g, latin.baseline, store.Height()), store, glyph);
}

std::vector<uint8_t> DoubleByteFont(const SampleLanguage& language, const plat::CodePointFace& face,
                                    const LatinLetters& latin, int32_t cell)
{
    const uint32_t page = language.codePage;
    GlyphStore singles(latin.columns, cell, 256);
    // Every pair the font's glyph index reaches; the first one is index 0.
    std::vector<std::pair<uint32_t, uint32_t>> pairs;  // code, index
    uint32_t count = 0;
    for (uint32_t lead = 0x81; lead <= 0xFE; ++lead)
        for (uint32_t trail = 0x40; trail <= 0xFE; ++trail) {
            const uint32_t code = lead << 8 | trail;
            const uint32_t index = cKXBitmapFont::GlyphIndexDBCS(code, page);
            if (index == 0 && cKXBitmapFont::GlyphIndexDBCS(code + 1, page) != 1)
                continue;
            pairs.push_back({code, index});
            count = std::max(count, index + 1);
        }
    GlyphStore doubles(cell, cell, count);
    const int32_t baseline = MiddleBaseline(face, kIdeographs, cell);
    for (const auto& [code, index] : pairs) {
        const char bytes[2] = {char(code >> 8), char(code & 0xFF)};
        if (const uint32_t c = CodePoint(page, std::string_view(bytes, 2)))
            LayInCell(face, c, baseline, doubles, index);
    }
    for (uint32_t b = 0x20; b < 0x100; ++b) {
        const char byte = char(b);
        const uint32_t c = CodePoint(page, std::string_view(&byte, 1));
        if (c == 0)
            continue;
        if (b < 0x80 && latin.face->Has(c))
            LayLatin(latin, c, singles, b);
        else
            LayInCell(face, c, baseline, singles, b);
    }
    plat::CodePointGlyph capital;
    latin.face->Draw('H', capital);
    LayCaret(singles, latin.columns);
    LayKindPictures(singles, std::max(3, capital.top + 1), latin.baseline,
                    [&latin](uint8_t) { return latin.columns; });
    return FontBytes({page, latin.columns, cell, cell, cell, count, &singles, &doubles});
}

// --- Thai --------------------------------------------------------------------------------

// Each Thai glyph is drawn as wide as the width table says (+ 1) and the
// marks at the table's attachment columns; the shapes come from the face
// at the largest em whose highest mark and lowest tail fit the line, the
// Latin letters at the two-byte fonts' em (smaller on a short line),
// narrowed where the table's widths ask.
constexpr uint32_t kHighest = 0x0E49;  // mai tho
const std::vector<uint32_t> kLowest = {0x0E0E, 0x0E0F, 0x0E38, 0x0E39, 0x0E24};

int32_t ThaiColumns(uint8_t code)
{
    return KXThaiWidth(code) + 1;
}

// The rows a Thai line keeps for each kind of character, top down: a tone
// mark over an above vowel, a blank row, the above vowels and marks (where
// a tone mark on a consonant alone comes down to, as the cluster draws it
// three rows lower), a blank row, the consonants on the baseline, and the
// below vowels and tails under them down to the glyph's last row but one
// (the cluster sets every glyph a row down).
struct ThaiRows {
    int32_t baseline = 0;
    int32_t aboveBottom = 0;  // the lowest row of an above vowel or mark
    int32_t toneBottom = 0;   // the lowest row of a tone mark
};
constexpr int32_t kToneDrop = 3;
constexpr uint32_t kKoKai = 0x0E01;

// False when the face's tone marks do not fit above those rows.
bool FitThaiRows(const plat::CodePointFace& face, int32_t cell, ThaiRows& rows)
{
    plat::CodePointGlyph g;
    if (!face.Draw(kKoKai, g))
        return false;
    const int32_t consonant = g.ink.Height();
    int32_t below = 0, tone = 0;
    for (uint32_t c : kLowest)
        if (face.Draw(c, g))
            below = std::max(below, g.ink.Height() - g.top);
    for (uint32_t c = 0x0E48; c <= 0x0E4C; ++c)
        if (face.Draw(c, g))
            tone = std::max(tone, g.ink.Height());
    rows.baseline = cell - 1 - below;
    rows.aboveBottom = rows.baseline - consonant - 2;
    rows.toneBottom = rows.aboveBottom - kToneDrop;
    return rows.toneBottom + 1 >= tone;
}

// The baseline that sets the glyph of a Thai mark in its rows.
int32_t ThaiMarkBaseline(uint8_t code, const plat::CodePointGlyph& g, const ThaiRows& rows)
{
    const auto bottomAt = [&](int32_t row) { return row + g.top - g.ink.Height() + 1; };
    switch (KXThaiClass(code)) {
    case kKXThaiBelowVowel:
    case kKXThaiPhinthu: return rows.baseline + g.top;  // its top row under the consonant
    case kKXThaiToneMark:
    case kKXThaiThanthakhat: return bottomAt(rows.toneBottom);
    default: return bottomAt(rows.aboveBottom);
    }
}

std::vector<uint8_t> ThaiFont(const SampleLanguage& language, const std::string& path, int32_t index, int32_t cell,
                              std::string* error)
{
    std::unique_ptr<plat::CodePointFace> thai;
    int32_t baseline = 0;
    for (int32_t em = cell; em >= cell / 2 && thai == nullptr; --em) {
        std::unique_ptr<plat::CodePointFace> face = plat::CodePointFace::Open(path, index, em);
        if (face == nullptr)
            break;
        plat::CodePointGlyph g;
        int32_t above = face->Draw(kHighest, g) ? g.top : em;
        int32_t below = 0;
        for (uint32_t c : kLowest)
            if (face->Draw(c, g))
                below = std::max(below, g.ink.Height() - g.top);
        // The cluster sets every glyph a row down; a blank row is left
        // below, between one line and the next.
        if (above + below + 2 <= cell) {
            baseline = above;
            thai = std::move(face);
        }
    }
    std::unique_ptr<plat::CodePointFace> latin = plat::CodePointFace::Open(path, index, std::min(cell - 4, kLatinEm));
    if (thai == nullptr || latin == nullptr) {
        *error = std::string("the face \"") + language.face + "\" does not fit a Thai line of " +
                 std::to_string(cell) + " pixels";
        return {};
    }
    // Where the face's marks fit the line's rows, each kind in its own,
    // else every glyph where the face puts it.
    ThaiRows rows;
    const bool ownRows = FitThaiRows(*thai, cell, rows);
    if (ownRows)
        baseline = rows.baseline;
    int32_t widest = 1;
    for (uint32_t b = 0; b < 0x100; ++b)
        widest = std::max(widest, ThaiColumns(uint8_t(b)));
    GlyphStore singles(widest, cell, 256);
    for (uint32_t b = 0x20; b < 0x100; ++b) {
        const char byte = char(b);
        const uint32_t c = CodePoint(language.codePage, std::string_view(&byte, 1));
        const int32_t columns = ThaiColumns(uint8_t(b));
        if (c == 0 || columns <= 0)
            continue;
        const plat::CodePointFace& face = b < 0x80 ? *latin : *thai;
        plat::CodePointGlyph g;
        if (KXThaiIsMark(uint8_t(b))) {
            // Its ink ends at its attachment column, which the cluster sets
            // over the base's.
            const int32_t attach = std::clamp(KXThaiAttachment(uint8_t(b)), 0, columns - 1);
            if (DrawWithin(face, c, attach + 1, g))
                Lay(g, std::max(0, attach + 1 - g.ink.Width()),
                    ownRows ? ThaiMarkBaseline(uint8_t(b), g, rows) : baseline, singles, b);
            continue;
        }
        const int32_t room = std::max(1, columns - 1);
        if (!face.Draw(c, g) || g.ink.Width() == 0)
            continue;
        if (b >= 0xA1) {
            // Thai letters fill the width the table gives them, as the
            // table's letters did.
            if (DrawWithin(face, c, room, g, true))
                Lay(g, 0, baseline, singles, b);
        } else if (c == '_') {
            // Across the whole width, so that several join.
            if (DrawWithin(face, c, columns, g, true))
                Lay(g, 0, BaselineWithin(g, baseline, cell), singles, b);
        } else if (g.ink.Width() <= room || DrawWithin(face, c, room, g)) {
            // In the middle of the table's width: narrow letters are
            // spaced as evenly as wide ones.
            Lay(g, std::max(0, (room - g.ink.Width()) / 2), baseline, singles, b);
        }
    }
    plat::CodePointGlyph capital;
    latin->Draw('H', capital);
    LayCaret(singles, ThaiColumns(kCaretCode));
    LayKindPictures(singles, std::max(3, capital.top + 1), baseline, &ThaiColumns);
    // No double-byte glyphs: their sizes are the single ones'.
    return FontBytes({language.codePage, widest, cell, widest, cell, 0, &singles, nullptr});
}

}  // namespace

std::vector<SampleBitmapFont> SampleBitmapFonts(uint32_t id)
{
    std::vector<SampleBitmapFont> out;
    for (const BitmapFontPlan& plan : kBitmapFonts)
        if (plan.language == id)
            out.push_back(plan.font);
    return out;
}

std::vector<uint8_t> MakeSampleBitmapFont(uint32_t id, int32_t cell, std::string* error)
{
    const SampleLanguage* language = FindSampleLanguage(id);
    if (language == nullptr || language->codePage == 0 || cell < 8 || cell > 64) {
        *error = "no bitmap font for language " + std::to_string(id) + " at " + std::to_string(cell) + " pixels";
        return {};
    }
    plat::GlyphFaceFile file;
    if (!plat::FindFaceFile(language->face, plat::kGlyphWeightNormal, false, file) || file.family != language->face) {
        *error = std::string("the face \"") + language->face + "\" is not installed (scripts/setup installs it with " +
                 language->package + ")";
        return {};
    }
    if (language->codePage == 874)
        return ThaiFont(*language, file.path, file.index, cell, error);
    std::unique_ptr<plat::CodePointFace> face = ScriptFace(file.path, file.index, cell);
    if (face == nullptr) {
        *error = "cannot read the face file " + file.path;
        return {};
    }
    plat::GlyphFaceFile sans;
    if (!plat::FindFaceFile(kSampleSansFace, plat::kGlyphWeightNormal, false, sans) ||
        sans.family != kSampleSansFace) {
        *error = std::string("the face \"") + kSampleSansFace +
                 "\" is not installed (scripts/setup installs it with fonts-liberation2)";
        return {};
    }
    const LatinLetters latin =
        OpenLatinLetters(sans.path, sans.index, cell, MiddleBaseline(*face, kIdeographs, cell));
    if (latin.face == nullptr) {
        *error = "cannot fit the letters of " + sans.path + " to a line of " + std::to_string(cell) + " pixels";
        return {};
    }
    return DoubleByteFont(*language, *face, latin, cell);
}

int32_t SampleBitmapFontBaseline(const std::vector<uint8_t>& bytes)
{
    if (bytes.size() < kKXBitmapFontTrailerSize)
        return 0;
    const uint8_t* t = bytes.data() + bytes.size() - kKXBitmapFontTrailerSize;
    const int32_t width = int32_t(KXLoadLE32(t + 12)), height = int32_t(KXLoadLE32(t + 16));
    const size_t size = KXLoadLE32(t + 36), stride = size_t(width + 7) / 8;
    if (width <= 0 || height <= 0 || stride * size_t(height) > size || size * 256 > bytes.size())
        return 0;
    const uint8_t* glyph = bytes.data() + size * 'H';
    int32_t baseline = 0;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (glyph[size_t(y) * stride + size_t(x) / 8] & (0x80 >> (x % 8)))
                baseline = y + 1;
    // A Thai line is drawn in clusters, which set every glyph a row down.
    return KXLoadLE32(t + 4) == 874 && baseline > 0 ? baseline + 1 : baseline;
}
