// The application's tables in the order the design gives them: for each,
// the pointer its id hands out and the operation at each entry (0 is
// QueryInterface). A table of pins per class, one test per table.

#include <gtest/gtest.h>

#include "app/converter_app.h"
#include "app/converter_controller.h"
#include "app/converter_dir_manager.h"
#include "app/dialog_frame_panel.h"
#include "app/editor/building_chooser.h"
#include "app/editor/building_preview_window.h"
#include "app/editor/button_row_window.h"
#include "app/editor/centered_screen.h"
#include "app/editor/construct_main_window.h"
#include "app/editor/editor_screen.h"
#include "app/editor/grid_list_window.h"
#include "app/editor/image_region_window.h"
#include "app/editor/list_item_button.h"
#include "app/editor/preset_choice_screen.h"
#include "app/editor/preview_page_handler.h"
#include "app/editor/sliding_panel.h"
#include "app/editor/stacked_panel.h"
#include "app/editor/start_screen.h"
#include "app/editor/tab_page_lists.h"
#include "app/editor/tab_panel.h"
#include "app/editor/tab_strip.h"
#include "app/frame_window.h"
#include "app/handler_dialog.h"
#include "app/timed_popup.h"
#include "foundation/com/app.h"
#include "foundation/com/unknown.h"
#include "tests/support/table_slots.h"
#include "windows/core/script_win.h"
#include "windows/controls/win_bevel.h"

namespace travonel_test {
namespace {

// cConverterApp's system table (0x6c): the system's thirteen, then its nine.
using AppSystem = cConverterAppSystemInterface;
// The entry numbers must run on from the shared macro's last, 12, up to 21, which makes 22
// entries. A call by entry number depends on that order: a virtual inserted before 18, for
// example, moves 18 to 21 down by one and the pins no longer match. Add a new operation behind the
// last one.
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

// Asks one app object for two interfaces by id and checks that each id leads to its own base part.
// Entries are also called by number, which shows that the function in the slot runs on the right
// object, not just that the slot has the expected address.
TEST(AppTableSlots, ConverterAppSystem)
{
    cConverterApp app;
    void* face = Face(static_cast<cKXSystem*>(&app), kKXIIDSystem);
    ExpectTable(face, static_cast<AppSystem*>(&app), kConverterAppSystemSlots);
    // The face is a void pointer, so the compiler can't check a call through it against the
    // method. The return type is spelled out, and the arguments must be written with the exact
    // types the entry takes, such as 0u for an unsigned parameter.
    EXPECT_EQ(CallEntry<KXSID>(face, 3), kKXSIDApp) << "3 GetServiceID";
    EXPECT_FALSE(CallEntry<bool>(face, 10, 0u)) << "10 OnSlowTick answers false";
    // Gives back the reference that came with the queried pointer. A static_cast from void pointer
    // makes no base adjustment, so the target has to be the very type whose address the face
    // holds; another base of the app here would call through the wrong table.
    static_cast<AppSystem*>(face)->Release();
    void* application = Face(static_cast<cKXSystem*>(&app), kKXIIDApp);
    // With several bases, each conversion can shift the address. Both sides are therefore compared
    // as void pointers after the cast, which proves that the id yields the cKXAppInterface part
    // and not the start of the object.
    EXPECT_EQ(application, static_cast<void*>(static_cast<cKXAppInterface*>(&app)));
    static_cast<cKXAppInterface*>(application)->Release();
}

// cConverterDirManager's system table (0x6c): the directory manager's
// sixteen, then the three folder setters.
using DirSystem = cConverterDirManagerSystemInterface;
// Six operations follow the shared thirteen, so the pins end at 18. The folder setters at 16 to 18
// are additions of the derived class and depend on the base keeping exactly three of its own
// before them.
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
    // Unlike the app, this object is on the heap and is governed by its reference count. The
    // AddRef before the first query gives the test a reference of its own, so releasing a queried
    // face can't end the object while it is still in use; the Release on the last line balances
    // it.
    auto* dirs = new cConverterDirManager();
    dirs->AddRef();
    // The face returned here is used without a Release of its own, unlike one obtained from Face.
    // It stays usable because the test still holds its reference to the manager.
    void* face = ExpectFaceTable(static_cast<cKXSystem*>(dirs), kKXIIDSystem, static_cast<DirSystem*>(dirs),
                                 kConverterDirManagerSystemSlots);
    const cWQString folder("C:\\Game\\");
    // The argument is cast to the string interface explicitly because the entry takes that pointer
    // type, and a call by number would not convert a cWQString pointer by itself.
    CallEntry<void>(face, 16, static_cast<const cWQStringInterface*>(&folder));  // SetDataFolder
    // The result is read by an ordinary C++ call, not through the table. That ties entry 16 to
    // this object's state: a wrong slot or a wrong object pointer would leave the directory
    // different from the folder passed in.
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

// The macro fills 0 to 3, so the screen's own operations start at 4. DoMessage is pinned with its
// full signature in the macro because some handler classes have a second overload of that name,
// and the bare name would be ambiguous there. The destructor behind the operations has no pin.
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
    // The handler must arrive freshly made with no reference taken, since the helper takes the
    // first one here and gives it up at the end. Callers can pass a new object directly and must
    // not touch it afterwards.
    handler->AddRef();
    void* face = ExpectFaceTable(handler, kKXIIDWinLoader, handler, pins);
    // The Release goes through entry 2 and must answer 0: the count went from 0 to 1 above, and
    // this takes it back. If the table check had left a reference behind, the answer would differ
    // and the handler would leak. Nothing may use the handler or the face after this line.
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

// The destructor takes two entries here, 4 and 5, as in the Itanium C++ ABI, so the next operation
// is at 6. The two DoMessage overloads share a name but not a slot: the one with five arguments is
// at 3, the one taking a cKXMessage at 6. The same message operation is reached at entry 3 of the
// separate message-target face.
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

// cConverterApp's reference-count face (id 1): the destructor at 3 and 4,
// then DecRef and GetRefCount.
const tSlotPin<cKXUnknown> kConverterAppUnknownSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cKXUnknown),
    TRAVONEL_SLOT(cKXUnknown, 5, DecRef),
    TRAVONEL_SLOT(cKXUnknown, 6, GetRefCount),
};

