#pragma once
// The editor's colour file: the construct view's guide and highlight colours
// (section "Colors") and the colours of the block renderer's directional
// lights (section "Lights"). Process-wide; LoadColourSettings resets every
// setting to its default and then applies the file.

#include <cstdint>

class cWQString;

// Colour settings, 32-bit ARGB, in the order the file's keys are read.
enum class ColourSetting : uint32_t {
    ConstructSelectedBlock,
    ConstructRegBlock,
    ConstructLeftPlane,
    ConstructRightPlane,
    ConstructFlatPlane,
    ConstructLeftPlaneHandle,
    ConstructRightPlaneHandle,
    ConstructFlatPlaneHandle,
    ConstructLeftPlaneHandleActive,
    ConstructRightPlaneHandleActive,
    ConstructFlatPlaneHandleActive,
    ConstructFrameLineLeft,
    ConstructFrameLineRight,
    ConstructFrameLineBottom,
    ConstructFaceOutline,
    ConstructLeftGrid,
    ConstructRightGrid,
    ConstructBottomGrid,
    ConstructIsoGrid,
    ConstructLeftShadowOutline,
    ConstructRightShadowOutline,
    ConstructBottomShadowOutline,
    ConstructShadow,
    ConstructIsoVolumeEdge,
    BackgroundFill,
    SelectedHighlight,
    ErasableHighlight,
    PropsBackground,
    PaletteBackground,
};
inline constexpr uint32_t kColourSettingCount = 29;

// The light sets of the renderer, by view mode: 0 construct, 1..3 texture,
// 4 preview.
enum class LightSet : uint32_t { Construct, Texture, Preview };
inline constexpr uint32_t kLightSetCount = 3;
// The lights of one set: North, West, South, East, from above, from below.
inline constexpr uint32_t kLightsPerSet = 6;

struct LightColour {
    float red = 0;
    float green = 0;
    float blue = 0;
    bool operator==(const LightColour&) const = default;
};

uint32_t GetColourSetting(ColourSetting which);
void SetColourSetting(ColourSetting which, uint32_t argb);
// BackgroundFill packed into the display's 16-bit layout.
uint16_t GetBackgroundPixel();
// Light `light` (0..5) of a set.
LightColour GetLightColour(LightSet set, uint32_t light);
void SetLightColour(LightSet set, uint32_t light, const LightColour& colour);
// Returns every light to its colour before the first load (and every colour
// setting to 0); for tests and a fresh process state.
void ResetColourSettingsToInitial();

// Keeps every colour, light and the background pixel for its scope and
// puts them back at its end: a colour file read for one piece of work
// leaves the process's settings as they were.
class cKeptColourSettings {
public:
    cKeptColourSettings();
    ~cKeptColourSettings();
    cKeptColourSettings(const cKeptColourSettings&) = delete;
    cKeptColourSettings& operator=(const cKeptColourSettings&) = delete;

private:
    uint32_t mColours[kColourSettingCount];
    uint16_t mBackgroundPixel;
    LightColour mLights[kLightSetCount][kLightsPerSet];
};

// "%d,%d,%d,%d" alpha, red, green, blue; missing numbers count as 0. The
// fields are ORed unmasked, as the editor does.
void ParseColourARGB(const char* value, uint32_t& out);
// "%d,%d,%d" red, green, blue, each times 1/255.
void ParseLightRGB(const char* value, float& red, float& green, float& blue);

// Reads "Res\DV\DVXConfig.INI" under the data folder, with the display's
// pixel format for the background pixel.
void LoadColourSettings();
// The same with the file and the display's pixel format code given.
void LoadColourSettingsFrom(const cWQString& iniPath, uint32_t displayFormatCode);
