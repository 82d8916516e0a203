// The four views of a generated class-5 building (a few thousand blocks,
// shaded, textured, keyed, overlaid and full blocks) drawn at zoom 3 into a
// 640 x 1792 canvas, back to front, by the block renderer; and, when Mesa's
// off-screen OpenGL is there, the same faces and outlines drawn by its
// fixed-function pipeline into a buffer of the same size (the same textures,
// blending, and the key as an alpha test). Prints both times and their ratio.
//
// Mesa picks its own thread count (LP_NUM_THREADS); run with LP_NUM_THREADS=1
// for a single-core comparison.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/support/osmesa_peer.h"
#include "building/render/block_renderer.h"
#include "building/model/image_library.h"
#include "building/model/texture.h"
#include "building/model/texture_table.h"
#include "graphics/buffers/buffer_w95.h"
#include "tests/support/test_display_driver.h"


namespace {

constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 1792;
constexpr int32_t kSide = 40;  // class 5: eight cells per class
constexpr float kScale = 8.0f;  // zoom 3
constexpr uint32_t kBackground = 0xFFFF00FFu;
constexpr cKXPoint kOrigin{320, 1344};

// One sequence feeds both the textures and the model. Textures are made first, so changing a
// texture's size or the order of the calls also changes the generated building.
uint32_t gSeed = 12345;
uint32_t Random(uint32_t n)
{
    gSeed = gSeed * 1103515245u + 12345u;
    return (gSeed >> 16) % n;
}

// Texture slots: 1 a 16 x 16 swatch, 2 a 256 x 256 atlas, 3 a keyed picture,
// 4 a translucent 4:4:4:4 overlay, 5 the picture of the full blocks.
struct sTextures {
    cImageEntry entries[6] = {cImageEntry(nullptr), cImageEntry(nullptr), cImageEntry(nullptr),
                              cImageEntry(nullptr), cImageEntry(nullptr), cImageEntry(nullptr)};
    cTextureTable* table = new cTextureTable;

    sTextures()
    {
        table->AddRef();
        Make(1, 16, eTextureFormat::k565, kImageFlagOpaque);
        Make(2, 256, eTextureFormat::k565, kImageFlagOpaque);
        Make(3, 64, eTextureFormat::k565, kImageFlagKeyed);
        Make(4, 256, eTextureFormat::k4444, 0);
        Make(5, 128, eTextureFormat::k565, kImageFlagOpaque);
    }
    ~sTextures() { table->Release(); }
    void Make(uint32_t slot, uint32_t size, eTextureFormat format, uint32_t flags)
    {
        // Entry 0 is never filled or put into the table; faces that carry 0 as their texture
        // number are the untextured ones.
        cImageEntry& e = entries[slot];
        e.mTexture = cTexture::Create(size, size, format);
        uint16_t* bits = e.mTexture->GetBits();
        for (uint32_t i = 0; i < size * size; ++i) {
            bits[i] = static_cast<uint16_t>(Random(65536));
            // Random texels that happen to equal the key are replaced, so an opaque texture has no
            // key colour and a keyed one has it only where it is set below.
            if (format == eTextureFormat::k565 && bits[i] == kTextureKey565)
                bits[i] = 0;
        }
        if (flags & kImageFlagKeyed) {
            // Every seventh texel becomes a hole. As 64 leaves a remainder of 1 when divided by 7,
            // the holes shift by one column per row instead of forming stripes.
            for (uint32_t i = 0; i < size * size; i += 7) bits[i] = kTextureKey565;
            e.mTexture->SetColorKey(kTextureKey565);
        }
        e.mFlags = flags;
        e.mWidth = e.mHeight = static_cast<float>(size);
        e.mInvWidth = e.mInvHeight = 1.0f / static_cast<float>(size);
        table->SetSlot(slot, &e);
    }
};

struct sPlacedBlock {
    int32_t x, y, z;
    BlockRecord block;
};

// Columns of random height with towers, random shapes on top, faces
// shaded or textured; faces against a neighbouring cube are hidden.
std::vector<sPlacedBlock> GenerateModel()
{
    // All heights are settled before any block is made, because hiding faces needs the columns at
    // x + 1 and y + 1 too.
    std::vector<int32_t> height(kSide * kSide);
    for (int32_t x = 0; x < kSide; ++x)
        for (int32_t y = 0; y < kSide; ++y) {
            int32_t h = 1 + static_cast<int32_t>(Random(3));
            // Towers stand on the inner 6 x 6 cells of some 8 x 8 tiles. Ordinary columns are 1 to
            // 3 blocks high, towers 5 to 12.
            if ((x / 8 + y / 8) % 3 == 0 && x % 8 > 1 && y % 8 > 1)
                h += 4 + static_cast<int32_t>(Random(6));
            height[x * kSide + y] = h;
        }
    auto cubeAt = [&](int32_t x, int32_t y, int32_t z) {
        // The top block of a column does not count, since it may have another shape and not cover
        // its neighbour. A column of height 5 answers true for z 0 to 3; cells outside the grid
        // answer false, so outer walls stay visible.
        return x >= 0 && y >= 0 && x < kSide && y < kSide && z < height[x * kSide + y] - 1;
    };
    std::vector<sPlacedBlock> blocks;
    for (int32_t x = 0; x < kSide; ++x)
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t z = 0; z < height[x * kSide + y]; ++z) {
                const bool top = z == height[x * kSide + y] - 1;
                uint32_t shape = 0;
                if (top) {
                    const uint32_t pick = Random(20);
                    // Of twenty picks, eight give shape 0, two give shape 15 and ten give one of 1
                    // to 14, where 8 is turned into 0.
                    shape = pick < 8 ? 0 : (pick < 10 ? 15 : 1 + Random(14));
                    if (shape == 8)
                        shape = 0;
                }
                BlockRecord b;
                b.word0 = PackBlockWord(shape, top ? Random(4) : 0, static_cast<uint32_t>(z), 0);
                uint32_t mask = 0xFF;
                if (shape == 0) {
                    // Bit 0 is the upper face, bits 1 to 4 the sides towards -y, -x, +y and +x.
                    // The second test also hides the upper face just below the top block, for
                    // which cubeAt answers false: with height 5 that is the block at z = 3.
                    if (cubeAt(x, y, z + 1) || (!top && z + 1 < height[x * kSide + y])) mask &= ~0x01u;
                    if (cubeAt(x, y - 1, z)) mask &= ~0x02u;
                    if (cubeAt(x - 1, y, z)) mask &= ~0x04u;
                    if (cubeAt(x, y + 1, z)) mask &= ~0x08u;
                    if (cubeAt(x + 1, y, z)) mask &= ~0x10u;
                }
                b.word1 = mask;
                for (uint32_t f = 0; f < 6; ++f) {
                    // Eight picks in twenty leave the face untextured, six take slot 1, three slot
                    // 2 and three slot 3. The overlay comes only with pick 19, so it always lies
                    // on a keyed texture.
                    const uint32_t pick = Random(20);
                    uint8_t* face = b.faces[f];
                    face[0] = pick < 8 ? 0 : (pick < 14 ? 1 : (pick < 17 ? 2 : 3));
                    face[1] = static_cast<uint8_t>(Random(256));
                    face[2] = pick == 19 ? 4 : 0;
                    face[3] = static_cast<uint8_t>(Random(256));
                }
                if (shape == 15)
                    for (uint32_t r = 1; r < 5; ++r) b.faces[r][0] = 5;
                blocks.push_back({x, y, z, b});
            }
    return blocks;
}

