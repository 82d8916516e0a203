/*
 * Checks how a command line text is cut into arguments and how these are then searched, edited,
 * copied and counted as references. Three tables drive the splitting, switch and option rules:
 * each row builds a fresh line from one text and compares the outcome with what the row expects.
 * The tests after them cover what a table does not show well, such as start indexes, clamping and
 * the text rebuilt after an edit. Two helpers turn a line into standard strings, so that one
 * comparison covers a whole state.
 */
#include "foundation/files/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Goes through the count and the index call, so comparing the result checks number, order and
// content of the arguments together. An empty argument stays in the list as an empty string.
std::vector<std::string> Arguments(const cWQCommandLine& line)
{
    std::vector<std::string> result;
    for (uint32_t i = 0; i < line.GetArgumentCount(); ++i)
        result.push_back(std::string(line.GetArgument(i)->View()));
    return result;
}

std::string Text(const cWQCommandLine& line)
{
    // Starts with a marker and not empty: a call that returned true without writing would
    // otherwise pass where the expected text is "".
    cWQString text("unchanged");
    EXPECT_TRUE(line.GetCommandLineText(text));
    return text.Std();
}

struct SplitCase {
    const char* text;
    std::vector<std::string> arguments;
};

class CommandLineSplit : public testing::TestWithParam<SplitCase> {};

// The arguments are compared as a whole list, so a missing, extra or swapped one fails the row.
TEST_P(CommandLineSplit, GivesTheArguments)
{
    const SplitCase& c = GetParam();
    const cWQCommandLine line(c.text);
    EXPECT_EQ(Arguments(line), c.arguments);
}

// Spaces at either end give no argument, and a run of spaces separates only once. Tab and newline
// separate too, but each of them ends an argument even if it is empty: "a\t" gives "a" and "",
// while "a" with trailing spaces would give just "a". A carriage return is ordinary text. Quotes
// are taken off only as a pair around the whole argument, so "\"a\"b\"" becomes a"b; a lone quote
// is the exception and gives an empty argument. Null text behaves like empty text.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineSplit,
    testing::Values(
        SplitCase{"  -a  \"b c\"   d  ", {"-a", "b c", "d"}},
        SplitCase{"", {}},
        SplitCase{"    ", {}},
        SplitCase{nullptr, {}},
        SplitCase{"-Install", {"-Install"}},
        // A space then a tab: the tab ends an empty argument; a tab then a
        // space does not, spaces after a separator are skipped.
        SplitCase{"a \tb", {"a", "", "b"}},
        SplitCase{"a\t b", {"a", "b"}},
        SplitCase{"a  \t  b", {"a", "", "b"}},
        SplitCase{"a\nb", {"a", "b"}},
        SplitCase{"a\rb", {"a\rb"}},
        SplitCase{"a\t", {"a", ""}},
        SplitCase{"\tx", {"", "x"}},
        // Quotes in the middle stay, and keep the blank inside them.
        SplitCase{"a\"b c\"d", {"a\"b c\"d"}},
        SplitCase{"a\" b\" c", {"a\" b\"", "c"}},
        SplitCase{"\"x\" \"y z\"", {"x", "y z"}},
        SplitCase{"\"\" a \"\"", {"", "a", ""}},
        SplitCase{"\"", {""}},
        SplitCase{"\"a\"b\"", {"a\"b"}},
        // An open quote runs to the end of the text.
        SplitCase{"\"a b", {"\"a b"}},
        SplitCase{"-x \"a b c", {"-x", "\"a b c"}}));

TEST(CommandLine, TextIsTheLineTrimmedOfSpaces)
{
    EXPECT_EQ(Text(cWQCommandLine("  -a  \"b c\"   d  ")), "-a  \"b c\"   d");
    // Only spaces are trimmed. The tabs at both ends therefore stay, and the spaces inside them
    // are no longer at an end.
    EXPECT_EQ(Text(cWQCommandLine("\t x \t")), "\t x \t");
    EXPECT_EQ(Text(cWQCommandLine()), "");
    EXPECT_EQ(cWQCommandLine().GetArgumentCount(), 0u);
}

