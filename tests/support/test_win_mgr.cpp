/*
 * Records the calls and messages it receives, so a test can check them afterwards. OnDisplayStart
 * supplies the display, the buffer and the main window that the later hooks work on; before it
 * runs, they still log or count but forward nothing. The main window is held by one reference, and
 * this object stays its input target until DropMainWindow.
 */
#include "tests/support/test_win_mgr.h"

namespace travonel_test {

cTestWinMgr::~cTestWinMgr()
{
    DropMainWindow();
}

bool cTestWinMgr::QueryInterface(KXIID iid, void** out)
{
    if (out == nullptr || iid != kKXIIDUnknown)
        return false;
    *out = static_cast<cKXInterface*>(static_cast<cKXDisplayHook*>(this));
    AddRef();
    return true;
}

bool cTestWinMgr::OnDisplayStart(cKXDisplayInterface* display, cKXBuffer* displayBuffer)
{
    mLog.push_back("OnDisplayStart");
    mDisplay = display;
    mBuffer = displayBuffer;
    // The earlier window goes first, so a second start neither leaks its reference nor leaves this
    // object as its input target.
    DropMainWindow();
    mMainWindow = display->GetMainWindow();
    if (mMainWindow != nullptr) {
        mMainWindow->AddRef();
        mMainWindow->SetInputTarget(this);
    }
    return true;
}

bool cTestWinMgr::OnSurfacesRestored()
{
    mLog.push_back("OnSurfacesRestored");
    if (mMainWindow != nullptr)
        mMainWindow->InvalidateAll();
    return true;
}

bool cTestWinMgr::OnDisplayPaint()
{
    // Counted even when no callback or buffer is set.
    ++mPaints;
    if (mPaint && mBuffer != nullptr)
        mPaint(*mBuffer);
    return true;
}

bool cTestWinMgr::OnWindowedStart()
{
    mLog.push_back("OnWindowedStart");
    if (mMainWindow != nullptr)
        mMainWindow->OnMoveOrSize();
    return true;
}

bool cTestWinMgr::OnEnterFullScreen()
{
    mLog.push_back("OnEnterFullScreen");
    if (mMainWindow != nullptr)
        mMainWindow->ApplyFullScreenStyle();
    return true;
}

bool cTestWinMgr::OnLeaveFullScreen()
{
    mLog.push_back("OnLeaveFullScreen");
    if (mMainWindow != nullptr)
        mMainWindow->ApplyWindowedStyle();
    return true;
}

bool cTestWinMgr::RouteMouseMessage(const cKXMessage& message)
{
    mMouse.push_back(message);
    return true;
}

bool cTestWinMgr::RouteKeyMessage(const cKXMessage& message)
{
    mKeys.push_back(message);
    return true;
}

bool cTestWinMgr::PostMessageRecord(cKXMessageTarget*, const cKXMessage& message)
{
    // The target window is not recorded, only the message.
    mPosted.push_back(message);
    return true;
}

bool cTestWinMgr::SetCapture(cKXMessageTarget* window)
{
    mCaptures.push_back(window);
    return true;
}

bool cTestWinMgr::InvalidateAll()
{
    ++mInvalidations;
    return true;
}

bool cTestWinMgr::SetArea(const cKXRect& area)
{
    mAreas.push_back(area);
    return true;
}

bool cTestWinMgr::Update()
{
    mLog.push_back("root Update");
    return true;
}

void cTestWinMgr::DropMainWindow()
{
    if (mMainWindow != nullptr) {
        cKXMainWindowW95* window = mMainWindow;
        // Cleared before the calls below, so anything they call back into this object already
        // finds no window.
        mMainWindow = nullptr;
        // Unhooked while our reference still holds the window, since Release may end its life.
        window->SetInputTarget(nullptr);
        window->Release();
    }
}

}  // namespace travonel_test
