// The tab panel's handler: tab records, pages and tool rows switched by the
// tab buttons, the mode then the tool relayed to the construct view, the
// file commands posted, and tab selection by message.
#include <gtest/gtest.h>

#include <vector>

#include "app/converter_director.h"
#include "app/editor/tab_panel.h"
#include "building/block_model.h"
#include "building/construct_view.h"
#include "foundation/service_accessors.h"
#include "tests/app/editor_widget_fixture.h"
#include "windows/win_messages.h"

namespace travonel_test {
namespace {

constexpr uint32_t kTab1 = 0xE4161B03, kTab2 = 0xE4161B04, kTab5 = 0xE4161B06;
constexpr uint32_t kPage1 = 0xE4161B12, kPage2 = 0xE4161B3A;
constexpr uint32_t kRow1 = 0x15B1A3A3, kRow2 = 0x15B1A3A4;

cKXMessage Mode(uint32_t mode) { return {kMsgConstructForward, kKXWinMsgNotify, kMsgConstructSetViewMode, mode}; }
cKXMessage Tool(uint32_t tool) { return {kMsgConstructForward, kKXWinMsgNotify, kMsgConstructSetTool, tool}; }
cKXMessage Command(uint32_t type) { return {type, 0, 0, 0}; }
int gSaves = 0;

class cTabPanelTest : public cEditorWidgetTest {
protected:
    void SetUp() override
    {
        cEditorWidgetTest::SetUp();
        static const bool sAdded = (GetAppCOMDirector()->AddDirector(GetConverterCOMDirector()), true);
        (void)sAdded;
        StartEditor(kMsgConstructForward);
        for (uint32_t type : {kMsgConstructSaveAs, kMsgConstructOpen, kMsgConstructNewFromPreset, kMsgConstructClose})
            mServer->AddTarget(&mQueued, type);
        mPanel = new cTabPanel();
        mPanel->AddRef();
    }
    void TearDown() override
    {
        if (mDialog != nullptr) {
            mOwner->DestroyChild(mDialog);
            mDialog->Release();
        }
        mPanel->Release();
        cTabPanel::SetFileHooks({});
        cEditorWidgetTest::TearDown();
    }
    // The dialog built by its layout: without pictures the tab column is
    // empty, the pages and tool rows of tabs 1 to 4 are there, hidden.
    void Open()
    {
        ASSERT_TRUE(mPanel->CreateDialogWindow(&mDialog));
        mDialog->SetArea(598, 0, 800, 600);
        ASSERT_TRUE(mOwner->AddChild(mDialog));
        ASSERT_EQ(mPanel->GetDialog(), mDialog);
        for (uint32_t i = 1; i <= 4; ++i)
            for (uint32_t id : {mPanel->GetRecord(i).pageID, mPanel->GetRecord(i).toolRowID}) {
                ASSERT_NE(mDialog->FindChild(id), nullptr);
                ASSERT_FALSE(Visible(id));
            }
        TakeQueued();
    }
    bool Click(uint32_t id) { return mPanel->DoMessage(mDialog, kKXWinMsgNotify, kKXWinNotifyBtnClick, id, 0); }
    bool Visible(uint32_t id) { return mDialog->FindChild(id)->IsFlagSet(kKXWinFlagVisible); }

