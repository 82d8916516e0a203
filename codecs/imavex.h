#pragma once
// Imavex: the small image-file library. Plain functions over a fixed table
// of codecs (0 Nil, 1 Windows BMP, 2 Targa); every generic call goes to the
// process-wide current codec. Every block the library hands out comes from
// the guarded allocator (ialloc / ifree).
//
// Readers are bounded by the stream they are given: a stream knows its size
// (a file's length, or a memory block's), and every length and offset taken
// from a file is checked against it before use.

#include <cstddef>
#include <cstdint>

// Character codes: the last character in the lowest byte.
inline constexpr uint32_t kImavexTagNil = 0x004E494C;   // 'NIL'
inline constexpr uint32_t kImavexTagBmp = 0x00424D50;   // 'BMP'
inline constexpr uint32_t kImavexTagTga = 0x00544741;   // 'TGA'
inline constexpr uint32_t kImavexTagBmpSpace = 0x424D5020;  // 'BMP '
inline constexpr uint32_t kImavexTagTgaSpace = 0x54474120;  // 'TGA '

inline constexpr int32_t kImavexCodecNil = 0;
inline constexpr int32_t kImavexCodecBmp = 1;
inline constexpr int32_t kImavexCodecTga = 2;

// About-record flag: the codec probes streams and offers file extensions.
inline constexpr uint32_t kImavexAboutProbes = 0x8000;

// The largest image the readers accept: each side at most 65535 pixels and
// the pixel block at most 256 MiB (checked in 64 bits before allocating).
inline constexpr int64_t kImavexMaxSide = 65535;
inline constexpr int64_t kImavexMaxPixelBytes = int64_t{256} << 20;

// BMP header kinds (ImavexInfo::headerKind).
inline constexpr uint32_t kBmpHeaderWindows = 0;    // 40-byte header
inline constexpr uint32_t kBmpHeaderOS2 = 1;        // 12-byte header
inline constexpr uint32_t kBmpHeaderV4 = 2;         // 108-byte header
inline constexpr uint32_t kBmpHeaderBitFields = 3;  // 40-byte header + three masks
inline constexpr uint32_t kBmpHeader565 = 4;        // writing only: 5-6-5 pixels

struct ImavexAboutRecord {
    uint32_t tag;
    uint32_t size;
    uint32_t version;
    uint32_t flags;
    uint32_t reserved0[2];
    uint32_t hundred;
    uint32_t typeCode1;
    uint32_t typeCode2;
    uint32_t reserved1[6];
    char extensions[8][8];
    char author[32];
    char versionText[8];
    char shortName[8];
    char shortName2[16];
    char longName[32];
};
inline constexpr uint32_t kImavexAboutSize = 220;
static_assert(sizeof(ImavexAboutRecord) == kImavexAboutSize);
static_assert(offsetof(ImavexAboutRecord, extensions) == 60);
static_assert(offsetof(ImavexAboutRecord, author) == 124);
static_assert(offsetof(ImavexAboutRecord, longName) == 188);

// The description of one image. Palette entries are blue, green, red, alpha.
struct ImavexInfo {
    uint32_t tag;
    uint32_t size;
    uint32_t version;
    uint32_t reserved0;
    int32_t width;
    int32_t height;         // rows in the pixel block
    uint32_t depth;         // pixel-array depth: 8 (index bytes) or 32 (B, G, R, A)
    uint32_t fileDepth;     // 1, 4, 8, 15, 16, 24, 32
    uint32_t firstIndex;
    uint32_t paletteCount;  // 0 to 256
    uint8_t palette[1024];
    uint32_t headerKind;
    uint32_t runLength;
    uint32_t hundred;
    uint32_t fileSize;
    uint32_t alphaBits;
    uint32_t redBits;
    uint32_t greenBits;
    uint32_t blueBits;
    uint32_t reserved1[2];
    int32_t xOrigin;
    int32_t yOrigin;
    uint32_t reserved2;
    uint8_t reserved3;
};
inline constexpr uint32_t kImavexInfoSize = 1660;
static_assert(sizeof(ImavexInfo) <= kImavexInfoSize);
static_assert(offsetof(ImavexInfo, palette) == 40);
static_assert(offsetof(ImavexInfo, headerKind) == 1064);
static_assert(offsetof(ImavexInfo, alphaBits) == 1080);
static_assert(offsetof(ImavexInfo, xOrigin) == 1104);

struct ImavexStream;

// A read or write handle: the codec's tag, the size 24, the image count and
// the stream. Closing a handle never closes its stream.
struct ImavexHandle {
    uint32_t tag;
    uint32_t size;
    uint32_t imageCount;
    uint32_t reserved0;
    ImavexStream* stream;
    uint32_t reserved1;
};

struct ImavexBitmap {
    ImavexInfo* info;
    uint8_t* pixels;  // height rows of stride bytes, top row first
    int32_t stride;
};

