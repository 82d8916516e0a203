// The tab page lists: the four pages of a built tab panel, their lists
// filled only when first shown (the shapes at build), the 56 block shapes
// as the block renderer draws them, library pictures in rows and on their
// palette sheets, chosen items as messages for the construct view and
// picked blocks selected again.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/editor/editor_ids.h"
#include "app/editor/grid_list_window.h"
#include "app/editor/sliding_panel.h"
#include "app/editor/tab_page_lists.h"
#include "app/editor/tab_panel.h"
#include "building/render/block_renderer.h"
#include "building/construct_view/construct_view.h"
#include "building/conversion/converter_core.h"
#include "building/model/image_library.h"
#include "building/render/image_scaling.h"
#include "foundation/com/service_accessors.h"
#include "graphics/display/display_system.h"
#include "tests/app/editor_screen_fixture.h"
#include "tests/support/temp_folder.h"
#include "tools/sample/part_library.h"
#include "windows/controls/win_btn.h"
#include "windows/controls/win_combo_box.h"

namespace travonel_test {
namespace {

constexpr uint32_t kWalls = 0x644BB2B2, kCustomPaints = 0x644BB2B6, kCustomDetails = 0x644BB2B9;
constexpr uint32_t kTab2 = 0xE4161B04;

// Keeps the messages of the types it listens for while it lives.
class cQueuedMessagesProbe : public cKXMessageTarget {
public:
    cQueuedMessagesProbe(std::vector<cKXMessage>* out, std::initializer_list<uint32_t> types)
        : mOut(out), mTypes(types)
    {
        for (uint32_t type : mTypes)
            KXGetMessageServer()->AddTarget(this, type);
    }
    ~cQueuedMessagesProbe()
    {
        for (uint32_t type : mTypes)
            KXGetMessageServer()->RemoveTarget(this, type);
    }
    bool QueryInterface(KXIID, void**) override { return false; }
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    bool DoMessage(const cKXMessage& message) override
    {
        mOut->push_back(message);
        return true;
    }

private:
    std::vector<cKXMessage>* mOut;
    std::vector<uint32_t> mTypes;
};

cImageLibrary* gLibrary = nullptr;
cImageLibrary* TestLibrary() { return gLibrary; }

class cTabPagesTest : public cEditorScreenTest {
protected:
    static void SetUpTestSuite()
    {
        sFolder = new cTestTempFolder();
        std::string error;
        ASSERT_TRUE(WriteSampleInstallation(sFolder->Host(), &error)) << error;
        plat::InvalidatePathCache();
    }
    static void TearDownTestSuite()
    {
        delete sFolder;
        sFolder = nullptr;
    }
    void SetUp() override
    {
        cEditorScreenTest::SetUp();
        mLibrary = std::make_unique<cImageLibrary>(KXGetDisplaySystem());
        LoadPartLibrary(mLibrary.get(), cWQString(sFolder->Windows()));
        gLibrary = mLibrary.get();
        cTabPageHandlerA::SetLibrarySource(&TestLibrary);
        ListenFor({kMsgConstructSetBrush, kMsgConstructSetImage, kMsgConstructSetTool, kMsgPageListFill});
        mPanel = new cTabPanel();
        mPanel->AddRef();
        ASSERT_TRUE(mPanel->CreateDialogWindow(&mDialog));
        mDialog->SetArea(598, 0, 800, 600);
        ASSERT_TRUE(Root()->AddChild(mDialog));
        mPages = mPanel->GetHandlerA();
        ASSERT_NE(mPages, nullptr);
        ASSERT_EQ(mPages->GetGridCount(), 4u);
    }
    void TearDown() override
    {
        Root()->DestroyChild(mDialog);
        mDialog->Release();
        mPanel->Release();
        cTabPageHandlerA::SetLibrarySource(&GetImageLibrary);
        gLibrary = nullptr;
        mLibrary->Clear();
        cEditorScreenTest::TearDown();
    }
    // The list's panel (no reference kept) in its page's grid, or null.
    cSlidingPanel* List(uint32_t id)
    {
        for (uint32_t i = 0; i < mPages->GetGridCount(); ++i) {
            cSlidingPanel* panel = nullptr;
            if (mPages->GetGrid(i)->GetEntryPanel(id, &panel)) {
                panel->Release();
                return panel;
            }
        }
        return nullptr;
    }
    // A fill request as the grid's chooser posts it, and what it caused.
    void RequestFill(uint32_t list)
    {
        KXGetMessageServer()->QueueMessage({kMsgPageListFill, list, 0, 0}, false);
        TakeCommands();
    }
    cKXWin* Item(uint32_t list, uint32_t id) { return List(list)->FindChild(id); }
    uint32_t IdOf(const char* name)
    {
        cImageEntry* entry = nullptr;
        return mLibrary->FindImageByName(cWQString(name), &entry) ? entry->mID : 0;
    }

