// 16-bit blits through the pixel buffer: whole 800 x 600 buffers and 16 x 16
// rectangles, with and without a source colour key.

#include <benchmark/benchmark.h>

#include <cstring>

#include "foundation/com/com_director.h"
#include "foundation/com/display_driver.h"
#include "tests/support/test_display_driver.h"
#include "graphics/buffers/buffer_w95.h"

namespace {

// The driver is a member, so it exists before the constructor body registers it and outlives the
// reset in the destructor. Both buffers are released before that reset.
struct cBuffers {
    cBuffers()
    {
        KXBufferStaticSetup(&driver);
        src = Make();
        dst = Make();
        // A pattern where about one pixel in four is the key colour.
        src->Lock(kKXLockPixels);
        uint8_t* bits = static_cast<uint8_t*>(src->GetBits());
        for (uint32_t y = 0; y < 600; ++y) {
            uint16_t* row = reinterpret_cast<uint16_t*>(bits + y * src->GetPitch());
            // The key falls on every fourth pixel and moves one column per row: x = 0, 4, 8 in row
            // 0 and x = 1, 5, 9 in row 1. The other values reach at most 799 * 31 + 599 = 25368,
            // so none of them equals the key by accident.
            for (uint32_t x = 0; x < 800; ++x)
                row[x] = static_cast<uint16_t>(((x * 7 + y * 13) & 3) == 0 ? 0xF81F : x * 31 + y);
        }
        src->Unlock(kKXLockPixels);
    }
    static cKXBufferW95* Make()
    {
        cKXBufferW95* b = new cKXBufferW95();
        b->AddRef();
        b->Init(800, 600, cKXPixelFormat(kKXPixelFormatDisplay16), nullptr, 0, 1, 0);
        return b;
    }
    ~cBuffers()
    {
        src->Release();
        dst->Release();
        KXBufferResetStaticSetup();
    }
    travonel_test::cTestDisplayDriver driver;
    cKXBufferW95* src = nullptr;
    cKXBufferW95* dst = nullptr;
};

// A size of 0 stands for the whole buffer.
void Run(benchmark::State& state, int32_t size, bool keyed)
{
    cBuffers buffers;
    if (keyed)
        buffers.src->SetColorKey(0xF81F);
    const cKXRect whole{0, 0, 800, 600};
    const int32_t width = size == 0 ? 800 : size;
    const int32_t height = size == 0 ? 600 : size;
    int32_t x = 0;
    int32_t y = 0;
    for (auto _ : state) {
        cKXRect s{x, y, x + width, y + height};
        cKXRect d = s;
        if (!buffers.dst->Blit(buffers.src, &s, &d, &whole))
            state.SkipWithError("blit refused");
        // Small rectangles walk over the buffer so caches see fresh rows.
        if (size != 0) {
            // For 16 x 16 the remainder keeps x at 783 or less, so the right edge stays within
            // 800. Whole-buffer runs must skip this, as the divisor would be zero.
            x = (x + 37) % (800 - width);
            y = (y + 23) % (600 - height);
        }
    }
    state.SetItemsProcessed(state.iterations() * width * height);
    state.SetBytesProcessed(state.iterations() * width * height * 2);
}

void BM_Blit800x600(benchmark::State& state) { Run(state, 0, false); }
void BM_BlitKeyed800x600(benchmark::State& state) { Run(state, 0, true); }
void BM_Blit16x16(benchmark::State& state) { Run(state, 16, false); }
void BM_BlitKeyed16x16(benchmark::State& state) { Run(state, 16, true); }

BENCHMARK(BM_Blit800x600);
BENCHMARK(BM_BlitKeyed800x600);
BENCHMARK(BM_Blit16x16);
BENCHMARK(BM_BlitKeyed16x16);

}  // namespace

BENCHMARK_MAIN();
