// The host for a real display: every window is an SDL window, SDL's events
// become the window messages of the program, and the visible primary
// surface is shown in the window whenever it changed. The picture goes
// through the window's own surface (shared memory with the X server), not
// a renderer: a frame costs one conversion and the rows that changed, and
// an idle window costs nothing.
#ifdef TRAVONEL_HAVE_SDL2

#include "platform/host/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/host_backend.h"
#include "platform/host/input_method.h"
#include "platform/host/keyboard.h"
#include "platform/host/message_box.h"
#include "platform/host/message_box_picture.h"
#include "platform/host/x_key_text.h"
#include "platform/host/x_wake_errors.h"
#include "platform/locale/code_page.h"
#include "platform/surfaces/surface_data.h"

namespace plat::host {

// Translates an SDL key into a Windows virtual key code. Letters, digits and punctuation go by
// keycode and so follow the keyboard layout; the remaining keys go by scancode, the key's place.
// The keycode tests run first, so a key that matches both is decided by its layout. A result of 0
// means no virtual key, and HandleKey drops such a key before it touches the key table.
uint32_t VirtualKeyFromSdl(int32_t scancode, int32_t keycode)
{
    if (keycode >= SDLK_a && keycode <= SDLK_z)
        return static_cast<uint32_t>('A' + (keycode - SDLK_a));
    if (keycode >= SDLK_0 && keycode <= SDLK_9)
        return static_cast<uint32_t>('0' + (keycode - SDLK_0));
    switch (keycode) {
    case SDLK_SEMICOLON:
        return 0xBA;
    case SDLK_EQUALS:
    case SDLK_PLUS:
        return 0xBB;
    case SDLK_COMMA:
        return 0xBC;
    case SDLK_MINUS:
        return 0xBD;
    case SDLK_PERIOD:
        return 0xBE;
    case SDLK_SLASH:
        return 0xBF;
    case SDLK_BACKQUOTE:
        return 0xC0;
    case SDLK_LEFTBRACKET:
        return 0xDB;
    case SDLK_BACKSLASH:
        return 0xDC;
    case SDLK_RIGHTBRACKET:
        return 0xDD;
    case SDLK_QUOTE:
        return 0xDE;
    default:
        break;
    }
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return 0x70 + static_cast<uint32_t>(scancode - SDL_SCANCODE_F1);
    // SDL's scancodes for F13 to F24 do not follow on from F12, so they need a range of their own,
    // though the virtual keys run on from 0x7B to 0x7C.
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24)
        return 0x7C + static_cast<uint32_t>(scancode - SDL_SCANCODE_F13);
    // SDL numbers the keypad from 1 to 9 and puts 0 after them, so KP_7 gives 0x61 + 6 = 0x67
    // here, while KP_0 has its own case below.
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return 0x61 + static_cast<uint32_t>(scancode - SDL_SCANCODE_KP_1);
    switch (scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
        return 0x0D;
    case SDL_SCANCODE_ESCAPE:
        return 0x1B;
    case SDL_SCANCODE_BACKSPACE:
        return 0x08;
    case SDL_SCANCODE_TAB:
        return 0x09;
    case SDL_SCANCODE_SPACE:
        return 0x20;
    case SDL_SCANCODE_PAGEUP:
        return 0x21;
    case SDL_SCANCODE_PAGEDOWN:
        return 0x22;
    case SDL_SCANCODE_END:
        return 0x23;
    case SDL_SCANCODE_HOME:
        return 0x24;
    case SDL_SCANCODE_LEFT:
        return 0x25;
    case SDL_SCANCODE_UP:
        return 0x26;
    case SDL_SCANCODE_RIGHT:
        return 0x27;
    case SDL_SCANCODE_DOWN:
        return 0x28;
    case SDL_SCANCODE_PRINTSCREEN:
        return 0x2C;
    case SDL_SCANCODE_INSERT:
        return 0x2D;
    case SDL_SCANCODE_DELETE:
        return 0x2E;
    case SDL_SCANCODE_PAUSE:
        return 0x13;
    case SDL_SCANCODE_CAPSLOCK:
        return 0x14;
    case SDL_SCANCODE_NUMLOCKCLEAR:
        return 0x90;
    case SDL_SCANCODE_SCROLLLOCK:
        return 0x91;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
        return kVkShift;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
        return kVkControl;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
        return kVkMenu;
    case SDL_SCANCODE_LGUI:
        return 0x5B;
    case SDL_SCANCODE_RGUI:
        return 0x5C;
    case SDL_SCANCODE_APPLICATION:
        return 0x5D;
    case SDL_SCANCODE_KP_0:
        return 0x60;
    case SDL_SCANCODE_KP_MULTIPLY:
        return 0x6A;
    case SDL_SCANCODE_KP_PLUS:
        return 0x6B;
    case SDL_SCANCODE_KP_MINUS:
        return 0x6D;
    case SDL_SCANCODE_KP_PERIOD:
        return 0x6E;
    case SDL_SCANCODE_KP_DIVIDE:
        return 0x6F;
    case SDL_SCANCODE_NONUSBACKSLASH:
        return 0xE2;
    default:
        return 0;
    }
}

// The characters that a key press itself makes and that HandleKey posts as kWmChar after the key
// message; printable text arrives through SDL_TEXTINPUT instead. 0 means that the key makes none.
uint32_t ControlCharacterFromSdl(int32_t keycode, uint16_t modifiers)
{
    switch (keycode) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        return 13;
    case SDLK_BACKSPACE:
        return 8;
    case SDLK_TAB:
        return 9;
    case SDLK_ESCAPE:
        return 27;
    default:
        break;
    }
    // Ctrl+C gives SDLK_c - SDLK_a + 1 = 3. With Alt held as well no control character is made.
    if ((modifiers & KMOD_CTRL) && !(modifiers & KMOD_ALT) && keycode >= SDLK_a && keycode <= SDLK_z)
        return static_cast<uint32_t>(keycode - SDLK_a + 1);
    return 0;
}

