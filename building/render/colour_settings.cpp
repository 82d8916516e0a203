/*
 * Keeps one process-wide block of editor colours, light colours and a packed 16-bit background
 * pixel, and fills it from an INI file laid over built-in defaults. A load writes the defaults,
 * then the values found in the file, and last derives the background pixel from the resulting
 * BackgroundFill. The getters, setters and the scoped keeper all work on that same block, which
 * exists from its first use with initial lights and zero colours. Text values pass through a small
 * integer scanner that stops quietly at the first malformed field.
 */
#include "building/render/colour_settings.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <iterator>

#include "foundation/com/dir_manager.h"
#include "foundation/files/ini_file.h"
#include "foundation/com/service_accessors.h"
#include "foundation/text/string_object.h"
#include "graphics/display/display_system.h"
#include "graphics/buffers/pixel_format.h"

namespace {

struct ColourKey {
    const char* key;
    uint32_t defaultArgb;
};

// In the order of ColourSetting; PaletteBackground keeps its value on reset.
constexpr ColourKey kColourKeys[kColourSettingCount] = {
    {"ConstructSelectedBlock", 0x80EBEBA5},
    {"ConstructRegBlock", 0x80A5AEEB},
    {"ConstructLeftPlane", 0x80D5EBFD},
    {"ConstructRightPlane", 0x80D5EBFD},
    {"ConstructFlatPlane", 0x80D5EBFD},
    {"ConstructLeftPlaneHandle", 0x80D5EBFD},
    {"ConstructRightPlaneHandle", 0x80D5EBFD},
    {"ConstructFlatPlaneHandle", 0x80D5EBFD},
    {"ConstructLeftPlaneHandleActive", 0x80D5EBFD},
    {"ConstructRightPlaneHandleActive", 0x80D5EBFD},
    {"ConstructFlatPlaneHandleActive", 0x80D5EBFD},
    {"ConstructFrameLineLeft", 0xFF6257AA},
    {"ConstructFrameLineRight", 0xFFA87276},
    {"ConstructFrameLineBottom", 0xFF3CA03F},
    {"ConstructFaceOutline", 0xFFEBEBA5},
    {"ConstructLeftGrid", 0xFFBFBFBF},
    {"ConstructRightGrid", 0xFFBFBFBF},
    {"ConstructBottomGrid", 0xFFBFBFBF},
    {"ConstructIsoGrid", 0xFFBFBFBF},
    {"ConstructLeftShadowOutline", 0xFFAE322A},
    {"ConstructRightShadowOutline", 0xFF3A32A2},
    {"ConstructBottomShadowOutline", 0xFF007400},
    {"ConstructShadow", 0xFF969696},
    {"ConstructIsoVolumeEdge", 0xFF878787},
    {"BackgroundFill", 0xFFDED6E8},
    {"SelectedHighlight", 0xFFFFFFFF},
    {"ErasableHighlight", 0xFFFF0F0F},
    {"PropsBackground", 0xFF040408},
    {"PaletteBackground", 0x00000000},
};
// The default loop of a load skips this index, so its table default is not applied; a key in the
// file can still set the colour.
constexpr uint32_t kPaletteBackground = static_cast<uint32_t>(ColourSetting::PaletteBackground);

struct Rgb255 {
    int r, g, b;
};
constexpr LightColour Light255(Rgb255 c)
{
    // The same reciprocal as in ParseLightRGB, so a default and the same number in the file give
    // equal floats; 127 becomes about 0.498.
    constexpr float kScale = 1.0f / 255.0f;
    return {c.r * kScale, c.g * kScale, c.b * kScale};
}

// The keys of one set, North, West, South, East, Top (the Top key serves
// the lights from above and from below).
constexpr const char* kLightKeys[kLightSetCount][5] = {
    {"ConstructNorth", "ConstructWest", "ConstructSouth", "ConstructEast", "ConstructTop"},
    {"TextureNorth", "TextureWest", "TextureSouth", "TextureEast", "TextureTop"},
    {"PreviewNorth", "PreviewWest", "PreviewSouth", "PreviewEast", "PreviewTop"},
};

constexpr Rgb255 kConstructDefaults[5] = {{144, 144, 144}, {80, 80, 80}, {144, 144, 144}, {80, 80, 80}, {127, 127, 127}};
// Shared by the texture and preview sets on a load.
constexpr Rgb255 kWarmCoolDefaults[5] = {{255, 240, 215}, {224, 246, 255}, {224, 246, 255}, {255, 240, 215}, {127, 127, 127}};
// Colours before the file has been read.
constexpr Rgb255 kConstructInitial[5] = {{144, 144, 144}, {80, 80, 80}, {144, 144, 144}, {80, 80, 80}, {115, 115, 115}};
constexpr Rgb255 kPreviewInitial[5] = {{255, 249, 232}, {98, 98, 133}, {98, 98, 133}, {255, 249, 232}, {127, 127, 127}};

struct Settings {
    uint32_t colours[kColourSettingCount] = {};
    uint16_t backgroundPixel = 0;
    LightColour lights[kLightSetCount][kLightsPerSet];
};

void FillSet(LightColour (&set)[kLightsPerSet], const Rgb255 (&values)[5])
{
    for (uint32_t i = 0; i < 5; ++i)
        set[i] = Light255(values[i]);
    // Five values fill six lights: the light from below repeats the one from above.
    set[5] = set[4];
}

void SetInitialLights(Settings& s)
{
    FillSet(s.lights[0], kConstructInitial);
    // Until a load, the texture set shows the construct colours, not its own warm and cool
    // defaults.
    FillSet(s.lights[1], kConstructInitial);
    FillSet(s.lights[2], kPreviewInitial);
}

Settings& TheSettings()
{
    // Built on the first call, so code that runs during static initialisation can use the settings
    // too.
    static Settings settings = [] {
        Settings s;
        SetInitialLights(s);
        return s;
    }();
    return settings;
}

// One "%d" of sscanf: leading white space, a sign, digits. Saturates where
// the runtime's conversion would be undefined. False when no digit follows.
bool ScanInt(const char*& p, int& out)
{
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    // The sign and digits are read through a second pointer, so on failure p stays before the
    // sign, with only white space skipped.
    const char* q = p;
    bool negative = false;
    if (*q == '+' || *q == '-')
        negative = *q++ == '-';
    if (!std::isdigit(static_cast<unsigned char>(*q)))
        return false;
    int64_t v = 0;
    // Digits beyond the limit are still consumed but no longer added, so v cannot overflow 64
    // bits. For "99999999999" v stops at 9999999999, the last digit is passed over, and the result
    // is INT_MAX.
    for (; std::isdigit(static_cast<unsigned char>(*q)); ++q)
        if (v <= INT_MAX)
            v = v * 10 + (*q - '0');
    if (negative)
        v = -v;
    out = v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
    p = q;
    return true;
}

// Reads up to `count` comma-separated numbers; the rest stay 0.
void ScanInts(const char* text, int* values, int count)
{
    for (int i = 0; i < count; ++i)
        values[i] = 0;
    const char* p = text != nullptr ? text : "";
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            // The comma must follow the digits directly, while white space after it is skipped:
            // "255, 16 ,8" gives 255, 16 and then zeros.
            if (*p != ',')
                return;
            ++p;
        }
        if (!ScanInt(p, values[i]))
            return;
    }
}

}  // namespace