// A view turns the grid by quarter turns; blocks turn with it. Drawn back
// to front.
std::vector<sPeerBlock> ViewOrder(const std::vector<sPlacedBlock>& blocks, uint32_t view)
{
    struct sViewBlock {
        sPeerBlock peer;
        int32_t depth, z, x;
    };
    std::vector<sViewBlock> order;
    order.reserve(blocks.size());
    for (const sPlacedBlock& p : blocks) {
        int32_t x = p.x, y = p.y;
        for (uint32_t i = 0; i < view; ++i) {
            const int32_t t = x;
            // One quarter turn maps (x, y) to (39 - y, x), so the corner (0, 0) goes to (39, 0),
            // then (39, 39), then (0, 39).
            x = kSide - 1 - y;
            y = t;
        }
        BlockRecord b = p.block;
        b.SetRotation(b.Rotation() + view);
        const int32_t s = static_cast<int32_t>(kScale);
        // A step in x moves 8 pixels right and 4 down, a step in y 8 left and 4 down, and a level
        // 8 up. Cell (0, 0) at level 0 lands at 320, 1024.
        const cKXPoint at{kOrigin.x + (x - y) * s, kOrigin.y - 320 + (x + y) * s / 2 - p.z * s};
        order.push_back({{at, b, false}, x + y, p.z, x});
    }
    std::sort(order.begin(), order.end(), [](const sViewBlock& a, const sViewBlock& b) {
        // Farther diagonals come first, then lower levels. Ordering by x last leaves no ties
        // between different cells, so the result does not depend on how std::sort treats equal
        // elements.
        if (a.depth != b.depth) return a.depth < b.depth;
        if (a.z != b.z) return a.z < b.z;
        return a.x < b.x;
    });
    std::vector<sPeerBlock> out;
    out.reserve(order.size());
    for (const sViewBlock& v : order)
        out.push_back(v.peer);
    return out;
}

