// Writes the sample installation into the folder given on the command line.

#include <cstdio>
#include <string>

#include "tools/sample_buildings.h"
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
    // The buildings and a registry file that points at this game folder.
    const std::string registry = std::string(argv[1]) + "/registry.ini";
    if (!WriteSampleBuildings(argv[1], &error) || !WriteSampleRegistry(registry, argv[1], &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("%d pictures, %d sheets and %zu buildings written to %s; registry file %s\n", counts.pictures,
                counts.sheets, SampleBuildingList().size(), argv[1], registry.c_str());
    return 0;
}
