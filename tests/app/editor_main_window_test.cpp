// The construct main window: the tree its Init builds, the commands that
// switch screens and run the editor's dialogs (answered by a script), the
// save-changes question, the version box and the black frame around the
// start window on larger screens.

#include "app/editor/construct_main_window.h"

#include <string>
#include <vector>

#include "app/editor/construct_messages.h"
#include "app/editor/editor_screen.h"
#include "app/editor/frame_timer.h"
#include "app/editor/preset_choice_screen.h"
#include "app/editor/size_presets.h"
#include "app/editor/start_screen.h"
#include "building/model/block_model.h"
#include "building/construct_view/construct_view.h"
#include "graphics/display/main_window.h"
#include "tests/app/editor_screen_fixture.h"
#include "tests/support/temp_folder.h"
#include "windows/controls/win_btn_group.h"
#include "windows/controls/win_msg_box.h"

namespace {

using travonel_test::cEditorScreenTest;

// The tab panel's request to select its first tab.
constexpr uint32_t kSelectTab = 0x63CC69B9;

class MainWindowTest : public cEditorScreenTest {
protected:
    void SetUp() override
    {
        cEditorScreenTest::SetUp();
        PutString(kEditorStringGroup, kSaveChangesTextInstance, "Save the changes?");
        PutString(kEditorStringGroup, kSaveChangesCaptionInstance, "Construct");
        PutString(kTitleStringGroup, kVersionCaptionInstance, "Version");
        InstallConstructMainWindow();
        SetConstructQuitRequest(
            [](uintptr_t data, uint32_t a, uint32_t b) {
                reinterpret_cast<MainWindowTest*>(data)->mQuits.push_back({a, b});
            },
            reinterpret_cast<uintptr_t>(this));
        mComponent = new cConversionComponent();
        mComponent->AddRef();
        mWindow = dynamic_cast<cConstructMainWindow*>(mComponent->GetMainWindow());
        ASSERT_NE(mWindow, nullptr);
        ASSERT_TRUE(Root()->AddChild(mWindow));
        OnEachTick([this] { Script(); });
    }
    void TearDown() override
    {
        OnEachTick(nullptr);
        if (mWindow != nullptr && mWindow->GetParent() != nullptr)
            Root()->DestroyChild(mWindow);
        if (mComponent != nullptr)
            mComponent->Release();
        SetConstructMainWindowFactory(nullptr);
        SetConstructQuitRequest(nullptr, 0);
        SetCurrentSizePreset(kDefaultSizePreset);
        cEditorScreenTest::TearDown();
    }

