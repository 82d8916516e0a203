// Face lighting: a few directional lights, fixed by direction and coloured
// by the editor's colour settings, precomputed into eight tables of eight
// directions whenever the view mode or angle changes.

#include <algorithm>

#include "building/render/block_renderer.h"
#include "building/render/colour_settings.h"

namespace {

constexpr double kPiD = 3.14159265358979323846;
constexpr float kPi = static_cast<float>(kPiD);

// sin and cos of a float angle by our own series in double, so that no
// machine's maths library reaches the light tables. Accurate to the last
// bit of a float for the angles lighting uses.
void SinCos(float angle, float& s, float& c)
{
    // Cody-Waite: pi/2 as a short high part and the rest.
    constexpr double kHalfPiHi = 1.57079632673412561417e+00;
    constexpr double kHalfPiLo = 6.07710050650619224932e-11;
    // Taylor coefficients, highest power first: sin to r^17, cos to r^18.
    static constexpr double kSin[] = {1.0 / 355687428096000.0, -1.0 / 1307674368000.0, 1.0 / 6227020800.0,
                                      -1.0 / 39916800.0,       1.0 / 362880.0,         -1.0 / 5040.0,
                                      1.0 / 120.0,             -1.0 / 6.0,             1.0};
    static constexpr double kCos[] = {-1.0 / 6402373705728000.0, 1.0 / 20922789888000.0, -1.0 / 87178291200.0,
                                      1.0 / 479001600.0,         -1.0 / 3628800.0,       1.0 / 40320.0,
                                      -1.0 / 720.0,              1.0 / 24.0,             -1.0 / 2.0,
                                      1.0};
    const double x = angle;
    const int64_t quadrant = static_cast<int64_t>(x * (2.0 / kPiD) + (x < 0 ? -0.5 : 0.5));
    const double k = static_cast<double>(quadrant);
    const double r = (x - k * kHalfPiHi) - k * kHalfPiLo;
    const double r2 = r * r;
    double sp = 0.0, cp = 0.0;
    for (double coefficient : kSin) sp = coefficient + r2 * sp;
    for (double coefficient : kCos) cp = coefficient + r2 * cp;
    const double sinR = r * sp, cosR = cp;
    switch (quadrant & 3) {
    case 0: s = static_cast<float>(sinR); c = static_cast<float>(cosR); break;
    case 1: s = static_cast<float>(cosR); c = static_cast<float>(-sinR); break;
    case 2: s = static_cast<float>(-sinR); c = static_cast<float>(-cosR); break;
    default: s = static_cast<float>(-cosR); c = static_cast<float>(sinR); break;
    }
}

// Where each light shines from, 24 records: construct 0 to 5, texture 8 to
// 13, preview 16 to 21 (North, West, South, East, above, below); the rest
// belong to no set. The colours are the colour settings' (LightColour).
struct sLightDirection {
    float azimuth, elevation;
};
constexpr float kBaseAzimuth[16] = {0, kPi / 2, 0, kPi / 2, 0, 0, 0, 0, 0, kPi / 2, 0, kPi / 2, 0, 0, 0, 0};
constexpr sLightDirection kPreviewLights[6] = {
    {0, 0}, {kPi / 2, 0}, {0, kPi}, {kPi / 2, kPi}, {kPi / 12, kPi / 2}, {kPi / 12, 3 * kPi / 2}};
constexpr float kSetElevation[6] = {0, 0, kPi, kPi, kPi / 2, 3 * kPi / 2};

struct sLightTable {
    sLightDirection lights[24];
};

sLightTable MakeLightTable()
{
    sLightTable t{};
    for (int i = 0; i < 16; ++i) {
        t.lights[i].azimuth = kBaseAzimuth[i];
        t.lights[i].elevation = i % 8 < 6 ? kSetElevation[i % 8] : 0.0f;
    }
    for (int i = 0; i < 6; ++i) t.lights[16 + i] = kPreviewLights[i];
    return t;
}

// Shared by every renderer; drawing runs on the main thread only.
sLightTable& Lights()
{
    static sLightTable table = MakeLightTable();
    return table;
}

LightSet SetOfMode(uint32_t mode)
{
    if (mode == 0)
        return LightSet::Construct;
    return mode <= 3 ? LightSet::Texture : LightSet::Preview;
}

uint32_t Truncate255(float sum)
{
    const float limited = std::clamp(sum, 0.0f, 1.0f);
    return static_cast<uint32_t>(limited * 255.0f);
}

}  // namespace

