/*
 * Turns picture files into pixel buffers and 16-bit buffers back into files. The three readers
 * share one path: cDecodedImage decodes the whole file, cNewBuffer makes and locks the target, and
 * the rows are converted and handed over only when no step has failed. WriteImage runs the other
 * way, from a locked buffer through a lookup table into a blue, green, red, 0 block that a codec
 * writes. Both component classes start with a use count of 0 and mirror their references in the
 * COM director's count. The cKXImavexAPI functions at the end only forward to the codecs.
 */
#include "codecs/image_file.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "codecs/bmp_codec.h"
#include "codecs/tga_codec.h"
#include "foundation/files/byte_order.h"
#include "foundation/com/com_director.h"
#include "foundation/com/unknown.h"
#include "graphics/display/display_system.h"
#include "platform/fs/file_system.h"

namespace {

// A file's first image, read whole through the codec that recognises it.
class cDecodedImage {
public:
    // Opens, recognises, describes, then decodes. The members are set only after the pixels have
    // been read, so a false return leaves the object as it was. The handle is closed before the
    // stream it was opened on, and both closings are reached whether or not decoding worked.
    bool Read(const char* name)
    {
        ImavexStream* stream = ImavexOpenFile(name, nullptr);
        if (stream == nullptr)
            return false;
        bool ok = false;
        ImavexHandle* handle = nullptr;
        if (ImavexIs(stream) != 0 && ImavexOpen(&handle, stream, name) != 0) {
            cImavexHeld<ImavexInfo> info(ImavexReadInfo(handle, 0));
            if (info.Get() != nullptr) {
                cImavexHeld<uint8_t> pixels(
                    ImavexAllocBytes(ImavexPixelBlockSize(info->width, info->height, info->depth)));
                // Rows are packed without padding: 10 pixels take 10 bytes at depth 8 and 40 bytes
                // at depth 32. The same stride must serve Row() later, hence mStride.
                const int32_t stride = info->width * static_cast<int32_t>(info->depth / 8);
                ok = pixels.Get() != nullptr && ImavexRead(handle, info.Get(), pixels.Get(), stride) != 0;
                if (ok) {
                    mStride = stride;
                    // Take() gives up the holder's ownership; without it the block would be freed
                    // twice, by the holder and by the member.
                    mInfo.reset(info.Take());
                    mPixels.reset(pixels.Take());
                }
            }
            ImavexClose(handle);
        }
        ImavexStreamClose(stream);
        return ok;
    }

    // These accessors dereference mInfo, which is null until Read has returned true.
    uint32_t Width() const { return static_cast<uint32_t>(mInfo->width); }
    uint32_t Height() const { return static_cast<uint32_t>(mInfo->height); }
    uint32_t Depth() const { return mInfo->depth; }
    // The offset is computed in 64 bits, since row times stride can exceed 32 bits for a large
    // picture.
    const uint8_t* Row(uint32_t y) const { return mPixels.get() + int64_t{y} * mStride; }
    const uint8_t* Palette() const { return mInfo->palette; }

private:
    // The blocks come from the image library's allocator, so they go back through ifree and not
    // through delete.
    struct cRelease {
        void operator()(void* p) const { ifree(p); }
    };
    std::unique_ptr<ImavexInfo, cRelease> mInfo;
    std::unique_ptr<uint8_t, cRelease> mPixels;
    int32_t mStride = 0;
};

// A buffer the caller receives only when everything worked.
class cNewBuffer {
public:
    cNewBuffer() = default;
    cNewBuffer(const cNewBuffer&) = delete;
    cNewBuffer& operator=(const cNewBuffer&) = delete;
    // Undoes just what was reached: unlocks if Lock succeeded, then drops the reference. This is
    // what lets the readers return early at any point.
    ~cNewBuffer()
    {
        if (mLocked)
            mBuffer->Unlock(kKXLockPixels);
        if (mBuffer != nullptr)
            mBuffer->Release();
    }
    // If Init fails after CreateBuffer succeeded, the buffer stays in mBuffer and the destructor
    // releases it. A null display makes this return false.
    bool Make(cKXDisplayInterface* display, uint32_t width, uint32_t height, cKXPixelFormat format, uint32_t memoryKind,
              uint8_t texture)
    {
        return display != nullptr && display->CreateBuffer(&mBuffer) && mBuffer != nullptr &&
               mBuffer->Init(width, height, format, nullptr, 0, memoryKind, texture);
    }
    // The assignment is intended: the result is returned and also remembered for the destructor
    // and Take. Make must have succeeded first, as mBuffer is not tested here.
    bool Lock() { return mLocked = mBuffer->Lock(kKXLockPixels); }
    uint8_t* Row(uint32_t y) const { return static_cast<uint8_t*>(mBuffer->GetBits()) + size_t{mBuffer->GetPitch()} * y; }
    cKXBuffer* Get() const { return mBuffer; }
    // Unlocks and hands the buffer (and its reference) to the caller.
    cKXBuffer* Take()
    {
        if (mLocked)
            mBuffer->Unlock(kKXLockPixels);
        mLocked = false;
        cKXBuffer* b = mBuffer;
        // Clearing the pointer keeps the destructor from releasing the reference that the caller
        // now owns.
        mBuffer = nullptr;
        return b;
    }

private:
    cKXBuffer* mBuffer = nullptr;
    bool mLocked = false;
};

// 8-bit channels to a 16-bit layout by three precomputed tables: the layouts
// pack each channel on its own, so a colour is the OR of its three parts.
struct cPackTables {
    uint16_t red[256], green[256], blue[256];

