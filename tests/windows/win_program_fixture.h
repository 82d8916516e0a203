#pragma once
// A running program with the real window manager, the URL registry, the message server and the style service on the
// memory display (800 by 600 by 16): the manager is the display's hook, so
// its root window covers the main window and draws into the display buffer.
// Tests build windows on the root, paint with Paint() and read pixels back.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "foundation/com/framework.h"
#include "foundation/runtime/message_server.h"
#include "foundation/files/url_registry.h"
#include "graphics/buffers/buffer_w95.h"
#include "graphics/display/display_system.h"
#include "platform/host/keyboard.h"
#include "platform/host/message_queue.h"
#include "platform/host/window.h"
#include "platform/surfaces/surfaces.h"
#include "tests/support/framework_fixture.h"
#include "windows/core/win_mgr.h"
#include "windows/core/win_style.h"

namespace travonel_test {

class cWinProgramTest : public testing::Test {
protected:
    void SetUp() override
    {
        plat::ResetWindows();
        plat::ResetKeyStates();
        plat::ResetSurfaceMachine(mMachine);
        KXResetDisplaySettings();
        KXBufferResetStaticSetup();
        mFramework = std::make_unique<cFrameworkTest>([this](cTestApp& app) {
            app.mQuery = [this](KXIID iid, void** out) { return mAppQuery && mAppQuery(iid, out); };
            app.mAddSystems = [this](cTestApp& a) {
                a.AddSystem(new cKXURLRegistry());
                a.AddSystem(new cKXMessageServer());
                a.AddSystem(new cKXWinStyle());
                mDisplay = new cKXDisplaySystemW95();
                mDisplay->SetRequestedMode({800, 600, 16, {}});
                mMgr = MakeWinMgr();
                mDisplay->AddDisplayHook(mMgr);
                a.AddSystem(mDisplay);
                a.AddSystem(mMgr);
            };
        });
        ASSERT_TRUE(KXFrameWorkInit(cWQCommandLine(""), false));
        mRunning = true;
        ASSERT_NE(mMgr->GetRootWindow(), nullptr);
        ASSERT_NE(mMgr->GetDisplayBuffer(), nullptr);
    }

    void TearDown() override
    {
        if (mRunning)
            KXFrameWorkShutdown();
        mFramework.reset();
        KXResetDisplaySettings();
        KXBufferResetStaticSetup();
        plat::ResetWindows();
        plat::ClearMessageQueue();
    }

    // The window manager the program runs; a fixture may give its own.
    virtual cKXWinMgr* MakeWinMgr() { return new cKXWinMgr(); }

    cKXWin* Root() { return mMgr->GetRootWindow(); }
    cKXBuffer& Buffer() { return *mMgr->GetDisplayBuffer(); }

    // Fills the display buffer with one colour, then runs the redraw pass.
    void Paint(uint32_t clearTo)
    {
        cKXBuffer& buffer = Buffer();
        ASSERT_TRUE(buffer.Lock(kKXLockColorFill));
        buffer.FillRectLTRB(clearTo, 0, 0, 800, 600, nullptr);
        buffer.Unlock(kKXLockColorFill);
        mMgr->InvalidateAll();
        mMgr->Update();
    }

    uint32_t Pixel(int32_t x, int32_t y)
    {
        cKXBuffer& buffer = Buffer();
        if (!buffer.Lock(kKXLockPixels))
            return 0xFFFFFFFF;
        const uint32_t p = buffer.GetPixel(x, y);
        buffer.Unlock(kKXLockPixels);
        return p;
    }

    uint32_t Native(uint8_t r, uint8_t g, uint8_t b) { return Buffer().RGBToPixel(r, g, b); }

    // Runs fn at every framework tick until it is replaced or the test ends.
    void OnEachTick(std::function<void()> fn)
    {
        if (mTicker == nullptr) {
            mTicker = new cTestSystem("ticker", 0x7E57, 0);
            mTicker->mOnTick = [this](uint32_t) {
                if (mTick)
                    mTick();
            };
            KXGetFrameWork()->AddTickSystem(mTicker);
        }
        mTick = std::move(fn);
    }

    plat::SurfaceMachine mMachine;
    std::unique_ptr<cFrameworkTest> mFramework;
    cKXDisplaySystemW95* mDisplay = nullptr;
    cKXWinMgr* mMgr = nullptr;
    cTestSystem* mTicker = nullptr;
    std::function<void()> mTick;
    // What the application answers beyond its own interfaces.
    std::function<bool(KXIID, void**)> mAppQuery;
    bool mRunning = false;
};

}  // namespace travonel_test
