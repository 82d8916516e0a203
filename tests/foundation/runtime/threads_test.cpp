/*
 * Checks the thread, critical section, event and spin lock wrappers with real threads. Most tests
 * start a thread whose body is a lambda, hold it at an event, look at the object from outside,
 * then release it and join. Results come back through atomics or the exit code and are read after
 * the join or after an event says they are ready. Event waits and thread sleeps take microseconds,
 * while the platform calls and the constants below use milliseconds. A Wait of 0 has no limit.
 */
#include "foundation/runtime/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace {

// How long a thread gets to show that it is still blocked. It is spent in full on each use, unlike
// the 20 seconds of patience below, which run out only when something is stuck.
constexpr uint32_t kStillBlockedMs = 100;
constexpr uint32_t kPatienceMs = 20000;

// A thread object whose body is a function of the test.
class cTestThread : public cWQThread {
public:
    explicit cTestThread(std::function<uint32_t(cTestThread&)> body) : mBody(std::move(body)) {}
    uint32_t Run(uintptr_t word) override
    {
        mWord = word;
        return mBody(*this);
    }
    std::function<uint32_t(cTestThread&)> mBody;
    // Starts at 99 so that a 0 seen later must have come from the call to Run.
    uintptr_t mWord = 99;
};

// Counts its own destruction.
class cCountedThread : public cWQThread {
public:
    // Leaves Run as the base class has it, which deletes the object. The counter belongs to the
    // test, so it can be read after the object is gone.
    explicit cCountedThread(std::atomic<int>* destroyed) : mDestroyed(destroyed) {}
    ~cCountedThread() override { ++*mDestroyed; }
    std::atomic<int>* mDestroyed;
};

// A local of this type in a thread's body shows whether ending the thread from inside still runs
// the destructors on its stack.
struct Unwound {
    std::atomic<bool>* flag;
    ~Unwound() { *flag = true; }
};

// Polls until exactly count threads wait on the event. Tests need this before a pulse or an
// automatic-reset Set, because a signal given before the waiter has arrived would be lost and the
// join after it would hang.
bool WaitForWaiters(cWQEvent& event, uint32_t count)
{
    plat::EventHandle handle = nullptr;
    event.GetHandle(handle);
    const uint32_t start = plat::TimeGetTime();
    while (plat::CountEventWaiters(handle) != count) {
        if (plat::TimeGetTime() - start > kPatienceMs)
            return false;
        plat::SleepEx(1, false);
    }
    return true;
}

TEST(WQThread, StartRunsTheRunnableWithZeroAndRefusesASecondStart)
{
    cWQEvent go(true);
    // The body blocks until go is set, which keeps the thread running while the second starts are
    // refused and its handle, id and exit code are read.
    cTestThread thread([&go](cTestThread&) {
        go.Wait(0);
        return 21u;
    });
    EXPECT_FALSE(thread.IsRunning());
    plat::ThreadHandle handle = thread.Start(&thread);
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_EQ(thread.Start(&thread), nullptr) << "a running thread is not started again";
    EXPECT_EQ(thread.StartFunction([](uintptr_t) { return 0u; }, 0), nullptr);

    plat::ThreadHandle stored = nullptr;
    uint32_t id = 0;
    uint32_t code = 1;
    EXPECT_TRUE(thread.GetHandle(stored));
    EXPECT_EQ(stored, handle);
    EXPECT_TRUE(thread.GetThreadID(id));
    EXPECT_NE(id, 0u);
    // The result tells whether the thread is still running, not whether the call worked. After the
    // join it is false, and code then holds the body's return value.
    EXPECT_TRUE(thread.GetExitCode(code)) << "running";

    go.Set();
    EXPECT_TRUE(thread.Join());
    EXPECT_EQ(thread.mWord, 0u);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.GetExitCode(code));
    EXPECT_EQ(code, 21u) << "what the body returned";

    // An ended thread may be started again.
    thread.mBody = [](cTestThread&) { return 22u; };
    // The body was replaced only after the join, when no thread could be reading mBody any more.
    ASSERT_NE(thread.Start(&thread), nullptr);
    EXPECT_TRUE(thread.Join());
    EXPECT_FALSE(thread.GetExitCode(code));
    EXPECT_EQ(code, 22u);
}

