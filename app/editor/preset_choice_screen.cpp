/*
 * Runs a modal dialog in which the user picks one of five presets, and returns the pick with an OK
 * or cancel code. RunChoice makes the window, stores the starting preset in the dialog's user data
 * and runs it; the dialog calls back through DoMessage to build, measure and lay out the children
 * and to handle clicks. A click on OK or close posts the end of the modal run, after which
 * RunChoice reads the group's selection if it was OK and shuts the window down. Children are found
 * again by id, so no pointers to them are kept here.
 */
#include "app/editor/preset_choice_screen.h"

#include <algorithm>

#include "app/editor/construct_messages.h"
#include "foundation/com/com_director.h"
#include "foundation/com/com_library.h"
#include "foundation/com/service_accessors.h"
#include "graphics/buffers/buffer.h"
#include "windows/core/win.h"
#include "windows/controls/win_bevel.h"
#include "windows/controls/win_btn.h"
#include "windows/controls/win_btn_group.h"
#include "windows/core/win_messages.h"
#include "windows/core/win_mgr.h"
#include "windows/core/win_style.h"
#include "windows/controls/win_text.h"

namespace {

constexpr uint32_t kOKImageGroup = 0x82B9B75B;
constexpr uint32_t kOKImageInstance = 0xA2DEFD9A;
constexpr uint32_t kPresetLabelGroup = 0x9A0884AD;

// The group comes back with a reference the caller must release; null when the window has no such
// child.
cKXWinBtnGroupInterface* FindGroup(cKXWin* window)
{
    cKXWinBtnGroupInterface* group = nullptr;
    if (!window->QueryChild(kPresetGroupID, kKXIIDWinBtnGroup, reinterpret_cast<void**>(&group)))
        return nullptr;
    return group;
}

// Answers 0 when there is no group; 0 lies outside the preset range, so IsPresetID rejects it.
uint32_t SelectedPreset(cKXWin* window)
{
    cKXWinBtnGroupInterface* group = FindGroup(window);
    if (group == nullptr)
        return 0;
    const uint32_t id = group->GetSelection();
    group->Release();
    return id;
}

cHandlerDialogInterface* DialogOf(cKXWin* window)
{
    cHandlerDialogInterface* dialog = nullptr;
    return KXQuery(window, kIIDHandlerDialog, &dialog) ? dialog : nullptr;
}

}  // namespace

bool cPresetChoiceScreen::CreateWindow(cKXWin** out)
{
    if (out == nullptr)
        return false;
    // The frame panel with its caption stays, and Escape closes.
    bool ok = false;
    cHandlerDialogInterface* dialog = MakeDialog(
        {{kDialogMovable, true}, {kDialogCloseButton, true}, {kDialogSideStrip, true}}, &ok);
    if (dialog == nullptr)
        return false;
    // The window gets its own reference before the dialog's is dropped below; on failure out is
    // left as it was.
    if (ok) {
        *out = dialog->GetWindow();
        (*out)->AddRef();
    }
    dialog->Release();
    return ok;
}

uint32_t cPresetChoiceScreen::RunChoice(uint32_t current, uint32_t* choice)
{
    if (!IsPresetID(current))
        current = kPresetFirst;
    // The dialog's Shutdown lets go of its handler, perhaps the last reference.
    const cKXCounted<cPresetChoiceScreen> self(this);
    cKXWin* window = nullptr;
    if (!CreateWindow(&window))
        return kPresetChoiceCancel;
    if (cHandlerDialogInterface* dialog = DialogOf(window)) {
        // Build reads the preset to select from the user data, so it has to be stored before the
        // window runs.
        dialog->SetUserData(current);
        dialog->Release();
    }
    cKXWinMgr* manager = window->GetWindowManager();
    uint32_t result = manager != nullptr ? static_cast<uint32_t>(manager->RunModal(window)) : kPresetChoiceCancel;
    uint32_t chosen = 0;
    // The selection is read while the group still exists, ahead of Shutdown; a result other than
    // OK is turned into cancel with choice 0.
    if (result == kPresetChoiceOK)
        chosen = SelectedPreset(window);
    else
        result = kPresetChoiceCancel;
    if (choice != nullptr)
        *choice = chosen;
    window->Shutdown();
    window->Release();
    return result;
}

