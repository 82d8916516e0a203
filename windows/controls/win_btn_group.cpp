/*
 * Keeps a set of child buttons in which selecting one turns the previous one off, together with an
 * optional title, a background and a frame. A button click arrives in OnNotify and goes to Select,
 * which switches the two buttons and posts a note to the owner. Buttons are not held in a member:
 * cButtonList and the Query helpers look them up among the children and hand out counted
 * references that must be released. Colours follow a fixed path, in which a setter stores the
 * value, an Update method works out which colours differ from the font, and an Apply method passes
 * them to the children. Sizes come from GetSizeRange and positions from LayoutButtons, and both
 * size the title first.
 */
#include "windows/controls/win_btn_group.h"

#include <algorithm>
#include <vector>

#include "foundation/com/service_accessors.h"
#include "graphics/buffers/buffer.h"
#include "graphics/text/font.h"
#include "windows/controls/win_btn.h"
#include "windows/core/win_style.h"
#include "windows/controls/win_text.h"

namespace {

// The buttons among the children, oldest first (the back of the child list
// first), each with one reference; the title and other children are left out.
class cButtonList {
public:
    explicit cButtonList(cKXWin& group)
    {
        // Walking the child list from its back gives the buttons in the order they were added,
        // which is the order the layout places them in.
        const auto& children = group.GetChildren();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            void* part = nullptr;
            // A successful query hands over a reference, which the destructor gives back.
            if ((*it)->QueryInterface(kKXIIDWinBtn, &part))
                mButtons.push_back(static_cast<cKXWinBtnInterface*>(part));
        }
    }
    ~cButtonList()
    {
        for (cKXWinBtnInterface* b : mButtons)
            b->Release();
    }
    // A copy would release the same references a second time, so copying is ruled out.
    cButtonList(const cButtonList&) = delete;
    cButtonList& operator=(const cButtonList&) = delete;
    const std::vector<cKXWinBtnInterface*>& Items() const { return mButtons; }

private:
    std::vector<cKXWinBtnInterface*> mButtons;
};

// Gives null when no child has this id or when that child is not a button. On success the caller
// must release the result.
cKXWinBtnInterface* QueryButtonPart(cKXWin& group, uint32_t id)
{
    void* part = nullptr;
    return group.QueryChild(id, kKXIIDWinBtn, &part) ? static_cast<cKXWinBtnInterface*>(part) : nullptr;
}

}  // namespace

cKXWinBtnGroup::~cKXWinBtnGroup()
{
    // Virtual calls made during destruction stay in this class, so this runs the group's own
    // Shutdown. After an earlier Shutdown the image and font members are already null and there is
    // nothing left to release.
    Shutdown();
}

bool cKXWinBtnGroup::QueryInterface(KXIID iid, void** out)
{
    if (out == nullptr)
        return false;
    if (iid == kKXIIDWinBtnGroup) {
        *out = static_cast<cKXWinBtnGroupInterface*>(this);
        AddRef();
        return true;
    }
    return cKXWin::QueryInterface(iid, out);
}

bool cKXWinBtnGroup::Init()
{
    if (IsCreated())
        return true;
    // Fonts come first because the title and the size computations depend on them. A missing style
    // font ends Init before any child or size is touched.
    if (!InitButtonFont() || !InitTitleFont())
        return false;
    if ((mGroupFlags & kKXBtnGroupTitle) && !CreateTitle())
        return false;
    // In column mode the group takes the size its buttons need; in free mode it keeps its size and
    // just the title is placed.
    if (mLayoutMode == kKXBtnGroupColumns)
        SizeToContent();
    else
        LayoutButtons(GetWidth(), GetHeight());
    return cKXWin::Init();
}

bool cKXWinBtnGroup::Shutdown()
{
    // The font setters still walk the title and buttons, so they run before the base window shuts
    // down. Setting null drops the group's own reference.
    Hide();
    KXAssignCounted(mBackground, static_cast<cKXBuffer*>(nullptr));
    SetTitleFont(nullptr);
    SetButtonFont(nullptr);
    cKXWin::Shutdown();
    return true;
}

