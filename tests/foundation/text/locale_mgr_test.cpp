/*
 * Checks cWQLocaleMgr: its language and country tables, the searches over them, the set of
 * available languages and the switch of the current language. Numeric ids tie these together. In
 * the getters, id 0 means the current language or country, and a language has to be added to the
 * set before ApplyLanguage can switch to it. A switch also reaches the process-wide C locale and
 * code page, so the fixture resets both around its tests. The last tests call the service through
 * its interface tables and through the framework's accessor.
 */
#include "foundation/text/locale_mgr.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/locale/c_locale.h"
#include "platform/locale/code_page.h"
#include "tests/support/framework_fixture.h"
#include "tests/support/scoped_env.h"
#include "tests/support/table_slots.h"

using namespace travonel_test;

namespace {

// Every test starts from the program's start-up state of the C runtime.
class LocaleMgrTest : public ::testing::Test {
protected:
    // Reset on both sides: before, so that a test does not depend on what ran earlier in the
    // process, and after, so that code outside this fixture does not inherit a changed locale.
    void SetUp() override { ResetRuntime(); }
    void TearDown() override { ResetRuntime(); }
    static void ResetRuntime()
    {
        plat::SetCLocale("C");
        plat::SetProcessCodePage(1252);
    }

    // Calls one of the text getters through a member pointer and returns the text it left, with
    // its success flag in *result. The string starts as "unchanged", which lets a test tell a
    // getter that does not touch its output from one that clears it.
    std::string Text(bool (cWQLocaleMgr::*getter)(cWQStringInterface&, uint32_t), uint32_t id, bool* result)
    {
        cWQString out("unchanged");
        *result = (mgr.*getter)(out, id);
        return out.Std();
    }

