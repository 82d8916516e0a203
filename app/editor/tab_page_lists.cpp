/*
 * Builds the editor's tab pages, fills their lists on demand and turns a picked item into queued
 * construct messages. CreatePageDialog attaches the handler to a dialog, whose build message leads
 * to BuildPage: it registers for server messages and makes one grid holding a sliding panel per
 * row of kPageLists. Shapes are drawn at once; the other lists wait for a fill message, which
 * FillList answers from the image library. The grids in mGrids carry one reference each, dropped
 * by Destroy or the destructor. The static functions at the end reach a page's grid from its
 * window alone, through the dialog's user data.
 */
#include "app/editor/tab_page_lists.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "app/editor/editor_ids.h"
#include "app/editor/grid_list_window.h"
#include "app/editor/list_item_button.h"
#include "app/editor/sliding_panel.h"
#include "building/render/block_renderer.h"
#include "building/render/colour_settings.h"
#include "building/construct_view/construct_view.h"
#include "building/conversion/converter_core.h"
#include "building/model/image_library.h"
#include "building/render/image_scaling.h"
#include "foundation/com/com_director.h"
#include "foundation/com/com_library.h"
#include "foundation/runtime/message_server.h"
#include "foundation/com/service_accessors.h"
#include "graphics/buffers/buffer.h"
#include "graphics/display/display_system.h"
#include "resources/kinds/string_resource.h"
#include "windows/core/cursor_mgr.h"
#include "windows/core/win_messages.h"

namespace {

// Asked again at each use rather than cached, so a new source takes effect with the next fill. It
// may be null, or return null.
cTabPageHandlerA::LibrarySource gLibrarySource = &GetImageLibrary;

// kShapes draws its items without the library; kFlow sets images in rows; kSheets puts them at
// their sheet cells; kSheetsThenFlow adds the images no sheet has placed, in rows below.
enum class eFill : uint8_t { kShapes, kFlow, kSheets, kSheetsThenFlow };

// One list of a page. imageKind selects the library images to show and is not used by a kShapes
// row.
struct sPageList {
    uint32_t pageKind;
    uint32_t listID;
    uint32_t captionGroup;
    uint32_t captionInstance;  // 0: no caption
    uint8_t imageKind;
    eFill fill;
    bool refill;  // emptied and filled again on every request
};

constexpr uint32_t kG1 = 0x63DE4715, kG2 = 0x9A0884AD;
// The four values must stay consecutive: CreatePageDialog, DoMessage and BuildPage test them as a
// range.
constexpr uint32_t kPage1 = 0xA429FBBA, kPage2 = 0xA429FBBB, kPage3 = 0xA429FBBC, kPage4 = 0xA429FBBD;

// In the order the lists join their grid: the first of a page shows first.
constexpr sPageList kPageLists[] = {
    {kPage1, kShapeListID, 0, 0, 0, eFill::kShapes, false},
    {kPage2, 0x644BB2B2, kG1, 0x17C, 2, eFill::kFlow, false},
    {kPage2, 0x644BB2B4, kG1, 0x17D, 1, eFill::kFlow, false},
    {kPage2, 0x644BB2B3, kG1, 0x17E, 0, eFill::kFlow, false},
    {kPage2, 0x644BB2B5, kG2, 0x32, 3, eFill::kFlow, false},
    {kPage2, 0x644BB2B6, kG1, 0x180, 6, eFill::kFlow, true},
    {kPage3, 0x644BB2B7, kG1, 0x186, 5, eFill::kSheets, false},
    {kPage3, 0x644BB2B8, kG1, 0x187, 4, eFill::kSheets, false},
    {kPage3, 0x644BB2B9, kG1, 0x189, 7, eFill::kSheetsThenFlow, true},
    {kPage4, 0x644BB2BC, kG2, 0x26, 8, eFill::kFlow, false},
    {kPage4, 0x644BB2BD, kG2, 0x27, 9, eFill::kFlow, false},
    {kPage4, 0x644BB2BE, kG2, 0x28, 10, eFill::kFlow, false},
    {kPage4, 0x644BB2BF, kG2, 0x29, 11, eFill::kFlow, false},
    {kPage4, 0x644BB2C0, kG2, 0x2A, 12, eFill::kFlow, false},
    {kPage4, 0x644BB2C1, kG2, 0x2F, 13, eFill::kFlow, false},
    {kPage4, 0x644BB2C2, kG2, 0x2B, 14, eFill::kFlow, false},
    {kPage4, 0x644BB2C3, kG2, 0x2C, 15, eFill::kFlow, false},
    {kPage4, 0x644BB2BA, kG2, 0x2D, 16, eFill::kFlow, true},
};

// Null for an id outside the table; FillList then neither empties the list nor reads the library.
const sPageList* FindList(uint32_t listID)
{
    for (const sPageList& list : kPageLists)
        if (list.listID == listID)
            return &list;
    return nullptr;
}

// The first list of the page that the relayed edit mode opens (modes 1 to 3).
constexpr uint32_t kFirstListOfMode[4] = {0, 0x644BB2B2, 0x644BB2B7, 0x644BB2BC};

// The grid chooser's list index of a picked block's category.
uint8_t ListIndexOfCategory(uint32_t category)
{
    // The categories match the imageKind column of kPageLists, and the result is that row's place
    // among the rows of its own page. Kind 6 is the fifth row of the second page, so it gives 4;
    // kind 13 is the sixth row of the fourth page, so it gives 5. Reordering the table means
    // changing these cases too.
    switch (category) {
    case 0: case 7: case 10: return 2;
    case 1: case 4: case 9: return 1;
    case 2: case 5: case 8: return 0;
    case 3: case 11: return 3;
    case 6: case 12: return 4;
    case 13: return 5;
    case 14: return 6;
    case 15: return 7;
    case 16: return 8;
    default: return 0;
    }
}

// The shape page: four orientations across, fourteen shapes down (8 and 15
// are not offered).
constexpr uint16_t kShapeOrientations[] = {3, 2, 1, 0, 0xFFFF};
// 0xFFFF ends the loop in FillShapes. The values must stay below 16, as they are masked with 15
// there.
constexpr uint16_t kShapeKinds[] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 0xFFFF};
// Scaled by 0.25 this gives 26 pixels, which leaves a border of 3 on both sides of the 32 pixel
// icon.
constexpr int32_t kShapeRenderSide = 104;
constexpr int32_t kShapeIconSide = 32;
// 37 pixels from one item to the next, so the fourth column starts at 5 + 3 * 37 = 116.
constexpr int32_t kShapeItemStep = kShapeIconSide + 5;

