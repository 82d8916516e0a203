/*
 * Keeps one process-wide locale as two atomic pointers, one to a name and code page entry and one
 * to a pair of 256-byte case tables. SetCLocale finds the entry by name and publishes both; the
 * case functions are then plain table lookups that take no lock. Both pointers refer to static
 * data, so nothing is freed when the locale changes. The process code page is changed only by a
 * separate call.
 */
#include "platform/locale/c_locale.h"

#include <array>
#include <atomic>
#include <cctype>
#include <cstring>

#include "platform/locale/code_page.h"

namespace plat {
namespace {

// Upper-case byte followed by its lower-case byte, for the letters above
// 0x7F that have both forms in the page (Unicode's simple case pairs).
// Pages without such pairs (874, 1255, the double-byte ones) change only
// A-Z and a-z.
const char kCasePairs1250[] =
    "\x8A\x9A\x8C\x9C\x8D\x9D\x8E\x9E\x8F\x9F\xA3\xB3\xA5\xB9\xAA\xBA\xAF\xBF\xBC\xBE\xC0\xE0\xC1\xE1"
    "\xC2\xE2\xC3\xE3\xC4\xE4\xC5\xE5\xC6\xE6\xC7\xE7\xC8\xE8\xC9\xE9\xCA\xEA\xCB\xEB\xCC\xEC\xCD\xED"
    "\xCE\xEE\xCF\xEF\xD0\xF0\xD1\xF1\xD2\xF2\xD3\xF3\xD4\xF4\xD5\xF5\xD6\xF6\xD8\xF8\xD9\xF9\xDA\xFA"
    "\xDB\xFB\xDC\xFC\xDD\xFD\xDE\xFE";
const char kCasePairs1251[] =
    "\x80\x90\x81\x83\x8A\x9A\x8C\x9C\x8D\x9D\x8E\x9E\x8F\x9F\xA1\xA2\xA3\xBC\xA5\xB4\xA8\xB8\xAA\xBA"
    "\xAF\xBF\xB2\xB3\xBD\xBE\xC0\xE0\xC1\xE1\xC2\xE2\xC3\xE3\xC4\xE4\xC5\xE5\xC6\xE6\xC7\xE7\xC8\xE8"
    "\xC9\xE9\xCA\xEA\xCB\xEB\xCC\xEC\xCD\xED\xCE\xEE\xCF\xEF\xD0\xF0\xD1\xF1\xD2\xF2\xD3\xF3\xD4\xF4"
    "\xD5\xF5\xD6\xF6\xD7\xF7\xD8\xF8\xD9\xF9\xDA\xFA\xDB\xFB\xDC\xFC\xDD\xFD\xDE\xFE\xDF\xFF";
const char kCasePairs1252[] =
    "\x8A\x9A\x8C\x9C\x8E\x9E\x9F\xFF\xC0\xE0\xC1\xE1\xC2\xE2\xC3\xE3\xC4\xE4\xC5\xE5\xC6\xE6\xC7\xE7"
    "\xC8\xE8\xC9\xE9\xCA\xEA\xCB\xEB\xCC\xEC\xCD\xED\xCE\xEE\xCF\xEF\xD0\xF0\xD1\xF1\xD2\xF2\xD3\xF3"
    "\xD4\xF4\xD5\xF5\xD6\xF6\xD8\xF8\xD9\xF9\xDA\xFA\xDB\xFB\xDC\xFC\xDD\xFD\xDE\xFE";
const char kCasePairs1253[] =
    "\xA2\xDC\xB8\xDD\xB9\xDE\xBA\xDF\xBC\xFC\xBE\xFD\xBF\xFE\xC1\xE1\xC2\xE2\xC3\xE3\xC4\xE4\xC5\xE5"
    "\xC6\xE6\xC7\xE7\xC8\xE8\xC9\xE9\xCA\xEA\xCB\xEB\xCC\xEC\xCD\xED\xCE\xEE\xCF\xEF\xD0\xF0\xD1\xF1"
    "\xD3\xF3\xD4\xF4\xD5\xF5\xD6\xF6\xD7\xF7\xD8\xF8\xD9\xF9\xDA\xFA\xDB\xFB";
const char kCasePairs1254[] =
    "\x8A\x9A\x8C\x9C\x9F\xFF\xC0\xE0\xC1\xE1\xC2\xE2\xC3\xE3\xC4\xE4\xC5\xE5\xC6\xE6\xC7\xE7\xC8\xE8"
    "\xC9\xE9\xCA\xEA\xCB\xEB\xCC\xEC\xCD\xED\xCE\xEE\xCF\xEF\xD0\xF0\xD1\xF1\xD2\xF2\xD3\xF3\xD4\xF4"
    "\xD5\xF5\xD6\xF6\xD8\xF8\xD9\xF9\xDA\xFA\xDB\xFB\xDC\xFC\xDE\xFE";
const char kCasePairs1256[] =
    "\x8C\x9C";
const char kCasePairs1257[] =
    "\xA8\xB8\xAA\xBA\xAF\xBF\xC0\xE0\xC1\xE1\xC2\xE2\xC3\xE3\xC4\xE4\xC5\xE5\xC6\xE6\xC7\xE7\xC8\xE8"
    "\xC9\xE9\xCA\xEA\xCB\xEB\xCC\xEC\xCD\xED\xCE\xEE\xCF\xEF\xD0\xF0\xD1\xF1\xD2\xF2\xD3\xF3\xD4\xF4"
    "\xD5\xF5\xD6\xF6\xD8\xF8\xD9\xF9\xDA\xFA\xDB\xFB\xDC\xFC\xDD\xFD\xDE\xFE";
const char kCasePairs1258[] =
    "\x8C\x9C\x9F\xFF\xC0\xE0\xC1\xE1\xC2\xE2\xC3\xE3\xC4\xE4\xC5\xE5\xC6\xE6\xC7\xE7\xC8\xE8\xC9\xE9"
    "\xCA\xEA\xCB\xEB\xCD\xED\xCE\xEE\xCF\xEF\xD0\xF0\xD1\xF1\xD3\xF3\xD4\xF4\xD5\xF5\xD6\xF6\xD8\xF8"
    "\xD9\xF9\xDA\xFA\xDB\xFB\xDC\xFC\xDD\xFD";

// Both arrays are indexed by the byte itself. A byte without a partner maps to itself, and the
// character classes rely on that: they find case by checking whether a byte changes.
struct CaseTable {
    std::array<uint8_t, 256> lower;
    std::array<uint8_t, 256> upper;
};

// Starts from the ASCII letters and lays the page's pairs over them. In 1252 the pair 9F FF sets
// lower[0x9F] to 0xFF and upper[0xFF] to 0x9F, so partners need not be 0x20 apart. The pairs
// pointer may be null when pairBytes is 0, as the loop then does not run.
CaseTable MakeCaseTable(const char* pairs, size_t pairBytes)
{
    CaseTable t{};
    for (int c = 0; c < 256; ++c) {
        t.lower[c] = static_cast<uint8_t>(c >= 'A' && c <= 'Z' ? c + 0x20 : c);
        t.upper[c] = static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 0x20 : c);
    }
    for (size_t i = 0; i + 1 < pairBytes; i += 2) {
        // Plain char may be signed; the cast keeps the index within 0 to 255.
        const uint8_t up = static_cast<uint8_t>(pairs[i]);
        const uint8_t low = static_cast<uint8_t>(pairs[i + 1]);
        t.lower[up] = low;
        t.upper[low] = up;
    }
    return t;
}

const CaseTable& CaseTableFor(uint32_t codePage)
{
// Pastes the page number into both the table's and the pair string's name; the minus one leaves
// out the string's terminating zero. The statics are all built on the first call, under C++'s
// thread-safe initialisation, and their addresses stay valid for gCase to hold.
#define TRAVONEL_CASE_TABLE(cp) static const CaseTable k##cp = MakeCaseTable(kCasePairs##cp, sizeof(kCasePairs##cp) - 1)
    static const CaseTable kAscii = MakeCaseTable(nullptr, 0);
    TRAVONEL_CASE_TABLE(1250);
    TRAVONEL_CASE_TABLE(1251);
    TRAVONEL_CASE_TABLE(1252);
    TRAVONEL_CASE_TABLE(1253);
    TRAVONEL_CASE_TABLE(1254);
    TRAVONEL_CASE_TABLE(1256);
    TRAVONEL_CASE_TABLE(1257);
    TRAVONEL_CASE_TABLE(1258);
#undef TRAVONEL_CASE_TABLE
    switch (codePage) {
    case 1250: return k1250;
    case 1251: return k1251;
    case 1252: return k1252;
    case 1253: return k1253;
    case 1254: return k1254;
    case 1256: return k1256;
    case 1257: return k1257;
    case 1258: return k1258;
    // Reached for 0 and for the pages without pairs, such as 874, 1255 and 932.
    default: return kAscii;
    }
}

struct LocaleEntry {
    const char* name;
    uint32_t codePage;
};

// The language names the C runtime accepts that this program uses, with
// the ANSI code page each selects.
constexpr LocaleEntry kLocales[] = {
    {"english-us", 1252},      {"english-uk", 1252},        {"french", 1252},
    {"german", 1252},          {"italian", 1252},           {"spanish", 1252},
    {"dutch", 1252},           {"danish", 1252},            {"swedish", 1252},
    {"norwegian", 1252},       {"finnish", 1252},           {"hebrew", 1255},
    {"russian", 1251},         {"portuguese", 1252},        {"japanese", 932},
    {"polish", 1250},          {"chinese-simplified", 936}, {"chinese-traditional", 950},
    {"thai", 874},             {"korean", 949},             {"arabic", 1256},
    {"czech", 1250},           {"greek", 1253},             {"hungarian", 1250},
    {"icelandic", 1252},       {"romanian", 1250},          {"slovak", 1250},
    {"albanian", 1250},        {"turkish", 1254},           {"french-swiss", 1252},
    {"french-canadian", 1252}, {"french-belgian", 1252},    {"german-swiss", 1252},
    {"italian-swiss", 1252},   {"dutch-belgian", 1252},     {"spanish-mexican", 1252},
    {"vietnamese", 1258},
};
// Kept outside kLocales because it is matched exactly: "C" is found, "c" is not.
constexpr LocaleEntry kCLocale = {"C", 0};
constexpr const char* kUserDefaultName = "english-us";

// Compares through the terminating zero, so "french" does not match "french-swiss". The casts
// matter because tolower is undefined for negative values other than EOF.
bool SameName(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        const int ca = std::tolower(static_cast<unsigned char>(*a));
        const int cb = std::tolower(static_cast<unsigned char>(*b));
        if (ca != cb)
            return false;
        if (ca == 0)
            return true;
    }
}

