// The tab panel's layout: the preview panel in the bottom right corner, the
// background above it, logo and command button, the tab column at the top
// right, the four pages below the column and the four tool rows above the
// preview panel, all computed once from the dialog's size; what is left out
// when pictures are missing or the dialog is too small.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "app/editor/editor_ids.h"
#include "app/editor/grid_list_window.h"
#include "app/editor/preview_page_handler.h"
#include "app/editor/stacked_panel.h"
#include "app/editor/tab_page_lists.h"
#include "app/editor/tab_panel.h"
#include "tests/app/editor_screen_fixture.h"
#include "windows/controls/win_bevel.h"
#include "windows/controls/win_btn.h"
#include "windows/controls/win_image.h"

namespace travonel_test {
namespace {

constexpr uint32_t kRows[4] = {0x15B1A3A3, 0x15B1A3A4, 0x15B1A3A5, 0x15B1A3A6};
constexpr uint32_t kPages[4] = {0xE4161B12, 0xE4161B3A, 0xE4161B14, 0xE4161B3B};
constexpr uint32_t kRowImages[4][4] = {
    {0x19, 0x1C, 0x1F, 0x22}, {0x1A, 0x1D, 0x20, 0x23}, {0x1B, 0x1E, 0x21, 0x24}, {0x3A, 0x3B, 0x3C, 0x3D}};

class cTabLayoutTest : public cEditorScreenTest {
protected:
    void TearDown() override
    {
        Close();
        if (mPanel != nullptr)
            mPanel->Release();
        cEditorScreenTest::TearDown();
    }
    // Every picture of the layout: headers 40 x 30, tools 30 x 24, caps
    // 30 x 6, common tools 80 x 20 (strips of four frames: buttons of 20),
    // the command button 50 x 20 and the logo 120 x 40; the preview page's background when previewHeight is not 0.
    void PutPictures(int32_t previewHeight)
    {
        for (uint32_t header : {0x01u, 0x02u, 0x03u, 0x36u, 0x04u})
            PutSolidImage(kConstructImageGroup, header, 40, 30, 0x001F);
        for (uint32_t tool : {0x06u, 0x07u, 0x08u, 0x09u, 0x0Au, 0x0Bu, 0x37u, 0x201u, 0x0Cu, 0x0Du, 0x0Eu, 0x0Fu,
                              0x10u})
            PutSolidImage(kConstructImageGroup, tool, 30, 24, 0x07E0);
        for (uint32_t cap : {0x11u, 0x12u, 0x13u, 0x38u, 0x14u, 0x15u, 0x16u, 0x17u, 0x39u, 0x18u})
            PutSolidImage(kConstructImageGroup, cap, 30, 6, kMagenta);
        for (const auto& row : kRowImages)
            for (uint32_t image : row)
                PutSolidImage(kConstructImageGroup, image, 80, 20, 0xF800);
        PutSolidImage(kConstructImageGroup, 0x101, 50, 20, 0xFFE0);
        PutSolidImage(kConstructImageGroup, 0xA3, 120, 40, 0x7BEF);
        if (previewHeight != 0)
            PutSolidImage(kConstructImageGroup, kPreviewPageBackgroundInstance, 202, previewHeight, 0x39E7);
    }
    // The panel's dialog at the right edge of the screen, built.
    void Open(int32_t height = 600)
    {
        mPanel = new cTabPanel();
        mPanel->AddRef();
        ASSERT_TRUE(mPanel->CreateDialogWindow(&mDialog));
        mDialog->SetID(kTabPanelWindowID);
        mDialog->SetArea(598, 0, 800, height);
        ASSERT_TRUE(Root()->AddChild(mDialog));
        ASSERT_EQ(mPanel->GetDialog(), mDialog);
    }
    void Close()
    {
        if (mDialog == nullptr)
            return;
        Root()->DestroyChild(mDialog);
        mDialog->Release();
        mDialog = nullptr;
    }
    cKXWin* Child(uint32_t id) { return mDialog->FindChild(id); }
    cKXRect Area(uint32_t id)
    {
        cKXWin* child = Child(id);
        return child != nullptr ? *child->GetAreaRect() : cKXRect{-1, -1, -1, -1};
    }
    template <class Face>
    cKXWin* ChildWith(KXIID iid)
    {
        for (cKXWin* child : mDialog->GetChildren()) {
            Face* face = nullptr;
            if (child->QueryInterface(iid, reinterpret_cast<void**>(&face))) {
                face->Release();
                return child;
            }
        }
        return nullptr;
    }

