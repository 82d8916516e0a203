// The frame timer: real time in steps of at most 2000 ms, the offset that
// drops a stall's excess for good, and unsigned wrap-around.
#include <gtest/gtest.h>

#include "app/editor/frame_timer.h"

namespace {

struct cStep {
    uint32_t raw;
    uint32_t frameTime;
    uint32_t delta;
    uint32_t offset;
};

struct cTimerCase {
    const char* name;
    cFrameTimer start;
    std::vector<cStep> steps;
};

class FrameTimerSteps : public testing::TestWithParam<cTimerCase> {};

TEST_P(FrameTimerSteps, AdvanceByTheRule)
{
    cFrameTimer timer = GetParam().start;
    uint32_t count = timer.frameCount;
    for (const cStep& step : GetParam().steps) {
        SCOPED_TRACE(step.raw);
        EXPECT_EQ(timer.Advance(step.raw), step.raw);
        EXPECT_EQ(timer.now, step.raw);
        EXPECT_EQ(timer.frameTime, step.frameTime);
        EXPECT_EQ(timer.delta, step.delta);
        EXPECT_EQ(timer.offset, step.offset);
        EXPECT_EQ(timer.frameCount, ++count);
        EXPECT_EQ(timer.maximumStep, 2000u);
    }
}

constexpr uint32_t kBoot = 7'000'000;
// After the first update at kBoot: frame time 2000, offset 2000 - kBoot.
constexpr uint32_t kOffset = 2000u - kBoot;

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameTimerSteps,
    testing::Values(
        // The first update sees the whole time since start and clamps it.
        cTimerCase{"first update", {}, {{kBoot, 2000, 2000, kOffset}}},
        // A system started under 2000 ms ago is not clamped.
        cTimerCase{"young system", {}, {{1500, 1500, 1500, 0}}},
        cTimerCase{"16 ms apart", {}, {{kBoot, 2000, 2000, kOffset}, {kBoot + 16, 2016, 16, kOffset}}},
        // Exactly the maximum step is taken as it is; one more is clamped and
        // the offset absorbs the excess millisecond.
        cTimerCase{"exactly 2000", {}, {{kBoot, 2000, 2000, kOffset}, {kBoot + 2000, 4000, 2000, kOffset}}},
        cTimerCase{"2001", {}, {{kBoot, 2000, 2000, kOffset}, {kBoot + 2001, 4000, 2000, kOffset - 1}}},
        // A 5000 ms stall moves the clock by 2000; the 3000 beyond are gone.
        cTimerCase{"stall",
                   {},
                   {{kBoot, 2000, 2000, kOffset},
                    {kBoot + 5000, 4000, 2000, kOffset - 3000},
                    {kBoot + 5010, 4010, 10, kOffset - 3000}}},
        // Across the wrap of the raw clock the differences stay true.
        cTimerCase{"raw wraps",
                   {5000, 16, 0xFFFFFFF0u, 9, 5000u - 0xFFFFFFF0u, 2000},
                   {{0x00000010u, 5032, 32, 5000u - 0xFFFFFFF0u}}}),
    [](const testing::TestParamInfo<cTimerCase>& info) {
        std::string name = info.param.name;
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(FrameTimer, TheGlobalStartsAtRestAndFollowsItsClock)
{
    gFrameTimer = cFrameTimer{};
    EXPECT_EQ(gFrameTimer.frameTime, 0u);
    EXPECT_EQ(gFrameTimer.maximumStep, 2000u);
    uint32_t clock = 123456;
    SetFrameClockSource([](uintptr_t data) { return *reinterpret_cast<uint32_t*>(data); },
                        reinterpret_cast<uintptr_t>(&clock));
    EXPECT_EQ(UpdateFrameTimer(), 123456u);
    EXPECT_EQ(gFrameTimer.frameTime, 2000u);
    clock += 40;
    UpdateFrameTimer();
    EXPECT_EQ(gFrameTimer.frameTime, 2040u);
    EXPECT_EQ(gFrameTimer.frameCount, 2u);
    SetFrameClockSource(nullptr, 0);
    gFrameTimer = cFrameTimer{};
}

}  // namespace
