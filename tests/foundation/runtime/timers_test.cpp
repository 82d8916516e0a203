/*
 * Runs timers against the real clock and checks when their callbacks come, what holds they keep
 * and what stopping or destroying them prevents. Callbacks arrive on another thread, so they
 * report into a Counter under its mutex and the test waits on its condition variable. Each counter
 * is declared before the timers that point to it and so outlives them. Where a callback must not
 * come, a later probe timer shows that its moment has passed. The schedule arithmetic and unit
 * conversion are checked from tables, without waiting.
 */
#include "foundation/runtime/timers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "foundation/com/unknown.h"
#include "tests/support/idle_wait.h"

namespace {

// Counts callbacks and lets the test wait for a number of them.
struct Counter {
    std::mutex mutex;
    std::condition_variable changed;
    int calls = 0;
    // Holds the default id until the first call, and that id differs from any running thread's, so
    // comparing it means something only after WaitFor has succeeded.
    std::thread::id thread;

    // A timer passes its callback a single integer, so the counter's address travels in it and is
    // cast back here.
    static void Callback(uintptr_t self)
    {
        Counter* c = reinterpret_cast<Counter*>(self);
        std::lock_guard<std::mutex> lock(c->mutex);
        ++c->calls;
        c->thread = std::this_thread::get_id();
        // Notifying with the lock held keeps a waiter from returning, and so from ending the
        // counter's life, before this call is over.
        c->changed.notify_all();
    }
    // Waits (generously) for n calls; false when they never came.
    bool WaitFor(int n)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // n is a total since construction, not a number of further calls: after three calls,
        // WaitFor(2) returns at once.
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return calls >= n; });
    }
    int Calls()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }
};

// Reports its own destruction through a flag that outlives it, so a test can see the deletion
// without touching freed memory.
class cKept : public cKXUnknown {
public:
    explicit cKept(bool* deleted) : mDeleted(deleted) {}
    ~cKept() override { *mDeleted = true; }
    bool* mDeleted;
};

TEST(Timer, NeedsACallback)
{
    cKXTimer timer;
    EXPECT_FALSE(timer.StartPeriodic(10, nullptr));
    EXPECT_FALSE(timer.IsRunning());
    uint32_t period = 0, resolution = 0;
    EXPECT_TRUE(timer.GetPeriod(&period));
    EXPECT_TRUE(timer.GetResolution(&resolution));
    // The refused start has left its 10 behind nowhere: the period is still the default 1000.
    EXPECT_EQ(period, 1000u);
    EXPECT_EQ(resolution, 100u);
}

