/*
 * Runs a combo box built from a text field child, a button drawn by the box itself and a list that
 * exists only while it is dropped down. The strings live in mItems and the choice in mSelection;
 * SetSelection ties them to the field and, when asked, to the owner. Setters store a value and
 * pass it on if the field exists, and CreateTextField replays the stored values, so settings may
 * come before or after Init. DropDown fills a modal list box from the same state and feeds its
 * result back through SetSelection. Init needs a font, from the caller or from the style.
 */
#include "windows/controls/win_combo_box.h"

#include <algorithm>
#include <climits>

#include "foundation/com/com_director.h"
#include "foundation/com/com_library.h"
#include "foundation/com/service_accessors.h"
#include "graphics/buffers/buffer.h"
#include "graphics/text/font.h"
#include "windows/controls/native_color.h"
#include "windows/core/win_mgr.h"
#include "windows/core/win_style.h"

namespace {

constexpr uint32_t kKeyUp = 0x26;
constexpr uint32_t kKeyDown = 0x28;

// Replaces one counted pointer by another; passing null just lets go of the old object and leaves
// the field null.
template <class T>
void Hold(T*& field, T* object)
{
    // The new object gains its reference before the old one loses its own. If both are the same
    // object with a count of 1, it goes to 2 and back to 1; the other order would destroy it
    // midway.
    if (object != nullptr)
        object->AddRef();
    if (field != nullptr)
        field->Release();
    field = object;
}

// A colour 56 lighter (or darker) in each channel, limited to 0..255.
uint16_t Shade(uint16_t pixel, int delta)
{
    uint8_t r = 0, g = 0, b = 0;
    KXUnpackRGB(KXNativeToPackedRGB(pixel), &r, &g, &b);
    // The sum is made in int and limited before narrowing, so it can't wrap: 230 + 56 becomes 255,
    // and 30 - 56 becomes 0.
    auto add = [delta](uint8_t c) { return static_cast<uint8_t>(std::clamp(c + delta, 0, 255)); };
    return KXPackedRGBToNative(KXPackRGB(add(r), add(g), add(b)));
}

// A filled box framed one pixel wide, lit from the top left when raised.
void Draw3DBox(cKXBuffer* buffer, const cKXRect& box, uint16_t face, bool raised)
{
    // An empty or inverted rectangle draws nothing.
    if (box.right <= box.left || box.bottom <= box.top)
        return;
    const uint16_t light = Shade(face, 56), dark = Shade(face, -56);
    // Swapping the two edge colours is all that turns a raised box into a sunken one.
    const uint16_t topLeft = raised ? light : dark, bottomRight = raised ? dark : light;
    // Filling and line drawing each take their own lock. A failed lock skips only its own part,
    // and Unlock runs only after a successful Lock with the same flag.
    if (buffer->Lock(kKXLockColorFill)) {
        buffer->FillRect(face, &box, nullptr);
        buffer->Unlock(kKXLockColorFill);
    }
    if (buffer->Lock(kKXLockLines)) {
        // The right and bottom edges are exclusive, so a box from 0 to 16 has its last pixel at
        // 15.
        const int32_t r = box.right - 1, b = box.bottom - 1;
        buffer->DrawLine(box.left, box.top, r, box.top, topLeft, 1);
        buffer->DrawLine(box.left, box.top, box.left, b, topLeft, 1);
        buffer->DrawLine(box.left, b, r, b, bottomRight, 1);
        buffer->DrawLine(r, box.top, r, b, bottomRight, 1);
        buffer->Unlock(kKXLockLines);
    }
}

}  // namespace

cKXWinComboBox::cKXWinComboBox(bool editable) : mEditable(editable)
{
    // No text field exists yet, so this sets only the window's own colour; CreateTextField copies
    // it to the field later.
    if (cKXWinStyle* style = KXGetWinStyle())
        SetBackColorNative(style->GetColorNative(kKXStyleColorWindow));
}

cKXWinComboBox::~cKXWinComboBox()
{
    // Hold leaves the image and font pointers null, so an earlier Shutdown does not lead to a
    // second Release of either here.
    Shutdown();
}

bool cKXWinComboBox::QueryInterface(KXIID iid, void** out)
{
    if (iid == kKXIIDWinComboBox) {
        if (out == nullptr)
            return false;
        *out = static_cast<cKXWinComboBoxInterface*>(this);
        // The caller receives one reference and must release it.
        cKXWin::AddRef();
        return true;
    }
    return cKXWin::QueryInterface(iid, out);
}

