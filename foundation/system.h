#pragma once
// cKXSystem: the base of every framework service.

#include "foundation/unknown.h"

inline constexpr KXIID kKXIIDSystem{0x6c};  // cKXSystem*

class cKXSystem : public cKXUnknown {
public:
    cKXSystem(KXSID serviceId, int32_t priority) : mServiceID(serviceId), mPriority(priority) {}

    // 0x6c and 1 give the system itself.
    bool QueryInterface(KXIID iid, void** out) override;

    virtual KXSID GetServiceID() { return mServiceID; }
    virtual void SetServiceID(KXSID id) { mServiceID = id; }
    virtual int32_t GetPriority() { return mPriority; }
    virtual bool IsRunning() { return mRunning; }
    virtual void SetRunning(bool running) { mRunning = running; }
    virtual bool Init() { return true; }
    virtual bool Shutdown() { return true; }
    virtual bool OnSlowTick(uint32_t slowTickCount);
    virtual bool OnTick(uint32_t tickCount);
    virtual bool Install() { return true; }

protected:
    // The static release policy: Release only counts down, for systems whose
    // life is owned elsewhere (the application, the COM library, the console).
    uint32_t KXStaticRelease() { return DecRef(); }

private:
    KXSID mServiceID;
    int32_t mPriority;
    bool mRunning = false;
};
