// The sliding panel: its scroll bar, the selection and its notices, clicks
// passed up, and the slide to a new offset timed by the frame timer.
#include <gtest/gtest.h>

#include <vector>

#include "app/editor/editor_ids.h"
#include "app/editor/sliding_panel.h"
#include "tests/app/editor_widget_fixture.h"
#include "tests/support/idle_wait.h"
#include "tests/support/table_slots.h"
#include "windows/controls/win_scroll_bar.h"

namespace travonel_test {
namespace {

// An item button of a fixed size (a picture frame without picture) that
// counts its draws.
class cCountingItem : public cKXWinBtn {
public:
    cCountingItem(uint32_t id, int32_t width, int32_t height)
    {
        SetID(id);
        const cKXRect frame{0, 0, width, height};
        SetDrawStyle(5, nullptr, &frame);
    }
    bool Draw() override
    {
        ++mDraws;
        return cKXWinBtn::Draw();
    }
    int mDraws = 0;
};

class cCountingPanel : public cSlidingPanel {
public:
    bool Draw() override
    {
        ++mDraws;
        return cSlidingPanel::Draw();
    }
    int mDraws = 0;
};

class cSlidingPanelTest : public cEditorWidgetTest {
protected:
    void SetUp() override
    {
        cEditorWidgetTest::SetUp();
        StartEditor();
        Tick(0);  // the frame timer's first, clamped update
    }
    cCountingPanel* MakePanel(cKXRect area = {10, 10, 180, 110})
    {
        cCountingPanel* panel = new cCountingPanel();
        panel->SetAreaRect(area);
        EXPECT_TRUE(mOwner->AddChild(panel));
        return panel;
    }
    // Items of 32 x height, one under the other from y 0.
    std::vector<cCountingItem*> Fill(cSlidingPanel* panel, int count, int32_t height, uint32_t firstId = 100)
    {
        std::vector<cCountingItem*> items;
        for (int i = 0; i < count; ++i) {
            cCountingItem* item = new cCountingItem(firstId + static_cast<uint32_t>(i), 32, height);
            item->AddRef();
            panel->AddItem(item, 0, i * height);
            item->Release();
            items.push_back(item);
        }
        return items;
    }
    cKXWinScrollBarInterface* Bar(cSlidingPanel* panel)
    {
        void* out = nullptr;
        if (!panel->QueryChild(kSlidingPanelScrollBarID, kKXIIDWinScrollBar, &out))
            return nullptr;
        auto* bar = static_cast<cKXWinScrollBarInterface*>(out);
        bar->Release();  // the panel holds it
        return bar;
    }
    // The notices of the panel's selection since the last call (param2).
    std::vector<uintptr_t> TakeSelectNotes()
    {
        std::vector<uintptr_t> ids;
        for (const cKXMessage& m : mNotes)
            if (m.param1 == kSlidingPanelNotifySelect)
                ids.push_back(m.param2);
        mNotes.clear();
        return ids;
    }
    // One frame: the timer moves on, the window tree redraws.
    void Frame(uint32_t ms)
    {
        Tick(ms);
        mMgr->Update();
    }
};

TEST_F(cSlidingPanelTest, InitMakesAHiddenVerticalScrollBar)
{
    cSlidingPanel* panel = MakePanel();
    cKXWinScrollBarInterface* bar = Bar(panel);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetOrientation(), kKXOrientVertical);
    EXPECT_FALSE(bar->GetWindow()->IsVisible());
    EXPECT_TRUE(panel->IsFlagSet(kKXWinFlagBuffered));
    EXPECT_EQ(panel->GetSelectedItem(), 0u);
    uint8_t r = 0, g = 0, b = 0;
    panel->GetBackColor(&r, &g, &b);
    EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{65, 65, 65}));
}

TEST_F(cSlidingPanelTest, TheBarShowsOnlyForContentTallerThanThePanel)
{
    cSlidingPanel* panel = MakePanel({0, 0, 170, 100});
    Fill(panel, 2, 50);
    cKXWinScrollBarInterface* bar = Bar(panel);
    EXPECT_EQ(panel->GetContentHeight(), 100);
    EXPECT_FALSE(bar->GetWindow()->IsVisible());

    cCountingItem* extra = new cCountingItem(7, 32, 1);
    panel->AddItem(extra, 40, 100);
    EXPECT_EQ(panel->GetContentHeight(), 101);
    ASSERT_TRUE(bar->GetWindow()->IsVisible());
    int32_t low = -1, high = -1;
    bar->GetRange(&low, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 5);
    // At the right edge, as high as the panel; the bar is kept above items.
    EXPECT_EQ(bar->GetWindow()->GetRight(), panel->GetWidth());
    EXPECT_EQ(bar->GetWindow()->GetHeight(), 100);
    EXPECT_EQ(panel->GetChildren().front(), bar->GetWindow());
    EXPECT_EQ(panel->GetContentWidth(), 72);
}

