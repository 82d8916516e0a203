/*
 * Starts the whole program once for a test suite and gives each test a fresh controller and dialog
 * on top of it. What lasts for the suite sits in one State object behind sState, and SetUp clears
 * its box records and answers between tests. A box raised by the window manager runs
 * cScriptedMsgBoxCommand, which calls the platform's box, whose script records the request and
 * takes the next queued answer. Tests queue answers first, act through the helpers, then compare
 * the recorded boxes, the widget texts and the folder's files.
 */
#pragma once
// The converter dialog on the running program, headless: one framework per
// test program (the converter core is made once per process), a game folder
// with the sample part library, the sample buildings in the game's sibling
// Buildings folder, the game strings the save flow shows, a list font of
// fixed advance, and the window manager's message boxes answered by the
// platform's message-box script through a message-box command.

#include <gtest/gtest.h>

#include <cctype>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/converter_app.h"
#include "app/converter_controller.h"
#include "app/converter_director.h"
#include "app/game_folder.h"
#include "building/converter_core.h"
#include "foundation/byte_order.h"
#include "foundation/com_director.h"
#include "foundation/framework.h"
#include "foundation/service_accessors.h"
#include "foundation/variant.h"
#include "graphics/buffer_w95.h"
#include "graphics/display_system.h"
#include "graphics/graphics_director.h"
#include "graphics/scalable_font.h"
#include "platform/host/keyboard.h"
#include "platform/host/message_box.h"
#include "platform/host/message_queue.h"
#include "platform/host/window.h"
#include "platform/surfaces/surfaces.h"
#include "resources/resource_accessors.h"
#include "resources/resource_manager.h"
#include "resources/resource_module.h"
#include "resources/string_resource.h"
#include "tests/resources/resource_support.h"
#include "tests/support/scoped_env.h"
#include "tests/support/synthetic_glyphs.h"
#include "tests/support/temp_folder.h"
#include "tools/sample_buildings.h"
#include "tools/sample_installation.h"
#include "windows/cursor_mgr.h"
#include "windows/text_fit.h"
#include "windows/win.h"
#include "windows/win_class_factory.h"
#include "windows/win_combo_box.h"
#include "windows/win_list_box.h"
#include "windows/win_mgr.h"
#include "windows/win_msg_box.h"
#include "windows/win_style.h"
#include "windows/win_text_field.h"

namespace travonel_test {

// Registered with the application's director and then named to the window manager as the command
// class for its boxes.
inline constexpr KXCLSID kScriptedMsgBoxClass{0x7E57B0C5};
// The group under which PutGameString files its texts.
inline constexpr uint32_t kGameStrings = 0x63DE4715;

// A message-box command that asks the platform's box, so the test's script
// answers the window manager's boxes as it answers the system's. The style
// it passes on is the whole button word.
class cScriptedMsgBoxCommand : public cKXMsgBoxCommand {
public:
    // The command starts with a count of 0, so the first reference taken is what keeps it alive.
    static cKXInterface* Create() { return static_cast<cKXMsgBoxCommand*>(new cScriptedMsgBoxCommand); }

    bool QueryInterface(KXIID iid, void** out) override
    {
        // An unknown id is refused with the out pointer untouched; a known one costs the caller a
        // Release.
        if (iid != kKXIIDMsgBoxCommand && iid != kKXIIDUnknown)
            return false;
        *out = static_cast<cKXMsgBoxCommand*>(this);
        AddRef();
        return true;
    }
    uint32_t AddRef() override { return ++mRefs; }
    uint32_t Release() override
    {
        if (--mRefs == 0) {
            delete this;
            return 0;
        }
        return mRefs;
    }
    bool AddParameter(cWQVariant* value) override
    {
        // The order of these calls matters, since Execute reads the parameters by position.
        mParameters.emplace_back(value);
        return true;
    }
    // Gives 0 until Execute has stored an answer.
    bool GetResult(cWQVariant* out) override { return out->SetValue(mResult); }
    bool Execute() override
    {
        // Exactly three parameters are needed: text, caption and button word. With any other count
        // the command fails before a box is asked for.
        if (mParameters.size() != 3)
            return false;
        cWQString text, caption;
        uint32_t buttons = 0;
        mParameters[0]->GetString(text);
        mParameters[1]->GetString(caption);
        mParameters[2]->GetValue(buttons);
        // Turns the platform's button id into the window manager's result value. Ids without a
        // case of their own, OK among them, count as OK.
        switch (plat::MessageBox(0, text.CStr(), caption.CStr(), buttons)) {
        case plat::kIdCancel: mResult = kKXMsgBoxCancel; break;
        case plat::kIdYes: mResult = kKXMsgBoxYes; break;
        case plat::kIdNo: mResult = kKXMsgBoxNo; break;
        default: mResult = kKXMsgBoxOK; break;
        }
        return true;
    }

private:
    // Private, so that outside code can end the command only through Release.
    ~cScriptedMsgBoxCommand() = default;
    uint32_t mRefs = 0;
    std::vector<cKXCounted<cWQVariant>> mParameters;
    uint32_t mResult = 0;
};

class cConverterDialogTest : public testing::Test {
protected:
    static constexpr int32_t kAdvance = 6;  // every character of the list font