// A request that changes the size is limited to the range the content allows, while a plain move
// skips that step. The buttons are laid out again in both cases.
bool cKXWinBtnGroup::SetArea(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // An empty or inverted rectangle still gives a size of at least 1: left 10 and right 10 give a
    // width of 1.
    int32_t w = std::max(right - left, 1);
    int32_t h = std::max(bottom - top, 1);
    if (w != GetWidth() || h != GetHeight()) {
        // The new height must be stored before the range is asked for, since GetColumnRange wraps
        // its columns at mColumnHeight.
        if (mLayoutMode == kKXBtnGroupColumns)
            mColumnHeight = h;
        cKXRect range;
        if (GetSizeRange(&range)) {
            // The upper bound is raised to the lower one if needed, because std::clamp requires
            // its bounds to be in order.
            w = std::clamp(w, range.left, std::max(range.left, range.right));
            h = std::clamp(h, range.top, std::max(range.top, range.bottom));
        }
    }
    const bool result = cKXWin::SetArea(left, top, left + w, top + h);
    LayoutButtons(w, h);
    return result;
}

uint32_t cKXWinBtnGroup::SetFlag(uint32_t mask, bool on)
{
    // The base is updated first because ApplyTitleColor reads the enabled flag back to choose
    // between the two title colours.
    const uint32_t flags = cKXWin::SetFlag(mask, on);
    // The test is for the enabled flag alone; a mask that joins it with other bits goes to the
    // base and does not reach the buttons.
    if (mask == kKXWinFlagEnabled) {
        cButtonList buttons(*this);
        for (cKXWinBtnInterface* b : buttons.Items())
            b->GetWindow()->SetFlag(kKXWinFlagEnabled, on);
        UpdateTitleColorFlags();
        ApplyTitleColor();
    }
    return flags;
}

// The caption is kept in the base window as well as in the title child, because CreateTitle reads
// it from there when the title is switched on later.
void cKXWinBtnGroup::SetCaption(const cWQStringInterface& caption)
{
    if (cKXWinTextInterface* title = QueryTitle()) {
        title->SetText(caption);
        title->Release();
    }
    cKXWin::SetCaption(caption);
}

// Having no buffer counts as success, while a failed lock gives false. Each lock is paired with an
// unlock of the same kind before the next step begins.
bool cKXWinBtnGroup::Draw()
{
    cKXBuffer* buffer = GetDrawBuffer();
    if (buffer == nullptr)
        return true;
    const cKXRect& r = GetDrawRectRef();
    // A background image takes precedence over the fill flag and is tiled from its whole rectangle
    // across the draw area.
    if (mBackground != nullptr) {
        if (!buffer->Lock(kKXLockBlit))
            return false;
        cKXRect whole;
        mBackground->GetRect(&whole);
        buffer->TileBlit(mBackground, &whole, &r, 0, 0, nullptr);
        buffer->Unlock(kKXLockBlit);
    } else if (mGroupFlags & kKXBtnGroupFill) {
        if (!buffer->Lock(kKXLockColorFill))
            return false;
        buffer->FillRect(GetBackColorNative(), &r, nullptr);
        buffer->Unlock(kKXLockColorFill);
    }
    if (mGroupFlags & kKXBtnGroupFrame) {
        if (!buffer->Lock(kKXLockLines))
            return false;
        // The right and bottom of the rectangle are exclusive, so the last pixel is one less: with
        // left 0 and right 100 the right line stands at x 99. The colours follow the order left,
        // top, right, bottom.
        buffer->DrawLine(r.left, r.top, r.left, r.bottom - 1, mFrame[0], 1);
        buffer->DrawLine(r.left, r.top, r.right - 1, r.top, mFrame[1], 1);
        buffer->DrawLine(r.right - 1, r.top, r.right - 1, r.bottom - 1, mFrame[2], 1);
        buffer->DrawLine(r.left, r.bottom - 1, r.right - 1, r.bottom - 1, mFrame[3], 1);
        buffer->Unlock(kKXLockLines);
    }
    return true;
}

bool cKXWinBtnGroup::OnKeyDown(uint32_t key, uint32_t modifiers)
{
    // The group does not act on keys itself; the parent's answer becomes the result.
    return SendWindowMessage(GetParent(), kKXWinMsgKeyDown, key, modifiers, 0);
}

bool cKXWinBtnGroup::OnKeyUp(uint32_t key, uint32_t modifiers)
{
    return SendWindowMessage(GetParent(), kKXWinMsgKeyUp, key, modifiers, 0);
}

bool cKXWinBtnGroup::OnNotify(uint32_t code, uintptr_t data)
{
    if (code != kKXWinNotifyBtnClick)
        return false;
    // The data of a click note is the button's id. The note counts as handled even when Select
    // finds no such button.
    Select(static_cast<uint32_t>(data));
    return true;
}

