/*
 * Exercises the platform layer through its public calls: windows and their messages, surfaces,
 * palettes, waiting while idle, text and key conversion, and message boxes. The window tests route
 * messages through one recording procedure into a global list, which they clear before a step and
 * compare after it. The queue tests swap in fake event sources whose atomic counters show when the
 * loop pumped, waited or was woken. The state behind these calls is shared by the whole process,
 * so tests reset what they rely on or put back what they changed. The last tests start a demo
 * program as a child process and judge its exit code and output.
 */
#include "platform/host/window.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/host/message_box.h"
#include "platform/host/message_queue.h"
#include "platform/locale/code_page.h"
#include "platform/surfaces/bmp_writer.h"
#include "platform/surfaces/surfaces.h"
#include "tests/support/idle_wait.h"
#include "tests/support/on_path.h"
#include "tests/support/virtual_x.h"

#ifdef TRAVONEL_HAVE_SDL2
#include <SDL.h>

#include "platform/host/sdl_host.h"
#endif

namespace {

// One call of the window procedure, kept with its arguments so that a test can check order and
// content later.
struct Sent {
    plat::WindowHandle window;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};
// Filled by Recorder for whichever window was called. Tests clear it after creating windows,
// otherwise the creation messages would count in the comparison.
std::vector<Sent> gSent;

// Logs first and forwards second, so a message sent from within the default handling lands after
// the one that caused it. The forwarding is needed: the default handling destroys on close and
// validates on paint, and tests rely on both.
intptr_t Recorder(plat::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    gSent.push_back({window, message, wParam, lParam});
    return plat::DefWindowProc(window, message, wParam, lParam);
}

// Gives each test an empty window system with a single class, "Recorder", for instance 7 and with
// 4 extra bytes per window. The list of sent messages is cleared after the resets, so whatever
// they may send is not counted.
class Host : public testing::Test {
protected:
    void SetUp() override
    {
        plat::ResetWindows();
        plat::ResetSurfaceMachine();
        plat::ClearMessageQueue();
        gSent.clear();
        plat::WindowClass c;
        c.name = "Recorder";
        c.procedure = &Recorder;
        c.windowExtraBytes = 4;
        c.instance = 7;
        ASSERT_TRUE(plat::RegisterClass(c));
    }
    void TearDown() override
    {
        plat::ResetWindows();
        plat::ClearMessageQueue();
    }
    // Finds the class by a lower-case name, so each use also relies on lookup ignoring case. The
    // size is that of the whole window, frame included. The last argument, 0x99, is the creation
    // parameter that comes back as lParam of the create message. A style of 0 gives a hidden
    // window without a frame.
    plat::WindowHandle Make(uint32_t style, int32_t x = 10, int32_t y = 20, int32_t w = 300, int32_t h = 200)
    {
        return plat::CreateWindowEx(0, "recorder", "title", style, x, y, w, h, 0, 0, 7, 0x99);
    }
    // Reduces the log to message numbers, so that order, count and kind are checked in one
    // comparison.
    std::vector<uint32_t> Messages() const
    {
        std::vector<uint32_t> out;
        for (const Sent& s : gSent)
            out.push_back(s.message);
        return out;
    }
};

TEST_F(Host, TestsRunHeadless)
{
    EXPECT_TRUE(plat::IsHeadless());
}

// A class is identified by its name, without regard to case, together with its instance.
// "RECORDER" for instance 7 therefore collides with the fixture's class, while the same name for
// instance 8 is a new one. An empty name is refused.
TEST_F(Host, ClassesAreRegisteredOncePerInstance)
{
    plat::WindowClass c;
    c.name = "RECORDER";
    c.procedure = &Recorder;
    c.instance = 7;
    EXPECT_FALSE(plat::RegisterClass(c));
    c.instance = 8;
    EXPECT_TRUE(plat::RegisterClass(c));
    c.name.clear();
    EXPECT_FALSE(plat::RegisterClass(c));
    plat::WindowClass found;
    ASSERT_TRUE(plat::GetClassInfo(7, "Recorder", &found));
    // The 4 extra bytes are those from SetUp, so the refused registration has not replaced the
    // first one.
    EXPECT_EQ(found.windowExtraBytes, 4);
    EXPECT_FALSE(plat::GetClassInfo(9, "Recorder", &found));
    EXPECT_EQ(plat::CreateWindowEx(0, "Nothing", "", 0, 0, 0, 1, 1, 0, 0, 7, 0), 0u);
    EXPECT_TRUE(plat::UnregisterClass("recorder", 8));
}

TEST_F(Host, CreationTellsTheSizeAndPositionOfTheClientArea)
{
    const plat::WindowHandle w = Make(plat::kWsPopup | plat::kWsCaption | plat::kWsSysMenu);
    ASSERT_NE(w, 0u);
    // These messages reach the procedure before the creating call returns, so they are in the list
    // without any reading of the queue. The indexes below depend on this order.
    EXPECT_EQ(Messages(), (std::vector<uint32_t>{plat::kWmCreate, plat::kWmSize, plat::kWmMove}));
    EXPECT_EQ(gSent[0].lParam, 0x99);
    // The caption style has a frame of 3 on each side and a title of 19. A 300 by 200 window thus
    // keeps 294 by 175 inside, and its client origin is at 10 + 3 = 13 and 20 + 3 + 19 = 42.
    EXPECT_EQ(gSent[1].lParam, plat::MakePointParam(300 - 6, 200 - 6 - 19));
    EXPECT_EQ(gSent[2].lParam, plat::MakePointParam(13, 42));
    EXPECT_FALSE(plat::IsWindowVisible(w));
    EXPECT_EQ(plat::GetWindowText(w), "title");

    plat::Rect client;
    ASSERT_TRUE(plat::GetClientRect(w, &client));
    EXPECT_EQ(client.right, 294);
    EXPECT_EQ(client.bottom, 175);
    plat::Point p{0, 0};
    ASSERT_TRUE(plat::ClientToScreen(w, &p));
    EXPECT_EQ(p.x, 13);
    EXPECT_EQ(p.y, 42);
    ASSERT_TRUE(plat::ScreenToClient(w, &p));
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);

