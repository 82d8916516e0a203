/*
 * Builds, checks, reads and converts run-length blocks: one byte array holding a header, a table
 * with one entry per row, and then the stored pixels of the rows end to end. Encoding trims
 * key-coloured pixels from both ends of each row and stores what lies between, key pixels
 * included. Multi-byte fields are read and written in little-endian order whatever the machine.
 * The row readers, the index lookup and the converter do not test the block's layout themselves,
 * so a block from elsewhere has to pass KXCheckRLEImageData first.
 */
#include "graphics/sprites/rle_image_data.h"

#include <bit>
#include <cstring>
#include <new>
#include <vector>

namespace {

// One row's span: what the encoder found before it writes anything.
struct Span {
    uint16_t lead;
    uint16_t count;
    bool noKey;
};

// Finds the stretch from the first to the last pixel that differs from the key. With key 0, the
// row 0 0 5 0 7 0 0 0 gives lead 2 and count 3, and noKey is false because of the 0 between 5 and
// 7. A row of nothing but key gives lead = width and count 0.
template <class T>
Span FindSpan(const T* row, uint32_t width, T key)
{
    uint32_t lead = 0;
    while (lead < width && row[lead] == key)
        ++lead;
    if (lead == width)
        return {static_cast<uint16_t>(width), 0, true};
    uint32_t end = width;
    // Needs no lower bound: row[lead] is known to differ from the key, so the loop stops there at
    // the latest.
    while (row[end - 1] == key)
        --end;
    bool noKey = true;
    // Both ends of the span are already known not to be key, so only the pixels between them are
    // tested.
    for (uint32_t x = lead + 1; x + 1 < end; ++x) {
        if (row[x] == key) {
            noKey = false;
            break;
        }
    }
    return {static_cast<uint16_t>(lead), static_cast<uint16_t>(end - lead), noKey};
}

// Appends a 16-bit span to the pixel area in little-endian order.
void StoreSpan(uint8_t* dst, const uint16_t* src, uint32_t count)
{
    // The copy is valid only where memory order already matches the block's order; other machines
    // store pixel by pixel.
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(dst, src, size_t{count} * 2);
    } else {
        for (uint32_t i = 0; i < count; ++i)
            KXStoreLE16(dst + size_t{i} * 2, src[i]);
    }
}

void StoreSpan(uint8_t* dst, const uint8_t* src, uint32_t count) { std::memcpy(dst, src, count); }

// Works in two passes: the first finds every span and so the exact size, the second fills a single
// allocation. The output arguments are written only on success.
template <class T>
bool Encode(const cKXRLESource& source, cKXRLEImageData** outBlock, uint32_t* outSize)
{
    const uint32_t width = source.width;
    const uint32_t height = source.height;
    // Cut to the pixel's width so that it can match: for 8-bit pixels a key of 0x1FF compares as
    // 0xFF.
    const T key = static_cast<T>(source.key);
    auto rowAt = [&](uint32_t y) {
        return reinterpret_cast<const T*>(static_cast<const uint8_t*>(source.bits) + size_t{y} * source.pitch);
    };

    std::vector<Span> spans(height);
    uint64_t stored = 0;
    for (uint32_t y = 0; y < height; ++y) {
        // A source of width 0 has no rows to read.
        spans[y] = width == 0 ? Span{0, 0, true} : FindSpan(rowAt(y), width, key);
        stored += spans[y].count;
    }
    // Summed in 64 bits so that a total beyond the 32-bit size word is seen and refused instead of
    // wrapping.
    const uint64_t total = uint64_t{kKXRLEHeaderSize} + uint64_t{kKXRLERowSize} * height + stored * sizeof(T);
    if (total > UINT32_MAX)
        return false;

    cKXRLEImageData* block = KXAllocRLEImageData(static_cast<uint32_t>(total));
    if (block == nullptr)
        return false;
    uint8_t* bytes = KXRLEBytes(block);
    cKXRLEHeader header;
    header.totalSize = static_cast<uint32_t>(total);
    header.width = static_cast<uint16_t>(width);
    header.height = static_cast<uint16_t>(height);
    header.depthCode = sizeof(T) == 2 ? kKXRLEDepth16 : kKXRLEDepth8;
    header.formatCode = static_cast<int16_t>(static_cast<uint16_t>(source.formatCode));
    header.transparent = static_cast<uint16_t>(source.key);
    KXWriteRLEHeader(bytes, header);

    uint8_t* pixels = bytes + header.PixelOffset();
    uint32_t first = 0;
    for (uint32_t y = 0; y < height; ++y) {
        const Span& span = spans[y];
        // first counts pixels, not bytes, from the start of the pixel area. Rows storing 3, 0 and
        // 4 pixels get first 0, 3 and 3.
        KXWriteRLERow(bytes, y, {first, span.lead, span.count, span.noKey});
        if (span.count > 0)
            StoreSpan(pixels + size_t{first} * sizeof(T), rowAt(y) + span.lead, span.count);
        first += span.count;
    }
    *outBlock = block;
    *outSize = header.totalSize;
    return true;
}

}  // namespace

