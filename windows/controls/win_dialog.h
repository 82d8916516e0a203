#pragma once
// cKXWinDialog: the base of windows run in the window manager's modal loop.
// It gives the hot keys of its direct children the focus and the key,
// swallows characters and key releases so nothing behind it sees them, and
// ends its loop with a result through EndDialog.

#include <cstdint>

#include "windows/core/win.h"

inline constexpr KXIID kKXIIDWinDialog{0xC12E57E2};  // cKXWinDialogInterface*

class cKXWinDialogInterface : public cKXInterface {
public:
    // Posts the end of the modal loop running this window; the window stays
    // open until the caller of RunModal shuts it down.
    virtual bool EndDialog(uint32_t result) = 0;

protected:
    ~cKXWinDialogInterface() = default;
};

class cKXWinDialog : public cKXWin, public cKXWinDialogInterface {
public:
    cKXWinDialog() = default;
    cKXWinDialog(cKXWinMgr* manager, cWQKeyboardState* keyboardState) : cKXWin(manager, keyboardState) {}
    ~cKXWinDialog() override;

    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXWin::AddRef(); }
    uint32_t Release() override { return cKXWin::Release(); }
    bool OnChar(uint32_t) override { return true; }
    bool OnKeyDown(uint32_t key, uint32_t modifiers) override;
    bool OnKeyUp(uint32_t, uint32_t) override { return true; }

    bool EndDialog(uint32_t result) override;
};
