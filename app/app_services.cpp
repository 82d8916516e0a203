// The application's services, module directors, game library, the game's
// interface files and string tables, and the game-command targets.

#include <new>
#include <utility>

#include "app/converter_app.h"
#include "app/converter_dir_manager.h"
#include "app/converter_director.h"
#include "app/game_folder.h"
#include "foundation/com/com_library.h"
#include "foundation/runtime/debug_stream_w95.h"
#include "foundation/com/framework.h"
#include "foundation/text/locale_mgr.h"
#include "foundation/runtime/message_server.h"
#include "foundation/files/url_registry.h"
#include "graphics/display/display_system.h"
#include "graphics/text/font_manager.h"
#include "graphics/display/graphics_director.h"
#include "resources/store/db_segment_indexed_file.h"
#include "resources/kinds/image_buffer_loader.h"
#include "resources/kinds/image_resource.h"
#include "resources/resource_accessors.h"
#include "resources/resource_manager.h"
#include "resources/resource_module.h"
#include "resources/kinds/string_resource.h"
#include "windows/core/win_class_factory.h"
#include "windows/core/win_mgr.h"
#include "windows/core/win_style.h"

namespace {

// The six files below all go in under this one segment id.
constexpr uint32_t kUserInterfaceSegment = 0x62B9DA24;
// Paths are relative to the game folder, which already ends in a backslash. AddGameResources adds
// the files in this order, so moving an entry changes its place in the resource search.
constexpr const char* kUserInterfaceFiles[] = {
    "Res\\UI\\Shared\\00640480_MainUI.ixf", "Res\\UI\\Shared\\MAIN.ixf", "Res\\UI\\Shared\\DLG.ixf",
    "Res\\UI\\Shared\\SYS.ixf",            "42DEC7D2_KestrixCtrls.ixf",  "02F78C6D_MainUI.ixf",
};

struct StringTableFile {
    uint32_t segmentId;
    const char* name;
};
// Names are relative to the language folder. Two files share segment id 0x9A0884AD, so the id
// alone does not tell the tables apart.
constexpr StringTableFile kStringTableFiles[] = {
    {0x63DE4715, "DVXStringsMain.ixf"},
    {0x9A0884AD, "QuobeStringsMain.ixf"},
    {0x9A0884AD, "ORBStringsApp.IXF"},
    {0x82E0074C, "ORBStringsQuery.IXF"},
};

constexpr const char* kGameCommandScheme = "cogamecmd";

// The system part of a service the COM library makes, else of the built-in
// class; null when neither can be had.
template <class Builtin>
cKXSystem* ObtainService(KXCLSID clsid)
{
    void* p = nullptr;
    cKXCOMLibrary* library = KXGetCOMLibrary();
    if (library != nullptr && library->GetClassObject(clsid, kKXIIDSystem, &p)) {
        // The library hands back a system interface pointer, so the void pointer is cast to that
        // type before the dynamic cast; going straight to cKXSystem could miss a base-class
        // offset. An object that is not a cKXSystem is given back, and the built-in class is used
        // instead.
        if (cKXSystem* system = dynamic_cast<cKXSystem*>(static_cast<cKXSystemInterface*>(p)))
            return system;
        static_cast<cKXSystemInterface*>(p)->Release();
    }
    // Counting one reference on the new object matches the library path, so the caller has exactly
    // one to release whichever way the service was had.
    cKXSystem* system = new (std::nothrow) Builtin();
    if (system != nullptr)
        system->AddRef();
    return system;
}

// Hands the service to the framework, which keeps its own reference.
template <class Builtin>
cKXSystem* AddService(KXCLSID clsid)
{
    cKXSystem* system = ObtainService<Builtin>(clsid);
    if (system == nullptr)
        return nullptr;
    KXGetFrameWork()->AddSystem(system);
    // The returned pointer carries no reference after this and is good only while the framework
    // holds the system.
    system->Release();
    return system;
}

// Called for each registered URL of the game-command scheme. The host part is a class id written
// as a number; an id the library cannot make is passed over without an error.
void OnGameCommand(const cWQString& host, const cWQString&, uintptr_t)
{
    const KXCLSID clsid{WQTextToUInt(host.CStr())};
    void* p = nullptr;
    cKXCOMLibrary* library = KXGetCOMLibrary();
    if (library == nullptr || !library->GetClassObject(clsid, kKXIIDCompositeMessageTarget, &p))
        return;
    cKXCompositeMessageTarget* target = static_cast<cKXCompositeMessageTarget*>(p);
    // Without a message target service the object is not added anywhere, but the reference from
    // the library is still given back below.
    if (cKXCompositeMessageTarget* system = GetMessageTargetService())
        system->AddChild(target);
    target->Release();
}

}  // namespace