namespace {

// The left and right keys of a modifier, as the key table keeps them.
struct ModifierPair {
    SDL_Scancode left;
    SDL_Scancode right;
    uint32_t leftVk;
    uint32_t rightVk;
    uint32_t vk;
};
// Each side has a code of its own next to the shared one, so that HandleKey can work out whether
// either side is still held.
constexpr ModifierPair kModifiers[] = {
    {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT, 0xA0, 0xA1, kVkShift},
    {SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL, 0xA2, 0xA3, kVkControl},
    {SDL_SCANCODE_LALT, SDL_SCANCODE_RALT, 0xA4, 0xA5, kVkMenu},
};

// Links the program's windows to SDL windows. Events go one way: Pump takes them from SDL, and
// Handle turns them into posted messages, focus changes and key states. Pictures go the other way:
// Present converts the primary surface and puts it into each visible window that needs it.
// mWindows holds the state per window and mById leads from SDL's window id back to the handle, so
// both must gain and lose entries together. Only Wake is meant for other threads; the rest takes
// no lock and belongs to the main thread.
class SdlBackend final : public Backend {
    std::map<SDL_SystemCursor, SDL_Cursor*> mCursors;
    // The file cursors made so far, by handle; null where SDL made none.
    std::map<CursorHandle, SDL_Cursor*> mFileCursors;

    SDL_Cursor* FileCursor(CursorHandle cursor, const CursorPicture& picture)
    {
        auto it = mFileCursors.find(cursor);
        if (it != mFileCursors.end())
            return it->second;
        // The window system's cursor pictures take their colours
        // premultiplied by alpha, and SDL hands the pixels on as they are.
        std::vector<uint32_t> pixels(picture.pixels.size());
        for (size_t i = 0; i < pixels.size(); ++i) {
            const uint32_t p = picture.pixels[i];
            const uint32_t a = p >> 24;
            // Each colour is scaled by alpha and rounded: 255 at alpha 128 gives (255 * 128 + 127)
            // / 255 = 128.
            const auto scale = [a](uint32_t c) { return (c * a + 127) / 255; };
            pixels[i] = a << 24 | scale((p >> 16) & 0xFF) << 16 | scale((p >> 8) & 0xFF) << 8 | scale(p & 0xFF);
        }
        SDL_Cursor* made = nullptr;
        const int w = static_cast<int>(picture.width);
        const int h = static_cast<int>(picture.height);
        // The surface borrows the pixels instead of copying them, so the vector has to outlive it;
        // the cursor made from it has its own picture, and the surface can go at once.
        if (SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), w, h, 32, w * 4,
                                                                      SDL_PIXELFORMAT_ARGB8888)) {
            made = SDL_CreateColorCursor(surface, picture.hotX, picture.hotY);
            SDL_FreeSurface(surface);
        }
        // A null is stored too, so a picture that SDL refused is not tried again at every cursor
        // change.
        mFileCursors.emplace(cursor, made);
        return made;
    }