    // Packs each of the 256 values of a channel with the other two at 0. Fails when the buffer
    // offers no pack function, and Pack must not be used then, as the tables are not filled.
    bool Setup(cKXBuffer* buffer)
    {
        KXPackFunction pack = buffer->GetPackFunction();
        if (pack == nullptr)
            return false;
        for (int c = 0; c < 256; ++c) {
            const uint8_t v = static_cast<uint8_t>(c);
            pack(red[c], v, 0, 0);
            pack(green[c], 0, v, 0);
            pack(blue[c], 0, 0, v);
        }
        return true;
    }
    uint16_t Pack(uint8_t r, uint8_t g, uint8_t b) const { return red[r] | green[g] | blue[b]; }
};

// Every 16-bit pixel of a layout as the bytes blue, green, red, 0, made once
// per unpacking rule.
const uint32_t* UnpackTable(KXUnpackFunction unpack)
{
    // The lock covers both the lookup and the filling, so two threads cannot build the same table
    // at once. The returned pointer stays good after the lock is dropped: map entries do not move
    // when others are added, and a filled vector is not resized again.
    static std::mutex lock;
    static std::map<KXUnpackFunction, std::vector<uint32_t>> tables;
    std::lock_guard<std::mutex> guard(lock);
    std::vector<uint32_t>& table = tables[unpack];
    if (table.empty()) {
        table.resize(65536);
        for (uint32_t v = 0; v < 65536; ++v) {
            uint8_t r = 0, g = 0, b = 0;
            unpack(static_cast<uint16_t>(v), r, g, b);
            // Red 255, green 128, blue 0 gives 0x00FF8000, which KXStoreLE32 lays down as the
            // bytes 00 80 FF 00.
            table[v] = uint32_t{b} | (uint32_t{g} << 8) | (uint32_t{r} << 16);
        }
    }
    return table.data();
}

// The description WriteImage hands to the writers.
constexpr int32_t kDescriptionSize = 3468;

// The smallest power of two not below the larger dimension: 300 x 200 gives 512, and 256 x 256
// stays 256. The larger dimension must not exceed 2^31, or the shift would wrap to 0 and the loop
// would not end.
uint32_t PowerOfTwoSide(uint32_t width, uint32_t height)
{
    const uint32_t larger = std::max(width, height);
    uint32_t side = 1;
    while (side < larger)
        side <<= 1;
    return side;
}

// The square holds few enough pixels for a width x height picture.
bool SquareFits(uint32_t side, uint32_t width, uint32_t height)
{
    // For side 2048 (4194304 pixels), a 2000 x 200 picture passes with 16 * 400000 = 6400000,
    // while 2000 x 100 fails with 3200000. The products need 64 bits: 16 * 32768 * 32768 is
    // already 2^34.
    return side <= kKXImageFileFreeSquareSide ||
           uint64_t{side} * side <= uint64_t{kKXImageFileSquarePixelsPerPixel} * width * height;
}

// Called once for each reference taken on either component, and DropModuleLock once for each one
// given back, so the director's count includes the references to these objects.
void AddModuleLock() { GetAppCOMDirector()->AddRef(); }
void DropModuleLock() { GetAppCOMDirector()->DecRef(); }

}  // namespace

