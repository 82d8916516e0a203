#pragma once
// Identification of the processor the program runs on and measurement of
// its clock rate: plain functions, no state but the not-Intel flag.
//
// On x86-64 CPUID and the time-stamp counter always exist, so the probes of
// processors without CPUID are never reached; the real-time-clock method is
// not open to a user program and measures nothing. Other architectures get
// the answers of a processor without CPUID.

#include <cstdint>

struct cKXTimeStamp {
    uint32_t high;
    uint32_t low;
};

struct cKXProcessorSpeed {
    uint32_t cycles;
    uint32_t microseconds;
    uint32_t rawMHz;
    uint32_t normalizedMHz;
};

// Feature bit of a time-stamp counter.
inline constexpr uint32_t kKXFeatureTimeStamp = 0x10;
// Generation code bit of a processor whose vendor is not "GenuineIntel".
inline constexpr uint16_t kKXGenerationNotIntel = 0x8000;

uint32_t KXIsCpuidSupported();
// The family of CPUID leaf 1 (bits 8-11), with bit 15 for a processor that
// is not Intel's.
uint16_t KXGetProcessorGeneration();
// Copies the 12-character vendor text like strncpy (terminated only when
// length exceeds 12); 1. Without CPUID "Unknown" and 0.
uint32_t KXGetProcessorVendor(char* destination, uint32_t length);
// Stepping, model, family and type: the low 16 bits of leaf 1's EAX.
uint16_t KXGetProcessorSignature();
// EDX of leaf 1.
uint32_t KXGetProcessorFeatures();
// Zeros without a time-stamp counter.
cKXTimeStamp KXReadTimeStamp();
// The processors this process may run on; 1 when that cannot be read.
uint32_t KXGetProcessorCount();
// All zeros when nothing could be measured.
cKXProcessorSpeed KXMeasureProcessorSpeed(int32_t clocks);
uint32_t KXGetProcessorSpeed(int32_t clocks);
uint32_t KXGetProcessorSpeedRaw(int32_t clocks);
// The unit's fixed version answer.
uint16_t KXGetProcessorUnitVersion();
// Whether a vendor comparison has found a processor not made by Intel.
bool KXIsNotIntelFlagSet();

// The steps of the measurement, apart from the clocks they read.
enum class eKXSpeedMethod { None, BitScan, Counter, ClockEdge };
struct cKXSpeedPlan {
    eKXSpeedMethod method;
    uint32_t cycles;  // of the bit-scan timing
};
// The method for a generation code, feature flags and clocks argument.
cKXSpeedPlan KXPlanProcessorSpeed(uint16_t generationCode, uint32_t features, int32_t clocks);
// Runs the method of a plan; all zeros when it measures nothing.
cKXProcessorSpeed KXRunSpeedMethod(const cKXSpeedPlan& plan);
// The bit-scan result from its cycle count, the fewest counter ticks of the
// loop and the counter frequency; false (record untouched) for a zero time.
bool KXBitScanSpeed(uint32_t cycles, uint32_t ticks, uint32_t frequency, cKXProcessorSpeed& out);
// One try of the counter timing: its speed in MHz from its cycles and
// unrounded microseconds times the divisor; false for a zero time.
bool KXCounterTrySpeed(uint32_t cycles, uint32_t scaledMicroseconds, uint32_t divisor, uint32_t& speed);
// Whether the speeds of the last three tries agree closely enough to stop.
bool KXCounterTriesAgree(const uint32_t speeds[3]);
// The counter result from the sums of cycles and microseconds; false for a
// zero time.
bool KXCounterSpeed(uint32_t cycles, uint32_t microseconds, cKXProcessorSpeed& out);
