#pragma once
// FitTextToWidth: shortens a text in place to a pixel width, ending a cut
// text with the suffix the window style keeps under kKXWinStyleFitSuffixId
// (the application stores its ellipsis string there).

#include <cstdint>

#include "foundation/text/string_object.h"

class cKXFont;
class cKXWinStyleInterface;

inline constexpr uint32_t kKXWinStyleFitSuffixId = 0x5377BE31;

// Uses the framework's style service; nothing happens without one.
void FitTextToWidth(cWQString& text, int32_t maxWidth, cKXFont* font);
// The same with a given style (null: nothing happens).
void FitTextToWidth(cWQString& text, int32_t maxWidth, cKXFont* font, cKXWinStyleInterface* style);

// The bytes of the next wrapped line of at most width pixels: at least one
// while bytes remain (a loop that cuts a text into lines always ends), none
// for an empty text; without a font the whole text is one line.
uint32_t KXNextLineLength(cKXFont* font, const char* text, uint32_t length, int32_t width);
