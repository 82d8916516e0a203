/*
 * Runs the display system on the simulated platform and checks what ends up on the visible screen,
 * in the window system and in the process-wide settings. A typical test starts the display through
 * the fixture, lets the window manager hook paint into the draw surface during ticks, and reads
 * pixels back from the primary. The hook also logs its notifications, which gives their order.
 * Other tests build a display object without starting it and call its operations directly or by
 * slot number, to pin down the layout of the interface tables. Machine properties and preferred
 * drivers have to be set before the start, which is when they are used.
 */
#include "graphics/display/display_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "foundation/com/framework_w95.h"
#include "graphics/buffers/buffer_w95.h"
#include "graphics/display/main_window.h"
#include "platform/host/message_box.h"
#include "platform/host/message_queue.h"
#include "platform/host/window.h"
#include "platform/surfaces/surfaces.h"
#include "tests/support/display_fixture.h"
#include "tests/support/table_slots.h"

using namespace travonel_test;

namespace {

constexpr uint16_t kRed565 = 0xF800;

class DisplaySystem : public cDisplayTest {
protected:
    // Gives 0 while there is no main window, so a test can ask at any time and compare with 0.
    plat::WindowHandle Handle()
    {
        cKXMainWindowW95* window = mDisplay->GetMainWindow();
        return window != nullptr ? window->GetHandle() : 0;
    }
    // Every paint fills the display buffer with the paint's number.
    void PaintCounts()
    {
        // The count is read when the paint runs and already includes that paint, so the first
        // frame shows 1. The number is used directly as a pixel value, and a pixel read from the
        // screen therefore tells which frame is up.
        mWinMgr.mPaint = [this](cKXBuffer& buffer) {
            cKXGraphicsSystemW95& gs = mDisplay->GetGraphicsSystemObject();
            const cKXRect whole = *buffer.GetRectPtr();
            gs.GetDrawSurface()->Fill(static_cast<uint32_t>(mWinMgr.mPaints), &whole);
        };
    }
};

TEST_F(DisplaySystem, OpensTheRequestedModeFullScreenAndTellsTheHooksInOrder)
{
    ASSERT_TRUE(Start());
    EXPECT_TRUE(mDisplay->IsFullScreen());
    uint32_t w = 0, h = 0, bits = 0;
    // Asked of the platform and not of the display system, so a mode that was only recorded and
    // never set would fail here.
    plat::GetCurrentDisplayMode(&w, &h, &bits);
    EXPECT_EQ(w, 800u);
    EXPECT_EQ(h, 600u);
    EXPECT_EQ(bits, 16u);
    const plat::WindowHandle handle = Handle();
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(plat::GetExclusiveWindow(), handle);
    EXPECT_EQ(mDisplay->GetWindow(), handle);
    // The full screen window is a bare popup; a caption or frame bit would make the comparison
    // fail.
    EXPECT_EQ(static_cast<uint32_t>(plat::GetWindowLongPtr(handle, plat::kGwlStyle)), plat::kWsPopup | plat::kWsVisible);

    cKXFrameWorkWin32* win32 = nullptr;
    // A successful query hands out a reference, which the Release below gives back.
    ASSERT_TRUE(KXQuery(KXGetFrameWork(), kKXIIDFrameWorkW95, &win32));
    EXPECT_EQ(win32->GetMainWindow(), handle);
    win32->Release();

    cKXGraphicsSystemW95& gs = mDisplay->GetGraphicsSystemObject();
    EXPECT_TRUE(gs.IsOpen());
    EXPECT_TRUE(gs.IsFlipping());
    EXPECT_EQ(gs.GetWidth(), 800u);
    EXPECT_EQ(gs.GetHeight(), 600u);
    cKXPixelFormat format;
    mDisplay->GetPixelFormat(&format);
    EXPECT_EQ(format.code, kKXPixelFormat565);
    EXPECT_FALSE(mDisplay->IsPalettized());
    // The whole log is compared, so an extra notification or a swapped order fails too.
    EXPECT_EQ(mWinMgr.mLog, (std::vector<std::string>{"OnDisplayStart", "OnEnterFullScreen"}));
    EXPECT_EQ(mWinMgr.mMainWindow, mDisplay->GetMainWindow());
    EXPECT_EQ(mDisplay->GetState(), kKXDisplayStarted);

    uint32_t major = 0, minor = 0;
    EXPECT_TRUE(mDisplay->GetDirectXVersion(&major, &minor));
    EXPECT_EQ(major, 6u);
    EXPECT_EQ(minor, 0u);
    EXPECT_EQ(mDisplay->GetPlatform(), 2u);
    EXPECT_TRUE(mDisplay->IsPrimaryDriver());
    EXPECT_FALSE(mDisplay->IsSecondaryDriver());
    EXPECT_TRUE(mDisplay->UseSystemCursor());
    cKXRect rect;
    mDisplay->GetDisplayRect(&rect);
    EXPECT_EQ(rect, (cKXRect{0, 0, 800, 600}));
}

TEST_F(DisplaySystem, PaintsAndPresentsEveryTick)
{
    ASSERT_TRUE(Start());
    PaintCounts();
    std::vector<uint32_t> shown;
    // The pixel is read after each tick. With a flip chain, a frame painted but not flipped would
    // leave an older number on the screen and break the run 1, 2, 3, 4.
    RunTicks(4, [&](int) { shown.push_back(VisiblePixel(400, 300)); });
    EXPECT_EQ(mWinMgr.mPaints, 4);
    EXPECT_EQ(shown, (std::vector<uint32_t>{1, 2, 3, 4}));
}

// A command line and the state it has to lead to. cursorCount is the platform's own show count: 0
// while the system cursor is in use, -1 once the display has hidden it for a bitmap cursor.
struct OptionCase {
    const char* commandLine;
    bool systemMemory;
    bool flipping;
    bool systemCursor;
    int32_t cursorCount;
};

class DisplayOptions : public DisplaySystem, public testing::WithParamInterface<OptionCase> {};

TEST_P(DisplayOptions, CommandLineOptionsAreHonoured)
{
    const OptionCase& c = GetParam();
    ASSERT_TRUE(Start(c.commandLine));
    EXPECT_EQ(mDisplay->GetSystemMemory(), c.systemMemory);
    EXPECT_EQ(KXBufferModuleState().systemMemoryOption, c.systemMemory);
    EXPECT_EQ(mDisplay->GetGraphicsSystemObject().IsFlipping(), c.flipping);
    EXPECT_EQ(mDisplay->UseSystemCursor(), c.systemCursor);
    // The platform offers no plain read of the count here, so it is raised and the new value less
    // one is the old one: for "-cursor:bmp" the call returns 0, which gives -1. The call after it
    // takes the change back.
    EXPECT_EQ(plat::ShowCursor(true) - 1, c.cursorCount);
    plat::ShowCursor(false);
    // Whatever the options, every tick shows the painted frame.
    PaintCounts();
    uint32_t shown = 0;
    RunTicks(2, [&](int) { shown = VisiblePixel(10, 10); });
    EXPECT_EQ(shown, 2u);
    // The option wins over an explicit request for video memory: the buffer asks for
    // kKXMemoryVideo and still reports no surface memory.
    if (c.systemMemory) {
        cKXBuffer* buffer = nullptr;
        ASSERT_TRUE(mDisplay->CreateBuffer(&buffer));
        ASSERT_TRUE(buffer->Init(8, 8, cKXPixelFormat(kKXPixelFormatDisplay16), nullptr, 0, kKXMemoryVideo, 0));
        EXPECT_FALSE(buffer->GetSurfaceMemoryFlag());
        buffer->Release();
    }
}

// Option names and the bmp value are case sensitive, so "-vsysram" and "-cursor:BMP" change
// nothing. The flipping value is looser: both "OFF" and "Offline" turn flipping off, so neither
// case nor trailing letters matter there.
INSTANTIATE_TEST_SUITE_P(Options, DisplayOptions,
                         testing::Values(OptionCase{"", false, true, true, 0},
                                         OptionCase{"-vSysRAM", true, true, true, 0},
                                         OptionCase{"-vsysram", false, true, true, 0},
                                         OptionCase{"-flipping:OFF", false, false, true, 0},
                                         OptionCase{"-flipping:Offline", false, false, true, 0},
                                         OptionCase{"-flipping:on", false, true, true, 0},
                                         OptionCase{"-cursor:bmp", false, true, false, -1},
                                         OptionCase{"-cursor:BMP", false, true, true, 0}));

TEST_F(DisplaySystem, WindowedOperationFollowsTheScreenRectangle)
{
    ASSERT_TRUE(Start("", true));
    EXPECT_FALSE(mDisplay->IsFullScreen());
    // A windowed start has its own notification in place of OnEnterFullScreen.
    EXPECT_EQ(mWinMgr.mLog, (std::vector<std::string>{"OnDisplayStart", "OnWindowedStart"}));
    const plat::WindowHandle handle = Handle();
    EXPECT_TRUE(plat::IsWindowVisible(handle));
    EXPECT_EQ(plat::GetFocus(), handle);
    EXPECT_EQ(plat::GetExclusiveWindow(), 0u);
    cKXGraphicsSystemW95& gs = mDisplay->GetGraphicsSystemObject();
    EXPECT_FALSE(gs.IsFlipping());
    ASSERT_NE(gs.GetScreenSurfaceObject(), nullptr);

    // Centred on the 1024 by 768 desktop with a caption and a frame.
    plat::Point origin{0, 0};
    plat::ClientToScreen(handle, &origin);
    // The outer window is 800 + 3 + 3 = 806 wide and 600 + 22 + 3 = 625 high. Its left edge is at
    // 218 / 2 = 109 and its top at 143 / 2 = 71 in whole numbers, so the client area begins at
    // 112, 93.
    EXPECT_EQ(origin.x, (1024 - 806) / 2 + 3);
    EXPECT_EQ(origin.y, (768 - 625) / 2 + 22);
    cKXRect screen;
    gs.GetScreenRect(&screen);
    EXPECT_EQ(screen, (cKXRect{origin.x, origin.y, origin.x + 800, origin.y + 600}));

    mWinMgr.mPaint = [&gs](cKXBuffer& buffer) {
        const cKXRect whole = *buffer.GetRectPtr();
        gs.GetDrawSurface()->Fill(kRed565, &whole);
    };
    RunTicks(1);
    EXPECT_EQ(VisiblePixel(origin.x, origin.y), kRed565);
    EXPECT_EQ(VisiblePixel(origin.x + 799, origin.y + 599), kRed565);
    // The pixel just left of the client area has to stay untouched, so the present is confined to
    // the screen rectangle.
    EXPECT_EQ(VisiblePixel(origin.x - 1, origin.y), 0u);

    // Moved by the window system: the next present shows it there.
    plat::Rect frame;
    plat::GetWindowRect(handle, &frame);
    // The platform is called directly, behind the display's back; the outer size is kept, so only
    // the position may change in what the graphics system reports.
    plat::MoveWindow(handle, 0, 0, frame.right - frame.left, frame.bottom - frame.top, true);
    gs.GetScreenRect(&screen);
    // With the outer corner at 0, 0 the client area starts behind the 3 pixel frame and the 22
    // pixel top. Right and bottom are exclusive, so the last pixel shown is 802, 621.
    EXPECT_EQ(screen, (cKXRect{3, 22, 803, 622}));
    EXPECT_EQ(gs.GetWidth(), 800u);
    EXPECT_EQ(gs.GetHeight(), 600u);
    RunTicks(1);
    EXPECT_EQ(VisiblePixel(3, 22), kRed565);
    EXPECT_EQ(VisiblePixel(802, 621), kRed565);
}

// A desktop and a requested mode. fullScreen is the expected outcome and not part of the request,
// since the test asks for a window in every case.
struct DesktopCase {
    uint32_t width;
    uint32_t height;
    uint32_t bits;
    cKXDisplayMode request;
    bool fullScreen;
};

class DisplayChoice : public DisplaySystem, public testing::WithParamInterface<DesktopCase> {};

TEST_P(DisplayChoice, WindowedRequestsTheDesktopCannotGiveRunFullScreen)
{
    const DesktopCase& c = GetParam();
    // Set before Start, because the choice between window and full screen is made there from the
    // desktop found.
    mMachine.desktopWidth = c.width;
    mMachine.desktopHeight = c.height;
    mMachine.desktopBits = c.bits;
    ASSERT_TRUE(Start("", true, c.request));
    EXPECT_EQ(mDisplay->IsFullScreen(), c.fullScreen);
    EXPECT_EQ(mDisplay->GetGraphicsSystemObject().GetWidth(), c.request.width);
    // Whichever way the choice goes, the surfaces have to be usable afterwards.
    EXPECT_TRUE(mDisplay->GetGraphicsSystemObject().CheckReady());
}

// A window needs a desktop of the requested depth with enough room. The 32 bit desktop fails on
// depth and the 640 by 480 one on size, and both fall back to full screen because 800 by 600 by 16
// is an offered mode.
INSTANTIATE_TEST_SUITE_P(Desktops, DisplayChoice,
                         testing::Values(DesktopCase{1024, 768, 16, {800, 600, 16, {}}, false},
                                         DesktopCase{1024, 768, 32, {800, 600, 16, {}}, true},
                                         DesktopCase{640, 480, 16, {800, 600, 16, {}}, true},
                                         // Not offered as a mode either: windowed on the
                                         // unsuitable desktop.
                                         DesktopCase{1024, 768, 32, {700, 500, 16, {}}, false}));

TEST_F(DisplaySystem, AModeTheDriverDoesNotOfferRunsWindowed)
{
    // The opposite fallback to the one above: full screen is requested, 700 by 500 is not an
    // offered mode, and the start succeeds in a window instead of failing.
    ASSERT_TRUE(Start("", false, {700, 500, 16, {}}));
    EXPECT_FALSE(mDisplay->IsFullScreen());
    EXPECT_EQ(mWinMgr.mLog.back(), "OnWindowedStart");
    EXPECT_FALSE(mDisplay->GetGraphicsSystemObject().IsFlipping());
}

TEST_F(DisplaySystem, MessageBoxesSuspendUpdates)
{
    ASSERT_TRUE(Start());
    PaintCounts();
    // The chain was cleared with a flip, so after two more the page shown
    // is not the desktop's.
    RunTicks(2);
    ASSERT_EQ(VisiblePixel(0, 0), 2u);
    // The starting values are ones that the checks after the box reject, so a script that never
    // ran cannot pass unnoticed.
    int paintsDuringBox = -1;
    int32_t suspendDuringBox = 0;
    uint32_t shownDuringBox = 2;
    std::string text;
    // The script runs inside the MessageBox call in place of a user, so what it reads is the state
    // of the display while the box is up.
    plat::SetMessageBoxScript([&](const plat::MessageBoxRequest& request) {
        text = request.caption + ": " + request.text;
        EXPECT_EQ(request.style, plat::kMbTopMost);
        suspendDuringBox = mDisplay->GetUpdateSuspendCount();
        // The desktop's page (with the frame before) is shown while the box is up.
        shownDuringBox = VisiblePixel(0, 0);
        const int before = mWinMgr.mPaints;
        const uint32_t generation = plat::GetPrimaryGeneration();
        // Updates can come from a direct call or from a paint message, and both have to be held
        // back. An unchanged primary generation shows that nothing reached the screen either.
        mDisplay->Update();
        plat::SendMessage(Handle(), plat::kWmPaint, 0, 0);
        paintsDuringBox = mWinMgr.mPaints - before;
        EXPECT_EQ(plat::GetPrimaryGeneration(), generation);
        return plat::kIdCancel;
    });
    EXPECT_EQ(mDisplay->MessageBox("Text", "Caption"), plat::kIdCancel);
    EXPECT_EQ(text, "Caption: Text");
    EXPECT_EQ(suspendDuringBox, 1);
    EXPECT_EQ(paintsDuringBox, 0);
    // Frame 1 went to the desktop's page and frame 2 to the other one, so turning back to the
    // desktop's page for the box brings frame 1 into view.
    EXPECT_EQ(shownDuringBox, 1u);
    EXPECT_EQ(mDisplay->GetUpdateSuspendCount(), 0);
    // The number of paints after the box is left open, so the pixel is compared with the latest
    // count and not with a fixed frame.
    const int paints = mWinMgr.mPaints;
    RunTicks(1);
    EXPECT_GT(mWinMgr.mPaints, paints);
    EXPECT_EQ(VisiblePixel(0, 0), static_cast<uint32_t>(mWinMgr.mPaints));
}

TEST_F(DisplaySystem, AWindowedMessageBoxSuspendsUpdatesToo)
{
    ASSERT_TRUE(Start("", true));
    int32_t suspendDuringBox = 0;
    // A window has no page to turn back to, so only the suspend count is followed here: 1 inside
    // the box and 0 after it.
    plat::SetMessageBoxScript([&](const plat::MessageBoxRequest&) {
        suspendDuringBox = mDisplay->GetUpdateSuspendCount();
        return plat::kIdOk;
    });
    EXPECT_EQ(mDisplay->MessageBox("Text", "Caption"), plat::kIdOk);
    EXPECT_EQ(suspendDuringBox, 1);
    EXPECT_EQ(mDisplay->GetUpdateSuspendCount(), 0);
}

TEST_F(DisplaySystem, UpdatesWhileSuspendedShowNothing)
{
    ASSERT_TRUE(Start());
    // Suspensions nest, and each call returns the count after its change. Updates come back only
    // when every suspend has been matched by a resume.
    EXPECT_EQ(mDisplay->SuspendUpdates(), 1);
    EXPECT_EQ(mDisplay->SuspendUpdates(), 2);
    const uint32_t generation = plat::GetPrimaryGeneration();
    RunTicks(2);
    EXPECT_EQ(mWinMgr.mPaints, 0);
    EXPECT_EQ(plat::GetPrimaryGeneration(), generation);
    EXPECT_EQ(mDisplay->ResumeUpdates(), 1);
    EXPECT_EQ(mDisplay->ResumeUpdates(), 0);
    RunTicks(1);
    // The two ticks spent suspended are not made up for: one tick gives one paint.
    EXPECT_EQ(mWinMgr.mPaints, 1);
}

TEST_F(DisplaySystem, SoftwareCursorIsDrawnAtTheMouseLessTheHotSpot)
{
    ASSERT_TRUE(Start("-cursor:bmp"));
    EXPECT_FALSE(mDisplay->UseSystemCursor());
    cKXBuffer* cursor = nullptr;
    ASSERT_TRUE(mDisplay->CreateBuffer(&cursor));
    ASSERT_TRUE(cursor->Init(4, 3, cKXPixelFormat(kKXPixelFormatDisplay16), nullptr, 0, kKXMemorySystem, 0));
    cKXBufferSurfaces* surfaces = nullptr;
    // The colour surface is reached through a separate interface with its own reference, which is
    // released once the fill is done.
    ASSERT_TRUE(KXQuery(cursor, kKXIIDBufferSurfaces, &surfaces));
    const cKXRect all{0, 0, 4, 3};
    // 0x07E0 sets all six green bits of a 565 pixel, so the cursor cannot be mistaken for the 0 of
    // the background.
    surfaces->GetColorSurface()->Fill(0x07E0, &all);
    surfaces->Release();
    mDisplay->SetCursorImage(cursor, 1, 2);
    EXPECT_EQ(mDisplay->GetCursorImage(), cursor);

    // The move is posted and not sent, so the tick has to take it from the queue before it draws,
    // or the cursor would appear at its old place.
    plat::PostMessage(Handle(), plat::kWmMouseMove, 0, plat::MakePointParam(100, 50));
    RunTicks(1);
    // The mouse at 100, 50 less the hot spot 1, 2 puts the top left corner at 99, 48. A 4 by 3
    // image then covers columns 99 to 102 and rows 48 to 50, so 103 and 98 are the first columns
    // outside.
    EXPECT_EQ(VisiblePixel(99, 48), 0x07E0u);
    EXPECT_EQ(VisiblePixel(102, 50), 0x07E0u);
    EXPECT_EQ(VisiblePixel(103, 50), 0u);
    EXPECT_EQ(VisiblePixel(98, 48), 0u);

    // Hidden: a show without a hide hides it too.
    EXPECT_EQ(mDisplay->ShowCursor(false), 1);
    EXPECT_EQ(mDisplay->ShowCursor(false), 2);
    EXPECT_EQ(mDisplay->ShowCursor(true), 1);
    // The paint has to clear the surface, since otherwise an old cursor would still be in the
    // picture. Two ticks follow so that both pages of the flip chain are painted without it.
    mWinMgr.mPaint = [this](cKXBuffer& buffer) {
        const cKXRect whole = *buffer.GetRectPtr();
        mDisplay->GetGraphicsSystemObject().GetDrawSurface()->Fill(0, &whole);
    };
    RunTicks(2);
    EXPECT_EQ(VisiblePixel(99, 48), 0u);
    EXPECT_EQ(mDisplay->ShowCursor(true), 0);
    EXPECT_EQ(mDisplay->ShowCursor(true), -1);
    // The image is taken out of the display before the test gives up its own reference, so the
    // display is not left with the cursor set.
    mDisplay->SetCursorImage(nullptr, 0, 0);
    cursor->Release();
}

TEST_F(DisplaySystem, ShutsDownCleanly)
{
    ASSERT_TRUE(Start());
    // Kept from before the stop, as the display can no longer be asked for it afterwards.
    const plat::WindowHandle handle = Handle();
    RunTicks(1);
    Stop();
    // The hook was given the main window at the start and has to let go of it too; only then is
    // the handle expected to be dead.
    mWinMgr.DropMainWindow();
    EXPECT_FALSE(plat::IsWindow(handle));
    EXPECT_EQ(plat::GetLiveSurfaceCount(), 0u);
    EXPECT_EQ(plat::GetExclusiveWindow(), 0u);
    uint32_t w = 0, h = 0, bits = 0;
    plat::GetCurrentDisplayMode(&w, &h, &bits);
    // Leaving full screen puts the desktop's 1024 by 768 back.
    EXPECT_EQ(w, 1024u);
    EXPECT_EQ(h, 768u);
    // These settings outlive the display object, so a pointer left in them would dangle and be
    // found by the next start.
    EXPECT_EQ(KXDisplaySettings().directDraw, nullptr);
    EXPECT_EQ(KXDDrawSettings().driver, nullptr);
    EXPECT_EQ(KXGetCurrentMainWindow(), nullptr);
}

TEST_F(DisplaySystem, LostFullScreenSurfacesAreRestoredAndRepainted)
{
    ASSERT_TRUE(Start());
    PaintCounts();
    RunTicks(1);
    plat::LoseSurfaces();
    RunTicks(1);
    // Searched for in the whole log, because its place among the other notifications is not fixed.
    EXPECT_NE(std::find(mWinMgr.mLog.begin(), mWinMgr.mLog.end(), "OnSurfacesRestored"), mWinMgr.mLog.end());
    EXPECT_GE(mWinMgr.mInvalidations, 1);
    uint32_t shown = 0;
    RunTicks(1, [&](int) { shown = VisiblePixel(5, 5); });
    // One paint came before the loss and two more over the two ticks since, so the third frame is
    // on the screen.
    EXPECT_EQ(shown, 3u);
}

TEST_F(DisplaySystem, LostWindowedSurfacesAreRestoredAndRepainted)
{
    ASSERT_TRUE(Start("", true));
    PaintCounts();
    cKXRect screen;
    mDisplay->GetGraphicsSystemObject().GetScreenRect(&screen);
    RunTicks(1);
    plat::LoseSurfaces();
    // Taken just before the ticks, so that invalidations from the windowed start do not count.
    const int invalidations = mWinMgr.mInvalidations;
    uint32_t shown = 0;
    int painted = 0;
    RunTicks(2, [&](int) {
        // The window lies somewhere on the desktop, so the pixel is taken relative to its client
        // area and not at 0, 0.
        shown = VisiblePixel(screen.left + 1, screen.top + 1);
        painted = mWinMgr.mPaints;
    });
    EXPECT_GT(mWinMgr.mInvalidations, invalidations);
    // The screen shows the latest frame again.
    EXPECT_EQ(shown, static_cast<uint32_t>(painted));
}

TEST_F(DisplaySystem, SwitchingBetweenFullScreenAndAWindowKeepsTheDisplayWorking)
{
    ASSERT_TRUE(Start("", true));
    PaintCounts();
    ASSERT_TRUE(mDisplay->SetFullScreen(true));
    EXPECT_TRUE(mDisplay->IsFullScreen());
    EXPECT_EQ(mWinMgr.mLog.back(), "OnEnterFullScreen");
    EXPECT_EQ(plat::GetExclusiveWindow(), Handle());
    // The reference is used again after the switch back to a window, so the graphics system object
    // has to survive the change of mode.
    cKXGraphicsSystemW95& gs = mDisplay->GetGraphicsSystemObject();
    EXPECT_TRUE(gs.CheckReady());
    uint32_t shown = 0;
    int painted = 0;
    RunTicks(1, [&](int) {
        shown = VisiblePixel(0, 0);
        painted = mWinMgr.mPaints;
    });
    EXPECT_EQ(shown, static_cast<uint32_t>(painted));

    ASSERT_TRUE(mDisplay->SetFullScreen(false));
    EXPECT_FALSE(mDisplay->IsFullScreen());
    EXPECT_EQ(mWinMgr.mLog.back(), "OnLeaveFullScreen");
    EXPECT_TRUE(gs.CheckReady());
    // Back in a window the popup gets its caption and system menu again, the bits that full screen
    // does without.
    EXPECT_EQ(static_cast<uint32_t>(plat::GetWindowLongPtr(Handle(), plat::kGwlStyle)),
              plat::kWsPopup | plat::kWsVisible | plat::kWsCaption | plat::kWsSysMenu);
    cKXRect screen;
    // Read only after the switch, since in full screen the picture was at 0, 0.
    gs.GetScreenRect(&screen);
    RunTicks(1, [&](int) {
        shown = VisiblePixel(screen.left, screen.top);
        painted = mWinMgr.mPaints;
    });
    EXPECT_EQ(shown, static_cast<uint32_t>(painted));
    // At least one paint in each of the two modes.
    EXPECT_GE(painted, 2);
}

TEST_F(DisplaySystem, AbortiveQuitGivesTheScreenBack)
{
    ASSERT_TRUE(Start());
    // Checked first, because the 0 expected after the quit would prove nothing if no window had
    // been exclusive.
    ASSERT_NE(plat::GetExclusiveWindow(), 0u);
    EXPECT_TRUE(mDisplay->AbortiveQuit());
    EXPECT_EQ(plat::GetExclusiveWindow(), 0u);
}

TEST_F(DisplaySystem, DriverAndVideoMemoryReports)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(mDisplay->GetDriverCount(), 1u);
    cWQString text("unchanged"), description("unchanged");
    // With one driver, index 1 is past the end: the call fails and leaves both strings as they
    // were.
    EXPECT_FALSE(mDisplay->GetDriverInfo(text, description, 1));
    EXPECT_EQ(text.Std(), "unchanged");
    EXPECT_EQ(description.Std(), "unchanged");
    ASSERT_TRUE(mDisplay->GetDriverInfo(text, description, 0));
    EXPECT_EQ(text.Std(), "memdisp, 1.00.00.0001");
    EXPECT_EQ(description.Std(), "Memory display");
    ASSERT_TRUE(mDisplay->GetSelectedDriverInfo(text, description));
    EXPECT_EQ(text.Std(), "memdisp, 1.00.00.0001");

