#include "foundation/com/com_library.h"

#include <gtest/gtest.h>

#include <ctime>

#include "foundation/files/byte_streams.h"
#include "foundation/com/com_director.h"
#include "foundation/text/date.h"
#include "foundation/com/framework_w95.h"
#include "tests/foundation/plugins/plugin_thing.h"
#include "tests/support/framework_fixture.h"
#include "tests/support/scoped_env.h"
#include "tests/support/table_slots.h"

using namespace travonel_test;

namespace {

class cDirectorWithID : public cKXCOMDirector {
public:
    uint32_t GetDirectorID() override { return 0x7E570002; }
};

cWQString Plugin(const char* name)
{
    return cWQString(std::string(TRAVONEL_PLUGIN_DIR) + "/" + name + ".dll");
}

// A running framework around each test, whose application adds the
// libraries the test names.
class COMLibrary : public testing::Test {
protected:
    int Make(KXCLSID clsid)
    {
        void* out = nullptr;
        if (!KXGetCOMLibrary()->GetClassObject(clsid, kIIDPluginThing, &out))
            return 0;
        cPluginThing* thing = static_cast<cPluginThing*>(out);
        const int maker = thing->Maker();
        thing->Release();
        return maker;
    }

    // Runs the program with the libraries added in order; body runs in Run.
    void RunWith(std::vector<const char*> libraries, std::function<void()> body)
    {
        cFrameworkTest test([&](cTestApp& app) {
            app.mRun = [&] {
                for (const char* name : libraries)
                    mAdded.push_back(KXGetCOMLibrary()->AddLibrary(Plugin(name)));
                body();
                return true;
            };
        });
        EXPECT_EQ(test.Run(""), 0);
    }