    static void SetUpTestSuite()
    {
        // Created before anything else, because the box script and the helpers reach their data
        // through sState.
        sState = new State;
        State& s = *sState;
        ASSERT_TRUE(s.folder.Ok());
        s.env.Set("TRAVONEL_REGISTRY", s.folder.Host("registry.ini").c_str());
        // The platform layer keeps process-wide state, so windows, keys, surfaces and queued
        // messages of an earlier suite are dropped before the program starts.
        plat::ResetWindows();
        plat::ResetKeyStates();
        plat::ResetSurfaceMachine();
        plat::ClearMessageQueue();
        KXResetDisplaySettings();
        KXBufferResetStaticSetup();
        // Both registrations come before the framework starts, so its classes and the scripted box
        // can be created by id from then on.
        GetAppCOMDirector()->AddDirector(GetConverterCOMDirector());
        GetAppCOMDirector()->AddClass(kScriptedMsgBoxClass, &cScriptedMsgBoxCommand::Create, 1);
        // Records each request together with the cursor stack depth at that moment, then answers
        // from the front of the queue. After Answer({plat::kIdYes, plat::kIdNo}) the first box
        // gets Yes, the second No, and later ones OK.
        s.previousScript = plat::SetMessageBoxScript([](const plat::MessageBoxRequest& request) {
            sState->boxes.push_back(request);
            cKXCursorMgr* cursors = KXGetWinMgr()->GetCursorManager();
            sState->cursorDepths.push_back(cursors != nullptr ? cursors->GetStackDepth() : 0);
            if (sState->answers.empty())
                return plat::kIdOk;
            const int answer = sState->answers.front();
            sState->answers.pop_front();
            return answer;
        });
        RegisterConverterApp();

        std::string error;
        const std::string game = s.folder.Host("Game");
        ASSERT_TRUE(WriteSampleInstallation(game, &error)) << error;
        // Below the test's folder: its Buildings folder is the game's sibling.
        ASSERT_TRUE(WriteSampleBuildings(s.folder.Host(), &error)) << error;
        s.folder.Write("Game/orbz.ini", "[Directories]\r\n");
        s.folder.Write("registry.ini", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Ostrelle\\Quarn\\Civoran]\nInstalledPath = "
                                       "REG_SZ:" + s.folder.Windows("Game") + "\nLanguage = REG_DWORD:1\n");
        // The registrations, the sample files and the registry text above have to be in place by
        // now, as startup works from them.
        ASSERT_TRUE(KXFrameWorkInit(cWQCommandLine(""), false));
        // The registry text names the folder without a final backslash; the program's answer must
        // carry one.
        ASSERT_EQ(GetGameFolder().Std(), s.folder.Windows("Game\\"));
        GetConverterCore().Init();
        ASSERT_NE(GetConversionComponent(), nullptr);
        ASSERT_TRUE(KXGetWinMgr()->SetMessageBoxCommand(KXValue(kScriptedMsgBoxClass), 0xFFFFFFFF, true));

        // Adds a wait cursor only if the manager has none. The local reference keeps the cursor
        // alive during AddCursor and is then given up.
        if (cKXCursorMgr* cursors = KXGetWinMgr()->GetCursorManager(); cursors->GetCursor(kKXCursorWait) == nullptr) {
            auto* wait = new cKXCursorW95();
            wait->AddRef();
            cursors->AddCursor(wait, kKXCursorWait);
            wait->Release();
        }
        // Stored in sState first, because PutGameString writes through that pointer.
        s.strings = new cTestSegment;
        GetResourceManager()->AddSegment(s.strings);
        PutGameString(0x2BC, "Bad file name");
        // Besides the %s for the name, this text ends in a % that starts no placeholder.
        PutGameString(0x2CC, "The name %s holds a character that a file name cannot hold. 100%");
        PutGameString(0x2CE, "The folder of %s does not exist.");

        // With every character 6 wide, a text of ten characters measures 60, so fits in the list
        // can be worked out by hand.
        s.face.SetAllWidths(kAdvance);
        s.glyphs = std::make_unique<cSyntheticGlyphs>(s.face);
        s.font = new cKXScalableFont(0, 12, 0, 0xFFFF);
        s.font->AddRef();
        ASSERT_TRUE(s.font->Init());
        KXGetWinStyle()->SetFont(0x11, s.font);
        auto* ellipsis = new cWQString("...");
        ellipsis->AddRef();
        KXGetWinStyle()->SetObject(kKXWinStyleFitSuffixId, ellipsis);
        ellipsis->Release();
    }

