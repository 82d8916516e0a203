/*
 * Supports maintenance work on sprite records. The header check judges record bytes already in
 * memory. The collector reduces a 16-bit picture to its distinct pixel values, and the index
 * finder looks a pixel up in such a list. The info writer stores eight bytes unchanged through a
 * segment's create, write and close sequence.
 */
#include "resources/sprite_tools.h"

#include <algorithm>
#include <cstring>

#include "foundation/byte_order.h"
#include "graphics/buffer.h"
#include "resources/db_record.h"
#include "resources/db_segment.h"
#include "resources/sprite_record.h"

namespace {

constexpr uint64_t kMaxCheckedSide = 1000000;
constexpr uint32_t kPaletteLimit = 256;

}  // namespace

bool ORBCheckSpriteHeader(const uint8_t* record, size_t size)
{
    if (record == nullptr || size < kORBSpriteHeaderSize + 1)
        return false;
    const uint8_t code = record[0];
    if (code < 4 || code > 12)
        return false;
    const uint64_t width = KXLoadLE32(record + 8);
    const uint64_t height = KXLoadLE32(record + 12);
    // The sides are held in 64 bits, so the product cannot wrap. A 10 by 4 picture allows 80
    // payload bytes; a zero side fails, as at least one payload byte is present here.
    return width <= kMaxCheckedSide && height <= kMaxCheckedSide && size - kORBSpriteHeaderSize <= width * height * 2;
}

bool ORBCollectPalette(cKXBuffer* source, std::vector<uint16_t>& out)
{
    out.clear();
    if (source == nullptr || source->GetBitsPerPixel() != 16 || !source->Lock(kKXLockPixels))
        return false;
    const auto* bits = static_cast<const uint8_t*>(source->GetBits());
    const uint32_t pitch = source->GetPitch();
    const uint32_t width = source->GetWidth();
    const uint32_t height = source->GetHeight();
    bool fits = bits != nullptr;
    for (uint32_t y = 0; fits && y < height; ++y) {
        const uint8_t* row = bits + static_cast<size_t>(y) * pitch;
        for (uint32_t x = 0; x < width; ++x) {
            uint16_t pixel;
            // Copied as bytes, so the row needs no 16-bit alignment.
            std::memcpy(&pixel, row + static_cast<size_t>(x) * 2, 2);
            if (std::find(out.begin(), out.end(), pixel) != out.end())
                continue;
            // With 255 values held, one more new value fails the whole picture. The break leaves
            // only this row; fits ends the outer loop, so the unlock below is still reached.
            if (out.size() + 1 >= kPaletteLimit) {
                fits = false;
                break;
            }
            out.push_back(pixel);
        }
    }
    source->Unlock(kKXLockPixels);
    if (!fits)
        out.clear();
    return fits;
}

bool ORBFindPaletteIndex(const uint16_t* palette, size_t count, uint16_t pixel, uint8_t* index)
{
    *index = 0;
    // The cap at 256 entries keeps the index within one byte.
    for (size_t i = 0; i < count && i < kPaletteLimit; ++i) {
        if (palette[i] == pixel) {
            *index = static_cast<uint8_t>(i);
            return true;
        }
    }
    return false;
}

bool ORBWriteSpriteInfoRecord(cKXDBSegment* segment, const cKXResKey* key, const uint8_t bytes[8])
{
    cKXInterface* handle = nullptr;
    if (segment == nullptr || !segment->CreateRecord(key, &handle) || handle == nullptr)
        return false;
    void* typed = nullptr;
    if (!handle->QueryInterface(kKXIIDDBRecord, &typed) || typed == nullptr) {
        segment->AbortRecord(&handle);
        return false;
    }
    auto* record = static_cast<cKXDBRecord*>(typed);
    const bool written = record->Write(bytes, 8);
    // The queried reference goes first; the handle is then ended through the segment, by abort or
    // by close.
    record->Release();
    if (!written) {
        segment->AbortRecord(&handle);
        return false;
    }
    return segment->CloseRecord(&handle);
}