// Checks the reference-count base both by position and by behaviour. The inner cast to cKXSystem
// fixes which path leads to the cKXUnknown part, so the expected pointer is the one belonging to
// the system side of the app.
TEST(AppTableSlots, ConverterAppUnknown)
{
    cConverterApp app;
    void* face = ExpectFaceTable(static_cast<cKXSystem*>(&app), kKXIIDUnknown,
                                 static_cast<cKXUnknown*>(static_cast<cKXSystem*>(&app)), kConverterAppUnknownSlots);
    // Raises the count first, so there is a reference for entry 5 to drop and the unsigned count -
    // 1 below can't wrap around from 0.
    static_cast<cKXSystem*>(&app)->AddRef();
    const uint32_t count = CallEntry<uint32_t>(face, 6);  // GetRefCount
    EXPECT_EQ(count, app.GetRefCount()) << "6 GetRefCount";
    // DecRef is expected to answer the count after the drop: if entry 6 gave 1, entry 5 must give
    // 0. The handlers tested at the end of these tests follow another rule and answer the count
    // from before the call.
    EXPECT_EQ(CallEntry<uint32_t>(face, 5), count - 1) << "5 DecRef";
}

// cConverterApp's application interface (0x66), the table the framework
// holds.
using AppFace = cKXAppInterface;
// Twelve operations follow the three of the base interface, at 3 to 14. The last one has no
// telling name but is pinned like the others, and its answer is checked below.
const tSlotPin<AppFace> kConverterAppApplicationSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(AppFace),
    TRAVONEL_SLOT(AppFace, 3, GetObjectStart),
    TRAVONEL_SLOT(AppFace, 4, AddSystem),
    TRAVONEL_SLOT(AppFace, 5, GetAppName),
    TRAVONEL_SLOT(AppFace, 6, PreFrameWorkStart),
    TRAVONEL_SLOT(AppFace, 7, PostFrameWorkStart),
    TRAVONEL_SLOT(AppFace, 8, Run),
    TRAVONEL_SLOT(AppFace, 9, PreFrameWorkShutdown),
    TRAVONEL_SLOT(AppFace, 10, GetFrameWork),
    TRAVONEL_SLOT(AppFace, 11, AddLibraries),
    TRAVONEL_SLOT(AppFace, 12, AddCOMDirectors),
    TRAVONEL_SLOT(AppFace, 13, AddSystems),
    TRAVONEL_SLOT(AppFace, 14, ReservedCall14),
};

TEST(AppTableSlots, ConverterAppApplication)
{
    cConverterApp app;
    void* face = ExpectFaceTable(static_cast<cKXSystem*>(&app), kKXIIDApp, static_cast<AppFace*>(&app),
                                 kConverterAppApplicationSlots);
    // Compares the characters of the name, not the pointer, so the string may be stored anywhere
    // as long as its text stays the same.
    EXPECT_STREQ(CallEntry<const char*>(face, 5), "EmptyApp.exe") << "5 GetAppName";
    EXPECT_FALSE(CallEntry<bool>(face, 8)) << "8 Run leaves the loop to the framework";
    EXPECT_TRUE(CallEntry<bool>(face, 14)) << "14 answers true";
}

// The window tables of the program's windows: the slots each replaces,
// then its own after the destructor (121 and 122), from 123 on.
template <class Window, size_t N>
void ExpectWindowTable(Window* window, const tSlotPin<Window> (&pins)[N])
{
    // Every window helper call goes through the cKXWin base, so the count used is the window's own
    // even where the class has further interface parts. The argument is a new window without a
    // reference; the AddRef and Release here span its whole life, and the caller can't use it
    // afterwards.
    cKXWin* base = window;
    base->AddRef();
    ExpectFaceTable(base, kKXIIDWin, window, pins);
    base->Release();
}

