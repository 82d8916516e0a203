// Drawing a 512 x 512 sprite (about a third of its pixels transparent, in
// runs) into 16-bit rows: plain, with edge blending, 2x zoomed, and the
// weighted draws by opacity and by an alpha map, unscaled and 2x.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "foundation/com/com_director.h"
#include "graphics/blend/blend_tables.h"
#include "graphics/blend/pixel_blend.h"
#include "graphics/sprites/rle_draw.h"
#include "graphics/sprites/rle_image_data.h"

namespace {

constexpr uint32_t kSide = 512;
constexpr uint16_t kKey = 0xF81F;

// The encoded sprite and a weight map of the same size, shared by the benchmarks below. Building
// it also prepares the 5:6:5 blend tables and functions, so a benchmark has to fetch the sprite
// before it draws.
struct cSprite {
    std::vector<uint8_t> block;
    cKXRLESpans spans;
    std::vector<uint8_t> map;

    cSprite()
    {
        std::vector<uint16_t> pixels(size_t{kSide} * kSide);
        uint32_t state = 12345;
        bool keyRun = false;
        for (uint16_t& p : pixels) {
            state = state * 1103515245u + 12345u;
            // A new choice falls due when the top byte is below 40, at about 16 pixels in 100, so
            // a choice lasts some six pixels on average. Five of the sixteen values of the next
            // four bits start a transparent run, which makes about 31 percent key pixels.
            if ((state >> 24) < 40)
                keyRun = (state >> 20 & 15) < 5;
            const uint16_t v = static_cast<uint16_t>(state >> 8);
            // An opaque pixel that happens to equal the key becomes 0, so that only the key runs
            // are transparent.
            p = keyRun ? kKey : (v == kKey ? 0 : v);
        }
        cKXRLESource source{pixels.data(), kSide * 2, kSide, kSide, 16, 7, kKey};
        cKXRLEImageData* data = nullptr;
        uint32_t size = 0;
        KXEncodeRLEImageData(source, &data, &size);
        // Copies the encoded data into the vector, so the encoder's block can be freed at once.
        // The spans are opened on this copy, and block must stay unchanged while they are used.
        block.assign(KXRLEBytes(data), KXRLEBytes(data) + size);
        KXFreeRLEImageData(data);
        KXOpenRLESpans(block.data(), block.size(), &spans);
        map.resize(size_t{kSide} * kSide);
        // Gives weights from 0 to 31 that start one step higher in each row: index 0 gives 0 and
        // index 512, the start of row 1, gives (3584 + 1) % 32 = 1.
        for (size_t i = 0; i < map.size(); ++i)
            map[i] = static_cast<uint8_t>((i * 7 + i / kSide) % 32);
        KXBuildBlendTables(cKXPixelFormat(kKXPixelFormat565));
        KXSelectBlendFunctions(cKXPixelFormat(kKXPixelFormat565));
    }
};

const cSprite& Sprite()
{
    // Built on the first call and reused afterwards. The benchmarks call this before their timed
    // loops, so the encoding isn't measured.
    static const cSprite sprite;
    return sprite;
}

// A square 16-bit area and the row description that points into it. A copy's rows would still
// point at the pixels of the original.
struct cTarget {
    std::vector<uint16_t> pixels;
    cKXPixelRows16 rows;

    explicit cTarget(uint32_t side) : pixels(size_t{side} * side, 0x8410)
    {
        rows.bits = reinterpret_cast<uint8_t*>(pixels.data());
        // In bytes, two for each pixel.
        rows.pitch = side * 2;
        rows.width = side;
        rows.height = side;
    }
};

const cKXRect kSource{0, 0, kSide, kSide};
const cKXRect kPlain{0, 0, kSide, kSide};
const cKXRect kDouble{0, 0, 2 * kSide, 2 * kSide};

// All callers pass the 512 x 512 source size, even for the 2x draws that fill a target four times
// as large, so the rates compare per sprite pixel.
void Finish(benchmark::State& state, cTarget& target, uint64_t pixels)
{
    benchmark::DoNotOptimize(target.pixels.data());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * pixels));
}

void BM_DrawPlain(benchmark::State& state)
{
    const cSprite& sprite = Sprite();
    cTarget target(kSide);
    for (auto _ : state) {
        KXDrawRLESpans(sprite.spans, kKey, false, kSource, kPlain, target.rows);
        benchmark::ClobberMemory();
    }
    Finish(state, target, uint64_t{kSide} * kSide);
}

void BM_DrawEdgeBlended(benchmark::State& state)
{
    const cSprite& sprite = Sprite();
    cTarget target(kSide);
    for (auto _ : state) {
        KXDrawRLESpans(sprite.spans, kKey, true, kSource, kPlain, target.rows);
        benchmark::ClobberMemory();
    }
    Finish(state, target, uint64_t{kSide} * kSide);
}

void BM_DrawZoom2x(benchmark::State& state)
{
    const cSprite& sprite = Sprite();
    // Must be 1024 on a side, since kDouble covers that whole area.
    cTarget target(2 * kSide);
    for (auto _ : state) {
        KXZoomRLESpans(sprite.spans, kKey, kSource, kDouble, target.rows);
        benchmark::ClobberMemory();
    }
    Finish(state, target, uint64_t{kSide} * kSide);
}

// Shared body of the three weighted draws. Zoom decides both the target size and the destination
// rectangle, which have to agree.
void Weighted(benchmark::State& state, eKXSpanWeight mode, eKXSpanZoom zoom)
{
    const cSprite& sprite = Sprite();
    const uint32_t side = zoom == eKXSpanZoom::kNone ? kSide : 2 * kSide;
    cTarget target(side);
    cKXSpanWeights weights;
    weights.mode = mode;
    // Both the constant and the map are filled in whatever the mode; mode tells the draw which
    // kind of weight is wanted.
    weights.value = 19;
    weights.a = {sprite.map.data(), kSide, kSide, kSide, 0, 0};
    // Refers to one of the two namespace constants, so the reference stays valid through the loop.
    const cKXRect& dst = zoom == eKXSpanZoom::kNone ? kPlain : kDouble;
    for (auto _ : state) {
        KXBlendRLESpans(sprite.spans, kKey, weights, zoom, kSource, dst, target.rows);
        benchmark::ClobberMemory();
    }
    Finish(state, target, uint64_t{kSide} * kSide);
}

void BM_DrawTranslucent(benchmark::State& state) { Weighted(state, eKXSpanWeight::kConstant, eKXSpanZoom::kNone); }
void BM_DrawAlphaMap(benchmark::State& state) { Weighted(state, eKXSpanWeight::kMap, eKXSpanZoom::kNone); }
void BM_DrawAlphaMapZoom2x(benchmark::State& state) { Weighted(state, eKXSpanWeight::kMap, eKXSpanZoom::kOddSizes); }

}  // namespace

BENCHMARK(BM_DrawPlain);
BENCHMARK(BM_DrawEdgeBlended);
BENCHMARK(BM_DrawZoom2x);
BENCHMARK(BM_DrawTranslucent);
BENCHMARK(BM_DrawAlphaMap);
BENCHMARK(BM_DrawAlphaMapZoom2x);
BENCHMARK_MAIN();
