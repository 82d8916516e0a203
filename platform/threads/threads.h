#pragma once
// Threads, recursive critical sections, events, alertable sleeps and the
// clocks, on the C++ standard library.
//
// Suspension: POSIX cannot stop another thread where it stands, so a
// suspension takes effect at the thread's next suspension point: a sleep
// (SleepEx), an event wait (WaitForEvent) or a join (JoinThread); a
// suspended thread does not return from one until it is resumed. A thread
// that suspends itself stops at once. A ResumeThread that finds the thread
// not suspended is kept and cancels the thread's next suspension, so a
// thread that suspends itself while idle cannot miss the resume that was
// meant to wake it.
//
// Wake: WakeThread is kept until the thread's next alertable sleep, which
// then ends at once (or ends the one it is in).
//
// Process exit: the threads we start are never left running past our own
// statics. When the last of them has been destroyed, StopThreadsForExit waits
// until every thread we started has ended or is inside a sleep or wait, and
// holds it there for good; owners stop their threads in their destructors
// before that.

#include <cstdint>

namespace plat {

struct ThreadObject;
using ThreadHandle = ThreadObject*;
struct EventObject;
using EventHandle = EventObject*;

using ThreadFunction = uint32_t (*)(uintptr_t argument);

// Starts a thread running function(argument); its result is the exit code.
// A thread created suspended waits for its first ResumeThread before it
// calls the function. The id (never 0) is stored before the thread runs.
// Null when the thread could not be created, or once the process is exiting.
ThreadHandle CreateThread(ThreadFunction function, uintptr_t argument, uint32_t* threadId, bool suspended = false);
// Ends the calling thread with the code. It unwinds the thread's stack to
// its entry (destructors run), so nothing between may swallow it with a
// catch (...) that does not rethrow. Only for threads CreateThread started.
[[noreturn]] void ExitThread(uint32_t code);
void SuspendThread(ThreadHandle thread);
void ResumeThread(ThreadHandle thread);
void WakeThread(ThreadHandle thread);
// Waits without limit for the thread to end; false for null and when called
// on the thread itself.
bool JoinThread(ThreadHandle thread);
// True from creation until the thread has ended.
bool IsThreadRunning(ThreadHandle thread);
// The exit code of a thread that has ended; false while it runs.
bool GetThreadExitCode(ThreadHandle thread, uint32_t* code);

// Thread priorities.
inline constexpr int kThreadPriorityIdle = -15;
inline constexpr int kThreadPriorityLowest = -2;
inline constexpr int kThreadPriorityBelowNormal = -1;
inline constexpr int kThreadPriorityNormal = 0;
inline constexpr int kThreadPriorityAboveNormal = 1;
inline constexpr int kThreadPriorityHighest = 2;
inline constexpr int kThreadPriorityTimeCritical = 15;
inline constexpr int kThreadPriorityError = 0x7FFFFFFF;
// Every thread starts at normal. The value is kept and reported as set and
// handed to the scheduler as a nice value where the process may; raising a
// thread above the process's own level needs privileges and is skipped.
// GetThreadPriority gives kThreadPriorityError for null; SetThreadPriority
// refuses null and values other than the seven above.
int GetThreadPriority(ThreadHandle thread);
bool SetThreadPriority(ThreadHandle thread, int priority);

// Every thread has a handle and an id, those CreateThread did not start too.
ThreadHandle GetCurrentThread();
uint32_t GetCurrentThreadId();

// Sleeps the calling thread; 0 gives up the time slice, kInfinite sleeps
// without limit. An alertable sleep ends early on WakeThread.
void SleepEx(uint32_t milliseconds, bool alertable);

// A recursive lock with an owner and an entry count.
struct CriticalSectionInfo {
    uint32_t ownerThreadId;  // 0: free
    int32_t recursionCount;
};

class CriticalSection {
public:
    CriticalSection();
    ~CriticalSection();
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter();
    // Never blocks: true when the caller owns the lock now.
    bool TryEnter();
    // False, changing nothing, when the caller does not own the lock.
    bool Leave();
    CriticalSectionInfo Info() const;

private:
    struct Impl;
    Impl* mImpl;
};

// Events: manual or automatic reset. Set on an automatic-reset event
// releases one waiter, or stays set until one wait takes it. Pulse releases
// the threads waiting at that moment (manual reset: all, automatic: the
// first) and leaves the event not set. An event is closed only when no
// thread waits on it.
EventHandle CreateEvent(bool manualReset, bool initiallySet);
void CloseEvent(EventHandle event);
void SetEvent(EventHandle event);
void ResetEvent(EventHandle event);
void PulseEvent(EventHandle event);
// Wait results.
inline constexpr uint32_t kWaitObject0 = 0;
inline constexpr uint32_t kWaitTimeout = 0x102;
inline constexpr uint32_t kWaitFailed = 0xFFFFFFFF;
inline constexpr uint32_t kInfinite = 0xFFFFFFFF;
// 0 milliseconds only looks; kInfinite waits without limit.
uint32_t WaitForEvent(EventHandle event, uint32_t milliseconds);
// How many threads wait on the event now.
uint32_t CountEventWaiters(EventHandle event);

// Clocks on the monotonic clock: milliseconds since the clock's start
// (wrapping after 49.7 days), and a 10 MHz performance counter.
uint32_t TimeGetTime();
uint64_t QueryPerformanceCounter();
inline constexpr uint64_t kPerformanceFrequency = 10'000'000;

// Run once when the process exits (see above); from then on CreateThread
// gives null and every other thread that reaches a sleep or wait stays in it.
void StopThreadsForExit();

// Every file that uses threads holds one of these, so that the last of our
// statics is destroyed before StopThreadsForExit runs.
struct ThreadsExitGuard {
    ThreadsExitGuard();
    ~ThreadsExitGuard();
    ThreadsExitGuard(const ThreadsExitGuard&) = delete;
    ThreadsExitGuard& operator=(const ThreadsExitGuard&) = delete;
};
static ThreadsExitGuard sThreadsExitGuard;

}  // namespace plat
