#include "windows/core/shown_chars.h"

#include <array>
#include <string>

#include "graphics/text/bitmap_font.h"
#include "graphics/text/thai_text.h"
#include "platform/locale/code_page.h"
#include "windows/core/lead_bytes.h"

namespace {

constexpr uint32_t kThaiCodePage = 874;

// Control characters, and the format marks that are drawn as nothing: the
// zero-width blanks and joiners, the direction marks, embeddings and
// isolates, the invisible operators and the byte order mark.
bool IsUndrawnCodePoint(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x180E || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x206F) ||
           c == 0xFEFF || (c >= 0xFFF9 && c <= 0xFFFB);
}

// The bytes from 0x80 up that a page converts to an undrawn code point,
// worked out once per page and thread.
bool IsUndrawnByteOf(uint32_t codePage, uint8_t byte)
{
    struct Table {
        uint32_t page = 0;
        std::array<bool, 128> undrawn{};
    };
    thread_local Table table;
    if (table.page != codePage) {
        for (uint32_t b = 0x80; b < 0x100; ++b) {
            const char c = static_cast<char>(b);
            std::string utf8;
            table.undrawn[b - 0x80] =
                plat::CodePageToUtf8In(codePage, std::string_view(&c, 1), &utf8) &&
                IsUndrawnCodePoint(plat::Utf8SoleCodePoint(utf8));
        }
        table.page = codePage;
    }
    return table.undrawn[byte - 0x80];
}

}  // namespace

uint32_t KXTextCodePageOf(uint32_t language)
{
    if (language == kKXLangThai)
        return kThaiCodePage;
    const uint32_t page = KXDoubleByteCodePageOf(language);
    return page != 0 ? page : plat::GetProcessCodePage();
}

bool KXStartsShownChar(uint8_t lead, uint32_t codePage)
{
    return !plat::IsDoubleByteCodePage(codePage) || cKXBitmapFont::IsLeadByteOf(codePage, lead);
}

bool KXIsShownChar(std::string_view ch, uint32_t codePage)
{
    if (ch.empty())
        return true;
    const bool doubleByte = plat::IsDoubleByteCodePage(codePage);
    const auto first = static_cast<uint8_t>(ch[0]);
    if (ch.size() == 2) {
        const uint32_t code = uint32_t{first} << 8 | static_cast<uint8_t>(ch[1]);
        return !doubleByte || (KXStartsShownChar(first, codePage) && cKXBitmapFont::IsGlyphCodeOf(codePage, code));
    }
    if (first < 0x20 || first == 0x7F)
        return false;
    // A byte the fonts join with the next one, or half a character.
    if (doubleByte && (cKXBitmapFont::IsLeadByteOf(codePage, first) || plat::IsLeadByteOf(codePage, first)))
        return false;
    if (codePage == kThaiCodePage && KXThaiWidth(first) == 0 && !KXThaiIsMark(first))
        return false;
    return first < 0x80 || !IsUndrawnByteOf(codePage, first);
}

size_t KXFindUnshownChar(std::string_view text, uint32_t codePage)
{
    for (size_t i = 0; i < text.size();) {
        const size_t n = plat::CharLengthOf(codePage, text.data(), i, text.size());
        if (!KXIsShownChar(text.substr(i, n), codePage))
            return i;
        i += n;
    }
    return std::string_view::npos;
}
