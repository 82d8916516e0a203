/*
 * Turns a message box call into a request and offers it to a chain of answerers until one gives a
 * button: the test's script, the box the host installed, the X display, and at last standard error
 * with the default answer. The script sits behind a mutex because a std::function cannot be
 * swapped atomically, while the host's box is a plain pointer in an atomic.
 */
#include "platform/host/message_box.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "platform/host/x_message_box.h"
#include "platform/locale/code_page.h"

namespace plat {
namespace {
std::mutex gScriptMutex;
MessageBoxScript gScript;
std::atomic<HostMessageBox> gHostBox{nullptr};
}  // namespace

void SetHostMessageBox(HostMessageBox box)
{
    gHostBox.store(box);
}

MessageBoxScript SetMessageBoxScript(MessageBoxScript script)
{
    std::lock_guard<std::mutex> lock(gScriptMutex);
    std::swap(gScript, script);
    return script;
}

std::string MessageBoxHostText(const std::string& text)
{
    std::string utf8;
    // Text that converts as a whole is done here; only a failure goes through it character by
    // character.
    if (CodePageToUtf8Exact(text, &utf8))
        return utf8;
    // A byte without a character shows as '?'; the rest keeps its letters.
    utf8.clear();
    for (size_t i = 0; i < text.size();) {
        const size_t n = CharLength(text.data(), i, text.size());
        std::string one;
        utf8 += CodePageToUtf8Exact(std::string_view(text).substr(i, n), &one) ? one : std::string("?");
        i += n;
    }
    return utf8;
}

int DefaultMessageBoxAnswer(uint32_t style)
{
    switch (style & 0xF) {
    case kMbYesNoCancel:
    case kMbYesNo:
        return kIdYes;
    default:
        return kIdOk;
    }
}

int MessageBox(uintptr_t owner, const char* text, const char* caption, uint32_t style)
{
    MessageBoxRequest request{owner, text != nullptr ? text : "", caption != nullptr ? caption : "", style};
    MessageBoxScript script;
    {
        std::lock_guard<std::mutex> lock(gScriptMutex);
        // Copied out so that the script runs without the lock: it may install another script or
        // open a box itself without deadlock.
        script = gScript;
    }
    if (script)
        return script(request);
    if (HostMessageBox box = gHostBox.load()) {
        const int answer = box(request);
        if (answer != 0)
            return answer;
    }
    // Without the window system's box (none started yet, or it could not
    // show one) the host shows its own on the X display.
    if (const int answer = host::XMessageBox(request); answer != 0)
        return answer;
    std::fprintf(stderr, "[%s] %s\n", MessageBoxHostText(request.caption).c_str(),
                 MessageBoxHostText(request.text).c_str());
    return DefaultMessageBoxAnswer(style);
}

}  // namespace plat
