/*
 * Turns performance-counter readings into time units, measures with stopwatches, and calls timers
 * back from one shared thread. A timer's start hands the thread an entry holding the address of
 * the timer; when the entry falls due, the thread calls Trampoline, which looks that address up in
 * the live set and then calls the user's callback. Two locks guard this: the live-set lock for
 * timer state and the thread's own lock for the entry list. Timers take the live-set lock first
 * and the entry lock inside it, so the thread must hold no entry lock while it runs callbacks.
 */
#include "foundation/runtime/timers.h"

#include <algorithm>
#include <list>
#include <set>

#include "foundation/runtime/threads.h"
#include "platform/host/message_queue.h"
#include "platform/threads/threads.h"

namespace {

// Units per count, and counts per unit, from the counter's frequency.
struct Factors {
    // Both tables are indexed by the kKXUnit constants. At a frequency of 10,000,000 a count is
    // 0.0001 ms, so 25,000 counts make 2.5 and convert to 2 ms.
    double unitsPerCount[5];
    double countsPerUnit[5];

    Factors()
    {
        const double f = static_cast<double>(plat::kPerformanceFrequency);
        unitsPerCount[0] = 1e9 / f;
        unitsPerCount[1] = 1e6 / f;
        unitsPerCount[2] = 1000.0 / f;
        unitsPerCount[3] = 1.0 / f;
        unitsPerCount[4] = (1.0 / 60.0) / f;
        countsPerUnit[0] = f * 1e-9;
        countsPerUnit[1] = f * 1e-6;
        countsPerUnit[2] = f * 0.001;
        countsPerUnit[3] = f;
        countsPerUnit[4] = f * 60.0;
    }
};

// Built on first use, so a conversion made during static initialization already finds the tables
// filled.
const Factors& TheFactors()
{
    static const Factors factors;
    return factors;
}

// Keeps the table index in 0 to 4: a unit above seconds, known or not, is taken as minutes.
uint32_t UnitIndex(uint32_t units)
{
    return units <= kKXUnitSeconds ? units : kKXUnitMinutes;
}

uint64_t Now()
{
    uint64_t counter = 0;
    KXReadCounter(&counter);
    return counter;
}

}  // namespace

bool KXReadCounter(uint64_t* out)
{
    *out = plat::QueryPerformanceCounter();
    return *out != 0;
}

int64_t KXCountsToUnits(uint64_t counts, uint32_t units)
{
    return static_cast<int64_t>(static_cast<double>(counts) * TheFactors().unitsPerCount[UnitIndex(units)]);
}

uint64_t KXUnitsToCounts(double units, uint32_t unit)
{
    return static_cast<uint64_t>(units * TheFactors().countsPerUnit[UnitIndex(unit)]);
}

cKXStopwatch::cKXStopwatch(uint32_t units, uint32_t samples) : mUnits(units), mSamples(samples) {}

void cKXStopwatch::Start()
{
    // A second Start leaves the running measurement and its total alone; Restart is the call that
    // begins again.
    if (IsRunning())
        return;
    mTotal = 0;
    mStart = Now();
}

void cKXStopwatch::AddElapsed()
{
    if (IsRunning())
        mTotal += Now() - mStart;
}

void cKXStopwatch::Reset()
{
    mStart = 0;
    mTotal = 0;
    mPositions[0] = mPositions[1] = 0;
    std::fill(mSamples.begin(), mSamples.end(), Sample{});
}

void cKXStopwatch::Restart()
{
    Reset();
    mStart = Now();
}

uint64_t cKXStopwatch::GetElapsed64() const
{
    if (!IsRunning())
        return 0;
    return static_cast<uint64_t>(KXCountsToUnits(Now() - mStart, mUnits));
}

uint32_t cKXStopwatch::GetElapsed() const
{
    // In milliseconds the value starts again at 0 after 4,294,967,296 ms, about 49.7 days.
    return static_cast<uint32_t>(GetElapsed64());
}

void cKXStopwatch::GetCountsSinceStart(uint64_t* out) const
{
    *out = Now() - mStart;
}

void cKXStopwatch::WaitFor(uint32_t n) const
{
    // A stopwatch of its own leaves this one's start and total untouched, and lets the wait work
    // when this one is not running.
    cKXStopwatch watch(mUnits);
    watch.Start();
    while (watch.GetElapsed64() < n)
        plat::SleepEx(0, false);
}