cKXRLEImageData* KXAllocRLEImageData(uint32_t size)
{
    return reinterpret_cast<cKXRLEImageData*>(new (std::nothrow) uint8_t[size == 0 ? 1 : size]);
}

// Must mirror KXAllocRLEImageData, which allocates an array of bytes; null is accepted.
void KXFreeRLEImageData(cKXRLEImageData* block) { delete[] reinterpret_cast<uint8_t*>(block); }

// Takes the length from the block's own size word, so block must not be null and that word must be
// right.
cKXRLEImageData* KXCopyRLEImageData(const cKXRLEImageData* block)
{
    const uint32_t size = KXLoadLE32(KXRLEBytes(block));
    cKXRLEImageData* copy = KXAllocRLEImageData(size);
    if (copy != nullptr)
        std::memcpy(KXRLEBytes(copy), KXRLEBytes(block), size);
    return copy;
}

cKXRLEHeader KXReadRLEHeader(const uint8_t* block)
{
    cKXRLEHeader h;
    h.totalSize = KXLoadLE32(block);
    h.width = KXLoadLE16(block + 4);
    h.height = KXLoadLE16(block + 6);
    h.depthCode = KXLoadLE16(block + 8);
    h.formatCode = static_cast<int16_t>(KXLoadLE16(block + 10));
    h.transparent = KXLoadLE16(block + 12);
    h.reserved = KXLoadLE16(block + 14);
    return h;
}

cKXRLERow KXReadRLERow(const uint8_t* block, uint32_t y)
{
    const uint8_t* p = block + kKXRLEHeaderSize + size_t{kKXRLERowSize} * y;
    // One word carries both the pixel count and the no-key flag, so the flag has to be masked off
    // before the count is used.
    const uint16_t count = KXLoadLE16(p + 6);
    return {KXLoadLE32(p), KXLoadLE16(p + 4), static_cast<uint16_t>(count & kKXRLECountMask),
            (count & kKXRLENoKeyBit) != 0};
}

void KXWriteRLEHeader(uint8_t* block, const cKXRLEHeader& h)
{
    KXStoreLE32(block, h.totalSize);
    KXStoreLE16(block + 4, h.width);
    KXStoreLE16(block + 6, h.height);
    KXStoreLE16(block + 8, h.depthCode);
    KXStoreLE16(block + 10, static_cast<uint16_t>(h.formatCode));
    KXStoreLE16(block + 12, h.transparent);
    KXStoreLE16(block + 14, h.reserved);
}

void KXWriteRLERow(uint8_t* block, uint32_t y, const cKXRLERow& row)
{
    uint8_t* p = block + kKXRLEHeaderSize + size_t{kKXRLERowSize} * y;
    KXStoreLE32(p, row.first);
    KXStoreLE16(p + 4, row.lead);
    KXStoreLE16(p + 6, static_cast<uint16_t>((row.count & kKXRLECountMask) | (row.noKey ? kKXRLENoKeyBit : 0)));
}

