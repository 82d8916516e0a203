/*
 * Checks the processor queries in two ways. On x86 the identification calls are compared with what
 * the kernel lists in /proc/cpuinfo, and the speed measurements are run for real and checked for
 * consistency between their fields, because their values depend on the machine. The choice of a
 * timing method and the arithmetic behind the speeds are separate functions without hardware
 * access, so tables of fixed inputs cover them exactly on any machine. A measurement goes from
 * plan to timing to arithmetic, and the tests enter at each of these stages.
 */
#include "foundation/runtime/processor.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

namespace {

// The first processor's entries of /proc/cpuinfo, to check the answers
// against what the kernel read.
std::map<std::string, std::string> CpuInfo()
{
    std::map<std::string, std::string> info;
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    // A blank line ends the block of one processor, so the loop stops there and later processors
    // do not overwrite the entries.
    while (std::getline(in, line) && !line.empty()) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string key = line.substr(0, colon);
        // Keys are padded with tabs before the colon, so "cpu family\t: 6" gives the key "cpu
        // family". A key of blanks only becomes empty, because npos + 1 wraps to 0.
        key.erase(key.find_last_not_of(" \t") + 1);
        // Skips the colon and the space after it. A line that ends in its colon has colon + 2 one
        // past the size, and the check gives it an empty value where substr would throw.
        info[key] = colon + 2 <= line.size() ? line.substr(colon + 2) : "";
    }
    return info;
}

bool HasFlag(const std::string& flags, const std::string& flag)
{
    std::istringstream words(flags);
    std::string word;
    // Compares whole words. A plain substring search for "tsc" would also succeed on
    // "constant_tsc".
    while (words >> word) {
        if (word == flag)
            return true;
    }
    return false;
}

#if defined(__x86_64__) || defined(__i386__)
TEST(ProcessorTest, IdentifiesThisMachine)
{
    const auto info = CpuInfo();
    // The lookups with at() below throw on a missing key, so the test stops here first if the
    // kernel lists fewer fields.
    ASSERT_TRUE(info.count("vendor_id") && info.count("cpu family") && info.count("model") &&
                info.count("stepping") && info.count("flags"));
    EXPECT_EQ(KXIsCpuidSupported(), 1u);

    char vendor[16];
    // The buffer starts without a zero byte. The vendor has 12 characters and the length passed is
    // 16, so the string read below ends only because the call wrote the terminator.
    std::memset(vendor, '#', sizeof vendor);
    EXPECT_EQ(KXGetProcessorVendor(vendor, sizeof vendor), 1u);
    EXPECT_EQ(std::string(vendor), info.at("vendor_id"));

    const uint32_t family = static_cast<uint32_t>(std::stoul(info.at("cpu family")));
    // The kernel reports the extended family already added in, while the basic field has four bits
    // and stops at 15. A family of 23 is therefore expected as 15.
    const uint32_t baseFamily = family >= 15 ? 15 : family;
    const bool intel = info.at("vendor_id") == "GenuineIntel";
    const uint16_t generation = KXGetProcessorGeneration();
    // The low 15 bits carry the family and the top bit marks a maker other than Intel, so family 6
    // from another maker reads 0x8006.
    EXPECT_EQ(generation & 0x7FFF, baseFamily);
    EXPECT_EQ((generation & kKXGenerationNotIntel) != 0, !intel);
    EXPECT_EQ(KXIsNotIntelFlagSet(), !intel);

    const uint16_t signature = KXGetProcessorSignature();
    EXPECT_EQ(signature & 0xF, std::stoul(info.at("stepping")));
    // Stepping, model and family take four bits each from the bottom up, and only the low four
    // bits of the model fit. Family 6, model 158 (0x9E), stepping 10 gives 0x6EA in the low 12
    // bits.
    EXPECT_EQ((signature >> 4) & 0xF, std::stoul(info.at("model")) & 0xF);
    EXPECT_EQ((signature >> 8) & 0xF, baseFamily);

    const uint32_t features = KXGetProcessorFeatures();
    EXPECT_EQ((features & 0x1) != 0, HasFlag(info.at("flags"), "fpu"));
    EXPECT_EQ((features & kKXFeatureTimeStamp) != 0, HasFlag(info.at("flags"), "tsc"));
    EXPECT_EQ((features & (1u << 23)) != 0, HasFlag(info.at("flags"), "mmx"));
    EXPECT_EQ((features & (1u << 26)) != 0, HasFlag(info.at("flags"), "sse2"));

    if ((features & kKXFeatureTimeStamp) != 0) {
        const cKXTimeStamp first = KXReadTimeStamp();
        const cKXTimeStamp second = KXReadTimeStamp();
        // Joins the two 32-bit halves before comparing, since the low half alone wraps and could
        // make the later reading look smaller.
        const uint64_t a = (uint64_t{first.high} << 32) | first.low;
        const uint64_t b = (uint64_t{second.high} << 32) | second.low;
        EXPECT_NE(a, 0u);
        EXPECT_GE(b, a);
    }
    EXPECT_EQ(KXGetProcessorUnitVersion(), 0x0101);
}

