// Letter case of the process code page, as a case-blind file system folds
// names: each character of the page is taken to Unicode through the page's
// own conversion table, given its simple upper-case form there, and taken
// back; a character folds when that form is one character of the page too.
// ASCII folds A-Z only, in every page. A double-byte character folds to
// one code of its form, whichever code it was spelt with. The tables are
// made once a page.

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/locale/code_page.h"

namespace plat {
namespace {

// ---- Unicode's simple upper case, for the scripts the pages hold ----------

// A run of lower-case letters whose upper forms lie at a fixed distance.
struct ShiftRun {
    char32_t first, last;
    int32_t shift;
};
constexpr ShiftRun kShiftRuns[] = {
    {0x00E0, 0x00F6, -0x20}, {0x00F8, 0x00FE, -0x20},  // Latin-1 letters
    {0x03AC, 0x03AC, -0x26}, {0x03AD, 0x03AF, -0x25},  // Greek with tonos
    {0x03B1, 0x03C1, -0x20}, {0x03C3, 0x03CB, -0x20},  // Greek
    {0x03CC, 0x03CC, -0x40}, {0x03CD, 0x03CE, -0x3F},
    {0x0430, 0x044F, -0x20}, {0x0450, 0x045F, -0x50},  // Cyrillic
    {0x2170, 0x217F, -0x10},                           // small Roman numerals
    {0x24D0, 0x24E9, -0x1A},                           // circled small letters
    {0xFF41, 0xFF5A, -0x20},                           // full-width Latin
};

// A run of letter pairs, upper then lower, from first (the upper form of
// the first pair) to last.
struct PairRun {
    char32_t first, last;
};
constexpr PairRun kPairRuns[] = {
    {0x0100, 0x012F}, {0x0132, 0x0137}, {0x0139, 0x0148}, {0x014A, 0x0177},
    {0x0179, 0x017E}, {0x01A0, 0x01A5}, {0x01AF, 0x01B0}, {0x01CD, 0x01DC},
    {0x01DE, 0x01EF}, {0x01F8, 0x021F}, {0x0460, 0x0481}, {0x048A, 0x04BF},
    {0x04C1, 0x04CE}, {0x04D0, 0x052F},
};

// Single letters outside the runs: y with diaeresis (its capital lies in
// Latin Extended-A), final sigma (its capital is that of sigma, whose own
// lower form is sigma), f with hook. The dotless i and the long s have
// ASCII capitals, and the micro sign a Greek one: they stay as they are,
// so A-Z keep their ASCII pairs alone and a sign is no letter of another
// script.
struct Single {
    char32_t lower, upper;
    bool backToLower;
};
constexpr Single kSingles[] = {
    {0x00FF, 0x0178, true},
    {0x03C2, 0x03A3, false},
    {0x0192, 0x0191, true},
};

char32_t SimpleUpper(char32_t c)
{
    for (const ShiftRun& r : kShiftRuns)
        if (c >= r.first && c <= r.last)
            return static_cast<char32_t>(static_cast<int32_t>(c) + r.shift);
    for (const PairRun& r : kPairRuns)
        if (c > r.first && c <= r.last && (c - r.first) % 2 == 1)
            return c - 1;
    for (const Single& s : kSingles)
        if (c == s.lower)
            return s.upper;
    return c;
}

char32_t SimpleLower(char32_t c)
{
    for (const ShiftRun& r : kShiftRuns) {
        const char32_t first = static_cast<char32_t>(static_cast<int32_t>(r.first) + r.shift);
        const char32_t last = static_cast<char32_t>(static_cast<int32_t>(r.last) + r.shift);
        if (c >= first && c <= last)
            return static_cast<char32_t>(static_cast<int32_t>(c) - r.shift);
    }
    for (const PairRun& r : kPairRuns)
        if (c >= r.first && c < r.last && (c - r.first) % 2 == 0)
            return c + 1;
    for (const Single& s : kSingles)
        if (c == s.upper && s.backToLower)
            return s.lower;
    return c;
}

// ---- UTF-8 of one code point --------------------------------------------------

std::string EncodeUtf8(char32_t c)
{
    std::string out;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return out;
}

// ---- The tables of a page -------------------------------------------------------

struct CaseTables {
    std::array<uint8_t, 256> upper{};
    std::array<uint8_t, 256> lower{};
    // Double-byte characters (lead << 8 | trail) with another upper form,
    // in order.
    std::vector<std::pair<uint16_t, uint16_t>> upperPairs;

