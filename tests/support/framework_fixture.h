#pragma once
// A small program for framework tests: an application whose set-up calls and
// results are chosen by the test, systems and hooks that write what happens
// to a shared log.

#include <functional>
#include <string>
#include <vector>

#include "foundation/com/app.h"
#include "foundation/com/framework.h"

namespace travonel_test {

// What the framework did, in order ("init 5", "hook OnStartBegin", ...).
std::vector<std::string>& EventLog();
void Log(std::string event);

class cTestSystem : public cKXSystem {
public:
    cTestSystem(std::string name, uint32_t serviceId, int32_t priority);
    ~cTestSystem() override;

    bool Init() override;
    bool Shutdown() override;
    bool OnTick(uint32_t n) override;
    bool OnSlowTick(uint32_t n) override;
    bool Install() override;

    std::string mName;
    bool mInitResult = true;
    bool mShutdownResult = true;
    std::function<void(uint32_t)> mOnTick;
    std::function<void(uint32_t)> mOnSlowTick;
    static int sLive;
};

class cTestHook : public cKXFrameWorkHook {
public:
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return ++mRefCount; }
    uint32_t Release() override;
    bool OnStartBegin() override { return Note("OnStartBegin"); }
    bool OnCoreStarted() override { return Note("OnCoreStarted"); }
    bool OnStartDone() override { return Note("OnStartDone"); }
    bool OnShutdownBegin() override { return Note("OnShutdownBegin"); }
    bool OnCoreStopping() override { return Note("OnCoreStopping"); }
    bool OnShutdownDone() override { return Note("OnShutdownDone"); }
    bool AbortiveQuit() override { return Note("AbortiveQuit"); }
    bool OnInstallDone() override { return Note("OnInstallDone"); }

    uint32_t mRefCount = 0;

private:
    bool Note(const char* event);
};

class cTestApp : public cKXApp {
public:
    cTestApp();
    ~cTestApp() override;

    // mQuery first; an id it does not answer goes to the application base.
    bool QueryInterface(KXIID iid, void** out) override;
    void AddSystems() override;
    void AddCOMDirectors() override { Log("app AddCOMDirectors"); }
    void AddLibraries() override { Log("app AddLibraries"); }
    bool PreFrameWorkStart() override;
    bool PostFrameWorkStart() override;
    bool Run() override;
    bool PreFrameWorkShutdown() override;
    bool Init() override;
    bool Shutdown() override;

    std::function<void(cTestApp&)> mAddSystems;
    std::function<bool(KXIID, void**)> mQuery;
    bool mPreStartResult = true;
    // Null: the framework's message loop runs.
    std::function<bool()> mRun;
    static cTestApp* sLast;
    static bool sDeleted;
};

// Installs the factory and release callback of cTestApp; the test chooses
// what the next application does through the configure function.
class cFrameworkTest {
public:
    explicit cFrameworkTest(std::function<void(cTestApp&)> configure);
    ~cFrameworkTest();
    cFrameworkTest(const cFrameworkTest&) = delete;
    cFrameworkTest& operator=(const cFrameworkTest&) = delete;

    // Runs KXFrameWorkMain on the text.
    int32_t Run(const char* commandLine);
};

}  // namespace travonel_test
