// One present of the 800 x 600 display: a flip of the full-screen page
// chain, and the copy of the back buffer into the window.

#include <benchmark/benchmark.h>

#include "graphics/buffers/buffer_w95.h"
#include "graphics/display/graphics_system.h"
#include "tests/support/stub_display.h"

namespace {

// Owns an opened 800 x 600 display for the length of one benchmark. Callers must check opened
// before they use graphics, since the constructor reports failure only through that flag.
struct cOpenDisplay {
    explicit cOpenDisplay(bool fullScreen)
    {
        KXBufferResetStaticSetup();
        display = new travonel_test::cStubDisplay(plat::SurfaceMachine());
        display->AddRef();
        // The mode is switched before Open, which is told the same fullScreen value.
        if (fullScreen)
            display->EnterFullScreen(800, 600);
        graphics = new cKXGraphicsSystemW95();
        // Open is tried only when the display could be attached.
        opened = graphics->AttachDisplay(display) &&
                 graphics->Open(800, 600, fullScreen, cKXPixelFormat(kKXPixelFormatDisplay16), nullptr, 16, 1, 0, 0);
        const cKXRect whole{0, 0, 800, 600};
        if (opened)
            graphics->GetDrawSurface()->Fill(0x1234, &whole);
    }
    // Tears down in reverse: the graphics system is closed and deleted before the display it was
    // attached to is released, and the static buffer setup is reset last. This also runs when
    // opening failed.
    ~cOpenDisplay()
    {
        graphics->Close();
        delete graphics;
        display->Release();
        KXBufferResetStaticSetup();
    }

    travonel_test::cStubDisplay* display = nullptr;
    cKXGraphicsSystemW95* graphics = nullptr;
    bool opened = false;
};

void Run(benchmark::State& state, bool fullScreen)
{
    cOpenDisplay display(fullScreen);
    if (!display.opened) {
        state.SkipWithError("the display did not open");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(display.graphics->Present());
    // Counts pixels, 800 * 600 = 480,000 for each present.
    state.SetItemsProcessed(state.iterations() * 800 * 600);
}

void BM_PresentFlip800x600(benchmark::State& state) { Run(state, true); }
void BM_PresentWindowed800x600(benchmark::State& state) { Run(state, false); }

BENCHMARK(BM_PresentFlip800x600);
BENCHMARK(BM_PresentWindowed800x600);

}  // namespace

BENCHMARK_MAIN();