void MessageServerPost(uint32_t type, uintptr_t p1, uintptr_t p2, uintptr_t p3)
{
    // Without a message server the message is dropped silently.
    if (cKXMessageServerInterface* server = KXGetMessageServer())
        server->QueueMessage(cKXMessage{type, p1, p2, p3}, false);
}

// A buffer of the display's format, or null.
cKXBuffer* MakeDisplayBuffer(cKXDisplayInterface* display, int32_t width, int32_t height)
{
    cKXBuffer* buffer = nullptr;
    if (display == nullptr || !display->CreateBuffer(&buffer) || buffer == nullptr)
        return nullptr;
    cKXPixelFormat format;
    display->GetPixelFormat(&format);
    // On failure the half-made buffer is released here, so the caller has either a ready buffer
    // with one reference or null.
    if (!buffer->Init(static_cast<uint32_t>(width), static_cast<uint32_t>(height), format, nullptr, 0, 1, 0)) {
        buffer->Release();
        return nullptr;
    }
    return buffer;
}

void AppendName(const cWQString& name, cImageLibrary*, void* context)
{
    // Only names are gathered during the library's enumeration; FillFlow looks the entries up
    // afterwards, once the names are sorted.
    static_cast<std::vector<std::string>*>(context)->push_back(name.Std());
}

// Right and bottom are exclusive: a rectangle from 5 to 21 is 16 wide.
int32_t Width(const cKXRect& r) { return r.right - r.left; }
int32_t Height(const cKXRect& r) { return r.bottom - r.top; }

}  // namespace

bool ClearBufferToColor(cKXBuffer* buffer, uint32_t native)
{
    // The clear happens only under a colour fill lock. A null buffer or a refused lock gives false
    // and leaves the pixels alone.
    if (buffer == nullptr || !buffer->Lock(kKXLockColorFill))
        return false;
    buffer->ClearToColor(native, nullptr);
    buffer->Unlock(kKXLockColorFill);
    return true;
}

void cTabPageHandlerA::SetLibrarySource(LibrarySource source)
{
    gLibrarySource = source;
}