// A window operation by the window's signature, where the class gives the
// name more than one.
#define REPLACED_SLOT(Class, entry, op) TRAVONEL_SLOT_OF(Class, entry, op, decltype(&cKXWin::op))

// The pins list replaced operations, so a gap in the numbers means that the slot isn't checked
// here, not that it is empty. REPLACED_SLOT takes the signature from cKXWin, which selects the
// right overload of DoMessage when the class adds others.
const tSlotPin<cAppFrameWindow> kAppFrameWindowSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cAppFrameWindow),
    REPLACED_SLOT(cAppFrameWindow, 3, DoMessage),
    TRAVONEL_SLOT(cAppFrameWindow, 9, Init),
    TRAVONEL_SLOT(cAppFrameWindow, 10, Shutdown),
    TRAVONEL_SLOT(cAppFrameWindow, 81, Draw),
    TRAVONEL_SLOT(cAppFrameWindow, 107, OnKeyDown),
    TRAVONEL_SLOT(cAppFrameWindow, 111, OnLeftButtonDown),
    TRAVONEL_SLOT(cAppFrameWindow, 120, OnNotify),
};

TEST(AppTableSlots, AppFrameWindow)
{
    ExpectWindowTable(new cAppFrameWindow(nullptr), kAppFrameWindowSlots);
}

// This is the window table of the dialog; its dialog interface has another table that starts again
// at 0. The same number means different things in the two: entry 9 is Init here and GetDataByIndex
// there.
const tSlotPin<cHandlerDialog> kHandlerDialogWindowSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cHandlerDialog),
    REPLACED_SLOT(cHandlerDialog, 3, DoMessage),
    TRAVONEL_SLOT(cHandlerDialog, 9, Init),
    TRAVONEL_SLOT(cHandlerDialog, 10, Shutdown),
    TRAVONEL_SLOT(cHandlerDialog, 50, SetArea),
    TRAVONEL_SLOT(cHandlerDialog, 57, ContainsScreenPoint),
    TRAVONEL_SLOT(cHandlerDialog, 67, SetCaption),
    TRAVONEL_SLOT(cHandlerDialog, 81, Draw),
    TRAVONEL_SLOT(cHandlerDialog, 104, ContainsLocalPoint),
    TRAVONEL_SLOT(cHandlerDialog, 107, OnKeyDown),
    TRAVONEL_SLOT(cHandlerDialog, 108, OnKeyUp),
    TRAVONEL_SLOT(cHandlerDialog, 111, OnLeftButtonDown),
    TRAVONEL_SLOT(cHandlerDialog, 113, OnLeftButtonUp),
    TRAVONEL_SLOT(cHandlerDialog, 115, OnMouseMove),
    TRAVONEL_SLOT(cHandlerDialog, 120, OnNotify),
};

TEST(AppTableSlots, HandlerDialogWindow)
{
    ExpectWindowTable(new cHandlerDialog(), kHandlerDialogWindowSlots);
}

// Shared by the popup and the class for the notice, so both are held to the same slots. The
// popup's own four operations start at 123, because the destructor occupies 121 and 122 behind the
// last window operation at 120.
#define TIMED_POPUP_SLOTS(Class)                                                                                \
    TRAVONEL_INTERFACE_SLOTS(Class), REPLACED_SLOT(Class, 3, DoMessage), TRAVONEL_SLOT(Class, 9, Init),         \
        TRAVONEL_SLOT(Class, 10, Shutdown), TRAVONEL_SLOT(Class, 111, OnLeftButtonDown),                        \
        TRAVONEL_SLOT(Class, 112, OnRightButtonDown), TRAVONEL_SLOT(Class, 123, SetDuration),                   \
        TRAVONEL_SLOT(Class, 124, StartTimer), TRAVONEL_SLOT(Class, 125, StopTimer),                            \
        TRAVONEL_SLOT(Class, 126, GetDuration)

const tSlotPin<cTimedPopupWindow> kTimedPopupWindowSlots[] = {TIMED_POPUP_SLOTS(cTimedPopupWindow)};
// Draw at 81 comes after 123 to 126 in this list. That does no harm, since a pin carries its entry
// number and its position in the array has no meaning.
const tSlotPin<cSupportNoticePopup> kSupportNoticePopupSlots[] = {
    TIMED_POPUP_SLOTS(cSupportNoticePopup),
    TRAVONEL_SLOT(cSupportNoticePopup, 81, Draw),
};

TEST(AppTableSlots, TimedPopupWindow)
{
    ExpectWindowTable(new cTimedPopupWindow(), kTimedPopupWindowSlots);
    // A second window is needed because the first was given up inside the helper. It is held as a
    // cKXWin pointer so that the address passed to the calls below is that of the window table,
    // where 123 to 126 live.
    cKXWin* window = new cTimedPopupWindow();
    window->AddRef();
    // Stores a value through one entry and reads it back through the other. If the setter and
    // getter slots were exchanged or shifted, 2500 would not come back.
    CallEntry<void>(window, 123, uint32_t{2500});
    EXPECT_EQ(CallEntry<uint32_t>(window, 126), 2500u) << "123 SetDuration, 126 GetDuration";
    window->Release();
}