public:
    SdlBackend()
    {
        // An event type of our own, which Handle ignores: its only effect is to end a wait.
        mWakeEvent = SDL_RegisterEvents(1);
        const char* windowed = std::getenv("TRAVONEL_WINDOWED");
        // Unset, empty or "0" leaves this false; any other value, such as "1", keeps an exclusive
        // window in a window instead of full screen.
        mFullScreenInWindow = windowed != nullptr && windowed[0] != '\0' && std::string(windowed) != "0";
        SDL_DisplayMode desktop;
        if (SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0)
            SetDesktopSize(static_cast<uint32_t>(desktop.w), static_cast<uint32_t>(desktop.h));
        const SDL_Keymod mod = SDL_GetModState();
        // A lock key may be on already. The table flips its toggle only at a press, so without
        // this start value it would report the opposite state from then on.
        SetKeyToggle(kVkCapital, (mod & KMOD_CAPS) != 0);
        SetKeyToggle(kVkNumLock, (mod & KMOD_NUM) != 0);
        // SDL sends SDL_TEXTINPUT events only while text input is started.
        SDL_StartTextInput();
    }

    void WindowCreated(const WindowView& view) override
    {
        Native& n = mWindows[view.handle];
        const int w = std::max(1, view.client.right - view.client.left);
        const int h = std::max(1, view.client.bottom - view.client.top);
        uint32_t flags = SDL_WINDOW_HIDDEN;
        if ((view.style & kWsCaption) != kWsCaption)
            flags |= SDL_WINDOW_BORDERLESS;
        n.window = SDL_CreateWindow(view.title.c_str(), view.client.left, view.client.top, w, h, flags);
        // The entry was made before SDL was asked, so it is taken out again; later calls for this
        // handle then find nothing and return.
        if (n.window == nullptr) {
            mWindows.erase(view.handle);
            return;
        }
        mById[SDL_GetWindowID(n.window)] = view.handle;
        WatchKeys(n.window);
        n.view = view;
        if (view.visible)
            SDL_ShowWindow(n.window);
        n.dirty = true;
    }

    // Compares the new view with the last one and passes on only what differs, so a repeated or
    // partial change costs no needless call to the window system.
    void WindowChanged(const WindowView& view) override
    {
        auto it = mWindows.find(view.handle);
        if (it == mWindows.end())
            return;
        Native& n = it->second;
        const WindowView old = n.view;
        n.view = view;
        if (old.title != view.title)
            SDL_SetWindowTitle(n.window, view.title.c_str());
        const bool bordered = (view.style & kWsCaption) == kWsCaption;
        if (bordered != ((old.style & kWsCaption) == kWsCaption))
            SDL_SetWindowBordered(n.window, bordered ? SDL_TRUE : SDL_FALSE);
        // In full screen the size and place are held back. They are still kept in n.view, from
        // which Present restores the window when it leaves full screen.
        if (!n.fullScreen) {
            const int w = std::max(1, view.client.right - view.client.left);
            const int h = std::max(1, view.client.bottom - view.client.top);
            if (w != old.client.right - old.client.left || h != old.client.bottom - old.client.top)
                SDL_SetWindowSize(n.window, w, h);
            if (view.client.left != old.client.left || view.client.top != old.client.top)
                SDL_SetWindowPosition(n.window, view.client.left, view.client.top);
        }
        if (view.visible != old.visible) {
            if (view.visible)
                SDL_ShowWindow(n.window);
            else
                SDL_HideWindow(n.window);
        }
        n.dirty = true;
    }

    void WindowDestroyed(WindowHandle window) override
    {
        auto it = mWindows.find(window);
        if (it == mWindows.end())
            return;
        Native& n = it->second;
        // SDL can tell the id only while the window lives, so this and the next call come before
        // SDL_DestroyWindow.
        mById.erase(SDL_GetWindowID(n.window));
        NoteWindowGoing(n.window);
        SDL_DestroyWindow(n.window);
        mWindows.erase(it);
    }

    // While captured, SDL reports the mouse outside its windows too, so a drag that leaves the
    // window is still followed to the release of the button.
    void CaptureChanged(WindowHandle capture) override { SDL_CaptureMouse(capture != 0 ? SDL_TRUE : SDL_FALSE); }

    void CursorShown(bool shown) override { SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE); }

    // A file cursor shows its own picture, made once per handle; one without
    // a picture, or one SDL cannot make, shows as the arrow. The cursor
    // keeps its size when the picture is scaled to a larger window.
    void CursorChanged(CursorHandle cursor, uint32_t shape, const CursorPicture* picture) override
    {
        if (picture != nullptr) {
            if (SDL_Cursor* own = FileCursor(cursor, *picture)) {
                SDL_SetCursor(own);
                return;
            }
        }
        static constexpr struct {
            uint32_t shape;
            SDL_SystemCursor sdl;
        } kShapes[] = {
            {kCursorShapeCross, SDL_SYSTEM_CURSOR_CROSSHAIR},  {kCursorShapeIBeam, SDL_SYSTEM_CURSOR_IBEAM},
            {kCursorShapeNo, SDL_SYSTEM_CURSOR_NO},              {kCursorShapeSizeAll, SDL_SYSTEM_CURSOR_SIZEALL},
            {kCursorShapeSizeNESW, SDL_SYSTEM_CURSOR_SIZENESW}, {kCursorShapeSizeNS, SDL_SYSTEM_CURSOR_SIZENS},
            {kCursorShapeSizeNWSE, SDL_SYSTEM_CURSOR_SIZENWSE}, {kCursorShapeSizeWE, SDL_SYSTEM_CURSOR_SIZEWE},
            {kCursorShapeWait, SDL_SYSTEM_CURSOR_WAIT},
        };
        SDL_SystemCursor which = SDL_SYSTEM_CURSOR_ARROW;
        for (const auto& entry : kShapes) {
            if (entry.shape == shape)
                which = entry.sdl;
        }
        // A reference into the map, so a cursor made here is stored for the next time. Where SDL
        // cannot make it, the cursor shown before stays and the next change tries again.
        SDL_Cursor*& standard = mCursors[which];
        if (standard == nullptr)
            standard = SDL_CreateSystemCursor(which);  // freed by SDL_Quit
        if (standard != nullptr)
            SDL_SetCursor(standard);
    }

    void CursorForgotten(CursorHandle cursor) override
    {
        auto it = mFileCursors.find(cursor);
        if (it == mFileCursors.end())
            return;
        // SDL shows its default cursor when the shown one goes.
        if (it->second != nullptr)
            SDL_FreeCursor(it->second);
        // With the entry gone, a later cursor with the same handle gets its own picture instead of
        // the old one.
        mFileCursors.erase(it);
    }

    // One round of the event source: wait if asked, handle everything in SDL's queue, close an
    // open key press, then present. Presenting last lets an exposed or resized window be redrawn
    // in the same round that heard of it.
    void Pump(bool wait, std::chrono::steady_clock::time_point deadline) override
    {
        SDL_Event e;
        if (wait) {
            int timeout = -1;  // no deadline: until an event or a Wake
            if (deadline != std::chrono::steady_clock::time_point::max()) {
                const auto left = deadline - std::chrono::steady_clock::now();
                // Rounded up to whole milliseconds: 0.4 ms left waits 1 ms. Rounded down it would
                // be 0, and the loop would return early over and over until the deadline. A
                // deadline already past is negative here and becomes 0, which skips the wait.
                const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
                timeout = static_cast<int>(std::clamp<int64_t>(ms, 0, INT_MAX));
            }
            if (timeout != 0 && SDL_WaitEventTimeout(&e, timeout) != 0)
                Handle(e);
        }
        while (SDL_PollEvent(&e) != 0)
            Handle(e);
        // Every event of a press is in the queue together.
        EndKeyPress();
        Present();
    }

    // Runs on any thread, which SDL_PushEvent allows. A wake pushed before the wait begins is not
    // lost: it stays queued and ends the wait at once.
    void Wake() override
    {
        SDL_Event e{};
        e.type = mWakeEvent;
        SDL_PushEvent(&e);
    }

    void Show() override { Present(); }

