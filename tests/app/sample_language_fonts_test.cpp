// The sample installation's languages: a folder for each of languages 1 to
// 20, and for the languages of two-byte and Thai code pages bitmap font
// files of the program's own format, cut from the Debian faces of their
// scripts, that load as the style set-up loads them and have a picture for
// the characters of their code page: the whole page where the face has
// the character, and every character that the dialog, the lists and the
// typed names of the tests use.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "foundation/files/byte_order.h"
#include "foundation/files/path.h"
#include "foundation/text/string_object.h"
#include "graphics/text/bitmap_font.h"
#include "graphics/text/thai_text.h"
#include "platform/fs/file_system.h"
#include "platform/locale/code_page.h"
#include "tests/graphics/font_support.h"
#include "tests/support/temp_folder.h"
#include "tools/sample/bitmap_fonts.h"
#include "tools/sample/fonts.h"
#include "tools/sample/languages.h"
#include "tools/sample/layout.h"
#include "tools/sample/string_tables.h"

namespace {

namespace fs = std::filesystem;
using namespace travonel_test;

struct FontRow {
    uint32_t language;
    const char* file;
    int32_t cell;
    // Names and texts (UTF-8) whose every character has ink: the
    // building's host name, the typed landmarks, the refused characters.
    const char* names;
    // The least share of the code page's characters with a picture, in
    // tenths of a per cent (the faces lack a few).
    int32_t coverage;
};

const FontRow kFonts[] = {
    {15, "font12j.fon", 12, "表参道タワー東京ソラマチ京", 990},
    {15, "font16j.fon", 16, "表参道タワー東京ソラマチ京", 990},
    // 們 (0x82 0x83) lies outside the glyph index of the format's 936
    // fonts (leads 0xA1 to 0xFC, trails 0xA1 to 0xFE).
    {17, "font16gh.fon", 16, "天坛北京饭店", 990},
    {18, "font16b5.fon", 16, "許願塔功德林", 990},
    {19, "font20th.fon", 15, "วัดอรุณเจดีย์", 1000},
    {20, "font12k.fon", 12, "남산타워경복궁똠", 990},
    {20, "font16k.fon", 16, "남산타워경복궁똠", 990},
};

// Printable ASCII but the space: the Latin names, digits and the refused
// characters.
std::string PrintableAscii()
{
    std::string out;
    for (char c = '!'; c <= '~'; ++c)
        out += c;
    return out;
}

// The list items' kind codes and the field's caret (in Thai those of the
// codes the line's width table gives room).
const uint8_t kPictureCodes[] = {6, 12, 14, 15, 17, 18, 19, 30, 0x1F};

std::vector<uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class SampleLanguageFont : public testing::TestWithParam<FontRow> {
protected:
    void SetUp() override
    {
        const FontRow& row = GetParam();
        mLanguage = FindSampleLanguage(row.language);
        ASSERT_NE(mLanguage, nullptr);
        // Each font is cut once for the tests of its row.
        static std::map<std::string, std::vector<uint8_t>> cut;
        std::vector<uint8_t>& bytes = cut[row.file];
        std::string error;
        if (bytes.empty())
            bytes = MakeSampleBitmapFont(row.language, row.cell, &error);
        mBytes = bytes;
        ASSERT_FALSE(mBytes.empty()) << error;
        mPath = mFolder.Host(row.file);
        std::ofstream(mPath, std::ios::binary)
            .write(reinterpret_cast<const char*>(mBytes.data()), std::streamsize(mBytes.size()));
        cKXBitmapFont::ResetDrawingState();
        mFont = new cKXBitmapFont(cWQString(plat::HostToWindowsPath(mPath)), false);
        mFont->AddRef();
        ASSERT_TRUE(mFont->Init()) << mPath;
    }
    void TearDown() override
    {
        if (mFont != nullptr)
            mFont->Release();
    }
    uint32_t Trailer(size_t word) const
    {
        return KXLoadLE32(mBytes.data() + mBytes.size() - kKXBitmapFontTrailerSize + word * 4);
    }
    bool Thai() const { return mLanguage->codePage == 874; }
    // Whether the character (one byte, or lead and trail) has ink in its
    // glyph.
    bool Inked(uint32_t code, bool doubleByte) const
    {
        const uint8_t* glyph = mFont->GlyphPointer(code, doubleByte);
        if (glyph == nullptr)
            return false;
        const int32_t width = int32_t(Trailer(doubleByte ? 6 : 3));
        const int32_t height = int32_t(Trailer(doubleByte ? 7 : 4));
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                if (mFont->GlyphPixel(glyph, doubleByte, x, y))
                    return true;
        return false;
    }
    // The characters of the text (code-page bytes) that have no ink.
    std::string Blank(const std::string& bytes) const
    {
        std::string out;
        for (size_t i = 0; i < bytes.size();) {
            const uint32_t b = uint8_t(bytes[i]);
            if (!Thai() && mFont->IsLeadByte(b) && i + 1 < bytes.size()) {
                if (!Inked(b << 8 | uint8_t(bytes[i + 1]), true))
                    out += bytes.substr(i, 2);
                i += 2;
            } else {
                if (!Inked(b, false))
                    out += bytes.substr(i, 1);
                i += 1;
            }
        }
        return out;
    }
    std::string InPage(const std::string& utf8) const
    {
        std::string bytes;
        EXPECT_TRUE(plat::Utf8ToCodePageIn(mLanguage->codePage, utf8, &bytes)) << utf8;
        return bytes;
    }
    std::string Host(const std::string& bytes) const
    {
        std::string utf8;
        plat::CodePageToUtf8In(mLanguage->codePage, bytes, &utf8);
        return utf8;
    }

    cTestTempFolder mFolder;
    const SampleLanguage* mLanguage = nullptr;
    std::vector<uint8_t> mBytes;
    std::string mPath;
    cKXBitmapFont* mFont = nullptr;
};

TEST_P(SampleLanguageFont, LoadsWithItsCodePageAndCell)
{
    const FontRow& row = GetParam();
    EXPECT_EQ(Trailer(1), mLanguage->codePage);
    EXPECT_EQ(Trailer(2), 1u) << "glyphs present";
    EXPECT_EQ(int32_t(Trailer(4)), row.cell) << "single-byte glyphs' height";
    EXPECT_EQ(mFont->GetCharHeight('A'), row.cell);
    if (Thai()) {
        EXPECT_EQ(Trailer(11), 0u) << "no double-byte glyphs";
    } else {
        EXPECT_LE(int32_t(Trailer(3)), row.cell / 2) << "Latin letters at most half-width";
        EXPECT_EQ(int32_t(Trailer(6)), row.cell);
        EXPECT_EQ(int32_t(Trailer(7)), row.cell);
        EXPECT_GT(Trailer(11), 1000u) << "double-byte glyphs";
    }
}

TEST_P(SampleLanguageFont, NamesAndAsciiHaveInk)
{
    const std::string names = InPage(GetParam().names);
    EXPECT_EQ(Host(Blank(names)), "");
    EXPECT_EQ(Blank(PrintableAscii()), "");
    for (uint8_t code : kPictureCodes)
        if (!Thai() || KXThaiWidth(code) > 0) {
            EXPECT_TRUE(Inked(code, false)) << "code " << int(code);
        }
    // The space has none.
    EXPECT_FALSE(Inked(' ', false));
}

// The columns and rows of the glyph's ink: left, top, right, bottom
// (exclusive); all 0 for none.
std::array<int32_t, 4> InkBox(const cKXBitmapFont& font, const uint8_t* glyph, bool doubleByte, int32_t width,
                              int32_t height)
{
    std::array<int32_t, 4> box{width, height, 0, 0};
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (font.GlyphPixel(glyph, doubleByte, x, y)) {
                box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x + 1), std::max(box[3], y + 1)};
            }
    return box[2] == 0 ? std::array<int32_t, 4>{} : box;
}

