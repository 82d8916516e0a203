/*
 * Loads pictures into buffers and saves buffers as pictures, for resources, image files, open
 * records and bitmaps held in a module. The direct loads meet in LoadFrom, which reads a fresh
 * image resource from a record and hands out its buffer; the direct saves meet in SaveImageRecord,
 * which goes the other way. A module bitmap first becomes an in-memory record with a file header,
 * so the same reading path serves it. The loader's pixel format, load flag and save-format stack
 * are shared state that later calls pick up, except where a call brings its own format or flag.
 */
#include "resources/kinds/image_buffer_loader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/files/byte_order.h"
#include "platform/modules/modules.h"
#include "resources/store/db_segment_directory.h"
#include "resources/kinds/image_resource.h"

namespace {

// Holds a new image resource with one reference.
class cNewImage {
public:
    // The allocation does not throw, so the holder may be empty; callers test it before they use
    // ->.
    cNewImage() : mImage(new (std::nothrow) cKXImageResource)
    {
        if (mImage != nullptr)
            mImage->AddRef();
    }
    ~cNewImage()
    {
        if (mImage != nullptr)
            mImage->Release();
    }
    // A copy would release the same single reference twice.
    cNewImage(const cNewImage&) = delete;
    cNewImage& operator=(const cNewImage&) = delete;
    cKXImageResource* operator->() const { return mImage; }
    explicit operator bool() const { return mImage != nullptr; }

private:
    cKXImageResource* mImage;
};

// The image part of a resource of the picture type, with one reference.
cKXImageResourceInterface* ImageOf(cKXResource* resource)
{
    // Null for a null resource, another type or a failed query; otherwise the caller must Release
    // the result.
    cKXImageResourceInterface* image = nullptr;
    if (resource == nullptr || *resource->GetType() != kORBResTypeBuffer ||
        !KXQuery(resource, kKXIIDImageResource, &image))
        return nullptr;
    return image;
}

constexpr uint32_t kMemoryKindFlag = 2;

}  // namespace

// ---- Module bitmaps ----

uint32_t KXBitmapPixelOffset(const uint8_t* bitmap, uint32_t size)
{
    // Sums are kept in 64 bits because the header's fields can claim sizes that would wrap 32
    // bits; each result is then cut to the file's size.
    const uint64_t fileSize = uint64_t{size} + kKXBmpFileHeaderSize;
    // Without a readable header size, the plain 14 + 40 = 54 bytes are assumed, or the whole file
    // if that is shorter.
    if (bitmap == nullptr || size < 4)
        return static_cast<uint32_t>(std::min<uint64_t>(fileSize, kKXBmpFileHeaderSize + kKXBmpInfoHeaderSize));
    const uint32_t headerSize = KXLoadLE32(bitmap);
    uint64_t table = 0;
    if (headerSize == 12 && size >= 12) {
        // The old header: three-byte entries, always the full table.
        const uint32_t bits = KXLoadLE16(bitmap + 10);
        // At 8 bits this is 256 entries of 3 bytes, so the pixels start at 14 + 12 + 768 = 794.
        if (bits <= 8)
            table = (uint64_t{1} << bits) * 3;
    } else if (headerSize >= 40 && size >= 36) {
        // The last field read here ends at byte 36, hence the size test; a shorter resource counts
        // as having no table.
        const uint32_t bits = KXLoadLE16(bitmap + 14);
        const uint32_t compression = KXLoadLE32(bitmap + 16);
        const uint32_t used = KXLoadLE32(bitmap + 32);
        // A colour count of 0 means the full table up to 8 bits: 256 entries of 4 bytes give 14 +
        // 40 + 1024 = 1078. Above 8 bits only a stated count adds a table.
        if (bits <= 8)
            table = uint64_t{used != 0 ? used : (1u << bits)} * 4;
        else
            table = uint64_t{used} * 4;
        // Bit masks follow a 40-byte header; larger headers hold them.
        if (headerSize == 40 && (compression == 3 || compression == 6))
            table += compression == 3 ? 12 : 16;
    }
    return static_cast<uint32_t>(std::min<uint64_t>(fileSize, kKXBmpFileHeaderSize + uint64_t{headerSize} + table));
}

