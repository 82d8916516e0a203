#pragma once
// cConverterDirManager: the directory manager whose module, data and
// plug-in folders are all set by the application (the game folder), so it
// never reads them from a settings file of its own.

#include "foundation/com/dir_manager.h"

// The system table (0x6c) goes on with the three folder setters.
class cConverterDirManagerSystemInterface : public cWQDirManagerSystemInterface {
public:
    virtual void SetDataFolder(const cWQStringInterface& folder) = 0;
    virtual void SetModuleFolder(const cWQStringInterface& folder) = 0;
    virtual void SetPlugInFolder(const cWQStringInterface& folder) = 0;

protected:
    ~cConverterDirManagerSystemInterface() = default;
};

class cConverterDirManager : public cKXSystemWithTable<cConverterDirManagerSystemInterface, cWQDirManager> {
public:
    // The manager's own system operations, one behind both system tables.
    bool SetDataDirectory(const cWQStringInterface& folder) override { return cWQDirManager::SetDataDirectory(folder); }
    void ResolveModulePaths() override { cWQDirManager::ResolveModulePaths(); }
    bool CheckMediaDrive() override { return cWQDirManager::CheckMediaDrive(); }

    void SetDataFolder(const cWQStringInterface& folder) override { PresetDataDirectory(folder); }
    void SetModuleFolder(const cWQStringInterface& folder) override { PresetModuleDirectory(folder); }
    void SetPlugInFolder(const cWQStringInterface& folder) override { PresetPlugInDirectory(folder); }
};
