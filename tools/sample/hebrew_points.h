#pragma once
// The Hebrew points of the sample's sheet fonts in code page 1255 (the
// vowel points, dagesh, meteg, rafe and the shin and sin dots, 0xC0 to
// 0xD2): the face gives them no advance, so the font code leaves their
// glyphs blank. Each gets a picture in a row of the sheet of its own (the
// vowel points, meteg, rafe, holam and the dots drawn pixel by pixel, so
// that each looks unlike the others at the line's size; dagesh as the
// face draws it), still with no advance, as the game's own fonts have them:
// drawn over the letter that follows it, as the game's texts stand in the
// order they are shown, the point first.

#include <cstdint>
#include <string>

#include "tools/sample/kind_pictures.h"

namespace sample {

// Whether the character is a Hebrew point that combines with its letter.
bool IsHebrewPoint(uint32_t codePoint);

// Gives the sheet, drawn from the face file (path and index) in the code
// page, its points; a sheet of another page is left as it is.
void AddHebrewPoints(IndexSheet& sheet, const std::string& facePath, int32_t faceIndex, uint32_t codePage);

}  // namespace sample
