/*
 * Splits a command-line text into arguments once, then answers lookups against that list. The
 * constructor trims the text, cuts it at separators outside double quotes and stores the pieces
 * without enclosing quotes. Searches walk the list from the front and give the first match, as an
 * index or -1, or as a copied value. Inserting or removing an argument changes the list first and
 * then regenerates the text from it, so the two stay in step.
 */
#include "foundation/files/command_line.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace {

bool IsPrefix(char c)
{
    return c == '/' || c == '-' || c == '\\';
}

bool IsArgumentEnd(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

bool IsQuote(char c)
{
    return c == '"' || c == '\'';
}

// The cast matters: tolower is undefined for negative values, which a plain char above 127 may
// hold.
char Lower(char c)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Reads n characters from both sides without looking for a terminator, so callers check the
// lengths first.
bool EqualIgnoringCase(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    }
    return true;
}

// A quoted argument ("b c") loses its enclosing quotes; a lone quote
// becomes empty.
cWQString Unquote(std::string_view argument)
{
    // Quotes come off only when they are the first and last characters, so -x"b c" keeps its own.
    // A lone quote is both front and back, and needs its own case because size - 2 would wrap
    // around.
    if (!argument.empty() && argument.front() == '"' && argument.back() == '"') {
        if (argument.size() == 1)
            return cWQString();
        return cWQString(argument.substr(1, argument.size() - 2));
    }
    return cWQString(argument);
}

// The letter matches in either case; any other character only itself.
bool IsSwitch(const cWQString& argument, char letter)
{
    // Only the character after the prefix is compared, so -vSysRAM is a match for v whatever
    // follows. The length test keeps a bare "-" out.
    if (argument.Length() < 2 || !IsPrefix(argument.CStr()[0]))
        return false;
    const char c = argument.CStr()[1];
    if (std::isalpha(static_cast<unsigned char>(letter)))
        return Lower(c) == Lower(letter);
    return c == letter;
}

cWQString Lowered(const cWQStringInterface& text)
{
    cWQString s(text);
    s.MakeLower();
    return s;
}

// A negative start means the first argument. A start past the end makes the callers' loops run
// zero times and return -1.
uint32_t StartIndex(int32_t start)
{
    return start < 0 ? 0u : static_cast<uint32_t>(start);
}

}  // namespace

cWQCommandLine::cWQCommandLine(const char* text)
{
    mText.AssignCString(text);
    mText.Trim();
    // The view points into mText, so mText must not change until the loop and the final push are
    // done.
    const std::string_view line = mText.View();
    if (line.empty())
        return;

    size_t start = 0;
    // Counts the double quotes in the current argument; an odd count means the scan is inside
    // quotes, where separators are plain text. For -a "b c" d the space between b and c is seen at
    // count 1 and kept, giving -a, b c and d.
    uint32_t quotes = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            ++quotes;
            continue;
        }
        if (!IsArgumentEnd(c) || (quotes & 1) != 0)
            continue;
        mArguments.push_back(Unquote(line.substr(start, i - start)));
        // Only spaces run together; a tab or line feed after the separator
        // ends an empty argument of its own.
        size_t next = i + 1;
        while (next < line.size() && line[next] == ' ')
            ++next;
        start = next;
        quotes = 0;
        // The loop's own ++i then lands on next, the first character of the following argument.
        i = next - 1;
    }
    // The last argument has no separator after it. An unclosed quote also ends up here, with the
    // rest of the line and its opening quote kept.
    mArguments.push_back(Unquote(line.substr(start)));
}

// The copy starts with a reference count of zero, whatever the count of the source.
cWQCommandLine::cWQCommandLine(const cWQCommandLine& other)
    : cKXInterface(), mArguments(other.mArguments), mText(other.mText)
{
}

cWQCommandLine& cWQCommandLine::operator=(const cWQCommandLine& other)
{
    if (this != &other) {
        mArguments = other.mArguments;
        mText = other.mText;
    }
    return *this;
}

bool cWQCommandLine::QueryInterface(KXIID iid, void** out)
{
    if (iid != kKXIIDUnknown && iid != kWQIIDCommandLine) {
        if (out != nullptr)
            *out = nullptr;
        return false;
    }
    if (out == nullptr)
        return false;
    *out = this;
    // The caller receives a counted reference and gives it back with Release.
    AddRef();
    return true;
}

uint32_t cWQCommandLine::AddRef()
{
    return ++mRefCount;
}

// Deletes the object at a count of one and also at zero, so it may be called only on an object
// made with new.
uint32_t cWQCommandLine::Release()
{
    if (mRefCount <= 1) {
        delete this;
        return 0;
    }
    return --mRefCount;
}

uint32_t cWQCommandLine::GetArgumentCount() const
{
    return static_cast<uint32_t>(mArguments.size());
}

// The pointer leads into the stored argument, so inserting or removing arguments can invalidate
// it.
const char* cWQCommandLine::GetArgumentText(uint32_t index) const
{
    return GetArgument(index)->CStr();
}

