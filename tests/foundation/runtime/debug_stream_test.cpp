/*
 * Tests a debug console that stores what is written to it as lines, looks up registered commands
 * by the first word of a line, and, once Init has opened its window, also has an edit line, a font
 * and a scroll position. Most tests write to the fixture's console and then compare the stored
 * lines, so an expectation depends on the writes before it in the same test. Writing, ExecuteLine
 * and saving work without a window; typing, fonts and scrolling need Init first. The command
 * classes at either end of the tests record calls or write back to the console.
 */
#include "foundation/runtime/debug_stream_w95.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "foundation/com/framework_w95.h"
#include "foundation/com/service_accessors.h"
#include "tests/support/temp_folder.h"

namespace {

// A command that records the lines it was given, and may throw.
class cRecordingCommand : public cKXDebugCommand {
public:
    cRecordingCommand(const char* name, const char* usage, bool throws = false)
        : cKXDebugCommand(name, usage), mThrows(throws)
    {
    }
    void Execute(const char* line) override
    {
        // Recorded before the throw, so a command that fails still shows how often it was called.
        mLines.emplace_back(line);
        if (mThrows)
            throw std::runtime_error("broken");
    }

    std::vector<std::string> mLines;
    bool mThrows;
};

class DebugStreamTest : public ::testing::Test {
protected:
    // Keeps the text the tests write, several thousand lines in some of them, from being repeated
    // on standard error.
    DebugStreamTest() { console.SetMirrorToStandardError(false); }

    std::vector<std::string> Lines()
    {
        std::vector<std::string> out;
        for (const cWQString& line : console.Lines())
            out.push_back(line.Std());
        return out;
    }
    // Everything written, lines joined again by "\n".
    std::string Text()
    {
        std::string out;
        const std::vector<std::string> lines = Lines();
        // The separator goes between lines, not after them. Text that ends in a newline still
        // comes back with it, because the open last line is stored as an empty string: {"abc", ""}
        // gives "abc\n".
        for (size_t i = 0; i < lines.size(); ++i)
            out += (i == 0 ? "" : "\n") + lines[i];
        return out;
    }

    cKXDebugStreamW95 console;
};

TEST_F(DebugStreamTest, SplitWords)
{
    struct Case {
        const char* text;
        std::vector<std::string> words;
    };
    // Only the space separates words. A run of spaces yields no empty words, and a tab stays
    // inside its word.
    const Case cases[] = {
        {"  font   12  Arial ", {"font", "12", "Arial"}},
        {"", {}},
        {"     ", {}},
        {"one", {"one"}},
        {"tab\tkept together", {"tab\tkept", "together"}},
    };
    for (const Case& c : cases) {
        // Starts with one word to show that SplitWords appends instead of clearing, while its
        // result counts just the words it added: the first case returns 3 and leaves 4 in the
        // vector.
        std::vector<cWQString> words{cWQString("before")};
        EXPECT_EQ(console.SplitWords(c.text, words), c.words.size()) << c.text;
        // Must stop here on a mismatch, since the lines below index the vector by the expected
        // count.
        ASSERT_EQ(words.size(), c.words.size() + 1) << c.text;
        EXPECT_EQ(words[0].Std(), "before");
        for (size_t i = 0; i < c.words.size(); ++i)
            EXPECT_EQ(words[i + 1].Std(), c.words[i]) << c.text;
    }
}

TEST_F(DebugStreamTest, WrittenTextBecomesLines)
{
    struct Step {
        const char* text;
        std::vector<std::string> lines;
    };
    // The steps build on one another in a single console. A newline closes the open line and
    // starts an empty one, so "de" fills the empty line left by "abc\n", and the leading newline
    // of "\nf" closes "de".
    const Step steps[] = {
        {"abc\n", {"abc", ""}},
        {"de", {"abc", "de"}},
        {"\nf", {"abc", "de", "f"}},
        {"", {"abc", "de", "f"}},
        {"\n\n", {"abc", "de", "f", "", ""}},
    };
    for (const Step& s : steps) {
        console.WriteText(s.text);
        EXPECT_EQ(Lines(), s.lines) << "after writing \"" << s.text << "\"";
    }
}

TEST_F(DebugStreamTest, KeepsTheLast2500Lines)
{
    for (int i = 0; i < 3000; ++i)
        console.WriteText((std::to_string(i) + "\n").c_str());
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 2500u);
    // The 3000 writes make 3000 closed lines and the empty open one, 3001 in all. The limit of
    // 2500 drops the oldest 501, which are "0" to "500", so "501" comes first and "2999" sits at
    // index 2498.
    EXPECT_EQ(lines.front(), "501");
    EXPECT_EQ(lines[2498], "2999");
    EXPECT_EQ(lines.back(), "") << "the open line counts";
}

