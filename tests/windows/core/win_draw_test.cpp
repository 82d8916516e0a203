// The window tree on the memory display: the manager as display hook, the
// redraw pass, own buffers, shaped windows and input from the platform queue.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "foundation/com/service_accessors.h"
#include "platform/host/message_queue.h"
#include "platform/host/window.h"
#include "tests/support/table_slots.h"
#include "tests/windows/win_display_fixture.h"

namespace travonel_test {
namespace {

using cWinDraw = cWinDisplayTest;

// Checks the links made at start: the services return this manager and style, the manager knows
// the main window as its graphics system, and both share one input target. The root covers the 800
// by 600 display and has no buffer of its own, so it draws into the display buffer.
TEST_F(cWinDraw, ManagerMeetsTheDisplayAndTheMainWindow)
{
    StartWindows();
    EXPECT_EQ(KXGetWinMgr(), mMgr);
    EXPECT_EQ(KXGetWinStyle(), mStyle);
    cKXMainWindowW95* main = mDisplay->GetMainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(mMgr->GetGraphicsSystem(), main);
    EXPECT_EQ(main->GetInputTarget(), mMgr->GetInputTarget());
    EXPECT_EQ(*mRoot->GetAreaRect(), (cKXRect{0, 0, 800, 600}));
    EXPECT_FALSE(mRoot->IsCreated());
    EXPECT_EQ(mRoot->GetDrawBuffer(), mMgr->GetDisplayBuffer());
    EXPECT_NE(mMgr->GetDisplayBuffer(), nullptr);

    // Slots 15 and 16 of the main interface, called as a plug-in calls them,
    // relay to the main window's PausePainting and ResumePainting.
    void* face = static_cast<cKXWinMgrInterface*>(mMgr);
    EXPECT_TRUE((CallSlot<bool, uintptr_t, uintptr_t>(face, 1 + 15, 0, 0)));
    EXPECT_TRUE(main->IsPaintingPaused());
    EXPECT_TRUE((CallSlot<bool, uintptr_t, uintptr_t>(face, 1 + 16, 0, 0)));
    EXPECT_FALSE(main->IsPaintingPaused());
}

// Contrasts a window that paints straight to the display, and so must draw in each pass, with a
// buffered one that draws once and is then copied. A child without a buffer draws into the nearest
// buffered ancestor and shares its rhythm.
TEST_F(cWinDraw, UnbufferedWindowsDrawEveryPassBufferedOnlyAfterInvalidate)
{
    StartWindows();
    const uint32_t red = Native(255, 0, 0), blue = Native(0, 0, 255), green = Native(0, 255, 0);
    cFillWin* plain = AddFill(1, {10, 10, 60, 60}, red);
    cFillWin* panel = AddFill(2, {100, 100, 300, 200}, blue, nullptr, kKXWinFlagBuffered);
    cFillWin* inner = AddFill(3, {20, 30, 40, 50}, green, panel);
    ASSERT_NE(panel->GetOwnBuffer(), nullptr);
    EXPECT_EQ(inner->GetDrawBuffer(), panel->GetOwnBuffer());
    // Relative to the panel, because the panel's buffer is the target. On the display the same
    // window starts at 100 + 20, 100 + 30.
    EXPECT_EQ(inner->GetDrawRectRef(), (cKXRect{20, 30, 40, 50}));
    EXPECT_EQ(panel->GetBufferRect(), (cKXRect{100, 100, 300, 200}));

    RunTicks(3);
    // A lower bound is enough here, while the buffered counts below must be exact.
    EXPECT_GE(plain->mDraws, 3);
    EXPECT_EQ(panel->mDraws, 1);
    EXPECT_EQ(inner->mDraws, 1);
    EXPECT_EQ(VisiblePixel(10, 10), red);
    EXPECT_EQ(VisiblePixel(100, 100), blue);
    EXPECT_EQ(VisiblePixel(120, 130), green);
    // Right and bottom edges are exclusive: 139,149 is the last pixel of the child and 140,150
    // already belongs to the panel.
    EXPECT_EQ(VisiblePixel(139, 149), green);
    EXPECT_EQ(VisiblePixel(140, 150), blue);
    EXPECT_EQ(VisiblePixel(120, 130), green);

    // A change inside the panel repaints it; otherwise it is only copied.
    inner->mColour = red;
    inner->Invalidate();
    // The child has no buffer, so its invalidation has to reach the panel that holds its pixels.
    // Two ticks then add one draw, not two, since the first pass clears the mark.
    EXPECT_TRUE(panel->IsDirty());
    RunTicks(2);
    EXPECT_EQ(panel->mDraws, 2);
    EXPECT_EQ(inner->mDraws, 2);
    EXPECT_EQ(VisiblePixel(120, 130), red);
}

// Moving only changes where the buffer is copied to, so the buffer object stays. A new size needs
// a buffer of that size, hiding gives it up and showing brings one back.
TEST_F(cWinDraw, OwnBufferFollowsSizeVisibilityAndWidth)
{
    StartWindows();
    cFillWin* panel = AddFill(2, {0, 0, 50, 40}, 0, nullptr, kKXWinFlagBuffered);
    cKXBuffer* buffer = panel->GetOwnBuffer();
    ASSERT_NE(buffer, nullptr);
    panel->MoveTo(30, 30);
    EXPECT_EQ(panel->GetOwnBuffer(), buffer);
    EXPECT_EQ(panel->GetBufferRect(), (cKXRect{30, 30, 80, 70}));
    panel->SetSize(70, 20);
    ASSERT_NE(panel->GetOwnBuffer(), nullptr);
    EXPECT_EQ(panel->GetOwnBuffer()->GetWidth(), 70u);
    EXPECT_EQ(panel->GetOwnBuffer()->GetHeight(), 20u);
    panel->Hide();
    EXPECT_EQ(panel->GetOwnBuffer(), nullptr);
    panel->Show();
    EXPECT_NE(panel->GetOwnBuffer(), nullptr);

    // A window of zero width cannot have a buffer: the request is refused and it goes on drawing
    // into the display buffer.
    cFillWin* flat = AddFill(3, {0, 0, 0, 10}, 0);
    EXPECT_FALSE(flat->SetBuffered(true));
    EXPECT_EQ(flat->GetOwnBuffer(), nullptr);
    EXPECT_EQ(flat->GetDrawBuffer(), mMgr->GetDisplayBuffer());
}

// Hit testing looks at the pixels of a shaped window's own buffer, so a point on the key colour
// falls through to the window beneath. The window spans 50 to 150: x = 60 is its local 10, in the
// keyed left half, and x = 140 is local 90, in the painted half.
TEST_F(cWinDraw, ShapedWindowIsNotHitWhereItsPixelsAreKeyed)
{
    StartWindows();
    mStyle->SetColor(kKXStyleColorKey, 255, 0, 255);
    cFillWin* below = AddFill(1, {0, 0, 200, 200}, Native(0, 0, 255));
    cFillWin* shaped = new cFillWin(mMgr, &mLog, 2, Native(255, 0, 0));
    shaped->mKeyLeftHalf = true;
    shaped->SetArea(50, 50, 150, 150);
    shaped->SetFlag(kKXWinFlagColorKey | kKXWinFlagShaped | kKXWinFlagEraseBackground, true);
    shaped->SetFlag(kKXWinFlagBuffered, true);
    // Joined only after the area and flags are set, so the buffer is there with its colour key as
    // soon as the window is in the tree.
    ASSERT_TRUE(mRoot->AddChild(shaped));
    ASSERT_NE(shaped->GetOwnBuffer(), nullptr);
    EXPECT_TRUE(shaped->GetOwnBuffer()->IsColorKeyed());
    // One pass must run first, because the hit test below depends on pixels that only drawing puts
    // into the buffer.
    RunTicks(1);
    EXPECT_EQ(mMgr->WindowFromPoint(60, 60), below);
    EXPECT_EQ(mMgr->WindowFromPoint(140, 60), shaped);
    // The keyed half shows the window below.
    EXPECT_EQ(VisiblePixel(60, 60), Native(0, 0, 255));
    EXPECT_EQ(VisiblePixel(140, 60), Native(255, 0, 0));
}

// Follows platform messages through the queue to a window. The press at 250,260 arrives at b as
// 50,60, since b starts at 200,200. It also gives b the focus, which is why the character, 'q' or
// 113, goes there too.
TEST_F(cWinDraw, ScriptedInputReachesTheWindowUnderTheMouse)
{
    StartWindows();
    cFillWin* a = AddFill(1, {0, 0, 100, 100}, 0);
    cFillWin* b = AddFill(2, {200, 200, 300, 300}, 0);
    const plat::WindowHandle handle = mDisplay->GetMainWindow()->GetHandle();
    // Posted from inside the loop, as real input would be; the second run gives the loop another
    // tick to deliver them.
    RunTicks(1, [&](int) {
        plat::PostMessage(handle, plat::kWmLButtonDown, plat::kMkLButton, plat::MakePointParam(250, 260));
        plat::PostMessage(handle, plat::kWmChar, 'q', 1);
    });
    RunTicks(1);
    EXPECT_EQ(mMgr->GetFocus(), b);
    const std::vector<std::string> want = {"w2 ldown 50,60 bits 16", "w2 char 113"};
    std::vector<std::string> got;
    // Only presses and characters are compared, so hover and focus lines in the log do not matter
    // here.
    for (const std::string& line : mLog) {
        if (line.find("ldown") != std::string::npos || line.find("char") != std::string::npos)
            got.push_back(line);
    }
    EXPECT_EQ(got, want);
    (void)a;
}

TEST_F(cWinDraw, ActivationIsBroadcastToEveryWindow)
{
    StartWindows();
    cFillWin* a = AddFill(1, {0, 0, 10, 10}, 0);
    int seen = 0;
    // The comparison adds 1 or 0, so the final value of 1 means the message came once and not
    // twice.
    a->mOnMessage = [&](const cKXMessage& m) { seen += m.type == kKXMsgAppActivate; };
    // The null window makes the record a broadcast instead of a message to one target.
    mMgr->GetInputTarget()->PostMessageRecord(nullptr, {kKXMsgAppActivate, 1, 0, 0});
    RunTicks(1);
    EXPECT_EQ(seen, 1);
}

}  // namespace
}  // namespace travonel_test

