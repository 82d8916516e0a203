/*
 * Identifies the processor through CPUID and measures its clock rate. Reads of leaf 1 go through a
 * vendor comparison that may set a process-wide flag, which the generation code carries in its top
 * bit. A measurement first plans a method from generation, features and the clocks argument, then
 * times it and passes the counts to arithmetic functions that read no clock themselves. A failed
 * measurement ends as an all-zero record.
 */
#include "foundation/runtime/processor.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/threads/threads.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define TRAVONEL_X86 1
#else
#define TRAVONEL_X86 0
#endif

namespace {

std::atomic<int> gNotIntel{0};

// Cycles of one bit-scan loop iteration by generation 0 to 11.
constexpr uint32_t kLoopCycles[12] = {0, 0, 0, 115, 47, 43, 38, 38, 38, 38, 38, 38};
// KXPlanProcessorSpeed multiplies by its own literal 4000, so the two must change together.
constexpr uint32_t kLoopIterations = 4000;

#if TRAVONEL_X86
struct Leaf {
    uint32_t eax, ebx, ecx, edx;
};

Leaf Cpuid(uint32_t leaf)
{
    Leaf r{};
    __cpuid(leaf, r.eax, r.ebx, r.ecx, r.edx);
    return r;
}

void VendorText(char out[12])
{
    // Leaf 0 gives the text in the order EBX, EDX, ECX, without a terminator.
    const Leaf l = Cpuid(0);
    std::memcpy(out, &l.ebx, 4);
    std::memcpy(out + 4, &l.edx, 4);
    std::memcpy(out + 8, &l.ecx, 4);
}

// Leaf 1, after the vendor comparison that marks a processor not made by Intel.
Leaf ComparedLeaf1()
{
    char vendor[12];
    VendorText(vendor);
    if (std::memcmp(vendor, "GenuineIntel", 12) != 0)
        gNotIntel.store(1, std::memory_order_relaxed);
    return Cpuid(1);
}
#endif

// The generation without CPUID: a processor this build does not know.
constexpr uint16_t kUnknownGeneration = 0;

// Rounds n / d to the nearest whole number, halves up.
uint32_t RoundedQuotient(uint32_t n, uint32_t d)
{
    const uint32_t q = n / d;
    // Comparing with the distance to the next multiple avoids doubling the remainder, which could
    // overflow: 7 / 2 leaves 1, and 1 >= 2 - 1, so the result is 4. d must not be 0.
    return n % d >= d - n % d ? q + 1 : q;
}

bool BitScanTiming(uint32_t cycles, cKXProcessorSpeed& out)
{
#if TRAVONEL_X86
    const uint32_t frequency = static_cast<uint32_t>(plat::kPerformanceFrequency);
    uint32_t smallest = 0xFFFFFFFF;
    // Keeps the shortest of ten runs, since interruptions only lengthen a run.
    for (int run = 0; run < 10; ++run) {
        const uint32_t start = static_cast<uint32_t>(plat::QueryPerformanceCounter());
        uint32_t scanned = 0;
        for (uint16_t i = kLoopIterations; i != 0; --i)
            __asm__ volatile("bsf %1, %0" : "=r"(scanned) : "r"(0x80000000u));
        const uint32_t end = static_cast<uint32_t>(plat::QueryPerformanceCounter());
        smallest = std::min(smallest, end - start);
    }
    return KXBitScanSpeed(cycles, smallest, frequency, out);
#else
    (void)cycles;
    (void)out;
    return false;
#endif
}

bool CounterTiming(cKXProcessorSpeed& out)
{
#if TRAVONEL_X86
    // Ticks * 100000 / (frequency / 10) gives microseconds with a smaller product than ticks *
    // 1000000.
    const uint32_t divisor = static_cast<uint32_t>(plat::kPerformanceFrequency) / 10;
    const plat::ThreadHandle thread = plat::GetCurrentThread();
    uint32_t cycleSum = 0;
    uint32_t microSum = 0;
    uint32_t speeds[3] = {0, 0, 0};
    for (int tries = 1; tries <= 20; ++tries) {
        const uint32_t t0 = static_cast<uint32_t>(plat::QueryPerformanceCounter());
        // The raised priority makes it less likely that another thread runs inside the measured
        // span. If the old priority cannot be read it is left alone, as it could not be restored.
        const int priority = plat::GetThreadPriority(thread);
        if (priority != plat::kThreadPriorityError)
            plat::SetThreadPriority(thread, plat::kThreadPriorityTimeCritical);
        // The measured span starts and ends on a counter step; the poll is
        // the measurement, bounded by the 1,050 ticks it waits for.
        uint32_t start = t0;
        uint64_t startStamp = 0;
        // Waits at least 50 ticks, then stamps right after each counter reading, so both ends of
        // the span have a similar delay between the two clocks.
        do {
            start = static_cast<uint32_t>(plat::QueryPerformanceCounter());
            startStamp = __rdtsc();
        } while (start - t0 < 50);
        uint32_t end = start;
        uint64_t endStamp = 0;
        do {
            end = static_cast<uint32_t>(plat::QueryPerformanceCounter());
            endStamp = __rdtsc();
        } while (end - start < 1000);
        if (priority != plat::kThreadPriorityError)
            plat::SetThreadPriority(thread, priority);

        // Equals (end - start) * 100000 modulo 2^32, also when the counter wrapped: 1000 ticks
        // give 100000000.
        const uint32_t scaled = end * 100000u - start * 100000u;
        const uint32_t cycles = static_cast<uint32_t>(endStamp) - static_cast<uint32_t>(startStamp);
        cycleSum += cycles;
        microSum += scaled / divisor;
        // Slides the window of the last three speeds; KXCounterTrySpeed fills the free slot.
        // Before the third try older slots still hold zeros, hence the tries >= 3 test.
        speeds[0] = speeds[1];
        speeds[1] = speeds[2];
        if (!KXCounterTrySpeed(cycles, scaled, divisor, speeds[2]))
            return false;
        if (tries >= 3 && KXCounterTriesAgree(speeds))
            break;
    }
    return KXCounterSpeed(cycleSum, microSum, out);
#else
    (void)out;
    return false;
#endif
}

}  // namespace

