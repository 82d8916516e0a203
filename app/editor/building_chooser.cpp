/*
 * Drives the dialogs that choose a building, building set or .qvs file to open, save or pick.
 * CreateDialogWindow makes the window with this object as its handler, and DoMessage then sends
 * each notification to the method for it. OnTextChanged keeps typedFileName and buildingPath in
 * step with the name field and decides whether OK is enabled. OnButtonClick checks that path, asks
 * before overwriting and copies the edited texts into the model. EndDialog then loads or saves
 * through the conversion component, remembers the folder and posts the result that ends the modal
 * dialog.
 */
#include "app/editor/building_chooser.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <string>
#include <string_view>

#include "app/editor/screen_handler.h"
#include "app/editor/tab_panel.h"
#include "building/model/block_model.h"
#include "building/conversion/code_page_chars.h"
#include "building/conversion/conversion_component.h"
#include "building/conversion/converter_core.h"
#include "foundation/com/com_director.h"
#include "foundation/com/com_library.h"
#include "foundation/files/directory.h"
#include "foundation/text/locale_mgr.h"
#include "foundation/runtime/message_server.h"
#include "foundation/files/path.h"
#include "foundation/com/service_accessors.h"
#include "foundation/com/unknown.h"
#include "platform/fs/file_system.h"
#include "platform/locale/code_page.h"
#include "windows/core/win.h"
#include "windows/controls/win_combo_box.h"
#include "windows/core/win_messages.h"
#include "windows/core/win_mgr.h"
#include "windows/controls/win_msg_box.h"
#include "windows/text_edit/win_text_edit.h"
#include "windows/controls/win_text_field.h"

// These outlive any one chooser. Opening and saving the same sort of file share one folder, as
// LastFolderOfKind shows.
cWQString gLastBuildingFolder;
cWQString gLastBuildingSetFolder;
cWQString gLastQvsFolder;

namespace {

// Messages of the OK checks (the editor's string group).
constexpr uint32_t kCaptionString = 0x2BC;
constexpr uint32_t kOverwriteString = 0x2BD;
constexpr uint32_t kCannotWriteString = 0x2CB;
constexpr uint32_t kBadNameString = 0x2CC;
constexpr uint32_t kNoFolderString = 0x2CE;

// Button words of the boxes: OK, and Yes/No.
constexpr uint32_t kBoxOK = 0x40000;
constexpr uint32_t kBoxYesNo = 0x10003;

// Both ends are included: the constructor tries 16 ids.
constexpr uint32_t kFirstCategory = 0x208;
constexpr uint32_t kLastCategory = 0x217;

// Characters a file name may not hold.
constexpr std::string_view kForbiddenNameChars = "<>:\"/\\|*?";

// The game's message text with the name in place of its "%s". The text is
// data, never a format: other % sequences stay as they are, "%%" is one %.
cWQString FillName(const cWQString& text, const cWQString& name)
{
    // With the name "Hall", "100%% of %s, %d %s" becomes "100% of Hall, %d %s": only the first %s
    // is filled. The name goes straight to the output and is never scanned, so a % inside it stays
    // as typed. A lone % at the end is copied too.
    const std::string& in = text.Std();
    std::string out;
    bool filled = false;
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '%' && i + 1 < in.size()) {
            if (in[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (in[i + 1] == 's' && !filled) {
                out += name.Std();
                filled = true;
                ++i;
                continue;
            }
        }
        out += in[i];
    }
    return cWQString(out);
}

int32_t ShowBox(cKXWin* window, const cWQString& text, uint32_t buttons)
{
    // Without a window manager no box appears and the answer is 0.
    cKXWinMgr* manager = window->GetWindowManager();
    if (manager == nullptr)
        return 0;
    const cWQString caption = cBuildingFileChooser::EditorString(kCaptionString);
    return manager->MessageBox(text.CStr(), caption.CStr(), buttons, true, 0);
}

// Each result is four characters with its dot, the length OnButtonClick passes to EndsWith. Any
// kind that is neither a building nor a .qvs kind gets ".bst".
const char* KindExtension(uint32_t kind)
{
    if (IsBuildingChooserKind(kind))
        return ".bld";
    return kind == kSaveQvsChooserKind ? ".qvs" : ".bst";
}

}  // namespace

