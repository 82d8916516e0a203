/*
 * Turns sprite records of an indexed file into pictures. A request copies the whole record into
 * one buffer kept by the object, parses the header there, then either decodes a raw payload into a
 * locked pixel buffer or unpacks a run-length block and hands it to a sprite image. The record
 * buffer is shared between calls, so the picture and info readers hold the segment's lock until
 * they are done with the payload. Key colour and format are taken from the display when the
 * segment is set up, and decoding relies on them.
 */
#include "resources/kinds/sprite_segment.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/files/byte_order.h"
#include "foundation/com/com_director.h"
#include "foundation/com/service_accessors.h"
#include "graphics/display/display_system.h"
#include "graphics/buffers/pixel_area.h"
#include "graphics/sprites/rle_image.h"
#include "resources/store/lock_guard.h"


cORBDBSegmentSprite::cORBDBSegmentSprite() : cORBDBSegmentSprite(nullptr) {}

cORBDBSegmentSprite::cORBDBSegmentSprite(cKXDisplaySystem* display)
    : mDisplay(display), mRecord(kORBSpriteFixedReadSize)
{
    DestroyAs<cORBDBSegmentSprite>();
}

bool cORBDBSegmentSprite::QueryInterface(KXIID iid, void** out)
{
    if (out == nullptr)
        return false;
    // The object has two interface bases at different addresses, and a void pointer carries no
    // type, so the cast must pick the sprite base here.
    if (iid == kORBIIDDBSegmentSprite) {
        *out = static_cast<cORBDBSegmentSpriteInterface*>(this);
        AddRef();
        return true;
    }
    return cKXDBSegmentIndexedFile::QueryInterface(iid, out);
}

// Both bases declare the counting methods; sending them to the indexed file keeps one count,
// whichever interface a caller holds.
uint32_t cORBDBSegmentSprite::AddRef() { return cKXDBSegmentIndexedFile::AddRef(); }

uint32_t cORBDBSegmentSprite::Release() { return cKXDBSegmentIndexedFile::Release(); }

void cORBDBSegmentSprite::TakeDisplayFormat()
{
    // A display given to the constructor wins over the framework's. With neither, key colour and
    // format code keep their former values, 0 in a new object, and a code of 0 makes the packed
    // paths skip their conversion.
    cKXDisplayInterface* display = mDisplay != nullptr ? static_cast<cKXDisplayInterface*>(mDisplay) : KXGetDisplaySystem();
    if (display != nullptr) {
        display->RGBToPixelOut(&mKeyColor, 255, 0, 255);
        cKXPixelFormat format;
        display->GetPixelFormat(&format);
        mDisplayFormatCode = static_cast<int16_t>(format.code);
    }
}

bool cORBDBSegmentSprite::Init(uint32_t segmentId, const cWQStringInterface& location, bool locationIsFinal)
{
    TakeDisplayFormat();
    return cKXDBSegmentIndexedFile::Init(segmentId, location, locationIsFinal);
}

bool cORBDBSegmentSprite::CreateNewFile(const cWQStringInterface& path, bool* made)
{
    TakeDisplayFormat();
    return cKXDBSegmentIndexedFile::CreateNewFile(path, made);
}

bool cORBDBSegmentSprite::CreateNewFileIn(plat::HeldFolder folder, const cWQStringInterface& path,
                                          std::string_view name, bool* made)
{
    TakeDisplayFormat();
    return cKXDBSegmentIndexedFile::CreateNewFileIn(folder, path, name, made);
}

bool cORBDBSegmentSprite::Shutdown() { return cKXDBSegmentIndexedFile::Shutdown(); }