// The side effects depend on the mask being exactly one flag. A mask of several bits changes the
// flag word but creates no title and asks for no redraw.
bool cKXWinBtnGroup::SetFlags(uint32_t mask, bool on)
{
    // The flag word changes before the title is created, because the title colour methods return
    // early while the title bit is clear.
    mGroupFlags = on ? mGroupFlags | mask : mGroupFlags & ~mask;
    if (mask == kKXBtnGroupTitle) {
        if (on)
            CreateTitle();
        else if (cKXWin* title = FindChild(kKXIDBtnGroupTitle))
            DestroyWindow(title);
    } else if (mask == kKXBtnGroupFill || mask == kKXBtnGroupFrame) {
        Invalidate();
    }
    return true;
}

// New spacing changes the space the content needs, so the group is resized to fit at once.
bool cKXWinBtnGroup::SetSpacing(uint8_t horizontal, uint8_t vertical)
{
    mSpaceH = horizontal;
    mSpaceV = vertical;
    SizeToContent();
    return true;
}

bool cKXWinBtnGroup::GetSpacing(uint32_t* horizontal, uint32_t* vertical)
{
    if (horizontal != nullptr)
        *horizontal = mSpaceH;
    if (vertical != nullptr)
        *vertical = mSpaceV;
    return true;
}

bool cKXWinBtnGroup::SetTitleFont(cKXFont* font)
{
    KXAssignCounted(mTitleFont, font);
    // An existing title is resized along with its font, since its height decides where the first
    // button row starts.
    if (mGroupFlags & kKXBtnGroupTitle) {
        if (cKXWinTextInterface* title = QueryTitle()) {
            title->SetFont(font);
            title->SizeToText();
            title->Release();
        }
    }
    UpdateTitleColorFlags();
    ApplyTitleColor();
    return true;
}

bool cKXWinBtnGroup::SetButtonFont(cKXFont* font)
{
    // The group keeps its own reference as well, so that buttons added later get the same font.
    KXAssignCounted(mButtonFont, font);
    {
        // The inner block ends the list's references before ApplyButtonColors collects the buttons
        // again.
        cButtonList buttons(*this);
        for (cKXWinBtnInterface* b : buttons.Items())
            b->SetFont(font);
    }
    UpdateButtonColorFlags();
    ApplyButtonColors();
    return true;
}

// Index 0 is the title colour when enabled and 1 when disabled; 2, 3 and 4 are the normal, hover
// and off colours of the buttons. Higher indexes are refused.
bool cKXWinBtnGroup::SetColor(uint32_t index, uint32_t colour)
{
    if (index > 4)
        return false;
    mColors[index] = colour;
    if (index < 2) {
        UpdateTitleColorFlags();
        ApplyTitleColor();
    } else {
        UpdateButtonColorFlags();
        ApplyButtonColors();
    }
    return true;
}

// Storing the font's own colour makes the following comparison equal, which clears the flag for
// that colour. Without the matching font the call fails.
bool cKXWinBtnGroup::ResetColor(uint32_t index)
{
    if (index < 2 && mTitleFont != nullptr)
        return SetColor(index, mTitleFont->GetColor());
    if (index >= 2 && index <= 4 && mButtonFont != nullptr)
        return SetColor(index, mButtonFont->GetColor());
    return false;
}

// The old button goes off before the new one goes on, so choosing the selected id again still
// leaves it on, and the owner is notified again.
bool cKXWinBtnGroup::Select(uint32_t id)
{
    if (cKXWinBtnInterface* old = QueryButtonPart(*this, mSelection)) {
        old->SetState(kKXBtnOn, false);
        old->Release();
    }
    cKXWinBtnInterface* button = QueryButtonPart(*this, id);
    if (button == nullptr)
        return false;
    mSelection = id;
    button->SetState(kKXBtnOn, true);
    button->Release();
    PostWindowMessage(GetOwner(), kKXWinMsgNotify, kKXWinNotifyGroupSelect, GetID(), 0);
    return true;
}