TEST(AppTableSlots, SupportNoticePopup)
{
    ExpectWindowTable(new cSupportNoticePopup(), kSupportNoticePopupSlots);
}

// GetWindow isn't one of the window operations up to 120, so it gets the first entry behind the
// destructor pair, 123.
const tSlotPin<cInputRelayWindow> kInputRelayWindowSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cInputRelayWindow),
    REPLACED_SLOT(cInputRelayWindow, 3, DoMessage),
    TRAVONEL_SLOT(cInputRelayWindow, 9, Init),
    TRAVONEL_SLOT(cInputRelayWindow, 10, Shutdown),
    TRAVONEL_SLOT(cInputRelayWindow, 57, ContainsScreenPoint),
    TRAVONEL_SLOT(cInputRelayWindow, 81, Draw),
    TRAVONEL_SLOT(cInputRelayWindow, 107, OnKeyDown),
    TRAVONEL_SLOT(cInputRelayWindow, 108, OnKeyUp),
    TRAVONEL_SLOT(cInputRelayWindow, 123, GetWindow),
};

TEST(AppTableSlots, InputRelayWindow)
{
    ExpectWindowTable(new cInputRelayWindow(), kInputRelayWindowSlots);
}

// The highest pin is 111: the class is checked for what it replaces, and no operation of its own
// from 123 on is pinned.
const tSlotPin<cConstructMainWindow> kConstructMainWindowSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cConstructMainWindow),
    REPLACED_SLOT(cConstructMainWindow, 3, DoMessage),
    TRAVONEL_SLOT(cConstructMainWindow, 9, Init),
    TRAVONEL_SLOT(cConstructMainWindow, 10, Shutdown),
    TRAVONEL_SLOT(cConstructMainWindow, 81, Draw),
    TRAVONEL_SLOT(cConstructMainWindow, 108, OnKeyUp),
    TRAVONEL_SLOT(cConstructMainWindow, 111, OnLeftButtonDown),
};

TEST(AppTableSlots, ConstructMainWindow)
{
    ExpectWindowTable(new cConstructMainWindow(), kConstructMainWindowSlots);
}

// Two hit tests are pinned, 57 for a screen point and 104 for a local point. They are separate
// slots, so replacing one leaves the other as it was. The five entries from 123 belong to this
// class.
const tSlotPin<cImageRegionWindow> kImageRegionWindowSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cImageRegionWindow),
    REPLACED_SLOT(cImageRegionWindow, 3, DoMessage),
    TRAVONEL_SLOT(cImageRegionWindow, 57, ContainsScreenPoint),
    TRAVONEL_SLOT(cImageRegionWindow, 81, Draw),
    TRAVONEL_SLOT(cImageRegionWindow, 104, ContainsLocalPoint),
    TRAVONEL_SLOT(cImageRegionWindow, 111, OnLeftButtonDown),
    TRAVONEL_SLOT(cImageRegionWindow, 113, OnLeftButtonUp),
    TRAVONEL_SLOT(cImageRegionWindow, 115, OnMouseMove),
    TRAVONEL_SLOT(cImageRegionWindow, 117, OnCaptureChanged),
    TRAVONEL_SLOT(cImageRegionWindow, 123, GetWindow),
    TRAVONEL_SLOT(cImageRegionWindow, 124, SetImage),
    TRAVONEL_SLOT(cImageRegionWindow, 125, SizeToImage),
    TRAVONEL_SLOT(cImageRegionWindow, 126, SetFlags),
    TRAVONEL_SLOT(cImageRegionWindow, 127, TestFlags),
};

TEST(AppTableSlots, ImageRegionWindow)
{
    ExpectWindowTable(new cImageRegionWindow(), kImageRegionWindowSlots);
}

// The hit test at 104 is the one replacement pinned for this button; DoMessage has no pin, unlike
// in most window tables here.
const tSlotPin<cListItemButton> kListItemButtonSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cListItemButton),
    TRAVONEL_SLOT(cListItemButton, 104, ContainsLocalPoint),
};

TEST(AppTableSlots, ListItemButton)
{
    ExpectWindowTable(new cListItemButton(), kListItemButtonSlots);
}

const tSlotPin<cButtonRowWindow> kButtonRowWindowSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cButtonRowWindow),
    REPLACED_SLOT(cButtonRowWindow, 3, DoMessage),
    TRAVONEL_SLOT(cButtonRowWindow, 123, AddButton),
    TRAVONEL_SLOT(cButtonRowWindow, 124, LayoutRow),
    TRAVONEL_SLOT(cButtonRowWindow, 125, CollapseLayout),
};

TEST(AppTableSlots, ButtonRowWindow)
{
    ExpectWindowTable(new cButtonRowWindow(), kButtonRowWindowSlots);
}

