#pragma once
// cWQLocale: one language and one country, and what depends on them; the
// country table of the language settings service; and the code page of
// each language, which the window system's lead bytes use too.
//
// Characters are bytes of the program's 8-bit text, taken as 0 to 255; their
// case follows the process-wide C locale (platform/locale/c_locale.h) that
// the language settings service sets.

#include <cstdint>

#include "foundation/com/interface.h"
#include "foundation/text/string_object.h"

inline constexpr KXIID kWQIIDLocale{0x1054B7D5};  // cWQLocale*

inline constexpr uint32_t kWQDefaultLanguage = 1;  // US English
inline constexpr uint32_t kWQDefaultCountry = 54;  // the United States
inline constexpr uint32_t kWQCountryCount = 56;

// One row of the country table; code is null for a country without one.
struct cWQCountryInfo {
    const char* name;
    const char* code;
    uint32_t language;  // 0: none
};

// The row of a country id from 1 to 56; null for any other id.
const cWQCountryInfo* WQGetCountryInfo(uint32_t country);

// The Windows code page of a language: the first page that lists it, 1252
// when none does (what cWQLocale::GetCodePage answers).
uint32_t WQCodePageOfLanguage(uint32_t language);

// Reference counted without the framework's module lock; the creator adds
// the first reference. Every answer is worked out from the language and the
// country on each call.
class cWQLocale : public cKXInterface {
public:
    cWQLocale() = default;
    cWQLocale(const cWQLocale&) = delete;
    cWQLocale& operator=(const cWQLocale&) = delete;

    // kWQIIDLocale and 1 give the locale itself.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    // The last reference destroys the object.
    uint32_t Release() override;
    virtual bool Prepare() { return true; }
    virtual bool Finish() { return true; }
    // Names of languages 1 to 20 in the language's code page; day 1 is
    // Monday, month 1 January, and the number counts modulo 256. Another
    // language, or one without the table, gives "untranslated" and false; a
    // number outside the table leaves out as it was and gives true.
    virtual bool GetDayName(uint32_t day, cWQStringInterface& out);
    virtual bool GetShortDayName(uint32_t day, cWQStringInterface& out);
    virtual bool GetMonthName(uint32_t month, cWQStringInterface& out);
    virtual bool GetShortMonthName(uint32_t month, cWQStringInterface& out);
    virtual bool FormatTime(uint32_t hour, uint32_t minute, uint32_t unused, cWQStringInterface& out);
    // Styles 0 (all numbers) to 5 (abbreviated month and year); any other
    // style leaves out as it was and gives false.
    virtual bool FormatDate(uint32_t month, uint32_t day, uint32_t year, cWQStringInterface& out,
                            uint32_t style);
    virtual bool GetCurrencySymbol(cWQStringInterface& out);
    virtual bool IsCurrencySymbolFirst();
    virtual bool IsCurrencySymbolSpaced();
    // A language without a separator gets "untranslated" and false.
    virtual bool GetThousandsSeparator(cWQStringInterface& out);
    virtual bool FormatCurrency(int64_t value, cWQStringInterface& out);
    virtual bool FormatNumber(int64_t value, cWQStringInterface& out);
    // The C runtime's tolower / toupper of the byte, in place.
    virtual void ToLower(char* c);
    virtual void LowerString(cWQStringInterface& text);
    virtual void ToUpper(char* c);
    virtual void UpperString(cWQStringInterface& text);
    // Classes of the byte in the C runtime's locale.
    virtual bool IsLower(char c);
    virtual bool IsUpper(char c);
    virtual bool IsAlpha(char c);
    virtual bool IsDigit(char c);
    virtual bool IsAlnum(char c);
    virtual bool IsPrint(char c);
    virtual bool ReservedA(char) { return true; }
    virtual bool ReservedB(char) { return true; }
    virtual bool IsPunct(char c);
    // The first code page that lists the language; 1252 when none does.
    virtual uint32_t GetCodePage();
    virtual bool UsesCodePage(uint32_t codePage);
    virtual bool IsNotEnglishUKOrJapanese();
    // Whether the country is another than the United States.
    virtual bool HasCountry();
    virtual bool IsDoubleByteLanguage();
    virtual uint32_t DoubleByteLanguageFlag();
    virtual uint32_t IsCJKOrThai();
    virtual ~cWQLocale() = default;
    // No range test: any id is stored.
    virtual void SetLanguage(uint32_t language) { mLanguage = language; }
    virtual void SetCountry(uint32_t country) { mCountry = country; }

    uint32_t Language() const { return mLanguage; }
    uint32_t Country() const { return mCountry; }
    int32_t RefCount() const { return mRefCount; }

private:
    // The magnitude of value in digit groups joined by the separator.
    cWQString GroupDigits(int64_t value);

    int32_t mRefCount = 0;
    uint32_t mLanguage = kWQDefaultLanguage;
    uint32_t mCountry = kWQDefaultCountry;
};
