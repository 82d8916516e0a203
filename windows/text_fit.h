#pragma once
// FitTextToWidth: shortens a text in place to a pixel width, ending a cut
// text with the suffix the window style keeps under kKXWinStyleFitSuffixId
// (the application stores its ellipsis string there).

#include <cstdint>

#include "foundation/string_object.h"

class cKXFont;
class cKXWinStyleInterface;

inline constexpr uint32_t kKXWinStyleFitSuffixId = 0x5377BE31;

// Uses the framework's style service; nothing happens without one.
void FitTextToWidth(cWQString& text, int32_t maxWidth, cKXFont* font);
// The same with a given style (null: nothing happens).
void FitTextToWidth(cWQString& text, int32_t maxWidth, cKXFont* font, cKXWinStyleInterface* style);
