#pragma once
// The two interfaces a window-class registration with a loader class meets:
// the loader that drives a script window, and the script window itself.
// No class of the program answers them; a library beside it may.

#include "foundation/interface.h"

class cKXWin;

inline constexpr KXIID kKXIIDWinLoader{0x22E85D8E};   // cKXInterface*
inline constexpr KXIID kKXIIDScriptWin{0x5386D516};   // cKXScriptWinInterface*

class cKXScriptWinInterface : public cKXInterface {
public:
    virtual cKXWin* GetWindow() = 0;
    virtual bool ReservedScript4() { return false; }
    virtual bool ReservedScript5() { return false; }
    virtual bool ReservedScript6() { return false; }
    // The loader that drives the window; the window takes a reference.
    virtual bool SetHandler(cKXInterface* loader) = 0;

protected:
    ~cKXScriptWinInterface() = default;
};