void cBlockRenderer::SetLightAzimuth(float angle)
{
    sLightTable& table = Lights();
    const float turn = angle * kPi / 256.0f;
    for (int i = 0; i < 16; ++i) table.lights[i].azimuth = kBaseAzimuth[i] + turn;
}

uint32_t cBlockRenderer::ComputeLightColour(float x, float y, float z, uint32_t mode)
{
    const LightSet set = SetOfMode(mode);
    const sLightTable& table = Lights();
    const uint32_t first = static_cast<uint32_t>(set) * 8;
    float r = 0.0f, g = 0.0f, b = 0.0f;
    for (uint32_t i = 0; i < kLightsPerSet; ++i) {
        const sLightDirection& light = table.lights[first + i];
        float sinA, cosA, sinE, cosE;
        SinCos(light.azimuth, sinA, cosA);
        SinCos(light.elevation, sinE, cosE);
        const float k = cosE * cosA * x + cosE * sinA * y + sinE * z;
        if (k > 0.0f) {
            const LightColour colour = GetLightColour(set, i);
            r = r + k * colour.red;
            g = g + k * colour.green;
            b = b + k * colour.blue;
        }
    }
    return 0xFF000000u | Truncate255(r) << 16 | Truncate255(g) << 8 | Truncate255(b);
}

void cBlockRenderer::SetViewAngle(uint32_t mode, int32_t angle)
{
    const float theta = static_cast<float>(angle + 64) * kPi / 256.0f;
    float sinT, cosT;
    SinCos(theta, sinT, cosT);
    // Tables 0, 1, 3, 4: a ring of normals rotated step by step from entry 0.
    struct sRing {
        uint32_t table;
        float horizontal, vertical;
        float stepDegrees;
    };
    static constexpr sRing kRings[] = {
        {0, 1.0f, 0.0f, 45.0f}, {1, 0.7071067f, 0.7071067f, 45.0f}, {3, 0.5f, 0.8660254f, 30.0f},
        {4, 0.8660254f, 0.5f, 60.0f}};
    for (const sRing& ring : kRings) {
        float sinS, cosS;
        SinCos(ring.stepDegrees * kPi / 180.0f, sinS, cosS);
        float x = ring.horizontal * cosT, y = ring.horizontal * sinT;
        for (uint32_t d = 0; d < 8; ++d) {
            mLightTables[ring.table][d] = ComputeLightColour(x, y, ring.vertical, mode);
            const float nx = x * cosS - y * sinS;
            const float ny = x * sinS + y * cosS;
            x = nx;
            y = ny;
        }
    }
    const uint32_t above = ComputeLightColour(0.0f, 0.0f, 1.0f, mode);
    const uint32_t below = ComputeLightColour(0.0f, 0.0f, -1.0f, mode);
    for (uint32_t d = 0; d < 8; ++d) {
        mLightTables[2][d] = above;
        mLightTables[7][d] = above;
        mLightTables[5][d] = below;
    }
}

uint32_t cBlockRenderer::AddLight(uint32_t light, uint32_t colour)
{
    uint32_t out = colour & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const int sum = static_cast<int>((light >> shift) & 0xFF) + static_cast<int>((colour >> shift) & 0xFF) - 127;
        out |= static_cast<uint32_t>(std::clamp(sum, 0, 255)) << shift;
    }
    return out;
}