TEST(WQThread, ExitEndsTheThreadWithItsCode)
{
    std::atomic<bool> unwound{false};
    std::atomic<uint32_t> idInside{0};
    cTestThread thread([&](cTestThread& self) -> uint32_t {
        uint32_t id = 0;
        self.GetThreadID(id);
        idInside = id;
        Unwound guard{&unwound};
        // Exit does not return. It ends the thread with 0x1234 after unwinding the body, so
        // guard's destructor sets the flag and the 1 below never becomes the exit code.
        self.Exit(0x1234);
        return 1;  // not reached
    });
    uint32_t id = 0;
    plat::ThreadHandle handle = thread.Start(&thread);
    ASSERT_NE(handle, nullptr);
    // Joins through the handle that Start returned, because Exit clears the one stored in the
    // object and the object's own Join then has nothing to wait on.
    ASSERT_TRUE(plat::JoinThread(handle));
    EXPECT_TRUE(unwound);
    EXPECT_NE(idInside, 0u) << "the id is in place before the body runs";
    uint32_t code = 0;
    EXPECT_FALSE(thread.GetExitCode(code));
    EXPECT_EQ(code, 0x1234u);
    // Starts out non-null, so the null found afterwards must have been written by GetHandle.
    plat::ThreadHandle stored = handle;
    EXPECT_FALSE(thread.GetHandle(stored));
    EXPECT_EQ(stored, nullptr) << "Exit forgets handle and id";
    EXPECT_FALSE(thread.GetThreadID(id));
    EXPECT_EQ(id, 0u);
    EXPECT_FALSE(thread.Join()) << "no handle to wait on";
}

TEST(WQThread, BaseBodyDeletesTheObject)
{
    std::atomic<int> destroyed{0};
    // Must come from new, since the thread's body deletes it. After Start the pointer may be dead
    // at any moment, so the test goes on with the returned handle alone.
    auto* thread = new cCountedThread(&destroyed);
    plat::ThreadHandle handle = thread->Start(thread);
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(plat::JoinThread(handle));
    EXPECT_EQ(destroyed, 1);
    uint32_t code = 1;
    EXPECT_TRUE(plat::GetThreadExitCode(handle, &code));
    EXPECT_EQ(code, 0u);
}

TEST(WQThread, StartFunctionPassesTheArgument)
{
    cWQThread thread;
    ASSERT_NE(thread.StartFunction([](uintptr_t argument) { return static_cast<uint32_t>(argument * 2); }, 40),
              nullptr);
    EXPECT_TRUE(thread.Join());
    uint32_t code = 0;
    thread.GetExitCode(code);
    EXPECT_EQ(code, 80u);
    EXPECT_EQ(thread.Start(nullptr), nullptr);
    EXPECT_EQ(thread.StartFunction(nullptr, 0), nullptr);
}

TEST(WQThread, JoinOnItselfIsFalse)
{
    std::atomic<int> joined{-1};
    cTestThread thread([&joined](cTestThread& self) {
        // Waiting for its own end would never finish, so the call has to return false at once. The
        // starting value of -1 tells a body that never ran from either answer.
        joined = self.Join() ? 1 : 0;
        return 0u;
    });
    ASSERT_NE(thread.Start(&thread), nullptr);
    EXPECT_TRUE(thread.Join());
    EXPECT_EQ(joined, 0);
    cWQThread never;
    EXPECT_FALSE(never.Join());
}

