/*
 * Checks the light colours cBlockRenderer works out for block faces, both in its tables and for
 * single normals. SetLightColour fills the light sets, SetViewAngle then builds the tables for one
 * mode and angle, and GetLightTableEntry reads them, so a test changes its lights before it sets
 * the angle. ComputeLightColour answers for one normal without a renderer object, and AddLight
 * combines a light with a face colour. The light sets and the azimuth outlive a renderer, so the
 * fixture puts them back before and after each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "building/render/block_renderer.h"
#include "building/render/colour_settings.h"

namespace {

// v must stay within 0 to 255, as a larger value would spill into the next channel.
uint32_t Grey(uint32_t v) { return 0xFF000000u | v << 16 | v << 8 | v; }
// The shift is 16 for red, 8 for green and 0 for blue. The result is signed so that a caller can
// subtract and take the absolute difference.
int Channel(uint32_t argb, int shift) { return static_cast<int>((argb >> shift) & 0xFF); }

class BlockLightingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetColourSettingsToInitial();
        cBlockRenderer::SetLightAzimuth(0);
    }
    void TearDown() override
    {
        ResetColourSettingsToInitial();
        cBlockRenderer::SetLightAzimuth(0);
    }
    static void SetGrey(LightSet set, uint32_t light, int v)
    {
        SetLightColour(set, light, {v / 255.0f, v / 255.0f, v / 255.0f});
    }
    // gtest builds a new fixture object for each test, so the tables start out unfilled.
    cBlockRenderer mRenderer;
};

TEST_F(BlockLightingTest, TablesAreZeroUntilTheFirstViewAngle)
{
    for (uint32_t t = 0; t < 8; ++t)
        for (uint32_t d = 0; d < 8; ++d) EXPECT_EQ(mRenderer.GetLightTableEntry(t, d), 0u);
}

TEST_F(BlockLightingTest, ConstructLightsAtAngleZero)
{
    // The lights before the colour file: 144, 80, 144, 80 around, 115 above and below.
    mRenderer.SetViewAngle(0, 0);
    for (uint32_t d = 0; d < 8; ++d) {
        // Tables 2 and 7 face straight up and table 5 straight down, so a single light reaches
        // each of them and d makes no difference.
        EXPECT_EQ(mRenderer.GetLightTableEntry(2, d), Grey(115)) << d;
        EXPECT_EQ(mRenderer.GetLightTableEntry(7, d), Grey(115)) << d;
        EXPECT_EQ(mRenderer.GetLightTableEntry(5, d), Grey(115)) << d;
        EXPECT_EQ(mRenderer.GetLightTableEntry(6, d), 0u) << d;  // bottoms are never drawn
    }
    // Entry 0 faces between North and West: 0.7071 (144 + 80) / 255.
    EXPECT_EQ(mRenderer.GetLightTableEntry(0, 0), Grey(158));
    // Entries 1 and 7 face West and North exactly; the stepped rotation may lose one.
    const int west = Channel(mRenderer.GetLightTableEntry(0, 1), 0);
    const int north = Channel(mRenderer.GetLightTableEntry(0, 7), 0);
    EXPECT_TRUE(west == 80 || west == 79) << west;
    EXPECT_TRUE(north == 144 || north == 143) << north;
}

// 127 is neutral because AddLight leaves a colour unchanged for it. Table 2 sees light 4 alone and
// table 5 light 5 alone, so the value has to survive the trip through floats without losing a
// step.
TEST_F(BlockLightingTest, ALightOf127GivesTheNeutral127)
{
    SetGrey(LightSet::Preview, 4, 127);
    SetGrey(LightSet::Preview, 5, 127);
    mRenderer.SetViewAngle(4, 0);
    EXPECT_EQ(mRenderer.GetLightTableEntry(2, 3), Grey(127));
    EXPECT_EQ(mRenderer.GetLightTableEntry(5, 3), Grey(127));
}

TEST_F(BlockLightingTest, SumsAboveOneAreLimited)
{
    for (uint32_t i = 0; i < kLightsPerSet; ++i) SetGrey(LightSet::Construct, i, 255);
    mRenderer.SetViewAngle(0, 0);
    // 45 degrees up between North and West: 0.5 + 0.5 + 0.7071 of full light.
    EXPECT_EQ(mRenderer.GetLightTableEntry(1, 0), Grey(255));
    // The normal from below sees only the light from below.
    EXPECT_EQ(cBlockRenderer::ComputeLightColour(0, 0, -1, 0), Grey(255));
    // A normal of length zero gets nothing from the lights, yet the result is still opaque black.
    EXPECT_EQ(cBlockRenderer::ComputeLightColour(0, 0, 0, 0), Grey(0));
}

// The tables against the normals and lights worked out in double precision,
// for each light set at several angles: within one step of truncation.
TEST_F(BlockLightingTest, EveryModeAndAngleMatchesTheLightsWithinOneStep)
{
    // Distinct colours per set and light, so a wrong set or light shows.
    const int colours[3][5][3] = {
        {{144, 140, 136}, {80, 84, 88}, {150, 100, 60}, {70, 90, 110}, {115, 120, 125}},
        {{200, 40, 10}, {10, 200, 40}, {40, 10, 200}, {120, 120, 10}, {90, 60, 30}},
        {{255, 240, 215}, {224, 246, 255}, {100, 150, 200}, {250, 200, 150}, {127, 127, 127}},
    };
    for (uint32_t set = 0; set < 3; ++set)
        for (uint32_t i = 0; i < 6; ++i) {
            // Lights 4 and 5 take the same colour, so five rows serve six lights.
            const int* c = colours[set][i == 5 ? 4 : i];
            SetLightColour(static_cast<LightSet>(set), i, {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f});
        }
    const double pi = 3.14159265358979323846;
    // North, West, South, East, above, below.
    const double lights[6][3] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    // One table's normals: the lengths of their horizontal and vertical parts and the degrees
    // between neighbouring entries. Table 4, at 60 degrees a step, passes a full turn, so its
    // entries 6 and 7 repeat 0 and 1.
    struct Ring {
        uint32_t table;
        double horizontal, vertical, step;
    };
    const Ring rings[] = {{0, 1, 0, 45}, {1, 0.70710678, 0.70710678, 45}, {3, 0.5, 0.8660254, 30},
                          {4, 0.8660254, 0.5, 60}, {2, 0, 1, 0}, {7, 0, 1, 0}, {5, 0, -1, 0}};
    const uint32_t modes[] = {0, 1, 2, 3, 4};
    const int32_t angles[] = {0, 37, 128, 255, 300, 511};
    for (uint32_t mode : modes)
        for (int32_t angle : angles) {
            mRenderer.SetViewAngle(mode, angle);
            // Mode 0 uses the Construct set, modes 1 to 3 the Texture set and mode 4 the Preview
            // set.
            const uint32_t set = mode == 0 ? 0 : (mode <= 3 ? 1 : 2);
            // A full turn is 512 steps and entry 0 starts 64 steps ahead, so angle 0 gives 45
            // degrees, midway between North and West.
            const double theta = (angle + 64) * pi / 256;
            for (const Ring& ring : rings)
                for (uint32_t d = 0; d < 8; ++d) {
                    const double a = theta + d * ring.step * pi / 180;
                    const double n[3] = {ring.horizontal * std::cos(a), ring.horizontal * std::sin(a), ring.vertical};
                    double sum[3] = {0, 0, 0};
                    for (uint32_t i = 0; i < 6; ++i) {
                        const double k = lights[i][0] * n[0] + lights[i][1] * n[1] + lights[i][2] * n[2];
                        // A light behind the normal or square to it adds nothing. The small margin
                        // also drops what rounding in cos and sin leaves where the product should
                        // be 0.
                        if (k <= 1e-6)
                            continue;
                        const int* c = colours[set][i == 5 ? 4 : i];
                        for (int ch = 0; ch < 3; ++ch) sum[ch] += k * c[ch] / 255.0;
                    }
                    const uint32_t got = mRenderer.GetLightTableEntry(ring.table, d);
                    EXPECT_EQ(got >> 24, 255u);
                    for (int ch = 0; ch < 3; ++ch) {
                        // For mode 1, angle 0, table 0, entry 0, red is 0.7071 (200 + 10) = 148.5,
                        // cut to 148.
                        const int want = static_cast<int>(std::min(sum[ch], 1.0) * 255);
                        EXPECT_LE(std::abs(Channel(got, 16 - 8 * ch) - want), 1)
                            << "mode " << mode << " angle " << angle << " table " << ring.table << " entry " << d;
                    }
                }
        }
}

TEST_F(BlockLightingTest, TheAzimuthTurnsTheConstructLightsButNotThePreview)
{
    // A quarter turn brings East's light (80) onto the normal North's had.
    cBlockRenderer::SetLightAzimuth(128);
    const int turned = Channel(cBlockRenderer::ComputeLightColour(1, 0, 0, 0), 0);
    EXPECT_TRUE(turned == 80 || turned == 79) << turned;
    // Read while the azimuth is still turned, to be compared once it is back at 0.
    const uint32_t preview = cBlockRenderer::ComputeLightColour(1, 0, 0, 4);
    cBlockRenderer::SetLightAzimuth(0);
    EXPECT_EQ(Channel(cBlockRenderer::ComputeLightColour(1, 0, 0, 0), 0), 144);
    EXPECT_EQ(cBlockRenderer::ComputeLightColour(1, 0, 0, 4), preview);
}

// The normal (1, 0, 0) sees North alone, as the other lights are square to it or behind, so pure
// red comes back unmixed. Mode 0 still gives 144, which shows that the change stayed in its own
// set.
TEST_F(BlockLightingTest, TheTextureModesShareOneSet)
{
    SetLightColour(LightSet::Texture, 0, {1.0f, 0.0f, 0.0f});
    const uint32_t north[3] = {cBlockRenderer::ComputeLightColour(1, 0, 0, 1),
                               cBlockRenderer::ComputeLightColour(1, 0, 0, 2),
                               cBlockRenderer::ComputeLightColour(1, 0, 0, 3)};
    EXPECT_EQ(north[0], 0xFFFF0000u);
    EXPECT_EQ(north[1], north[0]);
    EXPECT_EQ(north[2], north[0]);
    EXPECT_EQ(cBlockRenderer::ComputeLightColour(1, 0, 0, 0), Grey(144));
}

// The result is colour + light - 127, limited to 0 to 255: 144 + 160 - 127 = 177 and 80 + 64 - 127
// = 17, while 0 + 64 - 127 stops at 0 and 255 + 160 - 127 at 255.
TEST(BlockLightingAddLight, AddsAroundTheMiddleAndLimits)
{
    struct Case {
        uint32_t colour, light, want;
    };
    const Case cases[] = {{144, 160, 177}, {255, 160, 255}, {80, 64, 17}, {0, 64, 0}, {127, 127, 127}, {10, 127, 10}};
    for (const Case& c : cases) {
        EXPECT_EQ(cBlockRenderer::AddLight(Grey(c.light), Grey(c.colour)), Grey(c.want)) << c.colour << "+" << c.light;
        // The colour's alpha is kept, the light's ignored.
        EXPECT_EQ(cBlockRenderer::AddLight(Grey(c.light) & 0x00FFFFFFu, (Grey(c.colour) & 0x00FFFFFFu) | 0x80000000u),
                  (Grey(c.want) & 0x00FFFFFFu) | 0x80000000u);
    }
    // Channels are independent.
    EXPECT_EQ(cBlockRenderer::AddLight(0xFF7F00FFu, 0xFF10A0F0u), 0xFF1021FFu);
}

}  // namespace
