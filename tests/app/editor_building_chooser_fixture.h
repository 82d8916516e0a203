#pragma once
// The building file chooser on the memory display: the editor's screen
// fixture with the chooser's strings and OK picture, the sample buildings
// in <folder>/Buildings, a game folder <folder>/Game that is also the
// directory manager's module and data folder, a conversion component of the
// test's, and message boxes answered by a scripted command that records
// each box.

#include <gtest/gtest.h>

#include <cctype>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/converter_dir_manager.h"
#include "app/editor/building_chooser.h"
#include "app/editor/construct_messages.h"
#include "app/game_folder.h"
#include "building/model/block_model.h"
#include "building/conversion/conversion_component.h"
#include "tests/app/editor_screen_fixture.h"
#include "tests/app/scripted_msg_box_command.h"
#include "tests/support/temp_folder.h"
#include "tools/sample/buildings.h"
#include "windows/controls/win_list_box.h"
#include "windows/controls/win_msg_box.h"
#include "windows/controls/win_text_field.h"

namespace travonel_test {

// The boxes shown and the answers still to give (OK once they run out).
struct cBoxScript {
    std::vector<cShownBox> shown;
    std::deque<int32_t> answers;
};
inline cBoxScript gChooserBoxes;

// Answers the window manager's message boxes from gChooserBoxes.
class cScriptedBoxCommand final : public cScriptedMsgBoxCommandBase {
protected:
    bool Answer(const cShownBox& box, size_t, uint32_t* result) override
    {
        gChooserBoxes.shown.push_back(box);
        int32_t answer = kKXMsgBoxOK;
        if (!gChooserBoxes.answers.empty()) {
            answer = gChooserBoxes.answers.front();
            gChooserBoxes.answers.pop_front();
        }
        *result = static_cast<uint32_t>(answer);
        return true;
    }
};

class cBuildingChooserTest : public cEditorScreenTest {
protected:
    static constexpr uint32_t kBoxCommandClass = 0x7E57C401;
    static constexpr uint32_t kCategoryA = 0x208;
    static constexpr uint32_t kCategoryB = 0x20A;
    static constexpr uint32_t kCategoryLast = 0x217;

    void SetUp() override
    {
        cEditorScreenTest::SetUp();
        ASSERT_TRUE(mFolder.Ok());
        KXGetWinStyle()->SetFont(0x11, mFont);
        PutSolidImage(0x82B9B75B, 0xA2DEFD9A, 30, 20, 0x07E0);
        PutString(kEditorStringGroup, 0x2BC, "Chooser");
        PutString(kEditorStringGroup, 0x2BD, "Replace the file?");
        PutString(kEditorStringGroup, 0x2CB, "The file cannot be written.");
        PutString(kEditorStringGroup, 0x2CC, "Bad name: %s");
        PutString(kEditorStringGroup, 0x2CE, "No folder for %s");
        PutString(kEditorStringGroup, 0x1CC, "Look in:");
        PutString(kEditorStringGroup, 0x1CD, "File name:");
        for (uint32_t id : {kCategoryA, kCategoryB, kCategoryLast})
            PutString(kEditorStringGroup, id, "Category " + std::to_string(id));

        static const bool registered = [] {
            GetAppCOMDirector()->AddClass(KXCLSID{kBoxCommandClass},
                                          [] { return static_cast<cKXInterface*>(new cScriptedBoxCommand()); }, 1);
            return true;
        }();
        (void)registered;
        ASSERT_TRUE(mMgr->SetMessageBoxCommand(kBoxCommandClass, 1, true));
        gChooserBoxes = cBoxScript();

        std::string error;
        ASSERT_TRUE(WriteSampleBuildings(mFolder.Host(), &error)) << error;
        mFolder.MakeFolder("Game");
        mOldGameFolder = GetGameFolder();
        SetGameFolder(cWQString(mFolder.Windows("Game\\")));
        mDirs = new cConverterDirManager();
        mDirs->SetModuleFolder(cWQString(mFolder.Windows("Game\\")));
        mDirs->SetDataFolder(cWQString(mFolder.Windows("Game\\")));
        ASSERT_TRUE(KXGetFrameWork()->AddSystem(mDirs));

        mComponent = new cConversionComponent(mDisplay);
        mComponent->AddRef();
        static_cast<cKXSystem*>(mComponent)->Init();
        for (cWQString* last : {&gLastBuildingFolder, &gLastBuildingSetFolder, &gLastQvsFolder})
            *last = cWQString();
        mChooser = MakeChooser();
    }

    void TearDown() override
    {
        CloseDialog();
        if (mChooser != nullptr) {
            EXPECT_EQ(mChooser->Release(), 0u);
        }
        static_cast<cKXSystem*>(mComponent)->Shutdown();
        mComponent->Release();
        SetGameFolder(mOldGameFolder);
        cEditorScreenTest::TearDown();
    }

