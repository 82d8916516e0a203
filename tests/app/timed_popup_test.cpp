// The timed popup on the real window manager: when it closes under an
// injected clock, what closes it, its timer's lifetime against the posted
// ticks; and the input relay layer.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/timed_popup.h"
#include "tests/windows/win_program_fixture.h"

namespace {

std::atomic<uint64_t> gNow{0};
uint64_t TestClock()
{
    return gNow.load();
}

class TimedPopupTest : public travonel_test::cWinProgramTest {
protected:
    void SetUp() override
    {
        cWinProgramTest::SetUp();
        gNow = 100000;
        SetTimedPopupClock(&TestClock);
    }
    void TearDown() override
    {
        SetTimedPopupClock(nullptr);
        cWinProgramTest::TearDown();
    }

    // A popup on the root, held by the root only.
    cTimedPopupWindow* Show(uint32_t duration)
    {
        cTimedPopupWindow* popup = new cSupportNoticePopup();
        popup->SetAreaRect(cKXRect{0, 0, 400, 202});
        EXPECT_TRUE(Root()->AddChild(popup));
        popup->SetDuration(duration);
        return popup;
    }

    bool Tick(cTimedPopupWindow* popup)
    {
        return mMgr->SendWindowMessage(popup, kMsgTimedPopupTick, 0, 0, 0);
    }
};

TEST_F(TimedPopupTest, TheTimerTicksAQuarterOfTheDuration)
{
    cTimedPopupWindow* popup = Show(5000);
    popup->StartTimer();
    EXPECT_TRUE(popup->IsTimerRunning());
    EXPECT_EQ(popup->GetTickPeriod(), 1250u);
    popup->StopTimer();
    EXPECT_FALSE(popup->IsTimerRunning());
    // Below 4 ms the quarter is 0: the timer keeps its period.
    popup->SetDuration(3);
    popup->StartTimer();
    EXPECT_EQ(popup->GetTickPeriod(), 1250u);
    popup->StopTimer();
    cTimedPopupWindow* fresh = Show(2);
    fresh->StartTimer();
    EXPECT_EQ(fresh->GetTickPeriod(), 1000u);
    fresh->StopTimer();
    // No duration: no timer; the popup stays until a press.
    cTimedPopupWindow* forever = Show(0);
    forever->StartTimer();
    EXPECT_FALSE(forever->IsTimerRunning());
}

TEST_F(TimedPopupTest, TheNoticeClosesAtTheFirstTickPastFiveSeconds)
{
    cTimedPopupWindow* popup = Show(5000);
    EXPECT_TRUE(popup->HasCapture());
    const uint64_t start = gNow;
    popup->StartTimer();
    const uint32_t period = popup->GetTickPeriod();
    // Ticks a little late, as a busy timer thread delivers them.
    uint64_t closedAt = 0;
    for (uint32_t tick = 1; tick <= 6 && closedAt == 0; ++tick) {
        gNow = start + tick * period + 7;
        ASSERT_TRUE(mMgr->IsWindow(popup));
        EXPECT_TRUE(Tick(popup));
        if (!mMgr->IsWindow(popup))
            closedAt = gNow - start;
    }
    EXPECT_GE(closedAt, 5000u);
    EXPECT_LT(closedAt, 6250u);
    EXPECT_EQ(Root()->GetChildCount(), 0u);
}

TEST_F(TimedPopupTest, AMousePressClosesItAndAKeyDoesNot)
{
    for (uint32_t type : {kKXWinMsgLeftButtonDown, kKXWinMsgRightButtonDown}) {
        cTimedPopupWindow* popup = Show(5000);
        popup->StartTimer();
        EXPECT_FALSE(mMgr->SendWindowMessage(popup, kKXWinMsgKeyDown, 'A', 0, 0));
        ASSERT_TRUE(mMgr->IsWindow(popup));
        EXPECT_TRUE(mMgr->SendWindowMessage(popup, type, 500, 500, 1));
        EXPECT_FALSE(mMgr->IsWindow(popup)) << type;
    }
}

TEST_F(TimedPopupTest, ShutdownStopsTheTimerAndRunsTheBaseShutdown)
{
    cTimedPopupWindow* popup = Show(5000);
    popup->AddRef();
    popup->StartTimer();
    EXPECT_TRUE(popup->Shutdown());
    EXPECT_FALSE(popup->IsTimerRunning());
    EXPECT_FALSE(popup->IsCreated());
    EXPECT_FALSE(popup->IsVisible());
    EXPECT_FALSE(popup->HasCapture());
    Root()->RemoveChild(popup);
    popup->Release();
}

TEST_F(TimedPopupTest, NoTickIsPostedAfterStopOrDeliveredAfterTheEnd)
{
    cTimedPopupWindow* popup = Show(40);
    popup->StartTimer();
    // The timer thread posts a tick every 10 ms; wait for the first.
    for (int i = 0; i < 2000 && mMgr->GetPostedCount() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GT(mMgr->GetPostedCount(), 0u);
    popup->StopTimer();
    const size_t posted = mMgr->GetPostedCount();
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    EXPECT_EQ(mMgr->GetPostedCount(), posted);
    // Its end takes its queued ticks with it.
    Root()->RemoveChild(popup);
    EXPECT_EQ(mMgr->GetPostedCount(), 0u);
    mMgr->ProcessPostedMessages();
}

TEST_F(TimedPopupTest, TheRelayLayerPassesInputOnAndIsNeverHit)
{
    struct cParent : cKXWin {
        bool DoMessage(const cKXMessage& message) override
        {
            last = message;
            return true;
        }
        cKXMessage last;
    };
    cParent* parent = new cParent();
    parent->SetAreaRect(cKXRect{0, 0, 400, 300});
    ASSERT_TRUE(Root()->AddChild(parent));
    cInputRelayWindow* relay = new cInputRelayWindow();
    relay->SetAreaRect(cKXRect{100, 50, 200, 150});
    ASSERT_TRUE(parent->AddChild(relay));
    EXPECT_FALSE(relay->ContainsScreenPoint(150, 100));
    EXPECT_TRUE(relay->DoMessage(cKXMessage{kKXWinMsgLeftButtonDown, 10, 5, 1}));
    EXPECT_EQ(parent->last, (cKXMessage{kKXWinMsgLeftButtonDown, 110, 55, 1}));
    EXPECT_TRUE(relay->DoMessage(cKXMessage{kKXWinMsgNotify, 3, 4, 5}));
    EXPECT_EQ(parent->last, (cKXMessage{kKXWinMsgNotify, 3, 4, 5}));
    // Keys go to the owner.
    relay->SetOwner(parent);
    parent->last = {};
    EXPECT_TRUE(relay->DoMessage(cKXMessage{kKXWinMsgKeyDown, 'K', 2, 0}));
    EXPECT_EQ(parent->last, (cKXMessage{kKXWinMsgKeyDown, 'K', 2, 0}));
}

}  // namespace
