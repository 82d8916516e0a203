/*
 * Checks the C locale layer: which names it accepts, which code page belongs to each, and how
 * single bytes change case under it. The current locale and the process code page are two separate
 * global settings, and the second follows the first only on request. Since both outlive a test,
 * the fixture puts them back before and after each one. The case tests first select a locale,
 * because the conversions take just a byte and depend on the current setting.
 */
#include "platform/locale/c_locale.h"

#include <gtest/gtest.h>

#include "platform/locale/code_page.h"

namespace {

class CLocaleTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    // This also runs when an ASSERT has left the test body early, so a locale selected there does
    // not reach the next test.
    void TearDown() override { Reset(); }
    static void Reset()
    {
        plat::SetCLocale("C");
        // Selecting "C" leaves the process code page as it was, so it needs its own reset.
        plat::SetProcessCodePage(1252);
    }
};

TEST_F(CLocaleTest, NamesAndCodePages)
{
    struct Case {
        const char* name;
        uint32_t codePage;  // 0: refused
    };
    const Case cases[] = {
        {"english-us", 1252}, {"English-UK", 1252}, {"FRENCH", 1252},       {"japanese", 932},
        {"chinese-simplified", 936}, {"chinese-traditional", 950}, {"korean", 949}, {"thai", 874},
        {"russian", 1251},    {"polish", 1250},     {"hebrew", 1255},       {"arabic", 1256},
        {"greek", 1253},      {"turkish", 1254},    {"vietnamese", 1258},   {"albanian", 1250},
        {"hindi", 0},         {"latin", 0},         {"tagalog", 0},         {"klingon", 0},
        {"", 1252},  // the user default
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plat::LookUpCLocaleCodePage(c.name), c.codePage);
        // Starting from "C" makes one expected value serve both outcomes: a refused name leaves
        // "C" in place, whose code page is 0, the same 0 that marks a refusal in the table.
        plat::SetCLocale("C");
        EXPECT_EQ(plat::SetCLocale(c.name), c.codePage != 0);
        EXPECT_EQ(plat::GetCLocaleCodePage(), c.codePage);
    }
    EXPECT_FALSE(plat::SetCLocale(nullptr));
    EXPECT_TRUE(plat::SetCLocale("Polish"));
    // Names match in either case, and the stored name comes back in lower case.
    EXPECT_STREQ(plat::GetCLocaleName(), "polish");
    EXPECT_FALSE(plat::SetCLocale("latin"));
    EXPECT_STREQ(plat::GetCLocaleName(), "polish") << "a refused name changes nothing";
    EXPECT_TRUE(plat::SetCLocale("C"));
    EXPECT_STREQ(plat::GetCLocaleName(), "C");
    EXPECT_EQ(plat::GetCLocaleCodePage(), 0u);
}

TEST_F(CLocaleTest, ProcessCodePageChangesOnlyWhenAsked)
{
    ASSERT_TRUE(plat::SetCLocale("japanese"));
    EXPECT_EQ(plat::GetProcessCodePage(), 1252u);
    EXPECT_TRUE(plat::SetProcessCodePageFromCLocale());
    EXPECT_EQ(plat::GetProcessCodePage(), 932u);
    ASSERT_TRUE(plat::SetCLocale("C"));
    // "C" has no code page to hand over, so the call fails and the 932 set before stays.
    EXPECT_FALSE(plat::SetProcessCodePageFromCLocale());
    EXPECT_EQ(plat::GetProcessCodePage(), 932u);
}

