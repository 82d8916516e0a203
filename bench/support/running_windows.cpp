/*
 * Starts the framework for window benchmarks with an app of its own and takes it down again. The
 * constructor resets the platform state, installs the app factory and starts the framework, which
 * has the app add its systems. That step also fills gMgr, the one global through which Root and
 * BenchWinMgr find the manager, so two instances must not overlap.
 */
#include "bench/support/running_windows.h"

#include <cstdlib>

#include "foundation/com/app.h"
#include "foundation/com/framework.h"
#include "foundation/runtime/message_server.h"
#include "graphics/buffers/buffer.h"
#include "graphics/display/display_system.h"
#include "platform/host/message_queue.h"
#include "platform/host/window.h"
#include "windows/core/win_mgr.h"
#include "windows/core/win_style.h"

namespace {

cKXWinMgr* gMgr = nullptr;

class cBenchApp : public cKXApp {
public:
    cBenchApp() : cKXApp("WinBench.exe") {}
    void AddSystems() override
    {
        cKXDisplaySystemW95* display = new cKXDisplaySystemW95();
        display->SetRequestedMode({800, 600, 16, {}});
        gMgr = new cKXWinMgr();
        display->AddDisplayHook(gMgr);
        AddSystem(display);
        AddSystem(gMgr);
        AddSystem(new cKXWinStyle());
        AddSystem(new cKXMessageServer());
    }
};

}  // namespace

cRunningWindows::cRunningWindows()
{
    // A value already in the environment is kept, since the overwrite argument is 0.
    setenv("TRAVONEL_HEADLESS", "1", 0);
    plat::ResetWindows();
    plat::ResetSurfaceMachine(mMachine);
    KXResetDisplaySettings();
    KXBufferResetStaticSetup();
    plat::SetIdleFrameRate(0);
    gKXAppFactory = [] { return static_cast<cKXApp*>(new cBenchApp()); };
    gKXAppReleaseCallback = [](cKXSystem* app) { delete app; };
    mStarted = KXFrameWorkInit(cWQCommandLine(""), false) && gMgr != nullptr && gMgr->GetRootWindow() != nullptr;
}

cRunningWindows::~cRunningWindows()
{
    KXFrameWorkShutdown();
    KXDestroyFrameWork();
    // The globals are cleared only after the framework is destroyed, as the release callback is
    // what deletes the app.
    gMgr = nullptr;
    gKXAppFactory = nullptr;
    gKXAppReleaseCallback = nullptr;
    plat::ClearMessageQueue();
    KXResetDisplaySettings();
    KXBufferResetStaticSetup();
}

cKXWin* cRunningWindows::Root() const
{
    return gMgr != nullptr ? gMgr->GetRootWindow() : nullptr;
}

cKXWinMgr* BenchWinMgr()
{
    return gMgr;
}
