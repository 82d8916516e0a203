// Writes the sample installation into the folder given on the command line
// (tools/sample/layout.h says what goes where); with --dense the dense
// class-5 building too, beside the others.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tools/sample/buildings.h"
#include "tools/sample/layout.h"

int main(int argc, char** argv)
{
    const bool dense = argc == 3 && std::string(argv[2]) == "--dense";
    if (argc != 2 && !dense) {
        std::fprintf(stderr, "usage: %s FOLDER [--dense]\n", argv[0]);
        return 2;
    }
    // The pictures and fonts are made under a framework of the tool's own,
    // on a memory display.
    ::setenv("TRAVONEL_HEADLESS", "1", 1);
    SampleLayout layout;
    std::string error;
    if (!WriteSampleLayout(argv[1], &layout, &error) ||
        (dense && !WriteDenseSampleBuilding(std::filesystem::path(layout.buildingsFolder).parent_path().string(), &error))) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", layout.summary.c_str());
    return 0;
}
