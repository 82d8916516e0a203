/*
 * Supplies the dialog's interface lookup, its hot key routing and the request that ends its modal
 * loop. Both the focus change and the ending go through the window manager.
 */
#include "windows/controls/win_dialog.h"

#include "foundation/runtime/message.h"
#include "windows/core/win_messages.h"
#include "windows/core/win_mgr.h"

cKXWinDialog::~cKXWinDialog()
{
    cKXWin::Shutdown();
}

bool cKXWinDialog::QueryInterface(KXIID iid, void** out)
{
    if (out == nullptr)
        return false;
    if (iid == kKXIIDWinDialog) {
        *out = static_cast<cKXWinDialogInterface*>(this);
        AddRef();
        return true;
    }
    return cKXWin::QueryInterface(iid, out);
}

bool cKXWinDialog::OnKeyDown(uint32_t key, uint32_t modifiers)
{
    // Unmatched keys answer false, so the dispatch offers them to the
    // accelerator table.
    cKXWin* child = FindChildByHotKey(key, modifiers);
    if (child == nullptr)
        return false;
    // The focus moves before the key is sent, so the child handles the key as the focused window.
    if (cKXWinMgr* manager = GetWindowManager())
        manager->SetFocus(child);
    return SendWindowMessage(child, kKXWinMsgKeyDown, key, modifiers, 0);
}

bool cKXWinDialog::EndDialog(uint32_t result)
{
    // The result is posted, so this returns before the loop has handled it; without a manager the
    // answer is false.
    cKXWinMgr* manager = GetWindowManager();
    return manager != nullptr &&
           manager->PostOSMessage(kKXWinMsgModalDone, reinterpret_cast<uintptr_t>(static_cast<cKXWin*>(this)),
                                  static_cast<intptr_t>(result));
}
