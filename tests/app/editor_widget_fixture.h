#pragma once
// The construct editor's widgets on the memory display: the control
// fixture's window manager, style service and owner window, plus a message
// server whose queued messages a recording target collects, the window
// classes reachable through the COM library, and the frame timer on a
// clock the test steps by hand.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/editor/frame_timer.h"
#include "foundation/com/com_director.h"
#include "foundation/runtime/message_server.h"
#include "tests/windows/control_fixture.h"
#include "windows/core/win_class_factory.h"


namespace travonel_test {

// Keeps every message the server delivers to it.
class cQueuedMessages : public cKXMessageTarget {
public:
    bool QueryInterface(KXIID, void**) override { return false; }
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    bool DoMessage(const cKXMessage& message) override
    {
        mMessages.push_back(message);
        return true;
    }
    std::vector<cKXMessage> mMessages;
};

class cEditorWidgetTest : public cControlTest {
protected:
    void SetUp() override
    {
        cControlTest::SetUp();
        // The controls come through the COM library, as in the program.
        static const bool sFactoryAdded = [] {
            GetAppCOMDirector()->AddDirector(KXGetWinClassFactory());
            return true;
        }();
        (void)sFactoryAdded;
        gFrameTimer = cFrameTimer{};
        SetFrameClockSource([](uintptr_t data) { return *reinterpret_cast<uint32_t*>(data); },
                            reinterpret_cast<uintptr_t>(&mClock));
        mServer = new cKXMessageServer();
        auto more = mAddMoreSystems;
        mAddMoreSystems = [this, more](cTestApp& app) {
            app.AddSystem(mServer);
            more(app);
        };
    }
    void TearDown() override
    {
        cControlTest::TearDown();
        SetFrameClockSource(nullptr, 0);
        gFrameTimer = cFrameTimer{};
    }
    // The controls running; style font 17 (the grid list's combo box) is
    // the test font too.
    void StartEditor(uint32_t listenFor = 0)
    {
        StartControls();
        mStyle->SetFont(17, mFont);
        if (listenFor != 0)
            mServer->AddTarget(&mQueued, listenFor);
    }
    // Moves the clock on and updates the frame timer, as a paint does.
    void Tick(uint32_t ms)
    {
        mClock += ms;
        UpdateFrameTimer();
    }
    // The messages queued since the last call.
    std::vector<cKXMessage> TakeQueued()
    {
        mServer->ProcessMessages(0);
        return std::exchange(mQueued.mMessages, {});
    }

    uint32_t mClock = 100000;
    cKXMessageServer* mServer = nullptr;  // held by the framework
    cQueuedMessages mQueued;
};

}  // namespace travonel_test
