#pragma once
// Top-level windows, their input and the screen, in the shape the program's
// window code expects: a registered class with a window procedure, styles
// with a frame and a caption, window and client rectangles in screen
// coordinates, mouse capture, the cursor counter, a system palette, and
// Windows-style messages for mouse, keys, characters, wheel, activation,
// paint, close and destroy.
//
// Two hosts stand behind it. The headless host keeps every window as state
// only; input reaches the windows as messages that tests post to the
// message queue. The SDL host (when a display is present) shows each
// visible window, turns its events into the same messages and uploads the
// visible display surface to the window whenever it changed. The host is
// chosen on first use: headless when TRAVONEL_HEADLESS is set (not "0").
// Otherwise, when neither DISPLAY nor WAYLAND_DISPLAY is set or SDL cannot
// start, CreateWindowEx refuses every window; the first refusal says why on
// standard error and posts the quit message with exit code 1.
//
// All calls come from the main thread (the thread of the message loop).

#include <cstdint>
#include <string>

#include "platform/host/cursor_file.h"
#include "platform/host/message_queue.h"
#include "platform/surfaces/surfaces.h"

namespace plat {

// --- Messages ------------------------------------------------------------

inline constexpr uint32_t kWmCreate = 0x01;
inline constexpr uint32_t kWmDestroy = 0x02;
inline constexpr uint32_t kWmMove = 0x03;
inline constexpr uint32_t kWmSize = 0x05;
inline constexpr uint32_t kWmActivate = 0x06;
inline constexpr uint32_t kWmSetFocus = 0x07;
inline constexpr uint32_t kWmKillFocus = 0x08;
inline constexpr uint32_t kWmPaint = 0x0F;
inline constexpr uint32_t kWmClose = 0x10;
inline constexpr uint32_t kWmActivateApp = 0x1C;
inline constexpr uint32_t kWmSetCursor = 0x20;
inline constexpr uint32_t kWmNcHitTest = 0x84;
inline constexpr uint32_t kWmNcMouseMove = 0xA0;
inline constexpr uint32_t kWmKeyDown = 0x100;
inline constexpr uint32_t kWmKeyUp = 0x101;
inline constexpr uint32_t kWmChar = 0x102;
inline constexpr uint32_t kWmSysKeyDown = 0x104;
inline constexpr uint32_t kWmSysKeyUp = 0x105;
inline constexpr uint32_t kWmSysChar = 0x106;
inline constexpr uint32_t kWmMouseMove = 0x200;
inline constexpr uint32_t kWmLButtonDown = 0x201;
inline constexpr uint32_t kWmLButtonUp = 0x202;
inline constexpr uint32_t kWmRButtonDown = 0x204;
inline constexpr uint32_t kWmRButtonUp = 0x205;
inline constexpr uint32_t kWmMButtonDown = 0x207;
inline constexpr uint32_t kWmMButtonUp = 0x208;
inline constexpr uint32_t kWmMouseWheel = 0x20A;
inline constexpr uint32_t kWmCaptureChanged = 0x215;
inline constexpr uint32_t kWmQueryNewPalette = 0x30F;
inline constexpr uint32_t kWmPaletteChanged = 0x311;
// Numbers handed out by RegisterWindowMessage.
inline constexpr uint32_t kWmFirstRegistered = 0xC000;

// Button and modifier bits of mouse messages (wParam's low word).
inline constexpr uint32_t kMkLButton = 0x1;
inline constexpr uint32_t kMkRButton = 0x2;
inline constexpr uint32_t kMkShift = 0x4;
inline constexpr uint32_t kMkControl = 0x8;
inline constexpr uint32_t kMkMButton = 0x10;

// One wheel notch.
inline constexpr int32_t kWheelDelta = 120;

// WM_ACTIVATE's low word.
inline constexpr uint32_t kWaInactive = 0;
inline constexpr uint32_t kWaActive = 1;

// Key message lParam: repeat count in bits 0-15, scan code in 16-23,
// extended key 24, context (Alt) 29, previous state 30, transition 31.
inline constexpr uint32_t kKeyPreviousDown = 1u << 30;
inline constexpr uint32_t kKeyReleased = 1u << 31;
inline constexpr uint32_t kKeyAltDown = 1u << 29;
inline constexpr uint32_t kKeyExtended = 1u << 24;

// Packs a point into a mouse message's lParam (signed 16-bit words).
constexpr intptr_t MakePointParam(int32_t x, int32_t y)
{
    return static_cast<intptr_t>(static_cast<uint32_t>(static_cast<uint16_t>(x)) |
                                 (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16));
}
constexpr int32_t PointParamX(intptr_t lParam)
{
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uintptr_t>(lParam) & 0xFFFF));
}
constexpr int32_t PointParamY(intptr_t lParam)
{
    return static_cast<int16_t>(static_cast<uint16_t>((static_cast<uintptr_t>(lParam) >> 16) & 0xFFFF));
}
// A wheel message's wParam: modifier bits low, the signed delta high.
constexpr uintptr_t MakeWheelParam(uint32_t keys, int32_t delta)
{
    return static_cast<uintptr_t>((keys & 0xFFFF) | (static_cast<uint32_t>(static_cast<uint16_t>(delta)) << 16));
}

