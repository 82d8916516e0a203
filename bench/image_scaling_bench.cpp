// ScaleImage32 of a keyed 640 x 1792 canvas (a class-5 render) to the four
// sprite scales, as a conversion makes its sprite copies.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "building/image_scaling.h"
#include "foundation/com_director.h"
#include "foundation/com_library.h"
#include "graphics/buffer_w95.h"
#include "graphics/display_system.h"
#include "graphics/graphics_director.h"
#include "tests/support/test_display_driver.h"

namespace {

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
                const bool inside = x > kWidth / 4 && x < kWidth * 3 / 4 && y > kHeight / 3;
                row[x] = inside ? 0xFF000000u | ((x * 7 + y * 3) & 0xFF) << 16 | (y & 0xFF) << 8 | (x & 0xFF) : kKey;
            }
        }
        mCanvas->Unlock(kKXLockPixels);
    }
    ~cSetUp()
    {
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

void BM_ScaleImage32FourScales(benchmark::State& state)
{
    cSetUp setUp;
    for (auto _ : state) {
        for (float factor : {0.5f, 0.25f, 0.125f, 0.0625f}) {
            cKXBuffer* copy = ScaleImage32(factor, setUp.Canvas(), nullptr, nullptr, nullptr, setUp.Display());
            if (copy == nullptr) {
                state.SkipWithError("scaling failed");
                return;
            }
            benchmark::DoNotOptimize(copy);
            copy->Release();
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t{kWidth} * kHeight);
}
BENCHMARK(BM_ScaleImage32FourScales)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
