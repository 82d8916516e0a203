/*
 * Turns dates, times, numbers and amounts into text by the habits of a numbered language, and
 * answers questions about that language's code pages and characters. cWQLocale is a
 * reference-counted object whose language number steers nearly all of it, through short lists of
 * numbers held in the code or in the code-page table. Dates fetch month names from the calendar
 * tables and then pick a format by group and style; numbers and amounts share one digit-grouping
 * step and add the sign afterwards. Languages the lists don't name fall to a default or to the
 * text "untranslated". Results are built in local strings before they are handed to the caller's
 * string.
 */
#include "foundation/text/locale.h"

#include <initializer_list>
#include <string>

#include "foundation/text/calendar_names.h"
#include "platform/locale/c_ctype.h"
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

// An empty list matches nothing, which is what the row for page 1257 relies on.
bool IsOneOf(uint32_t value, std::initializer_list<uint32_t> list)
{
    for (uint32_t v : list) {
        if (v == value)
            return true;
    }
    return false;
}

// One code page with the languages that can use it. The list refers to an array and does not own
// it; the arrays behind kCodePages last because that table has namespace scope.
struct CodePageLanguages {
    uint32_t codePage;
    std::initializer_list<uint32_t> languages;
};

// In the order GetCodePage tries them: a language listed twice takes the
// first page.
const CodePageLanguages kCodePages[] = {
    {1252, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 28, 29, 30, 31, 35, 36, 37, 38, 39, 40, 41}},
    {1250, {13, 16, 26, 28, 30, 32, 33}},
    {874, {19}},
    {932, {15}},
    {936, {17}},
    {950, {18}},
    {949, {20}},
    {1251, {13, 23, 24}},
    {1253, {27}},
    {1254, {34}},
    {1255, {12}},
    {1256, {22}},
    {1257, {}},
};

// Shared by the four name getters. Returns false just when the language has no such table, not
// when the number is bad.
bool GetName(eWQCalendarTable table, uint32_t language, uint32_t number, cWQStringInterface& out)
{
    const char* const* names = WQCalendarNames(table, language);
    if (names == nullptr) {
        out.AssignCString("untranslated");
        return false;
    }
    // Only the low byte counts, so 257 is read as 1. A number that is then 0 or past the table's
    // end leaves out untouched, yet the result is still true.
    number %= 256;
    if (number >= 1 && number <= WQCalendarTableSize(table))
        out.AssignCString(names[number - 1]);
    return true;
}

enum class eDateGroup { MonthFirst, DaySlashes, DayDots, DayDashes, YearJapanese, YearDashes };

// Sorts a language by the order of its date parts and its separator. Languages in none of the
// lists, 1 and 12 among them, put the month first.
eDateGroup DateGroupOf(uint32_t language)
{
    if (IsOneOf(language, {2, 5, 6, 13, 19}))
        return eDateGroup::DaySlashes;
    if (IsOneOf(language, {3, 4, 9, 10, 11, 16}))
        return eDateGroup::DayDots;
    if (IsOneOf(language, {7, 8, 14}))
        return eDateGroup::DayDashes;
    if (language == 15)
        return eDateGroup::YearJapanese;
    if (IsOneOf(language, {17, 18, 20}))
        return eDateGroup::YearDashes;
    return eDateGroup::MonthFirst;
}