bool cKXWinComboBox::Init()
{
    if (IsCreated())
        return true;
    // Only values still unset are taken from the style, so anything the caller chose before Init
    // wins.
    if (cKXWinStyle* style = KXGetWinStyle()) {
        if (mButtonImage == nullptr)
            SetButtonImage(style->GetItem(kKXStyleItemComboButton), nullptr);
        if (mButtonColor == kKXColorUnset)
            SetButtonColor(style->GetColorNative(kKXStyleColorFace));
        if (mFont == nullptr)
            SetFont(style->GetFont(kKXStyleFontDefault));
        if (mTextColors[1] == kKXColorUnset)
            SetColor(1, style->GetColorNative(kKXStyleColorDisabledText));
        if (mTextColors[2] == kKXColorUnset)
            SetColor(2, style->GetColorNative(kKXStyleColorSelectedText));
        if (mHighlightColor == kKXColorUnset)
            SetHighlightColor(style->GetColorNative(kKXStyleColorHighlight));
    }
    // Stops before any child is made, so a caller can set a font and call Init again.
    if (mFont == nullptr)
        return false;
    // The field has to come first: the three calls below push the enabled state, the chosen text
    // and the size into it, and would skip it if it were absent.
    CreateTextField();
    SetFlag(kKXWinFlagEnabled, IsEnabled());
    // Shows a choice made before the field existed, without telling the owner. An index outside
    // the list is refused, and that result is ignored.
    SetSelection(mSelection, false);
    Layout(GetWidth(), GetHeight());
    return cKXWin::Init();
}

bool cKXWinComboBox::Shutdown()
{
    Hide();
    // The template argument is spelled out because T can't be deduced from nullptr.
    Hold<cKXBuffer>(mButtonImage, nullptr);
    Hold<cKXFont>(mFont, nullptr);
    return cKXWin::Shutdown();
}

// --- The text field --------------------------------------------------------------------

cKXWinTextFieldInterface* cKXWinComboBox::GetTextFieldWindow()
{
    // Looks the child up by its id on each call, so no stored pointer can go stale. The result is
    // borrowed: callers must not release it, and it is null until the field has been added.
    cKXWinTextFieldInterface* field = nullptr;
    if (!QueryChild(kKXIDComboTextField, kKXIIDWinTextField, reinterpret_cast<void**>(&field)) || field == nullptr)
        return nullptr;
    field->Release();  // the child list keeps it
    return field;
}

cKXWinTextFieldInterface* cKXWinComboBox::GetTextField()
{
    // Creates the field on demand. Asking again afterwards gives null if the child could not be
    // added.
    if (GetTextFieldWindow() == nullptr)
        CreateTextField();
    return GetTextFieldWindow();
}

bool cKXWinComboBox::CreateTextField()
{
    if (GetTextFieldWindow() != nullptr)
        return true;
    // The library's class is tried first, then the built-in one. AddRef on the fallback gives both
    // routes one local reference, which the single Release at the end balances.
    cKXWinTextFieldInterface* field = nullptr;
    cKXCOMLibrary* library = KXGetCOMLibrary();
    if (library == nullptr ||
        !library->GetClassObject(kKXCLSIDWinTextField, kKXIIDWinTextField, reinterpret_cast<void**>(&field)) ||
        field == nullptr) {
        cKXWinTextField* own = new cKXWinTextField(true);
        field = own;
        field->AddRef();
    }
    cKXWin* window = field->GetWindow();
    window->SetID(kKXIDComboTextField);
    window->MoveTo(0, 0);
    window->SetBackColorNative(GetBackColorNative());
    field->SetFont(mFont);
    field->SetEditable(mEditable);
    field->SetMargins(mMarginX, mMarginY, mMarginX, mMarginY);
    if (cKXWinStyle* style = KXGetWinStyle()) {
        field->SetBorderStyle(2);
        field->SetBorderColorN(0, style->GetColorNative(kKXStyleColorDarkEdge));
        field->SetBorderColorN(1, style->GetColorNative(kKXStyleColorLightEdge));
    } else {
        field->SetBorderStyle(1);
        field->SetBorderColor(0);
    }
    // Unset colours are skipped so that the field keeps its own defaults for them.
    for (int32_t i = 0; i < 3; ++i) {
        if (mTextColors[i] != kKXColorUnset)
            field->SetColor(static_cast<uint32_t>(i), mTextColors[i]);
    }
    if (mHighlightColor != kKXColorUnset)
        field->SetHighlightColor(mHighlightColor);
    field->SetHighlightOpacity(mHighlightOpacity);
    // The local reference is dropped only after AddChild, since the child list must take its own
    // hold before this one goes.
    const bool added = AddChild(window);
    field->Release();
    return added;
}

