/*
 * Finds framework services, the application's game state and the program's folders for callers
 * that want a plain pointer or string. Services come either through a static cache or by a fresh
 * request whose reference is returned at once, so callers must not release what they get. The game
 * state is a chain: the application answers the state, slot 29 of that gives the value, and slot
 * 37 of the value gives the item. A null at one link makes everything behind it null.
 */
#include "resources/resource_accessors.h"

#include "foundation/com/app.h"
#include "foundation/com/dir_manager.h"
#include "foundation/com/framework.h"
#include "foundation/runtime/message_server.h"
#include "foundation/com/service_accessors.h"
#include "graphics/blend/blend_util.h"
#include "graphics/buffers/pixel_format_helper.h"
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
    // The cast from void* is unchecked, so T must be exactly the interface that iid stands for.
    T* service = static_cast<T*>(p);
    // From here on the pointer is uncounted and valid only as long as the framework holds the
    // service.
    service->Release();
    return service;
}

// The folder is chosen by a member pointer, so the null checks for the manager and its answer
// stand in one place. A null answer leaves out as it was.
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
    // Each cached accessor has a static cache of its own; sharing one would hand a pointer of one
    // type to a caller expecting another.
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

cKXInterface* GetGameModuleService()
{
    static cKXServiceCache cache;
    return KXCachedService<cKXInterface, kORBSIDGameModuleService, kORBIIDGameModuleService>(cache);
}

cORBGameStateInterface* GetGameStateService()
{
    // The first-call flag is a cache too: the framework's end clears it
    // with the services, so a new framework's application is asked again.
    static char askedMark = 0;
    // Holds the address of askedMark once the question has been put. Only null or not null
    // matters, and the mark itself is never read.
    static cKXServiceCache asked;
    static cKXServiceCache game;
    // A null game pointer cannot tell "not asked yet" from "asked and refused", hence the separate
    // flag.
    if (asked.mPointer == nullptr) {
        // Set before asking, so a refusal is remembered too. The first call should come once the
        // framework has its application, because a null found earlier stays until the caches are
        // cleared.
        asked.mPointer = &askedMark;
        game.mPointer = nullptr;
        cKXFrameWork* framework = KXGetFrameWork();
        cKXAppInterface* app = framework != nullptr ? framework->GetApp() : nullptr;
        void* p = nullptr;
        // The answer's reference is kept for the program's run.
        if (app != nullptr && app->QueryInterface(kORBIIDGameState, &p))
            game.mPointer = p;
    }
    // Matches what QueryInterface stored, provided the application answers kORBIIDGameState with a
    // cORBGameStateInterface pointer.
    return static_cast<cORBGameStateInterface*>(game.mPointer);
}

namespace {

// The slot is a template argument, so each accessor below is one instantiation with the null check
// built in. R must be a pointer type, since nullptr is the answer without a game state.
template <class R, R (cORBGameStateInterface::*Slot)()>
R FromGameState()
{
    cORBGameStateInterface* game = GetGameStateService();
    return game != nullptr ? (game->*Slot)() : nullptr;
}

template <class R, R (cORBGameStateInterface::*Slot)()>
R FromGameStateItem()
{
    // Walks the chain from the state to the item on every call; only the state itself is cached.
    cORBGameStateInterface* item = GetGameStateItem();
    return item != nullptr ? (item->*Slot)() : nullptr;
}

}  // namespace

cORBGameStateInterface* GetGameStateValue()
{
    return FromGameState<cORBGameStateInterface*, &cORBGameStateInterface::Slot29>();
}
// Like the other Has calls, it asks the slot again, so a later Get is a separate request and needs
// its own null check.
bool HasGameStateValue() { return GetGameStateValue() != nullptr; }
cKXInterface* GetGameStateSlot6() { return FromGameState<cKXInterface*, &cORBGameStateInterface::Slot6>(); }
bool HasGameStateSlot6() { return GetGameStateSlot6() != nullptr; }
cKXInterface* GetGameStateSlot13() { return FromGameState<cKXInterface*, &cORBGameStateInterface::Slot13>(); }
cKXInterface* GetGameStateSlot16() { return FromGameState<cKXInterface*, &cORBGameStateInterface::Slot16>(); }
cKXInterface* GetGameStateSlot17() { return FromGameState<cKXInterface*, &cORBGameStateInterface::Slot17>(); }
cKXInterface* GetGameStateSlot18() { return FromGameState<cKXInterface*, &cORBGameStateInterface::Slot18>(); }
cKXInterface* GetGameStateSlot23() { return FromGameState<cKXInterface*, &cORBGameStateInterface::Slot23>(); }
cKXInterface* GetGameStateSlot24() { return FromGameState<cKXInterface*, &cORBGameStateInterface::Slot24>(); }
cKXInterface* GetGameStateSlot25() { return FromGameState<cKXInterface*, &cORBGameStateInterface::Slot25>(); }

cORBGameStateInterface* GetGameStateItem()
{
    // Slot 37 is asked of the value, not of the state, although both have the same interface type.
    cORBGameStateInterface* value = GetGameStateValue();
    return value != nullptr ? value->Slot37() : nullptr;
}
bool HasGameStateItem() { return GetGameStateItem() != nullptr; }
cKXInterface* GetGameStateItemSlot33()
{
    return FromGameStateItem<cKXInterface*, &cORBGameStateInterface::Slot33>();
}
cORBGameStateInterface* GetGameStateItemSlot37()
{
    // Slot 37 is taken twice along this path: once on the value to reach the item, then on the
    // item itself.
    return FromGameStateItem<cORBGameStateInterface*, &cORBGameStateInterface::Slot37>();
}
cKXInterface* GetGameStateItemSlot38()
{
    return FromGameStateItem<cKXInterface*, &cORBGameStateInterface::Slot38>();
}

void GetModuleFolder(cWQStringInterface& out) { AssignFolder(out, &cWQDirManagerInterface::GetModuleDirectory); }

void GetDataFolder(cWQStringInterface& out) { AssignFolder(out, &cWQDirManagerInterface::GetDataDirectory); }

void AppendResFolder(cWQStringInterface& out)
{
    // Replaces what out held when a data folder is known: "C:\Game\" gives "C:\Game\Res\". No
    // separator is added, so the folder must end in one. Without a data folder the old text stays
    // and receives the suffix, so pass an empty string unless that is wanted.
    GetDataFolder(out);
    out.AppendCString("Res\\");
}

void AppendPlugInFolder(cWQStringInterface& out)
{
    // Works as in AppendResFolder, with the same need for a closing separator on the data folder.
    GetDataFolder(out);
    out.AppendCString("PlugIn\\");
}

void AppendSysFolder(cWQStringInterface& out)
{
    // Calling this on the result of another folder call does not nest the folders, since a known
    // data folder overwrites the string first.
    GetDataFolder(out);
    out.AppendCString("Sys\\");
}