bool IsChooserKind(uint32_t kind)
{
    return IsOpenChooserKind(kind) || IsSaveChooserKind(kind);
}

// Picking a set counts as opening: the typed name must be in the list, and the overwrite and write
// checks don't apply.
bool IsOpenChooserKind(uint32_t kind)
{
    return kind == kOpenBuildingChooserKind || kind == kOpenBuildingSetChooserKind ||
           kind == kPickBuildingSetChooserKind;
}

// OnButtonClick's overwrite check, OnTextChanged's freedom to type a new name and EndDialog's
// failure box all depend on this test.
bool IsSaveChooserKind(uint32_t kind)
{
    return kind == kSaveBuildingChooserKind || kind == kSaveBuildingSetChooserKind || kind == kSaveQvsChooserKind;
}

bool IsBuildingChooserKind(uint32_t kind)
{
    return kind == kOpenBuildingChooserKind || kind == kSaveBuildingChooserKind;
}

// The cursor starts from entries.end(), so entries must be declared before entryCursor in the
// class.
cBuildingFileChooser::cBuildingFileChooser() : entryCursor(entries.end())
{
    for (uint32_t id = kFirstCategory; id <= kLastCategory; ++id)
        AddCategoryID(id);
}

cBuildingFileChooser::~cBuildingFileChooser()
{
    delete folderListing;
    plat::UnbindPath(this);
}

// Ids without a text are left out, so a position in categoryIds is not an offset from
// kFirstCategory. If only 0x209 had no text, index 1 would mean 0x20A.
void cBuildingFileChooser::AddCategoryID(uint32_t id)
{
    bool exists = false;
    EditorString(id, &exists);
    if (exists)
        categoryIds.push_back(id);
}

bool cBuildingFileChooser::QueryInterface(KXIID iid, void** out)
{
    // On refusal *out is left untouched, so callers must go by the return value.
    if (out == nullptr || (iid != kKXIIDUnknown && iid != kKXIIDWinLoader))
        return false;
    *out = static_cast<cHandlerDialogLoader*>(this);
    AddRef();
    return true;
}

uint32_t cBuildingFileChooser::AddRef()
{
    return AddRefLockedHandler(refCount);
}

uint32_t cBuildingFileChooser::Release()
{
    return ReleaseLockedHandler(this, refCount);
}

cConversionComponent* cBuildingFileChooser::Component() const
{
    // A component set on this chooser takes precedence over the shared one.
    return mComponent != nullptr ? mComponent : GetConversionComponent();
}

bool cBuildingFileChooser::CreateDialogWindow(cKXWin** out)
{
    if (out == nullptr)
        return false;
    auto* dialog = static_cast<cHandlerDialogInterface*>(CreateChooserControl(kCLSIDHandlerDialog, kIIDHandlerDialog));
    if (dialog == nullptr)
        return false;
    // The frame panel with its close button stays.
    dialog->SetStyleFlag(kDialogMovable, true);
    dialog->SetStyleFlag(kDialogResizable, false);
    dialog->SetStyleFlag(kDialogSideStrip, false);
    dialog->SetStyleFlag(kDialogSecondButton, false);
    dialog->SetStyleFlag(kDialogThirdButton, false);
    cKXWin* window = dialog->GetWindow();
    window->SetBuffered(true);
    dialog->SetHandler(this);
    window->SetID(kChooserDialogID);
    // The caller receives this reference. It is taken before the dialog's own is released, so the
    // window stays alive in between.
    window->AddRef();
    dialog->Release();
    *out = window;
    return true;
}

