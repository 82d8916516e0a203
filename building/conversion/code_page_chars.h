#pragma once
// The characters of a byte text in a code page (the game's, the process
// code page): in a double-byte page (932, 936, 949, 950) the byte after a
// lead byte belongs to its character and is no character of its own,
// whatever single byte it equals ("表" in 932 is 0x95 0x5C). Every other
// page is single-byte. The lead and trail bytes are the file layer's own
// (platform/locale/code_page.h), so a name is split into characters here
// exactly as the paths made of it are.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/locale/code_page.h"

// Calls single(c) for each one-byte character of text, in order; a
// two-byte character is passed over whole. Answers false when a lead byte
// stands without its trail byte (half a character); the walk goes on with
// the byte after it.
template <typename Single>
bool ForEachSingleByteChar(std::string_view text, uint32_t codePage, Single&& single)
{
    bool whole = true;
    for (size_t i = 0; i < text.size();) {
        const size_t n = plat::CharLengthOf(codePage, text.data(), i, text.size());
        if (n == 1 && plat::IsLeadByteOf(codePage, static_cast<uint8_t>(text[i])))
            whole = false;
        else if (n == 1)
            single(text[i]);
        i += n;
    }
    return whole;
}

// True when a one-byte character of text is one of chars, or text holds
// half a character or a byte that is no character of the page (the host
// could not name a file with it).
bool HoldsCharOf(std::string_view text, std::string_view chars, uint32_t codePage);
