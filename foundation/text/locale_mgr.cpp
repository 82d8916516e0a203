/*
 * Keeps the current language and country and answers questions about them from the fixed language
 * table below and the rows that WQGetCountryInfo returns. AddLanguage fills the set of languages
 * on offer; ApplyLanguage switches to another language only if it is in that set, then updates the
 * held cWQLocale and the process-wide C locale. In the name and code getters an id of 0 stands for
 * the current language or country and is resolved before a table is read. The searches by text run
 * those same getters over the ids and compare lowercased copies. The country is set separately, so
 * applying a language leaves it as it was.
 */
#include "foundation/text/locale_mgr.h"

#include <string>

#include "platform/locale/c_locale.h"
#include "platform/locale/user_locale.h"

namespace {

// One row per language id. A null englishName or nativeName makes the matching getter give false,
// while runtimeName and code are filled in every row and are used without a null test.
struct LanguageInfo {
    const char* runtimeName;  // the C runtime's locale name
    const char* englishName;  // null: none
    const char* nativeName;   // null: none; bytes in the language's code page
    const char* code;
    // The language that a variant belongs to, itself for a language that is no variant: row 36,
    // french-canadian, holds 3, and rows 23 to 25 all hold 13.
    uint32_t baseLanguage;
    // A country id, not a language id: row 36 holds 8, while its base language 3 holds 17.
    uint32_t country;
};

// Must stay one below kWQLanguageBound, since NextLanguage wraps by the bound but counts its steps
// with this value. A new language needs both raised and its row added at the end, because the
// position in the table is the id.
constexpr uint32_t kLanguageCount = 43;
constexpr const char kUntranslated[] = "Untranslated";
constexpr const char kUnknownCountryName[] = "UnitedStates";

// Index = language id - 1. Native names are in the language's code page:
// 1252 for French and Spanish, 932 for Japanese.
constexpr LanguageInfo kLanguages[kLanguageCount] = {
    {"english-us", "English", "English", "en", 1, 54},  // 1
    {"english-uk", "English-UK", "English", "uk", 1, 53},  // 2
    {"french", "French", "Fran\xE7" "ais", "fr", 3, 17},  // 3
    {"german", "German", "Deutsch", "de", 4, 19},  // 4
    {"italian", "Italian", "Italiano", "it", 5, 30},  // 5
    {"spanish", "Spanish", "Espa\xF1" "ol", "es", 6, 45},  // 6
    {"dutch", "Dutch", "Nederlands", "nl", 7, 34},  // 7
    {"danish", "Danish", "Dansk", "da", 8, 14},  // 8
    {"swedish", "Swedish", "Svensk", "sv", 9, 46},  // 9
    {"norwegian", "Norwegian", "Untranslated", "no", 10, 36},  // 10
    {"finnish", "Finnish", "Suomi", "fi", 11, 16},  // 11
    {"hebrew", "Hebrew", "Untranslated", "iw", 12, 29},  // 12
    {"russian", "Russian", "Untranslated", "ru", 13, 41},  // 13
    {"portuguese", "Portuguese", "Portugues", "pt", 14, 39},  // 14
    {"japanese", "Japanese", "\x93\xFA\x96\x7B\x8C\xEA", "ja", 15, 31},  // 15
    {"polish", "Polish", "Untranslated", "pl", 16, 38},  // 16
    {"chinese-simplified", "SimplifiedChinese", "Untranslated", "zh", 17, 10},  // 17
    {"chinese-traditional", "TraditionalChinese", "Untranslated", "zh", 18, 22},  // 18
    {"thai", "Thai", "Untranslated", "th", 19, 50},  // 19
    {"korean", "Korean", "Untranslated", "ko", 20, 32},  // 20
    {"hindi", nullptr, nullptr, "hi", 21, 25},  // 21
    {"arabic", nullptr, nullptr, "ar", 22, 26},  // 22
    {"russian", nullptr, nullptr, "bg", 13, 7},  // 23
    {"russian", nullptr, nullptr, "ru", 13, 41},  // 24
    {"russian", nullptr, nullptr, "uk", 13, 52},  // 25
    {"czech", nullptr, nullptr, "cs", 26, 13},  // 26
    {"greek", nullptr, nullptr, "el", 27, 20},  // 27
    {"hungarian", nullptr, nullptr, "hu", 28, 23},  // 28
    {"icelandic", nullptr, nullptr, "is", 29, 24},  // 29
    {"romanian", nullptr, nullptr, "ro", 30, 40},  // 30
    {"latin", nullptr, nullptr, "la", 31, 30},  // 31
    {"slovak", nullptr, nullptr, "sk", 32, 43},  // 32
    {"albanian", nullptr, nullptr, "al", 33, 1},  // 33
    {"turkish", nullptr, nullptr, "tr", 34, 51},  // 34
    {"french-swiss", nullptr, nullptr, "fr", 3, 47},  // 35
    {"french-canadian", nullptr, nullptr, "fr", 3, 8},  // 36
    {"french-belgian", nullptr, nullptr, "fr", 3, 5},  // 37
    {"german-swiss", nullptr, nullptr, "gr", 4, 47},  // 38
    {"italian-swiss", nullptr, nullptr, "it", 5, 47},  // 39
    {"dutch-belgian", nullptr, nullptr, "nl", 7, 5},  // 40
    {"spanish-mexican", nullptr, nullptr, "sp", 6, 33},  // 41
    {"tagalog", nullptr, nullptr, "tl", 42, 37},  // 42
    {"vietnamese", nullptr, nullptr, "vi", 43, 55},  // 43
};

const LanguageInfo* Language(uint32_t id)
{
    // The test for 0 comes before the subtraction, as 0 - 1 would wrap to a huge unsigned index.
    if (id < 1 || id > kLanguageCount)
        return nullptr;
    return &kLanguages[id - 1];
}

// Several Windows ids may share one language, so the mapping cannot be turned back: 0x0407 and
// 0x0807 both give 4.
struct WindowsLanguage {
    uint32_t windowsId;
    uint32_t language;
};

// Windows language ids and the language each maps to; the two runs of
// Spanish and Arabic variants are tested apart. Everything else is 1.
constexpr WindowsLanguage kWindowsLanguages[] = {
    {0x0409, 1},  {0x0809, 2},  {0x0C09, 2},  {0x1409, 2},  {0x1809, 2},  {0x1C09, 2},  {0x2009, 2},
    {0x2409, 2},  {0x2809, 2},  {0x2C09, 2},  {0x3009, 2},  {0x3409, 2},  {0x040C, 3},  {0x080C, 3},
    {0x0C0C, 3},  {0x100C, 3},  {0x140C, 3},  {0x180C, 3},  {0x0407, 4},  {0x0807, 4},  {0x0C07, 4},
    {0x1007, 4},  {0x1407, 4},  {0x0410, 5},  {0x0810, 5},  {0x040A, 6},  {0x0413, 7},  {0x0813, 7},
    {0x0406, 8},  {0x041D, 9},  {0x081D, 9},  {0x0414, 10}, {0x0814, 10}, {0x040B, 11}, {0x040D, 12},
    {0x0419, 13}, {0x0416, 14}, {0x0816, 14}, {0x0411, 15}, {0x0415, 16}, {0x0804, 17}, {0x1004, 17},
    {0x1404, 17}, {0x0404, 18}, {0x0C04, 18}, {0x041E, 19}, {0x0412, 20}, {0x0812, 20}, {0x0439, 21},
    {0x0402, 23}, {0x0422, 25}, {0x0405, 26}, {0x0408, 27}, {0x040E, 28}, {0x040F, 29}, {0x0418, 30},
    {0x041B, 32}, {0x041C, 33}, {0x041F, 34}, {0x080A, 41}, {0x042A, 43},
};

// Sub-language variants step by 0x0400 over one primary language.
bool InVariantRun(uint32_t id, uint32_t first, uint32_t last)
{
    // The lower bound is tested first, so the unsigned subtraction cannot wrap. With first 0x0C0A,
    // the id 0x140A differs by 0x0800 and belongs to the run; 0x0C0B differs by 1 and does not.
    return id >= first && id <= last && (id - first) % 0x0400 == 0;
}

void AssignText(cWQStringInterface& out, const char* text)
{
    out.AssignCString(text);
}

}  // namespace