bool cPresetChoiceScreen::DoMessage(cKXWin* window, uint32_t type, uintptr_t param1, uintptr_t param2, uintptr_t)
{
    switch (type) {
    case kKXWinMsgNotify:
        return param1 == kKXWinNotifyBtnClick && OnClick(window, static_cast<uint32_t>(param2));
    case kMsgHandlerDialogBuild: return Build(window);
    case kMsgHandlerDialogDestroy: return true;
    case kMsgHandlerDialogGetSizeLimits:
        return param1 != 0 && GetSizeLimits(window, reinterpret_cast<int32_t*>(param1));
    case kMsgHandlerDialogLayout:
        return param1 != 0 && Relayout(window, *reinterpret_cast<const cKXRect*>(param1));
    default: return false;
    }
}

bool cPresetChoiceScreen::OnClick(cKXWin* window, uint32_t id)
{
    if (id == kFrameCloseButtonID || id == kPresetCancelID)
        return EndChoice(window, kPresetChoiceCancel);
    if (id != kPresetOKButtonID)
        return false;
    const uint32_t selected = SelectedPreset(window);
    // The dialog's user data follows a valid selection; without one it stays as it was, and the
    // dialog still ends with OK.
    if (IsPresetID(selected)) {
        if (cHandlerDialogInterface* dialog = DialogOf(window)) {
            dialog->SetUserData(selected);
            dialog->Release();
        }
    }
    return EndChoice(window, kPresetChoiceOK);
}

bool cPresetChoiceScreen::EndChoice(cKXWin* window, uint32_t result)
{
    // Posted instead of ending the run here, so the click handler returns first; the result is the
    // value RunChoice gets from RunModal.
    if (cKXWinMgr* manager = window->GetWindowManager())
        manager->PostOSMessage(kKXWinMsgModalDone, reinterpret_cast<uintptr_t>(window), result);
    return true;
}

bool cPresetChoiceScreen::Build(cKXWin* window)
{
    cKXWinStyle* style = KXGetWinStyle();
    if (style == nullptr)
        return false;
    window->SetCaption(LoadGameString(kEditorStringGroup, 0x1A8));
    uint32_t current = kPresetFirst;
    if (cHandlerDialogInterface* dialog = DialogOf(window)) {
        current = static_cast<uint32_t>(dialog->GetUserData());
        dialog->Release();
    }
    if (!IsPresetID(current))
        current = kPresetFirst;

    // The strip along the bottom behind the OK button.
    cKXCOMLibrary* library = KXGetCOMLibrary();
    void* p = nullptr;
    if (library != nullptr && library->GetClassObject(kKXCLSIDWinBevel, kKXIIDWinBevel, &p) && p != nullptr) {
        auto* strip = static_cast<cKXWinBevelInterface*>(p);
        cKXWin* w = strip->GetWindow();
        w->SetID(kPresetStripID);
        strip->SetBackColorNative(style->GetColorNative(kStyleColorBevelFace));
        strip->SetAllEdgeColorsNative(style->GetColorNative(kStyleColorBevelEdge));
        strip->SetEdgeFlags(0x0E);
        if (window->AddChild(w)) {
            w->BringToFront();
            w->SetFlag(kKXWinFlagZOrder, false);
        }
        strip->Release();
    }

    cKXBuffer* okImage = LoadGameImage(kOKImageGroup, kOKImageInstance);
    cKXRect okRect{};
    if (okImage != nullptr)
        okImage->GetRect(&okRect);
    // Without the picture the button is still made, with neither an image nor a rectangle.
    auto* ok = static_cast<cKXWinBtnInterface*>(
        style->CreateButtonStyle2(kPresetOKButtonID, "", okImage, okImage != nullptr ? &okRect : nullptr, 0));
    if (okImage != nullptr)
        okImage->Release();
    if (ok != nullptr) {
        ok->SetState(0x4, false);
        cKXWin* w = ok->GetWindow();
        w->SetFlag(kKXWinFlagZOrder, false);
        w->MoveTo(0, 0);
        window->AddChild(w);
        ok->Release();
    }

    const cKXRect groupRect{0, 0, 16, 16};
    if (auto* group = static_cast<cKXWinBtnGroupInterface*>(style->CreateButtonGroup(kPresetGroupID, "", &groupRect))) {
        group->SetButtonFont(style->GetFont(0x0F));
        const uint32_t colour = style->GetColorNative(kStyleColorPresetGroup);
        for (uint32_t index : {2u, 3u, 4u})
            group->SetColor(index, colour);
        group->SetFlags(0x1, false);
        group->SetFlags(0x8, false);
        struct cChoice {
            uint32_t id, group, instance;
        };
        // The ids must run without gaps from kPresetFirst to kPresetLast, as IsPresetID tests a
        // range; a sixth choice would need kPresetLast raised to 0x75C408CE.
        const cChoice choices[] = {{0x75C408C9, kEditorStringGroup, 0x190},
                                   {0x75C408CA, kEditorStringGroup, 0x191},
                                   {0x75C408CB, kEditorStringGroup, 0x192},
                                   {0x75C408CC, kEditorStringGroup, 0x193},
                                   {0x75C408CD, kPresetLabelGroup, 9}};
        for (const cChoice& c : choices)
            group->AddButton(c.id, LoadGameString(c.group, c.instance), 0, nullptr, nullptr);
        cKXWin* w = group->GetWindow();
        if (window->AddChild(w)) {
            // Selected after the buttons are added; current was checked above, so it names one of
            // them.
            group->Select(current);
            // The 16 by 16 the group was made with gives way to ample room before it is fitted to
            // its buttons; GetSizeLimits and Relayout work from the fitted size.
            w->SetSize(1000, 1000);
            group->SizeToContent();
        }
        group->Release();
    }

    bool exists = false;
    // The text is optional: without the string no child is made, and the layout below leaves out
    // its height.
    const cWQString words = LoadGameString(kEditorStringGroup, 0x1E0, &exists);
    if (exists) {
        if (auto* text = static_cast<cKXWinTextInterface*>(style->CreateStaticText(0, words.CStr()))) {
            text->SetFont(style->GetFont(0x0F));
            text->SetAlignment(0);
            text->SetFlags(0x2, false);
            cKXWin* w = text->GetWindow();
            w->SetArea(0, 0, 0, 0);
            if (window->AddChild(w)) {
                w->SetID(kPresetTextID);
                text->SizeToText();
            }
            text->Release();
        }
    }
    window->SetArea(0, 0, 256, 128);
    CenterInRoot(window);
    return true;
}

