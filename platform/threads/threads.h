#pragma once
// Threads, recursive critical sections, events, alertable sleeps and the
// clocks, on the C++ standard library.

#include <cstdint>

namespace plat {

struct ThreadObject;
using ThreadHandle = ThreadObject*;
struct EventObject;
using EventHandle = EventObject*;

using ThreadFunction = uint32_t (*)(uintptr_t argument);

// Starts a thread running function(argument); its result is the exit code.
// Null when the thread could not be created.
ThreadHandle CreateThread(ThreadFunction function, uintptr_t argument, uint32_t* threadId);
// Ends the calling thread with the code (it must be a thread we created).
[[noreturn]] void ExitThread(uint32_t code);
// Suspension takes effect at the thread's next suspension point
// (SleepEx, WaitForThreadResume).
void SuspendThread(ThreadHandle thread);
void ResumeThread(ThreadHandle thread);
// Ends an alertable sleep of that thread at once.
void WakeThread(ThreadHandle thread);
// Waits without limit; false when called on the thread itself.
bool JoinThread(ThreadHandle thread);
bool IsThreadRunning(ThreadHandle thread);
bool GetThreadExitCode(ThreadHandle thread, uint32_t* code);
int GetThreadPriority(ThreadHandle thread);
bool SetThreadPriority(ThreadHandle thread, int priority);
ThreadHandle GetCurrentThread();
uint32_t GetCurrentThreadId();

// Sleeps the calling thread; an alertable sleep ends early on WakeThread.
void SleepEx(uint32_t milliseconds, bool alertable);

// A recursive lock with an owner and an entry count.
struct CriticalSectionInfo {
    uint32_t ownerThreadId;
    int32_t recursionCount;
};

class CriticalSection {
public:
    CriticalSection();
    ~CriticalSection();
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter();
    bool TryEnter();
    void Leave();
    CriticalSectionInfo Info() const;

private:
    struct Impl;
    Impl* mImpl;
};

// Events: manual or automatic reset; Pulse wakes whoever waits now.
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
uint32_t WaitForEvent(EventHandle event, uint32_t milliseconds);

// Clocks on the monotonic clock: milliseconds since start-up, and a
// 10 MHz performance counter.
uint32_t TimeGetTime();
uint64_t QueryPerformanceCounter();
inline constexpr uint64_t kPerformanceFrequency = 10'000'000;

}  // namespace plat
