/*
 * Runs the window tree: it tracks which windows are live, routes mouse and key input, delivers
 * posted messages and destroys windows. Capture, focus, hover and modal windows are plain
 * pointers, so they are looked up in mLive before they are called. A display start supplies the
 * main window and makes the root if there is none; after that, Update delivers the posted queue
 * and then updates the tree. Lock and Unlock bracket a walk over windows: a destruction asked for
 * in between is queued and carried out at the last Unlock.
 */
#include "windows/core/win_mgr.h"

#include <algorithm>

#include "foundation/com/display_driver.h"
#include "foundation/com/framework.h"
#include "foundation/com/service_accessors.h"
#include "graphics/display/graphics_system.h"
#include "platform/host/message_queue.h"
#include "platform/host/window.h"
#include "windows/core/cursor_mgr.h"

// Both counters are static, so they are shared by all managers and survive nested calls: one holds
// what is left of the current delivery batch, the other marks a running destruction pass.
int32_t cKXWinMgr::sPostedRemaining = 0;
int32_t cKXWinMgr::sDestroyGuard = 0;

namespace {

bool IsButtonDown(uint32_t type)
{
    return type == kKXWinMsgLeftButtonDown || type == kKXWinMsgRightButtonDown;
}

// A wheel message carries its point in full-width parameters, the other mouse messages in 16 bits.
// There the low word 0xFFFE reads as -2, which matters for points left of or above the client
// area.
void ReadPoint(const cKXMessage& message, int32_t* x, int32_t* y)
{
    if (message.type == kKXWinMsgMouseWheel) {
        *x = static_cast<int32_t>(static_cast<intptr_t>(message.param1));
        *y = static_cast<int32_t>(static_cast<intptr_t>(message.param2));
    } else {
        *x = KXWinPointCoord(message.param1);
        *y = KXWinPointCoord(message.param2);
    }
}

}  // namespace

cKXWinMgr* KXGetWinMgr()
{
    static cKXServiceCache cache;
    return KXCachedService<cKXWinMgr, kKXSIDWinMgr, kKXIIDWinMgr, cKXWinMgrInterface>(cache);
}

// --- Life ---------------------------------------------------------------------------

cKXWinMgr::cKXWinMgr() : cKXSystemWithTable(kKXSIDWinMgr, kKXWinMgrPriority) {}

cKXWinMgr::~cKXWinMgr()
{
    Shutdown();
    // Shutdown gets here only when there is a main window; this call also clears the display
    // pointers when there was none.
    ReleaseMainWindow();
    // Windows that outlive the manager must not reach it any more.
    for (cKXWin* window : std::vector<cKXWin*>(mLive.begin(), mLive.end())) {
        // The loop runs over a copy of mLive, so a call that changes the set cannot upset the
        // walk.
        window->SetWindowManager(nullptr);
        window->SetKeyboardState(nullptr);
    }
    mLive.clear();
    mPendingDestroy.clear();
}

bool cKXWinMgr::QueryInterface(KXIID iid, void** out)
{
    if (out == nullptr)
        return false;
    if (iid == kKXIIDWinMgr)
        *out = static_cast<cKXWinMgrInterface*>(this);
    else if (iid == kKXIIDWinMgrGraphicsClient)
        *out = static_cast<cKXWinMgrGraphicsClient*>(&mGraphicsClient);
    else
        return cKXSystemWithTable::QueryInterface(iid, out);
    // Counts only the two interfaces answered above, as the base call has already returned. The
    // graphics client is a member, so the manager's own count keeps it alive.
    AddRef();
    return true;
}

bool cKXWinMgr::Init()
{
    // A repeated Init does nothing, but one after Shutdown builds the cursor manager and reads the
    // configuration again.
    if (mInitialised)
        return true;
    mFrameWork = KXGetFrameWork();
    if (mCursorMgr == nullptr) {
        mCursorMgr = new cKXCursorMgr();
        mCursorMgr->AddRef();
        mCursorMgr->CreateDefaults();
    }
    ReadConfiguration();
    mInitialised = true;
    return true;
}

