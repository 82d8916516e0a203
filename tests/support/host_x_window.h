#pragma once
// A plain window of the window host shown by SDL on an X server, for the
// host's tests that run their inner cases under a virtual X server.

#if defined(TRAVONEL_HAVE_SDL2) && defined(TRAVONEL_HAVE_X11)

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdint>

#include "platform/host/window.h"

namespace travonel_test {

inline intptr_t PlainWindowProcedure(plat::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return plat::DefWindowProc(window, message, wParam, lParam);
}

// A visible 64 x 48 popup at the screen's top left, of a class that does
// nothing of its own; 0 when it cannot be made.
inline plat::WindowHandle ShowPlainWindow(const char* title)
{
    plat::WindowClass c;
    c.name = "Plain";
    c.procedure = &PlainWindowProcedure;
    c.instance = 1;
    if (!plat::RegisterClass(c))
        return 0;
    return plat::CreateWindowEx(0, "Plain", title, plat::kWsPopup | plat::kWsVisible, 0, 0, 64, 48, 0, 0, 1, 0);
}

// The system information of the host's first SDL window; its subsystem is
// SDL_SYSWM_UNKNOWN when there is none.
inline SDL_SysWMinfo HostWindowInfo()
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    for (uint32_t id = 1; id < 64; ++id) {
        if (SDL_Window* w = SDL_GetWindowFromID(id); w != nullptr && SDL_GetWindowWMInfo(w, &info) == SDL_TRUE)
            return info;
    }
    info.subsystem = SDL_SYSWM_UNKNOWN;
    return info;
}

}  // namespace travonel_test

#endif