    // The adjusted rectangle of a client area is the window's.
    plat::Rect r{0, 0, 294, 175};
    // The same frame applied outwards: left 0 - 3 = -3, top 0 - 3 - 19 = -22, right 294 + 3 = 297
    // and bottom 175 + 3 = 178, which is 300 by 200 again.
    ASSERT_TRUE(plat::AdjustWindowRect(&r, plat::kWsPopup | plat::kWsCaption, false));
    EXPECT_EQ(r.left, -3);
    EXPECT_EQ(r.top, -22);
    EXPECT_EQ(r.right - r.left, 300);
    EXPECT_EQ(r.bottom - r.top, 200);
    // A plain border is one pixel thick on each side and has no title, so 0 to 10 grows to -1 to
    // 11.
    plat::Rect border{0, 0, 10, 10};
    plat::AdjustWindowRect(&border, plat::kWsBorder, false);
    EXPECT_EQ(border.left, -1);
    EXPECT_EQ(border.bottom, 11);
}

TEST_F(Host, MovesAndStyleChangesAreToldOnlyWhenTheyChangeSomething)
{
    const plat::WindowHandle w = Make(plat::kWsPopup | plat::kWsCaption);
    gSent.clear();
    // The size is the one the window already has, so only the move is told.
    ASSERT_TRUE(plat::MoveWindow(w, 50, 60, 300, 200, false));
    EXPECT_EQ(Messages(), (std::vector<uint32_t>{plat::kWmMove}));
    gSent.clear();
    // The two flags make the call ignore its zero position and size. Without them the window would
    // go to the origin and shrink to nothing.
    ASSERT_TRUE(plat::SetWindowPos(w, 0, 0, 0, 0, 0, plat::kSwpNoMove | plat::kSwpNoSize));
    EXPECT_TRUE(gSent.empty());
    // Without a frame the client area fills the window.
    plat::SetWindowLongPtr(w, plat::kGwlStyle, static_cast<intptr_t>(plat::kWsPopup | plat::kWsVisible));
    // The frame-changed flag makes the client area be worked out again though the window stays
    // put. It grows from 294 by 175 to 300 by 200 and its origin goes from 53, 82 to 50, 60, so
    // both messages are due.
    ASSERT_TRUE(plat::SetWindowPos(w, 0, 0, 0, 0, 0, plat::kSwpNoMove | plat::kSwpNoSize | plat::kSwpFrameChanged));
    EXPECT_EQ(Messages(), (std::vector<uint32_t>{plat::kWmSize, plat::kWmMove}));
    EXPECT_EQ(gSent[0].lParam, plat::MakePointParam(300, 200));
    EXPECT_TRUE(plat::IsWindowVisible(w));
    plat::Rect rect;
    plat::GetWindowRect(w, &rect);
    EXPECT_EQ(rect.left, 50);
    EXPECT_EQ(rect.top, 60);
}

TEST_F(Host, DestroyingAndClosing)
{
    const plat::WindowHandle w = Make(0);
    // The call returns the previous value, which is 0 in a new window. The class asked for 4 extra
    // bytes, so offset 0 is the only whole slot.
    EXPECT_EQ(plat::SetWindowLongPtr(w, 0, 0x1234), 0);
    EXPECT_EQ(plat::GetWindowLongPtr(w, 0), 0x1234);
    EXPECT_EQ(plat::GetWindowLongPtr(w, 4), 0);  // past the extra bytes
    gSent.clear();
    // The default handling of a close destroys the window.
    plat::SendMessage(w, plat::kWmClose, 0, 0);
    EXPECT_EQ(Messages(), (std::vector<uint32_t>{plat::kWmClose, plat::kWmDestroy}));
    EXPECT_FALSE(plat::IsWindow(w));
    // The handle stays invalid after the destruction: a second destroy fails and the procedure
    // lookup gives null.
    EXPECT_FALSE(plat::DestroyWindow(w));
    EXPECT_EQ(plat::GetWindowProcedure(w), nullptr);
}

TEST_F(Host, CaptureFocusAndTheCursorCounter)
{
    const plat::WindowHandle a = Make(0);
    const plat::WindowHandle b = Make(0);
    gSent.clear();
    // Each call returns the former holder, with 0 for none. The first capture takes it from nobody
    // and sends nothing; the second tells window a that it lost the mouse and names b in lParam.
    EXPECT_EQ(plat::SetCapture(a), 0u);
    EXPECT_EQ(plat::SetCapture(b), a);
    ASSERT_EQ(gSent.size(), 1u);
    EXPECT_EQ(gSent[0].window, a);
    EXPECT_EQ(gSent[0].message, plat::kWmCaptureChanged);
    EXPECT_EQ(static_cast<plat::WindowHandle>(gSent[0].lParam), b);
    EXPECT_TRUE(plat::ReleaseCapture());
    EXPECT_EQ(plat::GetCapture(), 0u);

    gSent.clear();
    EXPECT_EQ(plat::SetFocus(a), 0u);
    EXPECT_EQ(plat::SetFocus(b), a);
    // The old holder hears of its loss before the new one hears of its gain. The first entry
    // belongs to the call for a, the other two to the call for b.
    EXPECT_EQ(Messages(), (std::vector<uint32_t>{plat::kWmSetFocus, plat::kWmKillFocus, plat::kWmSetFocus}));
    // Destroying the window with the focus leaves nobody focused; it does not go back to a.
    plat::DestroyWindow(b);
    EXPECT_EQ(plat::GetFocus(), 0u);

    // The counter starts at 0 and each call returns the new value. Hides and shows are balanced
    // here, so the test leaves the counter at 0.
    EXPECT_EQ(plat::ShowCursor(false), -1);
    EXPECT_EQ(plat::ShowCursor(false), -2);
    EXPECT_EQ(plat::ShowCursor(true), -1);
    EXPECT_EQ(plat::ShowCursor(true), 0);
}

