/*
 * Runs threads, recursive locks and events on top of the standard library. CreateThread registers
 * an object and runs the function through RunThread; a thread started elsewhere gets its object on
 * its first call to Current. Suspension is cooperative: SuspendThread raises a count that the
 * target checks as it starts and in SleepEx, WaitForEvent and JoinThread. Blocking calls mark
 * inWait, often through BeginWait and EndWait, so that StopThreadsForExit can tell which threads
 * are parked. It runs when the last ThreadsExitGuard goes, holds the waiting threads and joins the
 * ended ones.
 */
#include "platform/threads/threads.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace plat {

struct ThreadObject {
    std::mutex mutex;
    // Told of every change below: wake, resume, end, entering a wait.
    std::condition_variable changed;
    // Guarded by the registry lock; empty for threads we did not start.
    std::thread thread;
    uint32_t id = 0;
    bool adopted = false;

    // Guarded by mutex.
    bool ended = false;
    uint32_t exitCode = 0;
    uint32_t suspendCount = 0;
    bool resumePending = false;
    bool wakePending = false;
    // Stays true for a thread that LeaveWait holds at exit.
    bool inWait = false;
    int priority = kThreadPriorityNormal;
    // 0 until the thread has stored its own id; ApplyNice ignores 0.
    pid_t kernelId = 0;
};

