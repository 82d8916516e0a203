#pragma once
// The display system: the framework service that owns the screen. It picks
// a driver and a display mode, chooses between full screen and a window,
// creates the main window and opens the graphics system (the display
// buffer), and every tick lets its display hooks paint, draws the software
// cursor and presents the frame.
//
//   cKXDisplaySystem     the framework base: hooks, cursor, counts, settings
//   cKXDisplaySystemW95  the implementation on the memory display driver
//
// Four tables on one count: the system table (with SetFullScreen and
// WaitForVerticalBlank after the system slots), the cKXUnknown part, the
// display interface (kKXIIDDisplaySystem) and the framework hook; the
// implementation adds the driver interface. Every operation of the base that
// needs the platform answers "not offered here" (false, 0 or null) until the
// implementation overrides it.

#include <chrono>
#include <cstdint>
#include <vector>

#include "foundation/com/display_driver.h"
#include "foundation/com/framework_hook.h"
#include "foundation/com/service_accessors.h"
#include "foundation/text/string_object.h"
#include "foundation/com/system.h"
#include "foundation/runtime/threads.h"
#include "graphics/buffers/buffer.h"
#include "graphics/display/graphics_system.h"

class cKXFrameWork;
class cKXMainWindowW95;
class cKXDisplaySystem;

inline constexpr KXCLSID kKXCLSIDDisplaySystemW95{0x20732180};  // creates a cKXDisplaySystemW95
inline constexpr KXCLSID kKXCLSIDDisplaySystem{0xC416025C};     // the service id as a class id
inline constexpr int32_t kKXDisplaySystemPriority = 1500000;
inline constexpr uint32_t kKXDisplayDirectorID = 0x446B928F;

// Display states.
inline constexpr uint32_t kKXDisplayStarted = 0;
inline constexpr uint32_t kKXDisplayConstructed = 1;
inline constexpr uint32_t kKXDisplayStopping = 2;

// A display mode: width, height, bits per pixel and four words carried
// along unread.
struct cKXDisplayMode {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitsPerPixel = 0;
    uint32_t reserved[4] = {};

    constexpr bool operator==(const cKXDisplayMode&) const = default;
};

struct cKXDisplayDriverInfo {
    cWQString name;
    cWQString description;
    uint32_t versionLow = 0;
    uint32_t versionHigh = 0;
    plat::Guid guid;                      // all zero for the primary driver
    plat::DirectDraw* directDraw = nullptr;  // one reference, made during enumeration
    std::vector<cKXDisplayMode> modes;    // in the driver's order
};

class cKXDisplayDriverList : public std::vector<cKXDisplayDriverInfo> {};

// What a client of the display implements; results are ignored.
class cKXDisplayHook : public cKXInterface {
public:
    // display is the display interface.
    virtual bool OnDisplayStart(cKXDisplayInterface* display, cKXBuffer* displayBuffer) = 0;
    // Never called by the display system.
    virtual bool ReservedHookCall() { return true; }
    virtual bool OnSurfacesRestored() = 0;
    virtual bool OnDisplayPaint() = 0;
    virtual bool OnWindowedStart() = 0;
    virtual bool OnEnterFullScreen() = 0;
    virtual bool OnLeaveFullScreen() = 0;

protected:
    ~cKXDisplayHook() = default;
};

// The settings an application changes before the display system starts,
// and the DirectDraw state every surface shares (one set per process).
struct cKXDisplaySettings {
    cKXDisplayMode requestedMode{640, 480, 16, {}};
    bool windowed = false;
    uint8_t preferredDriver[32] = {};
    bool pageFlipping = true;
    uint32_t videoMemoryBudget = 0;
    uint32_t displayBufferCount = 1;
    uint32_t depthCount = 0;
    bool reservedFlag = true;
    plat::DirectDraw* directDraw = nullptr;  // the selected driver's, one reference
    plat::DriverCaps driverCaps;
};
cKXDisplaySettings& KXDisplaySettings();
// Back to the values at program start (tests); releases the DirectDraw object.
void KXResetDisplaySettings();