// --- Items and selection -----------------------------------------------------------------

bool cKXWinComboBox::GetItemPtr(int32_t index, cWQString** out)
{
    // The pointer handed out aims into mItems, so use it before the next insertion, removal or
    // Clear. On failure it is left unset.
    if (index < 0 || index >= static_cast<int32_t>(mItems.size()) || out == nullptr)
        return false;
    *out = &mItems[static_cast<size_t>(index)];
    return true;
}

bool cKXWinComboBox::InsertString(const cWQStringInterface& text, int32_t index)
{
    const int32_t count = static_cast<int32_t>(mItems.size());
    if (index < 0 && index != -2)
        return false;
    // Index -2 means append, and an index past the end appends too. With three items, 7 gives
    // position 3, 1 inserts before the second item, and -1 has already been refused.
    const size_t at = (index == -2 || index >= count) ? mItems.size() : static_cast<size_t>(index);
    mItems.insert(mItems.begin() + static_cast<std::ptrdiff_t>(at), cWQString(text));
    return true;
}

bool cKXWinComboBox::RemoveItemAt(int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(mItems.size()))
        return false;
    mItems.erase(mItems.begin() + index);
    return true;
}

bool cKXWinComboBox::RemoveString(const cWQStringInterface& text)
{
    int32_t index = -1;
    // The search fills index before the removal reads it, and a miss skips the removal. With
    // duplicates only the first match goes.
    return FindString(&index, text) && RemoveItemAt(index);
}

bool cKXWinComboBox::Clear()
{
    mItems.clear();
    // GetItemPtr refuses -1, so this stands for no selection.
    mSelection = -1;
    return true;
}

bool cKXWinComboBox::FindString(int32_t* outIndex, const cWQStringInterface& text)
{
    // Searches from the front, so duplicates give the lowest index. A null outIndex turns the call
    // into a plain test for presence.
    for (size_t i = 0; i < mItems.size(); ++i) {
        if (text.IsEqual(mItems[i])) {
            if (outIndex != nullptr)
                *outIndex = static_cast<int32_t>(i);
            return true;
        }
    }
    return false;
}

bool cKXWinComboBox::GetItemText(int32_t index, cWQStringInterface& out)
{
    cWQString* item = nullptr;
    if (!GetItemPtr(index, &item))
        return false;
    out.AssignString(*item);
    return true;
}

bool cKXWinComboBox::GetSelectionText(int32_t* outIndex, cWQStringInterface* outText)
{
    // Succeeds even with nothing selected; outText is then left as it was, so callers should check
    // the index. The text comes from the list item, not from what the field shows.
    if (outIndex != nullptr)
        *outIndex = mSelection;
    cWQString* item = nullptr;
    if (outText != nullptr && GetItemPtr(mSelection, &item))
        outText->AssignString(*item);
    return true;
}

bool cKXWinComboBox::SetSelection(int32_t index, bool notify)
{
    cWQString* item = nullptr;
    // A bad index changes nothing and notifies nobody. The arrow keys and DropDown rely on this
    // instead of checking the range themselves.
    if (!GetItemPtr(index, &item))
        return false;
    mSelection = index;
    if (cKXWinTextFieldInterface* field = GetTextFieldWindow()) {
        // Trims a copy, so the item in the list keeps its spaces.
        cWQString shown(*item);
        shown.Trim();
        field->SetText(&shown);
    }
    Invalidate();
    // Comes last so that a handler in the owner already finds the new index and text. Choosing the
    // current item again notifies as well.
    if (notify)
        NotifySelect();
    return true;
}

bool cKXWinComboBox::NotifySelect()
{
    // The id lets an owner with several boxes tell which one changed.
    SendWindowMessage(GetOwner(), kKXWinMsgNotify, kKXWinNotifyComboSelect, GetID(), 0);
    return true;
}

// --- Settings --------------------------------------------------------------------------

