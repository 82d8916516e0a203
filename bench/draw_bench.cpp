// Software work of the pixel buffer on 800 x 600 buffers: a flood fill of
// the whole buffer, the software blits between depths (8 bits through a
// palette, skipping the key byte, and 32 bits), tiling, a turned copy, thick
// lines and filled circles.

#include <benchmark/benchmark.h>

#include <cstring>

#include "foundation/com/com_director.h"
#include "foundation/com/display_driver.h"
#include "tests/support/test_display_driver.h"
#include "graphics/buffers/buffer_w95.h"
#include "graphics/blend/palette.h"

namespace {

constexpr uint32_t kWidth = 800;
constexpr uint32_t kHeight = 600;

// One reference to a buffer of the given format, for the length of a benchmark.
struct cBuffer {
    // Takes the single reference that the destructor releases. Copying is deleted because two
    // holders would release that one reference twice.
    explicit cBuffer(uint32_t code, uint32_t width = kWidth, uint32_t height = kHeight,
                     cKXPalette* palette = nullptr)
    {
        b = new cKXBufferW95();
        b->AddRef();
        b->Init(width, height, cKXPixelFormat(code), palette, 0, 1, 0);
    }
    ~cBuffer() { b->Release(); }
    cBuffer(const cBuffer&) = delete;
    cBuffer& operator=(const cBuffer&) = delete;
    cKXBufferW95* operator->() const { return b; }
    cKXBufferW95* b;
};

// The driver member is constructed before the constructor body passes its address on, and
// destroyed only after the destructor body has reset the setup. Benchmarks declare this object
// ahead of their buffers, so it also outlives them.
struct cSetUp {
    cSetUp() { KXBufferStaticSetup(&driver); }
    ~cSetUp() { KXBufferResetStaticSetup(); }
    travonel_test::cTestDisplayDriver driver;
};

// Fills every pixel of a locked buffer through f(x, y).
template <class T, class F>
void Paint(cKXBufferW95* b, F f)
{
    b->Lock(kKXLockPixels);
    uint8_t* bits = static_cast<uint8_t*>(b->GetBits());
    for (uint32_t y = 0; y < b->GetHeight(); ++y) {
        // Rows are stepped by the pitch in bytes, which may be larger than width times pixel size;
        // hence the offset is added before the cast to T.
        T* row = reinterpret_cast<T*>(bits + size_t{y} * b->GetPitch());
        for (uint32_t x = 0; x < b->GetWidth(); ++x)
            row[x] = static_cast<T>(f(x, y));
    }
    b->Unlock(kKXLockPixels);
}

const cKXRect kWhole{0, 0, static_cast<int32_t>(kWidth), static_cast<int32_t>(kHeight)};

void BM_FloodFill800x600(benchmark::State& state)
{
    cSetUp setUp;
    cBuffer buffer(kKXPixelFormatDisplay16);
    buffer->ClearDirect(0);
    // Locked once around the loop, so the cost of locking is not part of the measured fill.
    buffer->Lock(kKXLockPixels);
    uint32_t colour = 1;
    for (auto _ : state) {
        // Each fill recolours the whole buffer from the last fill's colour.
        if (!buffer->FloodFill(400, 300, colour))
            state.SkipWithError("fill refused");
        // The colour goes 1, 2, 1 and so on, starting from a buffer of 0. Repeating a colour would
        // leave the next fill nothing to change.
        colour = colour == 1 ? 2 : 1;
    }
    buffer->Unlock(kKXLockPixels);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_FloodFill800x600);

void BM_BoundaryFillMaze(benchmark::State& state)
{
    // Walls on every other row with a gap at alternating ends: 300 turns.
    cSetUp setUp;
    cBuffer buffer(kKXPixelFormatDisplay16);
    Paint<uint16_t>(buffer.b, [](uint32_t x, uint32_t y) {
        if (y % 2 == 0)
            return 0u;
        // Even rows are open. Row 1 has its gap at x = 799 and row 3 at x = 0, so a fill from the
        // top left runs right along row 0, drops through, runs left along row 2, and so on down.
        return (((y / 2) % 2 == 0) ? x == kWidth - 1 : x == 0) ? 0u : 0xFFFFu;
    });
    buffer->Lock(kKXLockPixels);
    uint32_t colour = 1;
    for (auto _ : state) {
        buffer->BoundaryFill(0, 0, colour, 0xFFFF);
        colour = colour == 1 ? 2 : 1;
    }
    buffer->Unlock(kKXLockPixels);
    // Half of the buffer: the 300 open rows of 800 pixels. The single gap pixels in the walls are
    // not counted.
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight / 2);
}
BENCHMARK(BM_BoundaryFillMaze);

