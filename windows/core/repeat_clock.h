#pragma once
// The millisecond clock behind the auto-repeat of held arrows. Controls step
// from Draw on the main thread when their watch passes the repeat interval;
// tests replace the clock's source to step time by hand.

#include <cstdint>

using KXRepeatClockSource = uint64_t (*)(uintptr_t data);

// Sets the source of the clock (milliseconds); none restores the
// performance counter. Main thread only, like the controls that read it.
void KXSetRepeatClockSource(KXRepeatClockSource source, uintptr_t data);
uint64_t KXRepeatClockNow();
// Has the message loop come back on the next frame even when this one shows
// nothing new: a control that steps on this clock from Draw needs the
// frames in between, which an idle loop would not run before the next input.
void KXRequestNextFrame();

// A stopwatch on the repeat clock.
class cKXRepeatWatch {
public:
    void Restart()
    {
        mStart = KXRepeatClockNow();
        mRunning = true;
    }
    void Stop() { mRunning = false; }
    bool IsRunning() const { return mRunning; }
    // 0 when not running; else the milliseconds since the restart.
    uint32_t GetElapsed() const { return mRunning ? static_cast<uint32_t>(KXRepeatClockNow() - mStart) : 0; }

private:
    uint64_t mStart = 0;
    bool mRunning = false;
};
