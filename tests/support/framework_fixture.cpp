/*
 * Supplies the application, systems and hook that framework tests run, with one process-wide log
 * recording the calls they receive. Constructing cFrameworkTest empties the log and the message
 * queue and installs the factory; an application made by that factory is configured by the test's
 * function before it is handed over. Callbacks and result fields then steer each stage. The log,
 * the factory pointers and the configure function are globals, so only one cFrameworkTest should
 * live at a time.
 */
#include "tests/support/framework_fixture.h"

#include "platform/host/message_queue.h"

namespace travonel_test {

std::vector<std::string>& EventLog()
{
    static std::vector<std::string> log;
    return log;
}

void Log(std::string event)
{
    EventLog().push_back(std::move(event));
}

// Constructions minus destructions, which lets a test see whether systems were released.
int cTestSystem::sLive = 0;

cTestSystem::cTestSystem(std::string name, uint32_t serviceId, int32_t priority)
    : cKXSystem(KXSID{serviceId}, priority), mName(std::move(name))
{
    ++sLive;
}

cTestSystem::~cTestSystem()
{
    --sLive;
}

bool cTestSystem::Init()
{
    Log("init " + mName);
    return mInitResult;
}

bool cTestSystem::Shutdown()
{
    Log("shutdown " + mName);
    return mShutdownResult;
}

// Ticks aren't logged, and the result is true whatever the callback does.
bool cTestSystem::OnTick(uint32_t n)
{
    if (mOnTick)
        mOnTick(n);
    return true;
}

bool cTestSystem::OnSlowTick(uint32_t n)
{
    if (mOnSlowTick)
        mOnSlowTick(n);
    return true;
}

bool cTestSystem::Install()
{
    Log("install " + mName);
    return true;
}

// A refused id leaves out untouched. The cast matters because a void pointer keeps no type: the
// caller must get the hook interface's own address.
bool cTestHook::QueryInterface(KXIID iid, void** out)
{
    if (iid != kKXIIDUnknown && iid != kKXIIDFrameWorkHook)
        return false;
    *out = static_cast<cKXFrameWorkHook*>(this);
    AddRef();
    return true;
}

// The count stops at zero instead of wrapping, and reaching zero deletes nothing.
uint32_t cTestHook::Release()
{
    // Owned by the test.
    return mRefCount > 0 ? --mRefCount : 0;
}

bool cTestHook::Note(const char* event)
{
    Log(std::string("hook ") + event);
    return true;
}

cTestApp* cTestApp::sLast = nullptr;
// Static so that it can still be read once the application is gone.
bool cTestApp::sDeleted = false;

cTestApp::cTestApp() : cKXApp("TestApp.exe")
{
    sLast = this;
    sDeleted = false;
}

cTestApp::~cTestApp()
{
    sDeleted = true;
    // A newer application may have taken sLast, and its pointer must survive this one's end.
    if (sLast == this)
        sLast = nullptr;
}

bool cTestApp::QueryInterface(KXIID iid, void** out)
{
    // A true from mQuery is final, so it must have filled out itself.
    if (mQuery && out != nullptr && mQuery(iid, out))
        return true;
    return cKXApp::QueryInterface(iid, out);
}

void cTestApp::AddSystems()
{
    Log("app AddSystems");
    if (mAddSystems)
        mAddSystems(*this);
}

bool cTestApp::PreFrameWorkStart()
{
    Log("app PreFrameWorkStart");
    return mPreStartResult;
}

bool cTestApp::PostFrameWorkStart()
{
    Log("app PostFrameWorkStart");
    return true;
}

bool cTestApp::Run()
{
    Log("app Run");
    return mRun ? mRun() : false;
}

bool cTestApp::PreFrameWorkShutdown()
{
    Log("app PreFrameWorkShutdown");
    return true;
}

bool cTestApp::Init()
{
    Log("init app");
    return true;
}

bool cTestApp::Shutdown()
{
    Log("shutdown app");
    return true;
}

namespace {
// The factory is a plain function without parameters, so the test's function reaches it through
// this variable.
std::function<void(cTestApp&)> gConfigure;

cKXApp* CreateTestApp()
{
    cTestApp* app = new cTestApp();
    if (gConfigure)
        gConfigure(*app);
    return app;
}

void ReleaseTestApp(cKXSystem* app)
{
    delete app;
}
}  // namespace

cFrameworkTest::cFrameworkTest(std::function<void(cTestApp&)> configure)
{
    EventLog().clear();
    plat::ClearMessageQueue();
    gConfigure = std::move(configure);
    gKXAppFactory = &CreateTestApp;
    gKXAppReleaseCallback = &ReleaseTestApp;
}

// The framework is destroyed while the callbacks are still installed; they are cleared only
// afterwards.
cFrameworkTest::~cFrameworkTest()
{
    // A failed start-up leaves the framework in place, as the program would.
    KXDestroyFrameWork();
    gConfigure = nullptr;
    gKXAppFactory = nullptr;
    gKXAppReleaseCallback = nullptr;
    plat::ClearMessageQueue();
}

// Nothing is reset here, so a second run's events follow the first's in the log.
int32_t cFrameworkTest::Run(const char* commandLine)
{
    return KXFrameWorkMain(cWQCommandLine(commandLine), false);
}

}  // namespace travonel_test