TEST(Timer, OneShotFiresOnTheTimerThreadAndGoesIdle)
{
    Counter counter;
    cKXTimer timer;
    timer.SetCallback(&Counter::Callback, reinterpret_cast<uintptr_t>(&counter));
    bool deleted = false;
    cKept* keep = new cKept(&deleted);
    // The test's own hold. The count is 1 here, 2 while the timer runs, 1 again after the
    // callback, and the last Release deletes the object.
    keep->AddRef();
    ASSERT_TRUE(timer.StartOnce(5, keep));
    EXPECT_TRUE(timer.IsRunning());
    EXPECT_EQ(keep->GetRefCount(), 2u) << "held while the timer runs";
    ASSERT_TRUE(counter.WaitFor(1));
    EXPECT_NE(counter.thread, std::this_thread::get_id());
    // The trampoline has let go by the time it returns to the thread.
    for (int i = 0; i < 1000 && (timer.IsRunning() || keep->GetRefCount() != 1); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The loop above gives up after 1000 rounds of 2 ms, about two seconds, so a hold never let go
    // fails here instead of hanging.
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(keep->GetRefCount(), 1u);
    keep->Release();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(counter.Calls(), 1);
}

TEST(Timer, ACallbackEndsTheIdleWaitOfTheMessageLoop)
{
    // What a callback leaves for the main thread needs a tick, which an
    // idle loop would otherwise run only after its next input.
    Counter counter;
    cKXTimer timer;
    timer.SetCallback(&Counter::Callback, reinterpret_cast<uintptr_t>(&counter));
    plat::ClearMessageQueue();
    plat::NoteFrameShown(false);
    const IdleWaitResult r = PeekWhileWaiting([&timer] { timer.StartOnce(1, nullptr); });
    EXPECT_TRUE(r.untimed);
    EXPECT_FALSE(r.got);
    EXPECT_EQ(r.end, plat::WaitEnd::Wake);
    EXPECT_EQ(counter.Calls(), 1);
}

TEST(Timer, StartOnceWithZeroUsesThePeriod)
{
    Counter counter;
    cKXTimer timer;
    timer.SetCallback(&Counter::Callback, reinterpret_cast<uintptr_t>(&counter));
    timer.SetPeriod(3);
    ASSERT_TRUE(timer.StartOnce(0, nullptr));
    EXPECT_TRUE(counter.WaitFor(1));
}

TEST(Timer, PeriodicRepeatsUntilStopped)
{
    Counter counter;
    cKXTimer timer;
    timer.SetCallback(&Counter::Callback, reinterpret_cast<uintptr_t>(&counter));
    ASSERT_TRUE(timer.StartPeriodic(2, nullptr));
    EXPECT_FALSE(timer.StartPeriodic(2, nullptr)) << "already running";
    ASSERT_TRUE(counter.WaitFor(3));
    timer.SetPeriod(1);
    EXPECT_TRUE(timer.IsRunning()) << "a new period restarts it";
    // Taken after the period changed, so the next wait needs calls that come later: with 3 counted
    // it waits for 5.
    const int before = counter.Calls();
    ASSERT_TRUE(counter.WaitFor(before + 2));
    timer.Stop();
    EXPECT_FALSE(timer.IsRunning());
}

TEST(Timer, DestroyedTimerIsNotCalledBack)
{
    Counter counter;
    {
        cKXTimer timer;
        timer.SetCallback(&Counter::Callback, reinterpret_cast<uintptr_t>(&counter));
        timer.StartOnce(50, nullptr);
    }
    Counter probe;
    // Serves as the clock: it is due 100 ms from now, well after the 50 ms of the destroyed timer,
    // so a stray call would have been counted by then.
    cKXTimer later;
    later.SetCallback(&Counter::Callback, reinterpret_cast<uintptr_t>(&probe));
    later.StartOnce(100, nullptr);
    ASSERT_TRUE(probe.WaitFor(1));
    EXPECT_EQ(counter.Calls(), 0);
}

TEST(Timer, StopRacingTheFiringOneShotReleasesTheKeepAliveOnce)
{
    // Stop on this thread meets the firing entry on the timer thread, at
    // varying points; every hold of the keep-alive is let go exactly once.
    Counter counter;
    bool deleted = false;
    cKept* keep = new cKept(&deleted);
    keep->AddRef();
    cKXTimer timer;
    timer.SetCallback(&Counter::Callback, reinterpret_cast<uintptr_t>(&counter));
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(timer.StartOnce(1, keep));
        // Spins for 800 to 1195 microseconds, in steps of 5, so that Stop lands before, at and
        // after the 1 ms due time. A sleep would be too coarse for such steps.
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(800 + 5 * (i % 80));
        while (std::chrono::steady_clock::now() < until) {
        }
        timer.Stop();
        EXPECT_FALSE(timer.IsRunning());
    }
    // A callback copied as due before its Stop may still be under way.
    for (int i = 0; i < 1000 && keep->GetRefCount() != 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(keep->GetRefCount(), 1u);
    EXPECT_FALSE(deleted);
    keep->Release();
    EXPECT_TRUE(deleted);
}

// Timers that fire together; the first one's callback destroys the second.
struct Pair {
    cKXTimer* second = nullptr;
    Counter firstCalls;
    Counter secondCalls;
    std::mutex mutex;
    std::condition_variable changed;
    bool blockerRunning = false;
    bool release = false;
};

TEST(Timer, ATimerDestroyedAfterItsEntryWasFoundDueIsNotCalledBack)
{
    Pair pair;
    // The blocker holds the timer thread while both timers fall due, so the
    // next pass finds them due together.
    cKXTimer blocker;
    blocker.SetCallback(
        [](uintptr_t p) {
            Pair* pair = reinterpret_cast<Pair*>(p);
            std::unique_lock<std::mutex> lock(pair->mutex);
            pair->blockerRunning = true;
            pair->changed.notify_all();
            pair->changed.wait(lock, [pair] { return pair->release; });
        },
        reinterpret_cast<uintptr_t>(&pair));
    ASSERT_TRUE(blocker.StartOnce(1, nullptr));
    {
        std::unique_lock<std::mutex> lock(pair.mutex);
        // The other timers may start only once the blocker occupies the thread; earlier, they
        // could be called one by one as they fall due.
        ASSERT_TRUE(pair.changed.wait_for(lock, std::chrono::seconds(10), [&] { return pair.blockerRunning; }));
    }
    cKXTimer first;
    first.SetCallback(
        [](uintptr_t p) {
            Pair* pair = reinterpret_cast<Pair*>(p);
            // Clears the pointer as it deletes, which the test checks at the end.
            delete std::exchange(pair->second, nullptr);
            Counter::Callback(reinterpret_cast<uintptr_t>(&pair->firstCalls));
        },
        reinterpret_cast<uintptr_t>(&pair));
    pair.second = new cKXTimer();
    pair.second->SetCallback(&Counter::Callback, reinterpret_cast<uintptr_t>(&pair.secondCalls));
    ASSERT_TRUE(first.StartOnce(1, nullptr));
    ASSERT_TRUE(pair.second->StartOnce(1, nullptr));
    // Longer than both 1 ms delays, so both timers are overdue before the blocker is released.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    {
        std::lock_guard<std::mutex> lock(pair.mutex);
        pair.release = true;
    }
    pair.changed.notify_all();
    ASSERT_TRUE(pair.firstCalls.WaitFor(1));
    // Anything the thread found due in that pass has been called by now.
    Counter probe;
    cKXTimer later;
    later.SetCallback(&Counter::Callback, reinterpret_cast<uintptr_t>(&probe));
    ASSERT_TRUE(later.StartOnce(1, nullptr));
    ASSERT_TRUE(probe.WaitFor(1));
    EXPECT_EQ(pair.secondCalls.Calls(), 0);
    EXPECT_EQ(pair.second, nullptr);
}

