#include "platform/host/message_queue.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "platform/host/keyboard.h"
#include "platform/threads/threads.h"

namespace plat {
namespace {
using Clock = std::chrono::steady_clock;

// The key messages (WM_KEYFIRST to WM_KEYLAST).
bool IsKeyMessage(uint32_t message)
{
    return message >= 0x100 && message <= 0x109;
}

// A queued message; a key message with the key table as it was posted.
struct Entry {
    Message message;
    bool hasKeys = false;
    KeyStates keys{};
};

// Messages that the program posts are taken before the window system's
// input that waits in the queue, as Windows takes posted messages before
// input: what a handler posts in answer to an input (the move with which
// the release of a capture finds the window under the mouse again) runs
// before the input that came after that one.
struct Queue {
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<Entry> posted;
    std::deque<Entry> input;  // posted by the event source while it pumps
    uint32_t idleRate = 60;
    std::unordered_map<WindowHandle, WindowProcedure> procedures;
    // Set while the main thread waits inside the event source.
    bool sourceWaiting = false;
    // The last frame showed nothing new: wait without a frame deadline.
    bool frameIdle = false;
    // Ends the wait under way.
    bool woken = false;
    // A wake came while the main thread did not wait: its next wait ends
    // at the frame boundary, whatever the frame in between showed.
    bool wakePending = false;
    // A message (not the quit) was removed since the queue was last found
    // empty: the loop ticks for it before anything waits, so what it did
    // shows at once.
    bool tickDue = false;
    Clock::duration untimedLimit = Clock::duration::zero();
    WaitStats stats;
};

std::atomic<const EventSource*> gSource{nullptr};

// Set on the main thread while the event source turns its events into
// messages.
thread_local bool tPumping = false;

void Pump(const EventSource* source, bool wait, Clock::time_point deadline)
{
    tPumping = true;
    source->pump(wait, deadline);
    tPumping = false;
}

bool Empty(const Queue& q)
{
    return q.posted.empty() && q.input.empty();
}

// The queue the next message comes from.
std::deque<Entry>& Next(Queue& q)
{
    return !q.posted.empty() ? q.posted : q.input;
}

Queue& TheQueue()
{
    static Queue queue;
    return queue;
}

// The next multiple of 1/hz on the steady clock.
Clock::time_point NextFrameBoundary(uint32_t hz)
{
    const auto now = Clock::now().time_since_epoch();
    const auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / hz));
    return Clock::time_point((now / frame + 1) * frame);
}
}  // namespace

bool PeekMessage(Message* out, bool remove)
{
    Queue& q = TheQueue();
    const EventSource* source = gSource.load();
    if (source != nullptr) {
        bool empty;
        {
            std::lock_guard<std::mutex> lock(q.mutex);
            empty = Empty(q);
        }
        if (empty)
            Pump(source, false, Clock::time_point());
    }
    std::unique_lock<std::mutex> lock(q.mutex);
    if (Empty(q) && q.tickDue) {
        q.tickDue = false;
        return false;
    }
    if (Empty(q) && q.idleRate != 0) {
        const bool untimed = q.frameIdle && !q.wakePending;
        q.wakePending = false;
        Clock::time_point deadline = NextFrameBoundary(q.idleRate);
        if (untimed && q.untimedLimit > Clock::duration::zero())
            deadline = Clock::now() + q.untimedLimit;
        else if (untimed)
            deadline = Clock::time_point::max();
        ++q.stats.waits;
        q.stats.untimedWaits += untimed ? 1 : 0;
        q.stats.waiting = true;
        q.stats.untimedNow = untimed;
        q.woken = false;
        if (source != nullptr) {
            q.sourceWaiting = true;
            lock.unlock();
            Pump(source, true, deadline);
            lock.lock();
            q.sourceWaiting = false;
        } else {
            const auto ready = [&q] { return !Empty(q) || q.woken; };
            if (deadline == Clock::time_point::max())
                q.arrived.wait(lock, ready);
            else
                q.arrived.wait_until(lock, deadline, ready);
        }
        q.stats.waiting = false;
        q.stats.untimedNow = false;
        q.stats.lastEnd = !Empty(q) ? WaitEnd::Message : q.woken ? WaitEnd::Wake : WaitEnd::Deadline;
        q.woken = false;
    }
    if (Empty(q))
        return false;
    std::deque<Entry>& from = Next(q);
    const Entry& front = from.front();
    if (out != nullptr)
        *out = front.message;
    if (remove) {
        // What the message does shows on the next frames; the loop that
        // takes a quit ticks no more.
        q.tickDue = front.message.message != kWmQuit;
        if (front.hasKeys)
            SetMessageKeyStates(&front.keys);
        from.pop_front();
        q.frameIdle = false;
    }
    return true;
}

