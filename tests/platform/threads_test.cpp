/*
 * Runs small lambdas on real threads and checks, from the thread that started them, what the plat
 * thread, event, critical-section and clock functions let it observe. A test puts its lambda in a
 * Body, Start passes the Body's address to CreateThread, and RunBody turns the address back into
 * the call whose result becomes the exit code. Bodies, events and atomics are mostly locals of the
 * test, so it joins its threads before they go out of scope. Order between threads comes from
 * events and from WaitForWaiters, which polls until a thread really stands in its wait. The death
 * tests leave threads behind on purpose and therefore run in a child process.
 */
#include "platform/threads/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// Long enough that "still blocked" is a safe reading; never a bound a
// working implementation could miss.
constexpr uint32_t kStillBlockedMs = 100;
// Time a thread is given to get somewhere it must get to.
constexpr uint32_t kPatienceMs = 20000;

// The thread is given one word, the address of this object, so a Body must stay alive and in place
// until its run has returned.
struct Body {
    std::function<uint32_t()> run;
};

uint32_t RunBody(uintptr_t word)
{
    return reinterpret_cast<Body*>(word)->run();
}

// Keeps no copy of the body: the caller's object must outlive the thread. A null result means that
// no thread was created.
plat::ThreadHandle Start(Body& body, bool suspended = false, uint32_t* id = nullptr)
{
    return plat::CreateThread(RunBody, reinterpret_cast<uintptr_t>(&body), id, suspended);
}

// Waits until the event has the given number of waiters.
bool WaitForWaiters(plat::EventHandle event, uint32_t count)
{
    // The elapsed time is an unsigned difference, so it stays right when the counter wraps: from
    // 0xFFFFFFF0 to 0x10 it gives 32.
    const uint32_t start = plat::TimeGetTime();
    // Tests for equality, so ask for a count that holds once it is reached; one that is passed
    // between two polls would be missed.
    while (plat::CountEventWaiters(event) != count) {
        if (plat::TimeGetTime() - start > kPatienceMs)
            return false;
        plat::SleepEx(1, false);
    }
    return true;
}

// An event that closes itself.
struct Event {
    explicit Event(bool manualReset, bool initiallySet = false)
        : handle(plat::CreateEvent(manualReset, initiallySet))
    {
    }
    // Locals are destroyed in reverse order, so declare an Event before a Waiters that uses it:
    // the threads are then joined before the handle is closed.
    ~Event() { plat::CloseEvent(handle); }
    operator plat::EventHandle() const { return handle; }
    plat::EventHandle handle;
};

// Sets the flag from its destructor, which shows whether the stack frame holding it was unwound.
struct Unwound {
    std::atomic<bool>* flag;
    ~Unwound() { *flag = true; }
};

void ExitFromDeepInside(uint32_t code, std::atomic<bool>* unwound)
{
    Unwound guard{unwound};
    plat::ExitThread(code);
}