TEST(TimerThread, IdlesWithoutEntriesAndStopsOnRequest)
{
    Counter counter;
    const uint32_t id = KXTimerThread::AddEntry(&Counter::Callback, reinterpret_cast<uintptr_t>(&counter), 1, true,
                                                false);
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(KXTimerThread::IsStarted());
    ASSERT_TRUE(counter.WaitFor(1));
    // The thread goes idle some time after the callback has returned, so this polls for up to
    // about two seconds.
    for (int i = 0; i < 1000 && !KXTimerThread::IsSuspended(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(KXTimerThread::IsSuspended()) << "no entries: the thread waits";
    EXPECT_FALSE(KXTimerThread::RemoveEntry(id)) << "a one-shot entry is gone once it fired";
    KXTimerThread::Stop();
    EXPECT_FALSE(KXTimerThread::IsStarted());
    // The next entry starts it again.
    ASSERT_NE(KXTimerThread::AddEntry(&Counter::Callback, reinterpret_cast<uintptr_t>(&counter), 1, true, false),
              0u);
    // The counter still holds the first entry's call, so 2 means one new call.
    EXPECT_TRUE(counter.WaitFor(2));
    KXTimerThread::Stop();
}

TEST(TimerSchedule, FixedRateAndFixedDelay)
{
    const struct {
        uint64_t due, now;
        uint32_t interval;
        bool fixedRate;
        uint64_t next, wait;
    } cases[] = {
        {100, 100, 100, false, 200, 100},  // on time
        {100, 130, 100, false, 230, 100},  // found late: the lateness carries on
        {100, 130, 100, true, 200, 70},    // fixed rate stays on its schedule
        {100, 450, 100, true, 200, 0},     // far behind: due again at once
        {0xFFFFFFF0ull, 0xFFFFFFF0ull, 0x20, false, 0x100000010ull, 0x20},  // past 49.7 days
    };
    // With due 100, now 130 and interval 100, a fixed delay counts from now (230, wait 100) and a
    // fixed rate from the due time (200, wait 70). At now 450 the fixed rate's 200 is already
    // past, and the unsigned wait must be 0 rather than wrap round.
    for (const auto& c : cases) {
        const uint64_t next = KXTimerNextDue(c.due, c.now, c.interval, c.fixedRate);
        EXPECT_EQ(next, c.next) << c.due << " " << c.now;
        EXPECT_EQ(KXTimerWait(next, c.now), c.wait) << c.due << " " << c.now;
    }
}

TEST(Stopwatch, UnitsAndRunning)
{
    cKXStopwatch watch(kKXUnitMicroseconds);
    EXPECT_FALSE(watch.IsRunning());
    EXPECT_EQ(watch.GetElapsed(), 0u) << "never started";
    watch.Start();
    EXPECT_TRUE(watch.IsRunning());
    watch.WaitFor(2000);
    EXPECT_GE(watch.GetElapsed(), 2000u);
    // Elapsed time enters the total only through this call; Reset then clears the total and stops
    // the watch.
    watch.AddElapsed();
    EXPECT_GT(watch.GetTotal(), 0u);
    watch.Reset();
    EXPECT_FALSE(watch.IsRunning());
    EXPECT_EQ(watch.GetTotal(), 0u);

    // 10 MHz: one count is 100 ns.
    const struct {
        uint32_t units;
        uint64_t counts;
        int64_t expected;
    } cases[] = {{kKXUnitNanoseconds, 3, 300},        {kKXUnitMicroseconds, 25, 2},
                 {kKXUnitMilliseconds, 10000000, 1000}, {kKXUnitSeconds, 25000000, 2},
                 {kKXUnitMinutes, 1200000000, 2},       {77, 600000000, 1}};
    // Results are cut, not rounded: 25 counts are 2500 ns, giving 2 microseconds. The unknown unit
    // 77 counts as minutes: 600000000 counts are 60 s, giving 1.
    for (const auto& c : cases)
        EXPECT_EQ(KXCountsToUnits(c.counts, c.units), c.expected) << c.units;
}

}  // namespace
