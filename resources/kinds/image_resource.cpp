/*
 * Loads an image record into the one pixel buffer the resource owns, and stores that buffer again.
 * Read looks at the first eight bytes to choose a form, and the chosen helper continues at the
 * next unread byte, so the order of reads across the two matters. Each helper checks sizes against
 * the record and a cap before it shuts the buffer down and initialises it anew. A record refused
 * by those checks therefore leaves the old pixels in place, while a later failure returns false
 * with the buffer already remade. Pixels are touched only under a scoped lock, whose pointer is
 * null when locking fails.
 */
#include "resources/kinds/image_resource.h"

#include <cstring>
#include <new>
#include <vector>

#include "foundation/files/byte_order.h"
#include "foundation/com/com_director.h"
#include "foundation/com/com_library.h"
#include "foundation/compression/lz_codec.h"
#include "resources/store/db_record.h"

namespace {

// Whether the record still holds n bytes: checked before anything is
// allocated for them.
bool Holds(cKXDBRecord* record, uint64_t n)
{
    // n is wider than the record's own 32-bit count, so a need past 4 GiB is refused instead of
    // being cut down.
    uint32_t left = 0;
    return record->GetBytesLeft(&left) && n <= left;
}

// Moves past n bytes the caller has checked the record holds.
bool Skip(cKXDBRecord* record, uint64_t n) { return n == 0 || record->Seek(static_cast<uint32_t>(n)); }

// Holds a buffer locked with one set of flags for one scope.
class cLocked {
public:
    // The result of Lock is remembered so that the destructor unlocks only what was really locked,
    // with the same flags.
    cLocked(cKXBuffer* buffer, uint32_t flags) : mBuffer(buffer), mFlags(flags), mLocked(buffer->Lock(flags)) {}
    ~cLocked()
    {
        if (mLocked)
            mBuffer->Unlock(mFlags);
    }
    // A copy would unlock the buffer a second time.
    cLocked(const cLocked&) = delete;
    cLocked& operator=(const cLocked&) = delete;
    // The pixels, or null when the lock failed or gave none.
    uint8_t* Bits() const { return mLocked ? static_cast<uint8_t*>(mBuffer->GetBits()) : nullptr; }

private:
    // No reference is taken: the resource's own one must keep the buffer alive for the scope.
    cKXBuffer* mBuffer;
    uint32_t mFlags;
    bool mLocked;
};

// The largest pixel area a record may describe; larger ones are refused
// before a buffer is made for them.
constexpr uint64_t kMaxPixelBytes = 0x10000000;

// Copies height rows of rowBytes from contiguous rows into pitched ones.
void CopyRows(uint8_t* to, uint32_t pitch, const uint8_t* from, size_t rowBytes, uint32_t height)
{
    // Bytes between rowBytes and pitch are left as they are.
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(to + size_t{y} * pitch, from + size_t{y} * rowBytes, rowBytes);
}

}  // namespace

cKXImageResource::cKXImageResource()
{
    // Without a library or a buffer class mBuffer stays null, and Read and Write then answer false
    // until SetBuffer supplies one.
    cKXCOMLibrary* library = KXGetCOMLibrary();
    void* p = nullptr;
    if (library != nullptr && library->GetClassObject(kKXCLSIDBuffer, kKXIIDBuffer, &p))
        mBuffer = static_cast<cKXBuffer*>(p);
}

cKXImageResource::~cKXImageResource()
{
    if (mBuffer != nullptr)
        mBuffer->Release();
}

bool cKXImageResource::QueryInterface(KXIID iid, void** out)
{
    if (out == nullptr)
        return false;
    // An id the buffer answers never reaches this object. The caller then holds a reference on the
    // buffer, not on this resource.
    if (mBuffer != nullptr && mBuffer->QueryInterface(iid, out))
        return true;
    if (iid == kKXIIDImageResource) {
        *out = static_cast<cKXImageResourceInterface*>(this);
        AddRef();
        return true;
    }
    return cKXResource::QueryInterface(iid, out);
}