TEST_F(Host, PaintingIsAskedForOnceUntilItIsDone)
{
    const plat::WindowHandle a = Make(0);
    const plat::WindowHandle b = Make(0);
    // The second request adds nothing while the first is still pending, so the queue holds one
    // paint message for both.
    EXPECT_TRUE(plat::InvalidateRect(a, nullptr, false));
    EXPECT_TRUE(plat::InvalidateRect(a, nullptr, false));
    EXPECT_EQ(plat::GetQueuedMessageCount(), 1u);
    plat::Message m;
    ASSERT_TRUE(plat::PeekMessage(&m, true));
    EXPECT_EQ(m.message, plat::kWmPaint);
    plat::DispatchMessage(m);  // the default handling validates
    EXPECT_TRUE(plat::InvalidateRect(a, nullptr, false));
    EXPECT_EQ(plat::GetQueuedMessageCount(), 1u);
    plat::ClearMessageQueue();
    // Marks window a as painted, so that the next request for it counts as new. The request for
    // all windows then queues one message for a and one for b.
    plat::BeginPaint(a);
    // Window 0 is every window.
    EXPECT_TRUE(plat::InvalidateRect(0, nullptr, false));
    EXPECT_EQ(plat::GetQueuedMessageCount(), 2u);
    EXPECT_FALSE(plat::InvalidateRect(b + 1, nullptr, false));
    // Showing a hidden window asks for painting too.
    plat::ClearMessageQueue();
    plat::BeginPaint(a);
    // The result tells whether the window was visible before the call, not whether the call
    // worked; a was created hidden, hence false.
    EXPECT_FALSE(plat::ShowWindow(a, plat::kSwShowNormal));
    EXPECT_TRUE(plat::IsWindowVisible(a));
    EXPECT_EQ(plat::GetQueuedMessageCount(), 1u);
}

TEST_F(Host, RegisteredMessagesKeepTheirNumbers)
{
    const uint32_t wheel = plat::RegisterWindowMessage("MSWHEEL_ROLLMSG");
    // Registered numbers start at a fixed lower bound, so they can't collide with the built-in
    // messages below it. Names are compared without case, and 0 is the answer for an empty or null
    // name.
    EXPECT_GE(wheel, plat::kWmFirstRegistered);
    EXPECT_EQ(plat::RegisterWindowMessage("mswheel_rollmsg"), wheel);
    EXPECT_NE(plat::RegisterWindowMessage("Other"), wheel);
    EXPECT_EQ(plat::RegisterWindowMessage(""), 0u);
    EXPECT_EQ(plat::RegisterWindowMessage(nullptr), 0u);
}

TEST_F(Host, TheScreenFollowsTheDisplayMode)
{
    EXPECT_EQ(plat::GetSystemMetrics(plat::kSmCxScreen), 1024);
    EXPECT_EQ(plat::GetSystemMetrics(plat::kSmCyScreen), 768);
    EXPECT_EQ(plat::GetScreenBitsPerPixel(), 16u);
    plat::DirectDraw* dd = nullptr;
    ASSERT_EQ(plat::DirectDrawCreate(nullptr, &dd), plat::kDDOk);
    // The handle 0x55 belongs to no window made here; the test only checks that the number is kept
    // as the exclusive one.
    ASSERT_EQ(dd->SetCooperativeLevel(0x55, plat::kSclExclusive | plat::kSclFullScreen), plat::kDDOk);
    EXPECT_EQ(plat::GetExclusiveWindow(), 0x55u);
    ASSERT_EQ(dd->SetDisplayMode(800, 600, 32), plat::kDDOk);
    EXPECT_EQ(plat::GetSystemMetrics(plat::kSmCxScreen), 800);
    EXPECT_EQ(plat::GetScreenBitsPerPixel(), 32u);
    plat::Rect work;
    ASSERT_TRUE(plat::GetWorkArea(&work));
    EXPECT_EQ(work.right, 800);
    EXPECT_EQ(work.bottom, 600);
    // The vertical blank is waited for, not polled; at rate 0 at once.
    EXPECT_EQ(dd->WaitForVerticalBlank(1, 0), plat::kDDOk);
    EXPECT_EQ(dd->WaitForVerticalBlank(7, 0), plat::kDDErrInvalidParams);
    // Releasing the object ends the exclusive mode too: the owner goes back to 0 and the screen to
    // the desktop's 1024, with no explicit restore of the mode.
    dd->Release();
    EXPECT_EQ(plat::GetExclusiveWindow(), 0u);
    EXPECT_EQ(plat::GetSystemMetrics(plat::kSmCxScreen), 1024);

    // A larger desktop (the host's real one) is taken while it is shown.
    plat::SetDesktopSize(1280, 1024);
    EXPECT_EQ(plat::GetSystemMetrics(plat::kSmCxScreen), 1280);
    uint32_t lines = 0;
    EXPECT_TRUE(plat::GetWheelScrollLines(&lines));
    EXPECT_EQ(lines, 3u);
    // With false as the second argument the setting counts as not available, so the query fails
    // even though a number of lines was given.
    plat::SetWheelScrollLines(5, false);
    EXPECT_FALSE(plat::GetWheelScrollLines(&lines));
}