bool cBuildingFileChooser::DoMessage(cKXWin* window, uint32_t type, uintptr_t param1, uintptr_t param2, uintptr_t)
{
    switch (type) {
    case kKXWinMsgNotify: {
        // In a notification param1 says what happened and param2 is the id of the control that
        // sent it.
        const auto sender = static_cast<uint32_t>(param2);
        switch (param1) {
        case kKXWinNotifyBtnClick: return OnButtonClick(window, sender);
        case kKXWinNotifyListSelect: OnListSelect(window); return false;
        case kKXWinNotifyTextChanged: return OnTextChanged(window, sender);
        case kKXWinNotifyTextEnter: return OnTextEnter(window, sender);
        case kKXWinNotifyComboSelect: OnComboSelect(window); return true;
        case kKXWinNotifyListActivateIndex: return OnListActivate(window, sender);
        default: return false;
        }
    }
    case kKXWinMsgKeyDown:
        if (param1 != 13)
            return false;
        // Key 13 acts as a click on OK, but only with a path set and the button enabled. The key
        // is consumed either way.
        if (buildingPath.Length() != 0) {
            cKXWin* ok = window->FindChild(kChooserOKButtonID);
            if (ok != nullptr && ok->IsFlagSet(kKXWinFlagEnabled))
                OnButtonClick(window, kChooserOKButtonID);
        }
        return true;
    case kMsgHandlerDialogBuild: return BuildDialog(window, static_cast<uint32_t>(param1));
    case kMsgHandlerDialogDestroy: dialogKind = 0; return true;
    case kMsgHandlerDialogGetSizeLimits: {
        if (param1 == 0)
            return false;
        // param1 carries the address of the caller's array, which must have room for four int32_t
        // values.
        auto* limits = reinterpret_cast<int32_t*>(param1);
        limits[0] = 470;
        limits[1] = 330;
        limits[2] = 470;
        limits[3] = 421;
        return true;
    }
    default: return false;
    }
}

// Null means the current kind has no remembered folder, and EndDialog then stores nothing.
cWQString* cBuildingFileChooser::LastFolderOfKind()
{
    switch (dialogKind) {
    case kOpenBuildingChooserKind:
    case kSaveBuildingChooserKind: return &gLastBuildingFolder;
    case kOpenBuildingSetChooserKind:
    case kSaveBuildingSetChooserKind:
    case kPickBuildingSetChooserKind: return &gLastBuildingSetFolder;
    case kSaveQvsChooserKind: return &gLastQvsFolder;
    default: return nullptr;
    }
}

// Posts 1 when the chosen action counts as done and 0 for a cancel or a failure. The checks on the
// path belong to OnButtonClick and must have passed before this is called with OK.
bool cBuildingFileChooser::EndDialog(cKXWin* window, uint32_t buttonID)
{
    window->Hide();
    uint32_t result = 0;
    if (buttonID == kChooserOKButtonID) {
        cConversionComponent* component = Component();
        // Open kinds remember the folder whatever the load gave; a save that
        // failed says so and leaves the remembered folder alone.
        bool remember = true;
        switch (dialogKind) {
        case kOpenBuildingChooserKind: {
            cBlockModel* model = nullptr;
            // Both the call and the model pointer are tested, so a load that yields no model
            // reports 0. The reference LoadBuilding hands over is dropped after ShowModel.
            if (component != nullptr && component->LoadBuilding(buildingPath.CStr(), &model) && model != nullptr) {
                component->ShowModel(model, false);
                model->Release();
                result = 1;
            }
            // Queued whether or not the load worked.
            if (cKXMessageServerInterface* server = KXGetMessageServer())
                server->QueueMessage(cKXMessage{kMsgTabPanelSelectTab, 1, 0, 0}, false);
            break;
        }
        case kOpenBuildingSetChooserKind:
            if (component != nullptr)
                component->LoadBuildingSet(buildingPath);
            // Reports 1 whatever LoadBuildingSet did, unlike the building case above.
            result = 1;
            break;
        case kSaveBuildingChooserKind: {
            // GetCurrentModel's pointer is only borrowed here, so it isn't released. OnButtonClick
            // has already written the edited texts into this model.
            cBlockModel* model = component != nullptr ? component->GetCurrentModel() : nullptr;
            result = model != nullptr && component->SaveBuilding(model, buildingPath.CStr()) ? 1 : 0;
            remember = result == 1;
            break;
        }
        case kSaveBuildingSetChooserKind:
            result = component != nullptr && component->SaveBuildingSet(buildingPath) ? 1 : 0;
            remember = result == 1;
            break;
        case kPickBuildingSetChooserKind:
        // No file is read or written for these kinds. The result only says that a path was chosen,
        // and buildingPath holds it.
        case kSaveQvsChooserKind: result = 1; break;
        default: remember = false; break;
        }
        // The default case clears remember too, so the save test keeps the box away from kinds
        // that save nothing.
        if (!remember && IsSaveChooserKind(dialogKind))
            ShowBox(window, EditorString(kCannotWriteString), kBoxOK);
        if (remember)
            if (cWQString* last = LastFolderOfKind())
                *last = currentFolder;
    } else if (buttonID != kChooserCancelID) {
        return false;
    }
    if (cKXWinMgr* manager = window->GetWindowManager())
        manager->PostOSMessage(kKXWinMsgModalDone, reinterpret_cast<uintptr_t>(window), result);
    return true;
}