TEST_F(CLocaleTest, LetterCaseByCodePage)
{
    struct Case {
        const char* locale;
        uint8_t upper;
        uint8_t lower;
    };
    // The distance between the two forms varies, so no fixed offset would do: 0x20 for 0xC7 and
    // 0xE7 in French, but 0x60 for 0x9F and 0xFF, and 0x14 for 0xA5 and 0xB9 in Polish.
    const Case pairs[] = {
        {"C", 'A', 'a'},          {"C", 'Z', 'z'},          {"french", 0xC7, 0xE7},  // Ç ç
        {"french", 0x9F, 0xFF},   // Ÿ ÿ
        {"french", 0x8A, 0x9A},   // Š š
        {"french", 0xDE, 0xFE},   // Þ þ
        {"polish", 0xA3, 0xB3},   // Ł ł
        {"polish", 0xA5, 0xB9},   // Ą ą
        {"russian", 0xC0, 0xE0},  // А а
        {"russian", 0xA8, 0xB8},  // Ё ё
        {"greek", 0xC1, 0xE1},    // Α α
        {"greek", 0xA2, 0xDC},    // Ά ά
        {"turkish", 0xD0, 0xF0},  // Ğ ğ
        {"vietnamese", 0xC3, 0xE3},
    };
    for (const Case& c : pairs) {
        SCOPED_TRACE(c.locale);
        ASSERT_TRUE(plat::SetCLocale(c.locale));
        EXPECT_EQ(plat::CLocaleToLower(c.upper), c.lower);
        EXPECT_EQ(plat::CLocaleToUpper(c.lower), c.upper);
    }
    // Bytes without two forms in the page keep their case.
    const Case unchanged[] = {
        {"C", 0xC7, 0xC7},       {"french", 0xD7, 0xD7},   // ×
        {"french", 0xDF, 0xDF},  // ß has no single upper-case byte
        {"french", 0xB5, 0xB5},  // µ
        {"japanese", 0xC7, 0xC7}, {"japanese", 0x83, 0x83}, {"thai", 0xC0, 0xC0}, {"hebrew", 0xE0, 0xE0},
        {"turkish", 0xDD, 0xDD},  // İ: no simple pair within the page
        {"turkish", 0xFD, 0xFD},  // ı
    };
    for (const Case& c : unchanged) {
        SCOPED_TRACE(c.locale);
        ASSERT_TRUE(plat::SetCLocale(c.locale));
        // Both columns hold the same byte in this table, and both conversions must return it as it
        // is.
        EXPECT_EQ(plat::CLocaleToLower(c.upper), c.lower);
        EXPECT_EQ(plat::CLocaleToUpper(c.upper), c.lower);
    }
}

TEST_F(CLocaleTest, CaseTablesAreConsistentPairs)
{
    for (const char* locale : {"C", "english-us", "polish", "russian", "greek", "turkish", "arabic", "hebrew",
                               "vietnamese", "thai", "japanese", "korean"}) {
        ASSERT_TRUE(plat::SetCLocale(locale));
        // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would
        // never end.
        for (int b = 0; b < 256; ++b) {
            const uint8_t c = static_cast<uint8_t>(b);
            const uint8_t low = plat::CLocaleToLower(c);
            const uint8_t up = plat::CLocaleToUpper(c);
            // A byte may change in one direction at most; the two checks after this require that
            // converting back gives the same byte again.
            ASSERT_FALSE(low != c && up != c) << locale << " byte " << b << " has both a lower and an upper form";
            if (low != c) {
                ASSERT_EQ(plat::CLocaleToUpper(low), c) << locale << " byte " << b;
            }
            if (up != c) {
                ASSERT_EQ(plat::CLocaleToLower(up), c) << locale << " byte " << b;
            }
            // ASCII letters keep the plain offset of 0x20 in each locale listed, Turkish included:
            // 'I' is 0x49 and goes to 0x69, 'i'.
            if (b < 0x80) {
                const bool isUpper = b >= 'A' && b <= 'Z';
                const bool isLower = b >= 'a' && b <= 'z';
                ASSERT_EQ(low, isUpper ? b + 0x20 : b);
                ASSERT_EQ(up, isLower ? b - 0x20 : b);
            }
        }
    }
}

}  // namespace
