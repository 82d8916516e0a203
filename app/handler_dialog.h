#pragma once
// cHandlerDialog: the program's one dialog window. It draws a background and
// a thin frame, may show a caption strip (cDialogFramePanel) and a side
// strip, moves and resizes by dragging its frame, and closes on Escape. What
// it holds, its size limits, its layout and its input handling come from a
// handler object (any object answering kKXIIDWinLoader) attached to it.

#include <cstdint>

#include "foundation/com/unknown.h"
#include "windows/core/script_win.h"
#include "windows/core/win.h"

class cDialogFramePanel;
class cKXBuffer;

inline constexpr KXCLSID kCLSIDHandlerDialog{0xA2A79FD0};
inline constexpr KXIID kIIDHandlerDialog{0xA2A79FD1};  // cHandlerDialogInterface*

// What the dialog asks its handler (DoMessage's type).
inline constexpr uint32_t kMsgHandlerDialogBuild = 0xA2BF8ACE;
inline constexpr uint32_t kMsgHandlerDialogDestroy = 0xA2BF8ACF;
// param1: int32_t[4] min width, min height, max width, max height of the
// client area; param2: the proposed client rectangle.
inline constexpr uint32_t kMsgHandlerDialogGetSizeLimits = 0xA2BF8AD0;
// param1: the client rectangle.
inline constexpr uint32_t kMsgHandlerDialogLayout = 0xA2BF8AD1;
// param1: x << 16 | (y & 0xFFFF); param2: bool* answer.
inline constexpr uint32_t kMsgHandlerDialogHitTest = 0xA2BF8AD2;
// A message-server message: param1 the id of the dialog to fit again.
inline constexpr uint32_t kMsgHandlerDialogRelayout = 0xA2BF8AD4;

// Child ids of the dialog's own parts.
inline constexpr uint32_t kFramePanelID = 0x42B7C351;
inline constexpr uint32_t kSideStripID = 0x42B7C352;
inline constexpr uint32_t kFrameCloseButtonID = 0x42B7C353;
inline constexpr uint32_t kFrameThirdButtonID = 0x42B7C354;
inline constexpr uint32_t kFrameSecondButtonID = 0x42B7C355;

// Style flags.
inline constexpr uint32_t kDialogMovable = 0x1;
inline constexpr uint32_t kDialogResizable = 0x2;
inline constexpr uint32_t kDialogEscapeCloses = 0x4;
inline constexpr uint32_t kDialogCloseButton = 0x10;
inline constexpr uint32_t kDialogSecondButton = 0x20;
inline constexpr uint32_t kDialogThirdButton = 0x40;
inline constexpr uint32_t kDialogCloseDisabled = 0x100;
inline constexpr uint32_t kDialogSecondDisabled = 0x200;
inline constexpr uint32_t kDialogThirdDisabled = 0x400;
inline constexpr uint32_t kDialogNoFramePanel = 0x1000;
inline constexpr uint32_t kDialogNoBackground = 0x2000;
inline constexpr uint32_t kDialogNoOutline = 0x4000;
inline constexpr uint32_t kDialogNoDraw = 0x8000;
inline constexpr uint32_t kDialogSideStrip = 0x10000;

// Style ids the dialog reads.
inline constexpr uint32_t kStyleItemDialogBackground = 0xE2B14588;
inline constexpr uint32_t kStyleColorBevelFace = 0x62E56A2C;
inline constexpr uint32_t kStyleColorBevelEdge = 0x62E56A2D;

// The handler's table (kKXIIDWinLoader): window is always the dialog's.
class cHandlerDialogLoader : public cKXInterface {
public:
    virtual bool DoMessage(cKXWin* window, uint32_t type, uintptr_t param1, uintptr_t param2, uintptr_t param3) = 0;

protected:
    ~cHandlerDialogLoader() = default;
};

// Release as the handlers answer it: the count as it was before the call;
// a handler whose count was 1 or less is destroyed and 0 answered.
template <class T>
uint32_t ReleaseHandler(T* handler, uint32_t& count)
{
    if (count <= 1) {
        delete handler;
        return 0;
    }
    return count--;
}

// The same pair for handlers whose every reference also locks the program's
// module (AddRef answers the count before the call too).
inline uint32_t AddRefLockedHandler(uint32_t& count)
{
    KXCOMDirectorAddRef();
    return count++;
}
template <class T>
uint32_t ReleaseLockedHandler(T* handler, uint32_t& count)
{
    if (count > 0)
        KXCOMDirectorRelease();
    return ReleaseHandler(handler, count);
}

// The script window's eight entries (SetHandler at 7 asks the handler for
// kKXIIDWinLoader and answers false when it does not answer; the dialog then
// has none), then the dialog's own.
class cHandlerDialogInterface : public cKXScriptWinInterface {
public:
    virtual bool SetDataByIndex(uint32_t index, uintptr_t value) = 0;
    virtual bool GetDataByIndex(uint32_t index, uintptr_t* out) = 0;
    virtual bool GetFrameRect(cKXRect* out) = 0;
    virtual bool SetFrameWidths4(int32_t left, int32_t top, int32_t right, int32_t bottom) = 0;
    virtual bool GetFrameWidths4(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) = 0;
    virtual bool GetHandler(cHandlerDialogLoader** out) = 0;
    virtual bool AttachHandler(cKXInterface* handler) = 0;
    virtual bool SetBackground(uint32_t kind, cKXBuffer* object) = 0;
    virtual bool GetBackground(uint32_t* kind, cKXBuffer** object) = 0;
    virtual bool SetUserData(uintptr_t value) = 0;
    virtual uintptr_t GetUserData() = 0;
    virtual bool SetFrameWidths(uint8_t horizontal, uint8_t vertical) = 0;
    virtual bool GetFrameWidths(uint8_t* horizontal, uint8_t* vertical) = 0;
    virtual bool CreateChild(uint32_t id, uint8_t shape, uint8_t edgeFlags, const cKXRect& rect) = 0;
    virtual bool PlaceChild(uint32_t id, int32_t y) = 0;
    virtual bool DestroyChildByID(uint32_t id) = 0;

protected:
    ~cHandlerDialogInterface() = default;
};

