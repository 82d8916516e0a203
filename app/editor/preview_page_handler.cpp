/*
 * Supplies a dialog page with a building preview and four buttons for zooming and turning it.
 * CreatePageDialog makes the window and sets this object as its handler; the dialog's messages
 * then build the children, give the size limits and end the page. Clicks go out as queued requests
 * to the message server, and changes come back as broadcasts that the second DoMessage passes into
 * the preview. Build registers for those broadcasts and Destroy ends that, with mPreview and
 * mBuilt marking the time between.
 */
#include "app/editor/preview_page_handler.h"

#include "app/editor/building_preview_window.h"
#include "app/editor/editor_ids.h"
#include "building/construct_view/construct_view.h"
#include "building/conversion/converter_core.h"
#include "foundation/com/com_director.h"
#include "foundation/com/com_library.h"
#include "foundation/runtime/message_server.h"
#include "foundation/com/service_accessors.h"
#include "graphics/buffers/buffer.h"
#include "resources/kinds/orb_buffer.h"
#include "resources/kinds/string_resource.h"
#include "windows/core/script_win.h"
#include "windows/controls/win_btn.h"
#include "windows/core/win_messages.h"
#include "windows/core/win_style.h"

namespace {

// The converter core's current model until a caller gives another source.
cTabPageHandlerB::ModelSource gModelSource = &GetCurrentModel;

// The broadcasts of the construct view the page passes on, in the order of
// registering.
constexpr uint32_t kPreviewMessages[] = {
    kMsgConstructModelChanged,   kMsgConstructModelEdited, kMsgConstructViewBoxChanged, kMsgConstructAnchorChanged,
    kMsgConstructForward,        kMsgConstructCursorMoved, kMsgConstructZoomChanged,
};

}  // namespace

// The source is shared by all handlers, not kept per object; with a null one a model change leaves
// the preview's model alone.
void cTabPageHandlerB::SetModelSource(ModelSource source)
{
    gModelSource = source;
}

cTabPageHandlerB::~cTabPageHandlerB()
{
    if (mPreview != nullptr)
        mPreview->Release();
}

bool cTabPageHandlerB::QueryInterface(KXIID iid, void** out)
{
    if (out == nullptr)
        return false;
    // Each face is cast from this by its own base, as the bases may lie at different addresses in
    // the object; id 1 is answered with the loader face.
    if (iid == KXIID{1} || iid == kKXIIDWinLoader)
        *out = static_cast<cHandlerDialogLoader*>(this);
    else if (iid == kKXIIDWinBase)
        *out = static_cast<cKXMessageTarget*>(this);
    else
        return false;
    AddRef();
    return true;
}

// Both answer the count as it was before the call and move the module's
// lock; Release 0 when it destroys the handler.
uint32_t cTabPageHandlerB::AddRef()
{
    return AddRefLockedHandler(mRefCount);
}

uint32_t cTabPageHandlerB::Release()
{
    return ReleaseLockedHandler(this, mRefCount);
}

bool cTabPageHandlerB::CreatePageDialog(cKXWin** out)
{
    if (out == nullptr)
        return false;
    // The size used when the background picture cannot be had; otherwise the picture's own size
    // replaces it.
    int32_t width = 200, height = 200;
    cKXCOMLibrary* library = KXGetCOMLibrary();
    void* object = nullptr;
    if (library == nullptr || !library->GetClassObject(kCLSIDHandlerDialog, kIIDHandlerDialog, &object) ||
        object == nullptr)
        return false;
    auto* dialog = static_cast<cHandlerDialogInterface*>(object);
    cKXWin* window = dialog->GetWindow();
    window->SetBuffered(true);
    dialog->SetStyleFlag(kDialogNoFramePanel, true);
    dialog->SetStyleFlag(kDialogMovable, false);
    dialog->SetStyleFlag(kDialogCloseButton, false);
    dialog->SetStyleFlag(kDialogSideStrip, false);
    dialog->SetStyleFlag(kDialogNoOutline, true);
    dialog->SetStyleFlag(kDialogNoBackground, false);
    dialog->SetStyleFlag(kDialogEscapeCloses, false);
    dialog->SetFrameWidths(0, 0);
    const cKXPixelFormat format{4, 16};
    cORBBuffer background(kPreviewPageBackgroundInstance, kConstructImageGroup, 0, &format);
    if (cKXBuffer* image = background.GetBuffer()) {
        dialog->SetBackground(1, image);
        width = static_cast<int32_t>(image->GetWidth());
        height = static_cast<int32_t>(image->GetHeight());
    }
    window->SetSize(width, height);
    // The window is handed out even when this fails, so the caller has a reference to drop either
    // way.
    const bool result = dialog->SetHandler(static_cast<cHandlerDialogLoader*>(this));
    // The caller's reference is taken on the window, the interface's dropped.
    window->AddRef();
    dialog->Release();
    *out = window;
    return result;
}

