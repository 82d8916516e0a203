#pragma once
// cKXMainWindowW95: the program's one top-level window. It carries the
// display (DirectDraw is bound to it; in windowed operation the display
// buffer is shown in its client area), follows moves and size changes,
// switches its style between full screen and a window, keeps the system
// palette, and turns the host's input into window messages for its input
// target, the window manager.

#include <cstdint>

#include "foundation/runtime/message.h"
#include "foundation/text/string_object.h"
#include "foundation/com/unknown.h"
#include "graphics/buffers/rect.h"
#include "platform/host/window.h"

class cKXBuffer;
class cKXDisplaySystem;

inline constexpr KXIID kKXIIDMainWindow{0x5A5};               // cKXMainWindowW95*
inline constexpr KXIID kKXIIDMainWindowWin32{0xE46397DB};     // cKXMainWindowWin32*
inline constexpr uint32_t kKXMsgOSMessage = 0x5A4FC3D5;       // param1: a cKXOSMessage*
inline constexpr const char* kKXMainWindowClass = "Kestrix";

// A host message offered to the message server's targets before the main
// window handles it; a target that sets result to a value other than 0
// takes the message.
struct cKXOSMessage {
    plat::WindowHandle window = 0;
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    intptr_t result = 0;
};

// The window system's root window, as the main window uses it.
class cKXRootWindow {
public:
    virtual bool SetArea(const cKXRect& area) = 0;
    // Draws the window tree into the display buffer.
    virtual bool Update() = 0;

protected:
    ~cKXRootWindow() = default;
};

// The window manager as the main window's input target: where translated
// input goes (results are ignored).
class cKXInputTarget {
public:
    virtual cKXRootWindow* GetRootWindow() = 0;
    // Mouse messages: to the capture window, else the window under the mouse.
    virtual bool RouteMouseMessage(const cKXMessage& message) = 0;
    // Keys and characters: to the focus window.
    virtual bool RouteKeyMessage(const cKXMessage& message) = 0;
    // Queued for the next update; a null window means every window.
    virtual bool PostMessageRecord(cKXMessageTarget* window, const cKXMessage& message) = 0;
    virtual bool SetCapture(cKXMessageTarget* window) = 0;
    virtual bool InvalidateAll() = 0;

protected:
    ~cKXInputTarget() = default;
};

class cKXMainWindowWin32 : public cKXInterface {
public:
    virtual plat::WindowHandle GetHandle() = 0;

protected:
    ~cKXMainWindowWin32() = default;
};

// Style flags of the windowed style.
inline constexpr uint32_t kKXMainWindowBorder = 0x4;
inline constexpr uint32_t kKXMainWindowCaption = 0x2;
inline constexpr uint32_t kKXMainWindowSysMenu = 0x8;
inline constexpr uint32_t kKXMainWindowMinimizeBox = 0x10;
inline constexpr uint32_t kKXMainWindowMaximizeBox = 0x20;
inline constexpr uint32_t kKXMainWindowStyleFlags = 0x1B;

class cKXMainWindowW95 : public cKXMainInterface, public cKXMainWindowWin32 {
public:
    // The display system that makes the window (not counted).
    explicit cKXMainWindowW95(cKXDisplaySystem* display);
    cKXMainWindowW95(const cKXMainWindowW95&) = delete;
    cKXMainWindowW95& operator=(const cKXMainWindowW95&) = delete;

    // 1 and 0x5A5 give the object, 0xE46397DB its Win32 interface.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    // Destroys the object when the count is 1 or less.
    uint32_t Release() override;

    virtual bool Create(const cKXRect& rect);
    virtual bool Shutdown();
    virtual bool ReservedCall1() { return true; }
    virtual bool ReservedCall2() { return true; }
    virtual void SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
    virtual cKXRect* GetRect(cKXRect* out);
    virtual void ShowAndFocus();
    virtual void Show();
    virtual void SetTitle(const cWQStringInterface& title);
    virtual void OnMoveOrSize();
    virtual void InvalidateAll();
    virtual bool ApplyWindowedStyle();
    virtual bool ApplyFullScreenStyle();
    virtual void PausePainting() { mPaintingPaused = true; }
    virtual void ResumePainting() { mPaintingPaused = false; }
    virtual void SetScreenBuffer(cKXBuffer* buffer) { mScreenBuffer = buffer; }
    virtual cKXBuffer* GetScreenBuffer() { return mScreenBuffer; }
    virtual void SetInputTarget(cKXInputTarget* target) { mInputTarget = target; }
    virtual void SetPassThrough(bool on) { mPassThrough = on; }
    virtual int32_t GetMouseX() { return mMouseX; }
    virtual int32_t GetMouseY() { return mMouseY; }
    virtual void UpdateRoot();
    virtual void CentreOnWorkArea(uintptr_t unused);
    virtual uint32_t GetWidth() { return static_cast<uint32_t>(mRect.right - mRect.left); }
    virtual uint32_t GetHeight() { return static_cast<uint32_t>(mRect.bottom - mRect.top); }
    virtual int32_t GetLeft() { return mRect.left; }
    virtual int32_t GetTop() { return mRect.top; }
    virtual int32_t GetRight() { return mRect.right; }
    virtual int32_t GetBottom() { return mRect.bottom; }
    virtual ~cKXMainWindowW95();

    // cKXMainWindowWin32
    plat::WindowHandle GetHandle() override { return mWindow; }

    // The display system is going away: the window no longer reaches it.
    void ForgetDisplay() { mDisplay = nullptr; }

    // The window procedure's work.
    intptr_t HandleMessage(plat::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
    // Turns a host input message into a window message; false (type 0) for
    // any other message.
    bool TranslateInput(cKXMessage* out, uint32_t message, uintptr_t wParam, intptr_t lParam);
    // The host style for the style flags (full screen: a visible popup).
    uint32_t GetWindowStyle(uint32_t flags);
    // Releases (create false) or makes the window's logical palette.
    bool UpdatePalette(bool create);

    // State for tests.
    bool IsInitialised() const { return mInitialised; }
    uint32_t GetStyleFlags() const { return mStyleFlags; }
    const char* GetTitle() const { return mTitle; }
    bool IsPaintingPaused() const { return mPaintingPaused; }
    plat::PaletteHandle GetPalette() const { return mPalette; }
    uint32_t GetWheelMessage() const { return mWheelMessage; }
    cKXInputTarget* GetInputTarget() const { return mInputTarget; }

private:
    bool CreateHostWindow();
    intptr_t RealisePalette();

    cKXDisplaySystem* mDisplay;
    bool mInitialised = false;
    plat::PaletteHandle mPalette = 0;
    uint32_t mStyleFlags = 0;
    char* mTitle = nullptr;
    bool mPaintingPaused = false;
    int32_t mMouseX = 0;
    int32_t mMouseY = 0;
    bool mPassThrough = false;
    uint32_t mWheelMessage = 0xFFFFFFFF;
    cKXBuffer* mScreenBuffer = nullptr;
    cKXInputTarget* mInputTarget = nullptr;
    plat::WindowHandle mWindow = 0;
    cKXRect mRect;
    int32_t mRefCount = 0;
};

// The window procedure of the class "Kestrix": the current main window's
// HandleMessage.
intptr_t KXMainWindowProc(plat::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// The main window the procedure works on (set by the constructor).
cKXMainWindowW95* KXGetCurrentMainWindow();