uint64_t KXTimerNextDue(uint64_t due, uint64_t now, uint32_t interval, bool fixedRate)
{
    // With due 1000, now 1030 and interval 100, fixed rate gives 1100 and fixed delay 1130. At now
    // 1250 fixed rate still gives 1100, so missed calls are caught up one per pass of the thread.
    return (fixedRate ? due : now) + interval;
}

uint64_t KXTimerWait(uint64_t due, uint64_t now)
{
    // The comparison comes first because the unsigned difference would wrap to a huge wait for an
    // overdue entry.
    return due > now ? due - now : 0;
}

namespace {

struct Entry {
    uint32_t id;
    KXTimerCallback callback;
    uintptr_t context;
    bool oneShot;
    uint32_t interval;
    uint64_t due;  // milliseconds on the thread's clock; 64 bits never wrap
    bool fixedRate;
};

// The timer thread. It waits on its wake event while it has no entries and
// between due times; a new entry or a stop sets the event.
class cTimerThread : public cWQRunnable {
public:
    cTimerThread()
    {
        mClock.Restart();
        // The thread wakes the message loop: its queue must be made first,
        // so that it is gone only after this thread.
        plat::GetWaitStats();
    }
    ~cTimerThread() { Stop(); }

    uint32_t AddEntry(KXTimerCallback callback, uintptr_t context, uint32_t interval, bool oneShot, bool fixedRate)
    {
        cWQAutoLock lock(mLock);
        const uint32_t id = mNextID++;
        // The clock runs from construction: 64 bits never wrap, so it is
        // never restarted under the thread's feet.
        mEntries.push_back({id, callback, context, oneShot, interval, mClock.GetElapsed64() + interval, fixedRate});
        if (!mStarted) {
            mStarted = true;
            mStopping = false;
            // The lock is still held, so the new thread cannot look at the list until the start is
            // settled. On failure the entry just added is the last one and is taken back.
            if (mThread.Start(this) == nullptr) {
                mStarted = false;
                mEntries.pop_back();
                return 0;
            }
            mThread.SetPriority(2);
        }
        // Cuts short the current wait, which was computed without this entry and may be longer
        // than its interval.
        mWake.Set();
        return id;
    }

    // Takes the entry off the list only. Run may already have copied it for the current pass, and
    // that copy is still called.
    bool RemoveEntry(uint32_t id)
    {
        cWQAutoLock lock(mLock);
        auto it = std::find_if(mEntries.begin(), mEntries.end(), [id](const Entry& e) { return e.id == id; });
        if (it == mEntries.end())
            return false;
        mEntries.erase(it);
        return true;
    }

    // Entries are not cleared: those left in the list are served once a later AddEntry starts the
    // thread again.
    void Stop()
    {
        {
            cWQAutoLock lock(mLock);
            if (!mStarted)
                return;
            mStopping = true;
            mWake.Set();
        }
        // Joined outside the lock, because the thread needs the lock to see mStopping and leave
        // its loop.
        mThread.Join();
        cWQAutoLock lock(mLock);
        mStarted = false;
        mStopping = false;
        mIdle = false;
    }

    bool IsStarted()
    {
        cWQAutoLock lock(mLock);
        return mStarted;
    }

    bool IsIdle()
    {
        cWQAutoLock lock(mLock);
        return mIdle;
    }