// ---- cKXImageFile ---------------------------------------------------------------

cKXImageFile::cKXImageFile() : mDisplay(KXGetDisplaySystem()) {}

// The display is kept without a reference, so it must outlive this object. With a null display the
// readers fail, but WriteImage still works because it does not use it.
cKXImageFile::cKXImageFile(cKXDisplayInterface* display) : mDisplay(display) {}

bool cKXImageFile::QueryInterface(KXIID iid, void** out)
{
    // A refused request returns before *out is written, so the caller's pointer keeps its old
    // value.
    if (out == nullptr || (iid != kKXIIDUnknown && iid != kKXIIDImageFile))
        return false;
    *out = iid == kKXIIDUnknown ? static_cast<void*>(static_cast<cKXInterface*>(this)) : static_cast<void*>(this);
    AddRef();
    return true;
}

uint32_t cKXImageFile::AddRef()
{
    AddModuleLock();
    return ++mUseCount;
}

uint32_t cKXImageFile::Release()
{
    // Without this test a count of 0 would wrap round and a module lock that was not taken would
    // be dropped. An object that was never referenced is therefore not deleted here.
    if (mUseCount == 0)
        return 0;
    DropModuleLock();
    // The count is copied because the object, and mUseCount with it, may be gone by the return.
    const uint32_t count = --mUseCount;
    if (count == 0)
        delete this;
    return count;
}

bool cKXImageFile::CreateImavexAPI(KXIID iid, void** out)
{
    cKXImavexAPI* api = new (std::nothrow) cKXImavexAPI();
    if (api == nullptr)
        return false;
    if (api->QueryInterface(iid, out))
        return true;
    // A refused object still has a count of 0, for which Release does nothing, so it is deleted
    // directly.
    delete api;
    return false;
}

bool cKXImageFile::ReadImage(const cWQStringInterface& name, cKXBuffer** out, uint32_t surfaceFlags,
                             uint32_t formatCode, uint32_t bitsPerPixel)
{
    if (out == nullptr)
        return false;
    *out = nullptr;
    cDecodedImage image;
    cNewBuffer buffer;
    // The tests run left to right and each relies on the ones before it: the image must be read
    // before its size is asked for, and the buffer made before it is queried. The buffer's real
    // depth is checked as well as the requested one, since the rows are written as 16-bit values.
    if (bitsPerPixel != 16 || !image.Read(cWQString(name).CStr()) ||
        !buffer.Make(mDisplay, image.Width(), image.Height(), cKXPixelFormat(formatCode, bitsPerPixel), surfaceFlags,
                     0) ||
        buffer.Get()->GetBitsPerPixel() != 16 || !buffer.Lock())
        return false;
    cPackTables tables;
    if (!tables.Setup(buffer.Get()))
        return false;
    const uint32_t width = image.Width();
    if (image.Depth() == 8) {
        uint16_t colours[256];
        for (int i = 0; i < 256; ++i) {
            // Palette entries are 4 bytes with blue first, so index 3 has its red at byte 14.
            // Packing the palette once leaves a single lookup per pixel.
            const uint8_t* p = image.Palette() + 4 * i;
            colours[i] = tables.Pack(p[2], p[1], p[0]);
        }
        for (uint32_t y = 0; y < image.Height(); ++y) {
            const uint8_t* in = image.Row(y);
            uint16_t* row = reinterpret_cast<uint16_t*>(buffer.Row(y));
            for (uint32_t x = 0; x < width; ++x)
                row[x] = colours[in[x]];
        }
    } else {
        for (uint32_t y = 0; y < image.Height(); ++y) {
            const uint8_t* in = image.Row(y);
            uint16_t* row = reinterpret_cast<uint16_t*>(buffer.Row(y));
            // Source pixels are 4 bytes, blue first; the fourth byte is not used here.
            for (uint32_t x = 0; x < width; ++x, in += 4)
                row[x] = tables.Pack(in[2], in[1], in[0]);
        }
    }
    *out = buffer.Take();
    return true;
}

