// The tab column: tab strips (a header and a column of items) in the
// stacked panel, at most one open, every click passed on to the parent.
#include <gtest/gtest.h>

#include <vector>

#include "app/editor/stacked_panel.h"
#include "app/editor/tab_strip.h"
#include "tests/app/editor_widget_fixture.h"
#include "tests/support/table_slots.h"
#include "windows/controls/win_btn.h"

namespace travonel_test {
namespace {

// Tests tab strips alone and inside the stacked panel that shows at most one of them. The helpers
// build the tree from the bottom up: buttons go into strips, strips into a column, and the column
// into the fixture's owner, after which sizes and positions are checked. Presses on headers go
// through the message queue, the column opens or closes strips in response, and the click notices
// that reach the owner collect in mNotes. Tests that compare those notices read them through
// ClickIds, which also empties the list.
class cTabColumnTest : public cEditorWidgetTest {
protected:
    void SetUp() override
    {
        cEditorWidgetTest::SetUp();
        StartEditor();
    }
    // A button sized to a picture frame of width x height (no picture); one
    // reference for the caller.
    static cKXWinBtnInterface* Button(uint32_t id, int32_t width, int32_t height, bool toggle = false)
    {
        cKXWinBtn* button = new cKXWinBtn();
        button->SetID(id);
        const cKXRect frame{0, 0, width, height};
        button->SetDrawStyle(5, nullptr, &frame);
        if (toggle)
            button->SetState(kKXBtnToggle, true);
        cKXWinBtnInterface* face = button;
        // This reference is the caller's, who must release it after handing the button on.
        face->AddRef();
        return face;
    }
    // A strip with a 40 x 30 toggle header of the id and items of the sizes
    // (ids id * 10 + 1, ...); one reference for the caller.
    static cTabStrip* Strip(uint32_t id, const std::vector<std::pair<int32_t, int32_t>>& items)
    {
        cTabStrip* strip = new cTabStrip();
        strip->AddRef();
        // A header is a toggle button, so its on state can follow whether its strip is open.
        cKXWinBtnInterface* header = Button(id, 40, 30, true);
        EXPECT_TRUE(strip->SetHeader(header));
        // The strip holds the header by its own reference; GetHeader is still used long after this
        // release.
        header->Release();
        // Strip 2 gets items 21 and 22. More than ten items would run into the next strip's ids,
        // since strip 1 would reach 21.
        uint32_t next = id * 10 + 1;
        for (const auto& [w, h] : items) {
            cKXWinBtnInterface* item = Button(next++, w, h);
            EXPECT_TRUE(strip->AddItem(item));
            item->Release();
        }
        return strip;
    }
    // A column of five strips (ids 1 to 5) in the owner.
    cStackedPanel* Column(int32_t step, int32_t overlap = 0)
    {
        cStackedPanel* column = new cStackedPanel();
        // Step and overlap are set before any strip is added, so the layout the tests check is
        // made with them.
        column->SetHeaderStep(step);
        column->SetOverlap(overlap);
        for (uint32_t id = 1; id <= 5; ++id) {
            cTabStrip* strip = Strip(id, {{32, 32}, {48, 32}});
            EXPECT_TRUE(column->AddStrip(strip));
            strip->Release();
        }
        // The owner keeps the column alive from here; the returned pointer is borrowed.
        EXPECT_TRUE(mOwner->AddChild(column));
        return column;
    }
    // A real press on a header (toggle buttons act on the press).
    void Press(cKXWin* column, uint32_t id)
    {
        cKXWin* header = column->FindChild(id);
        // A failed assertion leaves only this helper, not the calling test, which goes on with its
        // own checks.
        ASSERT_NE(header, nullptr);
        header->DoMessage({kKXWinMsgLeftButtonDown, KXWinPointWord(2), KXWinPointWord(2), kKXWinBtnLeft});
        // The button's notice is posted, so the column reacts only when the queue is run.
        mMgr->ProcessPostedMessages();
    }
    // Which strips are shown, 1 to 5.
    static std::vector<bool> Open(cStackedPanel* column)
    {
        std::vector<bool> open;
        for (uint32_t id = 1; id <= 5; ++id) {
            cKXWin* header = column->FindChild(id);
            bool shown = false;
            for (cKXWin* c : column->GetChildren()) {
                void* face = nullptr;
                // Headers and strips are both children of the column; only strips answer this id.
                // A successful query adds a reference, released below for each strip.
                if (c->QueryInterface(kIIDTabStrip, &face)) {
                    auto* strip = static_cast<cTabStripInterface*>(face);
                    // GetHeader cannot be null here, because the column refuses strips without a
                    // header. If the header is not found, the strip counts as closed.
                    if (strip->GetHeader()->GetWindow() == header)
                        shown = strip->IsVisible();
                    strip->Release();
                }
            }
            open.push_back(shown);
        }
        return open;
    }
    std::vector<uintptr_t> ClickIds()
    {
        // Keeps the ids in order of arrival; clearing the list also drops notices of other kinds.
        std::vector<uintptr_t> ids;
        for (const cKXMessage& m : mNotes)
            if (m.param1 == kKXWinNotifyBtnClick)
                ids.push_back(m.param2);
        mNotes.clear();
        return ids;
    }
};

TEST_F(cTabColumnTest, AStripStacksItsItemsAtTheLeft)
{
    cTabStrip* strip = Strip(1, {{32, 20}, {48, 30}, {24, 10}});
    EXPECT_EQ(strip->GetItemCount(), 3u);
    EXPECT_TRUE(mOwner->AddChild(strip));
    // The width is that of the widest item, the height the sum of all: 20 + 30 + 10 = 60.
    EXPECT_EQ(strip->GetWidth(), 48);
    EXPECT_EQ(strip->GetHeight(), 60);
    struct cPlace {
        uint32_t id;
        int32_t y;
    };
    // Each item starts where the one before ends: 0, then 20, then 20 + 30 = 50.
    for (const cPlace p : {cPlace{11, 0}, cPlace{12, 20}, cPlace{13, 50}}) {
        cKXWin* item = strip->FindChild(p.id);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetLeft(), 0);
        EXPECT_EQ(item->GetTop(), p.y);
    }
    // The header is the stacked panel's to place.
    EXPECT_EQ(strip->FindChild(1), nullptr);
    strip->Release();