    // GoogleTest builds a new fixture object for each test, so the set, the current language and
    // the country start fresh every time.
    cWQLocaleMgr mgr;
};

// One expected row of the language table. Null and the text "Untranslated" differ in nativeName:
// both make the getter yield "Untranslated", but it returns false for null and true for a row that
// holds the text, such as 10.
struct LanguageRow {
    uint32_t id;
    // The name handed to the C runtime when the language is applied. Rows may share one: 13, 23,
    // 24 and 25 all use "russian".
    const char* runtimeName;
    const char* englishName;  // null: none
    // The literals for French and Spanish are split after the hex escape. A hex escape takes as
    // many hex digits as follow, so an unsplit \xE7 would swallow the "a" of "ais".
    const char* nativeName;   // null: none
    const char* code;
    // The language a variant belongs to, or the row's own id: 36, french-canadian, has base 3.
    uint32_t base;
    // An id in the country table below: German (4) has 19, Germany.
    uint32_t country;
};

// The language table, whole.
const LanguageRow kLanguageRows[] = {
    {1, "english-us", "English", "English", "en", 1, 54},
    {2, "english-uk", "English-UK", "English", "uk", 1, 53},
    {3, "french", "French", "Fran\xE7"
                             "ais",
     "fr", 3, 17},
    {4, "german", "German", "Deutsch", "de", 4, 19},
    {5, "italian", "Italian", "Italiano", "it", 5, 30},
    {6, "spanish", "Spanish", "Espa\xF1"
                               "ol",
     "es", 6, 45},
    {7, "dutch", "Dutch", "Nederlands", "nl", 7, 34},
    {8, "danish", "Danish", "Dansk", "da", 8, 14},
    {9, "swedish", "Swedish", "Svensk", "sv", 9, 46},
    {10, "norwegian", "Norwegian", "Untranslated", "no", 10, 36},
    {11, "finnish", "Finnish", "Suomi", "fi", 11, 16},
    {12, "hebrew", "Hebrew", "Untranslated", "iw", 12, 29},
    {13, "russian", "Russian", "Untranslated", "ru", 13, 41},
    {14, "portuguese", "Portuguese", "Portugues", "pt", 14, 39},
    {15, "japanese", "Japanese", "\x93\xFA\x96\x7B\x8C\xEA", "ja", 15, 31},
    {16, "polish", "Polish", "Untranslated", "pl", 16, 38},
    {17, "chinese-simplified", "SimplifiedChinese", "Untranslated", "zh", 17, 10},
    {18, "chinese-traditional", "TraditionalChinese", "Untranslated", "zh", 18, 22},
    {19, "thai", "Thai", "Untranslated", "th", 19, 50},
    {20, "korean", "Korean", "Untranslated", "ko", 20, 32},
    {21, "hindi", nullptr, nullptr, "hi", 21, 25},
    {22, "arabic", nullptr, nullptr, "ar", 22, 26},
    {23, "russian", nullptr, nullptr, "bg", 13, 7},
    {24, "russian", nullptr, nullptr, "ru", 13, 41},
    {25, "russian", nullptr, nullptr, "uk", 13, 52},
    {26, "czech", nullptr, nullptr, "cs", 26, 13},
    {27, "greek", nullptr, nullptr, "el", 27, 20},
    {28, "hungarian", nullptr, nullptr, "hu", 28, 23},
    {29, "icelandic", nullptr, nullptr, "is", 29, 24},
    {30, "romanian", nullptr, nullptr, "ro", 30, 40},
    {31, "latin", nullptr, nullptr, "la", 31, 30},
    {32, "slovak", nullptr, nullptr, "sk", 32, 43},
    {33, "albanian", nullptr, nullptr, "al", 33, 1},
    {34, "turkish", nullptr, nullptr, "tr", 34, 51},
    {35, "french-swiss", nullptr, nullptr, "fr", 3, 47},
    {36, "french-canadian", nullptr, nullptr, "fr", 3, 8},
    {37, "french-belgian", nullptr, nullptr, "fr", 3, 5},
    {38, "german-swiss", nullptr, nullptr, "gr", 4, 47},
    {39, "italian-swiss", nullptr, nullptr, "it", 5, 47},
    {40, "dutch-belgian", nullptr, nullptr, "nl", 7, 5},
    {41, "spanish-mexican", nullptr, nullptr, "sp", 6, 33},
    {42, "tagalog", nullptr, nullptr, "tl", 42, 37},
    {43, "vietnamese", nullptr, nullptr, "vi", 43, 55},
};

TEST_F(LocaleMgrTest, LanguageTableWhole)
{
    for (const LanguageRow& row : kLanguageRows) {
        SCOPED_TRACE(row.id);
        bool ok = false;
        EXPECT_EQ(Text(&cWQLocaleMgr::GetLanguageName, row.id, &ok), row.runtimeName);
        EXPECT_TRUE(ok);
        EXPECT_EQ(Text(&cWQLocaleMgr::GetLanguageCode, row.id, &ok), row.code);
        EXPECT_TRUE(ok);
        EXPECT_EQ(Text(&cWQLocaleMgr::GetEnglishLanguageName, row.id, &ok), row.englishName ? row.englishName : "");
        EXPECT_EQ(ok, row.englishName != nullptr);
        EXPECT_EQ(Text(&cWQLocaleMgr::GetEnglishLanguageName2, row.id, &ok), row.englishName ? row.englishName : "");
        // The folder name is the English name, and it fails in the same way, with an empty text
        // and false.
        EXPECT_EQ(Text(&cWQLocaleMgr::GetLanguageFolderName, row.id, &ok), row.englishName ? row.englishName : "");
        EXPECT_EQ(ok, row.englishName != nullptr);
        EXPECT_EQ(Text(&cWQLocaleMgr::GetNativeLanguageName, row.id, &ok),
                  row.nativeName ? row.nativeName : "Untranslated");
        // Text has written ok before this separate statement reads it; merged into one call, the
        // order of the arguments' evaluation would not be fixed.
        EXPECT_EQ(ok, row.nativeName != nullptr);
        EXPECT_EQ(Text(&cWQLocaleMgr::GetNativeLanguageName2, row.id, &ok),
                  row.nativeName ? row.nativeName : "Untranslated");
        EXPECT_EQ(mgr.GetBaseLanguage(row.id), row.base);
        EXPECT_EQ(mgr.GetLanguageCountry(row.id), row.country);
    }
}

TEST_F(LocaleMgrTest, IdsOutsideTheLanguageTable)
{
    // 44 is the first id past the table. Failures differ by getter: the runtime name leaves the
    // caller's text alone, the code and the English name clear it, and the native name becomes
    // "Untranslated". The base language falls back to the id itself and the country to 54, the
    // United States.
    for (uint32_t id : {44u, 45u, 100u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(id);
        bool ok = true;
        EXPECT_EQ(Text(&cWQLocaleMgr::GetLanguageName, id, &ok), "unchanged");
        EXPECT_FALSE(ok);
        EXPECT_EQ(Text(&cWQLocaleMgr::GetLanguageCode, id, &ok), "");
        EXPECT_FALSE(ok);
        EXPECT_EQ(Text(&cWQLocaleMgr::GetEnglishLanguageName, id, &ok), "");
        EXPECT_FALSE(ok);
        EXPECT_EQ(Text(&cWQLocaleMgr::GetNativeLanguageName, id, &ok), "Untranslated");
        EXPECT_FALSE(ok);
        EXPECT_EQ(mgr.GetBaseLanguage(id), id);
        EXPECT_EQ(mgr.GetLanguageCountry(id), 54u);
    }
    // Language 0 is the current language for every getter.
    mgr.AddLanguage(4);
    // The id had to be added first, or the switch would be refused. The lines below read id 0 as
    // language 4, so there is no point in going on after a failure.
    ASSERT_TRUE(mgr.ApplyLanguage(4));
    bool ok = false;
    EXPECT_EQ(Text(&cWQLocaleMgr::GetLanguageName, 0, &ok), "german");
    EXPECT_EQ(Text(&cWQLocaleMgr::GetEnglishLanguageName, 0, &ok), "German");
    EXPECT_EQ(Text(&cWQLocaleMgr::GetNativeLanguageName, 0, &ok), "Deutsch");
    EXPECT_EQ(Text(&cWQLocaleMgr::GetLanguageCode, 0, &ok), "de");
    EXPECT_EQ(mgr.GetBaseLanguage(0), 4u);
    EXPECT_EQ(mgr.GetLanguageCountry(0), 19u);
}

// The Windows-id column, whole: each listed id, the two runs of variants,
// and every other value giving 1.
TEST_F(LocaleMgrTest, WindowsLanguageIdsWhole)
{
    // Keyed by this program's language id, with the Windows ids that map to it. A Windows id holds
    // the primary language in its low ten bits and the variant above them, so variants of one
    // language lie 0x0400 apart.
    const std::map<uint32_t, std::vector<uint32_t>> listed = {
        {1, {0x0409}},
        {2, {0x0809, 0x0C09, 0x1409, 0x1809, 0x1C09, 0x2009, 0x2409, 0x2809, 0x2C09, 0x3009, 0x3409}},
        {3, {0x040C, 0x080C, 0x0C0C, 0x100C, 0x140C, 0x180C}},
        {4, {0x0407, 0x0807, 0x0C07, 0x1007, 0x1407}},
        {5, {0x0410, 0x0810}},
        {7, {0x0413, 0x0813}},
        {8, {0x0406}},
        {9, {0x041D, 0x081D}},
        {10, {0x0414, 0x0814}},
        {11, {0x040B}},
        {12, {0x040D}},
        {13, {0x0419}},
        {14, {0x0416, 0x0816}},
        {15, {0x0411}},
        {16, {0x0415}},
        {17, {0x0804, 0x1004, 0x1404}},
        {18, {0x0404, 0x0C04}},
        {19, {0x041E}},
        {20, {0x0412, 0x0812}},
        {21, {0x0439}},
        {23, {0x0402}},
        {25, {0x0422}},
        {26, {0x0405}},
        {27, {0x0408}},
        {28, {0x040E}},
        {29, {0x040F}},
        {30, {0x0418}},
        {32, {0x041B}},
        {33, {0x041C}},
        {34, {0x041F}},
        {41, {0x080A}},
        {43, {0x042A}},
    };
    // The list turned round, from Windows id to language, so that the loop over the ids needs one
    // lookup for each.
    std::map<uint32_t, uint32_t> expected;
    for (const auto& [language, ids] : listed) {
        for (uint32_t id : ids)
            expected[id] = language;
    }
    expected[0x040A] = 6;
    // The run starts at 0x0C0A because 0x080A, between it and 0x040A, belongs to language 41 in
    // the list above. It has 18 ids.
    for (uint32_t id = 0x0C0A; id <= 0x500A; id += 0x0400)
        expected[id] = 6;
    // The 16 variants from 0x0401 to 0x4001 all give language 22.
    for (uint32_t id = 0x0401; id <= 0x4001; id += 0x0400)
        expected[id] = 22;
    // The 60 listed ids and 0x040A make 61, then come the runs of 18 and 16. A smaller size would
    // mean that two entries named the same id and one overwrote the other.
    ASSERT_EQ(expected.size(), 61u + 18u + 16u);

    // The range goes past 16 bits to show that the upper bits count: 0x10407 has to give 1, not
    // the 4 of 0x0407. ASSERT ends the loop at the first wrong id.
    for (uint32_t id = 0; id <= 0x1FFFF; ++id) {
        const auto it = expected.find(id);
        const uint32_t want = it != expected.end() ? it->second : 1;
        ASSERT_EQ(mgr.GetSystemLanguage(id), want) << std::hex << id;
    }
    EXPECT_EQ(mgr.GetSystemLanguage(0xFFFFFFFF), 1u);
}

TEST_F(LocaleMgrTest, WindowsLanguageIdExamples)
{
    // 0x540A and 0x4401 lie one step past the ends of the two runs and fall back to 1, and so does
    // 0x1009, which is not listed.
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0x0C0C, 3}, {0x080A, 41}, {0x1009, 1}, {0x0422, 25}, {0x10409, 1}, {0x540A, 1}, {0x4401, 1},
    };
    for (const auto& [windowsId, language] : cases)
        EXPECT_EQ(mgr.GetSystemLanguage(windowsId), language) << std::hex << windowsId;
}

