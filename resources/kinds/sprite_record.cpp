/*
 * Reads sprite records: checks the header, unpacks compressed payloads and decodes the pixel, run
 * and palette kinds into a 16-bit target. ORBRawPayloadFits can rule out a picture too large for
 * its payload before any decoding. ORBDecodeSpriteKind picks a decoder by kind, and the run and
 * palette decoders write through cLineFiller, which hides whether lines are rows or columns.
 * Colours pass through a 65536-entry table on the way, such as one from ORBGetConvertTable, while
 * key runs write the key value directly.
 */
#include "resources/kinds/sprite_record.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "foundation/files/byte_order.h"
#include "foundation/compression/lz_codec.h"
#include "graphics/buffers/pixel_format.h"

bool ORBReadSpriteHeader(const uint8_t* record, size_t size, cORBSpriteHeader* out)
{
    if (record == nullptr || size < kORBSpriteHeaderSize || out == nullptr)
        return false;
    // Filled locally, so the caller's header stays untouched when the size checks fail.
    cORBSpriteHeader header;
    header.formatCode = record[0];
    header.encoding = record[1];
    header.kind = KXLoadLE32(record + 4);
    header.width = KXLoadLE32(record + 8);
    header.height = KXLoadLE32(record + 12);
    // The product is taken in 64 bits because two 32-bit sides can overflow: 65536 times 65536
    // would wrap to 0.
    if (header.width > kORBSpriteMaxSide || header.height > kORBSpriteMaxSide ||
        uint64_t{header.width} * header.height > kORBSpriteMaxPixels)
        return false;
    *out = header;
    return true;
}

bool ORBPackedStream(const uint8_t* payload, size_t size, const uint8_t** stream, uint32_t* streamSize)
{
    if (payload == nullptr || size < 4)
        return false;
    // The leading length counts its own four bytes: a total of 20 means 16 stream bytes from
    // offset 4. Bytes after the total are ignored.
    const uint32_t total = KXLoadLE32(payload);
    if (total < 4 || total > size)
        return false;
    *stream = payload + 4;
    *streamSize = total - 4;
    return true;
}

uint32_t ORBPackedSize(const uint8_t* payload, size_t size)
{
    const uint8_t* stream = nullptr;
    uint32_t streamSize = 0;
    if (!ORBPackedStream(payload, size, &stream, &streamSize))
        return 0;
    const uint32_t unpacked = WQLZGetUncompressedSize(stream, streamSize);
    // A stated size beyond what a stream of this length can decode to is treated as 0, the same
    // answer as for a malformed payload.
    return unpacked <= WQLZMostDecodedSize(streamSize) ? unpacked : 0;
}

// Compares the picture with the most pixels the payload could produce. For kinds that are not
// 8-bit this is only an upper bound: a refusal is certain, but a pass does not promise that the
// data fills the picture.
bool ORBRawPayloadFits(const cORBSpriteHeader& header, const uint8_t* payload, size_t size)
{
    const uint64_t pixels = uint64_t{header.width} * header.height;
    if (ORBIs8BitKind(header.kind))
        return ORBPackedSize(payload, size) == pixels;
    if (payload == nullptr)
        size = 0;
    const bool columns = header.kind == kORBSpriteKindColumnRuns || header.kind == kORBSpriteKindColumnKeyRuns ||
                         header.kind == kORBSpriteKindColumnPalette;
    // A run writes at most 255 pixels, and only within one line.
    const uint64_t run = std::min<uint32_t>(255, columns ? header.height : header.width);
    uint64_t most = 0;
    switch (header.kind) {
    case kORBSpriteKindPixels:
        most = size / 2;
        break;
    case kORBSpriteKindRowRuns:
    case kORBSpriteKindColumnRuns:
        // Items are three bytes: 30 bytes with a width of 100 give 10 * 100 = 1000 pixels, so a
        // height of 10 passes and 11 does not.
        most = size / 3 * run;
        break;
    case kORBSpriteKindRowKeyRuns:
    case kORBSpriteKindColumnKeyRuns:
        most = size / 2 * run;  // items of two bytes or more
        break;
    case kORBSpriteKindRowPalette:
    case kORBSpriteKindColumnPalette:
        if (size >= 2) {
            // The table is a count byte, an escape byte and two bytes per colour: 16 colours take
            // 34 bytes, and only what follows can produce pixels.
            const size_t table = 2 + size_t{payload[0]} * 2;
            most = size > table ? (size - table) * run : 0;  // items of one byte or more
        }
        break;
    }
    // An unlisted kind leaves the bound at 0, so only a picture without pixels passes.
    return pixels <= most;
}

