#pragma once
// The construct editor's five building size presets and the one the
// new-building dialog shows selected, which each accepted choice updates.

#include <cstdint>

class cBlockModel;
class cKXDisplayInterface;

struct cSizePreset {
    uint32_t id;
    uint8_t gridSide;
    uint8_t heightLimit;
};

inline constexpr cSizePreset kSizePresets[5] = {
    {0x75C408C9, 8, 28}, {0x75C408CA, 16, 64}, {0x75C408CB, 24, 108}, {0x75C408CC, 32, 144}, {0x75C408CD, 40, 80},
};
inline constexpr uint32_t kDefaultSizePreset = 0x75C408CA;

// The preset the next new-building dialog shows; the second one at start.
uint32_t GetCurrentSizePreset();
void SetCurrentSizePreset(uint32_t id);

// The preset number (1 to 5) of an accepted choice, which becomes the
// current preset; a choice that is no preset gives number 1 and leaves the
// current preset alone.
uint32_t AcceptSizePresetChoice(uint32_t choice);

// A new model of preset number 1 to 5 with its base layer, one reference
// for the caller; null for another number or when it cannot be sized.
cBlockModel* MakePresetModel(uint32_t number, cKXDisplayInterface* display);
