#include "windows/core/lead_bytes.h"

#include "foundation/text/locale.h"
#include "platform/locale/code_page.h"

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

uint32_t KXDoubleByteCodePageOf(uint32_t language)
{
    // The locale's table says which page a language writes in.
    const uint32_t codePage = WQCodePageOfLanguage(language);
    return plat::IsDoubleByteCodePage(codePage) ? codePage : 0;
}

bool KXIsLeadByte(uint32_t language, uint32_t byte)
{
    if (byte > 0xFF)
        return false;
    // The double-byte languages step by the file layer's table of their
    // code page, so text is split into characters alike everywhere.
    const auto lead = static_cast<uint8_t>(byte);
    if (language == kKXLangThai)
        return KXIsInLeadByteList(lead);
    const uint32_t codePage = KXDoubleByteCodePageOf(language);
    return codePage != 0 && plat::IsLeadByteOf(codePage, lead);
}