    const uint32_t capacity = mMachine.localVideoBytes;
    // Usage is read from the platform at this moment, because the display's own surfaces already
    // take part of the memory.
    const uint32_t used = static_cast<uint32_t>(plat::GetLocalVideoBytesUsed());
    EXPECT_EQ(mDisplay->GetFreeVideoMemory(0), capacity - used);
    // The total counts the 800 by 600 by 16 screen as well.
    EXPECT_EQ(mDisplay->GetTotalVideoMemory(1), capacity + 800u * 600u * 2u);
    cKXDisplayMode desktop;
    mDisplay->GetDesktopMode(&desktop);
    // While full screen, the desktop mode reported is the mode now set and not the 1024 by 768
    // from before the start.
    EXPECT_EQ(desktop, (cKXDisplayMode{800, 600, 16, {}}));
    cKXDisplayMode requested;
    mDisplay->GetRequestedMode(&requested);
    EXPECT_EQ(requested, (cKXDisplayMode{800, 600, 16, {}}));
    EXPECT_TRUE(mDisplay->WaitForVerticalBlank());
}

TEST_F(DisplaySystem, FrameRatesNeedTheirWindowsFilled)
{
    ASSERT_TRUE(Start());
    // Starts at -1 so that a 0 written for a window not yet full can be told from a rate that was
    // never written.
    float rate = -1.0f;
    RunTicks(10);
    // Ten frames make nine frame times.
    ASSERT_TRUE(mDisplay->GetFrameRate10(&rate));
    EXPECT_EQ(rate, 0.0f);
    // The eleventh frame completes the tenth frame time, so the short window has a rate, while the
    // window of 100 still gives 0. Both calls return true even without a rate.
    RunTicks(1);
    ASSERT_TRUE(mDisplay->GetFrameRate10(&rate));
    EXPECT_GT(rate, 0.0f);
    ASSERT_TRUE(mDisplay->GetFrameRate100(&rate));
    EXPECT_EQ(rate, 0.0f);
    float times[3] = {-1, -1, -1};
    ASSERT_TRUE(mDisplay->GetFrameTimes(times));
    EXPECT_GE(times[0], 0.0f);
}