// Twelve operations of the panel's own fill 123 to 134 without a gap. A new virtual placed before
// GetItemCount, for example, would push 132, 133 and 134 one entry further and break calls made by
// number.
const tSlotPin<cSlidingPanel> kSlidingPanelSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cSlidingPanel),
    REPLACED_SLOT(cSlidingPanel, 3, DoMessage),
    TRAVONEL_SLOT(cSlidingPanel, 9, Init),
    TRAVONEL_SLOT(cSlidingPanel, 10, Shutdown),
    TRAVONEL_SLOT(cSlidingPanel, 50, SetArea),
    TRAVONEL_SLOT(cSlidingPanel, 81, Draw),
    TRAVONEL_SLOT(cSlidingPanel, 120, OnNotify),
    TRAVONEL_SLOT(cSlidingPanel, 123, GetWindow),
    TRAVONEL_SLOT(cSlidingPanel, 124, AddItem),
    TRAVONEL_SLOT(cSlidingPanel, 125, RemoveAllItems),
    TRAVONEL_SLOT(cSlidingPanel, 126, SelectItem),
    TRAVONEL_SLOT(cSlidingPanel, 127, GetSelectedItem),
    TRAVONEL_SLOT(cSlidingPanel, 128, SelectAndShowItem),
    TRAVONEL_SLOT(cSlidingPanel, 129, SetLineStep),
    TRAVONEL_SLOT(cSlidingPanel, 130, SetUserData),
    TRAVONEL_SLOT(cSlidingPanel, 131, GetUserData),
    TRAVONEL_SLOT(cSlidingPanel, 132, GetItemCount),
    TRAVONEL_SLOT(cSlidingPanel, 133, SetColor),
    TRAVONEL_SLOT(cSlidingPanel, 134, GetColor),
};

TEST(AppTableSlots, SlidingPanel)
{
    ExpectWindowTable(new cSlidingPanel(), kSlidingPanelSlots);
}

// Covers the window side of the grid list, with its own operations at 123 to 128. The styling
// operations are in a separate interface table, pinned further down and reached by another id.
const tSlotPin<cGridListWindow> kGridListWindowSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cGridListWindow),
    REPLACED_SLOT(cGridListWindow, 3, DoMessage),
    TRAVONEL_SLOT(cGridListWindow, 9, Init),
    TRAVONEL_SLOT(cGridListWindow, 10, Shutdown),
    TRAVONEL_SLOT(cGridListWindow, 50, SetArea),
    TRAVONEL_SLOT(cGridListWindow, 81, Draw),
    TRAVONEL_SLOT(cGridListWindow, 123, AddEntry),
    TRAVONEL_SLOT(cGridListWindow, 124, SelectItemIn),
    TRAVONEL_SLOT(cGridListWindow, 125, HasEntry),
    TRAVONEL_SLOT(cGridListWindow, 126, GetEntryFlag),
    TRAVONEL_SLOT(cGridListWindow, 127, SetEntryFlag),
    TRAVONEL_SLOT(cGridListWindow, 128, GetEntryPanel),
};

TEST(AppTableSlots, GridListWindow)
{
    ExpectWindowTable(new cGridListWindow(), kGridListWindowSlots);
}

// Redraw at 123 is the window's own operation and is distinct from Draw at 81, which replaces the
// one of the base.
const tSlotPin<cBuildingPreviewWindow> kBuildingPreviewWindowSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cBuildingPreviewWindow),
    TRAVONEL_SLOT(cBuildingPreviewWindow, 9, Init),
    TRAVONEL_SLOT(cBuildingPreviewWindow, 10, Shutdown),
    TRAVONEL_SLOT(cBuildingPreviewWindow, 81, Draw),
    TRAVONEL_SLOT(cBuildingPreviewWindow, 111, OnLeftButtonDown),
    TRAVONEL_SLOT(cBuildingPreviewWindow, 113, OnLeftButtonUp),
    TRAVONEL_SLOT(cBuildingPreviewWindow, 115, OnMouseMove),
    TRAVONEL_SLOT(cBuildingPreviewWindow, 116, OnMouseWheel),
    TRAVONEL_SLOT(cBuildingPreviewWindow, 119, OnMouseLeave),
    TRAVONEL_SLOT(cBuildingPreviewWindow, 123, Redraw),
};

TEST(AppTableSlots, BuildingPreviewWindow)
{
    ExpectWindowTable(new cBuildingPreviewWindow(), kBuildingPreviewWindowSlots);
}

// The interface parts of the program's windows, through the id of each.
template <class Interface, class Window, class Id, size_t N>
void* ExpectPartTable(Window* window, Id iid, const tSlotPin<Interface> (&pins)[N])
{
    // Works like the window helper, but expects the id to yield one interface part. The cast to
    // Interface shifts the window pointer to that part, and the pins are typed on the interface,
    // so the entry numbers count from the start of the part's own table.
    cKXWin* base = window;
    base->AddRef();
    void* face = ExpectFaceTable(base, iid, static_cast<Interface*>(window), pins);
    base->Release();
    // The Release above destroys a window that nobody else holds, and the returned face would then
    // dangle. A caller that wants to use the result must take a reference before calling; one that
    // passes a new window directly must ignore it.
    return face;
}

