#pragma once
// The process entry's side of the command line: the program's arguments
// joined into the one command-line text the framework splits again.
//
// The splitter knows no escapes. An argument ends at a space, tab or line
// feed outside double quotes (quotes count from the argument's start), and
// one enclosed in double quotes loses them. Each argument is therefore
// written either as it is or enclosed in double quotes, whichever the
// splitter reads back unchanged.

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// The form of one argument that reads back as itself; last tells whether
// more arguments follow it. False when neither form does (an odd number of
// double quotes before other arguments, or blanks and quotes mixed so that
// no quoting keeps them together).
bool QuoteCommandLineArgument(std::string_view argument, bool last, std::string* out);

// Joins argv[1] .. argv[argc - 1] with single spaces. False when an argument
// cannot be carried; *badIndex (when given) then holds its argv index and
// *text is left alone.
bool JoinCommandLine(int argc, const char* const* argv, std::string* text, int* badIndex = nullptr);

}  // namespace plat
