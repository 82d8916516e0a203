#pragma once
// The director and the object of a test plug-in library; each library
// defines PLUGIN_MAKER and registers its classes in RegisterClasses.

#include "foundation/com/com_director.h"
#include "foundation/com/unknown.h"
#include "tests/foundation/plugins/plugin_thing.h"

class cPluginDirector : public cKXCOMDirector {
public:
    cPluginDirector();
    uint32_t GetDirectorID() override { return 0xB000 + PLUGIN_MAKER; }
};

template <int kMaker>
class cThingOf : public cKXUnknown, public cPluginThing {
public:
    bool QueryInterface(KXIID iid, void** out) override
    {
        if (iid == kIIDPluginThing) {
            *out = static_cast<cPluginThing*>(this);
            AddRef();
            return true;
        }
        return cKXUnknown::QueryInterface(iid, out);
    }
    uint32_t AddRef() override { return cKXUnknown::AddRef(); }
    uint32_t Release() override { return cKXUnknown::Release(); }
    int Maker() override { return kMaker; }

    static cKXInterface* Create() { return static_cast<cKXUnknown*>(new cThingOf()); }
};

// The library's own director: objects it makes move its lock.
cKXCOMDirector* GetAppCOMDirector()
{
    static cPluginDirector director;
    return &director;
}

extern "C" __attribute__((visibility("default"))) cKXCOMDirector* KXDllGetKXCOMDirector()
{
    return GetAppCOMDirector();
}