void BM_SoftwareBlit8To16(benchmark::State& state)
{
    cSetUp setUp;
    cKXPalette* palette = new cKXPalette();
    palette->AddRef();
    palette->Alloc(256, 16);
    for (uint32_t i = 0; i < 256; ++i) {
        // Multiplying by 257 repeats the index in both bytes: 0x12 becomes 0x1212, and 255 becomes
        // 0xFFFF, the largest 16-bit value.
        const uint32_t v = i * 257;
        palette->SetEntry(static_cast<int32_t>(i), &v);
    }
    {
        // The inner scope ends both buffers before the palette's reference is released below, so
        // the palette lives as long as the source that was set up with it.
        cBuffer src(kKXPixelFormat8Bit, kWidth, kHeight, palette);
        cBuffer dst(kKXPixelFormatDisplay16);
        // About one byte in four is the key byte, which is skipped.
        Paint<uint8_t>(src.b, [](uint32_t x, uint32_t y) { return ((x * 7 + y * 13) & 3) == 0 ? 0 : (x + y) | 1; });
        src->SetColorKey(0);
        for (auto _ : state) {
            if (!dst->Blit(src.b, &kWhole, &kWhole, nullptr))
                state.SkipWithError("blit refused");
        }
    }
    palette->Release();
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_SoftwareBlit8To16);

void BM_SoftwareBlit32To16(benchmark::State& state)
{
    cSetUp setUp;
    cBuffer src(kKXPixelFormat32);
    cBuffer dst(kKXPixelFormatDisplay16);
    Paint<uint32_t>(src.b, [](uint32_t x, uint32_t y) { return (x * 0x10203u) ^ (y * 0x30201u); });
    for (auto _ : state) {
        if (!dst->Blit(src.b, &kWhole, &kWhole, nullptr))
            state.SkipWithError("blit refused");
    }
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_SoftwareBlit32To16);

void BM_TileBlit32x32(benchmark::State& state)
{
    cSetUp setUp;
    cBuffer src(kKXPixelFormatDisplay16, 32, 32);
    cBuffer dst(kKXPixelFormatDisplay16);
    // With y below 64, each of the 1,024 tile pixels gets its own value, up to 31 * 64 + 31 =
    // 2015.
    Paint<uint16_t>(src.b, [](uint32_t x, uint32_t y) { return x * 64 + y; });
    const cKXRect tile{0, 0, 32, 32};
    for (auto _ : state)
        dst->TileBlit(src.b, &tile, &kWhole, 5, 7, nullptr);
    state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(BM_TileBlit32x32);

void BM_BlitRotated512(benchmark::State& state)
{
    cSetUp setUp;
    cBuffer src(kKXPixelFormatDisplay16, 512, 512);
    cBuffer dst(kKXPixelFormatDisplay16);
    Paint<uint16_t>(src.b, [](uint32_t x, uint32_t y) { return x ^ (y << 5); });
    const cKXRect sr{0, 0, 512, 512};
    dst->Lock(kKXLockPixels);
    for (auto _ : state)
        dst->BlitRotated(src.b, &sr, &kWhole, 0.6f, nullptr);
    dst->Unlock(kKXLockPixels);
    // Counts the pixels of the 512 x 512 source, not those written to the 800 x 600 destination.
    state.SetItemsProcessed(state.iterations() * 512 * 512);
}
BENCHMARK(BM_BlitRotated512);

void BM_BlitRotated90By512(benchmark::State& state)
{
    cSetUp setUp;
    cBuffer src(kKXPixelFormatDisplay16, 512, 512);
    cBuffer dst(kKXPixelFormatDisplay16);
    const cKXRect sr{0, 0, 512, 512};
    const int32_t point[2] = {100, 40};
    dst->Lock(kKXLockPixels);
    for (auto _ : state)
        dst->BlitRotated90(src.b, &sr, point, 90, 0);
    dst->Unlock(kKXLockPixels);
    state.SetItemsProcessed(state.iterations() * 512 * 512);
}
BENCHMARK(BM_BlitRotated90By512);

void BM_DrawLines(benchmark::State& state)
{
    // A fan of lines of thickness 3 across the buffer, clipped at its edges.
    cSetUp setUp;
    cBuffer dst(kKXPixelFormatDisplay16);
    dst->Lock(kKXLockLines);
    for (auto _ : state) {
        for (int32_t i = 0; i < 64; ++i)
            dst->DrawLine(400, 300, -200 + i * 19, i % 2 == 0 ? -50 : 650, 0xFFFF, 3);
    }
    dst->Unlock(kKXLockLines);
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_DrawLines);

void BM_FillCircles(benchmark::State& state)
{
    cSetUp setUp;
    cBuffer dst(kKXPixelFormatDisplay16);
    dst->Lock(kKXLockCircle);
    for (auto _ : state) {
        for (int32_t i = 0; i < 16; ++i)
            dst->FillCircle(10 + i * 40, 20 + i * 20, 110 + i * 40, 0, 0x07E0);
    }
    dst->Unlock(kKXLockCircle);
    state.SetItemsProcessed(state.iterations() * 16);
}
BENCHMARK(BM_FillCircles);

}  // namespace

BENCHMARK_MAIN();
