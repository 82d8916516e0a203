// The heap warmed for conversions: once the warm-up is done, a conversion's
// large blocks find resident memory and take no page faults of their own;
// stopped, it ends where it is instead of touching the rest. Each case runs
// in a process of its own, the allocator set up before any thread starts.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "building/render/render_context.h"
#include "foundation/runtime/large_table_block.h"
#include "tests/support/bounded_child.h"
#include "tests/support/sanitizer.h"

namespace {

using namespace std::chrono_literals;
using travonel_test::EndsWithin;

constexpr bool kSanitizedHeap = travonel_test::kAddressSanitizer;

long PageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// The pages a whole warm-up writes: the heap's bytes and the kept block.
long WarmUpPages()
{
    const long page = sysconf(_SC_PAGESIZE);
    return static_cast<long>((kConversionHeapBytes + kLargeTableBytes) / static_cast<size_t>(page));
}

// Page faults while blocks of the sizes a conversion of a dense building of
// the largest class takes from the heap (the four canvases, the views'
// crops and copies of the model) are made, written whole and given back,
// the kept block of the record pool and the packer's nodes written whole
// beside them.
long FaultsOfConversionBlocks()
{
    const size_t sizes[] = {size_t{4480} << 10, size_t{4480} << 10, size_t{4480} << 10, size_t{4480} << 10,
                            size_t{1683} << 10, size_t{1683} << 10, size_t{1683} << 10, size_t{1683} << 10,
                            size_t{288} << 10,  size_t{288} << 10,  size_t{288} << 10,  size_t{288} << 10};
    void* blocks[std::size(sizes)] = {};
    const long before = PageFaults();
    for (size_t i = 0; i < std::size(sizes); ++i) {
        blocks[i] = std::malloc(sizes[i]);
        if (blocks[i] != nullptr)
            std::memset(blocks[i], static_cast<int>(i + 1), sizes[i]);
    }
    void* kept = TakeLargeTableBlock(kLargeTableBytes);
    EXPECT_NE(kept, nullptr);
    if (kept != nullptr)
        std::memset(kept, 0x5A, kLargeTableBytes);
    const long faults = PageFaults() - before;
    GiveBackLargeTableBlock(kept);
    for (void* block : blocks)
        std::free(block);
    return faults;
}

TEST(ConversionHeap, WarmedHeapServesAConversionsBlocksWithoutFaults)
{
    if (kSanitizedHeap)
        GTEST_SKIP() << "page faults of the sanitizer's allocator";
    EXPECT_TRUE(EndsWithin(120s, [] {
        SetUpAllocatorForConversions();
        WarmConversionHeap();
        WaitForConversionHeap();
        EXPECT_FALSE(ConversionHeapWarmUpRunning());
        // Within the warmed bytes; a handful of faults for the allocator's
        // own bookkeeping at most.
        EXPECT_LT(FaultsOfConversionBlocks(), 64);
        // Waiting again, with nothing left to wait for, returns.
        WaitForConversionHeap();
    }));
}

TEST(ConversionHeap, AStopEndsTheWarmUpWhereItIs)
{
    if (kSanitizedHeap)
        GTEST_SKIP() << "page faults of the sanitizer's allocator";
    // A whole warm-up writes its pages, each a fault of its own.
    EXPECT_TRUE(EndsWithin(120s, [] {
        SetUpAllocatorForConversions();
        const long before = PageFaults();
        WarmConversionHeap();
        EXPECT_TRUE(ConversionHeapWarmUpRunning());
        WaitForConversionHeap();
        EXPECT_GT(PageFaults() - before, WarmUpPages() * 3 / 4);
    }));
    // Stopped at once, it ends after a few of them, not after all.
    EXPECT_TRUE(EndsWithin(120s, [] {
        SetUpAllocatorForConversions();
        const long before = PageFaults();
        WarmConversionHeap();
        StopConversionHeapWarmUp();
        const long faults = PageFaults() - before;
        EXPECT_FALSE(ConversionHeapWarmUpRunning());
        EXPECT_LT(faults, WarmUpPages() / 16) << "of " << WarmUpPages() << " pages";
        // A stopped warm-up can be started again.
        WarmConversionHeap();
        WaitForConversionHeap();
        EXPECT_FALSE(ConversionHeapWarmUpRunning());
    }));
}

}  // namespace