bool cKXWinMgr::Shutdown()
{
    if (mInitialised && mCursorMgr != nullptr) {
        mCursorMgr->Clear();
        std::exchange(mCursorMgr, nullptr)->Release();
    }
    mInitialised = false;
    if (mRoot != nullptr) {
        // mRoot is cleared before the release, so windows that die with the tree and call back
        // find no root.
        cKXWin* root = std::exchange(mRoot, nullptr);
        root->Release();
    }
    if (mMainWindow != nullptr) {
        // The main window stops sending input here (unless it took another target).
        if (mMainWindow->GetInputTarget() == &mInputLink)
            mMainWindow->SetInputTarget(nullptr);
        ReleaseMainWindow();
    }
    return true;
}

// Only the main window is counted; the display and its buffer are borrowed pointers and are just
// cleared.
void cKXWinMgr::ReleaseMainWindow()
{
    if (mMainWindow != nullptr)
        std::exchange(mMainWindow, nullptr)->Release();
    mDisplayBuffer = nullptr;
    mDisplay = nullptr;
}

// --- The display hook ---------------------------------------------------------------

bool cKXWinMgr::OnDisplayStart(cKXDisplayInterface* display, cKXBuffer* displayBuffer)
{
    mDisplay = display;
    mDisplayBuffer = displayBuffer;
    // The new main window gets its reference before the old one loses its own. When both are the
    // same window, the count therefore never falls to zero in between.
    cKXMainWindowW95* mainWindow = display != nullptr ? display->GetMainWindow() : nullptr;
    if (mainWindow != nullptr)
        mainWindow->AddRef();
    if (mMainWindow != nullptr)
        mMainWindow->Release();
    mMainWindow = mainWindow;
    if (mMainWindow != nullptr)
        mMainWindow->SetInputTarget(&mInputLink);

    // A display that starts again keeps the tree it had.
    if (mRoot == nullptr) {
        mRoot = new cKXWin(this, &mKeyboardState);
        mRoot->AddRef();
    }
    cKXRect area;
    if (mMainWindow != nullptr)
        mMainWindow->GetRect(&area);
    // On a restart this is what fits the existing tree to the new main window. Without a main
    // window the root gets the rectangle as default-constructed.
    mRoot->SetAreaRect(area);
    mRoot->UpdateDrawBuffers();
    return true;
}

bool cKXWinMgr::OnSurfacesRestored()
{
    if (mMainWindow != nullptr)
        mMainWindow->InvalidateAll();
    return true;
}

bool cKXWinMgr::OnWindowedStart()
{
    if (mMainWindow != nullptr)
        mMainWindow->OnMoveOrSize();
    return true;
}

bool cKXWinMgr::OnEnterFullScreen()
{
    if (mMainWindow != nullptr)
        mMainWindow->ApplyFullScreenStyle();
    return true;
}

bool cKXWinMgr::OnLeaveFullScreen()
{
    if (mMainWindow != nullptr)
        mMainWindow->ApplyWindowedStyle();
    return true;
}

// Pauses painting of the main window until GraphicsCall17 resumes it. Unlike the display hooks
// above, both report false when there is no main window.
bool cKXWinMgr::GraphicsCall16(uintptr_t, uintptr_t)
{
    if (mMainWindow == nullptr)
        return false;
    mMainWindow->PausePainting();
    return true;
}

bool cKXWinMgr::GraphicsCall17(uintptr_t, uintptr_t)
{
    if (mMainWindow == nullptr)
        return false;
    mMainWindow->ResumePainting();
    return true;
}

// --- The graphics client ------------------------------------------------------------

