// text_field_selftest: the whole path from the host's keyboard to a text
// field. Opens the display through the framework with the window manager
// and the style service, focuses a text field, feeds SDL real key and text
// events ("Hix", Backspace, "!" and Enter), then prints the field's text and
// ends with 0 when it reads "Hi!" and Enter reached the field's owner.
//
//   text_field_selftest [framework options]
//
// Run under a virtual X server by test_windows_text_field_program.

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/app.h"
#include "foundation/com_director.h"
#include "foundation/framework.h"
#include "foundation/message_server.h"
#include "graphics/display_system.h"
#include "graphics/font_manager.h"
#include "graphics/graphics_director.h"
#include "platform/host/message_queue.h"
#include "platform/host/window.h"
#include "windows/win_mgr.h"
#include "windows/win_style.h"
#include "windows/win_text_field.h"

#ifdef TRAVONEL_HAVE_SDL2
#include <SDL.h>
#endif

namespace {

class cDirector : public cKXCOMDirector {
public:
    uint32_t GetDirectorID() override { return 0x7E5D0011; }
};

// The field's owner: counts the Enter notices.
class cOwner : public cKXWin {
public:
    bool OnNotify(uint32_t code, uintptr_t) override
    {
        if (code == kKXWinNotifyTextEnter)
            ++mEnters;
        return true;
    }
    int mEnters = 0;
};

cKXWinMgr* gMgr = nullptr;

#ifdef TRAVONEL_HAVE_SDL2
void PushKey(SDL_Keycode sym, SDL_Scancode scancode, const char* text)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = sym;
    SDL_PushEvent(&e);
    if (text != nullptr) {
        e = SDL_Event{};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, text, sizeof(e.text.text) - 1);
        SDL_PushEvent(&e);
    }
    e = SDL_Event{};
    e.type = SDL_KEYUP;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = sym;
    SDL_PushEvent(&e);
}
#endif

class cTicker : public cKXSystem {
public:
    cTicker() : cKXSystem(KXSID{0x7E5D0012}, 0) {}
    bool OnTick(uint32_t) override
    {
        ++mFrames;
        plat::WakeMessageLoop();
#ifdef TRAVONEL_HAVE_SDL2
        if (mFrames == 1) {
            cKXWin* root = gMgr->GetRootWindow();
            if (plat::IsHeadless() || root == nullptr)
                return End("the window system did not start", 1);
            mOwner = new cOwner();
            mOwner->SetAreaRect({0, 0, 800, 600});
            root->AddChild(mOwner);
            mField = new cKXWinTextField(true);
            mOwner->AddChild(mField);
            mField->SetArea(100, 100, 400, 124);
            gMgr->SetFocus(mField);
        } else if (mFrames == 5) {
            PushKey(SDLK_h, SDL_SCANCODE_H, "H");
            PushKey(SDLK_i, SDL_SCANCODE_I, "i");
            PushKey(SDLK_x, SDL_SCANCODE_X, "x");
            PushKey(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, nullptr);
            PushKey(SDLK_1, SDL_SCANCODE_1, "!");
            PushKey(SDLK_RETURN, SDL_SCANCODE_RETURN, nullptr);
        } else if (mFrames == 60) {
            std::printf("text: %s\n", mField->Text().c_str());
            std::printf("enter: %d\n", mOwner->mEnters);
            return End(nullptr, mField->Text() == "Hi!" && mOwner->mEnters == 1 ? 0 : 1);
        }
        return true;
#else
        return End("built without SDL2", 1);
#endif
    }

private:
    bool End(const char* why, int code)
    {
        if (why != nullptr)
            std::fprintf(stderr, "text_field_selftest: %s\n", why);
        KXGetFrameWork()->Quit(code);
        return true;
    }
    int mFrames = 0;
    cOwner* mOwner = nullptr;
    cKXWinTextField* mField = nullptr;
};

class cSelfTestApp : public cKXApp {
public:
    cSelfTestApp() : cKXApp("text_field_selftest.exe") {}

    void AddCOMDirectors() override { GetAppCOMDirector()->AddDirector(GetGraphicsDirector()); }

    void AddSystems() override
    {
        AddSystem(new cKXMessageServer());
        AddSystem(new cKXFontManager());
        cKXDisplaySystemW95* display = new cKXDisplaySystemW95();
        display->SetRequestedMode({800, 600, 16, {}});
        display->SetWindowed(true);
        gMgr = new cKXWinMgr();
        display->AddDisplayHook(gMgr);
        AddSystem(display);
        AddSystem(gMgr);
        AddSystem(new cKXWinStyle());
        mTicker = new cTicker();
        AddSystem(mTicker);
    }

    bool PostFrameWorkStart() override
    {
        KXGetFrameWork()->AddTickSystem(mTicker);
        return true;
    }

    cTicker* mTicker = nullptr;
};

cKXApp* CreateApp()
{
    return new cSelfTestApp();
}

void ReleaseApp(cKXSystem* app)
{
    delete app;
}

}  // namespace

cKXCOMDirector* GetAppCOMDirector()
{
    static cDirector director;
    return &director;
}

extern "C" cKXCOMDirector* KXDllGetKXCOMDirector()
{
    return GetAppCOMDirector();
}

int main(int argc, char** argv)
{
    std::string commandLine;
    for (int i = 1; i < argc; ++i)
        commandLine += (commandLine.empty() ? "" : " ") + std::string(argv[i]);
    gKXAppFactory = &CreateApp;
    gKXAppReleaseCallback = &ReleaseApp;
    return KXFrameWorkMain(cWQCommandLine(commandLine.c_str()), false);
}
