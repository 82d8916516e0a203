/*
 * Runs a dialog's caption strip: it creates the image buttons, places them from the right edge and
 * cuts the caption to the space left over. Init finds a font, takes the button images from one
 * picture and ends in LayoutButtons, which sets mTextRight. UpdateCaptionText turns the caption,
 * mTextX and mTextRight into mShownText, the text that Draw paints. Changes of size, button
 * visibility or caption re-enter this chain at the step they affect. The panel flags are kept
 * apart from the buttons, so they can be set before Init, which applies them to the buttons it
 * makes.
 */
#include "app/dialog_frame_panel.h"

#include <algorithm>

#include "graphics/buffers/buffer.h"
#include "graphics/text/font.h"
#include "graphics/text/font_manager.h"
#include "graphics/buffers/pixel_format.h"
#include "resources/kinds/orb_buffer.h"
#include "windows/core/text_fit.h"
#include "windows/controls/win_btn.h"
#include "windows/core/win_style.h"

namespace {

// Gives up the caller's reference, so the pointer must not be used afterwards. Null is accepted,
// which lets callers pass a member that is already cleared.
void ReleaseFont(cKXFont* font)
{
    if (font == nullptr)
        return;
    // Fonts go back to the manager that lists them.
    if (cKXFontManager* fonts = KXGetFontManager())
        fonts->ReleaseFont(font);
    else
        font->Release();
}

void ShowButton(cKXWinBtnInterface* button, bool visible, bool enabled)
{
    if (button == nullptr)
        return;
    cKXWin* window = button->GetWindow();
    window->SetFlag(kKXWinFlagVisible, visible);
    window->SetFlag(kKXWinFlagEnabled, enabled);
}

}  // namespace

// Repeats the releases of Shutdown for a panel destroyed without it. After a Shutdown the members
// are already null, so no reference is dropped twice.
cDialogFramePanel::~cDialogFramePanel()
{
    ReleaseButtons();
    Hide();
    ReleaseFont(std::exchange(mFont, nullptr));
    cKXWin::Shutdown();
}

void cDialogFramePanel::ReleaseButtons()
{
    for (cKXWinBtnInterface** button : {&mClose, &mThird, &mSecond}) {
        if (*button != nullptr)
            std::exchange(*button, nullptr)->Release();
    }
}

// The pointer comes without an added reference, and is null for an unknown id or a button not yet
// made.
cKXWinBtnInterface* cDialogFramePanel::GetButton(uint32_t id) const
{
    switch (id) {
    case 0x42B7C353: return mClose;
    case 0x42B7C354: return mThird;
    case 0x42B7C355: return mSecond;
    default: return nullptr;
    }
}

bool cDialogFramePanel::Init()
{
    if (IsCreated())
        return true;
    cKXWinStyle* style = KXGetWinStyle();
    if (style == nullptr)
        return false;
    // A font set before Init is kept. Otherwise the style's font 13 is tried, then font 0, and
    // SetFont takes the panel's own reference.
    if (mFont == nullptr) {
        cKXFont* font = style->GetFont(13);
        if (font == nullptr)
            font = style->GetFont(0);
        if (font == nullptr)
            return false;
        SetFont(font);
    }
    const cKXPixelFormat format{4, 16};
    cORBBuffer image(kFrameButtonsInstance, kFrameButtonsGroup, 0, &format);
    cKXBuffer* picture = image.GetBuffer();
    if (picture == nullptr)
        return false;
    // A picture 64 high gives q = 16: rows 0 to 16 for mClose, 16 to 32 for mSecond and 32 to 48
    // for mThird.
    const int32_t q = static_cast<int32_t>(picture->GetHeight()) / 4;
    cKXRect strip{0, 0, static_cast<int32_t>(picture->GetWidth()), q};

    // A button can be left over from an earlier Init that failed part-way. It is released before
    // AddImageButton overwrites the pointer, or its reference would be lost.
    if (mClose != nullptr)
        std::exchange(mClose, nullptr)->Release();
    if (!AddImageButton(0x42B7C353, picture, strip, &mClose))
        return false;
    ShowButton(mClose, IsPanelFlagSet(kPanelCloseShown), !IsPanelFlagSet(kPanelCloseDisabled));
    strip.top += q;
    strip.bottom += q;
    if (mSecond != nullptr)
        std::exchange(mSecond, nullptr)->Release();
    if (!AddImageButton(0x42B7C355, picture, strip, &mSecond))
        return false;
    ShowButton(mSecond, IsPanelFlagSet(kPanelSecondShown), !IsPanelFlagSet(kPanelSecondDisabled));
    strip.top += q;
    strip.bottom += q;
    if (mThird != nullptr)
        std::exchange(mThird, nullptr)->Release();
    if (!AddImageButton(0x42B7C354, picture, strip, &mThird))
        return false;
    ShowButton(mThird, IsPanelFlagSet(kPanelThirdShown), !IsPanelFlagSet(kPanelThirdDisabled));
    cKXWin::Init();
    // Layout needs the buttons in place with their visible flags set, because it skips hidden
    // ones.
    LayoutButtons();
    return true;
}

