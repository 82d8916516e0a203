#pragma once
// Maintenance helpers over sprite records (resources/kinds/sprite_record.h): the
// header plausibility check of whole-file scans, the palette of a 16-bit
// picture for the palette kind, the info-record writer, the conversion to
// palette indices, the decoders of the writer's own kinds and the naming
// rule of the folder import. The writer itself and the whole-file tools are
// members of cORBDBSegmentSprite (resources/kinds/sprite_segment.h).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "resources/store/res_key.h"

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

struct cORBSpriteHeader;

// A 16-bit picture as palette indices: width * height bytes, rows of width.
struct cORBSpritePicture8 {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> indices;
};

// The picture as indices into its palette (ORBCollectPalette); false, and
// both outs empty, when it has 256 or more distinct pixels.
bool ORBConvertTo8Bit(cKXBuffer* source, cORBSpritePicture8* out, std::vector<uint16_t>& palette);

// The decoders of the writer's own kinds, which the decoding dispatch does
// not call. Each fills a destination of the header's width and height and
// answers false, writing nothing, when the payload does not unpack to
// exactly what the header describes.
// Kind 0x8000: the packed 16-bit rows, converted from the header's format
// code to the destination's when they differ.
bool ORBDecodeSpritePacked16(const cORBSpriteHeader& header, const uint8_t* payload, size_t size,
                             cKXBuffer* destination);
// Kind 0xC000: each index byte becomes its palette entry (converted when
// the codes differ); an index beyond the palette refuses the payload.
bool ORBDecodeSpritePackedPalette(const cORBSpriteHeader& header, const uint8_t* payload, size_t size,
                                  cKXBuffer* destination);

// The instance a bitmap's base name stands for in a folder import: eight
// hexadecimal digits ("0000002A"), or "alpha" and eight digits for the
// alpha companion of that instance (*alpha set); a longer name is read by
// its first eight characters; a name without a number gives 0.
uint32_t ORBImportInstanceOf(const char* baseName, bool* alpha);