cTabPageHandlerA::~cTabPageHandlerA()
{
    // Destroy released the grids of every page that was shut down; a page
    // never shut down leaves its grid here.
    for (cGridListWindow* grid : mGrids)
        grid->Release();
}

bool cTabPageHandlerA::QueryInterface(KXIID iid, void** out)
{
    // Both accepted ids give the same cHandlerDialogLoader face; a refused id leaves out
    // unchanged.
    if (out == nullptr || (iid != KXIID{1} && iid != kKXIIDWinLoader))
        return false;
    *out = static_cast<cHandlerDialogLoader*>(this);
    AddRef();
    return true;
}

// As the tab panel: the count before the call, the module's lock moved;
// Release 0 when it destroys.
uint32_t cTabPageHandlerA::AddRef()
{
    return AddRefLockedHandler(mRefCount);
}

uint32_t cTabPageHandlerA::Release()
{
    return ReleaseLockedHandler(this, mRefCount);
}

bool cTabPageHandlerA::CreatePageDialog(cKXWin** out, uint32_t kind)
{
    if (out == nullptr || kind < kPage1 || kind > kPage4)
        return false;
    // Stored before the handler is attached, because BuildPage reads it to choose its lists.
    mPageKind = kind;
    cKXCOMLibrary* library = KXGetCOMLibrary();
    void* object = nullptr;
    if (library == nullptr || !library->GetClassObject(kCLSIDHandlerDialog, kIIDHandlerDialog, &object) ||
        object == nullptr)
        return false;
    auto* dialog = static_cast<cHandlerDialogInterface*>(object);
    cKXWin* window = dialog->GetWindow();
    window->SetFlag(kKXWinFlagBuffered, true);
    dialog->SetStyleFlag(kDialogNoFramePanel, true);
    dialog->SetStyleFlag(kDialogMovable, false);
    dialog->SetStyleFlag(kDialogCloseButton, false);
    dialog->SetStyleFlag(kDialogSideStrip, false);
    dialog->SetStyleFlag(kDialogNoDraw, true);
    dialog->SetStyleFlag(kDialogEscapeCloses, false);
    // GetPageGridID reads this value back to find the page's grid, so it must equal the id
    // BuildPage gives the grid.
    dialog->SetUserData(kind);
    const bool result = dialog->AttachHandler(static_cast<cHandlerDialogLoader*>(this));
    // Taken before the dialog is released, as the window came from the dialog. The caller gets
    // this reference even when attaching failed and the result is false.
    window->AddRef();
    dialog->Release();
    *out = window;
    return result;
}

bool cTabPageHandlerA::DoMessage(cKXWin* window, uint32_t type, uintptr_t param1, uintptr_t param2, uintptr_t)
{
    switch (type) {
    case kKXWinMsgNotify:
        // Item clicks and selections end here; the choice comes as its own message.
        return param1 == kKXWinNotifyBtnClick || param1 == kKXWinNotifyListSelect;
    case kMsgGridItemChosen: {
        // For a shape, FillShapes packs the shape into the low byte and the orientation into the
        // next. Shape 9 in orientation 3 is 0x0309 and is posted as 9 and 3, which needs
        // kShapeItemIDBase to leave those 16 bits clear.
        const uint32_t item = static_cast<uint32_t>(param2);
        if (param1 == kPage1) {
            MessageServerPost(kMsgConstructSetBrush, static_cast<uintptr_t>(static_cast<int8_t>(item & 0xFF)),
                              static_cast<uintptr_t>(static_cast<int8_t>(item >> 8 & 0xFF)), 0);
        } else if (param1 >= kPage2 && param1 <= kPage4) {
            // On the image pages the item id is the library entry's own id and is passed on whole.
            MessageServerPost(kMsgConstructSetImage, item, 0, 0);
        } else {
            return false;
        }
        // Queued after the brush or image, so the choice is ahead of the tool change in the queue.
        MessageServerPost(kMsgConstructSetTool, kConstructModeTool, 0, 0);
        return true;
    }
    case kMsgHandlerDialogBuild: return BuildPage(window);
    case kMsgHandlerDialogDestroy: return Destroy();
    default: return false;
    }
}

void cTabPageHandlerA::Register(bool on)
{
    // BuildPage turns both messages on and Destroy turns them off.
    KXSetMessageTargets(static_cast<cKXMessageTarget*>(this), {kMsgPageListFill, kMsgConstructForward}, on);
}

