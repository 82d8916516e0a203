#include "windows/core/lead_bytes.h"

namespace {

// Zero-terminated; the terminator is never a match.
constexpr uint8_t kThaiLeadByteList[] = {0xD1, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE7,
                                         0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED, 0xEE, 0x00};

}  // namespace

bool KXIsInLeadByteList(uint8_t byte)
{
    for (const uint8_t* p = kThaiLeadByteList; *p != 0; ++p) {
        if (*p == byte)
            return true;
    }
    return false;
}

bool KXIsLeadByte(uint32_t language, uint32_t byte)
{
    switch (language) {
    case kKXLangJapanese: return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    case kKXLangSimplifiedChinese:
    case kKXLangKorean: return byte >= 0x81 && byte <= 0xFE;
    case kKXLangTraditionalChinese: return byte >= 0xA1 && byte <= 0xFE;
    case kKXLangThai: return byte <= 0xFF && KXIsInLeadByteList(static_cast<uint8_t>(byte));
    default: return false;
    }
}
