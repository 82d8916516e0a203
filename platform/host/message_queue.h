#pragma once
// The program's message queue: Windows-style messages posted by any thread,
// removed and dispatched by the main thread to window procedures.
//
// PeekMessage never blocks for long: on an empty queue it waits for a new
// message at most up to the next frame boundary (SetIdleFrameRate), so an
// idle loop that polls does not spin a core. After a frame that showed
// nothing new (NoteFrameShown) it waits without a deadline, for the next
// message or WakeMessageLoop, so an idle program costs nothing. The first
// time the queue is found empty after a message was removed it answers at
// once, without waiting: the loop's tick then shows what the message did.
// Rate 0 never waits (tests).

#include <chrono>
#include <cstdint>

namespace plat {

using WindowHandle = uintptr_t;

struct Message {
    WindowHandle window = 0;
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    uint32_t time = 0;
};

inline constexpr uint32_t kWmQuit = 0x12;

using WindowProcedure = intptr_t (*)(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Removes (or only reads, when remove is false) the next message: the
// oldest of those the program posted, else the oldest input of the window
// system (what the event source posts while it pumps), so that what a
// handler posts comes before input that was already waiting.
bool PeekMessage(Message* out, bool remove);
// Thread-safe.
bool PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
void PostQuitMessage(int32_t exitCode);
// Turns key messages into character messages where the window system does.
void TranslateMessage(const Message& message);
// Calls the window's procedure; 0 for a window without one.
intptr_t DispatchMessage(const Message& message);

// Window procedures by handle.
void SetWindowProcedure(WindowHandle window, WindowProcedure procedure);
WindowProcedure GetWindowProcedure(WindowHandle window);
// Calls the procedure at once, as SendMessage does.
intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Idle waiting: at most until the next 1/hz boundary; 0 turns it off.
void SetIdleFrameRate(uint32_t hz);
uint32_t GetIdleFrameRate();

// Told by whatever shows frames, once a frame, after showing it: whether it
// showed anything new. A new frame goes to the window system at once (the
// event source's show). After an unchanged frame the next wait on an empty
// queue lasts until a message or a wake; a removed message ends that state.
void NoteFrameShown(bool changed);
// Ends the idle state: a wait of the main thread on an empty queue ends at
// once (PeekMessage returns false, so the loop ticks) and later ones last
// at most to the frame boundary again. A wake while the loop does not wait
// makes its next wait end at the frame boundary even after an unchanged
// frame. From any thread: timer callbacks, the framework's own queues, and
// work on a tick that does not show on that tick's frame (it runs after
// the display painted, or steps on a later frame).
void WakeMessageLoop();

// How the waits of PeekMessage ended (tests).
enum class WaitEnd { None, Message, Wake, Deadline };
struct WaitStats {
    uint32_t waits = 0;
    uint32_t untimedWaits = 0;  // after an unchanged frame
    WaitEnd lastEnd = WaitEnd::None;
    bool waiting = false;       // the main thread waits now
    bool untimedNow = false;    // ... without a frame deadline
    bool idleNext = false;      // the next wait would have no frame deadline
};
WaitStats GetWaitStats();
// The longest untimed wait (tests: a broken wake then ends as Deadline
// instead of hanging); zero means none.
void SetUntimedWaitLimit(std::chrono::milliseconds limit);

// The window system's own event queue, when there is one. PeekMessage asks
// it to turn its waiting events into posted messages before it reads the
// queue, and on an empty queue lets it do the waiting (up to the same frame
// boundary) so that input wakes the loop at once.
struct EventSource {
    // Posts messages for the events that are waiting; with wait set, first
    // waits for an event until the deadline (or a Wake); a deadline of
    // time_point::max() waits for as long as it takes.
    void (*pump)(bool wait, std::chrono::steady_clock::time_point deadline);
    // Ends a wait of pump early; called from any thread.
    void (*wake)();
    // Shows the display in the window system now: a frame with something
    // new was finished (main thread). Null when pump shows it.
    void (*show)();
};
// Null removes the source. The source must outlive its installation.
void SetEventSource(const EventSource* source);

// Drops every queued message and the idle state (tests).
void ClearMessageQueue();
uint32_t GetQueuedMessageCount();

}  // namespace plat
