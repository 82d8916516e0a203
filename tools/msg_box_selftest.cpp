// msg_box_selftest: a framework message box in a real window. Opens the
// display through the framework with the window manager and the style
// service, asks a Yes/No question through the window manager's MessageBox,
// saves the display while the box is up, answers it with a real Escape key
// event of the host and ends with 0 when the box answered No.
//
//   msg_box_selftest <screenshot.bmp> [framework options]
//
// Prints "box: left top right bottom" (the box's screen area) and
// "result: 0x..." for the test that runs it under a virtual X server.

#include <cstdio>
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
#include "windows/win_msg_box.h"
#include "windows/win_style.h"

#ifdef TRAVONEL_HAVE_SDL2
#include <SDL.h>
#endif

namespace {

class cDirector : public cKXCOMDirector {
public:
    uint32_t GetDirectorID() override { return 0x7E5D0021; }
};

cKXWinMgr* gMgr = nullptr;
cKXDisplaySystemW95* gDisplay = nullptr;
std::string gScreenshot;

// The message box among the root's children, or null.
cKXWin* FindBox()
{
    cKXWin* root = gMgr != nullptr ? gMgr->GetRootWindow() : nullptr;
    if (root == nullptr)
        return nullptr;
    for (cKXWin* child : root->GetChildren()) {
        void* part = nullptr;
        if (child->QueryInterface(kKXIIDWinMsgBox, &part)) {
            child->Release();
            return child;
        }
    }
    return nullptr;
}

class cTicker : public cKXSystem {
public:
    cTicker() : cKXSystem(KXSID{0x7E5D0022}, 0) {}
    bool OnTick(uint32_t) override
    {
        ++mFrames;
        // Counting frames is work that does not show: no waiting for input.
        plat::WakeMessageLoop();
#ifdef TRAVONEL_HAVE_SDL2
        if (mFrames == 1) {
            if (plat::IsHeadless() || gMgr->GetRootWindow() == nullptr)
                return End("the window system did not start", 1);
            // The modal loop runs the frames that follow, this call included.
            const int32_t result = gMgr->MessageBox("Convert another building?", "Travonel", kKXMsgBoxYesNo,
                                                    false, 0);
            std::printf("result: 0x%08X\n", static_cast<uint32_t>(result));
            return End(mShown ? nullptr : "the box was never seen", mShown && result == kKXMsgBoxNo ? 0 : 1);
        }
        if (mFrames == kShotFrame) {
            cKXWin* box = FindBox();
            if (box == nullptr)
                return End("no message box over the display", 1);
            cKXRect area;
            box->GetScreenArea(&area);
            std::printf("box: %d %d %d %d\n", area.left, area.top, area.right, area.bottom);
            std::fflush(stdout);
            if (!gDisplay->GetGraphicsSystemObject().SaveScreenshot(gScreenshot))
                return End("the screenshot could not be saved", 1);
            mShown = true;
        } else if (mFrames == kKeyFrame) {
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
            e.key.keysym.sym = SDLK_ESCAPE;
            SDL_PushEvent(&e);
            e.type = SDL_KEYUP;
            SDL_PushEvent(&e);
        } else if (mFrames == kLastFrame) {
            return End("the box did not end", 1);
        }
        return true;
#else
        return End("built without SDL2", 1);
#endif
    }

private:
    static constexpr int kShotFrame = 20;
    static constexpr int kKeyFrame = 25;
    static constexpr int kLastFrame = 1200;

    bool End(const char* why, int code)
    {
        if (why != nullptr)
            std::fprintf(stderr, "msg_box_selftest: %s\n", why);
        KXGetFrameWork()->Quit(code);
        return true;
    }
    int mFrames = 0;
    bool mShown = false;
};

class cSelfTestApp : public cKXApp {
public:
    cSelfTestApp() : cKXApp("msg_box_selftest.exe") {}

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
    if (argc < 2) {
        std::fprintf(stderr, "usage: msg_box_selftest <screenshot.bmp> [framework options]\n");
        return 2;
    }
    gScreenshot = argv[1];
    std::string commandLine;
    for (int i = 2; i < argc; ++i)
        commandLine += (commandLine.empty() ? "" : " ") + std::string(argv[i]);
    gKXAppFactory = &CreateApp;
    gKXAppReleaseCallback = &ReleaseApp;
    return KXFrameWorkMain(cWQCommandLine(commandLine.c_str()), false);
}