bool cPresetChoiceScreen::GetSizeLimits(cKXWin* window, int32_t* limits)
{
    // Entries 0 and 1 are the least width and height, 2 and 3 the greatest.
    limits[2] = 640;
    limits[3] = 480;
    cKXWin* text = window->FindChild(kPresetTextID);
    cKXWin* group = window->FindChild(kPresetGroupID);
    cKXWin* ok = window->FindChild(kPresetOKButtonID);
    int32_t width = 0;
    for (cKXWin* child : {text, group, ok})
        if (child != nullptr)
            width = std::max(width, child->GetWidth() + 8);
    // A text 32 high, a group 100 and a button 28 add 36, 104 and 40, and the last 4 make 184.
    int32_t height = 0;
    if (text != nullptr)
        height += text->GetHeight() + 4;
    if (group != nullptr)
        height += 4 + group->GetHeight();
    if (ok != nullptr)
        height += 12 + ok->GetHeight();
    if (height != 0)
        height += 4;
    // The least size is raised, never lowered, so limits must hold valid values on entry.
    limits[0] = std::max(limits[0], width);
    limits[1] = std::max(limits[1], height);
    return true;
}

bool cPresetChoiceScreen::Relayout(cKXWin* window, const cKXRect& client)
{
    int32_t textHeight = 0;
    if (cKXWin* text = window->FindChild(kPresetTextID)) {
        text->MoveTo(client.left, client.top + 4);
        textHeight = text->GetHeight() + 4;
    }
    // Centred across the client area: at a width of 256 a group 150 wide starts 53 from the left.
    // Under a text 32 high it starts 40 from the top.
    if (cKXWin* group = window->FindChild(kPresetGroupID))
        group->MoveTo(client.left + (client.right - client.left - group->GetWidth()) / 2, client.top + 4 + textHeight);
    cKXWin* ok = window->FindChild(kPresetOKButtonID);
    cKXWin* strip = window->FindChild(kPresetStripID);
    if (ok != nullptr) {
        const int32_t bh = ok->GetHeight();
        ok->MoveTo(client.right - ok->GetWidth() - 4, client.bottom - bh - 4);
        // The strip takes its height from the button, so it is placed only along with it; for a
        // button 28 high it starts 36 above the bottom, 4 above the button.
        if (strip != nullptr)
            strip->SetArea(client.left - 5, client.bottom - bh - 8, client.right, client.bottom);
    }
    return true;
}
