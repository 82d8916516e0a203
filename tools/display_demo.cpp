// display_demo: opens the program's display (800 by 600 by 16, full screen
// when the mode is offered) through the framework and draws into it with a
// small window manager of its own, so the display, the main window and the
// input can be checked by hand or under a virtual X server.
//
//   display_demo [framework options] [--windowed] [--screenshot FILE] [--frames N]
//                [--selftest FILE] [--animate]
//
// The picture: a colour ramp whose hue the typed keys change, a white frame
// round the screen, a title and the typed characters in a scalable font,
// a box that follows the mouse (the wheel resizes it) and stamps where the
// left button was pressed (the right button clears them). Escape quits.
// --windowed asks for a window instead of the full screen; --screenshot
// saves the display as a BMP file before quitting; --frames
// quits after that many frames; --animate moves the box on its own every
// frame and reports the frames shown when the program ends (for measuring). --selftest feeds the window system a
// scripted key, character, mouse move, click and wheel notch, checks that
// they arrive as window messages and that the window shows the display
// buffer and that an unchanged frame is not shown again, saves the
// screenshot and ends through SIGTERM (which must end it with 0) when all
// went well.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/com/app.h"
#include "foundation/com/com_director.h"
#include "foundation/com/com_library.h"
#include "foundation/com/framework.h"
#include "foundation/runtime/message_server.h"
#include "graphics/display/display_system.h"
#include "graphics/text/font.h"
#include "graphics/text/font_manager.h"
#include "graphics/display/graphics_director.h"
#include "graphics/display/main_window.h"
#include "platform/host/window.h"
#include "tools/tool_app.h"

#ifdef TRAVONEL_HAVE_SDL2
#include <SDL.h>

#include "platform/host/sdl_host.h"
#endif

namespace {

struct Options {
    std::string screenshot;
    int frames = 0;
    bool selfTest = false;
    bool windowed = false;
    bool animate = false;
};
Options gOptions;

// The window manager of the demo: draws the frame and keeps what the input
// told it.
class cDemoWinMgr : public cKXDisplayHook, public cKXInputTarget, public cKXRootWindow {
public:
    bool QueryInterface(KXIID iid, void** out) override
    {
        if (out == nullptr || iid != kKXIIDUnknown)
            return false;
        *out = static_cast<cKXInterface*>(static_cast<cKXDisplayHook*>(this));
        AddRef();
        return true;
    }
    uint32_t AddRef() override { return ++mRefCount; }
    uint32_t Release() override { return mRefCount > 0 ? --mRefCount : 0; }

    bool OnDisplayStart(cKXDisplayInterface* display, cKXBuffer* buffer) override
    {
        mDisplay = display;
        mBuffer = buffer;
        mMainWindow = display->GetMainWindow();
        if (mMainWindow != nullptr) {
            mMainWindow->AddRef();
            mMainWindow->SetInputTarget(this);
        }
        return true;
    }
    bool OnSurfacesRestored() override { return true; }
    bool OnDisplayPaint() override
    {
        // The box moves as the frame is painted: moved after it, the change
        // would wait for a frame that an idle loop never asks for.
        if (gOptions.animate)
            MoveBox(++mAnimationFrame);
        Draw();
        return true;
    }
    bool OnWindowedStart() override
    {
        if (mMainWindow != nullptr)
            mMainWindow->OnMoveOrSize();
        return true;
    }
    bool OnEnterFullScreen() override
    {
        if (mMainWindow != nullptr)
            mMainWindow->ApplyFullScreenStyle();
        return true;
    }
    bool OnLeaveFullScreen() override
    {
        if (mMainWindow != nullptr)
            mMainWindow->ApplyWindowedStyle();
        return true;
    }

