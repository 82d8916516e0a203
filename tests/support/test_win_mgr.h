#pragma once
// A window manager stand-in for display tests: the display hook that keeps
// the main window and paints the display buffer, and the input target that
// records every window message it is given.

#include <functional>
#include <string>
#include <vector>

#include "graphics/display/display_system.h"
#include "graphics/display/main_window.h"

namespace travonel_test {

class cTestWinMgr : public cKXDisplayHook, public cKXInputTarget, public cKXRootWindow {
public:
    cTestWinMgr() = default;
    ~cTestWinMgr();
    cTestWinMgr(const cTestWinMgr&) = delete;
    cTestWinMgr& operator=(const cTestWinMgr&) = delete;

    // Owned by the test: references are only counted.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return ++mRefCount; }
    uint32_t Release() override { return mRefCount > 0 ? --mRefCount : 0; }

    // cKXDisplayHook: each is logged; the window ones forward to the main
    // window as the window manager does.
    bool OnDisplayStart(cKXDisplayInterface* display, cKXBuffer* displayBuffer) override;
    bool OnSurfacesRestored() override;
    bool OnDisplayPaint() override;
    bool OnWindowedStart() override;
    bool OnEnterFullScreen() override;
    bool OnLeaveFullScreen() override;

    // cKXInputTarget
    cKXRootWindow* GetRootWindow() override { return this; }
    bool RouteMouseMessage(const cKXMessage& message) override;
    bool RouteKeyMessage(const cKXMessage& message) override;
    bool PostMessageRecord(cKXMessageTarget* window, const cKXMessage& message) override;
    bool SetCapture(cKXMessageTarget* window) override;
    bool InvalidateAll() override;

    // cKXRootWindow
    bool SetArea(const cKXRect& area) override;
    bool Update() override;

    // Gives the main window back (as the window manager does when it stops).
    void DropMainWindow();

    uint32_t mRefCount = 0;
    std::vector<std::string> mLog;
    std::vector<cKXMessage> mMouse;
    std::vector<cKXMessage> mKeys;
    std::vector<cKXMessage> mPosted;
    std::vector<cKXMessageTarget*> mCaptures;
    std::vector<cKXRect> mAreas;
    int mPaints = 0;
    int mInvalidations = 0;
    cKXDisplayInterface* mDisplay = nullptr;
    cKXBuffer* mBuffer = nullptr;
    cKXMainWindowW95* mMainWindow = nullptr;  // one reference
    // Runs at every paint, with the display buffer.
    std::function<void(cKXBuffer&)> mPaint;
};

}  // namespace travonel_test
