#pragma once
// cKXWinMgr: the service that owns the window tree. It keeps the root
// window and the set of live windows, the focus, capture, hover and modal
// windows, routes the input the main window translates, queues and delivers
// posted window messages, defers destruction while it is locked, and redraws
// the tree when the display paints. It meets the display system as a
// display hook and the main window as its input target.

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "foundation/runtime/keyboard_state.h"
#include "foundation/runtime/message.h"
#include "foundation/com/system.h"
#include "graphics/display/display_system.h"
#include "graphics/display/main_window.h"
#include "windows/core/win.h"

class cKXCursorMgr;
class cKXFrameWork;

inline constexpr KXCLSID kKXCLSIDWinMgr{0x84174448};
inline constexpr KXIID kKXIIDWinMgrGraphicsClient{0x2418B605};  // cKXWinMgrGraphicsClient*
inline constexpr int32_t kKXWinMgrPriority = 1250000;

// Results of a modal loop that did not end with a posted result.
inline constexpr int32_t kKXModalFailed = static_cast<int32_t>(0x80000000);
inline constexpr int32_t kKXModalQuit = static_cast<int32_t>(0x80000001);

// A posted window message: its window (null: every live window) and the
// record, pointer-wide throughout.
struct cKXWinQueuedMessage {
    cKXWin* window = nullptr;
    cKXMessage message;
};

// One window-class registration, keyed by its key.
struct cKXWinClassRegistration {
    uint32_t key = 0;
    uint32_t loaderClass = 0;  // 0: none
    uint32_t windowClass = 0;
    uint32_t priority = 0;
    bool forced = false;
};

using KXWinClassEnumCallback = bool (*)(uint32_t key, uint32_t loaderClass, uint32_t windowClass, uint32_t priority,
                                        bool forced);

// The window manager's main interface (kKXIIDWinMgr), in slot order.
class cKXWinMgrInterface : public cKXMainInterface {
public:
    virtual cKXWin* GetRootWindow() = 0;
    virtual bool SetRootWindow(cKXWin* window) = 0;
    virtual bool QueryRootWindow(KXIID iid, void** out) = 0;
    // The main window kept at the display's start (no reference given).
    virtual cKXMainWindowW95* GetGraphicsSystem() = 0;
    virtual bool RegisterWindow(cKXWin* window) = 0;
    virtual bool UnregisterWindow(cKXWin* window) = 0;
    virtual void DetachWindow(cKXWin* window) = 0;
    virtual bool DestroyWindow(cKXWin* window) = 0;
    virtual bool IsWindow(cKXWin* window) = 0;
    virtual cKXWin* WindowFromPoint(int32_t x, int32_t y) = 0;
    virtual bool InvalidateAll() = 0;
    virtual bool Update() = 0;
    virtual bool GraphicsCall16(uintptr_t a, uintptr_t b) = 0;
    virtual bool GraphicsCall17(uintptr_t a, uintptr_t b) = 0;
    virtual bool PostOSMessage(uint32_t type, uintptr_t wParam, intptr_t lParam) = 0;
    virtual bool PostMouseMessage(uint32_t type, int32_t x, int32_t y, uint32_t buttons) = 0;
    virtual bool PostOSMessage2(uint32_t type, uintptr_t wParam, intptr_t lParam) = 0;
    virtual bool SendWindowMessage(cKXWin* window, uint32_t type, uintptr_t param1, uintptr_t param2,
                                   uintptr_t param3) = 0;
    virtual bool ForwardMessage(cKXWin* window, const cKXMessage& message) = 0;
    virtual bool PostWindowMessage(cKXWin* window, uint32_t type, uintptr_t param1, uintptr_t param2,
                                   uintptr_t param3) = 0;
    // Posting may come from any thread (the queue takes a lock); the window
    // is tested when the message is delivered.
    virtual bool PostMessageRecord(cKXWin* window, const cKXMessage& message) = 0;
    virtual bool ProcessPostedMessages() = 0;
    virtual bool RouteMouseMessage(const cKXMessage& message) = 0;
    virtual bool RouteKeyMessage(const cKXMessage& message) = 0;
    virtual uint32_t CoalesceInputMessages() = 0;
    virtual cKXWin* GetCapture() = 0;
    virtual bool SetCapture(cKXWin* window) = 0;
    virtual bool ReleaseCapture(cKXWin* window) = 0;
    virtual int32_t ShowCursor(bool show) = 0;
    virtual cKXCursorMgr* GetCursorManager() = 0;
    virtual bool GetCursorPos(int32_t* x, int32_t* y) = 0;
    virtual bool GetCursorPosIn(cKXWin* window, int32_t* x, int32_t* y) = 0;
    virtual bool SetHoverWindow(cKXWin* window) = 0;
    virtual cKXWin* GetFocus() = 0;
    virtual cKXWin* SetFocus(cKXWin* window) = 0;
    virtual cWQKeyboardState* GetKeyboardState() = 0;
    // Modal loop, message boxes and window-class registrations.
    virtual int32_t RunModal2(uintptr_t ignored, cKXWin* window) = 0;
    virtual int32_t RunModal(cKXWin* window) = 0;
    virtual bool IsInModalLoop() = 0;
    virtual int32_t GetModalDepth() = 0;
    virtual int32_t MessageBox(const char* text, const char* caption, uint32_t buttons, bool sound,
                               uint32_t soundId) = 0;
    virtual bool SetMessageBoxCommand(uint32_t classId, uint32_t priority, bool force) = 0;
    virtual bool GetMessageBoxCommand(uint32_t* classId, uint32_t* priority, bool* forced) = 0;
    virtual bool EnumWindowClasses(KXWinClassEnumCallback callback) = 0;
    virtual bool RegisterWindowClass(uint32_t key, uint32_t loaderClass, uint32_t windowClass, uint32_t priority,
                                     bool force) = 0;
    virtual bool UnregisterWindowClass(uint32_t key) = 0;
    virtual bool ClearWindowClasses() = 0;
    virtual bool GetWindowClass(uint32_t key, uint32_t* loaderClass, uint32_t* windowClass, uint32_t* priority,
                                bool* forced) = 0;
    virtual bool CreateRegisteredWindows() = 0;
    virtual bool ReservedGet52() = 0;
    virtual void ReservedSet53(uintptr_t) = 0;
    virtual bool ReservedGet54() = 0;
    virtual void ReservedSet55(uintptr_t) = 0;
    virtual bool ReservedGet56() = 0;
    virtual void ReservedSet57(uintptr_t) = 0;
    virtual void Reserved58() = 0;

protected:
    ~cKXWinMgrInterface() = default;
};

