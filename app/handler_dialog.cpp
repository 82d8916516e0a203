/*
 * Runs a dialog that owns its frame, caption panel, side strip, drawing and dragging, and leaves
 * the content to a handler object asked by message. The handler must be set before Init, which
 * fails without one; Init adds the panel, computes the client rectangle mClient, lets the handler
 * build its content and then fits the size to it. SetArea bounds each new size, recomputes mClient
 * and asks the handler for a new layout. Messages other than the relayout one reach the handler
 * before the window's own handling. Shutdown tells the handler before letting go of it.
 */
#include "app/handler_dialog.h"

#include <algorithm>
#include <new>

#include "app/dialog_frame_panel.h"
#include "foundation/com/com_director.h"
#include "foundation/com/com_library.h"
#include "foundation/runtime/message_server.h"
#include "graphics/buffers/buffer.h"
#include "resources/resource_accessors.h"
#include "windows/controls/win_bevel.h"
#include "windows/core/win_mgr.h"
#include "windows/core/win_style.h"

namespace {

// Upper bound for width and height until the handler writes its own.
constexpr int32_t kNoLimit = 65535;
// The dialog's button flags and the panel flags they are passed on as.
struct FlagPair {
    uint32_t dialog;
    uint32_t panel;
};
constexpr FlagPair kPanelFlags[] = {
    {kDialogCloseButton, kPanelCloseShown},       {kDialogThirdButton, kPanelThirdShown},
    {kDialogSecondButton, kPanelSecondShown},     {kDialogCloseDisabled, kPanelCloseDisabled},
    {kDialogThirdDisabled, kPanelThirdDisabled}, {kDialogSecondDisabled, kPanelSecondDisabled},
};

// Compares the whole mask, so a flag reaches the panel only when it is passed alone; two flags
// joined in one mask find no pair.
const FlagPair* PanelFlagOf(uint32_t mask)
{
    for (const FlagPair& pair : kPanelFlags) {
        if (pair.dialog == mask)
            return &pair;
    }
    return nullptr;
}

// Limits are minimum width, minimum height, maximum width, maximum height. Left and top stay
// fixed: limits 100, 50, 300, 200 turn a rectangle of 80 by 400 at 0, 0 into one of 100 by 200.
void ApplyLimits(const int32_t limits[4], cKXRect& rect)
{
    const int32_t width = rect.right - rect.left;
    if (width < limits[0])
        rect.right = rect.left + limits[0];
    else if (width > limits[2])
        rect.right = rect.left + limits[2];
    const int32_t height = rect.bottom - rect.top;
    if (height < limits[1])
        rect.bottom = rect.top + limits[1];
    else if (height > limits[3])
        rect.bottom = rect.top + limits[3];
}

// The enumeration in FitBevelsToFrame asks for kKXIIDWinBevel, which is why child can be cast to
// the bevel interface; data carries the address of that method's local rectangle.
bool FitBevel(cKXWin*, uint32_t, void* child, uintptr_t data)
{
    static_cast<cKXWinBevelInterface*>(child)->FitToRect(*reinterpret_cast<const cKXRect*>(data));
    return true;
}

uint16_t StyleColour(uint32_t id)
{
    cKXWinStyle* style = KXGetWinStyle();
    return style != nullptr ? style->GetColorNative(id) : 0;
}

}  // namespace

// Gives null when memory runs out. The cast matters because the caller gets the interface face,
// not the address of the whole object.
cKXInterface* CreateHandlerDialog()
{
    cHandlerDialog* dialog = new (std::nothrow) cHandlerDialog();
    return dialog != nullptr ? static_cast<cHandlerDialogInterface*>(dialog) : nullptr;
}

cHandlerDialog::cHandlerDialog()
{
    SetStyleFlag(kDialogCloseButton, true);
    SetStyleFlag(kDialogEscapeCloses, true);
}

cHandlerDialog::~cHandlerDialog()
{
    Shutdown();
    // A dialog that never ran its Init still holds what it was given.
    SetBackground(0, nullptr);
    if (mFramePanel != nullptr)
        std::exchange(mFramePanel, nullptr)->Release();
    if (mHandler != nullptr)
        std::exchange(mHandler, nullptr)->Release();
}

