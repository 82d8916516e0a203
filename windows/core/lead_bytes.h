#pragma once
// Which bytes start a character of more than one byte in the code page of a
// language (for Thai: which bytes are marks belonging to the character before).
// Stateless; safe from any thread.

#include <cstdint>

// Language numbers of the locale service that have multi-byte text.
inline constexpr uint32_t kKXLangJapanese = 15;
inline constexpr uint32_t kKXLangSimplifiedChinese = 17;
inline constexpr uint32_t kKXLangTraditionalChinese = 18;
inline constexpr uint32_t kKXLangThai = 19;
inline constexpr uint32_t kKXLangKorean = 20;

// True when the byte (0..255, zero-extended) starts a multi-byte character of
// the language; for Thai, when it is one of the combining marks.
bool KXIsLeadByte(uint32_t language, uint32_t byte);

// The double-byte code page of a language (932, 936, 949, 950); 0 for the
// others.
uint32_t KXDoubleByteCodePageOf(uint32_t language);

// True for the sixteen Thai combining marks (0xD1, 0xD4..0xDA, 0xE7..0xEE).
bool KXIsInLeadByteList(uint8_t byte);
