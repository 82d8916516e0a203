/*
 * Runs the program's display. A base system keeps the hooks, the frame timing, the cursor data and
 * the colour conversions; the derived one finds the DirectDraw drivers, opens one, makes the main
 * window and presents frames. One process-wide settings object carries the options and owns the
 * open DirectDraw object, so the options must be set before Init reads them. Init goes from driver
 * to window to screen buffer and then asks for ticks; OnTick calls Update, which lets the hooks
 * paint, draws the cursor, presents and records the time. Shutdown takes these apart again,
 * surfaces before the DirectDraw object.
 */
#include "graphics/display/display_system.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/com/com_director.h"
#include "foundation/com/framework_w95.h"
#include "graphics/blend/color_space.h"
#include "graphics/display/main_window.h"
#include "platform/debug_output.h"
#include "platform/host/message_box.h"
#include "platform/host/window.h"

namespace {

void Report(plat::DDResult result)
{
    cKXDXResult check(result);
    check.Report();
}

// A driver whose identifier is all zero counts as the primary one, and the callers then pass null
// to DirectDrawCreate in its place.
bool IsZeroGuid(const plat::Guid& guid)
{
    for (uint8_t b : guid.bytes) {
        if (b != 0)
            return false;
    }
    return true;
}

template <size_t N>
void PushSample(float (&window)[N], uint32_t count, float sample, bool& filled)
{
    // One running count serves windows of all sizes: sample 123 lands in slot 3 of 10, slot 23 of
    // 100 and slot 123 of 1000, each time replacing the oldest value.
    window[count % N] = sample;
    // count is the number before this sample, so a window of 10 is full at count 9. The mark is
    // not cleared here again.
    if (count + 1 >= N)
        filled = true;
}

template <size_t N>
float SumOf(const float (&window)[N])
{
    // Adding up afresh each time avoids the rounding error that a running total would collect. A
    // window that is not full yet must hold zeros in its free slots.
    float sum = 0.0f;
    for (float v : window)
        sum += v;
    return sum;
}

}  // namespace

cKXDisplaySettings& KXDisplaySettings()
{
    // Built on the first call, so code that runs before main can already use it.
    static cKXDisplaySettings settings;
    return settings;
}

void KXResetDisplaySettings()
{
    cKXDisplaySettings& settings = KXDisplaySettings();
    // The assignment below overwrites the pointer, so its reference has to be given up first.
    if (settings.directDraw != nullptr)
        settings.directDraw->Release();
    settings = cKXDisplaySettings();
}

// --- cKXDisplaySystem --------------------------------------------------------------

cKXDisplaySystem::cKXDisplaySystem() : cKXSystemWithTable(kKXSIDDisplaySystem, kKXDisplaySystemPriority) {}

cKXDisplaySystem::~cKXDisplaySystem() = default;

// Each interface sits at its own place inside the object, and void* carries no type, so the cast
// must match the id. The AddRef at the end serves just the two ids answered here.
bool cKXDisplaySystem::QueryInterface(KXIID iid, void** out)
{
    if (out == nullptr)
        return false;
    if (iid == kKXIIDDisplaySystem) {
        *out = static_cast<cKXDisplayInterface*>(this);
    } else if (iid == kKXIIDFrameWorkHook) {
        *out = static_cast<cKXFrameWorkHook*>(this);
    } else {
        return cKXSystemWithTable::QueryInterface(iid, out);
    }
    AddRef();
    return true;
}

bool cKXDisplaySystem::OnTick(uint32_t)
{
    return Update();
}

bool cKXDisplaySystem::SetFullScreen(bool)
{
    // Refuses the switch; the derived class overrides this with the real one.
    return false;
}

bool cKXDisplaySystem::WaitForVerticalBlank()
{
    return false;
}

bool cKXDisplaySystem::AddDisplayHook(cKXDisplayHook* hook)
{
    if (hook == nullptr)
        return false;
    // A hook can be in the list once, so it is told once per event, and RemoveDisplayHook may stop
    // at the first match.
    for (const cKXCounted<cKXDisplayHook>& h : mHooks) {
        if (h.Get() == hook)
            return false;
    }
    mHooks.emplace_back(hook);
    return true;
}

bool cKXDisplaySystem::RemoveDisplayHook(cKXDisplayHook* hook)
{
    auto it = std::find_if(mHooks.begin(), mHooks.end(),
                           [hook](const cKXCounted<cKXDisplayHook>& h) { return h.Get() == hook; });
    if (it == mHooks.end())
        return false;
    // The entry is moved out before erase, so the hook's reference is dropped when the list is
    // already in order, in case that release runs code which calls back into it.
    cKXCounted<cKXDisplayHook> removed = std::move(*it);
    mHooks.erase(it);
    return true;
}

void cKXDisplaySystem::TellHooks(bool (cKXDisplayHook::*event)())
{
    // A hook may add or remove hooks while it is told: walk a copy.
    const std::vector<cKXCounted<cKXDisplayHook>> hooks = mHooks;
    // Results are ignored. A hook removed during the round is still told, since the copy holds it,
    // and one added waits for the next event.
    for (const cKXCounted<cKXDisplayHook>& hook : hooks)
        (hook.Get()->*event)();
}

void cKXDisplaySystem::ReleaseHooks()
{
    std::vector<cKXCounted<cKXDisplayHook>> gone;
    // The list is emptied before the references are dropped, so a hook that calls back while it is
    // released finds no entries.
    gone.swap(mHooks);
    gone.clear();
}

