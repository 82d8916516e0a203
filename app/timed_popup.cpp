/*
 * Closes a popup once a set duration has passed, without letting the timer thread touch the popup
 * directly. StartTimer hands the timer a reference-counted relay; its callback posts a tick
 * message through the relay, and DoMessage compares the elapsed time with the duration and closes
 * through the parent. The relay must be detached before the popup goes away, so the destructor,
 * Shutdown and Close all run StopTimer first. The notice popup adds only its drawing, while the
 * input relay window forwards messages to its parent and key events to its owner.
 */
#include "app/timed_popup.h"

#include <atomic>
#include <mutex>

#include "app/string_table.h"
#include "graphics/buffers/buffer.h"
#include "graphics/display/display_system.h"
#include "graphics/text/font.h"
#include "windows/core/win_mgr.h"
#include "windows/core/win_style.h"

namespace {

// Shared by all popups. Set it before StartTimer: the start time is taken from the clock in force
// then, and GetElapsed subtracts it from the clock in force at the time of asking.
std::atomic<KXPopupClock> gPopupClock{nullptr};

uint32_t Native(uint8_t r, uint8_t g, uint8_t b)
{
    cKXDisplayInterface* display = KXGetDisplaySystem();
    return display != nullptr ? display->RGBToPixel(r, g, b) : 0;
}

}  // namespace

void SetTimedPopupClock(KXPopupClock clock)
{
    gPopupClock = clock;
}

// What the timer thread sees of a popup: the window to post to, cleared
// under the lock when the popup stops its timer. The timer holds it as its
// keep-alive, so it outlives a callback that is still running.
class cTimedPopupWindow::cTickRelay final : public cKXInterface {
public:
    virtual ~cTickRelay() = default;
    cTickRelay(cTimedPopupWindow* popup, cKXWinMgr* manager) : mPopup(popup), mManager(manager) {}

    bool QueryInterface(KXIID iid, void** out) override
    {
        if (out == nullptr || iid != kKXIIDUnknown)
            return false;
        *out = this;
        AddRef();
        return true;
    }
    uint32_t AddRef() override { return ++mCount; }
    uint32_t Release() override
    {
        // The count is kept in a local because the member is gone once the object has deleted
        // itself.
        const uint32_t count = --mCount;
        if (count == 0)
            delete this;
        return count;
    }

    void Post()
    {
        // Held during the post as well as the test, so Detach cannot return while a message for
        // the popup is still being posted.
        std::lock_guard<std::mutex> lock(mLock);
        if (mPopup != nullptr && mManager != nullptr)
            mManager->PostWindowMessage(mPopup, kMsgTimedPopupTick, 0, 0, 0);
    }
    // After this no tick is posted for the popup any more.
    void Detach()
    {
        std::lock_guard<std::mutex> lock(mLock);
        mPopup = nullptr;
    }

private:
    // Starts at zero, so whoever creates a relay must call AddRef before relying on it.
    std::atomic<uint32_t> mCount{0};
    std::mutex mLock;
    cTimedPopupWindow* mPopup;
    cKXWinMgr* mManager;
};

cTimedPopupWindow::cTimedPopupWindow() = default;

cTimedPopupWindow::~cTimedPopupWindow()
{
    StopTimer();
    if (mRelay != nullptr)
        mRelay->Release();
}

void cTimedPopupWindow::TimerCallback(uintptr_t relay)
{
    reinterpret_cast<cTickRelay*>(relay)->Post();
}

bool cTimedPopupWindow::Init()
{
    if (IsCreated())
        return true;
    const bool created = cKXWin::Init();
    SetCapture();
    return created;
}

bool cTimedPopupWindow::Shutdown()
{
    StopTimer();
    ReleaseCapture();
    return cKXWin::Shutdown();
}

uint64_t cTimedPopupWindow::GetElapsed() const
{
    if (!mStarted)
        return 0;
    if (KXPopupClock clock = gPopupClock.load())
        return clock() - mClockStart;
    return mStopwatch.GetElapsed64();
}

uint32_t cTimedPopupWindow::GetTickPeriod()
{
    uint32_t period = 0;
    mTimer.GetPeriod(&period);
    return period;
}

