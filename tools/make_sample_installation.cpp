// Writes the sample installation into the folder given on the command line
// (tools/sample/layout.h says what goes where); with --dense the dense
// class-5 building too, beside the others; with --language N for the
// game's language N (1 English, the default; 15 Japanese, 17 and 18
// Chinese, 19 Thai, 20 Korean; tools/sample/languages.h).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tools/sample/buildings.h"
#include "tools/sample/layout.h"

int main(int argc, char** argv)
{
    std::string folder;
    bool dense = false;
    long language = 1;
    bool good = true;
    for (int i = 1; i < argc && good; ++i) {
        const std::string word = argv[i];
        if (word == "--dense") {
            dense = true;
        } else if (word == "--language" && i + 1 < argc) {
            char* end = nullptr;
            language = std::strtol(argv[++i], &end, 10);
            good = end != argv[i] && *end == '\0' && language >= 1 && language <= 43;
        } else if (folder.empty() && !word.empty() && word[0] != '-') {
            folder = word;
        } else {
            good = false;
        }
    }
    if (!good || folder.empty()) {
        std::fprintf(stderr, "usage: %s FOLDER [--dense] [--language N]\n", argv[0]);
        return 2;
    }
    // The pictures and fonts are made under a framework of the tool's own,
    // on a memory display.
    ::setenv("TRAVONEL_HEADLESS", "1", 1);
    SampleLayout layout;
    std::string error;
    if (!WriteSampleLayout(folder, &layout, &error, static_cast<uint32_t>(language)) ||
        (dense && !WriteDenseSampleBuilding(std::filesystem::path(layout.buildingsFolder).parent_path().string(), &error))) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::printf("%s\n", layout.summary.c_str());
    return 0;
}
