/*
 * Runs the framework object against the host's message queue and message box, and checks its loop,
 * interfaces and ways of ending. The loop tests share a fixture in which a window procedure and a
 * tick callback append to one trace, so the order of messages and ticks can be compared as text.
 * The tick callback also calls Quit after a chosen number of ticks; tests that must end without a
 * tick post the quit message themselves. The remaining tests build their own framework object and
 * do not enter the loop.
 */
#include "foundation/com/framework_w95.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/host/message_box.h"
#include "platform/host/message_queue.h"
#include "tests/support/framework_fixture.h"

using namespace travonel_test;

namespace {

constexpr plat::WindowHandle kWindow = 0x5150;
constexpr uint32_t kTestMessage = 0x8001;

std::vector<std::string>* gTrace = nullptr;

// A plain function pointer cannot carry the fixture, so the procedure reaches the current test's
// trace through gTrace. Messages other than kTestMessage leave no entry, which keeps the expected
// traces exact.
intptr_t RecordingProcedure(plat::WindowHandle, uint32_t message, uintptr_t wParam, intptr_t)
{
    if (gTrace != nullptr && message == kTestMessage)
        gTrace->push_back("msg " + std::to_string(wParam));
    return 0;
}

// A running framework object with a tick system that records ticks and
// quits after a chosen number of them.
class MessageLoop : public testing::Test {
protected:
    void SetUp() override
    {
        plat::ClearMessageQueue();
        gTrace = &mTrace;
        plat::SetWindowProcedure(kWindow, &RecordingProcedure);
        mTicker = new cTestSystem("ticker", 1, 0);
        // The callback reads mQuitAfterTicks and mQuitCode when it ticks, so a test may set them
        // after SetUp. The comparison is an equality, so Quit is called once even if the loop goes
        // on ticking.
        mTicker->mOnTick = [this](uint32_t) {
            mTrace.push_back("tick");
            if (++mTicks == mQuitAfterTicks)
                mFramework.Quit(mQuitCode);
        };
        mFramework.AddTickSystem(mTicker);
        mFramework.SetFrameWorkRunning(true);
    }
    void TearDown() override
    {
        // mFramework is declared first and so would be destroyed after mTrace. Releasing its
        // systems here happens while everything the tick callback captured still exists.
        mFramework.ReleaseAll();
        plat::SetWindowProcedure(kWindow, nullptr);
        plat::ClearMessageQueue();
        // mTrace dies with the fixture; the null check in RecordingProcedure then covers a message
        // handled outside a test.
        gTrace = nullptr;
    }

    // The trace as runs of one kind: "msg x501", "tick x1", ...
    std::vector<std::string> Runs() const
    {
        std::vector<std::string> out;
        std::string kind;
        int count = 0;
        for (const std::string& e : mTrace) {
            // The kind is the text before the first space. "tick" has none, so find gives npos and
            // substr takes the whole entry. The entries "msg 0", "msg 1", "tick" become "msg x2",
            // "tick x1".
            const std::string k = e.substr(0, e.find(' '));
            if (k == kind) {
                ++count;
                continue;
            }
            // The count is 0 only before the first entry, so no empty run is written there.
            if (count > 0)
                out.push_back(kind + " x" + std::to_string(count));
            kind = k;
            count = 1;
        }
        // The last run has no later entry to close it, so it is written here. An empty trace gives
        // an empty list.
        if (count > 0)
            out.push_back(kind + " x" + std::to_string(count));
        return out;
    }

