// One frame of the construct editor's list page while a sliding panel is in
// motion: the frame timer moves on 16 ms and the window tree redraws. The
// moving panel and its items draw; the idle panel beside it is only copied.
// The second benchmark is a frame of the whole tab panel, laid out in its
// dialog with tab 1 open, while the page's list of block shapes slides.

#include <benchmark/benchmark.h>

#include "bench/support/running_windows.h"

#include <cstdlib>

#include "app/editor/frame_timer.h"
#include "app/editor/grid_list_window.h"
#include "app/editor/sliding_panel.h"
#include "app/editor/tab_page_lists.h"
#include "app/editor/tab_panel.h"
#include "app/converter_director.h"
#include "foundation/runtime/message_server.h"
#include "foundation/com/app.h"
#include "foundation/com/com_director.h"
#include "foundation/files/command_line.h"
#include "foundation/com/framework.h"
#include "graphics/buffers/buffer_w95.h"
#include "graphics/display/display_system.h"
#include "platform/host/message_queue.h"
#include "platform/host/window.h"
#include "platform/surfaces/surfaces.h"
#include "windows/controls/win_btn.h"
#include "windows/core/win_class_factory.h"
#include "windows/core/win_mgr.h"
#include "windows/controls/win_scroll_bar.h"
#include "windows/core/win_style.h"

namespace {

uint32_t gClock = 100000;

// Starts the next slide of the panel when the last one arrived: between
// the top and 600 px down, so every frame is one in motion.
void KeepSliding(cSlidingPanel* panel)
{
    if (panel == nullptr || panel->IsAnimating())
        return;
    void* out = nullptr;
    if (!panel->QueryChild(0x45B91E78, kKXIIDWinScrollBar, &out))
        return;
    auto* bar = static_cast<cKXWinScrollBarInterface*>(out);
    bar->SetPosition(bar->GetPosition() == 0 ? 600 : 0);
    bar->Release();
}

// A list page (a grid list with one panel of 40 items) beside a second,
// idle panel of 40 items, as the tab panel shows them.
// The window class factory joins the program's director once, before the
// framework starts.
bool AddClassFactory()
{
    static const bool added = (GetAppCOMDirector()->AddDirector(KXGetWinClassFactory()), true);
    return added;
}

struct cRunningPage {
    bool factory = AddClassFactory();
    cRunningWindows windows;

    cRunningPage()
    {
        SetFrameClockSource([](uintptr_t) { return gClock; }, 0);
        started = windows.Started();
        if (!started)
            return;
        cKXWin* root = BenchWinMgr()->GetRootWindow();
        cGridListWindow* grid = new cGridListWindow();
        grid->SetArea(0, 0, 200, 600);
        root->AddChild(grid);
        moving = Panel(0x501);
        grid->AddEntry(moving, cWQString("Blocks"));
        idle = Panel(0x502);
        idle->SetArea(220, 0, 390, 592);
        root->AddChild(idle);
        UpdateFrameTimer();
        BenchWinMgr()->Update();
    }
    static cSlidingPanel* Panel(uint32_t id)
    {
        cSlidingPanel* panel = new cSlidingPanel();
        panel->SetID(id);
        panel->SetArea(0, 0, 170, 16);
        for (uint32_t i = 0; i < 40; ++i) {
            cKXWinBtn* item = new cKXWinBtn();
            item->SetID(id * 100 + i);
            const cKXRect frame{0, 0, 160, 35};
            item->SetDrawStyle(5, nullptr, &frame);
            panel->AddItem(item, 0, static_cast<int32_t>(i) * 35);
        }
        return panel;
    }
    ~cRunningPage()
    {
        SetFrameClockSource(nullptr, 0);
    }
    void KeepMoving() { KeepSliding(moving); }
    bool started = false;
    cSlidingPanel* moving = nullptr;
    cSlidingPanel* idle = nullptr;
};

void BM_FrameWithSlidingPanelInMotion(benchmark::State& state)
{
    cRunningPage page;
    if (!page.started) {
        state.SkipWithError("the display did not start");
        return;
    }
    for (auto _ : state) {
        page.KeepMoving();
        gClock += 16;
        UpdateFrameTimer();
        benchmark::DoNotOptimize(BenchWinMgr()->Update());
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_FrameWithSlidingPanelInMotion);

// The tab panel's dialog at the right edge of the display, built by its
// layout, with tab 1 open on its page of 56 block shapes (the first
// benchmark's pages stay idle at the left).
struct cRunningTabPanel : cRunningPage {
    cRunningTabPanel()
    {
        if (!started)
            return;
        static const bool sDialogs = [] {
            GetAppCOMDirector()->AddDirector(GetConverterCOMDirector());
            return true;
        }();
        (void)sDialogs;
        panel = new cTabPanel();
        panel->AddRef();
        started = panel->CreateDialogWindow(&dialog);
        if (!started)
            return;
        dialog->SetArea(598, 0, 800, 600);
        started = BenchWinMgr()->GetRootWindow()->AddChild(dialog) && panel->GetHandlerA() != nullptr &&
                  panel->GetHandlerA()->GetGridCount() == 4;
        if (!started)
            return;
        panel->ClickTab(1);
        panel->GetHandlerA()->GetGrid(0)->GetEntryPanel(kShapeListID, &shapes);
        started = shapes != nullptr && shapes->GetItemCount() == 56;
        UpdateFrameTimer();
        BenchWinMgr()->Update();
    }
    ~cRunningTabPanel()
    {
        if (shapes != nullptr)
            shapes->Release();
        if (dialog != nullptr) {
            BenchWinMgr()->GetRootWindow()->DestroyChild(dialog);
            dialog->Release();
        }
        if (panel != nullptr)
            panel->Release();
    }
    cTabPanel* panel = nullptr;
    cKXWin* dialog = nullptr;
    cSlidingPanel* shapes = nullptr;  // one reference
};

void BM_TabPanelFrameWithShapeListInMotion(benchmark::State& state)
{
    cRunningTabPanel tabs;
    if (!tabs.started) {
        state.SkipWithError("the tab panel did not start");
        return;
    }
    for (auto _ : state) {
        KeepSliding(tabs.shapes);
        gClock += 16;
        UpdateFrameTimer();
        benchmark::DoNotOptimize(BenchWinMgr()->Update());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TabPanelFrameWithShapeListInMotion);

}  // namespace

BENCHMARK_MAIN();