// Without case sensitivity both sides are lowered before comparing. The whole argument has to
// match, prefix included.
int32_t cWQCommandLine::FindArgument(const cWQStringInterface& text, bool caseSensitive) const
{
    const cWQString wanted = caseSensitive ? cWQString(text) : Lowered(text);
    for (size_t i = 0; i < mArguments.size(); ++i) {
        const bool equal = caseSensitive ? mArguments[i].IsEqual(wanted) : Lowered(mArguments[i]).IsEqual(wanted);
        if (equal)
            return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t cWQCommandLine::FindArgumentContaining(const cWQStringInterface& text, bool caseSensitive) const
{
    const cWQString wanted = caseSensitive ? cWQString(text) : Lowered(text);
    for (size_t i = 0; i < mArguments.size(); ++i) {
        // An empty argument contains nothing, not even the empty text.
        if (mArguments[i].Length() == 0)
            continue;
        const cWQString argument = caseSensitive ? mArguments[i] : Lowered(mArguments[i]);
        // An empty wanted text is found at position 0, so it matches the first argument that is
        // not empty.
        if (argument.View().find(wanted.View()) != std::string_view::npos)
            return static_cast<int32_t>(i);
    }
    return -1;
}

// For -flipping:off and the name flipping (8 characters), the colon is expected at index 9 and the
// value "off" starts at index 10. An argument that fails the test, such as -flipping alone, does
// not end the search.
bool cWQCommandLine::GetOptionValue(const cWQStringInterface& name, cWQStringInterface& out, bool stripQuotes) const
{
    const uint32_t nameLength = name.Length();
    if (nameLength == 0)
        return false;
    for (const cWQString& argument : mArguments) {
        const char* a = argument.CStr();
        // Prefix, name, colon and at least one character of value.
        if (argument.Length() < nameLength + 3 || !IsPrefix(a[0]) || a[nameLength + 1] != ':' ||
            !EqualIgnoringCase(a + 1, name.Data(), nameLength))
            continue;
        std::string_view value = argument.View().substr(nameLength + 2);
        if (stripQuotes && value.size() >= 2 && IsQuote(value.front()) && IsQuote(value.back()))
            value = value.substr(1, value.size() - 2);
        out.Assign(value.data(), static_cast<uint32_t>(value.size()));
        return true;
    }
    return false;
}

bool cWQCommandLine::GetSwitchValue(char letter, cWQStringInterface& out, bool stripQuotes) const
{
    const int32_t index = FindSwitch(letter, 0);
    if (index < 0)
        return false;
    const std::string_view argument = mArguments[static_cast<size_t>(index)].View();
    // A bare switch counts as found, so a caller who needs a default puts it in out beforehand.
    if (argument.size() == 2)
        return true;
    std::string_view value = argument.substr(2);
    // Four characters is the shortest quoted form, -v"", which yields an empty value. With -v"a b"
    // the size is 7, so three characters from index 3 are taken.
    if (stripQuotes && argument.size() >= 4 && argument[2] == '"' && argument.back() == '"')
        value = argument.substr(3, argument.size() - 4);
    out.Assign(value.data(), static_cast<uint32_t>(value.size()));
    return true;
}

// The name has to match only the beginning of what follows the prefix, and no colon is required:
// flip finds -flipping:off. To go on to the next match, pass the previous result plus one.
int32_t cWQCommandLine::FindOption(const cWQStringInterface& name, int32_t start) const
{
    const uint32_t nameLength = name.Length();
    for (size_t i = StartIndex(start); i < mArguments.size(); ++i) {
        const cWQString& argument = mArguments[i];
        if (argument.Length() >= 2 && IsPrefix(argument.CStr()[0]) && argument.Length() - 1 >= nameLength &&
            EqualIgnoringCase(argument.CStr() + 1, name.Data(), nameLength))
            return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t cWQCommandLine::FindSwitch(char letter, int32_t start) const
{
    for (size_t i = StartIndex(start); i < mArguments.size(); ++i) {
        if (IsSwitch(mArguments[i], letter))
            return static_cast<int32_t>(i);
    }
    return -1;
}

bool cWQCommandLine::InsertArgument(const cWQStringInterface& text, uint32_t index)
{
    // The new argument goes in front of the one at this index. With three arguments, index 9
    // becomes 2 and the old last argument stays last.
    const size_t at = mArguments.empty() ? 0 : std::min<size_t>(index, mArguments.size() - 1);
    mArguments.insert(mArguments.begin() + static_cast<std::ptrdiff_t>(at), cWQString(text));
    RebuildText();
    return true;
}

// An empty list is left as it is and still reports success.
bool cWQCommandLine::RemoveArgument(uint32_t index)
{
    if (!mArguments.empty()) {
        const size_t at = std::min<size_t>(index, mArguments.size() - 1);
        mArguments.erase(mArguments.begin() + static_cast<std::ptrdiff_t>(at));
    }
    RebuildText();
    return true;
}

bool cWQCommandLine::GetCommandLineText(cWQStringInterface& out) const
{
    out.AssignString(mText);
    return true;
}

const cWQString* cWQCommandLine::GetArgument(uint32_t index) const
{
    return index < mArguments.size() ? &mArguments[index] : &mEmpty;
}

// Joins the stored arguments with single spaces. Quotes removed during splitting are not put back,
// so "b c" appears as b c.
void cWQCommandLine::RebuildText()
{
    std::string text;
    for (size_t i = 0; i < mArguments.size(); ++i) {
        if (i != 0)
            text += ' ';
        text.append(mArguments[i].View());
    }
    mText = cWQString(text);
}