// The display interface (kKXIIDDisplaySystem), in slot order after the three
// COM operations: a table of its own beside the system table.
class cKXDisplayInterface : public cKXInterface {
public:
    // False for null and for a hook already added; holds one reference.
    virtual bool AddDisplayHook(cKXDisplayHook* hook) = 0;
    virtual bool RemoveDisplayHook(cKXDisplayHook* hook) = 0;
    virtual bool CreateBuffer(cKXBuffer** out) = 0;
    virtual bool CreateBufferInterface(KXIID iid, void** out) = 0;
    virtual bool GetSystemMemory() = 0;
    virtual bool SetSystemMemory(bool on) = 0;
    virtual cKXGraphicsSystem* GetGraphicsSystem() = 0;
    // The display buffer's format.
    virtual cKXPixelFormat* GetPixelFormat(cKXPixelFormat* out) = 0;
    virtual cKXDisplayMode* GetDesktopMode(cKXDisplayMode* out) = 0;
    virtual cKXDisplayMode* GetRequestedMode(cKXDisplayMode* out) = 0;
    virtual bool IsFullScreen() = 0;
    virtual bool IsPalettized() = 0;
    // No reference added.
    virtual cKXMainWindowW95* GetMainWindow() = 0;
    virtual bool QueryMainWindow(KXIID iid, void** out) = 0;
    virtual cKXRect* GetDisplayRect(cKXRect* out) = 0;
    virtual bool Update() = 0;
    virtual int32_t SuspendUpdates() = 0;
    virtual int32_t ResumeUpdates() = 0;
    virtual int MessageBox(const char* text, const char* caption) = 0;
    virtual uint32_t GetFreeVideoMemory(uint32_t kind) = 0;
    virtual uint32_t GetTotalVideoMemory(uint32_t kind) = 0;
    virtual uint32_t GetVideoMemory(uint32_t kind, bool free) = 0;
    virtual void DebugPrint(const char* text) = 0;
    virtual bool GetDirectXVersion(uint32_t* major, uint32_t* minor) = 0;
    virtual uint32_t GetDriverCount() = 0;
    virtual bool GetDriverInfo(cWQStringInterface& text, cWQStringInterface& description, uint32_t index) = 0;
    virtual bool GetSelectedDriverInfo(cWQStringInterface& text, cWQStringInterface& description) = 0;
    // Hide adds one, show takes one; the cursor is drawn at 0 only.
    virtual int32_t ShowCursor(bool show) = 0;
    // Held without a reference: the caller keeps the image alive.
    virtual void SetCursorImage(cKXBuffer* image, int32_t hotSpotX, int32_t hotSpotY) = 0;
    virtual bool UseSystemCursor() = 0;
    virtual uint32_t RGBToPixel(uint8_t r, uint8_t g, uint8_t b) = 0;
    virtual bool RGBToPixelOut(uint16_t* out, uint8_t r, uint8_t g, uint8_t b) = 0;
    virtual bool PixelToRGB(uint16_t pixel, uint8_t* r, uint8_t* g, uint8_t* b) = 0;
    virtual bool ConvertPixel(uint16_t* pixel, uint32_t from, uint32_t to) = 0;
    virtual KXPackFunction GetPackFunction() = 0;
    virtual KXUnpackFunction GetUnpackFunction() = 0;
    virtual void RGBToHSVf(uint8_t r, uint8_t g, uint8_t b, float* h, float* s, float* v) = 0;
    virtual void RGBToHSV(uint8_t r, uint8_t g, uint8_t b, uint8_t* h, uint8_t* s, uint8_t* v) = 0;
    virtual void HSVToRGBf(float h, float s, float v, uint8_t* r, uint8_t* g, uint8_t* b) = 0;
    virtual void HSVToRGB(uint8_t h, uint8_t s, uint8_t v, uint8_t* r, uint8_t* g, uint8_t* b) = 0;
    virtual void RGBToHLSf(uint8_t r, uint8_t g, uint8_t b, float* h, float* l, float* s) = 0;
    virtual void RGBToHLS(uint8_t r, uint8_t g, uint8_t b, uint8_t* h, uint8_t* l, uint8_t* s) = 0;
    virtual void HLSToRGBf(float h, float l, float s, uint8_t* r, uint8_t* g, uint8_t* b) = 0;
    virtual void HLSToRGB(uint8_t h, uint8_t l, uint8_t s, uint8_t* r, uint8_t* g, uint8_t* b) = 0;
    // One body for both directions: each output is 255 minus its input.
    virtual void RGBToCMY(uint8_t a, uint8_t b, uint8_t c, uint8_t* x, uint8_t* y, uint8_t* z) = 0;
    virtual void CMYToRGB(uint8_t a, uint8_t b, uint8_t c, uint8_t* x, uint8_t* y, uint8_t* z) = 0;
    virtual void RGBToCMYK(uint8_t r, uint8_t g, uint8_t b, uint8_t* c, uint8_t* m, uint8_t* y, uint8_t* k) = 0;
    virtual void CMYKToRGB(uint8_t c, uint8_t m, uint8_t y, uint8_t k, uint8_t* r, uint8_t* g, uint8_t* b) = 0;
    // Frame times in milliseconds: the last one and the averages over the
    // last 10 and 100 frames.
    virtual bool GetFrameTimes(float* out) = 0;
    virtual bool GetFrameRate10(float* out) = 0;
    virtual bool GetFrameRate100(float* out) = 0;
    virtual bool GetFrameRate1000(float* out) = 0;
    // The settings: they write the process-wide values.
    virtual void SetRequestedMode(const cKXDisplayMode& mode) = 0;
    virtual bool SetReservedFlag(bool flag) = 0;
    virtual bool SetWindowed(bool windowed) = 0;
    virtual uint32_t SetVideoMemoryBudget(uint32_t bytes) = 0;
    virtual void SetPreferredDriver(const uint8_t* bytes32) = 0;
    virtual uint32_t ReservedGet1() = 0;
    virtual uint32_t ReservedGet2() = 0;
    virtual uint32_t ReservedGet3() = 0;
    virtual void ReservedSet1(uintptr_t word) = 0;
    virtual void ReservedSet2(uintptr_t word) = 0;
    virtual void ReservedSet3(uintptr_t word) = 0;
    virtual void ReservedSet4(uintptr_t word) = 0;
    virtual void ReservedCall() = 0;
    virtual uint32_t ReservedGet4() = 0;

protected:
    ~cKXDisplayInterface() = default;
};

