/*
 * Owns the host window that the display is shown in and turns the host's messages into the
 * program's own. The window procedure hands each message to the most recently constructed main
 * window, whose HandleMessage first offers it to the message server, then acts on it or translates
 * it and routes it to the input target. Moves and size changes flow the other way, to the graphics
 * system, as the screen rectangle to present into. Create makes the host window and then its
 * palette, and Shutdown undoes both. The display's full-screen state decides the window style, the
 * centring and the rectangle reported.
 */
#include "graphics/display/main_window.h"

#include <algorithm>
#include <cstring>

#include "foundation/com/framework_w95.h"
#include "foundation/runtime/message_server.h"
#include "foundation/com/service_accessors.h"
#include "foundation/text/string_object.h"
#include "graphics/display/display_system.h"
#include "platform/host/keyboard.h"

namespace {

// Set by the constructor and cleared by the destructor. The window procedure uses this pointer
// rather than the handle it is given, so a second main window would take over the messages of the
// first.
cKXMainWindowW95* gCurrentMainWindow = nullptr;

constexpr uint32_t kFullScreenStyle = plat::kWsPopup | plat::kWsVisible;
constexpr uint32_t kWindowedStyle = plat::kWsPopup | plat::kWsVisible | plat::kWsCaption | plat::kWsSysMenu;
constexpr uint32_t kClassStyle = plat::kCsVRedraw | plat::kCsHRedraw | plat::kCsOwnDC;

// These are the messages whose cases in HandleMessage use mInputTarget without checking it. A new
// case that does the same must be listed here too, or it will run with a null target.
bool IsInputMessage(uint32_t message)
{
    switch (message) {
    case plat::kWmKeyDown:
    case plat::kWmSysKeyDown:
    case plat::kWmKeyUp:
    case plat::kWmSysKeyUp:
    case plat::kWmChar:
    case plat::kWmMouseMove:
    case plat::kWmMouseWheel:
    case plat::kWmLButtonDown:
    case plat::kWmRButtonDown:
    case plat::kWmLButtonUp:
    case plat::kWmRButtonUp:
        return true;
    default:
        return false;
    }
}

// Modifier state comes from the host's key state, not from the message. Shift is 1, control 2 and
// alt 4, so control+shift gives 3. Bit 0x40000000 says the key was down before this message, which
// tells auto-repeat from a first press.
uint32_t KeyFlags(intptr_t lParam)
{
    uint32_t flags = 0;
    if (plat::GetKeyState(plat::kVkShift) & plat::kKeyStateDown)
        flags |= 1;
    if (plat::GetKeyState(plat::kVkControl) & plat::kKeyStateDown)
        flags |= 2;
    if (plat::GetKeyState(plat::kVkMenu) & plat::kKeyStateDown)
        flags |= 4;
    if (static_cast<uintptr_t>(lParam) & plat::kKeyPreviousDown)
        flags |= 0x40000000;
    return flags;
}

// Shift and control use the same bits as in KeyFlags, while the buttons sit above them. A left
// drag with shift held gives 0x11.
uint32_t MouseFlags(uintptr_t wParam)
{
    uint32_t flags = 0;
    if (wParam & plat::kMkLButton)
        flags |= 0x10;
    if (wParam & plat::kMkRButton)
        flags |= 0x20;
    if (wParam & plat::kMkShift)
        flags |= 1;
    if (wParam & plat::kMkControl)
        flags |= 2;
    return flags;
}

// Keeps a coordinate within 0 to size - 1. While the mouse is captured, positions can lie outside
// the client area: with a width of 640, -5 becomes 0 and 700 becomes 639. A size of 0 gives 0,
// since size - 1 would be -1.
int32_t Clamp(int32_t value, uint32_t size)
{
    if (value < 0)
        return 0;
    if (size == 0)
        return 0;
    if (static_cast<uint32_t>(value) >= size)
        return static_cast<int32_t>(size) - 1;
    return value;
}

}  // namespace

cKXMainWindowW95* KXGetCurrentMainWindow()
{
    return gCurrentMainWindow;
}

intptr_t KXMainWindowProc(plat::WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (gCurrentMainWindow == nullptr)
        return plat::DefWindowProc(window, message, wParam, lParam);
    return gCurrentMainWindow->HandleMessage(window, message, wParam, lParam);
}

cKXMainWindowW95::cKXMainWindowW95(cKXDisplaySystem* display) : mDisplay(display)
{
    gCurrentMainWindow = this;
}

