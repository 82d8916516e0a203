// The window system's tables in the order the design gives them: for each,
// the pointer its id hands out and the operation at each entry (0 is
// QueryInterface). A table of pins per class, one test per table. In a
// window table the destructor takes entries 121 and 122, so the slots a
// class adds start at 123 (the design's 122).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/table_slots.h"
#include "tests/windows/sound_fixture.h"
#include "tests/windows/win_display_fixture.h"
#include "tests/windows/win_fixture.h"
#include "windows/core/accel_table.h"
#include "windows/core/cursor_mgr.h"
#include "windows/core/sound_service.h"
#include "windows/controls/win_bevel.h"
#include "windows/controls/win_btn.h"
#include "windows/controls/win_btn_group.h"
#include "windows/core/win_class_factory.h"
#include "windows/controls/win_column_list.h"
#include "windows/controls/win_combo_box.h"
#include "windows/controls/win_dialog.h"
#include "windows/controls/win_image.h"
#include "windows/controls/win_list_box.h"
#include "windows/core/win_mgr.h"
#include "windows/controls/win_msg_box.h"
#include "windows/controls/win_poly.h"
#include "windows/controls/win_scroll_bar.h"
#include "windows/controls/win_slider.h"
#include "windows/controls/win_spinner.h"
#include "windows/core/win_style.h"
#include "windows/controls/win_text.h"
#include "windows/text_edit/win_text_edit.h"
#include "windows/controls/win_text_field.h"
#include "windows/controls/win_text_view.h"
#include "windows/controls/win_ticker.h"

namespace travonel_test {
namespace {

// Adds nothing to cWinTest; the tests below use its manager, its root window and Add. Tests that
// make an object of their own give it one count first, because a new object has none yet and a
// query that is given back would otherwise end it.
class WindowsTableSlots : public cWinTest {};

// The window operations a control overrides, at their window-table entries.
#define WINDOW_SLOTS(Class)                                                                          \
    TRAVONEL_INTERFACE_SLOTS(Class), \
        TRAVONEL_SLOT(Class, 9, Init), TRAVONEL_SLOT(Class, 10, Shutdown), TRAVONEL_SLOT(Class, 50, SetArea),   \
        TRAVONEL_SLOT(Class, 81, Draw), TRAVONEL_SLOT(Class, 107, OnKeyDown), TRAVONEL_SLOT(Class, 108, OnKeyUp), \
        TRAVONEL_SLOT(Class, 111, OnLeftButtonDown)

// cKXWinMgr's system table (0x6c): the system's thirteen, then its own.
using WinMgrSystem = cKXWinMgrSystemInterface;
// Entries 0 to 12 come from the shared system list, so the manager's own start at 13. The numbers
// are positions in the table: an operation put in between moves the later ones by one place, and a
// caller that goes by entry would reach the wrong operation.
const tSlotPin<WinMgrSystem> kWinMgrSystemSlots[] = {
    TRAVONEL_SYSTEM_SLOTS(WinMgrSystem),              TRAVONEL_SLOT(WinMgrSystem, 13, ReservedSystemCall),
    TRAVONEL_SLOT(WinMgrSystem, 14, DestroyWindowNow), TRAVONEL_SLOT(WinMgrSystem, 15, DestroyPendingWindows),
    TRAVONEL_SLOT(WinMgrSystem, 16, IsDestroyPending), TRAVONEL_SLOT(WinMgrSystem, 17, Lock),
    TRAVONEL_SLOT(WinMgrSystem, 18, Unlock),
};

// Beyond the positions, some entries are called, to show that the operation behind the number is
// the one the pin names.
TEST_F(WindowsTableSlots, WinMgrSystem)
{
    // The manager has several interface parts, each with a table of its own, so the query starts
    // from one named base and the result must equal the part given as third argument. The returned
    // face is the pointer the calls below go through.
    void* face = ExpectFaceTable(static_cast<cKXSystem*>(mMgr), kKXIIDSystem, static_cast<WinMgrSystem*>(mMgr),
                                 kWinMgrSystemSlots);
    // The entry is reserved but still callable: two pointer-sized arguments go in and false comes
    // out.
    EXPECT_FALSE(CallEntry<bool>(face, 13, uintptr_t{1}, uintptr_t{2})) << "13 reserved";
    EXPECT_EQ(CallEntry<int32_t>(face, 17), 1) << "17 Lock";
    cRecordingWin* child = Add(7, {0, 0, 10, 10});
    // The lock taken above makes DestroyWindow leave the child pending and not end it at once, so
    // the question below can still use the pointer.
    EXPECT_TRUE(mMgr->DestroyWindow(child));
    // CallEntry takes a parameter's type from the argument, so the child is cast here to the base
    // pointer the operation expects; no conversion would happen later.
    EXPECT_TRUE(CallEntry<bool>(face, 16, static_cast<cKXWin*>(child))) << "16 IsDestroyPending";
    // The lock count goes from 1 to 0, and at 0 the pending child is destroyed. From here child
    // serves as an address to look up, nothing more.
    EXPECT_EQ(CallEntry<int32_t>(face, 18), 0) << "18 Unlock destroys what was pending";
    EXPECT_FALSE(mMgr->IsWindow(child));
}

// cKXWinMgr's main interface (0x5A4).
using Main = cKXWinMgrInterface;
// Entries 3 to 58 without a gap, 56 operations after the three basic ones. The reserved ones are
// pinned as well, since they hold the places of their neighbours: without 52 to 57, Reserved58
// would move up to 52.
const tSlotPin<Main> kWinMgrMainSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(Main),
    TRAVONEL_SLOT(Main, 3, GetRootWindow),
    TRAVONEL_SLOT(Main, 4, SetRootWindow),
    TRAVONEL_SLOT(Main, 5, QueryRootWindow),
    TRAVONEL_SLOT(Main, 6, GetGraphicsSystem),
    TRAVONEL_SLOT(Main, 7, RegisterWindow),
    TRAVONEL_SLOT(Main, 8, UnregisterWindow),
    TRAVONEL_SLOT(Main, 9, DetachWindow),
    TRAVONEL_SLOT(Main, 10, DestroyWindow),
    TRAVONEL_SLOT(Main, 11, IsWindow),
    TRAVONEL_SLOT(Main, 12, WindowFromPoint),
    TRAVONEL_SLOT(Main, 13, InvalidateAll),
    TRAVONEL_SLOT(Main, 14, Update),
    TRAVONEL_SLOT(Main, 15, GraphicsCall16),
    TRAVONEL_SLOT(Main, 16, GraphicsCall17),
    TRAVONEL_SLOT(Main, 17, PostOSMessage),
    TRAVONEL_SLOT(Main, 18, PostMouseMessage),
    TRAVONEL_SLOT(Main, 19, PostOSMessage2),
    TRAVONEL_SLOT(Main, 20, SendWindowMessage),
    TRAVONEL_SLOT(Main, 21, ForwardMessage),
    TRAVONEL_SLOT(Main, 22, PostWindowMessage),
    TRAVONEL_SLOT(Main, 23, PostMessageRecord),
    TRAVONEL_SLOT(Main, 24, ProcessPostedMessages),
    TRAVONEL_SLOT(Main, 25, RouteMouseMessage),
    TRAVONEL_SLOT(Main, 26, RouteKeyMessage),
    TRAVONEL_SLOT(Main, 27, CoalesceInputMessages),
    TRAVONEL_SLOT(Main, 28, GetCapture),
    TRAVONEL_SLOT(Main, 29, SetCapture),
    TRAVONEL_SLOT(Main, 30, ReleaseCapture),
    TRAVONEL_SLOT(Main, 31, ShowCursor),
    TRAVONEL_SLOT(Main, 32, GetCursorManager),
    TRAVONEL_SLOT(Main, 33, GetCursorPos),
    TRAVONEL_SLOT(Main, 34, GetCursorPosIn),
    TRAVONEL_SLOT(Main, 35, SetHoverWindow),
    TRAVONEL_SLOT(Main, 36, GetFocus),
    TRAVONEL_SLOT(Main, 37, SetFocus),
    TRAVONEL_SLOT(Main, 38, GetKeyboardState),
    TRAVONEL_SLOT(Main, 39, RunModal2),
    TRAVONEL_SLOT(Main, 40, RunModal),
    TRAVONEL_SLOT(Main, 41, IsInModalLoop),
    TRAVONEL_SLOT(Main, 42, GetModalDepth),
    TRAVONEL_SLOT(Main, 43, MessageBox),
    TRAVONEL_SLOT(Main, 44, SetMessageBoxCommand),
    TRAVONEL_SLOT(Main, 45, GetMessageBoxCommand),
    TRAVONEL_SLOT(Main, 46, EnumWindowClasses),
    TRAVONEL_SLOT(Main, 47, RegisterWindowClass),
    TRAVONEL_SLOT(Main, 48, UnregisterWindowClass),
    TRAVONEL_SLOT(Main, 49, ClearWindowClasses),
    TRAVONEL_SLOT(Main, 50, GetWindowClass),
    TRAVONEL_SLOT(Main, 51, CreateRegisteredWindows),
    TRAVONEL_SLOT(Main, 52, ReservedGet52),
    TRAVONEL_SLOT(Main, 53, ReservedSet53),
    TRAVONEL_SLOT(Main, 54, ReservedGet54),
    TRAVONEL_SLOT(Main, 55, ReservedSet55),
    TRAVONEL_SLOT(Main, 56, ReservedGet56),
    TRAVONEL_SLOT(Main, 57, ReservedSet57),
    TRAVONEL_SLOT(Main, 58, Reserved58),
};

TEST_F(WindowsTableSlots, WinMgrMain)
{
    // Starts from the same system base as the test above but asks for the main id, so another part
    // of the same manager has to come back.
    void* face = ExpectFaceTable(static_cast<cKXSystem*>(mMgr), kKXIIDWinMgr, static_cast<Main*>(mMgr),
                                 kWinMgrMainSlots);
    // The return type is named by hand at each call, since nothing in a raw table entry tells it;
    // a wrong one would misread the result.
    EXPECT_EQ(CallEntry<cKXWin*>(face, 3), static_cast<cKXWin*>(mRoot)) << "3 GetRootWindow";
    EXPECT_TRUE(CallEntry<bool>(face, 11, static_cast<cKXWin*>(mRoot))) << "11 IsWindow";
    EXPECT_EQ(CallEntry<cWQKeyboardState*>(face, 38), mMgr->GetKeyboardState()) << "38 GetKeyboardState";
}

// cKXWinMgr's graphics-client interface (0x2418B605): the display hook's
// operations by the graphics system's names.
using Client = cKXWinMgrGraphicsClient;
// Seven operations, 3 to 9, in the same pattern as the display hook's table further down: start at
// 3, a reserved call at 4, paint at 6. They are two parts of one manager, pinned apart because
// each has its own table.
const tSlotPin<Client> kWinMgrGraphicsClientSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(Client),         TRAVONEL_SLOT(Client, 3, OnGraphicsStart),
    TRAVONEL_SLOT(Client, 4, ReservedGraphicsCall), TRAVONEL_SLOT(Client, 5, OnGraphicsCall5),
    TRAVONEL_SLOT(Client, 6, OnGraphicsPaint), TRAVONEL_SLOT(Client, 7, OnGraphicsCall7),
    TRAVONEL_SLOT(Client, 8, OnGraphicsCall8), TRAVONEL_SLOT(Client, 9, OnGraphicsCall9),
};