bool cKXWinComboBox::SetFont(cKXFont* font)
{
    Hold(mFont, font);
    if (cKXWinTextFieldInterface* field = GetTextFieldWindow())
        field->SetFont(font);
    return true;
}

bool cKXWinComboBox::SetColor(int32_t index, uint32_t colour)
{
    if (index < 0 || index > 2)
        return false;
    if (mTextColors[index] != colour) {
        mTextColors[index] = colour;
        Invalidate();
        if (cKXWinTextFieldInterface* field = GetTextFieldWindow())
            field->SetColor(static_cast<uint32_t>(index), colour);
    }
    return true;
}

uint32_t cKXWinComboBox::GetColor(int32_t index)
{
    // Another index answers the unset colour rather than reading past the table.
    return index >= 0 && index <= 2 ? mTextColors[index] : kKXColorUnset;
}

bool cKXWinComboBox::SetHighlightColor(uint32_t colour)
{
    mHighlightColor = colour;
    if (cKXWinTextFieldInterface* field = GetTextFieldWindow())
        field->SetHighlightColor(colour);
    return true;
}

bool cKXWinComboBox::SetHighlightOpacity(float opacity)
{
    // Limits the value to 0..1: 1.7 becomes 1 and -0.2 becomes 0. The comparison is false for NaN,
    // so that becomes 0 too.
    mHighlightOpacity = opacity >= 0.0f ? std::min(opacity, 1.0f) : 0.0f;
    if (cKXWinTextFieldInterface* field = GetTextFieldWindow())
        field->SetHighlightOpacity(mHighlightOpacity);
    return true;
}

bool cKXWinComboBox::SetEditable(bool on)
{
    if (cKXWinTextFieldInterface* field = GetTextFieldWindow())
        field->SetEditable(on);
    mEditable = on;
    return true;
}

bool cKXWinComboBox::SetListBorderColor(uint32_t colour)
{
    // Read when the list is next opened, where it colours both border edges.
    mListBorderColor = colour;
    return true;
}

bool cKXWinComboBox::GetListBorderColor(uint32_t* out)
{
    if (out != nullptr)
        *out = mListBorderColor;
    return true;
}

bool cKXWinComboBox::SetButtonImage(cKXBuffer* image, const cKXRect* rect)
{
    Hold(mButtonImage, image);
    // Without an image the button is a drawn box 16 wide and as high as the control.
    if (image == nullptr) {
        mSourceX = mSourceY = 0;
        mButtonWidth = 16;
        mButtonHeight = GetHeight();
    } else if (rect == nullptr) {
        mSourceX = mSourceY = 0;
        // The image holds four frames side by side, so one 64 wide gives 16 for each.
        mButtonWidth = static_cast<int32_t>(image->GetWidth() / 4);
        mButtonHeight = static_cast<int32_t>(image->GetHeight());
    } else {
        // The frames may be a strip inside a larger image. With left 10 and right 74 each is 16
        // wide, and frames 0, 1 and 2 start at 10, 26 and 42.
        mSourceX = rect->left;
        mSourceY = rect->top;
        mButtonWidth = (rect->right - rect->left) / 4;
        mButtonHeight = rect->bottom - rect->top;
    }
    // Frame 0 is for a disabled box and frame 1 for an enabled one; DropDown uses frame 2.
    mFrameX = mSourceX + (IsEnabled() ? mButtonWidth : 0);
    SetSize(std::max(GetWidth(), mButtonWidth), std::max(GetHeight(), mButtonHeight));
    return true;
}

bool cKXWinComboBox::SetButtonColor(uint32_t colour)
{
    mButtonColor = colour;
    Invalidate();
    return true;
}

bool cKXWinComboBox::GetButtonColor(uint32_t* out)
{
    if (out != nullptr)
        *out = mButtonColor;
    return true;
}

bool cKXWinComboBox::SetButtonGap(int8_t gap)
{
    mButtonGap = gap;
    return Layout(GetWidth(), GetHeight());
}

bool cKXWinComboBox::GetButtonGap(int8_t* out)
{
    if (out != nullptr)
        *out = mButtonGap;
    return true;
}

bool cKXWinComboBox::SetTextMargins(int8_t horizontal, int8_t vertical)
{
    mMarginX = horizontal;
    mMarginY = vertical;
    if (cKXWinTextFieldInterface* field = GetTextFieldWindow()) {
        field->SetMargins(horizontal, vertical, horizontal, vertical);
        SetSize(GetWidth(), GetHeight());
    }
    return true;
}