cKXMainWindowW95::~cKXMainWindowW95()
{
    // The global pointer is still set at this point, so messages sent while the host window is
    // being destroyed still reach HandleMessage.
    if (mInitialised)
        Shutdown();
    delete[] mTitle;
    // A window constructed later may have replaced this one, and its pointer must survive.
    if (gCurrentMainWindow == this)
        gCurrentMainWindow = nullptr;
}

bool cKXMainWindowW95::QueryInterface(KXIID iid, void** out)
{
    // The two interfaces are separate bases, so each needs its own cast before it goes through the
    // void pointer. A caller that succeeds holds one reference; on an unknown id, out is left
    // untouched.
    if (out == nullptr)
        return false;
    if (iid == kKXIIDUnknown || iid == kKXIIDMainWindow)
        *out = static_cast<cKXMainWindowW95*>(this);
    else if (iid == kKXIIDMainWindowWin32)
        *out = static_cast<cKXMainWindowWin32*>(this);
    else
        return false;
    AddRef();
    return true;
}

uint32_t cKXMainWindowW95::AddRef()
{
    return static_cast<uint32_t>(++mRefCount);
}

uint32_t cKXMainWindowW95::Release()
{
    // The object deletes itself when the last reference goes, and also if Release is called with a
    // count of 0. It must therefore live on the heap, and nothing may touch it after a return of
    // 0.
    if (mRefCount <= 1) {
        mRefCount = 0;
        delete this;
        return 0;
    }
    return static_cast<uint32_t>(--mRefCount);
}

// --- Life ---------------------------------------------------------------------

bool cKXMainWindowW95::Create(const cKXRect& rect)
{
    // A second call succeeds without applying the new rectangle.
    if (mInitialised)
        return true;
    mStyleFlags = kKXMainWindowStyleFlags;
    SetRect(rect.left, rect.top, rect.right, rect.bottom);
    // Any title set earlier is dropped, so the host window starts with an empty caption and
    // SetTitle has to come after Create.
    delete[] mTitle;
    mTitle = nullptr;
    // The window's palette is realised for its own drawing; nothing here
    // draws through the host's drawing calls, so no drawing modes are set.
    bool result = CreateHostWindow() && UpdatePalette(true);
    if (result) {
        plat::SelectPalette(mWindow, mPalette, false);
        plat::RealizePalette(mWindow);
    }
    // Set even on failure, because Shutdown does nothing without it and a half-made window or
    // palette would be left behind.
    mInitialised = true;
    if (!result)
        Shutdown();
    return result;
}

bool cKXMainWindowW95::CreateHostWindow()
{
    cKXFrameWork* framework = KXGetFrameWork();
    cKXFrameWorkWin32* win32 = nullptr;
    if (framework == nullptr || !KXQuery(framework, kKXIIDFrameWorkW95, &win32))
        return false;
    const uintptr_t instance = win32->GetInstance();
    // The instance value has been copied out, so the reference gained by the query can go at once.
    win32->Release();

    // A window class stays registered after its windows are destroyed, so a later Create finds it
    // and skips the registration.
    if (!plat::GetClassInfo(instance, kKXMainWindowClass, nullptr)) {
        plat::WindowClass windowClass;
        windowClass.style = kClassStyle;
        windowClass.procedure = &KXMainWindowProc;
        windowClass.windowExtraBytes = 4;
        windowClass.instance = instance;
        windowClass.name = kKXMainWindowClass;
        if (!plat::RegisterClass(windowClass))
            return false;
    }
    const uint32_t style = GetWindowStyle(mStyleFlags);
    // The size wanted is that of the client area. AdjustWindowRect grows the rectangle by the
    // frame and caption, which can make left and top negative, so the outer size is taken as right
    // - left and bottom - top.
    plat::Rect r{0, 0, static_cast<int32_t>(GetWidth()), static_cast<int32_t>(GetHeight())};
    if (!plat::AdjustWindowRect(&r, style, false))
        return false;
    mWindow = plat::CreateWindowEx(0, kKXMainWindowClass, mTitle != nullptr ? mTitle : "", style, r.left, r.top,
                                   r.right - r.left, r.bottom - r.top, 0, 0, instance, 0);
    if (mWindow == 0)
        return false;
    plat::SetWindowLongPtr(mWindow, 0, reinterpret_cast<intptr_t>(this));
    CentreOnWorkArea(0);
    const uint32_t wheel = plat::RegisterWindowMessage("MSWHEEL_ROLLMSG");
    // Registration returns 0 on failure. Keeping 0 would make HandleMessage treat message 0 as a
    // wheel turn, so a value that matches no real message stands in.
    mWheelMessage = wheel != 0 ? wheel : 0xFFFFFFFF;
    return true;
}

