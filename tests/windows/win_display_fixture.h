#pragma once
// The window manager and the style service running with the display system
// on the memory display (800 by 600 by 16), driven through the real message
// loop and the platform queue.

#include <gtest/gtest.h>

#include "graphics/buffers/buffer.h"
#include "tests/support/display_fixture.h"
#include "tests/windows/win_fixture.h"
#include "windows/core/win_mgr.h"
#include "windows/core/win_style.h"

namespace travonel_test {

// Fills its draw rectangle with one native colour.
class cFillWin : public cRecordingWin {
public:
    cFillWin(cKXWinMgr* manager, std::vector<std::string>* log, uint32_t id, uint32_t colour)
        : cRecordingWin(manager, log, id), mColour(colour)
    {
    }
    bool Draw() override
    {
        cRecordingWin::Draw();
        cKXBuffer* buffer = GetDrawBuffer();
        if (buffer == nullptr || !buffer->Lock(kKXLockColorFill))
            return false;
        buffer->FillRect(mColour, &GetDrawRectRef(), nullptr);
        if (mKeyLeftHalf) {
            // The left half becomes the colour key (a shaped window's hole).
            uint32_t key = 0;
            buffer->GetColorKeyValue(&key);
            cKXRect left = GetDrawRectRef();
            left.right = left.left + GetWidth() / 2;
            buffer->FillRect(key, &left, nullptr);
        }
        buffer->Unlock(kKXLockColorFill);
        return true;
    }
    uint32_t mColour;
    bool mKeyLeftHalf = false;
};

class cWinDisplayTest : public cDisplayTest {
protected:
    void SetUp() override
    {
        cDisplayTest::SetUp();
        mMgr = new cKXWinMgr();
        mStyle = new cKXWinStyle();
        mHook = mMgr;
        mAddMoreSystems = [this](cTestApp& app) {
            app.AddSystem(mMgr);
            app.AddSystem(mStyle);
        };
    }
    void TearDown() override
    {
        cDisplayTest::TearDown();
        mHook = nullptr;
    }

    // Starts the framework; the root window exists afterwards.
    void StartWindows()
    {
        ASSERT_TRUE(Start());
        ASSERT_NE(mMgr->GetRootWindow(), nullptr);
        mRoot = mMgr->GetRootWindow();
    }
    cFillWin* AddFill(uint32_t id, cKXRect area, uint32_t colour, cKXWin* parent = nullptr, uint32_t flags = 0)
    {
        cFillWin* w = new cFillWin(mMgr, &mLog, id, colour);
        w->SetAreaRect(area);
        if (flags != 0)
            w->SetFlag(flags, true);
        EXPECT_TRUE((parent != nullptr ? parent : mRoot)->AddChild(w));
        return w;
    }
    uint32_t Native(uint8_t r, uint8_t g, uint8_t b) { return mDisplay->RGBToPixel(r, g, b); }
    cKXWinMgr* mMgr = nullptr;      // held by the framework
    cKXWinStyle* mStyle = nullptr;  // held by the framework
    cKXWin* mRoot = nullptr;
    std::vector<std::string> mLog;
};

}  // namespace travonel_test
