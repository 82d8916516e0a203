// The tab panel's layout: what the panel puts into its dialog when the
// dialog is built, computed once from the dialog's size, and what it gives
// back when the dialog ends. Every missing picture or failed creation
// leaves out only its own element.

#include <new>
#include <utility>

#include "app/editor/button_row_window.h"
#include "app/editor/editor_ids.h"
#include "app/editor/preview_page_handler.h"
#include "app/editor/stacked_panel.h"
#include "app/editor/tab_page_lists.h"
#include "app/editor/tab_panel.h"
#include "app/editor/tab_strip.h"
#include "foundation/com/com_director.h"
#include "foundation/com/com_library.h"
#include "foundation/com/service_accessors.h"
#include "graphics/buffers/buffer.h"
#include "resources/kinds/orb_buffer.h"
#include "resources/kinds/string_resource.h"
#include "windows/controls/win_bevel.h"
#include "windows/controls/win_btn.h"
#include "windows/controls/win_image.h"

namespace {

constexpr uint32_t kTipGroup = 0x63DE4715;
constexpr uint32_t kAppTipGroup = 0x9A0884AD;
constexpr uint32_t kLogoInstance = 0xA3;
constexpr int32_t kToolRowLift = 25;
// A page area must be higher than this: 95 is refused, 96 is built.
constexpr int32_t kMinPageHeight = 95;
// Every picture this layout loads is requested in this one format.
const cKXPixelFormat kImageFormat{4, 16};

// One entry of a tab strip: the strip (1 to 5), the button kind, the id,
// the image instance, and the tip (instance 0: none).
struct sStripEntry {
    uint8_t strip;
    uint8_t kind;
    uint32_t id;
    uint32_t image;
    uint32_t tip;
    uint32_t tipGroup;
};

// Entries of one strip are added in table order, so the top cap must come before the tools and the
// bottom cap after them. The header goes through SetHeader instead, wherever it stands. The header
// and tool ids must match those the panel tests in OnButtonClick, or a click would do nothing.
constexpr sStripEntry kStripEntries[] = {
    {1, kPanelButtonTabHeader, 0xE4161B03, 0x01, 0x78, kTipGroup},
    {1, kPanelButtonTopCap, kTabCapID, 0x11, 0, kTipGroup},
    {1, kPanelButtonTool, 0xE4161B07, 0x06, 0x8C, kTipGroup},
    {1, kPanelButtonTool, 0xE4161B08, 0x07, 0x8D, kTipGroup},
    {1, kPanelButtonTool, 0xE4161B09, 0x08, 0x8E, kTipGroup},
    {1, kPanelButtonBottomCap, kTabCapID, 0x15, 0, kTipGroup},
    {2, kPanelButtonTabHeader, 0xE4161B04, 0x02, 0x79, kTipGroup},
    {2, kPanelButtonTopCap, kTabCapID, 0x12, 0, kTipGroup},
    {2, kPanelButtonTool, 0xE4161B0A, 0x09, 0x8F, kTipGroup},
    {2, kPanelButtonTool, 0xE4161B0B, 0x0A, 0x90, kTipGroup},
    {2, kPanelButtonBottomCap, kTabCapID, 0x16, 0, kTipGroup},
    {3, kPanelButtonTabHeader, 0xE4161B05, 0x03, 0x34, kAppTipGroup},
    {3, kPanelButtonTopCap, kTabCapID, 0x13, 0, kTipGroup},
    {3, kPanelButtonTool, 0xE4161B0C, 0x0B, 0x35, kAppTipGroup},
    {3, kPanelButtonBottomCap, kTabCapID, 0x17, 0, kTipGroup},
    {4, kPanelButtonTabHeader, 0xE4161B38, 0x36, 0x04, kAppTipGroup},
    {4, kPanelButtonTopCap, kTabCapID, 0x38, 0, kTipGroup},
    {4, kPanelButtonTool, 0xE4161B39, 0x37, 0x06, kAppTipGroup},
    {4, kPanelButtonBottomCap, kTabCapID, 0x39, 0, kTipGroup},
    {5, kPanelButtonTabHeader, 0xE4161B06, 0x04, 0x7B, kTipGroup},
    {5, kPanelButtonTopCap, kTabCapID, 0x14, 0, kTipGroup},
    {5, kPanelButtonTool, 0x45C78D0A, 0x201, 0x07, kAppTipGroup},
    {5, kPanelButtonTool, 0xE4161B0D, 0x0C, 0x92, kTipGroup},
    {5, kPanelButtonTool, 0xE4161B0E, 0x0D, 0x93, kTipGroup},
    {5, kPanelButtonTool, 0xE4161B0F, 0x0E, 0x94, kTipGroup},
    {5, kPanelButtonTool, 0xE4161B10, 0x0F, 0x95, kTipGroup},
    {5, kPanelButtonTool, 0xE4161B11, 0x10, 0x96, kTipGroup},
    {5, kPanelButtonBottomCap, kTabCapID, 0x18, 0, kTipGroup},
};

// The common tools, left to right, with their tips and each tab's images.
struct sToolRowButton {
    uint32_t id;
    uint32_t tip;
    uint32_t images[4];  // rows of tabs 1 to 4
};
// The image is picked by tab number minus one: the third button on tab 4 uses images[3], which is
// 0x3C. The ids are the same in all four rows, so one click handler serves them all.
constexpr sToolRowButton kToolRowButtons[] = {
    {0x75B3D3C1, 0xA0, {0x19, 0x1A, 0x1B, 0x3A}},
    {0x55B3D3BC, 0xA1, {0x1C, 0x1D, 0x1E, 0x3B}},
    {0x75B3D3BF, 0xA2, {0x1F, 0x20, 0x21, 0x3C}},
    {0x65B3D3BB, 0xA3, {0x22, 0x23, 0x24, 0x3D}},
};
// Record indexes in the order the rows are created. Only 1 to 4 may stand here, since each button
// has four images and records 0 and 5 have no row.
constexpr uint32_t kToolRowOrder[] = {1, 3, 2, 4};

// The window of an interface made through the COM library, or null.
template <class Face>
Face* CreateControl(KXCLSID clsid, KXIID iid)
{
    // The cast goes through a void pointer, so Face must be the very interface that iid names; a
    // mismatch would compile and return a bad pointer. The caller owns the reference and releases
    // it after use.
    cKXCOMLibrary* library = KXGetCOMLibrary();
    void* out = nullptr;
    if (library == nullptr || !library->GetClassObject(clsid, iid, &out))
        return nullptr;
    return static_cast<Face*>(out);
}

// Raises a child of the dialog above its siblings.
void RaiseChild(cKXWin* window, uint32_t id)
{
    cKXWin* child = window->FindChild(id);
    if (child == nullptr)
        return;
    // The children are made with this flag off, so it is switched on just for the move to the
    // front and off again afterwards.
    child->SetFlag(kKXWinFlagZOrder, true);
    child->BringToFront();
    child->SetFlag(kKXWinFlagZOrder, false);
}

}  // namespace