    // Answers the modal window of each tick: message boxes with the next
    // scripted answer, the preset dialog with the scripted preset (0:
    // cancel), the centred screen at once. Each box's text and caption,
    // the preset shown selected and whether the main window was visible
    // under a dialog are recorded.
    void Script()
    {
        cKXWin* modal = mMgr->GetModalWindow();
        if (modal == nullptr || modal == mAnswered)
            return;
        mAnswered = modal;
        if (mDestroyUnderDialog) {
            // The whole editor goes while its dialog is open: the tree lets
            // the window go, then the component.
            mDestroyUnderDialog = false;
            mMgr->DestroyWindow(mWindow);
            mComponent->Shutdown();
            mWindow = nullptr;
        }
        mMainVisibleUnderDialog = mWindow != nullptr && mWindow->IsVisible();
        int32_t result = 0;
        if (auto* box = dynamic_cast<cKXWinMsgBox*>(modal)) {
            mBoxes.push_back(box->GetText().Std() + "|" + box->GetCaption().Std());
            result = mAnswers.empty() ? kKXMsgBoxCancel : mAnswers.front();
            if (!mAnswers.empty())
                mAnswers.erase(mAnswers.begin());
        } else if (modal->FindChild(kPresetGroupID) != nullptr) {
            cKXWinBtnGroupInterface* group = nullptr;
            ASSERT_TRUE(modal->QueryChild(kPresetGroupID, kKXIIDWinBtnGroup, reinterpret_cast<void**>(&group)));
            mPresetShown = group->GetSelection();
            // An answer outside the five presets needs a button of its own.
            if (mPresetAnswer > 0x75C408CD)
                group->AddButton(mPresetAnswer, cWQString("other"), 0, nullptr, nullptr);
            if (mPresetAnswer != 0)
                group->Select(mPresetAnswer);
            group->Release();
            mMgr->SendWindowMessage(modal, kKXWinMsgNotify, kKXWinNotifyBtnClick,
                                    mPresetAnswer != 0 ? kPresetOKButtonID : kFrameCloseButtonID, 0);
            return;
        } else {
            mOtherDialogs++;
        }
        mMgr->PostOSMessage(kKXWinMsgModalDone, reinterpret_cast<uintptr_t>(modal), result);
    }
    // Delivers a command through the message server, as the screens send it.
    void Command(uint32_t type)
    {
        ASSERT_TRUE(QueueCommand(type));
        KXGetMessageServer()->ProcessMessages(0);
        mAnswered = nullptr;
    }
    // Shows a model of preset 2, marked modified or not.
    cBlockModel* ShowModel(bool modified)
    {
        EXPECT_TRUE(mWindow->NewModelFromPreset(2));
        cBlockModel* model = mComponent->GetCurrentModel();
        EXPECT_NE(model, nullptr);
        if (model != nullptr && modified)
            Edit(model);
        TakeQueued();
        return model;
    }
    // One cube on the base layer: the model is modified.
    static void Edit(cBlockModel* model)
    {
        BlockRecord cube;
        cube.SetKind(BlockRecord::kKindCube);
        cube.SetLevel(1);
        EXPECT_TRUE(model->PlaceBlock({3, 3, 1}, cube));
        EXPECT_TRUE(model->IsModified());
    }
    // Every message delivered since the last call (the window's own
    // handling included).
    std::vector<cKXMessage> TakeQueued()
    {
        KXGetMessageServer()->ProcessMessages(0);
        return std::exchange(mRecorder.mMessages, {});
    }
    void Record(std::initializer_list<uint32_t> types)
    {
        for (uint32_t type : types)
            KXGetMessageServer()->AddTarget(&mRecorder, type);
    }

    struct cRecorder : cKXMessageTarget {
        bool QueryInterface(KXIID, void**) override { return false; }
        uint32_t AddRef() override { return 1; }
        uint32_t Release() override { return 1; }
        bool DoMessage(const cKXMessage& message) override
        {
            mMessages.push_back(message);
            return true;
        }
        std::vector<cKXMessage> mMessages;
    };

    cConversionComponent* mComponent = nullptr;
    cConstructMainWindow* mWindow = nullptr;  // held by the component and the root
    cRecorder mRecorder;
    cKXWin* mAnswered = nullptr;
    std::vector<int32_t> mAnswers;
    std::vector<std::string> mBoxes;
    uint32_t mPresetAnswer = 0;
    uint32_t mPresetShown = 0;
    int mOtherDialogs = 0;
    bool mMainVisibleUnderDialog = true;
    bool mDestroyUnderDialog = false;
    std::vector<std::pair<uint32_t, uint32_t>> mQuits;
};

TEST_F(MainWindowTest, InitBuildsTheStartAndHiddenEditorWindowsAndTheLinkedView)
{
    EXPECT_EQ(*mWindow->GetAreaRect(), (cKXRect{0, 0, 800, 600}));
    EXPECT_EQ(mWindow->GetMode(), kConstructModeStart);
    cKXWin* start = mWindow->GetStartWindow();
    cKXWin* editor = mWindow->GetEditorWindow();
    ASSERT_NE(start, nullptr);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(start->GetParent(), mWindow);
    EXPECT_EQ(start->GetID(), kStartWindowID);
    EXPECT_TRUE(start->IsVisible());
    EXPECT_EQ(editor->GetParent(), mWindow);
    EXPECT_FALSE(editor->IsVisible());
    EXPECT_EQ(*editor->GetAreaRect(), (cKXRect{0, 0, 800, 600}));

    // The tab panel along the right edge, the view left of it, linked.
    cKXWin* panel = nullptr;
    ASSERT_TRUE(FindTabPanelWindow(editor, &panel));
    EXPECT_EQ(*panel->GetAreaRect(), (cKXRect{598, 0, 800, 600}));
    cConstructView* view = mWindow->GetView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetParent(), editor);
    EXPECT_EQ(*view->GetAreaRect(), (cKXRect{0, 0, 598, 600}));
    EXPECT_EQ(panel->GetOwner(), view);
    EXPECT_EQ(mMgr->GetFocus(), view);
    panel->Release();

