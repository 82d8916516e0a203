/*
 * Holds several sliding panels in one window and shows one at a time, with a combo box to switch
 * between them once there are two or more. Entries and combo box rows share one index, so both
 * must grow in the same order. Layout turns the margins and the combo box's height into mInner,
 * which places the panels and which Draw frames. A choice in a panel arrives in DoMessage, is
 * passed to all panels and goes on to the owner; a choice in the combo box swaps the shown panel
 * and queues a request to fill it.
 */
#include "app/editor/grid_list_window.h"

#include <algorithm>
#include <utility>

#include "app/editor/editor_ids.h"
#include "app/editor/sliding_panel.h"
#include "foundation/com/com_director.h"
#include "foundation/com/com_library.h"
#include "foundation/runtime/message_server.h"
#include "foundation/com/service_accessors.h"
#include "graphics/buffers/buffer.h"
#include "windows/controls/win_combo_box.h"
#include "windows/core/win_style.h"

namespace {

constexpr uint32_t kNoItem = 0xFFFFFFFFu;
// The style font of the combo box's captions.
constexpr uint32_t kGridListComboFont = 17;

// Clamps before the cast, because converting a float outside the byte range is undefined;
// fractions are cut off. With factor 1.25, 200 gives 250, while 220 gives 275 and is held at 255.
uint8_t ScaleChannel(uint32_t value, float factor)
{
    const float scaled = static_cast<float>(value) * factor;
    if (scaled < 0.0f)
        return 0;
    if (scaled > 255.0f)
        return 255;
    return static_cast<uint8_t>(scaled);
}

}  // namespace

// Scales the three channels apart, so an overflow in one cannot carry into the next. 0x804020 at
// 0.75 gives 0x603018.
uint32_t ScaleRGB(uint32_t rgb, float factor)
{
    return static_cast<uint32_t>(ScaleChannel(rgb >> 16 & 0xFF, factor)) << 16 |
           static_cast<uint32_t>(ScaleChannel(rgb >> 8 & 0xFF, factor)) << 8 | ScaleChannel(rgb & 0xFF, factor);
}

cGridListWindow::cGridListWindow() = default;

cGridListWindow::~cGridListWindow()
{
    mEntries.clear();
    if (mCombo != nullptr)
        std::exchange(mCombo, nullptr)->Release();
    if (mFrameImage != nullptr)
        std::exchange(mFrameImage, nullptr)->Release();
}

bool cGridListWindow::QueryInterface(KXIID iid, void** out)
{
    if (out == nullptr)
        return false;
    if (iid == kIIDGridListWindow) {
        *out = static_cast<cGridListInterface*>(this);
        AddRef();
        return true;
    }
    return cKXWin::QueryInterface(iid, out);
}

// --- The interface face ---------------------------------------------------------

bool cGridListWindow::SetStyleFlags(uint32_t flags)
{
    // Draw reads the bits: 1 fills the background, 2 draws the frame image.
    mStyleFlags = flags;
    return true;
}