bool ORBUnpack(const uint8_t* payload, size_t size, void* destination, uint32_t capacity)
{
    const uint8_t* stream = nullptr;
    uint32_t streamSize = 0;
    if (capacity == 0 || destination == nullptr || !ORBPackedStream(payload, size, &stream, &streamSize))
        return false;
    // Only an exact fill succeeds, so the capacity must equal the unpacked size.
    return WQLZDecompress(stream, streamSize, nullptr, destination, capacity) == capacity;
}

namespace {

// Fills the target line by line (rows, or columns top to bottom), each line
// from its start; a run that reaches a line's end ends the line there.
class cLineFiller {
public:
    // For columns the steps swap roles: the next pixel is one pitch further down and the next line
    // two bytes to the right.
    cLineFiller(const cORBSpriteTarget& target, bool columns)
        : mBits(target.bits),
          mLength(columns ? target.height : target.width),
          mCount(columns ? target.width : target.height),
          mStep(columns ? target.pitch : 2),
          mLineStep(columns ? 2 : target.pitch)
    {
        // With no lines Done is true from the start, so nothing is written through a null target.
        if (mLength == 0 || mBits == nullptr)
            mCount = 0;
    }

    bool Done() const { return mLine >= mCount; }

    void Run(uint32_t count, uint16_t value)
    {
        if (Done())
            return;
        // Cut at the line's end, with the excess dropped: at position 7 of a 10-pixel line, a run
        // of 5 writes 3 pixels and the next run starts a new line.
        const uint32_t n = std::min(count, mLength - mPosition);
        uint8_t* p = mBits + size_t{mLine} * mLineStep + size_t{mPosition} * mStep;
        uint8_t bytes[2];
        // Stored low byte first whatever the host's byte order; copying bytes also needs no
        // alignment of the target.
        KXStoreLE16(bytes, value);
        for (uint32_t i = 0; i < n; ++i, p += mStep)
            std::memcpy(p, bytes, 2);
        mPosition += n;
        if (mPosition >= mLength) {
            mPosition = 0;
            ++mLine;
        }
    }

private:
    uint8_t* mBits;
    uint32_t mLength;
    uint32_t mCount;
    size_t mStep;
    size_t mLineStep;
    uint32_t mLine = 0;
    uint32_t mPosition = 0;
};

// Built once on first use and kept for the whole run. It lets the decoders look up every colour
// without testing for a missing table.
const uint16_t* IdentityTable()
{
    static const std::unique_ptr<uint16_t[]> table = [] {
        auto t = std::make_unique<uint16_t[]>(65536);
        for (uint32_t i = 0; i < 65536; ++i)
            t[i] = static_cast<uint16_t>(i);
        return t;
    }();
    return table.get();
}

void DecodePixels(const uint8_t* payload, size_t size, const cORBSpriteTarget& target)
{
    const size_t rowBytes = size_t{target.width} * 2;
    size_t at = 0;
    for (uint32_t y = 0; y < target.height && at + 1 < size; ++y) {
        // Rounded down to whole pixels. With a width of 4, a 13-byte payload gives 8 bytes to the
        // first row and 4 to the second, and the odd last byte is dropped.
        const size_t n = std::min(rowBytes, (size - at) & ~size_t{1});
        std::memcpy(target.bits + size_t{y} * target.pitch, payload + at, n);
        at += n;
    }
}

void DecodeRuns(const uint8_t* p, size_t size, cLineFiller& fill, const uint16_t* convert)
{
    // Each item is a count byte followed by a 16-bit colour; an incomplete last item is ignored.
    for (size_t at = 0; !fill.Done() && at + 3 <= size; at += 3)
        fill.Run(p[at], convert[KXLoadLE16(p + at + 1)]);
}

void DecodeKeyRuns(const uint8_t* p, size_t size, cLineFiller& fill, const uint16_t* convert, uint16_t key)
{
    size_t at = 0;
    while (!fill.Done() && at + 2 <= size) {
        const uint16_t item = KXLoadLE16(p + at);
        // The escape value announces a count byte and a run of the key, so it can't stand for a
        // colour itself. Any other value is a single pixel.
        if (item == kORBSpriteKeyEscape) {
            if (at + 3 > size)
                return;
            fill.Run(p[at + 2], key);
            at += 3;
        } else {
            fill.Run(1, convert[item]);
            at += 2;
        }
    }
}

void DecodePalette(const uint8_t* p, size_t size, cLineFiller& fill, const uint16_t* convert, uint16_t key)
{
    if (size < 2)
        return;
    const uint32_t count = p[0];
    const uint8_t escape = p[1];
    size_t at = 2 + size_t{count} * 2;
    if (at > size)
        return;
    // Entries converted once rather than at every use: the same pixels.
    uint16_t palette[256];
    for (uint32_t i = 0; i < count; ++i)
        palette[i] = convert[KXLoadLE16(p + 2 + 2 * i)];
    while (!fill.Done() && at < size) {
        const uint8_t item = p[at];
        // Tested before the range check, so the escape may lie past the palette; if it lies
        // inside, that entry can't be reached.
        if (item == escape) {
            if (at + 2 > size)
                return;
            fill.Run(p[at + 1], key);
            at += 2;
        } else {
            // An index past the palette names no colour: the data ends here.
            if (item >= count)
                return;
            fill.Run(1, palette[item]);
            at += 1;
        }
    }
}

}  // namespace