bool cKXWinBtnGroup::AddButton(uint32_t id, const cWQStringInterface& caption, uint32_t hotKey, cKXBuffer* image,
                               const cKXRect* frame)
{
    // Id 0 is refused because mSelection uses 0 for no selection. An id already used by a child,
    // the title included, is refused too, as lookups go by id.
    if (id == 0 || FindChild(id) != nullptr || !InitButtonFont())
        return false;
    cKXWinStyle* style = KXGetWinStyle();
    if (style == nullptr)
        return false;
    const cWQString text(caption);
    KXStyleControl* made = image != nullptr ? style->CreateButtonStyle7(id, text.Data(), image, frame, hotKey)
                                            : style->CreateButtonStyle7(id, text.Data(), nullptr, nullptr, 0);
    if (made == nullptr)
        return false;
    // The builder answers the button interface with one reference.
    cKXWinBtnInterface* button = static_cast<cKXWinBtnInterface*>(made);
    button->SetFont(mButtonFont);
    button->SetState(kKXBtnCaptionShown, TestFlags(kKXBtnGroupCaptions));
    const bool added = AddChild(button->GetWindow());
    button->Release();
    // Colours and layout reach the buttons through the child list, so both must come after
    // AddChild.
    ApplyButtonColors();
    LayoutButtons(GetWidth(), GetHeight());
    Invalidate();
    return added;
}

bool cKXWinBtnGroup::RemoveButton(uint32_t id)
{
    cKXWin* child = FindChild(id);
    if (child == nullptr || !IsWindow(child))
        return false;
    DestroyWindow(child);
    // Clearing the selection keeps a later button with the same id from being taken as selected.
    if (mSelection == id)
        mSelection = 0;
    InvalidateAncestors();
    return true;
}

// The comma expression makes the result true once the child is found, whatever MoveTo does. In
// column mode the next layout moves the button back into its column.
bool cKXWinBtnGroup::MoveButton(uint32_t id, int32_t x, int32_t y)
{
    cKXWin* child = FindChild(id);
    return child != nullptr && IsWindow(child) && (child->MoveTo(x, y), true);
}

// In column mode a given size lasts until GetColumnRange next sizes the buttons to their content.
bool cKXWinBtnGroup::SizeButton(uint32_t id, int32_t width, int32_t height)
{
    cKXWin* child = FindChild(id);
    return child != nullptr && IsWindow(child) && (child->SetSize(width, height), true);
}

// On success the caller holds a reference and must release it.
bool cKXWinBtnGroup::QueryButton(uint32_t id, void** out)
{
    return QueryChild(id, kKXIIDWinBtn, out);
}

bool cKXWinBtnGroup::SetBackgroundImage(cKXBuffer* image)
{
    // Null takes the image away, and Draw then goes by the fill flag.
    KXAssignCounted(mBackground, image);
    return true;
}

bool cKXWinBtnGroup::SetFrameColors(uint16_t left, uint16_t top, uint16_t right, uint16_t bottom)
{
    mFrame[0] = left;
    mFrame[1] = top;
    mFrame[2] = right;
    mFrame[3] = bottom;
    Invalidate();
    return true;
}

// Takes the smallest size from the range, which is kept in its left and top fields.
bool cKXWinBtnGroup::SizeToContent()
{
    cKXRect range;
    if (!GetSizeRange(&range))
        return true;
    SetSize(range.left, range.top);
    return true;
}

// The rectangle is used as a pair of sizes: left and top hold the smallest width and height, right
// and bottom the largest.
bool cKXWinBtnGroup::GetSizeRange(cKXRect* out)
{
    if (out == nullptr)
        return false;
    return mLayoutMode == kKXBtnGroupColumns ? GetColumnRange(out) : GetExtentRange(out);
}

// Stores the values without moving anything; they count from the next layout or size query. A
// height of zero or less becomes 1, and a later size change in column mode replaces it.
bool cKXWinBtnGroup::SetLayout(uint32_t mode, int32_t columnHeight)
{
    mLayoutMode = mode;
    mColumnHeight = columnHeight <= 0 ? 1 : columnHeight;
    return true;
}

bool cKXWinBtnGroup::InitButtonFont()
{
    if (mButtonFont != nullptr)
        return true;
    cKXWinStyle* style = KXGetWinStyle();
    cKXFont* font = style != nullptr ? style->GetFont(kKXStyleFontGroup) : nullptr;
    if (font == nullptr)
        return false;
    // Unset colours must take the font's colour before SetButtonFont compares them, or the unset
    // marker would count as a colour of its own. Colours given earlier by the caller stay.
    for (uint32_t i = 2; i <= 4; ++i) {
        if (mColors[i] == kKXBtnGroupColorUnset)
            mColors[i] = font->GetColor();
    }
    SetButtonFont(font);
    return mButtonFont != nullptr;
}

