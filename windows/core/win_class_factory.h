#pragma once
// The window system's director: makes the controls, the style service and
// the window manager (through its module, a child director) by class id.

#include "foundation/com/com_director.h"

inline constexpr uint32_t kKXModuleIDWinClassFactory = 0xA41740D1;

class cKXWinClassFactory : public cKXCOMDirector {
public:
    // Adds the window-manager module, then registers the classes (version 0).
    cKXWinClassFactory();
    uint32_t GetDirectorID() override { return kKXModuleIDWinClassFactory; }
};

// The one factory, built on the first call and destroyed at exit.
cKXCOMDirector* KXGetWinClassFactory();