using Dialog = cHandlerDialogInterface;
// Entries 3 to 7 are the same operations, in the same order, as in the script window's interface
// below. They have to stay together at the front; the dialog's additions run from 8 to 23.
const tSlotPin<Dialog> kHandlerDialogSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(Dialog),
    TRAVONEL_SLOT(Dialog, 3, GetWindow),
    TRAVONEL_SLOT(Dialog, 4, GetClassID),
    TRAVONEL_SLOT(Dialog, 5, IsStyleFlagSet),
    TRAVONEL_SLOT(Dialog, 6, SetStyleFlag),
    TRAVONEL_SLOT(Dialog, 7, SetHandler),
    TRAVONEL_SLOT(Dialog, 8, SetDataByIndex),
    TRAVONEL_SLOT(Dialog, 9, GetDataByIndex),
    TRAVONEL_SLOT(Dialog, 10, GetFrameRect),
    TRAVONEL_SLOT(Dialog, 11, SetFrameWidths4),
    TRAVONEL_SLOT(Dialog, 12, GetFrameWidths4),
    TRAVONEL_SLOT(Dialog, 13, GetHandler),
    TRAVONEL_SLOT(Dialog, 14, AttachHandler),
    TRAVONEL_SLOT(Dialog, 15, SetBackground),
    TRAVONEL_SLOT(Dialog, 16, GetBackground),
    TRAVONEL_SLOT(Dialog, 17, SetUserData),
    TRAVONEL_SLOT(Dialog, 18, GetUserData),
    TRAVONEL_SLOT(Dialog, 19, SetFrameWidths),
    TRAVONEL_SLOT(Dialog, 20, GetFrameWidths),
    TRAVONEL_SLOT(Dialog, 21, CreateChild),
    TRAVONEL_SLOT(Dialog, 22, PlaceChild),
    TRAVONEL_SLOT(Dialog, 23, DestroyChildByID),
};

TEST(AppTableSlots, HandlerDialogInterface)
{
    cHandlerDialog* dialog = new cHandlerDialog();
    // This extra reference keeps the dialog alive past the helper's own Release, so the face can
    // still be called below.
    static_cast<cKXWin*>(dialog)->AddRef();
    void* face = ExpectPartTable(dialog, kIIDHandlerDialog, kHandlerDialogSlots);
    EXPECT_EQ(CallEntry<uint32_t>(face, 4), 0xA2A79FD0u) << "4 GetClassID";
    // The setter reports success with true, and the getter must then give the same 9 back. The
    // value is passed as uintptr_t because the entry expects that width.
    EXPECT_TRUE(CallEntry<bool>(face, 17, uintptr_t{9}));
    EXPECT_EQ(CallEntry<uintptr_t>(face, 18), uintptr_t{9}) << "17 SetUserData, 18 GetUserData";
    static_cast<cKXWin*>(dialog)->Release();
}

// The script window's id (0x5386D516) gives the dialog's interface too;
// the window manager's view of it has GetWindow at 3 and SetHandler at 7.
using Script = cKXScriptWinInterface;
// Eight entries, 0 to 7, are a prefix of the dialog's table. One pointer can therefore serve
// callers that know just the script interface as well as callers that use the dialog's full table.
const tSlotPin<Script> kScriptWinSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(Script),          TRAVONEL_SLOT(Script, 3, GetWindow),
    TRAVONEL_SLOT(Script, 4, GetClassID),      TRAVONEL_SLOT(Script, 5, IsStyleFlagSet),
    TRAVONEL_SLOT(Script, 6, SetStyleFlag),    TRAVONEL_SLOT(Script, 7, SetHandler),
};

TEST(AppTableSlots, HandlerDialogScriptWindow)
{
    cHandlerDialog* dialog = new cHandlerDialog();
    static_cast<cKXWin*>(dialog)->AddRef();
    // The other id is checked against the full dialog pins first. The next line reads the same
    // address as the script interface, so both views must agree on one table.
    void* face = ExpectPartTable(dialog, kKXIIDScriptWin, kHandlerDialogSlots);
    ExpectTable(face, static_cast<Script*>(static_cast<Dialog*>(dialog)), kScriptWinSlots);
    EXPECT_EQ(CallEntry<uint32_t>(face, 4), 0xA2A79FD0u) << "4 GetClassID";
    // The flag is set before it is queried: entry 5 has to see what entry 6 stored. Both calls
    // pass the flag as uint32_t, the type used for it in the table call.
    EXPECT_TRUE(CallEntry<bool>(face, 6, uint32_t{kDialogResizable}, true));
    EXPECT_TRUE(CallEntry<bool>(face, 5, uint32_t{kDialogResizable})) << "6 SetStyleFlag, 5 IsStyleFlagSet";
    // The answer must be the dialog's cKXWin address, which can differ from the address of the
    // face the call went through.
    EXPECT_EQ(CallEntry<cKXWin*>(face, 3), static_cast<cKXWin*>(dialog)) << "3 GetWindow";
    static_cast<cKXWin*>(dialog)->Release();
}

