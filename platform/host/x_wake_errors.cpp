/*
 * Puts a process-wide handler in front of Xlib's current one, dropping errors from sends to noted
 * windows and from one ignored connection, and passing the rest on. The set of window ids is
 * locked because errors can be handled on a different thread from the one that notes windows.
 */
#if defined(TRAVONEL_HAVE_SDL2) && defined(TRAVONEL_HAVE_X11)

#include "platform/host/x_wake_errors.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <atomic>
#include <mutex>
#include <set>

namespace plat::host {
namespace {

std::mutex gMutex;
// Ids are not taken out again, so a wake that fails late still matches.
std::set<XID> gGone;
XErrorHandler gPrevious = nullptr;
// Set while an error is passed on: Xlib's default handler ends the process
// from inside the failing call, with the connection locked.
std::atomic<bool> gEnding{false};
std::atomic<Display*> gIgnored{nullptr};

bool IsGone(XID window)
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gGone.count(window) != 0;
}

int OnXError(Display* display, XErrorEvent* error)
{
    if (error->request_code == X_SendEvent && error->error_code == BadWindow && IsGone(error->resourceid))
        return 0;
    if (display == gIgnored.load())
        return 0;
    if (gPrevious == nullptr)
        return 0;
    gEnding = true;
    const int result = gPrevious(display, error);
    gEnding = false;
    return result;
}

}  // namespace

void WatchWakeErrors()
{
    // Installing twice would make gPrevious point at OnXError itself, which would then call itself
    // without end.
    if (gPrevious == nullptr)
        gPrevious = XSetErrorHandler(&OnXError);
}

bool EndingOnXError()
{
    return gEnding;
}

void IgnoreErrorsOf(_XDisplay* display)
{
    gIgnored = display;
}

void NoteWindowGoing(SDL_Window* window)
{
    SDL_SysWMinfo info;
    // SDL requires the caller's version to be filled in before it fills the rest.
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return;
    std::lock_guard<std::mutex> lock(gMutex);
    gGone.insert(info.info.x11.window);
}

}  // namespace plat::host

#else

#include "platform/host/x_wake_errors.h"

namespace plat::host {
void WatchWakeErrors() {}
void NoteWindowGoing(SDL_Window*) {}
bool EndingOnXError() { return false; }
void IgnoreErrorsOf(_XDisplay*) {}
}  // namespace plat::host

#endif