bool cTabPageHandlerB::DoMessage(cKXWin* window, uint32_t type, uintptr_t param1, uintptr_t param2, uintptr_t)
{
    switch (type) {
    case kMsgHandlerDialogBuild: return Build(window);
    case kMsgHandlerDialogDestroy: return Destroy(window);
    case kMsgHandlerDialogGetSizeLimits: return GetSizeLimits(window, reinterpret_cast<int32_t*>(param1));
    case kKXWinMsgNotify: {
        if (param1 != kKXWinNotifyBtnClick)
            return false;
        uint32_t request = 0;
        // The click does not change the preview itself; it is queued as a request for whoever
        // listens. A button id not listed here answers false.
        switch (static_cast<uint32_t>(param2)) {
        case kPreviewZoomInButtonID: request = kMsgConstructZoomIn; break;
        case kPreviewRotateMinusButtonID: request = kMsgConstructTurnModelNeg; break;
        case kPreviewRotatePlusButtonID: request = kMsgConstructTurnModelPos; break;
        case kPreviewZoomOutButtonID: request = kMsgConstructZoomOut; break;
        default: return false;
        }
        cKXMessageServerInterface* server = KXGetMessageServer();
        return server != nullptr && server->QueueMessage(cKXMessage{request, 0, 0, 0}, false);
    }
    default: return false;
    }
}

bool cTabPageHandlerB::Build(cKXWin* window)
{
    // A second build message would make another preview over the first and register again; Destroy
    // clears the mark so the page can be built anew.
    if (mBuilt)
        return true;
    if (window == nullptr)
        return false;
    cKXRect r;
    window->GetArea(&r);
    auto* preview = new cBuildingPreviewWindow();
    // This reference belongs to mPreview and lasts until Destroy, apart from what the window holds
    // for its child.
    preview->AddRef();
    mPreview = preview;
    preview->SetID(kBuildingPreviewWindowID);
    preview->SetArea(17, 16, 188, 187);
    preview->SetFlag(kKXWinFlagZOrder, false);
    if (window->AddChild(preview)) {
        preview->MoveTo(17, 16);
        // From here r is the rectangle the button offsets count from: the preview's, or the
        // window's when the preview could not be added.
        preview->GetArea(&r);
    } else {
        // A preview that cannot be added is not kept.
        mPreview = nullptr;
        preview->Release();
        window->GetArea(&r);
    }
    const cKXPixelFormat format{4, 16};
    struct sButton {
        uint32_t id, image;
        int32_t dx, dy;
        uint32_t tip;
    };
    static constexpr sButton kButtons[] = {
        {kPreviewZoomInButtonID, 0xB3, 8, 127, 0xB4},
        {kPreviewRotateMinusButtonID, 0xB1, 36, 142, 0xB6},
        {kPreviewRotatePlusButtonID, 0xB2, 107, 142, 0xB7},
        {kPreviewZoomOutButtonID, 0xB4, 135, 128, 0xB5},
    };
    for (const sButton& b : kButtons) {
        cORBBuffer image(b.image, kConstructImageGroup, 0, &format);
        // With the preview at (17, 16) the zoom-in button goes to (25, 143) and the rotate-plus
        // button to (124, 158).
        AddButton(window, b.id, "", r.left + b.dx, r.top + b.dy, image.GetBuffer(), 2, b.tip);
    }
    Register(true);
    mBuilt = true;
    return true;
}

bool cTabPageHandlerB::Destroy(cKXWin*)
{
    // Ended before the preview is released, so no broadcast arrives for a preview that is gone.
    Register(false);
    if (mPreview != nullptr)
        mPreview->Release();
    mPreview = nullptr;
    mBuilt = false;
    return true;
}

void cTabPageHandlerB::Register(bool on)
{
    KXSetMessageTargets(static_cast<cKXMessageTarget*>(this), kPreviewMessages, on);
}

