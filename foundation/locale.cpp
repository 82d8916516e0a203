/*
 * Holds a fixed table of 56 countries and the body of a small reference-counted object that
 * changes the case of 8-bit text. A country id is the row's index plus one, so moving, adding or
 * removing a row changes what the ids after it mean. The string methods work on a copy of the
 * text, pass each byte through the single-byte methods and assign the result back. The object
 * starts with a count of 0 and deletes itself when Release brings it back to 0, so it must come
 * from new and get a first AddRef.
 */
#include "foundation/locale.h"

#include <string>

#include "platform/locale/c_locale.h"

namespace {

// Index = country id - 1. The names are the program's own texts, spelling
// included: other data compares against them.
constexpr cWQCountryInfo kCountries[kWQCountryCount] = {
    {"Albania", "al", 0},  // 1
    {"Argentina", "ar", 6},  // 2
    {"Australia", "au", 2},  // 3
    {"Austria", "at", 4},  // 4
    {"Belgium", "be", 37},  // 5
    {"Brazil", "br", 14},  // 6
    {"Bulgaria", "bg", 23},  // 7
    {"Canada", "ca", 1},  // 8
    {"Chile", "cl", 6},  // 9
    {"China", "cn", 17},  // 10
    {"Colombia", "co", 6},  // 11
    {"Cuba", "cu", 6},  // 12
    {"Czech Republic", "cz", 26},  // 13
    {"Denmark", "dk", 8},  // 14
    {"Egypt", "eg", 1},  // 15
    {"Finland", "fi", 11},  // 16
    {"France", "fr", 0},  // 17
    {"Georgia", "ge", 13},  // 18
    {"Germany", "de", 4},  // 19
    {"Greece", "gr", 27},  // 20
    {"Holy See", nullptr, 0},  // 21
    {"Hong Kong", "hk", 18},  // 22
    {"Hungray", "hu", 28},  // 23
    {"Iceland", "is", 29},  // 24
    {"India", "in", 1},  // 25
    {"Iran", "ir", 22},  // 26
    {"Iraq", "iq", 22},  // 27
    {"Ireland", "ie", 2},  // 28
    {"Israel", "il", 12},  // 29
    {"Italy", "it", 5},  // 30
    {"Japan", "jp", 15},  // 31
    {"Korea", "kr", 20},  // 32
    {"Mexico", "mx", 41},  // 33
    {"Netherlands", "nl", 7},  // 34
    {"New Zealand", "nz", 2},  // 35
    {"Norway", "no", 10},  // 36
    {"Philippines", "ph", 42},  // 37
    {"Poland", "pl", 16},  // 38
    {"Portugal", "pt", 14},  // 39
    {"Romania", "ro", 30},  // 40
    {"Russia", "ru", 13},  // 41
    {"Singapore", "sg", 17},  // 42
    {"Slovakia", "sk", 32},  // 43
    {"Slovenia", "si", 1},  // 44
    {"Spain", "es", 6},  // 45
    {"Swedem", "se", 9},  // 46
    {"Switzerland", "ch", 2},  // 47
    {"Syria", "sy", 1},  // 48
    {"Taiwan", "tw", 18},  // 49
    {"Thailand", "th", 19},  // 50
    {"Turkey", "tr", 0},  // 51
    {"Ukraine", "ua", 25},  // 52
    {"United Kingdom", "gb", 2},  // 53
    {"United States", "us", 1},  // 54
    {"Vietnam", "vn", 43},  // 55
    {"Yugoslavia", "yu", 32},  // 56
};

}  // namespace

const cWQCountryInfo* WQGetCountryInfo(uint32_t country)
{
    // The id is unsigned, so 0 needs its own test: 0 - 1 would wrap to a huge index. Id 54 reads
    // index 53, the United States.
    if (country < 1 || country > kWQCountryCount)
        return nullptr;
    return &kCountries[country - 1];
}

bool cWQLocale::QueryInterface(KXIID iid, void** out)
{
    // For an unknown id, out is left untouched, so the caller must go by the result.
    if (iid != kWQIIDLocale && iid != kKXIIDUnknown)
        return false;
    *out = this;
    // This reference belongs to the caller, who gives it back with Release.
    AddRef();
    return true;
}

uint32_t cWQLocale::AddRef()
{
    return static_cast<uint32_t>(++mRefCount);
}

uint32_t cWQLocale::Release()
{
    if (--mRefCount == 0) {
        delete this;
        // A literal 0, because mRefCount went with the object.
        return 0;
    }
    return static_cast<uint32_t>(mRefCount);
}

// The byte passes through uint8_t because a plain char may be signed: 0xE4 must arrive as 228, not
// as -28.
void cWQLocale::ToLower(char* c)
{
    *c = static_cast<char>(plat::CLocaleToLower(static_cast<uint8_t>(*c)));
}

void cWQLocale::ToUpper(char* c)
{
    *c = static_cast<char>(plat::CLocaleToUpper(static_cast<uint8_t>(*c)));
}

void cWQLocale::LowerString(cWQStringInterface& text)
{
    // Byte by byte: a trail byte of a double-byte character that looks like
    // an upper-case letter changes too.
    std::string bytes(text.View());
    // ToLower is virtual, so a derived class that replaces it changes this method too.
    for (char& c : bytes)
        ToLower(&c);
    text.Assign(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

void cWQLocale::UpperString(cWQStringInterface& text)
{
    std::string bytes(text.View());
    for (char& c : bytes)
        ToUpper(&c);
    text.Assign(bytes.data(), static_cast<uint32_t>(bytes.size()));
}