TEST_F(LocaleMgrTest, TheUsersLanguageComesFromTheEnvironment)
{
    // The results match the Windows ids of the same locales: fr_CA gives 3 as 0x0C0C does, not the
    // separate language 36, while es_MX gives 41 as 0x080A does.
    const std::pair<const char*, uint32_t> cases[] = {
        {"fr_CA.UTF-8", 3}, {"es_MX", 41}, {"en_GB", 2}, {"ja_JP.UTF-8", 15}, {"C", 1}, {nullptr, 1},
    };
    for (const auto& [name, language] : cases) {
        travonel_test::cScopedEnv env;
        // The case's name goes into LC_ALL because POSIX ranks it above LC_MESSAGES and LANG.
        env.Set("LC_ALL", name);
        env.Set("LC_MESSAGES", nullptr);
        env.Set("LANG", nullptr);
        EXPECT_EQ(mgr.GetUserLanguage(), language) << (name != nullptr ? name : "(none)");
    }
}

// One expected row of the country table. A null code makes GetCountryCode return false with an
// empty text.
struct CountryRow {
    uint32_t id;
    const char* name;
    const char* code;  // null: none
    // An id in the language table. Four rows hold 0, which is also the answer for an id past the
    // table, so 0 does not tell the two apart.
    uint32_t language;
};

