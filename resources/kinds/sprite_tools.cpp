/*
 * Writes sprite records, checks whole files of them, and decodes the two packed 16-bit kinds that
 * the segment's own decoder does not read. A folder import loads bitmaps, applies their alpha
 * companions and passes each picture to the record writer, which lets the encoder choose a
 * payload, then stores header and payload in the target segment. The encoder and the writer both
 * look at the pack switch, so it must not change during a write. Records are created, filled and
 * then closed, or aborted when a step fails. Encoded sizes add up in the object's statistics.
 */
#include "resources/kinds/sprite_tools.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>

#include "foundation/files/byte_order.h"
#include "foundation/files/directory.h"
#include "foundation/compression/lz_codec.h"
#include "foundation/files/path.h"
#include "graphics/buffers/buffer.h"
#include "graphics/buffers/pixel_area.h"
#include "graphics/sprites/rle_image_data.h"
#include "resources/store/db_record.h"
#include "resources/store/db_segment.h"
#include "resources/store/db_segment_indexed_file.h"
#include "resources/kinds/image_buffer_loader.h"
#include "resources/kinds/image_info_file.h"
#include "resources/store/lock_guard.h"
#include "resources/store/res_key_list.h"
#include "resources/kinds/sprite_record.h"
#include "resources/kinds/sprite_segment.h"