    // The component's view and main window are these.
    EXPECT_EQ(mComponent->GetConstructView(), view);
    EXPECT_EQ(mComponent->GetMainWindow(), mWindow);

    const std::vector<uint32_t> types{0x63CC698E, 0x63CC698F, 0x63CC6990, 0x63CC6991, 0x63CC6992, 0x63CC6993,
                                      0x63CC6994, 0x63CC6995, 0x63CC6996, 0x63CC6998, 0x63CC6999, 0x63CC699A,
                                      0x63CC699B, 0x63CC699C, 0x63CC6997, 0x63CC699D, 0x63CC699E, 0x5A4FC3D5};
    EXPECT_EQ(mWindow->GetMessageTypes(), types);
    // A second Init changes nothing.
    EXPECT_TRUE(mWindow->Init());
    EXPECT_EQ(mWindow->GetStartWindow(), start);
}

TEST_F(MainWindowTest, ScreenCommandsSwitchTheModeAndTheShownWindow)
{
    struct Case {
        uint32_t command;
        uint32_t mode;
        bool startShown, editorShown;
    };
    const Case cases[] = {
        {kMsgConstructShowEditor, kConstructModeEditor, false, true},
        {kMsgConstructShowStart, kConstructModeStart, true, true},
        {kMsgConstructShowEditor2, kConstructModeEditor, false, true},
        {kMsgConstructShowStart2, kConstructModeStart, true, true},
    };
    for (const Case& c : cases) {
        Command(c.command);
        EXPECT_EQ(mWindow->GetMode(), c.mode) << std::hex << c.command;
        EXPECT_EQ(mWindow->GetStartWindow()->IsVisible(), c.startShown);
        EXPECT_EQ(mWindow->GetEditorWindow()->IsVisible(), c.editorShown);
    }
    // The start window comes back on top of the editor window.
    EXPECT_EQ(mWindow->GetChildren().front(), mWindow->GetStartWindow());
    // Registered types without an action are not taken.
    for (uint32_t type : {0x63CC6990u, 0x63CC6993u, 0x63CC6997u, 0x63CC6998u, 0x63CC6999u, 0x63CC699Bu, 0x63CC699Cu})
        EXPECT_FALSE(mWindow->DoMessage({type, 0, 0, 0})) << std::hex << type;
    EXPECT_EQ(mWindow->GetMode(), kConstructModeStart);
}

