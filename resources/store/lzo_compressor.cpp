/*
 * Answers size and version questions about LZO blocks, while both compression directions report
 * failure with an output size of 0. The size getters only read the block's two leading words and
 * do not check the data behind them. The factory gives out an object only once its constructor has
 * obtained the work area.
 */
#include "resources/store/lzo_compressor.h"

#include <lzo/lzoconf.h>

#include <memory>
#include <new>
#include <string>

#include "foundation/files/byte_order.h"

cKXLZOCompressor::cKXLZOCompressor()
{
    // The answer does not matter here: nothing is compressed with the library.
    (void)lzo_init();
    // A failed allocation leaves mWorkArea null, the only sign of it a caller gets.
    mWorkBlock.reset(new (std::nothrow) unsigned char[kWorkBlockSize]);
    if (mWorkBlock != nullptr) {
        void* area = mWorkBlock.get();
        std::size_t space = kWorkBlockSize;
        // Moves up by at most 15 bytes: a block at an address ending in 8 gives an area 8 bytes
        // in.
        mWorkArea = std::align(16, 16, area, space);
    }
}

cKXLZOCompressor::~cKXLZOCompressor() = default;

bool cKXLZOCompressor::Compress(const void*, uint32_t, void*, uint32_t* outSize)
{
    if (outSize != nullptr)
        *outSize = 0;
    return false;
}

bool cKXLZOCompressor::Decompress(const void*, uint32_t, void*, uint32_t, uint32_t* outSize)
{
    if (outSize != nullptr)
        *outSize = 0;
    return false;
}

uint32_t cKXLZOCompressor::GetMaxCompressedSize(uint32_t size)
{
    // For 6400 bytes this gives 6400 + 100 + 27 = 6527.
    return size + size / 64 + 27;
}

uint32_t cKXLZOCompressor::GetCompressedSize(const void* block)
{
    return block != nullptr ? KXLoadLE32(static_cast<const uint8_t*>(block) + 4) : 0;
}

uint32_t cKXLZOCompressor::GetUncompressedSize(const void* block, uint32_t blockSize)
{
    return block != nullptr && blockSize >= 4 ? KXLoadLE32(static_cast<const uint8_t*>(block)) : 0;
}

void cKXLZOCompressor::GetVersion(cWQStringInterface& version)
{
    const std::string text = std::string(lzo_version_string()) + " " + lzo_version_date();
    version.Assign(text.data(), static_cast<uint32_t>(text.size()));
}

cKXInterface* KXCreateLZOCompressor()
{
    cKXLZOCompressor* compressor = new (std::nothrow) cKXLZOCompressor();
    if (compressor == nullptr)
        return nullptr;
    if (!compressor->HasWorkArea()) {
        delete compressor;
        return nullptr;
    }
    return compressor;
}
