#include "building/conversion/code_page_chars.h"

uint32_t DoubleByteLanguage(uint32_t codePage)
{
    switch (codePage) {
    case 932: return kKXLangJapanese;
    case 936: return kKXLangSimplifiedChinese;
    case 949: return kKXLangKorean;
    case 950: return kKXLangTraditionalChinese;
    default: return 0;
    }
}

bool IsTrailByte(uint8_t byte) { return byte >= 0x40 && byte != 0x7F && byte != 0xFF; }

bool HoldsCharOf(std::string_view text, std::string_view chars, uint32_t codePage)
{
    bool found = false;
    const bool whole =
        ForEachSingleByteChar(text, codePage, [&](char c) { found = found || chars.find(c) != std::string_view::npos; });
    return found || !whole;
}
