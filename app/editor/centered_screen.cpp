/*
 * Puts together a centred screen of pictures and shadowed texts on a handler dialog, and closes it
 * on a key release or left press. CreateWindow only makes the empty dialog; the build message that
 * reaches DoMessage later runs Build, which sizes and centres the window and then fills it. Build
 * walks a table of entries in two columns, and AddEntry moves a shared y downwards by the height
 * of the texts it places. Close posts a message instead of destroying the window, so the handler
 * that called it can return first.
 */
#include "app/editor/centered_screen.h"

#include "app/editor/construct_messages.h"
#include "foundation/com/com_director.h"
#include "foundation/com/com_library.h"
#include "foundation/com/service_accessors.h"
#include "graphics/buffers/buffer.h"
#include "windows/core/win.h"
#include "windows/controls/win_image.h"
#include "windows/core/win_messages.h"
#include "windows/core/win_mgr.h"
#include "windows/core/win_style.h"
#include "windows/controls/win_text.h"

namespace {

constexpr int32_t kEntryGap = 35;

// An image window showing the picture at (x, y) in its size, added to the
// parent; false when no image window can be made.
bool AddPicture(cKXWin* parent, cKXBuffer* picture, int32_t x, int32_t y)
{
    cKXCOMLibrary* library = KXGetCOMLibrary();
    void* p = nullptr;
    if (library == nullptr || !library->GetClassObject(kKXCLSIDWinImage, kKXIIDWinImage, &p) || p == nullptr)
        return false;
    auto* image = static_cast<cKXWinImageInterface*>(p);
    cKXWin* window = image->GetWindow();
    // SetArea takes right and bottom edges, not a size, so the picture's width and height are
    // added to its corner.
    window->SetArea(x, y, x + static_cast<int32_t>(picture->GetWidth()), y + static_cast<int32_t>(picture->GetHeight()));
    image->SetImage(picture);
    const bool added = parent->AddChild(window);
    image->Release();
    return added;
}

}  // namespace

bool cCenteredScreen::CreateWindow(cKXWin** out)
{
    if (out == nullptr)
        return false;
    bool ok = false;
    // MakeDialog can return a dialog and still report failure through ok. The dialog is then
    // released below and out stays untouched.
    cHandlerDialogInterface* dialog = MakeDialog({{kDialogNoFramePanel, true},
                                                  {kDialogMovable, false},
                                                  {kDialogCloseButton, false},
                                                  {kDialogSideStrip, false},
                                                  {kDialogNoOutline, true}},
                                                 &ok);
    if (dialog == nullptr)
        return false;
    // Its own pixel buffer: the screen is drawn once and then only copied.
    dialog->GetWindow()->SetBuffered(true);
    // The caller's reference is taken before the dialog's own is released, so the window survives
    // the handover.
    if (ok) {
        *out = dialog->GetWindow();
        (*out)->AddRef();
    }
    dialog->Release();
    return ok;
}

bool cCenteredScreen::DoMessage(cKXWin* window, uint32_t type, uintptr_t, uintptr_t, uintptr_t)
{
    switch (type) {
    case kKXWinMsgKeyDown: return true;  // swallowed: the release closes
    case kKXWinMsgKeyUp:
    case kKXWinMsgLeftButtonDown: return Close(window);
    // Build's result is dropped by the comma; the message counts as handled either way.
    case kMsgHandlerDialogBuild: return Build(window), true;
    case kMsgHandlerDialogDestroy: return true;
    default: return false;
    }
}

bool cCenteredScreen::Close(cKXWin* window)
{
    cKXWinMgr* manager = window->GetWindowManager();
    if (manager == nullptr)
        return true;
    // A modal window ends the modal loop that runs it, while any other window asks its parent to
    // destroy it.
    if (window->IsFlagSet(kKXWinFlagModal))
        manager->PostOSMessage(kKXWinMsgModalDone, reinterpret_cast<uintptr_t>(window), 0);
    else
        manager->PostWindowMessage(window->GetParent(), kKXWinMsgDestroy, reinterpret_cast<uintptr_t>(window), 0, 0);
    return true;
}

