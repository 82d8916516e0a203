#pragma once
// The resource database's two module directors. The application adds both
// to its own director at start-up so that the database's classes can be made
// by class id: cKXResourceModule makes the segments, the key list, the
// resource manager, the loaders and the two compressor objects, and its
// module start puts a new resource manager into the framework;
// cKXResourceModule2 makes the image-buffer loader.

#include <vector>

#include "foundation/com/com_director.h"

class cKXResourceManager;

inline constexpr uint32_t kKXResourceModuleID = 0xC3CAEC3B;
inline constexpr uint32_t kKXResourceModule2ID = 0xA431A334;

class cKXResourceModule : public cKXCOMDirector {
public:
    cKXResourceModule();
    // Deletes the managers it made that nothing holds any longer.
    ~cKXResourceModule() override;

    // The module start: makes a resource manager by class id and adds it to
    // the library's framework. True in every case; without a manager the
    // program runs on without one.
    bool InitModule(cKXCOMLibrary* library) override;
    uint32_t GetDirectorID() override { return kKXResourceModuleID; }

private:
    // The manager counts only down on Release, so the module that made one
    // frees it once the framework has let it go.
    void DeleteReleasedManagers();

    std::vector<cKXResourceManager*> mManagers;
};

class cKXResourceModule2 : public cKXCOMDirector {
public:
    cKXResourceModule2();
    uint32_t GetDirectorID() override { return kKXResourceModule2ID; }
};

// The static directors, made on the first call.
cKXResourceModule* GetResourceModule();
cKXResourceModule2* GetResourceModule2();