TEST_F(DisplaySystem, HooksAreHeldOnceEach)
{
    // The display is used without a start: the test's own AddRef keeps it alive, and the Release
    // at the end gives that reference back.
    cKXDisplaySystemW95* display = new cKXDisplaySystemW95();
    display->AddRef();
    cTestWinMgr other;
    EXPECT_FALSE(display->AddDisplayHook(nullptr));
    EXPECT_TRUE(display->AddDisplayHook(&other));
    EXPECT_FALSE(display->AddDisplayHook(&other));
    // The refused second add must not take another reference. A count of 2 would leave one over
    // after the single removal, and the hook is a local object.
    EXPECT_EQ(other.mRefCount, 1u);
    EXPECT_TRUE(display->RemoveDisplayHook(&other));
    EXPECT_FALSE(display->RemoveDisplayHook(&other));
    EXPECT_EQ(other.mRefCount, 0u);
    // Without a start the state stays at constructed, and full screen is the default.
    EXPECT_EQ(display->GetState(), kKXDisplayConstructed);
    EXPECT_TRUE(display->IsFullScreen());

    // The interfaces of the object.
    cKXDisplayInterface* asDisplay = nullptr;
    // The query goes through the cKXSystem base because the object has several interfaces. Each
    // one found brings a reference, and it is released in turn.
    ASSERT_TRUE(KXQuery(static_cast<cKXSystem*>(display), kKXIIDDisplaySystem, &asDisplay));
    // The interface bases may lie at different addresses within the object, so the display is cast
    // to the same base before the pointers are compared.
    EXPECT_EQ(asDisplay, static_cast<cKXDisplayInterface*>(display));
    asDisplay->Release();
    cKXDisplayDriver* driver = nullptr;
    ASSERT_TRUE(KXQuery(static_cast<cKXSystem*>(display), kKXIIDDisplayDriver, &driver));
    EXPECT_EQ(driver->GetDisplaySystem(), display);
    driver->Release();
    cKXFrameWorkHook* hook = nullptr;
    ASSERT_TRUE(KXQuery(static_cast<cKXSystem*>(display), kKXIIDFrameWorkHook, &hook));
    hook->Release();
    display->Release();
}