bool cKXMainWindowW95::Shutdown()
{
    if (mInitialised) {
        UpdatePalette(false);
        if (mWindow != 0) {
            plat::SetWindowLongPtr(mWindow, 0, 0);
            // DestroyWindow sends the destroy message before it returns. Unless messages are being
            // passed through or the message server consumes it, HandleMessage then asks the
            // framework to quit, so Shutdown can end the program's run as well as the window.
            plat::DestroyWindow(mWindow);
        }
        mWindow = 0;
        delete[] mTitle;
        mTitle = nullptr;
        mInitialised = false;
    }
    return true;
}

// --- Rectangle, style and title ---------------------------------------------------

void cKXMainWindowW95::SetRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    mRect = {left, top, right, bottom};
    // The root window's area follows the rectangle, but only if an input target is already
    // attached.
    if (mInputTarget != nullptr) {
        if (cKXRootWindow* root = mInputTarget->GetRootWindow())
            root->SetArea(mRect);
    }
}

cKXRect* cKXMainWindowW95::GetRect(cKXRect* out)
{
    if (out != nullptr)
        *out = mRect;
    return out;
}

void cKXMainWindowW95::ShowAndFocus()
{
    if (mWindow == 0)
        return;
    plat::ShowWindow(mWindow, plat::kSwShowNormal);
    plat::SetFocus(mWindow);
}

void cKXMainWindowW95::Show()
{
    if (mWindow != 0)
        plat::ShowWindow(mWindow, plat::kSwShowNormal);
}

void cKXMainWindowW95::SetTitle(const cWQStringInterface& title)
{
    const uint32_t n = title.Length();
    delete[] mTitle;
    mTitle = nullptr;
    if (n == 0)
        return;
    // The array is zero-filled, so the extra byte is the terminator that the copy of n bytes does
    // not supply.
    mTitle = new char[n + 1]();
    std::memcpy(mTitle, title.Data(), n);
    if (mWindow != 0)
        plat::SetWindowText(mWindow, mTitle);
}

// Full screen ignores the flags altogether. Otherwise the style starts from a border or a plain
// popup, and a system menu brings the caption with it, because the host shows that menu only in a
// caption bar.
uint32_t cKXMainWindowW95::GetWindowStyle(uint32_t flags)
{
    if (mDisplay != nullptr && mDisplay->IsFullScreen())
        return kFullScreenStyle;
    uint32_t style = (flags & kKXMainWindowBorder) ? plat::kWsBorder : plat::kWsPopup;
    if (flags & kKXMainWindowCaption)
        style |= plat::kWsCaption;
    if (flags & kKXMainWindowSysMenu)
        style |= plat::kWsCaption | plat::kWsSysMenu;
    if (flags & kKXMainWindowMinimizeBox)
        style |= plat::kWsMinimizeBox;
    if (flags & kKXMainWindowMaximizeBox)
        style |= plat::kWsMaximizeBox;
    return style;
}

void cKXMainWindowW95::CentreOnWorkArea(uintptr_t)
{
    if (mDisplay != nullptr && mDisplay->IsFullScreen())
        return;
    plat::Rect work;
    plat::Rect window;
    if (!plat::GetWorkArea(&work) || !plat::GetWindowRect(mWindow, &window))
        return;
    const int32_t width = window.right - window.left;
    const int32_t height = window.bottom - window.top;
    // With a work area 1024 wide starting at 0 and a window 646 wide, x is (1024 - 646) / 2 = 189.
    // A window wider than the work area gets a negative offset and overhangs both sides equally.
    const int32_t x = work.left + (work.right - work.left - width) / 2;
    const int32_t y = work.top + (work.bottom - work.top - height) / 2;
    plat::MoveWindow(mWindow, x, y, width, height, plat::IsWindowVisible(mWindow));
}

bool cKXMainWindowW95::ApplyFullScreenStyle()
{
    mStyleFlags = 0;
    plat::SetWindowLongPtr(mWindow, plat::kGwlStyle, static_cast<intptr_t>(kFullScreenStyle));
    // The flags make the host ignore the position, size and z-order given here. The call is made
    // for kSwpFrameChanged, without which the host keeps using the old frame after a style change.
    plat::SetWindowPos(mWindow, plat::kHwndTop, 0, 0, static_cast<int32_t>(GetWidth()),
                       static_cast<int32_t>(GetHeight()),
                       plat::kSwpNoSize | plat::kSwpNoMove | plat::kSwpNoZOrder | plat::kSwpNoActivate |
                           plat::kSwpFrameChanged);
    return true;
}

