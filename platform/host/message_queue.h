#pragma once
// The program's message queue: Windows-style messages posted by any thread,
// removed and dispatched by the main thread to window procedures.
//
// PeekMessage never blocks for long: on an empty queue it waits for a new
// message at most up to the next frame boundary (SetIdleFrameRate), so an
// idle loop that polls does not spin a core. Rate 0 never waits (tests).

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

// Removes (or only reads, when remove is false) the oldest message.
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

// The window system's own event queue, when there is one. PeekMessage asks
// it to turn its waiting events into posted messages before it reads the
// queue, and on an empty queue lets it do the waiting (up to the same frame
// boundary) so that input wakes the loop at once.
struct EventSource {
    // Posts messages for the events that are waiting; with wait set, first
    // waits for an event until the deadline (or a Wake).
    void (*pump)(bool wait, std::chrono::steady_clock::time_point deadline);
    // Ends a wait of pump early; called from any thread.
    void (*wake)();
};
// Null removes the source. The source must outlive its installation.
void SetEventSource(const EventSource* source);

// Drops every queued message (tests).
void ClearMessageQueue();
uint32_t GetQueuedMessageCount();

}  // namespace plat
