#pragma once
// cAppFrameWindow: the one window under the root. It paints the screen
// behind the dialogs in its back colour and, once added, starts the
// converter dialog by posting itself kMsgFrameStart.

#include "windows/core/win.h"

class cConverterApp;

inline constexpr uint32_t kMsgFrameStart = 0xFA94234E;
inline constexpr uint32_t kAppFrameWindowID = 0x6104489A;

class cAppFrameWindow : public cKXWin {
public:
    explicit cAppFrameWindow(cConverterApp* app) : mApp(app) {}
    ~cAppFrameWindow() override;

    bool DoMessage(const cKXMessage& message) override;
    bool Init() override;
    bool Shutdown() override;
    bool Draw() override;
    // Q quits; every key ends here.
    bool OnKeyDown(uint32_t key, uint32_t modifiers) override;
    bool OnLeftButtonDown(int32_t, int32_t, uint32_t) override { return true; }
    // Notifications that bubble up this far end here.
    bool OnNotify(uint32_t, uintptr_t) override { return true; }

private:
    cConverterApp* mApp;
};