TEST_F(Host, ThePrimaryGenerationCountsWhatTheScreenShows)
{
    plat::DirectDraw* dd = nullptr;
    ASSERT_EQ(plat::DirectDrawCreate(nullptr, &dd), plat::kDDOk);
    EXPECT_EQ(plat::GetVisiblePrimary(), nullptr);
    plat::SurfaceDesc desc;
    desc.flags = plat::kSdCaps;
    desc.caps = plat::kCapsPrimarySurface;
    plat::Surface* primary = nullptr;
    ASSERT_EQ(dd->CreateSurface(&desc, &primary), plat::kDDOk);
    EXPECT_EQ(plat::GetVisiblePrimary(), primary);
    // Only a change of this number has meaning, not its size, so the tests compare for equal or
    // different. Filling the visible primary changes it; filling an off-screen surface with the
    // same colour must not.
    uint32_t generation = plat::GetPrimaryGeneration();
    plat::BltFx fx;
    fx.fillColor = 0x1234;
    ASSERT_EQ(primary->Blt(nullptr, nullptr, nullptr, plat::kBltColorFill, &fx), plat::kDDOk);
    EXPECT_NE(plat::GetPrimaryGeneration(), generation);
    generation = plat::GetPrimaryGeneration();
    plat::SurfaceDesc off;
    off.flags = plat::kSdCaps | plat::kSdWidth | plat::kSdHeight;
    off.width = 4;
    off.height = 4;
    off.caps = plat::kCapsOffscreenPlain;
    plat::Surface* other = nullptr;
    ASSERT_EQ(dd->CreateSurface(&off, &other), plat::kDDOk);
    ASSERT_EQ(other->Blt(nullptr, nullptr, nullptr, plat::kBltColorFill, &fx), plat::kDDOk);
    EXPECT_EQ(plat::GetPrimaryGeneration(), generation);
    other->Release();
    primary->Release();
    // The visible primary follows the surface's life: once the last reference is released, the
    // pointer is null again.
    EXPECT_EQ(plat::GetVisiblePrimary(), nullptr);
    dd->Release();
}

TEST_F(Host, TheSystemPaletteTakesLogicalPalettes)
{
    const plat::WindowHandle a = Make(0);
    const plat::WindowHandle b = Make(0);
    EXPECT_EQ(plat::GetSystemPaletteUse(), plat::kSysPalStatic);
    EXPECT_EQ(plat::GetNumReservedColors(), 20u);
    // The first entry equals a static colour and needs no slot of its own. The other two take
    // slots 10 and 11 of the system palette, which is where they are read back below: red 10 in
    // the first, blue 60 in the second.
    plat::PaletteEntry entries[3] = {{0, 0, 0, 0}, {10, 20, 30, 0}, {40, 50, 60, plat::kPcReserved}};
    const plat::PaletteHandle palette = plat::CreatePalette(entries, 3);
    ASSERT_NE(palette, 0u);
    EXPECT_EQ(plat::CreatePalette(entries, 0), 0u);
    EXPECT_EQ(plat::SelectPalette(a, palette, false), 0u);
    plat::ClearMessageQueue();
    // Black is a static colour already: two entries change.
    EXPECT_EQ(plat::RealizePalette(a), 2u);
    plat::Message m;
    // The change is queued, not sent, and goes to the other window, with the one that caused it in
    // wParam. Realizing the same palette again changes no entry and returns 0.
    ASSERT_TRUE(plat::PeekMessage(&m, true));
    EXPECT_EQ(m.window, b);
    EXPECT_EQ(m.message, plat::kWmPaletteChanged);
    EXPECT_EQ(m.wParam, a);
    EXPECT_EQ(plat::RealizePalette(a), 0u);
    plat::PaletteEntry system[2];
    ASSERT_EQ(plat::GetSystemPaletteEntries(10, 2, system), 2u);
    EXPECT_EQ(system[0].red, 10);
    EXPECT_EQ(system[1].blue, 60);
    EXPECT_TRUE(plat::UnrealizeObject(palette));
    EXPECT_TRUE(plat::DeletePalette(palette));
    // The palette was deleted while still selected into a. Realizing then simply finds nothing to
    // do, and the old handle is refused.
    EXPECT_EQ(plat::RealizePalette(a), 0u);
    EXPECT_FALSE(plat::UnrealizeObject(palette));
}

// --- The message queue's event source ---------------------------------------------

std::atomic<int> gPumps{0};
// These are atomic because the loop's thread and a posting thread both touch them. The first test
// that pumps compares absolute counts and does not reset them, so no test before it may pump this
// source; later ones set them to zero themselves.
std::atomic<int> gWaits{0};
std::atomic<int> gWakes{0};
std::atomic<bool> gWoken{false};