void cTimedPopupWindow::StartTimer()
{
    // A duration of zero means the popup never closes by time. A second call during a run changes
    // nothing, so the start time is kept.
    if (mTimer.IsRunning() || mDuration == 0 || mStopwatch.IsRunning())
        return;
    mStopwatch.Start();
    KXPopupClock clock = gPopupClock.load();
    mClockStart = clock != nullptr ? clock() : 0;
    mStarted = true;
    // A relay left from an earlier run is detached before it is let go, since a late callback may
    // still hold it.
    if (mRelay != nullptr) {
        mRelay->Detach();
        mRelay->Release();
    }
    mRelay = new cTickRelay(this, GetWindowManager());
    mRelay->AddRef();
    mTimer.SetCallback(&cTimedPopupWindow::TimerCallback, reinterpret_cast<uintptr_t>(mRelay));
    // Four ticks fit into the duration: 4000 ms gives one every 1000 ms. A tick arriving just
    // short of the limit leaves the closing to the next one, about a quarter later.
    mTimer.StartPeriodic(mDuration / 4, mRelay);
}

void cTimedPopupWindow::StopTimer()
{
    if (mTimer.IsRunning())
        mTimer.Stop();
    // Waits for a tick the timer thread is posting right now.
    if (mRelay != nullptr)
        mRelay->Detach();
    if (mStopwatch.IsRunning()) {
        mStopwatch.AddElapsed();
        mStopwatch.Reset();
    }
    // Makes DoMessage ignore a tick that was already queued when the timer stopped.
    mStarted = false;
}

bool cTimedPopupWindow::DoMessage(const cKXMessage& message)
{
    if (message.type == kMsgTimedPopupTick) {
        if (mStarted && GetElapsed() >= mDuration)
            Close();
        return true;
    }
    return cKXWin::DoMessage(message);
}

bool cTimedPopupWindow::Close()
{
    cKXWin* parent = GetParent();
    if (parent == nullptr)
        return false;
    StopTimer();
    // May destroy this popup: nothing of it is touched afterwards.
    return parent->RemoveChild(this);
}

bool cSupportNoticePopup::Draw()
{
    cKXBuffer* buffer = GetDrawBuffer();
    if (buffer == nullptr || !buffer->Lock(kKXLockColorFill))
        return false;
    const cKXRect& area = GetDrawRectRef();
    buffer->ClearToColor(Native(0x7F, 0x90, 0xFF), &area);
    buffer->Unlock(kKXLockColorFill);

    cKXWinStyle* style = KXGetWinStyle();
    cKXFont* font = style != nullptr ? style->GetFont(15) : nullptr;

    // Only the raised one-pixel edge; the bevel takes its own line lock.
    buffer->DrawBevel(&area, Native(0x31, 0x36, 0x7C), 1, 0);
    // An area of 0, 0, 300, 200 leaves 20, 32, 280, 196 for the text.
    const cKXRect textRect{area.left + 20, area.top + 32, area.right - 20, area.bottom - 4};
    if (font == nullptr || !font->BeginDraw(buffer))
        return false;
    cWQString text;
    cWQString second;
    LoadStringByLanguage(text, kStrUnsupportedNotice);
    text.AppendCString("\n\n");
    text.AppendCString(LoadStringByLanguage(second, kStrSupportForumNotice).CStr());
    font->DrawWrappedAlignedColors(buffer, &textRect, text.CStr(), text.Length(), Native(0x31, 0x36, 0x7C),
                                   Native(0x7F, 0x90, 0xFF), 1);
    font->EndDraw(buffer);
    return true;
}

cInputRelayWindow::~cInputRelayWindow()
{
    cKXWin::Shutdown();
}

bool cInputRelayWindow::Init()
{
    return IsCreated() ? true : cKXWin::Init();
}

bool cInputRelayWindow::DoMessage(const cKXMessage& message)
{
    if (message.type == kKXWinMsgKeyDown || message.type == kKXWinMsgKeyUp)
        return cKXWin::DoMessage(message);
    cKXWin* parent = GetParent();
    if (parent == nullptr)
        return false;
    cKXMessage relayed = message;
    // For these types the first two parameters are moved from this window's coordinates to its
    // parent's: 5 with a left edge of 100 becomes 105. The signed cast keeps negative positions
    // right, so -3 becomes 97.
    if (message.type >= 7 && message.type <= 12) {
        relayed.param1 = static_cast<uintptr_t>(static_cast<int32_t>(message.param1) + GetLeft());
        relayed.param2 = static_cast<uintptr_t>(static_cast<int32_t>(message.param2) + GetTop());
    }
    return parent->DoMessage(relayed);
}

bool cInputRelayWindow::OnKeyDown(uint32_t key, uint32_t modifiers)
{
    return SendWindowMessage(GetOwner(), kKXWinMsgKeyDown, key, modifiers, 0);
}

bool cInputRelayWindow::OnKeyUp(uint32_t key, uint32_t modifiers)
{
    return SendWindowMessage(GetOwner(), kKXWinMsgKeyUp, key, modifiers, 0);
}
