/*
 * Keeps image buttons as child windows in a touching row. AddButton creates each button and sends
 * it behind its siblings, which fixes the order in which LayoutRow's enumeration meets them;
 * LayoutRow then places them and sizes the window to fit. DoMessage hands their clicks up to the
 * parent window, so the row itself reacts to none.
 */
#include "app/editor/button_row_window.h"

#include <algorithm>

#include "foundation/com/com_director.h"
#include "foundation/com/com_library.h"
#include "graphics/buffers/buffer.h"
#include "windows/controls/win_btn.h"

namespace {

// Running total of the layout: x is where the next button goes, width the sum so far, height the
// tallest so far. Buttons of 20 x 24 and 30 x 18 land at x 0 and 20 and leave a row of 50 x 24.
struct cRowRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

bool PlaceButton(cKXWin*, uint32_t, void* child, uintptr_t data)
{
    auto* row = reinterpret_cast<cRowRect*>(data);
    cKXWin* window = static_cast<cKXWinBtnInterface*>(child)->GetWindow();
    window->MoveTo(row->x, row->y);
    row->x += window->GetWidth();
    row->width += window->GetWidth();
    row->height = std::max(row->height, window->GetHeight());
    return true;
}

bool StopAtOnce(cKXWin*, uint32_t, void*, uintptr_t) { return false; }

}  // namespace

bool cButtonRowWindow::DoMessage(const cKXMessage& message)
{
    cKXWin* parent = GetParent();
    // Without a parent a click falls through to the base handler like other messages.
    if (parent != nullptr && message.type == kKXWinMsgNotify && message.param1 == kKXWinNotifyBtnClick)
        return parent->DoMessage(message);
    return cKXWin::DoMessage(message);
}

bool cButtonRowWindow::AddButton(uint32_t id, cKXBuffer* image, const cWQStringInterface& tip)
{
    if (image == nullptr)
        return false;
    cKXCOMLibrary* library = KXGetCOMLibrary();
    void* out = nullptr;
    if (library == nullptr || !library->GetClassObject(kKXCLSIDWinBtn, kKXIIDWinBtn, &out) || out == nullptr)
        return false;
    auto* button = static_cast<cKXWinBtnInterface*>(out);
    cKXWin* window = button->GetWindow();
    window->SetID(id);
    button->SetTipText(tip);
    button->SetState(kKXBtnTip, true);
    button->SetState(kKXBtnCaptionShown, false);
    button->SetTipFlags(0x1000000);
    button->SetDrawStyle(3, image, image->GetRectPtr());
    const bool added = AddChild(window);
    // A new child comes first; behind the others the children keep the
    // order of adding.
    window->SetFlag(kKXWinFlagZOrder, true);
    window->SendToBack();
    window->SetFlag(kKXWinFlagZOrder, false);
    button->SizeToContent();
    // Gives back the reference from GetClassObject, whether or not the child was added.
    button->Release();
    return added;
}

bool cButtonRowWindow::LayoutRow()
{
    cRowRect row;
    EnumChildren(kKXIIDWinBtn, &PlaceButton, reinterpret_cast<uintptr_t>(&row));
    SetSize(row.width, row.height);
    return true;
}

bool cButtonRowWindow::CollapseLayout()
{
    cRowRect row;
    // The callback never touches the row, so its zero values reach SetSize whatever children there
    // are.
    EnumChildren(kKXIIDWinBtn, &StopAtOnce, reinterpret_cast<uintptr_t>(&row));
    SetSize(row.width, row.height);
    return true;
}