bool cGridListWindow::SetColor(uint32_t rgb)
{
    mColor = rgb;
    SetBackColor(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
    const uint32_t shade = ScaleRGB(mColor, 0.75f);
    const uint32_t highlight = ScaleRGB(mColor, 1.25f);
    mShade = RGBToNative(static_cast<uint8_t>(shade >> 16), static_cast<uint8_t>(shade >> 8),
                         static_cast<uint8_t>(shade));
    mHighlight = RGBToNative(static_cast<uint8_t>(highlight >> 16), static_cast<uint8_t>(highlight >> 8),
                             static_cast<uint8_t>(highlight));
    if (mCombo != nullptr) {
        if (cKXWinTextFieldInterface* field = mCombo->GetTextField()) {
            field->SetBorderColorN(0, mShade);
            field->SetBorderColorN(1, mHighlight);
        }
    }
    return true;
}

bool cGridListWindow::SetFrameStyle(uint32_t style)
{
    mFrameStyle = style;
    return true;
}

bool cGridListWindow::SetFrameImage(cKXBuffer* image)
{
    KXAssignCounted(mFrameImage, image);
    return true;
}

bool cGridListWindow::SetMargins(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    mMargins[0] = left;
    mMargins[1] = top;
    mMargins[2] = right;
    mMargins[3] = bottom;
    Layout(GetWidth(), GetHeight());
    return true;
}

bool cGridListWindow::SetSpacing(int32_t spacing)
{
    mSpacing = spacing;
    Layout(GetWidth(), GetHeight());
    return true;
}

// --- Set-up and layout ----------------------------------------------------------

bool cGridListWindow::Init()
{
    if (IsCreated())
        return true;
    cKXWin::Init();
    SetFlag(kKXWinFlagBuffered, true);
    SetFlag(kKXWinFlagColorKey, false);
    SetFlag(kKXWinFlagEraseBackground, false);
    SetFlag(kKXWinFlagShaped, false);
    // The combo box has to come first: Layout needs its visibility and height, and SetColor hands
    // its text field the border colours.
    CreateComboBox();
    Layout(GetWidth(), GetHeight());
    SetColor(mColor);
    return true;
}

// Entries added before Init get their rows here, later ones in AddEntry. On failure mCombo stays
// null, which the other methods take as a list without a combo box.
void cGridListWindow::CreateComboBox()
{
    cKXCOMLibrary* library = KXGetCOMLibrary();
    void* out = nullptr;
    if (library == nullptr || !library->GetClassObject(kKXCLSIDWinComboBox, kKXIIDWinComboBox, &out) ||
        out == nullptr)
        return;
    auto* combo = static_cast<cKXWinComboBoxInterface*>(out);
    cKXWin* window = combo->GetWindow();
    window->SetID(kGridListComboID);
    window->SetBackColorNative(window->RGBToNative(255, 255, 255));
    window->Hide();
    combo->SetEditable(false);
    cKXWinStyle* style = KXGetWinStyle();
    combo->SetFont(style != nullptr ? style->GetFont(kGridListComboFont) : nullptr);
    combo->SetHighlightColor(window->RGBToNative(0, 0, 255));
    for (const cEntry& entry : mEntries)
        combo->InsertString(entry.caption, -2);
    if (!mEntries.empty())
        combo->SetSelection(0, true);
    // One panel leaves nothing to switch between, so the box stays hidden and Layout gives its
    // space to the panel.
    if (mEntries.size() >= 2)
        window->Show();
    // The member takes its own reference only once the window is a child; the release below drops
    // the one from GetClassObject in either case.
    if (AddChild(window)) {
        mCombo = combo;
        mCombo->AddRef();
    }
    combo->Release();
}

void cGridListWindow::Layout(int32_t width, int32_t height)
{
    int32_t top = mMargins[1];
    if (mCombo != nullptr && mCombo->GetWindow()->IsVisible()) {
        int32_t minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
        mCombo->GetSizeLimits(&minWidth, &minHeight, &maxWidth, &maxHeight);
        cKXWin* window = mCombo->GetWindow();
        window->SetArea(mMargins[0], mMargins[1], width - mMargins[2] - 1, mMargins[1] + minHeight);
        top = window->GetBottom() + mSpacing;
    }
    // Leaves one pixel on each side for the frame that Draw paints. A window of 200 by 300 with
    // margins of 4 and no visible combo box gives {5, 5, 195, 295}. With a box ending at 24 and a
    // spacing of 3, the top becomes 28.
    mInner = {mMargins[0] + 1, top + 1, width - mMargins[2] - 1, height - mMargins[3] - 1};
    for (cEntry& entry : mEntries)
        entry.window->SetAreaRect(mInner);
}

bool cGridListWindow::SetArea(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    const int32_t oldWidth = GetWidth();
    const int32_t oldHeight = GetHeight();
    // Keeps room for margins and spacing: with margins of 4 and a spacing of 3, a request of 5 by
    // 5 becomes 8 by 11.
    const int32_t width = std::max(right - left, mMargins[0] + mMargins[2]);
    const int32_t height = std::max(bottom - top, mMargins[1] + mMargins[3] + mSpacing);
    cKXWin::SetArea(left, top, left + width, top + height);
    if (width != oldWidth || height != oldHeight)
        Layout(width, height);
    return true;
}

// --- Entries --------------------------------------------------------------------

bool cGridListWindow::AddEntry(cSlidingPanel* panel, const cWQStringInterface& caption)
{
    if (panel == nullptr)
        return false;
    // DoMessage casts the stored windows back to cSlidingPanel, so GetWindow must answer the panel
    // object itself.
    cKXWin* window = panel->GetWindow();
    if (!AddChild(window))
        return false;
    cEntry entry;
    entry.panel = panel;
    entry.window.Assign(window);
    entry.caption.AssignString(caption);
    mEntries.push_back(std::move(entry));
    window->SetFlag(kKXWinFlagVisible, mEntries.size() == 1);
    if (mCombo != nullptr) {
        mCombo->InsertString(caption, -2);
        if (mEntries.size() > 1)
            mCombo->GetWindow()->Show();
    }
    Layout(GetWidth(), GetHeight());
    return true;
}

// The pointer leads into mEntries and holds only until an entry is added or the list is cleared.
cGridListWindow::cEntry* cGridListWindow::FindEntry(uint32_t windowId)
{
    for (cEntry& entry : mEntries) {
        if (entry.window && entry.window->GetID() == windowId)
            return &entry;
    }
    return nullptr;
}

bool cGridListWindow::HasEntry(uint32_t windowId)
{
    return FindEntry(windowId) != nullptr;
}

bool cGridListWindow::GetEntryFlag(uint32_t windowId)
{
    const cEntry* entry = FindEntry(windowId);
    return entry != nullptr && entry->flag != 0;
}

void cGridListWindow::SetEntryFlag(uint32_t windowId, uint8_t flag)
{
    if (cEntry* entry = FindEntry(windowId))
        entry->flag = flag;
}

bool cGridListWindow::GetEntryPanel(uint32_t windowId, cSlidingPanel** out)
{
    if (out == nullptr)
        return false;
    cEntry* entry = FindEntry(windowId);
    *out = entry != nullptr ? entry->panel : nullptr;
    if (*out == nullptr)
        return false;
    (*out)->AddRef();
    return true;
}

// The panel is found by the id, trying the entries in order; index only sets the combo box's row.
// A panel that already has the id selected is passed over, so if no other takes it the answer is
// false and the shown panel stays.
bool cGridListWindow::SelectItemIn(uint8_t index, uint32_t id)
{
    cSlidingPanel* found = nullptr;
    for (cEntry& entry : mEntries) {
        if (entry.panel->GetSelectedItem() == id)
            continue;
        if (entry.panel->SelectAndShowItem(id)) {
            found = entry.panel;
            break;
        }
    }
    if (found == nullptr)
        return false;
    // The panel may go away in the notifications below: hold it.
    cKXCounted<cKXWin> hold(found);
    // This clears the found panel's selection too, which is why the id is selected once more at
    // the end.
    for (cEntry& entry : mEntries) {
        entry.panel->SelectItem(kNoItem);
        entry.window->Hide();
    }
    if (mCombo != nullptr)
        mCombo->SetSelection(index, true);
    found->Show();
    found->SelectAndShowItem(id);
    return true;
}

// The window id tells the handler which panel to fill. Without a message server the request is
// dropped.
void cGridListWindow::QueuePageFill(uint32_t windowId)
{
    if (cKXMessageServerInterface* server = KXGetMessageServer())
        server->QueueMessage({kMsgPageListFill, windowId, 0, 0}, false);
}

void cGridListWindow::OnComboSelect()
{
    // Hiding comes before the checks, so a missing or out-of-range selection leaves no panel
    // showing.
    for (cEntry& entry : mEntries)
        entry.window->Hide();
    if (mCombo == nullptr)
        return;
    const int32_t index = mCombo->GetSelection();
    if (index < 0 || static_cast<size_t>(index) >= mEntries.size() || !mEntries[index].window)
        return;
    cKXWin* window = mEntries[index].window.Get();
    window->Show();
    QueuePageFill(window->GetID());
}

// --- Messages and drawing -------------------------------------------------------

bool cGridListWindow::DoMessage(const cKXMessage& message)
{
    if (message.type == kKXWinMsgNotify) {
        switch (message.param1) {
        case kKXWinNotifyListSelect: {
            const uint32_t id = static_cast<uint32_t>(message.param2);
            // Walk a held copy: a parent that hears a panel's selection
            // notice may change the entries.
            std::vector<cKXCounted<cKXWin>> panels;
            for (cEntry& entry : mEntries)
                panels.push_back(entry.window);
            // Two passes, so that every panel is told to drop its old selection before the new id
            // is offered to any of them.
            for (const auto& panel : panels)
                static_cast<cSlidingPanel*>(panel.Get())->SelectItem(kNoItem);
            for (const auto& panel : panels)
                static_cast<cSlidingPanel*>(panel.Get())->SelectItem(id);
            // The owner hears of the choice twice, the second time with this grid's id. Item 7 in
            // a grid with id 256 sends {kMsgGridItemChosen, 256, 7, 0}.
            ForwardMessage(GetOwner(), {kKXWinMsgNotify, kKXWinNotifyListSelect, id, 0});
            ForwardMessage(GetOwner(), {kMsgGridItemChosen, GetID(), id, 0});
            return true;
        }
        case kKXWinNotifyComboSelect:
            if (message.param2 == kGridListComboID)
                OnComboSelect();
            return true;
        default:
            return false;
        }
    }
    // Keys go to the parent instead of the base class; without a parent they count as unhandled.
    if (message.type == kKXWinMsgKeyDown || message.type == kKXWinMsgKeyUp) {
        cKXWin* parent = GetParent();
        return parent != nullptr && parent->DoMessage(message);
    }
    return cKXWin::DoMessage(message);
}

bool cGridListWindow::Draw()
{
    cKXBuffer* buffer = GetDrawBuffer();
    if (buffer == nullptr)
        return true;
    const cKXRect& draw = GetDrawRectRef();
    if ((mStyleFlags & 1) != 0 && buffer->Lock(kKXLockColorFill)) {
        buffer->FillRect(GetBackColorNative(), &draw, nullptr);
        buffer->Unlock(kKXLockColorFill);
    }
    if ((mStyleFlags & 2) != 0 && mFrameImage != nullptr && buffer->Lock(kKXLockBlit)) {
        const int32_t w = static_cast<int32_t>(mFrameImage->GetWidth());
        const int32_t h = static_cast<int32_t>(mFrameImage->GetHeight());
        if (mFrameStyle == 0) {
            // The whole picture repeated over the window from its corner.
            const cKXRect whole{0, 0, w, h};
            buffer->TileBlit(mFrameImage, &whole, &draw, 0, 0, nullptr);
        } else if (mFrameStyle == 1 || mFrameStyle == 2) {
            // A cell is a third of the image each way: 48 by 48 gives 16 by 16. Remainders are cut
            // off, so 50 gives 16 as well.
            const cKXRect cell{0, 0, w / 3, h / 3};
            buffer->FrameBlit(mFrameImage, &cell, &draw, mFrameStyle == 1 ? 1 : 0);
        }
        buffer->Unlock(kKXLockBlit);
    }
    if (buffer->Lock(kKXLockLines)) {
        // A sunken frame just outside the panel area.
        const int32_t x1 = draw.left + mInner.left - 1;
        const int32_t y1 = draw.top + mInner.top - 1;
        const int32_t x2 = draw.left + mInner.right;
        const int32_t y2 = draw.top + mInner.bottom;
        // Dark left and top edges with light right and bottom ones make the area look sunken. For
        // mInner {5, 5, 195, 295} and a draw rectangle starting at 0, 0, the corners are 4, 4 and
        // 195, 295.
        buffer->DrawLine(x1, y1, x1, y2, mShade, 1);
        buffer->DrawLine(x1, y1, x2, y1, mShade, 1);
        buffer->DrawLine(x2, y1, x2, y2, mHighlight, 1);
        buffer->DrawLine(x1, y2, x2, y2, mHighlight, 1);
        buffer->Unlock(kKXLockLines);
    }
    return true;
}

bool cGridListWindow::Shutdown()
{
    // Nulling the members keeps the destructor, which makes the same releases for a window never
    // shut down, from releasing twice. The entries stay until the destructor.
    if (mCombo != nullptr)
        std::exchange(mCombo, nullptr)->Release();
    if (mFrameImage != nullptr)
        std::exchange(mFrameImage, nullptr)->Release();
    return cKXWin::Shutdown();
}