    static void TearDownTestSuite()
    {
        State& s = *sState;
        // The style lets go of the font while the framework still exists; the fixture's own
        // reference follows, if setup got far enough to make one.
        KXGetWinStyle()->SetFont(0x11, nullptr);
        if (s.font != nullptr)
            s.font->Release();
        KXDestroyFrameWork();
        // The directors are taken out of the application's tree as well, so that a later suite in
        // the same process does not start with them still attached.
        for (cKXCOMDirector* director : {static_cast<cKXCOMDirector*>(GetResourceModule2()),
                                         static_cast<cKXCOMDirector*>(GetResourceModule()), KXGetWinClassFactory(),
                                         static_cast<cKXCOMDirector*>(GetGraphicsDirector())})
            GetAppCOMDirector()->RemoveDirectorTree(director);
        // The fixture's script reads sState, so the previous one must be back before the state is
        // deleted.
        plat::SetMessageBoxScript(s.previousScript);
        gKXAppFactory = nullptr;
        gKXAppReleaseCallback = nullptr;
        plat::ClearMessageQueue();
        KXResetDisplaySettings();
        KXBufferResetStaticSetup();
        plat::ResetWindows();
        // The pointer is cleared before the deletion, so nothing reaches the state while its
        // members are being destroyed.
        delete std::exchange(sState, nullptr);
    }

    void SetUp() override
    {
        ASSERT_NE(sState, nullptr);
        sState->boxes.clear();
        sState->cursorDepths.clear();
        sState->answers.clear();
        // Removes what an earlier test may have saved, so a file found here later comes from the
        // current test.
        std::filesystem::remove_all(Host("Game/Plugin"));
        mController = new cConverterController;
        mController->AddRef();
        ASSERT_TRUE(mController->CreateDialogWindow(&mDialog));
        // The dialog joins the running window tree, so TearDown has to take it out again before
        // shutting it down.
        ASSERT_TRUE(KXGetWinMgr()->GetRootWindow()->AddChild(mDialog));
    }

    void TearDown() override
    {
        // SetUp may have stopped at a failed assertion, so either object can be missing. The
        // dialog goes first because it uses the controller as its handler.
        if (mDialog != nullptr) {
            KXGetWinMgr()->GetRootWindow()->RemoveChild(mDialog);
            mDialog->Shutdown();
            mDialog->Release();
        }
        if (mController != nullptr)
            mController->Release();
    }

    static void PutGameString(uint32_t instance, const std::string& text)
    {
        // A string record is its length in four little-endian bytes and then the characters, with
        // no terminator: "Ok" becomes 02 00 00 00 4F 6B.
        std::vector<uint8_t> bytes(4);
        KXStoreLE32(bytes.data(), static_cast<uint32_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        sState->strings->Put({kKXResTypeString, kGameStrings, instance}, std::move(bytes));
    }

    static std::string Host(const std::string& relative) { return sState->folder.Host(relative); }
    static std::string Windows(const std::string& relative) { return sState->folder.Windows(relative); }
    static std::vector<plat::MessageBoxRequest>& Boxes() { return sState->boxes; }
    // Replaces the queue instead of adding to it, so unused answers from an earlier step are
    // dropped.
    static void Answer(std::initializer_list<int> answers) { sState->answers.assign(answers); }

    template <class T>
    cKXCounted<T> Child(uint32_t id, KXIID iid)
    {
        void* p = nullptr;
        if (!mDialog->QueryChild(id, iid, &p))
            return {};
        // Adopt takes over the reference that QueryChild gave without adding one. A child that is
        // not found yields an empty pointer, which the helpers below test before use.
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
        // The list is tested first, so a missing list box gives no items instead of a null access.
        for (int32_t i = 0; list && i < list->GetCount() && list->GetItemText(i, text); ++i)
            items.push_back(text.Std());
        return items;
    }
    std::vector<std::string> ComboItems()
    {
        std::vector<std::string> items;
        cKXCounted<cKXWinComboBoxInterface> combo = Combo();
        cWQString text;
        // Goes on until the combo box refuses an index, so no count is needed.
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
    std::string FieldText(uint32_t id)
    {
        cWQString text;
        if (cKXCounted<cKXWinTextFieldInterface> field = Field(id))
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
        // A missing button reads the same as a disabled one.
        cKXWin* save = mDialog->FindChild(kConverterSaveButtonID);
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
        // The first match wins, so a repeated name answers its lowest index; -1 means the name is
        // not listed.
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
        // The cast keeps bytes above 0x7F from reaching toupper as negative values, which it does
        // not accept.
        if (!text.empty())
            text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        return text;
    }
    // One code byte, a space and the name: Coded(65, "x") gives "A x".
    static std::string Coded(uint8_t code, const std::string& name) { return std::string(1, char(code)) + " " + name; }

    struct State {
        // Declared first and so destroyed last, after everything below it.
        cTestTempFolder folder;
        cScopedEnv env;
        plat::MessageBoxScript previousScript;
        std::vector<plat::MessageBoxRequest> boxes;
        std::vector<size_t> cursorDepths;  // the cursor stack under each box
        std::deque<int> answers;
        cTestSegment* strings = nullptr;  // the resource manager holds it
        cSyntheticFace face;
        // Built from face and declared after it, so the glyphs are destroyed before the face.
        std::unique_ptr<cSyntheticGlyphs> glyphs;
        cKXScalableFont* font = nullptr;
    };
    // Static because the suite functions and the box script run without a test object.
    static inline State* sState = nullptr;

    cConverterController* mController = nullptr;
    cKXWin* mDialog = nullptr;
};

}  // namespace travonel_test
