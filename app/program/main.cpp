// The converter program: its entry and its module's director.

#include <string>

#include "app/converter_app.h"
#include "app/converter_director.h"
#include "building/render_context.h"
#include "foundation/command_line.h"
#include "foundation/framework.h"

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
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (!commandLine.empty())
            commandLine += ' ';
        commandLine += argv[i];
    }
    RegisterConverterApp();
    return KXFrameWorkMain(cWQCommandLine(commandLine.c_str()), false);
}
