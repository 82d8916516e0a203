#pragma once
// cKXLZOCompressor: a compressor component over liblzo2 that offers the
// base library's compressor interface (same table as cWQCompressor) but
// compresses nothing; it answers the LZO block's sizes and the library's
// version. Its block starts with the uncompressed size (u32 at offset 0)
// and the compressed size (u32 at offset 4), little-endian.

#include <cstdint>
#include <memory>

#include "foundation/compression/compressor.h"

inline constexpr KXCLSID kKXCLSIDLZOCompressor{0x23599096};  // makes a cKXLZOCompressor

class cKXLZOCompressor : public cWQCompressor {
public:
    // Initialises the LZO library and takes the work block; when memory runs
    // out the object has no work area (HasWorkArea answers false).
    cKXLZOCompressor();
    ~cKXLZOCompressor() override;

    // QueryInterface, AddRef and Release are cWQCompressor's: ids 1 and
    // kWQIIDCompressor, and a count of 1 or less deletes the object.

    // Both answer false and write nothing (*outSize, when given, becomes 0).
    bool Compress(const void* source, uint32_t size, void* destination, uint32_t* outSize) override;
    bool Decompress(const void* block, uint32_t blockSize, void* destination, uint32_t destinationCapacity,
                    uint32_t* outSize) override;
    // size + size / 64 + 27 in unsigned 32-bit arithmetic.
    uint32_t GetMaxCompressedSize(uint32_t size) override;
    // The u32 at offset 4 (block holds at least 8 bytes); 0 for null.
    uint32_t GetCompressedSize(const void* block) override;
    // The u32 at offset 0; 0 when the block is null or shorter than 4 bytes.
    uint32_t GetUncompressedSize(const void* block, uint32_t blockSize) override;
    // The linked library's version text, a blank and its date text.
    void GetVersion(cWQStringInterface& version) override;

    bool HasWorkArea() const { return mWorkArea != nullptr; }
    // 16-byte aligned, inside the work block.
    void* GetWorkArea() const { return mWorkArea; }

    // The raw work block's size: room for LZO1X-1's dictionary and the
    // alignment.
    static constexpr uint32_t kWorkBlockSize = 0x10010;

private:
    void* mWorkArea = nullptr;
    std::unique_ptr<unsigned char[]> mWorkBlock;
};

// A new LZO compressor as its base interface; null when memory runs out.
cKXInterface* KXCreateLZOCompressor();