// On success the first *size bytes of mRecord are the record; bytes behind them may be left over
// from an earlier, longer one, so callers must go by the size. An empty record succeeds with size
// 0 and is then refused by the callers' own size checks. The caller must hold the segment's lock.
bool cORBDBSegmentSprite::ReadRecord(const cKXResKey* key, uint32_t* size)
{
    cKXInterface* record = nullptr;
    if (key == nullptr || !DoOpenRecord(key, &record) || record == nullptr)
        return false;
    cKXDBRecordRaw* raw = nullptr;
    bool ok = KXQuery(record, kKXIIDDBRecordRaw, &raw);
    if (ok) {
        uint32_t n = 0;
        ok = raw->GetSize(&n);
        if (ok) {
            // Small records reuse the kept buffer; a larger one gets its own
            // block for this call only.
            const size_t want = std::max(n, kORBSpriteFixedReadSize);
            try {
                // A record of 0x100 bytes uses the 0xC010 buffer, one of 0x20000 bytes swaps in a
                // block of that size, and the next small one swaps back. The new vector is built
                // before the swap, so a failed allocation leaves mRecord as it was.
                if (mRecord.size() != want)
                    std::vector<uint8_t>(want).swap(mRecord);
                ok = n == 0 || raw->Read(mRecord.data(), n);
            } catch (const std::bad_alloc&) {
                // A record too large to hold is one that cannot be read.
                ok = false;
            }
            *size = n;
        }
        raw->Release();
    }
    DoCloseRecord(&record);
    return ok;
}

// The 8-bit kind is unpacked as one block of bytes; other kinds go through the item decoders into
// a 16-bit destination. Sizes are taken from the destination, not from the header.
bool cORBDBSegmentSprite::DecodeRaw(const cORBSpriteHeader& header, const uint8_t* payload, size_t size,
                                    cKXBuffer* destination)
{
    const uint32_t destinationCode = ORBFormatCodeOf(destination);
    if (ORBIs8BitKind(header.kind)) {
        if (destination->GetBytesPerPixel() != 1)
            return false;
        // The stream must unpack to exactly the destination's area: a 64 x 64 buffer takes 4096
        // bytes and nothing else. The product is made in 64 bits, and the pixel limit lets it be
        // cast to 32 bits below.
        const uint64_t capacity = uint64_t{destination->GetWidth()} * destination->GetHeight();
        if (capacity == 0 || capacity > kORBSpriteMaxPixels || ORBPackedSize(payload, size) != capacity)
            return false;
        cKXPixelLocks<1> lock;
        uint8_t* bits = lock.Lock(destination) ? static_cast<uint8_t*>(destination->GetBits()) : nullptr;
        const uint32_t width = destination->GetWidth();
        const uint32_t pitch = bits != nullptr ? destination->GetPitch() : 0;
        if (bits == nullptr || pitch < width)
            return false;
        // Without padding between rows the stream can be unpacked in place. With width 5 and pitch
        // 8, row 2 starts at byte 10 of the stream but at byte 16 of the buffer, so the rows are
        // unpacked aside and copied singly.
        if (pitch == width)
            return ORBUnpack(payload, size, bits, static_cast<uint32_t>(capacity));
        std::vector<uint8_t> unpacked;
        try {
            unpacked.resize(capacity);
        } catch (const std::bad_alloc&) {
            return false;
        }
        if (!ORBUnpack(payload, size, unpacked.data(), static_cast<uint32_t>(capacity)))
            return false;
        for (uint32_t y = 0; y < destination->GetHeight(); ++y)
            std::memcpy(bits + size_t{y} * pitch, unpacked.data() + size_t{y} * width, width);
        return true;
    }
    if (destination->GetBytesPerPixel() != 2)
        return false;
    const bool convert = header.formatCode != destinationCode;
    cORBSpritePixels pixels;
    pixels.key = mKeyColor;
    // Kind 1 gets no table because its pixels are converted together at the end; a table here as
    // well would convert them twice.
    if (convert && header.kind != kORBSpriteKindPixels)
        pixels.convert = ORBGetConvertTable(header.formatCode, destinationCode);
    bool decoded = false;
    {
        // The inner scope ends the lock's life before ConvertFormat works on the same buffer.
        cKXPixelLocks<1> lock;
        uint8_t* bits = lock.Lock(destination) ? static_cast<uint8_t*>(destination->GetBits()) : nullptr;
        if (bits == nullptr)
            return false;
        cORBSpriteTarget target{bits, destination->GetPitch(), destination->GetWidth(), destination->GetHeight()};
        if (uint64_t{target.pitch} < uint64_t{target.width} * 2)
            return false;
        decoded = ORBDecodeSpriteKind(header.kind, payload, size, target, pixels);
    }
    // Kind 1 copies the stored pixels as they are, then converts them all.
    if (decoded && convert && header.kind == kORBSpriteKindPixels)
        destination->ConvertFormat(header.formatCode, 1);
    return decoded;
}