// The country table, whole; the names are the program's own texts.
const CountryRow kCountryRows[] = {
    {1, "Albania", "al", 0},         {2, "Argentina", "ar", 6},       {3, "Australia", "au", 2},
    {4, "Austria", "at", 4},         {5, "Belgium", "be", 37},        {6, "Brazil", "br", 14},
    {7, "Bulgaria", "bg", 23},       {8, "Canada", "ca", 1},          {9, "Chile", "cl", 6},
    {10, "China", "cn", 17},         {11, "Colombia", "co", 6},       {12, "Cuba", "cu", 6},
    {13, "Czech Republic", "cz", 26}, {14, "Denmark", "dk", 8},       {15, "Egypt", "eg", 1},
    {16, "Finland", "fi", 11},       {17, "France", "fr", 0},         {18, "Georgia", "ge", 13},
    {19, "Germany", "de", 4},        {20, "Greece", "gr", 27},        {21, "Holy See", nullptr, 0},
    {22, "Hong Kong", "hk", 18},     {23, "Hungray", "hu", 28},       {24, "Iceland", "is", 29},
    {25, "India", "in", 1},          {26, "Iran", "ir", 22},          {27, "Iraq", "iq", 22},
    {28, "Ireland", "ie", 2},        {29, "Israel", "il", 12},        {30, "Italy", "it", 5},
    {31, "Japan", "jp", 15},         {32, "Korea", "kr", 20},         {33, "Mexico", "mx", 41},
    {34, "Netherlands", "nl", 7},    {35, "New Zealand", "nz", 2},    {36, "Norway", "no", 10},
    {37, "Philippines", "ph", 42},   {38, "Poland", "pl", 16},        {39, "Portugal", "pt", 14},
    {40, "Romania", "ro", 30},       {41, "Russia", "ru", 13},        {42, "Singapore", "sg", 17},
    {43, "Slovakia", "sk", 32},      {44, "Slovenia", "si", 1},       {45, "Spain", "es", 6},
    {46, "Swedem", "se", 9},         {47, "Switzerland", "ch", 2},    {48, "Syria", "sy", 1},
    {49, "Taiwan", "tw", 18},        {50, "Thailand", "th", 19},      {51, "Turkey", "tr", 0},
    {52, "Ukraine", "ua", 25},       {53, "United Kingdom", "gb", 2}, {54, "United States", "us", 1},
    {55, "Vietnam", "vn", 43},       {56, "Yugoslavia", "yu", 32},
};

TEST_F(LocaleMgrTest, CountryTableWhole)
{
    for (const CountryRow& row : kCountryRows) {
        SCOPED_TRACE(row.id);
        bool ok = false;
        EXPECT_EQ(Text(&cWQLocaleMgr::GetCountryName, row.id, &ok), row.name);
        EXPECT_TRUE(ok);
        EXPECT_EQ(Text(&cWQLocaleMgr::GetCountryName2, row.id, &ok), row.name);
        EXPECT_TRUE(ok);
        EXPECT_EQ(Text(&cWQLocaleMgr::GetCountryCode, row.id, &ok), row.code ? row.code : "");
        EXPECT_EQ(ok, row.code != nullptr);
        EXPECT_EQ(mgr.GetCountryLanguage(row.id), row.language);
        // Every country but the Holy See is found by its name and its code.
        uint32_t found = 0;
        EXPECT_TRUE(mgr.FindCountryByName(cWQString(row.name), found));
        EXPECT_EQ(found, row.id);
        // The Holy See has no code to search for, so its row takes part only in the search by
        // name.
        if (row.code != nullptr) {
            EXPECT_TRUE(mgr.FindCountryByCode(cWQString(row.code), found));
            EXPECT_EQ(found, row.id);
        }
    }
    // 57 is the first id past the table. The name getter then writes "UnitedStates", without the
    // space of row 54, and returns false, so its return value has to be checked before the text is
    // used.
    for (uint32_t id : {57u, 100u}) {
        bool ok = true;
        EXPECT_EQ(Text(&cWQLocaleMgr::GetCountryName, id, &ok), "UnitedStates");
        EXPECT_FALSE(ok);
        EXPECT_EQ(Text(&cWQLocaleMgr::GetCountryCode, id, &ok), "");
        EXPECT_FALSE(ok);
        EXPECT_EQ(mgr.GetCountryLanguage(id), 0u);
    }
    // Country 0 is the current country.
    EXPECT_TRUE(mgr.SetCountry(19));
    // With country 19 set, id 0 reads Germany's row in all three getters.
    bool ok = false;
    EXPECT_EQ(Text(&cWQLocaleMgr::GetCountryName, 0, &ok), "Germany");
    EXPECT_EQ(Text(&cWQLocaleMgr::GetCountryCode, 0, &ok), "de");
    EXPECT_EQ(mgr.GetCountryLanguage(0), 4u);
}

TEST_F(LocaleMgrTest, CountrySearches)
{
    // Searches ignore case and compare whole texts. A failed search still writes its output, with
    // the default country 54.
    struct Case {
        bool byCode;
        const char* text;
        bool found;
        uint32_t country;
    };
    const Case cases[] = {
        {false, "united states", true, 54},
        {false, "GERMANY", true, 19},
        {false, "Hungary", false, 54},       // the table's own spelling is "Hungray"
        {false, "UnitedStates", false, 54},  // the failure text is never a match
        {false, "", false, 54},
        {true, "FR", true, 17},
        {true, "gb", true, 53},
        {true, "", false, 54},  // the Holy See has no code and is never found
        {true, "xx", false, 54},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts at 0, which no case expects, so a search that did not write its output would fail
        // here.
        uint32_t country = 0;
        const bool found = c.byCode ? mgr.FindCountryByCode(cWQString(c.text), country)
                                    : mgr.FindCountryByName(cWQString(c.text), country);
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(country, c.country);
        // The second search function has to give the same flag and the same country as the first.
        if (!c.byCode) {
            uint32_t again = 0;
            EXPECT_EQ(mgr.FindCountryByName2(cWQString(c.text), again), c.found);
            EXPECT_EQ(again, c.country);
        }
    }
    // These rows are found in the table, yet their language is 0; the expected value is the row's
    // own and not a sign of failure.
    for (uint32_t country : {17u, 1u, 21u, 51u})
        EXPECT_EQ(mgr.GetCountryLanguage(country), 0u) << country;
}

