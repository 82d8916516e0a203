/*
 * Keeps the state of top-level windows, window classes, cursors, capture, focus and palettes in
 * one process-wide record and gives callers a Windows-shaped interface to it. Each call changes
 * that record first, then tells the optional window-system backend and the window procedures, so
 * code running inside a message handler already sees the new state. A class has to be registered
 * before a window of it can be created, and the frame and caption sizes that turn a window rect
 * into a client rect follow from the style alone. Without a backend the same bookkeeping runs and
 * only the backend calls are left out.
 */
#include "platform/host/window.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "platform/host/cursor_file.h"
#include "platform/host/host_backend.h"

namespace plat {
namespace {

// State of one window. The style word is the only record of visibility, and the client rect is
// worked out from rect and style when needed instead of being stored as current.
struct WindowState {
    std::string className;
    WindowProcedure procedure = nullptr;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    Rect rect;            // window rect, screen coordinates
    // ReportClient compares against this to decide which messages are due, so whoever changes it
    // without sending or posting a message suppresses that message.
    Rect reportedClient;  // the client rect WM_MOVE / WM_SIZE last told
    std::string title;
    std::vector<intptr_t> extra;  // one pointer-sized word per 4 extra bytes
    // True from the posting of WM_PAINT until BeginPaint; while it is set, further invalidations
    // post nothing.
    bool paintPending = false;
    // The selected logical palette, 0 for none. DeletePalette clears it, so a non-zero value names
    // an entry of the palettes map.
    PaletteHandle palette = 0;
};

struct LogicalPalette {
    std::vector<PaletteEntry> entries;
};

// Standard cursors have fixed handles; file cursors count up from their own base.
constexpr CursorHandle kStandardCursorBase = 0x30000;
// Also the upper limit of the standard range: GetCursorShape treats handles from here on as file
// cursors.
constexpr CursorHandle kFirstFileCursor = 0x31000;
// The indices that LoadStandardCursor accepts; the numbering has gaps, for instance 3 and 11 to
// 13.
constexpr uint32_t kStandardCursorShapes[] = {
    kCursorShapeArrow,  kCursorShapeCross,  kCursorShapeIBeam,    kCursorShapeNo,    kCursorShapeSizeAll,
    kCursorShapeSizeNESW, kCursorShapeSizeNS, kCursorShapeSizeNWSE, kCursorShapeSizeWE, kCursorShapeUpArrow,
    kCursorShapeWait,
};

struct FileCursor {
    std::string path;
    // False when the file was accepted as a cursor but its picture did not read; the handle stays
    // valid and SetCursor passes no picture for it.
    bool hasPicture = false;
    CursorPicture picture;
};

// Everything the functions below share. The maps are ordered trees, so a pointer to an entry
// survives the insertion and removal of other entries, but not of its own.
struct Windows {
    std::map<std::string, WindowClass> classes;  // by instance and name
    std::map<WindowHandle, WindowState> windows;
    // Counts up in steps of 0x10 and is not set back by ResetWindows, so the handle of a window
    // that is gone does not come to mean a newer one.
    WindowHandle nextHandle = 0x10000;
    WindowHandle capture = 0;
    WindowHandle focus = 0;
    int32_t cursorCount = 0;
    CursorHandle cursor = 0;
    std::map<CursorHandle, FileCursor> fileCursors;
    CursorHandle nextFileCursor = kFirstFileCursor;
    std::map<std::string, uint32_t> registeredMessages;
    uint32_t wheelLines = 3;
    bool wheelLinesAvailable = true;
    PaletteEntry systemPalette[256];
    std::map<PaletteHandle, LogicalPalette> palettes;
    PaletteHandle nextPalette = 0x20000;
};

// The 20 colours the system keeps: ten at each end of the palette.
constexpr uint8_t kStaticColours[20][3] = {
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};

// Fills indices 0 to 9 with the first ten static colours and 246 to 255 with the last ten. The 236
// entries between become default entries, which RealizePalette hands out.
void ResetSystemPalette(PaletteEntry (&palette)[256])
{
    for (PaletteEntry& e : palette)
        e = PaletteEntry();
    for (int i = 0; i < 10; ++i) {
        palette[i] = {kStaticColours[i][0], kStaticColours[i][1], kStaticColours[i][2], 0};
        palette[246 + i] = {kStaticColours[10 + i][0], kStaticColours[10 + i][1], kStaticColours[10 + i][2], 0};
    }
}

Windows& TheWindows()
{
    // Built on first use, so the static colours are in place before any function can read the
    // system palette.
    static Windows w = [] {
        Windows init;
        ResetSystemPalette(init.systemPalette);
        return init;
    }();
    return w;
}

// Class names and registered message names ignore ASCII letter case.
std::string LowerAscii(const char* text)
{
    std::string out(text != nullptr ? text : "");
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// The instance number comes first and digits cannot contain the colon, so two instances can use
// the same name without clashing: instance 5 with "Main" gives "5:main". A null name counts as an
// empty one, which RegisterClass does not accept.
std::string ClassKey(uintptr_t instance, const char* name)
{
    return std::to_string(instance) + ":" + LowerAscii(name);
}

// The pointer holds until this window is erased. A message handler may destroy the window, so look
// it up again after a SendMessage instead of keeping the pointer.
WindowState* Find(WindowHandle window)
{
    Windows& w = TheWindows();
    auto it = w.windows.find(window);
    return it != w.windows.end() ? &it->second : nullptr;
}

// The widest frame wins, so the order of the tests matters: WS_CAPTION contains both the border
// and the dialogue frame bit and has to give 3, not 1.
int32_t FrameOf(uint32_t style)
{
    if (style & kWsThickFrame)
        return 4;
    if (style & kWsDlgFrame)
        return kDialogFrame;
    if (style & kWsBorder)
        return kBorderFrame;
    return 0;
}

int32_t CaptionOf(uint32_t style)
{
    // Both bits must be set; a border or a dialogue frame alone has no caption.
    return (style & kWsCaption) == kWsCaption ? kCaptionHeight : 0;
}

// The client rect in screen coordinates. A captioned window at (100, 100) of 800 by 600 has frame
// 3 and caption 19, so its client runs from (103, 122) to (897, 697), which is 794 by 575.
Rect ClientOf(const WindowState& s)
{
    const int32_t f = FrameOf(s.style);
    const int32_t c = CaptionOf(s.style);
    Rect r{s.rect.left + f, s.rect.top + f + c, s.rect.right - f, s.rect.bottom - f};
    // A window smaller than its frame and caption gets an empty client instead of a negative size:
    // at height 10 with a caption, the top lies 22 down and the bottom 7, so the bottom is raised
    // to 22.
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    return r;
}

// --- The host ---------------------------------------------------------------

bool HeadlessRequested()
{
    const char* headless = std::getenv("TRAVONEL_HEADLESS");
    return headless != nullptr && headless[0] != '\0' && std::string(headless) != "0";
}

// A variable that is set but empty counts as not set.
bool DisplayNamed()
{
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (display != nullptr && display[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

struct Host {
    host::Backend* backend = nullptr;
    // Why there is no window system though none was asked to be left out;
    // empty when headless was asked for or the window system runs.
    std::string missing;
};

Host ChooseHost()
{
    Host h;
    // Asked first, so that a machine without a display is no error when headless was wanted:
    // missing stays empty and WindowsRefused lets windows through.
    if (HeadlessRequested())
        return h;
    if (!DisplayNamed()) {
        h.missing = "no display was found (DISPLAY and WAYLAND_DISPLAY are not set)";
        return h;
    }
    h.backend = host::CreateSdlBackend(&h.missing);
    return h;
}

// The choice is made once and kept for the life of the process. Changing the environment later has
// no effect, nor does ResetWindows choose again.
const Host& TheHost()
{
    static const Host host = ChooseHost();
    return host;
}

host::Backend* TheBackend()
{
    return TheHost().backend;
}

// A window without a window system is refused unless headless operation
// was asked for. The first refusal says why on standard error and posts the
// quit message with 1, so the program's loop ends at once, with the normal
// shut-down and a non-zero exit code.
bool WindowsRefused()
{
    // An empty reason means that windows are allowed, either on a real backend or headless by
    // request. It, not a null backend, separates the two cases without a window system.
    const Host& h = TheHost();
    if (h.missing.empty())
        return false;
    static bool told = false;
    if (!told) {
        told = true;
        std::fprintf(stderr, "The program needs a window, but %s. Set TRAVONEL_HEADLESS=1 to run it without one.\n",
                     h.missing.c_str());
        PostQuitMessage(1);
    }
    return true;
}

// Builds a snapshot from the stored state, with the client rect and the visible flag derived
// afresh, so the backend needs no access to WindowState.
host::WindowView ViewOf(WindowHandle handle, const WindowState& s)
{
    host::WindowView v;
    v.handle = handle;
    v.style = s.style;
    v.window = s.rect;
    v.client = ClientOf(s);
    v.title = s.title;
    v.visible = (s.style & kWsVisible) != 0;
    return v;
}

// Call this after the state has changed, since it sends the whole view as it is now. It does
// nothing when headless or when the window is gone.
void TellBackendChanged(WindowHandle handle)
{
    host::Backend* backend = TheBackend();
    const WindowState* s = Find(handle);
    if (backend != nullptr && s != nullptr)
        backend->WindowChanged(ViewOf(handle, *s));
}

// Tells the window of a new client origin or size, as Windows does after a
// move or size change.
void ReportClient(WindowHandle handle, bool alwaysSize)
{
    WindowState* s = Find(handle);
    if (s == nullptr)
        return;
    const Rect client = ClientOf(*s);
    const Rect old = s->reportedClient;
    // Stored before anything is sent, so a handler that moves or sizes the window again is
    // compared with this report and not with the older one.
    s->reportedClient = client;
    const int32_t width = client.right - client.left;
    const int32_t height = client.bottom - client.top;
    // From here on only copies are used, because the WM_SIZE handler may destroy the window. With
    // alwaysSize both messages go out even when nothing changed, as a new window needs.
    if (alwaysSize || width != old.right - old.left || height != old.bottom - old.top)
        SendMessage(handle, kWmSize, 0, MakePointParam(width, height));
    if (alwaysSize || client.left != old.left || client.top != old.top)
        SendMessage(handle, kWmMove, 0, MakePointParam(client.left, client.top));
}

}  // namespace

// --- Classes ------------------------------------------------------------------

bool RegisterClass(const WindowClass& windowClass)
{
    if (windowClass.name.empty() || windowClass.procedure == nullptr)
        return false;
    // Only forces the choice of host this early; the result is not needed, and a missing display
    // does not make registration fail.
    TheBackend();
    Windows& w = TheWindows();
    const std::string key = ClassKey(windowClass.instance, windowClass.name.c_str());
    if (w.classes.count(key) != 0)
        return false;
    w.classes.emplace(key, windowClass);
    return true;
}

bool GetClassInfo(uintptr_t instance, const char* name, WindowClass* out)
{
    Windows& w = TheWindows();
    auto it = w.classes.find(ClassKey(instance, name));
    if (it == w.classes.end())
        return false;
    if (out != nullptr)
        *out = it->second;
    return true;
}

bool UnregisterClass(const char* name, uintptr_t instance)
{
    // Existing windows of the class live on, because each took its own copy of the class name and
    // the procedure.
    return TheWindows().classes.erase(ClassKey(instance, name)) != 0;
}

// --- Windows --------------------------------------------------------------------

WindowHandle CreateWindowEx(uint32_t exStyle, const char* className, const char* title, uint32_t style, int32_t x,
                            int32_t y, int32_t width, int32_t height, WindowHandle, uintptr_t, uintptr_t instance,
                            uintptr_t param)
{
    Windows& w = TheWindows();
    auto it = w.classes.find(ClassKey(instance, className));
    // WindowsRefused stands last because it has side effects: an unknown class or a negative size
    // fails quietly, without the error text and the quit message.
    if (it == w.classes.end() || width < 0 || height < 0 || WindowsRefused())
        return 0;
    const WindowClass& windowClass = it->second;
    const WindowHandle handle = w.nextHandle;
    w.nextHandle += 0x10;
    WindowState s;
    s.className = windowClass.name;
    s.procedure = windowClass.procedure;
    s.style = style;
    s.exStyle = exStyle;
    s.rect = {x, y, x + width, y + height};
    s.title = title != nullptr ? title : "";
    // Rounds the byte count up to whole words: 6 extra bytes give (6 + 3) / 4 = 2 words, reached
    // by the indices 0 and 4. A negative count is taken as 0.
    s.extra.assign(static_cast<size_t>(std::max(windowClass.windowExtraBytes, 0) + 3) / 4, 0);
    w.windows.emplace(handle, std::move(s));
    // The state and the procedure must both be in place before WM_CREATE, so that the handler can
    // already use the handle with the other calls here.
    SetWindowProcedure(handle, windowClass.procedure);
    if (host::Backend* backend = TheBackend())
        backend->WindowCreated(ViewOf(handle, *Find(handle)));
    SendMessage(handle, kWmCreate, 0, static_cast<intptr_t>(param));
    // Looks the window up again, so nothing is reported if the WM_CREATE handler destroyed it.
    ReportClient(handle, true);
    return handle;
}

bool DestroyWindow(WindowHandle window)
{
    if (Find(window) == nullptr)
        return false;
    // Sent while the window is still on record, so the handler can still read its text, rects and
    // extra words.
    SendMessage(window, kWmDestroy, 0, 0);
    Windows& w = TheWindows();
    // Capture and focus are dropped without WM_CAPTURECHANGED or WM_KILLFOCUS; they must not go on
    // naming an erased window.
    if (w.capture == window)
        w.capture = 0;
    if (w.focus == window)
        w.focus = 0;
    w.windows.erase(window);
    SetWindowProcedure(window, nullptr);
    if (host::Backend* backend = TheBackend())
        backend->WindowDestroyed(window);
    return true;
}

bool IsWindow(WindowHandle window)
{
    return Find(window) != nullptr;
}

bool IsWindowVisible(WindowHandle window)
{
    const WindowState* s = Find(window);
    return s != nullptr && (s->style & kWsVisible) != 0;
}

// Returns the previous value. 0 can mean an unknown window, an index that is not held, or simply
// an old value of 0.
intptr_t SetWindowLongPtr(WindowHandle window, int32_t index, intptr_t value)
{
    WindowState* s = Find(window);
    if (s == nullptr)
        return 0;
    intptr_t old = 0;
    if (index == kGwlStyle) {
        old = static_cast<intptr_t>(s->style);
        s->style = static_cast<uint32_t>(value);
        // A new style can change the frame and so the client rect, but WM_SIZE and WM_MOVE go out
        // only with the next SetWindowPos, which compares with the last report.
        TellBackendChanged(window);
    } else if (index == kGwlExStyle) {
        old = static_cast<intptr_t>(s->exStyle);
        s->exStyle = static_cast<uint32_t>(value);
    } else if (index >= 0 && index % 4 == 0 && static_cast<size_t>(index / 4) < s->extra.size()) {
        old = s->extra[static_cast<size_t>(index / 4)];
        s->extra[static_cast<size_t>(index / 4)] = value;
    }
    return old;
}

intptr_t GetWindowLongPtr(WindowHandle window, int32_t index)
{
    const WindowState* s = Find(window);
    if (s == nullptr)
        return 0;
    if (index == kGwlStyle)
        return static_cast<intptr_t>(s->style);
    if (index == kGwlExStyle)
        return static_cast<intptr_t>(s->exStyle);
    if (index >= 0 && index % 4 == 0 && static_cast<size_t>(index / 4) < s->extra.size())
        return s->extra[static_cast<size_t>(index / 4)];
    return 0;
}

bool SetWindowText(WindowHandle window, const char* text)
{
    WindowState* s = Find(window);
    if (s == nullptr)
        return false;
    s->title = text != nullptr ? text : "";
    TellBackendChanged(window);
    return true;
}

std::string GetWindowText(WindowHandle window)
{
    const WindowState* s = Find(window);
    return s != nullptr ? s->title : std::string();
}

// Any command other than hide shows the window. The result is whether it was visible before, not
// whether the call worked.
bool ShowWindow(WindowHandle window, int32_t command)
{
    WindowState* s = Find(window);
    if (s == nullptr)
        return false;
    const bool wasVisible = (s->style & kWsVisible) != 0;
    if (command == kSwHide)
        s->style &= ~kWsVisible;
    else
        s->style |= kWsVisible;
    if (wasVisible != ((s->style & kWsVisible) != 0)) {
        TellBackendChanged(window);
        // Only the change from hidden to visible asks for painting; showing a visible window again
        // posts nothing.
        if (!wasVisible)
            InvalidateRect(window, nullptr, false);
    }
    return wasVisible;
}

WindowHandle SetFocus(WindowHandle window)
{
    Windows& w = TheWindows();
    if (window != 0 && Find(window) == nullptr)
        return 0;
    const WindowHandle old = w.focus;
    if (old == window)
        return old;
    // Set before the messages, so GetFocus inside either handler already gives the new window. The
    // loser is told first, and each message carries the other window's handle.
    w.focus = window;
    if (old != 0)
        SendMessage(old, kWmKillFocus, window, 0);
    if (window != 0)
        SendMessage(window, kWmSetFocus, old, 0);
    return old;
}

WindowHandle GetFocus()
{
    return TheWindows().focus;
}

bool SetWindowPos(WindowHandle window, WindowHandle, int32_t x, int32_t y, int32_t width, int32_t height,
                  uint32_t flags)
{
    WindowState* s = Find(window);
    if (s == nullptr)
        return false;
    if (!(flags & kSwpNoMove)) {
        // Right and bottom move by the same distance and must do so before left and top are
        // overwritten: with left 100, right 900 and x 150, right becomes 950 and the width stays
        // 800.
        s->rect.right += x - s->rect.left;
        s->rect.bottom += y - s->rect.top;
        s->rect.left = x;
        s->rect.top = y;
    }
    if (!(flags & kSwpNoSize)) {
        // Measured from the origin as just moved, which is why the move comes first. Negative
        // sizes become 0.
        s->rect.right = s->rect.left + std::max(width, 0);
        s->rect.bottom = s->rect.top + std::max(height, 0);
    }
    if (flags & kSwpShowWindow)
        s->style |= kWsVisible;
    // Hide is applied after show and wins when both flags are given.
    if (flags & kSwpHideWindow)
        s->style &= ~kWsVisible;
    TellBackendChanged(window);
    // Sends WM_SIZE or WM_MOVE only for what differs from the last report, so a call that changes
    // nothing sends neither.
    ReportClient(window, false);
    return true;
}

bool MoveWindow(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height, bool repaint)
{
    if (!SetWindowPos(window, 0, x, y, width, height, kSwpNoZOrder | kSwpNoActivate))
        return false;
    if (repaint)
        InvalidateRect(window, nullptr, true);
    return true;
}

bool GetWindowRect(WindowHandle window, Rect* out)
{
    const WindowState* s = Find(window);
    if (s == nullptr || out == nullptr)
        return false;
    *out = s->rect;
    return true;
}

bool GetClientRect(WindowHandle window, Rect* out)
{
    const WindowState* s = Find(window);
    if (s == nullptr || out == nullptr)
        return false;
    const Rect c = ClientOf(*s);
    *out = {0, 0, c.right - c.left, c.bottom - c.top};
    return true;
}

bool ClientToScreen(WindowHandle window, Point* point)
{
    const WindowState* s = Find(window);
    if (s == nullptr || point == nullptr)
        return false;
    const Rect c = ClientOf(*s);
    point->x += c.left;
    point->y += c.top;
    return true;
}

bool ScreenToClient(WindowHandle window, Point* point)
{
    const WindowState* s = Find(window);
    if (s == nullptr || point == nullptr)
        return false;
    const Rect c = ClientOf(*s);
    point->x -= c.left;
    point->y -= c.top;
    return true;
}

bool AdjustWindowRect(Rect* rect, uint32_t style, bool menu)
{
    return AdjustWindowRectEx(rect, style, menu, 0);
}

// Undoes ClientOf when there is no menu: a 640 by 480 client with WS_CAPTION grows by 3 on three
// sides and by 22 at the top, to 646 by 505. A menu adds another 19 at the top.
bool AdjustWindowRectEx(Rect* rect, uint32_t style, bool menu, uint32_t)
{
    if (rect == nullptr)
        return false;
    const int32_t f = FrameOf(style);
    rect->left -= f;
    rect->top -= f + CaptionOf(style) + (menu ? kCaptionHeight : 0);
    rect->right += f;
    rect->bottom += f;
    return true;
}

bool InvalidateRect(WindowHandle window, const Rect* rect, bool erase)
{
    if (window == 0) {
        // Every window.
        std::vector<WindowHandle> all;
        // The handles are copied first, so the calls below do not run while the window map is
        // being walked.
        for (const auto& [handle, state] : TheWindows().windows)
            all.push_back(handle);
        for (WindowHandle handle : all)
            InvalidateRect(handle, rect, erase);
        return true;
    }
    WindowState* s = Find(window);
    if (s == nullptr)
        return false;
    // The flag merges requests: ten calls before the painting give one WM_PAINT. The rect and the
    // erase flag are not kept, so a repaint covers the whole window.
    if (!s->paintPending) {
        s->paintPending = true;
        PostMessage(window, kWmPaint, 0, 0);
    }
    return true;
}

bool BeginPaint(WindowHandle window)
{
    WindowState* s = Find(window);
    if (s == nullptr)
        return false;
    // Has to happen for every WM_PAINT, or through DefWindowProc; otherwise the flag stays set and
    // later invalidations post nothing. Clearing it here lets an invalidation during painting post
    // a new message.
    s->paintPending = false;
    return true;
}

bool EndPaint(WindowHandle window)
{
    return Find(window) != nullptr;
}

intptr_t DefWindowProc(WindowHandle window, uint32_t message, uintptr_t, intptr_t)
{
    switch (message) {
    case kWmClose:
        DestroyWindow(window);
        return 0;
    case kWmPaint:
        BeginPaint(window);
        EndPaint(window);
        return 0;
    case kWmNcHitTest:
        return 1;
    default:
        return 0;
    }
}

uint32_t RegisterWindowMessage(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return 0;
    Windows& w = TheWindows();
    const std::string key = LowerAscii(name);
    auto it = w.registeredMessages.find(key);
    if (it != w.registeredMessages.end())
        return it->second;
    // Names are not removed one by one, so the map's size is the next free number: the first name
    // gets 0xC000, the second 0xC001.
    const uint32_t number = kWmFirstRegistered + static_cast<uint32_t>(w.registeredMessages.size());
    // Message numbers end at 0xFFFF, which leaves room for 16384 names; after that new names get
    // 0, while known ones still give their number.
    if (number > 0xFFFF)
        return 0;
    w.registeredMessages.emplace(key, number);
    return number;
}

// --- Mouse and cursor ---------------------------------------------------------

WindowHandle SetCapture(WindowHandle window)
{
    Windows& w = TheWindows();
    // An unknown window changes nothing, and the current capture is returned.
    if (window != 0 && Find(window) == nullptr)
        return w.capture;
    const WindowHandle old = w.capture;
    w.capture = window;
    if (old != window) {
        if (old != 0)
            SendMessage(old, kWmCaptureChanged, 0, static_cast<intptr_t>(window));
        if (host::Backend* backend = TheBackend())
            backend->CaptureChanged(window);
    }
    return old;
}

bool ReleaseCapture()
{
    SetCapture(0);
    return true;
}

WindowHandle GetCapture()
{
    return TheWindows().capture;
}

// The backend hears only of crossings between -1 and 0. From 0, two hides give -1 (told) and -2
// (silent), and two shows then give -1 (silent) and 0 (told).
int32_t ShowCursor(bool show)
{
    Windows& w = TheWindows();
    const bool wasShown = w.cursorCount >= 0;
    w.cursorCount += show ? 1 : -1;
    const bool shown = w.cursorCount >= 0;
    if (wasShown != shown) {
        if (host::Backend* backend = TheBackend())
            backend->CursorShown(shown);
    }
    return w.cursorCount;
}

CursorHandle LoadStandardCursor(uint32_t index)
{
    for (uint32_t shape : kStandardCursorShapes) {
        // The base keeps the arrow, whose index is 0, apart from the failure value 0.
        if (shape == index)
            return kStandardCursorBase + index;
    }
    return 0;
}

CursorHandle LoadCursorFromFile(const std::string& path)
{
    FileCursor cursor;
    cursor.path = path;
    if (!host::ReadCursorFile(path, &cursor.picture, &cursor.hasPicture))
        return 0;
    Windows& w = TheWindows();
    const CursorHandle handle = w.nextFileCursor++;
    w.fileCursors.emplace(handle, std::move(cursor));
    return handle;
}

uint32_t GetCursorShape(CursorHandle cursor)
{
    // The offset is checked against the table as well as the range: 0x3000E gives shape 14, while
    // 0x30003 is no cursor because 3 is not a listed index.
    if (cursor >= kStandardCursorBase && cursor < kFirstFileCursor &&
        LoadStandardCursor(static_cast<uint32_t>(cursor - kStandardCursorBase)) == cursor)
        return static_cast<uint32_t>(cursor - kStandardCursorBase);
    if (TheWindows().fileCursors.count(cursor) != 0)
        return kCursorShapeFile;
    return kCursorShapeNone;
}

bool GetCursorPicture(CursorHandle cursor, CursorPicture* out)
{
    const Windows& w = TheWindows();
    auto it = w.fileCursors.find(cursor);
    if (it == w.fileCursors.end() || !it->second.hasPicture)
        return false;
    if (out != nullptr)
        *out = it->second.picture;
    return true;
}

CursorHandle SetCursor(CursorHandle cursor)
{
    Windows& w = TheWindows();
    const CursorHandle old = w.cursor;
    w.cursor = cursor;
    if (old != cursor) {
        if (host::Backend* backend = TheBackend()) {
            auto it = w.fileCursors.find(cursor);
            // Null for a standard cursor, for 0 and for a file without a readable picture.
            // Otherwise it points into the map entry, which stays until ResetWindows.
            const CursorPicture* picture =
                it != w.fileCursors.end() && it->second.hasPicture ? &it->second.picture : nullptr;
            backend->CursorChanged(cursor, GetCursorShape(cursor), picture);
        }
    }
    return old;
}

CursorHandle GetCursor()
{
    return TheWindows().cursor;
}

// --- The screen ---------------------------------------------------------------

int32_t GetSystemMetrics(int32_t index)
{
    // Makes sure the host has been chosen before the display mode is read.
    TheBackend();
    uint32_t width = 0, height = 0, bits = 0;
    GetCurrentDisplayMode(&width, &height, &bits);
    if (index == kSmCxScreen)
        return static_cast<int32_t>(width);
    if (index == kSmCyScreen)
        return static_cast<int32_t>(height);
    return 0;
}

uint32_t GetScreenBitsPerPixel()
{
    TheBackend();
    uint32_t width = 0, height = 0, bits = 0;
    GetCurrentDisplayMode(&width, &height, &bits);
    return bits;
}

bool GetWorkArea(Rect* out)
{
    if (out == nullptr)
        return false;
    *out = {0, 0, GetSystemMetrics(kSmCxScreen), GetSystemMetrics(kSmCyScreen)};
    return true;
}

bool GetWheelScrollLines(uint32_t* out)
{
    const Windows& w = TheWindows();
    if (!w.wheelLinesAvailable || out == nullptr)
        return false;
    *out = w.wheelLines;
    return true;
}

// Only available decides whether the query answers; a count of 0 with available true is handed out
// as 0.
void SetWheelScrollLines(uint32_t lines, bool available)
{
    Windows& w = TheWindows();
    w.wheelLines = lines;
    w.wheelLinesAvailable = available;
}

// --- The system palette -----------------------------------------------------------

uint32_t GetSystemPaletteUse()
{
    return kSysPalStatic;
}

uint32_t GetNumReservedColors()
{
    return 20;
}

uint32_t GetSystemPaletteEntries(uint32_t start, uint32_t count, PaletteEntry* out)
{
    if (out == nullptr || start >= 256)
        return 0;
    // Cut off at the end of the palette: start 250 with count 10 copies 6 entries.
    const uint32_t n = std::min(count, 256u - start);
    std::copy(TheWindows().systemPalette + start, TheWindows().systemPalette + start + n, out);
    return n;
}

PaletteHandle CreatePalette(const PaletteEntry* entries, uint32_t count)
{
    if (entries == nullptr || count == 0 || count > 256)
        return 0;
    Windows& w = TheWindows();
    const PaletteHandle handle = w.nextPalette;
    w.nextPalette += 0x10;
    w.palettes[handle].entries.assign(entries, entries + count);
    return handle;
}

bool DeletePalette(PaletteHandle palette)
{
    Windows& w = TheWindows();
    // Every window gives the palette up first, so RealizePalette cannot look up a deleted handle.
    // The colours already in the system palette stay.
    for (auto& [handle, s] : w.windows) {
        if (s.palette == palette)
            s.palette = 0;
    }
    return w.palettes.erase(palette) != 0;
}

PaletteHandle SelectPalette(WindowHandle window, PaletteHandle palette, bool)
{
    WindowState* s = Find(window);
    if (s == nullptr || (palette != 0 && TheWindows().palettes.count(palette) == 0))
        return 0;
    const PaletteHandle old = s->palette;
    s->palette = palette;
    return old;
}

uint32_t RealizePalette(WindowHandle window)
{
    Windows& w = TheWindows();
    const WindowState* s = Find(window);
    if (s == nullptr || s->palette == 0)
        return 0;
    // The handle is present, as SelectPalette refuses unknown ones and DeletePalette clears them,
    // so this lookup does not create an empty palette.
    const LogicalPalette& logical = w.palettes[s->palette];
    const uint32_t half = GetNumReservedColors() / 2;
    // With 20 reserved colours the free part is 10 to 245, which is 236 slots; logical entries
    // that need a slot beyond that are dropped.
    const uint32_t end = 256 - half;
    // Entries the system already shows (outside the free part) take no slot,
    // unless they are reserved for animation.
    uint32_t next = half;
    uint32_t changed = 0;
    for (const PaletteEntry& e : logical.entries) {
        if (next >= end)
            break;
        bool shown = false;
        if (!(e.flags & kPcReserved)) {
            for (uint32_t i = 0; i < 256 && !shown; ++i) {
                // Only the static ends are compared, because the free part is being rewritten by
                // this loop. Pure red, for example, matches index 249 and takes no slot.
                if (i >= half && i < end)
                    continue;
                const PaletteEntry& sys = w.systemPalette[i];
                shown = sys.red == e.red && sys.green == e.green && sys.blue == e.blue;
            }
        }
        if (shown)
            continue;
        PaletteEntry& slot = w.systemPalette[next++];
        // A slot that already holds the same colour and flags does not count, so realising the
        // same palette twice in a row returns 0 the second time and posts nothing.
        if (slot.red != e.red || slot.green != e.green || slot.blue != e.blue || slot.flags != e.flags) {
            slot = e;
            ++changed;
        }
    }
    if (changed > 0) {
        for (const auto& [handle, other] : w.windows) {
            if (handle != window)
                PostMessage(handle, kWmPaletteChanged, window, 0);
        }
    }
    return changed;
}

// Reports only whether the palette exists. There is nothing to undo, since RealizePalette goes
// through all entries on each call and remembers no earlier mapping.
bool UnrealizeObject(PaletteHandle palette)
{
    return TheWindows().palettes.count(palette) != 0;
}

// --- The host ---------------------------------------------------------------------

bool IsHeadless()
{
    return TheBackend() == nullptr;
}

void PumpHostEvents()
{
    if (host::Backend* backend = TheBackend())
        backend->Pump(false, std::chrono::steady_clock::time_point());
}

void ResetWindows()
{
    Windows& w = TheWindows();
    host::Backend* backend = TheBackend();
    for (const auto& [handle, s] : w.windows) {
        // The windows go without WM_DESTROY; taking the procedure away first keeps their handlers
        // out of the teardown.
        SetWindowProcedure(handle, nullptr);
        if (backend != nullptr)
            backend->WindowDestroyed(handle);
    }
    w.windows.clear();
    w.classes.clear();
    w.capture = 0;
    w.focus = 0;
    // The backend hides the cursor while the counter is negative, so it has to be told before the
    // counter goes back to 0.
    if (w.cursorCount < 0 && backend != nullptr)
        backend->CursorShown(true);
    w.cursorCount = 0;
    w.cursor = 0;
    if (backend != nullptr) {
        // File cursor handles start over below, so the backend must forget the old ones before the
        // same numbers come to mean other cursors.
        for (const auto& [handle, cursor] : w.fileCursors)
            backend->CursorForgotten(handle);
    }
    w.fileCursors.clear();
    w.nextFileCursor = kFirstFileCursor;
    w.registeredMessages.clear();
    w.wheelLines = 3;
    w.wheelLinesAvailable = true;
    w.palettes.clear();
    ResetSystemPalette(w.systemPalette);
}

namespace host {

bool GetWindowView(WindowHandle window, WindowView* out)
{
    const WindowState* s = Find(window);
    if (s == nullptr || out == nullptr)
        return false;
    *out = ViewOf(window, *s);
    return true;
}

// For moves that began in the host: it takes the new client origin and shifts the window rect by
// the same distance. With a client at (103, 122) reported at (203, 172), a window at (100, 100)
// goes to (200, 150).
void MoveWindowFromHost(WindowHandle window, int32_t clientX, int32_t clientY)
{
    WindowState* s = Find(window);
    if (s == nullptr)
        return;
    const Rect client = ClientOf(*s);
    const int32_t dx = clientX - client.left;
    const int32_t dy = clientY - client.top;
    if (dx == 0 && dy == 0)
        return;
    s->rect.left += dx;
    s->rect.right += dx;
    s->rect.top += dy;
    s->rect.bottom += dy;
    // Recorded here so that the next ReportClient does not announce the move again; the message
    // below does it. The backend is not called back, as it is the source of the move.
    s->reportedClient = ClientOf(*s);
    PostMessage(window, kWmMove, 0, MakePointParam(clientX, clientY));
}

#ifndef TRAVONEL_HAVE_SDL2
// Takes the place of the SDL backend in builds without it. The reason ends up in Host::missing, so
// windows are refused with this text unless headless was asked for.
Backend* CreateSdlBackend(std::string* whyNot)
{
    *whyNot = "it was built without a window system (SDL2)";
    return nullptr;
}
#endif

}  // namespace host

}  // namespace plat