// What the driver's slot 3 and the hooks' start hand out is the display
// interface: a caller reaches its operations by their slots.
TEST_F(DisplaySystem, TheDriverAndTheHooksStartGiveTheDisplayInterface)
{
    ASSERT_TRUE(Start());
    void* driver = Face(static_cast<cKXSystem*>(mDisplay), kKXIIDDisplayDriver);
    ASSERT_NE(driver, nullptr);
    // The reference from Face can go at once, since the running display keeps the object alive and
    // the raw pointer usable.
    static_cast<cKXDisplayDriver*>(driver)->Release();
    const struct {
        const char* from;
        void* display;
    } handedOut[] = {{"driver slot 3", CallEntry<void*>(driver, 3)}, {"OnDisplayStart", mWinMgr.mDisplay}};
    for (const auto& h : handedOut) {
        ASSERT_NE(h.display, nullptr) << h.from;
        cKXDisplayMode mode;
        // The operation returns the pointer it was given, which shows that the argument arrived.
        // It is entry 12 for CallEntry but slot 13 for CallSlot in the table test below, so
        // numbers cannot be carried from one helper to the other.
        EXPECT_EQ(CallEntry<cKXDisplayMode*>(h.display, 12, &mode), &mode) << h.from << ": 12 GetRequestedMode";
        EXPECT_EQ(mode.width, 800u) << h.from << ": 12 GetRequestedMode";
        cKXBuffer* buffer = nullptr;
        CallEntry<bool>(h.display, 5, &buffer);
        EXPECT_NE(buffer, nullptr) << h.from << ": 5 CreateBuffer";
        // EXPECT_NE does not end the loop, so null has to be caught here.
        if (buffer != nullptr)
            buffer->Release();
    }
}

