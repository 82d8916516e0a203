/*
 * Checks a pool that cuts equal elements out of chunks, and the set of five such pools that serves
 * small requests by size. A chunk is added only when a Take finds no element left, so a new or
 * destroyed pool has none, and an element given back goes out with the next Take. PoolFor rounds a
 * size up to the nearest pool, 24 to the one of 32, and answers null above 128.
 */
#include "resources/store/small_object_pool.h"

#include <gtest/gtest.h>

#include <set>

TEST(FixedPool, ElementsPerChunkFollowTheElementSize)
{
    struct Case {
        size_t size;
        size_t perChunk;
    };
    // The counts are 8176 divided by the size, rounded down: 8176 / 24 = 340.67 gives 340.
    for (Case c : {Case{8, 1022}, Case{16, 511}, Case{24, 340}, Case{32, 255}, Case{64, 127}, Case{128, 63}}) {
        cKXFixedPool pool(c.size);
        EXPECT_EQ(pool.ElementsPerChunk(), c.perChunk) << c.size;
    }
}

TEST(FixedPool, HandsOut340DistinctElementsOf24BytesBeforeASecondChunk)
{
    cKXFixedPool pool(24);
    EXPECT_EQ(pool.ChunkCount(), 0u);
    std::set<char*> seen;
    for (int i = 0; i < 340; ++i) {
        auto* element = static_cast<char*>(pool.Take());
        ASSERT_NE(element, nullptr);
        for (char* other : seen)
            ASSERT_TRUE(element + 24 <= other || other + 24 <= element) << "elements overlap";
        seen.insert(element);
    }
    EXPECT_EQ(pool.ChunkCount(), 1u);
    ASSERT_NE(pool.Take(), nullptr);
    EXPECT_EQ(pool.ChunkCount(), 2u);
}

TEST(FixedPool, GivenBackElementIsTakenAgainAndNullIsIgnored)
{
    cKXFixedPool pool(24);
    void* first = pool.Take();
    void* second = pool.Take();
    pool.GiveBack(nullptr);
    pool.GiveBack(first);
    EXPECT_EQ(pool.Take(), first);
    EXPECT_NE(pool.Take(), second);
    pool.Destroy();
    EXPECT_EQ(pool.ChunkCount(), 0u);
    EXPECT_NE(pool.Take(), nullptr);
}

TEST(SmallObjectPool, FivePoolsOfDoublingSizes)
{
    cKXSmallObjectPool pools;
    const size_t sizes[cKXSmallObjectPool::kPoolCount] = {8, 16, 32, 64, 128};
    for (int i = 0; i < cKXSmallObjectPool::kPoolCount; ++i)
        EXPECT_EQ(pools.Pool(i).ElementSize(), sizes[i]);
    EXPECT_EQ(pools.PoolFor(1), &pools.Pool(0));
    EXPECT_EQ(pools.PoolFor(24), &pools.Pool(2));
    EXPECT_EQ(pools.PoolFor(128), &pools.Pool(4));
    EXPECT_EQ(pools.PoolFor(129), nullptr);
}