TEST_F(WindowsTableSlots, WinMgrGraphicsClient)
{
    // Face returns a counted pointer that the test has to give back, which the count of 2 below
    // makes visible: one was there before, one comes from this query.
    void* face = Face(static_cast<cKXSystem*>(mMgr), kKXIIDWinMgrGraphicsClient);
    ASSERT_NE(face, nullptr);
    // The cast from void* is right only while the query hands out exactly the Client part, because
    // a void pointer carries no type that could adjust the address.
    Client* client = static_cast<Client*>(face);
    ExpectTable(face, client, kWinMgrGraphicsClientSlots);
    EXPECT_EQ(mMgr->GetRefCount(), 2u) << "one count behind every table";
    client->Release();
    // A posted message waits until the tree is updated. A count of 0 after the paint call shows
    // that entry 6 really ran the update, beyond answering true.
    mMgr->PostWindowMessage(mRoot, kKXWinMsgNotify, 1, 2, 0);
    EXPECT_TRUE(CallEntry<bool>(face, 6)) << "6 OnGraphicsPaint updates the tree";
    EXPECT_EQ(mMgr->GetPostedCount(), 0u);
    EXPECT_TRUE(CallEntry<bool>(face, 5)) << "5 without a main window";
    // These three are asked in the same state as entry 5, without a main window, and answer true
    // too.
    for (size_t entry = 7; entry <= 9; ++entry)
        EXPECT_TRUE(CallEntry<bool>(face, entry)) << entry;
}

// The start through the graphics-client table takes the display system from
// the framework, as the display hook's start is given it: a second manager
// gets the main window and a root window of its size.
class WindowsGraphicsClient : public cWinDisplayTest {};

TEST_F(WindowsGraphicsClient, StartTakesTheDisplayFromTheFramework)
{
    StartWindows();
    cKXWinMgr* second = new cKXWinMgr();
    // The second manager is made here and not added to the framework, so the test owns it: this
    // count and the one from Face are both returned at the end.
    second->AddRef();
    void* face = Face(static_cast<cKXSystem*>(second), kKXIIDWinMgrGraphicsClient);
    ASSERT_NE(face, nullptr);
    // Entry 3 takes no arguments, so the display has to come from the running framework. That is
    // why StartWindows comes first.
    EXPECT_TRUE(CallEntry<bool>(face, 3)) << "3 OnGraphicsStart";
    ASSERT_NE(second->GetGraphicsSystem(), nullptr);
    EXPECT_EQ(second->GetGraphicsSystem(), mMgr->GetGraphicsSystem());
    ASSERT_NE(second->GetRootWindow(), nullptr);
    // The widths must agree, and the check that the first is above 0 keeps two empty windows from
    // passing.
    EXPECT_EQ(second->GetRootWindow()->GetWidth(), mRoot->GetWidth());
    EXPECT_GT(mRoot->GetWidth(), 0);
    // The main window's input goes back to the framework's manager.
    mMgr->GetGraphicsSystem()->SetInputTarget(mMgr->GetInputTarget());
    static_cast<cKXWinMgrGraphicsClient*>(face)->Release();
    // Shutdown runs while the test still holds its count; the last Release below ends the object.
    second->Shutdown();
    second->Release();
}

// cKXWinStyle's style interface (0x22C2EB1F).
using Style = cKXWinStyleInterface;
// Entries 3 to 36 without a gap. The six button builders, 11 to 16, stand in the order of their
// style numbers, 2 to 7, so the builder for style n is at entry n + 9.
const tSlotPin<Style> kWinStyleSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(Style),
    TRAVONEL_SLOT(Style, 3, Init),
    TRAVONEL_SLOT(Style, 4, Shutdown),
    TRAVONEL_SLOT(Style, 5, GetFont),
    TRAVONEL_SLOT(Style, 6, SetFont),
    TRAVONEL_SLOT(Style, 7, GetImage),
    TRAVONEL_SLOT(Style, 8, SetImage),
    TRAVONEL_SLOT(Style, 9, GetItem),
    TRAVONEL_SLOT(Style, 10, SetItem),
    TRAVONEL_SLOT(Style, 11, CreateButtonStyle2),
    TRAVONEL_SLOT(Style, 12, CreateButtonStyle3),
    TRAVONEL_SLOT(Style, 13, CreateButtonStyle4),
    TRAVONEL_SLOT(Style, 14, CreateButtonStyle5),
    TRAVONEL_SLOT(Style, 15, CreateButtonStyle6),
    TRAVONEL_SLOT(Style, 16, CreateButtonStyle7),
    TRAVONEL_SLOT(Style, 17, CreateStaticText),
    TRAVONEL_SLOT(Style, 18, CreateButtonGroup),
    TRAVONEL_SLOT(Style, 19, CreateImageWindow),
    TRAVONEL_SLOT(Style, 20, CreateSlider),
    TRAVONEL_SLOT(Style, 21, CreateScrollBar),
    TRAVONEL_SLOT(Style, 22, CreateSpinner),
    TRAVONEL_SLOT(Style, 23, CreateTextField),
    TRAVONEL_SLOT(Style, 24, AddControlFactory),
    TRAVONEL_SLOT(Style, 25, RemoveControlFactory),
    TRAVONEL_SLOT(Style, 26, CreateStandardControl),
    TRAVONEL_SLOT(Style, 27, SetSoundParam),
    TRAVONEL_SLOT(Style, 28, GetSoundParam),
    TRAVONEL_SLOT(Style, 29, GetValue),
    TRAVONEL_SLOT(Style, 30, SetValue),
    TRAVONEL_SLOT(Style, 31, GetColor),
    TRAVONEL_SLOT(Style, 32, GetColorNative),
    TRAVONEL_SLOT(Style, 33, SetColor),
    TRAVONEL_SLOT(Style, 34, SetColorNative),
    TRAVONEL_SLOT(Style, 35, GetObject),
    TRAVONEL_SLOT(Style, 36, SetObject),
};

TEST_F(WindowsTableSlots, WinStyle)
{
    // This style is not started: SetValue and GetValue work on its value table without Init.
    cKXWinStyle* style = new cKXWinStyle();
    style->AddRef();
    void* face = Face(static_cast<cKXSystem*>(style), kKXIIDWinStyle);
    ExpectTable(face, static_cast<Style*>(style), kWinStyleSlots);
    // The u matters: CallEntry passes arguments by their own type, and the operation expects
    // unsigned 32-bit values. Id 5 takes 77 through entry 30 and gives it back through 29.
    CallEntry<void>(face, 30, 5u, 77u);  // SetValue
    EXPECT_EQ(CallEntry<uint32_t>(face, 29, 5u), 77u) << "29 GetValue";
    // Two counts were taken, the one above and the one Face handed out; both go back, the second
    // ending the object.
    static_cast<Style*>(face)->Release();
    style->Release();
}

// The window tables of the controls: the window operations they replace,
// then the slots each adds after the destructor.
const tSlotPin<cKXWinListBox> kListBoxWindowSlots[] = {
    WINDOW_SLOTS(cKXWinListBox),
    TRAVONEL_SLOT(cKXWinListBox, 61, SetFlag),
    TRAVONEL_SLOT(cKXWinListBox, 113, OnLeftButtonUp),
    TRAVONEL_SLOT(cKXWinListBox, 115, OnMouseMove),
    TRAVONEL_SLOT(cKXWinListBox, 123, RemoveItemByText),
    TRAVONEL_SLOT(cKXWinListBox, 124, InsertItem),
    TRAVONEL_SLOT(cKXWinListBox, 125, TypeAheadChar),
    TRAVONEL_SLOT(cKXWinListBox, 126, SetPopupSkin),
    TRAVONEL_SLOT(cKXWinListBox, 127, GetItemString),
    TRAVONEL_SLOT(cKXWinListBox, 128, FindItem),
    TRAVONEL_SLOT(cKXWinListBox, 129, RecalcRows),
    TRAVONEL_SLOT(cKXWinListBox, 130, GetItemPtr),
    TRAVONEL_SLOT(cKXWinListBox, 131, EraseItem),
    TRAVONEL_SLOT(cKXWinListBox, 132, InsertItemRaw),
    TRAVONEL_SLOT(cKXWinListBox, 133, UpdateScrollBarRange),
    TRAVONEL_SLOT(cKXWinListBox, 134, LayoutScrollBar),
    TRAVONEL_SLOT(cKXWinListBox, 135, ShowScrollBars),
    TRAVONEL_SLOT(cKXWinListBox, 136, RemoveScrollBars),
    TRAVONEL_SLOT(cKXWinListBox, 137, NotifySelect),
    TRAVONEL_SLOT(cKXWinListBox, 138, NotifyActivate),
    TRAVONEL_SLOT(cKXWinListBox, 139, EndPopup),
};

// Replaced operations stay at the entry the base window gave them, here 61, 94 and 120 besides
// those in WINDOW_SLOTS. New ones follow the destructor's two entries, so the combo box adds 123
// to 128.
const tSlotPin<cKXWinComboBox> kComboBoxWindowSlots[] = {
    WINDOW_SLOTS(cKXWinComboBox),
    TRAVONEL_SLOT(cKXWinComboBox, 61, SetFlag),
    TRAVONEL_SLOT(cKXWinComboBox, 94, SetBackColorNative),
    TRAVONEL_SLOT(cKXWinComboBox, 120, OnNotify),
    TRAVONEL_SLOT(cKXWinComboBox, 123, GetTextFieldWindow),
    TRAVONEL_SLOT(cKXWinComboBox, 124, CreateTextField),
    TRAVONEL_SLOT(cKXWinComboBox, 125, GetItemPtr),
    TRAVONEL_SLOT(cKXWinComboBox, 126, Layout),
    TRAVONEL_SLOT(cKXWinComboBox, 127, DropDown),
    TRAVONEL_SLOT(cKXWinComboBox, 128, NotifySelect),
};

// The class is a parameter so that the same entries are pinned for the slider and for the scroll
// bar. The five slider operations at 123 to 127 come before whatever the scroll bar adds: one more
// here would push the scroll bar's own operations up from 128.
#define SLIDER_SLOTS(Class)                                                                   \
    WINDOW_SLOTS(Class), TRAVONEL_SLOT(Class, 113, OnLeftButtonUp), TRAVONEL_SLOT(Class, 115, OnMouseMove), \
        TRAVONEL_SLOT(Class, 123, PointToValue), TRAVONEL_SLOT(Class, 124, PlaceThumb),              \
        TRAVONEL_SLOT(Class, 125, UpdateTrack), TRAVONEL_SLOT(Class, 126, GetThumbWidth),            \
        TRAVONEL_SLOT(Class, 127, GetThumbHeight)

// Nothing beyond the shared list, so the last pinned entry of a slider is 127.
const tSlotPin<cKXWinSlider> kSliderWindowSlots[] = {
    SLIDER_SLOTS(cKXWinSlider),
};

// Eleven operations of its own, 128 to 138. Up stands before down for lines and for pages, so the
// stepping test further down calls 129 first and then 128.
const tSlotPin<cKXWinScrollBar> kScrollBarWindowSlots[] = {
    SLIDER_SLOTS(cKXWinScrollBar),
    TRAVONEL_SLOT(cKXWinScrollBar, 128, LineUp),
    TRAVONEL_SLOT(cKXWinScrollBar, 129, LineDown),
    TRAVONEL_SLOT(cKXWinScrollBar, 130, PageUp),
    TRAVONEL_SLOT(cKXWinScrollBar, 131, PageDown),
    TRAVONEL_SLOT(cKXWinScrollBar, 132, HitTest),
    TRAVONEL_SLOT(cKXWinScrollBar, 133, GetArrowWidth),
    TRAVONEL_SLOT(cKXWinScrollBar, 134, GetArrowHeight),
    TRAVONEL_SLOT(cKXWinScrollBar, 135, GetLine),
    TRAVONEL_SLOT(cKXWinScrollBar, 136, LineToPosition),
    TRAVONEL_SLOT(cKXWinScrollBar, 137, GetPage),
    TRAVONEL_SLOT(cKXWinScrollBar, 138, PageToPosition),
};

