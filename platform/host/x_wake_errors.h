#pragma once
// SDL wakes a waiting event loop by sending an X event to one of the
// program's windows. A wake sent from another thread as the main thread
// destroys that window reaches the server after the window is gone, and
// Xlib's default handler ends the program for the BadWindow error. The
// handler installed here drops that error for the windows the host
// destroyed and passes every other error on to the one before it.

struct SDL_Window;
struct _XDisplay;

namespace plat::host {

// Before SDL's X video starts: SDL chains to the handler it finds and
// restores it when it quits.
void WatchWakeErrors();
// Before SDL destroys the window.
void NoteWindowGoing(SDL_Window* window);
// True while the process ends from inside the handler an error was passed
// to: SDL must not quit then, for its quitting waits on the X server
// through the connection the failing call holds.
bool EndingOnXError();
// Every error of this connection is dropped (a connection of the host's
// own that asks only what it may find gone, as the key watcher's).
void IgnoreErrorsOf(_XDisplay* display);

}  // namespace plat::host
