#include "app/editor/value_ramp.h"

#include <cmath>

void cValueRamp::Start(float start, float target, float rate, uint32_t startTick)
{
    mTarget = target;
    mRate = std::fabs(rate);
    StartFrom(start, startTick);
}

void cValueRamp::StartFrom(float start, uint32_t startTick)
{
    const float distance = mTarget - start;
    mSignedRate = distance > 0.0f ? mRate : -mRate;
    // The sum is taken in double so that a late start tick keeps its
    // millisecond; the tick enters signed and the end wraps modulo 2^32.
    const float span = distance / mSignedRate;
    const double end = static_cast<double>(static_cast<int32_t>(startTick)) + static_cast<double>(span);
    if (!std::isfinite(end)) {
        // A zero rate never arrives: the end lies as far away as a tick can.
        mEndTick = startTick + 0x7FFFFFFFu;
        return;
    }
    const double clamped = std::fmax(std::fmin(end, 9.0e18), -9.0e18);
    mEndTick = static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(clamped)));
}

float cValueRamp::GetValue(uint32_t tick) const
{
    if (tick >= mEndTick)
        return mTarget;
    return mTarget - static_cast<float>(mEndTick - tick) * mSignedRate;
}
