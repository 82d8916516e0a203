#pragma once
// cKXImageBufferLoader: the loader of the game's pictures (type
// kORBResTypeBuffer). It makes image resources (resources/kinds/image_resource.h),
// reads them with its load settings (a load flag and a target pixel
// format) and writes them in the form on top of its save-format stack; it
// also loads and saves pictures directly from image files, from any record
// and from the bitmap resources of a module.
//
// cKXModuleBitmapRecord presents one bitmap resource of a module as a BMP
// file: a 14-byte file header in front of the resource's bytes.

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/buffers/buffer.h"
#include "graphics/buffers/pixel_format.h"
#include "resources/store/db_record.h"
#include "resources/resource.h"

inline constexpr KXCLSID kKXCLSIDImageBufferLoader{0x22B9DA43};
inline constexpr KXIID kORBIIDBufferLoader{0xA2C72982};  // cORBBufferLoaderInterface*

class cKXModuleBitmapRecord : public cKXDBRecord {
public:
    cKXModuleBitmapRecord() { DestroyAs<cKXModuleBitmapRecord>(); }

    bool GetSize(uint32_t* out) override;
    // All n bytes or nothing (the position stays).
    bool Read(void* buffer, uint32_t size) override;
    bool Write(const void*, uint32_t) override { return false; }
    // Moves on, also past the end (later reads fail).
    bool Seek(uint32_t count) override;
    // The bitmap resource id of the module behind a file header whose pixel
    // offset is that of the bitmap's own header and colour table. False
    // when data is held already or the module has no such bitmap.
    virtual bool ReadBitmap(uintptr_t module, uint32_t id);
    bool GetBytesLeft(uint32_t* out) override;

    const std::vector<uint8_t>& Data() const { return mData; }

private:
    std::vector<uint8_t> mData;
    bool mHasData = false;
    uint64_t mPosition = 0;
};

// The offset of the pixels behind a 14-byte file header for a bitmap
// resource: 14 + its header's size + its colour table (and bit masks),
// within the file's size.
uint32_t KXBitmapPixelOffset(const uint8_t* bitmap, uint32_t size);

class cORBBufferLoaderInterface : public cKXInterface {
public:
    // flag: the buffer's memory kind is 2 when true, else 0.
    virtual bool LoadImageFile(const cWQStringInterface& path, cKXBuffer** out, bool flag,
                               const cKXPixelFormat* format) = 0;
    // Creates the file (it must not exist) in the top save format.
    virtual bool SaveImageFile(const cWQStringInterface& path, cKXBuffer* buffer) = 0;
    virtual bool LoadModuleBitmap(uintptr_t module, uint32_t id, cKXBuffer** out) = 0;
    virtual bool LoadProgramBitmap(uint32_t id, cKXBuffer** out, bool flag, const cKXPixelFormat* format) = 0;
    virtual bool LoadImageRecord(cKXBuffer** out, cKXDBRecord* record) = 0;
    virtual bool SaveImageRecord(cKXBuffer* buffer, cKXDBRecord* record) = 0;
    virtual void SetLoadFlag(uint32_t flag) = 0;
    virtual void SetPixelFormat(const cKXPixelFormat* format) = 0;
    virtual bool PushSaveFormat(uint32_t form) = 0;
    // False (the bottom stays) when one form is left.
    virtual bool PopSaveFormat() = 0;
    virtual uint32_t GetSaveFormat() = 0;

protected:
    ~cORBBufferLoaderInterface() = default;
};

class cKXImageBufferLoader : public cKXResourceLoader, public cORBBufferLoaderInterface {
public:
    // kORBIIDBufferLoader gives the settings interface; the rest as the loader.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXResourceLoader::AddRef(); }
    uint32_t Release() override { return cKXResourceLoader::Release(); }

    bool CreateResourceObject(uint32_t type, KXIID iid, void** out) override;
    bool DoReadResource(cKXResource* resource, cKXDBRecord* record) override;
    bool DoWriteResource(cKXResource* resource, cKXDBRecord* record) override;

    bool LoadImageFile(const cWQStringInterface& path, cKXBuffer** out, bool flag,
                       const cKXPixelFormat* format) override;
    bool SaveImageFile(const cWQStringInterface& path, cKXBuffer* buffer) override;
    bool LoadModuleBitmap(uintptr_t module, uint32_t id, cKXBuffer** out) override;
    bool LoadProgramBitmap(uint32_t id, cKXBuffer** out, bool flag, const cKXPixelFormat* format) override;
    bool LoadImageRecord(cKXBuffer** out, cKXDBRecord* record) override;
    bool SaveImageRecord(cKXBuffer* buffer, cKXDBRecord* record) override;
    void SetLoadFlag(uint32_t flag) override { mLoadFlag = flag; }
    void SetPixelFormat(const cKXPixelFormat* format) override;
    bool PushSaveFormat(uint32_t form) override;
    bool PopSaveFormat() override;
    uint32_t GetSaveFormat() override;

    uint32_t GetLoadFlag() const { return mLoadFlag; }
    const cKXPixelFormat& GetPixelFormatSetting() const { return mPixelFormat; }

private:
    // Reads a new image resource from the record and hands out its buffer.
    bool LoadFrom(cKXDBRecord* record, const cKXPixelFormat& format, uint32_t flag, cKXBuffer** out);

    uint32_t mLoadFlag = 0;
    cKXPixelFormat mPixelFormat{kKXPixelFormatDisplay16, 16};
    std::vector<uint32_t> mSaveFormats{2};
};

// The factory of kKXCLSIDImageBufferLoader: a new loader, or null.
cKXInterface* KXCreateImageBufferLoader();