namespace travonel_test {
namespace {

// While a window holds the capture, hover does not follow the mouse. Giving the capture up
// therefore posts a move at the last known point, so that the window really under the mouse is
// found again.
TEST_F(cWinDraw, ReleasingTheCapturePostsAMoveAtTheLastPoint)
{
    StartWindows();
    cFillWin* a = AddFill(1, {0, 0, 100, 100}, 0);
    mMgr->RouteMouseMessage({kKXWinMsgMouseMove, 30, 40, kKXWinBtnLeft});
    a->SetCapture();
    // Emptied just before the release, so the first message read back is the one the release
    // posted.
    plat::ClearMessageQueue();
    EXPECT_TRUE(a->ReleaseCapture());
    plat::Message m;
    ASSERT_TRUE(plat::PeekMessage(&m, true));
    EXPECT_EQ(m.window, mDisplay->GetMainWindow()->GetHandle());
    // The move repeats what was last routed: the point 30,40 and the left button still held.
    EXPECT_EQ(m.message, 0x200u);
    EXPECT_EQ(m.wParam, kKXWinBtnLeft);
    EXPECT_EQ(m.lParam, plat::MakePointParam(30, 40));
}

// The release and a move to another window wait together; the release's
// handler gives the capture up, whose move at the release's point comes
// before the waiting move: the window under the mouse at the end is the
// one the last input is over.
std::atomic<int> gPumps{0};
// The pump is a plain function without captures, so the window handle reaches it through this
// global. It must be set before the event source is installed.
plat::WindowHandle gMain = 0;
// Posts its two messages on the first call only: the old value of the counter is 0 then and
// nonzero on later calls.
void ReleaseThenMovePump(bool, std::chrono::steady_clock::time_point)
{
    if (gPumps++ != 0)
        return;
    plat::PostMessage(gMain, plat::kWmLButtonUp, 0, plat::MakePointParam(30, 40));
    plat::PostMessage(gMain, plat::kWmMouseMove, 0, plat::MakePointParam(250, 50));
}
void NoWake() {}

// The expected order is the release at 30,40, the extra move at that same point, and then the
// waiting move, which b sees as 250 - 200 = 50. If the extra move came last, the hover would end
// on a, although the last input was over b.
TEST_F(cWinDraw, TheMoveOfACapturesReleaseDoesNotOvertakeTheInputAfterIt)
{
    StartWindows();
    cFillWin* a = AddFill(1, {0, 0, 100, 100}, 0);
    cFillWin* b = AddFill(2, {200, 0, 300, 100}, 0);
    a->mOnMessage = [a](const cKXMessage& m) {
        if (m.type == kKXWinMsgLeftButtonUp)
            a->ReleaseCapture();
    };
    mMgr->RouteMouseMessage({kKXWinMsgMouseMove, 30, 40, kKXWinBtnLeft});
    a->SetCapture();
    plat::ClearMessageQueue();
    gMain = mDisplay->GetMainWindow()->GetHandle();
    // Set back so that the pump also posts when the test is run again in the same process.
    gPumps = 0;
    const plat::EventSource source{&ReleaseThenMovePump, &NoWake, nullptr};
    plat::SetEventSource(&source);
    mLog.clear();
    RunTicks(3);
    // Taken out before the function ends, because the source is a local object and the platform
    // was given its address.
    plat::SetEventSource(nullptr);
    std::vector<std::string> moves;
    for (const std::string& line : mLog)
        if (line.find("move") != std::string::npos || line.find("lup") != std::string::npos)
            moves.push_back(line);
    // The moves carry no button bits because the release that set the last state had none; in the
    // test above the button was still held.
    EXPECT_EQ(moves, (std::vector<std::string>{"w1 lup 30,40 bits 0", "w1 move 30,40 bits 0", "w2 move 50,50 bits 0"}));
    EXPECT_EQ(mMgr->GetHoverWindow(), b);
}

// Made without being given a manager, a window still finds the running one and counts as a window
// before it has a parent. After AddChild the root's tree holds it, so the test does not release
// it.
TEST_F(cWinDraw, WindowsFindTheManagerThemselves)
{
    StartWindows();
    cKXWin* w = new cKXWin();
    EXPECT_EQ(w->GetWindowManager(), mMgr);
    EXPECT_EQ(w->GetKeyboardState(), mMgr->GetKeyboardState());
    EXPECT_TRUE(mMgr->IsWindow(w));
    EXPECT_TRUE(mRoot->AddChild(w));
    EXPECT_EQ(w->GetDrawBuffer(), mMgr->GetDisplayBuffer());
}

// Passes run first so that the panel starts clean; otherwise the mark and the extra draw could be
// left over from its creation.
TEST_F(cWinDraw, InvalidateAllMarksEveryWindow)
{
    StartWindows();
    cFillWin* panel = AddFill(1, {0, 0, 50, 50}, 0, nullptr, kKXWinFlagBuffered);
    RunTicks(2);
    EXPECT_FALSE(panel->IsDirty());
    mDisplay->GetMainWindow()->InvalidateAll();
    EXPECT_TRUE(panel->IsDirty());
    const int before = panel->mDraws;
    RunTicks(1);
    EXPECT_EQ(panel->mDraws, before + 1);
}

}  // namespace
}  // namespace travonel_test