    static cTestTempFolder* sFolder;
    std::unique_ptr<cImageLibrary> mLibrary;
    cTabPanel* mPanel = nullptr;
    cKXWin* mDialog = nullptr;
    cTabPageHandlerA* mPages = nullptr;
};

cTestTempFolder* cTabPagesTest::sFolder = nullptr;

TEST_F(cTabPagesTest, ListsAreFilledOnlyWhenFirstShown)
{
    // Built: the shapes are there, no library picture is loaded or listed.
    EXPECT_EQ(List(kShapeListID)->GetItemCount(), 56u);
    for (uint32_t list : {kWalls, 0x644BB2B4u, 0x644BB2B7u, 0x644BB2BCu, kCustomDetails})
        EXPECT_EQ(List(list)->GetItemCount(), 0u) << std::hex << list;
    for (const cImageEntry* entry : mLibrary->GetImages()) {
        if (entry->mKind != kImageKindSwatch && !entry->IsCustomKind()) {
            ASSERT_EQ(entry->PeekTexture(), nullptr) << entry->mName.Std();
        }
    }
    // Opening tab 2 relays mode 1, which asks for the page's first list.
    mPanel->ClickTab(2);
    TakeCommands();
    TakeCommands();
    EXPECT_EQ(List(kWalls)->GetItemCount(), 48u);
    EXPECT_EQ(List(0x644BB2B4)->GetItemCount(), 0u);  // roofs: not shown yet
    cImageEntry* roof = nullptr;
    ASSERT_TRUE(mLibrary->FindImageByName(cWQString("roof00.bmp"), &roof));
    EXPECT_EQ(roof->PeekTexture(), nullptr);
    // Filled once: asking again adds nothing.
    RequestFill(kWalls);
    EXPECT_EQ(List(kWalls)->GetItemCount(), 48u);
    // A list no grid has is answered without effect.
    EXPECT_TRUE(mPages->DoMessage(cKXMessage{kMsgPageListFill, 0x12345, 0, 0}));
}

TEST_F(cTabPagesTest, PicturesFlowInRowsSortedByName)
{
    RequestFill(kWalls);
    cSlidingPanel* walls = List(kWalls);
    // Paints show their 32 x 32 swatch; a panel 172 wide takes four a row
    // (x + 32 must stay within 172 - 16), rows 37 apart.
    ASSERT_EQ(walls->GetWidth(), 172);
    struct Place {
        const char* name;
        int32_t x, y;
    };
    for (const Place p : {Place{"brick00.bmp", 5, 5}, Place{"brick01.tga", 42, 5}, Place{"brick02.bmp", 79, 5},
                          Place{"brick03.tga", 116, 5}, Place{"brick04.bmp", 5, 42}, Place{"brick10.bmp", 79, 79}}) {
        SCOPED_TRACE(p.name);
        cKXWin* item = Item(kWalls, IdOf(p.name));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetLeft(), p.x);
        EXPECT_EQ(item->GetTop(), p.y);
        EXPECT_EQ(item->GetWidth(), 32);
    }
    // A library without pictures of a kind: false, nothing listed.
    cImageLibrary empty(KXGetDisplaySystem());
    cSlidingPanel* roofs = List(0x644BB2B4);
    EXPECT_FALSE(mPages->FillFlow(roofs, &empty, 1));
    EXPECT_EQ(roofs->GetItemCount(), 0u);
    EXPECT_FALSE(mPages->FillFlow(roofs, nullptr, 1));
}

TEST_F(cTabPagesTest, SheetsPlaceTheirCellsAndRefilledListsAreRebuilt)
{
    // The custom details: their layout sheet places all four pictures on
    // the 16-pixel grid, so the rows that follow add none of them again.
    RequestFill(kCustomDetails);
    cSlidingPanel* details = List(kCustomDetails);
    EXPECT_EQ(details->GetItemCount(), 4u);
    ASSERT_EQ(mLibrary->GetGroup(7).sheets.size(), 1u);
    struct Place {
        const char* name;
        int32_t x, y;
    };
    for (const Place p : {Place{"mywindow00.bmp", 5, 5}, Place{"mywindow01.tga", 37, 5},
                          Place{"mywindow02.bmp", 69, 5}, Place{"mywindow03.tga", 101, 5}}) {
        SCOPED_TRACE(p.name);
        cKXWin* item = Item(kCustomDetails, IdOf(p.name));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetLeft(), p.x);
        EXPECT_EQ(item->GetTop(), p.y);
    }
    // The bottom of the sheets is left for the rows that follow.
    EXPECT_EQ(details->GetUserData(), static_cast<uint32_t>(5 + 8 + mLibrary->GetGroup(7).sheets[0].height));
    // Refilled on every request: emptied and built again, not doubled.
    RequestFill(kCustomDetails);
    EXPECT_EQ(details->GetItemCount(), 4u);
    for (int round = 0; round < 2; ++round) {
        RequestFill(kCustomPaints);
        EXPECT_EQ(List(kCustomPaints)->GetItemCount(), 4u);
    }
}

