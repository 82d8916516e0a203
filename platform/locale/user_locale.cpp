/*
 * Turns a POSIX locale name into a Windows language id by a linear walk over a constant table, and
 * feeds that walk from the environment to get the user's default. The name is split into language
 * and territory in place, as pointers and lengths, and both parts are compared with the table's
 * rows. A row with the same territory wins, then the language's row without one, then US English.
 * Nothing is cached, so each request for the default reads the environment again.
 */
#include "platform/locale/user_locale.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace plat {
namespace {

// Primary language 0x09 with sub-language 1: 1 << 10 | 0x09 = 0x0409.
constexpr uint32_t kUSEnglish = 0x0409;

// A language code, a territory (null: the language's main id when the
// territory is missing or not listed) and the Windows language id: the
// primary language in the low 10 bits, the sub-language above them.
struct LanguageEntry {
    const char* language;
    const char* territory;
    // For fr_CA, primary language 0x0C and sub-language 3 give 3 << 10 | 0x0C = 0x0C0C.
    uint16_t id;
};

// A language needs a row with a null territory, or names with a missing or unlisted territory fall
// through to US English. That row may stand before or after the others of its language, since a
// territory match returns at once wherever it is found.
constexpr LanguageEntry kLanguages[] = {
    {"en", nullptr, 0x0409}, {"en", "US", 0x0409}, {"en", "GB", 0x0809}, {"en", "AU", 0x0C09},
    {"en", "CA", 0x1009},    {"en", "NZ", 0x1409}, {"en", "IE", 0x1809}, {"en", "ZA", 0x1C09},
    {"en", "JM", 0x2009},    {"en", "BZ", 0x2809}, {"en", "TT", 0x2C09}, {"en", "ZW", 0x3009},
    {"en", "PH", 0x3409},

    {"fr", nullptr, 0x040C}, {"fr", "FR", 0x040C}, {"fr", "BE", 0x080C}, {"fr", "CA", 0x0C0C},
    {"fr", "CH", 0x100C},    {"fr", "LU", 0x140C}, {"fr", "MC", 0x180C},

    {"de", nullptr, 0x0407}, {"de", "DE", 0x0407}, {"de", "CH", 0x0807}, {"de", "AT", 0x0C07},
    {"de", "LU", 0x1007},    {"de", "LI", 0x1407},

    {"it", nullptr, 0x0410}, {"it", "IT", 0x0410}, {"it", "CH", 0x0810},

    // Spain's default is the modern sort order.
    {"es", nullptr, 0x0C0A}, {"es", "ES", 0x0C0A}, {"es", "MX", 0x080A}, {"es", "GT", 0x100A},
    {"es", "CR", 0x140A},    {"es", "PA", 0x180A}, {"es", "DO", 0x1C0A}, {"es", "VE", 0x200A},
    {"es", "CO", 0x240A},    {"es", "PE", 0x280A}, {"es", "AR", 0x2C0A}, {"es", "EC", 0x300A},
    {"es", "CL", 0x340A},    {"es", "UY", 0x380A}, {"es", "PY", 0x3C0A}, {"es", "BO", 0x400A},
    {"es", "SV", 0x440A},    {"es", "HN", 0x480A}, {"es", "NI", 0x4C0A}, {"es", "PR", 0x500A},

    {"nl", nullptr, 0x0413}, {"nl", "NL", 0x0413}, {"nl", "BE", 0x0813},
    {"da", nullptr, 0x0406},
    {"sv", nullptr, 0x041D}, {"sv", "SE", 0x041D}, {"sv", "FI", 0x081D},
    // Norwegian: Bokmal and Nynorsk.
    {"nb", nullptr, 0x0414}, {"no", nullptr, 0x0414}, {"nn", nullptr, 0x0814},
    {"fi", nullptr, 0x040B},
    {"he", nullptr, 0x040D}, {"iw", nullptr, 0x040D},
    {"ru", nullptr, 0x0419},
    {"pt", nullptr, 0x0416}, {"pt", "BR", 0x0416}, {"pt", "PT", 0x0816},
    {"ja", nullptr, 0x0411},
    {"pl", nullptr, 0x0415},

    {"zh", nullptr, 0x0804}, {"zh", "TW", 0x0404}, {"zh", "CN", 0x0804}, {"zh", "HK", 0x0C04},
    {"zh", "SG", 0x1004},    {"zh", "MO", 0x1404},

    {"th", nullptr, 0x041E},
    {"ko", nullptr, 0x0412}, {"ko", "KR", 0x0412},
    {"hi", nullptr, 0x0439},

    {"ar", nullptr, 0x0401}, {"ar", "SA", 0x0401}, {"ar", "IQ", 0x0801}, {"ar", "EG", 0x0C01},
    {"ar", "LY", 0x1001},    {"ar", "DZ", 0x1401}, {"ar", "MA", 0x1801}, {"ar", "TN", 0x1C01},
    {"ar", "OM", 0x2001},    {"ar", "YE", 0x2401}, {"ar", "SY", 0x2801}, {"ar", "JO", 0x2C01},
    {"ar", "LB", 0x3001},    {"ar", "KW", 0x3401}, {"ar", "AE", 0x3801}, {"ar", "BH", 0x3C01},
    {"ar", "QA", 0x4001},

    {"bg", nullptr, 0x0402}, {"uk", nullptr, 0x0422}, {"cs", nullptr, 0x0405}, {"el", nullptr, 0x0408},
    {"hu", nullptr, 0x040E}, {"is", nullptr, 0x040F}, {"ro", nullptr, 0x0418}, {"sk", nullptr, 0x041B},
    {"sq", nullptr, 0x041C}, {"tr", nullptr, 0x041F}, {"vi", nullptr, 0x042A}, {"ca", nullptr, 0x0403},
    {"hr", nullptr, 0x041A}, {"sl", nullptr, 0x0424}, {"et", nullptr, 0x0425}, {"lv", nullptr, 0x0426},
    {"lt", nullptr, 0x0427}, {"fa", nullptr, 0x0429}, {"id", nullptr, 0x0421}, {"ms", nullptr, 0x043E},
};

// Whether text (length n) equals code, ignoring letter case.
bool SameCode(const char* text, size_t n, const char* code)
{
    // The text is a slice of a longer name with no terminator at n, so the lengths are compared
    // first. This keeps "en" from matching "eng", keeps the loop inside both strings, and makes an
    // empty slice match no code in the table.
    if (std::strlen(code) != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        // Without the casts, a byte from 0x80 up could reach tolower as a negative value, for
        // which its behaviour is undefined.
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(code[i])))
            return false;
    }
    return true;
}

}  // namespace