    // One pass collects the due entries under the lock, calls them without it, then waits for the
    // nearest due time or the wake event.
    uint32_t Run(uintptr_t) override
    {
        std::vector<Entry> due;
        for (;;) {
            // Reset comes before the list and the stop flag are read. A change made earlier is
            // seen by that read, and a later one sets the event again, so neither is slept
            // through.
            mWake.Reset();
            uint64_t now;
            uint64_t smallestWait = UINT64_MAX;
            {
                cWQAutoLock lock(mLock);
                if (mStopping)
                    break;
                if (mEntries.empty()) {
                    mIdle = true;
                    // The lock is given up by hand for the unlimited wait, or AddEntry and Stop
                    // could never get in to end it. It is taken again so that the auto lock's own
                    // Leave matches.
                    mLock.Leave();
                    mWake.Wait(0);
                    mLock.Enter();
                    mIdle = false;
                    continue;
                }
                now = mClock.GetElapsed64();
                due.clear();
                for (auto it = mEntries.begin(); it != mEntries.end();) {
                    if (it->due > now) {
                        smallestWait = std::min(smallestWait, KXTimerWait(it->due, now));
                        ++it;
                        continue;
                    }
                    // Copies, because a one-shot entry is erased here and callbacks may add or
                    // remove entries while the copies are being called.
                    due.push_back(*it);
                    if (it->oneShot) {
                        it = mEntries.erase(it);
                        continue;
                    }
                    it->due = KXTimerNextDue(it->due, now, it->interval, it->fixedRate);
                    smallestWait = std::min(smallestWait, KXTimerWait(it->due, now));
                    ++it;
                }
            }
            for (const Entry& e : due)
                e.callback(e.context);
            // What a callback did is for the main thread's next tick, which
            // an idle loop would not run before its next input.
            if (!due.empty())
                plat::WakeMessageLoop();
            {
                cWQAutoLock lock(mLock);
                if (mStopping)
                    break;
                if (mEntries.empty())
                    continue;
            }
            // Time spent in callbacks counts against the wait: with 100 ms to go and 30 ms spent,
            // 70 remain. With 100 or more spent the wait is 10 ms.
            const uint64_t spent = mClock.GetElapsed64() - now;
            const uint64_t sleepMs = spent >= smallestWait ? 10 : smallestWait - spent;
            // The wait is at least 1 ms here, which matters because 0 would mean no limit. The cap
            // of 4,294,967 ms keeps the microseconds within 32 bits; a longer wait ends early and
            // the next pass computes the rest.
            mWake.Wait(static_cast<uint32_t>(std::min<uint64_t>(sleepMs, 0xFFFFFFFFu / 1000u)) * 1000u);
        }
        return 0;
    }

private:
    std::list<Entry> mEntries;
    cKXStopwatch mClock{kKXUnitMilliseconds};
    cWQThread mThread;
    cWQCriticalSection mLock;
    // Manual reset, so a Set made while the thread is busy stays until its next wait. Set on an
    // automatic event would only pulse and be lost.
    cWQEvent mWake{true};
    // Starts at 1 because 0 means that no entry was made.
    uint32_t mNextID = 1;
    bool mStopping = false;
    bool mStarted = false;
    bool mIdle = false;
};

// Every live timer, and the thread; one object so they end in order.
struct TimerWorld {
    cWQCriticalSection liveLock;
    std::set<cKXTimer*> live;
    // Declared last and so destroyed first: its destructor joins the thread while the lock and the
    // set used by Trampoline still exist.
    cTimerThread thread;
};

TimerWorld& World()
{
    static TimerWorld world;
    return world;
}

}  // namespace

namespace KXTimerThread {
uint32_t AddEntry(KXTimerCallback callback, uintptr_t context, uint32_t interval, bool oneShot, bool fixedRate)
{
    return World().thread.AddEntry(callback, context, interval, oneShot, fixedRate);
}

bool RemoveEntry(uint32_t id)
{
    return World().thread.RemoveEntry(id);
}

void Stop()
{
    World().thread.Stop();
}

bool IsStarted()
{
    return World().thread.IsStarted();
}

// True while the thread waits with an empty list; it is not suspended through cWQThread.
bool IsSuspended()
{
    return World().thread.IsIdle();
}
}  // namespace KXTimerThread

// A timer's state is shared with the trampoline on the timer thread: it
// changes only under the live-set lock. Keep-alives are let go outside it.
cKXTimer::cKXTimer()
{
    TimerWorld& world = World();
    cWQAutoLock lock(world.liveLock);
    world.live.insert(this);
}

cKXTimer::~cKXTimer()
{
    TimerWorld& world = World();
    cKXInterface* keepAlive = nullptr;
    {
        cWQAutoLock lock(world.liveLock);
        // An entry already copied by the thread can still reach Trampoline, which no longer finds
        // this address and returns.
        world.live.erase(this);
        if (mEntryID != 0)
            KXTimerThread::RemoveEntry(std::exchange(mEntryID, 0));
        keepAlive = std::exchange(mKeepAlive, nullptr);
        mRunning = false;
        mOneShot = false;
    }
    if (keepAlive != nullptr)
        keepAlive->Release();
}

// A running timer counts a full mPeriod from now, even a one-shot started with another delay: one
// started with 50 ms and a period of 1000 now fires after 1000.
void cKXTimer::RestartInSameMode()
{
    bool oneShot = false;
    cKXInterface* keepAlive = nullptr;
    {
        cWQAutoLock lock(World().liveLock);
        if (!mRunning)
            return;
        oneShot = mOneShot;
        // Stop lets go of the timer's reference, so an extra one keeps the object alive until the
        // new start has taken its own.
        keepAlive = mKeepAlive;
        if (keepAlive != nullptr)
            keepAlive->AddRef();
    }
    Stop();
    if (oneShot)
        StartOnce(mPeriod, keepAlive);
    else
        StartPeriodic(mPeriod, keepAlive);
    if (keepAlive != nullptr)
        keepAlive->Release();
}

