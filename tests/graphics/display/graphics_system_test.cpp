/*
 * Drives the graphics system against a simulated display and reads back the pixels that end up on
 * the visible surface. A typical test opens the system at 800 by 600 in 16 bits, fills the draw
 * surface with a colour, presents, and compares the visible primary with what it drew. Windowed
 * and full-screen flipping modes are both covered, as are lost surfaces, suspension, memory
 * fallback and screenshots. The simulated machine keeps global counters of live surfaces and of
 * changes to the primary, and many checks compare such a counter before and after a call.
 */
#include "graphics/display/graphics_system.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "graphics/buffers/buffer_w95.h"
#include "graphics/display/display_system.h"
#include "platform/host/message_queue.h"
#include "platform/surfaces/surface_data.h"
#include "platform/surfaces/surfaces.h"
#include "tests/support/idle_wait.h"
#include "tests/support/stub_display.h"

namespace {

using travonel_test::cStubDisplay;
using travonel_test::kStubDisplayWindow;
constexpr uintptr_t kWindow = kStubDisplayWindow;

// Gives each test a fresh stub display and an unopened graphics system on a default machine. The
// fixture owns the system outright and deletes it, but holds the display by a counted reference.
class GraphicsSystem : public testing::Test {
protected:
    void SetUp() override { Make(plat::SurfaceMachine()); }
    void TearDown() override
    {
        // Close gives the driver (the display) its reference back.
        mGraphics->Close();
        // The system goes before the fixture's reference to the display it was attached to.
        delete mGraphics;
        mGraphics = nullptr;
        mDisplay->Release();
        KXBufferResetStaticSetup();
    }
    void Make(const plat::SurfaceMachine& machine)
    {
        // SetUp calls this with no display yet, so there is nothing to take down. A test may call
        // it again for another machine or mode, and then the old pair is closed and released
        // first.
        if (mDisplay != nullptr) {
            mGraphics->Close();
            delete mGraphics;
            mDisplay->Release();
        }
        // Reset after the old pair is gone and before the new display exists, so the static buffer
        // setup does not carry over from one machine to the next.
        KXBufferResetStaticSetup();
        mDisplay = new cStubDisplay(machine);
        // This is the fixture's own reference; TearDown or the next Make gives it back.
        mDisplay->AddRef();
        mGraphics = new cKXGraphicsSystemW95();
    }
    bool Open(bool flipping, uint32_t budget = 0, uint32_t depthCount = 0, uint32_t bufferCount = 1)
    {
        // Attaching comes before opening. Mind the order of the optional arguments: the budget is
        // the first of them here but the last one passed to Open below.
        if (!mGraphics->AttachDisplay(mDisplay))
            return false;
        return mGraphics->Open(800, 600, flipping, cKXPixelFormat(kKXPixelFormatDisplay16), nullptr, 16, bufferCount,
                               depthCount, budget);
    }
    void FillBack(uint32_t colour)
    {
        const cKXRect whole{0, 0, 800, 600};
        ASSERT_TRUE(mGraphics->GetDrawSurface()->Fill(colour, &whole));
    }
    static uint32_t Pixel(plat::Surface* surface, int32_t x, int32_t y)
    {
        // Reads the surface memory directly, two bytes a pixel with the low byte first. Pixel x =
        // 4 starts at byte 8 of its row, and the bytes 0x34, 0x12 give 0x1234.
        const plat::SurfaceData& d = plat::SurfaceData::Of(surface);
        const uint8_t* p = d.Row(static_cast<uint32_t>(y)) + static_cast<size_t>(x) * 2;
        return static_cast<uint32_t>(p[0] | p[1] << 8);
    }
    static uint32_t Visible(int32_t x, int32_t y) { return Pixel(plat::GetVisiblePrimary(), x, y); }