// The array is taken by reference so that N comes from the table itself and no count has to be
// kept in step. Control is deduced twice, from the object and from the pins, so a table written
// for another class does not compile.
template <class Control, size_t N>
void ExpectWindowTable(Control* control, const tSlotPin<Control> (&pins)[N])
{
    // The first count makes this function the owner of a fresh control; the matching Release
    // destroys it, which is why callers may pass new without keeping the pointer.
    control->AddRef();
    // The window id must hand out the control's own address, and the pins are then checked against
    // the table found there.
    ExpectFaceTable(control, kKXIIDWin, control, pins);
    control->Release();
}

TEST_F(WindowsTableSlots, ListBoxWindow)
{
    // Seventeen operations are added after the destructor, 123 to 139; replacing SetFlag,
    // OnLeftButtonUp and OnMouseMove costs no new entry.
    ExpectWindowTable(new cKXWinListBox(), kListBoxWindowSlots);
}

TEST_F(WindowsTableSlots, ComboBoxWindow)
{
    // Checks both kinds of pin at once: OnNotify replaced at the base entry 120 and
    // GetTextFieldWindow added at 123, on either side of the destructor's pair.
    ExpectWindowTable(new cKXWinComboBox(), kComboBoxWindowSlots);
}

TEST_F(WindowsTableSlots, SliderWindow)
{
    // The scroll bar's test repeats these pins with its own class, since a class that builds on
    // the slider could replace any of them.
    ExpectWindowTable(new cKXWinSlider(), kSliderWindowSlots);
}

TEST_F(WindowsTableSlots, ScrollBarWindow)
{
    ExpectWindowTable(new cKXWinScrollBar(), kScrollBarWindowSlots);
}

// A scroll bar's line step through its window table.
TEST_F(WindowsTableSlots, ScrollBarStepsThroughItsWindowTable)
{
    cKXWinScrollBar* bar = new cKXWinScrollBar();
    bar->AddRef();
    // Position 5 is in the middle of 0 to 10, which leaves room for a step either way.
    bar->SetRange(0, 10);
    bar->SetLineAndPageCounts(10, 2);
    bar->SetPosition(5);
    // The pointer is cast to cKXWin* so that the call goes through the window table, where the
    // stepping operations are; the scroll bar's interface part has another table.
    CallEntry<void>(static_cast<cKXWin*>(bar), 129);  // LineDown
    // The check asks for more than 5 and not for a fixed step, but LineUp must then return to
    // exactly 5.
    EXPECT_GT(bar->GetPosition(), 5);
    CallEntry<void>(static_cast<cKXWin*>(bar), 128);  // LineUp
    EXPECT_EQ(bar->GetPosition(), 5);
    bar->Release();
}


// The base window's table (0x22BA0121): the interface's 101 entries, then
// the window's own up to its destructor (121 and 122).
using WinFace = cKXWin;
// Entries 3 to 120 without a gap. The controls inherit this table, so an operation inserted here
// moves the later ones, the destructor and whatever the controls add: entry 123 of a list box
// would become 124. WINDOW_SLOTS repeats seven of these numbers and has to agree with them.
const tSlotPin<WinFace> kWinSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(WinFace),
    TRAVONEL_SLOT(WinFace, 3, DoMessage),
    TRAVONEL_SLOT(WinFace, 4, GetWindowManager),
    TRAVONEL_SLOT(WinFace, 5, SetWindowManager),
    TRAVONEL_SLOT(WinFace, 6, GetKeyboardState),
    TRAVONEL_SLOT(WinFace, 7, SetKeyboardState),
    TRAVONEL_SLOT(WinFace, 8, GetRootWindow),
    TRAVONEL_SLOT(WinFace, 9, Init),
    TRAVONEL_SLOT(WinFace, 10, Shutdown),
    TRAVONEL_SLOT(WinFace, 11, GetParent),
    TRAVONEL_SLOT(WinFace, 12, SetParent),
    TRAVONEL_SLOT(WinFace, 13, AddChild),
    TRAVONEL_SLOT(WinFace, 14, RemoveChild),
    TRAVONEL_SLOT(WinFace, 15, DestroyWindow),
    TRAVONEL_SLOT(WinFace, 16, DestroyChild),
    TRAVONEL_SLOT(WinFace, 17, DestroyAllChildren),
    TRAVONEL_SLOT(WinFace, 18, HasChildID),
    TRAVONEL_SLOT(WinFace, 19, IsChild),
    TRAVONEL_SLOT(WinFace, 20, BringToFront),
    TRAVONEL_SLOT(WinFace, 21, SendToBack),
    TRAVONEL_SLOT(WinFace, 22, BringChildIDToFront),
    TRAVONEL_SLOT(WinFace, 23, BringChildToFront),
    TRAVONEL_SLOT(WinFace, 24, SendChildToBack),
    TRAVONEL_SLOT(WinFace, 25, IsDescendantOf),
    TRAVONEL_SLOT(WinFace, 26, IsAncestorOf),
    TRAVONEL_SLOT(WinFace, 27, GetChildCount),
    TRAVONEL_SLOT(WinFace, 28, EnumChildren),
    TRAVONEL_SLOT(WinFace, 29, SortChildren),
    TRAVONEL_SLOT(WinFace, 30, FindChild),
    TRAVONEL_SLOT(WinFace, 31, FindDescendant),
    TRAVONEL_SLOT(WinFace, 32, QueryChild),
    TRAVONEL_SLOT(WinFace, 33, QueryDescendant),
    TRAVONEL_SLOT(WinFace, 34, WindowFromPoint),
    TRAVONEL_SLOT(WinFace, 35, ChildWindowFromPoint),
    TRAVONEL_SLOT(WinFace, 36, GetWidth),
    TRAVONEL_SLOT(WinFace, 37, GetHeight),
    TRAVONEL_SLOT(WinFace, 38, GetLeft),
    TRAVONEL_SLOT(WinFace, 39, GetTop),
    TRAVONEL_SLOT(WinFace, 40, GetRight),
    TRAVONEL_SLOT(WinFace, 41, GetBottom),
    TRAVONEL_SLOT(WinFace, 42, GetArea),
    TRAVONEL_SLOT(WinFace, 43, GetAreaRect),
    TRAVONEL_SLOT(WinFace, 44, GetScreenArea),
    TRAVONEL_SLOT(WinFace, 45, GetScreenAreaRect),
    TRAVONEL_SLOT(WinFace, 46, SetWidth),
    TRAVONEL_SLOT(WinFace, 47, SetHeight),
    TRAVONEL_SLOT(WinFace, 48, SetSize),
    TRAVONEL_SLOT(WinFace, 49, SetAreaRect),
    TRAVONEL_SLOT(WinFace, 50, SetArea),
    TRAVONEL_SLOT(WinFace, 51, MoveTo),
    TRAVONEL_SLOT(WinFace, 52, MoveBy),
    TRAVONEL_SLOT(WinFace, 53, ConstrainRect),
    TRAVONEL_SLOT(WinFace, 54, ScreenToLocal),
    TRAVONEL_SLOT(WinFace, 55, LocalToScreen),
    TRAVONEL_SLOT(WinFace, 56, LocalToWindow),
    TRAVONEL_SLOT(WinFace, 57, ContainsScreenPoint),
    TRAVONEL_SLOT(WinFace, 58, GetID),
    TRAVONEL_SLOT(WinFace, 59, SetID),
    TRAVONEL_SLOT(WinFace, 60, IsFlagSet),
    TRAVONEL_SLOT(WinFace, 61, SetFlag),
    TRAVONEL_SLOT(WinFace, 62, Show),
    TRAVONEL_SLOT(WinFace, 63, Hide),
    TRAVONEL_SLOT(WinFace, 64, IsVisible),
    TRAVONEL_SLOT(WinFace, 65, IsEnabled),
    TRAVONEL_SLOT(WinFace, 66, GetCaption),
    TRAVONEL_SLOT(WinFace, 67, SetCaption),
    TRAVONEL_SLOT(WinFace, 68, GetAccelerators),
    TRAVONEL_SLOT(WinFace, 69, SetAccelerators),
    TRAVONEL_SLOT(WinFace, 70, DoAccelerator),
    TRAVONEL_SLOT(WinFace, 71, GetHotKey),
    TRAVONEL_SLOT(WinFace, 72, SetHotKey),
    TRAVONEL_SLOT(WinFace, 73, IsHotKey),
    TRAVONEL_SLOT(WinFace, 74, MakeHotKey),
    TRAVONEL_SLOT(WinFace, 75, FindChildByHotKey),
    TRAVONEL_SLOT(WinFace, 76, RouteMouseMessage),
    TRAVONEL_SLOT(WinFace, 77, ApplyCursor),
    TRAVONEL_SLOT(WinFace, 78, SetCursor),
    TRAVONEL_SLOT(WinFace, 79, SetOwner),
    TRAVONEL_SLOT(WinFace, 80, GetOwner),
    TRAVONEL_SLOT(WinFace, 81, Draw),
    TRAVONEL_SLOT(WinFace, 82, Update),
    TRAVONEL_SLOT(WinFace, 83, UpdateScreenArea),
    TRAVONEL_SLOT(WinFace, 84, MarkDirty),
    TRAVONEL_SLOT(WinFace, 85, Invalidate),
    TRAVONEL_SLOT(WinFace, 86, GetDrawBuffer),
    TRAVONEL_SLOT(WinFace, 87, UpdateDrawBuffer),
    TRAVONEL_SLOT(WinFace, 88, UpdateDrawBuffers),
    TRAVONEL_SLOT(WinFace, 89, UpdateDrawRect),
    TRAVONEL_SLOT(WinFace, 90, UpdateDrawRects),
    TRAVONEL_SLOT(WinFace, 91, GetOwnBuffer),
    TRAVONEL_SLOT(WinFace, 92, SetBuffered),
    TRAVONEL_SLOT(WinFace, 93, SetBackColor),
    TRAVONEL_SLOT(WinFace, 94, SetBackColorNative),
    TRAVONEL_SLOT(WinFace, 95, GetBackColor),
    TRAVONEL_SLOT(WinFace, 96, GetBackColorNative),
    TRAVONEL_SLOT(WinFace, 97, RGBToNative),
    TRAVONEL_SLOT(WinFace, 98, Reserved98),
    TRAVONEL_SLOT(WinFace, 99, Reserved99),
    TRAVONEL_SLOT(WinFace, 100, Reserved100),
    TRAVONEL_SLOT(WinFace, 101, SetSizeFrom),
    TRAVONEL_SLOT(WinFace, 102, CenterInRect),
    TRAVONEL_SLOT(WinFace, 103, CenterInRectPtr),
    TRAVONEL_SLOT(WinFace, 104, ContainsLocalPoint),
    TRAVONEL_SLOT(WinFace, 105, ContainsParentPoint),
    TRAVONEL_SLOT(WinFace, 106, OnChar),
    TRAVONEL_SLOT(WinFace, 107, OnKeyDown),
    TRAVONEL_SLOT(WinFace, 108, OnKeyUp),
    TRAVONEL_SLOT(WinFace, 109, OnFocusGained),
    TRAVONEL_SLOT(WinFace, 110, OnFocusLost),
    TRAVONEL_SLOT(WinFace, 111, OnLeftButtonDown),
    TRAVONEL_SLOT(WinFace, 112, OnRightButtonDown),
    TRAVONEL_SLOT(WinFace, 113, OnLeftButtonUp),
    TRAVONEL_SLOT(WinFace, 114, OnRightButtonUp),
    TRAVONEL_SLOT(WinFace, 115, OnMouseMove),
    TRAVONEL_SLOT(WinFace, 116, OnMouseWheel),
    TRAVONEL_SLOT(WinFace, 117, OnCaptureChanged),
    TRAVONEL_SLOT(WinFace, 118, OnMouseEnter),
    TRAVONEL_SLOT(WinFace, 119, OnMouseLeave),
    TRAVONEL_SLOT(WinFace, 120, OnNotify),
};