// A kind picture too wide for its glyph is drawn smaller, not squeezed: the
// folder stays at least as wide as it is tall, as in the other fonts, at
// least two thirds as tall as the capitals, with its tab a low bump on its
// top left and an open body: no speck, and no letter.
TEST_P(SampleLanguageFont, TheFolderPictureKeepsItsShape)
{
    constexpr uint8_t kFolderCode = 6;
    const uint8_t* glyph = mFont->GlyphPointer(kFolderCode, false);
    ASSERT_NE(glyph, nullptr);
    const int32_t width = Thai() ? KXThaiWidth(kFolderCode) : int32_t(Trailer(3));
    const int32_t height = int32_t(Trailer(4));
    int32_t left = width, right = -1, top = height, bottom = -1;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (mFont->GlyphPixel(glyph, false, x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, left) << "no folder drawn";
    EXPECT_GE(right - left, bottom - top) << "the folder is squeezed into " << right - left + 1 << " by "
                                          << bottom - top + 1 << " pixels";
    const std::array<int32_t, 4> capital =
        InkBox(*mFont, mFont->GlyphPointer('H', false), false, int32_t(Trailer(3)), height);
    EXPECT_GE(3 * (bottom - top + 1), 2 * (capital[3] - capital[1]))
        << "the folder is " << bottom - top + 1 << " rows tall beside capitals of " << capital[3] - capital[1];
    // The top row: a run of ink from the left that ends before the right.
    int32_t tabEnd = left;
    while (tabEnd <= right && mFont->GlyphPixel(glyph, false, tabEnd, top))
        ++tabEnd;
    bool afterTab = false;
    for (int32_t x = tabEnd; x <= right; ++x)
        afterTab = afterTab || mFont->GlyphPixel(glyph, false, x, top);
    EXPECT_TRUE(tabEnd > left && tabEnd <= right && !afterTab) << "no tab on the folder's top left";
    // The body's top: the first row inked across; the tab above it no
    // more than a quarter of the folder's height, a bump and not a
    // letter's raised stroke.
    const auto across = [&](int32_t y) {
        for (int32_t x = left; x <= right; ++x)
            if (!mFont->GlyphPixel(glyph, false, x, y))
                return false;
        return true;
    };
    int32_t bodyTop = top;
    while (bodyTop <= bottom && !across(bodyTop))
        ++bodyTop;
    EXPECT_GT(bodyTop, top) << "no tab over the folder's body";
    EXPECT_LE(4 * (bodyTop - top), bottom - top + 1) << "the folder's tab is " << bodyTop - top << " rows of "
                                                       << bottom - top + 1;
    // A row of the body inked at both its ends and blank between them.
    bool open = false;
    for (int32_t y = top; y <= bottom && !open; ++y) {
        bool inside = mFont->GlyphPixel(glyph, false, left, y) && mFont->GlyphPixel(glyph, false, right, y);
        for (int32_t x = left + 1; x < right && inside; ++x)
            inside = !mFont->GlyphPixel(glyph, false, x, y);
        open = inside && right - left >= 2;
    }
    EXPECT_TRUE(open) << "the folder's body is a blot";
}

// The characters of the code page that a font of the format can show:
// those its glyph index reaches (in Thai those the width table gives room),
// but the user-defined ones (Unicode's private use area), spaces and the
// delete code.
TEST_P(SampleLanguageFont, CoversItsCodePage)
{
    const uint32_t page = mLanguage->codePage;
    int32_t characters = 0, inked = 0;
    std::string blank;
    const auto count = [&](const std::string& bytes, bool doubleByte) {
        std::string utf8;
        if (!plat::CodePageToUtf8In(page, bytes, &utf8) || utf8.empty())
            return;
        if (utf8 == " " || utf8 == "\x7F" || utf8 == "\xE3\x80\x80" || utf8 == "\xC2\xA0")
            return;
        if (utf8.size() == 3 && uint8_t(utf8[0]) == 0xEE)
            return;  // U+E000 to U+EFFF
        if (utf8.size() == 3 && uint8_t(utf8[0]) == 0xEF && uint8_t(utf8[1]) < 0xA4)
            return;  // to U+F8FF
        if (doubleByte) {
            const uint32_t code = uint32_t(uint8_t(bytes[0])) << 8 | uint8_t(bytes[1]);
            const uint32_t index = cKXBitmapFont::GlyphIndexDBCS(code, page);
            if (index >= Trailer(11) || (index == 0 && cKXBitmapFont::GlyphIndexDBCS(code + 1, page) != 1))
                return;
        } else if (Thai() && KXThaiWidth(uint8_t(bytes[0])) <= 0) {
            return;
        }
        ++characters;
        const uint32_t code = doubleByte ? uint32_t(uint8_t(bytes[0])) << 8 | uint8_t(bytes[1]) : uint8_t(bytes[0]);
        if (Inked(code, doubleByte))
            ++inked;
        else if (blank.size() < 200)
            blank += utf8;
    };
    for (uint32_t b = 0x21; b < 0x100; ++b)
        if (Thai() || !mFont->IsLeadByte(b))
            count(std::string(1, char(b)), false);
    if (!Thai())
        for (uint32_t lead = 0x81; lead <= 0xFE; ++lead)
            if (mFont->IsLeadByte(lead))
                for (uint32_t trail = 0x40; trail <= 0xFE; ++trail)
                    count(std::string{char(lead), char(trail)}, true);
    ASSERT_GT(characters, 0);
    EXPECT_GE(int64_t(inked) * 1000, int64_t(characters) * GetParam().coverage)
        << inked << " of " << characters << " characters have ink; blank: " << blank;
}

// Latin letters and digits as these scripts' fonts have them: one advance
// for all (two-byte code pages), each set in the middle of its width with
// a blank column after it, so that a word's letters are spaced evenly.
TEST_P(SampleLanguageFont, LatinLettersAreSpacedEvenly)
{
    const int32_t height = int32_t(Trailer(4));
    const int32_t advance = mFont->GetCharWidth('n');
    for (char c = '0'; c <= 'z'; ++c) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            continue;
        const int32_t width = mFont->GetCharWidth(uint8_t(c));
        if (!Thai()) {
            EXPECT_EQ(width, advance) << c;
        }
        const std::array<int32_t, 4> box = InkBox(*mFont, mFont->GlyphPointer(uint8_t(c), false), false,
                                                  int32_t(Trailer(3)), height);
        ASSERT_GT(box[2], 0) << c;
        EXPECT_LT(box[2], width) << c << ": no blank column after it";
        // Twice the middle of the ink against the width less that column.
        EXPECT_LE(std::abs(box[0] + box[2] - (width - 1)), 1) << c << " is not in the middle of its width";
    }
}

