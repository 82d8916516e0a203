/*
 * Pins down the generator's exact output, since a seed must give the same numbers every time.
 * Known states fix single steps, and generators with equal seeds are run side by side to show how
 * many draws a ranged call uses. Small ranges take a remainder, while large ones mask a draw to
 * the bits of n and draw again if the result is not below it.
 */
#include "foundation/runtime/random.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/threads/threads.h"

namespace {

TEST(WQRandom, NextFromKnownStates)
{
    struct Case {
        // The new state is state * 1103515245 + 12345 modulo 2^32, so state 1 leads to 1103527590.
        // Apart from that row, each row starts from the state the previous one in the chain left.
        uint32_t state, result, newState;
    } cases[] = {
        {0, 0, 12345},
        {1, 16838, 1103527590},
        {12345, 207868892, 0xD3DC167E},
        {0xD3DC167E, 4275480324u, 0xA70427DF},
        {0xA70427DF, 1853937253, 0xD6651C2C},
    };
    for (const Case& c : cases) {
        cWQRandom random(c.state);
        EXPECT_EQ(random.GetState(), c.state);
        EXPECT_EQ(random.Next(), c.result) << "from state " << c.state;
        EXPECT_EQ(random.GetState(), c.newState);
    }
}

TEST(WQRandom, SameSeedSameSequence)
{
    cWQRandom a(777);
    cWQRandom b(777);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(a.Next(), b.Next());
    b.Seed(777);
    cWQRandom c(777);
    EXPECT_EQ(b.Next(), c.Next()) << "Seed starts the sequence over";
}

TEST(WQRandom, SeedFromTheClock)
{
    const uint32_t before = plat::TimeGetTime();
    cWQRandom random(kWQRandomSeedFromClock);
    const uint32_t after = plat::TimeGetTime();
    // Unsigned differences keep this check right even if the millisecond clock wraps between the
    // readings.
    EXPECT_LE(random.GetState() - before, after - before) << "the millisecond clock's value";
}

TEST(WQRandom, SmallRanges)
{
    cWQRandom zero(5);
    EXPECT_EQ(zero.NextRange(0), 0u);
    EXPECT_EQ(zero.GetState(), 5u) << "n = 0 draws nothing";

    cWQRandom one(99);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(one.NextRange(1), 0u);

    cWQRandom ranged(4242);
    cWQRandom plain(4242);
    // The two stay in step over 50 rounds only if a small range uses exactly one draw per call.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(ranged.NextRange(8), plain.Next() % 8);

    cWQRandom spread(1);
    std::set<uint32_t> seen;
    for (int i = 0; i < 2000; ++i) {
        const uint32_t v = spread.NextRange(10);
        ASSERT_LT(v, 10u);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 10u);
}

TEST(WQRandom, LargeRangesStayBelowTheLimit)
{
    // Seeds whose first draw, masked to the bits of n, is exactly n.
    struct Case {
        uint32_t n, seed, mask, result;
    } cases[] = {
        {0x1000000, 0xFCC26354, 0x1FFFFFF, 0x4E0F27F & 0x1FFFFFF},
        {0xFFFFFF, 0xA96E2AE1, 0xFFFFFF, 0xCA83C39 & 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        cWQRandom probe(c.seed);
        ASSERT_EQ(probe.Next() & c.mask, c.n) << "the case reaches the limit";
        cWQRandom random(c.seed);
        const uint32_t v = random.NextRange(c.n);
        EXPECT_NE(v, c.n);
        EXPECT_EQ(v, c.result) << "drawn again";
    }

    cWQRandom whole(31337);
    cWQRandom plain(31337);
    EXPECT_EQ(whole.NextRange(0xFFFFFFFF), plain.Next()) << "the first value drawn";

    cWQRandom many(2024);
    // The limits lie around the 24-bit boundary and the sign bit, where a wrong mask or a signed
    // comparison would let a value reach n.
    for (uint32_t n : {0xFFFFFFu, 0x1000000u, 0x1000001u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu}) {
        for (int i = 0; i < 500; ++i)
            ASSERT_LT(many.NextRange(n), n) << n;
    }
}

}  // namespace
