#pragma once
// Direct access to the framework services the resource database and its
// users share, and to the program's folders. Cached accessors keep a
// borrowed pointer (the framework's systems keep the services alive for the
// program's run); a call that finds nothing keeps nothing and the next one
// asks again.

#include <cstdint>

#include "foundation/interface.h"
#include "foundation/string_object.h"

class cKXResourceManagerInterface;
class cKXCompositeMessageTarget;
class cKXBlendInterface;
class cKXPixelFormatHelperInterface;

inline constexpr KXSID kORBSIDCitySpriteImageMgr{0x64111139};
inline constexpr KXIID kORBIIDCitySpriteImageMgr{0x24111122};  // the sprite image manager's interface
// The interface the application is asked for as the game's state; this
// program's application does not answer it.
inline constexpr KXIID kORBIIDGameState{0x00000FA2};

// Cached.
cKXResourceManagerInterface* GetResourceManager();
cKXCompositeMessageTarget* GetMessageTargetService();
// Asked of the framework on every call; borrowed.
cKXInterface* GetSpriteImageManager();
cKXBlendInterface* GetBlendUtil();
cKXPixelFormatHelperInterface* GetPixelFormatHelper();
// Asked of the application once, on the first call; null in this program.
cKXInterface* GetGameStateService();

// The directory manager's folders; without a directory manager (or a
// folder) the string keeps what it held.
void GetModuleFolder(cWQStringInterface& out);
void GetDataFolder(cWQStringInterface& out);
// GetDataFolder, then "Res\", "PlugIn\" or "Sys\".
void AppendResFolder(cWQStringInterface& out);
void AppendPlugInFolder(cWQStringInterface& out);
void AppendSysFolder(cWQStringInterface& out);
