// The application's tables in the order the design gives them: for each,
// the pointer its id hands out and the operation at each entry (0 is
// QueryInterface). A table of pins per class, one test per table.

#include <gtest/gtest.h>

#include "app/converter_app.h"
#include "app/converter_dir_manager.h"
#include "app/editor/centered_screen.h"
#include "app/editor/preset_choice_screen.h"
#include "app/editor/preview_page_handler.h"
#include "app/editor/tab_page_lists.h"
#include "app/editor/tab_panel.h"
#include "foundation/app.h"
#include "tests/support/table_slots.h"
#include "windows/script_win.h"

namespace travonel_test {
namespace {

// cConverterApp's system table (0x6c): the system's thirteen, then its nine.
using AppSystem = cConverterAppSystemInterface;
const tSlotPin<AppSystem> kConverterAppSystemSlots[] = {
    TRAVONEL_SYSTEM_SLOTS(AppSystem),
    TRAVONEL_SLOT(AppSystem, 13, CreateFrameWindow),
    TRAVONEL_SLOT(AppSystem, 14, DestroyFrameWindow),
    TRAVONEL_SLOT(AppSystem, 15, HookBeforeCommandLine),
    TRAVONEL_SLOT(AppSystem, 16, HookAfterReleaseCursors),
    TRAVONEL_SLOT(AppSystem, 17, ParseCommandLine),
    TRAVONEL_SLOT(AppSystem, 18, Reserved18),
    TRAVONEL_SLOT(AppSystem, 19, SetUpFonts),
    TRAVONEL_SLOT(AppSystem, 20, ReleaseCursors),
    TRAVONEL_SLOT(AppSystem, 21, QuitIfConfirmed),
};

TEST(AppTableSlots, ConverterAppSystem)
{
    cConverterApp app;
    void* face = Face(static_cast<cKXSystem*>(&app), kKXIIDSystem);
    ExpectTable(face, static_cast<AppSystem*>(&app), kConverterAppSystemSlots);
    EXPECT_EQ(CallEntry<KXSID>(face, 3), kKXSIDApp) << "3 GetServiceID";
    EXPECT_FALSE(CallEntry<bool>(face, 10, 0u)) << "10 OnSlowTick answers false";
    static_cast<AppSystem*>(face)->Release();
    void* application = Face(static_cast<cKXSystem*>(&app), kKXIIDApp);
    EXPECT_EQ(application, static_cast<void*>(static_cast<cKXAppInterface*>(&app)));
    static_cast<cKXAppInterface*>(application)->Release();
}

// cConverterDirManager's system table (0x6c): the directory manager's
// sixteen, then the three folder setters.
using DirSystem = cConverterDirManagerSystemInterface;
const tSlotPin<DirSystem> kConverterDirManagerSystemSlots[] = {
    TRAVONEL_SYSTEM_SLOTS(DirSystem),
    TRAVONEL_SLOT(DirSystem, 13, SetDataDirectory),
    TRAVONEL_SLOT(DirSystem, 14, ResolveModulePaths),
    TRAVONEL_SLOT(DirSystem, 15, CheckMediaDrive),
    TRAVONEL_SLOT(DirSystem, 16, SetDataFolder),
    TRAVONEL_SLOT(DirSystem, 17, SetModuleFolder),
    TRAVONEL_SLOT(DirSystem, 18, SetPlugInFolder),
};

TEST(AppTableSlots, ConverterDirManagerSystem)
{
    auto* dirs = new cConverterDirManager();
    dirs->AddRef();
    void* face = ExpectFaceTable(static_cast<cKXSystem*>(dirs), kKXIIDSystem, static_cast<DirSystem*>(dirs),
                                 kConverterDirManagerSystemSlots);
    const cWQString folder("C:\\Game\\");
    CallEntry<void>(face, 16, static_cast<const cWQStringInterface*>(&folder));  // SetDataFolder
    EXPECT_STREQ(dirs->GetDataDirectory(), "C:\\Game\\");
    void* manager = Face(static_cast<cKXSystem*>(dirs), kWQIIDDirManager);
    EXPECT_EQ(manager, static_cast<void*>(static_cast<cWQDirManagerInterface*>(dirs)));
    static_cast<cWQDirManagerInterface*>(manager)->Release();
    dirs->Release();
}

// The screens' handler tables (0x22E85D8E): the handler's four, the screen's
// own operations, then the destructor.
#define HANDLER_SLOTS(Class)                                                                                 \
    TRAVONEL_INTERFACE_SLOTS(Class), \
        TRAVONEL_SLOT_OF(Class, 3, DoMessage, bool (Class::*)(cKXWin*, uint32_t, uintptr_t, uintptr_t, uintptr_t))

const tSlotPin<cPresetChoiceScreen> kPresetChoiceScreenSlots[] = {
    HANDLER_SLOTS(cPresetChoiceScreen),
    TRAVONEL_SLOT(cPresetChoiceScreen, 4, CreateWindow),
    TRAVONEL_SLOT(cPresetChoiceScreen, 5, RunChoice),
};

const tSlotPin<cCenteredScreen> kCenteredScreenSlots[] = {
    HANDLER_SLOTS(cCenteredScreen),
    TRAVONEL_SLOT(cCenteredScreen, 4, CreateWindow),
};

template <class Handler, size_t N>
void ExpectHandlerTable(Handler* handler, const tSlotPin<Handler> (&pins)[N])
{
    handler->AddRef();
    void* face = ExpectFaceTable(handler, kKXIIDWinLoader, handler, pins);
    EXPECT_EQ(CallEntry<uint32_t>(face, 2), 0u) << "2 Release destroys the handler";
}

TEST(AppTableSlots, PresetChoiceScreen)
{
    ExpectHandlerTable(new cPresetChoiceScreen(), kPresetChoiceScreenSlots);
}

TEST(AppTableSlots, CenteredScreen)
{
    ExpectHandlerTable(new cCenteredScreen(), kCenteredScreenSlots);
}

// The tab panel and its page handlers: the destructor right after the
// handler's four, the message-target face's operation behind it.
#define MESSAGE_TARGET_SLOT(Class, entry) \
    TRAVONEL_SLOT_OF(Class, entry, DoMessage, bool (Class::*)(const cKXMessage&))

const tSlotPin<cTabPanel> kTabPanelSlots[] = {HANDLER_SLOTS(cTabPanel), MESSAGE_TARGET_SLOT(cTabPanel, 6)};
const tSlotPin<cTabPageHandlerA> kTabPageHandlerASlots[] = {HANDLER_SLOTS(cTabPageHandlerA),
                                                             MESSAGE_TARGET_SLOT(cTabPageHandlerA, 6)};
const tSlotPin<cTabPageHandlerB> kTabPageHandlerBSlots[] = {HANDLER_SLOTS(cTabPageHandlerB),
                                                             MESSAGE_TARGET_SLOT(cTabPageHandlerB, 6)};

TEST(AppTableSlots, TabPanel)
{
    ExpectHandlerTable(new cTabPanel(), kTabPanelSlots);
}

TEST(AppTableSlots, TabPageHandlerA)
{
    ExpectHandlerTable(new cTabPageHandlerA(), kTabPageHandlerASlots);
}

TEST(AppTableSlots, TabPageHandlerB)
{
    ExpectHandlerTable(new cTabPageHandlerB(), kTabPageHandlerBSlots);
}

}  // namespace
}  // namespace travonel_test