bool cTabPageHandlerA::BuildPage(cKXWin* window)
{
    if (window == nullptr)
        return false;
    window->SetFlag(kKXWinFlag100, false);
    window->SetFlag(0x200, false);
    // The first use of the library also reads the editor's colours.
    if (gLibrarySource != nullptr)
        gLibrarySource();
    // The top byte is cut off, leaving a plain 24 bit colour for the panels.
    const uint32_t colour = GetColourSetting(ColourSetting::PaletteBackground) & 0xFFFFFF;
    Register(true);
    if (mPageKind < kPage1 || mPageKind > kPage4)
        return false;
    auto* grid = new (std::nothrow) cGridListWindow();
    if (grid == nullptr)
        return false;
    // This reference passes to mGrids below.
    grid->AddRef();
    grid->SetArea(0, 0, window->GetWidth(), window->GetHeight());
    grid->Show();
    grid->SetFlag(kKXWinFlag100, false);
    grid->SetFlag(0x200, false);
    // The page kind doubles as the grid's child id, under which QueryPageGrid looks it up.
    grid->SetID(mPageKind);
    // Table order becomes entry order in the grid. A panel that cannot be allocated is left out
    // and the rest of the page is still built.
    for (const sPageList& list : kPageLists) {
        if (list.pageKind != mPageKind)
            continue;
        auto* panel = new (std::nothrow) cSlidingPanel();
        if (panel == nullptr)
            continue;
        panel->AddRef();
        panel->Show();
        // FillList later asks the grids for this id, and AddEntry is not given it separately, so
        // it is set before the panel is added.
        panel->SetID(list.listID);
        cWQString caption;
        if (list.fill == eFill::kShapes) {
            panel->SetSize(window->GetWidth(), 16);
            // The same colour that FillShapes uses behind its icons, so their edges do not show
            // against the panel.
            panel->SetColor(0x5F5F7F);
            FillShapes(panel);
            grid->AddEntry(panel, caption);
            panel->SetLineStep(35);
        } else {
            panel->SetColor(colour);
            // The width must be set before a fill, since FillFlow breaks its rows by it: 170 gives
            // a right limit of 154.
            panel->SetSize(170, 16);
            if (list.captionInstance != 0)
                caption = cKXStringResRef(list.captionInstance, list.captionGroup).GetText();
            grid->AddEntry(panel, caption);
            // The third page steps by 16, the cell size FillSheets uses.
            panel->SetLineStep(mPageKind == kPage3 ? 16 : 35);
        }
        panel->Release();
    }
    const bool added = window->AddChild(grid);
    // Kept even when AddChild failed, so that the grid's reference is still released later.
    mGrids.push_back(grid);
    return added;
}

bool cTabPageHandlerA::Destroy()
{
    Register(false);
    for (cGridListWindow* grid : mGrids)
        grid->Release();
    // Emptied so that the destructor does not release the same grids a second time.
    mGrids.clear();
    return true;
}

bool cTabPageHandlerA::DoMessage(const cKXMessage& message)
{
    switch (message.type) {
    // Forwarded messages are answered with true whether they matter here or not. Mode 2, for
    // example, queues a fill of 0x644BB2B7. The range test also keeps the index inside the
    // four-element table, whose entry 0 is unused.
    case kMsgConstructForward:
        // Opening tab 2, 3 or 4 fills the first list of its page.
        if (message.param1 == kKXWinMsgNotify && message.param2 == kMsgConstructSetViewMode &&
            message.param3 >= 1 && message.param3 <= 3)
            MessageServerPost(kMsgPageListFill, kFirstListOfMode[message.param3], 0, 0);
        return true;
    case kMsgPageListFill: return FillList(static_cast<uint32_t>(message.param1));
    default: return false;
    }
}

