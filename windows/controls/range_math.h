#pragma once
// Range arithmetic of sliders and scroll bars. A range may run from
// INT32_MIN to INT32_MAX, so spans are taken wider than 32 signed bits and
// proportional values are held to 32 bits only at the end.

#include <cstdint>
#include <limits>

// maximum - minimum, exact (negative when the minimum lies above).
constexpr int64_t KXRangeSpan(int32_t minimum, int32_t maximum)
{
    return int64_t{maximum} - minimum;
}

// maximum - minimum in unsigned 32-bit arithmetic, as the step counts take it.
constexpr uint32_t KXRangeSpanUnsigned(int32_t minimum, int32_t maximum)
{
    return static_cast<uint32_t>(maximum) - static_cast<uint32_t>(minimum);
}

// A value truncated toward zero and held to [low, high] (NaN gives low):
// the cast never sees a value it cannot hold.
constexpr int32_t KXTruncateInto(double value, int32_t low = std::numeric_limits<int32_t>::min(),
                                 int32_t high = std::numeric_limits<int32_t>::max())
{
    if (!(value > low))
        return low;
    if (value >= high)
        return high;
    return static_cast<int32_t>(value);
}
