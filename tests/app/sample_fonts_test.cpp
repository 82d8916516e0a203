// The sample installation's sheet fonts as the lists read them: every kind
// code that leads a list or location item (folders, the parent folder,
// drives, building files) is a picture of its own on the font's line,
// with room of its own in the sheet.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/files/byte_order.h"
#include "foundation/files/path.h"
#include "foundation/text/string_object.h"
#include "graphics/text/scalable_font.h"
#include "platform/fs/file_system.h"
#include "platform/glyphs/glyphs.h"
#include "tests/graphics/font_support.h"
#include "tests/support/temp_folder.h"
#include "tools/sample/fonts.h"
#include "tools/sample/game_files.h"
#include "tools/sample/hebrew_points.h"
#include "tools/sample/languages.h"
#include "tools/sample/letter_marks.h"

namespace {

constexpr uint8_t kFolder = 6, kParent = 12, kFixedDrive = 14, kRemovableDrive = 15, kDiscDrive = 17;
constexpr uint8_t kBuilding = 18, kThirdBuilding = 19, kBuildingSet = 30;
constexpr uint8_t kKindCodes[] = {kFolder, kParent, kFixedDrive, kRemovableDrive, kDiscDrive,
                                  kBuilding, kThirdBuilding, kBuildingSet};

struct Glyph {
    int32_t left, top, right, bottom, advance;
    bool Empty() const { return right <= left || bottom <= top; }
};

// An indexed sheet file read as the format says: header, rows of indices,
// the colour table, 256 glyph records.
struct Sheet {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> index;
    std::vector<Glyph> glyphs;

    uint8_t At(int32_t x, int32_t y) const { return index[size_t(y) * size_t(width) + size_t(x)]; }
    // The glyph's picture as its rows of indices (0 the key).
    std::vector<uint8_t> Picture(uint8_t c) const
    {
        std::vector<uint8_t> out;
        const Glyph& g = glyphs[c];
        for (int32_t y = g.top; y < g.bottom; ++y)
            for (int32_t x = g.left; x < g.right; ++x)
                out.push_back(At(x, y));
        return out;
    }
    // The first and past the last inked row of the glyph, from its top;
    // {-1, -1} when it has no ink.
    std::pair<int32_t, int32_t> InkRows(uint8_t c) const
    {
        const Glyph& g = glyphs[c];
        int32_t first = -1, last = -1;
        for (int32_t y = g.top; y < g.bottom; ++y)
            for (int32_t x = g.left; x < g.right; ++x)
                if (At(x, y) != 0) {
                    if (first < 0)
                        first = y - g.top;
                    last = y - g.top + 1;
                }
        return {first, last};
    }
};

bool ReadSheet(const std::string& path, Sheet& sheet, std::string& why)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 16) {
        why = "shorter than its header";
        return false;
    }
    sheet.width = KXLoadLE32Signed(b.data() + 4);
    sheet.height = KXLoadLE32Signed(b.data() + 8);
    if (KXLoadLE32(b.data() + 12) != 1 || sheet.width <= 0 || sheet.height <= 0 || sheet.width > 16384 ||
        sheet.height > 16384) {
        why = "not an indexed sheet of a sensible size";
        return false;
    }
    const size_t pixels = size_t(sheet.width) * size_t(sheet.height);
    const size_t table = 16 + pixels + 512;
    if (b.size() < table + 256 * 20) {
        why = "shorter than its sheet and table";
        return false;
    }
    sheet.index.assign(b.begin() + 16, b.begin() + 16 + ptrdiff_t(pixels));
    for (size_t c = 0; c < 256; ++c) {
        const uint8_t* p = b.data() + table + c * 20;
        sheet.glyphs.push_back({KXLoadLE32Signed(p), KXLoadLE32Signed(p + 4), KXLoadLE32Signed(p + 8),
                                KXLoadLE32Signed(p + 12), KXLoadLE32Signed(p + 16)});
    }
    return true;
}