TEST_F(DebugStreamTest, EveryValueOfTheTextStreamEndsUpAsText)
{
    // Stream and console calls are mixed on purpose: both append to the same open line, so the
    // order of the calls is the order of the text.
    cWQOutStream& stream = console.TextStream();
    stream << "n=" << int32_t{-5} << " " << uint64_t{7};
    stream << cWQString("\n");
    stream.PutCString("x");
    console.PrintText("y")
        .PutString(cWQString("z"));
    console.PrintString(cWQString("\n"));
    EXPECT_EQ(Text(), "n=-5 7\nxyz\n");

    // The stream hands out the console's interfaces and its references are
    // the console's: releasing never destroys anything.
    void* out = nullptr;
    ASSERT_TRUE(stream.QueryInterface(kKXIIDDebugConsole, &out));
    // The out pointer is a void*, so it has to be compared with the address of the exact base that
    // was asked for; bases of one object can lie at different addresses.
    EXPECT_EQ(out, static_cast<cKXDebugConsole*>(&console));
    ASSERT_TRUE(console.QueryInterface(kWQIIDOutStream, &out));
    EXPECT_EQ(out, &stream);
    ASSERT_TRUE(console.QueryInterface(kKXIIDDebugCommandRegistry, &out));
    EXPECT_EQ(out, static_cast<cKXDebugCommandRegistry*>(&console));
    ASSERT_TRUE(console.QueryInterface(kKXIIDSystem, &out));
    EXPECT_EQ(out, static_cast<cKXDebugStreamSystemInterface*>(&console)) << "the system table with its own two";
    // One reference for each of the four successful queries above, whether made on the stream or
    // on the console: they share one count that starts at 0.
    EXPECT_EQ(console.GetRefCount(), 4u);
    // Taking the count to 0 must not delete the console, because it is a member of the fixture and
    // not a heap object.
    for (int i = 0; i < 4; ++i)
        stream.Release();
    EXPECT_EQ(console.GetRefCount(), 0u);
    EXPECT_EQ(console.GetServiceID(), kKXSIDDebugConsole);
    EXPECT_EQ(console.GetPriority(), 4000000);
}

TEST_F(DebugStreamTest, ServesAsTheFrameworksStandardStreams)
{
    {
        // Lives in an inner scope so that its destructor, which gives back both stream references,
        // runs before the count is checked again.
        cKXFrameWorkW95 framework;
        ASSERT_TRUE(framework.SetStream(0, static_cast<cKXSystem*>(&console)));
        ASSERT_TRUE(framework.SetStream(1, static_cast<cKXSystem*>(&console)));
        *framework.GetOutStream0() << "count " << int32_t{3};
        *framework.GetOutStream1() << "\n" << cWQString("done");
        EXPECT_EQ(console.GetRefCount(), 2u);
    }
    // The framework's last references only counted down.
    EXPECT_EQ(console.GetRefCount(), 0u);
    // Both streams lead to the same console, so the newline sent through stream 1 ends the line
    // begun through stream 0.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"count 3", "done"}));
}

