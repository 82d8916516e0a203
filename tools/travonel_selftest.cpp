// travonel_selftest: the converter program itself, with a driver that acts
// as its user through the real host. Once the converter dialog is on the
// display it reports the time from the program's start to the first frame
// that showed the dialog, closes the start-up notice with a real mouse
// click, saves the display and ends the dialog with a real Escape key; the
// program then ends as it does for a person (0 when the dialog ended).
//
//   travonel_selftest <screenshot.bmp> [program options]
//   travonel_selftest -box <button word> <caption> <text>... [-- program options]
//
// Prints "dialog: left top right bottom" (the dialog's screen area), "first
// dialog frame: N ms" and whether the notice showed before the click and at
// the screenshot, for the tests and benchmarks that run it under a virtual
// X server with TRAVONEL_REGISTRY naming the sample's registry file.
//
// With -box, once the notice is closed, the program's message box shows
// each text in turn under the caption, with that button word, over the
// dialog; "box N: left top right bottom" is printed when box N (from 0) is
// on the display and "answer N: 0x..." when it was closed (by the test's
// input); the program ends with 0 after the last.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/converter_app.h"
#include "app/converter_controller.h"
#include "app/converter_director.h"
#include "app/timed_popup.h"
#include "foundation/files/command_line.h"
#include "foundation/com/framework.h"
#include "graphics/display/display_system.h"
#include "platform/host/message_queue.h"
#include "platform/host/window.h"
#include "tools/shown_msg_box.h"
#include "windows/core/win.h"
#include "windows/core/win_mgr.h"

#ifdef TRAVONEL_HAVE_SDL2
#include <SDL.h>
#endif

namespace {

const std::chrono::steady_clock::time_point gStart = std::chrono::steady_clock::now();
std::string gScreenshot;

// The boxes of -box: their button word, caption and texts.
struct BoxRequest {
    uint32_t buttons = 0;
    std::string caption;
    std::vector<std::string> texts;
};
BoxRequest gBoxes;

cKXWin* FindDialog()
{
    cKXWinMgr* manager = KXGetWinMgr();
    cKXWin* root = manager != nullptr ? manager->GetRootWindow() : nullptr;
    return root != nullptr ? root->FindDescendant(kConverterDialogID) : nullptr;
}

// Whether the start-up notice shows over the dialog.
bool NoticeShown(cKXWin* dialog)
{
    if (dialog == nullptr)
        return false;
    for (cKXWin* child : dialog->GetChildren()) {
        if (dynamic_cast<cSupportNoticePopup*>(child) != nullptr && child->IsVisible())
            return true;
    }
    return false;
}

class cDriver : public cKXSystem {
public:
    cDriver() : cKXSystem(KXSID{0x7E5D0031}, 0) {}