TEST_F(MainWindowTest, NewFromPresetMakesTheChosenModelAndRemembersThePreset)
{
    Record({kMsgConstructRelay, kSelectTab});
    struct Case {
        uint32_t answer;  // 0: cancel
        uint32_t shown;   // the preset the dialog shows selected
        uint32_t side, height;
    };
    const Case cases[] = {
        {kDefaultSizePreset, kDefaultSizePreset, 16, 64},
        {0x75C408CD, kDefaultSizePreset, 40, 80},
        {0x75C408C9, 0x75C408CD, 8, 28},
    };
    for (const Case& c : cases) {
        mPresetAnswer = c.answer;
        Command(kMsgConstructNewFromPreset);
        EXPECT_EQ(mPresetShown, c.shown);
        EXPECT_EQ(GetCurrentSizePreset(), c.answer);
        cBlockModel* model = mComponent->GetCurrentModel();
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->GetGridSide(), c.side);
        EXPECT_EQ(model->GetHeightLimit(), c.height);
        EXPECT_FALSE(model->IsModified());
        EXPECT_EQ(mWindow->GetMode(), kConstructModeEditor);
        EXPECT_EQ(mMgr->GetFocus(), mWindow->GetView());
        // The edit mode reset, then the first tab; the tab panel relays
        // what that tab selects after them.
        const std::vector<cKXMessage> expected{{kMsgConstructRelay, kKXWinMsgNotify, kMsgConstructMode, 0},
                                               {kSelectTab, 0, 0, 0}};
        std::vector<cKXMessage> queued = TakeQueued();
        ASSERT_GE(queued.size(), 2u);
        queued.resize(2);
        EXPECT_EQ(queued, expected);
    }
    // An unmodified model is replaced without a question.
    EXPECT_TRUE(mBoxes.empty());

    // Cancel changes nothing: preset, model and mode stay.
    cBlockModel* before = mComponent->GetCurrentModel();
    Command(kMsgConstructShowStart);
    mPresetAnswer = 0;
    Command(kMsgConstructNewFromPreset);
    EXPECT_EQ(mPresetShown, 0x75C408C9u);
    EXPECT_EQ(GetCurrentSizePreset(), 0x75C408C9u);
    EXPECT_EQ(mComponent->GetCurrentModel(), before);
    EXPECT_EQ(mWindow->GetMode(), kConstructModeStart);
    EXPECT_TRUE(TakeQueued().empty());
}

TEST_F(MainWindowTest, AChoiceOutsideTheFivePresetsMakesTheFirstAndKeepsTheCurrent)
{
    SetCurrentSizePreset(0x75C408CB);
    mPresetAnswer = 0x75C408CE;
    Command(kMsgConstructNewFromPreset);
    EXPECT_EQ(mPresetShown, 0x75C408CBu);
    EXPECT_EQ(GetCurrentSizePreset(), 0x75C408CBu);
    cBlockModel* model = mComponent->GetCurrentModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetGridSide(), 8u);
    EXPECT_EQ(model->GetHeightLimit(), 28u);
    EXPECT_EQ(mWindow->GetMode(), kConstructModeEditor);
}

TEST_F(MainWindowTest, NewModelFromPresetTakesOnlyTheFiveNumbers)
{
    Record({kMsgConstructRelay});
    for (uint32_t number : {0u, 6u}) {
        EXPECT_FALSE(mWindow->NewModelFromPreset(number));
        EXPECT_EQ(mComponent->GetCurrentModel(), nullptr);
    }
    EXPECT_TRUE(TakeQueued().empty());
    EXPECT_TRUE(mWindow->NewModelFromPreset(4));
    ASSERT_NE(mComponent->GetCurrentModel(), nullptr);
    EXPECT_EQ(mComponent->GetCurrentModel()->GetGridSide(), 32u);
    EXPECT_EQ(mComponent->GetCurrentModel()->GetHeightLimit(), 144u);
    EXPECT_EQ(TakeQueued().size(), 1u);
}

TEST_F(MainWindowTest, ConfirmSaveChangesAsksOnlyForAModifiedModel)
{
    // No model, then an unmodified one: no question.
    EXPECT_TRUE(mWindow->ConfirmSaveChanges());
    ShowModel(false);
    EXPECT_TRUE(mWindow->ConfirmSaveChanges());
    EXPECT_TRUE(mBoxes.empty());

    cBlockModel* model = ShowModel(true);
    ASSERT_NE(model, nullptr);
    struct Case {
        int32_t answer;
        bool goOn;
    };
    // Yes without a current path opens the chooser, which the script ends
    // without a save: the building is kept.
    const Case cases[] = {{kKXMsgBoxNo, true}, {kKXMsgBoxCancel, false}, {kKXMsgBoxYes, false}, {-1, false}};
    for (const Case& c : cases) {
        mBoxes.clear();
        mAnswers = {c.answer};
        mAnswered = nullptr;
        EXPECT_EQ(mWindow->ConfirmSaveChanges(), c.goOn) << std::hex << c.answer;
        EXPECT_EQ(mBoxes, (std::vector<std::string>{"Save the changes?|Construct"}));
        EXPECT_TRUE(model->IsModified());
    }
}