// Fills a list at most once, unless its row asks for a refill. The answer is true on every path,
// so it does not tell whether anything was filled.
bool cTabPageHandlerA::FillList(uint32_t listID)
{
    cGridListWindow* grid = nullptr;
    for (cGridListWindow* g : mGrids)
        if (g->HasEntry(listID)) {
            grid = g;
            break;
        }
    // The id belongs to no grid of this handler, so there is nothing to do.
    if (grid == nullptr)
        return true;
    const sPageList* list = FindList(listID);
    // An entry flag of 0 means not yet filled.
    bool needed = !grid->GetEntryFlag(listID);
    if (list != nullptr && list->refill) {
        cSlidingPanel* panel = nullptr;
        if (grid->GetEntryPanel(listID, &panel)) {
            // Without this the new items would be added on top of the old ones.
            panel->RemoveAllItems();
            panel->Release();
        }
        // Cleared at once, so that if the library turns out to be missing below, the emptied list
        // still counts as unfilled.
        grid->SetEntryFlag(listID, 0);
        needed = true;
    }
    if (!needed)
        return true;
    // The shape list was filled in BuildPage, so a request for it runs through here without the
    // library and merely sets its flag.
    const bool fromLibrary = list != nullptr && list->fill != eFill::kShapes;
    cImageLibrary* library = fromLibrary && gLibrarySource != nullptr ? gLibrarySource() : nullptr;
    // Without a part library there is nothing to fill from yet: the list
    // stays unfilled, so a later request can fill it.
    if (fromLibrary && library == nullptr)
        return true;
    cSlidingPanel* panel = nullptr;
    if (!grid->GetEntryPanel(listID, &panel))
        return true;
    {
        // The wait cursor lasts until the end of this block, which covers the slow part of the
        // fill.
        const cKXScopedCursor wait(kKXCursorWait);
        if (fromLibrary) {
            const uint32_t kind = list->imageKind;
            library->PrepareImagesOfKind(kind);
            if (list->fill == eFill::kFlow) {
                FillFlow(panel, library, kind);
            } else {
                library->MeasureSheet(kind);
                // The sheets come first because FillFlow depends on them twice: it skips the
                // entries they flag as placed, and it starts below the height they leave in the
                // panel's user data.
                FillSheets(panel, library, kind);
                if (list->fill == eFill::kSheetsThenFlow)
                    FillFlow(panel, library, kind);
            }
        }
    }
    panel->Release();
    // Set whatever the fill functions return, so a list without refill that found no images is not
    // tried again.
    grid->SetEntryFlag(listID, 1);
    return true;
}

// Lays images out left to right and starts a new row when the next one does not fit. The answer
// tells whether the library counted images of this kind, not whether buttons were made.
bool cTabPageHandlerA::FillFlow(cSlidingPanel* panel, cImageLibrary* library, uint32_t kind)
{
    if (panel == nullptr || library == nullptr)
        return false;
    std::vector<std::string> names;
    const uint32_t count = library->ForEachImageOfKind(kind, &AppendName, &names);
    // The bottom edge left by FillSheets, when that has run on this panel.
    const int32_t top = static_cast<int32_t>(panel->GetUserData());
    // std::string orders bytes as unsigned values, a prefix first.
    if (kind != kImageKindSwatch)
        std::sort(names.begin(), names.end());
    // Swatches sit closer together and keep the library's order; other kinds are sorted by name.
    const int32_t gap = kind == kImageKindSwatch ? 1 : 5;
    const int32_t width = panel->GetWidth();
    int32_t x = 5, y = top + 5, rowHeight = 0;
    for (const std::string& name : names) {
        cImageEntry* entry = nullptr;
        if (!library->FindImageByName(cWQString(name), &entry) || entry == nullptr)
            continue;
        // Already shown in a sheet. Such an entry takes no space in the row.
        if ((entry->mFlags & kImageFlagPlaced) != 0)
            continue;
        const cKXRect r = entry->mSwatchRect;
        const int32_t w = Width(r), h = Height(r);
        cKXBuffer* image = entry->GetImage(nullptr, panel->GetColor());
        // With width 170 the limit is 154. Images 48 wide start at 5 and 58; the third would end
        // at 111 + 48 = 159, so it goes to the next row. An image wider than 149 wraps even as the
        // first item, moves down by the gap alone and is then placed. Both sides are unsigned: a
        // panel narrower than 16 makes the limit huge, and rows no longer break.
        if (static_cast<uint32_t>(x + w) > static_cast<uint32_t>(width - 16)) {
            x = 5;
            y += rowHeight + gap;
            rowHeight = 0;
        }
        cKXBuffer* strip = nullptr;
        if (image != nullptr && BuildItemStrip(image, r, true, &strip)) {
            AddItemButton(panel, entry->mID, x, y, strip);
            strip->Release();
        }
        // Reached without an image or strip too, so a failed item leaves a hole of its size and
        // the later ones keep their places.
        rowHeight = std::max(rowHeight, h);
        x += w + gap;
        if (image != nullptr)
            image->Release();
    }
    return count != 0;
}

