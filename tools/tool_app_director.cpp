// The program's own COM director in the tools, and their framework run.
#include "foundation/com/app.h"
#include "foundation/com/com_director.h"
#include "foundation/com/framework.h"
#include "tools/tool_app.h"

namespace {
// Gives a tool one COM director and starts the framework on the caller's application, passed
// through global hooks.
class cToolDirector : public cKXCOMDirector {
public:
    uint32_t GetDirectorID() override { return 0x7001; }
};

void ReleaseToolApp(cKXSystem* app)
{
    delete app;
}
}  // namespace

cKXCOMDirector* GetAppCOMDirector()
{
    // Built on the first call and shared by both entry points; callers must not delete it.
    static cToolDirector director;
    return &director;
}

extern "C" cKXCOMDirector* KXDllGetKXCOMDirector()
{
    return GetAppCOMDirector();
}

int RunToolApp(cKXApp* (*create)(), const std::string& commandLine)
{
    // Set both hooks before KXFrameWorkMain, whose arguments carry no application.
    gKXAppFactory = create;
    gKXAppReleaseCallback = &ReleaseToolApp;
    return KXFrameWorkMain(cWQCommandLine(commandLine.c_str()), false);
}