TEST_F(MainWindowTest, YesSavesToTheCurrentPath)
{
    cTestTempFolder folder;
    cBlockModel* model = ShowModel(false);
    ASSERT_NE(model, nullptr);
    const std::string path = folder.Windows("first.bld");
    ASSERT_TRUE(mComponent->SaveBuilding(model, path.c_str()));
    cBlockModel* loaded = nullptr;
    ASSERT_TRUE(mComponent->LoadBuilding(path.c_str(), &loaded));
    ASSERT_TRUE(mComponent->ShowModel(loaded, false));
    loaded->Release();
    // The loaded model, edited.
    Edit(mComponent->GetCurrentModel());
    const uint32_t blocks = mComponent->GetCurrentModel()->GetBlockCount();
    cWQString current;
    ASSERT_TRUE(mComponent->GetCurrentPath(current));
    mAnswers = {kKXMsgBoxYes};
    EXPECT_TRUE(mWindow->ConfirmSaveChanges());
    cBlockModel* again = nullptr;
    ASSERT_TRUE(mComponent->LoadBuilding(path.c_str(), &again));
    EXPECT_EQ(again->GetBlockCount(), blocks);
    EXPECT_EQ(mBoxes.size(), 1u);
    again->Release();
}

TEST_F(MainWindowTest, ACancelledQuestionKeepsModelModeAndPreset)
{
    cBlockModel* model = ShowModel(true);
    Command(kMsgConstructShowEditor);
    mPresetAnswer = 0x75C408CB;
    mAnswers = {kKXMsgBoxCancel};
    Command(kMsgConstructNewFromPreset);
    EXPECT_EQ(mBoxes.size(), 1u);
    EXPECT_EQ(mPresetShown, 0u);  // no preset dialog
    EXPECT_EQ(mComponent->GetCurrentModel(), model);
    EXPECT_EQ(GetCurrentSizePreset(), kDefaultSizePreset);
    EXPECT_EQ(mWindow->GetMode(), kConstructModeEditor);

    // No drops the changes: the chosen model replaces it.
    mAnswers = {kKXMsgBoxNo};
    Command(kMsgConstructNewFromPreset);
    EXPECT_EQ(mBoxes.size(), 2u);
    EXPECT_EQ(GetCurrentSizePreset(), 0x75C408CBu);
    ASSERT_NE(mComponent->GetCurrentModel(), nullptr);
    EXPECT_EQ(mComponent->GetCurrentModel()->GetGridSide(), 24u);
}

TEST_F(MainWindowTest, CloseAsksOnlyInTheEditor)
{
    ShowModel(true);
    // On the start screen the quit request goes out without a question.
    Command(kMsgConstructClose);
    EXPECT_TRUE(mBoxes.empty());
    EXPECT_EQ(mQuits, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 0}}));

    Command(kMsgConstructShowEditor);
    mAnswers = {kKXMsgBoxCancel};
    Command(kMsgConstructClose);
    EXPECT_EQ(mBoxes.size(), 1u);
    EXPECT_EQ(mQuits.size(), 1u);
    mAnswers = {kKXMsgBoxNo};
    Command(kMsgConstructClose);
    EXPECT_EQ(mQuits.size(), 2u);
}

TEST_F(MainWindowTest, ResumeShowsTheEditorOrAsksForANewBuilding)
{
    Record({kMsgConstructNewFromPreset});
    mPresetAnswer = 0;
    Command(kMsgConstructResume);
    // Without a model it asks for a new building (cancelled here).
    EXPECT_EQ(TakeQueued().size(), 1u);
    EXPECT_EQ(mWindow->GetMode(), kConstructModeStart);
    ShowModel(false);
    Command(kMsgConstructResume);
    EXPECT_TRUE(TakeQueued().empty());
    EXPECT_EQ(mWindow->GetMode(), kConstructModeEditor);
}

