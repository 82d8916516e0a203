// The host's key watcher (platform/host/x_key_text.h): a keysym's text, and
// under a virtual X server the text of characters typed with xdotool type,
// which binds a spare keycode to each character only for the moment of its
// press. A window's owner that reads its key presses only once the typing
// is over (as the program does between its frames) finds those keycodes
// bound to nothing; the watcher has read each such press by the binding of
// its moment, and leaves the keyboard's own keys to the owner's reading.
// A key typed into another client's window never reaches the watcher.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/x_key_text.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_session.h"

#if defined(TRAVONEL_HAVE_X11) && defined(TRAVONEL_HAVE_XKBCOMMON)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#ifdef TRAVONEL_HAVE_XRECORD
#include <X11/extensions/XTest.h>
#endif
#endif

namespace {

using plat::host::KeysymText;

TEST(KeysymText, CharactersOfLatinUnicodeAndLegacyKeysyms)
{
#if !defined(TRAVONEL_HAVE_X11) || !defined(TRAVONEL_HAVE_XKBCOMMON)
    GTEST_SKIP() << "built without X or xkbcommon";
#else
    EXPECT_EQ(KeysymText(0x61), "a");
    EXPECT_EQ(KeysymText(0x3A), ":");
    EXPECT_EQ(KeysymText(0xE9), "\xC3\xA9");               // eacute
    EXPECT_EQ(KeysymText(0x1004EAC), "\xE4\xBA\xAC");      // U+4EAC
    EXPECT_EQ(KeysymText(0xDA1), "\xE0\xB8\x81");          // Thai_kokai
    EXPECT_EQ(KeysymText(0x4B1), "\xE3\x82\xA2");          // kana_A
    EXPECT_EQ(KeysymText(0xEA1), "\xE3\x84\xB1");          // Hangul_Kiyeog
    // Keys without a character, and control characters, type nothing.
    for (unsigned long keysym : {0xFF08ul, 0xFF0Dul, 0xFFE1ul, 0xFF51ul, 0xFFBEul, 0x0ul})
        EXPECT_EQ(KeysymText(keysym), "") << std::hex << keysym;
#endif
}

#if defined(TRAVONEL_HAVE_X11) && defined(TRAVONEL_HAVE_XKBCOMMON)

class XKeyTextTyping : public testing::Test {
protected:
    void SetUp() override
    {
        travonel_test::StartXSession(mFolder, &mX);
        if (IsSkipped() || HasFatalFailure())
            return;
        mDisplay = XOpenDisplay(mX->Display().c_str());
        ASSERT_NE(mDisplay, nullptr);
        mWatcher = plat::host::cXKeyText::Open(mX->Display().c_str(), WatcherClock());
        ASSERT_NE(mWatcher, nullptr) << "no watcher (the server has no RECORD?)";
    }
    // The clock the watcher is opened with (null: the steady clock).
    virtual plat::host::cXKeyText::ClockNow WatcherClock() const { return nullptr; }

    void TearDown() override
    {
        mWatcher.reset();
        if (mOther != nullptr)
            XCloseDisplay(mOther);
        if (mDisplay != nullptr)
            XCloseDisplay(mDisplay);
    }

    // A mapped window of the connection, whose key presses, crossings and
    // focus changes it selects (as SDL does its windows'); with the
    // keyboard focus where asked.
    static Window MappedWindow(Display* display, int x, bool focused)
    {
        const Window w = XCreateSimpleWindow(display, DefaultRootWindow(display), x, 0, 200, 100, 0, 0, 0xFFFFFF);
        XSelectInput(display, w,
                     KeyPressMask | EnterWindowMask | LeaveWindowMask | FocusChangeMask | StructureNotifyMask);
        XMapWindow(display, w);
        for (XEvent e;;) {
            XNextEvent(display, &e);
            if (e.type == MapNotify)
                break;
        }
        if (focused)
            Focus(display, w);
        return w;
    }
    static void Focus(Display* display, Window w)
    {
        XSetInputFocus(display, w, RevertToParent, CurrentTime);
        XSync(display, False);
    }

