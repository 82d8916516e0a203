#pragma once
// cKXDisplayDriver: the display system's view for the graphics layer (the
// DirectDraw object, its capabilities, the window, restore notices).

#include <cstdint>

#include "foundation/com/interface.h"
#include "platform/surfaces/surfaces.h"

class cKXDisplayInterface;
struct cKXDisplayDriverInfo;
class cKXDisplayDriverList;

inline constexpr KXIID kKXIIDDisplayDriver{0x030980FD};  // cKXDisplayDriver*

class cKXDisplayDriver : public cKXInterface {
public:
    // The display interface (kKXIIDDisplaySystem's), no reference added.
    virtual cKXDisplayInterface* GetDisplaySystem() = 0;
    virtual bool Reserved() = 0;
    // The display buffer's GetSurfaceMemoryFlag.
    virtual bool GetSurfaceMemoryFlag() = 0;
    virtual bool UseSystemCursor() = 0;
    virtual plat::DirectDraw* GetDirectDraw() = 0;
    virtual const plat::DriverCaps* GetDriverCaps() = 0;
    virtual bool SetCooperativeLevel(bool exclusive) = 0;
    virtual bool ReapplyCooperativeLevel() = 0;
    virtual bool IsPrimaryDriver() = 0;
    virtual bool IsSecondaryDriver() = 0;
    // Tells the display hooks that surfaces were restored.
    virtual bool OnSurfacesRestored() = 0;
    virtual uintptr_t SetWindow(uintptr_t window) = 0;
    virtual uintptr_t GetWindow() = 0;
    virtual const cKXDisplayDriverList* GetDrivers() = 0;
    virtual const cKXDisplayDriverInfo* GetSelectedDriver() = 0;

protected:
    ~cKXDisplayDriver() = default;
};
