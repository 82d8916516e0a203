#pragma once
// cKXImageFile: the component that reads BMP and Targa files into pixel
// buffers and writes 16-bit buffers as 32-bit Targa or BMP files.
// cKXImavexAPI: the image library's functions and the BMP and Targa codec
// rows as the operations of one object, for other modules.

#include <cstdint>

#include "codecs/imavex.h"
#include "foundation/com/interface.h"
#include "foundation/text/string_object.h"
#include "graphics/buffers/buffer.h"

class cKXDisplayInterface;

inline constexpr KXCLSID kKXCLSIDImageFile{0xA2FFB5D4};  // creates a cKXImageFile
inline constexpr KXIID kKXIIDImageFile{0x02FFBB61};      // cKXImageFile*
inline constexpr KXIID kKXIIDImavexAPI{0xC3023A9D};      // cKXImavexAPI*

// Buffer formats the readers make.
inline constexpr uint32_t kKXImageFileFormat32 = 14;    // ReadImage32
inline constexpr uint32_t kKXImageFileAlphaFormat = 3;  // ReadImageWithAlpha's alpha buffer

// ReadImage32 makes a square of at most this side for any picture; a larger
// one only when it has at most kKXImageFileSquarePixelsPerPixel pixels for
// each of the picture's, so a narrow strip cannot ask for a square far
// beyond what its file describes.
inline constexpr uint32_t kKXImageFileFreeSquareSide = 1024;
inline constexpr uint32_t kKXImageFileSquarePixelsPerPixel = 16;

class cKXImageFile : public cKXInterface {
public:
    // Uses the framework's display system.
    cKXImageFile();
    // Uses the given display system (tests, programs without a framework).
    explicit cKXImageFile(cKXDisplayInterface* display);
    cKXImageFile(const cKXImageFile&) = delete;
    cKXImageFile& operator=(const cKXImageFile&) = delete;

    // Ids 1 and kKXIIDImageFile give this object.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    // A new cKXImavexAPI asked for iid; false (and nothing kept) when it refuses.
    virtual bool CreateImavexAPI(KXIID iid, void** out);
    // The file's first image in a new buffer of the given 16-bit format
    // (surfaceFlags is the buffer's memory kind).
    virtual bool ReadImage(const cWQStringInterface& name, cKXBuffer** out, uint32_t surfaceFlags, uint32_t formatCode,
                           uint32_t bitsPerPixel);
    // The file's first 32-bit image in the top-left corner of a new square
    // buffer whose side is the smallest power of two that holds it; the rest
    // of the buffer is 0. outRect receives (0, 0, width, height). False for
    // a square above the limits above or a side above 32768.
    virtual bool ReadImage32(const cWQStringInterface& name, cKXBuffer** out, cKXRect* outRect);
    // A 16-bit colour buffer and an 8-bit alpha buffer of the image's size.
    virtual bool ReadImageWithAlpha(const cWQStringInterface& name, cKXBuffer** outColor, cKXBuffer** outAlpha);
    // The rectangle of a 16-bit buffer (clipped to the buffer) as a 32-bit
    // Targa file (a name containing ".tga" or ".TGA", run-length packets) or
    // BMP file (".bmp" or ".BMP"); false when nothing was written.
    virtual bool WriteImage(const cWQStringInterface& name, cKXBuffer* buffer, const cKXRect* rect);
    // WriteImage of the buffer's own rectangle.
    virtual bool WriteBuffer(const cWQStringInterface& name, cKXBuffer* buffer);
    virtual ~cKXImageFile() = default;

    uint32_t GetUseCount() const { return mUseCount; }

private:
    uint32_t mUseCount = 0;
    cKXDisplayInterface* mDisplay = nullptr;  // not counted
};

// The factory of kKXCLSIDImageFile: a new object with a use count of 0.
cKXInterface* CreateImageFileObject();

class cKXImavexAPI : public cKXInterface {
public:
    cKXImavexAPI() = default;
    cKXImavexAPI(const cKXImavexAPI&) = delete;
    cKXImavexAPI& operator=(const cKXImavexAPI&) = delete;