bool cKXDisplaySystem::CreateBuffer(cKXBuffer** out)
{
    if (out == nullptr)
        return false;
    cKXBufferW95* buffer = new cKXBufferW95();
    // A buffer handed out carries one reference, which the caller must release.
    buffer->AddRef();
    *out = buffer;
    return true;
}

bool cKXDisplaySystem::CreateBufferInterface(KXIID iid, void** out)
{
    if (out == nullptr)
        return false;
    cKXBufferW95* buffer = new cKXBufferW95();
    // On success QueryInterface has taken the caller's reference. On failure nobody holds one, so
    // the buffer is deleted directly.
    if (buffer->QueryInterface(iid, out))
        return true;
    delete buffer;
    return false;
}

cKXPixelFormat* cKXDisplaySystem::GetPixelFormat(cKXPixelFormat* out)
{
    cKXGraphicsSystem* graphics = GetGraphicsSystem();
    if (graphics != nullptr)
        return graphics->GetBuffer()->GetPixelFormat(out);
    // Without a graphics system out keeps what the caller put there, so callers should pass an
    // initialised format, as IsPalettized does.
    return out;
}

cKXDisplayMode* cKXDisplaySystem::GetDesktopMode(cKXDisplayMode* out)
{
    if (out != nullptr)
        *out = cKXDisplayMode();
    return out;
}

cKXDisplayMode* cKXDisplaySystem::GetRequestedMode(cKXDisplayMode* out)
{
    if (out != nullptr)
        *out = KXDisplaySettings().requestedMode;
    return out;
}

bool cKXDisplaySystem::IsPalettized()
{
    cKXPixelFormat format;
    GetPixelFormat(&format);
    return format.code == kKXPixelFormat4Bit || format.code == kKXPixelFormat8Bit;
}

bool cKXDisplaySystem::QueryMainWindow(KXIID, void**)
{
    return false;
}

cKXRect* cKXDisplaySystem::GetDisplayRect(cKXRect* out)
{
    if (out != nullptr)
        *out = cKXRect();
    return out;
}

int32_t cKXDisplaySystem::SuspendUpdates()
{
    // The calls nest: Update draws again when as many ResumeUpdates calls have followed.
    return ++mSuspendCount;
}

int32_t cKXDisplaySystem::ResumeUpdates()
{
    // Each call must match one SuspendUpdates. The count may go below 0, and Update tests for
    // exactly 0, so -1 stops the drawing as well.
    return --mSuspendCount;
}

int cKXDisplaySystem::MessageBox(const char* text, const char* caption)
{
    // In full screen the page on show may not be the one GDI draws to, so the display flips to
    // that page before the box opens.
    if (IsFullScreen()) {
        if (cKXGraphicsSystem* graphics = GetGraphicsSystem())
            graphics->FlipToGDISurface();
    }
    // The box runs its own message loop, so ticks may still arrive; holding updates keeps a frame
    // from being drawn over it.
    SuspendUpdates();
    const int result = plat::MessageBox(0, text, caption, plat::kMbTopMost);
    ResumeUpdates();
    return result;
}

bool cKXDisplaySystem::GetDirectXVersion(uint32_t* major, uint32_t* minor)
{
    if (major != nullptr)
        *major = 0;
    if (minor != nullptr)
        *minor = 0;
    return true;
}

int32_t cKXDisplaySystem::ShowCursor(bool show)
{
    // Counts hides, the reverse of the Win32 counter: two hides need two shows. DrawCursor runs
    // only at exactly 0, so a show without an earlier hide leaves -1 and no cursor.
    mCursorHideCount += show ? -1 : 1;
    return mCursorHideCount;
}

void cKXDisplaySystem::SetCursorImage(cKXBuffer* image, int32_t hotSpotX, int32_t hotSpotY)
{
    mCursorImage = image;
    if (image == nullptr)
        return;
    // The size is read once, here, so an image whose size changes later must be set again. A null
    // image returns before this and leaves the old size and hot spot in place.
    mCursorWidth = static_cast<uint16_t>(image->GetWidth());
    mCursorHeight = static_cast<uint16_t>(image->GetHeight());
    mCursorHotX = static_cast<int16_t>(hotSpotX);
    mCursorHotY = static_cast<int16_t>(hotSpotY);
}

namespace {
// The buffer is looked up on each call instead of being kept, so the conversions below answer 0,
// false or null while there is no graphics system.
cKXBuffer* DisplayBufferOf(cKXDisplaySystem& display)
{
    cKXGraphicsSystem* graphics = display.GetGraphicsSystem();
    return graphics != nullptr ? graphics->GetBuffer() : nullptr;
}
}  // namespace

uint32_t cKXDisplaySystem::RGBToPixel(uint8_t r, uint8_t g, uint8_t b)
{
    cKXBuffer* buffer = DisplayBufferOf(*this);
    // 0 can also be a real pixel value; RGBToPixelOut is the one that tells failure apart.
    return buffer != nullptr ? buffer->RGBToPixel(r, g, b) : 0;
}

bool cKXDisplaySystem::RGBToPixelOut(uint16_t* out, uint8_t r, uint8_t g, uint8_t b)
{
    cKXBuffer* buffer = DisplayBufferOf(*this);
    return buffer != nullptr && buffer->RGBToPixelOut(out, r, g, b);
}

bool cKXDisplaySystem::PixelToRGB(uint16_t pixel, uint8_t* r, uint8_t* g, uint8_t* b)
{
    cKXBuffer* buffer = DisplayBufferOf(*this);
    return buffer != nullptr && buffer->PixelToRGB(pixel, r, g, b);
}

