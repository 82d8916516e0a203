#pragma once
// cWQKeyboardState: which keys are down, as told by the code that translates
// the key messages. The window manager owns one and lends it to its windows.

#include <cstdint>
#include <vector>

// Modifier bits of GetModifiers.
inline constexpr uint32_t kWQModifierShift = 1;
inline constexpr uint32_t kWQModifierControl = 2;
inline constexpr uint32_t kWQModifierAlt = 4;

class cWQKeyboardState {
public:
    cWQKeyboardState();

    virtual void ResetKeys();
    // The key is down and exactly these modifiers are down.
    virtual bool IsComboDown(uint32_t key, uint32_t modifiers) const;
    virtual bool IsKeyDown(uint32_t key) const;
    // The physical state now, whatever the messages said.
    virtual bool IsKeyDownAsync(uint32_t key) const;
    virtual bool IsModifier(uint32_t key) const;
    virtual uint32_t GetModifiers() const;
    // Caps lock and the like.
    virtual bool IsToggled(uint32_t key) const;
    // Codes above 255 are not keys: ignored, and never down.
    virtual void SetKeyDown(uint32_t key);
    virtual void SetKeyUp(uint32_t key);
    virtual ~cWQKeyboardState() = default;

    // Keys in the order they went down.
    const std::vector<uint32_t>& GetKeysDown() const { return mKeysDown; }

private:
    std::vector<uint32_t> mKeysDown;
    uint8_t mDown[256];
};

// The physical state of a key, without a keyboard-state object.
bool KXIsKeyDownAsync(uint32_t key);