bool cKXImageResource::SetBuffer(cKXBuffer* buffer)
{
    // The new buffer is referenced before the old one is released, so passing the buffer already
    // held cannot destroy it in between.
    if (buffer != nullptr)
        buffer->AddRef();
    if (mBuffer != nullptr)
        mBuffer->Release();
    mBuffer = buffer;
    return true;
}

// A null out is caught in QueryBuffer.
bool cKXImageResource::GetBuffer(cKXBuffer** out) { return QueryBuffer(kKXIIDBuffer, reinterpret_cast<void**>(out)); }

bool cKXImageResource::QueryBuffer(KXIID iid, void** out)
{
    return mBuffer != nullptr && out != nullptr && mBuffer->QueryInterface(iid, out);
}

bool cKXImageResource::Read(cKXDBRecord* record, const cKXPixelFormat* format, uint32_t surfaceFlags)
{
    if (record == nullptr || mBuffer == nullptr)
        return false;
    // Eight bytes are the form word and the word behind it, or the first eight of a BMP's fourteen
    // header bytes.
    uint8_t head[8];
    if (!record->Read(head, sizeof head))
        return false;
    // Only the BMP and pixel-words forms use this; ReadRaw takes its format from the record.
    const cKXPixelFormat wanted = format != nullptr ? *format : cKXPixelFormat(kKXPixelFormatDisplay16);
    if (head[0] == 'B' && head[1] == 'M') {
        uint8_t rest[kKXBmpFileHeaderSize - sizeof head];
        try {
            // rest holds file header bytes 8 to 13, so rest + 2 is byte 10, the offset of the
            // pixels.
            return record->Read(rest, sizeof rest) && ReadBmp(record, KXLoadLE32(rest + 2), wanted, surfaceFlags);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    // None of the three form words starts with the bytes 'B' 'M', so testing for BMP first hides
    // none of them.
    const uint32_t form = KXLoadLE32(head);
    const uint32_t second = KXLoadLE32(head + 4);
    // Scratch blocks are as large as the record's data: one that cannot be
    // had is a failed read, not an exception for the caller.
    try {
        switch (form) {
        case kKXImageFormRaw:
            return ReadRaw(record, second, false, surfaceFlags);
        case kKXImageFormCompressed:
            return ReadRaw(record, second, true, surfaceFlags);
        case kKXImageFormPixelWords:
            return ReadPixelWords(record, second, wanted, surfaceFlags);
        }
    } catch (const std::bad_alloc&) {
    }
    return false;
}

// n is the byte count stored in the record. For raw data it may exceed the pixels needed; for
// compressed data it covers a four-byte length word and the stream.
bool cKXImageResource::ReadRaw(cKXDBRecord* record, uint32_t n, bool compressed, uint32_t surfaceFlags)
{
    uint32_t width = 0, height = 0;
    uint8_t codeBytes[4];
    if (!record->ReadU32(&width) || !record->ReadU32(&height) || !record->Read(codeBytes, 4))
        return false;
    const uint32_t code = KXLoadLE32(codeBytes);
    // Rows of whole bytes only: a 4-bit or unknown code describes none.
    const uint32_t bytesPerPixel = GetPixelFormatBitsPerPixel(code) / 8;
    const uint64_t rowBytes = uint64_t{width} * bytesPerPixel;
    const uint64_t need = rowBytes * height;
    if (bytesPerPixel == 0 || need == 0 || need > kMaxPixelBytes || !Holds(record, n))
        return false;
    // A stream can give only so much for its length: a larger image is not
    // made for it.
    if (compressed ? n < 4 || need > WQLZMostDecodedSize(n - 4) : n < need)
        return false;
    // The size checks come before this point because Shutdown gives up the previous picture.
    mBuffer->Shutdown();
    if (!mBuffer->Init(width, height, cKXPixelFormat(code), nullptr, 0, surfaceFlags, 0))
        return false;
    bool ok = false;
    {
        // The lock ends with this block, so the buffer is unlocked before ConvertFormat runs on
        // it.
        cLocked lock(mBuffer, kKXLockPixels);
        uint8_t* bits = lock.Bits();
        if (bits == nullptr)
            return false;
        const uint32_t pitch = mBuffer->GetPitch();
        // When the pitch has no padding the data can go straight into the pixels. A 16-bit image 3
        // pixels wide has 6 bytes a row; with a pitch of 8 it must pass through a scratch block
        // and CopyRows.
        const bool contiguous = pitch == rowBytes;
        if (!compressed) {
            if (contiguous) {
                // Only need bytes are read here; surplus bytes of the n stay unread.
                ok = record->Read(bits, static_cast<uint32_t>(need));
            } else {
                std::vector<uint8_t> scratch(n);
                ok = record->Read(scratch.data(), n);
                if (ok)
                    CopyRows(bits, pitch, scratch.data(), rowBytes, height);
            }
        } else {
            std::vector<uint8_t> block(n);
            if (record->Read(block.data(), n)) {
                // The block opens with its own length word, which is stepped over because n
                // already gives the size. n was checked to be at least 4, so n - 4 cannot wrap.
                const uint8_t* stream = block.data() + 4;
                if (contiguous) {
                    // The stream must yield exactly the expected size; a short result counts as a
                    // failed read.
                    ok = WQLZDecompress(stream, n - 4, nullptr, bits, static_cast<uint32_t>(need)) == need;
                } else {
                    std::vector<uint8_t> rows(need);
                    ok = WQLZDecompress(stream, n - 4, nullptr, rows.data(), static_cast<uint32_t>(need)) == need;
                    if (ok)
                        CopyRows(bits, pitch, rows.data(), rowBytes, height);
                }
            }
        }
    }
    if (!ok)
        return false;
    // Code 4 is the display's own layout, which the buffer already has.
    const bool converted = code == kKXPixelFormatDisplay16 || mBuffer->ConvertFormat(code, 1);
    // This is set even when the conversion failed, and the result still reports the failure.
    mBuffer->SetRestoreMode(2);
    return converted;
}

// The width was the second word Read took, so only the height is still to come.
bool cKXImageResource::ReadPixelWords(cKXDBRecord* record, uint32_t width, const cKXPixelFormat& format,
                                      uint32_t surfaceFlags)
{
    uint32_t height = 0;
    if (!record->ReadU32(&height))
        return false;
    // Each stored pixel takes four bytes whatever the depth of the buffer.
    const uint64_t count = uint64_t{width} * height;
    if (count == 0 || count * 4 > kMaxPixelBytes || !Holds(record, count * 4))
        return false;
    mBuffer->Shutdown();
    if (!mBuffer->Init(width, height, format, nullptr, 0, surfaceFlags, 0))
        return false;
    cLocked lock(mBuffer, kKXLockCompare);
    uint8_t* bits = lock.Bits();
    if (bits == nullptr)
        return false;
    std::vector<uint32_t> words(count);
    if (!record->ReadU32Array(words.data(), static_cast<uint32_t>(count)))
        return false;
    const uint32_t pitch = mBuffer->GetPitch();
    const uint32_t depth = mBuffer->GetBitsPerPixel();
    // Each word is handed on as a finished pixel value, with no colour conversion here. In an
    // image 3 wide, pixel x 1, y 2 is word 2 * 3 + 1 = 7.
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            KXSetPixelAt(bits, pitch, depth, x, y, words[size_t{y} * width + x]);
    mBuffer->SetRestoreMode(2);
    return true;
}

// Checks the headers, works out where table and pixels lie, remakes the buffer, then runs one loop
// chosen by source and target depth. The pairs handled are 4 to 16, 8 to 8, 8 to 16, 24 to 16, and
// 24 to 24 or 32 bits.
bool cKXImageResource::ReadBmp(cKXDBRecord* record, uint32_t dataOffset, const cKXPixelFormat& format,
                               uint32_t surfaceFlags)
{
    uint8_t info[kKXBmpInfoHeaderSize];
    if (!record->Read(info, sizeof info))
        return false;
    const uint32_t headerSize = KXLoadLE32(info);
    const int32_t width = KXLoadLE32Signed(info + 4);
    const int32_t height = KXLoadLE32Signed(info + 8);
    const uint32_t sourceBits = KXLoadLE16(info + 14);
    const uint32_t compression = KXLoadLE32(info + 16);
    const uint32_t colorsUsed = KXLoadLE32(info + 32);
    // Later, larger headers only add fields this reader does not use.
    if (headerSize < kKXBmpInfoHeaderSize || headerSize > kKXBmpLargestInfoHeaderSize)
        return false;
    if (compression != 0 || (sourceBits != 4 && sourceBits != 8 && sourceBits != 24))
        return false;
    // Bottom-up rows only: a negative (top-down) or empty size is refused.
    if (width <= 0 || height <= 0)
        return false;
    // A count of 0 means the full table for the depth. It stays 0 for 24-bit pixels, whose
    // optional table is skipped by way of the pixel offset.
    uint32_t colors = 0;
    if (sourceBits == 4)
        colors = colorsUsed != 0 ? colorsUsed : 16;
    else if (sourceBits == 8)
        colors = colorsUsed != 0 ? colorsUsed : 256;
    // This limit keeps the later read inside the 1024-byte table and the index inside palette.
    if (colors > 256)
        return false;
    // Bits are rounded up to bytes, then to a multiple of 4: 5 pixels of 4 bits are 20 bits, 3
    // bytes, stored as 4; 5 pixels of 24 bits are 15 bytes, stored as 16.
    const uint64_t rowSize = ((uint64_t{sourceBits} * uint32_t(width) + 7) / 8 + 3) & ~uint64_t{3};
    const uint64_t dataSize = rowSize * uint32_t(height);
    // The pixels start where the file header says, as every BMP reader
    // takes them (a table of colours used may stand before 24-bit pixels);
    // an offset of 0 puts them right behind the colour table.
    const uint64_t tableAt = kKXBmpFileHeaderSize + uint64_t{headerSize};
    // With a 40-byte header and 256 colours the table runs from 54 to 1078.
    const uint64_t tableEnd = tableAt + uint64_t{colors} * 4;
    const uint64_t pixelsAt = dataOffset != 0 ? dataOffset : tableEnd;
    // An offset that points into the headers or the table is refused, which also keeps pixelsAt -
    // tableEnd from wrapping below.
    if (pixelsAt < tableEnd)
        return false;
    // These 54 bytes are already consumed, so what must remain is counted from there. The sum
    // includes the rest of the header, the table and any gap before the pixels.
    const uint64_t read = kKXBmpFileHeaderSize + kKXBmpInfoHeaderSize;
    if (dataSize > kMaxPixelBytes || !Holds(record, pixelsAt - read + dataSize))
        return false;
    mBuffer->Shutdown();
    if (!mBuffer->Init(uint32_t(width), uint32_t(height), format, nullptr, 0, surfaceFlags, 0))
        return false;
    cLocked lock(mBuffer, kKXLockCompare);
    uint8_t* bits = lock.Bits();
    if (bits == nullptr)
        return false;
    // Zeros stand in for entries beyond the colours given, so a 16-bit target shows an index past
    // the table as the zero palette entry.
    uint8_t table[256 * 4] = {};
    std::vector<uint8_t> data(dataSize);
    // The order follows the file: the rest of a larger header, the table, the gap, then the
    // pixels.
    if (!Skip(record, tableAt - read) || !record->Read(table, colors * 4) || !Skip(record, pixelsAt - tableEnd) ||
        !record->Read(data.data(), static_cast<uint32_t>(dataSize)))
        return false;

    const uint32_t w = uint32_t(width), h = uint32_t(height);
    const uint32_t pitch = mBuffer->GetPitch();
    const uint32_t targetBits = mBuffer->GetBitsPerPixel();
    // Source row r (bottom first) goes to buffer row h - 1 - r.
    auto source = [&](uint32_t y) { return data.data() + size_t(h - 1 - y) * rowSize; };
    auto target = [&](uint32_t y) { return bits + size_t{y} * pitch; };
    // pack is set only for a 16-bit target, so each later test of pack also tests that depth.
    KXPackFunction pack = targetBits == 16 ? mBuffer->GetPackFunction() : nullptr;
    uint16_t palette[256] = {};
    // The table is packed once rather than once per pixel. Its entries are stored blue, green, red
    // and a spare byte, while pack takes red first.
    if (pack != nullptr && sourceBits != 24)
        for (uint32_t i = 0; i < colors; ++i)
            pack(palette[i], table[4 * i + 2], table[4 * i + 1], table[4 * i]);

    if (sourceBits == 4 && pack != nullptr) {
        for (uint32_t y = 0; y < h; ++y) {
            const uint8_t* s = source(y);
            uint8_t* t = target(y);
            for (uint32_t x = 0; x < w; ++x) {
                // The high half of a byte is the left pixel: 0x3A gives index 3, then 10.
                const uint8_t index = x % 2 == 0 ? s[x / 2] >> 4 : s[x / 2] & 0x0F;
                KXStoreLE16(t + 2 * x, palette[index]);
            }
        }
    } else if (sourceBits == 8 && targetBits == 8) {
        // The indices are copied unchanged and the colour table goes unused. Copying w bytes, not
        // rowSize, leaves out the file's row padding.
        for (uint32_t y = 0; y < h; ++y)
            std::memcpy(target(y), source(y), w);
    } else if (sourceBits == 8 && pack != nullptr) {
        for (uint32_t y = 0; y < h; ++y) {
            const uint8_t* s = source(y);
            uint8_t* t = target(y);
            for (uint32_t x = 0; x < w; ++x)
                KXStoreLE16(t + 2 * x, palette[s[x]]);
        }
    } else if (sourceBits == 24 && pack != nullptr) {
        for (uint32_t y = 0; y < h; ++y) {
            const uint8_t* s = source(y);
            uint8_t* t = target(y);
            for (uint32_t x = 0; x < w; ++x) {
                uint16_t p = 0;
                // File pixels are blue, green, red, so the bytes are passed in reverse.
                pack(p, s[3 * x + 2], s[3 * x + 1], s[3 * x]);
                KXStoreLE16(t + 2 * x, p);
            }
        }
    } else if (sourceBits == 24 && (targetBits == 24 || targetBits == 32)) {
        // The bytes keep their blue, green, red order, and a 32-bit target gets 0xFF as its fourth
        // byte.
        const uint32_t step = targetBits / 8;
        for (uint32_t y = 0; y < h; ++y) {
            const uint8_t* s = source(y);
            uint8_t* t = target(y);
            for (uint32_t x = 0; x < w; ++x) {
                std::memcpy(t + step * x, s + 3 * x, 3);
                if (step == 4)
                    t[4 * x + 3] = 0xFF;
            }
        }
    } else {
        // Other pairs, such as 4 bits to 8 or 8 bits to 32, end here after the buffer has been
        // remade.
        return false;
    }
    return true;
}

bool cKXImageResource::Write(cKXDBRecord* record, uint32_t form)
{
    if (record == nullptr || mBuffer == nullptr)
        return false;
    // Scratch memory that cannot be had is a failed write, as in Read; an unknown form also ends
    // in false with nothing written.
    try {
        if (form == kKXImageFormCompressed)
            return WriteCompressed(record);
        if (form == kKXImageFormBMP24)
            return WriteBmp24(record);
    } catch (const std::bad_alloc&) {
    }
    return false;
}

bool cKXImageResource::WriteCompressed(cKXDBRecord* record)
{
    cLocked lock(mBuffer, kKXLockPixels);
    const uint8_t* bits = lock.Bits();
    if (bits == nullptr)
        return false;
    const uint32_t w = mBuffer->GetWidth(), h = mBuffer->GetHeight();
    const uint32_t b = mBuffer->GetBytesPerPixel();
    const uint32_t pitch = mBuffer->GetPitch();
    // The format is fetched for its code, which is stored so that ReadRaw can remake the same kind
    // of buffer.
    cKXPixelFormat format;
    mBuffer->GetPixelFormatOut(&format);
    const uint64_t rowBytes = uint64_t{w} * b;
    const uint64_t n = rowBytes * h;
    if (n == 0 || n > kWQLZMaxSize)
        return false;
    std::vector<uint8_t> rows;
    const uint8_t* pixels = bits;
    // The stream holds rows without padding, so pitched rows are first closed up; otherwise the
    // buffer's own pixels are compressed in place.
    if (pitch != rowBytes) {
        rows.resize(n);
        for (uint32_t y = 0; y < h; ++y)
            std::memcpy(rows.data() + y * rowBytes, bits + size_t{y} * pitch, rowBytes);
        pixels = rows.data();
    }
    // The codec is not told how much room it has, so the block allows for output larger than the
    // input: 9000 bytes get 10000 + 1000, plus 4 for the length word.
    std::vector<uint8_t> block(n * 10 / 9 + 1000 + 4);
    const uint32_t options = 1;
    const int32_t length = WQLZCompress(pixels, static_cast<int32_t>(n), block.data() + 4, &options);
    if (length <= 0)
        return false;
    // The length word counts itself: a stream of 100 bytes is stored as 104, both here and as the
    // record's n.
    const uint32_t blockSize = static_cast<uint32_t>(length) + 4;
    KXStoreLE32(block.data(), blockSize);
    uint8_t code[4];
    KXStoreLE32(code, format.code);
    // The fields go out in the order Read and ReadRaw take them, and the chain stops at the first
    // write that fails.
    return record->WriteU32(kKXImageFormCompressed) && record->WriteU32(blockSize) && record->WriteU32(w) &&
           record->WriteU32(h) && record->Write(code, 4) && record->Write(block.data(), blockSize);
}

bool cKXImageResource::WriteBmp24(cKXDBRecord* record)
{
    // The loop below loads two bytes for each pixel, so other depths are refused.
    if (mBuffer->GetBitsPerPixel() != 16)
        return false;
    cLocked lock(mBuffer, kKXLockPixels);
    const uint8_t* bits = lock.Bits();
    KXUnpackFunction unpack = mBuffer->GetUnpackFunction();
    if (bits == nullptr || unpack == nullptr)
        return false;
    const uint32_t w = mBuffer->GetWidth(), h = mBuffer->GetHeight();
    const uint32_t pitch = mBuffer->GetPitch();
    // Rows are padded to 4 bytes: 5 pixels take 15 bytes and are stored as 16.
    const uint64_t rowSize = (uint64_t{w} * 3 + 3) & ~uint64_t{3};
    const uint64_t imageSize = rowSize * h;
    // The cap also lets the size, with the headers added, fit the 32-bit fields.
    if (imageSize > kMaxPixelBytes)
        return false;
    const uint32_t headers = kKXBmpFileHeaderSize + kKXBmpInfoHeaderSize;
    uint8_t fileHeader[kKXBmpFileHeaderSize] = {'B', 'M'};
    KXStoreLE32(fileHeader + 2, static_cast<uint32_t>(imageSize) + headers);
    // The pixels follow the headers directly at 54, as there is no colour table.
    KXStoreLE32(fileHeader + 10, headers);
    uint8_t info[kKXBmpInfoHeaderSize] = {};
    KXStoreLE32(info, kKXBmpInfoHeaderSize);
    KXStoreLE32(info + 4, w);
    KXStoreLE32(info + 8, h);
    // One plane of 24 bits. Fields not set stay zero, which for the compression field means plain
    // pixels.
    KXStoreLE16(info + 12, 1);
    KXStoreLE16(info + 14, 24);
    KXStoreLE32(info + 20, static_cast<uint32_t>(imageSize));
    // Row padding is written as zeros.
    std::vector<uint8_t> rows(imageSize, 0);
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* s = bits + size_t{y} * pitch;
        // BMP rows run bottom-up, so buffer row 0 becomes the last row in the file.
        uint8_t* t = rows.data() + size_t(h - 1 - y) * rowSize;
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t r = 0, g = 0, b = 0;
            unpack(KXLoadLE16(s + 2 * x), r, g, b);
            t[3 * x] = b;
            t[3 * x + 1] = g;
            t[3 * x + 2] = r;
        }
    }
    return record->Write(fileHeader, sizeof fileHeader) && record->Write(info, sizeof info) &&
           record->Write(rows.data(), static_cast<uint32_t>(imageSize));
}
