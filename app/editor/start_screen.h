#pragma once
// cButtonBarScreen: the handler of the construct editor's start window, a
// frameless picture with four hover buttons and three texts. A click only
// queues a command for the construct main window.

#include <cstdint>

#include "app/editor/construct_messages.h"
#include "app/editor/screen_handler.h"

class cKXWin;

inline constexpr uint32_t kStartWindowID = 0x63CC678E;

// The start window's buttons and texts.
inline constexpr uint32_t kStartOpenButtonID = 0xA3CCA1C1;
inline constexpr uint32_t kStartNewButtonID = 0xA3CCA1C0;
inline constexpr uint32_t kStartExitButtonID = 0xA2FBB0B3;
inline constexpr uint32_t kStartCenteredButtonID = 0x63FA2883;
// No window of the start screen has this id; a click with it still queues
// the construct view's command.
inline constexpr uint32_t kStartViewCommandButtonID = 0xE2FBA4B4;
inline constexpr uint32_t kStartTitleID = 0x75C2D16C;
inline constexpr uint32_t kStartBottomRightID = 0x75C2C8BF;
inline constexpr uint32_t kStartBottomLeftID = 0x75C2C8BE;

struct cLabelDesc {
    uint32_t id = 0;
    uint32_t stringGroup = 0;
    uint32_t stringInstance = 0;
    uint32_t alignment = 0;  // 0 to 8
    uint32_t fontID = 0;
    uint32_t textColor = 0;    // 0x00RRGGBB
    uint32_t secondColor = 0;  // 0x00RRGGBB
};

// Option bit of a hover button: the picture's magenta pixels are its key.
inline constexpr uint32_t kHoverButtonKeyMagenta = 0x1;

struct cHoverButtonDesc {
    uint32_t id = 0;
    uint32_t options = 0;
    uint32_t imageGroup = kScreenImageGroup;
    uint32_t imageInstance = 0;  // 0: no picture
    uint32_t labelID = 0;
    uint32_t labelGroup = kEditorStringGroup;
    uint32_t labelInstance = 0;  // 0: no label
    int32_t labelOffset = 0;     // from the button's top to the label's
};

class cButtonBarScreen : public cScreenHandler {
public:
    // Id 1 always; kKXIIDWinLoader only for a non-null out.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t Release() override { return ReleaseScreen(this); }
    bool DoMessage(cKXWin* window, uint32_t type, uintptr_t param1, uintptr_t param2, uintptr_t param3) override;
    virtual ~cButtonBarScreen() = default;

    // The start window, with one reference for out; false (out untouched)
    // when the dialog cannot be made.
    bool CreateWindow(cKXWin** out);

    static bool AddLabel(cKXWin* parent, const cLabelDesc& label, int32_t x, int32_t y);
    static bool AddHoverButton(cKXWin* parent, const cHoverButtonDesc& button, int32_t x, int32_t y);

private:
    bool Build(cKXWin* window);
};