uint32_t KXIsCpuidSupported()
{
#if TRAVONEL_X86
    return __get_cpuid_max(0, nullptr) != 0 ? 1 : 0;
#else
    return 0;
#endif
}

uint16_t KXGetProcessorGeneration()
{
    uint16_t generation = kUnknownGeneration;
#if TRAVONEL_X86
    // ComparedLeaf1 has to run before the flag is read below, because it sets that flag. An EAX of
    // 0x000306A9 becomes 0x306 after the shift and generation 6 after the mask.
    generation = static_cast<uint16_t>((ComparedLeaf1().eax >> 8) & 0xF);
#endif
    if (gNotIntel.load(std::memory_order_relaxed) != 0)
        generation |= kKXGenerationNotIntel;
    return generation;
}

uint32_t KXGetProcessorVendor(char* destination, uint32_t length)
{
    if (destination == nullptr)
        length = 0;
    if (length == 0)
        return KXIsCpuidSupported();
#if TRAVONEL_X86
    char vendor[13] = {};
    VendorText(vendor);
    std::strncpy(destination, vendor, length);
    return 1;
#else
    std::strncpy(destination, "Unknown", length);
    return 0;
#endif
}

uint16_t KXGetProcessorSignature()
{
#if TRAVONEL_X86
    return static_cast<uint16_t>(ComparedLeaf1().eax & 0xFFFF);
#else
    return static_cast<uint16_t>((KXGetProcessorGeneration() & 0xFF) << 8);
#endif
}

uint32_t KXGetProcessorFeatures()
{
#if TRAVONEL_X86
    return ComparedLeaf1().edx;
#else
    return 0;
#endif
}

cKXTimeStamp KXReadTimeStamp()
{
#if TRAVONEL_X86
    if ((KXGetProcessorFeatures() & kKXFeatureTimeStamp) != 0) {
        const uint64_t stamp = __rdtsc();
        return {static_cast<uint32_t>(stamp >> 32), static_cast<uint32_t>(stamp)};
    }
#endif
    return {0, 0};
}

uint32_t KXGetProcessorCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    const int count = CPU_COUNT(&set);
    return count > 0 ? static_cast<uint32_t>(count) : 1;
}

uint16_t KXGetProcessorUnitVersion()
{
    return 0x0101;
}

bool KXIsNotIntelFlagSet()
{
    // Stays false until the generation, signature or features have been asked for;
    // KXGetProcessorVendor reads the text without comparing it.
    return gNotIntel.load(std::memory_order_relaxed) != 0;
}