private:
    struct Native {
        SDL_Window* window = nullptr;
        // The window's surface the last picture went into; a new one (after
        // a size change) holds nothing yet.
        SDL_Surface* surface = nullptr;
        WindowView view;
        bool fullScreen = false;
        bool dirty = true;
        Point mouse;  // last position in client coordinates
        // Where the last picture went in the window, and its own size: the
        // pointer goes back through the same scale.
        SDL_Rect shown{0, 0, 0, 0};
        int pictureWidth = 0;
        int pictureHeight = 0;
        bool snapshotWanted = false;
        std::vector<uint32_t> snapshot;
        int snapshotWidth = 0;
        int snapshotHeight = 0;
    };

    // Events without a window of ours (pushed ones, or before the window
    // system gave focus) go to the focus window, else to the first window.
    WindowHandle HandleOf(uint32_t windowId) const
    {
        auto it = mById.find(windowId);
        if (it != mById.end())
            return it->second;
        if (GetFocus() != 0)
            return GetFocus();
        return mWindows.empty() ? 0 : mWindows.begin()->first;
    }

    uint32_t MouseKeys() const
    {
        // Reads the live key table, not GetKeyState: key events handled earlier in this round
        // count here, though the program has not taken their messages yet.
        uint32_t keys = mButtons;
        if (GetAsyncKeyState(kVkShift) & kKeyStateDown)
            keys |= kMkShift;
        if (GetAsyncKeyState(kVkControl) & kKeyStateDown)
            keys |= kMkControl;
        return keys;
    }

    void Handle(const SDL_Event& e)
    {
        switch (e.type) {
        case SDL_QUIT:
            // SIGINT or SIGTERM (the last window's close button does not
            // quit: the window ignores WM_CLOSE): the program's own quit.
            PostQuitMessage(0);
            break;
        case SDL_WINDOWEVENT:
            HandleWindowEvent(e.window);
            break;
        case SDL_MOUSEMOTION: {
            const WindowHandle target = MouseTarget(e.motion.windowID);
            const Point p = NoteMouse(e.motion.windowID, e.motion.x, e.motion.y);
            if (target != 0)
                PostMessage(target, kWmMouseMove, MouseKeys(), MakePointParam(p.x, p.y));
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            HandleButton(e.button);
            break;
        case SDL_MOUSEWHEEL: {
            const WindowHandle target = MouseTarget(e.wheel.windowID);
            if (target == 0)
                break;
            int32_t notches = e.wheel.y;
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
                notches = -notches;
            if (notches == 0)
                break;
            // The wheel message carries screen coordinates, unlike the other mouse messages, so
            // the last position noted for the window is converted.
            Point p = MousePoint(e.wheel.windowID);
            ClientToScreen(HandleOf(e.wheel.windowID), &p);
            PostMessage(target, kWmMouseWheel, MakeWheelParam(MouseKeys(), notches * kWheelDelta),
                        MakePointParam(p.x, p.y));
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            HandleKey(e.key);
            break;
        case SDL_TEXTEDITING:
            // The text being composed; the finished text comes as SDL_TEXTINPUT.
            SetImeComposition(HandleOf(e.edit.windowID), Utf8ToCodePage(e.edit.text));
            break;
        case SDL_TEXTINPUT: {
            const WindowHandle target = HandleOf(e.text.windowID);
            std::string text = e.text.text;
            // The press's own text, as the watcher read it, in place of
            // SDL's reading.
            if (mKeyPress && !mKeyPress->text.empty())
                text = mKeyPress->text;
            // Closes the press so that EndKeyPress does not post the same text a second time.
            mKeyPress.reset();
            PostText(target, text);
            break;
        }
        case SDL_SYSWMEVENT:
            BeginKeyPress(e.syswm.msg);
            break;
        default:
            break;
        }
    }

    void HandleWindowEvent(const SDL_WindowEvent& w)
    {
        auto byId = mById.find(w.windowID);
        // Events still queued for a window that has been destroyed find no id and are dropped.
        if (byId == mById.end())
            return;
        const WindowHandle handle = byId->second;
        Native& n = mWindows[handle];
        switch (w.event) {
        case SDL_WINDOWEVENT_MOVED:
            // In full screen SDL reports where the full-screen window lies, which is not the place
            // the program gave it.
            if (!n.fullScreen)
                MoveWindowFromHost(handle, w.data1, w.data2);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            // Marks the whole window for Present, as an unchanged primary surface would otherwise
            // leave it unpainted.
            n.dirty = true;
            InvalidateRect(handle, nullptr, false);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            SetFocus(handle);
            PostMessage(handle, kWmActivateApp, 1, 0);
            PostMessage(handle, kWmActivate, kWaActive, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            PostMessage(handle, kWmActivate, kWaInactive, 0);
            PostMessage(handle, kWmActivateApp, 0, 0);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            PostMessage(handle, kWmClose, 0, 0);
            break;
        default:
            break;
        }
    }

    WindowHandle MouseTarget(uint32_t windowId) const
    {
        const WindowHandle capture = GetCapture();
        return capture != 0 ? capture : HandleOf(windowId);
    }

    // A point of the window in the picture's own (client) coordinates: the
    // pixel the scaled picture shows there, its shown rectangle taking the
    // picture's pixels at their centres as the scaling does. Beside the
    // picture (the black bands) it lies outside the client area.
    static Point ToPicture(const Native& n, int32_t x, int32_t y)
    {
        const SDL_Rect& s = n.shown;
        // Before the first picture is shown there is no scale, and the divisions below would be by
        // zero.
        if (s.w <= 0 || s.h <= 0 || n.pictureWidth <= 0 || n.pictureHeight <= 0)
            return {x, y};
        const auto scale = [](int32_t offset, int32_t picture, int32_t shown) {
            // With 640 picture pixels shown on 1280, offset 3 gives 7 * 640 / 2560 = 1.75, so
            // pixel 1. Offset -1 gives -640 / 2560, which C++ rounds to 0; the correction below
            // makes it -1, so a point just left of the picture does not count as its first column.
            const int64_t num = (2 * static_cast<int64_t>(offset) + 1) * picture;
            const int64_t den = 2 * static_cast<int64_t>(shown);
            const int64_t q = num / den;
            return static_cast<int32_t>(num % den < 0 ? q - 1 : q);
        };
        return {scale(x - s.x, n.pictureWidth, s.w), scale(y - s.y, n.pictureHeight, s.h)};
    }

    // The pointer's position in the window, in client coordinates.
    Point NoteMouse(uint32_t windowId, int32_t x, int32_t y)
    {
        auto it = mWindows.find(HandleOf(windowId));
        if (it == mWindows.end())
            return {x, y};
        it->second.mouse = ToPicture(it->second, x, y);
        return it->second.mouse;
    }

    Point MousePoint(uint32_t windowId)
    {
        auto it = mWindows.find(HandleOf(windowId));
        return it != mWindows.end() ? it->second.mouse : Point();
    }

public:
    // Order of use: request, let Present run, then read. The old snapshot is cleared so that
    // Snapshot answers false until the new one is there, and dirty makes Present draw even an
    // unchanged picture.
    void RequestSnapshot(WindowHandle window)
    {
        auto it = mWindows.find(window);
        if (it != mWindows.end()) {
            it->second.snapshotWanted = true;
            it->second.snapshot.clear();
            it->second.dirty = true;
        }
    }

    bool Snapshot(WindowHandle window, std::vector<uint32_t>& pixels, int& width, int& height)
    {
        auto it = mWindows.find(window);
        if (it == mWindows.end() || it->second.snapshot.empty())
            return false;
        pixels = it->second.snapshot;
        width = it->second.snapshotWidth;
        height = it->second.snapshotHeight;
        return true;
    }

private:

    void HandleButton(const SDL_MouseButtonEvent& b)
    {
        const bool down = b.type == SDL_MOUSEBUTTONDOWN;
        uint32_t bit;
        uint32_t message;
        switch (b.button) {
        case SDL_BUTTON_LEFT:
            bit = kMkLButton;
            message = down ? kWmLButtonDown : kWmLButtonUp;
            break;
        case SDL_BUTTON_RIGHT:
            bit = kMkRButton;
            message = down ? kWmRButtonDown : kWmRButtonUp;
            break;
        case SDL_BUTTON_MIDDLE:
            bit = kMkMButton;
            message = down ? kWmMButtonDown : kWmMButtonUp;
            break;
        default:
            return;
        }
        // Updated before the message is posted, so a press carries its own button in the key bits
        // and a release no longer does.
        if (down)
            mButtons |= bit;
        else
            mButtons &= ~bit;
        const Point p = NoteMouse(b.windowID, b.x, b.y);
        const WindowHandle target = MouseTarget(b.windowID);
        if (target != 0)
            PostMessage(target, message, MouseKeys(), MakePointParam(p.x, p.y));
    }

    // Updates the key table first and posts afterwards, because PostMessage stores a copy of the
    // table with each key message; the other way round GetKeyState would answer without the very
    // key the message is about.
    void HandleKey(const SDL_KeyboardEvent& k)
    {
        const bool down = k.type == SDL_KEYDOWN;
        const uint32_t vk = VirtualKeyFromSdl(k.keysym.scancode, k.keysym.sym);
        if (vk == 0)
            return;
        bool modifier = false;
        for (const ModifierPair& m : kModifiers) {
            if (k.keysym.scancode == m.left || k.keysym.scancode == m.right) {
                SetAsyncKeyState(k.keysym.scancode == m.left ? m.leftVk : m.rightVk, down);
                // With both Shift keys held, releasing the left one clears 0xA0, but 0xA1 is still
                // down, so the shared kVkShift stays down. SetAsyncKeyState flips a toggle only
                // from up to down, so the second side pressed changes nothing there.
                const bool either = (GetAsyncKeyState(m.leftVk) | GetAsyncKeyState(m.rightVk)) & kKeyStateDown;
                SetAsyncKeyState(m.vk, either);
                modifier = true;
            }
        }
        if (!modifier)
            SetAsyncKeyState(vk, down);
        const bool alt = (GetAsyncKeyState(kVkMenu) & kKeyStateDown) != 0;
        uint32_t lParam = 1;
        if (alt)
            lParam |= kKeyAltDown;
        if (down && k.repeat)
            lParam |= kKeyPreviousDown;
        if (!down)
            lParam |= kKeyPreviousDown | kKeyReleased;
        // alt was read after the table changed, so pressing Alt itself counts as a system key.
        const bool system = alt || vk == 0x79;  // F10 is a system key too
        const uint32_t message = down ? (system ? kWmSysKeyDown : kWmKeyDown) : (system ? kWmSysKeyUp : kWmKeyUp);
        const WindowHandle target = HandleOf(k.windowID);
        PostMessage(target, message, vk, static_cast<intptr_t>(lParam));
        if (down) {
            // Posted after the key message it belongs to, and again for each repeat of a held key.
            if (const uint32_t c = ControlCharacterFromSdl(k.keysym.sym, k.keysym.mod))
                PostMessage(target, kWmChar, c, static_cast<intptr_t>(lParam));
        }
    }

    // 16-bit pixels of the given masks to 0xAARRGGBB.
    void PrepareTable(const PixelFormatDesc& pf)
    {
        // Filling the table takes 65536 steps, so it is redone only when the masks differ from the
        // last ones.
        if (!mTable.empty() && pf.redMask == mTableRed && pf.greenMask == mTableGreen && pf.blueMask == mTableBlue)
            return;
        mTableRed = pf.redMask;
        mTableGreen = pf.greenMask;
        mTableBlue = pf.blueMask;
        mTable.resize(65536);
        for (uint32_t p = 0; p < 65536; ++p)
            mTable[p] = 0xFF000000u | Expand(p, pf.redMask) << 16 | Expand(p, pf.greenMask) << 8 | Expand(p, pf.blueMask);
    }

    static uint32_t Expand(uint32_t pixel, uint32_t mask)
    {
        // An absent colour; the loop below would never find a set bit.
        if (mask == 0)
            return 0;
        uint32_t shift = 0;
        while (((mask >> shift) & 1u) == 0)
            ++shift;
        // Stretches the field to 0..255. For mask 0xF800 the shift is 11: pixel 0x8000 gives 16 *
        // 255 / 31 = 131, and a full field, 31, gives exactly 255.
        return ((pixel & mask) >> shift) * 255u / (mask >> shift);
    }

    // The part of the primary surface under area, as 0xAARRGGBB rows;
    // black outside the surface.
    void Convert(Surface* primary, const Rect& area)
    {
        const int32_t w = area.right - area.left;
        const int32_t h = area.bottom - area.top;
        // Starts as opaque black, which is what the early returns and the parts outside the
        // surface leave; so does a depth with no branch below.
        mPixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0xFF000000u);
        if (primary == nullptr)
            return;
        const SurfaceData& d = SurfaceData::Of(primary);
        if (!d.pixels)
            return;
        // Clipped to the surface. For a window at left -10, x0 is 0 and the copy starts at column
        // x0 - area.left = 10 of the row.
        const int32_t x0 = std::max(area.left, 0);
        const int32_t y0 = std::max(area.top, 0);
        const int32_t x1 = std::min<int32_t>(area.right, static_cast<int32_t>(d.width));
        const int32_t y1 = std::min<int32_t>(area.bottom, static_cast<int32_t>(d.height));
        if (x0 >= x1 || y0 >= y1)
            return;
        PaletteEntry palette[256];
        if (d.bitsPerPixel == 16) {
            PrepareTable(d.pixelFormat);
        } else if (d.bitsPerPixel == 8) {
            // A grey ramp, which stays in effect for entries the palette does not supply and for a
            // surface without one.
            for (uint32_t i = 0; i < 256; ++i)
                palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0};
            if (d.palette != nullptr)
                d.palette->GetEntries(0, d.palette->GetCount(), palette);
        }
        for (int32_t y = y0; y < y1; ++y) {
            const uint8_t* src = d.Row(static_cast<uint32_t>(y)) + static_cast<size_t>(x0) * d.bytesPerPixel;
            uint32_t* dst = mPixels.data() + static_cast<size_t>(y - area.top) * w + (x0 - area.left);
            const int32_t n = x1 - x0;
            if (d.bitsPerPixel == 16) {
                const uint16_t* s = reinterpret_cast<const uint16_t*>(src);
                for (int32_t x = 0; x < n; ++x)
                    dst[x] = mTable[s[x]];
            } else if (d.bitsPerPixel == 32) {
                const uint32_t* s = reinterpret_cast<const uint32_t*>(src);
                const PixelFormatDesc& pf = d.pixelFormat;
                for (int32_t x = 0; x < n; ++x)
                    dst[x] = 0xFF000000u | Expand(s[x], pf.redMask) << 16 | Expand(s[x], pf.greenMask) << 8 |
                             Expand(s[x], pf.blueMask);
            } else if (d.bitsPerPixel == 8) {
                for (int32_t x = 0; x < n; ++x) {
                    const PaletteEntry& e = palette[src[x]];
                    dst[x] = 0xFF000000u | static_cast<uint32_t>(e.red) << 16 | static_cast<uint32_t>(e.green) << 8 |
                             e.blue;
                }
            }
        }
    }

    // Brings each window up to date; it runs at the end of every pump and from Show, and is cheap
    // when nothing changed. The generation is read once for all windows and remembered, so the
    // next call sees a change only when the primary surface has changed again.
    void Present()
    {
        const uint32_t generation = GetPrimaryGeneration();
        const bool changed = generation != mGeneration;
        mGeneration = generation;
        const uintptr_t exclusive = GetExclusiveWindow();
        Surface* primary = GetVisiblePrimary();
        for (auto& [handle, n] : mWindows) {
            const bool fullScreen = exclusive == handle && !mFullScreenInWindow;
            if (fullScreen != n.fullScreen) {
                SDL_SetWindowFullscreen(n.window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
                if (!fullScreen) {
                    const Rect& c = n.view.client;
                    SDL_SetWindowSize(n.window, std::max(1, c.right - c.left), std::max(1, c.bottom - c.top));
                    SDL_SetWindowPosition(n.window, c.left, c.top);
                }
                n.fullScreen = fullScreen;
                n.dirty = true;
            }
            // A hidden window is skipped without clearing dirty; showing it goes through
            // WindowChanged, which sets dirty, so it is then drawn in full.
            if (!n.view.visible || (!changed && !n.dirty))
                continue;
            SDL_Surface* target = SDL_GetWindowSurface(n.window);
            if (target == nullptr)
                continue;
            // SDL hands out a new surface after a size change, and comparing rows against one that
            // holds no picture yet would prove nothing.
            const bool whole = n.dirty || target != n.surface;
            n.dirty = false;
            n.surface = target;
            Rect area = n.view.client;
            // The exclusive window shows the whole primary surface, whatever its own place;
            // another window shows the part that lies under its client area.
            if (exclusive == handle && primary != nullptr) {
                const SurfaceData& d = SurfaceData::Of(primary);
                area = {0, 0, static_cast<int32_t>(d.width), static_cast<int32_t>(d.height)};
            }
            const int w = std::max(1, area.right - area.left);
            const int h = std::max(1, area.bottom - area.top);
            // At least one pixel each way, since FitPicture divides by these sizes.
            area.right = area.left + w;
            area.bottom = area.top + h;
            Convert(primary, area);
            n.shown = Show(n.window, target, w, h, whole);
            n.pictureWidth = w;
            n.pictureHeight = h;
            if (n.snapshotWanted)
                TakeSnapshot(n, target);
        }
    }

    // The largest w:h rectangle that fits the target, centred.
    static SDL_Rect FitPicture(int targetWidth, int targetHeight, int w, int h)
    {
        // A 640 by 480 picture on 1920 by 1080: 1920 * 480 is more than 1080 * 640, so the height
        // decides, the width is 1080 * 640 / 480 = 1440 and x is 240. The products are 64-bit so
        // that large sizes do not overflow.
        SDL_Rect fit{0, 0, targetWidth, targetHeight};
        if (static_cast<int64_t>(targetWidth) * h > static_cast<int64_t>(targetHeight) * w)
            fit.w = static_cast<int>(static_cast<int64_t>(targetHeight) * w / h);
        else
            fit.h = static_cast<int>(static_cast<int64_t>(targetWidth) * h / w);
        fit.x = (targetWidth - fit.w) / 2;
        fit.y = (targetHeight - fit.h) / 2;
        return fit;
    }

    // The converted picture (w by h) into the window's surface; where it
    // went. At the same size and layout the rows are copied and only the
    // band of rows that differ is sent; otherwise the picture is scaled
    // into the middle, keeping its shape, on black.
    SDL_Rect Show(SDL_Window* window, SDL_Surface* target, int w, int h, bool whole)
    {
        const SDL_PixelFormat* f = target->format;
        // Rows can be compared and copied as bytes only if size and pixel layout match mPixels
        // exactly.
        const bool sameLayout = target->w == w && target->h == h && f->BytesPerPixel == 4 &&
                                f->Rmask == 0x00FF0000u && f->Gmask == 0x0000FF00u && f->Bmask == 0x000000FFu;
        if (sameLayout) {
            const SDL_Rect all{0, 0, w, h};
            if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0)
                return all;
            const size_t rowBytes = static_cast<size_t>(w) * 4;
            int first = h;
            int last = -1;
            for (int y = 0; y < h; ++y) {
                uint8_t* dst = static_cast<uint8_t*>(target->pixels) + static_cast<size_t>(y) * target->pitch;
                const uint32_t* src = mPixels.data() + static_cast<size_t>(y) * w;
                if (!whole && std::memcmp(dst, src, rowBytes) == 0)
                    continue;
                std::memcpy(dst, src, rowBytes);
                first = std::min(first, y);
                last = y;
            }
            if (SDL_MUSTLOCK(target))
                SDL_UnlockSurface(target);
            if (last < first)
                return all;
            // One band from the first to the last changed row: rows 10 and 200 alone give y 10 and
            // height 191, with the unchanged rows between sent along.
            const SDL_Rect band{0, first, w, last - first + 1};
            SDL_UpdateWindowSurfaceRects(window, &band, 1);
            return all;
        }
        SDL_Rect fit = FitPicture(target->w, target->h, w, h);
        SDL_Surface* picture =
            SDL_CreateRGBSurfaceWithFormatFrom(mPixels.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
        if (picture == nullptr)
            return fit;
        // A surface with alpha is blended by default; this makes it a plain copy.
        SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
        SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
        SDL_BlitScaled(picture, nullptr, target, &fit);
        SDL_FreeSurface(picture);
        SDL_UpdateWindowSurface(window);
        return fit;
    }

    // What the window's surface holds, as 0xAARRGGBB rows.
    void TakeSnapshot(Native& n, SDL_Surface* target)
    {
        const int w = target->w;
        const int h = target->h;
        n.snapshot.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
        // snapshotWanted stays set on each failure, so the next time the window is presented tries
        // again.
        if (w <= 0 || h <= 0 || (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0)) {
            n.snapshot.clear();
            return;
        }
        const int result = SDL_ConvertPixels(w, h, target->format->format, target->pixels, target->pitch,
                                             SDL_PIXELFORMAT_ARGB8888, n.snapshot.data(), w * 4);
        if (SDL_MUSTLOCK(target))
            SDL_UnlockSurface(target);
        if (result != 0) {
            n.snapshot.clear();
            return;
        }
        // The layout of the window's surface may have no alpha.
        for (uint32_t& p : n.snapshot)
            p |= 0xFF000000u;
        n.snapshotWidth = w;
        n.snapshotHeight = h;
        n.snapshotWanted = false;
    }

    void PostText(WindowHandle target, const std::string& utf8)
    {
        if (IsImeComposing(target))
            SetImeComposition(target, std::string());
        // One message per byte, so a two-byte character comes as two messages, lead byte first.
        // The cast to uint8_t keeps 0xE9 from being sign-extended into a huge wParam.
        for (char c : Utf8ToCodePage(utf8))
            PostMessage(target, kWmChar, static_cast<uint8_t>(c), 1);
    }

    // --- Typed text read as it is typed (x_key_text.h) ---------------------------------
    //
    // SDL hands on each X event it takes as a SDL_SYSWMEVENT before the
    // key and text events it makes of it. A key press there (the input
    // method passes on no press it takes itself, and its finished text
    // comes as presses of keycode 0, which are SDL's to read) opens a
    // press whose text is the watcher's: it replaces SDL's text of the
    // press, or is posted when SDL read none, as the next X event or the
    // end of the queue closes the press.

    void WatchKeys(SDL_Window* window) { mKeyText.Watch(window); }

    void BeginKeyPress(const SDL_SysWMmsg* message)
    {
        EndKeyPress();
        KeyPress press;
        if (mKeyText.PressOf(message, &press.windowId, &press.text))
            mKeyPress = std::move(press);
    }

    void EndKeyPress()
    {
        if (!mKeyPress)
            return;
        // Taken out and closed before posting, so the text goes out once.
        const KeyPress press = std::move(*mKeyPress);
        mKeyPress.reset();
        if (!press.text.empty())
            PostText(HandleOf(press.windowId), press.text);
    }

    struct KeyPress {
        uint32_t windowId = 0;
        std::string text;
    };
    cKeyTextReader mKeyText;
    std::optional<KeyPress> mKeyPress;

    std::map<WindowHandle, Native> mWindows;
    std::map<uint32_t, WindowHandle> mById;
    uint32_t mWakeEvent = 0;
    uint32_t mButtons = 0;
    uint32_t mGeneration = 0;
    bool mFullScreenInWindow = false;
    // 0xAARRGGBB for each 16-bit pixel, valid for the three masks below.
    std::vector<uint32_t> mTable;
    uint32_t mTableRed = 0, mTableGreen = 0, mTableBlue = 0;
    // Working picture filled by Convert and read by Show right after, shared by all windows, so
    // the two calls must stay paired.
    std::vector<uint32_t> mPixels;
};

// Set by CreateSdlBackend before it installs kSource, which is why the three functions below use
// it untested.
SdlBackend* gBackend = nullptr;

void PumpSource(bool wait, std::chrono::steady_clock::time_point deadline)
{
    gBackend->Pump(wait, deadline);
}

void WakeSource()
{
    gBackend->Wake();
}

void ShowSource()
{
    gBackend->Show();
}

const EventSource kSource{&PumpSource, &WakeSource, &ShowSource};

int SdlMessageBox(const MessageBoxRequest& request)
{
    // Three is the largest set MessageBoxButtons returns; a longer one would need a larger array.
    SDL_MessageBoxButtonData buttons[3];
    int count = 0;
    for (const MessageBoxButton& b : MessageBoxButtons(request.style)) {
        buttons[count].flags = 0;
        buttons[count].buttonid = b.answer;
        buttons[count].text = b.label;
        ++count;
    }
    // The flags are added, not assigned: with a lone OK the first and last button are the same and
    // need both.
    buttons[0].flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    buttons[count - 1].flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    SDL_MessageBoxData data{};
    switch (request.style & 0xF0) {
    case kMbIconStop:
        data.flags = SDL_MESSAGEBOX_ERROR;
        break;
    case kMbIconExclamation:
        data.flags = SDL_MESSAGEBOX_WARNING;
        break;
    default:
        data.flags = SDL_MESSAGEBOX_INFORMATION;
        break;
    }
    // Named strings, because data keeps only pointers into them until the box closes.
    const std::string title = MessageBoxHostText(request.caption);
    const std::string message = MessageBoxHostText(request.text);
    data.title = title.c_str();
    data.message = message.c_str();
    data.numbuttons = count;
    data.buttons = buttons;
    int answer = 0;
    // The kId values are positive, so a failure or a box closed without a choice becomes 0, on
    // which MessageBox goes on to its next way of showing the box.
    if (SDL_ShowMessageBox(&data, &answer) != 0 || answer <= 0)
        return 0;
    return answer;
}

void QuitAtExit()
{
    // SDL_Quit would use the X connection again, so it is left out when an X error is what ends
    // the process.
    if (!EndingOnXError())
        SDL_Quit();
}

}  // namespace