// The framework base with the operations a table test must tell apart
// saying that they ran.
class cRecordingDisplay : public cKXDisplaySystem {
public:
    bool SetFullScreen(bool full) override { return Ran(full ? "SetFullScreen on" : "SetFullScreen off"); }
    bool WaitForVerticalBlank() override { return Ran("WaitForVerticalBlank"); }
    bool Update() override { return Ran("Update"); }
    bool Init() override { return Ran("Init"); }

    std::vector<std::string> mRan;

private:
    // Notes the name and reports success, so a call through a table looks normal to its caller and
    // the order of calls can be compared afterwards.
    bool Ran(const char* name)
    {
        mRan.emplace_back(name);
        return true;
    }
};

TEST_F(DisplaySystem, SystemTableGoesOnWithFullScreenAndVerticalBlank)
{
    // The object is on the stack and must not be deleted by a count. Slot 3 gives back the
    // reference that Face took and leaves 1, and DecRef drops the test's own.
    cRecordingDisplay display;
    display.AddRef();
    void* system = Face(static_cast<cKXSystem*>(&display), kKXIIDSystem);
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(CallSlot<KXSID>(system, 4), KXSID{0xC416025C});
    EXPECT_EQ(CallSlot<int32_t>(system, 6), 1500000);
    EXPECT_TRUE(CallSlot<bool>(system, 9));
    EXPECT_TRUE(CallSlot<bool>(system, 12, 7u)) << "OnTick runs Update";
    EXPECT_TRUE(CallSlot<bool>(system, 14, false));
    EXPECT_TRUE(CallSlot<bool>(system, 15));
    // The names tie slots to operations: 9 ran Init, 12 Update, 14 SetFullScreen and 15
    // WaitForVerticalBlank. A table shifted by one slot would record something else, and the "off"
    // shows that the argument came through.
    EXPECT_EQ(display.mRan, (std::vector<std::string>{"Init", "Update", "SetFullScreen off", "WaitForVerticalBlank"}));
    EXPECT_EQ(CallSlot<uint32_t>(system, 3), 1u);
    display.DecRef();
}

