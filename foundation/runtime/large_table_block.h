#pragma once
// One block of memory kept for the process's life, for the largest tables
// that are made and let go in turn: a building model's record pool while
// the building is read, the LZ packer's nodes while it packs. Each alone
// would want a hole of its size in the heap every time; the blocks made and
// freed around them leave the heap's free room in pieces too small for
// that, and the heap grows. Taken by one holder at a time; a table that
// finds it taken comes from the heap as before.

#include <atomic>
#include <cstddef>
#include <new>

// A record pool (131072 records of 32 bytes) or the packer's nodes
// (131072 of 32 bytes and one past them).
inline constexpr size_t kLargeTableBytes = (size_t{131072} + 1) * 32;

// The block, made on the first call, for a table of up to bytes; null when
// another holds it, when bytes is more, or when it cannot be made. What it
// holds is what its last holder left.
void* TakeLargeTableBlock(size_t bytes);
// True when block is the kept block, which is then free again; false for
// any other pointer.
bool GiveBackLargeTableBlock(const void* block);
// Makes the block now, unwritten, where the heap stands (cheap): called
// before the blocks that should lie above it. True when it exists.
bool MakeLargeTableBlock();
// When no one holds it, writes a byte on each of its pages, so that its
// first holder finds them resident; stops once *stop (when given) is set.
void TouchLargeTableBlock(const std::atomic<bool>* stop);

// For a container: a block of more than half the kept block's bytes is the
// kept block when it is free; every other comes from the heap.
template <class T>
struct LargeTableAllocator {
    using value_type = T;

    LargeTableAllocator() = default;
    template <class U>
    LargeTableAllocator(const LargeTableAllocator<U>&) noexcept
    {
    }

    T* allocate(size_t n)
    {
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
        if (n * sizeof(T) > kLargeTableBytes / 2)
            if (void* block = TakeLargeTableBlock(n * sizeof(T)))
                return static_cast<T*>(block);
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, size_t) noexcept
    {
        if (!GiveBackLargeTableBlock(p))
            ::operator delete(p);
    }

    template <class U>
    bool operator==(const LargeTableAllocator<U>&) const noexcept
    {
        return true;
    }
};
