/*
 * Answers whether a text holds a listed one-byte character, counting text malformed in the code
 * page as a match.
 */
#include "building/conversion/code_page_chars.h"

bool HoldsCharOf(std::string_view text, std::string_view chars, uint32_t codePage)
{
    bool found = false;
    const bool whole =
        ForEachSingleByteChar(text, codePage, [&](char c) { found = found || chars.find(c) != std::string_view::npos; });
    return found || !whole || !plat::IsTextOfCodePage(text, codePage);
}
