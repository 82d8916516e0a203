#include "platform/host/x_key_text.h"

#ifdef TRAVONEL_HAVE_SDL2
#include <SDL.h>
#include <SDL_syswm.h>
#endif

#if defined(TRAVONEL_HAVE_X11) && defined(TRAVONEL_HAVE_XKBCOMMON)

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <xkbcommon/xkbcommon.h>

#ifdef TRAVONEL_HAVE_XRECORD
#include <X11/extensions/record.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "platform/host/x_wake_errors.h"
#endif

namespace plat::host {

#ifdef TRAVONEL_HAVE_XRECORD
namespace {

// Keycodes kept bound, and how long: a typing tool presses the keycode it
// bound at once and takes the binding back after the release. A change of
// more keycodes is no typing tool's; the keyboard's own mapping reads them.
constexpr size_t kKeptBindings = 64;
constexpr auto kBindingLife = std::chrono::seconds(1);
// Texts of presses kept for the host to take: far more than a frame's
// typing, for as long as the program may be busy between its frames.
constexpr size_t kKeptTexts = 64;
constexpr auto kTextLife = std::chrono::seconds(5);
// Keycodes of the last press time the host may still ask about.
constexpr size_t kLastKeycodes = 32;

// The fields of a recorded request or event, in the byte order of the
// client it was recorded for.
uint32_t Card32(const unsigned char* p, bool swapped)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    if (swapped)
        v = (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
    return v;
}

uint16_t Card16(const unsigned char* p, bool swapped)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    if (swapped)
        v = static_cast<uint16_t>((v >> 8) | (v << 8));
    return v;
}

// The keysym of a bound keycode by the core rules of the first group: a
// lone keysym stands for its small and its capital letter; Shift takes the
// second, and Lock a letter's capital.
KeySym BoundKeysym(const std::vector<KeySym>& k, unsigned state)
{
    KeySym first = k[0], second = k.size() > 1 ? k[1] : NoSymbol;
    if (second == NoSymbol) {
        KeySym lower = NoSymbol, upper = NoSymbol;
        XConvertCase(k[0], &lower, &upper);
        first = lower;
        second = upper;
    }
    const bool shift = (state & ShiftMask) != 0;
    if ((state & LockMask) != 0 && !shift) {
        KeySym lower = NoSymbol, upper = NoSymbol;
        XConvertCase(first, &lower, &upper);
        return upper;
    }
    return shift ? second : first;
}

// With Control held a key types no text (the host makes the control
// characters from the key itself).
std::string PressText(KeySym keysym, unsigned state)
{
    if ((state & ControlMask) != 0)
        return std::string();
    return KeysymText(keysym);
}

// The watcher's thread and what it shares with the host: the texts it
// read and the windows the host asks it to watch.
class cXKeyWatcher final : public cXKeyText {
public:
    // Takes the connections, the recording context (made on the control
    // connection, to be enabled on the data one) and the wake pipe.
    cXKeyWatcher(Display* control, Display* data, XRecordContext context, int wakeRead, int wakeWrite, ClockNow now)
        : mNow(now), mControl(control), mData(data), mContext(context), mWakeRead(wakeRead), mWakeWrite(wakeWrite)
    {
    }

    // Enables the recording and starts the thread; false where the server
    // refuses.
    bool Start()
    {
        if (XRecordEnableContextAsync(mData, mContext, &cXKeyWatcher::Recorded, reinterpret_cast<XPointer>(this)) ==
            0)
            return false;
        mThread = std::thread([this] { Run(); });
        return true;
    }

    ~cXKeyWatcher() override
    {
        if (mThread.joinable()) {
            {
                std::lock_guard<std::mutex> lock(mMutex);
                mStop = true;
            }
            Wake();
            mThread.join();
        }
        // A connection the server closed takes no more requests.
        if (!mBroken) {
            XRecordDisableContext(mControl, mContext);
            XRecordFreeContext(mControl, mContext);
            XSync(mControl, False);
        }
        XCloseDisplay(mData);
        XCloseDisplay(mControl);
        ::close(mWakeRead);
        ::close(mWakeWrite);
    }