    // The connection's key presses, read only now that the typing is over.
    static std::vector<XKeyEvent> PressesOf(Display* display)
    {
        XSync(display, False);
        std::vector<XKeyEvent> presses;
        while (XPending(display) > 0) {
            XEvent e;
            XNextEvent(display, &e);
            if (e.type == KeyPress)
                presses.push_back(e.xkey);
        }
        return presses;
    }

    cTestTempFolder mFolder;
    std::unique_ptr<travonel_test::cXSession> mX;
    Display* mDisplay = nullptr;
    Display* mOther = nullptr;  // another client's connection
    std::unique_ptr<plat::host::cXKeyText> mWatcher;
};

TEST_F(XKeyTextTyping, EveryTypedCharacterIsReadAsTypedByAReaderThatComesLate)
{
    const Window w = MappedWindow(mDisplay, 0, true);
    mWatcher->Watch(w);
    // Latin letters of the keyboard, a shifted one, and characters no key
    // of the keyboard holds (é, Japanese, Chinese, Korean, Thai).
    const std::string typed = "a\xC3\xA9:\xE4\xBA\xAC\xE3\x82\xBD\xEA\xB6\x81\xE0\xB8\x81" "B";
    ASSERT_TRUE(mX->Xdo("type '" + typed + "'"));
    std::string read, fromWatcher, lookedUp;
    int pressNumber = 0;
    for (XKeyEvent& press : PressesOf(mDisplay)) {
        ++pressNumber;
        // The mapping the owner finds now.
        KeySym keysym = NoSymbol;
        char ignored[16];
        XLookupString(&press, ignored, sizeof ignored, &keysym, nullptr);
        lookedUp += KeysymText(keysym);
        const std::optional<std::string> text =
            mWatcher->TextOf(press.time, press.keycode, std::chrono::milliseconds(2000));
        if (text)
            fromWatcher += *text;
        read += text ? *text : KeysymText(keysym);
        // Handed out once.
        EXPECT_FALSE(mWatcher->TextOf(press.time, press.keycode, std::chrono::milliseconds(0)).has_value())
            << "press " << pressNumber;
    }
    EXPECT_EQ(read, typed);
    // The watcher reads the bound keycodes; the keyboard's keys are the
    // owner's.
    EXPECT_EQ(fromWatcher, "\xC3\xA9\xE4\xBA\xAC\xE3\x82\xBD\xEA\xB6\x81\xE0\xB8\x81");
    // What the window's owner reads by the mapping of its own late moment:
    // the keycodes xdotool bound for a moment hold nothing by now.
    EXPECT_EQ(lookedUp, "a:B");
}

TEST_F(XKeyTextTyping, ABoundKeyWithControlTypesNothingAndAnUnseenPressIsNone)
{
    const Window w = MappedWindow(mDisplay, 0, true);
    mWatcher->Watch(w);
    ASSERT_TRUE(mX->Xdo("key ctrl+eacute"));
    std::vector<std::optional<std::string>> texts;
    for (const XKeyEvent& press : PressesOf(mDisplay))
        texts.push_back(mWatcher->TextOf(press.time, press.keycode, std::chrono::milliseconds(2000)));
    // Control is the keyboard's key; é, bound for its press, types nothing
    // with Control held.
    EXPECT_EQ(texts, (std::vector<std::optional<std::string>>{std::nullopt, std::string()}));
    EXPECT_FALSE(mWatcher->TextOf(1, 200, std::chrono::milliseconds(10)).has_value());
}

// Keys that go to another client's window: typed there with the keyboard
// focus on it, or sent to it while the watched window has the focus.
struct ElsewhereCase {
    const char* name;
    bool focusOnOurs;
    const char* keys;  // xdotool's words; %w for the other client's window
};

class XKeyTextElsewhere : public XKeyTextTyping, public testing::WithParamInterface<ElsewhereCase> {};

TEST_P(XKeyTextElsewhere, AKeyOfAnotherClientsWindowIsNotTaken)
{
    const ElsewhereCase& c = GetParam();
    mOther = XOpenDisplay(mX->Display().c_str());
    ASSERT_NE(mOther, nullptr);
    const Window ours = MappedWindow(mDisplay, 0, c.focusOnOurs);
    const Window other = MappedWindow(mOther, 300, !c.focusOnOurs);
    mWatcher->Watch(ours);
    std::string keys = c.keys;
    if (keys.find("%w") != std::string::npos)
        keys.replace(keys.find("%w"), 2, std::to_string(other));
    ASSERT_TRUE(mX->Xdo(keys));
    const std::vector<XKeyEvent> theirs = PressesOf(mOther);
    ASSERT_FALSE(theirs.empty()) << "the other window had no press";
    for (const XKeyEvent& press : theirs)
        EXPECT_FALSE(mWatcher->TextOf(press.time, press.keycode, std::chrono::milliseconds(200)).has_value());
    EXPECT_TRUE(PressesOf(mDisplay).empty());
    const plat::host::cXKeyText::Taken taken = mWatcher->TakenSoFar();
    EXPECT_EQ(taken.presses, 0u) << "the watcher took another client's presses";
    if (!c.focusOnOurs) {
        EXPECT_EQ(taken.bindings, 0u) << "the watcher kept bindings made for another client's window";
    }

    // The watched window's own typing, read as before.
    Focus(mDisplay, ours);
    ASSERT_TRUE(mX->Xdo("type '\xE4\xBA\xAC'"));
    std::string read;
    for (const XKeyEvent& press : PressesOf(mDisplay))
        read += mWatcher->TextOf(press.time, press.keycode, std::chrono::milliseconds(2000)).value_or("?");
    EXPECT_EQ(read, "\xE4\xBA\xAC");
    EXPECT_EQ(mWatcher->TakenSoFar().presses, 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, XKeyTextElsewhere,
                         testing::Values(ElsewhereCase{"TypedWithTheFocusThere", false,
                                                       "type 'a\xC3\xA9\xE4\xBA\xAC'"},
                                         ElsewhereCase{"SentThereWhileOursHasTheFocus", true,
                                                       "key --window %w eacute a"}),
                         [](const testing::TestParamInfo<ElsewhereCase>& info) { return std::string(info.param.name); });

// Where no window manager sets the focus, it is PointerRoot or the root,
// and the keys go to the window under the pointer: where the pointer is at
// the start and where it goes to before the typing.
struct PointerCase {
    const char* name;
    bool rootFocus;        // the focus on the root window, else PointerRoot
    const char* atStart;   // where the pointer is when the window is watched
    const char* typedIn;   // where it goes before the typing
    bool ours;             // whether that is the watched window
};

class XKeyTextPointer : public XKeyTextTyping, public testing::WithParamInterface<PointerCase> {};

TEST_P(XKeyTextPointer, TheKeysOfTheWindowUnderThePointerAreReadAsTyped)
{
    const PointerCase& c = GetParam();
    mOther = XOpenDisplay(mX->Display().c_str());
    ASSERT_NE(mOther, nullptr);
    XSetInputFocus(mDisplay, c.rootFocus ? DefaultRootWindow(mDisplay) : PointerRoot, RevertToNone, CurrentTime);
    XSync(mDisplay, False);
    const Window ours = MappedWindow(mDisplay, 0, false);
    MappedWindow(mOther, 300, false);
    ASSERT_TRUE(mX->Xdo(std::string("mousemove ") + c.atStart));
    mWatcher->Watch(ours);
    ASSERT_TRUE(mX->Xdo(std::string("mousemove ") + c.typedIn));
    ASSERT_TRUE(mX->Xdo("type '\xE4\xBA\xAC'"));
    const std::vector<XKeyEvent> theirs = PressesOf(mOther);
    std::string read;
    for (const XKeyEvent& press : PressesOf(mDisplay))
        read += mWatcher->TextOf(press.time, press.keycode, std::chrono::milliseconds(2000)).value_or("?");
    if (c.ours) {
        EXPECT_EQ(read, "\xE4\xBA\xAC");
        EXPECT_TRUE(theirs.empty());
    } else {
        EXPECT_EQ(read, "");
        EXPECT_FALSE(theirs.empty()) << "the other window had no press";
        EXPECT_EQ(mWatcher->TakenSoFar().bindings, 0u) << "the watcher kept bindings made for another client's window";
    }
}

// Ours spans x 0 to 200, theirs 300 to 500; "600 300" is over neither.
INSTANTIATE_TEST_SUITE_P(Cases, XKeyTextPointer,
                         testing::Values(PointerCase{"InOursAtTheStartRootFocus", true, "100 50", "100 60", true},
                                         PointerCase{"MovedIntoOurs", false, "600 300", "100 50", true},
                                         PointerCase{"MovedIntoOursRootFocus", true, "600 300", "100 50", true},
                                         PointerCase{"MovedIntoTheirs", false, "100 50", "400 50", false}),
                         [](const testing::TestParamInfo<PointerCase>& info) { return std::string(info.param.name); });

#ifdef TRAVONEL_HAVE_XRECORD

// The watcher's clock in the tests below: it stands still but where the
// test moves it (nanoseconds of the steady clock).
std::atomic<int64_t> gKeyTextTestClock{0};

plat::host::cXKeyText::Clock::time_point KeyTextTestClockNow()
{
    using Clock = plat::host::cXKeyText::Clock;
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(gKeyTextTestClock)));
}

