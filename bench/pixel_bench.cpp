// Pixel format conversion of a 1024 x 1024 area and run-length encoding of a
// 512 x 512 sprite about half of whose pixels are the key.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "graphics/blend/pixel_blend.h"
#include "graphics/buffers/pixel_format.h"
#include "graphics/sprites/rle_image_data.h"

namespace {

constexpr uint32_t kSide = 1024;

// Same fixed-seed generator for any size. It keeps the upper 16 bits of the state, which vary
// better than the lower ones.
std::vector<uint16_t> Pattern16(uint32_t width, uint32_t height)
{
    std::vector<uint16_t> pixels(size_t{width} * height);
    uint32_t state = 12345;
    for (uint16_t& p : pixels) {
        state = state * 1103515245u + 12345u;
        p = static_cast<uint16_t>(state >> 16);
    }
    return pixels;
}

// Converts one buffer in place, so from the second pass on the input is the result of the pass
// before, read again as the from format. Pixel values therefore drift from the first pattern,
// while the area handled stays the same.
void ConvertPixelRows(benchmark::State& state, uint32_t from, uint32_t to)
{
    std::vector<uint16_t> pixels = Pattern16(kSide, kSide);
    for (auto _ : state) {
        KXConvertPixelRows(pixels.data(), kSide * 2, kSide, kSide, from, to);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_Convert565To555(benchmark::State& state) { ConvertPixelRows(state, 7, 5); }
void BM_Convert555To565(benchmark::State& state) { ConvertPixelRows(state, 5, 7); }

void BM_Unpack565To32(benchmark::State& state)
{
    const std::vector<uint16_t> src = Pattern16(kSide, kSide);
    std::vector<uint32_t> dst(size_t{kSide} * kSide);
    for (auto _ : state) {
        KXUnpackPixelRows(src.data(), kSide * 2, dst.data(), kSide * 4, kSide, kSide, 7);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_Pack32To565(benchmark::State& state)
{
    std::vector<uint32_t> src(size_t{kSide} * kSide);
    // The product is cut to 32 bits and the mask clears the top byte. For i = 1 the product is
    // 0x9E3779B1 and the pixel 0x003779B1.
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = static_cast<uint32_t>(i * 2654435761u) & 0x00FFFFFF;
    std::vector<uint16_t> dst(size_t{kSide} * kSide);
    for (auto _ : state) {
        KXPackPixelRows(src.data(), kSide * 4, dst.data(), kSide * 2, kSide, kSide, 7);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

void BM_Fade565(benchmark::State& state)
{
    std::vector<uint16_t> pixels = Pattern16(kSide, kSide);
    for (auto _ : state) {
        // The fade also works in place, so each pass fades what the last one left, not the
        // original pattern.
        KXFadeRows16(pixels.data(), kSide * 2, kSide, kSide, 7, 0x0000, 0.25f);
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}

// A diamond (half the square) with keyed windows inside, as a building's view.
std::vector<uint16_t> Sprite(uint32_t side, uint16_t key)
{
    std::vector<uint16_t> pixels = Pattern16(side, side);
    const int32_t half = static_cast<int32_t>(side / 2);
    for (uint32_t y = 0; y < side; ++y) {
        for (uint32_t x = 0; x < side; ++x) {
            uint16_t& p = pixels[size_t{y} * side + x];
            const int32_t dx = std::abs(static_cast<int32_t>(x) - half);
            const int32_t dy = std::abs(static_cast<int32_t>(y) - half);
            // Marks the second of every four 8-pixel blocks in both directions: x 8 to 15, 40 to
            // 47 and so on, crossed with the same ranges of y. That is one pixel in sixteen.
            const bool window = (x / 8) % 4 == 1 && (y / 8) % 4 == 1;
            // With side 512, half is 256: row 0 has dy = 256 and is all key, while row 256 is
            // inside the diamond from x = 1 to 511. A pattern pixel inside that happens to equal
            // the key gets its lowest bit flipped, 0xF81F to 0xF81E, or it would count as
            // transparent.
            if (dx + dy >= half || window)
                p = key;
            else if (p == key)
                p ^= 1;
        }
    }
    return pixels;
}

void BM_EncodeSprite512(benchmark::State& state)
{
    constexpr uint32_t kSprite = 512;
    constexpr uint16_t kKey = 0xF81F;
    const std::vector<uint16_t> pixels = Sprite(kSprite, kKey);
    // The second value is the row length in bytes, 512 * 2 = 1024, unlike the pixel counts after
    // it.
    const cKXRLESource source{pixels.data(), kSprite * 2, kSprite, kSprite, 16, 7, kKey};
    uint32_t bytes = 0;
    for (auto _ : state) {
        // Every pass encodes into a new block and frees it again, so the time includes both;
        // without the free, memory would grow with the number of passes.
        cKXRLEImageData* block = nullptr;
        if (!KXEncodeRLEImageData(source, &block, &bytes)) {
            state.SkipWithError("encoding failed");
            // SkipWithError doesn't leave a range-based benchmark loop by itself, so the break is
            // needed.
            break;
        }
        benchmark::DoNotOptimize(block);
        KXFreeRLEImageData(block);
    }
    state.SetItemsProcessed(state.iterations() * kSprite * kSprite);
    // Holds the size from the last pass, which encoded the same constant sprite as the others.
    state.counters["block_bytes"] = bytes;
}

}  // namespace

BENCHMARK(BM_Convert565To555);
BENCHMARK(BM_Convert555To565);
BENCHMARK(BM_Unpack565To32);
BENCHMARK(BM_Pack32To565);
BENCHMARK(BM_Fade565);
BENCHMARK(BM_EncodeSprite512);

BENCHMARK_MAIN();
