#pragma once
// Direct access to the framework services the resource database and its
// users share, and to the program's folders. Cached accessors keep a
// borrowed pointer (the framework's systems keep the services alive for the
// program's run); a call that finds nothing keeps nothing and the next one
// asks again.

#include <cstdint>

#include "foundation/com/interface.h"
#include "foundation/text/string_object.h"

class cKXResourceManagerInterface;
class cKXCompositeMessageTarget;
class cKXBlendInterface;
class cKXPixelFormatHelperInterface;
class cKXWin;

inline constexpr KXSID kORBSIDCitySpriteImageMgr{0x64111139};
inline constexpr KXIID kORBIIDCitySpriteImageMgr{0x24111122};  // the sprite image manager's interface
// The interface the application is asked for as the game's state; this
// program's application does not answer it.
inline constexpr KXIID kORBIIDGameState{0x00000FA2};  // cORBGameStateInterface*
// A service of the game's own modules; no component of this program
// offers it.
inline constexpr KXSID kORBSIDGameModuleService{0xC425A194};
inline constexpr KXIID kORBIIDGameModuleService{0x64232F0F};  // cKXInterface*

// The game's state as the game's modules offer it. This program only
// passes on what its operations answer and knows them by their slots
// alone (each answers null unless the game's own object says otherwise);
// the objects of slots 29 and 37 have tables of the same kind.
class cORBGameStateInterface : public cKXInterface {
public:
    // Slot 3: the object's window.
    virtual cKXWin* GetWindow() { return nullptr; }
    virtual cKXInterface* Slot4() { return nullptr; }
    virtual cKXInterface* Slot5() { return nullptr; }
    virtual cKXInterface* Slot6() { return nullptr; }
    virtual cKXInterface* Slot7() { return nullptr; }
    virtual cKXInterface* Slot8() { return nullptr; }
    virtual cKXInterface* Slot9() { return nullptr; }
    virtual cKXInterface* Slot10() { return nullptr; }
    virtual cKXInterface* Slot11() { return nullptr; }
    virtual cKXInterface* Slot12() { return nullptr; }
    virtual cKXInterface* Slot13() { return nullptr; }
    virtual cKXInterface* Slot14() { return nullptr; }
    virtual cKXInterface* Slot15() { return nullptr; }
    virtual cKXInterface* Slot16() { return nullptr; }
    virtual cKXInterface* Slot17() { return nullptr; }
    virtual cKXInterface* Slot18() { return nullptr; }
    virtual cKXInterface* Slot19() { return nullptr; }
    virtual cKXInterface* Slot20() { return nullptr; }
    virtual cKXInterface* Slot21() { return nullptr; }
    virtual cKXInterface* Slot22() { return nullptr; }
    virtual cKXInterface* Slot23() { return nullptr; }
    virtual cKXInterface* Slot24() { return nullptr; }
    virtual cKXInterface* Slot25() { return nullptr; }
    virtual cKXInterface* Slot26() { return nullptr; }
    virtual cKXInterface* Slot27() { return nullptr; }
    virtual cKXInterface* Slot28() { return nullptr; }
    virtual cORBGameStateInterface* Slot29() { return nullptr; }
    virtual cKXInterface* Slot30() { return nullptr; }
    virtual cKXInterface* Slot31() { return nullptr; }
    virtual cKXInterface* Slot32() { return nullptr; }
    virtual cKXInterface* Slot33() { return nullptr; }
    virtual cKXInterface* Slot34() { return nullptr; }
    virtual cKXInterface* Slot35() { return nullptr; }
    virtual cKXInterface* Slot36() { return nullptr; }
    virtual cORBGameStateInterface* Slot37() { return nullptr; }
    virtual cKXInterface* Slot38() { return nullptr; }

protected:
    ~cORBGameStateInterface() = default;
};

// Cached.
cKXResourceManagerInterface* GetResourceManager();
cKXCompositeMessageTarget* GetMessageTargetService();
// Asked of the framework on every call; borrowed.
cKXInterface* GetSpriteImageManager();
cKXBlendInterface* GetBlendUtil();
cKXPixelFormatHelperInterface* GetPixelFormatHelper();
// Cached; null in this program.
cKXInterface* GetGameModuleService();
// Asked of the application once (again after the framework is gone), on
// the first call; null in this program.
cORBGameStateInterface* GetGameStateService();

// What the game's state answers, passed on; null (or false) without it.
// The value is slot 29 of the game's state, its item slot 37 of the value.
cORBGameStateInterface* GetGameStateValue();
bool HasGameStateValue();
cKXInterface* GetGameStateSlot6();
bool HasGameStateSlot6();
cKXInterface* GetGameStateSlot13();
cKXInterface* GetGameStateSlot16();
cKXInterface* GetGameStateSlot17();
cKXInterface* GetGameStateSlot18();
cKXInterface* GetGameStateSlot23();
cKXInterface* GetGameStateSlot24();
cKXInterface* GetGameStateSlot25();
cORBGameStateInterface* GetGameStateItem();
bool HasGameStateItem();
cKXInterface* GetGameStateItemSlot33();
cORBGameStateInterface* GetGameStateItemSlot37();
cKXInterface* GetGameStateItemSlot38();

// The directory manager's folders; without a directory manager (or a
// folder) the string keeps what it held.
void GetModuleFolder(cWQStringInterface& out);
void GetDataFolder(cWQStringInterface& out);
// GetDataFolder, then "Res\", "PlugIn\" or "Sys\".
void AppendResFolder(cWQStringInterface& out);
void AppendPlugInFolder(cWQStringInterface& out);
void AppendSysFolder(cWQStringInterface& out);
