#include "platform/host/x_key_text.h"

#ifdef TRAVONEL_HAVE_SDL2
#include <SDL.h>
#include <SDL_syswm.h>
#endif

#if defined(TRAVONEL_HAVE_X11) && defined(TRAVONEL_HAVE_XKBCOMMON)

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <xkbcommon/xkbcommon.h>
#ifdef TRAVONEL_HAVE_XRECORD
#include <X11/extensions/record.h>
#endif

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/host/x_wake_errors.h"

namespace plat::host {
namespace {

// Presses kept for the host to take: far more than a frame's typing.
constexpr size_t kKeptPresses = 256;

struct Press {
    unsigned long time;
    unsigned keycode;
    std::string text;
};

// The text of a press whose keysym is known.
std::string PressText(KeySym keysym, unsigned state)
{
    // With Control held a key types no text (the host makes the control
    // characters from the key itself).
    if ((state & ControlMask) != 0)
        return std::string();
    return KeysymText(keysym);
}

// The watcher's thread and what it shares with the host: the presses it
// read and the windows the host asks it to watch.
class cXKeyWatcher final : public cXKeyText {
public:
    // Takes the connections (the second may be null).
    cXKeyWatcher(Display* control, Display* data, int wakeRead, int wakeWrite)
        : mControl(control), mData(data), mWakeRead(wakeRead), mWakeWrite(wakeWrite)
    {
        mThread = std::thread([this] { Run(); });
    }
    ~cXKeyWatcher() override
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mStop = true;
        }
        Wake();
        mThread.join();
        if (mData != nullptr)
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
        // The window is the caller's: it cannot go while the selection is
        // made. A thread that has ended takes no more.
        mChanged.wait_for(lock, std::chrono::seconds(2), [&] { return mDone >= asked || mEnded; });
    }

    std::optional<std::string> TextOf(unsigned long time, unsigned keycode, std::chrono::milliseconds within) override
    {
        std::unique_lock<std::mutex> lock(mMutex);
        std::optional<std::string> found;
        const auto seen = [&] {
            for (auto it = mPresses.rbegin(); it != mPresses.rend(); ++it)
                if (it->time == time && it->keycode == keycode) {
                    found = it->text;
                    return true;
                }
            return mEnded;
        };
        mChanged.wait_for(lock, within, seen);
        return found;
    }

private:
    void Wake()
    {
        const char byte = 1;
        while (::write(mWakeWrite, &byte, 1) < 0 && errno == EINTR) {
        }
    }

