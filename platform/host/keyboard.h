#pragma once
// The keyboard as the operating system sees it: one process-wide table of
// the 256 virtual keys, each with a down bit and a toggle bit. The platform's
// input updates it as key events arrive; tests set it directly. A key
// message keeps the table as it stood when the message was posted, and
// GetKeyState answers from it once the message is taken from the queue.

#include <cstdint>

namespace plat {

// Bits of the key-state words.
inline constexpr uint16_t kKeyStateDown = 0x8000;
inline constexpr uint16_t kKeyStateToggled = 0x0001;

inline constexpr uint32_t kVkShift = 0x10;
inline constexpr uint32_t kVkControl = 0x11;
inline constexpr uint32_t kVkMenu = 0x12;  // alt
inline constexpr uint32_t kVkCapital = 0x14;  // caps lock
inline constexpr uint32_t kVkNumLock = 0x90;
inline constexpr uint32_t kVkScroll = 0x91;

// Reports a key going down or up. A press (up to down) flips the key's
// toggle bit; a repeated down while held does not. Codes above 255 are ignored.
void SetAsyncKeyState(uint32_t vk, bool down);
// Sets the toggle bit without a press (the state found at start-up).
void SetKeyToggle(uint32_t vk, bool toggled);
// All keys up and untoggled; GetKeyState reads the live table again.
void ResetKeyStates();

// kKeyStateDown when the key is physically down; 0 for codes above 255.
uint16_t GetAsyncKeyState(uint32_t vk);
// kKeyStateDown when down, plus kKeyStateToggled when toggled on: as they
// stood when the key message this thread took from the queue last was
// posted; the live table before the thread took one.
uint16_t GetKeyState(uint32_t vk);

// The whole table, as a key message keeps it.
struct KeyStates {
    uint8_t keys[256];
};
KeyStates GetKeyStates();
// What GetKeyState answers on this thread from now on; null: the live table.
void SetMessageKeyStates(const KeyStates* states);

}  // namespace plat