bool Overlap(const Glyph& a, const Glyph& b)
{
    return !a.Empty() && !b.Empty() && a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

class SampleFonts : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.Ok());
        std::string error;
        ASSERT_TRUE(WriteSampleGameFiles(mFolder.Host("game"), &error)) << error;
        ASSERT_FALSE(SampleFontPaths().empty());
        for (const std::string& path : SampleFontPaths()) {
            Sheet sheet;
            std::string why;
            ASSERT_TRUE(ReadSheet(mFolder.Host("game/" + path), sheet, why)) << path << ": " << why;
            mSheets.emplace_back(path, std::move(sheet));
        }
    }

    cTestTempFolder mFolder;
    std::vector<std::pair<std::string, Sheet>> mSheets;
};

TEST_F(SampleFonts, EveryKindCodeIsAPictureOnTheLineWithRoomOfItsOwn)
{
    for (const auto& [path, sheet] : mSheets) {
        SCOPED_TRACE(path);
        const Glyph& zero = sheet.glyphs[0];
        const int32_t line = zero.bottom - zero.top;
        ASSERT_GT(line, 8);
        const auto capital = sheet.InkRows('H');
        ASSERT_GE(capital.first, 0) << "the font has no capital H to stand the pictures beside";
        for (uint8_t code : kKindCodes) {
            SCOPED_TRACE(int(code));
            const Glyph& g = sheet.glyphs[code];
            ASSERT_FALSE(g.Empty());
            ASSERT_TRUE(g.left >= 0 && g.top >= 0 && g.right <= sheet.width && g.bottom <= sheet.height);
            // One line tall like every glyph, so the lists place it as text.
            EXPECT_EQ(g.bottom - g.top, line);
            // Wide enough to show a picture, no wider than a short word; the
            // blank after the code then parts it from the name.
            EXPECT_GE(g.right - g.left, line / 2);
            EXPECT_LE(g.right - g.left, 2 * line);
            EXPECT_GE(g.advance, g.right - g.left);
            EXPECT_LE(g.advance, 2 * line);
            // It is inked, and it stands on the capitals' baseline no taller
            // than the line.
            const auto rows = sheet.InkRows(code);
            ASSERT_GE(rows.first, 0) << "blank";
            EXPECT_EQ(rows.second, capital.second) << "not on the baseline";
            EXPECT_GE(rows.first, capital.first - 2) << "taller than the capitals";
            // Its columns of ink leave the glyph's first and last column
            // clear: it never touches the character beside it.
            for (int32_t y = g.top; y < g.bottom; ++y) {
                EXPECT_EQ(sheet.At(g.left, y), 0) << "row " << y - g.top;
                EXPECT_EQ(sheet.At(g.right - 1, y), 0) << "row " << y - g.top;
            }
            for (int c = 0; c < 256; ++c) {
                if (c != code) {
                    EXPECT_FALSE(Overlap(g, sheet.glyphs[size_t(c)])) << "overlaps glyph " << c;
                }
            }
        }
    }
}

TEST_F(SampleFonts, EachKindLooksItsOwn)
{
    // Building files of the three extensions may share a look; folders, the
    // parent folder, the drive kinds and building files may not.
    const std::vector<std::vector<uint8_t>> looks = {{kFolder},         {kParent},     {kFixedDrive},
                                                     {kRemovableDrive}, {kDiscDrive},  {kBuilding, kThirdBuilding, kBuildingSet}};
    for (const auto& [path, sheet] : mSheets) {
        SCOPED_TRACE(path);
        std::vector<std::set<std::vector<uint8_t>>> pictures;
        for (const auto& codes : looks) {
            std::set<std::vector<uint8_t>> own;
            for (uint8_t code : codes)
                own.insert(sheet.Picture(code));
            pictures.push_back(own);
        }
        for (size_t i = 0; i < looks.size(); ++i)
            for (size_t j = i + 1; j < looks.size(); ++j)
                for (const auto& picture : pictures[i])
                    EXPECT_EQ(pictures[j].count(picture), 0u) << "code " << int(looks[i][0]) << " looks like code "
                                                              << int(looks[j][0]);
    }
}

