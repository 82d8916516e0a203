/*
 * Tests build a small window tree, send it messages and compare the text log with what they
 * expect. Each handler override turns its arguments into one string and appends it to a log shared
 * by the fixture's windows, so entries from several windows stand in the order they were handled.
 * SetUp creates the manager and its root before the test body runs, and TearDown shuts the manager
 * down while the log is still alive.
 */
#pragma once
// A window manager without a display and windows that record the messages
// they receive, for the window system's tests.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "windows/core/win.h"
#include "windows/core/win_mgr.h"

namespace travonel_test {

// Every handled message as text: "down 3,4 bits 16", "focus+ 0x..", ...
class cRecordingWin : public cKXWin {
public:
    // A null manager is accepted and gives a null keyboard state; a null log turns recording off
    // but leaves the handlers' results unchanged.
    cRecordingWin(cKXWinMgr* manager, std::vector<std::string>* log, uint32_t id)
        : cKXWin(manager, manager != nullptr ? manager->GetKeyboardState() : nullptr), mLog(log)
    {
        SetID(id);
    }
    ~cRecordingWin() override
    {
        if (mDestroyed != nullptr)
            *mDestroyed = true;
    }

    bool OnChar(uint32_t c) override { return Note("char " + std::to_string(c)); }
    bool OnKeyDown(uint32_t key, uint32_t mods) override
    {
        // The key is logged even when mHandleKeys is false; the flag only changes the result, so a
        // test can see a key both arrive and be declined.
        Note("keydown " + std::to_string(key) + " " + std::to_string(mods));
        return mHandleKeys;
    }
    bool OnKeyUp(uint32_t key, uint32_t mods) override
    {
        Note("keyup " + std::to_string(key) + " " + std::to_string(mods));
        return mHandleKeys;
    }
    bool OnFocusGained(cKXWin* previous) override
    {
        Note("focus+ from " + Name(previous));
        // The note comes before the base handler, so anything the base call causes to be logged
        // follows this entry.
        return cKXWin::OnFocusGained(previous);
    }
    bool OnFocusLost(cKXWin* next) override { return Note("focus- to " + Name(next)); }
    bool OnLeftButtonDown(int32_t x, int32_t y, uint32_t b) override { return Mouse("ldown", x, y, b); }
    bool OnRightButtonDown(int32_t x, int32_t y, uint32_t b) override { return Mouse("rdown", x, y, b); }
    bool OnLeftButtonUp(int32_t x, int32_t y, uint32_t b) override { return Mouse("lup", x, y, b); }
    bool OnRightButtonUp(int32_t x, int32_t y, uint32_t b) override { return Mouse("rup", x, y, b); }
    bool OnMouseMove(int32_t x, int32_t y, uint32_t b) override { return Mouse("move", x, y, b); }
    bool OnMouseWheel(int32_t x, int32_t y, uint32_t b, int32_t amount) override
    {
        // Note returns true, so one wheel message always leaves two entries: for window 5, "w5
        // wheel 3,4 bits 0" and then "w5 amount 120".
        return Mouse("wheel", x, y, b) && Note("amount " + std::to_string(amount));
    }
    bool OnCaptureChanged(cKXWin* capture) override { return Note("capture " + Name(capture)); }
    bool OnMouseEnter(cKXWin* previous) override { return Note("enter from " + Name(previous)); }
    bool OnMouseLeave(cKXWin* next) override { return Note("leave to " + Name(next)); }
    bool OnNotify(uint32_t code, uintptr_t data) override
    {
        return Note("notify " + std::to_string(code) + " " + std::to_string(data));
    }
    bool DoMessage(const cKXMessage& message) override
    {
        // The hook runs before dispatch, so it sees the message ahead of any entry that its
        // handler logs.
        if (mOnMessage)
            mOnMessage(message);
        return cKXWin::DoMessage(message);
    }
    bool Draw() override
    {
        // Draws are counted even when mLogDraws is off, which keeps paint entries out of logs that
        // only check input.
        ++mDraws;
        if (mLog != nullptr && mLogDraws)
            mLog->push_back("draw " + std::to_string(GetID()));
        return true;
    }

    // "w<id>" for a live window of the test, "null", or "dead".
    std::string Name(cKXWin* w)
    {
        if (w == nullptr)
            return "null";
        // This test must come before GetID, so that a pointer to a destroyed window is named
        // without being dereferenced.
        if (!IsWindow(w))
            return "dead";
        return "w" + std::to_string(w->GetID());
    }

    std::vector<std::string>* mLog;
    std::function<void(const cKXMessage&)> mOnMessage;
    bool mHandleKeys = true;
    bool mLogDraws = false;
    int mDraws = 0;
    // Set by the destructor; the bool must outlive the window.
    bool* mDestroyed = nullptr;

private:
    bool Note(const std::string& what)
    {
        if (mLog != nullptr)
            mLog->push_back("w" + std::to_string(GetID()) + " " + what);
        return true;
    }
    bool Mouse(const char* what, int32_t x, int32_t y, uint32_t b)
    {
        return Note(std::string(what) + " " + std::to_string(x) + "," + std::to_string(y) + " bits " +
                    std::to_string(b));
    }
};

// A manager with a root window of 800 by 600 at (0, 0), no display.
class cWinTest : public testing::Test {
protected:
    void SetUp() override
    {
        mMgr = new cKXWinMgr();
        // The fixture's own reference, given back in TearDown after Shutdown.
        mMgr->AddRef();
        mRoot = Make(1000, {0, 0, 800, 600});
        mMgr->SetRootWindow(mRoot);
        // Drops whatever building the root logged, so a test starts with an empty log.
        mLog.clear();
    }
    void TearDown() override
    {
        mMgr->Shutdown();
        mMgr->Release();
    }

    // A window with an id and an area (not yet in the tree).
    cRecordingWin* Make(uint32_t id, cKXRect area)
    {
        cRecordingWin* w = new cRecordingWin(mMgr, &mLog, id);
        w->SetAreaRect(area);
        return w;
    }
    // A window added to a parent (the root by default).
    cRecordingWin* Add(uint32_t id, cKXRect area, cKXWin* parent = nullptr)
    {
        cRecordingWin* w = Make(id, area);
        // A failed add marks the test as failed but does not stop it; the window is still
        // returned.
        EXPECT_TRUE((parent != nullptr ? parent : mRoot)->AddChild(w));
        return w;
    }
    std::vector<uint32_t> ChildIds(cKXWin* w)
    {
        std::vector<uint32_t> ids;
        for (cKXWin* c : w->GetChildren())
            ids.push_back(c->GetID());
        return ids;
    }
    static cKXMessage Mouse(uint32_t type, int32_t x, int32_t y, uint32_t bits = 0)
    {
        return {type, KXWinPointWord(x), KXWinPointWord(y), bits};
    }

    cKXWinMgr* mMgr = nullptr;
    cRecordingWin* mRoot = nullptr;
    std::vector<std::string> mLog;
};

}  // namespace travonel_test
