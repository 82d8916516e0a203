#pragma once
// cCenteredScreen: the handler of the construct editor's information screen,
// a frameless 800 x 600 picture with the editor's title and seven
// illustrated entries, every text with a drop shadow. A key release or a
// left press closes it.

#include <cstdint>

#include "app/editor/screen_handler.h"

class cKXWin;
class cKXWinTextInterface;

class cCenteredScreen : public cScreenHandler {
public:
    uint32_t Release() override { return ReleaseScreen(this); }
    bool DoMessage(cKXWin* window, uint32_t type, uintptr_t param1, uintptr_t param2, uintptr_t param3) override;
    // The screen's window with one reference for out; false when it cannot
    // be made or out is null.
    virtual bool CreateWindow(cKXWin** out);
    virtual ~cCenteredScreen() = default;

    // Two texts, the shadow 2 right and 1 down under the front one; the
    // front text's interface for the caller to release, or null.
    static cKXWinTextInterface* AddShadowedText(cKXWin* parent, int32_t x, int32_t y, int32_t width,
                                                const cWQString& text, uint32_t alignment, uint32_t fontID);

private:
    static bool Build(cKXWin* window);
    static bool Close(cKXWin* window);
    // Icon left of x, heading and text from y on; y ends below them.
    static void AddEntry(cKXWin* parent, int32_t x, int32_t* y, int32_t width, uint32_t icon, uint32_t heading,
                         uint32_t text);
};