// The base texts are the English ones: the dialog's two footer labels
// (300 pixels wide) hold them on one line.
TEST_P(SampleLanguageFont, FooterTextsFitTheirLabels)
{
    for (const char* text :
         {"Landmarks go into the game's Plugin folder.", "Pick a building, name the landmark and save it."})
        EXPECT_LE(mFont->GetTextWidth(text, uint32_t(std::strlen(text))), 300) << text;
}

// The underscore is drawn inside the line, below the baseline, between
// the letters beside it.
TEST_P(SampleLanguageFont, UnderscoreShowsBetweenItsLetters)
{
    cFontTestDisplay display;
    mFont->SetColor(0xFFFF);
    const int32_t height = mFont->GetCharHeight(0);
    const int32_t w = mFont->GetTextWidth("n_c", 3) + 2;
    cBufferPtr target = MakeTarget(uint32_t(w), uint32_t(height + 5), 0);
    ASSERT_TRUE(mFont->DrawText(target.get(), 0, 0, "n_c", 3));
    const std::vector<uint32_t> pixels = ReadPixels(target.get());
    const auto inked = [&](int32_t x, int32_t y) { return pixels[size_t(y) * size_t(w) + size_t(x)] != 0; };
    // The ink of n ends on the baseline; below it, between n and c, only
    // the underscore.
    const int32_t nWidth = mFont->GetTextWidth("n", 1);
    const int32_t cLeft = mFont->GetTextWidth("n_", 2);
    int32_t baseline = 0, underscore = 0;
    for (int32_t y = 0; y < height + 5; ++y)
        for (int32_t x = 0; x < nWidth; ++x)
            if (inked(x, y))
                baseline = std::max(baseline, y + 1);
    for (int32_t y = baseline; y < height + 5; ++y)
        for (int32_t x = nWidth; x < cLeft; ++x)
            if (inked(x, y)) {
                ++underscore;
                EXPECT_LT(y, height) << "the underscore lies below the line";
            }
    EXPECT_GE(underscore, 3) << "no underscore between n and c";
}