TEST(ProcessorTest, VendorIsCopiedLikeStrncpy)
{
    char full[13];
    KXGetProcessorVendor(full, 12);
    // With a length of 12 the copy fills the characters and adds no terminator, so it is set by
    // hand.
    full[12] = 0;
    for (uint32_t length : {0u, 1u, 5u, 12u, 13u}) {
        char out[16];
        std::memset(out, '#', sizeof out);
        KXGetProcessorVendor(out, length);
        const uint32_t copied = std::min(length, 12u);
        EXPECT_EQ(std::string(out, copied), std::string(full, copied)) << length;
        // A length of 13 leaves room for the zero at index 12. For 0, 1, 5 and 12 the byte after
        // the copied part must still hold the filler.
        if (length > 12)
            EXPECT_EQ(out[12], 0);
        else
            EXPECT_EQ(out[length], '#') << "nothing written past " << length;
    }
}

TEST(ProcessorTest, MeasuresTheSpeedOnThisMachine)
{
    // The branch taken depends on the processor running the test: with no clocks given, Intel
    // parts are timed and other makers' parts report zeros.
    const bool intel = (KXGetProcessorGeneration() & kKXGenerationNotIntel) == 0;
    const cKXProcessorSpeed speed = KXMeasureProcessorSpeed(0);
    if (intel) {
        // The counter timing: cycles over microseconds.
        EXPECT_GT(speed.microseconds, 0u);
        EXPECT_EQ(speed.rawMHz, speed.cycles / speed.microseconds);
        EXPECT_GE(speed.normalizedMHz, speed.rawMHz);
        EXPECT_LE(speed.normalizedMHz, speed.rawMHz + 1);
    } else {
        // Another maker's processor is timed by the clock's edges, which a
        // user program cannot read.
        EXPECT_EQ(speed.cycles, 0u);
        EXPECT_EQ(speed.microseconds, 0u);
        EXPECT_EQ(speed.rawMHz, 0u);
        EXPECT_EQ(speed.normalizedMHz, 0u);
        EXPECT_EQ(KXGetProcessorSpeed(150), 0u) << "the clocks argument is ignored";
    }
    EXPECT_EQ(KXGetProcessorSpeedRaw(-1), 0u) << "clock-edge timing measures nothing here";
}

// Hands plans straight to the timing code, so the methods that this machine's own plan would not
// choose are run as well.
TEST(ProcessorTest, EveryTimingRunsHere)
{
    struct Case {
        cKXSpeedPlan plan;
        bool measures;
    };
    const Case cases[] = {
        {{eKXSpeedMethod::BitScan, 600000}, true},
        {{eKXSpeedMethod::Counter, 0}, true},
        {{eKXSpeedMethod::ClockEdge, 0}, false},
        {{eKXSpeedMethod::None, 0}, false},
    };
    for (const Case& c : cases) {
        const cKXProcessorSpeed speed = KXRunSpeedMethod(c.plan);
        SCOPED_TRACE(static_cast<int>(c.plan.method));
        if (!c.measures) {
            // The OR of the four fields is 0 only if each of them is 0.
            EXPECT_EQ(speed.cycles | speed.microseconds | speed.rawMHz | speed.normalizedMHz, 0u);
            continue;
        }
        if (c.plan.method == eKXSpeedMethod::BitScan) {
            EXPECT_EQ(speed.cycles, 600000u);
        } else {
            EXPECT_GE(speed.microseconds, 300u) << "at least three tries of 100 microseconds";
        }
        // A bit-scan loop too quick for half a microsecond measures nothing,
        // as the unit says; anything measured is cycles over microseconds.
        if (speed.microseconds != 0) {
            EXPECT_EQ(speed.rawMHz, speed.cycles / speed.microseconds);
            // The subtraction is unsigned, so a normalized speed below the raw one wraps to a huge
            // number and fails as well.
            EXPECT_LE(speed.normalizedMHz - speed.rawMHz, 1u);
        }
    }
}
#endif