// Stands in for a window system with no events. Asked not to wait, it only counts; asked to wait,
// it sleeps in steps of 1 ms until woken or until the deadline. The wait is counted before the
// sleeping starts, so that another thread can tell when the loop is waiting.
void FakePump(bool wait, std::chrono::steady_clock::time_point deadline)
{
    ++gPumps;
    if (!wait)
        return;
    ++gWaits;
    while (!gWoken.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The count goes up before the flag is set, so it is already visible when the waiting side leaves
// its loop. The flag stays set: a test that needs another real wait must clear it.
void FakeWake()
{
    ++gWakes;
    gWoken = true;
}

std::atomic<int> gShows{0};

void FakeShow()
{
    ++gShows;
}

// The queue is given the address of a source, so this one is static, and tests with a local source
// detach it before they return.
const plat::EventSource kFakeSource{&FakePump, &FakeWake, &FakeShow};

// Only a frame with something new calls the show function. A source without that function, or no
// source at all, must be accepted too, so the count stays at 1 to the end.
TEST(MessageQueueSource, AFrameWithSomethingNewIsShownAtOnce)
{
    plat::ClearMessageQueue();
    plat::SetEventSource(&kFakeSource);
    gShows = 0;
    plat::NoteFrameShown(false);
    EXPECT_EQ(gShows.load(), 0);
    plat::NoteFrameShown(true);
    EXPECT_EQ(gShows.load(), 1);
    // A source that shows frames itself when pumped.
    const plat::EventSource pumpedOnly{&FakePump, &FakeWake, nullptr};
    plat::SetEventSource(&pumpedOnly);
    plat::NoteFrameShown(true);
    plat::SetEventSource(nullptr);
    plat::NoteFrameShown(true);
    EXPECT_EQ(gShows.load(), 1);
}

TEST(MessageQueueSource, TheSourceIsPumpedAndWokenByPostsFromOtherThreads)
{
    plat::ClearMessageQueue();
    plat::SetEventSource(&kFakeSource);
    plat::Message m;
    // Without a frame rate the source is only asked for what waits.
    EXPECT_FALSE(plat::PeekMessage(&m, true));
    EXPECT_EQ(gPumps.load(), 1);
    EXPECT_EQ(gWaits.load(), 0);
    // A queued message is read without asking the source.
    plat::PostMessage(1, 0x400, 0, 0);
    EXPECT_TRUE(plat::PeekMessage(&m, true));
    EXPECT_EQ(gPumps.load(), 1);
    // Found empty after it, the queue answers at once: the loop ticks.
    EXPECT_FALSE(plat::PeekMessage(&m, true));

    // With a frame rate the source waits, and a post from another thread
    // ends the wait.
    plat::SetIdleFrameRate(1);
    // Posts only once the loop is known to wait, so the message has to end a wait and can't simply
    // be found in the queue. If the loop never waited, this thread would spin and the join below
    // would hang.
    std::thread poster([] {
        while (gWaits.load() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        plat::PostMessage(2, 0x401, 0, 0);
    });
    EXPECT_TRUE(plat::PeekMessage(&m, true));
    poster.join();
    EXPECT_EQ(m.message, 0x401u);
    EXPECT_EQ(gWaits.load(), 1);
    EXPECT_EQ(gWakes.load(), 1);
    plat::SetIdleFrameRate(0);
    plat::SetEventSource(nullptr);
}

// The window system's events as the source turns them into messages: a
// button's release and a move after it, both waiting at once.
std::atomic<int> gInputPumps{0};
// Posts its two events on the first call only. Later calls bring nothing, which lets the loop that
// drains the queue come to an end.
void InputPump(bool, std::chrono::steady_clock::time_point)
{
    if (gInputPumps++ != 0)
        return;
    plat::PostMessage(1, plat::kWmLButtonUp, 0, plat::MakePointParam(10, 10));
    plat::PostMessage(1, plat::kWmMouseMove, 0, plat::MakePointParam(90, 10));
}

TEST(MessageQueueSource, WhatAHandlerPostsComesBeforeTheInputAlreadyWaiting)
{
    plat::ClearMessageQueue();
    const plat::EventSource source{&InputPump, &FakeWake, nullptr};
    plat::SetEventSource(&source);
    gInputPumps = 0;
    plat::Message m;
    ASSERT_TRUE(plat::PeekMessage(&m, true));
    EXPECT_EQ(m.message, plat::kWmLButtonUp);
    // The release's handler posts a move at its own point: it is taken
    // before the move that waits, then that one, then what the program
    // posted later, in order.
    plat::PostMessage(1, plat::kWmMouseMove, 0, plat::MakePointParam(10, 10));
    plat::PostMessage(1, 0x400, 0, 0);
    std::vector<std::pair<uint32_t, intptr_t>> order;
    while (plat::PeekMessage(&m, true))
        order.emplace_back(m.message, m.lParam);
    // Both messages posted after the release come out first, in the order they were posted. The
    // move at 90 is last although the pump had queued it earlier than either of them.
    EXPECT_EQ(order, (std::vector<std::pair<uint32_t, intptr_t>>{{plat::kWmMouseMove, plat::MakePointParam(10, 10)},
                                                                 {0x400, 0},
                                                                 {plat::kWmMouseMove, plat::MakePointParam(90, 10)}}));
    EXPECT_EQ(plat::GetQueuedMessageCount(), 0u);
    plat::SetEventSource(nullptr);
}

// --- Waiting while idle ------------------------------------------------------------------

struct WakeCase {
    const char* name;
    // Also the expected result: a post gives the loop a message, while a wake ends the wait with
    // none.
    bool post;  // else WakeMessageLoop
};

TEST(IdleWait, AfterAnUnchangedFrameOnlyAMessageOrAWakeFromAnotherThreadEndsTheWait)
{
    for (const WakeCase& c : {WakeCase{"a posted message", true}, WakeCase{"a wake", false}}) {
        SCOPED_TRACE(c.name);
        plat::ClearMessageQueue();
        // An unchanged frame is what allows a wait without a time limit; after a changed one the
        // wait would end at the frame boundary.
        plat::NoteFrameShown(false);
        const IdleWaitResult r = PeekWhileWaiting([&c] {
            if (c.post)
                plat::PostMessage(3, 0x402, 7, 0);
            else
                plat::WakeMessageLoop();
        });
        EXPECT_TRUE(r.untimed);
        EXPECT_EQ(r.got, c.post);
        EXPECT_EQ(r.end, c.post ? plat::WaitEnd::Message : plat::WaitEnd::Wake);
        if (c.post) {
            EXPECT_EQ(r.message.message, 0x402u);
        }
        // The loop ticks after it; the next wait ends at the frame boundary.
        EXPECT_FALSE(PeekWithNothingHappening().untimed);
    }
}

struct TimedCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table can't capture anything.
    void (*before)();
};

TEST(IdleWait, OtherwiseAnEmptyQueueWaitsOnlyToTheFrameBoundary)
{
    const TimedCase cases[] = {
        {"after a changed frame", [] { plat::NoteFrameShown(true); }},
        {"after a removed message and the tick for it",
         [] {
             // The first peek takes the message and the second gets the immediate empty answer
             // meant for the tick. Only the third, made by the helper, can wait.
             plat::NoteFrameShown(false);
             plat::PostMessage(1, 0x400, 0, 0);
             plat::Message m;
             plat::PeekMessage(&m, true);
             plat::PeekMessage(&m, true);
         }},
        {"after a wake from the loop's own thread",
         [] {
             // Nobody is waiting when this wake comes, so it is remembered and limits the next
             // wait instead of ending a current one.
             plat::NoteFrameShown(false);
             plat::WakeMessageLoop();
         }},
    };
    for (const TimedCase& c : cases) {
        SCOPED_TRACE(c.name);
        plat::ClearMessageQueue();
        c.before();
        const IdleWaitResult r = PeekWithNothingHappening();
        EXPECT_FALSE(r.got);
        EXPECT_FALSE(r.untimed);
        EXPECT_EQ(r.end, plat::WaitEnd::Deadline);
    }
}

TEST(IdleWait, TheQueueFoundEmptyAfterARemovedMessageAnswersAtOnceForTheTick)
{
    plat::ClearMessageQueue();
    plat::SetIdleFrameRate(60);
    plat::SetUntimedWaitLimit(std::chrono::seconds(30));
    plat::NoteFrameShown(false);
    plat::PostMessage(1, 0x400, 0, 0);
    plat::PostMessage(1, 0x401, 0, 0);
    plat::Message m;
    ASSERT_TRUE(plat::PeekMessage(&m, true));
    ASSERT_TRUE(plat::PeekMessage(&m, true));
    // Read after both messages are taken, so that any wait begun by the next peek would show as a
    // higher count.
    const uint32_t waits = plat::GetWaitStats().waits;
    // The loop's tick shows what the messages did before anything waits.
    EXPECT_FALSE(plat::PeekMessage(&m, true));
    EXPECT_EQ(plat::GetWaitStats().waits, waits);
    plat::SetIdleFrameRate(0);
    plat::SetUntimedWaitLimit(std::chrono::milliseconds(0));
    // After the tick the wait comes, to the frame boundary.
    const IdleWaitResult r = PeekWithNothingHappening();
    EXPECT_FALSE(r.untimed);
    EXPECT_EQ(r.end, plat::WaitEnd::Deadline);
    // A loop that took the quit ticks no more: nothing is due after it.
    plat::PostQuitMessage(0);
    // Taking an ordinary message would make the next empty peek return without waiting. After the
    // quit it does wait, so the count rises by exactly one.
    ASSERT_TRUE(plat::PeekMessage(&m, true));
    const uint32_t before = plat::GetWaitStats().waits;
    PeekWithNothingHappening();
    EXPECT_EQ(plat::GetWaitStats().waits, before + 1);
}

TEST(IdleWait, AWakeDuringATickOutlastsThatTicksUnchangedFrame)
{
    // A timer's post, or a control that steps on a later frame, during the
    // tick; the tick's frame then shows nothing new.
    plat::ClearMessageQueue();
    // The wake comes before the frame is noted. Noting an unchanged frame must not cancel it, or a
    // step due on the next frame would wait for input.
    plat::WakeMessageLoop();
    plat::NoteFrameShown(false);
    const IdleWaitResult woken = PeekWithNothingHappening();
    EXPECT_FALSE(woken.untimed);
    EXPECT_EQ(woken.end, plat::WaitEnd::Deadline);
    // One wait only: the next unchanged frame waits for input again.
    plat::NoteFrameShown(false);
    EXPECT_TRUE(PeekWhileWaiting([] { plat::WakeMessageLoop(); }).untimed);
}

TEST(IdleWait, TheEventSourceDoesTheUntimedWaitAndIsWoken)
{
    plat::ClearMessageQueue();
    gPumps = 0;
    gWaits = 0;
    gWakes = 0;
    // An earlier test may have left the flag set, and the fake wait would then end at once without
    // any wake.
    gWoken = false;
    plat::SetEventSource(&kFakeSource);
    plat::NoteFrameShown(false);
    const IdleWaitResult r = PeekWhileWaiting([] { plat::WakeMessageLoop(); });
    plat::SetEventSource(nullptr);
    EXPECT_TRUE(r.untimed);
    EXPECT_FALSE(r.got);
    EXPECT_EQ(r.end, plat::WaitEnd::Wake);
    EXPECT_EQ(gWaits.load(), 1);
    EXPECT_EQ(gWakes.load(), 1);
}

// --- Characters of the code page ----------------------------------------------------

struct TextCase {
    uint32_t codePage;
    const char* utf8;
    std::string bytes;
};

class CodePageText : public testing::TestWithParam<TextCase> {};

// The code page belongs to the process, so the old one is put back. The check in between is a
// non-fatal one, so the restoring line runs even when it fails.
TEST_P(CodePageText, TypedTextBecomesCodePageBytes)
{
    const uint32_t old = plat::GetProcessCodePage();
    plat::SetProcessCodePage(GetParam().codePage);
    EXPECT_EQ(plat::Utf8ToCodePage(GetParam().utf8), GetParam().bytes);
    plat::SetProcessCodePage(old);
}

// In page 1252 the bytes C3 A9 become E9 and E2 82 AC become 80. The literal before "b" is split
// because a hex escape would otherwise take the b as another digit. With the unknown page 99999
// only the ASCII characters remain.
INSTANTIATE_TEST_SUITE_P(
    Pages, CodePageText,
    testing::Values(TextCase{1252, "abc", "abc"}, TextCase{1252, "\xC3\xA9\xE2\x82\xAC", "\xE9\x80"},
                    // No code in the page: left out.
                    TextCase{1252, "a\xE3\x81\x82z", "az"},
                    TextCase{932, "\xE3\x81\x82", "\x82\xA0"},
                    // Malformed sequences are skipped byte by byte.
                    TextCase{1252, "\xC3x\xFF" "b", "xb"}, TextCase{1252, "\xE2\x82", ""},
                    TextCase{99999, "ok\xC3\xA9", "ok"}));

// --- Screenshots ---------------------------------------------------------------------

TEST(BmpWriter, SixteenBitSurfacesAreWrittenBottomUpInThreeByteRows)
{
    plat::ResetSurfaceMachine();
    plat::DirectDraw* dd = nullptr;
    ASSERT_EQ(plat::DirectDrawCreate(nullptr, &dd), plat::kDDOk);
    plat::SurfaceDesc desc;
    desc.flags = plat::kSdCaps | plat::kSdWidth | plat::kSdHeight;
    desc.width = 3;
    desc.height = 2;
    desc.caps = plat::kCapsOffscreenPlain | plat::kCapsSystemMemory;
    plat::Surface* s = nullptr;
    ASSERT_EQ(dd->CreateSurface(&desc, &s), plat::kDDOk);
    plat::SurfaceDesc locked;
    ASSERT_EQ(s->Lock(nullptr, &locked, 0), plat::kDDOk);
    uint16_t* row0 = static_cast<uint16_t*>(locked.surface);
    // The pitch is in bytes and may exceed the three pixels of a row, so the step to the second
    // row is made on a byte pointer.
    uint16_t* row1 = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(locked.surface) + locked.pitch);
    row0[0] = 0xF800;  // red
    row0[1] = 0x07E0;  // green
    row0[2] = 0x001F;  // blue
    row1[0] = 0xFFFF;
    row1[1] = 0x8410;  // 16/31 red, 32/63 green, 16/31 blue
    row1[2] = 0;
    s->Unlock(nullptr);

    std::vector<uint8_t> bytes;
    ASSERT_TRUE(plat::EncodeSurfaceBmp(s, nullptr, bytes));
    std::vector<uint8_t> header;
    // Appends the low n bytes of v, lowest first, as the BMP format stores numbers: 78 in four
    // bytes becomes 78, 0, 0, 0.
    auto word = [&header](uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            header.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    header = {'B', 'M'};
    // Three pixels take 9 bytes, padded to 12 because BMP rows end on a multiple of four. Two rows
    // make 24 bytes, and with 54 bytes of headers the file has 78.
    word(78, 4);    // file size
    word(0, 4);     // reserved
    word(54, 4);    // pixel offset
    word(40, 4);    // info header size
    word(3, 4);     // width
    word(2, 4);     // height
    word(1, 2);     // planes
    word(24, 2);    // bits per pixel
    word(0, 4);     // no compression
    word(24, 4);    // pixel bytes
    word(2835, 4);  // 72 dots per inch
    word(2835, 4);
    word(0, 4);
    word(0, 4);
    ASSERT_EQ(bytes.size(), 78u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 54), header);
    // The lower row comes first, and each pixel is blue, green, red. The middle grey is scaled and
    // rounded down: 16 * 255 / 31 = 131 and 32 * 255 / 63 = 129. Three zero bytes pad each row.
    const std::vector<uint8_t> pixels = {255, 255, 255, 131, 129, 131, 0, 0, 0, 0, 0, 0,
                                         0,   0,   255, 0,   255, 0,   255, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 54, bytes.end()), pixels);

    // A part of the surface; parts outside it are cut off.
    const plat::Rect part{2, 0, 9, 1};
    // The right edge 9 is cut to the width 3, which leaves one pixel, the blue one. The output is
    // replaced, not appended to, so width and height are again at offsets 18 and 22.
    ASSERT_TRUE(plat::EncodeSurfaceBmp(s, &part, bytes));
    EXPECT_EQ(bytes[18], 1);
    EXPECT_EQ(bytes[22], 1);
    EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 54, bytes.begin() + 57)), (std::vector<uint8_t>{255, 0, 0}));
    const plat::Rect outside{5, 5, 9, 9};
    EXPECT_FALSE(plat::EncodeSurfaceBmp(s, &outside, bytes));
    EXPECT_FALSE(plat::EncodeSurfaceBmp(nullptr, nullptr, bytes));
    EXPECT_FALSE(plat::SaveSurfaceAsBmp(s, "/nonexistent-folder/x.bmp"));
    s->Release();
    dd->Release();
}