// Puts each image at its cell, counted in steps of 16 pixels from the sheet's top left corner. The
// bound on kind protects the GetGroup lookup.
bool cTabPageHandlerA::FillSheets(cSlidingPanel* panel, cImageLibrary* library, uint32_t kind)
{
    if (panel == nullptr || library == nullptr || kind >= kImageKindCount)
        return false;
    int32_t y = 5;
    for (const cSheet& sheet : library->GetGroup(kind).sheets) {
        for (const cSheetCell& cell : sheet.cells) {
            cImageEntry* entry = nullptr;
            // A name the library does not know leaves its cell empty.
            if (!library->FindImageByName(cell.pictureName, &entry) || entry == nullptr)
                continue;
            const cKXRect r = entry->mSwatchRect;
            cKXBuffer* image = entry->GetImage(&r, panel->GetColor());
            // Flagged even when no image or strip can be made, so FillFlow will not list the entry
            // a second time.
            entry->mFlags |= kImageFlagPlaced;
            cKXBuffer* strip = nullptr;
            if (image != nullptr && BuildItemStrip(image, r, false, &strip)) {
                // In the first sheet, column 2 and row 1 give x 5 + 32 = 37 and y 5 + 16 = 21.
                AddItemButton(panel, entry->mID, 5 + cell.column * 16, y + cell.row * 16, strip);
                strip->Release();
            }
            if (image != nullptr)
                image->Release();
        }
        // After a first sheet 64 high the next one starts at 5 + 8 + 64 = 77. If it was the last,
        // FillFlow reads 77 and puts its first row at 82.
        y += 8 + sheet.height;
        panel->SetUserData(static_cast<uint32_t>(y));
    }
    return true;
}

bool cTabPageHandlerA::FillShapes(cSlidingPanel* panel)
{
    if (panel == nullptr)
        return false;
    cKXDisplayInterface* display = KXGetDisplaySystem();
    cKXBuffer* render = MakeDisplayBuffer(display, kShapeRenderSide, kShapeRenderSide);
    cKXBuffer* icon = MakeDisplayBuffer(display, kShapeIconSide, kShapeIconSide);
    // Both buffers are needed; if one is missing, the other is released and the list stays empty.
    if (render == nullptr || icon == nullptr) {
        if (render != nullptr)
            render->Release();
        if (icon != nullptr)
            icon->Release();
        return false;
    }
    const uint32_t background = render->RGBToPixel(0x5F, 0x5F, 0x7F);
    // The icon is cleared once, before the loops. The border keeps this colour, while the same 26
    // by 26 area inside is overwritten for each shape.
    ClearBufferToColor(icon, background);
    // Without a renderer the loops still run and add buttons, with plain background as their
    // picture.
    std::unique_ptr<cBlockRenderer> renderer(new (std::nothrow) cBlockRenderer());
    const cKXPoint middle{51, 51};
    if (renderer) {
        renderer->SetOrigin(middle);
        renderer->SetRenderTarget(render);
        renderer->SetScale(52.0f);
        renderer->SetViewAngle(0, 0);
    }
    BlockRecord block;
    const cKXRect iconRect{0, 0, kShapeIconSide, kShapeIconSide};
    // Orientations run across and shapes run down, so c gives the column and r the row.
    for (int32_t c = 0; kShapeOrientations[c] != 0xFFFF; ++c) {
        const uint32_t a = kShapeOrientations[c];
        for (int32_t r = 0; kShapeKinds[r] != 0xFFFF; ++r) {
            const uint32_t b = kShapeKinds[r];
            // The render buffer is shared by all shapes, so the previous outline has to be wiped
            // before the next is drawn.
            ClearBufferToColor(render, background);
            block.SetKind(b & 15);
            block.SetRotation(a & 3);
            if (renderer) {
                renderer->BeginScene();
                renderer->DrawBlockOutline(middle, block, 7);
                renderer->EndScene();
            }
            if (cKXBuffer* small = ScaleImage(0.25f, render, nullptr, nullptr, nullptr)) {
                if (icon->Lock(kKXLockBlit)) {
                    cKXRect whole;
                    small->GetRect(&whole);
                    // The scaled picture is 26 by 26, so it covers 3 to 29 in both directions of
                    // the 32 pixel icon.
                    const cKXRect at{whole.left + 3, whole.top + 3, whole.right + 3, whole.bottom + 3};
                    icon->Blit(small, &whole, &at, nullptr);
                    icon->Unlock(kKXLockBlit);
                }
                small->Release();
            }
            cKXBuffer* strip = nullptr;
            if (BuildItemStrip(icon, iconRect, false, &strip)) {
                // With c = 1 and r = 2 the item is orientation 2, shape 2: it adds 0x0202 to the
                // id base and stands at x 42, y 79. DoMessage takes the two bytes apart again.
                AddItemButton(panel, kShapeItemIDBase | a << 8 | b, 5 + kShapeItemStep * c, 5 + kShapeItemStep * r,
                              strip);
                strip->Release();
            }
        }
    }
    render->Release();
    icon->Release();
    if (renderer)
        renderer->SetRenderTarget(nullptr);
    return true;
}

