#pragma once
// The C runtime's locale as the program sees it: one process-wide locale,
// chosen by a language name ("french", "english-us", "japanese", ...), that
// decides the letter case of 8-bit characters through its ANSI code page.
//
// Only our own tables are used; the host's C library locale is never
// touched, so results are the same on every machine. The locale starts as
// "C", where only A-Z and a-z have case. The process code page (lead bytes
// of double-byte text, platform/locale/code_page.h) is separate and changes
// only through SetProcessCodePageFromCLocale, as the multibyte code page of
// the C runtime does.

#include <cstdint>

namespace plat {

// Sets every category to the named locale: "C", "" (the user default,
// "english-us") or a language name of the C runtime, compared without
// regard to case. Names without an ANSI code page ("hindi") and names the
// runtime does not know ("latin", "tagalog") fail and change nothing.
bool SetCLocale(const char* name);
// The name last set ("C" at start), as it was given.
const char* GetCLocaleName();
// The ANSI code page of the C locale; 0 for "C".
uint32_t GetCLocaleCodePage();
// The ANSI code page a locale name would select; 0 for a name SetCLocale
// refuses.
uint32_t LookUpCLocaleCodePage(const char* name);
// Makes the process code page that of the C locale (false for "C", where
// nothing changes).
bool SetProcessCodePageFromCLocale();

// Letter case in the C locale's code page, byte by byte. In the double-byte
// code pages and in "C" only A-Z and a-z change.
uint8_t CLocaleToLower(uint8_t c);
uint8_t CLocaleToUpper(uint8_t c);

}  // namespace plat