bool cKXMainWindowW95::ApplyWindowedStyle()
{
    if (mWindow == 0)
        return true;
    plat::SetWindowLongPtr(mWindow, plat::kGwlStyle, static_cast<intptr_t>(kWindowedStyle));
    plat::Rect r{0, 0, static_cast<int32_t>(GetWidth()), static_cast<int32_t>(GetHeight())};
    plat::AdjustWindowRectEx(&r, kWindowedStyle, false,
                             static_cast<uint32_t>(plat::GetWindowLongPtr(mWindow, plat::kGwlExStyle)));
    // The position is only provisional, since centring replaces it. Centring does nothing while
    // the display reports full screen, so the display must already count as windowed when this is
    // called.
    plat::SetWindowPos(mWindow, 0, r.left, r.top, r.right - r.left, r.bottom - r.top,
                       plat::kSwpNoZOrder | plat::kSwpNoActivate);
    CentreOnWorkArea(0);
    return true;
}

// Reports where the client area lies on the screen, so that Present blits to the right place. A
// 640 by 480 client area at 100,80 gives 100,80,740,560. In full screen, or before the host window
// exists, mRect is passed on as it is; mRect itself is not changed here.
void cKXMainWindowW95::OnMoveOrSize()
{
    cKXRect rect = mRect;
    if (mDisplay != nullptr && !mDisplay->IsFullScreen() && mWindow != 0) {
        plat::Point topLeft{0, 0};
        plat::Point bottomRight{static_cast<int32_t>(GetWidth()), static_cast<int32_t>(GetHeight())};
        plat::ClientToScreen(mWindow, &topLeft);
        plat::ClientToScreen(mWindow, &bottomRight);
        rect = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    }
    if (mDisplay != nullptr) {
        if (cKXGraphicsSystem* graphics = mDisplay->GetGraphicsSystem())
            graphics->SetScreenRect(rect);
    }
}

void cKXMainWindowW95::InvalidateAll()
{
    if (mInputTarget != nullptr)
        mInputTarget->InvalidateAll();
}

void cKXMainWindowW95::UpdateRoot()
{
    // While painting is paused, nothing is updated and the request is not remembered.
    if (mPaintingPaused || mInputTarget == nullptr)
        return;
    if (cKXRootWindow* root = mInputTarget->GetRootWindow())
        root->Update();
}

// --- Palette ------------------------------------------------------------------------

bool cKXMainWindowW95::UpdatePalette(bool create)
{
    if (!create) {
        if (mPalette != 0)
            plat::DeletePalette(mPalette);
        mPalette = 0;
        return true;
    }
    // An existing palette is kept, so a change of colour mode shows only after
    // UpdatePalette(false) and a new create.
    if (mPalette != 0)
        return true;
    plat::PaletteEntry system[256];
    const uint32_t use = plat::GetSystemPaletteUse();
    const uint32_t reserved = plat::GetNumReservedColors();
    plat::GetSystemPaletteEntries(0, 256, system);
    // The host keeps its static colours half at each end of the palette. With 20 reserved, half is
    // 10 and end is 246, so entries 10 to 245 are free. In the no-static mode only black and white
    // stay, at 0 and 255, which leaves 1 to 254.
    uint32_t half = reserved / 2;
    uint32_t end = 256 - half;
    if (use == plat::kSysPalNoStatic) {
        end = 255;
        half = 1;
    }
    const bool palettized = mDisplay != nullptr && mDisplay->IsPalettized();
    plat::PaletteEntry entries[256];
    for (uint32_t i = 0; i < 256; ++i) {
        entries[i] = system[i];
        entries[i].flags = 0;
        // On a display that is not palettized the free entries become a grey ramp, marked reserved
        // so that the host does not match other windows' colours to them. On a palettized display
        // all 256 entries stay copies of the system's.
        if (i >= half && i < end && !palettized) {
            const uint8_t grey = static_cast<uint8_t>(i);
            entries[i] = {grey, grey, grey, plat::kPcReserved};
        }
    }
    mPalette = plat::CreatePalette(entries, 256);
    return mPalette != 0;
}