bool cKXImageFile::ReadImage32(const cWQStringInterface& name, cKXBuffer** out, cKXRect* outRect)
{
    if (out == nullptr)
        return false;
    *out = nullptr;
    cDecodedImage image;
    if (!image.Read(cWQString(name).CStr()) || image.Depth() != 32)
        return false;
    const uint32_t side = PowerOfTwoSide(image.Width(), image.Height());
    cNewBuffer buffer;
    // The side limit is tested before anything is allocated, so an oversized square costs no
    // buffer.
    if (side > 32768 || !SquareFits(side, image.Width(), image.Height()) ||
        !buffer.Make(mDisplay, side, side, cKXPixelFormat(kKXImageFileFormat32, 32), 0, 1) || !buffer.Lock())
        return false;
    // The padding is cleared: callers look at the whole square.
    const size_t rowBytes = size_t{image.Width()} * 4;
    for (uint32_t y = 0; y < side; ++y) {
        uint8_t* row = buffer.Row(y);
        if (y < image.Height()) {
            // A 300 x 200 picture in a 512 square copies 1200 bytes a row and clears the other
            // 848; rows 200 to 511 are cleared whole.
            std::memcpy(row, image.Row(y), rowBytes);
            std::memset(row + rowBytes, 0, size_t{side} * 4 - rowBytes);
        } else {
            std::memset(row, 0, size_t{side} * 4);
        }
    }
    if (outRect != nullptr)
        *outRect = {0, 0, static_cast<int32_t>(image.Width()), static_cast<int32_t>(image.Height())};
    *out = buffer.Take();
    return true;
}

bool cKXImageFile::ReadImageWithAlpha(const cWQStringInterface& name, cKXBuffer** outColor, cKXBuffer** outAlpha)
{
    if (outColor == nullptr || outAlpha == nullptr)
        return false;
    *outColor = nullptr;
    *outAlpha = nullptr;
    cDecodedImage image;
    if (!image.Read(cWQString(name).CStr()) || image.Depth() != 32)
        return false;
    // Both buffers stay with their holders until all rows are split, so the caller gets the pair
    // or two null pointers.
    cNewBuffer colour;
    cNewBuffer alpha;
    const uint32_t width = image.Width();
    const uint32_t height = image.Height();
    if (!colour.Make(mDisplay, width, height, cKXPixelFormat(kKXPixelFormatDisplay16, 16), 0, 0) ||
        !alpha.Make(mDisplay, width, height, cKXPixelFormat(kKXImageFileAlphaFormat, 8), 0, 0) ||
        colour.Get()->GetBitsPerPixel() != 16 || !colour.Lock() || !alpha.Lock())
        return false;
    cPackTables tables;
    if (!tables.Setup(colour.Get()))
        return false;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* in = image.Row(y);
        uint16_t* c = reinterpret_cast<uint16_t*>(colour.Row(y));
        uint8_t* a = alpha.Row(y);
        // One source pixel feeds both targets: its first three bytes become the packed colour, its
        // fourth the alpha byte.
        for (uint32_t x = 0; x < width; ++x, in += 4) {
            c[x] = tables.Pack(in[2], in[1], in[0]);
            a[x] = in[3];
        }
    }
    *outColor = colour.Take();
    *outAlpha = alpha.Take();
    return true;
}