    std::vector<bool> mAdded;
};

TEST_F(COMLibrary, FrameworkObjectByClassId)
{
    RunWith({}, [] {
        void* out = nullptr;
        ASSERT_TRUE(KXGetCOMLibrary()->GetClassObject(kKXCLSIDFrameWorkObject, kKXIIDFrameWork, &out));
        EXPECT_EQ(out, static_cast<cKXFrameWork*>(KXGetFrameWork()));
        KXGetFrameWork()->Release();
        void* none = reinterpret_cast<void*>(3);
        EXPECT_FALSE(KXGetCOMLibrary()->GetClassObject(KXCLSID{0xDEAD}, kIIDPluginThing, &none));
        EXPECT_EQ(none, reinterpret_cast<void*>(3));
    });
}

TEST_F(COMLibrary, LibraryTableFollowsTheLibraryOrder)
{
    RunWith({}, [] {
        cKXCOMLibrary* library = KXGetCOMLibrary();
        void* face = Face(library, kKXIIDCOMLibrary);
        ASSERT_NE(face, nullptr);
        cKXSystemInterface* system = nullptr;
        ASSERT_TRUE(KXQuery(library, kKXIIDSystem, &system));
        EXPECT_NE(static_cast<void*>(system), face) << "the system part has a table of its own";

        void* out = nullptr;
        EXPECT_TRUE(CallSlot<bool>(face, 4, kKXCLSIDFrameWorkObject, kKXIIDFrameWork, &out)) << "4 GetClassObject";
        EXPECT_EQ(out, static_cast<cKXFrameWork*>(KXGetFrameWork()));
        KXGetFrameWork()->Release();
        EXPECT_EQ(CallSlot<cKXFrameWork*>(face, 5), KXGetFrameWork()) << "5 GetFrameWork";
        const cWQString missing("C:\\nowhere\\absent.dll");
        EXPECT_FALSE(CallSlot<bool>(face, 6, &missing)) << "6 AddLibrary";
        EXPECT_TRUE(CallSlot<bool>(face, 6, &missing)) << "a name added before answers true";
        CallSlot<void>(face, 7);  // 7 UnloadIdleLibraries: nothing loaded, nothing to see
        uint32_t id = 0;
        EXPECT_TRUE(CallSlot<bool>(face, 8, &id)) << "8 MakeUniqueID";
        EXPECT_NE(id, 0u);
        EXPECT_TRUE(CallSlot<bool>(face, 9)) << "9 RegisterApp: registered at start-up already";
        CallSlot<void>(face, 11, false);
        EXPECT_FALSE(system->IsRunning()) << "11 SetRunning sets the system part's flag";
        CallSlot<void>(face, 11, true);
        EXPECT_TRUE(system->IsRunning());
        // The library is never deleted by Release, through either table.
        const uint32_t count = library->GetRefCount();
        EXPECT_EQ(CallSlot<uint32_t>(face, 3), count - 1);
        system->Release();
        EXPECT_EQ(library->GetRefCount(), count - 2);
    });
}

TEST_F(COMLibrary, HighestVersionWinsWhicheverLibraryCameFirst)
{
    RunWith({"plugin_two", "plugin_one"}, [&] { EXPECT_EQ(Make(kPluginClass), 20); });
    RunWith({"plugin_one", "plugin_two"}, [&] { EXPECT_EQ(Make(kPluginClass), 20); });
}

TEST_F(COMLibrary, EqualVersionsKeepTheFirstLibrary)
{
    RunWith({"plugin_three", "plugin_two"}, [&] { EXPECT_EQ(Make(kPluginClass), 30); });
    RunWith({"plugin_two", "plugin_three"}, [&] { EXPECT_EQ(Make(kPluginClass), 20); });
}

TEST_F(COMLibrary, ALibraryMakesTheLowestVersionOfItsClass)
{
    RunWith({"plugin_one"}, [&] { EXPECT_EQ(Make(kPluginTwoVersions), 11); });
}

TEST_F(COMLibrary, AddingTwiceAndBadLibraries)
{
    RunWith({"plugin_one", "plugin_one", "missing", "missing", "plugin_not_ours", "plugin_no_director"}, [&] {
        EXPECT_EQ(Make(kPluginClass), 10);
    });
    EXPECT_EQ(mAdded, (std::vector<bool>{true, true, false, true, false, false}));
}

TEST_F(COMLibrary, LibraryNamesAreWindowsPathText)
{
    // The game folder comes as Windows text: drive, backslashes, any case.
    std::string path = std::string("C:") + TRAVONEL_PLUGIN_DIR + "/PLUGIN_ONE.DLL";
    for (char& c : path) {
        if (c == '/')
            c = '\\';
    }
    cFrameworkTest test([&](cTestApp& app) {
        app.mRun = [&] {
            EXPECT_TRUE(KXGetCOMLibrary()->AddLibrary(cWQString(path)));
            EXPECT_EQ(Make(kPluginClass), 10);
            return true;
        };
    });
    EXPECT_EQ(test.Run(""), 0);
}

// Keeps the text written to it.
class cTextRecorder : public cWQTextOutStream {
public:
    void PutCString(const char* text) override { mText += text; }
    std::string mText;
};

// The text of a failed load is a trace for debugging: never on the
// framework's stream (which the debug console shows), on the debugger
// output only when traces are asked for.
TEST_F(COMLibrary, AFailedLoadIsATraceOnlyWhenTracesAreAskedFor)
{
    const std::string trace = "Failed to load the requested dll 'C:\\nowhere\\missing.dll'\n";
    const struct {
        const char* setting;
        bool shown;
    } cases[] = {{"0", false}, {"1", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        cScopedEnv env;
        env.Set("TRAVONEL_DEBUG_OUTPUT", c.setting);
        cTextRecorder* recorder = new cTextRecorder();
        recorder->AddRef();
        std::string debugger;
        cFrameworkTest test([&](cTestApp& app) {
            app.mRun = [&] {
                EXPECT_TRUE(KXGetFrameWork()->SetStream(1, recorder));
                testing::internal::CaptureStderr();
                EXPECT_FALSE(KXGetCOMLibrary()->AddLibrary(cWQString("C:\\nowhere\\missing.dll")));
                debugger = testing::internal::GetCapturedStderr();
                return true;
            };
        });
        EXPECT_EQ(test.Run(""), 0);
        EXPECT_EQ(recorder->mText, "");
        EXPECT_EQ(debugger, c.shown ? trace : "");
        recorder->Release();
    }
}

TEST_F(COMLibrary, ModuleLockFollowsTheLibrarysObjects)
{
    RunWith({"plugin_one"}, [&] {
        void* out = nullptr;
        ASSERT_TRUE(KXGetCOMLibrary()->GetClassObject(kPluginClass, kIIDPluginThing, &out));
        cPluginThing* thing = static_cast<cPluginThing*>(out);
        // The library's director is busy while its object lives.
        KXGetCOMLibrary()->UnloadIdleLibraries();
        EXPECT_EQ(thing->Maker(), 10) << "a busy library stays loaded";
        thing->Release();
        KXGetCOMLibrary()->UnloadIdleLibraries();
        // Unloaded now; the class loads its library again on demand.
        EXPECT_EQ(Make(kPluginClass), 10);
    });
}

TEST_F(COMLibrary, UnloadingTakesTheLibrarysDirectorsOutOfTheProgramsTree)
{
    size_t childrenBefore = 0;
    RunWith({"plugin_one"}, [&] {
        childrenBefore = GetAppCOMDirector()->Children().size();
        void* out = nullptr;
        ASSERT_TRUE(KXGetCOMLibrary()->GetClassObject(kPluginClass, kIIDPluginThing, &out));
        static_cast<cPluginThing*>(out)->Release();
        // Something put the library's director into the program's tree. (The
        // extra load keeps the library mapped for the rest of the process.)
        auto entry = reinterpret_cast<KXDllGetKXCOMDirectorFunction>(
            plat::GetProcAddress(plat::LoadLibrary(Plugin("plugin_one").CStr()), "KXDllGetKXCOMDirector"));
        ASSERT_NE(entry, nullptr);
        GetAppCOMDirector()->AddDirector(entry());
        EXPECT_EQ(GetAppCOMDirector()->Children().size(), childrenBefore + 1);
    });
    // Shut-down unregistered the application and unloaded the library.
    EXPECT_EQ(GetAppCOMDirector()->Children().size(), childrenBefore);
}

TEST_F(COMLibrary, TheProgramsDirectorsForgetTheLibraryWithTheFramework)
{
    cDirectorWithID child;
    RunWith({}, [&] {
        GetAppCOMDirector()->AddDirector(&child);
        EXPECT_EQ(child.GetCOMLibrary(), KXGetCOMLibrary());
        EXPECT_EQ(child.GetFrameWork(), KXGetFrameWork());
    });
    EXPECT_EQ(KXGetCOMLibrary(), nullptr);
    EXPECT_EQ(GetAppCOMDirector()->GetFrameWork(), nullptr);
    EXPECT_EQ(child.GetCOMLibrary(), nullptr);
    EXPECT_EQ(child.GetFrameWork(), nullptr);
    GetAppCOMDirector()->RemoveDirectorTree(&child);
}

TEST(COMLibraryIds, TimeBasedUniqueIds)
{
    const uint32_t day = cWQDate::DayNumber(2, 2, 1997);
    EXPECT_EQ(KXMakeUniqueIDAt(day, 7, 5, 0, 0) & 0x1FFFFFFF, 0u);
    EXPECT_EQ(KXMakeUniqueIDAt(day + 1, 7, 5, 0, 0) & 0x1FFFFFFF, 86400u);
    EXPECT_EQ(KXMakeUniqueIDAt(day, 7, 6, 1, 5), (61u | (5u << 29)));

    cKXCOMLibrary library;
    EXPECT_TRUE(library.MakeUniqueID(nullptr));
    uint32_t last = 0;
    for (int i = 0; i < 20; ++i) {
        uint32_t id = 0;
        EXPECT_TRUE(library.MakeUniqueID(&id));
        EXPECT_NE(id, last) << "an id never repeats the one before";
        last = id;
    }
}

// A zone with daylight saving for one scope: US Eastern time, five hours
// west of UTC, an hour less in summer.
class cEasternTime {
public:
    cEasternTime()
    {
        mEnv.Set("TZ", "EST5EDT");
        tzset();
    }
    ~cEasternTime()
    {
        mEnv.Restore();
        tzset();
    }

private:
    travonel_test::cScopedEnv mEnv;
};

TEST(COMLibraryIds, LocalTimesAroundTheDaylightSavingChanges)
{
    cEasternTime zone;
    ASSERT_EQ(::timezone, 5 * 3600);
    ASSERT_NE(::daylight, 0);
    // In 1997 daylight saving ran from Sunday 6 April 02:00 standard time to
    // Sunday 26 October 02:00 daylight time.
    const struct {
        uint32_t month, day, hour, minute;
        int32_t hoursWest;  // 5 standard, 4 daylight, 0: the hour does not exist
    } cases[] = {
        {2, 2, 7, 5, 5},    {7, 1, 12, 0, 4},                         // winter, summer
        {4, 6, 1, 59, 5},   {4, 6, 2, 0, 0}, {4, 6, 2, 30, 0},       // the skipped hour
        {4, 6, 3, 0, 4},    {4, 6, 7, 5, 4},
        {10, 26, 0, 30, 4}, {10, 26, 1, 30, 5}, {10, 26, 2, 30, 5},  // the repeated hour as standard time
        {10, 25, 23, 0, 4}, {12, 31, 23, 59, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.month << "/" << c.day << " " << c.hour << ":" << c.minute);
        const uint32_t day = cWQDate::DayNumber(c.month, c.day, 1997);
        const uint32_t wall = (day - 2415386u) * 86400u + c.hour * 3600u + c.minute * 60u;
        const uint32_t expected = c.hoursWest == 0 ? 0 : wall + static_cast<uint32_t>(c.hoursWest) * 3600u;
        EXPECT_EQ(KXLocalTimeValue(day, c.hour, c.minute, 0), expected);
    }

    // Ids count real seconds since 07:05 local time of 2 February 1997, so
    // across a change of the clocks they count one hour less or more.
    const uint32_t start = cWQDate::DayNumber(2, 2, 1997);
    const uint32_t spring = cWQDate::DayNumber(4, 6, 1997);
    const uint32_t autumn = cWQDate::DayNumber(10, 26, 1997);
    const uint32_t summer = cWQDate::DayNumber(7, 1, 1997);
    EXPECT_EQ(KXMakeUniqueIDAt(start, 8, 5, 0, 0), 3600u);
    EXPECT_EQ(KXMakeUniqueIDAt(summer, 7, 5, 0, 0), (summer - start) * 86400u);
    EXPECT_EQ(KXMakeUniqueIDAt(spring, 12, 0, 0, 0), (spring - start) * 86400u + 4 * 3600u + 55 * 60u);
    // 01:00 standard time is 5 h 5 min of real time before 07:05 daylight time.
    EXPECT_EQ(KXMakeUniqueIDAt(spring, 1, 0, 0, 0), (spring - start) * 86400u - (5 * 3600u + 5 * 60u));
    // 01:30 on the autumn day is taken as standard time, like 07:05 that day.
    EXPECT_EQ(KXMakeUniqueIDAt(autumn, 1, 30, 0, 0), (autumn - start) * 86400u - (5 * 3600u + 35 * 60u));
    EXPECT_EQ(KXMakeUniqueIDAt(autumn, 0, 30, 0, 3), ((autumn - start) * 86400u - (7 * 3600u + 35 * 60u)) | (3u << 29));
}

}  // namespace