TEST_F(WindowsTableSlots, Window)
{
    // The window is put into the tree by Add, so unlike the controls made with new it needs no
    // count from the test.
    cRecordingWin* window = Add(7, {0, 0, 10, 20});
    void* face = ExpectFaceTable(static_cast<cKXWin*>(window), kKXIIDWin, static_cast<cKXWin*>(window), kWinSlots);
    // Both window ids must lead to one address. Face adds a count here, which the Release below
    // returns; ExpectFaceTable leaves none to give back.
    EXPECT_EQ(Face(static_cast<cKXWin*>(window), kKXIIDWinBase), face) << "0x58D gives the same table";
    static_cast<cKXWin*>(window)->Release();
    // Height 20 and id 7 are the numbers given to Add. The width, 10, differs from the height, so
    // a call that hit entry 36, GetWidth, would show.
    EXPECT_EQ(CallEntry<int32_t>(face, 37), 20) << "37 GetHeight";
    EXPECT_EQ(CallEntry<uint32_t>(face, 58), 7u) << "58 GetID";
}

// The window manager's display hook: the display system's calls.
using DisplayHook = cKXDisplayHook;
// Entry 4 is a reserved place between start and restore; without it OnDisplayPaint would move from
// 6 to 5.
const tSlotPin<DisplayHook> kWinMgrDisplayHookSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(DisplayHook),        TRAVONEL_SLOT(DisplayHook, 3, OnDisplayStart),
    TRAVONEL_SLOT(DisplayHook, 4, ReservedHookCall), TRAVONEL_SLOT(DisplayHook, 5, OnSurfacesRestored),
    TRAVONEL_SLOT(DisplayHook, 6, OnDisplayPaint),   TRAVONEL_SLOT(DisplayHook, 7, OnWindowedStart),
    TRAVONEL_SLOT(DisplayHook, 8, OnEnterFullScreen), TRAVONEL_SLOT(DisplayHook, 9, OnLeaveFullScreen),
};

TEST_F(WindowsTableSlots, WinMgrDisplayHook)
{
    // The hook is reached by plain conversion and not by an id, so ExpectTable gets the same
    // pointer twice and checks the entries alone.
    DisplayHook* hook = mMgr;
    ExpectTable(hook, hook, kWinMgrDisplayHookSlots);
    mMgr->PostWindowMessage(mRoot, kKXWinMsgNotify, 1, 2, 0);
    // The result is ignored; the message posted before the call tells whether the update ran.
    CallEntry<bool>(hook, 6);  // OnDisplayPaint
    EXPECT_EQ(mMgr->GetPostedCount(), 0u) << "6 OnDisplayPaint updates the tree";
}

// The window class factory's director table (0xA21EE941): the destructor
// takes 15 and 16.
using Director = cKXCOMDirector;
// The numbering jumps from 14 to 17 because the destructor stands in the middle of this table, not
// at its end. RegisterURLs and AddDirector come after it and depend on its two places.
const tSlotPin<Director> kWinClassFactorySlots[] = {
    TRAVONEL_INTERFACE_SLOTS(Director),
    TRAVONEL_SLOT(Director, 3, InitializeCOM),
    TRAVONEL_SLOT(Director, 4, InitModule),
    TRAVONEL_SLOT(Director, 5, EnumClassObjects),
    TRAVONEL_SLOT(Director, 6, GetClassObject),
    TRAVONEL_SLOT(Director, 7, CanUnloadNow),
    TRAVONEL_SLOT(Director, 8, ReservedCall8),
    TRAVONEL_SLOT(Director, 9, GetRefCount),
    TRAVONEL_SLOT(Director, 10, DecRef),
    TRAVONEL_SLOT(Director, 11, GetFrameWork),
    TRAVONEL_SLOT(Director, 12, GetCOMLibrary),
    TRAVONEL_SLOT(Director, 13, GetDirectorID),
    TRAVONEL_SLOT(Director, 14, GetPath),
    TRAVONEL_SLOT(Director, 17, RegisterURLs),
    TRAVONEL_SLOT(Director, 18, AddDirector),
};

TEST_F(WindowsTableSlots, WinClassFactory)
{
    // The factory comes from an accessor and is not made here, so the test neither counts nor
    // releases it.
    Director* factory = KXGetWinClassFactory();
    void* face = ExpectFaceTable(factory, kKXIIDCOMDirector, factory, kWinClassFactorySlots);
    // The answer is compared with the module's constant, which also shows that the right object is
    // behind the table.
    EXPECT_EQ(CallEntry<uint32_t>(face, 13), kKXModuleIDWinClassFactory) << "13 GetDirectorID";
}

// An interface as a module beside the program implements it, on an object
// that is not counted.
template <class Interface>
class tUncounted : public Interface {
public:
    // Every query is refused, so an object of this kind is reached by the pointer it is given out
    // with, not by id.
    bool QueryInterface(KXIID, void**) override { return false; }
    // A constant 1 means the count never reaches 0: an object on the stack can be handed to code
    // that counts, and its owner alone decides when it ends.
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
};

// Overrides three operations of its own and leaves the reserved ones to the bodies in the
// interface. AddParameter does not look at its argument, which is why the test may pass null.
class cCountingCommand : public tUncounted<cKXMsgBoxCommand> {
public:
    // The comma raises the counter and then answers true, in one expression.
    bool AddParameter(cWQVariant*) override { return ++mParameters, true; }
    bool GetResult(cWQVariant*) override { return false; }
    bool Execute() override { return ++mRuns, true; }
    int mParameters = 0;
    int mRuns = 0;
};

// Of the nine entries 3 to 11, six are reserved. They are pinned because GetResult at 8 and
// Execute at 11 depend on them standing in between.
const tSlotPin<cKXMsgBoxCommand> kMsgBoxCommandSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cKXMsgBoxCommand),
    TRAVONEL_SLOT(cKXMsgBoxCommand, 3, AddParameter),
    TRAVONEL_SLOT(cKXMsgBoxCommand, 4, ReservedCommand4),
    TRAVONEL_SLOT(cKXMsgBoxCommand, 5, ReservedCommand5),
    TRAVONEL_SLOT(cKXMsgBoxCommand, 6, ReservedCommand6),
    TRAVONEL_SLOT(cKXMsgBoxCommand, 7, ReservedCommand7),
    TRAVONEL_SLOT(cKXMsgBoxCommand, 8, GetResult),
    TRAVONEL_SLOT(cKXMsgBoxCommand, 9, ReservedCommand9),
    TRAVONEL_SLOT(cKXMsgBoxCommand, 10, ReservedCommand10),
    TRAVONEL_SLOT(cKXMsgBoxCommand, 11, Execute),
};

TEST_F(WindowsTableSlots, MsgBoxCommand)
{
    cCountingCommand command;
    cKXMsgBoxCommand* face = &command;
    ExpectTable(face, face, kMsgBoxCommandSlots);
    // The cast gives null the type of a variant pointer; a bare nullptr would be passed on as its
    // own type.
    CallEntry<bool>(face, 3, static_cast<cWQVariant*>(nullptr));
    CallEntry<bool>(face, 11);
    // One call each: a count of 1 on both shows that each entry reached its own operation and not
    // the other's.
    EXPECT_EQ(command.mParameters, 1) << "3 AddParameter";
    EXPECT_EQ(command.mRuns, 1) << "11 Execute";
}

// The sound service (0x106077D2): the two entries the window system calls.
const tSlotPin<cKXSoundService> kSoundServiceSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cKXSoundService),
    TRAVONEL_SLOT(cKXSoundService, 12, ReleaseSound),
    TRAVONEL_SLOT(cKXSoundService, 24, PlaySound),
};

TEST_F(WindowsTableSlots, SoundService)
{
    cSoundSystem sound;
    // The object is on the stack. This count keeps it above 0 while the table check queries it and
    // gives the pointer back; no Release follows, since the end of the scope destroys it.
    sound.AddRef();
    void* face = ExpectFaceTable(static_cast<cKXSystem*>(&sound), kKXIIDTextRenderer,
                                 static_cast<cKXSoundService*>(&sound), kSoundServiceSlots);
    // Entry 24 gets id 5 with 0x400 and 0, entry 12 gets id 6 with flag 1. Different ids in the
    // two lists show which operation was reached.
    CallEntry<bool>(face, 24, 5u, 0x400u, 0u);
    CallEntry<bool>(face, 12, 6u, 1u);
    // ASSERT guards the indexing: with an empty list the test stops before it reads mPlayed[0].
    ASSERT_EQ(sound.mPlayed.size(), 1u) << "24 PlaySound";
    EXPECT_EQ(sound.mPlayed[0][0], 5u);
    ASSERT_EQ(sound.mReleased.size(), 1u) << "12 ReleaseSound";
    EXPECT_EQ(sound.mReleased[0].first, 6u);
}

// The style service's system part (0x6c): the system's thirteen.
using StyleSystem = cKXSystemInterface;
// The style service adds nothing to the system table, so the pins end at 12; its own operations
// are in the style interface's table.
const tSlotPin<StyleSystem> kWinStyleSystemSlots[] = {
    TRAVONEL_SYSTEM_SLOTS(StyleSystem),
};

TEST_F(WindowsTableSlots, WinStyleSystem)
{
    cKXWinStyle* style = new cKXWinStyle();
    style->AddRef();
    // Two steps lead to the expected pointer: first the system part, then the interface it is
    // built on. The query must hand out this address for the system id, not the style interface's.
    ExpectFaceTable(static_cast<cKXSystem*>(style), kKXIIDSystem,
                    static_cast<StyleSystem*>(static_cast<cKXSystem*>(style)), kWinStyleSystemSlots);
    static_cast<cKXSystem*>(style)->Release();
}

// A control-factory handler as a module gives it to the style service.
class cNoControlFactory : public tUncounted<cKXControlFactory> {
public:
    // Attach accepts and CreateControl declines, so the style service would list such a handler
    // and pass over it when building.
    bool Attach() override { return true; }
    void Detach() override { ++mDetached; }
    bool CreateControl(uint32_t, KXIID, void**) override { return false; }
    int mDetached = 0;
};

// A reserved place at 3 puts Attach at 4, so the handler's three working operations are 4 to 6.
const tSlotPin<cKXControlFactory> kControlFactorySlots[] = {
    TRAVONEL_INTERFACE_SLOTS(cKXControlFactory),
    TRAVONEL_SLOT(cKXControlFactory, 3, ReservedFactory3),
    TRAVONEL_SLOT(cKXControlFactory, 4, Attach),
    TRAVONEL_SLOT(cKXControlFactory, 5, Detach),
    TRAVONEL_SLOT(cKXControlFactory, 6, CreateControl),
};

TEST_F(WindowsTableSlots, StyleControlFactory)
{
    cNoControlFactory factory;
    cKXControlFactory* face = &factory;
    ExpectTable(face, face, kControlFactorySlots);
    // Detach returns nothing, so its counter is the evidence that entry 5 was reached.
    CallEntry<void>(face, 5);
    EXPECT_EQ(factory.mDetached, 1) << "5 Detach";
}

// Cursors, the cursor manager and the accelerator table: one table each,
// the destructor last.
using CursorFace = cKXCursor;
// Shared by both cursor classes below: they answer the same id with the same three operations, so
// one list of pins is enough.
const tSlotPin<CursorFace> kCursorSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(CursorFace),
    TRAVONEL_SLOT(CursorFace, 3, Load),
    TRAVONEL_SLOT(CursorFace, 4, Apply),
    TRAVONEL_SLOT(CursorFace, 5, GetHotSpot),
};