bool cHandlerDialog::QueryInterface(KXIID iid, void** out)
{
    if (out == nullptr)
        return false;
    if (iid == kIIDHandlerDialog) {
        *out = static_cast<cHandlerDialogInterface*>(this);
        AddRef();
        return true;
    }
    if (iid == kKXIIDScriptWin) {
        *out = static_cast<cKXScriptWinInterface*>(static_cast<cHandlerDialogInterface*>(this));
        AddRef();
        return true;
    }
    return cKXWin::QueryInterface(iid, out);
}

bool cHandlerDialog::Ask(uint32_t type, uintptr_t param1, uintptr_t param2, uintptr_t param3)
{
    // Without a handler the answer is false, the same as a handler that declines, so callers fall
    // back to their own behaviour in both cases.
    return mHandler != nullptr && mHandler->DoMessage(this, type, param1, param2, param3);
}

// --- The interface ---------------------------------------------------------

bool cHandlerDialog::SetStyleFlag(uint32_t mask, bool on)
{
    mStyleFlags = on ? mStyleFlags | mask : mStyleFlags & ~mask;
    // Without a panel a button flag is just stored here; CreateFramePanel passes the stored flags
    // on later.
    if (mFramePanel != nullptr) {
        if (const FlagPair* pair = PanelFlagOf(mask)) {
            mFramePanel->SetPanelFlag(pair->panel, on);
            return true;
        }
    }
    // These two flags change which parts surround the client area, so the part is added or removed
    // first, then mClient is recomputed and the handler fitted to it. kDialogNoFramePanel works in
    // reverse: setting it removes the panel.
    if (mask == kDialogNoFramePanel || mask == kDialogSideStrip) {
        if (mask == kDialogNoFramePanel)
            on ? RemoveFramePanel() : CreateFramePanel();
        else
            on ? CreateSideStrip() : DestroySideStrip();
        mClient = ComputeClientRect(GetWidth(), GetHeight());
        FitToHandler();
    }
    return true;
}

bool cHandlerDialog::SetHandler(cKXInterface* handler)
{
    cHandlerDialogLoader* loader = nullptr;
    // The new handler is queried before the old one is released, so setting the same object again
    // does not drop its last reference. An object without the loader interface leaves the dialog
    // with no handler and gives false; null clears the handler and gives true.
    const bool answered = handler != nullptr && KXQuery(handler, kKXIIDWinLoader, &loader);
    if (mHandler != nullptr)
        mHandler->Release();
    mHandler = loader;
    return handler == nullptr || answered;
}

bool cHandlerDialog::SetDataByIndex(uint32_t index, uintptr_t value)
{
    if (index != 0)
        return false;
    mUserData = value;
    return true;
}

bool cHandlerDialog::GetDataByIndex(uint32_t index, uintptr_t* out)
{
    if (index != 0 || out == nullptr)
        return false;
    *out = mUserData;
    return true;
}

bool cHandlerDialog::GetFrameRect(cKXRect* out)
{
    if (out != nullptr)
        *out = mClient;
    return true;
}

bool cHandlerDialog::SetFrameWidths4(int32_t left, int32_t top, int32_t, int32_t)
{
    // One width serves left and right and one serves top and bottom, so the last two arguments are
    // not used. The values are stored in 8 bits, which limits them to 0 to 255.
    return SetFrameWidths(static_cast<uint8_t>(left), static_cast<uint8_t>(top));
}

bool cHandlerDialog::GetFrameWidths4(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom)
{
    for (int32_t* p : {left, right})
        if (p != nullptr)
            *p = mFrameWidthH;
    for (int32_t* p : {top, bottom})
        if (p != nullptr)
            *p = mFrameWidthV;
    return true;
}

bool cHandlerDialog::GetHandler(cHandlerDialogLoader** out)
{
    // The pointer is lent: no reference is added, so the caller must not release it.
    if (out != nullptr)
        *out = mHandler;
    return true;
}

bool cHandlerDialog::SetBackground(uint32_t kind, cKXBuffer* object)
{
    // The new object gains its reference before the old one loses its own, so passing the current
    // background again keeps it alive. Null clears the background.
    if (object != nullptr)
        object->AddRef();
    if (mBackground != nullptr)
        mBackground->Release();
    mBackground = object;
    mBackgroundKind = kind;
    return true;
}

bool cHandlerDialog::GetBackground(uint32_t* kind, cKXBuffer** object)
{
    if (kind != nullptr)
        *kind = mBackgroundKind;
    if (object != nullptr)
        *object = mBackground;
    return true;
}