bool cKXWinBtnGroup::InitTitleFont()
{
    if (mTitleFont != nullptr)
        return true;
    cKXWinStyle* style = KXGetWinStyle();
    cKXFont* font = style != nullptr ? style->GetFont(kKXStyleFontGroup) : nullptr;
    if (font == nullptr)
        return false;
    // The two title colours are filled before SetTitleFont for the same reason as the button
    // colours in InitButtonFont.
    for (uint32_t i = 0; i <= 1; ++i) {
        if (mColors[i] == kKXBtnGroupColorUnset)
            mColors[i] = font->GetColor();
    }
    SetTitleFont(font);
    return mTitleFont != nullptr;
}

// May be called repeatedly, since an existing title counts as success. It fetches the title font
// itself because SetFlags can call it before Init has run.
bool cKXWinBtnGroup::CreateTitle()
{
    if (FindChild(kKXIDBtnGroupTitle) != nullptr)
        return true;
    if (!InitTitleFont())
        return false;
    cKXWinStyle* style = KXGetWinStyle();
    if (style == nullptr)
        return false;
    KXStyleControl* made = style->CreateStaticText(kKXIDBtnGroupTitle, GetCaption().Data());
    if (made == nullptr)
        return false;
    cKXWinTextInterface* text = static_cast<cKXWinTextInterface*>(made);
    text->SetFont(mTitleFont);
    text->SetFlags(kKXWinTextMultiLine, false);
    text->SetFillBackground(false);
    text->SizeToText();
    const bool added = AddChild(text->GetWindow());
    text->Release();
    // The colours are applied once more here because ApplyTitleColor finds the title through the
    // child list, where it was absent until now.
    UpdateTitleColorFlags();
    ApplyTitleColor();
    return added;
}

cKXWinTextInterface* cKXWinBtnGroup::QueryTitle()
{
    void* part = nullptr;
    return QueryChild(kKXIDBtnGroupTitle, kKXIIDWinText, &part) ? static_cast<cKXWinTextInterface*>(part) : nullptr;
}

// A flag is set where the stored colour differs from the font's. If the font and colour 0 are
// equal but colour 1 is not, just the disabled flag is set.
bool cKXWinBtnGroup::UpdateTitleColorFlags()
{
    if ((mGroupFlags & kKXBtnGroupTitle) == 0)
        return true;
    if (mTitleFont == nullptr)
        return false;
    const uint32_t c = mTitleFont->GetColor();
    SetMaintained(kKXBtnGroupTitleColor, mColors[0] != c);
    SetMaintained(kKXBtnGroupTitleOffColor, mColors[1] != c);
    return true;
}

bool cKXWinBtnGroup::ApplyTitleColor()
{
    if ((mGroupFlags & kKXBtnGroupTitle) == 0)
        return true;
    cKXWinTextInterface* title = QueryTitle();
    if (title == nullptr)
        return false;
    const bool enabled = IsFlagSet(kKXWinFlagEnabled);
    // A colour is passed on when its flag says it differs from the font's; the enabled state
    // decides which of the two is looked at.
    if (enabled && (mGroupFlags & kKXBtnGroupTitleColor))
        title->SetTextColor(mColors[0]);
    else if (!enabled && (mGroupFlags & kKXBtnGroupTitleOffColor))
        title->SetTextColor(mColors[1]);
    title->Release();
    Invalidate();
    return true;
}

bool cKXWinBtnGroup::UpdateButtonColorFlags()
{
    if (mButtonFont == nullptr)
        return false;
    const uint32_t c = mButtonFont->GetColor();
    SetMaintained(kKXBtnGroupNormalColor, mColors[2] != c);
    SetMaintained(kKXBtnGroupHoverColor, mColors[3] != c);
    SetMaintained(kKXBtnGroupOffColor, mColors[4] != c);
    return true;
}

void cKXWinBtnGroup::ApplyButtonColors()
{
    Invalidate();
    static constexpr uint32_t kPairFlags[3] = {kKXBtnGroupNormalColor, kKXBtnGroupHoverColor, kKXBtnGroupOffColor};
    cButtonList buttons(*this);
    // Each group colour covers two neighbouring colour slots of a button. Pair 1, for example,
    // writes mColors[3] to slots 2 and 3. A pair whose flag is clear is reset to the button's own
    // choice.
    for (cKXWinBtnInterface* b : buttons.Items()) {
        for (uint32_t pair = 0; pair < 3; ++pair) {
            const uint32_t first = 2 * pair;
            if (mGroupFlags & kPairFlags[pair]) {
                b->SetColor(first, mColors[2 + pair]);
                b->SetColor(first + 1, mColors[2 + pair]);
            } else {
                b->ResetColor(first);
                b->ResetColor(first + 1);
            }
        }
    }
}

