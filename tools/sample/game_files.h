#pragma once
// The game's own files of the sample installation, the ones the converter
// reads at start-up: the six user-interface files (interface_files.h), the
// four string tables (string_tables.h), the seven sheet fonts (fonts.h),
// the cursors (cursors.h) and the game's settings file. Everything is the
// same on every run.

#include <string>

struct SampleGameFileCounts {
    int interfaceFiles = 0;
    int images = 0;
    int stringTables = 0;
    int strings = 0;
    int fonts = 0;
    int cursors = 0;
};

// Writes every file below gameFolder (a host path, made when missing). The
// pictures need a display and the fonts the font manager: without a running
// framework the writer runs a small one of its own (a memory display and
// the font manager). False with a message in error when a file could not
// be written or a face is not installed.
bool WriteSampleGameFiles(const std::string& gameFolder, std::string* error,
                          SampleGameFileCounts* counts = nullptr);
