/*
 * Converts colours between 8-bit RGB and HSV or HLS, with the hue, saturation and value or
 * lightness held either as bytes or as floats. In the float forms hue is in degrees and the rest
 * run from 0 to 1. Encoders work from the largest and smallest channel. Decoders answer greys
 * directly, then go through a hexcone by sector for HSV or channel by channel for HLS. No state is
 * kept between calls.
 */
#include "graphics/blend/color_space.h"

#include <algorithm>
#include <cmath>

namespace {

// Nearest integer, halves to even, modulo 256.
uint8_t ToByte(double value)
{
    const int64_t n = static_cast<int64_t>(std::nearbyint(value));
    // The remainder of a negative number is negative in C++, so 256 is added first: -1 gives 255,
    // and 256 gives 0.
    return static_cast<uint8_t>(((n % 256) + 256) % 256);
}

// Hue in degrees of the hexcone: ties between maxima go red, green, blue.
double HueDegrees(int32_t r, int32_t g, int32_t b, int32_t max, int32_t min)
{
    // The divisor below, so callers must deal with max == min beforehand.
    const double delta = static_cast<double>(max - min);
    double h;
    if (r == max)
        h = 60.0 * (g - b) / delta;
    else if (g == max)
        h = 60.0 * (2.0 + (b - r) / delta);
    else
        h = 60.0 * (4.0 + (r - g) / delta);
    // Only the red case goes negative, when blue exceeds green: (255, 0, 128) gives about -30,
    // which becomes 330.
    if (h < 0.0)
        h += 360.0;
    return h;
}

// v is the largest channel and p the smallest; t rises and q falls across a sector of 60 degrees.
void SectorToRGB(int32_t sector, double v, double p, double q, double t, double& r, double& g, double& b)
{
    switch (sector) {
    case 0:
        r = v, g = t, b = p;
        break;
    case 1:
        r = q, g = v, b = p;
        break;
    case 2:
        r = p, g = v, b = t;
        break;
    case 3:
        r = p, g = q, b = v;
        break;
    case 4:
        r = t, g = p, b = v;
        break;
    default:
        r = v, g = p, b = q;
        break;
    }
}

// Sectors must lie in 0 to just under 6. With 1.5 and full s and v, f is 0.5, p is 0 and q is 0.5,
// giving (128, 255, 0).
void HexconeToRGB(double sectors, double s, double v, uint8_t* r, uint8_t* g, uint8_t* b)
{
    const int32_t i = static_cast<int32_t>(sectors);
    const double f = sectors - i;
    const double p = v * (1.0 - s);
    const double q = v * (1.0 - s * f);
    const double t = v * (1.0 - s * (1.0 - f));
    double rr, gg, bb;
    SectorToRGB(i, v, p, q, t, rr, gg, bb);
    *r = ToByte(rr * 255.0);
    *g = ToByte(gg * 255.0);
    *b = ToByte(bb * 255.0);
}

void DoubleHexconeToRGB(double hue, double l, double s, uint8_t* r, uint8_t* g, uint8_t* b)
{
    // m2 is the largest channel and m1 the smallest, with l midway: l 0.25 and s 1 give 0.5 and 0.
    const double m2 = l < 0.5 ? l * (1.0 + s) : l + s - l * s;
    const double m1 = 2.0 * l - m2;
    *r = KXHueToChannel(m1, m2, hue + 120.0);
    *g = KXHueToChannel(m1, m2, hue);
    *b = KXHueToChannel(m1, m2, hue - 120.0);
}

}  // namespace

// Hue is scaled by about 255/360, so pure blue at 240 degrees is stored as 170.
void KXRGBToHSV(uint8_t r, uint8_t g, uint8_t b, uint8_t* h, uint8_t* s, uint8_t* v)
{
    const int32_t max = std::max({r, g, b});
    const int32_t min = std::min({r, g, b});
    *v = static_cast<uint8_t>(max);
    *s = max == 0 ? 0 : ToByte((max - min) * 255.0 / max);
    *h = *s == 0 || max == min ? 0 : ToByte(HueDegrees(r, g, b, max, min) * 0.7083333);
}

