#pragma once
// What the construct editor's screen handlers share: the handler object's
// counting (each reference also locks the program's module), the handler
// dialog they create, and small helpers for pictures, texts and placing.

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "app/handler_dialog.h"
#include "foundation/text/string_object.h"

class cKXBuffer;
class cKXWin;

// A handler of the handler dialog: ids 1 and kKXIIDWinLoader answer it.
class cScreenHandler : public cHandlerDialogLoader {
public:
    cScreenHandler() = default;
    cScreenHandler(const cScreenHandler&) = delete;
    cScreenHandler& operator=(const cScreenHandler&) = delete;

    bool QueryInterface(KXIID iid, void** out) override;
    // Count + 1 and a module lock; answers the new count.
    uint32_t AddRef() override;

    uint32_t GetRefCount() const { return mRefCount; }

protected:
    // Each screen's Release: module unlock and count - 1 (nothing at 0); the
    // last reference deletes the screen as its own class and answers 0. The
    // base has no virtual destructor: a screen's table ends with its own
    // destructor, after the screen's own operations.
    template <class Screen>
    static uint32_t ReleaseScreen(Screen* screen)
    {
        uint32_t count = 0;
        if (screen->DropReference(&count))
            delete screen;
        return count;
    }
    ~cScreenHandler() = default;

    // A handler dialog made through the COM library with the style flags set
    // in the given order, this object as its handler; one reference for the
    // caller, null when it cannot be made. answer gets SetHandler's answer.
    cHandlerDialogInterface* MakeDialog(std::initializer_list<std::pair<uint32_t, bool>> flags, bool* answer);

private:
    // Nothing at a count of 0; else module unlock and count - 1, true when
    // that let the last reference go.
    bool DropReference(uint32_t* count);

    std::atomic<uint32_t> mRefCount{0};
};

// Moves the window to the centre of its root window; false without either.
bool CenterInRoot(cKXWin* window);
// The window's native pixel of 0x00RRGGBB; 0 without a window.
uint32_t ToNativeColor(cKXWin* window, uint32_t rgb);
// The game string (group, instance); empty when missing. exists tells which.
cWQString LoadGameString(uint32_t group, uint32_t instance, bool* exists = nullptr);
// The game picture (group, instance) as a 16-bit buffer with one reference
// for the caller; null when missing.
cKXBuffer* LoadGameImage(uint32_t group, uint32_t instance);
// The picture's colour key becomes its pixel of (255, 0, 255).
void KeyMagenta(cKXBuffer* image);
// Queues a command without data at the back of the message server.
bool QueueCommand(uint32_t type);
