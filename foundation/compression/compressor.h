#pragma once
// cWQCompressor: the LZ codec as a component. Its block is a 4-byte
// little-endian total size (these 4 bytes included) followed by a 0x10FB
// stream.

#include <cstdint>

#include "foundation/com/interface.h"
#include "foundation/text/string_object.h"

inline constexpr KXIID kWQIIDCompressor{0x8359908E};       // cWQCompressor*
inline constexpr KXCLSID kWQCLSIDCompressor{0x035990A3};  // makes a cWQCompressor

class cWQCompressor : public cKXInterface {
public:
    cWQCompressor() = default;
    cWQCompressor(const cWQCompressor&) = delete;
    cWQCompressor& operator=(const cWQCompressor&) = delete;

    // Ids 1 (a cKXInterface*) and kWQIIDCompressor.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    // A count of 0 or 1 deletes the object.
    uint32_t Release() override;
    // Writes a block of size bytes with quick matching; destination holds
    // GetMaxCompressedSize(size) bytes. *outSize (when given) receives the
    // block's total size, 0 on failure (a size of 16 MiB or more, a null
    // buffer).
    virtual bool Compress(const void* source, uint32_t size, void* destination, uint32_t* outSize);
    // Decodes the block of blockSize bytes into destination of
    // destinationCapacity bytes; *outSize (when given) receives the
    // uncompressed size. False (and 0) for an empty, short, corrupt or
    // truncated block or one whose data would not fit the destination.
    virtual bool Decompress(const void* block, uint32_t blockSize, void* destination, uint32_t destinationCapacity,
                            uint32_t* outSize);
    // size * 10 / 9 + 1000 in unsigned 32-bit arithmetic.
    virtual uint32_t GetMaxCompressedSize(uint32_t size);
    // The block's size prefix (block holds at least 4 bytes); 0 for null.
    virtual uint32_t GetCompressedSize(const void* block);
    // The uncompressed size in the stream's header; 0 when the header does not
    // lie within blockSize bytes and the block's own size.
    virtual uint32_t GetUncompressedSize(const void* block, uint32_t blockSize);
    // "0.90".
    virtual void GetVersion(cWQStringInterface& version);
    virtual ~cWQCompressor() = default;

private:
    uint32_t mRefCount = 0;
};