TEST_F(cTabPagesTest, AnItemTooWideForWhatIsLeftOfItsRowStartsTheNext)
{
    // A library of three pictures of one kind: the first leaves less than
    // its width before the panel's edge less 16, so it starts a second row
    // even as the first of its row; the second fits to the pixel.
    cSlidingPanel* panel = List(0x644BB2BD);
    const int32_t room = panel->GetWidth() - 16 - 5;
    cImageLibrary library(KXGetDisplaySystem());
    struct Picture {
        const char* name;
        int32_t width, height;
        cKXPoint at;
    };
    const Picture pictures[] = {
        {"a.bmp", room + 1, 30, {5, 10}},            // 5 + 1 + room > W - 16
        {"b.bmp", room, 20, {5, 10 + 30 + 5}},       // 5 + room == W - 16 stays
        {"c.bmp", 10, 10, {5, 10 + 30 + 5 + 20 + 5}},
    };
    for (const Picture& p : pictures) {
        cKXBuffer* picture = nullptr;
        ASSERT_TRUE(KXGetDisplaySystem()->CreateBuffer(&picture));
        ASSERT_TRUE(picture->Init(p.width, p.height, cKXPixelFormat(kKXPixelFormat32, 32), nullptr, 0, 1, 0));
        picture->Lock(kKXLockColorFill);
        picture->ClearToColor(0xFF336699, nullptr);
        picture->Unlock(kKXLockColorFill);
        const cKXRect whole{0, 0, p.width, p.height};
        ASSERT_TRUE(library.CreateImage(cWQString(p.name), 9, cWQString(), 0, picture, &whole, &whole));
        picture->Release();
    }
    ASSERT_TRUE(mPages->FillFlow(panel, &library, 9));
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.name);
        cImageEntry* entry = nullptr;
        ASSERT_TRUE(library.FindImageByName(cWQString(p.name), &entry));
        cKXWin* item = panel->FindChild(entry->mID);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ((cKXPoint{item->GetLeft(), item->GetTop()}), p.at);
    }
    panel->RemoveAllItems();
}