using CursorMgrFace = cKXCursorMgr;
// Ten operations, 3 to 12. SetCurrentByID at 5 and SetCurrentCursor at 12 have similar names but
// are separate entries; so are AddCursorFile at 8 and AddCursor at 9, the one called below.
const tSlotPin<CursorMgrFace> kCursorMgrSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(CursorMgrFace),
    TRAVONEL_SLOT(CursorMgrFace, 3, CreateDefaults),
    TRAVONEL_SLOT(CursorMgrFace, 4, Clear),
    TRAVONEL_SLOT(CursorMgrFace, 5, SetCurrentByID),
    TRAVONEL_SLOT(CursorMgrFace, 6, PushCursor),
    TRAVONEL_SLOT(CursorMgrFace, 7, PopCursor),
    TRAVONEL_SLOT(CursorMgrFace, 8, AddCursorFile),
    TRAVONEL_SLOT(CursorMgrFace, 9, AddCursor),
    TRAVONEL_SLOT(CursorMgrFace, 10, GetCursor),
    TRAVONEL_SLOT(CursorMgrFace, 11, RemoveCursor),
    TRAVONEL_SLOT(CursorMgrFace, 12, SetCurrentCursor),
};

using AccelFace = cKXAccelTable;
// Six operations, 3 to 8. HandleKeyMessage at 8 is the one a window calls for keys it does not
// handle itself.
const tSlotPin<AccelFace> kAccelSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(AccelFace),
    TRAVONEL_SLOT(AccelFace, 3, LoadKeyMap),
    TRAVONEL_SLOT(AccelFace, 4, Unload),
    TRAVONEL_SLOT(AccelFace, 5, AddAccelerator),
    TRAVONEL_SLOT(AccelFace, 6, AddCommand),
    TRAVONEL_SLOT(AccelFace, 7, RemoveAccelerator),
    TRAVONEL_SLOT(AccelFace, 8, HandleKeyMessage),
};

TEST_F(WindowsTableSlots, Cursors)
{
    // Nothing is loaded into the cursor; its table belongs to the class and is there from
    // construction.
    cKXCursorW95* file = new cKXCursorW95();
    file->AddRef();
    ExpectFaceTable(file, kKXIIDCursor, static_cast<cKXCursor*>(file), kCursorSlots);
    file->Release();
    // The system cursor is a class of its own, made here with 0; it must hand out a cursor part
    // with the same layout.
    cKXSystemCursorW95* system = new cKXSystemCursorW95(0);
    system->AddRef();
    ExpectFaceTable(system, kKXIIDCursor, static_cast<cKXCursor*>(system), kCursorSlots);
    system->Release();
}

TEST_F(WindowsTableSlots, CursorMgr)
{
    cKXCursorMgr* cursors = new cKXCursorMgr();
    cursors->AddRef();
    void* face = ExpectFaceTable(cursors, kKXIIDCursorMgr, cursors, kCursorMgrSlots);
    cKXCursorW95* cursor = new cKXCursorW95();
    // The cursor is passed as cKXCursor*, the type the operation expects, under id 42. The test
    // takes no count on it and leaves its life to the manager.
    EXPECT_TRUE(CallEntry<bool>(face, 9, static_cast<cKXCursor*>(cursor), 42u)) << "9 AddCursor";
    // The same address must come back for 42; nothing is released for it here.
    EXPECT_EQ(CallEntry<cKXCursor*>(face, 10, 42u), cursor) << "10 GetCursor";
    cursors->Release();
}

TEST_F(WindowsTableSlots, AccelTable)
{
    cKXAccelTable* table = new cKXAccelTable();
    table->AddRef();
    void* face = ExpectFaceTable(table, kKXIIDAccelTable, table, kAccelSlots);
    // Modifier 0 and key 0x41 go in with command 7; the removal below finds the entry again by
    // KXAccelKey(0x41, 0), without the command.
    EXPECT_TRUE(CallEntry<bool>(face, 6, 0u, 0x41u, 7u)) << "6 AddCommand";
    EXPECT_TRUE(CallEntry<bool>(face, 7, KXAccelKey(0x41, 0))) << "7 RemoveAccelerator";
    // The first removal took the entry, so the second finds none and answers false.
    EXPECT_FALSE(CallEntry<bool>(face, 7, KXAccelKey(0x41, 0)));
    table->Release();
}


// The controls' interface parts and the window system's other tables, each
// through the pointer its id hands out.
template <class Interface, class Control, size_t N>
void ExpectPartTable(Control* control, KXIID iid, const tSlotPin<Interface> (&pins)[N])
{
    // Counting goes through the window base, one of the control's parts. A part can have another
    // address than the object, which is why the expected value is made by a static_cast to
    // Interface and not taken from control as it is. Callers name Interface; the control's class
    // and N are deduced.
    cKXWin* window = control;
    window->AddRef();
    ExpectFaceTable(window, iid, static_cast<Interface*>(control), pins);
    // This gives back the count taken above and ends the control, so callers keep no pointer.
    window->Release();
}

using BevelFace = cKXWinBevelInterface;
// Seventeen operations, 3 to 19. The colour calls at 4 to 7 share their names with the window's at
// 93 to 96 but belong to another table, so the same name is pinned twice at different numbers.
const tSlotPin<BevelFace> kBevelSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(BevelFace),
    TRAVONEL_SLOT(BevelFace, 3, GetWindow),
    TRAVONEL_SLOT(BevelFace, 4, SetBackColor),
    TRAVONEL_SLOT(BevelFace, 5, SetBackColorNative),
    TRAVONEL_SLOT(BevelFace, 6, GetBackColor),
    TRAVONEL_SLOT(BevelFace, 7, GetBackColorNative),
    TRAVONEL_SLOT(BevelFace, 8, SetEdgeFlags),
    TRAVONEL_SLOT(BevelFace, 9, GetEdgeFlags),
    TRAVONEL_SLOT(BevelFace, 10, TestEdgeFlags),
    TRAVONEL_SLOT(BevelFace, 11, SetEdgeColor),
    TRAVONEL_SLOT(BevelFace, 12, SetAllEdgeColors),
    TRAVONEL_SLOT(BevelFace, 13, SetAllEdgeColorsNative),
    TRAVONEL_SLOT(BevelFace, 14, SetEdgeColorsNative),
    TRAVONEL_SLOT(BevelFace, 15, GetEdgeColorsNative),
    TRAVONEL_SLOT(BevelFace, 16, GetEdgeColor),
    TRAVONEL_SLOT(BevelFace, 17, SetShape),
    TRAVONEL_SLOT(BevelFace, 18, GetShape),
    TRAVONEL_SLOT(BevelFace, 19, FitToRect),
};

TEST_F(WindowsTableSlots, BevelInterface)
{
    // The part named here and the type of the pins must agree, or the call does not compile;
    // whether the id leads to that part shows when the test runs.
    ExpectPartTable<BevelFace>(new cKXWinBevel(), kKXIIDWinBevel, kBevelSlots);
}

using TextFieldFace = cKXWinTextFieldInterface;
// SetTextChars, SetText and SetTextString are three entries in a row, 22 to 24, and easy to mix up
// when the list changes. PlaySound at 34 is the field's own and not the entry of that name in the
// sound service's table, which is 24.
const tSlotPin<TextFieldFace> kTextFieldSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(TextFieldFace),
    TRAVONEL_SLOT(TextFieldFace, 3, GetWindow),
    TRAVONEL_SLOT(TextFieldFace, 4, SetFont),
    TRAVONEL_SLOT(TextFieldFace, 5, SetColor),
    TRAVONEL_SLOT(TextFieldFace, 6, SetTextColor),
    TRAVONEL_SLOT(TextFieldFace, 7, GetColor),
    TRAVONEL_SLOT(TextFieldFace, 8, ResetColor),
    TRAVONEL_SLOT(TextFieldFace, 9, SetFillBackground),
    TRAVONEL_SLOT(TextFieldFace, 10, GetFillBackground),
    TRAVONEL_SLOT(TextFieldFace, 11, SetBorderStyle),
    TRAVONEL_SLOT(TextFieldFace, 12, GetBorderStyle),
    TRAVONEL_SLOT(TextFieldFace, 13, SetBorderColor),
    TRAVONEL_SLOT(TextFieldFace, 14, SetBorderColorN),
    TRAVONEL_SLOT(TextFieldFace, 15, GetBorderColorN),
    TRAVONEL_SLOT(TextFieldFace, 16, SetBorder),
    TRAVONEL_SLOT(TextFieldFace, 17, SetHighlightColor),
    TRAVONEL_SLOT(TextFieldFace, 18, GetHighlightColor),
    TRAVONEL_SLOT(TextFieldFace, 19, SetHighlightOpacity),
    TRAVONEL_SLOT(TextFieldFace, 20, GetHighlightOpacity),
    TRAVONEL_SLOT(TextFieldFace, 21, GetText),
    TRAVONEL_SLOT(TextFieldFace, 22, SetTextChars),
    TRAVONEL_SLOT(TextFieldFace, 23, SetText),
    TRAVONEL_SLOT(TextFieldFace, 24, SetTextString),
    TRAVONEL_SLOT(TextFieldFace, 25, SetCaretPos),
    TRAVONEL_SLOT(TextFieldFace, 26, IsEditable),
    TRAVONEL_SLOT(TextFieldFace, 27, SetEditable),
    TRAVONEL_SLOT(TextFieldFace, 28, SetMaxLength),
    TRAVONEL_SLOT(TextFieldFace, 29, SetSelection),
    TRAVONEL_SLOT(TextFieldFace, 30, SetMargins),
    TRAVONEL_SLOT(TextFieldFace, 31, GetMargins),
    TRAVONEL_SLOT(TextFieldFace, 32, GetPreferredSize),
    TRAVONEL_SLOT(TextFieldFace, 33, SetSoundID),
    TRAVONEL_SLOT(TextFieldFace, 34, PlaySound),
};

TEST_F(WindowsTableSlots, TextFieldInterface)
{
    ExpectPartTable<TextFieldFace>(new cKXWinTextField(true), kKXIIDWinTextField, kTextFieldSlots);
}

using BtnFace = cKXWinBtnInterface;
// The button's table starts with SetID and GetID, so GetWindow is at 7 and not at 3 as in the
// bevel's. SetID comes before GetID here, while the window table has GetID at 58 and SetID at 59.
// The reserved places 20 and 21 keep SetImage at 22.
const tSlotPin<BtnFace> kBtnSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(BtnFace),
    TRAVONEL_SLOT(BtnFace, 3, SetID),
    TRAVONEL_SLOT(BtnFace, 4, GetID),
    TRAVONEL_SLOT(BtnFace, 5, SetCaption),
    TRAVONEL_SLOT(BtnFace, 6, GetCaption),
    TRAVONEL_SLOT(BtnFace, 7, GetWindow),
    TRAVONEL_SLOT(BtnFace, 8, TestState),
    TRAVONEL_SLOT(BtnFace, 9, SetState),
    TRAVONEL_SLOT(BtnFace, 10, TurnOn),
    TRAVONEL_SLOT(BtnFace, 11, TurnOff),
    TRAVONEL_SLOT(BtnFace, 12, IsOn),
    TRAVONEL_SLOT(BtnFace, 13, SetOn),
    TRAVONEL_SLOT(BtnFace, 14, IsOnAgain),
    TRAVONEL_SLOT(BtnFace, 15, GetDrawStyle),
    TRAVONEL_SLOT(BtnFace, 16, SetDrawStyle),
    TRAVONEL_SLOT(BtnFace, 17, GetImageWidth),
    TRAVONEL_SLOT(BtnFace, 18, GetImageHeight),
    TRAVONEL_SLOT(BtnFace, 19, GetImageRect),
    TRAVONEL_SLOT(BtnFace, 20, ReservedBtn20),
    TRAVONEL_SLOT(BtnFace, 21, ReservedBtn21),
    TRAVONEL_SLOT(BtnFace, 22, SetImage),
    TRAVONEL_SLOT(BtnFace, 23, GetImage),
    TRAVONEL_SLOT(BtnFace, 24, SetFont),
    TRAVONEL_SLOT(BtnFace, 25, SetColor),
    TRAVONEL_SLOT(BtnFace, 26, ResetColor),
    TRAVONEL_SLOT(BtnFace, 27, SetTextAlignment),
    TRAVONEL_SLOT(BtnFace, 28, GetTextAlignment),
    TRAVONEL_SLOT(BtnFace, 29, SetMargins),
    TRAVONEL_SLOT(BtnFace, 30, SetMarginsHV),
    TRAVONEL_SLOT(BtnFace, 31, GetMargins),
    TRAVONEL_SLOT(BtnFace, 32, GetMarginsHV),
    TRAVONEL_SLOT(BtnFace, 33, SizeToContent),
    TRAVONEL_SLOT(BtnFace, 34, GetPreferredSize),
    TRAVONEL_SLOT(BtnFace, 35, SetTipText),
    TRAVONEL_SLOT(BtnFace, 36, GetTipText),
    TRAVONEL_SLOT(BtnFace, 37, ClearTipText),
    TRAVONEL_SLOT(BtnFace, 38, SetTipFlags),
    TRAVONEL_SLOT(BtnFace, 39, GetTipFlags),
    TRAVONEL_SLOT(BtnFace, 40, SetTipAnchor),
    TRAVONEL_SLOT(BtnFace, 41, GetTipAnchor),
    TRAVONEL_SLOT(BtnFace, 42, SetSoundID),
    TRAVONEL_SLOT(BtnFace, 43, GetSoundID),
    TRAVONEL_SLOT(BtnFace, 44, SetImageStrip),
    TRAVONEL_SLOT(BtnFace, 45, Click),
};