// True means that the kind is known, not that the picture is complete: when the data ends early,
// the remaining target pixels keep their old contents.
bool ORBDecodeSpriteKind(uint32_t kind, const uint8_t* payload, size_t size, const cORBSpriteTarget& target,
                         const cORBSpritePixels& pixels)
{
    if (payload == nullptr)
        size = 0;
    const uint16_t* convert = pixels.convert != nullptr ? pixels.convert : IdentityTable();
    const bool columns = kind == kORBSpriteKindColumnRuns || kind == kORBSpriteKindColumnKeyRuns ||
                         kind == kORBSpriteKindColumnPalette;
    cLineFiller fill(target, columns);
    switch (kind) {
    case kORBSpriteKindPixels:
        // This kind bypasses the line filler and its null check, so the target is tested here.
        if (target.bits != nullptr)
            DecodePixels(payload, size, target);
        return true;
    case kORBSpriteKindRowRuns:
    case kORBSpriteKindColumnRuns:
        DecodeRuns(payload, size, fill, convert);
        return true;
    case kORBSpriteKindRowKeyRuns:
    case kORBSpriteKindColumnKeyRuns:
        DecodeKeyRuns(payload, size, fill, convert, pixels.key);
        return true;
    case kORBSpriteKindRowPalette:
    case kORBSpriteKindColumnPalette:
        DecodePalette(payload, size, fill, convert, pixels.key);
        return true;
    }
    return false;
}

const uint16_t* ORBGetConvertTable(uint32_t from, uint32_t to)
{
    // Null means that no conversion is needed, and ORBDecodeSpriteKind accepts it as such.
    if (from == to)
        return nullptr;
    static std::mutex lock;
    static std::map<std::pair<uint32_t, uint32_t>, std::unique_ptr<uint16_t[]>> tables;
    // Held through lookup and filling, so no thread can receive a half-built table. Tables are
    // never removed, so a returned pointer stays valid after the lock is let go.
    std::lock_guard<std::mutex> hold(lock);
    std::unique_ptr<uint16_t[]>& table = tables[{from, to}];
    if (table == nullptr) {
        table = std::make_unique<uint16_t[]>(65536);
        for (uint32_t i = 0; i < 65536; ++i) {
            uint16_t v = static_cast<uint16_t>(i);
            KXConvertPixel(v, from, to);
            table[i] = v;
        }
    }
    return table.get();
}