// Starts with no language on offer and leaves the C locale untouched; only ApplyLanguage switches
// it.
cWQLocaleMgr::cWQLocaleMgr() : cKXSystem(kWQCLSIDLocaleMgr, kWQLocaleMgrPriority)
{
    // The service's own reference: the held locale lives as long as the
    // service, so a caller's AddRef and Release never destroy it.
    mLocale.AddRef();
    mLocale.SetLanguage(kWQDefaultLanguage);
    mLocale.SetCountry(kWQDefaultCountry);
}

cWQLocaleMgr::~cWQLocaleMgr()
{
    // Inside a destructor this virtual call reaches this class's own Finish, even if a derived
    // class overrides it.
    Finish();
}

// Each cast must come before the store, because out is untyped and the two parts of the object
// have their own tables. A refused id leaves out unwritten and adds no reference.
bool cWQLocaleMgr::QueryInterface(KXIID iid, void** out)
{
    if (iid == kKXIIDSystem) {
        *out = static_cast<cKXSystemInterface*>(this);
    } else if (iid == kWQIIDLocaleMgr) {
        *out = static_cast<cWQLocaleMgr*>(this);
    } else {
        return false;
    }
    AddRef();
    return true;
}

bool cWQLocaleMgr::Prepare()
{
    return true;
}