    cBuildingFileChooser* MakeChooser()
    {
        auto* chooser = new cBuildingFileChooser();
        chooser->AddRef();
        chooser->SetConversionComponent(mComponent);
        return chooser;
    }

    // The dialog of a kind, built as its caller builds it and shown without
    // a modal loop.
    cKXWin* OpenDialog(uint32_t kind)
    {
        CloseDialog();
        EXPECT_TRUE(mChooser->CreateDialogWindow(&mWindow));
        EXPECT_TRUE(mChooser->DoMessage(mWindow, kMsgHandlerDialogBuild, kind, 0, 0));
        EXPECT_TRUE(Root()->AddChild(mWindow));
        return mWindow;
    }
    void CloseDialog()
    {
        if (mWindow == nullptr)
            return;
        mWindow->Shutdown();
        Root()->DestroyChild(mWindow);
        mWindow->Release();
        mWindow = nullptr;
    }

    // Runs a dialog of the kind modally; each step runs on its own tick
    // while the dialog is the modal window. Answers RunModal's result.
    int32_t RunDialog(uint32_t kind, std::vector<std::function<void(cKXWin*)>> steps)
    {
        cKXWin* window = nullptr;
        EXPECT_TRUE(mChooser->CreateDialogWindow(&window));
        EXPECT_TRUE(mChooser->DoMessage(window, kMsgHandlerDialogBuild, kind, 0, 0));
        size_t next = 0;
        OnEachTick([&] {
            if (mMgr->GetModalWindow() == window && next < steps.size())
                steps[next++](window);
        });
        const int32_t result = mMgr->RunModal(window);
        OnEachTick(nullptr);
        EXPECT_EQ(next, steps.size());
        window->Shutdown();
        window->Release();
        return result;
    }

    // Types a name into the file-name field (its change runs at once).
    static void TypeName(cKXWin* window, const std::string& name)
    {
        void* p = nullptr;
        ASSERT_TRUE(window->QueryChild(kChooserFileNameFieldID, kKXIIDWinTextField, &p));
        auto* field = static_cast<cKXWinTextFieldInterface*>(p);
        field->SetTextString(cWQString(name));
        field->Release();
    }
    static std::string FieldText(cKXWin* window, uint32_t id)
    {
        void* p = nullptr;
        if (!window->QueryChild(id, kKXIIDWinTextField, &p))
            return "<none>";
        auto* field = static_cast<cKXWinTextFieldInterface*>(p);
        cWQString text;
        field->GetText(text);
        field->Release();
        return text.Std();
    }
    // Selects a list row with notification; false without the list.
    static bool SelectRow(cKXWin* window, int32_t row)
    {
        void* p = nullptr;
        if (!window->QueryChild(kChooserFileListID, kKXIIDWinListBox, &p))
            return false;
        auto* list = static_cast<cKXWinListBoxInterface*>(p);
        list->SetSelection(row, true);
        list->Release();
        return true;
    }
    // The row of the entry with this kind code and name, -1 without one.
    int32_t RowOf(char code, const std::string& name) const
    {
        int32_t row = 0;
        for (const cWQString& entry : mChooser->GetEntries()) {
            if (entry.Std() == std::string(1, code) + " " + name)
                return row;
            ++row;
        }
        return -1;
    }
    static bool OKEnabled(cKXWin* window)
    {
        cKXWin* ok = window->FindChild(kChooserOKButtonID);
        return ok != nullptr && ok->IsFlagSet(kKXWinFlagEnabled);
    }
    static bool Click(cKXWin* window, uint32_t id)
    {
        return window->SendWindowMessage(window, kKXWinMsgNotify, kKXWinNotifyBtnClick, id, 0);
    }

    // A sample building made the construct view's current model.
    cBlockModel* ShowSample(const std::string& file = "plain_class2.bld")
    {
        cBlockModel* model = nullptr;
        EXPECT_TRUE(mComponent->LoadBuilding(Buildings(file).c_str(), &model));
        if (model == nullptr)
            return nullptr;
        mComponent->ShowModel(model, true);
        model->Release();
        return mComponent->GetCurrentModel();
    }

    // Paths as the chooser shows them: its listing names the drive by its
    // item, in lower case.
    std::string Listed(const std::string& windowsPath) const
    {
        std::string path = windowsPath;
        if (!path.empty())
            path[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(path[0])));
        return path;
    }
    std::string Buildings(const std::string& relative = "") const
    {
        return Listed(mFolder.Windows("Buildings\\" + relative));
    }
    std::string Game() const { return Listed(mFolder.Windows("Game\\")); }

    cTestTempFolder mFolder;
    cConverterDirManager* mDirs = nullptr;  // held by the framework
    cConversionComponent* mComponent = nullptr;
    cBuildingFileChooser* mChooser = nullptr;
    cKXWin* mWindow = nullptr;
    cWQString mOldGameFolder;
};

}  // namespace travonel_test
