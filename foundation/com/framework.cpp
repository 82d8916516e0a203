/*
 * Takes the program from start-up to its exit code. KXFrameWorkInit creates the framework, lets
 * the application add its systems and starts them band by band; KXFrameWorkRun gives control to
 * the application or the message loop; KXFrameWorkShutdown stops the bands in reverse and lets
 * everything go. Systems sit in two maps, one by service id for look-up and one by priority for
 * ordering, and a system needs an entry in both. The exit code is shared by all phases: a non-zero
 * value makes a phase answer false.
 */
#include "foundation/com/framework.h"

#include <algorithm>

#include "foundation/com/app.h"
#include "foundation/files/byte_streams.h"
#include "foundation/com/com_library.h"
#include "foundation/com/service_accessors.h"
#include "foundation/runtime/timers.h"

KXAppFactory gKXAppFactory = nullptr;
KXAppReleaseCallback gKXAppReleaseCallback = nullptr;

namespace {
cKXFrameWork* gFrameWork = nullptr;
int32_t gExitCode = 0;
uint32_t gTickCount = 0;
uint32_t gSlowTickCount = 0;

// Entries are compared by object address, so adding the same object twice answers false and leaves
// its reference count alone.
template <class T>
bool AddToList(std::vector<cKXCounted<T>>& list, T* object)
{
    if (object == nullptr)
        return false;
    for (const cKXCounted<T>& entry : list) {
        if (entry.Get() == object)
            return false;
    }
    list.emplace_back(object);
    return true;
}

template <class T>
bool RemoveFromList(std::vector<cKXCounted<T>>& list, T* object)
{
    auto it = std::find_if(list.begin(), list.end(), [object](const cKXCounted<T>& e) { return e.Get() == object; });
    if (it == list.end())
        return false;
    // Release after the entry has left the list: a destructor may walk it.
    cKXCounted<T> removed = std::move(*it);
    list.erase(it);
    return true;
}

// Stops the timer thread, then empties the framework's lists and maps:
// timer callbacks run on their own thread and must not meet systems that
// are being destroyed.
void DropSystems(cKXFrameWork* framework)
{
    KXTimerThread::Stop();
    framework->ReleaseAll();
}

// Empties a container and drops its references afterwards, so destructors
// that run during the release see the container already empty.
template <class Container>
void ReleaseContents(Container& container)
{
    Container gone;
    gone.swap(container);
    gone.clear();
}
}  // namespace

cKXFrameWork::cKXFrameWork() : mExceptionPrompt(new cWQExceptionPrompt()) {}

cKXFrameWork::~cKXFrameWork()
{
    ReleaseAll();
}

bool cKXFrameWork::AddSystem(cKXSystem* system)
{
    if (system == nullptr)
        return false;
    // The service id is the unique key. A second system with the same id is refused and no
    // reference to it is kept.
    const uint32_t id = KXValue(system->GetServiceID());
    if (mSystemsByID.count(id) != 0)
        return false;
    // This value fixes the system's place in the order, but StartBand and StopBand ask for the
    // priority again to pick the band. It must therefore not change while the system is
    // registered.
    const int32_t priority = system->GetPriority();
    mSystemsByID.emplace(id, cKXCounted<cKXSystem>(system));
    mSystemsByPriority.emplace(priority, cKXCounted<cKXSystem>(system));
    return true;
}

bool cKXFrameWork::GetSystemService(KXSID sid, KXIID iid, void** out)
{
    auto it = mSystemsByID.find(KXValue(sid));
    if (it == mSystemsByID.end())
        return false;
    return it->second->QueryInterface(iid, out);
}

bool cKXFrameWork::EnumSystems(cKXSystemEnumCallback* callback, uintptr_t a, uintptr_t b)
{
    // Walks the live map from the highest priority down, so a callback must not cause systems to
    // be removed. Its result is ignored and does not end the walk.
    for (auto it = mSystemsByPriority.rbegin(); it != mSystemsByPriority.rend(); ++it) {
        cKXInterface* base = nullptr;
        if (KXQuery(it->second.Get(), kKXIIDUnknown, &base)) {
            callback->OnSystem(base, a, b);
            // The callback's pointer is only borrowed: one that keeps it must add a reference of
            // its own.
            base->Release();
        }
    }
    return true;
}

bool cKXFrameWork::AddHook(cKXFrameWorkHook* hook)
{
    return AddToList(mHooks, hook);
}

bool cKXFrameWork::RemoveHook(cKXFrameWorkHook* hook)
{
    return RemoveFromList(mHooks, hook);
}

