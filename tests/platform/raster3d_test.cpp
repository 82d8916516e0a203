/*
 * Checks the software rasteriser pixel by pixel: which centres a triangle or line lights, how
 * textures, stages and blending work out each channel, and how results pack into 16-bit targets.
 * Most tests make a Canvas, wrap it with Device, set states, draw vertices made by V and read the
 * pixels back. V and Device cancel the device's offsets between them, so positions are given in
 * pixel space, where centres lie at whole numbers. The device writes into the canvas's own buffer
 * and takes textures by pointer, so both must outlive the drawing.
 */
#include "platform/raster3d/raster3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace plat;

// A 32-bit canvas inside a larger buffer: a guard ring of 4 pixels around it
// shows any write outside the target.
struct Canvas {
    // Ring width in pixels on each side. A stray write that lands beyond the ring is not seen by
    // GuardIntact.
    static constexpr uint32_t kGuard = 4;
    static constexpr uint32_t kGuardValue = 0x5A5A5A5Au;
    // The stride counts pixels and includes the ring on both sides: a canvas 6 wide has a stride
    // of 14. It is declared before buffer because the buffer's size is computed from it.
    uint32_t width, height, stride;
    std::vector<uint32_t> buffer;

    // The whole buffer starts as guard value, then the inner area is filled, which leaves the ring
    // around it.
    Canvas(uint32_t w, uint32_t h, uint32_t fill = 0xFF000000u)
        : width(w), height(h), stride(w + 2 * kGuard), buffer(size_t(stride) * (h + 2 * kGuard), kGuardValue)
    {
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) At(x, y) = fill;
    }
    // Coordinates count from the inner area's corner and are not checked. On a 6 by 6 canvas (0,
    // 0) is element 4 * 14 + 4 = 60.
    uint32_t& At(uint32_t x, uint32_t y) { return buffer[size_t(y + kGuard) * stride + x + kGuard]; }
    // The device sees only the inner area, but its pitch is the full stride in bytes, 56 for a
    // canvas 6 wide, so each row steps over the ring. The pointer is good only while the canvas
    // lives.
    RasterTarget Target()
    {
        RasterTarget t;
        t.pixels = reinterpret_cast<uint8_t*>(&At(0, 0));
        t.width = width;
        t.height = height;
        t.pitch = stride * 4;
        return t;
    }
    // Rows of '#' where the pixel is not the fill colour.
    std::string Picture(uint32_t fill = 0xFF000000u)
    {
        std::string s;
        for (uint32_t y = 0; y < height; ++y) {
            for (uint32_t x = 0; x < width; ++x) s += At(x, y) == fill ? '.' : '#';
            s += '\n';
        }
        return s;
    }
    // Examines the ring alone. Any element there that differs from the guard value means a write
    // left the target.
    bool GuardIntact() const
    {
        for (uint32_t y = 0; y < height + 2 * kGuard; ++y)
            for (uint32_t x = 0; x < stride; ++x) {
                bool inside = x >= kGuard && x < kGuard + width && y >= kGuard && y < kGuard + height;
                if (!inside && buffer[size_t(y) * stride + x] != kGuardValue) return false;
            }
        return true;
    }
};

// The device's origin is the canvas centre, so a vertex at pixel-space point
// (px, py) is given as (px + 0.375, py + 0.375).
RasterVertex V(float px, float py, uint32_t argb = 0xFFFFFFFFu, float u = 0, float v = 0)
{
    // Both coordinate sets get the same u and v, so a texture on the second stage is sampled at
    // the same place as the first.
    RasterVertex r;
    r.x = px + 0.375f;
    r.y = py + 0.375f;
    r.argb = argb;
    r.u0 = u;
    r.v0 = v;
    r.u1 = u;
    r.v1 = v;
    return r;
}

// Halves the size in whole numbers, so an odd side rounds down: a height of 9 gives an origin of
// 4.
Raster3D Device(Canvas& c) { return Raster3D(c.Target(), int32_t(c.width / 2), int32_t(c.height / 2)); }

// Corners are listed clockwise as seen on the screen, with y running down; the other order draws
// nothing.
struct CoverageCase {
    const char* name;
    float x0, y0, x1, y1, x2, y2;  // pixel space
    const char* picture;
};

// A centre on a top or left edge counts and one on a right or bottom edge does not. In the right
// triangle the long side is x + y = 4, so row 0 lights 0 to 3 and row 1 lights 0 to 2. The two
// half diamonds together light row 2 once, in the lower half, whose top edge it is.
TEST(Raster3DCoverage, LightsExactlyTheCentresInsideByTheTopLeftRule)
{
    const CoverageCase cases[] = {
        // Top and left edges hold their centres, the hypotenuse does not.
        {"right triangle", 0, 0, 4, 0, 0, 4,
         "####..\n###...\n##....\n#.....\n......\n......\n"},
        // Fractional corners: only centres strictly within count.
        {"fractional", 0.125f, 0.125f, 2.125f, 0.125f, 0.125f, 2.125f,
         "......\n.#....\n......\n......\n......\n......\n"},
        // 45-degree edges through centres: the left one holds them, the right
        // one and the bottom edge do not.
        {"upper half diamond", 2, 0, 4, 2, 0, 2,
         "......\n.##...\n......\n......\n......\n......\n"},
        {"lower half diamond", 0, 2, 4, 2, 2, 4,
         "......\n......\n####..\n.##...\n......\n......\n"},
        // A sliver that misses every centre lights nothing.
        {"sliver", 0.25f, 0.25f, 5.75f, 0.25f, 5.75f, 0.75f,
         "......\n......\n......\n......\n......\n......\n"},
    };
    for (const auto& c : cases) {
        Canvas canvas(6, 6);
        Raster3D dev = Device(canvas);
        RasterVertex v[3] = {V(c.x0, c.y0), V(c.x1, c.y1), V(c.x2, c.y2)};
        dev.DrawTriangleList(v, 3);
        EXPECT_EQ(canvas.Picture(), c.picture) << c.name;
    }
}