bool PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    Queue& q = TheQueue();
    Entry entry{Message{window, message, wParam, lParam, TimeGetTime()}};
    if (IsKeyMessage(message)) {
        entry.hasKeys = true;
        entry.keys = GetKeyStates();
    }
    bool waking;
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        (tPumping ? q.input : q.posted).push_back(entry);
        waking = q.sourceWaiting;
    }
    q.arrived.notify_one();
    if (waking) {
        if (const EventSource* source = gSource.load())
            source->wake();
    }
    return true;
}

void PostQuitMessage(int32_t exitCode)
{
    PostMessage(0, kWmQuit, static_cast<uintptr_t>(static_cast<uint32_t>(exitCode)), 0);
}

void TranslateMessage(const Message&)
{
    // Character messages come from the host's text input directly.
}

intptr_t DispatchMessage(const Message& message)
{
    WindowProcedure procedure = GetWindowProcedure(message.window);
    return procedure != nullptr ? procedure(message.window, message.message, message.wParam, message.lParam) : 0;
}

void SetWindowProcedure(WindowHandle window, WindowProcedure procedure)
{
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> lock(q.mutex);
    if (procedure != nullptr)
        q.procedures[window] = procedure;
    else
        q.procedures.erase(window);
}

WindowProcedure GetWindowProcedure(WindowHandle window)
{
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> lock(q.mutex);
    auto it = q.procedures.find(window);
    return it != q.procedures.end() ? it->second : nullptr;
}

intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    WindowProcedure procedure = GetWindowProcedure(window);
    return procedure != nullptr ? procedure(window, message, wParam, lParam) : 0;
}

void SetIdleFrameRate(uint32_t hz)
{
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> lock(q.mutex);
    q.idleRate = hz;
}

uint32_t GetIdleFrameRate()
{
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> lock(q.mutex);
    return q.idleRate;
}

void NoteFrameShown(bool changed)
{
    Queue& q = TheQueue();
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        q.frameIdle = !changed;
    }
    const EventSource* source = gSource.load();
    if (changed && source != nullptr && source->show != nullptr)
        source->show();
}

void WakeMessageLoop()
{
    Queue& q = TheQueue();
    bool waking;
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        q.frameIdle = false;
        waking = q.stats.waiting;
        q.woken = q.woken || waking;
        q.wakePending = q.wakePending || !waking;
    }
    if (!waking)
        return;
    q.arrived.notify_one();
    if (const EventSource* source = gSource.load())
        source->wake();
}

WaitStats GetWaitStats()
{
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> lock(q.mutex);
    WaitStats stats = q.stats;
    stats.idleNext = q.frameIdle && !q.wakePending;
    return stats;
}

void SetUntimedWaitLimit(std::chrono::milliseconds limit)
{
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> lock(q.mutex);
    q.untimedLimit = limit;
}

void SetEventSource(const EventSource* source)
{
    gSource.store(source);
}

void ClearMessageQueue()
{
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> lock(q.mutex);
    q.posted.clear();
    q.input.clear();
    SetMessageKeyStates(nullptr);
    q.frameIdle = false;
    q.wakePending = false;
    q.tickDue = false;
}

uint32_t GetQueuedMessageCount()
{
    Queue& q = TheQueue();
    std::lock_guard<std::mutex> lock(q.mutex);
    return static_cast<uint32_t>(q.posted.size() + q.input.size());
}

}  // namespace plat
