// The host's key watcher (platform/host/x_key_text.h): a keysym's text, and
// under a virtual X server the text of characters typed with xdotool type,
// which binds a spare keycode to each character only for the moment of its
// press. A window's owner that reads its key presses only once the typing
// is over (as the program does between its frames) finds those keycodes
// bound to nothing; the watcher has read each such press by the binding of
// its moment, and leaves the keyboard's own keys to the owner's reading.
// A key typed into another client's window never reaches the watcher.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/x_key_text.h"
#include "tests/support/temp_folder.h"
#include "tests/support/x_session.h"

#if defined(TRAVONEL_HAVE_X11) && defined(TRAVONEL_HAVE_XKBCOMMON)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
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
        mWatcher = plat::host::cXKeyText::Open(mX->Display().c_str());
        ASSERT_NE(mWatcher, nullptr) << "no watcher (the server has no RECORD?)";
    }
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

#endif

}  // namespace