namespace {

using Clock = std::chrono::steady_clock;

// Every thread object ever made. Objects are never freed: handles stay
// valid for the whole process, as the callers keep them without closing.
struct Registry {
    std::mutex mutex;
    std::vector<ThreadObject*> threads;
    uint32_t nextId = 1;
};

Registry& TheRegistry()
{
    // Never destroyed, so threads can still use it while statics go.
    static Registry* registry = new Registry;
    return *registry;
}

std::atomic<bool> gStopping{false};
std::atomic<int> gExitGuards{0};

thread_local ThreadObject* tCurrent = nullptr;
// The thread that runs the process's exit is never held.
thread_local bool tExiting = false;

// Thrown by ExitThread, caught at the thread's entry.
struct ThreadExit {
    uint32_t code;
};

// The code is stored under the same lock as ended, so whoever sees ended also sees its code.
// Notifying after the unlock relies on thread objects staying allocated.
void MarkEnded(ThreadObject* thread, uint32_t code)
{
    {
        std::lock_guard<std::mutex> lock(thread->mutex);
        thread->ended = true;
        thread->exitCode = code;
        thread->inWait = false;
    }
    thread->changed.notify_all();
}

// Marks the end of a thread we did not start.
struct AdoptedThreadEnd {
    ThreadObject* object = nullptr;
    ~AdoptedThreadEnd()
    {
        if (object != nullptr)
            MarkEnded(object, 0);
    }
};
// Current sets the object only for adopted threads; the destructor runs as that thread ends.
thread_local AdoptedThreadEnd tAdoptedEnd;

pid_t KernelThreadId()
{
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

// Needs registry.mutex held. 0 is skipped when the counter wraps, because CriticalSection takes
// owner 0 to mean free: after 4294967295 comes 1.
uint32_t NextIdLocked(Registry& registry)
{
    if (registry.nextId == 0)
        registry.nextId = 1;
    return registry.nextId++;
}

// May lock the registry, so callers use it before taking any thread's mutex: CollectEndedLocked
// locks the registry first and thread mutexes inside it.
ThreadObject* Current()
{
    if (tCurrent != nullptr)
        return tCurrent;
    auto* thread = new ThreadObject;
    thread->adopted = true;
    thread->kernelId = KernelThreadId();
    Registry& registry = TheRegistry();
    {
        std::lock_guard<std::mutex> lock(registry.mutex);
        thread->id = NextIdLocked(registry);
        registry.threads.push_back(thread);
    }
    tCurrent = thread;
    tAdoptedEnd.object = thread;
    return thread;
}

bool IsValidPriority(int priority)
{
    switch (priority) {
    case kThreadPriorityIdle:
    case kThreadPriorityLowest:
    case kThreadPriorityBelowNormal:
    case kThreadPriorityNormal:
    case kThreadPriorityAboveNormal:
    case kThreadPriorityHighest:
    case kThreadPriorityTimeCritical:
        return true;
    default:
        return false;
    }
}

// A lower nice value means more processor time. Id 0 is skipped because setpriority would take it
// as the calling thread.
void ApplyNice(pid_t kernelId, int priority)
{
    int nice = 0;
    switch (priority) {
    case kThreadPriorityIdle: nice = 19; break;
    case kThreadPriorityLowest: nice = 10; break;
    case kThreadPriorityBelowNormal: nice = 5; break;
    case kThreadPriorityAboveNormal: nice = -5; break;
    case kThreadPriorityHighest: nice = -10; break;
    case kThreadPriorityTimeCritical: nice = -20; break;
    default: nice = 0; break;
    }
    // On Linux the nice value of a kernel thread id is that thread's own.
    // Without the privilege to raise it the call fails; the level stays.
    if (kernelId != 0)
        (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(kernelId), nice);
}

// The wait lets go of the mutex so that ResumeThread can get in. Each suspend needs its own
// resume: a count of 2 takes two.
void WaitWhileSuspended(ThreadObject* self, std::unique_lock<std::mutex>& lock)
{
    self->changed.wait(lock, [self] { return self->suspendCount == 0; });
}

// Entering a sleep or wait (self->mutex held).
void MarkInWait(ThreadObject* self)
{
    self->inWait = true;
    self->changed.notify_all();
}

// Leaving a sleep or wait (self->mutex held). Once the process exits, a
// thread stays here: it must not run on among statics that are gone.
void LeaveWait(ThreadObject* self, std::unique_lock<std::mutex>& lock)
{
    // Waiting releases the mutex while inWait stays true, which is what StopThreadsForExit looks
    // for. The loop is needed because later notifications also end a single wait.
    if (gStopping.load() && !tExiting) {
        for (;;)
            self->changed.wait(lock);
    }
    self->inWait = false;
}

// For waits on another object's mutex: the thread's own mutex is free again on return, so others
// can still suspend or inspect it. Critical sections pass false, so a suspend does not stop a
// thread there.
void BeginWait(ThreadObject* self, bool suspensionPoint)
{
    std::unique_lock<std::mutex> lock(self->mutex);
    MarkInWait(self);
    if (suspensionPoint)
        WaitWhileSuspended(self, lock);
}

// A suspend that arrived during the wait takes effect here. Without this call inWait would stay
// set on a running thread, and StopThreadsForExit would take it as parked.
void EndWait(ThreadObject* self, bool suspensionPoint)
{
    std::unique_lock<std::mutex> lock(self->mutex);
    if (suspensionPoint)
        WaitWhileSuspended(self, lock);
    LeaveWait(self, lock);
}

void RunThread(ThreadObject* self, ThreadFunction function, uintptr_t argument)
{
    tCurrent = self;
    int priority = kThreadPriorityNormal;
    {
        // The id is stored and the priority read under one lock. An earlier SetThreadPriority is
        // picked up here; a later one finds the id and applies the level itself.
        std::unique_lock<std::mutex> lock(self->mutex);
        self->kernelId = KernelThreadId();
        priority = self->priority;
    }
    ApplyNice(self->kernelId, priority);
    {
        std::unique_lock<std::mutex> lock(self->mutex);
        // A thread created suspended stops here, before its function runs.
        if (self->suspendCount > 0) {
            MarkInWait(self);
            WaitWhileSuspended(self, lock);
            LeaveWait(self, lock);
        }
    }
    uint32_t code = 0;
    // Any other exception leaves the thread's entry and ends the process through std::terminate.
    try {
        code = function(argument);
    } catch (const ThreadExit& exit) {
        code = exit.code;
    }
    MarkEnded(self, code);
}

// Takes the std::thread of every ended thread out of the registry, to join
// outside its lock.
void CollectEndedLocked(Registry& registry, std::vector<std::thread>& out)
{
    // Moving a std::thread out makes it no longer joinable, so each is handed out once. Adopted
    // threads have none and are skipped.
    for (ThreadObject* thread : registry.threads) {
        if (!thread->thread.joinable())
            continue;
        std::lock_guard<std::mutex> lock(thread->mutex);
        if (thread->ended)
            out.push_back(std::move(thread->thread));
    }
}

void JoinAll(std::vector<std::thread>& threads)
{
    for (std::thread& thread : threads)
        thread.join();
    threads.clear();
}

}  // namespace

// Gives null without a function, once exit has begun, or when no thread could be started;
// *threadId is written only on success. Each call also joins threads that ended earlier, so they
// do not pile up.
ThreadHandle CreateThread(ThreadFunction function, uintptr_t argument, uint32_t* threadId, bool suspended)
{
    if (function == nullptr || gStopping.load())
        return nullptr;
    auto* thread = new ThreadObject;
    thread->suspendCount = suspended ? 1 : 0;
    Registry& registry = TheRegistry();
    std::vector<std::thread> ended;
    {
        std::lock_guard<std::mutex> lock(registry.mutex);
        CollectEndedLocked(registry, ended);
        try {
            // Room is made first so that push_back cannot throw with the thread already running.
            // The id is set before the start too, as the new thread reads it without a lock.
            registry.threads.reserve(registry.threads.size() + 1);
            thread->id = NextIdLocked(registry);
            thread->thread = std::thread(RunThread, thread, function, argument);
        } catch (const std::exception&) {
            delete thread;
            thread = nullptr;
        }
        if (thread != nullptr)
            registry.threads.push_back(thread);
    }
    JoinAll(ended);
    if (thread != nullptr && threadId != nullptr)
        *threadId = thread->id;
    return thread;
}

// Unwinds to RunThread, so destructors on the way run. Only threads from CreateThread have that
// handler, and a catch (...) in between must rethrow.
void ExitThread(uint32_t code)
{
    throw ThreadExit{code};
}

// Does not wait for another thread to stop: the target runs on to its next suspension point. A
// thread suspending itself stops here.
void SuspendThread(ThreadHandle thread)
{
    if (thread == nullptr)
        return;
    ThreadObject* self = Current();
    std::unique_lock<std::mutex> lock(thread->mutex);
    if (thread->ended)
        return;
    // A resume that came first cancels this suspend: at count 0 ResumeThread set the flag, and the
    // count now stays 0. Two early resumes cancel only one suspend, as the flag does not count.
    if (thread->resumePending) {
        thread->resumePending = false;
        return;
    }
    ++thread->suspendCount;
    if (thread == self) {
        MarkInWait(self);
        WaitWhileSuspended(self, lock);
        LeaveWait(self, lock);
    }
}

void ResumeThread(ThreadHandle thread)
{
    if (thread == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(thread->mutex);
        if (thread->suspendCount == 0) {
            thread->resumePending = true;
            return;
        }
        --thread->suspendCount;
    }
    thread->changed.notify_all();
}

// The wake is kept until an alertable SleepEx uses it, so one sent before the sleep is not lost;
// several count as one.
void WakeThread(ThreadHandle thread)
{
    if (thread == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(thread->mutex);
        thread->wakePending = true;
    }
    thread->changed.notify_all();
}

// Waits for the ended flag and not for the std::thread, so several threads can join the same one,
// adopted threads included. Joining oneself is refused, as it would never finish.
bool JoinThread(ThreadHandle thread)
{
    if (thread == nullptr)
        return false;
    ThreadObject* self = Current();
    if (thread == self)
        return false;
    BeginWait(self, true);
    {
        std::unique_lock<std::mutex> lock(thread->mutex);
        thread->changed.wait(lock, [thread] { return thread->ended; });
    }
    EndWait(self, true);
    return true;
}

bool IsThreadRunning(ThreadHandle thread)
{
    if (thread == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(thread->mutex);
    return !thread->ended;
}

bool GetThreadExitCode(ThreadHandle thread, uint32_t* code)
{
    if (thread == nullptr || code == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(thread->mutex);
    if (!thread->ended)
        return false;
    *code = thread->exitCode;
    return true;
}

int GetThreadPriority(ThreadHandle thread)
{
    if (thread == nullptr)
        return kThreadPriorityError;
    std::lock_guard<std::mutex> lock(thread->mutex);
    return thread->priority;
}

bool SetThreadPriority(ThreadHandle thread, int priority)
{
    if (thread == nullptr || !IsValidPriority(priority))
        return false;
    pid_t kernelId = 0;
    {
        std::lock_guard<std::mutex> lock(thread->mutex);
        thread->priority = priority;
        // An ended thread leaves this at 0, since the kernel may have given its id to another
        // thread.
        if (!thread->ended)
            kernelId = thread->kernelId;
    }
    // A thread that has not run yet takes its priority when it starts.
    ApplyNice(kernelId, priority);
    return true;
}

ThreadHandle GetCurrentThread()
{
    return Current();
}

uint32_t GetCurrentThreadId()
{
    return Current()->id;
}

// A sleep that is not alertable leaves a pending wake for a later one; with kInfinite it does not
// end.
void SleepEx(uint32_t milliseconds, bool alertable)
{
    ThreadObject* self = Current();
    std::unique_lock<std::mutex> lock(self->mutex);
    MarkInWait(self);
    // Comes before the deadline is taken, so time suspended here does not shorten the sleep.
    WaitWhileSuspended(self, lock);
    const auto woken = [self, alertable] { return alertable && self->wakePending; };
    if (milliseconds == 0) {
        if (!woken()) {
            lock.unlock();
            std::this_thread::yield();
            lock.lock();
        }
    } else if (milliseconds == kInfinite) {
        self->changed.wait(lock, woken);
    } else {
        const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
        self->changed.wait_until(lock, deadline, woken);
    }
    // Cleared even when the time ran out, so a wake that arrives with the timeout is used up too.
    if (alertable)
        self->wakePending = false;
    WaitWhileSuspended(self, lock);
    LeaveWait(self, lock);
}

// owner is a thread id, 0 when free; count is the number of Leave calls still due. The mutex
// guards these two and is not held while the section is owned.
struct CriticalSection::Impl {
    mutable std::mutex mutex;
    std::condition_variable freed;
    uint32_t owner = 0;
    int32_t count = 0;
};

CriticalSection::CriticalSection() : mImpl(new Impl) {}

CriticalSection::~CriticalSection()
{
    delete mImpl;
}

void CriticalSection::Enter()
{
    ThreadObject* self = Current();
    std::unique_lock<std::mutex> lock(mImpl->mutex);
    if (mImpl->owner == self->id) {
        ++mImpl->count;
        return;
    }
    if (mImpl->owner == 0) {
        mImpl->owner = self->id;
        mImpl->count = 1;
        return;
    }
    // Released first so that this mutex and the thread's own are not held together. If the section
    // is freed in between, the wait below sees owner 0 at once.
    lock.unlock();
    BeginWait(self, false);
    lock.lock();
    mImpl->freed.wait(lock, [this] { return mImpl->owner == 0; });
    mImpl->owner = self->id;
    mImpl->count = 1;
    lock.unlock();
    EndWait(self, false);
}

bool CriticalSection::TryEnter()
{
    const uint32_t id = GetCurrentThreadId();
    std::lock_guard<std::mutex> lock(mImpl->mutex);
    if (mImpl->owner == id) {
        ++mImpl->count;
        return true;
    }
    if (mImpl->owner != 0)
        return false;
    mImpl->owner = id;
    mImpl->count = 1;
    return true;
}

// Gives false to a thread that is not the owner. After two Enters the count is 2: the first Leave
// makes it 1 and keeps the section, the second frees it.
bool CriticalSection::Leave()
{
    const uint32_t id = GetCurrentThreadId();
    {
        std::lock_guard<std::mutex> lock(mImpl->mutex);
        if (mImpl->owner != id)
            return false;
        if (--mImpl->count > 0)
            return true;
        mImpl->owner = 0;
    }
    // Waking one is enough, as any waiter can take the section. If another thread enters first,
    // the woken one waits again.
    mImpl->freed.notify_one();
    return true;
}

CriticalSectionInfo CriticalSection::Info() const
{
    std::lock_guard<std::mutex> lock(mImpl->mutex);
    return {mImpl->owner, mImpl->count};
}

// signalled is not true while threads are queued: setting releases them, and a wait queues only
// when it is false.
struct EventObject {
    std::mutex mutex;
    std::condition_variable changed;
    bool manualReset = false;
    bool signalled = false;
    // The released flags of the waiting threads, first come first.
    std::deque<bool*> waiters;
};

namespace {
// Needs the mutex held and a waiter present. The entry goes as its flag is set, because the flag
// is a local of the waiting thread.
void ReleaseFirstLocked(EventObject* event)
{
    *event->waiters.front() = true;
    event->waiters.pop_front();
}

void ReleaseAllLocked(EventObject* event)
{
    for (bool* released : event->waiters)
        *released = true;
    event->waiters.clear();
}
}  // namespace

EventHandle CreateEvent(bool manualReset, bool initiallySet)
{
    auto* event = new EventObject;
    event->manualReset = manualReset;
    event->signalled = initiallySet;
    return event;
}

// Frees the mutex and the queue, so no thread may still be waiting on the event.
void CloseEvent(EventHandle event)
{
    delete event;
}

void SetEvent(EventHandle event)
{
    if (event == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(event->mutex);
        if (event->manualReset) {
            event->signalled = true;
            ReleaseAllLocked(event);
        } else if (!event->waiters.empty()) {
            // The signal goes straight to the longest waiter and signalled stays false, so a
            // newcomer cannot take it.
            ReleaseFirstLocked(event);
        } else {
            event->signalled = true;
        }
    }
    // The waiters share one condition variable, so all are woken and each checks its own flag.
    event->changed.notify_all();
}

void ResetEvent(EventHandle event)
{
    if (event == nullptr)
        return;
    std::lock_guard<std::mutex> lock(event->mutex);
    event->signalled = false;
}

// Releases only threads already queued, all of them or the first; with none queued the pulse
// leaves no trace.
void PulseEvent(EventHandle event)
{
    if (event == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(event->mutex);
        if (event->manualReset)
            ReleaseAllLocked(event);
        else if (!event->waiters.empty())
            ReleaseFirstLocked(event);
        event->signalled = false;
    }
    event->changed.notify_all();
}

uint32_t WaitForEvent(EventHandle event, uint32_t milliseconds)
{
    if (event == nullptr)
        return kWaitFailed;
    ThreadObject* self = Current();
    BeginWait(self, true);
    uint32_t result = kWaitTimeout;
    {
        std::unique_lock<std::mutex> lock(event->mutex);
        if (event->signalled) {
            // An auto-reset signal is used up by one wait.
            if (!event->manualReset)
                event->signalled = false;
            result = kWaitObject0;
        } else if (milliseconds != 0) {
            bool released = false;
            event->waiters.push_back(&released);
            const auto isReleased = [&released] { return released; };
            if (milliseconds == kInfinite) {
                event->changed.wait(lock, isReleased);
            } else {
                const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
                event->changed.wait_until(lock, deadline, isReleased);
            }
            // The flag decides, not the clock: a release that lands as the time runs out still
            // counts. Otherwise the pointer to this local must leave the queue before the return.
            if (released) {
                result = kWaitObject0;
            } else {
                auto it = std::find(event->waiters.begin(), event->waiters.end(), &released);
                if (it != event->waiters.end())
                    event->waiters.erase(it);
            }
        }
    }
    EndWait(self, true);
    return result;
}

uint32_t CountEventWaiters(EventHandle event)
{
    if (event == nullptr)
        return 0;
    std::lock_guard<std::mutex> lock(event->mutex);
    return static_cast<uint32_t>(event->waiters.size());
}

// Wraps after 2^32 ms, about 49.7 days, so take unsigned differences: from 4294967290 to 4 is 10
// ms.
uint32_t TimeGetTime()
{
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch());
    return static_cast<uint32_t>(static_cast<uint64_t>(now.count()));
}

uint64_t QueryPerformanceCounter()
{
    using Ticks = std::chrono::duration<int64_t, std::ratio<1, kPerformanceFrequency>>;
    return static_cast<uint64_t>(std::chrono::duration_cast<Ticks>(Clock::now().time_since_epoch()).count());
}

void StopThreadsForExit()
{
    // Set first so that this thread is not held itself. gStopping must precede the checks below: a
    // thread already past LeaveWait shows inWait false and is waited for.
    tExiting = true;
    gStopping.store(true);
    Registry& registry = TheRegistry();
    std::vector<ThreadObject*> threads;
    {
        // Copied so that the registry is free during the waits; a running thread may need it
        // before it parks.
        std::lock_guard<std::mutex> lock(registry.mutex);
        threads = registry.threads;
    }
    for (ThreadObject* thread : threads) {
        if (thread->adopted || thread == tCurrent)
            continue;
        std::unique_lock<std::mutex> lock(thread->mutex);
        // Blocks until the thread ends or enters a wait, which LeaveWait then does not let it
        // leave.
        thread->changed.wait(lock, [thread] { return thread->ended || thread->inWait; });
    }
    std::vector<std::thread> ended;
    {
        std::lock_guard<std::mutex> lock(registry.mutex);
        CollectEndedLocked(registry, ended);
    }
    JoinAll(ended);
    // The threads still held keep their std::thread for good: they end with
    // the process.
}

ThreadsExitGuard::ThreadsExitGuard()
{
    gExitGuards.fetch_add(1);
}

ThreadsExitGuard::~ThreadsExitGuard()
{
    // fetch_sub gives the value before: with two guards the first to go sees 2 and does nothing,
    // the second sees 1.
    if (gExitGuards.fetch_sub(1) == 1)
        StopThreadsForExit();
}

}  // namespace plat
