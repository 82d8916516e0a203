/*
 * Wraps the platform's threads, critical sections and events in objects, next to a small spin
 * lock. Priorities are passed as indexes into a table of system values, and times come in
 * microseconds but are cut to whole milliseconds. A thread object creates its thread suspended,
 * records handle and id, and only then lets it run; later queries rely on that handle, which Exit
 * clears.
 */
#include "foundation/runtime/threads.h"

namespace {
// The system priority of each priority index.
constexpr int kPriorities[] = {
    plat::kThreadPriorityIdle,       plat::kThreadPriorityLowest,  plat::kThreadPriorityBelowNormal,
    plat::kThreadPriorityNormal,     plat::kThreadPriorityAboveNormal, plat::kThreadPriorityHighest,
    plat::kThreadPriorityTimeCritical,
};
constexpr uint32_t kPriorityCount = sizeof(kPriorities) / sizeof(kPriorities[0]);
constexpr uint32_t kNormalIndex = 3;
// Means that no priority index has been stored; GetPriority then answers with the normal one.
constexpr uint32_t kNoStoredIndex = 0x12345678;

uint32_t MillisecondsOf(uint32_t microseconds)
{
    // Rounds down: 1500 gives 1, and anything below 1000 gives 0.
    return microseconds / 1000;
}

// Guards WQLockedAdd.
volatile uint32_t gLockedAddWord = 0;

uint32_t RunRunnable(uintptr_t word)
{
    return reinterpret_cast<cWQRunnable*>(word)->Run(0);
}
}  // namespace

void WQSpinLock(volatile uint32_t* word)
{
    // The old low bit tells whether the lock was already held; setting it again changes nothing.
    // The lock is not recursive: a thread that takes it twice waits for itself.
    while ((__atomic_fetch_or(word, 1u, __ATOMIC_ACQUIRE) & 1u) != 0)
        plat::SleepEx(0, false);
}

void WQSpinUnlock(volatile uint32_t* word)
{
    __atomic_store_n(word, 0u, __ATOMIC_RELEASE);
}

void WQLockedAdd(int32_t* value, int32_t delta)
{
    // One word guards the additions to all values, so an update is atomic only against other
    // WQLockedAdd calls, not against plain access to the value.
    WQSpinLock(&gLockedAddWord);
    // Wraps like the machine's add instead of overflowing.
    *value = static_cast<int32_t>(static_cast<uint32_t>(*value) + static_cast<uint32_t>(delta));
    WQSpinUnlock(&gLockedAddWord);
}

uint32_t cWQThread::Run(uintptr_t)
{
    // The object must have come from new, and no member may be touched after this.
    delete this;
    return 0;
}

plat::ThreadHandle cWQThread::Launch(plat::ThreadHandle handle, uint32_t id)
{
    if (handle == nullptr)
        return nullptr;
    // The thread was created suspended, so it finds its handle and id in
    // place, and Exit cannot be overwritten by this store.
    mHandle = handle;
    mThreadID = id;
    plat::ResumeThread(handle);
    return handle;
}

plat::ThreadHandle cWQThread::Start(cWQRunnable* runnable)
{
    // The runnable is handed over as a bare address, so it has to stay alive until the new thread
    // is done with it.
    if (runnable == nullptr || IsRunning())
        return nullptr;
    uint32_t id = 0;
    plat::ThreadHandle handle = plat::CreateThread(RunRunnable, reinterpret_cast<uintptr_t>(runnable), &id, true);
    return Launch(handle, id);
}

plat::ThreadHandle cWQThread::StartFunction(Function function, uintptr_t argument)
{
    if (function == nullptr || IsRunning())
        return nullptr;
    uint32_t id = 0;
    plat::ThreadHandle handle = plat::CreateThread(function, argument, &id, true);
    return Launch(handle, id);
}

void cWQThread::Exit(uint32_t code)
{
    // Must be called on the thread that is to end. The code is saved first because GetExitCode
    // cannot ask the platform once the handle is cleared.
    mExitCode = code;
    mHandle = nullptr;
    mThreadID = 0;
    plat::ExitThread(code);
}

void cWQThread::Suspend()
{
    plat::SuspendThread(mHandle);
}

void cWQThread::Resume()
{
    plat::ResumeThread(mHandle);
}

void cWQThread::Sleep(uint32_t microseconds)
{
    plat::SleepEx(MillisecondsOf(microseconds), true);
}

void cWQThread::Wake()
{
    plat::WakeThread(mHandle);
}

bool cWQThread::Join()
{
    return plat::JoinThread(mHandle);
}

uint32_t cWQThread::GetPriority()
{
    plat::ThreadHandle handle = mHandle;
    if (handle != nullptr) {
        const int priority = plat::GetThreadPriority(handle);
        for (uint32_t i = 0; i < kPriorityCount; ++i) {
            if (kPriorities[i] == priority)
                return i;
        }
        return kNormalIndex;
    }
    return mPriorityIndex == kNoStoredIndex ? kNormalIndex : mPriorityIndex;
}

