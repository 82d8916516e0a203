#include "foundation/runtime/large_table_block.h"

#include <unistd.h>

#include <mutex>

namespace {

constexpr std::align_val_t kBlockAlignment{64};

// Never freed: a thread may still be writing it while the process ends
// (the heap's warm-up is joined only then).
struct Kept {
    std::mutex lock;
    void* block = nullptr;
    bool taken = false;
};
Kept gKept;

// The block, made now when it is not yet; with the lock held.
void* MadeBlock()
{
    if (gKept.block == nullptr)
        gKept.block = ::operator new(kLargeTableBytes, kBlockAlignment, std::nothrow);
    return gKept.block;
}

}  // namespace

void* TakeLargeTableBlock(size_t bytes)
{
    if (bytes > kLargeTableBytes)
        return nullptr;
    std::lock_guard<std::mutex> hold(gKept.lock);
    if (gKept.taken || MadeBlock() == nullptr)
        return nullptr;
    gKept.taken = true;
    return gKept.block;
}

bool GiveBackLargeTableBlock(const void* block)
{
    if (block == nullptr)
        return false;
    std::lock_guard<std::mutex> hold(gKept.lock);
    if (block != gKept.block)
        return false;
    gKept.taken = false;
    return true;
}

bool MakeLargeTableBlock()
{
    std::lock_guard<std::mutex> hold(gKept.lock);
    return MadeBlock() != nullptr;
}

void TouchLargeTableBlock(const std::atomic<bool>* stop)
{
    // Taken, so that no holder's table is written meanwhile.
    auto* block = static_cast<volatile char*>(TakeLargeTableBlock(kLargeTableBytes));
    if (block == nullptr)
        return;
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    for (size_t i = 0; i < kLargeTableBytes && (stop == nullptr || !stop->load(std::memory_order_relaxed)); i += page)
        block[i] = 0;
    GiveBackLargeTableBlock(const_cast<char*>(block));
}