namespace {

// Keeps width x height x 2 at or below 2,000,000,000,000, well inside 64 bits.
constexpr uint64_t kMaxCheckedSide = 1000000;
constexpr uint32_t kPaletteLimit = 256;
// Whole-file scans refuse records larger than this.
constexpr uint32_t kMaxScannedRecord = 1000000;
// The palette kind pays for its palette only when the picture is at least
// this much larger than two bytes an entry.
constexpr uint64_t kPaletteOverhead = 20;

// An LZ block of size bytes behind its u32 total size, in a block sized for
// the worst case so it never grows while packing.
bool PackPayload(const uint8_t* data, size_t size, std::vector<uint8_t>& out)
{
    if (size > kWQLZMaxSize)
        return false;
    try {
        // For 9000 bytes this gives 4 + 10000 + 1000 = 11004, cut down to the real length after
        // packing.
        out.assign(4 + size * 10 / 9 + 1000, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const int32_t n = WQLZCompress(data, static_cast<int32_t>(size), out.data() + 4, nullptr);
    if (n <= 0) {
        out.clear();
        return false;
    }
    out.resize(4 + static_cast<size_t>(n));
    // The stored total counts its own four bytes: a stream of 100 bytes is stored with 104.
    KXStoreLE32(out.data(), static_cast<uint32_t>(out.size()));
    return true;
}

// The unpacked block of a packed payload when it is exactly expected bytes.
bool UnpackExactly(const uint8_t* payload, size_t size, uint64_t expected, std::vector<uint8_t>& out)
{
    // The size announced by the stream is compared before memory is taken. An expected size of 0
    // is refused, so pictures without pixels do not decode.
    if (expected == 0 || expected > kWQLZMaxSize || ORBPackedSize(payload, size) != expected)
        return false;
    try {
        out.resize(expected);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return ORBUnpack(payload, size, out.data(), static_cast<uint32_t>(expected));
}

// A locked 16-bit destination of the header's size; bits null when it is
// not one or the lock fails.
struct cLocked16 {
    // The lock lives as long as the struct, so bits may be used only while the struct is in scope.
    cKXPixelLocks<1> lock;
    uint8_t* bits = nullptr;
    uint32_t pitch = 0;

    cLocked16(const cORBSpriteHeader& header, cKXBuffer* destination)
    {
        // Depth and size are tested before locking, and a null destination before either. On
        // return from here bits stays null, which is what callers test.
        if (destination == nullptr || destination->GetBytesPerPixel() != 2 ||
            destination->GetWidth() != header.width || destination->GetHeight() != header.height ||
            !lock.Lock(destination))
            return;
        pitch = destination->GetPitch();
        bits = static_cast<uint8_t*>(destination->GetBits());
        // Rows must hold two bytes a pixel; the widened product cannot wrap for a large width.
        if (uint64_t{pitch} < uint64_t{header.width} * 2)
            bits = nullptr;
    }
};

}  // namespace

int ORBSpriteWriterKindSlot(uint32_t kind)
{
    static constexpr uint32_t kPlain[] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x80, 0x100};
    for (int i = 0; i < 7; ++i)
        if (kind == kPlain[i])
            return i;
    // Both bits are compared under the mask, so 0x8000 alone gives slot 7 and 0xC000 slot 8. The
    // packed kind 0x80000 and the 8-bit kind 0x10080000 have neither bit and fall through to -1.
    if ((kind & kORBSpriteKindPackedPalette) == kORBSpriteKindPackedPalette)
        return 8;
    if ((kind & kORBSpriteKindPackedPalette) == kORBSpriteKindPacked16)
        return 7;
    return -1;
}

// Judges a record by its length, format code and picture size, without decoding the payload or
// looking at encoding and kind. At least one payload byte is required.
bool ORBCheckSpriteHeader(const uint8_t* record, size_t size)
{
    if (record == nullptr || size < kORBSpriteHeaderSize + 1)
        return false;
    const uint8_t code = record[0];
    if (code < 4 || code > 12)
        return false;
    const uint64_t width = KXLoadLE32(record + 8);
    const uint64_t height = KXLoadLE32(record + 12);
    // The payload may not exceed plain 16-bit pixels: a 10 x 10 picture allows 200 bytes. A width
    // or height of 0 allows none and so fails. The side limits are tested first to keep the
    // product in range.
    return width <= kMaxCheckedSide && height <= kMaxCheckedSide && size - kORBSpriteHeaderSize <= width * height * 2;
}

// Gathers the distinct pixel values in order of first appearance, row by row. On failure the list
// is empty.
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
            // Copied bytewise, as a row need not be aligned for 16-bit reads.
            std::memcpy(&pixel, row + static_cast<size_t>(x) * 2, 2);
            if (std::find(out.begin(), out.end(), pixel) != out.end())
                continue;
            // A new value is refused once 255 are held, so the count fits the one byte it is
            // stored in and indexes run from 0 to 254.
            if (out.size() + 1 >= kPaletteLimit) {
                fits = false;
                break;
            }
            out.push_back(pixel);
        }
    }
    // The lock is undone by hand here, which is why the loops break out instead of returning.
    source->Unlock(kKXLockPixels);
    if (!fits)
        out.clear();
    return fits;
}

// A miss also leaves *index at 0, which is a valid index, so the answer must be taken from the
// return value.
bool ORBFindPaletteIndex(const uint16_t* palette, size_t count, uint16_t pixel, uint8_t* index)
{
    *index = 0;
    // The cap keeps the index within a byte when a longer palette is passed.
    for (size_t i = 0; i < count && i < kPaletteLimit; ++i) {
        if (palette[i] == pixel) {
            *index = static_cast<uint8_t>(i);
            return true;
        }
    }
    return false;
}

// The typed pointer is released before the record is closed or aborted, and a record that did not
// take its 8 bytes is aborted instead of closed.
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
    record->Release();
    if (!written) {
        segment->AbortRecord(&handle);
        return false;
    }
    return segment->CloseRecord(&handle);
}