TEST_F(MainWindowTest, KeysQueueCloseShowTheVersionOrPassOn)
{
    Record({kMsgConstructClose});
    struct Case {
        uint32_t key, modifiers;
        bool handled;
        std::vector<std::string> boxes;
        size_t closes;
    };
    const Case cases[] = {
        {0x56, kKXWinModControl, true, {"2.0.028|Version"}, 0},
        {0x76, kKXWinModControl | kKXWinModShift, true, {"2.0.028|Version"}, 0},
        {0x56, 0, true, {}, 0},
        {0x76, kKXWinModAlt, true, {}, 0},
        {0x78, 0, true, {}, 0},
        {0x41, kKXWinModControl, false, {}, 0},
        {0x1B, 0, true, {}, 1},
    };
    mMgr->SetFocus(mWindow);
    for (const Case& c : cases) {
        mBoxes.clear();
        mAnswers = {kKXMsgBoxOK};
        mAnswered = nullptr;
        EXPECT_EQ(mWindow->DoMessage({kKXWinMsgKeyUp, c.key, c.modifiers, 0}), c.handled) << std::hex << c.key;
        EXPECT_EQ(mBoxes, c.boxes) << std::hex << c.key;
        // The close is queued, not carried out here: nothing is asked.
        mRecorder.mMessages.clear();
        std::vector<cKXMessage> queued = TakeQueued();
        EXPECT_EQ(queued.size(), c.closes) << std::hex << c.key;
    }
    EXPECT_EQ(mQuits.size(), 1u);
}

// A window manager that keeps its third reserved option.
class cOptionWinMgr : public cKXWinMgr {
public:
    bool ReservedGet56() override { return mOption; }
    void ReservedSet57(uintptr_t on) override { mOption = on != 0, ++mSets; }
    bool mOption = false;
    int mSets = 0;
};

class MainWindowOptionTest : public MainWindowTest {
protected:
    cKXWinMgr* MakeWinMgr() override { return mOptionMgr = new cOptionWinMgr(); }
    cOptionWinMgr* mOptionMgr = nullptr;
};

TEST_F(MainWindowOptionTest, F9TurnsTheWindowManagersOptionOverAndOver)
{
    for (bool expected : {true, false, true}) {
        EXPECT_TRUE(mWindow->DoMessage({kKXWinMsgKeyUp, 0x78, 0, 0}));
        EXPECT_EQ(mOptionMgr->mOption, expected);
    }
    EXPECT_EQ(mOptionMgr->mSets, 3);
    // With modifiers too; other keys leave it.
    EXPECT_TRUE(mWindow->DoMessage({kKXWinMsgKeyUp, 0x78, kKXWinModControl, 0}));
    EXPECT_FALSE(mOptionMgr->mOption);
    EXPECT_FALSE(mWindow->DoMessage({kKXWinMsgKeyUp, 0x77, 0, 0}));
    EXPECT_EQ(mOptionMgr->mSets, 4);
}

TEST_F(MainWindowTest, AViewTheComponentMadeFirstIsNeitherSizedNorAdded)
{
    cConversionComponent* other = new cConversionComponent();
    other->AddRef();
    cConstructView* view = other->GetConstructView();
    ASSERT_NE(view, nullptr);
    const cKXRect area = *view->GetAreaRect();
    auto* window = dynamic_cast<cConstructMainWindow*>(other->GetMainWindow());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Root()->AddChild(window));
    EXPECT_EQ(window->GetView(), view);
    EXPECT_EQ(view->GetParent(), nullptr);
    EXPECT_EQ(*view->GetAreaRect(), area);
    // Still linked to the tab panel.
    cKXWin* panel = nullptr;
    ASSERT_TRUE(FindTabPanelWindow(window->GetEditorWindow(), &panel));
    EXPECT_EQ(panel->GetOwner(), view);
    panel->Release();
    Root()->DestroyChild(window);
    other->Release();
}

