#pragma once
// cKXApp: the base of the program's application object. A system of band B
// with a second interface, the application interface, through which the
// framework drives start-up and shut-down. Every operation has a harmless
// default.

#include "foundation/text/string_object.h"
#include "foundation/com/system.h"

class cKXFrameWork;

inline constexpr KXIID kKXIIDApp{0x66};  // cKXAppInterface*
inline constexpr int32_t kKXAppPriority = -2000000;

class cKXAppInterface : public cKXInterface {
public:
    virtual cKXSystem* GetObjectStart() = 0;
    virtual bool AddSystem(cKXSystem* system) = 0;
    virtual const char* GetAppName() = 0;
    virtual bool PreFrameWorkStart() = 0;
    virtual bool PostFrameWorkStart() = 0;
    // True: the application ran the program itself; no message loop.
    virtual bool Run() = 0;
    virtual bool PreFrameWorkShutdown() = 0;
    virtual cKXFrameWork* GetFrameWork() = 0;
    virtual void AddLibraries() = 0;
    virtual void AddCOMDirectors() = 0;
    virtual void AddSystems() = 0;
    virtual bool ReservedCall14() = 0;
};

class cKXApp : public cKXSystem, public cKXAppInterface {
public:
    explicit cKXApp(const char* name);

    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXSystem::AddRef(); }
    // Counts down only; the release callback deletes the application.
    uint32_t Release() override { return KXStaticRelease(); }

    cKXSystem* GetObjectStart() override { return this; }
    bool AddSystem(cKXSystem* system) override;
    const char* GetAppName() override { return mName.CStr(); }
    bool PreFrameWorkStart() override { return true; }
    bool PostFrameWorkStart() override { return true; }
    bool Run() override { return false; }
    bool PreFrameWorkShutdown() override { return true; }
    cKXFrameWork* GetFrameWork() override;
    void AddLibraries() override {}
    void AddCOMDirectors() override {}
    void AddSystems() override {}
    bool ReservedCall14() override { return true; }

private:
    cWQString mName;
};