// Works in two passes over the picture, first the palette, then the indexes. The first pass ends
// its own lock, so the second takes a new one. On failure both the picture and the palette are
// empty.
bool ORBConvertTo8Bit(cKXBuffer* source, cORBSpritePicture8* out, std::vector<uint16_t>& palette)
{
    if (out == nullptr)
        return false;
    *out = cORBSpritePicture8{};
    if (!ORBCollectPalette(source, palette))
        return false;
    // Index of every pixel value, built once for the picture.
    std::vector<uint8_t> lookup(65536, 0);
    // Counts down without letting the unsigned index wrap; were a value listed twice, its lowest
    // index would win. Values outside the palette keep 0, but the pixels looked up below are those
    // the palette was collected from.
    for (size_t i = palette.size(); i-- > 0;)
        lookup[palette[i]] = static_cast<uint8_t>(i);
    cKXPixelLocks<1> lock;
    const uint8_t* bits = lock.Lock(source) ? static_cast<const uint8_t*>(source->GetBits()) : nullptr;
    if (bits == nullptr) {
        palette.clear();
        return false;
    }
    const uint32_t width = source->GetWidth();
    const uint32_t height = source->GetHeight();
    const uint32_t pitch = source->GetPitch();
    out->width = width;
    out->height = height;
    out->indices.resize(size_t{width} * height);
    uint8_t* to = out->indices.data();
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = bits + size_t{y} * pitch;
        for (uint32_t x = 0; x < width; ++x)
            *to++ = lookup[KXLoadLE16(row + size_t{x} * 2)];
    }
    return true;
}

bool ORBDecodeSpritePacked16(const cORBSpriteHeader& header, const uint8_t* payload, size_t size,
                             cKXBuffer* destination)
{
    const uint64_t rowBytes = uint64_t{header.width} * 2;
    // Unpacked aside first, also for contiguous rows: a stream that breaks
    // off part way leaves the destination as it was.
    std::vector<uint8_t> block;
    if (!UnpackExactly(payload, size, rowBytes * header.height, block))
        return false;
    {
        // The lock must end before the conversion below, hence the scope.
        cLocked16 target(header, destination);
        if (target.bits == nullptr)
            return false;
        for (uint32_t y = 0; y < header.height; ++y)
            std::memcpy(target.bits + size_t{y} * target.pitch, block.data() + y * rowBytes, rowBytes);
    }
    // The copied rows are still in the record's layout, so the destination is converted from the
    // header's format code, not from its own.
    if (header.formatCode != ORBFormatCodeOf(destination))
        destination->ConvertFormat(header.formatCode, 1);
    return true;
}

// The unpacked block is a count byte, the palette and one index byte a pixel. It is fully checked
// before the destination is locked, so a bad block leaves the picture unchanged.
bool ORBDecodeSpritePackedPalette(const cORBSpriteHeader& header, const uint8_t* payload, size_t size,
                                  cKXBuffer* destination)
{
    const uint64_t pixels = uint64_t{header.width} * header.height;
    const uint32_t unpacked = ORBPackedSize(payload, size);
    std::vector<uint8_t> block;
    if (unpacked == 0 || !UnpackExactly(payload, size, unpacked, block))
        return false;
    const uint32_t count = block[0];
    // Three colours and 10 x 10 pixels need exactly 1 + 6 + 100 = 107 bytes.
    if (uint64_t{unpacked} != 1 + uint64_t{count} * 2 + pixels)
        return false;
    const uint8_t* indices = block.data() + 1 + size_t{count} * 2;
    // Entries past count are not filled in below, so an index reaching them must be refused first.
    for (uint64_t i = 0; i < pixels; ++i)
        if (indices[i] >= count)
            return false;
    if (destination == nullptr)
        return false;
    const uint32_t code = ORBFormatCodeOf(destination);
    // Converting the palette takes at most 255 lookups, where converting the pixels would take one
    // for each of them.
    const uint16_t* convert = header.formatCode != code ? ORBGetConvertTable(header.formatCode, code) : nullptr;
    uint16_t entries[256];
    for (uint32_t i = 0; i < count; ++i) {
        const uint16_t entry = KXLoadLE16(block.data() + 1 + size_t{i} * 2);
        entries[i] = convert != nullptr ? convert[entry] : entry;
    }
    cLocked16 target(header, destination);
    if (target.bits == nullptr)
        return false;
    for (uint32_t y = 0; y < header.height; ++y) {
        uint8_t* row = target.bits + size_t{y} * target.pitch;
        for (uint32_t x = 0; x < header.width; ++x)
            KXStoreLE16(row + size_t{x} * 2, entries[*indices++]);
    }
    return true;
}