TEST_F(WindowsTableSlots, ButtonInterface)
{
    ExpectPartTable<BtnFace>(new cKXWinBtn(), kKXIIDWinBtn, kBtnSlots);
}

using PolyFace = cKXWinPolyInterface;
// Three native setters at 5 to 7 are answered by getters at 8 to 10 in the same order, each getter
// three entries after its setter. GetWindow closes this table at 14, where the bevel's begins with
// it.
const tSlotPin<PolyFace> kPolySlots[] = {
    TRAVONEL_INTERFACE_SLOTS(PolyFace),
    TRAVONEL_SLOT(PolyFace, 3, SetStyle),
    TRAVONEL_SLOT(PolyFace, 4, GetStyle),
    TRAVONEL_SLOT(PolyFace, 5, SetBackColorNative),
    TRAVONEL_SLOT(PolyFace, 6, SetEdgeColor1Native),
    TRAVONEL_SLOT(PolyFace, 7, SetEdgeColor2Native),
    TRAVONEL_SLOT(PolyFace, 8, GetBackColorNative),
    TRAVONEL_SLOT(PolyFace, 9, GetEdgeColor1Native),
    TRAVONEL_SLOT(PolyFace, 10, GetEdgeColor2Native),
    TRAVONEL_SLOT(PolyFace, 11, SetColor),
    TRAVONEL_SLOT(PolyFace, 12, GetColor),
    TRAVONEL_SLOT(PolyFace, 13, SetPoints),
    TRAVONEL_SLOT(PolyFace, 14, GetWindow),
};

TEST_F(WindowsTableSlots, PolyInterface)
{
    ExpectPartTable<PolyFace>(new cKXWinPoly(), kKXIIDWinPoly, kPolySlots);
}

using ListBoxFace = cKXWinListBoxInterface;
// Forty-six operations, 3 to 48. The list box has a second table, its window table, pinned further
// up: FindString at 42 here and FindItem at 128 there are different operations.
const tSlotPin<ListBoxFace> kListBoxSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(ListBoxFace),
    TRAVONEL_SLOT(ListBoxFace, 3, GetWindow),
    TRAVONEL_SLOT(ListBoxFace, 4, RemoveItemAt),
    TRAVONEL_SLOT(ListBoxFace, 5, RemoveString),
    TRAVONEL_SLOT(ListBoxFace, 6, Clear),
    TRAVONEL_SLOT(ListBoxFace, 7, InsertString),
    TRAVONEL_SLOT(ListBoxFace, 8, SetItemText),
    TRAVONEL_SLOT(ListBoxFace, 9, FitHeightToRows),
    TRAVONEL_SLOT(ListBoxFace, 10, SetSelection),
    TRAVONEL_SLOT(ListBoxFace, 11, GetSelection),
    TRAVONEL_SLOT(ListBoxFace, 12, SortOnce),
    TRAVONEL_SLOT(ListBoxFace, 13, Sort),
    TRAVONEL_SLOT(ListBoxFace, 14, SetPopup),
    TRAVONEL_SLOT(ListBoxFace, 15, GetItemsRect),
    TRAVONEL_SLOT(ListBoxFace, 16, SelectPrevious),
    TRAVONEL_SLOT(ListBoxFace, 17, SelectNext),
    TRAVONEL_SLOT(ListBoxFace, 18, ScrollToTop),
    TRAVONEL_SLOT(ListBoxFace, 19, ScrollToBottom),
    TRAVONEL_SLOT(ListBoxFace, 20, PageUp),
    TRAVONEL_SLOT(ListBoxFace, 21, PageDown),
    TRAVONEL_SLOT(ListBoxFace, 22, IsItemVisible),
    TRAVONEL_SLOT(ListBoxFace, 23, EnsureVisible),
    TRAVONEL_SLOT(ListBoxFace, 24, SelectByFirstChar),
    TRAVONEL_SLOT(ListBoxFace, 25, SetTopIndex),
    TRAVONEL_SLOT(ListBoxFace, 26, GetCount),
    TRAVONEL_SLOT(ListBoxFace, 27, GetRowHeight),
    TRAVONEL_SLOT(ListBoxFace, 28, GetVisibleRows),
    TRAVONEL_SLOT(ListBoxFace, 29, GetTopIndex),
    TRAVONEL_SLOT(ListBoxFace, 30, ItemFromPoint),
    TRAVONEL_SLOT(ListBoxFace, 31, SetScrollBarFlags),
    TRAVONEL_SLOT(ListBoxFace, 32, SetBackgroundImage),
    TRAVONEL_SLOT(ListBoxFace, 33, SetFont),
    TRAVONEL_SLOT(ListBoxFace, 34, SetColor),
    TRAVONEL_SLOT(ListBoxFace, 35, GetColor),
    TRAVONEL_SLOT(ListBoxFace, 36, ResetColor),
    TRAVONEL_SLOT(ListBoxFace, 37, SetHighlightColor),
    TRAVONEL_SLOT(ListBoxFace, 38, SetHighlightOpacity),
    TRAVONEL_SLOT(ListBoxFace, 39, FitHeightToItems),
    TRAVONEL_SLOT(ListBoxFace, 40, FitWidthToItems),
    TRAVONEL_SLOT(ListBoxFace, 41, GetItemText),
    TRAVONEL_SLOT(ListBoxFace, 42, FindString),
    TRAVONEL_SLOT(ListBoxFace, 43, SetFlatBorder),
    TRAVONEL_SLOT(ListBoxFace, 44, SetSunkenBorder),
    TRAVONEL_SLOT(ListBoxFace, 45, SetBorderColors),
    TRAVONEL_SLOT(ListBoxFace, 46, SetScrollBarGap),
    TRAVONEL_SLOT(ListBoxFace, 47, SetTextMargins),
    TRAVONEL_SLOT(ListBoxFace, 48, SetMinRowHeight),
};

TEST_F(WindowsTableSlots, ListBoxInterface)
{
    // The same class also appears in the ListBoxWindow test; there the window id is asked for,
    // here the list box's own, and two different tables come back from one class.
    ExpectPartTable<ListBoxFace>(new cKXWinListBox(), kKXIIDWinListBox, kListBoxSlots);
}

using ComboBoxFace = cKXWinComboBoxInterface;
// Twenty-nine operations, 3 to 31. Item calls that the list box also has stand at other numbers
// here: RemoveItemAt is 15 instead of 4 and FindString 23 instead of 42, so entry numbers cannot
// be carried over from one control to another.
const tSlotPin<ComboBoxFace> kComboBoxSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(ComboBoxFace),
    TRAVONEL_SLOT(ComboBoxFace, 3, GetWindow),
    TRAVONEL_SLOT(ComboBoxFace, 4, GetTextField),
    TRAVONEL_SLOT(ComboBoxFace, 5, SetFont),
    TRAVONEL_SLOT(ComboBoxFace, 6, SetColor),
    TRAVONEL_SLOT(ComboBoxFace, 7, GetColor),
    TRAVONEL_SLOT(ComboBoxFace, 8, ResetColor),
    TRAVONEL_SLOT(ComboBoxFace, 9, SetHighlightColor),
    TRAVONEL_SLOT(ComboBoxFace, 10, SetHighlightOpacity),
    TRAVONEL_SLOT(ComboBoxFace, 11, IsEditable),
    TRAVONEL_SLOT(ComboBoxFace, 12, SetEditable),
    TRAVONEL_SLOT(ComboBoxFace, 13, SetListBorderColor),
    TRAVONEL_SLOT(ComboBoxFace, 14, GetListBorderColor),
    TRAVONEL_SLOT(ComboBoxFace, 15, RemoveItemAt),
    TRAVONEL_SLOT(ComboBoxFace, 16, RemoveString),
    TRAVONEL_SLOT(ComboBoxFace, 17, Clear),
    TRAVONEL_SLOT(ComboBoxFace, 18, InsertString),
    TRAVONEL_SLOT(ComboBoxFace, 19, SetSelection),
    TRAVONEL_SLOT(ComboBoxFace, 20, GetSelectionText),
    TRAVONEL_SLOT(ComboBoxFace, 21, GetSelection),
    TRAVONEL_SLOT(ComboBoxFace, 22, GetItemText),
    TRAVONEL_SLOT(ComboBoxFace, 23, FindString),
    TRAVONEL_SLOT(ComboBoxFace, 24, SetButtonImage),
    TRAVONEL_SLOT(ComboBoxFace, 25, SetButtonColor),
    TRAVONEL_SLOT(ComboBoxFace, 26, GetButtonColor),
    TRAVONEL_SLOT(ComboBoxFace, 27, SetButtonGap),
    TRAVONEL_SLOT(ComboBoxFace, 28, GetButtonGap),
    TRAVONEL_SLOT(ComboBoxFace, 29, SetTextMargins),
    TRAVONEL_SLOT(ComboBoxFace, 30, GetTextMargins),
    TRAVONEL_SLOT(ComboBoxFace, 31, GetSizeLimits),
};

TEST_F(WindowsTableSlots, ComboBoxInterface)
{
    ExpectPartTable<ComboBoxFace>(new cKXWinComboBox(), kKXIIDWinComboBox, kComboBoxSlots);
}

using TextFace = cKXWinTextInterface;
// TestFlags at 6 comes before SetFlags at 7; the spinner has these two the other way round. The
// two margin pairs, 18 with 19 and 20 with 21, are separate operations.
const tSlotPin<TextFace> kTextSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(TextFace),
    TRAVONEL_SLOT(TextFace, 3, GetWindow),
    TRAVONEL_SLOT(TextFace, 4, SetText),
    TRAVONEL_SLOT(TextFace, 5, SizeToText),
    TRAVONEL_SLOT(TextFace, 6, TestFlags),
    TRAVONEL_SLOT(TextFace, 7, SetFlags),
    TRAVONEL_SLOT(TextFace, 8, SetColor),
    TRAVONEL_SLOT(TextFace, 9, SetTextColor),
    TRAVONEL_SLOT(TextFace, 10, GetColor),
    TRAVONEL_SLOT(TextFace, 11, GetTextColor),
    TRAVONEL_SLOT(TextFace, 12, ResetColor),
    TRAVONEL_SLOT(TextFace, 13, ResetTextColor),
    TRAVONEL_SLOT(TextFace, 14, SetFillBackground),
    TRAVONEL_SLOT(TextFace, 15, GetFillBackground),
    TRAVONEL_SLOT(TextFace, 16, SetFont),
    TRAVONEL_SLOT(TextFace, 17, SetAlignment),
    TRAVONEL_SLOT(TextFace, 18, SetMargins),
    TRAVONEL_SLOT(TextFace, 19, GetMargins),
    TRAVONEL_SLOT(TextFace, 20, SetMargins2),
    TRAVONEL_SLOT(TextFace, 21, GetMargins2),
};

