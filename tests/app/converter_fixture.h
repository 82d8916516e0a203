#pragma once
// The converter dialog on the headless program, in two lifetimes over one
// set of parts:
// - cConverterBuildTest starts the whole program for each test on a game
//   folder of the test's and builds the dialog from the application's own
//   controller; the window manager's message boxes are real windows, which
//   AnswerBoxes answers with Escape.
// - cConverterDialogTest starts the program once per test program (the
//   converter core is made once per process) on the sample installation,
//   with a controller of its own per test and the window manager's boxes
//   passed to the platform's message-box script by a message-box command.
// Both put the sample buildings in the game's sibling Buildings folder, a
// segment of game strings the test fills and a drawn font of fixed advance
// in the style fonts the dialog asks for.

#include <gtest/gtest.h>

#include <functional>

#include <cctype>
#include <deque>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/converter_app.h"
#include "app/converter_controller.h"
#include "app/converter_director.h"
#include "app/game_folder.h"
#include "building/conversion/converter_core.h"
#include "foundation/files/byte_order.h"
#include "foundation/com/com_director.h"
#include "foundation/com/framework.h"
#include "foundation/com/service_accessors.h"
#include "foundation/text/variant.h"
#include "graphics/text/font_manager.h"
#include "graphics/text/scalable_font.h"
#include "platform/host/message_box.h"
#include "platform/host/message_queue.h"
#include "resources/resource_accessors.h"
#include "resources/resource_manager.h"
#include "resources/kinds/string_resource.h"
#include "tests/app/program_fixture.h"
#include "tests/app/scripted_msg_box_command.h"
#include "tests/resources/resource_support.h"
#include "tests/support/scoped_env.h"
#include "tests/support/synthetic_glyphs.h"
#include "tests/support/temp_folder.h"
#include "tools/sample/buildings.h"
#include "tools/sample/part_library.h"
#include "windows/core/cursor_mgr.h"
#include "windows/core/text_fit.h"
#include "windows/core/win.h"
#include "windows/controls/win_combo_box.h"
#include "windows/controls/win_list_box.h"
#include "windows/core/win_mgr.h"
#include "windows/controls/win_msg_box.h"
#include "windows/core/win_style.h"
#include "windows/controls/win_text_field.h"

namespace travonel_test {

// The game strings and the drawn font the dialog reads, on a started
// framework.
struct cConverterLook {
    static constexpr int32_t kAdvance = 6;  // every character of the font

    cConverterLook() { face.SetAllWidths(kAdvance); }

    // A string segment of the resource manager's (which holds it).
    void AddStrings()
    {
        strings = new cTestSegment;
        GetResourceManager()->AddSegment(strings);
    }
    void PutString(uint32_t group, uint32_t instance, const std::string& text)
    {
        std::vector<uint8_t> bytes(4);
        KXStoreLE32(bytes.data(), static_cast<uint32_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        strings->Put({kKXResTypeString, group, instance}, std::move(bytes));
    }
    // The font, drawn in colour, as each of these style fonts.
    testing::AssertionResult MakeFont(uint32_t colour, std::initializer_list<uint32_t> styleIds)
    {
        // Made by the font manager, so that the style gives it back there.
        cKXFontManager* fonts = KXGetFontManager();
        font = fonts != nullptr ? fonts->CreateFont(0, 12, 0, colour) : nullptr;
        if (font == nullptr)
            return testing::AssertionFailure() << "the drawn font did not start";
        for (uint32_t id : styleIds)
            KXGetWinStyle()->SetFont(id, font);
        return testing::AssertionSuccess();
    }
    // The font manager gives the creator's reference back when it shuts
    // down.
    void ReleaseFont() { font = nullptr; }

    cTestSegment* strings = nullptr;  // the resource manager holds it
    cSyntheticFace face;
    cSyntheticGlyphs glyphs{face};
    cKXFont* font = nullptr;
};

// The dialog of a controller, built by joining the root window as the modal
// run does, and the ways a test reads and works its children.
class cConverterDialogAccess {
protected:
    static constexpr int32_t kAdvance = cConverterLook::kAdvance;

