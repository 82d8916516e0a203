// Input-to-picture latency of the converter program on its X server: the
// time from a real input (XTest) to the first picture of the screen region
// it changes that differs from the picture before it.
//
//   x_latency [inputs per kind] [timeout ms]
//
// Runs on $DISPLAY with the program started there on the sample
// installation (bench/travonel_latency.sh): waits for the converter dialog,
// closes the start-up notice with a press on it, gives the building list the
// focus with a click on its selected row, then for each input waits until
// the region is still, sends the input, and grabs the region again and again
// until it differs (or the timeout passes: a missed picture). The kinds: the
// pointer onto the Save button and off it again, Down on the building list
// and Up back, and in the landmark name's field a key of the keyboard (a),
// a character bound to a spare keycode only for its press, as typing tools
// bind one (é), and BackSpace after each. Every grab goes into an image made before the input: through
// MIT-SHM when the server has it (nothing is allocated between the input and
// the picture), otherwise, or with X_LATENCY_NO_SHM set, through
// XGetSubImage (which copies through an image of Xlib's own each time).
//
// Prints each input's time, then min / median / max per kind and overall.
// Each picture is checked: the button as before once the pointer left it,
// the list's selection a row lower after Down and back after Up, the name
// field as before the character once BackSpace took it. Exit
// status 0 when every input showed its picture, 1 when one was missed or
// wrong, 2 when the dialog never came up.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Places of the program's 800 x 600 window at the screen's top left.
constexpr int kNoticeX = 400, kNoticeY = 300;
constexpr int kListTop = 171, kListBottom = 370, kListProbeX = 640, kListClickX = 520;
constexpr int kSaveX = 575, kSaveY = 427;
// Outside the dialog, over no control: the pointer's rest between inputs.
constexpr int kRestX = 760, kRestY = 560;
constexpr int kNameEndX = 455, kNameY = 422;
// What changes: the Save button with its caption; the preview and the list.
struct Area {
    int left, top, right, bottom;
};
constexpr Area kSaveArea{470, 405, 680, 455};
constexpr Area kListArea{216, 171, 669, 370};
constexpr Area kNameArea{282, 412, 462, 432};

struct Rgb {
    int r, g, b;
};
constexpr Rgb kFrame{0x30, 0x37, 0x7F};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kNoticeFill{127, 144, 255};
constexpr Rgb kHighlight{0, 0, 255};

bool Near(Rgb p, Rgb c)
{
    return std::abs(p.r - c.r) <= 8 && std::abs(p.g - c.g) <= 8 && std::abs(p.b - c.b) <= 8;
}
// A channel of a TrueColor pixel, widened to 0..255.
int Channel(unsigned long pixel, unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return mask == 0 ? 0 : static_cast<int>((pixel >> shift & mask) * 255 / mask);
}