bool cKXModuleBitmapRecord::ReadBitmap(uintptr_t module, uint32_t id)
{
    plat::ModuleResource resource;
    // The size limit keeps the total with the file header within 32 bits, and a record that holds
    // data refuses a second bitmap.
    if (mHasData || !plat::FindModuleResource(module, plat::kResourceTypeBitmap, id & 0xFFFF, &resource) ||
        resource.size == 0 || resource.size > UINT32_MAX - kKXBmpFileHeaderSize)
        return false;
    const uint32_t total = resource.size + kKXBmpFileHeaderSize;
    // Zero filling also sets the header's reserved bytes 6 to 9, which nothing below writes.
    mData.assign(total, 0);
    mData[0] = 'B';
    mData[1] = 'M';
    KXStoreLE32(mData.data() + 2, total);
    KXStoreLE32(mData.data() + 10, KXBitmapPixelOffset(resource.data, resource.size));
    std::memcpy(mData.data() + kKXBmpFileHeaderSize, resource.data, resource.size);
    mHasData = true;
    mPosition = 0;
    return true;
}

bool cKXModuleBitmapRecord::GetSize(uint32_t* out)
{
    if (!mHasData || out == nullptr)
        return false;
    *out = static_cast<uint32_t>(mData.size());
    return true;
}

bool cKXModuleBitmapRecord::Read(void* buffer, uint32_t size)
{
    // The position is compared first because Seek may have moved it past the end, where the
    // subtraction would wrap.
    if (!mHasData || mPosition > mData.size() || size > mData.size() - mPosition)
        return false;
    if (size != 0)
        std::memcpy(buffer, mData.data() + mPosition, size);
    mPosition += size;
    return true;
}

bool cKXModuleBitmapRecord::Seek(uint32_t count)
{
    if (!mHasData)
        return false;
    // The 64-bit position takes 32-bit steps, so skipping far past the end does not wrap back into
    // the data.
    mPosition += count;
    return true;
}

bool cKXModuleBitmapRecord::GetBytesLeft(uint32_t* out)
{
    if (!mHasData || out == nullptr)
        return false;
    *out = mPosition < mData.size() ? static_cast<uint32_t>(mData.size() - mPosition) : 0;
    return true;
}

// ---- Loader ----

bool cKXImageBufferLoader::QueryInterface(KXIID iid, void** out)
{
    if (out == nullptr)
        return false;
    // The cast matters: this interface is a second base, so its pointer differs from the loader's
    // own. The caller gets a reference with it.
    if (iid == kORBIIDBufferLoader) {
        *out = static_cast<cORBBufferLoaderInterface*>(this);
        AddRef();
        return true;
    }
    return cKXResourceLoader::QueryInterface(iid, out);
}

bool cKXImageBufferLoader::CreateResourceObject(uint32_t type, KXIID iid, void** out)
{
    if (type != kORBResTypeBuffer || out == nullptr)
        return false;
    // The holder drops its own reference on return, so the caller keeps the image through the one
    // the query gives.
    cNewImage image;
    return image && image->QueryInterface(iid, out);
}

bool cKXImageBufferLoader::DoReadResource(cKXResource* resource, cKXDBRecord* record)
{
    cKXImageResourceInterface* image = ImageOf(resource);
    if (image == nullptr)
        return false;
    // The result is kept in a local so that the reference from ImageOf is released on success and
    // failure alike.
    const bool ok = image->Read(record, &mPixelFormat, mLoadFlag);
    image->Release();
    return ok;
}

bool cKXImageBufferLoader::DoWriteResource(cKXResource* resource, cKXDBRecord* record)
{
    cKXImageResourceInterface* image = ImageOf(resource);
    if (image == nullptr)
        return false;
    const bool ok = image->Write(record, GetSaveFormat());
    image->Release();
    return ok;
}

