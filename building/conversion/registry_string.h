#pragma once
// One registry value named by a single text, and the byte scrambler that
// the registration code goes through before it is copied into a building's
// info. Nothing reads the code back or decides on it.

#include <cstdint>

#include "foundation/text/string_object.h"

// "HKEY_LOCAL_MACHINE\Software\Ostrelle\Quarn\Civoran\qrgc": the hive up to
// the first backslash (one of the five hive names, exactly), the key path
// up to the last one, the value name after it. A string value gives its
// bytes with the terminating zero the registry stores (so "AB" gives three
// bytes), a number value its unsigned decimal text. False, out unchanged,
// on any failure: a malformed text, an unknown hive, a missing key or
// value, a string of 1024 bytes or more with its terminator.
bool ReadRegistryString(const cWQString* text, cWQString* out);

// The key a null key stands for; every caller passes null.
inline constexpr char kScrambleDefaultKey[] = "k7vq2mxr9dfw4tnb6h";

// out[i] = text[i] ^ (key[k] + 100), the key repeating, then one zero byte;
// out must hold strlen(text) + 1 bytes. A scrambled byte may be zero, so
// users take the result by length. A null or empty key means the default
// key. Always true.
bool ScrambleString(const char* text, char* out, const char* key);

// The registry value qrgc of the game, scrambled under the default key and
// taken by the value's length (a string's terminator included); empty when
// the value cannot be read.
cWQString MakeRegistrationCode();

inline constexpr char kRegistrationCodeValue[] = "HKEY_LOCAL_MACHINE\\Software\\Ostrelle\\Quarn\\Civoran\\qrgc";
