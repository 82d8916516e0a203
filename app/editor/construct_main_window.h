#pragma once
// cConstructMainWindow: the top of the construct editor's window tree. A
// full-screen window that owns the construct view, switches between the
// start window and the editor window (the view beside the tab panel), runs
// the editor's modal dialogs (new building from a size preset, open and
// save through the building file chooser, the centred screen) and answers
// the editor's commands, which reach it through the message server. Every
// paint moves the editor's frame timer on.

#include <cstdint>
#include <vector>

#include "building/conversion/conversion_component.h"

class cBuildingFileChooser;
class cButtonBarScreen;
class cPresetChoiceScreen;
class cTabPanelScreen;

// Window modes: the start window or the editor window shown.
inline constexpr uint32_t kConstructModeStart = 0;
inline constexpr uint32_t kConstructModeEditor = 2;

// The relayed notification that sets the construct view's edit mode.
inline constexpr uint32_t kMsgConstructRelay = 0x63CC69B7;
inline constexpr uint32_t kMsgConstructMode = 0x63CC69A6;

// The save-changes question and the version box: game strings.
inline constexpr uint32_t kSaveChangesTextInstance = 0x25B;
inline constexpr uint32_t kSaveChangesCaptionInstance = 0x25A;
inline constexpr uint32_t kVersionCaptionInstance = 0x30;
inline constexpr const char* kConstructVersionText = "2.0.028";

// Whoever hosts the editor may take its close command (after the save
// question) with the arguments (0, 0); this program has no such host, so
// without one the command ends after the question.
using ConstructQuitRequest = void (*)(uintptr_t data, uint32_t a, uint32_t b);
void SetConstructQuitRequest(ConstructQuitRequest request, uintptr_t data);

class cConstructMainWindow : public cConstructMainWindowBase {
public:
    // component: the conversion component whose model and view the window
    // uses; null is the converter core's.
    explicit cConstructMainWindow(cConversionComponent* component = nullptr);
    ~cConstructMainWindow() override;

    bool DoMessage(const cKXMessage& message) override;
    bool Init() override;
    bool Shutdown() override;
    bool Draw() override;
    bool OnKeyUp(uint32_t key, uint32_t modifiers) override;
    bool OnLeftButtonDown(int32_t x, int32_t y, uint32_t buttons) override;

    // A new model of preset number 1 to 5 shown in the view; false for
    // another number or when it cannot be made or shown. The view's edit
    // mode is reset in every case but a bad number.
    bool NewModelFromPreset(uint32_t number);
    // Whether the caller may replace the current building: true when it has
    // no unsaved changes, when they are to be dropped, or when they were
    // saved; false when the user cancels or the save did not happen.
    bool ConfirmSaveChanges();
    // Hides the start window, shows the editor window.
    void ShowEditor();

    uint32_t GetMode() const { return mMode; }
    cKXWin* GetStartWindow() const { return mStartWindow; }
    cKXWin* GetEditorWindow() const { return mEditorWindow; }
    cConstructView* GetView() const { return mView; }
    cTabPanelScreen* GetEditorScreen() const { return mEditorScreen; }
    cBuildingFileChooser* GetFileChooser() const { return mFileChooser; }
    const std::vector<uint32_t>& GetMessageTypes() const { return mMessageTypes; }

private:
    cConversionComponent* Component() const;
    void Register(bool on);
    void FocusView();
    bool OnNewFromPreset();
    bool OnOpen();
    bool OnSaveAs();
    bool OnShowCenteredScreen();
    // Runs the building file chooser of the kind modally; false when its
    // dialog cannot be made, else true with the modal result.
    bool RunFileChooser(uint32_t kind, int32_t* result);

    cButtonBarScreen* mStartScreen = nullptr;      // one reference
    cPresetChoiceScreen* mPresetChoice = nullptr;  // one reference
    cBuildingFileChooser* mFileChooser = nullptr;  // one reference
    cTabPanelScreen* mEditorScreen = nullptr;      // one reference
    cKXWin* mStartWindow = nullptr;                // one reference
    cKXWin* mEditorWindow = nullptr;               // one reference
    uint32_t mMode = kConstructModeStart;
    std::vector<uint32_t> mMessageTypes;
};

// Makes GetMainWindow of every conversion component build this window.
void InstallConstructMainWindow();