TEST_F(WindowsTableSlots, TextInterface)
{
    ExpectPartTable<TextFace>(new cKXWinText(), kKXIIDWinText, kTextSlots);
}

using ImageFace = cKXWinImageInterface;
// Five operations, 3 to 7. TestFlags and SetFlags are at 6 and 7, as in the text window's table.
const tSlotPin<ImageFace> kImageSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(ImageFace),
    TRAVONEL_SLOT(ImageFace, 3, GetWindow),
    TRAVONEL_SLOT(ImageFace, 4, SetImage),
    TRAVONEL_SLOT(ImageFace, 5, SetBlend),
    TRAVONEL_SLOT(ImageFace, 6, TestFlags),
    TRAVONEL_SLOT(ImageFace, 7, SetFlags),
};

TEST_F(WindowsTableSlots, ImageInterface)
{
    ExpectPartTable<ImageFace>(new cKXWinImage(), kKXIIDWinImage, kImageSlots);
}

using BtnGroupFace = cKXWinBtnGroupInterface;
// Twenty-four operations, 3 to 26. Entries 21, 23 and 24 carry reserved names; leaving out the
// last two would pull GetSizeRange from 25 to 23 and SetLayout from 26 to 24.
const tSlotPin<BtnGroupFace> kBtnGroupSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(BtnGroupFace),
    TRAVONEL_SLOT(BtnGroupFace, 3, GetWindow),
    TRAVONEL_SLOT(BtnGroupFace, 4, TestFlags),
    TRAVONEL_SLOT(BtnGroupFace, 5, SetFlags),
    TRAVONEL_SLOT(BtnGroupFace, 6, SetSpacing),
    TRAVONEL_SLOT(BtnGroupFace, 7, GetSpacing),
    TRAVONEL_SLOT(BtnGroupFace, 8, SetTitleFont),
    TRAVONEL_SLOT(BtnGroupFace, 9, SetButtonFont),
    TRAVONEL_SLOT(BtnGroupFace, 10, SetColor),
    TRAVONEL_SLOT(BtnGroupFace, 11, ResetColor),
    TRAVONEL_SLOT(BtnGroupFace, 12, GetSelection),
    TRAVONEL_SLOT(BtnGroupFace, 13, Select),
    TRAVONEL_SLOT(BtnGroupFace, 14, AddButton),
    TRAVONEL_SLOT(BtnGroupFace, 15, RemoveButton),
    TRAVONEL_SLOT(BtnGroupFace, 16, MoveButton),
    TRAVONEL_SLOT(BtnGroupFace, 17, SizeButton),
    TRAVONEL_SLOT(BtnGroupFace, 18, QueryButton),
    TRAVONEL_SLOT(BtnGroupFace, 19, SetBackgroundImage),
    TRAVONEL_SLOT(BtnGroupFace, 20, SetFrameColors),
    TRAVONEL_SLOT(BtnGroupFace, 21, SetReservedValue),
    TRAVONEL_SLOT(BtnGroupFace, 22, SizeToContent),
    TRAVONEL_SLOT(BtnGroupFace, 23, ReservedGroup1),
    TRAVONEL_SLOT(BtnGroupFace, 24, ReservedGroup2),
    TRAVONEL_SLOT(BtnGroupFace, 25, GetSizeRange),
    TRAVONEL_SLOT(BtnGroupFace, 26, SetLayout),
};

TEST_F(WindowsTableSlots, ButtonGroupInterface)
{
    ExpectPartTable<BtnGroupFace>(new cKXWinBtnGroup(), kKXIIDWinBtnGroup, kBtnGroupSlots);
}

using SliderFace = cKXWinSliderInterface;
// Seven operations, 3 to 9, with GetPosition before SetPosition. These pins are used twice, for
// the slider and for the slider part of the scroll bar at the end of the file.
const tSlotPin<SliderFace> kSliderSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(SliderFace),
    TRAVONEL_SLOT(SliderFace, 3, GetWindow),
    TRAVONEL_SLOT(SliderFace, 4, GetPosition),
    TRAVONEL_SLOT(SliderFace, 5, SetPosition),
    TRAVONEL_SLOT(SliderFace, 6, SetMinimum),
    TRAVONEL_SLOT(SliderFace, 7, SetMaximum),
    TRAVONEL_SLOT(SliderFace, 8, SetOrientation),
    TRAVONEL_SLOT(SliderFace, 9, SetSkin),
};

TEST_F(WindowsTableSlots, SliderInterface)
{
    ExpectPartTable<SliderFace>(new cKXWinSlider(), kKXIIDWinSlider, kSliderSlots);
}

using ScrollBarFace = cKXWinScrollBarInterface;
// SetPosition is at 5 in both this table and the slider's, but the getter is at 4 there and at 6
// here, where 4 is GetSliderInterface. Range, orientation, page size and line size follow as
// setter and getter pairs from 7 to 14.
const tSlotPin<ScrollBarFace> kScrollBarSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(ScrollBarFace),
    TRAVONEL_SLOT(ScrollBarFace, 3, GetWindow),
    TRAVONEL_SLOT(ScrollBarFace, 4, GetSliderInterface),
    TRAVONEL_SLOT(ScrollBarFace, 5, SetPosition),
    TRAVONEL_SLOT(ScrollBarFace, 6, GetPosition),
    TRAVONEL_SLOT(ScrollBarFace, 7, SetRange),
    TRAVONEL_SLOT(ScrollBarFace, 8, GetRange),
    TRAVONEL_SLOT(ScrollBarFace, 9, SetOrientation),
    TRAVONEL_SLOT(ScrollBarFace, 10, GetOrientation),
    TRAVONEL_SLOT(ScrollBarFace, 11, SetPageSize),
    TRAVONEL_SLOT(ScrollBarFace, 12, GetPageSize),
    TRAVONEL_SLOT(ScrollBarFace, 13, SetLineSize),
    TRAVONEL_SLOT(ScrollBarFace, 14, GetLineSize),
    TRAVONEL_SLOT(ScrollBarFace, 15, SetLineAndPageCounts),
    TRAVONEL_SLOT(ScrollBarFace, 16, SetSkin),
    TRAVONEL_SLOT(ScrollBarFace, 17, GetSizeRange),
};

TEST_F(WindowsTableSlots, ScrollBarInterface)
{
    ExpectPartTable<ScrollBarFace>(new cKXWinScrollBar(), kKXIIDWinScrollBar, kScrollBarSlots);
}

using SpinnerFace = cKXWinSpinnerInterface;
// In the flag pair at 6 and 7 setting comes first, but the value pair has GetValue at 8 before
// SetValue at 9. From 10 on the setter leads again, as with SetRange at 10 and GetRange at 11.
const tSlotPin<SpinnerFace> kSpinnerSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(SpinnerFace),
    TRAVONEL_SLOT(SpinnerFace, 3, GetWindow),
    TRAVONEL_SLOT(SpinnerFace, 4, SetStyle),
    TRAVONEL_SLOT(SpinnerFace, 5, GetStyle),
    TRAVONEL_SLOT(SpinnerFace, 6, SetFlags),
    TRAVONEL_SLOT(SpinnerFace, 7, TestFlags),
    TRAVONEL_SLOT(SpinnerFace, 8, GetValue),
    TRAVONEL_SLOT(SpinnerFace, 9, SetValue),
    TRAVONEL_SLOT(SpinnerFace, 10, SetRange),
    TRAVONEL_SLOT(SpinnerFace, 11, GetRange),
    TRAVONEL_SLOT(SpinnerFace, 12, SetStep),
    TRAVONEL_SLOT(SpinnerFace, 13, GetStep),
    TRAVONEL_SLOT(SpinnerFace, 14, SetArrowImage),
    TRAVONEL_SLOT(SpinnerFace, 15, SetFont),
    TRAVONEL_SLOT(SpinnerFace, 16, SetColor),
    TRAVONEL_SLOT(SpinnerFace, 17, ResetColor),
    TRAVONEL_SLOT(SpinnerFace, 18, SetTextAlignment),
    TRAVONEL_SLOT(SpinnerFace, 19, GetTextAlignment),
    TRAVONEL_SLOT(SpinnerFace, 20, SetMargins),
    TRAVONEL_SLOT(SpinnerFace, 21, GetMargins),
    TRAVONEL_SLOT(SpinnerFace, 22, SetFrameColors),
    TRAVONEL_SLOT(SpinnerFace, 23, GetFrameColors),
};

TEST_F(WindowsTableSlots, SpinnerInterface)
{
    ExpectPartTable<SpinnerFace>(new cKXWinSpinner(), kKXIIDWinSpinner, kSpinnerSlots);
}

using DialogFace = cKXWinDialogInterface;
// One operation beyond the basic three; there is no GetWindow in this table.
const tSlotPin<DialogFace> kDialogSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(DialogFace),
    TRAVONEL_SLOT(DialogFace, 3, EndDialog),
};

TEST_F(WindowsTableSlots, DialogInterface)
{
    // The dialog is made, asked for its dialog part and destroyed without entering the window tree
    // or being run.
    ExpectPartTable<DialogFace>(new cKXWinDialog(), kKXIIDWinDialog, kDialogSlots);
}

using MsgBoxFace = cKXWinMsgBoxInterface;
// SetMessage at 4 and SetMessageAndCaption at 5 are two entries, and so are SetCaptionColor at 7
// and its native form at 8. This table belongs to the box's window; cKXMsgBoxCommand above is a
// separate interface.
const tSlotPin<MsgBoxFace> kMsgBoxSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(MsgBoxFace),
    TRAVONEL_SLOT(MsgBoxFace, 3, GetWindow),
    TRAVONEL_SLOT(MsgBoxFace, 4, SetMessage),
    TRAVONEL_SLOT(MsgBoxFace, 5, SetMessageAndCaption),
    TRAVONEL_SLOT(MsgBoxFace, 6, Close),
    TRAVONEL_SLOT(MsgBoxFace, 7, SetCaptionColor),
    TRAVONEL_SLOT(MsgBoxFace, 8, SetCaptionColorNative),
};

TEST_F(WindowsTableSlots, MessageBoxInterface)
{
    ExpectPartTable<MsgBoxFace>(new cKXWinMsgBox(), kKXIIDWinMsgBox, kMsgBoxSlots);
}

