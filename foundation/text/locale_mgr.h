#pragma once
// cWQLocaleMgr: the language settings service. Holds the current language
// and country, the languages the program offers, and the locale of the
// current language; carries the fixed numbering of languages (1 to 43) and
// countries (1 to 56) with their names and codes. Applying a language also
// switches the process-wide C locale and its code page.

#include <cstdint>
#include <set>
#include <vector>

#include "foundation/text/locale.h"
#include "foundation/com/service_accessors.h"
#include "foundation/text/string_object.h"
#include "foundation/com/system.h"

// The service id (the framework knows the service by it) and the priority:
// the service starts in band C.
inline constexpr KXSID kWQCLSIDLocaleMgr = kKXSIDLocaleMgr;
inline constexpr int32_t kWQLocaleMgrPriority = -3000000;
// The class id the application asks the COM library for first.
inline constexpr KXCLSID kWQCLSIDLocaleMgrClass{0xA3024279};

// Loops over every language id stop below this bound.
inline constexpr uint32_t kWQLanguageBound = 44;

// Two tables: first the service's own interface (the class itself), then the
// cKXSystem part. The destructor is declared after the service's operations
// so that the own table keeps their order.
class cWQLocaleMgr : public cKXMainInterface, public cKXSystem {
public:
    cWQLocaleMgr();

    // kKXIIDSystem gives the system part, kWQIIDLocaleMgr the service; every
    // other id, the base id 1 included, is refused.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXSystem::AddRef(); }
    uint32_t Release() override { return cKXSystem::Release(); }

    virtual bool Prepare();
    virtual bool Finish();
    // Ids of 44 and more are ignored.
    virtual void AddLanguage(uint32_t language);
    // The number removed, 0 or 1.
    virtual uint32_t RemoveLanguage(uint32_t language);
    // The language of a Windows language id; 1 for any id not listed.
    virtual uint32_t GetSystemLanguage(uint32_t windowsLanguageId);
    virtual uint32_t GetLanguage();
    // Only a language added before can be selected (0 means 1).
    virtual bool ApplyLanguage(uint32_t language);
    virtual bool IsLanguageAvailable(uint32_t language);
    virtual uint32_t GetUserLanguage();
    // The C runtime's locale name of the language.
    virtual bool GetLanguageName(cWQStringInterface& out, uint32_t language);
    // Steps cyclically to the next available language; false when there is
    // no other.
    virtual bool NextLanguage(uint32_t& language);
    // The folder name of "%Language%" paths and of the text folder.
    virtual bool GetLanguageFolderName(cWQStringInterface& out, uint32_t language);
    virtual bool GetEnglishLanguageName(cWQStringInterface& out, uint32_t language);
    virtual bool GetNativeLanguageName(cWQStringInterface& out, uint32_t language);
    // Case-insensitive searches; no match stores 1 and gives false.
    virtual bool FindLanguageByEnglishName(const cWQStringInterface& name, uint32_t& language);
    virtual bool FindLanguageByNativeName(const cWQStringInterface& name, uint32_t& language);
    // Works on a copy; the text changes only when the name is found.
    virtual bool GetLanguageFolderName2(cWQStringInterface& text, uint32_t language);
    virtual bool GetEnglishLanguageName2(cWQStringInterface& out, uint32_t language);
    virtual bool GetNativeLanguageName2(cWQStringInterface& out, uint32_t language);
    virtual uint32_t GetBaseLanguage(uint32_t language);
    virtual bool GetLanguageCode(cWQStringInterface& out, uint32_t language);
    virtual bool FindLanguageByCode(const cWQStringInterface& code, uint32_t& language);
    virtual bool GetCountryCode(cWQStringInterface& out, uint32_t country);
    // Case-insensitive; no match stores 54 and gives false.
    virtual bool FindCountryByCode(const cWQStringInterface& code, uint32_t& country);
    virtual uint32_t GetCountry();
    // 0 means 54; no range test.
    virtual bool SetCountry(uint32_t country);
    // 0 when the country has none.
    virtual uint32_t GetCountryLanguage(uint32_t country);
    virtual uint32_t GetLanguageCountry(uint32_t language);
    virtual int32_t ReservedA();
    virtual bool ReservedB(uint32_t value);
    virtual bool GetCountryName(cWQStringInterface& out, uint32_t country);
    virtual bool GetCountryName2(cWQStringInterface& out, uint32_t country);
    virtual bool FindCountryByName(const cWQStringInterface& name, uint32_t& country);
    virtual bool FindCountryByName2(const cWQStringInterface& name, uint32_t& country);
    // The held locale, without a reference.
    virtual cWQLocale* GetLocale(uint32_t unused);
    // A new locale with one reference; the caller releases it.
    virtual cWQLocale* CreateLocale(uint32_t language);
    virtual float GetFactor(uint32_t value);
    virtual void ReservedC(uint32_t a, uint32_t b);
    // Copy the values into the 32-bit words at out; false for a null out.
    virtual bool ConvertTwo(uint32_t a, uint32_t b, uint32_t* out, uint32_t extra);
    virtual bool ConvertOne(uint32_t a, uint32_t* out, uint32_t extra);
    virtual bool ConvertTwoEx(uint32_t a, uint32_t b, uint32_t extra1, uint32_t* out, uint32_t extra2);
    virtual bool ConvertOneEx(uint32_t a, uint32_t extra1, uint32_t* out, uint32_t extra2);
    // The native names of the available languages, lowest id first.
    virtual void ListLanguageNames(std::vector<cWQString>& out);
    // The available languages in ascending order.
    virtual void ListLanguages(std::vector<uint32_t>& out);

    ~cWQLocaleMgr() override;

private:
    using LanguageText = bool (cWQLocaleMgr::*)(cWQStringInterface&, uint32_t);
    bool FindLanguage(LanguageText getter, const cWQStringInterface& text, uint32_t& language);
    bool FindCountry(LanguageText getter, const cWQStringInterface& text, uint32_t& country);
    uint32_t Resolve(uint32_t language) const { return language == 0 ? mLanguage : language; }
    uint32_t ResolveCountry(uint32_t country) const { return country == 0 ? mCountry : country; }

    std::set<uint32_t> mAvailable;
    uint32_t mLanguage = kWQDefaultLanguage;
    uint32_t mCountry = kWQDefaultCountry;
    cWQLocale mLocale;
};

cKXInterface* KXCreateLocaleMgr();
