// The host's key watcher (platform/host/x_key_text.h): a keysym's text, and
// under a virtual X server the text of characters typed with xdotool type,
// which binds a spare keycode to each character only for the moment of its
// press. A window's owner that reads its key presses only once the typing
// is over (as the program does between its frames) finds those keycodes
// bound to nothing; the watcher has read every press as it was typed,
// through the server's RECORD extension, and as a client selecting the
// window's presses where the typing leaves its thread the time.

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

struct Reading {
    const char* name;
    plat::host::cXKeyText::eReading reading;
    // As selected the watcher reads a press right only when its thread
    // runs before the binding is taken back: xdotool's own pause between
    // the two, made longer here, against a busy machine.
    const char* typing;
};

class XKeyTextTyping : public testing::TestWithParam<Reading> {
protected:
    void SetUp() override
    {
        const std::string missing = travonel_test::MissingXInput();
        if (!missing.empty())
            GTEST_SKIP() << missing;
        ASSERT_TRUE(mFolder.Ok());
        mX = std::make_unique<travonel_test::cXSession>(mFolder.Host());
        ASSERT_TRUE(mX->Ok()) << "Xvfb did not start";
        mDisplay = XOpenDisplay(mX->Display().c_str());
        ASSERT_NE(mDisplay, nullptr);
    }
    void TearDown() override
    {
        if (mDisplay != nullptr)
            XCloseDisplay(mDisplay);
    }

    // A mapped window with the keyboard focus, whose key presses this
    // connection selects.
    Window FocusedWindow()
    {
        const Window w = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0, 200, 100, 0, 0, 0xFFFFFF);
        XSelectInput(mDisplay, w, KeyPressMask | StructureNotifyMask);
        XMapWindow(mDisplay, w);
        for (XEvent e;;) {
            XNextEvent(mDisplay, &e);
            if (e.type == MapNotify)
                break;
        }
        XSetInputFocus(mDisplay, w, RevertToParent, CurrentTime);
        XSync(mDisplay, False);
        return w;
    }

    cTestTempFolder mFolder;
    std::unique_ptr<travonel_test::cXSession> mX;
    Display* mDisplay = nullptr;
};

TEST_P(XKeyTextTyping, EveryTypedCharacterIsReadAsTypedByAReaderThatComesLate)
{
    const Window w = FocusedWindow();
    const std::unique_ptr<plat::host::cXKeyText> watcher = plat::host::cXKeyText::Open(mX->Display().c_str(), GetParam().reading);
    ASSERT_NE(watcher, nullptr);
    watcher->Watch(w);
    // Latin letters of the keyboard, a shifted one, and characters no key
    // of the keyboard holds (é, Japanese, Chinese, Korean, Thai). (A
    // capital xdotool binds alone to a keycode, É, reads as its small
    // letter by the protocol's rules.)
    const std::string typed = "a\xC3\xA9:\xE4\xBA\xAC\xE3\x82\xBD\xEA\xB6\x81\xE0\xB8\x81" "B";
    ASSERT_TRUE(mX->Xdo(std::string(GetParam().typing) + " '" + typed + "'"));
    // Only now does the window's owner read its presses.
    XSync(mDisplay, False);
    std::string read, lookedUp;
    int presses = 0;
    while (XPending(mDisplay) > 0) {
        XEvent e;
        XNextEvent(mDisplay, &e);
        if (e.type != KeyPress)
            continue;
        ++presses;
        const std::optional<std::string> text =
            watcher->TextOf(e.xkey.time, e.xkey.keycode, std::chrono::milliseconds(2000));
        ASSERT_TRUE(text.has_value()) << "the watcher did not read press " << presses;
        read += *text;
        // The mapping the owner finds now.
        KeySym keysym = NoSymbol;
        char ignored[16];
        XLookupString(&e.xkey, ignored, sizeof ignored, &keysym, nullptr);
        lookedUp += KeysymText(keysym);
    }
    EXPECT_EQ(read, typed);
    // What the window's owner reads by the mapping of its own late moment:
    // the keycodes xdotool bound for a moment hold nothing by now.
    EXPECT_EQ(lookedUp, "a:B");
}

TEST_P(XKeyTextTyping, APressWithControlTypesNothingAndAnUnseenPressIsNone)
{
    const Window w = FocusedWindow();
    const std::unique_ptr<plat::host::cXKeyText> watcher = plat::host::cXKeyText::Open(mX->Display().c_str(), GetParam().reading);
    ASSERT_NE(watcher, nullptr);
    watcher->Watch(w);
    ASSERT_TRUE(mX->Xdo("key ctrl+a"));
    XSync(mDisplay, False);
    std::vector<std::string> texts;
    while (XPending(mDisplay) > 0) {
        XEvent e;
        XNextEvent(mDisplay, &e);
        if (e.type != KeyPress)
            continue;
        const std::optional<std::string> text =
            watcher->TextOf(e.xkey.time, e.xkey.keycode, std::chrono::milliseconds(2000));
        ASSERT_TRUE(text.has_value());
        texts.push_back(*text);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"", ""}));  // Control, then A
    EXPECT_FALSE(watcher->TextOf(1, 200, std::chrono::milliseconds(10)).has_value());
}

INSTANTIATE_TEST_SUITE_P(Readings, XKeyTextTyping,
                         testing::Values(Reading{"Recorded", plat::host::cXKeyText::eReading::kRecorded, "type"},
                                         Reading{"Selected", plat::host::cXKeyText::eReading::kSelected,
                                                 "type --delay 200"}),
                         [](const testing::TestParamInfo<Reading>& info) { return std::string(info.param.name); });

#endif

}  // namespace