TEST_F(DebugStreamTest, ExecuteLine)
{
    cRecordingCommand font("font", " [size] [name]");
    cRecordingCommand twin("font", " again");
    cRecordingCommand other("other", " x");
    console.AddCommand(&font);
    console.AddCommand(&twin);
    console.AddCommand(&other);

    // The first word selects the command, but the command receives the line unchanged, leading
    // spaces included.
    console.ExecuteLine("  font 12 Arial");
    EXPECT_EQ(font.mLines, std::vector<std::string>{"  font 12 Arial"});
    EXPECT_EQ(twin.mLines, std::vector<std::string>{"  font 12 Arial"}) << "every match runs";
    EXPECT_TRUE(other.mLines.empty());

    console.ExecuteLine("help");
    // Each help line is the name, a space and the usage text. The usage texts here begin with a
    // space of their own, hence the two spaces after "font". Lines come in the order the commands
    // were added, and asking for help runs none of them.
    EXPECT_EQ(Text(), "font  [size] [name]\nfont  again\nother  x\n");
    console.ExecuteLine("HELP");  // a command name like any other
    console.ExecuteLine("   ");
    // The whole word has to match; "font" being the start of "fonts" is not enough.
    console.ExecuteLine("fonts");
    EXPECT_EQ(font.mLines.size(), 1u);
    EXPECT_EQ(Text(), "font  [size] [name]\nfont  again\nother  x\n");

    // Removal goes by the object and not by its name: font has the same name as twin and stays.
    console.RemoveCommand(&twin);
    console.ExecuteLine("font 1");
    EXPECT_EQ(twin.mLines.size(), 1u);
    EXPECT_EQ(console.CommandCount(), 2u);
}

TEST_F(DebugStreamTest, ShowHelp)
{
    const std::string stars = "\n***************************\n";
    console.ShowHelp(nullptr);
    // Null lists all commands. With none added, the heading is followed directly by the newline
    // that opens the closing row of stars, which leaves a blank line between them.
    EXPECT_EQ(Text(), stars + "Current Commands:\n" + stars);

    cKXDebugStreamW95 second;
    second.SetMirrorToStandardError(false);
    cRecordingCommand a("a", " [x]");
    cRecordingCommand b("b", "%s%n");  // usage text is an argument, never a format
    second.AddCommand(&a);
    second.AddCommand(&b);
    second.ShowHelp("");
    second.ShowHelp("b");
    std::string text;
    for (const cWQString& line : second.Lines())
        text += line.Std() + "|";
    // An empty name lists everything, just as null does. An entry ends without a newline, so a and
    // b share a line, and the single entry for b is left as the open line at the end.
    EXPECT_EQ(text, "|***************************|Current Commands:|a - usage:  [x]b - usage: %s%n|"
                    "***************************|b - usage: %s%n|");
}

TEST_F(DebugStreamTest, SaveToFile)
{
    cTestTempFolder folder;
    ASSERT_TRUE(folder.Ok());
    const std::string longLine(100000, 'x');
    console.WriteText("one\n\n");
    console.WriteText(longLine.c_str());
    console.WriteText("\nlast");

    // The existing file is longer than the 100011 bytes to be saved (5 + 100000 + 6). Saving
    // overwrites from the start without shortening the file, so its last 99989 bytes remain '#'.
    folder.Write("log.txt", std::string(200000, '#'));
    ASSERT_TRUE(console.SaveToFile(cWQString(folder.Windows("log.txt"))));
    // The open last line gets a newline in the file too, although none was written to the console
    // after "last".
    const std::string expected = "one\n\n" + longLine + "\nlast\n";
    const std::string saved = folder.Read("log.txt");
    ASSERT_EQ(saved.size(), 200000u) << "the old tail stays";
    EXPECT_EQ(saved.substr(0, expected.size()), expected);
    EXPECT_EQ(saved.substr(expected.size()), std::string(200000 - expected.size(), '#'));

    ASSERT_TRUE(console.SaveToFile(cWQString(folder.Windows("new.txt"))));
    EXPECT_EQ(folder.Read("new.txt"), expected);
    EXPECT_FALSE(console.SaveToFile(cWQString(folder.Windows("missing\\folder\\x.txt"))));
}

