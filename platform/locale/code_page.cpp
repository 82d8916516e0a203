#include "platform/locale/code_page.h"

#include <atomic>

namespace plat {
namespace {

std::atomic<uint32_t> gCodePage{1252};

}  // namespace

void SetProcessCodePage(uint32_t codePage)
{
    gCodePage.store(codePage, std::memory_order_relaxed);
}

uint32_t GetProcessCodePage()
{
    return gCodePage.load(std::memory_order_relaxed);
}

bool IsDBCSLeadByte(uint8_t byte)
{
    switch (GetProcessCodePage()) {
    case 932:  // Japanese
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case 936:  // Simplified Chinese
    case 949:  // Korean
    case 950:  // Traditional Chinese
        return byte >= 0x81 && byte <= 0xFE;
    default:
        return false;
    }
}

size_t CharLength(const char* text, size_t i, size_t n)
{
    if (i + 1 < n && text[i + 1] != 0 && IsDBCSLeadByte(static_cast<uint8_t>(text[i])))
        return 2;
    return 1;
}

char CharToUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

char CharToLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace plat
