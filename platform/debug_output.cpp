/*
 * Writes text to standard error, flushed at once; traces first ask the environment, anew on each
 * call.
 */
#include "platform/debug_output.h"

#include <cstdio>
#include <cstdlib>

namespace plat {
void OutputDebugString(const char* text)
{
    if (text != nullptr) {
        std::fputs(text, stderr);
        std::fflush(stderr);
    }
}

bool DebugTracesWanted()
{
    // A variable set but empty also means off, even in a debug build.
    if (const char* value = std::getenv("TRAVONEL_DEBUG_OUTPUT"))
        return value[0] != '\0' && !(value[0] == '0' && value[1] == '\0');
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
}

void OutputDebugTrace(const char* text)
{
    if (DebugTracesWanted())
        OutputDebugString(text);
}
}  // namespace plat