// Each language's sheets are drawn in its game's code page: a byte that is
// a letter of its script there is that letter, not 1252's; the languages
// of 1252 share the English sheets.
TEST_F(SampleFonts, EachLanguagesSheetsDrawItsScript)
{
    struct Case {
        uint32_t language;
        const char* folder;
        uint32_t codePage;
        std::vector<uint8_t> letters;  // bytes whose glyph is another letter than in 1252
    };
    const Case cases[] = {
        {13, "Russian", 1251, {0xC4, 0xCC, 0xEE, 0xF1}},  // Д М о с
        {16, "Polish", 1250, {0xB9, 0xBF, 0xE6, 0xB3}},  // ą ż ć ł
        {12, "Hebrew", 1255, {0xE0, 0xE1, 0xF9}},  // א ב ש
        {3, "French", 1252, {}},
        {4, "German", 1252, {}},
    };
    const std::string game = mFolder.Host("game");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(SampleLanguageCodePage(c.language), c.codePage);
        std::string error;
        ASSERT_TRUE(WriteSampleLanguage(game, mFolder.Host("buildings"), c.language, &error)) << error;
        for (size_t i = 0; i < mSheets.size(); ++i) {
            const auto& [path, english] = mSheets[i];
            SCOPED_TRACE(path);
            const std::string own = std::string("Res/Text/") + c.folder + path.substr(path.rfind('/'));
            Sheet sheet;
            std::string why;
            ASSERT_TRUE(ReadSheet(game + "/" + own, sheet, why)) << own << ": " << why;
            for (uint8_t code : c.letters) {
                EXPECT_NE(sheet.Picture(code), english.Picture(code)) << "byte " << int(code) << " draws 1252's letter";
                EXPECT_GE(sheet.InkRows(code).first, 0) << "byte " << int(code) << " has no ink";
            }
            // ASCII and the kind pictures are the same in every page.
            for (uint8_t code : {uint8_t('A'), uint8_t('z'), uint8_t('_'), kFolder, kBuilding})
                EXPECT_EQ(sheet.Picture(code), english.Picture(code)) << "byte " << int(code);
            if (c.letters.empty()) {
                EXPECT_EQ(sheet.index, english.index);
            }
        }
    }
}