// The UTF-8 of a character.
std::string KeyTextUtf8(char32_t c)
{
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

// A typing tool of the test's own: a connection that binds keycodes with
// one keyboard-mapping change and presses them through XTest; the
// watcher's clock stands where the test puts it.
class XKeyTextBindings : public XKeyTextTyping {
protected:
    using Clock = plat::host::cXKeyText::Clock;

    void SetUp() override
    {
        mStart = Clock::now();
        SetClock(std::chrono::milliseconds(0));
        XKeyTextTyping::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        mTool = XOpenDisplay(mX->Display().c_str());
        ASSERT_NE(mTool, nullptr);
        int event = 0, error = 0, major = 0, minor = 0;
        ASSERT_TRUE(XTestQueryExtension(mTool, &event, &error, &major, &minor)) << "the server has no XTEST";
    }
    void TearDown() override
    {
        XKeyTextTyping::TearDown();
        if (mTool != nullptr)
            XCloseDisplay(mTool);
    }
    plat::host::cXKeyText::ClockNow WatcherClock() const override { return &KeyTextTestClockNow; }

    // The watcher's clock, the time after the test's start.
    void SetClock(std::chrono::milliseconds sinceStart)
    {
        gKeyTextTestClock = std::chrono::duration_cast<std::chrono::nanoseconds>((mStart + sinceStart).time_since_epoch())
                                .count();
    }

    // The first of `count` keycodes in a row that no modifier holds.
    unsigned FreeRow(int count) const
    {
        int low = 0, high = 0;
        XDisplayKeycodes(mTool, &low, &high);
        std::set<int> held;
        XModifierKeymap* modifiers = XGetModifierMapping(mTool);
        if (modifiers != nullptr) {
            for (int i = 0; i < 8 * modifiers->max_keypermod; ++i)
                held.insert(modifiers->modifiermap[i]);
            XFreeModifiermap(modifiers);
        }
        int run = 0;
        for (int k = low; k <= high; ++k) {
            run = held.count(k) != 0 ? 0 : run + 1;
            if (run == count)
                return static_cast<unsigned>(k - count + 1);
        }
        return 0;
    }

    // One keyboard-mapping change: the keycodes from `first` on get a
    // keysym each.
    void Bind(unsigned first, std::vector<KeySym> keysyms)
    {
        XChangeKeyboardMapping(mTool, static_cast<int>(first), 1, keysyms.data(), static_cast<int>(keysyms.size()));
        XSync(mTool, False);
    }

    // Presses and releases the keycode; the press the watched window got.
    // Each press has a server millisecond of its own (a press is known by
    // its time and keycode).
    XKeyEvent Press(unsigned keycode)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        XTestFakeKeyEvent(mTool, keycode, True, CurrentTime);
        XTestFakeKeyEvent(mTool, keycode, False, CurrentTime);
        XSync(mTool, False);
        std::vector<XKeyEvent> presses = PressesOf(mDisplay);
        for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
             presses.empty() && std::chrono::steady_clock::now() < end;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            presses = PressesOf(mDisplay);
        }
        if (presses.size() != 1 || presses[0].keycode != keycode) {
            ADD_FAILURE() << "the watched window got " << presses.size() << " presses for keycode " << keycode;
            return XKeyEvent{};
        }
        return presses[0];
    }
    // The watcher's text of a press of the keycode.
    std::optional<std::string> PressedText(unsigned keycode)
    {
        const XKeyEvent press = Press(keycode);
        if (press.keycode == 0)
            return "(no press)";
        return mWatcher->TextOf(press.time, press.keycode, std::chrono::milliseconds(2000));
    }

    // Until the watcher has read that many presses (or a while has gone).
    void WaitForPresses(uint64_t count)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (mWatcher->TakenSoFar().presses < count && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_EQ(mWatcher->TakenSoFar().presses, count);
    }

    Clock::time_point mStart;
    Display* mTool = nullptr;
};