TEST_F(DisplaySystem, DisplayTableHasTheDisplayOrder)
{
    cRecordingDisplay display;
    display.AddRef();
    void* face = Face(static_cast<cKXSystem*>(&display), kKXIIDDisplaySystem);
    ASSERT_NE(face, nullptr);
    // The two interfaces must have tables of their own. This second Face takes a reference too,
    // which the DecRef below returns.
    EXPECT_NE(face, Face(static_cast<cKXSystem*>(&display), kKXIIDSystem));
    display.DecRef();

    cTestWinMgr hook;
    // A call by slot does no pointer conversion, so the hook has to be cast to cKXDisplayHook
    // first.
    EXPECT_TRUE(CallSlot<bool>(face, 4, static_cast<cKXDisplayHook*>(&hook))) << "4 AddDisplayHook";
    EXPECT_EQ(display.GetDisplayHookCount(), 1u);
    EXPECT_TRUE(CallSlot<bool>(face, 5, static_cast<cKXDisplayHook*>(&hook))) << "5 RemoveDisplayHook";
    EXPECT_EQ(display.GetDisplayHookCount(), 0u);
    EXPECT_TRUE(CallSlot<bool>(face, 9, true)) << "9 SetSystemMemory";
    // Read after slot 9 has set it, so the true comes from the setter and the two slots are
    // checked as a pair.
    EXPECT_TRUE(CallSlot<bool>(face, 8)) << "8 GetSystemMemory";
    const cKXDisplayMode mode{1024, 768, 16, {}};
    CallSlot<void>(face, 56, &mode);  // 56 SetRequestedMode
    cKXDisplayMode requested;
    EXPECT_EQ(CallSlot<cKXDisplayMode*>(face, 13, &requested), &requested) << "13 GetRequestedMode";
    EXPECT_EQ(requested, mode);
    EXPECT_TRUE(CallSlot<bool>(face, 19)) << "19 Update";
    EXPECT_EQ(display.mRan, std::vector<std::string>{"Update"});
    EXPECT_EQ(CallSlot<int32_t>(face, 20), 1) << "20 SuspendUpdates";
    EXPECT_EQ(CallSlot<int32_t>(face, 21), 0) << "21 ResumeUpdates";
    EXPECT_EQ(CallSlot<int32_t>(face, 31, false), 1) << "31 ShowCursor";
    EXPECT_EQ(CallSlot<int32_t>(face, 31, true), 0);
    uint8_t x = 0, y = 0, z = 0;
    CallSlot<void>(face, 48, uint8_t{10}, uint8_t{20}, uint8_t{30}, &x, &y, &z);  // 48 RGBToCMY
    // Each channel is 255 less its input: 255 - 10 = 245.
    EXPECT_EQ((std::vector<int>{x, y, z}), (std::vector<int>{245, 235, 225}));
    EXPECT_TRUE(CallSlot<bool>(face, 58, true)) << "58 SetWindowed";
    EXPECT_TRUE(KXDisplaySettings().windowed);
    EXPECT_EQ(CallSlot<uint32_t>(face, 59, 4096u), 4096u) << "59 SetVideoMemoryBudget";
    EXPECT_EQ(KXDisplaySettings().videoMemoryBudget, 4096u);
    EXPECT_EQ(CallSlot<uint32_t>(face, 69), 0u) << "69 ReservedGet4, the last";
    // One reference was taken by the test and one is still held for the face; releasing through
    // the display table leaves 1.
    EXPECT_EQ(CallSlot<uint32_t>(face, 3), 1u) << "one count behind every table";
    display.DecRef();
    // The windowed flag and the budget were set for the whole process and would otherwise reach
    // later tests.
    KXResetDisplaySettings();
}

