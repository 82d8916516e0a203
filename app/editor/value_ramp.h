#pragma once
// cValueRamp: one value moving in a straight line from a start value to a
// target at a constant rate per tick. It keeps no clock: every operation is
// given the tick. The sliding panel feeds it the frame time (ticks are
// milliseconds, the rate pixels per millisecond).

#include <cstdint>

class cValueRamp {
public:
    // At rest on the initial value.
    explicit cValueRamp(float initial) : mTarget(initial) {}

    // A new movement from start to target; a negative rate counts as positive.
    void Start(float start, float target, float rate, uint32_t startTick);
    // A new movement from start to the kept target at the kept rate.
    void StartFrom(float start, uint32_t startTick);
    // The target from the end tick on; before it the straight line towards it.
    float GetValue(uint32_t tick) const;

    float GetTarget() const { return mTarget; }
    float GetRate() const { return mRate; }
    uint32_t GetEndTick() const { return mEndTick; }

private:
    float mTarget;
    float mRate = 1.0f;
    float mSignedRate = 1.0f;
    uint32_t mEndTick = 0;
};