// The system table (0x6c) goes on with the manager's destruction slots.
class cKXWinMgrSystemInterface : public cKXSystemInterface {
public:
    virtual bool ReservedSystemCall(uintptr_t, uintptr_t) = 0;
    virtual bool DestroyWindowNow(cKXWin* window) = 0;
    virtual bool DestroyPendingWindows() = 0;
    virtual bool IsDestroyPending(cKXWin* window) = 0;
    virtual int32_t Lock() = 0;
    virtual int32_t Unlock() = 0;

protected:
    ~cKXWinMgrSystemInterface() = default;
};

// The graphics-client interface (kKXIIDWinMgrGraphicsClient), in slot
// order: the display hook's operations as a graphics system calls its
// client. The start takes the display system from the framework.
class cKXWinMgrGraphicsClient : public cKXInterface {
public:
    virtual bool OnGraphicsStart() = 0;
    virtual void ReservedGraphicsCall(uintptr_t) = 0;
    // The main window's InvalidateAll.
    virtual bool OnGraphicsCall5() = 0;
    virtual bool OnGraphicsPaint() = 0;
    // The main window's OnMoveOrSize, ApplyFullScreenStyle and
    // ApplyWindowedStyle.
    virtual bool OnGraphicsCall7() = 0;
    virtual bool OnGraphicsCall8() = 0;
    virtual bool OnGraphicsCall9() = 0;

protected:
    ~cKXWinMgrGraphicsClient() = default;
};