TEST(Raster3DCoverage, TheShiftMovesAVertexOnIntoThePixelItNames)
{
    // The origin (192, 1344) on 384 x 1792 maps (192.375, 1344.375) to pixel (192, 896).
    Canvas canvas(384, 1792);
    Raster3D dev(canvas.Target(), 192, 1344);
    RasterVertex v[4];
    // A square one unit wide that already carries the 0.375, so V is not used. Its edges pass
    // through centres at 192 and 193 across, and only the left and top ones count, which leaves
    // one pixel.
    const float px[4][2] = {{192.375f, 1344.375f}, {193.375f, 1344.375f}, {193.375f, 1345.375f}, {192.375f, 1345.375f}};
    for (int i = 0; i < 4; ++i) {
        v[i].x = px[i][0];
        v[i].y = px[i][1];
        v[i].argb = 0xFFFFFFFFu;
    }
    dev.DrawTriangleFan(v, 4);
    // Counts lit pixels over the whole canvas, so a pixel lit elsewhere fails the test even when
    // the named one is right.
    int lit = 0;
    for (uint32_t y = 0; y < canvas.height; ++y)
        for (uint32_t x = 0; x < canvas.width; ++x) lit += canvas.At(x, y) != 0xFF000000u;
    EXPECT_EQ(lit, 1);
    EXPECT_EQ(canvas.At(192, 896), 0xFFFFFFFFu);
}

// The fan's two triangles share the edge from (2, 0) to (2, 4), which runs through the centres of
// column 2. A centre lit by both halves would be blended twice and read (255*128 + 128*127 +
// 127)/255 = 192 in each colour channel instead of 128.
TEST(Raster3DCoverage, FanHalvesSharingAnEdgeCoverEachCentreOnce)
{
    // A diamond of 45-degree edges as a fan; blending at half alpha shows any
    // pixel drawn twice.
    Canvas canvas(6, 6);
    Raster3D dev = Device(canvas);
    dev.SetAlphaBlendEnable(true);
    dev.SetBlendFactors(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
    RasterVertex v[4] = {V(2, 0, 0x80FFFFFFu), V(4, 2, 0x80FFFFFFu), V(2, 4, 0x80FFFFFFu), V(0, 2, 0x80FFFFFFu)};
    dev.DrawTriangleFan(v, 4);
    EXPECT_EQ(canvas.Picture(), "......\n.##...\n####..\n.##...\n......\n......\n");
    const uint32_t once = 0xBF808080u;  // (255*128 + 127)/255 = 128; alpha (128*128 + 255*127 + 127)/255 = 191
    for (uint32_t y = 0; y < 6; ++y)
        for (uint32_t x = 0; x < 6; ++x)
            if (canvas.At(x, y) != 0xFF000000u) {
                EXPECT_EQ(canvas.At(x, y), once) << x << "," << y;
            }
}

// Random triangles on positions of 1/256 pixel, some reaching past the
// target: the lit pixels are those whose centres the edge functions and the
// top-left rule put inside, worked out here pixel by pixel.
TEST(Raster3DCoverage, RandomTrianglesLightTheCentresTheRuleGives)
{
    // A fixed seed repeats the same triangles on each run, so the round number in a failure is
    // enough to find the case again.
    uint32_t seed = 7;
    // Gives a whole number from lo to hi, both included. The lowest 8 bits of the generator are
    // dropped because they repeat after short cycles.
    auto random = [&](int32_t lo, int32_t hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(hi - lo + 1));
    };
    int drawn = 0;
    for (int round = 0; round < 400; ++round) {
        Canvas canvas(40, 40);
        Raster3D dev = Device(canvas);
        // Small, long and thin, and off-canvas triangles, by turns.
        const int32_t reach = round % 3 == 0 ? 6 * 256 : round % 3 == 1 ? 60 * 256 : 30 * 256;
        int64_t X[3], Y[3];
        // The middle may lie up to 5 pixels outside the 40-pixel canvas on any side, so clipping
        // takes part too.
        const int32_t cx = random(-5 * 256, 45 * 256), cy = random(-5 * 256, 45 * 256);
        // Every other triangle on whole and half pixels: its edges pass
        // through centres, where the rule decides.
        const int64_t grid = round % 2 == 0 ? 1 : round % 4 == 1 ? 256 : 128;
        RasterVertex v[3];
        for (int i = 0; i < 3; ++i) {
            X[i] = (cx + random(-reach, reach)) / grid * grid;
            // Every seventh round keeps the three corners within a quarter pixel of one height,
            // which gives slivers that may slip between rows of centres.
            Y[i] = (cy + (round % 7 == 0 ? random(-64, 64) : random(-reach, reach))) / grid * grid;
            // Exact in float: these are small multiples of 1/256, and V's 0.375 is 96/256. The
            // device and the sums below therefore start from the same corners.
            v[i] = V(static_cast<float>(X[i]) / 256.0f, static_cast<float>(Y[i]) / 256.0f);
        }
        dev.DrawTriangleList(v, 3);
        // Twice the signed area. With y running down it is positive for clockwise corners; zero or
        // negative means nothing may be lit.
        const int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
        std::string expected;
        for (int64_t j = 0; j < 40; ++j) {
            for (int64_t i = 0; i < 40; ++i) {
                bool inside = area > 0;
                for (int e = 0; e < 3 && inside; ++e) {
                    const int n = (e + 1) % 3;
                    const int64_t dx = X[n] - X[e], dy = Y[n] - Y[e];
                    // For clockwise corners a level edge running right is a top edge, and an edge
                    // running upwards is a left edge.
                    const bool topLeft = (dy == 0 && dx > 0) || dy < 0;
                    // Zero on the edge and positive on the inner side. All terms are whole numbers
                    // in 1/256 pixel, so no rounding blurs the comparison.
                    const int64_t edge = dx * (j * 256 - Y[e]) - dy * (i * 256 - X[e]);
                    // On whole numbers, at least 1 is the same as above 0: top and left edges
                    // accept a centre lying on them, the others do not.
                    inside = edge >= (topLeft ? 0 : 1);
                }
                expected += inside ? '#' : '.';
            }
            expected += '\n';
        }
        drawn += expected.find('#') != std::string::npos;
        EXPECT_EQ(canvas.Picture(), expected) << "round " << round;
        EXPECT_TRUE(canvas.GuardIntact()) << "round " << round;
    }
    // At least 101 of the 400 rounds must light something, so the comparison does not rest on
    // empty pictures.
    EXPECT_GT(drawn, 100);
}