// Each failed check shows its message and returns true, which uses up the click and leaves the
// dialog open for another try.
bool cBuildingFileChooser::OnButtonClick(cKXWin* window, uint32_t senderID)
{
    if (senderID == kFrameCloseButtonID) {
        EndDialog(window, kChooserCancelID);
        return true;
    }
    if (senderID != kChooserOKButtonID)
        return false;

    const char* extension = KindExtension(dialogKind);
    // A row's whole name is its file as spelled, already with its extension.
    const bool wholeName = mWholeNamePath.Length() != 0 && buildingPath == mWholeNamePath;
    // OnTextChanged normally adds the extension already. This covers a path that lacks it: for a
    // building kind, one ending in "Hall" becomes "Hall.bld".
    if (!wholeName && !buildingPath.EndsWith(extension, 4))
        buildingPath.AppendCString(extension);

    cWQPath path(buildingPath);
    // Drive and directory are joined again without the file name, so only the folder has to exist.
    cWQString folder(path.GetDrive());
    folder.AppendCString(path.GetDirectory().CStr());
    if (!WQDirectoryExists(folder)) {
        ShowBox(window, FillName(EditorString(kNoFolderString), typedFileName), kBoxOK);
        return true;
    }
    // By the characters of the game's code page, as in the converter.
    if (HoldsCharOf(typedFileName.Std(), kForbiddenNameChars, plat::GetProcessCodePage())) {
        ShowBox(window, FillName(EditorString(kBadNameString), typedFileName), kBoxOK);
        return true;
    }
    // Only an existing file is tested for writing, and only after a Yes. A new file that can't be
    // written shows up when EndDialog saves.
    if (IsSaveChooserKind(dialogKind) && WQFileExists(buildingPath)) {
        if (ShowBox(window, EditorString(kOverwriteString), kBoxYesNo) != kKXMsgBoxYes)
            return true;
        if (!WQCanWriteFile(buildingPath)) {
            ShowBox(window, EditorString(kCannotWriteString), kBoxOK);
            return true;
        }
    }

    cConversionComponent* component = Component();
    cBlockModel* model = component != nullptr ? component->GetCurrentModel() : nullptr;
    if (dialogKind == kSaveBuildingChooserKind && model != nullptr) {
        // Compared before the assignments below, which would make both sides equal and hide an
        // edit.
        if (!(model->Text1() == firstText) || !(model->Text2() == typedFileName))
            textEdited = 1;
        model->Text1() = firstText;
        model->Text2() = typedFileName;
        if (auto* edit = ChooserChildFace<cKXWinTextEditInterface>(window, kChooserInfoField3ID, kKXIIDWinTextEdit)) {
            edit->GetTextString(thirdText);
            edit->Release();
            if (!(model->Text3() == thirdText))
                textEdited = 1;
            model->Text3() = thirdText;
        }
        if (auto* combo = ChooserChildFace<cKXWinComboBoxInterface>(window, kChooserCategoryFieldID, kKXIIDWinComboBox)) {
            const int32_t index = combo->GetSelection();
            combo->Release();
            // The selection is an index into categoryIds. With nothing selected or an index out of
            // range, the model keeps its number.
            if (index >= 0 && static_cast<size_t>(index) < categoryIds.size())
                model->SetNumberA(categoryIds[static_cast<size_t>(index)]);
        }
        // The language is stored only when a text was changed or confirmed with Enter, so saving
        // unchanged texts keeps the model's old value.
        if (textEdited != 0)
            if (cWQLocaleMgr* locale = KXGetLocaleManager())
                model->SetNumberB(locale->GetLanguage());
    }
    EndDialog(window, kChooserOKButtonID);
    return true;
}