TEST_F(cSlidingPanelTest, AButtonThatCannotJoinIsNoItem)
{
    cSlidingPanel* panel = MakePanel();
    auto items = Fill(panel, 1, 30);
    // Already a child: refused, not listed twice.
    panel->AddItem(items[0], 0, 200);
    panel->AddItem(nullptr, 0, 0);
    EXPECT_EQ(panel->GetItemCount(), 1u);
    EXPECT_EQ(panel->GetContentHeight(), 30);
    EXPECT_EQ(items[0]->GetTop(), 0);
    panel->RemoveAllItems();
    EXPECT_EQ(panel->GetItemCount(), 0u);
}

TEST_F(cSlidingPanelTest, RemovingItemsKeepsTheContentExtent)
{
    cSlidingPanel* panel = MakePanel({0, 0, 170, 100});
    auto items = Fill(panel, 10, 30);
    panel->SelectItem(103);
    items[3]->AddRef();
    panel->RemoveAllItems();
    EXPECT_FALSE(items[3]->IsOn());
    items[3]->Release();
    EXPECT_EQ(panel->GetItemCount(), 0u);
    Fill(panel, 1, 30, 500);
    EXPECT_EQ(panel->GetContentHeight(), 300);
    int32_t low = 0, high = 0;
    Bar(panel)->GetRange(&low, &high);
    EXPECT_EQ(high, 300 - 100 + 4);
    EXPECT_EQ(panel->GetSelectedItem(), 103u);
}

TEST_F(cSlidingPanelTest, SelectionTurnsOneItemOnAndNotifiesChanges)
{
    cSlidingPanel* panel = MakePanel();
    auto items = Fill(panel, 3, 30);
    mNotes.clear();

    // A new panel holds 0: clearing it is a change.
    EXPECT_FALSE(panel->SelectItem(0xFFFFFFFFu));
    EXPECT_EQ(TakeSelectNotes(), std::vector<uintptr_t>{0xFFFF});
    EXPECT_FALSE(panel->SelectItem(0xFFFFFFFFu));
    EXPECT_TRUE(TakeSelectNotes().empty());

    EXPECT_TRUE(panel->SelectItem(101));
    EXPECT_EQ(TakeSelectNotes(), std::vector<uintptr_t>{101});
    EXPECT_EQ(panel->GetSelectedItem(), 101u);
    EXPECT_EQ((std::vector<bool>{items[0]->IsOn(), items[1]->IsOn(), items[2]->IsOn()}),
              (std::vector<bool>{false, true, false}));

    // An unknown id changes nothing.
    EXPECT_FALSE(panel->SelectItem(999));
    EXPECT_TRUE(TakeSelectNotes().empty());
    EXPECT_EQ(panel->GetSelectedItem(), 101u);

    // The selected id again: on again, no notice.
    items[1]->TurnOff();
    EXPECT_TRUE(panel->SelectItem(101));
    EXPECT_TRUE(items[1]->IsOn());
    EXPECT_TRUE(TakeSelectNotes().empty());

    EXPECT_TRUE(panel->SelectItem(102));
    EXPECT_FALSE(items[1]->IsOn());
    EXPECT_TRUE(items[2]->IsOn());
    EXPECT_FALSE(panel->SelectItem(0xFFFFFFFFu));
    EXPECT_FALSE(items[2]->IsOn());
    EXPECT_EQ(TakeSelectNotes(), (std::vector<uintptr_t>{102, 0xFFFF}));
}

TEST_F(cSlidingPanelTest, AClickedItemIsReportedToTheParent)
{
    cSlidingPanel* panel = MakePanel();
    auto items = Fill(panel, 2, 30);
    mNotes.clear();
    items[1]->Click(0);
    mMgr->ProcessPostedMessages();
    ASSERT_EQ(mNotes.size(), 1u);
    EXPECT_EQ(mNotes[0].param1, kKXWinNotifyListSelect);
    EXPECT_EQ(mNotes[0].param2, 101u);
    // The click itself selects nothing: the parent decides.
    EXPECT_EQ(panel->GetSelectedItem(), 0u);
}