// The first list runs the wrong way round, with a doubled area of -16, and the second has its
// corners on one line, with area 0.
TEST(Raster3DCoverage, CounterClockwiseAndDegenerateTrianglesDrawNothing)
{
    Canvas canvas(6, 6);
    Raster3D dev = Device(canvas);
    RasterVertex ccw[3] = {V(0, 0), V(0, 4), V(4, 0)};
    RasterVertex flat[3] = {V(0, 0), V(2, 2), V(4, 4)};
    dev.DrawTriangleList(ccw, 3);
    dev.DrawTriangleList(flat, 3);
    EXPECT_EQ(canvas.Picture(), "......\n......\n......\n......\n......\n......\n");
}

TEST(Raster3DCoverage, AlwaysClipsToTheTarget)
{
    const float far = 1.0e7f;
    // No pictures are given, because these cases are judged by the guard ring alone.
    const CoverageCase cases[] = {
        {"huge", -far, -far, far, -far, -far, far, nullptr},
        {"partly left and above", -50, -50, 3, -50, -50, 3, nullptr},
        {"wholly right", 10, 0, 20, 0, 10, 5, nullptr},
    };
    for (const auto& c : cases) {
        Canvas canvas(6, 6);
        Raster3D dev = Device(canvas);
        RasterVertex v[3] = {V(c.x0, c.y0), V(c.x1, c.y1), V(c.x2, c.y2)};
        dev.DrawTriangleList(v, 3);
        // Runs 100 pixels past the canvas on both sides, so the line has to be clipped at its
        // start and its end.
        RasterVertex line[2] = {V(-100, 2), V(100, 2)};
        dev.DrawLineList(line, 2);
        EXPECT_TRUE(canvas.GuardIntact()) << c.name;
    }
    // Far corners (within the device's range) still cover every centre.
    const float wide = 1.0e5f;
    Canvas canvas(6, 6);
    Raster3D dev = Device(canvas);
    // The long side crosses x = 0 only at y = 100000, so the whole canvas lies well inside and a
    // lost pixel would mean that the large corners spoiled the edge arithmetic.
    RasterVertex v[3] = {V(-wide, -wide), V(wide, -wide), V(-wide, 3 * wide)};
    dev.DrawTriangleList(v, 3);
    EXPECT_EQ(canvas.Picture(), "######\n######\n######\n######\n######\n######\n");
}

// One bad coordinate drops the whole triangle or line, rather than being clamped to some position
// on the canvas.
TEST(Raster3DCoverage, NotANumberDrawsNothing)
{
    Canvas canvas(6, 6);
    Raster3D dev = Device(canvas);
    RasterVertex v[3] = {V(NAN, 0), V(4, 0), V(0, 4)};
    dev.DrawTriangleList(v, 3);
    RasterVertex line[2] = {V(NAN, 0), V(4, 0)};
    dev.DrawLineList(line, 2);
    EXPECT_EQ(canvas.Picture(), "......\n......\n......\n......\n......\n......\n");
}

struct LineCase {
    const char* name;
    float x0, y0, x1, y1;
    const char* picture;
};

