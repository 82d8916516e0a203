#include "platform/glyphs/glyphs.h"

#include <algorithm>
#include <string>

#include "platform/locale/code_page.h"

namespace plat {

namespace {
GlyphFontFactory gFactory = nullptr;

// 0x80 to 0x9F of code page 1252; 0 where the code page defines nothing.
constexpr uint16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};
}  // namespace

GlyphCell::GlyphCell(int32_t width, int32_t height)
    : mWidth(std::max(width, 0)), mHeight(std::max(height, 0)), mStride((static_cast<uint32_t>(mWidth) + 7) / 8),
      mBits(static_cast<size_t>(mStride) * static_cast<size_t>(mHeight), 0)
{
}

void GlyphCell::Ink(int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return;
    mBits[static_cast<size_t>(y) * mStride + static_cast<uint32_t>(x) / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
}

void GlyphCell::InkRow(int32_t y, int32_t fromX, int32_t toX)
{
    if (y < 0 || y >= mHeight)
        return;
    for (int32_t x = std::max(fromX, 0); x < std::min(toX, mWidth); ++x)
        Ink(x, y);
}

void GlyphCell::Clear()
{
    std::fill(mBits.begin(), mBits.end(), 0);
}

void SetGlyphFontFactory(GlyphFontFactory factory)
{
    gFactory = factory;
}

std::unique_ptr<GlyphFont> CreateGlyphFont(const GlyphFontSpec& spec)
{
    return gFactory != nullptr ? gFactory(spec) : CreateFreeTypeGlyphFont(spec);
}

namespace {

uint32_t Latin1252ToUnicode(uint8_t code)
{
    if (code >= 0x80 && code < 0xA0)
        return kHighControls[code - 0x80];
    return code;
}

}  // namespace

uint32_t GlyphCodeToUnicode(uint8_t code, uint32_t codePage)
{
    // ASCII is the same in every page; the double-byte pages keep 1252's
    // letters for a byte on its own.
    if (code < 0x80 || codePage == 1252 || IsDoubleByteCodePage(codePage))
        return Latin1252ToUnicode(code);
    const char byte = static_cast<char>(code);
    std::string utf8;
    if (CodePageToUtf8In(codePage, std::string_view(&byte, 1), &utf8))
        return Utf8SoleCodePoint(utf8);
    // A byte the page leaves undefined has no character; a page without a
    // converter draws as 1252.
    std::string probe;
    if (CodePageToUtf8In(codePage, "A", &probe))
        return 0;
    return Latin1252ToUnicode(code);
}

uint32_t GlyphCodeToUnicode(uint8_t code)
{
    return GlyphCodeToUnicode(code, GetProcessCodePage());
}

}  // namespace plat
