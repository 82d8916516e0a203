// The grid list: sliding panels of which one is shown, the combo box that
// chooses it, one selection across all panels, the owner's two messages,
// the page-fill request, its layout and its sunken frame.
#include <gtest/gtest.h>

#include <vector>

#include "app/editor/editor_ids.h"
#include "app/editor/grid_list_window.h"
#include "app/editor/sliding_panel.h"
#include "graphics/buffers/buffer.h"
#include "graphics/display/display_system.h"
#include "tests/app/editor_widget_fixture.h"
#include "tests/support/table_slots.h"
#include "windows/controls/win_btn.h"
#include "windows/controls/win_combo_box.h"

namespace travonel_test {
namespace {

// Checks the colour scaling helper first, then the grid list window that draws its frame with the
// scaled shades. In the grid tests, panels of buttons are handed over with AddEntry, and a click,
// a combo box choice or SelectItemIn then changes which panel is shown or which item is selected.
// Results are read from three places: the windows' own state, mHeard for messages that reach the
// owner, and the queue for page-fill requests. Clicks need the posted messages processed before
// any of these are read.
TEST(ScaleRGB, ScalesEachChannelWithinRange)
{
    struct cCase {
        uint32_t rgb;
        float factor;
        uint32_t expected;
    };
    // Channels are scaled one by one, cut to whole numbers and held to 0..255. 0xA0 is 160, so
    // 0.75 gives 120 (0x78) and 1.25 gives 200 (0xC8). In 0x10FF03 the 0x10 becomes 20 (0x14),
    // 0xFF stays at the top, and 3 x 1.25 = 3.75 falls back to 3.
    for (const cCase c : {cCase{0xA0A0A0, 0.75f, 0x787878}, cCase{0xA0A0A0, 1.25f, 0xC8C8C8},
                          cCase{0xFFFFFF, 1.25f, 0xFFFFFF}, cCase{0x10FF03, 1.25f, 0x14FF03},
                          cCase{0x123456, -1.0f, 0x000000}, cCase{0x808080, 2.0f, 0xFFFFFF}})
        EXPECT_EQ(ScaleRGB(c.rgb, c.factor), c.expected) << std::hex << c.rgb << " x " << c.factor;
}

// Fixture for a grid with a working combo box. It records the owner's messages in mHeard and reads
// fill requests from the queue.
class cGridListTest : public cEditorWidgetTest {
protected:
    void SetUp() override
    {
        cEditorWidgetTest::SetUp();
        StartEditor(kMsgPageListFill);
        // The owner hears everything the grid forwards.
        mOwner->mOnMessage = [this](const cKXMessage& m) { mHeard.push_back(m); };
        Tick(0);
    }
    cGridListWindow* MakeGrid(cKXRect area = {0, 0, 200, 300})
    {
        cGridListWindow* grid = new cGridListWindow();
        grid->SetID(0x77);
        grid->SetAreaRect(area);
        // The combo box comes into being when the grid joins its parent, so a grid from here
        // already has one.
        EXPECT_TRUE(mOwner->AddChild(grid));
        return grid;
    }
    // A panel with window id and items of the ids, 32 x 35 each.
    cSlidingPanel* Panel(uint32_t windowId, std::vector<uint32_t> ids)
    {
        cSlidingPanel* panel = new cSlidingPanel();
        panel->SetID(windowId);
        panel->SetArea(0, 0, 170, 16);
        int32_t y = 0;
        for (uint32_t id : ids) {
            cKXWinBtn* item = new cKXWinBtn();
            item->SetID(id);
            const cKXRect frame{0, 0, 32, 35};
            item->SetDrawStyle(5, nullptr, &frame);
            panel->AddItem(item, 0, y);
            // Items stack without gaps: the first at y 0, the second at 35.
            y += 35;
        }
        return panel;
    }
    // Two panels: 0x501 holds items 1 and 2, 0x502 items 3 and 4.
    cGridListWindow* TwoPanels(cSlidingPanel** a, cSlidingPanel** b)
    {
        cGridListWindow* grid = MakeGrid();
        *a = Panel(0x501, {1, 2});
        *b = Panel(0x502, {3, 4});
        EXPECT_TRUE(grid->AddEntry(*a, cWQString("Walls")));
        EXPECT_TRUE(grid->AddEntry(*b, cWQString("Roofs")));
        // Adding entries may itself send messages, so both records are emptied and a test sees
        // only what it causes.
        mHeard.clear();
        TakeQueued();
        return grid;
    }
    std::vector<uint32_t> QueuedFills()
    {
        std::vector<uint32_t> ids;
        // A fill request names the panel to be filled by its window id, in param1.
        for (const cKXMessage& m : TakeQueued())
            ids.push_back(static_cast<uint32_t>(m.param1));
        return ids;
    }