// --- Window styles -----------------------------------------------------------

inline constexpr uint32_t kWsPopup = 0x80000000;
inline constexpr uint32_t kWsVisible = 0x10000000;
inline constexpr uint32_t kWsCaption = 0x00C00000;  // border and dialogue frame
inline constexpr uint32_t kWsBorder = 0x00800000;
inline constexpr uint32_t kWsDlgFrame = 0x00400000;
inline constexpr uint32_t kWsSysMenu = 0x00080000;
inline constexpr uint32_t kWsThickFrame = 0x00040000;
inline constexpr uint32_t kWsMinimizeBox = 0x00020000;
inline constexpr uint32_t kWsMaximizeBox = 0x00010000;

// Class styles.
inline constexpr uint32_t kCsVRedraw = 0x1;
inline constexpr uint32_t kCsHRedraw = 0x2;
inline constexpr uint32_t kCsOwnDC = 0x20;

// SetWindowPos flags.
inline constexpr uint32_t kSwpNoSize = 0x1;
inline constexpr uint32_t kSwpNoMove = 0x2;
inline constexpr uint32_t kSwpNoZOrder = 0x4;
inline constexpr uint32_t kSwpNoActivate = 0x10;
inline constexpr uint32_t kSwpFrameChanged = 0x20;
inline constexpr uint32_t kSwpShowWindow = 0x40;
inline constexpr uint32_t kSwpHideWindow = 0x80;
inline constexpr WindowHandle kHwndTop = 0;

// ShowWindow commands.
inline constexpr int32_t kSwHide = 0;
inline constexpr int32_t kSwShowNormal = 1;

// SetWindowLongPtr / GetWindowLongPtr indices; 0 and up are the class's
// window extra bytes.
inline constexpr int32_t kGwlStyle = -16;
inline constexpr int32_t kGwlExStyle = -20;

// Frame sizes of the styles, as AdjustWindowRect adds them.
inline constexpr int32_t kBorderFrame = 1;     // WS_BORDER alone
inline constexpr int32_t kDialogFrame = 3;     // WS_DLGFRAME (in WS_CAPTION)
inline constexpr int32_t kCaptionHeight = 19;  // WS_CAPTION

struct Point {
    int32_t x = 0;
    int32_t y = 0;
};

struct WindowClass {
    uint32_t style = 0;
    WindowProcedure procedure = nullptr;
    int32_t classExtraBytes = 0;
    int32_t windowExtraBytes = 0;
    uintptr_t instance = 0;
    std::string name;
};

// --- Classes and windows --------------------------------------------------------

// False when the name is taken for the instance, empty, or has no procedure.
bool RegisterClass(const WindowClass& windowClass);
bool GetClassInfo(uintptr_t instance, const char* name, WindowClass* out);
bool UnregisterClass(const char* name, uintptr_t instance);

// Creates a top-level window: its window rect is (x, y, x + width, y +
// height). The procedure gets WM_CREATE, WM_SIZE and WM_MOVE during the
// call; with WS_VISIBLE the window is shown. 0 on failure (unknown class).
WindowHandle CreateWindowEx(uint32_t exStyle, const char* className, const char* title, uint32_t style, int32_t x,
                            int32_t y, int32_t width, int32_t height, WindowHandle parent, uintptr_t menu,
                            uintptr_t instance, uintptr_t param);
// Sends WM_DESTROY, then the window is gone.
bool DestroyWindow(WindowHandle window);
bool IsWindow(WindowHandle window);
bool IsWindowVisible(WindowHandle window);

intptr_t SetWindowLongPtr(WindowHandle window, int32_t index, intptr_t value);
intptr_t GetWindowLongPtr(WindowHandle window, int32_t index);
bool SetWindowText(WindowHandle window, const char* text);
std::string GetWindowText(WindowHandle window);

bool ShowWindow(WindowHandle window, int32_t command);
WindowHandle SetFocus(WindowHandle window);
WindowHandle GetFocus();
bool SetWindowPos(WindowHandle window, WindowHandle insertAfter, int32_t x, int32_t y, int32_t width, int32_t height,
                  uint32_t flags);
bool MoveWindow(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint);
bool GetWindowRect(WindowHandle window, Rect* out);
// (0, 0, client width, client height).
bool GetClientRect(WindowHandle window, Rect* out);
bool ClientToScreen(WindowHandle window, Point* point);
bool ScreenToClient(WindowHandle window, Point* point);
// Enlarges a client rectangle to the window rectangle of the style.
bool AdjustWindowRect(Rect* rect, uint32_t style, bool menu);
bool AdjustWindowRectEx(Rect* rect, uint32_t style, bool menu, uint32_t exStyle);

