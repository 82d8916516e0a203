#pragma once
// The characters of a byte text in a code page (the game's, the process
// code page): in a double-byte page (932, 936, 949, 950) the byte after a
// lead byte belongs to its character and is no character of its own,
// whatever single byte it equals ("表" in 932 is 0x95 0x5C). Every other
// page is single-byte.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "windows/core/lead_bytes.h"

// The language whose lead bytes a double-byte code page has; 0 (no lead
// bytes) for a single-byte page.
uint32_t DoubleByteLanguage(uint32_t codePage);

// The bytes that can follow a lead byte in any of the four double-byte
// pages; a lead byte before any other byte (a control character, a blank,
// "<", ":" ...) stands alone.
bool IsTrailByte(uint8_t byte);

// Calls single(c) for each one-byte character of text, in order; a
// two-byte character is passed over whole. Answers false when a lead byte
// stands without its trail byte (half a character); the walk goes on with
// the byte after it.
template <typename Single>
bool ForEachSingleByteChar(std::string_view text, uint32_t codePage, Single&& single)
{
    const uint32_t language = DoubleByteLanguage(codePage);
    bool whole = true;
    for (size_t i = 0; i < text.size(); ++i) {
        if (KXIsLeadByte(language, static_cast<uint8_t>(text[i]))) {
            if (i + 1 < text.size() && IsTrailByte(static_cast<uint8_t>(text[i + 1])))
                ++i;
            else
                whole = false;
            continue;
        }
        single(text[i]);
    }
    return whole;
}

// True when a one-byte character of text is one of chars, or text holds
// half a character.
bool HoldsCharOf(std::string_view text, std::string_view chars, uint32_t codePage);