// Underscores one after another join into one line: no column between
// the letters beside them is blank on the underscore's row.
TEST_P(SampleLanguageFont, UnderscoresJoin)
{
    cFontTestDisplay display;
    mFont->SetColor(0xFFFF);
    const char text[] = "n__c";
    const int32_t height = mFont->GetCharHeight(0);
    const int32_t w = mFont->GetTextWidth(text, 4) + 2;
    cBufferPtr target = MakeTarget(uint32_t(w), uint32_t(height), 0);
    ASSERT_TRUE(mFont->DrawText(target.get(), 0, 0, text, 4));
    const std::vector<uint32_t> pixels = ReadPixels(target.get());
    const auto inked = [&](int32_t x, int32_t y) { return pixels[size_t(y) * size_t(w) + size_t(x)] != 0; };
    // Advances by differences: a Thai text's width leaves out its last
    // column.
    const int32_t underscore = mFont->GetTextWidth("__", 2) - mFont->GetTextWidth("_", 1);
    const int32_t from = mFont->GetTextWidth("n_", 2) - mFont->GetTextWidth("_", 1), to = from + 2 * underscore;
    // The underscore's row: the lowest with ink between n and c.
    int32_t row = -1;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = from; x < to; ++x)
            if (inked(x, y))
                row = y;
    ASSERT_GE(row, 0) << "no underscore";
    std::string line;
    for (int32_t x = from; x < to; ++x)
        line += inked(x, row) ? '#' : '.';
    EXPECT_EQ(line, std::string(size_t(to - from), '#')) << "a gap between the underscores";
}

