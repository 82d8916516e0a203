// The window system's tables in the order the design gives them: for each,
// the pointer its id hands out and the operation at each entry (0 is
// QueryInterface). A table of pins per class, one test per table. In a
// window table the destructor takes entries 121 and 122, so the slots a
// class adds start at 123 (the design's 122).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/table_slots.h"
#include "tests/windows/win_display_fixture.h"
#include "tests/windows/win_fixture.h"
#include "windows/win_combo_box.h"
#include "windows/win_list_box.h"
#include "windows/win_mgr.h"
#include "windows/win_scroll_bar.h"
#include "windows/win_slider.h"
#include "windows/win_style.h"

namespace travonel_test {
namespace {

class WindowsTableSlots : public cWinTest {};

// The window operations a control overrides, at their window-table entries.
#define WINDOW_SLOTS(Class)                                                                          \
    TRAVONEL_INTERFACE_SLOTS(Class), \
        TRAVONEL_SLOT(Class, 9, Init), TRAVONEL_SLOT(Class, 10, Shutdown), TRAVONEL_SLOT(Class, 50, SetArea),   \
        TRAVONEL_SLOT(Class, 81, Draw), TRAVONEL_SLOT(Class, 107, OnKeyDown), TRAVONEL_SLOT(Class, 108, OnKeyUp), \
        TRAVONEL_SLOT(Class, 111, OnLeftButtonDown)

// cKXWinMgr's system table (0x6c): the system's thirteen, then its own.
using WinMgrSystem = cKXWinMgrSystemInterface;
const tSlotPin<WinMgrSystem> kWinMgrSystemSlots[] = {
    TRAVONEL_SYSTEM_SLOTS(WinMgrSystem),              TRAVONEL_SLOT(WinMgrSystem, 13, ReservedSystemCall),
    TRAVONEL_SLOT(WinMgrSystem, 14, DestroyWindowNow), TRAVONEL_SLOT(WinMgrSystem, 15, DestroyPendingWindows),
    TRAVONEL_SLOT(WinMgrSystem, 16, IsDestroyPending), TRAVONEL_SLOT(WinMgrSystem, 17, Lock),
    TRAVONEL_SLOT(WinMgrSystem, 18, Unlock),
};

TEST_F(WindowsTableSlots, WinMgrSystem)
{
    void* face = ExpectFaceTable(static_cast<cKXSystem*>(mMgr), kKXIIDSystem, static_cast<WinMgrSystem*>(mMgr),
                                 kWinMgrSystemSlots);
    EXPECT_FALSE(CallEntry<bool>(face, 13, uintptr_t{1}, uintptr_t{2})) << "13 reserved";
    EXPECT_EQ(CallEntry<int32_t>(face, 17), 1) << "17 Lock";
    cRecordingWin* child = Add(7, {0, 0, 10, 10});
    EXPECT_TRUE(mMgr->DestroyWindow(child));
    EXPECT_TRUE(CallEntry<bool>(face, 16, static_cast<cKXWin*>(child))) << "16 IsDestroyPending";
    EXPECT_EQ(CallEntry<int32_t>(face, 18), 0) << "18 Unlock destroys what was pending";
    EXPECT_FALSE(mMgr->IsWindow(child));
}

// cKXWinMgr's main interface (0x5A4).
using Main = cKXWinMgrInterface;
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
    void* face = ExpectFaceTable(static_cast<cKXSystem*>(mMgr), kKXIIDWinMgr, static_cast<Main*>(mMgr),
                                 kWinMgrMainSlots);
    EXPECT_EQ(CallEntry<cKXWin*>(face, 3), static_cast<cKXWin*>(mRoot)) << "3 GetRootWindow";
    EXPECT_TRUE(CallEntry<bool>(face, 11, static_cast<cKXWin*>(mRoot))) << "11 IsWindow";
    EXPECT_EQ(CallEntry<cWQKeyboardState*>(face, 38), mMgr->GetKeyboardState()) << "38 GetKeyboardState";
}

// cKXWinMgr's graphics-client interface (0x2418B605): the display hook's
// operations by the graphics system's names.
using Client = cKXWinMgrGraphicsClient;
const tSlotPin<Client> kWinMgrGraphicsClientSlots[] = {
    TRAVONEL_INTERFACE_SLOTS(Client),         TRAVONEL_SLOT(Client, 3, OnGraphicsStart),
    TRAVONEL_SLOT(Client, 4, ReservedGraphicsCall), TRAVONEL_SLOT(Client, 5, OnGraphicsCall5),
    TRAVONEL_SLOT(Client, 6, OnGraphicsPaint), TRAVONEL_SLOT(Client, 7, OnGraphicsCall7),
    TRAVONEL_SLOT(Client, 8, OnGraphicsCall8), TRAVONEL_SLOT(Client, 9, OnGraphicsCall9),
};

TEST_F(WindowsTableSlots, WinMgrGraphicsClient)
{
    void* face = Face(static_cast<cKXSystem*>(mMgr), kKXIIDWinMgrGraphicsClient);
    ASSERT_NE(face, nullptr);
    Client* client = static_cast<Client*>(face);
    ExpectTable(face, client, kWinMgrGraphicsClientSlots);
    EXPECT_EQ(mMgr->GetRefCount(), 2u) << "one count behind every table";
    client->Release();
    mMgr->PostWindowMessage(mRoot, kKXWinMsgNotify, 1, 2, 0);
    EXPECT_TRUE(CallEntry<bool>(face, 6)) << "6 OnGraphicsPaint updates the tree";
    EXPECT_EQ(mMgr->GetPostedCount(), 0u);
    EXPECT_TRUE(CallEntry<bool>(face, 5)) << "5 without a main window";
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
    second->AddRef();
    void* face = Face(static_cast<cKXSystem*>(second), kKXIIDWinMgrGraphicsClient);
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(CallEntry<bool>(face, 3)) << "3 OnGraphicsStart";
    ASSERT_NE(second->GetGraphicsSystem(), nullptr);
    EXPECT_EQ(second->GetGraphicsSystem(), mMgr->GetGraphicsSystem());
    ASSERT_NE(second->GetRootWindow(), nullptr);
    EXPECT_EQ(second->GetRootWindow()->GetWidth(), mRoot->GetWidth());
    EXPECT_GT(mRoot->GetWidth(), 0);
    // The main window's input goes back to the framework's manager.
    mMgr->GetGraphicsSystem()->SetInputTarget(mMgr->GetInputTarget());
    static_cast<cKXWinMgrGraphicsClient*>(face)->Release();
    second->Shutdown();
    second->Release();
}

// cKXWinStyle's style interface (0x22C2EB1F).
using Style = cKXWinStyleInterface;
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
    cKXWinStyle* style = new cKXWinStyle();
    style->AddRef();
    void* face = Face(static_cast<cKXSystem*>(style), kKXIIDWinStyle);
    ExpectTable(face, static_cast<Style*>(style), kWinStyleSlots);
    CallEntry<void>(face, 30, 5u, 77u);  // SetValue
    EXPECT_EQ(CallEntry<uint32_t>(face, 29, 5u), 77u) << "29 GetValue";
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

#define SLIDER_SLOTS(Class)                                                                   \
    WINDOW_SLOTS(Class), TRAVONEL_SLOT(Class, 113, OnLeftButtonUp), TRAVONEL_SLOT(Class, 115, OnMouseMove), \
        TRAVONEL_SLOT(Class, 123, PointToValue), TRAVONEL_SLOT(Class, 124, PlaceThumb),              \
        TRAVONEL_SLOT(Class, 125, UpdateTrack), TRAVONEL_SLOT(Class, 126, GetThumbWidth),            \
        TRAVONEL_SLOT(Class, 127, GetThumbHeight)

const tSlotPin<cKXWinSlider> kSliderWindowSlots[] = {
    SLIDER_SLOTS(cKXWinSlider),
};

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

template <class Control, size_t N>
void ExpectWindowTable(Control* control, const tSlotPin<Control> (&pins)[N])
{
    control->AddRef();
    ExpectFaceTable(control, kKXIIDWin, control, pins);
    control->Release();
}

TEST_F(WindowsTableSlots, ListBoxWindow)
{
    ExpectWindowTable(new cKXWinListBox(), kListBoxWindowSlots);
}

TEST_F(WindowsTableSlots, ComboBoxWindow)
{
    ExpectWindowTable(new cKXWinComboBox(), kComboBoxWindowSlots);
}

TEST_F(WindowsTableSlots, SliderWindow)
{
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
    bar->SetRange(0, 10);
    bar->SetLineAndPageCounts(10, 2);
    bar->SetPosition(5);
    CallEntry<void>(static_cast<cKXWin*>(bar), 129);  // LineDown
    EXPECT_GT(bar->GetPosition(), 5);
    CallEntry<void>(static_cast<cKXWin*>(bar), 128);  // LineUp
    EXPECT_EQ(bar->GetPosition(), 5);
    bar->Release();
}

}  // namespace
}  // namespace travonel_test