// The caller owns the returned block and must free it unless a sprite image accepts it.
cKXRLEImageData* cORBDBSegmentSprite::Unpack(const cORBSpriteHeader& header, const uint8_t* payload, size_t size)
{
    const uint32_t unpacked = ORBPackedSize(payload, size);
    // A block of the header's size: its header, a row record per row and
    // at most two bytes a pixel.
    const uint64_t least = kKXRLEHeaderSize + uint64_t{kKXRLERowSize} * header.height;
    const uint64_t most = least + uint64_t{header.width} * header.height * 2;
    // Bounds the allocation before it is made, since the size comes from the stream itself. For a
    // 20 x 10 picture the upper limit lies 400 bytes above the lower one.
    if (unpacked < least || unpacked > most)
        return nullptr;
    cKXRLEImageData* block = KXAllocRLEImageData(unpacked);
    if (block == nullptr)
        return nullptr;
    cKXRLEHeader blockHeader;
    // The order matters: the block must be unpacked before it is checked, and blockHeader is
    // compared after the check has filled it. The block's own size must agree with the record
    // header's, as later users go by the block.
    if (!ORBUnpack(payload, size, block, unpacked) || !KXCheckRLEImageData(block, unpacked, &blockHeader) ||
        blockHeader.totalSize != unpacked || blockHeader.width != header.width ||
        blockHeader.height != header.height) {
        KXFreeRLEImageData(block);
        return nullptr;
    }
    return block;
}

bool cORBDBSegmentSprite::ReadImage(cKXBuffer* destination, const cKXResKey* key)
{
    if (destination == nullptr)
        return false;
    // Taken before the read, because payload points into mRecord until decoding has finished.
    cKXLockGuard guard(static_cast<cKXDBSegment*>(this));
    uint32_t size = 0;
    cORBSpriteHeader header;
    if (!ReadRecord(key, &size) || !ORBReadSpriteHeader(mRecord.data(), size, &header))
        return false;
    const uint8_t* payload = mRecord.data() + kORBSpriteHeaderSize;
    // Cannot wrap: the header reader has refused records shorter than 16 bytes.
    const size_t payloadSize = size - kORBSpriteHeaderSize;
    if (header.encoding == kORBSpriteEncodingRaw) {
        // The result is dropped on purpose of the interface: true says that the record was read,
        // not that pixels were written.
        DecodeRaw(header, payload, payloadSize, destination);
        return true;
    }
    if (header.encoding != kORBSpriteEncodingPacked || !ORBIsPackedKind(header.kind))
        return true;
    cKXRLEImageData* block = Unpack(header, payload, payloadSize);
    if (block == nullptr)
        return true;
    cKXRLEImageInterface* image = nullptr;
    if (!KXQuery(destination, kKXIIDRLEImage, &image)) {
        KXFreeRLEImageData(block);
        return false;
    }
    // Once SetData accepts the block it belongs to the image; when refused it is still ours to
    // free.
    if (!image->SetData(block, true)) {
        KXFreeRLEImageData(block);
    } else if (mDisplayFormatCode != 0) {
        const uint32_t code = ORBFormatCodeOf(destination);
        if (code != static_cast<uint32_t>(mDisplayFormatCode))
            destination->ConvertFormat(code, static_cast<uint32_t>(mDisplayFormatCode));
    }
    image->Release();
    return true;
}

