/*
 * Keeps each window's composition text in a map under one lock. SetImeComposition is the writing
 * side: it updates the entry and posts messages, after which the window can fetch the text with
 * ImmGetContext and ImmGetCompositionString. A context is just the window's handle, so getting or
 * releasing one allocates and frees nothing.
 */
#include "platform/host/input_method.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/host/window.h"

namespace plat {
namespace {

struct Composition {
    std::string text;
    bool composing = false;
};

// Contexts are the window handles themselves.
std::mutex gLock;
std::unordered_map<WindowHandle, Composition> gContexts;

}  // namespace

ImeContext ImmGetContext(WindowHandle window)
{
    return IsWindow(window) ? window : 0;
}

bool ImmReleaseContext(WindowHandle window, ImeContext context)
{
    return context != 0 && context == window;
}

int32_t ImmGetCompositionString(ImeContext context, uint32_t index, void* buffer, uint32_t length)
{
    if (context == 0 || (index != kGcsCompStr && index != kGcsCompAttr))
        return -1;
    std::lock_guard<std::mutex> lock(gLock);
    // A window with no entry yet reads as empty text, not as an error. The text is used by
    // reference into the map, so the lock has to last until the copy is done.
    auto it = gContexts.find(context);
    const std::string empty;
    const std::string& text = it != gContexts.end() ? it->second.text : empty;
    // Capped so that the size fits the signed result, where a negative value means an error.
    const uint32_t size = static_cast<uint32_t>(std::min<size_t>(text.size(), INT32_MAX));
    if (buffer == nullptr || length == 0)
        return static_cast<int32_t>(size);
    // Text of 5 bytes with length 3 copies 3 and returns 3; no terminating zero is added.
    const uint32_t n = std::min(size, length);
    if (index == kGcsCompStr)
        std::memcpy(buffer, text.data(), n);
    else
        std::memset(buffer, kImeAttrInput, n);
    return static_cast<int32_t>(n);
}

uint32_t ImmGetCandidateList(ImeContext, uint32_t, void*, uint32_t)
{
    return 0;
}

WindowHandle ImmGetDefaultIMEWnd(WindowHandle)
{
    return 0;
}

void SetImeComposition(WindowHandle window, const std::string& text)
{
    if (!IsWindow(window))
        return;
    // The transitions are decided under the lock but posted after it is released, so gLock is not
    // held during PostMessage. The first text posts start and then composition; clearing an active
    // one posts only the end.
    bool started = false;
    bool ended = false;
    {
        std::lock_guard<std::mutex> lock(gLock);
        Composition& c = gContexts[window];
        if (text.empty()) {
            ended = c.composing;
            c.composing = false;
            c.text.clear();
        } else {
            started = !c.composing;
            c.composing = true;
            c.text = text;
        }
    }
    if (started)
        PostMessage(window, kWmImeStartComposition, 0, 0);
    if (!ended)
        PostMessage(window, kWmImeComposition, 0, static_cast<intptr_t>(kGcsCompStr | kGcsCompAttr));
    else
        PostMessage(window, kWmImeEndComposition, 0, 0);
}

bool IsImeComposing(WindowHandle window)
{
    std::lock_guard<std::mutex> lock(gLock);
    auto it = gContexts.find(window);
    return it != gContexts.end() && it->second.composing;
}

void ResetImeContexts()
{
    std::lock_guard<std::mutex> lock(gLock);
    gContexts.clear();
}

}  // namespace plat