intptr_t cKXMainWindowW95::RealisePalette()
{
    if (mPalette == 0)
        return 0;
    plat::SelectPalette(mWindow, mPalette, false);
    const uint32_t changed = plat::RealizePalette(mWindow);
    // Changed entries mean that pixels already drawn may show wrong colours, so the whole client
    // area is repainted, without erasing it first. The count is also the result of the palette
    // messages, where 0 says nothing was realised.
    if (changed > 0)
        plat::InvalidateRect(mWindow, nullptr, false);
    return static_cast<intptr_t>(changed);
}

// --- Messages -------------------------------------------------------------------------

intptr_t cKXMainWindowW95::HandleMessage(plat::WindowHandle window, uint32_t message, uintptr_t wParam,
                                         intptr_t lParam)
{
    if (mPassThrough)
        return plat::DefWindowProc(window, message, wParam, lParam);
    // The registered wheel message carries its delta in the low word, while the standard one has
    // it in the high word. A delta of 120 (0x78) becomes 0x780000, and the key bits come out as 0.
    // Doing this before the offer below means the message server sees a single form of wheel
    // message.
    if (message == mWheelMessage) {
        message = plat::kWmMouseWheel;
        wParam = (wParam & 0xFFFF) << 16;
    }
    // Listeners get a pointer to a record on this stack frame, so they may use it only during the
    // call. One that sets a nonzero result consumes the message, and nothing below runs.
    if (cKXMessageServerInterface* server = KXGetMessageServer()) {
        cKXOSMessage record{window, message, wParam, lParam, 0};
        cKXMessage offer;
        offer.type = kKXMsgOSMessage;
        offer.param1 = reinterpret_cast<uintptr_t>(&record);
        server->SendMessage(offer);
        if (record.result != 0)
            return 0;
    }
    if (IsInputMessage(message) && mInputTarget == nullptr)
        return 0;

    cKXMessage translated;
    switch (message) {
    case plat::kWmDestroy:
        if (cKXFrameWork* framework = KXGetFrameWork())
            framework->Quit(0);
        return 0;
    case plat::kWmMove:
    case plat::kWmSize:
        OnMoveOrSize();
        return 0;
    case plat::kWmActivate:
        // The low word holds the activation state; the high word is a minimised flag and has to be
        // masked off. Dropping the capture keeps a window from holding the mouse after the user
        // has switched away.
        if ((wParam & 0xFFFF) == plat::kWaInactive && mInputTarget != nullptr)
            mInputTarget->SetCapture(nullptr);
        return 0;
    case plat::kWmPaint:
        // BeginPaint marks the area as valid. Without it the host would keep sending paint
        // messages, even though the drawing itself goes through the display system.
        plat::BeginPaint(window);
        if (mDisplay != nullptr)
            mDisplay->Update();
        plat::EndPaint(window);
        return 0;
    // Default handling would destroy the window, so a close request from the host is swallowed
    // here.
    case plat::kWmClose:
        return 0;
    case plat::kWmActivateApp:
        if (mPalette != 0) {
            // Unrealizing makes the host map the palette afresh on the next realise, since another
            // application may have changed the system palette meanwhile.
            plat::UnrealizeObject(mPalette);
            plat::SelectPalette(window, mPalette, false);
            plat::RealizePalette(window);
        }
        if (mInputTarget != nullptr && TranslateInput(&translated, message, wParam, lParam))
            mInputTarget->PostMessageRecord(nullptr, translated);
        return 0;
    // A nonzero result stops the host from setting the cursor itself.
    case plat::kWmSetCursor:
        return 1;
    case plat::kWmNcHitTest:
    case plat::kWmNcMouseMove:
        return plat::DefWindowProc(window, message, wParam, lParam);
    // System keys are handled as ordinary ones and never reach the default procedure, so alt
    // combinations such as Alt+F4 have no built-in effect.
    case plat::kWmKeyDown:
    case plat::kWmSysKeyDown:
        TranslateInput(&translated, plat::kWmKeyDown, wParam, lParam);
        mInputTarget->RouteKeyMessage(translated);
        return 0;
    case plat::kWmKeyUp:
    case plat::kWmSysKeyUp:
        TranslateInput(&translated, plat::kWmKeyUp, wParam, lParam);
        mInputTarget->RouteKeyMessage(translated);
        return 0;
    case plat::kWmChar:
        TranslateInput(&translated, message, wParam, lParam);
        mInputTarget->RouteKeyMessage(translated);
        return 0;
    case plat::kWmMouseMove:
    case plat::kWmMouseWheel:
        TranslateInput(&translated, message, wParam, lParam);
        // The position is stored before routing, so handlers that ask for the mouse position see
        // the new one.
        mMouseX = static_cast<int32_t>(translated.param1);
        mMouseY = static_cast<int32_t>(translated.param2);
        mInputTarget->RouteMouseMessage(translated);
        return 0;
    case plat::kWmLButtonDown:
    case plat::kWmRButtonDown:
        // With the host's capture, the button-up message arrives even if the pointer has left the
        // window by then.
        plat::SetCapture(window);
        TranslateInput(&translated, message, wParam, lParam);
        mInputTarget->RouteMouseMessage(translated);
        return 0;
    case plat::kWmLButtonUp:
    case plat::kWmRButtonUp:
        plat::ReleaseCapture();
        TranslateInput(&translated, message, wParam, lParam);
        mInputTarget->RouteMouseMessage(translated);
        return 0;
    case plat::kWmQueryNewPalette:
        return RealisePalette();
    case plat::kWmPaletteChanged:
        // The window's own realise also causes this message; answering it would realise again and
        // could go on endlessly.
        if (static_cast<plat::WindowHandle>(wParam) == window)
            return 0;
        return RealisePalette();
    default:
        return plat::DefWindowProc(window, message, wParam, lParam);
    }
}