    testing::AssertionResult OpenDialog()
    {
        if (!mController->CreateDialogWindow(&mDialog))
            return testing::AssertionFailure() << "the controller made no dialog";
        if (mDialog == nullptr)
            return testing::AssertionFailure() << "the controller answered no window";
        if (!KXGetWinMgr()->GetRootWindow()->AddChild(mDialog))
            return testing::AssertionFailure() << "the root refused the dialog";
        return testing::AssertionSuccess();
    }
    void CloseDialog()
    {
        if (mDialog == nullptr)
            return;
        KXGetWinMgr()->GetRootWindow()->RemoveChild(mDialog);
        mDialog->Shutdown();
        std::exchange(mDialog, nullptr)->Release();
    }

    cKXWin* Child(uint32_t id) { return mDialog != nullptr ? mDialog->FindChild(id) : nullptr; }
    template <class T>
    cKXCounted<T> Child(uint32_t id, KXIID iid)
    {
        void* p = nullptr;
        if (mDialog == nullptr || !mDialog->QueryChild(id, iid, &p))
            return {};
        return cKXCounted<T>::Adopt(static_cast<T*>(p));
    }
    cKXCounted<cKXWinListBoxInterface> List() { return Child<cKXWinListBoxInterface>(kBuildingListID, kKXIIDWinListBox); }
    cKXCounted<cKXWinComboBoxInterface> Combo()
    {
        return Child<cKXWinComboBoxInterface>(kLocationComboID, kKXIIDWinComboBox);
    }
    cKXCounted<cKXWinTextFieldInterface> Field(uint32_t id) { return Child<cKXWinTextFieldInterface>(id, kKXIIDWinTextField); }

    std::vector<std::string> ListItems()
    {
        std::vector<std::string> items;
        cKXCounted<cKXWinListBoxInterface> list = List();
        cWQString text;
        for (int32_t i = 0; list && i < list->GetCount() && list->GetItemText(i, text); ++i)
            items.push_back(text.Std());
        return items;
    }
    std::vector<std::string> ComboItems()
    {
        std::vector<std::string> items;
        cKXCounted<cKXWinComboBoxInterface> combo = Combo();
        cWQString text;
        for (int32_t i = 0; combo && combo->GetItemText(i, text); ++i)
            items.push_back(text.Std());
        return items;
    }
    std::string SelectedItem()
    {
        cKXCounted<cKXWinListBoxInterface> list = List();
        cWQString text;
        if (!list || !list->GetItemText(list->GetSelection(), text))
            return "<none>";
        return text.Std();
    }
    // A field's text; "<none>" without the field.
    std::string FieldText(uint32_t id)
    {
        cKXCounted<cKXWinTextFieldInterface> field = Field(id);
        if (!field)
            return "<none>";
        cWQString text;
        field->GetText(text);
        return text.Std();
    }
    // Types a text into a field as a person would: the field notifies.
    void Type(uint32_t id, const std::string& text)
    {
        cKXCounted<cKXWinTextFieldInterface> field = Field(id);
        ASSERT_TRUE(field);
        field->SetTextString(cWQString(text));
    }
    bool SaveEnabled()
    {
        cKXWin* save = Child(kConverterSaveButtonID);
        return save != nullptr && save->IsFlagSet(kKXWinFlagEnabled);
    }
    // Selects list item i with its notification.
    void Select(int32_t index)
    {
        cKXCounted<cKXWinListBoxInterface> list = List();
        ASSERT_TRUE(list);
        list->SetSelection(index, true);
    }
    int32_t IndexOf(const std::string& item)
    {
        const std::vector<std::string> items = ListItems();
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i] == item)
                return static_cast<int32_t>(i);
        return -1;
    }
    // A Windows path with its drive letter in upper case: the combo box
    // names drives in lower case.
    static std::string UpperDrive(const cWQString& path)
    {
        std::string text = path.Std();
        if (!text.empty())
            text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        return text;
    }
    static std::string Coded(uint8_t code, const std::string& name) { return std::string(1, char(code)) + " " + name; }

    cConverterController* mController = nullptr;
    cKXWin* mDialog = nullptr;
};