class cKXWinMgr : public cKXSystemWithTable<cKXWinMgrSystemInterface>,
                  public cKXWinMgrInterface,
                  public cKXDisplayHook {
public:
    cKXWinMgr();
    ~cKXWinMgr() override;

    // 0x5A4 the main interface, 0x2418B605 the graphics client; the rest as
    // cKXSystem. One reference count for all. The display system reaches
    // the display hook by the object's own base (GetDisplayHook).
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXSystem::AddRef(); }
    uint32_t Release() override { return cKXSystem::Release(); }

    // The system part.
    bool Init() override;
    bool Shutdown() override;
    bool ReservedSystemCall(uintptr_t, uintptr_t) override { return false; }
    bool DestroyWindowNow(cKXWin* window) override;
    bool DestroyPendingWindows() override;
    bool IsDestroyPending(cKXWin* window) override;
    int32_t Lock() override;
    int32_t Unlock() override;

    // The main interface.
    cKXWin* GetRootWindow() override { return mRoot; }
    bool SetRootWindow(cKXWin* window) override;
    bool QueryRootWindow(KXIID iid, void** out) override;
    cKXMainWindowW95* GetGraphicsSystem() override { return mMainWindow; }
    bool RegisterWindow(cKXWin* window) override;
    bool UnregisterWindow(cKXWin* window) override;
    void DetachWindow(cKXWin* window) override;
    bool DestroyWindow(cKXWin* window) override;
    bool IsWindow(cKXWin* window) override;
    cKXWin* WindowFromPoint(int32_t x, int32_t y) override;
    bool InvalidateAll() override;
    bool Update() override;
    // The main window's PausePainting and ResumePainting (their slots 16
    // and 17, which take no arguments); false without a main window.
    bool GraphicsCall16(uintptr_t, uintptr_t) override;
    bool GraphicsCall17(uintptr_t, uintptr_t) override;
    bool PostOSMessage(uint32_t type, uintptr_t wParam, intptr_t lParam) override;
    bool PostMouseMessage(uint32_t type, int32_t x, int32_t y, uint32_t buttons) override;
    bool PostOSMessage2(uint32_t type, uintptr_t wParam, intptr_t lParam) override;
    bool SendWindowMessage(cKXWin* window, uint32_t type, uintptr_t param1, uintptr_t param2,
                           uintptr_t param3) override;
    bool ForwardMessage(cKXWin* window, const cKXMessage& message) override;
    bool PostWindowMessage(cKXWin* window, uint32_t type, uintptr_t param1, uintptr_t param2,
                           uintptr_t param3) override;
    bool PostMessageRecord(cKXWin* window, const cKXMessage& message) override;
    bool ProcessPostedMessages() override;
    bool RouteMouseMessage(const cKXMessage& message) override;
    bool RouteKeyMessage(const cKXMessage& message) override;
    uint32_t CoalesceInputMessages() override;
    cKXWin* GetCapture() override { return mCapture; }
    bool SetCapture(cKXWin* window) override;
    bool ReleaseCapture(cKXWin* window) override;
    int32_t ShowCursor(bool show) override;
    cKXCursorMgr* GetCursorManager() override { return mCursorMgr; }
    bool GetCursorPos(int32_t* x, int32_t* y) override;
    bool GetCursorPosIn(cKXWin* window, int32_t* x, int32_t* y) override;
    bool SetHoverWindow(cKXWin* window) override;
    cKXWin* GetFocus() override { return mFocus; }
    cKXWin* SetFocus(cKXWin* window) override;
    cWQKeyboardState* GetKeyboardState() override { return &mKeyboardState; }
    int32_t RunModal2(uintptr_t ignored, cKXWin* window) override;
    int32_t RunModal(cKXWin* window) override;
    bool IsInModalLoop() override { return mModalDepth != 0; }
    int32_t GetModalDepth() override { return mModalDepth; }
    int32_t MessageBox(const char* text, const char* caption, uint32_t buttons, bool sound,
                       uint32_t soundId) override;
    bool SetMessageBoxCommand(uint32_t classId, uint32_t priority, bool force) override;
    bool GetMessageBoxCommand(uint32_t* classId, uint32_t* priority, bool* forced) override;
    bool EnumWindowClasses(KXWinClassEnumCallback callback) override;
    bool RegisterWindowClass(uint32_t key, uint32_t loaderClass, uint32_t windowClass, uint32_t priority,
                             bool force) override;
    bool UnregisterWindowClass(uint32_t key) override;
    bool ClearWindowClasses() override;
    bool GetWindowClass(uint32_t key, uint32_t* loaderClass, uint32_t* windowClass, uint32_t* priority,
                        bool* forced) override;
    bool CreateRegisteredWindows() override;
    bool ReservedGet52() override { return false; }
    void ReservedSet53(uintptr_t) override {}
    bool ReservedGet54() override { return false; }
    void ReservedSet55(uintptr_t) override {}
    bool ReservedGet56() override { return false; }
    void ReservedSet57(uintptr_t) override {}
    void Reserved58() override {}

    // The display hook.
    bool OnDisplayStart(cKXDisplayInterface* display, cKXBuffer* displayBuffer) override;
    bool OnSurfacesRestored() override;
    bool OnDisplayPaint() override { return Update(); }
    bool OnWindowedStart() override;
    bool OnEnterFullScreen() override;
    bool OnLeaveFullScreen() override;
    cKXDisplayHook* GetDisplayHook() { return this; }

    // What windows draw into when no ancestor has a buffer of its own.
    cKXBuffer* GetDisplayBuffer() const { return mDisplayBuffer; }
    cKXWin* GetModalWindow() const { return mModal; }
    cKXWin* GetHoverWindow() const { return mHover; }
    bool IsInitialised() const { return mInitialised; }
    int32_t GetLockCount() const { return mLockCount; }
    size_t GetPostedCount();
    size_t GetLiveCount() const { return mLive.size(); }
    // The main window's view of the manager.
    cKXInputTarget* GetInputTarget() { return &mInputLink; }

