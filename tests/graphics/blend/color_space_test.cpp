/*
 * Checks colour conversions between RGB and two hue models, HSV and HLS, in byte and float forms.
 * The byte forms scale hue from a 360-degree circle to 0..255, while the float forms take degrees
 * and fractions of one. Fixed values come first, including greys, black and hues outside the
 * circle. Round trips then feed each result into its inverse: exact equality is demanded of the
 * floats, a small tolerance is allowed for the bytes.
 */
#include "graphics/blend/color_space.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The bytes widen to int, so a failed vector comparison prints numbers and not characters.
std::vector<int> Bytes(uint8_t a, uint8_t b, uint8_t c)
{
    return {a, b, c};
}

TEST(ColorSpace, HsvBytesOfPrimariesAndGreysGoBothWays)
{
    uint8_t h, s, v, r, g, b;
    KXRGBToHSV(255, 0, 0, &h, &s, &v);
    EXPECT_EQ(Bytes(h, s, v), (std::vector<int>{0, 255, 255}));
    KXHSVToRGB(h, s, v, &r, &g, &b);
    EXPECT_EQ(Bytes(r, g, b), (std::vector<int>{255, 0, 0}));
    // A grey has no hue or saturation of its own; both are expected as 0, not left unset, and the
    // value carries the level.
    KXRGBToHSV(128, 128, 128, &h, &s, &v);
    EXPECT_EQ(Bytes(h, s, v), (std::vector<int>{0, 0, 128}));
    KXHSVToRGB(0, 0, 200, &r, &g, &b);
    EXPECT_EQ(Bytes(r, g, b), (std::vector<int>{200, 200, 200}));
    // Green: 120 degrees, 85 as a byte.
    KXRGBToHSV(0, 255, 0, &h, &s, &v);
    EXPECT_EQ(Bytes(h, s, v), (std::vector<int>{85, 255, 255}));
    KXRGBToHSV(0, 0, 0, &h, &s, &v);
    EXPECT_EQ(Bytes(h, s, v), (std::vector<int>{0, 0, 0}));
}

TEST(ColorSpace, HsvFloatsUseDegreesAndFractions)
{
    float h, s, v;
    KXRGBToHSVf(0, 0, 255, &h, &s, &v);
    EXPECT_FLOAT_EQ(h, 240.0f);
    EXPECT_FLOAT_EQ(s, 1.0f);
    EXPECT_FLOAT_EQ(v, 1.0f);
    uint8_t r, g, b;
    // 360 degrees must land on the same red as 0 degrees, so the top end of the range wraps.
    KXHSVToRGBf(360.0f, 1.0f, 1.0f, &r, &g, &b);
    EXPECT_EQ(Bytes(r, g, b), (std::vector<int>{255, 0, 0}));
    KXHSVToRGBf(60.0f, 1.0f, 1.0f, &r, &g, &b);
    EXPECT_EQ(Bytes(r, g, b), (std::vector<int>{255, 255, 0}));
    // Half of full scale is 127.5 and comes back as 128.
    KXHSVToRGBf(0.0f, 0.0f, 0.5f, &r, &g, &b);
    EXPECT_EQ(Bytes(r, g, b), (std::vector<int>{128, 128, 128}));
}