bool cKXDisplaySystem::ConvertPixel(uint16_t* pixel, uint32_t from, uint32_t to)
{
    cKXBuffer* buffer = DisplayBufferOf(*this);
    return buffer != nullptr && buffer->ConvertPixel(pixel, from, to);
}

KXPackFunction cKXDisplaySystem::GetPackFunction()
{
    cKXBuffer* buffer = DisplayBufferOf(*this);
    return buffer != nullptr ? buffer->GetPackFunction() : nullptr;
}

KXUnpackFunction cKXDisplaySystem::GetUnpackFunction()
{
    cKXBuffer* buffer = DisplayBufferOf(*this);
    return buffer != nullptr ? buffer->GetUnpackFunction() : nullptr;
}

void cKXDisplaySystem::RGBToHSVf(uint8_t r, uint8_t g, uint8_t b, float* h, float* s, float* v)
{
    KXRGBToHSVf(r, g, b, h, s, v);
}

void cKXDisplaySystem::RGBToHSV(uint8_t r, uint8_t g, uint8_t b, uint8_t* h, uint8_t* s, uint8_t* v)
{
    KXRGBToHSV(r, g, b, h, s, v);
}

void cKXDisplaySystem::HSVToRGBf(float h, float s, float v, uint8_t* r, uint8_t* g, uint8_t* b)
{
    KXHSVToRGBf(h, s, v, r, g, b);
}

void cKXDisplaySystem::HSVToRGB(uint8_t h, uint8_t s, uint8_t v, uint8_t* r, uint8_t* g, uint8_t* b)
{
    KXHSVToRGB(h, s, v, r, g, b);
}

void cKXDisplaySystem::RGBToHLSf(uint8_t r, uint8_t g, uint8_t b, float* h, float* l, float* s)
{
    KXRGBToHLSf(r, g, b, h, l, s);
}

void cKXDisplaySystem::RGBToHLS(uint8_t r, uint8_t g, uint8_t b, uint8_t* h, uint8_t* l, uint8_t* s)
{
    KXRGBToHLS(r, g, b, h, l, s);
}

void cKXDisplaySystem::HLSToRGBf(float h, float l, float s, uint8_t* r, uint8_t* g, uint8_t* b)
{
    KXHLSToRGBf(h, l, s, r, g, b);
}

void cKXDisplaySystem::HLSToRGB(uint8_t h, uint8_t l, uint8_t s, uint8_t* r, uint8_t* g, uint8_t* b)
{
    KXHLSToRGB(h, l, s, r, g, b);
}

void cKXDisplaySystem::RGBToCMY(uint8_t a, uint8_t b, uint8_t c, uint8_t* x, uint8_t* y, uint8_t* z)
{
    *x = static_cast<uint8_t>(255 - a);
    *y = static_cast<uint8_t>(255 - b);
    *z = static_cast<uint8_t>(255 - c);
}

void cKXDisplaySystem::CMYToRGB(uint8_t a, uint8_t b, uint8_t c, uint8_t* x, uint8_t* y, uint8_t* z)
{
    // Taking the complement twice gives the value back, 255 - (255 - a) = a, so one routine serves
    // both directions.
    RGBToCMY(a, b, c, x, y, z);
}

void cKXDisplaySystem::RGBToCMYK(uint8_t r, uint8_t g, uint8_t b, uint8_t* c, uint8_t* m, uint8_t* y, uint8_t* k)
{
    const uint8_t key = std::min({r, g, b});
    *c = static_cast<uint8_t>(255 - r - key);
    *m = static_cast<uint8_t>(255 - g - key);
    *y = static_cast<uint8_t>(255 - b - key);
    *k = key;
}

void cKXDisplaySystem::CMYKToRGB(uint8_t c, uint8_t m, uint8_t y, uint8_t k, uint8_t* r, uint8_t* g, uint8_t* b)
{
    *r = static_cast<uint8_t>(255 - c - k);
    *g = static_cast<uint8_t>(255 - m - k);
    *b = static_cast<uint8_t>(255 - y - k);
}

void cKXDisplaySystem::RecordFrame()
{
    // A steady clock does not jump when the system time is changed, so an interval cannot come out
    // negative.
    const auto now = std::chrono::steady_clock::now();
    // The first call has no earlier frame to measure from and just sets the starting time.
    if (mHaveLastFrame) {
        const float ms = std::chrono::duration<float, std::milli>(now - mLastFrame).count();
        PushSample(mSamples10, mSampleCount, ms, mFilled10);
        PushSample(mSamples100, mSampleCount, ms, mFilled100);
        PushSample(mSamples1000, mSampleCount, ms, mFilled1000);
        // Raised after all three windows have taken the sample, since they have to use the same
        // count.
        ++mSampleCount;
        mFrameTimes[0] = ms;
        // Divides by the samples really held: after 3 frames both averages divide by 3. The window
        // of 1000 feeds only GetFrameRate1000.
        const uint32_t n10 = std::min<uint32_t>(mSampleCount, 10);
        const uint32_t n100 = std::min<uint32_t>(mSampleCount, 100);
        mFrameTimes[1] = SumOf(mSamples10) / static_cast<float>(n10);
        mFrameTimes[2] = SumOf(mSamples100) / static_cast<float>(n100);
    }
    mLastFrame = now;
    mHaveLastFrame = true;
}

bool cKXDisplaySystem::GetFrameTimes(float* out)
{
    if (out == nullptr)
        return false;
    // out needs room for three floats: the last frame time, the average over 10 frames and the
    // average over 100, in milliseconds.
    std::copy(mFrameTimes, mFrameTimes + 3, out);
    return true;
}