bool cKXFrameWork::AddTickSystem(cKXSystem* system)
{
    return AddToList(mTickSystems, system);
}

bool cKXFrameWork::RemoveTickSystem(cKXSystem* system)
{
    return RemoveFromList(mTickSystems, system);
}

bool cKXFrameWork::AddSlowTickSystem(cKXSystem* system)
{
    return AddToList(mSlowTickSystems, system);
}

bool cKXFrameWork::RemoveSlowTickSystem(cKXSystem* system)
{
    return RemoveFromList(mSlowTickSystems, system);
}

void cKXFrameWork::SetSlowTickDivider(int32_t n)
{
    // Tick takes the count modulo this value, so zero must not get through.
    mSlowTickDivider = n > 0 ? n : 1;
}

void cKXFrameWork::SendTick(uint32_t n)
{
    // Walks by index and reads the size anew each time, because OnTick may change the list and
    // invalidate iterators. A system added during the walk still gets this tick.
    for (size_t i = 0; i < mTickSystems.size(); ++i)
        mTickSystems[i]->OnTick(n);
}

void cKXFrameWork::Tick()
{
    // Systems receive the count from before the increment. With the divider at 4, the first four
    // calls send 0, 1, 2 and 3; the fourth brings the count to 4 and also sends slow tick 1.
    const uint32_t n = gTickCount++;
    SendTick(n);
    if (gTickCount % static_cast<uint32_t>(mSlowTickDivider) == 0) {
        ++gSlowTickCount;
        for (size_t i = 0; i < mSlowTickSystems.size(); ++i)
            mSlowTickSystems[i]->OnSlowTick(gSlowTickCount);
    }
}

cWQOutStream* cKXFrameWork::OutStream(int32_t index)
{
    // Only 0 and 1 are valid here. The stream is made on first use, and again after SetStream has
    // emptied the slot.
    cKXCounted<cWQOutStream>& slot = mOutStreams[index];
    if (!slot)
        slot.Assign(new cWQOutStream());
    return slot.Get();
}

cWQOutStream* cKXFrameWork::GetOutStream0()
{
    return OutStream(0);
}

cWQOutStream* cKXFrameWork::GetOutStream1()
{
    return OutStream(1);
}

cWQInStream* cKXFrameWork::GetInStream()
{
    if (!mInStream)
        mInStream.Assign(new cWQInStream());
    return mInStream.Get();
}

bool cKXFrameWork::QueryStream(int32_t index, KXIID iid, void** out)
{
    if (out == nullptr)
        return false;
    switch (index) {
    case 0:
        return GetOutStream0()->QueryInterface(iid, out);
    case 1:
        return GetOutStream1()->QueryInterface(iid, out);
    case 2:
        return GetInStream()->QueryInterface(iid, out);
    default:
        return false;
    }
}

bool cKXFrameWork::SetStream(int32_t index, cKXInterface* stream)
{
    if (index < 0 || index > 2)
        return false;
    if (index == 2) {
        // The old stream goes before the new one is queried. If the query fails the slot stays
        // empty, and the next GetInStream makes a default stream.
        mInStream.Reset();
        if (stream == nullptr)
            return true;
        cWQInStream* in = nullptr;
        if (!KXQuery(stream, kWQIIDInStream, &in))
            return false;
        // KXQuery has already added the reference, so it is adopted; the ordinary constructor
        // would count it twice.
        mInStream = cKXCounted<cWQInStream>::Adopt(in);
        return true;
    }
    mOutStreams[index].Reset();
    if (stream == nullptr)
        return true;
    cWQOutStream* out = nullptr;
    if (!KXQuery(stream, kWQIIDOutStream, &out))
        return false;
    mOutStreams[index] = cKXCounted<cWQOutStream>::Adopt(out);
    return true;
}

// Both limits belong to band B: -1999999 is A, -2000000 and -2999999 are B, -3000000 is C.
cKXFrameWork::Band cKXFrameWork::BandOf(int32_t priority)
{
    if (priority > kKXBandBHighest)
        return Band::A;
    if (priority >= kKXBandBLowest)
        return Band::B;
    return Band::C;
}

void cKXFrameWork::StartBand(Band band)
{
    // Highest priority first; among equals the one added last first. The
    // walk is over a copy: a system's Init may add systems.
    std::vector<cKXCounted<cKXSystem>> order;
    for (auto it = mSystemsByPriority.rbegin(); it != mSystemsByPriority.rend(); ++it)
        order.push_back(it->second);
    for (const cKXCounted<cKXSystem>& system : order) {
        if (BandOf(system->GetPriority()) != band)
            continue;
        // A system whose Init answers false stays registered but is not marked running, and the
        // rest of the band still starts.
        if (system->Init())
            system->SetRunning(true);
    }
}

