#pragma once
// Window messages: the message types, the notification codes controls send
// their owners, the modifier and button bits, and the operating-system
// message numbers that carry window messages to the main window and back.
//
// A window message is a cKXMessage whose type is one of the kinds below;
// its parameters are pointer-wide, so a window pointer travels whole.

#include <cstdint>

#include "foundation/runtime/message.h"

// Message types. 4 to 12 and 16 are declared with the message record.
inline constexpr uint32_t kKXWinMsgDestroy = 1;        // param1: the window to destroy
inline constexpr uint32_t kKXWinMsgApp2 = 2;           // carried, not dispatched
inline constexpr uint32_t kKXWinMsgNotify = 3;         // param1: code, param2: sender data, param3: extra
inline constexpr uint32_t kKXWinMsgModalDone = 13;     // param1: the modal window, param2: its result
inline constexpr uint32_t kKXWinMsgFocusLost = 14;     // param1: the new focus window
inline constexpr uint32_t kKXWinMsgFocusGained = 15;   // param1: the previous focus window
inline constexpr uint32_t kKXWinMsgMouseEnter = 17;    // param1: the previous hover window
inline constexpr uint32_t kKXWinMsgMouseLeave = 18;    // param1: the next hover window

// Operating-system message numbers of the window message types.
inline constexpr uint32_t kKXOSMsgWinDestroy = 0x600;
inline constexpr uint32_t kKXOSMsgWinApp2 = 0x601;
inline constexpr uint32_t kKXOSMsgWinNotify = 0x500;
inline constexpr uint32_t kKXOSMsgWinModalDone = 0x700;
inline constexpr uint32_t kKXOSMsgWin19 = 0x900;
inline constexpr uint32_t kKXOSMsgWin21 = 0x800;
inline constexpr uint32_t kKXOSMsgWin22 = 0x801;
inline constexpr uint32_t kKXOSMsgWin23 = 0x802;
inline constexpr uint32_t kKXOSMsgActivateApp = 0x1C;

// The operating-system number of a window message type (or of
// kKXMsgAppActivate); 0 for a type without one.
uint32_t KXWinTypeToOSMessage(uint32_t type);

// Notification codes (param1 of kKXWinMsgNotify).
inline constexpr uint32_t kKXWinNotifyBtnClick = 0x1;
inline constexpr uint32_t kKXWinNotifyBtnToggled = 0x2;
inline constexpr uint32_t kKXWinNotifyGroupSelect = 0x3;
inline constexpr uint32_t kKXWinNotifyListSelect = 0x6;
inline constexpr uint32_t kKXWinNotifyListActivate = 0x7;
inline constexpr uint32_t kKXWinNotifyTextChanged = 0x8;
inline constexpr uint32_t kKXWinNotifyTextEnter = 0x9;
inline constexpr uint32_t kKXWinNotifyComboSelect = 0xB;
inline constexpr uint32_t kKXWinNotifySliderMoved = 0xC;
inline constexpr uint32_t kKXWinNotifySliderReleased = 0xD;
inline constexpr uint32_t kKXWinNotifySliderTrack = 0xE;
inline constexpr uint32_t kKXWinNotifyListActivateIndex = 0xF;
inline constexpr uint32_t kKXWinNotifyBtnClickWindow = 0x10;  // param2: the sender window
inline constexpr uint32_t kKXWinNotifyBtnPressed = 0x11;      // param3: the new pressed bit

// Modifier bits (param2 of key messages).
inline constexpr uint32_t kKXWinModShift = 0x1;
inline constexpr uint32_t kKXWinModControl = 0x2;
inline constexpr uint32_t kKXWinModAlt = 0x4;
inline constexpr uint32_t kKXWinModRepeat = 0x40000000;

// Button bits (param3 of mouse messages, the high half of a wheel's param3).
inline constexpr uint32_t kKXWinBtnShift = 0x1;
inline constexpr uint32_t kKXWinBtnControl = 0x2;
inline constexpr uint32_t kKXWinBtnLeft = 0x10;
inline constexpr uint32_t kKXWinBtnRight = 0x20;

// Mouse messages carry a 16-bit point; handlers see it sign-extended.
constexpr int32_t KXWinPointCoord(uintptr_t word)
{
    return static_cast<int16_t>(static_cast<uint16_t>(word & 0xFFFF));
}

inline bool KXIsWinMouseMessage(uint32_t type)
{
    return type >= kKXWinMsgLeftButtonDown && type <= kKXWinMsgMouseWheel;
}
