#pragma once
// The framework running headless on the memory display (800 x 600, 16 bits)
// with the window manager, the style service and the message server: what the window
// benchmarks draw on. One at a time; the benchmark adds its windows to the
// root and the framework takes them down at the end.

#include "platform/surfaces/surfaces.h"

class cKXWin;
class cKXWinMgr;

class cRunningWindows {
public:
    cRunningWindows();
    ~cRunningWindows();
    cRunningWindows(const cRunningWindows&) = delete;
    cRunningWindows& operator=(const cRunningWindows&) = delete;

    bool Started() const { return mStarted; }
    cKXWin* Root() const;

private:
    plat::SurfaceMachine mMachine;
    bool mStarted = false;
};

// The running window manager, or null.
cKXWinMgr* BenchWinMgr();
