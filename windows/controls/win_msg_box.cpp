/*
 * Builds a message box from child windows and reports which button was pressed. A setter stores
 * the text and style, Init creates, measures and places the parts and centres the box, and Draw
 * paints the ground and frame behind them. A mouse click reaches OnNotify, which posts the result
 * to the window manager; Enter, Escape and Alt+F4 are turned into clicks on the buttons the box
 * holds. The part pointers are counted references that Init fills and Shutdown releases, so the
 * setters, which only null them, belong before Init.
 */
#include "windows/controls/win_msg_box.h"

#include "foundation/runtime/message.h"
#include "foundation/com/service_accessors.h"
#include "graphics/buffers/buffer.h"
#include "windows/controls/win_btn.h"
#include "windows/core/win_messages.h"
#include "windows/core/win_mgr.h"
#include "windows/core/win_style.h"
#include "windows/controls/win_text.h"

namespace {

constexpr uint32_t kKeyEnter = 0x0D;
constexpr uint32_t kKeyEscape = 0x1B;
constexpr uint32_t kKeyF4 = 0x73;
constexpr int32_t kButtonWidth = 100;
constexpr int32_t kButtonGap = 8;
constexpr int32_t kMinimumWidth = 200;
constexpr int32_t kWidthStep = 16;

struct cButtonLook {
    int32_t id;
    const char* caption;
    uint8_t r, g, b;
};
constexpr cButtonLook kButtonLooks[] = {
    {kKXMsgBoxAbort, "Abort", 192, 0, 0},   {kKXMsgBoxCancel, "Cancel", 192, 0, 0},
    {kKXMsgBoxIgnore, "Ignore", 192, 192, 0}, {kKXMsgBoxNo, "No", 192, 0, 0},
    {kKXMsgBoxOK, "OK", 0, 192, 0},        {kKXMsgBoxRetry, "Retry", 0, 192, 0},
    {kKXMsgBoxYes, "Yes", 0, 192, 0},
};

// Gives null for an id outside the table; CreateButton then throws away the button it has begun.
const cButtonLook* FindLook(int32_t id)
{
    for (const cButtonLook& look : kButtonLooks) {
        if (look.id == id)
            return &look;
    }
    return nullptr;
}

// The buttons of a set, left to right; the count is 0 for an unknown set.
struct cButtonSet {
    int32_t ids[3];
    int count;
};
// The order matters beyond the layout: Init makes the first id the Enter button and the last the
// Escape button. With Abort, Retry, Ignore, Enter clicks Abort, Escape clicks Ignore, and Retry
// has no key.
cButtonSet ButtonsOf(uint32_t set)
{
    switch (set) {
    case kKXMsgBoxOKOnly: return {{kKXMsgBoxOK}, 1};
    case kKXMsgBoxOKCancel: return {{kKXMsgBoxOK, kKXMsgBoxCancel}, 2};
    case kKXMsgBoxRetryCancel: return {{kKXMsgBoxRetry, kKXMsgBoxCancel}, 2};
    case kKXMsgBoxYesNo: return {{kKXMsgBoxYes, kKXMsgBoxNo}, 2};
    case kKXMsgBoxYesNoCancel: return {{kKXMsgBoxYes, kKXMsgBoxNo, kKXMsgBoxCancel}, 3};
    case kKXMsgBoxAbortRetryIgnore: return {{kKXMsgBoxAbort, kKXMsgBoxRetry, kKXMsgBoxIgnore}, 3};
    default: return {{}, 0};
    }
}

// Buttons of 100 with gaps of 8; an unknown set counts as 200.
int32_t RowWidth(uint32_t set)
{
    const int count = ButtonsOf(set).count;
    return count == 0 ? kMinimumWidth : count * kButtonWidth + (count - 1) * kButtonGap;
}

// Takes the pointer by reference so that it is null afterwards; a second Shutdown, such as the
// destructor's after a Close, then releases nothing twice.
template <class T>
void ReleaseHeld(T*& part)
{
    if (part != nullptr)
        part->Release();
    part = nullptr;
}

}  // namespace

cKXWinMsgBox::cKXWinMsgBox()
{
    // The same colour Init gives the box itself, so the caption strip blends in unless a setter
    // changes it.
    mCaptionColor = RGBToNative(124, 144, 255);
}

cKXWinMsgBox::cKXWinMsgBox(cKXWinMgr* manager, cWQKeyboardState* keyboardState)
    : cKXWinDialog(manager, keyboardState)
{
    mCaptionColor = RGBToNative(124, 144, 255);
}

