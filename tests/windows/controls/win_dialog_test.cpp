// The dialog base: hot keys of its direct children, swallowed characters
// and key releases, and EndDialog ending the modal loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/runtime/message.h"
#include "tests/windows/win_fixture.h"
#include "tests/windows/win_program_fixture.h"
#include "windows/controls/win_dialog.h"
#include "windows/core/win_messages.h"

namespace travonel_test {
namespace {

// Drives a dialog by sending it messages directly or by running it modally. MakeDialog returns an
// unattached dialog, which a test adds to the root or hands to RunModal. Recording windows write
// what reaches them to the shared mLog, so an empty log shows that no child got the key. EndDialog
// is called from a tick callback, because RunModal does not return until the dialog has ended.
class cDialog : public cWinProgramTest {
protected:
    cKXWinDialog* MakeDialog()
    {
        cKXWinDialog* d = new cKXWinDialog(mMgr, mMgr->GetKeyboardState());
        d->SetAreaRect({100, 100, 300, 200});
        return d;
    }
    std::vector<std::string> mLog;
};

TEST_F(cDialog, AHotKeyOfADirectChildTakesTheFocusAndTheKey)
{
    cKXWinDialog* d = MakeDialog();
    ASSERT_TRUE(Root()->AddChild(d));
    cRecordingWin* child = new cRecordingWin(mMgr, &mLog, 2);
    child->mHandleKeys = true;
    child->SetHotKey(child->MakeHotKey('S', kKXWinModAlt));
    ASSERT_TRUE(d->AddChild(child));
    cRecordingWin* grandchild = new cRecordingWin(mMgr, &mLog, 3);
    grandchild->SetHotKey(grandchild->MakeHotKey('G', 0));
    ASSERT_TRUE(child->AddChild(grandchild));
    // Emptied after the windows are set up, so the log holds just what the key press causes.
    mLog.clear();

    EXPECT_TRUE(d->DoMessage({kKXWinMsgKeyDown, 'S', kKXWinModAlt, 0}));
    EXPECT_EQ(mMgr->GetFocus(), child);
    EXPECT_NE(std::find(mLog.begin(), mLog.end(), "w2 keydown 83 4"), mLog.end());
    // Other modifiers, unknown keys and a grandchild's hot key are not found.
    mLog.clear();
    EXPECT_FALSE(d->DoMessage({kKXWinMsgKeyDown, 'S', 0, 0}));
    EXPECT_FALSE(d->DoMessage({kKXWinMsgKeyDown, 'G', 0, 0}));
    EXPECT_TRUE(mLog.empty());
    // Characters and releases never pass the dialog.
    EXPECT_TRUE(d->DoMessage({kKXWinMsgChar, 'x', 0, 0}));
    EXPECT_TRUE(d->DoMessage({kKXWinMsgKeyUp, 'S', 0, 0}));
}

TEST_F(cDialog, EndDialogEndsTheModalLoopAndLeavesTheWindowOpen)
{
    cKXWinDialog* d = MakeDialog();
    // The test's own reference keeps d valid for the checks after RunModal.
    d->AddRef();
    cKXWinDialogInterface* part = nullptr;
    ASSERT_TRUE(d->QueryInterface(kKXIIDWinDialog, reinterpret_cast<void**>(&part)));
    bool ended = false;
    // Installed before RunModal blocks. The ended flag limits EndDialog to one call, and the
    // GetModalWindow check holds it back until d is the modal window.
    OnEachTick([&] {
        if (!ended && mMgr->GetModalWindow() == d) {
            ended = true;
            EXPECT_TRUE(part->EndDialog(0x1234));
            EXPECT_TRUE(d->IsVisible());
        }
    });
    EXPECT_EQ(mMgr->RunModal(d), 0x1234);
    // The callback captures locals by reference, so it is removed before they go out of scope.
    OnEachTick(nullptr);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(mMgr->IsWindow(d));
    part->Release();
    d->Release();
}

}  // namespace
}  // namespace travonel_test