    uint16_t DoubleByteUpper(uint16_t c) const
    {
        const auto it = std::lower_bound(
            upperPairs.begin(), upperPairs.end(), c,
            [](const std::pair<uint16_t, uint16_t>& p, uint16_t key) { return p.first < key; });
        return it != upperPairs.end() && it->first == c ? it->second : c;
    }
};

// The page's character whose Unicode form is the other-case form (by
// change) of that of the character text; empty when there is none, it is
// ASCII, or it is the same.
std::string OtherCaseInPage(uint32_t page, std::string_view text, char32_t (*change)(char32_t))
{
    std::string utf8;
    if (!CodePageToUtf8In(page, text, &utf8))
        return {};
    const char32_t c = Utf8SoleCodePoint(utf8);
    const char32_t other = c != 0 ? change(c) : c;
    if (other == c || other < 0x80)
        return {};
    std::string back;
    if (!Utf8ToCodePageIn(page, EncodeUtf8(other), &back) || back.size() != text.size())
        return {};
    return back;
}

// The code a double-byte character of the page folds to: that of its
// upper-case form where the page has it (never an ASCII one), else its
// own, each as the page gives it back from Unicode; empty when the page
// has no character there.
std::string FoldedCodeInPage(uint32_t page, std::string_view code)
{
    std::string utf8;
    if (!CodePageToUtf8In(page, code, &utf8))
        return {};
    const char32_t c = Utf8SoleCodePoint(utf8);
    if (c == 0)
        return {};
    const char32_t upper = SimpleUpper(c);
    std::string back;
    if (upper != c && upper >= 0x80 && Utf8ToCodePageIn(page, EncodeUtf8(upper), &back) && back.size() == code.size())
        return back;
    if (Utf8ToCodePageIn(page, utf8, &back) && back.size() == code.size())
        return back;
    return {};
}

std::unique_ptr<CaseTables> MakeTables(uint32_t page)
{
    auto t = std::make_unique<CaseTables>();
    for (int c = 0; c < 256; ++c) {
        t->upper[c] = static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 0x20 : c);
        t->lower[c] = static_cast<uint8_t>(c >= 'A' && c <= 'Z' ? c + 0x20 : c);
    }
    if (IsDoubleByteCodePage(page)) {
        // Bytes from 0x80 up lead characters or are caseless there. Each
        // character maps to the page's code for its upper-case form, the
        // code the page gives that form back from Unicode: a character the
        // page spells with two codes (932's NEC and IBM rows, a few of
        // 950's) folds to one of them, so either code finds the other.
        for (int lead = 0x81; lead <= 0xFE; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                const char text[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                const std::string_view code(text, 2);
                const std::string folded = FoldedCodeInPage(page, code);
                if (folded.size() == 2 && folded != code)
                    t->upperPairs.emplace_back(
                        static_cast<uint16_t>(lead << 8 | trail),
                        static_cast<uint16_t>(static_cast<uint8_t>(folded[0]) << 8 | static_cast<uint8_t>(folded[1])));
            }
        }
        return t;
    }
    for (int c = 0x80; c < 256; ++c) {
        const char text = static_cast<char>(c);
        const std::string upper = OtherCaseInPage(page, std::string_view(&text, 1), &SimpleUpper);
        if (upper.size() == 1)
            t->upper[c] = static_cast<uint8_t>(upper[0]);
        const std::string lower = OtherCaseInPage(page, std::string_view(&text, 1), &SimpleLower);
        if (lower.size() == 1)
            t->lower[c] = static_cast<uint8_t>(lower[0]);
    }
    return t;
}

struct PageTables {
    uint32_t page = 0;
    const CaseTables* tables = nullptr;
};

const CaseTables& TablesFor(uint32_t page)
{
    static std::mutex mutex;
    static std::map<uint32_t, std::unique_ptr<CaseTables>>* made = new std::map<uint32_t, std::unique_ptr<CaseTables>>;
    std::lock_guard<std::mutex> lock(mutex);
    std::unique_ptr<CaseTables>& slot = (*made)[page];
    if (!slot)
        slot = MakeTables(page);
    return *slot;
}

// The tables of the process code page, kept a thread for the page last used.
const CaseTables& CurrentTables()
{
    thread_local PageTables cached;
    const uint32_t page = GetProcessCodePage();
    if (cached.tables == nullptr || cached.page != page)
        cached = {page, &TablesFor(page)};
    return *cached.tables;
}

}  // namespace

char CharToUpper(char c)
{
    return static_cast<char>(CurrentTables().upper[static_cast<uint8_t>(c)]);
}

char CharToLower(char c)
{
    return static_cast<char>(CurrentTables().lower[static_cast<uint8_t>(c)]);
}

uint16_t DoubleByteCharToUpper(uint16_t c)
{
    return CurrentTables().DoubleByteUpper(c);
}

std::string TextToUpper(std::string_view text)
{
    const CaseTables& t = CurrentTables();
    std::string folded(text);
    for (size_t i = 0; i < folded.size();) {
        const size_t n = CharLength(folded.data(), i, folded.size());
        if (n == 1) {
            folded[i] = static_cast<char>(t.upper[static_cast<uint8_t>(folded[i])]);
        } else if (!t.upperPairs.empty()) {
            const uint16_t c = static_cast<uint16_t>(static_cast<uint8_t>(folded[i]) << 8 | static_cast<uint8_t>(folded[i + 1]));
            const uint16_t upper = t.DoubleByteUpper(c);
            folded[i] = static_cast<char>(upper >> 8);
            folded[i + 1] = static_cast<char>(upper & 0xFF);
        }
        i += n;
    }
    return folded;
}

}  // namespace plat