bool cWQLocaleMgr::Finish()
{
    return true;
}

void cWQLocaleMgr::AddLanguage(uint32_t language)
{
    // Adding a language twice has no further effect, as the set holds each id once.
    if (language < kWQLanguageBound)
        mAvailable.insert(language);
}

// Touches only the set: a removed language that is current stays current until another is applied.
uint32_t cWQLocaleMgr::RemoveLanguage(uint32_t language)
{
    return static_cast<uint32_t>(mAvailable.erase(language));
}

uint32_t cWQLocaleMgr::GetSystemLanguage(uint32_t windowsLanguageId)
{
    // The table goes first so that its single entries win over the runs tested below; 0x080A gives
    // 41 here, although it is a Spanish id too.
    for (const WindowsLanguage& w : kWindowsLanguages) {
        if (w.windowsId == windowsLanguageId)
            return w.language;
    }
    if (InVariantRun(windowsLanguageId, 0x0C0A, 0x500A))
        return 6;
    if (InVariantRun(windowsLanguageId, 0x0401, 0x4001))
        return 22;
    return 1;
}

uint32_t cWQLocaleMgr::GetLanguage()
{
    return mLanguage;
}

// Availability is tested before anything is stored, so a refused language leaves the service, the
// held locale and the C locale unchanged.
bool cWQLocaleMgr::ApplyLanguage(uint32_t language)
{
    if (language == 0)
        language = kWQDefaultLanguage;
    // The current language succeeds here without the availability test and without setting the C
    // locale again.
    if (language == mLanguage)
        return true;
    if (!IsLanguageAvailable(language))
        return false;
    mLanguage = language;
    mLocale.SetLanguage(language);
    cWQString name;
    // The id is no longer 0 at this point, so Resolve passes it through and the name is that of
    // the new language.
    if (!GetLanguageName(name, language))
        return false;
    // A locale the runtime refuses leaves the previous one and its code
    // page in force; the language itself has changed all the same.
    if (plat::SetCLocale(name.CStr()))
        plat::SetProcessCodePageFromCLocale();
    return true;
}

bool cWQLocaleMgr::IsLanguageAvailable(uint32_t language)
{
    return mAvailable.count(language) != 0;
}

uint32_t cWQLocaleMgr::GetUserLanguage()
{
    // The low 16 bits of a Windows locale id are the language id; the bits above carry the sort
    // order and would spoil the table match.
    return GetSystemLanguage(plat::GetUserDefaultLCID() & 0xFFFF);
}