    bool OnTick(uint32_t) override
    {
        ++mFrames;
        // The driver's frame counting must not wait for input.
        plat::WakeMessageLoop();
#ifdef TRAVONEL_HAVE_SDL2
        if (mFrames == 1 && plat::IsHeadless())
            return End("the program runs without a window", 1);
        if (mDialogFrame == 0) {
            if (FindDialog() != nullptr)
                mDialogFrame = mFrames;
            else if (mFrames == kLastFrame)
                return End("the converter dialog never came", 1);
            return true;
        }
        const int since = mFrames - mDialogFrame;
        if (!gBoxes.texts.empty() && since > kClickFrame)
            return ShowBoxes();
        if (since == 1) {
            // The frame of the last tick, the first with the dialog, is on
            // the display now.
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                  gStart);
            cKXRect area;
            FindDialog()->GetScreenArea(&area);
            std::printf("dialog: %d %d %d %d\nfirst dialog frame: %lld ms\n", area.left, area.top, area.right,
                        area.bottom, static_cast<long long>(ms.count()));
            std::fflush(stdout);
        } else if (since == kClickFrame) {
            std::printf("notice before the click: %d\n", NoticeShown(FindDialog()) ? 1 : 0);
            // On the frame window beside the dialog: only the notice sees it.
            Push(SDL_MOUSEBUTTONDOWN);
            Push(SDL_MOUSEBUTTONUP);
        } else if (since == kShotFrame) {
            std::printf("notice at the screenshot: %d\n", NoticeShown(FindDialog()) ? 1 : 0);
            std::fflush(stdout);
            auto* display = dynamic_cast<cKXDisplaySystemW95*>(KXGetDisplaySystem());
            if (display == nullptr || !display->GetGraphicsSystemObject().SaveScreenshot(gScreenshot))
                return End("the screenshot could not be saved", 1);
        } else if (since == kKeyFrame) {
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
            e.key.keysym.sym = SDLK_ESCAPE;
            SDL_PushEvent(&e);
            e.type = SDL_KEYUP;
            SDL_PushEvent(&e);
        } else if (since == kLastFrame) {
            return End("the dialog did not end", 1);
        }
        return true;
#else
        return End("built without SDL2", 1);
#endif
    }

private:
    static constexpr int kClickFrame = 5;
    static constexpr int kBoxShownFrames = 3;
    static constexpr int kShotFrame = 30;
    static constexpr int kKeyFrame = 35;
    static constexpr int kLastFrame = 3000;

#ifdef TRAVONEL_HAVE_SDL2
    static void Push(uint32_t type)
    {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = 20;
        e.button.y = 20;
        if (SDL_Window* window = SDL_GetMouseFocus())
            e.button.windowID = SDL_GetWindowID(window);
        else if (SDL_Window* keyboard = SDL_GetKeyboardFocus())
            e.button.windowID = SDL_GetWindowID(keyboard);
        SDL_PushEvent(&e);
    }
#endif

#ifdef TRAVONEL_HAVE_SDL2
    // The boxes one after another once the notice is gone; the box's modal
    // loop runs the ticks that follow, which report it once it is drawn.
    bool ShowBoxes()
    {
        if (mBoxFrame != 0) {
            if (mFrames == mBoxFrame + kBoxShownFrames) {
                cKXWin* box = FindShownMessageBox(KXGetWinMgr());
                if (box == nullptr)
                    return End("no message box over the display", 1);
                cKXRect area;
                box->GetScreenArea(&area);
                std::printf("box %zu: %d %d %d %d\n", mBox, area.left, area.top, area.right, area.bottom);
                std::fflush(stdout);
            }
            return true;
        }
        if (NoticeShown(FindDialog())) {
            if (mFrames - mDialogFrame == kLastFrame)
                return End("the notice did not close", 1);
            return true;
        }
        for (; mBox < gBoxes.texts.size(); ++mBox) {
            mBoxFrame = mFrames;
            const int32_t answer = KXGetWinMgr()->MessageBox(gBoxes.texts[mBox].c_str(), gBoxes.caption.c_str(),
                                                              gBoxes.buttons, true, 0);
            std::printf("answer %zu: 0x%08X\n", mBox, static_cast<uint32_t>(answer));
            std::fflush(stdout);
        }
        return End(nullptr, 0);
    }
#endif

    bool End(const char* why, int code)
    {
        if (why != nullptr)
            std::fprintf(stderr, "travonel_selftest: %s\n", why);
        KXGetFrameWork()->Quit(code);
        return true;
    }
    int mFrames = 0;
    int mDialogFrame = 0;
    int mBoxFrame = 0;
    size_t mBox = 0;
};

// The program's application with the driver among its systems.
class cDrivenConverterApp : public cConverterApp {
public:
    void AddSystems() override
    {
        cConverterApp::AddSystems();
        mDriver = new cDriver();
        AddSystem(mDriver);
    }
    bool PostFrameWorkStart() override
    {
        const bool result = cConverterApp::PostFrameWorkStart();
        KXGetFrameWork()->AddTickSystem(mDriver);
        return result;
    }

private:
    cDriver* mDriver = nullptr;
};

cKXApp* CreateDrivenApp()
{
    return new cDrivenConverterApp();
}

void ReleaseDrivenApp(cKXSystem* app)
{
    delete app;
}

}  // namespace

cKXCOMDirector* GetAppCOMDirector()
{
    return GetConverterCOMDirector();
}

extern "C" cKXCOMDirector* KXDllGetKXCOMDirector()
{
    return GetAppCOMDirector();
}

int main(int argc, char** argv)
{
    int options = 2;
    if (argc >= 5 && std::strcmp(argv[1], "-box") == 0) {
        gBoxes.buttons = static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 0));
        gBoxes.caption = argv[3];
        for (options = 4; options < argc && std::strcmp(argv[options], "--") != 0; ++options)
            gBoxes.texts.emplace_back(argv[options]);
        if (options < argc)
            ++options;
    } else if (argc < 2) {
        std::fprintf(stderr,
                     "usage: travonel_selftest <screenshot.bmp> [program options]\n"
                     "       travonel_selftest -box <button word> <caption> <text>... [-- program options]\n");
        return 2;
    } else {
        gScreenshot = argv[1];
    }
    std::string commandLine;
    for (int i = options; i < argc; ++i)
        commandLine += (commandLine.empty() ? "" : " ") + std::string(argv[i]);
    RegisterConverterApp();
    gKXAppFactory = &CreateDrivenApp;
    gKXAppReleaseCallback = &ReleaseDrivenApp;
    return KXFrameWorkMain(cWQCommandLine(commandLine.c_str()), false);
}