    std::vector<cKXMessage> mHeard;
};

TEST_F(cGridListTest, OnePanelShowsAloneASecondBringsTheComboBox)
{
    cGridListWindow* grid = MakeGrid();
    ASSERT_NE(grid->GetComboBox(), nullptr);
    cKXWin* combo = grid->GetComboBox()->GetWindow();
    EXPECT_EQ(combo->GetID(), kGridListComboID);
    EXPECT_FALSE(combo->IsVisible());

    cSlidingPanel* a = Panel(0x501, {1});
    ASSERT_TRUE(grid->AddEntry(a, cWQString("Walls")));
    EXPECT_TRUE(a->IsVisible());
    EXPECT_FALSE(combo->IsVisible());
    // Alone, the panel fills the margins (4) less the frame's pixel.
    EXPECT_EQ(*a->GetAreaRect(), (cKXRect{5, 5, 195, 295}));

    cSlidingPanel* b = Panel(0x502, {2});
    ASSERT_TRUE(grid->AddEntry(b, cWQString("Roofs")));
    // Adding a second panel leaves the first one on show and hides the newcomer.
    EXPECT_TRUE(a->IsVisible());
    EXPECT_FALSE(b->IsVisible());
    ASSERT_TRUE(combo->IsVisible());
    cWQString caption;
    EXPECT_TRUE(grid->GetComboBox()->GetItemText(1, caption));
    EXPECT_STREQ(caption.CStr(), "Roofs");
    // The combo box sits in the margins; the panels below it and the spacing.
    EXPECT_EQ(combo->GetLeft(), 4);
    EXPECT_EQ(combo->GetTop(), 4);
    EXPECT_EQ(combo->GetRight(), 195);
    // Below the combo box come the spacing of 4 and the frame's 1 pixel. The other edges are as
    // for a lone panel: 4 + 1 = 5 on the left, 200 - 5 = 195 and 300 - 5 = 295. Hidden panels get
    // the same area, so switching needs no new layout.
    EXPECT_EQ(*b->GetAreaRect(), (cKXRect{5, combo->GetBottom() + 4 + 1, 195, 295}));
    EXPECT_EQ(*a->GetAreaRect(), *b->GetAreaRect());

    EXPECT_FALSE(grid->AddEntry(nullptr, cWQString("")));
    EXPECT_EQ(grid->GetEntryCount(), 2u);
}

TEST_F(cGridListTest, EntriesAddedBeforeInitFillTheComboBox)
{
    cGridListWindow* grid = new cGridListWindow();
    grid->SetAreaRect({0, 0, 200, 300});
    // The grid has no parent and no combo box yet. It must remember the captions itself and hand
    // them over, in order, once AddChild brings the combo box up.
    EXPECT_TRUE(grid->AddEntry(Panel(0x501, {1}), cWQString("Walls")));
    EXPECT_TRUE(grid->AddEntry(Panel(0x502, {2}), cWQString("Roofs")));
    ASSERT_TRUE(mOwner->AddChild(grid));
    cKXWinComboBoxInterface* combo = grid->GetComboBox();
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->GetWindow()->IsVisible());
    EXPECT_EQ(combo->GetSelection(), 0);
    cWQString caption;
    EXPECT_TRUE(combo->GetItemText(0, caption));
    EXPECT_STREQ(caption.CStr(), "Walls");
    EXPECT_TRUE(combo->GetItemText(1, caption));
    EXPECT_STREQ(caption.CStr(), "Roofs");
    EXPECT_FALSE(combo->GetItemText(2, caption));
}

TEST_F(cGridListTest, AClickSelectsInOnePanelOnlyAndTellsTheOwner)
{
    cSlidingPanel *a, *b;
    cGridListWindow* grid = TwoPanels(&a, &b);
    // Gives the hidden panel a selection first, so that the click in the other panel has something
    // to clear.
    EXPECT_TRUE(b->SelectItem(3));
    mHeard.clear();
    // Item 1 clicked: its panel reports it to the grid.
    static_cast<cKXWinBtn*>(a->FindChild(1))->Click(0);
    mMgr->ProcessPostedMessages();
    EXPECT_EQ(a->GetSelectedItem(), 1u);
    // 0xFFFFFFFF is what a panel answers when no item is selected.
    EXPECT_EQ(b->GetSelectedItem(), 0xFFFFFFFFu);
    EXPECT_FALSE(static_cast<cKXWinBtn*>(b->FindChild(3))->IsOn());
    EXPECT_TRUE(static_cast<cKXWinBtn*>(a->FindChild(1))->IsOn());
    std::vector<cKXMessage> toOwner;
    // The owner hears other traffic as well, so only the two messages under test are kept, in the
    // order they arrived.
    for (const cKXMessage& m : mHeard)
        if (m.type == kMsgGridItemChosen || (m.type == kKXWinMsgNotify && m.param1 == kKXWinNotifyListSelect))
            toOwner.push_back(m);
    ASSERT_EQ(toOwner.size(), 2u);
    EXPECT_EQ(toOwner[0], (cKXMessage{kKXWinMsgNotify, kKXWinNotifyListSelect, 1, 0}));
    // The second message carries the grid's window id, 0x77, ahead of the item id, so an owner can
    // tell which grid was used. The list notice before it carries the item id alone.
    EXPECT_EQ(toOwner[1], (cKXMessage{kMsgGridItemChosen, 0x77, 1, 0}));

    // Other notices of the panels are not the grid's.
    EXPECT_FALSE(grid->DoMessage({kKXWinMsgNotify, kKXWinNotifyBtnToggled, 0, 0}));
}

TEST_F(cGridListTest, TheComboBoxChoosesThePanelAndAsksForItsFill)
{
    cSlidingPanel *a, *b;
    cGridListWindow* grid = TwoPanels(&a, &b);
    ASSERT_TRUE(grid->GetComboBox()->SetSelection(1, true));
    EXPECT_FALSE(a->IsVisible());
    EXPECT_TRUE(b->IsVisible());
    EXPECT_EQ(QueuedFills(), std::vector<uint32_t>{0x502});
    // A choice notice from another sender changes nothing.
    EXPECT_TRUE(grid->DoMessage({kKXWinMsgNotify, kKXWinNotifyComboSelect, 0x1234, 0}));
    EXPECT_TRUE(b->IsVisible());
    EXPECT_TRUE(QueuedFills().empty());
}

TEST_F(cGridListTest, SelectItemInShowsThePanelThatHasTheItem)
{
    cSlidingPanel *a, *b;
    cGridListWindow* grid = TwoPanels(&a, &b);
    EXPECT_TRUE(grid->SelectItemIn(1, 4));
    EXPECT_FALSE(a->IsVisible());
    EXPECT_TRUE(b->IsVisible());
    EXPECT_EQ(b->GetSelectedItem(), 4u);
    EXPECT_EQ(a->GetSelectedItem(), 0xFFFFFFFFu);
    // The combo box follows the selection, yet the queue below holds a single fill request. Moving
    // the combo box must not ask for the same page twice.
    EXPECT_EQ(grid->GetComboBox()->GetSelection(), 1);
    EXPECT_EQ(QueuedFills(), std::vector<uint32_t>{0x502});
    // Already selected where it is: nothing more.
    EXPECT_FALSE(grid->SelectItemIn(1, 4));
    EXPECT_TRUE(QueuedFills().empty());
    // No panel has it.
    EXPECT_FALSE(grid->SelectItemIn(0, 99));
    EXPECT_TRUE(b->IsVisible());
}

TEST_F(cGridListTest, EntryFlagsAndPanelsByWindowId)
{
    cSlidingPanel *a, *b;
    cGridListWindow* grid = TwoPanels(&a, &b);
    EXPECT_TRUE(grid->HasEntry(0x502));
    EXPECT_FALSE(grid->HasEntry(0x503));
    EXPECT_FALSE(grid->GetEntryFlag(0x502));
    grid->SetEntryFlag(0x502, 1);
    // No panel has the id 0x503. Setting its flag must be harmless and must not create an entry,
    // so the flag reads false afterwards.
    grid->SetEntryFlag(0x503, 1);
    EXPECT_TRUE(grid->GetEntryFlag(0x502));
    EXPECT_FALSE(grid->GetEntryFlag(0x501));
    EXPECT_FALSE(grid->GetEntryFlag(0x503));

    cSlidingPanel* found = reinterpret_cast<cSlidingPanel*>(0x1);
    ASSERT_TRUE(grid->GetEntryPanel(0x501, &found));
    EXPECT_EQ(found, a);
    // GetEntryPanel returns a counted reference, which the caller has to release. The pointer
    // itself still holds the panel's address, so the null after the next lookup shows that a
    // failed lookup clears it.
    found->Release();
    EXPECT_FALSE(grid->GetEntryPanel(0x503, &found));
    EXPECT_EQ(found, nullptr);
    EXPECT_FALSE(grid->GetEntryPanel(0x501, nullptr));
}

TEST_F(cGridListTest, TheOwnSlotsFollowTheWindowsTable)
{
    cSlidingPanel *a, *b;
    cGridListWindow* grid = TwoPanels(&a, &b);
    // The slots are counted in the table of the cKXWin base, so the pointer is converted to that
    // base before it loses its type. Adding or reordering virtual methods ahead of these three
    // shifts the numbers 126 to 128.
    void* table = static_cast<cKXWin*>(grid);
    // HasEntry and SetEntryFlag / GetEntryFlag after the destructor's two entries.
    EXPECT_TRUE(CallSlot<bool>(table, 126, uint32_t{0x502}));
    CallSlot<void>(table, 128, uint32_t{0x502}, uint8_t{1});
    EXPECT_TRUE(CallSlot<bool>(table, 127, uint32_t{0x502}));
}

TEST_F(cGridListTest, AnAreaSmallerThanTheMarginsIsWidened)
{
    cGridListWindow* grid = MakeGrid();
    grid->SetArea(10, 20, 11, 21);
    // The least width is left plus right margin, the least height top plus bottom margin plus the
    // spacing. With 4 everywhere that is 8 x 12, so the corner (10, 20) gives 18 and 32.
    EXPECT_EQ(*grid->GetAreaRect(), (cKXRect{10, 20, 18, 32}));
    ASSERT_TRUE(grid->SetMargins(2, 3, 4, 5));
    ASSERT_TRUE(grid->SetSpacing(6));
    grid->SetArea(0, 0, 1, 1);
    // Margins go left, top, right, bottom: 2 + 4 = 6 wide and 3 + 5 + 6 = 14 high.
    EXPECT_EQ(*grid->GetAreaRect(), (cKXRect{0, 0, 6, 14}));
}

TEST_F(cGridListTest, ColoursAndTheInterfaceFace)
{
    cGridListWindow* grid = MakeGrid();
    // The colour set at construction reaches the shades at Init.
    EXPECT_EQ(grid->GetShade(), Native(120, 120, 120));
    EXPECT_EQ(grid->GetHighlight(), Native(200, 200, 200));
    void* face = Face(static_cast<cKXWin*>(grid), kIIDGridListWindow);
    ASSERT_EQ(face, static_cast<void*>(static_cast<cGridListInterface*>(grid)));
    // Slot 6 (SetColor) through the table.
    EXPECT_TRUE(CallSlot<bool>(face, 6, uint32_t{0x204060}));
    EXPECT_EQ(grid->GetBackColorNative(), Native(0x20, 0x40, 0x60));
    // Shade is 0.75 and highlight 1.25 of each channel: 0x20 gives 0x18 and 0x28, 0x40 gives 0x30
    // and 0x50.
    EXPECT_EQ(grid->GetShade(), Native(0x18, 0x30, 0x48));
    EXPECT_EQ(grid->GetHighlight(), Native(0x28, 0x50, 0x78));
    uint32_t border = 0;
    // The combo box's text field borrows the grid's shade for its border, so a colour change has
    // to reach it too.
    ASSERT_TRUE(grid->GetComboBox()->GetTextField()->GetBorderColorN(0, &border));
    EXPECT_EQ(border, grid->GetShade());
    EXPECT_EQ(CallSlot<cKXWin*>(face, 4), static_cast<cKXWin*>(grid));
    static_cast<cGridListInterface*>(face)->Release();
}

TEST_F(cGridListTest, DrawFillsAndFramesThePanelArea)
{
    cGridListWindow* grid = MakeGrid({0, 0, 100, 80});
    grid->SetColor(0xA0A0A0);
    mMgr->Update();
    cKXBuffer* own = grid->GetOwnBuffer();
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(own->Lock(kKXLockPixels));
    const cKXRect inner = grid->GetInnerRect();
    // Right and bottom lie outside the rectangle. The frame's pixels are therefore at 4 on the
    // left and top, but at 95 and 75 themselves on the other two sides.
    EXPECT_EQ(inner, (cKXRect{5, 5, 95, 75}));
    EXPECT_EQ(own->GetPixel(1, 1), Native(0xA0, 0xA0, 0xA0));
    EXPECT_EQ(own->GetPixel(4, 40), grid->GetShade());   // left
    EXPECT_EQ(own->GetPixel(50, 4), grid->GetShade());   // top
    EXPECT_EQ(own->GetPixel(95, 40), grid->GetHighlight());  // right
    EXPECT_EQ(own->GetPixel(50, 75), grid->GetHighlight());  // bottom
    EXPECT_EQ(own->GetPixel(50, 40), Native(0xA0, 0xA0, 0xA0));
    own->Unlock(kKXLockPixels);
}

TEST_F(cGridListTest, FrameStyle0TilesTheFrameImageOverTheWindow)
{
    cGridListWindow* grid = MakeGrid({0, 0, 100, 80});
    // A 30 x 20 picture whose every pixel tells its place.
    cKXBuffer* image = nullptr;
    ASSERT_TRUE(KXGetDisplaySystem()->CreateBuffer(&image));
    ASSERT_TRUE(image->Init(30, 20, cKXPixelFormat(kKXPixelFormatDisplay16), nullptr, 0, 1, 0));
    auto pixel = [&](int32_t x, int32_t y) {
        // The largest values, 29 x 8 = 232 and 19 x 12 = 228, fit a byte, and steps of 8 or more
        // stay distinct in a 16-bit pixel.
        return Native(static_cast<uint8_t>(x * 8), static_cast<uint8_t>(y * 12), 99);
    };
    ASSERT_TRUE(image->Lock(kKXLockPixels));
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 30; ++x)
            image->SetPixel(x, y, pixel(x, y));
    image->Unlock(kKXLockPixels);
    cGridListInterface* face = nullptr;
    ASSERT_TRUE(grid->QueryInterface(kIIDGridListWindow, reinterpret_cast<void**>(&face)));
    face->SetStyleFlags(2);  // the frame image only
    face->SetFrameStyle(0);
    face->SetFrameImage(image);
    face->Release();
    // The test lets go of the picture before anything is drawn, so the grid has to hold a
    // reference of its own for the Update below.
    image->Release();
    mMgr->Update();
    cKXBuffer* own = grid->GetOwnBuffer();
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(own->Lock(kKXLockPixels));
    // The picture repeats from the window's corner to its far edges.
    for (const cKXPoint p : {cKXPoint{1, 1}, cKXPoint{31, 2}, cKXPoint{62, 21}, cKXPoint{97, 47}, cKXPoint{45, 78},
                             cKXPoint{99, 79}}) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        // Point (62, 21) shows picture pixel (2, 1), and the far corner (99, 79) shows (9, 19).
        EXPECT_EQ(own->GetPixel(p.x, p.y), pixel(p.x % 30, p.y % 20));
    }
    own->Unlock(kKXLockPixels);
}