TEST_F(LocaleMgrTest, LanguageSearches)
{
    enum Kind { English, Native, Code };
    // Rows are tried in rising id order and ignore case. That is why "uk" finds 2 and not 25, "ru"
    // finds 13 and not 24, and "untranslated" finds 10, the first row that holds this text. A
    // failed search writes 1, the default language.
    struct Case {
        Kind kind;
        const char* text;
        bool found;
        uint32_t language;
    };
    const Case cases[] = {
        {English, "ENGLISH-UK", true, 2},
        {English, "english", true, 1},
        {English, "simplifiedchinese", true, 17},
        {English, "Klingon", false, 1},
        {English, "", false, 1},  // ids without an English name are skipped
        {Native, "deutsch", true, 4},
        {Native, "ENGLISH", true, 1},  // the first of two equal names wins
        {Native, "untranslated", true, 10},
        {Native, "\x93\xFA\x96\x7B\x8C\xEA", true, 15},
        // The first match wins.
        {Code, "uk", true, 2},
        {Code, "fr", true, 3},
        {Code, "ZH", true, 17},
        {Code, "ru", true, 13},
        {Code, "it", true, 5},
        {Code, "nl", true, 7},
        {Code, "vi", true, 43},
        {Code, "sp", true, 41},
        {Code, "xx", false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // 99 is no language id, so it shows whether the search wrote its output.
        uint32_t language = 99;
        cWQString text(c.text);
        bool found = false;
        switch (c.kind) {
        case English: found = mgr.FindLanguageByEnglishName(text, language); break;
        case Native: found = mgr.FindLanguageByNativeName(text, language); break;
        case Code: found = mgr.FindLanguageByCode(text, language); break;
        }
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(language, c.language);
        EXPECT_EQ(text.Std(), c.text) << "the caller's text is not changed";
    }
}

// Searches for a native name fold case with the current C locale. Under "C" the byte 0xC7 stays as
// it is and differs from the 0xE7 in the table, so the search fails. Once German is applied, code
// page 1252 folds 0xC7 to 0xE7 and the same text finds French. The locale need not be French; it
// only has to use that code page.
TEST_F(LocaleMgrTest, NativeNameSearchFollowsTheCodePageOfTheLocale)
{
    // "FRANÇAIS" in code page 1252: the C locale decides the case of the Ç.
    const cWQString upper("FRAN\xC7"
                          "AIS");
    uint32_t language = 0;
    EXPECT_FALSE(mgr.FindLanguageByNativeName(upper, language)) << "the \"C\" locale changes only A-Z";
    // MakeLower works in place, so a copy keeps the upper-case text for the second half of the
    // test.
    cWQString before(upper);
    before.MakeLower();
    EXPECT_EQ(before.Std(), "fran\xC7"
                            "ais");
    mgr.AddLanguage(4);
    ASSERT_TRUE(mgr.ApplyLanguage(4));
    // The string object's case follows the locale too.
    cWQString after(upper);
    after.MakeLower();
    EXPECT_EQ(after.Std(), "fran\xE7"
                           "ais");
    after.MakeUpper();
    EXPECT_EQ(after.Std(), upper.Std());
    EXPECT_TRUE(mgr.FindLanguageByNativeName(upper, language));
    EXPECT_EQ(language, 3u);
    EXPECT_TRUE(mgr.FindLanguageByNativeName(cWQString("ESPA\xD1"
                                                       "OL"),
                                             language));
    EXPECT_EQ(language, 6u);
}

TEST_F(LocaleMgrTest, FreshService)
{
    EXPECT_EQ(mgr.GetLanguage(), 1u);
    EXPECT_EQ(mgr.GetCountry(), 54u);
    // Written as a literal, so a change of the service's constant is noticed here.
    EXPECT_EQ(mgr.GetServiceID(), KXSID{0x441E5070});
    EXPECT_EQ(mgr.GetPriority(), -3000000);
    // The 7 shows that ListLanguages empties the caller's vector first. The new service's set is
    // empty although its current language is 1.
    std::vector<uint32_t> ids{7};
    mgr.ListLanguages(ids);
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(mgr.GetLocale(0)->Language(), 1u);
    EXPECT_EQ(mgr.GetLocale(0)->Country(), 54u);
    EXPECT_TRUE(mgr.Init());
    EXPECT_TRUE(mgr.Shutdown());
    EXPECT_TRUE(mgr.Prepare());
    EXPECT_TRUE(mgr.Finish());
}

TEST_F(LocaleMgrTest, AvailableSet)
{
    // Holds a duplicate (3), ids out of order and two ids past the table (44 and 100). The set
    // keeps each id once, lists them in rising order and drops those past 43.
    for (uint32_t id : {20u, 3u, 1u, 3u, 43u, 44u, 100u})
        mgr.AddLanguage(id);
    std::vector<uint32_t> ids;
    mgr.ListLanguages(ids);
    EXPECT_EQ(ids, (std::vector<uint32_t>{1, 3, 20, 43}));
    EXPECT_FALSE(mgr.IsLanguageAvailable(44));
    EXPECT_TRUE(mgr.IsLanguageAvailable(43));
    // Returns the number of entries removed, so a second removal gives 0 and does no harm.
    EXPECT_EQ(mgr.RemoveLanguage(3), 1u);
    EXPECT_EQ(mgr.RemoveLanguage(3), 0u);
    EXPECT_FALSE(mgr.IsLanguageAvailable(3));
    mgr.ListLanguages(ids);
    EXPECT_EQ(ids, (std::vector<uint32_t>{1, 20, 43}));

    // The names are native ones: 20 gives "Untranslated" and not "Korean". Language 43 has no
    // native name at all and gives the same text, so it keeps its place in the list.
    std::vector<cWQString> names{cWQString("old")};
    mgr.ListLanguageNames(names);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[0].Std(), "English");
    EXPECT_EQ(names[1].Std(), "Untranslated");
    EXPECT_EQ(names[2].Std(), "Untranslated");
    mgr.RemoveLanguage(1);
    mgr.RemoveLanguage(20);
    mgr.RemoveLanguage(43);
    mgr.ListLanguageNames(names);
    EXPECT_TRUE(names.empty());
}

