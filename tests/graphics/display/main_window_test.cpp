/*
 * Exercises the main window by feeding it host messages and checking what reaches a recording
 * window manager. Most messages are posted and then dispatched by running the framework's loop for
 * a tick; where the reply itself matters, they are sent directly. The window turns them into the
 * program's own messages, with clamped positions and modifier bits packed into the parameters.
 * Further tests cover styles, titles, painting, the palette and reference counts, and the last one
 * uses a window without a display. Key states, capture and the message queue belong to the
 * simulated host and are shared, so tests that change key states reset them.
 */
#include "graphics/display/main_window.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/runtime/message_server.h"
#include "graphics/display/display_system.h"
#include "platform/host/keyboard.h"
#include "platform/host/message_queue.h"
#include "platform/host/window.h"
#include "tests/support/display_fixture.h"

using namespace travonel_test;

namespace {

// A 640 by 480 display in a window, input arriving through the message loop.
class MainWindow : public cDisplayTest {
protected:
    void SetUp() override
    {
        cDisplayTest::SetUp();
        // The display has to be started before it has a main window to ask for. The handle is kept
        // apart because messages are addressed to it.
        ASSERT_TRUE(Start("", true, {640, 480, 16, {}}));
        mWindow = mDisplay->GetMainWindow();
        ASSERT_NE(mWindow, nullptr);
        mHandle = mWindow->GetHandle();
    }
    // Posts one message and lets the loop dispatch it.
    void Deliver(uint32_t message, uintptr_t wParam, intptr_t lParam)
    {
        plat::PostMessage(mHandle, message, wParam, lParam);
        RunTicks(1);
    }
    // An empty list gives a default message, so an expected message that never came fails the
    // comparison instead of reading past the end. LastKey does the same.
    cKXMessage LastMouse() { return mWinMgr.mMouse.empty() ? cKXMessage() : mWinMgr.mMouse.back(); }
    cKXMessage LastKey() { return mWinMgr.mKeys.empty() ? cKXMessage() : mWinMgr.mKeys.back(); }
    intptr_t ScreenPoint(int32_t x, int32_t y)
    {
        plat::Point p{x, y};
        // Wheel messages carry screen coordinates, while button and move messages carry client
        // ones, so wheel tests convert their point first.
        plat::ClientToScreen(mHandle, &p);
        return plat::MakePointParam(p.x, p.y);
    }