// The dialog frame panel's bevel interface: the bevel's, FitToRect at 19
// its own.
using Bevel = cKXWinBevelInterface;
// The pins use the interface's method names while the tested object is the frame panel, so they
// fix the positions a caller of the bevel interface uses, up to FitToRect at 19.
const tSlotPin<Bevel> kDialogFramePanelSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(Bevel),
    TRAVONEL_SLOT(Bevel, 3, GetWindow),
    TRAVONEL_SLOT(Bevel, 4, SetBackColor),
    TRAVONEL_SLOT(Bevel, 5, SetBackColorNative),
    TRAVONEL_SLOT(Bevel, 6, GetBackColor),
    TRAVONEL_SLOT(Bevel, 7, GetBackColorNative),
    TRAVONEL_SLOT(Bevel, 8, SetEdgeFlags),
    TRAVONEL_SLOT(Bevel, 9, GetEdgeFlags),
    TRAVONEL_SLOT(Bevel, 10, TestEdgeFlags),
    TRAVONEL_SLOT(Bevel, 11, SetEdgeColor),
    TRAVONEL_SLOT(Bevel, 12, SetAllEdgeColors),
    TRAVONEL_SLOT(Bevel, 13, SetAllEdgeColorsNative),
    TRAVONEL_SLOT(Bevel, 14, SetEdgeColorsNative),
    TRAVONEL_SLOT(Bevel, 15, GetEdgeColorsNative),
    TRAVONEL_SLOT(Bevel, 16, GetEdgeColor),
    TRAVONEL_SLOT(Bevel, 17, SetShape),
    TRAVONEL_SLOT(Bevel, 18, GetShape),
    TRAVONEL_SLOT(Bevel, 19, FitToRect),
};

TEST(AppTableSlots, DialogFramePanel)
{
    ExpectPartTable(new cDialogFramePanel(), kKXIIDWinBevel, kDialogFramePanelSlots);
}

using Strip = cTabStripInterface;
// Several pins share a line here, so read the entry numbers and not the layout: they run from 3 to
// 9 behind the base three.
const tSlotPin<Strip> kTabStripSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(Strip),     TRAVONEL_SLOT(Strip, 3, GetWindow),  TRAVONEL_SLOT(Strip, 4, SetHeader),
    TRAVONEL_SLOT(Strip, 5, GetHeader),  TRAVONEL_SLOT(Strip, 6, AddItem),    TRAVONEL_SLOT(Strip, 7, GetItemCount),
    TRAVONEL_SLOT(Strip, 8, IsVisible), TRAVONEL_SLOT(Strip, 9, SetVisible),
};

TEST(AppTableSlots, TabStrip)
{
    ExpectPartTable(new cTabStrip(), kIIDTabStrip, kTabStripSlots);
}

using Stacked = cStackedPanelInterface;
// Entry 11 is kept in the pins although its name tells nothing about it, so the table can't get
// shorter unnoticed.
const tSlotPin<Stacked> kStackedPanelSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(Stacked),
    TRAVONEL_SLOT(Stacked, 3, GetWindow),
    TRAVONEL_SLOT(Stacked, 4, GetHeaderX),
    TRAVONEL_SLOT(Stacked, 5, GetHeadersBottom),
    TRAVONEL_SLOT(Stacked, 6, CloseActive),
    TRAVONEL_SLOT(Stacked, 7, GetActiveStrip),
    TRAVONEL_SLOT(Stacked, 8, AddStrip),
    TRAVONEL_SLOT(Stacked, 9, SetOverlap),
    TRAVONEL_SLOT(Stacked, 10, SetHeaderStep),
    TRAVONEL_SLOT(Stacked, 11, ReservedStacked11),
};

TEST(AppTableSlots, StackedPanel)
{
    ExpectPartTable(new cStackedPanel(), kIIDStackedPanel, kStackedPanelSlots);
}

using Grid = cGridListInterface;
const tSlotPin<Grid> kGridListSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(Grid),     TRAVONEL_SLOT(Grid, 3, GetWindow),     TRAVONEL_SLOT(Grid, 4, SetStyleFlags),
    TRAVONEL_SLOT(Grid, 5, SetColor),   TRAVONEL_SLOT(Grid, 6, SetFrameStyle), TRAVONEL_SLOT(Grid, 7, SetFrameImage),
    TRAVONEL_SLOT(Grid, 8, SetMargins), TRAVONEL_SLOT(Grid, 9, SetSpacing),
};

TEST(AppTableSlots, GridList)
{
    // The same class is tested above through its window table. Here the id selects the interface
    // part, where entry 3 is GetWindow and not DoMessage.
    ExpectPartTable(new cGridListWindow(), kIIDGridListWindow, kGridListSlots);
}