// "0000012A" gives 0x12A, that is 298, and "alpha0000012A" gives the same with *alpha set, which
// is how a companion finds its picture. Reading stops at the first character that is no hex digit,
// so "12_big" gives 0x12; a name that starts with none gives 0.
uint32_t ORBImportInstanceOf(const char* baseName, bool* alpha)
{
    *alpha = false;
    if (baseName == nullptr)
        return 0;
    unsigned long value = 0;
    if (std::strncmp(baseName, "alpha", 5) == 0) {
        *alpha = true;
        // Nine zeroed characters with at most eight copied keep the text terminated, which strncpy
        // alone would not do for long names.
        char digits[9] = {};
        std::strncpy(digits, baseName + 5, 8);
        return std::sscanf(digits, "%08lX", &value) == 1 ? static_cast<uint32_t>(value) : 0;
    }
    char digits[9] = {};
    std::strncpy(digits, baseName, 8);
    return std::sscanf(digits, "%08lX", &value) == 1 ? static_cast<uint32_t>(value) : 0;
}

// Tries the forms in turn and leaves the chosen one in payload. targetCode matters just for 16-bit
// pictures with packing off; the other two forms keep the source's layout.
bool cORBDBSegmentSprite::BuildEncoding(cKXBuffer* source, std::vector<uint8_t>& payload, uint32_t* kind,
                                        uint32_t targetCode, bool eightBit, uint32_t* storedCode)
{
    payload.clear();
    *kind = 0;
    const uint32_t width = source->GetWidth();
    const uint32_t height = source->GetHeight();
    const uint32_t sourceCode = ORBFormatCodeOf(source);
    *storedCode = sourceCode;
    const uint32_t bytesPerPixel = eightBit ? 1 : 2;
    // The same limits the record reader applies, so that a picture too large to be read back is
    // not written.
    if (source->GetBytesPerPixel() != bytesPerPixel || width > kORBSpriteMaxSide || height > kORBSpriteMaxSide ||
        uint64_t{width} * height > kORBSpriteMaxPixels)
        return false;
    const size_t rowBytes = size_t{width} * bytesPerPixel;
    const uint64_t unencoded = uint64_t{rowBytes} * height;

    if (!eightBit && mPack) {
        const uint32_t key = source->RGBToPixel(255, 0, 255);
        // This changes the caller's buffer and is not undone: the source keeps magenta as its key.
        source->SetColorKey(key);
        cKXRLEImageData* block = nullptr;
        uint32_t blockSize = 0;
        {
            // The scope ends the lock after encoding; packing works on the separate block.
            cKXPixelLocks<1> lock;
            const void* bits = lock.Lock(source) ? source->GetBits() : nullptr;
            if (bits == nullptr || source->GetPitch() < rowBytes)
                return false;
            const cKXRLESource from{bits, source->GetPitch(), width, height, 16, sourceCode, key};
            if (!KXEncodeRLEImageData(from, &block, &blockSize))
                return false;
        }
        const bool packed = PackPayload(KXRLEBytes(block), blockSize, payload);
        // Freed before the result is looked at, so a failed packing does not leak the block.
        KXFreeRLEImageData(block);
        if (!packed)
            return false;
        *kind = kORBSpriteKindPacked;
    } else {
        // The rows side by side; for 16-bit pictures also in the target
        // layout when one is asked for.
        std::vector<uint8_t> rows;
        try {
            rows.resize(unencoded);
        } catch (const std::bad_alloc&) {
            return false;
        }
        {
            cKXPixelLocks<1> lock;
            const uint8_t* bits = lock.Lock(source) ? static_cast<const uint8_t*>(source->GetBits()) : nullptr;
            const uint32_t pitch = bits != nullptr ? source->GetPitch() : 0;
            if (bits == nullptr || pitch < rowBytes)
                return false;
            // Drops the padding: with three 16-bit pixels and a pitch of 8, six bytes of each
            // eight are copied.
            for (uint32_t y = 0; y < height; ++y)
                std::memcpy(rows.data() + y * rowBytes, bits + size_t{y} * pitch, rowBytes);
        }
        if (eightBit) {
            // There is no plain form to fall back on for 8-bit pictures, so a failed packing fails
            // the whole encoding.
            if (!PackPayload(rows.data(), rows.size(), payload))
                return false;
            *kind = kORBSpriteKind8BitPacked;
        } else {
            // A target code of 1 stands for the source's own layout.
            const bool convert = targetCode != 1 && targetCode != sourceCode;
            const uint16_t* table = convert ? ORBGetConvertTable(sourceCode, targetCode) : nullptr;
            if (convert)
                *storedCode = targetCode;
            std::vector<uint8_t> converted;
            if (table != nullptr) {
                converted.resize(rows.size());
                for (size_t i = 0; i < rows.size(); i += 2)
                    KXStoreLE16(converted.data() + i, table[KXLoadLE16(rows.data() + i)]);
            }
            const std::vector<uint8_t>& pixels = table != nullptr ? converted : rows;
            // Plain rows are the size to beat; a packed form of equal size is not taken.
            uint64_t best = unencoded;
            std::vector<uint8_t> candidate;
            if (PackPayload(pixels.data(), pixels.size(), candidate) && candidate.size() < best) {
                best = candidate.size();
                payload.swap(candidate);
                *kind = kORBSpriteKindPacked16;
            }
            std::vector<uint16_t> palette;
            // Ten colours need a best size of at least 20 + 20 = 40 bytes. The test against the
            // overhead comes first because the unsigned subtraction would wrap below it.
            if (ORBCollectPalette(source, palette) && palette.size() <= kPaletteLimit &&
                best >= kPaletteOverhead && best - kPaletteOverhead >= 2 * uint64_t{palette.size()}) {
                std::vector<uint8_t> lookup(65536, 0);
                for (size_t i = palette.size(); i-- > 0;)
                    lookup[palette[i]] = static_cast<uint8_t>(i);
                // Half the unencoded size is one index byte a pixel.
                std::vector<uint8_t> block(1 + palette.size() * 2 + unencoded / 2);
                block[0] = static_cast<uint8_t>(palette.size());
                // Stored entries are converted, but the indexes below are looked up from the
                // unconverted rows, because the palette was collected in the source's layout.
                // Mixing the two would find wrong indexes.
                for (size_t i = 0; i < palette.size(); ++i)
                    KXStoreLE16(block.data() + 1 + i * 2, table != nullptr ? table[palette[i]] : palette[i]);
                uint8_t* index = block.data() + 1 + palette.size() * 2;
                for (size_t i = 0; i < rows.size(); i += 2)
                    *index++ = lookup[KXLoadLE16(rows.data() + i)];
                // The palette form must save more than an eighth: against a best size of 800 bytes
                // it has to be 699 or less.
                if (PackPayload(block.data(), block.size(), candidate) && candidate.size() * 8 < best * 7 &&
                    candidate.size() < best) {
                    payload.swap(candidate);
                    *kind = kORBSpriteKindPackedPalette;
                }
            }
            // A kind still at 0 means that neither packed form won.
            if (*kind == 0) {
                payload = pixels;
                *kind = kORBSpriteKindPixels;
            }
        }
    }

    const int slot = ORBSpriteWriterKindSlot(*kind);
    // Counted as soon as the payload exists, so a record whose writing fails later is included.
    for (cORBSpriteWriterSums* sums : {slot >= 0 ? &mStats.kinds[slot] : nullptr, &mStats.total}) {
        if (sums == nullptr)
            continue;
        sums->stored += payload.size();
        sums->unencoded += unencoded;
        sums->records += 1;
    }
    return true;
}