    cTabStrip* empty = new cTabStrip();
    // A size other than zero first, so the zeros below show that joining a parent lays the strip
    // out again.
    empty->SetSize(30, 30);
    EXPECT_TRUE(mOwner->AddChild(empty));
    EXPECT_EQ(empty->GetWidth(), 0);
    EXPECT_EQ(empty->GetHeight(), 0);
}

TEST_F(cTabColumnTest, AStripsInterfaceAndItsRefusals)
{
    cTabStrip* strip = new cTabStrip();
    strip->AddRef();
    void* face = Face(static_cast<cKXWin*>(strip), kIIDTabStrip);
    // Compared as the interface base's address, which may differ from the address of the strip
    // object itself.
    ASSERT_EQ(face, static_cast<void*>(static_cast<cTabStripInterface*>(strip)));
    // The face's table as a plug-in calls it: 4 GetWindow, 8 GetItemCount.
    EXPECT_EQ(CallSlot<cKXWin*>(face, 4), static_cast<cKXWin*>(strip));
    EXPECT_EQ(CallSlot<uint32_t>(face, 8), 0u);
    static_cast<cTabStripInterface*>(face)->Release();
    // Every other id is the window's.
    void* window = Face(strip, kKXIIDWin);
    EXPECT_EQ(window, static_cast<void*>(static_cast<cKXWin*>(strip)));
    static_cast<cKXWin*>(window)->Release();

    EXPECT_FALSE(strip->SetHeader(nullptr));
    EXPECT_FALSE(strip->AddItem(nullptr));
    EXPECT_EQ(strip->GetItemCount(), 0u);
    strip->SetVisible(false);
    EXPECT_FALSE(strip->IsVisible());
    strip->SetVisible(true);
    EXPECT_TRUE(strip->IsVisible());
    strip->Release();
}

TEST_F(cTabColumnTest, AnItemClickReachesTheStripsParentUnchanged)
{
    cTabStrip* strip = Strip(1, {{32, 20}});
    EXPECT_TRUE(mOwner->AddChild(strip));
    mNotes.clear();
    strip->GetWindow()->FindChild(11)->DoMessage({kKXWinMsgLeftButtonDown, KXWinPointWord(2), KXWinPointWord(2), kKXWinBtnLeft});
    // Items are plain buttons and click on the release, unlike the toggle headers; press and
    // release together must give one notice.
    strip->GetWindow()->FindChild(11)->DoMessage({kKXWinMsgLeftButtonUp, KXWinPointWord(2), KXWinPointWord(2), kKXWinBtnLeft});
    mMgr->ProcessPostedMessages();
    EXPECT_EQ(ClickIds(), std::vector<uintptr_t>{11});
    strip->Release();
}

TEST_F(cTabColumnTest, HeadersStandAStepApartEachStripLevelWithItsHeader)
{
    cStackedPanel* column = Column(42);
    // The headers stand right of the widest item, 48 wide, less an overlap of 0.
    EXPECT_EQ(column->GetHeaderX(), 48);
    for (uint32_t id = 1; id <= 5; ++id) {
        cKXWin* header = column->FindChild(id);
        ASSERT_NE(header, nullptr);
        EXPECT_EQ(header->GetLeft(), 48);
        EXPECT_EQ(header->GetTop(), static_cast<int32_t>(42 * (id - 1)));
    }
    // The fifth header stands at 4 x 42 = 168 and is 30 high.
    EXPECT_EQ(column->GetHeadersBottom(), 168 + 30);
    EXPECT_EQ(Open(column), std::vector<bool>(5, false));
    // As wide as a header beside the widest strip; as high as the lowest strip.
    EXPECT_EQ(column->GetWidth(), 88);
    // Strip 5 starts level with its header and is 2 x 32 = 64 high. All strips are closed here, so
    // hidden ones count towards the size too.
    EXPECT_EQ(column->GetHeight(), 168 + 64);
    // The headers lie above the strips.
    EXPECT_EQ(column->GetChildren().front()->GetID(), 5u);
    EXPECT_EQ(column->GetActiveStrip(), nullptr);
}

TEST_F(cTabColumnTest, AStepOfZeroTakesEachHeadersHeightAndOverlapMovesTheColumn)
{
    cStackedPanel* column = Column(0, 8);
    // The widest item less the overlap: 48 - 8 = 40. The column is then 40 + 40 = 80 wide.
    EXPECT_EQ(column->GetHeaderX(), 40);
    // Two headers of 30 stand above the third, so it starts at 60.
    EXPECT_EQ(column->FindChild(3)->GetTop(), 60);
    EXPECT_EQ(column->GetWidth(), 80);
}

TEST_F(cTabColumnTest, OneStripOpensAtATime)
{
    cStackedPanel* column = Column(42);
    mNotes.clear();
    Press(column, 1);
    EXPECT_EQ(Open(column), (std::vector<bool>{true, false, false, false, false}));
    Press(column, 3);
    EXPECT_EQ(Open(column), (std::vector<bool>{false, false, true, false, false}));
    void* header1 = nullptr;
    ASSERT_TRUE(column->QueryChild(1, kKXIIDWinBtn, &header1));
    // Header 1 was not pressed again: opening strip 3 must also turn off the toggle of the strip
    // it closes.
    EXPECT_FALSE(static_cast<cKXWinBtnInterface*>(header1)->IsOn());
    static_cast<cKXWinBtnInterface*>(header1)->Release();
    ASSERT_NE(column->GetActiveStrip(), nullptr);
    EXPECT_EQ(column->GetActiveStrip()->GetHeader()->GetWindow()->GetID(), 3u);
    // The open tab's header again: closed, none open.
    Press(column, 3);
    EXPECT_EQ(Open(column), std::vector<bool>(5, false));
    EXPECT_EQ(column->GetActiveStrip(), nullptr);
    // One id for each press. Turning header 1 off from the column must not add a click of its own.
    EXPECT_EQ(ClickIds(), (std::vector<uintptr_t>{1, 3, 3}));
}

TEST_F(cTabColumnTest, ItemClicksPassThroughTheColumn)
{
    cStackedPanel* column = Column(42);
    Press(column, 2);
    mNotes.clear();
    // Sent straight to the column, as if from the second item of strip 2, so no queue has to run
    // before the owner sees it.
    EXPECT_TRUE(column->DoMessage({kKXWinMsgNotify, kKXWinNotifyBtnClick, 22, 0}));
    EXPECT_EQ(ClickIds(), std::vector<uintptr_t>{22});
    // An item click leaves the open strip open.
    EXPECT_EQ(Open(column), (std::vector<bool>{false, true, false, false, false}));
    // Closes the open strip without a header press.
    column->CloseActive();
    EXPECT_EQ(Open(column), std::vector<bool>(5, false));
}

TEST_F(cTabColumnTest, AStripWithoutHeaderIsRefused)
{
    cStackedPanel* column = new cStackedPanel();
    column->AddRef();
    cTabStrip* bare = new cTabStrip();
    bare->AddRef();
    EXPECT_FALSE(column->AddStrip(bare));
    EXPECT_FALSE(column->AddStrip(nullptr));
    // Joining the owner with no strips must give an empty layout: no children, width 0 and header
    // position 0.
    EXPECT_TRUE(mOwner->AddChild(column));
    EXPECT_EQ(column->GetChildCount(), 0u);
    EXPECT_EQ(column->GetWidth(), 0);
    void* face = Face(static_cast<cKXWin*>(column), kIIDStackedPanel);
    ASSERT_EQ(face, static_cast<void*>(static_cast<cStackedPanelInterface*>(column)));
    // 5 GetHeaderX, 12 the operation that only answers true.
    EXPECT_EQ(CallSlot<int32_t>(face, 5), 0);
    EXPECT_TRUE(CallSlot<bool>(face, 12, uintptr_t{7}));
    static_cast<cStackedPanelInterface*>(face)->Release();
    bare->Release();
    column->Release();
}

TEST_F(cTabColumnTest, KeysGoToTheParent)
{
    cStackedPanel* column = Column(42);
    mLog.clear();
    column->DoMessage({kKXWinMsgKeyDown, 0x20, 0, 0});
    // The log writes the key code in decimal, so 0x20 appears as 32.
    EXPECT_EQ(mLog, std::vector<std::string>{"w1 keydown 32 0"});
}

}  // namespace
}  // namespace travonel_test
