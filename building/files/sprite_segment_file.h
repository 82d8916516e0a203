#pragma once
// cSpriteSegmentFile: a sprite segment in one indexed .DAT file, opened or
// created by path, that writes the game's sprite images with their info
// records and sprite-set records, and reads and writes the editor's own
// image records (a 6-byte header and the pixels packed by the compressor).
// The building file builds on it.
//
// Editor image record:  u8 marker (0xF0 16-bit, 0xF1 32-bit), u8 format code
//   (7 or 14), u16 width, u16 height, compressor block of the rows without
//   padding.
// Game sprite image (type 0): u8 format code, u8 1, u16 0, u32 0x00080000,
//   u32 width, u32 height, compressor block of the run-length image.
// Image info (type 1, same group and instance): four u16, x offset, y offset,
//   width, height below the y offset.
// Sprite set (type 0x6300): 24-byte header, 20 entries of 15 bytes.

#include <cstdint>
#include <vector>

#include "foundation/compression/compressor.h"
#include "graphics/buffers/buffer.h"
#include "resources/kinds/sprite_segment.h"

class cKXDisplaySystem;
class cKXDisplayInterface;

inline constexpr uint32_t kSpriteImageRecordType = 0;
inline constexpr uint32_t kSpriteImageInfoRecordType = 1;
inline constexpr uint32_t kSpriteSetRecordType = 0x6300;

inline constexpr uint8_t kImageRecordMarker16 = 0xF0;
inline constexpr uint8_t kImageRecordMarker32 = 0xF1;
inline constexpr uint32_t kImageRecordHeaderSize = 6;

inline constexpr uint32_t kSpriteSetHeaderSize = 24;
inline constexpr uint32_t kSpriteSetEntrySize = 15;
inline constexpr uint32_t kSpriteSetEntryCount = 20;
inline constexpr uint32_t kSpriteSetRecordSize = kSpriteSetHeaderSize + kSpriteSetEntryCount * kSpriteSetEntrySize;
// Four views at four zoom scales.
inline constexpr uint32_t kSpriteSetImageCount = 16;

// One entry of a sprite-set record.
struct SpriteSetEntry {
    uint32_t group = 0;
    uint32_t instance = 0;
    int8_t kind = 0;  // 0 a sprite of the set, 2 an extra reference
    uint16_t value1 = 0;
    uint16_t value2 = 0;
};

// What WriteSpriteSet writes: entry n = zoom x 4 + view, zoom 0 the
// smallest scale; placement n = {x offset, y offset, width, height below
// the y offset} of image n.
struct SpriteSetTable {
    cKXBuffer* images[kSpriteSetImageCount] = {};
    int32_t placements[kSpriteSetImageCount][4] = {};
};

// Its table: the eight operations of the sprite interface, then
// OpenExisting to ReadImageRecord in the order below; the building file goes
// on after them. No destructor is among them (the segment's lock destroys
// the object, see cKXDBSegment).
class cSpriteSegmentFile : public cORBDBSegmentSprite {
public:
    // Uses the framework's display system.
    cSpriteSegmentFile();
    // Uses the given display system (tests, tools without a framework).
    explicit cSpriteSegmentFile(cKXDisplaySystem* display);

    // An existing file as the segment; false when nothing of that name
    // exists or it does not open.
    virtual bool OpenExisting(const cWQStringInterface& path);
    // A new, empty segment file; an old file of that name is deleted first
    // (false when it cannot be).
    virtual bool Create(const cWQStringInterface& path);
    virtual bool Close();
    // The sprite image under (0, group, instance) of key and its info under
    // (1, group, instance). The placement may be null: the info is then
    // {0, height - width / 4, width, width / 4}. True only when both records
    // were written (the image record is written even when the info failed).
    virtual bool WriteSprite(const cKXResKey& key, cKXBuffer* image, const int32_t* placement);
    // A sprite-set record from a caller's 20 entries; true whether or not it
    // could be written.
    virtual bool WriteSpriteSetRecord(const cKXResKey& key, const SpriteSetEntry* table);
    // The same, followed by the four header bytes and two u32 zeros.
    virtual bool WriteSpriteSetRecordWithTrailer(const cKXResKey& key, const SpriteSetEntry* table);
    // Appends the 20 entries' info keys and image keys; true also when the
    // record is missing. An entry past the record's end ends the lists.
    virtual bool GetSpriteSetKeys(const cKXResKey& key, std::vector<cKXResKey>* infoKeys,
                                  std::vector<cKXResKey>* imageKeys);
    // The set record (0x6300, group, base), then the 16 sprites under
    // (0, group, base x 32 + n). False when the set record or any sprite or
    // info record could not be written.
    virtual bool WriteSpriteSet(uint32_t group, uint32_t base, const SpriteSetTable& set);
    // Formats 7 and 14 are stored as they are, 5 as a 5:6:5 copy; any other
    // format: false, nothing written.
    virtual bool WriteImageRecord(const cKXResKey& key, cKXBuffer* image);
    // A new image with one reference: format 7 keyed on magenta (5 on a 5:5:5
    // display) or 14 without a key. False, out untouched, for an unknown
    // marker, a record that ends early, or a block that does not unpack to
    // exactly width x height pixels.
    virtual bool ReadImageRecord(const cKXResKey& key, cKXBuffer** out);

    ~cSpriteSegmentFile() = default;

protected:
    cKXDisplayInterface* Display();
    // Writes the header and the 20 entries into an open record.
    static bool WriteSpriteSetBody(cKXDBRecord* record, const SpriteSetEntry* table);

private:
    cWQCompressor mCompressor;
    cKXDisplaySystem* mDisplay = nullptr;  // not counted
};