// No interval here is computed from the resolution; for a running timer the effect is the restart.
bool cKXTimer::SetResolution(uint32_t milliseconds)
{
    mResolution = milliseconds;
    RestartInSameMode();
    return true;
}

bool cKXTimer::GetResolution(uint32_t* out)
{
    *out = mResolution;
    return true;
}

bool cKXTimer::SetPeriod(uint32_t milliseconds)
{
    mPeriod = milliseconds;
    RestartInSameMode();
    return true;
}

bool cKXTimer::GetPeriod(uint32_t* out)
{
    *out = mPeriod;
    return true;
}

bool cKXTimer::StartEntry(uint32_t interval, bool oneShot, cKXInterface* keepAlive)
{
    // Under the live-set lock, so an entry that fires at once waits for its id.
    if (keepAlive != nullptr)
        keepAlive->AddRef();
    mKeepAlive = keepAlive;
    mRunning = true;
    mOneShot = oneShot;
    // Timers use fixed delay: an entry due at 100 but found at 130 with period 100 is next due at
    // 230.
    mEntryID = KXTimerThread::AddEntry(&cKXTimer::Trampoline, reinterpret_cast<uintptr_t>(this), interval, oneShot,
                                       false);
    if (mEntryID == 0) {
        mRunning = false;
        mOneShot = false;
        mKeepAlive = nullptr;
        if (keepAlive != nullptr)
            keepAlive->Release();
        return false;
    }
    return true;
}

bool cKXTimer::StartPeriodic(uint32_t period, cKXInterface* keepAlive)
{
    cWQAutoLock lock(World().liveLock);
    if (mRunning || mCallback == nullptr)
        return false;
    // A period given here is remembered for later starts, while StartOnce uses its delay without
    // storing it.
    if (period != 0)
        mPeriod = period;
    return StartEntry(mPeriod, false, keepAlive);
}

bool cKXTimer::StartOnce(uint32_t delay, cKXInterface* keepAlive)
{
    cWQAutoLock lock(World().liveLock);
    if (mRunning || mCallback == nullptr)
        return false;
    return StartEntry(delay != 0 ? delay : mPeriod, true, keepAlive);
}

bool cKXTimer::Stop()
{
    cKXInterface* keepAlive = nullptr;
    {
        cWQAutoLock lock(World().liveLock);
        if (mEntryID == 0)
            return true;
        KXTimerThread::RemoveEntry(std::exchange(mEntryID, 0));
        keepAlive = std::exchange(mKeepAlive, nullptr);
        mOneShot = false;
        mRunning = false;
    }
    if (keepAlive != nullptr)
        keepAlive->Release();
    return true;
}

bool cKXTimer::IsRunning()
{
    cWQAutoLock lock(World().liveLock);
    return mRunning;
}

bool cKXTimer::SetCallback(KXTimerCallback callback, uintptr_t argument)
{
    // Trampoline reads both values under the same lock when the timer fires, so it gets a matching
    // pair, and a change applies to a timer already running.
    cWQAutoLock lock(World().liveLock);
    mCallback = callback;
    mArgument = argument;
    return true;
}

void cKXTimer::Trampoline(uintptr_t context)
{
    cKXTimer* timer = reinterpret_cast<cKXTimer*>(context);
    TimerWorld& world = World();
    KXTimerCallback callback;
    uintptr_t argument;
    cKXInterface* keepAlive;
    {
        cWQAutoLock lock(world.liveLock);
        if (world.live.count(timer) == 0)
            return;
        // Everything needed later is copied here, since the timer may be destroyed once the lock
        // is released, even by its own callback.
        callback = timer->mCallback;
        argument = timer->mArgument;
        keepAlive = timer->mKeepAlive;
        if (keepAlive != nullptr)
            keepAlive->AddRef();
        // The thread has already erased a one-shot entry. Clearing the state before the callback
        // lets the callback start the timer again.
        if (timer->mOneShot) {
            // This drops the timer's reference; the one added above remains, so the last Release
            // cannot happen here under the lock.
            if (timer->mKeepAlive != nullptr)
                std::exchange(timer->mKeepAlive, nullptr)->Release();
            timer->mRunning = false;
            timer->mOneShot = false;
            timer->mEntryID = 0;
        }
    }
    if (callback != nullptr)
        callback(argument);
    if (keepAlive != nullptr)
        keepAlive->Release();
}
