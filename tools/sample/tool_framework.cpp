/*
 * Gives code that needs a display and a font manager a framework to run under for as long as one
 * cToolFramework lives. The constructor saves the global application factory and release callback,
 * puts its own in their place and starts the framework; the destructor takes the framework down
 * and puts the saved pair back.
 */
#include "tools/sample/tool_framework.h"

#include <new>

#include "foundation/com/app.h"
#include "foundation/files/command_line.h"
#include "graphics/display/display_system.h"
#include "graphics/text/font_manager.h"

namespace sample {

namespace {

// The tool's application: the display and the font manager.
class cSampleToolApp : public cKXApp {
public:
    cSampleToolApp() : cKXApp("make_sample_installation") {}
    void AddSystems() override
    {
        Add(new (std::nothrow) cKXDisplaySystemW95());
        Add(new (std::nothrow) cKXFontManager());
    }

private:
    static void Add(cKXSystem* system)
    {
        if (system == nullptr)
            return;
        system->AddRef();
        KXGetFrameWork()->AddSystem(system);
        system->Release();
    }
};

cKXApp* CreateSampleToolApp()
{
    return new (std::nothrow) cSampleToolApp();
}

void ReleaseSampleToolApp(cKXSystem* app)
{
    delete app;
}

}  // namespace

cToolFramework::cToolFramework()
{
    // mOwn stays false here, which makes the destructor leave the running framework alone.
    if (KXGetFrameWork() != nullptr)
        return;
    mFactory = gKXAppFactory;
    mRelease = gKXAppReleaseCallback;
    gKXAppFactory = &CreateSampleToolApp;
    gKXAppReleaseCallback = &ReleaseSampleToolApp;
    mOwn = true;
    mStarted = KXFrameWorkInit(cWQCommandLine(""), false);
}

cToolFramework::~cToolFramework()
{
    if (!mOwn)
        return;
    // After a failed start the shutdown is skipped, but the framework is still destroyed.
    if (mStarted)
        KXFrameWorkShutdown();
    KXDestroyFrameWork();
    gKXAppFactory = mFactory;
    gKXAppReleaseCallback = mRelease;
}

}  // namespace sample
