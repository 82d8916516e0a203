// window_demo: the window system on the program's display. A root window
// holds two panes; the left one a raised bevel panel, the right one a filled
// polygon window. Both controls hand their clicks to their pane, which
// stamps where it was clicked.
//
//   window_demo [framework options] [--windowed] [--selftest FILE]
//
// --selftest clicks the panel and the polygon through the window system's
// own event queue, checks that each click reached the pane under it in that
// pane's coordinates, that the display buffer holds the controls' pixels and
// that the window shows the display buffer, saves the screenshot and ends
// with 0 when all went well.

#include <cstdio>
#include <string>
#include <vector>

#include "foundation/com/app.h"
#include "foundation/com/com_director.h"
#include "foundation/com/framework.h"
#include "foundation/runtime/message_server.h"
#include "foundation/files/url_registry.h"
#include "graphics/display/display_system.h"
#include "graphics/display/graphics_director.h"
#include "platform/host/message_queue.h"
#include "platform/host/window.h"
#include "tools/tool_app.h"
#include "windows/controls/win_bevel.h"
#include "windows/core/win_mgr.h"
#include "windows/controls/win_poly.h"
#include "windows/core/win_style.h"

#ifdef TRAVONEL_HAVE_SDL2
#include <SDL.h>

#include "platform/host/sdl_host.h"
#endif

