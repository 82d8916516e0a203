#pragma once
// What the window-system self-tests share: the framework run with the
// message server, fonts, an 800x600 windowed display, the window manager and
// the style service, plus the tool's own tick system, which drives the test
// frame by frame. The tools run under a virtual X server in the tests.

#include <cstdint>
#include <string>

class cKXSystem;
class cKXWinMgr;
class cKXDisplaySystemW95;

// Runs the framework until the tick system quits it (EndWindowSelfTest);
// answers the framework's exit code. argv[firstOption..] are passed on as
// framework options.
int RunWindowSelfTest(const char* exeName, cKXSystem* ticker, int argc, char** argv, int firstOption);

cKXWinMgr* SelfTestWindowManager();
cKXDisplaySystemW95* SelfTestDisplay();

// Quits the framework with code; a reason, when given, goes to standard
// error after the tool's name. Answers true (a tick system's answer).
bool EndWindowSelfTest(const char* tool, const char* why, int code);

#ifdef TRAVONEL_HAVE_SDL2
#include <SDL.h>
// A key press and release through the host's event queue, with the text it
// types between them when text is given.
void PushSelfTestKey(SDL_Keycode sym, SDL_Scancode scancode, const char* text = nullptr);
// One key going down or up.
void PushSelfTestKeyEvent(SDL_Keycode sym, SDL_Scancode scancode, bool down);
#endif