uint32_t GetColourSetting(ColourSetting which) { return TheSettings().colours[static_cast<uint32_t>(which)]; }
// Setting BackgroundFill here leaves the packed background pixel as it is; only a load derives it
// again.
void SetColourSetting(ColourSetting which, uint32_t argb) { TheSettings().colours[static_cast<uint32_t>(which)] = argb; }
uint16_t GetBackgroundPixel() { return TheSettings().backgroundPixel; }

LightColour GetLightColour(LightSet set, uint32_t light)
{
    // A light index out of range reads as black; the set is not checked and must be an enumerator.
    return light < kLightsPerSet ? TheSettings().lights[static_cast<uint32_t>(set)][light] : LightColour{};
}

void SetLightColour(LightSet set, uint32_t light, const LightColour& colour)
{
    if (light < kLightsPerSet)
        TheSettings().lights[static_cast<uint32_t>(set)][light] = colour;
}

void ResetColourSettingsToInitial()
{
    Settings& s = TheSettings();
    // Clears PaletteBackground as well, unlike a load, and leaves the lights black until the next
    // call fills them.
    s = Settings{};
    SetInitialLights(s);
}

cKeptColourSettings::cKeptColourSettings()
{
    const Settings& s = TheSettings();
    std::copy(std::begin(s.colours), std::end(s.colours), mColours);
    mBackgroundPixel = s.backgroundPixel;
    for (uint32_t set = 0; set < kLightSetCount; ++set)
        std::copy(std::begin(s.lights[set]), std::end(s.lights[set]), mLights[set]);
}