bool cKXWinMgr::cGraphicsClient::OnGraphicsStart()
{
    // The display hook's start, with the display system and its display
    // buffer taken from the framework.
    cKXDisplayInterface* display = KXGetDisplaySystem();
    cKXDisplayInterface* system = nullptr;
    cKXBuffer* buffer = nullptr;
    cKXDisplayDriver* driver = nullptr;
    // The driver reference is needed only to ask for the display system, so it is given back at
    // once. If a lookup fails, null is passed on, and OnDisplayStart accepts that.
    if (display != nullptr && KXQuery(display, kKXIIDDisplayDriver, &driver)) {
        system = driver->GetDisplaySystem();
        driver->Release();
    }
    if (display != nullptr) {
        if (cKXGraphicsSystem* graphics = display->GetGraphicsSystem())
            buffer = graphics->GetDisplayBuffer();
    }
    return mManager.OnDisplayStart(system, buffer);
}

// --- The input link -----------------------------------------------------------------

cKXRootWindow* cKXWinMgr::cInputLink::GetRootWindow()
{
    // The link answers as the root window itself and forwards to whatever mRoot is at the time, so
    // a caller that keeps this pointer follows a change of root.
    return mManager.mRoot != nullptr ? this : nullptr;
}

bool cKXWinMgr::cInputLink::SetArea(const cKXRect& area)
{
    return mManager.mRoot != nullptr && mManager.mRoot->SetAreaRect(area);
}

bool cKXWinMgr::cInputLink::Update()
{
    return mManager.mRoot != nullptr && mManager.mRoot->Update();
}

bool cKXWinMgr::cInputLink::PostMessageRecord(cKXMessageTarget* window, const cKXMessage& message)
{
    if (window == nullptr)
        return mManager.PostMessageRecord(nullptr, message);
    // A window that is no longer live must fail here: handing its null result to the manager would
    // turn the message into a broadcast.
    cKXWin* target = mManager.FindLiveTarget(window);
    return target != nullptr && mManager.PostMessageRecord(target, message);
}

bool cKXWinMgr::cInputLink::SetCapture(cKXMessageTarget* window)
{
    if (window == nullptr)
        return mManager.SetCapture(nullptr);
    // An unknown window leaves the present capture alone, whereas the manager's own SetCapture
    // releases it when given a dead window.
    cKXWin* target = mManager.FindLiveTarget(window);
    return target != nullptr && mManager.SetCapture(target);
}

cKXWin* cKXWinMgr::FindLiveTarget(cKXMessageTarget* target)
{
    // Compared as pointers only: the target may be dead.
    for (cKXWin* window : mLive) {
        if (static_cast<cKXMessageTarget*>(window) == target)
            return window;
    }
    return nullptr;
}

// --- The tree and liveness ----------------------------------------------------------

bool cKXWinMgr::SetRootWindow(cKXWin* window)
{
    if (window != nullptr && !IsWindow(window))
        return false;
    // The reference is taken before the old root is released, so setting the current root again
    // does not destroy it.
    if (window != nullptr)
        window->AddRef();
    if (mRoot != nullptr) {
        // Focus and capture are given up while the old tree still exists, so their holders can be
        // told.
        SetFocus(nullptr);
        ReleaseCapture(mCapture);
        std::exchange(mRoot, nullptr)->Release();
    }
    mRoot = window;
    if (mRoot != nullptr) {
        if (mMainWindow != nullptr) {
            cKXRect area;
            mMainWindow->GetRect(&area);
            mRoot->SetAreaRect(area);
        }
        // The area is set before Init and the focus comes last, so the root has its size when it
        // initialises and is initialised when it gets the focus message.
        mRoot->Init();
        SetFocus(mRoot);
    }
    return true;
}

bool cKXWinMgr::QueryRootWindow(KXIID iid, void** out)
{
    return mRoot != nullptr && mRoot->QueryInterface(iid, out);
}

// Adds the window to mLive without taking a reference. The result is false for null and for a
// window already registered.
bool cKXWinMgr::RegisterWindow(cKXWin* window)
{
    return window != nullptr && mLive.insert(window).second;
}

