// The window tree on the 800 x 600 display: a redraw pass of 50 windows
// (every window painting itself, and the same tree with five buffered
// panels that are only copied), and routing 10,000 mouse moves through it.

#include <benchmark/benchmark.h>

#include "bench/support/running_windows.h"

#include <cstdlib>
#include <vector>

#include "foundation/com/app.h"
#include "foundation/files/command_line.h"
#include "foundation/com/framework.h"
#include "graphics/buffers/buffer.h"
#include "graphics/buffers/buffer_w95.h"
#include "graphics/display/display_system.h"
#include "platform/host/message_queue.h"
#include "platform/host/window.h"
#include "platform/surfaces/surfaces.h"
#include "windows/core/win_mgr.h"
#include "windows/core/win_style.h"

namespace {

// Serves as both panel and child. It paints its draw rectangle in one colour, so the drawing
// itself stays simple and the cost of walking the tree shows.
class cFillWin : public cKXWin {
public:
    cFillWin(cKXWinMgr* manager, uint32_t colour) : cKXWin(manager, manager->GetKeyboardState()), mColour(colour) {}
    bool Draw() override
    {
        cKXBuffer* buffer = GetDrawBuffer();
        // Reports failure when there is no buffer or the lock is refused. Past this point the lock
        // is held and has to be given back with the same flag.
        if (buffer == nullptr || !buffer->Lock(kKXLockColorFill))
            return false;
        buffer->FillRect(mColour, &GetDrawRectRef(), nullptr);
        buffer->Unlock(kKXLockColorFill);
        return true;
    }
    bool OnMouseMove(int32_t x, int32_t, uint32_t) override
    {
        // Stores the position, so a routed move has an effect, and returns true to its caller.
        mLastX = x;
        return true;
    }
    uint32_t mColour;
    int32_t mLastX = 0;
};

// A running framework with a tree of 50 windows: the root, five panels of
// 160 x 600 side by side, each with nine children.
struct cRunningTree {
    cRunningWindows windows;

    // Builds the tree only if the window system started; callers check started first. The windows
    // are handed to the tree with AddChild and no pointers to them are kept here.
    explicit cRunningTree(bool buffered)
    {
        started = windows.Started();
        if (!started)
            return;
        cKXWin* root = BenchWinMgr()->GetRootWindow();
        for (int p = 0; p < 5; ++p) {
            cFillWin* panel = new cFillWin(BenchWinMgr(), 0x1111u * static_cast<uint32_t>(p + 1));
            // Left and right edges: the panels start at 0, 160, 320, 480 and 640, and the last
            // ends at 800, so together they fill the width.
            panel->SetArea(p * 160, 0, p * 160 + 160, 600);
            if (buffered)
                panel->SetFlag(kKXWinFlagBuffered, true);
            root->AddChild(panel);
            for (int c = 0; c < 9; ++c) {
                cFillWin* child = new cFillWin(BenchWinMgr(), 0x0841u * static_cast<uint32_t>(c + 1));
                // Each child is 140 x 60 with 4 pixels to the next. The last one, c = 8, spans 522
                // to 582 and still fits the height of 600.
                child->SetArea(10, 10 + c * 64, 150, 70 + c * 64);
                panel->AddChild(child);
            }
        }
        // Gets the first pass out of the way before timing, so the buffered run measures panels
        // that have not changed since.
        BenchWinMgr()->Update();
    }
    ~cRunningTree()
    {
    }
    bool started = false;
};

void Redraw(benchmark::State& state, bool buffered)
{
    cRunningTree tree(buffered);
    if (!tree.started) {
        state.SkipWithError("the display did not start");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(BenchWinMgr()->Update());
    // The 50 are the five panels and their 45 children; the root is not counted.
    state.SetItemsProcessed(state.iterations() * 50);
}

// BENCHMARK takes a function of the state alone, so each setting of the flag gets its own wrapper.
void BM_RedrawUnbuffered50(benchmark::State& state) { Redraw(state, false); }
void BM_RedrawBuffered50Unchanged(benchmark::State& state) { Redraw(state, true); }

void BM_Route10000MouseMoves(benchmark::State& state)
{
    cRunningTree tree(false);
    if (!tree.started) {
        state.SkipWithError("the display did not start");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i) {
            // Spreads the moves over the display, so successive ones often land in different
            // windows: i = 115 gives x = 805 % 800 = 5 and y = 1495 % 600 = 295. The points repeat
            // after 2,400 moves.
            const int32_t x = (i * 7) % 800, y = (i * 13) % 600;
            const cKXMessage move{kKXWinMsgMouseMove, KXWinPointWord(x), KXWinPointWord(y), 0};
            benchmark::DoNotOptimize(BenchWinMgr()->RouteMouseMessage(move));
        }
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}

BENCHMARK(BM_RedrawUnbuffered50);
BENCHMARK(BM_RedrawBuffered50Unchanged);
BENCHMARK(BM_Route10000MouseMoves);

}  // namespace

BENCHMARK_MAIN();