bool cHandlerDialog::SetUserData(uintptr_t value)
{
    mUserData = value;
    return true;
}

bool cHandlerDialog::SetFrameWidths(uint8_t horizontal, uint8_t vertical)
{
    // Just stores the widths: mClient and the children keep their places until the next step that
    // computes them.
    mFrameWidthH = horizontal;
    mFrameWidthV = vertical;
    return true;
}

bool cHandlerDialog::GetFrameWidths(uint8_t* horizontal, uint8_t* vertical)
{
    if (horizontal != nullptr)
        *horizontal = mFrameWidthH;
    if (vertical != nullptr)
        *vertical = mFrameWidthV;
    return true;
}

bool cHandlerDialog::CreateChild(uint32_t id, uint8_t shape, uint8_t edgeFlags, const cKXRect& rect)
{
    // Ids must stay unique among the children, since FindChild and DestroyChildByID look a child
    // up by its id.
    if (HasChildID(id))
        return false;
    void* p = nullptr;
    cKXCOMLibrary* library = KXGetCOMLibrary();
    if (library == nullptr || !library->GetClassObject(kKXCLSIDWinBevel, kKXIIDWinBevel, &p))
        return false;
    cKXWinBevelInterface* bevel = static_cast<cKXWinBevelInterface*>(p);
    cKXWin* window = bevel->GetWindow();
    window->SetID(id);
    window->SetAreaRect(rect);
    window->SetFlag(kKXWinFlagZOrder, false);
    bevel->SetBackColorNative(StyleColour(kStyleColorBevelFace));
    bevel->SetAllEdgeColorsNative(StyleColour(kStyleColorBevelEdge));
    bevel->SetShape(shape);
    bevel->SetEdgeFlags(edgeFlags);
    // The reference from GetClassObject is released on both paths. A window that could not be
    // added has no parent to destroy it, so the manager is asked to do so first.
    if (!AddChild(window)) {
        if (cKXWinMgr* manager = GetWindowManager())
            manager->DestroyWindow(window);
        bevel->Release();
        return false;
    }
    bevel->Release();
    return true;
}

bool cHandlerDialog::PlaceChild(uint32_t id, int32_t y)
{
    // The bar overlaps its neighbour by one pixel. With a frame width of 4 the side strip covers x
    // 4 to 12 and the bar starts at 11; without the strip it starts at 3, one pixel into the
    // frame.
    const int32_t left = IsStyleFlagSet(kDialogSideStrip) ? mFrameWidthH + 7 : mFrameWidthH - 1;
    return CreateChild(id, 3, 0x0E, cKXRect{left, y, GetWidth() - mFrameWidthH, y + 8});
}

bool cHandlerDialog::DestroyChildByID(uint32_t id)
{
    cKXWin* child = FindChild(id);
    return child != nullptr && DestroyWindow(child);
}

// --- Geometry --------------------------------------------------------------

cKXRect cHandlerDialog::ComputeClientRect(int32_t width, int32_t height)
{
    // From left to right come frame, strip, frame, client, frame. With both frame widths 4, a
    // strip and a panel 20 high placed at y 4, a window of 220 by 132 gives left 16, top 28, right
    // 216 and bottom 128. The bottom never rises above the top, so a very low window gets a client
    // height of 0.
    const int32_t fx = mFrameWidthH;
    const int32_t fy = mFrameWidthV;
    cKXRect client;
    client.left = IsStyleFlagSet(kDialogSideStrip) ? 2 * fx + 8 : fx;
    client.right = width - fx;
    client.top = mFramePanel != nullptr ? mFramePanel->GetBottom() + fy : fy;
    client.bottom = std::max(height - fy, client.top);
    return client;
}

cKXRect cHandlerDialog::ClientToOuterRect(const cKXRect& client)
{
    // The reverse of ComputeClientRect: with the same parts and widths, client 16, 28, 216, 128
    // gives back 0, 0, 220, 132. A change to the spacing has to be made in both methods and in
    // LimitedOuterSize.
    const int32_t fx = mFrameWidthH;
    const int32_t fy = mFrameWidthV;
    cKXRect outer{client.left - fx, client.top - fy, client.right + fx, client.bottom + fy};
    if (IsStyleFlagSet(kDialogSideStrip))
        outer.left -= fx + 8;
    if (mFramePanel != nullptr)
        outer.top = client.top - mFramePanel->GetHeight() - 2 * fy;
    return outer;
}