bool cORBDBSegmentSprite::WriteImage(cKXBuffer* source, cKXDBSegment* target, const cKXResKey* key,
                                     uint32_t targetCode, bool eightBit)
{
    if (source == nullptr)
        return false;
    cKXInterface* handle = nullptr;
    cKXDBRecord* record = nullptr;
    const uint32_t bits = source->GetBitsPerPixel();
    // The depth is tested before CreateRecord, so a source of the wrong depth opens no record in
    // the target.
    if ((eightBit ? bits != 8 : bits != 16) || target == nullptr || key == nullptr ||
        !target->CreateRecord(key, &handle) || handle == nullptr) {
        source->Release();
        return false;
    }
    std::vector<uint8_t> payload;
    uint32_t kind = 0;
    uint32_t storedCode = 0;
    if (!KXQuery(handle, kKXIIDDBRecord, &record) ||
        !BuildEncoding(source, payload, &kind, targetCode, eightBit, &storedCode)) {
        // The query may have failed before the encoder ran, so record can be null here.
        if (record != nullptr)
            record->Release();
        target->AbortRecord(&handle);
        source->Release();
        return false;
    }
    const uint32_t width = source->GetWidth();
    const uint32_t height = source->GetHeight();
    // The encoding byte repeats the condition BuildEncoding branches on; the two must stay in step
    // or the payload would be read as the wrong form.
    const cORBSpriteHeader header{static_cast<uint8_t>(storedCode),
                                  static_cast<uint8_t>(mPack && !eightBit ? kORBSpriteEncodingPacked
                                                                          : kORBSpriteEncodingRaw),
                                  kind, width, height};

    // Shows the caller what the record holds. Only a record that decoded
    // is copied back: a kind the dispatch cannot read leaves the source as
    // it was.
    if (mWriteBack && !mPack) {
        cKXBuffer* back = nullptr;
        if (ORBMakeObject(kKXCLSIDBuffer, kKXIIDBuffer, &back)) {
            const cKXPixelFormat format(eightBit ? kKXPixelFormat8Bit : kKXPixelFormatDisplay16);
            // With packing off, plain rows and the 8-bit kind can be decoded back, while 0x8000
            // and 0xC000 cannot. The payload is already built, so changing the source does not
            // alter the record.
            if (back->Init(width, height, format, nullptr, 0, 0, 0) && !payload.empty() && kind != 0 &&
                DecodeRaw(header, payload.data(), payload.size(), back))
                source->CopyFrom(back);
            back->Release();
        }
    }

    // The fields add up to the 16 header bytes in the order the reader expects. The chain stops at
    // the first failed write, and the record is then aborted.
    bool ok = record->WriteU8(header.formatCode) && record->WriteU8(header.encoding) && record->WriteU16(0) &&
              record->WriteU32(kind) && record->WriteU32(width) && record->WriteU32(height) &&
              record->Write(payload.data(), static_cast<uint32_t>(payload.size()));
    record->Release();
    if (ok)
        ok = target->CloseRecord(&handle);
    else
        target->AbortRecord(&handle);
    source->Release();
    return ok;
}

