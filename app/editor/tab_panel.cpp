/*
 * Routes button clicks to tab changes, tool choices and file commands, and keeps the visible page
 * and tool row in step with the chosen tab. A click arrives in DoMessage as a notification and
 * goes to OnButtonClick; what concerns the construct view leaves through Post or RelayTool as a
 * queued message. The records filled by the constructor tie a tab's button, row, page and last
 * tool together, while mCurrentPage holds the open page's id, 0 for none. Save and the building
 * command reach the current building through one set of hooks shared by all panels. Picks and tab
 * requests need Build to have run first, because it sets the dialog and the page handlers.
 */
#include "app/editor/tab_panel.h"

#include "app/editor/tab_page_lists.h"

#include "building/model/block_model.h"
#include "building/construct_view/construct_view.h"
#include "building/conversion/conversion_component.h"
#include "building/conversion/converter_core.h"
#include "foundation/com/com_director.h"
#include "foundation/com/com_library.h"
#include "foundation/runtime/message_server.h"
#include "foundation/com/service_accessors.h"
#include "foundation/text/variant.h"
#include "resources/resource_accessors.h"
#include "resources/kinds/string_resource.h"
#include "windows/core/script_win.h"
#include "windows/controls/win_btn.h"
#include "windows/core/win_messages.h"
#include "windows/core/win_mgr.h"
#include "windows/controls/win_msg_box.h"

namespace {

bool ComponentPresent() { return GetConversionComponent() != nullptr; }

bool ComponentCurrentPath(cWQString& out)
{
    cConversionComponent* component = GetConversionComponent();
    return component != nullptr && component->GetCurrentPath(out);
}

// With no component the save counts as failed, which makes Save fall back to Save As.
bool ComponentSave(cBlockModel* model, const char* path)
{
    cConversionComponent* component = GetConversionComponent();
    return component != nullptr && component->SaveBuilding(model, path);
}

// Filling the hooks at startup only takes function addresses, so the component need not exist yet;
// it is looked up again on each call.
cTabPanelFileHooks gFileHooks = cTabPanel::ConversionComponentHooks();

// These ids must equal the ones the layout's strip table gives its buttons, because a click is
// recognised by its id alone.
constexpr uint32_t kTabButton5 = 0xE4161B06;
constexpr uint32_t kBuildingCommandButton = 0x45C78D0A;
constexpr uint32_t kSaveButton = 0xE4161B0D;
constexpr uint32_t kSaveAsButton = 0xE4161B0E;
constexpr uint32_t kOpenButton = 0xE4161B0F;
constexpr uint32_t kNewButton = 0xE4161B10;
constexpr uint32_t kCloseButton = 0xE4161B11;

// Tool buttons: the tab whose last tool they become (0: none) and the
// construct view's tool they choose.
struct sToolButton {
    uint32_t id, tab, tool;
};
// A click on 0xE4161B0B, for example, makes it the last tool of tab 2 and sends tool 8. The four
// rows with tab 0 are the tools common to tabs 1 to 4: they leave every lastTool alone, so
// reopening a tab returns to its own tool.
constexpr sToolButton kToolButtons[] = {
    {0xE4161B07, 1, 5},  {0xE4161B08, 1, 6},  {0xE4161B09, 1, 7},  {0xE4161B0A, 2, 9},
    {0xE4161B0B, 2, 8},  {0xE4161B0C, 3, 10}, {0xE4161B39, 4, 11}, {0x75B3D3BF, 0, 1},
    {0x65B3D3BB, 0, 2},  {0x75B3D3C1, 0, 3},  {0x55B3D3BC, 0, 4},
};

}  // namespace

// Replaces the hooks for all panels at once. A null getCurrentPath turns Save and the building
// command into no-ops.
void cTabPanel::SetFileHooks(const cTabPanelFileHooks& hooks)
{
    gFileHooks = hooks;
}

cTabPanelFileHooks cTabPanel::ConversionComponentHooks()
{
    return {&ComponentCurrentPath, &GetCurrentModel, &ComponentSave, &ComponentPresent};
}

