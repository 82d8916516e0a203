#pragma once
// cConverterDirManager: the directory manager whose module, data and
// plug-in folders are all set by the application (the game folder), so it
// never reads them from a settings file of its own.

#include "foundation/dir_manager.h"

class cConverterDirManager : public cWQDirManager {
public:
    virtual void SetDataFolder(const cWQStringInterface& folder) { PresetDataDirectory(folder); }
    virtual void SetModuleFolder(const cWQStringInterface& folder) { PresetModuleDirectory(folder); }
    virtual void SetPlugInFolder(const cWQStringInterface& folder) { PresetPlugInDirectory(folder); }
};
