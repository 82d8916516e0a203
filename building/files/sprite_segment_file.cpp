/*
 * Moves pictures between display buffers and the records of one segment file. A game sprite is
 * run-length encoded, LZ-compressed and given a length prefix, then stored as an info record and
 * an image record; a sprite-set record lists such sprites by group and instance. An editor image
 * is copied out of the locked buffer as rows without padding, brought to 5:6:5 if it is 5:5:5, and
 * packed by mCompressor; reading runs the same steps backwards. OpenExisting or Create comes
 * before any record call. Each write goes through a cSegmentRecord, so a chain that stops early
 * commits nothing.
 */
#include "building/files/sprite_segment_file.h"

#include <cstring>
#include <vector>

#include "building/files/segment_record.h"
#include "foundation/compression/lz_codec.h"
#include "foundation/files/path.h"
#include "foundation/com/service_accessors.h"
#include "graphics/display/display_system.h"
#include "graphics/buffers/pixel_format.h"
#include "graphics/buffers/pixel_area.h"
#include "graphics/sprites/rle_image.h"

namespace {

constexpr uint8_t kSpriteSetMagic[4] = {0x42, 0x49, 0x4E, 0x0D};  // "BIN" CR
constexpr uint32_t kSpritePackedFlags = 0x00080000;

uint32_t FormatCodeOf(cKXBuffer* buffer)
{
    cKXPixelFormat format;
    buffer->GetPixelFormatOut(&format);
    return format.code;
}

// A new buffer of the display system, set up; null when it cannot be had.
cKXBuffer* MakeImage(cKXDisplayInterface* display, uint32_t width, uint32_t height, uint32_t code)
{
    cKXBuffer* image = nullptr;
    if (display == nullptr || !display->CreateBuffer(&image) || image == nullptr)
        return nullptr;
    // CreateBuffer has already handed out a reference, so a failed Init must give it back here; on
    // success that reference passes to the caller.
    if (!image->Init(width, height, cKXPixelFormat(code), nullptr, 0, 0, 0)) {
        image->Shutdown();
        image->Release();
        return nullptr;
    }
    return image;
}

// The rows of a locked image without their padding.
void CopyRowsOut(cKXBuffer* image, uint32_t rowBytes, std::vector<uint8_t>& out)
{
    const uint32_t height = image->GetHeight();
    const uint8_t* bits = static_cast<const uint8_t*>(image->GetBits());
    const uint32_t pitch = image->GetPitch();
    // The pitch is the distance between row starts and may exceed rowBytes. With 3 pixels of 2
    // bytes and a pitch of 8, row 2 is read at byte 16 and lands at byte 12.
    out.resize(size_t{rowBytes} * height);
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(out.data() + size_t{y} * rowBytes, bits + size_t{y} * pitch, rowBytes);
}

// The reverse copy, which also needs the image locked. The vector must hold rowBytes x height
// bytes; padding after each row is left as it was.
void CopyRowsIn(cKXBuffer* image, uint32_t rowBytes, const std::vector<uint8_t>& rows)
{
    const uint32_t height = image->GetHeight();
    uint8_t* bits = static_cast<uint8_t*>(image->GetBits());
    const uint32_t pitch = image->GetPitch();
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(bits + size_t{y} * pitch, rows.data() + size_t{y} * rowBytes, rowBytes);
}

}  // namespace

cSpriteSegmentFile::cSpriteSegmentFile() : cSpriteSegmentFile(nullptr) {}

cSpriteSegmentFile::cSpriteSegmentFile(cKXDisplaySystem* display) : cORBDBSegmentSprite(display), mDisplay(display)
{
    // The virtual table has no destructor, so the base is told here which type to destroy.
    DestroyAs<cSpriteSegmentFile>();
}

cKXDisplayInterface* cSpriteSegmentFile::Display()
{
    // The framework's system is looked up at each call, not kept, so it need not exist yet when
    // the segment is constructed.
    return mDisplay != nullptr ? static_cast<cKXDisplayInterface*>(mDisplay) : KXGetDisplaySystem();
}