bool cKXImageFile::WriteImage(const cWQStringInterface& name, cKXBuffer* buffer, const cKXRect* rect)
{
    if (buffer == nullptr || rect == nullptr)
        return false;
    const cWQString text(name);
    const std::string& n = text.Std();
    int32_t codec = 0;
    // The text may stand anywhere in the name, and Targa is tried first: "a.tga.bmp" is written as
    // Targa. Mixed case such as ".Tga" matches neither test.
    if (n.find(".tga") != std::string::npos || n.find(".TGA") != std::string::npos)
        codec = kImavexCodecTga;
    else if (n.find(".bmp") != std::string::npos || n.find(".BMP") != std::string::npos)
        codec = kImavexCodecBmp;
    if (codec == 0)
        return false;
    // Only pixels inside the buffer are taken.
    cKXRect area;
    const cKXRect bounds{0, 0, static_cast<int32_t>(buffer->GetWidth()), static_cast<int32_t>(buffer->GetHeight())};
    // A rectangle from (-10, 0) to (50, 20) on a 40 x 40 buffer becomes (0, 0) to (40, 20), and
    // the file is then 40 pixels wide, not 60.
    if (!KXRectIntersect(area, *rect, bounds))
        return false;
    const int32_t width = area.Width();
    const int32_t height = area.Height();
    if (ImavexPixelBlockSize(width, height, 32) <= 0)
        return false;

    cImavexHeld<uint8_t> record(ImavexAllocBytes(kDescriptionSize));
    if (record.Get() == nullptr)
        return false;
    std::memset(record.Get(), 0, kDescriptionSize);
    // The description is built at the start of the larger zeroed block, whose full length goes
    // into the size field. record owns the memory; info only points into it and must not be freed.
    ImavexInfo* info = new (record.Get()) ImavexInfo{};
    info->tag = codec == kImavexCodecTga ? kImavexTagTgaSpace : kImavexTagBmpSpace;
    info->size = kDescriptionSize;
    info->version = 200;
    info->width = width;
    info->height = height;
    info->depth = 32;
    info->fileDepth = 32;
    info->headerKind = kBmpHeaderWindows;
    info->runLength = 1;
    info->hundred = 100;
    info->redBits = info->greenBits = info->blueBits = 8;

    cImavexHeld<uint8_t> pixels(ImavexAllocBytes(int64_t{width} * height * 4));
    bool filled = false;
    // The buffer is locked only while its pixels are copied out. The Unlock below is reached even
    // when the format is refused, and the file work needs no lock.
    if (pixels.Get() != nullptr && buffer->Lock(kKXLockPixels)) {
        KXUnpackFunction unpack = buffer->GetUnpackFunction();
        const uint8_t* bits = static_cast<const uint8_t*>(buffer->GetBits());
        if (buffer->GetBitsPerPixel() == 16 && unpack != nullptr && bits != nullptr) {
            const uint32_t* table = UnpackTable(unpack);
            const size_t pitch = buffer->GetPitch();
            for (int32_t y = 0; y < height; ++y) {
                // The row offset is in bytes, but left is added after the cast and so counts
                // 2-byte pixels: pitch 128, top 2, y 1 and left 5 start at byte 128 * 3 + 10 =
                // 394.
                const uint16_t* in = reinterpret_cast<const uint16_t*>(bits + pitch * (area.top + y)) + area.left;
                uint8_t* out = pixels.Get() + int64_t{y} * width * 4;
                for (int32_t x = 0; x < width; ++x, out += 4)
                    KXStoreLE32(out, table[in[x]]);
            }
            filled = true;
        }
        buffer->Unlock(kKXLockPixels);
    }
    bool written = false;
    // The file is opened only once the pixels are ready, so a failed conversion leaves an existing
    // file of that name alone.
    if (filled) {
        // The open and write calls below name no codec themselves, so the choice has to be made
        // before them.
        ImavexCodecByExtension(codec == kImavexCodecTga ? "TGA" : "BMP", nullptr);
        ImavexStream* stream = ImavexStreamOpenWrite(text.CStr());
        if (stream != nullptr) {
            ImavexHandle* handle = nullptr;
            if (ImavexWOpen(&handle, stream, text.CStr(), 1) != 0) {
                written = ImavexWrite(handle, info, pixels.Get(), width * 4) != 0;
                ImavexWClose(handle);
            }
            // The close stands first in the condition so that it runs even when writing failed;
            // the other way round, a false written would skip it and leave the stream open. A
            // failed close also counts as a failed write.
            written = ImavexStreamClose(stream) == 1 && written;
            // A file that could not be finished is not left behind as if it were one.
            if (!written)
                plat::DeleteFile(text.CStr());
        }
    }
    return written;
}

