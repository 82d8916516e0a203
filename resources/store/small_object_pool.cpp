/*
 * Serves small blocks from pools of fixed element size, each fed by malloc one chunk at a time.
 * Take pops the head of the free list and calls Refill when the list is empty; GiveBack pushes the
 * element in front, so the last one returned is the next one taken. Both the chunk chain and the
 * free list live in the first word of the blocks they link.
 */
#include "resources/store/small_object_pool.h"

#include <cstdlib>
#include <cstring>

namespace {

// Each chunk is its link word followed by kChunkPayload bytes of elements,
// so the element counts do not depend on the width of a pointer.
constexpr size_t kLinkSize = sizeof(void*);

void* NextOf(void* block)
{
    void* next;
    std::memcpy(&next, block, sizeof next);
    return next;
}

void SetNext(void* block, void* next) { std::memcpy(block, &next, sizeof next); }

// With 8-byte pointers, 5 becomes 8 and 20 becomes 24.
size_t RoundedSize(size_t size)
{
    if (size < kLinkSize)
        size = kLinkSize;
    return (size + alignof(void*) - 1) / alignof(void*) * alignof(void*);
}

}  // namespace

cKXFixedPool::cKXFixedPool(size_t elementSize) : mElementSize(RoundedSize(elementSize)) {}

cKXFixedPool::~cKXFixedPool() { Destroy(); }

void* cKXFixedPool::Take()
{
    if (mFree == nullptr && !Refill())
        return nullptr;
    void* element = mFree;
    mFree = NextOf(element);
    return element;
}

void cKXFixedPool::GiveBack(void* element)
{
    if (element == nullptr)
        return;
    SetNext(element, mFree);
    mFree = element;
}

bool cKXFixedPool::Refill()
{
    auto* chunk = static_cast<unsigned char*>(std::malloc(kLinkSize + kChunkPayload));
    if (chunk == nullptr)
        return false;
    SetNext(chunk, mChunks);
    mChunks = chunk;
    size_t count = ElementsPerChunk();
    unsigned char* first = chunk + kLinkSize;
    // Threads the chunk in address order; 16-byte elements give 8176 / 16 = 511 links.
    for (size_t i = 0; i < count; ++i)
        SetNext(first + i * mElementSize, i + 1 < count ? first + (i + 1) * mElementSize : mFree);
    mFree = first;
    return true;
}

void cKXFixedPool::Destroy()
{
    while (mChunks != nullptr) {
        // The link must be read before the chunk that holds it is freed.
        void* previous = NextOf(mChunks);
        std::free(mChunks);
        mChunks = previous;
    }
    mFree = nullptr;
}

size_t cKXFixedPool::ChunkCount() const
{
    size_t count = 0;
    for (void* chunk = mChunks; chunk != nullptr; chunk = NextOf(chunk))
        ++count;
    return count;
}

cKXSmallObjectPool::cKXSmallObjectPool() : mPools{cKXFixedPool(8), cKXFixedPool(16), cKXFixedPool(32), cKXFixedPool(64), cKXFixedPool(128)} {}

cKXFixedPool* cKXSmallObjectPool::PoolFor(size_t size)
{
    // Sizes ascend, so the first fit is the tightest: 20 goes to the 32-byte pool.
    for (auto& pool : mPools) {
        if (size <= pool.ElementSize())
            return &pool;
    }
    return nullptr;
}