    cKXRootWindow* GetRootWindow() override { return this; }
    bool RouteMouseMessage(const cKXMessage& m) override
    {
        mMessages.push_back(m);
        mMouseX = static_cast<int32_t>(m.param1);
        mMouseY = static_cast<int32_t>(m.param2);
        if (m.type == kKXWinMsgLeftButtonDown)
            mStamps.push_back({mMouseX, mMouseY});
        if (m.type == kKXWinMsgRightButtonDown)
            mStamps.clear();
        if (m.type == kKXWinMsgMouseWheel) {
            const int16_t amount = static_cast<int16_t>(m.param3 & 0xFFFF);
            mBoxSize = std::max(4, std::min(200, mBoxSize + amount / 30));
        }
        return true;
    }
    bool RouteKeyMessage(const cKXMessage& m) override
    {
        mMessages.push_back(m);
        if (m.type == kKXWinMsgKeyDown) {
            mHue = static_cast<uint8_t>(mHue + 23 * static_cast<uint8_t>(m.param1));
            if (m.param1 == 0x1B)
                KXGetFrameWork()->Quit(0);
        }
        if (m.type == kKXWinMsgChar && m.param1 >= 0x20) {
            mTyped.push_back(static_cast<uint8_t>(m.param1));
            if (mTyped.size() > 400)
                mTyped.erase(mTyped.begin());
        }
        return true;
    }
    bool PostMessageRecord(cKXMessageTarget*, const cKXMessage& m) override
    {
        mMessages.push_back(m);
        return true;
    }
    bool SetCapture(cKXMessageTarget*) override { return true; }
    bool InvalidateAll() override { return true; }
    bool SetArea(const cKXRect&) override { return true; }
    bool Update() override { return true; }

    // The box's place in frame n of --animate: back and forth across the screen.
    void MoveBox(int n)
    {
        const int32_t step = (n * 4) % 1200;
        mMouseX = 100 + (step < 600 ? step : 1200 - step);
        mMouseY = 300;
    }

    void Drop()
    {
        ReleaseFonts();
        if (mMainWindow != nullptr) {
            mMainWindow->SetInputTarget(nullptr);
            mMainWindow->Release();
            mMainWindow = nullptr;
        }
    }

    // The fonts go back before the font manager stops.
    void ReleaseFonts()
    {
        cKXFontManager* fonts = KXGetFontManager();
        for (cKXFont** font : {&mTitleFont, &mTextFont}) {
            if (*font != nullptr && fonts != nullptr)
                fonts->ReleaseFont(*font);
            *font = nullptr;
        }
    }

    std::vector<cKXMessage> mMessages;
    cKXDisplayInterface* mDisplay = nullptr;
    cKXBuffer* mBuffer = nullptr;
    cKXMainWindowW95* mMainWindow = nullptr;

private:
    uint32_t Colour(uint8_t r, uint8_t g, uint8_t b) { return mBuffer->RGBToPixel(r, g, b); }

    void FillRow(uint16_t* row, int32_t from, int32_t to, uint16_t value)
    {
        for (int32_t x = std::max(from, 0); x < to; ++x)
            row[x] = value;
    }

    void Box(uint8_t* bits, uint32_t pitch, int32_t w, int32_t h, int32_t left, int32_t top, int32_t size,
             uint16_t value)
    {
        for (int32_t y = std::max(top, 0); y < std::min(top + size, h); ++y)
            FillRow(reinterpret_cast<uint16_t*>(bits + static_cast<size_t>(y) * pitch), left, std::min(left + size, w),
                    value);
    }

