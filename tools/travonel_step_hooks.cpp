// travonel_step_hooks: the converter program itself, in which another
// program acts on the landmark's files at a step of the conversion, for
// the program tests under a virtual X server.
//
//   TRAVONEL_STEP_SCRIPTS=<folder> travonel_step_hooks [program options]
//
// At each step the converter core gives (building/conversion/
// converter_core_testing.h), a file of the folder named after the step and
// the landmark ("dat-checked-RaceA") runs through /bin/sh, and the
// conversion goes on when it has ended. The steps: folder-held,
// dat-checked, dat-made, pin-checked, files-written. Without the variable
// it is the program as it is.

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/converter_app.h"
#include "app/converter_director.h"
#include "building/conversion/converter_core_testing.h"
#include "building/render/render_context.h"
#include "foundation/com/framework.h"
#include "foundation/files/command_line.h"
#include "platform/process.h"

cKXCOMDirector* GetAppCOMDirector()
{
    return GetConverterCOMDirector();
}

extern "C" cKXCOMDirector* KXDllGetKXCOMDirector()
{
    return GetAppCOMDirector();
}

namespace {

const char* StepName(eConversionStep step)
{
    switch (step) {
    case eConversionStep::kFolderHeld:
        return "folder-held";
    case eConversionStep::kDatChecked:
        return "dat-checked";
    case eConversionStep::kDatMade:
        return "dat-made";
    case eConversionStep::kPinChecked:
        return "pin-checked";
    case eConversionStep::kFilesWritten:
        return "files-written";
    }
    return "none";
}

}  // namespace

int main(int argc, char** argv)
{
    SetUpAllocatorForConversions();
    if (const char* folder = std::getenv("TRAVONEL_STEP_SCRIPTS")) {
        const std::string scripts = folder;
        SetConversionStepHook([scripts](eConversionStep step, std::string_view landmark) {
            const std::string script = scripts + "/" + StepName(step) + "-" + std::string(landmark);
            struct stat st;
            if (::stat(script.c_str(), &st) != 0)
                return;
            const std::string command = "/bin/sh '" + script + "'";
            if (std::system(command.c_str()) != 0)
                std::fprintf(stderr, "travonel_step_hooks: %s failed\n", script.c_str());
        });
    }
    std::string commandLine;
    int bad = 0;
    if (!plat::JoinCommandLine(argc, argv, &commandLine, &bad)) {
        std::fprintf(stderr, "travonel_step_hooks: argument %d cannot be passed on as one argument: %s\n", bad,
                     argv[bad]);
        return 2;
    }
    RegisterConverterApp();
    return KXFrameWorkMain(cWQCommandLine(commandLine.c_str()), false);
}
