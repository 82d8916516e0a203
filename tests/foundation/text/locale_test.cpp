/*
 * Checks cWQLocale, which answers by language number with day and month names, time, date, number
 * and currency texts, code pages and character classes. The calendar tables hold the expected
 * names in UTF-8; Stored turns each into the bytes the locale should give, and CheckNameTable
 * compares them one by one through a member-function pointer. The other tests walk tables of
 * cases, call SetLanguage and compare the text written to an output string along with the returned
 * bool. The C locale and the code page are process-wide state, so the fixture resets both before
 * and after each test.
 */
#include "foundation/text/locale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/locale/c_locale.h"
#include "platform/locale/code_page.h"

namespace {

// The calendar tables as they read, in UTF-8; Hebrew in reading order.
struct NameRow {
    // The number passed to SetLanguage. CheckNameTable reads it from here, so the position of a
    // row in its table has no meaning.
    uint32_t language;
    std::vector<const char*> texts;  // empty: the language has no such table
};

// Names run from Monday to Sunday, so day number 1 is texts[0] and day 7 is texts[6]. The
// comparison is byte for byte: the lower case of rows 8, 10 and 13 is part of what is expected.
const NameRow kDayNamesRows[] = {
    {1, {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"}},
    {2, {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"}},
    {3, {"Lundi", "Mardi", "Mercredi", "Jeudi", "Vendredi", "Samedi", "Dimanche"}},
    {4, {"Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag", "Sonntag"}},
    {5, {"Lunedì", "Martedì", "Mercoledì", "Giovedì", "Venerdì", "Sabato", "Domenica"}},
    {6, {"Lunes", "Martes", "Miércoles", "Jueves", "Viernes", "Sábado", "Domingo"}},
    {7, {"Maandag", "Dinsdag", "Woensdag", "Donderdag", "Vrijdag", "Zaterdag", "Zondag"}},
    {8, {"mandag", "tirsdag", "onsdag", "torsdag", "fredag", "lørdag", "søndag"}},
    {9, {"Måndag", "Tisdag", "Onsdag", "Torsdag", "Fredag", "Lördag", "Söndag"}},
    {10, {"mandag", "tirsdag", "onsdag", "torsdag", "fredag", "lørdag", "søntag"}},
    {11, {"Maanantai", "Tiistai", "Keskiviikko", "Torstai", "Perjantai", "Lauantai", "Sunnuntai"}},
    {12, {"יוםב´", "יוםג´", "יוםד´", "יוםה´", "יוםו´", "שבת", "יוםא´"}},
    {13, {"понедельник", "вторник", "среда", "четверг", "пятница", "суббота", "воскресенье"}},
    {14,
     {
         "Segunda-feira", "Terça-feira", "Quarta-feira", "Quinta-feira", "Sexta-feira", "Sábado",
         "Domingo",
     }},
    {15, {"月曜", "火曜", "水曜", "木曜", "金曜", "土曜", "日曜"}},
    {16, {"Poniedziałek", "Wtorek", "Środa", "Czwartek", "Piątek", "Sobota", "Niedziela"}},
    {17, {"星期一", "星期二", "星期三", "星期四", "星期五", "星期六", "星期日"}},
    {18, {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"}},
    {19, {"จ", "อ", "พ", "พฤ", "ศ", "ส", "อา"}},
    {20, {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"}},
};
// Rows 8, 10 and 12 are empty: for them the getter must return false and still write
// "untranslated". Row 19 repeats its full day names, and "Thur" in rows 1 and 2 differs from "Thu"
// in rows 18 and 20.
const NameRow kShortDayNamesRows[] = {
    {1, {"Mon", "Tue", "Wed", "Thur", "Fri", "Sat", "Sun"}},
    {2, {"Mon", "Tue", "Wed", "Thur", "Fri", "Sat", "Sun"}},
    {3, {"lun", "mar", "mer", "jeu", "ven", "sam", "dim"}},
    {4, {"Mo", "Di", "Mi", "Do", "Fr", "Sa", "So"}},
    {5, {"Lun", "Mar", "Mer", "Gio", "Ven", "Sab", "Dom"}},
    {6, {"L", "M", "X", "J", "V", "S", "D"}},
    {7, {"Ma", "Di", "Wo", "Do", "Vr", "Za", "Zo"}},
    {8, {}},
    {9, {"Mån", "Tis", "Ons", "Tor", "Fre", "Lör", "Sön"}},
    {10, {}},
    {11, {"ma", "ti", "ke", "to", "pe", "la", "su"}},
    {12, {}},
    {13, {"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"}},
    {14, {"Seg", "Ter", "Qua", "Qui", "Sex", "Sab", "Dom"}},
    {15, {"月", "火", "水", "木", "金", "土", "日"}},
    {16, {"Pn", "Wt", "Śr", "Cz", "Pt", "So", "N"}},
    {17, {"一", "二", "三", "四", "五", "六", "日"}},
    {18, {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}},
    {19, {"จ", "อ", "พ", "พฤ", "ศ", "ส", "อา"}},
    {20, {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}},
};
// An empty row and a row holding "untranslated" are different cases. Row 10 has no table, so the
// getter returns false. Row 12 has a table in which eleven of the entries are that very word, so
// the getter returns true and gives the same text.
const NameRow kMonthNamesRows[] = {
    {1,
     {
         "January", "February", "March", "April", "May", "June", "July", "August", "September",
         "October", "November", "December",
     }},
    {2,
     {
         "January", "February", "March", "April", "May", "June", "July", "August", "September",
         "October", "November", "December",
     }},
    {3,
     {
         "janvier", "février", "mars", "avril", "mai", "juin", "juillet", "août", "septembre",
         "octobre", "novembre", "décembre",
     }},
    {4,
     {
         "Januar", "Februar", "März", "April", "Mai", "Juni", "Juli", "August", "September",
         "Oktober", "November", "Dezember",
     }},
    {5,
     {
         "Gennaio", "Febbraio", "Marzo", "Aprile", "Maggio", "Giugno", "Luglio", "Agosto",
         "Settembre", "Ottobre", "Novembre", "Dicembre",
     }},
    {6,
     {
         "Enero", "Febrero", "Marzo", "Abril", "Mayo", "Junio", "Julio", "Agosto", "Septiembre",
         "Octubre", "Noviembre", "Diciembre",
     }},
    {7,
     {
         "Januari", "Februari", "Maart", "April", "Mei", "Juni", "Juli", "Augustus", "September",
         "Oktober", "November", "December",
     }},
    {8,
     {
         "januar", "februar", "marts", "april", "maj", "juni", "juli", "august", "september",
         "oktober", "november", "december",
     }},
    {9,
     {
         "Januari", "Februari", "Mars", "April", "Maj", "Juni", "Juli", "Augusti", "September",
         "Oktober", "November", "December",
     }},
    {10, {}},
    {11,
     {
         "tamikuu", "helmikuu", "maaliskuu", "huhtikuu", "toukokuu", "kesäkuu", "heinäkuu",
         "elokuu", "syyskuu", "lokakuu", "marraskuu", "joulukuu",
     }},
    {12,
     {
         "תשךי", "untranslated", "untranslated", "untranslated", "untranslated", "untranslated",
         "untranslated", "untranslated", "untranslated", "untranslated", "untranslated",
         "untranslated",
     }},
    {13,
     {
         "январь", "февраль", "март", "апрель", "май", "июнь", "июль", "август", "сентябрь",
         "октябрь", "ноябрь", "декабрь",
     }},
    {14,
     {
         "Janeiro", "Fevereiro", "Março", "Abril", "Maio", "Junho", "Julho", "Agosto", "Setembro",
         "Outubro", "Novembro", "Dezembro",
     }},
    {15, {"1月", "2月", "3月", "4月", "5月", "6月", "7月", "8月", "9月", "10月", "11月", "12月"}},
    {16,
     {
         "Styczeń", "Luty", "Marzec", "Kwiecień", "Maj", "Czerwiec", "Lipiec", "Sierpień",
         "Wrzesień", "Październik", "Listopad", "Grudzień",
     }},
    {17, {"1月", "2月", "3月", "4月", "5月", "6月", "7月", "8月", "9月", "10月", "11月", "12月"}},
    {18,
     {
         "January", "February", "March", "April", "May", "June", "July", "August", "September",
         "October", "November", "December",
     }},
    {19,
     {
         "มกราคม", "กุมภาพันธ์", "มีนาคม", "เมษายน", "พฤษภาคม", "มิถุนายน", "กรกฎาคม", "สิงหาคม",
         "กันยายน", "ตุลาคม", "พฤศจิกายน", "ธันวาคม",
     }},
    {20,
     {
         "January", "February", "March", "April", "May", "June", "July", "August", "September",
         "October", "November", "December",
     }},
};
// Rows 8, 10, 11 and 12 are empty, although 8, 11 and 12 do have full month names. Rows 15, 17 and
// 19 repeat their full names. Case counts here too, as in "Avr" beside "mar" in row 3.
const NameRow kShortMonthNamesRows[] = {
    {1, {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"}},
    {2, {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"}},
    {3, {"jan", "fév", "mar", "Avr", "mai", "juin", "juil", "août", "sept", "oct", "nov", "déc"}},
    {4, {"Jan", "Feb", "Mär", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dez"}},
    {5, {"Gen", "Feb", "Mar", "Apr", "Mag", "Giu", "Lug", "Ago", "Set", "Ott", "Nov", "Dic"}},
    {6, {"En", "Feb", "Mar", "Abr", "Mayo", "Jun", "Jul", "Ag", "Sep", "Oct", "Nov", "Dic"}},
    {7, {"Jan", "Feb", "Mrt", "Apr", "Mei", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dec"}},
    {8, {}},
    {9, {"Jan", "Feb", "Mar", "Apr", "Maj", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dec"}},
    {10, {}},
    {11, {}},
    {12, {}},
    {13, {"янв", "фев", "мар", "апр", "май", "июн", "июл", "авг", "сен", "окт", "ноя", "дек"}},
    {14, {"Jan", "Fev", "Mar", "Abr", "Mai", "Jun", "Jul", "Ago", "Set", "Out", "Nov", "Dez"}},
    {15, {"1月", "2月", "3月", "4月", "5月", "6月", "7月", "8月", "9月", "10月", "11月", "12月"}},
    {16, {"Sty", "Lut", "Mar", "Kwi", "Maj", "Cze", "Lip", "Sie", "Wrz", "Paź", "Lis", "Gru"}},
    {17, {"1月", "2月", "3月", "4月", "5月", "6月", "7月", "8月", "9月", "10月", "11月", "12月"}},
    {18, {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"}},
    {19,
     {
         "มกราคม", "กุมภาพันธ์", "มีนาคม", "เมษายน", "พฤษภาคม", "มิถุนายน", "กรกฎาคม", "สิงหาคม",
         "กันยายน", "ตุลาคม", "พฤศจิกายน", "ธันวาคม",
     }},
    {20, {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"}},
};

// The code page each language's names are stored in.
uint32_t NamesCodePage(uint32_t language)
{
    switch (language) {
    case 12: return 1255;
    case 13: return 1251;
    case 15: return 932;
    case 16: return 1250;
    case 17: return 936;
    case 19: return 874;
    // Rows 18 and 20 also land here. Their names are plain ASCII, which has the same bytes in 1252
    // as in the pages 950 and 949 that the CodePages test expects for those languages.
    default: return 1252;
    }
}

// A text of the tables as the locale stores it: in the language's code page,
// Hebrew in the order it is shown (right to left).
std::string Stored(uint32_t language, const char* utf8)
{
    // Utf8ToCodePage takes no page argument, so the page has to be set for the whole process
    // before the call. It goes back to 1252 straight after, so that the next getter runs under the
    // same page as the one before it.
    plat::SetProcessCodePage(NamesCodePage(language));
    std::string bytes = plat::Utf8ToCodePage(utf8);
    plat::SetProcessCodePage(1252);
    // The mask tests the top bit and works whether char is signed or not. A text without such a
    // byte is plain ASCII.
    const bool hasHighBytes = std::any_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; });
    // The "untranslated" entries of the Hebrew month row are ASCII and must keep their order,
    // hence the second condition. Reversing by bytes is sound because 1255 has one byte per
    // character: the first month converts to FA F9 EA E9 and becomes E9 EA F9 FA, the bytes that
    // StoredBytesOfOtherScripts spells out.
    if (language == 12 && hasHighBytes)
        std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

// Googletest builds a new fixture for each test, so a language or country set in one test does not
// reach the next. The C locale and code page would, which is why Reset runs on both sides: a test
// may end with "japanese" still set.
class LocaleTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        plat::SetCLocale("C");
        plat::SetProcessCodePage(1252);
    }

    // Starts with language 1, which FormatDateEdges relies on. It is a plain member destroyed with
    // the fixture, so tests must not take and release references on it; the reference test makes
    // its own object on the heap.
    cWQLocale locale;
};

using NameGetter = bool (cWQLocale::*)(uint32_t, cWQStringInterface&);

// Runs one getter over all rows and over numbers 1 to size, where count is the number of rows and
// size the number of names in a full row. The locale is left on the language of the last row.
void CheckNameTable(cWQLocale& locale, NameGetter getter, const NameRow* rows, size_t count, uint32_t size)
{
    for (size_t r = 0; r < count; ++r) {
        const NameRow& row = rows[r];
        locale.SetLanguage(row.language);
        for (uint32_t n = 1; n <= size; ++n) {
            SCOPED_TRACE("language " + std::to_string(row.language) + ", number " + std::to_string(n));
            // The marker shows whether the getter wrote anything. Without it, a call that left the
            // string alone could pass for one that wrote an empty text.
            cWQString out("unchanged");
            const bool ok = (locale.*getter)(n, out);
            // A missing table is reported twice over: by the false result and by the placeholder,
            // which must replace the marker.
            if (row.texts.empty()) {
                EXPECT_FALSE(ok);
                EXPECT_EQ(out.Std(), "untranslated");
            } else {
                // This has to be an ASSERT, since a shorter row would make texts[n - 1] read past
                // its end. It leaves this function only, so the caller still goes on to the next
                // table.
                ASSERT_EQ(row.texts.size(), size);
                EXPECT_TRUE(ok);
                EXPECT_EQ(out.Std(), Stored(row.language, row.texts[n - 1]));
            }
        }
    }
}

TEST_F(LocaleTest, CalendarTablesWhole)
{
    CheckNameTable(locale, &cWQLocale::GetDayName, kDayNamesRows, std::size(kDayNamesRows), 7);
    CheckNameTable(locale, &cWQLocale::GetShortDayName, kShortDayNamesRows, std::size(kShortDayNamesRows), 7);
    CheckNameTable(locale, &cWQLocale::GetMonthName, kMonthNamesRows, std::size(kMonthNamesRows), 12);
    CheckNameTable(locale, &cWQLocale::GetShortMonthName, kShortMonthNamesRows, std::size(kShortMonthNamesRows),
                   12);
}

// Spells out the stored bytes by hand, so the result does not depend on Stored or on the
// platform's conversion. A mistake shared by the locale and the converter would pass the
// whole-table test but not this one.
TEST_F(LocaleTest, StoredBytesOfOtherScripts)
{
    struct Case {
        NameGetter getter;
        uint32_t language;
        uint32_t number;
        const char* bytes;
    };
    // A hex escape takes in every hex digit that follows it. "\x8Cr" and "f\xE9v" can stay in one
    // piece because r and v are not hex digits.
    const Case cases[] = {
        {&cWQLocale::GetDayName, 12, 1, "\xB4\xE1\xED\xE5\xE9"},
        {&cWQLocale::GetMonthName, 12, 1, "\xE9\xEA\xF9\xFA"},
        {&cWQLocale::GetDayName, 19, 4, "\xBE\xC4"},
        {&cWQLocale::GetMonthName, 15, 1, "1\x8C\x8E"},
        {&cWQLocale::GetDayName, 17, 1, "\xD0\xC7\xC6\xDA\xD2\xBB"},
        {&cWQLocale::GetShortDayName, 16, 3, "\x8Cr"},
        {&cWQLocale::GetShortDayName, 13, 1, "\xCF\xED"},
        {&cWQLocale::GetShortMonthName, 3, 2, "f\xE9v"},
    };
    for (const Case& c : cases) {
        locale.SetLanguage(c.language);
        cWQString out;
        EXPECT_TRUE((locale.*c.getter)(c.number, out));
        EXPECT_EQ(out.Std(), c.bytes) << "language " << c.language << ", number " << c.number;
    }
}

// A number outside an existing table is not an error: the getter returns true and leaves the
// string as it was. A language without the table gives false and "untranslated" whatever the
// number, as language 8 with number 0 shows.
TEST_F(LocaleTest, NameNumbersAndLanguagesOutsideTheTables)
{
    struct Case {
        NameGetter getter;
        uint32_t language;
        uint32_t number;
        bool result;
        const char* text;
    };
    // The large numbers show that the number is cut to its low byte before the lookup: 257 is 256
    // + 1 and gives "Monday", 268 is 256 + 12 and gives "December". Numbers 0, 8 and 13 stay
    // outside their tables after the cut.
    const Case cases[] = {
        {&cWQLocale::GetDayName, 1, 0, true, "unchanged"},
        {&cWQLocale::GetDayName, 1, 8, true, "unchanged"},
        {&cWQLocale::GetDayName, 1, 257, true, "Monday"},
        {&cWQLocale::GetMonthName, 1, 13, true, "unchanged"},
        {&cWQLocale::GetMonthName, 1, 268, true, "December"},
        {&cWQLocale::GetMonthName, 12, 2, true, "untranslated"},
        {&cWQLocale::GetShortDayName, 8, 1, false, "untranslated"},
        {&cWQLocale::GetShortDayName, 8, 0, false, "untranslated"},
        {&cWQLocale::GetDayName, 0, 1, false, "untranslated"},
        {&cWQLocale::GetDayName, 21, 1, false, "untranslated"},
        {&cWQLocale::GetMonthName, 43, 1, false, "untranslated"},
    };
    for (const Case& c : cases) {
        locale.SetLanguage(c.language);
        cWQString out("unchanged");
        EXPECT_EQ((locale.*c.getter)(c.number, out), c.result) << c.language << "/" << c.number;
        EXPECT_EQ(out.Std(), c.text) << c.language << "/" << c.number;
    }
}

TEST_F(LocaleTest, FormatTime)
{
    struct Case {
        uint32_t language;
        uint32_t hour;
        uint32_t minute;
        const char* text;
    };
    // Three layouts appear: twelve-hour with am or pm (1, 15, 17, 18, 19), 24-hour without a colon
    // (5, 8, 9, 11, 28, 35, 38, 39) and 24-hour with one. The hour is padded with a space and the
    // minute with a zero, so 9 and 5 give " 905" in language 5. Twelve-hour texts turn hour 0 into
    // 12 am and 13 into " 1". Nothing is range-checked: 100 and 125 give "100:125".
    const Case cases[] = {
        {1, 0, 5, "12:05 am"},   {1, 13, 0, " 1:00 pm"},  {1, 12, 0, "12:00 pm"},  {1, 11, 59, "11:59 am"},
        {15, 23, 7, "11:07 pm"}, {17, 9, 30, " 9:30 am"}, {18, 0, 0, "12:00 am"},  {19, 12, 1, "12:01 pm"},
        {5, 9, 5, " 905"},       {8, 23, 45, "2345"},     {9, 0, 0, " 000"},       {11, 7, 30, " 730"},
        {28, 10, 0, "1000"},     {35, 1, 2, " 102"},      {38, 1, 2, " 102"},      {39, 1, 2, " 102"},
        {4, 23, 59, "23:59"},    {2, 0, 5, " 0:05"},      {3, 13, 0, "13:00"},     {43, 8, 0, " 8:00"},
        {0, 8, 0, " 8:00"},      {4, 100, 125, "100:125"},
    };
    for (const Case& c : cases) {
        locale.SetLanguage(c.language);
        cWQString out;
        // The third argument is an arbitrary large value: it must leave no trace in the text and
        // must not make the call fail.
        EXPECT_TRUE(locale.FormatTime(c.hour, c.minute, 0xDEADBEEF, out));
        EXPECT_EQ(out.Std(), c.text) << "language " << c.language << " " << c.hour << ":" << c.minute;
    }
}

TEST_F(LocaleTest, FormatDateInEveryGroupAndStyle)
{
    // 31 December 1999; one language of each group.
    struct Case {
        uint32_t language;
        // Indexed by the style argument: 0 and 1 are numeric, 2 and 3 use the full month name, 4
        // and 5 the short one. The odd styles leave out the day.
        const char* styles[6];
    };
    // Short names get a full stop, except in languages 15 and 17, where styles 4 and 5 equal 2 and
    // 3. There the month name already contains the number 12. The French literals are split after
    // \xE9 because the c that follows is a hex digit and would be read as part of the escape.
    const Case cases[] = {
        {1, {"12/31/1999", "12/1999", "December 31, 1999", "December 1999", "Dec. 31, 1999", "Dec. 1999"}},
        {2, {"31/12/1999", "12/1999", "31 December, 1999", "December 1999", "31 Dec., 1999", "Dec. 1999"}},
        {3, {"31.12.1999", "12.1999", "31 d\xE9" "cembre, 1999", "d\xE9" "cembre 1999", "31 d\xE9" "c., 1999",
             "d\xE9" "c. 1999"}},
        {4, {"31.12.1999", "12.1999", "31 Dezember, 1999", "Dezember 1999", "31 Dez., 1999", "Dez. 1999"}},
        {7, {"31-12-1999", "12-1999", "31 December, 1999", "December 1999", "31 Dec., 1999", "Dec. 1999"}},
        {15, {"1999/12/31", "1999/12", "1999.12\x8C\x8E.31", "1999.12\x8C\x8E", "1999.12\x8C\x8E.31",
              "1999.12\x8C\x8E"}},
        {17, {"1999-12-31", "1999-12", "1999 12\xD4\xC2 31", "1999 12\xD4\xC2", "1999 12\xD4\xC2 31",
              "1999 12\xD4\xC2"}},
        // Languages without names spell what the name operations give.
        {10, {"31.12.1999", "12.1999", "31 untranslated, 1999", "untranslated 1999", "31 untranslated., 1999",
              "untranslated. 1999"}},
        {30, {"12/31/1999", "12/1999", "untranslated 31, 1999", "untranslated 1999", "untranslated. 31, 1999",
              "untranslated. 1999"}},
    };
    for (const Case& c : cases) {
        locale.SetLanguage(c.language);
        for (uint32_t style = 0; style < 6; ++style) {
            cWQString out;
            // The arguments run month, day, year in every language; the language changes only the
            // order in the text. The result is true even where the month name is "untranslated".
            EXPECT_TRUE(locale.FormatDate(12, 31, 1999, out, style));
            EXPECT_EQ(out.Std(), c.styles[style]) << "language " << c.language << ", style " << style;
        }
    }
}

TEST_F(LocaleTest, FormatDateGroupsOfEveryLanguage)
{
    // Style 0 of 2 March 2001 shows the group of a language.
    const char* const monthFirst = "3/2/2001";
    // Day 2 and month 3 differ, so a swapped order shows. Neither is padded with a zero.
    const char* const daySlashes = "2/3/2001";
    const char* const dayDots = "2.3.2001";
    const char* const dayDashes = "2-3-2001";
    // The index is the language number, so an entry put in or taken out shifts all those after it.
    // Language 0 and the languages from 21 up share the month-first form of language 1.
    const char* const expected[44] = {
        monthFirst, monthFirst, daySlashes, dayDots, dayDots, daySlashes, daySlashes, dayDashes, dayDashes,
        dayDots, dayDots, dayDots, monthFirst, daySlashes, dayDashes, "2001/3/2", dayDots, "2001-3-2",
        "2001-3-2", daySlashes, "2001-3-2", monthFirst, monthFirst, monthFirst, monthFirst, monthFirst,
        monthFirst, monthFirst, monthFirst, monthFirst, monthFirst, monthFirst, monthFirst, monthFirst,
        monthFirst, monthFirst, monthFirst, monthFirst, monthFirst, monthFirst, monthFirst, monthFirst,
        monthFirst, monthFirst,
    };
    for (uint32_t language = 0; language < 44; ++language) {
        locale.SetLanguage(language);
        cWQString out;
        EXPECT_TRUE(locale.FormatDate(3, 2, 2001, out, 0));
        EXPECT_EQ(out.Std(), expected[language]) << "language " << language;
    }
}

TEST_F(LocaleTest, FormatDateEdges)
{
    cWQString out("unchanged");
    // The year is padded to four places with spaces, so 99 becomes "  99" after the slash. No
    // language is set here; the month-first form comes from the starting language, 1.
    EXPECT_TRUE(locale.FormatDate(12, 31, 99, out, 1));
    EXPECT_EQ(out.Std(), "12/  99");
    out.AssignCString("unchanged");
    // Style 6 is one past the last. It is refused with false before anything is written, which the
    // marker put back above makes visible.
    EXPECT_FALSE(locale.FormatDate(12, 31, 1999, out, 6));
    EXPECT_EQ(out.Std(), "unchanged");
    // A month outside the table has no name: the spelt-out styles leave it out.
    EXPECT_TRUE(locale.FormatDate(13, 1, 2000, out, 2));
    // The space after the month name stays even when the name is empty, so the text begins with a
    // blank.
    EXPECT_EQ(out.Std(), " 1, 2000");
    // "%4u" pads but never cuts.
    locale.SetLanguage(15);
    EXPECT_TRUE(locale.FormatDate(1, 5, 12345, out, 0));
    EXPECT_EQ(out.Std(), "12345/1/5");
}

TEST_F(LocaleTest, FormatNumberAndCurrency)
{
    struct Case {
        bool currency;
        int64_t value;
        uint32_t language;
        const char* text;
    };
    // 999, 1000 and 123456 sit on the edges of grouping: no separator before a group of three is
    // full, and none in front of the first digit. Language 11 puts the minus after the number.
    // Language 25 has no separator, so the placeholder itself lands between the groups and the
    // call still returns true. The magnitude of INT64_MIN does not fit in int64_t, so a plain
    // negation would overflow. In currency the minus may stand before the symbol (1) or after it
    // (10), and language 12 has a space only when the amount is negative.
    const Case cases[] = {
        {false, 1234567, 1, "1,234,567"},
        {false, 1234567, 4, "1.234.567"},
        {false, 1234567, 11, "1 234 567"},
        {false, -1234, 11, "1 234-"},
        {false, -1234, 14, "-1.234"},
        {false, 999, 1, "999"},
        {false, -999, 1, "-999"},
        {false, 0, 1, "0"},
        {false, 1000, 1, "1,000"},
        {false, 123456, 1, "123,456"},
        {false, 1234, 25, "1untranslated234"},
        {false, INT64_MAX, 1, "9,223,372,036,854,775,807"},
        {false, INT64_MIN, 1, "-9,223,372,036,854,775,808"},
        {true, 1234, 1, "$1,234"},
        {true, 1234, 3, "1.234 $"},
        {true, 1234, 8, "$ 1.234"},
        {true, -1234, 1, "-$1,234"},
        {true, -1234, 8, "$ -1.234"},
        {true, -1234, 10, "$-1 234"},
        {true, -1234, 3, "-1.234 $"},
        {true, -1234, 12, "$ -1,234"},
        {true, 1234, 12, "$1,234"},
        {true, 1234, 10, "$1 234"},
        {true, 0, 29, "0 $"},
        {true, 5, 21, "$ 5"},
    };
    for (const Case& c : cases) {
        locale.SetLanguage(c.language);
        cWQString out;
        const bool ok = c.currency ? locale.FormatCurrency(c.value, out) : locale.FormatNumber(c.value, out);
        EXPECT_TRUE(ok);
        EXPECT_EQ(out.Std(), c.text) << (c.currency ? "currency " : "number ") << c.value << ", language "
                                     << c.language;
    }
}

// Asks for the parts that number and currency texts are made of, for languages 0 to 44. Language 0
// and those from 21 up have no separator.
TEST_F(LocaleTest, SeparatorsAndSymbolPlacementOfEveryLanguage)
{
    for (uint32_t language = 0; language < 45; ++language) {
        locale.SetLanguage(language);
        cWQString separator;
        const bool ok = locale.GetThousandsSeparator(separator);
        const char* expected = "untranslated";
        if ((language >= 1 && language <= 2) || language == 12 || language == 15 ||
            (language >= 17 && language <= 20))
            expected = ",";
        else if ((language >= 3 && language <= 9) || language == 13 || language == 14)
            expected = ".";
        else if (language == 10 || language == 11 || language == 16)
            expected = " ";
        EXPECT_EQ(separator.Std(), expected) << language;
        // The result is false exactly when the placeholder was given, so a caller can tell a
        // missing separator from a real one.
        EXPECT_EQ(ok, std::string(expected) != "untranslated") << language;

        // Languages that put the symbol after the amount. None of them is in the tight list, so
        // each also has a space, as in "1.234 $" for language 3. A language in neither list, such
        // as 8, gives "$ 1.234".
        const std::vector<uint32_t> after = {3, 4, 9, 11, 14, 16, 29};
        const std::vector<uint32_t> tight = {1, 2, 10, 12, 15, 17, 18, 19, 20};
        EXPECT_EQ(locale.IsCurrencySymbolFirst(), std::find(after.begin(), after.end(), language) == after.end())
            << language;
        EXPECT_EQ(locale.IsCurrencySymbolSpaced(), std::find(tight.begin(), tight.end(), language) == tight.end())
            << language;
        cWQString symbol;
        EXPECT_TRUE(locale.GetCurrencySymbol(symbol));
        EXPECT_EQ(symbol.Std(), "$");
    }
}

TEST_F(LocaleTest, CodePages)
{
    // A language may stand under several pages: 13 under 1250 and 1251, 28 and 30 under 1250 and
    // 1252. Pages 1257 and 437 are listed empty to check that no language here claims them.
    const std::vector<std::pair<uint32_t, std::vector<uint32_t>>> lists = {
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
        {437, {}},
    };
    for (uint32_t language = 0; language < 45; ++language) {
        locale.SetLanguage(language);
        for (const auto& [page, languages] : lists) {
            const bool listed = std::find(languages.begin(), languages.end(), language) != languages.end();
            EXPECT_EQ(locale.UsesCodePage(page), listed) << "language " << language << ", page " << page;
        }
    }
    // GetCodePage gives a single page where several fit: 1250 for 13, 1252 for 28 and 30.
    // Languages that no list holds, such as 0, 21 and 25, fall back to 1252 although
    // UsesCodePage(1252) is false for them.
    const std::pair<uint32_t, uint32_t> firstPages[] = {
        {15, 932}, {13, 1250}, {23, 1251}, {21, 1252}, {0, 1252},  {28, 1252}, {30, 1252},
        {25, 1252}, {42, 1252}, {43, 1252}, {19, 874}, {12, 1255}, {22, 1256}, {34, 1254},
        {27, 1253}, {20, 949}, {18, 950}, {17, 936}, {16, 1250}, {24, 1251}, {1, 1252},
    };
    for (const auto& [language, page] : firstPages) {
        locale.SetLanguage(language);
        EXPECT_EQ(locale.GetCodePage(), page) << "language " << language;
    }
}

TEST_F(LocaleTest, LanguageClasses)
{
    for (uint32_t language = 0; language < 45; ++language) {
        locale.SetLanguage(language);
        const bool doubleByte = language == 15 || language == 17 || language == 18 || language == 20;
        EXPECT_EQ(locale.IsDoubleByteLanguage(), doubleByte) << language;
        EXPECT_EQ(locale.DoubleByteLanguageFlag(), doubleByte ? 1u : 0u) << language;
        // The || binds tighter than the ?:, so this reads as (doubleByte or 19) ? 1 : 0. Thai
        // counts here although it is not a double-byte language.
        EXPECT_EQ(locale.IsCJKOrThai(), doubleByte || language == 19 ? 1u : 0u) << language;
        EXPECT_EQ(locale.IsNotEnglishUKOrJapanese(), language != 2 && language != 15) << language;
    }
    // Setting languages in the loop does not count as setting a country. HasCountry tells whether
    // SetCountry has been called, not whether the value is nonzero: after SetCountry(0) it is
    // still true.
    EXPECT_FALSE(locale.HasCountry());
    locale.SetCountry(19);
    EXPECT_TRUE(locale.HasCountry());
    locale.SetCountry(0);
    EXPECT_TRUE(locale.HasCountry());
}

TEST_F(LocaleTest, CharacterClassesFollowTheCLocale)
{
    struct Case {
        const char* cLocale;
        uint8_t c;
        bool lower, upper, alpha, digit, alnum, print, punct;
    };
    // The same byte changes class with the C locale: 0xE9 belongs to no class in "C" but is a
    // lower-case letter in "french". Hebrew and Thai letters are alphabetic without being lower or
    // upper. In "japanese", 0x82 is the first half of a two-byte character, so alone it has no
    // class.
    const Case cases[] = {
        {"C", 'a', true, false, true, false, true, true, false},
        {"C", 'Q', false, true, true, false, true, true, false},
        {"C", '7', false, false, false, true, true, true, false},
        {"C", ' ', false, false, false, false, false, true, false},
        {"C", '!', false, false, false, false, false, true, true},
        {"C", '\n', false, false, false, false, false, false, false},
        {"C", 0xE9, false, false, false, false, false, false, false},
        {"french", 0xE9, true, false, true, false, true, true, false},   // e acute
        {"french", 0xC9, false, true, true, false, true, true, false},   // E acute
        {"german", 0xDF, true, false, true, false, true, true, false},   // sharp s
        {"french", 0xA7, false, false, false, false, false, true, true}, // section sign
        {"french", 0xA0, false, false, false, false, false, true, false},
        {"french", 0x80, false, false, false, false, false, true, true}, // euro sign
        {"french", 0x81, false, false, false, false, false, false, false},
        {"russian", 0xC0, false, true, true, false, true, true, false},
        {"russian", 0xFF, true, false, true, false, true, true, false},
        {"polish", 0x9C, true, false, true, false, true, true, false},   // s acute
        {"hebrew", 0xE0, false, false, true, false, true, true, false},  // alef
        {"thai", 0xA1, false, false, true, false, true, true, false},
        {"japanese", 0x82, false, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        // Stops the test if the locale cannot be set, since the checks below would otherwise run
        // under the one from the previous case.
        ASSERT_TRUE(plat::SetCLocale(c.cLocale));
        // Where char is signed, bytes from 0x80 up turn negative here. The C classification
        // functions accept only unsigned char values and EOF, so these rows also check that the
        // methods deal with such input.
        const char ch = static_cast<char>(c.c);
        SCOPED_TRACE(std::string(c.cLocale) + " byte " + std::to_string(c.c));
        EXPECT_EQ(locale.IsLower(ch), c.lower);
        EXPECT_EQ(locale.IsUpper(ch), c.upper);
        EXPECT_EQ(locale.IsAlpha(ch), c.alpha);
        EXPECT_EQ(locale.IsDigit(ch), c.digit);
        EXPECT_EQ(locale.IsAlnum(ch), c.alnum);
        EXPECT_EQ(locale.IsPrint(ch), c.print);
        EXPECT_EQ(locale.IsPunct(ch), c.punct);
        EXPECT_TRUE(locale.ReservedA(ch));
        EXPECT_TRUE(locale.ReservedB(ch));
    }
}

TEST_F(LocaleTest, CaseOperationsWorkByteByByte)
{
    ASSERT_TRUE(plat::SetCLocale("french"));
    // Both operations change the string in place, and the second runs on the result of the first.
    // The accented letters change as well because "french" pairs 0xC9 with 0xE9.
    cWQString text("\xC9t\xC9 ABC");
    locale.LowerString(text);
    EXPECT_EQ(text.Std(), "\xE9t\xE9 abc");
    locale.UpperString(text);
    EXPECT_EQ(text.Std(), "\xC9T\xC9 ABC");
    // In a double-byte text a trail byte that looks like a capital changes.
    ASSERT_TRUE(plat::SetCLocale("japanese"));
    // The two bytes are one character in code page 932. Lowering the second from 0x41 to 0x61
    // makes it a different character, and that is the expected result. The literal is split
    // because A is a hex digit.
    cWQString kana("\x83" "A");
    locale.LowerString(kana);
    EXPECT_EQ(kana.Std(), "\x83" "a");
    char c = 'x';
    locale.ToUpper(&c);
    EXPECT_EQ(c, 'X');
}

TEST_F(LocaleTest, InterfaceAndReferences)
{
    // Made with new because the last Release destroys the object. The count starts at 0, so the
    // creator has to call AddRef, which gives 1.
    auto* heap = new cWQLocale;
    EXPECT_EQ(heap->AddRef(), 1u);
    void* out = nullptr;
    EXPECT_TRUE(heap->QueryInterface(kWQIIDLocale, &out));
    EXPECT_EQ(out, heap);
    EXPECT_TRUE(heap->QueryInterface(kKXIIDUnknown, &out));
    // One reference from AddRef and one from each successful QueryInterface, so three Release
    // calls are needed below.
    EXPECT_EQ(heap->RefCount(), 3);
    // Cleared so that the pointer from the query before cannot be taken for a result of the
    // failing one. The failed query adds no reference either: the first Release below goes from 3
    // to 2.
    out = nullptr;
    EXPECT_FALSE(heap->QueryInterface(KXIID{0x69}, &out));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(heap->Release(), 2u);
    EXPECT_EQ(heap->Release(), 1u);
    EXPECT_EQ(heap->Release(), 0u);  // destroyed: ASan would report a leak otherwise

    // The values of a new locale. Country reads 54 even though HasCountry is false until
    // SetCountry is called.
    EXPECT_EQ(locale.Language(), 1u);
    EXPECT_EQ(locale.Country(), 54u);
    EXPECT_TRUE(locale.Prepare());
    EXPECT_TRUE(locale.Finish());
    // SetLanguage keeps any number without a range check; an unknown language shows up later, in
    // the placeholders and fallbacks of the other methods.
    locale.SetLanguage(9999);
    EXPECT_EQ(locale.Language(), 9999u);
}

}  // namespace
