// The window system's director makes its classes by id and the window
// manager through its module.
#include "windows/core/win_class_factory.h"

#include <gtest/gtest.h>

#include "windows/core/accel_table.h"
#include "windows/controls/win_bevel.h"
#include "windows/controls/win_btn.h"
#include "windows/controls/win_btn_group.h"
#include "windows/controls/win_column_list.h"
#include "windows/controls/win_combo_box.h"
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

TEST(cWinClassFactory, IsOneDirectorWithItsId)
{
    EXPECT_EQ(KXGetWinClassFactory(), KXGetWinClassFactory());
    EXPECT_EQ(KXGetWinClassFactory()->GetDirectorID(), 0xA41740D1u);
}

// Asks for each class together with an interface it must answer, so a wrong entry in the factory's
// table shows up as a failed row. The window manager is not in this list; it has a test of its own
// below.
TEST(cWinClassFactory, MakesEachClassWithOneReference)
{
    struct Case {
        KXCLSID clsid;
        KXIID iid;
    };
    const Case cases[] = {
        {kKXCLSIDWinBevel, kKXIIDWinBevel},
        {kKXCLSIDWinText, kKXIIDWinText},
        {kKXCLSIDWinTextEdit, kKXIIDWinTextEdit},
        {kKXCLSIDWinMsgBox, kKXIIDWinMsgBox},
        {kKXCLSIDWinListBox, kKXIIDWinListBox},
        {kKXCLSIDWinColumnList, kKXIIDWinColumnList},
        {kKXCLSIDWinTextView, kKXIIDWinTextView},
        {kKXCLSIDWinComboBox, kKXIIDWinComboBox},
        {kKXCLSIDWinBtn, kKXIIDWinBtn},
        {kKXCLSIDWinImage, kKXIIDWinImage},
        {kKXCLSIDWinSlider, kKXIIDWinSlider},
        {kKXCLSIDWinScrollBar, kKXIIDWinScrollBar},
        {kKXCLSIDWinTextField, kKXIIDWinTextField},
        {kKXCLSIDWinBtnGroup, kKXIIDWinBtnGroup},
        {kKXCLSIDWinSpinner, kKXIIDWinSpinner},
        {kKXCLSIDWinPoly, kKXIIDWinPoly},
        {kKXCLSIDWinTicker, kKXIIDWinTicker},
        {kKXCLSIDWinStyle, kKXIIDUnknown},
        {kKXCLSIDAccelTable, kKXIIDAccelTable},
    };
    for (const Case& c : cases) {
        // Names the class id in a failure, since the rows look alike in the output.
        SCOPED_TRACE(KXValue(c.clsid));
        void* out = nullptr;
        ASSERT_TRUE(KXGetWinClassFactory()->GetClassObject(c.clsid, c.iid, &out));
        // The untyped result is treated as the common base interface, which is enough for counting
        // references whatever class was made.
        auto* object = static_cast<cKXInterface*>(out);
        // A count of 2 after one AddRef means the factory handed out exactly one reference. The
        // two releases then go 2 to 1 to 0, so the row leaves no object behind.
        EXPECT_EQ(object->AddRef(), 2u);
        EXPECT_EQ(object->Release(), 1u);
        EXPECT_EQ(object->Release(), 0u);
    }
    // A known class with an interface it does not answer must fail and leave the pointer null; an
    // unknown class id must fail as well.
    void* out = nullptr;
    EXPECT_FALSE(KXGetWinClassFactory()->GetClassObject(kKXCLSIDWinBtn, KXIID{0x4132242B}, &out));
    EXPECT_EQ(out, nullptr);
    EXPECT_FALSE(KXGetWinClassFactory()->GetClassObject(KXCLSID{0x12345}, kKXIIDUnknown, &out));
}

// The factory takes no argument for this, so editable is what a caller gets by default. The
// style's CreateTextField differs: passing false there gives a field that cannot be edited.
TEST(cWinClassFactory, TheTextFieldIsMadeEditable)
{
    void* out = nullptr;
    ASSERT_TRUE(KXGetWinClassFactory()->GetClassObject(kKXCLSIDWinTextField, kKXIIDWinTextField, &out));
    auto* field = static_cast<cKXWinTextFieldInterface*>(out);
    EXPECT_TRUE(static_cast<cKXWinTextField*>(field->GetWindow())->IsEditable());
    field->Release();
}

// The id is asked of the window class factory, not of the manager's own module, so this covers the
// step from one to the other.
TEST(cWinClassFactory, TheWindowManagerComesThroughTheModule)
{
    void* out = nullptr;
    ASSERT_TRUE(KXGetWinClassFactory()->GetClassObject(kKXCLSIDWinMgr, kKXIIDWinMgr, &out));
    // The void pointer must first go back to the interface type it was handed out as. Casting it
    // straight to the class would skip the pointer adjustment that a class with several bases may
    // need.
    auto* manager = static_cast<cKXWinMgr*>(static_cast<cKXWinMgrInterface*>(out));
    EXPECT_EQ(manager->GetRefCount(), 1u);
    manager->Release();
}

}  // namespace
}  // namespace travonel_test
