#pragma once
// What the window manager's MessageBox meets: the built-in message box
// control's interface and the interface of a message-box command, a
// replacement box a configuration may name by class id.

#include <cstdint>

#include "foundation/interface.h"
#include "foundation/variant.h"

class cKXWin;

inline constexpr KXCLSID kKXCLSIDWinMsgBox{0x593};
inline constexpr KXIID kKXIIDWinMsgBox{0x57C};         // cKXWinMsgBoxInterface*
inline constexpr KXIID kKXIIDMsgBoxCommand{0x6856F7};  // cKXMsgBoxCommand*

// The seven button results of a message box.
inline constexpr int32_t kKXMsgBoxResultFirst = 0x53018146;
inline constexpr int32_t kKXMsgBoxResultLast = 0x5301814C;

// The message box control: it ends its modal loop by posting window
// message 13 with the pressed button's result.
class cKXWinMsgBoxInterface : public cKXInterface {
public:
    virtual cKXWin* GetWindow() = 0;
    // Text, caption and button set; true when the box is ready to run.
    virtual bool Setup(const char* text, const char* caption, uint32_t buttons) = 0;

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