cKXWinMsgBox::~cKXWinMsgBox()
{
    // Inside a destructor the virtual call stays in this class, so Shutdown runs while the members
    // still exist.
    Close();
}

bool cKXWinMsgBox::QueryInterface(KXIID iid, void** out)
{
    if (out == nullptr)
        return false;
    // The interface is the second base, so its address differs from the object's; the cast makes
    // the adjustment. The reference added here belongs to the caller.
    if (iid == kKXIIDWinMsgBox) {
        *out = static_cast<cKXWinMsgBoxInterface*>(this);
        AddRef();
        return true;
    }
    return cKXWinDialog::QueryInterface(iid, out);
}

// Drops the pointers without releasing them. This is right only while they hold no references;
// once Init has run, ReleaseParts is the one to use.
void cKXWinMsgBox::ForgetParts()
{
    mDefault = mCancel = nullptr;
    mCaptionText = mMessageText = nullptr;
}

void cKXWinMsgBox::ReleaseParts()
{
    ReleaseHeld(mDefault);
    ReleaseHeld(mCancel);
    ReleaseHeld(mCaptionText);
    ReleaseHeld(mMessageText);
}

bool cKXWinMsgBox::SetMessage(const cWQStringInterface& text, uint32_t style)
{
    mMessage = cWQString(text);
    mStyle = style;
    ForgetParts();
    mCaptionColor = 0;
    return true;
}

bool cKXWinMsgBox::SetMessageAndCaption(const cWQStringInterface& text, const cWQStringInterface& caption,
                                        uint32_t style)
{
    mMessage = cWQString(text);
    // Init reads the caption back through GetCaption; an empty one gives a box without a strip.
    SetCaption(caption);
    mStyle = style;
    ForgetParts();
    return true;
}

cKXWinTextInterface* cKXWinMsgBox::MakeText(const cWQStringInterface& text)
{
    cKXWinTextInterface* made = nullptr;
    if (cKXWinStyle* style = KXGetWinStyle())
        made = static_cast<cKXWinTextInterface*>(style->CreateStaticText(0, cWQString(text).CStr()));
    // No style, or a style that makes no text, leads to a plain text control, which gets its
    // string in a separate call.
    if (made == nullptr) {
        cKXWinText* direct = new cKXWinText();
        direct->QueryInterface(kKXIIDWinText, reinterpret_cast<void**>(&made));
        made->SetText(text);
    }
    return made;
}

// Adds a part as a child; a part that cannot be added is destroyed.
bool cKXWinMsgBox::AddPart(cKXWin* window)
{
    if (AddChild(window))
        return true;
    // The callers still hold an interface pointer to the part and release it themselves after a
    // false result.
    if (cKXWinMgr* manager = GetWindowManager())
        manager->DestroyWindow(window);
    return false;
}

// Asks the style for a button first and builds a plain one otherwise, then sets caption, colour
// and size the same way for both. The returned reference passes to Init, which stores or releases
// it; null means the button could not be made or added.
cKXWinBtnInterface* cKXWinMsgBox::CreateButton(int32_t id)
{
    cKXWinStyle* style = KXGetWinStyle();
    cKXInterface* captionObject = style != nullptr ? style->GetObject(static_cast<uint32_t>(id)) : nullptr;
    cKXWinBtnInterface* button = nullptr;
    if (style != nullptr)
        button = static_cast<cKXWinBtnInterface*>(
            style->CreateButtonStyle2(static_cast<uint32_t>(id), "", nullptr, nullptr, 0));
    if (button == nullptr) {
        cKXWinBtn* direct = new cKXWinBtn();
        direct->QueryInterface(kKXIIDWinBtn, reinterpret_cast<void**>(&button));
        button->SetDrawStyle(2, nullptr, nullptr);
        button->GetWindow()->SetID(static_cast<uint32_t>(id));
    }
    cKXWin* window = button->GetWindow();
    const cButtonLook* look = FindLook(id);
    if (look == nullptr) {
        if (cKXWinMgr* manager = GetWindowManager())
            manager->DestroyWindow(window);
        button->Release();
        return nullptr;
    }
    // A stored caption is a string object; anything else keeps the literal.
    cWQStringInterface* stored = nullptr;
    if (captionObject != nullptr &&
        captionObject->QueryInterface(kWQIIDString, reinterpret_cast<void**>(&stored))) {
        button->SetCaption(*stored);
        stored->Release();
    } else {
        button->SetCaption(cWQString(look->caption));
    }
    window->SetBackColorNative(RGBToNative(look->r, look->g, look->b));
    // The caption must be set by now, as it decides the height. Automatic sizing is then switched
    // off and the width forced to 100, so that the row agrees with RowWidth.
    button->SizeToContent();
    button->SetState(kKXBtnSizeToContent, false);
    window->SetWidth(kButtonWidth);
    if (!AddPart(window)) {
        button->Release();
        return nullptr;
    }
    return button;
}

