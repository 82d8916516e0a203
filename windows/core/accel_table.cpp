/*
 * Looks up key messages in a map of stored messages and sends what it finds to the message server.
 * Entries come from a key map, through a small sink class, or straight from callers, and both
 * routes end in AddAccelerator. HandleKeyMessage only reads the map. The reference count starts at
 * zero, so an owner must call AddRef before Release can delete the table.
 */
#include "windows/core/accel_table.h"

#include "foundation/runtime/message_server.h"
#include "foundation/com/service_accessors.h"
#include "resources/kinds/keymap_resource.h"

namespace {

constexpr uint32_t kVirtualKeyShift = 0x10;
constexpr uint32_t kVirtualKeyControl = 0x11;
constexpr uint32_t kVirtualKeyAlt = 0x12;

// The key map hands its bindings to a sink; this one passes them on to the
// table, so the table keeps a single interface.
class cTableSink : public cKXKeyBindingSink {
public:
    explicit cTableSink(cKXAccelTable* table) : mTable(table) {}
    bool AddBinding(uint32_t modifiers, uint32_t virtualKey, const uint32_t* values) override
    {
        // The key map must supply at least four words, and a combination bound already gives
        // false.
        return mTable->AddAccelerator(modifiers, virtualKey, {values[0], values[1], values[2], values[3]});
    }

private:
    cKXAccelTable* mTable;
};

}  // namespace

bool cKXAccelTable::QueryInterface(KXIID iid, void** out)
{
    if (out == nullptr || (iid != kKXIIDAccelTable && iid != kKXIIDUnknown))
        return false;
    *out = this;
    AddRef();
    return true;
}

uint32_t cKXAccelTable::AddRef()
{
    return ++mRefCount;
}

uint32_t cKXAccelTable::Release()
{
    if (mRefCount == 0)
        return 0;
    if (--mRefCount == 0) {
        delete this;
        return 0;
    }
    return mRefCount;
}

bool cKXAccelTable::LoadKeyMap(cKXKeyMap* keyMap)
{
    if (mLoaded)
        return false;
    mServer = KXGetMessageServer();
    // A null key map still marks the table loaded, so a later call with a real one is refused.
    if (keyMap != nullptr) {
        cTableSink sink(this);
        keyMap->Enumerate(&sink);
    }
    mLoaded = true;
    return true;
}

bool cKXAccelTable::Unload()
{
    return true;
}

bool cKXAccelTable::AddAccelerator(uint32_t modifiers, uint32_t virtualKey, const cKXMessage& message)
{
    // Stored messages are four 32-bit words.
    const cKXMessage stored{message.type, static_cast<uint32_t>(message.param1),
                            static_cast<uint32_t>(message.param2), static_cast<uint32_t>(message.param3)};
    // Control (2) with key 0x53 is stored under 0x530002. A repeat of it looks up 0x40530002 and
    // so needs a binding of its own.
    return mEntries.emplace(KXAccelKey(virtualKey, modifiers), stored).second;
}

bool cKXAccelTable::AddCommand(uint32_t modifiers, uint32_t virtualKey, uint32_t command)
{
    return AddAccelerator(modifiers, virtualKey, {kKXMsgCommand, command, 0, 0});
}

bool cKXAccelTable::RemoveAccelerator(uint32_t key)
{
    return mEntries.erase(key) != 0;
}

bool cKXAccelTable::HandleKeyMessage(const cKXMessage& message)
{
    if (message.type != kKXWinMsgKeyDown && message.type != kKXWinMsgKeyUp)
        return false;
    const uint32_t virtualKey = static_cast<uint32_t>(message.param1);
    // A modifier key pressed alone is left unhandled, even if a binding for it was stored.
    if (virtualKey == kVirtualKeyShift || virtualKey == kVirtualKeyControl || virtualKey == kVirtualKeyAlt)
        return false;
    // The whole modifier word takes part, the repeat bit too.
    const auto found = mEntries.find(KXAccelKey(virtualKey, static_cast<uint32_t>(message.param2)));
    if (found == mEntries.end())
        return false;
    // A table never loaded has no server yet; ask now rather than send to
    // nowhere.
    if (mServer == nullptr)
        mServer = KXGetMessageServer();
    if (mServer == nullptr)
        return false;
    // Work on a copy, so that the key-up type never reaches the stored entry.
    cKXMessage sent = found->second;
    if (message.type == kKXWinMsgKeyUp)
        sent.type = kKXMsgAccelKeyUp;
    mServer->SendMessage(sent);
    return true;
}

cKXAccelTable::~cKXAccelTable()
{
    if (mLoaded)
        Unload();
}
