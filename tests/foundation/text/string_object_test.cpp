/*
 * Tests a reference-counted string class and the free functions that turn text into numbers and
 * bytes into hexadecimal and back. Expected texts that hold a zero byte carry the s suffix, so a
 * comparison through Std() covers the bytes behind the zero as well. Strings made on the heap are
 * ended by Release and those on the stack by scope, so the expected counts depend on where an
 * object came from. The larger tests run over a table of cases and print the input that failed. No
 * test relies on state left by another.
 */
#include "foundation/text/string_object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// A string made with new starts at count 0, so Release has to treat 0 as the end instead of
// wrapping below it. The second half walks the count through 1, 2, 1, 0 and reads the text while
// one reference is left.
TEST(StringObject, ReleaseOfANewStringDestroysIt)
{
    cWQString* s = new cWQString("abc");
    EXPECT_EQ(s->Release(), 0u);  // count 0: destroyed (the sanitiser build checks it)

    cWQString* t = new cWQString("abc");
    EXPECT_EQ(t->AddRef(), 1u);
    EXPECT_EQ(t->AddRef(), 2u);
    EXPECT_EQ(t->Release(), 1u);
    EXPECT_EQ(t->Std(), "abc");  // still alive
    EXPECT_EQ(t->Release(), 0u);
}

TEST(StringObject, CopiesAndAssignmentsLeaveTheCountAlone)
{
    // WQNewString hands out a string that already has one reference, unlike plain new. That is why
    // the AddRef below gives 2 and two Releases are needed at the end.
    cWQString* source = WQNewString("abc");
    source->AddRef();  // count 2
    cWQString* copy = new cWQString(*source);
    // The source stands at 2, so a copied count would answer 3 here. The 1 shows that the copy
    // began at 0.
    EXPECT_EQ(copy->AddRef(), 1u);
    EXPECT_EQ(copy->Std(), "abc");

    *copy = cWQString("xyz");
    EXPECT_EQ(copy->Release(), 0u);  // assignment did not touch the count of 1

    *source = *source;
    // Self-assignment has to keep the text and the count of 2, which the Releases then take to 1
    // and 0.
    EXPECT_EQ(source->Std(), "abc");
    EXPECT_EQ(source->Release(), 1u);
    EXPECT_EQ(source->Release(), 0u);
}

TEST(StringObject, QueryInterface)
{
    cWQString* s = WQNewString("abc");
    void* out = nullptr;
    // Each successful query adds a reference: 1 from WQNewString and two successes make 3, counted
    // down at the end as 2, 1, 0. The refused query adds none.
    EXPECT_TRUE(s->QueryInterface(kWQIIDString, &out));
    // The cast applies whatever offset the base has inside the object, so this checks that the
    // void pointer may be cast straight back to the interface asked for.
    EXPECT_EQ(out, static_cast<cWQStringInterface*>(s));
    EXPECT_TRUE(s->QueryInterface(kKXIIDUnknown, &out));
    EXPECT_EQ(out, static_cast<cKXInterface*>(s));
    // The address of a local is a value no query could produce, so an unknown id is seen to leave
    // out as it was, not set to null.
    int sentinel = 0;
    out = &sentinel;
    EXPECT_FALSE(s->QueryInterface(KXIID{0x6A}, &out));
    EXPECT_EQ(out, &sentinel);
    EXPECT_EQ(s->Release(), 2u);
    EXPECT_EQ(s->Release(), 1u);
    EXPECT_EQ(s->Release(), 0u);
}

TEST(StringObject, ConstructorsTakeExactBytes)
{
    EXPECT_EQ(cWQString().Length(), 0u);
    EXPECT_EQ(cWQString(static_cast<const char*>(nullptr)).Length(), 0u);
    // Without a length the text ends at its first zero byte. With the length 5, the next line
    // keeps the zero and the two characters behind it.
    EXPECT_EQ(cWQString("ab\0cd").Length(), 2u);
    EXPECT_EQ(cWQString("ab\0cd", 5).Std(), "ab\0cd"s);
    const cWQString withZero("ab\0cd", 5);
    // Going through the interface reference rules out the copy constructor, so the constructor
    // that takes an interface is the one tested. It has to carry over all five bytes too.
    const cWQStringInterface& face = withZero;
    EXPECT_EQ(cWQString(face).Std(), "ab\0cd"s);
    // The zero byte after the last character is always there.
    EXPECT_EQ(withZero.CStr()[5], '\0');
    EXPECT_EQ(withZero.Data(), withZero.CStr());
}