bool cKXWinMgr::UnregisterWindow(cKXWin* window)
{
    // A dead window must not wait for destruction any more.
    auto pending = std::find(mPendingDestroy.begin(), mPendingDestroy.end(), window);
    if (pending != mPendingDestroy.end())
        mPendingDestroy.erase(pending);
    // Nor may a message posted to it reach a window later made at its address.
    {
        std::lock_guard<std::mutex> lock(mPostedLock);
        mPosted.erase(std::remove_if(mPosted.begin(), mPosted.end(),
                                     [window](const cKXWinQueuedMessage& record) { return record.window == window; }),
                      mPosted.end());
    }
    return mLive.erase(window) != 0;
}

bool cKXWinMgr::IsWindow(cKXWin* window)
{
    // The pointer is only looked up, not followed, so it may belong to a window already destroyed.
    return window != nullptr && mLive.count(window) != 0;
}

cKXWin* cKXWinMgr::WindowFromPoint(int32_t x, int32_t y)
{
    return mRoot != nullptr ? mRoot->ChildWindowFromPoint(x, y) : nullptr;
}

bool cKXWinMgr::InvalidateAll()
{
    for (cKXWin* window : mLive)
        window->MarkDirty();
    return true;
}

bool cKXWinMgr::Update()
{
    // Messages go first, so that changes made by their handlers show in the update that follows.
    ProcessPostedMessages();
    if (IsWindow(mRoot)) {
        // The pass walks every child list: a window that Draw destroys
        // goes when the pass is over.
        Lock();
        mRoot->Update();
        Unlock();
    }
    return true;
}

void cKXWinMgr::DetachWindow(cKXWin* window)
{
    if (window == nullptr)
        return;
    // The identity test comes first because the window may be dead, and a dead window must not be
    // asked for its parents.
    auto within = [this, window](cKXWin* w) { return w == window || (IsWindow(w) && w->IsDescendantOf(window)); };

    if (IsWindow(mCapture) && within(mCapture))
        ReleaseCapture(mCapture);

    if (IsWindow(mFocus)) {
        if (within(mFocus)) {
            cKXWin* owner = IsWindow(window) ? window->GetOwner() : nullptr;
            // The focus goes to the owner if that is live and outside the leaving window,
            // otherwise to the root. When the root itself leaves, neither qualifies and the focus
            // becomes null.
            cKXWin* next = IsWindow(owner) && !within(owner) ? owner : mRoot;
            // The focus never stays inside the window that leaves.
            SetFocus(next != nullptr && !within(next) ? next : nullptr);
        }
    } else if (mFocus != nullptr) {
        SetFocus(mRoot != nullptr && !within(mRoot) ? mRoot : nullptr);
    }

    // The hover is dropped without a leave message; the next routed mouse message can set it anew.
    if (mHover != nullptr && (!IsWindow(mHover) || within(mHover)))
        mHover = nullptr;
}

// --- Destruction --------------------------------------------------------------------

bool cKXWinMgr::DestroyWindow(cKXWin* window)
{
    // While a walk holds the lock, the window is only queued, so true then means accepted, not
    // destroyed. A window under an ancestor already queued is not added, since it goes with that
    // ancestor.
    if (mLockCount < 1)
        return DestroyWindowNow(window);
    if (IsWindow(window) && !IsDestroyPending(window))
        mPendingDestroy.push_back(window);
    return true;
}

bool cKXWinMgr::DestroyWindowNow(cKXWin* window)
{
    const bool alive = IsWindow(window);
    // Detaching comes before the liveness result is used, so a stale focus or hover pointer is
    // cleared even when there is nothing left to destroy.
    DetachWindow(window);
    if (!alive)
        return false;
    cKXWin* parent = window->GetParent();
    if (IsWindow(parent))
        return parent->DestroyChild(window);
    // A window without a live parent is shut down directly. The extra reference keeps it from
    // being freed in the middle of its own Shutdown.
    window->AddRef();
    window->Shutdown();
    window->Release();
    return true;
}

