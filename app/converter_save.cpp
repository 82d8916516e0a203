// The end of the converter's main road: the save button's checks, the
// landmark name check, the confirmation, the conversion under the wait
// cursor and its report. Texts of the game and of the program are filled by
// FormatText, never used as printf formats.
#include <string>
#include <string_view>

#include "app/converter_controller.h"
#include "app/string_table.h"
#include "building/conversion/code_page_chars.h"
#include "building/conversion/converter_core.h"
#include "foundation/files/directory.h"
#include "foundation/files/path.h"
#include "resources/kinds/string_resource.h"
#include "windows/core/cursor_mgr.h"
#include "foundation/com/service_accessors.h"
#include "platform/fs/file_system.h"
#include "platform/locale/code_page.h"
#include "windows/core/win.h"
#include "windows/core/win_mgr.h"
#include "windows/controls/win_msg_box.h"

namespace {

// The game's strings of the file-name checks.
constexpr uint32_t kGameStringGroup = 0x63DE4715;
constexpr uint32_t kGameStrBadFileCaption = 0x2BC;
constexpr uint32_t kGameStrBadFileName = 0x2CC;
constexpr uint32_t kGameStrMissingFolder = 0x2CE;

// Button words: the button set in the low half, the high half passed on.
constexpr uint32_t kBoxFailure = 0x10000;
constexpr uint32_t kBoxConfirm = 0x20001;
constexpr uint32_t kBoxSuccess = 0x30003;
constexpr uint32_t kBoxFileName = 0x40000;

constexpr uint32_t kRefusedNameCode = 8;
constexpr std::string_view kRefusedFileChars = "<>:\"/\\|*?";

cWQString ProgramText(uint32_t id)
{
    cWQString text;
    LoadStringByLanguage(text, id);
    return text;
}

cWQString GameText(uint32_t instance)
{
    return cKXStringResRef(instance, kGameStringGroup).GetText();
}

}  // namespace

int32_t cConverterController::ShowMessage(const cWQString& text, const cWQString& caption, uint32_t buttons)
{
    cKXWinMgr* manager = KXGetWinMgr();
    if (manager == nullptr)
        return 0;
    return manager->MessageBox(text.CStr(), caption.CStr(), buttons, true, 0);
}

bool cConverterController::OnButtonClick(cKXWin* window, uint32_t senderId)
{
    if (senderId == kConverterExitButtonID || senderId == kConverterCloseID || senderId == kFrameCloseButtonID) {
        EndDialog(window, kConverterCloseID);
        return true;
    }
    if (senderId != kConverterSaveButtonID)
        return false;

    // A row's whole name is its file as spelled ("ext.BLD" beside
    // "ext.bld"), already with its extension.
    const bool wholeName = mWholeNamePath.Length() != 0 && mBuildingPath == mWholeNamePath;
    if (!wholeName && !mBuildingPath.EndsWith(kBuildingSuffix, 4))
        mBuildingPath.AppendCString(kBuildingSuffix);

    // A path without a folder (no building chosen) names no folder either.
    cWQPath path(mBuildingPath);
    cWQString folder(path.GetDrive());
    folder.AppendCString(path.GetDirectory().CStr());
    if (folder.Length() == 0 || !WQDirectoryExists(folder)) {
        ShowMessage(FormatText(GameText(kGameStrMissingFolder), mTypedFileName.View()),
                    GameText(kGameStrBadFileCaption), kBoxFileName);
        return true;
    }
    // By the characters of the game's code page, as the file layer splits
    // paths: the second byte of "表" (0x95 0x5C in 932) is no backslash.
    if (HoldsCharOf(mTypedFileName.View(), kRefusedFileChars, plat::GetProcessCodePage())) {
        ShowMessage(FormatText(GameText(kGameStrBadFileName), mTypedFileName.View()),
                    GameText(kGameStrBadFileCaption), kBoxFileName);
        return true;
    }
    cKXWin* save = window != nullptr ? window->FindChild(kConverterSaveButtonID) : nullptr;
    if (save == nullptr || !save->IsFlagSet(kKXWinFlagEnabled))
        return true;
    if (!SaveAsLandmark(window))
        EndDialog(window, kConverterCloseID);
    return true;
}

bool cConverterController::SaveAsLandmark()
{
    return SaveAsLandmark(nullptr);
}