bool cKXWinComboBox::GetTextMargins(int8_t* horizontal, int8_t* vertical)
{
    if (horizontal != nullptr)
        *horizontal = mMarginX;
    if (vertical != nullptr)
        *vertical = mMarginY;
    return true;
}

void cKXWinComboBox::SetBackColorNative(uint16_t pixel)
{
    // The box and its field are kept in one colour, and the drop-down list later takes it from the
    // box.
    cKXWin::SetBackColorNative(pixel);
    if (cKXWinTextFieldInterface* field = GetTextFieldWindow())
        field->GetWindow()->SetBackColorNative(pixel);
}

// --- Geometry ----------------------------------------------------------------------------

bool cKXWinComboBox::GetSizeLimits(int32_t* minWidth, int32_t* minHeight, int32_t* maxWidth, int32_t* maxHeight)
{
    // Widths add up while heights take the larger. A 16 by 20 button, a gap of 2 and a field
    // preferring 60 by 18 give 78 by 20. Null outputs are skipped.
    int32_t w = 16, h = 8;
    if (mButtonImage != nullptr) {
        w = mButtonWidth;
        h = mButtonHeight;
    }
    if (cKXWinTextFieldInterface* field = GetTextFieldWindow()) {
        int32_t fw = 0, fh = 0, fmw = 0, fmh = 0;
        field->GetPreferredSize(&fw, &fh, &fmw, &fmh);
        w += mButtonGap + fw;
        h = std::max(h, fh);
    }
    if (minWidth != nullptr)
        *minWidth = w;
    if (minHeight != nullptr)
        *minHeight = h;
    if (maxWidth != nullptr)
        *maxWidth = INT32_MAX;
    if (maxHeight != nullptr)
        *maxHeight = INT32_MAX;
    return true;
}

bool cKXWinComboBox::Layout(int32_t width, int32_t height)
{
    // A drawn button follows the box height, while an image keeps its own and is centred below.
    if (mButtonImage == nullptr)
        mButtonHeight = height;
    // The button sits at the right edge and the field takes what is left. For a width of 120,
    // height 24, a 16 by 20 image frame and a gap of 2, the button lands at 104, 2 and the field
    // is 102 wide.
    mButtonX = width - mButtonWidth;
    mButtonY = (height - mButtonHeight) / 2;
    if (cKXWinTextFieldInterface* field = GetTextFieldWindow())
        field->GetWindow()->SetSize(mButtonX - mButtonGap, height);
    Invalidate();
    return true;
}

bool cKXWinComboBox::SetArea(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    int32_t minWidth = 0, minHeight = 0;
    GetSizeLimits(&minWidth, &minHeight, nullptr, nullptr);
    const int32_t w = std::max(right - left, minWidth), h = std::max(bottom - top, minHeight);
    // A plain move keeps the size and skips Layout. The new size is passed in because GetWidth and
    // GetHeight still answer the old one until the base call.
    if (w != GetWidth() || h != GetHeight()) {
        Layout(w, h);
        right = left + w;
        bottom = top + h;
    }
    return cKXWin::SetArea(left, top, right, bottom);
}

uint32_t cKXWinComboBox::SetFlag(uint32_t mask, bool on)
{
    // While the list is open, a mask that includes the enabled flag is refused as a whole, its
    // other bits included.
    if ((mask & kKXWinFlagEnabled) != 0 && mDroppedDown)
        return 0;
    const uint32_t answer = cKXWin::SetFlag(mask, on);
    if (mask == kKXWinFlagEnabled) {
        if (cKXWinTextFieldInterface* field = GetTextFieldWindow())
            field->GetWindow()->SetFlag(mask, on);
        mFrameX = on ? mSourceX + mButtonWidth : mSourceX;
        Invalidate();
    }
    return answer;
}

// --- The drop-down -------------------------------------------------------------------------