TEST_F(DebugStreamTest, InitOpensTheWindowAndAddsTheFontCommand)
{
    // Constructing the console is enough for the global accessor to return it; Init has not been
    // called yet.
    EXPECT_EQ(KXGetDebugStreamW95(), &console);
    EXPECT_FALSE(console.HasWindow());
    console.TypeText("help\n");
    EXPECT_TRUE(Lines().empty()) << "without an edit line typing does nothing";
    EXPECT_FALSE(console.SetFont(cWQString("Courier New"), 14)) << "no window yet";

    EXPECT_TRUE(console.Init());
    EXPECT_TRUE(console.HasWindow());
    EXPECT_TRUE(console.IsVisible());
    EXPECT_EQ(console.CommandCount(), 1u);
    console.Hide();
    EXPECT_FALSE(console.IsVisible());
    console.Show();
    // Init shows the window itself, which accounts for the first line; Hide and Show add one line
    // each.
    EXPECT_EQ(Text(), "Debug Window Shown.\nDebug Window Hidden.\nDebug Window Shown.\n");
    EXPECT_TRUE(console.Shutdown());
    EXPECT_FALSE(console.HasWindow());
}

TEST_F(DebugStreamTest, TypedLines)
{
    struct Case {
        const char* typed;
        const char* written;          // what the console shows after Enter
        const char* face;             // null: the system font
        int32_t points;
        // The negative heights agree with points * 96 / 72 rounded to the nearest whole number: 14
        // gives 18.67 and so -19, 10 gives 13.33 and so -13, 9 gives -12.
        int32_t height;
        bool keeps;                   // a font set before stays
    };
    // A size without a name goes back to the system font, "font" alone changes nothing, and a size
    // that is not a number counts as 0. A size too large for 32 bits is held at INT32_MAX. Typed
    // "Help" matches in any case, unlike in ExecuteLine, but not with a word after it. Without a
    // newline nothing runs, and the text waits in the edit line.
    const Case cases[] = {
        {"font 14 Courier New\n", ">font 14 Courier New\n", "Courier New", 14, -19, false},
        {"font 12\n", ">font 12\n", nullptr, 0, 0, false},
        {"font\n", ">font\n", nullptr, 0, 0, true},
        {"font x Lucida\n", ">font x Lucida\n", "Lucida", 0, 0, false},
        {"font 10   Lucida    Console \n", ">font 10   Lucida    Console \n", "Lucida Console", 10, -13, false},
        {"font 99999999999 A\n", ">font 99999999999 A\n", "A", INT32_MAX, 1, false},
        {"Help\n", "font  [size] [name]\n>Help\n", nullptr, 0, 0, true},
        {"help me\n", ">help me\n", nullptr, 0, 0, true},
        {"   \n", ">   \n", nullptr, 0, 0, true},
        {"fon", "", nullptr, 0, 0, true},
    };
    // Each line typed on a console with the system font and on one whose
    // font was set before.
    const Case before{"font 9 Fixed\n", "", "Fixed", 9, -12, false};
    for (const bool fontSet : {false, true}) {
        for (const Case& c : cases) {
            // A new console for each case, since font, lines and edit text would otherwise carry
            // over to the next one.
            cKXDebugStreamW95 typed;
            typed.SetMirrorToStandardError(false);
            typed.Init();
            if (fontSet)
                typed.TypeText(before.typed);
            const size_t shown = typed.Lines().size();
            typed.TypeText(c.typed);
            std::string written;
            const std::deque<cWQString> lines = typed.Lines();
            // Starts at the line that was open before typing, because new text continues it. After
            // Init alone there are two lines, the "Shown" message and an empty one, so shown is 2
            // and the loop begins at index 1.
            for (size_t i = shown - 1; i < lines.size(); ++i)
                written += lines[i].Std() + (i + 1 < lines.size() ? "\n" : "");
            SCOPED_TRACE(testing::Message() << c.typed << (fontSet ? " after a font was set" : ""));
            EXPECT_EQ(written, c.written);
            // A case that keeps the font is compared with the font set beforehand; if none was
            // set, its own null face stands for the system font.
            const Case& expected = fontSet && c.keeps ? before : c;
            const cKXDebugFont* font = typed.GetFont();
            if (expected.face == nullptr) {
                EXPECT_EQ(font, nullptr);
            } else if (font != nullptr) {
                EXPECT_EQ(font->face.Std(), expected.face);
                EXPECT_EQ(font->points, expected.points);
                EXPECT_EQ(font->height, expected.height);
            } else {
                ADD_FAILURE() << "no font";
            }
            EXPECT_EQ(typed.EditText(), std::string(c.typed).find('\n') == std::string::npos ? c.typed : "");
        }
    }
}