TEST(ProcessorTest, CountFollowsTheAffinity)
{
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    EXPECT_EQ(KXGetProcessorCount(), static_cast<uint32_t>(CPU_COUNT(&all)));
    int first = 0;
    // The calling thread runs on some processor of the mask, so a set bit is found and the loop
    // ends.
    while (!CPU_ISSET(first, &all))
        ++first;
    uint32_t pinned = 0;
    // An affinity set with pid 0 applies to the calling thread alone, so pinning a worker leaves
    // the test's own thread with its full mask. If pinning fails, pinned stays 0 and the check
    // after the join reports it.
    std::thread worker([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        if (sched_setaffinity(0, sizeof one, &one) == 0)
            pinned = KXGetProcessorCount();
    });
    worker.join();
    EXPECT_EQ(pinned, 1u);
}

TEST(ProcessorTest, ChoiceOfSpeedMethod)
{
    struct Case {
        uint16_t generation;
        uint32_t features;
        int32_t clocks;
        eKXSpeedMethod method;
        uint32_t cycles;
    };
    const uint32_t tsc = kKXFeatureTimeStamp;
    // A positive clocks value is multiplied by 4000 after a cap at 150: 1 gives 4000 cycles, and
    // both 150 and 200 give 600000. With clocks at 0 the cycles come from a factor per generation,
    // for example 115 * 4000 for generation 3. The top bit of the generation sends the choice down
    // the path that ignores clocks.
    const Case cases[] = {
        {0x8006, tsc, 100, eKXSpeedMethod::ClockEdge, 38 * 4000},  // not Intel: clocks ignored
        {0x8004, 0, 100, eKXSpeedMethod::BitScan, 47 * 4000},
        {0x8000, 0, 0, eKXSpeedMethod::BitScan, 0},
        {6, tsc, 200, eKXSpeedMethod::BitScan, 600000},  // capped at 150, even with a counter
        {6, tsc, 150, eKXSpeedMethod::BitScan, 600000},
        {6, tsc, 1, eKXSpeedMethod::BitScan, 4000},
        {6, tsc, 0, eKXSpeedMethod::Counter, 38 * 4000},
        {6, tsc, -5, eKXSpeedMethod::ClockEdge, 38 * 4000},
        {0, 0, 0, eKXSpeedMethod::None, 0},
        {2, 0, 0, eKXSpeedMethod::None, 0},
        {2, 0, 10, eKXSpeedMethod::None, 40000},
        {3, 0, 0, eKXSpeedMethod::BitScan, 115 * 4000},
        {5, 0, 0, eKXSpeedMethod::BitScan, 43 * 4000},
        {15, 0, 0, eKXSpeedMethod::BitScan, 38 * 4000},
        {0x7FFF, 0, -1, eKXSpeedMethod::BitScan, 38 * 4000},
    };
    for (const Case& c : cases) {
        const cKXSpeedPlan plan = KXPlanProcessorSpeed(c.generation, c.features, c.clocks);
        EXPECT_EQ(plan.method, c.method) << std::hex << c.generation << " " << c.features << " " << std::dec
                                         << c.clocks;
        // The cycles column is compared for bit-scan plans only, so its values in the other rows
        // are not checked.
        if (plan.method == eKXSpeedMethod::BitScan) {
            EXPECT_EQ(plan.cycles, c.cycles) << std::hex << c.generation << std::dec << " " << c.clocks;
        }
    }
}