// The display system's system table: the system operations, then two of its
// own.
class cKXDisplaySystemInterface : public cKXSystemInterface {
public:
    virtual bool SetFullScreen(bool full) = 0;
    virtual bool WaitForVerticalBlank() = 0;

protected:
    ~cKXDisplaySystemInterface() = default;
};

class cKXDisplaySystem : public cKXSystemWithTable<cKXDisplaySystemInterface>,
                         public cKXDisplayInterface,
                         public cKXFrameWorkHookDefaults {
public:
    cKXDisplaySystem();
    ~cKXDisplaySystem() override;

    // kKXIIDDisplaySystem gives the display interface, kKXIIDFrameWorkHook
    // the hook part, kKXIIDSystem the display's system table; the rest as
    // cKXSystem.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXSystem::AddRef(); }
    uint32_t Release() override { return cKXSystem::Release(); }

    // The system interface: OnTick runs Update.
    bool OnSlowTick(uint32_t) override { return true; }
    bool OnTick(uint32_t tickCount) override;
    bool SetFullScreen(bool full) override;
    bool WaitForVerticalBlank() override;

    // --- The display interface (cKXDisplayInterface), in slot order --------
    // False for null and for a hook already added; holds one reference.
    bool AddDisplayHook(cKXDisplayHook* hook) override;
    bool RemoveDisplayHook(cKXDisplayHook* hook) override;
    bool CreateBuffer(cKXBuffer** out) override;
    bool CreateBufferInterface(KXIID iid, void** out) override;
    bool GetSystemMemory() override { return mSystemMemory; }
    bool SetSystemMemory(bool on) override { return mSystemMemory = on; }
    cKXGraphicsSystem* GetGraphicsSystem() override { return nullptr; }
    // The display buffer's format.
    cKXPixelFormat* GetPixelFormat(cKXPixelFormat* out) override;
    cKXDisplayMode* GetDesktopMode(cKXDisplayMode* out) override;
    cKXDisplayMode* GetRequestedMode(cKXDisplayMode* out) override;
    bool IsFullScreen() override { return false; }
    bool IsPalettized() override;
    // No reference added.
    cKXMainWindowW95* GetMainWindow() override { return nullptr; }
    bool QueryMainWindow(KXIID iid, void** out) override;
    cKXRect* GetDisplayRect(cKXRect* out) override;
    bool Update() override { return true; }
    int32_t SuspendUpdates() override;
    int32_t ResumeUpdates() override;
    int MessageBox(const char* text, const char* caption) override;
    uint32_t GetFreeVideoMemory(uint32_t kind) override { return GetVideoMemory(kind, true); }
    uint32_t GetTotalVideoMemory(uint32_t kind) override { return GetVideoMemory(kind, false); }
    uint32_t GetVideoMemory(uint32_t, bool) override { return 0; }
    void DebugPrint(const char*) override {}
    bool GetDirectXVersion(uint32_t* major, uint32_t* minor) override;
    uint32_t GetDriverCount() override { return 0; }
    bool GetDriverInfo(cWQStringInterface&, cWQStringInterface&, uint32_t) override { return false; }
    bool GetSelectedDriverInfo(cWQStringInterface&, cWQStringInterface&) override { return false; }
    // Hide adds one, show takes one; the cursor is drawn at 0 only.
    int32_t ShowCursor(bool show) override;
    // Held without a reference: the caller keeps the image alive.
    void SetCursorImage(cKXBuffer* image, int32_t hotSpotX, int32_t hotSpotY) override;
    bool UseSystemCursor() override { return true; }
    uint32_t RGBToPixel(uint8_t r, uint8_t g, uint8_t b) override;
    bool RGBToPixelOut(uint16_t* out, uint8_t r, uint8_t g, uint8_t b) override;
    bool PixelToRGB(uint16_t pixel, uint8_t* r, uint8_t* g, uint8_t* b) override;
    bool ConvertPixel(uint16_t* pixel, uint32_t from, uint32_t to) override;
    KXPackFunction GetPackFunction() override;
    KXUnpackFunction GetUnpackFunction() override;
    void RGBToHSVf(uint8_t r, uint8_t g, uint8_t b, float* h, float* s, float* v) override;
    void RGBToHSV(uint8_t r, uint8_t g, uint8_t b, uint8_t* h, uint8_t* s, uint8_t* v) override;
    void HSVToRGBf(float h, float s, float v, uint8_t* r, uint8_t* g, uint8_t* b) override;
    void HSVToRGB(uint8_t h, uint8_t s, uint8_t v, uint8_t* r, uint8_t* g, uint8_t* b) override;
    void RGBToHLSf(uint8_t r, uint8_t g, uint8_t b, float* h, float* l, float* s) override;
    void RGBToHLS(uint8_t r, uint8_t g, uint8_t b, uint8_t* h, uint8_t* l, uint8_t* s) override;
    void HLSToRGBf(float h, float l, float s, uint8_t* r, uint8_t* g, uint8_t* b) override;
    void HLSToRGB(uint8_t h, uint8_t l, uint8_t s, uint8_t* r, uint8_t* g, uint8_t* b) override;
    // One body for both directions: each output is 255 minus its input.
    void RGBToCMY(uint8_t a, uint8_t b, uint8_t c, uint8_t* x, uint8_t* y, uint8_t* z) override;
    void CMYToRGB(uint8_t a, uint8_t b, uint8_t c, uint8_t* x, uint8_t* y, uint8_t* z) override;
    void RGBToCMYK(uint8_t r, uint8_t g, uint8_t b, uint8_t* c, uint8_t* m, uint8_t* y, uint8_t* k) override;
    void CMYKToRGB(uint8_t c, uint8_t m, uint8_t y, uint8_t k, uint8_t* r, uint8_t* g, uint8_t* b) override;
    // Frame times in milliseconds: the last one and the averages over the
    // last 10 and 100 frames.
    bool GetFrameTimes(float* out) override;
    bool GetFrameRate10(float* out) override;
    bool GetFrameRate100(float* out) override;
    bool GetFrameRate1000(float* out) override;
    // The settings: they write the process-wide values.
    void SetRequestedMode(const cKXDisplayMode& mode) override;
    bool SetReservedFlag(bool flag) override;
    bool SetWindowed(bool windowed) override;
    uint32_t SetVideoMemoryBudget(uint32_t bytes) override;
    void SetPreferredDriver(const uint8_t* bytes32) override;
    uint32_t ReservedGet1() override { return 0; }
    uint32_t ReservedGet2() override { return 0; }
    uint32_t ReservedGet3() override { return 0; }
    void ReservedSet1(uintptr_t) override {}
    void ReservedSet2(uintptr_t) override {}
    void ReservedSet3(uintptr_t) override {}
    void ReservedSet4(uintptr_t) override {}
    void ReservedCall() override {}
    uint32_t ReservedGet4() override { return 0; }

    // State for tests and the implementation.
    uint32_t GetState() const { return mState; }
    int32_t GetCursorHideCount() const { return mCursorHideCount; }
    int32_t GetUpdateSuspendCount() const { return mSuspendCount; }
    cKXBuffer* GetCursorImage() const { return mCursorImage; }
    size_t GetDisplayHookCount() const { return mHooks.size(); }

protected:
    // Tells every hook one event, in the order they were added.
    void TellHooks(bool (cKXDisplayHook::*event)());
    void ReleaseHooks();
    // Records the time since the last presented frame.
    void RecordFrame();

    std::vector<cKXCounted<cKXDisplayHook>> mHooks;
    uint32_t mState = kKXDisplayConstructed;
    bool mSystemMemory = false;
    int32_t mCursorHideCount = 0;
    cKXBuffer* mCursorImage = nullptr;
    uint16_t mCursorWidth = 0;
    uint16_t mCursorHeight = 0;
    int16_t mCursorHotX = 0;
    int16_t mCursorHotY = 0;
    int32_t mSuspendCount = 0;

    // Frame statistics.
    float mFrameTimes[3] = {};
    float mSamples10[10] = {};
    float mSamples100[100] = {};
    float mSamples1000[1000] = {};
    uint32_t mSampleCount = 0;
    bool mFilled10 = false;
    bool mFilled100 = false;
    bool mFilled1000 = false;
    bool mHaveLastFrame = false;
    std::chrono::steady_clock::time_point mLastFrame;
};

