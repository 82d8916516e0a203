#pragma once
// The process code page as far as text handling needs it: which bytes lead
// a double-byte character, and letter case.
//
// The default is 1252 (no lead bytes). The double-byte pages 932, 936, 949
// and 950 have their lead-byte ranges; every other page is single-byte.
// Letter case is the page's own, as a case-blind file system folds names
// (platform/locale/letter_case.cpp): A-Z in every page, the accented,
// Greek and Cyrillic letters of the single-byte pages, and the full-width
// (and Greek and Cyrillic) letters of the double-byte ones.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

void SetProcessCodePage(uint32_t codePage);
uint32_t GetProcessCodePage();

// The one table of lead bytes of the double-byte pages: every walk over
// text of a page (name checks, path splitting, host names) steps by it.
bool IsLeadByteOf(uint32_t codePage, uint8_t byte);
bool IsDBCSLeadByte(uint8_t byte);  // of the process code page
// The bytes that can follow a lead byte in any of the double-byte pages; a
// lead byte before any other byte (a control character, a blank, "<",
// ":" ...) stands alone.
bool IsTrailByte(uint8_t byte);
// The number of bytes of the character at text[i] within n bytes: 2 for a
// lead byte followed by a trail byte, else 1. CharLength goes by the
// process code page, CharLengthOf by the page given.
size_t CharLength(const char* text, size_t i, size_t n);
size_t CharLengthOf(uint32_t codePage, const char* text, size_t i, size_t n);
// True for the pages whose characters take one or two bytes (932, 936,
// 949, 950).
bool IsDoubleByteCodePage(uint32_t codePage);
// True when every byte of text belongs to a character that the page's
// conversion table turns into a host character.
bool IsTextOfCodePage(std::string_view text, uint32_t codePage);

// A single-byte character in the other case; in a double-byte page only
// A-Z and a-z change (a byte from 0x80 up leads a character or has no case
// there), and a trail byte is never to be passed.
char CharToUpper(char c);
char CharToLower(char c);
// A double-byte character (lead byte << 8 | trail byte) in upper case, as
// the one code of that form the page gives back from Unicode: where the
// page spells a character twice, both codes give the same.
uint16_t DoubleByteCharToUpper(uint16_t c);
// The text with every character, single- or double-byte, in upper case;
// names are compared by it, so either code of a character matches.
std::string TextToUpper(std::string_view text);

// UTF-8 text (typed characters of the host) in the process code page:
// one byte a character, two for a double-byte character. Characters the
// page has no code for, and malformed sequences, are left out.
std::string Utf8ToCodePage(const std::string& utf8);

// Exact conversions between the process code page and UTF-8. False, with
// out left undefined, when a byte or sequence has no character on the
// other side (a malformed sequence among them). Each character of the page
// is one of UTF-8, as Windows reads it: a letter and the marks after it
// stay apart (1255's vav and holam are not joined into U+FB4B).
bool CodePageToUtf8Exact(std::string_view text, std::string* utf8);
bool Utf8ToCodePageExact(std::string_view utf8, std::string* text);
// The same between a code page given and UTF-8, whatever the process code
// page is (writers of another page's files).
bool CodePageToUtf8In(uint32_t codePage, std::string_view text, std::string* utf8);
bool Utf8ToCodePageIn(uint32_t codePage, std::string_view utf8, std::string* text);

// The bytes of the well-formed UTF-8 sequence at text[i] (1 to 4); 0 for
// a byte that does not start one within the text.
size_t Utf8SequenceAt(std::string_view text, size_t i);
// The one code point that utf8 holds; 0 when it holds none or more.
char32_t Utf8SoleCodePoint(std::string_view utf8);

}  // namespace plat
