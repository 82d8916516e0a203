#pragma once
// cWQLocale: one language and one country, and what depends on them; and
// the country table of the language settings service.
//
// Characters are bytes of the program's 8-bit text, taken as 0 to 255; their
// case follows the process-wide C locale (platform/locale/c_locale.h) that
// the language settings service sets.

#include <cstdint>

#include "foundation/interface.h"
#include "foundation/string_object.h"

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

// Reference counted without the framework's module lock; the creator adds
// the first reference.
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
    // The C runtime's tolower / toupper of the byte, in place.
    virtual void ToLower(char* c);
    virtual void LowerString(cWQStringInterface& text);
    virtual void ToUpper(char* c);
    virtual void UpperString(cWQStringInterface& text);
    virtual ~cWQLocale() = default;
    // No range test: any id is stored.
    virtual void SetLanguage(uint32_t language) { mLanguage = language; }
    virtual void SetCountry(uint32_t country) { mCountry = country; }

    uint32_t Language() const { return mLanguage; }
    uint32_t Country() const { return mCountry; }
    int32_t RefCount() const { return mRefCount; }

private:
    int32_t mRefCount = 0;
    uint32_t mLanguage = kWQDefaultLanguage;
    uint32_t mCountry = kWQDefaultCountry;
};