bool cSpriteSegmentFile::OpenExisting(const cWQStringInterface& path)
{
    if (!WQFileExists(path))
        return false;
    return Init(0, path, true) && OpenExistingFile(path);
}

bool cSpriteSegmentFile::Create(const cWQStringInterface& path)
{
    // An old file that cannot be deleted ends the call before Init, so new records are never added
    // to old contents.
    if (WQFileExists(path) && !WQDeleteFile(path))
        return false;
    return Init(0, path, true) && CreateFile(path);
}

bool cSpriteSegmentFile::Close()
{
    return Shutdown();
}

bool cSpriteSegmentFile::WriteSprite(const cKXResKey& key, cKXBuffer* image, const int32_t* placement)
{
    if (image == nullptr)
        return false;
    const uint32_t width = image->GetWidth();
    const uint32_t height = image->GetHeight();
    uint16_t info[4];
    if (placement != nullptr) {
        // Only the low 16 bits are kept, so an offset of -3 is stored as 65533.
        for (int i = 0; i < 4; ++i)
            info[i] = static_cast<uint16_t>(placement[i]);
    } else {
        // The default puts the y offset a quarter of the width above the bottom edge. An image 128
        // wide and 200 high gets {0, 168, 128, 32}.
        info[0] = 0;
        info[1] = static_cast<uint16_t>(height - width / 4);
        info[2] = static_cast<uint16_t>(width);
        info[3] = static_cast<uint16_t>(width / 4);
    }

    cKXRLEImage encoder;
    cKXRLEImageData* data = nullptr;
    uint32_t dataSize = 0;
    if (!encoder.Encode(image, &data, &dataSize))
        return false;
    // Room for data that grows when compressed, plus 4 bytes for the length: 9000 bytes get 10000
    // + 1000 + 4 = 11004. The 64-bit product keeps a large dataSize from wrapping.
    std::vector<uint8_t> block(4 + uint64_t{dataSize} * 10 / 9 + 1000);
    const uint32_t quick = 1;
    const int32_t packed = WQLZCompress(data, static_cast<int32_t>(dataSize), block.data() + 4, &quick);
    // Freed before the result is checked, so a failed compression does not leak the encoder's
    // data.
    KXFreeRLEImageData(data);
    if (packed <= 0)
        return false;
    // The length counts its own 4 bytes and is stored low byte first: 508 packed bytes give 512,
    // written as 00 02 00 00.
    const uint32_t blockSize = static_cast<uint32_t>(packed) + 4;
    block[0] = static_cast<uint8_t>(blockSize);
    block[1] = static_cast<uint8_t>(blockSize >> 8);
    block[2] = static_cast<uint8_t>(blockSize >> 16);
    block[3] = static_cast<uint8_t>(blockSize >> 24);

    // The info record lives in an inner scope, so it is finished before the image record is
    // opened; infoWritten carries its outcome to the final result.
    bool infoWritten = false;
    {
        cSegmentRecord record(this, {kSpriteImageInfoRecordType, key.group, key.instance},
                              cSegmentRecord::Mode::kCreate);
        infoWritten = record && record->WriteU16Array(info, 4) && record.Commit();
    }
    // A failed info record does not keep the image from being written.
    cSegmentRecord record(this, {kSpriteImageRecordType, key.group, key.instance}, cSegmentRecord::Mode::kCreate);
    if (!record)
        return false;
    const bool imageWritten = record->WriteU8(static_cast<uint8_t>(FormatCodeOf(image))) && record->WriteU8(1) &&
                              record->WriteU16(0) && record->WriteU32(kSpritePackedFlags) &&
                              record->WriteU32(width) && record->WriteU32(height) &&
                              record->Write(block.data(), blockSize) && record.Commit();
    return imageWritten && infoWritten;
}