    // Ids 1 and kKXIIDImavexAPI give this object.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    virtual uint32_t GetAPIVersion() { return 2; }
    virtual uint32_t GetFunctionCount() { return 21; }

    // The generic calls, through the current codec.
    virtual ImavexAboutRecord* About() { return ::ImavexAbout(); }
    virtual int32_t Is(ImavexStream* s) { return ::ImavexIs(s); }
    virtual int32_t Open(ImavexHandle** h, ImavexStream* s, const char* n) { return ::ImavexOpen(h, s, n); }
    virtual ImavexInfo* ReadInfo(ImavexHandle* h, int32_t i) { return ::ImavexReadInfo(h, i); }
    virtual int32_t Read(ImavexHandle* h, ImavexInfo* i, uint8_t* p, int32_t s) { return ::ImavexRead(h, i, p, s); }
    virtual void Close(ImavexHandle* h) { ::ImavexClose(h); }
    virtual int32_t WOpen(ImavexHandle** h, ImavexStream* s, const char* n, int32_t u) { return ::ImavexWOpen(h, s, n, u); }
    virtual int32_t Write(ImavexHandle* h, ImavexInfo* i, const uint8_t* p, int32_t s) { return ::ImavexWrite(h, i, p, s); }
    virtual void WClose(ImavexHandle* h) { ::ImavexWClose(h); }

    // The library's own functions.
    virtual int32_t ChooseCodec(const char* n, ImavexStream* s) { return ::ImavexChooseCodec(n, s); }
    virtual ImavexStream* OpenFile(const char* n, char* out) { return ::ImavexOpenFile(n, out); }
    virtual void SetCodec(int32_t i) { ::ImavexSetCodec(i); }
    virtual int32_t GetCodec() { return ::ImavexGetCodec(); }
    virtual int32_t CodecByExtension(const char* t, int32_t* slot) { return ::ImavexCodecByExtension(t, slot); }
    virtual int32_t CodecCount() { return ::ImavexCodecCount(); }
    virtual void FreeBitmap(ImavexBitmap* b) { ::ImavexFreeBitmap(b); }
    virtual ImavexBitmap* ReadImage(const char* n, int32_t i) { return ::ImavexReadImage(n, i); }

    // The BMP row.
    virtual ImavexAboutRecord* BmpAbout();
    virtual int32_t BmpIs(ImavexStream* s);
    virtual int32_t BmpOpen(ImavexHandle** h, ImavexStream* s, const char* n);
    virtual ImavexInfo* BmpReadInfo(ImavexHandle* h, int32_t i);
    virtual int32_t BmpRead(ImavexHandle* h, ImavexInfo* i, uint8_t* p, int32_t s);
    virtual void BmpClose(ImavexHandle* h) { ::ImavexCommonClose(h); }
    virtual int32_t BmpWOpen(ImavexHandle** h, ImavexStream* s, const char* n, int32_t u)
    {
        return ::ImavexCommonWOpen(h, s, n, u);
    }
    virtual int32_t BmpWrite(ImavexHandle* h, ImavexInfo* i, const uint8_t* p, int32_t s);
    virtual void BmpWClose(ImavexHandle* h) { ::ImavexCommonClose(h); }

    // The Targa row.
    virtual ImavexAboutRecord* TgaAbout();
    virtual int32_t TgaIs(ImavexStream* s);
    virtual int32_t TgaOpen(ImavexHandle** h, ImavexStream* s, const char* n);
    virtual ImavexInfo* TgaReadInfo(ImavexHandle* h, int32_t i);
    virtual int32_t TgaRead(ImavexHandle* h, ImavexInfo* i, uint8_t* p, int32_t s);
    virtual void TgaClose(ImavexHandle* h) { ::ImavexCommonClose(h); }
    virtual int32_t TgaWOpen(ImavexHandle** h, ImavexStream* s, const char* n, int32_t u)
    {
        return ::ImavexCommonWOpen(h, s, n, u);
    }
    virtual int32_t TgaWrite(ImavexHandle* h, ImavexInfo* i, const uint8_t* p, int32_t s);
    virtual void TgaWClose(ImavexHandle* h) { ::ImavexCommonClose(h); }

    virtual ~cKXImavexAPI() = default;

private:
    uint32_t mUseCount = 0;
};
