#pragma once
// What the SDL host offers besides the window calls (platform/host
// internal; built only with SDL).

#include <cstdint>
#include <vector>

namespace plat::host {

// The virtual-key code (the Windows numbers key maps store) of an SDL key:
// letters and digits by the key's symbol, the rest by its position. 0 for
// a key without one.
uint32_t VirtualKeyFromSdl(int32_t scancode, int32_t keycode);

// The control character a key gives besides its key message (Return 13,
// Backspace 8, Tab 9, Escape 27, Ctrl with a letter 1 to 26); 0 for none.
uint32_t ControlCharacterFromSdl(int32_t keycode, uint16_t modifiers);

// Asks the next upload of the window to keep a copy of what SDL drew
// (0xAARRGGBB rows, read back from the renderer before it is shown).
void RequestWindowSnapshot(uintptr_t window);
// The copy, when one was taken since the request.
bool GetWindowSnapshot(uintptr_t window, std::vector<uint32_t>& pixels, int& width, int& height);

}  // namespace plat::host