bool cKXDisplaySystem::GetFrameRate10(float* out)
{
    if (out == nullptr)
        return false;
    // Ten frames at 1000 ms per second give the 10000: ten frames of 20 ms sum to 200 and give 50
    // frames per second. Until ten samples are in, the answer is 0, still with true.
    const float sum = SumOf(mSamples10);
    *out = mFilled10 && sum > 0.0f ? 10000.0f / sum : 0.0f;
    return true;
}

bool cKXDisplaySystem::GetFrameRate100(float* out)
{
    if (out == nullptr)
        return false;
    const float sum = SumOf(mSamples100);
    *out = mFilled100 && sum > 0.0f ? 100000.0f / sum : 0.0f;
    return true;
}

bool cKXDisplaySystem::GetFrameRate1000(float* out)
{
    if (out == nullptr)
        return false;
    // The same sum for 1000 frames, hence 1000000; the test for a positive sum keeps 0 out of the
    // division.
    const float sum = SumOf(mSamples1000);
    *out = mFilled1000 && sum > 0.0f ? 1000000.0f / sum : 0.0f;
    return true;
}

void cKXDisplaySystem::SetRequestedMode(const cKXDisplayMode& mode)
{
    KXDisplaySettings().requestedMode = mode;
}

bool cKXDisplaySystem::SetReservedFlag(bool flag)
{
    return KXDisplaySettings().reservedFlag = flag;
}

bool cKXDisplaySystem::SetWindowed(bool windowed)
{
    // Stores the wish and returns the new value, not the previous one. Init turns it into
    // mFullScreen; a display that is already open is switched through SetFullScreen.
    return KXDisplaySettings().windowed = windowed;
}

uint32_t cKXDisplaySystem::SetVideoMemoryBudget(uint32_t bytes)
{
    return KXDisplaySettings().videoMemoryBudget = bytes;
}

void cKXDisplaySystem::SetPreferredDriver(const uint8_t* bytes32)
{
    // Exactly 32 bytes are copied, so a shorter text must be padded by the caller. ChooseDriver
    // reads them both as an identifier and as text.
    if (bytes32 != nullptr)
        std::memcpy(KXDisplaySettings().preferredDriver, bytes32, 32);
}

// --- cKXDisplaySystemW95 -------------------------------------------------------------

cKXDisplaySystemW95::cKXDisplaySystemW95() = default;

cKXDisplaySystemW95::~cKXDisplaySystemW95()
{
    // Covers an object destroyed without Shutdown; after Shutdown the window holder and the driver
    // list are already empty. The window is told first because others may hold it longer than this
    // object lives.
    if (mMainWindow)
        mMainWindow->ForgetDisplay();
    mMainWindow.Reset();
    ReleaseDrivers();
    // The buffers must not reach a driver that is gone.
    if (KXDDrawSettings().driver == static_cast<cKXDisplayDriver*>(this))
        KXBufferResetStaticSetup();
}

bool cKXDisplaySystemW95::QueryInterface(KXIID iid, void** out)
{
    if (out == nullptr)
        return false;
    if (iid == kKXIIDDisplayDriver) {
        *out = static_cast<cKXDisplayDriver*>(this);
        AddRef();
        return true;
    }
    return cKXDisplaySystem::QueryInterface(iid, out);
}