// The marks of the accented letters stand apart from their letters, by a
// blank row above or below the letter's body (the rows of its base
// letter's lowest run of ink: the dotless i under the mark of í), so that
// û is no 0 and ü no tall u, where the line has the rows for it (above the
// glyph's first row, below all but its last, which stays blank). A caron
// beside its letter (ď, ť, ľ, Ľ) and a mark grown from the letter are the
// face's.
TEST_F(SampleFonts, EachMarkStandsApartFromItsLetter)
{
    struct Page {
        uint32_t language;
        const char* folder;
        uint32_t codePage;
    };
    const Page pages[] = {{1, "English", 1252}, {16, "Polish", 1250}, {13, "Russian", 1251}};
    const std::string game = mFolder.Host("game");
    int letters = 0;
    for (const Page& page : pages) {
        SCOPED_TRACE(page.folder);
        std::string error;
        ASSERT_TRUE(WriteSampleLanguage(game, mFolder.Host("buildings"), page.language, &error)) << error;
        for (const auto& [english, unused] : mSheets) {
            const std::string path = game + "/Res/Text/" + page.folder + english.substr(english.rfind('/'));
            SCOPED_TRACE(path);
            Sheet sheet;
            std::string why;
            ASSERT_TRUE(ReadSheet(path, sheet, why)) << why;
            const auto inked = [&](uint8_t c, int32_t x, int32_t y) {
                const Glyph& g = sheet.glyphs[c];
                return x < g.right - g.left && y < g.bottom - g.top && sheet.At(g.left + x, g.top + y) != 0;
            };
            const auto blankRow = [&](uint8_t c, int32_t y) {
                const Glyph& g = sheet.glyphs[c];
                for (int32_t x = 0; x < g.right - g.left; ++x)
                    if (inked(c, x, y))
                        return false;
                return true;
            };
            for (uint32_t code = 0x80; code < 0x100; ++code) {
                const sample::MarkedLetter* letter =
                    sample::FindMarkedLetter(plat::GlyphCodeToUnicode(uint8_t(code), page.codePage));
                if (letter == nullptr)
                    continue;
                uint32_t base = 0x20;
                while (base < 0x100 && plat::GlyphCodeToUnicode(uint8_t(base), page.codePage) != letter->base)
                    ++base;
                ASSERT_LT(base, 0x100u) << "no base letter for byte " << code;
                const bool beside = letter->mark == 0x030C && std::string("dtlL").find(char(letter->base)) != std::string::npos;
                if (beside)
                    continue;
                ++letters;
                const uint8_t c = uint8_t(code);
                const int32_t height = sheet.glyphs[c].bottom - sheet.glyphs[c].top;
                int32_t bottom = height - 1;
                while (bottom >= 0 && blankRow(uint8_t(base), bottom))
                    --bottom;
                ASSERT_GE(bottom, 0);
                int32_t top = bottom;
                while (top > 0 && !blankRow(uint8_t(base), top - 1))
                    --top;
                std::string picture;
                for (int32_t y = 0; y < height; ++y) {
                    for (int32_t x = 0; x < sheet.glyphs[c].right - sheet.glyphs[c].left; ++x)
                        picture += inked(c, x, y) ? '#' : '.';
                    picture += y == top - 1 || y == bottom + 1 ? " <\n" : "\n";
                }
                SCOPED_TRACE(testing::Message() << "byte " << code << "\n" << picture);
                int32_t lowest = height - 1;
                while (lowest > 0 && blankRow(c, lowest))
                    --lowest;
                if (letter->mark == 0x0327 || letter->mark == 0x0328) {
                    EXPECT_GT(lowest, bottom) << "no mark below the letter";
                    // Touching only where the line has no row left for it.
                    if (!blankRow(c, bottom + 1)) {
                        EXPECT_EQ(lowest, height - 2) << "the mark below touches its letter";
                    }
                } else {
                    bool mark = false;
                    for (int32_t y = 0; y + 1 < top; ++y)
                        mark = mark || !blankRow(c, y);
                    EXPECT_TRUE(mark) << "no mark above the letter";
                    // Touching only where it starts on the glyph's first row.
                    if (top > 0 && !blankRow(c, top - 1)) {
                        EXPECT_TRUE(!blankRow(c, 0)) << "the mark above touches its letter";
                    }
                }
            }
        }
    }
    EXPECT_GT(letters, 100);
}

// The Hebrew sample's sheet that stands at the English sheet's name, loaded
// and inked white; null when it does not load.
cKXScalableFont* OpenHebrewSheet(const std::string& game, const std::string& english)
{
    const std::string path = game + "/Res/Text/Hebrew" + english.substr(english.rfind('/'));
    cKXScalableFont* font = new cKXScalableFont(cWQString(plat::HostToWindowsPath(path)), true);
    font->AddRef();
    if (!font->Init()) {
        font->Release();
        return nullptr;
    }
    font->SetColor(0xFFFF);
    return font;
}

