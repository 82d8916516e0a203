/*
 * Runs the construct editor's main window, which holds a start window and an editor window with
 * the construct view inside. Init makes the screen handlers, their windows and the view, and
 * registers for server messages last; Shutdown undoes this in reverse spirit, unregistering first.
 * DoMessage turns commands into handlers that run modal dialogs, replace the model or switch
 * screens, and mMode records which screen is current. Opening, starting anew and leaving the
 * editor pass through ConfirmSaveChanges first. Since the window can be shut down during a modal
 * run, the handlers ask IsCreated before touching it again.
 */
#include "app/editor/construct_main_window.h"

#include <new>
#include <utility>

#include "app/editor/building_chooser.h"
#include "app/editor/centered_screen.h"
#include "app/editor/construct_messages.h"
#include "app/editor/editor_screen.h"
#include "app/editor/frame_timer.h"
#include "app/editor/preset_choice_screen.h"
#include "app/editor/size_presets.h"
#include "app/editor/start_screen.h"
#include "building/model/block_model.h"
#include "building/construct_view/construct_view.h"
#include "building/conversion/converter_core.h"
#include "foundation/runtime/message_server.h"
#include "foundation/com/service_accessors.h"
#include "graphics/buffers/buffer.h"
#include "graphics/display/display_system.h"
#include "graphics/display/main_window.h"
#include "resources/resource_accessors.h"
#include "resources/resource_manager.h"
#include "windows/core/cursor_mgr.h"
#include "windows/core/ime.h"
#include "windows/core/win_mgr.h"
#include "windows/controls/win_msg_box.h"

namespace {

// Shared by all main windows. While no request is set, the close command still asks about unsaved
// changes but then does nothing more.
ConstructQuitRequest gQuitRequest = nullptr;
uintptr_t gQuitRequestData = 0;

constexpr uint32_t kWaitCursor = 14;
constexpr uint32_t kVirtualKeyEscape = 0x1B;
constexpr uint32_t kVirtualKeyV = 0x56;
constexpr uint32_t kVirtualKeyF7 = 0x76;
constexpr uint32_t kVirtualKeyF9 = 0x78;
constexpr uint32_t kYesNoCancel = 0x10004;
// Beyond the start window's 800 x 600 the screen is framed in black.
constexpr int32_t kStartWidth = 800;
constexpr int32_t kStartHeight = 600;

// Returns null when memory runs out, so the caller of the factory has to expect that.
cConstructMainWindowBase* MakeMainWindow(cConversionComponent* owner)
{
    return new (std::nothrow) cConstructMainWindow(owner);
}

// The field is cleared before Release is called, so code that runs during the release already
// finds null and cannot release the object a second time.
template <class T>
void ReleaseField(T*& field)
{
    if (field != nullptr)
        std::exchange(field, nullptr)->Release();
}

}  // namespace

void SetConstructQuitRequest(ConstructQuitRequest request, uintptr_t data)
{
    gQuitRequest = request;
    gQuitRequestData = data;
}

void InstallConstructMainWindow()
{
    SetConstructMainWindowFactory(&MakeMainWindow);
}

// Register uses this one list both to sign up and to sign off, so the two cannot drift apart.
cConstructMainWindow::cConstructMainWindow(cConversionComponent* component)
    : mMessageTypes{0x63CC698E, 0x63CC698F, 0x63CC6990, 0x63CC6991, 0x63CC6992, 0x63CC6993,
                    0x63CC6994, 0x63CC6995, 0x63CC6996, 0x63CC6998, 0x63CC6999, 0x63CC699A,
                    0x63CC699B, 0x63CC699C, 0x63CC6997, 0x63CC699D, 0x63CC699E, kKXMsgOSMessage}
{
    mOwner = component;
}

// After an explicit Shutdown the window is no longer created and nothing is released twice.
cConstructMainWindow::~cConstructMainWindow()
{
    // The base destructor would only take the window part down.
    if (IsCreated())
        cConstructMainWindow::Shutdown();
}

// The component given at construction wins over the global one. The result can still be null,
// which the callers check.
cConversionComponent* cConstructMainWindow::Component() const
{
    return mOwner != nullptr ? mOwner : GetConversionComponent();
}

