/*
 * Puts the process-wide blend choice behind a system object, which hands out its helper interface
 * by id and forwards a selection to KXSelectBlendFunctions.
 */
#include "graphics/buffers/pixel_format_helper.h"

#include <new>

cKXPixelFormatHelper::cKXPixelFormatHelper() : cKXSystem(kKXSIDPixelFormatHelper, kKXPixelFormatHelperPriority) {}

bool cKXPixelFormatHelper::QueryInterface(KXIID iid, void** out)
{
    if (iid == kKXIIDPixelFormatHelper) {
        *out = static_cast<cKXPixelFormatHelperInterface*>(this);
        AddRef();
        return true;
    }
    return cKXSystem::QueryInterface(iid, out);
}

bool cKXPixelFormatHelper::SelectBlendFunctions(cKXPixelFormat format)
{
    return KXSelectBlendFunctions(format);
}

cKXInterface* KXCreatePixelFormatHelper()
{
    cKXPixelFormatHelper* helper = new (std::nothrow) cKXPixelFormatHelper();
    // The cast picks one base, because cKXInterface is reachable through both and a direct
    // conversion would be ambiguous.
    return helper != nullptr ? static_cast<cKXSystem*>(helper) : nullptr;
}