    void Run()
    {
        const bool recording = StartRecording();
        const int control = ConnectionNumber(mControl);
        const int data = recording ? ConnectionNumber(mData) : -1;
        for (;;) {
            while (XPending(mControl) > 0) {
                XEvent e;
                XNextEvent(mControl, &e);
                Handle(e, recording);
            }
#ifdef TRAVONEL_HAVE_XRECORD
            if (recording)
                XRecordProcessReplies(mData);
#endif
            pollfd fds[3] = {{mWakeRead, POLLIN, 0}, {control, POLLIN, 0}, {data, POLLIN, 0}};
            if (::poll(fds, recording ? 3 : 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            if ((fds[0].revents & POLLIN) != 0 && !TakeRequests(recording))
                break;
            if ((fds[1].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0 ||
                (recording && (fds[2].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0))
                break;
        }
        StopRecording();
        std::lock_guard<std::mutex> lock(mMutex);
        mEnded = true;
        mChanged.notify_all();
    }

    // False once the watcher is to stop.
    bool TakeRequests(bool recording)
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
        // The recording has every press already.
        if (!recording) {
            for (unsigned long window : windows)
                XSelectInput(mControl, window, KeyPressMask);
            XSync(mControl, False);
        }
        std::lock_guard<std::mutex> lock(mMutex);
        mDone = asked;
        mChanged.notify_all();
        return true;
    }

    void Keep(Press press)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mPresses.push_back(std::move(press));
        if (mPresses.size() > kKeptPresses)
            mPresses.pop_front();
        mChanged.notify_all();
    }

    // The control connection's events: the mapping read again at the next
    // lookup after a change, and (without the recording) the presses of
    // the watched windows, which follow at once.
    void Handle(XEvent& e, bool recording)
    {
        if (e.type == MappingNotify) {
            XRefreshKeyboardMapping(&e.xmapping);
            return;
        }
        if (e.type != KeyPress || recording)
            return;
        Keep({e.xkey.time, e.xkey.keycode, PressText(LookUp(e.xkey.keycode, e.xkey.state), e.xkey.state)});
    }

    // The keysym of a keycode with those modifiers as Xlib's lookup takes
    // them, from the mapping the control connection knows.
    KeySym LookUp(unsigned keycode, unsigned state)
    {
        XKeyEvent key{};
        key.type = KeyPress;
        key.display = mControl;
        key.keycode = keycode;
        key.state = state;
        KeySym keysym = NoSymbol;
        char ignored[16];
        XLookupString(&key, ignored, sizeof ignored, &keysym, nullptr);
        return keysym;
    }

    // --- The recording ---------------------------------------------------------------
    //
    // The server's RECORD extension hands on every client's keyboard
    // mapping changes and every key press in the order the server takes
    // them. A keycode a change binds (a typing tool's spare keycode) is
    // read by the keysyms that change gave it, whatever the mapping is by
    // the time the press is read; every other keycode by the mapping the
    // control connection knows, which does not change under it.

#ifdef TRAVONEL_HAVE_XRECORD
    bool StartRecording()
    {
        if (mData == nullptr)
            return false;
        int major = 0, minor = 0;
        if (XRecordQueryVersion(mControl, &major, &minor) == 0)
            return false;
        XRecordRange* range = XRecordAllocRange();
        if (range == nullptr)
            return false;
        range->core_requests.first = X_ChangeKeyboardMapping;
        range->core_requests.last = X_ChangeKeyboardMapping;
        range->device_events.first = KeyPress;
        range->device_events.last = KeyPress;
        XRecordClientSpec clients = XRecordAllClients;
        mContext = XRecordCreateContext(mControl, 0, &clients, 1, &range, 1);
        XFree(range);
        XSync(mControl, False);
        if (mContext == 0)
            return false;
        if (XRecordEnableContextAsync(mData, mContext, &cXKeyWatcher::Recorded, reinterpret_cast<XPointer>(this)) ==
            0) {
            XRecordFreeContext(mControl, mContext);
            mContext = 0;
            return false;
        }
        return true;
    }

    void StopRecording()
    {
        if (mContext == 0)
            return;
        XRecordDisableContext(mControl, mContext);
        XRecordFreeContext(mControl, mContext);
        XSync(mControl, False);
        mContext = 0;
    }

    static void Recorded(XPointer self, XRecordInterceptData* data)
    {
        reinterpret_cast<cXKeyWatcher*>(self)->Take(*data);
        XRecordFreeData(data);
    }

    // A 32-bit field of a recorded request, in the byte order of the
    // client that sent it.
    static uint32_t Card32(const unsigned char* p, bool swapped)
    {
        uint32_t v;
        std::memcpy(&v, p, 4);
        if (swapped)
            v = (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
        return v;
    }

    void Take(const XRecordInterceptData& d)
    {
        if (d.data == nullptr)
            return;
        const unsigned char* b = d.data;
        const size_t size = size_t(d.data_len) * 4;
        if (d.category == XRecordFromClient && size >= sz_xChangeKeyboardMappingReq &&
            b[0] == X_ChangeKeyboardMapping) {
            // keyCodes, (length), firstKeyCode, keySymsPerKeyCode, then the
            // keysyms in the client's byte order.
            const unsigned count = b[1];
            const unsigned first = b[4];
            const unsigned per = b[5];
            if (size_t(sz_xChangeKeyboardMappingReq) + size_t(count) * per * 4 > size)
                return;
            for (unsigned k = 0; k < count; ++k) {
                std::vector<KeySym> keysyms;
                for (unsigned i = 0; i < per; ++i)
                    keysyms.push_back(Card32(b + sz_xChangeKeyboardMappingReq + (size_t(k) * per + i) * 4,
                                             d.client_swapped != 0));
                while (!keysyms.empty() && keysyms.back() == NoSymbol)
                    keysyms.pop_back();
                mBound[first + k] = std::move(keysyms);
            }
            return;
        }
        if (d.category == XRecordFromServer && size >= sizeof(xEvent) && (b[0] & 0x7F) == KeyPress) {
            xEvent e;
            std::memcpy(&e, b, sizeof e);
            const unsigned keycode = e.u.u.detail;
            const unsigned state = e.u.keyButtonPointer.state;
            const auto bound = mBound.find(keycode);
            KeySym keysym = NoSymbol;
            if (bound == mBound.end() || bound->second.empty()) {
                keysym = LookUp(keycode, state);
            } else {
                // The core rules of the first group: a lone keysym stands
                // for its small and its capital letter; Shift takes the
                // second, and Lock a letter's capital.
                const std::vector<KeySym>& k = bound->second;
                KeySym first = k[0], second = k.size() > 1 ? k[1] : NoSymbol;
                if (second == NoSymbol) {
                    KeySym lower = NoSymbol, upper = NoSymbol;
                    XConvertCase(k[0], &lower, &upper);
                    first = lower;
                    second = upper;
                }
                const bool shift = (state & ShiftMask) != 0;
                const bool lock = (state & LockMask) != 0;
                keysym = shift ? second : first;
                if (lock && !shift) {
                    KeySym lower = NoSymbol, upper = NoSymbol;
                    XConvertCase(first, &lower, &upper);
                    keysym = upper;
                }
            }
            Keep({static_cast<unsigned long>(e.u.keyButtonPointer.time), keycode, PressText(keysym, state)});
        }
    }

    XRecordContext mContext = 0;
    std::map<unsigned, std::vector<KeySym>> mBound;  // keycodes bound by recorded changes
#else
    bool StartRecording() { return false; }
    void StopRecording() {}
#endif

    Display* mControl;
    Display* mData;
    int mWakeRead;
    int mWakeWrite;
    std::thread mThread;
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::deque<Press> mPresses;
    std::vector<unsigned long> mToWatch;
    uint64_t mAsked = 0;
    uint64_t mDone = 0;
    bool mStop = false;
    bool mEnded = false;
};

}  // namespace

std::unique_ptr<cXKeyText> cXKeyText::Open(const char* displayName, eReading reading)
{
    Display* control = XOpenDisplay(displayName);
    if (control == nullptr)
        return nullptr;
    // A window that goes before the watcher hears of it is no error of the
    // program's.
    IgnoreErrorsOf(control);
    // The recording's data comes on a connection of its own.
    int opcode = 0, event = 0, error = 0;
    Display* data = nullptr;
    if (reading == eReading::kRecorded && XQueryExtension(control, "RECORD", &opcode, &event, &error))
        data = XOpenDisplay(displayName);
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (data != nullptr)
            XCloseDisplay(data);
        XCloseDisplay(control);
        return nullptr;
    }
    return std::make_unique<cXKeyWatcher>(control, data, wake[0], wake[1]);
}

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

std::unique_ptr<cXKeyText> cXKeyText::Open(const char*, eReading)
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
    if (std::getenv("TRAVONEL_KEYLOG")) std::fprintf(stderr, "KL syswm press t=%lu kc=%u\n", x.xkey.time, x.xkey.keycode);
    // The watcher reads the press as SDL does, from a connection of its
    // own; it has it by now but for a thread that was kept waiting.
    std::optional<std::string> read = mWatcher->TextOf(x.xkey.time, x.xkey.keycode, std::chrono::milliseconds(50));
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
