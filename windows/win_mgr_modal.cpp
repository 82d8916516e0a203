// The modal loop, message boxes and window-class registrations of the
// window manager. Until they are built every operation answers failure.
#include "windows/win_mgr.h"

void cKXWinMgr::ReadConfiguration() {}

// The first argument is ignored, so the outcome is whatever RunModal gives for the same window.
int32_t cKXWinMgr::RunModal2(uintptr_t, cKXWin* window)
{
    return RunModal(window);
}

int32_t cKXWinMgr::RunModal(cKXWin*)
{
    return kKXModalFailed;
}

int32_t cKXWinMgr::MessageBox(const char*, const char*, uint32_t, bool, uint32_t)
{
    return -1;
}

bool cKXWinMgr::SetMessageBoxCommand(uint32_t, uint32_t, bool)
{
    return false;
}

// Hands out the stored message-box command: class id, priority and forced flag. A caller may pass
// null for any value it does not need, and the answer is true even when all three are null.
bool cKXWinMgr::GetMessageBoxCommand(uint32_t* classId, uint32_t* priority, bool* forced)
{
    if (classId != nullptr)
        *classId = mMsgBoxClass;
    if (priority != nullptr)
        *priority = mMsgBoxPriority;
    if (forced != nullptr)
        *forced = mMsgBoxForced;
    return true;
}

bool cKXWinMgr::EnumWindowClasses(KXWinClassEnumCallback)
{
    return true;
}

bool cKXWinMgr::RegisterWindowClass(uint32_t, uint32_t, uint32_t, uint32_t, bool)
{
    return false;
}

bool cKXWinMgr::UnregisterWindowClass(uint32_t)
{
    return false;
}

// Clearing a table that is already empty succeeds too, so callers need no check beforehand.
bool cKXWinMgr::ClearWindowClasses()
{
    mWindowClasses.clear();
    return true;
}

bool cKXWinMgr::GetWindowClass(uint32_t, uint32_t*, uint32_t*, uint32_t*, bool*)
{
    return false;
}

bool cKXWinMgr::CreateRegisteredWindows()
{
    return true;
}