const LocaleEntry* FindLocale(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // An empty name is replaced and then looked up like the rest, so the default has to be an
    // entry of kLocales.
    if (*name == 0)
        name = kUserDefaultName;
    if (std::strcmp(name, "C") == 0)
        return &kCLocale;
    for (const LocaleEntry& e : kLocales) {
        if (SameName(e.name, name))
            return &e;
    }
    return nullptr;
}

// A null gCase means no locale has been set yet; CurrentCase then falls back to the ASCII table.
std::atomic<const LocaleEntry*> gLocale{&kCLocale};
std::atomic<const CaseTable*> gCase{nullptr};

const CaseTable& CurrentCase()
{
    const CaseTable* t = gCase.load(std::memory_order_acquire);
    return t != nullptr ? *t : CaseTableFor(0);
}

}  // namespace

bool SetCLocale(const char* name)
{
    // The lookup comes before either store, so a refused name leaves the current locale whole.
    const LocaleEntry* e = FindLocale(name);
    if (e == nullptr)
        return false;
    // The release store pairs with the acquire load in CurrentCase, so a thread that sees the
    // pointer also sees the finished table.
    gCase.store(&CaseTableFor(e->codePage), std::memory_order_release);
    gLocale.store(e, std::memory_order_release);
    return true;
}

const char* GetCLocaleName()
{
    // This is the table's spelling: after SetCLocale("French") it is "french", and after "" it is
    // "english-us".
    return gLocale.load(std::memory_order_acquire)->name;
}

uint32_t GetCLocaleCodePage()
{
    return gLocale.load(std::memory_order_acquire)->codePage;
}

// Returns 0 for "C" as well as for an unknown name, so 0 alone does not tell them apart.
uint32_t LookUpCLocaleCodePage(const char* name)
{
    const LocaleEntry* e = FindLocale(name);
    return e != nullptr ? e->codePage : 0;
}

bool SetProcessCodePageFromCLocale()
{
    const uint32_t codePage = GetCLocaleCodePage();
    // Going back to "C" keeps the process page of the earlier locale. For example, after
    // "japanese" has set 932, a call under "C" leaves it at 932.
    if (codePage == 0)
        return false;
    SetProcessCodePage(codePage);
    return true;
}

// Under "french" 0xC9 becomes 0xE9; under "C" it stays 0xC9.
uint8_t CLocaleToLower(uint8_t c)
{
    return CurrentCase().lower[c];
}

uint8_t CLocaleToUpper(uint8_t c)
{
    return CurrentCase().upper[c];
}

}  // namespace plat