bool cConstructMainWindow::Init()
{
    if (IsCreated())
        return true;
    cKXWin::Init();

    cKXDisplayMode mode;
    if (cKXDisplayInterface* display = KXGetDisplaySystem())
        display->GetRequestedMode(&mode);
    SetFlag(kKXWinFlagZOrder, false);
    SetArea(0, 0, static_cast<int32_t>(mode.width), static_cast<int32_t>(mode.height));
    if (cKXCursorMgr* cursors = GetCursorManager())
        SetCursor(cursors->GetCursor(kWaitCursor), true);

    // Each screen handler is kept with one reference until Shutdown. The null checks leave a
    // handler that is already there in place.
    if (mStartScreen == nullptr)
        (mStartScreen = new cButtonBarScreen())->AddRef();
    if (mPresetChoice == nullptr)
        (mPresetChoice = new cPresetChoiceScreen())->AddRef();
    if (mFileChooser == nullptr)
        (mFileChooser = new cBuildingFileChooser())->AddRef();
    if (mEditorScreen == nullptr)
        (mEditorScreen = new cTabPanelScreen())->AddRef();

    if (mStartWindow == nullptr) {
        cKXWin* window = nullptr;
        if (mStartScreen->CreateWindow(&window)) {
            // The reference handed out by CreateWindow becomes the field's own and is released in
            // Shutdown. A window left over from a failed call is released at once below.
            mStartWindow = window;
            AddChild(mStartWindow);
            mStartWindow->Show();
        } else if (window != nullptr) {
            window->Release();
        }
    }

    int32_t viewWidth = 0;
    if (mEditorWindow == nullptr) {
        cKXWin* window = nullptr;
        if (mEditorScreen->CreateWindow(&window)) {
            mEditorWindow = window;
            mEditorWindow->SetArea(0, 0, GetWidth(), GetHeight());
            // Stays hidden until ShowEditor, so the start window is what appears first.
            mEditorWindow->Hide();
            // Its build puts the tab panel along the right edge.
            AddChild(mEditorWindow);
            cKXWin* panel = nullptr;
            if (FindTabPanelWindow(mEditorWindow, &panel)) {
                // The view gets the space left of the tab panel: with the panel's left edge at 800
                // in a 1024 wide window, the view is made 800 wide.
                viewWidth = panel->GetLeft();
                panel->Release();
            }
        } else if (window != nullptr) {
            window->Release();
        }
    }

    // A view the conversion component made first keeps its place and size.
    if (mView == nullptr) {
        mView = new (std::nothrow) cConstructView();
        if (mView != nullptr) {
            mView->AddRef();
            mView->SetArea(0, 0, viewWidth, GetHeight());
            if (mEditorWindow != nullptr)
                mEditorWindow->AddChild(mView);
            mView->MoveTo(0, 0);
        }
    }

    // Ties view and panel to each other in both directions. This stands outside the creation block
    // so that a view made beforehand is linked as well.
    cKXWin* panel = nullptr;
    if (mEditorScreen != nullptr && FindTabPanelWindow(mEditorWindow, &panel)) {
        if (mView != nullptr) {
            mView->SetLinkedObject(panel);
            panel->SetOwner(mView);
        }
        panel->Release();
    }
    if (mView != nullptr)
        mView->SetFocus();
    // Comes last so that server messages arrive only once the windows and handlers they use have
    // been set up.
    Register(true);
    return true;
}

bool cConstructMainWindow::Shutdown()
{
    if (!IsCreated())
        return true;
    // Signing off comes first, so no server message is routed here while the fields below are
    // being released.
    Register(false);
    // The view is shut down explicitly while the editor window that holds it is still referenced.
    // The windows are then released before the screen handlers that made them.
    if (mView != nullptr) {
        mView->Shutdown();
        ReleaseField(mView);
    }
    ReleaseField(mEditorWindow);
    ReleaseField(mStartWindow);
    ReleaseField(mStartScreen);
    ReleaseField(mPresetChoice);
    ReleaseField(mFileChooser);
    ReleaseField(mEditorScreen);
    return cKXWin::Shutdown();
}