int gXErrors = 0;
int CountError(Display*, XErrorEvent*)
{
    ++gXErrors;
    return 0;
}

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// One screen region grabbed again and again into the same image; the
// picture it is compared with is a copy made beforehand.
class cRegionGrab {
public:
    cRegionGrab(Display* display, const Area& area)
        : mDisplay(display), mArea(area), mWidth(area.right - area.left), mHeight(area.bottom - area.top)
    {
        const int screen = DefaultScreen(display);
        mRoot = RootWindow(display, screen);
        if (XShmQueryExtension(display) && std::getenv("X_LATENCY_NO_SHM") == nullptr) {
            mImage = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap,
                                     nullptr, &mShm, mWidth, mHeight);
            if (mImage != nullptr) {
                mShm.shmid = shmget(IPC_PRIVATE, Bytes(), IPC_CREAT | 0600);
                mShm.shmaddr = mShm.shmid >= 0 ? static_cast<char*>(shmat(mShm.shmid, nullptr, 0)) : nullptr;
                mShm.readOnly = False;
                if (mShm.shmaddr != nullptr && mShm.shmaddr != reinterpret_cast<char*>(-1)) {
                    mImage->data = mShm.shmaddr;
                    const int errors = gXErrors;
                    XShmAttach(display, &mShm);
                    XSync(display, False);
                    mShared = gXErrors == errors;
                }
                if (mShm.shmid >= 0)
                    shmctl(mShm.shmid, IPC_RMID, nullptr);  // gone once both sides detach
                if (!mShared) {
                    if (mShm.shmaddr != nullptr && mShm.shmaddr != reinterpret_cast<char*>(-1))
                        shmdt(mShm.shmaddr);
                    mImage->data = nullptr;
                    XDestroyImage(mImage);
                    mImage = nullptr;
                }
            }
        }
        if (mImage == nullptr)
            mImage = XGetImage(display, mRoot, area.left, area.top, mWidth, mHeight, AllPlanes, ZPixmap);
        if (mImage != nullptr) {
            mBefore.resize(Bytes());
            mStill.resize(Bytes());
        }
    }
    ~cRegionGrab()
    {
        if (mImage == nullptr)
            return;
        if (mShared) {
            XShmDetach(mDisplay, &mShm);
            XSync(mDisplay, False);
            mImage->data = nullptr;
            XDestroyImage(mImage);
            shmdt(mShm.shmaddr);
        } else {
            XDestroyImage(mImage);
        }
    }
    cRegionGrab(const cRegionGrab&) = delete;
    cRegionGrab& operator=(const cRegionGrab&) = delete;

    bool Ok() const { return mImage != nullptr; }
    bool Shared() const { return mShared; }

    // The region as the server shows it now, into the image.
    bool Grab()
    {
        if (mShared)
            return XShmGetImage(mDisplay, mRoot, mImage, mArea.left, mArea.top, AllPlanes) != 0;
        return XGetSubImage(mDisplay, mRoot, mArea.left, mArea.top, mWidth, mHeight, AllPlanes, ZPixmap, mImage, 0,
                            0) != nullptr;
    }
    // The last grab becomes the picture to compare with.
    void Keep() { std::memcpy(mBefore.data(), mImage->data, mBefore.size()); }
    bool Differs() const { return std::memcmp(mBefore.data(), mImage->data, mBefore.size()) != 0; }
    // The kept picture is the one before an input.
    void KeepStill() { mStill = mBefore; }
    const std::vector<char>& Picture() const { return mBefore; }
    const std::vector<char>& Still() const { return mStill; }
    // A pixel of a picture of the region (32-bit pixels, as a 24-bit
    // TrueColor screen gives them).
    Rgb At(const std::vector<char>& picture, int x, int y) const
    {
        if (mImage->bits_per_pixel != 32 || x < 0 || y < 0 || x >= mWidth || y >= mHeight)
            return {-1, -1, -1};
        const auto* p = reinterpret_cast<const unsigned char*>(picture.data()) +
                        static_cast<size_t>(y) * static_cast<size_t>(mImage->bytes_per_line) + static_cast<size_t>(x) * 4;
        const unsigned long v = mImage->byte_order == LSBFirst
                                    ? p[0] | p[1] << 8 | p[2] << 16 | static_cast<unsigned long>(p[3]) << 24
                                    : p[3] | p[2] << 8 | p[1] << 16 | static_cast<unsigned long>(p[0]) << 24;
        return {Channel(v, mImage->red_mask), Channel(v, mImage->green_mask), Channel(v, mImage->blue_mask)};
    }

    // Grabs until the region stays the same for the stretch (the last
    // picture kept); false when it kept changing for the whole time.
    bool WaitStill(Clock::duration stretch, Clock::duration within)
    {
        const auto end = Clock::now() + within;
        if (!Grab())
            return false;
        Keep();
        auto since = Clock::now();
        while (Clock::now() < end) {
            std::this_thread::sleep_for(5ms);
            if (!Grab())
                return false;
            if (Differs()) {
                Keep();
                since = Clock::now();
            } else if (Clock::now() - since >= stretch) {
                return true;
            }
        }
        return false;
    }

