/*
 * Tracks the keys that are down in two forms kept in step: a flag per key code and a list in press
 * order. SetKeyDown and SetKeyUp change both together, while IsKeyDown, GetModifiers and
 * IsComboDown read the flags alone. IsToggled and KXIsKeyDownAsync ask the platform instead.
 */
#include "foundation/runtime/keyboard_state.h"

#include <algorithm>
#include <cstring>

#include "platform/host/keyboard.h"

namespace {
constexpr uint32_t kKeyCount = 256;
}  // namespace

cWQKeyboardState::cWQKeyboardState()
{
    ResetKeys();
}

void cWQKeyboardState::ResetKeys()
{
    std::memset(mDown, 0, sizeof mDown);
    mKeysDown.clear();
}

bool cWQKeyboardState::IsComboDown(uint32_t key, uint32_t modifiers) const
{
    // The mask must match exactly: with Shift and Control down it is 1 | 2 = 3, so a request for
    // Control alone (2) fails.
    return IsKeyDown(key) && GetModifiers() == modifiers;
}

bool cWQKeyboardState::IsKeyDown(uint32_t key) const
{
    return key < kKeyCount && mDown[key] != 0;
}

bool cWQKeyboardState::IsKeyDownAsync(uint32_t key) const
{
    return KXIsKeyDownAsync(key);
}

bool cWQKeyboardState::IsModifier(uint32_t key) const
{
    return key == plat::kVkShift || key == plat::kVkControl || key == plat::kVkMenu;
}

uint32_t cWQKeyboardState::GetModifiers() const
{
    uint32_t mask = 0;
    if (IsKeyDown(plat::kVkShift))
        mask |= kWQModifierShift;
    if (IsKeyDown(plat::kVkControl))
        mask |= kWQModifierControl;
    if (IsKeyDown(plat::kVkMenu))
        mask |= kWQModifierAlt;
    return mask;
}

bool cWQKeyboardState::IsToggled(uint32_t key) const
{
    return (plat::GetKeyState(key) & plat::kKeyStateToggled) != 0;
}

void cWQKeyboardState::SetKeyDown(uint32_t key)
{
    // A repeated key-down for a held key stops here, so the list holds each key once.
    if (key >= kKeyCount || mDown[key] != 0)
        return;
    mDown[key] = 1;
    mKeysDown.push_back(key);
}

void cWQKeyboardState::SetKeyUp(uint32_t key)
{
    if (key >= kKeyCount || mDown[key] == 0)
        return;
    mDown[key] = 0;
    mKeysDown.erase(std::remove(mKeysDown.begin(), mKeysDown.end(), key), mKeysDown.end());
}

bool KXIsKeyDownAsync(uint32_t key)
{
    return (plat::GetAsyncKeyState(key) & plat::kKeyStateDown) != 0;
}
