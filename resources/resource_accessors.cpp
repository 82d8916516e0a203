#include "resources/resource_accessors.h"

#include "foundation/app.h"
#include "foundation/dir_manager.h"
#include "foundation/framework.h"
#include "foundation/message_server.h"
#include "foundation/service_accessors.h"
#include "graphics/blend_util.h"
#include "graphics/pixel_format_helper.h"
#include "resources/resource_manager.h"

namespace {

// Asks the framework and gives the reference back at once: the service is
// kept alive by the framework.
template <class T>
T* Borrow(KXSID sid, KXIID iid)
{
    void* p = nullptr;
    if (!KXGetSystemService(sid, iid, &p) || p == nullptr)
        return nullptr;
    T* service = static_cast<T*>(p);
    service->Release();
    return service;
}

void AssignFolder(cWQStringInterface& out, const char* (cWQDirManagerInterface::*folder)())
{
    cWQDirManagerInterface* dirs = KXGetDirectoryManager();
    const char* text = dirs != nullptr ? (dirs->*folder)() : nullptr;
    if (text != nullptr)
        out.AssignCString(text);
}

}  // namespace

cKXResourceManagerInterface* GetResourceManager()
{
    static cKXServiceCache cache;
    return KXCachedService<cKXResourceManagerInterface, kKXSIDResourceManager, kKXIIDResourceManager>(cache);
}

cKXCompositeMessageTarget* GetMessageTargetService()
{
    static cKXServiceCache cache;
    return KXCachedService<cKXCompositeMessageTarget, kKXSIDMessageTargetSystem, kKXIIDCompositeMessageTarget>(
        cache);
}

cKXInterface* GetSpriteImageManager()
{
    return Borrow<cKXInterface>(kORBSIDCitySpriteImageMgr, kORBIIDCitySpriteImageMgr);
}

cKXBlendInterface* GetBlendUtil() { return Borrow<cKXBlendInterface>(kKXSIDBlendUtil, kKXIIDBlendUtil); }

cKXPixelFormatHelperInterface* GetPixelFormatHelper()
{
    return Borrow<cKXPixelFormatHelperInterface>(kKXSIDPixelFormatHelper, kKXIIDPixelFormatHelper);
}

cKXInterface* GetGameStateService()
{
    static bool asked = false;
    static cKXInterface* game = nullptr;
    if (!asked) {
        asked = true;
        cKXFrameWork* framework = KXGetFrameWork();
        cKXAppInterface* app = framework != nullptr ? framework->GetApp() : nullptr;
        void* p = nullptr;
        if (app != nullptr && app->QueryInterface(kORBIIDGameState, &p))
            game = static_cast<cKXInterface*>(p);
    }
    return game;
}

void GetModuleFolder(cWQStringInterface& out) { AssignFolder(out, &cWQDirManagerInterface::GetModuleDirectory); }

void GetDataFolder(cWQStringInterface& out) { AssignFolder(out, &cWQDirManagerInterface::GetDataDirectory); }

void AppendResFolder(cWQStringInterface& out)
{
    GetDataFolder(out);
    out.AppendCString("Res\\");
}

void AppendPlugInFolder(cWQStringInterface& out)
{
    GetDataFolder(out);
    out.AppendCString("PlugIn\\");
}

void AppendSysFolder(cWQStringInterface& out)
{
    GetDataFolder(out);
    out.AppendCString("Sys\\");
}
