#pragma once
// A running framework with a display system on the memory display, for the
// display tests: the application adds the display system (800 by 600 by 16
// unless the test asks otherwise) with a test window manager as its hook,
// start-up runs, and the test drives ticks and input through the real
// message loop.

#include <gtest/gtest.h>

#include <memory>

#include "graphics/display/display_system.h"
#include "platform/surfaces/surfaces.h"
#include "tests/support/framework_fixture.h"
#include "tests/support/test_win_mgr.h"

namespace travonel_test {

class cDisplayTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the framework; false when start-up failed. The display system
    // is mDisplay (held by the framework).
    bool Start(const char* commandLine = "", bool windowed = false, cKXDisplayMode mode = {800, 600, 16, {}});
    // Runs the framework's message loop for n ticks; each tick first calls
    // the test's function with the tick's number (from 1).
    void RunTicks(int n, const std::function<void(int)>& eachTick = nullptr);
    // Shuts the framework down (TearDown does it when the test did not).
    void Stop();

    // A pixel of the surface the screen shows now (the flip chain's front or
    // the windowed primary surface).
    uint32_t VisiblePixel(int32_t x, int32_t y);

    cTestWinMgr mWinMgr;
    // The display hook Start installs (the stand-in when null) and further
    // systems for the application to add beside the display system.
    cKXDisplayHook* mHook = nullptr;
    std::function<void(cTestApp&)> mAddMoreSystems;
    cKXDisplaySystemW95* mDisplay = nullptr;
    plat::SurfaceMachine mMachine;
    std::unique_ptr<cFrameworkTest> mFramework;
    bool mRunning = false;
};

}  // namespace travonel_test