void KXRGBToHSVf(uint8_t r, uint8_t g, uint8_t b, float* h, float* s, float* v)
{
    const int32_t max = std::max({r, g, b});
    const int32_t min = std::min({r, g, b});
    *v = static_cast<float>(max / 255.0);
    *s = max == 0 ? 0.0f : static_cast<float>(static_cast<double>(max - min) / max);
    *h = *s == 0.0f ? 0.0f : static_cast<float>(HueDegrees(r, g, b, max, min));
}

void KXHSVToRGB(uint8_t h, uint8_t s, uint8_t v, uint8_t* r, uint8_t* g, uint8_t* b)
{
    if (s == 0) {
        *r = *g = *b = v;
        return;
    }
    // Byte 255 becomes 5.98 sectors, so the sector never reaches 6.
    HexconeToRGB(h * 6.0 / 256.0, s / 255.0, v / 255.0, r, g, b);
}

void KXHSVToRGBf(float h, float s, float v, uint8_t* r, uint8_t* g, uint8_t* b)
{
    if (s == 0.0f) {
        *r = *g = *b = ToByte(v * 255.0);
        return;
    }
    // 360 would otherwise be sector 6 with f 0, which the default case turns into magenta instead
    // of red.
    const double hue = h == 360.0f ? 0.0 : h;
    HexconeToRGB(hue / 60.0, s, v, r, g, b);
}

void KXRGBToHLS(uint8_t r, uint8_t g, uint8_t b, uint8_t* h, uint8_t* l, uint8_t* s)
{
    const int32_t max = std::max({r, g, b});
    const int32_t min = std::min({r, g, b});
    const int32_t lightness = (max + min) / 2;
    *l = static_cast<uint8_t>(lightness);
    // Greys leave here, which also keeps both saturation divisors and delta above zero.
    if (max == min) {
        *h = 0;
        *s = 0;
        return;
    }
    const int32_t delta = max - min;
    *s = static_cast<uint8_t>(lightness < 128 ? delta * 255 / (max + min) : delta * 255 / (510 - max - min));
    // Integer hue with 256 steps a turn: green is centred on 512 / 6 = 85 and blue on 1024 / 6 =
    // 170.
    int32_t hue;
    if (r == max)
        hue = (g - b) * 256 / delta / 6;
    else if (g == max)
        hue = ((b - r) * 256 / delta + 512) / 6;
    else
        hue = ((r - g) * 256 / delta + 1024) / 6;
    if (hue < 0)
        hue += 256;
    *h = static_cast<uint8_t>(hue);
}

void KXRGBToHLSf(uint8_t r, uint8_t g, uint8_t b, float* h, float* l, float* s)
{
    const int32_t max = std::max({r, g, b});
    const int32_t min = std::min({r, g, b});
    const double lightness = (max + min) / 510.0;
    *l = static_cast<float>(lightness);
    if (max == min) {
        *h = 0.0f;
        *s = 0.0f;
        return;
    }
    const double delta = static_cast<double>(max - min);
    *s = static_cast<float>(lightness < 0.5 ? delta / (max + min) : delta / (510 - max - min));
    *h = static_cast<float>(HueDegrees(r, g, b, max, min));
}

void KXHLSToRGB(uint8_t h, uint8_t l, uint8_t s, uint8_t* r, uint8_t* g, uint8_t* b)
{
    if (s == 0) {
        *r = *g = *b = l;
        return;
    }
    // 1.40625 is 360 / 256, degrees per hue step.
    DoubleHexconeToRGB(h * 1.40625, l / 255.0, s / 255.0, r, g, b);
}

void KXHLSToRGBf(float h, float l, float s, uint8_t* r, uint8_t* g, uint8_t* b)
{
    if (s == 0.0f) {
        *r = *g = *b = ToByte(l * 255.0);
        return;
    }
    DoubleHexconeToRGB(h, l, s, r, g, b);
}

uint8_t KXHueToChannel(double m1, double m2, double hue)
{
    // One turn is enough because the decoders shift a hue by at most 120 degrees; exactly 360 may
    // stay, as it yields m1 just like 0.
    if (hue > 360.0)
        hue -= 360.0;
    if (hue < 0.0)
        hue += 360.0;
    double value;
    if (hue < 60.0)
        value = m1 + (m2 - m1) * hue / 60.0;
    else if (hue < 180.0)
        value = m2;
    else if (hue < 240.0)
        value = m1 + (m2 - m1) * (240.0 - hue) / 60.0;
    else
        value = m1;
    return ToByte(value * 255.0);
}
