#pragma once
// cTabPanelScreen: the handler of the construct editor's editor window, a
// frameless dialog as large as the main window whose one child built here
// is the tab panel, a strip 202 pixels wide along the right edge. The main
// window puts the construct view into the space left of it.

#include <cstdint>

#include "app/editor/screen_handler.h"

class cKXWin;
class cTabPanel;

// The tab panel strip's width.
inline constexpr int32_t kTabPanelWidth = 202;

class cTabPanelScreen : public cScreenHandler {
public:
    cTabPanelScreen() = default;

    uint32_t Release() override { return ReleaseScreen(this); }
    bool DoMessage(cKXWin* window, uint32_t type, uintptr_t param1, uintptr_t param2, uintptr_t param3) override;
    // The editor window with one reference for out; false when the dialog
    // cannot be made (out untouched) or its handler cannot be set.
    bool CreateWindow(cKXWin** out);

    cTabPanel* GetTabPanel() const { return mTabPanel; }

private:
    friend class cScreenHandler;
    virtual ~cTabPanelScreen();
    bool Build(cKXWin* window);

    cTabPanel* mTabPanel = nullptr;  // one reference, made by the first build
};

// The editor window's tab panel window (kTabPanelWindowID), with one
// reference for out; false when it has none.
bool FindTabPanelWindow(cKXWin* editorWindow, cKXWin** out);
// Queues the tab panel's request to select its first tab.
bool QueueSelectFirstTab();

// The parent's direct child with the id, with one reference for out; false
// without a parent or such a child.
bool FindChildWindow(cKXWin* parent, uint32_t id, cKXWin** out);