cKXSpeedPlan KXPlanProcessorSpeed(uint16_t generationCode, uint32_t features, int32_t clocks)
{
    // Drops the vendor bit and caps the value at 11, the last index of kLoopCycles.
    const uint32_t generation = std::min<uint32_t>(generationCode & 0x7FFF, 11);
    const bool notIntel = (generationCode & kKXGenerationNotIntel) != 0;
    // A processor not made by Intel is handled as if clocks were -1, so a caller's count is
    // ignored.
    const int32_t value = notIntel ? -1 : clocks;
    const bool given = value > 0;
    // Cycles of the whole loop: generation 6 without a count gives 38 * 4000 = 152000; clocks =
    // 200 is capped to 150 and gives 600000.
    const uint32_t cycles = (given ? static_cast<uint32_t>(std::min(value, 150)) : kLoopCycles[generation]) * 4000u;
    // With a time-stamp counter, clocks = 0 selects the counter timing and a negative value the
    // clock method; a positive count goes on to the tests below.
    if ((features & kKXFeatureTimeStamp) != 0 && !given)
        return {value == 0 ? eKXSpeedMethod::Counter : eKXSpeedMethod::ClockEdge, cycles};
    if (generation >= 3 || notIntel)
        return {eKXSpeedMethod::BitScan, cycles};
    return {eKXSpeedMethod::None, cycles};
}

bool KXBitScanSpeed(uint32_t cycles, uint32_t ticks, uint32_t frequency, cKXProcessorSpeed& out)
{
    const uint32_t divisor = frequency / 10;
    if (divisor == 0)
        return false;
    const uint32_t micro = RoundedQuotient(ticks * 100000u, divisor);
    if (micro == 0)
        return false;
    const uint32_t raw = cycles / micro;
    // Cycles per microsecond are MHz. 152000 cycles in 45 microseconds give 3377 with 35 left
    // over, more than 22, so the normalized value is 3378; an exact half stays down.
    out = {cycles, micro, raw, cycles % micro > micro / 2 ? raw + 1 : raw};
    return true;
}

bool KXCounterTrySpeed(uint32_t cycles, uint32_t scaledMicroseconds, uint32_t divisor, uint32_t& speed)
{
    if (divisor == 0)
        return false;
    const uint32_t micro = RoundedQuotient(scaledMicroseconds, divisor);
    if (micro == 0)
        return false;
    speed = cycles / micro;
    if (cycles % micro > micro / 2)
        ++speed;
    return true;
}

bool KXCounterTriesAgree(const uint32_t speeds[3])
{
    const int64_t sum = int64_t{speeds[0]} + speeds[1] + speeds[2];
    for (int i = 0; i < 3; ++i) {
        // Three times the distance from the mean, which avoids a division; each speed must lie
        // within 1 MHz of it. 3000, 3001, 3002 give -3, 0, 3 and agree; 3000, 3000, 3002 give -2,
        // -2, 4 and do not.
        const int64_t gap = 3 * int64_t{speeds[i]} - sum;
        if (gap > 3 || gap < -3)
            return false;
    }
    return true;
}

bool KXCounterSpeed(uint32_t cycles, uint32_t microseconds, cKXProcessorSpeed& out)
{
    if (microseconds == 0)
        return false;
    const uint32_t raw = cycles / microseconds;
    // Rounds digit by digit, going up from 6. For 2560 cycles in 1000 microseconds tenths is 25,
    // the next digit 6 lifts it to 26, and that 6 lifts raw from 2 to 3; 2550 cycles stay at 2.
    uint32_t tenths = (10u * cycles) / microseconds;
    if ((100u * cycles) / microseconds - 10u * tenths >= 6)
        ++tenths;
    out = {cycles, microseconds, raw, tenths - 10u * raw >= 6 ? raw + 1 : raw};
    return true;
}

cKXProcessorSpeed KXMeasureProcessorSpeed(int32_t clocks)
{
    return KXRunSpeedMethod(KXPlanProcessorSpeed(KXGetProcessorGeneration(), KXGetProcessorFeatures(), clocks));
}

cKXProcessorSpeed KXRunSpeedMethod(const cKXSpeedPlan& plan)
{
    cKXProcessorSpeed speed{0, 0, 0, 0};
    try {
        bool measured = false;
        switch (plan.method) {
        case eKXSpeedMethod::BitScan: measured = BitScanTiming(plan.cycles, speed); break;
        case eKXSpeedMethod::Counter: measured = CounterTiming(speed); break;
        // The clock's ports are closed to a user program: nothing measured.
        case eKXSpeedMethod::ClockEdge:
        case eKXSpeedMethod::None: break;
        }
        // Callers recognise a failure by the zeros alone, so no partial record may get out.
        if (!measured)
            speed = {0, 0, 0, 0};
    } catch (...) {
        speed = {0, 0, 0, 0};
    }
    return speed;
}

uint32_t KXGetProcessorSpeed(int32_t clocks)
{
    return KXMeasureProcessorSpeed(clocks).normalizedMHz;
}

uint32_t KXGetProcessorSpeedRaw(int32_t clocks)
{
    return KXMeasureProcessorSpeed(clocks).rawMHz;
}