void cKXFrameWork::StopBand(Band band)
{
    // Lowest priority first, and among equals the one added first, which is the exact reverse of
    // StartBand. The copy also keeps each system alive during the walk.
    std::vector<cKXCounted<cKXSystem>> order;
    for (const auto& [priority, system] : mSystemsByPriority)
        order.push_back(system);
    bool failed = false;
    for (const cKXCounted<cKXSystem>& system : order) {
        if (BandOf(system->GetPriority()) != band)
            continue;
        if (system->Shutdown())
            system->SetRunning(false);
        else
            failed = true;
    }
    // Thrown after the loop, so one failure does not keep the rest of the band from being stopped.
    // The exception also leaves KXFrameWorkShutdown, which skips its remaining steps.
    if (failed)
        throw cFrameworkException();
}

bool cKXFrameWork::StartBandA()
{
    // The application is itself a system and joins just before the first band starts, so it starts
    // with whichever band its priority gives. An install pass leaves it out.
    if (!mInstalling && mApp != nullptr)
        AddSystem(mApp->GetObjectStart());
    StartBand(Band::A);
    return true;
}

bool cKXFrameWork::StartBandB()
{
    StartBand(Band::B);
    return true;
}

bool cKXFrameWork::StartBandC()
{
    StartBand(Band::C);
    return true;
}

bool cKXFrameWork::StopBandC()
{
    StopBand(Band::C);
    return true;
}

bool cKXFrameWork::StopBandB()
{
    StopBand(Band::B);
    return true;
}

bool cKXFrameWork::StopBandA()
{
    StopBand(Band::A);
    return true;
}

void cKXFrameWork::InstallSystems()
{
    std::vector<cKXCounted<cKXSystem>> order;
    for (const auto& [priority, system] : mSystemsByPriority)
        order.push_back(system);
    for (const cKXCounted<cKXSystem>& system : order)
        system->Install();
}

void cKXFrameWork::SetCommandLine(const cWQCommandLine& commandLine)
{
    mCommandLine = commandLine;
    // Index 0 is a match too, hence the comparison. This must be set before StartBandA, which
    // reads it.
    mInstalling = mCommandLine.FindArgument(cWQString("-Install"), true) >= 0;
}

void cKXFrameWork::TellHooks(bool (cKXFrameWorkHook::*event)())
{
    // The hooks' answers are ignored, so a hook cannot veto an event.
    for (size_t i = 0; i < mHooks.size(); ++i)
        (mHooks[i].Get()->*event)();
}

void cKXFrameWork::ReleaseAll()
{
    // The tick lists hold references too; left filled, they would keep systems alive past their
    // turn below.
    ReleaseContents(mSlowTickSystems);
    ReleaseContents(mTickSystems);
    // The systems go one at a time, from the lowest priority up as they
    // stop: a destructor may still use the services above its own. Each
    // leaves both maps and every kept accessor pointer before it is
    // released, so nothing finds a service that is gone.
    while (!mSystemsByPriority.empty()) {
        auto lowest = mSystemsByPriority.begin();
        cKXCounted<cKXSystem> system = std::move(lowest->second);
        mSystemsByPriority.erase(lowest);
        cKXCounted<cKXSystem> byID;
        auto it = std::find_if(mSystemsByID.begin(), mSystemsByID.end(),
                               [&system](const auto& entry) { return entry.second == system.Get(); });
        if (it != mSystemsByID.end()) {
            byID = std::move(it->second);
            mSystemsByID.erase(it);
        }
        // Both references are still held by the locals here, so the destructor runs at the end of
        // this pass, after the accessors are cleared.
        KXResetServiceAccessors();
    }
    ReleaseContents(mSystemsByID);
    KXResetServiceAccessors();
    // Hooks go last, so a system's destructor can still call RemoveHook.
    ReleaseContents(mHooks);
}

cKXFrameWork* KXGetFrameWork()
{
    return gFrameWork;
}

int32_t KXGetExitCode()
{
    return gExitCode;
}

void KXSetExitCode(int32_t code)
{
    gExitCode = code;
}

uint32_t KXGetTickCount()
{
    return gTickCount;
}

uint32_t KXGetSlowTickCount()
{
    return gSlowTickCount;
}