bool cHandlerDialog::LimitedOuterSize(cKXRect client, int32_t* width, int32_t* height)
{
    // The handler may change the limits and also the client rectangle, which is a copy, so mClient
    // stays as it was. When it declines, width and height are left untouched; SetArea relies on
    // that to keep the size it had worked out.
    int32_t limits[4] = {0, 0, kNoLimit, kNoLimit};
    if (!Ask(kMsgHandlerDialogGetSizeLimits, reinterpret_cast<uintptr_t>(limits), reinterpret_cast<uintptr_t>(&client),
             0))
        return false;
    ApplyLimits(limits, client);
    const int32_t fx = mFrameWidthH;
    const int32_t fy = mFrameWidthV;
    *width = client.right - client.left + 2 * fx + (IsStyleFlagSet(kDialogSideStrip) ? fx + 8 : 0);
    *height = client.bottom - client.top + 2 * fy + (mFramePanel != nullptr ? mFramePanel->GetHeight() + fy : 0);
    return true;
}

void cHandlerDialog::FitBevelsToFrame()
{
    // Bevels are fitted to the area inside the frame, not to mClient, because the caption panel
    // and the side strip lie outside the client area.
    const cKXRect frame{mFrameWidthH, mFrameWidthV, GetWidth() - mFrameWidthH, GetHeight() - mFrameWidthV};
    EnumChildren(kKXIIDWinBevel, &FitBevel, reinterpret_cast<uintptr_t>(&frame));
}

bool cHandlerDialog::FitToHandler()
{
    if (mHandler == nullptr)
        return false;
    int32_t width = 0;
    int32_t height = 0;
    // A size outside the handler's limits is corrected through SetSize, and no layout is asked for
    // here. When the size already fits, or the handler sets no limits, the layout request goes out
    // at once with the current mClient.
    if (LimitedOuterSize(mClient, &width, &height) && (width != GetWidth() || height != GetHeight())) {
        SetSize(width, height);
        return true;
    }
    Ask(kMsgHandlerDialogLayout, reinterpret_cast<uintptr_t>(&mClient), 0, 0);
    return true;
}

bool cHandlerDialog::SetArea(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // The dialog's own minimum comes first: with mMinWidth 136, a request for a width of 100 is
    // treated as 136.
    int32_t width = std::max(right - left, mMinWidth);
    int32_t height = std::max(bottom - top, mMinHeight);
    // A plain move keeps mClient valid, as it is relative to the window, so the handler is not
    // asked to lay out again.
    if (width == GetWidth() && height == GetHeight())
        return cKXWin::SetArea(left, top, left + width, top + height);
    // The handler limits the client area, not the window, so the wanted size is converted to a
    // client rectangle and the result back to an outer size.
    if (mHandler != nullptr)
        LimitedOuterSize(ComputeClientRect(width, height), &width, &height);
    cKXWin::SetArea(left, top, left + width, top + height);
    // The bevels go first because fitting can move the bottom edge of the caption panel, from
    // which ComputeClientRect takes the client's top.
    FitBevelsToFrame();
    mClient = ComputeClientRect(width, height);
    if (mHandler != nullptr)
        Ask(kMsgHandlerDialogLayout, reinterpret_cast<uintptr_t>(&mClient), 0, 0);
    return true;
}

// --- Life --------------------------------------------------------------------

bool cHandlerDialog::Init()
{
    if (IsCreated())
        return true;
    cKXWin::Init();
    cKXWinStyle* style = KXGetWinStyle();
    if (style == nullptr || mHandler == nullptr)
        return false;
    // A background given before Init is kept; the style's picture is just the default.
    if (mBackground == nullptr)
        SetBackground(0, style->GetItem(kStyleItemDialogBackground));
    if (!IsStyleFlagSet(kDialogNoFramePanel))
        CreateFramePanel();
    FitBevelsToFrame();
    mClient = ComputeClientRect(GetWidth(), GetHeight());
    // The result is remembered so that Shutdown removes the target only if it was really added.
    if (cKXMessageServerInterface* server = KXGetMessageServer())
        mRelayoutTarget = server->AddTarget(this, kMsgHandlerDialogRelayout);
    if (cKXWinMgr* manager = GetWindowManager()) {
        manager->SetCapture(nullptr);
        manager->SetFocus(this);
    }
    // Asked once the panel and mClient are in place, so the handler can read the client area
    // through GetFrameRect while it builds. If it declines, Init fails and no fitting takes place.
    if (!Ask(kMsgHandlerDialogBuild, 0, 0, 0))
        return false;
    FitToHandler();
    return true;
}