    void Watch(unsigned long window) override
    {
        std::unique_lock<std::mutex> lock(mMutex);
        mToWatch.push_back(window);
        const uint64_t asked = ++mAsked;
        lock.unlock();
        Wake();
        lock.lock();
        // The window is the caller's: it cannot go while it is registered.
        // A thread that has ended takes no more.
        mChanged.wait_for(lock, std::chrono::seconds(2), [&] { return mDone >= asked || mEnded; });
    }

    std::optional<std::string> TextOf(unsigned long time, unsigned keycode, std::chrono::milliseconds within) override
    {
        const auto t = static_cast<uint32_t>(time);
        std::unique_lock<std::mutex> lock(mMutex);
        std::optional<std::string> found;
        const auto answered = [&] {
            for (auto it = mTexts.begin(); it != mTexts.end(); ++it)
                if (it->time == t && it->keycode == keycode) {
                    // Over, though the thread may not have dropped it yet.
                    if (it->until <= mNow())
                        break;
                    found = std::move(it->text);
                    mTexts.erase(it);
                    return true;
                }
            // Presses come in the server's order: one before the last
            // read, or of its moment, was read already.
            if (mAnyPress && (static_cast<int32_t>(mLastTime - t) > 0 ||
                              (mLastTime == t && std::find(mLastKeycodes.begin(), mLastKeycodes.end(), keycode) !=
                                                     mLastKeycodes.end())))
                return true;
            return mEnded;
        };
        mChanged.wait_for(lock, within, answered);
        return found;
    }

    Taken TakenSoFar() override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mTaken;
    }

private:
    struct Binding {
        std::vector<KeySym> keysyms;
        Clock::time_point until;
    };
    struct Text {
        uint32_t time;
        unsigned keycode;
        std::string text;
        Clock::time_point until;
    };

    void Wake()
    {
        const char byte = 1;
        while (::write(mWakeWrite, &byte, 1) < 0 && errno == EINTR) {
        }
    }

    void Run()
    {
        const int control = ConnectionNumber(mControl);
        const int data = ConnectionNumber(mData);
        for (;;) {
            // Nothing is selected on the control connection: what comes
            // there (mapping notices) is of no use.
            while (XPending(mControl) > 0) {
                XEvent e;
                XNextEvent(mControl, &e);
            }
            XRecordProcessReplies(mData);
            pollfd fds[3] = {{mWakeRead, POLLIN, 0}, {control, POLLIN, 0}, {data, POLLIN, 0}};
            if (::poll(fds, 3, Forget(mNow())) < 0) {
                if (errno == EINTR)
                    continue;
                mBroken = true;
                break;
            }
            if ((fds[0].revents & POLLIN) != 0 && !TakeRequests())
                break;
            if (((fds[1].revents | fds[2].revents) & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
                mBroken = true;
                break;
            }
        }
        std::lock_guard<std::mutex> lock(mMutex);
        mBound.clear();
        mTexts.clear();
        mEnded = true;
        mChanged.notify_all();
    }

    // Drops the bindings and texts that are over by now; how long the
    // thread may wait before the next is (-1: for ever).
    int Forget(Clock::time_point now)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        Clock::time_point next = Clock::time_point::max();
        for (auto it = mBound.begin(); it != mBound.end();) {
            if (it->second.until <= now) {
                it = mBound.erase(it);
            } else {
                next = std::min(next, it->second.until);
                ++it;
            }
        }
        mTexts.erase(std::remove_if(mTexts.begin(), mTexts.end(), [&](const Text& t) { return t.until <= now; }),
                     mTexts.end());
        for (const Text& t : mTexts)
            next = std::min(next, t.until);
        if (next == Clock::time_point::max())
            return -1;
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
        return static_cast<int>(std::clamp<int64_t>(ms, 1, INT_MAX));
    }

