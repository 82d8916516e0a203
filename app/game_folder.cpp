#include "app/game_folder.h"

namespace {

cWQString& Folder()
{
    static cWQString folder;
    return folder;
}

}  // namespace

const cWQString& GetGameFolder()
{
    return Folder();
}

void SetGameFolder(const cWQString& folder)
{
    Folder() = folder;
}