// Each format is a literal of its own, so that the compiler checks it
// against its arguments; the month names are only ever arguments.
bool FormatDateText(eDateGroup group, uint32_t style, uint32_t m, uint32_t d, uint32_t y,
                    const char* name, const char* abbr, cWQString& out)
{
    // The two year-first groups have their own layout for each style, so they are finished here
    // and below, and the later switches deal with the other four groups only.
    if (group == eDateGroup::YearJapanese) {
        switch (style) {
        case 0: out.Sprintf("%4u/%u/%u", y, m, d); return true;
        case 1: out.Sprintf("%4u/%u", y, m); return true;
        case 2: out.Sprintf("%4u.%s.%u", y, name, d); return true;
        case 3: out.Sprintf("%4u.%s", y, name); return true;
        case 4: out.Sprintf("%4u.%s.%u", y, abbr, d); return true;
        case 5: out.Sprintf("%4u.%s", y, abbr); return true;
        default: return false;
        }
    }
    if (group == eDateGroup::YearDashes) {
        switch (style) {
        case 0: out.Sprintf("%4u-%u-%u", y, m, d); return true;
        case 1: out.Sprintf("%4u-%u", y, m); return true;
        case 2: out.Sprintf("%4u %s %u", y, name, d); return true;
        case 3: out.Sprintf("%4u %s", y, name); return true;
        case 4: out.Sprintf("%4u %s %u", y, abbr, d); return true;
        case 5: out.Sprintf("%4u %s", y, abbr); return true;
        default: return false;
        }
    }
    // Styles 0 and 1 are all digits, 2 and 3 use the full month name, 4 and 5 the short one; the
    // odd styles leave out the day. An unknown style returns false with out unchanged.
    const bool monthFirst = group == eDateGroup::MonthFirst;
    switch (style) {
    case 0:
        switch (group) {
        case eDateGroup::MonthFirst: out.Sprintf("%u/%u/%4u", m, d, y); break;
        case eDateGroup::DaySlashes: out.Sprintf("%u/%u/%4u", d, m, y); break;
        case eDateGroup::DayDots: out.Sprintf("%u.%u.%4u", d, m, y); break;
        // DayDashes is the one group left for this default.
        default: out.Sprintf("%u-%u-%4u", d, m, y); break;
        }
        return true;
    case 1:
        switch (group) {
        case eDateGroup::MonthFirst:
        case eDateGroup::DaySlashes: out.Sprintf("%u/%4u", m, y); break;
        case eDateGroup::DayDots: out.Sprintf("%u.%4u", m, y); break;
        default: out.Sprintf("%u-%4u", m, y); break;
        }
        return true;
    case 2:
        // With the name "March", the 5th of 1998 reads "March 5, 1998" when the month comes first
        // and "5 March, 1998" otherwise.
        if (monthFirst)
            out.Sprintf("%s %u, %4u", name, d, y);
        else
            out.Sprintf("%u %s, %4u", d, name, y);
        return true;
    case 3: out.Sprintf("%s %4u", name, y); return true;
    case 4:
        if (monthFirst)
            out.Sprintf("%s. %u, %4u", abbr, d, y);
        else
            out.Sprintf("%u %s., %4u", d, abbr, y);
        return true;
    case 5: out.Sprintf("%s. %4u", abbr, y); return true;
    default: return false;
    }
}

}  // namespace

// Country ids start at 1, so 0 gives null like an id past the end. The pointer leads into a
// constant table and must not be freed. The entry for id 21 has a null second field, which callers
// have to expect.
const cWQCountryInfo* WQGetCountryInfo(uint32_t country)
{
    if (country < 1 || country > kWQCountryCount)
        return nullptr;
    return &kCountries[country - 1];
}

uint32_t WQCodePageOfLanguage(uint32_t language)
{
    // The first row that lists the language wins: 28 stands under both 1252 and 1250 and gets
    // 1252. A language in no row, such as 21, gets 1252 from the last line.
    for (const CodePageLanguages& page : kCodePages) {
        if (IsOneOf(language, page.languages))
            return page.codePage;
    }
    return 1252;
}

bool cWQLocale::QueryInterface(KXIID iid, void** out)
{
    // An unknown id returns false and leaves *out as it was. On success the caller holds a
    // reference of its own and must give it back with Release.
    if (iid != kWQIIDLocale && iid != kKXIIDUnknown)
        return false;
    *out = this;
    AddRef();
    return true;
}

uint32_t cWQLocale::AddRef()
{
    return static_cast<uint32_t>(++mRefCount);
}

uint32_t cWQLocale::Release()
{
    // The last reference destroys the object, so it must have been created with new, and the count
    // can't be read any more: 0 is returned as a literal.
    if (--mRefCount == 0) {
        delete this;
        return 0;
    }
    return static_cast<uint32_t>(mRefCount);
}