// An unknown id leaves out as it was, unlike the English name, native name and code getters, which
// store a fallback text.
bool cWQLocaleMgr::GetLanguageName(cWQStringInterface& out, uint32_t language)
{
    const LanguageInfo* info = Language(Resolve(language));
    if (info == nullptr)
        return false;
    AssignText(out, info->runtimeName);
    return true;
}

// With 1 and 3 available, 1 steps to 3, and 3 walks through 43 and wraps to 1. With no other
// language available, a start from 1 to 43 is kept and the result is false. A start of 44 or more
// is refused unchanged.
bool cWQLocaleMgr::NextLanguage(uint32_t& language)
{
    const uint32_t start = language;
    if (start >= kWQLanguageBound)
        return false;
    // One turn of the ids 1 to 43 at most; from any id but 0 the walk comes
    // back to its start within it.
    uint32_t id = start;
    for (uint32_t step = 0; step < kLanguageCount; ++step) {
        // Wraps from 43 to 1, so the walk never lands on 0.
        id = id + 1 == kWQLanguageBound ? 1 : id + 1;
        if (IsLanguageAvailable(id) || id == start) {
            language = id;
            return id != start;
        }
    }
    // Reached only from a start of 0 with none of the ids 1 to 43 available.
    language = 0;
    return false;
}

bool cWQLocaleMgr::GetLanguageFolderName(cWQStringInterface& out, uint32_t language)
{
    // Folder names are the English names, so ids 21 to 43, which have none, give an empty text and
    // false.
    return GetEnglishLanguageName(out, language);
}

bool cWQLocaleMgr::GetEnglishLanguageName(cWQStringInterface& out, uint32_t language)
{
    const LanguageInfo* info = Language(Resolve(language));
    if (info == nullptr || info->englishName == nullptr) {
        AssignText(out, "");
        return false;
    }
    AssignText(out, info->englishName);
    return true;
}

// The result, not the text, tells whether the row has a name: id 10 stores "Untranslated" and
// gives true, id 21 gives the same text and false.
bool cWQLocaleMgr::GetNativeLanguageName(cWQStringInterface& out, uint32_t language)
{
    const LanguageInfo* info = Language(Resolve(language));
    if (info == nullptr || info->nativeName == nullptr) {
        AssignText(out, kUntranslated);
        return false;
    }
    AssignText(out, info->nativeName);
    return true;
}

// The lowest matching id wins where rows share a text: the code "uk" finds 2 rather than 25, and
// the native name "English" finds 1. Lowercasing works on copies, so the caller's text stays as it
// was.
bool cWQLocaleMgr::FindLanguage(LanguageText getter, const cWQStringInterface& text, uint32_t& language)
{
    cWQString wanted(text);
    mLocale.LowerString(wanted);
    cWQString candidate;
    // Starts at 1 because the getters would take 0 as the current language. The last id, 44, has
    // no row, so its getter gives false and it is skipped.
    for (uint32_t id = 1; id <= kWQLanguageBound; ++id) {
        // Skipping on false keeps a getter's fallback text from being compared as if it were a
        // real name.
        if (!(this->*getter)(candidate, id))
            continue;
        mLocale.LowerString(candidate);
        if (candidate.IsEqual(wanted)) {
            language = id;
            return true;
        }
    }
    language = kWQDefaultLanguage;
    return false;
}

// Same search as FindLanguage over the country ids; id 57 has no row and is skipped.
bool cWQLocaleMgr::FindCountry(LanguageText getter, const cWQStringInterface& text, uint32_t& country)
{
    cWQString wanted(text);
    mLocale.LowerString(wanted);
    cWQString candidate;
    for (uint32_t id = 1; id <= kWQCountryCount + 1; ++id) {
        if (!(this->*getter)(candidate, id))
            continue;
        mLocale.LowerString(candidate);
        if (candidate.IsEqual(wanted)) {
            country = id;
            return true;
        }
    }
    country = kWQDefaultCountry;
    return false;
}

