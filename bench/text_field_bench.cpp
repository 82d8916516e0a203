// A 255-byte text field with the caret moved from one end to the other and
// back (every step scrolls to the caret and measures), and the same widths
// measured through the font each time, as they were without the cached
// advances and running sums.

#include <benchmark/benchmark.h>

#include <string>

#include "graphics/text/scalable_font.h"
#include "tests/support/synthetic_glyphs.h"
#include "tests/support/test_display_driver.h"
#include "graphics/buffers/buffer.h"
#include "windows/core/win_mgr.h"
#include "windows/controls/win_text_field.h"

namespace {

constexpr uint32_t kLength = 255;

struct cFieldSetup {
    cFieldSetup()
    {
        face.SetAllWidths(7);
        KXBufferResetStaticSetup();
        KXBufferStaticSetup(&driver);
        font = new cKXScalableFont(0, 12, 0, 0xFFFF);
        font->AddRef();
        font->Init();
        mgr = new cKXWinMgr();
        mgr->AddRef();
        root = new cKXWin(mgr, mgr->GetKeyboardState());
        root->SetArea(0, 0, 800, 600);
        mgr->SetRootWindow(root);
        field = new cKXWinTextField(mgr, mgr->GetKeyboardState(), true);
        root->AddChild(field);
        field->SetArea(0, 0, 300, 20);
        field->SetFont(font);
        std::string text;
        for (uint32_t i = 0; i < kLength; ++i)
            text.push_back(static_cast<char>('a' + i % 26));
        field->SetTextChars(text.c_str());
    }
    ~cFieldSetup()
    {
        mgr->Shutdown();
        mgr->Release();
        font->Release();
    }
    travonel_test::cSyntheticFace face;
    travonel_test::cSyntheticGlyphs glyphs{face};
    travonel_test::cTestDisplayDriver driver;
    cKXScalableFont* font = nullptr;
    cKXWinMgr* mgr = nullptr;
    cKXWin* root = nullptr;
    cKXWinTextField* field = nullptr;
};

void BM_TextFieldCaretEndToEnd(benchmark::State& state)
{
    cFieldSetup s;
    for (auto _ : state) {
        s.field->OnKeyDown(0x24, 0);
        for (uint32_t i = 0; i < kLength; ++i)
            s.field->OnKeyDown(0x27, 0);
        for (uint32_t i = 0; i < kLength; ++i)
            s.field->OnKeyDown(0x25, 0);
        benchmark::DoNotOptimize(s.field->CharIndexFromX(150));
    }
    state.SetItemsProcessed(state.iterations() * 2 * kLength);
}
BENCHMARK(BM_TextFieldCaretEndToEnd);

void BM_TextWidthsThroughTheFont(benchmark::State& state)
{
    cFieldSetup s;
    const std::string& text = s.field->Text();
    for (auto _ : state) {
        // What each caret step measured before: the width from the first
        // visible byte to the caret, glyph by glyph.
        int64_t sum = 0;
        for (uint32_t caret = 0; caret <= kLength; ++caret) {
            const uint32_t first = caret > 40 ? caret - 40 : 0;
            sum += s.font->GetTextWidth(text.data() + first, caret - first);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLength);
}
BENCHMARK(BM_TextWidthsThroughTheFont);

}  // namespace

BENCHMARK_MAIN();