TEST_F(cSlidingPanelTest, LineStepAndUserData)
{
    cSlidingPanel* panel = MakePanel();
    panel->SetLineStep(-5);
    EXPECT_EQ(panel->GetLineStep(), 1);
    panel->SetLineStep(0);
    EXPECT_EQ(panel->GetLineStep(), 0);
    panel->SetLineStep(35);
    EXPECT_EQ(panel->GetLineStep(), 35);
    panel->SetUserData(0xABCD);
    EXPECT_EQ(panel->GetUserData(), 0xABCDu);
    EXPECT_TRUE(panel->SetColor(0x102030));
    EXPECT_EQ(panel->GetColor(), 0x102030u);
    EXPECT_EQ(panel->GetBackColorNative(), Native(0x10, 0x20, 0x30));
}

TEST_F(cSlidingPanelTest, AnAreaBelowTheBarsMinimumIsWidened)
{
    cSlidingPanel* panel = MakePanel();
    cKXSizeRange limits;
    ASSERT_TRUE(Bar(panel)->GetSizeRange(&limits));
    ASSERT_GT(limits.minHeight, 2);
    panel->SetArea(5, 5, 6, 6);
    EXPECT_EQ(panel->GetWidth(), limits.minWidth);
    EXPECT_EQ(panel->GetHeight(), limits.minHeight);
    EXPECT_EQ(panel->GetLeft(), 5);
}

// The slide lasts as long as the speed rule says: full speed (550 px/s)
// from 32 px on, slower for shorter distances.
struct cSlide {
    uint32_t distance;
    uint32_t duration;
};

class cSlideDurations : public cSlidingPanelTest, public testing::WithParamInterface<cSlide> {};

TEST_P(cSlideDurations, TheItemsArriveOnTime)
{
    cSlidingPanel* panel = MakePanel({0, 0, 170, 100});
    auto items = Fill(panel, 40, 35);
    const cSlide slide = GetParam();
    ASSERT_TRUE(Bar(panel)->SetPosition(static_cast<int32_t>(slide.distance)));
    EXPECT_TRUE(panel->IsAnimating());
    // The first step is drawn at once, the last one at the duration.
    Frame(0);
    Frame(slide.duration - 1);
    EXPECT_TRUE(panel->IsAnimating());
    EXPECT_LT(panel->GetRamp().GetValue(gFrameTimer.frameTime), static_cast<float>(slide.distance));
    Frame(1);
    EXPECT_FALSE(panel->IsAnimating());
    EXPECT_EQ(items[5]->GetTop(), 5 * 35 - static_cast<int32_t>(slide.distance));
    EXPECT_EQ(items[5]->GetLeft(), 0);
}

INSTANTIATE_TEST_SUITE_P(Rule, cSlideDurations,
                         testing::Values(cSlide{100, 181}, cSlide{32, 58}, cSlide{16, 60}, cSlide{2, 112}));

TEST_F(cSlidingPanelTest, OnePixelTakesAboutFourHundredSeconds)
{
    cSlidingPanel* panel = MakePanel({0, 0, 170, 100});
    Fill(panel, 10, 35);
    ASSERT_TRUE(Bar(panel)->SetPosition(1));
    const uint32_t duration = panel->GetRamp().GetEndTick() - gFrameTimer.frameTime;
    EXPECT_GT(duration, 395000u);
    EXPECT_LE(duration, 400000u);
    // Minutes of frames that show nothing new: the loop keeps them coming.
    EXPECT_TRUE(AsksForAnotherFrame([&] { Frame(16); }));
}

TEST_F(cSlidingPanelTest, ANewPositionMidwayStartsFromTheCurrentOffset)
{
    cSlidingPanel* panel = MakePanel({0, 0, 170, 100});
    auto items = Fill(panel, 40, 35);
    Bar(panel)->SetPosition(100);
    Frame(0);
    Frame(91);  // about half-way at 0.55 px/ms: 100 - 90 x 0.55 = 50.5
    EXPECT_EQ(items[0]->GetTop(), -51);
    // Back up from the unrounded 50.5; the truncated end tick puts the
    // start a part step (0.45) nearer the target: no jump.
    Bar(panel)->SetPosition(0);
    EXPECT_FLOAT_EQ(panel->GetRamp().GetValue(gFrameTimer.frameTime), 50.05f);
    Frame(0);
    EXPECT_EQ(items[0]->GetTop(), -50);
    Frame(1000);
    EXPECT_EQ(items[0]->GetTop(), 0);
    EXPECT_FALSE(panel->IsAnimating());
}

