#pragma once
// cKXSystem: the base of every framework service.
//
// A system has two faces on one object: first the system interface (the
// framework's view: id, priority, running flag, start, stop, ticks), then
// the cKXUnknown part that holds the one reference count. Both faces answer
// QueryInterface, AddRef and Release through the same overrides, so one
// count serves both.

#include "foundation/com/unknown.h"

// What 0x6c gives is not always the object's cKXSystem (cKXSystemWithTable
// answers with a table of its own): hand the framework the cKXSystem itself.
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

// A system whose system table goes on with operations of its own. Face
// derives from cKXSystemInterface and declares them; it answers 0x6c with
// exactly the system slots followed by those. (cKXSystem's own table cannot
// be extended so: after its thirteen slots the compiler places the
// destructor that overrides the cKXUnknown part's.) The Base part (cKXSystem
// or a class derived from it) keeps serving the framework; every system
// operation is one override behind both tables, so derived classes override
// by the usual names. A Base that has a table of this kind already (a Face
// of its own) gets Face in its place for 0x6c; the class then overrides
// Base's Face operations too, which both faces share.
template <class Face, class Base = cKXSystem>
class cKXSystemWithTable : public Base, public Face {
public:
    using Base::Base;

    // 0x6c gives Face; the rest as Base.
    bool QueryInterface(KXIID iid, void** out) override
    {
        if (iid != kKXIIDSystem)
            return Base::QueryInterface(iid, out);
        *out = static_cast<Face*>(this);
        AddRef();
        return true;
    }
    uint32_t AddRef() override { return Base::AddRef(); }
    uint32_t Release() override { return Base::Release(); }
    KXSID GetServiceID() override { return Base::GetServiceID(); }
    void SetServiceID(KXSID id) override { Base::SetServiceID(id); }
    int32_t GetPriority() override { return Base::GetPriority(); }
    bool IsRunning() override { return Base::IsRunning(); }
    void SetRunning(bool running) override { Base::SetRunning(running); }
    bool Init() override { return Base::Init(); }
    bool Shutdown() override { return Base::Shutdown(); }
    bool OnSlowTick(uint32_t slowTickCount) override { return Base::OnSlowTick(slowTickCount); }
    bool OnTick(uint32_t tickCount) override { return Base::OnTick(tickCount); }
    bool Install() override { return Base::Install(); }
};