bool cKXImageBufferLoader::LoadFrom(cKXDBRecord* record, const cKXPixelFormat& format, uint32_t flag,
                                    cKXBuffer** out)
{
    cNewImage image;
    // The order counts: a null out stops before the record is touched, and the buffer is asked for
    // only after a successful read.
    return out != nullptr && image && image->Read(record, &format, flag) && image->GetBuffer(out);
}

bool cKXImageBufferLoader::LoadImageFile(const cWQStringInterface& path, cKXBuffer** out, bool flag,
                                         const cKXPixelFormat* format)
{
    cKXDBRecordStreamDirectory file;
    const cKXResKey key;
    if (!file.Open(&key, path, kKXDirRecordRead))
        return false;
    // A null format falls back to the loader's setting; the load flag comes from the argument
    // alone, not from mLoadFlag.
    const cKXPixelFormat wanted = format != nullptr ? *format : mPixelFormat;
    const bool ok = LoadFrom(&file, wanted, flag ? kMemoryKindFlag : 0, out);
    file.Commit();
    return ok;
}

bool cKXImageBufferLoader::SaveImageFile(const cWQStringInterface& path, cKXBuffer* buffer)
{
    // Tested before the open, so a null buffer creates no file.
    if (buffer == nullptr)
        return false;
    cKXDBRecordStreamDirectory file;
    const cKXResKey key;
    if (!file.Open(&key, path, kKXDirRecordCreate))
        return false;
    const bool ok = SaveImageRecord(buffer, &file);
    file.Commit();
    return ok;
}

bool cKXImageBufferLoader::LoadModuleBitmap(uintptr_t module, uint32_t id, cKXBuffer** out)
{
    // A new record for each call, since one record takes only one bitmap. Unlike
    // LoadProgramBitmap, this uses the stored load flag.
    cKXModuleBitmapRecord record;
    return record.ReadBitmap(module, id) && LoadFrom(&record, mPixelFormat, mLoadFlag, out);
}

bool cKXImageBufferLoader::LoadProgramBitmap(uint32_t id, cKXBuffer** out, bool flag, const cKXPixelFormat* format)
{
    cKXModuleBitmapRecord record;
    const cKXPixelFormat wanted = format != nullptr ? *format : mPixelFormat;
    return record.ReadBitmap(plat::GetModuleInstance(), id) &&
           LoadFrom(&record, wanted, flag ? kMemoryKindFlag : 0, out);
}

bool cKXImageBufferLoader::LoadImageRecord(cKXBuffer** out, cKXDBRecord* record)
{
    // Uses the stored pixel format but a load flag of 0, whatever SetLoadFlag was given.
    return record != nullptr && LoadFrom(record, mPixelFormat, 0, out);
}

bool cKXImageBufferLoader::SaveImageRecord(cKXBuffer* buffer, cKXDBRecord* record)
{
    if (buffer == nullptr || record == nullptr)
        return false;
    cNewImage image;
    return image && image->SetBuffer(buffer) && image->Write(record, GetSaveFormat());
}

void cKXImageBufferLoader::SetPixelFormat(const cKXPixelFormat* format)
{
    // Null leaves the current format in place.
    if (format != nullptr)
        mPixelFormat = *format;
}

bool cKXImageBufferLoader::PushSaveFormat(uint32_t form)
{
    mSaveFormats.push_back(form);
    return true;
}

bool cKXImageBufferLoader::PopSaveFormat()
{
    // The last form stays: after one push onto the initial 2, the first pop succeeds and the
    // second gives false.
    if (mSaveFormats.size() <= 1)
        return false;
    mSaveFormats.pop_back();
    return true;
}

uint32_t cKXImageBufferLoader::GetSaveFormat() { return mSaveFormats.empty() ? 2 : mSaveFormats.back(); }

cKXInterface* KXCreateImageBufferLoader()
{
    auto* loader = new (std::nothrow) cKXImageBufferLoader;
    // cKXInterface is a base along two paths, so the cast picks the one through cKXMainInterface.
    // No reference is added here.
    return loader != nullptr ? static_cast<cKXMainInterface*>(loader) : nullptr;
}
