#include "app/game_folder.h"

#include "building/conversion/converter_core.h"

// The converter core keeps the folder: it builds the plug-in paths from it.
const cWQString& GetGameFolder()
{
    return GetConverterCore().GameFolder();
}

void SetGameFolder(const cWQString& folder)
{
    GetConverterCore().GameFolder() = folder;
}