// The script's characters keep their whole ink inside the cell and leave
// its last row blank, between one line and the next (the tallest of the
// names' characters reach it where the em is not fitted to them).
TEST_P(SampleLanguageFont, ScriptCharactersLeaveTheCellsLastRowBlank)
{
    if (Thai())
        GTEST_SKIP() << "single-byte";
    const std::string bytes = InPage(GetParam().names);
    const int32_t width = int32_t(Trailer(6)), height = int32_t(Trailer(7));
    // Up to a character outside the font's lead bytes (똠 of the Korean
    // names).
    for (size_t i = 0; i + 1 < bytes.size() && mFont->IsLeadByte(uint8_t(bytes[i])); i += 2) {
        const uint32_t code = uint32_t(uint8_t(bytes[i])) << 8 | uint8_t(bytes[i + 1]);
        const std::array<int32_t, 4> box = InkBox(*mFont, mFont->GlyphPointer(code, true), true, width, height);
        EXPECT_GT(box[3], 0) << Host(bytes.substr(i, 2));
        EXPECT_LT(box[3], height) << Host(bytes.substr(i, 2)) << " reaches the cell's last row";
    }
}

class SampleThaiFont : public SampleLanguageFont {};

TEST_P(SampleThaiFont, LettersAndMarksHaveInk)
{
    ASSERT_TRUE(Thai());
    for (uint32_t b = 0xA1; b <= 0xFB; ++b) {
        std::string utf8;
        if (!plat::CodePageToUtf8In(874, std::string(1, char(b)), &utf8) || utf8.empty())
            continue;
        EXPECT_TRUE(Inked(b, false)) << utf8;
        // A mark's ink ends at its attachment column.
        if (KXThaiIsMark(uint8_t(b))) {
            const uint8_t* glyph = mFont->GlyphPointer(b, false);
            int32_t last = -1;
            for (int32_t x = 0; x < int32_t(Trailer(3)); ++x)
                for (int32_t y = 0; y < int32_t(Trailer(4)); ++y)
                    if (mFont->GlyphPixel(glyph, false, x, y))
                        last = x;
            EXPECT_LE(last, std::max(0, KXThaiAttachment(uint8_t(b)))) << utf8;
        }
    }
}

// Drawn as a line of the font, a consonant's marks stand apart from it
// and from each other by a blank row: an above vowel, a tone mark on the
// consonant alone (drawn lower) and a tone mark over an above vowel.
TEST_P(SampleThaiFont, MarksStandApartFromTheirConsonant)
{
    cFontTestDisplay display;
    mFont->SetColor(0xFFFF);
    const int32_t height = mFont->GetCharHeight(0) + 5;
    // The rows of the text's ink, inked or not, top down.
    const auto inkRows = [&](const std::string& utf8) {
        const std::string text = InPage(utf8);
        const int32_t w = mFont->GetTextWidth(text.data(), uint32_t(text.size())) + 8;
        cBufferPtr target = MakeTarget(uint32_t(w), uint32_t(height), 0);
        EXPECT_TRUE(mFont->DrawText(target.get(), 0, 0, text.data(), uint32_t(text.size())));
        const std::vector<uint32_t> pixels = ReadPixels(target.get());
        std::string rows;
        for (int32_t y = 0; y < height; ++y) {
            bool any = false;
            for (int32_t x = 0; x < w; ++x)
                any = any || pixels[size_t(y) * size_t(w) + size_t(x)] != 0;
            rows += any ? '#' : '.';
        }
        return rows;
    };
    const std::string consonant = inkRows("ก");
    const size_t top = consonant.find('#');
    ASSERT_NE(top, std::string::npos);
    for (const char* text : {"ก่", "ก้", "ก๊", "ก๋", "ก์", "กิ", "กี", "กั", "กึ", "กื", "กิ่", "กี้", "กั๊", "กึ๋"}) {
        SCOPED_TRACE(text);
        const std::string rows = inkRows(text);
        EXPECT_EQ(rows.substr(top), consonant.substr(top)) << "a mark reaches the consonant's rows";
        // Runs of inked rows above the consonant: one per mark, each parted
        // from the next and from the consonant by a blank row.
        const std::string above = rows.substr(0, top);
        int32_t runs = 0;
        for (size_t y = 0; y < above.size(); ++y)
            runs += above[y] == '#' && (y == 0 || above[y - 1] == '.');
        EXPECT_EQ(runs, int32_t(InPage(text).size()) - 1) << rows;
        EXPECT_EQ(above.back(), '.') << "the mark touches the consonant: " << rows;
    }
}