using TextEditFace = cKXWinTextEditInterface;
// Sixty-one operations, 3 to 63, the longest control interface here. Init, Shutdown and SetArea
// are at 3, 4 and 6, while the window table has the same names at 9, 10 and 50: the number to use
// depends on which pointer is held. GetWindow follows the first two, at 5.
const tSlotPin<TextEditFace> kTextEditSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(TextEditFace),
    TRAVONEL_SLOT(TextEditFace, 3, Init),
    TRAVONEL_SLOT(TextEditFace, 4, Shutdown),
    TRAVONEL_SLOT(TextEditFace, 5, GetWindow),
    TRAVONEL_SLOT(TextEditFace, 6, SetArea),
    TRAVONEL_SLOT(TextEditFace, 7, GetTextRect),
    TRAVONEL_SLOT(TextEditFace, 8, SetFont),
    TRAVONEL_SLOT(TextEditFace, 9, SetColor),
    TRAVONEL_SLOT(TextEditFace, 10, SetTextColor),
    TRAVONEL_SLOT(TextEditFace, 11, GetColor),
    TRAVONEL_SLOT(TextEditFace, 12, ResetColor),
    TRAVONEL_SLOT(TextEditFace, 13, SetCaretColor),
    TRAVONEL_SLOT(TextEditFace, 14, SetBackColorNative),
    TRAVONEL_SLOT(TextEditFace, 15, GetSelectionColor),
    TRAVONEL_SLOT(TextEditFace, 16, SetSelectionColor),
    TRAVONEL_SLOT(TextEditFace, 17, ScrollUp),
    TRAVONEL_SLOT(TextEditFace, 18, ScrollDown),
    TRAVONEL_SLOT(TextEditFace, 19, ScrollToTop),
    TRAVONEL_SLOT(TextEditFace, 20, ScrollToBottom),
    TRAVONEL_SLOT(TextEditFace, 21, PageUp),
    TRAVONEL_SLOT(TextEditFace, 22, PageDown),
    TRAVONEL_SLOT(TextEditFace, 23, GetMaxLength),
    TRAVONEL_SLOT(TextEditFace, 24, SetMaxLength),
    TRAVONEL_SLOT(TextEditFace, 25, GetTopLine),
    TRAVONEL_SLOT(TextEditFace, 26, GetLineCount),
    TRAVONEL_SLOT(TextEditFace, 27, GetLineHeight),
    TRAVONEL_SLOT(TextEditFace, 28, SetFocusFrame),
    TRAVONEL_SLOT(TextEditFace, 29, GetHorizontalMargin),
    TRAVONEL_SLOT(TextEditFace, 30, SetHorizontalMargin),
    TRAVONEL_SLOT(TextEditFace, 31, GetVerticalMargin),
    TRAVONEL_SLOT(TextEditFace, 32, SetVerticalMargin),
    TRAVONEL_SLOT(TextEditFace, 33, FitHeightToLines),
    TRAVONEL_SLOT(TextEditFace, 34, GetTextChars),
    TRAVONEL_SLOT(TextEditFace, 35, GetTextString),
    TRAVONEL_SLOT(TextEditFace, 36, GetTextData),
    TRAVONEL_SLOT(TextEditFace, 37, GetTextLength),
    TRAVONEL_SLOT(TextEditFace, 38, SetTextString),
    TRAVONEL_SLOT(TextEditFace, 39, SetText),
    TRAVONEL_SLOT(TextEditFace, 40, InsertTextAt),
    TRAVONEL_SLOT(TextEditFace, 41, InsertText),
    TRAVONEL_SLOT(TextEditFace, 42, DeleteChar),
    TRAVONEL_SLOT(TextEditFace, 43, DeleteRange),
    TRAVONEL_SLOT(TextEditFace, 44, DeleteTextAt),
    TRAVONEL_SLOT(TextEditFace, 45, DeleteText),
    TRAVONEL_SLOT(TextEditFace, 46, Find),
    TRAVONEL_SLOT(TextEditFace, 47, SetInsertMode),
    TRAVONEL_SLOT(TextEditFace, 48, SetCaretOffset),
    TRAVONEL_SLOT(TextEditFace, 49, SetCaretLineCol),
    TRAVONEL_SLOT(TextEditFace, 50, MoveCaret),
    TRAVONEL_SLOT(TextEditFace, 51, SetBlinkInterval),
    TRAVONEL_SLOT(TextEditFace, 52, SetOptionBits),
    TRAVONEL_SLOT(TextEditFace, 53, SetOptions),
    TRAVONEL_SLOT(TextEditFace, 54, ClearOptionBits),
    TRAVONEL_SLOT(TextEditFace, 55, TestOptions),
    TRAVONEL_SLOT(TextEditFace, 56, GetOptions),
    TRAVONEL_SLOT(TextEditFace, 57, SetUndoLimit),
    TRAVONEL_SLOT(TextEditFace, 58, Undo),
    TRAVONEL_SLOT(TextEditFace, 59, Redo),
    TRAVONEL_SLOT(TextEditFace, 60, SetVScrollSkin),
    TRAVONEL_SLOT(TextEditFace, 61, SetHScrollSkin),
    TRAVONEL_SLOT(TextEditFace, 62, SetSound),
    TRAVONEL_SLOT(TextEditFace, 63, PlaySound),
};

TEST_F(WindowsTableSlots, TextEditInterface)
{
    ExpectPartTable<TextEditFace>(new cKXWinTextEdit(), kKXIIDWinTextEdit, kTextEditSlots);
}

using ColumnListFace = cKXWinColumnListInterface;
// Forty-three operations, 3 to 45. PageUp and PageDown are at 20 and 21 as in the list box, but
// Clear is at 32 and not at 6, so agreement in a few places does not make the tables
// interchangeable.
const tSlotPin<ColumnListFace> kColumnListSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(ColumnListFace),
    TRAVONEL_SLOT(ColumnListFace, 3, GetWindow),
    TRAVONEL_SLOT(ColumnListFace, 4, AddItem),
    TRAVONEL_SLOT(ColumnListFace, 5, AddItemDefault),
    TRAVONEL_SLOT(ColumnListFace, 6, SetValueAlignFlag),
    TRAVONEL_SLOT(ColumnListFace, 7, SetFillBackground),
    TRAVONEL_SLOT(ColumnListFace, 8, SetColumnX),
    TRAVONEL_SLOT(ColumnListFace, 9, FitHeightToRows),
    TRAVONEL_SLOT(ColumnListFace, 10, SetFonts),
    TRAVONEL_SLOT(ColumnListFace, 11, SetColor),
    TRAVONEL_SLOT(ColumnListFace, 12, GetColor),
    TRAVONEL_SLOT(ColumnListFace, 13, ResetColor),
    TRAVONEL_SLOT(ColumnListFace, 14, SetHighlightColor),
    TRAVONEL_SLOT(ColumnListFace, 15, SetHighlightOpacity),
    TRAVONEL_SLOT(ColumnListFace, 16, LineUp),
    TRAVONEL_SLOT(ColumnListFace, 17, LineDown),
    TRAVONEL_SLOT(ColumnListFace, 18, ScrollHome),
    TRAVONEL_SLOT(ColumnListFace, 19, ScrollEnd),
    TRAVONEL_SLOT(ColumnListFace, 20, PageUp),
    TRAVONEL_SLOT(ColumnListFace, 21, PageDown),
    TRAVONEL_SLOT(ColumnListFace, 22, IsRowVisible),
    TRAVONEL_SLOT(ColumnListFace, 23, ScrollToRow),
    TRAVONEL_SLOT(ColumnListFace, 24, SetFirstRow),
    TRAVONEL_SLOT(ColumnListFace, 25, SetScrollBarOptions),
    TRAVONEL_SLOT(ColumnListFace, 26, GetRowCount),
    TRAVONEL_SLOT(ColumnListFace, 27, GetFirstRow),
    TRAVONEL_SLOT(ColumnListFace, 28, SetFrameSingle),
    TRAVONEL_SLOT(ColumnListFace, 29, SetFrameBevel),
    TRAVONEL_SLOT(ColumnListFace, 30, SetBevelColors),
    TRAVONEL_SLOT(ColumnListFace, 31, RemoveItem),
    TRAVONEL_SLOT(ColumnListFace, 32, Clear),
    TRAVONEL_SLOT(ColumnListFace, 33, CanSelect),
    TRAVONEL_SLOT(ColumnListFace, 34, GetItem),
    TRAVONEL_SLOT(ColumnListFace, 35, SetItemText),
    TRAVONEL_SLOT(ColumnListFace, 36, SetItemColor),
    TRAVONEL_SLOT(ColumnListFace, 37, SetSelection),
    TRAVONEL_SLOT(ColumnListFace, 38, GetSelection),
    TRAVONEL_SLOT(ColumnListFace, 39, RowFromPoint),
    TRAVONEL_SLOT(ColumnListFace, 40, ShowScrollBar),
    TRAVONEL_SLOT(ColumnListFace, 41, RemoveScrollBar),
    TRAVONEL_SLOT(ColumnListFace, 42, Layout),
    TRAVONEL_SLOT(ColumnListFace, 43, InsertItem),
    TRAVONEL_SLOT(ColumnListFace, 44, UpdateScrollBar),
    TRAVONEL_SLOT(ColumnListFace, 45, PlaceScrollBar),
};

TEST_F(WindowsTableSlots, ColumnListInterface)
{
    ExpectPartTable<ColumnListFace>(new cKXWinColumnList(), kKXIIDWinColumnList, kColumnListSlots);
}

using TextViewFace = cKXWinTextViewInterface;
// PageDown at 13 stands before PageUp at 14, the reverse of the list box, the text editor and the
// column list, where up comes first. Swapping this pair to match the others would break callers
// that go by entry.
const tSlotPin<TextViewFace> kTextViewSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(TextViewFace),
    TRAVONEL_SLOT(TextViewFace, 3, GetWindow),
    TRAVONEL_SLOT(TextViewFace, 4, AddEntry),
    TRAVONEL_SLOT(TextViewFace, 5, RemoveEntry),
    TRAVONEL_SLOT(TextViewFace, 6, Clear),
    TRAVONEL_SLOT(TextViewFace, 7, SetEntryText),
    TRAVONEL_SLOT(TextViewFace, 8, SetEntryColor),
    TRAVONEL_SLOT(TextViewFace, 9, SetFont),
    TRAVONEL_SLOT(TextViewFace, 10, SetFillBackground),
    TRAVONEL_SLOT(TextViewFace, 11, SetImageGap),
    TRAVONEL_SLOT(TextViewFace, 12, ScrollToEntry),
    TRAVONEL_SLOT(TextViewFace, 13, PageDown),
    TRAVONEL_SLOT(TextViewFace, 14, PageUp),
    TRAVONEL_SLOT(TextViewFace, 15, SetScrollBarOptions),
    TRAVONEL_SLOT(TextViewFace, 16, GetEntryCount),
    TRAVONEL_SLOT(TextViewFace, 17, SetFrameBevel),
    TRAVONEL_SLOT(TextViewFace, 18, SetBevelColors),
};

TEST_F(WindowsTableSlots, TextViewInterface)
{
    ExpectPartTable<TextViewFace>(new cKXWinTextView(), kKXIIDWinTextView, kTextViewSlots);
}

using TickerFace = cKXWinTickerInterface;
// Ten operations, 3 to 12, with GetWindow late in the table at 10. StartNext and StartMessage come
// after it at 11 and 12.
const tSlotPin<TickerFace> kTickerSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(TickerFace),
    TRAVONEL_SLOT(TickerFace, 3, AddMessage),
    TRAVONEL_SLOT(TickerFace, 4, AddMessageCallback),
    TRAVONEL_SLOT(TickerFace, 5, RemoveMessage),
    TRAVONEL_SLOT(TickerFace, 6, Clear),
    TRAVONEL_SLOT(TickerFace, 7, SetFont),
    TRAVONEL_SLOT(TickerFace, 8, SetStepPixels),
    TRAVONEL_SLOT(TickerFace, 9, SetStepInterval),
    TRAVONEL_SLOT(TickerFace, 10, GetWindow),
    TRAVONEL_SLOT(TickerFace, 11, StartNext),
    TRAVONEL_SLOT(TickerFace, 12, StartMessage),
};

TEST_F(WindowsTableSlots, TickerInterface)
{
    ExpectPartTable<TickerFace>(new cKXWinTicker(), kKXIIDWinTicker, kTickerSlots);
}

// The scroll bar's slider part (0x21325207) has the slider's table, its
// own SetSkin at 9.
TEST_F(WindowsTableSlots, ScrollBarSliderInterface)
{
    // The bar's class meets the slider's pins: the slider id must hand out the bar's slider part,
    // an address that can differ from the scroll bar part checked earlier.
    ExpectPartTable<SliderFace>(new cKXWinScrollBar(), kKXIIDWinSlider, kSliderSlots);
}

}  // namespace
}  // namespace travonel_test