private:
    size_t Bytes() const { return static_cast<size_t>(mImage->bytes_per_line) * static_cast<size_t>(mHeight); }

    Display* mDisplay;
    Window mRoot = 0;
    Area mArea;
    int mWidth, mHeight;
    XImage* mImage = nullptr;
    XShmSegmentInfo mShm{};
    bool mShared = false;
    std::vector<char> mBefore;
    std::vector<char> mStill;
};

// The screen's colour at a point (not on the measured path).
Rgb PixelAt(Display* display, int x, int y)
{
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return {-1, -1, -1};
    const unsigned long p = XGetPixel(image, 0, 0);
    const Rgb rgb{Channel(p, image->red_mask), Channel(p, image->green_mask), Channel(p, image->blue_mask)};
    XDestroyImage(image);
    return rgb;
}
bool Near(Display* display, int x, int y, Rgb c)
{
    return Near(PixelAt(display, x, y), c);
}
bool DialogShown(Display* d)
{
    return Near(d, 40, 76, kFrame) && Near(d, 660, 360, kWhite);
}
bool NoticeShown(Display* d)
{
    return Near(d, 205, 395, kNoticeFill) && Near(d, 590, 205, kNoticeFill) && Near(d, 400, 205, kNoticeFill);
}
bool WaitFor(const std::function<bool()>& met, Clock::duration within)
{
    for (const auto end = Clock::now() + within; Clock::now() < end; std::this_thread::sleep_for(20ms)) {
        if (met())
            return true;
    }
    return false;
}

void MovePointer(Display* d, int x, int y)
{
    XTestFakeMotionEvent(d, DefaultScreen(d), x, y, CurrentTime);
    XFlush(d);
}
void Click(Display* d, int x, int y)
{
    MovePointer(d, x, y);
    XTestFakeButtonEvent(d, 1, True, CurrentTime);
    XTestFakeButtonEvent(d, 1, False, CurrentTime);
    XFlush(d);
}
void PressKey(Display* d, KeySym key)
{
    const KeyCode code = XKeysymToKeycode(d, key);
    XTestFakeKeyEvent(d, code, True, CurrentTime);
    XTestFakeKeyEvent(d, code, False, CurrentTime);
    XFlush(d);
}

// A keycode the keyboard leaves without keysyms, for a character bound
// only for the moment of its press; 0 when there is none.
KeyCode SpareKeycode(Display* d)
{
    int low = 0, high = 0, per = 0;
    XDisplayKeycodes(d, &low, &high);
    KeySym* syms = XGetKeyboardMapping(d, static_cast<KeyCode>(low), high - low + 1, &per);
    KeyCode spare = 0;
    for (int code = high; syms != nullptr && code >= low && spare == 0; --code) {
        bool empty = true;
        for (int i = 0; i < per; ++i)
            empty = empty && syms[(code - low) * per + i] == NoSymbol;
        if (empty)
            spare = static_cast<KeyCode>(code);
    }
    if (syms != nullptr)
        XFree(syms);
    return spare;
}
// The key pressed and released with the keysym bound to the spare keycode
// for that moment only, then the binding taken back.
void PressBound(Display* d, KeyCode spare, KeySym key)
{
    KeySym bound = key;
    XChangeKeyboardMapping(d, spare, 1, &bound, 1);
    XSync(d, False);
    XTestFakeKeyEvent(d, spare, True, CurrentTime);
    XTestFakeKeyEvent(d, spare, False, CurrentTime);
    XSync(d, False);
    KeySym none = NoSymbol;
    XChangeKeyboardMapping(d, spare, 1, &none, 1);
    XFlush(d);
}

struct Kind {
    const char* name;
    std::vector<double> first;  // to the first changed picture
    std::vector<double> last;   // to the last change before the region kept still
    int missed = 0;
    int wrong = 0;  // a change, but not to the picture the input gives
};

