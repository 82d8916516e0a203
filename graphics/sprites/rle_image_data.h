#pragma once
// cKXRLEImageData: the run-length sprite block, as it lives in memory, in
// sprite records and in plug-in files. All little-endian, no padding:
//
//   header (16 bytes)  u32 total size, u16 width, u16 height, u16 depth code
//                      (4: 16-bit pixels, 3: 8-bit), u16 source format code,
//                      u16 transparent value, u16 0
//   rows (8 bytes each, top row first)
//                      u32 first (pixel index of the row's first stored pixel),
//                      u16 lead (transparent pixels left of the span),
//                      u16 count (bits 0-14) | 0x8000 when no stored pixel is
//                      transparent
//   pixels             the stored spans of all rows, row after row
//
// Blocks are read and written byte by byte through the helpers below, never
// as structs. A block from outside is checked with KXCheckRLEImageData
// before anything else reads it.

#include <cstddef>
#include <cstdint>

#include "foundation/files/byte_order.h"

// The block is a run of bytes; the type only marks what a pointer holds.
struct cKXRLEImageData;

inline constexpr uint32_t kKXRLEHeaderSize = 16;
inline constexpr uint32_t kKXRLERowSize = 8;
inline constexpr uint16_t kKXRLENoKeyBit = 0x8000;
inline constexpr uint16_t kKXRLECountMask = 0x7FFF;
inline constexpr uint16_t kKXRLEDepth16 = 4;
inline constexpr uint16_t kKXRLEDepth8 = 3;
// The widest and tallest sources the fields can describe: a row's stored
// count has 15 bits, the height 16.
inline constexpr uint32_t kKXRLEMaxWidth = 32767;
inline constexpr uint32_t kKXRLEMaxHeight = 65535;

struct cKXRLEHeader {
    uint32_t totalSize = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t depthCode = 0;
    int16_t formatCode = 0;
    uint16_t transparent = 0;
    uint16_t reserved = 0;

    uint32_t BytesPerPixel() const { return depthCode == kKXRLEDepth16 ? 2 : 1; }
    // Offset of the pixel area.
    uint32_t PixelOffset() const { return kKXRLEHeaderSize + kKXRLERowSize * uint32_t{height}; }
};

struct cKXRLERow {
    uint32_t first = 0;
    uint16_t lead = 0;
    uint16_t count = 0;  // without the no-key bit
    bool noKey = false;
};

inline uint8_t* KXRLEBytes(cKXRLEImageData* block) { return reinterpret_cast<uint8_t*>(block); }
inline const uint8_t* KXRLEBytes(const cKXRLEImageData* block) { return reinterpret_cast<const uint8_t*>(block); }

// Blocks are allocated and freed only through these, so whoever is handed a
// block can free it.
cKXRLEImageData* KXAllocRLEImageData(uint32_t size);
void KXFreeRLEImageData(cKXRLEImageData* block);
// A new copy of a checked block (its size from its first word).
cKXRLEImageData* KXCopyRLEImageData(const cKXRLEImageData* block);

// Reads the header and row y of a checked block.
cKXRLEHeader KXReadRLEHeader(const uint8_t* block);
cKXRLERow KXReadRLERow(const uint8_t* block, uint32_t y);
void KXWriteRLEHeader(uint8_t* block, const cKXRLEHeader& header);
void KXWriteRLERow(uint8_t* block, uint32_t y, const cKXRLERow& row);

// Index in the pixel area of the stored pixel at (x, y) of a checked block,
// or -1 when (x, y) lies outside the image or outside the row's span.
int64_t KXRLEPixelIndex(const uint8_t* block, const cKXRLEHeader& header, uint32_t x, uint32_t y);

// Whether the bytes hold a block that every reader can walk without leaving
// it: the total size lies within available and holds the header and the row
// records, the depth code is 3 or 4, and every row's span lies within the
// pixel area and within the width. On success the header is stored in out.
bool KXCheckRLEImageData(const void* bytes, size_t available, cKXRLEHeader* out = nullptr);

// A locked source area to encode.
struct cKXRLESource {
    const void* bits = nullptr;
    uint32_t pitch = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitsPerPixel = 0;  // 8 or 16
    uint32_t formatCode = 0;    // stored in the header (low 16 bits)
    uint32_t key = 0;           // the transparent value
};

// Encodes a source into a new block of exactly its size. Refuses (false,
// nothing allocated) sources of other depths than 8 and 16 bits, wider than
// kKXRLEMaxWidth, taller than kKXRLEMaxHeight, or whose block would not fit
// the 32-bit size field.
bool KXEncodeRLEImageData(const cKXRLESource& source, cKXRLEImageData** outBlock, uint32_t* outSize);

// The sprite conversion between 5:5:5 and 5:6:5: from code 5, p + (p &
// 0xFFE0) kept to 16 bits; from code 7, ((p >> 1) & 0x7FE0) | (p & 0x1F).
uint16_t KXConvertRLEPixel(uint16_t pixel, uint32_t from);
// Converts a checked 16-bit block's pixels between codes 5 and 7 and writes
// the target code into its header; the transparent value is left. An 8-bit
// block or from = to changes nothing (true); other pairs are refused (false,
// nothing changed).
bool KXConvertRLEImageData(cKXRLEImageData* block, uint32_t from, uint32_t to);