protected:
    // The main window's input target and root window: forwards to the
    // manager (the main window knows windows only as message targets).
    class cInputLink : public cKXInputTarget, public cKXRootWindow {
    public:
        explicit cInputLink(cKXWinMgr& manager) : mManager(manager) {}
        cKXRootWindow* GetRootWindow() override;
        bool RouteMouseMessage(const cKXMessage& message) override { return mManager.RouteMouseMessage(message); }
        bool RouteKeyMessage(const cKXMessage& message) override { return mManager.RouteKeyMessage(message); }
        bool PostMessageRecord(cKXMessageTarget* window, const cKXMessage& message) override;
        bool SetCapture(cKXMessageTarget* window) override;
        bool InvalidateAll() override { return mManager.InvalidateAll(); }
        bool SetArea(const cKXRect& area) override;
        bool Update() override;

    private:
        cKXWinMgr& mManager;
    };

    // The graphics-client interface: forwards to the manager.
    class cGraphicsClient : public cKXWinMgrGraphicsClient {
    public:
        explicit cGraphicsClient(cKXWinMgr& manager) : mManager(manager) {}
        bool QueryInterface(KXIID iid, void** out) override { return mManager.QueryInterface(iid, out); }
        uint32_t AddRef() override { return mManager.AddRef(); }
        uint32_t Release() override { return mManager.Release(); }
        bool OnGraphicsStart() override;
        void ReservedGraphicsCall(uintptr_t) override {}
        bool OnGraphicsCall5() override { return mManager.OnSurfacesRestored(); }
        bool OnGraphicsPaint() override { return mManager.OnDisplayPaint(); }
        bool OnGraphicsCall7() override { return mManager.OnWindowedStart(); }
        bool OnGraphicsCall8() override { return mManager.OnEnterFullScreen(); }
        bool OnGraphicsCall9() override { return mManager.OnLeaveFullScreen(); }

    private:
        cKXWinMgr& mManager;
    };

    // The live window that is this message target, or null.
    cKXWin* FindLiveTarget(cKXMessageTarget* target);
    void DeliverPosted(const cKXWinQueuedMessage& record);
    void ReleaseMainWindow();
    void ReadConfiguration();
    // The loop of RunModal: its result.
    int32_t RunModalLoop(cKXWin* window);
    // A configured message-box command; true only with an accepted result.
    bool RunMessageBoxCommand(int32_t* result, const char* text, const char* caption, uint32_t buttons);

    bool mInitialised = false;
    cKXWin* mCapture = nullptr;
    cKXWin* mFocus = nullptr;
    cKXWin* mModal = nullptr;
    cKXWin* mHover = nullptr;
    cKXWin* mRoot = nullptr;                  // one reference
    cKXMainWindowW95* mMainWindow = nullptr;  // one reference
    cKXDisplayInterface* mDisplay = nullptr;
    cKXBuffer* mDisplayBuffer = nullptr;
    int32_t mLockCount = 0;
    std::unordered_set<cKXWin*> mLive;
    std::vector<cKXWin*> mPendingDestroy;
    cKXFrameWork* mFrameWork = nullptr;
    cWQKeyboardState mKeyboardState;
    // Other threads (the timer thread) post too: the queue takes a lock.
    std::mutex mPostedLock;
    std::deque<cKXWinQueuedMessage> mPosted;
    cKXCursorMgr* mCursorMgr = nullptr;  // one reference
    int32_t mLastMouseX = 0;
    int32_t mLastMouseY = 0;
    uint32_t mLastMouseButtons = 0;
    uint32_t mMsgBoxClass = 0;
    uint32_t mMsgBoxPriority = 0;
    bool mMsgBoxForced = false;
    std::map<uint32_t, cKXWinClassRegistration> mWindowClasses;
    int32_t mModalDepth = 0;
    cInputLink mInputLink{*this};
    cGraphicsClient mGraphicsClient{*this};

    // Shared by nested deliveries and nested pending destructions.
    static int32_t sPostedRemaining;
    static int32_t sDestroyGuard;
};