    // False once the watcher is to stop.
    bool TakeRequests()
    {
        char bytes[64];
        while (::read(mWakeRead, bytes, sizeof bytes) > 0) {
        }
        std::vector<unsigned long> windows;
        uint64_t asked = 0;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            if (mStop)
                return false;
            windows.swap(mToWatch);
            asked = mAsked;
        }
        for (unsigned long window : windows)
            Register(window);
        XSync(mControl, False);
        std::lock_guard<std::mutex> lock(mMutex);
        mDone = asked;
        mChanged.notify_all();
        return true;
    }

    // The window's owner: every client's mapping changes (which the
    // context takes already) and the presses, crossings and focus changes
    // the server delivers to it; then whether the window has the keyboard
    // already.
    void Register(unsigned long window)
    {
        XRecordRange* ranges[2] = {XRecordAllocRange(), XRecordAllocRange()};
        if (ranges[0] != nullptr && ranges[1] != nullptr) {
            ranges[0]->core_requests.first = X_ChangeKeyboardMapping;
            ranges[0]->core_requests.last = X_ChangeKeyboardMapping;
            ranges[0]->delivered_events.first = KeyPress;
            ranges[0]->delivered_events.last = KeyPress;
            ranges[1]->delivered_events.first = EnterNotify;
            ranges[1]->delivered_events.last = FocusOut;
            XRecordClientSpec owner = window;
            XRecordRegisterClients(mControl, mContext, 0, &owner, 1, ranges, 2);
        }
        XFree(ranges[0]);
        XFree(ranges[1]);
        // The focus and pointer it may have had before (their changes from
        // now on come in the recording after this).
        Window root = None, child = None;
        int rootX = 0, rootY = 0, x = 0, y = 0;
        unsigned mask = 0;
        if (XQueryPointer(mControl, DefaultRootWindow(mControl), &root, &child, &rootX, &rootY, &x, &y, &mask) != 0 &&
            child == window)
            mPointerIn.insert(window);
        const Window focus = FocusNow();
        if (focus == PointerRoot)
            mPointerFocus = true;
        else if (focus == window)
            mFocused.insert(window);
    }

    // The focus window; PointerRoot where the keys go to the window under
    // the pointer (the root's focus does that too, as where no window
    // manager sets it).
    Window FocusNow()
    {
        Window focus = None;
        int revert = 0;
        XGetInputFocus(mControl, &focus, &revert);
        return focus == DefaultRootWindow(mControl) ? PointerRoot : focus;
    }

    // Whether a window of the watched client has the keyboard.
    bool KeyboardOurs() const { return !mFocused.empty() || (mPointerFocus && !mPointerIn.empty()); }

    static void Recorded(XPointer self, XRecordInterceptData* data)
    {
        reinterpret_cast<cXKeyWatcher*>(self)->Take(*data);
        XRecordFreeData(data);
    }

    void Take(const XRecordInterceptData& d)
    {
        if (d.data == nullptr)
            return;
        const size_t size = size_t(d.data_len) * 4;
        if (d.category == XRecordFromClient)
            TakeChange(d.data, size, d.client_swapped != 0);
        else if (d.category == XRecordFromServer && size >= sizeof(xEvent))
            TakeEvent(d.data, d.client_swapped != 0);
    }

    // A ChangeKeyboardMapping request: keyCodes, length, firstKeyCode,
    // keySymsPerKeyCode, then the keysyms. (With BIG-REQUESTS a length of
    // 0 is followed by the length in 32 bits.)
    void TakeChange(const unsigned char* b, size_t size, bool swapped)
    {
        if (size < sz_xChangeKeyboardMappingReq || b[0] != X_ChangeKeyboardMapping)
            return;
        const unsigned count = b[1];
        size_t at = 4;
        if (Card16(b + 2, swapped) == 0)
            at += 4;
        if (at + 4 > size)
            return;
        const unsigned first = b[at];
        const unsigned per = b[at + 1];
        at += 4;
        if (size_t(count) * per * 4 > size - at)
            return;
        const Clock::time_point until = mNow() + kBindingLife;
        std::lock_guard<std::mutex> lock(mMutex);
        // Only while a window of the watched client has the keyboard, and
        // only a typing tool's few keycodes.
        const bool keep = KeyboardOurs() && count <= kKeptBindings;
        for (unsigned k = 0; k < count && first + k <= 255; ++k) {
            std::vector<KeySym> keysyms;
            for (unsigned i = 0; i < per; ++i)
                keysyms.push_back(Card32(b + at + (size_t(k) * per + i) * 4, swapped));
            while (!keysyms.empty() && keysyms.back() == NoSymbol)
                keysyms.pop_back();
            if (!keep || keysyms.empty()) {
                mBound.erase(first + k);
                continue;
            }
            mBound[first + k] = {std::move(keysyms), until};
            ++mTaken.bindings;
        }
        while (mBound.size() > kKeptBindings)
            mBound.erase(std::min_element(mBound.begin(), mBound.end(), [](const auto& a, const auto& b) {
                return a.second.until < b.second.until;
            }));
    }

    // A key press, crossing or focus change delivered to the watched
    // client (a sent one is no key of the server's).
    void TakeEvent(const unsigned char* b, bool swapped)
    {
        if ((b[0] & 0x80) != 0)
            return;
        const unsigned type = b[0];
        const unsigned detail = b[1];
        if (type == EnterNotify || type == LeaveNotify || type == FocusIn || type == FocusOut) {
            TakeKeyboardChange(b, swapped);
            if (!KeyboardOurs()) {
                std::lock_guard<std::mutex> lock(mMutex);
                mBound.clear();
            }
            return;
        }
        if (type != KeyPress)
            return;
        const uint32_t time = Card32(b + 4, swapped);
        const unsigned state = Card16(b + 28, swapped);
        std::lock_guard<std::mutex> lock(mMutex);
        ++mTaken.presses;
        if (!mAnyPress || time != mLastTime) {
            mAnyPress = true;
            mLastTime = time;
            mLastKeycodes.clear();
        }
        if (mLastKeycodes.size() == kLastKeycodes)
            mLastKeycodes.erase(mLastKeycodes.begin());
        mLastKeycodes.push_back(detail);
        const Clock::time_point now = mNow();
        const auto bound = mBound.find(detail);
        if (bound != mBound.end() && bound->second.until > now) {
            mTexts.push_back(
                {time, detail, PressText(BoundKeysym(bound->second.keysyms, state), state), now + kTextLife});
            if (mTexts.size() > kKeptTexts)
                mTexts.pop_front();
        }
        mChanged.notify_all();
    }

    // Where the keyboard goes: to a window of the client's that has the
    // focus, or, while the focus follows the pointer, to the one under it.
    void TakeKeyboardChange(const unsigned char* b, bool swapped)
    {
        const unsigned type = b[0];
        const unsigned detail = b[1];
        if (type == EnterNotify || type == LeaveNotify) {
            const unsigned long window = Card32(b + 12, swapped);
            if (type == EnterNotify) {
                mPointerIn.insert(window);
                mPointerFocus = FocusNow() == PointerRoot;
            } else if (detail != NotifyInferior) {
                mPointerIn.erase(window);
            }
            return;
        }
        const unsigned long window = Card32(b + 4, swapped);
        const unsigned mode = b[8];
        // While another client holds the keyboard the focus is the
        // holder's.
        if (type == FocusIn && mode == NotifyWhileGrabbed)
            return;
        if (detail == NotifyPointer)
            mPointerFocus = type == FocusIn;
        else if (type == FocusIn)
            mFocused.insert(window);
        else if (detail != NotifyInferior)
            mFocused.erase(window);
    }

    const ClockNow mNow;
    Display* mControl;
    Display* mData;
    XRecordContext mContext;
    int mWakeRead;
    int mWakeWrite;
    std::thread mThread;
    bool mBroken = false;  // a connection failed (the thread's, then the destructor's)
    // The thread's: windows of the watched client with the focus, and
    // with the pointer; whether the focus follows the pointer.
    std::set<unsigned long> mFocused;
    std::set<unsigned long> mPointerIn;
    bool mPointerFocus = false;

    std::mutex mMutex;
    std::condition_variable mChanged;
    std::map<unsigned, Binding> mBound;  // keycodes bound by recorded changes
    std::deque<Text> mTexts;
    bool mAnyPress = false;
    uint32_t mLastTime = 0;
    std::vector<unsigned> mLastKeycodes;
    Taken mTaken;
    std::vector<unsigned long> mToWatch;
    uint64_t mAsked = 0;
    uint64_t mDone = 0;
    bool mStop = false;
    bool mEnded = false;
};

}  // namespace

