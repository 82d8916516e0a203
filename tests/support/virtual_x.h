#pragma once
// Runs a program of the project in a real window under its own virtual X
// server (the tests of the SDL host).

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/on_path.h"

namespace travonel_test {

inline bool HaveVirtualX()
{
    return OnPath("xvfb-run") && OnPath("xauth");
}

// The command's prefix. Each test process looks for a free display from a
// number of its own: two xvfb-run started at once from the same number race
// for one display, and one of them fails. The server does not reset when a
// client leaves (a reset drops a client that is connecting at that moment).
inline std::string VirtualXCommand()
{
    return "timeout 120 xvfb-run -a -n " + std::to_string(100 + ::getpid() % 30000) +
           " -s '-screen 0 1024x768x24 -noreset' ";
}

// Runs the command line (the program and its quoted arguments) in a window
// under a virtual X server, its standard output into outFile; extraEnv holds
// more VAR=value words. Answers the wait status. SDL's X libraries keep
// memory to the end, so leak checks stay with the headless tests.
inline int RunUnderVirtualX(const std::string& commandLine, const std::string& outFile,
                            const std::string& extraEnv = "")
{
    const std::string command = "env -u TRAVONEL_HEADLESS ASAN_OPTIONS=detect_leaks=0 " + extraEnv + " " +
                                VirtualXCommand() + commandLine + " > '" + outFile + "'";
    return std::system(command.c_str());
}

// The "name: n n ..." lines a program printed: the numbers after each name.
inline std::map<std::string, std::vector<int>> ReadPrintedNumbers(const std::string& path)
{
    std::map<std::string, std::vector<int>> numbers;
    std::ifstream text(path);
    std::string line;
    while (std::getline(text, line)) {
        std::istringstream words(line);
        std::string name;
        words >> name;
        std::vector<int> values;
        for (int v = 0; words >> v;)
            values.push_back(v);
        if (!name.empty() && name.back() == ':' && !values.empty())
            numbers[name] = values;
    }
    return numbers;
}

}  // namespace travonel_test