    cTabPanel* mPanel = nullptr;
    cKXWin* mDialog = nullptr;
};

TEST_F(cTabLayoutTest, TheDialogIsLaidOutFromItsSize)
{
    PutPictures(120);
    Open();
    ASSERT_NE(mPanel->GetHandlerA(), nullptr);
    ASSERT_NE(mPanel->GetHandlerB(), nullptr);
    // Preview panel in the bottom right corner, the background above it.
    EXPECT_EQ(Area(kTabPreviewPanelID), (cKXRect{0, 480, 202, 600}));
    cKXWin* bevel = ChildWith<cKXWinBevelInterface>(kKXIIDWinBevel);
    ASSERT_NE(bevel, nullptr);
    EXPECT_EQ(*bevel->GetAreaRect(), (cKXRect{0, 0, 202, 480}));
    EXPECT_EQ(bevel->GetBackColorNative(), Native(0xC0, 0xC0, 0xFA));
    // The logo at (8, 8), the command button 12 pixels below it.
    cKXWin* logo = ChildWith<cKXWinImageInterface>(kKXIIDWinImage);
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(*logo->GetAreaRect(), (cKXRect{8, 8, 128, 48}));
    ASSERT_NE(Child(kTabCommandButtonID), nullptr);
    EXPECT_EQ(Child(kTabCommandButtonID)->GetLeft(), 8);
    EXPECT_EQ(Child(kTabCommandButtonID)->GetTop(), 52);
    // The tab column one pixel from the top and the right edge, five tabs
    // 42 pixels apart.
    cKXWin* column = Child(kTabColumnID);
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(column->GetTop(), 1);
    EXPECT_EQ(column->GetRight(), 201);
    cStackedPanelInterface* stacked = nullptr;
    ASSERT_TRUE(column->QueryInterface(kIIDStackedPanel, reinterpret_cast<void**>(&stacked)));
    const int32_t headersBottom = stacked->GetHeadersBottom();
    stacked->Release();
    std::vector<int32_t> headerTops;
    for (uint32_t id : {0xE4161B03u, 0xE4161B04u, 0xE4161B05u, 0xE4161B38u, 0xE4161B06u}) {
        cKXWin* header = column->FindChild(id);
        ASSERT_NE(header, nullptr) << std::hex << id;
        headerTops.push_back(header->GetTop());
    }
    for (size_t i = 1; i < headerTops.size(); ++i)
        EXPECT_EQ(headerTops[i] - headerTops[i - 1], 42);
    // The pages below the column, down to the preview panel, hidden.
    for (uint32_t page : kPages) {
        SCOPED_TRACE(page);
        EXPECT_EQ(Area(page), (cKXRect{0, 1 + headersBottom, 202, 480}));
        EXPECT_FALSE(Child(page)->IsFlagSet(kKXWinFlagVisible));
    }
    // The rows 25 pixels above the preview panel, centred over it, hidden:
    // four buttons of 20 make a row of 80.
    for (uint32_t row : kRows) {
        SCOPED_TRACE(row);
        EXPECT_EQ(Area(row), (cKXRect{61, 455, 141, 475}));
        EXPECT_FALSE(Child(row)->IsFlagSet(kKXWinFlagVisible));
        EXPECT_EQ(Child(row)->GetChildCount(), 4u);
    }
    // The rows lie above the preview panel, the last raised first, and the
    // panel above the rest.
    std::vector<uint32_t> top;
    for (cKXWin* child : mDialog->GetChildren())
        top.push_back(child->GetID());
    ASSERT_GE(top.size(), 5u);
    EXPECT_EQ(std::vector<uint32_t>(top.begin(), top.begin() + 5),
              (std::vector<uint32_t>{kRows[3], kRows[2], kRows[1], kRows[0], kTabPreviewPanelID}));
    // A second build while the handlers are held changes nothing.
    const uint32_t children = mDialog->GetChildCount();
    EXPECT_FALSE(mPanel->Build(mDialog));
    EXPECT_EQ(mDialog->GetChildCount(), children);
}

TEST_F(cTabLayoutTest, ButtonsAreMadeByKindWithTheirTips)
{
    PutPictures(120);
    PutString(0x63DE4715, 0x78, "Blocks");
    Open();
    cKXWin* column = Child(kTabColumnID);
    ASSERT_NE(column, nullptr);
    struct Case {
        uint32_t id;
        uint32_t drawStyle;
        bool toggles, enabled, tip;
    };
    const Case cases[] = {
        {kTabCommandButtonID, 3, false, true, true},  // plain
        {0xE4161B03, 5, true, true, true},            // tab header
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        cKXWin* window = c.id == kTabCommandButtonID ? Child(c.id) : column->FindChild(c.id);
        ASSERT_NE(window, nullptr);
        cKXWinBtnInterface* button = nullptr;
        ASSERT_TRUE(window->QueryInterface(kKXIIDWinBtn, reinterpret_cast<void**>(&button)));
        EXPECT_EQ(button->GetDrawStyle(), c.drawStyle);
        EXPECT_EQ(button->TestState(2), c.toggles);
        EXPECT_EQ(window->IsFlagSet(kKXWinFlagEnabled), c.enabled);
        EXPECT_EQ(button->TestState(0x100), c.tip);
        uint32_t flags = 0;
        button->GetTipFlags(&flags);
        EXPECT_NE(flags & 0x40000, 0u);
        button->Release();
    }
    // A tip string that is missing (the command button's) gives an empty tip;
    // a present one its text.
    cKXWinBtnInterface* header = nullptr;
    ASSERT_TRUE(column->QueryChild(0xE4161B03, kKXIIDWinBtn, reinterpret_cast<void**>(&header)));
    cWQString tip;
    header->GetTipText(tip);
    EXPECT_EQ(tip.Std(), "Blocks");
    header->Release();
    // Caps only draw: made disabled; the magenta of their pictures is keyed.
    cKXWinBtnInterface* cap = nullptr;
    cPanelButtonDesc desc;
    desc.id = kTabCapID;
    desc.imageInstance = 0x11;
    desc.flags = 1;
    ASSERT_TRUE(mPanel->CreatePanelButton(kPanelButtonTopCap, desc, &cap));
    EXPECT_FALSE(cap->GetWindow()->IsFlagSet(kKXWinFlagEnabled));
    uint32_t key = 0;
    ASSERT_TRUE(cap->GetImage()->GetColorKeyValue(&key));
    EXPECT_EQ(key, Native(255, 0, 255));
    EXPECT_FALSE(cap->TestState(0x100));  // no tip
    cap->Release();
    // Kinds outside 0 to 4, a missing picture or no out pointer make none.
    EXPECT_FALSE(mPanel->CreatePanelButton(5, desc, &cap));
    EXPECT_FALSE(mPanel->CreatePanelButton(0, desc, nullptr));
    desc.imageInstance = 0x999;
    EXPECT_FALSE(mPanel->CreatePanelButton(0, desc, &cap));
}

TEST_F(cTabLayoutTest, MissingPicturesLeaveOutOnlyTheirElements)
{
    // No pictures at all: a preview page of 200 x 200 without background,
    // the bevel above it, no logo, no buttons, no tabs; rows empty at
    // T.top - 25, centred.
    Open();
    EXPECT_EQ(Area(kTabPreviewPanelID), (cKXRect{2, 400, 202, 600}));
    cKXWin* bevel = ChildWith<cKXWinBevelInterface>(kKXIIDWinBevel);
    ASSERT_NE(bevel, nullptr);
    EXPECT_EQ(*bevel->GetAreaRect(), (cKXRect{0, 0, 202, 400}));
    EXPECT_EQ(ChildWith<cKXWinImageInterface>(kKXIIDWinImage), nullptr);
    EXPECT_EQ(Child(kTabCommandButtonID), nullptr);
    ASSERT_NE(Child(kTabColumnID), nullptr);
    EXPECT_EQ(Child(kTabColumnID)->GetChildCount(), 0u);
    for (uint32_t row : kRows) {
        ASSERT_NE(Child(row), nullptr);
        EXPECT_EQ(Child(row)->GetChildCount(), 0u);
        EXPECT_EQ(Child(row)->GetTop(), 375);
        EXPECT_EQ(Child(row)->GetLeft(), 102);
    }
    // The column is empty, so the pages fill everything above the preview.
    EXPECT_EQ(Area(kPages[0]), (cKXRect{0, 1, 202, 400}));
}

TEST_F(cTabLayoutTest, EachPageGridTakesItsTabsColourPictureAndMargins)
{
    PutPictures(120);
    // The pictures of tabs 1, 2 and 4; tab 3 has none.
    for (uint32_t instance : {0x110u, 0x111u, 0x113u})
        PutSolidImage(kConstructImageGroup, instance, 48, 36, 0x18E3);
    KXGetWinStyle()->SetFont(0x11, mFont);  // the lists' chooser
    Open();
    for (uint32_t tab = 1; tab <= 4; ++tab) {
        SCOPED_TRACE(tab);
        const cTabRecord& record = mPanel->GetRecord(tab);
        cKXWin* page = Child(record.pageID);
        ASSERT_NE(page, nullptr);
        cGridListInterface* face = nullptr;
        ASSERT_TRUE(cTabPageHandlerA::QueryPageGrid(page, &face));
        auto* grid = dynamic_cast<cGridListWindow*>(face->GetWindow());
        face->Release();
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->GetID(), record.pageKind);
        EXPECT_EQ(grid->GetStyleFlags(), 3u);  // fill and frame picture
        EXPECT_EQ(grid->GetColor(), record.colour);
        EXPECT_EQ(grid->GetFrameStyle(), 2u);
        if (tab == 3) {
            EXPECT_EQ(grid->GetFrameImage(), nullptr);
        } else {
            ASSERT_NE(grid->GetFrameImage(), nullptr);
            EXPECT_EQ(grid->GetFrameImage()->GetWidth(), 48u);
        }
        EXPECT_EQ(grid->GetMargins(), (std::array<int32_t, 4>{14, 16, 14, 25}));
        // The one list of tab 1 needs no chooser: its panel starts inside the margins.
        const cKXRect inner = grid->GetInnerRect();
        EXPECT_EQ(inner.left, 15);
        EXPECT_EQ(inner.right, grid->GetWidth() - 15);
        EXPECT_EQ(inner.bottom, grid->GetHeight() - 26);
        if (tab == 1) {
            EXPECT_EQ(inner.top, 17);
        } else {
            EXPECT_GT(inner.top, 17);
        }
    }
}

TEST_F(cTabLayoutTest, APageAreaOf95PixelsOrLessBuildsNoPages)
{
    PutPictures(120);
    // The headers end near y 200; the preview panel starts at 300 - 120.
    Open(300);
    for (uint32_t page : kPages)
        EXPECT_EQ(Child(page), nullptr);
    EXPECT_EQ(mPanel->GetHandlerA()->GetGridCount(), 0u);
    // The tab buttons still switch the view's mode and the tool rows.
    mPanel->ClickTab(2);
    EXPECT_TRUE(Child(kRows[1])->IsFlagSet(kKXWinFlagVisible));
    EXPECT_EQ(mPanel->GetCurrentPage(), kPages[1]);
}

TEST_F(cTabLayoutTest, ATabOfTheColumnOpensItsPageAndRow)
{
    PutPictures(120);
    Open();
    mPanel->ClickTab(1);
    EXPECT_TRUE(Child(kPages[0])->IsFlagSet(kKXWinFlagVisible));
    EXPECT_TRUE(Child(kRows[0])->IsFlagSet(kKXWinFlagVisible));
    // The header of tab 1 is on, its strip open in the column.
    cKXWinBtnInterface* header = nullptr;
    ASSERT_TRUE(Child(kTabColumnID)->QueryChild(0xE4161B03, kKXIIDWinBtn, reinterpret_cast<void**>(&header)));
    EXPECT_TRUE(header->IsOn());
    header->Release();
    mPanel->ClickTab(4);
    EXPECT_FALSE(Child(kPages[0])->IsFlagSet(kKXWinFlagVisible));
    EXPECT_TRUE(Child(kPages[3])->IsFlagSet(kKXWinFlagVisible));
    EXPECT_TRUE(Child(kRows[3])->IsFlagSet(kKXWinFlagVisible));
    EXPECT_FALSE(Child(kRows[0])->IsFlagSet(kKXWinFlagVisible));
}

TEST_F(cTabLayoutTest, TheDialogsEndReleasesTheHandlersAndAllowsANewBuild)
{
    PutPictures(120);
    Open();
    EXPECT_EQ(mPanel->GetHandlerA()->GetGridCount(), 4u);
    Close();
    EXPECT_EQ(mPanel->GetDialog(), nullptr);
    EXPECT_EQ(mPanel->GetHandlerA(), nullptr);
    EXPECT_EQ(mPanel->GetHandlerB(), nullptr);
    // A new dialog is built again.
    ASSERT_TRUE(mPanel->CreateDialogWindow(&mDialog));
    mDialog->SetArea(598, 0, 800, 600);
    ASSERT_TRUE(Root()->AddChild(mDialog));
    EXPECT_NE(Child(kTabColumnID), nullptr);
    EXPECT_EQ(mPanel->GetHandlerA()->GetGridCount(), 4u);
}

}  // namespace
}  // namespace travonel_test
