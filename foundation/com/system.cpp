/*
 * Hands out the system face for its own id, passes other ids to cKXUnknown, and gives ticks empty
 * defaults.
 */
#include "foundation/com/system.h"

bool cKXSystem::QueryInterface(KXIID iid, void** out)
{
    if (iid == kKXIIDSystem) {
        *out = static_cast<cKXSystemInterface*>(this);
        AddRef();
        return true;
    }
    return cKXUnknown::QueryInterface(iid, out);
}

bool cKXSystem::OnSlowTick(uint32_t)
{
    return true;
}

bool cKXSystem::OnTick(uint32_t)
{
    return true;
}
