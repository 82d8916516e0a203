// A process that does nothing but conversions, for the memory and
// first-conversion figures: the converter core on a memory display
// converts one building of a game folder written beforehand (the sample
// installation) a number of times, the views on threads as the program
// draws them, the heap warmed once as the program warms it after its
// start. No sample is written here and no peer is loaded.
//
//   conversion_memory GAME_FOLDER BUILDING ROUNDS
//
// (host paths: the folder holding the part library, the building file)
//
// Prints "set-up HWM RSS" once the core is started and the part library
// read, then for each round
// "round N CPU_MS WALL_MS HWM RSS FAULTS": the process's processor time
// (every thread) and wall time of that conversion, its peak and current
// resident memory in kB after it, and the page faults it took.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/support/conversion_setup.h"
#include "building/conversion/conversion_component.h"
#include "building/render/render_context.h"

namespace {

long StatusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::strtol(line.c_str() + std::char_traits<char>::length(field), nullptr, 10);
    return 0;
}

double ProcessCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

long PageFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s GAME_FOLDER BUILDING ROUNDS\n", argv[0]);
        return 2;
    }
    // As the program does.
    SetUpAllocatorForConversions();
    const int rounds = std::atoi(argv[3]);
    cConversionSetup setup(argv[1]);
    const std::string building = plat::HostToWindowsPath(argv[2]);
    // The program has the part library read before its first conversion:
    // the dialog's first preview reads it.
    setup.mCore.GetComponent()->EnsureConfig();
    // As the program does once its dialog shows.
    WarmConversionHeap();
    WaitForConversionHeap();
    std::printf("set-up %ld %ld\n", StatusKb("VmHWM:"), StatusKb("VmRSS:"));
    for (int round = 1; round <= rounds; ++round) {
        const double cpu = ProcessCpuMs();
        const long faults = PageFaults();
        const auto start = std::chrono::steady_clock::now();
        if (!setup.Convert(building)) {
            std::fprintf(stderr, "conversion %d of %s failed\n", round, argv[2]);
            return 1;
        }
        const double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf("round %d %.1f %.1f %ld %ld %ld\n", round, ProcessCpuMs() - cpu, wall, StatusKb("VmHWM:"),
                    StatusKb("VmRSS:"), PageFaults() - faults);
        std::fflush(stdout);
    }
    return 0;
}
