// Character steps of the process code page (platform/locale/code_page.h):
// a lead byte and the byte after it are one character only where that byte
// can end a double-byte character; before any other byte, or at the end of
// the text, a lead byte stands alone, and the byte after it (a separator,
// a colon, a control character) is a character of its own.

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>

#include "platform/locale/code_page.h"
#include "tests/support/scoped_code_page.h"

namespace {

TEST(CharLength, ALeadBytePairsOnlyWithATrailByte)
{
    struct Case {
        uint32_t codePage;
        std::string text;
        size_t at;
        size_t length;
        size_t within = 0;  // the bytes given; 0: the whole text
    };
    using std::string;
    const Case cases[] = {
        // Lead bytes before the lowest, a middle and the highest trail bytes,
        // '\' among them (the trail byte that looks like a separator).
        {932, string("\x81\x40", 2), 0, 2},
        {932, string("\x95\x5C", 2), 0, 2},
        {932, string("\x9F\x7E", 2), 0, 2},
        {932, string("\xE0\x80", 2), 0, 2},
        {932, string("\xFC\xFC", 2), 0, 2},
        {936, string("\x81\xFE", 2), 0, 2},
        {949, string("\xB0\xA1", 2), 0, 2},
        {950, string("\xA4\x40", 2), 0, 2},
        {950, string("\xFE\xFE", 2), 0, 2},
        // A pair in the middle of a text.
        {932, string("a\x93\xFA" "b", 4), 1, 2},
        // Lead bytes before a byte no page's character ends with.
        {932, string("\x95/", 2), 0, 1},
        {932, string("\x95:", 2), 0, 1},
        {932, string("\x95<", 2), 0, 1},
        {932, string("\x95 ", 2), 0, 1},
        {932, string("\x95\x3F", 2), 0, 1},
        {932, string("\x95\x1F", 2), 0, 1},
        {932, string("\x95\x00", 2), 0, 1},
        {932, string("\x95\x7F", 2), 0, 1},
        {932, string("\x95\xFF", 2), 0, 1},
        {936, string("\x81\xFF", 2), 0, 1},
        {949, string("\xB0/", 2), 0, 1},
        {950, string("\xA4\x7F", 2), 0, 1},
        // A lead byte at the end of the text, or of the length given.
        {932, string("a\x95", 2), 1, 1},
        {936, string("\x81\x40", 2), 0, 1, 1},
        // Bytes that lead no character of the page.
        {932, string("\xA0\x40", 2), 0, 1},
        {932, string("\xFD\x40", 2), 0, 1},
        {950, string("\x81\x40", 2), 0, 1},
        {932, string("\x40\x95", 2), 0, 1},
        {1252, string("\x95\x5C", 2), 0, 1},
        {1252, string("\xE9\xE9", 2), 0, 1},
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE("case " + std::to_string(k) + ", page " + std::to_string(c.codePage));
        travonel_test::cScopedCodePage page(c.codePage);
        const size_t within = c.within != 0 ? c.within : c.text.size();
        EXPECT_EQ(plat::CharLength(c.text.data(), c.at, within), c.length);
    }
}

// Each byte of a single-byte page is a character of its own, as Windows
// reads it: a letter and the marks after it are not joined into one
// precomposed character, so a pointed Hebrew name keeps the host name the
// game's file system gives it, both ways.
TEST(CodePageToUtf8, EachByteOfASingleBytePageIsACharacterOfItsOwn)
{
    const struct {
        uint32_t codePage;
        std::string text;
        std::string utf8;
    } cases[] = {
        {1255, "\xE5\xC9", "\xD7\x95\xD6\xB9"},                              // vav, holam
        {1255, "\xF9\xD1\xC8", "\xD7\xA9\xD7\x81\xD6\xB8"},               // shin, shin dot, qamats
        {1255, "\xE1\xCC" "A", "\xD7\x91\xD6\xBC" "A"},                      // bet, dagesh
        {1258, "a\xEC", "a\xCC\x81"},                                         // a, acute
        {1252, "Caf\xE9", "Caf\xC3\xA9"},
    };
    for (const auto& c : cases) {
        std::string utf8;
        ASSERT_TRUE(plat::CodePageToUtf8In(c.codePage, c.text, &utf8)) << c.codePage;
        EXPECT_EQ(utf8, c.utf8) << c.codePage;
        std::string back;
        ASSERT_TRUE(plat::Utf8ToCodePageIn(c.codePage, utf8, &back)) << c.codePage;
        EXPECT_EQ(back, c.text) << c.codePage;
    }
}

}  // namespace
