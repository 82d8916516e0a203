/*
 * Covers the root window with a plain background and hands control to the converter dialog. Init
 * takes the root's size and posts kMsgFrameStart, so the dialog runs from DoMessage and not from
 * inside Init. The created flag makes a repeated Init or Shutdown do nothing.
 */
#include "app/frame_window.h"

#include "app/converter_app.h"
#include "graphics/buffers/buffer.h"
#include "windows/core/win_mgr.h"

cAppFrameWindow::~cAppFrameWindow()
{
    // Covers a window destroyed without a Shutdown call; after one the flag is already clear and
    // the base is not shut down again.
    if (IsCreated()) {
        SetCreated(false);
        cKXWin::Shutdown();
    }
}

bool cAppFrameWindow::DoMessage(const cKXMessage& message)
{
    if (message.type == kMsgFrameStart) {
        if (mApp != nullptr)
            mApp->RunConverterDialog();
        return true;
    }
    return cKXWin::DoMessage(message);
}

bool cAppFrameWindow::Init()
{
    if (IsCreated())
        return true;
    SetID(kAppFrameWindowID);
    SetFlag(kKXWinFlagZOrder, false);
    cKXWinMgr* manager = GetWindowManager();
    cKXWin* root = manager != nullptr ? manager->GetRootWindow() : nullptr;
    if (root != nullptr)
        SetArea(0, 0, root->GetWidth(), root->GetHeight());
    cKXWin::Init();
    PostWindowMessage(this, kMsgFrameStart, 0, 0, 0);
    return true;
}

bool cAppFrameWindow::Shutdown()
{
    if (IsCreated()) {
        SetCreated(false);
        cKXWin::Shutdown();
    }
    return true;
}

bool cAppFrameWindow::Draw()
{
    cKXBuffer* buffer = GetDrawBuffer();
    if (buffer != nullptr && buffer->Lock(kKXLockColorFill)) {
        buffer->ClearToColor(GetBackColorNative(), nullptr);
        buffer->Unlock(kKXLockColorFill);
    }
    return true;
}

bool cAppFrameWindow::OnKeyDown(uint32_t key, uint32_t)
{
    if (key == 0x51 && mApp != nullptr)
        mApp->QuitIfConfirmed(0, 0);
    return true;
}