    cTabPanel* mPanel = nullptr;
    cKXWin* mDialog = nullptr;
};

TEST_F(cTabPanelTest, RecordsHoldTheTabsAndTheirColours)
{
    EXPECT_EQ(mPanel->GetRecord(0).tabButtonID, 0u);
    EXPECT_EQ(mPanel->GetRecord(0).imageGroup, 0xC41602B3u);
    EXPECT_EQ(mPanel->GetRecord(2).colour, 0xB99068u);
    EXPECT_EQ(mPanel->GetRecord(4).pageKind, kPageKind4);
    EXPECT_EQ(mPanel->GetRecord(4).imageInstance, 0x113u);
    EXPECT_EQ(mPanel->GetRecord(5).toolRowID, 0u);
    EXPECT_FALSE(mPanel->SetLastTool(6, 1));
    EXPECT_EQ(mPanel->GetLastTool(6), 0u);
    cKXWin* out = nullptr;
    EXPECT_FALSE(mPanel->CreateDialogWindow(nullptr));
    Open();
    EXPECT_FALSE(mPanel->CreateDialogWindow(&out));  // one dialog only
    // No size limits: the dialog keeps its area.
    EXPECT_FALSE(mPanel->DoMessage(mDialog, kMsgHandlerDialogGetSizeLimits, 0, 0, 0));
    EXPECT_EQ(mDialog->GetWidth(), 202);
}

TEST_F(cTabPanelTest, ATabClickShowsItsPageAndRelaysModeThenTool)
{
    Open();
    ASSERT_TRUE(Click(kTab1));
    EXPECT_EQ(mPanel->GetCurrentPage(), kPage1);
    EXPECT_TRUE(Visible(kPage1));
    EXPECT_TRUE(Visible(kRow1));
    EXPECT_EQ(TakeQueued(), (std::vector{Mode(0), Tool(5)}));
    // The same tab again closes it and posts nothing.
    ASSERT_TRUE(Click(kTab1));
    EXPECT_EQ(mPanel->GetCurrentPage(), 0u);
    EXPECT_FALSE(Visible(kPage1));
    EXPECT_FALSE(Visible(kRow1));
    EXPECT_TRUE(TakeQueued().empty());
    // Tab 1 then tab 2: page 1 hidden, page 2 shown.
    Click(kTab1);
    TakeQueued();
    Click(kTab2);
    EXPECT_FALSE(Visible(kPage1));
    EXPECT_TRUE(Visible(kPage2));
    EXPECT_FALSE(Visible(kRow1));
    EXPECT_TRUE(Visible(kRow2));
    EXPECT_EQ(TakeQueued(), (std::vector{Mode(1), Tool(9)}));
    // The tab's last tool is replayed on its next visit.
    ASSERT_TRUE(Click(0xE4161B0B));
    EXPECT_EQ(TakeQueued(), (std::vector{Tool(8)}));
    Click(kTab1);
    Click(kTab2);
    EXPECT_EQ(TakeQueued(), (std::vector{Mode(0), Tool(5), Mode(1), Tool(8)}));
}

TEST_F(cTabPanelTest, ToolAndFileButtonsPostTheirMessages)
{
    Open();
    struct Case {
        uint32_t button;
        cKXMessage sent;
    };
    const Case cases[] = {
        {0xE4161B08, Tool(6)},  {0xE4161B09, Tool(7)},  {0xE4161B0C, Tool(10)},
        {0xE4161B39, Tool(11)}, {0x75B3D3BF, Tool(1)},  {0x65B3D3BB, Tool(2)},
        {0x75B3D3C1, Tool(3)},  {0x55B3D3BC, Tool(4)},  {0xE4161B0E, Command(kMsgConstructSaveAs)},
        {0xE4161B0F, Command(kMsgConstructOpen)},       {0xE4161B10, Command(kMsgConstructNewFromPreset)},
        {0xE4161B11, Command(kMsgConstructClose)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        EXPECT_TRUE(Click(c.button));
        EXPECT_EQ(TakeQueued(), (std::vector{c.sent}));
    }
    EXPECT_EQ(mPanel->GetLastTool(4), 0xE4161B39u);
    // Commands of other modules do not exist: the buttons do nothing.
    EXPECT_TRUE(Click(kTabCommandButtonID));
    EXPECT_TRUE(Click(0x45C78D0A));
    EXPECT_TRUE(Click(0xE4161B0D));
    EXPECT_TRUE(TakeQueued().empty());
    // Unknown senders and other notifications are not taken.
    EXPECT_FALSE(Click(0x12345678));
    EXPECT_FALSE(mPanel->DoMessage(mDialog, kKXWinMsgNotify, 2, kTab1, 0));
}

TEST_F(cTabPanelTest, SaveWithoutACurrentFileAsksForANewName)
{
    struct sFiles {
        static bool NoPath(cWQString&) { return false; }
        static bool Path(cWQString& out)
        {
            out = cWQString("C:\\b.bld");
            return true;
        }
        static bool Save(cBlockModel*, const char* path) { return ++gSaves, std::string(path) == "C:\\b.bld"; }
    };
    Open();
    cTabPanel::SetFileHooks({&sFiles::NoPath, nullptr, &sFiles::Save});
    Click(0xE4161B0D);
    EXPECT_EQ(TakeQueued(), (std::vector{Command(kMsgConstructSaveAs)}));
    EXPECT_EQ(gSaves, 0);
    cTabPanel::SetFileHooks({&sFiles::Path, nullptr, &sFiles::Save});
    Click(0xE4161B0D);
    EXPECT_TRUE(TakeQueued().empty());
    EXPECT_EQ(gSaves, 1);
}

TEST_F(cTabPanelTest, Tab5LeavesAnOpenPageForMode4Only)
{
    Open();
    EXPECT_TRUE(Click(kTab5));
    EXPECT_TRUE(TakeQueued().empty());
    Click(kTab1);
    TakeQueued();
    Click(kTab5);
    EXPECT_FALSE(Visible(kPage1));
    EXPECT_FALSE(Visible(kRow1));
    EXPECT_EQ(TakeQueued(), (std::vector{Mode(4), Tool(0)}));
}

TEST_F(cTabPanelTest, SelectTabMessageClicksThroughTheColumn)
{
    const cKXMessage select{kMsgTabPanelSelectTab, 1, 0, 0};
    EXPECT_FALSE(mPanel->DoMessage(select));  // no dialog yet
    Open();
    mServer->QueueMessage(select, false);
    const std::vector<cKXMessage> sent = TakeQueued();
    EXPECT_EQ(mPanel->GetCurrentPage(), kPage2);
    EXPECT_EQ(sent, (std::vector{Mode(1), Tool(9)}));
    EXPECT_TRUE(mPanel->DoMessage(cKXMessage{kMsgTabPanelSelectTab, 7, 0, 0}));
    EXPECT_EQ(mPanel->GetCurrentPage(), kPage2);
    // After the dialog's end the panel stops listening.
    mOwner->DestroyChild(mDialog);
    mDialog->Release();
    mDialog = nullptr;
    EXPECT_EQ(mPanel->GetDialog(), nullptr);
    EXPECT_FALSE(mPanel->DoMessage(select));
}

}  // namespace
}  // namespace travonel_test