bool cHandlerDialog::Shutdown()
{
    if (!IsCreated())
        return true;
    Hide();
    if (mRelayoutTarget) {
        if (cKXMessageServerInterface* server = KXGetMessageServer())
            server->RemoveTarget(this, kMsgHandlerDialogRelayout);
        mRelayoutTarget = false;
    }
    // The member is cleared before the release, so code reached from the release finds no panel
    // here.
    if (mFramePanel != nullptr)
        std::exchange(mFramePanel, nullptr)->Release();
    SetBackground(0, nullptr);
    // Must come before the handler is released, as Ask needs mHandler to deliver the message.
    Ask(kMsgHandlerDialogDestroy, 0, 0, 0);
    if (mHandler != nullptr)
        std::exchange(mHandler, nullptr)->Release();
    // The game's state, when the application offers one, takes the focus
    // back with the window of its value; this program has none.
    cKXWin* focusTarget = nullptr;
    if (GetGameStateService() != nullptr)
        if (cORBGameStateInterface* value = GetGameStateValue())
            focusTarget = value->GetWindow();
    // The focus target is looked up before this call and given the focus after it, when this
    // window has already been shut down.
    const bool result = cKXWin::Shutdown();
    if (cKXWinMgr* manager = GetWindowManager(); manager != nullptr && focusTarget != nullptr)
        manager->SetFocus(focusTarget);
    return result;
}

bool cHandlerDialog::CreateFramePanel()
{
    if (mFramePanel != nullptr)
        return true;
    const uint16_t face = StyleColour(kStyleColorBevelFace);
    const uint16_t edge = StyleColour(kStyleColorBevelEdge);
    cDialogFramePanel* panel = new (std::nothrow) cDialogFramePanel();
    if (panel == nullptr)
        return false;
    // This reference belongs to mFramePanel and is given back by RemoveFramePanel, Shutdown, the
    // destructor or the failure path below.
    panel->AddRef();
    mFramePanel = panel;
    const int32_t fx = mFrameWidthH;
    const int32_t fy = mFrameWidthV;
    panel->SetID(kFramePanelID);
    panel->MoveTo(fx, fy);
    panel->SetFlag(kKXWinFlagZOrder, false);
    // Setting each flag to the value it already has changes nothing in the dialog but sends it to
    // the panel. This needs mFramePanel to be set, which is why it is assigned before AddChild.
    for (uint32_t flag : {kDialogCloseButton, kDialogThirdButton, kDialogSecondButton, kDialogCloseDisabled,
                          kDialogThirdDisabled, kDialogSecondDisabled})
        SetStyleFlag(flag, IsStyleFlagSet(flag));
    panel->SetEdgeFlags(0x0F);
    panel->SetShape(5);
    panel->cKXWinBevel::SetBackColorNative(face);
    panel->SetAllEdgeColorsNative(edge);
    if (!AddChild(panel)) {
        mFramePanel = nullptr;
        panel->Release();
        return false;
    }
    // Looks like a no-op, but SetCaption also copies the text to the panel, which now exists.
    SetCaption(GetCaption());
    panel->FitToRect(cKXRect{fx, fy, GetWidth() - fx, GetHeight() - fy});
    // Leaves 128 pixels between the two side frames: a frame width of 4 gives a minimum of 136.
    mMinWidth = 128 + 2 * fx;
    mMinHeight = panel->MinHeight() + 2 * fy;
    if (GetWidth() < mMinWidth || GetHeight() < mMinHeight)
        SetSize(mMinWidth, mMinHeight);
    // An existing strip ran up to the top frame and now has to start on the panel's last row. The
    // order flag is raised just for the move to the front, which puts the strip above the new
    // panel.
    if (cKXWin* strip = FindChild(kSideStripID)) {
        strip->SetFlag(kKXWinFlagZOrder, true);
        BringChildToFront(strip);
        strip->SetFlag(kKXWinFlagZOrder, false);
        strip->SetArea(fx, panel->GetBottom() - 1, fx + 8, GetHeight() - fy);
    }
    return true;
}