namespace travonel_test {
namespace {

// Nests a buffered window in an unbuffered one in a buffered one, and puts another buffered window
// directly in the outer one. Each copies into the nearest buffered ancestor, so offsets add up
// only as far as that ancestor.
TEST_F(cWinDraw, BufferedWindowInsideABufferedWindow)
{
    StartWindows();
    const uint32_t grey = Native(128, 128, 128), red = Native(255, 0, 0), green = Native(0, 255, 0);
    cFillWin* outer = AddFill(1, {100, 100, 400, 400}, grey, nullptr, kKXWinFlagBuffered);
    cFillWin* middle = AddFill(2, {50, 50, 250, 250}, red, outer);
    cFillWin* inner = AddFill(3, {10, 20, 60, 70}, green, middle, kKXWinFlagBuffered);
    cFillWin* direct = AddFill(4, {280, 280, 300, 300}, green, outer, kKXWinFlagBuffered);
    ASSERT_NE(inner->GetOwnBuffer(), nullptr);
    ASSERT_NE(direct->GetOwnBuffer(), nullptr);
    EXPECT_EQ(middle->GetDrawBuffer(), outer->GetOwnBuffer());
    EXPECT_EQ(middle->GetDrawRectRef(), (cKXRect{50, 50, 250, 250}));
    // Copied into the outer buffer, offset by the unbuffered window between.
    EXPECT_EQ(inner->GetBufferRect(), (cKXRect{60, 70, 110, 120}));
    // The same window on the screen: 100 + 50 + 10 = 160 across and 100 + 50 + 20 = 170 down.
    EXPECT_EQ(*inner->GetScreenAreaRect(), (cKXRect{160, 170, 210, 220}));
    RunTicks(1);
    EXPECT_EQ(VisiblePixel(100, 100), grey);
    EXPECT_EQ(VisiblePixel(150, 150), red);
    EXPECT_EQ(VisiblePixel(160, 170), green);
    EXPECT_EQ(VisiblePixel(209, 219), green);
    EXPECT_EQ(VisiblePixel(210, 220), red);

    // Hiding the outer window gives up its buffer (its direct buffered
    // children would give up theirs); the windows inside paint into the
    // display until it is shown again.
    outer->Hide();
    EXPECT_EQ(outer->GetOwnBuffer(), nullptr);
    EXPECT_EQ(direct->GetOwnBuffer(), nullptr);
    EXPECT_EQ(middle->GetDrawBuffer(), mMgr->GetDisplayBuffer());
    // With the outer buffer gone the copy goes to the display, so the rectangle is now in screen
    // coordinates and 60 becomes 160.
    EXPECT_EQ(inner->GetBufferRect(), (cKXRect{160, 170, 210, 220}));
    outer->Show();
    EXPECT_NE(outer->GetOwnBuffer(), nullptr);
    EXPECT_NE(direct->GetOwnBuffer(), nullptr);
    // Its parent is the buffer's owner, so the rectangle is just its area in that parent.
    EXPECT_EQ(direct->GetBufferRect(), (cKXRect{280, 280, 300, 300}));
    EXPECT_EQ(middle->GetDrawBuffer(), outer->GetOwnBuffer());
    EXPECT_EQ(inner->GetBufferRect(), (cKXRect{60, 70, 110, 120}));
}

// A buffered window shows its children as they were at its last redraw: a
// child that leaves, hides, shows, moves or arrives must have it redrawn.
struct ChildChange {
    const char* name;
    // A plain function pointer, so the lambdas capture nothing and get the windows they act on as
    // arguments.
    void (*change)(cKXWin* panel, cFillWin* child, cFillWin* other);
    // The place is (120, 130), where the child starts. Growing the child to 60 by 20 covers both
    // probe points: it then spans 20 to 80 in the panel, so 120 up to 180 on the screen.
    bool childAtOldPlace;
    bool childAtNewPlace;  // (160, 130): where it moves, or the other one arrives
};

// Each case builds a fresh panel and lets it settle. It then makes one change and expects exactly
// one more draw, with the probe pixels showing the new state.
TEST_F(cWinDraw, AChildThatLeavesMovesOrArrivesShowsInABufferedParentOnTheNextPass)
{
    const ChildChange cases[] = {
        {"removed", [](cKXWin* panel, cFillWin* child, cFillWin*) { panel->RemoveChild(child); }, false, false},
        {"destroyed", [](cKXWin* panel, cFillWin* child, cFillWin*) { panel->DestroyChild(child); }, false, false},
        {"hidden", [](cKXWin*, cFillWin* child, cFillWin*) { child->Hide(); }, false, false},
        {"moved", [](cKXWin*, cFillWin* child, cFillWin*) { child->MoveTo(60, 30); }, false, true},
        {"resized", [](cKXWin*, cFillWin* child, cFillWin*) { child->SetSize(60, 20); }, true, true},
        {"added", [](cKXWin* panel, cFillWin*, cFillWin* other) { panel->AddChild(other); }, true, true},
    };
    StartWindows();
    const uint32_t blue = Native(0, 0, 255), green = Native(0, 255, 0);
    for (const ChildChange& c : cases) {
        SCOPED_TRACE(c.name);
        cFillWin* panel = AddFill(2, {100, 100, 300, 200}, blue, nullptr, kKXWinFlagBuffered);
        cFillWin* child = AddFill(3, {20, 30, 40, 50}, green, panel);
        cFillWin* other = new cFillWin(mMgr, &mLog, 4, green);
        // Placed at 60,30 in the panel's coordinates, which is 160,130 on the screen, but not yet
        // added: only the last case does that.
        other->SetAreaRect({60, 30, 80, 50});
        // Held here: a removed child lives on.
        child->AddRef();
        other->AddRef();
        RunTicks(2);
        // Confirms the starting picture, so that a pixel checked after the change cannot be right
        // by accident.
        ASSERT_EQ(VisiblePixel(120, 130), green);
        ASSERT_EQ(VisiblePixel(160, 130), blue);
        const int draws = panel->mDraws;
        c.change(panel, child, other);
        RunTicks(1);
        EXPECT_EQ(panel->mDraws, draws + 1);
        EXPECT_EQ(VisiblePixel(120, 130), c.childAtOldPlace ? green : blue);
        EXPECT_EQ(VisiblePixel(160, 130), c.childAtNewPlace ? green : blue);
        // Nothing changed since: only copied again.
        RunTicks(1);
        EXPECT_EQ(panel->mDraws, draws + 1);
        // A hidden child shows again the same way.
        if (child->GetParent() == panel && !child->IsVisible()) {
            child->Show();
            RunTicks(1);
            EXPECT_EQ(VisiblePixel(120, 130), green);
        }
        // The panel goes first with whatever is still in it. The two windows outlive it through
        // the test's references and are shut down by hand, because one that was removed or never
        // added is not reached through the panel.
        mRoot->DestroyChild(panel);
        for (cFillWin* w : {child, other}) {
            w->Shutdown();
            w->Release();
        }
        RunTicks(1);
    }
}

}  // namespace
}  // namespace travonel_test