// One row of the codec table.
struct ImavexCodec {
    ImavexAboutRecord* (*about)();
    int32_t (*is)(ImavexStream* stream);
    int32_t (*open)(ImavexHandle** out, ImavexStream* stream, const char* name);
    ImavexInfo* (*info)(ImavexHandle* handle, int32_t index);
    int32_t (*read)(ImavexHandle* handle, ImavexInfo* info, uint8_t* pixels, int32_t stride);
    void (*close)(ImavexHandle* handle);
    int32_t (*wopen)(ImavexHandle** out, ImavexStream* stream, const char* name, int32_t unused);
    int32_t (*write)(ImavexHandle* handle, ImavexInfo* info, const uint8_t* pixels, int32_t stride);
    void (*wclose)(ImavexHandle* handle);
};

// ---- Guarded allocator ------------------------------------------------------

void* ialloc(int32_t size);
int32_t ifree(void* p);
// Blocks handed out and not yet released.
int32_t ImavexLiveBlockCount();
// A block of size bytes, or null for a size outside 1 to INT32_MAX.
uint8_t* ImavexAllocBytes(int64_t size);

// Owns one block of the guarded allocator until the end of its scope.
template <class T>
class cImavexHeld {
public:
    explicit cImavexHeld(T* block = nullptr) : mBlock(block) {}
    ~cImavexHeld()
    {
        if (mBlock != nullptr)
            ifree(mBlock);
    }
    cImavexHeld(const cImavexHeld&) = delete;
    cImavexHeld& operator=(const cImavexHeld&) = delete;

    T* Get() const { return mBlock; }
    T* operator->() const { return mBlock; }
    // Hands the block over to the caller.
    T* Take()
    {
        T* block = mBlock;
        mBlock = nullptr;
        return block;
    }

private:
    T* mBlock;
};

// ---- Streams ----------------------------------------------------------------

// Names are Windows path text; "con:..." stands for the standard input or output.
ImavexStream* ImavexStreamOpenRead(const char* name);
ImavexStream* ImavexStreamOpenWrite(const char* name);
// A read stream over size bytes the caller keeps alive while it is open.
ImavexStream* ImavexStreamOpenMemory(const uint8_t* bytes, size_t size);
int32_t ImavexStreamClose(ImavexStream* stream);
int32_t ImavexStreamRead(ImavexStream* stream, void* bytes, int32_t count);
int32_t ImavexStreamWrite(ImavexStream* stream, const void* bytes, int32_t count);
int32_t ImavexStreamSeek(ImavexStream* stream, int32_t offset);
int32_t ImavexStreamSize(ImavexStream* stream);
// Reads exactly count bytes: false (and what was there consumed) when fewer arrive.
bool ImavexStreamReadAll(ImavexStream* stream, void* bytes, int32_t count);

// ---- Byte order ---------------------------------------------------------------

uint32_t ImavexReadBE(const uint8_t* bytes, int32_t count);
uint32_t ImavexReadLE(const uint8_t* bytes, int32_t count);
void ImavexWriteLE(uint8_t* bytes, uint32_t value, int32_t count);

// ---- The codec table and the generic calls -----------------------------------

int32_t ImavexCodecCount();
const ImavexCodec& ImavexCodecRow(int32_t index);
void ImavexSetCodec(int32_t index);
int32_t ImavexGetCodec();

ImavexAboutRecord* ImavexAbout();
int32_t ImavexIs(ImavexStream* stream);
int32_t ImavexOpen(ImavexHandle** out, ImavexStream* stream, const char* name);
ImavexInfo* ImavexReadInfo(ImavexHandle* handle, int32_t index);
int32_t ImavexRead(ImavexHandle* handle, ImavexInfo* info, uint8_t* pixels, int32_t stride);
void ImavexClose(ImavexHandle* handle);
int32_t ImavexWOpen(ImavexHandle** out, ImavexStream* stream, const char* name, int32_t unused);
int32_t ImavexWrite(ImavexHandle* handle, ImavexInfo* info, const uint8_t* pixels, int32_t stride);
void ImavexWClose(ImavexHandle* handle);

// The longest name ImavexOpenFile takes (an extension and the terminator
// must still fit its 524-byte work buffer); the out name must hold 524 bytes.
inline constexpr uint32_t kImavexNameBufferSize = 524;
inline constexpr uint32_t kImavexMaxNameLength = kImavexNameBufferSize - 8;

ImavexStream* ImavexOpenFile(const char* name, char* outName);
int32_t ImavexChooseCodec(const char* name, ImavexStream* stream);
int32_t ImavexCodecByExtension(const char* text, int32_t* outSlot);
ImavexBitmap* ImavexReadImage(const char* name, int32_t index);
void ImavexFreeBitmap(ImavexBitmap* bitmap);

// ---- Shared by the codecs -------------------------------------------------------

int32_t ImavexCommonWOpen(ImavexHandle** out, ImavexStream* stream, const char* name, int32_t unused);
void ImavexCommonClose(ImavexHandle* handle);
ImavexAboutRecord* NilAbout();
// A new read handle of one image for a codec's tag, or null.
ImavexHandle* ImavexNewReadHandle(uint32_t tag, ImavexStream* stream);
// A new zeroed info record with the constants every reader sets.
ImavexInfo* ImavexNewInfo(uint32_t tag);
// Bytes of a pixel block of width x height at depth bits, or -1 when the
// size is not one the readers accept.
int64_t ImavexPixelBlockSize(int64_t width, int64_t height, int64_t depth);
