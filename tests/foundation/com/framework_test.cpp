/*
 * Runs a framework through start-up, ticking and shut-down with test systems, hooks and an
 * application that write their calls to one shared log, then compares the order. Code given to
 * cFrameworkTest prepares the application: mAddSystems runs before the start, mRun between start
 * and stop, and Run returns the exit code. Systems start by priority in three bands, A above
 * -2000000, B from there down to -2999999 and C from -3000000 down, and stop in the reverse order.
 * Some tests build cKXFrameWorkW95 directly to look at its lists, streams and enumeration.
 */
#include "foundation/com/framework.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/files/byte_streams.h"
#include "foundation/com/framework_w95.h"
#include "foundation/com/service_accessors.h"
#include "foundation/runtime/timers.h"
#include "foundation/files/url_registry.h"
#include "tests/support/framework_fixture.h"

using namespace travonel_test;
using Events = std::vector<std::string>;

namespace {

// The events of one kind ("init ", "shutdown ", ...) in order, without the prefix.
Events Filter(const std::string& prefix)
{
    Events out;
    for (const std::string& e : EventLog()) {
        // rfind with position 0 can match at the start alone, so this is a prefix test. An event
        // equal to the whole prefix adds an empty string, which is how "app Run" is counted with
        // size().
        if (e.rfind(prefix, 0) == 0)
            out.push_back(e.substr(prefix.size()));
    }
    return out;
}

// An application whose Run returns at once: start-up and shut-down only.
std::function<void(cTestApp&)> WithSystems(std::vector<std::pair<std::string, int32_t>> systems)
{
    // The list is captured by value because the returned function is called after the parameter is
    // gone.
    return [systems](cTestApp& app) {
        app.mRun = [] { return true; };
        app.mAddSystems = [systems](cTestApp& a) {
            uint32_t id = 1000;  // clear of the application's own id, 0x66
            for (const auto& [name, priority] : systems)
                a.AddSystem(new cTestSystem(name, id++, priority));
        };
    };
}

TEST(FrameWorkBands, StartHighestFirstStopLowestFirst)
{
    cFrameworkTest test(WithSystems({{"p10000000", 10000000},
                                     {"p0", 0},
                                     {"p-1999999", -1999999},
                                     {"p-2000000", -2000000},
                                     {"p-2999999", -2999999},
                                     {"p-3000000", -3000000}}));
    EXPECT_EQ(test.Run(""), 0);
    // The application (-2000000, added by band A's start) was added after the
    // system of equal priority, so it starts first and stops last.
    EXPECT_EQ(Filter("init "), (Events{"p10000000", "p0", "p-1999999", "app", "p-2000000", "p-2999999",
                                       "p-3000000"}));
    EXPECT_EQ(Filter("shutdown "), (Events{"p-3000000", "p-2999999", "p-2000000", "app", "p-1999999", "p0",
                                           "p10000000"}));
    EXPECT_EQ(cTestSystem::sLive, 0) << "the framework's last release deletes its systems";
    EXPECT_TRUE(cTestApp::sDeleted) << "the release callback deletes the application";
}

// A system that notes whether the framework was already marked running
// when its Init came: only band C starts after that.
class cRunningProbe : public cTestSystem {
public:
    using cTestSystem::cTestSystem;
    bool Init() override
    {
        mSawRunning = KXGetFrameWork()->IsFrameWorkRunning();
        return cTestSystem::Init();
    }
    bool mSawRunning = false;
};

TEST(FrameWorkBands, PrioritiesOnTheBandBoundariesStartInTheirOwnBands)
{
    // Declared before the fixture, so it is destroyed later and outlives the framework that refers
    // to it.
    cTestHook hook;
    std::vector<cRunningProbe*> probes;
    bool ran = false;
    cFrameworkTest test([&](cTestApp& app) {
        app.mRun = [&] {
            ran = true;
            // Still alive: the framework holds them until shut-down.
            const bool sawRunning[] = {false, false, false, true};
            for (size_t i = 0; i < probes.size(); ++i)
                EXPECT_EQ(probes[i]->mSawRunning, sawRunning[i]) << probes[i]->mName;
            return true;
        };
        app.mAddSystems = [&](cTestApp& a) {
            const std::pair<const char*, int32_t> systems[] = {
                {"A lowest", -1999999}, {"B highest", -2000000}, {"B lowest", -2999999}, {"C highest", -3000000}};
            uint32_t id = 1000;
            for (const auto& [name, priority] : systems) {
                probes.push_back(new cRunningProbe(name, id++, priority));
                a.AddSystem(probes.back());
            }
            // The framework already exists while systems are being added, and no hook event has
            // been sent yet, so the hook hears the whole start.
            KXGetFrameWork()->AddHook(&hook);
        };
    });
    EXPECT_EQ(test.Run(""), 0);
    // The checks on the probes sit inside mRun and would be skipped silently if it were never
    // called.
    EXPECT_TRUE(ran);
    // Band A ends before the hooks hear that the core started.
    const Events& log = EventLog();
    // Gives an event's position in the log, which lets system and hook events be compared with
    // each other.
    const auto at = [&](const char* event) { return std::find(log.begin(), log.end(), event) - log.begin(); };
    EXPECT_LT(at("init A lowest"), at("hook OnCoreStarted"));
    EXPECT_GT(at("init B highest"), at("hook OnCoreStarted"));
    EXPECT_LT(at("shutdown B highest"), at("hook OnCoreStopping"));
    EXPECT_GT(at("shutdown A lowest"), at("hook OnCoreStopping"));
}

TEST(FrameWorkBands, EqualPrioritiesStartLastAddedFirst)
{
    cFrameworkTest test(WithSystems({{"A", 5}, {"B", 5}}));
    EXPECT_EQ(test.Run(""), 0);
    // A new system goes ahead of those with the same priority, and stopping is the exact reverse.
    // The application's -2000000 places it behind both.
    EXPECT_EQ(Filter("init "), (Events{"B", "A", "app"}));
    EXPECT_EQ(Filter("shutdown "), (Events{"app", "A", "B"}));
}

TEST(FrameWorkBands, DuplicateServiceIdIsRefusedAndNeverStarted)
{
    bool secondAdded = true;
    cFrameworkTest test([&](cTestApp& app) {
        app.mRun = [] { return true; };
        app.mAddSystems = [&](cTestApp& a) {
            a.AddSystem(new cTestSystem("first", 7, 0));
            cTestSystem* second = new cTestSystem("second", 7, 0);
            // Holds the second system across the refusal. The framework keeps no reference to it,
            // so the Release below is the last one and deletes it.
            second->AddRef();
            secondAdded = a.AddSystem(second);
            second->Release();
        };
    });
    EXPECT_EQ(test.Run(""), 0);
    EXPECT_FALSE(secondAdded);
    EXPECT_EQ(Filter("init "), (Events{"first", "app"}));
    EXPECT_EQ(Filter("shutdown "), (Events{"app", "first"}));
}

TEST(FrameWorkBands, FailedInitIsStillShutDownAndNotMarkedRunning)
{
    cTestSystem* failing = nullptr;
    // Starts as true so that a run which never reaches mRun fails the test.
    bool runningAfterStart = true;
    cFrameworkTest test([&](cTestApp& app) {
        app.mAddSystems = [&](cTestApp& a) {
            failing = new cTestSystem("failing", 9, 0);
            // A failed Init does not stop the start: the application still runs, and the exit code
            // stays 0.
            failing->mInitResult = false;
            a.AddSystem(failing);
        };
        app.mRun = [&] {
            // Read here because the system is deleted by the time Run returns.
            runningAfterStart = failing->IsRunning();
            return true;
        };
    });
    EXPECT_EQ(test.Run(""), 0);
    EXPECT_FALSE(runningAfterStart);
    EXPECT_EQ(Filter("shutdown "), (Events{"app", "failing"}));
}

TEST(FrameWorkStartup, SequenceOfCallsAndHooks)
{
    cTestHook hook;
    cFrameworkTest test([&](cTestApp& app) {
        app.mRun = [] { return true; };
        app.mAddSystems = [&](cTestApp& a) {
            a.AddSystem(new cTestSystem("A", 1, 100));
            a.AddSystem(new cTestSystem("C", 2, -3000000));
            KXGetFrameWork()->AddHook(&hook);
            EXPECT_FALSE(KXGetFrameWork()->AddHook(&hook)) << "a hook is kept once";
        };
    });
    EXPECT_EQ(test.Run(""), 0);
    // The stop mirrors the start. A, in band A, begins before OnCoreStarted and ends after
    // OnCoreStopping, with the application and C between those two hooks. Although the hook was
    // offered twice, its events appear once.
    const Events expected{"app AddSystems", "app AddCOMDirectors", "app AddLibraries", "app PreFrameWorkStart",
                          "hook OnStartBegin", "init A", "hook OnCoreStarted", "init app", "init C",
                          "app PostFrameWorkStart", "hook OnStartDone", "app Run", "hook OnShutdownBegin",
                          "app PreFrameWorkShutdown", "shutdown C", "shutdown app", "hook OnCoreStopping",
                          "shutdown A", "hook OnShutdownDone"};
    EXPECT_EQ(EventLog(), expected);
    EXPECT_EQ(hook.mRefCount, 0u) << "the framework dropped its reference to the hook";
    EXPECT_EQ(KXGetFrameWork(), nullptr);
}

TEST(FrameWorkStartup, PreFrameWorkStartFalseEndsWithMinusOne)
{
    cFrameworkTest test([](cTestApp& app) {
        app.mPreStartResult = false;
        app.mAddSystems = [](cTestApp& a) { a.AddSystem(new cTestSystem("A", 1, 100)); };
    });
    EXPECT_EQ(test.Run(""), -1);
    // The refusal comes before any system has started.
    EXPECT_TRUE(Filter("init ").empty());
    EXPECT_TRUE(Filter("app Run").empty());
    EXPECT_NE(KXGetFrameWork(), nullptr) << "a failed start-up leaves the framework in place";
}

TEST(FrameWorkStartup, NullFactoryFailsCleanly)
{
    cFrameworkTest test(nullptr);
    // Set after the fixture is built, so that this is the factory Run finds. The cast gives the
    // lambda the return type cKXApp*; a bare nullptr would make it a different function type,
    // which does not convert.
    gKXAppFactory = [] { return static_cast<cKXApp*>(nullptr); };
    EXPECT_EQ(test.Run(""), -1);
}

TEST(FrameWorkStartup, ShutdownFailureThrowsAfterItsBand)
{
    cFrameworkTest test([](cTestApp& app) {
        app.mRun = [] { return true; };
        app.mAddSystems = [](cTestApp& a) {
            cTestSystem* bad = new cTestSystem("bad", 1, -3000000);
            bad->mShutdownResult = false;
            a.AddSystem(bad);
            // At -3100000 it shares band C with "bad" but stops before it. "bandA" and the
            // application belong to later bands, which the exception keeps from being stopped.
            a.AddSystem(new cTestSystem("other", 2, -3100000));
            a.AddSystem(new cTestSystem("bandA", 3, 0));
        };
    });
    try {
        test.Run("");
        // Reached when Run returns normally. FAIL also leaves the test, so the log is not compared
        // in that case.
        FAIL() << "no exception";
    } catch (const cFrameworkException& e) {
        EXPECT_STREQ(e.what(), "Framework exception.");
    }
    // The failing band was visited whole; the later bands were not stopped.
    EXPECT_EQ(Filter("shutdown "), (Events{"other", "bad"}));
}

struct InstallCase {
    const char* commandLine;
    bool installs;
};

class FrameWorkInstall : public testing::TestWithParam<InstallCase> {};

TEST_P(FrameWorkInstall, OnlyTheExactArgumentInstalls)
{
    cTestHook hook;
    cFrameworkTest test([&](cTestApp& app) {
        app.mRun = [] { return true; };
        app.mAddSystems = [&](cTestApp& a) {
            a.AddSystem(new cTestSystem("high", 1, 100));
            a.AddSystem(new cTestSystem("low", 2, -3000000));
            KXGetFrameWork()->AddHook(&hook);
        };
    });
    EXPECT_EQ(test.Run(GetParam().commandLine), 0);
    if (GetParam().installs) {
        // Installing goes from the lowest priority to the highest, the opposite of starting.
        EXPECT_EQ(Filter("install "), (Events{"low", "high"}));
        EXPECT_EQ(Filter("hook OnInstallDone").size(), 1u);
        // Installing ends without Shutdown calls, yet the framework, its systems and the
        // application are all released.
        EXPECT_TRUE(Filter("shutdown ").empty());
        EXPECT_TRUE(Filter("app Run").empty());
        EXPECT_EQ(Filter("init "), (Events{"high", "low"})) << "the application is not a system when installing";
        EXPECT_EQ(KXGetFrameWork(), nullptr);
        EXPECT_TRUE(cTestApp::sDeleted);
    } else {
        EXPECT_TRUE(Filter("install ").empty());
        EXPECT_EQ(Filter("app Run").size(), 1u);
    }
    EXPECT_EQ(cTestSystem::sLive, 0);
}

// The argument may stand anywhere among others, as in "a -Install b", but its case must match
// exactly.
INSTANTIATE_TEST_SUITE_P(Arguments, FrameWorkInstall,
                         testing::Values(InstallCase{"-Install", true}, InstallCase{"a -Install b", true},
                                         InstallCase{"-install", false}, InstallCase{"-INSTALL", false},
                                         InstallCase{"", false}));

// A registry that says whether it still exists.
class cMarkedRegistry : public cKXURLRegistry {
public:
    cMarkedRegistry() { sAlive = true; }
    ~cMarkedRegistry() override { sAlive = false; }
    // Static, so it can still be read after the registry is deleted, when the object itself must
    // not be touched.
    static bool sAlive;
};
bool cMarkedRegistry::sAlive = false;

// A system that looks at the services on its way out.
class cLookingBack : public cTestSystem {
public:
    using cTestSystem::cTestSystem;
    ~cLookingBack() override
    {
        void* out = nullptr;
        // Asks for the id of "bottom". Even while "bottom" itself is being destroyed the lookup
        // must find nothing, so a system has to leave the framework's list before it is deleted.
        const bool bottomFound = KXGetFrameWork()->GetSystemService(KXSID{1001}, kKXIIDSystem, &out);
        // A successful lookup adds a reference, which is given back at once.
        if (bottomFound)
            static_cast<cKXSystemInterface*>(out)->Release();
        // The accessor may hand out a pointer it has kept, so the flag tells whether that pointer
        // still leads to a living registry.
        const bool registry = KXGetURLRegistry() != nullptr && cMarkedRegistry::sAlive;
        Log("gone " + mName + (registry ? " registry" : "") + (bottomFound ? " bottom" : ""));
    }
};

TEST(FrameWorkShutdown, SystemsGoLowestPriorityFirstAndNeverFindOneGone)
{
    cFrameworkTest test([](cTestApp& app) {
        app.mAddSystems = [](cTestApp& a) {
            a.AddSystem(new cMarkedRegistry());
            a.AddSystem(new cLookingBack("middle", 1002, 0));
            a.AddSystem(new cLookingBack("bottom", 1001, -3000000));
            a.AddSystem(new cLookingBack("middle2", 1003, 0));
        };
        app.mRun = [] {
            EXPECT_NE(KXGetURLRegistry(), nullptr);  // kept by the accessor from now on
            return true;
        };
    });
    EXPECT_EQ(test.Run(""), 0);
    // Equal priorities go in the order they stopped: the one added first first.
    EXPECT_EQ(Filter("gone "), (Events{"bottom registry", "middle registry", "middle2 registry"}));
    EXPECT_FALSE(cMarkedRegistry::sAlive);
}

// A system with a running timer of its own, as a window has.
class cTimed : public cTestSystem {
public:
    cTimed() : cTestSystem("timed", 1004, 0) {}
    // Deletion comes after the shut-down calls, so "stopped" means that the timer thread ended
    // before the first system could be destroyed under it.
    ~cTimed() override { Log(std::string("timer thread ") + (KXTimerThread::IsStarted() ? "running" : "stopped")); }
    bool Init() override
    {
        // The callback does nothing, as the running thread is all that counts. This Init does not
        // call the base version.
        mTimer.SetCallback([](uintptr_t) {}, 0);
        return mTimer.StartPeriodic(1000, nullptr);
    }
    cKXTimer mTimer;
};

TEST(FrameWorkShutdown, NoTimerCallbackRunsWhileTheSystemsGo)
{
    cFrameworkTest test([](cTestApp& app) {
        app.mAddSystems = [](cTestApp& a) { a.AddSystem(new cTimed()); };
        app.mRun = [] {
            EXPECT_TRUE(KXTimerThread::IsStarted());
            return true;
        };
    });
    EXPECT_EQ(test.Run(""), 0);
    EXPECT_EQ(Filter("timer thread "), (Events{"stopped"}));
}

TEST(FrameWorkTicks, CountsSlowTicksAndQuitEndsTheLoop)
{
    std::vector<uint32_t> ticks;
    std::vector<uint32_t> slowTicks;
    cFrameworkTest test([&](cTestApp& app) {
        app.mAddSystems = [&](cTestApp& a) {
            cTestSystem* s = new cTestSystem("ticker", 1, 0);
            s->mOnTick = [&](uint32_t n) {
                ticks.push_back(n);
                // Ticks are numbered from 0, so the ninth call is tick 8. Quit's argument becomes
                // the result of Run.
                if (ticks.size() == 9)
                    KXGetFrameWork()->Quit(7);
            };
            // Packs two numbers into one: 401 is slow tick 1 during tick 4, and 802 is slow tick 2
            // during tick 8.
            s->mOnSlowTick = [&](uint32_t n) { slowTicks.push_back(KXGetTickCount() * 100 + n); };
            a.AddSystem(s);
            KXGetFrameWork()->AddTickSystem(s);
            EXPECT_FALSE(KXGetFrameWork()->AddTickSystem(s));
            KXGetFrameWork()->AddSlowTickSystem(s);
        };
    });
    EXPECT_EQ(test.Run(""), 7);
    EXPECT_EQ(ticks, (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    // Slow ticks with ticks 4 and 8, counting 1 and 2.
    EXPECT_EQ(slowTicks, (std::vector<uint32_t>{401, 802}));
}

TEST(FrameWorkTicks, DividerNeverBelowOne)
{
    cKXFrameWorkW95 framework;
    // Zero and negative values are raised to 1, while 4 is taken as given.
    for (int32_t n : {0, -5}) {
        framework.SetSlowTickDivider(n);
        EXPECT_EQ(framework.GetSlowTickDivider(), 1) << n;
    }
    framework.SetSlowTickDivider(4);
    EXPECT_EQ(framework.GetSlowTickDivider(), 4);
}

TEST(FrameWorkLists, RemoveAndReAdd)
{
    cKXFrameWorkW95 framework;
    cTestSystem* s = new cTestSystem("s", 1, 0);
    // The test's own count. Being on the tick list adds a second, and removal takes that one back
    // without deleting the system.
    s->AddRef();
    EXPECT_FALSE(framework.RemoveTickSystem(s));
    EXPECT_TRUE(framework.AddTickSystem(s));
    EXPECT_EQ(s->GetRefCount(), 2u);
    EXPECT_TRUE(framework.RemoveTickSystem(s));
    EXPECT_EQ(s->GetRefCount(), 1u);
    EXPECT_FALSE(framework.AddSystem(nullptr));
    s->Release();
}

TEST(FrameWorkStreams, DefaultsReplacementAndBadIndexes)
{
    cKXFrameWorkW95 framework;
    cWQOutStream* first = framework.GetOutStream1();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(framework.GetOutStream1(), first) << "created once";
    // A null stream is accepted and empties the slot. The next request then creates a new default,
    // so the getter still gives a stream.
    EXPECT_TRUE(framework.SetStream(1, nullptr));
    EXPECT_NE(framework.GetOutStream1(), nullptr);
    // Valid indexes run from 0 to 2: two output streams and the input stream at 2.
    EXPECT_FALSE(framework.SetStream(3, nullptr));
    EXPECT_FALSE(framework.SetStream(-1, nullptr));

    void* out = nullptr;
    // The index is valid here, so the refusal is due to the null result pointer.
    EXPECT_FALSE(framework.QueryStream(0, kWQIIDOutStream, nullptr));
    EXPECT_FALSE(framework.QueryStream(3, kWQIIDOutStream, &out));
    ASSERT_TRUE(framework.QueryStream(2, kWQIIDInStream, &out));
    EXPECT_EQ(out, framework.GetInStream());
    // QueryStream added a reference for the caller, and this gives it back.
    framework.GetInStream()->Release();

    // An output stream offered as the input stream is refused and the slot stays empty.
    cWQOutStream* replacement = new cWQOutStream();
    // Keeps the stream alive while the input slot refuses it, so it can be offered to slot 0
    // afterwards.
    replacement->AddRef();
    EXPECT_FALSE(framework.SetStream(2, replacement));
    EXPECT_TRUE(framework.SetStream(0, replacement));
    EXPECT_EQ(framework.GetOutStream0(), replacement);
    replacement->Release();
}

TEST(FrameWorkServices, AccessorsFindAndCacheServices)
{
    cKXURLRegistryInterface* found = nullptr;
    cKXURLRegistryInterface* again = nullptr;
    // Starts as an impossible non-null address, so the null expected later must have come from the
    // accessor.
    cKXInterface* renderer = reinterpret_cast<cKXInterface*>(1);
    cFrameworkTest test([&](cTestApp& app) {
        app.mAddSystems = [](cTestApp& a) { a.AddSystem(new cKXURLRegistry()); };
        app.mRun = [&] {
            found = KXGetURLRegistry();
            again = KXGetURLRegistry();
            renderer = KXGetTextRenderer();
            void* out = nullptr;
            EXPECT_FALSE(KXGetFrameWork()->GetSystemService(KXSID{0x12345}, kKXIIDSystem, &out));
            EXPECT_EQ(out, nullptr);
            return true;
        };
    });
    EXPECT_EQ(test.Run(""), 0);
    EXPECT_NE(found, nullptr);
    EXPECT_EQ(again, found);
    EXPECT_EQ(renderer, nullptr);
}

class cRecordingEnum : public cKXSystemEnumCallback {
public:
    bool QueryInterface(KXIID, void**) override { return false; }
    // The callback lives on the stack, so counting is a matter of form: the fixed 1 never reaches
    // zero and nothing is deleted.
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    bool OnSystem(cKXInterface* system, uintptr_t a, uintptr_t b) override
    {
        cKXSystemInterface* s = nullptr;
        // The enumeration passes the plain base interface, so the priority has to be asked for
        // through a query, whose reference is released again.
        if (KXQuery(system, kKXIIDSystem, &s)) {
            priorities.push_back(s->GetPriority());
            s->Release();
        }
        EXPECT_EQ(a, 11u);
        EXPECT_EQ(b, 22u);
        // Returning true lets the enumeration go on to the next system.
        return true;
    }
    std::vector<int32_t> priorities;
};

TEST(FrameWorkServices, EnumSystemsVisitsHighestFirst)
{
    cKXFrameWorkW95 framework;
    for (int32_t p : {0, 50, -7})
        framework.AddSystem(new cTestSystem("s", static_cast<uint32_t>(p + 100), p));
    cRecordingEnum callback;
    EXPECT_TRUE(framework.EnumSystems(&callback, 11, 22));
    EXPECT_EQ(callback.priorities, (std::vector<int32_t>{50, 0, -7}));
    // Drops the systems while the framework object still exists, so the live count can be checked
    // before the test ends.
    framework.ReleaseAll();
    EXPECT_EQ(cTestSystem::sLive, 0);
}

TEST(AppBase, InterfacesAnswerEachOther)
{
    cTestApp app;
    cKXAppInterface* fromSystem = nullptr;
    // The application has several bases with an interface of their own, so the cast names the one
    // the query starts from.
    ASSERT_TRUE(KXQuery(static_cast<cKXSystem*>(&app), kKXIIDApp, &fromSystem));
    cKXAppInterface* fromApp = nullptr;
    ASSERT_TRUE(KXQuery(fromSystem, kKXIIDApp, &fromApp));
    EXPECT_EQ(fromSystem, fromApp);
    cKXSystemInterface* system = nullptr;
    ASSERT_TRUE(KXQuery(fromApp, kKXIIDSystem, &system));
    EXPECT_EQ(system, static_cast<cKXSystemInterface*>(&app));
    // GetObjectStart gives an untyped address, and the cast back is valid because the object
    // begins with its system interface.
    EXPECT_EQ(static_cast<cKXSystemInterface*>(fromApp->GetObjectStart()), system);
    EXPECT_STREQ(fromApp->GetAppName(), "TestApp.exe");
    EXPECT_EQ(app.GetServiceID(), KXSID{0x66});
    EXPECT_EQ(app.GetPriority(), -2000000);
    // Three queries, three references; releasing them all never deletes.
    EXPECT_EQ(app.GetRefCount(), 3u);
    fromSystem->Release();
    fromApp->Release();
    EXPECT_EQ(system->Release(), 0u);
    EXPECT_FALSE(cTestApp::sDeleted);
}

TEST(AppBase, WithoutReleaseCallbackTheApplicationStays)
{
    cFrameworkTest test([](cTestApp& app) { app.mRun = [] { return true; }; });
    // Cleared after the fixture is built and before Run, so the shut-down finds no callback to
    // delete the application.
    gKXAppReleaseCallback = nullptr;
    EXPECT_EQ(test.Run(""), 0);
    ASSERT_NE(cTestApp::sLast, nullptr);
    EXPECT_FALSE(cTestApp::sDeleted);
    // With no callback the framework leaves the application to its owner, here the test.
    delete cTestApp::sLast;
}

}  // namespace