// The order is fixed by what each step needs: the choice between full screen and window needs the
// driver's modes, the cooperative level needs the window, and the screen buffer needs the opened
// driver.
bool cKXDisplaySystemW95::Init()
{
    cKXDisplaySettings& settings = KXDisplaySettings();
    // 1-2.
    ProbeDirectXVersion();
    mFrameWork = KXGetFrameWork();
    cKXPixelFormat format;
    pGSW95.GetPixelFormat(&format);
    // Stands in when there is no framework, so the option lookups below need no null test.
    const cWQCommandLine empty;
    const cWQCommandLine& commandLine = mFrameWork != nullptr ? mFrameWork->GetCommandLine() : empty;
    // 3-5: the options.
    mFullScreen = !settings.windowed;
    cWQString value;
    // This value is compared exactly, upper and lower case included, unlike the flipping option
    // below.
    if (commandLine.GetSwitchValue('v', value, true) && value.Std() == "SysRAM")
        SetSystemMemory(true);
    value = cWQString();
    if (commandLine.GetOptionValue(cWQString("flipping"), value, true)) {
        std::string lower = value.Std();
        for (char& c : lower)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        // Only the start of the lowered text counts, so "OFF" and "offline" both turn flipping
        // off; any other value leaves the setting as it was.
        if (lower.rfind("off", 0) == 0)
            settings.pageFlipping = false;
    }
    // 6-9: the driver.
    if (!EnumerateDrivers() || !EnumerateModes())
        return false;
    // Copies the chosen entry with its mode list, so the modes must have been enumerated before.
    ChooseDriver();
    if (!OpenSelectedDriver())
        return false;
    mUseSystemCursor = IsPrimaryDriver();
    // 10.
    value = cWQString();
    if (commandLine.GetOptionValue(cWQString("cursor"), value, true) && value.Std() == "bmp") {
        plat::ShowCursor(false);
        mUseSystemCursor = false;
    }
    // 11-14: full screen or a window.
    GetDesktopMode(&mDesktopMode);
    const cKXDisplayMode& requested = settings.requestedMode;
    // A window needs the primary driver, the desktop's own depth and a desktop at least as large
    // as the request. Asking for 640 x 480 at 16 bits on a 1024 x 768 desktop at 32 bits therefore
    // goes to full screen.
    if (!mFullScreen && (mSecondaryDriver || mDesktopMode.bitsPerPixel != requested.bitsPerPixel ||
                         mDesktopMode.width < requested.width || mDesktopMode.height < requested.height))
        mFullScreen = true;
    mDisplayRect = {0, 0, static_cast<int32_t>(requested.width), static_cast<int32_t>(requested.height)};
    if (mFullScreen) {
        const bool offered =
            std::any_of(mSelectedDriver.modes.begin(), mSelectedDriver.modes.end(), [&](const cKXDisplayMode& m) {
                return m.width == requested.width && m.height == requested.height &&
                       m.bitsPerPixel == requested.bitsPerPixel;
            });
        // A size and depth the driver does not list turns full screen off again, even if the test
        // above has just turned it on.
        if (!offered)
            mFullScreen = false;
    }
    // 15-19: the main window.
    mMainWindow.Assign(new cKXMainWindowW95(this));
    {
        const std::vector<cKXCounted<cKXDisplayHook>> hooks = mHooks;
        // The hooks get the interfaces before the window is created and the screen buffer opened,
        // so they may keep the pointers but must not expect a surface yet.
        for (const cKXCounted<cKXDisplayHook>& hook : hooks)
            hook->OnDisplayStart(static_cast<cKXDisplayInterface*>(this), &pGSW95);
    }
    if (!mMainWindow->Create(mDisplayRect))
        return false;
    mMainWindow->SetScreenBuffer(&pGSW95);
    cKXMainWindowWin32* windowWin32 = nullptr;
    if (!KXQuery(mMainWindow.Get(), kKXIIDMainWindowWin32, &windowWin32))
        return false;
    const plat::WindowHandle handle = windowWin32->GetHandle();
    // The query's own reference is given back at once; mMainWindow keeps the window alive.
    windowWin32->Release();
    cKXFrameWorkWin32* frameworkWin32 = nullptr;
    if (mFrameWork != nullptr && KXQuery(mFrameWork, kKXIIDFrameWorkW95, &frameworkWin32)) {
        frameworkWin32->SetMainWindow(handle);
        frameworkWin32->Release();
    }
    SetWindow(handle);
    // 20-22: the screen and the display buffer.
    SetCooperativeLevel(false);
    if (mFullScreen) {
        // Cleared first, because SetFullScreen returns at once when the state already matches. If
        // the switch fails the flag stays false and the window path below is taken.
        mFullScreen = false;
        SetFullScreen(true);
    } else {
        // Written to the shared settings, from which Open takes its flipping choice just below.
        settings.pageFlipping = false;
    }
    pGSW95.AttachDisplay(this);
    if (!pGSW95.Open(requested.width, requested.height, settings.pageFlipping, format, nullptr, 16,
                     settings.displayBufferCount, settings.depthCount, settings.videoMemoryBudget))
        return false;
    // 23: a window is shown as soon as it carries the display.
    if (!mFullScreen) {
        TellHooks(&cKXDisplayHook::OnWindowedStart);
        mMainWindow->ShowAndFocus();
    }
    // 24.
    mState = kKXDisplayStarted;
    // Ticks are requested last, so the framework does not call Update before the screen buffer is
    // open.
    if (mFrameWork != nullptr) {
        mFrameWork->AddTickSystem(this);
        mFrameWork->AddHook(this);
    }
    return true;
}

bool cKXDisplaySystemW95::Shutdown()
{
    // Set first, because SetFullScreen checks for this state and then does not bring back surfaces
    // that are about to be closed.
    mState = kKXDisplayStopping;
    // With the list empty, the change of mode below is told to nobody.
    ReleaseHooks();
    // The window manager may keep the window longer than the display lives.
    if (mMainWindow)
        mMainWindow->ForgetDisplay();
    mMainWindow.Reset();
    // Must come before the DirectDraw object is released, since restoring the desktop mode goes
    // through it.
    SetFullScreen(false);
    pGSW95.Shutdown();
    cKXDisplaySettings& settings = KXDisplaySettings();
    // Released after the screen buffer has shut down, because its surfaces belong to this object.
    if (settings.directDraw != nullptr) {
        settings.directDraw->Release();
        settings.directDraw = nullptr;
    }
    ReleaseDrivers();
    if (KXDDrawSettings().driver == static_cast<cKXDisplayDriver*>(this))
        KXBufferResetStaticSetup();
    return true;
}

// Gives the surfaces back, changes the cooperative level and the display mode, and then has the
// surfaces made again. The mode change alone decides success; mFullScreen and the hooks follow
// only after it.
bool cKXDisplaySystemW95::SetFullScreen(bool full)
{
    if (IsFullScreen() == full)
        return true;
    mLock.Enter();
    // The state is tested first, so Suspend is not called while Init is still running. The result
    // is kept so that a failed switch resumes only what was suspended here.
    const bool suspended = mState != kKXDisplayConstructed && pGSW95.Suspend();
    SetCooperativeLevel(full);
    plat::DirectDraw* dd = KXDisplaySettings().directDraw;
    // Without a DirectDraw object this error value stands and the failure path is taken.
    plat::DDResult result = plat::kDDErrGeneric;
    if (dd != nullptr) {
        result = full ? dd->SetDisplayMode(pGSW95.GetWidth(), pGSW95.GetHeight(), pGSW95.GetBitsPerPixel())
                      : dd->RestoreDisplayMode();
    }
    if (result != plat::kDDOk) {
        Report(result);
        // The display stays as it was; surfaces given back are made again.
        SetCooperativeLevel(mFullScreen);
        if (suspended && mState != kKXDisplayStopping)
            pGSW95.Resume();
        mLock.Leave();
        return false;
    }
    mFullScreen = full;
    if (mState != kKXDisplayStopping) {
        // Comes before Resume so that the surfaces are made again under the memory choice that
        // fits the new mode.
        pGSW95.UpdateMemoryChoice();
        pGSW95.Resume();
    }
    // The hooks run while mLock is held, so a hook must not wait for another thread that needs it.
    TellHooks(full ? &cKXDisplayHook::OnEnterFullScreen : &cKXDisplayHook::OnLeaveFullScreen);
    mLock.Leave();
    return true;
}

