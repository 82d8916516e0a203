#pragma once
// cKXMessage: the record of framework and window messages, and the
// interface of whoever receives them.

#include <cstdint>

#include "foundation/com/interface.h"

struct cKXMessage {
    uint32_t type = 0;  // 0 is never delivered by SendMessage
    uintptr_t param1 = 0;
    uintptr_t param2 = 0;
    uintptr_t param3 = 0;

    bool operator==(const cKXMessage&) const = default;
};

// Window message types of the window system (1 to 18).
inline constexpr uint32_t kKXWinMsgChar = 4;
inline constexpr uint32_t kKXWinMsgKeyDown = 5;
inline constexpr uint32_t kKXWinMsgKeyUp = 6;
inline constexpr uint32_t kKXWinMsgLeftButtonDown = 7;
inline constexpr uint32_t kKXWinMsgRightButtonDown = 8;
inline constexpr uint32_t kKXWinMsgLeftButtonUp = 9;
inline constexpr uint32_t kKXWinMsgRightButtonUp = 10;
inline constexpr uint32_t kKXWinMsgMouseMove = 11;
inline constexpr uint32_t kKXWinMsgMouseWheel = 12;
inline constexpr uint32_t kKXWinMsgCaptureChanged = 16;

// Framework messages.
inline constexpr uint32_t kKXMsgAppActivate = 0x4348B111;  // param1: the activation flag

class cKXMessageTarget : public cKXInterface {
public:
    // The result is the target's own; the message server ignores it.
    virtual bool DoMessage(const cKXMessage& message) = 0;
};
