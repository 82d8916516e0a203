#pragma once
// cKXCOMDirector: one per module; maps class ids and versions to factories,
// holds child directors and the module lock.

#include <atomic>
#include <map>
#include <utility>
#include <vector>

#include "foundation/com/framework_hook.h"
#include "foundation/text/string_object.h"

class cKXCOMLibrary;
class cKXFrameWork;
class cKXURLRegistryInterface;

inline constexpr KXIID kKXIIDCOMDirector{0xA21EE941};  // cKXCOMDirector*

// A factory makes a new object with count 0 and returns its base interface.
using KXClassFactory = cKXInterface* (*)();
// Told of every class a director can make.
using KXClassEnumCallback = void (*)(KXCLSID clsid, uint32_t version, uintptr_t context);

class cKXCOMDirector : public cKXMainInterface, public cKXFrameWorkHookDefaults {
public:
    cKXCOMDirector() = default;
    cKXCOMDirector(const cKXCOMDirector&) = delete;
    cKXCOMDirector& operator=(const cKXCOMDirector&) = delete;

    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    // Counts down only; directors are static objects.
    uint32_t Release() override;
    virtual bool InitializeCOM(cKXCOMLibrary* library, const cWQStringInterface& path);
    virtual bool InitModule(cKXCOMLibrary* library);
    virtual void EnumClassObjects(KXClassEnumCallback callback, uintptr_t context);
    virtual bool GetClassObject(KXCLSID clsid, KXIID iid, void** out);
    virtual bool CanUnloadNow();
    virtual bool ReservedCall8() { return true; }
    virtual uint32_t GetRefCount() { return mLockCount; }
    virtual uint32_t DecRef();
    virtual cKXFrameWork* GetFrameWork() { return mFrameWork; }
    virtual cKXCOMLibrary* GetCOMLibrary() { return mCOMLibrary; }
    virtual uint32_t GetDirectorID() = 0;
    virtual bool GetPath(cWQStringInterface& out);
    virtual ~cKXCOMDirector() = default;
    virtual bool RegisterURLs(cKXURLRegistryInterface* registry);
    virtual void AddDirector(cKXCOMDirector* child);

    // Registers a class; a key (class id, version) registered before is kept.
    void AddClass(KXCLSID clsid, KXClassFactory factory, uint32_t version);

    const std::vector<cKXCOMDirector*>& Children() const { return mChildren; }
    // Takes a director and every director below it out of this tree (a
    // plug-in library's, before the library is unloaded).
    void RemoveDirectorTree(cKXCOMDirector* director);
    // Forgets the library and its framework in this director and below, when
    // it is the one they were given (the library is being destroyed).
    void ForgetCOMLibrary(cKXCOMLibrary* library);

private:
    std::vector<cKXCOMDirector*> mChildren;
    std::map<std::pair<uint32_t, uint32_t>, KXClassFactory> mClasses;
    std::atomic<uint32_t> mLockCount{0};
    cKXCOMLibrary* mCOMLibrary = nullptr;
    cWQString mPath;
    cKXFrameWork* mFrameWork = nullptr;
};

// The program's own director. The executable (or a test program, or a
// plug-in library for its own objects) defines it.
cKXCOMDirector* GetAppCOMDirector();

// The COM library, through the program's director.
cKXCOMLibrary* KXGetCOMLibrary();

// The export every module defines (the executable and each plug-in library):
// it returns the module's own director.
extern "C" cKXCOMDirector* KXDllGetKXCOMDirector();
using KXDllGetKXCOMDirectorFunction = cKXCOMDirector* (*)();
