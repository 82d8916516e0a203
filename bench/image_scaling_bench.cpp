// The four sprite scales of a keyed 640 x 1792 canvas (a class-5 render)
// and of its crop to what was drawn, as a conversion makes its sprite
// copies: ScaleImage32 once a scale against the one pass that makes all
// four, on the same pictures in the same run. Argument 0 scales the whole
// canvas (a third of its rows all key), 1 the crop (no row all key).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "building/render/image_scaling.h"
#include "foundation/com/com_director.h"
#include "foundation/com/com_library.h"
#include "graphics/buffers/buffer_w95.h"
#include "graphics/display/display_system.h"
#include "graphics/display/graphics_director.h"
#include "tests/support/test_display_driver.h"

namespace {

// Builds a keyed 32-bit picture in memory and times two ways of making its four smaller copies.
// cSetUp registers the buffer class, draws the canvas and takes it all down again; Source hands a
// benchmark that canvas or a cropped copy. Each benchmark holds one reference to its source and
// gives it back before cSetUp is destroyed.
constexpr uint32_t kWidth = 640;
constexpr uint32_t kHeight = 1792;
constexpr uint32_t kKey = 0xFFFF00FF;

class cBenchDisplay : public cKXDisplaySystem {
public:
    cKXPixelFormat* GetPixelFormat(cKXPixelFormat* out) override
    {
        *out = cKXPixelFormat(kKXPixelFormat565);
        return out;
    }
};

class cSetUp {
public:
    cSetUp()
    {
        KXBufferStaticSetup(&mDriver);
        GetAppCOMDirector()->InitializeCOM(&mLibrary, cWQString(""));
        GetAppCOMDirector()->AddClass(kKXCLSIDBuffer, KXCreateBuffer, 0);
        mDisplay.CreateBuffer(&mCanvas);
        mCanvas->Init(kWidth, kHeight, cKXPixelFormat(kKXPixelFormat32, 32), nullptr, 0, 0, 0);
        mCanvas->SetColorKey(kKey);
        // A building in the middle third, magenta around it.
        mCanvas->Lock(kKXLockPixels);
        for (uint32_t y = 0; y < kHeight; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(mCanvas->GetBits()) +
                                                   size_t{mCanvas->GetPitch()} * y);
            for (uint32_t x = 0; x < kWidth; ++x) {
                // Drawn pixels are x 161 to 479 and y 598 to 1791, since 1792 / 3 is 597 and the
                // tests are strict. None equals the key: that takes blue 0xFF and green 0, so x =
                // 255 and y a multiple of 256, where red comes to 0xF9.
                const bool inside = x > kWidth / 4 && x < kWidth * 3 / 4 && y > kHeight / 3;
                row[x] = inside ? 0xFF000000u | ((x * 7 + y * 3) & 0xFF) << 16 | (y & 0xFF) << 8 | (x & 0xFF) : kKey;
            }
        }
        mCanvas->Unlock(kKXLockPixels);
    }
    ~cSetUp()
    {
        // The canvas goes first, while the library and driver still stand; both are members,
        // destroyed only after this body.
        mCanvas->Release();
        GetAppCOMDirector()->ForgetCOMLibrary(&mLibrary);
        KXBufferResetStaticSetup();
    }
    cKXBuffer* Canvas() const { return mCanvas; }
    cKXDisplayInterface* Display() { return &mDisplay; }

private:
    travonel_test::cTestDisplayDriver mDriver;
    cKXCOMLibrary mLibrary;
    cBenchDisplay mDisplay;
    cKXBuffer* mCanvas = nullptr;
};

constexpr float kZooms[4] = {0.5f, 0.25f, 0.125f, 0.0625f};

// The canvas, or a copy of what was drawn on it (one reference).
cKXBuffer* Source(cSetUp& setUp, bool crop)
{
    cKXBuffer* canvas = setUp.Canvas();
    // The caller releases what it gets in both cases: this reference if the canvas is returned,
    // otherwise the copy's, and then this one is given back below.
    canvas->AddRef();
    if (!crop)
        return canvas;
    // Starts one past the strict bounds of the drawing: left 161, top 598, width 319, height 1194,
    // so the crop holds no undrawn pixel.
    const uint32_t left = kWidth / 4 + 1, top = kHeight / 3 + 1, width = kWidth * 3 / 4 - left, height = kHeight - top;
    cKXBuffer* copy = nullptr;
    setUp.Display()->CreateBuffer(&copy);
    copy->Init(width, height, cKXPixelFormat(kKXPixelFormat32, 32), nullptr, 0, 0, 0);
    copy->SetColorKey(kKey);
    canvas->Lock(kKXLockPixels);
    copy->Lock(kKXLockPixels);
    // Each buffer has its own pitch, so rows are copied one at a time: 1,276 bytes from 644 bytes
    // into the canvas row.
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(static_cast<uint8_t*>(copy->GetBits()) + size_t{copy->GetPitch()} * y,
                    static_cast<const uint8_t*>(canvas->GetBits()) + size_t{canvas->GetPitch()} * (top + y) + 4 * left,
                    size_t{4} * width);
    copy->Unlock(kKXLockPixels);
    canvas->Unlock(kKXLockPixels);
    canvas->Release();
    return copy;
}

void BM_ScaleImage32FourScales(benchmark::State& state)
{
    cSetUp setUp;
    cKXBuffer* source = Source(setUp, state.range(0) != 0);
    for (auto _ : state) {
        for (float factor : kZooms) {
            cKXBuffer* copy = ScaleImage32(factor, source, nullptr, nullptr, nullptr, setUp.Display());
            if (copy == nullptr) {
                state.SkipWithError("scaling failed");
                source->Release();
                return;
            }
            benchmark::DoNotOptimize(copy);
            copy->Release();
        }
    }
    // Source pixels count once an iteration, not once a scale, in both benchmarks, so their rates
    // compare directly: 1,146,880 for the canvas, 380,886 for the crop.
    state.SetItemsProcessed(state.iterations() * int64_t{source->GetWidth()} * source->GetHeight());
    source->Release();
}
BENCHMARK(BM_ScaleImage32FourScales)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ScaleLockedImage32OnePass(benchmark::State& state)
{
    cSetUp setUp;
    cKXBuffer* source = Source(setUp, state.range(0) != 0);
    // One lock spans all the iterations, so locking the source is not part of the time.
    source->Lock(kKXLockPixels);
    for (auto _ : state) {
        cKXBuffer* copies[4] = {};
        if (!ScaleLockedImage32Copies(kZooms, 4, source, copies, setUp.Display())) {
            state.SkipWithError("scaling failed");
            // Leaves by break rather than return, so that the unlock and release below still run.
            break;
        }
        for (cKXBuffer* copy : copies) {
            benchmark::DoNotOptimize(copy);
            copy->Release();
        }
    }
    source->Unlock(kKXLockPixels);
    state.SetItemsProcessed(state.iterations() * int64_t{source->GetWidth()} * source->GetHeight());
    source->Release();
}
BENCHMARK(BM_ScaleLockedImage32OnePass)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