TEST_F(MainWindowTest, WithoutTheChooserOpenShowsTheEditorAndSaveAsFails)
{
    // Without the program's classes no chooser dialog can be made.
    GetAppCOMDirector()->RemoveDirectorTree(GetConverterCOMDirector());
    Command(kMsgConstructOpen);
    const bool savedAs = mWindow->DoMessage({kMsgConstructSaveAs, 0, 0, 0});
    GetAppCOMDirector()->AddDirector(GetConverterCOMDirector());
    EXPECT_EQ(mWindow->GetMode(), kConstructModeEditor);
    EXPECT_EQ(mMgr->GetFocus(), mWindow->GetView());
    EXPECT_FALSE(savedAs);
    EXPECT_EQ(mOtherDialogs, 0);
    EXPECT_TRUE(mBoxes.empty());
}

TEST_F(MainWindowTest, TheHostMessageHookRunsTheInputMethodFilter)
{
    EXPECT_FALSE(mWindow->DoMessage({kKXMsgOSMessage, 0, 0, 0}));
    // A key message is not the input method's: result 0.
    cKXOSMessage record{0, 0x100, 0x41, 0, 0x55};
    EXPECT_TRUE(mWindow->DoMessage({kKXMsgOSMessage, reinterpret_cast<uintptr_t>(&record), 0, 0}));
    EXPECT_EQ(record.result, 0);
}

TEST_F(MainWindowTest, TheCentredScreenRunsWithTheMainWindowHidden)
{
    Command(kMsgConstructShowCenteredScreen);
    EXPECT_EQ(mOtherDialogs, 1);
    EXPECT_FALSE(mMainVisibleUnderDialog);
    EXPECT_TRUE(mWindow->IsVisible());
    EXPECT_EQ(mMgr->GetFocus(), mWindow->GetView());
    EXPECT_EQ(mMgr->GetModalWindow(), nullptr);
}

TEST_F(MainWindowTest, DestroyedUnderItsDialogTheCommandEndsSafely)
{
    // Each command runs a dialog modally; a handler inside the loop destroys
    // the main window. Released by all, the command after the loop reaches
    // no freed memory (the sanitizers see it); still held by someone, the
    // window is left as its Shutdown left it: hidden, in its mode.
    struct Case {
        uint32_t command;
        bool editorWithChanges;  // in the editor with a modified model: the question first
    };
    const Case cases[] = {{kMsgConstructShowCenteredScreen, false}, {kMsgConstructOpen, false},
                          {kMsgConstructSaveAs, false},             {kMsgConstructNewFromPreset, false},
                          {kMsgConstructNewFromPreset, true},       {kMsgConstructOpen, true},
                          {kMsgConstructClose, true}};
    for (bool held : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << std::hex << c.command << (c.editorWithChanges ? " modified" : "")
                                            << (held ? " held" : ""));
            if (mWindow == nullptr) {
                mComponent->Release();
                mComponent = new cConversionComponent();
                mComponent->AddRef();
                mWindow = dynamic_cast<cConstructMainWindow*>(mComponent->GetMainWindow());
                ASSERT_NE(mWindow, nullptr);
                ASSERT_TRUE(Root()->AddChild(mWindow));
            }
            if (c.editorWithChanges) {
                ShowModel(true);
                Command(kMsgConstructShowEditor);
                mAnswers = {kKXMsgBoxNo};
            }
            const cKXCounted<cConstructMainWindow> keep(held ? mWindow : nullptr);
            const uint32_t mode = mWindow->GetMode();
            mPresetAnswer = kDefaultSizePreset;
            mDestroyUnderDialog = true;
            Command(c.command);
            EXPECT_EQ(mWindow, nullptr);
            EXPECT_EQ(mMgr->GetModalWindow(), nullptr);
            if (keep) {
                EXPECT_FALSE(keep->IsCreated());
                EXPECT_FALSE(keep->IsVisible());
                EXPECT_EQ(keep->GetMode(), mode);
            }
        }
    }
    mQuits.clear();
}

TEST_F(MainWindowTest, EachPaintMovesTheFrameTimerOn)
{
    const uint32_t before = gFrameTimer.frameCount;
    EXPECT_TRUE(mWindow->Draw());
    EXPECT_TRUE(mWindow->Draw());
    EXPECT_EQ(gFrameTimer.frameCount, before + 2);
}