TEST_F(LocaleMgrTest, ApplyLanguageNeedsAnAvailableLanguage)
{
    EXPECT_TRUE(mgr.ApplyLanguage(1)) << "the current language needs no entry in the set";
    EXPECT_TRUE(mgr.ApplyLanguage(0)) << "0 is 1";
    // Asking for the language that is already current returns true early. The runtime therefore
    // keeps "C" and does not move to "english-us", the name it gets at the end of this test by a
    // real switch.
    EXPECT_STREQ(plat::GetCLocaleName(), "C") << "nothing was applied";
    // A refused switch changes neither the service's language nor that of its locale object.
    EXPECT_FALSE(mgr.ApplyLanguage(3));
    EXPECT_EQ(mgr.GetLanguage(), 1u);
    EXPECT_EQ(mgr.GetLocale(0)->Language(), 1u);

    mgr.AddLanguage(3);
    EXPECT_TRUE(mgr.ApplyLanguage(3));
    EXPECT_EQ(mgr.GetLanguage(), 3u);
    EXPECT_EQ(mgr.GetLocale(0)->Language(), 3u);
    EXPECT_STREQ(plat::GetCLocaleName(), "french");
    EXPECT_EQ(plat::GetProcessCodePage(), 1252u);

    // Back to 1 needs 1 in the set too.
    EXPECT_FALSE(mgr.ApplyLanguage(0));
    EXPECT_EQ(mgr.GetLanguage(), 3u);
    mgr.AddLanguage(1);
    EXPECT_TRUE(mgr.ApplyLanguage(0));
    EXPECT_EQ(mgr.GetLanguage(), 1u);
    EXPECT_STREQ(plat::GetCLocaleName(), "english-us");
}

TEST_F(LocaleMgrTest, ApplyLanguageSetsTheLocaleAndItsCodePage)
{
    // Two results are kept apart: what the service reports, and what the runtime accepted. When
    // the runtime refuses a name, the language changes all the same, while the C locale and code
    // page stay those of the case before. Language 31 therefore shows 950, left over from 18, so
    // moving a case changes what its neighbours expect.
    struct Case {
        uint32_t language;
        const char* locale;     // the C locale afterwards
        uint32_t codePage;      // the process code page afterwards
    };
    // In order: each language is applied after the one before it.
    const Case cases[] = {
        {15, "japanese", 932},
        {4, "german", 1252},
        {17, "chinese-simplified", 936},
        {21, "chinese-simplified", 936},  // hindi has no ANSI code page: the runtime refuses it
        {18, "chinese-traditional", 950},
        {31, "chinese-traditional", 950},  // the runtime knows no "latin"
        {20, "korean", 949},
        {42, "korean", 949},  // nor "tagalog"
        {13, "russian", 1251},
        {16, "polish", 1250},
        {12, "hebrew", 1255},
        {19, "thai", 874},
        {27, "greek", 1253},
        {34, "turkish", 1254},
        {22, "arabic", 1256},
        {43, "vietnamese", 1258},
        {41, "spanish-mexican", 1252},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        mgr.AddLanguage(c.language);
        EXPECT_TRUE(mgr.ApplyLanguage(c.language)) << "true whether or not the runtime took the locale";
        EXPECT_EQ(mgr.GetLanguage(), c.language);
        // The locale object follows the service even in the cases where the runtime kept its old
        // locale.
        EXPECT_EQ(mgr.GetLocale(0)->Language(), c.language);
        EXPECT_STREQ(plat::GetCLocaleName(), c.locale);
        EXPECT_EQ(plat::GetProcessCodePage(), c.codePage);
    }
}

TEST_F(LocaleMgrTest, JapaneseMakesDoubleByteText)
{
    // Checked before the switch: 0x93 is an ordinary single byte in code page 1252 and becomes a
    // lead byte only with 932.
    EXPECT_FALSE(plat::IsDBCSLeadByte(0x93));
    mgr.AddLanguage(15);
    ASSERT_TRUE(mgr.ApplyLanguage(15));
    EXPECT_TRUE(plat::IsDBCSLeadByte(0x93));
    // Lead and trail byte count together as one character of length 2.
    EXPECT_EQ(plat::CharLength("\x93\xFA", 0, 2), 2u);

    // Lower-casing goes byte by byte, so a trail byte in the range of A-Z
    // changes too; no byte above 0x7F has case in this code page.
    cWQString text("\x83\x41\xC7Z");
    // 0xC7 tells the code pages apart: it stays here, while under 1252 it would become 0xE7. The
    // trail byte 0x41 becomes 0x61, like any "A".
    mgr.GetLocale(0)->LowerString(text);
    EXPECT_EQ(text.Std(), "\x83\x61\xC7z");
}

