#pragma once
// The part of a host that shows windows (platform/host internal). The window
// state itself is kept by window.cpp for every host; a backend only mirrors
// it in a real window system and feeds that system's events back as
// messages.

#include <chrono>
#include <string>

#include "platform/host/window.h"

namespace plat::host {

struct WindowView {
    WindowHandle handle = 0;
    uint32_t style = 0;
    Rect window;  // screen coordinates
    Rect client;  // screen coordinates
    std::string title;
    bool visible = false;
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual void WindowCreated(const WindowView& view) = 0;
    // Position, size, style, title or visibility changed.
    virtual void WindowChanged(const WindowView& view) = 0;
    virtual void WindowDestroyed(WindowHandle window) = 0;
    virtual void CaptureChanged(WindowHandle capture) = 0;
    virtual void CursorShown(bool shown) = 0;
    // The shown cursor is now this one, of this shape (kCursorShape*); a
    // file cursor comes with its picture, or null when it has none.
    virtual void CursorChanged(CursorHandle cursor, uint32_t shape, const CursorPicture* picture) = 0;
    // The cursor's handle is no longer in use (what was made of it may go).
    virtual void CursorForgotten(CursorHandle cursor) = 0;
    // Turns waiting events into messages (first waiting until the deadline
    // when wait is set) and shows the display surface when it changed.
    virtual void Pump(bool wait, std::chrono::steady_clock::time_point deadline) = 0;
    virtual void Wake() = 0;
    // Shows the display surface now when it changed.
    virtual void Show() = 0;
};

// For backends: the state of a window; false when there is none.
bool GetWindowView(WindowHandle window, WindowView* out);
// The window system moved the window: its client area now starts at (x, y).
// Posts WM_MOVE when the position changed.
void MoveWindowFromHost(WindowHandle window, int32_t clientX, int32_t clientY);

// The SDL backend, or null (and why, to finish "The program needs a window,
// but ...") when it cannot start or is not built in.
Backend* CreateSdlBackend(std::string* whyNot);

}  // namespace plat::host
