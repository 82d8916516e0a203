/*
 * Checks how colours and lights are loaded from an INI file, which defaults stand in for missing
 * keys, and how single values are parsed. Load writes a text into a temporary folder and passes
 * its path and a pixel format to LoadColourSettingsFrom, which fills the settings that the getters
 * read and the 16-bit background pixel. These settings are shared state outside the fixture, so it
 * returns them to their initial values before and after each test. cKeptColourSettings saves and
 * restores them around a load.
 */
#include "building/render/colour_settings.h"

#include <gtest/gtest.h>

#include "foundation/text/string_object.h"
#include "graphics/buffers/pixel_format.h"
#include "tests/support/temp_folder.h"

namespace {

// Lights are mostly compared exactly, so the expected values are scaled by this factor; dividing
// by 255 can round the last bit differently.
constexpr float k255 = 1.0f / 255.0f;

LightColour Rgb(int r, int g, int b) { return {r * k255, g * k255, b * k255}; }

class ColourSettingsTest : public testing::Test {
protected:
    void SetUp() override { ResetColourSettingsToInitial(); }
    void TearDown() override { ResetColourSettingsToInitial(); }

    // Loads with the given file body ("" writes no file at all).
    void Load(const std::string& ini, uint32_t code = kKXPixelFormat565)
    {
        // An empty body skips just the write, so it doesn't remove a file that an earlier Load in
        // the same test wrote.
        mFolder.MakeFolder("Res/DV");
        if (!ini.empty())
            mFolder.Write("Res/DV/DVXConfig.INI", ini);
        LoadColourSettingsFrom(cWQString(mFolder.Windows("Res\\DV\\DVXConfig.INI")), code);
    }

