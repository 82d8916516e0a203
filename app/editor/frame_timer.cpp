#include "app/editor/frame_timer.h"

#include "platform/threads/threads.h"

cFrameTimer gFrameTimer;

namespace {

FrameClockSource sSource = nullptr;
uintptr_t sSourceData = 0;

}  // namespace

uint32_t cFrameTimer::Advance(uint32_t raw)
{
    now = raw;
    const uint32_t candidate = offset + raw;
    delta = candidate - frameTime;
    if (delta > maximumStep) {
        // The time beyond one step is dropped for good: later updates go on
        // from the clamped frame time with real elapsed time.
        delta = maximumStep;
        frameTime += maximumStep;
        offset = frameTime - raw;
    } else {
        frameTime = candidate;
    }
    ++frameCount;
    return raw;
}

uint32_t UpdateFrameTimer()
{
    const uint32_t raw = sSource != nullptr ? sSource(sSourceData) : plat::TimeGetTime();
    return gFrameTimer.Advance(raw);
}

void SetFrameClockSource(FrameClockSource source, uintptr_t data)
{
    sSource = source;
    sSourceData = data;
}