// A service that cannot be had is left out and the ones after it are still added. The display
// system has to come before the window manager, because the window manager's hook is attached to
// it as soon as both exist.
void cConverterApp::AddSystems()
{
    mDirManager = new (std::nothrow) cConverterDirManager();
    if (mDirManager != nullptr) {
        mDirManager->AddRef();
        KXGetFrameWork()->AddSystem(mDirManager);
        // mDirManager stays a plain pointer from here on. The framework's reference keeps the
        // object alive for Init, which sets its folders.
        mDirManager->Release();
    }
    AddService<cKXMessageServer>(kKXCLSIDMessageServer);
    AddDebugConsole();
    AddService<cKXDisplaySystemW95>(kKXCLSIDDisplaySystemW95);
    AddService<cKXFontManager>(kKXCLSIDFontManager);
    cKXSystem* winMgr = AddService<cKXWinMgr>(kKXCLSIDWinMgr);
    // The hook is reached through the cKXWinMgr class itself, so a window manager of another
    // class, or none at all, goes on without one.
    if (auto* manager = dynamic_cast<cKXWinMgr*>(winMgr)) {
        if (cKXDisplayInterface* display = KXGetDisplaySystem())
            display->AddDisplayHook(manager->GetDisplayHook());
    }
    AddService<cKXWinStyle>(kKXCLSIDWinStyle);
    AddService<cWQLocaleMgr>(kWQCLSIDLocaleMgrClass);
    // The manager only counts its references down; when it is the built-in
    // one, the application deletes it after the framework let it go.
    cKXSystem* resources = ObtainService<cKXResourceManager>(kKXCLSIDResourceManager);
    if (resources != nullptr) {
        KXGetFrameWork()->AddSystem(resources);
        // The cast gives null for a manager of another class, and the destructor then has nothing
        // to delete.
        mResourceManager = dynamic_cast<cKXResourceManager*>(resources);
        resources->Release();
    }
    AddService<cKXMessageTargetSystem>(kKXCLSIDMessageTargetSystem);
    AddService<cKXURLRegistry>(kKXCLSIDURLRegistry);
}

void cConverterApp::AddDebugConsole()
{
    // The console counts its references without ever deleting itself; the
    // application owns it.
    mConsole = new (std::nothrow) cKXDebugStreamW95();
    if (mConsole == nullptr)
        return;
    cKXFrameWork* framework = KXGetFrameWork();
    cKXInterface* stream = nullptr;
    // A successful query brings a reference, which is released once the framework has the pointer.
    // Streams 0 and 1 share the one console.
    if (KXQuery(mConsole, kWQIIDOutStream, &stream)) {
        framework->SetStream(0, stream);
        framework->SetStream(1, stream);
        stream->Release();
    }
    cKXInterface* commands = nullptr;
    if (KXQuery(mConsole, kKXIIDDebugConsole, &commands)) {
        framework->SetDebugConsole(commands);
        commands->Release();
    }
    // Not one of the framework's systems: no band starts or stops it.
}