TEST_F(MainWindowTest, LargerScreensFrameTheStartWindowInBlack)
{
    // A 1024 x 768 screen: the window draws into a buffer of its own.
    ASSERT_TRUE(mWindow->SetArea(0, 0, 1024, 768));
    ASSERT_TRUE(mWindow->SetBuffered(true));
    cKXBuffer* buffer = mWindow->GetDrawBuffer();
    ASSERT_NE(buffer, nullptr);
    const uint32_t white = buffer->RGBToPixel(255, 255, 255);
    auto paint = [&] {
        ASSERT_TRUE(buffer->Lock(kKXLockColorFill));
        buffer->FillRectLTRB(white, 0, 0, 1024, 768, nullptr);
        buffer->Unlock(kKXLockColorFill);
        EXPECT_TRUE(mWindow->Draw());
    };
    auto pixel = [&](int32_t x, int32_t y) {
        EXPECT_TRUE(buffer->Lock(kKXLockPixels));
        const uint32_t p = buffer->GetPixel(x, y);
        buffer->Unlock(kKXLockPixels);
        return p;
    };
    paint();
    struct Case {
        int32_t x, y;
        bool black;
    };
    // Bands 112 wide left and right, 84 high top and bottom.
    const Case cases[] = {{0, 0, true},      {111, 384, true},  {112, 384, false}, {500, 83, true},
                          {500, 84, false},  {912, 384, true},  {911, 384, false}, {500, 684, true},
                          {500, 683, false}, {1023, 767, true}, {512, 384, false}};
    for (const Case& c : cases)
        EXPECT_EQ(pixel(c.x, c.y) == 0, c.black) << c.x << "," << c.y;
    // A screen lower than 600: the side bands are cut at the window's top
    // and bottom, there is no top or bottom band.
    ASSERT_TRUE(mWindow->SetArea(0, 0, 1024, 500));
    buffer = mWindow->GetDrawBuffer();
    ASSERT_NE(buffer, nullptr);
    paint();
    for (const Case& c : {Case{0, 0, true}, Case{1023, 0, true}, Case{500, 0, false}, Case{500, 499, false},
                          Case{1023, 499, true}})
        EXPECT_EQ(pixel(c.x, c.y) == 0, c.black) << c.x << "," << c.y;
    // In the editor nothing is filled.
    mWindow->ShowEditor();
    paint();
    EXPECT_EQ(pixel(0, 0), white);
}

TEST_F(MainWindowTest, AnEightHundredWideScreenIsNotFramed)
{
    mWindow->GetStartWindow()->Hide();
    Paint(Native(255, 255, 255));
    EXPECT_EQ(Pixel(0, 0), Native(255, 255, 255));
    EXPECT_EQ(Pixel(799, 599), Native(255, 255, 255));
}

TEST_F(MainWindowTest, ShutdownUnregistersAndReleasesTheTree)
{
    cKXWin* start = mWindow->GetStartWindow();
    start->AddRef();
    ASSERT_TRUE(mWindow->Shutdown());
    EXPECT_FALSE(mWindow->IsCreated());
    EXPECT_EQ(mWindow->GetView(), nullptr);
    EXPECT_EQ(mWindow->GetStartWindow(), nullptr);
    EXPECT_EQ(mWindow->GetEditorWindow(), nullptr);
    EXPECT_FALSE(start->IsCreated());
    start->Release();
    Command(kMsgConstructShowEditor);
    EXPECT_EQ(mWindow->GetMode(), kConstructModeStart);
    EXPECT_TRUE(mWindow->Shutdown());
}

TEST_F(MainWindowTest, AWindowLeftInTheTreeForgetsAComponentThatShutsDown)
{
    ShowModel(true);
    ASSERT_TRUE(mComponent->Shutdown());
    EXPECT_EQ(mWindow->mOwner, nullptr);
    // No component: nothing to ask about, no model to make.
    EXPECT_TRUE(mWindow->ConfirmSaveChanges());
    EXPECT_FALSE(mWindow->NewModelFromPreset(2));
    EXPECT_TRUE(mBoxes.empty());
}

}  // namespace
