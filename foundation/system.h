#pragma once
// cKXSystem: the base of every framework service.
//
// A system has two faces on one object: first the system interface (the
// framework's view: id, priority, running flag, start, stop, ticks), then
// the cKXUnknown part that holds the one reference count. Both faces answer
// QueryInterface, AddRef and Release through the same overrides, so one
// count serves both.

#include "foundation/unknown.h"

inline constexpr KXIID kKXIIDSystem{0x6c};  // cKXSystemInterface*

// The system interface. It repeats the three COM operations instead of
// deriving from cKXInterface: a system then has one base interface, its
// cKXUnknown part (what id 1 gives), and converts to cKXInterface* plainly.
class cKXSystemInterface {
public:
    virtual bool QueryInterface(KXIID iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual KXSID GetServiceID() = 0;
    virtual void SetServiceID(KXSID id) = 0;
    virtual int32_t GetPriority() = 0;
    virtual bool IsRunning() = 0;
    // Set by the framework after a successful Init (true) and Shutdown (false).
    virtual void SetRunning(bool running) = 0;
    virtual bool Init() = 0;
    virtual bool Shutdown() = 0;
    virtual bool OnSlowTick(uint32_t slowTickCount) = 0;
    virtual bool OnTick(uint32_t tickCount) = 0;
    virtual bool Install() = 0;

protected:
    ~cKXSystemInterface() = default;
};

class cKXSystem : public cKXSystemInterface, public cKXUnknown {
public:
    cKXSystem(KXSID serviceId, int32_t priority) : mServiceID(serviceId), mPriority(priority) {}

    // 0x6c gives the system interface; 1 the cKXUnknown part.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXUnknown::AddRef(); }
    // The last reference deletes the object.
    uint32_t Release() override { return cKXUnknown::Release(); }

    KXSID GetServiceID() override { return mServiceID; }
    void SetServiceID(KXSID id) override { mServiceID = id; }
    int32_t GetPriority() override { return mPriority; }
    bool IsRunning() override { return mRunning; }
    void SetRunning(bool running) override { mRunning = running; }
    bool Init() override { return true; }
    bool Shutdown() override { return true; }
    bool OnSlowTick(uint32_t slowTickCount) override;
    bool OnTick(uint32_t tickCount) override;
    bool Install() override { return true; }

protected:
    // The static release policy: Release only counts down, for systems whose
    // life is owned elsewhere (the application, the COM library, the console).
    uint32_t KXStaticRelease() { return DecRef(); }

private:
    KXSID mServiceID;
    int32_t mPriority;
    bool mRunning = false;
};
