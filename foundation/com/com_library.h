#pragma once
// cKXCOMLibrary: creates objects by class id over the program's director and
// the plug-in libraries it loads on demand; hands out unique ids.

#include <map>
#include <memory>
#include <set>

#include "foundation/text/string_object.h"
#include "foundation/com/system.h"
#include "foundation/runtime/threads.h"
#include "platform/modules/modules.h"

class cKXCOMDirector;
class cKXFrameWork;

inline constexpr KXIID kKXIIDCOMLibrary{0x4241330D};  // cKXCOMLibrary*
inline constexpr int32_t kKXCOMLibraryPriority = 10000000;

// Two tables: first the library interface (the class itself), then the
// cKXSystem part through which the framework starts and stops it. Operations
// that override the system part's are declared after the library's own, so
// the library table keeps its order.
class cKXCOMLibrary : public cKXMainInterface, public cKXSystem {
public:
    cKXCOMLibrary();

    // 0x4241330D gives the library; 0x6c and 1 go to the system part.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXSystem::AddRef(); }
    // Counts down only: the library lives and dies with the framework.
    uint32_t Release() override { return KXStaticRelease(); }

    virtual bool GetClassObject(KXCLSID clsid, KXIID iid, void** out);
    virtual cKXFrameWork* GetFrameWork();
    virtual bool AddLibrary(const cWQStringInterface& fileName);
    virtual void UnloadIdleLibraries();
    virtual bool MakeUniqueID(uint32_t* out);
    virtual bool RegisterApp();
    virtual void UnregisterApp();
    // The running flag of the system part, in both tables.
    void SetRunning(bool running) override { cKXSystem::SetRunning(running); }

    ~cKXCOMLibrary() override;

    // A module record: one per library name.
    struct Module {
        bool loaded = false;
        cKXCOMDirector* director = nullptr;
        cWQString name;
        plat::ModuleHandle handle = nullptr;
    };

private:
    struct NameOrder {
        using is_transparent = void;
        bool operator()(const std::unique_ptr<Module>& a, const std::unique_ptr<Module>& b) const;
        bool operator()(const std::unique_ptr<Module>& a, std::string_view b) const;
        bool operator()(std::string_view a, const std::unique_ptr<Module>& b) const;
    };
    struct ClassEntry {
        uint32_t version;
        Module* module;
    };

    bool LoadModule(Module& module);
    bool UnloadModule(Module& module);
    bool LoadClasses(Module& module);
    static void RegisterClassCallback(KXCLSID clsid, uint32_t version, uintptr_t library);

    cWQLock mLock;
    bool mAppRegistered = false;
    std::map<uint32_t, ClassEntry> mClasses;
    std::set<std::unique_ptr<Module>, NameOrder> mModules;
    Module* mCurrentModule = nullptr;
    uint32_t mLastUniqueID = 0;
};

// The local time value (seconds since 1 January 1901 UTC) of a local date
// (day number) and time of day; 0 for an invalid date or a skipped hour.
uint32_t KXLocalTimeValue(uint32_t dayNumber, uint32_t hour, uint32_t minute, uint32_t second);
// The unique id for a local date and time and a random draw of 0..7.
uint32_t KXMakeUniqueIDAt(uint32_t dayNumber, uint32_t hour, uint32_t minute, uint32_t second, uint32_t draw);
