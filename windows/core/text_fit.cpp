/*
 * Measures text with a font, either to shorten it to a pixel width, ending a cut one with the
 * style's suffix, or to find how much of it fills one wrapped line.
 */
#include "windows/core/text_fit.h"

#include <algorithm>

#include "foundation/com/service_accessors.h"
#include "graphics/text/font.h"
#include "windows/core/win_style.h"

namespace {

// The suffix object's text; empty when it is missing or holds no string.
cWQString SuffixOf(cKXWinStyleInterface* style)
{
    cWQString suffix;
    cKXInterface* object = style->GetObject(kKXWinStyleFitSuffixId);
    void* found = nullptr;
    if (object != nullptr && object->QueryInterface(kWQIIDString, &found) && found != nullptr) {
        auto* string = static_cast<cWQStringInterface*>(found);
        suffix = cWQString(*string);
        // QueryInterface gave a reference of its own; the text is copied before that goes back.
        string->Release();
    }
    return suffix;
}

}  // namespace

void FitTextToWidth(cWQString& text, int32_t maxWidth, cKXFont* font)
{
    cKXWinStyle* style = KXGetWinStyle();
    FitTextToWidth(text, maxWidth, font, style);
}

void FitTextToWidth(cWQString& text, int32_t maxWidth, cKXFont* font, cKXWinStyleInterface* style)
{
    if (font == nullptr || text.Length() == 0)
        return;
    const uint32_t fit = font->CountFitChars(text.Data(), text.Length(), maxWidth);
    if (fit == 0) {
        text = cWQString();
        return;
    }
    // A text that fits whole needs no suffix, and without a style there is none to add.
    if (fit >= text.Length() || style == nullptr)
        return;
    const cWQString suffix = SuffixOf(style);
    cKXRect extent{};
    font->GetTextRect(suffix.Data(), suffix.Length(), &extent);
    const int32_t suffixWidth = extent.right - extent.left;
    if (suffixWidth >= maxWidth) {
        text = cWQString();
        return;
    }
    // The suffix's width comes off first: with maxWidth 100 and a suffix of 12 pixels, the text
    // gets 88. Blanks at the cut go, so the suffix follows a character directly.
    cWQString kept = text.Left(font->CountFitChars(text.Data(), text.Length(), maxWidth - suffixWidth));
    kept.TrimRight();
    kept.AppendCString(suffix.CStr());
    text = kept;
}

uint32_t KXNextLineLength(cKXFont* font, const char* text, uint32_t length, int32_t width)
{
    if (text == nullptr || length == 0)
        return 0;
    if (font == nullptr)
        return length;
    const uint32_t n = font->FitLine(text, length, width, true);
    return std::clamp<uint32_t>(n, 1, length);
}
