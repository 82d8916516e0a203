#include "platform/locale/c_ctype.h"

#include "platform/locale/c_locale.h"
#include "platform/locale/code_page.h"

namespace plat {
namespace {

bool HasHighClasses()
{
    const uint32_t codePage = GetCLocaleCodePage();
    return codePage != 0 && !IsDoubleByteCodePage(codePage);
}

// Letters without a case partner: they are neither upper nor lower case
// except the sharp s, the ordinals and the micro sign, which are lower case
// as in the C runtime.
bool IsCaselessLowerLetter(uint32_t codePage, uint8_t c)
{
    switch (codePage) {
    case 1252: return c == 0x83 || c == 0xAA || c == 0xB5 || c == 0xBA || c == 0xDF;
    case 1250:
    case 1254:
    case 1257: return c == 0xB5 || c == 0xDF;
    case 1251: return c == 0xB5;
    case 1258: return c == 0xAA || c == 0xB5 || c == 0xBA || c == 0xDF;
    default: return false;
    }
}

bool IsUncasedLetter(uint32_t codePage, uint8_t c)
{
    switch (codePage) {
    case 1255: return c >= 0xE0 && c <= 0xFA;  // alef to tav
    case 874: return c >= 0xA1 && c <= 0xCE;   // the consonants
    default: return false;
    }
}

bool IsDefined1252Control(uint8_t c)
{
    return c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D;
}

bool IsAsciiLower(uint8_t c) { return c >= 'a' && c <= 'z'; }
bool IsAsciiUpper(uint8_t c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

bool CLocaleIsLower(uint8_t c)
{
    if (c < 0x80)
        return IsAsciiLower(c);
    if (!HasHighClasses())
        return false;
    return CLocaleToUpper(c) != c || IsCaselessLowerLetter(GetCLocaleCodePage(), c);
}

bool CLocaleIsUpper(uint8_t c)
{
    if (c < 0x80)
        return IsAsciiUpper(c);
    return HasHighClasses() && CLocaleToLower(c) != c;
}

bool CLocaleIsAlpha(uint8_t c)
{
    if (c < 0x80)
        return IsAsciiLower(c) || IsAsciiUpper(c);
    return CLocaleIsLower(c) || CLocaleIsUpper(c) ||
           (HasHighClasses() && IsUncasedLetter(GetCLocaleCodePage(), c));
}

bool CLocaleIsDigit(uint8_t c)
{
    return c >= '0' && c <= '9';
}

bool CLocaleIsAlnum(uint8_t c)
{
    return CLocaleIsAlpha(c) || CLocaleIsDigit(c);
}

bool CLocaleIsPrint(uint8_t c)
{
    if (c < 0x80)
        return c >= 0x20 && c < 0x7F;
    if (!HasHighClasses())
        return false;
    if (c >= 0xA0 || CLocaleIsAlpha(c))
        return true;
    return GetCLocaleCodePage() == 1252 && IsDefined1252Control(c);
}

bool CLocaleIsPunct(uint8_t c)
{
    // The no-break space is a blank, not punctuation.
    return CLocaleIsPrint(c) && !CLocaleIsAlnum(c) && c != ' ' && c != 0xA0;
}

}  // namespace plat