TEST(CommandLine, IndexOutOfRangeGivesTheEmptyText)
{
    const cWQCommandLine line("a b");
    // Fatal, because the checks below rely on index 1 being the last valid one and 2 the first
    // invalid one.
    ASSERT_EQ(line.GetArgumentCount(), 2u);
    ASSERT_NE(line.GetArgumentText(2), nullptr);
    EXPECT_STREQ(line.GetArgumentText(2), "");
    // The largest index catches a bounds check that adds one to it first: the sum would wrap to 0
    // and pass as valid.
    EXPECT_STREQ(line.GetArgumentText(0xFFFFFFFFu), "");
    // The result is dereferenced at once, so an index out of range has to give an empty string
    // object and not null.
    EXPECT_EQ(line.GetArgument(2)->Length(), 0u);
    EXPECT_STREQ(line.GetArgumentText(1), "b");
    EXPECT_STREQ(cWQCommandLine().GetArgumentText(0), "");
}

struct SwitchCase {
    const char* text;
    char letter;
    bool stripQuotes;
    // Expected from both GetSwitchValue and FindSwitch. A switch without a value still counts as
    // found.
    bool found;
    const char* value;  // what out holds afterwards; it starts as "unchanged"
};

class CommandLineSwitch : public testing::TestWithParam<SwitchCase> {};

TEST_P(CommandLineSwitch, GivesTheValue)
{
    const SwitchCase& c = GetParam();
    const cWQCommandLine line(c.text);
    cWQString out("unchanged");
    EXPECT_EQ(line.GetSwitchValue(c.letter, out, c.stripQuotes), c.found);
    EXPECT_EQ(out.Std(), c.value);
    // Both lookups have to agree on every row, so a change to the matching in one of them must
    // reach the other.
    EXPECT_EQ(line.FindSwitch(c.letter, 0) >= 0, c.found);
}

// An argument matches if it starts with '-', '/' or '\\' and the letter comes right after, in
// either case; what follows is the value. One letter decides, so "-verbose" is switch v with the
// value "erbose", while "-xv" is no match for v. The first match wins. "/v" is found but leaves
// out alone, whereas "-v\"\"" with stripping writes an empty text. Stripping needs a quote at both
// ends, so a single quote stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineSwitch,
    testing::Values(
        SwitchCase{"-vSysRAM", 'V', true, true, "SysRAM"},
        SwitchCase{"/VsysRAM", 'V', true, true, "sysRAM"},
        SwitchCase{"\\vx", 'v', false, true, "x"},
        SwitchCase{"/v", 'V', true, true, "unchanged"},
        SwitchCase{"-v\"\"", 'v', true, true, ""},
        SwitchCase{"-v\"\"", 'v', false, true, "\"\""},
        SwitchCase{"-v\"a b\"", 'v', true, true, "a b"},
        SwitchCase{"-v\"", 'v', true, true, "\""},
        SwitchCase{"-v\"x", 'v', true, true, "\"x"},
        SwitchCase{"-vx\"", 'v', true, true, "x\""},
        SwitchCase{"-verbose", 'v', false, true, "erbose"},
        SwitchCase{"-x -v1 -v2", 'v', false, true, "1"},
        SwitchCase{"-1abc", '1', false, true, "abc"},
        SwitchCase{"-!x", '!', false, true, "x"},
        SwitchCase{"-Ax", 'a', false, true, "x"},
        SwitchCase{"-ax", 'A', false, true, "x"},
        SwitchCase{"v", 'v', false, false, "unchanged"},
        SwitchCase{"+vx", 'v', false, false, "unchanged"},
        SwitchCase{"-", 'v', false, false, "unchanged"},
        SwitchCase{"-xv", 'v', false, false, "unchanged"},
        SwitchCase{"", 'v', false, false, "unchanged"}));