bool cTabPanel::Build(cKXWin* window)
{
    if (KXGetCOMLibrary() == nullptr || window == nullptr)
        return false;
    // The new window gets its reference before the old one loses its own. Building again with the
    // same window must not add a second reference, because Destroy gives back only one.
    if (mDialog != window) {
        window->AddRef();
        if (mDialog != nullptr)
            mDialog->Release();
        mDialog = window;
    }
    Register(true);
    // An existing page handler means the layout is already in place, so a repeated build message
    // stops here and adds no second set of children. Destroy clears the handler, which lets a
    // later dialog be built.
    if (mHandlerB != nullptr)
        return false;
    mHandlerB = new (std::nothrow) cTabPageHandlerB();
    if (mHandlerB == nullptr)
        return false;
    mHandlerB->AddRef();
    mHandlerA = new (std::nothrow) cTabPageHandlerA();
    if (mHandlerA == nullptr)
        return false;
    mHandlerA->AddRef();

    const int32_t width = window->GetWidth();
    const int32_t height = window->GetHeight();
    // Without a preview page this is an empty strip at the bottom edge, so everything placed
    // against preview.top simply gets the full height.
    cKXRect preview{0, height, width, height};
    cKXWin* page = nullptr;
    if (mHandlerB->CreatePageDialog(&page) && page != nullptr) {
        page->SetID(kTabPreviewPanelID);
        page->SetFlag(kKXWinFlagZOrder, false);
        page->Show();
        if (window->AddChild(page)) {
            page->MoveTo(width - page->GetWidth(), height - page->GetHeight());
            // Read after the move, because the column's pages and the tool rows are placed from
            // it. In a 300 by 500 dialog, a preview of 200 by 150 gives left 100, top 350, right
            // 300, bottom 500.
            preview = *page->GetAreaRect();
        }
    }
    if (page != nullptr)
        page->Release();

    if (auto* bevel = CreateControl<cKXWinBevelInterface>(kKXCLSIDWinBevel, kKXIIDWinBevel)) {
        cKXWin* bevelWindow = bevel->GetWindow();
        bevelWindow->SetFlag(kKXWinFlagZOrder, false);
        // The backdrop spans the full width but ends where the preview begins.
        bevelWindow->SetArea(0, 0, width, preview.top);
        bevel->SetBackColor(0xC0, 0xC0, 0xFA);
        bevel->SetEdgeFlags(0);
        window->AddChild(bevelWindow);
        bevel->Release();
    }

    // Top of the command button, moved down only when the logo is really shown.
    int32_t y = 8;
    const cORBBuffer logo(kLogoInstance, kConstructImageGroup, 0, &kImageFormat);
    if (cKXBuffer* image = logo.GetBuffer()) {
        if (auto* view = CreateControl<cKXWinImageInterface>(kKXCLSIDWinImage, kKXIIDWinImage)) {
            view->SetImage(image);
            cKXWin* viewWindow = view->GetWindow();
            viewWindow->SetFlag(kKXWinFlagZOrder, false);
            const int32_t w = static_cast<int32_t>(image->GetWidth()), h = static_cast<int32_t>(image->GetHeight());
            viewWindow->SetArea(8, 8, 8 + w, 8 + h);
            window->AddChild(viewWindow);
            // The logo ends at 8 + h, so this leaves a gap of 4 pixels. A logo 40 high ends at 48
            // and the button starts at 52.
            y = h + 12;
            view->Release();
        }
    }

    cPanelButtonDesc command;
    command.id = kTabCommandButtonID;
    command.tipGroup = kAppTipGroup;
    command.tipInstance = 5;
    command.imageInstance = 0x101;
    cKXWinBtnInterface* button = nullptr;
    if (CreatePanelButton(kPanelButtonPlain, command, &button)) {
        button->GetWindow()->MoveTo(8, y);
        window->AddChild(button->GetWindow());
        button->Release();
    }

    // Stays null when the column could not be made or added; then the pages are left out too,
    // because their top edge depends on it.
    cStackedPanelInterface* column = nullptr;
    BuildTabColumn(window, &column);
    if (column != nullptr) {
        cKXWin* columnWindow = column->GetWindow();
        columnWindow->SetID(kTabColumnID);
        // Leaves one pixel free at the right and top edges. The column has to be in place before
        // the next line, which reads its top.
        columnWindow->MoveTo(width - columnWindow->GetWidth() - 1, 1);
        // Pages fill the space between the strip headers and the preview, over the full width.
        // With the column at 1, headers ending at 210 and the preview at 350, they run from 211 to
        // 350.
        BuildPages(window, {0, columnWindow->GetTop() + column->GetHeadersBottom(), width, preview.top});
        column->Release();
    }

    for (const uint32_t index : kToolRowOrder) {
        const uint32_t rowID = mRecords[index].toolRowID;
        cPanelButtonDesc descs[4];
        for (uint32_t i = 0; i < 4; ++i) {
            descs[i].id = kToolRowButtons[i].id;
            descs[i].tipInstance = kToolRowButtons[i].tip;
            descs[i].imageInstance = kToolRowButtons[i].images[index - 1];
        }
        BuildToolRow(window, rowID, descs, 4);
        // The row is looked up by id because BuildToolRow hands back no pointer, and it may be
        // absent. It is centred on the preview: with edges 100 and 300 and a row 80 wide, x is 100
        // + (200 - 80) / 2 = 160, and a preview top of 350 puts the row at 325.
        if (cKXWin* row = window->FindChild(rowID))
            row->MoveTo(preview.left + (preview.right - preview.left - row->GetWidth()) / 2,
                        preview.top - kToolRowLift);
    }

    // The preview is raised first and the rows after it, so the rows end up in front where they
    // reach down over the preview. The other order would let the preview cover them.
    RaiseChild(window, kTabPreviewPanelID);
    for (const cTabRecord& record : mRecords)
        if (record.toolRowID != 0)
            RaiseChild(window, record.toolRowID);
    // No tab is open at the start, so all rows begin hidden until SwitchTab shows one.
    ShowToolRow(window, 0);
    return true;
}

