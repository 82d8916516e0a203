#pragma once
// Registry values named by one text: hive, key path and value name joined
// by backslashes ("HKEY_LOCAL_MACHINE\SOFTWARE\Maker\Value").

#include <cstdint>

#include "foundation/text/string_object.h"

class cWQLocaleMgr;

inline constexpr const char* kRegInstalledPath =
    "HKEY_LOCAL_MACHINE\\SOFTWARE\\Ostrelle\\Quarn\\Civoran\\InstalledPath";
inline constexpr const char* kRegLanguage = "HKEY_LOCAL_MACHINE\\Software\\Ostrelle\\Quarn\\Civoran\\Language";

// A REG_SZ longer than this (the reader's buffer less its zero) is not read.
inline constexpr uint32_t kRegistryTextLimit = 1023;

// The value as text (a number as unsigned decimal); value changes only on
// success.
bool ReadRegistryString(const char* name, cWQString& value);
// The value as a number when its text is all decimal digits (the empty text
// gives 0); numbers past 32 bits saturate at 0xFFFFFFFF.
bool ReadRegistryNumber(const char* name, uint32_t& value);
// The game's install folder, or the empty text.
cWQString& ReadInstalledPath(cWQString& folder);

// Applies the game's language from the registry to the locale service: a
// number (a Windows language id from 44 on), else a two-letter code; the
// language stays 1 when the value is missing.
void ApplyRegistryLanguage(cWQLocaleMgr& locale);