    cKXFrameWorkW95 mFramework;
    cTestSystem* mTicker = nullptr;
    std::vector<std::string> mTrace;
    int mTicks = 0;
    int mQuitAfterTicks = 1;
    int32_t mQuitCode = 0;
};

// Messages 0 to 500 fill trace entries 0 to 500, the first tick is entry 501, and message 501
// follows at 502. The other 99 messages empty the queue, and the second tick calls Quit(4), which
// ends the loop.
TEST_F(MessageLoop, TicksAfterEveryBurstOf501)
{
    for (uintptr_t i = 0; i < 600; ++i)
        plat::PostMessage(kWindow, kTestMessage, i, 0);
    mQuitAfterTicks = 2;
    mQuitCode = 4;
    EXPECT_EQ(mFramework.RunMessageLoop(), 4);
    EXPECT_EQ(Runs(), (std::vector<std::string>{"msg x501", "tick x1", "msg x99", "tick x1"}));
    EXPECT_EQ(mTrace[0], "msg 0");
    EXPECT_EQ(mTrace[502], "msg 501") << "messages keep their order across the tick";
    EXPECT_EQ(KXGetExitCode(), 4);
}

// The quit message is taken first, so the message behind it is neither dispatched nor removed: one
// stays queued until TearDown clears it.
TEST_F(MessageLoop, QuitAtTheHeadEndsWithoutATick)
{
    plat::PostQuitMessage(3);
    plat::PostMessage(kWindow, kTestMessage, 1, 0);
    EXPECT_EQ(mFramework.RunMessageLoop(), 3);
    EXPECT_TRUE(mTrace.empty());
    EXPECT_EQ(KXGetExitCode(), 3);
    EXPECT_EQ(plat::GetQueuedMessageCount(), 1u);
}

TEST_F(MessageLoop, QuitPostsTheQuitMessage)
{
    mQuitAfterTicks = 1;
    mQuitCode = 5;
    plat::PostMessage(kWindow, kTestMessage, 1, 0);
    EXPECT_EQ(mFramework.RunMessageLoop(), 5);
    EXPECT_EQ(mTrace, (std::vector<std::string>{"msg 1", "tick"}));
}

// Quit runs inside the second tick and the count is still 2 when the loop returns, so the tick
// that asks for the quit is the last one.
TEST_F(MessageLoop, DeferredQuitEndsAfterTheNextTick)
{
    mFramework.SetDeferredQuit(true);
    mQuitAfterTicks = 2;
    mQuitCode = 5;
    EXPECT_EQ(mFramework.RunMessageLoop(), 5);
    EXPECT_EQ(mTicks, 2);
    EXPECT_EQ(plat::GetQueuedMessageCount(), 0u) << "no quit message in deferred mode";
}

TEST_F(MessageLoop, NoTicksBeforeTheFrameworkRuns)
{
    mFramework.SetFrameWorkRunning(false);
    // The loop polls the empty queue until another thread posts the quit.
    std::thread poster([] {
        // The delay lets the loop turn on an empty queue, where a running framework would have
        // ticked and left a trace entry.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        plat::PostQuitMessage(6);
    });
    EXPECT_EQ(mFramework.RunMessageLoop(), 6);
    poster.join();
    EXPECT_TRUE(mTrace.empty());
}

// The object is on the stack, so deleting it when the count reaches 0 would free memory that was
// never allocated.
TEST(FrameWorkW95, ReferenceCountingNeverDeletes)
{
    cKXFrameWorkW95 framework;
    EXPECT_EQ(framework.AddRef(), 1u);
    EXPECT_EQ(framework.Release(), 0u);
    EXPECT_EQ(framework.AddRef(), 1u) << "still usable after the count reached 0";
    framework.Release();
}

TEST(FrameWorkW95, InterfacesAndTheMainWindow)
{
    cKXFrameWorkW95 framework;
    cKXFrameWork* base = nullptr;
    ASSERT_TRUE(KXQuery(&framework, kKXIIDUnknown, &base));
    cKXFrameWork* asFramework = nullptr;
    ASSERT_TRUE(KXQuery(&framework, kKXIIDFrameWork, &asFramework));
    cKXFrameWorkWin32* win32 = nullptr;
    ASSERT_TRUE(KXQuery(&framework, kKXIIDFrameWorkW95, &win32));
    EXPECT_EQ(win32->GetFrameWork(), base);
    EXPECT_EQ(asFramework, base);
    EXPECT_EQ(win32->GetMainWindow(), 0u);
    EXPECT_EQ(win32->SetMainWindow(42), 42u);
    EXPECT_EQ(win32->GetMainWindow(), 42u);
    EXPECT_EQ(win32->GetInstance(), KXGetInstance());
    EXPECT_NE(KXGetInstance(), 0u);
    // A value that is neither null nor a real object shows that a refused query leaves the output
    // pointer untouched.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_FALSE(framework.QueryInterface(KXIID{0x1234}, &out));
    EXPECT_EQ(out, reinterpret_cast<void*>(1));
    EXPECT_EQ(framework.ReservedGet1(), nullptr);
    EXPECT_EQ(framework.ReservedGet3(), nullptr);
    EXPECT_EQ(framework.GetCOMLibrary(), framework.GetCOMLibrary());
}

TEST(FrameWorkW95, ShowExceptionAsksWithTheFrameworkStopped)
{
    cKXFrameWorkW95 framework;
    framework.SetFrameWorkRunning(true);
    std::vector<plat::MessageBoxRequest> shown;
    // Starts as true so that the check below fails if the script is not called. Each box
    // overwrites it, so the final value belongs to the second one.
    bool runningWhileShown = true;
    plat::MessageBoxScript previous = plat::SetMessageBoxScript([&](const plat::MessageBoxRequest& r) {
        shown.push_back(r);
        runningWhileShown = framework.IsFrameWorkRunning();
        return plat::kIdOk;
    });
    framework.ShowException(nullptr);
    framework.ShowException("Disk full");
    // The script captures locals by reference. It is replaced before the first ASSERT, which could
    // leave the test early with those locals gone.
    plat::SetMessageBoxScript(previous);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "??? Unknown exception ???");
    EXPECT_EQ(shown[1].text, "Disk full");
    EXPECT_EQ(shown[0].caption, "Exception encountered");
    EXPECT_EQ(shown[0].style, 0x30u);
    EXPECT_FALSE(runningWhileShown);
    EXPECT_TRUE(framework.IsFrameWorkRunning());
}

TEST(FrameWorkW95, DestroyedWithItsSystemsInPlace)
{
    // As start-up leaves it: the COM library member is one of the systems.
    cKXFrameWork* framework = KXCreateFrameWork();
    ASSERT_NE(framework, nullptr);
    EXPECT_TRUE(framework->AddSystem(framework->GetCOMLibrary()));
    cTestSystem* other = new cTestSystem("other", 1, 0);
    framework->AddSystem(other);
    // Taken after both systems are in place. Only the object made above may leave the count,
    // although the framework also has its own COM library in the list when it is destroyed.
    const int live = cTestSystem::sLive;
    KXDestroyFrameWorkObject(framework);
    EXPECT_EQ(cTestSystem::sLive, live - 1);
}

TEST(FrameWorkW95DeathTest, AbortiveQuitTellsHooksAndEndsAtOnce)
{
    // The statement runs in a child process, so the exit ends that child and not the test program.
    // The exit code and the text on stderr are both matched; the parentheses are escaped because
    // the text is a regular expression.
    EXPECT_EXIT(
        {
            cKXFrameWorkW95 framework;
            cTestHook hook;
            framework.AddHook(&hook);
            framework.AbortiveQuit(9);
        },
        testing::ExitedWithCode(9), "AbortiveQuit\\(\\): Calling _exit\\(\\)");
}

}  // namespace
