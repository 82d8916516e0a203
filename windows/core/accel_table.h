#pragma once
// cKXAccelTable: key combinations bound to framework messages. A window holds
// at most one; its dispatcher hands every key message its own handler left
// unhandled to HandleKeyMessage, which sends the bound message through the
// message server at once.
//
// A combination is (virtual-key code << 16) | modifier word, the modifier
// word as key messages carry it (1 Shift, 2 Control, 4 Alt, 0x40000000 on
// repeats and key-ups), matched exactly.

#include <cstddef>
#include <cstdint>
#include <map>

#include "foundation/com/interface.h"
#include "foundation/runtime/message.h"

class cKXKeyMap;
class cKXMessageServerInterface;

inline constexpr KXCLSID kKXCLSIDAccelTable{0x42E967BE};
inline constexpr KXIID kKXIIDAccelTable{0xE2C1B3C4};  // cKXAccelTable*

// The message AddCommand binds: param1 the command id.
inline constexpr uint32_t kKXMsgCommand = 0x22CCA9D3;
// Replaces the bound message's type when a key-up matches.
inline constexpr uint32_t kKXMsgAccelKeyUp = 0xE3165A89;

// The key-map resource that fills the construct view's table.
inline constexpr uint32_t kKXAccelKeyMapGroup = 0xA2E3D56D;
inline constexpr uint32_t kKXAccelKeyMapInstance = 0xB1;

constexpr uint32_t KXAccelKey(uint32_t virtualKey, uint32_t modifiers)
{
    return (virtualKey << 16) | modifiers;
}

class cKXAccelTable : public cKXInterface {
public:
    cKXAccelTable() = default;
    cKXAccelTable(const cKXAccelTable&) = delete;
    cKXAccelTable& operator=(const cKXAccelTable&) = delete;

    // 1 and kKXIIDAccelTable give the table.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    // The last reference deletes the table.
    uint32_t Release() override;
    // Once only: fetches the message server and adds every binding of the
    // map (its first line for a combination wins). False when loaded already.
    virtual bool LoadKeyMap(cKXKeyMap* keyMap);
    // Keeps the loaded state: a table is loaded at most once.
    virtual bool Unload();
    // False, the first binding kept, when the combination is bound already.
    virtual bool AddAccelerator(uint32_t modifiers, uint32_t virtualKey, const cKXMessage& message);
    // Binds {kKXMsgCommand, command, 0, 0}.
    virtual bool AddCommand(uint32_t modifiers, uint32_t virtualKey, uint32_t command);
    // key is the combined combination; false when it is not bound.
    virtual bool RemoveAccelerator(uint32_t key);
    // Key-down and key-up messages; true when a binding matched and its
    // message was sent.
    virtual bool HandleKeyMessage(const cKXMessage& message);
    virtual ~cKXAccelTable();

    bool IsLoaded() const { return mLoaded; }
    size_t GetCount() const { return mEntries.size(); }

private:
    bool mLoaded = false;
    uint32_t mRefCount = 0;
    std::map<uint32_t, cKXMessage> mEntries;
    cKXMessageServerInterface* mServer = nullptr;  // not counted: services outlive windows
};