// Without the style font the combo box cannot start: the grid goes on
// without one and nothing reaches for it.
class cGridListWithoutComboTest : public cEditorWidgetTest {};

TEST_F(cGridListWithoutComboTest, PanelsStillSwitchAndSelect)
{
    StartControls();
    cGridListWindow* grid = new cGridListWindow();
    grid->SetAreaRect({0, 0, 200, 300});
    ASSERT_TRUE(mOwner->AddChild(grid));
    EXPECT_EQ(grid->GetComboBox(), nullptr);
    cSlidingPanel* a = new cSlidingPanel();
    a->SetID(0x501);
    cSlidingPanel* b = new cSlidingPanel();
    b->SetID(0x502);
    cKXWinBtn* item = new cKXWinBtn();
    item->SetID(9);
    const cKXRect frame{0, 0, 32, 35};
    item->SetDrawStyle(5, nullptr, &frame);
    b->AddItem(item, 0, 0);
    ASSERT_TRUE(grid->AddEntry(a, cWQString("A")));
    ASSERT_TRUE(grid->AddEntry(b, cWQString("B")));
    // No combo box: the panels take the whole inner area.
    EXPECT_EQ(*b->GetAreaRect(), (cKXRect{5, 5, 195, 295}));
    EXPECT_TRUE(grid->SelectItemIn(1, 9));
    EXPECT_TRUE(b->IsVisible());
    EXPECT_FALSE(a->IsVisible());
    EXPECT_EQ(b->GetSelectedItem(), 9u);
    // The notice carries the combo box's id, so it is accepted as genuine although there is no
    // combo box to ask for a choice. The second panel does not stay on show.
    EXPECT_TRUE(grid->DoMessage({kKXWinMsgNotify, kKXWinNotifyComboSelect, kGridListComboID, 0}));
    EXPECT_FALSE(b->IsVisible());
    // Setting the colour normally recolours the combo box's border as well, and has to succeed
    // without one.
    EXPECT_TRUE(grid->SetColor(0x808080));
}

TEST_F(cGridListTest, KeysGoToTheParentAndOtherNotificationsAreRefused)
{
    cGridListWindow* grid = MakeGrid();
    mLog.clear();
    EXPECT_TRUE(grid->DoMessage({kKXWinMsgKeyUp, 0x25, 0, 0}));
    // The owner's log shows the key in decimal: 0x25 is 37.
    EXPECT_EQ(mLog, std::vector<std::string>{"w1 keyup 37 0"});
    EXPECT_FALSE(grid->DoMessage({kKXWinMsgNotify, kKXWinNotifyBtnClick, 5, 0}));
}

}  // namespace
}  // namespace travonel_test