TEST_F(LocaleMgrTest, CountryFollowsSetCountry)
{
    EXPECT_TRUE(mgr.SetCountry(19));
    EXPECT_EQ(mgr.GetCountry(), 19u);
    EXPECT_EQ(mgr.GetLocale(0)->Country(), 19u);
    // Country 0 stands for the default, 54, and is not stored as 0.
    EXPECT_TRUE(mgr.SetCountry(0));
    EXPECT_EQ(mgr.GetCountry(), 54u);
    EXPECT_TRUE(mgr.SetCountry(999)) << "no range test";
    EXPECT_EQ(mgr.GetCountry(), 999u);
    EXPECT_EQ(mgr.GetLocale(0)->Country(), 999u);
}

TEST_F(LocaleMgrTest, NextLanguageWalksTheSetCyclically)
{
    // NextLanguage takes its start through a reference and writes the answer back there. It looks
    // at the ids after the start up to 43, then goes on from 1: from 7 with {3, 7} it finds
    // nothing up to 43, wraps and ends at 3. The start itself need not be in the set, as 5 shows.
    // When no other language is found, it returns false and the id stays; a start past 43 does the
    // same even with languages in the set.
    struct Case {
        std::vector<uint32_t> available;
        uint32_t start;
        bool result;
        uint32_t end;
    };
    const Case cases[] = {
        {{3, 7}, 5, true, 7},
        {{3, 7}, 7, true, 3},
        {{3, 7}, 3, true, 7},
        {{5}, 5, false, 5},
        {{3, 7}, 0, true, 3},
        {{}, 0, false, 0},
        {{}, 12, false, 12},
        {{43}, 42, true, 43},
        {{1}, 43, true, 1},
        {{3, 7}, 44, false, 44},
        {{3, 7}, 1000, false, 1000},
    };
    for (const Case& c : cases) {
        // A service of its own for each case, so no languages carry over from the case before.
        cWQLocaleMgr m;
        for (uint32_t id : c.available)
            m.AddLanguage(id);
        uint32_t id = c.start;
        EXPECT_EQ(m.NextLanguage(id), c.result) << c.start;
        EXPECT_EQ(id, c.end) << c.start;
    }
}

TEST_F(LocaleMgrTest, FolderNameCopyAndLocales)
{
    cWQString text("keep");
    // Language 30 has no English name. This variant then leaves the text alone, where
    // GetLanguageFolderName would have cleared it.
    EXPECT_FALSE(mgr.GetLanguageFolderName2(text, 30));
    EXPECT_EQ(text.Std(), "keep") << "unchanged when the language has no name";
    EXPECT_TRUE(mgr.GetLanguageFolderName2(text, 4));
    EXPECT_EQ(text.Std(), "German");

    cWQLocale* locale = mgr.CreateLocale(15);
    ASSERT_NE(locale, nullptr);
    // The caller owns the single reference to the new locale and has to release it. The country
    // comes from the service, still 54, while the language is the one asked for.
    EXPECT_EQ(locale->RefCount(), 1);
    EXPECT_EQ(locale->Language(), 15u);
    EXPECT_EQ(locale->Country(), 54u);
    EXPECT_NE(locale, mgr.GetLocale(0));
    EXPECT_EQ(mgr.GetLanguage(), 1u) << "the service keeps its own language";
    EXPECT_EQ(locale->Release(), 0u);

    // The held locale survives a caller's reference pair.
    cWQLocale* held = mgr.GetLocale(0);
    cWQLocale* asked = nullptr;
    // A successful query adds a reference that has to be released; the two Release calls below
    // pair with the two successful queries and leave the service's own reference in place.
    ASSERT_TRUE(KXQuery(held, kWQIIDLocale, &asked));
    cWQLocale* base = nullptr;
    ASSERT_TRUE(KXQuery(held, kKXIIDUnknown, &base));
    // An unknown id is refused. The base->Release() below relies on the refusal leaving base as
    // the earlier query set it.
    EXPECT_FALSE(KXQuery(held, KXIID{0x54B7D5}, &base));
    asked->Release();
    base->Release();
    EXPECT_EQ(held->Language(), 1u);
    EXPECT_GT(held->RefCount(), 0);
}

TEST_F(LocaleMgrTest, ReservedAndConversions)
{
    EXPECT_EQ(mgr.ReservedA(), -1);
    EXPECT_TRUE(mgr.ReservedB(5));
    EXPECT_EQ(mgr.GetFactor(7), 1.0f);
    mgr.ReservedC(1, 2);
    // The third word is a marker that shows whether a conversion writes past its own outputs.
    uint32_t words[3] = {0, 0, 0xAAAA};
    EXPECT_TRUE(mgr.ConvertTwo(11, 22, words, 9));
    EXPECT_EQ(words[0], 11u);
    EXPECT_EQ(words[1], 22u);
    EXPECT_EQ(words[2], 0xAAAAu);
    // Writes the first word only; the 22 from the call before has to survive.
    EXPECT_TRUE(mgr.ConvertOne(33, words, 9));
    EXPECT_EQ(words[0], 33u);
    EXPECT_EQ(words[1], 22u);
    EXPECT_TRUE(mgr.ConvertTwoEx(44, 55, 9, words, 9));
    EXPECT_EQ(words[0], 44u);
    EXPECT_EQ(words[1], 55u);
    EXPECT_TRUE(mgr.ConvertOneEx(66, 9, words, 9));
    EXPECT_EQ(words[0], 66u);
    // With no place to write to, the conversions return false.
    EXPECT_FALSE(mgr.ConvertTwo(1, 2, nullptr, 0));
    EXPECT_FALSE(mgr.ConvertOne(1, nullptr, 0));
}