// Also undoes setter calls made within the scope. Nested keepers unwind innermost first, so the
// outermost snapshot wins.
cKeptColourSettings::~cKeptColourSettings()
{
    Settings& s = TheSettings();
    std::copy(std::begin(mColours), std::end(mColours), s.colours);
    s.backgroundPixel = mBackgroundPixel;
    for (uint32_t set = 0; set < kLightSetCount; ++set)
        std::copy(std::begin(mLights[set]), std::end(mLights[set]), s.lights[set]);
}

void ParseColourARGB(const char* value, uint32_t& out)
{
    int v[4];
    ScanInts(value, v, 4);
    // The casts come before the shifts so that negative or large numbers shift as unsigned.
    // "128,235,235,165" gives 0x80EBEBA5, while "0,0,0,256" carries into green and gives
    // 0x00000100.
    out = static_cast<uint32_t>(v[0]) << 24 | static_cast<uint32_t>(v[1]) << 16 | static_cast<uint32_t>(v[2]) << 8 |
          static_cast<uint32_t>(v[3]);
}

void ParseLightRGB(const char* value, float& red, float& green, float& blue)
{
    constexpr float kScale = 1.0f / 255.0f;
    int v[3];
    ScanInts(value, v, 3);
    // Nothing is clamped: 510 gives about 2.0, and a negative number stays negative.
    red = static_cast<float>(v[0]) * kScale;
    green = static_cast<float>(v[1]) * kScale;
    blue = static_cast<float>(v[2]) * kScale;
}

void LoadColourSettingsFrom(const cWQString& iniPath, uint32_t displayFormatCode)
{
    Settings& s = TheSettings();
    // Defaults go in first, because a key that the file lacks leaves its setting untouched below.
    for (uint32_t i = 0; i < kColourSettingCount; ++i)
        if (i != kPaletteBackground)
            s.colours[i] = kColourKeys[i].defaultArgb;
    FillSet(s.lights[0], kConstructDefaults);
    FillSet(s.lights[1], kWarmCoolDefaults);
    FillSet(s.lights[2], kWarmCoolDefaults);

    cWQIniFile ini(iniPath);
    cWQString value;
    // A key that is found replaces the whole colour: text without a number writes 0, not the
    // default.
    for (uint32_t i = 0; i < kColourSettingCount; ++i)
        if (ini.GetString("Colors", kColourKeys[i].key, value))
            ParseColourARGB(value.CStr(), s.colours[i]);
    for (uint32_t set = 0; set < kLightSetCount; ++set)
        for (uint32_t light = 0; light < 5; ++light) {
            if (!ini.GetString("Lights", kLightKeys[set][light], value))
                continue;
            LightColour& c = s.lights[set][light];
            ParseLightRGB(value.CStr(), c.red, c.green, c.blue);
            // The file has no key for the light from below, so it follows the Top key.
            if (light == 4)
                s.lights[set][5] = c;
        }

    // Must come after the file's colours are applied, or the pixel would show the default fill.
    // Alpha is dropped.
    const uint32_t fill = s.colours[static_cast<uint32_t>(ColourSetting::BackgroundFill)];
    const uint32_t r = (fill >> 16) & 0xFF, g = (fill >> 8) & 0xFF, b = fill & 0xFF;
    switch (displayFormatCode) {
    case kKXPixelFormatDisplay16:
    case kKXPixelFormat565:
        // Keeps the top 5, 6 and 5 bits: the default fill 0xFFDED6E8 packs to 0xDEBD.
        s.backgroundPixel = static_cast<uint16_t>((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3);
        break;
    case kKXPixelFormat555:
    case kKXPixelFormat1555:
        // Five bits a channel with the top bit left 0, also for 1555: the default fill packs to
        // 0x6F5D.
        s.backgroundPixel = static_cast<uint16_t>((r & 0xF8) << 7 | (g & 0xF8) << 2 | b >> 3);
        break;
    default:
        // Not a 16-bit display: conversions refuse it, the pixel is unused.
        s.backgroundPixel = 0;
        break;
    }
    ini.Close();
}

void LoadColourSettings()
{
    std::string path;
    if (cWQDirManagerInterface* dirs = KXGetDirectoryManager())
        if (const char* data = dirs->GetDataDirectory())
            path = data;
    // Appended without adding a separator, so the data directory must end in one. With no
    // directory the path is relative to the current one.
    path += "Res\\DV\\DVXConfig.INI";
    uint32_t code = 0;
    if (cKXDisplayInterface* display = KXGetDisplaySystem()) {
        cKXPixelFormat format;
        code = display->GetPixelFormat(&format)->code;
    }
    LoadColourSettingsFrom(cWQString(path), code);
}
