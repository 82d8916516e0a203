/*
 * Creates the construct editor's start window and fills it when its dialog asks for that.
 * CreateWindow makes the dialog, whose build message comes back through DoMessage to Build; Build
 * sets the picture, sizes and centres the window, then adds hover buttons and texts through the
 * two static helpers. A click returns as a notify message and leaves as a queued command, so
 * nothing is opened or closed directly here. The order in Build matters, because texts are placed
 * by the window's final size.
 */
#include "app/editor/start_screen.h"

#include "app/editor/image_region_window.h"
#include "graphics/buffers/buffer.h"
#include "windows/core/win.h"
#include "windows/core/win_messages.h"
#include "foundation/com/service_accessors.h"
#include "windows/core/win_style.h"
#include "windows/controls/win_text.h"

namespace {

// Written as 0x00RRGGBB; AddLabel converts it to the parent's native format before use.
constexpr uint32_t kLabelTextColor = 0xD47A48;

struct cStartButton {
    cHoverButtonDesc desc;
    int32_t x, y;
};

// Open, new, exit and the centred screen.
cStartButton StartButton(uint32_t id, int32_t x, int32_t y, uint32_t image, uint32_t label, uint32_t text,
                         int32_t offset)
{
    // The image and string groups keep the defaults of cHoverButtonDesc, so the image and text
    // numbers passed in are instances within those two groups.
    cHoverButtonDesc desc;
    desc.id = id;
    desc.options = kHoverButtonKeyMagenta;
    desc.imageInstance = image;
    desc.labelID = label;
    desc.labelInstance = text;
    desc.labelOffset = offset;
    return {desc, x, y};
}

}  // namespace

bool cButtonBarScreen::QueryInterface(KXIID iid, void** out)
{
    // A null out skips this branch and goes to the base class, which then decides the answer.
    if (iid == kKXIIDUnknown && out != nullptr) {
        *out = static_cast<cHandlerDialogLoader*>(this);
        AddRef();
        return true;
    }
    return cScreenHandler::QueryInterface(iid, out);
}

bool cButtonBarScreen::CreateWindow(cKXWin** out)
{
    bool answer = false;
    cHandlerDialogInterface* dialog = MakeDialog({{kDialogNoFramePanel, true},
                                                  {kDialogMovable, false},
                                                  {kDialogCloseButton, false},
                                                  {kDialogSideStrip, false},
                                                  {kDialogNoOutline, true},
                                                  {kDialogEscapeCloses, false}},
                                                 &answer);
    // Here out is still untouched. Past this point out receives the window even when answer is
    // false, so a caller must go by the pointer, not by the result, to know whether it has a
    // reference to release.
    if (dialog == nullptr)
        return false;
    if (out != nullptr) {
        *out = dialog->GetWindow();
        (*out)->AddRef();
    }
    // Drops the reference that came with MakeDialog; the caller's own reference on the window was
    // taken before this.
    dialog->Release();
    return answer;
}

bool cButtonBarScreen::DoMessage(cKXWin* window, uint32_t type, uintptr_t param1, uintptr_t param2, uintptr_t)
{
    if (type == kKXWinMsgNotify) {
        // Other notifications are reported as not handled.
        if (param1 != kKXWinNotifyBtnClick)
            return false;
        // Each case uses the comma operator: the command is queued, then true is returned whatever
        // QueueCommand answers. The frame's close button and the exit button share one command.
        switch (param2) {
        case kFrameCloseButtonID:
        case kStartExitButtonID: return QueueCommand(kMsgConstructClose), true;
        case kStartCenteredButtonID: return QueueCommand(kMsgConstructShowCenteredScreen), true;
        case kStartNewButtonID: return QueueCommand(kMsgConstructNewFromPreset), true;
        case kStartOpenButtonID: return QueueCommand(kMsgConstructOpen), true;
        case kStartViewCommandButtonID: return QueueCommand(kMsgConstructViewCommand), true;
        default: return false;
        }
    }
    if (type == kMsgHandlerDialogBuild)
        return Build(window);
    // Destroy needs no work, since Build keeps no pointers; it is merely acknowledged. Other types
    // give false.
    return type == kMsgHandlerDialogDestroy;
}

