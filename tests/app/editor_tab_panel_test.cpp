// The tab panel's handler: tab records, pages and tool rows switched by the
// tab buttons, the mode then the tool relayed to the construct view, the
// file commands posted, and tab selection by message.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/converter_director.h"
#include "app/editor/preview_page_handler.h"
#include "app/editor/tab_page_lists.h"
#include "app/editor/tab_panel.h"
#include "building/model/block_model.h"
#include "building/construct_view/construct_view.h"
#include "foundation/com/service_accessors.h"
#include "foundation/text/variant.h"
#include "resources/resource_accessors.h"
#include "tests/app/editor_widget_fixture.h"
#include "tests/app/recording_command.h"
#include "tests/app/scripted_msg_box_command.h"
#include "windows/controls/win_msg_box.h"
#include "windows/core/win_messages.h"

namespace travonel_test {
namespace {

constexpr uint32_t kTab1 = 0xE4161B03, kTab2 = 0xE4161B04, kTab5 = 0xE4161B06;
constexpr uint32_t kPage1 = 0xE4161B12, kPage2 = 0xE4161B3A;
constexpr uint32_t kRow1 = 0x15B1A3A3, kRow2 = 0x15B1A3A4;

// The expected form of what the panel relays to the construct view. Mode and Tool share type and
// notification and differ in the third field, so comparing whole messages also catches a tool sent
// as a mode. A file command carries its type and zeros.
cKXMessage Mode(uint32_t mode) { return {kMsgConstructForward, kKXWinMsgNotify, kMsgConstructSetViewMode, mode}; }
cKXMessage Tool(uint32_t tool) { return {kMsgConstructForward, kKXWinMsgNotify, kMsgConstructSetTool, tool}; }
cKXMessage Command(uint32_t type) { return {type, 0, 0, 0}; }
// Counts the calls of the save hook below. It stands outside the test because a static function of
// a local struct cannot reach the test's own variables.
int gSaves = 0;

class cTabPanelTest : public cEditorWidgetTest {
protected:
    void SetUp() override
    {
        cEditorWidgetTest::SetUp();
        // A function-local static, so the converter's director is added once per process, however
        // many tests use this fixture. The comma expression drops AddDirector's result and keeps
        // true.
        static const bool sAdded = (GetAppCOMDirector()->AddDirector(GetConverterCOMDirector()), true);
        (void)sAdded;
        StartEditor(kMsgConstructForward);
        // With these four types also routed to mQueued, TakeQueued returns the file commands along
        // with the relayed modes and tools, in one list whose order the tests compare.
        for (uint32_t type : {kMsgConstructSaveAs, kMsgConstructOpen, kMsgConstructNewFromPreset, kMsgConstructClose})
            mServer->AddTarget(&mQueued, type);
        mPanel = new cTabPanel();
        mPanel->AddRef();
    }
    void TearDown() override
    {
        // Null when the test never opened the dialog or has already ended it itself. The dialog
        // goes before the panel's own reference, since it holds the handler while it exists.
        if (mDialog != nullptr) {
            mOwner->DestroyChild(mDialog);
            mDialog->Release();
        }
        mPanel->Release();
        // The hooks are static, so they would outlast this panel and change what the file buttons
        // do in the next test.
        cTabPanel::SetFileHooks({});
        cEditorWidgetTest::TearDown();
    }
    // The dialog built by its layout: without pictures the tab column is
    // empty, the pages and tool rows of tabs 1 to 4 are there, hidden.
    void Open()
    {
        ASSERT_TRUE(mPanel->CreateDialogWindow(&mDialog));
        // From 598 to 800 the dialog is 202 wide, the width the records test expects to find
        // unchanged.
        mDialog->SetArea(598, 0, 800, 600);
        ASSERT_TRUE(mOwner->AddChild(mDialog));
        ASSERT_EQ(mPanel->GetDialog(), mDialog);
        for (uint32_t i = 1; i <= 4; ++i)
            for (uint32_t id : {mPanel->GetRecord(i).pageID, mPanel->GetRecord(i).toolRowID}) {
                ASSERT_NE(mDialog->FindChild(id), nullptr);
                ASSERT_FALSE(Visible(id));
            }
        // Drops whatever opening the dialog has queued, so that a test sees just the messages of
        // its own clicks.
        TakeQueued();
    }
    // Hands the notification straight to the handler instead of pressing a button. It therefore
    // works although the tab column is empty here, and the result tells whether the handler took
    // the sender.
    bool Click(uint32_t id) { return mPanel->DoMessage(mDialog, kKXWinMsgNotify, kKXWinNotifyBtnClick, id, 0); }
    // Needs an id that is in the dialog, as the result of FindChild is used unchecked. Open has
    // made sure of the pages and tool rows of tabs 1 to 4; tab 5 has no row to ask for.
    bool Visible(uint32_t id) { return mDialog->FindChild(id)->IsFlagSet(kKXWinFlagVisible); }

