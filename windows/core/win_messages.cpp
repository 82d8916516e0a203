/*
 * Translates a window message type into the operating-system message number that carries it. Key
 * and mouse types map to the standard Windows numbers, such as 0x100 for a key press, and the rest
 * to constants from the header.
 */
#include "windows/core/win_messages.h"

uint32_t KXWinTypeToOSMessage(uint32_t type)
{
    switch (type) {
    case kKXWinMsgDestroy: return kKXOSMsgWinDestroy;
    case kKXWinMsgApp2: return kKXOSMsgWinApp2;
    case kKXWinMsgNotify: return kKXOSMsgWinNotify;
    case kKXWinMsgKeyDown: return 0x100;
    case kKXWinMsgKeyUp: return 0x101;
    case kKXWinMsgLeftButtonDown: return 0x201;
    case kKXWinMsgRightButtonDown: return 0x204;
    case kKXWinMsgLeftButtonUp: return 0x202;
    case kKXWinMsgRightButtonUp: return 0x205;
    case kKXWinMsgMouseMove: return 0x200;
    case kKXWinMsgMouseWheel: return 0x20A;
    case kKXWinMsgModalDone: return kKXOSMsgWinModalDone;
    case 19: return kKXOSMsgWin19;
    case 21: return kKXOSMsgWin21;
    case 22: return kKXOSMsgWin22;
    case 23: return kKXOSMsgWin23;
    case kKXMsgAppActivate: return kKXOSMsgActivateApp;
    // cKXWinMgr::PostOSMessage reads 0 as a refusal and posts nothing.
    default: return 0;  // characters and the manager's own types have none
    }
}