TEST(CommandLine, FindSwitchStartsAtTheIndex)
{
    const cWQCommandLine line("-a -b -A");
    EXPECT_EQ(line.FindSwitch('a', 0), 0);
    // Starting at 1 passes over "-a" at index 0 and reaches "-A" at 2, since case does not matter.
    // A negative start counts as 0, and a start past the last argument finds nothing.
    EXPECT_EQ(line.FindSwitch('a', 1), 2);
    EXPECT_EQ(line.FindSwitch('a', -5), 0);
    EXPECT_EQ(line.FindSwitch('a', 3), -1);
    EXPECT_EQ(line.FindSwitch('c', 0), -1);
}

struct OptionCase {
    const char* text;
    const char* name;
    bool stripQuotes;
    bool found;
    const char* value;  // out starts as "unchanged"
};

class CommandLineOption : public testing::TestWithParam<OptionCase> {};

TEST_P(CommandLineOption, GivesTheValue)
{
    const OptionCase& c = GetParam();
    const cWQCommandLine line(c.text);
    // The marker shows that a failed lookup leaves the caller's string as it was.
    cWQString out("unchanged");
    EXPECT_EQ(line.GetOptionValue(cWQString(c.name), out, c.stripQuotes), c.found);
    EXPECT_EQ(out.Std(), c.value);
}

// The argument needs a prefix, the full name in either case, a colon and at least one character of
// value. Unlike a switch, "-flipping:" without a value counts as not found. The two outer quotes
// need not be of the same kind: 'x" gives x, but a single quote character or a quote at one end
// only is kept. In "-flip:off -flipping:on" the shorter name does not match, so the search goes on
// to the second argument. An empty name is refused even for "-:x".
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineOption,
    testing::Values(
        OptionCase{"-FLIPPING:off", "flipping", true, true, "off"},
        OptionCase{"-flipping:Off", "FLIPPING", true, true, "Off"},
        OptionCase{"-flipping:", "flipping", true, false, "unchanged"},
        OptionCase{"/flipping:'x\"", "flipping", true, true, "x"},
        OptionCase{"/flipping:'", "flipping", true, true, "'"},
        OptionCase{"/flipping:\"", "flipping", true, true, "\""},
        OptionCase{"/flipping:''", "flipping", true, true, ""},
        OptionCase{"/flipping:\"x\"", "flipping", false, true, "\"x\""},
        OptionCase{"/flipping:x'", "flipping", true, true, "x'"},
        OptionCase{"\\cursor:bmp", "cursor", true, true, "bmp"},
        OptionCase{"-x:\"a b\"", "x", true, true, "a b"},
        OptionCase{"-a -flipping:on -flipping:off", "flipping", true, true, "on"},
        OptionCase{"-flip:off -flipping:on", "flipping", true, true, "on"},
        OptionCase{"-flippingoff", "flipping", true, false, "unchanged"},
        OptionCase{"-flipping=off", "flipping", true, false, "unchanged"},
        OptionCase{"-flip:off", "flipping", true, false, "unchanged"},
        OptionCase{"flipping:off", "flipping", true, false, "unchanged"},
        OptionCase{"--flipping:off", "flipping", true, false, "unchanged"},
        OptionCase{"-:x", "", true, false, "unchanged"},
        OptionCase{"", "flipping", true, false, "unchanged"}));

// A looser match than GetOptionValue makes: "flip" finds "-FLIPping:off" here, though asking for
// the value of "flip" would fail. A hit therefore does not promise a value.
TEST(CommandLine, FindOptionMatchesTheStartOfTheName)
{
    const cWQCommandLine line("x -FLIPping:off /cursor - -fl");
    EXPECT_EQ(line.FindOption(cWQString("flip"), 0), 1);
    EXPECT_EQ(line.FindOption(cWQString("flipping:off"), 0), 1);
    EXPECT_EQ(line.FindOption(cWQString("cursor"), -3), 2);
    // Starting at 2, "/cursor" does not begin with "fl" and "-" has nothing after its prefix, so
    // the match is "-fl" at 4.
    EXPECT_EQ(line.FindOption(cWQString("fl"), 2), 4);
    // A name longer than what follows the prefix never matches.
    EXPECT_EQ(line.FindOption(cWQString("flipping:offx"), 0), -1);
    // The argument "x" at index 0 is passed over because it has no prefix character.
    EXPECT_EQ(line.FindOption(cWQString("x"), 0), -1);
    EXPECT_EQ(line.FindOption(cWQString("flip"), 5), -1);
    // An empty name matches the first prefixed argument of two characters.
    EXPECT_EQ(line.FindOption(cWQString(""), 0), 1);
}

