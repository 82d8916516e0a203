// The converter program: its entry and its module's director.

#include <cstdio>
#include <string>

#include "app/converter_app.h"
#include "app/converter_director.h"
#include "building/render/render_context.h"
#include "foundation/files/command_line.h"
#include "foundation/com/framework.h"
#include "platform/process.h"

cKXCOMDirector* GetAppCOMDirector()
{
    return GetConverterCOMDirector();
}

extern "C" cKXCOMDirector* KXDllGetKXCOMDirector()
{
    return GetAppCOMDirector();
}

int main(int argc, char** argv)
{
    SetUpAllocatorForConversions();
    // Each argument is quoted as needed, so that the framework's split gives
    // the same arguments back.
    std::string commandLine;
    int bad = 0;
    if (!plat::JoinCommandLine(argc, argv, &commandLine, &bad)) {
        std::fprintf(stderr, "travonel: argument %d cannot be passed on as one argument: %s\n", bad, argv[bad]);
        return 2;
    }
    RegisterConverterApp();
    return KXFrameWorkMain(cWQCommandLine(commandLine.c_str()), false);
}