// Climbs the parent chain, so a child counts as pending when any live ancestor in that chain is
// queued.
bool cKXWinMgr::IsDestroyPending(cKXWin* window)
{
    for (cKXWin* w = window; IsWindow(w); w = w->GetParent()) {
        if (std::find(mPendingDestroy.begin(), mPendingDestroy.end(), w) != mPendingDestroy.end())
            return true;
    }
    return false;
}

int32_t cKXWinMgr::Lock()
{
    return ++mLockCount;
}

int32_t cKXWinMgr::Unlock()
{
    if (mLockCount < 1) {
        mLockCount = 0;
        return 0;
    }
    // Locks nest: with a count of 2, the first Unlock returns 1 and destroys nothing, and the
    // second returns 0 after running the queue.
    if (--mLockCount == 0)
        DestroyPendingWindows();
    return mLockCount;
}

bool cKXWinMgr::DestroyPendingWindows()
{
    // Handlers that run during a destruction may lock and unlock themselves. Their Unlock stops
    // here, and the outer loop picks up what they queued.
    if (sDestroyGuard > 0)
        return false;
    ++sDestroyGuard;
    if (mLockCount < 1) {
        // Each destruction may change the list (a dying window leaves it).
        while (!mPendingDestroy.empty()) {
            cKXWin* window = mPendingDestroy.front();
            // The entry leaves the list before the call, so the loop advances even if the window
            // turns out to be dead.
            mPendingDestroy.erase(mPendingDestroy.begin());
            DestroyWindowNow(window);
        }
    }
    --sDestroyGuard;
    return true;
}

// --- Posted messages ----------------------------------------------------------------

bool cKXWinMgr::SendWindowMessage(cKXWin* window, uint32_t type, uintptr_t param1, uintptr_t param2,
                                  uintptr_t param3)
{
    return ForwardMessage(window, cKXMessage{type, param1, param2, param3});
}

// Delivers at once, in the caller's stack, and returns the handler's answer; a window that is not
// live gives false.
bool cKXWinMgr::ForwardMessage(cKXWin* window, const cKXMessage& message)
{
    return IsWindow(window) && window->DoMessage(message);
}

bool cKXWinMgr::PostWindowMessage(cKXWin* window, uint32_t type, uintptr_t param1, uintptr_t param2,
                                  uintptr_t param3)
{
    return PostMessageRecord(window, cKXMessage{type, param1, param2, param3});
}

// The window is not checked here but at delivery, since it may die while the message waits. A null
// window means a broadcast. Only the queue is guarded by the mutex, not mLive.
bool cKXWinMgr::PostMessageRecord(cKXWin* window, const cKXMessage& message)
{
    {
        std::lock_guard<std::mutex> lock(mPostedLock);
        mPosted.push_back(cKXWinQueuedMessage{window, message});
    }
    // The queue is delivered on a tick: an idle loop must not sleep past it.
    plat::WakeMessageLoop();
    return true;
}

size_t cKXWinMgr::GetPostedCount()
{
    std::lock_guard<std::mutex> lock(mPostedLock);
    return mPosted.size();
}

bool cKXWinMgr::ProcessPostedMessages()
{
    // The batch size is fixed at the start, so messages posted by handlers wait for a later batch:
    // with three queued and one more posted by the first handler, three are delivered and one
    // remains. A nested call finds the count above zero and finishes the same batch.
    if (sPostedRemaining < 1)
        sPostedRemaining = static_cast<int32_t>(GetPostedCount());
    while (sPostedRemaining > 0) {
        --sPostedRemaining;
        cKXWinQueuedMessage record;
        {
            std::lock_guard<std::mutex> lock(mPostedLock);
            // The queue can be shorter than the count, because a window that unregisters takes its
            // waiting messages with it.
            if (mPosted.empty()) {
                sPostedRemaining = 0;
                break;
            }
            record = mPosted.front();
            mPosted.pop_front();
        }
        // The lock is released by now; a handler that posts a message would otherwise block on the
        // same mutex.
        DeliverPosted(record);
    }
    return true;
}

