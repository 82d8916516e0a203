/*
 * Checks that arguments joined into one command line split back into the same arguments. Join
 * feeds plat::JoinCommandLine an argument array as main would receive it, and Split reads the text
 * back through cWQCommandLine, so the writer is judged by the reader. Fixed cases pin the exact
 * text and the arguments that must be refused. The last test builds every short string over the
 * critical characters and compares the quoting's success with what the splitter can read back.
 */
#include "platform/process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/files/command_line.h"

namespace {

// Copies each argument into a string of its own, because the command line object is gone when the
// function returns.
std::vector<std::string> Split(const std::string& text)
{
    const cWQCommandLine line(text.c_str());
    std::vector<std::string> arguments;
    for (uint32_t i = 0; i < line.GetArgumentCount(); ++i)
        arguments.push_back(std::string(line.GetArgument(i)->View()));
    return arguments;
}

// Puts a program name at index 0, which the joined text leaves out. The index reported in bad
// therefore counts from 1 for the first real argument. The pointers in argv borrow from arguments,
// which outlives the call.
bool Join(const std::vector<std::string>& arguments, std::string* text, int* bad = nullptr)
{
    std::vector<const char*> argv{"travonel"};
    for (const std::string& a : arguments)
        argv.push_back(a.c_str());
    return plat::JoinCommandLine(static_cast<int>(argv.size()), argv.data(), text, bad);
}

struct JoinCase {
    std::vector<std::string> arguments;
    const char* text;
};

class JoinCommandLine : public testing::TestWithParam<JoinCase> {};

// Comparing the text fixes the chosen form, and splitting it shows that this form works. The
// initial "unchanged" must be replaced even when there are no arguments and the result is empty.
TEST_P(JoinCommandLine, SplitsBackIntoTheSameArguments)
{
    const JoinCase& c = GetParam();
    std::string text = "unchanged";
    ASSERT_TRUE(Join(c.arguments, &text));
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(Split(text), c.arguments);
}

// Quotes are added only where needed: b c is enclosed, while a"b c"d already shields its blank. A
// backslash before the closing quote is an ordinary character, so a path ending in one needs no
// doubling.
INSTANTIATE_TEST_SUITE_P(
    Cases, JoinCommandLine,
    testing::Values(
        JoinCase{{}, ""},
        JoinCase{{"-Install"}, "-Install"},
        JoinCase{{"-vSysRAM", "-flipping:off", "-cursor:bmp"}, "-vSysRAM -flipping:off -cursor:bmp"},
        JoinCase{{""}, "\"\""},
        JoinCase{{"", "", "x", ""}, "\"\" \"\" x \"\""},
        JoinCase{{"b c"}, "\"b c\""},
        JoinCase{{" lead", "trail ", "  "}, "\" lead\" \"trail \" \"  \""},
        JoinCase{{"a\tb", "a\nb", "\t"}, "\"a\tb\" \"a\nb\" \"\t\""},
        JoinCase{{"C:\\Program Files\\Game\\", "/x y"}, "\"C:\\Program Files\\Game\\\" \"/x y\""},
        JoinCase{{"a\rb"}, "a\rb"},
        // Quotes already balanced stay as they are.
        JoinCase{{"a\"b\"c", "-v\"\""}, "a\"b\"c -v\"\""},
        JoinCase{{"a\"b c\"d"}, "a\"b c\"d"},
        JoinCase{{"a\"b\" c", "z"}, "\"a\"b\" c\" z"},
        // Quotes at both ends would be taken off: enclosed once more.
        JoinCase{{"\"x\"", "\"\""}, "\"\"x\"\" \"\"\"\""},
        // An odd quote can come last only.
        JoinCase{{"x", "a\"b"}, "x a\"b"},
        JoinCase{{"x", "\""}, "x \"\"\""},
        JoinCase{{"x", "\"y z"}, "x \"y z"}));

// An odd quote would run on into the next argument, so a"b followed by c fails at index 1, though
// it is accepted when it comes last.
TEST(JoinCommandLineFails, WhenAnArgumentCannotBeCarried)
{
    const struct {
        std::vector<std::string> arguments;
        int bad;
    } cases[] = {
        {{"a\"b", "c"}, 1},
        {{"ok", "\"", "c"}, 2},
        {{"x", "\"x "}, 2},
        // A blank outside quotes and one inside: neither form keeps both.
        {{"a \"b c\""}, 1},
        {{"x", "a \"b c\"", "y"}, 2},
    };
    for (const auto& c : cases) {
        std::string text = "unchanged";
        int bad = -1;
        EXPECT_FALSE(Join(c.arguments, &text, &bad)) << testing::PrintToString(c.arguments);
        EXPECT_EQ(bad, c.bad) << testing::PrintToString(c.arguments);
        // A failed join leaves the caller's text as it was, with no partial result.
        EXPECT_EQ(text, "unchanged");
    }
    std::string text;
    EXPECT_FALSE(Join({"a\"b", "c"}, &text));  // no index wanted
}

// Every short argument over the characters that matter, in the first, a
// middle and the last place: the quoting succeeds exactly when one of the two
// forms reads back, and what it gives reads back.
TEST(QuoteCommandLineArgument, AgreesWithTheSplitter)
{
    const char alphabet[] = {'a', ' ', '\t', '\n', '"'};
    std::vector<std::string> arguments{""};
    // Grows the list by length: each round appends one character to the strings of the round
    // before, which lie between begin and end. The end is fixed before the loop because the vector
    // grows inside it.
    for (size_t begin = 0, length = 1; length <= 4; ++length) {
        const size_t end = arguments.size();
        for (size_t i = begin; i < end; ++i)
            for (char c : alphabet)
                arguments.push_back(arguments[i] + c);
        begin = end;
    }
    ASSERT_EQ(arguments.size(), 1u + 5u + 25u + 125u + 625u);

    size_t carried = 0;
    for (const std::string& a : arguments) {
        for (const bool last : {false, true}) {
            // A last argument is tried alone and after another; any other is tried first and in
            // the middle. What follows matters, since an open quote does harm only when more text
            // comes after it.
            const auto readsBack = [&](const std::string& form) {
                if (last)
                    return Split("x " + form) == std::vector<std::string>{"x", a} &&
                           Split(form) == std::vector<std::string>{a};
                return Split(form + " y") == std::vector<std::string>{a, "y"} &&
                       Split("x " + form + " y") == std::vector<std::string>{"x", a, "y"};
            };
            // The two candidate forms are the argument as it is and the argument enclosed in
            // quotes. QuoteCommandLineArgument must succeed exactly when one of them survives the
            // splitter.
            const bool possible = readsBack(a) || readsBack("\"" + a + "\"");
            std::string form;
            const bool ok = plat::QuoteCommandLineArgument(a, last, &form);
            EXPECT_EQ(ok, possible) << testing::PrintToString(a) << " last " << last;
            if (ok) {
                EXPECT_TRUE(readsBack(form)) << testing::PrintToString(a) << " as " << testing::PrintToString(form);
                ++carried;
            }
        }
    }
    // More than half of the 1562 attempts must succeed, so the agreement cannot come from refusing
    // nearly everything.
    EXPECT_GT(carried, arguments.size());
}

}  // namespace