void cConstructMainWindow::Register(bool on)
{
    KXSetMessageTargets(this, mMessageTypes, on);
}

void cConstructMainWindow::FocusView()
{
    if (cKXWinMgr* manager = GetWindowManager())
        manager->SetFocus(mView);
}

// Copes with either window being null, and sets the mode regardless. Draw and the close command
// both depend on that mode.
void cConstructMainWindow::ShowEditor()
{
    if (mStartWindow != nullptr)
        mStartWindow->Hide();
    if (mEditorWindow != nullptr)
        mEditorWindow->Show();
    mMode = kConstructModeEditor;
}

bool cConstructMainWindow::DoMessage(const cKXMessage& message)
{
    switch (message.type) {
    case kKXMsgOSMessage: {
        if (message.param1 == 0)
            return false;
        // The parameter is a pointer to the sender's record, and the input method's answer goes
        // back through its result field. A null pointer is reported as not handled.
        auto* record = reinterpret_cast<cKXOSMessage*>(message.param1);
        record->result = KXImeFilterMessage(record->window, record->message, record->wParam, record->lParam);
        return true;
    }
    case kMsgConstructClose:
        // Only the editor asks about unsaved changes; from the start screen the request goes
        // straight through. A refusal still returns true, because the command itself has been
        // dealt with.
        if (mMode == kConstructModeEditor && !ConfirmSaveChanges())
            return true;
        if (gQuitRequest != nullptr)
            gQuitRequest(gQuitRequestData, 0, 0);
        return true;
    case kMsgConstructResume: {
        // With a building loaded the editor simply reappears. Without one the preset command is
        // queued, so its dialog runs from a later message instead of inside this one.
        cConversionComponent* component = Component();
        if (component != nullptr && component->GetCurrentModel() != nullptr)
            ShowEditor();
        else
            QueueCommand(kMsgConstructNewFromPreset);
        return true;
    }
    case kMsgConstructShowStart:
    case kMsgConstructShowStart2:
        // The editor window is not hidden here; the start window is raised in front. Its z-order
        // flag is switched on just for that move and then put back to its former value.
        mMode = kConstructModeStart;
        if (mStartWindow != nullptr) {
            const bool zOrder = mStartWindow->IsFlagSet(kKXWinFlagZOrder);
            mStartWindow->SetFlag(kKXWinFlagZOrder, true);
            mStartWindow->BringToFront();
            mStartWindow->SetFlag(kKXWinFlagZOrder, zOrder);
            mStartWindow->Show();
        }
        return true;
    case kMsgConstructNewFromPreset: return OnNewFromPreset();
    case kMsgConstructOpen: return OnOpen();
    case kMsgConstructSaveAs: return OnSaveAs();
    case kMsgConstructShowCenteredScreen: return OnShowCenteredScreen();
    case kMsgConstructShowEditor:
    case kMsgConstructShowEditor2: ShowEditor(); return true;
    default: return cKXWin::DoMessage(message);
    }
}

// Each command that runs a dialog keeps the window alive through it: a
// handler inside the modal loop may close the editor, which then only lets
// go of the dialog.
bool cConstructMainWindow::OnNewFromPreset()
{
    const cKXCounted<cKXWin> self(this);
    if (!ConfirmSaveChanges() || mPresetChoice == nullptr)
        return true;
    uint32_t choice = 0;
    // IsCreated has to be asked after RunChoice returns, because the window can be shut down
    // during the modal run. On cancel the current building stays as it is.
    if (mPresetChoice->RunChoice(GetCurrentSizePreset(), &choice) == kPresetChoiceCancel || !IsCreated())
        return true;
    // The result is not looked at: the editor is shown even when no new model could be made.
    NewModelFromPreset(AcceptSizePresetChoice(choice));
    ShowEditor();
    FocusView();
    QueueSelectFirstTab();
    return true;
}

bool cConstructMainWindow::OnOpen()
{
    const cKXCounted<cKXWin> self(this);
    if (!ConfirmSaveChanges())
        return true;
    int32_t result = 0;
    // Without the dialog the editor is shown all the same.
    const bool ran = RunFileChooser(kOpenBuildingChooserKind, &result);
    if (!IsCreated())
        return true;
    // A chooser that ran but ended with anything other than 1 leaves the current screen in place,
    // and only the focus returns to the view.
    if (!ran || result == 1)
        ShowEditor();
    FocusView();
    return true;
}