void cKXWinMgr::DeliverPosted(const cKXWinQueuedMessage& record)
{
    if (record.window != nullptr) {
        if (IsWindow(record.window))
            record.window->DoMessage(record.message);
        return;
    }
    // A broadcast: windows made by the handlers do not join this walk, and
    // windows destroyed meanwhile wait for the Unlock.
    Lock();
    const std::vector<cKXWin*> windows(mLive.begin(), mLive.end());
    for (cKXWin* window : windows) {
        // An earlier handler in this walk may have ended the window, so each entry of the copy is
        // tested again.
        if (IsWindow(window))
            window->DoMessage(record.message);
    }
    Unlock();
}

// --- The operating system -----------------------------------------------------------

bool cKXWinMgr::PostOSMessage(uint32_t type, uintptr_t wParam, intptr_t lParam)
{
    const uint32_t number = KXWinTypeToOSMessage(type);
    if (number == 0 || mMainWindow == nullptr)
        return false;
    cKXMainWindowWin32* win32 = nullptr;
    if (!KXQuery(static_cast<cKXMainInterface*>(mMainWindow), kKXIIDMainWindowWin32, &win32))
        return false;
    const plat::WindowHandle handle = win32->GetHandle();
    // The interface was needed only for the handle, so its reference is returned before posting.
    win32->Release();
    return plat::PostMessage(handle, number, wParam, lParam);
}

bool cKXWinMgr::PostMouseMessage(uint32_t type, int32_t x, int32_t y, uint32_t buttons)
{
    // Packs y into the high word and x into the low one: x = -1 and y = 2 give 0x0002FFFF. The
    // mask keeps the sign bits of a negative x out of y.
    const intptr_t lParam = static_cast<intptr_t>(static_cast<uint32_t>(y) << 16 | (static_cast<uint32_t>(x) & 0xFFFF));
    return PostOSMessage(type, buttons, lParam);
}

bool cKXWinMgr::PostOSMessage2(uint32_t type, uintptr_t wParam, intptr_t lParam)
{
    return PostOSMessage(type, wParam, lParam);
}