// --- Message boxes --------------------------------------------------------------------

int gHostBoxes = 0;
int gHostAnswer = 0;
// Plays the window system's box. An answer of 0 means that it could not be shown.
int HostBox(const plat::MessageBoxRequest&)
{
    ++gHostBoxes;
    return gHostAnswer;
}

TEST(MessageBoxes, AScriptAnswersFirstThenTheWindowSystemThenTheDefault)
{
    plat::SetHostMessageBox(&HostBox);
    gHostAnswer = plat::kIdNo;
    EXPECT_EQ(plat::MessageBox(0, "t", "c", plat::kMbYesNo), plat::kIdNo);
    EXPECT_EQ(gHostBoxes, 1);
    // A box the window system could not show gets the default answer.
    gHostAnswer = 0;
    EXPECT_EQ(plat::MessageBox(0, "t", "c", plat::kMbYesNo), plat::kIdYes);
    plat::SetMessageBoxScript([](const plat::MessageBoxRequest&) { return plat::kIdCancel; });
    EXPECT_EQ(plat::MessageBox(0, "t", "c", plat::kMbOkCancel), plat::kIdCancel);
    // Still 2: the script answered the last box, so the host was not asked.
    EXPECT_EQ(gHostBoxes, 2);
    // Both hooks are process-wide and are removed here, so later boxes don't reach them.
    plat::SetMessageBoxScript(nullptr);
    plat::SetHostMessageBox(nullptr);
}