TEST(StringObject, SubstringConstructor)
{
    const cWQString source("abcdef");
    EXPECT_EQ(cWQString(source, 2, 3).Std(), "cde");
    EXPECT_EQ(cWQString(source, 4, 99).Std(), "ef");
    // A start equal to the length is legal and yields nothing, while 7 lies past the end and
    // throws. The count has no such limit: 99 from position 4 is cut to the two characters left.
    EXPECT_EQ(cWQString(source, 6, 1).Std(), "");
    EXPECT_THROW(cWQString(source, 7, 1), std::out_of_range);
}

TEST(StringObject, AssignKeepsZeroBytesAndAssignCStringItsOwnText)
{
    cWQString s;
    s.Assign("a\0b", 3);
    EXPECT_EQ(s.Length(), 3u);
    EXPECT_EQ(s.Std(), "a\0b"s);

    s.AssignCString("abc");
    // The argument points into the string's own buffer, so the new text must be secured before the
    // old one is overwritten or freed.
    s.AssignCString(s.CStr() + 1);
    EXPECT_EQ(s.Std(), "bc");
    s.AssignCString(s.CStr());
    EXPECT_EQ(s.Std(), "bc");
    // A long text, so the copy is not in the small-string buffer.
    const std::string longText(300, 'x');
    s.AssignCString((longText + "y").c_str());
    // The text is 300 times x and one y, so offset 299 is the last x and the tail from there is
    // "xy".
    s.AssignCString(s.CStr() + 299);
    EXPECT_EQ(s.Std(), "xy");

    cWQString t("abcdef");
    // Overlap once more, now with a length: three bytes from offset 2 are kept and the "f" behind
    // them has to go.
    t.Assign(t.Data() + 2, 3);
    EXPECT_EQ(t.Std(), "cde");
    t.AssignString(t);
    EXPECT_EQ(t.Std(), "cde");
    t.AssignString(cWQString("q\0r", 3));
    EXPECT_EQ(t.Std(), "q\0r"s);
}

TEST(StringObject, AppendCStringReturnsTheObject)
{
    cWQString s("ab");
    // Null is appended as nothing, and the chain goes on with the same object.
    cWQString& result = s.AppendCString("cd").AppendCString(nullptr);
    EXPECT_EQ(&result, &s);
    EXPECT_EQ(s.Std(), "abcd");
    // The string grows while it is its own source. The number of characters to add must be fixed
    // first, or the terminator that ends the source would be overwritten before it is reached.
    s.AppendCString(s.CStr());
    EXPECT_EQ(s.Std(), "abcdabcd");
}

// The texts are std::string, not const char*, so that a case can contain a zero byte or end in
// one.
struct EqualCase {
    std::string a;
    std::string b;
    bool equal;
};

TEST(StringObject, IsEqualComparesEveryByte)
{
    const EqualCase cases[] = {
        {"abc", "abc", true},
        {"abc", "ABC", false},
        {"", "", true},
        {"a\0"s, "a", false},
        {"a", "a\0"s, false},
        {"a\0b"s, "a\0c"s, false},
        {"a\0b"s, "a\0b"s, true},
        {"abc", "abd", false},
        {"abc", "ab", false},
    };
    for (const EqualCase& c : cases) {
        const cWQString a(c.a);
        const cWQString b(c.b);
        EXPECT_EQ(a.IsEqual(b), c.equal) << testing::PrintToString(c.a) << " vs " << testing::PrintToString(c.b);
    }
}

