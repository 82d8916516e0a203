#pragma once
// The sample's part library: the editor's part folders of a game folder
// (pictures drawn here, .met prop lists, .plt sheets) and its colour file,
// written with the project's own codecs. Everything it writes is the same
// on every run and every machine.

#include <string>

struct SampleInstallationCounts {
    int pictures = 0;
    int sheets = 0;
};

// Writes below hostFolder (a host path; made when missing). False with a
// message in error when a file could not be written.
bool WriteSampleInstallation(const std::string& hostFolder, std::string* error,
                             SampleInstallationCounts* counts = nullptr);
