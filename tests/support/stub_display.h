#pragma once
// The display as the graphics system sees it, for tests and benchmarks:
// full screen or not, the system-memory option, and the driver interface on
// a memory DirectDraw object.

#include <cstdint>

#include "foundation/com/display_driver.h"
#include "graphics/display/display_system.h"
#include "platform/surfaces/surfaces.h"

namespace travonel_test {

inline constexpr uintptr_t kStubDisplayWindow = 0x4242;

class cStubDisplay : public cKXDisplaySystem, public cKXDisplayDriver {
public:
    // Resets the memory machine to the one given.
    explicit cStubDisplay(const plat::SurfaceMachine& machine);
    ~cStubDisplay() override;

    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXSystem::AddRef(); }
    uint32_t Release() override { return cKXSystem::Release(); }

    bool IsFullScreen() override { return mFullScreen; }
    bool UseSystemCursor() override { return true; }
    cKXDisplayInterface* GetDisplaySystem() override { return this; }
    bool Reserved() override { return true; }
    bool GetSurfaceMemoryFlag() override { return true; }
    plat::DirectDraw* GetDirectDraw() override { return mDirectDraw; }
    const plat::DriverCaps* GetDriverCaps() override { return &mCaps; }
    bool SetCooperativeLevel(bool exclusive) override;
    bool ReapplyCooperativeLevel() override { return SetCooperativeLevel(mFullScreen); }
    bool IsPrimaryDriver() override { return true; }
    bool IsSecondaryDriver() override { return false; }
    bool OnSurfacesRestored() override
    {
        ++mRestoredNotices;
        return true;
    }
    uintptr_t SetWindow(uintptr_t window) override { return window; }
    uintptr_t GetWindow() override { return kStubDisplayWindow; }
    const cKXDisplayDriverList* GetDrivers() override { return nullptr; }
    const cKXDisplayDriverInfo* GetSelectedDriver() override { return nullptr; }

    // Takes the exclusive level and the mode, as the display system does.
    bool EnterFullScreen(uint32_t width, uint32_t height);

    plat::DirectDraw* mDirectDraw = nullptr;
    plat::DriverCaps mCaps;
    bool mFullScreen = false;
    int mRestoredNotices = 0;
};

}  // namespace travonel_test
