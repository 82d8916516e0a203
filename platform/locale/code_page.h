#pragma once
// The process code page as far as text handling needs it: which bytes lead
// a double-byte character, and letter case of single-byte characters.
//
// The default is 1252 (no lead bytes). The double-byte pages 932, 936, 949
// and 950 have their lead-byte ranges; every other page is single-byte.
// Letter case is that of ASCII only: bytes from 0x80 up keep their case,
// and the trail byte of a double-byte character is never changed.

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
// lead byte followed by a trail byte, else 1.
size_t CharLength(const char* text, size_t i, size_t n);
// True when every byte of text belongs to a character that the page's
// conversion table turns into a host character.
bool IsTextOfCodePage(std::string_view text, uint32_t codePage);

char CharToUpper(char c);
char CharToLower(char c);

// UTF-8 text (typed characters of the host) in the process code page:
// one byte a character, two for a double-byte character. Characters the
// page has no code for, and malformed sequences, are left out.
std::string Utf8ToCodePage(const std::string& utf8);

// Exact conversions between the process code page and UTF-8. False, with
// out left undefined, when a byte or sequence has no character on the
// other side (a malformed sequence among them).
bool CodePageToUtf8Exact(std::string_view text, std::string* utf8);
bool Utf8ToCodePageExact(std::string_view utf8, std::string* text);
// The same between a code page given and UTF-8, whatever the process code
// page is (writers of another page's files).
bool CodePageToUtf8In(uint32_t codePage, std::string_view text, std::string* utf8);
bool Utf8ToCodePageIn(uint32_t codePage, std::string_view utf8, std::string* text);

// The bytes of the well-formed UTF-8 sequence at text[i] (1 to 4); 0 for
// a byte that does not start one within the text.
size_t Utf8SequenceAt(std::string_view text, size_t i);

}  // namespace plat