TEST_F(DebugStreamTest, TheScrollBarFollowsTheEndAndStaysInItsRange)
{
    // Without a window there is nothing to scroll.
    console.WriteText("a\nb\n");
    console.Scroll(kKXScrollPageDown, 0);
    EXPECT_EQ(console.GetScrollPosition(), 0);
    EXPECT_EQ(console.GetScrollMaximum(), 0);
    console.Init();
    const int32_t rows = console.GetRowsShown();
    // The page and line steps below rely on a window of reasonable height.
    ASSERT_GT(rows, 20);
    EXPECT_EQ(console.GetScrollMaximum(), 0);  // fewer lines than rows
    auto kept = [&] { return static_cast<int32_t>(console.Lines().size()); };
    // Overfull: the range is the lines the rows do not show, the view at its end.
    for (int32_t i = 0; i < rows + 30; ++i)
        console.WriteText("line\n");
    // Besides the rows + 30 lines there are "a", "b", the message from Init and the open line, so
    // the maximum is 34 here. Later checks raise this variable with ++ as each write adds a line,
    // so their order matters.
    int32_t maximum = kept() - rows;
    EXPECT_EQ(console.GetScrollMaximum(), maximum);
    EXPECT_EQ(console.GetScrollPosition(), maximum);
    console.WriteText("one more\n");
    EXPECT_EQ(console.GetScrollPosition(), ++maximum);
    // Pages move by 10, lines by 1; scrolled up, new text leaves the view.
    console.Scroll(kKXScrollPageUp, 0);
    console.Scroll(kKXScrollLineUp, 0);
    // The maximum is 35 now, so one page and one line up give 24. The next write raises the
    // maximum to 36 while the position stays 24, which is 36 - 12.
    EXPECT_EQ(console.GetScrollPosition(), maximum - 11);
    console.WriteText("two more\n");
    EXPECT_EQ(console.GetScrollMaximum(), ++maximum);
    EXPECT_EQ(console.GetScrollPosition(), maximum - 12);
    console.Scroll(kKXScrollPageDown, 0);
    console.Scroll(kKXScrollLineDown, 0);
    EXPECT_EQ(console.GetScrollPosition(), maximum - 1);
    // Back at the end, the view follows again.
    console.Scroll(kKXScrollPageDown, 0);
    // From 35 a full page would lead to 45; the position is held at the maximum of 36.
    EXPECT_EQ(console.GetScrollPosition(), maximum);
    console.WriteText("three\n");
    EXPECT_EQ(console.GetScrollPosition(), ++maximum);
    // The thumb, held to the range; other requests change nothing.
    console.Scroll(kKXScrollThumbTrack, 7);
    EXPECT_EQ(console.GetScrollPosition(), 7);
    console.Scroll(kKXScrollThumbPosition, 1 << 30);
    EXPECT_EQ(console.GetScrollPosition(), maximum);
    console.Scroll(kKXScrollThumbTrack, -3);
    console.Scroll(kKXScrollPageUp, 0);
    EXPECT_EQ(console.GetScrollPosition(), 0);
    console.Scroll(8, 100);
    EXPECT_EQ(console.GetScrollPosition(), 0);
    // A larger font shows fewer rows: the typed line's update widens the range.
    console.Scroll(kKXScrollThumbTrack, maximum);
    console.TypeText("font 24 Mono\n");
    ASSERT_LT(console.GetRowsShown(), rows);
    EXPECT_EQ(console.GetScrollMaximum(), kept() - console.GetRowsShown());
    EXPECT_EQ(console.GetScrollPosition(), console.GetScrollMaximum());
    // At the line limit the range stays where the limit puts it.
    for (size_t i = 0; i < kKXDebugConsoleLineLimit; ++i)
        console.WriteText("x\n");
    // Each new line now pushes out an old one, so the number of lines, and with it the range,
    // stops growing.
    EXPECT_EQ(console.GetScrollMaximum(), static_cast<int32_t>(kKXDebugConsoleLineLimit) - console.GetRowsShown());
    console.Shutdown();
    EXPECT_EQ(console.GetScrollMaximum(), 0);
}