TEST_F(cSlidingPanelTest, AnItemAddedWhileScrolledStandsAtHomeUntilTheNextStep)
{
    cSlidingPanel* panel = MakePanel({0, 0, 170, 100});
    Fill(panel, 10, 35);
    Bar(panel)->SetPosition(60);
    Frame(0);
    Frame(2000);
    ASSERT_FALSE(panel->IsAnimating());
    cCountingItem* late = new cCountingItem(900, 32, 35);
    panel->AddItem(late, 40, 70);
    Frame(16);
    EXPECT_EQ(late->GetTop(), 70);
    Bar(panel)->SetPosition(61);
    Frame(16);
    EXPECT_EQ(late->GetTop(), 70 - 60);
}

TEST_F(cSlidingPanelTest, SelectAndShowScrollsTheItemIntoView)
{
    cSlidingPanel* panel = MakePanel({0, 0, 170, 100});
    auto items = Fill(panel, 20, 35);
    EXPECT_FALSE(panel->SelectAndShowItem(4242));
    EXPECT_FALSE(panel->IsAnimating());
    EXPECT_TRUE(panel->SelectAndShowItem(110));
    EXPECT_TRUE(items[10]->IsOn());
    EXPECT_EQ(Bar(panel)->GetPosition(), 350 - 4);
    EXPECT_TRUE(panel->IsAnimating());
    Frame(0);
    Frame(2000);
    EXPECT_EQ(items[10]->GetTop(), 4);
    // The first item asks for position 0 (never below).
    EXPECT_TRUE(panel->SelectAndShowItem(100));
    EXPECT_EQ(Bar(panel)->GetPosition(), 0);
}

TEST_F(cSlidingPanelTest, AFrameInMotionRedrawsOnlyTheMovingPanel)
{
    cCountingPanel* moving = MakePanel({0, 0, 170, 100});
    cCountingPanel* idle = MakePanel({200, 0, 370, 100});
    auto movingItems = Fill(moving, 10, 35);
    auto idleItems = Fill(idle, 10, 35, 300);
    mMgr->Update();
    Bar(moving)->SetPosition(100);
    const int idleDraws = idle->mDraws;
    const int idleItemDraws = idleItems[0]->mDraws;
    const int movingDraws = moving->mDraws;
    for (int i = 0; i < 5; ++i)
        Frame(16);
    EXPECT_EQ(moving->mDraws, movingDraws + 5);
    EXPECT_GE(movingItems[0]->mDraws, 5);
    EXPECT_EQ(idle->mDraws, idleDraws);
    EXPECT_EQ(idleItems[0]->mDraws, idleItemDraws);
    // Once there, the panel stops drawing (one frame after the last step).
    Frame(1000);
    Frame(16);
    const int settled = moving->mDraws;
    Frame(16);
    Frame(16);
    EXPECT_EQ(moving->mDraws, settled);
    EXPECT_FALSE(AsksForAnotherFrame([&] { Frame(16); }));
}

TEST_F(cSlidingPanelTest, TheOwnSlotsFollowTheWindowsTable)
{
    cSlidingPanel* panel = MakePanel();
    Fill(panel, 3, 30);
    void* table = static_cast<cKXWin*>(panel);
    // After the window's 121 operations and its destructor's two entries:
    // GetWindow, then on to GetItemCount and GetColor.
    EXPECT_EQ(CallSlot<cKXWin*>(table, 124), static_cast<cKXWin*>(panel));
    EXPECT_TRUE(CallSlot<bool>(table, 127, uint32_t{101}));
    EXPECT_EQ(CallSlot<uint32_t>(table, 128), 101u);
    EXPECT_EQ(CallSlot<uint32_t>(table, 133), 3u);
    panel->SetColor(0x123456);
    EXPECT_EQ(CallSlot<uint32_t>(table, 135), 0x123456u);
}

TEST_F(cSlidingPanelTest, UnhandledKeysGoToTheParent)
{
    cSlidingPanel* panel = MakePanel();
    mLog.clear();
    EXPECT_TRUE(panel->DoMessage({kKXWinMsgKeyDown, 0x41, 0, 0}));
    EXPECT_EQ(mLog, std::vector<std::string>{"w1 keydown 65 0"});
    mLog.clear();
    EXPECT_FALSE(panel->DoMessage({kKXWinMsgChar, 0x41, 0, 0}));
    EXPECT_TRUE(mLog.empty());
}

}  // namespace
}  // namespace travonel_test