TEST(PlatformThreads, ExitCodes)
{
    std::atomic<bool> unwound{false};
    struct Case {
        const char* name;
        std::function<uint32_t()> run;
        uint32_t code;
    } cases[] = {
        {"returns", [] { return 7u; }, 7},
        {"returns zero", [] { return 0u; }, 0},
        {"exits from a nested call", [&unwound]() -> uint32_t {
             ExitFromDeepInside(0xDEADBEEF, &unwound);
             // Reached only if ExitThread came back; the exit code would then be 1 and the case
             // would fail.
             return 1;
         },
         0xDEADBEEF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Body body{c.run};
        uint32_t id = 0;
        plat::ThreadHandle thread = Start(body, false, &id);
        ASSERT_NE(thread, nullptr);
        EXPECT_NE(id, 0u);
        EXPECT_TRUE(plat::JoinThread(thread));
        // The handle is still used after the join, for the state here and for the exit code below.
        EXPECT_FALSE(plat::IsThreadRunning(thread));
        // No case ends with this value, so a call that reports success without writing the code is
        // noticed.
        uint32_t code = 12345;
        EXPECT_TRUE(plat::GetThreadExitCode(thread, &code));
        EXPECT_EQ(code, c.code);
    }
    EXPECT_TRUE(unwound) << "ExitThread must run the destructors of the thread's stack";
}

TEST(PlatformThreads, RunningThreadHasNoExitCodeYet)
{
    // Holds the body in its wait, so the checks before SetEvent meet a thread that cannot have
    // finished.
    Event go(true);
    Body body{[&go] {
        plat::WaitForEvent(go, plat::kInfinite);
        return 3u;
    }};
    plat::ThreadHandle thread = Start(body);
    ASSERT_NE(thread, nullptr);
    // The refused call must leave this 99 alone; the call after the join replaces it with 3.
    uint32_t code = 99;
    EXPECT_TRUE(plat::IsThreadRunning(thread));
    EXPECT_FALSE(plat::GetThreadExitCode(thread, &code));
    EXPECT_EQ(code, 99u);
    plat::SetEvent(go);
    EXPECT_TRUE(plat::JoinThread(thread));
    EXPECT_TRUE(plat::GetThreadExitCode(thread, &code));
    EXPECT_EQ(code, 3u);
}

TEST(PlatformThreads, JoinRefusesSelfAndNull)
{
    // Starts at -1 so that a body that never ran is told apart from a refused join, which stores
    // 0.
    std::atomic<int> joinedSelf{-1};
    std::atomic<uint32_t> seenId{0};
    Body body{[&] {
        // A thread waiting for its own end would wait forever, so this has to return false at
        // once; otherwise the join below would hang as well.
        joinedSelf = plat::JoinThread(plat::GetCurrentThread()) ? 1 : 0;
        seenId = plat::GetCurrentThreadId();
        return 0u;
    }};
    uint32_t id = 0;
    plat::ThreadHandle thread = Start(body, false, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(plat::JoinThread(thread));
    EXPECT_EQ(joinedSelf, 0);
    EXPECT_EQ(seenId, id);
    EXPECT_FALSE(plat::JoinThread(nullptr));
    EXPECT_NE(plat::GetCurrentThreadId(), id);
    EXPECT_EQ(plat::GetCurrentThread(), plat::GetCurrentThread());
}

TEST(PlatformThreads, CreatedSuspendedWaitsForResume)
{
    std::atomic<bool> ran{false};
    Event done(true);
    Body body{[&] {
        ran = true;
        plat::SetEvent(done);
        return 0u;
    }};
    plat::ThreadHandle thread = Start(body, true);
    ASSERT_NE(thread, nullptr);
    // Had the body run, done would be set and the wait would give kWaitObject0 instead of running
    // out.
    EXPECT_EQ(plat::WaitForEvent(done, kStillBlockedMs), plat::kWaitTimeout);
    EXPECT_FALSE(ran);
    // A thread that has not yet begun its body already counts as running.
    EXPECT_TRUE(plat::IsThreadRunning(thread));
    plat::ResumeThread(thread);
    EXPECT_EQ(plat::WaitForEvent(done, kPatienceMs), plat::kWaitObject0);
    EXPECT_TRUE(plat::JoinThread(thread));
}

TEST(PlatformThreads, SelfSuspensionHoldsUntilResumed)
{
    Event done(true);
    Body body{[&] {
        plat::SuspendThread(plat::GetCurrentThread());
        plat::SetEvent(done);
        return 0u;
    }};
    plat::ThreadHandle thread = Start(body);
    ASSERT_NE(thread, nullptr);
    // The time may also run out because the thread has not reached its suspension yet. That does
    // no harm: a resume given early is kept, as the next test checks.
    EXPECT_EQ(plat::WaitForEvent(done, kStillBlockedMs), plat::kWaitTimeout);
    plat::ResumeThread(thread);
    EXPECT_EQ(plat::WaitForEvent(done, kPatienceMs), plat::kWaitObject0);
    EXPECT_TRUE(plat::JoinThread(thread));
}

TEST(PlatformThreads, ResumeBeforeSelfSuspensionIsKept)
{
    // A thread that suspends itself while idle must not miss the resume
    // given just before it got there.
    Event go(false);
    Event done(true);
    Body body{[&] {
        plat::WaitForEvent(go, plat::kInfinite);
        plat::SuspendThread(plat::GetCurrentThread());
        plat::SetEvent(done);
        return 0u;
    }};
    plat::ThreadHandle thread = Start(body);
    ASSERT_NE(thread, nullptr);
    // With the thread known to be waiting on go, the resume below surely comes before the
    // self-suspension. Setting go first would leave the order to chance.
    ASSERT_TRUE(WaitForWaiters(go, 1));
    plat::ResumeThread(thread);
    plat::SetEvent(go);
    const uint32_t result = plat::WaitForEvent(done, kPatienceMs);
    EXPECT_EQ(result, plat::kWaitObject0);
    // If the early resume was lost, the thread is still suspended and the join would hang. A
    // second resume frees it, so the test ends with the failure already recorded.
    if (result != plat::kWaitObject0)
        plat::ResumeThread(thread);
    EXPECT_TRUE(plat::JoinThread(thread));
}

TEST(PlatformThreads, SuspensionOfAnotherThreadTakesEffectAtItsWait)
{
    Event go(true);
    Event done(true);
    Body body{[&] {
        plat::WaitForEvent(go, plat::kInfinite);
        plat::SetEvent(done);
        return 0u;
    }};
    plat::ThreadHandle thread = Start(body);
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(WaitForWaiters(go, 1));
    // Suspensions are counted: two of them here, so the first resume must leave the thread held
    // and the second lets it go on.
    plat::SuspendThread(thread);
    plat::SuspendThread(thread);
    // The wait on go is now satisfied, yet the suspended thread must not get past it, so done
    // stays unset.
    plat::SetEvent(go);
    EXPECT_EQ(plat::WaitForEvent(done, kStillBlockedMs), plat::kWaitTimeout);
    plat::ResumeThread(thread);
    EXPECT_EQ(plat::WaitForEvent(done, kStillBlockedMs), plat::kWaitTimeout) << "suspended twice, resumed once";
    plat::ResumeThread(thread);
    EXPECT_EQ(plat::WaitForEvent(done, kPatienceMs), plat::kWaitObject0);
    EXPECT_TRUE(plat::JoinThread(thread));
}

TEST(PlatformThreads, WakeEndsAlertableSleepOnly)
{
    Event asleep(true);
    std::atomic<uint64_t> plainSleep{0};
    std::atomic<uint32_t> alertableSleep{0};
    Body body{[&] {
        // Set before the plain sleep begins, so the wake from the test comes at its start or
        // during it, well before the alertable sleep.
        plat::SetEvent(asleep);
        const uint64_t start = plat::QueryPerformanceCounter();
        plat::SleepEx(200, false);
        plainSleep = plat::QueryPerformanceCounter() - start;
        // The wake given during the plain sleep is still pending.
        const uint32_t before = plat::TimeGetTime();
        // If the wake were lost, this would last the full 60000 ms; the bound of 30000 below tells
        // the two outcomes apart even on a slow machine.
        plat::SleepEx(60000, true);
        alertableSleep = plat::TimeGetTime() - before;
        return 0u;
    }};
    plat::ThreadHandle thread = Start(body);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(plat::WaitForEvent(asleep, kPatienceMs), plat::kWaitObject0);
    plat::WakeThread(thread);
    EXPECT_TRUE(plat::JoinThread(thread));
    // Turns 200 ms into counter ticks, multiplying before dividing so that the division costs less
    // than one tick.
    EXPECT_GE(plainSleep, 200 * plat::kPerformanceFrequency / 1000) << "a plain sleep ignores the wake";
    EXPECT_LT(alertableSleep, 30000u) << "the alertable sleep ended early";
}

TEST(PlatformThreads, WakeEndsAlertableSleepInProgress)
{
    std::atomic<uint32_t> slept{0};
    Event starting(true);
    Body body{[&] {
        plat::SetEvent(starting);
        const uint32_t before = plat::TimeGetTime();
        plat::SleepEx(60000, true);
        slept = plat::TimeGetTime() - before;
        return 0u;
    }};
    plat::ThreadHandle thread = Start(body);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(plat::WaitForEvent(starting, kPatienceMs), plat::kWaitObject0);
    // Gives the thread time to get from SetEvent into its sleep. If it is later than that, the
    // wake stays pending and still ends the sleep.
    plat::SleepEx(20, false);
    plat::WakeThread(thread);
    EXPECT_TRUE(plat::JoinThread(thread));
    EXPECT_LT(slept, 30000u);
}

TEST(PlatformThreads, ClocksAdvanceWithSleep)
{
    // The millisecond reads enclose the tick reads, and those enclose the sleep, so both
    // differences must cover the full 50 ms.
    const uint32_t ms0 = plat::TimeGetTime();
    const uint64_t ticks0 = plat::QueryPerformanceCounter();
    plat::SleepEx(50, false);
    const uint64_t ticks1 = plat::QueryPerformanceCounter();
    const uint32_t ms1 = plat::TimeGetTime();
    EXPECT_GE(ms1 - ms0, 50u);
    EXPECT_GE(ticks1 - ticks0, 50 * plat::kPerformanceFrequency / 1000);
}

TEST(PlatformThreads, Priorities)
{
    // Keeps the thread alive while its priority is changed.
    Event go(true);
    Body body{[&go] {
        plat::WaitForEvent(go, plat::kInfinite);
        return 0u;
    }};
    plat::ThreadHandle thread = Start(body);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(plat::GetThreadPriority(thread), plat::kThreadPriorityNormal);
    // Lowering only: an unprivileged process cannot raise a thread again.
    for (int priority : {plat::kThreadPriorityNormal, plat::kThreadPriorityBelowNormal, plat::kThreadPriorityLowest,
                         plat::kThreadPriorityIdle}) {
        EXPECT_TRUE(plat::SetThreadPriority(thread, priority));
        EXPECT_EQ(plat::GetThreadPriority(thread), priority);
    }
    // Raising is recorded even where the scheduler keeps the old level.
    for (int priority : {plat::kThreadPriorityAboveNormal, plat::kThreadPriorityHighest,
                         plat::kThreadPriorityTimeCritical}) {
        EXPECT_TRUE(plat::SetThreadPriority(thread, priority));
        EXPECT_EQ(plat::GetThreadPriority(thread), priority);
    }
    // A refused value must leave the last accepted priority in place, which is time critical after
    // the loop above.
    for (int invalid : {3, -3, 16, -16, 100}) {
        EXPECT_FALSE(plat::SetThreadPriority(thread, invalid)) << invalid;
        EXPECT_EQ(plat::GetThreadPriority(thread), plat::kThreadPriorityTimeCritical);
    }
    EXPECT_FALSE(plat::SetThreadPriority(nullptr, plat::kThreadPriorityNormal));
    EXPECT_EQ(plat::GetThreadPriority(nullptr), plat::kThreadPriorityError);
    plat::SetEvent(go);
    EXPECT_TRUE(plat::JoinThread(thread));
}

TEST(PlatformCriticalSection, RecursionAndOwner)
{
    plat::CriticalSection section;
    EXPECT_EQ(section.Info().ownerThreadId, 0u);
    section.Enter();
    section.Enter();
    // A TryEnter by the owner counts like an Enter: with the two before it the count is 3, so it
    // takes three Leave calls to free the section.
    EXPECT_TRUE(section.TryEnter());
    EXPECT_EQ(section.Info().ownerThreadId, plat::GetCurrentThreadId());
    EXPECT_EQ(section.Info().recursionCount, 3);
    EXPECT_TRUE(section.Leave());
    EXPECT_TRUE(section.Leave());
    EXPECT_TRUE(section.Leave());
    EXPECT_EQ(section.Info().ownerThreadId, 0u);
    EXPECT_EQ(section.Info().recursionCount, 0);
    EXPECT_FALSE(section.Leave()) << "leaving a free section changes nothing";
    EXPECT_EQ(section.Info().recursionCount, 0);
}

TEST(PlatformCriticalSection, SecondThreadIsKeptOut)
{
    plat::CriticalSection section;
    std::atomic<int> triedWhileHeld{-1};
    std::atomic<int> leftForeign{-1};
    std::atomic<bool> entered{false};
    Event tried(true);
    Event done(true);
    // Entered before the thread starts, so that the thread's TryEnter is certain to meet a held
    // section.
    section.Enter();
    Body body{[&] {
        triedWhileHeld = section.TryEnter() ? 1 : 0;
        // A thread that does not own the section must be refused, and the owner's count must stay
        // at 1, as checked below.
        leftForeign = section.Leave() ? 1 : 0;
        // Comes before the blocking Enter; after it, the test would wait for tried while the
        // thread waits for the section.
        plat::SetEvent(tried);
        section.Enter();
        entered = true;
        plat::SetEvent(done);
        section.Leave();
        return 0u;
    }};
    plat::ThreadHandle thread = Start(body);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(plat::WaitForEvent(tried, kPatienceMs), plat::kWaitObject0);
    EXPECT_EQ(triedWhileHeld, 0);
    EXPECT_EQ(leftForeign, 0);
    EXPECT_EQ(section.Info().recursionCount, 1);
    EXPECT_EQ(plat::WaitForEvent(done, kStillBlockedMs), plat::kWaitTimeout);
    EXPECT_FALSE(entered);
    section.Leave();
    EXPECT_EQ(plat::WaitForEvent(done, kPatienceMs), plat::kWaitObject0);
    EXPECT_TRUE(plat::JoinThread(thread));
    // Tried only after the join: done is set while the thread is still inside the section, so an
    // earlier try could find it held.
    EXPECT_TRUE(section.TryEnter());
    section.Leave();
}

// Threads that each wait once on the event and count their release.
struct Waiters {
    // The count may be at most 2, the size of threads. The member initialisers have run by the
    // time this body starts, so the new threads find event, released and body ready.
    Waiters(plat::EventHandle event, int count) : event(event), count(count)
    {
        for (int i = 0; i < count; ++i)
            threads[i] = Start(body);
    }
    // Blocks until each thread has ended, so a test must set or pulse the event often enough to
    // release every waiter before this object goes out of scope.
    ~Waiters()
    {
        for (int i = 0; i < count; ++i)
            plat::JoinThread(threads[i]);
    }
    plat::EventHandle event;
    int count;
    std::atomic<int> released{0};
    // The lambda reaches the members through this, so the object must not move while its threads
    // run.
    Body body{[this] {
        if (plat::WaitForEvent(event, plat::kInfinite) == plat::kWaitObject0)
            ++released;
        return 0u;
    }};
    plat::ThreadHandle threads[2] = {};
};

TEST(PlatformEvents, ManualSetReleasesEveryoneAndStays)
{
    Event event(true);
    {
        Waiters waiters(event, 2);
        ASSERT_TRUE(WaitForWaiters(event, 2));
        plat::SetEvent(event);
        // Read at once, without polling: SetEvent itself has to take the waiters off the count,
        // whether or not their threads have run again.
        EXPECT_EQ(plat::CountEventWaiters(event), 0u);
    }
    // Two waits in a row, because the first must not use up a manual-reset event.
    EXPECT_EQ(plat::WaitForEvent(event, 0), plat::kWaitObject0);
    EXPECT_EQ(plat::WaitForEvent(event, 0), plat::kWaitObject0);
    plat::ResetEvent(event);
    EXPECT_EQ(plat::WaitForEvent(event, 0), plat::kWaitTimeout);
}

TEST(PlatformEvents, AutomaticSetReleasesOne)
{
    Event event(false);
    Waiters waiters(event, 2);
    ASSERT_TRUE(WaitForWaiters(event, 2));
    plat::SetEvent(event);
    EXPECT_EQ(plat::CountEventWaiters(event), 1u);
    EXPECT_EQ(plat::WaitForEvent(event, 0), plat::kWaitTimeout) << "the released waiter took the set";
    // Releases the second waiter, which also lets the join in the destructor of Waiters end.
    plat::SetEvent(event);
    EXPECT_EQ(plat::CountEventWaiters(event), 0u);
}

TEST(PlatformEvents, AutomaticSetWithoutWaiterStaysForOneWait)
{
    Event event(false);
    plat::SetEvent(event);
    EXPECT_EQ(plat::WaitForEvent(event, 0), plat::kWaitObject0);
    EXPECT_EQ(plat::WaitForEvent(event, 0), plat::kWaitTimeout);
    Event initially(false, true);
    EXPECT_EQ(plat::WaitForEvent(initially, 0), plat::kWaitObject0);
    EXPECT_EQ(plat::WaitForEvent(initially, 0), plat::kWaitTimeout);
}

TEST(PlatformEvents, PulseReleasesCurrentWaitersOnly)
{
    struct Case {
        bool manualReset;
        // Of two waiters, a pulse releases both on a manual-reset event, leaving 0, and one on an
        // automatic event, leaving 1.
        uint32_t leftAfterFirstPulse;
    } cases[] = {{true, 0}, {false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.manualReset ? "manual reset" : "automatic reset");
        Event event(c.manualReset);
        plat::PulseEvent(event);
        EXPECT_EQ(plat::WaitForEvent(event, 0), plat::kWaitTimeout) << "a pulse nobody waits for is lost";
        Waiters waiters(event, 2);
        ASSERT_TRUE(WaitForWaiters(event, 2));
        plat::PulseEvent(event);
        EXPECT_EQ(plat::CountEventWaiters(event), c.leftAfterFirstPulse);
        EXPECT_EQ(plat::WaitForEvent(event, 0), plat::kWaitTimeout);
        // Frees the remaining waiter of the automatic case, whose join would otherwise block; in
        // the manual case nobody waits any more and the count stays 0.
        plat::PulseEvent(event);
        EXPECT_EQ(plat::CountEventWaiters(event), 0u);
    }
}

TEST(PlatformEvents, WaitTimesOut)
{
    Event event(true);
    const uint64_t start = plat::QueryPerformanceCounter();
    EXPECT_EQ(plat::WaitForEvent(event, 20), plat::kWaitTimeout);
    EXPECT_GE(plat::QueryPerformanceCounter() - start, 20 * plat::kPerformanceFrequency / 1000);
    EXPECT_EQ(plat::CountEventWaiters(event), 0u) << "a timed-out waiter leaves the queue";
    EXPECT_EQ(plat::WaitForEvent(nullptr, 0), plat::kWaitFailed);
}

// The process's exit holds every thread we started before it goes on.
void LeaveThreadsBehind(std::atomic<uint32_t>& ticks, plat::EventHandle never)
{
    // The bodies are static because their threads go on using them after this function has
    // returned.
    static Body suspended{[] { return 0u; }};
    static Body selfSuspended{[] {
        plat::SuspendThread(plat::GetCurrentThread());
        return 0u;
    }};
    static Body waiting{[never] {
        plat::WaitForEvent(never, plat::kInfinite);
        return 0u;
    }};
    static Body finished{[] { return 0u; }};
    // Holds a reference to ticks, so the caller's counter must outlive this call too; both callers
    // pass a static one.
    static Body ticking{[&ticks] {
        for (;;) {
            ++ticks;
            plat::SleepEx(1, false);
        }
        return 0u;
    }};
    Start(suspended, true);
    Start(selfSuspended);
    Start(waiting);
    Start(finished);
    Start(ticking);
    // Three rounds prove that the ticking thread is really running; without that, a count that
    // stands still later would prove nothing.
    while (ticks.load() < 3)
        plat::SleepEx(1, false);
}

TEST(PlatformThreadsDeathTest, ExitHoldsThreadsStillRunning)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The count is taken after the stop and compared 50 ms later; the ticking thread sleeps 1 ms a
    // round, so if it still ran, the count would have grown. Creating a thread must now give null.
    // Both findings go to stderr as one line, which has to match the expected text.
    EXPECT_EXIT(
        {
            static std::atomic<uint32_t> ticks{0};
            LeaveThreadsBehind(ticks, plat::CreateEvent(true, false));
            plat::StopThreadsForExit();
            const uint32_t held = ticks.load();
            plat::SleepEx(50, false);
            Body late{[] { return 0u; }};
            const bool refused = Start(late) == nullptr;
            std::fprintf(stderr, "%s %s\n", ticks.load() == held ? "held" : "still running",
                         refused ? "refused" : "created");
            std::exit(0);
        },
        testing::ExitedWithCode(0), "held refused");
}

TEST(PlatformThreadsDeathTest, ExitWithThreadsLeftEnds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Here nothing stops the threads before std::exit, so the exit must cope with suspended,
    // waiting and ticking threads by itself and still end with code 0.
    EXPECT_EXIT(
        {
            static std::atomic<uint32_t> ticks{0};
            LeaveThreadsBehind(ticks, plat::CreateEvent(true, false));
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