TEST(ProcessorTest, BitScanArithmetic)
{
    struct Case {
        uint32_t cycles, ticks;
        bool ok;
        cKXProcessorSpeed speed;
    };
    // At 10,000,000 ticks a second, ten ticks make a microsecond: 2000 ticks are 200 us, and
    // 600000 / 200 = 3000. In the wrapping row, 50000 * 100000 is 5,000,000,000, which leaves
    // 705,032,704 in 32 bits and so 705 us instead of 5000.
    const Case cases[] = {
        {600000, 2000, true, {600000, 200, 3000, 3000}},
        {152000, 1234, true, {152000, 123, 1235, 1236}},   // 123.4 us; remainder 95 over half
        {152000, 1235, true, {152000, 124, 1225, 1226}},   // 123.5 us rounds up
        {600000, 50000, true, {600000, 705, 851, 851}},    // 32-bit products wrap
        {600000, 4, false, {}},                             // under half a microsecond
    };
    for (const Case& c : cases) {
        // Starts with 9 in each field, so a field the call forgets to write does not match by
        // accident.
        cKXProcessorSpeed speed{9, 9, 9, 9};
        ASSERT_EQ(KXBitScanSpeed(c.cycles, c.ticks, 10000000, speed), c.ok) << c.ticks;
        if (!c.ok)
            continue;
        EXPECT_EQ(speed.cycles, c.speed.cycles);
        EXPECT_EQ(speed.microseconds, c.speed.microseconds) << c.ticks;
        EXPECT_EQ(speed.rawMHz, c.speed.rawMHz) << c.ticks;
        EXPECT_EQ(speed.normalizedMHz, c.speed.normalizedMHz) << c.ticks;
    }
    cKXProcessorSpeed speed{};
    EXPECT_FALSE(KXBitScanSpeed(1, 1, 9, speed)) << "a frequency under 10 divides by 0";
}

TEST(ProcessorTest, CounterArithmetic)
{
    struct TryCase {
        uint32_t cycles, scaled;
        bool ok;
        uint32_t speed;
    };
    // The scaled value over the frequency of 1,000,000 gives microseconds, so 100000000 is 100 us
    // and 300000 / 100 = 3000. A remainder of 51 rounds the speed up and exactly 50 does not. In
    // the last row 0.4 us rounds to 0, which leaves nothing to divide by.
    const TryCase tries[] = {
        {300000, 100000000, true, 3000},
        {300051, 100000000, true, 3001},  // remainder over half rounds up
        {300050, 100000000, true, 3000},
        {300000, 100500000, true, 2970},  // 100.5 us count as 101
        {300000, 400000, false, 0},
    };
    for (const TryCase& t : tries) {
        uint32_t speed = 0;
        ASSERT_EQ(KXCounterTrySpeed(t.cycles, t.scaled, 1000000, speed), t.ok) << t.cycles;
        if (t.ok) {
            EXPECT_EQ(speed, t.speed) << t.cycles << "/" << t.scaled;
        }
    }

    struct AgreeCase {
        uint32_t speeds[3];
        bool agree;
    };
    // A spread of 2 between the three tries still agrees, and a spread of 3 does not.
    const AgreeCase agree[] = {
        {{3000, 3001, 3002}, true},
        {{3000, 3000, 3000}, true},
        {{3000, 3000, 3003}, false},
        {{0, 0, 3000}, false},
    };
    for (const AgreeCase& a : agree)
        EXPECT_EQ(KXCounterTriesAgree(a.speeds), a.agree) << a.speeds[0] << " " << a.speeds[1] << " " << a.speeds[2];

    struct SumCase {
        uint32_t cycles, micro;
        uint32_t raw, normalized;
    };
    // The rounding differs from ordinary half-up: 3.55 stays at 3, because a hundredths digit of 5
    // does not lift the tenths and tenths of 5 do not round up.
    const SumCase sums[] = {
        {900000, 300, 3000, 3000},
        {1000, 3, 333, 333},
        {2000, 3, 666, 667},
        {356, 100, 3, 4},  // 3.56: the hundredths lift the tenths to 6
        {355, 100, 3, 3},
        {359, 100, 3, 4},
    };
    for (const SumCase& s : sums) {
        cKXProcessorSpeed speed{};
        ASSERT_TRUE(KXCounterSpeed(s.cycles, s.micro, speed));
        EXPECT_EQ(speed.cycles, s.cycles);
        EXPECT_EQ(speed.microseconds, s.micro);
        EXPECT_EQ(speed.rawMHz, s.raw) << s.cycles << "/" << s.micro;
        EXPECT_EQ(speed.normalizedMHz, s.normalized) << s.cycles << "/" << s.micro;
    }
    cKXProcessorSpeed speed{};
    EXPECT_FALSE(KXCounterSpeed(100, 0, speed));
}

}  // namespace