bool cDialogFramePanel::AddImageButton(uint32_t id, cKXBuffer* image, const cKXRect& rect, cKXWinBtnInterface** out)
{
    cKXWinStyle* style = KXGetWinStyle();
    if (style == nullptr || image == nullptr)
        return false;
    *out = static_cast<cKXWinBtnInterface*>(style->CreateButtonStyle3(id, "", image, &rect, 0));
    if (*out == nullptr)
        return false;
    // From here *out owns the button. If the window can't be added as a child, the button is
    // released and *out cleared, so ReleaseButtons won't release it again.
    cKXWin* window = (*out)->GetWindow();
    if (!AddChild(window)) {
        std::exchange(*out, nullptr)->Release();
        return false;
    }
    // Clicks go to the dialog.
    window->SetOwner(GetParent());
    (*out)->SetState(0x4, false);
    return true;
}

bool cDialogFramePanel::Shutdown()
{
    ReleaseButtons();
    Hide();
    ReleaseFont(std::exchange(mFont, nullptr));
    Invalidate();
    return cKXWin::Shutdown();
}

bool cDialogFramePanel::SetArea(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // Must be worked out before the base call changes the size. A plain move needs no layout,
    // since button positions count from the panel's own corner.
    const bool resized = right - left != GetWidth() || bottom - top != GetHeight();
    cKXWinBevel::SetArea(left, top, right, bottom);
    if (resized)
        LayoutButtons();
    return true;
}

void cDialogFramePanel::SetCaption(const cWQStringInterface& caption)
{
    // The base class has to store the caption first, because UpdateCaptionText reads it back
    // through GetCaption.
    cKXWinBevel::SetCaption(caption);
    UpdateCaptionText();
}

bool cDialogFramePanel::Draw()
{
    if (!cKXWinBevel::Draw() || mFont == nullptr || mShownText.Length() == 0)
        return true;
    cKXBuffer* buffer = GetDrawBuffer();
    if (buffer == nullptr || !mFont->BeginDraw(buffer))
        return true;
    const cKXRect& draw = GetDrawRectRef();
    mFont->DrawText(buffer, draw.left + mTextX, draw.top + mTextY, mShownText.Data(), mShownText.Length());
    mFont->EndDraw(buffer);
    return true;
}

// With a character height of 12 and a close button 16 high, the result is the largest of 8, 20 and
// 18, so 20.
int32_t cDialogFramePanel::MinHeight()
{
    int32_t minimum = 8;
    if (mFont != nullptr)
        minimum = std::max(minimum, mFont->GetCharHeight(0) + 8);
    if (mClose != nullptr)
        minimum = std::max(minimum, mClose->GetWindow()->GetHeight() + 2);
    return minimum;
}

bool cDialogFramePanel::FitToRect(const cKXRect& rect)
{
    if (mFont == nullptr)
        return false;
    const int32_t minimum = MinHeight();
    // The text's place is known before the new width lays the buttons out
    // and cuts the caption, so the cut caption never runs into the buttons.
    mTextX = 4;
    // Only left and right come from the rectangle. A right edge before the left one gives width 0,
    // not a negative width.
    SetArea(rect.left, GetTop(), std::max(rect.right, rect.left), GetBottom());
    if (GetHeight() < minimum)
        SetHeight(minimum);
    // Centred only once the height is final: height 20 with characters 12 high gives 4.
    mTextY = (GetHeight() - mFont->GetCharHeight(0)) / 2;
    return true;
}

bool cDialogFramePanel::GetMinSize(int32_t* width, int32_t* height)
{
    if (width != nullptr)
        *width = 128;
    if (height != nullptr)
        *height = MinHeight();
    return true;
}