// The flag asks for an exact match of case. The length has to agree as well: "-INST" skips
// "-Install" at 0 and finds "-inst" at 2.
TEST(CommandLine, FindArgumentComparesWholeArguments)
{
    const cWQCommandLine line("-Install \"\" -inst");
    EXPECT_EQ(line.FindArgument(cWQString("-install"), false), 0);
    EXPECT_EQ(line.FindArgument(cWQString("-install"), true), -1);
    EXPECT_EQ(line.FindArgument(cWQString("-Install"), true), 0);
    EXPECT_EQ(line.FindArgument(cWQString("-INST"), false), 2);
    // A quoted empty argument is a real one with its own index, so an empty text can be found.
    EXPECT_EQ(line.FindArgument(cWQString(""), true), 1);
    EXPECT_EQ(line.FindArgument(cWQString("-Installer"), false), -1);
}

// Here too, true means that case matters: "Y" is not in "XyZ" then, but is found at 2 without the
// flag.
TEST(CommandLine, FindArgumentContainingSearchesInside)
{
    const cWQCommandLine line("\"\" abc XyZ");
    EXPECT_EQ(line.FindArgumentContaining(cWQString("y"), true), 2);
    EXPECT_EQ(line.FindArgumentContaining(cWQString("Y"), true), -1);
    EXPECT_EQ(line.FindArgumentContaining(cWQString("Y"), false), 2);
    EXPECT_EQ(line.FindArgumentContaining(cWQString("BC"), false), 1);
    EXPECT_EQ(line.FindArgumentContaining(cWQString("abcd"), false), -1);
    // The empty text is in the first argument that is not empty.
    EXPECT_EQ(line.FindArgumentContaining(cWQString(""), true), 1);
    EXPECT_EQ(cWQCommandLine("\"\"").FindArgumentContaining(cWQString(""), true), -1);
}

TEST(CommandLine, InsertAndRemoveClampToTheLastArgumentAndRebuildTheText)
{
    cWQCommandLine line("a  b   c");
    // The index is clamped to the last argument, 2, and insertion goes before it. So "x" lands in
    // front of "c" and not at the end.
    EXPECT_TRUE(line.InsertArgument(cWQString("x"), 10));
    EXPECT_EQ(Arguments(line), (std::vector<std::string>{"a", "b", "x", "c"}));
    // The text is joined again from the arguments with single spaces; the wider gaps of "a  b   c"
    // are lost.
    EXPECT_EQ(Text(line), "a b x c");
    EXPECT_TRUE(line.InsertArgument(cWQString("y"), 0));
    EXPECT_EQ(Text(line), "y a b x c");
    // With four arguments, 10 is clamped to 3 and "c" goes. Removal past the end drops the last
    // argument and does not fail.
    EXPECT_TRUE(line.RemoveArgument(10));
    EXPECT_EQ(Arguments(line), (std::vector<std::string>{"y", "a", "b", "x"}));
    EXPECT_EQ(Text(line), "y a b x");
    EXPECT_TRUE(line.RemoveArgument(1));
    EXPECT_EQ(Text(line), "y b x");

    cWQCommandLine three("a b c");
    EXPECT_TRUE(three.RemoveArgument(10));
    EXPECT_EQ(Arguments(three), (std::vector<std::string>{"a", "b"}));
}