bool cKXDisplaySystemW95::WaitForVerticalBlank()
{
    plat::DirectDraw* dd = KXDisplaySettings().directDraw;
    if (dd == nullptr)
        return false;
    // One blocking wait for the blank instead of asking again and again.
    const plat::DDResult result = dd->WaitForVerticalBlank(1, 0);
    if (result != plat::kDDOk) {
        Report(result);
        return false;
    }
    return true;
}

bool cKXDisplaySystemW95::AbortiveQuit()
{
    plat::OutputDebugString("cKXFrameWorkW95::AbortiveQuit(): pGSW95->SetCooperativeLevel().\n");
    // Gives up exclusive use of the screen and nothing more; no object is released, and a failure
    // is reported but does not change the answer.
    SetCooperativeLevel(false);
    return true;
}

cKXPixelFormat* cKXDisplaySystemW95::GetPixelFormat(cKXPixelFormat* out)
{
    return pGSW95.GetPixelFormat(out);
}

cKXDisplayMode* cKXDisplaySystemW95::GetDesktopMode(cKXDisplayMode* out)
{
    if (out == nullptr)
        return out;
    *out = cKXDisplayMode();
    out->width = static_cast<uint32_t>(plat::GetSystemMetrics(plat::kSmCxScreen));
    out->height = static_cast<uint32_t>(plat::GetSystemMetrics(plat::kSmCyScreen));
    out->bitsPerPixel = plat::GetScreenBitsPerPixel();
    return out;
}

cKXMainWindowW95* cKXDisplaySystemW95::GetMainWindow()
{
    return mMainWindow.Get();
}

bool cKXDisplaySystemW95::QueryMainWindow(KXIID iid, void** out)
{
    return mMainWindow && mMainWindow->QueryInterface(iid, out);
}

cKXRect* cKXDisplaySystemW95::GetDisplayRect(cKXRect* out)
{
    if (out != nullptr)
        *out = mDisplayRect;
    return out;
}

bool cKXDisplaySystemW95::Update()
{
    // A suspended tick still counts as success. No frame is recorded either, so the first frame
    // after the pause is measured as long as the whole pause.
    if (mSuspendCount != 0)
        return true;
    if (pGSW95.CheckReady()) {
        TellHooks(&cKXDisplayHook::OnDisplayPaint);
        // Drawn after the hooks have painted, so the cursor lies on top of the picture.
        if (mCursorImage != nullptr && mCursorHideCount == 0)
            DrawCursor();
    }
    // Runs even when the buffer was not ready, and so does the timing, so the frame rate counts
    // updates and not painted pictures.
    pGSW95.Present();
    RecordFrame();
    return true;
}

void cKXDisplaySystemW95::DrawCursor()
{
    // If the lock is refused, this frame simply goes out without a cursor.
    if (!pGSW95.Lock(kKXLockBlit))
        return;
    const int32_t mouseX = mMainWindow ? mMainWindow->GetMouseX() : 0;
    const int32_t mouseY = mMainWindow ? mMainWindow->GetMouseY() : 0;
    // The hot spot is the image point that sits on the mouse position: with the mouse at (100, 50)
    // and a hot spot of (4, 4), the image starts at (96, 46).
    const int32_t x = mouseX - mCursorHotX;
    const int32_t y = mouseY - mCursorHotY;
    const cKXRect source{0, 0, mCursorWidth, mCursorHeight};
    const cKXRect target{x, y, x + mCursorWidth, y + mCursorHeight};
    pGSW95.Blit(mCursorImage, &source, &target, nullptr);
    pGSW95.Unlock(kKXLockBlit);
}

int32_t cKXDisplaySystemW95::SuspendUpdates()
{
    const int32_t count = ++mSuspendCount;
    // Flips on the first suspend alone; nested ones find the GDI page already on show.
    if (mFullScreen && count == 1)
        pGSW95.FlipToGDISurface();
    return count;
}

int cKXDisplaySystemW95::MessageBox(const char* text, const char* caption)
{
    return cKXDisplaySystem::MessageBox(text, caption);
}

uint32_t cKXDisplaySystemW95::GetVideoMemory(uint32_t kind, bool free)
{
    // Kind 0 asks for texture memory, 1 for depth buffer memory and any other value for plain
    // offscreen memory.
    const uint32_t caps = kind == 0 ? plat::kCapsTexture : kind == 1 ? plat::kCapsZBuffer : plat::kCapsOffscreenPlain;
    plat::DirectDraw* dd = KXDisplaySettings().directDraw;
    if (dd == nullptr)
        return 0;
    uint32_t total = 0;
    uint32_t available = 0;
    if (dd->GetAvailableVidMem(caps, &total, &available) != plat::kDDOk)
        return 0;
    if (free)
        return available;
    // The total counts the desktop's own picture as well.
    cKXDisplayMode desktop;
    GetDesktopMode(&desktop);
    // Worked out in 64 bits and divided last, so neither overflow nor truncation spoils it: 1024 x
    // 768 at 16 bits is 1572864 bytes.
    const uint64_t desktopBytes = static_cast<uint64_t>(desktop.width) * desktop.height * desktop.bitsPerPixel / 8;
    return static_cast<uint32_t>(total + desktopBytes);
}

