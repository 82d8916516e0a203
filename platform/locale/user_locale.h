#pragma once
// The user's language as a Windows language id, taken from the POSIX locale
// environment: LC_ALL, then LC_MESSAGES, then LANG (the first one set and not
// empty), as the C library chooses the language of its messages.

#include <cstdint>
#include <string>

namespace plat {

// The Windows language id of a POSIX locale name "language[_TERRITORY]
// [.codeset][@modifier]" (letter case ignored). A known language with an
// unknown or missing territory gives that language's main id (fr -> 0x040C);
// "C", "POSIX", an empty name, null and languages without a Windows id here
// give US English, 0x0409.
uint32_t WindowsLanguageIdOfLocaleName(const char* name);

// The locale name the environment gives the user's messages; empty when none
// of the three variables is set.
std::string GetUserLocaleName();

// The user's default Windows locale id: the language id of
// GetUserLocaleName (the default sort order, so the id is the language id).
uint32_t GetUserDefaultLCID();

}  // namespace plat
