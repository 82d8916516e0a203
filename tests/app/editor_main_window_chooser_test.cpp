// The construct main window's open and save-as commands through the
// building file chooser, and the save-changes question that saves through
// it: a building saved in the save kind opens again in the open kind.

#include <filesystem>

#include "app/editor/construct_main_window.h"
#include "building/construct_view/construct_view.h"
#include "tests/app/editor_building_chooser_fixture.h"

namespace {

using travonel_test::cBuildingChooserTest;
using travonel_test::gChooserBoxes;

class MainWindowChooserTest : public cBuildingChooserTest {
protected:
    void SetUp() override
    {
        cBuildingChooserTest::SetUp();
        InstallConstructMainWindow();
        mMain = dynamic_cast<cConstructMainWindow*>(mComponent->GetMainWindow());
        ASSERT_NE(mMain, nullptr);
        ASSERT_TRUE(Root()->AddChild(mMain));
        PutString(kEditorStringGroup, kSaveChangesTextInstance, "Save the changes?");
    }
    void TearDown() override
    {
        OnEachTick(nullptr);
        if (mMain != nullptr && mMain->GetParent() != nullptr)
            Root()->DestroyChild(mMain);
        SetConstructMainWindowFactory(nullptr);
        cBuildingChooserTest::TearDown();
    }
    // Delivers a command while each step runs on its own tick with the
    // chooser the modal window; answers the command's answer.
    bool Command(uint32_t type, std::vector<std::function<void(cKXWin*)>> steps)
    {
        size_t next = 0;
        mChooserShown = 0;
        OnEachTick([&] {
            cKXWin* modal = mMgr->GetModalWindow();
            if (modal == nullptr || modal->GetID() != kChooserDialogID || next == steps.size())
                return;
            ++mChooserShown;
            steps[next++](modal);
        });
        const bool answer = mMain->DoMessage({type, 0, 0, 0});
        OnEachTick(nullptr);
        EXPECT_EQ(next, steps.size());
        return answer;
    }
    static void Escape(cKXWin* window) { window->SendWindowMessage(window, kKXWinMsgKeyDown, 0x1B, 0, 0); }

    cConstructMainWindow* mMain = nullptr;  // held by the component and the root
    int mChooserShown = 0;
};

TEST_F(MainWindowChooserTest, ASavedBuildingOpensAgain)
{
    ASSERT_TRUE(mMain->NewModelFromPreset(1));
    cBlockModel* made = mComponent->GetCurrentModel();
    ASSERT_NE(made, nullptr);
    const uint32_t blocks = made->GetBlockCount();

    // Save as: the name typed, OK.
    EXPECT_TRUE(Command(kMsgConstructSaveAs, {[](cKXWin* w) { TypeName(w, "walked"); },
                                              [](cKXWin* w) { Click(w, kChooserOKButtonID); }}));
    EXPECT_TRUE(std::filesystem::exists(mFolder.Host("Buildings/walked.bld")));
    EXPECT_EQ(mMgr->GetFocus(), mMain->GetView());

    // A new building replaces it; open brings the saved one back and shows
    // the editor.
    ASSERT_TRUE(mMain->NewModelFromPreset(3));
    Command(kMsgConstructShowStart, {});
    EXPECT_TRUE(Command(kMsgConstructOpen, {[](cKXWin* w) { TypeName(w, "walked"); },
                                            [](cKXWin* w) { Click(w, kChooserOKButtonID); }}));
    cBlockModel* opened = mComponent->GetCurrentModel();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetGridSide(), 8u);
    EXPECT_EQ(opened->GetBlockCount(), blocks);
    EXPECT_EQ(mMain->GetMode(), kConstructModeEditor);
    EXPECT_TRUE(gChooserBoxes.shown.empty());
}

TEST_F(MainWindowChooserTest, ACancelledChooserChangesNothing)
{
    ASSERT_TRUE(mMain->NewModelFromPreset(2));
    cBlockModel* model = mComponent->GetCurrentModel();
    // Save as, closed with Escape: false and no file.
    EXPECT_FALSE(Command(kMsgConstructSaveAs, {[](cKXWin* w) { TypeName(w, "never"); }, &Escape}));
    EXPECT_FALSE(std::filesystem::exists(mFolder.Host("Buildings/never.bld")));
    // Open, cancelled by the frame's close button: the mode stays.
    EXPECT_TRUE(Command(kMsgConstructOpen, {[](cKXWin* w) { Click(w, kFrameCloseButtonID); }}));
    EXPECT_EQ(mMain->GetMode(), kConstructModeStart);
    EXPECT_EQ(mComponent->GetCurrentModel(), model);
}

TEST_F(MainWindowChooserTest, YesWithoutAPathSavesThroughTheChooser)
{
    ShowSample();
    cBlockModel* model = mComponent->GetCurrentModel();
    ASSERT_NE(model, nullptr);
    BlockRecord cube;
    cube.SetKind(BlockRecord::kKindCube);
    cube.SetLevel(1);
    ASSERT_TRUE(model->PlaceBlock({1, 1, 1}, cube));
    cWQString path;
    ASSERT_FALSE(mComponent->GetCurrentPath(path));

    // Escaped or closed: the building is kept and the caller stops.
    for (auto end : std::vector<std::function<void(cKXWin*)>>{&Escape,
                                                                [](cKXWin* w) { Click(w, kFrameCloseButtonID); }}) {
        gChooserBoxes.answers = {kKXMsgBoxYes};
        mChooserShown = 0;
        size_t next = 0;
        OnEachTick([&] {
            cKXWin* modal = mMgr->GetModalWindow();
            if (modal != nullptr && modal->GetID() == kChooserDialogID && next == 0) {
                ++next;
                end(modal);
            }
        });
        EXPECT_FALSE(mMain->ConfirmSaveChanges());
        OnEachTick(nullptr);
        EXPECT_EQ(next, 1u);
        EXPECT_TRUE(model->IsModified());
    }

    // Saved under a name: the caller may go on.
    gChooserBoxes.answers = {kKXMsgBoxYes};
    size_t step = 0;
    OnEachTick([&] {
        cKXWin* modal = mMgr->GetModalWindow();
        if (modal == nullptr || modal->GetID() != kChooserDialogID)
            return;
        if (step == 0)
            TypeName(modal, "kept");
        else if (step == 1)
            Click(modal, kChooserOKButtonID);
        ++step;
    });
    EXPECT_TRUE(mMain->ConfirmSaveChanges());
    OnEachTick(nullptr);
    EXPECT_TRUE(std::filesystem::exists(mFolder.Host("Buildings/kept.bld")));
    EXPECT_FALSE(model->IsModified());
    ASSERT_EQ(gChooserBoxes.shown.size(), 3u);
    EXPECT_EQ(gChooserBoxes.shown[0].text, "Save the changes?");
    EXPECT_EQ(gChooserBoxes.shown[0].buttons, 0x10004u);
}

}  // namespace
