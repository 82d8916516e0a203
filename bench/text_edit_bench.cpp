// The multi-line text edit on the running window system: typing 10,000
// characters with word wrap on, typing at the start of a 5,000-line text
// (the line starts are rebuilt from the edited line only until the old
// breaks hold again), and scrolling a 5,000-line text through its scroll bar,
// a redraw of the screen at each position.

#include <benchmark/benchmark.h>

#include "bench/support/running_windows.h"

#include <cstdlib>
#include <string>

#include "foundation/com/app.h"
#include "foundation/files/command_line.h"
#include "foundation/com/framework.h"
#include "graphics/buffers/buffer.h"
#include "graphics/buffers/buffer_w95.h"
#include "graphics/display/display_system.h"
#include "graphics/text/scalable_font.h"
#include "platform/host/message_queue.h"
#include "platform/host/window.h"
#include "platform/surfaces/surfaces.h"
#include "tests/support/synthetic_glyphs.h"
#include "windows/core/win_mgr.h"
#include "windows/controls/win_scroll_bar.h"
#include "windows/core/win_style.h"
#include "windows/text_edit/win_text_edit.h"

namespace {

// The framework running with one edit of 400 x 300 and a font of 7 pixels
// a byte and 13 a line.
struct cRunningEdit {
    // If the window system does not start, font and edit stay null, so a benchmark has to check
    // started before it touches them.
    explicit cRunningEdit(uint32_t options)
    {
        face.SetAllWidths(7);
        started = windows.Started();
        if (!started)
            return;
        // This struct holds its own reference to the font and gives it back in the destructor; the
        // edit is added to the root window and is not released here.
        font = new cKXScalableFont(0, 12, 0, 0xFFFF);
        font->AddRef();
        font->Init();
        edit = new cKXWinTextEdit(BenchWinMgr(), BenchWinMgr()->GetKeyboardState(), options);
        edit->SetFont(font);
        BenchWinMgr()->GetRootWindow()->AddChild(edit);
        // The arguments are edges, not sizes: 100 to 500 across and 100 to 400 down.
        edit->SetArea(100, 100, 500, 400);
        BenchWinMgr()->SetFocus(edit);
        // The first update is done here, outside the timed loops.
        BenchWinMgr()->Update();
    }
    ~cRunningEdit()
    {
        if (font != nullptr)
            font->Release();
    }
    // Calls the handler directly, without going through the message queue. The cast keeps bytes
    // above 0x7F from turning negative where char is signed.
    void Type(const std::string& bytes)
    {
        for (char c : bytes)
            edit->OnChar(static_cast<uint8_t>(c));
    }
    // The order of these members matters: glyphs is built from face, and both are destroyed after
    // windows.
    travonel_test::cSyntheticFace face;
    travonel_test::cSyntheticGlyphs glyphs{face};
    cRunningWindows windows;
    bool started = false;
    cKXScalableFont* font = nullptr;
    cKXWinTextEdit* edit = nullptr;
};

// Shared by all three benchmarks, so the typing ones run with the scroll bar and undo switched on
// as well.
constexpr uint32_t kOptions = kKXEditEditable | kKXEditWordWrap | kKXEditVScrollBar | kKXEditUndo;

// Words of three to nine letters and a blank, 10,000 bytes.
std::string Words(size_t length)
{
    std::string text;
    // A fixed seed gives the same words on every run, and the unsigned arithmetic wraps at 32 bits
    // by definition.
    uint32_t seed = 7;
    while (text.size() < length) {
        seed = seed * 1103515245u + 12345u;
        // One letter repeated 3 to 9 times. The first seed becomes 3429651764: its upper half
        // 52332 leaves 0 modulo 7, so three letters, and 13397077 leaves 5 modulo 26, so the text
        // starts "fff ".
        text.append(3 + (seed >> 16) % 7, static_cast<char>('a' + (seed >> 8) % 26));
        text.push_back(' ');
    }
    // Cuts to the exact length, possibly in the middle of a word.
    text.resize(length);
    return text;
}

std::string Lines(uint32_t count)
{
    std::string text;
    for (uint32_t i = 0; i < count; ++i)
        text += "line " + std::to_string(i) + " of the text\n";
    return text;
}

void BM_TypeTenThousandWrapped(benchmark::State& state)
{
    cRunningEdit s(kOptions);
    if (!s.started) {
        state.SkipWithError("the display did not start");
        return;
    }
    const std::string words = Words(10000);
    for (auto _ : state) {
        // Each pass starts from an empty edit; otherwise the text would grow by 10,000 bytes a
        // pass and later passes would measure something else.
        s.edit->SetText("", 0);
        s.Type(words);
        benchmark::DoNotOptimize(s.edit->GetLineCount());
    }
    // Read after the loop, so it reports the line count that the last pass left.
    state.counters["lines"] = s.edit->GetLineCount();
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_TypeTenThousandWrapped)->Unit(benchmark::kMillisecond);

void BM_TypeAtTheStartOf5000Lines(benchmark::State& state)
{
    cRunningEdit s(kOptions);
    if (!s.started) {
        state.SkipWithError("the display did not start");
        return;
    }
    const std::string text = Lines(5000);
    const std::string words = Words(500);
    for (auto _ : state) {
        // Puts the original text back before each pass. This lies inside the timed loop, so
        // setting 5,000 lines is part of the time, while the items below count only the 500 typed
        // characters.
        s.edit->SetText(text.data(), static_cast<uint32_t>(text.size()));
        s.Type(words);
        benchmark::DoNotOptimize(s.edit->GetLineCount());
    }
    state.counters["lines"] = s.edit->GetLineCount();
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_TypeAtTheStartOf5000Lines)->Unit(benchmark::kMillisecond);

void BM_Scroll5000LinesThroughTheBar(benchmark::State& state)
{
    cRunningEdit s(kOptions);
    if (!s.started) {
        state.SkipWithError("the display did not start");
        return;
    }
    const std::string text = Lines(5000);
    // Set once, before the loop: scrolling leaves the text alone, so the range read below holds
    // for all passes.
    s.edit->SetText(text.data(), static_cast<uint32_t>(text.size()));
    cKXWinScrollBarInterface* bar = s.edit->GetVScrollBar();
    if (bar == nullptr) {
        state.SkipWithError("no scroll bar");
        return;
    }
    int32_t lo = 0, hi = 0;
    bar->GetRange(&lo, &hi);
    for (auto _ : state) {
        // Both ends are included, which makes 101 positions a pass, the number used for the item
        // count.
        for (int32_t step = 0; step <= 100; ++step) {
            // Multiplies before dividing, as step / 100 alone would be 0 up to the last step. With
            // a range of 0 to 4977, step 50 gives 2488.
            bar->SetPosition(lo + (hi - lo) * step / 100);
            BenchWinMgr()->Update();
        }
        benchmark::DoNotOptimize(s.edit->GetTopLine());
    }
    state.SetItemsProcessed(state.iterations() * 101);
}
BENCHMARK(BM_Scroll5000LinesThroughTheBar)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