bool cKXWinMsgBox::Init()
{
    if (IsCreated())
        return true;
    // Bits above the low 16 do not affect the choice: 0x10004 gives Yes, No, Cancel just as 4
    // does.
    const uint32_t set = mStyle & 0xFFFF;
    const int32_t row = RowWidth(set);
    // One button makes a row of 100, so the width starts at 200; three make 3 * 100 + 2 * 8 = 316,
    // which is used as it is.
    int32_t width = row < kMinimumWidth ? kMinimumWidth : row;

    if (GetCaption().Length() != 0) {
        mCaptionText = MakeText(GetCaption());
        mCaptionText->SetFillBackground(true);
        mCaptionText->GetWindow()->SetBackColorNative(static_cast<uint16_t>(mCaptionColor));
        mCaptionText->SetFlags(kKXWinTextPassThrough, true);
        if (!AddPart(mCaptionText->GetWindow())) {
            ReleaseHeld(mCaptionText);
            return false;
        }
        mCaptionText->SizeToText();
        // A caption 300 wide asks for a width of 316. The box becomes at least 324 and the strip
        // at least 308, so the text fits.
        const int32_t minimum = mCaptionText->GetWindow()->GetWidth() + 16;
        if (minimum > width)
            width = minimum;
    }

    mMessageText = MakeText(mMessage);
    mMessageText->SetAlignment(4);
    mMessageText->SetFlags(kKXWinTextMultiLine, true);
    if (!AddPart(mMessageText->GetWindow())) {
        ReleaseHeld(mMessageText);
        return false;
    }
    cKXWin* message = mMessageText->GetWindow();
    // Wider in steps until the wrapped text is less than half as tall as wide.
    for (;;) {
        // The height depends on the wrapping, so the text is measured again at each width. At 200
        // wide and 120 tall, 240 is not below 200 and the width goes to 216; if the text then
        // needs only 100, 200 is below 216 and the loop ends.
        message->SetWidth(width);
        mMessageText->SizeToText();
        if (2 * message->GetHeight() < width)
            break;
        width += kWidthStep;
    }

    // The 24 is three margins of 8: above the caption, between caption and message, and above the
    // buttons. Without a caption the message starts at 8 and the gap above the buttons is 16.
    int32_t y = message->GetHeight() + 24;
    if (mCaptionText != nullptr)
        y += mCaptionText->GetWindow()->GetHeight();
    int32_t x = (width - row) / 2 + 8;

    const cButtonSet buttons = ButtonsOf(set);
    // An unknown set fails only here, when the texts are already children; their references stay
    // held until Shutdown.
    if (buttons.count == 0)
        return false;
    cKXWin* last = nullptr;
    for (int i = 0; i < buttons.count; ++i) {
        cKXWinBtnInterface* button = CreateButton(buttons.ids[i]);
        if (button == nullptr)
            return false;
        last = button->GetWindow();
        last->MoveTo(x, y);
        x += last->GetWidth() + kButtonGap;
        if (i == 0) {
            mDefault = button;
            if (buttons.count == 1) {
                // A single button is both default and cancel. It needs a second reference because
                // ReleaseParts releases the two pointers separately.
                button->AddRef();
                mCancel = button;
            }
        } else if (i == buttons.count - 1) {
            mCancel = button;
        } else {
            button->Release();  // the box keeps only the first and the last
        }
    }
    y += last->GetHeight();
    // A row that fills the width starts at 8 and so ends beyond it: three buttons end at 8 + 316 =
    // 324. Widening to 324 makes the box 332 and keeps 8 free on the right.
    if (last->GetRight() > width)
        width = last->GetRight();

    SetArea(0, 0, width + 8, y + 8);
    // Taken from the final width, so it must follow SetArea; strip and message are stretched to it
    // with 8 free on each side.
    const int32_t inner = GetWidth() - 16;
    if (mCaptionText != nullptr) {
        cKXWin* strip = mCaptionText->GetWindow();
        strip->SetWidth(inner);
        strip->MoveTo(8, 8);
        message->SetWidth(inner);
        message->MoveTo(8, strip->GetBottom() + 8);
    } else {
        message->SetWidth(inner);
        message->MoveTo(8, 8);
    }
    SetBuffered(true);

    cKXWin* root = GetRootWindow();
    if (root == nullptr)
        return false;
    // Centring needs the final size, so it comes after SetArea.
    MoveTo((root->GetWidth() - GetWidth()) / 2, (root->GetHeight() - GetHeight()) / 2);

    SetBackColorNative(RGBToNative(124, 144, 255));
    mFrameLight = RGBToNative(255, 255, 255);
    mFrameDark = RGBToNative(128, 128, 128);
    // Calls the window base directly, past cKXWinDialog, as Shutdown does; keep the two in step.
    return cKXWin::Init();
}

