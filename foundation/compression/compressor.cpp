/*
 * Packs and unpacks blocks by leaving the stream to the LZ codec and handling only the size prefix
 * here. Compress has the codec write behind the space for the prefix, then stores the total once
 * the length is known. Decompress and GetUncompressedSize go through StreamLength first, so the
 * codec is given no bytes beyond the block. Between calls the object keeps only its reference
 * count.
 */
#include "foundation/compression/compressor.h"

#include "foundation/files/byte_order.h"
#include "foundation/compression/lz_codec.h"

namespace {

constexpr uint32_t kPrefixSize = 4;

// The stream's length inside a block of blockSize bytes: the prefix's count
// less the prefix, when the prefix fits and claims no more than was given.
bool StreamLength(const uint8_t* block, uint32_t blockSize, uint32_t& length)
{
    if (block == nullptr || blockSize < kPrefixSize)
        return false;
    const uint32_t total = KXLoadLE32(block);
    // The lower bound keeps the subtraction from wrapping. A total of 104 in a 200-byte buffer
    // gives length 100, and the rest is ignored.
    if (total < kPrefixSize || total > blockSize)
        return false;
    length = total - kPrefixSize;
    return true;
}

}  // namespace

bool cWQCompressor::QueryInterface(KXIID iid, void** out)
{
    if (out == nullptr)
        return false;
    if (iid == kKXIIDUnknown)
        *out = static_cast<cKXInterface*>(this);
    else if (iid == kWQIIDCompressor)
        *out = this;
    else
        return false;
    AddRef();
    return true;
}

uint32_t cWQCompressor::AddRef()
{
    return ++mRefCount;
}

uint32_t cWQCompressor::Release()
{
    // Testing before the decrement keeps a count of 0 from wrapping.
    if (mRefCount <= 1) {
        delete this;
        return 0;
    }
    return --mRefCount;
}

bool cWQCompressor::Compress(const void* source, uint32_t size, void* destination, uint32_t* outSize)
{
    if (outSize != nullptr)
        *outSize = 0;
    if (destination == nullptr || size > kWQLZMaxSize)
        return false;
    // A nonzero option selects the codec's tree encoder instead of the chain encoder.
    const uint32_t quick = 1;
    uint8_t* block = static_cast<uint8_t*>(destination);
    const int32_t written = WQLZCompress(source, static_cast<int32_t>(size), block + kPrefixSize, &quick);
    if (written <= 0)
        return false;
    const uint32_t total = static_cast<uint32_t>(written) + kPrefixSize;
    KXStoreLE32(block, total);
    if (outSize != nullptr)
        *outSize = total;
    return true;
}

bool cWQCompressor::Decompress(const void* block, uint32_t blockSize, void* destination, uint32_t destinationCapacity,
                               uint32_t* outSize)
{
    if (outSize != nullptr)
        *outSize = 0;
    const uint8_t* bytes = static_cast<const uint8_t*>(block);
    uint32_t length = 0;
    if (!StreamLength(bytes, blockSize, length))
        return false;
    const uint32_t size = WQLZDecompress(bytes + kPrefixSize, length, nullptr, destination, destinationCapacity);
    if (outSize != nullptr)
        *outSize = size;
    // An empty stream decodes to size 0, just as a failure does, so it returns false too.
    return size != 0;
}

uint32_t cWQCompressor::GetMaxCompressedSize(uint32_t size)
{
    // Multiplying first limits rounding loss: 900 gives 9000 / 9 + 1000 = 2000.
    return size * 10u / 9u + 1000u;
}

uint32_t cWQCompressor::GetCompressedSize(const void* block)
{
    // Returned as stored, without StreamLength's checks.
    return block != nullptr ? KXLoadLE32(static_cast<const uint8_t*>(block)) : 0;
}

uint32_t cWQCompressor::GetUncompressedSize(const void* block, uint32_t blockSize)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(block);
    uint32_t length = 0;
    if (!StreamLength(bytes, blockSize, length))
        return 0;
    return WQLZGetUncompressedSize(bytes + kPrefixSize, length);
}

void cWQCompressor::GetVersion(cWQStringInterface& version)
{
    version.AssignCString("0.90");
}
