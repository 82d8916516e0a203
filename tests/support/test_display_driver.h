#pragma once
// A display driver for graphics tests: owns a memory DirectDraw object and
// answers the driver interface as the display system would.

#include <cstdint>

#include "foundation/com/display_driver.h"
#include "graphics/display/display_system.h"

namespace travonel_test {

class cTestDisplayDriver final : public cKXDisplayDriver {
public:
    // Resets the memory machine to its defaults (or the one given) first.
    cTestDisplayDriver();
    explicit cTestDisplayDriver(const plat::SurfaceMachine& machine);
    ~cTestDisplayDriver();
    cTestDisplayDriver(const cTestDisplayDriver&) = delete;
    cTestDisplayDriver& operator=(const cTestDisplayDriver&) = delete;

    // Ids 1 and kKXIIDDisplayDriver.
    bool QueryInterface(KXIID iid, void** out) override;
    // The driver lives as long as the test: references are only counted.
    uint32_t AddRef() override { return ++mRefCount; }
    uint32_t Release() override { return mRefCount > 0 ? --mRefCount : 0; }

    // A display interface of the framework base, which holds the
    // system-memory option the buffers read.
    cKXDisplayInterface* GetDisplaySystem() override { return mDisplay; }
    bool Reserved() override { return true; }
    bool GetSurfaceMemoryFlag() override { return true; }
    bool UseSystemCursor() override { return true; }
    plat::DirectDraw* GetDirectDraw() override { return mDirectDraw; }
    const plat::DriverCaps* GetDriverCaps() override { return &mCaps; }
    bool SetCooperativeLevel(bool exclusive) override;
    bool ReapplyCooperativeLevel() override { return SetCooperativeLevel(mExclusive); }
    bool IsPrimaryDriver() override { return !mSecondary; }
    bool IsSecondaryDriver() override { return mSecondary; }
    bool OnSurfacesRestored() override
    {
        ++mRestoredNotices;
        return true;
    }
    uintptr_t SetWindow(uintptr_t window) override { return mWindow = window; }
    uintptr_t GetWindow() override { return mWindow; }
    const cKXDisplayDriverList* GetDrivers() override { return nullptr; }
    const cKXDisplayDriverInfo* GetSelectedDriver() override { return nullptr; }

    void SetSystemMemory(bool on) { mDisplay->SetSystemMemory(on); }

    // Re-reads the capabilities (after the machine changed).
    void RefreshCaps();

    uint32_t mRefCount = 0;
    plat::DirectDraw* mDirectDraw = nullptr;
    plat::DriverCaps mCaps;
    bool mSecondary = false;
    cKXDisplaySystem* mDisplay = nullptr;  // one reference
    bool mExclusive = false;
    uintptr_t mWindow = 0x1234;
    int mRestoredNotices = 0;
};

}  // namespace travonel_test