// Kind 2 is the one kind made here; another value adds nothing and answers false.
bool cTabPageHandlerB::AddButton(cKXWin* window, uint32_t id, const char* caption, int32_t x, int32_t y,
                                 cKXBuffer* image, uint32_t kind, uint32_t tip)
{
    cKXWinStyle* style = KXGetWinStyle();
    if (window == nullptr || style == nullptr || kind != 2)
        return false;
    cKXInterface* control = nullptr;
    if (image != nullptr) {
        cKXRect rect;
        image->GetRect(&rect);
        control = style->CreateButtonStyle3(id, caption, image, &rect, 0);
    } else {
        control = style->CreateButtonStyle2(id, caption, nullptr, nullptr, 0);
    }
    cKXWinBtnInterface* button = nullptr;
    // The query adds a reference of its own, so the one from the style is dropped right after,
    // whether or not the control is a button.
    const bool isButton = control != nullptr && KXQuery(control, kKXIIDWinBtn, &button);
    if (control != nullptr)
        control->Release();
    if (!isButton)
        return false;
    cKXWin* buttonWindow = button->GetWindow();
    buttonWindow->SetFlag(kKXWinFlagZOrder, false);
    if (tip != 0) {
        const cKXStringResRef text(tip, kEditorTipStringGroup);
        // A missing or empty string leaves the button without a tip but still added.
        if (const cWQStringInterface* string = text.GetInterface(); string != nullptr && string->Length() > 0) {
            button->SetTipText(*string);
            button->SetState(4, false);
            button->SetState(0x100, true);
            button->SetTipFlags(0x1000000);
        }
    }
    window->AddChild(buttonWindow);
    button->SizeToContent();
    buttonWindow->MoveTo(x, y);
    button->Release();
    return true;
}

bool cTabPageHandlerB::GetBackgroundSize(cKXWin* window, int32_t* width, int32_t* height)
{
    cHandlerDialogInterface* dialog = nullptr;
    if (window == nullptr || !KXQuery(window, kIIDHandlerDialog, &dialog))
        return false;
    uint32_t kind = 0;
    cKXBuffer* background = nullptr;
    const bool has = dialog->GetBackground(&kind, &background) && background != nullptr;
    if (has) {
        *width = static_cast<int32_t>(background->GetWidth());
        *height = static_cast<int32_t>(background->GetHeight());
    }
    dialog->Release();
    return has;
}

bool cTabPageHandlerB::GetSizeLimits(cKXWin* window, int32_t* limits)
{
    int32_t width = 0, height = 0;
    if (window == nullptr || limits == nullptr || !GetBackgroundSize(window, &width, &height))
        return false;
    // Least and greatest are the same, which fixes the page at its background's size: a picture
    // 200 by 240 gives 200, 240, 200, 240.
    limits[0] = limits[2] = width;
    limits[1] = limits[3] = height;
    return true;
}

bool cTabPageHandlerB::DoMessage(const cKXMessage& message)
{
    // Broadcasts before Build or after Destroy find no preview and are ignored.
    if (mPreview == nullptr)
        return false;
    switch (message.type) {
    case kMsgConstructModelChanged:
        // No parameter of the message is used here; the current model is asked of the source.
        if (gModelSource != nullptr)
            mPreview->SetModel(gModelSource());
        break;
    case kMsgConstructModelEdited: mPreview->Redraw(kPreviewRerender); break;
    case kMsgConstructZoomChanged: mPreview->mZoomLevel = static_cast<uint8_t>(message.param1); break;
    case kMsgConstructCursorMoved:
        // The parameter is a pointer whose target is copied during the call, so it need not
        // outlive the message's delivery.
        if (const auto* p = reinterpret_cast<const GridPos*>(message.param1))
            mPreview->mSlicePoint = *p;
        break;
    case kMsgConstructViewBoxChanged:
        if (const auto* box = reinterpret_cast<const GridBox*>(message.param1)) {
            mPreview->mViewBox = *box;
            mPreview->Redraw(kPreviewOverlay);
        }
        break;
    case kMsgConstructAnchorChanged: {
        const auto* point = reinterpret_cast<const cKXPoint*>(message.param1);
        const auto* rect = reinterpret_cast<const cKXRect*>(message.param2);
        // Point and rectangle belong together: when either is missing neither is changed, so the
        // overlay does not mix new with old.
        if (point != nullptr && rect != nullptr) {
            mPreview->mViewPoint = *point;
            mPreview->mViewRect = *rect;
            mPreview->Redraw(kPreviewOverlay);
        }
        break;
    }
    case kMsgConstructForward:
        // A forwarded message holds the inner message's id in param2 and its value in param3; just
        // the view mode concerns the preview.
        if (message.param2 == kMsgConstructSetViewMode)
            mPreview->mMode = static_cast<uint8_t>(message.param3);
        break;
    default: break;
    }
    return false;
}