// The input's latency onto the kind: the region made still first, then
// the input, then grabs until one differs or the timeout passes; after the
// first change, grabs on until the region keeps still for the stretch (a
// picture drawn in more than one frame). False when no picture came.
bool Measure(cRegionGrab& grab, Kind& kind, const std::function<void()>& input, Clock::duration timeout)
{
    constexpr auto kStill = 150ms;
    const int n = static_cast<int>(kind.first.size()) + kind.missed + 1;
    if (!grab.WaitStill(kStill, 3s))
        std::printf("%s %d: the region did not keep still before the input\n", kind.name, n);
    grab.KeepStill();
    input();
    const auto sent = Clock::now();
    int grabs = 0;
    for (;;) {
        const bool grabbed = grab.Grab();
        const auto now = Clock::now();
        ++grabs;
        if (grabbed && grab.Differs())
            break;
        if (now - sent >= timeout) {
            ++kind.missed;
            std::printf("%s %d: MISSED, no change within %.0f ms (%d grabs)\n", kind.name, n, Ms(timeout), grabs);
            return false;
        }
    }
    const auto seen = Clock::now();
    const int firstGrabs = grabs;
    auto changed = seen;
    int changes = 1;
    grab.Keep();
    for (auto now = seen; now - changed < kStill && now - sent < timeout; now = Clock::now()) {
        if (grab.Grab() && grab.Differs()) {
            grab.Keep();
            changed = Clock::now();
            ++changes;
        }
    }
    kind.first.push_back(Ms(seen - sent));
    kind.last.push_back(Ms(changed - sent));
    std::printf("%s %d: %.2f ms (%d grabs, %.3f ms each); last change %.2f ms (%d changes)\n", kind.name, n,
                Ms(seen - sent), firstGrabs, Ms(seen - sent) / firstGrabs, Ms(changed - sent), changes);
    return true;
}

void Check(Kind& kind, bool right, const char* expected)
{
    if (!right) {
        ++kind.wrong;
        std::printf("%s %zu: WRONG picture, expected %s\n", kind.name, kind.first.size(), expected);
    }
}

// The top row of the list's highlight band in a picture of the list's
// area, or -1.
int Selection(const cRegionGrab& list, const std::vector<char>& picture)
{
    for (int y = kListTop + 1 - kListArea.top; y < kListBottom - kListArea.top; ++y) {
        if (Near(list.At(picture, kListProbeX - kListArea.left, y), kHighlight))
            return y;
    }
    return -1;
}

void PrintStats(const char* name, const char* what, std::vector<double> ms, int missed)
{
    std::sort(ms.begin(), ms.end());
    if (ms.empty()) {
        std::printf("%-16s %-12s no picture seen, %d missed\n", name, what, missed);
        return;
    }
    const size_t n = ms.size();
    const double median = n % 2 != 0 ? ms[n / 2] : (ms[n / 2 - 1] + ms[n / 2]) / 2;
    std::printf("%-16s %-12s %3zu inputs: min %7.2f  median %7.2f  max %7.2f ms", name, what, n, ms.front(), median,
                ms.back());
    if (missed > 0)
        std::printf("  (%d missed)", missed);
    std::printf("\n");
}