bool cHandlerDialog::RemoveFramePanel()
{
    if (mFramePanel == nullptr)
        return true;
    RemoveChild(mFramePanel);
    std::exchange(mFramePanel, nullptr)->Release();
    // Without a panel nothing but the frame itself sets a minimum, and the strip below grows up to
    // the top frame again.
    mMinWidth = 2 * mFrameWidthH;
    mMinHeight = 2 * mFrameWidthV;
    if (cKXWin* strip = FindChild(kSideStripID))
        strip->SetArea(mFrameWidthH, mFrameWidthV, mFrameWidthH + 8, GetHeight() - mFrameWidthV);
    return true;
}

bool cHandlerDialog::CreateSideStrip()
{
    if (HasChildID(kSideStripID))
        return true;
    const int32_t fx = mFrameWidthH;
    const int32_t fy = mFrameWidthV;
    const int32_t top = mFramePanel != nullptr ? mFramePanel->GetBottom() - 1 : fy;
    if (!CreateChild(kSideStripID, 4, 0x0D, cKXRect{fx, top, fx + 8, GetHeight() - fy}))
        return false;
    // The order of this list matters: the strip goes to the back first and the panel after it, so
    // the panel ends up beneath the strip where they share a row of pixels. Without a panel its
    // entry is null and is skipped.
    for (cKXWin* child : {FindChild(kSideStripID), static_cast<cKXWin*>(mFramePanel)}) {
        if (child == nullptr)
            continue;
        child->SetFlag(kKXWinFlagZOrder, true);
        SendChildToBack(child);
        child->SetFlag(kKXWinFlagZOrder, false);
    }
    return true;
}

bool cHandlerDialog::DestroySideStrip()
{
    if (cKXWin* strip = FindChild(kSideStripID))
        DestroyWindow(strip);
    return true;
}

// --- Drawing and hit tests ---------------------------------------------------

void cHandlerDialog::DrawOutline(cKXBuffer* buffer, const cKXRect& a)
{
    // Right and bottom lie just past the area, hence the 1 taken off: an area from 0 to 100 has
    // its last column at 99. Left and top share one colour, right and bottom the other.
    buffer->DrawLine(a.left, a.top, a.left, a.bottom - 1, 0xFFFF, 1);
    buffer->DrawLine(a.left, a.top, a.right - 1, a.top, 0xFFFF, 1);
    buffer->DrawLine(a.right - 1, a.top, a.right - 1, a.bottom - 1, 0, 1);
    buffer->DrawLine(a.left, a.bottom - 1, a.right - 1, a.bottom - 1, 0, 1);
}

bool cHandlerDialog::Draw()
{
    if (IsStyleFlagSet(kDialogNoDraw))
        return true;
    cKXBuffer* buffer = GetDrawBuffer();
    if (buffer == nullptr)
        return false;
    const cKXRect& area = GetDrawRectRef();
    const bool background = !IsStyleFlagSet(kDialogNoBackground);
    const bool outline = !IsStyleFlagSet(kDialogNoOutline);
    // With a picture set, the plain back colour is not used, even when the background is switched
    // off; then at most the outline is drawn. Each lock is released with the same mode before the
    // next is taken.
    if (mBackground != nullptr) {
        if (background) {
            if (!buffer->Lock(kKXLockBlit))
                return false;
            cKXRect whole;
            mBackground->GetRect(&whole);
            if (mBackgroundKind == 0) {
                // The whole picture repeated over the window from its corner.
                buffer->TileBlit(mBackground, &whole, &area, 0, 0, nullptr);
            } else if (mBackgroundKind == 1) {
                buffer->Blit(mBackground, &whole, &area, nullptr);
            } else if (mBackgroundKind == 2) {
                // Takes the upper left ninth of the picture as the source: from a picture of 96 by
                // 96, the 32 by 32 piece at its corner is stretched over the area.
                const cKXRect ninth{0, 0, whole.right / 3, whole.bottom / 3};
                buffer->StretchBlit(mBackground, &ninth, &area, nullptr);
            }
            buffer->Unlock(kKXLockBlit);
        }
        if (outline) {
            if (!buffer->Lock(kKXLockLines))
                return false;
            DrawOutline(buffer, area);
            buffer->Unlock(kKXLockLines);
        }
        return true;
    }
    if (background && outline) {
        buffer->DrawBevel(&area, GetBackColorNative(), 1, 1);
    } else if (outline) {
        if (!buffer->Lock(kKXLockLines))
            return false;
        DrawOutline(buffer, area);
        buffer->Unlock(kKXLockLines);
    } else if (background) {
        if (!buffer->Lock(kKXLockColorFill))
            return false;
        buffer->FillRect(GetBackColorNative(), &area, nullptr);
        buffer->Unlock(kKXLockColorFill);
    }
    return true;
}