bool cWQLocaleMgr::FindLanguageByEnglishName(const cWQStringInterface& name, uint32_t& language)
{
    return FindLanguage(&cWQLocaleMgr::GetEnglishLanguageName, name, language);
}

bool cWQLocaleMgr::FindLanguageByNativeName(const cWQStringInterface& name, uint32_t& language)
{
    return FindLanguage(&cWQLocaleMgr::GetNativeLanguageName, name, language);
}

bool cWQLocaleMgr::GetLanguageFolderName2(cWQStringInterface& text, uint32_t language)
{
    // The getter empties its output when it fails, so it is given a copy and the caller's text
    // survives.
    cWQString copy(text);
    if (!GetLanguageFolderName(copy, language))
        return false;
    text.AssignString(copy);
    return true;
}

bool cWQLocaleMgr::GetEnglishLanguageName2(cWQStringInterface& out, uint32_t language)
{
    return GetEnglishLanguageName(out, language);
}

bool cWQLocaleMgr::GetNativeLanguageName2(cWQStringInterface& out, uint32_t language)
{
    return GetNativeLanguageName(out, language);
}

uint32_t cWQLocaleMgr::GetBaseLanguage(uint32_t language)
{
    language = Resolve(language);
    const LanguageInfo* info = Language(language);
    // An id without a row comes back unchanged: 36 gives 3, but 50 gives 50.
    return info != nullptr ? info->baseLanguage : language;
}

bool cWQLocaleMgr::GetLanguageCode(cWQStringInterface& out, uint32_t language)
{
    const LanguageInfo* info = Language(Resolve(language));
    if (info == nullptr) {
        AssignText(out, "");
        return false;
    }
    AssignText(out, info->code);
    return true;
}

bool cWQLocaleMgr::FindLanguageByCode(const cWQStringInterface& code, uint32_t& language)
{
    return FindLanguage(&cWQLocaleMgr::GetLanguageCode, code, language);
}

bool cWQLocaleMgr::GetCountryCode(cWQStringInterface& out, uint32_t country)
{
    const cWQCountryInfo* info = WQGetCountryInfo(ResolveCountry(country));
    // A known country may still lack a code; it is then treated like an unknown id.
    if (info == nullptr || info->code == nullptr) {
        AssignText(out, "");
        return false;
    }
    AssignText(out, info->code);
    return true;
}

bool cWQLocaleMgr::FindCountryByCode(const cWQStringInterface& code, uint32_t& country)
{
    return FindCountry(&cWQLocaleMgr::GetCountryCode, code, country);
}

uint32_t cWQLocaleMgr::GetCountry()
{
    return mCountry;
}

bool cWQLocaleMgr::SetCountry(uint32_t country)
{
    // Here 0 means the default country 54, whereas in the country getters it means the current
    // one.
    if (country == 0)
        country = kWQDefaultCountry;
    mCountry = country;
    mLocale.SetCountry(country);
    return true;
}

// A result of 0 should be tested before it is passed on, since the language getters read 0 as the
// current language.
uint32_t cWQLocaleMgr::GetCountryLanguage(uint32_t country)
{
    const cWQCountryInfo* info = WQGetCountryInfo(ResolveCountry(country));
    return info != nullptr ? info->language : 0;
}

uint32_t cWQLocaleMgr::GetLanguageCountry(uint32_t language)
{
    const LanguageInfo* info = Language(Resolve(language));
    return info != nullptr ? info->country : kWQDefaultCountry;
}

int32_t cWQLocaleMgr::ReservedA()
{
    return -1;
}

bool cWQLocaleMgr::ReservedB(uint32_t)
{
    return true;
}

// An unknown id still stores a usable name, "UnitedStates", so only the result shows the failure.
bool cWQLocaleMgr::GetCountryName(cWQStringInterface& out, uint32_t country)
{
    const cWQCountryInfo* info = WQGetCountryInfo(ResolveCountry(country));
    if (info == nullptr) {
        AssignText(out, kUnknownCountryName);
        return false;
    }
    AssignText(out, info->name);
    return true;
}