namespace travonel_test {
namespace {

// Native pixels here have 5 bits of red, 6 of green and 5 of blue: full red is 0xF800 and full
// green 0x07E0.
TEST_F(cWinDraw, BackgroundColoursAndNativePixels)
{
    StartWindows();
    cFillWin* w = AddFill(1, {0, 0, 10, 10}, 0);
    w->SetBackColor(255, 0, 0);
    EXPECT_EQ(w->GetBackColorValue(), 0xFF0000u);
    EXPECT_EQ(w->GetBackColorNative(), 0xF800u);
    w->SetBackColorNative(0x001F);
    uint8_t r = 9, g = 9, b = 9;
    w->GetBackColor(&r, &g, &b);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(g, 0);
    // Five bits of blue hold at most 31. Widened to eight bits that gives 248 if only shifted and
    // 255 if the low bits are filled, so both are accepted.
    EXPECT_GE(b, 248);
    EXPECT_EQ(w->RGBToNative(0, 255, 0), 0x07E0u);
    // Without an own buffer there is no key and nothing is transparent.
    EXPECT_FALSE(w->SetColorKey(true));
    EXPECT_FALSE(w->IsTransparentAt(1, 1));
    EXPECT_FALSE(w->EraseToColorKey());
}

// The key colour comes from the style, so it is set first. The flag then acts on a buffer that
// already exists, in both directions, without the window being made again.
TEST_F(cWinDraw, ColourKeyFollowsTheFlagOnABufferedWindow)
{
    StartWindows();
    mStyle->SetColor(kKXStyleColorKey, 0, 255, 0);
    cFillWin* w = AddFill(1, {0, 0, 10, 10}, 0, nullptr, kKXWinFlagBuffered);
    ASSERT_NE(w->GetOwnBuffer(), nullptr);
    EXPECT_FALSE(w->GetOwnBuffer()->IsColorKeyed());
    w->SetFlag(kKXWinFlagColorKey, true);
    uint32_t key = 0;
    ASSERT_TRUE(w->GetOwnBuffer()->GetColorKeyValue(&key));
    // Pure green in native form, not the 24-bit value that was given to the style.
    EXPECT_EQ(key, 0x07E0u);
    w->SetFlag(kKXWinFlagColorKey, false);
    EXPECT_FALSE(w->GetOwnBuffer()->IsColorKeyed());
}

}  // namespace
}  // namespace travonel_test

