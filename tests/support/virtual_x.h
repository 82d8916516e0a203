#pragma once
// Runs a program of the project in a real window under its own virtual X
// server (the tests of the SDL host).

#include <unistd.h>

#include <string>

#include "tests/support/on_path.h"

namespace travonel_test {

inline bool HaveVirtualX()
{
    return OnPath("xvfb-run") && OnPath("xauth");
}

// The command's prefix. Each test process looks for a free display from a
// number of its own: two xvfb-run started at once from the same number race
// for one display, and one of them fails.
inline std::string VirtualXCommand()
{
    return "timeout 120 xvfb-run -a -n " + std::to_string(100 + ::getpid() % 30000) +
           " -s '-screen 0 1024x768x24' ";
}

}  // namespace travonel_test