// The value -1 keeps a missing title apart from a title of height 0. A result of 0 or more also
// means the title child exists, so callers use FindChild without a null test.
int32_t cKXWinBtnGroup::SizeTitle()
{
    if ((mGroupFlags & kKXBtnGroupTitle) == 0)
        return -1;
    cKXWinTextInterface* title = QueryTitle();
    if (title == nullptr)
        return -1;
    title->SizeToText();
    const int32_t h = title->GetWindow()->GetHeight();
    title->Release();
    return h;
}

// Fills columns from top to bottom and left to right. With spacing 4, a title 16 high and a height
// of 128, buttons start at y 24 and must end by 124. Buttons 30 high stand at 24, 54 and 84, and
// the fourth opens a new column.
bool cKXWinBtnGroup::LayoutButtons(int32_t width, int32_t height)
{
    (void)width;
    const int32_t sh = mSpaceH;
    const int32_t sv = mSpaceV;
    int32_t y0 = sv;
    const int32_t titleHeight = SizeTitle();
    if (titleHeight >= 0) {
        FindChild(kKXIDBtnGroupTitle)->MoveTo(sh, sv);
        y0 = 2 * sv + titleHeight;
    }
    // In free mode the buttons keep their places; the title has already been put at the top left.
    if (mLayoutMode == kKXBtnGroupFree)
        return true;
    int32_t x = sh;
    int32_t cw = 0;
    int32_t y = y0;
    const int32_t limit = height - sv;
    cButtonList buttons(*this);
    for (cKXWinBtnInterface* b : buttons.Items()) {
        cKXWin* w = b->GetWindow();
        if (y + w->GetHeight() > limit) {
            // Each column starts after the widest button placed so far.
            x = x + sh + cw;
            y = y0;
        }
        cw = std::max(cw, w->GetWidth());
        w->MoveTo(x, y);
        y += w->GetHeight();
    }
    return true;
}

// Runs the column placement without moving buttons, though it does size each one to its content.
// With spacing 4, column height 128, a narrow title 16 high and four buttons of 50 by 30, three
// fit in the first column and the fourth starts at x 58. The smallest size is then 108 + 4 by 114
// + 4, or 112 by 118.
bool cKXWinBtnGroup::GetColumnRange(cKXRect* out)
{
    const int32_t sh = mSpaceH;
    const int32_t sv = mSpaceV;
    *out = {sh, sv, 0xffff, 0xffff};
    int32_t y0 = sv;
    const int32_t limit = mColumnHeight - sv;
    const int32_t titleHeight = SizeTitle();
    if (titleHeight >= 0) {
        out->left = std::max(out->left, FindChild(kKXIDBtnGroupTitle)->GetWidth() + sh);
        out->top += titleHeight;
        y0 = 2 * sv + titleHeight;
    }
    int32_t x = sh;
    int32_t cw = 0;
    int32_t y = y0;
    cButtonList buttons(*this);
    for (cKXWinBtnInterface* b : buttons.Items()) {
        b->SizeToContent();
        const int32_t w = b->GetWindow()->GetWidth();
        const int32_t h = b->GetWindow()->GetHeight();
        cw = std::max(cw, w);
        // The button that does not fit opens the next column, so the column width starts again
        // from that button's width.
        if (y + h > limit) {
            x = x + sh + cw;
            cw = w;
            y = y0;
        }
        y += h;
        out->left = std::max(out->left, x + cw);
        out->top = std::max(out->top, y);
    }
    out->left += sh;
    out->top += sv;
    return true;
}

// The smallest size reaches the farthest right and bottom edges among the children, plus the
// spacing. Edges at 60 and 90 with spacing 4 give 64 by 94.
bool cKXWinBtnGroup::GetExtentRange(cKXRect* out)
{
    *out = {0, 0, 0xffff, 0xffff};
    for (cKXWin* child : GetChildren()) {
        if (!IsWindow(child))
            continue;
        out->left = std::max(out->left, child->GetRight());
        out->top = std::max(out->top, child->GetBottom());
    }
    out->left += mSpaceH;
    out->top += mSpaceV;
    return true;
}