uint32_t WindowsLanguageIdOfLocaleName(const char* name)
{
    if (name == nullptr)
        return kUSEnglish;
    // language[_TERRITORY][.codeset][@modifier]
    const size_t end = std::strcspn(name, ".@");
    // For "fr_CA.UTF-8", end is 5 and languageLength is 2, so the territory starts at 3 and has 5
    // - 2 - 1 = 2 letters. For "C.UTF-8" both lengths are 1 and the territory stays empty.
    const size_t languageLength = std::strcspn(name, "_.@");
    const char* territory = name + languageLength;
    size_t territoryLength = 0;
    if (languageLength < end && *territory == '_') {
        ++territory;
        territoryLength = end - languageLength - 1;
    }
    const LanguageEntry* main = nullptr;
    for (const LanguageEntry& e : kLanguages) {
        if (!SameCode(name, languageLength, e.language))
            continue;
        if (e.territory == nullptr) {
            // Only remembered, not returned: a later row of the same language may still match the
            // territory.
            if (main == nullptr)
                main = &e;
        } else if (SameCode(territory, territoryLength, e.territory)) {
            return e.id;
        }
    }
    // "C", "POSIX" and unknown languages have no entry.
    return main != nullptr ? main->id : kUSEnglish;
}

std::string GetUserLocaleName()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // A variable that is set but empty counts as unset, so the next one is tried.
        if (value != nullptr && *value != 0)
            return value;
    }
    return {};
}

uint32_t GetUserDefaultLCID()
{
    // The temporary string lives until the call has returned, so the pointer stays valid
    // throughout. An empty name matches no row and gives US English.
    return WindowsLanguageIdOfLocaleName(GetUserLocaleName().c_str());
}

}  // namespace plat
