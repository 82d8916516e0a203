#pragma once
// The sample installation's registry file: the game's key, whose
// InstalledPath points at the game folder, as the converter reads it at
// start-up.

#include <cstdint>
#include <string>

// The registry file at registryFile: InstalledPath (the game folder in the
// program's path text, without a final backslash), the language (1 unless
// given) and a sample registration code under the game's key. False with
// a message in error when it could not be written.
bool WriteSampleRegistry(const std::string& registryFile, const std::string& gameFolder, std::string* error,
                         uint32_t language = 1);
