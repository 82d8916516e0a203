// The SDL host under a virtual X server: a wake of the event loop that
// reaches the server after its window is gone does not end the program.
// The test program runs its own inner case under xvfb-run (with the
// window system: the test main asks for headless only where unset); the inner case
// holds the server (a grab) so that the wake, sent while the loop waits,
// arrives only after the window was destroyed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/host/message_queue.h"
#include "platform/host/window.h"
#include "tests/support/host_x_window.h"
#include "tests/support/virtual_x.h"

#if defined(TRAVONEL_HAVE_SDL2) && defined(TRAVONEL_HAVE_X11)
#include <SDL.h>
#include <X11/Xlib.h>
#endif

namespace {

constexpr const char* kInnerVariable = "TRAVONEL_WAKE_CASE";

#if defined(TRAVONEL_HAVE_SDL2) && defined(TRAVONEL_HAVE_X11)

// The loop waits without a deadline (up to the limit); another thread
// wakes it while the grab keeps the wake from the server. True when the
// wake was held: the wait lasted to its limit.
bool WaitWhileAWakeIsHeld()
{
    using Clock = std::chrono::steady_clock;
    std::atomic<bool> fired{false};
    std::thread waker([&fired] {
        const auto giveUp = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < giveUp && !plat::GetWaitStats().untimedNow)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        plat::WakeMessageLoop();
        fired = true;
    });
    Clock::duration last{};
    const auto giveUp = Clock::now() + std::chrono::seconds(6);
    do {
        plat::NoteFrameShown(false);
        const auto start = Clock::now();
        plat::Message m;
        plat::PeekMessage(&m, true);
        last = Clock::now() - start;
    } while (!fired && Clock::now() < giveUp);
    waker.join();
    return last >= std::chrono::milliseconds(1000);
}

TEST(WakeInner, Case)
{
    const char* which = std::getenv(kInnerVariable);
    if (which == nullptr)
        GTEST_SKIP() << "run by the outer test under a virtual X server";
    const plat::WindowHandle window = travonel_test::ShowPlainWindow("wake");
    ASSERT_NE(window, 0u);
    const SDL_SysWMinfo info = travonel_test::HostWindowInfo();
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    Display* display = info.info.x11.display;
    plat::Message m;
    while (plat::PeekMessage(&m, true)) {
    }
    plat::SetIdleFrameRate(60);  // the tests' main turns waiting off
    plat::SetUntimedWaitLimit(std::chrono::milliseconds(1500));

    if (std::string(which) == "other error") {
        // Not a wake: still reported, and still the end of the program.
        const Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 8, 8, 0, 0, 0);
        XDestroyWindow(display, gone);
        XMapWindow(display, gone);
        XSync(display, False);
    } else if (std::string(which) == "event to a stranger") {
        // A send that fails as a late wake fails, but to a window the host
        // never had: the end of the program too.
        const Window stranger = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 8, 8, 0, 0, 0);
        XDestroyWindow(display, stranger);
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = stranger;
        event.xclient.format = 32;
        XSendEvent(display, stranger, False, NoEventMask, &event);
        XSync(display, False);
    }
    bool held = false;
    for (int attempt = 0; attempt < 5 && !held; ++attempt) {
        XGrabServer(display);
        XSync(display, False);
        held = WaitWhileAWakeIsHeld();
        if (held)
            plat::DestroyWindow(window);
        XUngrabServer(display);
        XSync(display, False);
    }
    ASSERT_TRUE(held) << "the wake never reached the waiting loop's window system";
    // SDL's other connection, which sent the wake, hears of its error here.
    SDL_Quit();
    std::printf("inner case done\n");
}

std::string Read(const std::string& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct WakeCase {
    const char* name;
    int exitCode;
    bool errorShown;
};

TEST(SdlHostWake, AWakeThatArrivesAfterItsWindowIsGoneIsDroppedOtherErrorsStillEndTheProgram)
{
    if (!travonel_test::HaveVirtualX())
        GTEST_SKIP() << "xvfb-run is not installed";
    const WakeCase cases[] = {
        {"wake after destroy", 0, false},
        {"other error", 1, true},
        {"event to a stranger", 1, true},
    };
    // Named by the process: test runs of other checkouts share the folder.
    const std::string stem = testing::TempDir() + "travonel_host_wake_" + std::to_string(::getpid());
    const std::string out = stem + ".txt";
    const std::string err = stem + "_errors.txt";
    for (const WakeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        const int status = travonel_test::RunUnderVirtualX(
            "'" + self + "' --gtest_filter=WakeInner.Case 2> '" + err + "'", out,
            "TRAVONEL_HEADLESS=0 " + (kInnerVariable + ("='" + std::string(c.name) + "'")));
        const std::string text = Read(out) + Read(err);
        ASSERT_TRUE(WIFEXITED(status)) << text;
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << text;
        EXPECT_EQ(text.find("BadWindow") != std::string::npos, c.errorShown) << text;
        EXPECT_EQ(text.find("inner case done") != std::string::npos, !c.errorShown) << text;
    }
    std::remove(out.c_str());
    std::remove(err.c_str());
}

#else

TEST(SdlHostWake, NeedsSdlAndX)
{
    GTEST_SKIP() << "built without SDL2 or X";
}

#endif

}  // namespace