bool cSpriteSegmentFile::WriteSpriteSetBody(cKXDBRecord* record, const SpriteSetEntry* table)
{
    // The header fields must add up to kSpriteSetHeaderSize, which GetSpriteSetKeys skips: 4 + 4 +
    // 4 + 6 + 4 + 2 = 24 bytes.
    bool ok = record->Write(kSpriteSetMagic, 4) && record->WriteU32(1) && record->WriteU32(0x7300);
    const uint8_t smalls[6] = {5, 4, 4, 20, 1, 0};
    ok = ok && record->WriteU8Array(smalls, 6) && record->WriteU32(0) && record->WriteU16(kSpriteSetEntryCount);
    // An entry is 2 + 4 + 4 + 1 + 2 + 2 = 15 bytes, so a full record takes 24 + 20 x 15 = 324. The
    // table must hold 20 entries; the first failed write ends the loop.
    for (uint32_t i = 0; ok && i < kSpriteSetEntryCount; ++i) {
        const SpriteSetEntry& e = table[i];
        ok = record->WriteU16(static_cast<uint16_t>(i)) && record->WriteU32(e.group) &&
             record->WriteU32(e.instance) && record->WriteS8(e.kind) && record->WriteU16(e.value1) &&
             record->WriteU16(e.value2);
    }
    return ok;
}

bool cSpriteSegmentFile::WriteSpriteSetRecord(const cKXResKey& key, const SpriteSetEntry* table)
{
    cSegmentRecord record(this, key, cSegmentRecord::Mode::kCreate);
    // Without the Commit the record is dropped at the end of the scope, so a failed body leaves no
    // partial set behind.
    if (record && table != nullptr && WriteSpriteSetBody(record.Record(), table))
        record.Commit();
    return true;
}

bool cSpriteSegmentFile::WriteSpriteSetRecordWithTrailer(const cKXResKey& key, const SpriteSetEntry* table)
{
    cSegmentRecord record(this, key, cSegmentRecord::Mode::kCreate);
    // The trailer adds 12 bytes after the entries, and is committed together with them or not at
    // all.
    if (record && table != nullptr && WriteSpriteSetBody(record.Record(), table) &&
        record->Write(kSpriteSetMagic, 4) && record->WriteU32(0) && record->WriteU32(0))
        record.Commit();
    return true;
}

bool cSpriteSegmentFile::GetSpriteSetKeys(const cKXResKey& key, std::vector<cKXResKey>* infoKeys,
                                          std::vector<cKXResKey>* imageKeys)
{
    cSegmentRecord record(this, key, cSegmentRecord::Mode::kRead);
    if (!record || !record->Seek(kSpriteSetHeaderSize))
        return true;
    for (uint32_t i = 0; i < kSpriteSetEntryCount; ++i) {
        uint32_t group = 0;
        uint32_t instance = 0;
        // The 2 bytes skipped are the entry's index. When an entry cannot be read, the keys
        // gathered so far stay in the lists.
        if (!record->Seek(2) || !record->ReadU32(&group) || !record->ReadU32(&instance))
            break;
        // The last entry's 5 bytes may end the record.
        record->Seek(5);
        // Either list may be null when the caller wants only the other kind of key.
        if (infoKeys != nullptr)
            infoKeys->push_back({kSpriteImageInfoRecordType, group, instance});
        if (imageKeys != nullptr)
            imageKeys->push_back({kSpriteImageRecordType, group, instance});
    }
    return true;
}