bool cKXDisplaySystemW95::GetDirectXVersion(uint32_t* major, uint32_t* minor)
{
    if (major != nullptr)
        *major = mDirectXVersion >> 8;
    if (minor != nullptr)
        *minor = mDirectXVersion & 0xFF;
    return true;
}

namespace {
void FormatDriver(const cKXDisplayDriverInfo& driver, cWQStringInterface& text, cWQStringInterface& description)
{
    cWQString formatted;
    // Each version word packs two numbers of 16 bits: high 0x00040005 with low 0x00060007 prints
    // as 4.05.06.0007.
    formatted.Sprintf("%s, %d.%02d.%02d.%04d", driver.name.CStr(), static_cast<int>(driver.versionHigh >> 16),
                      static_cast<int>(driver.versionHigh & 0xFFFF), static_cast<int>(driver.versionLow >> 16),
                      static_cast<int>(driver.versionLow & 0xFFFF));
    text.Assign(formatted.Data(), formatted.Length());
    description.Assign(driver.description.Data(), driver.description.Length());
}
}  // namespace

bool cKXDisplaySystemW95::GetDriverInfo(cWQStringInterface& text, cWQStringInterface& description, uint32_t index)
{
    if (index >= mDrivers.size())
        return false;
    // An index past the end returned false above and left both texts unchanged.
    FormatDriver(mDrivers[index], text, description);
    return true;
}

bool cKXDisplaySystemW95::GetSelectedDriverInfo(cWQStringInterface& text, cWQStringInterface& description)
{
    FormatDriver(mSelectedDriver, text, description);
    return true;
}

bool cKXDisplaySystemW95::SetCooperativeLevel(bool exclusive)
{
    plat::DirectDraw* dd = KXDisplaySettings().directDraw;
    if (dd == nullptr)
        return false;
    const uint32_t flags = exclusive ? (plat::kSclExclusive | plat::kSclFullScreen) : plat::kSclNormal;
    // The level is bound to mWindow, so it has to be asked for again once the window is known, as
    // Init does.
    const plat::DDResult result = dd->SetCooperativeLevel(mWindow, flags);
    if (result != plat::kDDOk) {
        Report(result);
        return false;
    }
    return true;
}

bool cKXDisplaySystemW95::IsPrimaryDriver()
{
    return IsZeroGuid(mSelectedDriver.guid);
}

bool cKXDisplaySystemW95::OnSurfacesRestored()
{
    TellHooks(&cKXDisplayHook::OnSurfacesRestored);
    return true;
}

// --- Drivers and modes ------------------------------------------------------------------

void cKXDisplaySystemW95::ReleaseDrivers()
{
    for (cKXDisplayDriverInfo& driver : mDrivers) {
        if (driver.directDraw != nullptr)
            driver.directDraw->Release();
        driver.directDraw = nullptr;
    }
    mDrivers.clear();
    // Cleared without a Release, because the selected entry is a copy that shares the list's
    // pointer and holds no reference of its own.
    mSelectedDriver.directDraw = nullptr;
}

bool cKXDisplaySystemW95::EnumerateDrivers()
{
    // Starting from an empty list keeps a second call from doubling the entries.
    ReleaseDrivers();
    // The lambda captures nothing, so it can serve as a plain callback; the list reaches it
    // through the context value.
    auto callback = [](const plat::Guid* guid, const char* description, const char* name, uintptr_t context) {
        cKXDisplayDriverList& drivers = *reinterpret_cast<cKXDisplayDriverList*>(context);
        cKXDisplayDriverInfo info;
        if (guid != nullptr)
            info.guid = *guid;
        info.name = cWQString(name != nullptr ? name : "");
        info.description = cWQString(description != nullptr ? description : "");
        plat::DirectDraw* dd = nullptr;
        // This object serves only to read the identifier and is released again. If either call
        // fails, the entry stays with the names the enumeration gave.
        if (plat::DirectDrawCreate(guid, &dd) == plat::kDDOk) {
            plat::DeviceIdentifier identifier;
            if (dd->GetDeviceIdentifier(&identifier) == plat::kDDOk) {
                info.name = cWQString(identifier.driver);
                info.description = cWQString(identifier.description);
                info.versionLow = identifier.versionLow;
                info.versionHigh = identifier.versionHigh;
            }
            dd->Release();
        }
        drivers.push_back(std::move(info));
        return true;
    };
    plat::DDResult result = plat::DirectDrawEnumerate(callback, reinterpret_cast<uintptr_t>(&mDrivers));
    if (result != plat::kDDOk) {
        Report(result);
        return false;
    }
    for (cKXDisplayDriverInfo& driver : mDrivers) {
        // Makes the object the entry keeps until ReleaseDrivers. One failure fails the whole call,
        // and the objects made so far stay in the list for that release.
        result = plat::DirectDrawCreate(IsZeroGuid(driver.guid) ? nullptr : &driver.guid, &driver.directDraw);
        if (result != plat::kDDOk) {
            driver.directDraw = nullptr;
            Report(result);
            return false;
        }
    }
    return true;
}

