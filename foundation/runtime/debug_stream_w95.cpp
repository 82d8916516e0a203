/*
 * Keeps the console's output, scroll position, font and typed line as plain data; nothing here
 * draws. WriteText breaks text into lines, the last of which stays open for the next text, drops
 * the oldest beyond a limit and then adjusts the scroll range. Typed text gathers in mEditText,
 * and OnEditChange runs the matching commands once a newline is there. The lines and scroll state
 * are shared under one lock that can be entered repeatedly by its holder; it is given up
 * completely while a typed command runs. Init must come before scrolling, fonts or typing have an
 * effect.
 */
#include "foundation/runtime/debug_stream_w95.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/com/service_accessors.h"
#include "platform/debug_output.h"
#include "platform/host/window.h"

namespace {

// The console constructed last, not owned; KXGetDebugStreamW95 hands it out.
cKXDebugStreamW95* gCurrentConsole = nullptr;

// The screen's dots per inch, as the headless screen reports it.
constexpr int32_t kLogPixelsY = 96;

// a * b / c rounded to the nearest whole number, in 64 bits; -1 when the
// result leaves the 32-bit range.
int32_t MulDiv(int32_t a, int32_t b, int32_t c)
{
    const int64_t product = static_cast<int64_t>(a) * b;
    // Half the divisor is added away from zero, so the cut made by the division rounds to nearest:
    // 11 * 96 / 72 becomes (1056 + 36) / 72 = 15, for an exact 14.67.
    const int64_t half = c / 2;
    const int64_t result = product >= 0 ? (product + half) / c : (product - half) / c;
    return result > INT32_MAX || result < INT32_MIN ? -1 : static_cast<int32_t>(result);
}

// The decimal number at the start of the text, as atoi reads it, held to
// the 32-bit range; 0 for text that is no number.
int32_t TextToInt(const char* text)
{
    // Reading stops at the first character that is no digit, so "12pt" gives 12.
    const long long value = std::strtoll(text, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

}  // namespace

void cKXDebugFontCommand::Execute(const char* line)
{
    if (mTarget == nullptr)
        return;
    std::vector<cWQString> words;
    mTarget->SplitWords(line, words);
    // The first word is the command's own name. A size without a face goes on with an empty face,
    // which makes SetFont drop the current font.
    if (words.size() < 2)
        return;
    const int32_t points = TextToInt(words[1].CStr());
    cWQString face;
    // The face was cut at its spaces, so it is joined again: 10 Courier New after the name gives
    // 10 points and "Courier New".
    for (size_t i = 2; i < words.size(); ++i) {
        if (i > 2)
            face.AppendCString(" ");
        face.AppendCString(words[i].CStr());
    }
    mTarget->SetFont(face, points);
}

cKXDebugStreamW95::cKXDebugStreamW95() : cKXDebugStream(kKXSIDDebugConsole, kKXDebugStreamPriority)
{
    gCurrentConsole = this;
}

cKXDebugStreamW95::~cKXDebugStreamW95()
{
    // A console constructed later may have taken the place; its pointer must stay.
    if (gCurrentConsole == this)
        gCurrentConsole = nullptr;
    // The command is a member of this object, so its pointer must leave the base's list before it
    // is destroyed.
    RemoveCommand(&mFontCommand);
}

cKXDebugStreamW95* KXGetDebugStreamW95()
{
    return gCurrentConsole;
}

bool cKXDebugStreamW95::Init()
{
    plat::Rect work{};
    plat::GetWorkArea(&work);
    mClientHeight = work.bottom - work.top;
    // Set before Layout, because UpdateScrollBar does nothing without a window.
    mWindow = true;
    mEditLine = true;
    mEditText.clear();
    Layout();
    mFontCommand.mTarget = this;
    AddCommand(&mFontCommand);
    Show();
    return true;
}

// The kept lines and the commands stay, and WriteText goes on storing text afterwards; only
// scrolling, fonts and typing stop.
bool cKXDebugStreamW95::Shutdown()
{
    cWQAutoLock lock(mLock.mCriticalSection);
    mHasFont = false;
    mFont = cKXDebugFont{};
    mWindow = false;
    mEditLine = false;
    mEditText.clear();
    mScrollPosition = mScrollMaximum = 0;
    return true;
}

void cKXDebugStreamW95::Layout()
{
    cWQAutoLock lock(mLock.mCriticalSection);
    UpdateScrollBar();
}

int32_t cKXDebugStreamW95::GetRowsShown() const
{
    // SetFont stores a negative height, hence abs. A height of 0, as 0 points give, falls back to
    // the system line height and so never becomes the divisor.
    const int32_t fontHeight = mHasFont ? std::abs(mFont.height) : 0;
    const int32_t lineHeight = fontHeight > 0 ? fontHeight : kKXDebugSystemLineHeight;
    return (mClientHeight - kKXDebugEditLineHeight) / lineHeight;
}

void cKXDebugStreamW95::UpdateScrollBar()
{
    if (!mWindow)
        return;
    cWQAutoLock lock(mLock.mCriticalSection);
    const int64_t kept = static_cast<int64_t>(mLines.size());
    const int32_t maximum = static_cast<int32_t>(std::max<int64_t>(kept - GetRowsShown(), 0));
    // Must be read before the maximum changes. With 100 lines and 40 rows the maximum is 60; one
    // more line takes a view at 60 to 61, while a view at 20 stays there.
    const bool atEnd = mScrollPosition >= mScrollMaximum;
    mScrollMaximum = maximum;
    mScrollPosition = atEnd ? maximum : std::min(mScrollPosition, maximum);
}

void cKXDebugStreamW95::Scroll(uint32_t request, int32_t thumbPosition)
{
    if (!mWindow)
        return;
    cWQAutoLock lock(mLock.mCriticalSection);
    // In 64 bits a step cannot overflow before the clamp brings the position back between 0 and
    // the maximum.
    int64_t position = mScrollPosition;
    switch (request) {
    case kKXScrollLineUp: position -= 1; break;
    case kKXScrollLineDown: position += 1; break;
    case kKXScrollPageUp: position -= 10; break;
    case kKXScrollPageDown: position += 10; break;
    case kKXScrollThumbPosition:
    case kKXScrollThumbTrack: position = thumbPosition; break;
    default: break;
    }
    mScrollPosition = static_cast<int32_t>(std::clamp<int64_t>(position, 0, mScrollMaximum));
}

void cKXDebugStreamW95::Show()
{
    // Set before the text is written, so that WriteText also brings the scroll range up to date
    // with lines kept while hidden.
    mVisible = true;
    mShowOnCreate = true;
    WriteText("Debug Window Shown.\n");
}

void cKXDebugStreamW95::Hide()
{
    WriteText("Debug Window Hidden.\n");
    mVisible = false;
    mShowOnCreate = false;
}

bool cKXDebugStreamW95::SetFont(const cWQStringInterface& face, int32_t points)
{
    cWQAutoLock lock(mLock.mCriticalSection);
    if (!mWindow)
        return false;
    // The old font goes first, so an empty face leaves the console without one and returns false.
    mHasFont = false;
    mFont = cKXDebugFont{};
    if (face.Length() == 0)
        return false;
    mFont.face = cWQString(face);
    mFont.points = points;
    // 10 points give -13. The row count follows at the next UpdateScrollBar, which OnEditChange
    // calls after a typed command.
    mFont.height = -MulDiv(points, kLogPixelsY, 72);
    mHasFont = true;
    return true;
}

void cKXDebugStreamW95::AppendLine(const cWQString& line)
{
    // The caller holds the lock. The new line goes in before old ones are dropped from the front.
    mLines.push_back(line);
    while (mLines.size() > kKXDebugConsoleLineLimit)
        mLines.pop_front();
}

void cKXDebugStreamW95::WriteText(const char* text)
{
    if (text == nullptr || *text == 0)
        return;
    cWQAutoLock lock(mLock.mCriticalSection);
    if (mMirror)
        std::fputs(text, stderr);
    const char* p = text;
    for (;;) {
        // Writing "ab\ncd" and then "ef\n" to an empty console leaves "ab", "cdef" and an empty
        // open line: text joins the last line, and each newline opens another.
        const char* end = std::strchr(p, '\n');
        const size_t n = end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p);
        if (mLines.empty()) {
            AppendLine(cWQString(p, static_cast<uint32_t>(n)));
        } else if (n > 0) {
            cWQString& open = mLines.back();
            std::string joined = open.Std();
            joined.append(p, n);
            open.Assign(joined.data(), static_cast<uint32_t>(joined.size()));
        }
        if (end == nullptr)
            break;
        AppendLine(cWQString());
        p = end + 1;
        if (*p == 0)
            break;
    }
    if (mVisible)
        UpdateScrollBar();
}

void cKXDebugStreamW95::SetEditText(const char* text)
{
    mEditText = text != nullptr ? text : "";
    // At most one line runs per call: "a\nb\n" runs a, and what follows is cleared with it.
    // TypeText adds one character at a time, so there both lines run.
    OnEditChange();
}

void cKXDebugStreamW95::TypeText(const char* text)
{
    for (const char* p = text; p != nullptr && *p != 0; ++p) {
        // Tested for each character, because a command run by an earlier one may have shut the
        // console down.
        if (!mEditLine)
            return;
        mEditText.push_back(*p);
        OnEditChange();
    }
}

void cKXDebugStreamW95::ReportFailedCommand(const char* what, size_t index, const cKXDebugCommand* command)
{
    char text[160];
    // Just the pointer's value is printed; the command has already thrown and is not called again.
    std::snprintf(text, sizeof text, "%s (#=%d ptr=%08" PRIXPTR "). %s\n", what, static_cast<int>(index),
                  reinterpret_cast<uintptr_t>(command), "Offending command has been removed. Try help again.");
    plat::OutputDebugString(text);
}

void cKXDebugStreamW95::RemoveCommandAt(size_t index, const cKXDebugCommand* command)
{
    // The command may have moved while the lock was given up.
    if (index < mCommands.size() && mCommands[index] == command) {
        mCommands.erase(mCommands.begin() + static_cast<std::ptrdiff_t>(index));
        return;
    }
    // Takes out one entry at most, and none if the command has already been removed.
    for (size_t i = 0; i < mCommands.size(); ++i) {
        if (mCommands[i] == command) {
            mCommands.erase(mCommands.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void cKXDebugStreamW95::OnEditChange()
{
    if (!mEditLine)
        return;
    cWQCriticalSection& section = mLock.mCriticalSection;
    section.Enter();
    const size_t lineEnd = mEditText.find('\n');
    std::string line = mEditText.substr(0, lineEnd);
    // Drops the carriage return of a line that ends in "\r\n".
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.size() > kKXDebugTypedLineLength)
        line.resize(kKXDebugTypedLineLength);
    if (lineEnd == std::string::npos) {
        // Enter has not been pressed yet.
        section.Leave();
        return;
    }
    const std::string echo = ">" + line + "\n";
    std::vector<cWQString> words;
    SplitWords(line.c_str(), words);
    // A second level on top of the one entered above; the two Leave calls at the end match them.
    section.Enter();
    if (!words.empty()) {
        // The whole line has to be the word here; "help me" goes on to look for a command of that
        // name.
        if (line == "help" || line == "Help") {
            for (size_t i = 0; i < mCommands.size();) {
                cKXDebugCommand* command = mCommands[i];
                try {
                    cWQString text(command->Name());
                    text.AppendCString(" ");
                    text.AppendCString(command->Usage().CStr());
                    text.AppendCString("\n");
                    WriteText(text.CStr());
                    // The index moves on only after success, since a removal brings the next
                    // command to the same place.
                    ++i;
                } catch (...) {
                    ReportFailedCommand("Error executing help command", i, command);
                    RemoveCommandAt(i, command);
                }
            }
        } else {
            for (size_t i = 0; i < mCommands.size();) {
                cKXDebugCommand* command = mCommands[i];
                if (!(command->Name() == words[0])) {
                    ++i;
                    continue;
                }
                // The command runs without the lock, so that it may write to
                // the console itself.
                const int32_t held = section.GetEntryCount();
                for (int32_t k = 0; k < held; ++k)
                    section.Leave();
                bool failed = false;
                try {
                    command->Execute(line.c_str());
                } catch (...) {
                    // The failure is only noted here, because removing the command changes the
                    // list and needs the lock back.
                    failed = true;
                }
                for (int32_t k = 0; k < held; ++k)
                    section.Enter();
                if (failed) {
                    ReportFailedCommand("Error executing command", i, command);
                    RemoveCommandAt(i, command);
                } else {
                    ++i;
                }
            }
        }
    }
    // The echo comes after the commands, so their output stands above the typed line.
    WriteText(echo.c_str());
    mEditText.clear();
    UpdateScrollBar();
    section.Leave();
    section.Leave();
}