// Empties the system queue of input that has piled up and posts back only what still matters:
// releases whose press was handed out earlier, and a key still held. Other messages are posted
// back unchanged. The result counts the input messages taken out as dropped, including presses
// represented by the one held key.
uint32_t cKXWinMgr::CoalesceInputMessages()
{
    constexpr uint32_t kKeyDown = 0x100, kKeyUp = 0x101, kSysKeyDown = 0x104, kSysKeyUp = 0x105;
    constexpr uint32_t kLDown = 0x201, kLUp = 0x202, kRDown = 0x204, kRUp = 0x205, kMDown = 0x207, kMUp = 0x208;
    constexpr size_t kMaxSaved = 256;

    // Take exactly what is queued now (an empty queue would wait).
    std::vector<plat::Message> pending;
    for (uint32_t n = plat::GetQueuedMessageCount(); n > 0; --n) {
        plat::Message m;
        if (!plat::PeekMessage(&m, true))
            break;
        pending.push_back(m);
    }

    std::vector<plat::Message> kept, saved;
    uint32_t dropped = 0;
    auto save = [&](const plat::Message& m) {
        // Once 256 messages are saved, a further release is refused, and the caller counts it as
        // dropped.
        if (saved.size() < kMaxSaved) {
            saved.push_back(m);
            return true;
        }
        return false;
    };

    bool keyDown = false, keyHeld = false;
    const plat::Message* lastKey = nullptr;
    for (const plat::Message& m : pending) {
        if (m.message < 0x100 || m.message > 0x108)
            continue;
        lastKey = &m;
        if (m.message == kKeyDown || m.message == kSysKeyDown) {
            keyDown = keyHeld = true;
            ++dropped;
        } else if (m.message == kKeyUp || m.message == kSysKeyUp) {
            // A release that follows a key press in this batch is dropped along with it. One that
            // comes before any press is kept, since its press has already been delivered.
            if (keyDown || !save(m))
                ++dropped;
            keyHeld = false;
        } else {
            ++dropped;
        }
    }
    // Five key-downs without a release end up as one: all five count as dropped, and a single
    // key-down is posted after the saved releases.
    if (keyHeld && lastKey != nullptr) {
        plat::Message held = *lastKey;
        held.message = kKeyDown;
        save(held);
    }

    bool down[3] = {false, false, false};
    for (const plat::Message& m : pending) {
        if (m.message < 0x200 || m.message > 0x209)
            continue;
        const uint32_t k = m.message;
        if (k == kLDown || k == kRDown || k == kMDown) {
            down[k == kLDown ? 0 : k == kRDown ? 1 : 2] = true;
            ++dropped;
        } else if (k == kLUp || k == kRUp || k == kMUp) {
            // Each button has its own flag. For left up, left down, left up, the first release is
            // saved, and the press and second release are dropped, which adds 2 to the count.
            if (down[k == kLUp ? 0 : k == kRUp ? 1 : 2] || !save(m))
                ++dropped;
        } else {
            ++dropped;
        }
    }

    for (const plat::Message& m : pending) {
        const bool input = (m.message >= 0x100 && m.message <= 0x108) || (m.message >= 0x200 && m.message <= 0x20A);
        // Wheel messages lie outside the range of the loop above, so they are counted here; none
        // is posted back.
        if (m.message == 0x20A)
            ++dropped;
        if (!input)
            kept.push_back(m);
    }
    // What is not input keeps its place ahead of the saved input.
    for (const plat::Message& m : kept)
        plat::PostMessage(m.window, m.message, m.wParam, m.lParam);
    for (const plat::Message& m : saved)
        plat::PostMessage(m.window, m.message, m.wParam, m.lParam);
    return dropped;
}

// --- Input --------------------------------------------------------------------------

bool cKXWinMgr::RouteMouseMessage(const cKXMessage& input)
{
    cKXMessage message = input;
    int32_t x = 0, y = 0;
    ReadPoint(message, &x, &y);
    // The position is stored before any handler runs, so a ReleaseCapture called from one posts
    // its mouse move with the current point.
    mLastMouseX = x;
    mLastMouseY = y;
    mLastMouseButtons = static_cast<uint32_t>(message.param3);
    const bool move = message.type == kKXWinMsgMouseMove;

    // A capture window gets every move even while disabled, but buttons and the wheel only when
    // enabled.
    if (IsWindow(mCapture) && (move || mCapture->IsEnabled())) {
        // The local pointer keeps the target fixed: the focus and hover messages sent below may
        // lead a handler to change mCapture.
        cKXWin* capture = mCapture;
        int32_t lx = x, ly = y;
        capture->ScreenToLocal(&lx, &ly);
        message.param1 = KXWinPointWord(lx);
        message.param2 = KXWinPointWord(ly);
        if (IsButtonDown(message.type)) {
            capture->BringToFront();
            SetFocus(capture);
        }
        SetHoverWindow(capture);
        return capture->DoMessage(message);
    }
    if (!IsWindow(mCapture)) {
        if (!IsWindow(mModal))
            return IsWindow(mRoot) && mRoot->RouteMouseMessage(message);
        cKXWin* modal = mModal;
        // With a modal window up, only points inside it are routed, and a disabled one still takes
        // moves. A click elsewhere updates the hover and is reported as not handled.
        const bool takes = modal->IsVisible() && modal->ContainsScreenPoint(x, y) && (move || modal->IsEnabled());
        if (takes)
            return modal->RouteMouseMessage(message);
    }
    // Outside the modal window (or a disabled capture): hover only.
    SetHoverWindow(IsWindow(mRoot) ? mRoot->ChildWindowFromPoint(x, y) : nullptr);
    return false;
}