bool cConstructMainWindow::OnSaveAs()
{
    const cKXCounted<cKXWin> self(this);
    int32_t result = 0;
    const bool ran = RunFileChooser(kSaveBuildingChooserKind, &result);
    if (IsCreated())
        FocusView();
    // True only when the chooser ran and reported 1; a cancelled chooser and one that could not be
    // shown both give false.
    return ran && result == 1;
}

bool cConstructMainWindow::OnShowCenteredScreen()
{
    const cKXCounted<cKXWin> self(this);
    auto* screen = new cCenteredScreen();
    screen->AddRef();
    cKXWin* window = nullptr;
    if (screen->CreateWindow(&window)) {
        // The main window is out of sight while the screen runs, and comes back only if it still
        // exists afterwards.
        Hide();
        if (cKXWinMgr* manager = window->GetWindowManager())
            manager->RunModal(window);
        if (IsCreated())
            Show();
        // The window is taken down before the screen is released below, because the screen handles
        // the window's messages.
        window->Shutdown();
        window->Release();
    } else if (window != nullptr) {
        window->Release();
    }
    screen->Release();
    // The screen's pictures are needed no more.
    if (cKXResourceManagerInterface* resources = GetResourceManager())
        resources->PurgeUnused();
    if (IsCreated())
        FocusView();
    return true;
}

// Returns whether the dialog ran, not what was chosen. The result is written only when it did, so
// callers set it to 0 beforehand.
bool cConstructMainWindow::RunFileChooser(uint32_t kind, int32_t* result)
{
    cKXWinMgr* manager = GetWindowManager();
    cKXWin* window = nullptr;
    if (mFileChooser == nullptr || manager == nullptr || !mFileChooser->CreateDialogWindow(&window)) {
        if (window != nullptr)
            window->Release();
        return false;
    }
    // The chooser works on this window's component; the kind is given with
    // the build, before the modal run adds the window.
    mFileChooser->SetConversionComponent(mOwner);
    mFileChooser->DoMessage(window, kMsgHandlerDialogBuild, kind, 0, 0);
    *result = manager->RunModal(window);
    window->Shutdown();
    window->Release();
    return true;
}

// True means the current building may be let go: there is none, it has no changes, the user
// answered no, or it was saved. Every other outcome returns false and keeps it.
bool cConstructMainWindow::ConfirmSaveChanges()
{
    cConversionComponent* component = Component();
    cBlockModel* model = component != nullptr ? component->GetCurrentModel() : nullptr;
    if (model == nullptr || !model->IsModified())
        return true;
    cKXWinMgr* manager = GetWindowManager();
    // With no manager the question cannot be asked, which counts as a refusal so that changes are
    // not dropped silently.
    if (manager == nullptr)
        return false;
    const cKXCounted<cKXWin> self(this);
    const cWQString text = LoadGameString(kEditorStringGroup, kSaveChangesTextInstance);
    const cWQString caption = LoadGameString(kEditorStringGroup, kSaveChangesCaptionInstance);
    const int32_t answer = manager->MessageBox(text.CStr(), caption.CStr(), kYesNoCancel, true, 0);
    // A window closed while the box was open goes on with nothing.
    if (!IsCreated())
        return false;
    if (answer == kKXMsgBoxNo)
        return true;
    if (answer != kKXMsgBoxYes)
        return false;
    cWQString path;
    // A building that already has a path is saved there without a dialog. With no path, or when
    // that save fails, the chooser below takes over.
    if (component->GetCurrentPath(path) && component->SaveBuilding(model, path.CStr()))
        return true;
    // Only a building that was saved may be replaced: a chooser that cannot
    // be shown, is cancelled or fails to save keeps it.
    int32_t result = 0;
    return RunFileChooser(kSaveBuildingChooserKind, &result) && result == 1;
}

