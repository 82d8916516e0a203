// Writes the sample installation into the folder given on the command line.

#include <cstdio>
#include <string>

#include "tools/sample_installation.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    std::string error;
    SampleInstallationCounts counts;
    if (!WriteSampleInstallation(argv[1], &error, &counts)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("%d pictures and %d sheets written to %s\n", counts.pictures, counts.sheets, argv[1]);
    return 0;
}