    void Draw()
    {
        if (mBuffer == nullptr || !mBuffer->Lock(kKXLockPixels))
            return;
        uint8_t* bits = static_cast<uint8_t*>(mBuffer->GetBits());
        const uint32_t pitch = mBuffer->GetPitch();
        const int32_t w = static_cast<int32_t>(mBuffer->GetWidth());
        const int32_t h = static_cast<int32_t>(mBuffer->GetHeight());
        // A ramp: one colour a row, the hue turned by the keys.
        uint8_t r, g, b;
        for (int32_t y = 0; y < h; ++y) {
            mDisplay->HSVToRGB(static_cast<uint8_t>(mHue + y * 256 / std::max(h, 1)), 160, 200, &r, &g, &b);
            FillRow(reinterpret_cast<uint16_t*>(bits + static_cast<size_t>(y) * pitch), 0, w,
                    static_cast<uint16_t>(Colour(r, g, b)));
        }
        const uint16_t white = static_cast<uint16_t>(Colour(255, 255, 255));
        const uint16_t black = static_cast<uint16_t>(Colour(0, 0, 0));
        for (int32_t y = 0; y < h; ++y) {
            uint16_t* row = reinterpret_cast<uint16_t*>(bits + static_cast<size_t>(y) * pitch);
            if (y < 4 || y >= h - 4)
                FillRow(row, 0, w, white);
            FillRow(row, 0, 4, white);
            FillRow(row, w - 4, w, white);
        }
        const uint16_t stamp = static_cast<uint16_t>(Colour(255, 220, 0));
        for (const auto& [x, y] : mStamps)
            Box(bits, pitch, w, h, x - 5, y - 5, 11, stamp);
        Box(bits, pitch, w, h, mMouseX - mBoxSize / 2 - 2, mMouseY - mBoxSize / 2 - 2, mBoxSize + 4, black);
        Box(bits, pitch, w, h, mMouseX - mBoxSize / 2, mMouseY - mBoxSize / 2, mBoxSize, white);
        mBuffer->Unlock(kKXLockPixels);
        DrawText(white, black);
    }

    void DrawText(uint16_t white, uint16_t black)
    {
        cKXFontManager* fonts = KXGetFontManager();
        if (fonts == nullptr)
            return;
        if (mTitleFont == nullptr)
            mTitleFont = fonts->CreateFont(1, 28, 0x11, white);
        if (mTextFont == nullptr)
            mTextFont = fonts->CreateFont(1, 18, 0, black);
        static const char kTitle[] = "Travonel display: type, click, scroll; Escape quits";
        if (mTitleFont != nullptr)
            mTitleFont->DrawText(mBuffer, 16, 14, kTitle, sizeof kTitle - 1);
        if (mTextFont != nullptr && !mTyped.empty()) {
            const cKXRect area{16, 60, 784, 200};
            mTextFont->DrawWrapped(mBuffer, &area, reinterpret_cast<const char*>(mTyped.data()),
                                   static_cast<uint32_t>(mTyped.size()));
        }
    }

    uint32_t mRefCount = 0;
    uint8_t mHue = 0;
    int32_t mMouseX = 400;
    int32_t mMouseY = 300;
    int32_t mBoxSize = 40;
    int mAnimationFrame = 0;
    std::vector<std::pair<int32_t, int32_t>> mStamps;
    std::vector<uint8_t> mTyped;
    cKXFont* mTitleFont = nullptr;
    cKXFont* mTextFont = nullptr;
};

cDemoWinMgr gWinMgr;

bool Expect(bool condition, const char* what, bool& ok)
{
    if (!condition) {
        std::fprintf(stderr, "display_demo: self-test failed: %s\n", what);
        ok = false;
    }
    return condition;
}

bool HasMessage(uint32_t type, uintptr_t p1, uintptr_t p2, uintptr_t p3)
{
    for (const cKXMessage& m : gWinMgr.mMessages) {
        if (m.type == type && m.param1 == p1 && m.param2 == p2 && m.param3 == p3)
            return true;
    }
    return false;
}

// Counts frames, saves the screenshot, runs the self-test's script.
class cDemoTicker : public cKXSystem {
public:
    cDemoTicker() : cKXSystem(KXSID{0x7E5D0002}, 0) {}
    bool OnTick(uint32_t) override
    {
        ++mFrames;
        cKXDisplaySystemW95* display = static_cast<cKXDisplaySystemW95*>(gWinMgr.mDisplay);
        // Counting frames is work that does not show: the loop must not
        // wait for input after an unchanged frame meanwhile.
        if (gOptions.selfTest || gOptions.frames > 0)
            plat::WakeMessageLoop();
        if (gOptions.animate && mFrames == 1)
            mStart = std::chrono::steady_clock::now();
        if (gOptions.selfTest)
            SelfTest(display);
        else if (gOptions.frames > 0 && mFrames >= gOptions.frames)
            Finish(display, 0);
        return true;
    }

