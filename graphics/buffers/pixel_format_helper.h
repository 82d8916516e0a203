#pragma once
// cKXPixelFormatHelper: the service through which the program chooses the
// layout of the process-wide table blend (KXBlendPixels) for the display's
// pixel format.

#include <cstdint>

#include "foundation/com/service_accessors.h"
#include "foundation/com/system.h"
#include "graphics/blend/pixel_blend.h"
#include "graphics/buffers/pixel_format.h"

inline constexpr KXCLSID kKXCLSIDPixelFormatHelper{0x64138209};  // creates a cKXPixelFormatHelper
inline constexpr KXIID kKXIIDPixelFormatHelper{0xA41381FD};      // cKXPixelFormatHelperInterface*
inline constexpr int32_t kKXPixelFormatHelperPriority = -1000000;

class cKXPixelFormatHelperInterface : public cKXInterface {
public:
    // KXSelectBlendFunctions: true for codes 5 and 7; any other code
    // answers false and keeps the choice.
    virtual bool SelectBlendFunctions(cKXPixelFormat format) = 0;

protected:
    ~cKXPixelFormatHelperInterface() = default;
};

class cKXPixelFormatHelper : public cKXSystem, public cKXPixelFormatHelperInterface {
public:
    cKXPixelFormatHelper();

    // kKXIIDPixelFormatHelper gives the helper interface; every other id
    // goes to the system.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXSystem::AddRef(); }
    uint32_t Release() override { return cKXSystem::Release(); }
    bool SelectBlendFunctions(cKXPixelFormat format) override;
};

// The factory of kKXCLSIDPixelFormatHelper: a new helper's system interface,
// null when it cannot be allocated.
cKXInterface* KXCreatePixelFormatHelper();
