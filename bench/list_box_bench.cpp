// A list box of 1,000 items on the 800 x 600 display, scrolled one row per
// frame: each iteration moves the top row and runs the redraw pass, so the
// rows' text is fitted and drawn every frame.

#include <benchmark/benchmark.h>

#include "bench/support/running_windows.h"

#include <cstdlib>
#include <string>

#include "foundation/com/app.h"
#include "foundation/files/command_line.h"
#include "foundation/com/framework.h"
#include "graphics/text/bitmap_font.h"
#include "graphics/buffers/buffer.h"
#include "graphics/buffers/buffer_w95.h"
#include "graphics/display/display_system.h"
#include "platform/host/message_queue.h"
#include "platform/host/window.h"
#include "platform/surfaces/surfaces.h"
#include "tests/support/font_files.h"
#include "tests/support/temp_folder.h"
#include "windows/controls/win_list_box.h"
#include "windows/core/win_mgr.h"
#include "windows/core/win_style.h"

namespace {

// A bitmap font of 7 x 12 cells with a diagonal pattern in every glyph.
cKXFont* MakeFont(const cTestTempFolder& folder)
{
    travonel_test::cBitmapFontFile file;
    file.codePage = 1252;
    file.singleWidth = 7;
    file.singleHeight = 12;
    file.singleSize = 12;
    file.Allocate();
    for (uint32_t c = 0x21; c < 256; ++c)
        for (int32_t y = 0; y < 12; ++y)
            for (int32_t x = 0; x < 7; ++x)
                if ((x + y + static_cast<int32_t>(c)) % 3 == 0)
                    file.InkSingle(c, x, y);
    folder.Write("bench.fon", travonel_test::WriteBitmapFontFile(file));
    cKXBitmapFont* font = new cKXBitmapFont(cWQString(folder.Windows("bench.fon")), true);
    font->AddRef();
    if (!font->Init()) {
        font->Release();
        return nullptr;
    }
    return font;
}

struct cRunningList {
    cRunningWindows windows;

    cRunningList()
    {
        started = windows.Started();
        if (!started)
            return;
        font = MakeFont(folder);
        if (font == nullptr) {
            started = false;
            return;
        }
        list = new cKXWinListBox(false);
        list->SetArea(100, 50, 500, 50 + 40 * 12 + 2);
        list->SetFont(font);
        BenchWinMgr()->GetRootWindow()->AddChild(list);
        for (int i = 0; i < 1000; ++i) {
            // Every fourth item has a colour prefix; all are longer than a row.
            std::string text = (i % 4 == 0 ? "#20C040" : "") + std::string("Building file number ") +
                               std::to_string(i) + " of the landmark collection, lot " + std::to_string(i * 7);
            list->InsertString(cWQString(text), -2);
        }
        list->SetSelection(3, false);
        BenchWinMgr()->Update();
    }
    ~cRunningList()
    {
        if (font != nullptr)
            font->Release();
    }
    cTestTempFolder folder;
    cKXFont* font = nullptr;
    cKXWinListBox* list = nullptr;  // held by the root window
    bool started = false;
};

void BM_ListBox1000ScrollOneRowPerFrame(benchmark::State& state)
{
    cRunningList running;
    if (!running.started) {
        state.SkipWithError("the display or the font did not start");
        return;
    }
    const int32_t last = running.list->GetCount() - running.list->GetVisibleRows();
    int32_t top = 0;
    for (auto _ : state) {
        top = top < last ? top + 1 : 0;
        running.list->SetTopIndex(top);
        benchmark::DoNotOptimize(BenchWinMgr()->Update());
    }
    state.SetItemsProcessed(state.iterations() * running.list->GetVisibleRows());
}

BENCHMARK(BM_ListBox1000ScrollOneRowPerFrame);

}  // namespace

BENCHMARK_MAIN();