// With first 10, lead 2 and count 3, x = 4 gives index 12, while x = 1 and x = 5 give -1. The
// 64-bit result keeps -1 apart from every 32-bit index.
int64_t KXRLEPixelIndex(const uint8_t* block, const cKXRLEHeader& header, uint32_t x, uint32_t y)
{
    if (x >= header.width || y >= header.height)
        return -1;
    const cKXRLERow row = KXReadRLERow(block, y);
    if (x < row.lead || x >= uint32_t{row.lead} + row.count)
        return -1;
    return int64_t{row.first} + (x - row.lead);
}

// The order of the tests matters: the header must be readable before its fields are used, the
// depth known before it sets the pixel size, and the row table inside the block before any row is
// read. out is written only when everything holds.
bool KXCheckRLEImageData(const void* bytes, size_t available, cKXRLEHeader* out)
{
    if (bytes == nullptr || available < kKXRLEHeaderSize)
        return false;
    const uint8_t* block = static_cast<const uint8_t*>(bytes);
    const cKXRLEHeader h = KXReadRLEHeader(block);
    if (h.totalSize < kKXRLEHeaderSize || h.totalSize > available)
        return false;
    if (h.depthCode != kKXRLEDepth16 && h.depthCode != kKXRLEDepth8)
        return false;
    if (uint64_t{h.PixelOffset()} > h.totalSize)
        return false;
    const uint64_t pixelCount = (h.totalSize - h.PixelOffset()) / h.BytesPerPixel();
    for (uint32_t y = 0; y < h.height; ++y) {
        const cKXRLERow row = KXReadRLERow(block, y);
        // Added in 64 bits: in 32 bits a first of 0xFFFFFFFF with count 2 would wrap to 1 and
        // pass.
        if (uint64_t{row.first} + row.count > pixelCount)
            return false;
        if (uint32_t{row.lead} + row.count > h.width)
            return false;
    }
    if (out != nullptr)
        *out = h;
    return true;
}

bool KXEncodeRLEImageData(const cKXRLESource& source, cKXRLEImageData** outBlock, uint32_t* outSize)
{
    if (source.width > kKXRLEMaxWidth || source.height > kKXRLEMaxHeight)
        return false;
    // An empty area may come without pixels, as the encoder then reads no row.
    if (source.height > 0 && source.width > 0 && source.bits == nullptr)
        return false;
    if (outBlock == nullptr || outSize == nullptr)
        return false;
    if (source.bitsPerPixel == 16)
        return Encode<uint16_t>(source, outBlock, outSize);
    if (source.bitsPerPixel == 8)
        return Encode<uint8_t>(source, outBlock, outSize);
    return false;
}

uint16_t KXConvertRLEPixel(uint16_t pixel, uint32_t from)
{
    // Adding the part above blue to itself moves red and green up one bit and leaves blue alone,
    // with green's new lowest bit 0: 0x7FFF becomes 0xFFDF. The other direction drops that bit, so
    // 0xFFDF gives 0x7FFF again, but a set lowest green bit is lost.
    if (from == 5)
        return static_cast<uint16_t>(pixel + (pixel & 0xFFE0));
    return static_cast<uint16_t>(((pixel >> 1) & 0x7FE0) | (pixel & 0x1F));
}

bool KXConvertRLEImageData(cKXRLEImageData* block, uint32_t from, uint32_t to)
{
    uint8_t* bytes = KXRLEBytes(block);
    const cKXRLEHeader h = KXReadRLEHeader(bytes);
    if (h.depthCode != kKXRLEDepth16 || from == to)
        return true;
    if (!((from == 5 && to == 7) || (from == 7 && to == 5)))
        return false;
    KXStoreLE16(bytes + 10, static_cast<uint16_t>(to));
    // Runs over the whole pixel area rather than row by row, so each stored pixel is converted
    // exactly once, whatever the row entries say.
    const uint32_t count = (h.totalSize - h.PixelOffset()) / 2;
    uint8_t* p = bytes + h.PixelOffset();
    for (uint32_t i = 0; i < count; ++i, p += 2)
        KXStoreLE16(p, KXConvertRLEPixel(KXLoadLE16(p), from));
    return true;
}