bool cDialogFramePanel::SetFont(cKXFont* font)
{
    // The new font is referenced before the old one is released, so setting the same font again
    // can't destroy it in between.
    if (font != nullptr)
        font->AddRef();
    ReleaseFont(std::exchange(mFont, font));
    Invalidate();
    return true;
}

// Works from right to left, each visible button ending where the previous one starts. With width
// 200 and three buttons 16 wide, the left edges are 180, 164 and 148, and mTextRight becomes 148.
// Hidden buttons leave no gap.
void cDialogFramePanel::LayoutButtons()
{
    int32_t x = GetWidth() - 4;
    for (cKXWinBtnInterface* button : {mClose, mSecond, mThird}) {
        if (button == nullptr)
            continue;
        cKXWin* window = button->GetWindow();
        if (!window->IsVisible())
            continue;
        const int32_t y = (GetHeight() - window->GetHeight()) / 2;
        window->MoveTo(x - window->GetWidth(), y);
        window->SetFlag(kKXWinFlagZOrder, true);
        SendChildToBack(window);
        window->SetFlag(kKXWinFlagZOrder, false);
        x = window->GetLeft();
    }
    // The caption is cut again only when its right limit has changed.
    const bool moved = x != mTextRight;
    mTextRight = x;
    if (x > 0 && moved)
        UpdateCaptionText();
}

bool cDialogFramePanel::UpdateCaptionText()
{
    if (mFont == nullptr) {
        mShownText.AssignCString("");
        return false;
    }
    const cWQString& caption = GetCaption();
    if (caption.Length() <= 1) {
        mShownText = caption;
        Invalidate();
        return true;
    }
    // With mTextRight 148 and mTextX 4 the room is 144. If an ellipsis 12 wide is needed, the
    // caption's characters must fit in 132.
    const int32_t room = mTextRight - mTextX;
    mShownText.AssignCString("");
    if (room > 0) {
        const uint32_t n = mFont->CountFitChars(caption.Data(), caption.Length(), room);
        if (n >= caption.Length()) {
            mShownText = caption;
        } else if (n > 0) {
            cWQString ellipsis("...");
            cKXWinStyle* style = KXGetWinStyle();
            cKXInterface* object = style != nullptr ? style->GetObject(kKXWinStyleFitSuffixId) : nullptr;
            cWQStringInterface* suffix = nullptr;
            if (object != nullptr && object->QueryInterface(kWQIIDString, reinterpret_cast<void**>(&suffix))) {
                ellipsis.AssignString(*suffix);
                suffix->Release();
            }
            const int32_t ellipsisWidth = mFont->GetTextWidth(ellipsis.Data(), ellipsis.Length());
            // When the ellipsis alone would fill the room, mShownText stays empty.
            if (ellipsisWidth < room) {
                const uint32_t m = mFont->CountFitChars(caption.Data(), caption.Length(), room - ellipsisWidth);
                mShownText.Assign(caption.Data(), m);
                mShownText.AppendCString(ellipsis.CStr());
            }
        }
    }
    Invalidate();
    return true;
}

// Pass one flag at a time: the cases match single values, so a combined mask would change
// mPanelFlags without touching a button.
bool cDialogFramePanel::SetPanelFlag(uint32_t flag, bool on)
{
    switch (flag) {
    case kPanelCloseShown:
    case kPanelThirdShown:
    case kPanelSecondShown: {
        cKXWinBtnInterface* button = flag == kPanelCloseShown ? mClose : flag == kPanelThirdShown ? mThird : mSecond;
        if (button != nullptr) {
            button->GetWindow()->SetFlag(kKXWinFlagVisible, on);
            LayoutButtons();
        }
        break;
    }
    case kPanelCloseDisabled:
    case kPanelThirdDisabled:
    case kPanelSecondDisabled: {
        cKXWinBtnInterface* button =
            flag == kPanelCloseDisabled ? mClose : flag == kPanelThirdDisabled ? mThird : mSecond;
        if (button != nullptr)
            button->GetWindow()->SetFlag(kKXWinFlagEnabled, !on);
        break;
    }
    default: break;
    }
    // Stored even when the button doesn't exist yet, because Init reads the flags when it creates
    // the buttons.
    mPanelFlags = on ? mPanelFlags | flag : mPanelFlags & ~flag;
    return true;
}