    // "N frames in S s", for --animate.
    void Report() const
    {
        if (!gOptions.animate || mFrames == 0)
            return;
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - mStart;
        std::printf("display_demo: %d frames in %.2f s\n", mFrames, spent.count());
    }

    int mExitCode = 0;

private:
    std::chrono::steady_clock::time_point mStart;
    // bySignal: a successful end goes through SIGTERM, which the window
    // system turns into the program's quit (ending with 0).
    void Finish(cKXDisplaySystemW95* display, int code, bool bySignal = false)
    {
        if (!gOptions.screenshot.empty() && display != nullptr) {
            if (!display->GetGraphicsSystemObject().SaveScreenshot(gOptions.screenshot)) {
                std::fprintf(stderr, "display_demo: the screenshot could not be saved\n");
                code = 1;
            }
        }
        mExitCode = code;
        if (code == 0 && bySignal)
            std::raise(SIGTERM);
        else
            KXGetFrameWork()->Quit(code);
    }

    void SelfTest(cKXDisplaySystemW95* display)
    {
#ifdef TRAVONEL_HAVE_SDL2
        constexpr int kInputFrame = 5;
        constexpr int kCheckFrame = 30;
        constexpr int kLastFrame = 600;
        if (mFrames == 1) {
            bool ok = true;
            Expect(!plat::IsHeadless(), "the window system did not start", ok);
            Expect(display != nullptr && display->GetMainWindow() != nullptr, "no main window", ok);
            if (!ok)
                Finish(display, 1);
            return;
        }
        if (mFrames == kInputFrame) {
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.keysym.scancode = SDL_SCANCODE_A;
            e.key.keysym.sym = SDLK_a;
            SDL_PushEvent(&e);
            e = SDL_Event{};
            e.type = SDL_TEXTINPUT;
            std::strcpy(e.text.text, "a");
            SDL_PushEvent(&e);
            e = SDL_Event{};
            e.type = SDL_KEYUP;
            e.key.keysym.scancode = SDL_SCANCODE_A;
            e.key.keysym.sym = SDLK_a;
            SDL_PushEvent(&e);
            e = SDL_Event{};
            e.type = SDL_MOUSEMOTION;
            e.motion.x = 100;
            e.motion.y = 120;
            SDL_PushEvent(&e);
            e = SDL_Event{};
            e.type = SDL_MOUSEBUTTONDOWN;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = 100;
            e.button.y = 120;
            SDL_PushEvent(&e);
            e.type = SDL_MOUSEBUTTONUP;
            SDL_PushEvent(&e);
            e = SDL_Event{};
            e.type = SDL_MOUSEWHEEL;
            e.wheel.y = 1;
            SDL_PushEvent(&e);
            return;
        }
        if (mFrames == kCheckFrame)
            plat::host::RequestWindowSnapshot(display->GetMainWindow()->GetHandle());
        if (mFrames <= kCheckFrame)
            return;
        if (mIdleFrom > 0) {
            // Nothing happened since: the same picture is not shown again.
            if (mFrames < mIdleFrom + 2)
                return;
            bool ok = true;
            Expect(plat::GetPrimaryGeneration() == mIdleGeneration, "an unchanged frame was shown again", ok);
            Finish(display, ok ? 0 : 1, true);
            return;
        }
        std::vector<uint32_t> shown;
        int w = 0, h = 0;
        const bool haveSnapshot = plat::host::GetWindowSnapshot(display->GetMainWindow()->GetHandle(), shown, w, h);
        if (!haveSnapshot && mFrames < kLastFrame)
            return;
        bool ok = true;
        Expect(HasMessage(kKXWinMsgKeyDown, 'A', 0, 0), "key down A", ok);
        Expect(HasMessage(kKXWinMsgKeyUp, 'A', 0x40000000, 0), "key up A", ok);
        Expect(HasMessage(kKXWinMsgChar, 'a', 0, 0), "character a", ok);
        Expect(HasMessage(kKXWinMsgMouseMove, 100, 120, 0), "mouse move to 100, 120", ok);
        Expect(HasMessage(kKXWinMsgLeftButtonDown, 100, 120, 0x10), "left button down", ok);
        Expect(HasMessage(kKXWinMsgLeftButtonUp, 100, 120, 0), "left button up", ok);
        Expect(HasMessage(kKXWinMsgMouseWheel, 100, 120, 300), "wheel notch", ok);
        if (Expect(haveSnapshot, "the window's picture could not be read", ok) &&
            Expect(w == 800 && h == 600, "the window is not 800 by 600", ok)) {
            // What the window shows is the display buffer, colour for colour.
            cKXBuffer& buffer = display->GetGraphicsSystemObject();
            if (buffer.Lock(kKXLockPixels)) {
                int wrong = 0;
                for (int32_t y = 0; y < 600; y += 7) {
                    for (int32_t x = 0; x < 800; x += 13) {
                        uint8_t r, g, b;
                        buffer.PixelToRGB(static_cast<uint16_t>(buffer.GetPixel(x, y)), &r, &g, &b);
                        const uint32_t expected = 0xFF000000u | r << 16 | g << 8 | b;
                        if (shown[static_cast<size_t>(y) * 800 + x] != expected)
                            ++wrong;
                    }
                }
                buffer.Unlock(kKXLockPixels);
                Expect(wrong == 0, "the window does not show the display buffer", ok);
            }
        }
        if (!ok) {
            Finish(display, 1);
            return;
        }
        mIdleFrom = mFrames;
        mIdleGeneration = plat::GetPrimaryGeneration();
#else
        std::fprintf(stderr, "display_demo: built without SDL2, no self-test\n");
        Finish(display, 1);
#endif
    }