bool cBuildingFileChooser::OnTextChanged(cKXWin* window, uint32_t senderID)
{
    if (senderID == kChooserCategoryFieldID)
        return true;
    if (senderID != kChooserFileNameFieldID && senderID != kChooserInfoField1ID)
        return false;
    auto* field = ChooserChildFace<cKXWinTextFieldInterface>(window, senderID, kKXIIDWinTextField);
    if (field == nullptr)
        return false;
    cWQString text;
    field->GetText(text);
    field->Release();
    // An empty field returns before anything is copied, so typedFileName and buildingPath still
    // hold the previous name. The disabled OK button is what keeps that old path from being used,
    // so other ways to confirm must test it as well.
    if (text.Length() == 0) {
        if (senderID == kChooserFileNameFieldID)
            SetChildEnabled(window, kChooserOKButtonID, false);
        return true;
    }
    if (senderID == kChooserInfoField1ID) {
        firstText = text;
        return true;
    }

    typedFileName = text;
    // The name is appended directly, so currentFolder has to end with a separator.
    buildingPath = currentFolder;
    if (IsSaveChooserKind(dialogKind)) {
        typedFileName.Trim();
        SetChildEnabled(window, kChooserOKButtonID, true);
    } else {
        // Open kinds accept only a listed name, whatever its letters' case
        // (by the code page's letters, as the file layer finds names).
        const std::string typed = plat::TextToUpper(text.View());
        const bool listed = std::any_of(entries.begin(), entries.end(), [&typed](const cWQString& entry) {
            const std::string& e = entry.Std();
            // An entry has two characters before its name, which are skipped: typing "hall"
            // matches an entry of six characters that ends in "Hall". The first size test keeps
            // the unsigned subtraction from wrapping on shorter entries.
            return e.size() >= 2 && e.size() - 2 == typed.size() &&
                   plat::TextToUpper(std::string_view(e).substr(2)) == typed;
        });
        SetChildEnabled(window, kChooserOKButtonID, listed);
    }
    buildingPath.AppendCString(typedFileName.CStr());
    const char code = IsBuildingChooserKind(dialogKind)      ? kEntryBuilding
                      : dialogKind == kSaveQvsChooserKind    ? kEntryQvs
                                                             : kEntryBuildingSet;
    cWQString extension;
    // The extension comes without its dot, so the dot is added first.
    if (ExtensionOfKind(code, extension)) {
        buildingPath.AppendCString(".");
        buildingPath.AppendCString(extension.CStr());
    }
    return true;
}

bool cBuildingFileChooser::OnTextEnter(cKXWin* window, uint32_t senderID)
{
    if (senderID == kChooserInfoField1ID || senderID == kChooserInfoField3ID) {
        // Enter in an info field counts as an edit even if the text is the same, so a later save
        // also stores the language.
        textEdited = 1;
        return true;
    }
    if (senderID != kChooserFileNameFieldID)
        return false;
    // Reads the name again but leaves buildingPath as OnTextChanged built it. An empty name or a
    // disabled OK button makes Enter do nothing.
    typedFileName = cWQString();
    if (auto* field = ChooserChildFace<cKXWinTextFieldInterface>(window, senderID, kKXIIDWinTextField)) {
        field->GetText(typedFileName);
        field->Release();
    }
    if (typedFileName.Length() != 0) {
        cKXWin* ok = window->FindChild(kChooserOKButtonID);
        if (ok != nullptr && ok->IsFlagSet(kKXWinFlagEnabled))
            return OnButtonClick(window, kChooserOKButtonID);
    }
    return true;
}

// An id with no matching child is ignored.
void cBuildingFileChooser::SetChildEnabled(cKXWin* window, uint32_t id, bool on)
{
    if (cKXWin* child = window->FindChild(id))
        child->SetFlag(kKXWinFlagEnabled, on);
}
