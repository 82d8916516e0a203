#pragma once
// cKXFrameWorkW95: the concrete framework object with the message loop,
// quitting, the COM library member and the platform interface.

#include "foundation/com/com_library.h"
#include "foundation/com/framework.h"
#include "platform/host/message_queue.h"

inline constexpr KXIID kKXIIDFrameWorkW95{0x23EA70A1};  // cKXFrameWorkWin32*

// The framework's platform interface: the module instance and the main window.
class cKXFrameWorkWin32 : public cKXInterface {
public:
    virtual cKXFrameWork* GetFrameWork() = 0;
    virtual uintptr_t GetInstance() = 0;
    virtual plat::WindowHandle GetMainWindow() = 0;
    virtual plat::WindowHandle SetMainWindow(plat::WindowHandle window) = 0;
};

class cKXFrameWorkW95 : public cKXFrameWork, public cKXFrameWorkWin32 {
public:
    // Messages dispatched in a row before the loop ticks anyway.
    static constexpr uint32_t kBurstLimit = 500;

    cKXFrameWorkW95();
    ~cKXFrameWorkW95() override;

    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    // Never deletes: at 0 it answers OnFinalRelease.
    uint32_t Release() override;
    void Quit(int32_t exitCode) override;
    [[noreturn]] void AbortiveQuit(int32_t exitCode) override;
    cKXCOMLibrary* GetCOMLibrary() override { return &mCOMLibrary; }
    void ShowException(const char* text) override;
    void UnregisterApp() override;
    int32_t RunMessageLoop() override;
    virtual uint32_t OnFinalRelease() { return 0; }

    cKXFrameWork* GetFrameWork() override { return this; }
    uintptr_t GetInstance() override;
    plat::WindowHandle GetMainWindow() override { return mMainWindow; }
    plat::WindowHandle SetMainWindow(plat::WindowHandle window) override { return mMainWindow = window; }

private:
    plat::WindowHandle mMainWindow = 0;
    int32_t mRefCount = 0;
    cKXCOMLibrary mCOMLibrary;
    bool mExitRequest = false;
    int32_t mExitCode = 0;
};

// The module instance handle of the program.
uintptr_t KXGetInstance();