bool cORBDBSegmentSprite::ScanAllRecords(uint32_t* damaged)
{
    if (damaged != nullptr)
        *damaged = 0;
    cKXLockGuard guard(static_cast<cKXDBSegment*>(this));
    cKXResKeyList keys;
    // The list lives on the stack; its own reference keeps paired counting by a callee from
    // bringing the count to zero.
    keys.AddRef();
    if (!GetRecordKeys(&keys) || !OpenFile(false))
        return false;
    bool ok = true;
    for (uint32_t i = 0; i < keys.GetCount(); ++i) {
        const cKXResKey key = *keys.GetKeyAt(i);
        uint32_t size = GetRecordSize(&key);
        // The size is looked up first so that an oversized record is not loaded. Such a record
        // ends the scan without being counted, so the answer can be false with *damaged at 0.
        if (size > kMaxScannedRecord || !ReadRecord(&key, &size)) {
            ok = false;
            // Leaves the loop instead of returning, so that the file is closed below.
            break;
        }
        if (!ORBCheckSpriteHeader(mRecord.data(), size)) {
            ok = false;
            if (damaged != nullptr)
                ++*damaged;
        }
    }
    CloseFile();
    return ok;
}

// Tests that the headers can be read; their contents are not judged.
bool cORBDBSegmentSprite::ReadAllHeaders()
{
    cKXLockGuard guard(static_cast<cKXDBSegment*>(this));
    cKXResKeyList keys;
    keys.AddRef();
    if (!GetRecordKeys(&keys) || !OpenFile(false))
        return false;
    bool ok = true;
    for (uint32_t i = 0; ok && i < keys.GetCount(); ++i) {
        const cKXResKey key = *keys.GetKeyAt(i);
        cKXInterface* handle = nullptr;
        ok = DoOpenRecord(&key, &handle) && handle != nullptr;
        if (!ok)
            break;
        cKXDBRecordRaw* raw = nullptr;
        uint8_t head[kORBSpriteHeaderSize];
        ok = KXQuery(handle, kKXIIDDBRecordRaw, &raw) && raw->Read(head, kORBSpriteHeaderSize);
        if (raw != nullptr)
            raw->Release();
        // Reached after a failed read too, so a record that was opened is closed before the loop
        // ends.
        DoCloseRecord(&handle);
    }
    CloseFile();
    return ok;
}

