#pragma once
// The two interfaces a window-class registration with a loader class meets:
// the loader that drives a script window, and the script window itself.
// The handler dialog answers the script window's id with its own interface,
// whose first eight entries these are.

#include <cstdint>

#include "foundation/com/interface.h"

class cKXWin;

inline constexpr KXIID kKXIIDWinLoader{0x22E85D8E};   // cKXInterface*
inline constexpr KXIID kKXIIDScriptWin{0x5386D516};   // cKXScriptWinInterface*

// The window manager calls GetWindow and SetHandler only; a class answering
// the id keeps them at 3 and 7.
class cKXScriptWinInterface : public cKXInterface {
public:
    virtual cKXWin* GetWindow() = 0;
    virtual uint32_t GetClassID() = 0;
    virtual bool IsStyleFlagSet(uint32_t mask) = 0;
    virtual bool SetStyleFlag(uint32_t mask, bool on) = 0;
    // The loader that drives the window; the window takes a reference.
    virtual bool SetHandler(cKXInterface* loader) = 0;

protected:
    ~cKXScriptWinInterface() = default;
};