bool cKXWinMgr::RouteKeyMessage(const cKXMessage& message)
{
    // Keys go to the focus window alone; when it is disabled or dead, the key is not offered to
    // any other window.
    if (!IsWindow(mFocus) || !mFocus->IsEnabled())
        return false;
    return mFocus->DoMessage(message);
}

bool cKXWinMgr::SetCapture(cKXWin* window)
{
    // A dead window cannot hold the capture: it is released instead.
    if (!IsWindow(window))
        window = nullptr;
    const uintptr_t word = reinterpret_cast<uintptr_t>(window);
    // The old holder is told while mCapture still names it, the new one after the change. Both
    // receive the new window in param1, so a window that finds itself there has gained the capture
    // and any other value means it has lost it.
    if (mCapture != nullptr)
        SendWindowMessage(mCapture, kKXWinMsgCaptureChanged, word, 0, 0);
    mCapture = window;
    if (window != nullptr)
        SendWindowMessage(window, kKXWinMsgCaptureChanged, word, 0, 0);
    return true;
}

bool cKXWinMgr::ReleaseCapture(cKXWin* window)
{
    // Only the present holder can be released, so a late call for a former holder does not take
    // the capture from its successor.
    if (window == nullptr || mCapture != window)
        return false;
    SetCapture(nullptr);
    // The window under the mouse is found again.
    PostMouseMessage(kKXWinMsgMouseMove, mLastMouseX, mLastMouseY, mLastMouseButtons);
    return true;
}

bool cKXWinMgr::SetHoverWindow(cKXWin* window)
{
    if (window == mHover)
        return false;
    cKXWin* old = IsWindow(mHover) ? mHover : nullptr;
    cKXWin* next = IsWindow(window) ? window : nullptr;
    // The member changes before either message goes out, so handlers see the new hover window, and
    // setting that same window again from a handler returns at once.
    mHover = next;
    if (old != nullptr)
        SendWindowMessage(old, kKXWinMsgMouseLeave, reinterpret_cast<uintptr_t>(next), 0, 0);
    if (next != nullptr)
        SendWindowMessage(next, kKXWinMsgMouseEnter, reinterpret_cast<uintptr_t>(old), 0, 0);
    return true;
}

cKXWin* cKXWinMgr::SetFocus(cKXWin* window)
{
    cKXWin* old = mFocus;
    if (IsWindow(old))
        SendWindowMessage(old, kKXWinMsgFocusLost, reinterpret_cast<uintptr_t>(window), 0, 0);
    mFocus = window;
    if (window != nullptr)
        SendWindowMessage(window, kKXWinMsgFocusGained, reinterpret_cast<uintptr_t>(old), 0, 0);
    // The member is read after the gain message, so the result shows any further change of focus
    // made by that handler.
    return mFocus;
}

// --- Cursor -------------------------------------------------------------------------

int32_t cKXWinMgr::ShowCursor(bool show)
{
    // The platform's counter is the one returned; the display is given the same request but its
    // answer is not used.
    const int32_t count = plat::ShowCursor(show);
    if (mDisplay != nullptr)
        mDisplay->ShowCursor(show);
    return count;
}

bool cKXWinMgr::GetCursorPos(int32_t* x, int32_t* y)
{
    // The main window keeps the last mouse position in client coordinates.
    if (mMainWindow == nullptr)
        return false;
    // Either pointer may be null when the caller wants just one coordinate.
    if (x != nullptr)
        *x = mMainWindow->GetMouseX();
    if (y != nullptr)
        *y = mMainWindow->GetMouseY();
    return true;
}

bool cKXWinMgr::GetCursorPosIn(cKXWin* window, int32_t* x, int32_t* y)
{
    if (!GetCursorPos(x, y))
        return false;
    // For a window that is not live, the point stays in main-window client coordinates and the
    // call still succeeds.
    if (IsWindow(window))
        window->ScreenToLocal(x, y);
    return true;
}