namespace {

// The base name of a path: after the last separator, before the last dot.
std::string BaseNameOf(const cWQString& path)
{
    std::string name(path.Data(), path.Length());
    const size_t slash = name.find_last_of("\\/");
    // The folder goes first, so a dot in a folder name is not taken for the extension:
    // "art.v2/0000012A" keeps its whole name.
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

// Pixels the alpha companion marks fully transparent (black) become the
// picture's key colour. Pictures of different sizes are left alone.
void ApplyAlpha(cKXBuffer* picture, cKXBuffer* alpha)
{
    if (alpha->GetWidth() != picture->GetWidth() || alpha->GetHeight() != picture->GetHeight() ||
        alpha->GetBytesPerPixel() != 2 || picture->GetBytesPerPixel() != 2)
        return;
    // The key is made in the picture's own layout, since it is written among its pixels.
    const uint16_t key = static_cast<uint16_t>(picture->RGBToPixel(255, 0, 255));
    cKXPixelLocks<2> locks;
    if (!locks.Lock(picture) || !locks.Lock(alpha))
        return;
    auto* to = static_cast<uint8_t*>(picture->GetBits());
    const auto* from = static_cast<const uint8_t*>(alpha->GetBits());
    if (to == nullptr || from == nullptr)
        return;
    // A mask pixel counts only when its 16 bits are exactly 0. Both pitches are used, as the two
    // buffers may pad their rows differently.
    for (uint32_t y = 0; y < picture->GetHeight(); ++y)
        for (uint32_t x = 0; x < picture->GetWidth(); ++x)
            if (KXLoadLE16(from + size_t{y} * alpha->GetPitch() + size_t{x} * 2) == 0)
                KXStoreLE16(to + size_t{y} * picture->GetPitch() + size_t{x} * 2, key);
}

}  // namespace

// Settings and statistics are those of this object, but the records go into a separate segment
// made here. A picture that fails makes the answer false and the import goes on with the next.
bool cORBDBSegmentSprite::ImportFolder(const cWQStringInterface& folder, const cWQStringInterface& outputPath)
{
    const cWQString output(outputPath);
    WQDeleteFile(output);
    auto* segment = new (std::nothrow) cKXDBSegmentIndexedFile();
    if (segment == nullptr)
        return false;
    segment->AddRef();
    if (!segment->CreateFile(output)) {
        segment->Release();
        return false;
    }

    // The image infos of the file of the same name with the extension "sii".
    std::string siiPath(output.Data(), output.Length());
    const size_t dot = siiPath.rfind('.');
    // The dot is cut only when no separator follows it: "x/sprites.dat" becomes "x/sprites.sii",
    // while "out.d/sprites" becomes "out.d/sprites.sii".
    if (dot != std::string::npos && siiPath.find_first_of("\\/", dot) == std::string::npos)
        siiPath.erase(dot);
    siiPath += ".sii";
    cORBImageInfoPool pool(sizeof(cORBImageInfo));
    cORBImageInfoMap infos;
    // The result is not tested; a picture without an entry is stored without an info record.
    cORBImageInfoFile::Read(cWQString(siiPath.c_str()), infos, pool);

    std::string top(folder.Data(), folder.Length());
    if (!top.empty() && top.back() != '\\' && top.back() != '/')
        top += '\\';
    cWQDirectory directory{cWQString(top.c_str())};
    directory.SetPattern(cWQString("*.bmp"), false);
    cWQStringList files;
    directory.WQFindFilesRecursive(cWQString(top.c_str()), files, true);
    // Sorting must come before the split below, since it decides which of two alpha files for one
    // instance is found first.
    cWQDirectory::Sort(files);

    // Alpha companions by the instance they belong to (the first one found
    // wins), the pictures in name order.
    std::map<uint32_t, cWQString> alphas;
    std::vector<std::pair<uint32_t, cWQString>> pictures;
    for (const cWQString& file : files) {
        bool alpha = false;
        const uint32_t instance = ORBImportInstanceOf(BaseNameOf(file).c_str(), &alpha);
        if (alpha)
            alphas.emplace(instance, file);
        else
            pictures.emplace_back(instance, file);
    }

    cORBBufferLoaderInterface* loader = nullptr;
    ORBMakeObject(kKXCLSIDImageBufferLoader, kORBIIDBufferLoader, &loader);
    const uint32_t group = mImportKey[0];
    const uint32_t targetCode = mImportSetting == 0xFFFFFFFF ? 1 : mImportSetting;
    bool ok = true;
    for (const auto& [instance, file] : pictures) {
        const auto info = infos.find(cORBImageInfoKey{group, instance});
        if (info != infos.end()) {
            uint8_t bytes[kORBSpriteInfoSize];
            for (uint32_t i = 0; i < 4; ++i)
                KXStoreLE16(bytes + 2 * i, info->second->values[i]);
            const cKXResKey infoKey{kORBSpriteInfoType, group, instance};
            // The write stands left of the && so that it still runs after an earlier failure.
            ok = ORBWriteSpriteInfoRecord(segment, &infoKey, bytes) && ok;
        }
        cKXBuffer* picture = nullptr;
        if (loader == nullptr || !loader->LoadImageFile(file, &picture, false, nullptr) || picture == nullptr) {
            ok = false;
            continue;
        }
        const auto alpha = alphas.find(instance);
        cKXBuffer* mask = nullptr;
        if (alpha != alphas.end() && loader->LoadImageFile(alpha->second, &mask, false, nullptr) && mask != nullptr) {
            ApplyAlpha(picture, mask);
            mask->Release();
        }
        const cKXResKey imageKey{kORBSpriteImageType, group, instance};
        // WriteImage gives up the picture's reference on success and failure alike, so it must not
        // be released or used after this call.
        ok = WriteImage(picture, segment, &imageKey, targetCode, false) && ok;
    }
    if (loader != nullptr)
        loader->Release();
    // The entries go back while the pool they were taken from still exists.
    for (auto& [key, entry] : infos)
        pool.GiveBack(entry);
    segment->Shutdown();
    segment->Release();
    return ok;
}