class cKXDisplaySystemW95 : public cKXDisplaySystem, public cKXDisplayDriver {
public:
    cKXDisplaySystemW95();
    ~cKXDisplaySystemW95() override;

    // kKXIIDDisplayDriver gives the driver interface; the rest as the base.
    bool QueryInterface(KXIID iid, void** out) override;
    uint32_t AddRef() override { return cKXSystem::AddRef(); }
    uint32_t Release() override { return cKXSystem::Release(); }

    bool Init() override;
    bool Shutdown() override;
    bool SetFullScreen(bool full) override;
    bool WaitForVerticalBlank() override;
    // The hook part: gives the screen back before the process ends.
    bool AbortiveQuit() override;

    // The display interface.
    cKXGraphicsSystem* GetGraphicsSystem() override { return &pGSW95; }
    cKXPixelFormat* GetPixelFormat(cKXPixelFormat* out) override;
    cKXDisplayMode* GetDesktopMode(cKXDisplayMode* out) override;
    bool IsFullScreen() override { return mFullScreen; }
    cKXMainWindowW95* GetMainWindow() override;
    bool QueryMainWindow(KXIID iid, void** out) override;
    cKXRect* GetDisplayRect(cKXRect* out) override;
    bool Update() override;
    int32_t SuspendUpdates() override;
    int MessageBox(const char* text, const char* caption) override;
    uint32_t GetVideoMemory(uint32_t kind, bool free) override;
    bool GetDirectXVersion(uint32_t* major, uint32_t* minor) override;
    uint32_t GetDriverCount() override { return static_cast<uint32_t>(mDrivers.size()); }
    bool GetDriverInfo(cWQStringInterface& text, cWQStringInterface& description, uint32_t index) override;
    bool GetSelectedDriverInfo(cWQStringInterface& text, cWQStringInterface& description) override;
    bool UseSystemCursor() override { return mUseSystemCursor; }

