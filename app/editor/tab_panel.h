#pragma once
// cTabPanel: the handler behind the construct editor's tool column. It owns
// the records of the five tabs, knows which page is open, turns clicks on
// tab, tool and file buttons into the construct view's edit mode, tool and
// commands (all posted through the message server, so it works without a
// view), and listens for a picked block and for tab selection requests.
//
// Two faces with one reference count, as the preview page's handler.

#include <cstdint>

#include "app/editor/construct_messages.h"
#include "app/handler_dialog.h"
#include "foundation/runtime/message.h"
#include "foundation/text/string_object.h"

class cBlockModel;
class cKXMsgBoxCommand;
class cKXWinBtnInterface;
class cStackedPanelInterface;
class cTabPageHandlerA;
class cTabPageHandlerB;
class cTabStripInterface;

struct cTabRecord {
    uint32_t tabButtonID = 0;
    uint32_t toolRowID = 0;
    uint32_t lastTool = 0;
    uint32_t pageID = 0;
    uint32_t pageKind = 0;
    uint32_t colour = 0;  // 0x00RRGGBB
    uint32_t imageGroup = 0xC41602B3;
    uint32_t imageInstance = 0;
    void SetColor(uint8_t r, uint8_t g, uint8_t b) { colour = uint32_t{r} << 16 | uint32_t{g} << 8 | b; }
};

inline constexpr uint32_t kTabPanelWindowID = 0x05ABCB33;
inline constexpr uint32_t kTabColumnID = 0x55B2C0EC;
inline constexpr uint32_t kTabCommandButtonID = 0x65B3D4C8;
inline constexpr uint32_t kPageKind1 = 0xA429FBBA;
inline constexpr uint32_t kPageKind2 = 0xA429FBBB;
inline constexpr uint32_t kPageKind3 = 0xA429FBBC;
inline constexpr uint32_t kPageKind4 = 0xA429FBBD;

inline constexpr uint32_t kMsgTabPanelSelectTab = 0x63CC69B9;

// Window ids of the layout.
inline constexpr uint32_t kTabPreviewPanelID = 0x45B12598;
inline constexpr uint32_t kTabCapID = 0xC40F6C3F;  // every strip's caps

// One image button of the layout.
struct cPanelButtonDesc {
    uint32_t id = 0;
    uint32_t tipGroup = 0x63DE4715;
    uint32_t tipInstance = 0;  // 0: no tip
    uint32_t imageGroup = 0xC41602B3;
    uint32_t imageInstance = 0;
    uint32_t flags = 0;  // bit 0: the image's magenta pixels are transparent
};

// CreatePanelButton's kinds.
inline constexpr uint32_t kPanelButtonPlain = 0;
inline constexpr uint32_t kPanelButtonTabHeader = 1;
inline constexpr uint32_t kPanelButtonTool = 2;
inline constexpr uint32_t kPanelButtonTopCap = 3;
inline constexpr uint32_t kPanelButtonBottomCap = 4;

// Command objects other modules may offer through the message-target system.
inline constexpr uint32_t kCmdBuildingCommand = 0x25C7D05A;
inline constexpr uint32_t kCmdTabCommand = 0x45C50AFF;

// What the file commands need of the conversion component; a null path
// hook means there is no component, and those commands do nothing.
struct cTabPanelFileHooks {
    bool (*getCurrentPath)(cWQString& out) = nullptr;
    cBlockModel* (*getCurrentModel)() = nullptr;
    bool (*saveBuilding)(cBlockModel* model, const char* path) = nullptr;
    // Asked first when set: false also means there is no component.
    bool (*hasComponent)() = nullptr;
};

class cTabPanel : public cHandlerDialogLoader, public cKXMessageTarget {
public:
    static void SetFileHooks(const cTabPanelFileHooks& hooks);
    // The hooks onto the converter core's conversion component (the ones
    // in use until SetFileHooks replaces them).
    static cTabPanelFileHooks ConversionComponentHooks();

    cTabPanel();
    cTabPanel(const cTabPanel&) = delete;
    cTabPanel& operator=(const cTabPanel&) = delete;

    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    bool DoMessage(cKXWin* window, uint32_t type, uintptr_t param1, uintptr_t param2, uintptr_t param3) override;

private:
    // Before the message-target operation, which would take its place in the
    // handler table. Release destroys through it.
    virtual ~cTabPanel();

public:
    bool DoMessage(const cKXMessage& message) override;

    // The panel's dialog, this object its handler; false when out is null or
    // a dialog is held already.
    bool CreateDialogWindow(cKXWin** out);
    void ClickTab(uint32_t index);
    bool SetLastTool(uint32_t index, uint32_t buttonID);
    uint32_t GetLastTool(uint32_t index) const;
    bool ShowPage(cKXWin* window, uint32_t pageID);
    bool HidePage(cKXWin* window);
    void ShowToolRow(cKXWin* window, uint32_t index);
    bool SetChildVisible(cKXWin* window, uint32_t childID, bool show);
    // out = the command object of that class (one reference), or null.
    void CreateCommand(cKXMsgBoxCommand** out, uint32_t classID);

    // The layout (built once per dialog, when the dialog asks).
    bool Build(cKXWin* window);
    bool Destroy();
    // out: the button (one reference).
    bool CreatePanelButton(uint32_t kind, const cPanelButtonDesc& desc, cKXWinBtnInterface** out);
    bool AddStripButton(cTabStripInterface* strip, uint32_t kind, const cPanelButtonDesc& desc);
    // out (when given): the column added to the dialog, one reference.
    void BuildTabColumn(cKXWin* window, cStackedPanelInterface** out);
    bool BuildToolRow(cKXWin* window, uint32_t rowID, const cPanelButtonDesc* descs, uint32_t count);
    void BuildPages(cKXWin* window, const cKXRect& area);
    bool BuildPage(cKXWin* window, const cTabRecord& record, const cKXRect& area);

    const cTabRecord& GetRecord(uint32_t index) const { return mRecords[index % 6]; }
    uint32_t GetCurrentPage() const { return mCurrentPage; }
    cKXWin* GetDialog() const { return mDialog; }
    cTabPageHandlerA* GetHandlerA() const { return mHandlerA; }
    cTabPageHandlerB* GetHandlerB() const { return mHandlerB; }

private:
    template <class T>
    friend uint32_t ReleaseHandler(T* handler, uint32_t& count);
    void Register(bool on);
    bool OnButtonClick(cKXWin* window, uint32_t id);
    void SwitchTab(cKXWin* window, uint32_t index);
    void LeaveForTab5(cKXWin* window);
    void Save();
    void RunBuildingCommand();
    static void Post(uint32_t type, uintptr_t p1 = 0, uintptr_t p2 = 0, uintptr_t p3 = 0);
    static void RelayTool(uint32_t tool);

    uint32_t mRefCount = 0;
    cTabRecord mRecords[6];
    uint32_t mCurrentPage = 0;
    cKXWin* mDialog = nullptr;  // one reference
    cTabPageHandlerB* mHandlerB = nullptr;  // one reference
    cTabPageHandlerA* mHandlerA = nullptr;  // one reference
};