bool cConstructMainWindow::NewModelFromPreset(uint32_t number)
{
    if (number < 1 || number > 5)
        return false;
    cConversionComponent* component = Component();
    // The component's own display is preferred; the global display system serves when there is no
    // component or it has no display.
    cKXDisplayInterface* display = component != nullptr && component->GetDisplay() != nullptr
                                       ? static_cast<cKXDisplayInterface*>(component->GetDisplay())
                                       : KXGetDisplaySystem();
    bool shown = false;
    if (cBlockModel* model = MakePresetModel(number, display)) {
        // Clears the history before the model is shown, so the new building does not start with
        // steps recorded while the preset was being made.
        model->ClearHistory();
        shown = component != nullptr && component->ShowModel(model, true);
        // Gives back the reference from MakePresetModel, whether or not the component showed the
        // model.
        model->Release();
    }
    // The view and the tab panel go back to the first edit mode.
    if (cKXMessageServerInterface* server = KXGetMessageServer())
        server->QueueMessage(cKXMessage{kMsgConstructRelay, kKXWinMsgNotify, kMsgConstructMode, 0}, false);
    // The mode message above is queued even when no model was shown; only this result tells the
    // caller which case it was.
    return shown;
}

bool cConstructMainWindow::Draw()
{
    // Stands before the early returns, so the timer is updated on each draw in either mode.
    UpdateFrameTimer();
    if (mMode != kConstructModeStart || GetWidth() <= kStartWidth)
        return true;
    cKXBuffer* buffer = GetDrawBuffer();
    if (buffer == nullptr)
        return true;
    const cKXRect& d = GetDrawRectRef();
    const int32_t mx = (d.right - d.left - kStartWidth) / 2;
    // Can be negative. At a height of 480 it is -60, so the top band runs from 0 to -60 and the
    // bottom one from 540 to 480; both count as empty and are skipped below.
    const int32_t my = (d.bottom - d.top - kStartHeight) / 2;
    if (!buffer->Lock(kKXLockColorFill))
        return true;
    // Four bands that leave the middle 800 x 600 free without overlapping. At 1024 x 768 the
    // margins are 112 and 84: the left band takes x 0 to 112 at full height, the top band x 112 to
    // 1024 down to y 84, the right band x 912 to 1024 below that, and the bottom band the rest
    // from y 684.
    const cKXRect bands[4] = {{d.left, d.top, d.left + mx, d.bottom},
                              {d.left + mx, d.top, d.right, d.top + my},
                              {d.right - mx, d.top + my, d.right, d.bottom},
                              {d.left + mx, d.bottom - my, d.right - mx, d.bottom}};
    // Clipped to the window: a screen lower than 600 gives negative margins.
    for (const cKXRect& band : bands)
        if (band.left < band.right && band.top < band.bottom)
            buffer->FillRect(0, &band, &d);
    buffer->Unlock(kKXLockColorFill);
    return true;
}

bool cConstructMainWindow::OnKeyUp(uint32_t key, uint32_t modifiers)
{
    switch (key) {
    // Queued, not run here, so the question about saving opens from DoMessage and not from inside
    // the key handler.
    case kVirtualKeyEscape: QueueCommand(kMsgConstructClose); return true;
    case kVirtualKeyV:
    case kVirtualKeyF7:
        // Both keys are swallowed without Control too; they just show nothing then.
        if ((modifiers & kKXWinModControl) != 0) {
            if (cKXWinMgr* manager = GetWindowManager()) {
                cWQString text;
                // The fixed "%s" format keeps a percent sign in the version text from being read
                // as a format code.
                text.Sprintf("%s", kConstructVersionText);
                const cWQString caption = LoadGameString(kTitleStringGroup, kVersionCaptionInstance);
                manager->MessageBox(text.CStr(), caption.CStr(), 0, true, 0);
            }
        }
        return true;
    case kVirtualKeyF9:
        if (cKXWinMgr* manager = GetWindowManager())
            manager->ReservedSet57(!manager->ReservedGet56());
        return true;
    default: return cKXWin::OnKeyUp(key, modifiers);
    }
}

bool cConstructMainWindow::OnLeftButtonDown(int32_t x, int32_t y, uint32_t buttons)
{
    return cKXWin::OnLeftButtonDown(x, y, buttons);
}