TEST(LocaleMgrInterfaces, QueryInterface)
{
    // Created on the heap and held by the AddRef below, since this test follows the count down to
    // 0.
    cWQLocaleMgr* mgr = new cWQLocaleMgr();
    mgr->AddRef();
    // A marker that is compared but never followed: a refused query has to leave the output as it
    // was.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_FALSE(mgr->QueryInterface(kKXIIDUnknown, &out)) << "the base id is refused";
    EXPECT_EQ(out, reinterpret_cast<void*>(1));
    cKXSystemInterface* system = nullptr;
    ASSERT_TRUE(KXQuery(mgr, kKXIIDSystem, &system));
    // The class has more than one interface base, so the address of its system part may differ
    // from that of the object; the cast gives the adjusted address to compare with.
    EXPECT_EQ(system, static_cast<cKXSystemInterface*>(mgr));
    cWQLocaleMgr* self = nullptr;
    ASSERT_TRUE(KXQuery(mgr, kWQIIDLocaleMgr, &self));
    EXPECT_EQ(self, mgr);
    // One reference from AddRef and one from each of the two successful queries.
    EXPECT_EQ(mgr->GetRefCount(), 3u);
    system->Release();
    self->Release();
    EXPECT_EQ(mgr->Release(), 0u);
}

TEST(LocaleMgrInterfaces, OwnTableFirstThenTheSystemTable)
{
    cWQLocaleMgr mgr;
    mgr.AddRef();
    // Calls go by position in the interface's table, not by method name, so adding, removing or
    // reordering virtual methods moves the slots and breaks this test.
    void* face = Face(&mgr, kWQIIDLocaleMgr);
    void* system = Face(&mgr, kKXIIDSystem);
    ASSERT_TRUE(face != nullptr && system != nullptr);
    EXPECT_NE(face, system);

    CallSlot<void>(face, 6, 7u);
    EXPECT_TRUE(mgr.IsLanguageAvailable(7)) << "6 AddLanguage";
    EXPECT_TRUE(CallSlot<bool>(face, 11, 7u)) << "11 IsLanguageAvailable";
    EXPECT_EQ(CallSlot<uint32_t>(face, 9), kWQDefaultLanguage) << "9 GetLanguage";
    // The order counts. The last two entries remove language 7, which was added above, twice: the
    // first call gives 1 and the second 0. This also leaves the set empty for the list at the end.
    const struct {
        size_t slot;
        uint32_t argument;
        uint32_t result;
    } lookups[] = {{8, 0x0407, 4}, {23, 38, 4}, {23, 41, 6}, {31, 4, 19}, {7, 7, 1}, {7, 7, 0}};
    for (const auto& c : lookups)
        EXPECT_EQ(CallSlot<uint32_t>(face, c.slot, c.argument), c.result) << "slot " << c.slot << " of " << c.argument;
    EXPECT_TRUE(CallSlot<bool>(face, 29, 19u)) << "29 SetCountry";
    EXPECT_EQ(CallSlot<uint32_t>(face, 28), 19u) << "28 GetCountry";
    EXPECT_EQ(CallSlot<cWQLocale*>(face, 38, 0u), mgr.GetLocale(0)) << "38 GetLocale";
    uint32_t words[2] = {};
    EXPECT_TRUE(CallSlot<bool>(face, 43, 33u, words, 0u)) << "43 ConvertOne";
    EXPECT_EQ(words[0], 33u);
    mgr.AddLanguage(3);
    std::vector<uint32_t> languages;
    CallSlot<void>(face, 47, &languages);
    // Only 3 is left, because the lookups above removed 7.
    EXPECT_EQ(languages, std::vector<uint32_t>{3}) << "47 ListLanguages, the last";

    EXPECT_EQ(CallSlot<KXSID>(system, 4), kWQCLSIDLocaleMgr) << "the system table's GetServiceID";
    EXPECT_EQ(CallSlot<int32_t>(system, 6), kWQLocaleMgrPriority);
    // Slot 3 drops a reference and returns what remains. Called once through each table, it gives
    // 2 and then 1, so both tables work on the same count.
    EXPECT_EQ(CallSlot<uint32_t>(system, 3), 2u) << "one count behind both tables";
    EXPECT_EQ(CallSlot<uint32_t>(face, 3), 1u);
    // Gives back the reference taken by AddRef at the top. The object is a local variable, so its
    // life ends with the scope and not with its count.
    mgr.DecRef();
}

TEST(LocaleMgrInterfaces, AccessorFindsTheService)
{
    // Declared before the framework test because the lambdas below write to them by reference
    // while it runs.
    cWQLocaleMgr* found = nullptr;
    cWQLocaleMgr* again = nullptr;
    cWQLocaleMgr* added = nullptr;
    cFrameworkTest test([&](cTestApp& app) {
        app.mAddSystems = [&](cTestApp& a) {
            added = new cWQLocaleMgr();
            a.AddSystem(added);
        };
        // The accessor has to be called here, while the framework is up; the last check shows that
        // it returns null once the run is over.
        app.mRun = [&] {
            found = KXGetLocaleManager();
            again = KXGetLocaleManager();
            return true;
        };
    });
    EXPECT_EQ(test.Run(""), 0);
    EXPECT_NE(found, nullptr);
    // Only addresses are compared after the run, so nothing here depends on the service still
    // being alive.
    EXPECT_EQ(found, added);
    EXPECT_EQ(again, found);
    EXPECT_EQ(KXGetLocaleManager(), nullptr) << "no framework, no service";
}

}  // namespace