// The window-loader handlers (0x22E85D8E) with the handler's four and
// their destructor last.
class cPassLoader : public cHandlerDialogLoader {
public:
    // A minimal handler that lives on the stack. It finds no interface by id and answers a fixed 1
    // for the count, so it can't go through the helpers that query an id or wait for the final
    // Release to answer 0.
    bool QueryInterface(KXIID, void**) override { return false; }
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    // Answers true for type 7 alone, so the result shows whether the second argument arrived in
    // its place.
    bool DoMessage(cKXWin*, uint32_t type, uintptr_t, uintptr_t, uintptr_t) override { return type == 7; }
};

const tSlotPin<cHandlerDialogLoader> kLoaderSlots[] = {HANDLER_SLOTS(cHandlerDialogLoader)};

TEST(AppTableSlots, WindowLoader)
{
    cPassLoader loader;
    cHandlerDialogLoader* face = &loader;
    // The face serves as both the pointer under test and the expected one, since this loader
    // refuses every query; what remains to check is the order of the entries.
    ExpectTable(face, face, kLoaderSlots);
    // All other arguments are null or 0. If the arguments were shifted by one position, the type
    // would not be 7 and the call would answer false. The null window is fine because the loader
    // doesn't read it.
    EXPECT_TRUE(CallEntry<bool>(face, 3, static_cast<cKXWin*>(nullptr), uint32_t{7}, uintptr_t{0}, uintptr_t{0},
                                uintptr_t{0}))
        << "3 DoMessage";
}

// These four handlers are pinned for the shared entries 0 to 3 and add no pins of their own.
const tSlotPin<cConverterController> kConverterControllerSlots[] = {HANDLER_SLOTS(cConverterController)};
const tSlotPin<cBuildingFileChooser> kBuildingFileChooserSlots[] = {HANDLER_SLOTS(cBuildingFileChooser)};
const tSlotPin<cButtonBarScreen> kButtonBarScreenSlots[] = {HANDLER_SLOTS(cButtonBarScreen)};
const tSlotPin<cTabPanelScreen> kTabPanelScreenSlots[] = {HANDLER_SLOTS(cTabPanelScreen)};

TEST(AppTableSlots, ConverterController)
{
    ExpectHandlerTable(new cConverterController(), kConverterControllerSlots);
}

TEST(AppTableSlots, BuildingFileChooser)
{
    ExpectHandlerTable(new cBuildingFileChooser(), kBuildingFileChooserSlots);
}

TEST(AppTableSlots, ButtonBarScreen)
{
    ExpectHandlerTable(new cButtonBarScreen(), kButtonBarScreenSlots);
}

TEST(AppTableSlots, TabPanelScreen)
{
    ExpectHandlerTable(new cTabPanelScreen(), kTabPanelScreenSlots);
}

// The message-target face the message server delivers to: the object's
// three, then the handler's OnMessage. The tab panel and the preview page
// hand it out for 0x58D; the list page only by its base.
template <class Handler>
void ExpectMessageTargetTable(Handler* handler, bool answersWinBase)
{
    static const tSlotPin<cKXMessageTarget> kPins[] = {
        TRAVONEL_INTERFACE_SLOTS(cKXMessageTarget),
        TRAVONEL_SLOT(cKXMessageTarget, 3, DoMessage),
    };
    // Takes the first reference on a fresh handler, which the last line of the helper gives up.
    // The count checks below depend on it being exactly 1 here.
    handler->AddRef();
    cKXMessageTarget* target = handler;
    // The flag says whether the class hands out this part for kKXIIDWinBase. If it doesn't, the
    // converted base pointer is checked directly, so the table is still verified without a query.
    if (answersWinBase)
        ExpectFaceTable(handler, kKXIIDWinBase, target, kPins);
    else
        ExpectTable(target, target, kPins);
    // A handler answers the count as it was before the call.
    EXPECT_EQ(CallEntry<uint32_t>(target, 1), 1u) << "1 AddRef counts on the object";
    // Follows the count from 1: AddRef answers 1 and leaves 2, then this Release answers 2 and
    // leaves 1. Both calls go through the message-target face.
    EXPECT_EQ(CallEntry<uint32_t>(target, 2), 2u) << "2 Release";
    // The last reference is dropped through the loader face, which shows that both faces share one
    // count. This Release answers 0, not the count before it, and the handler is gone afterwards.
    EXPECT_EQ(CallEntry<uint32_t>(static_cast<cHandlerDialogLoader*>(handler), 2), 0u);
}

TEST(AppTableSlots, TabPanelMessageTarget)
{
    ExpectMessageTargetTable(new cTabPanel(), true);
}

TEST(AppTableSlots, TabPageHandlerAMessageTarget)
{
    // False because this page doesn't give its message target out by id, in contrast to the tab
    // panel and the other page.
    ExpectMessageTargetTable(new cTabPageHandlerA(), false);
}

TEST(AppTableSlots, TabPageHandlerBMessageTarget)
{
    ExpectMessageTargetTable(new cTabPageHandlerB(), true);
}

}  // namespace
}  // namespace travonel_test