namespace {

// The presence hook is asked on each command, so a component that appears or goes away later is
// noticed. Both callers rely on this check before they call getCurrentPath without testing it.
bool HaveFileHooks()
{
    return gFileHooks.getCurrentPath != nullptr && (gFileHooks.hasComponent == nullptr || gFileHooks.hasComponent());
}

}  // namespace

cTabPanel::cTabPanel()
{
    struct sRow {
        uint32_t button, row, tool, page, kind;
        uint8_t r, g, b;
        uint32_t image;
    };
    // Row 0 stays blank so that the index equals the tab number. Tab 5 has only its button: with
    // no row, page or tool it cannot go through SwitchTab. The colour bytes are packed by
    // SetColor, so tab 1 gets 0x00BF9F7F.
    static constexpr sRow kRows[6] = {
        {0, 0, 0, 0, 0, 0, 0, 0, 0},
        {0xE4161B03, 0x15B1A3A3, 0xE4161B07, 0xE4161B12, kPageKind1, 0xBF, 0x9F, 0x7F, 0x110},
        {0xE4161B04, 0x15B1A3A4, 0xE4161B0A, 0xE4161B3A, kPageKind2, 0xB9, 0x90, 0x68, 0x111},
        {0xE4161B05, 0x15B1A3A5, 0xE4161B0C, 0xE4161B14, kPageKind3, 0xC2, 0x85, 0x97, 0x112},
        {0xE4161B38, 0x15B1A3A6, 0xE4161B39, 0xE4161B3B, kPageKind4, 0xBE, 0x93, 0xB3, 0x113},
        {kTabButton5, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (int i = 0; i < 6; ++i) {
        cTabRecord& r = mRecords[i];
        r.tabButtonID = kRows[i].button;
        r.toolRowID = kRows[i].row;
        r.lastTool = kRows[i].tool;
        r.pageID = kRows[i].page;
        r.pageKind = kRows[i].kind;
        r.SetColor(kRows[i].r, kRows[i].g, kRows[i].b);
        r.imageInstance = kRows[i].image;
    }
}

// Destroy clears each pointer it releases, so running it here after the dialog's own destroy
// message releases nothing twice.
cTabPanel::~cTabPanel()
{
    Destroy();
}

bool cTabPanel::QueryInterface(KXIID iid, void** out)
{
    if (out == nullptr)
        return false;
    // The two bases lie at different addresses, so each id must be answered with a cast to its own
    // face; a plain this would give callers the wrong function table. An unknown id leaves out
    // untouched and takes no reference.
    if (iid == KXIID{1} || iid == kKXIIDWinLoader)
        *out = static_cast<cHandlerDialogLoader*>(this);
    else if (iid == kKXIIDWinBase)
        *out = static_cast<cKXMessageTarget*>(this);
    else
        return false;
    AddRef();
    return true;
}

// Both answer the count as it was before the call and move the module's
// lock; Release 0 when it destroys the panel.
uint32_t cTabPanel::AddRef()
{
    return AddRefLockedHandler(mRefCount);
}

uint32_t cTabPanel::Release()
{
    return ReleaseLockedHandler(this, mRefCount);
}

// Makes the dialog and attaches this panel as its handler, but does not set mDialog. Build does
// that when the dialog sends its build message.
bool cTabPanel::CreateDialogWindow(cKXWin** out)
{
    if (out == nullptr || mDialog != nullptr)
        return false;
    cKXCOMLibrary* library = KXGetCOMLibrary();
    void* object = nullptr;
    if (library == nullptr || !library->GetClassObject(kCLSIDHandlerDialog, kIIDHandlerDialog, &object) ||
        object == nullptr)
        return false;
    auto* dialog = static_cast<cHandlerDialogInterface*>(object);
    cKXWin* window = dialog->GetWindow();
    window->SetFlag(kKXWinFlagBuffered, true);
    window->SetFlag(kKXWinFlagZOrder, false);
    dialog->SetStyleFlag(kDialogNoFramePanel, true);
    dialog->SetStyleFlag(kDialogMovable, true);
    dialog->SetStyleFlag(kDialogCloseButton, false);
    dialog->SetStyleFlag(kDialogSideStrip, false);
    dialog->SetStyleFlag(kDialogNoDraw, true);
    dialog->SetStyleFlag(kDialogEscapeCloses, false);
    const bool result = dialog->AttachHandler(static_cast<cHandlerDialogLoader*>(this));
    // The caller's reference is taken before the dialog face is released, so the window outlives
    // the release. The window is handed out even when attaching the handler failed, so the caller
    // has to release it in both cases.
    window->AddRef();
    dialog->Release();
    *out = window;
    return result;
}

bool cTabPanel::DoMessage(cKXWin* window, uint32_t type, uintptr_t param1, uintptr_t param2, uintptr_t)
{
    // Build and destroy messages tie the layout to the dialog's life. SwitchTab also enters here
    // with a made-up click, so a tool chosen by a tab change takes the same path as one chosen by
    // the user.
    switch (type) {
    case kKXWinMsgNotify:
        return param1 == kKXWinNotifyBtnClick && OnButtonClick(window, static_cast<uint32_t>(param2));
    case kMsgHandlerDialogBuild: return Build(window);
    case kMsgHandlerDialogDestroy: return Destroy();
    default: return false;
    }
}

void cTabPanel::Register(bool on)
{
    // The same two message types must be given for on and off, or the server would keep a target
    // that no longer exists.
    KXSetMessageTargets(static_cast<cKXMessageTarget*>(this), {kMsgConstructPicked, kMsgTabPanelSelectTab}, on);
}

void cTabPanel::Post(uint32_t type, uintptr_t p1, uintptr_t p2, uintptr_t p3)
{
    // Queued messages are handled later, in the order posted. Without a server the message is
    // dropped silently.
    if (cKXMessageServerInterface* server = KXGetMessageServer())
        server->QueueMessage(cKXMessage{type, p1, p2, p3}, false);
}

void cTabPanel::RelayTool(uint32_t tool)
{
    // The wrapped message carries a notification: param1 is the message type to forward, param2
    // the notify code and param3 the tool number.
    Post(kMsgConstructForward, kKXWinMsgNotify, kMsgConstructSetTool, tool);
}

bool cTabPanel::OnButtonClick(cKXWin* window, uint32_t id)
{
    // Only tabs 1 to 4 are matched here, since tab 5 has no page to open and is handled in the
    // switch below. The result tells the dialog whether the id belonged to this panel.
    for (uint32_t i = 1; i <= 4; ++i)
        if (id == mRecords[i].tabButtonID) {
            SwitchTab(window, i);
            return true;
        }
    for (const sToolButton& b : kToolButtons)
        if (id == b.id) {
            if (b.tab != 0)
                SetLastTool(b.tab, id);
            RelayTool(b.tool);
            return true;
        }
    switch (id) {
    case kTabButton5: LeaveForTab5(window); return true;
    case kTabCommandButtonID: {
        // Without a module offering the command the button does nothing.
        cKXMsgBoxCommand* command = nullptr;
        CreateCommand(&command, kCmdTabCommand);
        if (command != nullptr) {
            command->Execute();
            command->Release();
        }
        return true;
    }
    case kBuildingCommandButton: RunBuildingCommand(); return true;
    case kSaveButton: Save(); return true;
    case kSaveAsButton: Post(kMsgConstructSaveAs); return true;
    case kOpenButton: Post(kMsgConstructOpen); return true;
    case kNewButton: Post(kMsgConstructNewFromPreset); return true;
    case kCloseButton: Post(kMsgConstructClose); return true;
    default: return false;
    }
}

void cTabPanel::SwitchTab(cKXWin* window, uint32_t index)
{
    // The old page is hidden first, but HidePage leaves mCurrentPage as it was, so the comparison
    // below can still tell a second click from a change of tab.
    HidePage(window);
    const cTabRecord& record = mRecords[index];
    if (mCurrentPage == record.pageID) {
        // A second click on the open tab closes its page.
        ShowPage(window, 0);
        ShowToolRow(window, 0);
        return;
    }
    ShowPage(window, record.pageID);
    // Modes count from 0, tabs from 1. Opening tab 2 for the first time posts mode 1, then its
    // initial last tool 0xE4161B0A posts tool 9.
    Post(kMsgConstructForward, kKXWinMsgNotify, kMsgConstructSetViewMode, index - 1);
    // The tab's last tool button again: the mode is posted before its tool.
    DoMessage(window, kKXWinMsgNotify, kKXWinNotifyBtnClick, GetLastTool(index), 0);
    ShowToolRow(window, index);
}

void cTabPanel::LeaveForTab5(cKXWin* window)
{
    HidePage(window);
    // The view is told to leave its mode only when a page was open. mCurrentPage must therefore be
    // read before ShowPage clears it.
    if (mCurrentPage != 0) {
        Post(kMsgConstructForward, kKXWinMsgNotify, kMsgConstructSetViewMode, 4);
        RelayTool(0);
    }
    ShowPage(window, 0);
    ShowToolRow(window, 0);
}

bool cTabPanel::SetLastTool(uint32_t index, uint32_t buttonID)
{
    // The limit is the six records, with index 0 the blank one.
    if (index >= 6)
        return false;
    mRecords[index].lastTool = buttonID;
    return true;
}

uint32_t cTabPanel::GetLastTool(uint32_t index) const
{
    return index < 6 ? mRecords[index].lastTool : 0;
}

bool cTabPanel::ShowPage(cKXWin* window, uint32_t pageID)
{
    // The id is stored even when the child cannot be found, so a page that was left out of the
    // layout still counts as open and a second click on its tab closes it. Passing 0 only records
    // that no page is open.
    mCurrentPage = pageID;
    return pageID == 0 || SetChildVisible(window, pageID, true);
}

bool cTabPanel::HidePage(cKXWin* window)
{
    return mCurrentPage == 0 || SetChildVisible(window, mCurrentPage, false);
}

void cTabPanel::ShowToolRow(cKXWin* window, uint32_t index)
{
    // At most one row ends up visible. Index 0 or 5 hides them all, because those records have no
    // row id.
    for (uint32_t i = 0; i < 6; ++i)
        if (mRecords[i].toolRowID != 0)
            SetChildVisible(window, mRecords[i].toolRowID, i == index);
}

bool cTabPanel::SetChildVisible(cKXWin* window, uint32_t childID, bool show)
{
    cKXWin* child = window != nullptr ? window->FindChild(childID) : nullptr;
    if (child == nullptr)
        return false;
    child->SetFlag(kKXWinFlagVisible, show);
    return true;
}

void cTabPanel::CreateCommand(cKXMsgBoxCommand** out, uint32_t classID)
{
    if (out == nullptr)
        return;
    *out = nullptr;
    cKXCompositeMessageTarget* targets = GetMessageTargetService();
    if (targets == nullptr)
        return;
    void* object = nullptr;
    // The request writes the command through the address passed as an integer. On success the
    // caller owns one reference and must release it; on refusal out stays null.
    if (targets->HandleRequest(classID, KXValue(kKXIIDMsgBoxCommand), reinterpret_cast<uintptr_t>(&object)))
        *out = static_cast<cKXMsgBoxCommand*>(object);
}

void cTabPanel::Save()
{
    if (!HaveFileHooks())
        return;
    cWQString path;
    // Save As is the fallback for a building without a path, for a missing save hook and for a
    // save that failed. The model may be null here and is passed on as it is.
    const bool hasPath = gFileHooks.getCurrentPath(path);
    cBlockModel* model = gFileHooks.getCurrentModel != nullptr ? gFileHooks.getCurrentModel() : nullptr;
    if (!hasPath || gFileHooks.saveBuilding == nullptr || !gFileHooks.saveBuilding(model, path.CStr()))
        Post(kMsgConstructSaveAs);
}

void cTabPanel::RunBuildingCommand()
{
    if (!HaveFileHooks())
        return;
    cWQString path;
    cBlockModel* model = gFileHooks.getCurrentModel != nullptr ? gFileHooks.getCurrentModel() : nullptr;
    // The command works from the file on disk, so it needs a path and a model without unsaved
    // changes. The path is read first, which leaves it filled for the command when all three tests
    // hold.
    const bool usable = gFileHooks.getCurrentPath(path) && model != nullptr && !model->IsModified();
    if (!usable) {
        const cKXStringResRef text(0x36, kTitleStringGroup), caption(0x24, kTitleStringGroup);
        cWQString textValue, captionValue;
        if (text.IsLoaded() && caption.IsLoaded())
            textValue = text.GetText(), captionValue = caption.GetText();
        cKXWinMgr* manager = KXGetWinMgr();
        const int32_t answer =
            manager != nullptr ? manager->MessageBox(textValue.CStr(), captionValue.CStr(), 0x10001, true, 0) : 0;
        // Emptying the path makes every answer but OK end at the length test below, even if an
        // older file path was known.
        path = cWQString();
        if (answer == kKXMsgBoxOK) {
            // Sent directly instead of queued, because the path chosen in Save As is read back on
            // the next lines.
            if (cKXMessageServerInterface* server = KXGetMessageServer())
                server->SendMessage(cKXMessage{kMsgConstructSaveAs, 0, 0, 0});
            if (!gFileHooks.getCurrentPath(path))
                path = cWQString();
        }
    }
    if (path.Length() == 0)
        return;
    cKXMsgBoxCommand* command = nullptr;
    CreateCommand(&command, kCmdBuildingCommand);
    if (command == nullptr)
        return;
    // The path goes in before the flag. Both values are locals that live until the function ends,
    // so the pointers given to the command stay valid through Execute and Release.
    cWQVariant pathValue(path);
    cWQVariant flag(1u, 3u);
    command->AddParameter(&pathValue);
    command->AddParameter(&flag);
    command->Execute();
    command->Release();
}

bool cTabPanel::DoMessage(const cKXMessage& message)
{
    switch (message.type) {
    case kMsgConstructPicked:
        if (mHandlerA == nullptr)
            return false;
        // A param1 of 0 selects in category 0 and ignores param2; 1 to 3 take the category from
        // param2. Larger values are accepted without selecting anything.
        if (message.param1 == 0)
            return mHandlerA->SelectPicked(0, static_cast<uint32_t>(message.param3));
        if (message.param1 <= 3)
            return mHandlerA->SelectPicked(static_cast<uint32_t>(message.param2),
                                           static_cast<uint32_t>(message.param3));
        return true;
    case kMsgTabPanelSelectTab:
        if (mDialog == nullptr)
            return false;
        // The request counts tabs from 0, so a param1 of 2 clicks tab 3. Values above 4 are
        // accepted but do nothing.
        if (message.param1 <= 4)
            ClickTab(static_cast<uint32_t>(message.param1) + 1);
        return true;
    default: return false;
    }
}

void cTabPanel::ClickTab(uint32_t index)
{
    // Switches the header button on, then sends the column the notification a click would bring.
    // The notification goes out even when the button was not found, so the tab can change without
    // its header.
    if (index >= 6 || mDialog == nullptr)
        return;
    cKXWin* column = mDialog->FindChild(kTabColumnID);
    if (column == nullptr)
        return;
    const uint32_t id = mRecords[index].tabButtonID;
    cKXWinBtnInterface* button = nullptr;
    if (column->QueryChild(id, kKXIIDWinBtn, reinterpret_cast<void**>(&button)) && button != nullptr) {
        button->TurnOn();
        button->Release();
    }
    column->DoMessage(cKXMessage{kKXWinMsgNotify, kKXWinNotifyBtnClick, id, 0});
}