    cStubDisplay* mDisplay = nullptr;
    cKXGraphicsSystemW95* mGraphics = nullptr;
};

TEST_F(GraphicsSystem, OpensOnceAndRefusesWhatCannotBeOpened)
{
    ASSERT_TRUE(mGraphics->AttachDisplay(mDisplay));
    // Taken after attaching, so surfaces that already exist are part of the baseline and the
    // refused calls must add none.
    const uint32_t live = plat::GetLiveSurfaceCount();
    EXPECT_FALSE(mGraphics->Open(0, 600, false, cKXPixelFormat(kKXPixelFormatDisplay16), nullptr, 16, 1, 0, 0));
    EXPECT_FALSE(mGraphics->Open(800, 0, false, cKXPixelFormat(kKXPixelFormatDisplay16), nullptr, 16, 1, 0, 0));
    EXPECT_EQ(plat::GetLiveSurfaceCount(), live);
    ASSERT_TRUE(Open(false));
    EXPECT_TRUE(mGraphics->IsOpen());
    EXPECT_TRUE(mGraphics->CheckReady());
    const uint32_t opened = plat::GetLiveSurfaceCount();
    // Opening an open system succeeds but changes nothing: the different size and the flipping
    // request are ignored, the surface count stays and the width is still 800.
    EXPECT_TRUE(mGraphics->Open(640, 480, true, cKXPixelFormat(kKXPixelFormatDisplay16), nullptr, 16, 1, 0, 0));
    EXPECT_EQ(plat::GetLiveSurfaceCount(), opened);
    EXPECT_EQ(mGraphics->GetWidth(), 800u);
    cKXPixelFormat format;
    mGraphics->GetPixelFormat(&format);
    EXPECT_EQ(format, cKXPixelFormat(kKXPixelFormat565, 16));

    // A buffer made ready without opening refuses to open.
    cKXGraphicsSystemW95 other;
    other.AttachDisplay(mDisplay);
    // The qualified name runs the base class's Init, so the buffer becomes ready without the
    // system having been opened.
    ASSERT_TRUE(other.cKXBufferW95::Init(8, 8, cKXPixelFormat(kKXPixelFormatDisplay16), nullptr, 0, 0, 0));
    EXPECT_FALSE(other.Open(800, 600, false, cKXPixelFormat(kKXPixelFormatDisplay16), nullptr, 16, 1, 0, 0));
    other.Close();
}

TEST_F(GraphicsSystem, FullScreenFlipsAndCopiesWhileFlipsAreSuspended)
{
    ASSERT_TRUE(mDisplay->EnterFullScreen(800, 600));
    ASSERT_TRUE(Open(true));
    EXPECT_TRUE(mGraphics->IsFlipping());
    // With flipping there is no separate screen surface: the object is null, and the screen
    // surface is the draw surface itself.
    EXPECT_EQ(mGraphics->GetScreenSurfaceObject(), nullptr);
    EXPECT_EQ(mGraphics->GetScreenSurface(), mGraphics->GetDrawSurface());
    FillBack(0x1111);
    ASSERT_TRUE(mGraphics->Present());
    EXPECT_EQ(Visible(0, 0), 0x1111u);

    // Suspensions are counted, and the call returns the new count. Any count above zero makes
    // Present copy instead of flip.
    EXPECT_EQ(mGraphics->AddFlipSuspend(2), 2);
    EXPECT_FALSE(mGraphics->IsFlipping());
    FillBack(0x2222);
    ASSERT_TRUE(mGraphics->Present());
    EXPECT_EQ(Visible(0, 0), 0x2222u);
    // A copy leaves the pages where they are, so the draw surface still holds the colour just
    // presented.
    EXPECT_EQ(Pixel(mGraphics->GetDrawSurface()->GetSurface(), 0, 0), 0x2222u);
    // The count stops at zero: 2 - 5 would be -3, but 0 is returned and flipping resumes. The
    // freeze count below is limited in the same way.
    EXPECT_EQ(mGraphics->AddFlipSuspend(-5), 0);
    EXPECT_TRUE(mGraphics->IsFlipping());

    // Freezing shows nothing and succeeds.
    EXPECT_EQ(mGraphics->AddFreeze(1), 1);
    FillBack(0x3333);
    // The generation changes when the visible primary does, so an equal number afterwards proves
    // that the successful Present showed nothing.
    const uint32_t generation = plat::GetPrimaryGeneration();
    EXPECT_TRUE(mGraphics->Present());
    EXPECT_EQ(plat::GetPrimaryGeneration(), generation);
    EXPECT_EQ(mGraphics->AddFreeze(-4), 0);
    // The frame drawn during the freeze is not lost; the first Present after it shows that frame.
    ASSERT_TRUE(mGraphics->Present());
    EXPECT_EQ(Visible(0, 0), 0x3333u);
}

TEST_F(GraphicsSystem, TheFrontPageCanBeLockedOnItsOwn)
{
    ASSERT_TRUE(mDisplay->EnterFullScreen(800, 600));
    ASSERT_TRUE(Open(true));
    ASSERT_TRUE(mGraphics->Lock(kKXLockPixels));
    // Refused while the ordinary lock is still held, here with the blit flag. After the unlock,
    // the request with the pixel flag succeeds.
    EXPECT_FALSE(mGraphics->LockFront(kKXLockBlit));
    ASSERT_TRUE(mGraphics->Unlock(kKXLockPixels));
    ASSERT_TRUE(mGraphics->LockFront(kKXLockPixels));
    EXPECT_TRUE(mGraphics->IsLocked());
    EXPECT_EQ(mGraphics->GetLockFlags(), kKXLockPixels);
    // Bits and pitch describe the visible page now.
    static_cast<uint16_t*>(mGraphics->GetBits())[mGraphics->GetPitch() / 2 * 3 + 4] = 0x4444;
    // The pitch is in bytes, so the write above halves it to step in 16-bit pixels: row 3, column
    // 4. With a pitch of 1600 that is index 800 * 3 + 4 = 2404.
    ASSERT_TRUE(mGraphics->UnlockFront(kKXLockPixels));
    EXPECT_FALSE(mGraphics->IsLocked());
    EXPECT_EQ(Visible(4, 3), 0x4444u);
    // The draw surface still has 0 at that place, so the write reached the front page alone.
    EXPECT_EQ(Pixel(mGraphics->GetDrawSurface()->GetSurface(), 4, 3), 0u);
}

TEST_F(GraphicsSystem, WindowedPresentsAtTheScreenRectangle)
{
    ASSERT_TRUE(Open(false));
    EXPECT_FALSE(mGraphics->IsFlipping());
    cKXDDrawSurfaceScreen* screen = mGraphics->GetScreenSurfaceObject();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(mGraphics->GetScreenSurface(), screen);
    // In a window the screen surface carries a clipper bound to the display's window.
    ASSERT_NE(screen->GetClipper(), nullptr);
    uintptr_t window = 0;
    screen->GetClipper()->GetHWnd(&window);
    EXPECT_EQ(window, kWindow);
    EXPECT_EQ(mGraphics->GetDisplayBufferEntryCount(), 2u);

    FillBack(0x0505);
    // The rectangle is 900 - 100 = 800 wide and 650 - 50 = 600 high, the size of the buffer, so
    // only the position changes. Right and bottom are exclusive, which makes (899, 649) the last
    // pixel covered.
    ASSERT_TRUE(mGraphics->SetScreenRect({100, 50, 900, 650}));
    EXPECT_EQ(mGraphics->GetWidth(), 800u);
    ASSERT_TRUE(mGraphics->Present());
    EXPECT_EQ(Visible(100, 50), 0x0505u);
    EXPECT_EQ(Visible(899, 649), 0x0505u);
    EXPECT_EQ(Visible(99, 50), 0u);

    ASSERT_TRUE(mGraphics->SetScreenRect({200, 60, 1000, 660}));
    ASSERT_TRUE(mGraphics->Present());
    EXPECT_EQ(Visible(200, 60), 0x0505u);
    cKXRect r{1, 2, 3, 4};
    // Offsets add the top left corner of the screen rectangle, here (200, 60): 1 becomes 201 and 2
    // becomes 62.
    mGraphics->OffsetRect(&r);
    EXPECT_EQ(r, (cKXRect{201, 62, 203, 64}));
    int32_t p[2] = {5, 6};
    mGraphics->OffsetPoint(p);
    EXPECT_EQ(p[0], 205);
    EXPECT_EQ(p[1], 66);
}

TEST_F(GraphicsSystem, OnlyAFrameThatChangedIsShownAndTheLoopIdlesAfterOneThatDidNot)
{
    for (bool flipping : {false, true}) {
        SCOPED_TRACE(flipping ? "full screen, flipping" : "windowed");
        // Each mode starts from a new display and system, so no frame shown in the first pass can
        // affect the second.
        Make(plat::SurfaceMachine());
        if (flipping) {
            ASSERT_TRUE(mDisplay->EnterFullScreen(800, 600));
        }
        ASSERT_TRUE(Open(flipping));
        ASSERT_EQ(mGraphics->IsFlipping(), flipping);
        // Draws a whole frame (as a window manager that paints everything
        // does; with flipping it draws into the other page each time) and
        // presents it: whether the screen changed by it.
        const cKXRect corner{799, 599, 800, 600};
        auto shows = [&](bool withCorner) {
            FillBack(0x0A0A);
            if (withCorner) {
                EXPECT_TRUE(mGraphics->GetDrawSurface()->Fill(0x0B0B, &corner));
            }
            // Read after the drawing, so that a difference can only come from Present.
            const uint32_t generation = plat::GetPrimaryGeneration();
            EXPECT_TRUE(mGraphics->Present());
            return plat::GetPrimaryGeneration() != generation;
        };
        EXPECT_TRUE(shows(false));
        // After a frame that was shown, the loop's wait must have a time limit. After a repeated
        // frame it may wait without one until something wakes it, which is why the second peek is
        // given a wake-up call.
        EXPECT_FALSE(PeekWithNothingHappening().untimed);
        EXPECT_FALSE(shows(false)) << "the same picture again";
        EXPECT_EQ(Visible(0, 0), 0x0A0Au);
        EXPECT_FALSE(shows(false));
        EXPECT_TRUE(PeekWhileWaiting([] { plat::WakeMessageLoop(); }).untimed);

        // One pixel in the last row is a new frame.
        EXPECT_TRUE(shows(true));
        EXPECT_EQ(Visible(799, 599), 0x0B0Bu);
        EXPECT_EQ(Visible(0, 0), 0x0A0Au);
        EXPECT_FALSE(PeekWithNothingHappening().untimed);
        EXPECT_FALSE(shows(true));
        // The rest counts on the back buffer still holding the shown picture and on a movable
        // screen rectangle. After a flip the draw surface is another page, so this part is for
        // windowed mode only.
        if (flipping)
            continue;
        // Nothing drawn at all: the back buffer still holds what is shown.
        const uint32_t generation = plat::GetPrimaryGeneration();
        EXPECT_TRUE(mGraphics->Present());
        EXPECT_EQ(plat::GetPrimaryGeneration(), generation);
        // The same frame at another place of the screen is shown.
        ASSERT_TRUE(mGraphics->SetScreenRect({100, 50, 900, 650}));
        EXPECT_TRUE(shows(true));
        EXPECT_EQ(Visible(100, 50), 0x0A0Au);
        // So is the same frame after something else drew on the screen.
        plat::BltFx fx;
        fx.fillColor = 0x0C0C;
        // The fill goes straight to the visible surface, past the graphics system. The back buffer
        // is unchanged, so comparing it with the last frame drawn would not be enough to notice
        // this.
        ASSERT_EQ(plat::GetVisiblePrimary()->Blt(nullptr, nullptr, nullptr, plat::kBltColorFill, &fx), plat::kDDOk);
        EXPECT_TRUE(shows(true));
        EXPECT_EQ(Visible(100, 50), 0x0A0Au);
        EXPECT_FALSE(shows(true));
    }
    // The peeks and wake-ups may leave messages behind, and the queue is shared with later tests.
    plat::ClearMessageQueue();
}

// What the window system was shown: the visible pixel (0, 0) at each show.
std::vector<uint32_t> gShownPixels;

TEST_F(GraphicsSystem, ANewFrameGoesToTheWindowSystemOnceItIsOnTheScreen)
{
    // The callbacks capture nothing, so the last one records into a global and calls Visible,
    // which is static. It reads the pixel at the moment of the notice, which proves that the frame
    // is already on the screen by then.
    static const plat::EventSource source{[](bool, std::chrono::steady_clock::time_point) {}, [] {},
                                          [] { gShownPixels.push_back(Visible(0, 0)); }};
    for (bool flipping : {false, true}) {
        SCOPED_TRACE(flipping ? "full screen, flipping" : "windowed");
        Make(plat::SurfaceMachine());
        if (flipping) {
            ASSERT_TRUE(mDisplay->EnterFullScreen(800, 600));
        }
        ASSERT_TRUE(Open(flipping));
        gShownPixels.clear();
        // Set after opening and clearing the list, so that only the three presents below can be
        // recorded.
        plat::SetEventSource(&source);
        // The second colour repeats the first and is not shown, so three presents leave two
        // entries.
        for (uint32_t colour : {0x0A0Au, 0x0A0Au, 0x0B0Bu}) {
            FillBack(colour);
            EXPECT_TRUE(mGraphics->Present());
        }
        plat::SetEventSource(nullptr);
        EXPECT_EQ(gShownPixels, (std::vector<uint32_t>{0x0A0A, 0x0B0B}));
    }
    plat::ClearMessageQueue();
}

TEST_F(GraphicsSystem, DrawingStaysInsideTheBufferWhenTheScreenRectangleIsLarger)
{
    ASSERT_TRUE(Open(false));
    FillBack(0x0707);
    // The rectangle is larger than the 800 by 600 buffer, and the reported size stays at that of
    // the buffer.
    ASSERT_TRUE(mGraphics->SetScreenRect({0, 0, 1000, 700}));
    EXPECT_EQ(mGraphics->GetWidth(), 800u);
    EXPECT_EQ(mGraphics->GetHeight(), 600u);
    ASSERT_TRUE(mGraphics->Lock(kKXLockPixels));
    // Column 900 lies inside the screen rectangle but outside the buffer: the write is dropped and
    // the read gives 0.
    mGraphics->SetPixel(900, 10, 0xFFFF);
    EXPECT_EQ(mGraphics->GetPixel(900, 10), 0u);
    mGraphics->SetPixel(799, 599, 0x0808);
    ASSERT_TRUE(mGraphics->Unlock(kKXLockPixels));
    // The picture is stretched into the rectangle.
    ASSERT_TRUE(mGraphics->Present());
    // Stretching maps column 999 to 999 * 800 / 1000 = 799 and row 699 to 699 * 600 / 700 = 599,
    // both rounded down, which is the pixel set above.
    EXPECT_EQ(Visible(999, 699), 0x0808u);
    EXPECT_EQ(Visible(500, 300), 0x0707u);
    // A smaller rectangle is followed.
    ASSERT_TRUE(mGraphics->SetScreenRect({10, 10, 410, 310}));
    EXPECT_EQ(mGraphics->GetWidth(), 400u);
    EXPECT_EQ(mGraphics->GetHeight(), 300u);
}

// One machine and its expected outcome. The first three fields are the input: video memory in
// bytes, the budget given to Open, and the display's system memory option.
struct MemoryCase {
    uint32_t localVideo;
    uint32_t budget;
    bool systemOption;
    bool videoMemoryUsed;
    // The mode of the back buffer alone. It can be system memory even while videoMemoryUsed is
    // true, as in the fourth case.
    uint32_t backBufferMode;
};

class GraphicsSystemMemory : public GraphicsSystem, public testing::WithParamInterface<MemoryCase> {};

TEST_P(GraphicsSystemMemory, DisplayBuffersFallBackToSystemMemory)
{
    const MemoryCase& c = GetParam();
    plat::SurfaceMachine machine;
    machine.localVideoBytes = c.localVideo;
    Make(machine);
    // Make has just replaced the display, so the option has to be set after it, and before Open.
    mDisplay->SetSystemMemory(c.systemOption);
    ASSERT_TRUE(Open(false, c.budget));
    EXPECT_EQ(mGraphics->UsesVideoMemory(), c.videoMemoryUsed);
    EXPECT_EQ(mGraphics->GetDrawSurface()->GetMemoryMode(), c.backBufferMode);
    FillBack(0x0909);
    ASSERT_TRUE(mGraphics->Present());
    EXPECT_EQ(Visible(0, 0), 0x0909u);
    // The probe's surfaces are gone again.
    EXPECT_EQ(plat::GetLiveSurfaceCount(), 2u);
    // The answer follows the option and not the outcome: it is true even in the third case, where
    // the budget was out of reach and system memory was used.
    EXPECT_EQ(mGraphics->UpdateMemoryChoice(), !c.systemOption);
}

constexpr uint32_t kScreenBytes = 1024 * 768 * 2;
constexpr uint32_t kBackBytes = 800 * 600 * 2;

// The screen takes 1572864 bytes and the back buffer 960000. The third machine therefore has
// 2632864 bytes, short of its budget of 4194304. The fourth has only 1000 bytes left once the
// screen is placed, too few for the back buffer.
INSTANTIATE_TEST_SUITE_P(
    Memory, GraphicsSystemMemory,
    testing::Values(MemoryCase{16u << 20, 0, false, true, kKXMemoryVideoOnly},
                    // The probe reaches the budget.
                    MemoryCase{16u << 20, 1u << 20, false, true, kKXMemoryVideoOnly},
                    // It does not: everything moves to system memory.
                    MemoryCase{kScreenBytes + kBackBytes + 100000, 4u << 20, false, false, kKXMemorySystem},
                    // No room for the back buffer: it alone goes to system memory.
                    MemoryCase{kScreenBytes + 1000, 0, false, true, kKXMemorySystem},
                    MemoryCase{16u << 20, 0, true, false, kKXMemorySystem}));

TEST_F(GraphicsSystem, SuspendGivesTheSurfacesBackAndResumeMakesThemAgain)
{
    ASSERT_TRUE(Open(false));
    // Suspending frees the surfaces but keeps the system open, so Present fails while Resume can
    // still succeed.
    EXPECT_TRUE(mGraphics->Suspend());
    EXPECT_FALSE(mGraphics->CheckReady());
    EXPECT_EQ(plat::GetLiveSurfaceCount(), 0u);
    EXPECT_FALSE(mGraphics->Present());
    const int notices = mDisplay->mRestoredNotices;
    ASSERT_TRUE(mGraphics->Resume());
    EXPECT_TRUE(mGraphics->CheckReady());
    // Resuming tells the display once that its surfaces are new, since their contents have to be
    // drawn again.
    EXPECT_EQ(mDisplay->mRestoredNotices, notices + 1);
    FillBack(0x0A0A);
    ASSERT_TRUE(mGraphics->Present());
    EXPECT_EQ(Visible(0, 0), 0x0A0Au);

    // In the other mode the surfaces are made for that mode: full screen,
    // without a flipping request, blits into the 800 by 600 screen.
    ASSERT_TRUE(mGraphics->Suspend());
    // The mode is switched between Suspend and Resume, while no surfaces exist.
    ASSERT_TRUE(mDisplay->EnterFullScreen(800, 600));
    ASSERT_TRUE(mGraphics->Resume());
    EXPECT_FALSE(mGraphics->IsFlipping());
    ASSERT_NE(mGraphics->GetScreenSurfaceObject(), nullptr);
    EXPECT_EQ(mGraphics->GetScreenSurfaceObject()->GetDescription().width, 800u);
    // Full screen has no clipper, unlike the windowed screen surface.
    EXPECT_EQ(mGraphics->GetScreenSurfaceObject()->GetClipper(), nullptr);
    FillBack(0x0B0B);
    ASSERT_TRUE(mGraphics->Present());
    EXPECT_EQ(Visible(0, 0), 0x0B0Bu);

    EXPECT_TRUE(mGraphics->Close());
    EXPECT_FALSE(mGraphics->IsOpen());
    // Once closed there is nothing to resume or suspend, and both calls return false.
    EXPECT_FALSE(mGraphics->Resume());
    EXPECT_FALSE(mGraphics->Suspend());
    EXPECT_EQ(plat::GetLiveSurfaceCount(), 0u);
}

TEST_F(GraphicsSystem, LostWindowedSurfacesAreRestoredByPresent)
{
    ASSERT_TRUE(Open(false));
    FillBack(0x0C0C);
    plat::LoseSurfaces();
    const int notices = mDisplay->mRestoredNotices;
    // Present succeeds even though the surfaces were lost, but the picture is gone. That is why
    // the test fills the buffer again before it looks at a pixel.
    EXPECT_TRUE(mGraphics->Present());
    // Both were restored (cleared), the display was told, and it is ready.
    EXPECT_GE(mDisplay->mRestoredNotices, notices + 2);
    EXPECT_TRUE(mGraphics->CheckReady());
    FillBack(0x0D0D);
    ASSERT_TRUE(mGraphics->Present());
    EXPECT_EQ(Visible(0, 0), 0x0D0Du);
}

TEST_F(GraphicsSystem, LostFullScreenPagesAreRestoredByTheFlip)
{
    ASSERT_TRUE(mDisplay->EnterFullScreen(800, 600));
    ASSERT_TRUE(Open(true));
    plat::LoseSurfaces();
    const int notices = mDisplay->mRestoredNotices;
    EXPECT_TRUE(mGraphics->Present());
    // Flipping gives one notice for its pages, where the windowed test above expects at least two,
    // for two separate surfaces.
    EXPECT_EQ(mDisplay->mRestoredNotices, notices + 1);
    FillBack(0x0E0E);
    ASSERT_TRUE(mGraphics->Present());
    EXPECT_EQ(Visible(0, 0), 0x0E0Eu);
}

TEST_F(GraphicsSystem, DepthAndExtraDisplayBuffers)
{
    // No budget, a depth count of 2 and a buffer count of 2. The system then reports three display
    // buffer entries, against two when opened with the defaults.
    ASSERT_TRUE(Open(false, 0, 2, 2));
    EXPECT_TRUE(mGraphics->IsDepthAttached());
    EXPECT_TRUE(mGraphics->HasSecondSurface());
    EXPECT_EQ(mGraphics->GetDisplayBufferEntryCount(), 3u);
    // The index is -1 until a buffer is selected; with three entries, 2 is the highest index.
    EXPECT_EQ(mGraphics->GetBufferIndex(), -1);
    EXPECT_TRUE(mGraphics->SelectBuffer(2));
    EXPECT_TRUE(mGraphics->Close());
    EXPECT_EQ(plat::GetLiveSurfaceCount(), 0u);
}

TEST_F(GraphicsSystem, UsesAreCountedWithoutEverDestroying)
{
    ASSERT_TRUE(Open(false));
    cKXGraphicsSystem* view = nullptr;
    ASSERT_TRUE(KXQuery(static_cast<cKXBuffer*>(mGraphics), kKXIIDGraphicsSystem, &view));
    EXPECT_EQ(view->GetBuffer(), static_cast<cKXBuffer*>(mGraphics));
    EXPECT_EQ(view->GetDisplayBuffer(), static_cast<cKXBuffer*>(mGraphics));
    EXPECT_EQ(view->Release(), 0u);
    // No reference is left to drop, yet the count stays at 0 and the system stays open. Its life
    // ends with the fixture's delete, not with the count.
    EXPECT_EQ(view->Release(), 0u);
    EXPECT_TRUE(view->IsOpen());
    // Only the restore callback mode is taken.
    mGraphics->SetRestoreMode(2);
    EXPECT_EQ(mGraphics->GetRestoreMode(), 0u);
    mGraphics->SetRestoreMode(1);
    EXPECT_EQ(mGraphics->GetRestoreMode(), 1u);
}

TEST_F(GraphicsSystem, ScreenshotsAreBmpFilesOfWhatIsShown)
{
    ASSERT_TRUE(Open(false));
    // In the 565 format 0xF800 is full red and 0x001F full blue. The blue corner is the single
    // pixel at the left of the bottom row.
    FillBack(0xF800);
    const cKXRect corner{0, 599, 1, 600};
    ASSERT_TRUE(mGraphics->GetDrawSurface()->Fill(0x001F, &corner));
    ASSERT_TRUE(mGraphics->Present());
    const std::string path = testing::TempDir() + "travonel_screenshot.bmp";
    ASSERT_TRUE(mGraphics->SaveScreenshot(path));
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    // A BMP has 14 + 40 = 54 bytes of headers. A row of 800 pixels takes 2400 bytes, already a
    // multiple of four, so no padding is added.
    ASSERT_EQ(bytes.size(), 54u + 800u * 3u * 600u);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    // Width, height and bits per pixel sit at offsets 18, 22 and 28, low byte first: 800 is stored
    // as 0x20, 0x03.
    EXPECT_EQ(bytes[18] | bytes[19] << 8, 800);
    EXPECT_EQ(bytes[22] | bytes[23] << 8, 600);
    EXPECT_EQ(bytes[28], 24);
    // The first row stored is the bottom one: blue at its left, red after.
    EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 54, bytes.begin() + 60)),
              (std::vector<uint8_t>{255, 0, 0, 0, 0, 255}));
}

}  // namespace