std::unique_ptr<cXKeyText> cXKeyText::Open(const char* displayName, ClockNow now)
{
    Display* control = XOpenDisplay(displayName);
    if (control == nullptr)
        return nullptr;
    // A window that goes before the watcher hears of it is no error of the
    // program's.
    IgnoreErrorsOf(control);
    int opcode = 0, event = 0, error = 0, major = 0, minor = 0;
    XRecordContext context = 0;
    if (XQueryExtension(control, "RECORD", &opcode, &event, &error) &&
        XRecordQueryVersion(control, &major, &minor) != 0) {
        XRecordRange* range = XRecordAllocRange();
        if (range != nullptr) {
            range->core_requests.first = X_ChangeKeyboardMapping;
            range->core_requests.last = X_ChangeKeyboardMapping;
            XRecordClientSpec clients = XRecordAllClients;
            context = XRecordCreateContext(control, 0, &clients, 1, &range, 1);
            XFree(range);
            XSync(control, False);
        }
    }
    if (context == 0) {
        XCloseDisplay(control);
        return nullptr;
    }
    // The recording's data comes on a connection of its own.
    Display* data = XOpenDisplay(displayName);
    int wake[2];
    if (data == nullptr || ::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (data != nullptr)
            XCloseDisplay(data);
        XRecordFreeContext(control, context);
        XCloseDisplay(control);
        return nullptr;
    }
    if (now == nullptr)
        now = [] { return Clock::now(); };
    auto watcher = std::make_unique<cXKeyWatcher>(control, data, context, wake[0], wake[1], now);
    if (!watcher->Start())
        return nullptr;
    return watcher;
}

