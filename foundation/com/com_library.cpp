/*
 * Loads plug-in libraries by name, notes which one offers the newest version of a class id, and
 * passes object requests to that library's director. AddLibrary fills the class table;
 * GetClassObject reads it, loads the module again if it was unloaded meanwhile, and turns to the
 * program's director for an id no library offered. Module records stay in their set after an
 * unload, which keeps the Module pointers in the class table valid. Unique ids are made
 * separately, from the local clock and a random draw.
 */
#include "foundation/com/com_library.h"

#include <cstdio>
#include <ctime>

#include "foundation/files/byte_streams.h"
#include "foundation/com/com_director.h"
#include "foundation/text/date.h"
#include "foundation/com/framework.h"
#include "foundation/runtime/random.h"
#include "foundation/com/service_accessors.h"
#include "platform/debug_output.h"
#include "platform/threads/threads.h"

namespace {
class cLockScope {
public:
    explicit cLockScope(cWQLock& lock) : mLock(lock) { mLock.mCriticalSection.Enter(); }
    ~cLockScope() { mLock.mCriticalSection.Leave(); }
    cLockScope(const cLockScope&) = delete;
    cLockScope& operator=(const cLockScope&) = delete;

private:
    cWQLock& mLock;
};

const char kAppModulePath[] = "TheApp.exe";
constexpr uint32_t kDayNumber1901 = 2415386;
}  // namespace

// Case counts in this order: "Tools.dll" and "tools.dll" are two records. The mixed overloads
// below let find take a text without building a Module.
bool cKXCOMLibrary::NameOrder::operator()(const std::unique_ptr<Module>& a, const std::unique_ptr<Module>& b) const
{
    return a->name.Std() < b->name.Std();
}

bool cKXCOMLibrary::NameOrder::operator()(const std::unique_ptr<Module>& a, std::string_view b) const
{
    return std::string_view(a->name.Std()) < b;
}

bool cKXCOMLibrary::NameOrder::operator()(std::string_view a, const std::unique_ptr<Module>& b) const
{
    return a < std::string_view(b->name.Std());
}

cKXCOMLibrary::cKXCOMLibrary() : cKXSystem(kKXSIDCOMLibrary, kKXCOMLibraryPriority) {}

cKXCOMLibrary::~cKXCOMLibrary()
{
    // The program's directors outlive the library: KXGetCOMLibrary answers
    // null from now on instead of a library that is gone.
    GetAppCOMDirector()->ForgetCOMLibrary(this);
}

bool cKXCOMLibrary::QueryInterface(KXIID iid, void** out)
{
    if (iid == kKXIIDCOMLibrary) {
        *out = static_cast<cKXCOMLibrary*>(this);
        AddRef();
        return true;
    }
    return cKXSystem::QueryInterface(iid, out);
}

cKXFrameWork* cKXCOMLibrary::GetFrameWork()
{
    return KXGetFrameWork();
}

bool cKXCOMLibrary::RegisterApp()
{
    if (mAppRegistered)
        return true;
    // The flag is set after this succeeds, so a failed registration can be tried again.
    if (!GetAppCOMDirector()->InitializeCOM(this, cWQString(kAppModulePath)))
        return false;
    mAppRegistered = true;
    return true;
}

void cKXCOMLibrary::UnregisterApp()
{
    cLockScope lock(mLock);
    if (!mAppRegistered)
        return;
    mAppRegistered = false;
    for (const std::unique_ptr<Module>& module : mModules)
        UnloadModule(*module);
}

bool cKXCOMLibrary::AddLibrary(const cWQStringInterface& fileName)
{
    auto record = std::make_unique<Module>();
    record->name.AssignString(fileName);
    // Stays valid after the move: the set owns the Module on the heap and no entry is erased.
    Module* module = record.get();
    {
        cLockScope lock(mLock);
        if (mModules.find(fileName.View()) != mModules.end())
            return true;
        mModules.insert(std::move(record));
    }
    // The lock is released by now, because LoadClasses takes it itself.
    if (!LoadClasses(*module))
        return false;
    module->director->InitModule(this);
    return true;
}

bool cKXCOMLibrary::GetClassObject(KXCLSID clsid, KXIID iid, void** out)
{
    Module* module = nullptr;
    {
        cLockScope lock(mLock);
        auto it = mClasses.find(KXValue(clsid));
        if (it != mClasses.end())
            module = it->second.module;
    }
    // No library offered the class, so a library's class goes before one of the program's with the
    // same id. The framework id is answered by the existing framework, not by a new object.
    if (module == nullptr) {
        if (clsid == kKXCLSIDFrameWorkObject) {
            cKXFrameWork* framework = GetFrameWork();
            return framework != nullptr && framework->QueryInterface(iid, out);
        }
        return GetAppCOMDirector()->GetClassObject(clsid, iid, out);
    }
    if (!LoadModule(*module))
        return false;
    return module->director->GetClassObject(clsid, iid, out);
}

void cKXCOMLibrary::UnloadIdleLibraries()
{
    cLockScope lock(mLock);
    for (const std::unique_ptr<Module>& module : mModules) {
        if (module->loaded && module->director->CanUnloadNow())
            UnloadModule(*module);
    }
}