bool cWQThread::SetPriority(uint32_t index)
{
    if (index >= kPriorityCount)
        return false;
    plat::ThreadHandle handle = mHandle;
    // With a handle the system priority changes and mPriorityIndex does not; without one the index
    // is just stored, where GetPriority finds it.
    if (handle != nullptr)
        return plat::SetThreadPriority(handle, kPriorities[index]);
    mPriorityIndex = index;
    return true;
}

bool cWQThread::IsRunning()
{
    plat::ThreadHandle handle = mHandle;
    // The handle stays set when a thread returns from its body, so the platform has to be asked as
    // well.
    return handle != nullptr && plat::IsThreadRunning(handle);
}

cWQThread::~cWQThread() = default;

bool cWQThread::GetExitCode(uint32_t& out)
{
    plat::ThreadHandle handle = mHandle;
    uint32_t code = 0;
    // A thread that returned from its body has its result as exit code.
    if (handle != nullptr && plat::GetThreadExitCode(handle, &code))
        mExitCode = code;
    out = mExitCode;
    // The result tells whether the thread still runs, not whether out is valid; out is filled in
    // either case.
    return IsRunning();
}

bool cWQThread::GetThreadID(uint32_t& out)
{
    out = mThreadID;
    return IsRunning();
}

bool cWQThread::GetHandle(plat::ThreadHandle& out)
{
    out = mHandle;
    return IsRunning();
}

bool SetCurrentThreadPriority(uint32_t index)
{
    if (index >= kPriorityCount)
        return false;
    return plat::SetThreadPriority(plat::GetCurrentThread(), kPriorities[index]);
}

void WQSleep(uint32_t microseconds)
{
    plat::SleepEx(MillisecondsOf(microseconds), true);
}

cWQCriticalSection::cWQCriticalSection() : mValid(1) {}

uint32_t cWQCriticalSection::Destroy()
{
    delete this;
    return 0;
}

void cWQCriticalSection::Enter()
{
    mSection.Enter();
    // Counted only once the section is held, matching Leave, which counts down before letting go.
    mEntryCount.fetch_add(1, std::memory_order_relaxed);
}

bool cWQCriticalSection::Leave()
{
    // The count moves while the section is still held.
    if (mSection.Info().ownerThreadId != plat::GetCurrentThreadId())
        return false;
    mEntryCount.fetch_sub(1, std::memory_order_relaxed);
    return mSection.Leave();
}

bool cWQCriticalSection::TryEnter()
{
    if (!mSection.TryEnter())
        return false;
    mEntryCount.fetch_add(1, std::memory_order_relaxed);
    return true;
}

cWQCriticalSection::~cWQCriticalSection() = default;

bool cWQCriticalSection::CopyNative(plat::CriticalSectionInfo& out)
{
    out = mSection.Info();
    return true;
}

cWQLock::cWQLock() : mValid(mCriticalSection.IsValid() ? 1 : 0) {}

cWQEvent::cWQEvent(bool manualReset)
    : mEvent(plat::CreateEvent(manualReset, false)), mManualReset(manualReset), mEventValid(mEvent != nullptr ? 1 : 0)
{
    DestroyAs<cWQEvent>();
}

uint32_t cWQEvent::Destroy()
{
    delete this;
    return 0;
}

void cWQEvent::Set()
{
    // Only a manual-reset event is really set; for the other kind Set does the same as Pulse.
    if (mManualReset)
        plat::SetEvent(mEvent);
    else
        plat::PulseEvent(mEvent);
}

void cWQEvent::Pulse()
{
    plat::PulseEvent(mEvent);
}

uint32_t cWQEvent::Wait(uint32_t microseconds)
{
    // Zero means no time limit, while 1 to 999 microseconds become 0 milliseconds and 2500 become
    // 2.
    const uint32_t milliseconds = microseconds == 0 ? plat::kInfinite : MillisecondsOf(microseconds);
    uint32_t result = 0;
    {
        // Held for the whole wait, so a second waiter on this object queues here and its timeout
        // starts only afterwards. Set, Pulse and Reset do not take the section, so they can still
        // reach the waiter.
        cWQAutoLock lock(mCriticalSection);
        result = plat::WaitForEvent(mEvent, milliseconds);
    }
    switch (result) {
    case plat::kWaitObject0:
        return kWaitSignalled;
    case plat::kWaitTimeout:
        return kWaitTimedOut;
    default:
        return kWaitFailed;
    }
}

void cWQEvent::Reset()
{
    plat::ResetEvent(mEvent);
}

bool cWQEvent::GetHandle(plat::EventHandle& out)
{
    // The handle is only lent: the destructor closes it, so the caller must not close it or use it
    // past the event's life.
    out = mEvent;
    return true;
}

cWQEvent::~cWQEvent()
{
    plat::CloseEvent(mEvent);
}