// The whole program started for each test.
class cConverterBuildTest : public cConverterProgramTest, protected cConverterDialogAccess {
protected:
    void SetUp() override
    {
        cConverterProgramTest::SetUp();
        MakeGameFolder();
        std::string error;
        ASSERT_TRUE(WriteSampleBuildings(mFolder.Host(""), &error)) << error;
        ASSERT_TRUE(KXFrameWorkInit(cWQCommandLine(""), false));
        mApp = dynamic_cast<cConverterApp*>(KXGetFrameWork()->GetApp()->GetObjectStart());
        ASSERT_NE(mApp, nullptr);
        mController = mApp->GetController();
        ASSERT_NE(mController, nullptr);
        mRoot = KXGetWinMgr()->GetRootWindow();
        ASSERT_NE(mRoot, nullptr);
        // The frame window goes, and with it its start message, which would
        // run the application's own dialog.
        mApp->DestroyFrameWindow();
        plat::ClearMessageQueue();
        mLook.AddStrings();
        // The test's game has no font files.
        ASSERT_TRUE(mLook.MakeFont(mRoot->RGBToNative(255, 255, 255), {0u, 1u, 15u, 17u, 1020u}));
    }

    void TearDown() override
    {
        CloseDialog();
        if (KXGetFrameWork() != nullptr && mApp != nullptr)
            KXFrameWorkShutdown();
        mLook.ReleaseFont();
        cConverterProgramTest::TearDown();
    }

    // A game string the dialog reads.
    void PutString(uint32_t group, uint32_t instance, const std::string& text) { mLook.PutString(group, instance, text); }

    // The dialog as the application makes it.
    cKXWin* Build()
    {
        EXPECT_TRUE(OpenDialog());
        return mDialog;
    }

    // Every message box is answered with Escape (its last button) and
    // counted.
    void AnswerBoxes()
    {
        OnEachTick([this] {
            cKXWinMgr* manager = KXGetWinMgr();
            cKXWin* modal = manager != nullptr ? manager->GetModalWindow() : nullptr;
            if (modal == nullptr || modal == mDialog)
                return;
            if (modal != mLastBox) {
                mLastBox = modal;
                ++mBoxCount;
            }
            manager->SendWindowMessage(modal, kKXWinMsgKeyDown, 0x1B, 0, 0);
        });
    }

    // Program path of a sample building.
    std::string SamplePath(const std::string& file) { return mFolder.Windows("Buildings") + "\\" + file; }

    cConverterLook mLook;
    cConverterApp* mApp = nullptr;
    cKXWin* mRoot = nullptr;
    cKXWin* mLastBox = nullptr;
    int mBoxCount = 0;
};

inline constexpr KXCLSID kScriptedMsgBoxClass{0x7E57B0C5};
inline constexpr uint32_t kGameStrings = 0x63DE4715;

// A message-box command that asks the platform's box, so the test's script
// answers the window manager's boxes as it answers the system's. The style
// it passes on is the whole button word.
class cScriptedMsgBoxCommand final : public cScriptedMsgBoxCommandBase {
public:
    static cKXInterface* Create() { return static_cast<cKXMsgBoxCommand*>(new cScriptedMsgBoxCommand); }

protected:
    bool Answer(const cShownBox& box, size_t parameterCount, uint32_t* result) override
    {
        if (parameterCount != 3)
            return false;
        switch (plat::MessageBox(0, box.text.c_str(), box.caption.c_str(), box.buttons)) {
        case plat::kIdCancel: *result = kKXMsgBoxCancel; break;
        case plat::kIdYes: *result = kKXMsgBoxYes; break;
        case plat::kIdNo: *result = kKXMsgBoxNo; break;
        default: *result = kKXMsgBoxOK; break;
        }
        return true;
    }
};

