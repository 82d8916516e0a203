#pragma once
// The game's sprite image records, read from their bytes. All fields are
// little-endian:
//
//   0   u8   format code of the stored pixels (cKXPixelFormat)
//   1   u8   encoding: 0 raw, 1 packed
//   2   u16  0
//   4   u32  kind flags
//   8   u32  width
//   12  u32  height
//   16       payload
//
// Raw kinds (the whole flag word compared): 1 rows of u16 pixels; 2 runs
// (u8 count, u16 pixel) filling rows, 4 the same filling columns; 8 u16
// items filling rows, the value 1 being an escape followed by a u8 count of
// key pixels, 0x10 the same filling columns; 0x80 a palette (u8 count n, u8
// escape e, n u16 pixels) then byte items, e followed by a u8 count of key
// pixels or an index, 0x100 the same filling columns. The 8-bit kind (bit
// 0x10000000 with 0x80000 set and 0x8000 clear) and the packed encoding hold
// a u32 total size (4 + the stream's length) and an LZ stream: width x
// height bytes for the 8-bit kind, a run-length sprite block for encoding 1.
//
// Every decoder is bounded by the payload it is given and by the target
// area: data that ends early, or runs that would cross the end of a row or
// column, stop there and leave the rest of the target as it was.

#include <cstddef>
#include <cstdint>

inline constexpr uint32_t kORBSpriteHeaderSize = 16;
// Records up to this size are read into a buffer the segment keeps.
inline constexpr uint32_t kORBSpriteFixedReadSize = 0xC010;

inline constexpr uint8_t kORBSpriteEncodingRaw = 0;
inline constexpr uint8_t kORBSpriteEncodingPacked = 1;

inline constexpr uint32_t kORBSpriteKindPixels = 0x1;
inline constexpr uint32_t kORBSpriteKindRowRuns = 0x2;
inline constexpr uint32_t kORBSpriteKindColumnRuns = 0x4;
inline constexpr uint32_t kORBSpriteKindRowKeyRuns = 0x8;
inline constexpr uint32_t kORBSpriteKindColumnKeyRuns = 0x10;
inline constexpr uint32_t kORBSpriteKindRowPalette = 0x80;
inline constexpr uint32_t kORBSpriteKindColumnPalette = 0x100;
inline constexpr uint32_t kORBSpriteKindPacked = 0x80000;
inline constexpr uint32_t kORBSpriteKindNotPacked = 0x8000;
inline constexpr uint32_t kORBSpriteKind8Bit = 0x10000000;

// The escape item of kinds 8 and 0x10.
inline constexpr uint16_t kORBSpriteKeyEscape = 1;

// Largest image a record may describe: larger ones are refused before any
// buffer is made for them.
inline constexpr uint32_t kORBSpriteMaxSide = 0xFFFF;
inline constexpr uint64_t kORBSpriteMaxPixels = 0x4000000;

struct cORBSpriteHeader {
    uint8_t formatCode = 0;
    uint8_t encoding = 0;
    uint32_t kind = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

// The header of a record of size bytes; false when it is shorter than the
// header or describes a larger image than the limits above.
bool ORBReadSpriteHeader(const uint8_t* record, size_t size, cORBSpriteHeader* out);

// Whether the flags say "LZ-packed": 0x80000 set and 0x8000 clear.
constexpr bool ORBIsPackedKind(uint32_t kind)
{
    return (kind & kORBSpriteKindPacked) != 0 && (kind & kORBSpriteKindNotPacked) == 0;
}
// The 8-bit kind of the raw encoding.
constexpr bool ORBIs8BitKind(uint32_t kind) { return (kind & kORBSpriteKind8Bit) != 0 && ORBIsPackedKind(kind); }

// The LZ stream of a packed payload (behind its u32 total size) and its
// length; false when the total size is shorter than its own field or longer
// than the payload.
bool ORBPackedStream(const uint8_t* payload, size_t size, const uint8_t** stream, uint32_t* streamSize);
// The unpacked size of a packed payload; 0 when it cannot be had, also when
// the stream is too short to give it.
uint32_t ORBPackedSize(const uint8_t* payload, size_t size);
// Whether a raw-encoded payload can describe the header's picture, checked
// before a picture is made for it: no more pixels than its items can fill
// at most, or for the 8-bit kind an LZ stream of exactly width x height
// bytes. A payload of another kind describes none.
bool ORBRawPayloadFits(const cORBSpriteHeader& header, const uint8_t* payload, size_t size);
// Unpacks a packed payload into destination; true only when it decodes to
// exactly capacity bytes.
bool ORBUnpack(const uint8_t* payload, size_t size, void* destination, uint32_t capacity);

// A locked 16-bit target area.
struct cORBSpriteTarget {
    uint8_t* bits = nullptr;
    uint32_t pitch = 0;
    uint32_t width = 0;
    uint32_t height = 0;
};

// Where stored pixels go: through the table when one is given (the
// conversion of the record's format into the target's), unchanged
// otherwise. Key pixels are written as key.
struct cORBSpritePixels {
    const uint16_t* convert = nullptr;  // 65536 entries, or null
    uint16_t key = 0;
};

// Decodes a raw payload of kind 1 to 0x100 into the target; false for any
// other kind. Kind 1 copies the pixels unchanged (the caller converts the
// whole target afterwards).
bool ORBDecodeSpriteKind(uint32_t kind, const uint8_t* payload, size_t size, const cORBSpriteTarget& target,
                         const cORBSpritePixels& pixels);

// The conversion table between two 16-bit layouts by the pixel buffers'
// rule (a pair without a rule leaves pixels as they are): built once per
// pair and kept for the life of the program; null when from equals to.
const uint16_t* ORBGetConvertTable(uint32_t from, uint32_t to);
