#pragma once
// Time: the performance counter turned into units and measured by
// stopwatches, and the one timer thread that calls timers back after a
// delay or periodically. Timer callbacks run on the timer thread.

#include <cstdint>
#include <vector>

#include "foundation/com/interface.h"

// Units of a stopwatch.
inline constexpr uint32_t kKXUnitNanoseconds = 0;
inline constexpr uint32_t kKXUnitMicroseconds = 1;
inline constexpr uint32_t kKXUnitMilliseconds = 2;
inline constexpr uint32_t kKXUnitSeconds = 3;
inline constexpr uint32_t kKXUnitMinutes = 4;

// The current performance-counter value; false (and 0) when unreadable.
bool KXReadCounter(uint64_t* out);
// A count of the counter in a unit, truncated toward zero.
int64_t KXCountsToUnits(uint64_t counts, uint32_t units);
// A number of units as counts.
uint64_t KXUnitsToCounts(double units, uint32_t unit);

class cKXStopwatch {
public:
    explicit cKXStopwatch(uint32_t units = kKXUnitMilliseconds, uint32_t samples = 0);
    virtual ~cKXStopwatch() = default;

    // Clears the total and starts, when not running.
    void Start();
    // Adds the counts since the start to the total; the start stays.
    void AddElapsed();
    void Reset();
    void Restart();
    // 0 when not running; else the time since the start, low 32 bits.
    uint32_t GetElapsed() const;
    // The time since the start in full width.
    uint64_t GetElapsed64() const;
    bool IsRunning() const { return mStart != 0; }
    void SetUnits(uint32_t units) { mUnits = units; }
    uint32_t GetUnits() const { return mUnits; }
    void GetCountsSinceStart(uint64_t* out) const;
    uint64_t GetTotal() const { return mTotal; }
    // Yields until a new stopwatch of these units reports at least n.
    void WaitFor(uint32_t n) const;

private:
    struct Sample {
        uint64_t a = 0;
        uint64_t b = 0;
    };
    uint32_t mUnits;
    uint64_t mStart = 0;
    uint64_t mTotal = 0;
    std::vector<Sample> mSamples;
    uint32_t mPositions[2] = {0, 0};
};

using KXTimerCallback = void (*)(uintptr_t argument);

class cKXTimer {
public:
    cKXTimer();
    cKXTimer(const cKXTimer&) = delete;
    cKXTimer& operator=(const cKXTimer&) = delete;

    virtual ~cKXTimer();
    virtual bool SetResolution(uint32_t milliseconds);
    virtual bool GetResolution(uint32_t* out);
    virtual bool SetPeriod(uint32_t milliseconds);
    virtual bool GetPeriod(uint32_t* out);
    // The keep-alive is referenced while the timer runs.
    virtual bool StartPeriodic(uint32_t period, cKXInterface* keepAlive);
    // A delay of 0 means the period.
    virtual bool StartOnce(uint32_t delay, cKXInterface* keepAlive);
    virtual bool Stop();
    virtual bool IsRunning();
    virtual bool SetCallback(KXTimerCallback callback, uintptr_t argument);

private:
    friend struct KXTimerAccess;
    // Called with the live-set lock held.
    bool StartEntry(uint32_t interval, bool oneShot, cKXInterface* keepAlive);
    // Stops and starts again with the current period, keeping the mode.
    void RestartInSameMode();
    static void Trampoline(uintptr_t timer);

    cKXInterface* mKeepAlive = nullptr;
    KXTimerCallback mCallback = nullptr;
    uintptr_t mArgument = 0;
    uint32_t mResolution = 100;
    uint32_t mPeriod = 1000;
    bool mRunning = false;
    bool mOneShot = false;
    uint32_t mEntryID = 0;
};

// The next due time of a periodic entry found due at now (milliseconds on
// the timer thread's clock): fixed rate keeps the first schedule, fixed
// delay counts from now.
uint64_t KXTimerNextDue(uint64_t due, uint64_t now, uint32_t interval, bool fixedRate);
// How long to wait for an entry due at that time; 0 when it is due already
// (an entry behind its schedule never puts the thread to sleep).
uint64_t KXTimerWait(uint64_t due, uint64_t now);

// The timer thread's entries, for the framework and the timers.
namespace KXTimerThread {
// Returns the entry's id, 0 when none could be made.
uint32_t AddEntry(KXTimerCallback callback, uintptr_t context, uint32_t interval, bool oneShot, bool fixedRate);
bool RemoveEntry(uint32_t id);
// Stops the thread and waits for it to end; the next entry starts it again.
void Stop();
// Whether the operating-system thread exists, and whether it is suspended.
bool IsStarted();
bool IsSuspended();
}  // namespace KXTimerThread