bool cCenteredScreen::Build(cKXWin* window)
{
    // Fallback size, used when the dialog interface or the background picture cannot be had;
    // otherwise the picture sets the size.
    cKXRect area{0, 0, 800, 600};
    cHandlerDialogInterface* dialog = nullptr;
    if (KXQuery(window, kIIDHandlerDialog, &dialog)) {
        if (cKXBuffer* background = LoadGameImage(kScreenImageGroup, 0x200)) {
            dialog->SetBackground(1, background);
            area.right = static_cast<int32_t>(background->GetWidth());
            area.bottom = static_cast<int32_t>(background->GetHeight());
            background->Release();
        }
        dialog->Release();
    }
    window->SetAreaRect(area);
    // A window of no size gets no buffer: the one asked for at creation
    // is made now that the size is known.
    if (!window->IsFlagSet(kKXWinFlagBuffered))
        window->SetBuffered(true);
    // Has to follow the sizing above, since the centred position depends on the window's size.
    CenterInRoot(window);

    if (cKXBuffer* title = LoadGameImage(kScreenImageGroup, 7)) {
        KeyMagenta(title);
        if (AddPicture(window, title, 20, 28)) {
            bool exists = false;
            const cWQString text = LoadGameString(kTitleStringGroup, 0x30, &exists);
            if (exists) {
                // The title text starts right under the picture: a picture 40 high at y 28 puts it
                // at 68. Without the picture there is no title text either.
                const int32_t y = static_cast<int32_t>(title->GetHeight()) + 28;
                if (cKXWinTextInterface* front = AddShadowedText(window, 20, y, 285, text, 0, 0x10))
                    front->Release();
            }
        }
        title->Release();
    }

    struct cEntry {
        int32_t x;
        uint32_t icon, heading, text;
    };
    // Entries of one column must stay next to each other, because the loop below starts again at
    // the top whenever x changes.
    const cEntry entries[] = {
        {305, 0x100, 0x320, 0x334}, {305, 0x101, 0x323, 0x337}, {305, 0x102, 0x325, 0x339},
        {538, 0x103, 0x321, 0x335}, {538, 0x104, 0x322, 0x336}, {538, 0x105, 0x324, 0x338},
        {538, 0x106, 0x326, 0x33A},
    };
    int32_t y = 126;
    int32_t column = entries[0].x;
    for (const cEntry& e : entries) {
        if (e.x != column) {
            column = e.x;
            y = 126;
        }
        // AddEntry moves y past the heading and text, and the gap is added after it. With a
        // heading of 18 and a text of 42, an entry at 126 is followed by one at 126 + 60 + 35 =
        // 221.
        AddEntry(window, e.x, &y, 233, e.icon, e.heading, e.text);
        y += kEntryGap;
    }
    return true;
}

// Only the texts move y. The icon's height is not counted, so a tall icon does not push the next
// entry down.
void cCenteredScreen::AddEntry(cKXWin* parent, int32_t x, int32_t* y, int32_t width, uint32_t icon,
                               uint32_t heading, uint32_t text)
{
    if (cKXBuffer* picture = LoadGameImage(kScreenImageGroup, icon)) {
        // The icon ends 5 pixels left of the text column: one 48 wide beside x 305 covers 252 to
        // 300.
        AddPicture(parent, picture, x - static_cast<int32_t>(picture->GetWidth()) - 5, *y);
        picture->Release();
    }
    struct cLine {
        uint32_t instance;
        int32_t indent;
        uint32_t font;
    };
    // The body text is indented by 15 and narrowed by the same amount, so both lines end at the
    // same right edge: 305 + 233 and 320 + 218 are both 538.
    for (const cLine& line : {cLine{heading, 0, 0x0E}, cLine{text, 15, 0x0F}}) {
        bool exists = false;
        const cWQString words = LoadGameString(kEditorStringGroup, line.instance, &exists);
        // A missing string takes no height, so what follows moves up.
        if (!exists)
            continue;
        if (cKXWinTextInterface* front =
                AddShadowedText(parent, x + line.indent, *y, width - line.indent, words, 0, line.font)) {
            *y += front->GetWindow()->GetHeight();
            front->Release();
        }
    }
}

cKXWinTextInterface* cCenteredScreen::AddShadowedText(cKXWin* parent, int32_t x, int32_t y, int32_t width,
                                                      const cWQString& text, uint32_t alignment, uint32_t fontID)
{
    cKXWinStyle* style = KXGetWinStyle();
    if (style == nullptr || parent == nullptr)
        return nullptr;
    struct cLayer {
        uint32_t id;
        int32_t x, y;
        uint32_t colour0, colour1;
    };
    // The id comes from the position, so texts at different places get different ids: (305, 126)
    // gives 126305 for the shadow and 126306 for the front.
    const uint32_t id = static_cast<uint32_t>(1000 * y + x);
    // The shadow comes first and the front text second; the test on the second element below
    // relies on this order.
    const cLayer layers[] = {{id, x + 2, y + 1, 0x202020, 0x1F1F1F}, {id + 1, x, y, 0xD47A48, 0x3D3D3D}};
    cKXWinTextInterface* front = nullptr;
    for (const cLayer& layer : layers) {
        auto* made = static_cast<cKXWinTextInterface*>(style->CreateStaticText(layer.id, text.CStr()));
        if (made == nullptr)
            continue;
        cKXWin* window = made->GetWindow();
        window->SetFlag(kKXWinFlagZOrder, false);
        made->SetFlags(0x2 | 0x1, true);
        made->SetAlignment(alignment);
        made->SetFont(style->GetFont(fontID));
        window->SetWidth(width);
        // Follows the font and the width because the text's height depends on both. AddEntry reads
        // that height to place the next line.
        made->SizeToText();
        made->SetColor(0, ToNativeColor(parent, layer.colour0));
        made->SetColor(1, ToNativeColor(parent, layer.colour1));
        window->MoveTo(layer.x, layer.y);
        const bool added = parent->AddChild(window);
        // The front text keeps its reference for the caller, and everything else is released here.
        // The address comparison works only because the loop variable is a reference to the array
        // element.
        if (&layer == &layers[1] && added) {
            front = made;
            continue;
        }
        made->Release();
    }
    return front;
}