std::string FontName(const testing::TestParamInfo<FontRow>& info)
{
    const std::string name = info.param.file;
    return name.substr(0, name.find('.'));
}
INSTANTIATE_TEST_SUITE_P(Fonts, SampleLanguageFont, testing::ValuesIn(kFonts), FontName);
INSTANTIATE_TEST_SUITE_P(Fonts, SampleThaiFont, testing::Values(kFonts[4]), FontName);

TEST(SampleLanguages, EveryLanguageOfTheTableHasAFolder)
{
    for (uint32_t id = 1; id <= 20; ++id) {
        const SampleLanguage* language = FindSampleLanguage(id);
        ASSERT_NE(language, nullptr) << id;
        EXPECT_EQ(language->id, id);
    }
    EXPECT_EQ(FindSampleLanguage(0), nullptr);
    EXPECT_EQ(FindSampleLanguage(21), nullptr);
    EXPECT_EQ(SampleBitmapFontLanguages(), (std::vector<uint32_t>{15, 17, 18, 19, 20}));
    EXPECT_EQ(FindSampleLanguage(15)->codePage, 932u);
    EXPECT_EQ(FindSampleLanguage(17)->codePage, 936u);
    EXPECT_EQ(FindSampleLanguage(18)->codePage, 950u);
    EXPECT_EQ(FindSampleLanguage(19)->codePage, 874u);
    EXPECT_EQ(FindSampleLanguage(20)->codePage, 949u);
}

// A language's folder holds the base string tables, byte for byte, and its
// fonts; the building named in the script lies beside the others.
void ExpectLanguageFolder(uint32_t id)
{
    cTestTempFolder folder;
    SampleLayout layout;
    std::string error;
    ASSERT_TRUE(WriteSampleLayout(folder.Host(), &layout, &error, id)) << error;
    const SampleLanguage* language = FindSampleLanguage(id);
    const std::string english = "Res/Text/English/";
    const std::string own = std::string("Res/Text/") + language->name + "/";
    for (const std::string& path : SampleStringTablePaths()) {
        ASSERT_EQ(path.rfind(english, 0), 0u) << path;
        const std::string copy = own + path.substr(english.size());
        EXPECT_EQ(ReadAll(layout.gameFolder + "/" + copy), ReadAll(layout.gameFolder + "/" + path)) << copy;
    }
    for (const std::string& path : SampleLanguageFontPaths(id))
        EXPECT_TRUE(fs::is_regular_file(layout.gameFolder + "/" + path)) << path;
    if (language->building != nullptr) {
        EXPECT_TRUE(fs::is_regular_file(layout.buildingsFolder + "/" + language->building + ".bld"));
    }
}

TEST(SampleLanguages, ThaiFolderHoldsTheBaseTablesAndItsFonts)
{
    ExpectLanguageFolder(19);
}

TEST(SampleLanguages, FrenchFolderHoldsTheBaseTablesAndSheetFonts)
{
    ExpectLanguageFolder(3);
    EXPECT_EQ(SampleLanguageFontPaths(3).size(), SampleFontPaths().size());
}

TEST(SampleLanguages, LanguageWithoutAFolderIsRefused)
{
    cTestTempFolder folder;
    SampleLayout layout;
    std::string error;
    EXPECT_FALSE(WriteSampleLayout(folder.Host(), &layout, &error, 21));
    EXPECT_NE(error.find("language 21"), std::string::npos) << error;
    // Refused before anything is written.
    EXPECT_TRUE(fs::is_empty(folder.Host()));
}

}  // namespace
