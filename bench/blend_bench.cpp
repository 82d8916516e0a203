// A 50% blend of one 800 x 600 5:6:5 area into another: through the mix
// table a row at a time, through the process-wide table blend routine a
// pixel at a time (as sprite drawing uses it), and by the float weight.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "graphics/blend/blend_rows.h"
#include "graphics/blend/blend_tables.h"
#include "graphics/blend/pixel_blend.h"

namespace {

constexpr uint32_t kWidth = 800;
constexpr uint32_t kHeight = 600;
constexpr uint32_t kPitch = kWidth * 2;

std::vector<uint16_t> Pattern16(uint32_t seed)
{
    std::vector<uint16_t> pixels(size_t{kWidth} * kHeight);
    uint32_t state = seed;
    for (uint16_t& p : pixels) {
        // The same seed gives the same pixels on every run. The product wraps at 32 bits, and the
        // upper half is used because the low bits of such a generator repeat after short periods.
        state = state * 1103515245u + 12345u;
        p = static_cast<uint16_t>(state >> 16);
    }
    return pixels;
}

void BM_BlendHalfTableRows(benchmark::State& state)
{
    // Built before the loop, so the table set-up is not part of the measured time.
    KXBuildBlendTables(cKXPixelFormat(kKXPixelFormat565));
    const std::vector<uint16_t> src = Pattern16(1);
    std::vector<uint16_t> dst = Pattern16(2);
    const uint32_t level = KXAlphaToLevel(0.5f);
    for (auto _ : state) {
        // The destination is not restored between iterations: each pass blends into the result of
        // the one before, so it drifts towards the source while the number of pixels stays the
        // same.
        KXBlendRows(kKXPixelFormat565, {src.data(), kPitch}, {dst.data(), kPitch}, kWidth, kHeight, level, nullptr);
        // Together with the clobber this keeps the compiler from dropping stores that nothing
        // reads afterwards.
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    // One iteration counts as 800 * 600 = 480000 pixels.
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

void BM_BlendHalfTableRoutine(benchmark::State& state)
{
    KXBuildBlendTables(cKXPixelFormat(kKXPixelFormat565));
    KXSelectBlendFunctions(cKXPixelFormat(kKXPixelFormat565));
    const std::vector<uint16_t> src = Pattern16(1);
    std::vector<uint16_t> dst = Pattern16(2);
    for (auto _ : state) {
        for (size_t i = 0; i < dst.size(); ++i)
            dst[i] = KXBlendPixels(src[i], dst[i], 16);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

// Needs no table set-up, as the weight is passed as a float for each pixel.
void BM_BlendHalfFloat(benchmark::State& state)
{
    const std::vector<uint16_t> src = Pattern16(1);
    std::vector<uint16_t> dst = Pattern16(2);
    for (auto _ : state) {
        for (size_t i = 0; i < dst.size(); ++i)
            KXBlend565(&dst[i], src[i], 0.5f);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}

}  // namespace

BENCHMARK(BM_BlendHalfTableRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlendHalfTableRoutine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BlendHalfFloat)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