// The handler may give the dialog a shape of its own. Its return value says whether it answered,
// and inside holds the answer; if it declines, the base window decides.
bool cHandlerDialog::ContainsLocalPoint(int32_t x, int32_t y)
{
    if (mHandler != nullptr) {
        bool inside = false;
        // x goes into the high 16 bits and y into the low 16, so 5, 3 becomes 0x00050003. The
        // casts keep a negative value from spilling into the other half: y -1 fills just the low
        // half with 0xFFFF.
        const uint32_t packed = static_cast<uint32_t>(static_cast<uint16_t>(x)) << 16 | (static_cast<uint32_t>(y) & 0xFFFF);
        if (Ask(kMsgHandlerDialogHitTest, packed, reinterpret_cast<uintptr_t>(&inside), 0))
            return inside;
    }
    return cKXWin::ContainsLocalPoint(x, y);
}

bool cHandlerDialog::ContainsScreenPoint(int32_t x, int32_t y)
{
    ScreenToLocal(&x, &y);
    return ContainsLocalPoint(x, y);
}

void cHandlerDialog::SetCaption(const cWQStringInterface& caption)
{
    // Copied first because the argument may be the window's own caption, as in CreateFramePanel,
    // and would otherwise be read while it is being replaced.
    const cWQString copy(caption);
    cKXWin::SetCaption(copy);
    if (mFramePanel != nullptr)
        mFramePanel->SetCaption(copy);
}

// Gives 0 for no drag, 1 for moving, 2 to 5 for the left, right, top and bottom edges and 6 to 9
// for the corners upper left, upper right, lower left and lower right. In a resizable window of
// 200 by 100 with frame widths of 4, the point 2, 50 gives 2 and 198, 98 gives 9. OnMouseMove
// depends on these numbers.
int32_t cHandlerDialog::GetHitZone(int32_t x, int32_t y)
{
    if (x >= mClient.left && x <= mClient.right && y >= mClient.top && y <= mClient.bottom)
        return 0;
    const int32_t fx = mFrameWidthH;
    const int32_t fy = mFrameWidthV;
    const int32_t width = GetWidth();
    const int32_t height = GetHeight();
    int32_t zone = 0;
    if (IsStyleFlagSet(kDialogResizable)) {
        if (x < fx)
            zone = y < fy ? 6 : y <= height - fy ? 2 : 8;
        else if (x > width - fx)
            zone = y < fy ? 7 : y <= height - fy ? 3 : 9;
        else
            zone = y < fy ? 4 : y > height - fy ? 5 : 0;
    }
    // Tested last so that the caption panel wins over an edge zone where the two touch.
    if (IsStyleFlagSet(kDialogMovable) && mFramePanel != nullptr) {
        const cKXRect* panel = mFramePanel->GetAreaRect();
        if (x >= panel->left && x <= panel->right && y >= panel->top && y <= panel->bottom)
            return 1;
    }
    return zone;
}

// --- Input -------------------------------------------------------------------

bool cHandlerDialog::DoMessage(const cKXMessage& message)
{
    if (message.type == kMsgHandlerDialogRelayout) {
        // The message names its dialog by id, so one meant for another dialog is left unanswered.
        if (message.param1 != GetID())
            return false;
        FitToHandler();
        return true;
    }
    // For these types the handler is told but cannot stop the message: its answer is dropped and
    // the base window still handles it.
    if (message.type >= 7 && message.type <= 12) {
        Ask(message.type, message.param1, message.param2, message.param3);
        return cKXWin::DoMessage(message);
    }
    // A handler that answers true ends the message here, so it can replace the dialog's own key,
    // mouse and notification handling.
    if (Ask(message.type, message.param1, message.param2, message.param3))
        return true;
    return cKXWin::DoMessage(message);
}

