#pragma once
// The typed text of the program's key presses whose keycode a typing tool
// bound for the moment of the press.
//
// A key press carries a keycode; its character is whatever keysym the
// server's keyboard mapping holds for that keycode, and a client learns
// the mapping only when it asks, after a MappingNotify. Text typed by
// binding a spare keycode to each character for the moment of its press
// (xdotool type, and other typing tools) is read right only by a client
// that asks before the binding is taken back, a few milliseconds later.
// SDL reads the mapping on the main thread, between the program's frames,
// and so misses those characters or reads the next one's.
//
// The watcher reads, on an X connection and a thread of its own, through
// the server's RECORD extension and in the server's order:
//  - every client's core ChangeKeyboardMapping requests (which keycodes
//    get which keysyms), and
//  - the KeyPress, EnterNotify, LeaveNotify, FocusIn and FocusOut events
//    the server delivers to the client that owns the watched windows (the
//    program's own connection, whose windows select their crossings and
//    focus changes, as SDL's do).
// Nothing else: no device events, and no event delivered to any other
// client, so a key typed into another program's window never reaches this
// process. A keycode bound by a change made while one of the watched
// client's windows had the keyboard (its focus, or the pointer while the
// focus follows the pointer) reads, for a second at most, by
// the keysyms that change gave it; such a press's text is kept (at most
// 64, for seconds) for the host to take in place of SDL's reading of it.
// Bindings made while the keyboard is elsewhere are not kept, and all go
// when it leaves. Every other press is SDL's to read, as is all typing
// where the server has no RECORD (then there is no watcher).

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

struct SDL_Window;
struct SDL_SysWMmsg;

namespace plat::host {

class cXKeyText {
public:
    // The clock the watcher times its bindings and texts by: the steady
    // clock's now, unless another is given.
    using Clock = std::chrono::steady_clock;
    using ClockNow = Clock::time_point (*)();

    // A watcher on the display named; null when it cannot connect, the
    // server has no RECORD extension, or the program is built without X,
    // RECORD (libXtst) or xkbcommon (which spells the keysyms).
    static std::unique_ptr<cXKeyText> Open(const char* displayName, ClockNow now = nullptr);
    virtual ~cXKeyText() = default;

    // Starts reading the presses and focus of the client that owns the
    // window (an X window id); back once the server has taken it.
    virtual void Watch(unsigned long window) = 0;

    // The text of the watched client's press at that server time and
    // keycode, where a binding of the moment decides it (UTF-8; empty with
    // Control held or for a keysym without a character), waiting up to
    // `within` for the watcher to read the press. None for a press the
    // keyboard's own mapping reads, and for one the watcher has not seen.
    // A text is handed out once.
    virtual std::optional<std::string> TextOf(unsigned long time, unsigned keycode,
                                              std::chrono::milliseconds within) = 0;

    // What the watcher has taken in since it opened: the watched client's
    // presses, and the keycodes it kept bound.
    struct Taken {
        uint64_t presses = 0;
        uint64_t bindings = 0;
    };
    virtual Taken TakenSoFar() = 0;
};

// The SDL host's side: the watcher of its windows, and the presses SDL
// hands on.
class cKeyTextReader {
public:
    cKeyTextReader();
    ~cKeyTextReader();
    cKeyTextReader(const cKeyTextReader&) = delete;
    cKeyTextReader& operator=(const cKeyTextReader&) = delete;

    // Watches the window where it is an X window; the first opens the
    // watcher and has SDL hand on the X events it takes (SDL_SYSWMEVENT).
    void Watch(SDL_Window* window);
    // True for an X key press whose text the watcher read: its text and
    // the SDL id of its window.
    bool PressOf(const SDL_SysWMmsg* message, uint32_t* windowId, std::string* text);

private:
    bool mTried = false;
    std::unique_ptr<cXKeyText> mWatcher;
    std::map<unsigned long, uint32_t> mByXWindow;  // X window: SDL window id
};

// The text of a keysym as typed: its character (UTF-8), nothing for a
// control character, a function key or a modifier.
std::string KeysymText(unsigned long keysym);

}  // namespace plat::host