// Marks the window for painting: one WM_PAINT is posted until it is painted.
// Window 0 marks every window.
bool InvalidateRect(WindowHandle window, const Rect* rect, bool erase);
// Validates the window (the pair around the painting of WM_PAINT).
bool BeginPaint(WindowHandle window);
bool EndPaint(WindowHandle window);
// The default handling: WM_CLOSE destroys, WM_PAINT validates, WM_NCHITTEST
// answers the client area (1); everything else 0.
intptr_t DefWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// A number from kWmFirstRegistered up, the same for the same name; 0 for an
// empty name.
uint32_t RegisterWindowMessage(const char* name);

// --- Mouse and cursor ---------------------------------------------------------------

// Mouse messages go to the capture window wherever the mouse is. Returns
// the previous capture window; WM_CAPTURECHANGED tells the window losing it.
WindowHandle SetCapture(WindowHandle window);
bool ReleaseCapture();
WindowHandle GetCapture();
// Show adds one to the display counter, hide subtracts one; the cursor is
// shown while it is 0 or above. Returns the new counter.
int32_t ShowCursor(bool show);

// Cursor shapes. A standard cursor goes by its index (the numbering of the
// system's standard cursors); a cursor read from a file has the file shape.
using CursorHandle = uintptr_t;
inline constexpr uint32_t kCursorShapeArrow = 0;
inline constexpr uint32_t kCursorShapeCross = 1;
inline constexpr uint32_t kCursorShapeIBeam = 2;
inline constexpr uint32_t kCursorShapeNo = 4;
inline constexpr uint32_t kCursorShapeSizeAll = 5;
inline constexpr uint32_t kCursorShapeSizeNESW = 6;
inline constexpr uint32_t kCursorShapeSizeNS = 7;
inline constexpr uint32_t kCursorShapeSizeNWSE = 8;
inline constexpr uint32_t kCursorShapeSizeWE = 9;
inline constexpr uint32_t kCursorShapeUpArrow = 10;
inline constexpr uint32_t kCursorShapeWait = 14;
inline constexpr uint32_t kCursorShapeFile = 0xFFFFFFFF;
inline constexpr uint32_t kCursorShapeNone = 0xFFFFFFFE;
// The standard cursor of an index; 0 for an index without one.
CursorHandle LoadStandardCursor(uint32_t index);
// A cursor from a ".cur" file (an icon directory of type 2 with at least
// one entry); 0 when the file is missing or is not one.
CursorHandle LoadCursorFromFile(const std::string& path);
// Shows the cursor (0 shows none); returns the one shown before.
CursorHandle SetCursor(CursorHandle cursor);
CursorHandle GetCursor();
// The shape of a handle; kCursorShapeNone for 0 or an unknown handle.
uint32_t GetCursorShape(CursorHandle cursor);
// The picture a file cursor shows, read as it was loaded; false for a
// standard cursor and for a file whose picture did not read (it shows as
// the arrow).
bool GetCursorPicture(CursorHandle cursor, CursorPicture* out);

// --- The screen -------------------------------------------------------------------------

inline constexpr int32_t kSmCxScreen = 0;
inline constexpr int32_t kSmCyScreen = 1;
// The size of the screen in its current display mode.
int32_t GetSystemMetrics(int32_t index);
// Bits per pixel of the screen (BITSPIXEL times PLANES).
uint32_t GetScreenBitsPerPixel();
// The screen without the task bar: the whole screen here.
bool GetWorkArea(Rect* out);
// The user's scroll lines per wheel notch; false when the setting is not
// available. Tests set it (0 makes the query fail).
bool GetWheelScrollLines(uint32_t* out);
void SetWheelScrollLines(uint32_t lines, bool available);

// --- The system palette ---------------------------------------------------------------

using PaletteHandle = uintptr_t;
inline constexpr uint32_t kSysPalStatic = 1;
inline constexpr uint32_t kSysPalNoStatic = 2;
inline constexpr uint8_t kPcReserved = 0x1;

uint32_t GetSystemPaletteUse();
// Entries the system keeps for itself (half at each end).
uint32_t GetNumReservedColors();
uint32_t GetSystemPaletteEntries(uint32_t start, uint32_t count, PaletteEntry* out);
// A logical palette of up to 256 entries; 0 on failure.
PaletteHandle CreatePalette(const PaletteEntry* entries, uint32_t count);
bool DeletePalette(PaletteHandle palette);
// Selects a palette for the window's drawing; returns the previous one.
PaletteHandle SelectPalette(WindowHandle window, PaletteHandle palette, bool forceBackground);
// Maps the selected palette into the system palette; the number of system
// entries that changed. Posts WM_PALETTECHANGED to the other windows when
// any did.
uint32_t RealizePalette(WindowHandle window);
// The next realisation maps the palette afresh.
bool UnrealizeObject(PaletteHandle palette);

// --- The host ---------------------------------------------------------------------------

// True when no window system is shown (the headless host).
bool IsHeadless();
// The host's input and presentation: runs the pending events (for the tests
// of the SDL host; the message queue does it on its own).
void PumpHostEvents();
// Forgets every window, class, capture, focus, cursor counter, registered
// message and palette (tests).
void ResetWindows();

}  // namespace plat
