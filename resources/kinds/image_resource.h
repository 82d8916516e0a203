#pragma once
// cKXImageResource: the resource behind every image of type
// kORBResTypeBuffer. It owns one pixel buffer and fills it from a record in
// one of four stored forms (all little-endian):
//
//   BMP          "BM", the rest of the 14-byte file header, a 40-byte info
//                header, the colour table, bottom-up rows padded to 4 bytes
//   raw          u32 1, u32 n, u32 width, u32 height, u32 format code, then
//                n bytes: top-down rows of width x bytes per pixel, unpadded
//   compressed   u32 2, u32 n, u32 width, u32 height, u32 format code, then
//                n bytes: u32 n and the LZ stream of the raw form's rows
//   pixel words  u32 0x62B9DA24, u32 width, u32 height, then width x height
//                u32 pixel values, top row first
//
// and writes its buffer as the compressed form or as a 24-bit BMP. Asking
// it for kKXIIDBuffer gives the buffer itself.

#include <cstdint>

#include "graphics/buffers/buffer.h"
#include "graphics/buffers/pixel_format.h"
#include "resources/resource.h"

class cKXDBRecord;

inline constexpr uint32_t kORBResTypeBuffer = 0x62B9DA24;
inline constexpr KXIID kKXIIDImageResource{0x22B9DA52};  // cKXImageResourceInterface*

inline constexpr uint32_t kKXImageFormRaw = 1;
inline constexpr uint32_t kKXImageFormCompressed = 2;
inline constexpr uint32_t kKXImageFormPixelWords = kORBResTypeBuffer;
inline constexpr uint32_t kKXImageFormBMP24 = 0x55D4FB53;

inline constexpr uint32_t kKXBmpFileHeaderSize = 14;
inline constexpr uint32_t kKXBmpInfoHeaderSize = 40;
// The largest info header the BMP form reads past.
inline constexpr uint32_t kKXBmpLargestInfoHeaderSize = 124;

class cKXImageResourceInterface : public cKXInterface {
public:
    // Takes a reference to the new buffer (or null) and drops the old one; true.
    virtual bool SetBuffer(cKXBuffer* buffer) = 0;
    // The buffer as kKXIIDBuffer, with a reference; false without one.
    virtual bool GetBuffer(cKXBuffer** out) = 0;
    virtual bool QueryBuffer(KXIID iid, void** out) = 0;
    // Fills the buffer from a record in any stored form. The BMP and pixel-
    // words forms make a buffer of format (16-bit display layout when
    // null); the raw and compressed forms one of their stored code.
    virtual bool Read(cKXDBRecord* record, const cKXPixelFormat* format, uint32_t surfaceFlags) = 0;
    // kKXImageFormCompressed or kKXImageFormBMP24 (16-bit buffers only).
    virtual bool Write(cKXDBRecord* record, uint32_t form) = 0;

protected:
    ~cKXImageResourceInterface() = default;
};

class cKXImageResource : public cKXResource, public cKXImageResourceInterface {
public:
    // Makes its buffer through the component library (null when it cannot).
    cKXImageResource();
    ~cKXImageResource() override;

    // The buffer's ids first, then kKXIIDImageResource, then the resource's.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXResource::AddRef(); }
    uint32_t Release() override { return cKXResource::Release(); }

    bool SetBuffer(cKXBuffer* buffer) override;
    bool GetBuffer(cKXBuffer** out) override;
    bool QueryBuffer(KXIID iid, void** out) override;
    bool Read(cKXDBRecord* record, const cKXPixelFormat* format, uint32_t surfaceFlags) override;
    bool Write(cKXDBRecord* record, uint32_t form) override;

    cKXBuffer* Buffer() const { return mBuffer; }

private:
    bool ReadRaw(cKXDBRecord* record, uint32_t n, bool compressed, uint32_t surfaceFlags);
    bool ReadPixelWords(cKXDBRecord* record, uint32_t width, const cKXPixelFormat& format, uint32_t surfaceFlags);
    // dataOffset: the file header's offset of the pixels.
    bool ReadBmp(cKXDBRecord* record, uint32_t dataOffset, const cKXPixelFormat& format, uint32_t surfaceFlags);
    bool WriteCompressed(cKXDBRecord* record);
    bool WriteBmp24(cKXDBRecord* record);

    cKXBuffer* mBuffer = nullptr;
};
