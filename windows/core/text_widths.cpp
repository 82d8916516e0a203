/*
 * Caches one font's advance for each byte value and sums them along a text, so that a range's
 * width is the difference of two sums, ending at the first undrawn byte.
 */
#include "windows/core/text_widths.h"

#include <algorithm>

#include "graphics/text/font.h"

void cKXGlyphAdvances::Reset(cKXFont* font)
{
    mFont = font;
    for (uint32_t c = 0; c < 256; ++c) {
        const char byte = static_cast<char>(c);
        mDrawable[c] = font != nullptr && font->IsDrawable(c);
        mAdvance[c] = mDrawable[c] ? font->GetTextWidth(&byte, 1) : 0;
    }
}

int32_t cKXGlyphAdvances::Width(const char* text, uint32_t length) const
{
    int32_t w = 0;
    for (uint32_t i = 0; i < length; ++i) {
        const uint8_t c = static_cast<uint8_t>(text[i]);
        if (!mDrawable[c])
            break;
        w += mAdvance[c];
    }
    return w;
}

void cKXTextPrefix::Build(const cKXGlyphAdvances& advances, const char* text, uint32_t length)
{
    mSums.assign(length + 1, 0);
    mStop.assign(length + 1, length);
    for (uint32_t i = 0; i < length; ++i)
        mSums[i + 1] = mSums[i] + advances.Advance(static_cast<uint8_t>(text[i]));
    // Filled from the end, each drawn byte taking its right neighbour's entry: for five bytes of
    // which byte 2 is undrawn, mStop becomes 2, 2, 2, 5, 5, 5.
    for (uint32_t i = length; i-- > 0;)
        mStop[i] = advances.IsDrawable(static_cast<uint8_t>(text[i])) ? mStop[i + 1] : i;
}

int32_t cKXTextPrefix::Width(uint32_t from, uint32_t to) const
{
    const uint32_t n = Length();
    from = std::min(from, n);
    to = std::min(std::max(to, from), n);
    return mSums[std::min(to, mStop[from])] - mSums[from];
}
