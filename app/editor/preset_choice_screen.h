#pragma once
// cPresetChoiceScreen: the handler of the construct editor's new-building
// dialog, a small framed dialog with five size presets as radio buttons, an
// OK picture button and the frame's close button.

#include <cstdint>

#include "app/editor/screen_handler.h"

class cKXWin;

inline constexpr uint32_t kPresetFirst = 0x75C408C9;
inline constexpr uint32_t kPresetLast = 0x75C408CD;

inline constexpr uint32_t kPresetChoiceOK = 0x05C3F90C;
inline constexpr uint32_t kPresetChoiceCancel = 0x05C3F90D;

inline constexpr uint32_t kPresetOKButtonID = 0xA2FBB0B4;
inline constexpr uint32_t kPresetGroupID = 0xA2FBB0B6;
inline constexpr uint32_t kPresetTextID = 0x15EE566F;
inline constexpr uint32_t kPresetStripID = 0x45EE564E;
// A second cancel id; no button of the dialog has it.
inline constexpr uint32_t kPresetCancelID = 0xA3CCA1C6;

// Style colours of the dialog.
inline constexpr uint32_t kStyleColorPresetGroup = 0x62E56A2E;

inline bool IsPresetID(uint32_t id) { return id >= kPresetFirst && id <= kPresetLast; }

class cPresetChoiceScreen : public cScreenHandler {
public:
    uint32_t Release() override { return ReleaseScreen(this); }
    bool DoMessage(cKXWin* window, uint32_t type, uintptr_t param1, uintptr_t param2, uintptr_t param3) override;
    // The dialog with one reference for out; false for a null out or when
    // it cannot be made.
    virtual bool CreateWindow(cKXWin** out);
    // Runs the dialog with current selected (the first preset when current
    // is none of the five). kPresetChoiceOK with the group's selection in
    // choice, or kPresetChoiceCancel with choice 0 (untouched when the
    // dialog could not be made).
    virtual uint32_t RunChoice(uint32_t current, uint32_t* choice);
    virtual ~cPresetChoiceScreen() = default;

private:
    bool OnClick(cKXWin* window, uint32_t id);
    bool EndChoice(cKXWin* window, uint32_t result);
    bool Build(cKXWin* window);
    bool GetSizeLimits(cKXWin* window, int32_t* limits);
    bool Relayout(cKXWin* window, const cKXRect& client);
};