// Fills out with the program's form of a host message. Activation, key and character messages
// return from the switch; mouse messages only pick their type there and share the position and
// flag code below it. An unknown message returns false and leaves out as an empty message.
bool cKXMainWindowW95::TranslateInput(cKXMessage* out, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    *out = cKXMessage();
    uint32_t type = 0;
    switch (message) {
    case plat::kWmActivateApp:
        out->type = kKXMsgAppActivate;
        out->param1 = wParam;
        return true;
    case plat::kWmKeyDown:
    case plat::kWmKeyUp:
        out->type = message == plat::kWmKeyDown ? kKXWinMsgKeyDown : kKXWinMsgKeyUp;
        out->param1 = wParam;
        out->param2 = KeyFlags(lParam);
        return true;
    case plat::kWmChar:
        out->type = kKXWinMsgChar;
        out->param1 = wParam;
        return true;
    case plat::kWmLButtonDown:
        type = kKXWinMsgLeftButtonDown;
        break;
    case plat::kWmRButtonDown:
        type = kKXWinMsgRightButtonDown;
        break;
    case plat::kWmLButtonUp:
        type = kKXWinMsgLeftButtonUp;
        break;
    case plat::kWmRButtonUp:
        type = kKXWinMsgRightButtonUp;
        break;
    case plat::kWmMouseMove:
        type = kKXWinMsgMouseMove;
        break;
    case plat::kWmMouseWheel:
        type = kKXWinMsgMouseWheel;
        break;
    default:
        return false;
    }
    plat::Point p{plat::PointParamX(lParam), plat::PointParamY(lParam)};
    // Wheel messages give the position in screen coordinates, the other mouse messages in client
    // coordinates, so only the wheel needs converting before the clamp.
    if (message == plat::kWmMouseWheel)
        plat::ScreenToClient(mWindow, &p);
    out->type = type;
    out->param1 = static_cast<uintptr_t>(Clamp(p.x, GetWidth()));
    out->param2 = static_cast<uintptr_t>(Clamp(p.y, GetHeight()));
    const uint32_t flags = MouseFlags(wParam);
    if (message != plat::kWmMouseWheel) {
        out->param3 = flags;
        return true;
    }
    // The cast through 16 bits restores the sign: 0xFF88 becomes -120. One notch is 120, so the
    // scaling below turns it into -100.
    const int32_t delta = static_cast<int16_t>(static_cast<uint16_t>((wParam >> 16) & 0xFFFF));
    int32_t amount = delta * 100 / 120;
    if (amount >= 1000)
        amount = 100;
    uint32_t lines = 0;
    // The host reports page scrolling as a huge line count, so the count is capped at 10 before
    // the multiplication. With the usual 3 lines, one notch gives 300; if the setting can't be
    // read, the amount stays as it is.
    if (plat::GetWheelScrollLines(&lines))
        amount *= static_cast<int32_t>(std::min<uint32_t>(lines, 10));
    // Flags go in the high word and the signed amount in the low word. Shift with -300 gives
    // 0x1FED4, so a receiver must sign-extend the low 16 bits. Without the mask, a negative amount
    // would overwrite the flags.
    out->param3 = (static_cast<uintptr_t>(flags) << 16) | (static_cast<uint32_t>(amount) & 0xFFFF);
    return true;
}
