#pragma once
// Which characters of a code page's text the program's text fields show as
// themselves: one rule for what a field takes as it is typed and for what a
// name check takes, whatever put the text in the field. A character is not
// shown when
// - the page's fonts take it for another character than the page does: a
//   two-byte character of the page whose lead byte the fonts do not read
//   as one (949's 0x8C 0x63 drawn as two glyphs) or that their glyph table
//   has no glyph for (936's 0xDF 0x5C drawn as the table's first glyph),
//   or a byte the fonts would join with the byte after it;
// - it is a control character or a format mark, which no font draws
//   (1255's left-to-right and right-to-left marks);
// - the page's fonts give it no width and it is no combining mark of its
//   script (874's 0x80 to 0x9E, whose width the Thai table leaves at 0).
// The combining marks of a script (Thai marks, Hebrew points) are shown.
// Stateless but for a table per page kept by each thread.

#include <cstddef>
#include <cstdint>
#include <string_view>

// The code page a text field of the language reads its text in: the
// two-byte and Thai pages of those languages, the process code page for
// the others.
uint32_t KXTextCodePageOf(uint32_t language);

// Whether a field shows the character of the page made of ch's bytes: one
// character as the page's walk splits text, a byte or a lead byte with its
// trail byte (a lead byte of the page standing alone is not shown).
bool KXIsShownChar(std::string_view ch, uint32_t codePage);
// Whether the fonts read the byte as the lead byte of a two-byte character,
// as a shown one starts: the byte's half of KXIsShownChar, for a lead byte
// typed before its trail byte.
bool KXStartsShownChar(uint8_t lead, uint32_t codePage);

// The index of the first character of text, by the page's walk, that a
// field does not show; npos when it shows every one.
size_t KXFindUnshownChar(std::string_view text, uint32_t codePage);