TEST_F(DebugStreamTest, TypedLineIsCutAtTheStoreLength)
{
    console.Init();
    cRecordingCommand echo("echo", "");
    console.AddCommand(&echo);
    const std::string line = "echo " + std::string(1000, 'y');
    // A newline in the edit text acts like Enter. The line of 1005 characters is cut to 255 for
    // both the command and the echo, and "more" after the newline is dropped.
    console.SetEditText((line + "\nmore").c_str());
    ASSERT_EQ(echo.mLines.size(), 1u);
    EXPECT_EQ(echo.mLines[0], line.substr(0, 255));
    // The last stored line is the empty open one, so the echo is the one before it.
    EXPECT_EQ(Lines()[Lines().size() - 2], ">" + line.substr(0, 255));
    EXPECT_EQ(console.EditText(), "");
}

TEST_F(DebugStreamTest, ACommandThatThrowsIsRemoved)
{
    console.Init();
    // Both commands share a name and the failing one comes first, so removing it during the walk
    // would expose a loop that skips its successor.
    cRecordingCommand broken("run", " [what]", true);
    cRecordingCommand good("run", " [how]");
    console.AddCommand(&broken);
    console.AddCommand(&good);
    testing::internal::CaptureStderr();
    console.TypeText("run fast\n");
    // Init added the font command at position 0, which puts broken at 1. The text is checked up to
    // the pointer, whose value differs between runs.
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "Error executing command (#=1 ptr="),
              std::string::npos);
    EXPECT_EQ(broken.mLines.size(), 1u);
    EXPECT_EQ(good.mLines, std::vector<std::string>{"run fast"}) << "the next command is not skipped";
    EXPECT_EQ(console.CommandCount(), 2u) << "font and the good one";
    EXPECT_EQ(Lines()[Lines().size() - 2], ">run fast");
    console.TypeText("run again\n");
    EXPECT_EQ(broken.mLines.size(), 1u);
    EXPECT_EQ(good.mLines.size(), 2u);
}

// A command that writes to the console while it runs: the lock is given up.
class cWritingCommand : public cKXDebugCommand {
public:
    explicit cWritingCommand(cKXDebugStreamW95& console) : cKXDebugCommand("say", ""), mConsole(console) {}
    void Execute(const char* line) override
    {
        // Another thread can write now: the console's lock is not held.
        std::thread other([this, line] {
            // Skips the four characters of "say ", so the command needs a line at least that long.
            mConsole.WriteText(line + 4);
            mConsole.WriteText("\n");
        });
        // If the console held its lock while running a command, the other thread would wait for it
        // and this join would never return. A write from the calling thread would not prove the
        // same, since a recursive lock would let it through. Joining also keeps line valid for as
        // long as the thread uses it.
        other.join();
    }

    cKXDebugStreamW95& mConsole;
};

TEST_F(DebugStreamTest, TheEchoComesAfterTheOutputOfTheCommand)
{
    console.Init();
    cWritingCommand say(console);
    console.AddCommand(&say);
    console.TypeText("say hello\n");
    const std::vector<std::string> lines = Lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 3], "hello");
    // The echo is written after the command has returned, so the command's own output stands above
    // it.
    EXPECT_EQ(lines[lines.size() - 2], ">say hello");
    // The command is a local and is destroyed before the fixture's console, so it is taken off the
    // list while it still exists.
    console.RemoveCommand(&say);
}

}  // namespace
