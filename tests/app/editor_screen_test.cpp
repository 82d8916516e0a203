// The editor screen: its frameless dialog, the tab panel strip along the
// right edge of the window it builds, and the window helpers.

#include "app/editor/editor_screen.h"

#include "app/editor/tab_panel.h"
#include "tests/app/editor_screen_fixture.h"

namespace {

using travonel_test::cEditorScreenTest;

// Builds editor windows through one screen handler on the fixture's root window, then checks the
// resulting dialog style, the tab panel's place and the handler's replies. Open creates, sizes and
// attaches a window and keeps its reference in mWindows, so tests never release what it returns.
// TearDown takes the windows down before it drops the handler, whose last reference must then be
// the fixture's own.
class EditorScreenTest : public cEditorScreenTest {
protected:
    void SetUp() override
    {
        cEditorScreenTest::SetUp();
        mHandler = new cTabPanelScreen();
        mHandler->AddRef();
    }
    void TearDown() override
    {
        // Destroying the child detaches it from the root; the Release after it gives back the
        // reference kept since Open.
        for (cKXWin* window : mWindows) {
            Root()->DestroyChild(window);
            window->Release();
        }
        // A count other than 0 means that something still holds the handler after its windows are
        // gone.
        EXPECT_EQ(mHandler->Release(), 0u);
        cEditorScreenTest::TearDown();
    }
    // An editor window of the width on the root.
    cKXWin* Open(int32_t width, int32_t height)
    {
        cKXWin* window = nullptr;
        EXPECT_TRUE(mHandler->CreateWindow(&window));
        if (window == nullptr)
            return nullptr;
        mWindows.push_back(window);
        // The size is set before the window joins the root; the tab panel's expected rectangle is
        // worked out from this width.
        window->SetArea(0, 0, width, height);
        EXPECT_TRUE(Root()->AddChild(window));
        return window;
    }

    cTabPanelScreen* mHandler = nullptr;
    std::vector<cKXWin*> mWindows;  // one reference each
};

TEST_F(EditorScreenTest, TheDialogIsFramelessAndPaintsNothing)
{
    cKXWin* window = Open(800, 600);
    ASSERT_NE(window, nullptr);
    cHandlerDialogInterface* dialog = nullptr;
    // A successful query adds a reference, which the Release at the end of the test gives back.
    ASSERT_TRUE(KXQuery(window, kIIDHandlerDialog, &dialog));
    struct Case {
        uint32_t flag;
        bool on;
    };
    const Case cases[] = {{kDialogNoFramePanel, true}, {kDialogMovable, false},   {kDialogCloseButton, false},
                          {kDialogSideStrip, false},   {kDialogNoDraw, true},     {kDialogEscapeCloses, true}};
    for (const Case& c : cases)
        EXPECT_EQ(dialog->IsStyleFlagSet(c.flag), c.on) << std::hex << c.flag;
    dialog->Release();
}

TEST_F(EditorScreenTest, TheTabPanelTakesTheRightmost202Pixels)
{
    struct Case {
        int32_t width, height;
    };
    for (const Case& c : {Case{1024, 768}, Case{800, 600}}) {
        // Keeps the first handler aside while mHandler, which Open uses, points to the fresh one.
        cTabPanelScreen* handler = mHandler;
        // A fresh handler each time: one tab panel holds one dialog.
        mHandler = new cTabPanelScreen();
        mHandler->AddRef();
        cKXWin* window = Open(c.width, c.height);
        ASSERT_NE(window, nullptr);
        cKXWin* panel = nullptr;
        ASSERT_TRUE(FindTabPanelWindow(window, &panel));
        // The panel spans the full height: at width 1024 it runs from x 822 to 1024, at 800 from
        // 598 to 800.
        EXPECT_EQ(*panel->GetAreaRect(), (cKXRect{c.width - 202, 0, c.width, c.height}));
        EXPECT_TRUE(panel->IsVisible());
        EXPECT_EQ(panel->GetID(), kTabPanelWindowID);
        EXPECT_EQ(window->GetChildCount(), 1u);
        ASSERT_NE(mHandler->GetTabPanel(), nullptr);
        EXPECT_EQ(mHandler->GetTabPanel()->GetDialog(), panel);
        panel->Release();
        // Puts the first handler back for TearDown and leaves the fresh one in the local, where
        // its creation reference is dropped. Its window stays in mWindows until TearDown.
        std::swap(handler, mHandler);
        handler->Release();
    }
}

TEST_F(EditorScreenTest, ASecondBuildKeepsThePanelAndLeavesTheWindowEmpty)
{
    cKXWin* first = Open(800, 600);
    ASSERT_NE(first, nullptr);
    cTabPanel* panel = mHandler->GetTabPanel();
    // The tab panel still has its dialog: the second window stays empty.
    cKXWin* second = Open(800, 600);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(mHandler->GetTabPanel(), panel);
    EXPECT_EQ(second->GetChildCount(), 0u);
    cKXWin* found = nullptr;
    EXPECT_FALSE(FindTabPanelWindow(second, &found));
    EXPECT_EQ(found, nullptr);
}

TEST_F(EditorScreenTest, ItAnswersOnlyBuildAndDestroy)
{
    cKXWin* window = Open(800, 600);
    ASSERT_NE(window, nullptr);
    int32_t limits[4] = {};
    EXPECT_TRUE(mHandler->DoMessage(window, kMsgHandlerDialogDestroy, 0, 0, 0));
    EXPECT_FALSE(mHandler->DoMessage(window, kMsgHandlerDialogGetSizeLimits, reinterpret_cast<uintptr_t>(limits), 0, 0));
    EXPECT_FALSE(mHandler->DoMessage(window, kMsgHandlerDialogLayout, 0, 0, 0));
    EXPECT_FALSE(mHandler->DoMessage(window, kKXWinMsgNotify, kKXWinNotifyBtnClick, 1, 0));
    void* out = nullptr;
    for (KXIID iid : {KXIID{1}, kKXIIDWinLoader}) {
        EXPECT_TRUE(mHandler->QueryInterface(iid, &out));
        // The cast matters: the pointer handed out is compared with the handler's loader base.
        EXPECT_EQ(out, static_cast<cHandlerDialogLoader*>(mHandler));
        // Each successful query added a reference; left in place, it would make TearDown's count
        // check fail.
        mHandler->Release();
    }
    EXPECT_FALSE(mHandler->QueryInterface(kKXIIDWinLoader, nullptr));
    EXPECT_FALSE(mHandler->QueryInterface(kKXIIDWinBase, &out));
}

TEST_F(EditorScreenTest, FindChildWindowAddsAReferenceToADirectChild)
{
    cKXWin* window = Open(800, 600);
    ASSERT_NE(window, nullptr);
    cKXWin* out = nullptr;
    EXPECT_FALSE(FindChildWindow(nullptr, kTabPanelWindowID, &out));
    EXPECT_FALSE(FindChildWindow(window, 0x1234, &out));
    // Root holds the editor window, which in turn holds the panel, so the search must not go
    // deeper than one level.
    EXPECT_FALSE(FindChildWindow(Root(), kTabPanelWindowID, &out));  // a grandchild
    EXPECT_EQ(out, nullptr);
    ASSERT_TRUE(FindChildWindow(window, kTabPanelWindowID, &out));
    const uint32_t count = out->AddRef();
    EXPECT_EQ(out->Release(), count - 1);
    // The pair above cancels out; this gives back the reference from the lookup.
    out->Release();
}

}  // namespace