#ifdef TRAVONEL_HAVE_SDL2

struct KeyCase {
    int32_t scancode;
    int32_t keycode;
    uint32_t vk;
};

class SdlKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(SdlKeys, KeysGetTheirVirtualKeyCodes)
{
    EXPECT_EQ(plat::host::VirtualKeyFromSdl(GetParam().scancode, GetParam().keycode), GetParam().vk);
}

// Letters follow the symbol, not the place of the key: the Q position that types an a gives 0x41.
// Left and right modifiers share one code, and a key without a code gives 0.
INSTANTIATE_TEST_SUITE_P(
    Keys, SdlKeys,
    testing::Values(KeyCase{SDL_SCANCODE_A, SDLK_a, 0x41}, KeyCase{SDL_SCANCODE_Q, SDLK_a, 0x41},  // by symbol
                    KeyCase{SDL_SCANCODE_Z, SDLK_z, 0x5A}, KeyCase{SDL_SCANCODE_0, SDLK_0, 0x30},
                    KeyCase{SDL_SCANCODE_F1, SDLK_F1, 0x70}, KeyCase{SDL_SCANCODE_F12, SDLK_F12, 0x7B},
                    KeyCase{SDL_SCANCODE_RETURN, SDLK_RETURN, 0x0D}, KeyCase{SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0x1B},
                    KeyCase{SDL_SCANCODE_LEFT, SDLK_LEFT, 0x25}, KeyCase{SDL_SCANCODE_DOWN, SDLK_DOWN, 0x28},
                    KeyCase{SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 0x10}, KeyCase{SDL_SCANCODE_RCTRL, SDLK_RCTRL, 0x11},
                    KeyCase{SDL_SCANCODE_LALT, SDLK_LALT, 0x12}, KeyCase{SDL_SCANCODE_KP_5, SDLK_KP_5, 0x65},
                    KeyCase{SDL_SCANCODE_KP_0, SDLK_KP_0, 0x60}, KeyCase{SDL_SCANCODE_DELETE, SDLK_DELETE, 0x2E},
                    KeyCase{SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, 0xBA},
                    KeyCase{SDL_SCANCODE_SLASH, SDLK_SLASH, 0xBF}, KeyCase{SDL_SCANCODE_SPACE, SDLK_SPACE, 0x20},
                    KeyCase{SDL_SCANCODE_MUTE, SDLK_MUTE, 0}));

