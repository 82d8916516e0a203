#pragma once
// Threads, the spin lock, critical sections and events. Times are in
// microseconds and reach the operating system as milliseconds (/ 1000).

#include <atomic>
#include <cstdint>

#include "foundation/com/deleting_destructor.h"
#include "platform/threads/threads.h"

// Atomically sets bit 0 of the word, yielding while it was already set.
void WQSpinLock(volatile uint32_t* word);
void WQSpinUnlock(volatile uint32_t* word);
// Adds delta under the process-wide spin lock.
void WQLockedAdd(int32_t* value, int32_t delta);

// What a started thread runs: the first operation after the destructor.
class cWQRunnable {
public:
    virtual uint32_t Run(uintptr_t word) = 0;
protected:
    ~cWQRunnable() = default;
};

class cWQThread : public cWQRunnable {
public:
    using Function = uint32_t (*)(uintptr_t argument);

    cWQThread() = default;
    cWQThread(const cWQThread&) = delete;
    cWQThread& operator=(const cWQThread&) = delete;

    // The base body deletes the object and returns 0.
    uint32_t Run(uintptr_t word) override;
    // Null when running already, or when the thread was not created. The
    // handle and id are stored before the new thread runs.
    virtual plat::ThreadHandle Start(cWQRunnable* runnable);
    virtual plat::ThreadHandle StartFunction(Function function, uintptr_t argument);
    // Called on the thread itself: forgets handle and id and ends the thread
    // with the code, unwinding its stack.
    [[noreturn]] virtual void Exit(uint32_t code);
    // Takes effect at the thread's next sleep or wait (at once on itself).
    virtual void Suspend();
    virtual void Resume();
    // Sleeps the calling thread alertably.
    virtual void Sleep(uint32_t microseconds);
    // Ends this thread's alertable sleep at once, or its next one.
    virtual void Wake();
    // False on the thread itself and without a handle.
    virtual bool Join();
    // Priority indexes 0 (idle) to 6 (time critical), 3 normal.
    virtual uint32_t GetPriority();
    // Without a thread the index is only stored; false for an index above 6.
    virtual bool SetPriority(uint32_t index);
    virtual bool IsRunning();
    // Neither joins nor closes the thread.
    virtual ~cWQThread();
    // The code given to Exit, or what the thread returned once it has ended.
    virtual bool GetExitCode(uint32_t& out);
    virtual bool GetThreadID(uint32_t& out);
    virtual bool GetHandle(plat::ThreadHandle& out);

private:
    plat::ThreadHandle Launch(plat::ThreadHandle handle, uint32_t id);

    // Atomic: the thread itself clears them in Exit while others read them.
    std::atomic<uint32_t> mExitCode{0};
    std::atomic<plat::ThreadHandle> mHandle{nullptr};
    std::atomic<uint32_t> mThreadID{0};
    uint32_t mPriorityIndex = 0x12345678;  // no stored index
};

bool SetCurrentThreadPriority(uint32_t index);
void WQSleep(uint32_t microseconds);

class cWQCriticalSection {
public:
    cWQCriticalSection();
    cWQCriticalSection(const cWQCriticalSection&) = delete;
    cWQCriticalSection& operator=(const cWQCriticalSection&) = delete;

    // Deletes the object (made with new).
    virtual uint32_t Destroy();
    virtual void Enter();
    // False, changing nothing, when the caller does not hold the section.
    virtual bool Leave();
    // Never blocks.
    virtual bool TryEnter();
    virtual bool IsValid() { return mValid != 0; }
    virtual int32_t GetEntryCount() { return mEntryCount.load(std::memory_order_relaxed); }
    virtual ~cWQCriticalSection();
    virtual bool CopyNative(plat::CriticalSectionInfo& out);

private:
    plat::CriticalSection mSection;
    uint32_t mValid = 0;
    // Changed by the owner only; read from any thread.
    std::atomic<int32_t> mEntryCount{0};
};

// Enter on construction, Leave on destruction.
class cWQAutoLock {
public:
    explicit cWQAutoLock(cWQCriticalSection& section) : mSection(section) { mSection.Enter(); }
    ~cWQAutoLock() { mSection.Leave(); }
    cWQAutoLock(const cWQAutoLock&) = delete;
    cWQAutoLock& operator=(const cWQAutoLock&) = delete;

private:
    cWQCriticalSection& mSection;
};

// The lockable base of several objects. Its one table entry is the object's
// deleting destructor; it has no virtual destructor, so a class deriving
// from it names its own type in its constructor (DestroyAs).
class cWQLock {
public:
    cWQLock();
    ~cWQLock() = default;
    cWQLock(const cWQLock&) = delete;
    cWQLock& operator=(const cWQLock&) = delete;

    // Destroys the object the lock is part of; bit 0 of flags frees it too.
    virtual void DeletingDestructor(uint32_t flags) { mDestroy.Destroy(this, flags); }

    cWQCriticalSection mCriticalSection;
    uint32_t mValid;

protected:
    template <class Object>
    void DestroyAs()
    {
        mDestroy.template Set<Object>();
    }

private:
    cKXDestroyAs<cWQLock> mDestroy;
};

// The event's own table. cWQLock comes second among the event's bases, so
// its destructor does not lead the table.
class cWQEventInterface {
public:
    // Deletes the object (made with new).
    virtual uint32_t Destroy() = 0;
    // Manual reset: set; automatic reset: pulse, so nobody waiting means
    // nothing happens.
    virtual void Set() = 0;
    virtual void Pulse() = 0;
    // Under the event's own lock, so one waiter at a time; 0 waits without
    // limit.
    virtual uint32_t Wait(uint32_t microseconds) = 0;
    virtual bool IsValid() = 0;
    virtual void Reset() = 0;
    virtual bool GetHandle(plat::EventHandle& out) = 0;
    virtual ~cWQEventInterface() = default;
};

class cWQEvent : public cWQEventInterface, public cWQLock {
public:
    // Wait results.
    static constexpr uint32_t kWaitFailed = 0;
    static constexpr uint32_t kWaitSignalled = 1;
    static constexpr uint32_t kWaitTimedOut = 2;

    explicit cWQEvent(bool manualReset);
    cWQEvent(const cWQEvent&) = delete;
    cWQEvent& operator=(const cWQEvent&) = delete;

    uint32_t Destroy() override;
    void Set() override;
    void Pulse() override;
    uint32_t Wait(uint32_t microseconds) override;
    bool IsValid() override { return mEventValid != 0; }
    void Reset() override;
    bool GetHandle(plat::EventHandle& out) override;
    ~cWQEvent() override;

private:
    plat::EventHandle mEvent = nullptr;
    bool mManualReset;
    uint32_t mEventValid = 0;
};