TEST(ColorSpace, HlsBytesAndFloats)
{
    uint8_t h, l, s, r, g, b;
    // Lightness of pure red is half, 127.5, and the byte form gives 127; the float form going back
    // rounds the same half up to 128.
    KXRGBToHLS(255, 0, 0, &h, &l, &s);
    EXPECT_EQ(Bytes(h, l, s), (std::vector<int>{0, 127, 255}));
    KXRGBToHLS(0, 0, 255, &h, &l, &s);
    EXPECT_EQ(Bytes(h, l, s), (std::vector<int>{170, 127, 255}));
    KXRGBToHLS(10, 10, 10, &h, &l, &s);
    EXPECT_EQ(Bytes(h, l, s), (std::vector<int>{0, 10, 0}));
    KXHLSToRGB(0, 99, 0, &r, &g, &b);
    EXPECT_EQ(Bytes(r, g, b), (std::vector<int>{99, 99, 99}));
    KXHLSToRGBf(0.0f, 0.5f, 0.0f, &r, &g, &b);
    EXPECT_EQ(Bytes(r, g, b), (std::vector<int>{128, 128, 128}));
    KXHLSToRGBf(120.0f, 0.5f, 1.0f, &r, &g, &b);
    EXPECT_EQ(Bytes(r, g, b), (std::vector<int>{0, 255, 0}));
    float hf, lf, sf;
    KXRGBToHLSf(0, 255, 0, &hf, &lf, &sf);
    EXPECT_FLOAT_EQ(hf, 120.0f);
    EXPECT_FLOAT_EQ(lf, 0.5f);
    EXPECT_FLOAT_EQ(sf, 1.0f);
    // Hues outside the circle wrap: 420 acts as 60, where the channel is at its peak, and -60 as
    // 300, where it is at its floor. At 30 it is halfway up the ramp, 127.5, given as 128.
    EXPECT_EQ(KXHueToChannel(0.0, 1.0, 420.0), 255);
    EXPECT_EQ(KXHueToChannel(0.0, 1.0, -60.0), 0);
    EXPECT_EQ(KXHueToChannel(0.0, 1.0, 30.0), 128);
}

// The float forms keep enough precision to give every colour back exactly.
TEST(ColorSpace, FloatFormsRoundTripEveryColourOfAGrid)
{
    int mismatches = 0;
    // Steps of 15 hit both 0 and 255, giving 18 levels per channel and 5832 colours.
    for (int r = 0; r < 256; r += 15) {
        for (int g = 0; g < 256; g += 15) {
            for (int b = 0; b < 256; b += 15) {
                const auto R = static_cast<uint8_t>(r), G = static_cast<uint8_t>(g), B = static_cast<uint8_t>(b);
                float h, s, x;
                uint8_t rr, gg, bb;
                KXRGBToHSVf(R, G, B, &h, &s, &x);
                KXHSVToRGBf(h, s, x, &rr, &gg, &bb);
                // The count goes up on a mismatch alone, because && skips it otherwise. Just the
                // first four are printed, yet the final check still sees the full count.
                if (Bytes(rr, gg, bb) != Bytes(R, G, B) && ++mismatches < 5)
                    ADD_FAILURE() << "HSV " << r << "," << g << "," << b;
                KXRGBToHLSf(R, G, B, &h, &x, &s);
                KXHLSToRGBf(h, x, s, &rr, &gg, &bb);
                if (Bytes(rr, gg, bb) != Bytes(R, G, B) && ++mismatches < 5)
                    ADD_FAILURE() << "HLS " << r << "," << g << "," << b;
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// The byte forms lose at most a little on the way back.
TEST(ColorSpace, ByteFormsComeBackClose)
{
    struct Case {
        uint8_t r, g, b;
    };
    const Case cases[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {12, 200, 90},
                          {250, 128, 3}, {64, 64, 200}, {1, 2, 3}, {200, 10, 150}};
    for (const Case& c : cases) {
        uint8_t h, s, v, r, g, b;
        KXRGBToHSV(c.r, c.g, c.b, &h, &s, &v);
        KXHSVToRGB(h, s, v, &r, &g, &b);
        // One hue byte is 360/255, about 1.41 degrees, and a full-range channel crosses 255 levels
        // in 60 degrees, so one hue step moves it by 6 levels.
        EXPECT_NEAR(r, c.r, 6) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_NEAR(g, c.g, 6) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_NEAR(b, c.b, 6) << int(c.r) << "," << int(c.g) << "," << int(c.b);
        // Lightness is the second argument in the HLS calls, so v holds it here and s stays last.
        KXRGBToHLS(c.r, c.g, c.b, &h, &v, &s);
        KXHLSToRGB(h, v, s, &r, &g, &b);
        EXPECT_NEAR(r, c.r, 6) << "HLS " << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_NEAR(g, c.g, 6) << "HLS " << int(c.r) << "," << int(c.g) << "," << int(c.b);
        EXPECT_NEAR(b, c.b, 6) << "HLS " << int(c.r) << "," << int(c.g) << "," << int(c.b);
    }
}

}  // namespace
