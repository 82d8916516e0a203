#pragma once
// What the self-tests that answer a message box look for: the box the
// window manager shows.

#include "windows/core/win.h"
#include "windows/core/win_mgr.h"
#include "windows/controls/win_msg_box.h"

// The message box among the manager's root children, or null.
inline cKXWin* FindShownMessageBox(cKXWinMgr* manager)
{
    cKXWin* root = manager != nullptr ? manager->GetRootWindow() : nullptr;
    if (root == nullptr)
        return nullptr;
    for (cKXWin* child : root->GetChildren()) {
        void* part = nullptr;
        if (child->QueryInterface(kKXIIDWinMsgBox, &part)) {
            child->Release();
            return child;
        }
    }
    return nullptr;
}