namespace {

// main fills these before RunToolApp starts, and AddSystems and the ticker read them afterwards.
// An empty screenshot path means that no picture is saved.
struct Options {
    std::string screenshot;
    bool selfTest = false;
    bool windowed = false;
};
Options gOptions;

// A pane: fills itself and keeps the points where the left button went down.
class cDemoPane : public cKXWin {
public:
    // Repaints the background and then each recorded click, so a stamp survives later redraws.
    // Clicks are kept relative to the pane, so the draw rectangle's corner is added to each one.
    // Without a buffer or a lock nothing is drawn and the answer is false.
    bool Draw() override
    {
        cKXBuffer* buffer = GetDrawBuffer();
        if (buffer == nullptr || !buffer->Lock(kKXLockColorFill))
            return false;
        uint8_t r, g, b;
        GetBackColor(&r, &g, &b);
        buffer->FillRect(RGBToNative(r, g, b), &GetDrawRectRef(), nullptr);
        const uint32_t stamp = RGBToNative(255, 220, 0);
        for (const auto& [x, y] : mClicks) {
            // A 7 by 7 square centred on the click: in the left pane at 0,0 a click at 200,150
            // fills x 197 to 203 and y 147 to 153. The right and bottom sides, 204 and 154, lie
            // just outside.
            cKXRect box{GetDrawRectRef().left + x - 3, GetDrawRectRef().top + y - 3, 0, 0};
            box.right = box.left + 7;
            box.bottom = box.top + 7;
            buffer->FillRect(stamp, &box, &GetDrawRectRef());
        }
        buffer->Unlock(kKXLockColorFill);
        return true;
    }
    // Also reached by clicks on a bevel panel in this pane, whose DoMessage first adds the panel's
    // corner. The point is therefore relative to the pane in either case.
    bool OnLeftButtonDown(int32_t x, int32_t y, uint32_t) override
    {
        mClicks.push_back({x, y});
        return true;
    }
    // In order of arrival, repeats included. The self-test compares the whole list, so an
    // additional click fails it just as a missing one does.
    std::vector<std::pair<int32_t, int32_t>> mClicks;
};

struct cScene {
    cDemoPane* left = nullptr;
    cDemoPane* right = nullptr;
    cKXWinBevel* bevel = nullptr;
    cKXWinPoly* poly = nullptr;
};
// The pointers stay null until BuildScene runs on the first frame, so nothing may read them
// earlier.
cScene gScene;
cKXWinMgr* gWinMgr = nullptr;
cKXDisplaySystemW95* gDisplay = nullptr;

// Panel and polygon in screen coordinates, and the clicks the test makes.
constexpr cKXRect kBevelArea{100, 100, 400, 300};
// The left pane starts at 0,0, so the panel's screen numbers serve as pane numbers too. This pane
// starts at x 400, which has to be subtracted for anything inside it.
constexpr cKXRect kRightPane{400, 0, 800, 600};
constexpr cKXRect kPolyArea{450, 100, 650, 300};
constexpr int32_t kBevelClickX = 200, kBevelClickY = 150;
// In the polygon's own area this is 100,150. At that height the triangle reaches from about x 25
// to x 174, so the click lands inside it, and so does the pixel 40 further right that CheckPixels
// reads.
constexpr int32_t kPolyClickX = 550, kPolyClickY = 250;

// Runs once, on the first tick, and needs the window manager to have a root window by then. Each
// area is given in the coordinates of the window it is added to.
void BuildScene()
{
    cKXWin* root = gWinMgr->GetRootWindow();
    gScene.left = new cDemoPane();
    gScene.left->SetAreaRect({0, 0, 400, 600});
    gScene.left->SetBackColor(40, 60, 90);
    root->AddChild(gScene.left);
    gScene.right = new cDemoPane();
    gScene.right->SetAreaRect(kRightPane);
    gScene.right->SetBackColor(90, 60, 40);
    root->AddChild(gScene.right);

    gScene.bevel = new cKXWinBevel();
    gScene.bevel->SetAreaRect(kBevelArea);
    gScene.bevel->SetBackColor(128, 128, 128);
    gScene.bevel->SetEdgeFlags(kKXBevelRaised);
    gScene.left->AddChild(gScene.bevel);

    gScene.poly = new cKXWinPoly();
    // From screen to pane coordinates: 450 - 400 = 50 and 650 - 400 = 250, so the area is 50,100
    // to 250,300. The vertical values stay as they are because the pane's top is 0.
    gScene.poly->SetAreaRect({kPolyArea.left - kRightPane.left, kPolyArea.top, kPolyArea.right - kRightPane.left,
                              kPolyArea.bottom});
    gScene.poly->SetStyle(kKXPolyFill | kKXPolyEdgeTwoTone);
    gScene.poly->SetColor(0, 0, 0, 200);
    // Points count from the polygon's own corner. The area is 200 by 200, so 199 is its last
    // column and row.
    const cKXPolyPoint triangle[] = {{100, 0}, {199, 199}, {0, 199}};
    gScene.poly->SetPoints(3, triangle);
    gScene.right->AddChild(gScene.poly);
}

// The flag is only ever cleared here, so a later check that passes cannot hide an earlier failure.
// The condition is handed back so that a caller can skip steps that depend on it.
bool Expect(bool condition, const char* what, bool& ok)
{
    if (!condition) {
        std::fprintf(stderr, "window_demo: self-test failed: %s\n", what);
        ok = false;
    }
    return condition;
}

class cDemoTicker : public cKXSystem {
public:
    cDemoTicker() : cKXSystem(KXSID{0x7E5D0012}, 0) {}
    // The counter goes up first, so the first tick is frame 1. The scene is built before SelfTest
    // runs on that same frame.
    bool OnTick(uint32_t) override
    {
        ++mFrames;
        if (mFrames == 1)
            BuildScene();
        if (gOptions.selfTest) {
            // Counting frames is work that does not show: the loop must not
            // wait for input after an unchanged frame meanwhile.
            plat::WakeMessageLoop();
            SelfTest();
        }
        return true;
    }

private:
    void Finish(int code)
    {
        // The picture is saved for failed runs as well. A picture that cannot be saved turns a
        // passing code 0 into 1.
        if (!gOptions.screenshot.empty() && gDisplay != nullptr &&
            !gDisplay->GetGraphicsSystemObject().SaveScreenshot(gOptions.screenshot)) {
            std::fprintf(stderr, "window_demo: the screenshot could not be saved\n");
            code = 1;
        }
        KXGetFrameWork()->Quit(code);
    }

#ifdef TRAVONEL_HAVE_SDL2
    // Queues a move, a press and a release at one point in window coordinates. SDL copies each
    // event as it is pushed, so the same variable can be reused.
    static void Click(int32_t x, int32_t y)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
        // SDL_Event is a union: without the reset, bytes of the motion event would remain in the
        // button event.
        e = SDL_Event{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
        // Button and position carry over from the press; only the type differs.
        e.type = SDL_MOUSEBUTTONUP;
        SDL_PushEvent(&e);
    }

