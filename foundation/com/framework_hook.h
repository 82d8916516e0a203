#pragma once
// cKXFrameWorkHook: told of the framework's start-up and shut-down points.

#include "foundation/com/interface.h"

inline constexpr KXIID kKXIIDFrameWorkHook{0x3FA40BF};  // cKXFrameWorkHook*

class cKXFrameWorkHook : public cKXInterface {
public:
    virtual bool OnStartBegin() = 0;
    virtual bool OnCoreStarted() = 0;
    virtual bool OnStartDone() = 0;
    virtual bool OnShutdownBegin() = 0;
    virtual bool OnCoreStopping() = 0;
    virtual bool OnShutdownDone() = 0;
    virtual bool AbortiveQuit() = 0;
    virtual bool OnInstallDone() = 0;
};

// A hook whose operations do nothing and answer true; derive and override.
class cKXFrameWorkHookDefaults : public cKXFrameWorkHook {
public:
    bool OnStartBegin() override { return true; }
    bool OnCoreStarted() override { return true; }
    bool OnStartDone() override { return true; }
    bool OnShutdownBegin() override { return true; }
    bool OnCoreStopping() override { return true; }
    bool OnShutdownDone() override { return true; }
    bool AbortiveQuit() override { return true; }
    bool OnInstallDone() override { return true; }
};