bool cSpriteSegmentFile::WriteSpriteSet(uint32_t group, uint32_t base, const SpriteSetTable& set)
{
    SpriteSetEntry table[kSpriteSetEntryCount];
    for (uint32_t i = 0; i < kSpriteSetEntryCount; ++i) {
        // The four extra references name sprites 12 to 15 again.
        const uint32_t sprite = i < kSpriteSetImageCount ? i : i - 4;
        // The low five bits of an instance hold the sprite number. With base 3, entry 5 refers to
        // 96 + 5 = 101, and entry 16 to sprite 12, instance 108, with kind 2.
        table[i] = {group, (base << 5) | sprite, static_cast<int8_t>(i < kSpriteSetImageCount ? 0 : 2), 0, 0};
    }
    bool ok;
    {
        cSegmentRecord record(this, {kSpriteSetRecordType, group, base}, cSegmentRecord::Mode::kCreate);
        ok = record && WriteSpriteSetBody(record.Record(), table) && record.Commit();
    }
    // WriteSprite stands before ok in the expression, so every sprite is tried even after the set
    // record or an earlier sprite has failed.
    for (uint32_t i = 0; i < kSpriteSetImageCount; ++i)
        ok = WriteSprite({kSpriteImageRecordType, group, (base << 5) | i}, set.images[i], set.placements[i]) && ok;
    return ok;
}

bool cSpriteSegmentFile::WriteImageRecord(const cKXResKey& key, cKXBuffer* image)
{
    if (image == nullptr)
        return false;
    // The format picks marker and pixel size. 5:5:5 shares the 16-bit marker because its rows are
    // converted before they are stored.
    const uint32_t code = FormatCodeOf(image);
    uint8_t marker;
    uint32_t bytesPerPixel;
    if (code == kKXPixelFormat565 || code == kKXPixelFormat555) {
        marker = kImageRecordMarker16;
        bytesPerPixel = 2;
    } else if (code == kKXPixelFormat32) {
        marker = kImageRecordMarker32;
        bytesPerPixel = 4;
    } else {
        return false;
    }
    const uint32_t width = image->GetWidth();
    const uint32_t height = image->GetHeight();
    // The record's fields hold 16 bits; the compressor takes under 16 MiB.
    if (width > 0xFFFF || height > 0xFFFF || uint64_t{width} * height * bytesPerPixel >= (1u << 24))
        return false;

    // The limit above keeps rowBytes x height below 2^24, so the 32-bit products from here on
    // cannot wrap. A 16-bit picture of 4096 x 2048 is exactly 2^24 bytes and already refused.
    const uint32_t rowBytes = width * bytesPerPixel;
    std::vector<uint8_t> rows;
    {
        // The lock is needed only for the copy; keying, conversion and packing work on the copied
        // rows.
        cKXPixelLocks<1> lock;
        if (!lock.Lock(image))
            return false;
        CopyRowsOut(image, rowBytes, rows);
    }
    if (code == kKXPixelFormat555) {
        // Stored as 5:6:5: the rows are converted here rather than through a
        // second picture. Keyed pixels become magenta first, as a keyed copy
        // onto a magenta ground would leave them.
        uint32_t key = 0;
        if (image->GetColorKeyValue(&key)) {
            for (size_t i = 0; i + 1 < rows.size(); i += 2) {
                // Pixels lie low byte first. A key of 0x03E0 matches the bytes E0 03, which become
                // 1F 7C, or 0x7C1F: full red and blue in 5:5:5. This must come before the
                // conversion, while the key value still fits the pixels' layout.
                if ((rows[i] | (rows[i + 1] << 8)) == static_cast<int>(key & 0xFFFF)) {
                    rows[i] = 0x1F;
                    rows[i + 1] = 0x7C;
                }
            }
        }
        // Converted in place; the copied rows have no padding, so their pitch is rowBytes.
        KXConvertPixelRows(rows.data(), rowBytes, width, height, kKXPixelFormat555, kKXPixelFormat565);
    }
    std::vector<uint8_t> block(mCompressor.GetMaxCompressedSize(rowBytes * height));
    uint32_t blockSize = 0;
    if (!mCompressor.Compress(rows.data(), rowBytes * height, block.data(), &blockSize) || blockSize == 0)
        return false;
    const uint8_t storedCode = static_cast<uint8_t>(marker == kImageRecordMarker16 ? kKXPixelFormat565 : kKXPixelFormat32);

    // Opened only after packing has succeeded, so a picture that cannot be packed does not touch a
    // record already stored under the key.
    cSegmentRecord record(this, key, cSegmentRecord::Mode::kCreate);
    return record && record->WriteU8(marker) && record->WriteU8(storedCode) &&
           record->WriteU16(static_cast<uint16_t>(width)) && record->WriteU16(static_cast<uint16_t>(height)) &&
           record->Write(block.data(), blockSize) && record.Commit();
}

