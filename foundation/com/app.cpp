/*
 * Answers for the application's second interface: QueryInterface handles kKXIIDApp itself and
 * leaves other ids to cKXSystem, while AddSystem passes systems on to the framework and returns
 * false when there is none.
 */
#include "foundation/com/app.h"

#include "foundation/com/framework.h"
#include "foundation/com/service_accessors.h"

cKXApp::cKXApp(const char* name) : cKXSystem(kKXSIDApp, kKXAppPriority), mName(name) {}

bool cKXApp::QueryInterface(KXIID iid, void** out)
{
    if (iid == kKXIIDApp) {
        *out = static_cast<cKXAppInterface*>(this);
        AddRef();
        return true;
    }
    return cKXSystem::QueryInterface(iid, out);
}

bool cKXApp::AddSystem(cKXSystem* system)
{
    cKXFrameWork* framework = GetFrameWork();
    return framework != nullptr && framework->AddSystem(system);
}

cKXFrameWork* cKXApp::GetFrameWork()
{
    return KXGetFrameWork();
}