// With no last argument to clamp to, removing succeeds without effect, and inserting at any index
// makes the new argument the first.
TEST(CommandLine, InsertAndRemoveOnNoArguments)
{
    cWQCommandLine line;
    EXPECT_TRUE(line.RemoveArgument(0));
    EXPECT_EQ(line.GetArgumentCount(), 0u);
    EXPECT_TRUE(line.InsertArgument(cWQString("x"), 7));
    EXPECT_EQ(Arguments(line), (std::vector<std::string>{"x"}));
    EXPECT_EQ(Text(line), "x");
    EXPECT_TRUE(line.RemoveArgument(7));
    EXPECT_EQ(line.GetArgumentCount(), 0u);
    EXPECT_EQ(Text(line), "");
}

TEST(CommandLine, RebuiltTextDoesNotPutQuotesBack)
{
    cWQCommandLine line("\"p q\" r s");
    EXPECT_TRUE(line.RemoveArgument(2));
    // Splitting this text again would give three arguments, while the line itself holds two, "p q"
    // and "r". After an edit the text can no longer stand in for the arguments.
    EXPECT_EQ(Text(line), "p q r");
}

TEST(CommandLine, CopiesKeepArgumentsAndText)
{
    const cWQCommandLine original("  -a \"b c\" -vSysRAM ");
    const cWQCommandLine copy(original);
    EXPECT_EQ(Arguments(copy), Arguments(original));
    // The quotes survive, so a copy takes over the text as it is. Joining the arguments again
    // would give -a b c -vSysRAM.
    EXPECT_EQ(Text(copy), "-a \"b c\" -vSysRAM");

    cWQCommandLine assigned("z");
    assigned = original;
    EXPECT_EQ(Arguments(assigned), Arguments(original));
    EXPECT_EQ(Text(assigned), Text(original));
    // Assigning a line to itself must not clear the arguments before they are read.
    assigned = assigned;
    EXPECT_EQ(Arguments(assigned), Arguments(original));
}

TEST(CommandLine, QueryInterfaceAndReferenceCounting)
{
    cWQCommandLine* line = new cWQCommandLine("-a");
    void* out = nullptr;
    EXPECT_TRUE(line->QueryInterface(kWQIIDCommandLine, &out));
    EXPECT_EQ(out, line);
    out = nullptr;
    EXPECT_TRUE(line->QueryInterface(kKXIIDUnknown, &out));
    // The cast gives the address of the base interface, which is what a caller asking for this id
    // receives as an untyped pointer.
    EXPECT_EQ(out, static_cast<cKXInterface*>(line));
    // Unknown ids store null.
    out = line;
    EXPECT_FALSE(line->QueryInterface(kWQIIDString, &out));
    EXPECT_EQ(out, nullptr);
    // A new object starts at 0. The two successful queries added one reference each and the failed
    // one added none, so this call makes it 3.
    EXPECT_EQ(line->AddRef(), 3u);
    EXPECT_EQ(line->Release(), 2u);
    EXPECT_EQ(line->Release(), 1u);
    EXPECT_EQ(line->Release(), 0u);  // destroyed; the sanitiser build checks it

    // A heap copy starts at 0 whatever the source's count.
    cWQCommandLine source("x");
    source.AddRef();
    source.AddRef();
    // The source's count is raised but not lowered again: it lives on the stack, and a Release
    // that reaches 0 destroys the object.
    cWQCommandLine* copy = new cWQCommandLine(source);
    EXPECT_EQ(copy->AddRef(), 1u);
    EXPECT_EQ(copy->Release(), 0u);
}

// What the framework and the display system ask of the program's line.
TEST(CommandLine, FrameworkAndDisplayQueries)
{
    const cWQCommandLine line("-Install -vSysRAM -Flipping:OFF -cursor:bmp");
    EXPECT_EQ(line.FindArgument(cWQString("-Install"), true), 0);
    // Used for all three lookups, so each successful one has to replace the value left by the one
    // before.
    cWQString value;
    EXPECT_TRUE(line.GetSwitchValue('v', value, true));
    EXPECT_EQ(value, "SysRAM");
    EXPECT_TRUE(line.GetOptionValue(cWQString("flipping"), value, true));
    EXPECT_EQ(value, "OFF");
    EXPECT_TRUE(line.GetOptionValue(cWQString("cursor"), value, true));
    EXPECT_EQ(value, "bmp");
}

}  // namespace
