#pragma once
// Maintenance helpers over sprite records (resources/sprite_record.h): the
// header plausibility check of whole-file scans, the palette of a 16-bit
// picture for the palette kind, and the info-record writer.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "resources/res_key.h"

class cKXBuffer;
class cKXDBSegment;

// A stored record looks like a 16-bit sprite: at least 17 bytes, format
// code 4 to 12, sides of at most 1,000,000 and no more payload than
// width * height * 2. Codes 2, 3, 13 and 14 and anything outside 2..14 fail.
bool ORBCheckSpriteHeader(const uint8_t* record, size_t size);

// The distinct pixels of a 16-bit picture in first-seen order; false (and
// out empty) when there are 256 or more, or the picture is not 16-bit.
bool ORBCollectPalette(cKXBuffer* source, std::vector<uint16_t>& out);

// The first index whose entry is pixel; false with index 0 when none is.
bool ORBFindPaletteIndex(const uint16_t* palette, size_t count, uint16_t pixel, uint8_t* index);

// Creates the record under key, writes the 8 bytes raw and closes it.
bool ORBWriteSpriteInfoRecord(cKXDBSegment* segment, const cKXResKey* key, const uint8_t bytes[8]);
