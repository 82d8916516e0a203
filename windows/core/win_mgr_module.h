#pragma once
// The window manager's module: a director that makes a new cKXWinMgr by
// class id. The window system's own director takes it as its child.

#include "foundation/com/com_director.h"

inline constexpr uint32_t kKXWinMgrModuleID = 0x041740BA;

class cKXWinMgrModule : public cKXCOMDirector {
public:
    cKXWinMgrModule();
    uint32_t GetDirectorID() override { return kKXWinMgrModuleID; }
};

// The module's one director.
cKXCOMDirector* KXGetWinMgrModule();

// A new window manager as its base interface; null when memory runs out.
cKXInterface* KXCreateWinMgr();