bool cTabPanel::Destroy()
{
    if (mDialog != nullptr) {
        mDialog->Release();
        mDialog = nullptr;
    }
    // Message delivery stops before the page handlers go, so no pick arrives while they are being
    // released.
    Register(false);
    if (mHandlerA != nullptr)
        std::exchange(mHandlerA, nullptr)->Release();
    if (mHandlerB != nullptr)
        std::exchange(mHandlerB, nullptr)->Release();
    return true;
}

bool cTabPanel::CreatePanelButton(uint32_t kind, const cPanelButtonDesc& desc, cKXWinBtnInterface** out)
{
    if (out == nullptr || kind > kPanelButtonBottomCap)
        return false;
    // The picture is looked up before the button is created, so a missing one returns with nothing
    // to release. On failure out is not written, which is why callers start with a null pointer.
    const cORBBuffer holder(desc.imageInstance, desc.imageGroup, 0, &kImageFormat);
    cKXBuffer* image = holder.GetBuffer();
    if (image == nullptr)
        return false;
    auto* button = CreateControl<cKXWinBtnInterface>(kKXCLSIDWinBtn, kKXIIDWinBtn);
    if (button == nullptr)
        return false;
    cKXWin* window = button->GetWindow();
    window->SetID(desc.id);
    window->SetFlag(kKXWinFlagZOrder, false);
    button->SetState(4, false);
    // The key is converted to the image's own pixel format, since the comparison is made on stored
    // pixels. It is set on the image itself, not on the button.
    if ((desc.flags & 1) != 0)
        image->SetColorKey(image->RGBToPixel(255, 0, 255));
    const cKXRect* rect = image->GetRectPtr();
    // Tab headers get their own draw style and stay down when pressed, which is what ClickTab
    // relies on when it turns one on. All other kinds share the second style.
    switch (kind) {
    case kPanelButtonTabHeader:
        button->SetDrawStyle(5, image, rect);
        button->SetState(2, true);  // a toggle
        break;
    case kPanelButtonTopCap:
    case kPanelButtonBottomCap:
        // Caps only draw their picture.
        window->SetFlag(kKXWinFlagEnabled, false);
        button->SetDrawStyle(3, image, rect);
        break;
    default: button->SetDrawStyle(3, image, rect); break;
    }
    if (desc.tipInstance != 0) {
        // A missing tip string still gives the button a tip, an empty one.
        const cWQString tip = cKXStringResRef(desc.tipInstance, desc.tipGroup).GetText();
        button->SetTipText(tip);
        button->SetState(0x100, true);
        button->SetTipFlags(0x40000);
    }
    *out = button;
    return true;
}