TEST(StringObject, LeftRightMid)
{
    const cWQString s("abc");
    struct Case {
        cWQString result;
        const char* expected;
    };
    // Counts beyond the length are cut, and Mid starting at or past the end gives an empty string
    // where the substring constructor would throw for 9. In the last case 2 + 0xFFFFFFFF would
    // wrap to 1 in 32 bits, so the end cannot be worked out by that sum.
    const Case cases[] = {
        {s.Left(10), "abc"}, {s.Left(3), "abc"}, {s.Left(2), "ab"},  {s.Left(0), ""},
        {s.Right(2), "bc"},  {s.Right(3), "abc"}, {s.Right(10), "abc"}, {s.Right(0), ""},
        {s.Mid(3, 5), ""},   {s.Mid(1, 99), "bc"}, {s.Mid(0, 1), "a"},  {s.Mid(1, 0), ""},
        {s.Mid(9, 1), ""},   {s.Mid(2, 0xFFFFFFFFu), "c"},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].result.Std(), cases[i].expected) << "case " << i;
}

TEST(StringObject, SplitPeelsFieldsOffTheFront)
{
    cWQString line("key = value");
    // Split returns what stands before the first separator and keeps what stands behind it; the
    // separator itself is dropped and the blanks around it stay.
    EXPECT_EQ(line.Split("=").Std(), "key ");
    EXPECT_EQ(line.Std(), " value");

    cWQString none("no separator");
    EXPECT_EQ(none.Split("=").Std(), "");
    EXPECT_EQ(none.Std(), "no separator");

    cWQString whole("a=b");
    // An empty or null separator returns the whole text but removes nothing, so a loop that peels
    // off fields with one would never get to the end.
    EXPECT_EQ(whole.Split("").Std(), "a=b");
    EXPECT_EQ(whole.Split(nullptr).Std(), "a=b");
    EXPECT_EQ(whole.Std(), "a=b");

    cWQString fields("a,b,,c");
    EXPECT_EQ(fields.Split(",").Std(), "a");
    EXPECT_EQ(fields.Split(",").Std(), "b");
    // This empty result is the field between two commas, and it is consumed: ",c" becomes "c". The
    // next Split finds no comma and also returns an empty string, but leaves "c" in place. A
    // caller therefore cannot tell the two apart by the result and must take the last field from
    // what remains.
    EXPECT_EQ(fields.Split(",").Std(), "");
    EXPECT_EQ(fields.Std(), "c");
    EXPECT_EQ(fields.Split(",").Std(), "");
    EXPECT_EQ(fields.Std(), "c");

    cWQString multi("x::y::z");
    EXPECT_EQ(multi.Split("::").Std(), "x");
    EXPECT_EQ(multi.Std(), "y::z");

    cWQString atEnd("ab=");
    EXPECT_EQ(atEnd.Split("=").Std(), "ab");
    EXPECT_EQ(atEnd.Std(), "");
}

TEST(StringObject, TrimRemovesSpacesOnly)
{
    struct Case {
        const char* text;
        // A member pointer lets one table drive the three trims, which work in place and return
        // nothing.
        void (cWQString::*trim)();
        const char* expected;
    };
    // A tab or newline stops the trim and so protects the spaces behind it: "  \ta" loses two
    // spaces and keeps its tab.
    const Case cases[] = {
        {"\t a \t", &cWQString::TrimLeft, "\t a \t"},
        {"  \ta", &cWQString::TrimLeft, "\ta"},
        {"  a\t  ", &cWQString::TrimRight, "  a\t"},
        {"   ", &cWQString::TrimRight, ""},
        {"   ", &cWQString::TrimLeft, ""},
        {"", &cWQString::Trim, ""},
        {"  a b  ", &cWQString::Trim, "a b"},
        {"a\n ", &cWQString::Trim, "a\n"},
    };
    for (const Case& c : cases) {
        cWQString s(c.text);
        (s.*c.trim)();
        EXPECT_EQ(s.Std(), c.expected) << testing::PrintToString(std::string(c.text));
    }
}