// A change of more keycodes than a typing tool binds at once is the
// keyboard's own mapping: none of its keycodes is kept.
struct ChangeSizeCase {
    const char* name;
    int count;
    bool kept;
};

class XKeyTextChangeSize : public XKeyTextBindings, public testing::WithParamInterface<ChangeSizeCase> {};

TEST_P(XKeyTextChangeSize, TheKeycodesOfAChangeAreKeptUpToSixtyFour)
{
    const ChangeSizeCase& c = GetParam();
    mWatcher->Watch(MappedWindow(mDisplay, 0, true));
    const unsigned first = FreeRow(c.count);
    ASSERT_NE(first, 0u) << "no " << c.count << " keycodes in a row without a modifier";
    std::vector<KeySym> keysyms;
    for (int k = 0; k < c.count; ++k)
        keysyms.push_back(0x1004E00 + k);
    Bind(first, keysyms);
    // The first, a middle and the last keycode of the change.
    for (int k : {0, c.count / 2, c.count - 1}) {
        const std::optional<std::string> text = PressedText(first + static_cast<unsigned>(k));
        if (c.kept)
            EXPECT_EQ(text, KeyTextUtf8(0x4E00 + static_cast<char32_t>(k))) << "keycode " << first + k;
        else
            EXPECT_EQ(text, std::nullopt) << "keycode " << first + k;
    }
    const plat::host::cXKeyText::Taken taken = mWatcher->TakenSoFar();
    EXPECT_EQ(taken.presses, 3u);
    EXPECT_EQ(taken.bindings, c.kept ? static_cast<uint64_t>(c.count) : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, XKeyTextChangeSize,
                         testing::Values(ChangeSizeCase{"One", 1, true}, ChangeSizeCase{"SixtyFour", 64, true},
                                         ChangeSizeCase{"SixtyFive", 65, false}),
                         [](const testing::TestParamInfo<ChangeSizeCase>& info) {
                             return std::string(info.param.name);
                         });

// A binding reads the presses of its keycode for a second after its
// change; their texts wait five seconds after the press for the host.
struct KeyTextMoment {
    int ms;  // after the change, or the press
    bool read;
};

TEST_F(XKeyTextBindings, ABindingReadsPressesForOneSecondAfterItsChange)
{
    mWatcher->Watch(MappedWindow(mDisplay, 0, true));
    const unsigned keycode = FreeRow(1);
    ASSERT_NE(keycode, 0u);
    Bind(keycode, {0x1004EAC});
    for (const KeyTextMoment m : {KeyTextMoment{0, true}, {999, true}, {1000, false}, {3000, false}}) {
        SetClock(std::chrono::milliseconds(m.ms));
        EXPECT_EQ(PressedText(keycode), m.read ? std::optional<std::string>("\xE4\xBA\xAC") : std::nullopt)
            << "a press " << m.ms << " ms after the change";
    }
}

TEST_F(XKeyTextBindings, APressesTextIsKeptForFiveSeconds)
{
    mWatcher->Watch(MappedWindow(mDisplay, 0, true));
    const unsigned keycode = FreeRow(1);
    ASSERT_NE(keycode, 0u);
    Bind(keycode, {0x1004EAC});
    // Pressed while the binding holds, each taken at its moment (after the
    // binding is over).
    const KeyTextMoment moments[] = {{1500, true}, {4999, true}, {5000, false}, {8000, false}};
    std::vector<XKeyEvent> presses;
    for (size_t k = 0; k < std::size(moments); ++k)
        presses.push_back(Press(keycode));
    WaitForPresses(std::size(moments));
    for (size_t k = 0; k < std::size(moments); ++k) {
        SetClock(std::chrono::milliseconds(moments[k].ms));
        EXPECT_EQ(mWatcher->TextOf(presses[k].time, keycode, std::chrono::milliseconds(2000)),
                  moments[k].read ? std::optional<std::string>("\xE4\xBA\xAC") : std::nullopt)
            << "taken " << moments[k].ms << " ms after the press";
    }
}

// The keyboard leaves the watched window and comes back: by the focus, or
// by the pointer where the focus follows it. The keycodes bound before are
// no longer read by the watcher. While the focus stays on the window, the
// pointer's going does not take the keyboard.
struct LeaveCase {
    const char* name;
    bool focusFollowsPointer;  // PointerRoot, else the focus on ours
    bool byPointer;            // the pointer goes and comes back, else the focus
    bool kept;
};

class XKeyTextLeave : public XKeyTextBindings, public testing::WithParamInterface<LeaveCase> {};

TEST_P(XKeyTextLeave, BindingsGoWhenTheKeyboardLeavesTheWatchedWindow)
{
    const LeaveCase& c = GetParam();
    mOther = XOpenDisplay(mX->Display().c_str());
    ASSERT_NE(mOther, nullptr);
    if (c.focusFollowsPointer) {
        XSetInputFocus(mDisplay, PointerRoot, RevertToNone, CurrentTime);
        XSync(mDisplay, False);
    }
    const Window ours = MappedWindow(mDisplay, 0, !c.focusFollowsPointer);
    const Window theirs = MappedWindow(mOther, 300, false);
    ASSERT_TRUE(mX->Xdo("mousemove 100 50"));
    mWatcher->Watch(ours);
    const unsigned keycode = FreeRow(1);
    ASSERT_NE(keycode, 0u);
    Bind(keycode, {0x1004EAC});
    ASSERT_EQ(PressedText(keycode), "\xE4\xBA\xAC") << "the binding was not read";
    if (c.byPointer) {
        ASSERT_TRUE(mX->Xdo("mousemove 400 50"));
        ASSERT_TRUE(mX->Xdo("mousemove 100 50"));
    } else {
        Focus(mOther, theirs);
        Focus(mDisplay, ours);
    }
    // The clock has not moved: the binding's second is not over.
    EXPECT_EQ(PressedText(keycode), c.kept ? std::optional<std::string>("\xE4\xBA\xAC") : std::nullopt);
    EXPECT_EQ(mWatcher->TakenSoFar().presses, 2u);
}

// Ours spans x 0 to 200, theirs 300 to 500.
INSTANTIATE_TEST_SUITE_P(Cases, XKeyTextLeave,
                         testing::Values(LeaveCase{"FocusGoesToTheirs", false, false, false},
                                         LeaveCase{"PointerGoesToTheirsFocusFollowing", true, true, false},
                                         LeaveCase{"PointerGoesFocusStaysOnOurs", false, true, true}),
                         [](const testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

#endif

#endif

}  // namespace
