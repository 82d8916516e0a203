#pragma once
// Character classes in the C locale's code page (platform/locale/c_locale.h),
// byte by byte, from our own tables, so that every machine answers alike.
//
// ASCII has its usual classes everywhere. In "C" and in the double-byte
// pages, bytes from 0x80 up belong to no class. In the single-byte pages a
// byte from 0x80 up is a letter when it has a case partner in the page or is
// one of the page's caseless letters (sharp s, feminine and masculine
// ordinals, micro sign, the Hebrew and Thai letters); the bytes from 0xA0 up
// are printable, and so are the page's letters and, in 1252, its defined
// characters from 0x80 to 0x9F; printable bytes that are neither letters,
// digits nor blanks are punctuation. Digits are 0-9 only.

#include <cstdint>

namespace plat {

bool CLocaleIsLower(uint8_t c);
bool CLocaleIsUpper(uint8_t c);
bool CLocaleIsAlpha(uint8_t c);
bool CLocaleIsDigit(uint8_t c);
bool CLocaleIsAlnum(uint8_t c);
bool CLocaleIsPrint(uint8_t c);
bool CLocaleIsPunct(uint8_t c);

}  // namespace plat
