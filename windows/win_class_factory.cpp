/*
 * Maps class IDs to functions that create the window controls, the window style and the
 * accelerator table. The constructor fills the map once, after adding the window manager module as
 * a further director, and KXGetWinClassFactory hands out the single shared instance. Creators
 * allocate without throwing, so running out of memory gives a null pointer instead of an
 * exception.
 */
#include "windows/win_class_factory.h"

#include <new>

#include "windows/accel_table.h"
#include "windows/win_bevel.h"
#include "windows/win_btn.h"
#include "windows/win_combo_box.h"
#include "windows/win_image.h"
#include "windows/win_list_box.h"
#include "windows/win_mgr_module.h"
#include "windows/win_msg_box.h"
#include "windows/win_poly.h"
#include "windows/win_scroll_bar.h"
#include "windows/win_slider.h"
#include "windows/win_spinner.h"
#include "windows/win_style.h"
#include "windows/win_text.h"
#include "windows/win_text_field.h"

namespace {

// Each creator answers a new object (count 0) as the part the director
// asks for interfaces: the window part of a control.
cKXInterface* CreateWinStyle()
{
    // The cast selects the base through which the object becomes a cKXInterface pointer, here the
    // system part, as a style is not handed out as a window.
    cKXWinStyle* style = new (std::nothrow) cKXWinStyle();
    return style != nullptr ? static_cast<cKXSystem*>(style) : nullptr;
}

// Serves controls that can be built without arguments. Those created with a constructor argument
// have their own functions, because AddClass takes a plain function pointer.
template <class Control>
cKXInterface* CreateControl()
{
    Control* control = new (std::nothrow) Control();
    return control != nullptr ? static_cast<cKXWin*>(control) : nullptr;
}

cKXInterface* CreateEditableTextField()
{
    cKXWinTextField* field = new (std::nothrow) cKXWinTextField(true);
    return field != nullptr ? static_cast<cKXWin*>(field) : nullptr;
}

cKXInterface* CreateAccelTable()
{
    return new (std::nothrow) cKXAccelTable();
}

cKXInterface* CreateComboBox()
{
    cKXWinComboBox* combo = new (std::nothrow) cKXWinComboBox(true);
    return combo != nullptr ? static_cast<cKXWin*>(combo) : nullptr;
}

}  // namespace

cKXWinClassFactory::cKXWinClassFactory()
{
    AddDirector(KXGetWinMgrModule());
    // In the table's order; the text edit, column list, text view, button
    // group and ticker join as they are built.
    AddClass(kKXCLSIDWinStyle, &CreateWinStyle, 0);
    AddClass(kKXCLSIDWinBevel, &CreateControl<cKXWinBevel>, 0);
    AddClass(kKXCLSIDWinText, &CreateControl<cKXWinText>, 0);
    AddClass(kKXCLSIDWinMsgBox, &CreateControl<cKXWinMsgBox>, 0);
    AddClass(kKXCLSIDWinListBox, &CreateControl<cKXWinListBox>, 0);
    AddClass(kKXCLSIDWinComboBox, &CreateComboBox, 0);
    AddClass(kKXCLSIDWinBtn, &CreateControl<cKXWinBtn>, 0);
    AddClass(kKXCLSIDWinImage, &CreateControl<cKXWinImage>, 0);
    AddClass(kKXCLSIDWinSlider, &CreateControl<cKXWinSlider>, 0);
    AddClass(kKXCLSIDWinScrollBar, &CreateControl<cKXWinScrollBar>, 0);
    AddClass(kKXCLSIDWinTextField, &CreateEditableTextField, 0);
    AddClass(kKXCLSIDWinSpinner, &CreateControl<cKXWinSpinner>, 0);
    AddClass(kKXCLSIDWinPoly, &CreateControl<cKXWinPoly>, 0);
    AddClass(kKXCLSIDAccelTable, &CreateAccelTable, 0);
}

cKXCOMDirector* KXGetWinClassFactory()
{
    // Built on the first call, and C++ guarantees a single construction even if threads race. The
    // object has static storage, so callers must not delete it.
    static cKXWinClassFactory factory;
    return &factory;
}
