// The kept block of the largest tables: one holder at a time, the same
// block each time, and through the allocator only for a block of more than
// half its size.
#include "foundation/runtime/large_table_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using TableVector = std::vector<uint64_t, LargeTableAllocator<uint64_t>>;

// The block's address, the block left free.
const void* KeptBlock()
{
    void* block = TakeLargeTableBlock(kLargeTableBytes);
    EXPECT_NE(block, nullptr);
    EXPECT_TRUE(GiveBackLargeTableBlock(block));
    return block;
}

TEST(LargeTableBlock, OneHolderAtATimeAndTheSameBlockEachTime)
{
    const void* kept = KeptBlock();
    void* block = TakeLargeTableBlock(100);
    EXPECT_EQ(block, kept);
    EXPECT_EQ(TakeLargeTableBlock(100), nullptr) << "held already";
    int other = 0;
    EXPECT_FALSE(GiveBackLargeTableBlock(&other));
    EXPECT_FALSE(GiveBackLargeTableBlock(nullptr));
    EXPECT_EQ(TakeLargeTableBlock(100), nullptr) << "a foreign pointer frees nothing";
    EXPECT_TRUE(GiveBackLargeTableBlock(block));
    EXPECT_EQ(TakeLargeTableBlock(kLargeTableBytes + 1), nullptr) << "more than it holds";
    EXPECT_EQ(KeptBlock(), kept);
    EXPECT_TRUE(MakeLargeTableBlock()) << "made already";
    EXPECT_EQ(KeptBlock(), kept);
    // Touching it writes nothing a holder could lose.
    auto* held = static_cast<uint8_t*>(TakeLargeTableBlock(kLargeTableBytes));
    ASSERT_EQ(held, kept);
    std::fill_n(held, kLargeTableBytes, uint8_t{0x77});
    TouchLargeTableBlock(nullptr);
    EXPECT_EQ(std::count(held, held + kLargeTableBytes, uint8_t{0x77}), static_cast<std::ptrdiff_t>(kLargeTableBytes));
    EXPECT_TRUE(GiveBackLargeTableBlock(held));
    EXPECT_EQ(KeptBlock(), kept);
}

TEST(LargeTableBlock, TheAllocatorGivesItToTheFirstLargeTableOnly)
{
    const void* kept = KeptBlock();
    const size_t whole = kLargeTableBytes / sizeof(uint64_t);
    struct Case {
        size_t elements;
        bool kept;
    } const cases[] = {{whole, true}, {whole / 2 + 1, true}, {whole / 2, false}, {16, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elements);
        TableVector table(c.elements, 7);
        EXPECT_EQ(table.data() == kept, c.kept);
        TableVector second(c.elements, 9);
        EXPECT_NE(second.data(), kept) << "one holder at a time";
        EXPECT_EQ(table[c.elements - 1], 7u);
        EXPECT_EQ(second[c.elements - 1], 9u);
    }
    // Every table gone, the block is free again.
    EXPECT_EQ(KeptBlock(), kept);
    // A table moved or swapped keeps it until the last holder goes.
    TableVector table(whole, 1);
    TableVector moved(std::move(table));
    EXPECT_EQ(moved.data(), kept);
    TableVector().swap(moved);
    EXPECT_EQ(KeptBlock(), kept);
}

}  // namespace
