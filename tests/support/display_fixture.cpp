/*
 * Brings up a framework with a display system on a reset host for each test, drives it for a set
 * number of ticks and reads back pixels of the visible primary surface. Start hands the framework
 * a callback that creates the display system, so the mode, the windowed choice and the hook are
 * set before it is added. RunTicks needs the framework Start leaves behind, and Stop shuts it
 * down.
 */
#include "tests/support/display_fixture.h"

#include "foundation/com/framework.h"
#include "graphics/buffers/buffer_w95.h"
#include "platform/host/keyboard.h"
#include "platform/host/message_box.h"
#include "platform/host/message_queue.h"
#include "platform/host/window.h"
#include "platform/surfaces/surface_data.h"

namespace travonel_test {

void cDisplayTest::SetUp()
{
    plat::ResetWindows();
    plat::ResetKeyStates();
    plat::ResetSurfaceMachine(mMachine);
    KXResetDisplaySettings();
    KXBufferResetStaticSetup();
}

void cDisplayTest::TearDown()
{
    Stop();
    mWinMgr.DropMainWindow();
    mFramework.reset();
    plat::SetMessageBoxScript(nullptr);
    KXResetDisplaySettings();
    KXBufferResetStaticSetup();
    plat::ResetWindows();
    plat::ClearMessageQueue();
}

bool cDisplayTest::Start(const char* commandLine, bool windowed, cKXDisplayMode mode)
{
    plat::ResetSurfaceMachine(mMachine);
    mFramework = std::make_unique<cFrameworkTest>([this, windowed, mode](cTestApp& app) {
        app.mAddSystems = [this, windowed, mode](cTestApp& a) {
            mDisplay = new cKXDisplaySystemW95();
            mDisplay->SetRequestedMode(mode);
            mDisplay->SetWindowed(windowed);
            mDisplay->AddDisplayHook(mHook != nullptr ? mHook : &mWinMgr);
            a.AddSystem(mDisplay);
            if (mAddMoreSystems)
                mAddMoreSystems(a);
        };
    });
    const bool started = KXFrameWorkInit(cWQCommandLine(commandLine), false);
    // Follows whether a framework exists, not whether the start succeeded, so Stop also shuts down
    // one left by a failed start.
    mRunning = KXGetFrameWork() != nullptr;
    return started && mDisplay != nullptr && mDisplay->IsRunning();
}

void cDisplayTest::RunTicks(int n, const std::function<void(int)>& eachTick)
{
    cKXFrameWork* framework = KXGetFrameWork();
    ASSERT_NE(framework, nullptr);
    int ticks = 0;
    cTestSystem* ticker = new cTestSystem("ticker", 0x7E57, 0);
    ticker->mOnTick = [&](uint32_t) {
        ++ticks;
        if (eachTick)
            eachTick(ticks);
        // The count is already 1 at the first check, so n must be at least 1 for this to end the
        // loop.
        if (ticks == n)
            framework->Quit(0);
    };
    framework->AddTickSystem(ticker);
    framework->RunMessageLoop();
    // The tick callback holds references to locals of this call, so the ticker must not outlast
    // it.
    framework->RemoveTickSystem(ticker);
}

void cDisplayTest::Stop()
{
    if (!mRunning)
        return;
    // Cleared first, so TearDown's Stop does nothing after a test's own.
    mRunning = false;
    KXFrameWorkShutdown();
    mDisplay = nullptr;
}

uint32_t cDisplayTest::VisiblePixel(int32_t x, int32_t y)
{
    plat::Surface* surface = plat::GetVisiblePrimary();
    if (surface == nullptr)
        return 0xFFFFFFFF;
    const plat::SurfaceData& d = plat::SurfaceData::Of(surface);
    if (x < 0 || y < 0 || static_cast<uint32_t>(x) >= d.width || static_cast<uint32_t>(y) >= d.height)
        return 0xFFFFFFFF;
    const uint8_t* p = d.Row(static_cast<uint32_t>(y)) + static_cast<size_t>(x) * d.bytesPerPixel;
    // Two-byte pixels are low byte first: 0x1F, 0xF8 gives 0xF81F. No pixel can equal the
    // 0xFFFFFFFF failure value.
    return d.bytesPerPixel == 2 ? static_cast<uint32_t>(p[0] | p[1] << 8) : p[0];
}

}  // namespace travonel_test