TEST(StringObject, StartsWithAndEndsWith)
{
    struct Case {
        const char* text;
        const char* bytes;
        // The number of bytes to compare, which need not be the length of the text in bytes: "xyz"
        // with 0 compares nothing and so matches.
        uint32_t n;
        bool starts;
        bool ends;
    };
    // With 4 bytes against a text of 3 the lengths must be checked first, since the start for
    // EndsWith would be 3 - 4, below zero.
    const Case cases[] = {
        {"abc", "", 0, true, true},
        {"", "", 0, true, true},
        {"abc", "abcd", 4, false, false},
        {"abc", "abc", 3, true, true},
        {"abc", "ab", 2, true, false},
        {"abc", "bc", 2, false, true},
        {"abc", "AB", 2, false, false},
        {"abc", "BC", 2, false, false},
        {"abc", "xyz", 0, true, true},
    };
    for (const Case& c : cases) {
        const cWQString s(c.text);
        EXPECT_EQ(s.StartsWith(c.bytes, c.n), c.starts) << c.text << " / " << c.bytes;
        EXPECT_EQ(s.EndsWith(c.bytes, c.n), c.ends) << c.text << " / " << c.bytes;
    }
    const cWQString zero("a\0b", 3);
    EXPECT_TRUE(zero.StartsWith("a\0", 2));
    EXPECT_TRUE(zero.EndsWith("\0b", 2));
}

TEST(StringObject, CaseMappingStopsAtAZeroByte)
{
    cWQString s("AbC-1");
    s.MakeLower();
    EXPECT_EQ(s.Std(), "abc-1");
    s.MakeUpper();
    EXPECT_EQ(s.Std(), "ABC-1");
    // The length stays 5; just the letters before the zero change, so "Cd" keeps its case both
    // times.
    cWQString z("Ab\0Cd", 5);
    z.MakeLower();
    EXPECT_EQ(z.Std(), "ab\0Cd"s);
    z.MakeUpper();
    EXPECT_EQ(z.Std(), "AB\0Cd"s);
}

TEST(StringObject, SprintfAssignsTheCharactersProduced)
{
    cWQString s("old");
    cWQString& result = s.Sprintf("%d-%s-%04X", 5, "x", 0xAB);
    EXPECT_EQ(&result, &s);
    EXPECT_EQ(s.Std(), "5-x-00AB");
    // One character is produced and it is a zero byte. The length has to come from the number of
    // characters produced, as a search for the terminator would find 0.
    s.Sprintf("%c", 0);
    EXPECT_EQ(s.Length(), 1u);
    EXPECT_EQ(s.Std(), "\0"s);
    s.Sprintf("%s", "");
    EXPECT_EQ(s.Length(), 0u);
}

TEST(StringObject, SprintfMayReadItsOwnText)
{
    cWQString s("abc");
    // Both arguments point into the text being replaced, so the result must be complete before the
    // old text goes. The second case repeats this with 1000 characters.
    s.Sprintf("%s%s", s.CStr(), s.CStr());
    EXPECT_EQ(s.Std(), "abcabc");
    cWQString longText(std::string(1000, 'q'));
    longText.Sprintf("<%s>", longText.CStr());
    EXPECT_EQ(longText.Std(), "<" + std::string(1000, 'q') + ">");
}

TEST(StringObject, SprintfIsCutAt32768Characters)
{
    // The lengths stand on both sides of 512 and of the limit, with 100000 far beyond it. Longer
    // output is cut without an error: 32769 characters leave 32768.
    for (const size_t length : {size_t{511}, size_t{512}, size_t{513}, size_t{32767}, size_t{32768},
                                size_t{32769}, size_t{100000}}) {
        std::string text(length, 'a');
        // Changing every seventh letter makes a shifted or repeated stretch visible, which a run
        // of equal letters would hide.
        for (size_t i = 0; i < length; i += 7)
            text[i] = static_cast<char>('a' + i % 26);
        cWQString s;
        s.Sprintf("%s", text.c_str());
        const size_t kept = std::min<size_t>(length, cWQString::kSprintfLimit);
        EXPECT_EQ(s.Length(), kept) << length;
        EXPECT_EQ(s.Std(), text.substr(0, kept)) << length;
        EXPECT_EQ(s.CStr()[s.Length()], '\0');
    }
    // The loop takes its limit from the constant and would pass with a somewhat different one, so
    // the number itself is pinned here.
    EXPECT_EQ(cWQString::kSprintfLimit, 32768u);
}