bool cORBDBSegmentSprite::AcquireBuffer(cKXBuffer** out, const cKXResKey* key)
{
    if (out == nullptr)
        return false;
    *out = nullptr;
    cKXLockGuard guard(static_cast<cKXDBSegment*>(this));
    uint32_t size = 0;
    cORBSpriteHeader header;
    if (!ReadRecord(key, &size) || !ORBReadSpriteHeader(mRecord.data(), size, &header))
        return false;
    const uint8_t* payload = mRecord.data() + kORBSpriteHeaderSize;
    const size_t payloadSize = size - kORBSpriteHeaderSize;

    if (header.encoding == kORBSpriteEncodingRaw) {
        // The header's size alone makes no picture: the payload must be able
        // to describe it.
        if (!ORBRawPayloadFits(header, payload, payloadSize))
            return false;
        // The flag alone is enough here, since the fit check has already turned away payloads of
        // unknown kinds.
        const bool eightBit = (header.kind & kORBSpriteKind8Bit) != 0;
        cKXBuffer* buffer = nullptr;
        if (!ORBMakeObject(kKXCLSIDBuffer, kKXIIDBuffer, &buffer))
            return false;
        const cKXPixelFormat format(eightBit ? kKXPixelFormat8Bit : kKXPixelFormatDisplay16);
        if (!buffer->Init(header.width, header.height, format, nullptr, 0, 0, 0)) {
            buffer->Release();
            return false;
        }
        DecodeRaw(header, payload, payloadSize, buffer);
        // 8-bit pictures go out as plain buffers, without a colour key or a run-length form.
        if (!eightBit) {
            buffer->SetColorKey(mKeyColor);
            cKXRLEImageInterface* image = nullptr;
            if (ORBMakeObject(kKXCLSIDRLEImage, kKXIIDRLEImage, &image)) {
                // A picture the block cannot describe stays a plain buffer.
                if (image->EncodeRect(buffer)) {
                    // The plain buffer is replaced by the image's outer object. The image is not
                    // released on this path: its reference is the one the caller receives.
                    buffer->Release();
                    buffer = image->GetOuter();
                } else {
                    image->Release();
                }
            }
        }
        *out = buffer;
        return true;
    }

    // Unlike ReadImage, an unknown encoding is a failure here, as there is no picture to hand out.
    if (header.encoding != kORBSpriteEncodingPacked || !ORBIsPackedKind(header.kind))
        return false;
    cKXRLEImageData* block = Unpack(header, payload, payloadSize);
    if (block == nullptr)
        return false;
    cKXRLEImageInterface* image = nullptr;
    if (!ORBMakeObject(kKXCLSIDRLEImage, kKXIIDRLEImage, &image)) {
        KXFreeRLEImageData(block);
        return false;
    }
    if (!image->SetData(block, true)) {
        KXFreeRLEImageData(block);
        image->Release();
        return false;
    }
    // The view goes out on the image's reference, so nothing is released after this point.
    cKXBuffer* view = image->GetOuter();
    const uint32_t code = ORBFormatCodeOf(view);
    if (mDisplayFormatCode != 0 && code != static_cast<uint32_t>(mDisplayFormatCode))
        view->ConvertFormat(code, static_cast<uint32_t>(mDisplayFormatCode));
    *out = view;
    return true;
}

// The key is used as given, so it must already name the info record, not the image. The four
// values lie at bytes 0, 2, 4 and 6, and *out is written only after the read has succeeded.
bool cORBDBSegmentSprite::GetImageInfo(cORBImageInfo* out, const cKXResKey* key)
{
    if (out == nullptr || key == nullptr)
        return false;
    cKXLockGuard guard(static_cast<cKXDBSegment*>(this));
    uint32_t size = 0;
    if (!ReadRecord(key, &size) || size < kORBSpriteInfoSize)
        return false;
    cORBImageInfo info;
    info.instance = key->instance;
    info.group = key->group;
    for (uint32_t i = 0; i < 4; ++i)
        info.values[i] = KXLoadLE16(mRecord.data() + 2 * i);
    *out = info;
    return true;
}