bool cKXWinComboBox::DropDown()
{
    if (mDroppedDown)
        return false;
    cKXWinMgr* manager = GetWindowManager();
    if (manager == nullptr)
        return false;
    cKXWinListBox* list = new cKXWinListBox(true);
    list->AddRef();
    // Set before the modal loop starts, so that a second DropDown or a change of the enabled flag
    // arriving during the loop is turned away.
    mDroppedDown = true;
    mFrameX = mSourceX + 2 * mButtonWidth;
    Invalidate();

    list->SetID(kKXIDComboList);
    list->SetFlag(kKXWinFlagBuffered, true);
    const cKXRect* screen = GetScreenAreaRect();
    // The list opens right below the box and as wide. A box on screen from 100, 50 to 220, 74
    // gives a starting area from 100, 74 to 220, 98.
    list->SetArea(screen->left, screen->bottom, screen->right, screen->bottom + GetHeight());
    list->SetBackColorNative(GetBackColorNative());
    list->SetFont(mFont);
    for (int32_t i = 0; i < 3; ++i) {
        if (mTextColors[i] != kKXColorUnset)
            list->SetColor(i, mTextColors[i]);
    }
    list->SetFlatBorder(true);
    list->SetBorderColors(mListBorderColor, mListBorderColor);
    list->SetHighlightColor(mHighlightColor);
    list->SetHighlightOpacity(mHighlightOpacity);
    list->SetScrollBarGap(0, 0);
    list->SetTextMargins(mMarginX, mMarginY);
    // The items go in by their order in mItems, so that the row the loop returns can serve as an
    // index there.
    for (const cWQString& item : mItems)
        list->InsertItem(item, -2);
    list->SetSelection(mSelection, false);

    // A handler inside the loop may destroy this box or its dialog: the box
    // stays alive until it has taken the choice and closed the list.
    const cKXCounted<cKXWin> self(this);
    const int32_t result = manager->RunModal(list);
    // -1 and the loop's own failure results change nothing.
    SetSelection(result, true);

    list->Shutdown();
    list->Release();
    // self lets go only when the method returns, so these last writes still reach a live object.
    mDroppedDown = false;
    mFrameX = mSourceX + mButtonWidth;
    Invalidate();
    return true;
}

// --- Input -----------------------------------------------------------------------------

bool cKXWinComboBox::OnKeyDown(uint32_t key, uint32_t modifiers)
{
    if (key == kKeyUp) {
        // At the first item this asks for -1, which SetSelection refuses. The key still counts as
        // handled and does not reach the owner.
        SetSelection(mSelection - 1, true);
        return true;
    }
    if (key == kKeyDown) {
        // Alt with Down opens the list. Down alone moves on by one, so from -1 it picks item 0,
        // and at the last item it changes nothing.
        if ((modifiers & kKXWinModAlt) != 0)
            DropDown();
        else
            SetSelection(mSelection + 1, true);
        return true;
    }
    return SendWindowMessage(GetOwner(), kKXWinMsgKeyDown, key, modifiers, 0);
}

bool cKXWinComboBox::OnKeyUp(uint32_t key, uint32_t modifiers)
{
    // Key releases go to the owner without exception, including those of arrow keys whose press
    // was handled here.
    return SendWindowMessage(GetOwner(), kKXWinMsgKeyUp, key, modifiers, 0);
}

bool cKXWinComboBox::OnLeftButtonDown(int32_t, int32_t, uint32_t)
{
    // The position is ignored, so a press that reaches the box itself opens the list, not only one
    // on the button.
    DropDown();
    return true;
}

bool cKXWinComboBox::OnNotify(uint32_t code, uintptr_t)
{
    // Enter in the field is passed on to the owner as a selection notice. mSelection stays as it
    // was, so typed text has to be read from the field.
    if (code != kKXWinNotifyTextEnter)
        return false;
    NotifySelect();
    return true;
}

bool cKXWinComboBox::Draw()
{
    cKXBuffer* buffer = GetDrawBuffer();
    if (buffer == nullptr)
        return true;
    const cKXRect& r = GetDrawRectRef();
    // Layout works relative to the window, so the draw rectangle's corner is added here. Only the
    // button is painted; the text belongs to the child.
    const cKXRect box{r.left + mButtonX, r.top + mButtonY, r.left + mButtonX + mButtonWidth,
                      r.top + mButtonY + mButtonHeight};
    if (mButtonImage != nullptr) {
        if (!buffer->Lock(kKXLockBlit))
            return false;
        const cKXRect frame{mFrameX, mSourceY, mFrameX + mButtonWidth, mSourceY + mButtonHeight};
        buffer->Blit(mButtonImage, &frame, &box, nullptr);
        buffer->Unlock(kKXLockBlit);
        return true;
    }
    // Used when there is no image. The box looks sunken for as long as the list is open.
    Draw3DBox(buffer, box, static_cast<uint16_t>(mButtonColor), !mDroppedDown);
    return true;
}
