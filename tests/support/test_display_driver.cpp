/*
 * Answers the display driver interface over a DirectDraw object it creates itself, beside a
 * separate display system that it also holds. The surface machine is reset before DirectDraw is
 * created, and the capabilities are read last, from the new object. The destructor gives both
 * objects back.
 */
#include "test_display_driver.h"

namespace travonel_test {

cTestDisplayDriver::cTestDisplayDriver() : cTestDisplayDriver(plat::SurfaceMachine()) {}

cTestDisplayDriver::cTestDisplayDriver(const plat::SurfaceMachine& machine)
{
    mDisplay = new cKXDisplaySystem();
    mDisplay->AddRef();
    plat::ResetSurfaceMachine(machine);
    plat::DirectDrawCreate(nullptr, &mDirectDraw);
    RefreshCaps();
}

cTestDisplayDriver::~cTestDisplayDriver()
{
    if (mDirectDraw != nullptr)
        mDirectDraw->Release();
    mDisplay->Release();
}

void cTestDisplayDriver::RefreshCaps()
{
    // Cleared first, so without a DirectDraw object the caps are the defaults, not an earlier
    // reading.
    mCaps = plat::DriverCaps();
    if (mDirectDraw != nullptr)
        mDirectDraw->GetCaps(&mCaps);
}

bool cTestDisplayDriver::QueryInterface(KXIID iid, void** out)
{
    if (out == nullptr || (iid != kKXIIDUnknown && iid != kKXIIDDisplayDriver))
        return false;
    *out = iid == kKXIIDUnknown ? static_cast<void*>(static_cast<cKXInterface*>(this))
                                : static_cast<void*>(static_cast<cKXDisplayDriver*>(this));
    AddRef();
    return true;
}

bool cTestDisplayDriver::SetCooperativeLevel(bool exclusive)
{
    if (mDirectDraw == nullptr)
        return false;
    const uint32_t flags = exclusive ? (plat::kSclExclusive | plat::kSclFullScreen) : plat::kSclNormal;
    if (mDirectDraw->SetCooperativeLevel(mWindow, flags) != plat::kDDOk)
        return false;
    // Kept only once the level is accepted, because ReapplyCooperativeLevel asks for this value
    // again.
    mExclusive = exclusive;
    return true;
}

}  // namespace travonel_test