bool KXFrameWorkInit(const cWQCommandLine& commandLine, bool deferredQuit)
{
    // One framework per process; the counts start afresh with it.
    gExitCode = 0;
    gTickCount = 0;
    gSlowTickCount = 0;
    cKXFrameWork* framework = KXCreateFrameWork();
    if (framework == nullptr) {
        gExitCode = -1;
        return false;
    }
    // Published before any system is added, so code called during start-up can reach it through
    // KXGetFrameWork.
    gFrameWork = framework;
    framework->AddRef();
    framework->SetCommandLine(commandLine);
    framework->SetDeferredQuit(deferredQuit);

    cKXCOMLibrary* library = framework->GetCOMLibrary();
    if (library->RegisterApp())
        library->SetRunning(true);
    framework->AddSystem(library);

    // The application must exist; without it start-up fails cleanly.
    cKXApp* appObject = gKXAppFactory != nullptr ? gKXAppFactory() : nullptr;
    cKXAppInterface* app = nullptr;
    // The query's reference is kept for the whole run and given back in KXFrameWorkShutdown;
    // SetApp stores the bare pointer.
    if (appObject == nullptr || !KXQuery(static_cast<cKXSystem*>(appObject), kKXIIDApp, &app)) {
        gExitCode = -1;
        return false;
    }
    framework->SetApp(app);

    app->AddSystems();
    app->AddCOMDirectors();
    app->AddLibraries();
    if (!app->PreFrameWorkStart()) {
        gExitCode = -1;
        return false;
    }
    framework->TellHooks(&cKXFrameWorkHook::OnStartBegin);
    framework->StartBandA();
    framework->TellHooks(&cKXFrameWorkHook::OnCoreStarted);
    if (!framework->StartBandB()) {
        gExitCode = -1;
        return false;
    }
    // Set between bands B and C, so band C starts with the framework already marked as running.
    // RunMessageLoop ticks only while this is set.
    framework->SetFrameWorkRunning(true);
    framework->StartBandC();
    app->PostFrameWorkStart();
    framework->TellHooks(&cKXFrameWorkHook::OnStartDone);

    // An install pass starts the systems, installs them and tears down without stopping the bands.
    // Answering false makes KXFrameWorkMain skip the run and the shut-down, while the exit code
    // can still be 0.
    if (framework->IsInstalling()) {
        framework->InstallSystems();
        framework->TellHooks(&cKXFrameWorkHook::OnInstallDone);
        KXDestroyFrameWork();
        return false;
    }
    return gExitCode == 0;
}

bool KXFrameWorkRun()
{
    cKXFrameWork* framework = KXGetFrameWork();
    // An application that answers true has done its own running; false asks for the framework's
    // loop.
    if (!framework->GetApp()->Run())
        framework->RunMessageLoop();
    return gExitCode == 0;
}

bool KXFrameWorkShutdown()
{
    cKXFrameWork* framework = KXGetFrameWork();
    cKXAppInterface* app = framework->GetApp();
    framework->TellHooks(&cKXFrameWorkHook::OnShutdownBegin);
    app->PreFrameWorkShutdown();
    framework->StopBandC();
    framework->StopBandB();
    framework->TellHooks(&cKXFrameWorkHook::OnCoreStopping);
    framework->StopBandA();
    framework->SetFrameWorkRunning(false);
    framework->TellHooks(&cKXFrameWorkHook::OnShutdownDone);
    // Must follow the last TellHooks, because it also empties the hook list.
    DropSystems(framework);
    framework->UnregisterApp();
    // Gives back the reference from KXFrameWorkInit. The application object must still be alive
    // afterwards, since KXDestroyFrameWork reads it for the release callback.
    app->Release();
    KXDestroyFrameWork();
    return gExitCode == 0;
}

void KXDestroyFrameWork()
{
    cKXFrameWork* framework = gFrameWork;
    if (framework == nullptr)
        return;
    // Empty already after a shut-down; after an install pass or an aborted
    // shut-down the systems go before the application does.
    DropSystems(framework);
    if (gKXAppReleaseCallback != nullptr) {
        cKXAppInterface* app = framework->GetApp();
        gKXAppReleaseCallback(app != nullptr ? app->GetObjectStart() : nullptr);
    }
    // Deleted outright, whatever the reference count says.
    KXDestroyFrameWorkObject(framework);
    gFrameWork = nullptr;
    KXResetServiceAccessors();
    // No timer thread outlives the framework; a later timer starts a new one.
    KXTimerThread::Stop();
}

int32_t KXFrameWorkMain(const cWQCommandLine& commandLine, bool deferredQuit)
{
    if (KXFrameWorkInit(commandLine, deferredQuit)) {
        KXFrameWorkRun();
        KXFrameWorkShutdown();
    }
    return gExitCode;
}