bool cKXImageFile::WriteBuffer(const cWQStringInterface& name, cKXBuffer* buffer)
{
    // The null test must come first because the rectangle is asked of the buffer itself.
    return buffer != nullptr && WriteImage(name, buffer, buffer->GetRectPtr());
}

cKXInterface* CreateImageFileObject()
{
    // Gives null when memory runs out. The caller takes the first reference, by QueryInterface or
    // AddRef.
    return new (std::nothrow) cKXImageFile();
}

// ---- cKXImavexAPI ----------------------------------------------------------------

bool cKXImavexAPI::QueryInterface(KXIID iid, void** out)
{
    if (out == nullptr || (iid != kKXIIDUnknown && iid != kKXIIDImavexAPI))
        return false;
    *out = iid == kKXIIDUnknown ? static_cast<void*>(static_cast<cKXInterface*>(this)) : static_cast<void*>(this);
    AddRef();
    return true;
}

uint32_t cKXImavexAPI::AddRef()
{
    AddModuleLock();
    return ++mUseCount;
}

uint32_t cKXImavexAPI::Release()
{
    // The same rule as in cKXImageFile: a count of 0 is left alone, and the object deletes itself
    // when its last reference goes.
    if (mUseCount == 0)
        return 0;
    DropModuleLock();
    const uint32_t count = --mUseCount;
    if (count == 0)
        delete this;
    return count;
}

// The leading :: is essential in these forwarders: without it the member of the same name would
// call itself without end. They go straight to the BMP functions, whichever codec is current.
ImavexAboutRecord* cKXImavexAPI::BmpAbout() { return ::BmpAbout(); }
int32_t cKXImavexAPI::BmpIs(ImavexStream* s) { return ::BmpIs(s); }
int32_t cKXImavexAPI::BmpOpen(ImavexHandle** h, ImavexStream* s, const char* n) { return ::BmpOpen(h, s, n); }
ImavexInfo* cKXImavexAPI::BmpReadInfo(ImavexHandle* h, int32_t i) { return ::BmpReadInfo(h, i); }
int32_t cKXImavexAPI::BmpRead(ImavexHandle* h, ImavexInfo* i, uint8_t* p, int32_t s) { return ::BmpRead(h, i, p, s); }
int32_t cKXImavexAPI::BmpWrite(ImavexHandle* h, ImavexInfo* i, const uint8_t* p, int32_t s)
{
    return ::BmpWrite(h, i, p, s);
}
// The Targa forwarders follow the same pattern and add no checks of their own; arguments and
// results pass through unchanged.
ImavexAboutRecord* cKXImavexAPI::TgaAbout() { return ::TgaAbout(); }
int32_t cKXImavexAPI::TgaIs(ImavexStream* s) { return ::TgaIs(s); }
int32_t cKXImavexAPI::TgaOpen(ImavexHandle** h, ImavexStream* s, const char* n) { return ::TgaOpen(h, s, n); }
ImavexInfo* cKXImavexAPI::TgaReadInfo(ImavexHandle* h, int32_t i) { return ::TgaReadInfo(h, i); }
int32_t cKXImavexAPI::TgaRead(ImavexHandle* h, ImavexInfo* i, uint8_t* p, int32_t s) { return ::TgaRead(h, i, p, s); }
int32_t cKXImavexAPI::TgaWrite(ImavexHandle* h, ImavexInfo* i, const uint8_t* p, int32_t s)
{
    return ::TgaWrite(h, i, p, s);
}