    // The driver interface.
    cKXDisplayInterface* GetDisplaySystem() override { return this; }
    bool Reserved() override { return true; }
    bool GetSurfaceMemoryFlag() override { return pGSW95.GetSurfaceMemoryFlag(); }
    plat::DirectDraw* GetDirectDraw() override { return KXDisplaySettings().directDraw; }
    const plat::DriverCaps* GetDriverCaps() override { return &KXDisplaySettings().driverCaps; }
    bool SetCooperativeLevel(bool exclusive) override;
    bool ReapplyCooperativeLevel() override { return SetCooperativeLevel(mFullScreen); }
    bool IsPrimaryDriver() override;
    bool IsSecondaryDriver() override { return mSecondaryDriver; }
    bool OnSurfacesRestored() override;
    uintptr_t SetWindow(uintptr_t window) override { return mWindow = window; }
    uintptr_t GetWindow() override { return mWindow; }
    const cKXDisplayDriverList* GetDrivers() override { return &mDrivers; }
    const cKXDisplayDriverInfo* GetSelectedDriver() override { return &mSelectedDriver; }

    // The probed DirectX version (high byte major, low byte minor) and
    // platform (0 unknown, 1 Windows 95/98, 2 Windows NT).
    uint16_t GetDirectXVersionWord() const { return mDirectXVersion; }
    uint32_t GetPlatform() const { return mPlatform; }
    cKXGraphicsSystemW95& GetGraphicsSystemObject() { return pGSW95; }

protected:
    bool EnumerateDrivers();
    bool EnumerateModes();
    void ChooseDriver();
    bool OpenSelectedDriver();
    void ProbeDirectXVersion();
    void ReleaseDrivers();
    void DrawCursor();

    cKXFrameWork* mFrameWork = nullptr;
    bool mFullScreen = true;
    cKXDisplayMode mDesktopMode;
    cKXCounted<cKXMainWindowW95> mMainWindow;
    cKXRect mDisplayRect;
    uint16_t mDirectXVersion = 0;
    uint32_t mPlatform = 0;
    bool mUseSystemCursor = false;
    cWQCriticalSection mLock;
    cKXDisplayDriverList mDrivers;
    cKXDisplayDriverInfo mSelectedDriver;
    cKXGraphicsSystemW95 pGSW95;
    bool mSecondaryDriver = false;
    uintptr_t mWindow = 0;
};

// The display module's director (built on the first call) and its factory.
class cKXCOMDirector;
cKXCOMDirector* KXGetDisplayCOMDirector();
cKXInterface* KXCreateDisplaySystem();