class cHandlerDialog : public cKXWin, public cHandlerDialogInterface {
public:
    cHandlerDialog();
    ~cHandlerDialog() override;

    // kIIDHandlerDialog and kKXIIDScriptWin the dialog's interface; the rest
    // as the window.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXWin::AddRef(); }
    uint32_t Release() override { return cKXWin::Release(); }
    bool DoMessage(const cKXMessage& message) override;
    bool Init() override;
    bool Shutdown() override;
    bool SetArea(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    bool ContainsScreenPoint(int32_t x, int32_t y) override;
    void SetCaption(const cWQStringInterface& caption) override;
    bool Draw() override;
    bool ContainsLocalPoint(int32_t x, int32_t y) override;
    bool OnKeyDown(uint32_t key, uint32_t modifiers) override;
    bool OnKeyUp(uint32_t key, uint32_t modifiers) override;
    bool OnLeftButtonDown(int32_t x, int32_t y, uint32_t buttons) override;
    bool OnLeftButtonUp(int32_t x, int32_t y, uint32_t buttons) override;
    bool OnMouseMove(int32_t x, int32_t y, uint32_t buttons) override;
    bool OnNotify(uint32_t code, uintptr_t data) override;

    // The dialog's interface.
    cKXWin* GetWindow() override { return this; }
    uint32_t GetClassID() override { return KXValue(kCLSIDHandlerDialog); }
    bool IsStyleFlagSet(uint32_t mask) override { return (mStyleFlags & mask) != 0; }
    bool SetStyleFlag(uint32_t mask, bool on) override;
    bool SetHandler(cKXInterface* handler) override;
    bool SetDataByIndex(uint32_t index, uintptr_t value) override;
    bool GetDataByIndex(uint32_t index, uintptr_t* out) override;
    bool GetFrameRect(cKXRect* out) override;
    bool SetFrameWidths4(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    bool GetFrameWidths4(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) override;
    bool GetHandler(cHandlerDialogLoader** out) override;
    bool AttachHandler(cKXInterface* handler) override { return SetHandler(handler); }
    bool SetBackground(uint32_t kind, cKXBuffer* object) override;
    bool GetBackground(uint32_t* kind, cKXBuffer** object) override;
    bool SetUserData(uintptr_t value) override;
    uintptr_t GetUserData() override { return mUserData; }
    bool SetFrameWidths(uint8_t horizontal, uint8_t vertical) override;
    bool GetFrameWidths(uint8_t* horizontal, uint8_t* vertical) override;
    bool CreateChild(uint32_t id, uint8_t shape, uint8_t edgeFlags, const cKXRect& rect) override;
    bool PlaceChild(uint32_t id, int32_t y) override;
    bool DestroyChildByID(uint32_t id) override;

    bool FitToHandler();
    bool CreateFramePanel();
    bool RemoveFramePanel();
    bool CreateSideStrip();
    bool DestroySideStrip();
    cKXRect ComputeClientRect(int32_t width, int32_t height);
    cKXRect ClientToOuterRect(const cKXRect& client);
    void FitBevelsToFrame();
    int32_t GetHitZone(int32_t x, int32_t y);
    bool Close();

    cDialogFramePanel* GetFramePanel() const { return mFramePanel; }
    int32_t GetMinWidth() const { return mMinWidth; }
    int32_t GetMinHeight() const { return mMinHeight; }
    int32_t GetDragZone() const { return mDragZone; }

private:
    bool Ask(uint32_t type, uintptr_t param1, uintptr_t param2, uintptr_t param3);
    // Outer size of a client rectangle after the handler's limits.
    bool LimitedOuterSize(cKXRect client, int32_t* width, int32_t* height);
    void DrawOutline(cKXBuffer* buffer, const cKXRect& area);

    uint32_t mStyleFlags = 0;
    int32_t mDragZone = 0;
    int32_t mMinWidth = 0;
    int32_t mMinHeight = 0;
    cDialogFramePanel* mFramePanel = nullptr;  // one reference
    uint32_t mBackgroundKind = 0;
    cKXBuffer* mBackground = nullptr;  // one reference
    cKXRect mClient;
    cHandlerDialogLoader* mHandler = nullptr;  // one reference
    uintptr_t mUserData = 0;
    uint8_t mFrameWidthH = 4;
    uint8_t mFrameWidthV = 4;
    int32_t mAnchorX = 0;
    int32_t mAnchorY = 0;
    bool mRelayoutTarget = false;
};

// The registered factory: a new dialog with count 0, as its interface.
cKXInterface* CreateHandlerDialog();
