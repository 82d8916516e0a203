#pragma once
// cKXFrameWork: the one framework object. Owns the systems, starts and stops
// them in three priority bands, ticks them, holds the application, the hooks
// and the standard streams. KXFrameWorkMain runs the whole program.

#include <list>
#include <map>
#include <vector>

#include "foundation/files/command_line.h"
#include "foundation/runtime/exception_prompt.h"
#include "foundation/com/exceptions.h"
#include "foundation/com/framework_hook.h"
#include "foundation/com/system.h"

class cKXApp;
class cKXAppInterface;
class cKXCOMLibrary;
class cWQOutStream;
class cWQInStream;

inline constexpr KXIID kKXIIDFrameWork{0x65};           // cKXFrameWork*
inline constexpr KXIID kKXIIDDebugConsole{0x6d};        // the console's command interface
inline constexpr KXCLSID kKXCLSIDFrameWorkObject{1000};  // answers the framework

// Priority bands.
inline constexpr int32_t kKXBandBHighest = -2000000;  // above: band A
inline constexpr int32_t kKXBandBLowest = -2999999;   // below: band C

// Called for every system by EnumSystems (its fourth operation).
class cKXSystemEnumCallback : public cKXInterface {
public:
    virtual bool OnSystem(cKXInterface* system, uintptr_t a, uintptr_t b) = 0;
};

class cKXFrameWork : public cKXInterface {
public:
    cKXFrameWork();
    cKXFrameWork(const cKXFrameWork&) = delete;
    cKXFrameWork& operator=(const cKXFrameWork&) = delete;

    // QueryInterface, AddRef and Release come from the platform class.
    virtual bool AddSystem(cKXSystem* system);
    virtual bool GetSystemService(KXSID sid, KXIID iid, void** out);
    virtual bool EnumSystems(cKXSystemEnumCallback* callback, uintptr_t a, uintptr_t b);
    virtual bool AddHook(cKXFrameWorkHook* hook);
    virtual bool RemoveHook(cKXFrameWorkHook* hook);
    virtual bool AddTickSystem(cKXSystem* system);
    virtual bool RemoveTickSystem(cKXSystem* system);
    virtual bool AddSlowTickSystem(cKXSystem* system);
    virtual bool RemoveSlowTickSystem(cKXSystem* system);
    virtual void SetSlowTickDivider(int32_t n);
    virtual int32_t GetSlowTickDivider() { return mSlowTickDivider; }
    virtual void SendTick(uint32_t n);
    virtual void Tick();
    virtual void Quit(int32_t exitCode) = 0;
    [[noreturn]] virtual void AbortiveQuit(int32_t exitCode) = 0;
    virtual cWQCommandLine& GetCommandLine() { return mCommandLine; }
    virtual bool IsInstalling() { return mInstalling; }
    virtual cKXCOMLibrary* GetCOMLibrary() = 0;
    virtual void* ReservedGet1() { return nullptr; }
    virtual void* ReservedGet2() { return ReservedGet1(); }
    virtual void* ReservedGet3() { return ReservedGet1(); }
    virtual void SetDebugConsole(cKXInterface* console) { mDebugConsole = console; }
    virtual cWQOutStream* GetOutStream0();
    virtual cWQOutStream* GetOutStream1();
    virtual cWQInStream* GetInStream();
    virtual bool QueryStream(int32_t index, KXIID iid, void** out);
    virtual bool SetStream(int32_t index, cKXInterface* stream);
    virtual void SetApp(cKXAppInterface* app) { mApp = app; }
    virtual cKXAppInterface* GetApp() { return mApp; }
    virtual void ShowException(const char* text) = 0;
    virtual cWQExceptionPrompt* GetExceptionPrompt() { return mExceptionPrompt.Get(); }
    virtual ~cKXFrameWork();
    virtual bool StartBandA();
    virtual bool StartBandB();
    virtual bool StartBandC();
    virtual bool StopBandC();
    virtual bool StopBandB();
    virtual bool StopBandA();
    virtual void InstallSystems();
    virtual void UnregisterApp() = 0;
    virtual int32_t RunMessageLoop() = 0;

    // What start-up and shut-down set and read.
    bool IsFrameWorkRunning() const { return mRunning; }
    void SetFrameWorkRunning(bool running) { mRunning = running; }
    void SetCommandLine(const cWQCommandLine& commandLine);
    void SetDeferredQuit(bool deferred) { mDeferredQuit = deferred; }
    bool IsDeferredQuit() const { return mDeferredQuit; }
    // Tells every hook one event, in the order they were added.
    void TellHooks(bool (cKXFrameWorkHook::*event)());
    // Empties the tick lists, the system maps and the hooks.
    void ReleaseAll();

private:
    enum class Band { A, B, C };
    static Band BandOf(int32_t priority);
    void StartBand(Band band);
    void StopBand(Band band);
    cWQOutStream* OutStream(int32_t index);

    cKXAppInterface* mApp = nullptr;
    std::vector<cKXCounted<cKXFrameWorkHook>> mHooks;
    // Equal priorities keep the order added (multimap insertion order).
    std::multimap<int32_t, cKXCounted<cKXSystem>> mSystemsByPriority;
    std::map<uint32_t, cKXCounted<cKXSystem>> mSystemsByID;
    std::vector<cKXCounted<cKXSystem>> mSlowTickSystems;
    std::vector<cKXCounted<cKXSystem>> mTickSystems;
    int32_t mSlowTickDivider = 4;
    bool mRunning = false;
    bool mInstalling = false;
    cWQCommandLine mCommandLine;
    bool mDeferredQuit = false;
    cKXInterface* mDebugConsole = nullptr;
    cKXCounted<cWQOutStream> mOutStreams[2];
    cKXCounted<cWQInStream> mInStream;
    cKXCounted<cWQExceptionPrompt> mExceptionPrompt;
};

// The application's factory and release callback, set by static
// initialisers of the program before KXFrameWorkMain runs.
using KXAppFactory = cKXApp* (*)();
using KXAppReleaseCallback = void (*)(cKXSystem* app);
extern KXAppFactory gKXAppFactory;
extern KXAppReleaseCallback gKXAppReleaseCallback;

// The program's run: init, run and shut-down; returns the exit code.
int32_t KXFrameWorkMain(const cWQCommandLine& commandLine, bool deferredQuit);
bool KXFrameWorkInit(const cWQCommandLine& commandLine, bool deferredQuit);
bool KXFrameWorkRun();
bool KXFrameWorkShutdown();
void KXDestroyFrameWork();

cKXFrameWork* KXGetFrameWork();
int32_t KXGetExitCode();
void KXSetExitCode(int32_t code);
uint32_t KXGetTickCount();
uint32_t KXGetSlowTickCount();

// Made by the platform's framework class.
cKXFrameWork* KXCreateFrameWork();
void KXDestroyFrameWorkObject(cKXFrameWork* framework);