bool cConverterController::SaveAsLandmark(cKXWin* window)
{
    // The core's own rule, before anything is asked: a name it refuses
    // never reaches the conversion.
    const eLandmarkNameFault fault = CheckLandmarkName(mLandmarkName);
    if (fault != eLandmarkNameFault::kNone) {
        ShowNameRefusal(fault);
        return true;
    }
    cConverterCore& core = GetConverterCore();
    int result = 0;
    // The landmark is the building whose preview and lot size the dialog
    // shows. Another one (a typed file name, another file put in its place,
    // one written since) is shown first and asked for, also when that
    // happens while the confirmation is up or the conversion starts.
    for (;;) {
        if (ShowsAnotherBuilding()) {
            const cWQString chosen(mBuildingPath);
            ShowBuildingPreview(window);
            // One that no longer reads (cut short, removed, another kind of
            // entry in its place) has its details cleared and is told, as its
            // conversion would be; nothing is written.
            if (mPreviewPath.Length() == 0 || !(mPreviewPath == chosen)) {
                ShowFailureReport(kPluginFailed);
                return true;
            }
            if (ShowsAnotherBuilding())
                return true;
        }
        if (ShowMessage(FormatText(ProgramText(kStrSaveConfirm), mLandmarkName.View()),
                        ProgramText(kStrSaveCaption), kBoxConfirm) != kKXMsgBoxOK)
            return true;
        if (ShowsAnotherBuilding())
            continue;
        const bool shown = mPreviewEnabled != 0 && mPreviewPath.Length() != 0;
        {
            // The conversion blocks the main thread; the cursor is its only sign.
            cKXScopedCursor wait(kKXCursorWait);
            result = core.WritePlugin(mBuildingPath, mLandmarkName, mSecondText, shown ? &mPreviewIdentity : nullptr);
        }
        if (result != kPluginBuildingChanged)
            break;
    }
    if (result == kPluginWritten) {
        return ShowMessage(FormatText(ProgramText(kStrSuccessAskAnother), mLandmarkName.View()),
                           ProgramText(kStrSuccessCaption), kBoxSuccess) == kKXMsgBoxYes;
    }
    cWQString reason = ShowConversionError(static_cast<uint32_t>(result));
    // The host's own words where it refused a write: a full disk or a
    // read-only folder is not a building that may be corrupted.
    if (const int refusal = core.GetHostRefusal(); refusal != 0) {
        reason.AppendCString("  ");
        reason.AppendCString(plat::Utf8ToCodePage(plat::HostErrorText(refusal) + ".").c_str());
    }
    ShowFailureText(reason);
    // Only what this conversion made goes, known by what it is: an older
    // landmark of the name, or files another program put there, stay.
    if (result != kPluginDatExists)
        core.RemoveCreatedOutput();
    return result != kPluginDatNotCreated;
}

void cConverterController::ShowFailureReport(uint32_t code)
{
    ShowFailureText(ShowConversionError(code));
}

void cConverterController::ShowFailureText(const cWQString& reason)
{
    cWQString text = ProgramText(kStrFailureText);
    text.AppendCString(reason.CStr());
    ShowMessage(text, ProgramText(kStrFailureCaption), kBoxFailure);
}

void cConverterController::ShowNameRefusal(eLandmarkNameFault fault)
{
    switch (fault) {
    case eLandmarkNameFault::kRefusedCharacter:
        ShowFailureReport(kRefusedNameCode);
        return;
    case eLandmarkNameFault::kEmpty:
        ShowFailureText(ProgramText(kStrNameEmpty));
        return;
    case eLandmarkNameFault::kOtherCharacter:
        ShowFailureText(FormatText(ProgramText(kStrNameOtherCharacters), kLandmarkOtherRefusedChars));
        return;
    case eLandmarkNameFault::kNoCharacter:
        ShowFailureText(ProgramText(kStrNameNoCharacter));
        return;
    case eLandmarkNameFault::kTooLong:
        ShowFailureText(FormatText(ProgramText(kStrNameTooLong), std::to_string(kLandmarkNameMaxBytes)));
        return;
    case eLandmarkNameFault::kDeviceName:
        ShowFailureText(ProgramText(kStrNameDevice));
        return;
    case eLandmarkNameFault::kUnshownCharacter:
        ShowFailureText(ProgramText(kStrNameUnshown));
        return;
    default:
        ShowFailureText(ProgramText(kStrNameEdge));
        return;
    }
}

cWQString cConverterController::ShowConversionError(uint32_t code)
{
    const cWQString text = ProgramText(kStrConversionErrorBase + 100 * code);
    const std::string& base = GetConverterCore().GetOutputBase().Std();
    switch (code) {
    case kPluginFailed:
        return FormatText(text, plat::DisplayPath(mBuildingPath.View()));
    case kPluginDatExists:
    case kPluginFilesChanged:
        return FormatText(text, mLandmarkName.View());
    case kPluginStringsFailed:
        return FormatText(text, plat::DisplayPath(base + ".DAT"));
    case kPluginPinExists:
        return FormatText(text, plat::DisplayPath(base + ".PIN"));
    case kRefusedNameCode: {
        cWQString refused(text);
        refused.AppendCString(" ");
        refused.AppendCString(std::string(kLandmarkRefusedChars).c_str());
        return refused;
    }
    default:
        return text;
    }
}
