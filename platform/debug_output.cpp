#include "platform/debug_output.h"

#include <cstdio>

namespace plat {
void OutputDebugString(const char* text)
{
    if (text != nullptr) {
        std::fputs(text, stderr);
        std::fflush(stderr);
    }
}
}  // namespace plat