void cConverterApp::ReleaseDebugConsole()
{
    if (mConsole == nullptr)
        return;
    // The framework's pointers to the console are cleared before the delete, since it would
    // otherwise keep the address of a dead object.
    if (cKXFrameWork* framework = KXGetFrameWork()) {
        framework->SetStream(0, nullptr);
        framework->SetStream(1, nullptr);
        framework->SetDebugConsole(nullptr);
    }
    // The member is null before the object goes, so a second call returns at the top.
    delete std::exchange(mConsole, nullptr);
}

void cConverterApp::AddCOMDirectors()
{
    cKXCOMDirector* director = GetAppCOMDirector();
    director->AddDirector(GetResourceModule2());
    director->AddDirector(GetResourceModule());
    director->AddDirector(KXGetWinClassFactory());
    director->AddDirector(GetGraphicsDirector());
}

void cConverterApp::AddLibraries()
{
    // Takes GetGameFolder, which the constructor has set, and not mGameFolder, which stays empty
    // until PreFrameWorkStart.
    cWQString library(GetGameFolder());
    library.AppendCString("orbui.dll");
    if (cKXCOMLibrary* com = KXGetCOMLibrary())
        com->AddLibrary(library);
}

// Needs mGameFolder, so PreFrameWorkStart must have run. The result tells only whether both
// loaders were registered; an interface file or string table that could not be had does not make
// it false.
bool cConverterApp::AddGameResources()
{
    cKXResourceManagerInterface* manager = GetResourceManager();
    for (const char* file : kUserInterfaceFiles) {
        cWQString path(mGameFolder);
        path.AppendCString(file);
        cKXDBSegmentIndexedFile* segment = new (std::nothrow) cKXDBSegmentIndexedFile();
        if (segment == nullptr)
            continue;
        segment->AddRef();
        // A missing file still keeps its place in the search order.
        segment->Init(kUserInterfaceSegment, path, true);
        if (manager != nullptr)
            manager->AddSegment(segment);
        segment->Release();
    }
    const cWQString textFolder = LanguageFolder(mGameFolder);
    for (const StringTableFile& file : kStringTableFiles) {
        cWQString path(textFolder);
        path.AppendCString(file.name);
        AddResourceSegment(file.segmentId, KXValue(kKXCLSIDDBSegmentIndexedFile), path);
    }
    if (manager == nullptr)
        return false;
    // Both registrations run before their results are combined, so a refused image loader does not
    // keep the string loader from being tried.
    const bool images = manager->RegisterLoader(kKXCLSIDImageBufferLoader, kORBResTypeBuffer);
    const bool strings = manager->RegisterLoader(kKXCLSIDStringLoader, kKXResTypeString);
    return images && strings;
}

bool cConverterApp::AddResourceSegment(uint32_t segmentId, uint32_t segmentClass, const cWQString& path)
{
    void* p = nullptr;
    // The service lookup brings a reference to the manager, so each return below this point has to
    // release it.
    if (!KXGetSystemService(kKXSIDResourceManager, kKXIIDResourceManager, &p))
        return false;
    cKXResourceManagerInterface* manager = static_cast<cKXResourceManagerInterface*>(p);
    void* s = nullptr;
    cKXCOMLibrary* library = KXGetCOMLibrary();
    if (library == nullptr || !library->GetClassObject(KXCLSID{segmentClass}, kKXIIDDBSegment, &s)) {
        manager->Release();
        return false;
    }
    cKXDBSegment* segment = static_cast<cKXDBSegment*>(s);
    // Unlike the interface files, a string table whose Init fails is dropped and takes no place in
    // the search.
    if (!segment->Init(segmentId, path, true)) {
        segment->Release();
        manager->Release();
        return false;
    }
    segment->OpenStorage(true, false);
    manager->AddSegment(segment);
    segment->Release();
    manager->Release();
    return true;
}

void cConverterApp::CreateGameCommandTargets()
{
    // OnGameCommand runs once for each URL found. It ignores the context value passed as the last
    // argument.
    if (cKXURLRegistryInterface* registry = KXGetURLRegistry())
        registry->EnumURLs(kGameCommandScheme, &OnGameCommand, reinterpret_cast<uintptr_t>(this));
}
