// The tab panel on the converter core's conversion component: the file
// buttons save the component's current building or ask for a new name, the
// building command gets the current file from a module that offers it (and
// nothing happens without one), and the preview page shows the model the
// component shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/editor/building_preview_window.h"
#include "app/editor/preview_page_handler.h"
#include "app/editor/tab_panel.h"
#include "building/model/block_model.h"
#include "building/construct_view/construct_view.h"
#include "building/conversion/conversion_component.h"
#include "building/conversion/converter_core.h"
#include "foundation/text/variant.h"
#include "tests/app/editor_screen_fixture.h"
#include "tests/app/recording_command.h"
#include "tests/support/temp_folder.h"
#include "tools/sample/buildings.h"
#include "tools/sample/part_library.h"
#include "windows/controls/win_msg_box.h"

namespace travonel_test {
namespace {

constexpr uint32_t kSaveButton = 0xE4161B0D, kBuildingCommandButton = 0x45C78D0A;

class cTabWiringTest : public cEditorScreenTest {
protected:
    void SetUp() override
    {
        cEditorScreenTest::SetUp();
        cTabPanel::SetFileHooks(cTabPanel::ConversionComponentHooks());
        ListenFor({kMsgConstructSaveAs});
    }
    void TearDown() override
    {
        if (mDialog != nullptr) {
            Root()->DestroyChild(mDialog);
            mDialog->Release();
        }
        if (mPanel != nullptr)
            mPanel->Release();
        cEditorScreenTest::TearDown();
    }
    bool Click(uint32_t id) { return mPanel->DoMessage(mDialog, kKXWinMsgNotify, kKXWinNotifyBtnClick, id, 0); }

    cTabPanel* mPanel = nullptr;
    cKXWin* mDialog = nullptr;
};

// One test: the converter core and its component exist once per process.
TEST_F(cTabWiringTest, FileButtonsWorkOnTheComponentsCurrentBuilding)
{
    mPanel = new cTabPanel();
    mPanel->AddRef();
    ASSERT_TRUE(mPanel->CreateDialogWindow(&mDialog));
    mDialog->SetArea(598, 0, 800, 600);
    ASSERT_TRUE(Root()->AddChild(mDialog));
    TakeCommands();

    // No component yet: the file buttons do nothing.
    ASSERT_EQ(GetConversionComponent(), nullptr);
    EXPECT_TRUE(Click(kSaveButton));
    EXPECT_TRUE(Click(kBuildingCommandButton));
    EXPECT_TRUE(TakeCommands().empty());

    cTestTempFolder folder;
    std::string error;
    ASSERT_TRUE(WriteSampleInstallation(folder.Host(), &error)) << error;
    ASSERT_TRUE(WriteSampleBuildings(folder.Host(), &error)) << error;
    plat::InvalidatePathCache();
    ASSERT_TRUE(GetConverterCore().Init());
    cConversionComponent* component = GetConversionComponent();
    ASSERT_NE(component, nullptr);
    const std::string path = folder.Windows() + "\\Buildings\\" + SampleBuildingList().front().file;
    cBlockModel* model = nullptr;
    ASSERT_TRUE(component->LoadBuilding(path.c_str(), &model));
    ASSERT_TRUE(component->ShowModel(model, false));
    cWQString current;
    ASSERT_TRUE(component->GetCurrentPath(current));

    // The preview page shows the model the component shows.
    TakeCommands();
    cTabPageHandlerB* previewPage = mPanel->GetHandlerB();
    ASSERT_NE(previewPage, nullptr);
    ASSERT_NE(previewPage->GetPreview(), nullptr);
    EXPECT_EQ(previewPage->GetPreview()->GetModel(), model);

    // Save writes the current building over its file (spoilt here): no new
    // name asked, and the file reads as a building again.
    folder.Write("Buildings/" + SampleBuildingList().front().file, "bad");
    cBlockModel* reread = nullptr;
    EXPECT_FALSE(component->LoadBuilding(path.c_str(), &reread));
    EXPECT_TRUE(Click(kSaveButton));
    EXPECT_TRUE(TakeCommands().empty());
    ASSERT_TRUE(component->LoadBuilding(path.c_str(), &reread));
    EXPECT_EQ(reread->GetPlotClass(), model->GetPlotClass());
    reread->Release();

    // The view's save command does the same, and its other file commands
    // ask the main window.
    cConstructView* view = component->GetConstructView();
    ASSERT_EQ(view->GetModel(), model);
    ListenFor({kMsgConstructOpen, kMsgConstructViewCommand});
    folder.Write("Buildings/" + SampleBuildingList().front().file, "bad");
    EXPECT_TRUE(view->DoCommand(0x57));
    EXPECT_TRUE(TakeCommands().empty());
    ASSERT_TRUE(component->LoadBuilding(path.c_str(), &reread));
    reread->Release();
    for (const auto& [code, sent] : {std::pair{0x49u, kMsgConstructSaveAs}, std::pair{0x59u, kMsgConstructOpen},
                                     std::pair{0x4Bu, kMsgConstructViewCommand}}) {
        EXPECT_TRUE(view->DoCommand(code));
        EXPECT_EQ(TakeCommands(), (std::vector<uint32_t>{sent})) << std::hex << code;
    }

    // The building and tab commands: no module offers them, so nothing
    // happens ...
    EXPECT_TRUE(Click(kBuildingCommandButton));
    EXPECT_TRUE(Click(kTabCommandButtonID));
    EXPECT_TRUE(TakeCommands().empty());
    // ... and a module that offers it gets the file and the number 1.
    auto* targets = new cKXMessageTargetSystem();
    ASSERT_TRUE(KXGetFrameWork()->AddSystem(targets));
    ASSERT_NE(GetMessageTargetService(), nullptr);
    // The composite keeps its children to the framework's end.
    static cRecordingCommand command, tabCommand;
    static cCommandModule module(&command, &tabCommand);
    GetMessageTargetService()->AddChild(&module);
    EXPECT_TRUE(Click(kBuildingCommandButton));
    EXPECT_EQ(command.mRuns, 1);
    EXPECT_EQ(command.mTexts, (std::vector<std::string>{current.Std()}));
    EXPECT_EQ(command.mNumbers, (std::vector<uint32_t>{1}));
    EXPECT_EQ(command.mRefs, 0u);  // given back
    // The tab command runs without parameters.
    EXPECT_TRUE(Click(kTabCommandButtonID));
    EXPECT_EQ(tabCommand.mRuns, 1);
    EXPECT_TRUE(tabCommand.mTexts.empty() && tabCommand.mNumbers.empty());
    EXPECT_EQ(tabCommand.mRefs, 0u);

    // Without a current file Save asks for a new name, in the view too.
    ASSERT_TRUE(component->ShowModel(model, true));
    TakeCommands();
    EXPECT_TRUE(Click(kSaveButton));
    EXPECT_EQ(TakeCommands(), (std::vector<uint32_t>{kMsgConstructSaveAs}));
    EXPECT_TRUE(view->DoCommand(0x48));
    EXPECT_EQ(TakeCommands(), (std::vector<uint32_t>{kMsgConstructSaveAs}));

    model->Release();
    Root()->DestroyChild(mDialog);
    mDialog->Release();
    mDialog = nullptr;
    GetConverterCore().Shutdown();
}

}  // namespace
}  // namespace travonel_test