// Ends round to the nearest pixel, halves upwards: 0.5 becomes 1 and 2.5 becomes 3, so that line
// lights 1 and 2. The pixel of the second end is left out, so a line from 5 up to 1 lights 5 to 2
// and a line with equal ends lights nothing.
TEST(Raster3DLines, BresenhamFromRoundedEndsWithoutTheLastPixel)
{
    const LineCase cases[] = {
        {"horizontal", 0, 0, 4, 0, "####..\n......\n......\n......\n......\n......\n"},
        {"diagonal", 0, 0, 3, 3, "#.....\n.#....\n..#...\n......\n......\n......\n"},
        {"rounds half up", 0.5f, 1.49f, 2.5f, 1.49f, "......\n.##...\n......\n......\n......\n......\n"},
        {"backwards", 4, 5, 4, 1, "......\n......\n....#.\n....#.\n....#.\n....#.\n"},
        {"single point", 2, 2, 2, 2, "......\n......\n......\n......\n......\n......\n"},
    };
    for (const auto& c : cases) {
        Canvas canvas(6, 6);
        Raster3D dev = Device(canvas);
        // Lines stay opaque and untextured whatever the states say.
        dev.SetAlphaBlendEnable(true);
        dev.SetBlendFactors(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
        // An alpha of 0x10 would leave little of the red if it were blended, so finding the exact
        // colour below shows that the blend states were passed over.
        RasterVertex v[2] = {V(c.x0, c.y0, 0x10FF0000u), V(c.x1, c.y1, 0x10FF0000u)};
        dev.DrawLineList(v, 2);
        EXPECT_EQ(canvas.Picture(), c.picture) << c.name;
        for (uint32_t y = 0; y < 6; ++y)
            for (uint32_t x = 0; x < 6; ++x)
                if (canvas.At(x, y) != 0xFF000000u) {
                    EXPECT_EQ(canvas.At(x, y), 0x10FF0000u) << c.name;
                }
    }
}

// The clear colour has alpha 0, and blending it would leave the old fill in place. A clear has to
// store the value as given while blending is on.
TEST(Raster3DClear, EveryPixelTakesTheColourAlphaIncluded)
{
    Canvas canvas(5, 3, 0x12345678u);
    Raster3D dev = Device(canvas);
    dev.SetAlphaBlendEnable(true);
    dev.SetBlendFactors(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
    dev.Clear(0x00FF00FFu);
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 5; ++x) EXPECT_EQ(canvas.At(x, y), 0x00FF00FFu);
    EXPECT_TRUE(canvas.GuardIntact());
}

TEST(Raster3DClear, IdentityWorldCentresTheTarget)
{
    // (x + W/2, y + H/2): the quad (-1..1) on a 4 x 4 target covers pixels 1..2... with
    // the fill rule, centres 1 and 2 on each axis.
    Canvas canvas(4, 4);
    Raster3D dev(canvas.Target(), 100, 100);  // the origin plays no part
    dev.SetIdentityWorld(true);
    RasterVertex v[4];
    const float p[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) {
        // After half the width, 2, is added, the sides run from 0.5 to 2.5 and stay clear of every
        // centre, so only 1 and 2 are covered and no edge rule decides.
        v[i].x = p[i][0] - 0.5f;
        v[i].y = p[i][1] - 0.5f;
        v[i].argb = 0xFFFFFFFFu;
    }
    dev.DrawTriangleFan(v, 4);
    EXPECT_EQ(canvas.Picture(), "....\n.##.\n.##.\n....\n");
}

// Textures.

struct Texture {
    // The view points into this object's own vector. A copy of a Texture would still point at the
    // first one's texels, and the vector must not be resized while a device uses the view.
    std::vector<uint16_t> texels;
    RasterTexture view;
    Texture(uint32_t w, uint32_t h, std::vector<uint16_t> t, RasterTexelFormat f = RasterTexelFormat::Rgb565)
        : texels(std::move(t))
    {
        view.texels = texels.data();
        view.width = w;
        view.height = h;
        // Counted in texels, unlike the target's pitch, which is in bytes.
        view.pitch = w;
        view.format = f;
    }
};

// A quad over pixel centres 0..n-1 with u, v running u0..u1, v0..v1 across it,
// so centre i gets u0 + (i + 0.5)/n (u1 - u0).
void DrawTexturedSquare(Raster3D& dev, int n, float u0, float u1, float v0, float v1, uint32_t argb = 0xFFFFFFFFu)
{
    // The sides lie half a pixel outside the first and last centres, so no centre falls on an edge
    // and the square covers exactly n by n pixels.
    float lo = -0.5f, hi = float(n) - 0.5f;
    RasterVertex v[4] = {V(lo, lo, argb, u0, v0), V(hi, lo, argb, u1, v0), V(hi, hi, argb, u1, v1),
                         V(lo, hi, argb, u0, v1)};
    dev.DrawTriangleFan(v, 4);
}

// Takes colour and alpha from the texture alone; the second argument has no part in SelectArg1.
void SelectTexture(Raster3D& dev, const RasterTexture* t)
{
    dev.SetTexture(0, t);
    dev.SetColourOp(0, StageOp::SelectArg1, StageArg::Texture, StageArg::Diffuse);
    dev.SetAlphaOp(0, StageOp::SelectArg1, StageArg::Texture, StageArg::Diffuse);
}

constexpr uint16_t kWhite565 = 0xFFFF, kRed565 = 0xF800, kBlue565 = 0x001F, kGreen565 = 0x07E0;

TEST(Raster3DTexture, PointSamplingAndWrapOfA2x2Checker)
{
    Texture checker(2, 2, {kWhite565, kRed565, kBlue565, kGreen565});
    const uint32_t expect[2][2] = {{0xFFFFFFFFu, 0xFFFF0000u}, {0xFF0000FFu, 0xFF00FF00u}};
    // Each range spans one whole repeat and must give the same picture. In -1..0 the first centre
    // has u = -0.875, which is -1.75 texels: rounding down gives -2, which wraps to texel 0, while
    // cutting towards zero would give -1 and the wrong texel.
    struct {
        const char* name;
        float u0, u1;
    } ranges[] = {{"0..1", 0, 1}, {"1..2", 1, 2}, {"-1..0", -1, 0}, {"3..4", 3, 4}};
    for (const auto& r : ranges) {
        Canvas canvas(4, 4);
        Raster3D dev = Device(canvas);
        SelectTexture(dev, &checker.view);
        DrawTexturedSquare(dev, 4, r.u0, r.u1, r.u0, r.u1);
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(canvas.At(x, y), expect[y / 2][x / 2]) << r.name;
    }
}

TEST(Raster3DTexture, OtherSizesWrapByModulo)
{
    // Three texels across is no power of two, so masking bits cannot wrap it and a true remainder
    // is needed.
    Texture strip(3, 1, {kRed565, kGreen565, kBlue565});
    Canvas canvas(6, 2);
    Raster3D dev = Device(canvas);
    SelectTexture(dev, &strip.view);
    // u from 1 to 3 over six centres: texel floor((1 + (i + 0.5)/3) 3) mod 3 = i mod 3.
    RasterVertex v[4] = {V(-0.5f, -0.5f, 0xFFFFFFFFu, 1, 0), V(5.5f, -0.5f, 0xFFFFFFFFu, 3, 0),
                         V(5.5f, 0.5f, 0xFFFFFFFFu, 3, 1), V(-0.5f, 0.5f, 0xFFFFFFFFu, 1, 1)};
    dev.DrawTriangleFan(v, 4);
    const uint32_t expect[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    // Only row 0 is compared, since the quad's height runs from -0.5 to 0.5 and covers no other
    // centre.
    for (uint32_t x = 0; x < 6; ++x) EXPECT_EQ(canvas.At(x, 0), expect[x]) << x;
}

// With keying on, the pixels under the key keep the canvas colour. With it off, the same texels
// are drawn as plain magenta, so the key in the texture has no effect without the device state.
TEST(Raster3DTexture, AKeyedTexelLeavesThePixelAsItWas)
{
    Texture keyed(2, 2, {0xF81F, kRed565, kRed565, 0xF81F});
    keyed.view.hasKey = true;
    keyed.view.key = 0xF81F;
    for (bool enabled : {true, false}) {
        Canvas canvas(4, 4, 0xFF123456u);
        Raster3D dev = Device(canvas);
        SelectTexture(dev, &keyed.view);
        // Linear is asked for while keying is on. If it were obeyed, key-coloured neighbours would
        // be mixed into the red pixels and the exact red below would fail.
        dev.SetColourKeyEnable(enabled);
        // A keyed texture is point-sampled whatever the filter says.
        dev.SetFilter(0, enabled ? TextureFilter::Linear : TextureFilter::Point);
        DrawTexturedSquare(dev, 4, 0, 1, 0, 1);
        const uint32_t key = enabled ? 0xFF123456u : 0xFFFF00FFu;
        const uint32_t expect[2][2] = {{key, 0xFFFF0000u}, {0xFFFF0000u, key}};
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(canvas.At(x, y), expect[y / 2][x / 2]) << enabled;
    }
}

// Four texels over four pixels put centre i at (i + 0.5)/4, the middle of texel i. The neighbours
// then weigh nothing, so both filters must agree exactly.
TEST(Raster3DTexture, BilinearAtTexelCentresReturnsTheTexel)
{
    std::vector<uint16_t> t(16);
    for (size_t i = 0; i < t.size(); ++i) t[i] = uint16_t(0x1234 * (i + 1));
    Texture tex(4, 4, t);
    Canvas point(4, 4), linear(4, 4);
    for (auto* c : {&point, &linear}) {
        Raster3D dev = Device(*c);
        SelectTexture(dev, &tex.view);
        dev.SetFilter(0, c == &linear ? TextureFilter::Linear : TextureFilter::Point);
        DrawTexturedSquare(dev, 4, 0, 1, 0, 1);
    }
    EXPECT_EQ(point.buffer, linear.buffer);
}

TEST(Raster3DTexture, BilinearHalfwayRoundsTheMeanHalfUp)
{
    // Between a white and a black texel (wrapped, so the neighbours are the same pair).
    Texture tex(2, 2, {kWhite565, 0x0000, kWhite565, 0x0000});
    Canvas canvas(1, 1);
    // Adding W/2 = 0.5 takes the quad's -1 to 0 to -0.5 to 0.5, around the only centre. There v is
    // 0.25, the middle of texel row 0, so the mixing is across u alone.
    Raster3D dev(canvas.Target(), 0, 0);
    SelectTexture(dev, &tex.view);
    dev.SetFilter(0, TextureFilter::Linear);
    // One pixel at centre 0 (W/2 = 0.5): u 0.5 lands halfway between texel centres.
    RasterVertex v[4] = {V(-1.0f, -1.0f, 0xFFFFFFFFu, 0.25f, 0), V(0.0f, -1.0f, 0xFFFFFFFFu, 0.75f, 0),
                         V(0.0f, 0.0f, 0xFFFFFFFFu, 0.75f, 0.5f), V(-1.0f, 0.0f, 0xFFFFFFFFu, 0.25f, 0.5f)};
    dev.DrawTriangleFan(v, 4);
    EXPECT_EQ(canvas.At(0, 0), 0xFF808080u);  // trunc(127.5 + 0.5)
}

struct StageCase {
    const char* name;
    StageOp op;
    uint16_t texel;
    RasterTexelFormat format;
    uint32_t diffuse;
    uint32_t expect;
};

// AddSigned subtracts 127 from the sum and clamps: 255 + 200 becomes 255 and 255 + 0 becomes 128.
// Modulate rounds to nearest: 125 * 128 / 255 = 62.7 gives 63. Five-bit channels widen as v * 255
// / 31 rounded down, so 0x0F0F in 5:5:5, which is (3, 24, 15), gives 24, 197 and 123; repeating
// the top bits would give 198 for the middle one.
TEST(Raster3DStages, ColourOperationsOnOneStage)
{
    const StageCase cases[] = {
        // 0x7BEF in 5:6:5 is (15, 31, 15): 123, 125, 123.
        {"add signed 127 keeps the texel", StageOp::AddSigned, 0x7BEF, RasterTexelFormat::Rgb565, 0xFF7F7F7Fu,
         0xFF7B7D7Bu},
        {"add signed clamps", StageOp::AddSigned, 0xFFFF, RasterTexelFormat::Rgb565, 0xFFC80000u, 0xFFFF8080u},
        {"modulate", StageOp::Modulate, 0xFFFF, RasterTexelFormat::Rgb565, 0xFF6496C8u, 0xFF6496C8u},
        {"modulate rounds", StageOp::Modulate, 0x7BEF, RasterTexelFormat::Rgb565, 0xFF808080u, 0xFF3E3F3Eu},
        {"select", StageOp::SelectArg1, 0x0F0F, RasterTexelFormat::Rgb555, 0xFF000000u, 0xFF18C57Bu},
    };
    for (const auto& c : cases) {
        Texture tex(1, 1, {c.texel}, c.format);
        Canvas canvas(2, 2);
        Raster3D dev = Device(canvas);
        dev.SetTexture(0, &tex.view);
        dev.SetColourOp(0, c.op, StageArg::Texture, StageArg::Diffuse);
        dev.SetAlphaOp(0, StageOp::Disable, StageArg::Texture, StageArg::Diffuse);
        DrawTexturedSquare(dev, 2, 0, 1, 0, 1, c.diffuse);
        EXPECT_EQ(canvas.At(1, 1), c.expect) << c.name;
    }
}

TEST(Raster3DStages, An4444TexelOfAlpha8OverMagenta)
{
    Texture tex(1, 1, {0x8F00}, RasterTexelFormat::Argb4444);  // red 255, alpha 136
    Canvas canvas(2, 2, 0xFFFF00FFu);
    Raster3D dev = Device(canvas);
    SelectTexture(dev, &tex.view);
    dev.SetAlphaBlendEnable(true);
    dev.SetBlendFactors(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
    DrawTexturedSquare(dev, 2, 0, 1, 0, 1);
    // (s 136 + d 119 + 127) / 255: r 255, g 0, b (255 119 + 127)/255 = 119, a (136 136 + 255 119 + 127)/255 = 192.
    EXPECT_EQ(canvas.At(0, 0), 0xC0FF0077u);
}

// The texel's alpha of 136 is stored as 0x88, and the red stays at 255: alpha neither scales the
// colour nor is forced to opaque.
TEST(Raster3DStages, BlendingOffWritesTheSourceAlpha)
{
    Texture tex(1, 1, {0x8F00}, RasterTexelFormat::Argb4444);
    Canvas canvas(2, 2, 0xFFFF00FFu);
    Raster3D dev = Device(canvas);
    SelectTexture(dev, &tex.view);
    DrawTexturedSquare(dev, 2, 0, 1, 0, 1);
    EXPECT_EQ(canvas.At(0, 0), 0x88FF0000u);
}

TEST(Raster3DStages, SecondStageBlendsByItsTextureAlphaAndKeyCountsAsZero)
{
    Texture base(1, 1, {0x7BEF});                                   // 123, 125, 123
    // Two texels over two pixels, so pixel 0 gets the green texel and pixel 1 the keyed one, while
    // the single base texel lies under both.
    Texture overlay(2, 1, {0x80F0, 0xF81F}, RasterTexelFormat::Argb4444);  // green at alpha 136; the other keyed
    overlay.view.hasKey = true;
    overlay.view.key = 0xF81F;
    Canvas canvas(2, 2);
    Raster3D dev = Device(canvas);
    dev.SetColourKeyEnable(true);
    dev.SetTexture(0, &base.view);
    dev.SetColourOp(0, StageOp::AddSigned, StageArg::Texture, StageArg::Diffuse);
    dev.SetAlphaOp(0, StageOp::Disable, StageArg::Texture, StageArg::Diffuse);
    dev.SetTexture(1, &overlay.view);
    dev.SetColourOp(1, StageOp::BlendTextureAlpha, StageArg::Texture, StageArg::Current);
    dev.SetAlphaOp(1, StageOp::SelectArg1, StageArg::Texture, StageArg::Current);
    DrawTexturedSquare(dev, 2, 0, 1, 0, 1, 0xFF7F7F7Fu);
    // g (255 136 + 125 119 + 127)/255 = 194, r and b (123 119 + 127)/255 = 57.
    EXPECT_EQ(canvas.At(0, 0), 0x8839C239u);
    // On the second stage a key does not skip the pixel. It is written, with the overlay counted
    // as alpha 0, so the blend returns the first stage's colour.
    EXPECT_EQ(canvas.At(1, 0), 0x007B7D7Bu);  // keyed: alpha 0, the first stage's colour
}

// One stage under one colour takes a shortcut through per-channel tables;
// a second stage that passes everything on takes the general steps. Both
// give the same bytes for every texel format, operation, key and target.
TEST(Raster3DStages, OneColourStageGivesTheGeneralBytes)
{
    uint32_t seed = 3;
    auto random = [&] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 8;
    };
    // One set of random texels serves all cases, large enough to bring many different channel
    // values to the per-channel tables.
    std::vector<uint16_t> texels(64 * 64);
    for (uint16_t& t : texels) t = static_cast<uint16_t>(random());
    const StageArg args[] = {StageArg::Texture, StageArg::Diffuse, StageArg::Current};
    const StageOp ops[] = {StageOp::SelectArg1, StageOp::Modulate, StageOp::AddSigned, StageOp::BlendTextureAlpha,
                           StageOp::BlendDiffuseAlpha};
    const RasterTargetFormat targets[] = {RasterTargetFormat::Argb8888, RasterTargetFormat::Rgb565,
                                          RasterTargetFormat::Rgb555};
    const uint32_t colours[] = {0xFF7F7F7Fu, 0x80C81040u, 0x00FFFFFFu, 0xFF000000u};
    int cases = 0;
    for (const RasterTexelFormat format : {RasterTexelFormat::Rgb565, RasterTexelFormat::Rgb555})
        for (const RasterTargetFormat target : targets)
            for (const StageOp op : ops)
                for (int round = 0; round < 6; ++round) {
                    // Mixing the round and the operation picks a different start for neighbouring
                    // operations; six rounds take each operation through all four colours.
                    const uint32_t colour = colours[(round + static_cast<int>(op)) % 4];
                    Texture tex(64, 64, texels, format);
                    tex.view.hasKey = round % 2 == 0;
                    // The key is taken from the texels themselves, so at least one texel matches
                    // it.
                    tex.view.key = texels[random() % texels.size()];
                    // Every texel here is the key. The second stage selects Current, so neither
                    // these texels nor their key may show in the result.
                    Texture pass(4, 4, std::vector<uint16_t>(16, tex.view.key), format);
                    pass.view.hasKey = true;
                    pass.view.key = tex.view.key;
                    // Drawn before the loop over the two ways, so both pictures use the same
                    // arguments and operations.
                    const StageArg a1 = args[random() % 3], a2 = args[random() % 3];
                    const StageOp alphaOp = round < 2 ? StageOp::Disable : ops[random() % 5];
                    std::vector<uint32_t> pictures[2];
                    for (int general = 0; general < 2; ++general) {
                        // A fresh buffer with the same start value for each way: pixels outside
                        // the triangle or left out by the key then compare equal.
                        std::vector<uint32_t> pixels(48 * 48, 0x5A5A5A5Au);
                        RasterTarget t;
                        t.pixels = reinterpret_cast<uint8_t*>(pixels.data());
                        t.width = 48;
                        t.height = 48;
                        // The pitch stays at 192 bytes for the 16-bit targets too, where a row
                        // fills only the first 96, so rows have to be stepped by pitch and not by
                        // width.
                        t.pitch = 48 * 4;
                        t.format = target;
                        Raster3D dev(t, 24, 24);
                        // Keying is off in rounds 2 and 5, so keyed textures are drawn with the
                        // state on and with it off.
                        dev.SetColourKeyEnable(round % 3 != 2);
                        dev.SetTexture(0, &tex.view);
                        dev.SetColourOp(0, op, a1, a2);
                        dev.SetAlphaOp(0, alphaOp, a2, a1);
                        if (general) {
                            dev.SetTexture(1, &pass.view);
                            dev.SetColourOp(1, StageOp::SelectArg1, StageArg::Current, StageArg::Texture);
                            dev.SetAlphaOp(1, StageOp::SelectArg1, StageArg::Current, StageArg::Texture);
                        }
                        // Texture coordinates run past 1 and below 0: they wrap.
                        RasterVertex v[3] = {V(-2, -1, colour, -0.3f, -0.2f), V(47, 3, colour, 1.7f, 0.1f),
                                             V(5, 47, colour, 0.2f, 1.9f)};
                        dev.DrawTriangleList(v, 3);
                        pictures[general] = pixels;
                    }
                    ++cases;
                    // Compares as a plain truth value, so a failure prints the case and not two
                    // lists of 2304 pixels.
                    EXPECT_TRUE(pictures[0] == pictures[1])
                        << "texels " << int(format) << " target " << int(target) << " op " << int(op) << " round "
                        << round;
                }
    // Two texel formats, three targets, five operations and six rounds make 180.
    EXPECT_EQ(cases, 180);
}

// Texture is named as the first argument but none is set, so the vertex colour has to stand in for
// it.
TEST(Raster3DStages, NoTextureMeansTheDiffuseColour)
{
    Canvas canvas(2, 2);
    Raster3D dev = Device(canvas);
    dev.SetColourOp(0, StageOp::SelectArg1, StageArg::Texture, StageArg::Diffuse);
    DrawTexturedSquare(dev, 2, 0, 1, 0, 1, 0xFF102030u);
    EXPECT_EQ(canvas.At(1, 0), 0xFF102030u);
}

TEST(Raster3DTargets, SixteenBitPicturesPackByTruncation)
{
    for (auto format : {RasterTargetFormat::Rgb565, RasterTargetFormat::Rgb555}) {
        std::vector<uint16_t> pixels(4, 0);
        RasterTarget t;
        t.pixels = reinterpret_cast<uint8_t*>(pixels.data());
        t.width = 2;
        t.height = 2;
        // Two 16-bit pixels per row, given in bytes.
        t.pitch = 4;
        t.format = format;
        Raster3D dev(t, 1, 1);
        dev.Clear(0xFFFF00FFu);
        // Full red and blue with no green: the 5:5:5 form has one green bit fewer and an unused
        // top bit, so its red sits one place lower.
        const uint16_t magenta = format == RasterTargetFormat::Rgb565 ? 0xF81F : 0x7C1F;
        EXPECT_EQ(pixels[3], magenta);
        // Half-white over magenta: r 255, g 128, b 255 -> 5:6:5 (31, 32, 31), 5:5:5 (31, 16, 31).
        dev.SetAlphaBlendEnable(true);
        dev.SetBlendFactors(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
        // Sides at -0.5 and 1.5 enclose all four centres, so each pixel of the target is blended
        // once.
        RasterVertex v[4] = {V(-0.5f, -0.5f, 0x80FFFFFFu), V(1.5f, -0.5f, 0x80FFFFFFu), V(1.5f, 1.5f, 0x80FFFFFFu),
                             V(-0.5f, 1.5f, 0x80FFFFFFu)};
        dev.DrawTriangleFan(v, 4);
        const uint16_t expect = format == RasterTargetFormat::Rgb565 ? uint16_t(0xF81F | (32 << 5))
                                                                     : uint16_t(0x7C1F | (16 << 5));
        for (uint16_t p : pixels) EXPECT_EQ(p, expect);
    }
}

TEST(Raster3DTargets, WildCoordinatesNeverWriteOutsideTheTarget)
{
    // Positions far off the target and texture coordinates far out of range, NaN and
    // infinities among them, through every stage path.
    Texture tex(3, 5, std::vector<uint16_t>(15, 0x1234));
    tex.view.hasKey = true;
    tex.view.key = 0x1234;
    Canvas canvas(16, 9);
    Raster3D dev = Device(canvas);
    dev.SetTexture(0, &tex.view);
    dev.SetTexture(1, &tex.view);
    dev.SetColourOp(1, StageOp::BlendTextureAlpha, StageArg::Texture, StageArg::Current);
    dev.SetAlphaBlendEnable(true);
    dev.SetBlendFactors(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
    const float wild[] = {0.0f, 3.5f, -7.25f, 15.9f, 1.0e6f, -1.0e6f, 3.0e9f, -1.0e30f, INFINITY, -INFINITY};
    uint32_t state = 1;
    auto pick = [&] {
        state = state * 1103515245u + 12345u;
        return wild[(state >> 16) % (sizeof(wild) / sizeof(wild[0]))];
    };
    for (int i = 0; i < 3000; ++i) {
        // Keying changes every third round and the filter every second, so six rounds in a row
        // pass through all four combinations.
        dev.SetColourKeyEnable(i % 3 == 0);
        dev.SetFilter(0, i % 2 ? TextureFilter::Linear : TextureFilter::Point);
        RasterVertex v[3];
        for (auto& p : v) {
            // The round number stays below 4096 and so alters only the low bits of the colour;
            // alpha keeps 0x80 and each draw blends.
            p = V(pick(), pick(), 0x80FFFFFFu ^ uint32_t(i), pick(), pick());
        }
        dev.DrawTriangleList(v, 3);
        if (i % 20 == 0) dev.DrawLineList(v, 2);  // far ends walk their whole length
    }
    // Only the ring is checked: what such triangles put inside the canvas is left open here.
    EXPECT_TRUE(canvas.GuardIntact());
}

TEST(Raster3DDeterminism, TheSameCallsGiveTheSameBytes)
{
    std::vector<uint16_t> t(64);
    for (size_t i = 0; i < t.size(); ++i) t[i] = uint16_t(i * 2654435761u >> 7);
    Texture tex(8, 8, t);
    std::vector<uint32_t> first;
    // Each run has a new canvas and device, so nothing from the first can leak into the second
    // except through state shared between devices.
    for (int run = 0; run < 2; ++run) {
        Canvas canvas(32, 32);
        Raster3D dev = Device(canvas);
        dev.SetTexture(0, &tex.view);
        dev.SetFilter(0, TextureFilter::Linear);
        dev.SetAlphaBlendEnable(true);
        dev.SetBlendFactors(BlendFactor::SrcAlpha, BlendFactor::InvSrcAlpha);
        // Uneven positions, colours and texture coordinates bring rounding into every step, where
        // a difference between runs would show.
        RasterVertex v[3] = {V(1.3f, 2.7f, 0xC0FF8040u, 0.1f, 0.2f), V(30.1f, 5.2f, 0x80204080u, 1.7f, 0.4f),
                             V(7.7f, 29.9f, 0xFF00FF00u, 0.3f, 2.2f)};
        dev.DrawTriangleList(v, 3);
        if (run == 0) {
            // Keeps the whole buffer, ring included, so a stray write in only one of the runs
            // would also make the comparison fail.
            first = canvas.buffer;
        } else {
            EXPECT_EQ(canvas.buffer, first);
        }
    }
}

}  // namespace