TEST(WQThread, PriorityStoredBeforeStartIsNotApplied)
{
    cWQEvent go(true);
    cTestThread thread([&go](cTestThread&) {
        go.Wait(0);
        return 0u;
    });
    EXPECT_EQ(thread.GetPriority(), 3u) << "nothing stored";
    EXPECT_TRUE(thread.SetPriority(1));
    EXPECT_EQ(thread.GetPriority(), 1u);
    EXPECT_FALSE(thread.SetPriority(7));
    EXPECT_EQ(thread.GetPriority(), 1u);
    ASSERT_NE(thread.Start(&thread), nullptr);
    // The 1 stored before the start is reported until then and is not carried over to the new
    // thread.
    EXPECT_EQ(thread.GetPriority(), 3u) << "the started thread runs at normal";
    struct Case {
        uint32_t index;
        // Index 3 is normal priority, with lower ones below it and higher ones above: 0 is -15 and
        // 6 is 15. Index 7 is past the end, so it is refused and the current priority stays.
        int priority;
    } cases[] = {{2, -1}, {1, -2}, {0, -15}, {4, 1}, {5, 2}, {6, 15}, {3, 0}};
    plat::ThreadHandle handle = nullptr;
    thread.GetHandle(handle);
    for (const Case& c : cases) {
        EXPECT_TRUE(thread.SetPriority(c.index)) << c.index;
        EXPECT_EQ(plat::GetThreadPriority(handle), c.priority);
        EXPECT_EQ(thread.GetPriority(), c.index);
    }
    EXPECT_FALSE(thread.SetPriority(7));
    go.Set();
    EXPECT_TRUE(thread.Join());
}

TEST(WQThread, SetCurrentThreadPriority)
{
    std::atomic<int> seen{0};
    std::atomic<int> refused{-1};
    cWQThread thread;
    // StartFunction is given a lambda without captures here, which cannot reach the test's locals.
    // The static pointers make them visible to it and are set before the thread starts.
    static std::atomic<int>* sSeen;
    static std::atomic<int>* sRefused;
    sSeen = &seen;
    sRefused = &refused;
    ASSERT_NE(thread.StartFunction(
                  [](uintptr_t) {
                      SetCurrentThreadPriority(2);
                      *sSeen = plat::GetThreadPriority(plat::GetCurrentThread());
                      *sRefused = SetCurrentThreadPriority(7) ? 0 : 1;
                      return 0u;
                  },
                  0),
              nullptr);
    EXPECT_TRUE(thread.Join());
    EXPECT_EQ(seen, plat::kThreadPriorityBelowNormal);
    EXPECT_EQ(refused, 1);
}

TEST(WQThread, WakeEndsItsSleep)
{
    cWQEvent starting(true);
    std::atomic<uint32_t> slept{0};
    cTestThread thread([&](cTestThread& self) {
        starting.Set();
        const uint32_t before = plat::TimeGetTime();
        // Asks for 60 seconds. The measured time must stay under 30, so the sleep cannot have
        // simply run out and Wake must have ended it.
        self.Sleep(60'000'000);
        slept = plat::TimeGetTime() - before;
        return 0u;
    });
    ASSERT_NE(thread.Start(&thread), nullptr);
    ASSERT_EQ(starting.Wait(0), cWQEvent::kWaitSignalled);
    thread.Wake();
    EXPECT_TRUE(thread.Join());
    EXPECT_LT(slept, 30000u);
}

TEST(WQThread, SuspendedItselfUntilResumed)
{
    // The shape of a worker that suspends itself while it has nothing to do.
    cWQEvent done(true);
    cTestThread thread([&done](cTestThread& self) {
        self.Suspend();
        done.Set();
        return 0u;
    });
    ASSERT_NE(thread.Start(&thread), nullptr);
    // Times out after 100 ms because the thread is suspended before it reaches done.Set. The
    // second wait succeeds only after Resume.
    EXPECT_EQ(done.Wait(kStillBlockedMs * 1000), cWQEvent::kWaitTimedOut);
    thread.Resume();
    EXPECT_EQ(done.Wait(kPatienceMs * 1000), cWQEvent::kWaitSignalled);
    EXPECT_TRUE(thread.Join());
}

TEST(WQCriticalSection, EntryCountAndNativeRecord)
{
    cWQCriticalSection section;
    EXPECT_TRUE(section.IsValid());
    section.Enter();
    section.Enter();
    // Entries by the same thread add up, so two calls of Enter and one TryEnter need three calls
    // of Leave before the section is free again.
    EXPECT_EQ(section.GetEntryCount(), 2);
    plat::CriticalSectionInfo info{};
    EXPECT_TRUE(section.CopyNative(info));
    EXPECT_EQ(info.ownerThreadId, plat::GetCurrentThreadId());
    EXPECT_EQ(info.recursionCount, 2);
    EXPECT_TRUE(section.TryEnter()) << "the owner enters again";
    EXPECT_EQ(section.GetEntryCount(), 3);
    EXPECT_TRUE(section.Leave());
    EXPECT_TRUE(section.Leave());
    EXPECT_TRUE(section.Leave());
    EXPECT_EQ(section.GetEntryCount(), 0);
    EXPECT_FALSE(section.Leave()) << "an unmatched Leave changes nothing";
    EXPECT_EQ(section.GetEntryCount(), 0);
    {
        cWQAutoLock lock(section);
        EXPECT_EQ(section.GetEntryCount(), 1);
    }
    EXPECT_EQ(section.GetEntryCount(), 0);
}

