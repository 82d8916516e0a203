// The value ramp: a straight line to the target at a constant rate,
// exactly on the target from the truncated end tick on.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/editor/value_ramp.h"

namespace {

struct cSample {
    uint32_t tick;
    float value;
};

struct cRampCase {
    float start, target, rate;
    uint32_t startTick;
    uint32_t endTick;
    std::vector<cSample> samples;
};

class ValueRampCases : public testing::TestWithParam<cRampCase> {};

TEST_P(ValueRampCases, SampleTheLine)
{
    const cRampCase& c = GetParam();
    cValueRamp ramp(0.0f);
    ramp.Start(c.start, c.target, c.rate, c.startTick);
    EXPECT_EQ(ramp.GetEndTick(), c.endTick);
    EXPECT_GE(ramp.GetRate(), 0.0f);
    for (const cSample& s : c.samples) {
        SCOPED_TRACE(s.tick);
        EXPECT_FLOAT_EQ(ramp.GetValue(s.tick), s.value);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ValueRampCases,
    testing::Values(
        cRampCase{0, 100, 0.5f, 1000, 1200, {{1000, 0}, {1100, 50}, {1200, 100}, {5000, 100}}},
        cRampCase{100, 0, 0.5f, 1000, 1200, {{1000, 100}, {1100, 50}, {1200, 0}, {1300, 0}}},
        // A negative rate moves like the positive one.
        cRampCase{0, 100, -0.5f, 1000, 1200, {{1100, 50}, {1200, 100}}},
        // The end tick is truncated: the start lies a part step closer.
        cRampCase{0, 10, 3.0f, 500, 503, {{500, 1}, {502, 7}, {503, 10}}},
        // At rest: start equals target.
        cRampCase{42, 42, 0.5f, 900, 900, {{900, 42}, {901, 42}}},
        // A tick before the start is not clamped: the line goes on.
        cRampCase{0, 100, 0.5f, 1000, 1200, {{900, -50}}},
        // The end tick wraps past 2^32; after the wrap the unsigned
        // difference holds.
        cRampCase{0, 100, 1.0f, 0xFFFFFFC0u, 0x24u, {{0x4u, 68}, {0x24u, 100}}}));

TEST(ValueRamp, ANewRampRestsOnItsInitialValue)
{
    cValueRamp ramp(7.5f);
    EXPECT_FLOAT_EQ(ramp.GetValue(0), 7.5f);
    EXPECT_FLOAT_EQ(ramp.GetValue(123456), 7.5f);
    EXPECT_FLOAT_EQ(ramp.GetRate(), 1.0f);
}

TEST(ValueRamp, StartFromKeepsTargetAndRate)
{
    cValueRamp ramp(0.0f);
    ramp.Start(0, 100, 0.5f, 1000);
    // Started again half-way from the value reached: the same line on.
    const float halfway = ramp.GetValue(1100);
    ramp.StartFrom(halfway, 1100);
    EXPECT_EQ(ramp.GetEndTick(), 1200u);
    EXPECT_FLOAT_EQ(ramp.GetValue(1150), 75);
    // Turned round: the target now lies below.
    ramp.StartFrom(300, 2000);
    EXPECT_EQ(ramp.GetEndTick(), 2400u);
    EXPECT_FLOAT_EQ(ramp.GetValue(2200), 200);
}

TEST(ValueRamp, AZeroRateStaysFinite)
{
    cValueRamp ramp(0.0f);
    ramp.Start(0, 100, 0.0f, 1000);
    EXPECT_EQ(ramp.GetEndTick(), 1000u + 0x7FFFFFFFu);
    EXPECT_TRUE(std::isfinite(ramp.GetValue(5000)));
    ramp.Start(5, 5, 0.0f, 1000);
    EXPECT_FLOAT_EQ(ramp.GetValue(1000 + 0x7FFFFFFFu), 5);
}

}  // namespace
