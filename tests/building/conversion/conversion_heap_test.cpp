// The heap warmed for conversions: once the warm-up is done, a conversion's
// large blocks find resident memory and take no page faults of their own.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>
#include <cstring>

#include "building/render/render_context.h"

namespace {

long PageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// Page faults while blocks of a conversion's sizes (canvases, crops, the
// model's pool) are made, written whole and given back.
long FaultsOfConversionBlocks()
{
    const size_t sizes[] = {size_t{4480} << 10, size_t{4480} << 10, size_t{4480} << 10, size_t{4480} << 10,
                            size_t{1363} << 10, size_t{1363} << 10, size_t{4} << 20,   size_t{1363} << 10};
    void* blocks[std::size(sizes)] = {};
    const long before = PageFaults();
    for (size_t i = 0; i < std::size(sizes); ++i) {
        blocks[i] = std::malloc(sizes[i]);
        if (blocks[i] != nullptr)
            std::memset(blocks[i], static_cast<int>(i + 1), sizes[i]);
    }
    const long faults = PageFaults() - before;
    for (void* block : blocks)
        std::free(block);
    return faults;
}

TEST(ConversionHeap, WarmedHeapServesAConversionsBlocksWithoutFaults)
{
    // A process of its own: the allocator is set up before any thread.
    SetUpAllocatorForConversions();
    WarmConversionHeap();
    WaitForConversionHeap();
    // Within the warmed bytes (about 27 MiB of them); a handful of faults
    // for the allocator's own bookkeeping at most.
    EXPECT_LT(FaultsOfConversionBlocks(), 64);
    // Waiting again, with nothing left to wait for, returns.
    WaitForConversionHeap();
}

}  // namespace
