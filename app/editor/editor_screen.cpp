/*
 * Builds the window that carries the tab panel and finds that panel again by its window id.
 * CreateWindow makes a dialog, whose build message reaches DoMessage and runs Build, which adds
 * the panel strip as a child. The panel's handler is made once and kept for later builds, while
 * its window is made anew each time.
 */
#include "app/editor/editor_screen.h"

#include "app/editor/tab_panel.h"
#include "foundation/runtime/message_server.h"
#include "foundation/com/service_accessors.h"
#include "windows/core/win.h"

cTabPanelScreen::~cTabPanelScreen()
{
    if (mTabPanel != nullptr)
        mTabPanel->Release();
}

bool cTabPanelScreen::CreateWindow(cKXWin** out)
{
    bool answer = false;
    // Escape keeps the dialog's default; the main window sets the area.
    cHandlerDialogInterface* dialog = MakeDialog({{kDialogNoFramePanel, true},
                                                  {kDialogMovable, false},
                                                  {kDialogCloseButton, false},
                                                  {kDialogSideStrip, false},
                                                  {kDialogNoDraw, true}},
                                                 &answer);
    if (dialog == nullptr)
        return false;
    // The window goes out with its own reference, since the dialog's is dropped below. This
    // happens even when answer is false, so a caller must release whatever it finds in out.
    if (out != nullptr) {
        *out = dialog->GetWindow();
        (*out)->AddRef();
    }
    dialog->Release();
    return answer;
}

bool cTabPanelScreen::DoMessage(cKXWin* window, uint32_t type, uintptr_t, uintptr_t, uintptr_t)
{
    switch (type) {
    case kMsgHandlerDialogBuild: return Build(window);
    case kMsgHandlerDialogDestroy: return true;
    default: return false;
    }
}

bool cTabPanelScreen::Build(cKXWin* window)
{
    if (window == nullptr)
        return true;
    if (mTabPanel == nullptr) {
        mTabPanel = new cTabPanel();
        mTabPanel->AddRef();
    }
    cKXWin* panel = nullptr;
    if (!mTabPanel->CreateDialogWindow(&panel)) {
        if (panel != nullptr)
            panel->Release();
        // A strip that cannot be made still counts as a finished build; the window then stands
        // without it.
        return true;
    }
    const int32_t width = window->GetWidth();
    const int32_t height = window->GetHeight();
    panel->SetID(kTabPanelWindowID);
    // The arguments are edges, not sizes: in a window 800 wide the strip runs from 598 to 800.
    panel->SetArea(width - kTabPanelWidth, 0, width, height);
    panel->Show();
    window->AddChild(panel);
    panel->Release();
    return true;
}

bool FindChildWindow(cKXWin* parent, uint32_t id, cKXWin** out)
{
    cKXWin* child = parent != nullptr ? parent->FindChild(id) : nullptr;
    if (child == nullptr || out == nullptr)
        return false;
    child->AddRef();
    *out = child;
    return true;
}

bool FindTabPanelWindow(cKXWin* editorWindow, cKXWin** out)
{
    return FindChildWindow(editorWindow, kTabPanelWindowID, out);
}

bool QueueSelectFirstTab()
{
    cKXMessageServerInterface* server = KXGetMessageServer();
    return server != nullptr && server->QueueMessage(cKXMessage{kMsgTabPanelSelectTab, 0, 0, 0}, false);
}