TEST_F(cTabPagesTest, TheDetailListsAreTheirSheetsOnly)
{
    // Contemporary details (kind 4) and traditional ones (kind 5), 20 each:
    // each stands on its layout sheet's cell; no rows follow. Side by side
    // they neither overlap nor reach under the list's scroll bar.
    struct List {
        uint32_t id;
        const char* stem;
        uint32_t kind;
    };
    for (const List l : {List{0x644BB2B8, "window", 4}, List{0x644BB2B7, "door", 5}}) {
        SCOPED_TRACE(l.stem);
        RequestFill(l.id);
        cSlidingPanel* panel = this->List(l.id);
        EXPECT_EQ(panel->GetItemCount(), 20u);
        ASSERT_EQ(mLibrary->GetGroup(l.kind).sheets.size(), 1u);
        const cSheet& sheet = mLibrary->GetGroup(l.kind).sheets[0];
        ASSERT_EQ(sheet.cells.size(), 20u);
        // The scroll bar's room, as the rows of pictures leave it.
        const int32_t room = panel->GetWidth() - 16;
        std::vector<cKXRect> placed;
        for (const cSheetCell& cell : sheet.cells) {
            const std::string name = cell.pictureName.Std();
            SCOPED_TRACE(name);
            ASSERT_EQ(name.rfind(l.stem, 0), 0u);
            cImageEntry* entry = nullptr;
            ASSERT_TRUE(mLibrary->FindImageByName(cell.pictureName, &entry));
            EXPECT_NE(entry->mFlags & kImageFlagPlaced, 0u);
            cKXWin* item = panel->FindChild(entry->mID);
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->GetLeft(), 5 + cell.column * 16);
            EXPECT_EQ(item->GetTop(), 5 + cell.row * 16);
            EXPECT_LE(item->GetRight(), room) << "under the scroll bar";
            const cKXRect r{item->GetLeft(), item->GetTop(), item->GetRight(), item->GetBottom()};
            for (const cKXRect& other : placed)
                EXPECT_TRUE(r.right <= other.left || other.right <= r.left || r.bottom <= other.top ||
                            other.bottom <= r.top)
                    << "overlaps the item at " << other.left << ", " << other.top;
            placed.push_back(r);
        }
        EXPECT_EQ(panel->GetUserData(), static_cast<uint32_t>(5 + 8 + sheet.height));
        // Filled once: a second request adds nothing.
        RequestFill(l.id);
        EXPECT_EQ(panel->GetItemCount(), 20u);
    }
}

TEST_F(cTabPagesTest, APropsFrameHugsItsPicture)
{
    // A prop's item is its picture's opaque part and no more: the strip's
    // plain frame has picture, not the list's colour, at each of its four
    // edges. The first and the last of the prop lists, Targa and BMP props.
    for (const uint32_t list : {0x644BB2BCu, 0x644BB2BAu}) {
        SCOPED_TRACE(testing::Message() << std::hex << list);
        RequestFill(list);
        cSlidingPanel* panel = List(list);
        ASSERT_GT(panel->GetItemCount(), 0u);
        const uint32_t colour = panel->GetColor();
        for (const cImageEntry* entry : mLibrary->GetImages()) {
            cKXWin* item = entry->IsPropKind() ? panel->FindChild(entry->mID) : nullptr;
            if (item == nullptr)
                continue;
            SCOPED_TRACE(entry->mName.Std());
            cKXWinBtnInterface* button = nullptr;
            ASSERT_TRUE(item->QueryInterface(kKXIIDWinBtn, reinterpret_cast<void**>(&button)));
            cKXBuffer* strip = button->GetImage();
            ASSERT_NE(strip, nullptr);
            const int32_t w = static_cast<int32_t>(strip->GetWidth()) / 4, h = static_cast<int32_t>(strip->GetHeight());
            ASSERT_GT(w, 0);
            const uint32_t background = strip->RGBToPixel((colour >> 16) & 255, (colour >> 8) & 255, colour & 255);
            ASSERT_TRUE(strip->Lock(kKXLockPixels));
            int edges[4] = {};  // picture pixels on the left, top, right and bottom edge
            for (int32_t k = 0; k < w; ++k) {
                edges[1] += strip->GetPixel(k, 0) != background;
                edges[3] += strip->GetPixel(k, h - 1) != background;
            }
            for (int32_t k = 0; k < h; ++k) {
                edges[0] += strip->GetPixel(0, k) != background;
                edges[2] += strip->GetPixel(w - 1, k) != background;
            }
            strip->Unlock(kKXLockPixels);
            button->Release();
            for (int e = 0; e < 4; ++e)
                EXPECT_GT(edges[e], 0) << "nothing of the picture at edge " << e << " of " << w << " x " << h;
        }
    }
}

