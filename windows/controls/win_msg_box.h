#pragma once
// What the window manager's MessageBox meets: the built-in message box
// control's interface and the interface of a message-box command, a
// replacement box a configuration may name by class id.

#include <cstdint>

#include "foundation/com/interface.h"
#include "foundation/text/string_object.h"
#include "foundation/text/variant.h"
#include "windows/controls/win_dialog.h"

inline constexpr KXCLSID kKXCLSIDWinMsgBox{0x593};
inline constexpr KXIID kKXIIDWinMsgBox{0x57C};         // cKXWinMsgBoxInterface*
inline constexpr KXIID kKXIIDMsgBoxCommand{0x6856F7};  // cKXMsgBoxCommand*

// The button ids, which are also the results of the box.
inline constexpr int32_t kKXMsgBoxAbort = 0x53018146;
inline constexpr int32_t kKXMsgBoxCancel = 0x53018147;
inline constexpr int32_t kKXMsgBoxIgnore = 0x53018148;
inline constexpr int32_t kKXMsgBoxNo = 0x53018149;
inline constexpr int32_t kKXMsgBoxOK = 0x5301814A;
inline constexpr int32_t kKXMsgBoxRetry = 0x5301814B;
inline constexpr int32_t kKXMsgBoxYes = 0x5301814C;
inline constexpr int32_t kKXMsgBoxResultFirst = kKXMsgBoxAbort;
inline constexpr int32_t kKXMsgBoxResultLast = kKXMsgBoxYes;

// Button sets: the low 16 bits of the style word.
inline constexpr uint32_t kKXMsgBoxOKOnly = 0;
inline constexpr uint32_t kKXMsgBoxOKCancel = 1;
inline constexpr uint32_t kKXMsgBoxRetryCancel = 2;
inline constexpr uint32_t kKXMsgBoxYesNo = 3;
inline constexpr uint32_t kKXMsgBoxYesNoCancel = 4;
inline constexpr uint32_t kKXMsgBoxAbortRetryIgnore = 5;

// The message box control: it ends its modal loop by posting window
// message 13 with the pressed button's id. The setters are for a box that
// has not been initialised yet.
class cKXWinMsgBoxInterface : public cKXInterface {
public:
    virtual cKXWin* GetWindow() = 0;
    // Leaves the caption colour at native pixel 0.
    virtual bool SetMessage(const cWQStringInterface& text, uint32_t style) = 0;
    virtual bool SetMessageAndCaption(const cWQStringInterface& text, const cWQStringInterface& caption,
                                      uint32_t style) = 0;
    virtual void Close() = 0;
    virtual void SetCaptionColor(uint8_t r, uint8_t g, uint8_t b) = 0;
    virtual void SetCaptionColorNative(uint32_t pixel) = 0;

protected:
    ~cKXWinMsgBoxInterface() = default;
};

// A message-box command: takes the text, the caption and the buttons as
// parameters, runs, and gives the pressed button's result.
class cKXMsgBoxCommand : public cKXInterface {
public:
    // Takes its own reference when it keeps the variant.
    virtual bool AddParameter(cWQVariant* value) = 0;
    virtual bool ReservedCommand4() { return false; }
    virtual bool ReservedCommand5() { return false; }
    virtual bool ReservedCommand6() { return false; }
    virtual bool ReservedCommand7() { return false; }
    virtual bool GetResult(cWQVariant* out) = 0;
    virtual bool ReservedCommand9() { return false; }
    virtual bool ReservedCommand10() { return false; }
    virtual bool Execute() = 0;

protected:
    ~cKXMsgBoxCommand() = default;
};

class cKXWinBtnInterface;
class cKXWinTextInterface;

// Set while the box is dragged by the mouse.
inline constexpr uint32_t kKXWinFlagDragging = 0x400;

// The built-in message box: an optional caption strip, the centred,
// wrapped message and a row of one to three buttons; Enter clicks the first
// button, Escape and Alt+F4 the last. It sizes itself at Init and stands
// in the middle of the root window.
class cKXWinMsgBox : public cKXWinDialog, public cKXWinMsgBoxInterface {
public:
    cKXWinMsgBox();
    cKXWinMsgBox(cKXWinMgr* manager, cWQKeyboardState* keyboardState);
    ~cKXWinMsgBox() override;

    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXWin::AddRef(); }
    uint32_t Release() override { return cKXWin::Release(); }
    bool Init() override;
    bool Shutdown() override;
    bool Draw() override;
    bool OnChar(uint32_t) override { return true; }
    bool OnKeyDown(uint32_t key, uint32_t modifiers) override;
    bool OnKeyUp(uint32_t, uint32_t) override { return true; }
    bool OnLeftButtonDown(int32_t x, int32_t y, uint32_t buttons) override;
    bool OnLeftButtonUp(int32_t x, int32_t y, uint32_t buttons) override;
    bool OnMouseMove(int32_t x, int32_t y, uint32_t buttons) override;
    bool OnNotify(uint32_t code, uintptr_t data) override;

    // The interface part.
    cKXWin* GetWindow() override { return this; }
    bool SetMessage(const cWQStringInterface& text, uint32_t style) override;
    bool SetMessageAndCaption(const cWQStringInterface& text, const cWQStringInterface& caption,
                              uint32_t style) override;
    void Close() override { Shutdown(); }
    void SetCaptionColor(uint8_t r, uint8_t g, uint8_t b) override { mCaptionColor = RGBToNative(r, g, b); }
    void SetCaptionColorNative(uint32_t pixel) override { mCaptionColor = pixel; }

    const cWQString& GetText() const { return mMessage; }
    uint32_t GetStyle() const { return mStyle; }
    uint32_t GetCaptionColor() const { return mCaptionColor; }
    cKXWinBtnInterface* GetDefaultButton() const { return mDefault; }
    cKXWinBtnInterface* GetCancelButton() const { return mCancel; }
    cKXWinTextInterface* GetCaptionText() const { return mCaptionText; }
    cKXWinTextInterface* GetMessageText() const { return mMessageText; }

private:
    cKXWinTextInterface* MakeText(const cWQStringInterface& text);
    bool AddPart(cKXWin* window);
    cKXWinBtnInterface* CreateButton(int32_t id);
    void ReleaseParts();
    void ForgetParts();

    cWQString mMessage;
    uint32_t mStyle = 0;
    uint32_t mCaptionColor = 0;
    cKXWinBtnInterface* mDefault = nullptr;          // one reference
    cKXWinBtnInterface* mCancel = nullptr;           // one reference (the default's second with one button)
    cKXWinTextInterface* mCaptionText = nullptr;     // one reference
    cKXWinTextInterface* mMessageText = nullptr;     // one reference
    uint32_t mFrameLight = 0;
    uint32_t mFrameDark = 0;
};
