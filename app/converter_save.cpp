// The end of the converter's main road: the save button's checks, the
// landmark name check, the confirmation, the conversion under the wait
// cursor and its report. Texts of the game and of the program are filled by
// FormatText, never used as printf formats.
#include <string_view>

#include "app/converter_controller.h"
#include "app/string_table.h"
#include "building/converter_core.h"
#include "foundation/directory.h"
#include "foundation/path.h"
#include "resources/string_resource.h"
#include "windows/cursor_mgr.h"
#include "foundation/service_accessors.h"
#include "windows/win.h"
#include "windows/win_mgr.h"
#include "windows/win_msg_box.h"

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
constexpr std::string_view kRefusedNameChars = "<>\":|?*\\/";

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

// A name that cannot be a folder and file name: a refused character, or
// nothing but dots and blanks, or a dot or blank at its end (the file
// system would drop it and the files would not be found again).
bool IsRefusedLandmarkName(std::string_view name)
{
    if (name.find_first_of(kRefusedNameChars) != std::string_view::npos)
        return true;
    if (name.find_first_not_of(". ") == std::string_view::npos)
        return true;
    return name.back() == '.' || name.back() == ' ';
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

    // No building chosen: nothing to save, whatever the button shows.
    if (mBuildingPath.Length() == 0)
        return true;
    if (!mBuildingPath.EndsWith(kBuildingSuffix, 4))
        mBuildingPath.AppendCString(kBuildingSuffix);

    cWQPath path(mBuildingPath);
    cWQString folder(path.GetDrive());
    folder.AppendCString(path.GetDirectory().CStr());
    if (!WQDirectoryExists(folder)) {
        ShowMessage(FormatText(GameText(kGameStrMissingFolder), mTypedFileName.View()),
                    GameText(kGameStrBadFileCaption), kBoxFileName);
        return true;
    }
    if (mTypedFileName.View().find_first_of(kRefusedFileChars) != std::string_view::npos) {
        ShowMessage(FormatText(GameText(kGameStrBadFileName), mTypedFileName.View()),
                    GameText(kGameStrBadFileCaption), kBoxFileName);
        return true;
    }
    cKXWin* save = window != nullptr ? window->FindChild(kConverterSaveButtonID) : nullptr;
    if (save == nullptr || !save->IsFlagSet(kKXWinFlagEnabled))
        return true;
    if (!SaveAsLandmark())
        EndDialog(window, kConverterCloseID);
    return true;
}

bool cConverterController::SaveAsLandmark()
{
    if (IsRefusedLandmarkName(mLandmarkName.View())) {
        ShowFailureReport(kRefusedNameCode);
        return true;
    }
    if (ShowMessage(FormatText(ProgramText(kStrSaveConfirm), mLandmarkName.View()), ProgramText(kStrSaveCaption),
                    kBoxConfirm) != kKXMsgBoxOK)
        return true;

    cConverterCore& core = GetConverterCore();
    int result = 0;
    {
        // The conversion blocks the main thread; the cursor is its only sign.
        cKXScopedCursor wait(kKXCursorWait);
        result = core.WritePlugin(mBuildingPath, mLandmarkName, mSecondText);
    }
    if (result == kPluginWritten) {
        return ShowMessage(FormatText(ProgramText(kStrSuccessAskAnother), mLandmarkName.View()),
                           ProgramText(kStrSuccessCaption), kBoxSuccess) == kKXMsgBoxYes;
    }
    ShowFailureReport(static_cast<uint32_t>(result));
    // Only what this conversion made goes, and only below the Plugin
    // folder: an older landmark of the name keeps its files.
    if (result != kPluginDatExists)
        core.RemoveCreatedOutput();
    return result != kPluginDatNotCreated;
}

void cConverterController::ShowFailureReport(uint32_t code)
{
    cWQString text = ProgramText(kStrFailureText);
    text.AppendCString(ShowConversionError(code).CStr());
    ShowMessage(text, ProgramText(kStrFailureCaption), kBoxFailure);
}

cWQString cConverterController::ShowConversionError(uint32_t code)
{
    const cWQString text = ProgramText(kStrConversionErrorBase + 100 * code);
    const std::string& base = GetConverterCore().GetOutputBase().Std();
    switch (code) {
    case kPluginFailed:
        return FormatText(text, mBuildingPath.View());
    case kPluginDatExists:
        return FormatText(text, mLandmarkName.View());
    case kPluginStringsFailed:
        return FormatText(text, base + ".DAT");
    case kPluginPinExists:
        return FormatText(text, base + ".PIN");
    case kRefusedNameCode: {
        cWQString refused(text);
        refused.AppendCString(" ");
        refused.AppendCString(std::string(kRefusedNameChars).c_str());
        return refused;
    }
    default:
        return text;
    }
}
