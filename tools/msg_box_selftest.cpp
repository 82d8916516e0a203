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

#include "foundation/com/framework.h"
#include "graphics/display/display_system.h"
#include "platform/host/message_queue.h"
#include "platform/host/window.h"
#include "tools/shown_msg_box.h"
#include "tools/window_selftest.h"
#include "windows/core/win_mgr.h"
#include "windows/controls/win_msg_box.h"

namespace {

std::string gScreenshot;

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
            cKXWinMgr* mgr = SelfTestWindowManager();
            if (plat::IsHeadless() || mgr->GetRootWindow() == nullptr)
                return End("the window system did not start", 1);
            // The modal loop runs the frames that follow, this call included.
            const int32_t result = mgr->MessageBox("Convert another building?", "Travonel", kKXMsgBoxYesNo,
                                                    false, 0);
            std::printf("result: 0x%08X\n", static_cast<uint32_t>(result));
            return End(mShown ? nullptr : "the box was never seen", mShown && result == kKXMsgBoxNo ? 0 : 1);
        }
        if (mFrames == kShotFrame) {
            cKXWin* box = FindShownMessageBox(SelfTestWindowManager());
            if (box == nullptr)
                return End("no message box over the display", 1);
            cKXRect area;
            box->GetScreenArea(&area);
            std::printf("box: %d %d %d %d\n", area.left, area.top, area.right, area.bottom);
            std::fflush(stdout);
            if (!SelfTestDisplay()->GetGraphicsSystemObject().SaveScreenshot(gScreenshot))
                return End("the screenshot could not be saved", 1);
            mShown = true;
        } else if (mFrames == kKeyFrame) {
            PushSelfTestKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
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

    static bool End(const char* why, int code) { return EndWindowSelfTest("msg_box_selftest", why, code); }
    int mFrames = 0;
    bool mShown = false;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: msg_box_selftest <screenshot.bmp> [framework options]\n");
        return 2;
    }
    gScreenshot = argv[1];
    return RunWindowSelfTest("msg_box_selftest.exe", new cTicker(), argc, argv, 2);
}