using Clock = std::chrono::steady_clock;
double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Sorts its own copy and needs at least one value. With seven runs it returns the fourth smallest,
// so a single slow run does not shift the result.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void RenderOurs(cBlockRenderer& r, const std::vector<std::vector<sPeerBlock>>& views)
{
    for (uint32_t v = 0; v < 4; ++v) {
        // The angle must match the quarter turns ViewOrder applied to this list, 128 for each
        // view.
        r.SetViewAngle(4, static_cast<int32_t>(v * 128));
        r.SetLightAzimuth(0);
        r.ClearTarget(kBackground);
        r.BeginScene();
        for (const sPeerBlock& b : views[v]) r.DrawBlock(b.at, b.block, false, 0);
        r.EndScene();
    }
}

}  // namespace

int main()
{
    travonel_test::cTestDisplayDriver driver;
    KXBufferStaticSetup(&driver);
    {
        sTextures textures;
        const std::vector<sPlacedBlock> model = GenerateModel();
        std::vector<std::vector<sPeerBlock>> views;
        for (uint32_t v = 0; v < 4; ++v) views.push_back(ViewOrder(model, v));

        cKXBufferW95* canvas = new cKXBufferW95();
        canvas->AddRef();
        canvas->Init(kWidth, kHeight, cKXPixelFormat(kKXPixelFormat32), nullptr, 0, 1, 0);
        cBlockRenderer r;
        r.SetOrigin(kOrigin);
        r.SetTextureTable(textures.table);
        r.SetRenderTarget(canvas);
        r.SetScale(kScale);
        r.SetSmoothTextures(true);
        r.SetOutlineFlag(true);

        constexpr int kRuns = 7;
        std::vector<double> ours;
        RenderOurs(r, views);  // warm up
        for (int i = 0; i < kRuns; ++i) {
            const Clock::time_point start = Clock::now();
            RenderOurs(r, views);
            ours.push_back(Millis(Clock::now() - start));
        }
        std::printf("blocks %zu, canvas %u x %u, zoom 3\n", model.size(), kWidth, kHeight);
        std::printf("block renderer: four views %.2f ms (median of %d)\n", Median(ours), kRuns);

#ifdef TRAVONEL_BENCH_OSMESA
        cGlRecorder recorder(r, *textures.table);
        std::vector<std::vector<sGlBatch>> batches;
        for (uint32_t v = 0; v < 4; ++v) {
            r.SetViewAngle(4, static_cast<int32_t>(v * 128));
            // Recorded before timing starts, so the Mesa figure covers drawing prepared batches,
            // while the block renderer's figure includes its walk over the blocks.
            batches.push_back(recorder.Record(views[v]));
        }
        std::printf("faces: %zu triangles, %zu outline lines over four views\n", recorder.triangles,
                    recorder.lines);
        cMesaPeer mesa(kWidth, kHeight, kOrigin, *textures.table);
        if (!mesa.Ready()) {
            std::printf("Mesa: no off-screen context\n");
        } else {
            auto drawMesa = [&] {
                for (uint32_t v = 0; v < 4; ++v) mesa.Draw(batches[v]);
                // Counted in the measured time, after all four views have been handed over.
                mesa.Finish();
            };
            drawMesa();
            std::vector<double> gl;
            for (int i = 0; i < kRuns; ++i) {
                const Clock::time_point start = Clock::now();
                drawMesa();
                gl.push_back(Millis(Clock::now() - start));
            }
            std::printf("Mesa (%s): four views %.2f ms (median of %d)\n", mesa.Renderer(), Median(gl), kRuns);
            std::printf("ratio Mesa / ours: %.2f\n", Median(gl) / Median(ours));
            // The last view from both, as a check that they drew the same picture.
            canvas->Lock(kKXLockPixels);
            size_t differ = 0, covered = 0;
            for (uint32_t y = 0; y < kHeight; ++y) {
                const auto* row =
                    reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(canvas->GetBits()) + size_t{y} * canvas->GetPitch());
                for (uint32_t x = 0; x < kWidth; ++x) {
                    const uint32_t a = row[x], b = mesa.Pixels()[size_t{y} * kWidth + x];
                    int worst = 0;
                    // Compares the three low bytes and leaves out the top one. 0x50 against 0x59
                    // is a difference of 9 and counts, 0x58 does not.
                    for (int s = 0; s < 24; s += 8)
                        worst = std::max(worst, std::abs(int(a >> s & 0xFF) - int(b >> s & 0xFF)));
                    differ += worst > 8;
                    covered += a != kBackground;
                }
            }
            canvas->Unlock(kKXLockPixels);
            std::printf("last view: %zu pixels drawn, %zu differ by more than 8 in a channel\n", covered, differ);
        }
#else
        std::printf("Mesa comparison not built (no osmesa)\n");
#endif
        // The renderer lives until the end of the scope, so it has to let go of the canvas before
        // the canvas is released.
        r.SetRenderTarget(nullptr);
        canvas->Release();
    }
    KXBufferResetStaticSetup();
    return 0;
}
