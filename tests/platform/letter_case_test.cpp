// Letter case of the process code page, as names are folded without regard
// to case: pairs of each page, the letters that have no single capital, and
// the trail bytes of double-byte characters.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fs/file_system.h"
#include "platform/locale/c_locale.h"
#include "platform/locale/code_page.h"

namespace {

using namespace plat;

struct PagePair {
    const char* what;
    uint32_t page;
    std::string upper, lower;
};

// Each pair is one character in upper and lower case, in the page's bytes.
const PagePair kPairs[] = {
    {"A in 1252", 1252, "A", "a"},
    {"E acute in 1252", 1252, "\xC9", "\xE9"},
    {"S caron in 1252", 1252, "\x8A", "\x9A"},
    {"OE in 1252", 1252, "\x8C", "\x9C"},
    {"Y diaeresis in 1252, the capital below 0xA0", 1252, "\x9F", "\xFF"},
    {"thorn in 1252", 1252, "\xDE", "\xFE"},
    {"L stroke in 1250", 1250, "\xA3", "\xB3"},
    {"Z acute in 1250", 1250, "\x8F", "\x9F"},
    {"A ogonek in 1250", 1250, "\xA5", "\xB9"},
    {"De in 1251", 1251, "\xC4", "\xE4"},
    {"Io in 1251", 1251, "\xA8", "\xB8"},
    {"Ghe upturn in 1251", 1251, "\xA5", "\xB4"},
    {"Dje in 1251", 1251, "\x80", "\x90"},
    {"sigma in 1253", 1253, "\xD3", "\xF3"},
    {"alpha tonos in 1253", 1253, "\xA2", "\xDC"},
    {"S cedilla in 1254", 1254, "\xDE", "\xFE"},
    {"G breve in 1254", 1254, "\xD0", "\xF0"},
    {"A ogonek in 1257", 1257, "\xC0", "\xE0"},
    {"Z caron in 1257", 1257, "\xDE", "\xFE"},
    {"O horn in 1258", 1258, "\xD5", "\xF5"},
    {"D stroke in 1258", 1258, "\xD0", "\xF0"},
    {"full-width A in 932", 932, "\x82\x60", "\x82\x81"},
    {"Greek sigma in 932", 932, "\x83\xB0", "\x83\xD0"},
    {"Cyrillic De in 932", 932, "\x84\x44", "\x84\x74"},
    {"full-width A in 936", 936, "\xA3\xC1", "\xA3\xE1"},
    {"Cyrillic De in 936", 936, "\xA7\xA5", "\xA7\xD5"},
    {"full-width A in 949", 949, "\xA3\xC1", "\xA3\xE1"},
    {"full-width A in 950", 950, "\xA2\xCF", "\xA2\xE9"},
    {"Greek sigma in 950", 950, "\xA3\x55", "\xA3\x6D"},
};

// Characters that keep their bytes when upper-cased.
const PagePair kUnchanged[] = {
    {"sharp s in 1252 (no single capital)", 1252, "\xDF", "\xDF"},
    {"micro sign in 1252", 1252, "\xB5", "\xB5"},
    {"the multiplication sign in 1252", 1252, "\xD7", "\xD7"},
    {"micro sign in 1253 (a sign, not mu)", 1253, "\xB5", "\xB5"},
    {"iota with dialytika and tonos in 1253 (no single capital)", 1253, "\xC0", "\xC0"},
    {"dotless i in 1254 (its capital is ASCII I)", 1254, "\xFD", "\xFD"},
    {"Hebrew alef in 1255", 1255, "\xE0", "\xE0"},
    {"Thai ko kai in 874", 874, "\xA1", "\xA1"},
    {"a lead byte alone in 932", 932, "\x82", "\x82"},
    {"a Japanese character in 932", 932, "\x83\x5E", "\x83\x5E"},
    {"a trail byte of the value of a in 932", 932, "\x83\x61", "\x83\x61"},
    {"a trail byte of the value of a in 950", 950, "\xA4\x61", "\xA4\x61"},
};

class LetterCaseTest : public testing::Test {
protected:
    void TearDown() override { SetProcessCodePage(1252); }
};

TEST_F(LetterCaseTest, EachPageFoldsItsOwnLetterPairs)
{
    for (const PagePair& p : kPairs) {
        SCOPED_TRACE(p.what);
        SetProcessCodePage(p.page);
        EXPECT_EQ(TextToUpper(p.lower), p.upper);
        EXPECT_EQ(TextToUpper(p.upper), p.upper);
        EXPECT_EQ(TextToUpper("x" + p.lower + "y"), "X" + p.upper + "Y");
        if (p.upper.size() == 1) {
            EXPECT_EQ(CharToUpper(p.lower[0]), p.upper[0]);
            EXPECT_EQ(CharToLower(p.upper[0]), p.lower[0]);
            EXPECT_EQ(CharToLower(p.lower[0]), p.lower[0]);
        } else {
            const auto code = [](const std::string& c) {
                return static_cast<uint16_t>(static_cast<uint8_t>(c[0]) << 8 | static_cast<uint8_t>(c[1]));
            };
            EXPECT_EQ(DoubleByteCharToUpper(code(p.lower)), code(p.upper));
            // A byte of the character alone is no letter.
            EXPECT_EQ(CharToUpper(p.lower[0]), p.lower[0]);
        }
    }
}

TEST_F(LetterCaseTest, CharactersWithoutASingleCapitalKeepTheirBytes)
{
    for (const PagePair& p : kUnchanged) {
        SCOPED_TRACE(p.what);
        SetProcessCodePage(p.page);
        EXPECT_EQ(TextToUpper(p.lower), p.upper);
        if (p.lower.size() == 1) {
            EXPECT_EQ(CharToLower(p.lower[0]), p.lower[0]);
        }
    }
}

// The two bytes of a double-byte code.
std::string Code(uint16_t c)
{
    return std::string{static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
}

TEST_F(LetterCaseTest, SmallRomanNumeralsFoldWithTheirCapitals)
{
    // Each page's ten small numerals i to x and its ten capitals, in runs:
    // a name "ⅰ" is the folder "Ⅰ".
    const struct {
        uint32_t page;
        uint16_t small, capital;
    } runs[] = {
        {932, 0xFA40, 0x8754},  // the IBM row's small ones, the NEC row's capitals
        {932, 0xEEEF, 0x8754},  // the NEC-selected row's small ones
        {936, 0xA2A1, 0xA2F1},
        {949, 0xA5A1, 0xA5B0},
    };
    for (const auto& r : runs) {
        SetProcessCodePage(r.page);
        for (uint16_t k = 0; k < 10; ++k) {
            SCOPED_TRACE(testing::Message() << r.page << " numeral " << k + 1);
            const std::string small = Code(static_cast<uint16_t>(r.small + k));
            const std::string capital = Code(static_cast<uint16_t>(r.capital + k));
            EXPECT_EQ(DoubleByteCharToUpper(static_cast<uint16_t>(r.small + k)), r.capital + k);
            EXPECT_EQ(TextToUpper("x" + small), "X" + capital);
            EXPECT_EQ(TextToUpper(capital), capital);
            EXPECT_TRUE(MatchesWildcard(capital + "*", small + "a"));
        }
    }
}

TEST_F(LetterCaseTest, EitherCodeOfACharacterFoldsAlike)
{
    // Characters the page spells with two or three codes: a name holding
    // one code is the same name as one holding another, in either case.
    const struct {
        const char* what;
        uint32_t page;
        std::vector<uint16_t> codes;
    } twins[] = {
        {"kami, NEC-selected and IBM rows", 932, {0xEE62, 0xFB7E}},
        {"an ideograph at the start of both rows", 932, {0xED40, 0xFA5C}},
        {"not sign, JIS, NEC-selected and IBM rows", 932, {0x81CA, 0xEEF9, 0xFA54}},
        {"because, JIS and NEC rows", 932, {0x81E6, 0x879A}},
        {"approximately equal, JIS and NEC rows", 932, {0x81E0, 0x8790}},
        {"numero, NEC and IBM rows", 932, {0x8782, 0xFA59}},
        {"capital Roman one, NEC and IBM rows", 932, {0x8754, 0xFA4A}},
        {"small Roman one, with the capital", 932, {0x8754, 0xFA40, 0xEEEF, 0xFA4A}},
        {"ten", 950, {0xA451, 0xA2CC}},
        {"thirty", 950, {0xA4CA, 0xA2CE}},
        {"a box-drawing piece", 950, {0xA2A5, 0xF9E9}},
        {"double horizontal", 950, {0xA2A4, 0xF9F9}},
    };
    for (const auto& t : twins) {
        SCOPED_TRACE(t.what);
        SetProcessCodePage(t.page);
        const std::string first = TextToUpper("a" + Code(t.codes[0]) + "b");
        EXPECT_EQ(first.substr(0, 1), "A");
        for (uint16_t code : t.codes) {
            SCOPED_TRACE(testing::Message() << std::hex << code);
            EXPECT_EQ(DoubleByteCharToUpper(code), DoubleByteCharToUpper(t.codes[0]));
            EXPECT_EQ(TextToUpper("a" + Code(code) + "b"), first);
            EXPECT_EQ(TextToUpper("A" + Code(code) + "B"), first);
            EXPECT_TRUE(MatchesWildcard("a" + Code(t.codes[0]) + "?", "A" + Code(code) + "B"));
            EXPECT_TRUE(MatchesWildcard("A" + Code(code) + "*", "a" + Code(t.codes.back()) + "b"));
        }
    }
    // Characters of one code each stay apart.
    SetProcessCodePage(932);
    EXPECT_NE(TextToUpper(Code(0xFB7E)), TextToUpper(Code(0xFB7D)));
    EXPECT_NE(TextToUpper(Code(0x8754)), TextToUpper(Code(0x8755)));
}

TEST_F(LetterCaseTest, FinalSigmaFoldsToSigmaWhoseLowerFormIsSigma)
{
    SetProcessCodePage(1253);
    EXPECT_EQ(CharToUpper('\xF2'), '\xD3');
    EXPECT_EQ(CharToLower('\xD3'), '\xF3');
    EXPECT_EQ(TextToUpper("\xF3\xF2"), "\xD3\xD3");
}

TEST_F(LetterCaseTest, AnAsciiOnlyPageChangesOnlyAToZ)
{
    SetProcessCodePage(1252);
    const std::string ascii = "az AZ 09 _~.";
    EXPECT_EQ(TextToUpper(ascii), "AZ AZ 09 _~.");
    // Every page keeps ASCII's pairs and adds none to them.
    for (uint32_t page : {874u, 932u, 936u, 949u, 950u, 1250u, 1251u, 1252u, 1253u, 1254u, 1255u, 1256u, 1257u, 1258u}) {
        SCOPED_TRACE(page);
        SetProcessCodePage(page);
        for (int c = 0; c < 0x80; ++c) {
            const char expected = c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : static_cast<char>(c);
            EXPECT_EQ(CharToUpper(static_cast<char>(c)), expected);
        }
        for (int c = 0x80; c < 0x100; ++c) {
            EXPECT_GE(static_cast<uint8_t>(CharToUpper(static_cast<char>(c))), 0x80);
            EXPECT_GE(static_cast<uint8_t>(CharToLower(static_cast<char>(c))), 0x80);
        }
    }
}

// The C runtime's case tables of the single-byte pages are kept by hand;
// the fold comes from the pages' own conversion tables. Both agree, but for
// final sigma, which the runtime's pairs leave as it is and the fold takes
// to the capital sigma, as a case-blind file system does.
TEST_F(LetterCaseTest, TheFoldAgreesWithTheCRuntimesCaseTables)
{
    const struct {
        const char* locale;
        uint32_t page;
    } kPages[] = {{"polish", 1250},  {"russian", 1251}, {"german", 1252},     {"greek", 1253},
                  {"turkish", 1254}, {"arabic", 1256},  {"vietnamese", 1258}};
    for (const auto& [locale, page] : kPages) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(SetCLocale(locale));
        SetProcessCodePage(page);
        for (int c = 0x80; c < 0x100; ++c) {
            if (page == 1253 && c == 0xF2)
                continue;
            EXPECT_EQ(static_cast<uint8_t>(CharToUpper(static_cast<char>(c))), CLocaleToUpper(static_cast<uint8_t>(c)))
                << std::hex << c;
            EXPECT_EQ(static_cast<uint8_t>(CharToLower(static_cast<char>(c))), CLocaleToLower(static_cast<uint8_t>(c)))
                << std::hex << c;
        }
    }
    SetCLocale("C");
}

}  // namespace