    cTestTempFolder mFolder;
};

TEST_F(ColourSettingsTest, NoFileGivesEveryDefault)
{
    // Both are changed first to tell a reset from an untouched value: the load puts
    // ConstructShadow back to its default but leaves PaletteBackground as it is.
    SetColourSetting(ColourSetting::PaletteBackground, 0x12345678);
    SetColourSetting(ColourSetting::ConstructShadow, 1);
    Load("");
    const struct {
        ColourSetting which;
        uint32_t argb;
    } kDefaults[] = {
        {ColourSetting::ConstructSelectedBlock, 0x80EBEBA5},  {ColourSetting::ConstructRegBlock, 0x80A5AEEB},
        {ColourSetting::ConstructFlatPlaneHandleActive, 0x80D5EBFD},
        {ColourSetting::ConstructFrameLineLeft, 0xFF6257AA},  {ColourSetting::ConstructFrameLineRight, 0xFFA87276},
        {ColourSetting::ConstructFrameLineBottom, 0xFF3CA03F}, {ColourSetting::ConstructFaceOutline, 0xFFEBEBA5},
        {ColourSetting::ConstructIsoGrid, 0xFFBFBFBF},        {ColourSetting::ConstructLeftShadowOutline, 0xFFAE322A},
        {ColourSetting::ConstructRightShadowOutline, 0xFF3A32A2},
        {ColourSetting::ConstructBottomShadowOutline, 0xFF007400},
        {ColourSetting::ConstructShadow, 0xFF969696},         {ColourSetting::ConstructIsoVolumeEdge, 0xFF878787},
        {ColourSetting::BackgroundFill, 0xFFDED6E8},          {ColourSetting::SelectedHighlight, 0xFFFFFFFF},
        {ColourSetting::ErasableHighlight, 0xFFFF0F0F},       {ColourSetting::PropsBackground, 0xFF040408},
        // Not reset: keeps what it held.
        {ColourSetting::PaletteBackground, 0x12345678},
    };
    for (const auto& d : kDefaults)
        EXPECT_EQ(GetColourSetting(d.which), d.argb) << static_cast<int>(d.which);

    // Preview and Texture share their defaults, while Construct has its own four lights around.
    // The order is North, West, South, East, above, below.
    const LightColour warm = Rgb(255, 240, 215), cool = Rgb(224, 246, 255), mid = Rgb(127, 127, 127);
    const LightColour preview[6] = {warm, cool, cool, warm, mid, mid};
    const LightColour construct[6] = {Rgb(144, 144, 144), Rgb(80, 80, 80), Rgb(144, 144, 144),
                                      Rgb(80, 80, 80),    mid,              mid};
    for (uint32_t i = 0; i < kLightsPerSet; ++i) {
        EXPECT_EQ(GetLightColour(LightSet::Preview, i), preview[i]) << i;
        EXPECT_EQ(GetLightColour(LightSet::Texture, i), preview[i]) << i;
        EXPECT_EQ(GetLightColour(LightSet::Construct, i), construct[i]) << i;
    }
}

// The initial state isn't the same as the defaults of a load: the Construct lights above and below
// are 115 here and 127 after a load, and BackgroundFill is 0 until a load sets it.
TEST_F(ColourSettingsTest, InitialLightsBeforeTheFirstLoad)
{
    EXPECT_EQ(GetLightColour(LightSet::Construct, 4), Rgb(115, 115, 115));
    EXPECT_EQ(GetLightColour(LightSet::Texture, 5), Rgb(115, 115, 115));
    EXPECT_EQ(GetLightColour(LightSet::Preview, 0), Rgb(255, 249, 232));
    EXPECT_EQ(GetLightColour(LightSet::Preview, 1), Rgb(98, 98, 133));
    EXPECT_EQ(GetColourSetting(ColourSetting::BackgroundFill), 0u);
}

TEST_F(ColourSettingsTest, FileValuesOverrideAndRemovedKeysReturnToDefault)
{
    // Key names match without regard to case, and spaces around the equals sign are ignored.
    // Colours are alpha, red, green, blue; lights are red, green, blue.
    Load("[Colors]\r\nconstructshadow = 255,0,0,0\r\nPaletteBackground=1,2,3,4\r\n"
         "[Lights]\r\nPreviewTop = 255,255,255\r\nConstructWest=128,128\r\n");
    EXPECT_EQ(GetColourSetting(ColourSetting::ConstructShadow), 0xFF000000u);
    EXPECT_EQ(GetColourSetting(ColourSetting::PaletteBackground), 0x01020304u);
    // PreviewTop sets entries 4 and 5 together, the lights above and below.
    EXPECT_EQ(GetLightColour(LightSet::Preview, 4), Rgb(255, 255, 255));
    EXPECT_EQ(GetLightColour(LightSet::Preview, 5), Rgb(255, 255, 255));
    EXPECT_FLOAT_EQ(GetLightColour(LightSet::Preview, 4).red, 1.0f);
    // The missing third number counts as 0.
    EXPECT_EQ(GetLightColour(LightSet::Construct, 1), Rgb(128, 128, 0));
    EXPECT_EQ(GetLightColour(LightSet::Texture, 4), Rgb(127, 127, 127));

    // The earlier keys are gone from this file. ConstructShadow and the Preview lights fall back
    // to their defaults, while PaletteBackground, which a load doesn't reset, keeps the value from
    // the first file.
    Load("[Colors]\r\nConstructIsoGrid=255,1,1,1\r\n");
    EXPECT_EQ(GetColourSetting(ColourSetting::ConstructShadow), 0xFF969696u);
    EXPECT_EQ(GetColourSetting(ColourSetting::ConstructIsoGrid), 0xFF010101u);
    EXPECT_EQ(GetColourSetting(ColourSetting::PaletteBackground), 0x01020304u);
    EXPECT_EQ(GetLightColour(LightSet::Preview, 5), Rgb(127, 127, 127));
}

// The default BackgroundFill 0xFFDED6E8 has red 222, green 214 and blue 232. Five bits keep 222 /
// 8 = 27 and 232 / 8 = 29; green keeps 214 / 4 = 53 in six bits or 214 / 8 = 26 in five. The 1555
// layout leaves its top bit clear.
TEST_F(ColourSettingsTest, BackgroundPixelFollowsTheDisplayLayout)
{
    const struct {
        uint32_t code;
        uint16_t pixel;
    } kCases[] = {
        {kKXPixelFormat565, 27 << 11 | 53 << 5 | 29},
        {kKXPixelFormatDisplay16, 27 << 11 | 53 << 5 | 29},
        {kKXPixelFormat555, 27 << 10 | 26 << 5 | 29},
        {kKXPixelFormat1555, 27 << 10 | 26 << 5 | 29},
    };
    for (const auto& c : kCases) {
        Load("", c.code);
        EXPECT_EQ(GetBackgroundPixel(), c.pixel) << c.code;
    }
}

TEST_F(ColourSettingsTest, KeptSettingsComeBackAfterALoad)
{
    Load("[Colors]\r\nBackgroundFill=255,8,16,24\r\n");
    SetColourSetting(ColourSetting::ConstructShadow, 0x01020304);
    const uint16_t before = GetBackgroundPixel();
    {
        // Copies the settings when constructed and puts them back at the closing brace, so the
        // block decides how long the second load lasts.
        const cKeptColourSettings kept;
        Load("[Colors]\r\nBackgroundFill=255,200,100,50\r\n[Lights]\r\nPreviewSouth=10,20,30\r\n");
        EXPECT_NE(GetBackgroundPixel(), before);
        EXPECT_EQ(GetLightColour(LightSet::Preview, 2), Rgb(10, 20, 30));
        EXPECT_EQ(GetColourSetting(ColourSetting::ConstructShadow), 0xFF969696u);
        SetColourSetting(ColourSetting::PaletteBackground, 7);
    }
    EXPECT_EQ(GetBackgroundPixel(), before);
    EXPECT_EQ(GetColourSetting(ColourSetting::BackgroundFill), 0xFF081018u);
    // PaletteBackground goes from 7 back to 0 as well, although a load wouldn't have reset it.
    EXPECT_EQ(GetColourSetting(ColourSetting::PaletteBackground), 0u);
    EXPECT_EQ(GetLightColour(LightSet::Preview, 2), Rgb(224, 246, 255));
    EXPECT_EQ(GetColourSetting(ColourSetting::ConstructShadow), 0x01020304u);
}

TEST(ColourValueParsing, ValuesAsTheRuntimeScansThem)
{
    // The scan ends at the first character that fits neither a number nor the comma, and fields it
    // doesn't reach are 0: in 1;2,3,4 just the alpha of 1 is read.
    const struct {
        const char* text;
        uint32_t argb;
    } kColours[] = {
        {"255,0,0,0", 0xFF000000},  {"1,2,3,4", 0x01020304}, {"1,2", 0x01020000},
        {"", 0},                    {"abc", 0},              {"1, 2, 3, 4", 0x01020304},
        {"1;2,3,4", 0x01000000},    {"0,256,0,0", 0x01000000},  // unmasked: 256 reaches alpha
        {"0,0,0,99999999999", 0x7FFFFFFF},                     // saturates instead of overflowing
    };
    for (const auto& c : kColours) {
        // The marker shows that the parser writes its result even when the text is empty or holds
        // no number.
        uint32_t out = 0xDEADBEEF;
        ParseColourARGB(c.text, out);
        EXPECT_EQ(out, c.argb) << c.text;
    }
    float r = -1, g = -1, b = -1;
    ParseLightRGB("128,128", r, g, b);
    EXPECT_EQ(r, 128 * k255);
    EXPECT_EQ(g, 128 * k255);
    EXPECT_EQ(b, 0.0f);
    // Light values aren't limited to 0 to 1, so -255 gives -1. The x can't be read as a number and
    // leaves blue at 0.
    ParseLightRGB("255,-255,x", r, g, b);
    EXPECT_FLOAT_EQ(r, 1.0f);
    EXPECT_FLOAT_EQ(g, -1.0f);
    EXPECT_EQ(b, 0.0f);
}

}  // namespace