    cTabPanel* mPanel = nullptr;
    cKXWin* mDialog = nullptr;
};

TEST_F(cTabPanelTest, RecordsHoldTheTabsAndTheirColours)
{
    // Tabs count from 1. Record 0 belongs to no button but still carries an image group.
    EXPECT_EQ(mPanel->GetRecord(0).tabButtonID, 0u);
    EXPECT_EQ(mPanel->GetRecord(0).imageGroup, 0xC41602B3u);
    EXPECT_EQ(mPanel->GetRecord(2).colour, 0xB99068u);
    EXPECT_EQ(mPanel->GetRecord(4).pageKind, kPageKind4);
    EXPECT_EQ(mPanel->GetRecord(4).imageInstance, 0x113u);
    EXPECT_EQ(mPanel->GetRecord(5).toolRowID, 0u);
    // 6 is one past the last tab: setting is refused and reading gives 0, so neither reaches
    // beyond the records.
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

TEST_F(cTabPanelTest, EveryReferenceOfThePanelAndItsPageHandlersLocksTheModule)
{
    cKXCOMDirector* director = GetAppCOMDirector();
    // Taken while the fixture's panel is already referenced, so all counts below are relative to
    // it.
    const uint32_t start = director->GetRefCount();
    // Each object, counted through every face it has.
    struct sHandler {
        cKXInterface* object;
        std::vector<KXIID> faces;
    };
    // The objects are made before any count is checked, and the first one must then stand at start
    // + 1: constructing a handler does not lock the module, its first AddRef does. The cast
    // settles which base serves as the object's cKXInterface.
    const sHandler handlers[] = {
        {static_cast<cHandlerDialogLoader*>(new cTabPanel()), {KXIID{1}, kKXIIDWinLoader, kKXIIDWinBase}},
        {static_cast<cHandlerDialogLoader*>(new cTabPageHandlerA()), {KXIID{1}, kKXIIDWinLoader}},
        {static_cast<cHandlerDialogLoader*>(new cTabPageHandlerB()), {KXIID{1}, kKXIIDWinLoader, kKXIIDWinBase}},
    };
    for (const sHandler& h : handlers) {
        SCOPED_TRACE(h.faces.size());
        EXPECT_EQ(h.object->AddRef(), 0u);
        EXPECT_EQ(director->GetRefCount(), start + 1);
        std::vector<cKXInterface*> held;
        for (KXIID iid : h.faces) {
            void* face = nullptr;
            ASSERT_TRUE(h.object->QueryInterface(iid, &face));
            held.push_back(static_cast<cKXInterface*>(face));
        }
        // For the panel with its three faces this is start + 4: one for the object's own reference
        // and one for each face. Releasing the faces brings it back to start + 1, the last Release
        // to start.
        EXPECT_EQ(director->GetRefCount(), start + 1 + h.faces.size());
        for (cKXInterface* face : held)
            EXPECT_NE(face->Release(), 0u);
        EXPECT_EQ(director->GetRefCount(), start + 1);
        EXPECT_EQ(h.object->Release(), 0u);  // destroyed
        EXPECT_EQ(director->GetRefCount(), start);
    }
    // The dialog and its pages hold the handlers while they exist.
    Open();
    EXPECT_GT(director->GetRefCount(), start + 2);
    mOwner->DestroyChild(mDialog);
    mDialog->Release();
    // Cleared so that TearDown does not destroy and release the dialog a second time.
    mDialog = nullptr;
    EXPECT_EQ(director->GetRefCount(), start);
}

TEST_F(cTabPanelTest, ATabClickShowsItsPageAndRelaysModeThenTool)
{
    Open();
    ASSERT_TRUE(Click(kTab1));
    EXPECT_EQ(mPanel->GetCurrentPage(), kPage1);
    EXPECT_TRUE(Visible(kPage1));
    EXPECT_TRUE(Visible(kRow1));
    // The mode is the tab's number less one, so tab 1 sends 0 and tab 2 sends 1. Tool 5 is what
    // tab 1 starts with before any of its tools has been clicked, as 9 is for tab 2.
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
    // Both clicks are read in one go, so the order across them is checked as well. Tab 1 still
    // sends its untouched 5, while tab 2 now sends the 8 just chosen instead of the 9 of its first
    // visit.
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
    // No tab has been opened, so the buttons must post their messages without a current page.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        EXPECT_TRUE(Click(c.button));
        EXPECT_EQ(TakeQueued(), (std::vector{c.sent}));
    }
    // The last tool is kept as the button's id, not as the tool number 11 that was sent. The tool
    // row buttons and file commands clicked after it in the list have not replaced it.
    EXPECT_EQ(mPanel->GetLastTool(4), 0xE4161B39u);
    // Commands of other modules do not exist: the buttons do nothing.
    EXPECT_TRUE(Click(kTabCommandButtonID));
    EXPECT_TRUE(Click(0x45C78D0A));
    EXPECT_TRUE(Click(0xE4161B0D));
    EXPECT_TRUE(TakeQueued().empty());
    // Unknown senders and other notifications are not taken.
    EXPECT_FALSE(Click(0x12345678));
    // The sender is known here but the notification is not a click, so the sender alone is not
    // enough.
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
        // Counts before it compares, so a call with a different path would show in gSaves too.
        static bool Save(cBlockModel*, const char* path) { return ++gSaves, std::string(path) == "C:\\b.bld"; }
    };
    Open();
    // The hooks are the current path, the model and the save, in that order. The model hook stays
    // empty, and the save hook is still called once there is a path.
    cTabPanel::SetFileHooks({&sFiles::NoPath, nullptr, &sFiles::Save});
    Click(0xE4161B0D);
    EXPECT_EQ(TakeQueued(), (std::vector{Command(kMsgConstructSaveAs)}));
    EXPECT_EQ(gSaves, 0);
    cTabPanel::SetFileHooks({&sFiles::Path, nullptr, &sFiles::Save});
    Click(0xE4161B0D);
    // With a current file the save goes through the hook directly and no save-as is posted.
    EXPECT_TRUE(TakeQueued().empty());
    EXPECT_EQ(gSaves, 1);
}

// The building command's world: the current file and model the hooks
// give, the boxes asked and their answers.
struct sBuildingCommandWorld {
    std::string path;  // empty: no current file
    cBlockModel* model = nullptr;
    std::string savedAs;  // what the save dialog makes current when asked
    std::vector<uint32_t> boxes;  // the button words of the boxes asked
    std::deque<int32_t> answers;
};
sBuildingCommandWorld gWorld;

class cWorldBoxCommand final : public cScriptedMsgBoxCommandBase {
protected:
    bool Answer(const cShownBox& box, size_t, uint32_t* result) override
    {
        gWorld.boxes.push_back(box.buttons);
        *result = static_cast<uint32_t>(gWorld.answers.empty() ? kKXMsgBoxCancel : gWorld.answers.front());
        if (!gWorld.answers.empty())
            gWorld.answers.pop_front();
        return true;
    }
};

// The save dialog the save-as command runs: it makes its file current.
struct cWorldSaveDialog : cKXMessageTarget {
    bool QueryInterface(KXIID, void**) override { return false; }
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    bool DoMessage(const cKXMessage&) override
    {
        gWorld.path = gWorld.savedAs;
        // An empty path stands for a cancelled dialog: the model then keeps its modified state.
        if (gWorld.model != nullptr && !gWorld.path.empty())
            gWorld.model->ClearModified();
        return true;
    }
};

TEST_F(cTabPanelTest, TheBuildingCommandAsksFirstForAModifiedOrUnsavedBuilding)
{
    constexpr uint32_t kBoxClass = 0x7E57C7A5;
    static const bool registered = [] {
        GetAppCOMDirector()->AddClass(KXCLSID{kBoxClass},
                                      [] { return static_cast<cKXInterface*>(new cWorldBoxCommand()); }, 1);
        return true;
    }();
    (void)registered;
    ASSERT_TRUE(mMgr->SetMessageBoxCommand(kBoxClass, 1, true));
    auto* targets = new cKXMessageTargetSystem();
    ASSERT_TRUE(KXGetFrameWork()->AddSystem(targets));
    // A module offering the command; the composite keeps it to the framework's end.
    static cRecordingCommand command, tabCommand;
    static cCommandModule module(&command, &tabCommand);
    GetMessageTargetService()->AddChild(&module);
    cWorldSaveDialog saveDialog;
    // Registered beside mQueued for the same type, so one save-as both runs this dialog and can be
    // seen in TakeQueued.
    mServer->AddTarget(&saveDialog, kMsgConstructSaveAs);
    struct sHooks {
        static bool Path(cWQString& out)
        {
            if (gWorld.path.empty())
                return false;
            out = cWQString(gWorld.path.c_str());
            return true;
        }
        static cBlockModel* Model() { return gWorld.model; }
    };
    // No save hook: in this test saving goes through the save-as message and the dialog above.
    cTabPanel::SetFileHooks({&sHooks::Path, &sHooks::Model, nullptr});
    cBlockModel* model = new cBlockModel(KXGetDisplaySystem());
    model->AddRef();
    ASSERT_TRUE(model->Resize(8, 28));
    Open();

    struct Case {
        const char* name;
        const char* path;
        bool withModel, modified;
        std::vector<int32_t> answers;
        const char* savedAs;
        std::vector<uint32_t> boxes;      // asked
        bool saveAsSent;
        std::vector<std::string> runs;    // the path of each of the command's runs
    };
    // In "modified, saved" the box is answered OK, save-as makes b.bld current, and the command
    // runs with b.bld, not with the a.bld it began with. In "never saved, save cancelled" the path
    // is still empty after save-as, so there is no run. A missing model asks even though a path
    // exists.
    const Case cases[] = {
        {"saved and unchanged", "C:\\a.bld", true, false, {}, "", {}, false, {"C:\\a.bld"}},
        {"modified, cancelled", "C:\\a.bld", true, true, {kKXMsgBoxCancel}, "C:\\b.bld", {0x10001}, false, {}},
        {"modified, saved", "C:\\a.bld", true, true, {kKXMsgBoxOK}, "C:\\b.bld", {0x10001}, true, {"C:\\b.bld"}},
        {"never saved, saved", "", true, false, {kKXMsgBoxOK}, "C:\\c.bld", {0x10001}, true, {"C:\\c.bld"}},
        {"never saved, save cancelled", "", true, false, {kKXMsgBoxOK}, "", {0x10001}, true, {}},
        {"no model", "C:\\a.bld", false, false, {kKXMsgBoxCancel}, "", {0x10001}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaced as a whole, so no boxes or unused answers of the case before are carried over.
        gWorld = sBuildingCommandWorld();
        gWorld.path = c.path;
        gWorld.model = c.withModel ? model : nullptr;
        gWorld.savedAs = c.savedAs;
        gWorld.answers.assign(c.answers.begin(), c.answers.end());
        command.mTexts.clear();
        model->ClearModified();
        // A cube put in and taken out again leaves the building without it but marked as modified,
        // which is the state the case needs. ClearModified has to come before this.
        if (c.modified) {
            BlockRecord cube;
            cube.SetKind(BlockRecord::kKindCube);
            cube.SetLevel(1);
            ASSERT_TRUE(model->PlaceBlock({2, 2, 1}, cube));
            model->RemoveBlockAt({2, 2, 1});
            ASSERT_TRUE(model->IsModified());
        }
        TakeQueued();
        EXPECT_TRUE(Click(0x45C78D0A));
        EXPECT_EQ(gWorld.boxes, c.boxes);
        // Save-as is sent at once, before the path is read again.
        bool saveAs = false;
        // Looks for save-as among whatever was queued; other messages do not matter to these
        // cases.
        for (const cKXMessage& m : TakeQueued())
            saveAs = saveAs || m.type == kMsgConstructSaveAs;
        EXPECT_EQ(saveAs, c.saveAsSent);
        EXPECT_EQ(command.mTexts, c.runs);
        // The command's count is back at zero after the click, whether it ran or not.
        EXPECT_EQ(command.mRefs, 0u);
    }
    // The dialog is a local, so the server must let go of it before the test returns.
    mServer->RemoveTarget(&saveDialog, kMsgConstructSaveAs);
    model->Release();
}

TEST_F(cTabPanelTest, Tab5LeavesAnOpenPageForMode4Only)
{
    Open();
    // With no page open the click is taken but nothing is posted. It takes an open page to leave
    // for mode 4, which then comes with tool 0.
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
    // The message counts tabs from 0, so 1 selects tab 2 and has the same effect as a click on it:
    // page 2, mode 1, tool 9.
    const cKXMessage select{kMsgTabPanelSelectTab, 1, 0, 0};
    EXPECT_FALSE(mPanel->DoMessage(select));  // no dialog yet
    Open();
    mServer->QueueMessage(select, false);
    // Comes before the page is read: the selection was queued, not sent directly, and has reached
    // the panel by the time this returns.
    const std::vector<cKXMessage> sent = TakeQueued();
    EXPECT_EQ(mPanel->GetCurrentPage(), kPage2);
    EXPECT_EQ(sent, (std::vector{Mode(1), Tool(9)}));
    // 7 names no tab. The message still counts as handled and the open page stays.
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