TEST_F(cTabPagesTest, APickedBlocksCategoryChoosesTheListShown)
{
    // Built again with the lists' chooser (it needs the style's font 17).
    Root()->DestroyChild(mDialog);
    mDialog->Release();
    KXGetWinStyle()->SetFont(0x11, mFont);
    ASSERT_TRUE(mPanel->CreateDialogWindow(&mDialog));
    mDialog->SetArea(598, 0, 800, 600);
    ASSERT_TRUE(Root()->AddChild(mDialog));
    mPages = mPanel->GetHandlerA();
    ASSERT_EQ(mPages->GetGridCount(), 4u);
    cGridListWindow* props = mPages->GetGrid(3);  // page 4: nine lists
    ASSERT_NE(props->GetComboBox(), nullptr);
    // Two items of the page's first list (architecture props), picked in turn.
    RequestFill(0x644BB2BC);
    const uint32_t items[2] = {IdOf("column00.bmp"), IdOf("column01.tga")};
    for (uint32_t item : items)
        ASSERT_NE(Item(0x644BB2BC, item), nullptr);
    struct Case {
        uint32_t category;
        int32_t index;
    };
    const Case cases[] = {{0, 2},  {7, 2},  {10, 2}, {1, 1},  {4, 1},  {9, 1},  {2, 0},  {5, 0},
                          {8, 0},  {3, 3},  {11, 3}, {6, 4},  {12, 4}, {13, 5}, {14, 6}, {15, 7},
                          {16, 8}, {17, 0}, {0xFFFFFFFF, 0}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        const uint32_t item = items[n++ % 2];
        EXPECT_TRUE(mPages->SelectPicked(c.category, item));
        EXPECT_EQ(props->GetComboBox()->GetSelection(), c.index);
        TakeCommands();
    }
}

TEST_F(cTabPagesTest, TheShapeIconsAreTheRenderersPictures)
{
    cKXDisplayInterface* display = KXGetDisplaySystem();
    cKXPixelFormat format;
    display->GetPixelFormat(&format);
    auto make = [&](int32_t side) {
        cKXBuffer* b = nullptr;
        EXPECT_TRUE(display->CreateBuffer(&b));
        EXPECT_TRUE(b->Init(side, side, format, nullptr, 0, 1, 0));
        return b;
    };
    cKXBuffer* render = make(104);
    const uint32_t background = render->RGBToPixel(0x5F, 0x5F, 0x7F);
    cBlockRenderer renderer;
    renderer.SetOrigin({51, 51});
    renderer.SetRenderTarget(render);
    renderer.SetScale(52.0f);
    renderer.SetViewAngle(0, 0);
    const uint32_t orientations[] = {3, 2, 1, 0};
    const uint32_t shapes[] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14};
    std::vector<uint32_t> middles;
    for (uint32_t c = 0; c < 4; ++c) {
        for (uint32_t r = 0; r < 14; ++r) {
            const uint32_t a = orientations[c], b = shapes[r];
            SCOPED_TRACE(testing::Message() << "orientation " << a << " shape " << b);
            cKXWin* window = Item(kShapeListID, kShapeItemIDBase | a << 8 | b);
            ASSERT_NE(window, nullptr);
            EXPECT_EQ(window->GetLeft(), static_cast<int32_t>(5 + 37 * c));
            EXPECT_EQ(window->GetTop(), static_cast<int32_t>(5 + 37 * r));
            // The same block drawn here, a quarter of its size, 3 pixels in.
            ClearBufferToColor(render, background);
            BlockRecord block;
            block.SetKind(b);
            block.SetRotation(a);
            renderer.BeginScene();
            renderer.DrawBlockOutline({51, 51}, block, 7);
            renderer.EndScene();
            cKXBuffer* small = ScaleImage(0.25f, render, nullptr, nullptr, nullptr);
            ASSERT_NE(small, nullptr);
            ASSERT_EQ(small->GetWidth(), 26u);
            cKXWinBtnInterface* button = nullptr;
            ASSERT_TRUE(window->QueryInterface(kKXIIDWinBtn, reinterpret_cast<void**>(&button)));
            cKXBuffer* strip = button->GetImage();
            ASSERT_NE(strip, nullptr);
            ASSERT_EQ(strip->GetWidth(), 128u);
            ASSERT_TRUE(strip->Lock(kKXLockPixels));
            ASSERT_TRUE(small->Lock(kKXLockPixels));
            int mismatches = 0;
            for (int32_t y = 0; y < 32; ++y)
                for (int32_t x = 0; x < 32; ++x) {
                    const bool inside = x >= 3 && x < 29 && y >= 3 && y < 29;
                    const uint32_t expected = inside ? small->GetPixel(x - 3, y - 3) : background;
                    mismatches += strip->GetPixel(x, y) != expected;
                }
            middles.push_back(strip->GetPixel(16, 16));
            small->Unlock(kKXLockPixels);
            strip->Unlock(kKXLockPixels);
            EXPECT_EQ(mismatches, 0);
            small->Release();
            button->Release();
        }
    }
    renderer.SetRenderTarget(nullptr);
    render->Release();
    // The pictures show blocks, not only the background.
    EXPECT_NE(std::count(middles.begin(), middles.end(), background), static_cast<long>(middles.size()));
}

