/*
 * Asks the user in a yes/no message box whether an exception may be thrown, and counts references
 * to the object that asks.
 */
#include "foundation/runtime/exception_prompt.h"

#include <cstdio>

#include "platform/host/message_box.h"

bool cWQExceptionPrompt::QueryInterface(KXIID iid, void** out)
{
    if (iid != kKXIIDUnknown && iid != kWQIIDExceptionPrompt)
        return false;
    *out = this;
    AddRef();
    return true;
}

uint32_t cWQExceptionPrompt::AddRef()
{
    return ++mRefCount;
}

uint32_t cWQExceptionPrompt::Release()
{
    // The count starts at 0, so a Release without an earlier AddRef deletes the object too,
    // instead of wrapping below zero.
    if (mRefCount <= 1) {
        delete this;
        return 0;
    }
    return --mRefCount;
}

bool cWQExceptionPrompt::AskThrow(const char* module, int32_t line)
{
    char text[200];
    std::snprintf(text, sizeof text, "Module: %s\nLine: %d", module != nullptr ? module : "not specified", line);
    return plat::MessageBox(0, text, "Exception about to be thrown, accept?",
                            plat::kMbYesNo | plat::kMbIconExclamation) == plat::kIdYes;
}