// A pointed Hebrew name draws its points: the text is as wide as its
// letters alone, and its picture has ink above and below theirs that the
// unpointed text lacks (shin dot and holam above, qamats below).
TEST_F(SampleFonts, HebrewPointsAreDrawn)
{
    const std::string game = mFolder.Host("game");
    std::string error;
    ASSERT_TRUE(WriteSampleLanguage(game, mFolder.Host("buildings"), 12, &error)) << error;
    const std::string pointed = "\xF9\xC8\xD1\xEE\xE5\xC9\xF8";  // שָׁמוֹר in code page 1255
    const std::string plain = "\xF9\xEE\xE5\xF8";             // שמור
    travonel_test::cFontTestDisplay display;
    for (const auto& [english, unused] : mSheets) {
        SCOPED_TRACE(english);
        cKXScalableFont* font = OpenHebrewSheet(game, english);
        ASSERT_NE(font, nullptr);
        const uint32_t length = uint32_t(pointed.size());
        const int32_t w = font->GetTextWidth(plain.data(), uint32_t(plain.size()));
        EXPECT_EQ(font->GetTextWidth(pointed.data(), length), w) << "the points take room of their own";
        const int32_t h = font->GetCharHeight(0);
        const auto picture = [&](const std::string& text) {
            travonel_test::cBufferPtr target = travonel_test::MakeTarget(uint32_t(w + 16), uint32_t(h), 0);
            EXPECT_TRUE(font->DrawText(target.get(), 0, 0, text.data(), uint32_t(text.size())));
            return travonel_test::ReadPixels(target.get());
        };
        const std::vector<uint32_t> with = picture(pointed), without = picture(plain);
        // The letters' rows, and the points' ink above and below them.
        int32_t top = h, bottom = -1;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w + 16; ++x)
                if (without[size_t(y) * size_t(w + 16) + size_t(x)] != 0) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_LE(top, bottom) << "the letters have no ink";
        int32_t above = 0, below = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w + 16; ++x) {
                const size_t at = size_t(y) * size_t(w + 16) + size_t(x);
                if (with[at] != 0 && without[at] == 0) {
                    above += y < top;
                    below += y > bottom;
                }
            }
        EXPECT_GT(above, 0) << "no point above the letters";
        EXPECT_GT(below, 0) << "no point below the letters";
        font->Release();
    }
}

// Each point of code page 1255 under or over a letter looks unlike every
// other: a name with patah is not shown as one with qamats, nor hiriq as
// meteg.
TEST_F(SampleFonts, HebrewPointsAreToldApart)
{
    const std::string game = mFolder.Host("game");
    std::string error;
    ASSERT_TRUE(WriteSampleLanguage(game, mFolder.Host("buildings"), 12, &error)) << error;
    std::vector<uint8_t> points;
    for (uint32_t code = 0xC0; code < 0x100; ++code)
        if (sample::IsHebrewPoint(plat::GlyphCodeToUnicode(uint8_t(code), 1255)))
            points.push_back(uint8_t(code));
    ASSERT_GE(points.size(), 16u);
    travonel_test::cFontTestDisplay display;
    for (const auto& [english, unused] : mSheets) {
        SCOPED_TRACE(english);
        cKXScalableFont* font = OpenHebrewSheet(game, english);
        ASSERT_NE(font, nullptr);
        const int32_t h = font->GetCharHeight(0);
        const int32_t w = 3 * font->GetTextWidth("\xE1", 1) + 8;
        // A point between two bets: over the second one.
        std::map<std::vector<uint32_t>, uint8_t> seen;
        for (const uint8_t point : points) {
            const char text[] = {'\xE1', char(point), '\xE1'};
            travonel_test::cBufferPtr target = travonel_test::MakeTarget(uint32_t(w), uint32_t(h), 0);
            EXPECT_TRUE(font->DrawText(target.get(), 0, 0, text, 3));
            const auto [at, fresh] = seen.emplace(travonel_test::ReadPixels(target.get()), point);
            EXPECT_TRUE(fresh) << "byte " << int(point) << " is drawn as byte " << int(at->second);
        }
        font->Release();
    }
}

}  // namespace
