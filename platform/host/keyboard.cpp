/*
 * Holds a down bit and a toggle bit for each of 256 key codes. GetKeyStates copies the live table,
 * and SetMessageKeyStates makes such a copy the calling thread's own view. GetKeyState then
 * answers from that view if there is one, while GetAsyncKeyState reads the live table.
 */
#include "platform/host/keyboard.h"

#include <atomic>

namespace plat {
namespace {

constexpr uint8_t kDown = 0x1;
constexpr uint8_t kToggled = 0x2;

// Written by the input thread, read by any thread.
std::atomic<uint8_t> gKeys[256];

// The table kept with the key message this thread took last.
thread_local bool tHaveMessageKeys = false;
thread_local KeyStates tMessageKeys;

}  // namespace

// The toggle flips only when an up key goes down, so repeated presses without a release change
// nothing. From 0, press gives 3, release 2, press 1, release 0.
void SetAsyncKeyState(uint32_t vk, bool down)
{
    if (vk > 0xFF)
        return;
    std::atomic<uint8_t>& key = gKeys[vk];
    uint8_t old = key.load(std::memory_order_relaxed);
    uint8_t next;
    // A failed exchange reloads old, so next is worked out again and a concurrent SetKeyToggle is
    // not overwritten.
    do {
        if (down)
            next = (old & kDown) != 0 ? old : static_cast<uint8_t>((old ^ kToggled) | kDown);
        else
            next = static_cast<uint8_t>(old & ~kDown);
    } while (!key.compare_exchange_weak(old, next, std::memory_order_relaxed));
}

void SetKeyToggle(uint32_t vk, bool toggled)
{
    if (vk > 0xFF)
        return;
    if (toggled)
        gKeys[vk].fetch_or(kToggled, std::memory_order_relaxed);
    else
        gKeys[vk].fetch_and(static_cast<uint8_t>(~kToggled), std::memory_order_relaxed);
}

void ResetKeyStates()
{
    for (std::atomic<uint8_t>& key : gKeys)
        key.store(0, std::memory_order_relaxed);
    // Drops the message view of the calling thread only, as it is thread-local.
    SetMessageKeyStates(nullptr);
}

KeyStates GetKeyStates()
{
    KeyStates states;
    for (uint32_t vk = 0; vk < 256; ++vk)
        states.keys[vk] = gKeys[vk].load(std::memory_order_relaxed);
    return states;
}

void SetMessageKeyStates(const KeyStates* states)
{
    // Null returns this thread to the live table.
    tHaveMessageKeys = states != nullptr;
    if (states != nullptr)
        tMessageKeys = *states;
}

uint16_t GetAsyncKeyState(uint32_t vk)
{
    if (vk > 0xFF)
        return 0;
    return (gKeys[vk].load(std::memory_order_relaxed) & kDown) != 0 ? kKeyStateDown : 0;
}

uint16_t GetKeyState(uint32_t vk)
{
    if (vk > 0xFF)
        return 0;
    const uint8_t key = tHaveMessageKeys ? tMessageKeys.keys[vk] : gKeys[vk].load(std::memory_order_relaxed);
    return static_cast<uint16_t>(((key & kDown) != 0 ? kKeyStateDown : 0) | ((key & kToggled) != 0 ? kKeyStateToggled : 0));
}

}  // namespace plat
