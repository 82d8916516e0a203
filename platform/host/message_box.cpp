#include "platform/host/message_box.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "platform/host/x_message_box.h"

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
    std::fprintf(stderr, "[%s] %s\n", request.caption.c_str(), request.text.c_str());
    return DefaultMessageBoxAnswer(style);
}

}  // namespace plat
