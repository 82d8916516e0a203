#pragma once
// cTimedPopupWindow: a window that closes itself when its duration has
// passed or at the first mouse press (it holds the capture). Its timer runs
// on the timer thread and only posts kMsgTimedPopupTick to the popup; the
// tick is judged on the main thread. cSupportNoticePopup is the start-up
// notice drawn on it. cInputRelayWindow is an invisible layer that passes
// its input on to its parent and owner.

#include <cstdint>

#include "foundation/runtime/timers.h"
#include "windows/core/win.h"

inline constexpr uint32_t kMsgTimedPopupTick = 0x3F4;

// Milliseconds of a clock that replaces the popups' stopwatch (tests);
// null restores the stopwatch.
using KXPopupClock = uint64_t (*)();
void SetTimedPopupClock(KXPopupClock clock);

class cTimedPopupWindow : public cKXWin {
public:
    cTimedPopupWindow();
    ~cTimedPopupWindow() override;

    bool DoMessage(const cKXMessage& message) override;
    bool Init() override;
    bool Shutdown() override;
    bool OnLeftButtonDown(int32_t, int32_t, uint32_t) override { return Close(); }
    bool OnRightButtonDown(int32_t, int32_t, uint32_t) override { return Close(); }

    virtual void SetDuration(uint32_t milliseconds) { mDuration = milliseconds; }
    virtual void StartTimer();
    // Stops the timer and waits for a tick being posted, so none is posted
    // afterwards.
    virtual void StopTimer();
    virtual uint32_t GetDuration() { return mDuration; }

    bool IsTimerRunning() { return mTimer.IsRunning(); }
    uint32_t GetTickPeriod();
    // Milliseconds since StartTimer; 0 when not started.
    uint64_t GetElapsed() const;

private:
    class cTickRelay;
    static void TimerCallback(uintptr_t relay);
    // Asks the parent to remove the popup, which may destroy it.
    bool Close();

    cKXTimer mTimer;
    cKXStopwatch mStopwatch{kKXUnitMilliseconds};
    uint32_t mDuration = 0;
    bool mStarted = false;
    uint64_t mClockStart = 0;
    cTickRelay* mRelay = nullptr;  // one reference; the timer's keep-alive
};

class cSupportNoticePopup : public cTimedPopupWindow {
public:
    bool Draw() override;
};

class cInputRelayWindow : public cKXWin {
public:
    ~cInputRelayWindow() override;
    bool DoMessage(const cKXMessage& message) override;
    bool Init() override;
    bool Shutdown() override { return cKXWin::Shutdown(); }
    bool ContainsScreenPoint(int32_t, int32_t) override { return false; }
    bool Draw() override { return true; }
    bool OnKeyDown(uint32_t key, uint32_t modifiers) override;
    bool OnKeyUp(uint32_t key, uint32_t modifiers) override;
    virtual cKXWin* GetWindow() { return this; }
};