    cKXMainWindowW95* mWindow = nullptr;
    plat::WindowHandle mHandle = 0;
};

TEST_F(MainWindow, ButtonsAreClampedToTheClientAreaAndTakeTheCapture)
{
    // The position is limited to the 640 by 480 client area: -5 becomes 0 and 700 becomes 479. The
    // left button appears as 0x10 in the last parameter.
    Deliver(plat::kWmLButtonDown, plat::kMkLButton, plat::MakePointParam(-5, 700));
    EXPECT_EQ(LastMouse(), (cKXMessage{kKXWinMsgLeftButtonDown, 0, 479, 0x10}));
    EXPECT_EQ(plat::GetCapture(), mHandle);
    Deliver(plat::kWmLButtonUp, 0, plat::MakePointParam(700, -3));
    EXPECT_EQ(LastMouse(), (cKXMessage{kKXWinMsgLeftButtonUp, 639, 0, 0}));
    EXPECT_EQ(plat::GetCapture(), 0u);
    // Shift gives 0x1 and the right button 0x20, together 0x21; the middle button adds no bit.
    // Control gives 2 in the release that follows.
    Deliver(plat::kWmRButtonDown, plat::kMkRButton | plat::kMkShift | plat::kMkMButton, plat::MakePointParam(10, 20));
    EXPECT_EQ(LastMouse(), (cKXMessage{kKXWinMsgRightButtonDown, 10, 20, 0x21}));
    EXPECT_EQ(plat::GetCapture(), mHandle);
    Deliver(plat::kWmRButtonUp, plat::kMkControl, plat::MakePointParam(11, 21));
    EXPECT_EQ(LastMouse(), (cKXMessage{kKXWinMsgRightButtonUp, 11, 21, 2}));
    EXPECT_EQ(plat::GetCapture(), 0u);
    Deliver(plat::kWmMouseMove, plat::kMkLButton | plat::kMkRButton, plat::MakePointParam(320, 1000));
    EXPECT_EQ(LastMouse(), (cKXMessage{kKXWinMsgMouseMove, 320, 479, 0x30}));
    // The window keeps the clamped position, not the raw row 1000 that was posted.
    EXPECT_EQ(mWindow->GetMouseX(), 320);
    EXPECT_EQ(mWindow->GetMouseY(), 479);
}

// One wheel turn: the held keys, the raw delta, the host's scroll line setting and whether it can
// be read, then the packed parameter expected.
struct WheelCase {
    uint32_t keys;
    int32_t delta;
    uint32_t lines;
    bool linesAvailable;
    uintptr_t param3;
};

class MainWindowWheel : public MainWindow, public testing::WithParamInterface<WheelCase> {};

TEST_P(MainWindowWheel, WheelAmountsCarryTheScrollLineFactor)
{
    const WheelCase& c = GetParam();
    plat::SetWheelScrollLines(c.lines, c.linesAvailable);
    Deliver(plat::kWmMouseWheel, plat::MakeWheelParam(c.keys, c.delta), ScreenPoint(30, 40));
    EXPECT_EQ(LastMouse(), (cKXMessage{kKXWinMsgMouseWheel, 30, 40, c.param3}));
    EXPECT_EQ(mWindow->GetMouseX(), 30);
    EXPECT_EQ(mWindow->GetMouseY(), 40);
}

// The low word is the delta over 120, times the lines, times 100: one notch at 3 lines gives 300,
// half a notch 150. Deltas beyond one notch count as one, so 1200 also gives 300. The largest line
// setting gives 1000, and an unreadable one counts as one line. Held keys go in the high word. A
// turn back gives -300, which is 0xFED4 in 16 bits.
INSTANTIATE_TEST_SUITE_P(
    Wheel, MainWindowWheel,
    testing::Values(WheelCase{0, 120, 3, true, 300}, WheelCase{plat::kMkControl, 120, 3, true, 0x00020000 + 300},
                    WheelCase{0, 1200, 3, true, 300}, WheelCase{0, 0x7FFF, 1, true, 100},
                    WheelCase{0, 120, 0xFFFFFFFF, true, 1000}, WheelCase{0, 120, 3, false, 100},
                    WheelCase{plat::kMkShift | plat::kMkLButton, -120, 3, true, (0x11u << 16) | 0xFED4},
                    WheelCase{0, 60, 3, true, 150}));

TEST_F(MainWindow, TheRegisteredWheelMessageArrivesAsAWheelWithoutKeys)
{
    ASSERT_NE(mWindow->GetWheelMessage(), 0xFFFFFFFFu);
    // Registering the same name again returns the same number, so this confirms which message the
    // window listens for.
    EXPECT_EQ(mWindow->GetWheelMessage(), plat::RegisterWindowMessage("MSWHEEL_ROLLMSG"));
    // Here the whole first parameter is the delta, with no key bits packed in, so the result is
    // 300 with an empty high word.
    Deliver(mWindow->GetWheelMessage(), 120, ScreenPoint(5, 6));
    EXPECT_EQ(LastMouse(), (cKXMessage{kKXWinMsgMouseWheel, 5, 6, 300}));
}

TEST_F(MainWindow, KeysCarryModifierAndRepeatFlags)
{
    Deliver(plat::kWmKeyDown, 'A', 1);
    EXPECT_EQ(LastKey(), (cKXMessage{kKXWinMsgKeyDown, 'A', 0, 0}));
    plat::SetAsyncKeyState(plat::kVkShift, true);
    // A key that was already down sets 0x40000000 and Shift sets 1. With Control held as well, the
    // release below carries 0x40000003.
    Deliver(plat::kWmKeyDown, 'A', 1 | plat::kKeyPreviousDown);
    EXPECT_EQ(LastKey(), (cKXMessage{kKXWinMsgKeyDown, 'A', 0x40000001, 0}));
    plat::SetAsyncKeyState(plat::kVkControl, true);
    Deliver(plat::kWmKeyUp, 'A', 1 | plat::kKeyPreviousDown | plat::kKeyReleased);
    EXPECT_EQ(LastKey(), (cKXMessage{kKXWinMsgKeyUp, 'A', 0x40000003, 0}));
    // The key states are global to the host, so they are cleared before the character, which must
    // then arrive without flags.
    plat::ResetKeyStates();
    Deliver(plat::kWmChar, 'x', 1);
    EXPECT_EQ(LastKey(), (cKXMessage{kKXWinMsgChar, 'x', 0, 0}));
}

// Keys that all arrive before the loop takes any: each key message carries
// the modifiers as they stood when that key went, not as they stand once
// the last has been posted. Control let go before V (as `xdotool key
// ctrl+v` lets go) makes a V release without Control.
TEST_F(MainWindow, KeysPostedTogetherCarryTheModifiersOfTheirOwnTime)
{
    constexpr uint32_t kCtrl = plat::kVkControl, kV = 0x56;
    constexpr uint32_t kCtrlBit = 2;
    struct cStep {
        uint32_t vk;
        bool down;
    };
    const struct {
        const char* name;
        std::vector<cStep> steps;
        // The Control bit of each key message, in order.
        std::vector<uint32_t> control;
    } cases[] = {
        {"V let go first", {{kCtrl, true}, {kV, true}, {kV, false}, {kCtrl, false}}, {kCtrlBit, kCtrlBit, kCtrlBit, 0}},
        {"Control let go first", {{kCtrl, true}, {kV, true}, {kCtrl, false}, {kV, false}}, {kCtrlBit, kCtrlBit, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mWinMgr.mKeys.clear();
        // Messages may already be waiting, so the check after the loop counts from here. It proves
        // that all the steps are still queued before any of them is dispatched.
        const uint32_t waiting = plat::GetQueuedMessageCount();
        for (const cStep& s : c.steps) {
            // The state changes before its message is posted, so a message includes its own key:
            // pressing Control already carries the Control bit, and letting it go no longer does.
            plat::SetAsyncKeyState(s.vk, s.down);
            const intptr_t lParam = s.down ? 1 : 1 | plat::kKeyPreviousDown | plat::kKeyReleased;
            plat::PostMessage(mHandle, s.down ? plat::kWmKeyDown : plat::kWmKeyUp, s.vk, lParam);
        }
        ASSERT_EQ(plat::GetQueuedMessageCount(), waiting + c.steps.size());
        // One tick takes the whole batch, by which time no key is down any more. Reading the key
        // states at dispatch would lose the Control bit from every message.
        RunTicks(1);
        ASSERT_EQ(mWinMgr.mKeys.size(), c.steps.size());
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const cKXMessage& key = mWinMgr.mKeys[i];
            EXPECT_EQ(key.type, c.steps[i].down ? kKXWinMsgKeyDown : kKXWinMsgKeyUp) << "message " << i;
            EXPECT_EQ(key.param1, c.steps[i].vk) << "message " << i;
            EXPECT_EQ(key.param2 & kCtrlBit, c.control[i]) << "message " << i;
        }
    }
    plat::ResetKeyStates();
}

TEST_F(MainWindow, AltF4IsAKeyAndCloseIsIgnored)
{
    plat::SetAsyncKeyState(plat::kVkMenu, true);
    // System key messages reach the program as ordinary key messages, with Alt shown as 4 among
    // the flags.
    Deliver(plat::kWmSysKeyDown, 0x73, 1 | plat::kKeyAltDown);
    EXPECT_EQ(LastKey(), (cKXMessage{kKXWinMsgKeyDown, 0x73, 4, 0}));
    Deliver(plat::kWmSysKeyUp, 0x73, 1 | plat::kKeyAltDown | plat::kKeyPreviousDown | plat::kKeyReleased);
    EXPECT_EQ(LastKey(), (cKXMessage{kKXWinMsgKeyUp, 0x73, 0x40000004, 0}));
    plat::ResetKeyStates();
    Deliver(plat::kWmClose, 0, 0);
    // The close message must leave the window in place.
    EXPECT_TRUE(plat::IsWindow(mHandle));
    // The loop goes on: two more ticks run.
    int ticks = 0;
    RunTicks(2, [&](int n) { ticks = n; });
    EXPECT_EQ(ticks, 2);
}

TEST_F(MainWindow, ActivationIsPostedAndDeactivationDropsTheCapture)
{
    Deliver(plat::kWmActivateApp, 1, 0);
    // Application activation goes through the posted messages, not through the mouse or key lists.
    ASSERT_EQ(mWinMgr.mPosted.size(), 1u);
    EXPECT_EQ(mWinMgr.mPosted[0], (cKXMessage{kKXMsgAppActivate, 1, 0, 0}));
    Deliver(plat::kWmActivate, plat::kWaActive, 0);
    EXPECT_TRUE(mWinMgr.mCaptures.empty());
    // Becoming active touches no capture. Becoming inactive sets it to null exactly once.
    Deliver(plat::kWmActivate, plat::kWaInactive, 0);
    ASSERT_EQ(mWinMgr.mCaptures.size(), 1u);
    EXPECT_EQ(mWinMgr.mCaptures[0], nullptr);
}

TEST_F(MainWindow, DestroyingTheWindowEndsTheProgram)
{
    int ticks = 0;
    cKXFrameWork* framework = KXGetFrameWork();
    cTestSystem* ticker = new cTestSystem("destroyer", 0x7E58, 0);
    // The second tick destroys the window, and the loop must end by itself. The exit at tick 50
    // only keeps a failing run from going on for ever, and its code 9 differs from the expected 0.
    ticker->mOnTick = [&](uint32_t) {
        if (++ticks == 2)
            plat::DestroyWindow(mHandle);
        if (ticks == 50)
            framework->Quit(9);
    };
    framework->AddTickSystem(ticker);
    EXPECT_EQ(framework->RunMessageLoop(), 0);
    // The callback refers to the local counter, so the ticker has to be off the framework before
    // this test returns.
    framework->RemoveTickSystem(ticker);
    EXPECT_EQ(ticks, 2);
}

TEST_F(MainWindow, PaintMessagesUpdateTheDisplay)
{
    const int paints = mWinMgr.mPaints;
    // Sent directly, so the value compared is the window procedure's own answer and no tick is
    // needed.
    EXPECT_EQ(plat::SendMessage(mHandle, plat::kWmPaint, 0, 0), 0);
    EXPECT_EQ(mWinMgr.mPaints, paints + 1);
    EXPECT_EQ(plat::SendMessage(mHandle, plat::kWmSetCursor, 0, 0), 1);
    EXPECT_EQ(plat::SendMessage(mHandle, plat::kWmNcHitTest, 0, 0), 1);
}

// Takes every host message whose number it is given.
class cOSMessageTaker : public cKXMessageTarget {
public:
    bool QueryInterface(KXIID, void**) override { return false; }
    uint32_t AddRef() override { return ++mRefs; }
    // The count stops at zero and nothing is deleted, because the test keeps this object on the
    // stack.
    uint32_t Release() override { return mRefs > 0 ? --mRefs : 0; }
    bool DoMessage(const cKXMessage& message) override
    {
        // The first parameter holds the address of the host message record. Setting its result is
        // what marks the message as taken; the return value is true either way, and a message left
        // unmarked still reaches the program.
        cKXOSMessage* record = reinterpret_cast<cKXOSMessage*>(message.param1);
        ++mSeen;
        if (record->message == mTake)
            record->result = 1;
        return true;
    }
    uint32_t mRefs = 0;
    uint32_t mTake = 0;
    int mSeen = 0;
};

TEST_F(MainWindow, MessageServerTargetsMayTakeHostMessages)
{
    cKXMessageServer* server = new cKXMessageServer();
    ASSERT_TRUE(KXGetFrameWork()->AddSystem(server));
    ASSERT_TRUE(server->Init());
    cOSMessageTaker taker;
    taker.mTake = plat::kWmKeyDown;
    server->AddTarget(&taker, kKXMsgOSMessage);
    // The server is ticked by hand after the target is added and again after it is removed, so
    // neither change depends on the framework's loop.
    server->OnTick(0);
    Deliver(plat::kWmKeyDown, 'Q', 1);
    EXPECT_TRUE(mWinMgr.mKeys.empty());
    Deliver(plat::kWmKeyUp, 'Q', 1);
    EXPECT_EQ(LastKey().type, kKXWinMsgKeyUp);
    // At least two, since the taker is shown the key release too, although it only takes the
    // press.
    EXPECT_GE(taker.mSeen, 2);
    // The taker is a local object, so the server must have let go of it before the test ends.
    server->RemoveTarget(&taker, kKXMsgOSMessage);
    server->OnTick(0);
}

TEST_F(MainWindow, PassThroughHandsEverythingToTheDefault)
{
    mWindow->SetPassThrough(true);
    // In this mode the press goes to the default handling and never reaches the window manager.
    // The same press afterwards gives exactly one key, so the first had not been held back.
    Deliver(plat::kWmKeyDown, 'A', 1);
    EXPECT_TRUE(mWinMgr.mKeys.empty());
    mWindow->SetPassThrough(false);
    Deliver(plat::kWmKeyDown, 'A', 1);
    EXPECT_EQ(mWinMgr.mKeys.size(), 1u);
}

TEST_F(MainWindow, InputBeforeAnInputTargetIsDropped)
{
    mWindow->SetInputTarget(nullptr);
    Deliver(plat::kWmLButtonDown, plat::kMkLButton, plat::MakePointParam(1, 1));
    EXPECT_TRUE(mWinMgr.mMouse.empty());
    // Without a target, even a button press leaves the mouse uncaptured.
    EXPECT_EQ(plat::GetCapture(), 0u);
    // Puts the target back, so that the window is wired as SetUp left it when the fixture is taken
    // down.
    mWindow->SetInputTarget(&mWinMgr);
}

struct StyleCase {
    uint32_t flags;
    uint32_t style;
};

class MainWindowStyle : public MainWindow, public testing::WithParamInterface<StyleCase> {};

TEST_P(MainWindowStyle, WindowedStylesFollowTheFlags)
{
    EXPECT_EQ(mWindow->GetWindowStyle(GetParam().flags), GetParam().style);
}

// 0x1 and 0x2 each give a popup, 0x2 with a caption; 0x4 gives a border instead. 0x1B is 0x1 + 0x2
// + 0x8 + 0x10, where the last two add the system menu and the minimise box. 0x24 is 0x4 with 0x20
// for the maximise box.
INSTANTIATE_TEST_SUITE_P(
    Styles, MainWindowStyle,
    testing::Values(StyleCase{0x1B, plat::kWsPopup | plat::kWsCaption | plat::kWsSysMenu | plat::kWsMinimizeBox},
                    StyleCase{0x4, plat::kWsBorder}, StyleCase{0x1, plat::kWsPopup},
                    StyleCase{0x2, plat::kWsPopup | plat::kWsCaption},
                    StyleCase{0x24, plat::kWsBorder | plat::kWsMaximizeBox}));

TEST_F(MainWindow, TheWindowIsCentredAndCarriesTheWindowedStyle)
{
    EXPECT_EQ(mWindow->GetStyleFlags(), kKXMainWindowStyleFlags);
    EXPECT_EQ(static_cast<uint32_t>(plat::GetWindowLongPtr(mHandle, plat::kGwlStyle)),
              plat::kWsPopup | plat::kWsVisible | plat::kWsCaption | plat::kWsSysMenu | plat::kWsMinimizeBox);
    plat::Rect frame;
    ASSERT_TRUE(plat::GetWindowRect(mHandle, &frame));
    // The frame is 6 wider and 25 higher than the 640 by 480 client area, and it is the frame that
    // is centred on the 1024 by 768 screen: left 189, top 131 after rounding down.
    EXPECT_EQ(frame.left, (1024 - 646) / 2);
    EXPECT_EQ(frame.top, (768 - 505) / 2);
    // The window's own extra storage, at offset 0, holds the object's address, which leads from a
    // bare handle back to the object.
    EXPECT_EQ(reinterpret_cast<cKXMainWindowW95*>(plat::GetWindowLongPtr(mHandle, 0)), mWindow);
    cKXRect rect;
    mWindow->GetRect(&rect);
    EXPECT_EQ(rect, (cKXRect{0, 0, 640, 480}));
    EXPECT_EQ(mWindow->GetWidth(), 640u);
    EXPECT_EQ(mWindow->GetHeight(), 480u);
    // The root window was given the window's area.
    ASSERT_FALSE(mWinMgr.mAreas.empty());
    EXPECT_EQ(mWinMgr.mAreas.back(), (cKXRect{0, 0, 640, 480}));
    EXPECT_EQ(mWindow->GetScreenBuffer(), static_cast<cKXBuffer*>(&mDisplay->GetGraphicsSystemObject()));

    // Full-screen style and back.
    EXPECT_TRUE(mWindow->ApplyFullScreenStyle());
    // Going full screen clears the style flags and leaves a plain visible popup without a frame.
    EXPECT_EQ(mWindow->GetStyleFlags(), 0u);
    EXPECT_EQ(static_cast<uint32_t>(plat::GetWindowLongPtr(mHandle, plat::kGwlStyle)), plat::kWsPopup | plat::kWsVisible);
    // The frame is added around the client area, which therefore stays 640 by 480.
    EXPECT_TRUE(mWindow->ApplyWindowedStyle());
    plat::Rect client;
    plat::GetClientRect(mHandle, &client);
    EXPECT_EQ(client.right, 640);
    EXPECT_EQ(client.bottom, 480);
}

TEST_F(MainWindow, TitlesAndPainting)
{
    mWindow->SetTitle(cWQString("Travonel"));
    EXPECT_STREQ(mWindow->GetTitle(), "Travonel");
    EXPECT_EQ(plat::GetWindowText(mHandle), "Travonel");
    // An empty title makes GetTitle return null, but the host window keeps the text it had.
    mWindow->SetTitle(cWQString(""));
    EXPECT_EQ(mWindow->GetTitle(), nullptr);
    EXPECT_EQ(plat::GetWindowText(mHandle), "Travonel");

    mWindow->UpdateRoot();
    EXPECT_EQ(mWinMgr.mLog.back(), "root Update");
    mWinMgr.mLog.clear();
    // While painting is paused UpdateRoot does nothing, so the log that was just cleared stays
    // empty.
    mWindow->PausePainting();
    mWindow->UpdateRoot();
    EXPECT_TRUE(mWinMgr.mLog.empty());
    mWindow->ResumePainting();
    const int invalidations = mWinMgr.mInvalidations;
    mWindow->InvalidateAll();
    EXPECT_EQ(mWinMgr.mInvalidations, invalidations + 1);
}

TEST_F(MainWindow, ThePaletteKeepsTheStaticColoursAndAGreyRamp)
{
    ASSERT_NE(mWindow->GetPalette(), 0u);
    plat::PaletteEntry system[256];
    ASSERT_EQ(plat::GetSystemPaletteEntries(0, 256, system), 256u);
    // Between the static colours at either end, an entry's colour equals its index. Entries 10 and
    // 245 are the first and last of this ramp, and 255 is a static colour.
    EXPECT_EQ(system[10].red, 10);
    EXPECT_EQ(system[128].green, 128);
    EXPECT_EQ(system[245].blue, 245);
    EXPECT_EQ(system[255].red, 255);
    // Already realised: nothing changes, and its own change notice is ignored.
    EXPECT_EQ(plat::SendMessage(mHandle, plat::kWmQueryNewPalette, 0, 0), 0);
    // The message names this window as the one that changed the palette. Answering it by realising
    // again could set off an endless exchange of notices.
    EXPECT_EQ(plat::SendMessage(mHandle, plat::kWmPaletteChanged, mHandle, 0), 0);

    // Another window takes the system palette; the main window takes it back.
    plat::WindowClass other;
    other.name = "Other";
    other.procedure = &plat::DefWindowProc;
    ASSERT_TRUE(plat::RegisterClass(other));
    const plat::WindowHandle second = plat::CreateWindowEx(0, "Other", "", 0, 0, 0, 10, 10, 0, 0, 0, 0);
    // Reserved entries are not matched to colours already present, so each of the four claims a
    // place of its own in the system palette.
    plat::PaletteEntry red[4] = {{200, 0, 0, plat::kPcReserved}, {201, 0, 0, plat::kPcReserved},
                                 {202, 0, 0, plat::kPcReserved}, {203, 0, 0, plat::kPcReserved}};
    const plat::PaletteHandle palette = plat::CreatePalette(red, 4);
    plat::SelectPalette(second, palette, false);
    ASSERT_EQ(plat::RealizePalette(second), 4u);
    // The reply is the number of entries that changed: the main window takes back the four places
    // just lost.
    EXPECT_EQ(plat::SendMessage(mHandle, plat::kWmPaletteChanged, second, 0), 4);
    plat::DestroyWindow(second);
    plat::DeletePalette(palette);
}

TEST_F(MainWindow, CountsItsReferences)
{
    // Two references already exist before the test takes its own, which makes three.
    EXPECT_EQ(mWindow->AddRef(), 3u);
    EXPECT_EQ(mWindow->Release(), 2u);
    cKXMainWindowWin32* win32 = nullptr;
    // A successful query adds a reference, so each view obtained here is released once.
    ASSERT_TRUE(KXQuery(static_cast<cKXMainInterface*>(mWindow), kKXIIDMainWindowWin32, &win32));
    EXPECT_EQ(win32->GetHandle(), mHandle);
    win32->Release();
    cKXMainWindowW95* self = nullptr;
    ASSERT_TRUE(KXQuery(static_cast<cKXMainInterface*>(mWindow), kKXIIDMainWindow, &self));
    EXPECT_EQ(self, mWindow);
    self->Release();
    void* out = nullptr;
    // An interface id the window does not support is refused.
    EXPECT_FALSE(mWindow->QueryInterface(KXIID{0x5A6}, &out));
}

TEST(MainWindowAlone, CreateNeedsTheFrameworksPlatformInterface)
{
    plat::ResetWindows();
    cKXMainWindowW95* window = new cKXMainWindowW95(nullptr);
    // No display holds this window, so the test takes the only reference, and the last Release
    // destroys it.
    window->AddRef();
    EXPECT_EQ(KXGetCurrentMainWindow(), window);
    EXPECT_FALSE(window->Create({0, 0, 640, 480}));
    EXPECT_FALSE(window->IsInitialised());
    EXPECT_EQ(window->GetHandle(), 0u);
    cKXMessage out;
    // The area can be set without a host window, so translation works on its own: 150 is limited
    // to 99 in a width of 100, and -20 to 0.
    window->SetRect(0, 0, 100, 50);
    EXPECT_TRUE(window->TranslateInput(&out, plat::kWmMouseMove, 0, plat::MakePointParam(150, -20)));
    EXPECT_EQ(out, (cKXMessage{kKXWinMsgMouseMove, 99, 0, 0}));
    EXPECT_FALSE(window->TranslateInput(&out, plat::kWmPaint, 0, 0));
    // The output still held the mouse move from the call before; a message that is not input must
    // clear the type.
    EXPECT_EQ(out.type, 0u);
    EXPECT_EQ(window->Release(), 0u);
    // The window became the current one when it was constructed, and destroying it clears that
    // pointer again.
    EXPECT_EQ(KXGetCurrentMainWindow(), nullptr);
}

}  // namespace