#else

std::unique_ptr<cXKeyText> cXKeyText::Open(const char*, ClockNow)
{
    return nullptr;
}

#endif

std::string KeysymText(unsigned long keysym)
{
    char utf8[8] = {};
    const int n = xkb_keysym_to_utf8(static_cast<xkb_keysym_t>(keysym), utf8, sizeof utf8);
    // n counts the terminating zero; none for a keysym without a character.
    if (n <= 1)
        return std::string();
    const auto first = static_cast<unsigned char>(utf8[0]);
    if (n == 2 && (first < 0x20 || first == 0x7F))
        return std::string();
    return std::string(utf8, static_cast<size_t>(n - 1));
}

}  // namespace plat::host

#else

namespace plat::host {

std::unique_ptr<cXKeyText> cXKeyText::Open(const char*, ClockNow)
{
    return nullptr;
}

std::string KeysymText(unsigned long)
{
    return std::string();
}

}  // namespace plat::host

#endif

namespace plat::host {

cKeyTextReader::cKeyTextReader() = default;
cKeyTextReader::~cKeyTextReader() = default;

#if defined(TRAVONEL_HAVE_SDL2) && defined(SDL_VIDEO_DRIVER_X11)

void cKeyTextReader::Watch(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return;
    if (!mTried) {
        mTried = true;
        mWatcher = cXKeyText::Open(DisplayString(info.info.x11.display));
        if (mWatcher != nullptr)
            SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    }
    if (mWatcher == nullptr)
        return;
    mWatcher->Watch(info.info.x11.window);
    mByXWindow[info.info.x11.window] = SDL_GetWindowID(window);
}

bool cKeyTextReader::PressOf(const SDL_SysWMmsg* message, uint32_t* windowId, std::string* text)
{
    if (mWatcher == nullptr || message == nullptr || message->subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent& x = message->msg.x11.event;
    // Keycode 0 carries an input method's finished text; a sent press is
    // no key of the server's, and SDL reads it as well as anyone.
    if (x.type != KeyPress || x.xkey.keycode == 0 || x.xkey.send_event)
        return false;
    // The server records the press for the watcher as it hands it to SDL;
    // the watcher has read it by now but for a thread that was kept
    // waiting.
    std::optional<std::string> read = mWatcher->TextOf(x.xkey.time, x.xkey.keycode, std::chrono::milliseconds(100));
    if (!read)
        return false;
    const auto window = mByXWindow.find(x.xkey.window);
    *windowId = window != mByXWindow.end() ? window->second : 0;
    *text = std::move(*read);
    return true;
}

#else

void cKeyTextReader::Watch(SDL_Window*) {}

bool cKeyTextReader::PressOf(const SDL_SysWMmsg*, uint32_t*, std::string*)
{
    return false;
}

#endif

}  // namespace plat::host