    // The controls' own pixels in the display buffer.
    static void CheckPixels(cKXBuffer& buffer, bool& ok)
    {
        cKXWinStyle* style = KXGetWinStyle();
        Expect(style != nullptr, "no style service", ok);
        if (style == nullptr)
            return;
        // The panel is raised, so left and top must be light, right and bottom dark, as
        // SetEdgeFlags sets them.
        const uint32_t light = style->GetColorNative(kKXBevelStyleLight);
        const uint32_t dark = style->GetColorNative(kKXBevelStyleDark);
        Expect(buffer.GetPixel(kBevelArea.left, kBevelArea.top + 50) == light, "the panel's left edge", ok);
        Expect(buffer.GetPixel(kBevelArea.left + 50, kBevelArea.top) == light, "the panel's top edge", ok);
        // The right side is exclusive: an area ending at 400 has its last column at 399.
        Expect(buffer.GetPixel(kBevelArea.right - 1, kBevelArea.top + 50) == dark, "the panel's right edge", ok);
        Expect(buffer.GetPixel(kBevelArea.left + 50, kBevelArea.bottom - 1) == dark, "the panel's bottom edge", ok);
        Expect(buffer.GetPixel(kBevelArea.left + 150, kBevelArea.top + 20) == buffer.RGBToPixel(128, 128, 128),
               "the panel's fill", ok);
        Expect(buffer.GetPixel(kPolyClickX + 40, kPolyClickY) == buffer.RGBToPixel(0, 0, 200), "the polygon's fill",
               ok);
        // Outside the triangle the pane shows through.
        Expect(buffer.GetPixel(kPolyArea.left + 10, kPolyArea.top + 10) == buffer.RGBToPixel(90, 60, 40),
               "the pane beside the polygon", ok);
    }

