/*
 * Makes and ends the converter dialog's window and routes its messages. CreateDialogWindow
 * registers this object as the dialog's handler, so the dialog's messages arrive in DoMessage,
 * which sorts them by type and notifications by kind. The Enter key joins the save button's path
 * through OnButtonClick. EndDialog hides the window and posts the message that ends its modal run.
 */
#include "app/converter_controller.h"

#include <utility>

#include "app/bitmap_image.h"
#include "app/timed_popup.h"
#include "building/conversion/converter_core.h"
#include "foundation/com/com_director.h"
#include "foundation/com/com_library.h"
#include "foundation/com/unknown.h"
#include "graphics/buffers/buffer_w95.h"
#include "platform/fs/file_system.h"
#include "windows/core/script_win.h"
#include "windows/core/win.h"
#include "windows/core/win_messages.h"
#include "windows/core/win_mgr.h"

namespace {
constexpr uint32_t kKeyEnter = 13;
}

cConverterController::cConverterController() = default;

cConverterController::~cConverterController()
{
    // Path bindings are made under this object's address, so they are removed before the address
    // can belong to something else.
    plat::UnbindPath(this);
}

void cConverterController::DropNoticePopup()
{
    // The member is cleared before the release, so calling this again is harmless. The destructor
    // does not release the notice.
    if (mNoticePopup != nullptr)
        std::exchange(mNoticePopup, nullptr)->Release();
}

bool cConverterController::QueryInterface(KXIID iid, void** out)
{
    // A refused request leaves the output untouched and counts no reference.
    if (out == nullptr || (iid != kKXIIDUnknown && iid != kKXIIDWinLoader))
        return false;
    *out = static_cast<cHandlerDialogLoader*>(this);
    AddRef();
    return true;
}

uint32_t cConverterController::AddRef()
{
    return mRefCount++;
}

uint32_t cConverterController::Release()
{
    return ReleaseHandler(this, mRefCount);
}

bool cConverterController::DoMessage(cKXWin* window, uint32_t type, uintptr_t param1, uintptr_t param2, uintptr_t)
{
    switch (type) {
    case kMsgHandlerDialogBuild:
        return BuildDialog(window, param2);
    case kMsgHandlerDialogDestroy:
        return true;  // the dialog destroys its own children
    case kMsgHandlerDialogGetSizeLimits: {
        // param1 carries the address of four 32-bit integers, filled as minimum width, minimum
        // height, maximum width and maximum height.
        auto* limits = reinterpret_cast<int32_t*>(param1);
        if (limits == nullptr)
            return false;
        limits[0] = kConverterMinWidth;
        limits[1] = kConverterMinHeight;
        limits[2] = kConverterMaxWidth;
        limits[3] = kConverterMaxHeight;
        return true;
    }
    case kKXWinMsgNotify: {
        // For notifications param1 is the kind and param2 normally the sender's id; for a list
        // activation the same value is passed on as the index.
        const auto sender = static_cast<uint32_t>(param2);
        switch (param1) {
        case kKXWinNotifyBtnClick:
            return OnButtonClick(window, sender);
        case kKXWinNotifyListSelect:
            return OnListSelect(window);
        case kKXWinNotifyTextChanged:
            return OnTextChanged(window, sender);
        case kKXWinNotifyTextEnter:
            return OnTextEnter(window, sender);
        case kKXWinNotifyComboSelect:
            // The combo selection counts as handled whatever OnComboSelect answers.
            OnComboSelect(window);
            return true;
        case kKXWinNotifyListActivateIndex:
            return OnListActivate(window, sender);
        default:
            return false;
        }
    }
    // Enter is always taken as handled, even when nothing can be saved; other keys are left to the
    // dialog.
    case kKXWinMsgKeyDown: {
        if (param1 != kKeyEnter)
            return false;
        // Enter saves only what the save button itself would save.
        if (mBuildingPath.Length() == 0 || window == nullptr)
            return true;
        cKXWin* save = window->FindChild(kConverterSaveButtonID);
        if (save == nullptr || !save->IsFlagSet(kKXWinFlagEnabled))
            return true;
        // The file is read again before saving, so a path that no longer gives a readable building
        // ends here.
        if (!GetConverterCore().ReadBuildingInfo(mBuildingPath))
            return true;
        OnButtonClick(window, kConverterSaveButtonID);
        return true;
    }
    default:
        return false;
    }
}

bool cConverterController::CreateDialogWindow(cKXWin** out)
{
    if (out == nullptr)
        return false;
    cKXCOMLibrary* library = KXGetCOMLibrary();
    void* p = nullptr;
    // The class object arrives with one reference, which passes to the caller through the window.
    if (library == nullptr || !library->GetClassObject(kCLSIDHandlerDialog, kIIDHandlerDialog, &p) || p == nullptr)
        return false;
    auto* dialog = static_cast<cHandlerDialogInterface*>(p);

    // Without the bitmap the dialog takes the style's default background.
    if (cKXBufferW95* background = LoadBitmapImage(kBitmapDialogBackground, false, cKXPixelFormat(4, 16))) {
        dialog->SetBackground(1, background);
        background->Release();
    }
    dialog->SetStyleFlag(kDialogMovable, true);
    dialog->SetStyleFlag(kDialogResizable, false);
    dialog->SetStyleFlag(kDialogSideStrip, false);
    dialog->SetStyleFlag(kDialogSecondButton, false);
    dialog->SetStyleFlag(kDialogThirdButton, false);
    dialog->SetStyleFlag(kDialogNoFramePanel, true);

    cKXWin* window = dialog->GetWindow();
    // Its own pixel buffer: made once the window has a size.
    window->SetFlag(kKXWinFlagBuffered, true);
    dialog->SetHandler(this);
    window->SetID(kConverterDialogID);
    *out = window;  // carries the reference of the creation
    return true;
}

bool cConverterController::EndDialog(cKXWin* window, uint32_t buttonId)
{
    if (window == nullptr)
        return false;
    window->Hide();
    // Other button ids leave the window hidden with its modal run still going.
    if (buttonId != kConverterExitButtonID && buttonId != kConverterCloseID)
        return false;
    // The window's address goes with the message to tell which modal run is done.
    // RunConverterDialog shuts the window down and releases it afterwards.
    if (cKXWinMgr* manager = window->GetWindowManager())
        manager->PostOSMessage(kKXWinMsgModalDone, reinterpret_cast<uintptr_t>(window), 0);
    return true;
}
