#pragma once
// Fixed-size object pools. A pool hands out elements of one size cut from
// 8180-byte chunks and takes them back onto a free list; memory goes back
// to the system only when the pool is destroyed. No lock of its own: the
// owner serialises use.

#include <cstddef>
#include <cstdint>

class cKXFixedPool {
public:
    // Bytes of one chunk available to elements, after its link word.
    static constexpr size_t kChunkPayload = 8176;

    // elementSize is rounded up to hold the free-list link and keep
    // elements pointer-aligned.
    explicit cKXFixedPool(size_t elementSize);
    ~cKXFixedPool();
    cKXFixedPool(const cKXFixedPool&) = delete;
    cKXFixedPool& operator=(const cKXFixedPool&) = delete;

    // An uninitialised element; null only when the system is out of memory.
    void* Take();
    // Null is ignored. The element must have come from this pool.
    void GiveBack(void* element);
    // Frees every chunk; every element handed out becomes invalid.
    void Destroy();

    size_t ElementSize() const { return mElementSize; }
    size_t ElementsPerChunk() const { return kChunkPayload / mElementSize; }
    size_t ChunkCount() const;

private:
    bool Refill();

    void* mChunks = nullptr;  // newest chunk; its first word links the previous one
    size_t mElementSize;
    void* mFree = nullptr;    // first free element; its first word links the next
};

// Five pools of 8, 16, 32, 64 and 128 bytes.
class cKXSmallObjectPool {
public:
    static constexpr int kPoolCount = 5;

    cKXSmallObjectPool();
    // The pool for elements of up to size bytes; null above 128.
    cKXFixedPool* PoolFor(size_t size);
    cKXFixedPool& Pool(int index) { return mPools[index]; }

private:
    cKXFixedPool mPools[kPoolCount];
};