    // A small state machine over the frame counter: frame 1 checks the preconditions, frame 5
    // sends the clicks, frame 30 asks for a snapshot, and from frame 31 on the results are checked
    // once the snapshot is there. The gaps leave frames for the clicks to be handled and the panes
    // to be drawn.
    void SelfTest()
    {
        constexpr int kInputFrame = 5;
        constexpr int kCheckFrame = 30;
        constexpr int kLastFrame = 600;
        cKXMainWindowW95* mainWindow = gDisplay != nullptr ? gDisplay->GetMainWindow() : nullptr;
        if (mFrames == 1) {
            bool ok = true;
            Expect(!plat::IsHeadless(), "the window system did not start", ok);
            Expect(mainWindow != nullptr, "no main window", ok);
            Expect(gWinMgr != nullptr && gWinMgr->GetRootWindow() != nullptr, "no root window", ok);
            if (!ok)
                Finish(1);
            return;
        }
        if (mFrames == kInputFrame) {
            Click(kBevelClickX, kBevelClickY);
            Click(kPolyClickX, kPolyClickY);
            return;
        }
        if (mFrames == kCheckFrame)
            plat::host::RequestWindowSnapshot(mainWindow->GetHandle());
        // Frame 30 only requests the snapshot, so the first attempt to read it comes on frame 31.
        if (mFrames <= kCheckFrame)
            return;
        std::vector<uint32_t> shown;
        int w = 0, h = 0;
        const bool haveSnapshot = plat::host::GetWindowSnapshot(mainWindow->GetHandle(), shown, w, h);
        // A snapshot that is not ready is tried again each frame up to 599. On frame 600 the test
        // goes on without it, so the wait ends with a reported failure instead of running forever.
        if (!haveSnapshot && mFrames < kLastFrame)
            return;
        bool ok = true;
        using Clicks = std::vector<std::pair<int32_t, int32_t>>;
        // Each control hands its click to its pane, in the pane's coordinates.
        Expect(gScene.left->mClicks == Clicks{{kBevelClickX, kBevelClickY}}, "the panel's click", ok);
        // The click at 550,250 must arrive as 150,250, since the pane begins at x 400.
        Expect(gScene.right->mClicks == Clicks{{kPolyClickX - kRightPane.left, kPolyClickY - kRightPane.top}},
               "the polygon's click", ok);
        cKXBuffer& buffer = gDisplay->GetGraphicsSystemObject();
        if (Expect(buffer.Lock(kKXLockPixels), "the display buffer cannot be read", ok)) {
            CheckPixels(buffer, ok);
            // The order matters: the size is looked at only when there is a snapshot, and the loop
            // below indexes with a fixed row length of 800, which holds only after the size check.
            if (Expect(haveSnapshot, "the window's picture could not be read", ok) &&
                Expect(w == 800 && h == 600, "the window is not 800 by 600", ok)) {
                // What the window shows is the display buffer, colour for colour.
                int wrong = 0;
                // Samples each third row and fifth column, 200 by 160 points, which is 32,000
                // comparisons instead of 480,000.
                for (int32_t y = 0; y < 600; y += 3) {
                    for (int32_t x = 0; x < 800; x += 5) {
                        uint8_t r, g, b;
                        buffer.PixelToRGB(static_cast<uint16_t>(buffer.GetPixel(x, y)), &r, &g, &b);
                        // The snapshot holds 32-bit pixels with full alpha on top, so the 16-bit
                        // buffer pixel is widened to the same layout before comparing.
                        if (shown[static_cast<size_t>(y) * 800 + x] != (0xFF000000u | r << 16 | g << 8 | b))
                            ++wrong;
                    }
                }
                Expect(wrong == 0, "the window does not show the display buffer", ok);
            }
            buffer.Unlock(kKXLockPixels);
        }
        Finish(ok ? 0 : 1);
    }
#else
    // Called on the first frame, so a run with --selftest ends at once with code 1.
    void SelfTest()
    {
        std::fprintf(stderr, "window_demo: built without SDL2, no self-test\n");
        Finish(1);
    }
#endif

    int mFrames = 0;
};

class cDemoApp : public cKXApp {
public:
    cDemoApp() : cKXApp("window_demo.exe") {}

    void AddCOMDirectors() override { GetAppCOMDirector()->AddDirector(GetGraphicsDirector()); }

    void AddSystems() override
    {
        AddSystem(new cKXMessageServer());
        AddSystem(new cKXWinStyle());
        gDisplay = new cKXDisplaySystemW95();
        // The scene's areas and the self-test's size check and row length all rely on 800 by 600,
        // and its pixel comparison on 16-bit pixels.
        gDisplay->SetRequestedMode({800, 600, 16, {}});
        gDisplay->SetWindowed(gOptions.windowed);
        gWinMgr = new cKXWinMgr();
        // The manager has to exist before the display can take it as a hook, hence its creation
        // ahead of both AddSystem calls.
        gDisplay->AddDisplayHook(gWinMgr);
        AddSystem(gDisplay);
        AddSystem(gWinMgr);
        mTicker = new cDemoTicker();
        AddSystem(mTicker);
    }

    // Relies on AddSystems having created the ticker, whose ticks build the scene and drive the
    // self-test.
    bool PostFrameWorkStart() override
    {
        KXGetFrameWork()->AddTickSystem(mTicker);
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
        // A --selftest without a file after it does not match and goes on to the framework like
        // any other option.
        if (arg == "--selftest" && i + 1 < argc) {
            gOptions.screenshot = argv[++i];
            gOptions.selfTest = true;
        } else if (arg == "--windowed") {
            gOptions.windowed = true;
        } else {
            commandLine += (commandLine.empty() ? "" : " ") + arg;
        }
    }
    return RunToolApp([]() -> cKXApp* { return new cDemoApp(); }, commandLine);
}
