#pragma once
// What the test plug-in libraries make: a thing that says who made it.

#include "foundation/com/interface.h"

inline constexpr KXCLSID kPluginClass{0x5000};
inline constexpr KXCLSID kPluginTwoVersions{0x5001};
inline constexpr KXIID kIIDPluginThing{0x5100};  // cPluginThing*

class cPluginThing : public cKXInterface {
public:
    // Which library made it, and with which factory.
    virtual int Maker() = 0;
};
