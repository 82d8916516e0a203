/*
 * Checks the colour conversions between RGB and the HSV and HLS models, with bytes and with
 * floats. The byte forms map the hue circle onto 0 to 255, while the float forms take degrees and
 * fractions. Some results are fed back through the opposite conversion, and the rest are compared
 * with fixed values.
 */
#include "graphics/color_space.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Widened to int so that a failed comparison prints numbers and not characters.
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
    // 360 degrees is accepted as the same red as 0.
    KXHSVToRGBf(360.0f, 1.0f, 1.0f, &r, &g, &b);
    EXPECT_EQ(Bytes(r, g, b), (std::vector<int>{255, 0, 0}));
    KXHSVToRGBf(60.0f, 1.0f, 1.0f, &r, &g, &b);
    EXPECT_EQ(Bytes(r, g, b), (std::vector<int>{255, 255, 0}));
    KXHSVToRGBf(0.0f, 0.0f, 0.5f, &r, &g, &b);
    EXPECT_EQ(Bytes(r, g, b), (std::vector<int>{128, 128, 128}));
}

TEST(ColorSpace, HlsBytesAndFloats)
{
    uint8_t h, l, s, r, g, b;
    KXRGBToHLS(255, 0, 0, &h, &l, &s);
    // The lightness of a pure primary is 255 / 2 = 127.5, which the byte form cuts to 127; the
    // float form below rounds 0.5 up to 128.
    EXPECT_EQ(Bytes(h, l, s), (std::vector<int>{0, 127, 255}));
    KXRGBToHLS(0, 0, 255, &h, &l, &s);
    EXPECT_EQ(Bytes(h, l, s), (std::vector<int>{170, 127, 255}));
    KXRGBToHLS(10, 10, 10, &h, &l, &s);
    EXPECT_EQ(Bytes(h, l, s), (std::vector<int>{0, 10, 0}));
    KXHLSToRGB(0, 99, 0, &r, &g, &b);
    EXPECT_EQ(Bytes(r, g, b), (std::vector<int>{99, 99, 99}));
    KXHLSToRGBf(0.0, 0.5, 0.0, &r, &g, &b);
    EXPECT_EQ(Bytes(r, g, b), (std::vector<int>{128, 128, 128}));
    KXHLSToRGBf(120.0, 0.5, 1.0, &r, &g, &b);
    EXPECT_EQ(Bytes(r, g, b), (std::vector<int>{0, 255, 0}));
    float hf, lf, sf;
    KXRGBToHLSf(0, 255, 0, &hf, &lf, &sf);
    EXPECT_FLOAT_EQ(hf, 120.0f);
    EXPECT_FLOAT_EQ(lf, 0.5f);
    EXPECT_FLOAT_EQ(sf, 1.0f);
    // The hue is wrapped into one turn first: 420 becomes 60, the top of the rising ramp, and -60
    // becomes 300, where the channel is at its minimum. 30 is half way up, 127.5, rounded to 128.
    EXPECT_EQ(KXHueToChannel(0.0, 1.0, 420.0), 255);
    EXPECT_EQ(KXHueToChannel(0.0, 1.0, -60.0), 0);
    EXPECT_EQ(KXHueToChannel(0.0, 1.0, 30.0), 128);
}

}  // namespace