TEST_F(cTabPagesTest, AChosenItemBecomesMessagesForTheView)
{
    cKXWin* page1 = mDialog->FindChild(0xE4161B12);
    ASSERT_NE(page1, nullptr);
    struct Case {
        uint32_t pageKind, item;
        cKXMessage first;
    };
    const Case cases[] = {
        {kPageKind1, kShapeItemIDBase | 2 << 8 | 9, {kMsgConstructSetBrush, 9, 2, 0}},
        {kPageKind2, 0x1234, {kMsgConstructSetImage, 0x1234, 0, 0}},
        {kPageKind4, 0x55, {kMsgConstructSetImage, 0x55, 0, 0}},
    };
    mCommands.mTypes.clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        std::vector<cKXMessage> seen;
        cQueuedMessagesProbe probe(&seen, {kMsgConstructSetBrush, kMsgConstructSetImage, kMsgConstructSetTool});
        EXPECT_TRUE(mPages->DoMessage(page1, kMsgGridItemChosen, c.pageKind, c.item, 0));
        KXGetMessageServer()->ProcessMessages(0);
        EXPECT_EQ(seen, (std::vector<cKXMessage>{c.first, {kMsgConstructSetTool, kConstructModeTool, 0, 0}}));
    }
    EXPECT_FALSE(mPages->DoMessage(page1, kMsgGridItemChosen, 0x1234, 1, 0));
    // Clicks and selections of items stop here.
    EXPECT_TRUE(mPages->DoMessage(page1, kKXWinMsgNotify, kKXWinNotifyBtnClick, 1, 0));
    EXPECT_TRUE(mPages->DoMessage(page1, kKXWinMsgNotify, kKXWinNotifyListSelect, 1, 0));
    EXPECT_FALSE(mPages->DoMessage(page1, kKXWinMsgNotify, 2, 1, 0));
    // A click on a real item goes through the grid as the chosen shape.
    std::vector<cKXMessage> seen;
    cQueuedMessagesProbe probe(&seen, {kMsgConstructSetBrush});
    cKXWin* item = Item(kShapeListID, kShapeItemIDBase | 1 << 8 | 4);
    ASSERT_NE(item, nullptr);
    List(kShapeListID)->DoMessage({kKXWinMsgNotify, kKXWinNotifyBtnClick, item->GetID(), 0});
    KXGetMessageServer()->ProcessMessages(0);
    EXPECT_EQ(seen, (std::vector<cKXMessage>{{kMsgConstructSetBrush, 4, 1, 0}}));
}

TEST_F(cTabPagesTest, APickedBlockSelectsItsItem)
{
    // Before any page exists nothing is found.
    auto* alone = new cTabPageHandlerA();
    alone->AddRef();
    EXPECT_FALSE(alone->SelectPicked(5, 1));
    alone->Release();
    RequestFill(kWalls);
    const uint32_t brick = IdOf("brick05.tga");
    // Kind 2, category 5: the first list of a grid, where the walls are.
    EXPECT_TRUE(mPanel->DoMessage(cKXMessage{kMsgConstructPicked, 2, 5, brick}));
    EXPECT_EQ(List(kWalls)->GetSelectedItem(), brick);
    // Kind 0 takes category 0; other kinds are taken without effect.
    EXPECT_TRUE(mPanel->DoMessage(cKXMessage{kMsgConstructPicked, 7, 5, brick}));
    EXPECT_FALSE(mPanel->DoMessage(cKXMessage{kMsgConstructPicked, 0, 5, 0x77777777}));
}

TEST_F(cTabPagesTest, WithoutALibraryListsStayUnfilledUntilOneExists)
{
    cTabPageHandlerA::SetLibrarySource(nullptr);
    RequestFill(kWalls);
    EXPECT_EQ(List(kWalls)->GetItemCount(), 0u);
    cTabPageHandlerA::SetLibrarySource(&TestLibrary);
    RequestFill(kWalls);
    EXPECT_EQ(List(kWalls)->GetItemCount(), 48u);
    // Pages of other kinds are not made.
    cKXWin* page = nullptr;
    EXPECT_FALSE(mPages->CreatePageDialog(&page, 0x1234));
    EXPECT_FALSE(mPages->CreatePageDialog(nullptr, kPageKind1));
    EXPECT_EQ(page, nullptr);
}

}  // namespace
}  // namespace travonel_test