void RequestWindowSnapshot(uintptr_t window)
{
    if (gBackend != nullptr)
        gBackend->RequestSnapshot(window);
}

bool GetWindowSnapshot(uintptr_t window, std::vector<uint32_t>& pixels, int& width, int& height)
{
    return gBackend != nullptr && gBackend->Snapshot(window, pixels, width, height);
}

// Starts SDL and installs the backend as the event source and message box. On failure it returns
// null, writes the reason to whyNot, which must not be null, and installs neither. The hints come
// before SDL_Init so that they hold from the start, and the backend is made before SetEventSource,
// because PeekMessage may pump as soon as the source is known.
Backend* CreateSdlBackend(std::string* whyNot)
{
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The window's surface is the X server's shared memory, not a texture of
    // a (software) OpenGL renderer with its threads.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Closing the window is the program's business (it ignores WM_CLOSE);
    // only signals become the quit event.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Before SDL's X video starts: SDL keeps the handler it finds and puts
    // it back as it quits, before its last connection hears of its errors.
    WatchWakeErrors();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        *whyNot = std::string("the window system could not start (") + SDL_GetError() + ")";
        return nullptr;
    }
    // When no display answers, SDL falls back to drivers that show nothing;
    // only someone who names one gets it.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* named = std::getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        (named == nullptr || std::strcmp(named, driver) != 0)) {
        SDL_Quit();
        *whyNot = "no display answered (DISPLAY or WAYLAND_DISPLAY names none that runs)";
        return nullptr;
    }
    std::atexit(&QuitAtExit);
    gBackend = new SdlBackend();
    SetEventSource(&kSource);
    SetHostMessageBox(&SdlMessageBox);
    return gBackend;
}

}  // namespace plat::host

#endif  // TRAVONEL_HAVE_SDL2
