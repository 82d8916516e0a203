#pragma once
// What tests of the converter core drive: a call at each step of a
// conversion where another program may act on the landmark's files
// meanwhile. The rest of the tree goes by converter_core.h alone.

#include <cstdint>
#include <functional>
#include <string_view>

enum class eConversionStep : uint8_t {
    kFolderHeld,    // the landmark's folder made (or found) and held
    kDatChecked,    // the .DAT looked for and not there, not yet made
    kDatMade,       // the .DAT made, before its records
    kPinChecked,    // the .PIN looked for and not there, not yet made
    kFilesWritten,  // both files written, before the last look at them
};

// Called at each step with the landmark's name, by every core of the
// process; null: none.
using ConversionStepHook = std::function<void(eConversionStep step, std::string_view landmark)>;
void SetConversionStepHook(ConversionStepHook hook);