bool cKXWinMsgBox::Shutdown()
{
    // With the pointers null, a key that still arrives is consumed without clicking anything.
    ReleaseParts();
    Hide();
    SetBuffered(false);
    return cKXWin::Shutdown();
}

bool cKXWinMsgBox::Draw()
{
    cKXBuffer* buffer = GetDrawBuffer();
    if (buffer == nullptr)
        return true;
    const cKXRect& rect = GetDrawRectRef();
    if (buffer->Lock(kKXLockColorFill)) {
        buffer->FillRect(GetBackColorNative(), &rect, nullptr);
        buffer->Unlock(kKXLockColorFill);
    }
    if (buffer->Lock(kKXLockLines)) {
        // The right and bottom of the rectangle are exclusive, hence the 1 taken off. Light lines
        // above and left with dark ones below and right make the box look raised.
        const int32_t l = rect.left, t = rect.top, r = rect.right - 1, b = rect.bottom - 1;
        buffer->DrawLine(l, t, r, t, mFrameLight, 1);
        buffer->DrawLine(l, t, l, b, mFrameLight, 1);
        buffer->DrawLine(r, t, r, b, mFrameDark, 1);
        buffer->DrawLine(l, b, r, b, mFrameDark, 1);
        buffer->Unlock(kKXLockLines);
    }
    return true;
}

bool cKXWinMsgBox::OnKeyDown(uint32_t key, uint32_t modifiers)
{
    // Every key is consumed: none reaches hot keys or accelerators.
    if (key == kKeyEnter) {
        // The pointer is null before Init has made the buttons and after Shutdown.
        if (mDefault != nullptr)
            mDefault->Click(0);
    } else if (key == kKeyEscape || (key == kKeyF4 && (modifiers & kKXWinModAlt) != 0)) {
        if (mCancel != nullptr)
            mCancel->Click(0);
    }
    return true;
}

bool cKXWinMsgBox::OnLeftButtonDown(int32_t x, int32_t y, uint32_t)
{
    SetDragAnchor(x, y);
    SetFlag(kKXWinFlagDragging, true);
    // Capture keeps the moves coming when a quick drag takes the pointer outside the box.
    SetCapture();
    return true;
}

bool cKXWinMsgBox::OnMouseMove(int32_t x, int32_t y, uint32_t)
{
    if (IsFlagSet(kKXWinFlagDragging)) {
        int32_t ax = 0, ay = 0;
        GetDragAnchor(&ax, &ay);
        // The points are relative to the box, so the anchor stays fixed while the box follows.
        // Anchored at x 10, a pointer at 13 moves the box by 3, which puts the pointer back at 10.
        MoveBy(x - ax, y - ay);
    }
    return true;
}

bool cKXWinMsgBox::OnLeftButtonUp(int32_t, int32_t, uint32_t)
{
    // A release that ends no drag is reported as not handled.
    if (!IsFlagSet(kKXWinFlagDragging))
        return false;
    ReleaseCapture();
    SetFlag(kKXWinFlagDragging, false);
    return true;
}

bool cKXWinMsgBox::OnNotify(uint32_t code, uintptr_t data)
{
    if (code != kKXWinNotifyBtnClick)
        return false;
    // The box does not close itself: it posts the click's data as the result and leaves the rest
    // to the receiver. The cast to cKXWin* comes before the integer cast because the bases have
    // different addresses, so the receiver must turn the value back into a cKXWin*.
    if (cKXWinMgr* manager = GetWindowManager())
        manager->PostOSMessage(kKXWinMsgModalDone, reinterpret_cast<uintptr_t>(static_cast<cKXWin*>(this)),
                               static_cast<intptr_t>(data));
    return true;
}