// Asks the grids in turn for value in the list at the category's index, and stops at the first
// that accepts. The index is relative to a page and several categories share one, so value has to
// tell the pages apart. Without grids the answer is false.
bool cTabPageHandlerA::SelectPicked(uint32_t category, uint32_t value)
{
    const uint8_t index = ListIndexOfCategory(category);
    bool answer = false;
    for (cGridListWindow* grid : mGrids) {
        answer = grid->SelectItemIn(index, value);
        if (answer)
            break;
    }
    return answer;
}

uint32_t cTabPageHandlerA::GetPageGridID(cKXWin* page)
{
    // 0 stands for no grid: a null page, a window not yet created or one that is not a handler
    // dialog.
    if (page == nullptr || !page->IsFlagSet(kKXWinFlagCreated))
        return 0;
    cHandlerDialogInterface* dialog = nullptr;
    if (!KXQuery(page, kIIDHandlerDialog, &dialog))
        return 0;
    const uint32_t kind = static_cast<uint32_t>(dialog->GetUserData());
    dialog->Release();
    return kind;
}

bool cTabPageHandlerA::QueryPageGrid(cKXWin* page, cGridListInterface** out)
{
    // A null page yields id 0, and the test below then stops before it uses page. On success out
    // holds a reference that the caller must release.
    const uint32_t id = GetPageGridID(page);
    return out != nullptr && id != 0 && page->QueryChild(id, kIIDGridListWindow, reinterpret_cast<void**>(out)) &&
           *out != nullptr;
}

namespace {

// Calls fn on the page's grid; false without one.
template <class Fn>
bool WithGrid(cKXWin* page, Fn fn)
{
    cGridListInterface* grid = nullptr;
    if (!cTabPageHandlerA::QueryPageGrid(page, &grid))
        return false;
    // fn borrows the grid for the length of the call; the reference is released right after it and
    // must not be kept.
    const bool answer = fn(grid);
    grid->Release();
    return answer;
}

}  // namespace

bool cTabPageHandlerA::SetGridStyleFlags(cKXWin* page, uint32_t flags)
{
    // Moves two bits down and drops the others: 0x1000 becomes 1, 0x2000 becomes 2, and 0x3000
    // becomes 3.
    const uint32_t bits = ((flags & 0x1000) != 0 ? 1u : 0u) + ((flags & 0x2000) != 0 ? 2u : 0u);
    return WithGrid(page, [bits](cGridListInterface* grid) { return grid->SetStyleFlags(bits); });
}

bool cTabPageHandlerA::SetGridColor(cKXWin* page, uint32_t rgb)
{
    return WithGrid(page, [rgb](cGridListInterface* grid) { return grid->SetColor(rgb); });
}

bool cTabPageHandlerA::SetGridFrameStyle(cKXWin* page, uint32_t style)
{
    // Styles other than 1 and 2 fall back to 0, so 7 sets frame style 0.
    const uint32_t frame = style == 1 || style == 2 ? style : 0;
    return WithGrid(page, [frame](cGridListInterface* grid) { return grid->SetFrameStyle(frame); });
}

bool cTabPageHandlerA::SetGridFrameImage(cKXWin* page, cKXBuffer* image)
{
    return WithGrid(page, [image](cGridListInterface* grid) { return grid->SetFrameImage(image); });
}

bool cTabPageHandlerA::SetGridMargins(cKXWin* page, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // Capturing by reference works because WithGrid runs the lambda before it returns, while the
    // parameters still exist.
    return WithGrid(page,
                    [&](cGridListInterface* grid) { return grid->SetMargins(left, top, right, bottom); });
}
