#pragma once
// The whole sample installation as scripts/run and the program's tests use
// it: the game folder root/Civoran (the editor's part library and the
// game's own files), the buildings in root/Buildings beside it, where the
// converter lists them, and the registry file root/registry.ini pointing at
// the game folder.

#include <cstdint>
#include <string>

struct SampleLayout {
    std::string gameFolder;    // host paths
    std::string buildingsFolder;
    std::string registryFile;
    std::string summary;       // what was written, for people
};

// The paths below root, without writing anything.
SampleLayout SampleLayoutAt(const std::string& root);

// Writes everything below root (made when missing), for the game's language
// given (tools/sample/languages.h). False with a message in error when
// something could not be written, or, before anything is written, when the
// language has no folder.
bool WriteSampleLayout(const std::string& root, SampleLayout* layout, std::string* error, uint32_t language = 1);