// Every input of every kind; the exit status.
int MeasureAll(Display* display, int inputs, std::chrono::milliseconds timeout, int row)
{
    cRegionGrab save(display, kSaveArea);
    cRegionGrab list(display, kListArea);
    cRegionGrab name(display, kNameArea);
    const KeyCode spare = SpareKeycode(display);
    if (!save.Ok() || !list.Ok() || !name.Ok()) {
        std::fprintf(stderr, "x_latency: cannot grab the screen\n");
        return 2;
    }
    std::printf("x_latency: %d inputs per kind, %lld ms timeout, grabs through %s\n", inputs,
                static_cast<long long>(timeout.count()), save.Shared() ? "MIT-SHM" : "XGetSubImage");
    Kind kinds[] = {{"hover onto Save", {}, {}}, {"hover off Save", {}, {}}, {"Down on list", {}, {}},
                    {"Up on list", {}, {}},      {"key a in name", {}, {}},  {"bound eacute", {}, {}},
                    {"BackSpace", {}, {}}};
    // Off the button it looks as before the pointer came.
    std::vector<char> plain;
    for (int i = 0; i < inputs; ++i) {
        Measure(save, kinds[0], [display] { MovePointer(display, kSaveX, kSaveY); }, timeout);
        plain = save.Still();
        if (Measure(save, kinds[1], [display] { MovePointer(display, kRestX, kRestY); }, timeout))
            Check(kinds[1], save.Picture() == plain, "the button as before the hover");
    }
    // The highlight a row lower, then back.
    for (int i = 0; i < inputs; ++i) {
        if (Measure(list, kinds[2], [display] { PressKey(display, XK_Down); }, timeout))
            Check(kinds[2], Selection(list, list.Picture()) == Selection(list, list.Still()) + row,
                  "the selection a row lower");
        if (Measure(list, kinds[3], [display] { PressKey(display, XK_Up); }, timeout))
            Check(kinds[3], Selection(list, list.Picture()) == Selection(list, list.Still()) - row,
                  "the selection a row higher");
    }

    // A character typed at the end of the name and taken back; the bound
    // one only where the keyboard has a spare keycode.
    Click(display, kNameEndX, kNameY);
    MovePointer(display, kRestX, kRestY);
    for (int i = 0; i < inputs; ++i) {
        for (int k = 4; k <= 5; ++k) {
            if (k == 5 && spare == 0)
                continue;
            std::vector<char> before;
            const auto type = [&] {
                if (k == 4)
                    PressKey(display, XK_a);
                else
                    PressBound(display, spare, XK_eacute);
            };
            if (Measure(name, kinds[k], type, timeout))
                before = name.Still();
            if (Measure(name, kinds[6], [display] { PressKey(display, XK_BackSpace); }, timeout) && !before.empty())
                Check(kinds[6], name.Picture() == before, "the name as before the character");
        }
    }
    if (spare == 0)
        std::printf("no spare keycode: the bound character is left out\n");

    std::vector<double> first, last;
    int missed = 0, wrong = 0;
    for (const Kind& kind : kinds) {
        PrintStats(kind.name, "first change", kind.first, kind.missed);
        first.insert(first.end(), kind.first.begin(), kind.first.end());
        missed += kind.missed;
        wrong += kind.wrong;
    }
    PrintStats("overall", "first change", first, missed);
    for (const Kind& kind : kinds) {
        PrintStats(kind.name, "last change", kind.last, kind.missed);
        last.insert(last.end(), kind.last.begin(), kind.last.end());
    }
    PrintStats("overall", "last change", last, missed);
    std::printf("missed %d, wrong picture %d\n", missed, wrong);
    return missed + wrong > 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const int inputs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const auto timeout = std::chrono::milliseconds(argc > 2 ? std::max(1, std::atoi(argv[2])) : 2000);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "x_latency: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(CountError);
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "x_latency: the server has no XTest\n");
        return 2;
    }

    // The dialog, then the notice closed; the notice may have closed by
    // itself on a slow start.
    if (!WaitFor([display] { return DialogShown(display); }, 30s)) {
        std::fprintf(stderr, "x_latency: the converter dialog did not show within 30 s\n");
        return 2;
    }
    if (NoticeShown(display)) {
        Click(display, kNoticeX, kNoticeY);
        if (!WaitFor([display] { return !NoticeShown(display); }, 10s)) {
            std::fprintf(stderr, "x_latency: the start-up notice did not close\n");
            return 2;
        }
    }
    // The list's selected row (the first), clicked for the keyboard focus.
    int first = -1, row = 0;
    WaitFor(
        [&] {
            first = -1;
            for (int y = kListTop + 1; y < kListBottom && first < 0; ++y)
                first = Near(display, kListProbeX, y, kHighlight) ? y : -1;
            row = 0;
            while (first >= 0 && Near(display, kListProbeX, first + row, kHighlight))
                ++row;
            return row > 8;
        },
        10s);
    if (row <= 8) {
        std::fprintf(stderr, "x_latency: no selected row in the building list\n");
        return 2;
    }
    Click(display, kListClickX, first + row / 2);
    MovePointer(display, kRestX, kRestY);
    const int status = MeasureAll(display, inputs, timeout, row);
    XCloseDisplay(display);
    return status;
}
