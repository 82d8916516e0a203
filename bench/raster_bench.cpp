// The software 3D device drawing a building-like load into a 640 x 1792 canvas:
// a few thousand small isometric faces, flat, keyed-textured, modulated and
// blended, plus their outlines.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/raster3d/raster3d.h"

namespace {

constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 1792;
constexpr int kFaces = 4000;

// Holds the canvas, the texture and the face vertices for one benchmark. The texture points into
// swatch, so a copied Scene would still refer to the texels of the original.
struct Scene {
    std::vector<uint32_t> canvas = std::vector<uint32_t>(size_t{kWidth} * kHeight, 0xFF000000u);
    std::vector<uint16_t> swatch = std::vector<uint16_t>(16 * 16);
    plat::RasterTexture texture;
    std::vector<plat::RasterVertex> quads;  // four vertices per face

    Scene()
    {
        uint32_t state = 7;
        for (uint16_t& t : swatch) {
            state = state * 1103515245u + 12345u;
            t = static_cast<uint16_t>(state >> 16);
            // Random texels that equal the key are set to 0, so the one placed at index 5 (row 0,
            // column 5) is the only transparent texel of the 256.
            if (t == 0xF81F) t = 0;
        }
        swatch[5] = 0xF81F;
        texture.texels = swatch.data();
        // This pitch is in texels, whereas the target's pitch below is in bytes.
        texture.width = texture.height = texture.pitch = 16;
        texture.hasKey = true;
        texture.key = 0xF81F;
        // Diamonds of a 32 x 16 top face on a grid, like blocks at zoom 3.
        for (int i = 0; i < kFaces; ++i) {
            // Keeps whole faces on the canvas: centres run from 32 to 607 across and from 32 to
            // 1759 down, and a face reaches 16 and 8 pixels beyond its centre. Face 1 is centred
            // at (69, 85).
            float cx = float(32 + (i * 37) % (kWidth - 64)), cy = float(32 + (i * 53) % (kHeight - 64));
            // The product wraps at 32 bits before the shift, and the top byte is made opaque: face
            // 1 gets 0xFF9E3779.
            uint32_t c = 0xFF000000u | (uint32_t(i) * 2654435761u >> 8);
            plat::RasterVertex v[4];
            const float p[4][2] = {{0, -8}, {16, 0}, {0, 8}, {-16, 0}};
            const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            for (int k = 0; k < 4; ++k) {
                // Vertex positions are relative to the canvas centre, (320, 896). The top corner
                // of face 0, at (32, 24) on the canvas, becomes (-288, -872).
                v[k].x = cx + p[k][0] - float(kWidth / 2);
                v[k].y = cy + p[k][1] - float(kHeight / 2);
                v[k].argb = c;
                v[k].u0 = uv[k][0];
                v[k].v0 = uv[k][1];
                quads.push_back(v[k]);
            }
        }
    }
    // Only a view of the canvas, valid as long as the scene lives. The pitch is 640 * 4 = 2,560
    // bytes.
    plat::RasterTarget Target()
    {
        plat::RasterTarget t;
        t.pixels = reinterpret_cast<uint8_t*>(canvas.data());
        t.width = kWidth;
        t.height = kHeight;
        t.pitch = kWidth * 4;
        return t;
    }
};

enum Mode { kFlat, kKeyed, kModulatedLinear, kBlended };

// Sets up a new device for each frame, so no state carries over from the pass before; flat mode
// leaves the texture stage as the device starts with it.
void Draw(Scene& scene, Mode mode)
{
    plat::Raster3D dev(scene.Target(), 0, 0);
    dev.Clear(0xFFFF00FFu);
    if (mode != kFlat) {
        dev.SetTexture(0, &scene.texture);
        dev.SetColourOp(0, mode == kKeyed ? plat::StageOp::SelectArg1 : plat::StageOp::Modulate,
                        plat::StageArg::Texture, plat::StageArg::Diffuse);
        // Alpha comes from the vertex and not from the texture, which is what lets blended mode
        // set its opacity through the vertex colours.
        dev.SetAlphaOp(0, plat::StageOp::SelectArg1, plat::StageArg::Diffuse, plat::StageArg::Diffuse);
    }
    dev.SetColourKeyEnable(mode == kKeyed);
    if (mode == kModulatedLinear) dev.SetFilter(0, plat::TextureFilter::Linear);
    if (mode == kBlended) {
        dev.SetAlphaBlendEnable(true);
        dev.SetBlendFactors(plat::BlendFactor::SrcAlpha, plat::BlendFactor::InvSrcAlpha);
        // Rewrites the alpha of the scene's own vertices to 0x80, about half. Later passes store
        // the same values again, and other modes are unaffected because each benchmark run builds
        // its own Scene.
        for (auto& v : scene.quads) v.argb = (v.argb & 0x00FFFFFFu) | 0x80000000u;
    }
    for (size_t i = 0; i + 4 <= scene.quads.size(); i += 4) {
        dev.DrawTriangleFan(&scene.quads[i], 4);
        // The line covers just the first edge of the face, from its top corner to its right one.
        plat::RasterVertex outline[2] = {scene.quads[i], scene.quads[i + 1]};
        dev.DrawLineList(outline, 2);
    }
}

void BM_Raster(benchmark::State& state)
{
    Scene scene;
    const Mode mode = static_cast<Mode>(state.range(0));
    for (auto _ : state) {
        Draw(scene, mode);
        benchmark::DoNotOptimize(scene.canvas.data());
        benchmark::ClobberMemory();
    }
    // A fan of four vertices is two triangles, so a pass counts 8,000; the lines are not counted.
    state.SetItemsProcessed(state.iterations() * kFaces * 2);
}
BENCHMARK(BM_Raster)->Arg(kFlat)->Arg(kKeyed)->Arg(kModulatedLinear)->Arg(kBlended)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
