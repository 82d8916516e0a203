#pragma once
// The accented letters of the sample's sheet fonts, as legible as a pixel
// font's: a mark above or below its letter is moved a row at a time until
// a blank row parts it from the letter, where the line has the rows; the
// letter, the mark's shape and every advance stay as the face drew them.

#include <cstdint>

#include "tools/sample/kind_pictures.h"

namespace sample {

// A letter of the single-byte pages of the sample's languages (1250, 1251
// and 1252; 1255 has none) made of a base letter and one mark, by Unicode
// code point.
struct MarkedLetter {
    uint32_t letter;
    uint32_t base;
    uint32_t mark;  // the combining mark (U+0300 to U+036F)
};
// Null for a character that is no such letter.
const MarkedLetter* FindMarkedLetter(uint32_t codePoint);

// Sets the marks of the sheet's accented letters apart; the sheet is drawn
// in the code page given, one line of glyphs with a blank row below.
void SetMarksApart(IndexSheet& sheet, uint32_t codePage);

}  // namespace sample