TEST(WQCriticalSection, TryEnterFromASecondThread)
{
    cWQCriticalSection section;
    std::atomic<int> whileHeld{-1};
    std::atomic<int> leftWhileHeld{-1};
    std::atomic<int> afterLeave{-1};
    cWQEvent tried(true);
    cWQEvent again(true);
    // A second thread is needed because the owner's own TryEnter would succeed. While the test
    // holds the section, the thread can neither enter it nor leave it on the owner's behalf, and
    // the count stays at 1.
    cTestThread thread([&](cTestThread&) {
        whileHeld = section.TryEnter() ? 1 : 0;
        leftWhileHeld = section.Leave() ? 1 : 0;
        tried.Set();
        again.Wait(0);
        afterLeave = section.TryEnter() ? 1 : 0;
        // Leaves only after a successful entry, so the count is back at 0 for the last check.
        if (afterLeave == 1)
            section.Leave();
        return 0u;
    });
    section.Enter();
    ASSERT_NE(thread.Start(&thread), nullptr);
    ASSERT_EQ(tried.Wait(0), cWQEvent::kWaitSignalled);
    EXPECT_EQ(whileHeld, 0);
    EXPECT_EQ(leftWhileHeld, 0);
    EXPECT_EQ(section.GetEntryCount(), 1);
    section.Leave();
    again.Set();
    EXPECT_TRUE(thread.Join());
    EXPECT_EQ(afterLeave, 1);
    EXPECT_EQ(section.GetEntryCount(), 0);
}

TEST(WQCriticalSection, DestroyDeletes)
{
    auto* section = new cWQCriticalSection;
    // Destroy deletes the object, so it must come from new and must not be used afterwards.
    EXPECT_EQ(section->Destroy(), 0u);
    auto* event = new cWQEvent(false);
    EXPECT_EQ(event->Destroy(), 0u);
    cWQLock lock;
    EXPECT_EQ(lock.mValid, 1u);
}

TEST(WQEvent, ManualResetStaysSetUntilReset)
{
    cWQEvent event(true);
    EXPECT_TRUE(event.IsValid());
    plat::EventHandle handle = nullptr;
    EXPECT_TRUE(event.GetHandle(handle));
    EXPECT_NE(handle, nullptr);
    EXPECT_EQ(event.Wait(1500), cWQEvent::kWaitTimedOut) << "not set at construction";
    // 999 microseconds come to 0 whole milliseconds, so this looks at the event without blocking.
    // An argument of 0 instead waits without limit, and below it returns only because the event is
    // set.
    EXPECT_EQ(event.Wait(999), cWQEvent::kWaitTimedOut) << "under a millisecond only looks";
    event.Set();
    EXPECT_EQ(event.Wait(1500), cWQEvent::kWaitSignalled);
    EXPECT_EQ(event.Wait(0), cWQEvent::kWaitSignalled);
    event.Reset();
    EXPECT_EQ(event.Wait(1500), cWQEvent::kWaitTimedOut);
}

TEST(WQEvent, AutomaticResetSetIsAPulse)
{
    cWQEvent event(false);
    event.Set();
    EXPECT_EQ(event.Wait(1500), cWQEvent::kWaitTimedOut) << "set while nobody waits is lost";

    std::atomic<uint32_t> result{99};
    cTestThread waiter([&](cTestThread&) {
        result = event.Wait(0);
        return 0u;
    });
    ASSERT_NE(waiter.Start(&waiter), nullptr);
    // Set releases only a thread that is already waiting, so the test must see the waiter arrive
    // first.
    ASSERT_TRUE(WaitForWaiters(event, 1)) << "Wait(0) waits without limit";
    event.Set();
    EXPECT_TRUE(waiter.Join());
    EXPECT_EQ(result, cWQEvent::kWaitSignalled);
    EXPECT_EQ(event.Wait(1500), cWQEvent::kWaitTimedOut) << "and it did not stay set";
}