bool cSpriteSegmentFile::ReadImageRecord(const cKXResKey& key, cKXBuffer** out)
{
    if (out == nullptr)
        return false;
    cSegmentRecord record(this, key, cSegmentRecord::Mode::kRead);
    uint8_t marker = 0;
    uint8_t storedCode = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    if (!record || !record->ReadU8(&marker) || !record->ReadU8(&storedCode) || !record->ReadU16(&width) ||
        !record->ReadU16(&height))
        return false;
    // The marker alone decides the pixel size; the stored format code is read only to get past it.
    if (marker != kImageRecordMarker16 && marker != kImageRecordMarker32)
        return false;
    const uint32_t bytesPerPixel = marker == kImageRecordMarker16 ? 2 : 4;
    const uint32_t rowBytes = uint32_t{width} * bytesPerPixel;
    const uint32_t expected = rowBytes * height;

    // The block is the rest of the record; it must unpack to exactly the
    // picture's size.
    uint32_t left = 0;
    if (!record->GetBytesLeft(&left) || left < 4 + kWQLZHeaderSize)
        return false;
    std::vector<uint8_t> block(left);
    if (!record->Read(block.data(), left))
        return false;
    if (expected == 0 || mCompressor.GetUncompressedSize(block.data(), left) != expected)
        return false;
    std::vector<uint8_t> rows(expected);
    uint32_t unpacked = 0;
    if (!mCompressor.Decompress(block.data(), left, rows.data(), expected, &unpacked) || unpacked != expected)
        return false;

    // 16-bit pixels come out in the display's layout: 5:5:5 on a 5:5:5
    // display, 5:6:5 otherwise.
    cKXDisplayInterface* display = Display();
    uint32_t code = kKXPixelFormat32;
    if (marker == kImageRecordMarker16) {
        cKXPixelFormat displayFormat;
        // With no display the code falls back to 5:6:5, but MakeImage then returns null and the
        // read fails, for 32-bit pictures too.
        code = display != nullptr && display->GetPixelFormat(&displayFormat)->code == kKXPixelFormat555
                   ? kKXPixelFormat555
                   : kKXPixelFormat565;
        if (code == kKXPixelFormat555)
            KXConvertPixelRows(rows.data(), rowBytes, width, height, kKXPixelFormat565, kKXPixelFormat555);
    }
    cKXBuffer* image = MakeImage(display, width, height, code);
    if (image == nullptr)
        return false;
    {
        cKXPixelLocks<1> lock;
        // From MakeImage on, this function owns the image, so a failure has to shut it down and
        // release it.
        if (!lock.Lock(image)) {
            image->Shutdown();
            image->Release();
            return false;
        }
        CopyRowsIn(image, rowBytes, rows);
    }
    // 16-bit pictures take the surfaces' own layout; pixels and layout are
    // made to agree when that differs from the one asked for.
    const uint32_t made = FormatCodeOf(image);
    if (marker == kImageRecordMarker16) {
        // The rows were copied in the layout of code, while the surface reports made, so the
        // pixels are converted from the first to the second.
        if (made != code)
            image->ConvertFormat(code, made);
        // Set after the conversion, so the key is computed in the final layout: magenta is 0xF81F
        // in 5:6:5 and 0x7C1F in 5:5:5. Pixels that WriteImageRecord turned to magenta are thus
        // keyed again.
        image->SetColorKey(image->RGBToPixel(255, 0, 255));
    }
    *out = image;
    return true;
}