bool cButtonBarScreen::Build(cKXWin* window)
{
    window->SetID(kStartWindowID);
    // A fallback size for when the picture cannot be loaded; otherwise the picture's own size
    // replaces it below.
    window->SetSize(800, 600);
    // Tells a missing string from an empty one, so a missing string leaves the caption as it was.
    bool exists = false;
    cWQString caption = LoadGameString(kTitleStringGroup, 0x30, &exists);
    if (exists)
        window->SetCaption(caption);
    if (cKXBuffer* background = LoadGameImage(kScreenImageGroup, 1)) {
        cHandlerDialogInterface* dialog = nullptr;
        if (KXQuery(window, kIIDHandlerDialog, &dialog)) {
            dialog->SetBackground(1, background);
            dialog->Release();
        }
        window->SetSize(static_cast<int32_t>(background->GetWidth()), static_cast<int32_t>(background->GetHeight()));
        background->Release();
    }
    // Must follow the last SetSize, or the window would be centred by the fallback size.
    CenterInRoot(window);

    // Arguments are id, x, y, image, label id, label text and label offset. The first button's
    // label starts at y 163 + 172 = 335. The last button has text 0 and therefore no label.
    const cStartButton buttons[] = {
        StartButton(kStartOpenButtonID, 56, 163, 5, 0x25BD4213, 0x29, 172),
        StartButton(kStartNewButtonID, 291, 295, 4, 0x65BD4211, 0x28, 137),
        StartButton(kStartExitButtonID, 576, 190, 6, 0x35BD4215, 0x2C, 139),
        StartButton(kStartCenteredButtonID, 0, 483, 2, 0, 0, 0),
    };
    // Results are ignored: a button that cannot be made leaves the others and the window in place.
    for (const cStartButton& b : buttons)
        AddHoverButton(window, b.desc, b.x, b.y);

    enum class ePlace { kTitle, kBottomRight, kBottomLeft };
    struct cText {
        cLabelDesc desc;
        ePlace place;
    };
    const cText texts[] = {
        {{kStartTitleID, kTitleStringGroup, 0x30, 3, 0x10, kLabelTextColor, 0x202020}, ePlace::kTitle},
        {{kStartBottomRightID, 0x041F2625, 0x197, 8, 0x0E, kLabelTextColor, 0x202020}, ePlace::kBottomRight},
        {{kStartBottomLeftID, kEditorStringGroup, 0x18, 2, 0x0E, kLabelTextColor, 0x202020}, ePlace::kBottomLeft},
    };
    // A text starts at 0, 0 and is moved once its size is known. A title 200 wide in a window 800
    // wide goes to x (800 - 200) / 2 = 300.
    for (const cText& t : texts) {
        if (!AddLabel(window, t.desc, 0, 0))
            continue;
        cKXWinTextInterface* text = nullptr;
        if (!window->QueryChild(t.desc.id, kKXIIDWinText, reinterpret_cast<void**>(&text)))
            continue;
        // The margins are set after AddLabel has already sized the text, so it is sized again
        // before its width and height are read.
        text->SetMargins(4, 4);
        text->SizeToText();
        cKXWin* w = text->GetWindow();
        const int32_t width = window->GetWidth(), height = window->GetHeight();
        switch (t.place) {
        case ePlace::kTitle: w->MoveTo((width - w->GetWidth()) / 2, 104); break;
        case ePlace::kBottomRight: w->MoveTo(width - w->GetWidth(), height - w->GetHeight()); break;
        case ePlace::kBottomLeft: w->MoveTo(0, height - w->GetHeight()); break;
        }
        text->Release();
    }
    return true;
}

bool cButtonBarScreen::AddLabel(cKXWin* parent, const cLabelDesc& label, int32_t x, int32_t y)
{
    cKXWinStyle* style = KXGetWinStyle();
    if (style == nullptr || parent == nullptr)
        return false;
    const cWQString caption = LoadGameString(label.stringGroup, label.stringInstance);
    auto* text = static_cast<cKXWinTextInterface*>(style->CreateStaticText(label.id, caption.CStr()));
    if (text == nullptr)
        return false;
    cKXWin* window = text->GetWindow();
    // On failure the new text is released here, since no parent has taken it.
    if (!parent->AddChild(window)) {
        text->Release();
        return false;
    }
    // Font and caption must be in place before SizeToText, which measures with them.
    text->SetFont(style->GetFont(label.fontID));
    text->SetFlags(0x1, true);
    text->SetAlignment(label.alignment);
    text->SetColor(0, ToNativeColor(parent, label.textColor));
    text->SetColor(1, ToNativeColor(parent, label.secondColor));
    text->SizeToText();
    text->SetFillBackground(false);
    window->MoveTo(x, y);
    window->SetFlag(kKXWinFlagBuffered, true);
    text->Release();
    return true;
}

bool cButtonBarScreen::AddHoverButton(cKXWin* parent, const cHoverButtonDesc& button, int32_t x, int32_t y)
{
    if (parent == nullptr)
        return false;
    auto* region = new cImageRegionWindow();
    // This reference belongs to this function and is dropped on both ways out, after the last use
    // of region.
    region->AddRef();
    region->SetID(button.id);
    if (!parent->AddChild(region)) {
        region->Release();
        return false;
    }
    // Without a picture, or when loading fails, the button is still added and the call still
    // succeeds.
    if (button.imageInstance != 0) {
        if (cKXBuffer* image = LoadGameImage(button.imageGroup, button.imageInstance)) {
            // Keying changes the pixels of the loaded buffer, so it comes before the button gets
            // the picture.
            if ((button.options & kHoverButtonKeyMagenta) != 0)
                KeyMagenta(image);
            region->SetImage(image);
            image->Release();
        }
    }
    region->SizeToImage();
    region->MoveTo(x, y);
    region->SetFlag(kKXWinFlagZOrder, false);
    // The label is a child of parent, not of the button, so its position adds the button's own.
    // For a button at 291, 295 that is 200 wide, a label 100 wide with offset 137 lands at 291 +
    // 50 = 341, 432. A label that fails does not fail the button.
    if (button.labelInstance != 0) {
        const cLabelDesc label{button.labelID, button.labelGroup, button.labelInstance, 4, 0x10, kLabelTextColor,
                               0x404040};
        if (AddLabel(parent, label, 0, 0)) {
            if (cKXWin* text = parent->FindChild(button.labelID))
                text->MoveTo(region->GetLeft() + (region->GetWidth() - text->GetWidth()) / 2,
                             region->GetTop() + button.labelOffset);
        }
    }
    region->Release();
    return true;
}