// The program started once per test program, a dialog per test.
class cConverterDialogTest : public testing::Test, protected cConverterDialogAccess {
protected:
    static void SetUpTestSuite()
    {
        sState = new State;
        State& s = *sState;
        ASSERT_TRUE(s.folder.Ok());
        s.env.Set("TRAVONEL_REGISTRY", s.folder.Host("registry.ini").c_str());
        s.previousScript = PrepareConverterProgram([](const plat::MessageBoxRequest& request) {
            sState->boxes.push_back(request);
            cKXCursorMgr* cursors = KXGetWinMgr()->GetCursorManager();
            sState->cursorDepths.push_back(cursors != nullptr ? cursors->GetStackDepth() : 0);
            if (sState->onBox)
                sState->onBox(request);
            if (sState->answers.empty())
                return plat::kIdOk;
            const int answer = sState->answers.front();
            sState->answers.pop_front();
            return answer;
        });
        GetAppCOMDirector()->AddClass(kScriptedMsgBoxClass, &cScriptedMsgBoxCommand::Create, 1);

        std::string error;
        const std::string game = s.folder.Host("Game");
        ASSERT_TRUE(WriteSampleInstallation(game, &error)) << error;
        // Below the test's folder: its Buildings folder is the game's sibling.
        ASSERT_TRUE(WriteSampleBuildings(s.folder.Host(), &error)) << error;
        s.folder.Write("Game/orbz.ini", "[Directories]\r\n");
        WriteConverterRegistry(s.folder, "InstalledPath = REG_SZ:" + s.folder.Windows("Game") + "\n");
        ASSERT_TRUE(KXFrameWorkInit(cWQCommandLine(""), false));
        ASSERT_EQ(GetGameFolder().Std(), s.folder.Windows("Game\\"));
        GetConverterCore().Init();
        ASSERT_NE(GetConversionComponent(), nullptr);
        ASSERT_TRUE(KXGetWinMgr()->SetMessageBoxCommand(KXValue(kScriptedMsgBoxClass), 0xFFFFFFFF, true));

        if (cKXCursorMgr* cursors = KXGetWinMgr()->GetCursorManager(); cursors->GetCursor(kKXCursorWait) == nullptr) {
            auto* wait = new cKXCursorW95();
            wait->AddRef();
            cursors->AddCursor(wait, kKXCursorWait);
            wait->Release();
        }
        s.look.AddStrings();
        PutGameString(0x2BC, "Bad file name");
        PutGameString(0x2CC, "The name %s holds a character that a file name cannot hold. 100%");
        PutGameString(0x2CE, "The folder of %s does not exist.");

        ASSERT_TRUE(s.look.MakeFont(0xFFFF, {0x11u}));
        auto* ellipsis = new cWQString("...");
        ellipsis->AddRef();
        KXGetWinStyle()->SetObject(kKXWinStyleFitSuffixId, ellipsis);
        ellipsis->Release();
    }

    static void TearDownTestSuite()
    {
        State& s = *sState;
        KXGetWinStyle()->SetFont(0x11, nullptr);
        s.look.ReleaseFont();
        EndConverterProgram(std::move(s.previousScript));
        delete std::exchange(sState, nullptr);
    }

    void SetUp() override
    {
        ASSERT_NE(sState, nullptr);
        sState->boxes.clear();
        sState->cursorDepths.clear();
        sState->answers.clear();
        sState->onBox = nullptr;
        std::filesystem::remove_all(Host("Game/Plugin"));
        mController = new cConverterController;
        mController->AddRef();
        ASSERT_TRUE(OpenDialog());
    }

    void TearDown() override
    {
        CloseDialog();
        if (mController != nullptr)
            mController->Release();
    }

    static void PutGameString(uint32_t instance, const std::string& text)
    {
        sState->look.PutString(kGameStrings, instance, text);
    }

    static std::string Host(const std::string& relative) { return sState->folder.Host(relative); }
    static std::string Windows(const std::string& relative) { return sState->folder.Windows(relative); }
    static std::vector<plat::MessageBoxRequest>& Boxes() { return sState->boxes; }
    static void Answer(std::initializer_list<int> answers) { sState->answers.assign(answers); }

    struct State {
        cTestTempFolder folder;
        cScopedEnv env;
        plat::MessageBoxScript previousScript;
        std::vector<plat::MessageBoxRequest> boxes;
        std::vector<size_t> cursorDepths;  // the cursor stack under each box
        std::deque<int> answers;
        // Runs while each box is up, before it is answered: what another
        // program does meanwhile.
        std::function<void(const plat::MessageBoxRequest&)> onBox;
        cConverterLook look;
    };
    static inline State* sState = nullptr;
};

}  // namespace travonel_test