TEST_F(DisplaySystem, ColourConversionsOfTheInterface)
{
    cKXDisplaySystem* display = new cKXDisplaySystem();
    display->AddRef();
    uint8_t c, m, y, k, r, g, b;
    display->RGBToCMYK(255, 255, 255, &c, &m, &y, &k);
    // Here k is 255 for white and 0 for black, and the other three bytes go down to 1 for white,
    // not 0.
    EXPECT_EQ((std::vector<int>{c, m, y, k}), (std::vector<int>{1, 1, 1, 255}));
    display->CMYKToRGB(c, m, y, k, &r, &g, &b);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{255, 255, 255}));
    display->RGBToCMYK(0, 0, 0, &c, &m, &y, &k);
    EXPECT_EQ((std::vector<int>{c, m, y, k}), (std::vector<int>{255, 255, 255, 0}));
    display->RGBToCMYK(200, 100, 50, &c, &m, &y, &k);
    display->CMYKToRGB(c, m, y, k, &r, &g, &b);
    // Going there and back loses nothing for this colour, so the rounding of the two directions
    // has to fit together.
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{200, 100, 50}));
    display->RGBToCMY(10, 20, 30, &c, &m, &y);
    EXPECT_EQ((std::vector<int>{c, m, y}), (std::vector<int>{245, 235, 225}));
    display->CMYToRGB(c, m, y, &r, &g, &b);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{10, 20, 30}));
    // The three variables are reused and hold hue, saturation and value here.
    display->RGBToHSV(255, 0, 0, &c, &m, &y);
    EXPECT_EQ((std::vector<int>{c, m, y}), (std::vector<int>{0, 255, 255}));

    // Without a display buffer the pixel operations are not offered.
    EXPECT_EQ(display->RGBToPixel(1, 2, 3), 0u);
    EXPECT_EQ(display->GetPackFunction(), nullptr);

    // A buffer interface that the buffer does not answer leaves nothing.
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_FALSE(display->CreateBufferInterface(KXIID{0x12345}, &out));
    EXPECT_EQ(out, reinterpret_cast<void*>(0x1));
    cKXBuffer* buffer = nullptr;
    ASSERT_TRUE(display->CreateBufferInterface(kKXIIDBuffer, reinterpret_cast<void**>(&buffer)));
    buffer->Release();
    display->Release();
}