    int mFrames = 0;
    int mIdleFrom = 0;
    uint32_t mIdleGeneration = 0;
};

class cDemoApp : public cKXApp {
public:
    cDemoApp() : cKXApp("display_demo.exe") {}

    void AddCOMDirectors() override { GetAppCOMDirector()->AddDirector(GetGraphicsDirector()); }

    void AddSystems() override
    {
        AddSystem(new cKXMessageServer());
        AddSystem(new cKXFontManager());
        cKXDisplaySystem* display = nullptr;
        void* p = nullptr;
        if (GetAppCOMDirector()->GetClassObject(kKXCLSIDDisplaySystemW95, kKXIIDUnknown, &p)) {
            // The base interface of a system is its cKXUnknown part.
            display = static_cast<cKXDisplaySystem*>(static_cast<cKXUnknown*>(static_cast<cKXInterface*>(p)));
        } else {
            display = new cKXDisplaySystemW95();
            display->AddRef();
        }
        display->SetRequestedMode({800, 600, 16, {}});
        display->SetWindowed(gOptions.windowed);
        display->AddDisplayHook(&gWinMgr);
        AddSystem(display);
        display->Release();
        mTicker = new cDemoTicker();
        AddSystem(mTicker);
    }

    bool PostFrameWorkStart() override
    {
        KXGetFrameWork()->AddTickSystem(mTicker);
        return true;
    }

    bool PreFrameWorkShutdown() override
    {
        mTicker->Report();
        gWinMgr.ReleaseFonts();
        return true;
    }

    cDemoTicker* mTicker = nullptr;
};

}  // namespace

int main(int argc, char** argv)
{
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--screenshot" || arg == "--selftest") && i + 1 < argc) {
            gOptions.screenshot = argv[++i];
            gOptions.selfTest = arg == "--selftest";
        } else if (arg == "--animate") {
            gOptions.animate = true;
        } else if (arg == "--windowed") {
            gOptions.windowed = true;
        } else if (arg == "--frames" && i + 1 < argc) {
            gOptions.frames = std::atoi(argv[++i]);
        } else {
            commandLine += (commandLine.empty() ? "" : " ") + arg;
        }
    }
    if (!gOptions.screenshot.empty() && gOptions.frames <= 0)
        gOptions.frames = 30;
    const int32_t code = RunToolApp([]() -> cKXApp* { return new cDemoApp(); }, commandLine);
    gWinMgr.Drop();
    return code;
}