struct TextToUIntCase {
    const char* text;
    uint32_t value;
};

// With parameters each text becomes a test of its own, so one failure does not keep the others
// from running.
class TextToUInt : public testing::TestWithParam<TextToUIntCase> {};

TEST_P(TextToUInt, Converts)
{
    // A minus sign negates modulo 2^32, so "-5" gives 0xFFFFFFFB and "-4294967295" gives 1. A size
    // that does not fit gives 0xFFFFFFFF whatever the sign: "-4294967296" is not negated
    // afterwards.
    EXPECT_EQ(WQTextToUInt(GetParam().text), GetParam().value);
}

// The base depends on the whole text, even on parts where no digit is read: "10a" is 0x10A, or
// 266, and "12 f" is 0x12 because of the f behind the blank. In " 0x10" the prefix is not at the
// start and no letter from a to f occurs, so base 10 reads the 0 and stops at the x. In " 0x1a"
// the letter selects base 16, and then the prefix is accepted after the blank.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextToUInt,
    testing::Values(
        TextToUIntCase{"10", 10}, TextToUIntCase{"0x10", 16}, TextToUIntCase{"0X10", 16},
        TextToUIntCase{"10a", 266}, TextToUIntCase{"", 0}, TextToUIntCase{nullptr, 0},
        // A hexadecimal letter anywhere switches to base 16.
        TextToUIntCase{"ff", 255}, TextToUIntCase{"1A", 26}, TextToUIntCase{"abc", 0xABC},
        TextToUIntCase{"1e3", 0x1E3}, TextToUIntCase{"12 f", 0x12}, TextToUIntCase{"0x1g", 1},
        TextToUIntCase{"0x", 0}, TextToUIntCase{"00x10", 0},
        // Stops at the first character that is not a digit.
        TextToUIntCase{"12z", 12}, TextToUIntCase{"z12", 0}, TextToUIntCase{"12 34", 12},
        TextToUIntCase{"1.5", 1},
        // White space and one sign first.
        TextToUIntCase{"  42", 42}, TextToUIntCase{" \t\n7", 7}, TextToUIntCase{"+7", 7},
        TextToUIntCase{"-1", 0xFFFFFFFFu}, TextToUIntCase{" -5", 0xFFFFFFFBu},
        TextToUIntCase{"-4294967295", 1}, TextToUIntCase{"- 5", 0}, TextToUIntCase{"+-5", 0},
        TextToUIntCase{"--5", 0}, TextToUIntCase{"-", 0},
        // Only a text beginning with 0x is hexadecimal without a letter.
        TextToUIntCase{" 0x10", 0}, TextToUIntCase{"-0x10", 0}, TextToUIntCase{" 0x1a", 0x1A},
        TextToUIntCase{"-ff", 0xFFFFFF01u},
        // Saturation at 32 bits.
        TextToUIntCase{"4294967295", 0xFFFFFFFFu}, TextToUIntCase{"4294967296", 0xFFFFFFFFu},
        TextToUIntCase{"99999999999999999999999999", 0xFFFFFFFFu},
        TextToUIntCase{"-4294967296", 0xFFFFFFFFu}, TextToUIntCase{"0xFFFFFFFF", 0xFFFFFFFFu},
        TextToUIntCase{"0x100000000", 0xFFFFFFFFu}, TextToUIntCase{"fffffffff", 0xFFFFFFFFu},
        TextToUIntCase{"0x00000000000000000000000000000001", 1}));

TEST(HexText, BytesToHexWritesUpperCaseAndAZeroByte)
{
    const uint8_t bytes[] = {0x01, 0xAB};
    // Two bytes take four digits and a terminator; the sixth place is a guard that must keep its
    // '#'.
    char out[6];
    std::memset(out, '#', sizeof out);
    WQBytesToHex(bytes, 2, out);
    EXPECT_EQ(std::string(out, 5), "01AB\0"s);
    EXPECT_EQ(out[5], '#');

    std::memset(out, '#', sizeof out);
    // Even no bytes at all write the terminator, so the target needs room for 2 * n + 1 characters
    // at n = 0 too.
    WQBytesToHex(bytes, 0, out);
    EXPECT_EQ(out[0], '\0');
    EXPECT_EQ(out[1], '#');
}