TEST_F(DisplaySystem, SettingsAreProcessWide)
{
    cKXDisplaySystem* display = new cKXDisplaySystem();
    display->AddRef();
    display->SetRequestedMode({1024, 768, 32, {1, 2, 3, 4}});
    cKXDisplayMode mode;
    display->GetRequestedMode(&mode);
    // The display was never started, so the request is kept as given without being checked against
    // a driver.
    EXPECT_EQ(mode, (cKXDisplayMode{1024, 768, 32, {1, 2, 3, 4}}));
    EXPECT_TRUE(display->SetWindowed(true));
    EXPECT_TRUE(KXDisplaySettings().windowed);
    EXPECT_EQ(display->SetVideoMemoryBudget(4096), 4096u);
    EXPECT_FALSE(display->SetReservedFlag(false));
    // The rest of the 32 bytes is zero, which ends the text after "Mem".
    uint8_t preferred[32] = {'M', 'e', 'm'};
    display->SetPreferredDriver(preferred);
    EXPECT_EQ(KXDisplaySettings().preferredDriver[2], 'm');
    display->Release();
}

// A description to look for and whether Start succeeds with it.
struct PreferredCase {
    const char* text;
    bool starts;
};

class PreferredDriver : public DisplaySystem, public testing::WithParamInterface<PreferredCase> {};

TEST_P(PreferredDriver, ThePreferredDriverIsFoundByItsDescription)
{
    uint8_t bytes[32] = {};
    // The copy is held to the size of the field. The last case has 34 characters, so 32 are copied
    // and no zero follows them.
    std::memcpy(bytes, GetParam().text, std::min<size_t>(std::strlen(GetParam().text), 32));
    // Written before Start, which is when the driver is chosen.
    std::memcpy(KXDisplaySettings().preferredDriver, bytes, 32);
    // Without a match the first driver stays selected.
    ASSERT_EQ(Start(), GetParam().starts);
    EXPECT_TRUE(mDisplay->IsPrimaryDriver());
    EXPECT_EQ(mDisplay->GetSelectedDriver()->description.Std(), "Memory display");
}

// "display" occurs inside "Memory display" and not at its beginning, so a match anywhere counts.
// The card name and the digits match nothing and fall back to the first driver.
INSTANTIATE_TEST_SUITE_P(Texts, PreferredDriver,
                         testing::Values(PreferredCase{"", true}, PreferredCase{"display", true},
                                         PreferredCase{"No such card", true},
                                         // 32 bytes without an end: read as 32 characters.
                                         PreferredCase{"0123456789012345678901234567890123", true}));

// The memory display with a second card: the preferred driver picks one of
// the two by GUID or by a text in its description, the first in list order
// when both match.
struct TwoDriversCase {
    const char* name;
    bool byGuid;       // the second driver's GUID; else text
    // Ignored when byGuid is set.
    const char* text;
    bool second;       // the second driver is chosen
};
// Found by the test framework through the argument type; without it a failure would print the
// bytes of the struct.
void PrintTo(const TwoDriversCase& c, std::ostream* os) { *os << c.name; }

class TwoDrivers : public DisplaySystem, public testing::WithParamInterface<TwoDriversCase> {
protected:
    void SetUp() override
    {
        // The base goes first, and the second card is added on top of the machine it leaves, still
        // before the start.
        DisplaySystem::SetUp();
        mMachine.secondDriverDescription = "Second card 3D";
    }
};

TEST_P(TwoDrivers, ThePreferredDriverIsChosenByGuidOrDescription)
{
    const TwoDriversCase& c = GetParam();
    // A GUID fills the first 16 of the 32 bytes and the rest stay zero; a text is likewise
    // followed by zeros.
    uint8_t preferred[32] = {};
    if (c.byGuid)
        std::memcpy(preferred, mMachine.secondDriverGuid.bytes, 16);
    else
        std::memcpy(preferred, c.text, std::strlen(c.text));
    // The reset has to come before the copy, or it would take the preference away again.
    KXResetDisplaySettings();
    std::memcpy(KXDisplaySettings().preferredDriver, preferred, 32);
    ASSERT_TRUE(Start());

    ASSERT_EQ(mDisplay->GetDriverCount(), 2u);
    cWQString name, description;
    ASSERT_TRUE(mDisplay->GetDriverInfo(name, description, 1));
    EXPECT_EQ(description.Std(), "Second card 3D");
    const cKXDisplayDriverInfo* selected = mDisplay->GetSelectedDriver();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->description.Std(), c.second ? "Second card 3D" : "Memory display");
    EXPECT_EQ(mDisplay->IsPrimaryDriver(), !c.second);
    EXPECT_EQ(mDisplay->IsSecondaryDriver(), c.second);
    EXPECT_EQ(mDisplay->UseSystemCursor(), !c.second) << "a second card draws its own cursor";
    // The shared DirectDraw object is the chosen driver's.
    plat::DeviceIdentifier identifier;
    ASSERT_NE(KXDisplaySettings().directDraw, nullptr);
    // The object itself is asked, so a start that only recorded the choice and opened the other
    // driver would fail.
    ASSERT_EQ(KXDisplaySettings().directDraw->GetDeviceIdentifier(&identifier), plat::kDDOk);
    EXPECT_EQ(identifier.description, selected->description.Std());
    EXPECT_TRUE(mDisplay->GetGraphicsSystemObject().IsOpen());
}

// The case names become part of the test names, so they have to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Choices, TwoDrivers,
    testing::Values(TwoDriversCase{"nothing", false, "", false}, TwoDriversCase{"guid", true, "", true},
                    TwoDriversCase{"description", false, "card 3D", true},
                    TwoDriversCase{"both", false, "a", false},  // both descriptions hold an "a"
                    TwoDriversCase{"neither", false, "Voodoo", false},
                    TwoDriversCase{"case", false, "CARD 3D", false}),  // the text is matched exactly
    [](const testing::TestParamInfo<TwoDriversCase>& info) { return std::string(info.param.name); });

}  // namespace