// The byte is made unsigned first, because where char is signed a byte above 127 would be passed
// on as a negative number.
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
    // The work is done on a copy and written back in one go. Each byte is replaced by one byte, so
    // the length stays the same.
    for (char& c : bytes)
        ToLower(&c);
    text.Assign(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

void cWQLocale::UpperString(cWQStringInterface& text)
{
    // Goes byte by byte as LowerString does, with the same effect on trail bytes of double-byte
    // characters.
    std::string bytes(text.View());
    for (char& c : bytes)
        ToUpper(&c);
    text.Assign(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Days run from 1 for Monday to 7 for Sunday, the numbering of cWQDate::GetDayOfWeek. Its 0 for no
// date leaves out unchanged.
bool cWQLocale::GetDayName(uint32_t day, cWQStringInterface& out)
{
    return GetName(eWQCalendarTable::DayNames, mLanguage, day, out);
}

bool cWQLocale::GetShortDayName(uint32_t day, cWQStringInterface& out)
{
    return GetName(eWQCalendarTable::ShortDayNames, mLanguage, day, out);
}

// Months run from 1 for January to 12.
bool cWQLocale::GetMonthName(uint32_t month, cWQStringInterface& out)
{
    return GetName(eWQCalendarTable::MonthNames, mLanguage, month, out);
}

bool cWQLocale::GetShortMonthName(uint32_t month, cWQStringInterface& out)
{
    return GetName(eWQCalendarTable::ShortMonthNames, mLanguage, month, out);
}

bool cWQLocale::FormatTime(uint32_t hour, uint32_t minute, uint32_t, cWQStringInterface& out)
{
    cWQString text;
    if (IsOneOf(mLanguage, {1, 15, 17, 18, 19})) {
        // Twelve-hour form: hour 0 shows as 12 am, 12 as 12 pm and 13 as 1 pm. The hour is padded
        // with a space and the minute with a zero, so 9:05 reads " 9:05 am".
        const uint32_t shown = hour == 0 ? 12 : hour > 12 ? hour - 12 : hour;
        text.Sprintf("%2u:%.2u %s", shown, minute, hour < 12 ? "am" : "pm");
    } else if (IsOneOf(mLanguage, {5, 8, 9, 11, 28, 35, 38, 39})) {
        // These languages write no separator: 9:05 becomes " 905" and 13:30 becomes "1330".
        text.Sprintf("%2u%.2u", hour, minute);
    } else {
        text.Sprintf("%2u:%.2u", hour, minute);
    }
    out.AssignString(text);
    return true;
}

bool cWQLocale::FormatDate(uint32_t month, uint32_t day, uint32_t year, cWQStringInterface& out,
                           uint32_t style)
{
    // Both names are fetched whatever the style; their results are not
    // needed, a language without names spells "untranslated".
    cWQString name;
    cWQString abbr;
    // The numbers are not checked as a date. A month outside 1 to 12 leaves both names as they
    // were constructed, while the numeric styles print it as given.
    GetMonthName(month, name);
    GetShortMonthName(month, abbr);
    cWQString text;
    // The text goes to a local string first, so an unknown style leaves the caller's string alone.
    if (!FormatDateText(DateGroupOf(mLanguage), style, month, day, year, name.CStr(), abbr.CStr(), text))
        return false;
    out.AssignString(text);
    return true;
}

bool cWQLocale::GetCurrencySymbol(cWQStringInterface& out)
{
    // The symbol is the same for every language; only its place and spacing vary.
    out.AssignCString("$");
    return true;
}

bool cWQLocale::IsCurrencySymbolFirst()
{
    // Together with IsCurrencySymbolSpaced this shapes an amount: language 1 gives "$1,234" and
    // language 3 gives "1.234 $".
    return !IsOneOf(mLanguage, {3, 4, 9, 11, 14, 16, 29});
}

bool cWQLocale::IsCurrencySymbolSpaced()
{
    return !IsOneOf(mLanguage, {1, 2, 10, 12, 15, 17, 18, 19, 20});
}

bool cWQLocale::GetThousandsSeparator(cWQStringInterface& out)
{
    // The three lists together cover languages 1 to 20. Others return false, but the text is still
    // set, and GroupDigits uses it.
    if (IsOneOf(mLanguage, {1, 2, 12, 15, 17, 18, 19, 20}))
        out.AssignCString(",");
    else if ((mLanguage >= 3 && mLanguage <= 9) || mLanguage == 13 || mLanguage == 14)
        out.AssignCString(".");
    else if (IsOneOf(mLanguage, {10, 11, 16}))
        out.AssignCString(" ");
    else {
        out.AssignCString("untranslated");
        return false;
    }
    return true;
}

// Groups the digits without a sign, which the callers place themselves because its position
// depends on the language.
cWQString cWQLocale::GroupDigits(int64_t value)
{
    // The magnitude in 64 bits without sign, so that the lowest value has
    // one too.
    const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    const std::string digits = std::to_string(magnitude);
    cWQString separator;
    GetThousandsSeparator(separator);  // a language without one groups with its "untranslated"
    if (digits.size() <= 3)
        return cWQString(digits);
    // The first group takes what is left over: 1234567 has 7 digits, so it starts with "1",
    // followed by "234" and "567". With 6 digits the remainder is 0 and becomes 3, or the text
    // would begin with a separator.
    size_t first = digits.size() % 3;
    if (first == 0)
        first = 3;
    std::string grouped = digits.substr(0, first);
    for (size_t i = first; i < digits.size(); i += 3) {
        grouped += separator.Std();
        grouped.append(digits, i, 3);
    }
    return cWQString(grouped);
}

bool cWQLocale::FormatNumber(int64_t value, cWQStringInterface& out)
{
    const cWQString grouped = GroupDigits(value);
    std::string text = grouped.Std();
    // Language 11 writes the minus last, so -1234 reads "1 234-"; the others put it first.
    if (value < 0)
        text = mLanguage == 11 ? text + "-" : "-" + text;
    out.Assign(text.data(), static_cast<uint32_t>(text.size()));
    return true;
}

bool cWQLocale::FormatCurrency(int64_t value, cWQStringInterface& out)
{
    const std::string grouped = GroupDigits(value).Std();
    cWQString symbolText;
    GetCurrencySymbol(symbolText);
    const std::string& symbol = symbolText.Std();
    const std::string gap = IsCurrencySymbolSpaced() ? " " : "";
    // The amount without its sign, enough for values from 0 up and for negative ones with the
    // minus in front.
    const std::string amount = IsCurrencySymbolFirst() ? symbol + gap + grouped : grouped + gap + symbol;
    std::string text;
    if (value >= 0)
        text = amount;
    else if (mLanguage == 8 || mLanguage == 12)
        text = symbol + " -" + grouped;
    else if (mLanguage == 10)
        text = symbol + "-" + grouped;
    else
        text = "-" + amount;
    out.Assign(text.data(), static_cast<uint32_t>(text.size()));
    return true;
}

// This and the tests after it look at a single byte and ignore the language, so the halves of a
// double-byte character are judged one by one. The byte is made unsigned for the same reason as in
// ToLower.
bool cWQLocale::IsLower(char c)
{
    return plat::CLocaleIsLower(static_cast<uint8_t>(c));
}

bool cWQLocale::IsUpper(char c)
{
    return plat::CLocaleIsUpper(static_cast<uint8_t>(c));
}

bool cWQLocale::IsAlpha(char c)
{
    return plat::CLocaleIsAlpha(static_cast<uint8_t>(c));
}

bool cWQLocale::IsDigit(char c)
{
    return plat::CLocaleIsDigit(static_cast<uint8_t>(c));
}

bool cWQLocale::IsAlnum(char c)
{
    return plat::CLocaleIsAlnum(static_cast<uint8_t>(c));
}

bool cWQLocale::IsPrint(char c)
{
    return plat::CLocaleIsPrint(static_cast<uint8_t>(c));
}

bool cWQLocale::IsPunct(char c)
{
    return plat::CLocaleIsPunct(static_cast<uint8_t>(c));
}

// Gives one page even for languages that can use several; UsesCodePage knows about the others.
uint32_t cWQLocale::GetCodePage()
{
    return WQCodePageOfLanguage(mLanguage);
}

bool cWQLocale::UsesCodePage(uint32_t codePage)
{
    // Looks at the row of the page instead of the first row of the language, so language 28
    // answers true for 1252 and for 1250. Page 1257 has an empty list and is false for every
    // language, as is a page without a row.
    for (const CodePageLanguages& page : kCodePages) {
        if (page.codePage == codePage)
            return IsOneOf(mLanguage, page.languages);
    }
    return false;
}

bool cWQLocale::IsNotEnglishUKOrJapanese()
{
    // Language 1 passes this test too; just 2 and 15 are excluded.
    return mLanguage != 2 && mLanguage != 15;
}

bool cWQLocale::HasCountry()
{
    // The default country value stands for "no country chosen".
    return mCountry != kWQDefaultCountry;
}

bool cWQLocale::IsDoubleByteLanguage()
{
    // The languages of pages 932, 936, 950 and 949, in which a character can take two bytes.
    return IsOneOf(mLanguage, {15, 17, 18, 20});
}

uint32_t cWQLocale::DoubleByteLanguageFlag()
{
    return IsDoubleByteLanguage() ? 1 : 0;
}

uint32_t cWQLocale::IsCJKOrThai()
{
    // Adds language 19 to the double-byte ones. Its page, 874, has one byte per character, so this
    // answer must not be used to decide how to step through text.
    return IsOneOf(mLanguage, {15, 17, 18, 19, 20}) ? 1 : 0;
}
