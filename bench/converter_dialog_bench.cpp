// The converter dialog on the sample installation, headless: a full redraw
// (the dialog's own buffer and every child drawn again) and an unchanged
// frame (the dialog's buffer only copied to the display, none of its
// children drawn).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "app/converter_app.h"
#include "app/converter_controller.h"
#include "app/converter_director.h"
#include "bench/support/bench_folder.h"
#include "foundation/com/framework.h"
#include "graphics/buffers/buffer.h"
#include "graphics/display/display_system.h"
#include "platform/host/message_queue.h"
#include "platform/host/window.h"
#include "platform/surfaces/surfaces.h"
#include "tools/sample/layout.h"
#include "windows/core/win.h"
#include "windows/core/win_mgr.h"

namespace {

// The program started on the sample with its dialog shown on the root, as
// the modal run shows it (the frame window's start message is dropped so
// the run does not begin).
class cRunningDialog {
public:
    // Each failed step stores a message in mError and returns early. The object still counts as
    // constructed, so the destructor runs and has to cope with a start that got only part of the
    // way.
    cRunningDialog() : mFolder("dialog")
    {
        ::setenv("TRAVONEL_HEADLESS", "1", 1);
        SampleLayout layout;
        std::string error;
        if (!WriteSampleLayout(mFolder.Host(), &layout, &error)) {
            mError = error;
            return;
        }
        ::setenv("TRAVONEL_REGISTRY", layout.registryFile.c_str(), 1);
        // Windows, surfaces, display settings and the buffer setup are process-wide, so they are
        // reset before the framework starts. Otherwise state from an earlier instance could carry
        // over.
        plat::ResetWindows();
        plat::ResetSurfaceMachine(mMachine);
        KXResetDisplaySettings();
        KXBufferResetStaticSetup();
        plat::SetIdleFrameRate(0);
        // The static makes this happen once per process, although the benchmark library may call a
        // benchmark function several times and so build several of these objects. The comma
        // expression discards AddDirector's result and yields true.
        static const bool added = (GetAppCOMDirector()->AddDirector(GetConverterCOMDirector()), true);
        (void)added;
        RegisterConverterApp();
        if (!KXFrameWorkInit(cWQCommandLine(""), false)) {
            mError = "the program did not start";
            return;
        }
        mApp = dynamic_cast<cConverterApp*>(KXGetFrameWork()->GetApp()->GetObjectStart());
        cKXWinMgr* manager = KXGetWinMgr();
        if (mApp == nullptr || manager == nullptr || manager->GetRootWindow() == nullptr) {
            mError = "no application or window manager";
            return;
        }
        mApp->DestroyFrameWindow();
        plat::ClearMessageQueue();
        if (!mApp->GetController()->CreateDialogWindow(&mDialog) || !manager->GetRootWindow()->AddChild(mDialog)) {
            mError = "the dialog was not built";
            return;
        }
        // One update before timing starts, so the first draw of the new dialog does not fall into
        // the measured frames.
        manager->Update();
    }
    // Undoes the start in reverse: the dialog leaves its parent, shuts down and is released while
    // the framework still exists, and only then does the framework go. The parent is null if
    // AddChild failed. The folder and the surface machine are members, so they outlive this whole
    // body.
    ~cRunningDialog()
    {
        if (mDialog != nullptr) {
            if (cKXWin* parent = mDialog->GetParent())
                parent->RemoveChild(mDialog);
            mDialog->Shutdown();
            mDialog->Release();
        }
        if (KXGetFrameWork() != nullptr) {
            KXFrameWorkShutdown();
            KXDestroyFrameWork();
        }
        gKXAppFactory = nullptr;
        gKXAppReleaseCallback = nullptr;
        plat::ClearMessageQueue();
        KXResetDisplaySettings();
        KXBufferResetStaticSetup();
    }
    // Empty means the start succeeded; only then may Dialog() be used.
    const std::string& Error() const { return mError; }
    cKXWin* Dialog() const { return mDialog; }

private:
    BenchFolder mFolder;
    plat::SurfaceMachine mMachine;
    std::string mError;
    cConverterApp* mApp = nullptr;
    cKXWin* mDialog = nullptr;
};

// Setup and teardown lie outside the timed loop. With redraw set, each iteration invalidates the
// dialog before Update; without it, Update alone is timed.
void Frames(benchmark::State& state, bool redraw)
{
    cRunningDialog running;
    if (!running.Error().empty()) {
        state.SkipWithError(running.Error().c_str());
        return;
    }
    cKXWinMgr* manager = KXGetWinMgr();
    for (auto _ : state) {
        if (redraw)
            running.Dialog()->Invalidate();
        benchmark::DoNotOptimize(manager->Update());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_ConverterDialogFullRedraw(benchmark::State& state) { Frames(state, true); }
void BM_ConverterDialogUnchangedFrame(benchmark::State& state) { Frames(state, false); }

BENCHMARK(BM_ConverterDialogFullRedraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ConverterDialogUnchangedFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
