/*
 * Registers a maker of window managers under their class id, in a director built on the first call
 * and kept until the program ends.
 */
#include "windows/core/win_mgr_module.h"

#include <new>

#include "windows/core/win_mgr.h"

cKXInterface* KXCreateWinMgr()
{
    cKXWinMgr* manager = new (std::nothrow) cKXWinMgr();
    return manager != nullptr ? static_cast<cKXSystem*>(manager) : nullptr;
}

cKXWinMgrModule::cKXWinMgrModule()
{
    AddClass(kKXCLSIDWinMgr, &KXCreateWinMgr, 0);
}

cKXCOMDirector* KXGetWinMgrModule()
{
    static cKXWinMgrModule module;
    return &module;
}
