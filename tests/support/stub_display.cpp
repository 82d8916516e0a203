/*
 * Backs a display system with a DirectDraw object created over a freshly reset surface machine,
 * whose capabilities are read once at construction. Full screen is recorded only after both the
 * exclusive level and the 16-bit mode are accepted.
 */
#include "tests/support/stub_display.h"

namespace travonel_test {

cStubDisplay::cStubDisplay(const plat::SurfaceMachine& machine)
{
    plat::ResetSurfaceMachine(machine);
    plat::DirectDrawCreate(nullptr, &mDirectDraw);
    mDirectDraw->GetCaps(&mCaps);
}

cStubDisplay::~cStubDisplay()
{
    mDirectDraw->Release();
}

bool cStubDisplay::QueryInterface(KXIID iid, void** out)
{
    // The cast yields the address of the driver base, which differs from that of the display
    // system base.
    if (iid == kKXIIDDisplayDriver) {
        *out = static_cast<cKXDisplayDriver*>(this);
        AddRef();
        return true;
    }
    return cKXDisplaySystem::QueryInterface(iid, out);
}

bool cStubDisplay::SetCooperativeLevel(bool exclusive)
{
    const uint32_t flags = exclusive ? (plat::kSclExclusive | plat::kSclFullScreen) : plat::kSclNormal;
    return mDirectDraw->SetCooperativeLevel(kStubDisplayWindow, flags) == plat::kDDOk;
}

bool cStubDisplay::EnterFullScreen(uint32_t width, uint32_t height)
{
    if (!SetCooperativeLevel(true) || mDirectDraw->SetDisplayMode(width, height, 16) != plat::kDDOk)
        return false;
    mFullScreen = true;
    return true;
}

}  // namespace travonel_test