TEST(WQEvent, PulseOfAManualEventReleasesTheWaiterOnly)
{
    cWQEvent event(true);
    std::atomic<uint32_t> result{99};
    cTestThread waiter([&](cTestThread&) {
        result = event.Wait(0);
        return 0u;
    });
    ASSERT_NE(waiter.Start(&waiter), nullptr);
    ASSERT_TRUE(WaitForWaiters(event, 1));
    // The pulse lets the waiting thread through and leaves the event unset, so the wait after the
    // join times out even though this is a manual-reset event.
    event.Pulse();
    EXPECT_TRUE(waiter.Join());
    EXPECT_EQ(result, cWQEvent::kWaitSignalled);
    EXPECT_EQ(event.Wait(1500), cWQEvent::kWaitTimedOut);
}

TEST(WQEvent, OneWaiterAtATime)
{
    // The second waiter queues on the event's lock, not on the event.
    cWQEvent event(true);
    std::atomic<int> released{0};
    auto body = [&](cTestThread&) {
        if (event.Wait(0) == cWQEvent::kWaitSignalled)
            ++released;
        return 0u;
    };
    cTestThread first(body);
    cTestThread second(body);
    ASSERT_NE(first.Start(&first), nullptr);
    ASSERT_TRUE(WaitForWaiters(event, 1));
    // Wait keeps the event's own lock for as long as it blocks. A second waiter therefore stops at
    // that lock, and the event still counts one waiter after the 100 ms pause.
    EXPECT_FALSE(event.mCriticalSection.TryEnter()) << "the waiter holds the event's lock";
    ASSERT_NE(second.Start(&second), nullptr);
    plat::SleepEx(kStillBlockedMs, false);
    plat::EventHandle handle = nullptr;
    event.GetHandle(handle);
    EXPECT_EQ(plat::CountEventWaiters(handle), 1u);
    // One Set is enough for both threads: the event stays set, so the second one finds it
    // signalled once the first gives up the lock.
    event.Set();
    EXPECT_TRUE(first.Join());
    EXPECT_TRUE(second.Join());
    EXPECT_EQ(released, 2);
}

TEST(WQEvent, WaitTimesOutAfterItsMilliseconds)
{
    cWQEvent event(true);
    const uint64_t start = plat::QueryPerformanceCounter();
    EXPECT_EQ(event.Wait(30000), cWQEvent::kWaitTimedOut);
    // 30000 microseconds are 30 ms, converted here to counter ticks. Only the lower bound is
    // checked, as a busy machine may wake the thread late.
    EXPECT_GE(plat::QueryPerformanceCounter() - start, 30 * plat::kPerformanceFrequency / 1000);
}

TEST(WQSpinLock, LockedAddFromManyThreads)
{
    // Static so that the lambda can use it without a capture.
    static int32_t sum = 0;
    constexpr int kThreads = 4;
    constexpr int kAdds = 20000;
    cWQThread threads[kThreads];
    for (cWQThread& thread : threads) {
        ASSERT_NE(thread.StartFunction(
                      [](uintptr_t) {
                          for (int i = 0; i < kAdds; ++i)
                              WQLockedAdd(&sum, 1);
                          return 0u;
                      },
                      0),
                  nullptr);
    }
    for (cWQThread& thread : threads)
        EXPECT_TRUE(thread.Join());
    // Four threads adding 20000 times must give 80000. An increment that was not atomic would lose
    // some of the additions.
    EXPECT_EQ(sum, kThreads * kAdds);
    int32_t wrapping = 0x7FFFFFFF;
    WQLockedAdd(&wrapping, 1);
    // The addition wraps around at the top of the signed range.
    EXPECT_EQ(wrapping, INT32_MIN);

    volatile uint32_t word = 0;
    WQSpinLock(&word);
    // The lock word is 1 while held and 0 when free.
    EXPECT_EQ(word, 1u);
    WQSpinUnlock(&word);
    EXPECT_EQ(word, 0u);
}

}  // namespace