bool cKXDisplaySystemW95::EnumerateModes()
{
    auto callback = [](const plat::SurfaceDesc* mode, uintptr_t context) {
        cKXDisplayMode m;
        m.width = mode->width;
        m.height = mode->height;
        m.bitsPerPixel = mode->pixelFormat.rgbBitCount;
        reinterpret_cast<std::vector<cKXDisplayMode>*>(context)->push_back(m);
        return true;
    };
    // Modes are appended, so this relies on the fresh entries EnumerateDrivers makes; a second run
    // on the same list would add each mode twice.
    for (cKXDisplayDriverInfo& driver : mDrivers) {
        if (driver.directDraw == nullptr)
            return false;
        const plat::DDResult result =
            driver.directDraw->EnumDisplayModes(0, nullptr, reinterpret_cast<uintptr_t>(&driver.modes), callback);
        if (result != plat::kDDOk) {
            Report(result);
            return false;
        }
    }
    return true;
}

void cKXDisplaySystemW95::ChooseDriver()
{
    if (mDrivers.empty())
        return;
    const uint8_t* preferred = KXDisplaySettings().preferredDriver;
    // The preferred text ends at its zero byte, or at the end of the 32 bytes.
    const std::string text(reinterpret_cast<const char*>(preferred), strnlen(reinterpret_cast<const char*>(preferred), 32));
    // The first driver is the fallback when nothing matches the preference.
    const cKXDisplayDriverInfo* chosen = &mDrivers.front();
    for (const cKXDisplayDriverInfo& driver : mDrivers) {
        const std::string& description = driver.description.Std();
        // The same 32 bytes are read in two ways: the first 16 as an identifier, or the whole as
        // text found anywhere in the description. The first driver that fits either way wins.
        if (std::memcmp(driver.guid.bytes, preferred, 16) == 0 ||
            (!description.empty() && description.find(text) != std::string::npos)) {
            chosen = &driver;
            break;
        }
    }
    // The copy takes the DirectDraw pointer along without adding a reference, so it is valid only
    // as long as the list entry is.
    mSelectedDriver = *chosen;
}

bool cKXDisplaySystemW95::OpenSelectedDriver()
{
    cKXDisplaySettings& settings = KXDisplaySettings();
    if (settings.directDraw != nullptr) {
        settings.directDraw->Release();
        settings.directDraw = nullptr;
    }
    const bool primary = IsZeroGuid(mSelectedDriver.guid);
    // A second object, apart from the one in the driver list: the settings own this one, and
    // Shutdown or KXResetDisplaySettings releases it.
    plat::DDResult result = plat::DirectDrawCreate(primary ? nullptr : &mSelectedDriver.guid, &settings.directDraw);
    if (result != plat::kDDOk) {
        settings.directDraw = nullptr;
        Report(result);
        return false;
    }
    mSecondaryDriver = !primary;
    settings.driverCaps = plat::DriverCaps();
    result = settings.directDraw->GetCaps(&settings.driverCaps);
    if (result != plat::kDDOk) {
        Report(result);
        // A driver whose capabilities cannot be read is closed again, so the settings do not keep
        // an object without them.
        settings.directDraw->Release();
        settings.directDraw = nullptr;
        return false;
    }
    return true;
}

void cKXDisplaySystemW95::ProbeDirectXVersion()
{
    // The memory display is of the NT family (locks wait without the
    // system-lock flag) and offers one object with every interface level.
    mDirectXVersion = 0;
    mPlatform = 2;
    plat::DirectDraw* dd = nullptr;
    // Without DirectDraw the version stays 0, which Init does not treat as a failure.
    if (plat::DirectDrawCreate(nullptr, &dd) != plat::kDDOk)
        return;
    mDirectXVersion = 0x100;
    // The second interface level and the input devices are always there.
    mDirectXVersion = 0x300;
    plat::Surface* primary = nullptr;
    plat::SurfaceDesc desc;
    desc.flags = plat::kSdCaps;
    desc.caps = plat::kCapsPrimarySurface;
    // DirectDraw demands a cooperative level before it makes a surface. The normal level works
    // without a window, which does not exist yet at this point.
    if (dd->SetCooperativeLevel(0, plat::kSclNormal) == plat::kDDOk && dd->CreateSurface(&desc, &primary) == plat::kDDOk) {
        // The surface interfaces of the later levels are the same object.
        mDirectXVersion = 0x600;
        primary->Release();
    }
    // Both test objects are gone on return, so the driver opened later starts without them.
    dd->Release();
}

// --- The display module --------------------------------------------------------------

namespace {

class cKXDisplayCOMDirector : public cKXCOMDirector {
public:
    // Ties the class id to the factory, so the display can be made by id alone.
    cKXDisplayCOMDirector() { AddClass(kKXCLSIDDisplaySystemW95, &KXCreateDisplaySystem, 0); }
    uint32_t GetDirectorID() override { return kKXDisplayDirectorID; }
};

}  // namespace

cKXCOMDirector* KXGetDisplayCOMDirector()
{
    static cKXDisplayCOMDirector director;
    return &director;
}

cKXInterface* KXCreateDisplaySystem()
{
    cKXDisplaySystemW95* display = new (std::nothrow) cKXDisplaySystemW95();
    // The object has several interface bases, so the cast names the one through which it is
    // returned.
    return display != nullptr ? static_cast<cKXSystem*>(display) : nullptr;
}

cKXDisplayInterface* KXGetDisplaySystem()
{
    // Static, so that the cache outlasts the call and serves all callers of this function.
    static cKXServiceCache cache;
    return KXCachedService<cKXDisplayInterface, kKXSIDDisplaySystem, kKXIIDDisplaySystem>(cache);
}