namespace travonel_test {
namespace {

TEST_F(cWinDraw, WindowDestroyedWhileDrawingGoesAfterThePass)
{
    StartWindows();
    cFillWin* a = AddFill(1, {0, 0, 10, 10}, 0);
    cFillWin* b = AddFill(2, {0, 0, 10, 10}, 0);
    bool gone = false;
    a->mDestroyed = &gone;
    // b is drawn after a: it destroys its sibling while the list is walked.
    class cKiller : public cFillWin {
    public:
        using cFillWin::cFillWin;
        // Destroys on its first draw only: the exchange empties the pointer, so a later pass
        // cannot use the dead window again.
        bool Draw() override
        {
            if (mVictim != nullptr)
                DestroyWindow(std::exchange(mVictim, nullptr));
            return cFillWin::Draw();
        }
        cKXWin* mVictim = nullptr;
    };
    cKiller* killer = new cKiller(mMgr, &mLog, 3, 0);
    killer->SetArea(0, 0, 5, 5);
    ASSERT_TRUE(b->AddChild(killer));
    killer->mVictim = a;
    mMgr->Update();
    EXPECT_TRUE(gone);
    // Of the root's two children only b is left; the killer is a child of b and is not counted
    // here.
    EXPECT_EQ(mRoot->GetChildCount(), 1u);
    // The pass must give back the lock that held the destruction off, or later ones would wait for
    // good.
    EXPECT_EQ(mMgr->GetLockCount(), 0);
}

}  // namespace
}  // namespace travonel_test