bool cTabPanel::AddStripButton(cTabStripInterface* strip, uint32_t kind, const cPanelButtonDesc& desc)
{
    cKXWinBtnInterface* button = nullptr;
    if (strip == nullptr || !CreatePanelButton(kind, desc, &button))
        return false;
    // A strip has one header and a list of items. The reference from CreatePanelButton is given
    // back whether or not the strip took the button.
    const bool answer = kind == kPanelButtonTabHeader ? strip->SetHeader(button) : strip->AddItem(button);
    button->Release();
    return answer;
}

void cTabPanel::BuildTabColumn(cKXWin* window, cStackedPanelInterface** out)
{
    if (out != nullptr)
        *out = nullptr;
    // A new column starts without references, so one is taken at once and held until the end of
    // the function.
    auto* column = new (std::nothrow) cStackedPanel();
    if (column == nullptr)
        return;
    cStackedPanelInterface* face = column;
    face->AddRef();
    face->SetHeaderStep(42);
    // The loop number selects the entries of the strip table, so strips are stacked in tab order.
    // A strip that cannot be allocated is skipped and the others still follow.
    for (uint8_t s = 1; s <= 5; ++s) {
        auto* strip = new (std::nothrow) cTabStrip();
        if (strip == nullptr)
            continue;
        cTabStripInterface* stripFace = strip;
        stripFace->AddRef();
        for (const sStripEntry& e : kStripEntries) {
            if (e.strip != s)
                continue;
            cPanelButtonDesc desc;
            desc.id = e.id;
            desc.tipGroup = e.tipGroup;
            desc.tipInstance = e.tip;
            desc.imageInstance = e.image;
            desc.flags = 1;
            // The answer is ignored on purpose of the layout's rule: a button without a picture is
            // missing from its strip, and the rest are still added.
            AddStripButton(stripFace, e.kind, desc);
        }
        face->AddStrip(stripFace);
        stripFace->Release();
    }
    cKXWin* columnWindow = face->GetWindow();
    columnWindow->SetFlag(kKXWinFlagZOrder, false);
    // The caller gets a second reference only when the dialog accepted the column. Otherwise out
    // stays null and the release below drops the reference taken at the start.
    if (window != nullptr && window->AddChild(columnWindow) && out != nullptr) {
        face->AddRef();
        *out = face;
    }
    face->Release();
}

