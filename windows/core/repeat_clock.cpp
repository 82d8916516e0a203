/*
 * Reads the time from a replaceable source, or from the performance counter when none is set, and
 * wakes the message loop for controls that step on that time.
 */
#include "windows/core/repeat_clock.h"

#include "foundation/runtime/timers.h"
#include "platform/host/message_queue.h"

namespace {
KXRepeatClockSource gSource = nullptr;
uintptr_t gData = 0;
}  // namespace

void KXSetRepeatClockSource(KXRepeatClockSource source, uintptr_t data)
{
    gSource = source;
    gData = data;
}

uint64_t KXRepeatClockNow()
{
    if (gSource != nullptr)
        return gSource(gData);
    uint64_t counts = 0;
    KXReadCounter(&counts);
    return static_cast<uint64_t>(KXCountsToUnits(counts, kKXUnitMilliseconds));
}

void KXRequestNextFrame()
{
    plat::WakeMessageLoop();
}