// Control with a letter gives the letter's place in the alphabet, so c gives 3. With Alt held as
// well, or without Control, a letter gives 0.
TEST(SdlKeysCharacters, ControlKeysGiveTheirCharacters)
{
    EXPECT_EQ(plat::host::ControlCharacterFromSdl(SDLK_RETURN, 0), 13u);
    EXPECT_EQ(plat::host::ControlCharacterFromSdl(SDLK_BACKSPACE, 0), 8u);
    EXPECT_EQ(plat::host::ControlCharacterFromSdl(SDLK_TAB, 0), 9u);
    EXPECT_EQ(plat::host::ControlCharacterFromSdl(SDLK_ESCAPE, 0), 27u);
    EXPECT_EQ(plat::host::ControlCharacterFromSdl(SDLK_c, KMOD_LCTRL), 3u);
    EXPECT_EQ(plat::host::ControlCharacterFromSdl(SDLK_c, KMOD_LCTRL | KMOD_LALT), 0u);
    EXPECT_EQ(plat::host::ControlCharacterFromSdl(SDLK_c, 0), 0u);
}

#endif

// --- The real window system under a virtual X server ----------------------------------

using travonel_test::HaveVirtualX;
using travonel_test::OnPath;
using travonel_test::VirtualXCommand;

TEST(SdlWindow, TheDemoRunsInARealWindowUnderAVirtualXServer)
{
#if !defined(TRAVONEL_HAVE_SDL2) || !defined(TRAVONEL_DISPLAY_DEMO)
    GTEST_SKIP() << "built without SDL2";
#else
    if (!HaveVirtualX())
        GTEST_SKIP() << "xvfb-run is not installed";
    const std::string shot = testing::TempDir() + "travonel_window_selftest.bmp";
    // A picture left from an earlier run must not be taken for the result of this one.
    std::remove(shot.c_str());
    // The X and D-Bus libraries SDL loads keep memory to the end of the
    // process; leak checks of a sanitizer build are left to the headless tests.
    const std::string command = std::string("env -u TRAVONEL_HEADLESS TRAVONEL_WINDOWED=1 ASAN_OPTIONS=detect_leaks=0 ") +
                                VirtualXCommand() + "'" + TRAVONEL_DISPLAY_DEMO + "' --selftest '" + shot +
                                "' > /dev/null";
    const int status = std::system(command.c_str());
    // The value from system() is a wait status, not an exit code. It must be known that the shell
    // exited normally before the code is extracted.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::ifstream in(shot, std::ios::binary);
    // The extra parentheses around the first argument keep this from being read as a function
    // declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(shot.c_str());
    // A row of 800 * 3 = 2400 bytes is already a multiple of four, so there is no padding to add
    // to the size.
    ASSERT_EQ(bytes.size(), 54u + 800u * 600u * 3u);
    EXPECT_EQ(bytes[18] | bytes[19] << 8, 800);
    EXPECT_EQ(bytes[22] | bytes[23] << 8, 600);
#endif
}

struct DisplayCase {
    const char* name;
    // A prefix for the shell command: it calls env to unset or set variables for the child only,
    // leaving the test process as it is.
    const char* environment;
    int exitCode;
    bool toldWhy;
};

TEST(NoDisplay, AProgramThatNeedsAWindowSaysSoAndFailsUnlessHeadlessIsAskedFor)
{
#ifndef TRAVONEL_DISPLAY_DEMO
    GTEST_SKIP() << "no display demo";
#else
    const std::string err = testing::TempDir() + "travonel_no_display.txt";
    const DisplayCase cases[] = {
        {"no display named", "env -u DISPLAY -u WAYLAND_DISPLAY -u TRAVONEL_HEADLESS", 1, true},
        {"headless asked for", "env -u DISPLAY -u WAYLAND_DISPLAY TRAVONEL_HEADLESS=1", 0, false},
    };
    for (const DisplayCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The timeout turns a hang into exit code 124, which matches neither case. Each run
        // truncates the error file, so text from the case before can't be found in it.
        const std::string command = std::string(c.environment) + " ASAN_OPTIONS=detect_leaks=0 timeout 60 '" +
                                    TRAVONEL_DISPLAY_DEMO + "' --frames 3 > /dev/null 2> '" + err + "'";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
        std::ifstream in(err);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Checked in both directions: the message must appear when no display is found and must be
        // absent when headless running was asked for.
        EXPECT_EQ(text.find("The program needs a window, but no display was found") != std::string::npos, c.toldWhy)
            << text;
        EXPECT_EQ(text.find("Set TRAVONEL_HEADLESS=1 to run it without one.") != std::string::npos, c.toldWhy);
    }
    std::remove(err.c_str());
#endif
}

}  // namespace
