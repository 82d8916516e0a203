#include "platform/process.h"

namespace plat {
namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

// Whether the splitter takes form, standing between separators, as exactly
// one argument equal to argument.
bool ReadsBackAs(std::string_view form, std::string_view argument, bool last)
{
    // Blank-free forms at the start would be lost to trimming or skipping.
    if (form.empty())
        return false;
    uint32_t quotes = 0;
    for (char c : form) {
        if (c == '"')
            ++quotes;
        else if (IsBlank(c) && (quotes & 1) == 0)
            return false;
    }
    // Inside open quotes the separator after it would not end it.
    if (!last && (quotes & 1) != 0)
        return false;
    // The text's trailing spaces are trimmed before splitting.
    if (last && form.back() == ' ')
        return false;
    const bool quoted = form.front() == '"' && form.back() == '"';
    if (!quoted)
        return form == argument;
    if (form.size() == 1)
        return argument.empty();
    return form.substr(1, form.size() - 2) == argument;
}

}  // namespace

bool QuoteCommandLineArgument(std::string_view argument, bool last, std::string* out)
{
    std::string quoted;
    quoted.reserve(argument.size() + 2);
    quoted += '"';
    quoted.append(argument);
    quoted += '"';

    bool blankOrEmpty = argument.empty();
    for (char c : argument)
        blankOrEmpty = blankOrEmpty || IsBlank(c);
    // Blanks and empty texts are quoted; anything else is left as it is,
    // unless only the other form reads back.
    const std::string_view first = blankOrEmpty ? std::string_view(quoted) : argument;
    const std::string_view second = blankOrEmpty ? argument : std::string_view(quoted);
    if (ReadsBackAs(first, argument, last)) {
        out->assign(first);
        return true;
    }
    if (ReadsBackAs(second, argument, last)) {
        out->assign(second);
        return true;
    }
    return false;
}

bool JoinCommandLine(int argc, const char* const* argv, std::string* text, int* badIndex)
{
    std::string joined;
    std::string form;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i] != nullptr ? argv[i] : "";
        if (!QuoteCommandLineArgument(argument, i == argc - 1, &form)) {
            if (badIndex != nullptr)
                *badIndex = i;
            return false;
        }
        if (i != 1)
            joined += ' ';
        joined += form;
    }
    text->swap(joined);
    return true;
}

}  // namespace plat