bool cTabPanel::BuildToolRow(cKXWin* window, uint32_t rowID, const cPanelButtonDesc* descs, uint32_t count)
{
    if (window == nullptr)
        return false;
    auto* row = new (std::nothrow) cButtonRowWindow();
    if (row == nullptr)
        return false;
    row->AddRef();
    row->SetID(rowID);
    // With null descs the row is added without buttons. A button whose picture is missing is
    // passed over, and the loop goes on with the next one.
    for (uint32_t i = 0; descs != nullptr && i < count; ++i) {
        // The row's pictures and tips always come from the construct groups.
        const cORBBuffer image(descs[i].imageInstance, kConstructImageGroup, 0, &kImageFormat);
        if (image.GetBuffer() == nullptr)
            continue;
        const cWQString tip = cKXStringResRef(descs[i].tipInstance, kTipGroup).GetText();
        row->AddButton(descs[i].id, image.GetBuffer(), tip);
    }
    window->AddChild(row);
    // Runs after all buttons are added, because Build reads the row's width right afterwards to
    // centre it.
    row->LayoutRow();
    row->Release();
    return false;
}

void cTabPanel::BuildPages(cKXWin* window, const cKXRect& area)
{
    // Too little room leaves out all pages together, for example 89 pixels between headers at 211
    // and a preview at 300. The tabs can still be clicked then, and only their pages are missing.
    if (window == nullptr || mHandlerA == nullptr || area.bottom - area.top <= kMinPageHeight ||
        area.left >= area.right)
        return;
    for (const cTabRecord& record : mRecords)
        if (record.pageID != 0)
            BuildPage(window, record, area);
}

bool cTabPanel::BuildPage(cKXWin* window, const cTabRecord& record, const cKXRect& area)
{
    cKXWin* page = nullptr;
    if (mHandlerA == nullptr || !mHandlerA->CreatePageDialog(&page, record.pageKind) || page == nullptr) {
        // A failed creation may still have handed out a window, so its reference is given back
        // before leaving.
        if (page != nullptr)
            page->Release();
        return false;
    }
    // ShowPage and HidePage find the page by this id, so it must be the record's own.
    page->SetID(record.pageID);
    page->SetFlag(kKXWinFlagZOrder, false);
    page->SetAreaRect(area);
    // Hidden before it is added, so it does not show up until its tab is opened.
    page->Hide();
    const bool added = window->AddChild(page);
    if (added) {
        // The grid is styled only on a page the dialog accepted. The holder must outlive the call
        // that passes its buffer, and that buffer is null when the picture is missing.
        const cORBBuffer image(record.imageInstance, record.imageGroup, 0, &kImageFormat);
        cTabPageHandlerA::SetGridStyleFlags(page, 0x3000);
        cTabPageHandlerA::SetGridColor(page, record.colour);
        cTabPageHandlerA::SetGridFrameStyle(page, 2);
        cTabPageHandlerA::SetGridFrameImage(page, image.GetBuffer());
        cTabPageHandlerA::SetGridMargins(page, 14, 16, 14, 25);
    }
    page->Release();
    return added;
}
