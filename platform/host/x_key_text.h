#pragma once
// The typed text of the X server's key presses, read as they happen.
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
// The watcher reads the key presses on X connections and a thread of its
// own, which do nothing else: each press is resolved against the mapping
// of its moment (Shift, Lock and the keypad as Xlib's lookup takes them)
// and kept, by server time and keycode, for the host to take in place of
// SDL's text of the same press. Through the server's RECORD extension it
// sees every client's keyboard mapping change in order with the presses,
// so a binding taken back before the press is read does not matter.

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
    // How the watcher reads the presses: through the server's RECORD
    // extension, in the server's order with every client's keyboard
    // mapping changes (where the server has none, as selected); or as a
    // client selecting the watched windows' presses, in time where its
    // thread runs before a binding is taken back.
    enum class eReading { kRecorded, kSelected };

    // A watcher on the display named; null when it cannot connect, or
    // where the program is built without X (or xkbcommon, which spells the
    // keysyms).
    static std::unique_ptr<cXKeyText> Open(const char* displayName, eReading reading = eReading::kRecorded);
    virtual ~cXKeyText() = default;

    // Starts reading the key presses of the window (an X window id); back
    // once the server has taken the selection.
    virtual void Watch(unsigned long window) = 0;

    // The text of the press at that server time and keycode (UTF-8; empty
    // for a key without one, such as Shift, an arrow or any key with
    // Control held), waiting up to `within` for the watcher to read it;
    // none when it has not seen that press.
    virtual std::optional<std::string> TextOf(unsigned long time, unsigned keycode,
                                              std::chrono::milliseconds within) = 0;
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
    // True for an X key press that the watcher has read: its text and the
    // SDL id of its window.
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