bool cHandlerDialog::Close()
{
    // A modal dialog is not destroyed here: the manager gets a message with this window and the
    // close button's id as the result.
    if (IsFlagSet(kKXWinFlagModal)) {
        if (cKXWinMgr* manager = GetWindowManager())
            manager->PostOSMessage(kKXWinMsgModalDone, reinterpret_cast<uintptr_t>(static_cast<cKXWin*>(this)),
                                   kFrameCloseButtonID);
        return true;
    }
    // Posted, not sent, so this window still exists while the key or click that closed it is being
    // finished.
    PostWindowMessage(GetParent(), kKXWinMsgDestroy, reinterpret_cast<uintptr_t>(static_cast<cKXWin*>(this)), 0, 0);
    return true;
}

bool cHandlerDialog::OnKeyDown(uint32_t key, uint32_t modifiers)
{
    // Escape closes, and so does key 0x73 together with modifier bit 4; both depend on the same
    // style flag.
    if (IsStyleFlagSet(kDialogEscapeCloses) && (key == 0x1B || (key == 0x73 && (modifiers & 4) != 0)))
        return Close();
    if (IsFlagSet(kKXWinFlagModal))
        return false;
    // A dialog that is not modal lets its owner see keys it did not use; a modal one keeps them
    // from the owner.
    return SendWindowMessage(GetOwner(), kKXWinMsgKeyDown, key, modifiers, 0);
}

bool cHandlerDialog::OnKeyUp(uint32_t key, uint32_t modifiers)
{
    if (IsFlagSet(kKXWinFlagModal))
        return false;
    return SendWindowMessage(GetOwner(), kKXWinMsgKeyUp, key, modifiers, 0);
}

bool cHandlerDialog::OnNotify(uint32_t code, uintptr_t data)
{
    if (code == kKXWinNotifyBtnClick && data == kFrameCloseButtonID)
        return Close();
    return false;
}

bool cHandlerDialog::OnLeftButtonDown(int32_t x, int32_t y, uint32_t)
{
    mDragZone = GetHitZone(x, y);
    if (mDragZone != 0) {
        // The capture keeps mouse moves coming when the pointer leaves the window. Without it the
        // zone goes back to 0, so OnMouseMove does not start a drag that might miss its button
        // release.
        if (SetCapture()) {
            mAnchorX = x;
            mAnchorY = y;
        } else {
            mDragZone = 0;
        }
    }
    return true;
}

bool cHandlerDialog::OnLeftButtonUp(int32_t, int32_t, uint32_t)
{
    if (mDragZone == 0)
        return false;
    mDragZone = 0;
    ReleaseCapture();
    return true;
}

bool cHandlerDialog::OnMouseMove(int32_t x, int32_t y, uint32_t)
{
    if (mDragZone == 0)
        return true;
    // Points are relative to the window. Moving the left or top edge moves the origin too, so the
    // anchor stays valid; moving the right or bottom edge does not, so the anchor must follow the
    // pointer. With the anchor at 198 and the pointer at 203, zone 3 widens by 5 and sets the
    // anchor to 203; the next point, 204, then adds 1 and not 6.
    const int32_t dx = x - mAnchorX;
    const int32_t dy = y - mAnchorY;
    switch (mDragZone) {
    case 1: MoveBy(dx, dy); break;
    case 2:
        // The window moves by dx and its width shrinks by dx, which keeps the right edge in place:
        // dx -5 moves it 5 to the left and makes it 5 wider.
        MoveBy(dx, 0);
        SetWidth(GetWidth() - dx);
        break;
    case 3:
        SetWidth(GetWidth() + dx);
        mAnchorX += dx;
        break;
    case 4:
        MoveBy(0, dy);
        SetHeight(GetHeight() - dy);
        break;
    case 5:
        SetHeight(GetHeight() + dy);
        mAnchorY += dy;
        break;
    case 6:
        MoveBy(dx, dy);
        SetSize(GetWidth() - dx, GetHeight() - dy);
        break;
    case 7:
        // A mixed corner: the top edge moves the origin, so just the horizontal anchor has to
        // follow.
        MoveBy(0, dy);
        SetSize(GetWidth() + dx, GetHeight() - dy);
        mAnchorX += dx;
        break;
    case 8:
        MoveBy(dx, 0);
        SetSize(GetWidth() - dx, GetHeight() + dy);
        mAnchorY += dy;
        break;
    case 9:
        SetSize(GetWidth() + dx, GetHeight() + dy);
        mAnchorX += dx;
        mAnchorY += dy;
        break;
    default: break;
    }
    return true;
}