bool cWQLocaleMgr::GetCountryName2(cWQStringInterface& out, uint32_t country)
{
    return GetCountryName(out, country);
}

bool cWQLocaleMgr::FindCountryByName(const cWQStringInterface& name, uint32_t& country)
{
    return FindCountry(&cWQLocaleMgr::GetCountryName, name, country);
}

bool cWQLocaleMgr::FindCountryByName2(const cWQStringInterface& name, uint32_t& country)
{
    return FindCountry(&cWQLocaleMgr::GetCountryName2, name, country);
}

// The returned object is the member itself, so a later ApplyLanguage or SetCountry changes it for
// every holder of the pointer.
cWQLocale* cWQLocaleMgr::GetLocale(uint32_t)
{
    return &mLocale;
}

// Independent of the service: later language changes do not reach it, and its country is 54
// whatever the current country is.
cWQLocale* cWQLocaleMgr::CreateLocale(uint32_t language)
{
    cWQLocale* locale = new cWQLocale();
    locale->AddRef();
    locale->SetLanguage(language);
    locale->SetCountry(kWQDefaultCountry);
    return locale;
}

float cWQLocaleMgr::GetFactor(uint32_t)
{
    return 1.0f;
}

void cWQLocaleMgr::ReservedC(uint32_t, uint32_t) {}

// The caller must provide room for two words at out.
bool cWQLocaleMgr::ConvertTwo(uint32_t a, uint32_t b, uint32_t* out, uint32_t)
{
    if (out == nullptr)
        return false;
    out[0] = a;
    out[1] = b;
    return true;
}

bool cWQLocaleMgr::ConvertOne(uint32_t a, uint32_t* out, uint32_t)
{
    if (out == nullptr)
        return false;
    out[0] = a;
    return true;
}

bool cWQLocaleMgr::ConvertTwoEx(uint32_t a, uint32_t b, uint32_t, uint32_t* out, uint32_t)
{
    return ConvertTwo(a, b, out, 0);
}

bool cWQLocaleMgr::ConvertOneEx(uint32_t a, uint32_t, uint32_t* out, uint32_t)
{
    return ConvertOne(a, out, 0);
}

// Relies on NextLanguage giving false, or an id no higher than the last one, once the walk is
// complete. With 1 and 3 available it visits 1 and 3, then gets 1 again and stops.
void cWQLocaleMgr::ListLanguageNames(std::vector<cWQString>& out)
{
    out.clear();
    // From 0 the first step finds the lowest available id; the walk ends
    // when it would wrap, so every available language is listed once.
    uint32_t id = 0;
    uint32_t last = 0;
    for (uint32_t step = 0; step < kLanguageCount; ++step) {
        if (!NextLanguage(id) || id >= kWQLanguageBound || id <= last)
            break;
        cWQString name;
        // The result is ignored on purpose of the count: a language without a native name still
        // adds an entry, "Untranslated".
        GetNativeLanguageName(name, id);
        out.push_back(name);
        last = id;
    }
}

void cWQLocaleMgr::ListLanguages(std::vector<uint32_t>& out)
{
    // Replaces the previous contents of out; the set iterates in ascending order, so no sort is
    // needed.
    out.assign(mAvailable.begin(), mAvailable.end());
}

cKXInterface* KXCreateLocaleMgr()
{
    // The cast chooses the cKXSystem part as the one through which the object is handed out.
    return static_cast<cKXSystem*>(new cWQLocaleMgr());
}

namespace {
cKXServiceCache gLocaleMgrCache;
}

cWQLocaleMgr* KXGetLocaleManager()
{
    // The type and the interface id must agree: QueryInterface answers kWQIIDLocaleMgr with a
    // cWQLocaleMgr pointer.
    return KXCachedService<cWQLocaleMgr, kWQCLSIDLocaleMgr, kWQIIDLocaleMgr>(gLocaleMgrCache);
}