// The bytes are expected in the output even where ok is false, since a failed decoding still fills
// it.
struct HexCase {
    std::string text;
    std::vector<uint8_t> bytes;
    bool ok;
};

TEST(HexText, HexToBytes)
{
    // A bad digit counts as 0 and spoils just its own half of the byte: "G1" gives 0x01 and "1G"
    // gives 0x10.
    const HexCase cases[] = {
        {"01ab", {0x01, 0xAB}, true},
        {"01AB", {0x01, 0xAB}, true},
        {"0G", {0x00}, false},
        {"G1", {0x01}, false},
        {"1G", {0x10}, false},
        {"", {}, true},
        // Decoding goes on past a bad digit.
        {"zz12", {0x00, 0x12}, false},
        {"\x80\xff" "7f", {0x00, 0x7F}, false},
        {" 1", {0x01}, false},
        // An odd length: the last digit is a high nibble, the low one missing.
        {"ABC", {0xAB, 0xC0}, false},
        {"f", {0xF0}, false},
    };
    for (const HexCase& c : cases) {
        // Exactly the given characters, no terminator: nothing past them is read.
        const std::vector<char> chars(c.text.begin(), c.text.end());
        // One byte more than expected, filled with 0xEE, catches a write past the end.
        std::vector<uint8_t> out(c.bytes.size() + 1, 0xEE);
        EXPECT_EQ(WQHexToBytes(chars.data(), static_cast<uint32_t>(chars.size()), out.data()), c.ok)
            << testing::PrintToString(c.text);
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end() - 1), c.bytes) << testing::PrintToString(c.text);
        EXPECT_EQ(out.back(), 0xEE) << testing::PrintToString(c.text);
    }
}

TEST(HexText, ShorterLengthThanTheText)
{
    uint8_t out[3] = {0xEE, 0xEE, 0xEE};
    // Three of the four characters are given: "01" is a full byte, "a" alone becomes 0xA0, and the
    // odd length makes the call fail.
    EXPECT_FALSE(WQHexToBytes("01ab", 3, out));
    EXPECT_EQ(out[0], 0x01);
    EXPECT_EQ(out[1], 0xA0);
    EXPECT_EQ(out[2], 0xEE);
}

TEST(HexText, RoundTrip)
{
    // As 37 is odd, i * 37 + 11 cut to a byte takes 256 different values before it repeats. The
    // size 259 is the largest n used below.
    std::vector<uint8_t> bytes(256 + 3);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    for (const uint32_t n : {0u, 1u, 2u, 17u, 259u}) {
        std::vector<char> hex(2 * n + 1);
        WQBytesToHex(bytes.data(), n, hex.data());
        EXPECT_EQ(std::strlen(hex.data()), 2u * n);
        std::vector<uint8_t> back(n);
        EXPECT_TRUE(WQHexToBytes(hex.data(), 2 * n, back.data()));
        EXPECT_EQ(back, std::vector<uint8_t>(bytes.begin(), bytes.begin() + n));

        // Lower-case digits decode the same.
        for (char& c : hex)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::vector<uint8_t> lower(n);
        EXPECT_TRUE(WQHexToBytes(hex.data(), 2 * n, lower.data()));
        EXPECT_EQ(lower, back);
    }
    // Every byte value once.
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<uint8_t>(i);
    char hex[513];
    WQBytesToHex(all.data(), 256, hex);
    EXPECT_EQ(std::string(hex, 4), "0001");
    // Offset 508 is 2 * 254, so these four digits are the bytes 0xFE and 0xFF.
    EXPECT_EQ(std::string(hex + 508, 4), "FEFF");
    std::vector<uint8_t> back(256);
    EXPECT_TRUE(WQHexToBytes(hex, 512, back.data()));
    EXPECT_EQ(back, all);
}

}  // namespace