bool cKXCOMLibrary::LoadModule(Module& module)
{
    if (module.loaded)
        return true;
    module.handle = plat::LoadLibrary(module.name.CStr());
    if (module.handle == nullptr) {
        // A library that is not there is a normal case (the game's own
        // interface library): a trace for debugging only.
        char text[512];
        std::snprintf(text, sizeof text, "Failed to load the requested dll '%s'\n", module.name.CStr());
        plat::OutputDebugTrace(text);
        return false;
    }
    // Set before the export is looked up: UnloadModule returns at once for a module not marked
    // loaded, and the failure path below would keep the handle.
    module.loaded = true;
    auto entry = reinterpret_cast<KXDllGetKXCOMDirectorFunction>(
        plat::GetProcAddress(module.handle, "KXDllGetKXCOMDirector"));
    cKXCOMDirector* director = entry != nullptr ? entry() : nullptr;
    if (director != nullptr) {
        // Stored before InitializeCOM so that, if that fails, UnloadModule knows which director to
        // take out of the tree.
        module.director = director;
        if (director->InitializeCOM(KXGetCOMLibrary(), module.name))
            return true;
    }
    UnloadModule(module);
    return false;
}

bool cKXCOMLibrary::UnloadModule(Module& module)
{
    if (!module.loaded)
        return true;
    // The library's directors must not outlive it in the program's tree.
    GetAppCOMDirector()->RemoveDirectorTree(module.director);
    module.director = nullptr;
    plat::FreeLibrary(module.handle);
    module.loaded = false;
    return true;
}

bool cKXCOMLibrary::LoadClasses(Module& module)
{
    if (!LoadModule(module))
        return false;
    cLockScope lock(mLock);
    // The callback has no module argument and reads this member instead; the lock keeps two
    // enumerations from mixing their modules.
    mCurrentModule = &module;
    module.director->EnumClassObjects(&cKXCOMLibrary::RegisterClassCallback, reinterpret_cast<uintptr_t>(this));
    mCurrentModule = nullptr;
    return true;
}

void cKXCOMLibrary::RegisterClassCallback(KXCLSID clsid, uint32_t version, uintptr_t context)
{
    cKXCOMLibrary* library = reinterpret_cast<cKXCOMLibrary*>(context);
    // The highest version wins, the first comer on a tie. With version 2 in the table, an offer of
    // 3 replaces it; an offer of 2 or 1 changes nothing, since emplace leaves an existing key
    // alone.
    auto it = library->mClasses.find(KXValue(clsid));
    if (it != library->mClasses.end() && it->second.version < version)
        library->mClasses.erase(it);
    library->mClasses.emplace(KXValue(clsid), ClassEntry{version, library->mCurrentModule});
}

// Reads the local time as daylight time first, hence the 3600 taken off. Midnight of day
// kDayNumber1901 + 1 gives 86400 - 3600 = 82800 before the zone offset.
uint32_t KXLocalTimeValue(uint32_t dayNumber, uint32_t hour, uint32_t minute, uint32_t second)
{
    if (dayNumber == 0)
        return 0;
    // Wraps at 2^32 like the time values it produces.
    uint32_t t = ((dayNumber * 24u + hour) * 60u + minute) * 60u + second - kDayNumber1901 * 86400u - 3600u;
    if (t != 0)
        t += static_cast<uint32_t>(cWQDate::TimeZoneOffset());
    const uint32_t hourLater = t + 3600u;
    // When both readings fall in daylight time the first stands. When the later one does not, the
    // hour occurs twice and the standard reading is taken.
    if (cWQDate::IsDaylightSaving(&t)) {
        if (!cWQDate::IsDaylightSaving(&hourLater))
            t = hourLater;
    } else {
        // The ordinary standard-time case. If this reading falls in daylight time after all, the
        // clock skipped the hour.
        t = hourLater;
        if (cWQDate::IsDaylightSaving(&t))
            return 0;
    }
    return t;
}

// Adds the seconds since 07:05 to 86400 per day since 2 February 1997, then ORs the draw into the
// top three bits. Ten days on at 07:06:00, without a clock change, low is 864000 + 60 = 864060,
// and draw 1 makes it 537734972. Before 07:05 the difference wraps and the sum still comes out
// right: 07:04:00 gives 863940.
uint32_t KXMakeUniqueIDAt(uint32_t dayNumber, uint32_t hour, uint32_t minute, uint32_t second, uint32_t draw)
{
    const uint32_t now = KXLocalTimeValue(dayNumber, hour, minute, second);
    const uint32_t base = KXLocalTimeValue(dayNumber, 7, 5, 0);
    const uint32_t days = dayNumber - cWQDate::DayNumber(2, 2, 1997);
    const uint32_t low = days * 86400u - base + now;
    return low | (draw << 29);
}

bool cKXCOMLibrary::MakeUniqueID(uint32_t* out)
{
    if (out == nullptr)
        return true;
    const std::time_t clock = std::time(nullptr);
    std::tm local{};
    localtime_r(&clock, &local);
    const uint32_t today = cWQDate::DayNumber(static_cast<uint32_t>(local.tm_mon + 1),
                                              static_cast<uint32_t>(local.tm_mday),
                                              static_cast<uint32_t>(local.tm_year + 1900));
    cWQRandom random(plat::TimeGetTime());
    const uint32_t hour = static_cast<uint32_t>(local.tm_hour);
    const uint32_t minute = static_cast<uint32_t>(local.tm_min);
    const uint32_t second = static_cast<uint32_t>(local.tm_sec);
    uint32_t id = KXMakeUniqueIDAt(today, hour, minute, second, random.NextRange(8));
    // Two calls within one second could give the same id: draw again.
    cLockScope lock(mLock);
    // The time stays fixed, so a new draw changes just the top bits. The lock spans compare and
    // store, so two threads cannot both take the same id here.
    while (id == mLastUniqueID)
        id = KXMakeUniqueIDAt(today, hour, minute, second, random.NextRange(8));
    mLastUniqueID = id;
    *out = id;
    return true;
}
