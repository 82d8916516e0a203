/*
 * Runs a framework application around a tick system supplied by the caller. RunWindowSelfTest
 * leaves its arguments in file-level variables, because the factory it gives to RunToolApp
 * captures nothing, and the application reads them as it is built and adds its systems. The ticker
 * then reaches the manager and the display through the two accessors, which answer null until
 * AddSystems has run. The key functions feed SDL's event queue, and EndWindowSelfTest stops the
 * run.
 */
#include "tools/window_selftest.h"

#include <cstdio>
#include <cstring>

#include "foundation/com/app.h"
#include "foundation/com/framework.h"
#include "foundation/runtime/message_server.h"
#include "graphics/display/display_system.h"
#include "graphics/text/font_manager.h"
#include "graphics/display/graphics_director.h"
#include "tools/tool_app.h"
#include "windows/core/win_mgr.h"
#include "windows/core/win_style.h"

namespace {

cKXWinMgr* gMgr = nullptr;
cKXDisplaySystemW95* gDisplay = nullptr;
cKXSystem* gTicker = nullptr;
const char* gExeName = "";

class cSelfTestApp : public cKXApp {
public:
    cSelfTestApp() : cKXApp(gExeName) {}

    void AddCOMDirectors() override { GetAppCOMDirector()->AddDirector(GetGraphicsDirector()); }

    void AddSystems() override
    {
        AddSystem(new cKXMessageServer());
        AddSystem(new cKXFontManager());
        gDisplay = new cKXDisplaySystemW95();
        gDisplay->SetRequestedMode({800, 600, 16, {}});
        gDisplay->SetWindowed(true);
        gMgr = new cKXWinMgr();
        gDisplay->AddDisplayHook(gMgr);
        AddSystem(gDisplay);
        AddSystem(gMgr);
        AddSystem(new cKXWinStyle());
        AddSystem(gTicker);
    }

    bool PostFrameWorkStart() override
    {
        KXGetFrameWork()->AddTickSystem(gTicker);
        return true;
    }
};

}  // namespace

int RunWindowSelfTest(const char* exeName, cKXSystem* ticker, int argc, char** argv, int firstOption)
{
    // Must be set before RunToolApp, since the application's constructor already reads the name.
    gExeName = exeName;
    gTicker = ticker;
    std::string commandLine;
    for (int i = firstOption; i < argc; ++i)
        commandLine += (commandLine.empty() ? "" : " ") + std::string(argv[i]);
    return RunToolApp([]() -> cKXApp* { return new cSelfTestApp(); }, commandLine);
}

cKXWinMgr* SelfTestWindowManager()
{
    return gMgr;
}

cKXDisplaySystemW95* SelfTestDisplay()
{
    return gDisplay;
}

bool EndWindowSelfTest(const char* tool, const char* why, int code)
{
    // A null reason prints nothing, which suits a run that passed.
    if (why != nullptr)
        std::fprintf(stderr, "%s: %s\n", tool, why);
    KXGetFrameWork()->Quit(code);
    return true;
}

#ifdef TRAVONEL_HAVE_SDL2
void PushSelfTestKeyEvent(SDL_Keycode sym, SDL_Scancode scancode, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = sym;
    SDL_PushEvent(&e);
}

void PushSelfTestKey(SDL_Keycode sym, SDL_Scancode scancode, const char* text)
{
    PushSelfTestKeyEvent(sym, scancode, true);
    // The text event goes between press and release. Null sends none, as for a key that types
    // nothing.
    if (text != nullptr) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // Copies at most one byte less than the array holds. The event was zeroed, so longer text
        // is cut and still ends in a zero.
        std::strncpy(e.text.text, text, sizeof(e.text.text) - 1);
        SDL_PushEvent(&e);
    }
    PushSelfTestKeyEvent(sym, scancode, false);
}
#endif
