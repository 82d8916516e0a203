/*
 * Registers the window system's object classes with a component director, pairing each class id
 * with a small function that makes the object. These functions differ in the base they cast to and
 * in the constructor argument they pass, and the constructor below ties each one to its id. The
 * director is a function static, so the whole registration runs once, on first use. A failed
 * allocation comes back from a creator as null, since the objects are made with the non-throwing
 * new.
 */
#include "windows/core/win_class_factory.h"

#include <new>

#include "windows/core/accel_table.h"
#include "windows/controls/win_bevel.h"
#include "windows/controls/win_btn.h"
#include "windows/controls/win_btn_group.h"
#include "windows/controls/win_column_list.h"
#include "windows/controls/win_combo_box.h"
#include "windows/controls/win_image.h"
#include "windows/controls/win_list_box.h"
#include "windows/core/win_mgr_module.h"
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

namespace {

// Each creator answers a new object (count 0) as the part the director
// asks for interfaces: the window part of a control.
cKXInterface* CreateWinStyle()
{
    cKXWinStyle* style = new (std::nothrow) cKXWinStyle();
    // The cast names the base whose cKXInterface part is handed out; the controls go through
    // cKXWin instead.
    return style != nullptr ? static_cast<cKXSystem*>(style) : nullptr;
}

// Serves controls that have a default constructor and derive from cKXWin. A class that needs an
// argument or another base gets a function of its own.
template <class Control>
cKXInterface* CreateControl()
{
    Control* control = new (std::nothrow) Control();
    return control != nullptr ? static_cast<cKXWin*>(control) : nullptr;
}

cKXInterface* CreateEditableTextField()
{
    // The template passes no constructor argument, so this field needs its own creator.
    cKXWinTextField* field = new (std::nothrow) cKXWinTextField(true);
    return field != nullptr ? static_cast<cKXWin*>(field) : nullptr;
}

// The ticker answers as a whole: its interface part passes queries on.
cKXInterface* CreateTicker()
{
    cKXWinTicker* ticker = new (std::nothrow) cKXWinTicker();
    return ticker != nullptr ? static_cast<cKXWinTickerInterface*>(ticker) : nullptr;
}

cKXInterface* CreateAccelTable()
{
    // No base is named here, so the class must convert to cKXInterface without ambiguity.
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
    // In the table's order.
    AddClass(kKXCLSIDWinStyle, &CreateWinStyle, 0);
    // A control that fits the template needs only a line like this one, with its own instance as
    // creator.
    AddClass(kKXCLSIDWinBevel, &CreateControl<cKXWinBevel>, 0);
    AddClass(kKXCLSIDWinText, &CreateControl<cKXWinText>, 0);
    AddClass(kKXCLSIDWinTextEdit, &CreateControl<cKXWinTextEdit>, 0);
    AddClass(kKXCLSIDWinMsgBox, &CreateControl<cKXWinMsgBox>, 0);
    AddClass(kKXCLSIDWinListBox, &CreateControl<cKXWinListBox>, 0);
    AddClass(kKXCLSIDWinColumnList, &CreateControl<cKXWinColumnList>, 0);
    AddClass(kKXCLSIDWinTextView, &CreateControl<cKXWinTextView>, 0);
    AddClass(kKXCLSIDWinComboBox, &CreateComboBox, 0);
    AddClass(kKXCLSIDWinBtn, &CreateControl<cKXWinBtn>, 0);
    AddClass(kKXCLSIDWinImage, &CreateControl<cKXWinImage>, 0);
    AddClass(kKXCLSIDWinSlider, &CreateControl<cKXWinSlider>, 0);
    AddClass(kKXCLSIDWinScrollBar, &CreateControl<cKXWinScrollBar>, 0);
    AddClass(kKXCLSIDWinTextField, &CreateEditableTextField, 0);
    AddClass(kKXCLSIDWinBtnGroup, &CreateControl<cKXWinBtnGroup>, 0);
    AddClass(kKXCLSIDWinSpinner, &CreateControl<cKXWinSpinner>, 0);
    AddClass(kKXCLSIDWinPoly, &CreateControl<cKXWinPoly>, 0);
    AddClass(kKXCLSIDWinTicker, &CreateTicker, 0);
    AddClass(kKXCLSIDAccelTable, &CreateAccelTable, 0);
}

cKXCOMDirector* KXGetWinClassFactory()
{
    // Callers receive the address of a static object and must not delete it.
    static cKXWinClassFactory factory;
    return &factory;
}
